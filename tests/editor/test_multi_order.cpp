// The order strip of the wave-set editor: it selects, reorders, copies and morphs the editor's
// sets, walks its range marker back on the timer and fetches one stale preview per tick.

#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "tests/editor/MultiPointRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <string>

namespace MultiOrderTests {

using MultiPointRig::Editor;
using Block = KT_View_Multipoint::CurveBlock;
constexpr uint32_t kContext = KT_View_Multipoint::kContext;
constexpr uint32_t kControl = KT_View_Multipoint::kControl;
constexpr uint32_t kAlt = KT_View_Multipoint::kAlt;

/** The editor with a strip at (0, 150), 200 x 16, attached and settled: set s holds point 1
 *  at value s / 100, every box sits at its place and every preview is fetched. */
struct StripRig {
    StripRig()
    {
        Block b = e.mp->curveBlock();
        for (int32_t s = 0; s < 16; ++s)
            b.value[s][1] = 0.01f * float(s);
        e.deliverCurve(b);
        strip = new KT_View_MultiOrder(&e.viewMan, { 0.f, 150.f, 200.f, 16.f });
        e.viewMan.getRootPane()->addChildControl(strip, 0xFFFFFFFFu, false);
        strip->setEditFlag(false);
        strip->setClient(e.mp);
        for (int32_t i = 0; i < 400; ++i)
            strip->timer();
        e.view.events.clear();
    }
    KT_Point centre(int32_t box) const
    {
        const KT_Rect& r = strip->getBoxRect(box);
        return { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    }
    float pointValue(int32_t set) const { return e.mp->curveBlock().value[set][1]; }
    void click(KT_Point at, uint32_t modifiers)
    {
        e.viewMan.eventRouter().handleMouseDown(at, modifiers);
        e.viewMan.eventRouter().handleMouseUp(at);
    }

    Editor e;
    KT_View_MultiOrder* strip = nullptr;
};

BOOST_AUTO_TEST_SUITE(MultiOrder)

BOOST_AUTO_TEST_CASE(attaching_fetches_one_preview_per_tick)
{
    Editor e;
    KT_View_MultiOrder strip(&e.viewMan, { 0.f, 150.f, 200.f, 16.f });
    BOOST_TEST(strip.getName() == std::string("MultiOrder ") + std::to_string(strip.getObjectId()));
    strip.setClient(e.mp);
    BOOST_TEST(e.mp->getOrderView() == &strip);
    BOOST_TEST(strip.getDirtyCount() == 16);
    for (int32_t tick = 1; tick <= 16; ++tick) {
        strip.timer();
        BOOST_TEST(strip.getDirtyCount() == 16 - tick);
        BOOST_TEST(!strip.isDirty(tick - 1));
    }
    // Box previews hold 0.5 - 0.4 x the editor's preview.
    const float* preview = e.mp->getPreview(0, KT_View_MultiOrder::kPreviewPoints);
    for (int32_t j = 0; j < KT_View_MultiOrder::kPreviewPoints; ++j)
        BOOST_TEST(strip.getBoxPreview(0)[j] == 0.5f - 0.4f * preview[j]);
    strip.setClient(nullptr);
    BOOST_TEST(e.mp->getOrderView() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_control_drag_of_box_5_to_slot_2_moves_the_set_there)
{
    StripRig r;
    r.click(r.centre(5), 0);
    BOOST_REQUIRE(r.e.mp->getCurrentWaveSet() == 5);
    const float values[] = { r.pointValue(2), r.pointValue(3), r.pointValue(4), r.pointValue(5) };
    const KT_Point from = r.centre(5);
    r.e.viewMan.eventRouter().handleMouseDown(from, kControl);
    const KT_Point to { r.centre(2).x - 2.f, from.y };
    r.e.viewMan.eventRouter().handleMouseDrag(to);
    BOOST_TEST(r.strip->getInsertSlot() == 2);
    // The gap opens at slot 2: boxes before keep their places, the later ones move up by one.
    BOOST_TEST(r.strip->getTarget(1) == 1.f / 16.f);
    BOOST_TEST(r.strip->getTarget(2) == 3.f / 16.f);
    BOOST_TEST(r.strip->getTarget(4) == 5.f / 16.f);
    BOOST_TEST(r.strip->getTarget(6) == 6.f / 16.f);
    r.e.viewMan.eventRouter().handleMouseUp(to);
    BOOST_TEST(r.pointValue(2) == values[3]);
    BOOST_TEST(r.pointValue(3) == values[0]);
    BOOST_TEST(r.pointValue(4) == values[1]);
    BOOST_TEST(r.pointValue(5) == values[2]);
    BOOST_TEST(r.e.mp->getCurrentWaveSet() == 2);
    BOOST_TEST(r.strip->getSelected() == 2);
    for (int32_t i = 0; i < 16; ++i)
        BOOST_TEST(r.strip->getTarget(i) == float(i) / 16.f);
}

BOOST_AUTO_TEST_CASE(an_alt_click_morphs_the_range_and_the_marker_walks_back)
{
    StripRig r;
    r.click(r.centre(3), 0);
    const float v3 = r.pointValue(3);
    const float v9 = r.pointValue(9);
    r.click(r.centre(9), kAlt);
    for (int32_t s = 4; s <= 8; ++s)
        BOOST_TEST(r.pointValue(s) == v3 + (v9 - v3) * float(s - 3) / 6.f,
            "set " << s << boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(r.strip->getSelected() == 9);
    BOOST_TEST(r.strip->getShown() == 3);
    for (int32_t s = 4; s <= 8; ++s)
        BOOST_TEST(r.strip->isDirty(s));
    BOOST_TEST(!r.strip->isDirty(3));
    BOOST_TEST(!r.strip->isDirty(9));
    // The marker waits, then walks one box a tick.
    int32_t shown = 3;
    int32_t ticks = 0;
    while (r.strip->getShown() != 9 && ticks < 50) {
        r.strip->timer();
        ++ticks;
        const int32_t now = r.strip->getShown();
        BOOST_TEST(now - shown <= 1);
        BOOST_TEST(now >= shown);
        if (ticks > 2)
            BOOST_TEST(now == shown + 1, "tick " << ticks);
        shown = now;
    }
    BOOST_TEST(r.strip->getShown() == 9);
    BOOST_TEST(ticks == 7);
}

BOOST_AUTO_TEST_CASE(clicks_with_modifiers_and_the_context_menu)
{
    struct Case {
        const char* what;
        uint32_t modifiers;
        int32_t box;
        const char* choose; // menu item, or null
        bool menu;
        int32_t selected;
        /** Set 6's point value after, as the value of which set before. */
        int32_t set6From;
    };
    const Case cases[] = {
        { "control+alt copies the selected set without a menu", kControl | kAlt, 6, nullptr, false,
            2, 2 },
        { "a context click on the selected box acts as a plain click", kContext, 2, nullptr, false,
            2, 6 },
        { "duplicate from the menu", kContext, 6, "duplicate", true, 2, 2 },
        { "exchange from the menu moves the set", kContext, 6, "exchange", true, 2, 2 },
        { "a plain click selects", 0, 6, nullptr, false, 6, 6 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            StripRig r;
            r.click(r.centre(2), 0);
            float before[16];
            for (int32_t s = 0; s < 16; ++s)
                before[s] = r.pointValue(s);
            if (c.choose != nullptr)
                r.e.script.chooseText(c.choose);
            else
                r.e.script.chooseNothing();
            r.click(r.centre(c.box), c.modifiers);
            BOOST_TEST(r.e.script.shown.size() == (c.menu ? 1u : 0u));
            BOOST_TEST(r.strip->getSelected() == c.selected);
            BOOST_TEST(r.pointValue(6) == before[c.set6From]);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_client_property_attaches_and_is_written_back)
{
    StripRig r;
    r.e.mp->setName("Waves");
    KT_View_MultiOrder other(&r.e.viewMan, { 0.f, 180.f, 200.f, 16.f });
    const std::string out
        = ZarnTest::captureStdout([&] { other.setProperty("clientmultipoint", 1, "Nobody"); });
    BOOST_TEST(out.find("WOOOPS... " + std::string(other.getName())
                   + " wants clientpane Nobody, but it doesn't exist...")
        != std::string::npos);
    BOOST_TEST(other.getClient() == nullptr);
    r.strip->setProperty("clientmultipoint", 1, "Waves");
    BOOST_TEST(r.strip->getClient() == r.e.mp);
    BOOST_TEST(r.strip->getDirtyCount() == 16);
    std::string lines;
    r.strip->appendPropertyLines(lines);
    BOOST_TEST(
        lines.find("name='clientmultipoint' id='1' value='Waves'") != std::string::npos, lines);
}

BOOST_AUTO_TEST_CASE(a_strip_or_editor_that_goes_first_is_let_go)
{
    Editor e;
    {
        KT_View_MultiOrder strip(&e.viewMan, { 0.f, 150.f, 200.f, 16.f });
        strip.setClient(e.mp);
    }
    BOOST_TEST(e.mp->getOrderView() == nullptr);
    KT_View_MultiOrder strip(&e.viewMan, { 0.f, 150.f, 200.f, 16.f });
    {
        auto* editor = new KT_View_Multipoint(&e.viewMan, { 0.f, 0.f, 100.f, 100.f });
        strip.setClient(editor);
        delete editor;
    }
    BOOST_TEST(strip.getClient() == nullptr);
    strip.timer();
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MultiOrderTests
