// The linear slider and the sixteen-fader box: how presses, drags and the wheel map to values,
// the default and return-to-zero gestures, the discrete press mapping, the value bar, the layer
// selection of attached panes, the fader box's cells and highlighted step, and the skin lines.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Values/KT_View_Slider.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace SliderTests {

using boost::test_tools::tolerance;

/** Records the filled rectangles and their colours. */
class BarContext : public KT_Context {
public:
    bool isValid() const override { return true; }
    void fillRect(const KT_Rect& r) override
    {
        fills.push_back(r);
        colours.push_back(getPaint() != nullptr ? getPaint()->getPacked() : 0u);
    }
    void frameRect(const KT_Rect& r, float width) override { frames.push_back(r); }
    std::vector<KT_Rect> fills;
    std::vector<uint32_t> colours;
    std::vector<KT_Rect> frames;
};

/** A handle graphic of a given size that keeps where it was drawn. */
class HandleGraphic : public KT_Graphic {
public:
    HandleGraphic(KT_ViewMan* viewMan, float width, float height)
        : KT_Graphic(viewMan, 0)
    {
        setName("TestHandle");
        setWidth(width);
        setHeight(height);
    }
    void draw(
        KT_Context*, const KT_Rect& rect, float, float, float, KT_Colour*, KT_Colour*) override
    {
        drawnAt.push_back(rect);
    }
    std::vector<KT_Rect> drawnAt;
};

/**
 * A module "SEQ" with "Wide" 0..127 (default 64), "Unit" 0..1 (default 0.25), "Pole" -1..1
 * (default 0), "Mode" discrete 0..4 (default 2), "Flat" 5..5, the meter "Step" -100..100, the
 * hidden "Secret" and the faders "F1" .. "F16"; one slider (or fader box) on the root pane in play
 * mode.
 */
struct SliderRig {
    SliderRig()
    {
        module = e.audio.addModule("SEQ", "Sequencer");
        wide = e.add(module, "Wide", KT_PARAM_CONTINUOUS, 0.f, 127.f, 64.f);
        unit = e.add(module, "Unit", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.25f);
        pole = e.add(module, "Pole", KT_PARAM_CONTINUOUS, -1.f, 1.f, 0.f);
        mode = e.add(module, "Mode", KT_PARAM_DISCRETE, 0.f, 4.f, 2.f);
        flat = e.add(module, "Flat", KT_PARAM_CONTINUOUS, 5.f, 5.f, 5.f);
        step = e.add(module, "Step", KT_PARAM_METER, -100.f, 100.f, 0.f, 0);
        secret = e.add(
            module, "Secret", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, KT_PF_Automatable | KT_PF_Hidden);
        for (int32_t& fader : faders)
            fader = e.add(module, ("F" + std::to_string(&fader - faders + 1)).c_str(),
                KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.5f);
        e.open(600.f, 400.f);
    }
    KT_View_Slider* slider(const KT_Rect& bounds, int32_t parameter, bool vertical = true)
    {
        auto* s = dynamic_cast<KT_View_Slider*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "Slider", bounds));
        BOOST_REQUIRE(s != nullptr);
        s->setVertical(vertical);
        e.place(s);
        if (parameter >= 0)
            BOOST_REQUIRE(s->connectParameterPort(0, e.view.getParameterInfo(parameter, false)));
        e.view.events.clear();
        return s;
    }
    KT_View_FaderBox* faderBox(const KT_Rect& bounds)
    {
        auto* box = dynamic_cast<KT_View_FaderBox*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "FaderBox16", bounds));
        BOOST_REQUIRE(box != nullptr);
        e.place(box);
        return box;
    }
    KT_View_Pane* pane(const char* name, int32_t layers, float x)
    {
        auto* p = dynamic_cast<KT_View_Pane*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "Pane", { x, 300.f, 40.f, 40.f }));
        BOOST_REQUIRE(p != nullptr);
        p->setName(name);
        while (p->getNumLayers() < layers)
            p->addLayer();
        e.viewMan.getRootPane()->addChildControl(p, ViewManTest::kEveryLayer, false);
        return p;
    }
    size_t undoRecords() const
    {
        size_t n = 0;
        for (const auto& group : e.viewMan.undoHistory().getSteps())
            n += group->size();
        return n;
    }
    void press(const KT_Point& p, uint32_t modifiers = 0)
    {
        e.viewMan.eventRouter().handleMouseDown(p, modifiers);
    }
    void drag(const KT_Point& p) { e.viewMan.eventRouter().handleMouseDrag(p); }
    void release(const KT_Point& p) { e.viewMan.eventRouter().handleMouseUp(p); }

    ViewRig::ControlTestEditor e;
    int32_t module = 0, wide = 0, unit = 0, pole = 0, mode = 0, flat = 0, step = 0, secret = 0;
    /** "F1" .. "F16", continuous 0..1 at 0.5. */
    int32_t faders[16] {};
};

} // namespace SliderTests

using namespace SliderTests;

BOOST_AUTO_TEST_SUITE(Slider)

BOOST_AUTO_TEST_CASE(presses_and_drags_map_the_mouse_to_values)
{
    struct Case {
        const char* what;
        bool vertical;
        int32_t which; ///< 0 Wide 0..127 (at 64), 1 Unit 0..1 (at 0.25)
        float length; ///< along the axis
        uint32_t modifiers;
        KT_Point at, to;
        float afterPress, afterDrag;
    };
    // Vertical 103 high on 0..127: the scale is 1 unit per pixel. Horizontal 103 wide on 0..127
    // without a handle: a press sets the whole number under the mouse, 127 x (x - 50) / 103.
    // 200 pixels on 0..1: the value under the mouse in hundredths. Shift: 0.01 per pixel.
    const Case cases[] = {
        { "vertical drags relatively", true, 0, 103.f, 0, { 62.f, 120.f }, { 62.f, 110.f }, 64.f,
            74.f },
        { "vertical drag down lowers", true, 0, 103.f, 0, { 62.f, 60.f }, { 62.f, 80.f }, 64.f,
            44.f },
        { "horizontal press beside the handle jumps to a whole value", false, 0, 103.f, 0,
            { 75.75f, 60.f }, { 101.5f, 60.f }, 32.f, 64.f },
        { "200 pixels for 0..1 set hundredths under the mouse", true, 1, 200.f, 0, { 62.f, 150.f },
            { 62.f, 116.666f }, 0.25f, 0.67f },
        { "hundredths even from a press on the handle", true, 1, 200.f, 0, { 62.f, 200.f },
            { 62.f, 110.f }, 0.25f, 0.7f },
        { "shift moves 0.01 per pixel and the press sets nothing", true, 0, 103.f,
            KT_View_Slider::kShift, { 62.f, 100.f }, { 62.f, 70.f }, 64.f, 64.3f },
        { "shift is clamped at the maximum", true, 1, 103.f, KT_View_Slider::kShift,
            { 62.f, 100.f }, { 62.f, 0.f }, 0.25f, 1.f },
        { "shift on a short horizontal range follows x", false, 1, 103.f, KT_View_Slider::kShift,
            { 60.f, 60.f }, { 40.f, 60.f }, 0.25f, 0.05f },
        { "shift beside the handle of a long range is a straight press", false, 0, 103.f,
            KT_View_Slider::kShift, { 75.75f, 60.f }, { 75.75f, 60.f }, 32.f, 32.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SliderRig r;
            const int32_t parameter = c.which == 0 ? r.wide : r.unit;
            const KT_Rect bounds = c.vertical ? KT_Rect { 50.f, 50.f, 24.f, c.length }
                                              : KT_Rect { 50.f, 50.f, c.length, 24.f };
            KT_View_Slider* s = r.slider(bounds, parameter, c.vertical);
            r.press(c.at, c.modifiers);
            BOOST_TEST(s->getSliderValue() == c.afterPress, tolerance(1e-4f));
            r.drag(c.to);
            r.release(c.to);
            BOOST_TEST(s->getSliderValue() == c.afterDrag, tolerance(1e-4f));
            BOOST_TEST(r.e.value(parameter) == c.afterDrag, tolerance(1e-4f));
            const std::string p = std::to_string(parameter);
            BOOST_REQUIRE(!r.e.view.events.empty());
            BOOST_TEST(r.e.view.events.front() == "begin " + p);
            BOOST_TEST(r.e.view.events.back() == "end " + p);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_horizontal_press_on_the_handle_drags_relatively)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 103.f, 24.f }, r.wide, false);
    // 12 x 24 graphic on a 24-high slider: a handle 12 wide over 91 pixels of travel.
    auto* handle = new HandleGraphic(&r.e.viewMan, 12.f, 24.f);
    r.e.viewMan.graphics().add(handle);
    s->setGraphic(handle, KT_View_Slider::kSliderHandle);
    s->updateHandleRect();
    const KT_Rect h = s->getHandleRect();
    BOOST_TEST(h.w == 12.f);
    BOOST_TEST(h.x == 50.f + 91.f * 64.f / 127.f, tolerance(1e-4f));
    const KT_Point inside { h.x + 6.f, 60.f };
    BOOST_TEST(s->isPointInHandle(inside));
    BOOST_TEST(s->isPointInHandle({ h.x + h.w, h.y + h.h })); // edges count
    r.press(inside);
    BOOST_TEST(s->isHandleGrabbed());
    BOOST_TEST(!s->isStraight());
    BOOST_TEST(s->getSliderValue() == 64.f);
    r.drag({ inside.x + 5.f, 60.f });
    r.release({ inside.x + 5.f, 60.f });
    // 127 over 91 pixels: 127 <= 1.5 x 91, one unit per pixel.
    BOOST_TEST(s->getSliderValue() == 69.f, tolerance(1e-4f));
}

BOOST_AUTO_TEST_CASE(the_drag_scale_follows_the_range_over_the_travel)
{
    struct Case {
        int32_t which;
        float height;
        float expected;
    };
    // Travel 103: 127 fits within 1.5 x 103 (1); 0..1 needs 1/200; -1..1 (2) 1/100; a travel of
    // 0 (all insets) has nothing to scale by (1).
    const Case cases[] = {
        { 0, 103.f, 1.f },
        { 1, 103.f, 1.f / 200.f },
        { 2, 103.f, 1.f / 100.f },
        { 0, 32.f, 5.f },
        { 0, 20.f, 5.f },
        { 0, 8.f, 20.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.which << " on " << c.height)
        {
            SliderRig r;
            const int32_t parameter = c.which == 0 ? r.wide : c.which == 1 ? r.unit : r.pole;
            KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, c.height }, parameter);
            BOOST_TEST(s->getDragScale() == c.expected, tolerance(1e-5f));
        }
    }
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 20.f }, r.wide);
    s->setProperty("topInset", 0, "10");
    s->setProperty("bottomInset", 0, "10");
    BOOST_TEST(s->innerRect().h == 0.f);
    BOOST_TEST(s->getDragScale() == 1.f);
    BOOST_TEST(s->valueFromPoint({ 60.f, 60.f }) >= 0.f);
}

BOOST_AUTO_TEST_CASE(the_wheel_steps_by_the_range_and_the_order)
{
    struct Case {
        const char* what;
        int32_t which; ///< 0 Wide at 64, 1 Unit at 0.25, 2 Mode at 2
        uint32_t modifiers;
        bool upsideDown;
        bool rtz;
        int32_t delta;
        float expected;
    };
    const Case cases[] = {
        { "0..1 steps 0.01", 1, 0, false, false, 1, 0.26f },
        { "0..127 steps 1", 0, 0, false, false, 1, 65.f },
        { "0..127 with shift steps 0.01", 0, KT_View_Slider::kShift, false, false, 1, 64.01f },
        { "down lowers", 0, 0, false, false, -1, 63.f },
        { "upside down reverses", 0, 0, true, false, 1, 63.f },
        { "a discrete slider steps 1", 2, 0, false, false, -1, 1.f },
        { "wantRTZ ignores the wheel", 0, 0, false, true, 1, 64.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SliderRig r;
            const int32_t parameter = c.which == 0 ? r.wide : c.which == 1 ? r.unit : r.mode;
            KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, parameter);
            s->setUpsideDown(c.upsideDown);
            if (c.rtz)
                s->setProperty("wantRTZ", 0, "YES");
            r.e.viewMan.eventRouter().handleMouseWheel({ 62.f, 100.f }, c.modifiers, c.delta);
            BOOST_TEST(s->getSliderValue() == c.expected, tolerance(1e-4f));
            BOOST_TEST(r.e.value(parameter) == c.expected, tolerance(1e-4f));
        }
    }
}

BOOST_AUTO_TEST_CASE(control_click_double_click_and_rtz_set_the_default)
{
    struct Case {
        const char* what;
        int32_t gesture; ///< 0 control-click, 1 double click, 2 drag with wantRTZ
    };
    const Case cases[] = { { "control-click", 0 }, { "double click", 1 }, { "wantRTZ", 2 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SliderRig r;
            KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.wide);
            const float off = 100.f;
            r.e.setValue(r.wide, off);
            BOOST_REQUIRE(s->getSliderValue() == 100.f);
            const size_t before = r.undoRecords();
            if (c.gesture == 0) {
                r.press({ 62.f, 100.f }, KT_View_Slider::kControl);
            } else if (c.gesture == 1) {
                s->handleDoubleClick({ 62.f, 100.f }, 0);
                // One gesture, one record to take it back.
                BOOST_TEST(r.undoRecords() == before + 1);
                BOOST_TEST(r.e.viewMan.undoHistory().getSteps().back()->at(0).getName()
                    == std::string("Change Parameter"));
            } else {
                s->setProperty("wantRTZ", 0, "YES");
                r.press({ 62.f, 100.f });
                r.drag({ 62.f, 90.f });
                BOOST_TEST(s->getSliderValue() == 110.f, tolerance(1e-4f));
                r.release({ 62.f, 90.f });
            }
            BOOST_TEST(s->getSliderValue() == 64.f);
            BOOST_TEST(r.e.value(r.wide) == 64.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_discrete_press_sets_the_whole_value_under_the_mouse)
{
    struct Case {
        float aboveBottom;
        bool upsideDown;
        float expected;
    };
    // Inner rectangle y 52..152 (insets 2): n = height above the bottom / 100, value =
    // trunc(5 n), held to 0..4.
    const Case cases[] = {
        { 10.f, false, 0.f },
        { 30.f, false, 1.f },
        { 100.f, false, 4.f },
        { 150.f, false, 4.f },
        { -20.f, false, 0.f },
        { 10.f, true, 4.f },
        { 70.f, true, 1.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.aboveBottom << (c.upsideDown ? " upside down" : ""))
        {
            SliderRig r;
            KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 104.f }, r.mode);
            s->setProperty("topInset", 0, "2");
            s->setProperty("bottomInset", 0, "2");
            s->setUpsideDown(c.upsideDown);
            BOOST_TEST(s->isDiscrete());
            const KT_Point p { 62.f, 152.f - c.aboveBottom };
            BOOST_TEST(s->valueFromPoint(p) == c.expected);
            // Directly on the slider: a point beyond its bounds is still a press of its own.
            BOOST_TEST(s->handleMouseDown(p, 0));
            BOOST_TEST(s->isStraight());
            s->handleMouseUp(p, 0);
            BOOST_TEST(r.e.value(r.mode) == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_value_name_table_is_read_within_its_bounds)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.mode);
    BOOST_TEST(s->getNumValueNames() == 5);
    // Free the formatter: the names are the text.
    s->getPort(0)->valueToString = nullptr;
    char text[64];
    const float values[] = { 0.f, 4.f, 9.f, -3.f };
    for (float v : values) {
        BOOST_TEST_CONTEXT(v)
        {
            s->setParameterValue(0, &v);
            s->valueNameText(text, sizeof(text));
            char expected[64];
            if (v >= 0.f && v <= 4.f)
                r.e.view.getParameterText(r.mode, &v, expected, sizeof(expected));
            else
                std::snprintf(expected, sizeof(expected), "%d", int(v));
            BOOST_TEST(std::string(text) == std::string(expected));
        }
    }
    // A press posts the value's text to the info line.
    r.press({ 62.f, 60.f });
    r.release({ 62.f, 60.f });
    BOOST_TEST(KT_PortValues(*s).getInfoText().find("Mode: ") == 0u);
}

BOOST_AUTO_TEST_CASE(hovering_shows_the_value_unless_the_parameter_is_hidden)
{
    struct Case {
        const char* what;
        int32_t which; ///< 0 Wide, 1 Mode, 2 a hidden parameter
        bool follows;
        const char* infoStart;
    };
    const Case cases[] = {
        { "continuous", 0, true, "Wide: 64" },
        { "discrete", 1, true, "Mode: " },
        { "hidden", 2, false, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SliderRig r;
            const int32_t parameter = c.which == 0 ? r.wide : c.which == 1 ? r.mode : r.secret;
            KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, parameter);
            BOOST_TEST(s->mouseEnter({ 60.f, 60.f }) == c.follows);
            BOOST_TEST(KT_PortValues(*s).getInfoText().rfind(c.infoStart, 0) == 0u);
            if (!c.follows)
                BOOST_TEST(KT_PortValues(*s).getInfoText().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(an_empty_range_takes_no_value_and_draws_at_the_start)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.flat);
    auto* handle = new HandleGraphic(&r.e.viewMan, 24.f, 10.f);
    r.e.viewMan.graphics().add(handle);
    s->setGraphic(handle, KT_View_Slider::kSliderHandle);
    BOOST_TEST(s->getNormalizedPosition() == 0.f);
    BOOST_TEST(s->getDragScale() == 1.f);
    BOOST_TEST(s->valueFromPoint({ 62.f, 60.f }) == 5.f);
    r.press({ 62.f, 60.f });
    r.drag({ 62.f, 10.f });
    r.release({ 62.f, 10.f });
    r.e.viewMan.eventRouter().handleMouseWheel({ 62.f, 100.f }, 0, 1);
    s->handleDoubleClick({ 62.f, 60.f }, 0);
    BOOST_TEST(r.e.performed().empty());
    BOOST_TEST(r.e.value(r.flat) == 5.f);
    BarContext context;
    s->draw(context);
    BOOST_REQUIRE(!handle->drawnAt.empty());
    // The handle sits at the minimum's end: the bottom of a vertical slider.
    BOOST_TEST(handle->drawnAt.back().y == 50.f + 103.f - 10.f);
}

BOOST_AUTO_TEST_CASE(the_value_bar_grows_from_the_zero_point)
{
    struct Case {
        bool vertical;
        float value;
        KT_Rect expected;
    };
    // Bounds 50, 50, 24 x 102; the bar's area is 1 inside: 51, 51, 22 x 100 (vertical) and
    // 51, 51, 100 x 22 (horizontal, bounds 102 x 24). Zero of -1..1 is the middle.
    const Case cases[] = {
        { true, 0.5f, { 51.f, 76.f, 22.f, 25.f } },
        { true, -0.5f, { 51.f, 101.f, 22.f, 25.f } },
        { false, 0.5f, { 101.f, 51.f, 25.f, 22.f } },
        { false, -0.5f, { 76.f, 51.f, 25.f, 22.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.vertical ? "vertical " : "horizontal ") << c.value)
        {
            SliderRig r;
            const KT_Rect bounds = c.vertical ? KT_Rect { 50.f, 50.f, 24.f, 102.f }
                                              : KT_Rect { 50.f, 50.f, 102.f, 24.f };
            KT_View_Slider* s = r.slider(bounds, r.pole, c.vertical);
            auto* colour = new KT_NamedColour(&r.e.viewMan, "testBar", 0x11223344u);
            r.e.viewMan.addColour(colour);
            s->setColour(nullptr, KT_View_Slider::kBackground);
            s->setColour(nullptr, KT_View_Slider::kBorder);
            s->setColour(colour, KT_View_Slider::kValue);
            s->setParameterValue(0, &c.value);
            BarContext context;
            s->draw(context);
            BOOST_REQUIRE(context.fills.size() == 1u);
            const KT_Rect& bar = context.fills.front();
            BOOST_TEST(context.colours.front() == 0x11223344u);
            BOOST_TEST(bar.x == c.expected.x, tolerance(1e-4f));
            BOOST_TEST(bar.y == c.expected.y, tolerance(1e-4f));
            BOOST_TEST(bar.w == c.expected.w, tolerance(1e-4f));
            BOOST_TEST(bar.h == c.expected.h, tolerance(1e-4f));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_feedback_meter_is_polled_and_drawn_as_the_bar)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 102.f }, r.wide);
    BOOST_TEST(!s->isTimerEnabled());
    BOOST_REQUIRE(s->connectParameterPort(1, r.e.view.getParameterInfo(r.step, false)));
    BOOST_TEST(s->isTimerEnabled());
    r.e.setValue(r.step, 25.f);
    // A meter value reaching the feedback port is not the slider's value.
    BOOST_TEST(s->getSliderValue() == 64.f);
    s->timer();
    BOOST_TEST(s->getFeedbackValue() == 25.f);
    auto* colour = new KT_NamedColour(&r.e.viewMan, "testBar", 0x11223344u);
    r.e.viewMan.addColour(colour);
    s->setColour(nullptr, KT_View_Slider::kBackground);
    s->setColour(nullptr, KT_View_Slider::kBorder);
    s->setColour(colour, KT_View_Slider::kValue);
    BarContext context;
    s->draw(context);
    BOOST_REQUIRE(context.fills.size() == 1u);
    // The meter's range -100..100 over 100 pixels: the bar rises 12.5 from the middle.
    BOOST_TEST(context.fills.front().y == 88.5f, tolerance(1e-4f));
    BOOST_TEST(context.fills.front().h == 12.5f, tolerance(1e-4f));
    // With feedbackIsValue a press starts from the meter's value.
    s->setProperty("feedbackIsValue", 0, "YES");
    r.press({ 62.f, 100.f });
    r.release({ 62.f, 100.f });
    BOOST_TEST(r.e.value(r.wide) == 25.f);
}

BOOST_AUTO_TEST_CASE(the_value_picks_the_layer_of_the_attached_panes)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.unit);
    KT_View_Pane* four = r.pane("Four", 4, 100.f);
    KT_View_Pane* three = r.pane("Three", 3, 150.f);
    s->setProperty("clientpane", 0, "Four");
    s->setProperty("clientpane", 1, "Three");
    s->setProperty("clientpane", 2, "Nowhere");
    s->setProperty("clientpane", 9, "Four");
    LayerSelectionExtension& layers = s->layerSelection();
    BOOST_TEST(layers.getClient(0) == four);
    BOOST_TEST(layers.getClient(1) == three);
    BOOST_TEST(layers.getClient(2) == nullptr);
    layers.updateLayerCount(true);
    BOOST_TEST(layers.getHighestLayer() == 2);
    struct Step {
        float value;
        int32_t layer;
    };
    // round(2 x share), halves away from zero.
    const Step steps[] = { { 1.f, 2 }, { 0.f, 0 }, { 0.25f, 1 }, { 0.74f, 1 }, { 0.75f, 2 } };
    for (const Step& st : steps) {
        BOOST_TEST_CONTEXT(st.value)
        {
            float v = st.value;
            s->changeParameterValue(0, &v);
            BOOST_TEST(layers.getCurrentLayer() == st.layer);
            BOOST_TEST(four->getCurrentLayer() == st.layer);
            BOOST_TEST(three->getCurrentLayer() == st.layer);
        }
    }
    // Attached again: let go; the remaining pane's four layers count alone.
    BOOST_TEST(layers.attachPane(three, -1));
    BOOST_TEST(layers.getHighestLayer() == 3);
    // A deleted pane is let go by every slider holding it.
    BOOST_TEST(layers.attachPane(three, -1));
    KT_ControlEditing(*three).setDisposeFlag(true, false);
    s->receiveMessage(three, kMsgControlGone, 0, nullptr);
    BOOST_TEST(layers.getClient(0) == four);
    BOOST_TEST(layers.getClient(1) == nullptr);
    BOOST_TEST(layers.getHighestLayer() == 3);
    // Eight slots: a ninth client finds none.
    LayerSelectionExtension full;
    std::vector<KT_View_Pane*> panes;
    for (int i = 0; i < 9; ++i)
        panes.push_back(r.pane(("P" + std::to_string(i)).c_str(), 2, 200.f));
    for (int i = 0; i < 8; ++i)
        BOOST_TEST(full.attachPane(panes[size_t(i)], -1));
    BOOST_TEST(!full.attachPane(panes[8], -1));
    BOOST_TEST(full.attachPane(nullptr, -1));
    for (int i = 0; i < 8; ++i)
        BOOST_TEST(full.getClient(i) == nullptr);
}

BOOST_AUTO_TEST_CASE(a_control_link_listing_finds_the_slider)
{
    struct Case {
        const char* what;
        bool current;
        bool disposed;
    };
    const Case cases[] = { { "listed", false, false }, { "listed and ticked", true, false },
        { "a disposed slider stays out", false, true } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SliderRig r;
            KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.wide);
            KT_ControlEditing(*s).setDisposeFlag(c.disposed, false);
            r.e.viewMan.beginMenu(s, { 0.f, 0.f }, KT_ViewMan::kMenuOwn);
            const int32_t menu = r.e.viewMan.addSubMenu(0, "Linked Control 1", 0, false);
            r.e.viewMan.sendMessage(kObjControl, KT_View_Slider::kMsgListLinkable, menu,
                c.current ? static_cast<KT_ViewControl*>(s) : nullptr);
            const KT_MenuTable& table = r.e.viewMan.menus().getTable();
            const std::vector<int32_t> items = table.itemsOf(menu);
            if (c.disposed) {
                BOOST_TEST(items.empty());
                continue;
            }
            BOOST_REQUIRE(items.size() == 1u);
            const KT_MenuItem* item = table.item(items.front());
            BOOST_REQUIRE(item != nullptr);
            BOOST_TEST(std::string(item->text) == s->getName());
            BOOST_TEST(item->command == menu * 65536 + 16);
            BOOST_TEST(((item->flags & kMenuChecked) != 0) == c.current);
            BOOST_TEST(reinterpret_cast<KT_ViewControl*>(intptr_t(item->data)) == s);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_edit_menu_toggles_direction_order_and_formatter)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.wide);
    struct Case {
        const char* text;
        bool vertical, upsideDown;
    };
    const Case cases[] = { { "vertical", false, false }, { "upsideDown", false, true },
        { "vertical", true, true } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.text)
        {
            r.e.script.chooseText(c.text);
            s->buildEditMenu({ 60.f, 60.f }, true);
            BOOST_TEST(s->isVertical() == c.vertical);
            BOOST_TEST(s->isUpsideDown() == c.upsideDown);
        }
    }
    KT_ValueToStringObject* percent = r.e.viewMan.findValueToString("percent");
    BOOST_REQUIRE(percent != nullptr);
    r.e.script.chooseText("percent");
    s->buildEditMenu({ 60.f, 60.f }, true);
    BOOST_TEST(s->getPort(0)->valueToString == percent);
    // "Attach Pane" lists the containers of two or more layers; a choice toggles the pane.
    KT_View_Pane* pages = r.pane("Pages", 3, 100.f);
    r.pane("Single", 1, 150.f);
    for (bool attached : { true, false }) {
        BOOST_TEST_CONTEXT(attached)
        {
            r.e.script.chooseText("Pages");
            s->buildEditMenu({ 60.f, 60.f }, true);
            const std::vector<std::string>& lines = r.e.script.shown.back();
            bool single = false;
            for (const std::string& line : lines)
                single = single || line.find("Single") != std::string::npos;
            BOOST_TEST(!single);
            BOOST_TEST((s->layerSelection().getClient(0) == pages) == attached);
        }
    }
}

BOOST_AUTO_TEST_CASE(skin_lines_read_back_to_the_same_bytes)
{
    SliderRig r;
    KT_View_Slider* plain = r.slider({ 50.f, 50.f, 24.f, 103.f }, r.wide);
    std::string fresh;
    plain->appendControlLines(fresh);
    plain->appendPropertyLines(fresh);
    // Construction values are the defaults: no descriptor line for a new slider.
    BOOST_TEST(fresh.find("Inset") == std::string::npos);
    BOOST_TEST(fresh.find("name='direction' id='0' value='vertical'") != std::string::npos);
    BOOST_TEST(fresh.find("name='order'") == std::string::npos);

    r.pane("Pages", 3, 100.f);
    KT_View_Slider* a = r.slider({ 100.f, 50.f, 103.f, 24.f }, r.unit, false);
    a->setName("Source");
    a->setUpsideDown(true);
    a->setProperty("leftInset", 0, "3");
    a->setProperty("bottomInset", 0, "16");
    a->setProperty("wantRTZ", 0, "YES");
    a->setProperty("clientpane", 0, "Pages");
    std::string lines;
    a->appendControlLines(lines);
    a->appendPropertyLines(lines);
    BOOST_TEST(lines.find("name='direction' id='0' value='horizontal'") != std::string::npos);
    BOOST_TEST(lines.find("name='order' id='0' value='upsideDown'") != std::string::npos);
    BOOST_TEST(lines.find("name='clientpane' id='0' value='Pages'") != std::string::npos);

    KT_View_Slider* b = r.slider({ 100.f, 50.f, 103.f, 24.f }, r.unit, true);
    a->setName("Old");
    b->setName("Source");
    ViewManTest::applyPropertyLines(*b, lines, "Source");
    std::string again;
    b->appendControlLines(again);
    b->appendPropertyLines(again);
    BOOST_TEST(again == lines);
}

BOOST_AUTO_TEST_CASE(a_copy_keeps_direction_and_order)
{
    SliderRig r;
    KT_View_Slider* s = r.slider({ 50.f, 50.f, 103.f, 24.f }, r.wide, false);
    s->setUpsideDown(true);
    KT_ViewControl* copy = s->clone(false, nullptr, 0.f, 40.f);
    auto* slider = dynamic_cast<KT_View_Slider*>(copy);
    BOOST_REQUIRE(slider != nullptr);
    BOOST_TEST(!slider->isVertical());
    BOOST_TEST(slider->isUpsideDown());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(FaderBox)

BOOST_AUTO_TEST_CASE(the_highlighted_step_wraps_by_the_fader_count)
{
    struct Case {
        float value;
        int32_t step;
    };
    // trunc(v) modulo 16, the remainder keeping the sign: negative steps light nothing.
    const Case cases[] = { { 17.f, 1 }, { -1.f, -1 }, { 15.9f, 15 }, { 32.f, 0 }, { 3.f, 3 },
        { -17.f, -1 }, { 1e30f, -1 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.value)
        {
            SliderRig r;
            KT_View_FaderBox* box = r.faderBox({ 10.f, 10.f, 161.f, 103.f });
            BOOST_REQUIRE(box->connectParameterPort(0, r.e.view.getParameterInfo(r.step, false)));
            r.e.setValue(r.step, c.value);
            box->timer();
            BOOST_TEST(box->getHighlightedStep() == c.step);
        }
    }
}

BOOST_AUTO_TEST_CASE(presses_set_the_fader_under_the_mouse_and_gaps_hit_nothing)
{
    // Bounds 10, 10, 162 x 102: cells 10 wide (160 / 16) less the 1 gap, from x = 11.5, y 11..111.
    struct Case {
        const char* what;
        KT_Point at;
        int32_t fader; ///< -1: nothing changes
        float value;
    };
    const Case cases[] = {
        { "first fader, three quarters up", { 12.f, 36.f }, 0, 0.75f },
        { "second fader at the top", { 22.f, 11.f }, 1, 1.f },
        { "last fader at the bottom edge", { 165.f, 111.f }, 15, 0.f },
        { "the gap between faders 1 and 2", { 21.f, 36.f }, -1, 0.f },
        { "left of the first cell", { 11.f, 36.f }, -1, 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SliderRig r;
            KT_View_FaderBox* box = r.faderBox({ 10.f, 10.f, 162.f, 102.f });
            for (int32_t port = 1; port <= 16; ++port)
                BOOST_REQUIRE(box->connectParameterPort(
                    port, r.e.view.getParameterInfo(r.faders[port - 1], false)));
            BOOST_TEST(box->faderAt(c.at) == c.fader);
            r.e.view.events.clear();
            r.press(c.at);
            r.release(c.at);
            if (c.fader < 0) {
                BOOST_TEST(r.e.performed().empty());
            } else {
                const int32_t parameter = r.faders[c.fader];
                BOOST_TEST(r.e.value(parameter) == c.value, tolerance(1e-4f));
                BOOST_TEST(box->getFaderValue(c.fader) == c.value, tolerance(1e-4f));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_lit_low_bar_stays_one_unit_high)
{
    SliderRig r;
    KT_View_FaderBox* box = r.faderBox({ 10.f, 10.f, 162.f, 102.f });
    BOOST_REQUIRE(box->connectParameterPort(0, r.e.view.getParameterInfo(r.step, false)));
    r.e.setValue(r.step, 2.f);
    box->timer();
    auto* value = new KT_NamedColour(&r.e.viewMan, "testValue", 0x00FF00FFu);
    auto* hilite = new KT_NamedColour(&r.e.viewMan, "testHilite", 0xFF0000FFu);
    r.e.viewMan.addColour(value);
    r.e.viewMan.addColour(hilite);
    box->setColour(nullptr, KT_View_FaderBox::kBackground);
    box->setColour(nullptr, KT_View_FaderBox::kBorder);
    box->setColour(value, KT_View_FaderBox::kValue);
    box->setColour(hilite, KT_View_FaderBox::kHilite);
    BarContext context;
    box->draw(context);
    BOOST_REQUIRE(context.fills.size() == 16u);
    for (size_t i = 0; i < 16; ++i) {
        BOOST_TEST_CONTEXT(i)
        {
            BOOST_TEST(context.colours[i] == (i == 2 ? 0xFF0000FFu : 0x00FF00FFu));
            BOOST_TEST(context.fills[i].h == (i == 2 ? 1.f : 0.f));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_direction_reads_back_and_turns_the_cells)
{
    SliderRig r;
    KT_View_FaderBox* box = r.faderBox({ 10.f, 10.f, 162.f, 102.f });
    box->setProperty("direction", 0, "horizontal");
    BOOST_TEST(!box->isVertical());
    // Stacked: cell 1 starts one sixteenth of 100 lower.
    const KT_Rect cell = box->cellRect(1);
    BOOST_TEST(cell.y == 11.f + 0.5f + 100.f / 16.f, tolerance(1e-4f));
    BOOST_TEST(cell.w == 160.f);
    std::string lines;
    box->appendControlLines(lines);
    BOOST_TEST(lines.find("name='direction' id='0' value='horizontal'") != std::string::npos);
    r.e.script.chooseText("vertical");
    box->buildEditMenu({ 20.f, 20.f }, true);
    BOOST_TEST(box->isVertical());
}

BOOST_AUTO_TEST_SUITE_END()
