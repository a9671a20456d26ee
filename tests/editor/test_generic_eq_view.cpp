// The configurable EQ view over test parameters: 25 set values (frequency 0..100, gain -24..24,
// Q 0..100 per band, output gain -36..36) and an "EQ Mode" selector whose value names the test
// chooses. Gestures go through the view manager as synthetic mouse events; drawing goes into an
// offscreen context that keeps the strokes, polygons and circles it was given.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Graphs/KT_GenericEQ_View.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace GenericEqViewTests {

using View = KT_View_GenericEQ_View;

constexpr uint32_t kSecondary = 2;
constexpr uint32_t kAlt = 8;

/** The mode parameter of a rig: its value names, range start, default and current value. */
struct ModeSetup {
    std::vector<std::string> names;
    float minimum = 0.f;
    float defaultValue = 0.f;
    float value = 0.f;
};

ModeSetup fourBands()
{
    return { { "4 Peaks", "LS-Peak-Peak-HS", "LP-BP-BP-HP", "4 Bandpasses" }, 0.f, 0.f, 0.f };
}

/** Keeps what the view draws with. */
class Recorder : public KT_AGG_Context {
public:
    Recorder()
        : KT_AGG_Context(700, 500)
    {
    }
    struct Stroke {
        std::vector<KT_Point> points;
        float alpha;
    };
    struct Circle {
        KT_Point centre;
        float radius;
    };
    void strokePolyline(const KT_Point* points, int count, float width, bool closed) override
    {
        strokes.push_back({ std::vector<KT_Point>(points, points + count),
            getPaint() != nullptr ? getPaint()->getAlpha() : -1.f });
        KT_AGG_Context::strokePolyline(points, count, width, closed);
    }
    void fillPolygon(const KT_Point* points, int count, KT_Shader* shader) override
    {
        polygons.emplace_back(points, points + count);
        KT_AGG_Context::fillPolygon(points, count, shader);
    }
    void fillCircle(const KT_Point& centre, float radius) override
    {
        circles.push_back({ centre, radius });
        KT_AGG_Context::fillCircle(centre, radius);
    }
    void forget()
    {
        strokes.clear();
        polygons.clear();
        circles.clear();
    }
    std::vector<Stroke> strokes;
    std::vector<std::vector<KT_Point>> polygons;
    std::vector<Circle> circles;
};

/** A view at (10, 20) bound to the 25 set parameters and, unless `bindMode` is false, to the
 *  mode; bands at frequencies 10, 35, 60, 85 (then 95), gains 0, Q 25. */
struct Rig {
    explicit Rig(float width = 221.f, float height = 117.f, const ModeSetup& mode = fourBands(),
        bool bindMode = true)
    {
        const int32_t module = ed.audio.addModule("EQ1", "EQ1");
        for (int32_t k = 0; k < View::kMaxBands; ++k)
            ports[k] = ed.add(module, ("F" + std::to_string(k + 1)).c_str(), KT_PARAM_CONTINUOUS,
                0.f, 100.f, k < 4 ? 10.f + 25.f * float(k) : 95.f);
        for (int32_t k = 0; k < View::kMaxBands; ++k)
            ports[View::kGainPort + k] = ed.add(module, ("G" + std::to_string(k + 1)).c_str(),
                KT_PARAM_CONTINUOUS, -24.f, 24.f, 0.f);
        for (int32_t k = 0; k < View::kMaxBands; ++k)
            ports[View::kQPort + k] = ed.add(module, ("Q" + std::to_string(k + 1)).c_str(),
                KT_PARAM_CONTINUOUS, 0.f, 100.f, 25.f);
        ports[View::kOutputGainPort] = ed.add(module, "Out", KT_PARAM_CONTINUOUS, -36.f, 36.f, 0.f);
        modeParameter = ed.add(module, "Mode", KT_PARAM_DISCRETE, mode.minimum,
            mode.minimum + float(mode.names.size()) - 1.f, mode.defaultValue);
        ed.audio.setValueList(modeParameter, mode.names);
        ed.audio.values[size_t(modeParameter)] = mode.value;
        // Two meters, bound only by the cases that poll them.
        meterGain2 = ed.add(module, "MG2", KT_PARAM_METER, -24.f, 24.f, 0.f, 0);
        meterOut = ed.add(module, "MOut", KT_PARAM_METER, -36.f, 36.f, 0.f, 0);
        ed.open(700.f, 500.f);
        eq = new View(&ed.viewMan, { 10.f, 20.f, width, height });
        ed.place(eq);
        for (int32_t p = 0; p < View::kNumSetValues; ++p)
            BOOST_REQUIRE(eq->connectParameterPort(p, ed.view.getParameterInfo(ports[p], false)));
        if (bindMode)
            BOOST_REQUIRE(eq->connectParameterPort(
                View::kModePort, ed.view.getParameterInfo(modeParameter, false)));
    }
    /** A colour of the rig's view manager into slot `slot`. */
    void colour(int32_t slot, uint32_t rgba)
    {
        auto* c = new KT_NamedColour(&ed.viewMan, ("c" + std::to_string(slot)).c_str(), rgba);
        ed.viewMan.addColour(c);
        eq->setColour(c, slot);
    }
    void draw()
    {
        context.forget();
        eq->draw(context);
    }
    float value(int32_t port) { return ed.value(ports[port]); }
    void set(int32_t port, float v) { ed.setValue(ports[port], v); }
    void drag(const KT_Point& from, const KT_Point& to, uint32_t modifiers = 0)
    {
        ed.viewMan.eventRouter().handleMouseDown(from, modifiers);
        ed.viewMan.eventRouter().handleMouseDrag(to);
        ed.viewMan.eventRouter().handleMouseUp(to);
    }
    /** A point inside the view that no handle covers. */
    KT_Point empty() const
    {
        const KT_Rect& b = eq->getBounds();
        return { b.x + 3.f, b.y + b.h - 3.f };
    }
    KT_Point centre(const KT_Rect& r) const { return { r.x + r.w * 0.5f, r.y + r.h * 0.5f }; }
    /** The secondary-button menu at an empty place, choosing the item with `text`. */
    void menu(const char* text)
    {
        ed.script.chooseText(text);
        ed.viewMan.eventRouter().handleMouseDown(empty(), kSecondary);
        ed.viewMan.eventRouter().handleMouseUp(empty());
    }
    std::vector<int32_t> kinds() const
    {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < eq->getBandCount(); ++k)
            out.push_back(eq->getBandKind(k));
        return out;
    }

    ViewRig::ControlTestEditor ed;
    Recorder context;
    View* eq = nullptr;
    int32_t ports[View::kNumSetValues] {};
    int32_t modeParameter = 0;
    int32_t meterGain2 = 0;
    int32_t meterOut = 0;
};

std::string itemLine(const char* text, int32_t item)
{
    return std::string(text) + " (" + std::to_string((item << 16) | View::kMenuGroup) + ")";
}

const std::vector<int32_t> kFallback { 2, 0, 0, 0, 0, 4 };

/** Within `tolerance` of `expected` (absolute: several values sit near 0). */
void checkNear(float actual, float expected, float tolerance)
{
    BOOST_TEST(std::fabs(actual - expected) <= tolerance, actual << " vs " << expected);
}

BOOST_AUTO_TEST_SUITE(GenericEqView)

BOOST_AUTO_TEST_CASE(mode_names_become_layouts_keyed_by_the_mode_value)
{
    struct Case {
        ModeSetup mode;
        std::vector<int32_t> ids;
        std::vector<int32_t> kinds;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        // The first draw shows the mode the parameter holds.
        { { { "4 Peaks", "4 Bandpasses" }, 0.f, 1.f, 1.f }, { 0, 1 }, { 1, 1, 1, 1 },
            { "adding configuration for id 0, 4 Peaks",
                "adding configuration for id 1, 4 Bandpasses", "found eq mode and switched" } },
        // An unknown name has no layout: its mode shows the six bands.
        { { { "LP-BP-BP-HP", "Wide Open", "LS-P-P-P-P-HS" }, 0.f, 1.f, 1.f }, { 0, 2 }, kFallback,
            { "Error: no configuration found for mode: Wide Open.",
                "no matching filter configuration found for mode: 1. will use 6 band as "
                "fallback" } },
        // Keyed by value from a minimum of 3; the current value (4), not the default (3).
        { { { "4 Peaks", "LS-Peak-Peak-HS" }, 3.f, 3.f, 4.f }, { 3, 4 }, { 2, 0, 0, 4 },
            { "addFilterConfigurationForName is called with id 4 and string LS-Peak-Peak-HS" } },
    };
    for (const Case& c : cases) {
        ZarnTest::LogCountScope scope;
        ZarnTest::LogCapture log;
        Rig rig(221.f, 117.f, c.mode);
        BOOST_TEST(rig.kinds() == kFallback);
        rig.draw();
        BOOST_TEST(rig.eq->isFilterConfigurationInitialized());
        std::vector<int32_t> ids;
        for (const auto& configuration : rig.eq->getConfigurations())
            ids.push_back(configuration->id);
        BOOST_TEST(ids == c.ids);
        BOOST_TEST(rig.eq->getModeId() == int32_t(c.mode.value));
        BOOST_TEST(rig.kinds() == c.kinds);
        for (const std::string& line : c.logged)
            BOOST_TEST(log.contains(line), line);
    }
}

BOOST_AUTO_TEST_CASE(mode_values_before_the_first_draw_wait_and_later_ones_switch)
{
    ZarnTest::LogCountScope scope;
    {
        ZarnTest::LogCapture log;
        Rig rig;
        rig.ed.setValue(rig.modeParameter, 3.f);
        BOOST_TEST(log.contains("call ignored, isFilterConfigurationInitialized is false"));
        BOOST_TEST(rig.kinds() == kFallback);
        rig.draw();
        BOOST_TEST(rig.kinds() == (std::vector<int32_t> { 1, 1, 1, 1 }));
        rig.ed.setValue(rig.modeParameter, 1.f);
        BOOST_TEST(rig.eq->getModeId() == 1);
        BOOST_TEST(rig.kinds() == (std::vector<int32_t> { 2, 0, 0, 4 }));
    }
    // Without a mode parameter the view keeps asking and keeps the six bands.
    ZarnTest::LogCapture log;
    Rig unbound(221.f, 117.f, fourBands(), false);
    unbound.draw();
    BOOST_TEST(log.contains("no ports yet?"));
    BOOST_TEST(!unbound.eq->isFilterConfigurationInitialized());
    BOOST_TEST(unbound.kinds() == kFallback);
    BOOST_TEST(unbound.eq->getModeId() == -1);
}

BOOST_AUTO_TEST_CASE(a_mode_item_sets_the_mode_it_shows)
{
    for (const float minimum : { 0.f, 3.f, -2.f }) {
        Rig rig(221.f, 117.f,
            { { "4 Peaks", "LS-Peak-Peak-HS", "LP-BP-BP-HP" }, minimum, minimum, minimum });
        rig.draw();
        rig.ed.view.events.clear();
        rig.menu("LP-BP-BP-HP");
        BOOST_REQUIRE(rig.ed.script.shown.size() == 1u);
        const std::vector<std::string> expected { itemLine("copy", View::kItemCopy),
            itemLine("paste", View::kItemPaste), "-", itemLine("clear", View::kItemClear), "-",
            itemLine("4 Peaks", View::kItemMode), itemLine("LS-Peak-Peak-HS", View::kItemMode),
            itemLine("LP-BP-BP-HP", View::kItemMode) };
        BOOST_TEST(rig.ed.script.shown[0] == expected, boost::test_tools::per_element());
        BOOST_TEST(rig.ed.value(rig.modeParameter) == minimum + 2.f);
        BOOST_TEST(rig.eq->getModeId() == int32_t(minimum) + 2);
        BOOST_TEST(rig.kinds() == (std::vector<int32_t> { 3, 1, 1, 5 }));
    }
}

BOOST_AUTO_TEST_CASE(only_the_first_ten_mode_values_are_used)
{
    ZarnTest::LogCountScope scope;
    ZarnTest::LogCapture log;
    const char* const known[] = { "4 Peaks", "LS-Peak-Peak-HS", "LS-P-P-P-P-HS", "LP-BP-BP-HP",
        "4 Bandpasses", "Panned Bandpasses" };
    ModeSetup mode;
    for (int32_t i = 0; i < 13; ++i)
        mode.names.push_back(known[i % 6]);
    Rig rig(221.f, 117.f, mode);
    rig.draw();
    BOOST_TEST(rig.eq->getConfigurations().size() == size_t(View::kMaxModeTexts));
    BOOST_TEST(rig.eq->getConfigurations().back()->id == View::kMaxModeTexts - 1);
    BOOST_TEST(log.contains("EQ Mode has 13 values; only the first 10 are used"));

    rig.menu("nothing chosen");
    BOOST_REQUIRE(rig.ed.script.shown.size() == 1u);
    size_t modeItems = 0;
    for (const std::string& line : rig.ed.script.shown[0])
        modeItems
            += line.find(" (" + std::to_string((View::kItemMode << 16) | View::kMenuGroup) + ")")
            != std::string::npos;
    BOOST_TEST(modeItems == size_t(View::kMaxModeTexts));

    // A value past the tenth has no layout of its own.
    rig.ed.setValue(rig.modeParameter, 12.f);
    BOOST_TEST(rig.kinds() == kFallback);
}

BOOST_AUTO_TEST_CASE(the_view_scales_with_its_size)
{
    struct Size {
        float w;
        float h;
    };
    // One raised peak (band 1 at frequency 50, 6 dB, Q 0) drawn at three sizes.
    std::vector<std::vector<float>> offsets;
    const Size sizes[] = { { 221.f, 117.f }, { 442.f, 234.f }, { 331.5f, 175.5f } };
    for (const Size& s : sizes) {
        Rig rig(s.w, s.h);
        rig.set(0, 50.f);
        rig.set(View::kGainPort, 6.f);
        rig.set(View::kQPort, 0.f);
        rig.colour(View::kValue, 0xFFFFFFFFu);
        rig.draw();
        const float sx = s.w / 221.f;
        const float sy = s.h / 117.f;
        BOOST_REQUIRE(rig.context.strokes.size() == 1u);
        const auto& curve = rig.context.strokes[0].points;
        BOOST_TEST(curve.size() == size_t(int32_t(101.f * sx)));
        BOOST_TEST(curve[1].x - curve[0].x == 2.f);
        BOOST_TEST(curve[0].x == 10.f + 10.f * sx);
        std::vector<float> off;
        for (const KT_Point& p : curve)
            off.push_back(p.y - rig.eq->baseline());
        // The peak's top sits 2 px per dB times sy above the baseline.
        checkNear(off[size_t(int32_t(50.f * sx))], -12.f * sy, 1e-3f);
        offsets.push_back(off);

        // Handles: discs of half the handle size times sy, hit rectangles 1.15 times the size.
        BOOST_REQUIRE(rig.context.circles.size() >= 4u);
        checkNear(rig.context.circles[0].radius, 5.f * sy, 1e-4f);
        const KT_Rect hit = rig.eq->handleHitRect(0);
        checkNear(hit.w, 11.5f * sx, 1e-4f);
        checkNear(hit.h, 11.5f * sy, 1e-4f);
    }
    // At twice the size every second point of the falling flank carries twice the offset of
    // the small view's point (the rising flank starts half a step apart).
    const std::vector<float>& small = offsets[0];
    const std::vector<float>& big = offsets[1];
    for (size_t j = 0; j + 50 < small.size() && 2 * j + 100 < big.size(); ++j)
        checkNear(big[100 + 2 * j], 2.f * small[50 + j], 0.01f);
}

BOOST_AUTO_TEST_CASE(values_from_outside_of_any_size_draw_finite_curves)
{
    // Values reach the view as they come (a preset, the host): a Q far below 0 (the peak's width
    // would reach zero), a huge Q, no number, infinities; through every band kind.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t port;
        float value;
    };
    const Case cases[] = { { View::kQPort, -50.f }, { View::kQPort + 1, 1e9f }, { 2, nan },
        { View::kGainPort + 3, inf }, { View::kGainPort, -inf }, { 1, 1e30f } };
    for (const float mode : { 0.f, 1.f, 2.f, 3.f }) {
        for (const Case& c : cases) {
            Rig rig;
            rig.ed.audio.values[size_t(rig.modeParameter)] = mode;
            rig.colour(View::kValue, 0xFFFFFFFFu);
            rig.colour(View::kFill1 + 0, 0x80808080u);
            rig.colour(View::kFill1 + 3, 0x80808080u);
            for (int32_t k = 0; k < 4; ++k)
                rig.set(View::kGainPort + k, 6.f);
            rig.eq->setParameterValue(c.port, &c.value);
            rig.draw();
            BOOST_TEST_CONTEXT("mode " << mode << " port " << c.port << " value " << c.value)
            {
                BOOST_TEST(rig.eq->getBandCount() == 4);
                BOOST_REQUIRE(!rig.context.strokes.empty());
                bool finite = true;
                for (const Recorder::Stroke& stroke : rig.context.strokes)
                    for (const KT_Point& p : stroke.points)
                        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                for (const std::vector<KT_Point>& polygon : rig.context.polygons)
                    for (const KT_Point& p : polygon)
                        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                BOOST_TEST(finite);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_skin_handle_size_sizes_the_handles_within_its_range)
{
    struct Case {
        const char* text;
        float size;
    };
    // The skin's text is kept as read; the drawing holds it to 5 .. 20 (10 for no number).
    const Case cases[] = { { "16", 16.f }, { "1e30", 20.f }, { "2", 5.f }, { "nan", 10.f } };
    for (const Case& c : cases) {
        Rig rig(442.f, 234.f);
        rig.eq->setProperty("HandleSize", 0, c.text);
        rig.draw();
        BOOST_TEST_CONTEXT("HandleSize " << c.text)
        {
            BOOST_REQUIRE(!rig.context.circles.empty());
            checkNear(rig.context.circles[0].radius, 0.5f * c.size * 2.f, 1e-4f);
            checkNear(rig.eq->handleHitRect(0).w, 1.15f * c.size * 2.f, 1e-4f);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_output_gain_handle_stops_at_24_dB_and_drags_from_the_value)
{
    for (const float scale : { 1.f, 2.f }) {
        Rig rig(221.f * scale, 117.f * scale);
        rig.set(View::kOutputGainPort, 30.f);
        rig.draw();
        const KT_Rect& b = rig.eq->getBounds();
        const float top = b.y + (b.h - 1.f) * 0.5f - 48.f * scale;
        BOOST_REQUIRE(!rig.context.polygons.empty());
        const std::vector<KT_Point>& triangle = rig.context.polygons.back();
        BOOST_REQUIRE(triangle.size() == 3u);
        BOOST_TEST(triangle[0].x == b.x + b.w - 10.f * scale);
        BOOST_TEST(triangle[0].y == top);
        BOOST_TEST(triangle[1].y == top - 10.f * scale);
        BOOST_TEST(triangle[2].y == top + 10.f * scale);

        // The press finds it at +24 dB, not at +30.
        const KT_Point at24 { b.x + b.w - 10.f, top };
        rig.ed.viewMan.eventRouter().handleMouseDown({ at24.x, top - 12.f * scale }, 0);
        BOOST_TEST(rig.eq->getSelected() == -1);
        rig.ed.viewMan.eventRouter().handleMouseUp({ at24.x, top - 12.f * scale });
        // 10 px up adds 5 dB / scale to the value it had.
        rig.ed.viewMan.eventRouter().handleMouseDown(at24, 0);
        BOOST_TEST(rig.eq->getSelected() == rig.eq->getBandCount());
        rig.ed.viewMan.eventRouter().handleMouseDrag({ at24.x, at24.y - 10.f });
        checkNear(rig.value(View::kOutputGainPort), 30.f + 5.f / scale, 0.011f);
        rig.ed.viewMan.eventRouter().handleMouseDrag({ at24.x, at24.y - 100.f });
        rig.ed.viewMan.eventRouter().handleMouseUp({ at24.x, at24.y - 100.f });
        BOOST_TEST(rig.value(View::kOutputGainPort) == 36.f);
        BOOST_TEST(rig.eq->getSelected() == -1);
    }
}

BOOST_AUTO_TEST_CASE(a_drag_keeps_the_grab_offset_and_a_click_changes_nothing)
{
    struct Size {
        float w;
        float h;
    };
    const Size sizes[] = { { 221.f, 117.f }, { 442.f, 234.f }, { 300.f, 200.f }, { 200.f, 90.f } };
    for (const Size& s : sizes) {
        BOOST_TEST_CONTEXT("size " << s.w << " x " << s.h)
        {
            Rig rig(s.w, s.h);
            rig.set(View::kGainPort + 1, 6.f);
            rig.draw();
            const float sx = s.w / 221.f;
            const float sy = s.h / 117.f;
            const KT_Point press = rig.centre(rig.eq->handleHitRect(1));
            const KT_Point grab { press.x + 3.f * sx, press.y - 2.f * sy };
            rig.drag(grab, grab);
            checkNear(rig.value(1), 35.f, 0.011f);
            checkNear(rig.value(View::kGainPort + 1), 6.f, 0.011f);

            rig.drag(grab, { grab.x + 20.f, grab.y - 8.f });
            checkNear(rig.value(1), 35.f + 10.f / sx, 0.011f);
            checkNear(rig.value(View::kGainPort + 1), 6.f + 4.f / sy, 0.011f);
            // The handle is under the pointer where the grab left it.
            const KT_Point moved = rig.centre(rig.eq->handleHitRect(1));
            checkNear(moved.x + 3.f * sx, grab.x + 20.f, 0.05f);
            checkNear(moved.y - 2.f * sy, grab.y - 8.f, 0.05f);
            BOOST_TEST(rig.eq->getSelected() == -1);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_secondary_press_on_a_handle_drags_q_and_shows_no_menu)
{
    Rig rig;
    rig.draw();
    const KT_Point press = rig.centre(rig.eq->handleHitRect(2));
    rig.ed.viewMan.eventRouter().handleMouseDown(press, kSecondary);
    BOOST_TEST(rig.eq->getSelected() == 2);
    rig.ed.viewMan.eventRouter().handleMouseDrag({ press.x + 30.f, press.y - 7.f });
    BOOST_TEST(rig.value(View::kQPort + 2) == 32.f);
    // Frequency and gain stay where they were.
    BOOST_TEST(rig.value(2) == 60.f);
    BOOST_TEST(rig.value(View::kGainPort + 2) == 0.f);
    rig.ed.viewMan.eventRouter().handleMouseDrag({ press.x, press.y + 60.f });
    rig.ed.viewMan.eventRouter().handleMouseUp({ press.x, press.y + 60.f });
    BOOST_TEST(rig.value(View::kQPort + 2) == 0.f);
    BOOST_TEST(rig.ed.script.shown.empty());
}

BOOST_AUTO_TEST_CASE(a_double_click_on_a_handle_resets_its_gain_as_one_undo_step)
{
    Rig rig;
    rig.set(View::kGainPort + 3, 12.f);
    rig.set(View::kGainPort + 1, -5.f);
    rig.draw();
    const size_t steps = rig.ed.viewMan.undoHistory().getSteps().size();
    rig.ed.viewMan.eventRouter().handleDoubleClick(rig.centre(rig.eq->handleHitRect(3)), 0);
    BOOST_TEST(rig.value(View::kGainPort + 3) == 0.f);
    BOOST_TEST(rig.value(View::kGainPort + 1) == -5.f);
    BOOST_TEST(rig.ed.viewMan.undoHistory().getSteps().size() == steps + 1);
    rig.ed.viewMan.undoHistory().undo();
    BOOST_TEST(rig.value(View::kGainPort + 3) == 12.f);
    BOOST_TEST(rig.value(View::kGainPort + 1) == -5.f);

    // Elsewhere nothing changes and no step is kept.
    const size_t after = rig.ed.viewMan.undoHistory().getSteps().size();
    rig.ed.viewMan.eventRouter().handleDoubleClick(rig.empty(), 0);
    BOOST_TEST(rig.value(View::kGainPort + 3) == 12.f);
    BOOST_TEST(rig.ed.viewMan.undoHistory().getSteps().size() == after);
}

BOOST_AUTO_TEST_CASE(copy_paste_and_clear_reach_every_set_value_across_editors)
{
    Rig from;
    Rig to;
    for (int32_t p = 0; p < View::kNumSetValues; ++p)
        from.set(p, p < 8 ? 3.f * float(p) : (p < 24 ? float(p % 8) - 3.f : 7.5f));
    from.menu("copy");
    to.menu("paste");
    for (int32_t p = 0; p < View::kNumSetValues; ++p)
        BOOST_TEST(to.value(p) == from.value(p), "port " << p);
    to.menu("clear");
    for (int32_t p = 0; p < View::kNumSetValues; ++p)
        BOOST_TEST(to.value(p) == to.ed.view.getParameterInfo(to.ports[p], false)->defaultValue,
            "port " << p);
}

BOOST_AUTO_TEST_CASE(the_copy_buffer_is_never_seen_half_written)
{
    // Two editors on two host threads: one copies uniform sets, the other reads; a read never
    // mixes two sets.
    const std::array<float, View::kNumSetValues> before = View::readCopyBuffer();
    std::array<float, View::kNumSetValues> start {};
    start.fill(-1.f);
    View::writeCopyBuffer(start);
    std::atomic<bool> mixed { false };
    std::thread writer([] {
        std::array<float, View::kNumSetValues> values {};
        for (int32_t round = 0; round < 20000; ++round) {
            values.fill(float(round));
            View::writeCopyBuffer(values);
        }
    });
    for (int32_t round = 0; round < 20000; ++round) {
        const std::array<float, View::kNumSetValues> seen = View::readCopyBuffer();
        for (float v : seen)
            if (v != seen[0])
                mixed = true;
    }
    writer.join();
    BOOST_TEST(!mixed.load());
    View::writeCopyBuffer(before);
}

BOOST_AUTO_TEST_CASE(outlines_follow_the_selection_and_the_baseline)
{
    struct Case {
        bool complete;
        uint32_t inactiveRgba;
    };
    const Case cases[] = { { false, 0x80808033u }, { true, 0x80808033u }, { false, 0x00000066u } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("complete " << c.complete << " colour " << std::hex << c.inactiveRgba)
        {
            Rig rig;
            rig.draw();
            rig.eq->bandOutlineCompleteEQ = c.complete;
            rig.colour(View::kValue, 0xFFFFFFFFu);
            rig.colour(View::kOutline1 + 0, 0x20C020C0u);
            rig.colour(View::kOutline1 + 1, c.inactiveRgba);
            rig.colour(View::kOutline1 + 2, c.inactiveRgba);
            rig.set(View::kGainPort + 0, 6.f);
            rig.set(View::kGainPort + 1, -4.f);
            // Band 1 held by a press while the view draws.
            rig.ed.viewMan.eventRouter().handleMouseDown(rig.centre(rig.eq->handleHitRect(0)), 0);
            BOOST_REQUIRE(rig.eq->getSelected() == 0);
            rig.draw();
            rig.ed.viewMan.eventRouter().handleMouseUp(rig.centre(rig.eq->handleHitRect(0)));

            const int32_t n = rig.eq->pointCount();
            const float base = std::trunc(rig.eq->baseline());
            // Band 3 stays on the baseline: no outline. Band 2, then band 1 on top, then the
            // value curve.
            BOOST_REQUIRE(rig.context.strokes.size() == 3u);
            const auto& inactive = rig.context.strokes[0];
            const auto& active = rig.context.strokes[1];
            const KT_Colour colour(c.inactiveRgba);
            const float luminance
                = 0.299f * colour.getRed() + 0.587f * colour.getGreen() + 0.114f * colour.getBlue();
            const float expectedAlpha = luminance > 0.f
                ? std::min(1.f, colour.getAlpha() * rig.eq->bandOutlineAlpha / luminance)
                : colour.getAlpha();
            checkNear(inactive.alpha, expectedAlpha, 1e-4f);
            checkNear(active.alpha, KT_Colour(0x20C020C0u).getAlpha(), 1e-4f);
            // The unselected band is outlined only off the baseline (its run starts one point
            // after the first point that leaves it, and ends where it is back).
            BOOST_TEST(int32_t(inactive.points.size()) < n);
            for (size_t i = 0; i + 1 < inactive.points.size(); ++i)
                BOOST_TEST(std::fabs(inactive.points[i].y - base) > 0.3f);
            if (c.complete) {
                BOOST_TEST(int32_t(active.points.size()) == n);
                BOOST_TEST(active.points.front().x == rig.eq->curveX0());
            } else {
                BOOST_TEST(int32_t(active.points.size()) < n);
                BOOST_TEST(active.points.front().x > rig.eq->curveX0());
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(an_alt_press_sends_every_set_value_unchanged)
{
    Rig rig;
    rig.set(View::kGainPort + 2, 4.5f);
    rig.draw();
    rig.ed.view.events.clear();
    rig.ed.viewMan.eventRouter().handleMouseDown(rig.centre(rig.eq->handleHitRect(0)), kAlt);
    rig.ed.viewMan.eventRouter().handleMouseUp(rig.centre(rig.eq->handleHitRect(0)));
    const std::vector<std::string> sent = rig.ed.performed();
    BOOST_REQUIRE(sent.size() == size_t(View::kNumSetValues));
    for (int32_t p = 0; p < View::kNumSetValues; ++p) {
        char line[48];
        std::snprintf(line, sizeof line, "perform %d %g", rig.ports[p], double(rig.value(p)));
        BOOST_TEST(sent[size_t(p)] == line);
    }
    BOOST_TEST(rig.value(View::kGainPort + 2) == 4.5f);
    BOOST_TEST(rig.eq->getSelected() == -1);
}

BOOST_AUTO_TEST_CASE(the_meter_curve_follows_its_parameters_on_the_timer)
{
    // Meter parameters are bound without change notices, so only the timer's poll brings their
    // new values: a meter gain and the meter output gain move, a set value does not.
    Rig rig;
    BOOST_REQUIRE(rig.eq->connectParameterPort(
        View::kMeterGainPort + 1, rig.ed.view.getParameterInfo(rig.meterGain2, false)));
    BOOST_REQUIRE(rig.eq->connectParameterPort(
        View::kMeterOutputGainPort, rig.ed.view.getParameterInfo(rig.meterOut, false)));
    BOOST_TEST(rig.eq->isTimerEnabled());
    rig.ed.audio.values[size_t(rig.meterGain2)] = 7.5f;
    rig.ed.audio.values[size_t(rig.meterOut)] = -3.f;
    rig.eq->timer();
    BOOST_TEST(*rig.eq->getStoredValue(View::kMeterGainPort + 1) == 7.5f);
    BOOST_TEST(*rig.eq->getStoredValue(View::kMeterOutputGainPort) == -3.f);
    BOOST_TEST(*rig.eq->getStoredValue(View::kGainPort + 1) == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace GenericEqViewTests
