#include "KT_Editor/Control/KT_CompositeView.h"
#include "KT_Editor/Control/Companions/KT_ControlInspector.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_TextUtil.h"

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr KT_SlotName kCompColourSlots[] = { "CompositeViewBackground", "Text", "Highlight" };
constexpr KT_SlotName kCompGraphicSlots[] = { "Alpha", "Shape" };
constexpr uint32_t kCompAllLayers = 0xFFFFFFFFu;

const KT_ChoiceName kCompBlendModes[]
    = { "selected", "normal", "multiply", "screen", "overlay", "darken", "lighten", "colourdodge",
          "colourburn", "difference", "colour", "alpha", "erase", "" };
const KT_ChoiceName kCompMaskModes[]
    = { "normal", "masked", "behind", "mask only", "intersect", "cut out", "" };
const KT_ChoiceName kCompEffects[]
    = { "none", "shadow", "blur", "sharpen", "noise", "tint", "HSV", "bump", "" };
constexpr int32_t kCompNumBlendModes = 13;
constexpr int32_t kCompNumMaskModes = 6;
constexpr int32_t kCompNumNamedEffects = 8;
/** The parameter names of the named effects, four each (empty where unused). */
const KT_ChoiceName kCompEffectParams[kCompNumNamedEffects][KT_CompositeView::kNumEffectParams]
    = { { "", "", "", "" }, { "size", "offset-x", "offset-y", "alpha" },
          { "blur", "direction", "", "" }, { "sharpen", "", "", "" }, { "strength", "", "", "" },
          { "hue", "saturation", "value", "" }, { "hue", "saturation", "value", "" },
          { "blur", "curve", "alpha", "" } };
const char* const kCompFlagNames[KT_CompositeView::kNumFlags]
    = { "enable_baseplane_shadow", "enable_diffuse", "enable_specular", "enable_opacity",
          "enable_reflection", "enable_cast_object_shadow" };
/** The eye field's texts: shown, hidden. */
const KT_ChoiceName kCompEyeNames[] = { "*", "-", "" };

void compCopyName(char* target, const char* source)
{
    const char* text = source != nullptr ? source : "";
    const size_t count = KT_utf8CutAt(text, size_t(KT_CompositeView::kNameSize) - 1);
    std::memcpy(target, text, count);
    target[count] = '\0';
}

bool compIsEffectType(int32_t type)
{
    return (type > 0 && type < kCompNumNamedEffects) || type == KT_CompositeView::kFxBump2;
}

/** "FX_<n>_<rest>": the effect number and the rest; false for other names. */
bool compParseEffectName(const char* name, int32_t& effect, const char*& rest)
{
    if (std::strncmp(name, "FX_", 3) != 0)
        return false;
    const char* p = name + 3;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    int64_t n = 0;
    while (*p >= '0' && *p <= '9') {
        n = std::min<int64_t>(n * 10 + (*p - '0'), 1000000);
        ++p;
    }
    if (*p != '_')
        return false;
    effect = int32_t(negative ? -n : n);
    rest = p + 1;
    return true;
}

KT_ViewControl* compFind(KT_ViewControl* root, const char* format, int32_t a, int32_t b = 0)
{
    char name[48] {};
    std::snprintf(name, sizeof name, format, int(a), int(b));
    return findControlByName(root, name);
}

void compShow(KT_ViewControl* control, bool shown)
{
    if (control == nullptr)
        return;
    // The inspector shows its rows on layer 1 and parks the others on layer 3.
    control->setLayerMask(shown ? 1u : 4u);
    control->setLayerVisible(shown, kCompAllLayers, false);
}

/** A copy of `from` named by the format, `dy` units below it; null when it cannot be copied. */
KT_ViewControl* compClone(
    KT_ViewControl* from, float dy, const char* format, int32_t a, int32_t b = 0)
{
    if (from == nullptr || from->getCreator() == nullptr)
        return nullptr;
    KT_ViewControl* copy = from->clone(false, nullptr, 0.f, dy);
    if (copy == nullptr)
        return nullptr;
    char name[48] {};
    std::snprintf(name, sizeof name, format, int(a), int(b));
    copy->setName(name);
    KT_ControlLinks(*copy).setPrototype(nullptr);
    return copy;
}

/** The next control after `control` is an edit field: it takes the name; else logged. */
KT_View_EditMenus* compNameNextField(KT_ViewControl* control, const char* format, int32_t n)
{
    KT_ViewControl* next = control != nullptr ? nextControlAfter(control) : nullptr;
    auto* field = dynamic_cast<KT_View_EditMenus*>(next);
    if (field == nullptr) {
        KT_STD::debugPrint("can't set up next of %s", control != nullptr ? control->getName() : "");
        if (next == nullptr)
            KT_STD::debugPrint("it's NULL");
        else
            KT_STD::debugPrint("getControlTypeInfo says %s",
                next->getTypeName() != nullptr ? next->getTypeName()->typeName : "");
        return nullptr;
    }
    char name[48] {};
    std::snprintf(name, sizeof name, format, int(n));
    field->setName(name);
    return field;
}

} // namespace

// ---- the graphic ----------------------------------------------------------------------------

KT_CompositeGraphic::KT_CompositeGraphic(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
}

KT_CompositeGraphic::~KT_CompositeGraphic()
{
    if (mView != nullptr)
        mView->detachGraphic(this);
}

void KT_CompositeGraphic::draw(
    KT_Context* context, const KT_Rect& rect, float, float, float, KT_Colour*, KT_Colour*)
{
    KT_Context* result = mView != nullptr ? mView->getOffscreenContext() : nullptr;
    if (context == nullptr || result == nullptr || result == context)
        return;
    const float s = context->getScale();
    result->drawInto(context, { rect.x * s, rect.y * s, rect.w * s, rect.h * s }, 0);
}

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_CompositeView, "CompositeView", 128.f, 128.f, 0, true, "CompositeView", true)

const KT_ChoiceName* KT_CompositeView::blendModeNames()
{
    return kCompBlendModes;
}

const KT_ChoiceName* KT_CompositeView::maskModeNames()
{
    return kCompMaskModes;
}

const KT_ChoiceName* KT_CompositeView::effectNames()
{
    return kCompEffects;
}

const KT_ChoiceName* KT_CompositeView::effectParamNames(int32_t type)
{
    return type >= 0 && type < kCompNumNamedEffects ? kCompEffectParams[type] : nullptr;
}

KT_CompositeView::KT_CompositeView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 1, nullptr, 0, nullptr, 3, kCompColourSlots, 2, kCompGraphicSlots, true);
    KT_adoptControlType(*this);
    mIsContainer = true;
    if (getSlotColour(kTextColour) == nullptr && viewMan != nullptr)
        setColour(viewMan->findColour("black"), kTextColour);
    for (int32_t i = 0; i < kMaxLayers; ++i) {
        std::snprintf(mLayers[size_t(i)].name, kNameSize, "Layer %d", int(i + 1));
        mLayers[size_t(i)].opacity = 100;
    }
    ensureContexts();
}

KT_CompositeView::~KT_CompositeView()
{
    if (mCompositeGraphic != nullptr)
        mCompositeGraphic->setView(nullptr);
    mCompositeGraphic = nullptr;
}

KT_Context* KT_CompositeView::getOffscreenContext() const
{
    return mResultContext.get();
}

KT_Context* KT_CompositeView::getResultContext() const
{
    return mResultContext.get();
}

KT_Context* KT_CompositeView::getLayerContext() const
{
    return mLayerContext.get();
}

KT_Context* KT_CompositeView::getScratchContext() const
{
    return mScratchContext.get();
}

KT_Context* KT_CompositeView::getMaskContext() const
{
    return mMaskContext.get();
}

bool KT_CompositeView::ensureContexts()
{
    const float scale
        = mViewMan != nullptr && mViewMan->getScale() > 0.f ? mViewMan->getScale() : 1.f;
    // Whole device pixels, rounded up as the view manager's contexts are.
    const double wd = std::ceil(double(mBounds.w) * double(scale) - 1e-3);
    const double hd = std::ceil(double(mBounds.h) * double(scale) - 1e-3);
    const bool fits = wd >= 1.0 && hd >= 1.0 && wd <= 16384.0 && hd <= 16384.0;
    if (fits && mResultContext && mLayerContext && mScratchContext && mMaskContext
        && mResultContext->getWidth() == int(wd) && mResultContext->getHeight() == int(hd)
        && mResultContext->getScale() == scale)
        return true; // Made together: the result's size and scale stand for all four.
    if (!fits) {
        // Nothing to compose (and nothing asked of the view manager, which would log each time).
        mResultContext.reset();
        mLayerContext.reset();
        mScratchContext.reset();
        mMaskContext.reset();
        return false;
    }
    auto make = [&]() -> std::unique_ptr<KT_AGG_Context> {
        if (mViewMan != nullptr)
            return mViewMan->createOffscreenContext(mBounds);
        return std::make_unique<KT_AGG_Context>(int(wd), int(hd));
    };
    mResultContext = make();
    mLayerContext = make();
    mScratchContext = make();
    mMaskContext = make();
    if (!mResultContext || !mLayerContext || !mScratchContext || !mMaskContext) {
        mResultContext.reset();
        mLayerContext.reset();
        mScratchContext.reset();
        mMaskContext.reset();
        return false;
    }
    return true;
}

// ---- layers ---------------------------------------------------------------------------------

KT_CompositeView::Layer* KT_CompositeView::getLayer(int32_t n)
{
    return n >= 0 && n < kMaxLayers ? &mLayers[size_t(n)] : nullptr;
}

const KT_CompositeView::Layer* KT_CompositeView::getLayer(int32_t n) const
{
    return n >= 0 && n < kMaxLayers ? &mLayers[size_t(n)] : nullptr;
}

const char* KT_CompositeView::getLayerName(int32_t n) const
{
    const Layer* layer = getLayer(n);
    return layer != nullptr ? layer->name : nullptr;
}

void KT_CompositeView::selectLayer(int32_t n)
{
    if (n < 0 || n >= mNumLayers) {
        KT_STD::debugPrint(
            "%s: layer %d refused (layers are 0 to %d)", getName(), int(n), int(mNumLayers - 1));
        return;
    }
    mCurrentLayer = n;
    sendMessage(kObjControl, kMsgLayerSelected, n, nullptr);
    updateInspector();
    redrawSelf();
}

void KT_CompositeView::addLayer()
{
    if (mNumLayers >= kMaxLayers) {
        KT_STD::debugPrint("%s: already %d layers", getName(), int(kMaxLayers));
        return;
    }
    ++mNumLayers;
    selectLayer(mNumLayers - 1);
}

void KT_CompositeView::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    if (child == nullptr || child == this)
        return;
    const uint32_t mask = layerMask == kCompAllLayers ? (1u << uint32_t(mCurrentLayer)) : layerMask;
    // The base shows or hides the child as the view is.
    KT_ViewControl::addChildControl(child, mask, relative);
}

// ---- the graphic ------------------------------------------------------------------------------

void KT_CompositeView::setGraphicName(const char* name)
{
    compCopyName(mGraphicName, name);
}

bool KT_CompositeView::ensureCompositeGraphic()
{
    if (mCompositeGraphic == nullptr) {
        if (mGraphicName[0] == '\0')
            return false;
        if (!KT_isScriptSafeName(mGraphicName)) {
            KT_STD::debugPrint(
                "%s: graphic name '%s' would not read back: no graphic", getName(), mGraphicName);
            return false;
        }
        KT_Graphic* existing = mViewMan != nullptr ? mViewMan->findGraphic(mGraphicName) : nullptr;
        auto* composite = dynamic_cast<KT_CompositeGraphic*>(existing);
        if (existing != nullptr && composite == nullptr) {
            KT_STD::debugPrint("%s: graphic '%s' is of type '%s', not a composite graphic",
                getName(), mGraphicName, existing->getTypeName());
            return false;
        }
        if (composite != nullptr && composite->getView() != nullptr
            && composite->getView() != this) {
            KT_STD::debugPrint("%s: graphic '%s' shows %s already", getName(), mGraphicName,
                composite->getView()->getName());
            return false;
        }
        if (composite == nullptr) {
            if (mViewMan == nullptr)
                return false;
            composite = new KT_CompositeGraphic(mViewMan, mViewMan->graphics().getCurrentTheme());
            composite->setName(mGraphicName);
            mViewMan->graphics().add(composite);
        }
        mCompositeGraphic = composite;
    }
    mCompositeGraphic->setView(this);
    mCompositeGraphic->setWidth(mBounds.w);
    mCompositeGraphic->setHeight(mBounds.h);
    return true;
}

void KT_CompositeView::detachGraphic(const KT_CompositeGraphic* graphic)
{
    if (graphic != nullptr && graphic == mCompositeGraphic)
        mCompositeGraphic = nullptr;
}

// ---- drawing ----------------------------------------------------------------------------------

void KT_CompositeView::draw(KT_Context& context)
{
    mChanged = true;
    if (mResultContext && mResultContext.get() != &context)
        mResultContext->drawInto(&context, deviceBounds(context), 0);
}

void KT_CompositeView::drawTree(
    KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo)
{
    if (isVisible()) {
        KT_ViewControl* child = firstControlFrom(getFirstChild());
        if (mBounds.touches(clip)) {
            recompose();
            if (content)
                draw(context);
            if (overlays)
                drawEditOverlay(context);
            // The children's content is in the layers; on the window they add their overlays.
            if (child != nullptr && overlays)
                child->drawTree(context, clip, false, true, true);
            if (overlays)
                drawLockMark(context);
        } else if (isInEditMode() && child != nullptr) {
            child->drawTree(context, clip, content, overlays, true);
        }
    }
    if (siblingsToo)
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->drawTree(context, clip, content, overlays, false);
}

void KT_CompositeView::timer()
{
    if (mChanged && mCompositeGraphic != nullptr)
        sendMessage(kObjControl, kMsgGraphicChanged, 0, mCompositeGraphic);
    mChanged = false;
}

void KT_CompositeView::boundsChanged()
{
    const int w = mResultContext ? mResultContext->getWidth() : -1;
    const int h = mResultContext ? mResultContext->getHeight() : -1;
    ensureContexts();
    const int nw = mResultContext ? mResultContext->getWidth() : -1;
    const int nh = mResultContext ? mResultContext->getHeight() : -1;
    if (nw != w || nh != h)
        ensureCompositeGraphic();
}

// ---- mouse --------------------------------------------------------------------------------------

void KT_CompositeView::mouseDoubleClick(const KT_Point& point, uint32_t)
{
    KT_STD::debugPrint("%s: double click at %f %f", getName(), double(point.x), double(point.y));
}

bool KT_CompositeView::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewControl* parent = getParentControl();
    mForwardedPress = parent != nullptr && parent->mouseDown(point, modifiers);
    return mForwardedPress;
}

void KT_CompositeView::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (KT_ViewControl* parent = getParentControl(); mForwardedPress && parent != nullptr)
        parent->mouseDrag(point, modifiers);
}

void KT_CompositeView::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (KT_ViewControl* parent = getParentControl(); mForwardedPress && parent != nullptr)
        parent->mouseUp(point, modifiers);
    mForwardedPress = false;
}

// ---- messages and menus -----------------------------------------------------------------------

void KT_CompositeView::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_ViewMan::kMsgTextInputEnded) {
        if (pointer == mGraphicName && mCompositeGraphic == nullptr) {
            KT_STD::debugPrint("we gotta create a CompositeGrphic!");
            ensureCompositeGraphic();
        } else if (pointer == mLayers[size_t(mCurrentLayer)].name) {
            updateInspector();
            redrawSelf();
        }
    } else if (code == kMsgEdited) {
        selectLayer(mCurrentLayer);
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

bool KT_CompositeView::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    char rename[64];
    std::snprintf(rename, sizeof rename, "rename %s", mLayers[size_t(mCurrentLayer)].name);
    viewMan->addMenuItem(0, kMenuRenameLayer, rename, 0, kMenuCopiedText, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, kMenuHasShadow, "hasShadow", 0,
        kMenuCheckable | (mHasShadow ? uint32_t(kMenuChecked) : 0u), nullptr);
    if (mCompositeGraphic == nullptr)
        viewMan->addMenuItem(0, kMenuAddGraphic, "add Composite Graphic", 0, 0, nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_CompositeView::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    KT_ViewMan* viewMan = editorViewMan();
    if (menuId == KT_ViewMan::kMenuEdit) {
        switch (item->command) {
        case kMenuRenameLayer:
            if (viewMan != nullptr) {
                char* name = mLayers[size_t(mCurrentLayer)].name;
                viewMan->beginTextInput(this, kNameSize, name, name, false);
            }
            return true;
        case kMenuHasShadow:
            mHasShadow = !mHasShadow;
            return true;
        case kMenuAddGraphic:
            // The graphic is made when the input ends (message 61).
            if (viewMan != nullptr)
                viewMan->beginTextInput(this, kNameSize, mGraphicName, mGraphicName, false);
            return true;
        default:
            break;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- script lines -------------------------------------------------------------------------------

void KT_CompositeView::appendControlLines(std::string& out)
{
    KT_ViewControl::appendControlLines(out);
    if (getTypeName() == nullptr)
        return;
    const char* control = getName();
    char value[32];
    char name[48];
    for (int32_t i = 0; i < mNumLayers && i < kMaxLayers; ++i) {
        const Layer& l = mLayers[size_t(i)];
        if (KT_isScriptSafeText(l.name))
            KT_appendPropertyLine(out, control, "layer", i, l.name);
        else
            KT_STD::debugPrint(
                "%s: the name of layer %d would not read back: not written", control, int(i));
        if (l.blendMode > 0 && l.blendMode < kCompNumBlendModes)
            KT_appendPropertyLine(out, control, "BlendMode", i, kCompBlendModes[l.blendMode]);
        if (l.maskMode > 0 && l.maskMode < kCompNumMaskModes)
            KT_appendPropertyLine(out, control, "MaskMode", i, kCompMaskModes[l.maskMode]);
        for (int32_t e = 0; e < kNumEffects; ++e) {
            const int32_t type = l.effectType[e];
            if (type == kFxNone)
                continue;
            // A type without a name is written as its number, which reads back.
            if (type > 0 && type < kCompNumNamedEffects)
                std::snprintf(value, sizeof value, "%s", kCompEffects[type]);
            else
                std::snprintf(value, sizeof value, "%d", int(type));
            std::snprintf(name, sizeof name, "FX_%d_type", int(e));
            KT_appendPropertyLine(out, control, name, i, value);
            for (int32_t k = 0; k < kNumEffectParams; ++k) {
                std::snprintf(name, sizeof name, "FX_%d_param_%d", int(e), int(k + 1));
                std::snprintf(value, sizeof value, "%d", int(l.effectParams[e][k]));
                KT_appendPropertyLine(out, control, name, i, value);
            }
        }
        if (l.rayDepth != 0) {
            std::snprintf(value, sizeof value, "%d", int(l.rayDepth));
            KT_appendPropertyLine(out, control, "rayDepth", i, value);
        }
        if (l.oversampling != 0) {
            std::snprintf(value, sizeof value, "%d", int(l.oversampling));
            KT_appendPropertyLine(out, control, "oversampling", i, value);
        }
        for (int32_t f = 0; f < kNumFlags; ++f)
            if (l.flags[f] != 0)
                KT_appendPropertyLine(out, control, kCompFlagNames[f], i, "YES");
    }
    if (mCompositeGraphic != nullptr)
        KT_appendPropertyLine(out, control, "CompositeGraphic", 0, mGraphicName);
}

bool KT_CompositeView::setEffectProperty(const char* name, int32_t id, const char* value)
{
    int32_t effect = 0;
    const char* rest = nullptr;
    if (!compParseEffectName(name, effect, rest))
        return false;
    if (effect < 0 || effect >= kNumEffects) {
        KT_STD::debugPrint(
            "%s: %s refused (effects are 0 to %d)", getName(), name, int(kNumEffects - 1));
        return true;
    }
    Layer& l = mLayers[size_t(id)];
    if (std::strcmp(rest, "type") == 0) {
        const int32_t type = findNameIndex(kCompEffects, value);
        if (type > 0 && compIsEffectType(type))
            l.effectType[effect] = type;
        else if (type != 0)
            KT_STD::debugPrint("%s: %s '%s' is no effect", getName(), name, value);
        return true;
    }
    if (std::strncmp(rest, "param_", 6) == 0 && rest[6] >= '1' && rest[6] <= '4'
        && rest[7] == '\0') {
        const int32_t number = findNameIndex(nullptr, value);
        if (number > 0)
            l.effectParams[effect][rest[6] - '1'] = number;
        return true;
    }
    KT_STD::debugPrint("%s: %s refused (no such effect setting)", getName(), name);
    return true;
}

bool KT_CompositeView::setLayerProperty(const char* name, int32_t id, const char* value)
{
    static const char* const kLayerNames[]
        = { "layer", "BlendMode", "MaskMode", "rayDepth", "oversampling" };
    bool known = std::strncmp(name, "FX_", 3) == 0;
    for (const char* layerName : kLayerNames)
        known = known || std::strcmp(name, layerName) == 0;
    for (const char* flag : kCompFlagNames)
        known = known || std::strcmp(name, flag) == 0;
    if (!known)
        return false;
    if (id < 0 || id >= kMaxLayers) {
        KT_STD::debugPrint("%s: %s of layer %d refused (layers are 0 to %d)", getName(), name,
            int(id), int(kMaxLayers - 1));
        return true;
    }
    Layer& l = mLayers[size_t(id)];
    if (std::strcmp(name, "layer") == 0) {
        mNumLayers = std::max(mNumLayers, id + 1);
        compCopyName(l.name, value);
    } else if (std::strcmp(name, "BlendMode") == 0) {
        const int32_t mode = findNameIndex(kCompBlendModes, value);
        if (mode > 0 && mode < kCompNumBlendModes)
            l.blendMode = mode;
        else if (mode != 0)
            KT_STD::debugPrint("%s: BlendMode '%s' refused", getName(), value);
    } else if (std::strcmp(name, "MaskMode") == 0) {
        const int32_t mode = findNameIndex(kCompMaskModes, value);
        if (mode > 0 && mode < kCompNumMaskModes)
            l.maskMode = mode;
        else if (mode != 0)
            KT_STD::debugPrint("%s: MaskMode '%s' refused", getName(), value);
    } else if (std::strcmp(name, "rayDepth") == 0 || std::strcmp(name, "oversampling") == 0) {
        const int32_t number = findNameIndex(nullptr, value);
        if (number > 0)
            (name[0] == 'r' ? l.rayDepth : l.oversampling) = number;
    } else if (!setEffectProperty(name, id, value)) {
        for (int32_t f = 0; f < kNumFlags; ++f)
            if (std::strcmp(name, kCompFlagNames[f]) == 0)
                l.flags[f] = 1;
    }
    return true;
}

void KT_CompositeView::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "CompositeGraphic") == 0) {
        compCopyName(mGraphicName, value);
        if (mCompositeGraphic != nullptr
            && std::strcmp(mCompositeGraphic->getName(), mGraphicName) != 0) {
            // Another name: the old graphic stays in the list, unbound.
            mCompositeGraphic->setView(nullptr);
            mCompositeGraphic = nullptr;
        }
        ensureCompositeGraphic();
        return;
    }
    setLayerProperty(name, id, value);
}

// ---- the inspector ------------------------------------------------------------------------------

void KT_CompositeView::bindLayerPanes(KT_ViewControl* root)
{
    KT_ViewControl* first = compFind(root, "*i*CompLayer_Pane%d", 1);
    for (int32_t n = 1; n <= kMaxLayers; ++n) {
        KT_ViewControl* pane = compFind(root, "*i*CompLayer_Pane%d", n);
        const bool needed = n <= mNumLayers;
        if (pane == nullptr && needed && first != nullptr)
            pane = compClone(
                first, float(n - 1) * KT_ControlInspector::kRowHeight, "*i*CompLayer_Pane%d", n);
        if (pane == nullptr)
            continue;
        compShow(pane, needed);
        if (!needed)
            continue;
        // The pane's first edit field shows the layer, the next one is the eye.
        KT_ViewControl* head = firstControlFrom(pane->getFirstChild());
        auto* selector = dynamic_cast<KT_View_EditMenus*>(head);
        if (selector == nullptr) {
            KT_STD::debugPrint("can't set up next of %s", pane->getName());
            KT_STD::debugPrint(head == nullptr ? "it's NULL" : "getControlTypeInfo says %s",
                head != nullptr && head->getTypeName() != nullptr ? head->getTypeName()->typeName
                                                                  : "");
            continue;
        }
        char fieldName[48];
        std::snprintf(fieldName, sizeof fieldName, "*i*Comp_LayerSelector%d", int(n));
        selector->setName(fieldName);
        Layer& l = mLayers[size_t(n - 1)];
        // The field's layer kind knows panes only: it shows (and renames) the layer's name.
        selector->bindText(this, l.name, kNameSize, nullptr);
        if (KT_View_EditMenus* eye = compNameNextField(selector, "*i*CompLayer_Eye%d", n))
            eye->bindNumber(this, nullptr, &l.hidden, kCompEyeNames, 0, 1);
    }
}

void KT_CompositeView::bindEffectFields(KT_ViewControl* root)
{
    Layer& l = mLayers[size_t(mCurrentLayer)];
    KT_ViewControl* firstType = compFind(root, "*i*CompFX%d", 1);
    KT_ViewControl* firstParam = compFind(root, "*i*CompFX%d_P%d", 1, 1);
    KT_ViewControl* firstLabel = compFind(root, "*Label_FX%d_%d", 1, 1);
    // One block a effect: its type row, then a row a parameter.
    const float block = float(kNumEffectParams + 1) * KT_ControlInspector::kRowHeight;
    for (int32_t e = 0; e < kNumEffects; ++e) {
        const int32_t n = e + 1;
        KT_ViewControl* typeRow = compFind(root, "*i*CompFX%d", n);
        if (typeRow == nullptr && firstType != nullptr)
            typeRow = compClone(firstType, float(e) * block, "*i*CompFX%d", n);
        if (auto* field = dynamic_cast<KT_View_EditMenus*>(typeRow)) {
            field->bindNumber(
                this, "FX", &l.effectType[e], kCompEffects, 0, kCompNumNamedEffects - 1);
            compShow(field, true);
        }
        const KT_ChoiceName* params = effectParamNames(l.effectType[e]);
        for (int32_t k = 0; k < kNumEffectParams; ++k) {
            const bool used = params != nullptr && params[k][0] != '\0';
            const float dy = float(e) * block + float(k) * KT_ControlInspector::kRowHeight;
            KT_ViewControl* row = compFind(root, "*i*CompFX%d_P%d", n, k + 1);
            if (row == nullptr && used && firstParam != nullptr)
                row = compClone(firstParam, dy, "*i*CompFX%d_P%d", n, k + 1);
            if (auto* field = dynamic_cast<KT_View_EditMenus*>(row); field != nullptr && used)
                field->bindNumber(this, params[k], &l.effectParams[e][k], nullptr, 0, 100);
            compShow(row, used);
            KT_ViewControl* label = compFind(root, "*Label_FX%d_%d", n, k + 1);
            if (label == nullptr && used && firstLabel != nullptr)
                label = compClone(firstLabel, dy, "*Label_FX%d_%d", n, k + 1);
            if (label != nullptr && used) {
                label->setText(params[k]);
                label->redrawSelf();
            }
            compShow(label, used);
        }
    }
}

void KT_CompositeView::updateInspector()
{
    KT_ViewControl::updateInspector();
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    if (root == nullptr)
        return;
    if (KT_ViewControl* rack = findControlByName(root, "*i*Comp_LayerRack"))
        rack->redrawSelf();
    bindLayerPanes(root);
    Layer& l = mLayers[size_t(mCurrentLayer)];
    if (auto* field = dynamic_cast<KT_View_EditMenus*>(findControlByName(root, "*i*CompLayerName")))
        field->bindText(this, l.name, kNameSize, nullptr);
    if (auto* field
        = dynamic_cast<KT_View_EditMenus*>(findControlByName(root, "*i*CompLayerBlend")))
        field->bindNumber(this, "TransferMode", &l.blendMode, kCompBlendModes, 0, kMaxBlendMode);
    if (auto* field
        = dynamic_cast<KT_View_EditMenus*>(findControlByName(root, "*i*CompLayerAlpha")))
        field->bindNumber(this, "Alpha", &l.opacity, nullptr, 0, 100);
    if (auto* field = dynamic_cast<KT_View_EditMenus*>(findControlByName(root, "*i*CompLayerMask")))
        field->bindNumber(this, "Mask", &l.maskMode, kCompMaskModes, 0, kCompNumMaskModes - 1);
    bindEffectFields(root);
}
