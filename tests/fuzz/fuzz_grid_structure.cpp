// A grid structure block as the module side (a preset, the host's state) hands it to the routing
// grid. The first byte chooses the size the parameter declares (the whole structure, the header
// and a little more, a block far longer than a structure, or less than a header) and whether a
// rack is attached; the next 780 bytes are the block (zeros past the input's end); what follows
// drives the grid: clicks, drags, double clicks, context menus with a chosen item, menu commands
// handed in directly, presses at any point, redraws and the block arriving again.
//
// Whatever the block says: a refused block leaves the grid as it was; an accepted one lays out 1
// to 4 columns and 1 to 16 rows; no action changes the header, loses or duplicates a cell, or
// touches flag bits other than the switch, removal, input and side-chain bits.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "tests/editor/GridTestRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace KT_Grid;

/** The bits the grid's own edits may change. */
constexpr int32_t kEditableBits
    = kGridActive | kGridRemoved | kGridInputBits | kGridInputSame | kGridSideChainBits;

/** Each cell's name bytes and the flag bits no edit may touch, sorted: edits only move cells. */
std::vector<std::array<char, 12>> cellKeys(const GridStructure& grid)
{
    std::vector<std::array<char, 12>> keys;
    for (const GridObject& cell : grid.cells) {
        std::array<char, 12> key {};
        std::memcpy(key.data(), cell.name, 8);
        const int32_t fixed = cell.flags & ~kEditableBits;
        std::memcpy(key.data() + 8, &fixed, 4);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void checkLayout(const KT_View_Grid& grid)
{
    if (grid.getColumns() < 1 || grid.getColumns() > kMaxColumns || grid.getRows() < 1
        || grid.getRows() > kMaxRows)
        __builtin_trap();
}

float pointFrom(uint8_t b)
{
    // Inside, on the edges, far outside and not a number at all.
    switch (b % 8) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return -1e30f;
    case 2:
        return 1e30f;
    default:
        return float(b) - 20.f;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 4096)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t mode = in.byte();
    static constexpr float kDeclared[] = { 780.f, 20.f, 5000.f, 8.f };
    GridRig::GridEditor e(kDeclared[mode % 4]);
    if ((mode & 4) != 0 && e.attachRack() == nullptr)
        __builtin_trap();

    std::vector<uint8_t> block(sizeof(GridStructure));
    for (uint8_t& b : block)
        b = in.byte();
    // What the grid must hold afterwards: the declared bytes over the old structure when they
    // lay out a grid, the old structure otherwise.
    const float declared = kDeclared[mode % 4];
    const size_t taken = std::min(size_t(declared), sizeof(GridStructure));
    auto expectAfter = [&](const GridStructure& old) {
        GridStructure expect = old;
        std::memcpy(&expect, block.data(), taken);
        return taken >= kHeaderSize && checkHeader(expect) == nullptr ? expect : old;
    };
    GridStructure expected = expectAfter(e.structure());
    e.receive(block.data(), block.size());
    if (std::memcmp(&e.structure(), &expected, sizeof expected) != 0)
        __builtin_trap();
    checkLayout(*e.grid);

    GridStructure reference = e.structure();
    auto keys = cellKeys(reference);
    KT_AGG_Context context(220, 180);
    int32_t steps = 0;
    while (!in.empty() && steps++ < 48) {
        const uint8_t op = in.byte();
        const uint8_t a = in.byte();
        const uint8_t b = in.byte();
        // Cells of the working grid, so that every press lands in it.
        const int32_t columns = e.grid->getColumns();
        const int32_t rows = e.grid->getRows();
        const KT_Point from = e.centre(a % 4 % columns, (a >> 2) % rows);
        const KT_Point to = e.centre(b % 4 % columns, (b >> 2) % rows);
        switch (op % 8) {
        case 0:
            e.click(from, b % 16);
            break;
        case 1:
            e.drag(from, to, (op >> 3) % 2 != 0 ? 2 : 0);
            break;
        case 2:
            e.viewMan.eventRouter().handleDoubleClick(from, 0);
            break;
        case 3: {
            // A context click (or an insert menu) answered with a command the byte names.
            const int32_t n = b < 16 ? b : b < 80 ? 50 + (b - 16) % 20 : 100 + (b - 80) % 80;
            e.script.chooseCommand((n << 16) | KT_View_Grid::kCommandGroup);
            e.click(from, (op >> 3) % 2 != 0 ? 2 : 0);
            break;
        }
        case 4:
            e.grid->draw(context);
            break;
        case 5:
            expected = expectAfter(e.structure());
            e.receive(block.data(), block.size());
            if (std::memcmp(&e.structure(), &expected, sizeof expected) != 0)
                __builtin_trap();
            reference = e.structure();
            keys = cellKeys(reference);
            break;
        case 6: {
            KT_MenuItem item;
            item.command = (int32_t(b) << 16) | KT_View_Grid::kCommandGroup;
            item.data = int64_t(a) - 8;
            e.grid->performMenu(from, KT_ViewMan::kMenuOwn, 1, &item);
            break;
        }
        default: {
            const KT_Point p { pointFrom(a), pointFrom(b) };
            if (e.grid->mouseDown(p, op >> 4))
                e.grid->mouseDrag({ pointFrom(b), pointFrom(a) }, 0);
            e.grid->mouseUp(p, 0);
            e.grid->draw(context);
            break;
        }
        }
        checkLayout(*e.grid);
        const GridStructure& now = e.structure();
        if (std::memcmp(&now, &reference, kHeaderSize) != 0 || cellKeys(now) != keys)
            __builtin_trap();
    }
    e.grid->draw(context);
    return 0;
}
