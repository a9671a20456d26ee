// The control base's geometry: moves, resizes, scales and alignments of controls with their
// subtrees (and, in edit mode, along the selection chain), the bounds a control shows and edits,
// and the hit test that finds the control under a point (its priority rule and the other searches
// are `KT_ControlSearch`'s; the rubber-band search is `KT_ControlEditing`'s).

#include "KT_Editor/Control/KT_ViewControl.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlSearch.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstring>
#include <vector>

namespace {

/** How deep resizes may pass from a prototype to its copies and on to theirs. */
constexpr int32_t kMaxPrototypeDepth = 32;
int32_t gPrototypeDepth = 0;

/** Runs `step` on each control of the selection chain after `start` (`KT_ControlEditing`). */
template <typename Step> void followSelection(KT_ViewControl* start, Step step)
{
    struct StepVisitor final : KT_ControlEditing::Visitor {
        explicit StepVisitor(Step& s)
            : step(s)
        {
        }
        void visit(KT_ViewControl& control) override { step(control); }
        Step& step;
    } visitor(step);
    KT_ControlEditing(*start).followSelection(visitor);
}

} // namespace

// ---- bounds ------------------------------------------------------------------------------------

void KT_ViewControl::setBounds(const KT_Rect& bounds)
{
    redrawSelf();
    mBounds = bounds;
    redrawSelf();
}

float KT_ViewControl::getRelativeX() const
{
    const KT_ViewControl* parent = getParentControl();
    return parent != nullptr ? mBounds.x - parent->mBounds.x : mBounds.x;
}

float KT_ViewControl::getRelativeY() const
{
    const KT_ViewControl* parent = getParentControl();
    return parent != nullptr ? mBounds.y - parent->mBounds.y : mBounds.y;
}

void KT_ViewControl::offsetTree(float dx, float dy)
{
    mBounds.x += dx;
    mBounds.y += dy;
    for (KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
         child = nextControlAfter(child))
        child->offsetTree(dx, dy);
    boundsChanged();
}

KT_Rect KT_ViewControl::getVisibleBounds() const
{
    if (isInEditMode()) {
        KT_Rect edit;
        KT_ControlEditing::getEditBounds(*this, edit, false);
        return edit;
    }
    const KT_ViewControl* parent = getParentControl();
    if (parent == nullptr)
        return mBounds;
    KT_Rect visible = getEffectBounds();
    if (parent->isContainer()) {
        visible.intersect(parent->mBounds);
        if (visible.w <= 0.f || visible.h <= 0.f)
            return { mBounds.x, mBounds.y, 0.f, 0.f };
    }
    return visible;
}

// ---- moves, resizes, scales --------------------------------------------------------------------

void KT_ViewControl::moveBy(float dx, float dy, bool siblingsToo, bool alongSelection)
{
    // The old place repaints first, the new one after (both only while shown).
    redrawSelf();
    mBounds.x += dx;
    mBounds.y += dy;
    if (KT_ViewControl* child = firstControlFrom(getFirstChild()))
        child->moveBy(dx, dy, true, false);
    boundsChanged();
    redrawSelf();
    // Later siblings in a loop, each by its own override: long chains cost no stack depth.
    if (siblingsToo)
        for (KT_ViewControl* next = nextControlAfter(this); next != nullptr;
             next = nextControlAfter(next))
            next->moveBy(dx, dy, false, false);
    if (alongSelection)
        followSelection(this, [&](KT_ViewControl& c) { c.moveBy(dx, dy, false, false); });
}

void KT_ViewControl::moveTo(const KT_Point& origin, bool alongSelection)
{
    moveBy(origin.x - mBounds.x, origin.y - mBounds.y, false, alongSelection);
}

void KT_ViewControl::resizeBy(float left, float top, float right, float bottom, bool alongSelection)
{
    redrawSelf();
    mBounds.x -= left;
    mBounds.y -= top;
    mBounds.w += left + right;
    mBounds.h += top + bottom;
    if (mBounds.w < kMinEditSize)
        mBounds.w = kMinEditSize;
    if (mBounds.h < kMinEditSize)
        mBounds.h = kMinEditSize;
    if (alongSelection)
        followSelection(
            this, [&](KT_ViewControl& c) { c.resizeBy(left, top, right, bottom, false); });
    redrawSelf();
    if (mViewMan != nullptr && mViewMan->getConstructionHistory()) {
        // The copies made from this control resize alike (and theirs after them).
        if (gPrototypeDepth < kMaxPrototypeDepth) {
            ++gPrototypeDepth;
            float deltas[4] = { left, top, right, bottom };
            sendMessage(kObjControl, kMsgPrototypeResized, 0, deltas);
            --gPrototypeDepth;
        } else {
            KT_STD::debugPrint("%s: copies of copies nest too deep to follow", getName());
        }
    }
    boundsChanged();
}

// ---- hit testing -------------------------------------------------------------------------------

KT_ViewControl* KT_ViewControl::getControlInPoint(
    const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    // Later siblings lie on top and are asked first, each with the candidate the controls
    // before it hand on. The candidates are worked out front to back, the answers back to front.
    std::vector<KT_ViewControl*> chain;
    std::vector<KT_ViewControl*> candidates;
    KT_ViewControl* handed = candidate;
    for (KT_ViewControl* c = this; c != nullptr; c = nextControlAfter(c)) {
        chain.push_back(c);
        candidates.push_back(handed);
        handed = KT_ControlSearch(*c).handOnCandidate(point, handed);
    }
    for (size_t i = chain.size(); i-- > 0;)
        if (KT_ViewControl* hit = chain[i]->hitTest(point, relative, candidates[i]))
            return hit;
    return nullptr;
}

KT_ViewControl* KT_ViewControl::hitTest(
    const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    if (!isVisible())
        return nullptr;
    if (relative)
        KT_STD::debugPrint("getControlInPoint RELATIVE");
    const bool inside = mBounds.contains(point);
    KT_ViewControl* firstChild = firstControlFrom(getFirstChild());
    if (!inside && (firstChild == nullptr || !isInEditMode()))
        return nullptr;
    const int32_t p = mPriority;
    const int32_t f = candidate != nullptr ? candidate->mPriority : 0;
    const KT_ControlSearch search(*this);
    if (!isInEditMode() && p != 0 && f >= p
        && !(f == p && search.priorityOrder(candidate) < search.priorityOrder(this)))
        return nullptr;

    KT_ViewControl* found = nullptr;
    if (firstChild != nullptr) {
        found = firstChild->getControlInPoint(point, relative, nullptr);
    } else if (p == 0) {
        // A priority control lying over a plain one wins where it ranks above the container.
        const KT_ViewControl* parent = getParentControl();
        if (parent != nullptr && candidate != nullptr) {
            const int32_t q = parent->mPriority;
            if (q < f || (q == f && search.priorityOrder(parent) < search.priorityOrder(candidate)))
                found = candidate;
        }
    }
    return inside && found == nullptr ? this : found;
}
