// The view manager's dirty rectangles: how a new rectangle is cut to the root and the clip, and
// merged into the eight slots; and a redraw around the excluded rectangle.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace dirty_rect_tests {

bool sameRect(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool rectBefore(const KT_Rect& a, const KT_Rect& b)
{
    return std::tie(a.y, a.x, a.w, a.h) < std::tie(b.y, b.x, b.w, b.h);
}

/** The slots that hold a rectangle, in reading order. */
std::vector<KT_Rect> dirtyRects(const KT_ViewMan& viewMan)
{
    std::vector<KT_Rect> rects;
    for (int32_t i = 0; i < KT_ViewMan::kDirtySlots; ++i) {
        const KT_Rect& r = viewMan.getDirtyRect(i);
        if (r.w * r.h >= 1.f)
            rects.push_back(r);
    }
    std::sort(rects.begin(), rects.end(), rectBefore);
    return rects;
}

struct DirtyCase {
    const char* name;
    KT_Rect clip;
    std::vector<KT_Rect> marked;
    std::vector<KT_Rect> expected;
};

std::string rectText(const KT_Rect& r)
{
    std::ostringstream out;
    out << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
    return out.str();
}

} // namespace dirty_rect_tests

using namespace dirty_rect_tests;

BOOST_AUTO_TEST_SUITE(ViewManDirtyRects)

BOOST_AUTO_TEST_CASE(new_rectangles_are_cut_and_merged_into_the_slots)
{
    // The editor (the root) is 1200 x 670 units.
    const std::vector<DirtyCase> cases = {
        { "inside a dirty one: nothing changes", {},
            { { 0, 0, 100, 100 }, { 10, 10, 10, 10 } }, { { 0, 0, 100, 100 } } },
        // Union 40 x 10 = 400 is less than 100 + 100 + 500.
        { "close on one line: one rectangle", {}, { { 0, 0, 10, 10 }, { 30, 0, 10, 10 } },
            { { 0, 0, 40, 10 } } },
        // Union 120 x 10 = 1200 is not; it would grow the first by 1100 > 100.
        { "far on one line: two", {}, { { 0, 0, 10, 10 }, { 110, 0, 10, 10 } },
            { { 0, 0, 10, 10 }, { 110, 0, 10, 10 } } },
        { "one around a dirty one takes its place", {},
            { { 10, 10, 10, 10 }, { 300, 300, 10, 10 }, { 0, 0, 100, 100 } },
            { { 0, 0, 100, 100 }, { 300, 300, 10, 10 } } },
        { "merged ones merge further", {},
            { { 0, 0, 10, 10 }, { 30, 0, 10, 10 }, { 60, 0, 10, 10 } }, { { 0, 0, 70, 10 } } },
        { "thinner than a unit: ignored", {}, { { 0, 0, 0.5f, 100 }, { 5, 5, 100, 0.9f } }, {} },
        { "outside the editor: ignored", {}, { { 2000, 0, 10, 10 }, { 0, 700, 10, 10 } }, {} },
        { "over the far edges: cut", {}, { { 1190, 660, 50, 50 } }, { { 1190, 660, 10, 10 } } },
        // Over the near edges the origin moves in and the size stays (then the far edge cuts).
        { "over the near edges: moved in", {}, { { -20, 5, 50, 10 }, { 1180, -5, 40, 20 } },
            { { 1180, 0, 20, 20 }, { 0, 5, 50, 10 } } },
        { "the clip rectangle cuts", { 0, 0, 100, 100 }, { { 50, 50, 100, 100 } },
            { { 50, 50, 50, 50 } } },
        { "outside the clip: ignored", { 0, 0, 100, 100 }, { { 200, 200, 10, 10 } }, {} },
    };
    for (const DirtyCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            KT_ViewMan viewMan(nullptr);
            viewMan.setClipRect(c.clip.w > 0.f ? &c.clip : nullptr);
            for (const KT_Rect& r : c.marked)
                viewMan.invalidateRect(&r);
            const std::vector<KT_Rect> found = dirtyRects(viewMan);
            BOOST_REQUIRE_EQUAL(found.size(), c.expected.size());
            std::vector<KT_Rect> expected = c.expected;
            std::sort(expected.begin(), expected.end(), rectBefore);
            for (size_t i = 0; i < found.size(); ++i)
                BOOST_TEST(sameRect(found[i], expected[i]), rectText(found[i]) << " against " << rectText(expected[i]));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_ninth_rectangle_joins_the_one_it_grows_least)
{
    KT_ViewMan viewMan(nullptr);
    std::vector<KT_Rect> grid;
    for (const float y : { 0.f, 300.f })
        for (const float x : { 0.f, 300.f, 600.f, 900.f })
            grid.push_back({ x, y, 10.f, 10.f });
    for (const KT_Rect& r : grid)
        viewMan.invalidateRect(&r);
    BOOST_REQUIRE_EQUAL(dirtyRects(viewMan).size(), 8u);
    const KT_Rect far { 1100.f, 600.f, 10.f, 10.f };
    viewMan.invalidateRect(&far);
    const std::vector<KT_Rect> found = dirtyRects(viewMan);
    BOOST_REQUIRE_EQUAL(found.size(), 8u);
    std::vector<KT_Rect> expected(grid.begin(), grid.end() - 1);
    expected.push_back({ 900.f, 300.f, 210.f, 310.f });
    std::sort(expected.begin(), expected.end(), rectBefore);
    for (size_t i = 0; i < found.size(); ++i)
        BOOST_TEST(sameRect(found[i], expected[i]), rectText(found[i]) << " against " << rectText(expected[i]));

    // The null rectangle is the whole editor: it takes every slot's place.
    viewMan.invalidateRect(nullptr);
    const std::vector<KT_Rect> all = dirtyRects(viewMan);
    BOOST_REQUIRE_EQUAL(all.size(), 1u);
    BOOST_TEST(sameRect(all[0], { 0.f, 0.f, 1200.f, 670.f }));
}

BOOST_AUTO_TEST_CASE(a_full_redraw_draws_four_bands_around_the_excluded_rectangle)
{
    KT_ViewMan viewMan(nullptr);
    KT_Rect area {};
    viewMan.initialize(area);
    viewMan.onTimer();
    KT_AGG_Context& context = *viewMan.getContext();
    // Something else shows in the excluded area: a colour no redraw paints.
    const KT_Rect excluded { 400.f, 250.f, 300.f, 150.f };
    context.beginDraw();
    context.setColour(0x10E0A0FF);
    context.fillRect(excluded);
    const uint32_t marker = getContextPixel(&context, 450, 300);
    const std::vector<uint32_t> before = ViewManTest::pixelsOf(context);

    viewMan.setExcludedRect(&excluded);
    viewMan.redrawAll();
    BOOST_TEST(viewMan.getPutCount() == 4);
    const KT_Rect bands[] = { { 0, 0, 1200, 250 }, { 0, 400, 1200, 270 }, { 0, 250, 400, 150 },
        { 700, 250, 500, 150 } };
    for (int i = 0; i < 4; ++i)
        BOOST_TEST(sameRect(viewMan.getPutRect(i), bands[i]), rectText(viewMan.getPutRect(i)));
    BOOST_TEST(viewMan.pixelsPutLastTick() == 1200 * 670 - 300 * 150);
    const ViewManTest::PixelChange change = ViewManTest::changedPixels(
        before, ViewManTest::pixelsOf(context), context.getWidth(), 400, 250, 700, 400);
    BOOST_TEST(change.inside == 0);
    int64_t markers = 0;
    for (int y = 250; y < 400; ++y)
        for (int x = 400; x < 700; ++x)
            markers += getContextPixel(&context, x, y) == marker ? 1 : 0;
    BOOST_TEST(markers == 300 * 150);

    // A dirty rectangle that touches the excluded one is drawn around it too; one that does not
    // is drawn as it is.
    const KT_Rect touching { 350.f, 300.f, 100.f, 20.f };
    viewMan.invalidateRect(&touching);
    viewMan.onTimer();
    BOOST_TEST(viewMan.getPutCount() == 1);
    BOOST_TEST(sameRect(viewMan.getPutRect(0), { 350.f, 300.f, 50.f, 20.f }));
    const KT_Rect away { 100.f, 500.f, 20.f, 20.f };
    viewMan.invalidateRect(&away);
    viewMan.onTimer();
    BOOST_TEST(viewMan.getPutCount() == 1);
    BOOST_TEST(sameRect(viewMan.getPutRect(0), { 99.f, 499.f, 22.f, 22.f }));
    BOOST_TEST(getContextPixel(&context, 450, 300) == marker);

    viewMan.setExcludedRect(nullptr);
    viewMan.redrawAll();
    BOOST_TEST(viewMan.getPutCount() == 1);
    BOOST_TEST(getContextPixel(&context, 450, 300) != marker);
}

BOOST_AUTO_TEST_SUITE_END()
