// The multi-stage envelope editor over a view interface that keeps every envelope block sent to
// it. The editor sits at (0, 0), 200 x 100: its plot is (5, 12, 190, 72), so at the view of
// 16 units one unit covers 12 pixels once `setView` rounded it (x = 5 + 12 t). Gestures go
// through the view manager as synthetic mouse events; records come in as blocks from outside.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiStage.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace MultiStageTests {

using Env = MultiStageEnvelope;

/** Keeps the bytes of every data block a control sends (as many as the record holds), then
 *  hands the block back to the controls as the host would. */
class BlockView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type)) {
            const auto* bytes = static_cast<const uint8_t*>(value);
            sent[index].assign(bytes, bytes + sizeof(Env));
            ++sends;
            setParameterFromEngine(index, value, false);
            return;
        }
        RigView::setParameterFromEditor(index, value, sender);
    }
    /** The last block sent to parameter `index` (empty when none). */
    const std::vector<uint8_t>& last(int32_t index) { return sent[index]; }
    /** Whether that block holds exactly `env`. */
    bool lastEquals(int32_t index, const Env& env)
    {
        const std::vector<uint8_t>& block = sent[index];
        return block.size() == sizeof env && std::memcmp(block.data(), &env, sizeof env) == 0;
    }
    std::map<int32_t, std::vector<uint8_t>> sent;
    int sends = 0;
};

/** An editor with envelope 1 bound to a 560-byte block parameter (and, on request, more). */
struct Rig {
    explicit Rig(float width = 200.f, float declaredSize = float(sizeof(Env)))
    {
        const int32_t module = audio.addModule("MSEG1", "MSEG1");
        env1 = audio.add(module, "Env1", "Env1", KT_PARAM_COMPLEX_GRID, 0, declaredSize, 0);
        env2 = audio.add(module, "Env2", "Env2", KT_PARAM_COMPLEX_GRID, 0, declaredSize, 0);
        phase1 = audio.add(module, "Ph1", "Ph1", KT_PARAM_METER, 0, 128, 0);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        mseg = new KT_View_MultiStage(&viewMan, { 0.f, 0.f, width, 100.f });
        viewMan.getRootPane()->addChildControl(mseg, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
        BOOST_REQUIRE(mseg->connectParameterPort(0, view.getParameterInfo(env1, false)));
        mseg->setView(16.f, 0.f);
    }
    ~Rig() { viewMan.shutdown(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    /** A block from outside for envelope 1. */
    void receive(const Env& env) { view.setParameterFromEngine(env1, &env, false); }
    KT_Point at(float time, float level) const
    {
        return { mseg->screenX(time), mseg->screenY(level) };
    }
    void drag(const KT_Point& from, const KT_Point& to, uint32_t modifiers = 0)
    {
        viewMan.eventRouter().handleMouseDown(from, modifiers);
        viewMan.eventRouter().handleMouseDrag(to);
        viewMan.eventRouter().handleMouseUp(to);
    }
    void click(const KT_Point& p, uint32_t modifiers = 0)
    {
        viewMan.eventRouter().handleMouseDown(p, modifiers);
        viewMan.eventRouter().handleMouseUp(p);
    }
    const Env& env() const { return mseg->getEnvelope(0); }

    ViewRig::RigAudioMan audio;
    BlockView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_View_MultiStage* mseg = nullptr;
    int32_t env1 = 0;
    int32_t env2 = 0;
    int32_t phase1 = 0;
};

Env defaultEnvelope()
{
    Env env;
    KT_MultiStage::initEnvelope(env);
    return env;
}

/** Points 0..n at time `spacing` * index and the given levels, no shapes. */
Env spacedEnvelope(int32_t n, float spacing, float level = 0.f)
{
    Env env = defaultEnvelope();
    env.numSegments = n;
    env.loopStart = 0;
    env.loopEnd = n;
    for (int32_t i = 0; i <= n; ++i)
        env.points[i] = { spacing * float(i), level, 0.f, 0.f };
    return env;
}

/** Records the lines and texts drawn. */
class RecordingContext : public KT_AGG_Context {
public:
    RecordingContext()
        : KT_AGG_Context(200, 100)
    {
    }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        lines.push_back({ a, b });
        KT_AGG_Context::drawLine(a, b, width);
    }
    void drawText(const char* text, const KT_Rect& r, int alignment, int flags) override
    {
        texts.push_back({ text, r });
    }
    struct Line {
        KT_Point a, b;
    };
    struct Text {
        std::string text;
        KT_Rect r;
    };
    std::vector<Line> lines;
    std::vector<Text> texts;
};

/** The item line of `text` in a described menu ("<text> (<command>)" and its check mark), or
 *  empty. */
std::string itemLine(const std::vector<std::string>& items, const std::string& text)
{
    for (const std::string& line : items)
        if (line.rfind(text + " (", 0) == 0)
            return line;
    return {};
}

BOOST_AUTO_TEST_SUITE(MultiStage)

BOOST_AUTO_TEST_CASE(a_new_editor_holds_the_default_envelopes_and_a_record_travels_unchanged)
{
    Rig r;
    for (int32_t e = 0; e < KT_View_MultiStage::kNumEnvelopes; ++e) {
        const Env& env = r.mseg->getEnvelope(e);
        BOOST_TEST(env.numSegments == 16);
        BOOST_TEST(env.loopStart == 4);
        BOOST_TEST(env.loopEnd == 12);
        BOOST_TEST(env.settings == 0);
        for (int32_t i = 0; i < 32; ++i) {
            BOOST_TEST(env.points[i].time == float(i));
            BOOST_TEST(env.points[i].level == 0.f);
            BOOST_TEST(env.points[i].sShape == 0.f);
            BOOST_TEST(env.points[i].bend == -0.3f);
        }
        BOOST_TEST(env.points[32].time == 0.f);
        BOOST_TEST(env.points[32].bend == 0.f);
    }
    BOOST_TEST(r.mseg->getEditMode() == 1);

    // Reserved words and the points beyond n travel with the record, byte for byte.
    Env in = spacedEnvelope(5, 2.5f, 0.25f);
    in.reserved0 = 0x12345678;
    in.reserved1[0] = -7;
    in.reserved1[2] = 99;
    in.settings = 2 + 4 * 256 + 12 * 65536;
    in.points[20] = { 77.f, -5.f, 3.f, 42.f };
    in.points[32] = { 1e30f, 2.f, 3.f, 4.f };
    r.receive(in);
    BOOST_TEST(r.mseg->getEditMode() == 2);
    BOOST_TEST(r.mseg->getUnitSnap() == 4);
    BOOST_TEST(r.mseg->getValueSnap() == 12);
    // A press on empty space that moves nothing still ends the gesture by sending the record.
    r.click(r.at(1.f, 0.9f));
    BOOST_REQUIRE(r.view.sent.count(r.env1) == 1);
    BOOST_TEST(std::memcmp(r.view.sent[r.env1].data(), &in, sizeof in) == 0);
}

BOOST_AUTO_TEST_CASE(records_that_cannot_be_edited_are_refused_and_the_old_one_stays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        void (*spoil)(Env&, float, float);
    };
    const Case cases[] = {
        { "33 segments", [](Env& e, float, float) { e.numSegments = 33; } },
        { "no segment", [](Env& e, float, float) { e.numSegments = 0; } },
        { "negative count", [](Env& e, float, float) { e.numSegments = -4; } },
        { "loop start below 0", [](Env& e, float, float) { e.loopStart = -1; } },
        { "loop end beyond n", [](Env& e, float, float) { e.loopEnd = e.numSegments + 1; } },
        { "loop start beyond n", [](Env& e, float, float) { e.loopStart = 40; } },
        { "NaN level", [](Env& e, float n, float) { e.points[3].level = n; } },
        { "infinite time", [](Env& e, float, float i) { e.points[e.numSegments].time = i; } },
        { "NaN bend", [](Env& e, float n, float) { e.points[0].bend = n; } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r;
            Env good = spacedEnvelope(6, 3.f, 0.5f);
            r.receive(good);
            Env bad = good;
            c.spoil(bad, nan, inf);
            ZarnTest::LogCapture log;
            r.receive(bad);
            BOOST_TEST(log.contains("MultiStage: envelope refused"));
            BOOST_TEST(std::memcmp(&r.env(), &good, sizeof good) == 0);
            // The editor keeps working on the old record.
            r.drag(r.at(3.f, 0.5f), r.at(4.f, 0.75f));
            BOOST_TEST(std::fabs(r.env().points[1].time - 4.f) < 0.05f);
        }
    }
    // Points beyond n are never read, so whatever they hold is kept.
    Rig r;
    Env tail = spacedEnvelope(4, 1.f);
    tail.points[30].level = nan;
    r.receive(tail);
    BOOST_TEST(r.env().numSegments == 4);
}

BOOST_AUTO_TEST_CASE(a_parameter_declaring_more_bytes_than_the_record_copies_only_the_record)
{
    struct Case {
        float declared;
        int32_t expectSegments;
    };
    // A block of 4096 bytes: the record, then bytes that would wreck the next envelopes.
    // A declared 16 bytes brings the counts and loop points alone; 12 bytes would leave the old
    // loop end beyond the new count, which is refused.
    for (const Case c : { Case { 4096.f, 7 }, Case { 1e20f, 7 }, Case { 560.f, 7 },
             Case { 16.f, 7 }, Case { 12.f, 16 }, Case { 4.f, 16 } }) {
        BOOST_TEST_CONTEXT("declared " << c.declared)
        {
            Rig r(200.f, c.declared);
            std::vector<uint8_t> block(4096, 0xAB);
            const Env in = spacedEnvelope(7, 2.f, 0.5f);
            std::memcpy(block.data(), &in, sizeof in);
            r.view.setParameterFromEngine(r.env1, block.data(), false);
            BOOST_TEST(r.env().numSegments == c.expectSegments);
            const Env untouched = defaultEnvelope();
            for (int32_t e = 1; e < KT_View_MultiStage::kNumEnvelopes; ++e)
                BOOST_TEST(std::memcmp(&r.mseg->getEnvelope(e), &untouched, sizeof untouched) == 0);
            if (c.declared == 16.f) // the points did not come in
                BOOST_TEST(r.env().points[1].time == 1.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(dragging_points_keeps_the_order_in_every_edit_mode)
{
    // Points at 0, 2, 4 .. 20 (n = 10), all at level 0.5, the view 16 units wide.
    struct Case {
        const char* name;
        int32_t mode;
        uint32_t modifiers;
        int32_t point;
        float toTime, toLevel;
        float expectTime, expectLevel;
        float expectNextTime; // the point after it
    };
    const Case cases[] = {
        { "point 0 stays at time 0", 0, 0, 0, 3.f, 0.75f, 0.f, 0.75f, 2.f },
        { "mode 0 stops at the right neighbour", 0, 0, 3, 11.f, 0.5f, 8.f, 0.5f, 8.f },
        { "mode 0 stops at the left neighbour", 0, 0, 3, 1.f, 0.25f, 4.f, 0.25f, 8.f },
        { "mode 1 pushes the points after it", 1, 0, 3, 9.f, 0.5f, 9.f, 0.5f, 11.f },
        { "mode 2 paints the level only", 2, 0, 3, 6.f, 0.875f, 6.f, 0.875f, 8.f },
        { "control swaps painting for moving", 2, KT_View_MultiStage::kControl, 3, 7.f, 0.5f, 7.f,
            0.5f, 8.f },
        { "control in mode 0 paints", 0, KT_View_MultiStage::kControl, 3, 7.f, 0.25f, 6.f, 0.25f,
            8.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r;
            Env in = spacedEnvelope(10, 2.f, 0.5f);
            in.settings = c.mode;
            r.receive(in);
            BOOST_REQUIRE(r.mseg->getEditMode() == c.mode);
            const float startTime = in.points[c.point].time;
            // Painting follows the mouse x within 6 pixels of a point: keep x on the point.
            const bool paint = (c.mode == 2) != (c.modifiers == KT_View_MultiStage::kControl);
            const float toTime = paint ? startTime : c.toTime;
            r.drag(r.at(startTime, 0.5f), r.at(toTime, c.toLevel), c.modifiers);
            BOOST_TEST(r.env().points[c.point].time == c.expectTime);
            BOOST_TEST(std::fabs(r.env().points[c.point].level - c.expectLevel) < 1e-4f);
            BOOST_TEST(r.env().points[c.point + 1].time == c.expectNextTime);
            BOOST_TEST(r.view.lastEquals(r.env1, r.env()));
        }
    }
    // In mode 1 every following point stops at 128.
    Rig r;
    Env far = spacedEnvelope(10, 12.f, 0.5f);
    far.settings = 1;
    r.receive(far);
    r.mseg->setView(128.f, 0.f);
    r.drag(r.at(96.f, 0.5f), r.at(126.f, 0.5f));
    BOOST_TEST(r.env().points[8].time == 126.f);
    BOOST_TEST(r.env().points[9].time == 128.f);
    BOOST_TEST(r.env().points[10].time == 128.f);
}

BOOST_AUTO_TEST_CASE(shift_at_the_press_disables_snapping_for_the_whole_drag)
{
    struct Case {
        uint32_t modifiers;
        float expectTime, expectLevel;
    };
    // Unit snap 4, value snap 12, edit mode 0; point 2 from (4, 0.5) towards (3.4, 0.3).
    for (const Case c :
        { Case { 0, 3.5f, 4.f / 12.f }, Case { KT_View_MultiStage::kShift, 3.4f, 0.3f } }) {
        BOOST_TEST_CONTEXT("modifiers " << c.modifiers)
        {
            Rig r;
            Env in = spacedEnvelope(6, 2.f, 0.5f);
            in.settings = 0 + 4 * 256 + 12 * 65536;
            r.receive(in);
            r.drag(r.at(4.f, 0.5f), r.at(3.4f, 0.3f), c.modifiers);
            // Mouse positions are whole pixels: a twelfth of a unit apart.
            BOOST_TEST(std::fabs(r.env().points[2].time - c.expectTime) < 0.02f);
            BOOST_TEST(std::fabs(r.env().points[2].level - c.expectLevel) < 0.01f);
        }
    }
}

BOOST_AUTO_TEST_CASE(one_triangle_marks_a_shared_loop_and_markers_move_point_to_point)
{
    struct Case {
        const char* name;
        float pressOffset; // from the triangle's tip
        float toTime;
        int32_t expectStart, expectEnd;
    };
    // Points at 0, 2, .. 16; loop start = loop end = point 4 (time 8).
    const Case cases[] = {
        { "right of the tip drags the end", 2.f, 12.5f, 4, 6 },
        { "left of the tip drags the start", -2.f, 3.f, 2, 4 },
        { "the start never passes the end", -2.f, 13.f, 4, 4 },
        { "the end never falls below the start", 2.f, 1.f, 4, 4 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r;
            Env in = spacedEnvelope(8, 2.f, 0.5f);
            in.loopStart = in.loopEnd = 4;
            r.receive(in);
            const float tip = r.mseg->screenX(8.f);
            r.viewMan.eventRouter().handleMouseDown({ tip + c.pressOffset, 5.f }, 0);
            BOOST_TEST(r.mseg->getDragType()
                == (c.pressOffset > 0 ? KT_View_MultiStage::kDragLoopEnd
                                      : KT_View_MultiStage::kDragLoopStart));
            r.viewMan.eventRouter().handleMouseDrag({ r.mseg->screenX(c.toTime), 5.f });
            r.viewMan.eventRouter().handleMouseUp({ r.mseg->screenX(c.toTime), 5.f });
            BOOST_TEST(r.env().loopStart == c.expectStart);
            BOOST_TEST(r.env().loopEnd == c.expectEnd);
        }
    }
}

BOOST_AUTO_TEST_CASE(zoom_stops_at_1_and_128_units_and_panning_stays_inside)
{
    struct Case {
        const char* name;
        float width;
        float dx, dy; // mouse travel
        float expectLength;
    };
    const Case cases[] = {
        { "up zooms out to 128", 200.f, 0.f, -2000.f, 128.f },
        { "down zooms in to 1", 200.f, 0.f, 2000.f, 1.f },
        { "16 pixels up adds one unit", 200.f, 0.f, -16.f, 17.f },
        // 50 pixels of plot: one pixel per unit at most.
        { "a narrow plot keeps a pixel per unit", 60.f, 0.f, -2000.f, 50.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r(c.width);
            const KT_Point from { 5.f + 0.4f * (c.width - 10.f), 30.f };
            r.drag(from, { from.x + c.dx, from.y + c.dy });
            BOOST_TEST(r.mseg->getRequestedLength() == c.expectLength);
            const float pixelsPerUnit = r.mseg->getPlotRect().w / r.mseg->getViewLength();
            BOOST_TEST(pixelsPerUnit >= 0.999f);
            BOOST_TEST(std::fabs(pixelsPerUnit - std::round(pixelsPerUnit)) < 1e-3f);
            BOOST_TEST(r.mseg->getRequestedStart() >= 0.f);
            BOOST_TEST(r.mseg->getRequestedStart() + r.mseg->getRequestedLength() <= 128.f);
        }
    }
    // Panning: far left and far right stay within 0..128.
    for (const float dx : { -100000.f, 100000.f }) {
        Rig r;
        r.drag({ 100.f, 30.f }, { 100.f + dx, 30.f });
        BOOST_TEST(r.mseg->getRequestedStart() == (dx > 0 ? 0.f : 112.f));
    }
}

BOOST_AUTO_TEST_CASE(a_double_click_fits_the_envelope_showing_at_least_4_units)
{
    struct Case {
        float lastTime;
        float expectLength;
    };
    for (const Case c :
        { Case { 2.f, 4.f }, Case { 40.f, 40.f }, Case { 40.3f, 41.f }, Case { 100.6f, 101.f } }) {
        BOOST_TEST_CONTEXT("last point at " << c.lastTime)
        {
            Rig r;
            Env in = spacedEnvelope(4, c.lastTime / 4.f);
            r.receive(in);
            r.viewMan.eventRouter().handleDoubleClick({ 150.f, 30.f }, 0);
            BOOST_TEST(r.mseg->getRequestedLength() == c.expectLength);
            BOOST_TEST(r.mseg->getRequestedStart() == 0.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_click_straightens_a_curve_and_a_drag_bends_it)
{
    struct Case {
        const char* name;
        uint32_t modifiers;
        float dx, dy;
        float expectShape, expectBend;
        bool allSegments;
    };
    // Points 4 units apart, levels alternating 0.2 / 0.8, every segment bent by -0.3.
    const Case cases[] = {
        { "a click straightens the segment", 0, 0.f, 0.f, 0.f, 0.f, false },
        { "control: every segment", KT_View_MultiStage::kControl, 0.f, 0.f, 0.f, 0.f, true },
        { "dragging left raises the S-shape", 0, -40.f, 0.f, 0.4f, -0.3f, false },
        { "dragging up raises the bend from where it was", 0, 0.f, -50.f, 0.f, 0.2f, false },
        { "the shape values stay within -1..1", 0, -400.f, 300.f, 1.f, -1.f, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r;
            Env in = spacedEnvelope(4, 4.f);
            for (int32_t i = 0; i <= 4; ++i) {
                in.points[i].level = i % 2 == 0 ? 0.2f : 0.8f;
                in.points[i].bend = -0.3f;
            }
            r.receive(in);
            const MultiStagePoint& a = in.points[1];
            const MultiStagePoint& b = in.points[2];
            const auto curve = KT_MultiStage::computeSegmentCurve(
                a.time, a.level, a.sShape, a.bend, b.time, b.level);
            const KT_Point on = r.at(curve.x(0.5f), curve.y(0.5f));
            r.drag(on, { on.x + c.dx, on.y + c.dy }, c.modifiers);
            for (int32_t i = 0; i < 4; ++i) {
                const bool touched = c.allSegments || i == 1;
                BOOST_TEST(
                    std::fabs(r.env().points[i].sShape - (touched ? c.expectShape : 0.f)) < 1e-4f);
                BOOST_TEST(
                    std::fabs(r.env().points[i].bend - (touched ? c.expectBend : -0.3f)) < 1e-4f);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(alt_inserts_and_removes_points_within_1_to_32_segments)
{
    Rig r;
    r.receive(spacedEnvelope(31, 0.5f, 0.5f));
    r.click(r.at(15.75f, 0.9f), KT_View_MultiStage::kAlt);
    BOOST_TEST(r.env().numSegments == 32);
    BOOST_TEST(r.env().points[32].time == 15.75f);
    r.click(r.at(10.25f, 0.9f), KT_View_MultiStage::kAlt);
    BOOST_TEST(r.env().numSegments == 32);

    r.receive(spacedEnvelope(1, 4.f, 0.5f));
    r.click(r.at(4.f, 0.5f), KT_View_MultiStage::kAlt);
    BOOST_TEST(r.env().numSegments == 1);
    r.receive(spacedEnvelope(3, 4.f, 0.5f));
    r.click(r.at(0.f, 0.5f), KT_View_MultiStage::kAlt);
    BOOST_TEST(r.env().numSegments == 3);
    r.click(r.at(8.f, 0.5f), KT_View_MultiStage::kAlt);
    BOOST_TEST(r.env().numSegments == 2);
    BOOST_TEST(r.env().points[2].time == 12.f);
    BOOST_TEST(r.env().loopEnd == 2);
}

BOOST_AUTO_TEST_CASE(paste_waits_for_a_copy_which_reaches_a_second_editor)
{
    Rig first;
    Rig second;
    const KT_Point empty = first.at(6.f, 0.9f);
    // Before any copy of the process the menu offers no "paste".
    BOOST_REQUIRE(!KT_View_MultiStage::isClipboardFilled());
    first.script.chooseText("copy");
    first.viewMan.eventRouter().handleMouseDown(empty, KT_View_MultiStage::kContext);
    first.viewMan.eventRouter().handleMouseUp(empty);
    // One menu only: the parameter items are part of it, the editor adds no second one.
    BOOST_REQUIRE(first.script.shown.size() == 1);
    const std::vector<std::string>& items = first.script.shown[0];
    BOOST_TEST(items.front() == itemLine(items, "copy"));
    BOOST_TEST(itemLine(items, "paste").empty());
    BOOST_TEST(KT_View_MultiStage::isClipboardFilled());

    Env source = spacedEnvelope(5, 3.f, 0.6f);
    source.reserved0 = 31;
    first.receive(source);
    first.script.chooseText("copy");
    first.viewMan.eventRouter().handleMouseDown(empty, KT_View_MultiStage::kContext);
    first.viewMan.eventRouter().handleMouseUp(empty);

    second.script.chooseText("paste");
    second.viewMan.eventRouter().handleMouseDown(empty, KT_View_MultiStage::kContext);
    second.viewMan.eventRouter().handleMouseUp(empty);
    BOOST_REQUIRE(second.script.shown.size() == 1);
    BOOST_TEST(second.script.shown[0].at(1) == itemLine(second.script.shown[0], "paste"));
    BOOST_TEST(std::memcmp(&second.env(), &source, sizeof source) == 0);
    BOOST_TEST(second.view.lastEquals(second.env1, source));
}

BOOST_AUTO_TEST_CASE(menu_commands_reshape_the_envelope)
{
    struct Case {
        const char* item;
        int32_t point;
        float expectTime, expectLevel;
    };
    // Points at 0, 3, .. 15 (n = 5), levels 0.2, unit snap 4 and value snap 12 set.
    const Case cases[] = {
        { "half size", 3, 4.5f, 0.2f },
        { "double size", 3, 18.f, 0.2f },
        { "upside down", 3, 9.f, 0.8f },
        { "unit spacing", 3, 3.f, 0.2f },
        { "quantise to snap", 3, 9.f, 2.f / 12.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.item)
        {
            Rig r;
            Env in = spacedEnvelope(5, 3.f, 0.2f);
            in.settings = 4 * 256 + 12 * 65536;
            r.receive(in);
            r.script.chooseText(c.item);
            const KT_Point empty = r.at(13.5f, 0.9f);
            r.viewMan.eventRouter().handleMouseDown(empty, KT_View_MultiStage::kContext);
            r.viewMan.eventRouter().handleMouseUp(empty);
            BOOST_TEST(std::fabs(r.env().points[c.point].time - c.expectTime) < 1e-4f);
            BOOST_TEST(std::fabs(r.env().points[c.point].level - c.expectLevel) < 1e-4f);
        }
    }
    // The snap items are check items and store the choice in the record's settings word.
    Rig r;
    r.script.chooseText("Unit snap 6");
    r.viewMan.eventRouter().handleMouseDown(r.at(13.5f, 0.9f), KT_View_MultiStage::kContext);
    r.viewMan.eventRouter().handleMouseUp(r.at(13.5f, 0.9f));
    BOOST_TEST(r.mseg->getUnitSnap() == 6);
    Env sent {};
    BOOST_REQUIRE(r.view.last(r.env1).size() == sizeof sent);
    std::memcpy(&sent, r.view.last(r.env1).data(), sizeof sent);
    BOOST_TEST(sent.settings == 1 + 6 * 256);
    const std::vector<std::string>& items = r.script.shown.at(0);
    const std::string off = itemLine(items, "Unit snap off");
    const std::string six = itemLine(items, "Unit snap 6");
    BOOST_REQUIRE(off.size() > 3 && six.size() > 3);
    BOOST_TEST(off.substr(off.size() - 3) == "[x]");
    BOOST_TEST(six.substr(six.size() - 3) == "[ ]");
    BOOST_TEST(itemLine(items, "quantise to snap").empty());
    BOOST_TEST(!itemLine(items, "unit spacing").empty());

    // The point menu: point 0 cannot go; a chosen loop end moves to the point.
    r.receive(spacedEnvelope(5, 3.f, 0.2f));
    r.script.chooseText("loop end");
    r.viewMan.eventRouter().handleMouseDown(r.at(0.f, 0.2f), KT_View_MultiStage::kContext);
    r.viewMan.eventRouter().handleMouseUp(r.at(0.f, 0.2f));
    BOOST_TEST(itemLine(r.script.shown.back(), "remove point").empty());
    BOOST_TEST(r.env().loopEnd == 5); // point 0 is the loop start: no "loop end" there
    r.script.chooseText("loop end");
    r.viewMan.eventRouter().handleMouseDown(r.at(6.f, 0.2f), KT_View_MultiStage::kContext);
    r.viewMan.eventRouter().handleMouseUp(r.at(6.f, 0.2f));
    BOOST_TEST(!itemLine(r.script.shown.back(), "remove point").empty());
    BOOST_TEST(r.env().loopEnd == 2);
    r.script.chooseText("remove point");
    r.viewMan.eventRouter().handleMouseDown(r.at(3.f, 0.2f), KT_View_MultiStage::kContext);
    r.viewMan.eventRouter().handleMouseUp(r.at(3.f, 0.2f));
    BOOST_TEST(r.env().numSegments == 4);
    BOOST_TEST(r.env().loopEnd == 1);
    BOOST_TEST(r.env().points[1].time == 6.f);
}

BOOST_AUTO_TEST_CASE(grid_lines_sit_on_their_units_and_labels_keep_off_the_right_edge)
{
    struct Case {
        float length;
        std::vector<std::string> firstLabels;
        std::string lastLabel;
        float unitPixels;
    };
    // 16 units: 12 pixels a unit, labels for units 0..14 (unit 15 is within 16 pixels of the
    // right edge). 64 units: 3 pixels a unit, a label every 4th unit.
    const Case cases[] = {
        { 16.f, { "1", "2", "3" }, "15", 12.f },
        { 64.f, { "1", "5", "9" }, "57", 3.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("length " << c.length)
        {
            Rig r;
            auto* grid = new KT_NamedColour(&r.viewMan, "msegGrid", 0x808080FFu);
            auto* text = new KT_NamedColour(&r.viewMan, "msegText", 0xFFFFFFFFu);
            r.viewMan.addColour(grid);
            r.viewMan.addColour(text);
            r.mseg->setColour(grid, KT_View_MultiStage::kGrid);
            r.mseg->setColour(text, KT_View_MultiStage::kText);
            r.mseg->setView(c.length, 0.f);
            RecordingContext context;
            r.mseg->draw(context);
            BOOST_REQUIRE(context.texts.size() >= c.firstLabels.size());
            for (size_t i = 0; i < c.firstLabels.size(); ++i)
                BOOST_TEST(context.texts[i].text == c.firstLabels[i]);
            BOOST_TEST(context.texts.back().text == c.lastLabel);
            const KT_Rect plot = r.mseg->getPlotRect();
            for (const RecordingContext::Text& t : context.texts) {
                const float unit = float(std::stoi(t.text) - 1);
                BOOST_TEST(std::fabs(t.r.x - (plot.x + unit * c.unitPixels + 3.5f)) < 1e-3f);
                BOOST_TEST(t.r.x - 3.5f <= plot.x + plot.w - 16.f);
            }
            // Vertical lines: one per unit, each at its own unit.
            std::vector<float> xs;
            for (const RecordingContext::Line& l : context.lines)
                if (l.a.x == l.b.x)
                    xs.push_back(l.a.x);
            BOOST_REQUIRE(xs.size() >= 2);
            for (size_t i = 0; i < xs.size(); ++i)
                BOOST_TEST(std::fabs(xs[i] - (plot.x + float(i) * c.unitPixels + 0.5f)) < 1e-3f);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_fill_lies_under_the_curve_and_nothing_leaves_the_bounds)
{
    Rig r;
    r.mseg->setBounds({ 30.f, 20.f, 200.f, 100.f });
    r.mseg->setView(16.f, 0.f);
    BOOST_REQUIRE(r.mseg->connectParameterPort(
        KT_View_MultiStage::envelopePort(1), r.view.getParameterInfo(r.env2, false)));
    r.receive(spacedEnvelope(32, 0.5f, 0.5f));
    r.mseg->receiveMessage(nullptr, 31, 1, const_cast<char*>("MSEG2"));
    const struct {
        int32_t slot;
        uint32_t rgba;
    } colours[] = {
        { KT_View_MultiStage::kBackground, 0x102030FFu },
        { KT_View_MultiStage::kFill, 0x40A040FFu },
        { KT_View_MultiStage::kLine, 0xFFFFFFFFu },
        { KT_View_MultiStage::kDot, 0xFF0000FFu },
        { KT_View_MultiStage::kGrid, 0x404040FFu },
        { KT_View_MultiStage::kLoopRegion, 0x8080FFFFu },
        { KT_View_MultiStage::kShadeEnv, 0x606060FFu },
        { KT_View_MultiStage::kBorder, 0xC0C0C0FFu },
    };
    for (const auto& c : colours) {
        auto* colour = new KT_NamedColour(&r.viewMan, "msegColour", c.rgba);
        r.viewMan.addColour(colour);
        r.mseg->setColour(colour, c.slot);
    }
    KT_AGG_Context context(260, 160);
    context.clear();
    context.beginDraw();
    r.mseg->draw(context);
    context.endDraw();
    const uint32_t* pixels = context.getPixels();
    auto at
        = [&](int x, int y) { return pixels[size_t(y) * size_t(context.getStride()) + size_t(x)]; };
    const KT_Rect b = r.mseg->getBounds();
    size_t outside = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 260; ++x)
            if ((x < b.x || x >= b.x + b.w || y < b.y || y >= b.y + b.h) && at(x, y) != 0)
                ++outside;
    BOOST_TEST(outside == 0u);
    // Between two grid lines: filled below the curve at level 0.5, background above it.
    const int x = int(r.mseg->screenX(7.5f));
    const int filled = int(r.mseg->screenY(0.25f));
    const int clear = int(r.mseg->screenY(0.75f));
    BOOST_TEST(at(x, filled) == at(x, int(r.mseg->screenY(0.1f))));
    BOOST_TEST(at(x, clear) == at(x, int(r.mseg->screenY(0.9f))));
    BOOST_TEST(at(x, filled) != at(x, clear));
}

BOOST_AUTO_TEST_CASE(layers_module_activity_and_the_phase_pick_what_is_shown)
{
    Rig r;
    BOOST_REQUIRE(r.mseg->connectParameterPort(
        KT_View_MultiStage::envelopePort(1), r.view.getParameterInfo(r.env2, false)));
    BOOST_TEST(r.mseg->getCurrentEnvelope() == 0);
    Env second = spacedEnvelope(3, 1.f);
    second.settings = 2;
    r.view.setParameterFromEngine(r.env2, &second, false);
    // The settings come from the current envelope, not from the one that arrived.
    BOOST_TEST(r.mseg->getEditMode() == 0);
    r.mseg->setLayerVisible(true, 1u << 1, false);
    BOOST_TEST(r.mseg->getCurrentEnvelope() == 1);
    BOOST_TEST(r.mseg->getEditMode() == 2);
    r.mseg->setLayerVisible(true, 1u << 5, false); // envelope 5 is not connected
    BOOST_TEST(r.mseg->getCurrentEnvelope() == 1);

    r.mseg->receiveMessage(nullptr, 31, 1, const_cast<char*>("MSEG2"));
    BOOST_TEST(r.mseg->isActive(1));
    r.mseg->receiveMessage(nullptr, 31, 1, const_cast<char*>("MSEG3"));
    BOOST_TEST(!r.mseg->isActive(2));

    r.mseg->setLayerVisible(true, 1u << 0, false);
    BOOST_REQUIRE(r.mseg->connectParameterPort(
        KT_View_MultiStage::phasePort(0), r.view.getParameterInfo(r.phase1, false)));
    struct Step {
        float value;
        float expectPhase;
    };
    // Coarse pointer: changes of 0.1 units or less are not redrawn.
    for (const Step s : { Step { 3.f, 3.f }, Step { 3.05f, 3.f }, Step { 3.5f, 3.5f } }) {
        r.audio.values[size_t(r.phase1)] = s.value;
        r.view.setParameterFromEngine(r.phase1, &s.value, false);
        r.mseg->timer();
        BOOST_TEST(r.mseg->getPhase() == s.expectPhase);
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MultiStageTests
