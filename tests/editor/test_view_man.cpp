// The view manager as the editor window drives it: what its full redraw puts on the pixel map
// (name and version on the background), the window's repaint countdown, and the size and scale
// it accepts.

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_ViewMan.h"

#include <boost/test/unit_test.hpp>

#include <map>

namespace {

/** The most common pixel word of a region, and how many pixels differ from `background`. */
struct ViewManRegion {
    uint32_t common = 0;
    int differing = 0;
};

ViewManRegion viewManRegion(const KT_Context& c, int x0, int y0, int x1, int y1, uint32_t background)
{
    std::map<uint32_t, int> counts;
    ViewManRegion region;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = getContextPixel(&c, x, y);
            ++counts[p];
            region.differing += p != background ? 1 : 0;
        }
    int best = 0;
    for (const auto& [pixel, count] : counts)
        if (count > best) {
            best = count;
            region.common = pixel;
        }
    return region;
}

struct DrawnViewMan {
    explicit DrawnViewMan(float scale = 1.f)
    {
        viewMan.setPluginInfo("Zarn", "1.4.3");
        KT_Rect area {0.f, 0.f, 1300.f, 770.f};
        viewMan.initialize(area);
        viewMan.setScale(scale);
        viewMan.onTimer(); // the first tick draws everything
    }
    KT_ViewMan viewMan {nullptr};
};

} // namespace

BOOST_AUTO_TEST_SUITE(ViewManStandIn)

BOOST_AUTO_TEST_CASE(first_tick_draws_name_and_version_on_the_background)
{
    for (const float scale : {1.f, 2.f}) {
        DrawnViewMan drawn(scale);
        const KT_AGG_Context* c = drawn.viewMan.getContext();
        BOOST_REQUIRE(c != nullptr);
        BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 1);
        BOOST_CHECK_EQUAL(c->getWidth(), int(1200 * scale));
        BOOST_CHECK_EQUAL(c->getHeight(), int(670 * scale));
        const auto s = [scale](float v) { return int(v * scale); };
        // An empty stretch of background defines its colour; it is opaque.
        const ViewManRegion empty = viewManRegion(*c, s(100), s(300), s(1100), s(500), 0);
        BOOST_CHECK_EQUAL(empty.common >> 24, 0xFFu);
        BOOST_CHECK_EQUAL(viewManRegion(*c, s(100), s(300), s(1100), s(500), empty.common).differing, 0);
        // The name (large, top left of the title panel) and the version beneath it are ink.
        const ViewManRegion name = viewManRegion(*c, s(52), s(40), s(200), s(100), 0);
        const ViewManRegion panel = viewManRegion(*c, s(52), s(40), s(200), s(100), name.common);
        BOOST_CHECK_GT(panel.differing, s(400));
        const ViewManRegion version = viewManRegion(*c, s(52), s(110), s(200), s(135), name.common);
        BOOST_CHECK_GT(version.differing, s(100));
    }
}

BOOST_AUTO_TEST_CASE(an_expose_repaints_after_its_countdown)
{
    DrawnViewMan drawn;
    drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 1); // nothing changed: no redraw
    drawn.viewMan.mRepaintCountdown = 10;
    for (int tick = 1; tick <= 8; ++tick)
        drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 1);
    drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 2);
    BOOST_CHECK_EQUAL(drawn.viewMan.mRepaintCountdown, 0);
    drawn.viewMan.requestFullRedraw();
    drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 3);
}

BOOST_AUTO_TEST_CASE(size_and_scale_outside_their_range_are_refused)
{
    KT_ViewMan viewMan(nullptr);
    viewMan.setEditorSize(0.f, 100.f);
    viewMan.setEditorSize(100.f, 1e9f);
    KT_Rect area {};
    viewMan.initialize(area);
    BOOST_CHECK_EQUAL(area.w, 1200.f);
    BOOST_CHECK_EQUAL(area.h, 670.f);
    for (const float bad : {0.f, -1.f, 0.1f, 8.f})
        viewMan.setScale(bad);
    BOOST_CHECK_EQUAL(viewMan.getScale(), 1.f);
    viewMan.setScale(2.f);
    BOOST_CHECK_EQUAL(viewMan.getContext()->getWidth(), 2400);
    BOOST_CHECK(!viewMan.handleKeyEvent('g', 0));
    BOOST_CHECK_EQUAL(viewMan.lastKeyCode(), 'g');
}

BOOST_AUTO_TEST_SUITE_END()
