// The routing grid over a view interface that keeps every structure block it sends: moves by
// synthetic mouse events (one column slides rows, several columns swap), switching, the cell and
// insert menus, what a structure's header does to the rack and the module flags, and the
// structures it refuses. Drawing goes into offscreen contexts that record what was drawn.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/GridTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace GridTests {

using namespace KT_Grid;
using GridRig::emptyGrid;
using GridRig::GridEditor;
using GridRig::nameOf;
using GridRig::putCell;

/** Records the names and lines drawn (no pixels needed). */
class RecordingContext : public KT_AGG_Context {
public:
    RecordingContext()
        : KT_AGG_Context(400, 400)
    {
    }
    void drawText(const char* text, const KT_Rect& r, int alignment, int flags) override
    {
        texts.push_back({ text, r });
    }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        lines.push_back({ a, b });
    }
    void strokePolyline(const KT_Point* points, int count, float width, bool closed) override
    {
        if (!closed && count > 1)
            curves.push_back({ points[0], points[count - 1] });
    }
    struct Text {
        std::string text;
        KT_Rect r;
    };
    struct Line {
        KT_Point a, b;
    };
    /** The texts from top to bottom. */
    std::vector<std::string> textsDownwards() const
    {
        std::vector<Text> sorted = texts;
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const Text& x, const Text& y) { return x.r.y + x.r.h / 2.f < y.r.y + y.r.h / 2.f; });
        std::vector<std::string> out;
        for (const Text& t : sorted)
            out.push_back(t.text);
        return out;
    }
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<Line> curves;
};

/** Gives the grid's slot a plain colour. */
void paint(GridEditor& e, int32_t slot, uint32_t rgba = 0xFFFFFFFFu)
{
    auto* colour
        = new KT_NamedColour(&e.viewMan, ("gridTest" + std::to_string(slot)).c_str(), rgba);
    e.viewMan.addColour(colour);
    e.grid->setColour(colour, slot);
}

/** A control that keeps the selection announcements (message 70) as "<argument>:<name>". */
class SelectionProbe : public KT_ViewControl {
public:
    explicit SelectionProbe(KT_ViewMan* viewMan)
        : KT_ViewControl(viewMan, 0)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == KT_View_Grid::kMsgModuleSelected && sender != nullptr
            && dynamic_cast<KT_View_Grid*>(sender) != nullptr)
            seen.push_back(std::to_string(argument) + ":"
                + (pointer != nullptr ? static_cast<const char*>(pointer) : "(null)"));
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<std::string> seen;
};

SelectionProbe* addProbe(GridEditor& e)
{
    auto* probe = new SelectionProbe(&e.viewMan);
    e.viewMan.getRootPane()->addChildControl(probe, GridRig::kAllLayers, false);
    return probe;
}

/** The command id of the grid's own item n. */
int32_t command(int32_t n)
{
    return (n << 16) | KT_View_Grid::kCommandGroup;
}

BOOST_AUTO_TEST_SUITE(ViewGrid)

BOOST_AUTO_TEST_CASE(one_column_drag_slides_the_rows_between_and_the_preview_shows_that_order)
{
    struct Case {
        int32_t from, to;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        { 2, 5, { "M0", "M1", "M3", "M4", "M5", "M2", "M6", "M7" } },
        { 5, 2, { "M0", "M1", "M5", "M2", "M3", "M4", "M6", "M7" } },
        { 0, 7, { "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M0" } },
        { 7, 0, { "M7", "M0", "M1", "M2", "M3", "M4", "M5", "M6" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("row " << c.from << " to " << c.to)
        {
            GridEditor e;
            GridStructure g = emptyGrid(1, 8);
            for (int32_t r = 0; r < 8; ++r)
                putCell(g, 0, r, ("M" + std::to_string(r)).c_str(), kGridActive);
            e.receive(g);
            paint(e, KT_View_Grid::kText);
            e.view.sent.clear();

            e.viewMan.eventRouter().handleMouseDown(e.centre(0, c.from), 0);
            e.viewMan.eventRouter().handleMouseDrag(e.centre(0, c.to));
            RecordingContext preview;
            e.grid->draw(preview);
            BOOST_TEST(preview.textsDownwards() == c.order, boost::test_tools::per_element());

            e.viewMan.eventRouter().handleMouseUp(e.centre(0, c.to));
            BOOST_REQUIRE(e.view.sent.size() == 1u);
            for (int32_t r = 0; r < 8; ++r)
                BOOST_TEST(nameOf(e.view.sent.back(), 0, r) == c.order[size_t(r)]);
            BOOST_TEST(e.grid->getSelRow() == -1);
            BOOST_TEST(e.grid->getDropRow() == -1);
        }
    }
}

BOOST_AUTO_TEST_CASE(several_columns_swap_with_the_target_and_same_follows_the_new_column)
{
    struct Case {
        const char* what;
        int32_t fromC, fromR, toC, toR;
        std::string atTarget, atSource;
        int32_t targetInputBits;
    };
    const Case cases[] = {
        { "onto a module", 0, 0, 2, 1, "Osc1", "Filt1", 0x100 },
        { "onto an empty cell", 0, 0, 3, 3, "Osc1", "", 0x100 },
        { "same into column 3", 1, 2, 3, 0, "Dly1", "", 0x800 },
        { "same into column 0", 1, 2, 0, 3, "Dly1", "", 0x100 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            GridEditor e;
            GridStructure g = emptyGrid(4, 4);
            putCell(g, 0, 0, "Osc1", kGridActive | (kGridInputColumn << 0));
            putCell(g, 2, 1, "Filt1", kGridActive | (kGridInputColumn << 2));
            putCell(g, 1, 2, "Dly1", kGridActive | kGridInputSame | (kGridInputColumn << 1));
            e.receive(g);
            e.view.sent.clear();
            e.drag(e.centre(c.fromC, c.fromR), e.centre(c.toC, c.toR));
            BOOST_REQUIRE(e.view.sent.size() == 1u);
            const GridStructure& out = e.view.sent.back();
            BOOST_TEST(nameOf(out, c.toC, c.toR) == c.atTarget);
            BOOST_TEST(nameOf(out, c.fromC, c.fromR) == c.atSource);
            const int32_t flags = out.cells[cellIndex(c.toC, c.toR)].flags;
            BOOST_TEST((flags & kGridInputBits) == c.targetInputBits);
            BOOST_TEST((flags & kGridActive) != 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_click_that_ends_on_its_cell_switches_only_a_permanent_module)
{
    struct Case {
        const char* what;
        int32_t flags;
        bool activeAfter;
        std::vector<std::string> announced;
    };
    const Case cases[] = {
        { "permanent, on", kGridPermanent | kGridActive, false, { "1:Filt1", "0:Filt1" } },
        { "permanent, off", kGridPermanent, true, { "1:Filt1" } },
        { "plain, on", kGridActive, true, { "1:Filt1" } },
        { "plain, off", 0, false, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            GridEditor e;
            BOOST_REQUIRE(e.attachRack() != nullptr);
            GridStructure g = emptyGrid(4, 4);
            putCell(g, 1, 1, "Filt1", c.flags);
            putCell(g, 0, 0, "Osc1", kGridActive);
            e.receive(g);
            SelectionProbe* probe = addProbe(e);
            e.view.sent.clear();
            e.view.switches.clear();
            e.click(e.centre(1, 1));
            BOOST_REQUIRE(e.view.sent.size() == 1u);
            const int32_t after = e.view.sent.back().cells[cellIndex(1, 1)].flags;
            BOOST_TEST(((after & kGridActive) != 0) == c.activeAfter);
            BOOST_TEST((after & ~kGridActive) == (c.flags & ~kGridActive));
            BOOST_TEST(nameOf(e.view.sent.back(), 0, 0) == "Osc1");
            BOOST_TEST(e.rackShows("Filt1") == c.activeAfter);
            BOOST_TEST(e.view.isModuleActive("Filt1") == c.activeAfter);
            BOOST_TEST(probe->seen == c.announced, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(alt_click_and_double_click_switch_other_modifiers_leave_the_module_alone)
{
    struct Case {
        const char* what;
        bool doubleClick;
        uint32_t modifiers;
        bool switched;
    };
    const Case cases[] = {
        { "alt", false, 8, true },
        { "alt with shift", false, 9, true },
        { "shift", false, 1, false },
        { "control", false, 4, false },
        { "double click", true, 0, true },
    };
    for (const Case& c : cases) {
        for (const bool on : { true, false }) {
            BOOST_TEST_CONTEXT(c.what << (on ? ", on" : ", off"))
            {
                GridEditor e;
                GridStructure g = emptyGrid(2, 2);
                putCell(g, 1, 0, "Rev1", on ? kGridActive : 0);
                e.receive(g);
                e.view.sent.clear();
                const KT_Point p = e.centre(1, 0);
                if (c.doubleClick) {
                    e.viewMan.eventRouter().handleDoubleClick(p, 0);
                } else {
                    // No drag may follow: the press is declined.
                    BOOST_TEST(!e.viewMan.eventRouter().handleMouseDown(p, c.modifiers));
                    BOOST_TEST(e.grid->getSelColumn() == -1);
                    e.viewMan.eventRouter().handleMouseUp(p);
                }
                const bool nowOn = (e.structure().cells[cellIndex(1, 0)].flags & kGridActive) != 0;
                BOOST_TEST(nowOn == (c.switched ? !on : on));
                BOOST_TEST(e.view.sent.size() == (c.switched ? 1u : 0u));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_cell_menu_offers_the_columns_and_its_commands_change_only_their_bits)
{
    GridEditor e;
    GridStructure g = emptyGrid(3, 4);
    const int32_t start = kGridActive | kGridSideChainAllowed | kGridPermanent
        | (kGridInputColumn << 1) | (kGridSideChainColumn << 2) | 0x40000000;
    putCell(g, 2, 1, "Dly1", start);
    e.receive(g);

    // The menu as shown: three columns, no "remove" for a permanent cell.
    e.script.chooseNothing();
    e.click(e.centre(2, 1), 2);
    BOOST_REQUIRE(e.script.shown.size() == 1u);
    const std::vector<std::string> expected = { "Input 1 (5) [ ]", "Input 2 (65541) [x]",
        "Input 3 (131077) [ ]", "same (196613) [ ]", "-", "SideChain 1 (3276805) [ ]",
        "SideChain 2 (3342341) [ ]", "SideChain 3 (3407877) [x]", "-", "active (720901) [x]" };
    BOOST_TEST(e.script.shown[0] == expected, boost::test_tools::per_element());
    BOOST_TEST(e.grid->getSelColumn() == -1);

    struct Case {
        const char* what;
        int32_t n;
        int32_t flagsAfter;
    };
    const int32_t keep = start & ~(kGridInputBits | kGridInputSame | kGridSideChainBits);
    const Case cases[] = {
        { "Input 1", 0, keep | (kGridSideChainColumn << 2) | kGridInputColumn },
        { "same", 3,
            keep | (kGridSideChainColumn << 2) | kGridInputSame | (kGridInputColumn << 2) },
        { "SideChain 1", 50, keep | (kGridInputColumn << 1) | kGridSideChainColumn },
        { "SideChain 4", 53, keep | (kGridInputColumn << 1) | (kGridSideChainColumn << 3) },
        { "active", 11, start & ~kGridActive },
        { "remove", 10, (start & ~kGridActive) | kGridRemoved },
        // Past the side-chain columns: the bits above them stay as they were.
        { "side-chain 54", 54, start },
        { "side-chain 65", 65, start },
        { "unknown 7", 7, start },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            e.receive(g);
            e.view.sent.clear();
            KT_MenuItem item;
            item.command = command(c.n);
            item.data = cellIndex(2, 1);
            BOOST_TEST(e.grid->performMenu(e.centre(2, 1), KT_ViewMan::kMenuOwn, 1, &item));
            BOOST_TEST(e.structure().cells[cellIndex(2, 1)].flags == c.flagsAfter);
            BOOST_TEST(e.view.sent.size() == (c.flagsAfter != start ? 1u : 0u));
            BOOST_TEST(e.grid->getSelColumn() == -1);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_active_item_switching_off_announces_an_empty_selection)
{
    GridEditor e;
    GridStructure g = emptyGrid(2, 2);
    putCell(g, 0, 1, "Chor1", kGridActive);
    e.receive(g);
    e.click(e.centre(0, 1)); // selects it
    SelectionProbe* probe = addProbe(e);
    e.script.chooseText("active");
    e.click(e.centre(0, 1), 2);
    BOOST_TEST((e.structure().cells[cellIndex(0, 1)].flags & kGridActive) == 0);
    const std::vector<std::string> expected = { "0:Chor1", "1:" };
    BOOST_TEST(probe->seen == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(the_insert_menu_lists_each_known_removed_module_once_by_module_number)
{
    GridEditor e;
    BOOST_REQUIRE(e.attachRack() != nullptr);
    GridStructure g = emptyGrid(3, 4);
    // Reading order differs from module order; one module twice, one name no module has.
    putCell(g, 0, 0, "Dly1", kGridRemoved | kGridInputSame);
    putCell(g, 1, 0, "Nope1", kGridRemoved);
    putCell(g, 2, 0, "Filt1", kGridRemoved | (kGridInputColumn << 0));
    putCell(g, 0, 1, "Dly1", kGridRemoved);
    putCell(g, 1, 1, "Osc2", kGridRemoved | kGridActive);
    putCell(g, 0, 2, "Osc1", kGridActive);
    e.receive(g);
    BOOST_TEST(!e.rackShows("Filt1"));

    e.script.chooseText("Filt1");
    e.click(e.centre(2, 3));
    BOOST_REQUIRE(e.script.shown.size() == 1u);
    const int32_t insertAt = command(3 * 3 + 2 + KT_View_Grid::kCmdInsert);
    const std::string id = " (" + std::to_string(insertAt) + ")";
    const std::vector<std::string> expected = { "Osc2" + id, "Filt1" + id, "Dly1" + id };
    BOOST_TEST(e.script.shown[0] == expected, boost::test_tools::per_element());

    const GridStructure& out = e.structure();
    BOOST_TEST(nameOf(out, 2, 3) == "Filt1");
    BOOST_TEST(out.cells[cellIndex(2, 3)].flags == (kGridActive | (kGridInputColumn << 2)));
    BOOST_TEST(nameOf(out, 2, 0) == "");
    BOOST_TEST(e.rackShows("Filt1"));
    BOOST_TEST(e.view.isModuleActive("Filt1"));
    BOOST_TEST(std::string(e.grid->getSelectedName()) == "Filt1");

    // An empty cell with nothing removed still offers its (empty) menu; nothing changes.
    GridEditor plain;
    plain.receive(emptyGrid(2, 2));
    plain.view.sent.clear();
    plain.click(plain.centre(1, 1));
    BOOST_REQUIRE(plain.script.shown.size() == 1u);
    BOOST_TEST(plain.script.shown[0].empty());
    BOOST_TEST(plain.view.sent.empty());
}

BOOST_AUTO_TEST_CASE(a_right_click_in_one_column_is_a_plain_press_that_drags)
{
    GridEditor e;
    GridStructure g = emptyGrid(1, 4);
    putCell(g, 0, 0, "Osc1", kGridActive);
    putCell(g, 0, 1, "Osc2", kGridActive);
    putCell(g, 0, 2, "Filt1", kGridActive);
    e.receive(g);
    e.drag(e.centre(0, 0), e.centre(0, 2), 2);
    BOOST_TEST(e.script.shown.empty());
    BOOST_TEST(nameOf(e.structure(), 0, 0) == "Osc2");
    BOOST_TEST(nameOf(e.structure(), 0, 1) == "Filt1");
    BOOST_TEST(nameOf(e.structure(), 0, 2) == "Osc1");
}

BOOST_AUTO_TEST_CASE(a_header_of_2_x_8_switches_off_the_modules_outside_it)
{
    GridEditor e;
    BOOST_REQUIRE(e.attachRack() != nullptr);
    GridStructure g = emptyGrid(2, 8);
    struct Case {
        int32_t c, r;
        const char* name;
        int32_t flags;
        bool on;
    };
    const Case cases[] = {
        { 0, 0, "Osc1", kGridActive, true },
        { 1, 7, "Osc2", kGridActive, true },
        { 2, 0, "Filt1", kGridActive, false },
        { 3, 5, "Dly1", kGridActive, false },
        { 1, 8, "Rev1", kGridActive, false },
        { 0, 7, "Chor1", 0, false },
    };
    for (const Case& c : cases)
        putCell(g, c.c, c.r, c.name, c.flags);
    e.receive(g);
    BOOST_TEST(e.grid->getColumns() == 2);
    BOOST_TEST(e.grid->getRows() == 8);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            BOOST_TEST(e.rackShows(c.name) == c.on);
            BOOST_TEST(e.view.isModuleActive(c.name) == c.on);
        }
    }
    // The bits stay as the module side sent them.
    BOOST_TEST((e.structure().cells[cellIndex(3, 5)].flags & kGridActive) != 0);
}

BOOST_AUTO_TEST_CASE(a_press_on_the_right_or_bottom_edge_picks_the_last_column_or_row)
{
    struct Case {
        float x, y;
        int32_t c, r;
    };
    // The grid lies at (10, 20), 200 x 160: 4 x 16 cells of 50 x 10.
    const Case cases[] = {
        { 210.f, 25.f, 3, 0 },
        { 15.f, 180.f, 0, 15 },
        { 210.f, 180.f, 3, 15 },
        { 10.f, 20.f, 0, 0 },
        { 59.f, 29.f, 0, 0 },
        { 60.f, 30.f, 1, 1 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.x << ", " << c.y)
        {
            GridEditor e(780.f, { 10.f, 20.f, 200.f, 160.f });
            GridStructure g = emptyGrid(4, 16);
            for (int32_t r = 0; r < 16; ++r)
                for (int32_t col = 0; col < 4; ++col)
                    putCell(g, col, r, "Osc1", 0);
            e.receive(g);
            BOOST_TEST(e.viewMan.eventRouter().handleMouseDown({ c.x, c.y }, 0));
            BOOST_TEST(e.grid->getSelColumn() == c.c);
            BOOST_TEST(e.grid->getSelRow() == c.r);
            e.viewMan.eventRouter().handleMouseUp({ c.x, c.y });
        }
    }
}

BOOST_AUTO_TEST_CASE(refused_structures_print_or_log_their_line_and_keep_the_old_grid)
{
    struct Case {
        const char* what;
        int32_t magic, columns, rows;
        const char* printed; // standard output
        const char* logged;
    };
    const Case cases[] = {
        { "wrong magic", 0x44495247, 2, 2, "encountered non-Grid parameter structure", nullptr },
        { "0 columns", kMagic, 0, 4, nullptr, "columns outside 1..4" },
        { "5 columns", kMagic, 5, 4, nullptr, "columns outside 1..4" },
        { "negative columns", kMagic, -1, 4, nullptr, "columns outside 1..4" },
        { "0 rows", kMagic, 2, 0, nullptr, "rows outside 1..16" },
        { "17 rows", kMagic, 2, 17, nullptr, "rows outside 1..16" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            ZarnTest::LogCountScope counts;
            GridEditor e;
            BOOST_REQUIRE(e.attachRack() != nullptr);
            GridStructure good = emptyGrid(3, 5);
            putCell(good, 1, 1, "Osc1", kGridActive);
            e.receive(good);
            GridStructure bad = good;
            bad.magic = c.magic;
            bad.columns = c.columns;
            bad.rows = c.rows;
            putCell(bad, 1, 1, "Osc1", 0);
            ZarnTest::LogCapture log;
            const std::string out = ZarnTest::captureStdout([&] { e.receive(bad); });
            if (c.printed != nullptr)
                BOOST_TEST(out.find(c.printed) != std::string::npos);
            if (c.logged != nullptr)
                BOOST_TEST(log.contains(c.logged));
            BOOST_TEST(std::memcmp(&e.structure(), &good, sizeof good) == 0);
            BOOST_TEST(e.grid->getColumns() == 3);
            BOOST_TEST(e.grid->getRows() == 5);
            BOOST_TEST(e.rackShows("Osc1"));
        }
    }
}

BOOST_AUTO_TEST_CASE(declared_sizes_bound_the_copy_and_a_port_without_parameter_prints_null)
{
    GridStructure g = emptyGrid(2, 3);
    putCell(g, 1, 2, "Osc2", kGridActive);
    struct Case {
        float declared;
        bool taken;
        bool cellCopied;
    };
    const Case cases[] = {
        { 780.f, true, true },
        { 4000.f, true, true },
        { 12.f, true, false }, // the header alone: the cells stay as they were
        { 8.f, false, false },
        { 0.f, false, false },
        { std::nanf(""), false, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.declared)
        {
            GridEditor e(c.declared);
            // Past the structure the block holds bytes that must never be read into it.
            const bool sized = std::isfinite(c.declared) && c.declared > 780.f;
            std::vector<char> block(sized ? size_t(c.declared) : 780u, char(0x7F));
            std::memcpy(block.data(), &g, sizeof g);
            e.receive(block.data(), block.size());
            BOOST_TEST((e.grid->getRows() == 3) == c.taken);
            BOOST_TEST((nameOf(e.structure(), 1, 2) == "Osc2") == c.cellCopied);
            const bool switched = std::count(e.view.switches.begin(), e.view.switches.end(),
                                      std::make_pair(std::string("Osc2"), true))
                > 0;
            BOOST_TEST(switched == c.cellCopied);
            if (!c.cellCopied)
                continue;
            // A switch sends the block back: the engine reads as many bytes as the parameter
            // declares, and keeps its own bytes past the structure.
            e.viewMan.eventRouter().handleDoubleClick(e.centre(1, 2), 0);
            BOOST_REQUIRE(e.view.sent.size() == 1u);
            const std::vector<char>& stored = e.audio.data[e.parameter];
            BOOST_TEST(std::memcmp(stored.data(), &e.structure(), sizeof g) == 0);
            BOOST_TEST(std::count(stored.begin() + sizeof g, stored.end(), char(0x7F))
                == std::ptrdiff_t(stored.size() - sizeof g));
        }
    }

    // A missing value is noticed before anything is read from it, with or without a parameter.
    GridEditor e;
    std::string out = ZarnTest::captureStdout([&] { e.grid->setParameterValue(0, nullptr); });
    BOOST_TEST(ZarnTest::countOf(out, "value NULL") == 1u);
    e.grid->connectParameterPort(0, nullptr);
    out = ZarnTest::captureStdout([&] {
        e.grid->setParameterValue(0, &g);
        e.grid->setParameterValue(0, nullptr);
    });
    BOOST_TEST(ZarnTest::countOf(out, "value NULL") == 2u);
    BOOST_TEST(out.find("non-Grid") == std::string::npos);
    BOOST_TEST(e.structure().rows == 16); // the rig's first, empty grid
}

BOOST_AUTO_TEST_CASE(a_full_8_byte_name_is_read_as_its_first_7_characters)
{
    GridEditor e;
    GridStructure g = emptyGrid(2, 2);
    putCell(g, 0, 0, "Chor1XYZ", kGridActive); // no terminator in the cell
    putCell(g, 1, 0, "Osc1", kGridActive | kGridDropIndexDigit);
    e.receive(g);
    paint(e, KT_View_Grid::kText);
    bool seen = false;
    for (const auto& s : e.view.switches)
        seen = seen || s.first == "Chor1XY";
    BOOST_TEST(seen);
    RecordingContext context;
    e.grid->draw(context);
    std::vector<std::string> names;
    for (const auto& t : context.texts)
        names.push_back(t.text);
    const std::vector<std::string> expected = { "Chor1XY", "Osc" };
    BOOST_TEST(names == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(client_properties_take_only_a_rack_or_a_pane_and_are_written_back)
{
    GridEditor e;
    const KT_Rect labelBounds { 300.f, 0.f, 60.f, 12.f };
    KT_ViewControl* label = e.viewMan.createControl("Label", &labelBounds);
    BOOST_REQUIRE(label != nullptr);
    label->setName("NotARack");
    e.viewMan.getRootPane()->addChildControl(label, GridRig::kAllLayers, false);
    struct Case {
        const char* property;
        const char* value;
    };
    const Case refused[] = {
        { "clientRack", "Nowhere" },
        { "clientRack", "NotARack" },
        { "clientPane", "NotARack" },
        { "clientRack", "" },
    };
    for (const Case& c : refused) {
        BOOST_TEST_CONTEXT(c.property << " " << c.value)
        {
            const std::string out
                = ZarnTest::captureStdout([&] { e.grid->setProperty(c.property, 1, c.value); });
            BOOST_TEST(out.find("WOOOPS... " + std::string(e.grid->getName()) + " wants clientpane "
                           + c.value + ", but it doesn't exist...")
                != std::string::npos);
        }
    }
    BOOST_TEST(e.grid->getClientRack() == nullptr);
    BOOST_TEST(e.grid->getClientPane() == nullptr);
    KT_View_Rack* rack = e.attachRack();
    BOOST_REQUIRE(rack != nullptr);
    BOOST_TEST(e.grid->getClientRack() == rack);

    std::string lines;
    e.grid->appendPropertyLines(lines);
    BOOST_TEST(lines.find("\nPROPERTY control='" + std::string(e.grid->getName())
                   + "' name='clientRack' id='1' value='" + rack->getName() + "'")
        != std::string::npos);

    // A grid that never held a valid structure attaches without sending one: the engine's
    // block is not overwritten with zeros.
    GridEditor unsized(8.f);
    BOOST_REQUIRE(unsized.attachRack() != nullptr);
    BOOST_TEST(unsized.grid->getClientRack() == unsized.rack);
    BOOST_TEST(unsized.view.sent.empty());

    // A rack taken out of the editor is never called again.
    rack->unlink();
    BOOST_TEST(e.grid->getClientRack() == nullptr);
    GridStructure g = emptyGrid(2, 2);
    putCell(g, 0, 0, "Osc1", kGridActive);
    e.receive(g);
    BOOST_TEST(e.view.isModuleActive("Osc1"));
    delete rack;
}

BOOST_AUTO_TEST_CASE(inputs_connect_to_the_nearest_earlier_active_module_of_their_column)
{
    GridEditor e; // 4 x 16 over 200 x 160: cells 50 x 10
    paint(e, KT_View_Grid::kLine);
    GridStructure g = emptyGrid(4, 6);
    putCell(g, 0, 0, "Osc1", kGridActive);
    putCell(g, 0, 1, "Osc2", 0); // inactive: skipped
    putCell(g, 0, 3, "Filt1", kGridActive | kGridInputColumn);
    putCell(g, 1, 3, "Dly1", kGridActive | (kGridInputColumn << 0) | (kGridSideChainColumn << 2));
    putCell(g, 2, 3, "Rev1", kGridActive | (kGridInputColumn << 3)); // nothing before it there
    e.receive(g);
    RecordingContext context;
    e.grid->draw(context);
    const float ch = 160.f / 6.f;
    auto has = [](const std::vector<RecordingContext::Line>& list, KT_Point a, KT_Point b) {
        return std::any_of(list.begin(), list.end(), [&](const RecordingContext::Line& l) {
            return std::fabs(l.a.x - a.x) < 0.01f && std::fabs(l.a.y - a.y) < 0.01f
                && std::fabs(l.b.x - b.x) < 0.01f && std::fabs(l.b.y - b.y) < 0.01f;
        });
    };
    // Same column: a straight line from Filt1's top down to Osc1's bottom.
    BOOST_TEST(has(context.lines, { 25.5f, 3.f * ch + 3.f }, { 25.5f, ch - 3.f }));
    // Column 0 into column 1 on the same row: Filt1 (row 3) comes first in reading order.
    BOOST_TEST(has(context.curves, { 75.f, 3.f * ch + 3.f }, { 25.f, 4.f * ch - 3.f }));
    // The side-chain from column 2 finds Rev1 only at or below its own row: nothing there.
    BOOST_TEST(context.curves.size() == 1u);
    // Column outputs from each column's lowest active module to the bottom edge.
    BOOST_TEST(has(context.lines, { 25.5f, 4.f * ch - 3.f }, { 25.5f, 160.f }));
    BOOST_TEST(has(context.lines, { 75.5f, 4.f * ch - 3.f }, { 75.5f, 160.f }));
    BOOST_TEST(has(context.lines, { 125.5f, 4.f * ch - 3.f }, { 125.5f, 160.f }));
    BOOST_TEST(!has(context.lines, { 175.5f, 4.f * ch - 3.f }, { 175.5f, 160.f }));
}

BOOST_AUTO_TEST_CASE(module_graphics_go_behind_active_modules_and_no_hide_is_logged_per_structure)
{
    ZarnTest::LogCountScope counts;
    GridEditor e;
    std::vector<int> drawn;
    auto* back = new ViewRig::DrawnFrame(&e.viewMan, "gridBack", 1, drawn);
    auto* selected = new ViewRig::DrawnFrame(&e.viewMan, "gridBack", 2, drawn);
    e.viewMan.graphics().add(back);
    e.viewMan.graphics().add(selected);
    e.grid->setGraphic(back, KT_View_Grid::kModuleGraphic);
    e.grid->setGraphic(selected, KT_View_Grid::kModuleSelectGraphic);
    GridStructure g = emptyGrid(2, 2);
    putCell(g, 0, 0, "Osc1", kGridActive | kGridPermanent);
    putCell(g, 1, 0, "Osc2", 0);
    putCell(g, 0, 1, "Filt1", kGridActive);
    ZarnTest::LogCapture log;
    e.receive(g);
    RecordingContext context;
    for (int i = 0; i < 3; ++i)
        e.grid->draw(context);
    // Every redraw would spend the process-wide log budget: once per structure.
    BOOST_TEST(ZarnTest::countOf(log.text(), "no hide: Osc1") == 1u);
    e.receive(g);
    e.grid->draw(context);
    BOOST_TEST(ZarnTest::countOf(log.text(), "no hide: Osc1") == 2u);
    BOOST_TEST(drawn == std::vector<int>(8, 1), boost::test_tools::per_element());

    drawn.clear();
    e.click(e.centre(0, 1)); // selects Filt1
    e.grid->draw(context);
    const std::vector<int> expected = { 1, 2 };
    BOOST_TEST(drawn == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(the_edit_menu_lists_racks_and_attaches_the_chosen_one)
{
    GridEditor e;
    const KT_Rect bounds { 0.f, 200.f, 100.f, 100.f };
    KT_ViewControl* rack = e.viewMan.createControl("Rack", &bounds);
    BOOST_REQUIRE(rack != nullptr);
    rack->setName("TheRack");
    e.viewMan.getRootPane()->addChildControl(rack, GridRig::kAllLayers, false);
    rack->setEditFlag(false);
    e.script.chooseText("TheRack");
    e.grid->buildEditMenu(e.centre(0, 0), true);
    BOOST_REQUIRE(e.script.shown.size() == 1u);
    BOOST_TEST(ViewManTest::anyLineHas(e.script.shown[0], "Attach Rack >"));
    BOOST_TEST(ViewManTest::anyLineHas(e.script.shown[0], "Attach Pane >"));
    BOOST_TEST(e.grid->getClientRack() == rack);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace GridTests
