#pragma once
/**
 * `KT_View_RadiusDial`: one ball on a round dial edits two parameters, skin type "RadiusDial"
 * (64 x 64, its name label below it, placement code 23). The ball's direction from the dial's
 * centre is the angle parameter (port 0), its distance the radius parameter (port 1). Two meter
 * parameters (ports 2 and 3, polled on the timer) place a second graphic, the meter, the same way.
 *
 * Geometry (`getBallRect`): angle 0 points up and to the left (45 degrees before twelve), the
 * angle grows clockwise and one turn spans 0 .. angle maximum; the radius maximum reaches the
 * left and right edges of the bounds less the graphic. Only the maxima enter, not the minima.
 *
 * Input: a press on the ball ("RadiusDialBall") drags it freely and writes both values (the
 * angle wraps into 0 .. maximum, the radius stops at its maximum); a press elsewhere turns the
 * angle by vertical travel, half the drag scale per pixel (the scale follows port 0's range). A
 * context click opens the parameter menu. A dial whose angle or radius maximum is not above 0
 * has no geometry: its ball sits at the centre and presses write nothing.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_Graphic;

class KT_View_RadiusDial : public KT_ViewControl {
public:
    enum : int32_t { kAnglePort = 0, kRadiusPort = 1, kAngleMeterPort = 2, kRadiusMeterPort = 3 };
    /** What the last press started. */
    enum : int32_t { kModeMenu = -1, kModeAngle = 0, kModeBall = 1 };
    /** Graphic slots. */
    enum : int32_t { kBackgroundGraphic = 0, kBallGraphic = 1, kMeterGraphic = 2 };
    /** Mouse modifier that opens the menu. */
    static constexpr uint32_t kContext = 2;
    /** Meter changes at or below these are not taken over (no redraw for jitter). */
    static constexpr float kMeterAngleThreshold = 0.01f;
    static constexpr float kMeterRadiusThreshold = 1.f;

    KT_CONTROL_TYPE()
    /** The angle drag scale for an angle range (maximum - minimum). */
    static float dragScaleForRange(float range);
    /** `angle` wrapped into 0 .. `maximum` with one remainder (values already inside, the
     *  maximum included, are kept); `maximum` must be above 0. */
    static float wrapAngle(float angle, float maximum);

    /** Named "RadiusDial %d" by its id; on the timer. */
    KT_View_RadiusDial(KT_ViewMan* viewMan, const KT_Rect& bounds);

    bool isValueControl() const override { return true; }

    // ---- geometry and values --------------------------------------------------------------
    /** The rectangle of a graphic of `graphic`'s size at `angle` and `radius`; centred when the
     *  dial has no geometry or a value is not finite. */
    KT_Rect getBallRect(const KT_Graphic* graphic, float angle, float radius) const;
    /** Both maxima above 0 (and finite): the dial can place its ball and take values. */
    bool hasGeometry() const;
    float getAngle() const { return mAngle; }
    float getRadius() const { return mRadius; }
    float getMeterAngle() const { return mMeterAngle; }
    float getMeterRadius() const { return mMeterRadius; }
    float getDragScale() const { return mDragScale; }
    /** The mode of the last press: angle drag, ball drag, or the context menu. */
    int32_t getMode() const { return mMode; }

    // ---- ports -----------------------------------------------------------------------------
    using KT_ViewControl::connectParameterPort;
    /** A binding the base accepts takes the angle (port 0) or radius (port 1) range. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    void setParameterValue(int32_t portNumber, const void* value) override;

    // ---- input and timer -------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    /** The same as a drag step at the release point. */
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    /** Takes over the meter values that moved past their thresholds. */
    void timer() override;

    void draw(KT_Context& context) override;

private:
    /** The travel from the dial's centre that the radius maximum reaches, for the ball. */
    float ballTravel(const KT_Graphic* ball) const;
    /** Polls meter port `port` into `held` when it moved by more than `threshold`. */
    void pollMeter(int32_t port, float held, float threshold);

    float mAngleMin = 0.f;
    float mAngleMax = 100.f;
    float mAngleDefault = 50.f;
    float mRadiusMin = 0.f;
    float mRadiusMax = 100.f;
    float mRadiusDefault = 50.f;
    float mAngle = 50.f;
    float mRadius = 50.f;
    // The meter has no value until its ports deliver one (NaN: unknown).
    float mMeterAngle;
    float mMeterRadius;
    int32_t mMode = kModeAngle;
    float mDragStartAngle = 0.f;
    KT_Point mLastPoint {};
    KT_Point mBallCentre {};
    float mDragScale = 1.f;
};
