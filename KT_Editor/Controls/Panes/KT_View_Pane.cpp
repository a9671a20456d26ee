#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Window/KT_MenuCommand.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Panes/KT_View_Surface.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/Drawing/KT_ShapePaths.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr KT_SlotName kPaneColourSlots[] = { "Background", "Border", "BackHighlight", "Tint" };
constexpr KT_SlotName kPaneGraphicSlots[] = { "PaneBackground" };
constexpr int32_t kPaneLayerTypes[] = { kPortDiscrete, kPortContinuous };
constexpr KT_PortDefinition kPanePorts[] = { { 0, "LayerMem", 2, kPaneLayerTypes } };
const KT_ChoiceName kPaneBlendModes[]
    = { "selected", "normal", "multiply", "screen", "overlay", "darken", "lighten", "colourdodge",
          "colourburn", "difference", "colour", "alpha", "erase", "" };

// The editor's own panel look, for panes a skin gives no colours (the stand-in palette).
constexpr uint32_t kPaneEditorBackground = 0x23272EFF;
constexpr uint32_t kPanePanel = 0x2D333CFF;
constexpr uint32_t kPanePanelFrame = 0x3D4450FF;

/** A rack member pressed this close to its top or bottom edge moves past its neighbour. */
constexpr float kPaneRackGrip = 7.f;
constexpr uint32_t kPaneAllLayers = 0xFFFFFFFFu;
/** The margin of the collapse test, so a parent loses a pane's height once. */
constexpr float kPaneCollapseMargin = 5.f;

uint32_t paneLayerBit(int32_t layer)
{
    return layer >= 0 && layer < KT_View_Pane::kMaxLayers ? (1u << uint32_t(layer)) : 0u;
}

bool paneIsYes(const char* value)
{
    return value != nullptr && strcasecmp(value, "YES") == 0;
}

void paneFrame(KT_Context& context, const KT_Rect& r)
{
    context.fillRect({ r.x, r.y, r.w, 1.f });
    context.fillRect({ r.x, r.y + r.h - 1.f, r.w, 1.f });
    context.fillRect({ r.x, r.y + 1.f, 1.f, r.h - 2.f });
    context.fillRect({ r.x + r.w - 1.f, r.y + 1.f, 1.f, r.h - 2.f });
}

/** The children that take part in the offscreen compositing steps. */
constexpr int32_t kPaneCompositingFlags = kObjFilter | kObjLight;

/** FNV-1a over what a cached child shows. */
struct PaneStamp {
    uint64_t hash = 14695981039346656037ull;
    void bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    }
    template <typename T> void add(const T& value) { bytes(&value, sizeof value); }
};

int32_t paneMenuCommand(int32_t item)
{
    return KT_MenuCommand::pack(KT_View_Pane::kMenuGroup, item);
}

/**
 * Copies `source`, the image of `bounds` at `box` (device pixels of `target` before its origin),
 * into `target` pixel for pixel, inside the target's clip cut to `bounds` and taken as the window
 * context's clip box takes it (near edges down, far edges up, from the same sums): the pixels the
 * pane's own background would cover if it were drawn directly in the same redraw. The blit itself
 * is made with the target's origin at 0 and a clip a quarter pixel inside those edges, so that
 * its own rounding cannot land a pixel off, whatever the target's origin.
 */
void paneBlit(KT_Context& source, KT_Context& target, const KT_Rect& bounds,
    const KT_View_Pane::DeviceBox& box, int mode)
{
    const float scale = target.getScale();
    if (!(scale > 0.f))
        return;
    const float ox = target.getOriginX();
    const float oy = target.getOriginY();
    const KT_Rect saved = target.getClipRect();
    KT_Rect clip = saved;
    clip.intersect(bounds);
    const double clipLeft = double(scale * clip.x + ox);
    const double clipTop = double(scale * clip.y + oy);
    const double bx = double(box.x) + double(ox);
    const double by = double(box.y) + double(oy);
    const double left = std::max({ std::floor(clipLeft), bx, 0.0 });
    const double top = std::max({ std::floor(clipTop), by, 0.0 });
    const double right = std::min({ std::ceil(clipLeft + double(clip.w) * double(scale)),
        bx + double(box.w), double(target.getWidth()) });
    const double bottom = std::min({ std::ceil(clipTop + double(clip.h) * double(scale)),
        by + double(box.h), double(target.getHeight()) });
    if (!(left < right && top < bottom))
        return;
    const bool moved = ox != 0.f || oy != 0.f;
    if (moved)
        target.setOrigin(0.f, 0.f);
    target.setClipRect({ float((left + 0.25) / scale), float((top + 0.25) / scale),
        float((right - left - 0.5) / scale), float((bottom - top - 0.5) / scale) });
    source.drawInto(&target, { float(bx), float(by), float(box.w), float(box.h) }, mode);
    target.setClipRect(saved);
    if (moved)
        target.setOrigin(ox, oy);
}

/** Whether `control` lies in the subtree of `ancestor` (or is it). */
bool paneIsInside(const KT_Tree* control, const KT_Tree* ancestor)
{
    for (const KT_Tree* node = control; node != nullptr; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

} // namespace

// ---- type records and making --------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Pane, "Pane", 200.f, 200.f, 0, true, "Pane", true)

KT_DEFINE_CONTROL_VARIANT(KT_View_Pane, kRoundedDescriptor, roundedTypeInfo,
    &KT_View_Pane::createRounded, "RoundedPane", 200.f, 200.f, 0, true, "RoundedPane", true)
// A collapsible pane keeps the name the pane gave it.
KT_DEFINE_CONTROL_VARIANT(KT_View_Pane, kCollapsibleDescriptor, collapsibleTypeInfo,
    &KT_View_Pane::createCollapsible, "CollPane", 200.f, 200.f, 0, true, nullptr, false)

KT_ViewControl* KT_View_Pane::createCollapsible(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    auto* pane = new KT_View_Pane(viewMan, bounds);
    pane->mKind = Kind::kCollapsible;
    KT_adoptControlVariant(*pane, kCollapsibleDescriptor, &KT_View_Pane::createCollapsible);
    pane->makeCollapsible();
    return pane;
}

KT_ViewControl* KT_View_Pane::createRounded(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    auto* pane = new KT_View_Pane(viewMan, bounds);
    pane->mKind = Kind::kRounded;
    KT_adoptControlVariant(*pane, kRoundedDescriptor, &KT_View_Pane::createRounded);
    if (KT_Graphic* shape = sharedRoundRect(viewMan))
        pane->setGraphic(shape, 0);
    return pane;
}

KT_Graphic* KT_View_Pane::sharedRoundRect(KT_ViewMan* viewMan)
{
    if (viewMan == nullptr)
        return nullptr;
    if (KT_Graphic* existing = viewMan->findGraphic(kRoundRectName))
        return existing;
    auto* shape = new KT_RoundRect(viewMan, viewMan->graphics().getCurrentTheme());
    shape->setName(kRoundRectName);
    shape->setColour(0, viewMan->findColour("defaultBackground"));
    shape->setColour(1, viewMan->findColour("defaultBorder"));
    // Made by the editor for its panes: written by no skin, made again by each load.
    shape->setObjectFlags(false, true, false);
    viewMan->graphics().add(shape);
    return shape;
}

KT_View_Pane::KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 1, kPanePorts, 0, nullptr, 4, kPaneColourSlots, 1, kPaneGraphicSlots, false);
    KT_adoptControlType(*this);
    mIsContainer = true;
    for (int32_t i = 0; i < kMaxLayers; ++i)
        KT_STD::sprintv(mLayerNames[size_t(i)].data(), size_t(kLayerNameSize), "Layer %d", i + 1);
}

KT_View_Pane::~KT_View_Pane()
{
    if (mRegisteredZLayer > 0 && mViewMan != nullptr)
        mViewMan->unregisterPriorityControl(this);
}

const KT_ControlTypeInfo* KT_View_Pane::getTypeName() const
{
    switch (mKind) {
    case Kind::kRounded:
        return &roundedTypeInfo();
    case Kind::kCollapsible:
        return &collapsibleTypeInfo();
    default:
        return &typeInfo();
    }
}

// ---- layers -------------------------------------------------------------------------------

const char* KT_View_Pane::getLayerName(int32_t n) const
{
    return n >= 0 && n < kMaxLayers ? mLayerNames[size_t(n)].data() : nullptr;
}

bool KT_View_Pane::setLayerName(int32_t n, const char* name)
{
    if (n < 0 || n >= kMaxLayers) {
        KT_STD::debugPrint(
            "%s: layer %d refused (layers are 0 to %d)", getName(), n, kMaxLayers - 1);
        return false;
    }
    const char* source = name != nullptr ? name : "";
    char* target = mLayerNames[size_t(n)].data();
    const size_t count = KT_utf8CutAt(source, size_t(kLayerNameSize) - 1);
    std::memcpy(target, source, count);
    target[count] = '\0';
    if (n == mCurrentLayer)
        selectLayer(n);
    return true;
}

void KT_View_Pane::addLayer()
{
    if (mNumLayers >= kMaxLayers) {
        KT_STD::debugPrint("%s: already %d layers", getName(), kMaxLayers);
        return;
    }
    ++mNumLayers;
    selectLayer(mNumLayers - 1);
}

void KT_View_Pane::selectLayer(int32_t n)
{
    float value = float(n);
    const KT_ParameterPort* port = getPort(0);
    if (port != nullptr && port->isBound())
        sendParameterValue(0, &value);
    setParameterValue(0, &value);
}

void KT_View_Pane::selectVisibleLayer(bool shown, uint32_t layerBits)
{
    mShownByOwner = shown;
    mDirectShow = true;
    setLayerVisible(shown, layerBits, false);
    mDirectShow = false;
}

KT_Graphic* KT_View_Pane::getLayerGraphic(int32_t n) const
{
    if (n == 0)
        return getSlotGraphic(0);
    return n > 0 && n < kMaxLayers ? mLayerGraphics[size_t(n)] : nullptr;
}

void KT_View_Pane::makeCollapsible()
{
    mCollapsible = true;
}

void KT_View_Pane::createOffscreenContext()
{
    KT_STD::debugPrint("%s adding OffscreenContext", getName());
    if (mOffscreenContext != nullptr)
        KT_STD::debugPrint("ALERT! - There's a context already");
    mCacheValid = false;
    std::unique_ptr<KT_AGG_Context> made
        = mViewMan != nullptr ? mViewMan->createOffscreenContext(mBounds) : nullptr;
    if (made == nullptr) {
        // Asked again only when the bounds change, not on every redraw.
        mOffscreenRefused = mOffscreenContext == nullptr;
        return;
    }
    mOffscreenRefused = false;
    mOffscreenContext = std::move(made);
    fitOffscreenContext(*mOffscreenContext, mBounds, mOffscreenContext->getScale());
}

void KT_View_Pane::boundsChanged()
{
    if (!mUseOffscreen)
        return;
    mCacheValid = false;
    if (mOffscreenContext == nullptr) {
        createOffscreenContext();
        return;
    }
    fitOffscreenContext(*mOffscreenContext, mBounds, mOffscreenContext->getScale());
}

void KT_View_Pane::redrawSelf()
{
    mCacheValid = false;
    KT_ViewControl::redrawSelf();
}

KT_View_Pane::DeviceBox KT_View_Pane::deviceBox(const KT_Rect& bounds, float scale)
{
    DeviceBox box;
    const double s = scale;
    const double left = std::floor(double(bounds.x) * s + 1e-3);
    const double top = std::floor(double(bounds.y) * s + 1e-3);
    const double right = std::ceil((double(bounds.x) + double(bounds.w)) * s - 1e-3);
    const double bottom = std::ceil((double(bounds.y) + double(bounds.h)) * s - 1e-3);
    constexpr double kLimit = 1 << 24;
    if (!(scale > 0.f) || !(std::fabs(left) < kLimit && std::fabs(top) < kLimit)
        || !(std::fabs(right) < kLimit && std::fabs(bottom) < kLimit))
        return box;
    box.x = int(left);
    box.y = int(top);
    box.w = int(right - left);
    box.h = int(bottom - top);
    return box;
}

int KT_View_Pane::fitOffscreenContext(KT_Context& context, const KT_Rect& bounds, float scale)
{
    const DeviceBox box = deviceBox(bounds, scale);
    if (!box.usable())
        return -1;
    int changed = 0;
    if (context.getScale() != scale) {
        context.setScale(scale);
        changed = 1;
    }
    if (context.getWidth() != box.w || context.getHeight() != box.h) {
        context.setSize(box.w, box.h);
        changed = 1;
    }
    // After the size: whole device pixels, so that copies land pixel for pixel.
    context.setOrigin(-float(box.x), -float(box.y));
    return changed;
}

void KT_View_Pane::setGraphic(KT_Graphic* graphic, int32_t n)
{
    if (n <= 0 || n >= kMaxLayers) {
        KT_ViewControl::setGraphic(graphic, n);
        return;
    }
    if (graphic != nullptr)
        graphic->use();
    mLayerGraphics[size_t(n)] = graphic;
    redrawSelf();
}

void KT_View_Pane::applyCollapse(int32_t d)
{
    if (!mCollapsible)
        return;
    auto* parent = getParentControl();
    const char* name = getLayerName(d);
    const float bottom = mBounds.y + mBounds.h;
    if (name != nullptr && std::strcmp(name, "-") == 0) {
        if (parent != nullptr) {
            const KT_Rect& p = parent->getBounds();
            if (bottom - kPaneCollapseMargin < p.y + p.h) {
                parent->redrawSelf();
                parent->setBounds({ p.x, p.y, p.w, p.h - mBounds.h });
            }
        }
        mCollapsed = true;
    } else {
        if (parent != nullptr) {
            const KT_Rect& p = parent->getBounds();
            if (p.y + p.h < bottom - kPaneCollapseMargin) {
                parent->setBounds({ p.x, p.y, p.w, p.h + mBounds.h });
                parent->redrawSelf();
            }
        }
        mCollapsed = false;
    }
}

void KT_View_Pane::setParameterValue(int32_t portNumber, const void* value)
{
    KT_ViewControl::setParameterValue(portNumber, value);
    if (portNumber != 0 || value == nullptr)
        return;
    const float raw = *static_cast<const float*>(value);
    int32_t d = std::isfinite(raw) ? int32_t(raw) : 0;
    if (d < 0 || d >= mNumLayers)
        d = 0;
    applyCollapse(d);
    KT_ViewControl* first = firstControlFrom(getFirstChild());
    if (d != mCurrentLayer && first != nullptr)
        first->setLayerVisible(false, paneLayerBit(mCurrentLayer), true);
    mCurrentLayer = d;
    if (first != nullptr)
        first->setLayerVisible(mVisible, paneLayerBit(d), true);
    sendMessage(kObjControl, kMsgLayerChanged, d, nullptr);
    redrawSelf();
}

void KT_View_Pane::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    if (child == nullptr || child == this)
        return;
    KT_ViewControl::addChildControl(child, layerMask, relative);
    if (!mVisible || (layerMask & paneLayerBit(mCurrentLayer)) == 0)
        child->setLayerVisible(false, kPaneAllLayers, false);
}

void KT_View_Pane::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    // A hideOnInit pane is never shown by a cascade from its parent: only selectVisibleLayer
    // shows it. It stays out of the way of its siblings' calls.
    if (mHideOnInit && visible && !mDirectShow) {
        if (mVisible && mAboveOverlays && mViewMan != nullptr)
            mViewMan->changeBusyCount(false);
        if (mVisible)
            redrawSelf();
        mVisible = false;
        mControlFlags &= ~uint32_t(kCtlSelected);
        if (KT_ViewControl* first = firstControlFrom(getFirstChild()))
            first->setLayerVisible(false, kPaneAllLayers, true);
    } else if ((mLayerMask & layerMask) != 0) {
        if (mAboveOverlays && mVisible != visible && mViewMan != nullptr)
            mViewMan->changeBusyCount(visible);
        if (mVisible && !visible)
            redrawSelf();
        mControlFlags &= ~uint32_t(kCtlSelected);
        mVisible = visible;
        if (KT_ViewControl* first = firstControlFrom(getFirstChild())) {
            const uint32_t shown = paneLayerBit(mCurrentLayer);
            first->setLayerVisible(false, ~shown, true);
            first->setLayerVisible(visible, shown, true);
        }
    }
    if (siblingsToo) {
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->setLayerVisible(visible, layerMask, false);
    }
    redrawSelf();
}

void KT_View_Pane::highlightByName(const char* name, int32_t argument)
{
    if (name == nullptr)
        return;
    int32_t match = -1;
    for (int32_t i = 0; i < mNumLayers && match < 0; ++i)
        if (std::strncmp(mLayerNames[size_t(i)].data(), name, size_t(kLayerNameSize)) == 0)
            match = i;
    if (match < 0)
        return;
    if (getSlotColour(kBackHighlight) != nullptr) {
        if (argument == 0) {
            mHighlightLayer = kNoHighlight;
        } else if (argument == 1) {
            // Layer 0 is marked 1: the highlight is on for any value below 32.
            mHighlightLayer = match == 0 ? 1 : match;
            if (match > 0 && match != mCurrentLayer)
                selectLayer(match);
        }
        if (isVisible())
            redrawSelf();
    } else if (mNumLayers > 1 && argument == 1) {
        selectLayer(match);
    }
    if (!isVisible())
        if (KT_ViewControl* parent = getParentControl())
            parent->receiveMessage(this, kMsgChildLayerChanged, 0, nullptr);
}

void KT_View_Pane::showLayerOf(KT_ViewControl* sender)
{
    if (sender == nullptr)
        return;
    const uint32_t mask = sender->getLayerMask();
    if ((mask & paneLayerBit(mCurrentLayer)) != 0)
        return;
    int32_t layer = 0;
    for (int32_t i = 0; i < kMaxLayers; ++i)
        if ((mask & paneLayerBit(i)) != 0) {
            layer = i;
            break;
        }
    KT_ViewControl* tracked
        = mViewMan != nullptr ? mViewMan->eventRouter().getTrackedControl() : nullptr;
    if (tracked != nullptr && tracked != this && paneIsInside(tracked, this)) {
        const KT_Tree* holder = tracked;
        while (holder->getParent() != this)
            holder = holder->getParent();
        const auto* direct = dynamic_cast<const KT_ViewControl*>(holder);
        if (direct != nullptr && (direct->getLayerMask() & paneLayerBit(layer)) == 0) {
            KT_STD::debugPrint("Can not switch layer because current control would become "
                               "invisible");
            return;
        }
    }
    selectLayer(layer);
}

void KT_View_Pane::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgSkinLoaded) {
        if (mHideOnInit && !(mShownByOwner && !isInEditMode()))
            setLayerVisible(false, kPaneAllLayers, false);
    } else if (code == kMsgHighlightByName) {
        highlightByName(static_cast<const char*>(pointer), argument);
    } else if (code == kMsgChildLayerChanged) {
        showLayerOf(dynamic_cast<KT_ViewControl*>(sender));
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

// ---- drawing ------------------------------------------------------------------------------

void KT_View_Pane::drawStandIn(KT_Context& context, const KT_Rect& r)
{
    if (getParentControl() == nullptr) {
        context.setColour(kPaneEditorBackground);
        context.fillRect(r);
        return;
    }
    context.setColour(kPanePanel);
    context.fillRect(r);
    context.setColour(kPanePanelFrame);
    paneFrame(context, r);
}

void KT_View_Pane::draw(KT_Context& context)
{
    if (mCollapsed || mBounds.w <= 0.f || mBounds.h <= 0.f)
        return;
    KT_Rect r = mBounds;
    if (mInset > 0.f)
        r = { r.x + mInset, r.y + mInset, r.w - 2.f * mInset, r.h - 2.f * mInset };
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    KT_Graphic* graphic = getLayerGraphic(mCurrentLayer);
    if (graphic == nullptr)
        graphic = getLayerGraphic(0);
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    KT_NamedColour* highlight = getSlotColour(kBackHighlight);
    const bool highlighted = isHighlighted() && highlight != nullptr;

    context.pushClip();
    context.intersectClipRect(mBounds);
    if (graphic == nullptr && background == nullptr && border == nullptr && !highlighted) {
        drawStandIn(context, r);
        context.popClip();
        return;
    }
    if (highlighted && mRadius <= 0.f) {
        context.setColourAt(highlight, 0.f);
        context.fillRect(r);
    } else if (graphic == nullptr && background != nullptr) {
        context.setColourAt(background, 0.f);
        context.fillRect(r);
    }
    if (graphic != nullptr)
        drawGraphic(context, *graphic, r, background, border);
    if (graphic == nullptr && border != nullptr) {
        context.setColourAt(border, 0.f);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 0.8f);
    }
    if (highlighted && mRadius > 0.f) {
        KT_Point outline[KT_ShapePaths::kRoundedRectPoints];
        const int32_t count = KT_ShapePaths::buildRoundedRectPath(outline,
            KT_ShapePaths::kRoundedRectPoints, r.x + 1.f, r.y + 1.f, r.w - 2.f, r.h - 2.f, mRadius);
        context.setColourAt(highlight, 0.f);
        context.strokePolyline(outline, count, 2.f, true);
    }
    context.popClip();
}

void KT_View_Pane::drawGraphic(KT_Context& context, KT_Graphic& graphic, const KT_Rect& r,
    KT_NamedColour* background, KT_NamedColour* border)
{
    // A shape that neither the pane nor the skin gives a colour takes the panel look, so that a
    // rounded pane of a skin without pane colours still shows.
    KT_Colour* fill = background;
    KT_Colour* frame = border;
    KT_Colour panel(kPanePanel);
    KT_Colour panelFrame(kPanePanelFrame);
    if (const auto* shape = dynamic_cast<const KT_Shape*>(&graphic)) {
        if (fill == nullptr && shape->getColour(0) == nullptr)
            fill = &panel;
        if (frame == nullptr && shape->getColour(1) == nullptr)
            frame = &panelFrame;
    }
    graphic.draw(&context, r, 1.f, 0.f, 1.f, fill, frame);
}

void KT_View_Pane::drawTree(
    KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo)
{
    if (mPriority != mRegisteredZLayer && mViewMan != nullptr) {
        if (mPriority < 1) {
            mViewMan->unregisterPriorityControl(this);
            redrawSelf();
        } else {
            mViewMan->registerPriorityControl(this, true, 0);
        }
        mRegisteredZLayer = mPriority;
    }
    if (mRegisteredZLayer > 0 && !mDrawingAsPriority) {
        // Drawn through the view manager's priority list; the siblings still draw here.
        if (siblingsToo)
            for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
                if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                    sibling->drawTree(context, clip, content, overlays, false);
        return;
    }
    const int savedBlend = context.getBlendMode();
    if (mBlendMode >= 1 && mBlendMode <= 12)
        context.setBlendMode(mBlendMode);
    if (!mUseOffscreen && mOffscreenContext != nullptr)
        mOffscreenContext.reset(); // "useOffscreen" was turned off
    if (mUseOffscreen && mOffscreenContext == nullptr && !mOffscreenRefused) {
        createOffscreenContext();
        mCacheValid = false;
    }
    if (mOffscreenContext == nullptr || isInEditMode() || !content) {
        mCacheValid = false;
        KT_ViewControl::drawTree(context, clip, content, overlays, false);
    } else if (isVisible() && mBounds.touches(clip)) {
        drawOffscreen(context, clip, overlays, context.getBlendMode());
    }
    context.setBlendMode(savedBlend);
    if (siblingsToo)
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->drawTree(context, clip, content, overlays, false);
}

void KT_View_Pane::drawOffscreen(
    KT_Context& context, const KT_Rect& clip, bool overlays, int compositeMode)
{
    KT_Context& offscreen = *mOffscreenContext;
    const float scale = context.getScale();
    const int fitted = fitOffscreenContext(offscreen, mBounds, scale);
    if (fitted < 0) {
        // No image of this size: drawn directly.
        mCacheValid = false;
        KT_ViewControl::drawTree(context, clip, true, overlays, false);
        return;
    }
    const DeviceBox box = deviceBox(mBounds, scale);
    const uint64_t stamp = cachedChildrenStamp();
    if (fitted > 0 || stamp != mCacheStamp || !mKeepOffscreenCached)
        mCacheValid = false;
    const bool fromCache = mCacheValid;

    offscreen.clearLights();
    offscreen.clearPrimitives();
    for (int i = 0; i < context.getNumLights(); ++i)
        offscreen.addLight(context.getLight(i));
    int32_t compositing = 0;
    for (KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
         child = nextControlAfter(child)) {
        if ((child->getFlags() & kPaneCompositingFlags) == 0)
            continue;
        ++compositing;
        const KT_ControlTypeInfo* type = child->getTypeName();
        if ((child->getFlags() & kObjLight) == 0 || type == nullptr)
            continue;
        // The shown lights and primitives of this frame light and make up the pane's image;
        // registering prepares them, so changed settings take effect now.
        const bool shown = child->isVisible();
        if (std::strcmp(type->typeName, "ViewLight") == 0) {
            if (!fromCache)
                KT_STD::debugPrint("%s adds Light %s", getName(), child->getName());
            if (auto* light = dynamic_cast<KT_ContextLight*>(child); light != nullptr && shown)
                offscreen.addLight(light);
        } else if (std::strcmp(type->typeName, "ViewPrimitive") == 0) {
            if (!fromCache)
                KT_STD::debugPrint("%s adds Primitive %s", getName(), child->getName());
            if (auto* primitive = dynamic_cast<KT_ContextPrimitive*>(child);
                primitive != nullptr && shown)
                offscreen.addPrimitive(primitive);
        }
    }

    if (!mFiltersOnBackground) {
        context.setFont(nullptr);
        draw(context);
    }
    if (!fromCache) {
        offscreen.beginDraw();
        offscreen.clear();
        offscreen.setBlendMode(1);
        offscreen.setTextAntialiasing(context.getTextAntialiasing());
        if (mFiltersOnBackground) {
            offscreen.setFont(nullptr);
            draw(offscreen);
        }
    }

    // The pane's own target: its image, or (drawing from the cache) none until live drawing
    // begins, then the outer context.
    KT_Context* own = fromCache ? nullptr : &offscreen;
    KT_Context* target = own;
    KT_View_Surface* pending = nullptr;
    bool pendingDrawn = false;
    bool composited = false;
    const auto composite = [&] {
        if (!composited)
            paneBlit(offscreen, context, mBounds, box, compositeMode);
        composited = true;
    };
    for (KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
         child = nextControlAfter(child)) {
        if (auto* surface = dynamic_cast<KT_View_Surface*>(child);
            surface != nullptr && (child->getFlags() & kObjSurface) != 0) {
            completeSurface(pending, pendingDrawn, own, box);
            pending = nullptr;
            switch (surface->getCompositing()) {
            case KT_View_Surface::kOffscreenBuffer: {
                if (surface->getOffscreenContext() == nullptr)
                    surface->addOffScreenContext();
                KT_Context* buffer = surface->getOffscreenContext();
                if (buffer == nullptr) {
                    target = own; // no buffer: the siblings draw as if there were no surface
                } else if (own == nullptr || (surface->isCacheValid() && fromCache)) {
                    // Its siblings went into the image that is copied anyway, or its own kept
                    // buffer is copied again.
                    target = nullptr;
                } else {
                    // The buffer has the pane's size (the pane's own is usable, so is this).
                    fitOffscreenContext(*buffer, mBounds, scale);
                    buffer->beginDraw();
                    buffer->clear();
                    buffer->setBlendMode(1);
                    buffer->setTextAntialiasing(context.getTextAntialiasing());
                    surface->setCacheValid(false);
                    target = buffer;
                }
                // Pending whether drawn or not, so that a redraw from the cache takes the same
                // steps as the one that made it.
                pending = buffer != nullptr ? surface : nullptr;
                pendingDrawn = target != nullptr && target == buffer;
                break;
            }
            case KT_View_Surface::kLiveDrawing:
                composite();
                own = &context;
                target = &context;
                context.setBlendMode(surface->getBlendMode());
                break;
            default:
                if (own != nullptr)
                    own->setBlendMode(surface->getBlendMode());
                target = own;
                break;
            }
        }
        if (target != nullptr)
            child->drawTree(*target, target == &context ? clip : mBounds, true, overlays, false);
        if ((child->getFlags() & kPaneCompositingFlags) != 0 && --compositing == 0 && !composited
            && pending == nullptr) {
            // After the last filter or light: the image goes out, the rest draws live.
            composite();
            own = &context;
            target = &context;
        }
    }
    completeSurface(pending, pendingDrawn, own, box);
    composite();
    mCacheValid = mKeepOffscreenCached;
    mCacheStamp = stamp;
    if (overlays)
        drawLockMark(context);
}

void KT_View_Pane::completeSurface(
    KT_View_Surface* surface, bool drawn, KT_Context* target, const DeviceBox& box)
{
    if (surface == nullptr)
        return;
    KT_Context* buffer = surface->getOffscreenContext();
    if (buffer == nullptr)
        return;
    // Drawing from the cache before live drawing began, the buffer is already in the image.
    if (target != nullptr)
        paneBlit(*buffer, *target, mBounds, box, surface->getBlendMode());
    if (drawn && surface->keepsOffscreenCached())
        surface->setCacheValid(true);
}

uint64_t KT_View_Pane::cachedChildrenStamp() const
{
    struct Walk {
        static void control(PaneStamp& stamp, const KT_ViewControl& c)
        {
            stamp.add(&c);
            const KT_Rect& b = c.getBounds();
            for (const float v : { b.x, b.y, b.w, b.h })
                stamp.add(v);
            stamp.add(c.isVisible(false));
            stamp.add(c.getControlFlags());
            stamp.add(c.getLayerMask());
            for (int32_t i = 0; i < c.getNumPorts(); ++i) {
                stamp.add(c.getValue(i));
                stamp.add(KT_PortValues(c).getPortData(i));
            }
            const std::string& text = c.getText();
            stamp.bytes(text.data(), text.size());
            for (int32_t i = 0; i < c.getNumColourSlots(); ++i)
                stamp.add(c.getSlotColour(i));
            for (int32_t i = 0; i < c.getNumGraphicSlots(); ++i)
                stamp.add(c.getSlotGraphic(i));
            if (const auto* pane = dynamic_cast<const KT_View_Pane*>(&c)) {
                stamp.add(pane->mCurrentLayer);
                stamp.add(pane->mHighlightLayer);
                stamp.add(pane->mCollapsed);
                for (const KT_Graphic* graphic : pane->mLayerGraphics)
                    stamp.add(graphic);
            }
            for (const KT_ViewControl* child = firstControlFrom(c.getFirstChild());
                 child != nullptr; child = nextControlAfter(child))
                control(stamp, *child);
        }
    };
    // The same walk as the drawing: which children draw into an image rather than live.
    int32_t compositing = 0;
    for (const KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
         child = nextControlAfter(child))
        compositing += (child->getFlags() & kPaneCompositingFlags) != 0 ? 1 : 0;
    PaneStamp stamp;
    bool live = false;
    bool pending = false;
    for (const KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
         child = nextControlAfter(child)) {
        if (const auto* surface = dynamic_cast<const KT_View_Surface*>(child);
            surface != nullptr && (child->getFlags() & kObjSurface) != 0) {
            pending = surface->getCompositing() == KT_View_Surface::kOffscreenBuffer;
            live = live || surface->getCompositing() == KT_View_Surface::kLiveDrawing;
        }
        if (!live || pending)
            Walk::control(stamp, *child);
        if ((child->getFlags() & kPaneCompositingFlags) != 0 && --compositing == 0 && !pending)
            live = true;
    }
    return stamp.hash;
}

void KT_View_Pane::drawAsPriority(KT_Context& context, const KT_Rect& area)
{
    mDrawingAsPriority = true;
    if (!isInEditMode()) {
        drawTree(context, area, false);
    } else {
        drawTree(context, mBounds, true);
        if (KT_ViewControl* first = firstControlFrom(getFirstChild()))
            first->drawTree(context, mBounds, true);
    }
    mDrawingAsPriority = false;
}

bool KT_View_Pane::coversRect(const KT_Rect& area) const
{
    if (mPriority <= 0 || !isVisible())
        return false;
    if (area.x < mBounds.x || area.y < mBounds.y || area.x + area.w > mBounds.x + mBounds.w
        || area.y + area.h > mBounds.y + mBounds.h)
        return false;
    const KT_Graphic* graphic = getLayerGraphic(mCurrentLayer);
    if (graphic == nullptr)
        graphic = getLayerGraphic(0);
    if (graphic != nullptr)
        return false; // Images may hold transparent pixels; never assumed opaque.
    const KT_NamedColour* background = getSlotColour(kBackground);
    return background != nullptr && !background->hasTransparency(false);
}

// ---- hit testing and mouse ----------------------------------------------------------------

KT_ViewControl* KT_View_Pane::hitTest(
    const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    KT_ViewControl* hit = KT_ViewControl::hitTest(point, relative, candidate);
    if (hit == this && mClickThrough && !isInEditMode())
        return nullptr;
    return hit;
}

bool KT_View_Pane::mouseDown(const KT_Point& point, uint32_t flags)
{
    if ((flags & kContextClick) != 0)
        return false; // The context menu comes with the menus.
    const char* layerName = getLayerName(mCurrentLayer);
    if (layerName != nullptr && std::strncmp(layerName, "#page", 5) == 0) {
        const int32_t page = std::atoi(layerName + 5);
        if (page != 0 && viewInterface() != nullptr)
            KT_STD::debugPrint("%s: page %d asked for", getName(), page);
    }
    KT_ViewControl* parent = getParentControl();
    if (mMovable) {
        mPressPoint = point;
        mPressBounds = mBounds;
        moveToLast();
        redrawSelf();
        return true;
    }
    if (mRackMember && parent != nullptr) {
        const float offset = point.y - mBounds.y;
        if (offset < kPaneRackGrip) {
            for (KT_Tree* node = getPrevSibling(); node != nullptr; node = node->getPrevSibling())
                if (auto* before = dynamic_cast<KT_ViewControl*>(node);
                    before != nullptr && before->isVisible()) {
                    insertBefore(before);
                    parent->redrawSelf();
                    break;
                }
            return true;
        }
        if (offset >= mBounds.h - kPaneRackGrip) {
            for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
                if (auto* after = dynamic_cast<KT_ViewControl*>(node);
                    after != nullptr && after->isVisible()) {
                    insertAfter(after);
                    parent->redrawSelf();
                    break;
                }
            return true;
        }
    }
    mForwardedPress = parent != nullptr && parent->mouseDown(point, flags);
    return mForwardedPress;
}

void KT_View_Pane::mouseDrag(const KT_Point& point, uint32_t flags)
{
    KT_ViewControl* parent = getParentControl();
    if (mMovable) {
        float x = std::floor(point.x - mPressPoint.x + 0.5f) + mPressBounds.x;
        float y = std::floor(point.y - mPressPoint.y + 0.5f) + mPressBounds.y;
        if (parent != nullptr) {
            const KT_Rect& p = parent->getBounds();
            x = std::max(x, p.x);
            y = std::max(y, p.y);
            x = std::min(x, p.x + p.w - mBounds.w);
            y = std::min(y, p.y + p.h - mBounds.h);
        }
        if (x != mBounds.x || y != mBounds.y)
            moveBy(x - mBounds.x, y - mBounds.y, false);
    }
    if (mForwardedPress && parent != nullptr)
        parent->mouseDrag(point, flags);
}

void KT_View_Pane::mouseUp(const KT_Point& point, uint32_t flags)
{
    if (KT_ViewControl* parent = getParentControl(); mForwardedPress && parent != nullptr)
        parent->mouseUp(point, flags);
    mForwardedPress = false;
}

// ---- edit menu ----------------------------------------------------------------------------

bool KT_View_Pane::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const struct {
        int32_t item;
        const char* text;
        bool set;
    } flags[] = {
        { kMenuKeepCached, "keepOffscreenCached", mKeepOffscreenCached },
        { kMenuFiltersOnBackground, "filtersOnBackground", mFiltersOnBackground },
    };
    for (const auto& f : flags)
        viewMan->addMenuItem(0, paneMenuCommand(f.item), f.text, 0,
            kMenuCheckable | (f.set ? uint32_t(kMenuChecked) : 0u), nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, paneMenuCommand(kMenuResize), "resize", 0, 0, nullptr);
    viewMan->addMenuItem(0, paneMenuCommand(kMenuUncache), "un-cache", 0, 0, nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Pane::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr && menuId == KT_ViewMan::kMenuEdit
        && KT_MenuCommand(item->command).group() == kMenuGroup) {
        switch (KT_MenuCommand(item->command).code()) {
        case kMenuKeepCached:
            mKeepOffscreenCached = !mKeepOffscreenCached;
            break;
        case kMenuFiltersOnBackground:
            mFiltersOnBackground = !mFiltersOnBackground;
            break;
        case kMenuResize:
            boundsChanged();
            if (getOffscreenContext() == nullptr)
                KT_STD::debugPrint("getOffScreenContext() == NULL");
            break;
        case kMenuUncache:
            break;
        default:
            return KT_ViewControl::performMenu(point, menuId, index, item);
        }
        redrawSelf(); // drops the cached image too
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- copies and script lines --------------------------------------------------------------

KT_ViewControl* KT_View_Pane::clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* pane = dynamic_cast<KT_View_Pane*>(copy)) {
        pane->mLayerNames = mLayerNames;
        pane->mNumLayers = mNumLayers;
        for (int32_t i = 1; i < mNumLayers; ++i)
            if (mLayerGraphics[size_t(i)] != nullptr)
                pane->setGraphic(mLayerGraphics[size_t(i)], i);
        pane->mRackMember = mRackMember;
        if (mCollapsible)
            pane->makeCollapsible();
    }
    return copy;
}

void KT_View_Pane::appendControlLines(std::string& out)
{
    KT_ViewControl::appendControlLines(out);
    if (getTypeName() == nullptr)
        return;
    for (int32_t i = 0; i < mNumLayers; ++i) {
        const char* name = mLayerNames[size_t(i)].data();
        if (KT_isScriptSafeText(name))
            KT_appendPropertyLine(out, getName(), "layer", i, name);
        else
            KT_STD::debugPrint(
                "%s: the name of layer %d would not read back: not written", getName(), i);
        const KT_Graphic* graphic = i > 0 ? mLayerGraphics[size_t(i)] : nullptr;
        if (graphic != nullptr)
            KT_appendPropertyLine(out, getName(), "graphics", i, graphic->getName());
    }
    // "clickThrough" and "disableStandardMenu" are descriptors: their lines come with those.
    const struct {
        bool on;
        const char* name;
    } flags[]
        = { { mMovable, "movable" }, { mHideOnInit, "hideOnInit" }, { mRackMember, "RackMember" } };
    for (const auto& flag : flags)
        if (flag.on)
            KT_appendPropertyLine(out, getName(), flag.name, 0, "YES");
}

void KT_View_Pane::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && std::strcmp(name, "graphics") == 0 && id > 0) {
        if (id >= kMaxLayers) {
            KT_STD::debugPrint("%s: graphic of layer %d refused", getName(), id);
            return;
        }
        const bool none = value == nullptr || std::strcmp(value, "none") == 0;
        setGraphic(none || mViewMan == nullptr ? nullptr : mViewMan->findGraphic(value), id);
        return;
    }
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "layer") == 0) {
        if (id < 0 || id >= kMaxLayers) {
            KT_STD::debugPrint(
                "%s: layer %d refused (layers are 0 to %d)", getName(), id, kMaxLayers - 1);
            return;
        }
        mNumLayers = std::max(mNumLayers, id + 1);
        const size_t count = KT_utf8CutAt(value, size_t(kLayerNameSize) - 1);
        char* target = mLayerNames[size_t(id)].data();
        std::memcpy(target, value, count);
        target[count] = '\0';
        if (id == mCurrentLayer)
            applyCollapse(id);
        if (int32_t(getValue(0)) == id && float(id) == getValue(0)) {
            float again = float(id);
            setParameterValue(0, &again);
        }
    } else if (std::strcmp(name, "movable") == 0) {
        mMovable = mMovable || paneIsYes(value);
    } else if (std::strcmp(name, "hideOnInit") == 0) {
        mHideOnInit = mHideOnInit || paneIsYes(value);
    } else if (std::strcmp(name, "RackMember") == 0) {
        mRackMember = mRackMember || paneIsYes(value);
    } else if (std::strcmp(name, "clickThrough") == 0) {
        mClickThrough = mClickThrough || paneIsYes(value);
    } else if (std::strcmp(name, "disableStandardMenu") == 0) {
        mDisableStandardMenu = mDisableStandardMenu || paneIsYes(value);
    } else if (std::strcmp(name, "OScache") == 0) {
        if (strcasecmp(value, "NO") == 0)
            mKeepOffscreenCached = false;
    } else if (std::strcmp(name, "FxOnback") == 0) {
        if (strcasecmp(value, "NO") == 0)
            mFiltersOnBackground = false;
    }
}

int32_t KT_View_Pane::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    // Defaults are what the constructor sets, so every other value is written and read back.
    array[count++]
        = KT_PropertyDescriptor::makeInt("BlendMode", &mBlendMode, 0.f, 12.f, 1.f, kPaneBlendModes);
    array[count++] = KT_PropertyDescriptor::makeFloat("Inset", &mInset, 0.f, 10.f, 0.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat("Radius", &mRadius, 0.f, 30.f, 12.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeBool("useOffscreen", &mUseOffscreen, 0.f);
    array[count++]
        = KT_PropertyDescriptor::makeBool("keepOffscreenCached", &mKeepOffscreenCached, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeBool("filtersOnBackground", &mFiltersOnBackground, 1.f);
    array[count++] = KT_PropertyDescriptor::makeBool("isAboveOverlays", &mAboveOverlays, 0.f);
    array[count++] = KT_PropertyDescriptor::makeInt("Z Layer", &mPriority, 0.f, 127.f, 0.f);
    array[count++] = KT_PropertyDescriptor::makeBool("clickThrough", &mClickThrough, 0.f);
    array[count++]
        = KT_PropertyDescriptor::makeBool("disableStandardMenu", &mDisableStandardMenu, 0.f);
    return count;
}
