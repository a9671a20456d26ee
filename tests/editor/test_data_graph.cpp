// The data graph over a view interface whose data parameters carry the records a module would
// publish: a spectrum record, value curves, point pairs, an 8-bit trace, and the meters beside
// them. Records are outside input, so the cases include broken ones.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace DataGraphTests {

using Graph = KT_View_DataGraph;
namespace Trails = KT_GraphTrails;

/** Module data as the scope publishes it: reading the trace block clears the "new data" meter
 *  (when `clearedByRead` names one). */
class GraphAudio : public ViewRig::RigAudioMan {
public:
    void* getParameterDataPointer(int32_t index) override
    {
        if (index == readBlock && clearedByRead >= 0)
            values[size_t(clearedByRead)] = 0.f;
        return RigAudioMan::getParameterDataPointer(index);
    }
    int32_t readBlock = -1;
    int32_t clearedByRead = -1;
};

/** An editor of product `product` with one data parameter of each kind and two meters. */
struct Editor {
    explicit Editor(const char* product, float scopeBytes = 1536.f, float spectrumBytes = 8200.f)
    {
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, product, sizeof info.productName - 1);
        viewMan.setPluginInfo(info);
        const int32_t module = audio.addModule("Graph", "Graph");
        scope = audio.add(module, "Plot", "Plot", KT_PARAM_COMPLEX_DATA, 0.f, scopeBytes, 0.f);
        spectrum
            = audio.add(module, "Bins", "Bins", KT_PARAM_COMPLEX_DATA, 0.f, spectrumBytes, 0.f);
        update = audio.add(module, "upd", "Update", KT_PARAM_METER, 0.f, 1.f, 0.f);
        meterOn = audio.add(module, "On", "On", KT_PARAM_METER, 0.f, 1.f, 0.f);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(1200.f, 400.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        viewMan.menus().setPresenter(&script);
        value = new KT_NamedColour(&viewMan, "graphValue", 0xFFFFFFFFu);
        viewMan.addColour(value);
    }
    ~Editor() { viewMan.shutdown(); }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    /** A data parameter of `bytes` bytes holding `block` (zero-filled to its size). */
    int32_t addBlock(const char* name, const std::vector<char>& block, size_t bytes)
    {
        const int32_t index
            = audio.add(0, name, name, KT_PARAM_COMPLEX_DATA, 0.f, float(bytes), 0.f);
        setBlock(index, block, bytes);
        view.initializeConnections(&viewMan);
        return index;
    }
    void setBlock(int32_t index, const std::vector<char>& block, size_t bytes)
    {
        std::vector<char>& data = audio.data[index];
        data.assign(bytes, 0);
        std::memcpy(data.data(), block.data(), std::min(bytes, block.size()));
    }
    /** A graph of `width` x `height` on the root pane, drawing its plot in opaque white. */
    Graph* addGraph(float width, float height = 100.f)
    {
        auto* graph = new Graph(&viewMan, { 0.f, 0.f, width, height });
        viewMan.getRootPane()->addChildControl(graph, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
        graph->setColour(value, Graph::kValue);
        return graph;
    }
    bool bind(Graph& graph, int32_t port, int32_t index)
    {
        return graph.connectParameterPort(port, view.getParameterInfo(index, false));
    }

    GraphAudio audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_NamedColour* value = nullptr;
    int32_t scope = -1;
    int32_t spectrum = -1;
    int32_t update = -1;
    int32_t meterOn = -1;
};

template <typename T> void putWord(std::vector<char>& block, size_t word, T value)
{
    if (block.size() < (word + 1) * 4)
        block.resize((word + 1) * 4, 0);
    std::memcpy(block.data() + word * 4, &value, 4);
}

/** A spectrum record: transform length, rate, and every bin at `magnitude` (both components). */
std::vector<char> spectrumRecord(int32_t transform, float rate, float magnitude = 0.f)
{
    std::vector<char> block(8200, 0);
    putWord(block, 0, transform);
    putWord(block, 1, rate);
    for (size_t k = 0; k < 1024; ++k) {
        putWord(block, 2 + k, magnitude);
        putWord(block, 1026 + k, magnitude);
    }
    return block;
}

/** A values record: n curves of m samples, sample k of every curve at k / m. */
std::vector<char> valuesRecord(int32_t n, int32_t m, size_t samples)
{
    std::vector<char> block;
    putWord(block, 0, n);
    putWord(block, 1, m);
    for (size_t k = 0; k < samples; ++k)
        putWord(block, 2 + k, float(k % size_t(std::max(m, 1))) / float(std::max(m, 1)));
    return block;
}

int countPixels(const KT_Context& context, uint32_t pixel)
{
    int count = 0;
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            count += getContextPixel(&context, x, y) == pixel ? 1 : 0;
    return count;
}

BOOST_AUTO_TEST_SUITE(DataGraph)

BOOST_AUTO_TEST_CASE(spectrum_marks_follow_the_width_and_stay_inside_their_table)
{
    Editor editor("DataGraphMarks");
    editor.setBlock(editor.spectrum, spectrumRecord(2048, 44100.f, 100.f), 8200);
    struct Case {
        float width;
        int32_t marks;
    };
    // 23 px a mark, at most 32 (the table's room; 759 px would ask for 33).
    const Case cases[]
        = { { 22.f, 0 }, { 23.f, 1 }, { 230.f, 10 }, { 758.f, 32 }, { 759.f, 32 }, { 2000.f, 32 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("width " << c.width)
        {
            Graph* graph = editor.addGraph(c.width);
            BOOST_REQUIRE(editor.bind(*graph, Graph::kPortSpectrum, editor.spectrum));
            graph->renderPlot();
            BOOST_TEST(graph->getPlotSource() == Graph::kSourceSpectrum);
            BOOST_TEST(graph->getMarkCount() == c.marks);
            BOOST_TEST(graph->getMarkPixel(c.marks) == Graph::kEndMark);
            // Marks sit inside the graph, left to right, on rising frequencies of the window.
            for (int32_t j = 0; j < c.marks; ++j) {
                BOOST_TEST(graph->getMarkPixel(j) >= 0);
                BOOST_TEST(graph->getMarkPixel(j) < int32_t(c.width));
                if (j > 0 && graph->getMarkPixel(j) < Graph::kMaxColumns) {
                    BOOST_TEST(graph->getMarkPixel(j) > graph->getMarkPixel(j - 1));
                    BOOST_TEST(graph->getMarkFrequency(j) > graph->getMarkFrequency(j - 1));
                }
                if (graph->getMarkPixel(j) < Graph::kMaxColumns) {
                    BOOST_TEST(graph->getMarkFrequency(j) >= 50.f);
                    BOOST_TEST(graph->getMarkFrequency(j) <= 21000.f);
                }
            }
            editor.viewMan.clearControls();
        }
    }
}

BOOST_AUTO_TEST_CASE(a_spectrum_port_takes_only_a_record_of_8200_bytes)
{
    Editor editor("DataGraphWrongSpectrum", 1536.f, 4096.f);
    Graph* graph = editor.addGraph(200.f);
    ZarnTest::LogCapture log;
    BOOST_TEST(!editor.bind(*graph, Graph::kPortSpectrum, editor.spectrum));
    BOOST_TEST(log.contains(std::string("KT_View_DataGraph::connectParameterPort ")
        + graph->getName() + " Param 3 / Bins is wrong type"));
    BOOST_TEST(!graph->isPortBound(Graph::kPortSpectrum));
    graph->renderPlot();
    BOOST_TEST(graph->getPointCount() == 0);
    BOOST_TEST(graph->getPlotContext() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_lower_sample_rate_narrows_the_window_for_good)
{
    Editor editor("DataGraphWindow");
    Graph* graph = editor.addGraph(300.f);
    BOOST_REQUIRE(editor.bind(*graph, Graph::kPortSpectrum, editor.spectrum));
    struct Step {
        float rate;
        float high;
    };
    // 32 kHz halves to 16 kHz; a later 96 kHz record does not widen it again; an invalid rate
    // (the flat default spectrum) leaves it.
    const Step steps[] = { { 48000.f, 21000.f }, { 32000.f, 16000.f }, { 96000.f, 16000.f },
        { 5000.f, 16000.f }, { 22050.f, 11025.f } };
    for (const Step& s : steps) {
        BOOST_TEST_CONTEXT("rate " << s.rate)
        {
            editor.setBlock(editor.spectrum, spectrumRecord(1024, s.rate, 300.f), 8200);
            graph->renderPlot();
            BOOST_TEST(graph->getHighFrequency() == s.high);
            BOOST_TEST(graph->getPointCount() == 301);
        }
    }
}

BOOST_AUTO_TEST_CASE(broken_spectra_plot_the_flat_default_and_stay_in_their_buffers)
{
    Editor editor("DataGraphBroken");
    const float defaultDb = fastLog2(std::sqrt(0.5f)) * 6.0377364f;
    struct Case {
        const char* what;
        float width;
        int32_t transform;
        float rate;
        bool flat;
        int32_t points;
    };
    const Case cases[] = {
        { "N 0", 300.f, 0, 44100.f, true, 301 },
        { "N 10^9", 300.f, 1000000000, 44100.f, true, 301 },
        { "N negative", 300.f, -16, 44100.f, true, 301 },
        { "N 15", 300.f, 15, 44100.f, true, 301 },
        { "rate NaN", 300.f, 2048, std::nanf(""), true, 301 },
        { "rate 10^6", 300.f, 2048, 1.e6f, true, 301 },
        { "1000 px", 1000.f, 2048, 44100.f, false, 1001 },
        { "2000 px", 2000.f, 2048, 44100.f, false, 1024 },
        { "N 16", 300.f, 16, 44100.f, false, 301 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Graph* graph = editor.addGraph(c.width);
            BOOST_REQUIRE(editor.bind(*graph, Graph::kPortSpectrum, editor.spectrum));
            // Bins rising in level, so a real record never plots flat.
            std::vector<char> block = spectrumRecord(c.transform, c.rate);
            for (size_t k = 0; k < 1024; ++k)
                putWord(block, 2 + k, float(k + 1) * 40.f);
            editor.setBlock(editor.spectrum, block, 8200);
            graph->renderPlot();
            BOOST_TEST(graph->getPointCount() == c.points);
            const int32_t columns = c.points - 1;
            bool flat = true;
            for (int32_t i = 0; i < columns; ++i) {
                BOOST_TEST(std::isfinite(graph->getColumnDb(i)));
                flat = flat && std::fabs(graph->getColumnDb(i) - defaultDb) < 1e-4f;
            }
            BOOST_TEST(flat == c.flat);
            for (int32_t k = 0; k < graph->getPointCount(); ++k)
                BOOST_TEST(std::isfinite(graph->getPlotPoints()[k].y));
            BOOST_TEST(graph->getPlotPoints()[columns].x == float(columns - 1));
            editor.viewMan.clearControls();
        }
    }
}

BOOST_AUTO_TEST_CASE(a_bad_sample_rate_is_reported_once_every_101_frames)
{
    Editor editor("DataGraphRateWarning");
    Graph* graph = editor.addGraph(200.f);
    BOOST_REQUIRE(editor.bind(*graph, Graph::kPortSpectrum, editor.spectrum));
    editor.setBlock(editor.spectrum, spectrumRecord(2048, 400000.f, 100.f), 8200);
    ZarnTest::LogCapture log;
    // Whatever the shared countdown held before, 202 frames in a row hold two reports.
    for (int frame = 0; frame < 202; ++frame)
        graph->renderPlot();
    const std::string text = log.text();
    const std::string line = "sample rate 400000 in spectrum out of bounds. Set to 44k1 default.";
    size_t reports = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++reports;
    BOOST_TEST(reports == 2u);
    BOOST_TEST(graph->getPointCount() == 201);
}

BOOST_AUTO_TEST_CASE(value_records_are_cut_to_the_block_and_the_point_buffer)
{
    Editor editor("DataGraphValues");
    struct Case {
        const char* what;
        int32_t n;
        int32_t m;
        size_t samples;
        int32_t points;
    };
    const Case cases[] = {
        { "two curves", 2, 100, 200, 200 },
        { "2000 samples", 1, 2000, 2000, 1024 },
        { "three curves of 400", 3, 400, 1200, 800 },
        { "more curves than the block holds", 50, 10, 30, 30 },
        { "one sample", 1, 1, 1, 1 },
        { "no samples", 4, 0, 0, 0 },
        { "negative counts", -3, -7, 0, 0 },
        { "huge counts", 0x7FFFFFFF, 0x7FFFFFFF, 8, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            const std::vector<char> block = valuesRecord(c.n, c.m, c.samples);
            const int32_t index = editor.addBlock("Vals", block, block.size());
            Graph* graph = editor.addGraph(200.f);
            BOOST_REQUIRE(editor.bind(*graph, Graph::kPortValues, index));
            graph->renderPlot();
            BOOST_TEST(graph->getPlotSource() == Graph::kSourceValues);
            BOOST_TEST(graph->getPointCount() == c.points);
            for (int32_t k = 0; k < graph->getPointCount(); ++k) {
                const KT_Point p = graph->getPlotPoints()[k];
                BOOST_TEST((p.x >= 0.5f && p.x <= 199.5f));
                BOOST_TEST((p.y >= 0.5f && p.y <= 99.5f));
            }
            editor.viewMan.clearControls();
        }
    }
}

BOOST_AUTO_TEST_CASE(points_inside_the_open_square_are_drawn_and_the_rest_skipped)
{
    Editor editor("DataGraphPoints");
    std::vector<char> block;
    const float pairs[][2] = { { 100.f, 0.f }, { -100.f, 0.f }, { 0.f, 100.f }, { 0.f, -100.f },
        { 0.f, 0.f }, { 99.f, -99.f }, { std::nanf(""), 0.f }, { 1e30f, 1e30f } };
    size_t word = 0;
    for (const auto& p : pairs) {
        putWord(block, word++, p[0]);
        putWord(block, word++, p[1]);
    }
    const int32_t index = editor.addBlock("Pts", block, block.size());
    Graph* graph = editor.addGraph(200.f, 100.f);
    BOOST_REQUIRE(editor.bind(*graph, Graph::kPortPoints, index));
    Trails::setCurrentMode(KT_GraphFamily::kDataGraph, Trails::kFast);
    editor.viewMan.storePreference("DataGraph", "Graph Mode", "fast", 1, 1, false);
    graph->renderPlot();
    BOOST_REQUIRE(graph->getPointCount() == 2);
    BOOST_TEST(graph->getPlotPoints()[0].x == 100.f);
    BOOST_TEST(graph->getPlotPoints()[0].y == 50.f);
    BOOST_TEST(graph->getPlotPoints()[1].x == 199.f);
    BOOST_TEST(graph->getPlotPoints()[1].y == 0.5f);
    // Each point sets one pixel of blue 100, green 255, red 100.
    const KT_Context* layer = graph->getPlotContext();
    BOOST_REQUIRE(layer != nullptr);
    BOOST_TEST(getContextPixel(layer, 100, 50) == 0xFF64FF64u);
    BOOST_TEST(getContextPixel(layer, 199, 0) == 0xFF64FF64u);
    BOOST_TEST(countPixels(*layer, 0xFF64FF64u) == 2);
}

BOOST_AUTO_TEST_CASE(after_do_update_stops_changing_the_graph_renders_its_count_then_stands_by)
{
    Editor editor("DataGraphStandby");
    struct Case {
        int32_t redraws;
    };
    for (const Case c : { Case { 5 }, Case { 3 }, Case { 1 } }) {
        BOOST_TEST_CONTEXT("redraws before standby " << c.redraws)
        {
            Graph* graph = editor.addGraph(128.f);
            graph->setProperty("Redraws before Standby", 0, std::to_string(c.redraws).c_str());
            BOOST_REQUIRE(editor.bind(*graph, Graph::kPortDoUpdate, editor.update));
            float value = 0.f;
            for (int round = 0; round < 3; ++round) {
                value += 1.f;
                editor.audio.values[size_t(editor.update)] = value;
                const int32_t before = graph->getRenderCount();
                // The change tick renders and so do the ticks after it until the count is
                // reached; then nothing until the value moves again.
                for (int tick = 0; tick < 40; ++tick)
                    graph->timer();
                BOOST_TEST(graph->getRenderCount() - before == c.redraws);
            }
            editor.viewMan.clearControls();
        }
    }
}

BOOST_AUTO_TEST_CASE(a_new_data_flag_that_the_read_clears_keeps_the_graph_rendering)
{
    // The scope sets its update meter to 1 with each new trace and clears it when the trace is
    // read: while traces keep coming the meter reads 1 at every tick, and the graph must go on.
    Editor editor("DataGraphFlag");
    const std::vector<char> trace(1536, char(127));
    editor.setBlock(editor.scope, trace, trace.size());
    editor.audio.readBlock = editor.scope;
    editor.audio.clearedByRead = editor.update;
    Graph* graph = editor.addGraph(128.f);
    BOOST_REQUIRE(editor.bind(*graph, Graph::kPortScope, editor.scope));
    BOOST_REQUIRE(editor.bind(*graph, Graph::kPortDoUpdate, editor.update));
    int32_t before = graph->getRenderCount();
    for (int tick = 0; tick < 30; ++tick) {
        editor.audio.values[size_t(editor.update)] = 1.f; // a new trace since the last tick
        graph->timer();
    }
    BOOST_TEST(graph->getRenderCount() - before == 30);
    // No new traces: it stands by after its count, the last trace's render being the first.
    before = graph->getRenderCount();
    for (int tick = 0; tick < 30; ++tick)
        graph->timer();
    BOOST_TEST(graph->getRenderCount() - before == 5 - 1);
    // A new trace wakes it.
    editor.audio.values[size_t(editor.update)] = 1.f;
    before = graph->getRenderCount();
    graph->timer();
    BOOST_TEST(graph->getRenderCount() - before == 1);
}

BOOST_AUTO_TEST_CASE(the_mode_menu_lists_five_modes_with_a_trace_and_three_without)
{
    Editor editor("DataGraphMenu");
    Graph* plain = editor.addGraph(128.f);
    Graph* traced = editor.addGraph(128.f);
    BOOST_REQUIRE(editor.bind(*traced, Graph::kPortScope, editor.scope));
    Trails::setCurrentMode(KT_GraphFamily::kDataGraph, Trails::kGlow);
    editor.script.chooseNothing();
    editor.script.chooseNothing();
    BOOST_TEST(!traced->mouseDown({ 5.f, 5.f }, 2));
    BOOST_TEST(!plain->mouseDown({ 5.f, 5.f }, 2));
    BOOST_REQUIRE(editor.script.shown.size() == 2u);
    // Each item carries its command: 5 + (50 + i) x 65536.
    std::vector<std::string> five;
    for (int32_t i = 0; i < Trails::kModeCount; ++i)
        five.push_back(std::string(Trails::modeName(i)) + " ("
            + std::to_string(Trails::modeCommand(i)) + ")"
            + (i == Trails::kGlow ? " [x]" : " [ ]"));
    const std::vector<std::string> three(five.begin(), five.begin() + 3);
    BOOST_TEST(editor.script.shown[0] == five, boost::test_tools::per_element());
    BOOST_TEST(editor.script.shown[1] == three, boost::test_tools::per_element());
    // A plain press shows no menu.
    BOOST_TEST(!traced->mouseDown({ 5.f, 5.f }, 0));
    BOOST_TEST(editor.script.shown.size() == 2u);
}

BOOST_AUTO_TEST_CASE(choosing_a_mode_in_one_graph_changes_every_graph_and_the_preference)
{
    // Two editors of one product: the preference is the product's, the mode the process's.
    auto first = std::make_unique<Editor>("DataGraphShared");
    Editor second("DataGraphShared");
    const std::vector<char> trace(1536, char(127));
    first->setBlock(first->scope, trace, trace.size());
    second.setBlock(second.scope, trace, trace.size());
    Graph* a = first->addGraph(128.f);
    Graph* b = second.addGraph(128.f);
    BOOST_REQUIRE(first->bind(*a, Graph::kPortScope, first->scope));
    BOOST_REQUIRE(second.bind(*b, Graph::kPortScope, second.scope));
    a->renderPlot();
    b->renderPlot();
    const PreferenceDescriptor* record
        = &Trails::preferenceRecord(KT_GraphFamily::kDataGraph, Trails::kModeCount);

    first->script.chooseText("fire");
    a->mouseDown({ 5.f, 5.f }, 2);
    BOOST_TEST(Trails::currentMode(KT_GraphFamily::kDataGraph) == Trails::kFire);
    BOOST_TEST(
        std::string(second.viewMan.getPreferenceValue("DataGraph", "Graph Mode", 1)) == "fire");
    // The other graph renders in "fire" and shows it checked.
    b->renderPlot();
    BOOST_TEST(Trails::currentMode(KT_GraphFamily::kDataGraph) == Trails::kFire);
    second.script.chooseNothing();
    b->mouseDown({ 5.f, 5.f }, 2);
    BOOST_REQUIRE(!second.script.shown.empty());
    BOOST_TEST(second.script.shown.back()[3]
        == "fire (" + std::to_string(Trails::modeCommand(Trails::kFire)) + ") [x]");

    // One editor goes; the record outlives its graph and the other graph goes on.
    first.reset();
    BOOST_TEST(&Trails::preferenceRecord(KT_GraphFamily::kDataGraph, 3) == record);
    // Its option count is the first registration's in the process (3 or 5).
    BOOST_REQUIRE(record->getNumberOfOptions() >= Trails::kPlainModeCount);
    for (int32_t i = 0; i < record->getNumberOfOptions(); ++i)
        BOOST_TEST(std::string(record->getOption(i)) == Trails::modeName(i));
    second.script.chooseText("wind");
    b->mouseDown({ 5.f, 5.f }, 2);
    b->renderPlot();
    BOOST_TEST(Trails::currentMode(KT_GraphFamily::kDataGraph) == Trails::kWind);
    BOOST_TEST(
        std::string(second.viewMan.getPreferenceValue("DataGraph", "Graph Mode", 1)) == "wind");
}

BOOST_AUTO_TEST_CASE(menu_numbers_beyond_the_modes_are_taken_and_change_nothing)
{
    Editor editor("DataGraphMenuNumbers");
    Graph* graph = editor.addGraph(128.f);
    Trails::setCurrentMode(KT_GraphFamily::kDataGraph, Trails::kGlow);
    struct Case {
        int32_t menuId;
        int32_t command;
        bool handled;
        int32_t mode;
    };
    const Case cases[] = {
        { 0, Trails::modeCommand(1), true, Trails::kFast },
        { 0, Trails::modeCommand(7), true, Trails::kFast },
        { 0, Trails::modeCommand(-1), true, Trails::kFast },
        { 0, Trails::modeCommand(0), true, Trails::kEco },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.command)
        {
            KT_MenuItem item;
            item.command = c.command;
            BOOST_TEST(graph->performMenu({ 0.f, 0.f }, c.menuId, 1, &item) == c.handled);
            BOOST_TEST(Trails::currentMode(KT_GraphFamily::kDataGraph) == c.mode);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(GraphTrails)

BOOST_AUTO_TEST_CASE(aging_gives_each_mode_its_colour_and_decay)
{
    // A layer of opaque white: the smear treats the four bytes of a pixel alike, so at the
    // centre the ratios of the aged bytes are the mode's colour and the alpha its decay.
    struct Case {
        int32_t mode;
        bool coloured;
        float red; // red / alpha
        float green; // green / alpha
        float blue; // blue / alpha
        float alpha; // alpha / 255 before the smear, the upper bound after it
    };
    const Case cases[] = {
        { Trails::kGlow, true, 1.f, 159.f / 224.f, 28.f / 224.f, 224.f / 255.f },
        { Trails::kFire, true, 1.f, 179.f / 229.f, 28.f / 229.f, 229.f / 255.f },
        { Trails::kWind, true, 1.f, 199.f / 229.f, 0.f, 229.f / 255.f },
        { Trails::kGlow, false, 1.f, 1.f, 1.f, 0.75f },
        { Trails::kWind, false, 1.f, 1.f, 1.f, 0.75f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("mode " << c.mode << " coloured " << c.coloured)
        {
            KT_AGG_Context layer(32, 32);
            std::fill_n(layer.getPixels(), size_t(layer.getStride()) * 32u, 0xFFFFFFFFu);
            Trails::ageTrail(layer, c.mode, c.coloured);
            const uint32_t p = getContextPixel(&layer, 16, 16);
            const float a = float(p >> 24);
            BOOST_REQUIRE(a > 50.f);
            BOOST_TEST(a <= c.alpha * 255.f + 1.f);
            BOOST_TEST(std::fabs(float((p >> 16) & 0xFFu) / a - c.red) < 0.03f);
            BOOST_TEST(std::fabs(float((p >> 8) & 0xFFu) / a - c.green) < 0.03f);
            BOOST_TEST(std::fabs(float(p & 0xFFu) / a - c.blue) < 0.03f);
        }
    }
}

BOOST_AUTO_TEST_CASE(wind_moves_the_trail_right_and_up)
{
    KT_AGG_Context layer(16, 16);
    layer.getPixels()[8 * layer.getStride() + 5] = 0xFFFFFFFFu;
    Trails::ageTrail(layer, Trails::kWind, true);
    uint32_t brightest = 0;
    int bx = -1, by = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t alpha = getContextPixel(&layer, x, y) >> 24;
            if (alpha > brightest) {
                brightest = alpha;
                bx = x;
                by = y;
            }
        }
    BOOST_TEST(bx == 7);
    BOOST_TEST(by == 6);
}

BOOST_AUTO_TEST_CASE(modes_without_trails_clear_the_layer)
{
    for (const int32_t mode : { Trails::kEco, Trails::kFast }) {
        for (const bool coloured : { true, false }) {
            BOOST_TEST_CONTEXT("mode " << mode << " coloured " << coloured)
            {
                KT_AGG_Context layer(8, 8);
                std::fill_n(layer.getPixels(), size_t(layer.getStride()) * 8u, 0xC8C8C8C8u);
                Trails::ageTrail(layer, mode, coloured);
                BOOST_TEST(countPixels(layer, 0u) == 64);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_stored_name_picks_the_mode_and_other_texts_leave_it)
{
    Editor editor("GraphTrailsPreference");
    Trails::registerPreference(&editor.viewMan, KT_GraphFamily::kMultiDataGraph, 3);
    Trails::setCurrentMode(KT_GraphFamily::kMultiDataGraph, Trails::kGlow);
    struct Case {
        const char* stored;
        int32_t mode;
    };
    const Case cases[] = { { "wind", Trails::kWind }, { "Fire", Trails::kWind },
        { "", Trails::kWind }, { "eco", Trails::kEco }, { "glowing", Trails::kEco } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.stored)
        {
            editor.viewMan.storePreference("MultiDataGraph", "Graph Mode", c.stored, 1, 1, false);
            BOOST_TEST(Trails::readModePreference(&editor.viewMan, KT_GraphFamily::kMultiDataGraph)
                == c.mode);
        }
    }
    // The data graph's family keeps its own mode.
    Trails::setCurrentMode(KT_GraphFamily::kDataGraph, Trails::kFire);
    BOOST_TEST(Trails::currentMode(KT_GraphFamily::kMultiDataGraph) == Trails::kEco);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace DataGraphTests
