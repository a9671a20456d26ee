#include "KT_Editor/Controls/Values/KT_View_RadiusDial.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kRadiusDialValueTypes[] = { kPortContinuous, kPortXY };
constexpr int32_t kRadiusDialMeterTypes[] = { kPortMeter };
constexpr KT_PortDefinition kRadiusDialPorts[] = {
    { 0, "RadiusDial Angle", 2, kRadiusDialValueTypes },
    { 1, "RadiusDial Radius", 2, kRadiusDialValueTypes },
    { 2, "RadiusDial AngleMeter", 1, kRadiusDialMeterTypes },
    { 3, "RadiusDial RadiusMeter", 1, kRadiusDialMeterTypes },
};
constexpr KT_SlotName kRadiusDialGraphicSlots[]
    = { "RadiusDialBackground", "RadiusDialBall", "RadiusDialMeter" };
constexpr int32_t kRadiusDialNumPorts
    = int32_t(sizeof(kRadiusDialPorts) / sizeof(kRadiusDialPorts[0]));
constexpr int32_t kRadiusDialNumGraphics
    = int32_t(sizeof(kRadiusDialGraphicSlots) / sizeof(kRadiusDialGraphicSlots[0]));

constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterPi = 0.7853981633974483;

bool usableMaximum(float maximum)
{
    return std::isfinite(maximum) && maximum > 0.f;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_RadiusDial, "RadiusDial", 64.f, 64.f, 23, false, "RadiusDial", true)

KT_View_RadiusDial::KT_View_RadiusDial(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
    , mMeterAngle(std::numeric_limits<float>::quiet_NaN())
    , mMeterRadius(std::numeric_limits<float>::quiet_NaN())
{
    setupSlots(0, kRadiusDialNumPorts, kRadiusDialPorts, 0, nullptr, 0, nullptr,
        kRadiusDialNumGraphics, kRadiusDialGraphicSlots, true);
    KT_adoptControlType(*this);
}

float KT_View_RadiusDial::dragScaleForRange(float range)
{
    // Wide ranges turn faster per pixel, narrow ones slower, so a turn takes a similar travel.
    if (range > 320.f)
        return 4.f;
    if (range > 190.f)
        return 3.f;
    if (range > 130.f)
        return 2.f;
    if (range < 8.f)
        return 0.04f;
    if (range < 16.f)
        return 0.2f;
    if (range < 75.f)
        return 0.4f;
    return 1.f;
}

float KT_View_RadiusDial::wrapAngle(float angle, float maximum)
{
    if (!(angle < 0.f || angle > maximum))
        return angle;
    // One remainder instead of stepping by whole turns: a far-off angle costs no more.
    float wrapped = std::fmod(angle, maximum);
    if (wrapped < 0.f)
        wrapped += maximum;
    // A whole number of turns above the range lands on the maximum, as stepping down would.
    if (angle > maximum && wrapped == 0.f)
        wrapped = maximum;
    return std::clamp(wrapped, 0.f, maximum);
}

bool KT_View_RadiusDial::hasGeometry() const
{
    return usableMaximum(mAngleMax) && usableMaximum(mRadiusMax);
}

// ---- geometry ---------------------------------------------------------------------------------

KT_Rect KT_View_RadiusDial::getBallRect(const KT_Graphic* graphic, float angle, float radius) const
{
    const float gw = graphic != nullptr ? graphic->getWidth() : 0.f;
    const float gh = graphic != nullptr ? graphic->getHeight() : 0.f;
    const float cx = mBounds.x + (mBounds.w - gw) * 0.5f;
    const float cy = mBounds.y + (mBounds.h - gh) * 0.5f;
    if (!hasGeometry() || !std::isfinite(angle) || !std::isfinite(radius))
        return { cx, cy, gw, gh };
    const double a = kTwoPi * double(angle) / double(mAngleMax) - kQuarterPi;
    const double r = double(mBounds.w - gw) * 0.5 * double(radius) / double(mRadiusMax);
    return { float(cx + std::sin(a) * r), float(cy - std::cos(a) * r), gw, gh };
}

float KT_View_RadiusDial::ballTravel(const KT_Graphic* ball) const
{
    return (mBounds.w - (ball != nullptr ? ball->getWidth() : 0.f)) * 0.5f;
}

// ---- ports ------------------------------------------------------------------------------------

bool KT_View_RadiusDial::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    // Ranges follow only a binding the base accepted; freeing a port keeps them.
    const bool bound = KT_ViewControl::connectParameterPort(index, record);
    if (!bound || record == nullptr)
        return bound;
    if (index == kAnglePort) {
        mAngleMin = record->minValue;
        mAngleMax = record->maxValue;
        mAngleDefault = record->defaultValue;
        mDragScale = dragScaleForRange(record->maxValue - record->minValue);
    } else if (index == kRadiusPort) {
        mRadiusMin = record->minValue;
        mRadiusMax = record->maxValue;
        mRadiusDefault = record->defaultValue;
    }
    return true;
}

void KT_View_RadiusDial::setParameterValue(int32_t portNumber, const void* value)
{
    if (value != nullptr) {
        const float v = *static_cast<const float*>(value);
        switch (portNumber) {
        case kAnglePort:
            mAngle = v;
            break;
        case kRadiusPort:
            mRadius = v;
            break;
        case kAngleMeterPort:
            mMeterAngle = v;
            break;
        case kRadiusMeterPort:
            mMeterRadius = v;
            break;
        default:
            break;
        }
    }
    KT_ViewControl::setParameterValue(portNumber, value);
}

void KT_View_RadiusDial::pollMeter(int32_t port, float held, float threshold)
{
    if (!isPortBound(port))
        return;
    const float* current = KT_PortValues(*this).getParameterValue(port);
    if (current == nullptr)
        return;
    const float v = *current;
    // Small moves are jitter: no value taken, no redraw. An unknown held value always takes one.
    if (std::isnan(held) || std::fabs(v - held) > threshold)
        setParameterValue(port, &v);
}

void KT_View_RadiusDial::timer()
{
    pollMeter(kAngleMeterPort, mMeterAngle, kMeterAngleThreshold);
    pollMeter(kRadiusMeterPort, mMeterRadius, kMeterRadiusThreshold);
}

// ---- input ------------------------------------------------------------------------------------

bool KT_View_RadiusDial::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mLastPoint = point;
    if ((modifiers & kContext) != 0) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr)
            return false;
        // The drag that follows the menu's press moves nothing.
        mMode = kModeMenu;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        buildParameterMenu(0);
        KT_ControlMenus(*this).buildAssignMenu(0);
        viewMan->showMenu(0);
        // The menu answers the press: a declined context click would open the parameter menu
        // a second time.
        return true;
    }
    // Without a usable range there is no position to take a value from.
    if (!hasGeometry())
        return false;
    const KT_Graphic* ball = getSlotGraphic(kBallGraphic);
    if (ball != nullptr) {
        const KT_Rect r = getBallRect(ball, mAngle, mRadius);
        if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h) {
            // The press opens the gesture with the value held; one that is no number is not sent.
            if (std::isfinite(mRadius))
                sendParameterValue(kRadiusPort, &mRadius);
            mMode = kModeBall;
            mBallCentre = { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
            return true;
        }
    }
    mMode = kModeAngle;
    mDragStartAngle = mAngle;
    if (std::isfinite(mAngle))
        sendParameterValue(kAnglePort, &mAngle);
    return true;
}

void KT_View_RadiusDial::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (!hasGeometry() || mMode == kModeMenu)
        return;
    const KT_Graphic* ball = getSlotGraphic(kBallGraphic);
    if (mMode == kModeBall && ball != nullptr) {
        mBallCentre.x += point.x - mLastPoint.x;
        mBallCentre.y += point.y - mLastPoint.y;
        mLastPoint = point;
        const double dx = double(mBounds.x + mBounds.w * 0.5f) - double(mBallCentre.x);
        const double dy = double(mBounds.y + mBounds.h * 0.5f) - double(mBallCentre.y);
        const float travel = ballTravel(ball);
        // A ball as wide as the dial cannot travel: the radius it has stays.
        float radius = mRadius;
        if (travel > 0.f)
            radius = std::min(
                mRadiusMax, float(double(mRadiusMax) * std::sqrt(dx * dx + dy * dy) / travel));
        const float angle
            = wrapAngle(float((0.125 - std::atan2(dx, dy) / kTwoPi) * mAngleMax), mAngleMax);
        if (std::isfinite(angle))
            changeParameterValue(kAnglePort, &angle);
        if (std::isfinite(radius))
            changeParameterValue(kRadiusPort, &radius);
        return;
    }
    // Angle drag: the travel counts from the press point.
    const float turned = mDragStartAngle + (mLastPoint.y - point.y) * 0.5f * mDragScale;
    if (!std::isfinite(turned))
        return;
    const float angle = wrapAngle(turned, mAngleMax);
    if (angle != mAngle)
        changeParameterValue(kAnglePort, &angle);
}

void KT_View_RadiusDial::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
}

// ---- drawing ----------------------------------------------------------------------------------

void KT_View_RadiusDial::draw(KT_Context& context)
{
    if (KT_Graphic* background = getSlotGraphic(kBackgroundGraphic))
        background->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    // The meter shows once a meter port delivered a value; a bare angle meter sits on the rim.
    KT_Graphic* meter = getSlotGraphic(kMeterGraphic);
    if (meter != nullptr && (!std::isnan(mMeterAngle) || !std::isnan(mMeterRadius))) {
        const float angle = std::isnan(mMeterAngle) ? 0.f : mMeterAngle;
        const float radius = std::isnan(mMeterRadius) ? mRadiusMax : mMeterRadius;
        meter->draw(&context, getBallRect(meter, angle, radius), 1.f, 0.f, 1.f, nullptr, nullptr);
    }
    if (KT_Graphic* ball = getSlotGraphic(kBallGraphic))
        ball->draw(&context, getBallRect(ball, mAngle, mRadius), 1.f, 0.f, 1.f, nullptr, nullptr);
}
