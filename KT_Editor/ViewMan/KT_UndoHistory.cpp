// The editor's undo history: the pending group of the running gesture, the kept steps (done ones
// first, then the undone ones), undo and redo, and the buttons that show whether either is
// possible.

#include "KT_Editor/ViewMan/KT_UndoHistory.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <memory>

KT_UndoHistory::KT_UndoHistory(KT_ViewMan& owner)
    : mOwner(owner)
{
}

void KT_UndoHistory::add(std::unique_ptr<KT_UndoObject> record)
{
    if (record == nullptr)
        return;
    if (mPending == nullptr)
        mPending = std::make_unique<KT_UndoGroup>();
    mPending->add(std::move(record));
}

int32_t KT_UndoHistory::getUndoStepIndex() const
{
    // The last of the leading run of done steps.
    int32_t step = -1;
    for (size_t i = 0; i < mSteps.size() && mSteps[i]->isDone(); ++i)
        step = int32_t(i);
    return step;
}

int32_t KT_UndoHistory::getRedoStepIndex() const
{
    for (size_t i = 0; i < mSteps.size(); ++i)
        if (!mSteps[i]->isDone())
            return int32_t(i);
    return -1;
}

void KT_UndoHistory::commit()
{
    mKeyMoveDeferred = false;
    mGestureDeferred = false;
    std::unique_ptr<KT_UndoGroup> group = std::move(mPending);
    if (group == nullptr)
        return;
    if (group->end()) {
        // A new change ends every branch that was undone.
        const int32_t redo = getRedoStepIndex();
        if (redo >= 0)
            mSteps.erase(mSteps.begin() + redo, mSteps.end());
        mSteps.push_back(std::move(group));
        while (mSteps.size() > kSteps)
            mSteps.pop_front();
    } else {
        KT_STD::debugPrint("undoObject %s reports invalid!", group->name());
    }
    updateButtons();
}

void KT_UndoHistory::walk(int32_t step, bool forward)
{
    if (step < 0)
        return;
    KT_UndoGroup& group = *mSteps[size_t(step)];
    // Each record puts its own control back: resizes must not reach the copies twice.
    const bool sync = mOwner.getConstructionHistory();
    if (group.size() > 1)
        mOwner.setConstructionHistory(false);
    if (forward)
        group.redo();
    else
        group.undo();
    mOwner.setConstructionHistory(sync);
}

void KT_UndoHistory::undo()
{
    KT_STD::debugPrint("undo!");
    if (mKeyMoveDeferred)
        commit();
    walk(getUndoStepIndex(), false);
    if (mOwner.hasDirtyRects())
        mOwner.redraw(nullptr);
    updateButtons();
}

void KT_UndoHistory::redo()
{
    KT_STD::debugPrint("redo!");
    if (mKeyMoveDeferred)
        commit();
    walk(getRedoStepIndex(), true);
    if (mOwner.hasDirtyRects())
        mOwner.redraw(nullptr);
    updateButtons();
}

void KT_UndoHistory::flush()
{
    KT_STD::debugPrint("flushing Undo History");
    mPending.reset();
    mSteps.clear();
    updateButtons();
}

void KT_UndoHistory::forget(const KT_ViewControl* subtree)
{
    if (mPending != nullptr && (subtree == nullptr || mPending->refersTo(subtree)))
        mPending.reset();
    for (auto it = mSteps.begin(); it != mSteps.end();)
        it = subtree == nullptr || (*it)->refersTo(subtree) ? mSteps.erase(it) : it + 1;
}

void KT_UndoHistory::updateButtons()
{
    KT_ViewControl* root = mOwner.getRootControl();
    if (root == nullptr)
        return;
    const struct {
        const char* button;
        const char* highlight;
        bool possible;
    } buttons[] = {
        { "UndoButton", "UndoHighlight", getUndoStepIndex() >= 0 },
        { "RedoButton", "RedoHighlight", getRedoStepIndex() >= 0 },
    };
    for (const auto& b : buttons) {
        KT_ViewControl* control = findControlByName(root, b.button);
        if (control == nullptr || control->getNumGraphicSlots() == 0)
            continue;
        if (!b.possible)
            control->setGraphic(nullptr, 0);
        else if (KT_Graphic* highlight = mOwner.findGraphic(b.highlight))
            control->setGraphic(highlight, 0);
        control->redrawSelf();
    }
}
