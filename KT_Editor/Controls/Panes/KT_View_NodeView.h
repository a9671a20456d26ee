#pragma once
/**
 * `KT_View_NodeView`: skin type "NodeView" (240 x 240). A tree list of a graphic stack's layers,
 * one row per element in pre-order, indented by depth: the selected rows are highlighted, hidden
 * ones greyed. A click on a row selects that element alone (the stack's controller redraws); the
 * wheel scrolls. The stack editor hands it the stack's root (`setRoot`); a node view answers the
 * "Attach NodeView" menu (message 45) like any control of the asked type.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_View_StackElement;

class KT_View_NodeView : public KT_ViewControl {
public:
    static constexpr float kRowHeight = 16.f;
    static constexpr float kIndent = 12.f;

    KT_CONTROL_TYPE()

    /** Named "NodeView %d" by its id; shows nothing. */
    KT_View_NodeView(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Shows the tree below `root` (null: nothing) from its first row, and redraws. */
    void setRoot(KT_View_StackElement* root);
    KT_View_StackElement* getRoot() const { return mRoot; }
    /** The element shown in the row at `point`, or null. */
    KT_View_StackElement* elementAt(const KT_Point& point) const;
    int32_t getTopRow() const { return mTopRow; }

    void draw(KT_Context& context) override;
    /** A row selects its element alone; elsewhere nothing. Taken inside the bounds. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** Scrolls by a row per step, within the rows there are. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    /** A stack that goes (`kMsgStackGone`) and whose root is shown leaves the view empty. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

private:
    int32_t countRows() const;

    KT_View_StackElement* mRoot = nullptr;
    int32_t mTopRow = 0;
};
