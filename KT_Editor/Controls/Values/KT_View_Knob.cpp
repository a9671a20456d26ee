#include "KT_Editor/Controls/Values/KT_View_Knob.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Designer/KT_View_ControlLink.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr KT_SlotName kKnobColourSlots[] = { "Background", "Value", "Pointer" };
constexpr KT_SlotName kKnobGraphicSlots[]
    = { "KnobBackground", "KnobForeGround", "KnobForePointer" };
constexpr int32_t kKnobValueTypes[] = { kPortContinuous, kPortXY };
constexpr KT_PortDefinition kKnobPorts[] = { { 0, "Knob Value", 2, kKnobValueTypes } };

/** A wheel notch moves as far as this many pixels of drag. */
constexpr float kKnobPixelsPerNotch = 2.f;
/** Fine dragging moves this share of the normal rate. */
constexpr float kKnobFineShare = 0.1f;

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Knob, "Knob", 28.f, 28.f, 23, false, "Knob", true)

KT_View_Knob::KT_View_Knob(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 1, kKnobPorts, 0, nullptr, 3, kKnobColourSlots, 3, kKnobGraphicSlots, false);
    KT_adoptControlType(*this);
    mWantsWheelUndo = true;
}

// ---- value ----------------------------------------------------------------------------------

float KT_View_Knob::getValueShare() const
{
    const KT_PortValues values(*this);
    const float lo = values.getMinValue(0);
    const float hi = values.getMaxValue(0);
    if (!(hi > lo))
        return 0.f;
    const float share = (getValue(0) - lo) / (hi - lo);
    return std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
}

float KT_View_Knob::getDragStep(bool fine) const
{
    const KT_PortValues values(*this);
    const float range = std::fabs(values.getMaxValue(0) - values.getMinValue(0));
    const float step = 0.5f * KT_knobSensitivity(range);
    return fine ? step * kKnobFineShare : step;
}

void KT_View_Knob::sendClamped(float value)
{
    const KT_PortValues values(*this);
    const float lo = std::min(values.getMinValue(0), values.getMaxValue(0));
    const float hi = std::max(values.getMinValue(0), values.getMaxValue(0));
    if (!std::isfinite(value))
        return;
    value = std::clamp(value, lo, hi);
    if (value != getValue(0))
        changeParameterValue(0, &value);
}

void KT_View_Knob::resetToDefault()
{
    if (const ParameterInfo* record = getParamInfo(0)) {
        float value = record->defaultValue;
        changeParameterValue(0, &value);
    }
}

// ---- input ----------------------------------------------------------------------------------

bool KT_View_Knob::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    const KT_ParameterPort* port = getPort(0);
    if (port == nullptr || !port->isBound() || (modifiers & kContextModifier) != 0)
        return false;
    if ((modifiers & kResetModifier) != 0) {
        resetToDefault();
        return false;
    }
    mFineDrag = (modifiers & kFineModifier) != 0;
    mDragStartValue = getValue(0);
    mDragAnchorY = point.y;
    return true;
}

void KT_View_Knob::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    const bool fine = (modifiers & kFineModifier) != 0;
    if (fine != mFineDrag) {
        // Go on from here at the new rate, without a jump.
        mFineDrag = fine;
        mDragStartValue = getValue(0);
        mDragAnchorY = point.y;
    }
    sendClamped(mDragStartValue + (mDragAnchorY - point.y) * getDragStep(mFineDrag));
}

void KT_View_Knob::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
}

void KT_View_Knob::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    resetToDefault();
}

void KT_View_Knob::mouseWheel(int32_t delta, uint32_t modifiers)
{
    const KT_ParameterPort* port = getPort(0);
    if (port == nullptr || !port->isBound() || delta == 0)
        return;
    const bool fine = (modifiers & kFineModifier) != 0;
    sendClamped(getValue(0) + float(delta) * kKnobPixelsPerNotch * getDragStep(fine));
}

void KT_View_Knob::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (listInLink(*this, editorViewMan(), code, argument, pointer))
        return;
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

bool KT_View_Knob::listInLink(
    KT_ViewControl& control, KT_ViewMan* viewMan, int32_t code, int32_t argument, void* pointer)
{
    if (code != KT_View_ControlLink::kMsgListLinkable || viewMan == nullptr || control.isDisposed())
        return false;
    const bool current = pointer == static_cast<const void*>(&control);
    viewMan->addMenuItem(argument,
        KT_MenuCommand::pack(KT_View_ControlLink::kControlItemGroup, argument), control.getName(),
        int64_t(reinterpret_cast<intptr_t>(&control)),
        kMenuCopiedText | kMenuCheckable | (current ? uint32_t(kMenuChecked) : 0u), nullptr);
    return true;
}

// ---- drawing --------------------------------------------------------------------------------

void KT_View_Knob::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    const float share = getValueShare();
    KT_Graphic* background = getSlotGraphic(kBackgroundGraphic);
    KT_Graphic* foreground = getSlotGraphic(kForeGroundGraphic);
    KT_Graphic* pointer = getSlotGraphic(kForePointerGraphic);
    if (background == nullptr && foreground == nullptr && pointer == nullptr) {
        drawVectors(context, share);
        return;
    }
    KT_NamedColour* colourA = getSlotColour(kBackground);
    KT_NamedColour* colourB = getSlotColour(kValue);
    if (background != nullptr)
        background->draw(&context, r, share, 0.f, 1.f, colourA, colourB);
    if (foreground != nullptr)
        foreground->draw(&context, r, share, 0.f, 1.f, colourA, colourB);
    if (pointer != nullptr)
        pointer->draw(&context, r, share, kStartAngle + share * kSweep, 1.f, colourA, colourB);
}

void KT_View_Knob::drawVectors(KT_Context& context, float share)
{
    const KT_Rect& r = mBounds;
    const float radius = std::min(r.w, r.h) * 0.5f;
    if (radius < 3.f)
        return;
    const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    context.pushClip();
    context.intersectClipRect(r);
    KT_drawKnobFace(context, centre, radius, share, 0.f,
        { KT_slotColourOr(*this, kBackground, kKnobFacePalette.track),
            KT_slotColourOr(*this, kValue, kKnobFacePalette.accent),
            KT_slotColourOr(*this, kPointer, kKnobFacePalette.pointer) });
    context.popClip();
}
