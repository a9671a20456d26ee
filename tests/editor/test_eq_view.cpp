// The four- and six-band EQ views in an editor in play mode, driven by synthetic mouse events:
// a dragged band handle stays under the pointer at any height, the secondary button drags Q, the
// output-gain handle shows at ±28 dB beyond ±24 and stops at ±36; Alt-click takes the meter
// values (which the timer polls); the curves follow the mode (baselines, shapes, which bands,
// the meter output gain); the menu offers what the "EQ Mode" port allows; copy, paste and clear.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Graphs/KT_EQCurves.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQ6_View.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQView.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace EQViewTests {

constexpr uint32_t kSecondary = KT_View_EQBands::kSecondaryButton;
constexpr uint32_t kAlt = KT_View_EQBands::kAltKey;
constexpr float kHandleSize = 10.f;

/** A handle graphic of a fixed size that keeps the rectangles it was drawn into. */
class SizedHandle : public KT_Graphic {
public:
    SizedHandle(KT_ViewMan* viewMan, std::vector<KT_Rect>& drawn)
        : KT_Graphic(viewMan, 0)
        , mDrawn(drawn)
    {
        setWidth(kHandleSize);
        setHeight(kHandleSize);
    }
    void draw(KT_Context*, const KT_Rect& r, float, float, float, KT_Colour*, KT_Colour*) override
    {
        mDrawn.push_back(r);
    }

private:
    std::vector<KT_Rect>& mDrawn;
};

/** Keeps the lines drawn. */
class LineContext : public KT_AGG_Context {
public:
    LineContext()
        : KT_AGG_Context(300, 300)
    {
    }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        lines.push_back({ a, b });
        KT_AGG_Context::drawLine(a, b, width);
    }
    struct Line {
        KT_Point a, b;
    };
    std::vector<Line> lines;
};

KT_Point centreOf(const KT_Rect& r)
{
    return { r.x + r.w / 2.f, r.y + r.h / 2.f };
}

/**
 * An editor in play mode with a four- or six-band view at (20, 30) of the given height, its set
 * and meter ports bound to parameters of module "EQ1" (set values at the view's defaults), the
 * "EQ Mode" port bound when asked, and a handle graphic in every handle slot.
 */
struct EQRig {
    explicit EQRig(bool six, float height = 117.f, bool withMode = true, float modeMax = 4.f)
    {
        module = e.audio.addModule("EQ1", "Equaliser");
        const int32_t bands = six ? 6 : 4;
        auto add = [&](const char* name, int32_t type, float lo, float hi, float value) {
            return e.add(
                module, name, type, lo, hi, value, type == KT_PARAM_METER ? 0 : KT_PF_Automatable);
        };
        for (int32_t meter = 0; meter < 2; ++meter) {
            const int32_t type = meter != 0 ? KT_PARAM_METER : KT_PARAM_CONTINUOUS;
            std::vector<int32_t>& list = meter != 0 ? meters : sets;
            for (int32_t k = 0; k < 3 * bands + 1; ++k) {
                const std::string name = (meter != 0 ? "M" : "S") + std::to_string(k);
                const int32_t group = k / bands;
                const float lo = group == 1 ? -24.f : group == 3 ? -36.f : 0.f;
                const float hi = group == 1 ? 24.f : group == 3 ? 36.f : 100.f;
                const float value
                    = group == 0 ? (six ? 20.f * float(k) : 20.f * float(k + 1)) : 0.f;
                list.push_back(add(name.c_str(), type, lo, hi, value));
            }
        }
        if (withMode)
            mode = add("Mode", KT_PARAM_DISCRETE, 0.f, modeMax, 0.f);
        e.open(400.f, 400.f);
        const KT_Rect bounds { 20.f, 30.f, 221.f, height };
        if (six)
            view = new KT_View_EQ6_View(&e.viewMan, bounds);
        else
            view = new KT_View_EQView(&e.viewMan, bounds);
        e.place(view);
        for (int32_t k = 0; k < int32_t(sets.size()); ++k) {
            bind(k, sets[size_t(k)]);
            bind(view->meterPort(k), meters[size_t(k)]);
        }
        if (withMode)
            bind(view->modePort(), mode);
        for (int32_t slot = 1; slot <= bands + 1; ++slot) {
            auto* handle = new SizedHandle(&e.viewMan, drawn);
            e.viewMan.graphics().add(handle);
            view->setGraphic(handle, slot);
        }
    }
    void bind(int32_t port, int32_t parameter)
    {
        BOOST_REQUIRE(view->connectParameterPort(port, e.view.getParameterInfo(parameter, false)));
    }
    float set(int32_t port) { return e.value(sets[size_t(port)]); }
    /** Press at `from`, drag through `steps`, release at the last one. */
    void gesture(KT_Point from, const std::vector<KT_Point>& steps, uint32_t modifiers)
    {
        e.viewMan.eventRouter().handleMouseDown(from, modifiers);
        for (const KT_Point& p : steps)
            e.viewMan.eventRouter().handleMouseDrag(p);
        e.viewMan.eventRouter().handleMouseUp(steps.empty() ? from : steps.back());
    }
    /** The meter parameters take `values` as the engine would; the views see them on the
     *  timer only. */
    void setMeters(const std::vector<float>& values)
    {
        for (size_t k = 0; k < values.size(); ++k)
            e.audio.values[size_t(meters[k])] = values[k];
        view->timer();
    }
    void setMode(float m)
    {
        if (mode >= 0)
            e.setValue(mode, m);
        view->setParameterValue(view->modePort(), &m);
    }
    std::vector<float> valueCurve()
    {
        view->buildValueCurve();
        std::vector<float> y;
        for (const KT_Point& p : view->getValueCurve())
            y.push_back(p.y);
        return y;
    }
    std::vector<float> meterCurve()
    {
        std::vector<KT_Point> pts(KT_View_EQBands::kCurvePoints);
        view->buildMeterCurve(pts.data());
        std::vector<float> y;
        for (const KT_Point& p : pts)
            y.push_back(p.y);
        return y;
    }
    std::vector<std::string> openMenu(const char* choice)
    {
        if (choice != nullptr)
            e.script.chooseText(choice);
        else
            e.script.chooseNothing();
        const size_t before = e.script.shown.size();
        // Off every handle: the top-left corner.
        e.viewMan.eventRouter().handleMouseDown(
            { view->getBounds().x + 1.f, view->getBounds().y + 1.f }, kSecondary);
        e.viewMan.eventRouter().handleMouseUp({ view->getBounds().x + 1.f, view->getBounds().y + 1.f });
        BOOST_REQUIRE(e.script.shown.size() > before);
        return e.script.shown[before];
    }

    ViewRig::ControlTestEditor e;
    int32_t module = 0;
    std::vector<int32_t> sets;
    std::vector<int32_t> meters;
    int32_t mode = -1;
    KT_View_EQBands* view = nullptr;
    std::vector<KT_Rect> drawn;
};

void drawView(KT_View_EQBands& view, KT_Context& context)
{
    context.beginDraw();
    view.draw(context);
    context.endDraw();
}

/** White value and meter curves. */
void setCurveColours(EQRig& rig)
{
    const std::pair<int32_t, const char*> slots[]
        = { { KT_View_EQBands::kValue, "eqValue" }, { KT_View_EQBands::kMeter, "eqMeter" } };
    for (const auto& [slot, name] : slots) {
        auto* colour = new KT_NamedColour(&rig.e.viewMan, name, 0xFFFFFFFFu);
        rig.e.viewMan.addColour(colour);
        rig.view->setColour(colour, slot);
    }
}

std::string itemLine(const char* text, int32_t item, const char* check = "")
{
    return std::string(text) + " (" + std::to_string(KT_View_EQBands::menuCommand(item)) + ")"
        + check;
}

BOOST_AUTO_TEST_SUITE(EQView)

// First in the suite: the copy buffers are the process's and no copy may have run yet.
BOOST_AUTO_TEST_CASE(paste_before_any_copy_brings_the_defaults_in_port_order)
{
    struct Case {
        bool six;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { false, { 20, 40, 60, 80, 0, 0, 0, 0, 50, 25, 25, 50, 0 } },
        { true, { 20, 40, 60, 80, 0, 0, 0, 0, 0, 0, 0, 0, 50, 25, 25, 50, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.six ? "six bands" : "four bands"))
        {
            EQRig rig(c.six);
            rig.openMenu("paste");
            for (size_t k = 0; k < c.expected.size(); ++k)
                BOOST_TEST(rig.set(int32_t(k)) == c.expected[k]);
            // The frequencies rise band by band, as a view's own defaults do.
            for (int32_t b = 1; b < 4; ++b)
                BOOST_TEST(rig.set(b) > rig.set(b - 1));
        }
    }
}

BOOST_AUTO_TEST_CASE(copy_and_paste_go_through_one_buffer_per_view_class)
{
    EQRig rig(false);
    // Band 2 dragged to 55 and +8 dB, then copied.
    const KT_Point centre = centreOf(rig.view->bandHandleRect(1));
    rig.gesture(centre, { { centre.x + 30.f, centre.y - 16.f } }, 0);
    BOOST_REQUIRE(rig.set(1) == 55.f);
    BOOST_REQUIRE(rig.set(5) == 8.f);
    rig.openMenu("copy");
    // Another four-band view (its ports free) pastes the same thirteen values; a six-band view
    // pastes from its own buffer.
    auto* other = new KT_View_EQView(&rig.e.viewMan, { 20.f, 200.f, 221.f, 117.f });
    auto* six = new KT_View_EQ6_View(&rig.e.viewMan, { 20.f, 200.f, 221.f, 117.f });
    for (KT_ViewControl* c :
        { static_cast<KT_ViewControl*>(other), static_cast<KT_ViewControl*>(six) })
        rig.e.viewMan.getRootPane()->addChildControl(c, ViewManTest::kEveryLayer, false);
    KT_MenuItem paste {};
    paste.command = KT_View_EQBands::menuCommand(KT_View_EQBands::kItemPaste);
    BOOST_TEST(other->performMenu({}, KT_ViewMan::kMenuOwn, 1, &paste));
    BOOST_TEST(six->performMenu({}, KT_ViewMan::kMenuOwn, 1, &paste));
    for (int32_t k = 0; k < 13; ++k)
        BOOST_TEST(*other->getStoredValue(k) == rig.set(k));
    BOOST_TEST(*six->getStoredValue(1) == 40.f);
    BOOST_TEST(*six->getStoredValue(7) == 0.f);
    // The same item from the edit menu is not this view's.
    BOOST_TEST(!other->performMenu({}, KT_ViewMan::kMenuEdit, 1, &paste));
}

BOOST_AUTO_TEST_CASE(a_dragged_band_handle_stays_under_the_pointer_at_any_height)
{
    // At 117 the drawn baseline and a fixed top margin agree; at 200 and 60 they would not.
    struct Case {
        bool six;
        float height;
        int32_t band;
    };
    const Case cases[] = { { false, 117.f, 0 }, { false, 200.f, 1 }, { false, 60.f, 3 },
        { true, 200.f, 5 }, { true, 150.f, 2 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("six " << c.six << " height " << c.height << " band " << c.band)
        {
            EQRig rig(c.six, c.height);
            const KT_Rect start = rig.view->bandHandleRect(c.band);
            const KT_Point centre = centreOf(start);
            // Pressed 3 pixels off the centre: the first step puts the centre on the pointer.
            // The view manager hands on whole view units; at 200 the baseline lies on a half.
            const float middle = rig.view->getBounds().y + (c.height - 1.f) / 2.f;
            const float row = std::floor(middle);
            const std::vector<KT_Point> steps { { 70.f, row - 7.f }, { 120.f, row + 9.f },
                { 171.f, row - 20.f } };
            rig.e.viewMan.eventRouter().handleMouseDown({ centre.x + 3.f, centre.y + 3.f }, 0);
            BOOST_TEST(rig.view->getSelected() == c.band);
            for (const KT_Point& p : steps) {
                rig.e.viewMan.eventRouter().handleMouseDrag(p);
                const KT_Point now = centreOf(rig.view->bandHandleRect(c.band));
                BOOST_TEST(std::abs(now.x - p.x) < 0.02f);
                BOOST_TEST(std::abs(now.y - p.y) < 0.02f);
            }
            rig.e.viewMan.eventRouter().handleMouseUp(steps.back());
            BOOST_TEST(rig.view->getSelected() == KT_View_EQBands::kNothingSelected);
            // The parameters carry it: 2 pixels a step and a dB.
            const int32_t bands = rig.view->bandCount();
            BOOST_TEST(rig.set(c.band) == (171.f - 30.f) / 2.f);
            BOOST_TEST(rig.set(bands + c.band) == (middle - (row - 20.f)) / 2.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(drags_clamp_to_the_edit_ranges)
{
    EQRig rig(false);
    const KT_Point centre = centreOf(rig.view->bandHandleRect(2));
    rig.gesture({ centre.x, centre.y + 0.5f }, { { -500.f, -500.f } }, 0);
    BOOST_TEST(rig.set(2) == 0.f);
    BOOST_TEST(rig.set(6) == 24.f);
    rig.gesture(centreOf(rig.view->bandHandleRect(2)), { { 900.f, 900.f } }, 0);
    BOOST_TEST(rig.set(2) == 100.f);
    BOOST_TEST(rig.set(6) == -24.f);
}

BOOST_AUTO_TEST_CASE(the_output_gain_handle_shows_beyond_24_db_at_28_and_stops_at_36)
{
    EQRig rig(false);
    const int32_t out = rig.view->outputPort();
    const float middle = rig.view->getBounds().y + (117.f - 1.f) / 2.f;
    struct Case {
        float gain;
        float shownAt;
    };
    const Case cases[] = { { 30.f, 28.f }, { 24.f, 24.f }, { -10.f, -10.f }, { -25.f, -28.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("gain " << c.gain)
        {
            rig.e.setValue(rig.sets[size_t(out)], c.gain);
            rig.drawn.clear();
            KT_AGG_Context context(300, 300);
            drawView(*rig.view, context);
            BOOST_REQUIRE(rig.drawn.size() == 5u);
            const KT_Rect& r = rig.drawn.back();
            BOOST_TEST(centreOf(r).y == middle - 2.f * c.shownAt);
            BOOST_TEST(r.x + r.w == rig.view->getBounds().x + rig.view->getBounds().w);
        }
    }
    // From 30 dB, 40 pixels up would make 50: it stops at 36; far down it stops at -36.
    rig.e.setValue(rig.sets[size_t(out)], 30.f);
    const KT_Point handle = centreOf(rig.view->outputHandleRect());
    rig.gesture(handle, { { handle.x, handle.y - 10.f }, { handle.x, handle.y - 40.f } }, 0);
    BOOST_TEST(rig.set(out) == 36.f);
    rig.gesture(centreOf(rig.view->outputHandleRect()), { { handle.x, handle.y + 400.f } }, 0);
    BOOST_TEST(rig.set(out) == -36.f);
}

BOOST_AUTO_TEST_CASE(the_secondary_button_drags_q_and_opens_no_menu_on_a_handle)
{
    struct Case {
        bool six;
        int32_t band;
        int32_t qPort;
    };
    // Band 2 of four is "Q Mid1" (port 9); band 6 of six is "S/Q High" (port 17).
    const Case cases[] = { { false, 1, 9 }, { true, 5, 17 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("six " << c.six)
        {
            EQRig rig(c.six);
            BOOST_TEST(rig.view->qPort(c.band) == c.qPort);
            const float before = rig.set(c.qPort);
            const KT_Point centre = centreOf(rig.view->bandHandleRect(c.band));
            const float freq = rig.set(c.band);
            rig.gesture(centre,
                { { centre.x, centre.y - 4.f }, { centre.x + 20.f, centre.y - 10.f } }, kSecondary);
            BOOST_TEST(rig.set(c.qPort) == before + 10.f);
            BOOST_TEST(rig.set(c.band) == freq);
            BOOST_TEST(rig.e.script.shown.empty());
            // Down past 0 it stops there.
            rig.gesture(centre, { { centre.x, centre.y + 300.f } }, kSecondary);
            BOOST_TEST(rig.set(c.qPort) == 0.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(alt_click_takes_the_meter_values_the_timer_polled)
{
    for (bool six : { false, true }) {
        BOOST_TEST_CONTEXT("six " << six)
        {
            EQRig rig(six);
            const int32_t n = int32_t(rig.sets.size());
            std::vector<float> meters;
            for (int32_t k = 0; k < n; ++k)
                meters.push_back(float((k * 7) % 20) + 1.f);
            rig.setMeters(meters);
            for (int32_t k = 0; k < n; ++k)
                BOOST_TEST_REQUIRE(rig.view->getMeterValue(k) == meters[size_t(k)]);
            // On a handle too: nothing is selected and the drag that follows changes nothing.
            const KT_Point centre = centreOf(rig.view->bandHandleRect(0));
            rig.gesture(centre, { { centre.x + 40.f, centre.y } }, kAlt);
            BOOST_TEST(rig.view->getSelected() == KT_View_EQBands::kNothingSelected);
            for (int32_t k = 0; k < n; ++k)
                BOOST_TEST(rig.set(k) == meters[size_t(k)]);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_four_band_curves_follow_the_mode)
{
    EQRig rig(false);
    const KT_Rect b = rig.view->getBounds();
    const float middle = b.y + (b.h - 1.f) / 2.f;
    const float bottom = b.y + b.h - 10.f;
    // Gains 3, -2, 5, 1 and an output gain of 4, on the set and the meter side alike.
    const std::vector<float> gains { 3.f, -2.f, 5.f, 1.f };
    std::vector<float> meters { 20.f, 40.f, 60.f, 80.f };
    meters.insert(meters.end(), gains.begin(), gains.end());
    meters.insert(meters.end(), { 0.f, 0.f, 0.f, 0.f, 4.f });
    rig.setMeters(meters);
    for (int32_t k = 0; k < 4; ++k)
        rig.e.setValue(rig.sets[size_t(4 + k)], gains[size_t(k)]);
    rig.e.setValue(rig.sets[12], 4.f);

    // Modes 0 and 1 sit on the middle, the meter curve lifted by its output gain.
    rig.setMode(0.f);
    BOOST_TEST(rig.view->valueBaseline() == middle);
    BOOST_TEST(rig.view->meterBaseline() == middle - 8.f);
    // Mode 2: the low-pass plateau at point 0 is 48 + 2·gain above the bottom baseline; the meter
    // curve adds the meter output gain to each band, the value curve does not.
    rig.setMode(2.f);
    BOOST_TEST(rig.view->valueBaseline() == bottom);
    BOOST_TEST(rig.valueCurve()[0] == bottom - (48.f + 2.f * 3.f));
    BOOST_TEST(rig.meterCurve()[0] == bottom - (48.f + 2.f * (3.f + 4.f)));
    // Mode 4 draws as mode 3.
    rig.setMode(3.f);
    const std::vector<float> three = rig.valueCurve();
    const std::vector<float> threeMeter = rig.meterCurve();
    rig.setMode(4.f);
    BOOST_TEST(rig.valueCurve() == three);
    BOOST_TEST(rig.meterCurve() == threeMeter);
    // Mode 7: the shapes of mode 0 on the filter baseline.
    rig.setMode(0.f);
    const std::vector<float> zero = rig.valueCurve();
    rig.setMode(7.f);
    const std::vector<float> seven = rig.valueCurve();
    for (size_t i = 0; i < zero.size(); ++i)
        BOOST_TEST_REQUIRE(std::abs((seven[i] - bottom) - (zero[i] - middle)) < 1e-3f);
}

BOOST_AUTO_TEST_CASE(the_six_band_curves_show_the_bands_of_the_mode)
{
    EQRig rig(true);
    const float middle = rig.view->valueBaseline();
    // Each band alone at +6 dB (12 pixels) in mode 0: shelves at the ends hold full gain far
    // into the curve, peaks reach full gain at their frequency and end 50 points away.
    for (int32_t band = 0; band < 6; ++band) {
        BOOST_TEST_CONTEXT("band " << band + 1)
        {
            for (int32_t k = 0; k < 6; ++k)
                rig.e.setValue(rig.sets[size_t(6 + k)], k == band ? 6.f : 0.f);
            const std::vector<float> y = rig.valueCurve();
            auto raise = [&](int32_t i) { return middle - y[size_t(i)]; };
            if (band == 0) {
                BOOST_TEST(std::abs(raise(0) - 12.f) < 1e-3f);
                BOOST_TEST(raise(60) > 0.f);
            } else if (band == 5) {
                BOOST_TEST(std::abs(raise(100) - 12.f) < 1e-3f);
                BOOST_TEST(raise(40) > 0.f);
            } else {
                const int32_t at = 20 * band;
                BOOST_TEST(std::abs(raise(at) - 12.f) < 1e-3f);
                if (at + 50 <= 100)
                    BOOST_TEST(raise(at + 50) == 0.f);
                if (at - 51 >= 0)
                    BOOST_TEST(raise(at - 51) == 0.f);
            }
        }
    }
    // Modes 1 to 4 leave bands 5 and 6 out of both curves; all six handles are still drawn.
    struct Curves {
        std::vector<float> value, meter;
    };
    auto withOuterGains = [&](float gain) {
        std::vector<float> meters(19, 0.f);
        meters[10] = meters[11] = gain;
        rig.setMeters(meters);
        for (int32_t k = 0; k < 6; ++k)
            rig.e.setValue(rig.sets[size_t(6 + k)], k >= 4 ? gain : 0.f);
        return Curves { rig.valueCurve(), rig.meterCurve() };
    };
    for (float m : { 0.f, 1.f, 3.f, 4.f }) {
        BOOST_TEST_CONTEXT("mode " << m)
        {
            rig.setMode(m);
            const Curves raised = withOuterGains(10.f);
            const Curves flat = withOuterGains(0.f);
            const bool drawn = m == 0.f;
            BOOST_TEST((raised.value != flat.value) == drawn);
            BOOST_TEST((raised.meter != flat.meter) == drawn);
            if (m == 1.f)
                for (float v : raised.value)
                    BOOST_TEST_REQUIRE(v == rig.view->valueBaseline());
        }
    }
    rig.drawn.clear();
    KT_AGG_Context context(300, 300);
    drawView(*rig.view, context);
    BOOST_TEST(rig.drawn.size() == 7u);
}

BOOST_AUTO_TEST_CASE(the_menu_offers_what_the_mode_port_allows)
{
    const std::vector<std::string> basic { itemLine("copy", 1), itemLine("paste", 2), "-",
        itemLine("clear", 3) };
    struct Case {
        const char* what;
        bool six;
        bool withMode;
        float modeMax;
        std::vector<std::string> modeItems;
    };
    const Case cases[] = {
        { "four, no mode port", false, false, 4.f, {} },
        { "six, no mode port", true, false, 4.f, {} },
        { "four, modes 0 to 4", false, true, 4.f,
            { "-", itemLine("EQ", 4, " [x]"), itemLine("Peaks", 5, " [ ]"),
                itemLine("Filter LP-BP-BP-HP", 6, " [ ]"), itemLine("Bandpasses", 7, " [ ]"),
                itemLine("panned BPs", 8) } },
        { "four, modes 0 to 3", false, true, 3.f,
            { "-", itemLine("EQ", 4, " [x]"), itemLine("Peaks", 5, " [ ]"),
                itemLine("Filter LP-BP-BP-HP", 6, " [ ]"), itemLine("Bandpasses", 7, " [ ]") } },
        { "six, modes 0 to 4", true, true, 4.f, { "-", itemLine("EQ", 4) } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            EQRig rig(c.six, 117.f, c.withMode, c.modeMax);
            std::vector<std::string> expected = basic;
            expected.insert(expected.end(), c.modeItems.begin(), c.modeItems.end());
            BOOST_TEST(rig.openMenu(nullptr) == expected, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(mode_items_set_the_mode_port_and_leave_the_meters_alone)
{
    struct Case {
        bool six;
        const char* item;
        float mode;
    };
    const Case cases[] = { { false, "Filter LP-BP-BP-HP", 2.f }, { false, "panned BPs", 4.f },
        { true, "EQ", 0.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.item)
        {
            EQRig rig(c.six);
            rig.setMode(3.f);
            rig.e.view.events.clear();
            rig.openMenu(c.item);
            BOOST_TEST(rig.e.value(rig.mode) == c.mode);
            BOOST_TEST(rig.view->getMode() == int32_t(c.mode));
            const std::vector<std::string> sent = rig.e.performed();
            BOOST_TEST(sent.size() == 1u);
        }
    }
}

BOOST_AUTO_TEST_CASE(clear_sets_the_connected_ports_to_their_defaults)
{
    EQRig rig(false);
    // Port 3 freed: clear leaves it alone.
    rig.view->disconnectParameterPort(3);
    const KT_Point centre = centreOf(rig.view->bandHandleRect(1));
    rig.gesture(centre, { { centre.x + 20.f, centre.y - 20.f } }, 0);
    rig.gesture(centreOf(rig.view->bandHandleRect(3)), { { 200.f, 60.f } }, 0);
    const float freed = *rig.view->getStoredValue(3);
    BOOST_REQUIRE(rig.set(1) != 40.f);
    BOOST_REQUIRE(freed != 80.f);
    rig.openMenu("clear");
    BOOST_TEST(rig.set(1) == 40.f);
    BOOST_TEST(rig.set(5) == 0.f);
    BOOST_TEST(*rig.view->getStoredValue(3) == freed);
}

BOOST_AUTO_TEST_CASE(values_that_are_not_numbers_are_stored_as_zero)
{
    EQRig rig(false);
    const float bad = NAN;
    rig.view->setParameterValue(0, &bad);
    rig.view->setParameterValue(rig.view->meterPort(5), &bad);
    rig.view->setParameterValue(rig.view->modePort(), &bad);
    BOOST_TEST(*rig.view->getStoredValue(0) == 0.f);
    BOOST_TEST(rig.view->getMeterValue(5) == 0.f);
    BOOST_TEST(rig.view->getMode() == 0);
    setCurveColours(rig);
    LineContext context;
    drawView(*rig.view, context);
    BOOST_REQUIRE(context.lines.size() == 200u);
    for (const LineContext::Line& l : context.lines)
        BOOST_TEST_REQUIRE((std::isfinite(l.a.y) && std::isfinite(l.b.y)));
}

BOOST_AUTO_TEST_CASE(a_draw_strokes_both_curves_and_restores_the_clip)
{
    EQRig rig(false);
    setCurveColours(rig);
    LineContext context;
    const int depth = context.getClipDepth();
    drawView(*rig.view, context);
    BOOST_TEST(context.getClipDepth() == depth);
    // 100 segments each; with all gains 0 both lie on the middle from x + 10 to x + 210.
    BOOST_REQUIRE(context.lines.size() == 200u);
    const KT_Rect b = rig.view->getBounds();
    for (const LineContext::Line& l : context.lines) {
        BOOST_TEST_REQUIRE(l.a.y == b.y + (b.h - 1.f) / 2.f);
        BOOST_TEST_REQUIRE(l.a.x >= b.x + 10.f);
        BOOST_TEST_REQUIRE(l.b.x <= b.x + 210.f);
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace EQViewTests
