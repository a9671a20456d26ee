#include "KT_Editor/Controls/Values/KT_View_MetaRange.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kMetaRangeDepthTypes[] = { kPortContinuous };
constexpr int32_t kMetaRangeTargetTypes[] = { kPortReference };
constexpr KT_PortDefinition kMetaRangePorts[] = {
    { 0, "Upper", 1, kMetaRangeDepthTypes },
    { 1, "Lower", 1, kMetaRangeDepthTypes },
    { 2, "Param", 1, kMetaRangeTargetTypes },
};
constexpr KT_SlotName kMetaRangeColourSlots[] = { "Background", "Border", "Value", "MetaLine" };
constexpr KT_SlotName kMetaRangeGraphicSlots[]
    = { "MetaRangeBackground", "MetaRangeUpper", "MetaRangeLower", "MetaUniPolar", "MetaBiPolar" };

constexpr int32_t kXYValueTypes[] = { kPortContinuous, kPortXY };
constexpr KT_PortDefinition kXYPorts[] = {
    { 0, "X Value", 2, kXYValueTypes },
    { 1, "Y Value", 2, kXYValueTypes },
};
constexpr KT_SlotName kXYColourSlots[] = { "Background", "Border", "Value" };
constexpr KT_SlotName kXYGraphicSlots[] = { "XYBackground", "XYPuck" };

/** The handles sit this far inside the left and right edges (the track is the width less 7). */
constexpr float kRangeInset = 3.5f;
constexpr float kRangeTrackLess = 7.f;
/** A press grabs a handle within this squared distance (10 units). */
constexpr float kRangeGrabDistance2 = 100.f;
constexpr float kRangeFineStep = 0.01f;
constexpr float kRangeLineWidth = 0.8f;
/** The axis line reaches a handle at an axis value of 100. */
constexpr float kRangeAxisScale = 0.005f;

/** The PCore axis parameters, axis 1..8: X and Y of pads 1 to 4. */
constexpr const char* kAxisNames[] = { "X_1", "Y_1", "X_2", "Y_2", "X_3", "Y_3", "X_4", "Y_4" };

// The typed assign number, shared by every range control (one text input at a time); room for
// the longest input and its terminator.
char gAssignText[KT_View_MetaRange::kAssignTextLength + 1] {};
// The double-click cycle, shared by every range control.
int32_t gDoubleClickStep = 0;

/** The value's share of min..max; 0 for an empty or broken range. */
float shareOf(float value, float lo, float hi)
{
    const float share = (value - lo) / (hi - lo);
    return hi != lo && std::isfinite(share) ? share : 0.f;
}

/** The track width of a control; never 0, so that a squeezed control divides by something. */
float trackWidth(const KT_Rect& r)
{
    return std::max(r.w - kRangeTrackLess, 1.f);
}

} // namespace

// ---- meta range -------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_MetaRange, "MetaRange", 167.f, 167.f, 23, false, "MetaRange", true)

KT_View_MetaRange::KT_View_MetaRange(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 3, kMetaRangePorts, 0, nullptr, 4, kMetaRangeColourSlots, 5,
        kMetaRangeGraphicSlots, true);
    KT_adoptControlType(*this);
}

KT_View_MetaRange::~KT_View_MetaRange()
{
    endTargetGesture();
}

bool KT_View_MetaRange::parseAssignText(const char* text, int32_t& axis, int32_t& slot)
{
    // A leading number as "%d" reads it; anything past its digits is ignored.
    char* end = nullptr;
    const long number = text != nullptr ? std::strtol(text, &end, 10) : 0;
    if (text == nullptr || end == text || number <= 10 || number > 88)
        return false;
    axis = int32_t(number / 10);
    slot = int32_t(number % 10);
    return true;
}

const char* KT_View_MetaRange::axisParameterOf(const char* depthShortName)
{
    if (depthShortName == nullptr || std::strncmp(depthShortName, "ML", 2) != 0)
        return nullptr;
    char* end = nullptr;
    const long number = std::strtol(depthShortName + 2, &end, 10);
    if (end == depthShortName + 2)
        return nullptr;
    const long axis = number / 10;
    return axis >= 1 && axis <= 8 ? kAxisNames[axis - 1] : nullptr;
}

int32_t KT_View_MetaRange::getDoubleClickStep()
{
    return gDoubleClickStep;
}

void KT_View_MetaRange::setDoubleClickStep(int32_t step)
{
    gDoubleClickStep = step >= 0 && step <= 2 ? step : 0;
}

KT_Rect KT_View_MetaRange::scaleRect() const
{
    const KT_Graphic* scale = getSlotGraphic(mBipolar ? kBiPolarGraphic : kUniPolarGraphic);
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* target
        = vi != nullptr && mTarget >= 0 ? vi->getParameterInfo(mTarget, false) : nullptr;
    if (scale == nullptr || target == nullptr)
        return { mBounds.x, mBounds.y, 0.f, 0.f };
    const float gw = scale->getWidth();
    const float gh = scale->getHeight();
    const float n = shareOf(mTargetValue, target->minValue, target->maxValue);
    return { mBounds.x + mBounds.w * 0.5f - gw * n, mBounds.y + (mBounds.h - gh) * 0.5f, gw, gh };
}

bool KT_View_MetaRange::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    // A record the port refuses leaves the ranges alone; the base logs the refusal.
    const KT_PortDefinition* definition = getPortDefinition(index);
    if (record != nullptr && definition != nullptr && !definition->acceptsType(record->type))
        return KT_ViewControl::connectParameterPort(index, record);
    if (record != nullptr && index == kUpperPort) {
        mUpperMin = record->minValue;
        mUpperMax = record->maxValue;
        mUpperDefault = record->defaultValue;
        // An "ML" depth names its axis: the offset line follows that PCore parameter.
        if (const char* axis = axisParameterOf(record->shortName)) {
            KT_View_Interface* vi = viewInterface();
            if (const ParameterInfo* found
                = vi != nullptr ? vi->findParameter("PCore", axis) : nullptr)
                mAxisParameter = found->ParamID;
            else
                KT_STD::debugPrint("%s: no axis parameter %s", getName(), axis);
        }
    } else if (record != nullptr && index == kLowerPort) {
        mLowerMin = record->minValue;
        mLowerMax = record->maxValue;
        mLowerDefault = record->defaultValue;
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_MetaRange::takeTarget(float index)
{
    KT_View_Interface* vi = viewInterface();
    if (!(index >= 0.f)) {
        // No target: the depths show their plain range.
        mTarget = -1;
        mUpperMin = mLowerMin = -100.f;
        mUpperMax = mLowerMax = 100.f;
        mUpperDefault = mLowerDefault = 0.f;
        mUpperValue = mLowerValue = 0.f;
        return;
    }
    const ParameterInfo* target = vi != nullptr && index < 2147483520.f
        ? vi->getParameterInfo(int32_t(index), false)
        : nullptr;
    if (target == nullptr) {
        KT_STD::debugPrint("%s: target %g names no parameter", getName(), double(index));
        mTarget = -1;
        return;
    }
    mTarget = target->ParamID;
    mBipolar = target->maxValue == -target->minValue;
    // The engine gives the ML and MR depths plus and minus the target's span when the target
    // changes; the control shows that range and leaves the records to the engine.
    const float span = target->maxValue - target->minValue;
    const float c = std::isfinite(span) ? std::fabs(span) : 0.f;
    mUpperMin = mLowerMin = -c;
    mUpperMax = mLowerMax = c;
    mUpperDefault = mLowerDefault = 0.f;
    mTargetValue = readTargetValue();
    mUpperValue = std::min(std::max(mUpperValue, mUpperMin), mUpperMax);
    mLowerValue = std::min(std::max(mLowerValue, mLowerMin), mLowerMax);
    KT_ViewControl::setParameterValue(kUpperPort, &mUpperValue);
    KT_ViewControl::setParameterValue(kLowerPort, &mLowerValue);
}

void KT_View_MetaRange::setParameterValue(int32_t portNumber, const void* value)
{
    redrawSelf();
    if (value == nullptr)
        return;
    const float v = *static_cast<const float*>(value);
    if (portNumber == kUpperPort)
        mUpperValue = v;
    else if (portNumber == kLowerPort)
        mLowerValue = v;
    KT_ViewControl::setParameterValue(portNumber, value);
    if (portNumber == kParamPort)
        takeTarget(v);
}

float KT_View_MetaRange::readTargetValue() const
{
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* target
        = vi != nullptr && mTarget >= 0 ? vi->getParameterInfo(mTarget, false) : nullptr;
    if (target == nullptr || KT_isComplexType(target->type))
        return mTargetValue;
    const auto* value = static_cast<const float*>(vi->getParameterValuePointer(mTarget));
    return value != nullptr && std::isfinite(*value) ? *value : mTargetValue;
}

void KT_View_MetaRange::writeTarget(float value)
{
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr || mTarget < 0 || !std::isfinite(value))
        return;
    mTargetValue = value;
    // The view interface hands the new value to every control that shows the target.
    vi->setParameterFromEditor(mTarget, &value);
    redrawSelf();
}

void KT_View_MetaRange::endTargetGesture()
{
    if (!mTargetGesture)
        return;
    mTargetGesture = false;
    if (KT_View_Interface* vi = viewInterface())
        vi->setParameterEditState(mTarget, false);
}

bool KT_View_MetaRange::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    const KT_Rect& b = mBounds;
    mDownPoint = point;
    mFineDrag = (modifiers & kFineModifier) != 0;
    mDragTarget = kDragNothing;
    const float track = trackWidth(b);
    const KT_Point upper { b.x + kRangeInset + track * shareOf(mUpperValue, mUpperMin, mUpperMax),
        b.y };
    const KT_Point lower { b.x + kRangeInset + track * shareOf(mLowerValue, mLowerMin, mLowerMax),
        b.y + b.h };
    auto distance2 = [&](const KT_Point& p) {
        return (point.x - p.x) * (point.x - p.x) + (point.y - p.y) * (point.y - p.y);
    };
    const float du = distance2(upper);
    const float dl = distance2(lower);
    // Only the nearer handle is tried; a tie goes to the lower one.
    if (du < dl ? du < kRangeGrabDistance2 : dl < kRangeGrabDistance2) {
        const bool up = du < dl;
        mDragStart = up ? mUpperValue : mLowerValue;
        mDragMin = up ? mUpperMin : mLowerMin;
        mDragMax = up ? mUpperMax : mLowerMax;
        mDragTarget = up ? kDragUpper : kDragLower;
        return true;
    }
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* target
        = vi != nullptr && mTarget >= 0 ? vi->getParameterInfo(mTarget, false) : nullptr;
    const KT_Rect scale = scaleRect();
    if (target == nullptr || scale.w <= 0.f || scale.h <= 0.f || point.x < scale.x
        || point.x > scale.x + scale.w || point.y < scale.y || point.y > scale.y + scale.h)
        return false;
    mTargetValue = readTargetValue();
    mDragStart = mDragStartTarget = mTargetValue;
    mDragMin = target->minValue;
    mDragMax = target->maxValue;
    mDragTarget = kDragTarget;
    // The target sits on no port, so the base opened no gesture for it: the drag is one edit
    // for the host and one undo step like any other.
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->addUndoObject(
            std::make_unique<KT_ViewControl_ParameterUndo>("Change Parameter", vi, target, this));
    if ((target->flags & KT_PF_Automatable) != 0) {
        vi->setParameterEditState(mTarget, true);
        mTargetGesture = true;
    }
    return true;
}

void KT_View_MetaRange::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mDragTarget == kDragNothing)
        return;
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* target = vi != nullptr && mTarget >= 0 && mDragTarget == kDragTarget
        ? vi->getParameterInfo(mTarget, false)
        : nullptr;
    if (mDragTarget == kDragTarget && target == nullptr)
        return;
    if (mFineDrag) {
        const float k = std::floor(point.x - mDownPoint.x + 0.5f);
        float v = mDragTarget == kDragTarget ? mDragStart - k * kRangeFineStep
                                             : mDragStart + k * kRangeFineStep;
        v = std::min(std::max(v, mDragMin), mDragMax);
        if (mDragTarget == kDragTarget) {
            writeTarget(v);
        } else {
            (mDragTarget == kDragUpper ? mUpperValue : mLowerValue) = v;
            changeParameterValue(mDragTarget, &v);
        }
        return;
    }
    const KT_Rect& b = mBounds;
    if (mDragTarget == kDragTarget) {
        if (point.x == mDownPoint.x)
            return;
        float v = mDragStartTarget
            - (target->maxValue - target->minValue) / trackWidth(b) * (point.x - mDownPoint.x);
        v = std::min(std::max(v, target->minValue), target->maxValue);
        if (v != mTargetValue)
            writeTarget(v);
        return;
    }
    const float p = std::clamp((point.x - (b.x + 3.f)) / trackWidth(b), 0.f, 1.f);
    const bool up = mDragTarget == kDragUpper;
    float& current = up ? mUpperValue : mLowerValue;
    const float lo = up ? mUpperMin : mLowerMin;
    const float hi = up ? mUpperMax : mLowerMax;
    float v = lo + (hi - lo) * p;
    if (v != current) {
        current = v;
        changeParameterValue(mDragTarget, &v);
    }
}

void KT_View_MetaRange::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    endTargetGesture();
    mDragTarget = kDragNothing;
}

void KT_View_MetaRange::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode()) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr)
            return;
        gAssignText[0] = '\0';
        mAssignInputOpen = true;
        viewMan->beginTextInput(this, int32_t(sizeof(gAssignText)), gAssignText, nullptr, false);
        return;
    }
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* target
        = vi != nullptr && mTarget >= 0 ? vi->getParameterInfo(mTarget, false) : nullptr;
    if (target == nullptr)
        gDoubleClickStep = 0;
    const int32_t step = gDoubleClickStep;
    gDoubleClickStep = (step + 1) % 3;
    float upper = mUpperDefault;
    float lower = mLowerDefault;
    if (step != 0 && target != nullptr) {
        mTargetValue = readTargetValue();
        const float t = mTargetValue;
        // Sweeps of the target over its whole range, one way and then the other.
        upper = (step == 1 ? target->minValue : target->maxValue) - t;
        lower = (step == 1 ? target->maxValue : target->minValue) - t;
    }
    mUpperValue = upper;
    mLowerValue = lower;
    changeParameterValue(kUpperPort, &upper);
    changeParameterValue(kLowerPort, &lower);
}

void KT_View_MetaRange::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    // Only the input this control opened, and only when it was confirmed: a rename of the
    // control ends with the same message.
    if (code == KT_ViewMan::kMsgTextInputEnded && mAssignInputOpen) {
        mAssignInputOpen = false;
        int32_t axis = 0;
        int32_t slot = 0;
        if (argument == 0 && isInEditMode()) {
            if (parseAssignText(gAssignText, axis, slot)) {
                char name[16];
                KT_STD::sprintv(name, "ML%d%d", int(axis), int(slot));
                connectParameter("Upper", "PCore", name, "generic");
                KT_STD::sprintv(name, "MR%d%d", int(axis), int(slot));
                connectParameter("Lower", "PCore", name, "generic");
                KT_STD::sprintv(name, "MT%d%d", int(axis), int(slot));
                connectParameter("Param", "PCore", name, "generic");
            } else {
                KT_STD::debugPrint(
                    "%s: '%s' is no assign number (11 to 88)", getName(), gAssignText);
            }
        }
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_MetaRange::timer()
{
    if (!isVisible(true))
        return;
    bool changed = false;
    if (mTarget >= 0) {
        const float v = readTargetValue();
        if (v != mTargetValue) {
            mTargetValue = v;
            changed = true;
        }
    }
    if (mAxisParameter >= 0) {
        KT_View_Interface* vi = viewInterface();
        const auto* value = vi != nullptr
            ? static_cast<const float*>(vi->getParameterValuePointer(mAxisParameter))
            : nullptr;
        if (value != nullptr && std::isfinite(*value) && *value != mAxisValue) {
            mAxisValue = *value;
            changed = true;
        }
    }
    if (changed)
        redrawSelf();
}

void KT_View_MetaRange::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    KT_ViewControl::addChildControl(child, layerMask, true);
}

void KT_View_MetaRange::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        context.setColourAt(background, 0.f);
        context.fillRect(b);
    }
    if (KT_Graphic* picture = getSlotGraphic(kBackgroundGraphic))
        picture->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (mTarget >= 0) {
        if (KT_Graphic* scale = getSlotGraphic(mBipolar ? kBiPolarGraphic : kUniPolarGraphic)) {
            // Snapped to device pixels, so the sliding scale stays sharp.
            const KT_Rect r = scaleRect();
            const float s = context.getScale() > 0.f ? context.getScale() : 1.f;
            const float left = std::floor(r.x * s) / s;
            const float top = std::floor(r.y * s) / s;
            const float right = std::floor((r.x + r.w) * s) / s;
            const float bottom = std::floor((r.y + r.h) * s) / s;
            scale->draw(&context, { left, top, right - left, bottom - top }, 1.f, 0.f, 1.f, nullptr,
                nullptr);
        }
        KT_NamedColour* line = getSlotColour(kMetaLine);
        if (mAxisParameter >= 0 && line != nullptr) {
            const float k = mAxisValue < 0.f ? shareOf(mLowerValue, 0.f, mLowerMin)
                                             : shareOf(mUpperValue, 0.f, mUpperMax);
            const KT_Point centre { b.x + b.w * 0.5f, b.y + b.h * 0.5f };
            context.setColourAt(line, 0.f);
            context.drawLine(centre,
                { centre.x + k * mAxisValue * kRangeAxisScale * (b.w - kRangeTrackLess), centre.y },
                kRangeLineWidth);
        }
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setColourAt(border, 0.f);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, kRangeLineWidth);
        context.drawLine({ b.x + b.w * 0.5f, b.y + 0.5f }, { b.x + b.w * 0.5f, b.y + b.h - 0.5f },
            kRangeLineWidth);
    }
    drawHandles(context);
}

void KT_View_MetaRange::drawHandles(KT_Context& context)
{
    KT_NamedColour* colour = getSlotColour(kValue);
    if (colour == nullptr)
        return;
    const KT_Rect& b = mBounds;
    const float track = b.w - kRangeTrackLess;
    const float xu = b.x + kRangeInset + track * shareOf(mUpperValue, mUpperMin, mUpperMax);
    const float xl = b.x + kRangeInset + track * shareOf(mLowerValue, mLowerMin, mLowerMax);
    context.setColourAt(colour, 0.f);
    const KT_Point down[3]
        = { { xu - kRangeInset, b.y }, { xu, b.y + b.h * 0.5f }, { xu + kRangeInset, b.y } };
    context.fillPolygon(down, 3);
    const KT_Point up[3] = { { xl + kRangeInset, b.y + b.h }, { xl, b.y + b.h * 0.5f },
        { xl - kRangeInset, b.y + b.h } };
    context.fillPolygon(up, 3);
}

// ---- XY pad -----------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_XY, "XY", 167.f, 167.f, 23, false, "XY", true)

KT_View_XY::KT_View_XY(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 2, kXYPorts, 0, nullptr, 3, kXYColourSlots, 2, kXYGraphicSlots, false);
    KT_adoptControlType(*this);
}

bool KT_View_XY::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    // A record the port refuses leaves the ranges alone; the base logs the refusal.
    const KT_PortDefinition* definition = getPortDefinition(index);
    if (record != nullptr && definition != nullptr && !definition->acceptsType(record->type))
        return KT_ViewControl::connectParameterPort(index, record);
    if (record != nullptr && index == kXPort) {
        mXMin = record->minValue;
        mXMax = record->maxValue;
        mXDefault = record->defaultValue;
    } else if (record != nullptr && index == kYPort) {
        mYMin = record->minValue;
        mYMax = record->maxValue;
        mYDefault = record->defaultValue;
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_XY::setParameterValue(int32_t portNumber, const void* value)
{
    if (value == nullptr || (portNumber != kXPort && portNumber != kYPort))
        return;
    (portNumber == kXPort ? mXValue : mYValue) = *static_cast<const float*>(value);
    KT_ViewControl::setParameterValue(portNumber, value);
}

bool KT_View_XY::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    // A context click is declined: the view manager opens the parameter menu of both ports.
    if ((modifiers & kContextModifier) != 0)
        return false;
    mouseDrag(point, modifiers);
    return true;
}

void KT_View_XY::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    const KT_Rect& b = mBounds;
    const float px = std::clamp((point.x - (b.x + 3.f)) / trackWidth(b), 0.f, 1.f);
    const float py = std::clamp(
        1.f - (point.y - (b.y + 3.f)) / std::max(b.h - kRangeTrackLess, 1.f), 0.f, 1.f);
    float x = mXMin + (mXMax - mXMin) * px;
    float y = mYMin + (mYMax - mYMin) * py;
    if (x != mXValue && std::isfinite(x))
        changeParameterValue(kXPort, &x);
    if (y != mYValue && std::isfinite(y))
        changeParameterValue(kYPort, &y);
}

void KT_View_XY::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
}

void KT_View_XY::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    float x = mXDefault;
    float y = mYDefault;
    changeParameterValue(kXPort, &x);
    changeParameterValue(kYPort, &y);
}

void KT_View_XY::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    KT_ViewControl::addChildControl(child, layerMask, true);
}

KT_Rect KT_View_XY::puckRect(float width, float height) const
{
    const KT_Rect& b = mBounds;
    const float nx = shareOf(mXValue, mXMin, mXMax);
    const float ny = shareOf(mYValue, mYMin, mYMax);
    return { b.x + (b.w - width) * nx, b.y + (b.h - height) * (1.f - ny), width, height };
}

void KT_View_XY::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        context.setColourAt(background, 0.f);
        context.fillRect(b);
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setColourAt(border, 0.f);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, kRangeLineWidth);
    }
    if (KT_Graphic* picture = getSlotGraphic(kBackgroundGraphic))
        picture->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_Graphic* puck = getSlotGraphic(kPuckGraphic)) {
        puck->draw(&context, puckRect(puck->getWidth(), puck->getHeight()), 1.f, 0.f, 1.f, nullptr,
            nullptr);
        return;
    }
    if (KT_NamedColour* value = getSlotColour(kValue)) {
        // Without a puck picture: faint cross-hairs through the point and a dot on it, kept a
        // dot's radius inside the pad.
        constexpr float kDot = 3.5f;
        const float nx = shareOf(mXValue, mXMin, mXMax);
        const float ny = shareOf(mYValue, mYMin, mYMax);
        const KT_Point at { b.x + kDot + 1.f + (b.w - 2.f * (kDot + 1.f)) * nx,
            b.y + kDot + 1.f + (b.h - 2.f * (kDot + 1.f)) * (1.f - ny) };
        KT_Colour faint;
        faint.copyColour(*value);
        context.setColourRGBA(
            faint.getRed(), faint.getGreen(), faint.getBlue(), faint.getAlpha() * 0.35f);
        context.drawLine({ b.x + 1.f, at.y }, { b.x + b.w - 1.f, at.y }, 1.f);
        context.drawLine({ at.x, b.y + 1.f }, { at.x, b.y + b.h - 1.f }, 1.f);
        context.setColourAt(value, 0.f);
        context.fillCircle(at, kDot);
    }
}
