// The radius dial: where its ball sits for an angle and a radius, a ball drag that follows the
// mouse (through the centre and past the edge), angle drags that turn by half the range's scale
// per pixel and wrap, meters that ignore jitter, the context menu, and dials whose range leaves
// no geometry. The dial sits at (0, 0), 64 x 64, with a 16 x 16 ball; gestures are synthetic
// mouse events through the view manager.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Values/KT_View_RadiusDial.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace RadiusDialTests {

namespace tt = boost::test_tools;

/** A graphic of a given size that keeps where it was drawn. */
class SizedGraphic : public KT_Graphic {
public:
    SizedGraphic(KT_ViewMan* viewMan, const char* name, float width, float height)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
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

/** Counts redraw requests (the base's value and meter handling ask for them). */
class CountingDial : public KT_View_RadiusDial {
public:
    using KT_View_RadiusDial::KT_View_RadiusDial;
    void redrawSelf() override
    {
        ++redraws;
        KT_View_RadiusDial::redrawSelf();
    }
    int redraws = 0;
};

/** An editor in play mode with a dial at (0, 0, 64, 64) and the parameters a test adds. */
struct DialRig {
    explicit DialRig(float angleMax = 100.f, float radiusMax = 100.f, float angleMin = 0.f)
    {
        module = e.audio.addModule("LFO1", "LFO 1");
        angle = e.add(module, "Ang", KT_PARAM_CONTINUOUS, angleMin, angleMax, 0.f);
        radius = e.add(module, "Rad", KT_PARAM_CONTINUOUS, 0.f, radiusMax, 0.f);
        angleMeter = e.add(module, "AngM", KT_PARAM_METER, 0.f, angleMax, 0.f, 0);
        radiusMeter = e.add(module, "RadM", KT_PARAM_METER, 0.f, radiusMax, 0.f, 0);
        e.open(400.f, 300.f);
        dial = new CountingDial(&e.viewMan, { 0.f, 0.f, 64.f, 64.f });
        e.place(dial);
    }
    void bindValues()
    {
        BOOST_REQUIRE(dial->connectParameterPort(
            KT_View_RadiusDial::kAnglePort, e.view.getParameterInfo(angle, false)));
        BOOST_REQUIRE(dial->connectParameterPort(
            KT_View_RadiusDial::kRadiusPort, e.view.getParameterInfo(radius, false)));
    }
    void bindMeters()
    {
        BOOST_REQUIRE(dial->connectParameterPort(
            KT_View_RadiusDial::kAngleMeterPort, e.view.getParameterInfo(angleMeter, false)));
        BOOST_REQUIRE(dial->connectParameterPort(
            KT_View_RadiusDial::kRadiusMeterPort, e.view.getParameterInfo(radiusMeter, false)));
    }
    SizedGraphic* addGraphic(const char* name, int32_t slot, float size = 16.f)
    {
        auto* g = new SizedGraphic(&e.viewMan, name, size, size);
        e.viewMan.graphics().add(g);
        dial->setGraphic(g, slot);
        return g;
    }
    SizedGraphic* addBall() { return addGraphic("TestBall", KT_View_RadiusDial::kBallGraphic); }
    /** Press at `from`, drag through `path`, release at its last point. */
    void gesture(const KT_Point& from, const std::vector<KT_Point>& path, uint32_t modifiers = 0)
    {
        e.viewMan.eventRouter().handleMouseDown(from, modifiers);
        for (const KT_Point& p : path)
            e.viewMan.eventRouter().handleMouseDrag(p);
        e.viewMan.eventRouter().handleMouseUp(path.empty() ? from : path.back());
    }

    ViewRig::ControlTestEditor e;
    int32_t module = 0;
    int32_t angle = 0;
    int32_t radius = 0;
    int32_t angleMeter = 0;
    int32_t radiusMeter = 0;
    CountingDial* dial = nullptr;
};

const KT_Point kCentre { 32.f, 32.f };

BOOST_AUTO_TEST_SUITE(RadiusDial)

BOOST_AUTO_TEST_CASE(the_ball_sits_where_angle_and_radius_put_it)
{
    struct Case {
        float angle;
        float radius;
        float x;
        float y;
    };
    // Angle 0 points up-left, a quarter turn later up-right; radius 0 is the centre whatever the
    // angle; the full radius reaches the edges less the ball (24 units from the centre).
    const Case cases[] = { { 0.f, 100.f, 7.03f, 7.03f }, { 25.f, 100.f, 40.97f, 7.03f },
        { 50.f, 100.f, 40.97f, 40.97f }, { 75.f, 100.f, 7.03f, 40.97f },
        { 12.5f, 50.f, 24.f, 12.f }, { 0.f, 0.f, 24.f, 24.f }, { 37.f, 0.f, 24.f, 24.f },
        { 100.f, 100.f, 7.03f, 7.03f } };
    DialRig rig;
    rig.bindValues();
    SizedGraphic* ball = rig.addBall();
    KT_AGG_Context context(64, 64);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("angle " << c.angle << " radius " << c.radius)
        {
            // The values come from outside, as the host or a preset sends them.
            rig.e.setValue(rig.angle, c.angle);
            rig.e.setValue(rig.radius, c.radius);
            ball->drawnAt.clear();
            rig.dial->draw(context);
            BOOST_REQUIRE(ball->drawnAt.size() == 1u);
            const KT_Rect r = ball->drawnAt.front();
            BOOST_TEST(r.x == c.x, tt::tolerance(0.01f));
            BOOST_TEST(r.y == c.y, tt::tolerance(0.01f));
            BOOST_TEST(r.w == 16.f);
            BOOST_TEST(r.h == 16.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_ball_drag_follows_the_mouse_through_the_centre_and_stops_at_the_edge)
{
    DialRig rig;
    rig.bindValues();
    rig.addBall();
    rig.e.setValue(rig.angle, 0.f);
    rig.e.setValue(rig.radius, 100.f);
    const KT_Graphic* ball = rig.dial->getSlotGraphic(KT_View_RadiusDial::kBallGraphic);
    const KT_Rect r = rig.dial->getBallRect(ball, 0.f, 100.f);
    // Pointer events come in whole view units: the grab is off the ball's centre (15.03).
    const KT_Point grab { 15.f, 15.f };
    BOOST_REQUIRE(grab.x >= r.x);
    const float ballCentre = r.x + 8.f;
    // The pointer runs down the diagonal: part way in, just past the centre (the angle flips by
    // half a turn), out to the edge opposite, then beyond it (the radius stays at 100).
    const float moves[] = { 8.f, 21.f, 34.f, 60.f };
    rig.e.viewMan.eventRouter().handleMouseDown(grab, 0);
    BOOST_TEST(rig.dial->getMode() == 1);
    for (float k : moves) {
        BOOST_TEST_CONTEXT("moved by " << k)
        {
            rig.e.viewMan.eventRouter().handleMouseDrag({ grab.x + k, grab.y + k });
            const float c = ballCentre + k;
            const float radius
                = std::min(100.f, 100.f * std::fabs(32.f - c) * std::sqrt(2.f) / 24.f);
            BOOST_TEST(rig.e.value(rig.angle) == (c < 32.f ? 0.f : 50.f), tt::tolerance(0.01f));
            BOOST_TEST(rig.e.value(rig.radius) == radius, tt::tolerance(0.01f));
        }
    }
    rig.e.viewMan.eventRouter().handleMouseUp({ grab.x + 60.f, grab.y + 60.f });
    BOOST_TEST(rig.dial->getAngle() == 50.f, tt::tolerance(0.01f));
    // Gesture per port: both parameters were opened and closed around the drag.
    const std::vector<std::string>& ev = rig.e.view.events;
    for (int32_t p : { rig.angle, rig.radius }) {
        BOOST_TEST(std::count(ev.begin(), ev.end(), "begin " + std::to_string(p)) == 1);
        BOOST_TEST(std::count(ev.begin(), ev.end(), "end " + std::to_string(p)) == 1);
    }
    // The ball now rests in the corner opposite the one it started from.
    const KT_Rect after = rig.dial->getBallRect(ball, rig.dial->getAngle(), rig.dial->getRadius());
    BOOST_TEST(after.x == 40.97f, tt::tolerance(0.01f));
    BOOST_TEST(after.y == 40.97f, tt::tolerance(0.01f));
}

BOOST_AUTO_TEST_CASE(an_angle_drag_turns_by_half_the_range_scale_per_pixel_and_wraps)
{
    struct Case {
        float range;
        float start;
        float dy; // positive: the mouse moves up
        float expected;
    };
    const Case cases[] = {
        { 100.f, 50.f, 10.f, 55.f }, // scale 1: 5 per 10 pixels
        { 360.f, 100.f, 10.f, 120.f }, // scale 4: 20 per 10 pixels
        { 100.f, 2.f, -10.f, 97.f }, // below 0 wraps to the top
        { 100.f, 98.f, 10.f, 3.f }, // above the maximum wraps to the bottom
        { 5.f, 1.f, 10.f, 1.2f }, // scale 0.04
        { 10.f, 1.f, 10.f, 2.f }, // scale 0.2
        { 50.f, 1.f, 10.f, 3.f }, // scale 0.4
        { 150.f, 1.f, 10.f, 11.f }, // scale 2
        { 200.f, 1.f, 10.f, 16.f }, // scale 3
        { 100.f, 50.f, 1000.f, 50.f }, // ten whole turns
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("range " << c.range << " from " << c.start << " by " << c.dy)
        {
            DialRig rig(c.range);
            rig.bindValues();
            rig.e.setValue(rig.angle, c.start);
            // No ball graphic: every press is an angle drag; the travel counts from the press.
            rig.gesture(kCentre, { { 32.f, 32.f - c.dy * 0.5f }, { 32.f, 32.f - c.dy } });
            BOOST_TEST(rig.dial->getMode() == 0);
            BOOST_TEST(rig.e.value(rig.angle) == c.expected, tt::tolerance(1e-4f));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_meters_take_only_moves_past_their_thresholds)
{
    DialRig rig;
    rig.bindValues();
    SizedGraphic* meter = rig.addGraphic("TestMeter", KT_View_RadiusDial::kMeterGraphic, 8.f);
    KT_AGG_Context context(64, 64);
    rig.dial->draw(context);
    BOOST_TEST(meter->drawnAt.empty()); // no meter value yet, no meter
    rig.e.setValue(rig.angleMeter, 25.f);
    rig.e.setValue(rig.radiusMeter, 100.f);
    rig.bindMeters(); // binding takes the current values
    BOOST_TEST(rig.dial->getMeterAngle() == 25.f);
    BOOST_TEST(rig.dial->getMeterRadius() == 100.f);

    struct Case {
        float angle;
        float radius;
        bool taken;
    };
    // Meters are polled on the timer: jitter (at most 0.01 of angle, 1 of radius) is ignored
    // and causes no redraw.
    const Case cases[] = { { 25.005f, 100.f, false }, { 25.f, 99.5f, false },
        { 25.02f, 100.f, true }, { 25.02f, 98.5f, true }, { 25.02f, 98.5f, false } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("meter " << c.angle << ", " << c.radius)
        {
            const float heldAngle = rig.dial->getMeterAngle();
            const float heldRadius = rig.dial->getMeterRadius();
            rig.e.audio.values[size_t(rig.angleMeter)] = c.angle;
            rig.e.audio.values[size_t(rig.radiusMeter)] = c.radius;
            rig.dial->redraws = 0;
            rig.dial->timer();
            BOOST_TEST((rig.dial->redraws > 0) == c.taken);
            if (!c.taken) {
                BOOST_TEST(rig.dial->getMeterAngle() == heldAngle);
                BOOST_TEST(rig.dial->getMeterRadius() == heldRadius);
            }
        }
    }
    BOOST_TEST(rig.dial->getMeterAngle() == 25.02f);
    BOOST_TEST(rig.dial->getMeterRadius() == 98.5f);
    meter->drawnAt.clear();
    rig.dial->draw(context);
    BOOST_REQUIRE(meter->drawnAt.size() == 1u);
    const KT_Rect expected = rig.dial->getBallRect(meter, 25.02f, 98.5f);
    BOOST_TEST(meter->drawnAt.front().x == expected.x);
    BOOST_TEST(meter->drawnAt.front().y == expected.y);
}

BOOST_AUTO_TEST_CASE(a_context_click_opens_one_parameter_menu_and_writes_nothing)
{
    for (bool bound : { false, true }) {
        BOOST_TEST_CONTEXT((bound ? "bound" : "unbound"))
        {
            DialRig rig;
            if (bound)
                rig.bindValues();
            rig.addBall();
            rig.e.script.chooseNothing();
            // One menu, and the drag after it turns nothing.
            rig.gesture(kCentre, { { 32.f, 10.f } }, KT_View_RadiusDial::kContext);
            BOOST_TEST(rig.e.script.shown.size() == 1u);
            BOOST_TEST(rig.e.performed().empty());
            if (bound)
                BOOST_TEST(ViewManTest::anyLineHas(rig.e.script.shown.front(), "Lock"));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_dial_without_a_usable_range_neither_hangs_nor_writes)
{
    struct Case {
        const char* what;
        float angleMin;
        float angleMax;
        float radiusMax;
    };
    const Case cases[] = { { "angle maximum 0", 0.f, 0.f, 100.f },
        { "radius maximum 0", 0.f, 100.f, 0.f }, { "negative angle range", -10.f, -1.f, 100.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DialRig rig(c.angleMax, c.radiusMax, c.angleMin);
            rig.bindValues();
            SizedGraphic* ball = rig.addBall();
            BOOST_TEST(!rig.dial->hasGeometry());
            // The ball rests at the centre; presses on it and off it write nothing.
            const KT_Rect r = rig.dial->getBallRect(ball, 30.f, 100.f);
            BOOST_TEST(r.x == 24.f);
            BOOST_TEST(r.y == 24.f);
            rig.gesture(kCentre, { { 50.f, 10.f } });
            rig.gesture({ 2.f, 2.f }, { { 2.f, -40.f } });
            BOOST_TEST(rig.e.performed().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_nan_angle_never_hangs_and_is_never_written)
{
    DialRig rig;
    rig.bindValues();
    rig.e.setValue(rig.angle, std::numeric_limits<float>::quiet_NaN());
    rig.gesture({ 5.f, 40.f }, { { 5.f, 30.f }, { 5.f, 20.f } });
    for (const std::string& line : rig.e.performed())
        BOOST_TEST(line.find("nan") == std::string::npos, line);
    // With a ball, a NaN angle puts it at the centre, and dragging it gives a real angle again.
    rig.addBall();
    rig.gesture(kCentre, { { 20.f, 20.f } });
    BOOST_TEST(std::isfinite(rig.e.value(rig.angle)));
    BOOST_TEST(rig.e.value(rig.angle) == 0.f, tt::tolerance(0.01f));
}

BOOST_AUTO_TEST_CASE(wrapping_takes_one_remainder_for_any_distance)
{
    struct Case {
        float angle;
        float expected;
    };
    // Inside values stay (the maximum included); whole turns above land on the maximum, as the
    // stepping down by turns did.
    const Case cases[] = { { -3.f, 97.f }, { 100.f, 100.f }, { 0.f, 0.f }, { 250.f, 50.f },
        { 300.f, 100.f }, { -250.f, 50.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("angle " << c.angle)
        {
            const float w = KT_View_RadiusDial::wrapAngle(c.angle, 100.f);
            BOOST_TEST(w >= 0.f);
            BOOST_TEST(w <= 100.f);
            BOOST_TEST(w == c.expected, tt::tolerance(1e-3f));
        }
    }
    // Far-off angles (the old stepping by turns never ended for these) land inside at once.
    for (float far : { 1e30f, -1e30f, 3.4e38f }) {
        const float w = KT_View_RadiusDial::wrapAngle(far, 100.f);
        BOOST_TEST((w >= 0.f && w <= 100.f), far << " wraps to " << w);
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace RadiusDialTests
