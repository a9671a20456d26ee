// The meta XY pad: its travel steps follow the range of the last parameter bound to an axis; a
// drag moves every bound parameter by the same amount inside its own range as one gesture (one
// undo step), fine with shift and mirrored on ports 2 and 4 with alt; display mode 2 takes only
// presses on its handle; double clicks set defaults or toggle the width; the wheel moves the Y
// parameters; the edit menu sets the mode, the axis formatters and binds the selection; the pad's
// settings survive its skin lines, and the pan-width display shows the range it stands for.

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Values/KT_View_MetaXY.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace MetaXYTests {

constexpr float kTol = 1e-4f;
const KT_Point kCentre { 114.f, 114.f };

/** An editor in play mode with a 28 x 28 pad at (100, 100) and the parameters a test adds to
 *  module "VCF1" (each automatable, its default the value it starts at). */
struct PadRig {
    PadRig() { module = e.audio.addModule("VCF1", "Filter"); }
    int32_t param(const char* name, float lo, float hi, float value)
    {
        return e.add(module, name, KT_PARAM_CONTINUOUS, lo, hi, value);
    }
    void open()
    {
        e.open(400.f, 300.f);
        pad = new KT_View_MetaXY(&e.viewMan, { 100.f, 100.f, 28.f, 28.f });
        e.place(pad);
    }
    void bind(int32_t port, int32_t parameter)
    {
        BOOST_REQUIRE(pad->connectParameterPort(port, e.view.getParameterInfo(parameter, false)));
    }
    /** Press at the centre (or `from`), drag by dx, dy (y down) in two steps, release. */
    void drag(float dx, float dy, uint32_t modifiers, KT_Point from = kCentre)
    {
        e.viewMan.eventRouter().handleMouseDown(from, modifiers);
        e.viewMan.eventRouter().handleMouseDrag({ from.x + dx * 0.5f, from.y + dy * 0.5f });
        e.viewMan.eventRouter().handleMouseDrag({ from.x + dx, from.y + dy });
        e.viewMan.eventRouter().handleMouseUp({ from.x + dx, from.y + dy });
    }

    ViewRig::ControlTestEditor e;
    int32_t module = 0;
    KT_View_MetaXY* pad = nullptr;
};

/** The PROPERTY lines of a text as (name, id, value). */
struct PropertyLine {
    std::string name;
    int32_t id;
    std::string value;
};
std::vector<PropertyLine> propertyLines(const std::string& text)
{
    static const std::regex line(
        R"(PROPERTY control='[^']*' name='([^']*)' id='(\d+)' value='([^']*)')");
    std::vector<PropertyLine> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it)
        out.push_back({ (*it)[1].str(), std::stoi((*it)[2].str()), (*it)[3].str() });
    return out;
}

std::vector<std::string> namesOf(const std::vector<PropertyLine>& lines)
{
    std::vector<std::string> names;
    for (const PropertyLine& l : lines)
        names.push_back(l.name);
    return names;
}

BOOST_AUTO_TEST_SUITE(MetaXY)

BOOST_AUTO_TEST_CASE(the_travel_step_follows_the_range_of_the_last_parameter_bound)
{
    struct Case {
        float range;
        float stepX;
        float stepY;
    };
    // The axes part in the middle: 2000 gives 10 across but 20 up, 6000 gives 100 and 20.
    const Case cases[] = { { 1.f, 0.04f, 0.04f }, { 10.f, 0.2f, 0.2f }, { 50.f, 0.4f, 0.4f },
        { 100.f, 1.f, 1.f }, { 150.f, 2.f, 2.f }, { 200.f, 4.f, 4.f }, { 600.f, 10.f, 4.f },
        { 2000.f, 10.f, 20.f }, { 3000.f, 50.f, 20.f }, { 6000.f, 100.f, 20.f },
        { 7000.f, 100.f, 100.f }, { 20000.f, 200.f, 200.f } };
    PadRig rig;
    std::vector<int32_t> params;
    for (const Case& c : cases)
        params.push_back(
            rig.param(("R" + std::to_string(int(c.range))).c_str(), 0.f, c.range, 0.f));
    const int32_t discrete = rig.e.add(rig.module, "Mode", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f);
    rig.open();
    for (size_t i = 0; i < params.size(); ++i) {
        BOOST_TEST_CONTEXT("range " << cases[i].range)
        {
            // Port 2 of each axis: any port of the axis sets its step.
            rig.bind(1, params[i]);
            rig.bind(KT_View_MetaXY::kFirstYPort + 1, params[i]);
            BOOST_TEST(rig.pad->getStepX() == cases[i].stepX);
            BOOST_TEST(rig.pad->getStepY() == cases[i].stepY);
        }
    }
    // Freeing a port keeps the step; a refused type changes nothing.
    const float before = rig.pad->getStepX();
    BOOST_TEST(rig.pad->connectParameterPort(1, nullptr));
    BOOST_TEST(rig.pad->getStepX() == before);
    BOOST_TEST(!rig.pad->connectParameterPort(0, rig.e.view.getParameterInfo(discrete, false)));
    BOOST_TEST(!rig.pad->isPortBound(0));
    BOOST_TEST(rig.pad->getStepX() == before);
}

BOOST_AUTO_TEST_CASE(a_drag_moves_every_bound_parameter_alike_in_one_undo_step)
{
    struct Case {
        const char* what;
        uint32_t modifiers;
        float dx;
        float dy; ///< down is positive
        float sensitivityX;
        float x1, x2, y1, y2;
    };
    // X ports 1 and 2: 0..100 at 50 (step 1); Y ports 1 and 2: 0..1 at 0.5 (step 0.04).
    const Case cases[] = {
        { "10 up moves 0..1 by 0.2", 0, 0.f, -10.f, 1.f, 50.f, 50.f, 0.7f, 0.7f },
        { "10 up with shift moves 0..1 by 0.1", 1, 0.f, -10.f, 1.f, 50.f, 50.f, 0.6f, 0.6f },
        { "40 right and 40 up", 0, 40.f, -40.f, 1.f, 70.f, 70.f, 1.f, 1.f },
        { "alt mirrors ports 2 and 4", 8, 20.f, -5.f, 1.f, 60.f, 40.f, 0.6f, 0.4f },
        { "far left stops at the minimum", 0, -400.f, 0.f, 1.f, 0.f, 0.f, 0.5f, 0.5f },
        { "fine right moves a hundredth of the step", 1, 10.f, 0.f, 1.f, 50.1f, 50.1f, 0.5f, 0.5f },
        { "sensitivity 2 doubles the travel", 0, 10.f, 0.f, 2.f, 60.f, 60.f, 0.5f, 0.5f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PadRig rig;
            const int32_t p[4]
                = { rig.param("A", 0.f, 100.f, 50.f), rig.param("B", 0.f, 100.f, 50.f),
                      rig.param("C", 0.f, 1.f, 0.5f), rig.param("D", 0.f, 1.f, 0.5f) };
            rig.open();
            rig.bind(0, p[0]);
            rig.bind(1, p[1]);
            rig.bind(4, p[2]);
            rig.bind(5, p[3]);
            rig.pad->setProperty("controlSensitivityX", 0, std::to_string(c.sensitivityX).c_str());
            rig.drag(c.dx, c.dy, c.modifiers);
            const float expected[4] = { c.x1, c.x2, c.y1, c.y2 };
            for (int i = 0; i < 4; ++i)
                BOOST_TEST(rig.e.value(p[i]) == expected[i], boost::test_tools::tolerance(kTol));
            BOOST_TEST(!rig.pad->isDragging());
            // One step takes the whole drag back.
            BOOST_REQUIRE(rig.e.viewMan.undoHistory().getSteps().size() == 1u);
            rig.e.viewMan.undoHistory().undo();
            for (int i = 0; i < 4; ++i)
                BOOST_TEST(
                    rig.e.value(p[i]) == (i < 2 ? 50.f : 0.5f), boost::test_tools::tolerance(kTol));
        }
    }
}

BOOST_AUTO_TEST_CASE(in_grab_mode_only_a_press_on_the_handle_drags)
{
    struct Case {
        const char* what;
        KT_Point press;
        float expected;
    };
    // The handle graphic is 10 wide: presses up to 5 from the centre take the drag.
    const Case cases[] = {
        { "on the handle", { 116.f, 113.f }, 60.f },
        { "in the corner", { 101.f, 101.f }, 50.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PadRig rig;
            const int32_t a = rig.param("A", 0.f, 100.f, 50.f);
            rig.open();
            rig.bind(0, a);
            std::vector<int> drawn;
            auto* handle = new ViewRig::DrawnFrame(&rig.e.viewMan, "Grab", 0, drawn);
            handle->setWidth(10.f);
            handle->setHeight(10.f);
            rig.e.viewMan.graphics().add(handle);
            rig.pad->setGraphic(handle, KT_View_MetaXY::kGrabGraphic);
            rig.pad->setDisplayMode(KT_View_MetaXY::kModeGrab);
            rig.e.view.events.clear();
            rig.drag(20.f, 0.f, 0, c.press);
            BOOST_TEST(rig.e.value(a) == c.expected, boost::test_tools::tolerance(kTol));
            if (c.expected == 50.f)
                BOOST_TEST(rig.e.performed().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_double_click_sets_defaults_or_toggles_the_width)
{
    struct Case {
        int32_t mode;
        int clicks;
        float pan;
        float width;
    };
    // Pan -100..100 (default 0) at 30, width 0..100 (default 50) at its maximum.
    const Case cases[] = {
        { KT_View_MetaXY::kModeNone, 1, 0.f, 50.f },
        { KT_View_MetaXY::kModePanWidth, 1, 0.f, 0.f },
        { KT_View_MetaXY::kModePanWidth, 2, 0.f, 100.f },
        { KT_View_MetaXY::kModeGrab, 1, 0.f, 50.f },
        { KT_View_MetaXY::kModeNoneToo, 1, 30.f, 100.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("mode " << c.mode << ", " << c.clicks << " clicks")
        {
            PadRig rig;
            const int32_t pan = rig.param("Pan", -100.f, 100.f, 0.f);
            const int32_t width = rig.param("Wid", 0.f, 100.f, 50.f);
            rig.open();
            rig.bind(0, pan);
            rig.bind(KT_View_MetaXY::kFirstYPort, width);
            rig.e.setValue(pan, 30.f);
            rig.e.setValue(width, 100.f);
            rig.pad->setDisplayMode(c.mode);
            for (int i = 0; i < c.clicks; ++i)
                rig.e.viewMan.eventRouter().handleDoubleClick(kCentre, 0);
            BOOST_TEST(rig.e.value(pan) == c.pan, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.e.value(width) == c.width, boost::test_tools::tolerance(kTol));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_wheel_moves_the_y_parameters_only)
{
    struct Case {
        const char* what;
        uint32_t modifiers;
        int32_t delta;
        float y1, y2;
    };
    // Y ports 1 and 2 on 0..1 at 0.5: a notch is one step (0.04), 0.01 with shift.
    const Case cases[] = {
        { "two notches up", 0, 2, 0.58f, 0.58f },
        { "two fine notches", 1, 2, 0.52f, 0.52f },
        { "alt turns port 2 the other way", 8, 1, 0.54f, 0.46f },
        { "far down stops at the minimum", 0, -40, 0.f, 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PadRig rig;
            const int32_t x = rig.param("X", 0.f, 100.f, 50.f);
            const int32_t y1 = rig.param("Y1", 0.f, 1.f, 0.5f);
            const int32_t y2 = rig.param("Y2", 0.f, 1.f, 0.5f);
            rig.open();
            rig.bind(0, x);
            rig.bind(4, y1);
            rig.bind(5, y2);
            rig.e.viewMan.eventRouter().handleMouseWheel(kCentre, c.modifiers, c.delta);
            BOOST_TEST(rig.e.value(x) == 50.f);
            BOOST_TEST(rig.e.value(y1) == c.y1, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.e.value(y2) == c.y2, boost::test_tools::tolerance(kTol));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_grab_handle_fades_back_in_on_the_timer_after_a_drag)
{
    PadRig rig;
    rig.open();
    rig.pad->setDisplayMode(KT_View_MetaXY::kModeGrab);
    rig.pad->mouseDown(kCentre, 0);
    rig.pad->timer();
    BOOST_TEST(rig.pad->getGrabAlpha() == 0.f); // not while dragging
    rig.pad->mouseUp(kCentre, 0);
    rig.pad->timer();
    BOOST_TEST(rig.pad->getGrabAlpha() == 0.58f, boost::test_tools::tolerance(kTol));
    for (int tick = 2; tick <= 6; ++tick)
        rig.pad->timer();
    BOOST_TEST(rig.pad->getGrabAlpha() < 1.f);
    rig.pad->timer();
    BOOST_TEST(rig.pad->getGrabAlpha() == 1.f);
    // Another mode leaves it alone.
    PadRig other;
    other.open();
    other.pad->timer();
    BOOST_TEST(other.pad->getGrabAlpha() == 0.f);
}

BOOST_AUTO_TEST_CASE(the_edit_menu_sets_the_mode_and_the_formatter_of_an_axis)
{
    PadRig rig;
    const int32_t a = rig.param("A", 0.f, 100.f, 50.f);
    rig.open();
    rig.bind(0, a);

    rig.e.script.chooseText("pan width");
    rig.pad->buildEditMenu(kCentre, true);
    BOOST_TEST(rig.pad->getDisplayMode() == KT_View_MetaXY::kModePanWidth);
    // The menu showed the mode of the moment ticked, and both formatter lists.
    BOOST_REQUIRE(!rig.e.script.shown.empty());
    const std::vector<std::string>& lines = rig.e.script.shown.back();
    auto has = [&](const std::string& text, bool ticked = false) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos
                && (!ticked || line.rfind(" [x]") == line.size() - 4))
                return true;
        return false;
    };
    BOOST_TEST(has("no display", true));
    BOOST_TEST(!has("pan width", true));
    BOOST_TEST(has("Value To String X"));
    BOOST_TEST(has("Value To String Y"));
    BOOST_TEST(has("Selection 2 Y"));

    rig.e.script.chooseText("percent");
    rig.pad->buildEditMenu(kCentre, true);
    KT_ValueToStringObject* percent = rig.pad->getAxisFormatter(false);
    BOOST_REQUIRE(percent != nullptr);
    BOOST_TEST(std::string(percent->getName()) == "percent");

    // A drag writes the info line with the axis's formatter.
    rig.drag(10.f, 0.f, 0);
    const float value = rig.e.value(a);
    char text[KT_ValueToStringObject::kTextSize] = {};
    percent->formatValue(
        &rig.e.viewMan, rig.e.view.getParameterInfo(a, false), &value, text, sizeof text);
    BOOST_TEST(KT_PortValues(*rig.pad).getInfoText() == std::string("A: ") + text);
}

BOOST_AUTO_TEST_CASE(selection_2_y_binds_the_first_four_selected_controls)
{
    for (const int selected : { 5, 0 }) {
        BOOST_TEST_CONTEXT(selected << " knobs selected")
        {
            PadRig rig;
            const int32_t x = rig.param("X", 0.f, 100.f, 50.f);
            const int32_t old = rig.param("Old", 0.f, 100.f, 50.f);
            std::vector<int32_t> params;
            for (int i = 0; i < 5; ++i)
                params.push_back(rig.param(("K" + std::to_string(i)).c_str(), 0.f, 10.f, 1.f));
            rig.open();
            rig.bind(0, x);
            rig.bind(KT_View_MetaXY::kFirstYPort, old);
            std::vector<KT_View_Knob*> knobs;
            for (int i = 0; i < 5; ++i) {
                auto* knob = new KT_View_Knob(
                    &rig.e.viewMan, { 10.f + 30.f * float(i), 10.f, 28.f, 28.f });
                rig.e.viewMan.getRootPane()->addChildControl(knob, 0xFFFFFFFFu, false);
                BOOST_REQUIRE(knob->connectParameterPort(
                    0, rig.e.view.getParameterInfo(params[size_t(i)], false)));
                knobs.push_back(knob);
            }
            rig.e.viewMan.setEditingActive(true);
            for (int i = 0; i < selected; ++i)
                rig.e.viewMan.selectControl(knobs[size_t(i)], true);
            rig.e.script.chooseText("Selection 2 Y");
            rig.pad->buildEditMenu(kCentre, true);
            for (int i = 0; i < KT_View_MetaXY::kPortsPerAxis; ++i) {
                const int32_t port = KT_View_MetaXY::kFirstYPort + i;
                if (selected == 0) {
                    BOOST_TEST(!rig.pad->isPortBound(port));
                } else {
                    BOOST_REQUIRE(rig.pad->isPortBound(port));
                    BOOST_TEST(*rig.pad->getPort(port)->parameter == params[size_t(i)]);
                }
            }
            // The X axis keeps its parameter.
            BOOST_REQUIRE(rig.pad->isPortBound(0));
            BOOST_TEST(*rig.pad->getPort(0)->parameter == x);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_settings_survive_the_skin_lines)
{
    struct Case {
        int32_t mode;
        bool ownLines;
    };
    for (const Case& c :
        { Case { KT_View_MetaXY::kModeNone, false }, Case { KT_View_MetaXY::kModeGrab, true } }) {
        BOOST_TEST_CONTEXT("mode " << c.mode)
        {
            PadRig rig;
            rig.open();
            KT_View_MetaXY& a = *rig.pad;
            a.setDisplayMode(c.mode);
            a.setProperty("controlSensitivityX", 0, "2");
            a.setProperty("controlSensitivityY", 0, "3.5");
            a.setProperty("displayLineWidth", 0, "2.25");
            std::string control;
            a.appendControlLines(control);
            const std::vector<std::string> own = namesOf(propertyLines(control));
            const std::vector<std::string> six
                = { "displayMode", "displayLineWidth", "displayPaddingHigh", "displayPaddingSides",
                      "controlSensitivityX", "controlSensitivityY" };
            std::vector<std::string> tail;
            if (own.size() >= six.size())
                tail.assign(own.end() - int(six.size()), own.end());
            BOOST_TEST((tail == six) == c.ownLines);
            for (const std::string& name : six)
                BOOST_TEST((std::count(own.begin(), own.end(), name) != 0) == c.ownLines);

            // A new pad reading every line holds the same settings and writes the same lines.
            std::string all = control;
            a.appendPropertyLines(all);
            auto* b = new KT_View_MetaXY(&rig.e.viewMan, { 100.f, 100.f, 28.f, 28.f });
            rig.e.viewMan.getRootPane()->addChildControl(b, 0xFFFFFFFFu, false);
            b->setName(a.getName());
            for (const PropertyLine& line : propertyLines(all))
                b->setProperty(line.name.c_str(), line.id, line.value.c_str());
            BOOST_TEST(b->getDisplayMode() == c.mode);
            BOOST_TEST(b->getSensitivityX() == 2.f);
            BOOST_TEST(b->getSensitivityY() == 3.5f);
            BOOST_TEST(b->getLineWidth() == 2.25f);
            std::string again;
            b->appendControlLines(again);
            b->appendPropertyLines(again);
            BOOST_TEST(again == all);
        }
    }
}

BOOST_AUTO_TEST_CASE(settings_out_of_reason_are_held_in_range)
{
    struct Case {
        const char* name;
        const char* value;
        float sensitivityX;
        float lineWidth;
        int32_t mode;
    };
    const Case cases[] = {
        { "controlSensitivityX", "nan", 1.f, 1.5f, 0 },
        { "controlSensitivityX", "1e9", 10.f, 1.5f, 0 },
        { "controlSensitivityX", "abc", 1.f, 1.5f, 0 },
        { "sensitivityX", "-inf", 1.f, 1.5f, 0 },
        { "displayLineWidth", "0", 1.f, 0.1f, 0 },
        { "displayLineWidth", "1.234", 1.f, 1.23f, 0 },
        { "displayMode", "7", 1.f, 1.5f, 0 },
        { "displayMode", "3", 1.f, 1.5f, 3 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = " << c.value)
        {
            PadRig rig;
            rig.open();
            rig.pad->setProperty(c.name, 0, c.value);
            BOOST_TEST(rig.pad->getSensitivityX() == c.sensitivityX);
            BOOST_TEST(rig.pad->getLineWidth() == c.lineWidth, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.pad->getDisplayMode() == c.mode);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_pan_width_display_covers_the_range_of_pan_and_width)
{
    struct Case {
        const char* what;
        float pan;
        float width;
        bool left;
        bool middle;
        bool right;
    };
    // Pan -100..100 and width 0..100 on a 28 x 28 pad at (100, 100): the left and right
    // quarters and the middle column.
    const Case cases[] = {
        { "centred, full width: both lines and the fill", 0.f, 100.f, true, true, true },
        { "pan at its maximum: one line at the right", 100.f, 100.f, false, false, true },
        { "pan at its minimum: one line at the left", -100.f, 100.f, true, false, false },
        { "no width: one line in the middle", 0.f, 0.f, false, true, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            PadRig rig;
            const int32_t pan = rig.param("Pan", -100.f, 100.f, 0.f);
            const int32_t width = rig.param("Wid", 0.f, 100.f, 0.f);
            rig.open();
            rig.bind(0, pan);
            rig.bind(KT_View_MetaXY::kFirstYPort, width);
            rig.e.setValue(pan, c.pan);
            rig.e.setValue(width, c.width);
            auto* colour = new KT_NamedColour(&rig.e.viewMan, "PadInfo", 0xFF0000FFu);
            rig.e.viewMan.addColour(colour);
            rig.pad->setColour(colour, KT_View_MetaXY::kDisplayInfoColour);
            rig.pad->setDisplayMode(KT_View_MetaXY::kModePanWidth);
            KT_AGG_Context context(200, 200);
            context.clear();
            context.beginDraw();
            rig.pad->draw(context);
            context.endDraw();
            auto painted = [&](int x0, int x1) {
                int count = 0;
                for (int y = 105; y < 123; ++y)
                    for (int x = x0; x < x1; ++x)
                        count += getContextPixel(&context, x, y) != 0 ? 1 : 0;
                return count > 0;
            };
            BOOST_TEST(painted(100, 103) == c.left);
            BOOST_TEST(painted(113, 115) == c.middle);
            BOOST_TEST(painted(125, 128) == c.right);
            // Nothing outside the pad.
            BOOST_TEST(!painted(0, 99));
            BOOST_TEST(!painted(129, 200));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MetaXYTests
