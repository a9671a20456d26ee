// The blocks a module hands to a data graph (a preset or the host's state may carry them): an
// 8200-byte spectrum record, a values record, point pairs and an 8-bit trace. The first byte
// chooses the port and how many bytes the parameter declares (its record's maximum, the block's
// size), the next two the graph's width (up to about 2000 px) and height; the rest is the block
// (zeros past the input's end). The graph renders it a few times in each graph mode, draws, and
// renders again with the meters of the values port moved.
//
// Whatever the block says: the plot keeps at most 1024 points, all finite; a spectrum keeps at
// most 32 marks with the end mark after them; a points plot lies inside the graph.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Graph = KT_View_DataGraph;

void check(const Graph& graph)
{
    const int32_t count = graph.getPointCount();
    if (count < 0 || count > Graph::kMaxPoints)
        __builtin_trap();
    for (int32_t k = 0; k < count; ++k) {
        const KT_Point p = graph.getPlotPoints()[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            __builtin_trap();
        if (graph.getPlotSource() == Graph::kSourcePoints
            && (p.x < 0.f || p.x > graph.getBounds().w || p.y < 0.f || p.y > graph.getBounds().h))
            __builtin_trap();
    }
    const int32_t marks = graph.getMarkCount();
    if (marks < 0 || marks > Graph::kMaxMarks)
        __builtin_trap();
    if (graph.getPlotSource() == Graph::kSourceSpectrum && graph.getPointCount() > 0
        && graph.getMarkPixel(marks) != Graph::kEndMark)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 20000)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t mode = in.byte();
    const float width = 1.f + float(in.byte()) * 8.f;
    const float height = 1.f + float(in.byte());

    static constexpr int32_t kPorts[]
        = { Graph::kPortSpectrum, Graph::kPortValues, Graph::kPortPoints, Graph::kPortScope };
    const int32_t port = kPorts[mode % 4];
    // The declared size: the record's own, a few bytes, or far more than a record.
    static constexpr float kSpectrumSizes[] = { 8200.f, 8200.f, 4096.f, 9000.f };
    static constexpr float kOtherSizes[] = { 4100.f, 6.f, 16.f, 9000.f };
    const float declared = port == Graph::kPortSpectrum ? kSpectrumSizes[(mode >> 2) % 4]
                                                        : kOtherSizes[(mode >> 2) % 4];

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_PluginInfo info;
    std::memset(info.productName, 0, sizeof info.productName);
    std::strncpy(info.productName, "FuzzDataGraph", sizeof info.productName - 1);
    viewMan.setPluginInfo(info);
    const int32_t module = audio.addModule("Graph", "Graph");
    const int32_t block
        = audio.add(module, "Block", "Block", KT_PARAM_COMPLEX_DATA, 0.f, declared, 0.f);
    const int32_t meterOn = audio.add(module, "On", "On", KT_PARAM_METER, 0.f, 1.f, 0.f);
    const int32_t meterOff = audio.add(module, "Off", "Off", KT_PARAM_METER, -1.f, 1.f, 0.f);
    std::vector<char>& bytes = audio.data[block];
    bytes.assign(size_t(declared), 0);
    for (char& b : bytes)
        b = char(in.byte());
    view.initializeConnections(&viewMan);
    viewMan.registerBuiltIns();
    viewMan.setEditorSize(2100.f, 300.f);
    viewMan.clearControls();

    auto* graph = new Graph(&viewMan, { 0.f, 0.f, width, height });
    viewMan.getRootPane()->addChildControl(graph, 0xFFFFFFFFu, false);
    auto* value = new KT_NamedColour(&viewMan, "fuzzValue", 0xFF8000FFu);
    viewMan.addColour(value);
    graph->setColour(value, Graph::kValue);
    if ((mode & 16) != 0)
        graph->setColour(value, Graph::kValue2);
    graph->setColour(value, Graph::kMarks);
    graph->connectParameterPort(port, view.getParameterInfo(block, false));
    graph->connectParameterPort(Graph::kPortMeterOn, view.getParameterInfo(meterOn, false));
    graph->connectParameterPort(Graph::kPortMeterOff, view.getParameterInfo(meterOff, false));

    KT_AGG_Context context(int(width) + 4, int(height) + 4);
    for (int32_t m = 0; m < KT_GraphTrails::kModeCount; ++m) {
        KT_GraphTrails::chooseMode(&viewMan, KT_GraphFamily::kDataGraph, m);
        graph->renderPlot();
        check(*graph);
    }
    graph->draw(context);
    // The meters cut the values plot into its two colours, wherever they stand.
    audio.values[size_t(meterOn)] = float(in.byte()) / 100.f - 0.5f;
    audio.values[size_t(meterOff)] = float(in.byte()) / 100.f - 1.5f;
    for (int tick = 0; tick < 4; ++tick)
        graph->timer();
    graph->renderPlot();
    check(*graph);
    graph->draw(context);
    viewMan.shutdown();
    return 0;
}
