#pragma once
/**
 * Small walks over the control tree that the view manager, its skin loader and its event router
 * share: whether a control lies inside a subtree, a control's first child control, a control's
 * selection mark, and a bounded depth-first walk.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

namespace KT_ControlWalk {

/** Controls a walk looks at, at most (a runaway tree stops there). */
constexpr int32_t kMaxVisits = 1 << 20;

inline bool isInside(const KT_ViewControl* control, const KT_ViewControl* subtree)
{
    for (const KT_Tree* node = control; node != nullptr; node = node->getParent())
        if (node == subtree)
            return true;
    return false;
}

/** The first child of `parent` that is a control, or null. */
inline KT_ViewControl* firstChildControl(const KT_ViewControl* parent)
{
    if (parent == nullptr)
        return nullptr;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            return control;
    return nullptr;
}

/** Sets or clears the selection mark and redraws when it changes. */
inline void setSelected(KT_ViewControl& control, bool selected)
{
    const uint32_t flags = control.getControlFlags();
    const uint32_t next = selected ? flags | kCtlSelected : flags & ~uint32_t(kCtlSelected);
    if (next == flags)
        return;
    control.setControlFlags(next);
    control.redrawSelf();
}

/** Depth first: the control, its subtree, then its later siblings. */
template <typename Visit> void walk(KT_Tree* start, Visit visit, bool visibleOnly)
{
    int32_t visits = 0;
    struct Walker {
        Visit& visit;
        bool visibleOnly;
        int32_t& visits;
        void run(KT_Tree* node)
        {
            for (; node != nullptr && visits < kMaxVisits; node = node->getNextSibling()) {
                ++visits;
                auto* control = dynamic_cast<KT_ViewControl*>(node);
                if (control != nullptr && visibleOnly && !control->isVisible())
                    continue;
                if (control != nullptr)
                    visit(*control);
                run(node->getFirstChild());
            }
        }
    };
    Walker { visit, visibleOnly, visits }.run(start);
}

} // namespace KT_ControlWalk
