#pragma once
/**
 * `KT_ControlEditing`: what the editor's edit mode does with one control, apart from the
 * control itself. The edit-mode selection chain the edit tools link (and the visits along it),
 * the edit records of moves, resizes and deletes, the edit-mode press, drag and release the
 * control's input wrappers hand on (move or resize of the selection, snapped to the grid), the
 * edit tools' scale and alignment, the edit bounds and the rubber-band search.
 *
 * A `KT_ControlEditing` is made on the stack for one call and holds nothing but the control it
 * edits; the edit state it works on (the selection link, the drag's start) stays the control's,
 * as the control's geometry follows the selection too.
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

class KT_ViewControl;

class KT_ControlEditing {
public:
    explicit KT_ControlEditing(KT_ViewControl& control)
        : mControl(control)
    {
    }

    // ---- selection chain ------------------------------------------------------------------------
    /** The next control of the edit-mode selection chain (the edit tools link it). */
    KT_ViewControl* getNextSelected() const;
    void setNextSelected(KT_ViewControl* next);
    /** Something that acts on every control of a selection. */
    class Visitor {
    public:
        virtual void visit(KT_ViewControl& control) = 0;

    protected:
        ~Visitor() = default;
    };
    /** The visitor visits the control, then each later control of the selection chain. */
    void visit(Visitor& visitor);
    /** The visitor visits each control of the chain after this one, for as long as the control
     *  handing on is selected (a control that is not selected ends the chain). */
    void followSelection(Visitor& visitor);

    // ---- edit records and deletes ---------------------------------------------------------------
    /** Edit kinds of `pushEditUndo`. */
    enum EditUndoKind : int32_t { kEditUndoBounds = 0, kEditUndoPosition = 1, kEditUndoDelete = 4 };
    /**
     * Adds an edit record for the control to the view manager's pending group: kind 0 a bounds
     * record restoring size and position, kind 1 position only, kind 4 a delete record; other
     * kinds add nothing. Then the same for the subtree when asked, the later siblings when
     * asked, and the next control of the selection chain.
     */
    void pushEditUndo(const char* name, int32_t kind, bool childrenToo, bool siblingsToo);
    /**
     * Deletes the control by the user's edit: a "delete control" record joins the view
     * manager's pending group, and the deletion itself (unlinked, disposed, kept by the record)
     * happens when the group is committed; undo puts the control back. Without a view manager
     * nothing happens.
     */
    void deleteControl();
    /** Sets or clears `kCtlDisposed` on the control and its subtree (and with `siblingsToo` on
     *  the later siblings and theirs). */
    void setDisposeFlag(bool on, bool siblingsToo);

    // ---- edit-mode input ------------------------------------------------------------------------
    /** An edit-mode press: a context click (2) opens the edit menu and declines; a locked control
     *  declines; on a resize handle (unless `kCtlNoResize` or live scale is off) "resize" records
     *  for the selection and that handle's edge bits; elsewhere "move" records and
     *  `kCtlDragMove`. */
    bool press(const KT_Point& point, uint32_t modifiers);
    /** Moves or resizes by the drag's edge bits, snapped to the grid. */
    void drag(const KT_Point& point);
    /** Ends the drag mode (the view manager ends the edit group after the release). */
    void release();
    /** Edit mode only: info line 1 shows "Bounds" and "x/y %.0f/%.0f w/h %.0fx%.0f". */
    void showBoundsInInfoLine();

    // ---- edit tools' geometry -------------------------------------------------------------------
    /** Scales the size by sx, sy about the origin; the subtree scales with it, so the layout
     *  inside keeps its proportions. */
    void scaleBy(float sx, float sy, bool siblingsToo, bool alongSelection = false);
    /** Places the bounds against `rect` by `KT_Rect::alignTo` (a move of the subtree). */
    void alignBounds(const KT_Rect& rect, int32_t code, bool alongSelection = false);
    /** Without `accumulate`: `out` = the bounds. With it: `out` grows by the bounds and by those
     *  of the later siblings. In edit mode the subtree grows it too. */
    static void getEditBounds(const KT_ViewControl& control, KT_Rect& out, bool accumulate);
    /** The first shown control (this one or a later sibling) whose area (edit bounds in edit
     *  mode) meets `rect`, refined to its subtree's answer; null when none. */
    KT_ViewControl* getControlInRect(const KT_Rect& rect, bool relative);
    /** Called by a control whose prototype this one is after it was resized by the deltas
     *  (left, top, right, bottom): a control that is not selected resizes alike. */
    void followPrototypeResize(const KT_ViewControl* prototype, const float* deltas);

private:
    KT_ViewControl& mControl;
};
