#pragma once
/**
 * `KT_View_AbstractTableControl`: the base of the editor's paged tables (the MIDI-assignment
 * table, the modulation table, preset lists). It draws rows in typed columns (KT_TableColumns.h)
 * under a header row, numbers the rows, may show an empty append row after the last data row,
 * has a vertical scroll bar and a toolbar of buttons under the rows, and offers the button
 * actions "next Page" and "previous Page" (`createPagingActions`).
 *
 * The table knows nothing of its data. A derived table:
 *   1. builds its columns (each with an interaction that reads and writes its rows) and its
 *      toolbar buttons, and hands both lists to this constructor, which owns them from then on;
 *   2. answers `getNumberOfRows` and re-reads its model in `updateRows`;
 *   3. answers `getTypeName` with its own registered type record (this class has no skin type);
 *   4. calls `createPagingActions` once after construction (its factory does).
 * A derived table that adds property descriptors appends them to the base's and keeps the total
 * at `kMaxPropertyDescriptors` or less (the constructor checks the base's and the elements').
 * See tests/editor/test_table.cpp for a small complete table.
 *
 * Chains. Tables of the same type can be linked with the property "masterTable" (the name of the
 * table whose rows come before this one's), so that one long list is shown across several
 * tables and paged together; the first table keeps the page. Only another table of the same type
 * that closes no cycle (and has no other following table) is accepted; anything else is refused
 * with a log line. Scroll bar, wheel and handle drags act on an unlinked table only.
 *
 * Numbers read from the skin are held to their descriptors' ranges (a value outside is logged).
 * Rows: see KT_TableColumns.h. Geometry: x from the table's left, y from its top; the rows begin
 * headerOffsetY below the top, display row i at headerOffsetY + i x row pitch.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ButtonAction.h"
#include "KT_Editor/Controls/Graphs/KT_TableColumns.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/Drawing/KT_Colour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_View_AbstractTableControl : public KT_FontControl,
                                     public View_AbstractButtonActionProvider {
public:
    using Columns = std::vector<std::unique_ptr<AbstractTableColumn>>;
    using ToolbarButtons = std::vector<std::unique_ptr<TableToolbarButton>>;

    /** The fixed colour slots; the elements' colour names follow them. */
    enum ColourSlot : int32_t {
        kBackground = 0,
        kBorder,
        kText,
        kBackgroundInactive,
        kBorderInactive,
        kTextInactive,
        kTextHighLight,
        kScrollbarBG,
        kScrollbarHandle,
        kHeaderTextColour,
        kCurrentRowBG,
        kCurrentRowText,
        kToolbarInactiveBG,
        kFixedColourSlots
    };
    /** The fixed graphic slots; the elements' graphic names follow them. */
    enum GraphicSlot : int32_t { kScrollUp = 0, kScrollDown, kFixedGraphicSlots };
    /** Row kinds: their colours. */
    enum RowKind : int32_t { kRowNormal = 0, kRowCurrent = 1, kRowAppend = 2 };
    /** Hit-test answers that are no column. */
    static constexpr int32_t kHitNothing = -1;
    static constexpr int32_t kHitScrollbar = -2;
    /** The menu tag of the edit menu. */
    static constexpr int32_t kEditMenuTag = 0x7FFFFFFF;
    /** Command (low 16 bits) of the "Master Table" items and of the choice-menu items. */
    static constexpr int32_t kMenuChoice = 5;
    /** Tables a chain walk visits at most. */
    static constexpr int32_t kMaxChainLength = 64;

    /**
     * Takes the columns and buttons (owned). Fails an assertion (which throws) when the
     * properties would be more than 100, or the slots more than 255. Every descriptor's default
     * is then put in place, the font control's too (FontSize 9, FontVOffset -2, alignments 1).
     */
    KT_View_AbstractTableControl(
        KT_ViewMan* viewMan, const KT_Rect& bounds, Columns columns, ToolbarButtons buttons);
    ~KT_View_AbstractTableControl() override;

    // ---- what the derived table supplies ------------------------------------------------------
    /** Data rows of the whole chain's list. */
    virtual int32_t getNumberOfRows() = 0;
    /** Re-reads the rows from the model (may do nothing). */
    virtual void updateRows() = 0;

    /** Appends the actions "next Page" and "previous Page"; once (a second call adds nothing).
     */
    void createPagingActions();

    // ---- rows, pages, chain -------------------------------------------------------------------
    int32_t getPage();
    /** Clamped to 0 .. getNumberOfPages(); forwarded to the first table of a chain. The current
     *  row mark moves to the table that shows the same row after the change. */
    void setPage(int32_t page);
    /** The pages after page 0 (page indices run 0 .. this). */
    int32_t getNumberOfPages();
    /** Rows this table shows now (0 .. maxDisplayedRows). */
    virtual int32_t getNumberOfVisibleRows();
    /** The absolute row of display row `displayRow`. */
    virtual int32_t getRowIndex(int32_t displayRow);
    int32_t getFirstRowIndex() { return mFirstRow + rowsBefore(); }
    /** Rows of the tables before this one in its chain. */
    int32_t rowsBefore();
    void setFollowingTable(KT_View_AbstractTableControl* table) { mFollowingTable = table; }
    KT_View_AbstractTableControl* getMasterTable() const { return mMasterTable; }
    KT_View_AbstractTableControl* getFollowingTable() const { return mFollowingTable; }
    /** Links this table after `master` (null unlinks); false (logged) for itself, a control of
     *  another type, a table that would close a cycle or already has a following table. */
    bool setMasterTable(KT_View_AbstractTableControl* master);
    /** Redraw and `updateRows` of this table and the ones after it (the last first). */
    void refreshFollowing();
    /** The same towards the first table. */
    void refreshPreceding();
    /** Shows or hides the append row, scrolled to the end; a full table of a chain hands it on
     *  to the following table. */
    void setAppendRowShown(bool shown);
    bool isAppendRowShown() const { return mAppendRowShown; }
    bool isAppendRow(int32_t row) { return row == getNumberOfRows(); }
    /** Marks display row `displayRow` current (-1: none) and clears the marks of the tables
     *  before and (or) after it in the chain. */
    void selectDisplayRow(int32_t displayRow, bool clearPreceding, bool clearFollowing);
    void setCurrentDisplayRow(int32_t displayRow);
    int32_t getCurrentDisplayRow() const { return mCurrentDisplayRow; }
    /** The current row (absolute), -1 for none. */
    int32_t getCurrentRow() const { return mCurrentRow; }
    int32_t getFirstRow() const { return mFirstRow; }
    /** Scrolls an unlinked table; held to the rows like a draw. */
    void setFirstRow(int32_t row);
    /** Keeps `mFirstRow` within the rows (as every draw does). */
    void clampFirstRow();

    // ---- geometry ---------------------------------------------------------------------------
    float getRowHeight() const { return mFontSize * mRowHeightFactor; }
    float getRowPitch() const { return mRowPitch; }
    float getPageHeight() const { return mPageHeight; }
    float getHeaderOffsetY() const { return mHeaderOffsetY; }
    float getHeaderFontSize() const { return mHeaderFontSize; }
    int32_t getMaxDisplayedRows() const { return mMaxDisplayedRows; }
    float getScrollbarX() const { return mScrollbarX; }
    float getWidthScrollbar() const { return mWidthScrollbar; }
    float getUpButtonBottom() const { return mUpButtonBottom; }
    float getDownButtonTop() const { return mDownButtonTop; }
    float getHandleLength() const { return mHandleLength; }
    float getRowStep() const { return mRowStep; }
    float getDisplayTextSize() const { return mDisplayTextSize; }
    /** Places columns, scroll bar and buttons and sizes the control. */
    virtual void updateLayout();
    /** What lies at (x from the table's left, y from the first row). */
    struct Hit {
        int32_t displayRow;
        /** The column's id, or kHitNothing, kHitScrollbar. */
        int32_t column;
        AbstractTableColumn* hitColumn;
    };
    Hit hitTest(float x, float y) const;

    // ---- elements ---------------------------------------------------------------------------
    int32_t getNumberOfColumns() const { return int32_t(mColumns.size()); }
    AbstractTableColumn* getColumn(int32_t i) const;
    /** The column of that id, or null. */
    AbstractTableColumn* findColumn(int32_t columnId) const;
    int32_t getNumberOfToolbarButtons() const { return int32_t(mToolbarButtons.size()); }
    TableToolbarButton* getToolbarButton(int32_t i) const;
    /** The colour (graphic) slot of an element's name; null when unset or outside. */
    KT_NamedColour* getElementColour(int32_t slot) const { return getSlotColour(slot); }
    KT_Graphic* getElementGraphic(int32_t slot) const { return getSlotGraphic(slot); }
    /** The pane of "deleteAllPane" while it is in the control tree, else null (a pane taken out
     *  of the tree is let go of). */
    KT_ViewControl* getDeleteAllPane();
    bool isDeleteAllPaneShown() const { return mDeleteAllPaneShown; }
    void setDeleteAllPaneShown(bool shown) { mDeleteAllPaneShown = shown; }

    // ---- drawing ----------------------------------------------------------------------------
    /** The resolved colours, with their fallbacks. */
    struct ColourSet {
        const KT_Colour* border = nullptr;
        const KT_Colour* inactiveBorder = nullptr;
        const KT_Colour* background = nullptr;
        const KT_Colour* inactiveBackground = nullptr;
        const KT_Colour* text = nullptr;
        const KT_Colour* inactiveText = nullptr;
        const KT_Colour* highlightText = nullptr;
        const KT_Colour* headerText = nullptr;
        const KT_Colour* currentRowBackground = nullptr;
        const KT_Colour* currentRowText = nullptr;
        const KT_Colour* toolbarInactiveBackground = nullptr;
    };
    void resolveColours();
    const ColourSet& getColourSet() const { return mColourSet; }
    void draw(KT_Context& context) override;
    virtual void drawHeaders(KT_Context& context);
    virtual void drawRows(KT_Context& context);
    virtual void drawRow(KT_Context& context, int32_t row, int32_t kind, float y);
    virtual void drawScrollbar(KT_Context& context);
    /** A framed text cell at x, y (from the table's top-left), `width` wide, one row high. */
    void drawCellButton(KT_Context& context, const char* text, float x, float y, float width,
        const KT_Colour* frame, const KT_Colour* textColour, const KT_Colour* fill,
        int32_t alignment) const;

    // ---- input ------------------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** One row up (delta >= 1) or down (delta <= -1), unlinked tables only. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    /** The drag step (also for callers without a modifier). */
    bool handleTableDrag(const KT_Point& point);

    // ---- menus ------------------------------------------------------------------------------
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** Items first .. last of `names` into sub-menu `menu`: command (menu << 16) + 5, the name's
     *  index as data, checked at `current`. Indices outside 0 .. count - 1 are left out. */
    void addChoiceMenuItems(int32_t menu, int32_t first, int32_t last, int32_t current,
        const KT_ChoiceName* names, int32_t count);
    /** Opens the choice menu of `chooser` at `point` for its gesture's row; answers whether a
     *  name was chosen. */
    bool openChoiceMenu(ValueChooserMenuInteraction* chooser, const KT_Point& point, int32_t first,
        int32_t last, int32_t current);
    /** Opens the view manager's text input for `editor` (its buffer); false when refused. */
    bool openTextInput(TextValueInteraction* editor, char* buffer, int32_t size);

    // ---- properties, script, messages --------------------------------------------------------
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void appendPropertyLines(std::string& out) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    const char* getProviderName() const override { return getName(); }
    const char* getProviderTypeName() const override;

protected:
    /** The first table of the chain (this one without master). */
    KT_View_AbstractTableControl* firstTable();
    /** Rows a chain shows up to and including `table`. */
    static int32_t capacity(KT_View_AbstractTableControl* table);
    /** Whether `other` is a table of this one's type. */
    bool isSameType(const KT_View_AbstractTableControl* other) const;
    /** Holds every number to its descriptor's range (logs what it changes). */
    void holdNumbersInRange();
    /** The colours of a row kind. */
    void rowColours(int32_t kind, const KT_Colour*& frame, const KT_Colour*& text,
        const KT_Colour*& fill) const;
    /** The scroll handle's top (view units) as the last draw computed it. */
    float currentScrollHandleOffsetY();

    bool mAppendRowShown = false;
    ColourSet mColourSet;
    int32_t mFirstRow = 0;
    float mHeaderOffsetY = 10.f;
    float mHeaderFontSize = 10.f;
    float mDisplayTextSize = 10.f;
    float mDownButtonTop = 0.f;
    float mScrollHandleOffsetY = 0.f;
    float mUpButtonBottom = 0.f;
    float mTrackLength = 0.f;
    float mHandleLength = 0.f;
    float mPageHeight = 0.f;
    float mGrabOffset = 10.f;
    float mOffsetYToolbar = 20.f;
    float mOffsetXRowIndex = 10.f;
    float mWidthScrollbar = 10.f;
    float mOffsetXScrollbar = 0.f;
    float mScrollbarX = 0.f;
    int32_t mMaxDisplayedRows = 15;
    float mGapXColumn = 10.f;
    float mGapYRow = 10.f;
    float mRowPitch = 0.f;
    float mRowStep = 0.f;
    bool mScrollDragging = false;
    KT_Point mLastMousePoint {};
    bool mColoursResolved = false;
    KT_ViewControl* mDeleteAllPane = nullptr;
    /** The tree's structure generation at which the pane was last found in the tree. */
    uint64_t mPaneCheckedGeneration = 0;
    bool mDeleteAllPaneShown = false;
    float mRowHeightFactor = 1.2f;
    KT_View_AbstractTableControl* mMasterTable = nullptr;
    KT_View_AbstractTableControl* mFollowingTable = nullptr;
    int32_t mPage = 0;
    int32_t mCurrentDisplayRow = -1;
    int32_t mCurrentRow = -1;

private:
    void setPageOfFirst(int32_t page);
    void scrollBy(int32_t rows);
    /** The chain from this table on (this first). */
    std::vector<KT_View_AbstractTableControl*> followingChain();

    Columns mColumns;
    ToolbarButtons mToolbarButtons;
    std::vector<KT_ViewControl_Element*> mElements;
    std::unique_ptr<KT_SlotName[]> mColourNames;
    std::unique_ptr<KT_SlotName[]> mGraphicNames;
    bool mPagingActionsMade = false;
    ValueChooserMenuInteraction* mOpenChooser = nullptr;
    TextValueInteraction* mOpenTextEditor = nullptr;
    // Fallbacks when the view manager lacks the named colours.
    KT_Colour mBlack { 0x000000FFu };
    KT_Colour mWhite { 0xFFFFFFFFu };
    KT_Colour mRed { 0xFF0000FFu };
    KT_Colour mBlue { 0x0000FFFFu };
};
