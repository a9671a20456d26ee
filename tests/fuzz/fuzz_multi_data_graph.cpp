// The records a module hands a multi-curve graph: the axis configuration (any float bits, either
// axis logarithmic, mark sources that may never end) and a list of curves (any colour index and
// style, up to 20000 points of any float bits). The first byte chooses the graph mode, whether
// the configuration block is declared too small (the graph then keeps its default axes), whether
// the marks never end, and the colour slots set; the next two the graph's size. The graph renders
// the list in every mode, ticks, and draws with its frame, background and marks.
//
// Whatever the records say: a curve maps to at most 16386 points, every one finite and within
// the graph's far limit, and every update and draw comes back.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Graphs/KT_View_MultiDataGraph.h"
#include "KT_View/KT_Plot.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Graph = KT_View_MultiDataGraph;

/** Marks from the input's bytes; an endless source repeats them for ever. */
class ByteMarks : public Plot::MarkSource {
public:
    ByteMarks(std::vector<float> values, bool endless)
        : mValues(std::move(values))
        , mEndless(endless)
    {
    }
    void begin(float, float) override { mNext = 0; }
    bool next(float& value, float& weight) override
    {
        if (mValues.empty())
            return false;
        if (mNext >= mValues.size()) {
            if (!mEndless)
                return false;
            mNext = 0;
        }
        value = mValues[mNext];
        weight = mValues[(mNext + 1) % mValues.size()];
        ++mNext;
        return true;
    }

private:
    std::vector<float> mValues;
    bool mEndless;
    size_t mNext = 0;
};

void check(Graph& graph, const Plot::GraphList& list)
{
    static std::vector<KT_Point> points(size_t(Graph::kMaxPoints) + 1);
    for (const auto& curve : list) {
        if (curve == nullptr)
            continue;
        const int32_t n = graph.computePoints(*curve, points.data());
        if (n < 0 || n > Graph::kMaxPoints)
            __builtin_trap();
        for (int32_t k = 0; k < n; ++k)
            if (!std::isfinite(points[size_t(k)].x) || !std::isfinite(points[size_t(k)].y)
                || std::fabs(points[size_t(k)].x) > 1e5f || std::fabs(points[size_t(k)].y) > 1e5f)
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 40000)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t mode = in.byte();
    const float width = 1.f + float(in.byte()) * 2.f;
    const float height = 1.f + float(in.byte()) * 2.f;

    Plot::RenderConfig config;
    config.yMin = in.float32();
    config.yMax = in.float32();
    config.xMin = in.float32();
    config.xMax = in.float32();
    const uint8_t logs = in.byte();
    config.logX = logs & 1;
    config.logY = (logs >> 1) & 1;
    const bool endless = (mode & 0x20) != 0;
    std::vector<float> markValues;
    for (int i = in.byte() % 8; i > 0; --i)
        markValues.push_back(in.float32());
    if ((logs & 4) != 0)
        config.xMarks = std::make_shared<ByteMarks>(markValues, endless);
    if ((logs & 8) != 0)
        config.yMarks = std::make_shared<ByteMarks>(markValues, endless);

    Plot::GraphList list;
    for (int c = in.byte() % 6; c > 0; --c) {
        const uint8_t kind = in.byte();
        if (kind == 0xFF) {
            list.push_back(std::make_shared<Plot::Graph>());
            continue;
        }
        auto curve = std::make_shared<Plot::Graph_XY>();
        curve->colour = int32_t(int8_t(in.byte()));
        curve->style = int32_t(kind % 7) - 1;
        // A count byte of 255 asks for more points than the graph draws.
        const uint8_t count = in.byte();
        const size_t n = count == 255 ? 20000u : size_t(count);
        curve->points.resize(n);
        for (Plot::Graph_XY::Point& p : curve->points) {
            p.x = in.empty() ? float(&p - curve->points.data()) : in.float32();
            p.y = in.empty() ? 0.5f : in.float32();
        }
        list.push_back(std::move(curve));
    }
    const Plot::GraphList* listPointer = &list;

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_PluginInfo info;
    std::memset(info.productName, 0, sizeof info.productName);
    std::strncpy(info.productName, "FuzzMultiDataGraph", sizeof info.productName - 1);
    viewMan.setPluginInfo(info);
    const int32_t module = audio.addModule("Graph", "Graph");
    const int32_t curves = audio.add(
        module, "Curves", "Curves", KT_PARAM_COMPLEX_DATA, 0.f, float(sizeof(listPointer)), 0.f);
    // A configuration block declared smaller than a record is not read.
    const float configSize = (mode & 0x40) != 0 ? 8.f : float(sizeof(Plot::RenderConfig));
    const int32_t axes
        = audio.add(module, "Axes", "Axes", KT_PARAM_COMPLEX_DATA, 0.f, configSize, 0.f);
    audio.records[curves] = &listPointer;
    audio.records[axes] = &config;
    view.initializeConnections(&viewMan);
    viewMan.registerBuiltIns();
    viewMan.setEditorSize(600.f, 600.f);
    viewMan.clearControls();

    auto* graph = new Graph(&viewMan, { 10.f, 10.f, width, height });
    viewMan.getRootPane()->addChildControl(graph, 0xFFFFFFFFu, false);
    for (int32_t slot = 0; slot < Graph::kColourSlots; ++slot) {
        if (((mode >> (slot % 5)) & 1) == 0)
            continue;
        auto* colour = new KT_NamedColour(&viewMan, "fuzz", 0xFF8000C0u + uint32_t(slot));
        viewMan.addColour(colour);
        graph->setColour(colour, slot);
    }
    graph->connectParameterPort(Graph::kRenderDataPort, view.getParameterInfo(curves, false));
    graph->connectParameterPort(Graph::kRenderConfigPort, view.getParameterInfo(axes, false));

    KT_AGG_Context context(int(width) + 24, int(height) + 24);
    for (int32_t m = 0; m < KT_GraphTrails::kModeCount; ++m) {
        KT_GraphTrails::chooseMode(&viewMan, KT_GraphFamily::kMultiDataGraph, m);
        graph->renderTrail();
        check(*graph, list);
    }
    for (int tick = 0; tick < 3; ++tick)
        graph->timer();
    graph->draw(context);
    viewMan.shutdown();
    return 0;
}
