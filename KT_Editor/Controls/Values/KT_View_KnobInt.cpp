#include "KT_Editor/Controls/Values/KT_View_KnobInt.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr KT_SlotName kSwitchColourSlots[] = { "Background", "Value", "Pointer" };
constexpr KT_SlotName kSwitchGraphicSlots[]
    = { "SwitchBackground", "SwitchForeGround", "SwitchPointer" };
constexpr int32_t kSwitchValueTypes[] = { kPortDiscrete, kPortContinuous };
constexpr KT_PortDefinition kSwitchPorts[] = { { 0, "Switch Value", 2, kSwitchValueTypes } };

/** The segment marks cut the ring in the knob body's colour. */
constexpr uint32_t kSwitchMarkColour = 0x262B32FFu;
constexpr float kSwitchDegreesToRadians = 3.14159265358979f / 180.f;
/** The travel (pixels) below which a press and release is a click. */
constexpr float kClickSlop = 3.f;
/** Positions beyond what a whole number of a float holds exactly are not steps any more. */
constexpr float kSwitchLargestPosition = 16777216.f;

int32_t switchWhole(float value)
{
    if (!std::isfinite(value))
        return 0;
    return int32_t(std::clamp(value, -kSwitchLargestPosition, kSwitchLargestPosition));
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_KnobInt, "Rotary Switch", 28.f, 28.f, 23, false, "Rotary Switch", true)

KT_View_KnobInt::KT_View_KnobInt(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 1, kSwitchPorts, 0, nullptr, 3, kSwitchColourSlots, 3, kSwitchGraphicSlots, false);
    KT_adoptControlType(*this);
    mWantsWheelUndo = true;
}

int32_t KT_View_KnobInt::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "pixelsPerStep", &mPixelsPerStep, 4.f, 100.f, kDefaultPixelsPerStep, 1.f);
    array[count++] = KT_PropertyDescriptor::makeBool("wrapAround", &mWrapAround, 0.f);
    array[count++] = KT_PropertyDescriptor::makeBool("showSteps", &mShowSteps, 1.f);
    return count;
}

// ---- positions ------------------------------------------------------------------------------

int32_t KT_View_KnobInt::getFirstPosition() const
{
    const KT_PortValues values(*this);
    const float lo = std::min(values.getMinValue(0), values.getMaxValue(0));
    return switchWhole(std::ceil(lo));
}

int32_t KT_View_KnobInt::getLastPosition() const
{
    const KT_PortValues values(*this);
    const float hi = std::max(values.getMinValue(0), values.getMaxValue(0));
    return std::max(getFirstPosition(), switchWhole(std::floor(hi)));
}

int32_t KT_View_KnobInt::getPosition() const
{
    return std::clamp(switchWhole(std::round(getValue(0))), getFirstPosition(), getLastPosition());
}

float KT_View_KnobInt::positionShare(int32_t position) const
{
    const int32_t span = getLastPosition() - getFirstPosition();
    return span > 0 ? float(position - getFirstPosition()) / float(span) : 0.f;
}

void KT_View_KnobInt::sendPosition(int32_t position)
{
    position = std::clamp(position, getFirstPosition(), getLastPosition());
    // A value between two positions (a continuous parameter set elsewhere) snaps too.
    float value = float(position);
    if (value != getValue(0))
        changeParameterValue(0, &value);
}

void KT_View_KnobInt::step(bool back)
{
    const int32_t first = getFirstPosition();
    const int32_t last = getLastPosition();
    int32_t next = getPosition() + (back ? -1 : 1);
    if (mWrapAround && next > last)
        next = first;
    else if (mWrapAround && next < first)
        next = last;
    sendPosition(next);
}

// ---- input ----------------------------------------------------------------------------------

bool KT_View_KnobInt::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    const KT_ParameterPort* port = getPort(0);
    if (port == nullptr || !port->isBound() || (modifiers & kContextModifier) != 0)
        return false;
    if ((modifiers & kResetModifier) != 0) {
        if (const ParameterInfo* record = getParamInfo(0))
            sendPosition(switchWhole(std::round(record->defaultValue)));
        return false;
    }
    mDragStartPosition = getPosition();
    mDragAnchorY = point.y;
    mDragged = false;
    mPressed = true;
    mBackClick = (modifiers & kBackModifier) != 0;
    return true;
}

void KT_View_KnobInt::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (!mPressed)
        return;
    const float travel = mDragAnchorY - point.y;
    const float steps = travel / std::max(1.f, mPixelsPerStep);
    if (!std::isfinite(steps))
        return;
    // A press that wanders a few pixels is still a click; more is a drag, which moves a
    // position per step of travel (rounded: half a step moves one).
    if (std::fabs(travel) >= kClickSlop)
        mDragged = true;
    if (mDragged)
        sendPosition(mDragStartPosition
            + int32_t(
                std::clamp(std::round(steps), -kSwitchLargestPosition, kSwitchLargestPosition)));
}

void KT_View_KnobInt::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (!mPressed)
        return;
    mouseDrag(point, modifiers);
    mPressed = false;
    if (!mDragged)
        step(mBackClick);
}

void KT_View_KnobInt::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    const KT_ParameterPort* port = getPort(0);
    if (port != nullptr && port->isBound())
        step((modifiers & kBackModifier) != 0);
}

void KT_View_KnobInt::mouseWheel(int32_t delta, uint32_t modifiers)
{
    const KT_ParameterPort* port = getPort(0);
    if (port == nullptr || !port->isBound() || delta == 0)
        return;
    sendPosition(getPosition() + (delta > 0 ? 1 : -1));
}

void KT_View_KnobInt::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (KT_View_Knob::listInLink(*this, editorViewMan(), code, argument, pointer))
        return;
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

// ---- drawing --------------------------------------------------------------------------------

void KT_View_KnobInt::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    KT_Graphic* background = getSlotGraphic(kBackgroundGraphic);
    KT_Graphic* foreground = getSlotGraphic(kForeGroundGraphic);
    KT_Graphic* pointer = getSlotGraphic(kPointerGraphic);
    if (background == nullptr && foreground == nullptr && pointer == nullptr) {
        drawVectors(context);
        return;
    }
    const float share = positionShare(getPosition());
    KT_NamedColour* colourA = getSlotColour(kBackground);
    KT_NamedColour* colourB = getSlotColour(kValue);
    if (background != nullptr)
        background->draw(&context, r, share, 0.f, 1.f, colourA, colourB);
    if (foreground != nullptr)
        foreground->draw(&context, r, share, 0.f, 1.f, colourA, colourB);
    if (pointer != nullptr)
        pointer->draw(&context, r, share, kKnobFaceStartAngle + share * kKnobFaceSweep, 1.f,
            colourA, colourB);
}

void KT_View_KnobInt::drawVectors(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    const float radius = std::min(r.w, r.h) * 0.5f;
    if (radius < 3.f)
        return;
    const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    context.pushClip();
    context.intersectClipRect(r);
    KT_drawKnobFace(context, centre, radius, positionShare(getPosition()), 0.f,
        { KT_slotColourOr(*this, kBackground, kKnobFacePalette.track),
            KT_slotColourOr(*this, kValue, kKnobFacePalette.accent),
            KT_slotColourOr(*this, kPointer, kKnobFacePalette.pointer) });
    const int32_t count = getPositionCount();
    if (mShowSteps && count > 1 && count <= kMaxPositions) {
        // One cut across the ring between each two positions: the ring reads as steps.
        const float ring = std::max(2.f, radius * 0.2f);
        const float outer = radius;
        const float inner = radius - 0.5f - ring - 0.5f;
        const float width = std::max(1.f, radius * 0.07f);
        context.setColour(kSwitchMarkColour);
        for (int32_t i = 0; i < count - 1; ++i) {
            const float angle
                = (kKnobFaceStartAngle + (float(i) + 0.5f) / float(count - 1) * kKnobFaceSweep)
                * kSwitchDegreesToRadians;
            const float dx = std::sin(angle);
            const float dy = -std::cos(angle);
            context.drawLine({ centre.x + dx * inner, centre.y + dy * inner },
                { centre.x + dx * outer, centre.y + dy * outer }, width);
        }
    }
    context.popClip();
}
