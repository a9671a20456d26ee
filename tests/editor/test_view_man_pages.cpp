// The editor's pages, which the shipped skin is generated from: a control per shown parameter of a
// module in rows, the kind of control by the parameter's type and range; one page per module with
// its title, its meters and its automatable parameters, on a backdrop of their size; names a skin
// line can hold; and the pages written as a skin, read back by the editor, where a value from a
// host thread reaches the screen through the tick alone.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_PageBuilder.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <boost/test/data/test_case.hpp>

namespace view_pages_tests {

using ViewManTest::kEveryLayer;
using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

/** The controls directly under `parent`, in order. */
std::vector<KT_ViewControl*> childControls(KT_ViewControl* parent)
{
    std::vector<KT_ViewControl*> children;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            children.push_back(control);
    return children;
}

std::string typeOf(const KT_ViewControl* control)
{
    const KT_ControlTypeInfo* type = control->getTypeName();
    return type != nullptr ? type->typeName : "";
}

/** The control bound to parameter `index` among the descendants of `start`, or null. */
KT_ViewControl* controlOf(KT_Tree* start, int32_t index)
{
    for (KT_Tree* node = start; node != nullptr; node = node->getNextSibling()) {
        if (auto* control = dynamic_cast<KT_ViewControl*>(node)) {
            const KT_ParameterPort* port = control->getPort(0);
            if (port != nullptr && port->isBound() && *port->parameter == index)
                return control;
        }
        if (KT_ViewControl* found = controlOf(node->getFirstChild(), index))
            return found;
    }
    return nullptr;
}

bool overlap(const KT_Rect& a, const KT_Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const KT_Rect& inner, const KT_Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w
        && inner.y + inner.h <= outer.y + outer.h;
}

/** A filter with three continuous parameters, two discrete ones and what gets no control. */
struct FilterRig {
    FilterRig()
    {
        filter = audio.addModule("VCF1", "Filter");
        amp = audio.addModule("AMP1", "Amplifier");
        meters = audio.addModule("MTR1", "Meters");
        cutoff = audio.add(
            filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64, KT_PF_Automatable, 0);
        volume
            = audio.add(amp, "Vol", "Volume", KT_PARAM_CONTINUOUS, 0, 10, 5, KT_PF_Automatable, 1);
        resonance = audio.add(
            filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.25f, KT_PF_Automatable, 2);
        drive = audio.add(filter, "Drv", "Drive", KT_PARAM_CONTINUOUS, 0, 1, 0.5f);
        onOff = audio.add(filter, "On", "Filter On", KT_PARAM_DISCRETE, 0, 1, 1);
        mode = audio.add(filter, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 2, 0);
        level = audio.add(filter, "Lvl", "Level", KT_PARAM_METER, 0, 1, 0);
        audio.add(filter, "Hid", "Hidden", KT_PARAM_CONTINUOUS, 0, 1, 0, KT_PF_Hidden);
        audio.add(filter, "Int", "Internal", KT_PARAM_CONTINUOUS, 0, 1, 0, KT_PF_Internal);
        audio.add(filter, "Data", "Data", KT_PARAM_COMPLEX, 0, 1, 0);
        hiddenAutomatable = audio.add(filter, "HidA", "Hidden Automatable", KT_PARAM_CONTINUOUS, 0,
            1, 0, KT_PF_Hidden | KT_PF_Automatable, 3);
        peak = audio.add(meters, "Peak", "Peak", KT_PARAM_METER, 0, 1, 0);
    }

    RigAudioMan audio;
    int32_t filter, amp, meters;
    int32_t cutoff, volume, resonance, drive, onOff, mode, hiddenAutomatable, level, peak;
};

/** Every control below `start` (depth first). */
void allControls(KT_Tree* start, std::vector<KT_ViewControl*>& out)
{
    for (KT_Tree* node = start; node != nullptr; node = node->getNextSibling()) {
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            out.push_back(control);
        allControls(node->getFirstChild(), out);
    }
}

/** An editor without a window whose root pane the pages are built into. */
struct PagesEditor {
    explicit PagesEditor(RigAudioMan& audio)
        : view(audio)
        , viewMan(std::make_unique<RigViewMan>(&view))
    {
        viewMan->registerBuiltIns();
        viewMan->clearControls();
    }
    ~PagesEditor()
    {
        view.releaseConnections();
        viewMan->shutdown();
    }
    PagesEditor(const PagesEditor&) = delete;
    PagesEditor& operator=(const PagesEditor&) = delete;

    KT_ViewControl* build() { return viewMan->pageBuilder().buildModulePages(viewMan->getRootPane()); }

    RigView view;
    std::unique_ptr<RigViewMan> viewMan;
};

struct PageNameCase {
    const char* shortName;
    const char* pageName;
};

std::ostream& operator<<(std::ostream& out, const PageNameCase& c)
{
    return out << c.shortName << " -> " << c.pageName;
}

const PageNameCase kPageNameCases[] = {
    { "VCF1", "VCF1" },
    // An attribute's name would be read as that attribute where it stands before it.
    { "value", "value_2" },
    { "parent", "parent_2" },
    // The reader does not search for names shorter than three characters.
    { "FX", "FX_2" },
    // Characters a skin line bends.
    { "A=B", "A_B" },
    { "Lf'o", "Lf_o" },
};

} // namespace view_pages_tests

using namespace view_pages_tests;

BOOST_AUTO_TEST_SUITE(ViewManPages)

BOOST_AUTO_TEST_CASE(a_module_gets_a_control_per_shown_parameter_in_rows)
{
    ZarnTest::LogCountScope counts;
    FilterRig rig;
    RigView view(rig.audio);
    RigViewMan viewMan(&view);
    viewMan.registerBuiltIns();
    const KT_Rect paneBounds { 200.f, 100.f, 100.f, 300.f };
    KT_ViewControl* pane = viewMan.createControl("Pane", &paneBounds);
    BOOST_REQUIRE(pane != nullptr);
    viewMan.addControl(pane, nullptr);
    {
        ZarnTest::LogCapture log;
        viewMan.pageBuilder().createControlsForModule(pane, rig.filter);
        BOOST_TEST(log.contains("ParamID 0"));
        BOOST_TEST(log.contains("Parameter Cut"));
        BOOST_TEST(!log.contains("Parameter Vol"));
        BOOST_TEST(!log.contains("Parameter Hid"));
    }

    const std::vector<KT_ViewControl*> made = childControls(pane);
    struct Expected {
        int32_t parameter;
        const char* type;
        float x, y, w, h;
        const char* label;
    };
    // Knobs 28 x 28 from x = 12 in steps of 40 while they fit in 100 - 12; a new row steps by
    // the tallest control so far and 24 for the labels.
    const Expected expected[] = {
        { rig.cutoff, "Knob", 12, 12, 28, 28, "Cutoff" },
        { rig.resonance, "Knob", 52, 12, 28, 28, "Resonance" },
        { rig.drive, "Knob", 12, 64, 28, 28, "Drive" },
        { rig.onOff, "Button On-Off", 52, 64, 26, 12, "Filter On" },
        { rig.mode, "Display", 12, 116, 64, 12, "Mode" },
    };
    BOOST_REQUIRE_EQUAL(made.size(), std::size(expected));
    for (size_t i = 0; i < made.size(); ++i) {
        const Expected& e = expected[i];
        BOOST_TEST_CONTEXT(e.label)
        {
            KT_ViewControl* control = made[i];
            BOOST_TEST(typeOf(control) == e.type);
            BOOST_TEST(control->getRelativeX() == e.x);
            BOOST_TEST(control->getRelativeY() == e.y);
            BOOST_TEST(control->getBounds().w == e.w);
            BOOST_TEST(control->getBounds().h == e.h);
            BOOST_REQUIRE(control->getPort(0)->isBound());
            BOOST_TEST(*control->getPort(0)->parameter == e.parameter);
            BOOST_TEST(std::string(KT_ControlLabel(*control).getLabelText()) == e.label);
            BOOST_TEST(control->isVisible());
            BOOST_TEST(control->isInEditMode());
        }
    }
    // The port shows the parameter's value.
    BOOST_TEST(made[0]->getValue(0) == 64.f);
    BOOST_TEST(made[4]->getValue(0) == 0.f);
    view.releaseConnections();
}

BOOST_AUTO_TEST_CASE(each_module_with_something_to_show_gets_a_titled_page_on_the_backdrop)
{
    ZarnTest::LogCountScope counts;
    FilterRig rig;
    PagesEditor editor(rig.audio);
    ZarnTest::LogCapture log;
    KT_ViewControl* backdrop = editor.build();
    BOOST_REQUIRE(backdrop != nullptr);
    BOOST_TEST(typeOf(backdrop) == "Pane");
    BOOST_TEST(std::string(backdrop->getName()) == "Pages");
    BOOST_TEST(backdrop->getParentControl() == editor.viewMan->getRootPane());
    BOOST_TEST(backdrop->getRelativeX() == 0.f);
    BOOST_TEST(backdrop->getRelativeY() == 0.f);

    const std::vector<KT_ViewControl*> pages = childControls(backdrop);
    struct ExpectedPage {
        const char* name;
        const char* title;
        /** Controls on the page after the title, in order, and the parameters they show. */
        std::vector<std::pair<const char*, int32_t>> controls;
    };
    // The filter's grid (knobs, button, display), then its meter and the hidden automatable
    // parameter; the meters' module shows its meter. Hidden, internal and data parameters that
    // no host automates get nothing.
    const ExpectedPage expected[] = {
        { "VCF1", "Filter",
            { { "Knob", rig.cutoff }, { "Knob", rig.resonance }, { "Knob", rig.drive },
                { "Button On-Off", rig.onOff }, { "Display", rig.mode }, { "Meter", rig.level },
                { "Knob", rig.hiddenAutomatable } } },
        { "AMP1", "Amplifier", { { "Knob", rig.volume } } },
        { "MTR1", "Meters", { { "Meter", rig.peak } } },
    };
    BOOST_REQUIRE_EQUAL(pages.size(), std::size(expected));
    for (size_t i = 0; i < pages.size(); ++i) {
        const ExpectedPage& e = expected[i];
        BOOST_TEST_CONTEXT(e.name)
        {
            BOOST_TEST(typeOf(pages[i]) == "Pane");
            BOOST_TEST(std::string(pages[i]->getName()) == e.name);
            const std::vector<KT_ViewControl*> children = childControls(pages[i]);
            BOOST_REQUIRE_EQUAL(children.size(), e.controls.size() + 1);
            BOOST_TEST(typeOf(children[0]) == "Label");
            BOOST_TEST(children[0]->getText() == e.title);
            BOOST_TEST(std::string(children[0]->getName()) == std::string(e.name) + "_Title");
            for (size_t k = 1; k < children.size(); ++k) {
                KT_ViewControl* control = children[k];
                BOOST_TEST(typeOf(control) == e.controls[k - 1].first);
                BOOST_REQUIRE(control->getPort(0)->isBound());
                BOOST_TEST(*control->getPort(0)->parameter == e.controls[k - 1].second);
                // Under the title, inside the page, named after the page and the parameter.
                BOOST_TEST(control->getBounds().y
                    >= children[0]->getBounds().y + children[0]->getBounds().h);
                BOOST_TEST(inside(control->getBounds(), pages[i]->getBounds()));
                BOOST_TEST(std::string(control->getName())
                    == std::string(e.name) + "_" + control->getParamInfo(0)->shortName);
                for (size_t j = 1; j < k; ++j)
                    BOOST_TEST(!overlap(control->getBounds(), children[j]->getBounds()));
            }
            BOOST_TEST(inside(pages[i]->getBounds(), backdrop->getBounds()));
        }
    }
    for (size_t i = 0; i < pages.size(); ++i)
        for (size_t k = i + 1; k < pages.size(); ++k)
            BOOST_TEST(!overlap(pages[i]->getBounds(), pages[k]->getBounds()));

    // The backdrop is the pages' size with a margin.
    KT_Rect pagesUnion = pages[0]->getBounds();
    for (KT_ViewControl* page : pages)
        pagesUnion.unite(page->getBounds());
    const KT_Rect& size = backdrop->getBounds();
    BOOST_TEST(size.x + size.w > pagesUnion.x + pagesUnion.w);
    BOOST_TEST(size.y + size.h > pagesUnion.y + pagesUnion.h);
    BOOST_TEST(size.x + size.w < pagesUnion.x + pagesUnion.w + 20.f);
    BOOST_TEST(size.y + size.h < pagesUnion.y + pagesUnion.h + 20.f);

    // Every automatable parameter has its control, the hidden one too.
    editor.view.warnUnconnectedAutomatables();
    BOOST_TEST(!log.contains("w/o UI Control"), log.text());
}

BOOST_AUTO_TEST_CASE(every_control_gets_a_name_of_its_own_that_reads_back)
{
    FilterRig rig;
    // A second filter module with the same parameter names, and labels on every control.
    const int32_t second = rig.audio.addModule("VCF1", "Filter");
    rig.audio.add(second, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
    PagesEditor editor(rig.audio);
    BOOST_REQUIRE(editor.build() != nullptr);
    std::vector<KT_ViewControl*> controls;
    allControls(editor.viewMan->getRootPane()->getFirstChild(), controls);
    BOOST_REQUIRE(controls.size() > 10u);
    std::map<std::string, int> names;
    for (KT_ViewControl* control : controls) {
        const std::string name = control->getName();
        BOOST_TEST_CONTEXT(name)
        {
            ++names[name];
            BOOST_TEST(name.size() >= 3u);
            BOOST_TEST(name.size() <= 31u);
            BOOST_TEST(name.find_first_of("'=") == std::string::npos);
            // Labels lie on whole units, as the reader wants bounds.
            BOOST_TEST(control->getRelativeX() == std::floor(control->getRelativeX()));
            BOOST_TEST(control->getRelativeY() == std::floor(control->getRelativeY()));
        }
    }
    for (const auto& [name, count] : names)
        BOOST_TEST(count == 1, name << " " << count << " times");
    // The second module of the same name has a page of its own name.
    BOOST_TEST(names.count("VCF1") == 1u);
    BOOST_TEST(names.count("VCF1_2") == 1u);
    BOOST_TEST(names.count("VCF1_Cut_Label") == 1u);
}

BOOST_DATA_TEST_CASE(a_module_whose_name_a_skin_line_cannot_hold_gets_another_page_name,
    boost::unit_test::data::make(kPageNameCases), nameCase)
{
    ZarnTest::LogCountScope counts;
    RigAudioMan audio;
    const int32_t module = audio.addModule(nameCase.shortName, "Module");
    audio.add(module, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
    PagesEditor editor(audio);
    ZarnTest::LogCapture log;
    KT_ViewControl* backdrop = editor.build();
    BOOST_REQUIRE(backdrop != nullptr);
    const std::vector<KT_ViewControl*> pages = childControls(backdrop);
    BOOST_REQUIRE_EQUAL(pages.size(), 1u);
    BOOST_TEST(std::string(pages[0]->getName()) == nameCase.pageName);
    const bool renamed = std::strcmp(nameCase.shortName, nameCase.pageName) != 0;
    BOOST_TEST(log.contains(std::string("the page of module ") + nameCase.shortName) == renamed);
}

BOOST_AUTO_TEST_CASE(pages_written_as_a_skin_build_the_editor_where_automation_shows_by_the_tick)
{
    ZarnTest::LogCountScope counts;
    FilterRig rig;
    // The pages as the skin generator writes them.
    std::string skin;
    KT_Rect pagesSize;
    {
        PagesEditor generator(rig.audio);
        KT_ViewControl* backdrop = generator.build();
        BOOST_REQUIRE(backdrop != nullptr);
        pagesSize = backdrop->getBounds();
        skin = generator.viewMan->skin().writeSetupWithResources();
    }
    const std::string scripts = ZarnTest::home() + "/view-pages-skin/Scripts/";
    std::filesystem::create_directories(scripts);
    std::ofstream(scripts + "PagesSkin.txt", std::ios::binary) << skin;

    RigView view(rig.audio);
    RigViewMan viewMan(&view);
    KT_PluginInfo info;
    std::memset(info.productName, 0, sizeof info.productName);
    std::strcpy(info.productName, "PagesSkin");
    viewMan.setPluginInfo(info);
    viewMan.setFolder(KT_ViewMan::kScripts, scripts.c_str());
    KT_Rect area {};
    BOOST_REQUIRE(viewMan.initialize(area));
    // The editor is the pages' size.
    BOOST_TEST(area.w == pagesSize.w);
    BOOST_TEST(area.h == pagesSize.h);
    viewMan.onTimer(); // the first full draw
    // With nothing changing, ticks draw and put nothing, however many.
    const int64_t drawn = viewMan.redrawCount();
    for (int tick = 0; tick < 50; ++tick) {
        viewMan.onTimer();
        BOOST_TEST(viewMan.getPutCount() == 0);
        BOOST_TEST(viewMan.pixelsPutLastTick() == 0);
    }
    BOOST_TEST(viewMan.redrawCount() == drawn);
    const KT_AGG_Context& context = *viewMan.getContext();
    const std::vector<uint32_t> before = ViewManTest::pixelsOf(context);

    KT_ViewControl* knob = controlOf(viewMan.getRootControl(), rig.cutoff);
    BOOST_REQUIRE(knob != nullptr);
    BOOST_TEST(std::string(knob->getName()) == "VCF1_Cut");
    // A host thread changes the value and only marks it.
    rig.audio.values[size_t(rig.cutoff)] = 120.f;
    std::thread host([&view, &rig] { view.markParameterChanged(rig.cutoff); });
    host.join();
    BOOST_TEST(knob->getValue(0) == 64.f);
    viewMan.onTimer();
    BOOST_TEST(knob->getValue(0) == 120.f);

    // Only the knob's rectangle, out to whole pixels and one more, is drawn and put.
    const KT_Rect& b = knob->getBounds();
    const KT_Rect aligned { std::floor(b.x) - 1.f, std::floor(b.y) - 1.f,
        std::ceil(b.x + b.w) + 1.f - (std::floor(b.x) - 1.f),
        std::ceil(b.y + b.h) + 1.f - (std::floor(b.y) - 1.f) };
    BOOST_REQUIRE_EQUAL(viewMan.getPutCount(), 1);
    const KT_Rect& put = viewMan.getPutRect(0);
    BOOST_TEST(put.x == aligned.x);
    BOOST_TEST(put.y == aligned.y);
    BOOST_TEST(put.w == aligned.w);
    BOOST_TEST(put.h == aligned.h);
    BOOST_TEST(viewMan.pixelsPutLastTick() == int64_t(aligned.w) * int64_t(aligned.h));
    const ViewManTest::PixelChange change
        = ViewManTest::changedPixels(before, ViewManTest::pixelsOf(context), context.getWidth(),
            int(put.x), int(put.y), int(put.x + put.w), int(put.y + put.h));
    BOOST_TEST(change.inside > 0);
    BOOST_TEST(change.outside == 0);

    // A refresh of every parameter redraws its controls, not the whole editor, and with no
    // value changed nothing on the screen changes.
    const std::vector<uint32_t> shown = ViewManTest::pixelsOf(context);
    viewMan.requestParameterRefresh();
    BOOST_TEST(viewMan.isRefreshPending());
    viewMan.onTimer();
    BOOST_TEST(!viewMan.isRefreshPending());
    BOOST_TEST(viewMan.pixelsPutLastTick() > 0);
    BOOST_TEST(viewMan.pixelsPutLastTick() < int64_t(area.w) * int64_t(area.h));
    BOOST_TEST(ViewManTest::pixelsOf(context) == shown);

    // A state load (a host thread marks every parameter) and a preset's refresh redraw only the
    // controls whose values changed: one value changed, one rectangle; none changed, nothing.
    const auto markAll = [&view] {
        std::thread loader([&view] { view.markAllParametersChanged(); });
        loader.join();
    };
    const auto presetRefresh = [&viewMan] { viewMan.requestChangedParameterRefresh(); };
    const std::function<void()> loads[] = { markAll, presetRefresh };
    float cutoffValue = 120.f;
    for (const std::function<void()>& load : loads) {
        for (const bool changeOne : { true, false }) {
            BOOST_TEST_CONTEXT((&load == &loads[0] ? "state load" : "preset refresh")
                << (changeOne ? ", cutoff changed" : ", nothing changed"))
            {
                if (changeOne) {
                    cutoffValue = cutoffValue == 120.f ? 30.f : 120.f;
                    rig.audio.values[size_t(rig.cutoff)] = cutoffValue;
                }
                load();
                viewMan.onTimer();
                BOOST_TEST(knob->getValue(0) == cutoffValue);
                BOOST_TEST(viewMan.getPutCount() == (changeOne ? 1 : 0));
                if (changeOne && viewMan.getPutCount() == 1) {
                    const KT_Rect& one = viewMan.getPutRect(0);
                    BOOST_TEST(one.x == aligned.x);
                    BOOST_TEST(one.y == aligned.y);
                    BOOST_TEST(one.w == aligned.w);
                    BOOST_TEST(one.h == aligned.h);
                }
            }
        }
    }
    view.releaseConnections();
    viewMan.shutdown();
}

BOOST_AUTO_TEST_SUITE_END()
