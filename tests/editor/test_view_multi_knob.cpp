// The multi-knob: its registration after the built-in types, drags in its three zones (the main
// value's range rule, fine drags, the range's ends, the 0.01 rounding), the default and the wheel;
// the value menus of its text row and its right click picked through the scripted menu, with
// their names, check marks and undo steps; the label's name; its arcs and text row as drawn at
// 100 % and 200 %; its properties as skins write and read them.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Values/KT_View_MultiKnob.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMultiKnobTestContext = 2;

/**
 * A filter "VCF1" with "Freq" 0..127 (default 64), "Mode" Low/Band/High, the modulation amounts
 * "FMDpt" and "FM2Dpt" -100..100 (default 0) with their sources "FMSrc" and "FM2Src" (none,
 * Env2, LFO2, Key Pressure) and "Bend" -1..1; an editor of 400 x 300 in play mode with one
 * multi-knob made by the registry at (50, 40, 96, 96), menus answered by a script.
 */
struct MultiKnobEditor : ViewRig::ControlTestEditor {
    MultiKnobEditor()
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        freq = add(module, "Freq", KT_PARAM_CONTINUOUS, 0.f, 127.f, 64.f);
        mode = add(module, "Mode", KT_PARAM_DISCRETE, 0.f, 2.f, 0.f);
        audio.setValueList(mode, { "Low", "Band", "High" });
        fmDpt = add(module, "FMDpt", KT_PARAM_CONTINUOUS, -100.f, 100.f, 0.f);
        fmSrc = add(module, "FMSrc", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f);
        audio.setValueList(fmSrc, { "none", "Env2", "LFO2", "Key Pressure" });
        fm2Dpt = add(module, "FM2Dpt", KT_PARAM_CONTINUOUS, -100.f, 100.f, 0.f);
        fm2Src = add(module, "FM2Src", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f);
        audio.setValueList(fm2Src, { "none", "Env2", "LFO2", "Key Pressure" });
        bend = add(module, "Bend", KT_PARAM_CONTINUOUS, -1.f, 1.f, 0.f);
        open(400.f, 300.f);
        const KT_Rect bounds { 50.f, 40.f, 96.f, 96.f };
        knob = dynamic_cast<KT_View_MultiKnob*>(viewMan.createControl("MultiKnob", &bounds));
        BOOST_REQUIRE(knob != nullptr);
        place(knob);
    }
    /** Binds ports 0 to 5 in order to the parameters given (-1 leaves a port free). */
    void bind(const std::vector<int32_t>& parameters)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i] >= 0)
                BOOST_REQUIRE(knob->connectParameterPort(
                    int32_t(i), view.getParameterInfo(parameters[i], false)));
        view.events.clear();
    }
    void bindAll() { bind({ freq, mode, fmDpt, fmSrc, fm2Dpt, fm2Src }); }
    /** A press, a drag `up` units up (in two steps) and the release, at `x`, `y`. */
    void drag(float x, float y, float up, uint32_t modifiers)
    {
        viewMan.eventRouter().handleMouseDown({ x, y }, modifiers);
        viewMan.eventRouter().handleMouseDrag({ x, y - up * 0.5f });
        viewMan.eventRouter().handleMouseDrag({ x, y - up });
        viewMan.eventRouter().handleMouseUp({ x, y - up });
    }

    KT_View_MultiKnob* knob = nullptr;
    int32_t freq = 0, mode = 0, fmDpt = 0, fmSrc = 0, fm2Dpt = 0, fm2Src = 0, bend = 0;
};

// Points of the knob at (50, 40, 96, 96): the middle, the left and right quarters, and the two
// halves of the text row (its last 12 units).
constexpr KT_Point kMultiKnobMiddle { 98.f, 80.f };
constexpr KT_Point kMultiKnobLeft { 60.f, 80.f };
constexpr KT_Point kMultiKnobRight { 136.f, 80.f };
constexpr KT_Point kMultiKnobRowLeft { 70.f, 130.f };
constexpr KT_Point kMultiKnobRowRight { 126.f, 130.f };

/** The colour class of a pixel: 'a' accent, 'n' negative, 't' track, '?' anything else. */
char multiKnobColourClass(uint32_t pixel)
{
    switch (pixel) {
    case 0xFFE08A2Cu:
        return 'a';
    case 0xFF4FA3E0u:
        return 'n';
    case 0xFF3A414Cu:
        return 't';
    default:
        return '?';
    }
}

/** Pixels of the label grey (the text row's fallback colour, any coverage) in a rectangle of
 *  device pixels. */
int multiKnobTextPixels(const KT_AGG_Context& context, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += (getContextPixel(&context, x, y) >> 24) != 0 ? 1 : 0;
    return count;
}

/** Whether the one value sent to `parameter` lies inside an edit gesture on it: a "begin"
 *  before it with no "end" between, and an "end" after it. */
bool multiKnobFramed(const std::vector<std::string>& events, int32_t parameter)
{
    const std::string p = std::to_string(parameter);
    bool open = false;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == "begin " + p)
            open = true;
        else if (events[i] == "end " + p)
            open = false;
        else if (events[i].rfind("perform " + p + " ", 0) == 0)
            return open
                && std::find(events.begin() + long(i), events.end(), "end " + p) != events.end();
    }
    return false;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ViewMultiKnob)

BOOST_AUTO_TEST_CASE(it_registers_after_the_built_in_types_which_keep_their_places)
{
    MultiKnobEditor e;
    std::vector<std::string> names;
    for (const KT_ControlTypeInfo* t = e.viewMan.getControlTypes(); t != nullptr; t = t->next)
        names.push_back(t->typeName);
    // The registry is the process's: other records may come before; the order is what counts.
    const auto placeOf = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    const long multiKnob = placeOf("MultiKnob");
    BOOST_REQUIRE(multiKnob < long(names.size()));
    long previous = -1;
    for (int32_t i = 0; i < KT_numBuiltInControlTypes(); ++i) {
        const long place = placeOf(KT_builtInControlType(i)->name);
        BOOST_TEST(place > previous, KT_builtInControlType(i)->name);
        previous = place;
    }
    BOOST_TEST(multiKnob > previous);
    BOOST_TEST(KT_findBuiltInControlType("MultiKnob") == nullptr);

    const KT_ControlTypeInfo* type = e.knob->getTypeName();
    BOOST_REQUIRE(type != nullptr);
    BOOST_TEST(type->defaultWidth == 96.f);
    BOOST_TEST(type->defaultHeight == 96.f);
    BOOST_TEST(std::string(e.knob->getName()).rfind("MultiKnob ", 0) == 0);
    const char* ports[] = { "Value", "Menu", "Aux1", "Menu1", "Aux2", "Menu2" };
    BOOST_REQUIRE(e.knob->getNumPorts() == 6);
    for (int32_t i = 0; i < 6; ++i)
        BOOST_TEST(std::string(e.knob->getPortDefinition(i)->name) == ports[i]);
    BOOST_TEST(std::string(e.knob->getColourSlotName(2)) == "label");
    BOOST_TEST(std::string(e.knob->getGraphicSlotName(3)) == "MultiKnobForeGround2");
    // A choice does not bind to a value port, nor a value to a menu port.
    BOOST_TEST(!e.knob->connectParameterPort(0, e.view.getParameterInfo(e.mode, false)));
    BOOST_TEST(!e.knob->connectParameterPort(1, e.view.getParameterInfo(e.freq, false)));
}

BOOST_AUTO_TEST_CASE(where_a_press_lands_decides_what_a_drag_edits)
{
    struct Case {
        const char* what;
        KT_Point at;
        float up;
        uint32_t modifiers;
        int32_t MultiKnobEditor::*target;
        float start;
        float expected;
    };
    const Case cases[] = {
        // 0..127: sensitivity 1, half a unit per pixel.
        { "10 up in the middle add 5.0", kMultiKnobMiddle, 10.f, 0, &MultiKnobEditor::freq, 64.f,
            69.f },
        { "fine, they add 0.1", kMultiKnobMiddle, 10.f, KT_View_MultiKnob::kFineModifier,
            &MultiKnobEditor::freq, 64.f, 64.1f },
        { "10 down take 5.0", kMultiKnobMiddle, -10.f, 0, &MultiKnobEditor::freq, 64.f, 59.f },
        { "far up stops at the maximum", kMultiKnobMiddle, 400.f, 0, &MultiKnobEditor::freq, 64.f,
            127.f },
        { "far down stops at the minimum", kMultiKnobMiddle, -400.f, 0, &MultiKnobEditor::freq,
            64.f, 0.f },
        // -100..100: sensitivity 4, two units per pixel.
        { "the left quarter edits Aux1", kMultiKnobLeft, 10.f, 0, &MultiKnobEditor::fmDpt, 0.f,
            20.f },
        { "the right quarter edits Aux2", kMultiKnobRight, -10.f, 0, &MultiKnobEditor::fm2Dpt, 0.f,
            -20.f },
        { "control + press: the default", kMultiKnobMiddle, 10.f, KT_View_MultiKnob::kResetModifier,
            &MultiKnobEditor::freq, 100.f, 64.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            MultiKnobEditor e;
            e.bindAll();
            const int32_t target = e.*c.target;
            e.setValue(target, c.start);
            e.view.events.clear();
            e.drag(c.at.x, c.at.y, c.up, c.modifiers);
            BOOST_TEST(e.value(target) == c.expected, boost::test_tools::tolerance(1e-4f));
            // Nothing else moved.
            for (const std::string& p : e.performed())
                BOOST_TEST(p.rfind("perform " + std::to_string(target) + " ", 0) == 0);
            BOOST_TEST(!e.performed().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(the_info_line_follows_the_zone_under_the_pointer)
{
    struct Step {
        KT_Point at;
        const char* name;
    };
    const Step steps[] = { { kMultiKnobLeft, "FMDpt: " }, { kMultiKnobMiddle, "Freq: " },
        { kMultiKnobRight, "FM2Dpt: " }, { kMultiKnobLeft, "FMDpt: " } };
    MultiKnobEditor e;
    e.bindAll();
    for (const Step& s : steps) {
        BOOST_TEST_CONTEXT(s.name)
        {
            e.viewMan.eventRouter().handleMouseHover(s.at);
            BOOST_TEST(KT_PortValues(*e.knob).getInfoText().rfind(s.name, 0) == 0, KT_PortValues(*e.knob).getInfoText());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_zone_whose_value_port_is_free_edits_the_main_value)
{
    MultiKnobEditor e;
    e.bind({ e.freq });
    e.drag(kMultiKnobLeft.x, kMultiKnobLeft.y, 10.f, 0);
    BOOST_TEST(e.value(e.freq) == 69.f, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(values_go_out_in_hundredths_and_a_fine_switch_does_not_jump)
{
    MultiKnobEditor e;
    e.bind({ e.bend });
    e.setValue(e.bend, -0.2f);
    e.view.events.clear();
    // Fine: 3.4 pixels down take 0.034, to -0.234, which goes out as -0.23.
    e.drag(kMultiKnobMiddle.x, kMultiKnobMiddle.y, -3.4f, KT_View_MultiKnob::kFineModifier);
    const std::vector<std::string> sent = e.performed();
    BOOST_REQUIRE(!sent.empty());
    BOOST_TEST(sent.back() == "perform " + std::to_string(e.bend) + " -0.23");

    // 0..127 at half a unit per pixel; shift from the middle of the drag goes on from there.
    MultiKnobEditor f;
    f.bind({ f.freq });
    f.viewMan.eventRouter().handleMouseDown(kMultiKnobMiddle, 0);
    f.knob->mouseDrag({ kMultiKnobMiddle.x, kMultiKnobMiddle.y - 10.f }, 0);
    f.knob->mouseDrag(
        { kMultiKnobMiddle.x, kMultiKnobMiddle.y - 10.f }, KT_View_MultiKnob::kFineModifier);
    f.knob->mouseDrag(
        { kMultiKnobMiddle.x, kMultiKnobMiddle.y - 20.f }, KT_View_MultiKnob::kFineModifier);
    f.viewMan.eventRouter().handleMouseUp({ kMultiKnobMiddle.x, kMultiKnobMiddle.y - 20.f });
    BOOST_TEST(f.value(f.freq) == 69.1f, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(the_sensitivity_follows_the_range)
{
    struct Case {
        float range;
        float sensitivity;
    };
    const Case cases[] = { { 7.9f, 0.04f }, { 8.f, 0.2f }, { 15.9f, 0.2f }, { 16.f, 0.4f },
        { 74.9f, 0.4f }, { 75.f, 1.f }, { 127.f, 1.f }, { 130.f, 1.f }, { 130.5f, 2.f },
        { 190.f, 2.f }, { 190.5f, 4.f } };
    for (const Case& c : cases)
        BOOST_TEST_CONTEXT("range " << c.range)
        {
            BOOST_TEST(KT_View_MultiKnob::sensitivityForRange(c.range) == c.sensitivity);
        }
}

BOOST_AUTO_TEST_CASE(a_double_click_and_the_wheel_move_the_main_value)
{
    MultiKnobEditor e;
    e.bindAll();
    e.setValue(e.freq, 100.f);
    e.knob->mouseDoubleClick(kMultiKnobLeft, 0);
    BOOST_TEST(e.value(e.freq) == 64.f, boost::test_tools::tolerance(1e-4f));

    struct Case {
        uint32_t modifiers;
        int32_t delta;
        float expected;
    };
    // A notch drags two pixels: 1.0 on 0..127, 0.02 fine.
    const Case cases[]
        = { { 0, 1, 66.f }, { 0, -1, 62.f }, { KT_View_MultiKnob::kFineModifier, 1, 64.04f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("modifiers " << c.modifiers << " delta " << c.delta)
        {
            MultiKnobEditor w;
            w.bindAll();
            // Over Aux1's quarter too: the wheel moves the main value.
            w.viewMan.eventRouter().handleMouseWheel(kMultiKnobLeft, c.modifiers, c.delta);
            w.viewMan.eventRouter().handleMouseWheel(kMultiKnobLeft, c.modifiers, c.delta);
            w.viewMan.eventRouter().setWheelControl(nullptr);
            BOOST_TEST(w.value(w.freq) == c.expected, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(w.value(w.fmDpt) == 0.f);
            BOOST_REQUIRE(w.viewMan.undoHistory().getSteps().size() == 1u);
            BOOST_TEST(
                std::string(w.viewMan.undoHistory().getSteps().front()->name()) == "Wheel Parameter");
        }
    }

    // During a drag a notch moves the press point by 0.2 pixels: 0.1 on 0..127.
    MultiKnobEditor d;
    d.bindAll();
    const KT_Point m = kMultiKnobMiddle;
    d.viewMan.eventRouter().handleMouseDown(m, 0);
    d.viewMan.eventRouter().handleMouseDrag({ m.x, m.y - 10.f });
    for (int i = 0; i < 5; ++i)
        d.knob->mouseWheel(1, 0);
    BOOST_TEST(d.value(d.freq) == 69.5f, boost::test_tools::tolerance(1e-4f));
    d.viewMan.eventRouter().handleMouseUp({ m.x, m.y - 10.f });
    BOOST_TEST(d.value(d.freq) == 69.5f, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(menu_ports_list_one_name_per_whole_value_within_bounds)
{
    struct Case {
        const char* what;
        float minimum;
        float maximum;
        int32_t names;
        const char* first;
    };
    const Case cases[] = {
        { "0..3", 0.f, 3.f, 4, "none" },
        { "a single value", 2.f, 2.f, 1, "LFO2" },
        { "a reversed range", 3.f, 0.f, 0, nullptr },
        { "a huge range keeps its first 512", 0.f, 1e9f, KT_View_MultiKnob::kMaxNames, "none" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            MultiKnobEditor e;
            ParameterInfo& record = e.audio.infos[size_t(e.fmSrc)];
            record.minValue = c.minimum;
            record.maxValue = c.maximum;
            e.audio.values[size_t(e.fmSrc)] = c.minimum;
            BOOST_REQUIRE(e.knob->connectParameterPort(3, &record));
            BOOST_TEST(e.knob->getNumMenuNames(3) == c.names);
            const char* first = e.knob->getMenuName(3, 0);
            BOOST_TEST((first == nullptr ? std::string("<none>") : std::string(first))
                == (c.first == nullptr ? std::string("<none>") : std::string(c.first)));
            BOOST_TEST(e.knob->getMenuName(3, c.names) == nullptr);
            BOOST_TEST(e.knob->getMenuName(3, -1) == nullptr);
            // Freed, the port shows no names.
            BOOST_REQUIRE(e.knob->connectParameterPort(3, nullptr));
            BOOST_TEST(e.knob->getNumMenuNames(3) == 0);
            BOOST_TEST(e.knob->getCurrentMenuName(3) == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(value_menus_list_the_names_with_the_current_one_checked_and_pick_one)
{
    struct Case {
        const char* what;
        KT_Point at;
        uint32_t modifiers;
        int32_t MultiKnobEditor::*menuParameter;
        std::vector<std::string> names;
        const char* pick;
        float picked;
    };
    const std::vector<std::string> sources { "none (5) [ ]", "Env2 (65541) [x]",
        "LFO2 (131077) [ ]", "Key Pressure (196613) [ ]" };
    const Case cases[] = {
        { "the text row's left half: Menu1", kMultiKnobRowLeft, 0, &MultiKnobEditor::fmSrc, sources,
            "LFO2", 2.f },
        { "the text row's right half: Menu2", kMultiKnobRowRight, 0, &MultiKnobEditor::fm2Src,
            sources, "Key Pressure", 3.f },
        { "a right click on the text row's left half", kMultiKnobRowLeft, kMultiKnobTestContext,
            &MultiKnobEditor::fmSrc, sources, "none", 0.f },
        { "a right click in the middle: Menu", kMultiKnobMiddle, kMultiKnobTestContext,
            &MultiKnobEditor::mode, { "Low (5) [ ]", "Band (65541) [x]", "High (131077) [ ]" },
            "High", 2.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            MultiKnobEditor e;
            e.bindAll();
            for (const int32_t p : { e.fmSrc, e.fm2Src, e.mode })
                e.setValue(p, 1.f);
            e.view.events.clear();
            e.script.chooseText(c.pick);
            e.viewMan.eventRouter().handleMouseDown(c.at, c.modifiers);
            e.viewMan.eventRouter().handleMouseUp(c.at);
            BOOST_REQUIRE(e.script.shown.size() == 1u);
            const std::vector<std::string>& lines = e.script.shown[0];
            BOOST_REQUIRE(lines.size() > c.names.size() + 1);
            for (size_t i = 0; i < c.names.size(); ++i)
                BOOST_TEST(lines[i] == c.names[i]);
            // The control's parameter items follow the names.
            BOOST_TEST(lines[c.names.size()] == "-");
            BOOST_TEST(lines[c.names.size() + 1] == "Lock (28) [ ]");
            const int32_t parameter = e.*c.menuParameter;
            BOOST_TEST(e.value(parameter) == c.picked);
            // One gesture on the picked parameter and one undo step that takes it back.
            const std::vector<std::string> sent = e.performed();
            BOOST_REQUIRE(sent.size() == 1u);
            BOOST_TEST(sent[0].rfind("perform " + std::to_string(parameter) + " ", 0) == 0);
            BOOST_TEST(multiKnobFramed(e.view.events, parameter));
            BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
            e.viewMan.undoHistory().undo();
            BOOST_TEST(e.value(parameter) == 1.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_right_click_without_menu_port_offers_the_parameter_items_only)
{
    MultiKnobEditor e;
    e.bind({ e.freq });
    e.script.chooseNothing();
    e.viewMan.eventRouter().handleMouseDown(kMultiKnobRowLeft, 0);
    e.viewMan.eventRouter().handleMouseUp(kMultiKnobRowLeft);
    BOOST_REQUIRE(e.script.shown.size() == 1u);
    const std::vector<std::string> expected { "Lock (28) [ ]", "-", "MidiLearn (26)",
        "MidiUnLearn (27)", "-", "MouseWheel is rastered (65565) [ ]" };
    BOOST_TEST(e.script.shown[0] == expected, boost::test_tools::per_element());

    // Nothing bound: a menu click shows nothing and sends nothing.
    MultiKnobEditor free;
    free.viewMan.eventRouter().handleMouseDown(kMultiKnobRowRight, 0);
    free.viewMan.eventRouter().handleMouseUp(kMultiKnobRowRight);
    free.viewMan.eventRouter().handleMouseDown(kMultiKnobMiddle, kMultiKnobTestContext);
    free.viewMan.eventRouter().handleMouseUp(kMultiKnobMiddle);
    BOOST_TEST(free.script.shown.empty());
    BOOST_TEST(free.view.events.empty());
}

BOOST_AUTO_TEST_CASE(the_label_shows_the_name_of_the_menu_value)
{
    MultiKnobEditor e;
    KT_ViewControl* label = KT_ControlLabel(*e.knob).createLabel(23);
    BOOST_REQUIRE(label != nullptr);
    e.bindAll();
    e.setValue(e.mode, 2.f);
    BOOST_TEST(label->getText() == "High");
    BOOST_TEST(dynamic_cast<KT_View_Label*>(label)->isTextLocked());
    // A value outside the list leaves the label as it was.
    e.setValue(e.mode, 7.f);
    BOOST_TEST(label->getText() == "High");
    BOOST_TEST(e.knob->getCurrentMenuName(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(the_arcs_grow_from_their_ends_in_the_value_sign_colour)
{
    struct Case {
        const char* what;
        int32_t port;
        float value;
        float angle;
        char expected;
    };
    // Aux1 is the left arc (-135 to -45 degrees from straight up), Aux2 the right one (45 to
    // 135); a positive value grows clockwise from the arc's first end (Aux1's bottom, Aux2's
    // top), a negative one counter-clockwise from its other end.
    const Case cases[] = {
        { "Aux1 +50: the lower half", 2, 50.f, -120.f, 'a' },
        { "Aux1 +50: not the upper half", 2, 50.f, -60.f, 't' },
        { "Aux1 -50: the upper half", 2, -50.f, -60.f, 'n' },
        { "Aux1 -50: not the lower half", 2, -50.f, -120.f, 't' },
        { "Aux1 0: nothing", 2, 0.f, -90.f, 't' },
        { "Aux2 +50: the upper half", 4, 50.f, 60.f, 'a' },
        { "Aux2 +50: not the lower half", 4, 50.f, 120.f, 't' },
        { "Aux2 -50: the lower half", 4, -50.f, 120.f, 'n' },
        { "Aux2 +100: all of it", 4, 100.f, 130.f, 'a' },
        { "Aux2 -100: all of it", 4, -100.f, 50.f, 'n' },
    };
    for (const float scale : { 1.f, 2.f }) {
        for (const Case& c : cases) {
            BOOST_TEST_CONTEXT(c.what << " at scale " << scale)
            {
                MultiKnobEditor e;
                e.bindAll();
                e.setValue(c.port == 2 ? e.fmDpt : e.fm2Dpt, c.value);
                const int size = int(200.f * scale);
                KT_AGG_Context context(size, size);
                context.setScale(scale);
                context.clear();
                e.knob->draw(context);
                // The middle of the ring, 39 units from the centre (98, 88).
                const float a = c.angle * 3.14159265f / 180.f;
                const int x = int((98.f + 39.f * std::sin(a)) * scale);
                const int y = int((88.f - 39.f * std::cos(a)) * scale);
                BOOST_TEST(multiKnobColourClass(getContextPixel(&context, x, y)) == c.expected);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_text_row_shows_each_name_in_its_half_and_shrinks_a_long_one)
{
    struct Case {
        const char* what;
        float menu1;
        bool menu2Bound;
        bool right;
    };
    const Case cases[] = {
        { "both names", 1.f, true, true },
        { "Menu2 free: the right half stays empty", 1.f, false, false },
        { "a long name stays inside its half", 3.f, false, false },
    };
    for (const float scale : { 1.f, 2.f }) {
        for (const Case& c : cases) {
            BOOST_TEST_CONTEXT(c.what << " at scale " << scale)
            {
                MultiKnobEditor e;
                e.bind({ e.freq, -1, -1, e.fmSrc, -1, c.menu2Bound ? e.fm2Src : -1 });
                e.setValue(e.fmSrc, c.menu1);
                e.setValue(e.fm2Src, 1.f);
                const int size = int(200.f * scale);
                KT_AGG_Context context(size, size);
                context.setScale(scale);
                // The layout is read from whole-pixel ink (smooth glyphs fade a pixel further).
                context.setTextAntialiasing(false);
                context.clear();
                e.knob->draw(context);
                // The text row: y 121 to 136; halves split at x = 98. The left name keeps off
                // the knob's left edge (x = 50) and off the right half.
                const auto px = [scale](float v) { return int(v * scale); };
                int leftmost = size;
                int rightmost = -1;
                for (int y = px(119); y < px(136); ++y)
                    for (int x = px(50); x < px(98); ++x)
                        if ((getContextPixel(&context, x, y) >> 24) != 0) {
                            leftmost = std::min(leftmost, x);
                            rightmost = std::max(rightmost, x);
                        }
                BOOST_TEST(rightmost >= 0);
                BOOST_TEST(leftmost > px(50));
                const int right = multiKnobTextPixels(context, px(98), px(119), px(146), px(136));
                BOOST_TEST((right > 0) == c.right);
                if (!c.right)
                    BOOST_TEST(rightmost < px(98) - 1);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_name_too_wide_for_its_half_gets_smaller_instead_of_cut)
{
    struct Case {
        const char* name;
        float width;
        bool shrinks;
    };
    const Case cases[] = {
        { "Env2", 48.f, false },
        { "Key Pressure", 48.f, true },
        { "Key Pressure", 96.f, false },
        // Past the smallest size the name is drawn at that size (and shortened there).
        { "A name far too long for any half", 48.f, true },
    };
    for (const float scale : { 1.f, 2.f }) {
        for (const Case& c : cases) {
            BOOST_TEST_CONTEXT(c.name << " in " << c.width << " at scale " << scale)
            {
                KT_AGG_Context context(8, 8);
                context.setScale(scale);
                const float size = KT_View_MultiKnob::fitTextSize(context, c.name, 9.f, c.width);
                BOOST_TEST((size < 9.f) == c.shrinks);
                BOOST_TEST(size >= 6.f);
                context.setFontSize(size);
                const float width = context.getTextWidthDevice(c.name);
                // It fits, unless it is at the smallest size; and it is drawn whole.
                BOOST_TEST((width <= c.width * scale || size == 6.f));
                if (width <= c.width * scale)
                    BOOST_TEST(std::string(context.fitText(c.name, c.width * scale)) == c.name);
                // The size the face leaves it at.
                BOOST_TEST(context.getFontSize() == size);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(properties_write_only_what_differs_and_read_inside_their_ranges)
{
    MultiKnobEditor e;
    std::string lines;
    e.knob->appendPropertyLines(lines);
    BOOST_TEST(lines.find("TextSize") == std::string::npos);
    BOOST_TEST(lines.find("touchSelect") == std::string::npos);

    struct Case {
        const char* name;
        const char* value;
        float (*read)(const KT_View_MultiKnob&);
        float expected;
    };
    const Case cases[] = {
        { "TextSize", "12", [](const KT_View_MultiKnob& k) { return k.getTextSize(); }, 12.f },
        { "TextSize", "1000", [](const KT_View_MultiKnob& k) { return k.getTextSize(); }, 40.f },
        { "TextSize", "nan", [](const KT_View_MultiKnob& k) { return k.getTextSize(); }, 9.f },
        { "TextVOffset", "-1e9", [](const KT_View_MultiKnob& k) { return k.getTextVOffset(); },
            -20.f },
        { "TextAlignment", "2",
            [](const KT_View_MultiKnob& k) { return float(k.getTextAlignment()); }, 2.f },
        { "TextAlignment", "7",
            [](const KT_View_MultiKnob& k) { return float(k.getTextAlignment()); }, 2.f },
        { "TextVAlignment", "-3",
            [](const KT_View_MultiKnob& k) { return float(k.getTextVAlignment()); }, 0.f },
        { "touchSelect", "NO",
            [](const KT_View_MultiKnob& k) { return k.isTouchSelect() ? 1.f : 0.f; }, 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = " << c.value)
        {
            MultiKnobEditor f;
            f.knob->setProperty(c.name, 0, c.value);
            BOOST_TEST(c.read(*f.knob) == c.expected);
        }
    }

    // What was changed is written, and a copy made by the skin's lines reads the same.
    e.knob->setProperty("touchSelect", 0, "NO");
    e.knob->setProperty("TextSize", 0, "11");
    e.knob->setProperty("TextAlignment", 0, "0");
    lines.clear();
    e.knob->appendPropertyLines(lines);
    const std::string name = e.knob->getName();
    BOOST_TEST(lines.find("PROPERTY control='" + name + "' name='touchSelect' id='0' value='NO'")
        != std::string::npos);
    BOOST_TEST(lines.find("name='TextSize' id='0' value='11.00'") != std::string::npos);
    BOOST_TEST(lines.find("name='TextAlignment' id='0' value='0'") != std::string::npos);
    // The copy joins the knob's parent, which owns it.
    auto* knobCopy = dynamic_cast<KT_View_MultiKnob*>(e.knob->clone(false, nullptr, 10.f, 0.f));
    BOOST_REQUIRE(knobCopy != nullptr);
    BOOST_TEST(!knobCopy->isTouchSelect());
    BOOST_TEST(knobCopy->getTextSize() == 11.f);
    BOOST_TEST(knobCopy->getTextAlignment() == 0);
}

BOOST_AUTO_TEST_CASE(a_skin_with_a_multi_knob_saves_reads_back_and_saves_the_same)
{
    const char* script = R"(
CONTROL type='MultiKnob' name='MKnob' bounds='10 20 96 96' parent='root' layerMask='ffffffff'
PARAMETER control='MKnob' port='Value' module='VCF1' parameter='Freq' valuestring='generic'
PARAMETER control='MKnob' port='Menu' module='VCF1' parameter='Mode' valuestring='generic'
PARAMETER control='MKnob' port='Aux1' module='VCF1' parameter='FMDpt' valuestring='generic'
PARAMETER control='MKnob' port='Menu1' module='VCF1' parameter='FMSrc' valuestring='generic'
PARAMETER control='MKnob' port='Aux2' module='VCF1' parameter='FM2Dpt' valuestring='generic'
PARAMETER control='MKnob' port='Menu2' module='VCF1' parameter='FM2Src' valuestring='generic'
PROPERTY control='MKnob' name='touchSelect' id='0' value='NO'
PROPERTY control='MKnob' name='TextSize' id='0' value='11.00'
CONTROL type='Label' name='MKnob_Label' bounds='0 98 96 12' parent='MKnob' layerMask='ffffffff'
PROPERTY control='MKnob_Label' name='labeltext' id='0' value='Cutoff'
)";
    std::string first;
    {
        MultiKnobEditor e;
        e.viewMan.clearControls();
        e.viewMan.skin().parseScriptText(script, 1, nullptr);
        first = e.viewMan.skin().writeSetupWithResources();
    }
    BOOST_TEST(first.find("CONTROL type='MultiKnob' name='MKnob'") != std::string::npos);
    BOOST_TEST(first.find("PARAMETER control='MKnob' port='Menu2' module='VCF1' parameter='FM2Src'")
        != std::string::npos);
    MultiKnobEditor again;
    again.viewMan.clearControls();
    again.viewMan.skin().parseScriptText(first.c_str(), 1, nullptr);
    BOOST_TEST(again.viewMan.skin().writeSetupWithResources() == first);
    auto* knob = dynamic_cast<KT_View_MultiKnob*>(
        findControlByName(again.viewMan.getRootControl(), "MKnob"));
    BOOST_REQUIRE(knob != nullptr);
    const ParameterInfo* menu2 = knob->getParamInfo(KT_View_MultiKnob::kMenu2Port);
    BOOST_REQUIRE(menu2 != nullptr);
    BOOST_TEST(menu2->ParamID == again.fm2Src);
    BOOST_TEST(knob->getNumMenuNames(KT_View_MultiKnob::kMenu2Port) == 4);
    BOOST_TEST(!knob->isTouchSelect());
    BOOST_TEST(knob->getTextSize() == 11.f);
    // The label shows the "Menu" value's name.
    BOOST_TEST(KT_ControlLabel(*knob).getLabelText() == std::string("Low"));
}

BOOST_AUTO_TEST_CASE(the_edit_menu_toggles_touch_select)
{
    MultiKnobEditor e;
    e.viewMan.setEditMode(true);
    for (const bool expected : { false, true }) {
        e.script.chooseText("touchSelect");
        e.viewMan.eventRouter().handleMouseDown(kMultiKnobMiddle, kMultiKnobTestContext);
        e.viewMan.eventRouter().handleMouseUp(kMultiKnobMiddle);
        BOOST_TEST(e.knob->isTouchSelect() == expected);
    }
    BOOST_REQUIRE(e.script.shown.size() == 2u);
    BOOST_TEST(e.script.shown[0].back() == "touchSelect (65541) [x]");
    BOOST_TEST(e.script.shown[1].back() == "touchSelect (65541) [ ]");
}

BOOST_AUTO_TEST_SUITE_END()

// The multi-knob without skin graphics as a person sees it at 100 % and 200 %: the main value at
// seven tenths, a positive amount on the left arc and a negative one on the right, the two source
// names on the text row and the "Menu" value's name on the label, on the panes' dark grey.
BOOST_AUTO_TEST_SUITE(MultiKnobGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_multi_knob_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c :
        { Case { 1.f, "multi-knob-100.png" }, Case { 2.f, "multi-knob-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            MultiKnobEditor e;
            e.addGreyLabel(*e.knob);
            e.bindAll();
            e.setValue(e.freq, 90.f);
            e.setValue(e.mode, 1.f);
            e.setValue(e.fmDpt, 60.f);
            e.setValue(e.fmSrc, 2.f);
            e.setValue(e.fm2Dpt, -35.f);
            e.setValue(e.fm2Src, 1.f);
            // The knob at (50, 40) and its label, with a margin of 8 units (the origin is in
            // pixels).
            const KT_Rect area { 42.f, 32.f, 112.f, 124.f };
            KT_AGG_Context context(
                int(std::lround(area.w * c.scale)), int(std::lround(area.h * c.scale)));
            ZarnGolden::paintPaneBackdrop(context, area, c.scale);
            e.knob->drawTree(context, area, false);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
