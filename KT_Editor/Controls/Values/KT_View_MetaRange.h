#pragma once
/**
 * The two controls of the parameter manager's XY pads ("PCore" "X_1", "Y_1" .. "X_4", "Y_4"):
 *
 * `KT_View_MetaRange`, skin type "MetaRange" (167 x 167): one meta assign of an XY axis. Port 0
 * "Upper" takes the assign's "ML" depth (the target's offset at the right or upper end of the
 * axis), port 1 "Lower" the "MR" depth (the left or lower end), port 2 "Param" the "MT" target
 * (the index of the parameter the axis moves, -1 for none). The control shows the target's value
 * at its centre on a sliding scale ("MetaUniPolar", or "MetaBiPolar" for a target whose range is
 * symmetric), the two depths as handles on the top and bottom edges, and, in "MetaLine", the
 * offset the axis produces now. Both depths range over plus and minus the target's span: that is
 * the range the engine gives the ML and MR parameters when the target changes, so the control
 * takes it from the target and never writes a parameter record itself.
 * - A press within 10 units of the nearer handle grabs it; a press on the scale grabs the target
 *   (dragging the scale right lowers the target, as it slides under the fixed centre). With shift
 *   a pixel moves 0.01; otherwise a handle follows the mouse across the width and the target
 *   moves its whole range over the width.
 * - A double click steps through three settings shared by every range control: both depths to
 *   their defaults, then a sweep of the target over its whole range, then the reverse sweep.
 * - In edit mode a double click asks for the assign's two-digit number (axis 1..8, slot 1..8): 32
 *   binds ML32, MR32 and MT32 and follows "X_2" for the offset line.
 *
 * `KT_View_XY`, skin type "XY" (167 x 167): a plain XY pad over two parameters, port 0 "X Value"
 * across and port 1 "Y Value" up (continuous or XY): the point under the mouse sets both in one
 * gesture (one undo step); a double click sets both defaults; a context click leaves the press to
 * the view manager, which opens the parameter menu of both ports.
 *
 * Neither has properties of its own. Children are placed relative to them.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_View_MetaRange : public KT_ViewControl {
public:
    enum : int32_t { kUpperPort = 0, kLowerPort = 1, kParamPort = 2 };
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kMetaLine = 3 };
    /** Graphic slots. */
    enum : int32_t {
        kBackgroundGraphic = 0,
        kUpperGraphic = 1,
        kLowerGraphic = 2,
        kUniPolarGraphic = 3,
        kBiPolarGraphic = 4,
    };
    /** What a drag moves. */
    enum : int32_t { kDragNothing = -1, kDragUpper = 0, kDragLower = 1, kDragTarget = 2 };
    static constexpr uint32_t kFineModifier = 1;
    /** Characters of the typed assign number; the buffer holds them and the terminator. */
    static constexpr int32_t kAssignTextLength = 32;

    KT_CONTROL_TYPE()
    /** The typed assign number: true for 11..88, with the axis (tens) and the slot (units). */
    static bool parseAssignText(const char* text, int32_t& axis, int32_t& slot);
    /** The PCore axis parameter of a depth parameter's short name "ML<axis><slot>" ("X_1",
     *  "Y_1", "X_2", ... for axes 1..8), or null. */
    static const char* axisParameterOf(const char* depthShortName);
    /** The next setting of the double-click cycle (0, 1, 2), shared by every range control. */
    static int32_t getDoubleClickStep();
    static void setDoubleClickStep(int32_t step);

    /** Named "MetaRange %d" by its id; on the timer. */
    KT_View_MetaRange(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_MetaRange() override;

    bool isValueControl() const override { return true; }

    float getUpperMin() const { return mUpperMin; }
    float getUpperMax() const { return mUpperMax; }
    float getUpperValue() const { return mUpperValue; }
    float getLowerMin() const { return mLowerMin; }
    float getLowerMax() const { return mLowerMax; }
    float getLowerValue() const { return mLowerValue; }
    /** The target's parameter index, -1 for none; the axis parameter's, -1 for none. */
    int32_t getTarget() const { return mTarget; }
    int32_t getAxisParameter() const { return mAxisParameter; }
    float getTargetValue() const { return mTargetValue; }
    float getAxisValue() const { return mAxisValue; }
    bool isBipolar() const { return mBipolar; }
    int32_t getDragTarget() const { return mDragTarget; }
    /** Where the scale graphic lies for the target's value now (empty without one). */
    KT_Rect scaleRect() const;

    using KT_ViewControl::connectParameterPort;
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    void setParameterValue(int32_t portNumber, const void* value) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** In edit mode a double click opens the assign-number input, not the rename field. */
    bool takesEditDoubleClick() const override { return true; }
    void timer() override;
    void draw(KT_Context& context) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;

private:
    /** The target's value through the view interface (its last seen value without one). */
    float readTargetValue() const;
    /** Sends a target value and lets every control showing the target follow. */
    void writeTarget(float value);
    /** Takes the target named by a "Param" value; false when there is none. */
    void takeTarget(float index);
    /** Ends the edit gesture opened for a target grabbed on the scale. */
    void endTargetGesture();
    void drawHandles(KT_Context& context);

    float mUpperMin = -100.f;
    float mUpperMax = 100.f;
    float mUpperDefault = 0.f;
    float mUpperValue = 0.f;
    float mLowerMin = -100.f;
    float mLowerMax = 100.f;
    float mLowerDefault = 0.f;
    float mLowerValue = 0.f;
    int32_t mDragTarget = kDragNothing;
    int32_t mAxisParameter = -1;
    float mAxisValue = 0.f;
    int32_t mTarget = -1;
    float mTargetValue = 0.f;
    float mDragStartTarget = 0.f;
    bool mBipolar = false;
    bool mFineDrag = false;
    float mDragStart = 0.f;
    float mDragMin = 0.f;
    float mDragMax = 0.f;
    KT_Point mDownPoint {};
    /** The target's edit state is open for a scale drag. */
    bool mTargetGesture = false;
    /** This control asked for the assign number and waits for the input to end. */
    bool mAssignInputOpen = false;
};

class KT_View_XY : public KT_ViewControl {
public:
    enum : int32_t { kXPort = 0, kYPort = 1 };
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2 };
    /** Graphic slots. */
    enum : int32_t { kBackgroundGraphic = 0, kPuckGraphic = 1 };
    static constexpr uint32_t kContextModifier = 2;

    KT_CONTROL_TYPE()

    /** Named "XY %d" by its id. */
    KT_View_XY(KT_ViewMan* viewMan, const KT_Rect& bounds);

    bool isValueControl() const override { return true; }

    float getXValue() const { return mXValue; }
    float getYValue() const { return mYValue; }
    /** Where the puck graphic of that size is drawn for the values now. */
    KT_Rect puckRect(float width, float height) const;

    using KT_ViewControl::connectParameterPort;
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    void setParameterValue(int32_t portNumber, const void* value) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void draw(KT_Context& context) override;
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;

private:
    float mXMin = -100.f;
    float mXMax = 100.f;
    float mXDefault = 0.f;
    float mXValue = 0.f;
    float mYMin = -100.f;
    float mYMax = 100.f;
    float mYDefault = 0.f;
    float mYValue = 0.f;
};
