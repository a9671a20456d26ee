#include "KT_Editor/Controls/Panes/KT_View_Surface.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

namespace {

constexpr KT_SlotName kSurfaceGraphicSlots[] = { "SurfaceBackground" };
const KT_ChoiceName kSurfaceBlendModes[]
    = { "selected", "normal", "multiply", "screen", "overlay", "darken", "lighten", "colourdodge",
          "colourburn", "difference", "colour", "alpha", "erase", "" };
const KT_ChoiceName kSurfaceCompositing[]
    = { "switch blendmode", "offscreen buffer", "live drawing", "" };

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Surface, "Surface", 32.f, 32.f, 0, false, "Surface", true)

KT_View_Surface::KT_View_Surface(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(kObjSurface, 0, nullptr, 0, nullptr, 0, nullptr, 1, kSurfaceGraphicSlots, false);
    KT_adoptControlType(*this);
}

KT_View_Surface::~KT_View_Surface() = default;

KT_Rect KT_View_Surface::getEffectBounds() const
{
    const KT_ViewControl* parent = getParentControl();
    return parent != nullptr ? parent->getBounds() : mBounds;
}

void KT_View_Surface::draw(KT_Context& context)
{
    if (KT_Graphic* graphic = getSlotGraphic(0))
        graphic->drawDefault(&context, getEffectBounds());
}

void KT_View_Surface::boundsChanged()
{
    if (mCompositing != kOffscreenBuffer)
        return;
    const KT_ViewControl* parent = getParentControl();
    if (parent == nullptr)
        return;
    if (mOffscreenContext == nullptr) {
        // Only a pane that draws offscreen composites its surfaces; others need no buffer.
        if (parent->getOffscreenContext() != nullptr)
            addOffScreenContext();
        return;
    }
    KT_View_Pane::fitOffscreenContext(
        *mOffscreenContext, parent->getBounds(), mOffscreenContext->getScale());
    mCacheValid = false;
}

void KT_View_Surface::addOffScreenContext()
{
    const KT_ViewControl* parent = getParentControl();
    if (parent == nullptr) {
        KT_STD::debugPrint("KT_View_Surface::addOffScreenContext() with parent NULL");
        return;
    }
    KT_STD::debugPrint("%s adding OffscreenContext", getName());
    if (mOffscreenContext != nullptr)
        KT_STD::debugPrint("ALERT! - There's a context already");
    mCacheValid = false;
    if (mViewMan == nullptr)
        return;
    std::unique_ptr<KT_AGG_Context> made = mViewMan->createOffscreenContext(parent->getBounds());
    if (made == nullptr)
        return;
    mOffscreenContext = std::move(made);
    KT_View_Pane::fitOffscreenContext(
        *mOffscreenContext, parent->getBounds(), mOffscreenContext->getScale());
}

int32_t KT_View_Surface::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "BlendMode", &mBlendMode, 0.f, 12.f, 0.f, kSurfaceBlendModes);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "compositing", &mCompositing, 0.f, 2.f, 0.f, kSurfaceCompositing);
    array[count++]
        = KT_PropertyDescriptor::makeBool("keepOffscreenCached", &mKeepOffscreenCached, 1.f);
    return count;
}
