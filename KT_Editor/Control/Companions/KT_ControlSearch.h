#pragma once
/**
 * `KT_ControlSearch`: the searches that start at one control, apart from the control itself. The
 * priority rule of the hit test (which of two overlapping controls a point finds, by priority and
 * by the place in the view manager's priority list), the control below a point among the earlier
 * siblings, the controls of a type in a tree, and the rack a control sits in.
 *
 * The hit test itself is the control's (`getControlInPoint`, and the `hitTest` hook types
 * override); it asks the rule here. A `KT_ControlSearch` is made on the stack for one call and
 * holds nothing but the control it starts from.
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <vector>

class KT_ViewControl;

class KT_ControlSearch {
public:
    explicit KT_ControlSearch(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** The candidate the control hands to its next sibling when asked with `candidate`: itself
     *  when shown and holding the point, unless the candidate ranks above it. */
    KT_ViewControl* handOnCandidate(const KT_Point& point, KT_ViewControl* candidate);
    /** `control`'s place in the view manager's priority list (the later place wins among equal
     *  priorities); -1 when not listed or without a view manager. */
    int32_t priorityOrder(const KT_ViewControl* control) const;
    /** Among the earlier siblings (nearest first), the first shown one holding the point. */
    KT_ViewControl* getControlBelow(const KT_Point& point) const;
    /** Appends the control, its subtree and its later siblings whose type name is `typeName`. */
    void findControlsByType(const char* typeName, std::vector<KT_ViewControl*>& list);
    /** The nearest parent of type "Rack"; null at a parent without type record. */
    KT_ViewControl* findParentRack() const;

private:
    KT_ViewControl& mControl;
};
