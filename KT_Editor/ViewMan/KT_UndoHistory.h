#pragma once
/**
 * `KT_UndoHistory`: the undo steps of one editor, owned by its view manager.
 *
 * Records of a running gesture gather in the pending group; ending it (`commit`) keeps the group
 * as the latest step when a record changed something. The history holds the done steps first,
 * then the undone ones; `undo` and `redo` walk between them. A key-move series and a wheel
 * gesture keep the pending group open across their events (the deferrals); the event router
 * sets them and a commit clears them. "UndoButton" and "RedoButton" of the skin show whether a
 * step can be undone or redone.
 *
 * It reaches the control tree, the graphics, the construction-history switch and the redraw
 * only through the view manager that owns it.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/ViewMan/KT_UndoObject.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class KT_ViewControl;
class KT_ViewMan;

class KT_UndoHistory {
public:
    /** The number of steps kept; the oldest goes first. */
    static constexpr size_t kSteps = 10;

    explicit KT_UndoHistory(KT_ViewMan& owner);
    KT_UndoHistory(const KT_UndoHistory&) = delete;
    KT_UndoHistory& operator=(const KT_UndoHistory&) = delete;

    /** Adds a record to the pending group (made when none is pending) and runs its `begin`. */
    void add(std::unique_ptr<KT_UndoObject> record);
    /** Ends the pending group: kept as the latest step when a record changed (the undone steps
     *  go, and only the last `kSteps` stay), else dropped (logged). Clears the deferrals of key
     *  moves and wheel gestures, then updates the undo buttons. */
    void commit();
    /** The pending group, or null. */
    const KT_UndoGroup* getPending() const { return mPending.get(); }
    /** The kept steps, oldest first. */
    const std::deque<std::unique_ptr<KT_UndoGroup>>& getSteps() const { return mSteps; }
    /** Takes back the latest done step (a running key-move series is committed first). */
    void undo();
    /** Does the first undone step again. */
    void redo();
    /** The step `undo` would take back, or -1; the step `redo` would do again, or -1. */
    int32_t getUndoStepIndex() const;
    int32_t getRedoStepIndex() const;
    /** Deletes the pending group and the whole history; updates the buttons. */
    void flush();
    /** Drops the pending group and the steps whose records name a control inside `subtree`
     *  (null: every one), before those controls go. */
    void forget(const KT_ViewControl* subtree);
    /** "UndoButton" and "RedoButton" show the graphics "UndoHighlight" and "RedoHighlight" in
     *  their first graphic slot while a step can be undone or redone, and none otherwise. */
    void updateButtons();

    /** A key-move series keeps the pending group open until another event ends it. */
    bool isKeyMoveDeferred() const { return mKeyMoveDeferred; }
    void setKeyMoveDeferred(bool on) { mKeyMoveDeferred = on; }
    /** A wheel gesture keeps the pending group open until the control's end of wheel. */
    bool isGestureDeferred() const { return mGestureDeferred; }
    void setGestureDeferred(bool on) { mGestureDeferred = on; }

private:
    /** `undo` or `redo` of one step, the construction history held off for a group of several
     *  records. */
    void walk(int32_t step, bool forward);

    KT_ViewMan& mOwner;
    std::unique_ptr<KT_UndoGroup> mPending;
    std::deque<std::unique_ptr<KT_UndoGroup>> mSteps;
    bool mKeyMoveDeferred = false;
    bool mGestureDeferred = false;
};
