#pragma once
/**
 * `KT_View_Display`: the value display of a choice, skin type "Display" (64 x 12, its name label
 * below it with its left edge aligned, placement code 17). Named "Display %d" by its id.
 *
 * Port 0 "integer" takes a discrete parameter or a parameter reference (a parameter whose value
 * is the index of another parameter, -1 for none); port 1 "meter" a meter whose level picks the
 * frame of the value graphic; port 2 "target" the parameter a modulation beam would offer.
 *
 * What it shows. A discrete parameter shows the name of its value: the names are read once from
 * the view interface when the port is bound (at most `kMaxValueNames`; a wider or broken range
 * keeps none and shows numbers), and a value outside the names shows its number. A modulation
 * selector with more than ten values lists the product's "ModulationMenu" instead. A parameter
 * reference shows "<module>: <parameter>" ("none" for -1). With the graphic "DisplayValue" the
 * display shows that graphic's frame for the value instead of text.
 *
 * Look: colour slots "Background", "Border", "Text", "TextInactive" (the text while the value
 * equals "inactiveValue"); graphic slots "DisplayBackground" and "DisplayValue". A display the
 * skin gives neither a body colour nor a graphic draws the editor's own look: a dark cell with a
 * frame, light text (or the skin's text colour) and an orange chevron that says a menu opens.
 * Text too wide for the cell is set a point or two smaller before anything is cut.
 *
 * Input (play mode; gestures and undo records come from the control base):
 * - A press on a discrete parameter: with "iterate" the next value (wrapping); a range up to 49
 *   opens the menu of the value names (unless "forceDrag"); a wider range starts a vertical
 *   drag, up raises the value by one per unit (or the whole range over "normedMouseTravel"
 *   percent of the editor's height). A double click then sets the default.
 * - A context click opens the value names (range below 40, or "iterate") followed by the
 *   parameter items (lock, MIDI learn, wheel raster).
 * - A parameter reference: a press starts the modulation beam, a line from the display to the
 *   pointer; released over a control whose parameter a reference may name (a continuous
 *   parameter open to references), that parameter becomes the value. A press released where it
 *   began opens the menu of the eligible targets instead, as a context click does: "none"
 *   first, then one sub-menu per module. While the beam is out the display is a priority
 *   control and hides the overlays "PresetBrowserOVL" and "GeneralLinkOVL".
 * - The wheel moves exactly one value (or one entry of the modulation menu) per event.
 * A chosen value can also turn a client pane ("clientpane") to the page of that number.
 *
 * The menus and the beam are in KT_View_DisplayMenus.cpp.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct KT_CustomMenu;
class KT_View_Pane;

class KT_View_Display : public KT_FontControl {
public:
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder, kText, kTextInactive };
    /** Graphic slots. */
    enum : int32_t { kDisplayBackground = 0, kDisplayValue };
    /** Menu command groups (low 16 bits; the number is in the high 16 bits). */
    static constexpr int32_t kValueGroup = 23;
    static constexpr int32_t kEditGroup = 5;
    static constexpr int32_t kPaneGroup = 16;
    /** The command of "none" in a target menu (number 65535 = -1). */
    static constexpr int32_t kNoneCommand = int32_t(0xFFFF0017u);
    /** Numbers of the edit menu's switches. */
    enum : int32_t { kEditIterate = 1, kEditInvisibleDefault = 2, kEditForceDrag = 3 };
    /** Value names kept at most; a wider range shows numbers. */
    static constexpr int32_t kMaxValueNames = 512;
    /** A plain click opens the value menu up to this range; a context click lists the values
     *  below `kContextMenuRange`. */
    static constexpr float kPlainMenuRange = 49.f;
    static constexpr float kContextMenuRange = 40.f;
    /** Modifier bit of a context click. */
    static constexpr uint32_t kContextClick = 2;
    /** The broadcast after a value from outside turned the client pane. */
    static constexpr int32_t kMsgPageFollowed = 180;

    KT_CONTROL_TYPE()

    KT_View_Display(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Display() override;

    bool isValueControl() const override { return true; }

    // ---- value ------------------------------------------------------------------------------
    /** Port 0: range, default and value names (or the modulation menu); port 1: the meter's
     *  range, and the timer polls it. Then the base binding. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Port 0: the value shows (unrounded while a drag runs) and the client pane follows. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** Info line 0: the parameter's long name and the value's text. */
    void updateInfoLine(int32_t portNumber, const void* value) override;
    /** The text the display shows for `value` (false: nothing is drawn). With `forInfo` the
     *  info line's form: the nearest name, a number where nothing would be drawn. */
    bool valueText(float value, bool forInfo, char* text, size_t size) const;
    float getDisplayValue() const { return mValue; }
    int32_t getNumValueNames() const { return int32_t(mValueNames.size()); }
    bool hasCustomMenu() const { return mCustomMenu != nullptr; }
    /** Whether port 0 holds a parameter reference. */
    bool isReference() const;

    // ---- options ------------------------------------------------------------------------
    bool isIterate() const { return mIterate; }
    void setIterate(bool on) { mIterate = on; }
    bool isForceDrag() const { return mForceDrag; }
    void setForceDrag(bool on) { mForceDrag = on; }
    bool isInvisibleDefault() const { return mInvisibleDefault; }
    bool isMenuUpsideDown() const { return mMenuUpsideDown; }
    bool isMenuSorted() const { return mMenuSorted; }
    int32_t getNormedMouseTravel() const { return mNormedMouseTravel; }
    int32_t getInactiveValue() const { return mInactiveValue; }
    KT_View_Pane* getClientPane() const { return mClientPane; }
    void setClientPane(KT_View_Pane* pane);
    bool isDragging() const { return mDragging; }
    bool isBeamActive() const { return mBeamActive; }
    /** The control the beam would pick now (shared by every display), or null. */
    static KT_ViewControl* getBeamTarget();
    /** What the beam covers, for redraws (shared by every display). */
    static KT_Rect getBeamRect();
    /** The parameter a beam released over `control` would name, or null: a display's "target"
     *  port, another control's first port; only a continuous parameter open to references. */
    static const ParameterInfo* beamParameterOf(const KT_ViewControl* control);

    // ---- menus ----------------------------------------------------------------------------
    /** Adds the value items to sub-menu `menu` of the open menu; answers the checked item's
     *  number (0 when none). */
    int32_t buildValueMenu(int32_t menu);
    /** Opens, fills and shows the menu of the eligible targets at `point`; `lastPressed` (the
     *  parameter of the control pressed before, may be null) comes first when eligible. */
    bool showTargetMenu(const KT_Point& point, const ParameterInfo* lastPressed);
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** The base items, then "Attach Pane" and the switches "iterate", "invisible Default" and
     *  "force Drag". */
    bool buildEditMenu(const KT_Point& point, bool show) override;

    // ---- input, timer, drawing, lines -----------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const KT_Point& point) override;
    void timer() override;
    void draw(KT_Context& context) override;
    /** While the beam is out: the beam, the mark at its end and the target's mark. */
    void drawAsPriority(KT_Context& context, const KT_Rect& area) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** A copy iterates and drags as this display does. */
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;
    /** The font control's four, then "Value Menu upside down", "Sort Menu alphabetically",
     *  "normedMouseTravel" and "inactiveValue". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** The font control's lines, then "clientpane", "iterate", "invisibleDefault" and
     *  "forceDrag" when set. */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

private:
    using ValueName = std::array<char, 32>;
    /** A parameter whose value is sent again even when unchanged (no check marks in menus). */
    static constexpr uint32_t kActionFlag = 0x80000000u;
    /** Menus number values from the minimum in 16 bits: larger minimums get no names. */
    static constexpr float kLargestWhole = 1.0e6f;

    /** floor(x + 0.5), held to the int range (not a number gives 0). */
    static int32_t roundValue(float x);
    static bool isActionParameter(const ParameterInfo& record);

    /** Sends `value` on port 0 as a gesture and posts the info line. */
    void sendValue(float value);
    /** The client pane shows page `page` when it has one and shows another. */
    void followPage(int32_t page);
    bool hasBody() const;
    /** The beam's rectangle: the line's span grown by 3, the end's target mark, the target's
     *  bounds; with `reset` it starts afresh from the display's bounds. */
    void updateBeamRect(bool reset);
    void invalidateBeam();
    /** Hides (or shows again) the overlays the beam would be drawn under. */
    void hideOverlays(bool hide);
    void drawOwnLook(KT_Context& context, const char* text, bool menu);

    bool mDragging = false;
    bool mIterate = false;
    bool mInvisibleDefault = false;
    bool mMenuUpsideDown = false;
    bool mMenuSorted = false;
    bool mForceDrag = false;
    float mMinimum = 0.f;
    float mMaximum = 16.f;
    float mDefault = 0.f;
    float mValue = 0.f;
    std::vector<ValueName> mValueNames;
    const KT_CustomMenu* mCustomMenu = nullptr;
    float mMeterValue = 0.f;
    float mMeterMinimum = 0.f;
    float mMeterMaximum = 0.f;
    KT_View_Pane* mClientPane = nullptr;
    KT_Point mLastMouse {};
    bool mBeamActive = false;
    KT_Point mBeamOrigin {};
    KT_Point mPressPointInView {};
    const ParameterInfo* mPressedBefore = nullptr;
    bool mOverlayHidden[2] {};
    /** One beam at a time, for every display of the process. */
    static KT_ViewControl* sBeamTarget;
    static KT_Rect sBeamRect;
    int32_t mNormedMouseTravel = 0;
    int32_t mInactiveValue = 0;
};
