#pragma once
/**
 * `KT_View_Knob`: the plain rotary knob of the editor, skin type "Knob" (28 x 28, its name label
 * below it, placement code 23).
 *
 * Port 0 "Knob Value" takes a continuous or an XY parameter. The knob turns over 270 degrees,
 * from 135 degrees left of straight up (the minimum) to 135 degrees right (the maximum).
 *
 * Look: graphic slots "KnobBackground", "KnobForeGround" and "KnobForePointer". A graphic that
 * is set is drawn over the whole knob with the value's share of the range (0 to 1), so a film
 * strip shows its frame for the value; the pointer graphic is also turned to the value's angle.
 * Without graphics the knob draws itself in vectors that stay sharp at any scale: a body disc,
 * a track ring in "Background", the value's part of the ring in "Value" and a pointer line in
 * "Pointer"; an empty colour slot uses the editor's own palette.
 *
 * Input (play mode; edit mode, gestures and undo records come from the control base):
 * - A vertical drag: up raises the value. The rate follows the range as the multi-knob's does,
 *   so both feel alike: per pixel 0.5 x sensitivity, the sensitivity being 0.04 below a range
 *   of 8, 0.2 below 16, 0.4 below 75, 1 up to 130, 2 up to 190 and 4 above. With shift (fine)
 *   a pixel moves a tenth of that. Changing shift during a drag goes on from where the value
 *   is, without a jump. The value stays inside the range.
 * - Control + press, or a double click: the parameter's default.
 * - The wheel: one notch moves as far as a two-pixel drag (a tenth with shift). The view
 *   manager gathers a run of notches into one gesture (`mWantsWheelUndo`).
 *
 * It edits a value, so `isValueControl` answers true (MIDI learn offers it).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_View_Knob : public KT_ViewControl {
public:
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kValue = 1, kPointer = 2 };
    /** Graphic slots. */
    enum : int32_t { kBackgroundGraphic = 0, kForeGroundGraphic = 1, kForePointerGraphic = 2 };
    /** The angle of the minimum and of the maximum, degrees from straight up, clockwise. */
    static constexpr float kStartAngle = kKnobFaceStartAngle;
    static constexpr float kSweep = kKnobFaceSweep;
    /** Modifier bits of presses. */
    static constexpr uint32_t kFineModifier = 1;
    static constexpr uint32_t kContextModifier = 2;
    static constexpr uint32_t kResetModifier = 4;

    KT_CONTROL_TYPE()

    /** Named "Knob %d" by its id. */
    KT_View_Knob(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** A control that edits a value. */
    bool isValueControl() const override { return true; }
    bool isRound() const override { return true; }

    /** The value's share of port 0's range, 0 to 1 (0 for an empty range). */
    float getValueShare() const;
    /** The value change of one pixel of drag, normal or fine, for port 0's range. */
    float getDragStep(bool fine) const;

    void draw(KT_Context& context) override;

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    /** A control link's listing (`KT_View_ControlLink::kMsgListLinkable`): the knob adds itself
     *  to the link's sub-menu unless it is being deleted. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** The answer of a knob or a rotary switch to a control link's listing: unless it is being
     *  deleted, `control` adds itself to the sub-menu `argument` of `viewMan` (ticked when it is
     *  `pointer`); true when it did. */
    static bool listInLink(KT_ViewControl& control, KT_ViewMan* viewMan, int32_t code,
        int32_t argument, void* pointer);

private:
    /** Sends `value`, held inside port 0's range, when it differs from the port's value. */
    void sendClamped(float value);
    void resetToDefault();
    void drawVectors(KT_Context& context, float share);

    float mDragStartValue = 0.f;
    float mDragAnchorY = 0.f;
    bool mFineDrag = false;
};
