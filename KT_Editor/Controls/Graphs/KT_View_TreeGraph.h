#pragma once
/**
 * `KT_View_TreeGraph`: a skin editor's tool, skin type "TreeGraph" (24 x 24, its name label centred
 * below it). It lists the children of one control of the editor's own tree (the listed node; the
 * root pane until the user steps elsewhere) as rows under a header strip. A row shows an eye
 * (graphic "eye", or "empty" for a hidden control), a type icon ("GUI_ItemIcon<type>", else
 * "GUI_ItemIcon"), a miniature of the control's place inside its parent, its caption and name, and
 * "> n" for a control with n children.
 *
 * Mouse: the header steps up to the listed node's parent; the right square of a row with children
 * steps into it; the left square (the eye) flips the hidden flag and starts hide or show painting
 * over further rows; elsewhere a click selects (shift: adds or removes, then paints selection) or
 * starts moving a selected row, which is dropped before or after the row under the release by
 * the half of that row it lands in. Dragging over the header or below the last row scrolls.
 *
 * Colour slots: 0 "BackGround", 1 "Border" (row lines), 2 "Text" (else the colour "black"),
 * 3 "Cell back", 4 "Cell selected".
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

/** What dragging over rows does, from a mouse-down to its mouse-up. */
enum TreeViewPaintMode : int32_t {
    k_TreeViewPaintMode_Hide = 0,
    k_TreeViewPaintMode_Show = 1,
    k_TreeViewPaintMode_Select = 2,
    k_TreeViewPaintMode_Deselect = 3,
    k_TreeViewPaintMode_Move = 4,
};

class KT_View_TreeGraph : public KT_ViewControl {
public:
    enum : int32_t { kBackGround = 0, kBorder = 1, kText = 2, kCellBack = 3, kCellSelected = 4 };
    /** Modifier bit of shift. */
    static constexpr uint32_t kShift = 1;
    /** Text colour of surfaces, graphic filters and lights. */
    static constexpr uint32_t kSceneTextColour = 0x004000FFu;

    KT_CONTROL_TYPE()

    /** Named "TreeGraph %d" by its id; rows 40 high under a 24 high header. */
    KT_View_TreeGraph(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Header: up to the parent (false). Right square of a row with children: into it (false).
     *  Eye: flips hidden. Else selects or starts a move. True when a row was taken. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    /** Ends painting; a move drops the dragged control before or after the row under `point`. */
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    /** Scrolls by `delta` rows (positive: up), clamped to the listing. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void draw(KT_Context& context) override;

    /**
     * The listed child shown at height `y` below the header (rows counted from `mScroll`, hidden
     * controls included, controls whose visible flag is off left out); null below the last row or
     * the control's bottom. Clamps `mScroll` when the listing got shorter. `indent` is set to 0.
     */
    virtual KT_ViewControl* itemAt(float y, int32_t* indent = nullptr);

    /** The control whose children are listed (null until the first listing). */
    KT_ViewControl* getNode() const { return mNode; }
    void setNode(KT_ViewControl* node)
    {
        mNode = node;
        mScroll = 0;
    }
    int32_t getScroll() const { return mScroll; }
    void setScroll(int32_t scroll) { mScroll = scroll < 0 ? 0 : scroll; }
    int32_t getRowHeight() const { return mRowHeight; }
    int32_t getHeaderHeight() const { return mHeaderHeight; }
    TreeViewPaintMode getPaintMode() const { return TreeViewPaintMode(mPaintMode); }
    KT_ViewControl* getDragItem() const { return mDragItem; }

private:
    /** Lets go of the listed node and the dragged control when they left the editor's tree
     *  (looked at only after the tree changed shape). */
    void nodesAlive();
    bool isHeader(const KT_Point& point) const;
    /** The item under `point` (null over the header, below the last row or outside). */
    KT_ViewControl* itemUnder(const KT_Point& point);
    void selectItem(KT_ViewControl* item);
    void drawRow(
        KT_Context& context, KT_ViewControl& item, const KT_Rect& row, const KT_Colour* text);

    int32_t mScroll = 0;
    int32_t mRowHeight = 40;
    int32_t mHeaderHeight = 24;
    KT_ViewControl* mNode = nullptr;
    KT_ViewControl* mDragItem = nullptr;
    float mDragY = 0.f;
    int32_t mPaintMode = k_TreeViewPaintMode_Hide;
    /** The tree's shape number when the pointers above were last found in it. */
    uint64_t mCheckedGeneration = 0;
};
