// Modulation wires: the sagging path between two plugs, its bounds and visible range, the tube,
// polyline and fill paintings with their transparencies, the natural wire's light, and the cache
// worker that paints natural wires into run-compressed images (started on request, stopped and
// restarted, jobs dropped per plug and per editor while it runs).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Panes/KT_WirePaint.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace wire_paint_tests {

constexpr uint32_t alphaOf(uint32_t pixel)
{
    return pixel >> 24;
}
constexpr uint32_t redOf(uint32_t pixel)
{
    return (pixel >> 16) & 0xffu;
}
constexpr uint32_t greenOf(uint32_t pixel)
{
    return (pixel >> 8) & 0xffu;
}
constexpr uint32_t blueOf(uint32_t pixel)
{
    return pixel & 0xffu;
}

std::vector<KT_Point> wirePath(const KT_Point& start, const KT_Point& end)
{
    std::vector<KT_Point> points(64);
    points.resize(size_t(KT_WirePaint::computeWirePath(start, end, points.data())));
    return points;
}

/** n + 1 points evenly from a to b (a straight wire that does not sag). */
std::vector<KT_Point> straightLine(const KT_Point& a, const KT_Point& b, int n)
{
    std::vector<KT_Point> points;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        points.push_back({ a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t });
    }
    return points;
}

KT_WireLook lookOf(int32_t weight, int32_t transparency)
{
    KT_WireLook look;
    look.weight = weight;
    look.transparency = transparency;
    return look;
}

/** Polls until the condition holds, at most 20 s (sanitizer builds are slow); its last answer. */
template <typename Condition> bool eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool isFilled(KT_WireCacheSlot& slot)
{
    boost::lock_guard<boost::mutex> guard(slot.mLock);
    return slot.mCachedImage.isFilled();
}

// ---- paths -------------------------------------------------------------------------------------

struct PointCountCase {
    const char* name;
    KT_Point start;
    KT_Point end;
    int32_t count;
};

std::ostream& operator<<(std::ostream& out, const PointCountCase& c)
{
    return out << c.name;
}

const PointCountCase kPointCountCases[] = {
    { "length 1000", { 0.f, 0.f }, { 600.f, 800.f }, 64 },
    { "length 100", { 0.f, 0.f }, { 60.f, 80.f }, 16 },
    { "length 0", { 5.f, 5.f }, { 5.f, 5.f }, 16 },
    { "length 300", { 10.f, 0.f }, { 310.f, 0.f }, 30 },
    { "length 635", { 0.f, 635.f }, { 0.f, 0.f }, 63 },
    { "length 5000", { 0.f, 0.f }, { 3000.f, 4000.f }, 64 },
};

struct EndsCase {
    const char* name;
    KT_Point start;
    KT_Point end;
};

std::ostream& operator<<(std::ostream& out, const EndsCase& c)
{
    return out << c.name;
}

const EndsCase kStraightCases[] = {
    { "downwards", { 100.f, 10.f }, { 100.f, 500.f } },
    { "upwards", { 50.f, 300.f }, { 50.f, 20.f } },
    { "fractional x", { 7.5f, 0.f }, { 7.5f, 40.f } },
    { "long", { -30.f, -900.f }, { -30.f, 900.f } },
};

const EndsCase kSaggingCases[] = {
    { "level", { 0.f, 0.f }, { 400.f, 0.f } },
    { "down to the right", { 10.f, 10.f }, { 300.f, 200.f } },
    { "down to the left", { 300.f, 50.f }, { 20.f, 400.f } },
    { "steep", { 100.f, 0.f }, { 160.f, 300.f } },
    { "far apart", { 0.f, 100.f }, { 900.f, 120.f } },
    { "short", { 0.f, 0.f }, { 30.f, 0.f } },
};

struct BoundsCase {
    const char* name;
    std::vector<KT_Point> points;
    KT_Rect bounds;
};

std::ostream& operator<<(std::ostream& out, const BoundsCase& c)
{
    return out << c.name;
}

const BoundsCase kBoundsCases[] = {
    { "no points", {}, { 0.f, 0.f, 0.f, 0.f } },
    { "one point", { { 2.5f, 3.7f } }, { 2.f, 3.f, 0.f, 0.f } },
    { "fractions round outwards", { { 0.5f, 1.2f }, { 10.2f, 5.9f } }, { 0.f, 1.f, 10.f, 5.f } },
    { "negative", { { -3.5f, -1.5f }, { 2.f, 2.f } }, { -4.f, -2.f, 6.f, 4.f } },
    { "any order", { { 40.f, 5.f }, { 0.f, 30.f }, { 20.f, -10.f } }, { 0.f, -10.f, 40.f, 40.f } },
};

struct VisibleCase {
    const char* name;
    KT_Rect redraw;
    bool visible;
    int32_t a;
    int32_t e;
};

std::ostream& operator<<(std::ostream& out, const VisibleCase& c)
{
    return out << c.name;
}

/** Against the path (0, 0), (100, 0) .. (400, 0): segment j runs from x = 100 j to 100 (j + 1). */
const VisibleCase kVisibleCases[] = {
    { "inside segment 1", { 150.f, -5.f, 10.f, 10.f }, true, 0, 2 },
    { "inside segment 2", { 225.f, -5.f, 10.f, 10.f }, true, 1, 3 },
    { "inside the last segment", { 350.f, -5.f, 10.f, 10.f }, true, 2, 4 },
    { "within the margin of segments 0 and 1", { 110.f, 0.f, 5.f, 5.f }, true, 0, 2 },
    { "20 below, in the margin", { 0.f, 19.f, 10.f, 10.f }, true, 0, 1 },
    { "21 below, outside", { 0.f, 21.f, 10.f, 10.f }, false, 0, 0 },
    { "left of the start", { -40.f, -5.f, 10.f, 10.f }, false, 0, 0 },
    { "everything", { -10.f, -10.f, 500.f, 20.f }, true, 0, 4 },
};

BOOST_AUTO_TEST_SUITE(WirePaint)

BOOST_DATA_TEST_CASE(PointsBeforeSimplification, boost::unit_test::data::make(kPointCountCases), c)
{
    BOOST_TEST(KT_WirePaint::wirePathPointCount(c.start, c.end) == c.count);
    BOOST_TEST(KT_WirePaint::wirePathPointCount(c.end, c.start) == c.count);
}

BOOST_DATA_TEST_CASE(PlugsAtOneXGiveAStraightPath, boost::unit_test::data::make(kStraightCases), c)
{
    const std::vector<KT_Point> path = wirePath(c.start, c.end);
    const KT_Point& upper = c.end.y <= c.start.y ? c.end : c.start;
    const KT_Point& lower = c.end.y <= c.start.y ? c.start : c.end;
    BOOST_REQUIRE(path.size() >= 2);
    BOOST_TEST(path.size() <= 64u);
    BOOST_TEST(path.front().y == upper.y);
    BOOST_TEST(path.back().y == lower.y);
    for (const KT_Point& p : path) {
        BOOST_TEST(p.x == c.start.x);
        BOOST_TEST(p.y >= upper.y);
        BOOST_TEST(p.y <= lower.y);
    }
}

BOOST_DATA_TEST_CASE(OtherPlugsGiveAWireThatSags, boost::unit_test::data::make(kSaggingCases), c)
{
    const std::vector<KT_Point> path = wirePath(c.start, c.end);
    // On equal heights the end point is the upper one.
    const bool endIsUpper = c.end.y <= c.start.y;
    const KT_Point& upper = endIsUpper ? c.end : c.start;
    const KT_Point& lower = endIsUpper ? c.start : c.end;
    BOOST_REQUIRE(path.size() >= 3);
    BOOST_TEST(path.size() <= 64u);
    BOOST_TEST((path.front().x == upper.x && path.front().y == upper.y));
    BOOST_TEST((path.back().x == lower.x && path.back().y == lower.y));
    float lowest = -1e9f;
    for (const KT_Point& p : path)
        lowest = std::max(lowest, p.y);
    BOOST_TEST(lowest > lower.y); // bends downwards below the lower plug ...
    BOOST_TEST(lowest <= lower.y + 60.f); // ... at most 60 below it
    for (size_t i = 1; i < path.size(); ++i) // x runs one way only
        BOOST_TEST((path[i].x - path[i - 1].x) * (lower.x - upper.x) >= 0.f);
}

BOOST_AUTO_TEST_CASE(EndsThatAreNotNumbersGiveNoPath)
{
    ZarnTest::LogCapture log;
    KT_Point out[64];
    BOOST_TEST(KT_WirePaint::computeWirePath({ NAN, 0.f }, { 10.f, 10.f }, out) == 0);
    BOOST_TEST(KT_WirePaint::computeWirePath({ 0.f, 0.f }, { 10.f, INFINITY }, out) == 0);
    BOOST_TEST(KT_WirePaint::wirePathPointCount({ NAN, 0.f }, { 10.f, 10.f }) == 16);
    BOOST_TEST(log.contains("computeWirePath: the wire's ends are not finite"));
}

BOOST_DATA_TEST_CASE(PathBounds, boost::unit_test::data::make(kBoundsCases), c)
{
    const KT_Rect r = KT_WirePaint::getPathBounds(c.points.data(), int32_t(c.points.size()));
    BOOST_TEST(r.x == c.bounds.x);
    BOOST_TEST(r.y == c.bounds.y);
    BOOST_TEST(r.w == c.bounds.w);
    BOOST_TEST(r.h == c.bounds.h);
}

BOOST_DATA_TEST_CASE(VisibleSegments, boost::unit_test::data::make(kVisibleCases), c)
{
    const std::vector<KT_Point> path = straightLine({ 0.f, 0.f }, { 400.f, 0.f }, 4);
    int32_t a = -1;
    int32_t e = -1;
    BOOST_TEST(KT_WirePaint::findVisibleSegments(path.data(), 5, c.redraw, a, e) == c.visible);
    if (c.visible) {
        BOOST_TEST(a == c.a);
        BOOST_TEST(e == c.e);
    }
}

BOOST_AUTO_TEST_CASE(TooShortPathsHaveNoVisibleSegments)
{
    const KT_Point one[] = { { 5.f, 5.f } };
    int32_t a = 0;
    int32_t e = 0;
    const KT_Rect all { -100.f, -100.f, 200.f, 200.f };
    BOOST_TEST(!KT_WirePaint::findVisibleSegments(one, 1, all, a, e));
    BOOST_TEST(!KT_WirePaint::findVisibleSegments(nullptr, 0, all, a, e));
}

BOOST_AUTO_TEST_CASE(OptionTexts)
{
    const std::vector<std::string> weights(kWireWeightNames, kWireWeightNames + kNumWireWeights);
    const std::vector<std::string> transparencies(
        kWireTransparencyNames, kWireTransparencyNames + kNumWireTransparencies);
    BOOST_TEST(weights == (std::vector<std::string> { "thick", "slim", "line", "hair", "natural" }),
        boost::test_tools::per_element());
    BOOST_TEST(
        transparencies == (std::vector<std::string> { "solid", "see thru", "x-ray", "ghosted" }),
        boost::test_tools::per_element());
}

// ---- painting ----------------------------------------------------------------------------------

/** Alphas down the column x of the context. */
std::vector<uint32_t> columnAlphas(const KT_Context& context, int x)
{
    std::vector<uint32_t> alphas;
    for (int y = 0; y < context.getHeight(); ++y)
        alphas.push_back(alphaOf(getContextPixel(&context, x, y)));
    return alphas;
}

BOOST_AUTO_TEST_CASE(GhostedThenSolidTubesGetOpaqueEdgesAgain)
{
    // A slim red tube along y = 30; column 60 is far from the caps.
    const std::vector<KT_Point> path = straightLine({ 10.f, 30.f }, { 110.f, 30.f }, 10);
    const KT_Rect everything { 0.f, 0.f, 120.f, 60.f };
    const KT_Colour red(1.f, 0.f, 0.f, 1.f);
    KT_AGG_Context context(120, 60);

    KT_WirePaint::paintWire(context, path.data(), int32_t(path.size()), red, everything,
        lookOf(kWireSlim, kWireGhosted));
    const std::vector<uint32_t> ghosted = columnAlphas(context, 60);
    const uint32_t ghostedMax = *std::max_element(ghosted.begin(), ghosted.end());
    BOOST_TEST(ghostedMax >= uint32_t(0.15f * 255.f));
    BOOST_TEST(ghostedMax <= uint32_t(0.25f * 255.f));

    context.clear();
    KT_WirePaint::paintWire(
        context, path.data(), int32_t(path.size()), red, everything, lookOf(kWireSlim, kWireSolid));
    const std::vector<uint32_t> solid = columnAlphas(context, 60);
    // The band of painted rows: its rows next to the outermost ones are opaque, the edge strands
    // included; the edges are darker than the centre (they fade to black).
    const auto first = std::find_if(solid.begin(), solid.end(), [](uint32_t a) { return a > 0; });
    const auto last = std::find_if(solid.rbegin(), solid.rend(), [](uint32_t a) { return a > 0; });
    BOOST_REQUIRE(first != solid.end());
    const int top = int(first - solid.begin());
    const int bottom = int(solid.rend() - last) - 1;
    BOOST_TEST(bottom - top >= 6);
    for (int y = top + 1; y < bottom; ++y)
        BOOST_TEST(solid[size_t(y)] >= 250u, "row " << y);
    BOOST_TEST(
        redOf(getContextPixel(&context, 60, top + 1)) < redOf(getContextPixel(&context, 60, 30)));
}

struct LineAlphaCase {
    const char* name;
    int32_t weight;
    int32_t transparency;
    float colourAlpha;
    float alpha; // of a fully covered pixel
};

std::ostream& operator<<(std::ostream& out, const LineAlphaCase& c)
{
    return out << c.name;
}

const LineAlphaCase kLineAlphaCases[] = {
    { "hair ghosted: square root of 0.2", kWireHair, kWireGhosted, 1.f, std::sqrt(0.2f) },
    { "hair x-ray: square root of 0.35", kWireHair, kWireXRay, 1.f, std::sqrt(0.35f) },
    { "hair see thru: square root of 0.5", kWireHair, kWireSeeThru, 1.f, std::sqrt(0.5f) },
    { "hair solid: square root of the colour's", kWireHair, kWireSolid, 0.64f, 0.8f },
    { "line ghosted", kWireLine, kWireGhosted, 1.f, 0.2f },
    { "line see thru", kWireLine, kWireSeeThru, 1.f, 0.5f },
    { "line solid: the colour's", kWireLine, kWireSolid, 0.64f, 0.64f },
};

BOOST_DATA_TEST_CASE(PolylineAlphas, boost::unit_test::data::make(kLineAlphaCases), c)
{
    // Along the middle of row 30, so that a hair line covers it whole.
    const std::vector<KT_Point> path = straightLine({ 5.f, 30.5f }, { 115.f, 30.5f }, 10);
    KT_AGG_Context context(120, 60);
    KT_WirePaint::paintWire(context, path.data(), int32_t(path.size()),
        KT_Colour(0.f, 0.f, 1.f, c.colourAlpha), { 0.f, 0.f, 120.f, 60.f },
        lookOf(c.weight, c.transparency));
    const uint32_t pixel = getContextPixel(&context, 60, 30);
    BOOST_TEST(std::fabs(float(alphaOf(pixel)) - c.alpha * 255.f) <= 3.f);
    BOOST_TEST(blueOf(pixel) == alphaOf(pixel)); // premultiplied full blue
    BOOST_TEST(alphaOf(getContextPixel(&context, 60, 20)) == 0u);
}

BOOST_AUTO_TEST_CASE(FillingFewerThanTwoPointsPaintsNothing)
{
    ZarnTest::LogCapture log;
    KT_AGG_Context context(40, 40);
    const KT_Point one[] = { { 20.f, 20.f } };
    const KT_WireLook natural = lookOf(kWireNatural, kWireSolid);
    KT_WirePaint::paintWireUsingFillPath(
        context, one, 1, KT_Colour(1.f, 0.f, 0.f, 1.f), false, 3.f, natural);
    KT_WirePaint::paintWireUsingFillPath(
        context, one, 1, KT_Colour(1.f, 0.f, 0.f, 1.f), true, 3.f, natural);
    KT_WirePaint::paintWireUsingFillPath(
        context, nullptr, 0, KT_Colour(1.f, 0.f, 0.f, 1.f), true, 3.f, natural);
    KT_WirePaint::paintWire(
        context, one, 1, KT_Colour(1.f, 0.f, 0.f, 1.f), { 0.f, 0.f, 40.f, 40.f }, natural);
    BOOST_TEST(log.contains("paintWireUsingFillPath with just 1 points"));
    BOOST_TEST(log.contains("paintWireUsingFillPath with just 0 points"));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            BOOST_TEST_REQUIRE(getContextPixel(&context, x, y) == 0u);
}

BOOST_AUTO_TEST_CASE(EveryLookPaintsTheWire)
{
    const std::vector<KT_Point> path = wirePath({ 10.f, 10.f }, { 110.f, 20.f });
    for (int32_t weight = 0; weight < kNumWireWeights; ++weight) {
        for (int32_t transparency = 0; transparency < kNumWireTransparencies; ++transparency) {
            KT_AGG_Context context(120, 100);
            KT_WirePaint::paintWire(context, path.data(), int32_t(path.size()),
                KT_Colour(0.2f, 0.9f, 0.3f, 1.f), { 0.f, 0.f, 120.f, 100.f },
                lookOf(weight, transparency));
            // The middle of the wire is painted, a corner far from it is not.
            const KT_Point& middle = path[path.size() / 2];
            BOOST_TEST(alphaOf(getContextPixel(&context, int(middle.x), int(middle.y))) > 0u,
                kWireWeightNames[weight] << " " << kWireTransparencyNames[transparency]);
            BOOST_TEST(getContextPixel(&context, 115, 95) == 0u);
        }
    }
}

// ---- dirty bands along a wire -------------------------------------------------------------------

struct BandCase {
    const char* name;
    KT_Point start;
    KT_Point end;
    /** Most of the grown bounds' area the bands may take together. */
    float areaShare;
};

std::ostream& operator<<(std::ostream& out, const BandCase& c)
{
    return out << c.name;
}

const BandCase kBandCases[] = {
    { "long diagonal", { 20.f, 20.f }, { 380.f, 260.f }, 0.5f },
    { "long diagonal, ends swapped", { 380.f, 240.f }, { 30.f, 30.f }, 0.5f },
    { "wide and flat", { 20.f, 150.f }, { 380.f, 160.f }, 1.f },
    { "straight down", { 200.f, 20.f }, { 200.f, 280.f }, 1.f },
    { "short", { 100.f, 100.f }, { 124.f, 110.f }, 1.f },
};

/** A rectangle out to whole pixels with one to spare, as the editor draws a dirty one. */
KT_Rect alignedOutward(const KT_Rect& r)
{
    const float left = std::floor(r.x) - 1.f;
    const float top = std::floor(r.y) - 1.f;
    return { left, top, std::ceil(r.x + r.w) + 1.f - left, std::ceil(r.y + r.h) + 1.f - top };
}

/** Equal but for the last bits: a clipped line's edge is cut at a rounded point, so a pixel
    inside a clip may get a coverage step more or less than in an unclipped painting. */
bool nearlySame(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu)) > 2)
            return false;
    return true;
}

bool holds(const KT_Rect& r, int x, int y)
{
    return float(x) >= r.x && float(x) + 1.f <= r.x + r.w && float(y) >= r.y
        && float(y) + 1.f <= r.y + r.h;
}

// A changed wire dirties these bands instead of its bounding box: every pixel any look paints
// lies in one, and a band redrawn alone (clipped, as the editor redraws a dirty rectangle) gets
// the pixels of the whole wire's painting (but for clipping's rounding).
BOOST_DATA_TEST_CASE(BandsHoldTheWireAndARedrawnBandMatchesTheWholePainting,
    boost::unit_test::data::make(kBandCases), c)
{
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    const std::vector<KT_Point> path = wirePath(c.start, c.end);
    const auto count = int32_t(path.size());
    KT_Rect bands[KT_WirePaint::kMaxPathBands];
    const int32_t n = KT_WirePaint::getPathBands(
        path.data(), count, KT_WirePaint::kPathMargin, bands, KT_WirePaint::kMaxPathBands);
    BOOST_TEST_REQUIRE(n >= 1);
    BOOST_TEST_REQUIRE(n <= KT_WirePaint::kMaxPathBands);
    const KT_Rect bounds = KT_WirePaint::getPathBounds(path.data(), count);
    const float m = KT_WirePaint::kPathMargin;
    float bandArea = 0.f;
    for (int32_t i = 0; i < n; ++i)
        bandArea += bands[i].w * bands[i].h;
    BOOST_TEST(bandArea <= c.areaShare * (bounds.w + 2.f * m) * (bounds.h + 2.f * m));

    const KT_Colour colour(0.9f, 0.4f, 0.2f, 1.f);
    const KT_Rect all { 0.f, 0.f, float(kWidth), float(kHeight) };
    for (int32_t weight = 0; weight < kNumWireWeights; ++weight) {
        for (const int32_t transparency : { int32_t(kWireSolid), int32_t(kWireGhosted) }) {
            BOOST_TEST_CONTEXT(kWireWeightNames[weight] << " " << kWireTransparencyNames[transparency])
            {
                const KT_WireLook look = lookOf(weight, transparency);
                KT_AGG_Context whole(kWidth, kHeight);
                whole.clear();
                KT_WirePaint::paintWire(whole, path.data(), count, colour, all, look);
                int outside = 0;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        if (alphaOf(getContextPixel(&whole, x, y)) != 0u
                            && std::none_of(bands, bands + n,
                                [x, y](const KT_Rect& b) { return holds(b, x, y); }))
                            ++outside;
                BOOST_TEST(outside == 0);
                for (int32_t i = 0; i < n; ++i) {
                    const KT_Rect area = alignedOutward(bands[i]);
                    KT_AGG_Context part(kWidth, kHeight);
                    part.clear();
                    part.setClipRect(area);
                    KT_WirePaint::paintWire(part, path.data(), count, colour, area, look);
                    int differing = 0;
                    for (int y = 0; y < kHeight; ++y)
                        for (int x = 0; x < kWidth; ++x)
                            if (holds(area, x, y)
                                && !nearlySame(
                                    getContextPixel(&part, x, y), getContextPixel(&whole, x, y)))
                                ++differing;
                    BOOST_TEST(differing == 0, "band " << i);
                }
            }
        }
    }
}

// ---- the natural wire's light ------------------------------------------------------------------

struct ShadeProbe {
    std::vector<KT_Point> path = straightLine({ 0.f, 100.f }, { 200.f, 100.f }, 4);
    KT_WireShading shading;

    KT_Colour shadeAt(const KT_Point& p, float scale = 1.f)
    {
        WireShader shader(path.data(), int32_t(path.size()), 3.f, shading);
        if (scale != 1.f)
            shader.setDeviceScale(scale);
        KT_Colour c(1.f, 1.f, 1.f, 0.6f);
        shader.shade({ p.x * scale, p.y * scale }, c);
        return c;
    }
};

BOOST_AUTO_TEST_CASE(TheLightIsBrightOnTheWireAndAmbientBesideIt)
{
    ShadeProbe probe;
    // On the centre line the pixel faces the light: full light, cylinder and highlight.
    const KT_Colour centre = probe.shadeAt({ 100.f, 100.f });
    const float expected = std::min((0.35f + 0.35f) * 0.95f, 0.95f) + 0.05f + 0.4f * 0.18f;
    BOOST_TEST(centre.getRed() == expected, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(centre.getAlpha() == 0.6f);
    // Beyond the width only the ambient light is left.
    const KT_Colour outside = probe.shadeAt({ 100.f, 110.f });
    BOOST_TEST(outside.getGreen() == 0.05f, boost::test_tools::tolerance(1e-4f));
    // The side turned to the light is brighter than the other at the same distance.
    BOOST_TEST(
        probe.shadeAt({ 100.f, 99.f }).getBlue() > probe.shadeAt({ 100.f, 101.f }).getBlue());
}

BOOST_AUTO_TEST_CASE(TheLightMeasuresDevicePixelsInViewUnits)
{
    ShadeProbe probe;
    for (const KT_Point p :
        { KT_Point { 100.f, 99.f }, KT_Point { 50.f, 101.5f }, KT_Point { 150.f, 98.f } }) {
        const float atOne = probe.shadeAt(p).getRed();
        BOOST_TEST(probe.shadeAt(p, 2.f).getRed() == atOne, boost::test_tools::tolerance(1e-4f));
        BOOST_TEST(probe.shadeAt(p, 1.5f).getRed() == atOne, boost::test_tools::tolerance(1e-4f));
    }
}

BOOST_AUTO_TEST_CASE(APixelOnTheAntiDiagonalIsLitLikeItsNeighbours)
{
    // The vector from the wire y = x to (51, 49) is (1, -1): its components sum to 0.
    ShadeProbe probe;
    probe.path = straightLine({ 0.f, 0.f }, { 100.f, 100.f }, 4);
    const float on = probe.shadeAt({ 51.f, 49.f }).getRed();
    const float beside = probe.shadeAt({ 51.001f, 49.f }).getRed();
    BOOST_TEST(std::fabs(on - beside) < 0.01f);
}

// ---- the cache ---------------------------------------------------------------------------------

/** A natural wire's job for a slot: the path, its bounds grown by 8, the scale. */
std::unique_ptr<PaintWireJob> naturalJob(KT_WireCacheSlot* slot, const void* owner,
    const KT_Colour& colour, float scale = 1.f, int32_t transparency = kWireSolid)
{
    auto job = std::make_unique<PaintWireJob>();
    job->owner = owner;
    job->slot = slot;
    job->count = KT_WirePaint::computeWirePath({ 20.f, 20.f }, { 140.f, 50.f }, job->points);
    KT_Rect bounds = KT_WirePaint::getPathBounds(job->points, job->count);
    job->bounds = { bounds.x - 8.f, bounds.y - 8.f, bounds.w + 16.f, bounds.h + 16.f };
    job->colour = colour;
    job->scale = scale;
    job->width = KT_WirePaint::widthOfWeight(kWireNatural);
    job->look = lookOf(kWireNatural, transparency);
    return job;
}

struct PixelSums {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
    int opaque = 0;
    double opaqueRed = 0.0;
};

PixelSums sumsOf(const KT_Context& context)
{
    PixelSums sums;
    for (int y = 0; y < context.getHeight(); ++y) {
        for (int x = 0; x < context.getWidth(); ++x) {
            const uint32_t p = getContextPixel(&context, x, y);
            sums.red += redOf(p);
            sums.green += greenOf(p);
            sums.blue += blueOf(p);
            sums.alpha += alphaOf(p);
            if (alphaOf(p) == 255u) {
                ++sums.opaque;
                sums.opaqueRed += redOf(p);
            }
        }
    }
    return sums;
}

BOOST_DATA_TEST_CASE(
    ACachedWireLooksLikeAPaintedOne, boost::unit_test::data::make({ 1.f, 2.f }), scale)
{
    const KT_Colour red(1.f, 0.f, 0.f, 1.f);
    KT_WireCacheSlot slot;
    const auto job = naturalJob(&slot, &slot, red, scale);
    slot.setCacheBusy(true);
    KT_WireCache::runPaintWireJob(*job);
    BOOST_TEST(!slot.isCacheBusy());
    BOOST_REQUIRE(slot.mCachedImage.isFilled());

    const int width = int(std::ceil(job->bounds.w * scale));
    const int height = int(std::ceil(job->bounds.h * scale));
    KT_AGG_Context cached(width, height);
    slot.mCachedImage.draw(&cached, 0, 0);

    KT_AGG_Context direct(width, height);
    direct.setScale(scale);
    direct.setOrigin(-job->bounds.x * scale, -job->bounds.y * scale);
    direct.beginDraw();
    KT_WirePaint::paintWireUsingFillPath(
        direct, job->points, job->count, red, true, job->width, job->look);

    int differences = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t a = getContextPixel(&cached, x, y);
            const uint32_t b = getContextPixel(&direct, x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int ca = int((a >> shift) & 0xffu);
                const int cb = int((b >> shift) & 0xffu);
                if (std::abs(ca - cb) > 2)
                    ++differences;
            }
        }
    }
    BOOST_TEST(differences == 0);

    // It is red (a red and blue swap on the way would show here) and it is lit the same at
    // any scale: the mean red of the opaque pixels stays well above the ambient level.
    const PixelSums sums = sumsOf(cached);
    BOOST_TEST(sums.alpha > 100.0 * 255.0 * double(scale));
    BOOST_TEST(sums.red > 5.0 * sums.green);
    BOOST_TEST(sums.red > 5.0 * sums.blue);
    BOOST_TEST_MESSAGE("red " << sums.red << " green " << sums.green << " blue " << sums.blue
                              << " mean opaque red " << sums.opaqueRed / sums.opaque);
    BOOST_REQUIRE(sums.opaque > 0);
    BOOST_TEST(sums.opaqueRed / sums.opaque > 0.3 * 255.0);
}

struct RefusedCase {
    const char* name;
    KT_Rect bounds;
    float scale;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c)
{
    return out << c.name;
}

const RefusedCase kRefusedCases[] = {
    { "no width", { 0.f, 0.f, 0.f, 40.f }, 1.f },
    { "no height", { 0.f, 0.f, 40.f, 0.f }, 1.f },
    { "absurdly wide", { 0.f, 0.f, 1e9f, 40.f }, 1.f },
    { "negative", { 0.f, 0.f, -40.f, 40.f }, 1.f },
    { "scale 0", { 0.f, 0.f, 40.f, 40.f }, 0.f },
    { "scale not a number", { 0.f, 0.f, 40.f, 40.f }, NAN },
    { "position not a number", { NAN, 0.f, 40.f, 40.f }, 1.f },
};

BOOST_DATA_TEST_CASE(
    ARefusedImageOnlyClearsTheBusyFlag, boost::unit_test::data::make(kRefusedCases), c)
{
    ZarnTest::LogCapture log;
    KT_WireCacheSlot slot;
    auto job = naturalJob(&slot, &slot, KT_Colour(1.f, 0.f, 0.f, 1.f));
    job->bounds = c.bounds;
    job->scale = c.scale;
    slot.setCacheBusy(true);
    KT_WireCache::runPaintWireJob(*job);
    BOOST_TEST(!slot.isCacheBusy());
    BOOST_TEST(!slot.mCachedImage.isFilled());
    BOOST_TEST(log.contains("runPaintWireJob: an image of"));
}

BOOST_AUTO_TEST_CASE(TakingFromAnEmptyQueueGivesAnEmptyJob)
{
    ZarnTest::LogCapture log;
    BOOST_REQUIRE(KT_WireCache::getSizeOfPaintWireJobQueue() == 0);
    const PaintWireJob job = KT_WireCache::popPaintWireJob();
    BOOST_TEST(job.slot == nullptr);
    BOOST_TEST(job.count == 0);
    BOOST_TEST(log.contains("Error! the queue is empty. please check this using "
                            "getSizeOfPaintWireJobQueue before you call this method"));
    KT_WireCache::runPaintWireJob(job); // paints nothing, touches nothing
}

// ---- the worker --------------------------------------------------------------------------------

/** Slots that outlive the worker: whatever a test leaves queued is dropped, the worker stopped. */
struct WorkerFixture {
    WorkerFixture() { KT_WireCache::stopWorker(); }
    ~WorkerFixture()
    {
        KT_WireCache::dropJobsOfOwner(this);
        KT_WireCache::dropJobsOfOwner(&otherOwner);
        KT_WireCache::stopWorker();
    }
    KT_WireCacheSlot* newSlot()
    {
        slots.push_back(std::make_unique<KT_WireCacheSlot>());
        return slots.back().get();
    }
    void request(KT_WireCacheSlot* slot, const void* owner, int times = 1)
    {
        const auto job = naturalJob(slot, owner, KT_Colour(0.9f, 0.6f, 0.1f, 1.f));
        for (int i = 0; i < times; ++i)
            KT_WireCache::request(*job);
    }
    /**
     * Holds the blocker slot's lock while the worker paints the blocker's job, so that the worker
     * stops before it stores that image and the queue stays as the test makes it. Answers false
     * when the worker was quicker than the lock (the caller tries again).
     */
    bool blockWorker(boost::unique_lock<boost::mutex>& lock)
    {
        KT_WireCacheSlot* blocker = newSlot();
        request(blocker, &blockerOwner);
        lock = boost::unique_lock<boost::mutex>(blocker->mLock);
        if (!blocker->mCacheBusy) {
            lock.unlock();
            return false;
        }
        // It is the only job: once the queue is empty the worker has taken it and will wait.
        return eventually([] { return KT_WireCache::getSizeOfPaintWireJobQueue() == 0; });
    }
    void blockTheWorker(boost::unique_lock<boost::mutex>& lock)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (blockWorker(lock))
                return;
        }
        BOOST_FAIL("the worker could not be held");
    }

    std::vector<std::unique_ptr<KT_WireCacheSlot>> slots;
    int otherOwner = 0;
    int blockerOwner = 0;
    ZarnTest::LogCountScope logCount;
};

BOOST_FIXTURE_TEST_CASE(ARequestStartsTheWorkerWhichFillsTheImage, WorkerFixture)
{
    ZarnTest::LogCapture log;
    BOOST_TEST(!KT_WireCache::isWorkerRunning());
    KT_WireCacheSlot* slot = newSlot();
    request(slot, this);
    BOOST_TEST(KT_WireCache::isWorkerRunning());
    BOOST_TEST(log.contains("start new WireCacheUpdater thread"));
    BOOST_TEST(eventually([&] { return !slot->isCacheBusy() && isFilled(*slot); }));
    BOOST_TEST(slot->mCachedImage.getNumRuns() > 0);
    BOOST_TEST(eventually([] { return KT_WireCache::getSizeOfPaintWireJobQueue() == 0; }));
    // One worker for all requests.
    request(slot, this, 3);
    BOOST_TEST(ZarnTest::countOf(log.text(), "start new WireCacheUpdater thread") == 1u);
}

BOOST_FIXTURE_TEST_CASE(AStoppedWorkerIsReplacedByTheNextRequest, WorkerFixture)
{
    ZarnTest::LogCapture log;
    KT_WireCacheSlot* slot = newSlot();
    request(slot, this);
    BOOST_REQUIRE(eventually([&] { return !slot->isCacheBusy() && isFilled(*slot); }));

    KT_WireCache::stopWorker();
    BOOST_TEST(!KT_WireCache::isWorkerRunning());
    const std::string text = log.text();
    const size_t killing = text.find("killing wirePaintWorker thread");
    const size_t interrupted = text.find("WireCacheUpdater interrupted");
    const size_t killed = text.find("WirePaintWorker killed");
    BOOST_REQUIRE(killing != std::string::npos);
    BOOST_REQUIRE(interrupted != std::string::npos);
    BOOST_REQUIRE(killed != std::string::npos);
    BOOST_TEST((killing < interrupted && interrupted < killed));
    KT_WireCache::stopWorker(); // nothing to stop: no second log line
    BOOST_TEST(ZarnTest::countOf(log.text(), "killing wirePaintWorker thread") == 1u);

    {
        boost::lock_guard<boost::mutex> guard(slot->mLock);
        slot->mCachedImage.clear();
    }
    request(slot, this);
    BOOST_TEST(KT_WireCache::isWorkerRunning());
    BOOST_TEST(ZarnTest::countOf(log.text(), "start new WireCacheUpdater thread") == 2u);
    BOOST_TEST(eventually([&] { return !slot->isCacheBusy() && isFilled(*slot); }));
}

BOOST_FIXTURE_TEST_CASE(DroppingASlotWaitsForItsJobBeingPainted, WorkerFixture)
{
    boost::unique_lock<boost::mutex> held;
    blockTheWorker(held);
    KT_WireCacheSlot* blocker = slots.back().get();
    request(newSlot(), this, 4);
    BOOST_TEST(KT_WireCache::getSizeOfPaintWireJobQueue() == 4);

    // The worker holds the blocker's job: dropping that slot must wait until it is stored.
    std::atomic<bool> dropped { false };
    boost::thread dropper([&] {
        KT_WireCache::dropJobsOf(blocker);
        dropped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    BOOST_TEST(!dropped.load());
    held.unlock();
    dropper.join();
    BOOST_TEST(dropped.load());
    BOOST_TEST(isFilled(*blocker));
    BOOST_TEST(!blocker->isCacheBusy());
}

BOOST_FIXTURE_TEST_CASE(SlotsDroppedWhileTheWorkerRunsCanGo, WorkerFixture)
{
    KT_WireCacheSlot* survivor = newSlot();
    for (int round = 0; round < 20; ++round) {
        BOOST_REQUIRE(eventually([] { return KT_WireCache::getSizeOfPaintWireJobQueue() == 0; }));
        auto doomed = std::make_unique<KT_WireCacheSlot>();
        request(doomed.get(), this, 20);
        request(survivor, &otherOwner);
        request(doomed.get(), this, 20);
        // Wait until the worker is at work, then drop and destroy the slot at once.
        eventually([] { return KT_WireCache::getSizeOfPaintWireJobQueue() < 41; });
        KT_WireCache::dropJobsOf(doomed.get());
        BOOST_TEST(KT_WireCache::getSizeOfPaintWireJobQueue() <= 1);
        doomed.reset();
    }
    BOOST_TEST(eventually([&] { return !survivor->isCacheBusy() && isFilled(*survivor); }));
}

BOOST_FIXTURE_TEST_CASE(DroppingAnEditorsJobsKeepsTheOthers, WorkerFixture)
{
    boost::unique_lock<boost::mutex> held;
    blockTheWorker(held);
    KT_WireCacheSlot* mine1 = newSlot();
    KT_WireCacheSlot* mine2 = newSlot();
    KT_WireCacheSlot* theirs = newSlot();
    request(mine1, this, 2);
    request(theirs, &otherOwner, 3);
    request(mine2, this, 2);
    BOOST_TEST(KT_WireCache::getSizeOfPaintWireJobQueue() == 7);

    KT_WireCache::dropJobsOfOwner(this);
    BOOST_TEST(KT_WireCache::getSizeOfPaintWireJobQueue() == 3);
    held.unlock();

    BOOST_TEST(eventually([&] { return !theirs->isCacheBusy() && isFilled(*theirs); }));
    BOOST_TEST(eventually([] { return KT_WireCache::getSizeOfPaintWireJobQueue() == 0; }));
    KT_WireCache::dropJobsOfOwner(&otherOwner); // waits for a job of theirs still being painted
    // Nothing of the dropped editor was painted: still waiting, no image.
    BOOST_TEST(!isFilled(*mine1));
    BOOST_TEST(!isFilled(*mine2));
    BOOST_TEST(mine1->isCacheBusy());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace wire_paint_tests
