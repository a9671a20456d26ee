#include "KT_Editor/Controls/Graphs/KT_View_TreeGraph.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr KT_SlotName kTreeGraphColourSlots[]
    = { "BackGround", "Border", "Text", "Cell back", "Cell selected" };
constexpr float kTreeGraphFontSize = 12.f;
constexpr float kTreeGraphNameFontSize = 10.f;
constexpr float kTreeGraphGap = 12.f;
constexpr uint32_t kTreeGraphMoveShade = 0xFFFFFF40u;

bool treeGraphSelected(const KT_ViewControl& control)
{
    return (control.getControlFlags() & kCtlSelected) != 0;
}

bool treeGraphHidden(const KT_ViewControl& control)
{
    return (control.getControlFlags() & kCtlHidden) != 0;
}

void treeGraphSetHidden(KT_ViewControl& control, bool hidden)
{
    const uint32_t flags = control.getControlFlags();
    control.setControlFlags(hidden ? flags | kCtlHidden : flags & ~uint32_t(kCtlHidden));
    control.redrawSelf();
}

/** Whether `node` is in the tree of `top` (its subtree and its later siblings'), searched without
 *  touching `node` itself, which may be gone. */
bool treeGraphHolds(KT_Tree* top, const KT_Tree* node)
{
    std::vector<KT_Tree*> pending;
    if (top != nullptr)
        pending.push_back(top);
    while (!pending.empty()) {
        KT_Tree* at = pending.back();
        pending.pop_back();
        if (at == node)
            return true;
        if (at->getNextSibling() != nullptr)
            pending.push_back(at->getNextSibling());
        if (at->getFirstChild() != nullptr)
            pending.push_back(at->getFirstChild());
    }
    return false;
}

/** The graphic `name` of the editor, or null. */
KT_Graphic* treeGraphGraphic(KT_ViewMan* viewMan, const char* name)
{
    return viewMan != nullptr ? viewMan->findGraphic(name) : nullptr;
}

/** Draws `graphic` at its own size, inset from the inner rectangle's corner so that it sits in
 *  the middle of the row's height. */
void treeGraphDrawIcon(KT_Context& context, KT_Graphic& graphic, const KT_Rect& inner)
{
    const float inset = (inner.h - graphic.getHeight()) / 2.f;
    const KT_Rect at { inner.x + inset, inner.y + inset, graphic.getWidth(), graphic.getHeight() };
    graphic.draw(&context, at, 1.f, 0.f, 1.f, nullptr, nullptr);
}

} // namespace

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_TreeGraph, "TreeGraph", 24.f, 24.f, 23, false, "TreeGraph", true)

KT_View_TreeGraph::KT_View_TreeGraph(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 5, kTreeGraphColourSlots, 0, nullptr, false);
    KT_adoptControlType(*this);
}

// ---- the listing ----------------------------------------------------------------------------

void KT_View_TreeGraph::nodesAlive()
{
    // The tree may have changed under the listing (a control deleted by an undo, a skin reload):
    // a node or dragged control no longer in the editor's tree is let go of before it is used.
    const uint64_t generation = KT_Tree::structureGeneration();
    if (generation == mCheckedGeneration)
        return;
    mCheckedGeneration = generation;
    // The listed controls share the tree graph's own tree (or the root pane's, for a tree graph
    // not placed yet).
    const auto topOf = [](KT_Tree* node) {
        while (node != nullptr && node->getParent() != nullptr)
            node = node->getParent();
        return node;
    };
    KT_ViewMan* viewMan = editorViewMan();
    KT_Tree* ownTop = topOf(this);
    KT_Tree* paneTop = topOf(viewMan != nullptr ? viewMan->getRootPane() : nullptr);
    const auto alive = [&](const KT_Tree* node) {
        return treeGraphHolds(ownTop, node) || (paneTop != ownTop && treeGraphHolds(paneTop, node));
    };
    if (mNode != nullptr && !alive(mNode)) {
        KT_STD::debugPrint("TreeGraph: listed control gone, back to the root");
        mNode = nullptr;
        mScroll = 0;
    }
    if (mDragItem != nullptr && !alive(mDragItem)) {
        mDragItem = nullptr;
        mPaintMode = k_TreeViewPaintMode_Hide;
    }
}

KT_ViewControl* KT_View_TreeGraph::itemAt(float y, int32_t* indent)
{
    if (indent != nullptr)
        *indent = 0;
    if (!(y >= 0.f))
        return nullptr;
    const int32_t row = int32_t(std::min(y / float(mRowHeight), 1e6f));
    const int32_t visible = int32_t((mBounds.h - float(mHeaderHeight)) / float(mRowHeight));
    if (row >= visible)
        return nullptr;
    nodesAlive();
    if (mNode == nullptr) {
        KT_ViewMan* viewMan = editorViewMan();
        mNode = viewMan != nullptr ? viewMan->getRootPane() : nullptr;
        if (mNode == nullptr)
            return nullptr;
    }
    // The shown children, hidden ones included: the listing skips only what is switched off.
    std::vector<KT_ViewControl*> shown;
    for (KT_Tree* child = mNode->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(child);
            control && control->isVisible(false))
            shown.push_back(control);
    // A listing that got shorter scrolls back first, so the row answers what will be drawn.
    const int32_t count = int32_t(shown.size());
    if (count < mScroll + visible) {
        const int32_t clamped = std::max(0, count - visible);
        if (clamped != mScroll) {
            mScroll = clamped;
            redrawSelf();
        }
    }
    const int32_t index = row + mScroll;
    return index < count ? shown[size_t(index)] : nullptr;
}

bool KT_View_TreeGraph::isHeader(const KT_Point& point) const
{
    return point.y - mBounds.y <= float(mHeaderHeight);
}

KT_ViewControl* KT_View_TreeGraph::itemUnder(const KT_Point& point)
{
    return itemAt(point.y - mBounds.y - float(mHeaderHeight));
}

void KT_View_TreeGraph::mouseWheel(int32_t delta, uint32_t modifiers)
{
    mScroll = std::max(0, mScroll - delta);
    itemAt(0.f);
    redrawSelf();
}

// ---- drawing --------------------------------------------------------------------------------

void KT_View_TreeGraph::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    if (KT_NamedColour* background = getSlotColour(kBackGround)) {
        context.setColourAt(background, 0.f);
        context.fillRect(b);
    }
    const KT_Colour* text = getSlotColour(kText);
    if (text == nullptr && editorViewMan() != nullptr)
        text = editorViewMan()->findColour("black");
    KT_Rect row { b.x + 1.f, b.y + float(mHeaderHeight), b.w - 2.f, float(mRowHeight) };
    context.setFontSize(kTreeGraphFontSize);
    const int32_t rows = int32_t((b.h - float(mHeaderHeight) - 1.f) / float(mRowHeight));
    for (int32_t i = 0; i < rows; ++i) {
        KT_ViewControl* item = itemAt(float(i * mRowHeight));
        if (item == nullptr)
            break;
        drawRow(context, *item, row, text);
        row.y += float(mRowHeight);
    }
    if (mPaintMode == k_TreeViewPaintMode_Move) {
        context.setColour(kTreeGraphMoveShade);
        context.fillRect({ row.x, mDragY - float(mRowHeight / 2), b.w - 2.f, float(mRowHeight) });
        const float slot
            = std::trunc((mDragY - b.y - float(mHeaderHeight)) / float(mRowHeight) + 0.5f);
        const float lineY = float(mRowHeight) * slot + float(mHeaderHeight) + b.y;
        context.setColour(0x000000FFu);
        context.drawLine({ b.x + 1.f, lineY }, { b.x + b.w - 1.f, lineY }, 2.f);
    }
}

void KT_View_TreeGraph::drawRow(
    KT_Context& context, KT_ViewControl& item, const KT_Rect& row, const KT_Colour* text)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (KT_NamedColour* cell = getSlotColour(treeGraphSelected(item) ? kCellSelected : kCellBack)) {
        context.setColourAt(cell, 0.f);
        context.fillRect(row);
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setColourAt(border, 0.f);
        context.drawLine({ row.x, row.y }, { row.x + row.w, row.y }, 1.f);
        context.setColour(0x000000FFu);
        const float bottom = row.y + row.h - 1.f;
        context.drawLine({ row.x, bottom }, { row.x + row.w, bottom }, 1.f);
    }
    KT_Rect inner { row.x + 1.f, row.y + 1.f, row.w - 2.f, row.h - 2.f };
    const auto takeLeft = [&inner](float width) {
        inner.x += width;
        inner.w -= width;
    };

    if (KT_Graphic* eye = treeGraphGraphic(viewMan, treeGraphHidden(item) ? "empty" : "eye")) {
        treeGraphDrawIcon(context, *eye, inner);
        takeLeft(inner.h);
    } else {
        KT_STD::debugPrint("no eye");
    }

    KT_Graphic* icon = nullptr;
    if (const KT_ControlTypeInfo* type = item.getTypeName()) {
        char iconName[96];
        std::snprintf(iconName, sizeof iconName, "GUI_ItemIcon%s", type->typeName);
        icon = treeGraphGraphic(viewMan, iconName);
    }
    if (icon == nullptr)
        icon = treeGraphGraphic(viewMan, "GUI_ItemIcon");
    if (icon != nullptr) {
        treeGraphDrawIcon(context, *icon, inner);
        takeLeft(icon->getWidth());
    } else {
        KT_STD::debugPrint("no icon");
    }

    if (KT_ViewControl* parent = item.getParentControl()) {
        takeLeft(kTreeGraphGap);
        const KT_Rect& p = parent->getBounds();
        const KT_Rect& c = item.getBounds();
        const float ux = std::min(p.x, c.x);
        const float uy = std::min(p.y, c.y);
        const float uw = std::max(p.x + p.w, c.x + c.w) - ux;
        const float uh = std::max(p.y + p.h, c.y + c.h) - uy;
        // A parent and child of no extent (or of no finite one) have no miniature to scale.
        if (uw > 0.f && uh > 0.f && std::isfinite(uw) && std::isfinite(uh)) {
            float s = (inner.h - 4.f) / uh;
            if (uw * s > 2.f * inner.h)
                s = 2.f * inner.h / uw;
            const KT_Rect parentBox { std::floor((p.x - ux) * s + inner.x) - 0.5f,
                std::floor((inner.h - uh * s) / 2.f + (p.y - uy) * s + inner.y) - 0.5f,
                std::floor(p.w * s), std::floor(p.h * s) };
            context.setColour(0x000000FFu);
            context.frameRect(parentBox, 1.f);
            const KT_Rect itemBox { std::floor((c.x - p.x) * s) + parentBox.x,
                std::floor((c.y - p.y) * s) + parentBox.y, std::max(2.f, std::floor(c.w * s)),
                std::max(2.f, std::floor(c.h * s)) };
            context.setColour(0xFFFFFFFFu);
            context.frameRect(itemBox, 1.f);
            takeLeft(kTreeGraphGap + parentBox.w);
        } else {
            takeLeft(kTreeGraphGap);
        }
    }

    if ((item.getObjectFlags() & (kObjSurface | kObjFilter | kObjLight)) != 0)
        context.setColour(KT_View_TreeGraph::kSceneTextColour);
    else if (text != nullptr)
        context.setColourAt(text, 0.f);
    else
        context.setColour(0x000000FFu);

    KT_Rect textRect { inner.x, inner.y, inner.w - inner.h, inner.h };
    const char* caption = nullptr;
    for (int32_t port = 0; port < item.getNumPorts() && caption == nullptr; ++port)
        if (const ParameterInfo* record = item.getParamInfo(port))
            caption = record->longName;
    if (caption == nullptr)
        caption = KT_ControlLabel(item).getLabelText();
    if (caption != nullptr && caption[0] != 0) {
        textRect.y += 3.f;
        context.drawText(caption, { textRect.x, textRect.y, textRect.w, textRect.h / 2.f }, 0, 0);
        context.setFontSize(kTreeGraphNameFontSize);
        context.drawText(item.getName(),
            { textRect.x, textRect.y + textRect.h / 2.f, textRect.w, textRect.h / 2.f }, 0, 0);
        context.setFontSize(kTreeGraphFontSize);
        textRect.y -= 3.f;
    } else {
        context.drawText(item.getName(), textRect, 0, 1);
    }

    if (const int32_t children = item.countChildren(); children > 0) {
        char count[24];
        std::snprintf(count, sizeof count, "> %d", int(children));
        context.drawText(count, { inner.x + inner.w - inner.h, inner.y, inner.h, inner.h }, 0, 1);
    }
}

// ---- the mouse ------------------------------------------------------------------------------

void KT_View_TreeGraph::selectItem(KT_ViewControl* item)
{
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->selectControl(item, true);
    item->redrawSelf();
    // The inspector's colour panel follows the control picked here.
    item->updateInspector();
}

bool KT_View_TreeGraph::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mDragItem = nullptr;
    redrawSelf();
    if (isHeader(point)) {
        nodesAlive();
        if (mNode != nullptr) {
            if (auto* parent = dynamic_cast<KT_ViewControl*>(mNode->getParent())) {
                mNode = parent;
                mScroll = 0;
            }
        }
        return false;
    }
    KT_ViewControl* item = itemUnder(point);
    if (item == nullptr)
        return false;
    KT_STD::debugPrint("TOUCH %s", item->getName());
    KT_ViewMan* viewMan = editorViewMan();
    const float x = point.x - mBounds.x;
    if (x > mBounds.w - float(mRowHeight) && item->getFirstChild() != nullptr) {
        mNode = item;
        mScroll = 0;
        return false;
    }
    if (x < float(mRowHeight)) {
        const bool wasHidden = treeGraphHidden(*item);
        treeGraphSetHidden(*item, !wasHidden);
        mPaintMode = wasHidden ? k_TreeViewPaintMode_Show : k_TreeViewPaintMode_Hide;
        return true;
    }
    const bool shift = (modifiers & kShift) != 0;
    if (treeGraphSelected(*item)) {
        if (shift) {
            if (viewMan != nullptr)
                viewMan->selectControl(item, false);
            item->redrawSelf();
            mPaintMode = k_TreeViewPaintMode_Deselect;
        } else {
            mPaintMode = k_TreeViewPaintMode_Move;
            mDragY = point.y;
            mDragItem = item;
        }
        return true;
    }
    if (shift) {
        mPaintMode = k_TreeViewPaintMode_Select;
    } else {
        if (viewMan != nullptr)
            viewMan->selectControl(nullptr, false);
        mPaintMode = k_TreeViewPaintMode_Move;
        mDragY = point.y;
        mDragItem = item;
    }
    selectItem(item);
    return true;
}

void KT_View_TreeGraph::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    KT_STD::debugPrint("KT_View_TreeGraph::mouseDrag");
    const float x = point.x - mBounds.x;
    if (x < 0.f || x > mBounds.w)
        return;
    if (isHeader(point)) {
        mouseWheel(1, 0);
        return;
    }
    KT_ViewControl* item = itemUnder(point);
    if (item == nullptr) {
        mouseWheel(-1, 0);
        return;
    }
    switch (mPaintMode) {
    case k_TreeViewPaintMode_Hide:
        treeGraphSetHidden(*item, true);
        break;
    case k_TreeViewPaintMode_Show:
        treeGraphSetHidden(*item, false);
        break;
    case k_TreeViewPaintMode_Select:
        KT_STD::debugPrint("k_TreeViewPaintMode_Select");
        if (!treeGraphSelected(*item)) {
            KT_STD::debugPrint("yep");
            selectItem(item);
        }
        break;
    case k_TreeViewPaintMode_Deselect:
        if (treeGraphSelected(*item)) {
            if (KT_ViewMan* viewMan = editorViewMan())
                viewMan->selectControl(item, false);
            item->redrawSelf();
        }
        break;
    case k_TreeViewPaintMode_Move:
        mDragY = point.y;
        break;
    default:
        break;
    }
    redrawSelf();
}

void KT_View_TreeGraph::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    const float x = point.x - mBounds.x;
    if (x >= 0.f && x <= mBounds.w) {
        if (isHeader(point)) {
            mouseWheel(1, 0);
            mPaintMode = k_TreeViewPaintMode_Hide;
            mDragItem = nullptr;
            return;
        }
        KT_ViewControl* item = itemUnder(point);
        if (item == nullptr) {
            mouseWheel(-1, 0);
            mPaintMode = k_TreeViewPaintMode_Hide;
            mDragItem = nullptr;
            return;
        }
        nodesAlive();
        if (mPaintMode == k_TreeViewPaintMode_Move && mDragItem != nullptr) {
            if (item == mDragItem) {
                KT_STD::debugPrint("on same!");
            } else if (item->getParent() != mDragItem->getParent()) {
                // Only siblings are reordered: a move across parents could hang a control
                // inside its own subtree.
                KT_STD::debugPrint("TreeGraph: %s is not a sibling, not moved", item->getName());
            } else {
                const float position
                    = (mDragY - (float(mHeaderHeight) + mBounds.y)) / float(mRowHeight);
                const float fraction = position - std::floor(position);
                if (fraction < 0.5f) {
                    KT_STD::debugPrint("inserting before %s", item->getName());
                    mDragItem->insertBefore(item);
                } else {
                    KT_STD::debugPrint("inserting after %s", item->getName());
                    mDragItem->insertAfter(item);
                }
            }
        }
    }
    mPaintMode = k_TreeViewPaintMode_Hide;
    mDragItem = nullptr;
    redrawSelf();
    if (mNode != nullptr)
        mNode->redrawSelf();
}
