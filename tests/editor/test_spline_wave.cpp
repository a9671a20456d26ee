// The spline wave editor: a press that misses changes nothing; point drags keep the curve ordered
// in x, delete a point dragged past either end and restore the curve exactly when they come back
// to the press; the curve's start moves only vertically; "delete selected" keeps the curve's
// ends; a very wide or deeply zoomed editor draws its curve across the whole rectangle.
//
// The editor is 420 x 130 at the origin: its curve rectangle is (10, 10, 400, 90), so with the
// initial curve (four humps over x 0 .. 4) one curve unit is 100 px across and 90 px up, and
// joint k lies at (10 + 100 k, 100).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Curves/KT_View_SplineWave.h"
#include "tests/editor/ControlTestRig.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace SplineWaveTests {

bool samePoint(const KT_Point& a, const KT_Point& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0
        && std::memcmp(&a.y, &b.y, sizeof(float)) == 0;
}

/** Every slot equal, floats bit for bit. */
bool sameContainer(const SplineContainer& a, const SplineContainer& b)
{
    for (int32_t i = 0; i < SplineContainer::kMaxSegments; ++i) {
        const SplineSegment& x = a.segments[i];
        const SplineSegment& y = b.segments[i];
        if (!samePoint(x.start, y.start) || !samePoint(x.knot1, y.knot1)
            || !samePoint(x.knot2, y.knot2) || !samePoint(x.end, y.end) || x.flags != y.flags
            || x.link != y.link || x.selection != y.selection)
            return false;
    }
    return true;
}

struct Rig {
    explicit Rig(float width = 420.f, float height = 130.f)
    {
        e.open(width + 40.f, height + 40.f);
        editor = static_cast<KT_SplineWaveEditor*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "SplineWave", { 0.f, 0.f, width, height }));
        BOOST_REQUIRE(editor != nullptr);
        e.place(editor);
    }
    /** The view position of curve point (x, y). */
    KT_Point at(float x, float y) const { return editor->curveToView({ x, y }, 0.f); }
    /** Ends of the segments of curve 0, in order. */
    std::vector<float> ends() const
    {
        std::vector<float> out;
        const int32_t n = editor->Splines.getNumSegments(0);
        for (int32_t k = 0; k < n; ++k)
            out.push_back(editor->Splines.segments[k].end.x);
        return out;
    }
    void drag(const KT_Point& from, const KT_Point& to)
    {
        BOOST_REQUIRE(editor->mouseDown(from, 0));
        editor->mouseDrag(to, 0);
    }

    ViewRig::ControlTestEditor e;
    KT_SplineWaveEditor* editor = nullptr;
};

/** Columns of the context with a pixel drawn between rows y0 and y1. */
std::vector<bool> drawnColumns(KT_AGG_Context& context, int width, int y0, int y1)
{
    std::vector<bool> out(size_t(width), false);
    for (int x = 0; x < width; ++x)
        for (int y = y0; y < y1 && !out[size_t(x)]; ++y)
            out[size_t(x)] = getContextPixel(&context, x, y) != 0;
    return out;
}

BOOST_AUTO_TEST_SUITE(SplineWave)

BOOST_AUTO_TEST_CASE(starts_with_four_humps_and_maps_both_ways)
{
    Rig r;
    BOOST_TEST(r.editor->Splines.getNumSegments(0) == 4);
    BOOST_TEST(r.editor->Splines.getLength(0) == 4.f);
    BOOST_TEST(r.editor->Splines.integrityCheck());
    const KT_Point v = r.at(1.f, 0.f);
    BOOST_TEST(v.x == 110.f);
    BOOST_TEST(v.y == 100.f);
    const KT_Point c = r.editor->viewToCurve(r.at(2.5f, 0.25f), 0.f);
    BOOST_TEST(c.x == 2.5f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(c.y == 0.25f, boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(a_press_that_misses_changes_nothing)
{
    Rig r;
    BOOST_REQUIRE(r.editor->mouseDown(r.at(2.f, 0.f), 0)); // selects joint 2
    const SplineContainer before = r.editor->Splines;
    for (const KT_Point miss :
        { KT_Point { 60.f, 60.f }, KT_Point { 400.f, 125.f }, KT_Point { -50.f, 50.f } }) {
        BOOST_TEST_CONTEXT(miss.x << "," << miss.y)
        {
            BOOST_TEST(!r.editor->mouseDown(miss, 0));
            BOOST_TEST(r.editor->draggingMode == 0);
            BOOST_TEST(sameContainer(r.editor->Splines, before));
        }
    }
}

BOOST_AUTO_TEST_CASE(point_drags_keep_order_and_delete_past_the_ends)
{
    struct Case {
        const char* name;
        float joint;
        float toX;
        std::vector<float> ends;
    };
    const Case cases[] = {
        { "right past one neighbour", 1.f, 2.5f, { 2.f, 2.5f, 3.f, 4.f } },
        { "right past two neighbours", 1.f, 3.5f, { 2.f, 3.f, 3.5f, 4.f } },
        { "right within its neighbours", 2.f, 2.5f, { 1.f, 2.5f, 3.f, 4.f } },
        { "left past two neighbours", 3.f, 0.5f, { 0.5f, 1.f, 2.f, 4.f } },
        { "left within its neighbours", 2.f, 1.5f, { 1.f, 1.5f, 3.f, 4.f } },
        { "right beyond the end", 1.f, 4.5f, { 2.f, 3.f, 4.f } },
        { "left beyond x = 0", 2.f, -1.f, { 1.f, 3.f, 4.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r;
            r.drag(r.at(c.joint, 0.f), r.at(c.toX, 0.f));
            const std::vector<float> ends = r.ends();
            BOOST_REQUIRE(ends.size() == c.ends.size());
            for (size_t i = 0; i < ends.size(); ++i)
                BOOST_TEST(ends[i] == c.ends[i], boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(r.editor->Splines.getLength(0) == 4.f);
            BOOST_TEST(r.editor->Splines.segments[0].start.x == 0.f);
            BOOST_TEST(r.editor->Splines.integrityCheck());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_drag_back_to_the_press_restores_the_curve_exactly)
{
    Rig r;
    const KT_Point press = r.at(2.f, 0.f);
    BOOST_REQUIRE(r.editor->mouseDown(press, 0));
    const SplineContainer atPress = r.editor->Splines;
    for (const float x : { 2.3f, 3.5f, 4.8f, 0.4f, -2.f, 1.9f }) {
        r.editor->mouseDrag(r.at(x, 0.6f), 0);
        BOOST_TEST(r.editor->Splines.integrityCheck());
    }
    r.editor->mouseDrag(press, 0);
    BOOST_TEST(sameContainer(r.editor->Splines, atPress));
}

BOOST_AUTO_TEST_CASE(the_curve_start_moves_only_vertically)
{
    Rig r;
    r.drag(r.at(0.f, 0.f), { 300.f, 55.f });
    BOOST_TEST(r.editor->draggingMode == KT_SplineWaveEditor::kCurveStart);
    const SplineSegment& first = r.editor->Splines.segments[0];
    BOOST_TEST(first.start.x == 0.f);
    BOOST_TEST(first.start.y == 0.5f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(first.end.x == 1.f);
    BOOST_TEST(r.ends() == (std::vector<float> { 1.f, 2.f, 3.f, 4.f }));
    // Above the rectangle y holds at 1.
    r.editor->mouseDrag({ 300.f, -200.f }, 0);
    BOOST_TEST(r.editor->Splines.segments[0].start.y == 1.f);
}

BOOST_AUTO_TEST_CASE(delete_selected_keeps_the_curve_ends)
{
    Rig r;
    // Nothing selected: the popup does not offer it.
    const auto offered = [&r] {
        for (const std::vector<std::string>& menu : r.e.script.shown)
            for (const std::string& line : menu)
                if (line.find("delete selected") != std::string::npos)
                    return true;
        return false;
    };
    BOOST_REQUIRE(r.editor->mouseDown({ 60.f, 60.f }, KT_SplineWaveEditor::kSecondary));
    BOOST_TEST(!offered());

    for (float x = 0.f; x <= 4.f; x += 1.f)
        BOOST_REQUIRE(r.editor->mouseDown(r.at(x, 0.f), KT_SplineWaveEditor::kShift));
    BOOST_TEST(r.editor->Splines.countSelectedPoints(0) == 5);
    r.e.script.chooseText("delete selected");
    r.editor->mouseDown({ 60.f, 60.f }, KT_SplineWaveEditor::kSecondary);
    BOOST_TEST(offered());
    BOOST_TEST(r.ends() == (std::vector<float> { 4.f }));
    BOOST_TEST(r.editor->Splines.segments[0].start.x == 0.f);
    // The ends stay selected: their removal was refused.
    BOOST_TEST(r.editor->Splines.countSelectedPoints(0) == 2);
    BOOST_TEST(r.editor->Splines.integrityCheck());
}

BOOST_AUTO_TEST_CASE(wide_and_zoomed_editors_draw_across_the_whole_rectangle)
{
    struct Case {
        const char* name;
        float width;
        float viewMin;
        float viewMax;
        bool oneSegment;
    };
    const Case cases[] = {
        { "3000 px wide", 3000.f, 0.f, 1.f, false },
        { "3000 px wide, one segment", 3000.f, 0.f, 1.f, true },
        { "zoomed into one hump", 600.f, 0.3f, 0.31f, false },
        { "zoomed across a joint", 600.f, 0.495f, 0.505f, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            Rig r(c.width, 130.f);
            r.editor->viewXMin = c.viewMin;
            r.editor->viewXMax = c.viewMax;
            if (c.oneSegment) {
                for (int32_t k = 0; k < 3; ++k)
                    r.editor->Splines.segments[k].selection |= SplineSegment::kEndSelected;
                r.editor->deleteSelected();
                BOOST_REQUIRE(r.editor->Splines.getNumSegments(0) == 1);
            }
            const int w = int(c.width) + 20;
            KT_AGG_Context context(w, 140);
            context.clear();
            context.beginDraw();
            r.editor->draw(context);
            context.endDraw();
            const std::vector<bool> drawn = drawnColumns(context, w, 10, 111);
            const KT_Rect rect = r.editor->getCurveRect();
            int missing = 0;
            for (int x = int(rect.x) + 2; x < int(rect.x + rect.w) - 2; ++x)
                missing += drawn[size_t(x)] ? 0 : 1;
            BOOST_TEST(missing == 0);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace SplineWaveTests
