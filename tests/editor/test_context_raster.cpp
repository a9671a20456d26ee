// The software rasteriser of the drawing context: polygon coverage (edges, overlaps, clipping,
// scale and origin), the column sweep of tall shapes, the alpha mask, gradients and shaders,
// strokes, rectangle outlines, circles and ring sectors, and rows wider than any fixed array.

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_ShapePaths.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

/** A context that records the point counts its fills get and how often the column sweep ran. */
class RasterProbeContext : public KT_Context {
public:
    RasterProbeContext(int width, int height)
    {
        setSize(width, height);
        setColourRGBA(1.f, 1.f, 1.f, 1.f);
    }
    bool isValid() const override { return true; }
    void fillPolygon(const KT_Point* points, int count, KT_Shader* shader = nullptr) override
    {
        fillCounts.push_back(count);
        KT_Context::fillPolygon(points, count, shader);
    }
    void fillPolygonByColumns(const KT_Point* points, int count) override
    {
        ++columnFills;
        KT_Context::fillPolygonByColumns(points, count);
    }
    std::vector<int> fillCounts;
    int columnFills = 0;
};

uint32_t rasterAlpha(const KT_Context& c, int x, int y)
{
    return getContextPixel(&c, x, y) >> 24;
}

/** The covered area in pixels: every alpha / 255 (opaque paint). */
double rasterArea(const KT_Context& c)
{
    double area = 0.0;
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            area += rasterAlpha(c, x, y) / 255.0;
    return area;
}

/** Pixels neither empty nor opaque. */
int rasterPartials(const KT_Context& c)
{
    int n = 0;
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x) {
            const uint32_t a = rasterAlpha(c, x, y);
            n += a != 0 && a != 255;
        }
    return n;
}

std::vector<KT_Point> rasterRect(float x1, float y1, float x2, float y2, bool clockwise = true)
{
    if (clockwise)
        return { { x1, y1 }, { x2, y1 }, { x2, y2 }, { x1, y2 } };
    return { { x1, y1 }, { x1, y2 }, { x2, y2 }, { x2, y1 } };
}

std::vector<KT_Point> rasterJoin(std::vector<KT_Point> a, const std::vector<KT_Point>& b)
{
    a.push_back(kPathBreak);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PixelExpectation {
    int x;
    int y;
    int alphaLow;
    int alphaHigh;
};

struct FillCase {
    const char* name;
    int width;
    int height;
    std::vector<KT_Point> points;
    float alpha; // paint alpha
    float scale;
    KT_Point origin;
    KT_Rect clip; // w = 0: the whole context
    double area; // expected sum of alpha / 255 (opaque paint: covered pixels)
    int partials; // -1: not checked
    std::vector<PixelExpectation> pixels;
};

std::ostream& operator<<(std::ostream& out, const FillCase& c)
{
    return out << c.name;
}

const FillCase kFillCases[] = {
    { "unit square fills 10..19 fully", 40, 40, rasterRect(10, 10, 20, 20), 1.f, 1.f, {}, {}, 100.0,
        0,
        { { 10, 10, 255, 255 }, { 19, 19, 255, 255 }, { 9, 15, 0, 0 }, { 20, 15, 0, 0 },
            { 15, 9, 0, 0 }, { 15, 20, 0, 0 } } },
    { "half-pixel shift gives half columns", 40, 40, rasterRect(10.5f, 10, 20.5f, 20), 1.f, 1.f, {},
        {}, 100.0, 20,
        { { 10, 12, 126, 128 }, { 20, 12, 126, 128 }, { 11, 12, 255, 255 }, { 19, 12, 255, 255 },
            { 9, 12, 0, 0 }, { 21, 12, 0, 0 } } },
    { "same winding overlaps once", 40, 30,
        rasterJoin(rasterRect(0, 0, 20, 20), rasterRect(10, 0, 30, 20)), 0.5f, 1.f, {}, {}, -1.0,
        -1, { { 5, 5, 127, 127 }, { 15, 5, 127, 127 }, { 25, 5, 127, 127 } } },
    { "opposite winding leaves the overlap empty", 40, 30,
        rasterJoin(rasterRect(0, 0, 20, 20), rasterRect(10, 0, 30, 20, false)), 1.f, 1.f, {}, {},
        400.0, 0, { { 5, 5, 255, 255 }, { 15, 5, 0, 0 }, { 25, 5, 255, 255 } } },
    { "last row and column", 16, 12, rasterRect(8, 6, 16, 12), 1.f, 1.f, {}, {}, 48.0, 0,
        { { 15, 11, 255, 255 }, { 8, 6, 255, 255 }, { 7, 11, 0, 0 } } },
    { "past every side of the buffer", 16, 12, rasterRect(-30, -20, 50, 40), 1.f, 1.f, {}, {},
        192.0, 0, { { 0, 0, 255, 255 }, { 15, 11, 255, 255 } } },
    { "right triangle: half the square", 30, 30, { { 0, 0 }, { 20, 0 }, { 0, 20 } }, 1.f, 1.f, {},
        {}, 200.0, -1, { { 1, 1, 255, 255 }, { 18, 18, 0, 0 }, { 9, 9, 200, 255 } } },
    { "scale 2 and an origin", 40, 40, rasterRect(5, 5, 10, 10), 1.f, 2.f, { 3, 4 }, {}, 100.0, 0,
        { { 13, 14, 255, 255 }, { 22, 23, 255, 255 }, { 12, 14, 0, 0 }, { 23, 23, 0, 0 } } },
    { "clip cuts the square", 40, 40, rasterRect(10, 10, 20, 20), 1.f, 1.f, {}, { 0, 0, 15, 13 },
        15.0, 0, { { 14, 12, 255, 255 }, { 15, 12, 0, 0 }, { 14, 13, 0, 0 } } },
    { "thin sliver inside one row", 20, 20, { { 2, 5.2f }, { 12, 5.4f }, { 2, 5.6f } }, 1.f, 1.f,
        {}, {}, 2.0, -1, { { 4, 5, 1, 120 }, { 4, 4, 0, 0 }, { 4, 6, 0, 0 } } },
};

void rasterApply(RasterProbeContext& c, const FillCase& fc)
{
    c.setColourRGBA(1.f, 1.f, 1.f, fc.alpha);
    c.setScale(fc.scale);
    c.setOrigin(fc.origin.x, fc.origin.y);
    if (fc.clip.w > 0.f)
        c.setClipRect(fc.clip);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ContextRaster)

BOOST_DATA_TEST_CASE(PolygonCoverage, boost::unit_test::data::make(kFillCases), fc)
{
    RasterProbeContext c(fc.width, fc.height);
    rasterApply(c, fc);
    c.fillPolygon(fc.points.data(), int(fc.points.size()));
    if (fc.area >= 0.0)
        BOOST_TEST(rasterArea(c) == fc.area, boost::test_tools::tolerance(0.02));
    if (fc.partials >= 0)
        BOOST_TEST(rasterPartials(c) == fc.partials);
    for (const PixelExpectation& p : fc.pixels) {
        const int a = int(rasterAlpha(c, p.x, p.y));
        BOOST_TEST((a >= p.alphaLow && a <= p.alphaHigh),
            "pixel " << p.x << "," << p.y << " alpha " << a << " not in " << p.alphaLow << ".."
                     << p.alphaHigh);
    }
}

// The area of every anti-aliased pixel adds up to the polygon's area: an irregular polygon and a
// star whose arms overlap (winding 2 in the middle counts once).
BOOST_AUTO_TEST_CASE(CoverageAddsUpToTheArea)
{
    RasterProbeContext c(64, 64);
    const std::vector<KT_Point> quad { { 3.3f, 7.1f }, { 41.7f, 2.9f }, { 55.2f, 48.4f },
        { 12.6f, 60.5f } };
    c.fillPolygon(quad.data(), int(quad.size()));
    double shoelace = 0.0;
    for (size_t i = 0; i < quad.size(); ++i) {
        const KT_Point& a = quad[i];
        const KT_Point& b = quad[(i + 1) % quad.size()];
        shoelace += double(a.x) * b.y - double(b.x) * a.y;
    }
    // Truncating each edge pixel to a byte loses at most 1/255 of it.
    BOOST_TEST(rasterArea(c) == std::fabs(shoelace) * 0.5, boost::test_tools::tolerance(0.01));
    BOOST_TEST(rasterPartials(c) > 0);
}

namespace {

struct TallCase {
    const char* name;
    std::vector<KT_Point> points;
    bool gradient;
    bool shader;
    int columnFills;
};

std::ostream& operator<<(std::ostream& out, const TallCase& c)
{
    return out << c.name;
}

/** Leaves the colour as it is (forces the row sweep's shaded path). */
class RasterPlainShader : public KT_Shader {
public:
    void shade(const KT_Point& position, KT_Colour& colour) override
    {
        if (calls++ == 0)
            first = position;
    }
    int calls = 0;
    KT_Point first;
};

/** Opaque red at 0, opaque blue at 1. */
struct RasterRamp {
    RasterRamp()
        : head(new KT_NamedColour(nullptr, "raster ramp", 0xff0000ffu))
    {
        auto* end = new KT_NamedColour(nullptr, "raster ramp end", 0x0000ffffu);
        end->setLocation(1.f);
        head->addElement(end);
    }
    ~RasterRamp() { delete head; }
    RasterRamp(const RasterRamp&) = delete;
    RasterRamp& operator=(const RasterRamp&) = delete;
    KT_NamedColour* head;
};

const std::vector<KT_Point> kRasterTallQuad { { 10.3f, 2.2f }, { 13.7f, 5.f }, { 12.1f, 95.6f },
    { 9.4f, 90.f } };

const TallCase kTallCases[] = {
    { "tall plain shape by columns", kRasterTallQuad, false, false, 1 },
    { "tall gradient stays by rows", kRasterTallQuad, true, false, 0 },
    { "tall shaded stays by rows", kRasterTallQuad, false, true, 0 },
    { "wide shape by rows", rasterRect(2, 40, 90, 50), false, false, 0 },
    // As tall as wide.
    { "square by rows", rasterRect(10, 10, 30, 30), false, false, 0 },
};

} // namespace

BOOST_DATA_TEST_CASE(TallShapesSweepColumns, boost::unit_test::data::make(kTallCases), tc)
{
    RasterProbeContext c(100, 100);
    RasterRamp ramp;
    RasterPlainShader shader;
    if (tc.gradient)
        c.setPaint(ramp.head);
    c.fillPolygon(tc.points.data(), int(tc.points.size()), tc.shader ? &shader : nullptr);
    BOOST_TEST(c.columnFills == tc.columnFills);
    BOOST_TEST(rasterArea(c) > 0.0);
}

// The column sweep draws what the row sweep draws, partial pixels included.
BOOST_AUTO_TEST_CASE(ColumnSweepMatchesRowSweep)
{
    RasterProbeContext byColumns(40, 100);
    RasterProbeContext byRows(40, 100);
    RasterPlainShader shader;
    byColumns.fillPolygon(kRasterTallQuad.data(), int(kRasterTallQuad.size()));
    byRows.fillPolygon(kRasterTallQuad.data(), int(kRasterTallQuad.size()), &shader);
    BOOST_TEST(byColumns.columnFills == 1);
    BOOST_TEST(byRows.columnFills == 0);
    BOOST_TEST(shader.calls > 0);
    int worst = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 40; ++x)
            worst = std::max(worst,
                std::abs(int(rasterAlpha(byColumns, x, y)) - int(rasterAlpha(byRows, x, y))));
    BOOST_TEST(worst <= 1);
    BOOST_TEST(rasterPartials(byColumns) > 0);
}

namespace {

struct ClippedFillCase {
    const char* name;
    std::vector<KT_Point> points;
    float scale;
    KT_Point origin;
    /** Blend mode 11: the mask clears what lies outside the clip too; only the inside is
     *  compared. */
    bool mask;
};

std::ostream& operator<<(std::ostream& out, const ClippedFillCase& c)
{
    return out << c.name;
}

std::vector<KT_Point> rasterRoundedRect(float x, float y, float w, float h, float r)
{
    std::vector<KT_Point> points(256);
    points.resize(size_t(
        KT_ShapePaths::buildRoundedRectPath(points.data(), int32_t(points.size()), x, y, w, h, r)));
    return points;
}

std::vector<KT_Point> rasterCircle(float cx, float cy, float r, bool clockwise)
{
    std::vector<KT_Point> points;
    for (int i = 0; i < 48; ++i) {
        const double a = (clockwise ? 1.0 : -1.0) * 6.283185307179586 * i / 48.0;
        points.push_back({ cx + float(r * std::cos(a)), cy + float(r * std::sin(a)) });
    }
    return points;
}

/** Five arms whose overlap winds twice. */
std::vector<KT_Point> rasterStar(float cx, float cy, float r)
{
    std::vector<KT_Point> points;
    for (int i = 0; i < 5; ++i) {
        const double a = 6.283185307179586 * (2 * i) / 5.0 + 0.3;
        points.push_back({ cx + float(r * std::cos(a)), cy + float(r * std::sin(a)) });
    }
    return points;
}

const ClippedFillCase kClippedFillCases[] = {
    { "rounded pane", rasterRoundedRect(3.3f, 4.6f, 110.f, 70.f, 12.f), 1.f, {}, false },
    { "rounded pane at scale 1.5 with an origin", rasterRoundedRect(2.f, 3.f, 70.f, 45.f, 9.f),
        1.5f, { 2.5f, 1.f }, false },
    { "star overlapping itself", rasterStar(60.f, 40.f, 38.f), 1.f, {}, false },
    { "ring: a hole of the other winding",
        rasterJoin(rasterCircle(60.f, 40.f, 35.f, true), rasterCircle(61.f, 39.f, 20.f, false)),
        1.f, {}, false },
    { "slanted sliver", { { 2.f, 10.2f }, { 118.f, 60.7f }, { 117.5f, 63.f } }, 1.f, {}, false },
    { "tall quad (column sweep)", { { 50.3f, 1.2f }, { 56.7f, 3.f }, { 58.1f, 78.6f },
                                      { 49.4f, 75.f } },
        1.f, {}, false },
    { "mask of a rounded shape", rasterRoundedRect(10.f, 8.f, 90.f, 60.f, 15.f), 1.f, {}, true },
};

/** Clip boxes that cut the shapes left, right, through the middle and at fractional edges. */
const KT_Rect kRasterClips[] = { { 0, 0, 30, 80 }, { 47.5f, 10.25f, 13.f, 22.f },
    { 90.f, 0, 30, 80 }, { 20.3f, 35.6f, 60.2f, 9.1f }, { 55.f, 0.f, 3.f, 80.f },
    { 0.f, 60.f, 120.f, 20.f } };

} // namespace

// A fill under a clip box paints exactly the pixels the whole fill paints inside the box and
// nothing outside it, wherever the box cuts the shape: the sweep starting at the box's near
// side carries the winding of what lies before it (a redrawn dirty rectangle shows no seam).
BOOST_DATA_TEST_CASE(ClippedFillMatchesTheWholeFill, boost::unit_test::data::make(kClippedFillCases),
    fc)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 80;
    const auto prepare = [&](RasterProbeContext& c) {
        c.setColourRGBA(0.2f, 0.4f, 0.6f, 1.f);
        const std::vector<KT_Point> all = rasterRect(0, 0, kWidth, kHeight);
        c.fillPolygon(all.data(), int(all.size()));
        c.setScale(fc.scale);
        c.setOrigin(fc.origin.x, fc.origin.y);
        c.setColourRGBA(0.9f, 0.7f, 0.1f, 0.8f);
        if (fc.mask)
            c.setBlendMode(11);
    };
    RasterProbeContext whole(kWidth, kHeight);
    prepare(whole);
    whole.fillPolygon(fc.points.data(), int(fc.points.size()));
    RasterProbeContext background(kWidth, kHeight);
    prepare(background);
    for (const KT_Rect& clip : kRasterClips) {
        RasterProbeContext c(kWidth, kHeight);
        prepare(c);
        c.setClipRect(clip);
        c.fillPolygon(fc.points.data(), int(fc.points.size()));
        // The clip's device box, as the rasteriser takes it.
        const double s = fc.scale;
        const int left = int(std::floor(s * clip.x + fc.origin.x));
        const int top = int(std::floor(s * clip.y + fc.origin.y));
        const int right = int(std::ceil(s * (clip.x + clip.w) + fc.origin.x));
        const int bottom = int(std::ceil(s * (clip.y + clip.h) + fc.origin.y));
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = getContextPixel(&c, x, y);
                if (x >= left && x < right && y >= top && y < bottom)
                    inside += p != getContextPixel(&whole, x, y);
                else if (!fc.mask)
                    outside += p != getContextPixel(&background, x, y);
            }
        }
        BOOST_TEST(inside == 0,
            "clip " << clip.x << "," << clip.y << " " << clip.w << "x" << clip.h << ": " << inside
                    << " pixels differ from the whole fill");
        BOOST_TEST(outside == 0,
            "clip " << clip.x << "," << clip.y << " " << clip.w << "x" << clip.h << ": " << outside
                    << " pixels painted outside it");
    }
}

// The shader sees pixel centres in device pixels less the origin, and what it returns is drawn.
BOOST_AUTO_TEST_CASE(ShaderColoursEachPixel)
{
    class Halves : public KT_Shader {
    public:
        void shade(const KT_Point& position, KT_Colour& colour) override
        {
            if (positions.empty())
                positions.push_back(position);
            colour.setRGBA(position.x < 15.f ? 1.f : 0.f, 0.f, position.x < 15.f ? 0.f : 1.f,
                colour.getAlpha());
        }
        std::vector<KT_Point> positions;
    } halves;
    RasterProbeContext c(40, 40);
    c.setOrigin(2.f, 0.f);
    const std::vector<KT_Point> square = rasterRect(10, 10, 20, 20);
    c.fillPolygon(square.data(), int(square.size()), &halves);
    BOOST_REQUIRE(!halves.positions.empty());
    BOOST_TEST(halves.positions[0].x == 10.5f);
    BOOST_TEST(halves.positions[0].y == 10.5f);
    BOOST_TEST(getContextPixel(&c, 13, 12) == 0xffff0000u); // logical 11: red
    BOOST_TEST(getContextPixel(&c, 20, 12) == 0xff0000ffu); // logical 18: blue
}

// Blend mode 11: the destination stays only inside the shape, scaled by coverage there (bytes
// × coverage byte / 255, rounded, so full coverage keeps the destination as it was).
BOOST_AUTO_TEST_CASE(AlphaModeMasksTheDestination)
{
    RasterProbeContext c(32, 24);
    c.setColourRGBA(0.f, 1.f, 0.f, 1.f);
    const std::vector<KT_Point> all = rasterRect(0, 0, 32, 24);
    c.fillPolygon(all.data(), int(all.size()));
    BOOST_REQUIRE(getContextPixel(&c, 31, 23) == 0xff00ff00u);
    c.setBlendMode(11);
    const std::vector<KT_Point> shape = rasterRect(10.5f, 6, 20.5f, 16);
    c.fillPolygon(shape.data(), int(shape.size()));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = getContextPixel(&c, x, y);
            const bool rowIn = y >= 6 && y < 16;
            if (!rowIn || x < 10 || x > 20) {
                BOOST_TEST(p == 0u, "outside " << x << "," << y);
            } else if (x == 10 || x == 20) {
                // Half coverage: both the alpha and the green byte scaled by 127/255.
                BOOST_TEST(p == 0x7f007f00u, "edge " << x << "," << y);
            } else {
                BOOST_TEST(p == 0xff00ff00u, "inside " << x << "," << y);
            }
        }
    }
}

// Other modes go through the blend function: erase clears inside the shape only.
BOOST_AUTO_TEST_CASE(EraseModeThroughTheBlendFunction)
{
    RasterProbeContext c(20, 20);
    const std::vector<KT_Point> all = rasterRect(0, 0, 20, 20);
    c.fillPolygon(all.data(), int(all.size()));
    c.setBlendMode(12);
    const std::vector<KT_Point> hole = rasterRect(5, 5, 10, 10);
    c.fillPolygon(hole.data(), int(hole.size()));
    BOOST_TEST(getContextPixel(&c, 7, 7) == 0u);
    BOOST_TEST(getContextPixel(&c, 4, 7) == 0xffffffffu);
    BOOST_TEST(getContextPixel(&c, 10, 10) == 0xffffffffu);
}

// A gradient paint runs from the shape's top row (first stop) to its bottom row (last stop).
BOOST_AUTO_TEST_CASE(GradientRunsDownTheShape)
{
    RasterProbeContext c(30, 120);
    RasterRamp ramp;
    c.setPaint(ramp.head);
    const std::vector<KT_Point> bar = rasterRect(5, 10, 25, 110);
    c.fillPolygon(bar.data(), int(bar.size()));
    const auto red = [&](int y) { return int((getContextPixel(&c, 15, y) >> 16) & 0xff); };
    const auto blue = [&](int y) { return int(getContextPixel(&c, 15, y) & 0xff); };
    BOOST_TEST(red(10) == 255);
    BOOST_TEST(blue(10) == 0);
    BOOST_TEST(blue(109) >= 250);
    BOOST_TEST(red(109) <= 5);
    BOOST_TEST(std::abs(red(60) - 127) <= 2);
    for (int y = 11; y < 110; ++y)
        BOOST_TEST(red(y) <= red(y - 1));
    BOOST_TEST(c.columnFills == 0);
}

namespace {

struct CircleCase {
    const char* name;
    float radius;
    int points;
};

std::ostream& operator<<(std::ostream& out, const CircleCase& c)
{
    return out << c.name;
}

const CircleCase kCircleCases[] = {
    { "radius 0.5: a diamond of four points", 0.5f, 4 },
    { "radius 10", 10.f, 40 },
    { "radius 100: 64 a quarter", 100.f, 256 },
    { "radius 1000 stays at 256", 1000.f, 256 },
};

} // namespace

BOOST_DATA_TEST_CASE(CirclePointCounts, boost::unit_test::data::make(kCircleCases), cc)
{
    RasterProbeContext c(220, 220);
    c.fillCircle({ 110.f, 110.f }, cc.radius);
    BOOST_REQUIRE(c.fillCounts.size() == 1u);
    BOOST_TEST(c.fillCounts[0] == cc.points);
    // The polygon's own area: n triangles from the centre (the sine polynomial is close enough).
    const int n = cc.points;
    const double r = cc.radius;
    double expected = 0.5 * n * r * r * std::sin(2.0 * 3.14159265358979 / n);
    expected = std::min(expected, 220.0 * 220.0);
    // Each edge pixel loses under 1/255 to truncation.
    const double slack = 0.01 * expected + (2.0 * 3.1416 * r + 4.0) / 255.0;
    if (cc.radius < 200.f)
        BOOST_TEST(
            std::fabs(rasterArea(c) - expected) <= slack, rasterArea(c) << " vs " << expected);
    else
        BOOST_TEST(rasterArea(c) == 220.0 * 220.0, boost::test_tools::tolerance(0.001));
}

BOOST_AUTO_TEST_CASE(FrameCircleIsARing)
{
    RasterProbeContext c(120, 120);
    c.frameCircle({ 60.f, 60.f }, 40.f, 4.f);
    BOOST_TEST(rasterAlpha(c, 60, 60) == 0u);
    BOOST_TEST(rasterAlpha(c, 100, 60) > 200u);
    BOOST_TEST(rasterAlpha(c, 60, 20) > 200u);
    // 2 pi r × width.
    BOOST_TEST(rasterArea(c) == 2.0 * 3.14159265 * 40.0 * 4.0, boost::test_tools::tolerance(0.03));
}

namespace {

struct ArcCase {
    const char* name;
    float inner;
    float outer;
    float start;
    float end;
    double area;
    std::vector<PixelExpectation> pixels;
};

std::ostream& operator<<(std::ostream& out, const ArcCase& c)
{
    return out << c.name;
}

const double kRasterDegree = 3.14159265358979 / 180.0;

/** A fan of `steps` equal chords over `sweep` degrees between the radii. */
double rasterFan(double inner, double outer, double sweep, int steps)
{
    return 0.5 * (outer * outer - inner * inner) * steps * std::sin(sweep / steps * kRasterDegree);
}

const ArcCase kArcCases[] = {
    // 45 chords of 2 degrees.
    // n = 45 points a radius: 44 chords.
    { "pie slice, first quarter", 0.f, 50.f, 0.f, 90.f, rasterFan(0, 50, 90, 44),
        { { 80, 40, 255, 255 }, { 40, 40, 0, 0 }, { 80, 80, 0, 0 } } },
    { "start equals end: nothing", 0.f, 50.f, 45.f, 45.f, 0.0, {} },
    { "ring sector, half", 20.f, 40.f, 0.f, 180.f, rasterFan(20, 40, 180, 89),
        { { 60, 60, 0, 0 }, { 90, 60, 255, 255 }, { 30, 60, 0, 0 } } },
    // Under 4 degrees the sector still has both ends on each radius.
    { "three degrees", 20.f, 55.f, 0.f, 3.f, rasterFan(20, 55, 3, 1), { { 61, 30, 1, 254 } } },
    { "counter-clockwise quarter", 0.f, 50.f, 0.f, -90.f, rasterFan(0, 50, 90, 44),
        { { 40, 40, 255, 255 }, { 80, 40, 0, 0 } } },
};

} // namespace

BOOST_DATA_TEST_CASE(ArcSectors, boost::unit_test::data::make(kArcCases), ac)
{
    RasterProbeContext c(120, 120);
    c.drawArc({ 60.f, 60.f }, ac.inner, ac.outer, ac.start, ac.end);
    BOOST_TEST(rasterArea(c) == ac.area, boost::test_tools::tolerance(0.03));
    if (ac.area == 0.0)
        BOOST_TEST(rasterArea(c) == 0.0);
    for (const PixelExpectation& p : ac.pixels) {
        const int a = int(rasterAlpha(c, p.x, p.y));
        BOOST_TEST((a >= p.alphaLow && a <= p.alphaHigh), "pixel " << p.x << "," << p.y);
    }
}

BOOST_AUTO_TEST_CASE(FullTurnWithoutInnerRadiusIsACircle)
{
    RasterProbeContext c(120, 120);
    c.drawArc({ 60.f, 60.f }, 0.f, 50.f, 0.f, 360.f);
    BOOST_REQUIRE(c.fillCounts.size() == 1u);
    BOOST_TEST(c.fillCounts[0] == 200); // fillCircle: 50 points a quarter
}

namespace {

struct FrameCase {
    const char* name;
    KT_Rect rect;
    double area;
    std::vector<PixelExpectation> pixels;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.name;
}

const FrameCase kFrameCases[] = {
    { "no height: the line at y", { 10, 20, 30, 0 }, 60.0,
        { { 10, 19, 255, 255 }, { 39, 20, 255, 255 }, { 25, 18, 0, 0 }, { 25, 21, 0, 0 },
            { 40, 20, 0, 0 } } },
    { "no width: the line at x", { 10, 20, 0, 30 }, 60.0,
        { { 9, 20, 255, 255 }, { 10, 49, 255, 255 }, { 8, 30, 0, 0 }, { 11, 30, 0, 0 } } },
    { "nothing at all", { 10, 20, 0, 0 }, 0.0, {} },
    // Outer 32 × 32 less inner 28 × 28.
    { "outline", { 10, 10, 30, 30 }, 32.0 * 32.0 - 28.0 * 28.0,
        { { 9, 25, 255, 255 }, { 25, 25, 0, 0 }, { 40, 10, 255, 255 } } },
};

} // namespace

BOOST_DATA_TEST_CASE(FrameRectStrokes, boost::unit_test::data::make(kFrameCases), fc)
{
    RasterProbeContext c(60, 60);
    c.frameRect(fc.rect, 2.f);
    BOOST_TEST(rasterArea(c) == fc.area, boost::test_tools::tolerance(0.01));
    if (fc.area == 0.0)
        BOOST_TEST(rasterArea(c) == 0.0);
    for (const PixelExpectation& p : fc.pixels) {
        const int a = int(rasterAlpha(c, p.x, p.y));
        BOOST_TEST((a >= p.alphaLow && a <= p.alphaHigh), "pixel " << p.x << "," << p.y);
    }
}

BOOST_AUTO_TEST_CASE(LinesAndPolylines)
{
    RasterProbeContext line(60, 30);
    line.drawLine({ 10.f, 10.f }, { 50.f, 10.f }, 4.f);
    BOOST_TEST(rasterArea(line) == 160.0, boost::test_tools::tolerance(0.01));
    BOOST_TEST(rasterAlpha(line, 30, 8) == 255u);
    BOOST_TEST(rasterAlpha(line, 30, 11) == 255u);
    BOOST_TEST(rasterAlpha(line, 30, 12) == 0u);

    // A diagonal keeps its width: length × width.
    RasterProbeContext diagonal(80, 80);
    diagonal.drawLine({ 10.f, 10.f }, { 70.f, 70.f }, 3.f);
    BOOST_TEST(
        rasterArea(diagonal) == std::sqrt(2.0) * 60.0 * 3.0, boost::test_tools::tolerance(0.01));

    // A closed polyline is a ring; the open one has a gap on its last side.
    const std::vector<KT_Point> square { { 10, 10 }, { 40, 10 }, { 40, 40 }, { 10, 40 } };
    RasterProbeContext closed(60, 60);
    closed.strokePolyline(square.data(), int(square.size()), 2.f, true);
    BOOST_TEST(rasterAlpha(closed, 25, 25) == 0u);
    BOOST_TEST(rasterAlpha(closed, 9, 25) == 255u);
    BOOST_TEST(rasterArea(closed) == 32.0 * 32.0 - 28.0 * 28.0, boost::test_tools::tolerance(0.01));
    RasterProbeContext open(60, 60);
    open.strokePolyline(square.data(), int(square.size()), 2.f, false);
    BOOST_TEST(rasterAlpha(open, 9, 25) == 0u);
    BOOST_TEST(rasterAlpha(open, 40, 25) == 255u);
    BOOST_TEST(rasterAlpha(open, 41, 25) == 0u);
}

// Rows and columns far longer than 4096 pixels fill to their ends, by rows and by columns.
BOOST_AUTO_TEST_CASE(WideAndTallContexts)
{
    RasterProbeContext wide(6000, 8);
    const std::vector<KT_Point> band { { 0, 1 }, { 6000, 1 }, { 6000, 7 }, { 0, 5 } };
    wide.fillPolygon(band.data(), int(band.size()));
    BOOST_TEST(wide.columnFills == 0);
    BOOST_TEST(rasterAlpha(wide, 5999, 2) == 255u);
    BOOST_TEST(rasterAlpha(wide, 5999, 5) == 255u);
    BOOST_TEST(rasterAlpha(wide, 4500, 5) == 255u);
    BOOST_TEST(rasterAlpha(wide, 100, 6) == 0u);
    BOOST_TEST(rasterArea(wide) == 6000.0 * 5.0, boost::test_tools::tolerance(0.001));

    RasterProbeContext tall(8, 6000);
    const std::vector<KT_Point> column = rasterRect(2, 0, 6, 6000);
    tall.fillPolygon(column.data(), int(column.size()));
    BOOST_TEST(tall.columnFills == 1);
    BOOST_TEST(rasterAlpha(tall, 5, 5999) == 255u);
    BOOST_TEST(rasterArea(tall) == 4.0 * 6000.0, boost::test_tools::tolerance(0.001));
}

// Growing a context grows the fill's rows; a later smaller one keeps them.
BOOST_AUTO_TEST_CASE(ResizedContextsFill)
{
    RasterProbeContext c(10, 10);
    c.setSize(5000, 3);
    const std::vector<KT_Point> band = rasterRect(4000, 0, 5000, 3);
    c.fillPolygon(band.data(), int(band.size()));
    BOOST_TEST(rasterAlpha(c, 4999, 2) == 255u);
    c.setSize(20, 20);
    c.clear();
    const std::vector<KT_Point> square = rasterRect(2, 2, 18, 18);
    c.fillPolygon(square.data(), int(square.size()));
    BOOST_TEST(rasterArea(c) == 256.0, boost::test_tools::tolerance(0.001));
}

// Bad geometry draws what it can and never crashes: numbers that are not, no buffer, too many
// edges.
BOOST_AUTO_TEST_CASE(BadGeometry)
{
    RasterProbeContext c(40, 40);
    const float nan = std::nanf("");
    const std::vector<KT_Point> withNan { { 5, 5 }, { 30, 5 }, { nan, 30 }, { 5, 30 } };
    c.fillPolygon(withNan.data(), int(withNan.size()));
    // A triangle far larger than the buffer covers all of it.
    RasterProbeContext covered(40, 40);
    const std::vector<KT_Point> huge { { -1e30f, -1e30f }, { 1e30f, 0 }, { 0, 1e30f } };
    covered.fillPolygon(huge.data(), int(huge.size()));
    BOOST_TEST(rasterArea(covered) == 1600.0);
    c.drawArc({ 20, 20 }, 0.f, 10.f, nan, 90.f);
    c.fillCircle({ 20, 20 }, nan);

    // A comb of 6000 teeth: the edges past the limit are left out, with a log line.
    std::vector<KT_Point> comb;
    for (int i = 0; i < 3000; ++i) {
        comb.push_back({ float(i) * 0.01f, 0.f });
        comb.push_back({ float(i) * 0.01f + 0.005f, 30.f });
    }
    ZarnTest::LogCapture log;
    RasterProbeContext combed(40, 40);
    combed.fillPolygon(comb.data(), int(comb.size()));
    BOOST_TEST(log.contains("more than 4000 edges"));

    RasterProbeContext empty(0, 0);
    const std::vector<KT_Point> square = rasterRect(2, 2, 18, 18);
    empty.fillPolygon(square.data(), int(square.size()));
    BOOST_TEST(empty.getPixels() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
