#pragma once
/**
 * `KT_View_Grid`, skin type "Grid" (200 x 100): the routing grid of up to 4 columns and 16 rows
 * of modules. The whole grid is one 780-byte data block (`GridStructure`) held by the complex
 * parameter on port 0 ("Grid Structure"); every edit sends the whole block back through it.
 *
 * Cells are named by a module's short name. A module is active or not, takes its input from the
 * nearest earlier active module of a chosen column (or of its own, "same"), may take a side-chain
 * from another column, and can be removed from the grid and inserted again into an empty cell.
 * Input (play mode): a press on a module picks it up and a drag moves it (several columns: swap
 * with the target; one column: the rows between slide over); double click or Alt-click switches
 * it; a context click opens the cell menu; a press on an empty cell opens the insert menu.
 *
 * With a client rack (`KT_View_Rack`, skin property "clientRack") the rack shows the layers of
 * the active modules, hides the others and selects the module the grid selects. Each structure
 * that arrives also tells the view interface which modules are active.
 *
 * Blocks from the module side are outside input: a block without the magic, a port without a
 * parameter, a declared size below the header, or a header outside 1..4 columns and 1..16 rows
 * is refused (logged or printed) and the old structure stays; no more than 780 bytes are copied;
 * a cell name is read up to 7 characters whatever its 8th byte holds.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** One cell: the module's short name (8 bytes, meant to end in a zero) and its flags. */
struct GridObject {
    char name[8];
    int32_t flags;
};

/** The grid structure, little-endian, exactly as exchanged with its parameter. */
struct GridStructure {
    int32_t magic;
    int32_t columns;
    int32_t rows;
    /** Row-major, 4 cells per row whatever the column count: (c, r) at r * 4 + c. */
    GridObject cells[64];
};
static_assert(sizeof(GridObject) == 12, "grid cell layout");
static_assert(sizeof(GridStructure) == 780, "grid structure layout");
static_assert(offsetof(GridStructure, cells) == 12, "grid structure layout");

/** The structure's rules, shared by the control and its fuzz target. */
namespace KT_Grid {

/** "GRID" read as a little-endian int32 (bytes 44 49 52 47). */
constexpr int32_t kMagic = 0x47524944;
constexpr int32_t kMaxColumns = 4;
constexpr int32_t kMaxRows = 16;
constexpr int32_t kNumCells = kMaxColumns * kMaxRows;
constexpr size_t kStructureSize = sizeof(GridStructure);
/** The header (magic, columns, rows): a shorter block is no structure. */
constexpr size_t kHeaderSize = offsetof(GridStructure, cells);
/** Longest name read from a cell (its 8th byte is never trusted to be the terminator). */
constexpr size_t kNameLength = 7;

enum CellFlag : int32_t {
    kGridActive = 0x1,
    kGridRemoved = 0x2,
    kGridInputColumn = 0x100, // << column
    kGridInputBits = 0xF00,
    kGridInputSame = 0x1000,
    kGridSideChainAllowed = 0x2000,
    kGridSideChainColumn = 0x4000, // << column
    kGridSideChainBits = 0x3C000,
    kGridPermanent = 0x80000,
    kGridDropIndexDigit = 0x100000,
};

inline int32_t cellIndex(int32_t column, int32_t row)
{
    return row * kMaxColumns + column;
}
/** Copies the cell's name, at most 7 characters, always terminated. */
void readName(const GridObject& cell, char (&out)[8]);
/** A named cell: its first byte, read as a signed char, is above 0. */
bool isNamed(const GridObject& cell);
/** Named and not removed. */
bool isOccupied(const GridObject& cell);
/** Null when the header can lay out a grid; otherwise why not. */
const char* checkHeader(const GridStructure& grid);

} // namespace KT_Grid

class KT_View_Grid : public KT_ViewControl {
public:
    /** Mouse flags. */
    static constexpr uint32_t kContextClick = 2;
    static constexpr uint32_t kAlt = 8;
    /** Own commands: group 5, code n (`KT_MenuCommand`). */
    static constexpr int32_t kCommandGroup = 5;
    static constexpr int32_t kCmdRemove = 10;
    static constexpr int32_t kCmdActive = 11;
    static constexpr int32_t kCmdSideChain = 50;
    static constexpr int32_t kCmdInsert = 100;
    /** The edit menu's attach items. */
    static constexpr int32_t kCmdAttach = 16;
    /** Selection announcement (argument 0 old name, 1 new name). */
    static constexpr int32_t kMsgModuleSelected = 70;

    enum ColourSlot : int32_t {
        kBackground,
        kBorder,
        kDot,
        kLine,
        kText,
        kModuleBack,
        kModuleBorder,
        kModuleShade,
        kModuleSelect,
        kTextSelect,
        kTextOff,
        kModuleBackOff,
    };
    enum GraphicSlot : int32_t { kBackgroundGraphic, kModuleGraphic, kModuleSelectGraphic };

    KT_CONTROL_TYPE()

    /** Named "Grid %d"; an all-zero structure, 4 x 16 working counts, no rack, no pane. */
    KT_View_Grid(KT_ViewMan* viewMan, const KT_Rect& bounds);

    // ---- structure ------------------------------------------------------------------------------
    /** Port 0: a structure from outside (or the grid's own coming back); see the class comment. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    const GridStructure& getStructure() const { return mGrid; }
    int32_t getColumns() const { return mColumns; }
    int32_t getRows() const { return mRows; }
    int32_t getSelColumn() const { return mSelColumn; }
    int32_t getSelRow() const { return mSelRow; }
    int32_t getDropColumn() const { return mDropColumn; }
    int32_t getDropRow() const { return mDropRow; }
    const char* getSelectedName() const { return mSelectedName; }

    // ---- geometry -------------------------------------------------------------------------------
    float cellWidth() const;
    float cellHeight() const;
    /** The module box of cell (c, r). */
    KT_Rect cellBox(int32_t column, int32_t row) const;
    /** The cell under a point, each index clamped to the working counts. */
    void cellAt(const KT_Point& point, int32_t& column, int32_t& row) const;

    // ---- client rack and pane -------------------------------------------------------------------
    /** The attached rack or pane while it still stands in this editor's tree; null otherwise. */
    KT_ViewControl* getClientRack() const;
    KT_ViewControl* getClientPane() const;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void appendPropertyLines(std::string& out) override;

    // ---- input, menus, drawing ------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** The grid's wheel does nothing (the base would hand it to the parent). */
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    void draw(KT_Context& context) override;

    /** Announces the selection (message 70): the old name goes (argument 0), the cell's comes
     *  (argument 1); -1 only clears the name. */
    virtual void selectObject(int32_t cell);
    /** The cell's name centred in `box`, without a final '1' for `kGridDropIndexDigit`. */
    virtual void drawCellName(KT_Context& context, const KT_Rect& box, int32_t column, int32_t row);

private:
    /** A control the grid points at, looked up again whenever any tree changed shape, so that a
     *  deleted or unlinked control is never called. */
    struct ClientLink {
        KT_ViewControl* control = nullptr;
        int32_t objectId = 0;
        uint64_t checkedAt = 0;
    };
    KT_ViewControl* linkedControl(ClientLink& link) const;
    void setLink(ClientLink& link, KT_ViewControl* control);
    bool isInOwnTree(const KT_ViewControl* control) const;
    /** The rack's `setUnitState` for the cell's name; nothing without a rack. */
    void showLayer(int32_t cell, int32_t mode);
    /** Switches the cell's module; `fromMenu` selects an empty name when switching off. */
    void toggle(int32_t cell, bool fromMenu);
    /** Hands the whole structure to port 0; a grid that never held a valid structure sends
     *  nothing (it would overwrite the module's block with zeros). A parameter declaring more
     *  than a structure gets a block of its size (the engine reads that many bytes). */
    void sendStructure();
    /** Announces `name` (null: none) as the selection. */
    void selectName(const char* name);
    void resetPick();
    bool openCellMenu(const KT_Point& point, int32_t cell);
    bool openInsertMenu(const KT_Point& point, int32_t column, int32_t row);
    bool runCommand(int32_t n, int32_t cell);
    void insertModule(int32_t removedCell, int32_t n);
    void dropPicked(int32_t column, int32_t row);
    void drawCells(KT_Context& context);
    void drawConnections(KT_Context& context);
    void drawPicked(KT_Context& context);
    /** The nearest active module in column m before (k, r) in reading order; its row or -1. */
    int32_t findSource(int32_t m, int32_t k, int32_t r) const;
    void drawCurve(KT_Context& context, const KT_Point& p1, const KT_Point& p2);

    // Re-checked on every look, also from const accessors.
    mutable ClientLink mClientRack;
    mutable ClientLink mClientPane;
    KT_Point mMouse {};
    char mSelectedName[8] {};
    GridStructure mGrid {};
    int32_t mColumns = 4;
    int32_t mRows = 16;
    int32_t mSelColumn = -1;
    int32_t mSelRow = -1;
    int32_t mDropColumn = -1;
    int32_t mDropRow = -1;
    KT_Point mGrabOffset {};
    /** Set by a press that picked a module up; only then does a release drop it. */
    bool mDragging = false;
    /** The block sent to a parameter longer than a structure; the ports keep pointing at it. */
    std::vector<uint8_t> mSendBuffer;
    /** "no hide" is logged once per structure: every draw would spend the log's budget. */
    bool mNoHideLogged = false;
};
