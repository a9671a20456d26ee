// The drawing context's pixel operations: the blend modes, the blits between contexts (copy,
// nearest, bilinear) and the pixel filters, on small contexts; blurs across very wide rows.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

namespace {

class PixelsContext : public KT_Context {
public:
    PixelsContext(int width, int height) { setSize(width, height); }
    bool isValid() const override { return true; }
    using KT_Context::blendPixel;
    void put(int x, int y, uint32_t pixel) { mPixels[size_t(y) * size_t(mStride) + x] = pixel; }
    uint32_t at(int x, int y) const { return getContextPixel(this, x, y); }
    void fill(uint32_t pixel)
    {
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                put(x, y, pixel);
    }
    std::vector<uint32_t> copy() const
    {
        return std::vector<uint32_t>(mPixels, mPixels + size_t(mWidth) * size_t(mHeight));
    }
};

/** A premultiplied pixel word from its bytes in memory order. */
constexpr uint32_t pixelsBgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}

uint32_t pixelsChannel(uint32_t pixel, int channel)
{
    return (pixel >> (8 * channel)) & 0xffu;
}

constexpr uint32_t kPixelsOpaqueWhite = pixelsBgra(255, 255, 255, 255);
constexpr uint32_t kPixelsOpaqueBlack = pixelsBgra(0, 0, 0, 255);
constexpr uint32_t kPixelsBrightOpaque = pixelsBgra(255, 128, 1, 255);
constexpr uint32_t kPixelsHalfCyan = pixelsBgra(120, 100, 0, 128);

struct PixelsBlendCase {
    const char* name;
    uint32_t destination;
    uint32_t source;
    int mode;
    uint32_t expected;
};

std::ostream& operator<<(std::ostream& out, const PixelsBlendCase& c)
{
    return out << c.name;
}

const PixelsBlendCase kPixelsBlendCases[] = {
    { "normal, opaque source replaces", kPixelsHalfCyan, pixelsBgra(200, 100, 50, 255), 1,
        pixelsBgra(200, 100, 50, 255) },
    { "normal, transparent source leaves", kPixelsBrightOpaque, 0, 1, kPixelsBrightOpaque },
    { "selected is normal", kPixelsBrightOpaque, 0, 0, kPixelsBrightOpaque },
    { "normal, half red over opaque white", kPixelsOpaqueWhite, pixelsBgra(0, 0, 128, 128), 1,
        pixelsBgra(127, 127, 255, 255) },
    { "multiply, opaque white leaves", kPixelsHalfCyan, kPixelsOpaqueWhite, 2, kPixelsHalfCyan },
    { "multiply, opaque black keeps alpha", kPixelsHalfCyan, kPixelsOpaqueBlack, 2,
        pixelsBgra(0, 0, 0, 128) },
    { "screen, opaque black leaves", kPixelsBrightOpaque, kPixelsOpaqueBlack, 3,
        kPixelsBrightOpaque },
    { "screen, opaque white gives white", kPixelsBrightOpaque, kPixelsOpaqueWhite, 3,
        kPixelsOpaqueWhite },
    // Two opaque pixels unite to alpha 255, not one more.
    { "overlay, white on dark grey", pixelsBgra(64, 64, 64, 255), kPixelsOpaqueWhite, 4,
        pixelsBgra(128, 128, 128, 255) },
    { "darken, channel minimum", pixelsBgra(100, 150, 100, 255), pixelsBgra(200, 50, 100, 255), 5,
        pixelsBgra(100, 50, 100, 255) },
    { "lighten, channel maximum", pixelsBgra(100, 150, 100, 255), pixelsBgra(200, 50, 100, 255), 6,
        pixelsBgra(200, 150, 100, 255) },
    { "colour dodge, opaque black leaves", pixelsBgra(100, 150, 200, 255), kPixelsOpaqueBlack, 7,
        pixelsBgra(100, 150, 200, 255) },
    { "colour burn, opaque white leaves", pixelsBgra(100, 150, 200, 255), kPixelsOpaqueWhite, 8,
        pixelsBgra(100, 150, 200, 255) },
    { "difference of equal colours is black", pixelsBgra(100, 150, 200, 255),
        pixelsBgra(100, 150, 200, 255), 9, kPixelsOpaqueBlack },
    // Brightness of the grey: (100 + 100 + 2 × 100) >> 2 = 100.
    { "colour, red on grey", pixelsBgra(100, 100, 100, 255), pixelsBgra(0, 0, 255, 255), 10,
        pixelsBgra(0, 0, 100, 255) },
    { "alpha, opaque source leaves", kPixelsBrightOpaque, kPixelsOpaqueWhite, 11,
        kPixelsBrightOpaque },
    { "alpha, half source halves", pixelsBgra(200, 100, 50, 255), pixelsBgra(0, 0, 0, 128), 11,
        pixelsBgra(100, 50, 25, 128) },
    { "alpha, transparent source clears", kPixelsBrightOpaque, 0, 11, 0 },
    { "erase, opaque source clears", kPixelsBrightOpaque, kPixelsOpaqueBlack, 12, 0 },
    { "erase, transparent source leaves", kPixelsBrightOpaque, 0, 12, kPixelsBrightOpaque },
    { "darken, transparent source leaves", kPixelsHalfCyan, 0, 5, kPixelsHalfCyan },
    { "lighten, transparent source leaves", kPixelsHalfCyan, 0, 6, kPixelsHalfCyan },
    { "colour dodge, transparent source leaves", kPixelsHalfCyan, 0, 7, kPixelsHalfCyan },
    { "colour burn, transparent source leaves", kPixelsHalfCyan, 0, 8, kPixelsHalfCyan },
    { "difference, transparent source leaves", kPixelsHalfCyan, 0, 9, kPixelsHalfCyan },
    { "colour, transparent source leaves", kPixelsHalfCyan, 0, 10, kPixelsHalfCyan },
    { "unknown mode leaves", kPixelsHalfCyan, kPixelsOpaqueBlack, 13, kPixelsHalfCyan },
};

struct PixelsBlitCase {
    const char* name;
    KT_Rect rect;
    float originX, originY;
    KT_Rect clip;
    int targetMode;
    int mode;
    int expectedLeft, expectedTop;
    bool erases;
};

std::ostream& operator<<(std::ostream& out, const PixelsBlitCase& c)
{
    return out << c.name;
}

const KT_Rect kPixelsWholeTarget { 0.f, 0.f, 12.f, 12.f };

const PixelsBlitCase kPixelsBlitCases[] = {
    { "copy at the rectangle", { 3.f, 2.f, 4.f, 4.f }, 0.f, 0.f, kPixelsWholeTarget, 1, 1, 3, 2,
        false },
    { "target origin added", { 3.f, 2.f, 4.f, 4.f }, 1.f, 2.f, kPixelsWholeTarget, 1, 1, 4, 4,
        false },
    { "cut at the buffer's edge", { 10.f, 10.f, 4.f, 4.f }, 0.f, 0.f, kPixelsWholeTarget, 1, 1, 10,
        10, false },
    { "cut at the clip", { 3.f, 2.f, 4.f, 4.f }, 0.f, 0.f, { 0.f, 0.f, 5.f, 4.f }, 1, 1, 3, 2,
        false },
    { "mode 0 takes the target's mode", { 3.f, 2.f, 4.f, 4.f }, 0.f, 0.f, kPixelsWholeTarget, 12, 0,
        3, 2, true },
    { "nearest pixel with another mode", { 3.f, 2.f, 4.f, 4.f }, 0.f, 0.f, kPixelsWholeTarget, 1,
        12, 3, 2, true },
};

/** An opaque 4 × 4 source whose every pixel differs. */
void pixelsPattern(PixelsContext& source)
{
    for (int y = 0; y < source.getHeight(); ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            source.put(x, y, pixelsBgra(uint32_t(10 + 20 * x), uint32_t(10 + 20 * y), 7, 255));
}

bool pixelsInside(int x, int y, const KT_Rect& r)
{
    return float(x) >= r.x && float(x) < r.x + r.w && float(y) >= r.y && float(y) < r.y + r.h;
}

/** Transparent pixels beside opaque grey ones: the filter must leave the first alone and
    change the others. */
struct PixelsTransparentCase {
    const char* name;
    void (*apply)(KT_Context&);
};

std::ostream& operator<<(std::ostream& out, const PixelsTransparentCase& c)
{
    return out << c.name;
}

const PixelsTransparentCase kPixelsTransparentCases[] = {
    { "brightnessContrast", [](KT_Context& c) { c.brightnessContrast(0.3f, 0.5f); } },
    { "colourize", [](KT_Context& c) { c.colourize(120.f, 1.f); } },
    { "shiftHSV", [](KT_Context& c) { c.shiftHSV(30.f, 0.5f, 0.5f); } },
    { "addSeededNoise", [](KT_Context& c) { c.addSeededNoise(1.f, 7.f); } },
    { "addNoise", [](KT_Context& c) { c.addNoise(0.5f); } },
};

struct PixelsTapCase {
    const char* name;
    float radius;
    int reach;
};

std::ostream& operator<<(std::ostream& out, const PixelsTapCase& c)
{
    return out << c.name;
}

const PixelsTapCase kPixelsTapCases[] = {
    { "radius 1: 3 taps", 1.f, 1 },
    { "radius below 1 counts as 1", 0.2f, 1 },
    { "radius 100: 31 taps", 100.f, 15 },
};

struct PixelsSmoothCase {
    const char* name;
    float directions;
    bool rows;
    bool columns;
};

std::ostream& operator<<(std::ostream& out, const PixelsSmoothCase& c)
{
    return out << c.name;
}

const PixelsSmoothCase kPixelsSmoothCases[] = {
    { "0: both ways", 0.f, true, true },
    { "0.5: columns only", 0.5f, false, true },
    { "1: rows only", 1.f, true, false },
};

struct PixelsFadeCase {
    const char* name;
    float opacity;
    uint32_t expected;
};

std::ostream& operator<<(std::ostream& out, const PixelsFadeCase& c)
{
    return out << c.name;
}

const PixelsFadeCase kPixelsFadeCases[] = {
    { "1 changes nothing", 1.f, pixelsBgra(200, 100, 50, 255) },
    { "0 clears", 0.f, 0 },
    { "negative clears", -1.f, 0 },
    // a = 127: (byte × 127) >> 8.
    { "half", 0.5f, pixelsBgra(99, 49, 24, 126) },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ContextPixels)

BOOST_DATA_TEST_CASE(blend_modes, boost::unit_test::data::make(kPixelsBlendCases), c)
{
    uint32_t destination = c.destination;
    PixelsContext::blendPixel(destination, c.source, c.mode);
    BOOST_TEST(destination == c.expected, std::hex << destination << " != " << c.expected);
}

BOOST_DATA_TEST_CASE(unscaled_blits, boost::unit_test::data::make(kPixelsBlitCases), c)
{
    PixelsContext source(4, 4);
    pixelsPattern(source);
    PixelsContext target(12, 12);
    target.fill(kPixelsHalfCyan);
    target.setOrigin(c.originX, c.originY);
    target.setClipRect(c.clip);
    target.setBlendMode(c.targetMode);
    source.drawInto(&target, c.rect, c.mode);
    const KT_Rect landed { float(c.expectedLeft), float(c.expectedTop), 4.f, 4.f };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t expected = kPixelsHalfCyan;
            if (pixelsInside(x, y, landed) && pixelsInside(x, y, c.clip))
                expected = c.erases ? 0 : source.at(x - c.expectedLeft, y - c.expectedTop);
            BOOST_TEST(target.at(x, y) == expected, "pixel " << x << ", " << y);
        }
}

BOOST_AUTO_TEST_CASE(blits_need_both_buffers)
{
    PixelsContext source(4, 4);
    pixelsPattern(source);
    PixelsContext empty(0, 0);
    source.drawInto(&empty, { 0.f, 0.f, 4.f, 4.f }, 1);
    source.drawInto(nullptr, { 0.f, 0.f, 4.f, 4.f }, 1);
    PixelsContext target(4, 4);
    empty.drawInto(&target, { 0.f, 0.f, 4.f, 4.f }, 1);
    BOOST_TEST(target.at(0, 0) == 0u);
}

BOOST_AUTO_TEST_CASE(nearly_same_size_copies_without_interpolation)
{
    PixelsContext source(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            source.put(x, y, (x + y) % 2 ? kPixelsOpaqueWhite : pixelsBgra(0, 0, 200, 255));
    // Normal at a step within 1 % of 1: the copy; multiply onto white: the nearest pixel.
    for (const int mode : { 1, 2 }) {
        PixelsContext target(12, 12);
        target.fill(kPixelsOpaqueWhite);
        source.drawInto(&target, { 0.f, 0.f, 10.1f, 10.1f }, mode);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                BOOST_TEST(target.at(x, y) == source.at(x, y),
                    "mode " << mode << " pixel " << x << ", " << y);
    }
}

BOOST_AUTO_TEST_CASE(scaled_blit_interpolates)
{
    PixelsContext source(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            source.put(x, y, x < 5 ? kPixelsOpaqueBlack : kPixelsOpaqueWhite);
    PixelsContext target(20, 20);
    source.drawInto(&target, { 0.f, 0.f, 20.f, 20.f }, 1);
    // Inside each half the colour stays exactly; at the edge between them it is mixed.
    BOOST_TEST(target.at(2, 10) == kPixelsOpaqueBlack);
    BOOST_TEST(target.at(14, 10) == kPixelsOpaqueWhite);
    const uint32_t edge = target.at(9, 10); // source x 4.5
    BOOST_TEST(pixelsChannel(edge, 3) == 255u);
    BOOST_TEST(pixelsChannel(edge, 0) > 100u);
    BOOST_TEST(pixelsChannel(edge, 0) < 155u);
    std::set<uint32_t> seen;
    for (int x = 0; x < 20; ++x)
        seen.insert(target.at(x, 10));
    BOOST_TEST(seen.size() > 2u);
}

BOOST_DATA_TEST_CASE(fade_opacity, boost::unit_test::data::make(kPixelsFadeCases), c)
{
    PixelsContext context(3, 2);
    context.fill(pixelsBgra(200, 100, 50, 255));
    context.fade(c.opacity);
    BOOST_TEST(context.at(2, 1) == c.expected, std::hex << context.at(2, 1));
}

BOOST_DATA_TEST_CASE(gaussian_taps, boost::unit_test::data::make(kPixelsTapCases), c)
{
    // An opaque white column: the rows show how far the kernel reaches.
    PixelsContext context(41, 41);
    for (int y = 0; y < 41; ++y)
        context.put(20, y, kPixelsOpaqueWhite);
    context.gaussianBlur(c.radius);
    BOOST_TEST(pixelsChannel(context.at(20 + c.reach, 20), 3) > 0u);
    BOOST_TEST(pixelsChannel(context.at(20 - c.reach, 20), 3) > 0u);
    BOOST_TEST(context.at(20 + c.reach + 1, 20) == 0u);
    BOOST_TEST(context.at(20 - c.reach - 1, 20) == 0u);
}

BOOST_AUTO_TEST_CASE(gaussian_blur_across_very_wide_rows)
{
    // The buffer of 100 × 100 holds 6000 × 1 without growing; the blur's line must grow anyway.
    PixelsContext kept(100, 100);
    kept.setSize(6000, 1);
    PixelsContext fresh(6000, 3);
    KT_AGG_Context window(6000, 2);
    for (KT_Context* context : { static_cast<KT_Context*>(&kept), static_cast<KT_Context*>(&fresh),
             static_cast<KT_Context*>(&window) }) {
        context->clear();
        context->getPixels()[5995] = kPixelsOpaqueWhite;
        context->gaussianBlur(2.f);
        // Five taps; the outer two fall below a byte once the one-row column pass weighs in.
        for (int x = 5994; x <= 5996; ++x)
            BOOST_TEST(pixelsChannel(getContextPixel(context, x, 0), 3) > 0u, "x " << x);
        BOOST_TEST(getContextPixel(context, 5992, 0) == 0u);
        BOOST_TEST(getContextPixel(context, 5998, 0) == 0u);
    }
}

BOOST_DATA_TEST_CASE(smooth_blur_directions, boost::unit_test::data::make(kPixelsSmoothCases), c)
{
    PixelsContext context(9, 9);
    context.put(4, 4, kPixelsOpaqueWhite);
    context.smoothBlur(0.5f, c.directions);
    BOOST_TEST((context.at(5, 4) != 0u) == c.rows);
    BOOST_TEST((context.at(3, 4) != 0u) == c.rows);
    BOOST_TEST((context.at(4, 5) != 0u) == c.columns);
    BOOST_TEST((context.at(4, 3) != 0u) == c.columns);
}

BOOST_AUTO_TEST_CASE(directional_blur_smears_one_way)
{
    PixelsContext context(9, 9);
    context.put(4, 4, kPixelsOpaqueWhite);
    context.directionalBlur(0.5f, 0.f, 0.f, 0.f);
    // v = v + (byte − v) × 0.5 from the left: 127 at the pixel, then 63.
    BOOST_TEST(context.at(4, 4) == pixelsBgra(127, 127, 127, 127));
    BOOST_TEST(context.at(5, 4) == pixelsBgra(63, 63, 63, 63));
    BOOST_TEST(context.at(3, 4) == 0u);
    BOOST_TEST(context.at(4, 5) == 0u);
}

BOOST_AUTO_TEST_CASE(seeded_noise_repeats_with_its_seed)
{
    PixelsContext a(16, 4);
    PixelsContext b(16, 4);
    PixelsContext other(16, 4);
    for (PixelsContext* c : { &a, &b, &other }) {
        c->fill(pixelsBgra(128, 128, 128, 255));
        c->put(3, 1, 0);
        c->put(4, 1, pixelsBgra(9, 8, 7, 0));
    }
    a.addSeededNoise(1.f, 42.f);
    b.addSeededNoise(1.f, 42.f);
    other.addSeededNoise(1.f, 43.f);
    BOOST_TEST(a.copy() == b.copy());
    BOOST_TEST(a.copy() != other.copy());
    BOOST_TEST(a.at(3, 1) == 0u);
    BOOST_TEST(a.at(4, 1) == pixelsBgra(9, 8, 7, 0));
    // Brightness noise: the three colour bytes move together, alpha stays.
    for (int x = 0; x < 16; ++x) {
        const uint32_t p = a.at(x, 0);
        BOOST_TEST(pixelsChannel(p, 0) == pixelsChannel(p, 2));
        BOOST_TEST(pixelsChannel(p, 3) == 255u);
    }
}

BOOST_AUTO_TEST_CASE(shared_noise_goes_on_between_calls)
{
    PixelsContext a(16, 4);
    PixelsContext b(16, 4);
    a.fill(pixelsBgra(128, 128, 128, 255));
    b.fill(pixelsBgra(128, 128, 128, 255));
    a.addNoise(0.2f);
    b.addNoise(0.2f);
    BOOST_TEST(a.copy() != b.copy());
}

BOOST_AUTO_TEST_CASE(neutral_brightness_contrast_leaves_opaque_pixels)
{
    PixelsContext context(256, 1);
    for (uint32_t i = 0; i < 256; ++i)
        context.put(int(i), 0, pixelsBgra(i, 255 - i, (i * 7) & 0xff, 255));
    const std::vector<uint32_t> before = context.copy();
    context.brightnessContrast(0.f, 0.f);
    BOOST_TEST(context.copy() == before);
}

BOOST_DATA_TEST_CASE(
    transparent_pixels_stay_as_they_are, boost::unit_test::data::make(kPixelsTransparentCases), c)
{
    PixelsContext context(8, 1);
    const uint32_t grey = pixelsBgra(128, 128, 128, 255);
    context.fill(grey);
    // A transparent pixel with colour bytes (added light) is kept too.
    const uint32_t glow = pixelsBgra(30, 20, 10, 0);
    context.put(0, 0, 0);
    context.put(1, 0, glow);
    c.apply(context);
    BOOST_TEST(context.at(0, 0) == 0u);
    BOOST_TEST(context.at(1, 0) == glow);
    int changed = 0;
    for (int x = 2; x < 8; ++x)
        changed += context.at(x, 0) != grey ? 1 : 0;
    BOOST_TEST(changed > 0);
}

BOOST_AUTO_TEST_CASE(gamma_one_keeps_and_two_brightens)
{
    PixelsContext context(3, 1);
    context.put(0, 0, pixelsBgra(128, 64, 200, 255));
    context.put(1, 0, pixelsBgra(64, 32, 100, 128));
    context.put(2, 0, pixelsBgra(128, 128, 128, 255));
    const std::vector<uint32_t> before = context.copy();
    context.gamma(1.f);
    BOOST_TEST(context.copy() == before);
    context.gamma(2.f);
    // trunc((128 / 255)^0.5 × 255 + 0.5) = 181.
    BOOST_TEST(context.at(2, 0) == pixelsBgra(181, 181, 181, 255));
    context.gamma(0.f);
    BOOST_TEST(context.at(2, 0) == pixelsBgra(181, 181, 181, 255));
}

BOOST_AUTO_TEST_CASE(masks_from_another_context)
{
    PixelsContext mask(2, 2);
    mask.put(0, 0, kPixelsOpaqueWhite);
    mask.put(1, 0, pixelsBgra(0, 0, 0, 77));
    PixelsContext context(3, 2);
    context.fill(kPixelsBrightOpaque);
    context.alphaFromContext(&mask);
    BOOST_TEST(context.at(0, 0) == kPixelsOpaqueWhite);
    BOOST_TEST(context.at(1, 0) == pixelsBgra(77, 77, 77, 77));
    BOOST_TEST(context.at(0, 1) == 0u);
    // Outside the shared area nothing changes.
    BOOST_TEST(context.at(2, 0) == kPixelsBrightOpaque);

    context.fill(kPixelsBrightOpaque);
    context.maskFromContext(&mask, 1.f, true);
    BOOST_TEST(context.at(0, 0) == 0u); // inverted opaque mask
    BOOST_TEST(context.at(0, 1) != 0u);
    context.fill(kPixelsBrightOpaque);
    context.maskFromContext(&mask, 1.f, false);
    BOOST_TEST(context.at(0, 1) == 0u); // transparent mask
    BOOST_TEST(pixelsChannel(context.at(0, 0), 3) >= 254u);
    BOOST_TEST(context.at(2, 1) == kPixelsBrightOpaque);
}

BOOST_AUTO_TEST_CASE(grey_and_alpha_from_colour)
{
    PixelsContext context(2, 1);
    context.put(0, 0, pixelsBgra(3, 4, 0, 255));
    context.put(1, 0, pixelsBgra(200, 10, 10, 0));
    context.toGreyscaleLength();
    BOOST_TEST(context.at(0, 0) == pixelsBgra(5, 5, 5, 255));
    BOOST_TEST(context.at(1, 0) == pixelsBgra(200, 10, 10, 0));
    context.put(0, 0, pixelsBgra(77, 10, 10, 255));
    context.alphaFromBlue();
    BOOST_TEST(context.at(0, 0) == pixelsBgra(77, 10, 10, 77));
    BOOST_TEST(context.at(1, 0) == pixelsBgra(200, 10, 10, 0));
}

BOOST_AUTO_TEST_CASE(edge_filter_keeps_alpha_and_darkens_flat_areas)
{
    PixelsContext context(9, 9);
    context.fill(pixelsBgra(200, 200, 200, 255));
    context.edgeFilter(0.5f);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            BOOST_TEST(pixelsChannel(context.at(x, y), 3) == 255u);
            BOOST_TEST(pixelsChannel(context.at(x, y), 0) < 200u);
        }
}

BOOST_AUTO_TEST_CASE(filters_without_pixels_do_nothing)
{
    PixelsContext context(0, 0);
    PixelsContext other(2, 2);
    context.fade(0.5f);
    context.maskFromContext(&other, 1.f, false);
    context.alphaFromContext(&other);
    context.toGreyscaleLength();
    context.alphaFromBlue();
    context.directionalBlur(0.5f, 0.5f, 0.5f, 0.5f);
    context.smoothBlur(0.5f, 0.f);
    context.brightnessContrast(0.1f, 0.1f);
    context.gamma(2.f);
    context.gaussianBlur(3.f);
    context.edgeFilter(0.5f);
    context.addSeededNoise(1.f, 1.f);
    context.addNoise(1.f);
    context.colourize(10.f, 1.f);
    context.shiftHSV(10.f, 0.f, 0.f);
    BOOST_TEST(context.getPixels() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
