// The range slider: where its handles and bar lie, what a press takes, drags with the minimum
// span, Shift and the range ends, the wheel, the animated slide, the double-click toggle, its
// clients (hand-over between sliders, reports passed on, limits), bound parameters and its
// script lines.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RangeSliderTests {

using Range = std::pair<float, float>;

/** A control that a range slider drives: its limits, and the ranges it was told. */
class ZoomClient : public KT_ViewControl, public iRangeSliderClient {
public:
    ZoomClient(KT_ViewMan* viewMan, const char* name, float maximum, float span)
        : KT_ViewControl(viewMan, KT_Rect { 300.f, 10.f, 20.f, 20.f })
        , mMaximum(maximum)
        , mSpan(span)
    {
        setupSlots(0, 0, nullptr, false);
        setName(name);
    }
    float getRangeMin() override { return 0.f; }
    float getRangeMax() override { return mMaximum; }
    float getMinimumSpan() override { return mSpan; }
    void setRange(float low, float high) override { told.emplace_back(low, high); }

    std::vector<Range> told;

private:
    float mMaximum;
    float mSpan;
};

/** An editor in play mode with a range slider at (10, 20): horizontal 112 x 24 unless asked
 *  for a vertical one (24 x 112); triangle height 6, range 0..100. */
struct RangeEditor {
    explicit RangeEditor(bool vertical = false, float length = 112.f)
    {
        const int32_t module = e.audio.addModule("ENV1", "Envelope");
        lo = e.add(module, "Lo", KT_PARAM_CONTINUOUS, 0.f, 100.f, 20.f);
        hi = e.add(module, "Hi", KT_PARAM_CONTINUOUS, 0.f, 100.f, 60.f);
        e.open(400.f, 300.f);
        const KT_Rect bounds = vertical ? KT_Rect { 10.f, 20.f, 24.f, length }
                                        : KT_Rect { 10.f, 20.f, length, 24.f };
        slider = static_cast<KT_View_RangeSlider*>(
            ViewManTest::makeBuiltInControl(e.viewMan, "RangeSlider", bounds));
        BOOST_REQUIRE(slider != nullptr);
        if (!vertical)
            slider->setProperty("Vertical", 0, "NO");
        e.place(slider);
    }
    ZoomClient* addClient(const char* name, float maximum, float span)
    {
        auto* client = new ZoomClient(&e.viewMan, name, maximum, span);
        e.viewMan.getRootPane()->addChildControl(client, ViewManTest::kEveryLayer, false);
        return client;
    }
    /** Sets the range as the slider's own request. */
    void setRange(float low, float high) { slider->clientRangeChanged(low, high, nullptr); }
    Range range() const { return { slider->getLow(), slider->getHigh() }; }
    /** A press at x + `at` (the middle of the height), a drag to x + `to`, a release there. */
    void drag(float at, float to, uint32_t modifiers = 0)
    {
        e.viewMan.eventRouter().handleMouseDown({ 10.f + at, 32.f }, modifiers);
        e.viewMan.eventRouter().handleMouseDrag({ 10.f + to, 32.f });
        e.viewMan.eventRouter().handleMouseUp({ 10.f + to, 32.f });
    }

    ViewRig::ControlTestEditor e;
    KT_View_RangeSlider* slider = nullptr;
    int32_t lo = 0, hi = 0;
};

bool sameRect(const KT_Rect& a, const KT_Rect& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f
        && std::fabs(a.w - b.w) < 1e-4f && std::fabs(a.h - b.h) < 1e-4f;
}

void checkRange(const Range& actual, const Range& expected)
{
    BOOST_TEST(actual.first == expected.first, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(actual.second == expected.second, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_SUITE(RangeSlider)

BOOST_AUTO_TEST_CASE(handles_and_bar_lie_where_the_range_puts_them)
{
    struct Case {
        bool vertical;
        KT_Rect low, high, bar;
    };
    // 25..75 on a track of 100 between two handles of 6.
    const Case cases[] = {
        { false, { 35.f, 20.f, 6.f, 24.f }, { 91.f, 20.f, 6.f, 24.f }, { 41.f, 20.f, 50.f, 24.f } },
        { true, { 10.f, 101.f, 24.f, 6.f }, { 10.f, 45.f, 24.f, 6.f }, { 10.f, 51.f, 24.f, 50.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.vertical ? "vertical" : "horizontal"))
        {
            RangeEditor r(c.vertical);
            r.setRange(25.f, 75.f);
            BOOST_TEST(sameRect(r.slider->lowHandleRect(), c.low));
            BOOST_TEST(sameRect(r.slider->highHandleRect(), c.high));
            BOOST_TEST(sameRect(r.slider->barRect(), c.bar));
            // The value under a point agrees with the handles: low values at the bottom or left.
            const KT_Point at25
                = c.vertical ? KT_Point { 20.f, c.low.y } : KT_Point { c.low.x + 6.f, 30.f };
            BOOST_TEST(r.slider->valueAtPoint(at25) == 25.f, boost::test_tools::tolerance(1e-4f));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_press_takes_the_nearer_handle_and_a_tie_goes_to_the_low_one)
{
    struct Case {
        float at;
        bool dragMiddle;
        int32_t part;
    };
    // 40..50: low handle 40..46 (centre 43), high handle 56..62 (centre 59), glue 12.
    const Case cases[] = {
        { 43.f, false, KT_View_RangeSlider::kPartLow },
        { 59.f, false, KT_View_RangeSlider::kPartHigh },
        { 51.f, false, KT_View_RangeSlider::kPartLow }, // halfway
        { 52.f, false, KT_View_RangeSlider::kPartHigh },
        { 100.f, false, KT_View_RangeSlider::kPartNone },
        { 20.f, false, KT_View_RangeSlider::kPartNone },
        { 51.f, true, KT_View_RangeSlider::kPartBoth },
        { 100.f, true, KT_View_RangeSlider::kPartNone },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("at " << c.at << (c.dragMiddle ? " drag middle" : ""))
        {
            RangeEditor r;
            if (c.dragMiddle)
                r.slider->setProperty("Drag Middle", 0, "YES");
            r.setRange(40.f, 50.f);
            r.e.viewMan.eventRouter().handleMouseDown({ 10.f + c.at, 32.f }, 0);
            BOOST_TEST(r.slider->getPressedPart() == c.part);
            r.e.viewMan.eventRouter().handleMouseUp({ 10.f + c.at, 32.f });
        }
    }
}

BOOST_AUTO_TEST_CASE(drags_keep_the_span_the_ends_and_the_width)
{
    struct Case {
        const char* what;
        float span; ///< a client's minimum span; < 0: no client
        Range start;
        bool dragMiddle;
        float at, to;
        uint32_t modifiers;
        Range expected;
    };
    // Low 20..x handles: without a client a pixel moves 1; with a span of 10, 0.9.
    const Case cases[] = {
        { "the low handle up", -1.f, { 20.f, 60.f }, false, 23.f, 33.f, 0, { 30.f, 60.f } },
        { "the high handle down", -1.f, { 20.f, 60.f }, false, 69.f, 49.f, 0, { 20.f, 40.f } },
        { "shift: a hundredth", -1.f, { 20.f, 60.f }, false, 23.f, 33.f, 1, { 20.1f, 60.f } },
        { "low stops at the span", 10.f, { 20.f, 50.f }, false, 23.f, 120.f, 0, { 40.f, 50.f } },
        { "high stops at the span", 10.f, { 20.f, 50.f }, false, 59.f, 0.f, 0, { 20.f, 30.f } },
        { "low stops at 0", -1.f, { 20.f, 60.f }, false, 23.f, -80.f, 0, { 0.f, 60.f } },
        { "both past the top", -1.f, { 20.f, 60.f }, true, 45.f, 105.f, 0, { 60.f, 100.f } },
        { "both past the bottom", -1.f, { 20.f, 60.f }, true, 45.f, -5.f, 0, { 0.f, 40.f } },
        { "a press beside takes nothing", -1.f, { 20.f, 60.f }, false, 100.f, 10.f, 0,
            { 20.f, 60.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RangeEditor r;
            ZoomClient* client = c.span >= 0.f ? r.addClient("Zoom", 100.f, c.span) : nullptr;
            if (client != nullptr)
                r.slider->connectClient(client, true);
            if (c.dragMiddle)
                r.slider->setProperty("Drag Middle", 0, "YES");
            r.setRange(c.start.first, c.start.second);
            r.drag(c.at, c.to, c.modifiers);
            checkRange(r.range(), c.expected);
            if (client != nullptr) {
                BOOST_REQUIRE(!client->told.empty());
                checkRange(client->told.back(), c.expected);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_slider_no_longer_than_its_handles_takes_no_value)
{
    RangeEditor r(false, 12.f);
    r.setRange(20.f, 60.f);
    r.drag(3.f, 9.f);
    r.drag(9.f, 0.f);
    checkRange(r.range(), { 20.f, 60.f });
    BOOST_TEST(std::isfinite(r.slider->valueAtPoint({ 15.f, 30.f })));
    BOOST_TEST(std::isfinite(r.slider->lowHandleRect().x));
    BOOST_TEST(std::isfinite(r.slider->highHandleRect().x));
}

BOOST_AUTO_TEST_CASE(the_wheel_moves_the_whole_range_by_a_hundredth_of_its_room)
{
    struct Case {
        float span; ///< < 0: no client
        int32_t delta;
        uint32_t modifiers;
        Range expected;
    };
    const Case cases[] = {
        { -1.f, 1, 0, { 21.f, 41.f } }, { -1.f, -1, 0, { 19.f, 39.f } },
        { -1.f, 1, 1, { 20.01f, 40.01f } }, { 20.f, 1, 0, { 20.8f, 40.8f } },
        { -1.f, 80, 0, { 80.f, 100.f } }, // the top end keeps the width
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("span " << c.span << " delta " << c.delta << " mods " << c.modifiers)
        {
            RangeEditor r;
            if (c.span >= 0.f)
                r.slider->connectClient(r.addClient("Zoom", 100.f, c.span), true);
            r.setRange(20.f, 40.f);
            r.e.viewMan.eventRouter().handleMouseWheel({ 60.f, 32.f }, c.modifiers, c.delta);
            checkRange(r.range(), c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_press_beside_the_range_slides_it_by_its_width_in_seven_ticks)
{
    struct Case {
        Range start;
        float at;
        float target;
        int ticks;
        Range expected;
    };
    const Case cases[] = {
        { { 40.f, 60.f }, 110.f, 80.f, 7, { 60.f, 80.f } },
        { { 70.f, 90.f }, 112.f, 100.f, 4, { 80.f, 100.f } },
        { { 40.f, 60.f }, 2.f, 40.f, 7, { 20.f, 40.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.start.first << ".." << c.start.second << " press at " << c.at)
        {
            RangeEditor r;
            r.slider->setProperty("Slidable", 0, "YES");
            r.setRange(c.start.first, c.start.second);
            r.e.viewMan.eventRouter().handleMouseDown({ 10.f + c.at, 32.f }, 0);
            r.e.viewMan.eventRouter().handleMouseUp({ 10.f + c.at, 32.f });
            BOOST_TEST(r.slider->getSlideTarget() == c.target);
            BOOST_TEST(r.slider->isTimerEnabled());
            for (int i = 1; i < c.ticks; ++i)
                r.slider->timer();
            // One tick short: still on its way.
            BOOST_TEST(r.slider->isTimerEnabled());
            BOOST_TEST(r.range().second != c.expected.second);
            r.slider->timer();
            checkRange(r.range(), c.expected);
            BOOST_TEST(!r.slider->isTimerEnabled());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_double_click_on_the_bar_toggles_the_full_range)
{
    RangeEditor r;
    r.setRange(25.f, 75.f);
    r.e.viewMan.eventRouter().handleDoubleClick({ 66.f, 32.f }, 0);
    checkRange(r.range(), { 0.f, 100.f });
    r.e.viewMan.eventRouter().handleDoubleClick({ 66.f, 32.f }, 0);
    checkRange(r.range(), { 25.f, 75.f });
    // Beside the bar nothing happens.
    r.e.viewMan.eventRouter().handleDoubleClick({ 12.f, 32.f }, 0);
    checkRange(r.range(), { 25.f, 75.f });

    // A wheel step in between forgets the way back.
    r.e.viewMan.eventRouter().handleDoubleClick({ 66.f, 32.f }, 0);
    r.e.viewMan.eventRouter().handleMouseWheel({ 66.f, 32.f }, 0, 1);
    BOOST_TEST(!r.slider->hasStoredRange());
    r.e.viewMan.eventRouter().handleDoubleClick({ 66.f, 32.f }, 0);
    checkRange(r.range(), { 0.f, 100.f });

    // After a press that started a slide, the double click centres the range on the point.
    RangeEditor s;
    s.slider->setProperty("Slidable", 0, "YES");
    s.setRange(40.f, 60.f);
    s.e.viewMan.eventRouter().handleMouseDown({ 120.f, 32.f }, 0);
    s.e.viewMan.eventRouter().handleMouseUp({ 120.f, 32.f });
    s.slider->mouseDoubleClick({ 16.f + 30.f, 32.f }, 0);
    checkRange(s.range(), { 20.f, 40.f });
    BOOST_TEST(!s.slider->isTimerEnabled());
}

BOOST_AUTO_TEST_CASE(clients_move_between_sliders_and_hear_each_others_ranges)
{
    RangeEditor r;
    auto* other = static_cast<KT_View_RangeSlider*>(
        ViewManTest::makeBuiltInControl(r.e.viewMan, "RangeSlider", { 200.f, 20.f, 112.f, 24.f }));
    r.e.viewMan.getRootPane()->addChildControl(other, ViewManTest::kEveryLayer, false);
    ZoomClient* a = r.addClient("ZoomA", 100.f, 0.f);
    ZoomClient* b = r.addClient("ZoomB", 100.f, 0.f);

    // Hand-over: the client leaves the first slider's slot; it is told nothing yet.
    other->connectClient(a, true);
    r.slider->connectClient(a, true);
    BOOST_TEST(!other->isClientConnected(a));
    BOOST_TEST(r.slider->isClientConnected(a));
    BOOST_TEST(a->getRangeSlider() == r.slider);
    BOOST_TEST(a->told.empty());
    r.slider->connectClient(b, true);

    // A client's report goes to the others; one below 0 keeps the current width.
    a->rangeChanged(20.f, 50.f);
    BOOST_TEST(a->told.empty());
    BOOST_REQUIRE(b->told.size() == 1u);
    checkRange(b->told.back(), { 20.f, 50.f });
    a->rangeChanged(-5.f, 25.f);
    checkRange(b->told.back(), { 0.f, 30.f });
    checkRange(r.range(), { 0.f, 30.f });

    // A client whose limits leave no range is connected, but its limits are refused.
    ZoomClient* broken = r.addClient("Broken", 0.f, 0.f);
    r.slider->connectClient(broken, true);
    BOOST_TEST(r.slider->getRangeMaximum() == 100.f);
    ZoomClient* odd = r.addClient("Odd", NAN, 0.f);
    r.slider->connectClient(odd, true);
    BOOST_TEST(r.slider->getRangeMaximum() == 100.f);

    // Eight slots: a ninth client stays with the slider it had.
    std::vector<ZoomClient*> more;
    for (int i = 0; i < 4; ++i)
        r.slider->connectClient(more.emplace_back(r.addClient("More", 100.f, 0.f)), true);
    ZoomClient* ninth = r.addClient("Ninth", 100.f, 0.f);
    other->connectClient(ninth, true);
    r.slider->connectClient(ninth, true);
    BOOST_TEST(!r.slider->isClientConnected(ninth));
    BOOST_TEST(ninth->getRangeSlider() == other);

    // A client that goes lets go of its slider; a slider that goes lets go of its clients.
    b->unlink();
    delete b;
    BOOST_TEST(r.slider->getClient(1) == nullptr);
    other->unlink();
    delete other;
    BOOST_TEST(ninth->getRangeSlider() == nullptr);
}

BOOST_AUTO_TEST_CASE(with_both_ports_bound_a_request_outside_the_parameters_is_ignored)
{
    RangeEditor r;
    BOOST_REQUIRE(r.slider->connectParameterPort(0, r.e.view.getParameterInfo(r.lo, false)));
    BOOST_REQUIRE(r.slider->connectParameterPort(1, r.e.view.getParameterInfo(r.hi, false)));
    checkRange(r.range(), { 20.f, 60.f });
    r.e.view.events.clear();
    r.e.viewMan.eventRouter().setWheelControl(nullptr);
    r.e.viewMan.eventRouter().handleMouseWheel({ 60.f, 32.f }, 0, 5);
    r.e.viewMan.eventRouter().setWheelControl(nullptr);
    checkRange(r.range(), { 25.f, 65.f });
    BOOST_TEST(r.e.value(r.lo) == 25.f);
    BOOST_TEST(r.e.value(r.hi) == 65.f);
    // Both values went out inside one gesture, undone in one step.
    BOOST_TEST(r.e.view.events.front() == "begin " + std::to_string(r.lo));
    BOOST_TEST(r.e.view.events.back() == "end " + std::to_string(r.hi));
    BOOST_TEST(r.e.viewMan.undoHistory().getSteps().size() == 1u);
    // Past the top of "Hi": ignored as a whole.
    r.setRange(50.f, 110.f);
    checkRange(r.range(), { 25.f, 65.f });
    r.setRange(-1.f, 30.f);
    checkRange(r.range(), { 25.f, 65.f });
}

BOOST_AUTO_TEST_CASE(property_and_client_lines_read_back_as_written)
{
    RangeEditor r;
    r.slider->setName("RangeA");
    ZoomClient* client = r.addClient("ZoomClient", 100.f, 0.f);
    r.slider->setProperty("Glue Distance", 0, "6");
    r.slider->setProperty("Slidable", 0, "YES");
    r.slider->setProperty("client", 3, "ZoomClient");
    BOOST_TEST(r.slider->isClientConnected(client));
    // A name that is no client is refused; one of no control is left to the base.
    r.slider->setProperty("client", 0, "RangeA");
    r.slider->setProperty("client", 0, "Nobody");
    BOOST_TEST(r.slider->getClient(1) == nullptr);

    std::string lines;
    r.slider->appendPropertyLines(lines);
    BOOST_TEST(lines.find("\nPROPERTY control='RangeA' name='client' id='0' value='ZoomClient'")
        != std::string::npos);
    BOOST_TEST(lines.find("name='Vertical' id='0' value='NO'") != std::string::npos);

    auto* copy = static_cast<KT_View_RangeSlider*>(
        ViewManTest::makeBuiltInControl(r.e.viewMan, "RangeSlider", { 10.f, 60.f, 112.f, 24.f }));
    r.e.viewMan.getRootPane()->addChildControl(copy, ViewManTest::kEveryLayer, false);
    copy->setName("RangeB");
    ViewManTest::applyPropertyLines(*copy, lines, "RangeA");
    BOOST_TEST(client->getRangeSlider() == copy);
    std::string again;
    copy->appendPropertyLines(again);
    std::string expected = lines;
    for (size_t at = expected.find("RangeA"); at != std::string::npos;
         at = expected.find("RangeA", at))
        expected.replace(at, 6, "RangeB");
    BOOST_TEST(again == expected);

    // A new slider writes nothing of its own: its settings read back as made.
    std::unique_ptr<KT_ViewControl> fresh(
        ViewManTest::makeBuiltInControl(r.e.viewMan, "RangeSlider", { 0.f, 0.f, 24.f, 103.f }));
    std::string none;
    fresh->appendPropertyLines(none);
    BOOST_TEST(none.empty());
}

BOOST_AUTO_TEST_CASE(sizes_read_from_a_skin_stay_inside_their_ranges)
{
    struct Case {
        const char* name;
        const char* value;
        float triangle, glue;
    };
    const Case cases[] = {
        { "triangle Height", "10", 10.f, 12.f },
        { "triangle Height", "1e30", 16.f, 12.f },
        { "triangle Height", "-4", 3.f, 12.f },
        { "triangle Height", "nan", 6.f, 12.f },
        { "Glue Distance", "6", 6.f, 6.f },
        { "Glue Distance", "inf", 6.f, 12.f },
        { "Glue Distance", "100", 6.f, 24.f },
        { "Glue Distance", "x", 6.f, 12.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = " << c.value)
        {
            RangeEditor r;
            r.slider->setProperty(c.name, 0, c.value);
            BOOST_TEST(r.slider->getTriangleHeight() == c.triangle);
            BOOST_TEST(r.slider->getGlueDistance() == c.glue);
            BOOST_TEST(std::isfinite(r.slider->lowHandleRect().x));
        }
    }
}

BOOST_AUTO_TEST_CASE(without_a_skin_look_the_bar_is_drawn_between_the_handles)
{
    struct Case {
        Range range;
        float inside, outside; ///< x of a point on the bar and one beside it
    };
    // The bar of 25..75 covers x 41..91, of 35..85 x 51..101.
    const Case cases[] = { { { 25.f, 75.f }, 66.f, 30.f }, { { 35.f, 85.f }, 96.f, 46.f } };
    constexpr uint32_t kAccent = 0xFFE08A2Cu;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.range.first << ".." << c.range.second)
        {
            RangeEditor r;
            r.setRange(c.range.first, c.range.second);
            KT_AGG_Context context(140, 60);
            context.beginDraw();
            r.slider->draw(context);
            context.endDraw();
            BOOST_TEST(getContextPixel(&context, int(c.inside), 32) == kAccent);
            BOOST_TEST(getContextPixel(&context, int(c.outside), 32) != kAccent);
            BOOST_TEST(getContextPixel(&context, 130, 32) == 0u);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_edit_menu_lists_the_clients_and_toggles_one)
{
    RangeEditor r;
    ZoomClient* client = r.addClient("ZoomClient", 100.f, 0.f);
    r.e.script.chooseText("ZoomClient");
    r.slider->buildEditMenu({ 20.f, 30.f }, true);
    BOOST_TEST(r.slider->isClientConnected(client));
    BOOST_REQUIRE(!r.e.script.shown.empty());
    BOOST_TEST(ViewManTest::anyLineHas(r.e.script.shown.back(), "Range Slider Clients"));
    r.e.script.chooseText("ZoomClient");
    r.slider->buildEditMenu({ 20.f, 30.f }, true);
    BOOST_TEST(!r.slider->isClientConnected(client));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace RangeSliderTests
