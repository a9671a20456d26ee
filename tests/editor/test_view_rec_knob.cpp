// The record knob: its drag rate by range and fine-step flag; recording armed by an alt press,
// following the step counter into the step parameters (the step after the counter, wrapping at
// its end; each step and value written once; a step outside the parameter table, or on a
// parameter that is no value, writes nothing and is logged once); the "Menu" value's name on its
// label ("..." for "none") and its value menu; the offset from its edit menu and its property;
// the record mark it draws.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_RecKnob.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRecKnobTestLayers = 0xFFFFFFFFu;
constexpr uint32_t kRecKnobTestContext = 2;
constexpr KT_Point kRecKnobTestCentre { 64.f, 64.f };

/**
 * A sequencer "SEQ" whose parameters are, by index: 0 "Val" 0..100 (default 50), 1 "Src" (none,
 * LFO1, Env2), 2 the step counter "Step" (a meter, 0..15), 3 "FineV" 0..1 with the fine-step
 * flag, 4 "PlainV" 0..1, then "P5" to "P131" 0..10 (the step parameters from 100 on), and last
 * 132 "Mode", a choice. An editor in play mode with one record knob made by the built-in table
 * at (50, 50, 28, 28), menus answered by a script.
 */
struct RecKnobEditor : ViewRig::ControlTestEditor {
    RecKnobEditor()
    {
        const int32_t module = audio.addModule("SEQ", "Sequencer");
        val = add(module, "Val", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, KT_PF_Automatable);
        src = add(module, "Src", KT_PARAM_DISCRETE, 0.f, 2.f, 0.f, KT_PF_Automatable);
        audio.setValueList(src, { "none", "LFO1", "Env2" });
        step = add(module, "Step", KT_PARAM_METER, 0.f, 15.f, 0.f, 0);
        fineV = add(module, "FineV", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f,
            KT_PF_Automatable | KT_PF_FineStep);
        plainV = add(module, "PlainV", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, KT_PF_Automatable);
        for (int32_t i = int32_t(audio.infos.size()); i < 132; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "P%d", int(i));
            add(module, name, KT_PARAM_CONTINUOUS, 0.f, 10.f, 0.f, KT_PF_Automatable);
        }
        modeParam = add(module, "Mode", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f, KT_PF_Automatable);
        open(400.f, 300.f);
        knob = dynamic_cast<KT_View_Rec_Knob*>(
            ViewManTest::makeBuiltInControl(viewMan, "Rec_Knob", { 50.f, 50.f, 28.f, 28.f }));
        BOOST_REQUIRE(knob != nullptr);
        place(knob);
    }
    void bind(int32_t port, int32_t parameter)
    {
        BOOST_REQUIRE(knob->connectParameterPort(port, view.getParameterInfo(parameter, false)));
    }
    /** "Val" on the value, "Src" on the menu, parameter 100 on RecParam, "Step" on RecStep. */
    void bindRecording()
    {
        bind(0, val);
        bind(1, src);
        bind(2, 100);
        bind(3, step);
        view.events.clear();
    }

    KT_View_Rec_Knob* knob = nullptr;
    int32_t val = 0, src = 0, step = 0, fineV = 0, plainV = 0, modeParam = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ViewRecKnob)

BOOST_AUTO_TEST_CASE(the_knob_is_the_built_in_record_knob_type)
{
    RecKnobEditor e;
    const KT_ControlTypeInfo* type = e.knob->getTypeName();
    BOOST_REQUIRE(type != nullptr);
    BOOST_TEST(std::string(type->typeName) == "Rec_Knob");
    BOOST_TEST(type->defaultWidth == 28.f);
    BOOST_TEST(std::string(e.knob->getName()).rfind("Rec_Knob ", 0) == 0);
    const char* ports[] = { "Value", "Menu", "RecParam", "RecStep" };
    BOOST_REQUIRE(e.knob->getNumPorts() == 4);
    for (int32_t i = 0; i < 4; ++i)
        BOOST_TEST(std::string(e.knob->getPortDefinition(i)->name) == ports[i]);
    BOOST_TEST(std::string(e.knob->getGraphicSlotName(1)) == "Rec_KnobForeGround");
    BOOST_TEST(e.knob->getNumColourSlots() == 0);
    // The step counter is read only: a value parameter does not bind there, the meter does.
    BOOST_TEST(!e.knob->connectParameterPort(3, e.view.getParameterInfo(e.val, false)));
    BOOST_TEST(e.knob->connectParameterPort(3, e.view.getParameterInfo(e.step, false)));
}

BOOST_AUTO_TEST_CASE(the_drag_rate_follows_the_range_and_the_fine_step_flag)
{
    struct Case {
        const char* what;
        int32_t RecKnobEditor::*parameter;
        float up;
        uint32_t modifiers;
        float expected;
    };
    const Case cases[] = {
        { "0..1 with the fine-step flag: 0.04 for two pixels", &RecKnobEditor::fineV, 2.f, 0,
            0.04f },
        { "0..1 without it: 1 for two pixels", &RecKnobEditor::plainV, 2.f, 0, 1.f },
        { "0..100: 0.5 a pixel", &RecKnobEditor::val, 10.f, 0, 55.f },
        { "fine: 0.01 a pixel", &RecKnobEditor::val, 10.f, KT_View_Rec_Knob::kFineModifier, 50.1f },
        { "control + press: the default", &RecKnobEditor::val, 10.f,
            KT_View_Rec_Knob::kResetModifier, 50.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RecKnobEditor e;
            const int32_t parameter = e.*c.parameter;
            e.bind(0, parameter);
            if (c.modifiers == KT_View_Rec_Knob::kResetModifier)
                e.setValue(parameter, 80.f);
            const KT_Point p = kRecKnobTestCentre;
            e.viewMan.eventRouter().handleMouseDown(p, c.modifiers);
            e.viewMan.eventRouter().handleMouseDrag({ p.x, p.y - c.up });
            e.viewMan.eventRouter().handleMouseUp({ p.x, p.y - c.up });
            BOOST_TEST(e.value(parameter) == c.expected, boost::test_tools::tolerance(1e-4f));
        }
    }

    struct Range {
        float range;
        bool flag;
        float sensitivity;
    };
    const Range ranges[] = { { 200.f, false, 4.f }, { 200.f, true, 4.f }, { 150.f, true, 2.f },
        { 130.f, true, 1.f }, { 74.f, true, 0.4f }, { 74.f, false, 1.f }, { 15.f, true, 0.2f },
        { 7.f, true, 0.04f }, { 7.f, false, 1.f } };
    for (const Range& r : ranges)
        BOOST_TEST_CONTEXT("range " << r.range << (r.flag ? " fine-step" : ""))
        {
            BOOST_TEST(KT_View_Rec_Knob::sensitivityForRange(r.range, r.flag) == r.sensitivity);
        }
}

BOOST_AUTO_TEST_CASE(a_fine_switch_goes_on_without_a_jump_and_a_double_click_resets)
{
    RecKnobEditor e;
    e.bind(0, e.val);
    const KT_Point p = kRecKnobTestCentre;
    e.viewMan.eventRouter().handleMouseDown(p, 0);
    e.viewMan.eventRouter().handleMouseDrag({ p.x, p.y - 10.f }); // 55
    // Shift from here: 10 more pixels add 0.1.
    e.knob->mouseDrag({ p.x, p.y - 10.f }, KT_View_Rec_Knob::kFineModifier);
    e.knob->mouseDrag({ p.x, p.y - 20.f }, KT_View_Rec_Knob::kFineModifier);
    BOOST_TEST(e.value(e.val) == 55.1f, boost::test_tools::tolerance(1e-4f));
    // Released without shift at the same place: the value stays.
    e.viewMan.eventRouter().handleMouseUp({ p.x, p.y - 20.f });
    BOOST_TEST(e.value(e.val) == 55.1f, boost::test_tools::tolerance(1e-4f));
    e.viewMan.eventRouter().handleDoubleClick(p, 0);
    BOOST_TEST(e.value(e.val) == 50.f, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(recording_writes_the_step_after_the_counter_and_nothing_outside_the_table)
{
    struct Case {
        const char* what;
        int32_t offset;
        float counter;
        std::vector<std::string> writes;
        bool logged;
    };
    const Case cases[] = {
        { "offset 2, counter 3 of 0..15: parameter 108 (step 4)", 2, 3.f,
            { "perform 108 0", "perform 108 5" }, false },
        { "counter 15 wraps to step 0: parameter 100", 2, 15.f,
            { "perform 100 0", "perform 100 5" }, false },
        { "offset 0: every step on parameter 100", 0, 7.f, { "perform 100 0", "perform 100 5" },
            false },
        { "past the end of the table: nothing", 40, 3.f, {}, true },
        { "on a choice parameter: nothing", 8, 3.f, {}, true },
        { "a huge offset does not overflow the index", 4096, 14.f, {}, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RecKnobEditor e;
            e.bindRecording();
            e.knob->setRecParamOffset(c.offset);
            e.audio.values[size_t(e.step)] = c.counter;
            ZarnTest::LogCapture log;
            const KT_Point p = kRecKnobTestCentre;
            e.viewMan.eventRouter().handleMouseDown(p, KT_View_Rec_Knob::kRecordModifier);
            BOOST_TEST(e.knob->getRecording() == int32_t(KT_View_Rec_Knob::kRecordArmed));
            // Before the first tick nothing is written.
            BOOST_TEST(e.performed().empty());
            e.knob->timer();
            BOOST_TEST(e.knob->getRecording() == int32_t(KT_View_Rec_Knob::kRecording));
            // 10 pixels up record 5 (0..100 on the value: half a unit a pixel).
            e.viewMan.eventRouter().handleMouseDrag({ p.x, p.y - 10.f });
            // The same step and value are not written again.
            e.knob->timer();
            e.knob->timer();
            e.viewMan.eventRouter().handleMouseUp({ p.x, p.y - 10.f });
            BOOST_TEST(e.knob->getRecording() == int32_t(KT_View_Rec_Knob::kRecordOff));
            BOOST_TEST(e.performed() == c.writes, boost::test_tools::per_element());
            BOOST_TEST(ZarnTest::countOf(log.text(), "which is no value parameter of the table")
                == size_t(c.logged ? 1 : 0));
            // The knob's own value never moved.
            BOOST_TEST(e.value(e.val) == 50.f);
            // A tick after the release records nothing.
            e.audio.values[size_t(e.step)] = 0.f;
            e.knob->timer();
            BOOST_TEST(e.performed() == c.writes, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_new_step_is_written_and_a_hidden_knob_records_nothing)
{
    RecKnobEditor e;
    e.bindRecording();
    e.knob->setRecParamOffset(1);
    const KT_Point p = kRecKnobTestCentre;
    e.audio.values[size_t(e.step)] = 0.f;
    e.viewMan.eventRouter().handleMouseDown(p, KT_View_Rec_Knob::kRecordModifier);
    e.viewMan.eventRouter().handleMouseDrag({ p.x, p.y - 4.f });
    e.knob->timer();
    e.audio.values[size_t(e.step)] = 1.f;
    e.knob->timer();
    e.knob->setLayerVisible(false, kRecKnobTestLayers, false);
    e.audio.values[size_t(e.step)] = 2.f;
    e.knob->timer();
    e.viewMan.eventRouter().handleMouseUp({ p.x, p.y - 4.f });
    const std::vector<std::string> expected { "perform 101 2", "perform 102 2" };
    BOOST_TEST(e.performed() == expected, boost::test_tools::per_element());

    // Without RecParam an alt press is an ordinary one.
    RecKnobEditor f;
    f.bind(0, f.val);
    f.viewMan.eventRouter().handleMouseDown(p, KT_View_Rec_Knob::kRecordModifier);
    BOOST_TEST(f.knob->getRecording() == int32_t(KT_View_Rec_Knob::kRecordOff));
    f.viewMan.eventRouter().handleMouseDrag({ p.x, p.y - 10.f });
    f.viewMan.eventRouter().handleMouseUp({ p.x, p.y - 10.f });
    BOOST_TEST(f.value(f.val) == 55.f, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(the_label_shows_the_menu_value_name_and_dots_for_none)
{
    struct Case {
        float value;
        const char* label;
        bool shown;
    };
    const Case cases[] = { { 0.f, "...", false }, { 1.f, "LFO1", true }, { 2.f, "Env2", true } };
    RecKnobEditor e;
    KT_ViewControl* label = KT_ControlLabel(*e.knob).createLabel(23);
    BOOST_REQUIRE(label != nullptr);
    e.bindRecording();
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("value " << c.value)
        {
            e.setValue(e.src, c.value);
            BOOST_TEST(label->getText() == c.label);
            BOOST_TEST(e.knob->isMenuNameShown() == c.shown);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_right_click_picks_a_menu_value_as_one_undo_step)
{
    RecKnobEditor e;
    e.bindRecording();
    e.setValue(e.src, 1.f);
    e.view.events.clear();
    e.script.chooseText("Env2");
    e.viewMan.eventRouter().handleMouseDown(kRecKnobTestCentre, kRecKnobTestContext);
    e.viewMan.eventRouter().handleMouseUp(kRecKnobTestCentre);
    BOOST_REQUIRE(e.script.shown.size() == 1u);
    const std::vector<std::string>& lines = e.script.shown[0];
    BOOST_REQUIRE(lines.size() > 4u);
    const std::vector<std::string> names { "none (5) [ ]", "LFO1 (65541) [x]", "Env2 (131077) [ ]",
        "-" };
    BOOST_TEST(std::vector<std::string>(lines.begin(), lines.begin() + 4) == names,
        boost::test_tools::per_element());
    BOOST_TEST(e.value(e.src) == 2.f);
    const std::vector<std::string> sent { "perform " + std::to_string(e.src) + " 2" };
    BOOST_TEST(e.performed() == sent, boost::test_tools::per_element());
    BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value(e.src) == 1.f);
}

BOOST_AUTO_TEST_CASE(the_offset_comes_from_the_edit_menu_and_the_skin_within_bounds)
{
    RecKnobEditor e;
    e.viewMan.setEditMode(true);
    e.script.chooseText("Param +2");
    e.viewMan.eventRouter().handleMouseDown(kRecKnobTestCentre, kRecKnobTestContext);
    e.viewMan.eventRouter().handleMouseUp(kRecKnobTestCentre);
    BOOST_TEST(e.knob->getRecParamOffset() == 2);
    BOOST_REQUIRE(e.script.shown.size() == 1u);
    const std::vector<std::string>& lines = e.script.shown[0];
    const auto sub = std::find(lines.begin(), lines.end(), "Rec Param Offset >");
    BOOST_REQUIRE(sub != lines.end());
    BOOST_REQUIRE(lines.end() - sub == 17);
    BOOST_TEST(*(sub + 1) == "  Param +1 (65541) [ ]");
    BOOST_TEST(*(sub + 16) == "  Param +16 (65541) [ ]");

    std::string out;
    e.knob->appendPropertyLines(out);
    BOOST_TEST(out.find("PROPERTY control='" + std::string(e.knob->getName())
                   + "' name='recParamOffset' id='0' value='2'")
        != std::string::npos);

    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = { { "3", 3 }, { "-5", 0 },
        { "999999", KT_View_Rec_Knob::kMaxRecParamOffset }, { "junk", 0 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("recParamOffset " << c.value)
        {
            RecKnobEditor f;
            f.knob->setProperty("recParamOffset", 0, c.value);
            BOOST_TEST(f.knob->getRecParamOffset() == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_record_mark_shows_while_armed_and_recording)
{
    struct Case {
        int32_t state;
        uint32_t centre;
    };
    const Case cases[] = { { KT_View_Rec_Knob::kRecordArmed, 0xFF8A3A3Au },
        { KT_View_Rec_Knob::kRecording, 0xFFFF4A4Au } };
    for (const float scale : { 1.f, 2.f }) {
        for (const Case& c : cases) {
            BOOST_TEST_CONTEXT("state " << c.state << " at scale " << scale)
            {
                RecKnobEditor e;
                e.bindRecording();
                const int size = int(100.f * scale);
                KT_AGG_Context context(size, size);
                context.setScale(scale);
                const int cx = int(64.f * scale);
                context.clear();
                e.knob->draw(context);
                const uint32_t before = getContextPixel(&context, cx, cx);
                e.viewMan.eventRouter().handleMouseDown(kRecKnobTestCentre, KT_View_Rec_Knob::kRecordModifier);
                if (c.state == KT_View_Rec_Knob::kRecording)
                    e.knob->timer();
                context.clear();
                e.knob->draw(context);
                BOOST_TEST(getContextPixel(&context, cx, cx) == c.centre);
                BOOST_TEST(before != c.centre);
                e.viewMan.eventRouter().handleMouseUp(kRecKnobTestCentre);
                context.clear();
                e.knob->draw(context);
                BOOST_TEST(getContextPixel(&context, cx, cx) == before);
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The record knob without skin graphics at 100 % and 200 %: at rest, armed and recording, each
// with the "Menu" value's name on its label, on the panes' dark grey.
BOOST_AUTO_TEST_SUITE(RecKnobGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_record_knob_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "rec-knob-100.png" }, Case { 2.f, "rec-knob-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            RecKnobEditor e;
            e.addGreyLabel(*e.knob);
            e.bindRecording();
            e.setValue(e.val, 70.f);
            e.setValue(e.src, 1.f);
            // Three places side by side, 44 units apart, around the knob at (50, 50).
            const KT_Rect area { 42.f, 44.f, 132.f, 50.f };
            KT_AGG_Context context(
                int(std::lround(area.w * c.scale)), int(std::lround(area.h * c.scale)));
            ZarnGolden::paintPaneBackdrop(context, area, c.scale);
            // Then each place in turn, clipped in view units.
            for (int32_t state = 0; state < 3; ++state) {
                context.setOrigin((-area.x + 44.f * float(state)) * c.scale, -area.y * c.scale);
                if (state == 1) {
                    e.viewMan.eventRouter().handleMouseDown(
                        kRecKnobTestCentre, KT_View_Rec_Knob::kRecordModifier);
                    e.viewMan.eventRouter().handleMouseDrag({ kRecKnobTestCentre.x, kRecKnobTestCentre.y - 6.f });
                }
                if (state == 2)
                    e.knob->timer();
                const KT_Rect place { area.x, area.y, 44.f, area.h };
                context.setClipRect(place);
                e.knob->drawTree(context, place, false);
            }
            e.viewMan.eventRouter().handleMouseUp({ kRecKnobTestCentre.x, kRecKnobTestCentre.y - 6.f });
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
