// Double clicks as the editor's window makes them: mouse-downs with injected times, which of
// them reach the view manager as mouse-downs and which as double clicks, and what a double click
// on a knob does for the host and the undo history.

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace {

/** An event router that records what its mouse-downs became, as "down" and "double". */
class ClicksRouter : public KT_EventRouter {
public:
    ClicksRouter(KT_ViewMan& owner, std::vector<std::string>& seen)
        : KT_EventRouter(owner)
        , mSeen(seen)
    {
    }
    bool handleMouseDown(const KT_Point&, uint32_t) override
    {
        mSeen.push_back("down");
        return false;
    }
    void handleDoubleClick(const KT_Point&, uint32_t) override { mSeen.push_back("double"); }

private:
    std::vector<std::string>& mSeen;
};

/** A view manager whose router is the recording one. */
class ClicksViewMan : public KT_ViewMan {
public:
    ClicksViewMan()
        : KT_ViewMan(nullptr)
    {
        mEventRouter = std::make_unique<ClicksRouter>(*this, seen);
    }
    std::vector<std::string> seen;
};

struct ClickAt {
    float x;
    float y;
    int64_t timeMs;
};

struct ClicksCase {
    const char* what;
    std::vector<ClickAt> clicks;
    std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const ClicksCase& c)
{
    return out << c.what;
}

const ClicksCase kClicksCases[] = {
    { "two at one point 100 ms apart", { { 40, 30, 1000 }, { 40, 30, 1100 } },
        { "down", "double" } },
    { "two one pixel apart", { { 40, 30, 1000 }, { 41, 30, 1100 } }, { "down", "down" } },
    { "two one pixel apart in y", { { 40, 30, 1000 }, { 40, 31, 1100 } }, { "down", "down" } },
    { "just within the double-click time", { { 40, 30, 1000 }, { 40, 30, 1500 } },
        { "down", "double" } },
    { "just after it", { { 40, 30, 1000 }, { 40, 30, 1501 } }, { "down", "down" } },
    { "a third soon after the first is a double click again",
        { { 40, 30, 1000 }, { 40, 30, 1100 }, { 40, 30, 1200 } }, { "down", "double", "double" } },
    { "the remembered click is the first, not the double click",
        { { 40, 30, 1000 }, { 40, 30, 1400 }, { 40, 30, 1600 } }, { "down", "double", "down" } },
    { "a clock that went back", { { 40, 30, 1000 }, { 40, 30, 990 } }, { "down", "down" } },
    { "the first click ever, at time 0", { { 0, 0, 0 } }, { "down" } },
};

/** "VCF1"/"Cut" 0..100 (default 50, automatable) on one knob at (50, 50, 28, 28), play mode. */
struct ClicksKnobEditor {
    ClicksKnobEditor()
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        ParameterInfo info("Cut", "Cut", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, "");
        info.flags = KT_PF_Automatable;
        cut = audio.addRecord(module, int32_t(audio.infos.size()), info, 50.f);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, 0xFFFFFFFFu, false);
        knob = dynamic_cast<KT_View_Knob*>(
            ViewManTest::makeBuiltInControl(viewMan, "Knob", { 50.f, 50.f, 28.f, 28.f }));
        BOOST_REQUIRE(knob != nullptr);
        viewMan.getRootPane()->addChildControl(knob, 0xFFFFFFFFu, false);
        editRoot->setEditFlag(false);
        BOOST_REQUIRE(knob->connectParameterPort(0, view.getParameterInfo(cut, false)));
    }
    ~ClicksKnobEditor() { viewMan.shutdown(); }
    float value() { return *static_cast<const float*>(view.getParameterValuePointer(cut)); }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_View_Knob* knob = nullptr;
    int32_t cut = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(DoubleClicks)

BOOST_AUTO_TEST_CASE(a_double_click_on_a_knob_is_one_framed_gesture_and_one_undo_step)
{
    ClicksKnobEditor e;
    const float setTo = 80.f;
    e.view.setParameterFromEditor(e.cut, &setTo);
    e.knob->setParameterValue(0, &setTo);
    e.view.events.clear();
    const size_t historyBefore = e.viewMan.undoHistory().getSteps().size();
    const KT_Point centre { 64.f, 64.f };
    // The first press and release: a click without a drag leaves the value.
    e.viewMan.eventRouter().handleWindowMouseDown(centre, 0, 5000);
    e.viewMan.eventRouter().handleMouseUp(centre);
    BOOST_REQUIRE_EQUAL(e.value(), setTo);
    e.view.events.clear();
    const size_t historyAfterClick = e.viewMan.undoHistory().getSteps().size();
    // The second, 100 ms later at the same point: back to the default, framed for the host.
    e.viewMan.eventRouter().handleWindowMouseDown(centre, 0, 5100);
    e.viewMan.eventRouter().handleMouseUp(centre);
    BOOST_CHECK_EQUAL(e.value(), 50.f);
    const std::string index = std::to_string(e.cut);
    const std::vector<std::string> expected { "begin " + index, "perform " + index + " 50",
        "end " + index };
    BOOST_TEST(e.view.events == expected, boost::test_tools::per_element());
    BOOST_CHECK_EQUAL(e.viewMan.undoHistory().getSteps().size(), historyAfterClick + 1);
    BOOST_CHECK_GE(historyAfterClick, historyBefore);
    e.viewMan.undoHistory().undo();
    BOOST_CHECK_EQUAL(e.value(), setTo);
}

BOOST_DATA_TEST_CASE(
    mouse_downs_become_double_clicks, boost::unit_test::data::make(kClicksCases), c)
{
    ClicksViewMan viewMan;
    for (const ClickAt& click : c.clicks)
        viewMan.eventRouter().handleWindowMouseDown({ click.x, click.y }, 0, click.timeMs);
    BOOST_TEST(viewMan.seen == c.expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()
