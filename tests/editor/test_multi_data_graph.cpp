// The multi-curve data graph over records a module would hand it: the axis mapping (linear and
// logarithmic, zero bounds and empty ranges), the colour slots, over-long and empty curves, the
// trail aging of the shared graph mode (the "wind" drift), the update pacing, the mode menu,
// the blur port's check and the axis marks. The graph's two data parameters pass by address:
// the test's audio manager answers the addresses of the test's own records.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Graphs/KT_View_MultiDataGraph.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_View/KT_Plot.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MultiDataGraphTests {

namespace tt = boost::test_tools;
using Plot::Graph_XY;

/** A graph of `width` x `height` at (x, y) in play mode; its ports are bound on request. */
struct GraphRig {
    GraphRig(float x = 0.f, float y = 0.f, float width = 128.f, float height = 128.f)
    {
        const int32_t module = audio.addModule("AN1", "Analyser");
        curvesParam = audio.add(module, "Curves", "Curves", KT_PARAM_COMPLEX_DATA, 0.f,
            float(sizeof(Plot::GraphList*)), 0.f);
        configParam = audio.add(module, "Axes", "Axes", KT_PARAM_COMPLEX_DATA, 0.f,
            float(sizeof(Plot::RenderConfig)), 0.f);
        updateParam = audio.add(module, "Upd", "Upd", KT_PARAM_METER, 0.f, 1.f, 0.f);
        blurParam = audio.add(module, "Blur", "Blur", KT_PARAM_CONTINUOUS, 0.f, 8200.f, 0.f);
        softParam = audio.add(module, "Soft", "Softness", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f);
        listPointer = &list;
        audio.records[curvesParam] = &listPointer;
        audio.records[configParam] = &config;
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        graph = new KT_View_MultiDataGraph(&viewMan, { x, y, width, height });
        viewMan.getRootPane()->addChildControl(graph, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
    }
    ~GraphRig() { viewMan.shutdown(); }
    GraphRig(const GraphRig&) = delete;
    GraphRig& operator=(const GraphRig&) = delete;

    void bind(int32_t port, int32_t parameter)
    {
        BOOST_REQUIRE(graph->connectParameterPort(port, view.getParameterInfo(parameter, false)));
    }
    void bindCurvesAndAxes()
    {
        bind(KT_View_MultiDataGraph::kRenderDataPort, curvesParam);
        bind(KT_View_MultiDataGraph::kRenderConfigPort, configParam);
    }
    KT_NamedColour* colour(int32_t slot, uint32_t rgba)
    {
        auto* c = new KT_NamedColour(&viewMan, ("c" + std::to_string(slot)).c_str(), rgba);
        viewMan.addColour(c);
        graph->setColour(c, slot);
        return c;
    }
    void add(
        std::vector<Graph_XY::Point> points, int32_t colourIndex, int32_t style = Graph_XY::kOpen)
    {
        list.push_back(std::make_shared<Graph_XY>(std::move(points), colourIndex, style));
    }
    void mode(int32_t m)
    {
        KT_GraphTrails::chooseMode(&viewMan, KT_GraphFamily::kMultiDataGraph, m);
    }
    /** The trail layer's pixel at (x, y), bytes B, G, R, A from the low end. */
    uint32_t pixel(int x, int y) const
    {
        const KT_Context* layer = graph->getTrailLayer();
        BOOST_REQUIRE(layer != nullptr);
        return layer->getPixels()[ptrdiff_t(y) * layer->getStride() + x];
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_View_MultiDataGraph* graph = nullptr;
    Plot::GraphList list;
    const Plot::GraphList* listPointer = nullptr;
    Plot::RenderConfig config;
    int32_t curvesParam = 0;
    int32_t configParam = 0;
    int32_t updateParam = 0;
    int32_t blurParam = 0;
    int32_t softParam = 0;
};

uint32_t channel(uint32_t pixel, int byte)
{
    return (pixel >> (8 * byte)) & 0xFFu;
}

/** A colour read from a pixel: which of blue, green, red is lit (or black), and its alpha. */
std::string hue(uint32_t pixel)
{
    if (channel(pixel, 3) < 200)
        return "none";
    const bool b = channel(pixel, 0) > 200;
    const bool g = channel(pixel, 1) > 200;
    const bool r = channel(pixel, 2) > 200;
    if (!b && !g && !r)
        return "black";
    return std::string(r ? "r" : "") + (g ? "g" : "") + (b ? "b" : "");
}

BOOST_AUTO_TEST_SUITE(MultiDataGraph)

BOOST_AUTO_TEST_CASE(axes_map_linear_and_logarithmic_ranges_with_a_two_unit_margin)
{
    struct Case {
        const char* what;
        Plot::RenderConfig config;
        Graph_XY::Point point;
        float x;
        float y;
    };
    auto cfg = [](float xMin, float xMax, int logX, float yMin, float yMax, int logY) {
        Plot::RenderConfig c;
        c.xMin = xMin;
        c.xMax = xMax;
        c.logX = logX;
        c.yMin = yMin;
        c.yMax = yMax;
        c.logY = logY;
        return c;
    };
    // A 128 x 128 graph: x runs from 2 to 126, y from trunc(126) = 126 up to 2.
    const Case cases[] = {
        { "linear minima", cfg(0, 1, 0, 0, 1, 0), { 0.f, 0.f }, 2.f, 126.f },
        { "linear maxima", cfg(0, 1, 0, 0, 1, 0), { 1.f, 1.f }, 126.f, 2.f },
        { "linear middle of a signed range", cfg(-10, 10, 0, -1, 1, 0), { 0.f, 0.f }, 64.f, 64.f },
        { "log ends", cfg(20, 20000, 1, 1, 1000, 1), { 20000.f, 1.f }, 126.f, 126.f },
        { "log geometric middle", cfg(20, 20000, 1, 1, 100, 1), { 632.4555f, 10.f }, 64.f, 64.f },
        // A zero bound acts as 1e-13: thirteen decades up to 1, the middle at 10^-6.5.
        { "log zero bound", cfg(0, 1, 1, 0, 1, 1), { 3.1622777e-7f, 0.f }, 64.f, 126.f },
        // An empty linear range has no scale: every value sits at its start, never at infinity.
        { "linear zero span", cfg(5, 5, 0, 3, 3, 0), { 7.f, 9.f }, 2.f, 126.f },
    };
    GraphRig rig;
    rig.bindCurvesAndAxes();
    KT_Point out[2] {};
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            rig.config = c.config;
            const Graph_XY curve({ c.point }, 0, Graph_XY::kOpen);
            BOOST_REQUIRE(rig.graph->computePoints(curve, out) == 1);
            BOOST_TEST(out[0].x == c.x, tt::tolerance(1e-3f));
            BOOST_TEST(out[0].y == c.y, tt::tolerance(1e-3f));
        }
    }
    // An odd height: the bottom is trunc(h - 2) and the top h - 4 above it.
    GraphRig odd(0.f, 0.f, 128.f, 101.f);
    odd.bindCurvesAndAxes();
    const Graph_XY ends({ { 0.f, 0.f }, { 1.f, 1.f } }, 0, Graph_XY::kOpen);
    BOOST_REQUIRE(odd.graph->computePoints(ends, out) == 2);
    BOOST_TEST(out[0].y == 99.f);
    BOOST_TEST(out[1].y == 2.f);
    // Points without a place (a logarithm of a negative value, NaN) are left out; curves of
    // another kind give none.
    rig.config = cfg(1, 10, 1, 0, 1, 0);
    const Graph_XY mixed({ { -5.f, 0.5f }, { 10.f, NAN }, { 10.f, 0.5f } }, 0, Graph_XY::kOpen);
    BOOST_REQUIRE(rig.graph->computePoints(mixed, out) == 1);
    BOOST_TEST(out[0].x == 126.f, tt::tolerance(1e-3f));
    BOOST_TEST(rig.graph->computePoints(Plot::Graph {}, out) == 0);
    // The logarithmic range: a zero bound is 1e-13, a zero span a span of 1e-13.
    const Plot::LogRange zeroBound(0.f, 1.f);
    BOOST_TEST(zeroBound.lo == -13.0, tt::tolerance(1e-6));
    BOOST_TEST(zeroBound.k == 1.0 / 13.0, tt::tolerance(1e-6));
    const Plot::LogRange zeroSpan(100.f, 100.f);
    BOOST_TEST(zeroSpan.lo == 2.0, tt::tolerance(1e-9));
    BOOST_TEST(zeroSpan.k == 1e13, tt::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(each_curve_takes_the_slot_its_index_names_while_its_own_slot_is_set)
{
    GraphRig rig;
    rig.bindCurvesAndAxes();
    // y in 0..124 puts a value v on layer row 126 - v; curve i at 100.5 - 10 i fills row 25 + 10 i.
    rig.config.yMax = 124.f;
    rig.colour(0, 0xFF0000FFu); // red
    rig.colour(1, 0x00FF00FFu); // green
    rig.colour(2, 0x0000FFFFu); // blue
    rig.colour(4, 0xFF00FFFFu); // magenta
    rig.colour(6, 0xFF00FFFFu);
    rig.colour(8, 0xFF00FFFFu);
    struct Case {
        int32_t colourIndex;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        { 2, "b", "slot 0 set: the index names slot 2" },
        { 99, "black", "an index past the slots is an empty slot: opaque black" },
        { 1, "g", "slot 2 set: index 1 names green" },
        { 0, "g", "slot 3 empty: the colour before stays" },
        { -1, "black", "a negative index is an empty slot too" },
        { 4, "black", "slot 5 empty: black stays" },
        { 4, "rb", "slot 6 set: index 4 names magenta" },
        { 0, "rb", "slot 7 empty: magenta stays" },
        { 9, "black", "slot 8 set, slot 9 empty: opaque black" },
    };
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
        rig.add({ { 0.f, 100.5f - 10.f * float(i) }, { 1.f, 100.5f - 10.f * float(i) } },
            cases[i].colourIndex);
    rig.mode(KT_GraphTrails::kFast);
    rig.graph->renderTrail();
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
        BOOST_TEST_CONTEXT("curve " << i << ": " << cases[i].why)
        {
            BOOST_TEST(hue(rig.pixel(64, 25 + 10 * i)) == cases[i].expected);
        }
}

BOOST_AUTO_TEST_CASE(an_overlong_curve_is_cut_and_an_empty_one_ends_the_drawing)
{
    GraphRig rig;
    rig.bindCurvesAndAxes();
    rig.colour(0, 0xFF0000FFu);
    rig.colour(1, 0xFF0000FFu);
    // Stems (vertical lines from below the bottom): the first 16386 stand at x 0.25, the rest at
    // 0.75; only the first ones are drawn.
    std::vector<Graph_XY::Point> points(20000, { 0.25f, 0.5f });
    for (size_t i = size_t(KT_View_MultiDataGraph::kMaxPoints); i < points.size(); ++i)
        points[i] = { 0.75f, 0.5f };
    rig.add(points, 0, Graph_XY::kStems);
    rig.mode(KT_GraphTrails::kFast);
    ZarnTest::LogCapture log;
    rig.graph->renderTrail();
    rig.graph->renderTrail();
    const int lit = int(0.25f * 124.f + 2.f);
    const int cut = int(0.75f * 124.f + 2.f);
    BOOST_TEST(hue(rig.pixel(lit, 100)) == "r");
    BOOST_TEST(hue(rig.pixel(cut, 100)) == "none");
    BOOST_TEST(rig.graph->wasCurveCut());
    BOOST_TEST(ZarnTest::countOf(log.text(), "is cut to 16386") == 1u);

    // A curve without points ends the update: the curve after it is not drawn; a curve of
    // another kind is skipped and the one after it drawn.
    rig.list.clear();
    rig.list.push_back(std::make_shared<Plot::Graph>());
    rig.add({ { 0.f, 0.5f }, { 1.f, 0.5f } }, 0, Graph_XY::kOpen);
    rig.add({}, 0, Graph_XY::kOpen);
    rig.add({ { 0.f, 0.8f }, { 1.f, 0.8f } }, 0, Graph_XY::kOpen);
    BOOST_REQUIRE(rig.graph->getTrailLayer() != nullptr);
    rig.graph->getTrailLayer()->clear();
    BOOST_TEST(!rig.graph->drawGraphs(*rig.graph->getTrailLayer()));
    const int middle = int(126.f - 0.5f * 124.f);
    const int upper = int(126.f - 0.8f * 124.f);
    BOOST_TEST(channel(rig.pixel(64, middle), 3) > 100u);
    BOOST_TEST(channel(rig.pixel(64, upper), 3) == 0u);
    BOOST_TEST(channel(rig.pixel(64, upper - 1), 3) == 0u);
}

BOOST_AUTO_TEST_CASE(wind_drifts_the_trails_up_and_right_and_empties_the_left_and_bottom_edges)
{
    GraphRig rig;
    rig.bindCurvesAndAxes(); // an empty curve list: the update only ages the layer
    rig.mode(KT_GraphTrails::kWind);
    rig.graph->renderTrail();
    KT_Context* layer = rig.graph->getTrailLayer();
    BOOST_REQUIRE(layer != nullptr);
    const int w = layer->getWidth();
    const int h = layer->getHeight();
    auto fill = [&](int x0, int x1, int y0, int y1) {
        layer->clear();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                layer->getPixels()[ptrdiff_t(y) * layer->getStride() + x] = 0xFFFFFFFFu;
    };
    auto alpha = [&](int x, int y) { return channel(rig.pixel(x, y), 3); };

    // A lit lower-left quarter: after one update its corner stands two pixels right and up.
    fill(0, w / 2, h / 2, h);
    rig.graph->renderTrail();
    const int cx = w / 2;
    const int cy = h / 2;
    // Without the drift these would sit two pixels outside the lit area (about 40 after the
    // smear); with it they are inside.
    BOOST_TEST(alpha(cx + 1, cy + cy / 2) > 100u);
    BOOST_TEST(alpha(cx / 2, cy - 2) > 100u);
    BOOST_TEST(alpha(cx + 8, cy + cy / 2) < 20u);
    BOOST_TEST(alpha(cx / 2, cy - 8) < 20u);
    // The trail decays and turns warm: red follows alpha, blue is gone.
    const uint32_t inside = rig.pixel(cx / 2, cy + cy / 2);
    BOOST_TEST(channel(inside, 3) < 255u);
    BOOST_TEST(channel(inside, 0) < 20u);
    BOOST_TEST(std::abs(int(channel(inside, 2)) - int(channel(inside, 3))) <= 2);

    // A fully lit layer: the left column and the bottom row start empty, so after the smear they
    // hold well under what their neighbours inside hold.
    fill(0, w, 0, h);
    rig.graph->renderTrail();
    for (int y : { 10, h / 2, h - 10 })
        BOOST_TEST(alpha(0, y) * 2 < alpha(10, y), "row " << y);
    for (int x : { 10, w / 2, w - 10 })
        BOOST_TEST(alpha(x, h - 1) * 2 < alpha(x, h - 10), "column " << x);
}

/** Counts the trail updates and redraw requests of each timer tick. */
class PacedGraph : public KT_View_MultiDataGraph {
public:
    using KT_View_MultiDataGraph::KT_View_MultiDataGraph;
    void renderTrail() override
    {
        ++renders;
        KT_View_MultiDataGraph::renderTrail();
    }
    void redrawSelf() override
    {
        ++redraws;
        KT_View_MultiDataGraph::redrawSelf();
    }
    int renders = 0;
    int redraws = 0;
};

BOOST_AUTO_TEST_CASE(updates_follow_do_update_or_every_second_tick_and_every_third_in_eco)
{
    struct Case {
        const char* what;
        int32_t mode;
        bool doUpdate;
        std::vector<float> updateValues; // "DoUpdate" before each tick
        std::vector<int> updated; // ticks (from 1) that update the trails
    };
    const Case cases[] = {
        { "fast, no DoUpdate", KT_GraphTrails::kFast, false, {}, { 1, 3, 5, 7, 9 } },
        { "glow, no DoUpdate", KT_GraphTrails::kGlow, false, {}, { 1, 3, 5, 7, 9 } },
        { "eco, no DoUpdate", KT_GraphTrails::kEco, false, {}, { 1, 4, 7 } },
        { "eco, DoUpdate", KT_GraphTrails::kEco, true, { 0, 1, 0, 0, 1, 1, 0, 0, 0 }, { 2, 5, 6 } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            GraphRig rig;
            auto* paced = new PacedGraph(&rig.viewMan, { 200.f, 0.f, 64.f, 64.f });
            rig.viewMan.getRootPane()->addChildControl(paced, ViewManTest::kEveryLayer, false);
            paced->setEditFlag(false);
            BOOST_REQUIRE(
                paced->connectParameterPort(0, rig.view.getParameterInfo(rig.curvesParam, false)));
            if (c.doUpdate)
                BOOST_REQUIRE(paced->connectParameterPort(
                    2, rig.view.getParameterInfo(rig.updateParam, false)));
            rig.mode(c.mode);
            std::vector<int> updated;
            std::vector<int> redrawnOnly;
            for (int tick = 1; tick <= 9; ++tick) {
                if (c.doUpdate)
                    rig.audio.values[size_t(rig.updateParam)] = c.updateValues[size_t(tick - 1)];
                paced->renders = 0;
                paced->redraws = 0;
                paced->timer();
                if (paced->renders > 0)
                    updated.push_back(tick);
                else if (paced->redraws > 0)
                    redrawnOnly.push_back(tick);
            }
            BOOST_TEST(updated == c.updated, tt::per_element());
            // Between updates a plain redraw comes every third tick (ticks 2, 5, 8).
            for (int tick : redrawnOnly)
                BOOST_TEST(tick % 3 == 2, "redraw at tick " << tick);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_mode_menu_offers_five_modes_with_curves_three_without_and_keeps_the_choice)
{
    struct Case {
        bool curves;
        const char* choose;
        size_t items;
    };
    const Case cases[] = { { true, "wind", 5u }, { false, "eco", 3u } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.curves ? "curves bound" : "no curves"))
        {
            GraphRig rig;
            if (c.curves)
                rig.bindCurvesAndAxes();
            rig.mode(KT_GraphTrails::kGlow);
            rig.script.chooseText(c.choose);
            rig.viewMan.eventRouter().handleMouseDown({ 64.f, 64.f }, KT_View_MultiDataGraph::kContext);
            rig.viewMan.eventRouter().handleMouseUp({ 64.f, 64.f });
            BOOST_REQUIRE(rig.script.shown.size() == 1u);
            const std::vector<std::string>& lines = rig.script.shown.front();
            BOOST_REQUIRE(lines.size() == c.items);
            for (size_t i = 0; i < lines.size(); ++i) {
                BOOST_TEST(lines[i].find(KT_GraphTrails::modeName(int32_t(i))) == 0u);
                // Checkable items, the current mode ("glow") checked.
                BOOST_TEST(lines[i].find(i == 2 ? "[x]" : "[ ]") != std::string::npos, lines[i]);
            }
            const int32_t chosen = KT_GraphTrails::findMode(c.choose);
            BOOST_TEST(KT_GraphTrails::currentMode(KT_GraphFamily::kMultiDataGraph) == chosen);
            const char* stored = rig.viewMan.getPreferenceValue(
                "MultiDataGraph", KT_GraphTrails::kPreferenceKey, KT_GraphTrails::kPreferenceId);
            BOOST_REQUIRE(stored != nullptr);
            BOOST_TEST(std::string(stored) == c.choose);
        }
    }
    // A plain press opens nothing.
    GraphRig rig;
    rig.viewMan.eventRouter().handleMouseDown({ 64.f, 64.f }, 0);
    rig.viewMan.eventRouter().handleMouseUp({ 64.f, 64.f });
    BOOST_TEST(rig.script.shown.empty());
}

BOOST_AUTO_TEST_CASE(the_blur_port_takes_only_a_parameter_whose_maximum_is_8200)
{
    GraphRig rig;
    ZarnTest::LogCapture log;
    BOOST_TEST(!rig.graph->connectParameterPort(
        KT_View_MultiDataGraph::kBlurPort, rig.view.getParameterInfo(rig.softParam, false)));
    BOOST_TEST(!rig.graph->isPortBound(KT_View_MultiDataGraph::kBlurPort));
    BOOST_TEST(log.contains("Param 3 / Softness is wrong type"));
    BOOST_TEST(rig.graph->connectParameterPort(
        KT_View_MultiDataGraph::kBlurPort, rig.view.getParameterInfo(rig.blurParam, false)));
}

/** Marks at fixed values and weights; `endless` never answers false. */
class FixedMarks : public Plot::MarkSource {
public:
    FixedMarks(std::vector<std::pair<float, float>> marks, bool endless = false)
        : mMarks(std::move(marks))
        , mEndless(endless)
    {
    }
    void begin(float min, float max) override
    {
        mNext = 0;
        range = { min, max };
    }
    bool next(float& value, float& weight) override
    {
        if (mNext >= mMarks.size()) {
            if (!mEndless)
                return false;
            mNext = 0;
        }
        value = mMarks[mNext].first;
        weight = mMarks[mNext].second;
        ++mNext;
        return true;
    }
    std::pair<float, float> range {};

private:
    std::vector<std::pair<float, float>> mMarks;
    bool mEndless;
    size_t mNext = 0;
};

/** Keeps each line drawn with the paint's alpha at the time. */
class LineContext : public KT_AGG_Context {
public:
    LineContext()
        : KT_AGG_Context(400, 300)
    {
    }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        lines.push_back({ a, b, getPaint() != nullptr ? getPaint()->getAlpha() : -1.f });
        KT_AGG_Context::drawLine(a, b, width);
    }
    struct Line {
        KT_Point a;
        KT_Point b;
        float alpha;
    };
    std::vector<Line> lines;
};

BOOST_AUTO_TEST_CASE(marks_stand_at_their_values_with_their_weights_and_never_run_away)
{
    GraphRig rig(10.f, 20.f, 128.f, 128.f);
    rig.bindCurvesAndAxes();
    rig.colour(KT_View_MultiDataGraph::kMarks, 0xFFFFFF80u);
    rig.config.xMin = 20.f;
    rig.config.xMax = 20000.f;
    rig.config.logX = 1;
    rig.config.yMin = 0.f;
    rig.config.yMax = 4.f;
    auto xMarks = std::make_shared<FixedMarks>(
        std::vector<std::pair<float, float>> { { 632.4555f, 1.f }, { 200.f, 0.5f } });
    auto yMarks = std::make_shared<FixedMarks>(
        std::vector<std::pair<float, float>> { { 1.f, 1.f }, { 9.f, 1.f } });
    rig.config.xMarks = xMarks;
    rig.config.yMarks = yMarks;
    LineContext context;
    rig.graph->drawMarks(context);
    BOOST_TEST(xMarks->range.first == 20.f);
    BOOST_TEST(xMarks->range.second == 20000.f);
    // y 9 lies outside 0..4 and would land on the controls around: it is left out.
    BOOST_REQUIRE(context.lines.size() == 3u);
    const float alpha = 128.f / 255.f;
    // x marks are vertical lines over the full height, log-placed.
    BOOST_TEST(context.lines[0].a.x == 74.f, tt::tolerance(1e-3f));
    BOOST_TEST(context.lines[0].a.y == 20.f);
    BOOST_TEST(context.lines[0].b.y == 148.f);
    BOOST_TEST(context.lines[0].alpha == alpha, tt::tolerance(1e-3f));
    BOOST_TEST(context.lines[1].a.x == 10.f + 128.f / 3.f, tt::tolerance(1e-3f));
    BOOST_TEST(context.lines[1].alpha == alpha * 0.5f, tt::tolerance(1e-3f));
    // y marks are measured from the top edge down.
    BOOST_TEST(context.lines[2].a.y == 20.f + 32.f, tt::tolerance(1e-3f));
    BOOST_TEST(context.lines[2].a.x == 10.f);
    BOOST_TEST(context.lines[2].b.x == 138.f);

    // A source that never ends stops at the cap.
    rig.config.xMarks = std::make_shared<FixedMarks>(
        std::vector<std::pair<float, float>> { { 1000.f, 1.f } }, true);
    rig.config.yMarks.reset();
    context.lines.clear();
    rig.graph->drawMarks(context);
    BOOST_TEST(context.lines.size() == size_t(KT_View_MultiDataGraph::kMaxMarks));
}

BOOST_AUTO_TEST_CASE(a_graph_draws_its_frame_background_and_trails_into_its_bounds)
{
    GraphRig rig(20.f, 30.f, 64.f, 48.f);
    rig.bindCurvesAndAxes();
    rig.colour(KT_View_MultiDataGraph::kBackground, 0x202020FFu);
    rig.colour(KT_View_MultiDataGraph::kBorder, 0xFFFFFFFFu);
    rig.colour(0, 0x00FF00FFu);
    rig.add({ { 0.f, 0.5f }, { 1.f, 0.5f } }, 0, Graph_XY::kOpen);
    rig.mode(KT_GraphTrails::kFast);
    KT_AGG_Context context(200, 200);
    context.clear();
    rig.graph->draw(context);
    auto at
        = [&](int x, int y) { return context.getPixels()[ptrdiff_t(y) * context.getStride() + x]; };
    BOOST_TEST(at(10, 10) == 0u); // outside the bounds: untouched
    BOOST_TEST(hue(at(20, 40)) == "rgb"); // the frame
    BOOST_TEST(channel(at(40, 35), 2) == 0x20u); // the background
    const int row = 30 + int(std::trunc(48.f - 2.f) - 0.5f * 44.f);
    BOOST_TEST(channel(at(50, row), 1) > 100u); // the curve, green
    // The layer was made at the graph's size.
    BOOST_REQUIRE(rig.graph->getTrailLayer() != nullptr);
    BOOST_TEST(rig.graph->getTrailLayer()->getWidth() == 64);
    BOOST_TEST(rig.graph->getTrailLayer()->getHeight() == 48);
}

BOOST_AUTO_TEST_CASE(the_mode_record_outlives_every_graph)
{
    {
        GraphRig rig;
        rig.bindCurvesAndAxes();
        rig.graph->timer(); // the first tick registers the preference
    }
    const PreferenceDescriptor& record
        = KT_GraphTrails::preferenceRecord(KT_GraphFamily::kMultiDataGraph, 5);
    BOOST_TEST(std::string(record.section) == "MultiDataGraph");
    BOOST_TEST(std::string(record.key) == "Graph Mode");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MultiDataGraphTests
