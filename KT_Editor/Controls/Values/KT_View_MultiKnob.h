#pragma once
/**
 * `KT_View_MultiKnob`: one knob face that edits up to three continuous values and shows up to
 * three value lists, skin type "MultiKnob" (96 x 96, its name label below it). It is no type of
 * the built-in table (whose order is part of the skin format): it is registered after them.
 *
 * Ports: 0 "Value" (the main value, continuous or XY), 1 "Menu" (a choice), 2 "Aux1" and
 * 4 "Aux2" (continuous or XY, e.g. a modulation amount), 3 "Menu1" and 5 "Menu2" (choices, e.g.
 * a modulation source). The main value is the knob in the centre; Aux1 is the arc on the left,
 * Aux2 the arc on the right; a positive value grows clockwise from the arc's first end (Aux1's
 * bottom, Aux2's top) in "positive", a negative one back from its other end in "negative", each
 * in proportion to its side of the range. The names of the Menu1 and Menu2 values are the text
 * row at the bottom, left and right. With a name list on "Menu" the knob's label shows the
 * name of that value.
 *
 * Where a press lands decides what it edits: the left quarter Aux1, the right quarter Aux2, the
 * middle the main value (a zone whose value port is free edits the main value). A drag up
 * raises the value by half the sensitivity per pixel, the sensitivity following the edited
 * port's range (0.04 below 8, 0.2 below 16, 0.4 below 75, 1 up to 130, 2 up to 190, 4 above);
 * with shift (fine) a pixel moves 0.01. Control + press, and a double click (main value), set
 * the default. The wheel steps the main value as a two-pixel drag per notch.
 *
 * Menus: a press on the text row (its left half Menu1, its right half Menu2) or a right click
 * (the middle: Menu) opens the zone's value menu: the value names with a check mark at the
 * current one, then the control's parameter items (lock, MIDI learn, the wheel raster) of the
 * existing menu code. A right click is opened by the view manager's parameter menu
 * (`buildParameterMenu`); a text-row press opens the same menu itself, inside its gesture.
 * A picked name is one gesture and one undo step.
 *
 * Look: "MultiKnobBackground" over the bounds and the film strip "MultiKnobForeGround" over the
 * middle half (the frame of the main value's share) when the skin sets them; without the film
 * strip the centre knob draws itself in vectors (the plain knob's body, track and orange arc,
 * from 0 for a range around 0), and without a background the arcs of bound amounts show their
 * tracks. "MultiKnobForeGround1" and "MultiKnobForeGround2" are kept for skins and not drawn.
 * Colour slots "positive", "negative" and "label"; an empty one takes the editor's palette. The
 * text row shrinks a name that is too wide (down to 6 units) rather than cutting it.
 *
 * Properties: "touchSelect" (stored, written, read and toggled by the edit menu; no behaviour
 * depends on it), "TextAlignment" (0 left, 1 centre, 2 right), "TextVAlignment" (0 top, 1
 * centred), "TextSize" (4 to 40) and "TextVOffset" (-20 to 20); a value read outside its range
 * is brought inside.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ValueNames.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <vector>

class KT_View_Interface;

class KT_View_MultiKnob : public KT_ViewControl {
public:
    static constexpr int32_t kNumPorts = 6;
    enum : int32_t {
        kValuePort = 0,
        kMenuPort = 1,
        kAux1Port = 2,
        kMenu1Port = 3,
        kAux2Port = 4,
        kMenu2Port = 5,
    };
    /** Colour slots. */
    enum : int32_t { kPositiveColour = 0, kNegativeColour = 1, kLabelColour = 2 };
    /** Graphic slots. */
    enum : int32_t {
        kBackgroundGraphic = 0,
        kForeGroundGraphic = 1,
        kForeGround1Graphic = 2,
        kForeGround2Graphic = 3,
    };
    /** Modifier bits of presses. */
    static constexpr uint32_t kFineModifier = 1;
    static constexpr uint32_t kMenuModifier = 2;
    static constexpr uint32_t kResetModifier = 4;
    /** A value-menu item's command: the value's index above the minimum in the high 16 bits. */
    static constexpr int32_t kMenuValueCommand = 5;
    /** The edit menu's "touchSelect" item. */
    static constexpr int32_t kTouchSelectCommand = (1 << 16) + 5;
    /** Bytes of one value name, and the most names a list keeps. */
    static constexpr int32_t kNameSize = kValueNameSize;
    static constexpr int32_t kMaxNames = 512;
    /** The height of the text row at the bottom. */
    static constexpr float kTextRowHeight = 12.f;
    /** The aux arcs' angles (degrees from straight up, clockwise) and radii (shares of w). */
    static constexpr float kInnerArcRadius = 0.375f;
    static constexpr float kOuterArcRadius = 0.4375f;

    using NameList = KT_ValueNameList;

    KT_CONTROL_TYPE()
    /** The drag sensitivity of a range (value change per two pixels). */
    static float sensitivityForRange(float range);
    /** The value `v` brought to a multiple of 0.01, symmetrically about 0. */
    static float roundToHundredths(float v);

    /** The font size, from `size` down to 6 in half steps, at which `text` fits `width` units;
     *  the context is left at that size. */
    static float fitTextSize(KT_Context& context, const char* text, float size, float width);
    /**
     * `control` changes port `port` to `value` as one gesture: outside a press or wheel run its
     * automatable parameter's edit state frames the change and one undo step records it (a
     * value picked from a menu); inside one, the running gesture already does.
     */
    static void changeAsGesture(KT_ViewControl& control, KT_ViewMan* viewMan,
        KT_View_Interface* viewInterface, int32_t port, float value);

    /** Named "MultiKnob %d" by its id. */
    KT_View_MultiKnob(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_MultiKnob() override;

    bool isValueControl() const override { return true; }

    // ---- values ---------------------------------------------------------------------------
    /** Value ports keep the record's range and default; menu ports rebuild their name list
     *  (one name per whole value of the range, at most `kMaxNames`). Then the base's. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Ports 0 to 5: the base's; port 1 also gives the label its value's name. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** The port's range and default as the knob keeps them (-100, 100 and 0 for a free value
     *  port); 0 outside the ports. */
    float getPortMinimum(int32_t port) const;
    float getPortMaximum(int32_t port) const;
    float getPortDefault(int32_t port) const;
    /** The value port the last press selected (0, 2 or 4). */
    int32_t getSelectedPort() const { return mSelectedPort; }
    /** The value change of one pixel of drag on a value port, normal or fine. */
    float getDragStep(int32_t port, bool fine) const;
    /** Menu port's (1, 3, 5) name count, name `index` (null outside), and the name of its current
     *  value (null without a list or outside it). */
    int32_t getNumMenuNames(int32_t menuPort) const;
    const char* getMenuName(int32_t menuPort, int32_t index) const;
    const char* getCurrentMenuName(int32_t menuPort) const;
    /** The value port a press at `point` selects, and whether it lies on the text row. */
    int32_t portAt(const KT_Point& point, bool& textRow) const;

    // ---- properties -------------------------------------------------------------------------
    bool isTouchSelect() const { return mTouchSelect; }
    void setTouchSelect(bool on) { mTouchSelect = on; }
    int32_t getTextAlignment() const { return mTextAlignment; }
    int32_t getTextVAlignment() const { return mTextVAlignment; }
    float getTextSize() const { return mTextSize; }
    float getTextVOffset() const { return mTextVOffset; }
    /** The base's, then "touchSelect", "TextAlignment", "TextVAlignment", "TextSize",
     *  "TextVOffset". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** The base's reading, then every text property is brought inside its range. */
    void setProperty(const char* name, int32_t id, const char* value) override;

    // ---- input, menus, drawing, tree --------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    /** The pointer over the face: the info line shows the value its zone would edit. */
    bool mouseEnter(const KT_Point& point) override;
    void mouseHover(const KT_Point& point) override;
    void mouseLeave() override;
    /** The value names of the last press's menu port, then the base's parameter items. */
    void buildParameterMenu(int32_t menu) override;
    /** The base's items, a separator and "touchSelect". */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** The base's; a label child with a "Menu" name list shows that value's name. */
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;

private:
    static int32_t menuSlot(int32_t menuPort);
    /** One name per whole value of the record's range (at most `kMaxNames`). */
    void rebuildNames(NameList& names, const ParameterInfo& record);
    /** The name index of the menu port's value, or -1 outside its list. */
    int32_t currentMenuIndex(int32_t menuPort) const;
    /** The main value's share of its range, 0 to 1. */
    float valueShare() const;
    /** Sends `value`, held inside the port's range and rounded to 0.01, when it differs. */
    void sendDragValue(int32_t port, float value);
    /** A picked value name: port `menuPort` to its minimum + `index`, as one gesture. */
    void pickMenuValue(int32_t menuPort, int32_t index);
    /** The label child shows the "Menu" value's name (when port 1 has names). */
    void updateLabelName();
    void drawVectors(KT_Context& context);
    void drawAuxArcs(KT_Context& context);
    void drawTextRow(KT_Context& context);

    float mPortMinimum[kNumPorts] {};
    float mPortMaximum[kNumPorts] {};
    float mPortDefault[kNumPorts] {};
    NameList mMenuNames[3];
    float mDragStartValue = 0.f;
    KT_Point mPressAt {};
    KT_Point mLastPoint {};
    bool mFineDrag = false;
    int32_t mSelectedPort = kValuePort;
    int32_t mMenuPortOfPress = kMenuPort;
    /** The checked item of the value menu being built (0: none). */
    int32_t mPreselectItem = 0;
    /** The value port the info line shows while the pointer is over the face (-1: none). */
    int32_t mHoverPort = -1;
    bool mDragging = false;
    bool mTouchSelect = true;
    int32_t mTextAlignment = 1;
    int32_t mTextVAlignment = 1;
    float mTextSize = 9.f;
    float mTextVOffset = -2.f;
};
