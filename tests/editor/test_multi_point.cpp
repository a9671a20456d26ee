// The wave-set editor: its two blocks travel to data parameters and back unchanged, blocks from
// outside are taken only within the block and with a sane point count, the mouse moves points
// within their limits, the commands reshape sets and tables, and the set operations the order
// strip calls change exactly the sets they name.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/MultiPointRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace MultiPointTests {

using MultiPointRig::Editor;
using Block = KT_View_Multipoint::CurveBlock;
using Tables = KT_View_Multipoint::TableBlock;
constexpr float kTol = 1e-4f;
constexpr uint32_t kShift = KT_View_Multipoint::kShift;
constexpr uint32_t kContext = KT_View_Multipoint::kContext;
constexpr uint32_t kControl = KT_View_Multipoint::kControl;
constexpr uint32_t kAlt = KT_View_Multipoint::kAlt;

/** A Curve block whose every set differs: set s has its default points with values scaled. */
Block distinctCurve(int32_t points = 4)
{
    Block b {};
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t k = 0; k < 32; ++k) {
            b.x[s][k] = k < points ? float(k) / float(points) : 0.f;
            b.value[s][k] = k < points ? 0.05f * float(s) - 0.1f * float(k) : 0.f;
            b.left[s][k] = k < points ? 0.01f * float(s) : 0.f;
            b.right[s][k] = k < points ? -0.01f * float(k) : 0.f;
        }
    b.count = points;
    return b;
}

void drag(Editor& e, KT_Point from, KT_Point to, uint32_t modifiers = 0)
{
    e.viewMan.eventRouter().handleMouseDown(from, modifiers);
    e.viewMan.eventRouter().handleMouseDrag(to);
    e.viewMan.eventRouter().handleMouseUp(to);
}

BOOST_AUTO_TEST_SUITE(MultiPoint)

BOOST_AUTO_TEST_CASE(both_blocks_go_to_their_parameters_and_back_byte_identical)
{
    Editor e;
    BOOST_TEST(sizeof(Block) == 8196u);
    BOOST_TEST(sizeof(Tables) == 8192u);
    Block curve = distinctCurve(7);
    Tables tables {};
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t j = 0; j < 128; ++j)
            tables.value[s][j] = std::sin(float(s * 128 + j) * 0.01f);
    e.deliverCurve(curve);
    e.deliverTables(tables);
    BOOST_TEST(std::memcmp(&e.mp->curveBlock(), &curve, sizeof curve) == 0);
    BOOST_TEST(std::memcmp(&e.mp->tableBlock(), &tables, sizeof tables) == 0);
    // A move of a set onto itself rewrites it in place and still sends: the block goes out.
    e.audio.data[e.curve].clear();
    e.mp->moveWaveSet(4, 4);
    BOOST_REQUIRE(e.audio.data[e.curve].size() == sizeof curve);
    BOOST_TEST(std::memcmp(e.audio.data[e.curve].data(), &curve, sizeof curve) == 0);
    e.setMode(2);
    e.mp->moveWaveSet(9, 9);
    BOOST_REQUIRE(e.audio.data[e.tables].size() == sizeof tables);
    BOOST_TEST(std::memcmp(e.audio.data[e.tables].data(), &tables, sizeof tables) == 0);
}

BOOST_AUTO_TEST_CASE(blocks_from_outside_are_taken_only_within_the_block_and_with_a_sane_count)
{
    struct Case {
        const char* what;
        int32_t declared;
        int32_t count;
        bool taken;
        const char* log;
    };
    const Case cases[] = {
        { "40 points", 8196, 40, false, "Curve block with 40 points refused" },
        { "3 points", 8196, 3, false, "Curve block with 3 points refused" },
        { "a negative count", 8196, -7, false, "Curve block with -7 points refused" },
        { "32 points", 8196, 32, true, "" },
        { "a parameter declaring more than the block", 9000, 9, true, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e(c.declared);
            const Block before = e.mp->curveBlock();
            Block incoming = distinctCurve(std::clamp(c.count, 4, 32));
            incoming.count = c.count;
            std::vector<char> bytes(size_t(c.declared), char(0x7F));
            std::memcpy(bytes.data(), &incoming, sizeof incoming);
            ZarnTest::LogCapture log;
            e.deliver(e.curve, bytes.data(), bytes.size());
            const Block& now = e.mp->curveBlock();
            if (c.taken) {
                BOOST_TEST(std::memcmp(&now, &incoming, sizeof incoming) == 0);
            } else {
                BOOST_TEST(std::memcmp(&now, &before, sizeof before) == 0);
                BOOST_TEST(log.contains(c.log), log.text());
            }
            // The control keeps working on what it holds.
            e.mp->getPreview(0, 20);
            BOOST_TEST(e.mp->getPointCount() == now.count);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_send_to_a_parameter_declaring_more_is_padded_not_read_past_the_block)
{
    Editor e(9000);
    e.view.events.clear();
    e.mp->moveWaveSet(1, 1);
    BOOST_TEST(e.count(e.blockEvent(e.curve)) == 1);
    const std::vector<char>& stored = e.audio.data[e.curve];
    BOOST_REQUIRE(stored.size() == 9000u);
    BOOST_TEST(std::memcmp(stored.data(), &e.mp->curveBlock(), 8196) == 0);
    for (size_t i = 8196; i < stored.size(); ++i)
        BOOST_TEST_REQUIRE(stored[i] == 0);
}

BOOST_AUTO_TEST_CASE(a_table_parameter_of_another_size_is_reported_and_copied_within_the_block)
{
    Editor e(8196, 4096);
    Tables t {};
    t.value[0][0] = 0.5f;
    t.value[15][127] = 0.25f; // beyond the 4096 bytes the parameter declares
    const std::string out = ZarnTest::captureStdout([&] { e.deliver(e.tables, &t, 4096); });
    BOOST_TEST(out.find("oops... Wavevalues size is 4096") != std::string::npos, out);
    BOOST_TEST(e.mp->tableBlock().value[0][0] == 0.5f);
    BOOST_TEST(e.mp->tableBlock().value[15][127] == 0.f);
}

BOOST_AUTO_TEST_CASE(dragging_points)
{
    // Default set: (0, 0), (0.1, 0.5), (0.5, 0), (0.9, -0.5); the end handle at (1, 0).
    struct Case {
        const char* what;
        std::vector<int32_t> shiftClicks; // handles toggled first
        KT_Point press;
        KT_Point to;
        std::vector<float> x;
        std::vector<float> v;
        std::vector<int32_t> flags;
    };
    const Case cases[] = {
        { "the end handle selects its own slot and moves nothing", {}, Editor::at(1.f, 0.f),
            Editor::at(0.6f, 0.8f), { 0.f, 0.1f, 0.5f, 0.9f }, { 0.f, 0.5f, 0.f, -0.5f }, { 4 } },
        { "point 0 moves only vertically", {}, Editor::at(0.f, 0.f), Editor::at(0.3f, 0.5f),
            { 0.f, 0.1f, 0.5f, 0.9f }, { 0.5f, 0.5f, 0.f, -0.5f }, { 0 } },
        { "a point dragged past its neighbour swaps with it, keeping its flag", {},
            Editor::at(0.1f, 0.5f), Editor::at(0.6f, 0.5f), { 0.f, 0.5f, 0.6f, 0.9f },
            { 0.f, 0.f, 0.5f, -0.5f }, { 2 } },
        { "a group stops at its move limits (right and down)", { 1, 3 }, Editor::at(0.9f, -0.5f),
            Editor::at(3.f, 3.f), { 0.f, 0.2f, 0.5f, 1.f }, { 0.f, 1.f, 0.f, 0.f }, { 1, 3 } },
        { "a group stops at its move limits (left and up)", { 1, 3 }, Editor::at(0.9f, -0.5f),
            Editor::at(-3.f, -3.f), { 0.f, 0.f, 0.5f, 0.8f }, { 0.f, 0.f, 0.f, -1.f }, { 1, 3 } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            for (const int32_t h : c.shiftClicks) {
                const KT_Point p = h == 1 ? Editor::at(0.1f, 0.5f) : Editor::at(0.9f, -0.5f);
                e.viewMan.eventRouter().handleMouseDown(p, kShift);
                e.viewMan.eventRouter().handleMouseUp(p);
            }
            drag(e, c.press, c.to);
            const Block& b = e.mp->curveBlock();
            for (size_t k = 0; k < c.x.size(); ++k) {
                BOOST_TEST(b.x[0][k] == c.x[k], boost::test_tools::tolerance(kTol));
                BOOST_TEST(b.value[0][k] == c.v[k], boost::test_tools::tolerance(kTol));
            }
            for (int32_t k = 0; k <= 4; ++k) {
                const bool expected = std::find(c.flags.begin(), c.flags.end(), k) != c.flags.end();
                BOOST_TEST(e.mp->isFlagSet(k) == expected, "flag " << k);
            }
            // Only the current set changed.
            const Block fresh = KT_View_Multipoint(nullptr, { 0, 0, 210, 110 }).curveBlock();
            BOOST_TEST(std::memcmp(b.x[1], fresh.x[1], sizeof b.x[1]) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(smoothness_drags_and_the_rubber_band)
{
    Editor e;
    // Control drags the left smoothness: 20 pixels down raise it by 0.2.
    drag(e, Editor::at(0.5f, 0.f), { Editor::at(0.5f, 0.f).x, Editor::at(0.5f, 0.f).y + 20.f },
        kControl);
    BOOST_TEST(e.mp->curveBlock().left[0][2] == 0.2f, boost::test_tools::tolerance(kTol));
    BOOST_TEST(e.mp->curveBlock().right[0][2] == 0.f);
    BOOST_TEST(e.mp->curveBlock().value[0][2] == 0.f);
    // Alt drags the right one: 300 pixels up hold it at -1.
    drag(e, Editor::at(0.5f, 0.f), { Editor::at(0.5f, 0.f).x, Editor::at(0.5f, 0.f).y - 300.f },
        kAlt);
    BOOST_TEST(e.mp->curveBlock().right[0][2] == -1.f);
    // A band over points 2, 3 and the end handle sets the flags of 2, 3 and 0.
    drag(e, { 90.f, 5.f }, { 209.f, 109.f });
    BOOST_TEST(!e.mp->isRubberBandOn());
    BOOST_TEST(e.mp->getFlagCount() == 3);
    for (int32_t k : { 0, 2, 3 })
        BOOST_TEST(e.mp->isFlagSet(k), "flag " << k);
}

BOOST_AUTO_TEST_CASE(table_mode_drawing)
{
    struct Case {
        const char* what;
        uint32_t modifiers;
        std::vector<KT_Point> path; // press, drags...
        std::vector<std::pair<int32_t, float>> expected;
    };
    auto at = [](int32_t index, float v) {
        return KT_Point { 5.f + (float(index) + 0.5f) * 200.f / 127.f, 55.f - 50.f * v };
    };
    const Case cases[] = {
        { "a drag that skips samples fills them on a line", 0, { at(0, 0.f), at(10, 1.f) },
            { { 0, 0.f }, { 5, 0.5f }, { 10, 1.f } } },
        { "with control every step draws a line from the pressed sample", kControl,
            { at(0, 0.f), at(10, 1.f), at(20, -1.f) }, { { 10, -0.5f }, { 15, -0.75f } } },
        { "without control the line starts at the last sample", 0,
            { at(0, 0.f), at(10, 1.f), at(20, -1.f) }, { { 10, 1.f }, { 15, 0.f } } },
        { "with alt the samples become 0", kAlt, { at(0, 0.9f), at(6, 0.9f) },
            { { 0, 0.f }, { 3, 0.f }, { 6, 0.f }, { 7, 0.7f } } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            Tables t {};
            for (float& v : t.value[0])
                v = 0.7f;
            e.deliverTables(t);
            e.setMode(2);
            e.viewMan.eventRouter().handleMouseDown(c.path[0], c.modifiers);
            for (size_t i = 1; i < c.path.size(); ++i)
                e.viewMan.eventRouter().handleMouseDrag(c.path[i]);
            e.viewMan.eventRouter().handleMouseUp(c.path.back());
            for (const auto& [index, value] : c.expected)
                BOOST_TEST(e.mp->tableBlock().value[0][index] == value,
                    "sample " << index << boost::test_tools::tolerance(1e-3f));
        }
    }
}

BOOST_AUTO_TEST_CASE(open_and_closed_curves_end_where_their_mode_says)
{
    struct Case {
        int32_t mode;
        float endValue;
    };
    for (const Case c : { Case { 0, 0.3f }, Case { 1, 1.f } }) {
        BOOST_TEST_CONTEXT("mode " << c.mode)
        {
            Editor e;
            Block b = distinctCurve(5);
            b.value[0][0] = 0.3f;
            for (float& r : b.right[0])
                r = 1.f / 3.f;
            for (float& l : b.left[0])
                l = 1.f / 3.f;
            e.deliverCurve(b);
            e.setMode(c.mode);
            // Every segment starts on its point and ends on the next (the last on the end).
            for (int32_t k = 0; k < 5; ++k) {
                BOOST_TEST(e.mp->curveValue(0, k, 0.f) == b.value[0][k],
                    boost::test_tools::tolerance(kTol));
                const float end = k < 4 ? b.value[0][k + 1] : c.endValue;
                BOOST_TEST(e.mp->curveValue(0, k, 1.f) == end, boost::test_tools::tolerance(kTol));
            }
            // The smooth shape's slope at the start uses the wrap-around neighbour only when
            // closed: the two modes part inside segment 0.
            e.setMode(1 - c.mode);
            const float other = e.mp->curveValue(0, 0, 0.25f);
            e.setMode(c.mode);
            BOOST_TEST(std::fabs(e.mp->curveValue(0, 0, 0.25f) - other) > 1e-3f);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_select_parameter_moves_the_current_set_within_the_bank)
{
    struct Case {
        float select;
        int32_t current;
        float morph;
    };
    const Case cases[]
        = { { 2.6f, 3, 2.6f }, { 2.4f, 2, 2.4f }, { 2.5f, 3, 2.5f }, { 15.f, 15, 15.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("select " << c.select)
        {
            Editor e;
            e.setValue(e.select, c.select);
            BOOST_TEST(e.mp->getCurrentWaveSet() == c.current);
            BOOST_TEST(e.mp->getMorphPosition() == c.morph, boost::test_tools::tolerance(kTol));
        }
    }
    // A position from outside the bank is held within it for the current set and for drawing.
    for (const auto& [select, current] : { std::pair { 40.f, 15 }, std::pair { -6.f, 0 } }) {
        Editor e;
        e.setValue(e.select, select);
        BOOST_TEST(e.mp->getCurrentWaveSet() == current);
        KT_AGG_Context context(220, 120);
        context.beginDraw();
        e.mp->draw(context);
        context.endDraw();
    }
}

BOOST_AUTO_TEST_CASE(choosing_a_set_in_follow_mode_moves_select_and_a_fixed_set_stops_following)
{
    Editor e;
    e.mp->selectWaveSet(5);
    BOOST_TEST(e.mp->getCurrentWaveSet() == 5);
    BOOST_TEST(e.count("perform " + std::to_string(e.select) + " 5.000000") == 1);
    KT_MenuItem fixed;
    fixed.command = KT_View_Multipoint::commandId(7);
    e.mp->performMenu({}, KT_ViewMan::kMenuOwn, 1, &fixed);
    BOOST_TEST(e.mp->getWaveSelect() == 7);
    e.view.events.clear();
    e.setValue(e.select, 2.f);
    e.mp->selectWaveSet(9);
    BOOST_TEST(e.mp->getCurrentWaveSet() == 9);
    BOOST_TEST(e.view.events.empty());
    KT_MenuItem follow;
    follow.command = KT_View_Multipoint::commandId(16);
    e.mp->performMenu({}, KT_ViewMan::kMenuOwn, 1, &follow);
    BOOST_TEST(e.mp->getCurrentWaveSet() == 2);
}

BOOST_AUTO_TEST_CASE(insertion_keeps_the_shape_of_the_other_sets)
{
    Editor e;
    Block b = distinctCurve(4);
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t k = 0; k < 4; ++k) {
            b.left[s][k] = 1.f / 3.f;
            b.right[s][k] = 1.f / 3.f;
        }
    e.deliverCurve(b);
    float expected[16];
    for (int32_t s = 0; s < 16; ++s)
        expected[s] = e.mp->curveValue(s, 1, (0.4f - 0.25f) / 0.25f);
    e.view.events.clear();
    e.mp->insertPoint(0.4f, 0.9f);
    const Block& now = e.mp->curveBlock();
    BOOST_TEST(now.count == 5);
    BOOST_TEST(e.count(e.blockEvent(e.curve)) == 1);
    for (int32_t s = 0; s < 16; ++s) {
        BOOST_TEST_CONTEXT("set " << s)
        {
            BOOST_TEST(now.x[s][2] == 0.4f);
            BOOST_TEST(now.x[s][3] == 0.5f);
            const float v = s == 0 ? 0.9f : expected[s];
            BOOST_TEST(now.value[s][2] == v, boost::test_tools::tolerance(kTol));
        }
    }
    BOOST_TEST(e.mp->isFlagSet(2));
    BOOST_TEST(e.mp->getFlagCount() == 1);
    // Left of every point but the start: index 1, never before point 0.
    Editor f;
    Block late = distinctCurve(4);
    for (int32_t s = 0; s < 16; ++s)
        late.x[s][0] = 0.2f;
    f.deliverCurve(late);
    f.mp->insertPoint(0.1f, 0.3f);
    BOOST_TEST(f.mp->curveBlock().x[0][0] == 0.2f);
    BOOST_TEST(f.mp->curveBlock().x[0][1] == 0.1f);
    BOOST_TEST(f.mp->curveBlock().value[0][1] == 0.3f);
}

BOOST_AUTO_TEST_CASE(alt_context_clicks_insert_and_remove_within_the_point_limits)
{
    struct Case {
        const char* what;
        int32_t points;
        KT_Point at;
        int32_t count;
    };
    const Case cases[] = {
        { "insert on empty ground", 4, { 60.f, 90.f }, 5 },
        { "no insertion at 32 points", 32, { 60.f, 100.f }, 32 },
        { "remove a handle", 5, Editor::at(0.2f, -0.1f), 4 },
        { "no removal at 4 points", 4, Editor::at(0.25f, -0.1f), 4 },
        { "point 0 is never removed by the shortcut", 5, Editor::at(0.f, 0.f), 5 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            e.deliverCurve(distinctCurve(c.points));
            e.script.chooseNothing();
            e.viewMan.eventRouter().handleMouseDown(c.at, kContext | kAlt);
            e.viewMan.eventRouter().handleMouseUp(c.at);
            BOOST_TEST(e.mp->getPointCount() == c.count);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_context_menu_offers_what_applies)
{
    struct Case {
        const char* what;
        int32_t points;
        KT_Point at;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        { "empty ground, 4 points", 4, { 60.f, 100.f },
            { "insert point", "all smooth", "distribute all", "clear", "copy waveset" },
            { "remove point", "paste waveset" } },
        { "a handle, 4 points", 4, Editor::at(0.25f, -0.1f), { "all linear" },
            { "remove point", "insert point" } },
        { "a handle, 5 points", 5, Editor::at(0.2f, -0.1f), { "remove point" },
            { "insert point" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            e.deliverCurve(distinctCurve(c.points));
            e.script.chooseNothing();
            e.viewMan.eventRouter().handleMouseDown(c.at, kContext);
            e.viewMan.eventRouter().handleMouseUp(c.at);
            BOOST_REQUIRE(e.script.shown.size() == 1u);
            std::string menu;
            for (const std::string& line : e.script.shown.front())
                menu += line + "\n";
            for (const std::string& item : c.present)
                BOOST_TEST(menu.find(item) != std::string::npos, item << " in\n" << menu);
            for (const std::string& item : c.absent)
                BOOST_TEST(menu.find(item) == std::string::npos, item << " in\n" << menu);
        }
    }
    // The remembered position is where "insert point" puts the point.
    Editor e;
    e.script.chooseText("insert point");
    e.viewMan.eventRouter().handleMouseDown({ 45.f, 100.f }, kContext);
    e.viewMan.eventRouter().handleMouseUp({ 45.f, 100.f });
    BOOST_TEST(e.mp->getPointCount() == 5);
    BOOST_TEST(e.mp->curveBlock().x[0][2] == 0.2f, boost::test_tools::tolerance(kTol));
    BOOST_TEST(e.mp->curveBlock().value[0][2] == 0.9f, boost::test_tools::tolerance(kTol));
}

BOOST_AUTO_TEST_CASE(clear_and_line_up_selected)
{
    struct Case {
        const char* what;
        std::vector<int32_t> flags;
        std::vector<float> values; // of points 0..4 after the command
    };
    // Points x 0, 0.2, 0.4, 0.6, 0.8 with values 0.1, -0.3, 0.8, 0.5, -0.9.
    const Case cases[] = {
        { "no flag: flatten to point 0", {}, { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f } },
        { "two flags: flatten", { 1, 3 }, { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f } },
        { "three flags: the middle one on the line of the outer two", { 1, 2, 3 },
            { 0.1f, -0.3f, 0.1f, 0.5f, -0.9f } },
        { "from point 0: on the horizontal through it", { 0, 2, 4 },
            { 0.1f, -0.3f, 0.1f, 0.5f, 0.1f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            Block b = distinctCurve(5);
            const float values[] = { 0.1f, -0.3f, 0.8f, 0.5f, -0.9f };
            for (int32_t k = 0; k < 5; ++k) {
                b.x[0][k] = 0.2f * float(k);
                b.value[0][k] = values[k];
            }
            e.deliverCurve(b);
            for (const int32_t k : c.flags) {
                const KT_Point p = Editor::at(b.x[0][k], values[k]);
                e.viewMan.eventRouter().handleMouseDown(p, kShift);
                e.viewMan.eventRouter().handleMouseUp(p);
            }
            BOOST_REQUIRE(e.mp->getFlagCount() == int32_t(c.flags.size()));
            e.mp->clearOrLineUp();
            for (int32_t k = 0; k < 5; ++k)
                BOOST_TEST(e.mp->curveBlock().value[0][k] == c.values[size_t(k)],
                    "point " << k << boost::test_tools::tolerance(kTol));
        }
    }
}

BOOST_AUTO_TEST_CASE(smoothness_and_distribution_commands)
{
    Editor e;
    e.deliverCurve(distinctCurve(5));
    e.viewMan.eventRouter().handleMouseDown(Editor::at(0.4f, -0.2f), kShift);
    e.viewMan.eventRouter().handleMouseUp(Editor::at(0.4f, -0.2f));
    e.mp->setSmoothness(-1.f);
    const Block& b = e.mp->curveBlock();
    BOOST_TEST(b.left[0][2] == -1.f);
    BOOST_TEST(b.right[0][2] == -1.f);
    BOOST_TEST(b.left[0][1] == 0.f);
    e.mp->distributeAll();
    for (int32_t k = 1; k < 5; ++k)
        BOOST_TEST(b.x[0][k] == 0.2f * float(k), boost::test_tools::tolerance(kTol));
    BOOST_TEST(b.x[0][0] == 0.f);
}

BOOST_AUTO_TEST_CASE(table_commands)
{
    struct Case {
        const char* what;
        int32_t command;
        std::vector<std::pair<int32_t, float>> input;
        std::vector<std::pair<int32_t, float>> expected;
    };
    std::vector<std::pair<int32_t, float>> ramp;
    for (int32_t j = 0; j < 128; ++j)
        ramp.push_back({ j, 0.2f + 0.4f * float(j) / 127.f });
    const Case cases[] = {
        { "maximize 0.2..0.6 gives -0.33..1", KT_View_Multipoint::kCmdMaximize, ramp,
            { { 0, -1.f / 3.f }, { 127, 1.f } } },
        { "blur of a spike keeps the peak", KT_View_Multipoint::kCmdBlur, { { 0, 1.f } },
            { { 0, 1.f }, { 1, 0.25f / 0.375f }, { 127, 0.25f / 0.375f }, { 2, 0.0625f / 0.375f },
                { 126, 0.0625f / 0.375f }, { 3, 0.f } } },
        { "sharpen of a spike keeps the peak", KT_View_Multipoint::kCmdSharpen, { { 5, -1.f } },
            { { 5, -1.f }, { 4, 0.16f / 0.66f }, { 7, -0.01f / 0.66f } } },
        { "maximize leaves a zero table", KT_View_Multipoint::kCmdMaximize, {}, { { 0, 0.f } } },
        { "blur leaves a zero table", KT_View_Multipoint::kCmdBlur, {}, { { 9, 0.f } } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            Tables t {};
            for (const auto& [j, v] : c.input)
                t.value[3][j] = v;
            e.deliverTables(t);
            e.setMode(2);
            e.mp->selectWaveSet(3);
            e.view.events.clear();
            KT_MenuItem item;
            item.command = KT_View_Multipoint::commandId(c.command);
            e.mp->performMenu({}, KT_ViewMan::kMenuOwn, 1, &item);
            for (const auto& [j, v] : c.expected)
                BOOST_TEST(e.mp->tableBlock().value[3][j] == v,
                    "index " << j << boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(e.count(e.blockEvent(e.tables)) == 1);
            BOOST_TEST(std::memcmp(e.mp->tableBlock().value[2], t.value[2], 512) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(copy_in_one_instance_paste_in_another)
{
    Editor a;
    Editor b;
    const Block curve = distinctCurve(6);
    Tables tables {};
    tables.value[4][9] = -0.75f;
    a.deliverCurve(curve);
    a.deliverTables(tables);
    a.mp->copyToClipboard();
    BOOST_TEST(KT_View_Multipoint::isClipboardFilled());
    b.viewMan.eventRouter().handleMouseDown(Editor::at(0.1f, 0.5f), kShift);
    b.viewMan.eventRouter().handleMouseUp(Editor::at(0.1f, 0.5f));
    BOOST_REQUIRE(b.mp->getFlagCount() == 1);
    b.view.events.clear();
    KT_MenuItem paste;
    paste.command = KT_View_Multipoint::commandId(KT_View_Multipoint::kCmdPaste);
    b.mp->performMenu({}, KT_ViewMan::kMenuOwn, 1, &paste);
    BOOST_TEST(std::memcmp(&b.mp->curveBlock(), &curve, sizeof curve) == 0);
    BOOST_TEST(std::memcmp(&b.mp->tableBlock(), &tables, sizeof tables) == 0);
    const std::vector<std::string> sent { b.blockEvent(b.curve), b.blockEvent(b.tables) };
    BOOST_TEST((b.view.events == sent));
    BOOST_TEST(b.mp->getFlagCount() == 0);
    BOOST_TEST(!b.mp->isFlagSet(1));
}

BOOST_AUTO_TEST_CASE(set_operations_change_only_the_sets_they_name)
{
    struct Case {
        const char* what;
        int32_t mode;
        int32_t op; // 0 move, 1 copy, 2 morph
        int32_t a;
        int32_t b;
        bool sends;
        /** The source set of every set after the operation (-2: a blend, checked below). */
        std::vector<int32_t> sources;
    };
    const std::vector<int32_t> same { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    const Case cases[] = {
        { "morph 3..3 does nothing", 0, 2, 3, 3, false, same },
        { "morph 3..4 does nothing", 2, 2, 3, 4, false, same },
        { "copy 5 to 5 does nothing", 0, 1, 5, 5, false, same },
        { "copy 5 to 2 in table mode", 2, 1, 5, 2, true,
            { 0, 1, 5, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { "copy 5 to 2 with points", 0, 1, 5, 2, true,
            { 0, 1, 5, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { "move 5 to 2", 0, 0, 5, 2, true,
            { 0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { "move 2 to 5 in table mode", 2, 0, 2, 5, true,
            { 0, 1, 3, 4, 5, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { "morph 9..3 blends 4..8", 0, 2, 9, 3, true,
            { 0, 1, 2, 3, -2, -2, -2, -2, -2, 9, 10, 11, 12, 13, 14, 15 } },
        { "morph 3..9 in table mode", 2, 2, 3, 9, true,
            { 0, 1, 2, 3, -2, -2, -2, -2, -2, 9, 10, 11, 12, 13, 14, 15 } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            const Block curve = distinctCurve(5);
            Tables tables {};
            for (int32_t s = 0; s < 16; ++s)
                for (int32_t j = 0; j < 128; ++j)
                    tables.value[s][j] = 0.05f * float(s) - 0.001f * float(j);
            e.deliverCurve(curve);
            e.deliverTables(tables);
            e.setMode(c.mode);
            e.view.events.clear();
            if (c.op == 0)
                e.mp->moveWaveSet(c.a, c.b);
            else if (c.op == 1)
                e.mp->copyWaveSet(c.a, c.b);
            else
                e.mp->morphWaveSets(c.a, c.b);
            const bool table = c.mode == 2;
            BOOST_TEST(e.view.events.size() == (c.sends ? 1u : 0u));
            const int32_t lo = std::min(c.a, c.b);
            const int32_t hi = std::max(c.a, c.b);
            for (int32_t s = 0; s < 16; ++s) {
                const int32_t from = c.sources[size_t(s)];
                const float w = float(s - lo) / float(hi - lo);
                auto expect = [&](float now, float source, float a, float b) {
                    const float v = from == -2 ? a + (b - a) * w : source;
                    BOOST_TEST(now == v, "set " << s << boost::test_tools::tolerance(kTol));
                };
                if (table) {
                    const int32_t j = 17;
                    expect(e.mp->tableBlock().value[s][j], tables.value[std::max(from, 0)][j],
                        tables.value[lo][j], tables.value[hi][j]);
                    // The other block stays as it was.
                    BOOST_TEST(e.mp->curveBlock().value[s][1] == curve.value[s][1]);
                } else {
                    const int32_t k = 1;
                    expect(e.mp->curveBlock().value[s][k], curve.value[std::max(from, 0)][k],
                        curve.value[lo][k], curve.value[hi][k]);
                    expect(e.mp->curveBlock().left[s][k], curve.left[std::max(from, 0)][k],
                        curve.left[lo][k], curve.left[hi][k]);
                    BOOST_TEST(e.mp->tableBlock().value[s][3] == tables.value[s][3]);
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(previews_follow_the_curve_and_the_table)
{
    Editor e;
    // Default set: the curve's largest swing, 0.5 at point 1, shows as -0.5 (up is positive).
    const float* preview = e.mp->getPreview(0, 20);
    float lowest = 0.f;
    for (int32_t i = 0; i < 20; ++i)
        lowest = std::min(lowest, preview[i]);
    BOOST_TEST(lowest <= -0.5f + kTol);
    Tables t {};
    t.value[6][126] = 0.8f; // the last sample reads index 126
    t.value[6][0] = -0.3f;
    e.deliverTables(t);
    e.setMode(2);
    preview = e.mp->getPreview(6, 4);
    BOOST_TEST(preview[0] == -0.3f);
    BOOST_TEST(preview[1] == 0.f);
    BOOST_TEST(preview[3] == 0.8f);
    // A curve block with points outside the plot still previews within the buffer.
    Block wild = distinctCurve(4);
    wild.x[0][1] = 7.f;
    wild.x[0][2] = -3.f;
    wild.x[0][3] = std::nanf("");
    e.deliverCurve(wild);
    e.setMode(0);
    e.mp->getPreview(0, 256);
}

BOOST_AUTO_TEST_CASE(drawing_in_every_mode_stays_inside_the_bounds)
{
    for (const int32_t mode : { 0, 1, 2 }) {
        BOOST_TEST_CONTEXT("mode " << mode)
        {
            Editor e;
            auto* red = new KT_NamedColour(&e.viewMan, "red test", 0xFF0000FFu);
            e.viewMan.addColour(red);
            for (int32_t slot = 0; slot < 8; ++slot)
                e.mp->setColour(red, slot);
            e.setMode(mode);
            e.setValue(e.select, 2.6f);
            KT_AGG_Context context(300, 200);
            context.clear();
            context.beginDraw();
            e.mp->draw(context);
            context.endDraw();
            // Nothing outside the control's 210 x 110 bounds.
            bool outside = false;
            for (int32_t y = 0; y < 200; ++y)
                for (int32_t x = 0; x < 300; ++x)
                    if ((x >= 211 || y >= 111) && getContextPixel(&context, x, y) != 0)
                        outside = true;
            BOOST_TEST(!outside);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_drag_is_one_undo_step_that_restores_the_block)
{
    Editor e;
    const Block before = distinctCurve(5);
    e.deliverCurve(before);
    e.viewMan.eventRouter().handleMouseDown(Editor::at(0.4f, -0.2f), 0);
    e.viewMan.eventRouter().handleMouseDrag(Editor::at(0.45f, 0.1f));
    e.viewMan.eventRouter().handleMouseDrag(Editor::at(0.5f, 0.3f));
    e.viewMan.eventRouter().handleMouseUp(Editor::at(0.5f, 0.3f));
    BOOST_TEST(e.mp->curveBlock().value[0][2] == 0.3f, boost::test_tools::tolerance(kTol));
    BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
    e.viewMan.undoHistory().undo();
    BOOST_TEST(std::memcmp(&e.mp->curveBlock(), &before, sizeof before) == 0);
}

BOOST_AUTO_TEST_CASE(the_morph_curve_lies_between_its_two_sets)
{
    struct Case {
        const char* what;
        int32_t mode;
        float select;
        int32_t lowSet;
        float lowValue;
        int32_t highSet;
        float highValue;
        int expectedY;
    };
    // Flat sets; the morph curve drawn alone, its row read in column 100.
    const Case cases[] = {
        { "2.6 in point mode: 60 % from set 2 to set 3", 0, 2.6f, 2, -0.5f, 3, 0.5f, 60 },
        { "15.5 in point mode blends set 15 with set 0", 0, 15.5f, 15, 0.5f, 0, -0.5f, 55 },
        { "15.5 in table mode blends set 15 with itself", 2, 15.5f, 15, 0.5f, 0, -0.5f, 30 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor e;
            Block b = e.mp->curveBlock();
            Tables t {};
            for (int32_t k = 0; k < 4; ++k) {
                b.value[c.lowSet][k] = c.lowValue;
                b.value[c.highSet][k] = c.highValue;
            }
            for (int32_t j = 0; j < 128; ++j) {
                t.value[c.lowSet][j] = c.lowValue;
                t.value[c.highSet][j] = c.highValue;
            }
            e.deliverCurve(b);
            e.deliverTables(t);
            e.setMode(c.mode);
            e.setValue(e.select, c.select);
            auto* green = new KT_NamedColour(&e.viewMan, "morph test", 0x00FF00FFu);
            e.viewMan.addColour(green);
            // Every other step paints in a clear colour: only the morph curve shows.
            auto* clear = new KT_NamedColour(&e.viewMan, "clear test", 0x00000000u);
            e.viewMan.addColour(clear);
            for (int32_t slot = 0; slot < 8; ++slot)
                e.mp->setColour(clear, slot);
            e.mp->setColour(nullptr, KT_View_Multipoint::kCurveFill);
            e.mp->setColour(nullptr, KT_View_Multipoint::kText);
            e.mp->setColour(green, KT_View_Multipoint::kMorphCurve);
            KT_AGG_Context context(220, 120);
            context.clear();
            context.beginDraw();
            e.mp->draw(context);
            context.endDraw();
            int first = -1;
            int last = -1;
            for (int y = 0; y < 120; ++y)
                if (getContextPixel(&context, 100, y) != 0) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            BOOST_TEST(first >= c.expectedY - 2, "first " << first);
            BOOST_TEST(last <= c.expectedY + 2, "last " << last);
            BOOST_TEST(first >= 0);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MultiPointTests
