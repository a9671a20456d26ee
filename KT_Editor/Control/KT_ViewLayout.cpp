#include "KT_Editor/Control/KT_ViewLayout.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstring>

namespace {

constexpr KT_SlotName kLayoutColourSlots[] = { "Background", "Border" };
constexpr KT_SlotName kLayoutGraphicSlots[] = { "Background" };
constexpr KT_SlotName kSpacerColourSlots[] = { "Background", "Line" };
const KT_ChoiceName kOrientationChoices[] = { "vertical", "horizontal", "" };
const KT_ChoiceName kAlignChoices[] = { "min", "center", "max", "" };
const KT_ChoiceName kFlowModeChoices[] = { "none", "pairs", "" };

/** A float setting put back within its range, logged when it was not. */
void keepSetting(
    float& value, float lo, float hi, float fallback, const char* owner, const char* name)
{
    const float kept = KT_Layout::keepWithin(value, lo, hi, fallback);
    if (kept != value || std::isnan(value)) {
        KT_STD::debugPrint("%s: \"%s\" %f lies outside %g..%g, %g is used", owner, name,
            double(value), double(lo), double(hi), double(kept));
        value = kept;
    }
}

void keepChoice(int32_t& value, int32_t hi, const char* owner, const char* name)
{
    if (value < 0 || value > hi) {
        KT_STD::debugPrint("%s: \"%s\" %d lies outside 0..%d", owner, name, value, hi);
        value = KT_Layout::keepWithin(value, 0, hi);
    }
}

} // namespace

namespace KT_Layout {

// ---- resize policy ------------------------------------------------------------------------

int32_t ResizePolicy::appendPropertyDescriptors(
    KT_PropertyDescriptor* array, int32_t start, const KT_PropertyDescriptor* own, int32_t ownCount)
{
    KT_ASSERT((own != nullptr && ownCount > 0) || (own == nullptr && ownCount == 0),
        "(inMyList != nullptr && inMyListSize > 0) || (inMyList == nullptr && inMyListSize == 0)");
    for (int32_t i = 0; i < ownCount; ++i)
        array[start + i] = own[i];
    return start + ownCount + getPropertyDescriptors(array + start + ownCount);
}

void ResizePolicy::keepWeightsWithin(const char* owner)
{
    keepSetting(weightH, kMinWeight, kMaxWeight, kDefaultWeight, owner, "Weight H");
    keepSetting(weightV, kMinWeight, kMaxWeight, kDefaultWeight, owner, "Weight V");
}

const ResizePolicy* policyOf(const KT_ViewControl* control)
{
    const auto* setable = dynamic_cast<const ResizeSetable*>(control);
    return setable != nullptr ? &setable->getResizePolicy() : nullptr;
}

bool isShownInLayout(const KT_ViewControl* control)
{
    if (control == nullptr || !control->isVisible(true))
        return false;
    const auto* layout = dynamic_cast<const Base*>(control);
    return layout == nullptr || layout->isLayoutEnabled();
}

float roundHalfAway(float value)
{
    return std::round(value);
}

// ---- base ---------------------------------------------------------------------------------

Base::Base(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mIsContainer = true;
}

Base::~Base() = default;

void Base::addChild(KT_Tree* node)
{
    KT_ViewControl::addChild(node);
    invalidateLayout();
}

bool Base::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr && menuId == KT_ViewMan::kMenuEdit
        && KT_MenuCommand(item->command).group() == kMenuCmdCreateControl)
        invalidateLayout();
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void Base::drawTree(
    KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo)
{
    if (!mLayoutEnabled) {
        if (siblingsToo) {
            for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
                if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                    sibling->drawTree(context, clip, content, overlays, false);
        }
        return;
    }
    if (isVisible() && (mLayoutDirty || mControlFlags != 0))
        layout(&context, clip);
    KT_ViewControl::drawTree(context, clip, content, overlays, siblingsToo);
}

bool Base::layout(KT_Context* context, const KT_Rect& clip)
{
    for (KT_ViewControl* child : collectChildren())
        if (auto* layouter = dynamic_cast<ILayouter*>(child))
            layouter->layout(context, clip);
    doLayout();
    mLayoutDirty = false;
    return true;
}

std::vector<KT_ViewControl*> Base::collectChildren() const
{
    std::vector<KT_ViewControl*> children;
    for (KT_Tree* node = getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* child = dynamic_cast<KT_ViewControl*>(node))
            children.push_back(child);
    return children;
}

int32_t Base::countVisibleChildren() const
{
    int32_t count = 0;
    for (const KT_ViewControl* child : collectChildren())
        count += isShownInLayout(child) ? 1 : 0;
    return count;
}

void Base::invalidateLayout()
{
    mLayoutDirty = true;
    for (KT_ViewControl* child : collectChildren())
        if (auto* layout = dynamic_cast<Base*>(child))
            layout->invalidateLayout();
}

void Base::setLayoutEnabled(bool on)
{
    if (on == mLayoutEnabled)
        return;
    redrawSelf();
    mLayoutEnabled = on;
    mLayoutDirty = true;
    if (auto* parent = dynamic_cast<Base*>(getParentControl()))
        parent->invalidateLayout();
    redrawSelf();
}

KT_ViewControl* Base::hitTest(const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    if (!mLayoutEnabled)
        return nullptr;
    KT_ViewControl* hit = KT_ViewControl::hitTest(point, relative, candidate);
    return hit == this && !isInEditMode() ? nullptr : hit;
}

void Base::propertyApplied(const char* name)
{
    keepSettingsWithin();
    invalidateLayout();
    KT_ViewControl::propertyApplied(name);
}

void Base::placeChild(KT_ViewControl& child, const KT_Rect& bounds)
{
    // A move takes the child's own children along (a control's name label stays by it); a new
    // size is the child's alone.
    const KT_Rect& now = child.getBounds();
    if (now.x != bounds.x || now.y != bounds.y)
        child.moveTo({ bounds.x, bounds.y });
    if (now.w != bounds.w || now.h != bounds.h)
        child.setBounds(bounds);
}

void Base::draw(KT_Context& context)
{
    if (KT_Graphic* graphic = getSlotGraphic(0))
        graphic->drawDefault(&context, mBounds);
    if (KT_NamedColour* fill = getSlotColour(0)) {
        context.setColourAt(fill, 0.f);
        context.fillRect(mBounds);
    }
    if (KT_NamedColour* border = getSlotColour(1)) {
        context.setColourAt(border, 0.f);
        context.frameRect(mBounds, 2.f);
    }
}

// ---- stack --------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(Stack, "Layout-Stack", 100.f, 100.f, 0, true, "Layout-Stack", true)

Stack::Stack(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : Base(viewMan, bounds)
{
    KT_adoptControlType(*this);
    setupSlots(0, 0, nullptr, 0, nullptr, 2, kLayoutColourSlots, 1, kLayoutGraphicSlots, false);
}

Stack::~Stack() = default;

int32_t Stack::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    using D = KT_PropertyDescriptor;
    const D own[] = {
        D::makeInt("orientation", &mOrientation, 0.f, 1.f, 0.f, kOrientationChoices),
        D::makeInt(
            "align (non orientation)", &mAlign, 0.f, 2.f, float(kAlignCenter), kAlignChoices),
        D::makeFloat("spacing", &mSpacing, 0.f, 99.f, 0.f, 1.f),
        D::makeFloat("margin H", &mMarginH, 0.f, 99.f, 0.f, 1.f),
        D::makeFloat("margin V", &mMarginV, 0.f, 99.f, 0.f, 1.f),
    };
    return mResizePolicy.appendPropertyDescriptors(array, 0, own, int32_t(std::size(own)));
}

void Stack::keepSettingsWithin()
{
    keepChoice(mOrientation, 1, getName(), "orientation");
    keepChoice(mAlign, 2, getName(), "align (non orientation)");
    keepSetting(mSpacing, 0.f, 99.f, 0.f, getName(), "spacing");
    keepSetting(mMarginH, 0.f, 99.f, 0.f, getName(), "margin H");
    keepSetting(mMarginV, 0.f, 99.f, 0.f, getName(), "margin V");
    mResizePolicy.keepWeightsWithin(getName());
}

std::vector<KT_ViewControl*> Stack::shownChildren() const
{
    std::vector<KT_ViewControl*> shown;
    for (KT_ViewControl* child : collectChildren())
        if (isShownInLayout(child))
            shown.push_back(child);
    return shown;
}

void Stack::doLayout()
{
    keepSettingsWithin();
    const std::vector<KT_ViewControl*> shown = shownChildren();
    if (shown.empty())
        return;
    const bool horizontal = mOrientation == kHorizontal;
    distribute(shown, horizontal);
    const float end = position(shown, horizontal);
    if (mFitToContent) {
        if (horizontal)
            mBounds.w = end - mBounds.x;
        else
            mBounds.h = end - mBounds.y;
    }
}

void Stack::distribute(const std::vector<KT_ViewControl*>& shown, bool horizontal)
{
    struct Flexible {
        KT_ViewControl* child;
        float weight;
    };
    std::vector<Flexible> flexible;
    float weightSum = 0.f;
    size_t largest = 0;
    float fixedSum = 0.f;
    for (KT_ViewControl* child : shown) {
        const ResizePolicy* policy = policyOf(child);
        const bool flex
            = policy != nullptr && (horizontal ? policy->isFlexibleH() : policy->isFlexibleV());
        if (!flex) {
            fixedSum += horizontal ? child->getBounds().w : child->getBounds().h;
            continue;
        }
        const float weight = horizontal ? policy->usableWeightH() : policy->usableWeightV();
        if (flexible.empty() || weight >= flexible[largest].weight)
            largest = flexible.size();
        flexible.push_back({ child, weight });
        weightSum += weight;
    }
    if (flexible.empty())
        return;
    const float length = horizontal ? mBounds.w : mBounds.h;
    const float margin = horizontal ? mMarginH : mMarginV;
    // Too little room leaves the flexible children empty, never of a negative size.
    const float free
        = std::max(0.f, length - (float(shown.size() - 1) * mSpacing + 2.f * margin) - fixedSum);
    const float unit = free / (weightSum / 100.f);
    std::vector<float> sizes;
    float given = 0.f;
    for (const Flexible& f : flexible) {
        sizes.push_back(std::floor(f.weight / 100.f * unit));
        given += sizes.back();
    }
    sizes[largest] += roundHalfAway(free - given);
    for (size_t i = 0; i < flexible.size(); ++i) {
        KT_Rect r = flexible[i].child->getBounds();
        (horizontal ? r.w : r.h) = sizes[i];
        placeChild(*flexible[i].child, r);
    }
}

float Stack::position(const std::vector<KT_ViewControl*>& shown, bool horizontal)
{
    const float marginAlong = horizontal ? mMarginH : mMarginV;
    const float marginAcross = horizontal ? mMarginV : mMarginH;
    float along = (horizontal ? mBounds.x : mBounds.y) + marginAlong;
    const float bandTop = (horizontal ? mBounds.y : mBounds.x) + marginAcross;
    const float inner = (horizontal ? mBounds.h : mBounds.w) - 2.f * marginAcross;
    float end = along;
    for (KT_ViewControl* child : shown) {
        KT_Rect r = child->getBounds();
        float& pos = horizontal ? r.x : r.y;
        float& size = horizontal ? r.w : r.h;
        float& crossPos = horizontal ? r.y : r.x;
        float& crossSize = horizontal ? r.h : r.w;
        pos = along;
        end = along + size;
        along += size + mSpacing;
        const ResizePolicy* policy = policyOf(child);
        const bool crossFlexible
            = policy != nullptr && (horizontal ? policy->isFlexibleV() : policy->isFlexibleH());
        if (crossFlexible) {
            crossPos = bandTop;
            crossSize = inner;
        } else if (mAlign == kAlignMin) {
            crossPos = bandTop;
        } else if (mAlign == kAlignMax) {
            crossPos = bandTop + inner - crossSize;
        } else {
            crossPos = bandTop + roundHalfAway((inner - crossSize) * 0.5f);
        }
        placeChild(*child, r);
        if (auto* layout = dynamic_cast<Base*>(child))
            layout->invalidateLayout();
    }
    return end + marginAlong;
}

void Stack::reposition()
{
    keepSettingsWithin();
    const std::vector<KT_ViewControl*> shown = shownChildren();
    if (!shown.empty())
        position(shown, mOrientation == kHorizontal);
}

// ---- line flow ----------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(LineFlow, "Layout-LineFlow", 100.f, 100.f, 0, true, "Layout-LineFlow", true)

LineFlow::LineFlow(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : Base(viewMan, bounds)
{
    KT_adoptControlType(*this);
    setupSlots(0, 0, nullptr, 0, nullptr, 2, kLayoutColourSlots, 1, kLayoutGraphicSlots, false);
}

LineFlow::~LineFlow() = default;

int32_t LineFlow::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    using D = KT_PropertyDescriptor;
    const D own[] = {
        D::makeFloat("line height", &mLineHeight, 0.f, 999.f, 16.f, 1.f),
        D::makeInt("align line", &mAlignLine, 0.f, 2.f, float(kAlignCenter), kAlignChoices),
        D::makeInt("align item (V)", &mAlignItemV, 0.f, 2.f, float(kAlignCenter), kAlignChoices),
        D::makeFloat("item spacing", &mItemSpacing, 0.f, 99.f, 0.f, 1.f),
        D::makeFloat("margin H", &mMarginH, 0.f, 99.f, 0.f, 1.f),
        D::makeFloat("margin V", &mMarginV, 0.f, 99.f, 0.f, 1.f),
        D::makeInt("line flow mode", &mFlowMode, 0.f, 1.f, 0.f, kFlowModeChoices),
    };
    return mResizePolicy.appendPropertyDescriptors(array, 0, own, int32_t(std::size(own)));
}

void LineFlow::keepSettingsWithin()
{
    keepSetting(mLineHeight, 0.f, 999.f, 16.f, getName(), "line height");
    keepChoice(mAlignLine, 2, getName(), "align line");
    keepChoice(mAlignItemV, 2, getName(), "align item (V)");
    keepSetting(mItemSpacing, 0.f, 99.f, 0.f, getName(), "item spacing");
    keepSetting(mMarginH, 0.f, 99.f, 0.f, getName(), "margin H");
    keepSetting(mMarginV, 0.f, 99.f, 0.f, getName(), "margin V");
    keepChoice(mFlowMode, 1, getName(), "line flow mode");
    mResizePolicy.keepWeightsWithin(getName());
}

void LineFlow::doLayout()
{
    keepSettingsWithin();
    const std::vector<KT_ViewControl*> children = collectChildren();
    if (countVisibleChildren() == 0) {
        mBounds.h = 0.f;
        return;
    }
    float lineTop = mBounds.y;
    size_t item = 0;
    // Every line takes at least one item (an item wider than the flow takes a line of its
    // own), so the walk ends.
    while (item < children.size()) {
        item = mFlowMode == kPairs ? layoutLinePairs(children, item, lineTop)
                                   : layoutLine(children, item, lineTop);
        lineTop += mLineHeight;
    }
    mBounds.h = lineTop - mBounds.y;
}

float LineFlow::lineStart(float lineWidth) const
{
    if (mAlignLine == kAlignMin)
        return mBounds.x;
    if (mAlignLine == kAlignMax)
        return mBounds.x + mBounds.w - lineWidth;
    return mBounds.x + roundHalfAway((mBounds.w - lineWidth) * 0.5f);
}

float LineFlow::itemTop(float lineTop, float height) const
{
    if (mAlignItemV == kAlignMin)
        return lineTop;
    if (mAlignItemV == kAlignMax)
        return lineTop + mLineHeight - height;
    return lineTop + roundHalfAway((mLineHeight - height) * 0.5f);
}

size_t LineFlow::layoutLine(
    const std::vector<KT_ViewControl*>& children, size_t first, float lineTop)
{
    float w = 0.f;
    size_t stop = children.size();
    int32_t taken = 0;
    for (size_t i = first; i < children.size(); ++i) {
        if (!isShownInLayout(children[i]))
            continue;
        const float width = children[i]->getBounds().w;
        const float candidate = w == 0.f ? width : w + mItemSpacing + width;
        if (candidate > mBounds.w) {
            if (taken == 0) {
                // Wider than the flow by itself: it takes this line alone, and the next line
                // begins at the next shown child.
                w = width;
                stop = i + 1;
                while (stop < children.size() && !isShownInLayout(children[stop]))
                    ++stop;
            } else {
                stop = i;
            }
            break;
        }
        w = candidate;
        ++taken;
    }
    float x = lineStart(w);
    for (size_t i = first; i < stop; ++i) {
        KT_ViewControl* child = children[i];
        if (!isShownInLayout(child))
            continue;
        KT_Rect r = child->getBounds();
        r.x = x;
        r.y = itemTop(lineTop, r.h);
        placeChild(*child, r);
        x += r.w + mItemSpacing;
    }
    return stop;
}

size_t LineFlow::layoutLinePairs(
    const std::vector<KT_ViewControl*>& children, size_t first, float lineTop)
{
    auto unitWidth = [&](size_t i) {
        // A last item without a partner travels alone.
        const float partner = i + 1 < children.size() ? children[i + 1]->getBounds().w : 0.f;
        return children[i]->getBounds().w + partner;
    };
    float w = 0.f;
    size_t stop = children.size();
    int32_t taken = 0;
    for (size_t i = first; i < children.size(); i += 2) {
        if (!isShownInLayout(children[i]))
            continue;
        const float width = unitWidth(i);
        const float candidate = w == 0.f ? width : w + mItemSpacing + width;
        if (candidate > mBounds.w) {
            if (taken == 0) {
                w = width;
                stop = i + 2;
                while (stop < children.size() && !isShownInLayout(children[stop]))
                    stop += 2;
                stop = std::min(stop, children.size());
            } else {
                stop = i;
            }
            break;
        }
        w = candidate;
        ++taken;
    }
    float x = lineStart(w);
    for (size_t i = first; i < stop; i += 2) {
        KT_ViewControl* child = children[i];
        if (!isShownInLayout(child))
            continue;
        KT_Rect r = child->getBounds();
        r.x = x;
        r.y = itemTop(lineTop, r.h);
        placeChild(*child, r);
        float unit = r.w;
        if (i + 1 < children.size()) {
            KT_ViewControl* partner = children[i + 1];
            KT_Rect p = partner->getBounds();
            p.x = x + r.w;
            p.y = itemTop(lineTop, p.h);
            placeChild(*partner, p);
            unit += p.w;
        }
        x += unit + mItemSpacing;
    }
    return stop;
}

void LineFlow::reposition()
{
    const std::vector<KT_ViewControl*> children = collectChildren();
    if (children.empty())
        return;
    const KT_Rect& firstBounds = children.front()->getBounds();
    const float dx = mBounds.x + mMarginH - firstBounds.x;
    const float dy = mBounds.y + mMarginV - firstBounds.y;
    for (KT_ViewControl* child : children) {
        KT_Rect r = child->getBounds();
        r.x += dx;
        r.y += dy;
        placeChild(*child, r);
        if (auto* layouter = dynamic_cast<ILayouter*>(child))
            layouter->reposition();
    }
}

// ---- spacer -------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(Spacer, "Layout-Spacer", 10.f, 10.f, 0, false, "Layout-Spacer", true)

Spacer::Spacer(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    KT_adoptControlType(*this);
    setupSlots(0, 0, nullptr, 0, nullptr, 2, kSpacerColourSlots, 0, nullptr, false);
    // A new spacer draws no fill.
    mColours[0] = nullptr;
}

Spacer::~Spacer() = default;

int32_t Spacer::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    using D = KT_PropertyDescriptor;
    const D own[] = {
        D::makeFloat("Line Size", &mLineSize, 0.f, 999.f, 1.f, 1.f),
        D::makeInt("Line Align", &mLineAlign, 0.f, 2.f, float(kAlignCenter), kAlignChoices),
    };
    return mResizePolicy.appendPropertyDescriptors(array, 0, own, int32_t(std::size(own)));
}

void Spacer::propertyApplied(const char* name)
{
    keepSetting(mLineSize, 0.f, 999.f, 1.f, getName(), "Line Size");
    keepChoice(mLineAlign, 2, getName(), "Line Align");
    mResizePolicy.keepWeightsWithin(getName());
    KT_ViewControl::propertyApplied(name);
}

void Spacer::draw(KT_Context& context)
{
    if (KT_NamedColour* fill = getSlotColour(0)) {
        context.setColourAt(fill, 0.f);
        context.fillRect(mBounds);
    }
    KT_NamedColour* line = getSlotColour(1);
    if (line == nullptr)
        return;
    const float size = keepWithin(mLineSize, 0.f, 999.f, 1.f);
    context.setColourAt(line, 0.f);
    const KT_Rect& b = mBounds;
    if (b.w <= b.h) {
        const float x = mLineAlign == kAlignMin ? b.x + size * 0.5f
            : mLineAlign == kAlignMax           ? b.x + b.w - size * 0.5f
                                                : b.x + b.w * 0.5f;
        context.drawLine({ x, b.y }, { x, b.y + b.h }, size);
    } else {
        const float y = mLineAlign == kAlignMin ? b.y + size * 0.5f
            : mLineAlign == kAlignMax           ? b.y + b.h - size * 0.5f
                                                : b.y + b.h * 0.5f;
        context.drawLine({ b.x, y }, { b.x + b.w, y }, size);
    }
}

KT_ViewControl* Spacer::hitTest(const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    KT_ViewControl* hit = KT_ViewControl::hitTest(point, relative, candidate);
    return hit == this && !isInEditMode() ? nullptr : hit;
}

} // namespace KT_Layout
