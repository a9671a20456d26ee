#pragma once
/**
 * `KT_View_Scale4`: the editor of a four-point scaling curve, skin type "Scale4" (132 x 68).
 *
 * One complex parameter on port "Scale" holds two curves of four points each, a key-scale curve
 * (note in, level out) and a velocity-scale curve (velocity in, level out), as four 32-bit words:
 * key inputs, key levels, velocity inputs, velocity levels. Point i of a word is the 7-bit value
 * in bits 24 - 8i (point 0 in the top byte). The control shows and edits one curve, chosen by its
 * mode (the edit menu's "secondary", the skin's "scaleVal" = "YES" for the velocity curve).
 *
 * Drawing (inside the bounds less 5 on every side): the area under the curve in "Fill", the
 * curve in "Line" from the left edge through the four points to the right edge, the points in
 * "Dot" (squares, or circles with "dot shape" "circle"). A key curve spans notes 20 to 110 over
 * the width, a velocity curve 0 to 127; levels run from 0 at the bottom to 127 at the top. Colour
 * slots the skin leaves empty take the editor's own palette (a dark panel and the knob's orange).
 *
 * Editing: a press within 7 units of a point takes it (the nearest; the first of equals); a drag
 * moves it, its input kept within 21 to 109 (key) or 0 to 127 (velocity) and its level within 0
 * to 127. Dragged past a neighbour, the point takes the neighbour's place, so the inputs stay in
 * order. Every step sends the whole block as one gesture of the control base, and the info line
 * reads "Vel<in> -> <level>" or the note's name with its octave and the level.
 *
 * From outside, at most the 16 bytes of the block are taken from the parameter's value, each
 * byte cut to 7 bits, whatever size the parameter claims.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <string>

class KT_View_Scale4 : public KT_ViewControl {
public:
    /** Colour slots. */
    enum : int32_t {
        kBackground = 0,
        kBorder,
        kDot,
        kLine,
        kText,
        kSelectDot,
        kMeter,
        kFill,
    };
    enum : int32_t { kMode_Key = 0, kMode_Velocity = 1 };
    /** The bytes of the curve block. */
    static constexpr int32_t kBlockBytes = 16;
    static constexpr float kInset = 5.f;
    /** A press farther than this (squared, in units) from every point is refused. */
    static constexpr float kGrabDistanceSquared = 49.f;
    /** The edit menu's "secondary" item. */
    static constexpr int32_t kMenuSecondary = 0x10005;

    KT_CONTROL_TYPE()

    /** Named "Scale4 %d" by its id; key inputs and velocity inputs 48, 64, 80, 96, all levels
     *  127. */
    KT_View_Scale4(KT_ViewMan* viewMan, const KT_Rect& bounds);

    bool isValueControl() const override { return true; }

    // ---- the curve -------------------------------------------------------------------------
    /** 7-bit value i (0 to 3) of a word. */
    static int32_t pointValue(uint32_t word, int32_t i);
    static uint32_t withPointValue(uint32_t word, int32_t i, int32_t value);
    const std::array<uint32_t, 4>& getBlock() const { return mCurveBlock; }
    /** Input and level of point i of the current mode's curve. */
    int32_t inputOf(int32_t i) const;
    int32_t outputOf(int32_t i) const;
    int32_t getMode() const { return mMode; }
    void setMode(int32_t mode);
    /** The inner rectangle: the bounds less 5 on every side. */
    KT_Rect innerRect() const;
    /** Where point i of the given words lies on screen, for a velocity or a key curve. */
    KT_Point getVelocityPoint(uint32_t inputs, uint32_t outputs, int32_t i) const;
    KT_Point getKeyPoint(uint32_t inputs, uint32_t outputs, int32_t i) const;
    /** Point i of the current mode's curve on screen. */
    KT_Point pointPosition(int32_t i) const;
    int32_t getSelectedPoint() const { return mSelectedPoint; }
    /** The note's name with its octave as the info line writes it: 60 "C2", 61 "C#2". */
    static std::string noteName(int32_t note);
    float getLineWidth() const { return mLineWidth; }
    float getDotSize() const { return mDotSize; }
    int32_t getDotShape() const { return mDotShape; }

    // ---- control overrides -------------------------------------------------------------------
    /** Port 0: the block from the parameter's value (at most 16 bytes); port 1 the base. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** Info line 0 with the curve's name and the selected point's values. */
    void updateInfoLine(int32_t portNumber, const void* value) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    /** Double clicks and the wheel change nothing here (in play mode a double click opens no
     *  gesture either). */
    void handleDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override { }
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    void draw(KT_Context& context) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** The base's lines; in velocity mode "scaleVal" = "YES". */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;

private:
    int32_t inputWord() const { return mMode == kMode_Velocity ? 2 : 0; }
    /** The info line's value text for an input and a level in the current mode. */
    std::string infoText(int32_t input, int32_t output) const;

    KT_Rect mInnerRect {};
    // The block first: what the reader copies into it is bounded by its size, and the members
    // after it are what an unbounded copy would overwrite.
    std::array<uint32_t, 4> mCurveBlock {};
    int32_t mMode = kMode_Key;
    float mLineWidth = 1.f;
    float mDotSize = 5.f;
    int32_t mDotShape = 0;
    KT_Point mLastMouse {};
    int32_t mSelectedPoint = -1;
    int32_t mSelectedOutput = 0;
    int32_t mSelectedInput = 0;
    KT_Point mDragAnchor {};
};
