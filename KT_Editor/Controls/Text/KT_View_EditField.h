#pragma once
/**
 * `KT_View_EditMenus` (skin type "EditMenus"): a one-line field of an inspector page that edits
 * one aspect of another control, its target: a number or choice, a colour slot, a graphic slot,
 * a parameter port, a text, a layer, a colour channel, or one property of the target.
 *
 * It shows the value as text (a channel as a bar), opens the suitable menu on a click, changes
 * numbers by dragging (5 pixels up add 1) or with the wheel, follows the target on its timer and
 * tells the target of every change (message 101). The colour, graphic and port menus apply the
 * choice to the target themselves.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <string>

class KT_Colour;
class KT_View_Interface;
struct KT_ControlTypeInfo;

class KT_View_EditMenus : public KT_ViewControl {
public:
    enum Kind : int32_t {
        kKindNumber = 0,
        kKindColourSlot = 1,
        kKindGraphicSlot = 2,
        kKindPort = 3,
        kKindText = 4,
        kKindChannel = 6,
        kKindLayer = 7,
        kKindProperty = 8,
    };
    /** The message a target gets after every change. */
    static constexpr int32_t kMsgEdited = 101;
    /** Menu commands (low 16 bits; the high 16 bits carry the argument). */
    static constexpr int32_t kCmdGraphic = 4;
    static constexpr int32_t kCmdParameter = 6;
    static constexpr int32_t kCmdModule = 7;
    static constexpr int32_t kCmdColour = 18;
    static constexpr int32_t kCmdNumber = 23;
    static constexpr int32_t kCmdIterate = 0x10005;

    KT_View_EditMenus(KT_ViewMan* viewMan, const KT_Rect& bounds);
    KT_CONTROL_TYPE()

    // ---- bindings (each keeps the target, sets the kind and redraws) ---------------------------
    void bindProperty(KT_ViewControl* target, const KT_PropertyDescriptor& descriptor);
    /** `names`: the names of the values `min`..`max` (or null). */
    void bindNumber(KT_ViewControl* target, const char* label, int32_t* value,
        const KT_ChoiceName* names, int32_t min, int32_t max);
    void bindColourSlot(KT_ViewControl* target, int32_t slot);
    /** Channel 1 green, 2 blue, 3 alpha, 4 location, any other red. */
    void bindColourChannel(KT_ViewControl* target, KT_Colour* colour, int32_t channel);
    void bindGraphicSlot(KT_ViewControl* target, int32_t slot);
    void bindPort(KT_ViewControl* target, int32_t port);
    void bindLayer(KT_ViewControl* target, int32_t layer);
    void bindText(KT_ViewControl* target, char* text, int32_t capacity, const char* label);

    /** The shown text of kinds 1 to 4 from the target. */
    void refreshText();
    /** Clamps and hands the value to the binding, redraws, and sends the target message 101. */
    void applyValue();
    /** One item per value (command (v - min) x 65536 + 23, the current one ticked); answers the
     *  ticked item's number. */
    int32_t addNumberItems();

    void draw(KT_Context& context) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void timer() override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void setupFont(KT_ViewControl* copy) override;
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    int32_t getKind() const { return mKind; }
    int32_t getValue() const { return mValue; }
    void setValue(int32_t value) { mValue = value; }
    const char* getShownText() const { return mShownText; }
    KT_Point getDragStart() const { return mDragStart; }
    bool getIterate() const { return mIterate; }
    KT_ViewControl* getTarget() const { return mTarget; }
    /** The text `draw` shows (empty for the bar and for none). */
    std::string displayText() const;

private:
    void bindTo(KT_ViewControl* target, int32_t kind);
    /** This editor's view interface (the target's is the same). */
    KT_View_Interface* fieldViewInterface() const;
    /** The bound float of a property, or null. */
    float* propertyFloat() const;
    /** The bound colour channel's value, 0 without one. */
    float channelValue() const;
    void setChannelValue(float value);
    bool showColourMenu(const KT_Point& point);
    bool showGraphicMenu(const KT_Point& point);
    bool showPortMenu(const KT_Point& point);
    /** The target's colour, graphic or port parameter now (what the timer compares). */
    const void* watchedNow() const;

    bool mIterate = false;
    KT_ViewControl* mTarget = nullptr;
    const void* mWatched = nullptr;
    char* mTextSource = nullptr;
    int32_t mTextCapacity = 64;
    int32_t mItemIndex = 0;
    int32_t* mIntTarget = nullptr;
    /** The bound colour (channel kind) and its channel. */
    KT_Colour* mColour = nullptr;
    int32_t mChannel = 0;
    int32_t mAlignment = 1;
    int32_t mVerticalAlignment = 1;
    float mFontSize = 9.f;
    float mTextOffset = -2.f;
    int32_t mMin = 0;
    int32_t mMax = 16;
    int32_t mValue = 0;
    char mShownText[64] {};
    const KT_ChoiceName* mValueNames = nullptr;
    KT_Point mDragStart {};
    KT_PropertyDescriptor mDescriptor {};
    int32_t mKind = kKindNumber;
    /** The module the port menu lists (the bound parameter's). */
    int32_t mMenuModule = 0;
};
