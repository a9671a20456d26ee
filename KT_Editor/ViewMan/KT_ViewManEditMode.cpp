// The view manager's edit-mode switches: construction history, live scale, first click, editing
// versus check-out, and the keyboard-control preference.

#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstring>

void KT_ViewMan::setLiveScale(bool on)
{
    if (mLiveScale == on)
        return;
    mLiveScale = on;
    // The handles of the selection appear or go.
    invalidateRect(nullptr);
}

void KT_ViewMan::setEditingActive(bool on)
{
    mEditMode = on;
    // Controls added without a parent sit beside the root: they switch with it.
    for (KT_Tree* node = mRootControl; node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            control->setEditFlag(on);
    // Timers of controls run only outside edit mode.
    rebuildTimerChain();
    invalidateRect(nullptr);
}

bool KT_ViewMan::isKeyControlEnabled()
{
    const char* value = getPreferenceValue("AllViews", "KeyControl", 0);
    return value != nullptr && std::strcmp(value, "YES") == 0;
}
