// A control in the editor's edit mode: the selection chain, edit records and deletes, the
// edit-mode press, drag and release, and the edit tools' scale, alignment and searches.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

/** Modifier bits of presses. */
constexpr uint32_t kEditContext = 2;
constexpr uint32_t kEditAlt = 8;
/** Selection chains and subtrees walked at most (a runaway chain stops there). */
constexpr int32_t kMaxEditVisits = 1 << 20;
/** Longest selection chain followed; a chain linked into a loop stops there. */
constexpr int32_t kMaxSelectionChain = 1 << 16;

/** Bounds records for `control`, its subtree when asked and its later siblings when asked. */
void pushBoundsRecords(KT_ViewMan& viewMan, KT_ViewControl* control, const char* name, bool resize,
    bool childrenToo, bool siblingsToo, int32_t& visits)
{
    for (KT_ViewControl* c = control; c != nullptr && visits < kMaxEditVisits;
         c = siblingsToo ? nextControlAfter(c) : nullptr) {
        ++visits;
        viewMan.addUndoObject(std::make_unique<KT_ViewControl_BoundsUndo>(name, c, resize));
        if (childrenToo)
            if (KT_ViewControl* child = firstControlFrom(c->getFirstChild()))
                pushBoundsRecords(viewMan, child, name, resize, true, true, visits);
    }
}

/** A step for each control of a chain, from a lambda. */
template <typename Step> struct StepVisitor final : KT_ControlEditing::Visitor {
    explicit StepVisitor(Step& s)
        : step(s)
    {
    }
    void visit(KT_ViewControl& control) override { step(control); }
    Step& step;
};

template <typename Step> void followSelectionWith(KT_ViewControl& start, Step step)
{
    StepVisitor<Step> visitor(step);
    KT_ControlEditing(start).followSelection(visitor);
}

} // namespace

// ---- selection chain ---------------------------------------------------------------------------

KT_ViewControl* KT_ControlEditing::getNextSelected() const
{
    return mControl.mNextSelected;
}

void KT_ControlEditing::setNextSelected(KT_ViewControl* next)
{
    mControl.mNextSelected = next;
}

void KT_ControlEditing::visit(Visitor& visitor)
{
    visitor.visit(mControl);
    KT_ViewControl* current = &mControl;
    for (int32_t n = 0; n < kMaxSelectionChain; ++n) {
        KT_ViewControl* next = current->mNextSelected;
        if (next == nullptr || next == &mControl)
            return;
        visitor.visit(*next);
        current = next;
    }
    KT_STD::debugPrint("selection chain of %s does not end", mControl.getName());
}

void KT_ControlEditing::followSelection(Visitor& visitor)
{
    KT_ViewControl* current = &mControl;
    for (int32_t n = 0; n < kMaxSelectionChain; ++n) {
        if ((current->getControlFlags() & kCtlSelected) == 0)
            return;
        KT_ViewControl* next = current->mNextSelected;
        if (next == nullptr || next == &mControl)
            return;
        visitor.visit(*next);
        current = next;
    }
    KT_STD::debugPrint("selection chain of %s does not end", mControl.getName());
}

// ---- edit records and deletes ------------------------------------------------------------------

void KT_ControlEditing::pushEditUndo(
    const char* name, int32_t kind, bool childrenToo, bool siblingsToo)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    if (viewMan == nullptr)
        return;
    int32_t visits = 0;
    if (kind == kEditUndoDelete) {
        // Only the controls named go; their subtrees go with them.
        for (KT_ViewControl* c = &mControl; c != nullptr && visits < kMaxEditVisits;
             c = c->mNextSelected) {
            ++visits;
            if (c->getParentControl() != nullptr && !c->isDisposed())
                viewMan->addUndoObject(std::make_unique<KT_ViewControl_DeleteUndo>(name, c));
        }
        return;
    }
    if (kind != kEditUndoBounds && kind != kEditUndoPosition)
        return;
    for (KT_ViewControl* c = &mControl; c != nullptr && visits < kMaxEditVisits;
         c = c->mNextSelected)
        pushBoundsRecords(
            *viewMan, c, name, kind == kEditUndoBounds, childrenToo, siblingsToo, visits);
}

void KT_ControlEditing::deleteControl()
{
    if (mControl.getParentControl() == nullptr) {
        KT_STD::debugPrint("%s: a control without parent is not deleted", mControl.getName());
        return;
    }
    pushEditUndo("delete control", kEditUndoDelete, false, false);
}

void KT_ControlEditing::setDisposeFlag(bool on, bool siblingsToo)
{
    int32_t visits = 0;
    // Iterative over the subtree: a deep tree does not grow the stack.
    std::vector<KT_ViewControl*> pending;
    for (KT_ViewControl* c = &mControl; c != nullptr;
         c = siblingsToo ? nextControlAfter(c) : nullptr)
        pending.push_back(c);
    while (!pending.empty() && visits < kMaxEditVisits) {
        KT_ViewControl* c = pending.back();
        pending.pop_back();
        ++visits;
        const uint32_t flags = c->getControlFlags();
        c->setControlFlags(on ? (flags | kCtlDisposed) : (flags & ~uint32_t(kCtlDisposed)));
        for (KT_ViewControl* child = firstControlFrom(c->getFirstChild()); child != nullptr;
             child = nextControlAfter(child))
            pending.push_back(child);
    }
}

// ---- edit-mode input ---------------------------------------------------------------------------

void KT_ControlEditing::showBoundsInInfoLine()
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    if (!mControl.isInEditMode() || viewMan == nullptr)
        return;
    KT_InfoLine* line = viewMan->getInfoLine(1);
    if (line == nullptr)
        return;
    const KT_Rect& bounds = mControl.mBounds;
    line->owner = &mControl;
    std::snprintf(line->label, sizeof(line->label), "%s", "Bounds");
    std::snprintf(line->text, sizeof(line->text), "x/y %.0f/%.0f w/h %.0fx%.0f", double(bounds.x),
        double(bounds.y), double(bounds.w), double(bounds.h));
    viewMan->postInfoLine(1, true);
}

bool KT_ControlEditing::press(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    uint32_t& flags = mControl.mControlFlags;
    flags &= ~uint32_t(KT_ViewControl::kDragBits);
    if ((modifiers & kEditContext) != 0) {
        // With Alt the context click opens the root's menu (grid, cloning, "save changes")
        // from anywhere: a skin's panes may cover the whole root.
        KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootPane() : nullptr;
        if ((modifiers & kEditAlt) != 0 && root != nullptr)
            root->buildEditMenu(point, true);
        else
            mControl.buildEditMenu(point, true);
        return false;
    }
    if ((flags & kCtlEditMouse) != 0)
        mControl.mouseDown(point, modifiers);
    showBoundsInInfoLine();
    if ((flags & kCtlLocked) != 0)
        return false;
    mControl.mDragStartBounds = mControl.mBounds;
    // The records cover the whole selection when this control belongs to it.
    KT_ViewControl* first = &mControl;
    if ((flags & kCtlSelected) != 0 && viewMan != nullptr && viewMan->getSelectionHead() != nullptr)
        first = viewMan->getSelectionHead();
    const bool liveScale = viewMan == nullptr || viewMan->getLiveScale();
    if ((flags & kCtlNoResize) == 0 && liveScale) {
        using Ctl = KT_ViewControl;
        static constexpr uint32_t kEdges[] = { Ctl::kDragLeft | Ctl::kDragTop, Ctl::kDragTop,
            Ctl::kDragTop | Ctl::kDragRight, Ctl::kDragRight, Ctl::kDragRight | Ctl::kDragBottom,
            Ctl::kDragBottom, Ctl::kDragBottom | Ctl::kDragLeft, Ctl::kDragLeft };
        const int32_t handle = mControl.mBounds.handleAt(point);
        if (handle >= 0 && handle < 8) {
            KT_ControlEditing(*first).pushEditUndo("resize", kEditUndoBounds, false, false);
            flags |= kEdges[handle];
            return true;
        }
    }
    KT_ControlEditing(*first).pushEditUndo("move", kEditUndoPosition, false, false);
    flags |= kCtlDragMove;
    return true;
}

void KT_ControlEditing::drag(const KT_Point& point)
{
    using Ctl = KT_ViewControl;
    KT_ViewMan* viewMan = mControl.editorViewMan();
    const KT_Point d { point.x - mControl.mPressPoint.x, point.y - mControl.mPressPoint.y };
    auto snapped = [viewMan](KT_Point p) {
        KT_Point delta {};
        if (viewMan != nullptr && viewMan->snapToGrid(p, delta)) {
            p.x += delta.x;
            p.y += delta.y;
        }
        return p;
    };
    const KT_Rect& start = mControl.mDragStartBounds;
    const KT_Rect& bounds = mControl.mBounds;
    const uint32_t drag = mControl.mControlFlags & Ctl::kDragBits;
    if ((drag & kCtlDragMove) != 0) {
        const KT_Point origin = snapped({ start.x + d.x, start.y + d.y });
        mControl.moveBy(origin.x - bounds.x, origin.y - bounds.y, false, true);
    }
    const KT_Point nearCorner = snapped({ start.x + d.x, start.y + d.y });
    const KT_Point farCorner = snapped({ start.x + start.w + d.x, start.y + start.h + d.y });
    if ((drag & Ctl::kDragLeft) != 0)
        mControl.resizeBy(bounds.x - nearCorner.x, 0.f, 0.f, 0.f, true);
    if ((drag & Ctl::kDragTop) != 0)
        mControl.resizeBy(0.f, bounds.y - nearCorner.y, 0.f, 0.f, true);
    if ((drag & Ctl::kDragRight) != 0)
        mControl.resizeBy(0.f, 0.f, farCorner.x - (bounds.x + bounds.w), 0.f, true);
    if ((drag & Ctl::kDragBottom) != 0)
        mControl.resizeBy(0.f, 0.f, 0.f, farCorner.y - (bounds.y + bounds.h), true);
    showBoundsInInfoLine();
}

void KT_ControlEditing::release()
{
    mControl.mControlFlags &= ~uint32_t(KT_ViewControl::kDragBits);
}

// ---- edit tools' geometry ----------------------------------------------------------------------

void KT_ControlEditing::scaleBy(float sx, float sy, bool siblingsToo, bool alongSelection)
{
    KT_Rect& bounds = mControl.mBounds;
    mControl.redrawSelf();
    bounds.w *= sx;
    bounds.h *= sy;
    // Each child scales with its subtree, then moves so that it keeps its place in proportion.
    for (KT_ViewControl* child = firstControlFrom(mControl.getFirstChild()); child != nullptr;
         child = nextControlAfter(child)) {
        KT_ControlEditing(*child).scaleBy(sx, sy, false, false);
        child->moveBy((sx - 1.f) * (child->mBounds.x - bounds.x),
            (sy - 1.f) * (child->mBounds.y - bounds.y), false, false);
    }
    if (siblingsToo)
        for (KT_ViewControl* next = nextControlAfter(&mControl); next != nullptr;
             next = nextControlAfter(next))
            KT_ControlEditing(*next).scaleBy(sx, sy, false, false);
    if (alongSelection)
        followSelectionWith(mControl,
            [&](KT_ViewControl& c) { KT_ControlEditing(c).scaleBy(sx, sy, false, false); });
    mControl.boundsChanged();
    mControl.redrawSelf();
}

void KT_ControlEditing::alignBounds(const KT_Rect& rect, int32_t code, bool alongSelection)
{
    const KT_Rect& bounds = mControl.mBounds;
    KT_Rect placed = bounds;
    placed.alignTo(rect, code);
    mControl.moveBy(placed.x - bounds.x, placed.y - bounds.y, false, false);
    if (alongSelection)
        followSelectionWith(mControl,
            [&](KT_ViewControl& c) { KT_ControlEditing(c).alignBounds(rect, code, false); });
}

void KT_ControlEditing::getEditBounds(const KT_ViewControl& control, KT_Rect& out, bool accumulate)
{
    if (!accumulate)
        out = control.mBounds;
    // Later siblings in a loop, children by recursion.
    for (const KT_ViewControl* c = &control; c != nullptr;
         c = accumulate ? nextControlAfter(c) : nullptr) {
        if (accumulate)
            out.unite(c->mBounds);
        if (c->isInEditMode())
            if (const KT_ViewControl* child = firstControlFrom(c->getFirstChild()))
                getEditBounds(*child, out, true);
    }
}

KT_ViewControl* KT_ControlEditing::getControlInRect(const KT_Rect& rect, bool relative)
{
    if (relative)
        KT_STD::debugPrint("getControlInRect RELATIVE");
    for (KT_ViewControl* c = &mControl; c != nullptr; c = nextControlAfter(c)) {
        if (!c->isVisible())
            continue;
        KT_Rect area = c->mBounds;
        if (c->isInEditMode())
            getEditBounds(*c, area, false);
        if (!area.touches(rect))
            continue;
        KT_ViewControl* child = firstControlFrom(c->getFirstChild());
        KT_ViewControl* inChild
            = child != nullptr ? KT_ControlEditing(*child).getControlInRect(rect, false) : nullptr;
        return inChild != nullptr ? inChild : c;
    }
    return nullptr;
}

void KT_ControlEditing::followPrototypeResize(const KT_ViewControl* prototype, const float* deltas)
{
    if (prototype == nullptr || deltas == nullptr || prototype != mControl.mPrototype
        || (mControl.mControlFlags & kCtlSelected) != 0)
        return;
    mControl.resizeBy(deltas[0], deltas[1], deltas[2], deltas[3], false);
}
