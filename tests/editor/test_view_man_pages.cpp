// The editor's pages: a control per shown parameter of a module in rows, the kind of control by
// the parameter's type and range, one page per module with its title, the editor sized to the
// pages; and a value from a host thread that reaches the screen through the tick alone.

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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
        volume = audio.add(amp, "Vol", "Volume", KT_PARAM_CONTINUOUS, 0, 10, 5, KT_PF_Automatable, 1);
        resonance = audio.add(
            filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.25f, KT_PF_Automatable, 2);
        drive = audio.add(filter, "Drv", "Drive", KT_PARAM_CONTINUOUS, 0, 1, 0.5f);
        onOff = audio.add(filter, "On", "Filter On", KT_PARAM_DISCRETE, 0, 1, 1);
        mode = audio.add(filter, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 2, 0);
        audio.add(filter, "Lvl", "Level", KT_PARAM_METER, 0, 1, 0);
        audio.add(filter, "Hid", "Hidden", KT_PARAM_CONTINUOUS, 0, 1, 0, KT_PF_Hidden);
        audio.add(filter, "Int", "Internal", KT_PARAM_CONTINUOUS, 0, 1, 0, KT_PF_Internal);
        audio.add(filter, "Data", "Data", KT_PARAM_COMPLEX, 0, 1, 0);
        hiddenAutomatable = audio.add(filter, "HidA", "Hidden Automatable", KT_PARAM_CONTINUOUS,
            0, 1, 0, KT_PF_Hidden | KT_PF_Automatable, 3);
        audio.add(meters, "Peak", "Peak", KT_PARAM_METER, 0, 1, 0);
    }

    RigAudioMan audio;
    int32_t filter, amp, meters;
    int32_t cutoff, volume, resonance, drive, onOff, mode, hiddenAutomatable;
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
        viewMan.createControlsForModule(pane, rig.filter);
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
            BOOST_TEST(std::string(control->getLabelText()) == e.label);
            BOOST_TEST(control->isVisible());
            BOOST_TEST(control->isInEditMode());
        }
    }
    // The port shows the parameter's value.
    BOOST_TEST(made[0]->getValue(0) == 64.f);
    BOOST_TEST(made[4]->getValue(0) == 0.f);
    view.releaseConnections();
}

BOOST_AUTO_TEST_CASE(each_module_with_controls_gets_a_titled_page_and_the_editor_their_size)
{
    ZarnTest::LogCountScope counts;
    FilterRig rig;
    RigView view(rig.audio);
    RigViewMan viewMan(&view);
    ZarnTest::LogCapture log;
    KT_Rect area { 0.f, 0.f, 1300.f, 770.f };
    BOOST_REQUIRE(viewMan.initialize(area));

    KT_ViewControl* root = viewMan.getRootControl();
    BOOST_REQUIRE(root != nullptr);
    BOOST_TEST(typeOf(root) == "Pane");
    const std::vector<KT_ViewControl*> pages = childControls(root);
    // The meters' module shows nothing: no page.
    BOOST_REQUIRE_EQUAL(pages.size(), 2u);
    const char* titles[] = { "Filter", "Amplifier" };
    for (size_t i = 0; i < pages.size(); ++i) {
        BOOST_TEST_CONTEXT(titles[i])
        {
            const std::vector<KT_ViewControl*> children = childControls(pages[i]);
            BOOST_REQUIRE(!children.empty());
            BOOST_TEST(typeOf(children[0]) == "Label");
            BOOST_TEST(children[0]->getText() == titles[i]);
            BOOST_TEST(inside(pages[i]->getBounds(), root->getBounds()));
            // The controls sit under the title, inside their page.
            for (size_t k = 1; k < children.size(); ++k) {
                BOOST_TEST(children[k]->getBounds().y
                    >= children[0]->getBounds().y + children[0]->getBounds().h);
                BOOST_TEST(inside(children[k]->getBounds(), pages[i]->getBounds()));
                BOOST_TEST(!children[k]->isInEditMode());
            }
        }
    }
    BOOST_TEST(!overlap(pages[0]->getBounds(), pages[1]->getBounds()));
    BOOST_TEST(childControls(pages[0]).size() == 6u);
    BOOST_TEST(childControls(pages[1]).size() == 2u);

    // The editor is the pages' size with a margin, whatever was proposed; the window context too.
    KT_Rect pagesUnion = pages[0]->getBounds();
    pagesUnion.unite(pages[1]->getBounds());
    BOOST_TEST(area.w == root->getBounds().w);
    BOOST_TEST(area.h == root->getBounds().h);
    BOOST_TEST(area.w > pagesUnion.x + pagesUnion.w);
    BOOST_TEST(area.h > pagesUnion.y + pagesUnion.h);
    BOOST_TEST(area.w < pagesUnion.x + pagesUnion.w + 20.f);
    BOOST_TEST(area.h < pagesUnion.y + pagesUnion.h + 20.f);
    BOOST_TEST(viewMan.getRootViewBounds().w == area.w);
    BOOST_TEST(viewMan.getContext()->getWidth() == int(area.w));
    BOOST_TEST(viewMan.getContext()->getHeight() == int(area.h));

    // Every shown automatable parameter has its control; only the hidden one is named.
    BOOST_TEST(!log.contains("w/o UI Control: VCF1:Cut"));
    BOOST_TEST(!log.contains("w/o UI Control: AMP1:Vol"));
    BOOST_TEST(log.contains("w/o UI Control: VCF1:HidA"));
    view.releaseConnections();
}

BOOST_AUTO_TEST_CASE(automation_reaches_the_screen_through_the_tick_alone)
{
    FilterRig rig;
    RigView view(rig.audio);
    RigViewMan viewMan(&view);
    KT_Rect area {};
    viewMan.initialize(area);
    viewMan.onTimer(); // the first full draw
    viewMan.onTimer();
    BOOST_TEST(viewMan.pixelsPutLastTick() == 0);
    const KT_AGG_Context& context = *viewMan.getContext();
    const std::vector<uint32_t> before = ViewManTest::pixelsOf(context);

    KT_ViewControl* knob = controlOf(viewMan.getRootControl(), rig.cutoff);
    BOOST_REQUIRE(knob != nullptr);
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
    const ViewManTest::PixelChange change = ViewManTest::changedPixels(before,
        ViewManTest::pixelsOf(context), context.getWidth(), int(put.x), int(put.y),
        int(put.x + put.w), int(put.y + put.h));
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
    view.releaseConnections();
}

BOOST_AUTO_TEST_SUITE_END()
