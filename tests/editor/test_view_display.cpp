// The value display of choices: what it shows for names, numbers outside the names and parameter
// references; which press opens the value menu, starts a drag or steps; the wheel; menus chosen
// through a scripted choice set the parameter (and a client pane's page); the target menu of a
// reference lists the eligible parameters by module, and its beam picks the parameter of the
// control it is released over; film strips follow the value or a meter; its skin lines read
// back. Its picture at 100 % and 200 % is kept as golden files (that suite runs in the release
// pass only).

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_Display.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Text/KT_View_ValueDisplay.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_View/KT_CustomMenus.h"
#include "tests/editor/TestModulationMenu.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDisplayTestLayers = 0xFFFFFFFFu;
constexpr uint32_t kDisplayTestContext = 2;

using DisplayLines = std::vector<std::string>;

/**
 * Modules "VCF1" (Filter) and "LFO1" (LFO) with: "Model" discrete 0..4 named (the last name
 * "#hidden"), "Steps" 0..45 and "Fine" 0..50 (default 10), "Flat" 2..2, "Dest" a parameter
 * reference -1..N; continuous targets open to references "Cutoff", "Resonance" (Filter) and
 * "Rate" (LFO), and "Drive" (continuous, not open to references). An editor of 400 x 400 in play
 * mode with one display, made by the built-in "Display" factory, at (50, 50, 80, 14); menus are
 * answered by a script.
 */
struct DisplayTestEditor {
    DisplayTestEditor()
    {
        const int32_t filter = audio.addModule("VCF1", "Filter");
        model = add(
            filter, "Model", "Filter Model", KT_PARAM_DISCRETE, 0.f, 4.f, 1.f, KT_PF_Automatable);
        audio.setValueList(model, { "Ladder", "Sallen-Key", "Diode", "Fenwie", "#hidden" });
        steps = add(filter, "Steps", "Steps", KT_PARAM_DISCRETE, 0.f, 45.f, 0.f);
        fine = add(filter, "Fine", "Fine", KT_PARAM_DISCRETE, 0.f, 50.f, 10.f);
        flat = add(filter, "Flat", "Flat", KT_PARAM_DISCRETE, 2.f, 2.f, 2.f);
        cutoff = add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0.f, 127.f, 64.f,
            KT_PF_Automatable | KT_PF_Assignable);
        resonance = add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f,
            KT_PF_Automatable | KT_PF_Assignable);
        drive = add(filter, "Drv", "Drive", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f);
        const int32_t lfo = audio.addModule("LFO1", "LFO");
        rate = add(lfo, "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 10.f, 1.f,
            KT_PF_Automatable | KT_PF_Assignable);
        hiddenTarget = add(lfo, "Hid", "Hidden Target", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f,
            KT_PF_Assignable | KT_PF_Internal);
        dest
            = add(lfo, "Dest", "Destination", KT_PARAM_TARGET, -1.f, 20.f, -1.f, KT_PF_Automatable);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 400.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, kDisplayTestLayers, false);
        display = dynamic_cast<KT_View_Display*>(
            ViewManTest::makeBuiltInControl(viewMan, "Display", { 50.f, 50.f, 80.f, 14.f }));
        BOOST_REQUIRE(display != nullptr);
        viewMan.getRootPane()->addChildControl(display, kDisplayTestLayers, false);
        editRoot->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
    }
    ~DisplayTestEditor() { viewMan.shutdown(); }
    int32_t add(int32_t module, const char* shortName, const char* longName, int32_t type,
        float minimum, float maximum, float value, int32_t flags = 0)
    {
        ParameterInfo info(shortName, longName, type, minimum, maximum, value, "");
        info.flags = flags;
        return audio.addRecord(module, int32_t(audio.infos.size()), info, value);
    }
    void bind(int32_t parameter)
    {
        BOOST_REQUIRE(display->connectParameterPort(0, view.getParameterInfo(parameter, false)));
        view.events.clear();
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }
    /** Sets the parameter from outside, as the engine would. */
    void set(int32_t index, float v)
    {
        audio.values[size_t(index)] = v;
        view.setParameterFromEngine(index, &v, false);
    }
    std::string shownText()
    {
        char text[64];
        return display->valueText(display->getDisplayValue(), false, text, sizeof text)
            ? std::string(text)
            : std::string("<nothing>");
    }
    KT_Point centre() const
    {
        const KT_Rect& r = display->getBounds();
        return { r.x + r.w / 2.f, r.y + r.h / 2.f };
    }
    /** A press and release in the middle; answers the lines of the menu shown, if any. */
    DisplayLines click(uint32_t modifiers)
    {
        const size_t before = script.shown.size();
        pressed = viewMan.eventRouter().handleMouseDown(centre(), modifiers);
        viewMan.eventRouter().handleMouseUp(centre());
        return script.shown.size() > before ? script.shown.back() : DisplayLines { "<no menu>" };
    }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_View_Display* display = nullptr;
    bool pressed = false;
    int32_t model = 0, steps = 0, fine = 0, flat = 0, cutoff = 0, resonance = 0, drive = 0,
            rate = 0, hiddenTarget = 0, dest = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ViewDisplay)

BOOST_AUTO_TEST_CASE(the_type_record_and_the_name_follow_the_display)
{
    DisplayTestEditor e;
    const KT_ControlTypeInfo* type = e.display->getTypeName();
    BOOST_REQUIRE(type != nullptr);
    BOOST_TEST(std::string(type->typeName) == "Display");
    BOOST_TEST(type->defaultWidth == 64.f);
    BOOST_TEST(type->defaultHeight == 12.f);
    BOOST_TEST(type->labelCode() == 17);
    BOOST_TEST(std::string(e.display->getName()).rfind("Display ", 0) == 0);
    BOOST_TEST(e.display->isValueControl());
    BOOST_TEST(e.display->wantsWheelUndo());
    BOOST_TEST(std::string(e.display->getColourSlotName(3)) == "TextInactive");
    BOOST_TEST(std::string(e.display->getGraphicSlotName(1)) == "DisplayValue");
    // Port 0 takes choices and references, not continuous values.
    BOOST_TEST(!e.display->connectParameterPort(0, e.view.getParameterInfo(e.cutoff, false)));
    BOOST_TEST(e.display->connectParameterPort(0, e.view.getParameterInfo(e.dest, false)));
}

BOOST_AUTO_TEST_CASE(the_shown_text_is_the_name_the_number_or_the_target)
{
    struct Case {
        const char* what;
        int32_t which; ///< 0 Model, 1 Dest, 2 Huge (a range too wide for names)
        float value; ///< set on the control, as a value from outside would come
        bool forInfo;
        const char* expected;
    };
    const Case cases[] = {
        { "a named value", 0, 2.f, false, "Diode" },
        { "a hidden name is still drawn", 0, 4.f, false, "#hidden" },
        { "drawing takes the name reached", 0, 1.7f, false, "Sallen-Key" },
        { "the info line the nearest name", 0, 1.7f, true, "Diode" },
        { "past the names the number", 0, 7.f, false, "7" },
        { "below the names the number", 0, -2.f, false, "-2" },
        { "a range too wide for names shows numbers", 2, 123456.f, false, "123456" },
        { "not a number shows a number", 0, std::nanf(""), false, "0" },
        { "a reference to nothing", 1, -1.f, false, "none" },
        { "a reference names module and parameter", 1, -2.f, false, "VCF1: Cutoff" },
        { "a reference to no parameter draws nothing", 1, 999.f, false, "<nothing>" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DisplayTestEditor e;
            const int32_t huge = e.add(0, "Huge", "Huge", KT_PARAM_DISCRETE, 0.f, 1.0e7f, 0.f);
            e.view.initializeConnections(&e.viewMan);
            e.bind(c.which == 0 ? e.model : c.which == 1 ? e.dest : huge);
            BOOST_TEST(e.display->getNumValueNames() <= KT_View_Display::kMaxValueNames);
            // -2 on a reference stands for the index of "Cutoff".
            const float v = c.which == 1 && c.value == -2.f ? float(e.cutoff) : c.value;
            e.display->setParameterValue(0, &v);
            char text[64];
            const bool shown = e.display->valueText(v, c.forInfo, text, sizeof text);
            BOOST_TEST((shown ? std::string(text) : std::string("<nothing>")) == c.expected);
            // Drawing any of them stays inside the display.
            KT_AGG_Context context(200, 120);
            context.beginDraw();
            e.display->draw(context);
            int outside = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 200; ++x)
                    if ((x < 50 || x >= 130 || y < 50 || y >= 64)
                        && getContextPixel(&context, x, y) != 0)
                        ++outside;
            BOOST_TEST(outside == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(hovering_shows_the_value_in_the_info_line_unless_the_parameter_hides_it)
{
    struct Case {
        const char* what;
        int32_t flags;
        bool follows;
        const char* info;
    };
    const Case cases[] = {
        { "a plain choice", 0, true, "Filter Model: Diode" },
        { "a parameter without info line", KT_PF_Hidden, false, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DisplayTestEditor e;
            e.audio.infos[size_t(e.model)].flags |= c.flags;
            e.view.initializeConnections(&e.viewMan);
            e.bind(e.model);
            e.set(e.model, 2.f);
            BOOST_TEST(e.display->mouseEnter(e.centre()) == c.follows);
            BOOST_TEST(KT_PortValues(*e.display).getInfoText() == c.info);
        }
    }
    // A free display follows the hover and shows nothing.
    DisplayTestEditor e;
    BOOST_TEST(e.display->mouseEnter(e.centre()));
    BOOST_TEST(KT_PortValues(*e.display).getInfoText().empty());
}

BOOST_AUTO_TEST_CASE(presses_open_menus_drag_or_step_by_the_range)
{
    struct Case {
        const char* what;
        int32_t which; ///< 0 Model (0..4), 1 Steps (0..45), 2 Fine (0..50), 3 Flat (2..2)
        uint32_t modifiers;
        bool iterate;
        bool forceDrag;
        const char* menuHas; ///< a text the menu shows, or "<no menu>"
        const char* menuLacks; ///< a text it must not show (null: none)
        bool handled; ///< what the press answers
        bool dragging;
    };
    const Case cases[] = {
        { "range 4: the value menu", 0, 0, false, false, "Fenwie (", "Lock", false, false },
        { "range 45: the value menu", 1, 0, false, false, "44 (", nullptr, false, false },
        { "range 45, context: only the parameter items", 1, kDisplayTestContext, false, false,
            "Lock", "44 (", true, false },
        { "range 4, context: values and parameter items", 0, kDisplayTestContext, false, false,
            "Diode (", nullptr, true, false },
        { "range 50: a drag, no menu", 2, 0, false, false, "<no menu>", nullptr, true, true },
        { "force drag on a small range", 0, 0, false, true, "<no menu>", nullptr, true, true },
        { "iterate steps without a menu", 0, 0, true, false, "<no menu>", nullptr, true, false },
        { "min equal to max: not handled", 3, 0, false, false, "<no menu>", nullptr, false, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DisplayTestEditor e;
            const int32_t parameters[] = { e.model, e.steps, e.fine, e.flat };
            e.bind(parameters[c.which]);
            e.display->setIterate(c.iterate);
            e.display->setForceDrag(c.forceDrag);
            e.script.chooseNothing();
            const DisplayLines lines = e.click(c.modifiers);
            BOOST_TEST(ViewManTest::anyLineHas(lines, c.menuHas), "menu: " << lines.front());
            if (c.menuLacks != nullptr)
                BOOST_TEST(!ViewManTest::anyLineHas(lines, c.menuLacks));
            BOOST_TEST(e.pressed == c.handled);
            BOOST_TEST(e.display->isDragging() == c.dragging);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_value_menu_lists_the_names_and_checks_the_current_one)
{
    for (const bool upsideDown : { false, true }) {
        BOOST_TEST_CONTEXT("upside down " << upsideDown)
        {
            DisplayTestEditor e;
            e.bind(e.model);
            e.set(e.model, 2.f);
            if (upsideDown)
                e.display->setProperty("Value Menu upside down", 0, "YES");
            BOOST_TEST(e.display->isMenuUpsideDown() == upsideDown);
            e.script.chooseNothing();
            const DisplayLines lines = e.click(0);
            // Number in the high half, group 23 in the low half; "#hidden" is left out.
            DisplayLines expected { "Ladder (23) [ ]", "Sallen-Key (65559) [ ]",
                "Diode (131095) [x]", "Fenwie (196631) [ ]" };
            if (upsideDown)
                std::reverse(expected.begin(), expected.end());
            BOOST_TEST(lines == expected, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_menu_choice_sets_the_parameter_in_one_gesture_and_turns_the_pane)
{
    DisplayTestEditor e;
    e.bind(e.model);
    auto* pane = dynamic_cast<KT_View_Pane*>(
        ViewManTest::makeBuiltInControl(e.viewMan, "Pane", { 200.f, 200.f, 100.f, 100.f }));
    BOOST_REQUIRE(pane != nullptr);
    e.viewMan.getRootPane()->addChildControl(pane, kDisplayTestLayers, false);
    for (int i = 0; i < 4; ++i)
        pane->addLayer();
    pane->selectLayer(0);
    e.display->setClientPane(pane);
    e.script.chooseText("Fenwie");
    e.click(0);
    BOOST_TEST(e.value(e.model) == 3.f);
    BOOST_TEST(e.display->getDisplayValue() == 3.f);
    BOOST_TEST(e.shownText() == "Fenwie");
    BOOST_TEST(pane->getCurrentLayer() == 3);
    // The info line names the parameter and the chosen value.
    BOOST_TEST(KT_PortValues(*e.display).getInfoText() == "Filter Model: Fenwie");
    BOOST_TEST(std::string(e.viewMan.getInfoLine(0)->text) == "Fenwie");
    const std::string p = std::to_string(e.model);
    const DisplayLines gesture { "begin " + p, "perform " + p + " 3", "end " + p };
    BOOST_TEST(e.view.events == gesture, boost::test_tools::per_element());
    // One undo step takes it back.
    BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value(e.model) == 1.f);
    // A value from outside turns the pane too.
    e.set(e.model, 2.f);
    BOOST_TEST(pane->getCurrentLayer() == 2);
}

BOOST_AUTO_TEST_CASE(a_drag_moves_one_value_per_unit_or_the_range_over_the_normed_travel)
{
    struct Case {
        const char* what;
        int32_t travel; ///< percent of the editor's height (0: one unit a value)
        float up; ///< units, negative down
        float expected;
    };
    // "Fine" is 0..50 from 10; the editor is 400 high.
    const Case cases[] = {
        { "7 up: 7 values", 0, 7.f, 17.f },
        { "a fraction does nothing yet", 0, 0.6f, 10.f },
        { "two fractions add up to a value", 0, 1.2f, 11.f },
        { "down lowers and stops at the minimum", 0, -30.f, 0.f },
        { "half the editor's height sweeps the range", 50, 200.f, 50.f },
        { "a tenth of that a tenth of the range", 50, 20.f, 15.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DisplayTestEditor e;
            e.bind(e.fine);
            e.set(e.fine, 10.f);
            if (c.travel != 0)
                e.display->setProperty("normedMouseTravel", 0, std::to_string(c.travel).c_str());
            BOOST_TEST(e.display->getNormedMouseTravel() == c.travel);
            const KT_Point at = e.centre();
            BOOST_REQUIRE(e.viewMan.eventRouter().handleMouseDown(at, 0));
            // Fractions of a unit reach the control as they are (window points are whole pixels).
            e.display->mouseDrag({ at.x, at.y - c.up * 0.5f }, 0);
            e.display->mouseDrag({ at.x, at.y - c.up }, 0);
            e.viewMan.eventRouter().handleMouseUp({ at.x, at.y - c.up });
            BOOST_TEST(e.value(e.fine) == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_double_click_after_a_drag_sets_the_default_and_iterate_wraps)
{
    DisplayTestEditor e;
    e.bind(e.fine);
    e.set(e.fine, 40.f);
    BOOST_TEST(e.click(0).front() == "<no menu>");
    e.viewMan.eventRouter().handleDoubleClick(e.centre(), 0);
    BOOST_TEST(e.value(e.fine) == 10.f);

    DisplayTestEditor w;
    w.bind(w.model);
    w.display->setIterate(true);
    w.set(w.model, 3.f);
    w.click(0);
    BOOST_TEST(w.value(w.model) == 4.f);
    w.click(0);
    BOOST_TEST(w.value(w.model) == 0.f);
}

BOOST_AUTO_TEST_CASE(the_wheel_moves_one_value_per_event_within_the_range)
{
    struct Case {
        float from;
        int32_t delta;
        float expected;
    };
    const Case cases[]
        = { { 2.f, 1, 3.f }, { 2.f, 5, 3.f }, { 2.f, -3, 1.f }, { 4.f, 1, 4.f }, { 0.f, -1, 0.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("from " << c.from << " delta " << c.delta)
        {
            DisplayTestEditor e;
            e.bind(e.model);
            e.set(e.model, c.from);
            e.viewMan.eventRouter().handleMouseWheel(e.centre(), 0, c.delta);
            e.viewMan.eventRouter().setWheelControl(nullptr);
            BOOST_TEST(e.value(e.model) == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_value_strip_shows_the_frame_of_the_value_or_of_the_meter)
{
    struct Case {
        const char* what;
        bool meter;
        float value; ///< of "Model" (0..4), or of the meter (0..1)
        int frame; ///< of five
    };
    const Case cases[] = {
        { "the value's share picks the frame", false, 2.f, 2 },
        { "the last value the last frame", false, 4.f, 4 },
        { "a bound meter picks it instead", true, 0.75f, 3 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DisplayTestEditor e;
            const int32_t level = e.add(0, "Lvl", "Level", KT_PARAM_METER, 0.f, 1.f, 0.f);
            e.view.initializeConnections(&e.viewMan);
            e.bind(e.model);
            e.set(e.model, c.meter ? 1.f : c.value);
            if (c.meter) {
                BOOST_REQUIRE(
                    e.display->connectParameterPort(1, e.view.getParameterInfo(level, false)));
                BOOST_TEST(e.display->isTimerEnabled());
                e.audio.values[size_t(level)] = c.value;
                e.display->timer();
            }
            std::vector<int> drawn;
            auto* strip = new KT_MultiFrameGraphic(&e.viewMan, 0);
            strip->setName("Model Strip");
            for (int i = 0; i < 5; ++i)
                strip->insertFrameSorted(new ViewRig::DrawnFrame(&e.viewMan, "dframe", i, drawn));
            e.viewMan.graphics().add(strip);
            e.display->setGraphic(strip, KT_View_Display::kDisplayValue);
            KT_AGG_Context context(200, 120);
            context.beginDraw();
            e.display->draw(context);
            BOOST_TEST(drawn == std::vector<int> { c.frame }, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_wide_source_selector_shows_and_steps_through_the_modulation_menu)
{
    const KT_CustomMenu& menu = ViewManTest::testModulationMenu();
    BOOST_REQUIRE(menu.entries.size() == 6u);
    DisplayTestEditor e;
    const int32_t source
        = e.add(0, "Src", "Mod Source", KT_PARAM_DISCRETE, 0.f, 20.f, 0.f, KT_PF_ModSource);
    e.view.initializeConnections(&e.viewMan);
    e.bind(source);
    BOOST_TEST(e.display->hasCustomMenu());
    BOOST_TEST(e.display->getNumValueNames() == 0);
    e.set(source, 5.f);
    BOOST_TEST(e.shownText() == "LFO2");
    e.set(source, 4.f);
    BOOST_TEST(e.shownText() == "<nothing>");
    e.set(source, 5.f);
    e.script.chooseText("ModWheel");
    const DisplayLines lines = e.click(0);
    const DisplayLines expected { "off (23) [ ]", "-", "LFO1 (196631) [ ]", "LFO2 (327703) [x]",
        "ModWheel (589847) [ ]" };
    BOOST_TEST(lines == expected, boost::test_tools::per_element());
    BOOST_TEST(e.value(source) == 9.f);
    struct Step {
        float from;
        int32_t delta;
        float expected;
    };
    // The wheel goes from one selectable entry to the next, and stops at the ends.
    for (const Step& step : { Step { 3.f, 1, 5.f }, Step { 5.f, 1, 9.f }, Step { 9.f, 1, 9.f },
             Step { 3.f, -1, 0.f }, Step { 0.f, -1, 0.f } }) {
        BOOST_TEST_CONTEXT("from " << step.from << " delta " << step.delta)
        {
            e.set(source, step.from);
            e.viewMan.eventRouter().handleMouseWheel(e.centre(), 0, step.delta);
            e.viewMan.eventRouter().setWheelControl(nullptr);
            BOOST_TEST(e.value(source) == step.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_reference_menu_lists_eligible_targets_by_module_and_sets_the_choice)
{
    DisplayTestEditor e;
    e.bind(e.dest);
    e.set(e.dest, float(e.rate));
    BOOST_TEST(e.shownText() == "LFO1: Rate");
    e.script.chooseText("Resonance");
    const DisplayLines lines = e.click(kDisplayTestContext);
    auto command = [](int32_t index) { return " (" + std::to_string(index * 65536 + 23) + ")"; };
    const DisplayLines head { "none (" + std::to_string(int32_t(0xFFFF0017u)) + ") [ ]", "-",
        "Filter >", "  Cutoff" + command(e.cutoff) + " [ ]",
        "  Resonance" + command(e.resonance) + " [ ]", "LFO >",
        "  Rate" + command(e.rate) + " [x]" };
    BOOST_REQUIRE(lines.size() > head.size());
    BOOST_TEST(DisplayLines(lines.begin(), lines.begin() + long(head.size())) == head,
        boost::test_tools::per_element());
    // Neither the parameter closed to references nor the internal one is offered.
    BOOST_TEST(!ViewManTest::anyLineHas(lines, "Drive"));
    BOOST_TEST(!ViewManTest::anyLineHas(lines, "Hidden Target"));
    BOOST_TEST(e.value(e.dest) == float(e.resonance));
    BOOST_TEST(e.shownText() == "VCF1: Resonance");
    // "none" sets -1.
    e.script.chooseText("none");
    e.click(kDisplayTestContext);
    BOOST_TEST(e.value(e.dest) == -1.f);
    BOOST_TEST(e.shownText() == "none");
}

BOOST_AUTO_TEST_CASE(a_pressed_target_is_offered_first)
{
    DisplayTestEditor e;
    auto* knob = ViewManTest::makeBuiltInControl(e.viewMan, "Knob", { 200.f, 50.f, 28.f, 28.f });
    BOOST_REQUIRE(knob != nullptr);
    e.viewMan.getRootPane()->addChildControl(knob, kDisplayTestLayers, false);
    BOOST_REQUIRE(knob->connectParameterPort(0, e.view.getParameterInfo(e.rate, false)));
    e.bind(e.dest);
    e.viewMan.eventRouter().handleMouseDown({ 214.f, 64.f }, 0);
    e.viewMan.eventRouter().handleMouseUp({ 214.f, 64.f });
    e.script.chooseNothing();
    const DisplayLines lines = e.click(0);
    BOOST_REQUIRE(!lines.empty());
    BOOST_TEST(lines.front().rfind("LFO: Rate (", 0) == 0, lines.front());
}

BOOST_AUTO_TEST_CASE(a_beam_released_over_an_open_target_picks_its_parameter)
{
    struct Case {
        const char* what;
        int32_t over; ///< 0 the Cutoff knob, 1 the Drive knob, 2 empty space
        bool picks;
    };
    const Case cases[] = {
        { "a knob of a parameter open to references", 0, true },
        { "a knob of a parameter closed to references", 1, false },
        { "empty space", 2, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DisplayTestEditor e;
            KT_ViewControl* knobs[2] = {};
            const int32_t parameters[2] = { e.cutoff, e.drive };
            for (int i = 0; i < 2; ++i) {
                knobs[i] = ViewManTest::makeBuiltInControl(
                    e.viewMan, "Knob", { 200.f, 50.f + 60.f * float(i), 28.f, 28.f });
                BOOST_REQUIRE(knobs[i] != nullptr);
                e.viewMan.getRootPane()->addChildControl(knobs[i], kDisplayTestLayers, false);
                BOOST_REQUIRE(knobs[i]->connectParameterPort(
                    0, e.view.getParameterInfo(parameters[i], false)));
            }
            e.bind(e.dest);
            e.set(e.dest, float(e.rate));
            const KT_Point to = c.over == 2 ? KT_Point { 300.f, 300.f }
                                            : KT_Point { 214.f, 64.f + 60.f * float(c.over) };
            e.script.chooseNothing();
            BOOST_REQUIRE(e.viewMan.eventRouter().handleMouseDown(e.centre(), 0));
            BOOST_TEST(e.display->isBeamActive());
            e.viewMan.eventRouter().handleMouseDrag({ (e.centre().x + to.x) / 2.f, (e.centre().y + to.y) / 2.f });
            e.viewMan.eventRouter().handleMouseDrag(to);
            BOOST_TEST((KT_View_Display::getBeamTarget() == knobs[0]) == c.picks);
            // The beam's area holds both ends.
            const KT_Rect area = KT_View_Display::getBeamRect();
            BOOST_TEST(area.contains(to));
            BOOST_TEST(area.contains(e.centre()));
            e.viewMan.eventRouter().handleMouseUp(to);
            BOOST_TEST(!e.display->isBeamActive());
            BOOST_TEST(KT_View_Display::getBeamTarget() == nullptr);
            BOOST_TEST(e.value(e.dest) == float(c.picks ? e.cutoff : e.rate));
            // A drag is no click: no menu opened.
            BOOST_TEST(e.script.shown.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(the_beam_is_drawn_from_the_display_to_the_pointer)
{
    DisplayTestEditor e;
    e.bind(e.dest);
    BOOST_REQUIRE(e.viewMan.eventRouter().handleMouseDown(e.centre(), 0));
    e.viewMan.eventRouter().handleMouseDrag({ 300.f, 200.f });
    KT_AGG_Context context(400, 400);
    context.beginDraw();
    e.display->drawAsPriority(context, { 0.f, 0.f, 400.f, 400.f });
    // Halfway along the line, and on the ring around the end.
    const KT_Point middle { (e.centre().x + 300.f) / 2.f, (e.centre().y + 200.f) / 2.f };
    BOOST_TEST(getContextPixel(&context, int(middle.x), int(middle.y)) != 0u);
    BOOST_TEST(getContextPixel(&context, 310, 200) != 0u);
    // Nothing far from the beam.
    BOOST_TEST(getContextPixel(&context, 60, 350) == 0u);
    e.viewMan.eventRouter().handleMouseUp({ 300.f, 200.f });
    context.clear();
    e.display->drawAsPriority(context, { 0.f, 0.f, 400.f, 400.f });
    BOOST_TEST(getContextPixel(&context, int(middle.x), int(middle.y)) == 0u);
}

BOOST_AUTO_TEST_CASE(skin_lines_read_back_and_a_copy_keeps_its_switches)
{
    struct Case {
        const char* name;
        const char* value;
    };
    // "iterate" and the others switch on whatever the text says.
    const Case cases[] = { { "iterate", "no" }, { "forceDrag", "yes" }, { "invisibleDefault", "x" },
        { "normedMouseTravel", "40" }, { "inactiveValue", "-3" },
        { "Sort Menu alphabetically", "YES" }, { "displayTextAlignment", "0" } };
    DisplayTestEditor e;
    for (const Case& c : cases)
        e.display->setProperty(c.name, 0, c.value);
    BOOST_TEST(e.display->isIterate());
    BOOST_TEST(e.display->isForceDrag());
    BOOST_TEST(e.display->isInvisibleDefault());
    BOOST_TEST(e.display->getNormedMouseTravel() == 40);
    BOOST_TEST(e.display->getInactiveValue() == -3);
    BOOST_TEST(e.display->isMenuSorted());
    BOOST_TEST(e.display->getFontAlignment() == 0);
    // Outside values are held to their ranges.
    e.display->setProperty("normedMouseTravel", 0, "250");
    BOOST_TEST(e.display->getNormedMouseTravel() == 100);
    e.display->setProperty("displayTextAlignment", 0, "9");
    BOOST_TEST(e.display->getFontAlignment() == 2);

    std::string lines;
    e.display->appendPropertyLines(lines);
    auto* fresh = dynamic_cast<KT_View_Display*>(
        ViewManTest::makeBuiltInControl(e.viewMan, "Display", { 0.f, 0.f, 64.f, 12.f }));
    BOOST_REQUIRE(fresh != nullptr);
    e.viewMan.getRootPane()->addChildControl(fresh, kDisplayTestLayers, false);
    ViewManTest::applyPropertyLines(*fresh, lines, e.display->getName());
    BOOST_TEST(fresh->isIterate());
    BOOST_TEST(fresh->isForceDrag());
    BOOST_TEST(fresh->isInvisibleDefault());
    BOOST_TEST(fresh->getNormedMouseTravel() == 100);
    BOOST_TEST(fresh->getInactiveValue() == -3);
    BOOST_TEST(fresh->isMenuSorted());

    auto* copy = dynamic_cast<KT_View_Display*>(e.display->clone(false, nullptr, 10.f, 0.f));
    BOOST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->isIterate());
    BOOST_TEST(copy->isForceDrag());
    BOOST_TEST(copy->getNormedMouseTravel() == 100);
}

BOOST_AUTO_TEST_CASE(the_edit_menu_switches_iterate_and_attaches_a_pane)
{
    DisplayTestEditor e;
    auto* pane = dynamic_cast<KT_View_Pane*>(
        ViewManTest::makeBuiltInControl(e.viewMan, "Pane", { 200.f, 200.f, 100.f, 100.f }));
    BOOST_REQUIRE(pane != nullptr);
    e.viewMan.getRootPane()->addChildControl(pane, kDisplayTestLayers, false);
    pane->addLayer();
    e.script.chooseText("iterate");
    e.display->buildEditMenu(e.centre(), true);
    BOOST_TEST(e.display->isIterate());
    e.script.chooseText(pane->getName());
    e.display->buildEditMenu(e.centre(), true);
    BOOST_TEST(e.display->getClientPane() == pane);
    BOOST_REQUIRE(e.script.shown.size() == 2u);
    BOOST_TEST(ViewManTest::anyLineHas(e.script.shown.back(), "iterate (65541) [x]"));
    BOOST_TEST(ViewManTest::anyLineHas(e.script.shown.back(), "Attach Pane >"));
}

BOOST_AUTO_TEST_SUITE_END()

// A filter model display and a modulation target display in the editor's own look, and a value
// display beside them, as a person sees them at 100 % and 200 %.
BOOST_AUTO_TEST_SUITE(DisplayGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_display_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "display-100.png" }, Case { 2.f, "display-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            DisplayTestEditor e;
            e.bind(e.model);
            e.set(e.model, 3.f);
            auto* target = dynamic_cast<KT_View_Display*>(
                ViewManTest::makeBuiltInControl(e.viewMan, "Display", { 50.f, 70.f, 120.f, 14.f }));
            BOOST_REQUIRE(target != nullptr);
            e.viewMan.getRootPane()->addChildControl(target, kDisplayTestLayers, false);
            BOOST_REQUIRE(target->connectParameterPort(0, e.view.getParameterInfo(e.dest, false)));
            e.set(e.dest, float(e.cutoff));
            auto* number = dynamic_cast<KT_View_ValueDisplay*>(ViewManTest::makeBuiltInControl(
                e.viewMan, "ValueDisplay", { 50.f, 90.f, 64.f, 14.f }));
            BOOST_REQUIRE(number != nullptr);
            e.viewMan.getRootPane()->addChildControl(number, kDisplayTestLayers, false);
            BOOST_REQUIRE(
                number->connectParameterPort(0, e.view.getParameterInfo(e.cutoff, false)));
            number->setDecimalPlaces(1);
            const int w = int(std::lround(136.f * c.scale));
            const int h = int(std::lround(64.f * c.scale));
            KT_AGG_Context context(w, h);
            context.setScale(c.scale);
            context.setOrigin(-42.f * c.scale, -42.f * c.scale);
            context.beginDraw();
            context.setColour(0x2D333CFFu);
            context.fillRect({ 42.f, 42.f, 136.f, 64.f });
            e.display->draw(context);
            target->draw(context);
            number->draw(context);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
