#include "KT_Editor/Control/KT_ControlLook.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include <algorithm>
#include <cmath>

namespace {

// The knob body's own palette, the same on every knob.
constexpr uint32_t kControlLookKnobBody = 0x262B32FF;
constexpr uint32_t kControlLookKnobBodyRim = 0x4B5463FF;
constexpr float kControlLookDegreesToRadians = 3.14159265358979f / 180.f;

} // namespace

uint32_t KT_slotColourOr(const KT_ViewControl& control, int32_t slot, uint32_t fallback)
{
    const KT_NamedColour* colour = control.getSlotColour(slot);
    return colour != nullptr ? colour->colour().getPacked() : fallback;
}

bool KT_setSlotOrNamedColour(KT_Context& context, const KT_ViewControl& control, int32_t slot,
    KT_ViewMan* viewMan, const char* fallback)
{
    KT_NamedColour* colour = control.getSlotColour(slot);
    if (colour == nullptr && fallback != nullptr && viewMan != nullptr)
        colour = viewMan->findColour(fallback);
    if (colour == nullptr)
        return false;
    context.setColourAt(colour, 0.f);
    return true;
}

bool KT_hasSkinBody(const KT_ViewControl& control, int32_t background, int32_t border,
    int32_t picture, int32_t valuePicture)
{
    return control.getSlotColour(background) != nullptr || control.getSlotColour(border) != nullptr
        || control.getSlotGraphic(picture) != nullptr
        || control.getSlotGraphic(valuePicture) != nullptr;
}

void KT_drawSkinBody(KT_Context& context, const KT_Rect& r, KT_Graphic* graphic,
    KT_NamedColour* background, KT_NamedColour* border)
{
    if (graphic != nullptr)
        graphic->draw(&context, r, 1.f, 0.f, 1.f, background, border);
    if (background != nullptr) {
        context.setColourAt(background, 0.f);
        context.fillRect(r);
    }
    if (border != nullptr) {
        context.setColourAt(border, 0.f);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    }
}

void KT_drawKnobFace(KT_Context& context, const KT_Point& centre, float radius, float share,
    float zeroShare, const KT_KnobFaceColours& colours)
{
    if (!(radius >= 3.f))
        return;
    share = std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
    zeroShare = std::isfinite(zeroShare) ? std::clamp(zeroShare, 0.f, 1.f) : 0.f;
    const float ring = std::max(2.f, radius * 0.2f);
    const float outer = radius - 0.5f;
    const float inner = outer - ring;
    const float bodyRadius = inner - 1.f;
    if (bodyRadius > 1.f) {
        context.setColour(kControlLookKnobBodyRim);
        context.drawArc(centre, 0.f, bodyRadius, 0.f, 360.f);
        context.setColour(kControlLookKnobBody);
        context.drawArc(centre, 0.f, bodyRadius - 1.f, 0.f, 360.f);
    }
    context.setColour(colours.track);
    context.drawArc(
        centre, inner, outer, kKnobFaceStartAngle, kKnobFaceStartAngle + kKnobFaceSweep);
    const float angle = kKnobFaceStartAngle + share * kKnobFaceSweep;
    const float zero = kKnobFaceStartAngle + zeroShare * kKnobFaceSweep;
    if (angle != zero) {
        context.setColour(colours.accent);
        context.drawArc(centre, inner, outer, std::min(angle, zero), std::max(angle, zero));
    }
    if (bodyRadius > 2.f) {
        const float a = angle * kControlLookDegreesToRadians;
        const float dx = std::sin(a);
        const float dy = -std::cos(a);
        const float from = bodyRadius * 0.25f;
        const float to = bodyRadius - 1.f;
        context.setColour(colours.pointer);
        context.drawLine({ centre.x + dx * from, centre.y + dy * from },
            { centre.x + dx * to, centre.y + dy * to }, std::max(1.5f, radius * 0.12f));
    }
}

float KT_knobSensitivity(float range)
{
    if (range > 190.f)
        return 4.f;
    if (range > 130.f)
        return 2.f;
    if (range >= 75.f)
        return 1.f;
    if (range >= 16.f)
        return 0.4f;
    if (range >= 8.f)
        return 0.2f;
    return 0.04f;
}
