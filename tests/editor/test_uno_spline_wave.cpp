// The unordered spline editor: adding points keeps the first point first and the last point last
// and stops at 256; a move keeps the first and last points' x; the wheel zooms about the mouse
// by a quarter a step, never narrower than the minimum span, and drives a connected range
// slider, which drives the editor back; "cut curve" adds a point without changing the drawn
// curve and is refused on a full list; "delete selected" leaves the points as they are.
//
// The editor is 420 x 220 at the origin: its curve rectangle is (10, 10, 400, 200), so the
// initial points (0, 0), (0.5, 1), (1, 0) lie at (10, 210), (210, 10) and (410, 210).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"
#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"
#include "tests/editor/ControlTestRig.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace UnoSplineWaveTests {

struct Rig {
    explicit Rig(float width = 420.f)
    {
        e.open(width + 40.f, 300.f);
        editor = static_cast<KT_UnorderedSplineEditor*>(ViewManTest::makeBuiltInControl(
            e.viewMan, "UnoSplineWave", { 0.f, 0.f, width, 220.f }));
        BOOST_REQUIRE(editor != nullptr);
        e.place(editor);
    }
    /** The curve's y at x, through the segment of sorted neighbours that holds x (found by
     *  halving t, so that the answer does not rest on the editor's own solver). */
    float yAt(float x) const
    {
        const SplinePointList& list = editor->points;
        std::vector<int32_t> order;
        for (int32_t i = 0; i < list.count; ++i)
            order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return list.points[a].x < list.points[b].x; });
        for (size_t k = 0; k + 1 < order.size(); ++k) {
            const SplinePoint& a = list.points[order[k]];
            const SplinePoint& b = list.points[order[k + 1]];
            if (x >= a.x && x <= b.x) {
                const SplineSegment seg = editor->getSegmentBetween(order[k], order[k + 1], false);
                float lo = 0.f, hi = 1.f;
                for (int i = 0; i < 40; ++i) {
                    const float mid = (lo + hi) * 0.5f;
                    (seg.getPoint(mid).x < x ? lo : hi) = mid;
                }
                return seg.getPoint((lo + hi) * 0.5f).y;
            }
        }
        return NAN;
    }
    float span() const { return editor->viewXMax - editor->viewXMin; }
    void wheel(float x, int32_t delta) { e.viewMan.eventRouter().handleMouseWheel({ x, 100.f }, 0, delta); }

    ViewRig::ControlTestEditor e;
    KT_UnorderedSplineEditor* editor = nullptr;
};

bool samePoints(const SplinePointList& a, const SplinePointList& b)
{
    if (a.count != b.count)
        return false;
    for (int32_t i = 0; i < a.count; ++i) {
        const SplinePoint& p = a.points[i];
        const SplinePoint& q = b.points[i];
        if (p.x != q.x || p.y != q.y || p.leftFraction.x != q.leftFraction.x
            || p.leftFraction.y != q.leftFraction.y || p.rightFraction.x != q.rightFraction.x
            || p.rightFraction.y != q.rightFraction.y || p.isFirst != q.isFirst
            || p.isLast != q.isLast || p.selected != q.selected || p.id != q.id)
            return false;
    }
    return true;
}

SplinePoint pointAt(float x, float y)
{
    SplinePoint p;
    p.x = x;
    p.y = y;
    p.leftFraction = { 0.5f, 0.5f };
    p.rightFraction = { 0.5f, 0.5f };
    return p;
}

BOOST_AUTO_TEST_SUITE(UnoSplineWave)

BOOST_AUTO_TEST_CASE(added_points_keep_the_ends_and_stop_at_256)
{
    Rig r;
    SplinePointList& list = r.editor->points;
    BOOST_REQUIRE(list.count == 3);
    BOOST_TEST(r.editor->getLength() == 1.f);

    // Left of the last point: in before it; the last stays last with the highest id.
    BOOST_TEST(r.editor->addPoint(pointAt(0.7f, 0.3f)));
    BOOST_TEST(list.count == 4);
    BOOST_TEST(list.points[2].x == 0.7f);
    BOOST_TEST(list.points[3].x == 1.f);
    BOOST_TEST(list.points[3].isLast == 1);
    BOOST_TEST(list.points[3].id == 3);
    BOOST_TEST(list.points[2].isLast == 0);
    BOOST_TEST(list.points[0].isFirst == 1);
    // Right of the last point: the new last one.
    BOOST_TEST(r.editor->addPoint(pointAt(1.5f, 0.f)));
    BOOST_TEST(list.points[4].isLast == 1);
    BOOST_TEST(list.points[3].isLast == 0);
    BOOST_TEST(r.editor->getLength() == 1.5f);
    for (int32_t i = 0; i < list.count; ++i)
        BOOST_TEST(list.points[i].id == i);

    while (list.count < SplinePointList::kMaxPoints)
        BOOST_REQUIRE(r.editor->addPoint(pointAt(0.25f, 0.5f)));
    const SplinePointList full = list;
    BOOST_TEST(!r.editor->addPoint(pointAt(0.3f, 0.5f)));
    BOOST_TEST(!r.editor->addPoint(pointAt(2.f, 0.5f)));
    BOOST_TEST(samePoints(list, full));
}

BOOST_AUTO_TEST_CASE(the_first_and_last_points_move_only_vertically)
{
    struct Case {
        float dx;
        float dy;
        float middleX;
        float middleY;
        float endsY;
    };
    // Pixels to curve units: x / 400, y / -200.
    const Case cases[] = {
        { 100.f, 50.f, 0.75f, 0.75f, 0.f },
        { 1000.f, 0.f, 1.f, 1.f, 0.f },
        { -1000.f, 100.f, 0.f, 0.5f, 0.f },
        { 0.f, -100.f, 0.5f, 1.f, 0.5f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.dx << "," << c.dy)
        {
            Rig r;
            for (SplinePoint& p : r.editor->points.points)
                p.selected = 1;
            BOOST_REQUIRE(r.editor->mouseDown({ 210.f, 10.f }, 0));
            BOOST_REQUIRE(r.editor->draggingMode == KT_UnorderedSplineEditor::kPoint);
            r.editor->mouseDrag({ 210.f + c.dx, 10.f + c.dy }, 0);
            const SplinePoint* p = r.editor->points.points;
            BOOST_TEST(p[0].x == 0.f);
            BOOST_TEST(p[2].x == 1.f);
            BOOST_TEST(p[0].y == c.endsY, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(p[2].y == c.endsY, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(p[1].x == c.middleX, boost::test_tools::tolerance(1e-5f));
            BOOST_TEST(p[1].y == c.middleY, boost::test_tools::tolerance(1e-5f));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_wheel_zooms_by_a_quarter_and_never_below_the_minimum_span)
{
    Rig r;
    // Within the left tenth the window's left end holds.
    for (int step = 1; step <= 3; ++step) {
        const float before = r.span();
        r.wheel(20.f, 1);
        BOOST_TEST(r.editor->viewXMin == 0.f);
        BOOST_TEST(r.span() == before * 0.75f, boost::test_tools::tolerance(1e-5f));
    }
    // Within the right tenth the right end holds.
    r.wheel(415.f, 1);
    BOOST_TEST(r.editor->viewXMax == 0.75f * 0.75f * 0.75f, boost::test_tools::tolerance(1e-5f));

    for (int step = 0; step < 100; ++step) {
        r.wheel(150.f, 1);
        BOOST_TEST(r.span() >= r.editor->getMinimumSpan() * 0.999f);
        BOOST_TEST(r.editor->viewXMin >= 0.f);
        BOOST_TEST(r.editor->viewXMax <= 1.f);
    }
    BOOST_TEST(r.span() == r.editor->getMinimumSpan(), boost::test_tools::tolerance(1e-3f));

    KT_AGG_Context context(460, 240);
    context.clear();
    context.beginDraw();
    r.editor->draw(context);
    context.endDraw();
    int drawn = 0;
    for (int x = 12; x < 408; ++x) {
        bool any = false;
        for (int y = 5; y < 215 && !any; ++y)
            any = getContextPixel(&context, x, y) != 0;
        drawn += any ? 1 : 0;
    }
    BOOST_TEST(drawn == 408 - 12);

    for (int step = 0; step < 12; ++step) {
        r.wheel(150.f, -1);
        BOOST_TEST(r.editor->viewXMin >= 0.f);
        BOOST_TEST(r.editor->viewXMax <= 1.f);
    }
    BOOST_TEST(r.editor->viewXMin == 0.f);
    BOOST_TEST(r.editor->viewXMax == 1.f);
}

BOOST_AUTO_TEST_CASE(a_range_slider_and_the_editor_drive_each_other)
{
    Rig r;
    auto* slider = static_cast<KT_View_RangeSlider*>(
        ViewManTest::makeBuiltInControl(r.e.viewMan, "RangeSlider", { 10.f, 250.f, 400.f, 24.f }));
    BOOST_REQUIRE(slider != nullptr);
    slider->setProperty("Vertical", 0, "NO");
    r.e.viewMan.getRootPane()->addChildControl(slider, ViewManTest::kEveryLayer, false);
    slider->connectClient(r.editor, true);
    BOOST_REQUIRE(r.editor->getRangeSlider() == slider);

    slider->clientRangeChanged(0.2f, 0.6f, nullptr);
    BOOST_TEST(r.editor->viewXMin == 0.2f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(r.editor->viewXMax == 0.6f, boost::test_tools::tolerance(1e-5f));

    r.wheel(20.f, 1);
    BOOST_TEST(r.editor->viewXMin == 0.2f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(r.editor->viewXMax == 0.5f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(slider->getLow() == r.editor->viewXMin, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(slider->getHigh() == r.editor->viewXMax, boost::test_tools::tolerance(1e-5f));

    // An editor that goes first lets go of the slider.
    auto* second = new KT_UnorderedSplineEditor(&r.e.viewMan, { 0.f, 0.f, 100.f, 50.f });
    slider->connectClient(second, true);
    BOOST_REQUIRE(slider->getClient(1) == second);
    delete second;
    BOOST_TEST(slider->getClient(1) == nullptr);
    BOOST_TEST(slider->getClient(0) == r.editor);
}

BOOST_AUTO_TEST_CASE(cut_curve_adds_a_point_on_the_drawn_curve)
{
    Rig r;
    r.editor->currentTool = KT_UnorderedSplineEditor::kToolCut;
    std::vector<float> before;
    for (int i = 0; i <= 100; ++i)
        before.push_back(r.yAt(float(i) / 100.f));
    const KT_Point press = r.editor->getSegmentBetween(0, 1, true).getPoint(0.5f);
    BOOST_REQUIRE(r.editor->mouseDown(press, 0));
    BOOST_TEST(r.editor->draggingMode == KT_UnorderedSplineEditor::kSegment);
    BOOST_TEST(r.editor->points.count == 4);
    for (int i = 0; i <= 100; ++i)
        BOOST_TEST(std::fabs(r.yAt(float(i) / 100.f) - before[size_t(i)]) < 1e-4f);

    // A full list refuses the cut and keeps both neighbours' handles.
    Rig full;
    full.editor->currentTool = KT_UnorderedSplineEditor::kToolCut;
    while (full.editor->points.count < SplinePointList::kMaxPoints)
        BOOST_REQUIRE(
            full.editor->addPoint(pointAt(0.9f + 0.0001f * full.editor->points.count, 0.f)));
    const SplinePointList kept = full.editor->points;
    BOOST_REQUIRE(full.editor->mouseDown(press, 0));
    BOOST_TEST(full.editor->draggingMode == KT_UnorderedSplineEditor::kSegment);
    BOOST_TEST(samePoints(full.editor->points, kept));
}

BOOST_AUTO_TEST_CASE(a_rubber_band_selects_and_delete_selected_keeps_the_points)
{
    Rig r;
    BOOST_REQUIRE(r.editor->mouseDown({ 150.f, 180.f }, 0));
    BOOST_REQUIRE(r.editor->draggingMode == KT_UnorderedSplineEditor::kRubberBand);
    r.editor->mouseDrag({ 260.f, 5.f }, 0);
    r.editor->mouseUp({ 260.f, 5.f }, 0);
    const SplinePoint* p = r.editor->points.points;
    BOOST_TEST(p[0].selected == 0);
    BOOST_TEST(p[1].selected == 1);
    BOOST_TEST(p[2].selected == 0);

    const SplinePointList before = r.editor->points;
    r.e.script.chooseText("delete selected");
    r.editor->mouseDown({ 150.f, 180.f }, KT_UnorderedSplineEditor::kSecondary);
    BOOST_REQUIRE(!r.e.script.shown.empty());
    const std::vector<std::string>& menu = r.e.script.shown.back();
    BOOST_TEST((std::find(menu.begin(), menu.end(), "delete selected (65541)") != menu.end()));
    BOOST_TEST(samePoints(r.editor->points, before));
}

BOOST_AUTO_TEST_CASE(the_palette_switches_tools_and_reports_the_active_one)
{
    Rig r;
    struct Case {
        int32_t key;
        bool down;
        int32_t tool;
        uint8_t handles;
        int32_t activeEntry;
    };
    const Case cases[] = {
        { KT_UnorderedSplineEditor::kKeyS, true, KT_UnorderedSplineEditor::kToolS, 0, 2 },
        { KT_UnorderedSplineEditor::kKeyQ, false, KT_UnorderedSplineEditor::kToolS, 0, 2 },
        { KT_UnorderedSplineEditor::kKeyCut, true, KT_UnorderedSplineEditor::kToolCut, 0, 0 },
        { KT_UnorderedSplineEditor::kKeyHandles, true, KT_UnorderedSplineEditor::kToolCut, 1, 0 },
        { KT_UnorderedSplineEditor::kKeyHandles, false, KT_UnorderedSplineEditor::kToolCut, 0, 0 },
    };
    for (const Case& c : cases) {
        r.editor->paletteItemClicked(c.key, c.down);
        BOOST_TEST(r.editor->currentTool == c.tool);
        BOOST_TEST(r.editor->showHandles == c.handles);
        const KT_PaletteItem* items = r.editor->getPaletteItems();
        int32_t n = 0;
        for (; items[n].id != 0; ++n) {
            const bool active = n == c.activeEntry || (n == 4 && c.handles != 0);
            BOOST_TEST((items[n].selected != 0) == active);
        }
        BOOST_TEST(n == KT_UnorderedSplineEditor::kNumPaletteItems);
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace UnoSplineWaveTests
