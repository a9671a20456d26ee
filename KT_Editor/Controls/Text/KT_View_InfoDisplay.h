#pragma once
/**
 * `KT_View_InfoDisplay`: the editor's info line, skin type "InfoDisplay" (200 x 24, no label).
 * Named "InfoDisplay %d" by its id.
 *
 * Two views. The preset view shows the current preset's name in a large font (or the product's
 * name when no preset name is set, or the name is one of the init names "initialize" and
 * "-- INIT --"), behind a faint watermark: the first word of the current mode's name. The info
 * view shows what a control reported on one of the view manager's two info lines (owner, label,
 * value) for 100 ticks; a reported preset name or a hover goes back to the preset view at once.
 * For 10 ticks after a preset load, parameter reports (line 0) are ignored, edit reports
 * (line 1) are not.
 *
 * Ports: 0 "integer" the mode parameter (its value names become "<name> mode", the last
 * "<name> mode (native)", which draws no watermark); 1 "MIDILearnMode", 2 "MIDILearnType" and
 * 3 "Display PAGES", which follow "PCore" "MidiL", "MidiT" and "PagesOn" when the skin leaves
 * them free. All four take discrete parameters only.
 *
 * A click opens the info menu: the presets of the "Presets" list's current folder and "init";
 * a context click adds the MIDI controller items, and, with "channel" on, the channel layout and
 * surround items and the modes. "init" and the button action "init plugin state" load the init
 * state; "init plugin state confirm" asks first ("Load Init Preset?").
 *
 * Info-line messages reach every info-line listener of the editor as one broadcast (the view
 * manager's object host), so the display does not hand them on itself.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ButtonAction.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KT_View_Interface;

class KT_View_InfoDisplay : public KT_FontControl, public View_AbstractButtonActionProvider {
public:
    /** Ports. */
    enum : int32_t { kModePort = 0, kMidiModePort, kMidiTypePort, kPagesPort };
    /** Colour slots and the graphic slot. */
    enum : int32_t { kBackground = 0, kBorder, kText };
    enum : int32_t { kBackgroundGraphic = 0 };
    /** Menu groups (low 16 bits of a command; the number is in the high 16 bits). */
    static constexpr int32_t kOwnGroup = 5;
    static constexpr int32_t kModeGroup = 23;
    static constexpr int32_t kSetValueGroup = 25;
    /** Numbers of the own group. */
    static constexpr int32_t kPresetNumber = 2;
    static constexpr int32_t kLayoutNumber = 200;
    static constexpr int32_t kSurroundNumber = 300;
    static constexpr int32_t kInitNumber = 400;
    static constexpr int32_t kChannelInfoNumber = 100;
    /** Bits of "infodisplaytype": which info lines are taken. */
    static constexpr uint32_t kParameterInfo = 0x1;
    static constexpr uint32_t kEditInfo = 0x2;
    /** Messages. */
    static constexpr int32_t kMsgInfoLinePosted = 56;
    static constexpr int32_t kMsgPresetName = 57;
    static constexpr int32_t kMsgModulePresetChanged = 64;
    /** Ticks of the views and the hold-off. */
    static constexpr int32_t kStartTicks = 10;
    static constexpr int32_t kInfoTicks = 100;
    static constexpr int32_t kHoldOffTicks = 10;
    /** The mode is read again every `kModePollTicks` + 1 ticks; a mode chosen in the menu is
     *  read within `kModeChosenPollTicks` + 1. */
    static constexpr int32_t kModePollTicks = 50;
    static constexpr int32_t kModeChosenPollTicks = 10;
    /** Most value names a port keeps; a wider range keeps none (and offers no items). */
    static constexpr int32_t kMaxValueNames = 256;
    /** A value text this long or longer is drawn at the normal size in the info view. */
    static constexpr size_t kBigValueLength = 14;
    /** The hit zone grows by this much below the display with channel info on. */
    static constexpr float kChannelZone = 12.f;
    /** The preset file the init state names. */
    static constexpr const char* kInitPresetFile = "....vzp";
    /** Bytes kept of a reported preset name. */
    static constexpr size_t kMaxPresetNameBytes = 255;

    /** The construction values of the four size and offset properties. */
    static constexpr float kBigFontScale = 2.4f;
    static constexpr float kTopOffset = 0.05f;
    static constexpr float kBottomOffset = 0.5f;
    static constexpr float kBigOffset = -0.1f;

    using NameText = std::array<char, 32>;

    KT_CONTROL_TYPE()

    KT_View_InfoDisplay(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_InfoDisplay() override;

    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    const char* getProviderName() const override { return getName(); }
    const char* getProviderTypeName() const override { return "InfoDisplay"; }
    /** Adds "init plugin state" and "init plugin state confirm" (once). */
    void createButtonActions();

    // ---- ports ------------------------------------------------------------------------------
    /** Port 0 builds the mode names and the mode count, ports 1 and 2 their value names; then
     *  the base binding. A parameter the port refuses changes nothing. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Shown: free ports 1 and 2 follow "PCore" "MidiL" and "MidiT", a free port 3 "PagesOn". */
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;
    /** Reads the mode parameter while the display is shown and port 0 is bound. */
    void refreshMode();
    /** Copies the product's name from the view manager's plug-in description. */
    void updateVersionText();

    // ---- messages, timer, input -------------------------------------------------------------
    /** 56 an info line was posted, 57 the preset name, 64 a module's preset changed. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void timer() override;
    /** Opens the info menu (nothing in edit mode); answers the menu's answer. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** The wheel does nothing here. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    /** A hover goes back to the preset view. */
    bool mouseEnter(const KT_Point& point) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** The font control's items, then "parameter info", "edit info" and "channel info". */
    bool buildEditMenu(const KT_Point& point, bool show) override;

    // ---- drawing and skin lines -------------------------------------------------------------
    void draw(KT_Context& context) override;
    /** The font control's four, then "bigFontScale", "topOffset", "bottomOffset" and
     *  "bigOffset". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** "infodisplaytype" (hexadecimal) and the switch "channel", after the font control's. */
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** Keeps the sizes and offsets inside their descriptors' ranges. */
    void propertyApplied(const char* name) override;
    /** The font control's lines, then "infodisplaytype" always and "channel" when on. */
    void appendPropertyLines(std::string& out) override;

    // ---- the init state ---------------------------------------------------------------------
    /** Loads the init state into the instance of this display's editor. */
    void loadInitPreset();
    /** The init state: "PFile" and "PFold" set, the state text with the author's meta block
     *  (none for an empty author) handed to module "Presets", every parameter sent again. */
    static void loadInitPreset(KT_View_Interface& viewInterface, const std::string& author);
    /** The state text of the init preset for `author`. */
    static std::string initStateText(const std::string& author);

    // ---- what it shows (tests and tools read it) ----------------------------------------------
    const std::string& getPresetName() const { return mPresetName; }
    const char* getVersionText() const { return mVersionText.data(); }
    bool isInfoViewShown() const { return mViewCountdown > 0; }
    int32_t getViewCountdown() const { return mViewCountdown; }
    int32_t getHoldOff() const { return mHoldOff; }
    uint32_t getInfoTypes() const { return mInfoTypes; }
    int32_t getInfoLineShown() const { return mInfoLine; }
    bool isChannelInfo() const { return mChannelInfo; }
    int32_t getMode() const { return mMode; }
    int32_t getModePoll() const { return mModePoll; }
    const std::vector<NameText>& getModeNames() const { return mModeNames; }
    /** The watermark the preset view draws now ("" for none). */
    std::string watermarkText() const;
    float getNameFontSize() const { return mNameFontSize; }
    bool isNameCentred() const { return mNameCentred != 0; }

protected:
    /** With channel info on (play mode, shown), the zone reaches `kChannelZone` below the
     *  display; otherwise the base decides. */
    KT_ViewControl* hitTest(
        const KT_Point& point, bool relative, KT_ViewControl* candidate) override;

private:
    /** Fills `names` with the value texts of `record` from its minimum to its maximum (none for
     *  a range that is not finite or wider than `kMaxValueNames`), each followed by `suffix` and
     *  the last by `lastSuffix`. */
    void buildValueNames(std::vector<NameText>& names, const ParameterInfo& record,
        const char* suffix, const char* lastSuffix) const;
    /** The menu's MIDI controller items; whether it added any. */
    bool addMidiItems(KT_ViewMan& viewMan, bool context);
    /** The preset items; the checked one's number (0 when none) in `checked`; whether it added
     *  any. */
    bool addPresetItems(KT_ViewMan& viewMan, int32_t& checked);
    /** The channel layout and surround items; whether it added any. */
    bool addChannelItems(KT_ViewMan& viewMan);
    /** The mode items; the checked one's number (0 when none). */
    int32_t addModeItems(KT_ViewMan& viewMan, bool separatorFirst);
    /** A whole number of a "PCore" parameter's current value, or `fallback`. */
    int32_t coreValue(const char* name, int32_t fallback) const;
    /** Sets a "PCore" parameter when it exists. */
    void setCoreValue(const char* name, float value);
    /** The name to draw for the preset, or null when the product's name is drawn instead. */
    const char* shownPresetName() const;
    /** Fits the preset name's size for the control's width. */
    void fitNameSize(KT_Context& context, const char* name);
    /** Keeps the owner's name of info line `index` while the poster is known to be alive. */
    void noteInfoOwner(int32_t index);

    std::array<char, 32> mVersionText {};
    std::string mPresetName;
    int32_t mViewCountdown = kStartTicks;
    int32_t mHoldOff = kHoldOffTicks;
    uint32_t mInfoTypes = 0xFFFF;
    int32_t mInfoLine = 1;
    bool mChannelInfo = false;
    int32_t mModeCount = 0;
    int32_t mMode = 0;
    int32_t mModePoll = 0;
    int32_t mModeMinimum = 0;
    std::vector<NameText> mModeNames;
    std::vector<NameText> mMidiModeNames;
    std::vector<NameText> mMidiTypeNames;
    float mBigFontScale = kBigFontScale;
    float mTopOffset = kTopOffset;
    float mBottomOffset = kBottomOffset;
    float mBigOffset = kBigOffset;
    bool mNameChanged = false;
    float mNameFontSize = 0.f;
    int32_t mNameCentred = 0;
    bool mActionsMade = false;
    /** The owner of each info line when it was posted, and its name then. */
    const void* mInfoOwner[2] {};
    std::string mInfoOwnerName[2];
};

/** The question before the init state replaces the sound: "OK" loads it, "Cancel" does not. It
 *  keeps the view manager, not the display, so a display deleted while the box waits is no
 *  matter. */
class KT_View_InitPlugiStateMessageBox : public KT_View_BaseModalMessageBox {
public:
    static constexpr const char* kTitle = "Load Init Preset?";
    static constexpr const char* kMessage = "Beware, current setting will be lost!";
    explicit KT_View_InitPlugiStateMessageBox(KT_ViewMan* viewMan);
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override;
};
