// The control link: one gesture on it moves both linked knobs (the first mirrored with alt), its
// parameter menu (sorted parameters, the lock of knobs only), the edit menu that lists knobs, the
// MIDI learn of both parameters together, its active state, its script lines, links it refuses,
// and linked controls that are deleted or reloaded away.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Designer/KT_View_ControlLink.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Values/KT_View_MidiLearn.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace ControlLinkTests {

/** Two knobs ("Zeta" and "Alpha", both 0..100 at 50), a label and a link on the root pane. */
struct LinkEditor {
    LinkEditor()
    {
        const int32_t module = e.audio.addModule("VCF1", "Filter");
        zeta = e.add(module, "Zeta", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f);
        alpha = e.add(module, "Alpha", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f);
        e.open(400.f, 300.f);
        knobA = makeKnob("KnobZeta", 20.f, zeta);
        knobB = makeKnob("KnobAlpha", 60.f, alpha);
        label = ViewManTest::makeBuiltInControl(e.viewMan, "Label", { 20.f, 200.f, 64.f, 12.f });
        label->setName("Caption");
        e.viewMan.getRootPane()->addChildControl(label, ViewManTest::kEveryLayer, false);
        link = static_cast<KT_View_ControlLink*>(ViewManTest::makeBuiltInControl(
            e.viewMan, "ControlLink", { 100.f, 100.f, 28.f, 28.f }));
        BOOST_REQUIRE(link != nullptr);
        link->setName("Link");
        e.place(link);
        e.view.events.clear();
    }
    KT_View_Knob* makeKnob(const char* name, float x, int32_t parameter)
    {
        auto* knob = static_cast<KT_View_Knob*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "Knob", { x, 20.f, 28.f, 28.f }));
        knob->setName(name);
        e.viewMan.getRootPane()->addChildControl(knob, ViewManTest::kEveryLayer, false);
        BOOST_REQUIRE(knob->connectParameterPort(0, e.view.getParameterInfo(parameter, false)));
        return knob;
    }
    void linkBoth()
    {
        link->setProperty("linkedControl1", 1, "KnobZeta");
        link->setProperty("linkedControl2", 1, "KnobAlpha");
        BOOST_REQUIRE(link->getLinkedControl(0) == knobA);
        BOOST_REQUIRE(link->getLinkedControl(1) == knobB);
    }
    /** A press on the link, a drag `up` pixels up, a release. */
    void dragUp(float up, uint32_t modifiers)
    {
        e.viewMan.eventRouter().handleMouseDown({ 114.f, 114.f }, modifiers);
        e.viewMan.eventRouter().handleMouseDrag({ 114.f, 114.f - up * 0.5f });
        e.viewMan.eventRouter().handleMouseDrag({ 114.f, 114.f - up });
        e.viewMan.eventRouter().handleMouseUp({ 114.f, 114.f - up });
    }

    ViewRig::ControlTestEditor e;
    int32_t zeta = 0, alpha = 0;
    KT_View_Knob* knobA = nullptr;
    KT_View_Knob* knobB = nullptr;
    KT_ViewControl* label = nullptr;
    KT_View_ControlLink* link = nullptr;
};

BOOST_AUTO_TEST_SUITE(ControlLink)

BOOST_AUTO_TEST_CASE(a_drag_on_the_link_moves_both_knobs_and_alt_mirrors_the_first)
{
    struct Case {
        uint32_t modifiers;
        float up;
        float first, second;
    };
    // A knob over 0..100 moves 0.5 per pixel.
    const Case cases[] = {
        { 0, 20.f, 60.f, 60.f },
        { KT_View_ControlLink::kAlt, 20.f, 40.f, 60.f },
        { KT_View_ControlLink::kAlt, -10.f, 55.f, 45.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("modifiers " << c.modifiers << " up " << c.up)
        {
            LinkEditor l;
            l.linkBoth();
            l.dragUp(c.up, c.modifiers);
            BOOST_TEST(l.e.value(l.zeta) == c.first, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(l.e.value(l.alpha) == c.second, boost::test_tools::tolerance(1e-4f));
            // Both edits were framed for the host, and the gesture is one undo step.
            const std::vector<std::string>& events = l.e.view.events;
            for (const int32_t p : { l.zeta, l.alpha }) {
                BOOST_TEST(
                    std::count(events.begin(), events.end(), "begin " + std::to_string(p)) == 1);
                BOOST_TEST(
                    std::count(events.begin(), events.end(), "end " + std::to_string(p)) == 1);
            }
            BOOST_REQUIRE(l.e.viewMan.undoHistory().getSteps().size() == 1u);
            BOOST_TEST(l.e.viewMan.undoHistory().getSteps().back()->size() == 2u);
            BOOST_TEST(l.link->isActive());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_control_press_resets_the_knob_without_a_jump_on_the_drag)
{
    // Control + press sets a knob to its default and declines the drag: the drags that follow
    // must not move it from a stale start.
    LinkEditor l;
    l.linkBoth();
    const float off = 80.f;
    l.e.setValue(l.zeta, off);
    l.e.setValue(l.alpha, off);
    l.dragUp(20.f, KT_View_Knob::kResetModifier);
    BOOST_TEST(l.e.value(l.zeta) == 50.f);
    BOOST_TEST(l.e.value(l.alpha) == 50.f);
}

BOOST_AUTO_TEST_CASE(the_parameter_menu_offers_the_linked_parameters_and_locks_knobs_only)
{
    struct Case {
        const char* second;
        std::vector<std::string> names;
        bool alphaLocked;
    };
    const Case cases[] = {
        { "SliderAlpha", { "Alpha", "Zeta" }, false }, // sorted by long name; sliders never lock
        { "KnobAlpha", { "Alpha", "Zeta" }, true },
        { "Caption", { "Zeta" }, false }, // a label offers nothing
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.second)
        {
            LinkEditor l;
            KT_ViewControl* slider = ViewManTest::makeBuiltInControl(
                l.e.viewMan, "Slider", { 200.f, 20.f, 24.f, 103.f });
            BOOST_REQUIRE(slider != nullptr);
            slider->setName("SliderAlpha");
            l.e.viewMan.getRootPane()->addChildControl(slider, ViewManTest::kEveryLayer, false);
            BOOST_REQUIRE(
                slider->connectParameterPort(0, l.e.view.getParameterInfo(l.alpha, false)));
            l.link->setProperty("linkedControl1", 1, "KnobZeta");
            l.link->setProperty("linkedControl2", 1, c.second);
            std::vector<const ParameterInfo*> records;
            l.link->collectLinkedParameters(records);
            std::vector<std::string> names;
            for (const ParameterInfo* record : records)
                names.push_back(record->longName);
            BOOST_TEST(names == c.names, boost::test_tools::per_element());

            // A context click: the view manager opens the link's parameter menu; "Lock" locks.
            l.e.script.chooseText("Lock");
            l.e.viewMan.eventRouter().handleMouseDown({ 114.f, 114.f }, KT_View_ControlLink::kContextClick);
            BOOST_TEST(l.link->isMenuOpen());
            BOOST_REQUIRE(!l.e.script.shown.empty());
            BOOST_TEST(ViewManTest::anyLineHas(l.e.script.shown.back(), "MidiLearn"));
            const ParameterInfo* zeta = l.e.view.getParameterInfo(l.zeta, false);
            const ParameterInfo* alpha = l.e.view.getParameterInfo(l.alpha, false);
            BOOST_TEST((zeta->flags & KT_PF_Locked) != 0);
            BOOST_TEST(((alpha->flags & KT_PF_Locked) != 0) == c.alphaLocked);
            // One undo step takes the lock back.
            BOOST_REQUIRE(!l.e.viewMan.undoHistory().getSteps().empty());
            l.e.viewMan.undoHistory().getSteps().back()->undo();
            BOOST_TEST((zeta->flags & KT_PF_Locked) == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_link_to_nothing_opens_no_menu_and_gestures_only_redraw)
{
    LinkEditor l;
    l.e.viewMan.eventRouter().handleMouseDown({ 114.f, 114.f }, KT_View_ControlLink::kContextClick);
    BOOST_TEST(l.e.script.shown.empty());
    BOOST_TEST(!l.e.viewMan.eventRouter().handleMouseDown({ 114.f, 114.f }, 0));
    l.e.viewMan.eventRouter().handleMouseWheel({ 114.f, 114.f }, 0, 2);
    BOOST_TEST(l.e.performed().empty());
}

BOOST_AUTO_TEST_CASE(the_edit_menu_lists_the_knobs_and_sets_the_chosen_one)
{
    LinkEditor l;
    l.link->setLinkedControl(1, l.knobB);
    l.e.script.chooseText("KnobZeta");
    l.link->buildEditMenu({ 110.f, 110.f }, true);
    BOOST_TEST(l.link->getLinkedControl(0) == l.knobA);
    BOOST_REQUIRE(!l.e.script.shown.empty());
    const std::vector<std::string>& menu = l.e.script.shown.back();
    BOOST_TEST(ViewManTest::anyLineHas(menu, "Linked Control 1"));
    BOOST_TEST(ViewManTest::anyLineHas(menu, "Linked Control 2"));
    // Knobs answer, each in both sub-menus; the label and the link itself do not.
    BOOST_TEST(std::count_if(menu.begin(), menu.end(), [](const std::string& line) {
        return line.find("KnobAlpha") != std::string::npos;
    }) == 2);
    BOOST_TEST(!ViewManTest::anyLineHas(menu, "Caption"));
}

BOOST_AUTO_TEST_CASE(a_link_of_itself_or_of_another_link_is_refused_with_a_log_line)
{
    LinkEditor l;
    auto* other = static_cast<KT_View_ControlLink*>(
        ViewManTest::makeBuiltInControl(l.e.viewMan, "ControlLink", { 150.f, 100.f, 28.f, 28.f }));
    other->setName("OtherLink");
    l.e.viewMan.getRootPane()->addChildControl(other, ViewManTest::kEveryLayer, false);
    for (const char* name : { "Link", "OtherLink" }) {
        BOOST_TEST_CONTEXT(name)
        {
            ZarnTest::LogCapture log;
            l.link->setProperty("linkedControl1", 1, name);
            BOOST_TEST(l.link->getLinkedControl(0) == nullptr);
            BOOST_TEST(log.contains("Link: linkedControl1 refused"));
        }
    }
    // The other link pointing back cannot close a circle either: a gesture ends.
    other->setProperty("linkedControl1", 1, "Link");
    BOOST_TEST(other->getLinkedControl(0) == nullptr);
    l.dragUp(10.f, 0);
    BOOST_TEST(l.e.performed().empty());
    // A name of no control leaves the link empty.
    const std::string printed
        = ZarnTest::captureStdout([&] { l.link->setProperty("linkedControl2", 1, "Nobody"); });
    BOOST_TEST(printed.find("WOOOPS... Link wants linkedControl2 Nobody") != std::string::npos);
    BOOST_TEST(l.link->getLinkedControl(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(a_deleted_linked_knob_is_let_go_before_the_next_drag)
{
    struct Case {
        const char* what;
        bool editDelete; ///< deleted by the user in edit mode; else unlinked and destroyed
    };
    const Case cases[] = { { "deleted in edit mode", true }, { "destroyed", false } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            LinkEditor l;
            l.linkBoth();
            if (c.editDelete) {
                KT_ControlEditing(*l.knobA).deleteControl();
                l.e.viewMan.undoHistory().commit();
                // Its undo record goes too, and with it the knob.
                l.e.viewMan.forgetControls(nullptr);
            } else {
                l.knobA->unlink();
                delete l.knobA;
            }
            l.knobA = nullptr;
            l.e.view.events.clear();
            l.dragUp(20.f, 0);
            BOOST_TEST(l.link->getLinkedControl(0) == nullptr);
            BOOST_TEST(l.link->getLinkedControl(1) == l.knobB);
            BOOST_TEST(l.e.value(l.alpha) == 60.f, boost::test_tools::tolerance(1e-4f));
            std::string lines;
            l.link->appendPropertyLines(lines);
            BOOST_TEST(lines.find("linkedControl1") == std::string::npos);
        }
    }
}

BOOST_AUTO_TEST_CASE(in_midi_learn_both_parameters_are_learned_together)
{
    LinkEditor l;
    l.linkBoth();
    auto* pane = static_cast<KT_View_MidiLearnPane*>(
        ViewManTest::makeBuiltInControl(l.e.viewMan, "MidiLearnPane", { 0.f, 0.f, 400.f, 300.f }));
    l.e.viewMan.getRootPane()->addChildControl(pane, ViewManTest::kEveryLayer, false);
    BOOST_TEST(pane->armLearning(l.link, { 114.f, 114.f }));
    BOOST_TEST(l.e.viewMan.getMidiLearnGroupCount() == 2);
    BOOST_TEST(l.e.viewMan.isInMidiLearnGroup(l.zeta));
    BOOST_TEST(l.e.viewMan.isInMidiLearnGroup(l.alpha));

    // Switched off by its property: not learnable, and written back as read.
    l.link->setProperty("isMidiLearnable", 1, "no");
    BOOST_TEST(!l.link->isValueControl());
    BOOST_TEST(!pane->armLearning(l.link, { 114.f, 114.f }));
    std::string lines;
    l.link->appendPropertyLines(lines);
    const std::string expected = "\nPROPERTY control='Link' name='linkedControl1' id='1' "
                                 "value='KnobZeta'"
                                 "\nPROPERTY control='Link' name='linkedControl2' id='1' "
                                 "value='KnobAlpha'"
                                 "\nPROPERTY control='Link' name='isMidiLearnable' id='1' "
                                 "value='no'";
    BOOST_TEST(lines == expected);
    // Read into another link, it writes the same lines.
    auto* copy = static_cast<KT_View_ControlLink*>(
        ViewManTest::makeBuiltInControl(l.e.viewMan, "ControlLink", { 150.f, 150.f, 28.f, 28.f }));
    copy->setName("Copy");
    l.e.viewMan.getRootPane()->addChildControl(copy, ViewManTest::kEveryLayer, false);
    ViewManTest::applyPropertyLines(*copy, lines, "Link");
    std::string again;
    copy->appendPropertyLines(again);
    std::string renamed = expected;
    for (size_t at = renamed.find("'Link'"); at != std::string::npos;
         at = renamed.find("'Link'", at))
        renamed.replace(at, 6, "'Copy'");
    BOOST_TEST(again == renamed);
}

BOOST_AUTO_TEST_CASE(the_active_state_stays_three_ticks_after_a_wheel_step)
{
    LinkEditor l;
    l.linkBoth();
    l.e.viewMan.eventRouter().handleMouseWheel({ 114.f, 114.f }, 0, 1);
    l.e.viewMan.eventRouter().setWheelControl(nullptr);
    // Both knobs took the step, framed as one wheel gesture.
    BOOST_TEST(l.e.value(l.zeta) == 51.f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(l.e.value(l.alpha) == 51.f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(l.e.viewMan.undoHistory().getSteps().size() == 1u);
    for (int tick = 0; tick < 3; ++tick) {
        BOOST_TEST_CONTEXT("tick " << tick)
        {
            BOOST_TEST(l.link->isActive());
            l.link->timer();
        }
    }
    BOOST_TEST(!l.link->isActive());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace ControlLinkTests
