// The AGG drawing context on pixel maps made here (no display): sizing and clearing, the window
// blit's rectangle, the origin rule for shapes and text, text placement and anti-aliasing, arcs,
// clipping, and the per-context font settings.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Font.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <string>

namespace {

const char* const kAggFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t aggAlpha(const KT_Context& c, int x, int y)
{
    return getContextPixel(&c, x, y) >> 24;
}

/** The pixels with any alpha: left, top, right, bottom (inclusive); right < left when none. */
struct AggInk {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int count = 0;
    int partial = 0; // neither empty nor fully covered
    bool empty() const { return right < left; }
};

AggInk aggInkOf(const KT_Context& c)
{
    AggInk ink;
    for (int y = 0; y < c.getHeight(); ++y) {
        for (int x = 0; x < c.getWidth(); ++x) {
            const uint32_t a = aggAlpha(c, x, y);
            if (a == 0)
                continue;
            ++ink.count;
            if (a != 255)
                ++ink.partial;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

/** Draws one line of text into a fresh context and answers its ink. */
AggInk aggTextInk(const char* text, const KT_Rect& r, int alignment, bool antialiased = false,
    float scale = 1.f, float originX = 0.f, float originY = 0.f)
{
    KT_AGG_Context c(200, 100);
    c.setScale(scale);
    c.setOrigin(originX, originY);
    c.beginDraw();
    c.setTextAntialiasing(antialiased);
    c.setFontSize(12.f);
    c.setColour(0xffffffffu);
    c.drawText(text, r, alignment, 0);
    return aggInkOf(c);
}

struct AggBlitCase {
    const char* name;
    int width;
    int height;
    float scale;
    float originX;
    float originY;
    KT_Rect rect;
    KT_AGG_Context::BlitArea expected;
};

std::ostream& operator<<(std::ostream& out, const AggBlitCase& c)
{
    return out << c.name;
}

const AggBlitCase kAggBlitCases[] = {
    // {0, 0, 400, 300} in device pixels, cut to the map: the whole map.
    { "scaled past the map", 300, 200, 2.f, 0.f, 0.f, { 0, 0, 200, 150 }, { 0, 0, 300, 200 } },
    { "inside", 300, 200, 1.f, 0.f, 0.f, { 10, 20, 30, 40 }, { 10, 20, 30, 40 } },
    { "negative corner", 300, 200, 1.f, 0.f, 0.f, { -10, -5, 30, 40 }, { 0, 0, 20, 35 } },
    // Partly covered pixels are copied whole: 2 x 10.25 = 20.5 .. 2 x 15.5 = 31.
    { "fractional", 300, 200, 2.f, 0.f, 0.f, { 10.25f, 1, 5.25f, 2 }, { 20, 2, 11, 4 } },
    // The origin moves the rectangle in device pixels after scaling.
    { "with an origin", 300, 200, 2.f, -20.f, 10.f, { 20, 5, 10, 10 }, { 20, 20, 20, 20 } },
    { "outside", 300, 200, 1.f, 0.f, 0.f, { 400, 10, 10, 10 }, { 0, 0, 0, 0 } },
};

struct AggArcCase {
    const char* name;
    float start;
    float end;
    bool fullDisc;
};

std::ostream& operator<<(std::ostream& out, const AggArcCase& c)
{
    return out << c.name;
}

const AggArcCase kAggArcCases[] = {
    { "0 to 359.6 is a full aliased disc", 0.f, 359.6f, true },
    { "0 to 90 is an anti-aliased sector", 0.f, 90.f, false },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ContextAGG)

BOOST_DATA_TEST_CASE(blit_area, boost::unit_test::data::make(kAggBlitCases), blit)
{
    KT_AGG_Context c(blit.width, blit.height);
    c.setScale(blit.scale);
    c.setOrigin(blit.originX, blit.originY);
    const KT_AGG_Context::BlitArea area = c.blitArea(blit.rect);
    BOOST_TEST(area.x == blit.expected.x);
    BOOST_TEST(area.y == blit.expected.y);
    BOOST_TEST(area.w == blit.expected.w);
    BOOST_TEST(area.h == blit.expected.h);
    // Without a window nothing is copied and nothing breaks.
    BOOST_CHECK_NO_THROW(c.blitToWindow(blit.rect, false));
}

BOOST_AUTO_TEST_CASE(set_scale_resizes_only_with_a_size)
{
    KT_AGG_Context c(50, 40);
    c.setScale(2.f, 0.f, 100.f);
    BOOST_TEST(c.getScale() == 2.f);
    BOOST_TEST(c.getWidth() == 50);
    BOOST_TEST(c.getHeight() == 40);
    c.setScale(2.f, 301.5f, 100.2f);
    BOOST_TEST(c.getWidth() == 302);
    BOOST_TEST(c.getStride() == 302);
    BOOST_TEST(c.getHeight() == 101);
    BOOST_TEST(c.getBounds()->w == 302.f);
    // The clip covers the whole map in logical units.
    BOOST_TEST(c.getClipRect().w == 151.f);
    BOOST_TEST(c.getClipRect().h == 50.5f);
}

BOOST_AUTO_TEST_CASE(set_bounds_with_the_same_size_keeps_the_map_and_clears_it)
{
    KT_AGG_Context c(30, 20);
    c.setColour(0xff0000ffu);
    c.fillRect({ 0, 0, 30, 20 });
    BOOST_REQUIRE(getContextPixel(&c, 29, 19) == 0xffff0000u); // opaque red, BGRA in memory
    uint32_t* pixels = c.getPixels();
    c.setBounds({ 0, 0, 30, 20 });
    BOOST_TEST(c.getPixels() == pixels);
    BOOST_TEST(aggInkOf(c).count == 0);
    c.setBounds({ 0, 0, 31, 20 });
    BOOST_TEST(c.getWidth() == 31);
}

BOOST_AUTO_TEST_CASE(shapes_and_text_land_at_scale_times_p_plus_origin)
{
    KT_AGG_Context c(100, 80);
    c.setScale(2.f);
    c.setOrigin(-20.f, -10.f);
    c.beginDraw();
    c.setColour(0x000000ffu);

    // {20, 10, 5, 5} -> device x 2 x 20 - 20 = 20 .. 29, y 2 x 10 - 10 = 10 .. 19.
    c.fillRect({ 20, 10, 5, 5 });
    AggInk rect = aggInkOf(c);
    BOOST_TEST(rect.left == 20);
    BOOST_TEST(rect.top == 10);
    BOOST_TEST(rect.right == 29);
    BOOST_TEST(rect.bottom == 19);
    BOOST_TEST(rect.count == 100);
    BOOST_TEST(rect.partial == 0);

    // A line of width 1 at y = 30: device y = 50, two device pixels thick (rows 49 and 50),
    // from x = 2 x 15 - 20 = 10 to 2 x 35 - 20 = 50.
    c.clear();
    c.drawLine({ 15, 30 }, { 35, 30 }, 1.f);
    BOOST_TEST(aggAlpha(c, 30, 49) == 255u);
    BOOST_TEST(aggAlpha(c, 30, 50) == 255u);
    BOOST_TEST(aggAlpha(c, 30, 48) == 0u);
    BOOST_TEST(aggAlpha(c, 30, 51) == 0u);
    const AggInk line = aggInkOf(c);
    BOOST_TEST(line.left == 10);
    BOOST_TEST(line.right == 49);

    // Text: the same text without the origin lands (20, 10) device pixels further.
    const KT_Rect textRect { 12, 15, 40, 10 };
    const AggInk plain = aggTextInk("Hx", textRect, 0, false, 2.f);
    const AggInk moved = aggTextInk("Hx", textRect, 0, false, 2.f, -20.f, -10.f);
    BOOST_REQUIRE(!plain.empty());
    BOOST_TEST(moved.left == plain.left - 20);
    BOOST_TEST(moved.top == plain.top - 10);
    BOOST_TEST(moved.right == plain.right - 20);
    BOOST_TEST(moved.bottom == plain.bottom - 10);
    BOOST_TEST(moved.count == plain.count);
}

BOOST_AUTO_TEST_CASE(begin_draw_clips_to_the_whole_map_under_an_origin)
{
    KT_AGG_Context c(40, 30);
    c.setScale(2.f);
    c.setOrigin(-20.f, -10.f);
    c.beginDraw();
    // The map in logical units: x 10 .. 30, y 5 .. 20.
    BOOST_TEST(c.getClipRect().x == 10.f);
    BOOST_TEST(c.getClipRect().y == 5.f);
    BOOST_TEST(c.getClipRect().w == 20.f);
    BOOST_TEST(c.getClipRect().h == 15.f);
    c.fillRect({ 0, 0, 100, 100 });
    const AggInk ink = aggInkOf(c);
    BOOST_TEST(ink.count == 40 * 30);
}

BOOST_AUTO_TEST_CASE(fills_change_nothing_after_a_disjoint_clip)
{
    KT_AGG_Context c(40, 40);
    c.setClipRect({ 0, 0, 10, 10 });
    c.intersectClipRect({ 20, 20, 5, 5 });
    c.fillRect({ 0, 0, 40, 40 });
    c.fillCircle({ 20, 20 }, 10);
    c.drawLine({ 0, 0 }, { 40, 40 }, 2);
    c.setFontSize(12.f);
    c.drawText("Hello", { 0, 0, 40, 40 }, 0, 0);
    BOOST_TEST(aggInkOf(c).count == 0);
}

BOOST_AUTO_TEST_CASE(clip_box_keeps_fills_inside_the_clip)
{
    KT_AGG_Context c(40, 40);
    c.setClipRect({ 5, 6, 10.5f, 7 });
    c.fillRect({ 0, 0, 40, 40 });
    const AggInk ink = aggInkOf(c);
    // [5, ceil(15.5)) x [6, 13): partly covered edge pixels are inside.
    BOOST_TEST(ink.left == 5);
    BOOST_TEST(ink.right == 15);
    BOOST_TEST(ink.top == 6);
    BOOST_TEST(ink.bottom == 12);
}

BOOST_AUTO_TEST_CASE(text_outside_the_clip_draws_nothing_and_loads_no_font)
{
    KT_FileObject missing(KT_String("/nonexistent/zarn-test-font.ttf"), KT_FileObject::kKindFile);
    KT_Font font(missing);
    KT_AGG_Context c(100, 50);
    c.setFont(&font);
    c.setFontSize(12.f);
    c.setClipRect({ 0, 0, 50, 20 });
    const std::string outside = ZarnTest::captureStdout([&] {
        c.drawText("Hello", { 60, 30, 30, 15 }, 0, 0);
    });
    BOOST_TEST(outside.empty());
    // Inside the clip the same call tries the font and says so.
    const std::string inside = ZarnTest::captureStdout([&] {
        c.drawText("Hello", { 0, 0, 30, 15 }, 0, 0);
    });
    BOOST_TEST(inside == "No load font, arrrgh!\n");
    BOOST_TEST(aggInkOf(c).count == 0);
    BOOST_TEST(std::string(font.getPathBuffer()) == "/nonexistent/zarn-test-font.ttf");

    // With the default font: outside nothing, inside ink.
    KT_AGG_Context d(100, 50);
    d.setFontSize(12.f);
    d.setColour(0xffffffffu);
    d.setClipRect({ 0, 0, 50, 20 });
    d.drawText("Hello", { 60, 30, 30, 15 }, 0, 0);
    BOOST_TEST(aggInkOf(d).count == 0);
    d.drawText("Hello", { 0, 0, 50, 15 }, 0, 0);
    BOOST_TEST(aggInkOf(d).count > 0);
}

BOOST_AUTO_TEST_CASE(antialiased_text_is_made_at_four_times_the_size_and_scaled_down)
{
    const KT_Rect r { 10, 10, 150, 40 };
    const AggInk mono = aggTextInk("HHHH", r, 0, false);
    const AggInk smooth = aggTextInk("HHHH", r, 0, true);
    BOOST_REQUIRE(!mono.empty());
    BOOST_REQUIRE(!smooth.empty());
    // Monochrome glyphs cover pixels fully or not at all; outlines drawn at 4x and scaled by
    // 0.25 have partly covered edges and the same size (a missing scale would make them 4x).
    BOOST_TEST(mono.partial == 0);
    BOOST_TEST(smooth.partial > 0);
    const int monoHeight = mono.bottom - mono.top + 1;
    const int smoothHeight = smooth.bottom - smooth.top + 1;
    const int monoWidth = mono.right - mono.left + 1;
    const int smoothWidth = smooth.right - smooth.left + 1;
    BOOST_TEST(std::abs(monoHeight - smoothHeight) <= 2);
    BOOST_TEST(std::abs(monoWidth - smoothWidth) <= 4);

    KT_AGG_Context c(10, 10);
    c.setFontSize(12.f);
    const float monoAdvance = c.getTextWidthDevice("HHHH");
    c.setTextAntialiasing(true);
    const float smoothAdvance = c.getTextWidthDevice("HHHH");
    BOOST_TEST(monoAdvance > 20.f);
    BOOST_TEST(smoothAdvance == monoAdvance, boost::test_tools::tolerance(0.1f));
}

BOOST_AUTO_TEST_CASE(alignment_places_the_pen_from_the_measured_width)
{
    const KT_Rect r { 10, 10, 150, 30 };
    KT_AGG_Context measure(10, 10);
    // Measured as the ink below is drawn: one-bit.
    measure.setTextAntialiasing(false);
    measure.setFontSize(12.f);
    const float tw = measure.getTextWidthDevice("Hello");
    BOOST_REQUIRE(tw > 10.f);
    const AggInk left = aggTextInk("Hello", r, 0);
    const AggInk centred = aggTextInk("Hello", r, 1);
    const AggInk right = aggTextInk("Hello", r, 2);
    BOOST_REQUIRE(!left.empty());
    // Centred: the pen starts (r.w - int(width)) / 2 further right; right: r.w - int(width).
    const int centreShift = int(r.x + (r.w - float(int(tw))) * 0.5f) - int(r.x);
    BOOST_TEST(centred.left - left.left == centreShift);
    BOOST_TEST(right.left - left.left == int(r.w) - int(tw));
    // The right-aligned text ends at r.x + r.w (the last glyph's bearing aside).
    BOOST_TEST(right.right < int(r.x + r.w));
    BOOST_TEST(right.right >= int(r.x + r.w) - 3);
}

BOOST_DATA_TEST_CASE(draw_arc, boost::unit_test::data::make(kAggArcCases), arc)
{
    KT_AGG_Context c(100, 100);
    c.setColour(0x000000ffu);
    c.drawArc({ 50, 50 }, 0.f, 30.f, arc.start, arc.end);
    const AggInk ink = aggInkOf(c);
    const double area = 3.14159265 * 30.0 * 30.0;
    if (arc.fullDisc) {
        BOOST_TEST(ink.partial == 0);
        BOOST_TEST(aggAlpha(c, 50, 50) == 255u);
        BOOST_TEST(aggAlpha(c, 50, 22) == 255u);
        BOOST_TEST(aggAlpha(c, 22, 50) == 255u);
        BOOST_TEST(aggAlpha(c, 78, 50) == 255u);
        BOOST_TEST(aggAlpha(c, 50, 78) == 255u);
        BOOST_TEST(aggAlpha(c, 50, 82) == 0u);
        BOOST_TEST(std::abs(ink.count - area) < area * 0.05);
    } else {
        // From twelve o'clock clockwise to three: the upper right quarter.
        BOOST_TEST(ink.partial > 0);
        BOOST_TEST(aggAlpha(c, 60, 40) == 255u);
        BOOST_TEST(aggAlpha(c, 40, 40) == 0u);
        BOOST_TEST(aggAlpha(c, 60, 60) == 0u);
        BOOST_TEST(aggAlpha(c, 40, 60) == 0u);
        BOOST_TEST(ink.left >= 49);
        BOOST_TEST(ink.bottom <= 50);
        BOOST_TEST(std::abs(ink.count - area / 4) < area / 4 * 0.08);
    }
}

BOOST_AUTO_TEST_CASE(ring_sector_keeps_its_hole)
{
    KT_AGG_Context c(100, 100);
    c.setColour(0x000000ffu);
    c.drawArc({ 50, 50 }, 10.f, 30.f, 0.f, 360.f);
    BOOST_TEST(aggAlpha(c, 50, 50) == 0u);
    BOOST_TEST(aggAlpha(c, 50, 30) == 255u);
    BOOST_TEST(aggAlpha(c, 70, 50) == 255u);
    BOOST_TEST(aggAlpha(c, 50, 70) == 255u);
    BOOST_TEST(aggAlpha(c, 30, 50) == 255u);
}

BOOST_AUTO_TEST_CASE(font_settings_belong_to_each_context)
{
    KT_AGG_Context small(10, 10);
    KT_AGG_Context large(10, 10);
    small.setFontSize(9.f);
    const float before = small.getTextWidthDevice("Hello");
    large.setFontSize(30.f);
    BOOST_TEST(large.getTextWidthDevice("Hello") > before * 2.f);
    BOOST_TEST(small.getTextWidthDevice("Hello") == before);

    large.setFontFolder("/tmp/zarn-fonts/");
    BOOST_TEST(std::string(small.getFontFolder()).empty());
    BOOST_TEST(std::string(large.getFontFolder()) == "/tmp/zarn-fonts/");
}

BOOST_AUTO_TEST_CASE(a_font_folder_too_long_is_refused)
{
    KT_AGG_Context c(10, 10);
    c.setFontFolder("/fonts/");
    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    const std::string tooLong = "/" + std::string(KT_AGG_Context::kFontFolderSize, 'f') + "/";
    c.setFontFolder(tooLong.c_str());
    BOOST_TEST(std::string(c.getFontFolder()) == "/fonts/");
    BOOST_TEST(log.contains("folder too long"));
    // The longest that leaves room for the font's file name is taken.
    const std::string longest(KT_AGG_Context::kFontFolderSize - 1 - 14, 'g');
    c.setFontFolder(longest.c_str());
    BOOST_TEST(std::string(c.getFontFolder()) == longest);
}

BOOST_AUTO_TEST_CASE(a_font_set_on_the_context_draws)
{
    KT_Font font(KT_FileObject(KT_String(kAggFontFile), KT_FileObject::kKindFile));
    KT_AGG_Context c(100, 40);
    c.setFont(&font);
    BOOST_TEST(std::string(font.getPathBuffer()) == kAggFontFile);
    c.setFontSize(12.f);
    c.setColour(0xffffffffu);
    c.drawText("Hello", { 0, 0, 100, 40 }, 0, 0);
    const AggInk ink = aggInkOf(c);
    BOOST_TEST(ink.count > 0);
    // The baseline is one font size below the top: capitals sit above y = 12.
    BOOST_TEST(ink.bottom <= 12);
    BOOST_TEST(ink.top >= 1);
}

BOOST_AUTO_TEST_SUITE_END()
