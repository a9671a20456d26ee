#pragma once
/**
 * `KT_View_KnobInt`: the rotary switch, skin type "Rotary Switch" (28 x 28, its name label below
 * it, placement code 23). A knob that stops only at whole steps: the choices of a stepped
 * parameter (a waveform, a mode, a number of voices) laid out over the knob's 270 degrees.
 *
 * Port 0 "Switch Value" takes a discrete or a continuous parameter; its positions are the whole
 * numbers from the range's minimum to its maximum (at most `kMaxPositions`; a wider range steps
 * over its whole numbers all the same, but its ring shows no marks).
 *
 * Look: graphic slots "SwitchBackground", "SwitchForeGround" and "SwitchPointer", drawn as the
 * knob's are with the position's share of the range (a film strip shows its frame for the
 * position). Without graphics it draws the knob's vector face with the ring cut into one
 * segment per position, colours "Background", "Value" and "Pointer".
 *
 * Input (play mode; edit mode, gestures and undo records come from the control base):
 * - A vertical drag moves one position per `pixelsPerStep` pixels (up raises it; half a step of
 *   travel moves one).
 * - A click (a press that travels less than 3 pixels) moves to the next position (shift: the
 *   previous one); at the last position it stays there, or starts over at the first with
 *   `wrapAround` on. A double click is one more click.
 * - Control + press: the parameter's default. The wheel: one position per notch.
 *
 * Properties: "pixelsPerStep" (4 to 100, default 16), "wrapAround" (default off) and
 * "showSteps" (the segment marks, default on).
 *
 * It answers a control link's listing as the knob does, and edits a value (MIDI learn offers it).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_View_KnobInt : public KT_ViewControl {
public:
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kValue = 1, kPointer = 2 };
    /** Graphic slots. */
    enum : int32_t { kBackgroundGraphic = 0, kForeGroundGraphic = 1, kPointerGraphic = 2 };
    /** The most positions whose marks the ring shows. */
    static constexpr int32_t kMaxPositions = 64;
    static constexpr float kDefaultPixelsPerStep = 16.f;
    /** Modifier bits of presses. */
    static constexpr uint32_t kBackModifier = 1;
    static constexpr uint32_t kContextModifier = 2;
    static constexpr uint32_t kResetModifier = 4;

    KT_CONTROL_TYPE()

    /** Named "Rotary Switch %d" by its id. */
    KT_View_KnobInt(KT_ViewMan* viewMan, const KT_Rect& bounds);

    bool isValueControl() const override { return true; }
    bool isRound() const override { return true; }

    /** The lowest and highest position (port 0's range rounded inwards to whole numbers) and
     *  the current one (the value rounded, held inside them). */
    int32_t getFirstPosition() const;
    int32_t getLastPosition() const;
    int32_t getPosition() const;
    /** The number of positions (at least 1). */
    int32_t getPositionCount() const { return getLastPosition() - getFirstPosition() + 1; }

    float getPixelsPerStep() const { return mPixelsPerStep; }
    bool wrapsAround() const { return mWrapAround; }
    bool showsSteps() const { return mShowSteps; }

    void draw(KT_Context& context) override;

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

private:
    /** The position's share of the range, 0 to 1. */
    float positionShare(int32_t position) const;
    /** Sends `position`, held inside the positions, when it differs from the current one. */
    void sendPosition(int32_t position);
    /** One click: the next position (back: the previous), wrapping when set to. */
    void step(bool back);
    void drawVectors(KT_Context& context);

    float mPixelsPerStep = kDefaultPixelsPerStep;
    bool mWrapAround = false;
    bool mShowSteps = true;
    int32_t mDragStartPosition = 0;
    float mDragAnchorY = 0.f;
    bool mDragged = false;
    bool mPressed = false;
    /** Shift was held at the press: a click steps back. */
    bool mBackClick = false;
};
