#pragma once
/**
 * The editor's two switch controls.
 *
 * `KT_View_Button`, skin type "Button On-Off" (26 x 12): an on/off button bound to the parameter
 * on its port "Button Value". A press switches the parameter between its minimum and the
 * button's `onValue` through the control base's gesture (so the host records it and one undo
 * step remains); "Mirror Value" (port 1), when bound, gets the same value first. A button can
 * show and hide a client pane ("clientpane"), follow a master button ("master", "isMaster"),
 * release itself after three timer ticks ("PushOnly") and carry a four-character view command
 * ("ActionID"). Its value texts (one per whole value of the parameter's range) name the value in
 * the info line; the table is left out for a reversed range and cut to `kMaxValueTexts` entries
 * for a wide one, and every lookup is checked against its size.
 *
 * A press with an action id sends that view command to the view manager (`performCommand`):
 * '_lnk' with the on-text as its text, other ids without text; id 134 ends the press there. Then
 * the button runs its button actions in order (`View_ButtonActionClient`; "buttonAction" lines).
 *
 * Only a name that is an "http://" or "https://" address counts as the button's own web
 * address (`visitAddress`); any other name leaves the address empty, which means the maker's
 * home page. The web menu ('_web' presses) and the edit menus come with the menus.
 *
 * `KT_View_Radio`, skin type "Radio/Buttongroup" (30 x 100): a column of on/off rows, one per
 * 1-bit of the maxima of the parameters on its ports "Radio 1" to "Radio 8", in port order. A
 * click flips the value bit that belongs to the row. Without bound ports it has no rows: it
 * draws its background only and ignores clicks.
 *
 * A control without colours or graphics from the skin draws the editor's own look, so a skin
 * that names no colours still shows its buttons. An on/off button whose skin gives it only text
 * colours (its pictures missing from the image folder) keeps that look, its text in the skin's
 * colours.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ButtonAction.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ValueNames.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KT_View_Pane;

class KT_View_Button : public KT_ViewControl, public View_ButtonActionClient {
public:
    /** A master's broadcast of its value; the skin-loaded message. */
    static constexpr int32_t kMsgMasterValue = 42;
    static constexpr int32_t kMsgSkinLoaded = 67;
    /** The mouse flag of a context click. */
    static constexpr uint32_t kContextClick = 2;
    /** The view commands '_web' and '_lnk'. */
    static constexpr uint32_t kActionWeb = 0x5F776562u;
    static constexpr uint32_t kActionLink = 0x5F6C6E6Bu;
    /** The view command after which a press ends. */
    static constexpr uint32_t kActionEndsPress = 134;
    /** The bytes of one value text and the most value texts a button keeps. */
    static constexpr int32_t kValueTextSize = kValueNameSize;
    static constexpr int32_t kMaxValueTexts = 512;
    /** Ticks a push-only button stays pressed. */
    static constexpr int32_t kPushTicks = 3;
    /** Colour and graphic slots. */
    enum : int32_t { kBackground = 0, kBorder, kText, kBackgroundHilite, kTextHilite };
    enum : int32_t { kGraphicBackground = 0, kGraphicForeground, kGraphicOn, kGraphicOff };

    KT_CONTROL_TYPE()
    /** Whether `name` is an http or https web address with something after the scheme. */
    static bool isWebAddress(const char* name);

    /** Named "Button %d" by its id; texts "Off" and "On". */
    KT_View_Button(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Button() override;

    bool isValueControl() const override { return true; }
    const char* getClientName() const override { return getName(); }

    // ---- value --------------------------------------------------------------------------
    /** Port 0: copies the range and default and rebuilds the value texts (generic formatter
     *  only). Port 1 takes port 0's formatter. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Port 0 only: the value shows, a master tells its slaves, the client pane follows. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    bool isPressed() const { return mValue == mOnValue; }
    float getButtonValue() const { return mValue; }
    float getOnValue() const { return mOnValue; }
    void setOnValue(float value) { mOnValue = value; }
    /** `mValue` becomes the maximum (pressed) or the minimum, then the info line. */
    void setPressed(bool pressed);
    /** Info line 0: module, parameter name and the value's text from the table (when the
     *  value's entry exists). */
    void postValueInfo();
    int32_t getNumValueTexts() const { return int32_t(mValueTexts.size()); }
    /** Entry i of the value texts, or null outside the table. */
    const char* getValueText(int32_t i) const;
    const char* getOffText() const { return mOffText.data(); }
    const char* getOnText() const { return mOnText.data(); }

    // ---- options ------------------------------------------------------------------------
    /** Action id, both texts and the push-only flag. */
    void configureAction(uint32_t actionID, const char* text, bool pushOnly);
    uint32_t getActionID() const { return mActionID; }
    bool isPushOnly() const { return mPushOnly != 0; }
    void setPushOnly(bool on) { mPushOnly = on ? 1 : 0; }
    /** The pane this button shows and hides (null: none). */
    void attachClientPane(KT_View_Pane* pane);
    KT_View_Pane* getClientPane() const { return mClientPane; }
    /** Shows the client pane while the value is not 0, hides it at 0. */
    void updateClientPane();
    void setMaster(KT_View_Button* master) { mMaster = master != this ? master : nullptr; }
    KT_View_Button* getMaster() const { return mMaster; }
    bool isMaster() const { return mIsMaster; }
    void setIsMaster(bool on) { mIsMaster = on; }
    /** The address "visit" sends: the control's name when it is a web address, else empty. */
    std::string visitAddress() const;

    // ---- input, timer, drawing, lines -----------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    bool mouseEnter(const KT_Point& point) override;
    void timer() override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void draw(KT_Context& context) override;
    /** A copy of a master follows it instead of being a master too. */
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;
    /** After the base lines: "clientpane", "master", "ActionID", "PushOnly" when set, then one
     *  "buttonAction" line per action. */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** The base's, then "isMaster" and "onValue". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

private:
    /** Sends `value` to port `port` as a gesture when the port is bound. */
    void changePort(int32_t port, float value);
    void rebuildValueTexts(const ParameterInfo& record);

    float mMinValue = 0.f;
    float mMaxValue = 1.f;
    float mDefaultValue = 0.f;
    float mValue = 0.f;
    float mOnValue = 1.f;
    std::array<char, 128> mOffText {};
    std::array<char, 128> mOnText {};
    int32_t mTextAlignment = 1;
    int32_t mTextVAlignment = 1;
    float mFontSize = 9.f;
    float mFontVOffset = -2.f;
    int32_t mPushOnly = 0;
    uint32_t mActionID = 0;
    KT_View_Pane* mClientPane = nullptr;
    bool mIsMaster = false;
    KT_View_Button* mMaster = nullptr;
    int32_t mPushCountdown = 0;
    bool mClientPaneShown = false;
    KT_ValueNameList mValueTexts;
};

class KT_View_Radio : public KT_ViewControl {
public:
    static constexpr int32_t kNumPorts = 8;
    static constexpr uint32_t kContextClick = 2;
    enum : int32_t { kBackground = 0, kBorder, kText, kBackgroundHilite, kTextHilite };
    enum : int32_t { kGraphicBackground = 0, kGraphicForeground };

    KT_CONTROL_TYPE()
    /** The number of 1-bits of the whole part of `maximum` (0 for a negative one). */
    static int32_t bitsOfMaximum(float maximum);
    /** `value` with the bit flipped that belongs to the k-th 1-bit of `maximum` (counted from
     *  bit 0); unchanged (logged) when there is none. */
    static uint32_t flipBitForMaxValue(uint32_t value, uint32_t maximum, int32_t k);

    /** Named "Radio %d" by its id. */
    KT_View_Radio(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Radio() override;

    bool isValueControl() const override { return true; }

    /** The bound ports' values packed by their bit counts (and `mNumBits` updated). */
    uint32_t computeState();
    int32_t getNumBits() const { return mNumBits; }

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** A second press. */
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void draw(KT_Context& context) override;

private:
    int32_t mTextAlignment = 1;
    int32_t mTextVAlignment = 1;
    float mFontSize = 9.f;
    float mFontVOffset = -2.f;
    int32_t mNumBits = 0;
    int32_t mMenuPort = 0;
};
