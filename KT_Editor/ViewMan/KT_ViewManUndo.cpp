// The view manager's undo history: the pending group of the running gesture, the kept steps
// (done ones first, then the undone ones), undo and redo, and the buttons that show whether
// either is possible.

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <memory>

void KT_ViewMan::addUndoObject(std::unique_ptr<KT_UndoObject> record)
{
    if (record == nullptr)
        return;
    if (mPendingUndo == nullptr)
        mPendingUndo = std::make_unique<KT_UndoGroup>();
    mPendingUndo->add(std::move(record));
}

int32_t KT_ViewMan::getUndoStepIndex() const
{
    // The last of the leading run of done steps.
    int32_t step = -1;
    for (size_t i = 0; i < mUndoHistory.size() && mUndoHistory[i]->isDone(); ++i)
        step = int32_t(i);
    return step;
}

int32_t KT_ViewMan::getRedoStepIndex() const
{
    for (size_t i = 0; i < mUndoHistory.size(); ++i)
        if (!mUndoHistory[i]->isDone())
            return int32_t(i);
    return -1;
}

void KT_ViewMan::commitUndo()
{
    mKeyMoveDeferred = false;
    mGestureDeferred = false;
    std::unique_ptr<KT_UndoGroup> group = std::move(mPendingUndo);
    if (group == nullptr)
        return;
    if (group->end()) {
        // A new change ends every branch that was undone.
        const int32_t redo = getRedoStepIndex();
        if (redo >= 0)
            mUndoHistory.erase(mUndoHistory.begin() + redo, mUndoHistory.end());
        mUndoHistory.push_back(std::move(group));
        while (mUndoHistory.size() > kUndoSteps)
            mUndoHistory.pop_front();
    } else {
        KT_STD::debugPrint("undoObject %s reports invalid!", group->name());
    }
    updateUndoButtons();
}

void KT_ViewMan::undo()
{
    KT_STD::debugPrint("undo!");
    if (mKeyMoveDeferred)
        commitUndo();
    const int32_t step = getUndoStepIndex();
    if (step >= 0) {
        KT_UndoGroup& group = *mUndoHistory[size_t(step)];
        // Each record puts its own control back: resizes must not reach the copies twice.
        const bool sync = mConstructionHistory;
        if (group.size() > 1)
            mConstructionHistory = false;
        group.undo();
        mConstructionHistory = sync;
    }
    if (mHasDirty)
        redraw(nullptr);
    updateUndoButtons();
}

void KT_ViewMan::redo()
{
    KT_STD::debugPrint("redo!");
    if (mKeyMoveDeferred)
        commitUndo();
    const int32_t step = getRedoStepIndex();
    if (step >= 0) {
        KT_UndoGroup& group = *mUndoHistory[size_t(step)];
        const bool sync = mConstructionHistory;
        if (group.size() > 1)
            mConstructionHistory = false;
        group.redo();
        mConstructionHistory = sync;
    }
    if (mHasDirty)
        redraw(nullptr);
    updateUndoButtons();
}

void KT_ViewMan::flushUndoHistory()
{
    KT_STD::debugPrint("flushing Undo History");
    mPendingUndo.reset();
    mUndoHistory.clear();
    updateUndoButtons();
}

void KT_ViewMan::updateUndoButtons()
{
    if (mRootControl == nullptr)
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
        KT_ViewControl* control = findControlByName(mRootControl, b.button);
        if (control == nullptr || control->getNumGraphicSlots() == 0)
            continue;
        if (!b.possible)
            control->setGraphic(nullptr, 0);
        else if (KT_Graphic* highlight = findGraphic(b.highlight))
            control->setGraphic(highlight, 0);
        control->redrawSelf();
    }
}
