// Double clicks: the window has no double-click events of its own, so two mouse-downs at the
// same point within the double-click time make one.

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"

bool KT_ViewMan::handleWindowMouseDown(const KT_Point& p, uint32_t modifiers, int64_t timeMs)
{
    const int64_t since = timeMs - mLastClickTime;
    if (mHasLastClick && p.x == mLastClickPoint.x && p.y == mLastClickPoint.y && since >= 0
        && since <= kDoubleClickMs) {
        // The remembered click stays: a third click soon after the first is a double click too.
        handleDoubleClick(p, modifiers);
        return false;
    }
    mHasLastClick = true;
    mLastClickPoint = p;
    mLastClickTime = timeMs;
    const bool tracking = handleMouseDown(p, modifiers);
    // A menu the press opened holds the pointer now (its release goes to the menu): the
    // control's gesture ends here, where it began, and nothing drags.
    if (tracking && mMenus->isPending()) {
        handleMouseUp(p);
        return false;
    }
    return tracking;
}
