// The view manager's edit-mode switches: construction history, live scale, first click, editing
// versus check-out, and the keyboard-control preference; the selection, and the controls the
// user's delete takes out of the tree and undo puts back.

#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ControlWalk.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KantilFrame/Base/KT_STD.h"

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

// ---- the selection
// -------------------------------------------------------------------------------

void KT_ViewMan::rebuildSelection()
{
    mSelectionHead = nullptr;
    KT_ViewControl* last = nullptr;
    if (mRootPane == nullptr)
        return;
    KT_ControlWalk::walk(
        mRootPane->getFirstChild(),
        [&](KT_ViewControl& c) {
            KT_ControlEditing(c).setNextSelected(nullptr);
            if ((c.getControlFlags() & kCtlSelected) == 0)
                return;
            if (last == nullptr)
                mSelectionHead = &c;
            else
                KT_ControlEditing(*last).setNextSelected(&c);
            last = &c;
        },
        false);
}

void KT_ViewMan::clearSelection()
{
    if (mRootPane != nullptr)
        KT_ControlWalk::walk(
            mRootPane->getFirstChild(),
            [](KT_ViewControl& c) { KT_ControlWalk::setSelected(c, false); }, false);
    rebuildSelection();
}

bool KT_ViewMan::hasMultiSelection() const
{
    return mSelectionHead != nullptr
        && KT_ControlEditing(*mSelectionHead).getNextSelected() != nullptr;
}

void KT_ViewMan::selectControl(KT_ViewControl* control, bool select)
{
    if (control == nullptr) {
        clearSelection();
        return;
    }
    if (!control->isMutable()) {
        KT_STD::debugPrint("Can't select immutable control");
        return;
    }
    if ((control->getControlFlags() & (kCtlLocked | kCtlNoLockItem)) != 0 || control == mRootPane)
        return;
    KT_ControlWalk::setSelected(*control, select);
    rebuildSelection();
}

void KT_ViewMan::setEditMode(bool on)
{
    KT_ViewControl* first
        = mRootPane != nullptr ? firstControlFrom(mRootPane->getFirstChild()) : nullptr;
    const bool already = first != nullptr ? first->isInEditMode() == on : mEditMode == on;
    if (already) {
        mEditMode = on;
        return;
    }
    setEditingActive(on);
}

// ---- deleted and restored controls --------------------------------------------------------------

void KT_ViewMan::detachControl(KT_ViewControl* control)
{
    if (control == nullptr || control == mRootPane || control == mEditRoot
        || control == mRootControl)
        return;
    control->redrawSelf();
    forgetControls(control, false);
    unregisterPriorityControl(control);
    mSkinLoader->forgetControls(control);
    for (KT_InfoLine& line : mInfoLines)
        if (line.owner == control)
            line.owner = nullptr;
    mTimerChain = nullptr;
    control->unlink();
    rebuildTimerChain();
}

void KT_ViewMan::reattachControl(KT_ViewControl* control)
{
    if (control == nullptr)
        return;
    if (control->getPriority() > 0)
        registerPriorityControl(control, true, 0);
    mTimerChain = nullptr;
    rebuildTimerChain();
    control->redrawSelf();
}
