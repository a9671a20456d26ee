// A colour swatch: the colour of another control's slot, as the inspector hands it over.

#include "KT_Editor/Controls/Designer/KT_View_ColourView.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"

#include <cstdio>

KT_DEFINE_CONTROL_TYPE(
    KT_View_ColourView, "ColourView", 100.f, 100.f, 23, false, "ColourView", true)

KT_View_ColourView::KT_View_ColourView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, false);
    KT_adoptControlType(*this);
}

void KT_View_ColourView::draw(KT_Context& context)
{
    const KT_Rect& r = getBounds();
    if (mShown != nullptr) {
        context.setPaint(mShown);
        context.fillRect(r);
    }
    context.setColour(0x000000FFu);
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    if (mShown == nullptr) {
        // Inset, so that the line ends stay inside the bounds.
        const float left = r.x + 1.5f, top = r.y + 1.5f;
        const float right = r.x + r.w - 1.5f, bottom = r.y + r.h - 1.5f;
        const KT_Point cross[] = { { left, top }, { right, bottom } };
        const KT_Point other[] = { { right, top }, { left, bottom } };
        context.strokePolyline(cross, 2, 1.f, false);
        context.strokePolyline(other, 2, 1.f, false);
    }
}

void KT_View_ColourView::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgColourViewShow) {
        const auto* show = static_cast<const ColourViewShow*>(pointer);
        mShown = show != nullptr ? show->colour : nullptr;
        mShownControl = show != nullptr ? show->control : nullptr;
        mShownSlot = show != nullptr ? show->slot : -1;
        redrawSelf();
    } else if (code == kMsgControlGone && sender != nullptr && sender == mShownControl) {
        mShown = nullptr;
        mShownControl = nullptr;
        mShownSlot = -1;
        redrawSelf();
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}
