#pragma once
/**
 * Undo records and the groups they form.
 *
 * `KT_UndoObject` is one reversible change: it is made before the change (capturing the state
 * before), `end` captures the state after and answers whether anything changed, and `undo` and
 * `redo` switch between the two. A record's name is the step's name ("move", "Change
 * Parameter", ...). A record belongs to no editor: its view manager and object id stay null and
 * 0.
 *
 * `KT_UndoGroup` is one undo step: its records in the order they were added. The view manager
 * keeps the pending group (records of the gesture that is running) and ends it when the gesture
 * ends; a group in which no record changed anything is dropped.
 *
 * The records of controls:
 * - `KT_ViewControl_BoundsUndo`: a control's bounds before and after ("move", "resize", "size to
 *   fit"); with the resize flag undo restores size and position, else position only.
 * - `KT_ViewControl_ParameterUndo`: a bound parameter's value before and after ("Change
 *   Parameter", "Wheel Parameter"): a float for discrete, continuous, XY and reference
 *   parameters, a copy of the data block for data parameters.
 * - `KT_ViewControl_LockUndo`: which of a control's parameters were locked before and after
 *   ("lock"), put back through the view interface.
 * - `KT_ViewControl_StateUndo`: the whole instrument state and the current preset of "Presets"
 *   before and after ("preset").
 * - `KT_ViewControl_DeleteUndo`: a control the user deleted ("delete control"). Its `end` takes
 *   the control out of the tree and marks it and its subtree disposed; the record keeps it alive
 *   so that undo can put it back after its previous sibling (or first in its parent, or as the
 *   parent's only child). A record destroyed while its deletion is in effect deletes the control.
 *
 * A record holds raw pointers to its control: the view manager drops its records before the
 * controls they name go.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_ViewControl;
class KT_View_Interface;
struct ParameterInfo;

class KT_UndoObject : public KT_GuiObject {
public:
    explicit KT_UndoObject(const char* name);
    ~KT_UndoObject() override = default;

    /** Called when the record joins the pending group; nothing in the base. */
    virtual void begin() { }
    /** Captures the state after the change; true when something changed. Base: false. */
    virtual bool end() { return false; }
    virtual void undo() { }
    virtual void redo() { }
    /** Whether the record's change is in effect (false after undo). */
    bool isDone() const { return mDone; }
    void setDone(bool done) { mDone = done; }
    /** Whether the record refers to `control` or a control inside its subtree. */
    virtual bool refersTo(const KT_ViewControl* subtree) const { return false; }

private:
    bool mDone = true;
};

/** One undo step: records in the order they were added. */
class KT_UndoGroup {
public:
    /** Takes the record and runs its `begin`. */
    void add(std::unique_ptr<KT_UndoObject> record);
    /** `end` on every record (each is asked); true when at least one changed. */
    bool end();
    /** `undo` (or `redo`) on every record in order; each record's done flag follows. */
    void undo();
    void redo();
    /** Whether the step is in effect: its first record's done flag (false without records). */
    bool isDone() const { return !mRecords.empty() && mRecords.front()->isDone(); }
    bool empty() const { return mRecords.empty(); }
    size_t size() const { return mRecords.size(); }
    const KT_UndoObject& at(size_t i) const { return *mRecords[i]; }
    /** The step's name: its first record's, empty without records. */
    const char* name() const;
    bool refersTo(const KT_ViewControl* subtree) const;

private:
    std::vector<std::unique_ptr<KT_UndoObject>> mRecords;
};

/** A control's bounds before (at construction) and after (`end`). */
class KT_ViewControl_BoundsUndo : public KT_UndoObject {
public:
    KT_ViewControl_BoundsUndo(const char* name, KT_ViewControl* control, bool resize);
    bool end() override;
    void undo() override;
    void redo() override;
    bool refersTo(const KT_ViewControl* subtree) const override;
    const KT_Rect& before() const { return mBefore; }
    const KT_Rect& after() const { return mAfter; }
    bool isResize() const { return mResize; }

private:
    void restore(const KT_Rect& target);

    KT_ViewControl* mControl;
    KT_Rect mBefore;
    KT_Rect mAfter;
    bool mResize;
};

/** A bound parameter's value before (at construction) and after (`end`). */
class KT_ViewControl_ParameterUndo : public KT_UndoObject {
public:
    KT_ViewControl_ParameterUndo(const char* name, KT_View_Interface* viewInterface,
        const ParameterInfo* record, KT_ViewControl* control);
    bool end() override;
    void undo() override;
    void redo() override;
    bool refersTo(const KT_ViewControl* subtree) const override;
    int32_t parameter() const { return mParameter; }
    float valueBefore() const { return mBefore; }
    float valueAfter() const { return mAfter; }

private:
    void send(bool before);

    KT_View_Interface* mViewInterface;
    KT_ViewControl* mControl;
    int32_t mParameter;
    int32_t mType;
    size_t mDataSize = 0;
    float mBefore = 0.f;
    float mAfter = 0.f;
    std::vector<char> mDataBefore;
    std::vector<char> mDataAfter;
};

/** A control deleted by the user, kept alive until the record goes while the deletion holds. */
class KT_ViewControl_DeleteUndo : public KT_UndoObject {
public:
    /** Notes the control's parent and previous sibling; the tree is not changed yet. */
    KT_ViewControl_DeleteUndo(const char* name, KT_ViewControl* control);
    /** Deletes the control when the deletion is in effect. */
    ~KT_ViewControl_DeleteUndo() override;
    KT_ViewControl_DeleteUndo(const KT_ViewControl_DeleteUndo&) = delete;
    KT_ViewControl_DeleteUndo& operator=(const KT_ViewControl_DeleteUndo&) = delete;
    /** Takes the control out of the tree (disposed); true. */
    bool end() override;
    /** Puts it back at its place, no longer disposed. */
    void undo() override;
    void redo() override;
    /** The control, its old parent or its old previous sibling lies inside `subtree`. */
    bool refersTo(const KT_ViewControl* subtree) const override;
    KT_ViewControl* control() const { return mControl; }
    /** Whether the control is out of the tree now (owned by this record). */
    bool isRemoved() const { return mRemoved; }

private:
    void remove();

    KT_ViewControl* mControl;
    KT_ViewControl* mParent;
    KT_Tree* mPrevious;
    bool mRemoved = false;
};

/** The lock of every parameter bound to a control, before (at construction) and after. */
class KT_ViewControl_LockUndo : public KT_UndoObject {
public:
    KT_ViewControl_LockUndo(
        const char* name, KT_View_Interface* viewInterface, KT_ViewControl* control, int32_t ports);
    bool end() override;
    void undo() override;
    void redo() override;
    bool refersTo(const KT_ViewControl* subtree) const override;

private:
    struct Lock {
        int32_t parameter;
        bool before;
        bool after;
    };
    bool isLocked(int32_t parameter) const;
    void apply(bool before);

    KT_View_Interface* mViewInterface;
    KT_ViewControl* mControl;
    std::vector<Lock> mLocks;
};

/** The instrument state and the current preset of "Presets" before and after. */
class KT_ViewControl_StateUndo : public KT_UndoObject {
public:
    struct State {
        std::vector<uint8_t> text;
        std::string presetName;
        std::string presetSuffix;
    };
    KT_ViewControl_StateUndo(
        const char* name, KT_View_Interface* viewInterface, KT_ViewControl* control);
    bool end() override;
    void undo() override;
    void redo() override;
    bool refersTo(const KT_ViewControl* subtree) const override;
    virtual void captureState(State& state);
    const State& stateBefore() const { return mBefore; }

private:
    void apply(const State& state);

    KT_View_Interface* mViewInterface;
    KT_ViewControl* mControl;
    State mBefore;
    State mAfter;
};
