// The test skin with the graph controls (tests/data/skins/graphs): a spectrum graph, a
// multi-curve graph, the three equaliser views (the generic one also scaled up), the routing
// grid and a radius dial, each under a title label, bound to
// parameters of a test view interface whose records a musician would recognise (a harmonic
// spectrum, an analyser's curves over log axes with decade marks, EQ bands with live meters, a
// small routing grid, a dial with its meter). The skin reads, writes, reads again and writes the
// same; each control is the real one; each draws its part of the picture, which
// ZARN_UPDATE_GOLDENS=1 writes to docs/editor-graphs.png for a person to look at.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Graphs/KT_GenericEQ_View.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQ6_View.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQView.h"
#include "KT_Editor/Controls/Graphs/KT_View_Grid.h"
#include "KT_Editor/Controls/Graphs/KT_View_MultiDataGraph.h"
#include "KT_Editor/Controls/Values/KT_View_RadiusDial.h"
#include "KT_View/KT_Plot.h"
#include "tests/editor/SkinTestRig.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"
#include "tools/PngWriter.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace GraphsSkin {

std::string skinText()
{
    std::ifstream in(std::string(ZARN_GOLDEN_FOLDER) + "/../skins/graphs/Scripts/Zarn.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/** Decade marks, the decades heavier than the steps between them. */
class DecadeMarks : public Plot::MarkSource {
public:
    void begin(float min, float max) override
    {
        mValue = std::pow(10.f, std::floor(std::log10(std::max(min, 1e-6f))));
        mStep = mValue;
        mMax = max;
    }
    bool next(float& value, float& weight) override
    {
        mValue += mStep;
        if (mValue > mMax * 1.0001f)
            return false;
        if (mValue >= mStep * 9.999f)
            mStep *= 10.f;
        value = mValue;
        const float decade = std::pow(10.f, std::round(std::log10(mValue)));
        weight = std::fabs(mValue - decade) < 1e-3f * decade ? 0.9f : 0.3f;
        return true;
    }

private:
    float mValue = 1.f;
    float mStep = 1.f;
    float mMax = 1.f;
};

/** Even steps of a linear axis. */
class QuarterMarks : public Plot::MarkSource {
public:
    void begin(float, float) override { mNext = 0; }
    bool next(float& value, float& weight) override
    {
        if (++mNext > 3)
            return false;
        value = 0.25f * float(mNext);
        weight = 0.4f;
        return true;
    }

private:
    int mNext = 0;
};

/** The audio side of the skin: modules FFT1, PLOT, EQA, EQB, EQC, DIAL and ROUTE. */
class GraphsAudioMan : public ViewRig::RigAudioMan {
public:
    GraphsAudioMan()
    {
        addSpectrum();
        addCurves();
        addEQ("EQA", 4);
        addEQ("EQB", 6);
        addGenericEQ();
        addDial();
        addGrid();
    }
    Plot::GraphList curves;
    const Plot::GraphList* curvesAddress = &curves;
    Plot::RenderConfig axes;

private:
    int32_t param(int32_t module, const char* name, int32_t type, float lo, float hi, float value)
    {
        return add(module, name, name, type, lo, hi, value,
            type == KT_PARAM_METER || KT_isComplexType(type) ? 0 : KT_PF_Automatable);
    }
    void addSpectrum()
    {
        const int32_t module = addModule("FFT1", "Spectrum");
        const int32_t spectrum = param(module, "Spec", KT_PARAM_COMPLEX_DATA, 0.f, 8200.f, 0.f);
        param(module, "Upd", KT_PARAM_METER, 0.f, 1.f, 1.f);
        // A sawtooth-like tone at bin 10 (about 215 Hz at 44.1 kHz over 2048) over a soft
        // falling noise floor: harmonics falling 1/h, each a few bins wide.
        std::vector<float> words(2050, 0.f);
        int32_t n = 2048;
        std::memcpy(&words[0], &n, 4);
        words[1] = 44100.f;
        for (int32_t k = 0; k < 1024; ++k) {
            float a = 0.08f / std::sqrt(1.f + float(k) / 8.f);
            for (int32_t h = 1; h * 10 < 1024; ++h) {
                const float d = float(k - 10 * h);
                a += 1.6f / float(h) * std::exp(-d * d / 3.f);
            }
            words[size_t(2 + k)] = a * 2048.f;
        }
        std::vector<char>& block = data[spectrum];
        block.resize(8200);
        std::memcpy(block.data(), words.data(), 8200);
    }
    void addCurves()
    {
        const int32_t module = addModule("PLOT", "Analyser");
        const int32_t list = param(
            module, "Curves", KT_PARAM_COMPLEX_DATA, 0.f, float(sizeof(curvesAddress)), 0.f);
        const int32_t config = param(
            module, "Axes", KT_PARAM_COMPLEX_DATA, 0.f, float(sizeof(Plot::RenderConfig)), 0.f);
        records[list] = &curvesAddress;
        records[config] = &axes;
        axes.xMin = 20.f;
        axes.xMax = 20000.f;
        axes.logX = 1;
        axes.yMin = 0.f;
        axes.yMax = 1.f;
        axes.xMarks = std::make_shared<DecadeMarks>();
        axes.yMarks = std::make_shared<QuarterMarks>();
        // An analysed spectrum (filled, then its outline), a resonant low-pass response and the
        // partials of a 110 Hz tone as stems.
        std::vector<Plot::Graph_XY::Point> envelope;
        std::vector<Plot::Graph_XY::Point> response;
        for (int32_t i = 0; i <= 200; ++i) {
            const float f = 20.f * std::pow(1000.f, float(i) / 200.f);
            const float level = 0.55f - 0.12f * std::log10(f / 20.f)
                + 0.12f * std::exp(-std::pow(std::log2(f / 440.f), 2.f) * 2.f)
                + 0.03f * std::sin(float(i) * 0.7f);
            envelope.push_back({ f, std::max(0.02f, level) });
            const float x = f / 2000.f;
            const float q = 3.f;
            const float magnitude
                = 1.f / std::sqrt((1.f - x * x) * (1.f - x * x) + (x / q) * (x / q));
            response.push_back({ f, std::clamp(0.3f * magnitude, 0.f, 0.98f) });
        }
        std::vector<Plot::Graph_XY::Point> area = envelope;
        area.insert(area.begin(), { 20.f, 0.f });
        area.push_back({ 20000.f, 0.f });
        std::vector<Plot::Graph_XY::Point> partials;
        for (int32_t h = 1; h <= 24; ++h)
            partials.push_back({ 110.f * float(h), 0.7f / std::sqrt(float(h)) });
        curves.push_back(std::make_shared<Plot::Graph_XY>(area, 0, Plot::Graph_XY::kFilled));
        curves.push_back(std::make_shared<Plot::Graph_XY>(envelope, 1, Plot::Graph_XY::kOpen));
        curves.push_back(std::make_shared<Plot::Graph_XY>(response, 2, Plot::Graph_XY::kOpen));
        curves.push_back(std::make_shared<Plot::Graph_XY>(partials, 3, Plot::Graph_XY::kStems));
    }
    void addEQ(const char* name, int32_t bands)
    {
        const int32_t module = addModule(name, name);
        // Low shelf up, a cut in the low mids, presence up, high shelf down; the meters show
        // where a modulation has moved them a little.
        const float freqs[] = { 12.f, 30.f, 48.f, 62.f, 76.f, 90.f };
        const float gains[] = { 6.f, -7.f, 3.f, 5.f, -3.f, -6.f };
        const float qs[] = { 30.f, 55.f, 40.f, 60.f, 45.f, 30.f };
        for (int32_t meter = 0; meter < 2; ++meter) {
            for (int32_t k = 0; k < 3 * bands + 1; ++k) {
                const int32_t group = k / bands;
                const int32_t band = k % bands;
                const int32_t pick = bands == 4 ? (band == 0 ? 0 : band == 3 ? 5 : band + 1) : band;
                float lo = 0.f;
                float hi = 100.f;
                float value = 0.f;
                if (group == 0) {
                    value = freqs[pick] + (meter != 0 ? 3.f : 0.f);
                } else if (group == 1) {
                    lo = -24.f;
                    hi = 24.f;
                    value = gains[pick] * (meter != 0 ? 0.6f : 1.f);
                } else if (group == 2) {
                    value = qs[pick];
                } else {
                    lo = -36.f;
                    hi = 36.f;
                }
                const std::string label = (meter != 0 ? "M" : "V") + std::to_string(k);
                param(module, label.c_str(), meter != 0 ? KT_PARAM_METER : KT_PARAM_CONTINUOUS, lo,
                    hi, value);
            }
        }
        param(module, "Mode", KT_PARAM_DISCRETE, 0.f, 4.f, 0.f);
    }
    void addGenericEQ()
    {
        const int32_t module = addModule("EQC", "Generic EQ");
        const float freqs[] = { 14.f, 35.f, 58.f, 88.f, 95.f, 95.f, 95.f, 95.f };
        const float gains[] = { 5.f, -6.f, 4.f, -4.f, 0.f, 0.f, 0.f, 0.f };
        for (int32_t k = 0; k < 8; ++k)
            param(module, ("F" + std::to_string(k + 1)).c_str(), KT_PARAM_CONTINUOUS, 0.f, 100.f,
                freqs[k]);
        for (int32_t k = 0; k < 8; ++k)
            param(module, ("G" + std::to_string(k + 1)).c_str(), KT_PARAM_CONTINUOUS, -24.f, 24.f,
                gains[k]);
        for (int32_t k = 0; k < 8; ++k)
            param(module, ("Q" + std::to_string(k + 1)).c_str(), KT_PARAM_CONTINUOUS, 0.f, 100.f,
                40.f);
        param(module, "Out", KT_PARAM_CONTINUOUS, -36.f, 36.f, 0.f);
        const int32_t mode = param(module, "Mode", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f);
        setValueList(mode, { "LS-Peak-Peak-HS", "4 Peaks", "LP-BP-BP-HP", "4 Bandpasses" });
    }
    void addDial()
    {
        const int32_t module = addModule("DIAL", "Pan Dial");
        param(module, "Ang", KT_PARAM_CONTINUOUS, 0.f, 360.f, 130.f);
        param(module, "Rad", KT_PARAM_CONTINUOUS, 0.f, 100.f, 70.f);
        param(module, "AngM", KT_PARAM_METER, 0.f, 360.f, 200.f);
        param(module, "RadM", KT_PARAM_METER, 0.f, 100.f, 45.f);
    }
    void addGrid()
    {
        const int32_t module = addModule("ROUTE", "Routing");
        for (const char* name : { "Osc1", "Osc2", "Filt1", "Dly1", "Rev1", "Chor1" })
            addModule(name, name);
        const int32_t grid = param(module, "GridS", KT_PARAM_COMPLEX_GRID, 0.f, 780.f, 0.f);
        GridStructure structure {};
        structure.magic = KT_Grid::kMagic;
        structure.columns = 3;
        structure.rows = 4;
        auto put = [&](int32_t c, int32_t r, const char* name, int32_t flags) {
            GridObject& cell = structure.cells[KT_Grid::cellIndex(c, r)];
            std::strncpy(cell.name, name, sizeof cell.name - 1);
            cell.flags = flags;
        };
        put(0, 0, "Osc1", KT_Grid::kGridActive);
        put(0, 1, "Osc2", KT_Grid::kGridActive);
        put(1, 0, "Filt1", KT_Grid::kGridActive | (KT_Grid::kGridInputColumn << 0));
        put(2, 0, "Chor1", 0);
        put(2, 1, "Dly1", KT_Grid::kGridActive | (KT_Grid::kGridInputColumn << 1));
        put(2, 2, "Rev1", KT_Grid::kGridActive | KT_Grid::kGridInputSame);
        std::vector<char>& block = data[grid];
        block.resize(sizeof structure);
        std::memcpy(block.data(), &structure, sizeof structure);
    }
};

using Rig = ViewRig::SkinRig<GraphsAudioMan>;

/** Each control of the skin: its name, type line and whether it is the real control. */
struct Expected {
    const char* name;
    const char* type;
    bool (*isReal)(const Rig&, const char*);
};

template <typename T> bool realOf(const Rig& rig, const char* name)
{
    return rig.find<T>(name) != nullptr;
}

const Expected kControls[] = {
    { "GrSpectrum", "DataGraph", &realOf<KT_View_DataGraph> },
    { "GrCurves", "MultiDataGraph", &realOf<KT_View_MultiDataGraph> },
    { "GrEQ4", "EQView", &realOf<KT_View_EQView> },
    { "GrEQ6", "EQ6_View", &realOf<KT_View_EQ6_View> },
    { "GrEQGen", "GenericEQ_View", &realOf<KT_View_GenericEQ_View> },
    { "GrEQWide", "GenericEQ_View", &realOf<KT_View_GenericEQ_View> },
    { "GrDial", "RadiusDial", &realOf<KT_View_RadiusDial> },
    { "GrRoute", "Grid", &realOf<KT_View_Grid> },
};

} // namespace GraphsSkin

using namespace GraphsSkin;

BOOST_AUTO_TEST_SUITE(GraphsSkin)

BOOST_AUTO_TEST_CASE(the_graphs_skin_writes_what_it_read_and_reads_it_again)
{
    const std::string skin = skinText();
    BOOST_TEST_REQUIRE(!skin.empty());
    std::string first;
    {
        Rig rig;
        rig.viewMan->skin().parseScriptText(skin.c_str(), 1, nullptr);
        for (const Expected& c : kControls)
            BOOST_TEST(c.isReal(rig, c.name), c.name << " is the real " << c.type);
        first = rig.viewMan->skin().writeSetupWithResources();
    }
    for (const Expected& c : kControls) {
        const std::string line = std::string("CONTROL type='") + c.type + "' name='" + c.name + "'";
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    }
    for (const char* line : { "PARAMETER control='GrCurves' port='RenderConfig' module='PLOT'",
             "PARAMETER control='GrDial' port='RadiusDial AngleMeter' module='DIAL'",
             "PARAMETER control='GrRoute' port='Grid Structure' module='ROUTE'",
             "PROPERTY control='GrDial' name='graphics' id='1' value='grDialBall'" })
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    std::string second;
    {
        Rig rig;
        rig.viewMan->skin().parseScriptText(first.c_str(), 1, nullptr);
        second = rig.viewMan->skin().writeSetupWithResources();
    }
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_CASE(each_graph_control_draws_its_records_into_its_part_of_the_picture)
{
    Rig rig;
    rig.viewMan->skin().parseScriptText(skinText().c_str(), 1, nullptr);
    rig.viewMan->getEditRoot()->setEditFlag(false);
    rig.viewMan->getEditRoot()->setLayerVisible(true, 0xFFFFFFFFu, false);
    KT_ViewControl* page = findControlByName(rig.viewMan->getRootControl(), "GrPage");
    BOOST_REQUIRE(page != nullptr);
    const KT_Rect area = page->getBounds();
    // The graph modes are the process's: the picture shows the default, "glow".
    KT_GraphTrails::chooseMode(
        rig.viewMan.get(), KT_GraphFamily::kDataGraph, KT_GraphTrails::kGlow);
    KT_GraphTrails::chooseMode(
        rig.viewMan.get(), KT_GraphFamily::kMultiDataGraph, KT_GraphTrails::kGlow);
    // The graphs render their trails on the timer: a few ticks, as an open editor has them.
    for (int tick = 0; tick < 6; ++tick)
        for (const Expected& c : kControls)
            if (KT_ViewControl* control = findControlByName(rig.viewMan->getRootControl(), c.name))
                control->timer();
    KT_AGG_Context context(int(area.w), int(area.h));
    context.clear();
    context.setBlendMode(1);
    page->drawTree(context, area, true, false, false);

    // Every control leaves more than its backdrop: count the pixels in its bounds that differ
    // from the colour most of them have (its panel).
    for (const Expected& c : kControls) {
        KT_ViewControl* control = findControlByName(rig.viewMan->getRootControl(), c.name);
        BOOST_REQUIRE(control != nullptr);
        const KT_Rect b = control->getBounds();
        std::map<uint32_t, int> counts;
        int total = 0;
        for (int y = int(b.y) + 2; y < int(b.y + b.h) - 2; ++y)
            for (int x = int(b.x) + 2; x < int(b.x + b.w) - 2; ++x) {
                ++counts[context.getPixels()[ptrdiff_t(y) * context.getStride() + x]];
                ++total;
            }
        int most = 0;
        for (const auto& entry : counts)
            most = std::max(most, entry.second);
        BOOST_TEST(total - most > total / 50,
            c.name << ": " << total - most << " of " << total
                   << " pixels show more than the backdrop");
    }

    const char* update = std::getenv("ZARN_UPDATE_GOLDENS");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        const std::filesystem::path out
            = std::filesystem::path(ZARN_GOLDEN_FOLDER) / "../../../docs/editor-graphs.png";
        std::string error;
        BOOST_TEST(ZarnPng::writeBgraWithAlpha(out.lexically_normal().string(),
                       reinterpret_cast<const uint8_t*>(context.getPixels()), context.getWidth(),
                       context.getHeight(), context.getStride() * 4, error),
            error);
    }
}

BOOST_AUTO_TEST_SUITE_END()
