// The software rasteriser of KT_Context: the anti-aliased polygon fill (row by row, or column by
// column for tall plain shapes), thick polylines, rectangle outlines, circles and ring sectors.
// Everything that draws geometry ends in `rasterise`.
//
// Coverage. Each polygon edge is cut at the scan lines; the piece inside one scan line adds its
// signed height, spread over the pixels it crosses, to two rows: `area` holds what a pixel gets
// from the pieces inside it, `carry` what every pixel further along gets (the piece lies wholly
// before them). Sweeping a row with a running sum of the carries gives the winding coverage of
// every pixel; its absolute value clamped at 1 is the non-zero rule with anti-aliasing. The rows
// are the context's own (sized by setSize) and return to zero as they are swept, so only the
// touched part of a row costs anything and nothing is allocated here.
#include "KT_Editor/Drawing/KT_Context.h"

#include "KT_View/KT_VectorMath.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr double kRasterPi = 3.14159265358979323846;

/**
 * One edge of the polygon in sweep coordinates: q runs across the scan lines (device y for rows,
 * device x for columns), p along them. q0 < q1; the edge's ends were swapped when `direction` is
 * -1. No initialisers: a fill keeps thousands of them on the stack.
 */
struct RasterEdge {
    float p0;
    float q0;
    float p1;
    float q1;
    float direction;
    /** p where the edge left the last scan line processed (valid while `active`). */
    float currentP;
    /** Position in the point list: equal edges sort the same way every time. */
    int order;
    bool active;
    bool done;
};

/** p of the edge on the line q (q0 <= q <= q1). */
float rasterCrossing(const RasterEdge& e, double q)
{
    const double t = (q - double(e.q0)) / (double(e.q1) - double(e.q0));
    return float(double(e.p0) + (double(e.p1) - double(e.p0)) * t);
}

/** v limited to lo .. hi as int; not-a-number gives lo. */
int rasterToInt(double v, int lo, int hi)
{
    if (!(v >= double(lo)))
        return lo;
    if (v >= double(hi))
        return hi;
    return int(v);
}

float rasterUnit(float v)
{
    return v > 1.f ? 1.f : (v >= 0.f ? v : 0.f);
}

/** The edges of a point list, and what the fill needs to know about them. */
struct RasterEdgeSet {
    RasterEdge* edges = nullptr;
    int count = 0;
    /** Sums of |dx| and |dy| over all edges (device pixels): the tall-shape test. */
    float totalX = 0.f;
    float totalY = 0.f;
    /** Extent of the finite points across and along the scan lines. */
    float minQ = 0.f;
    float maxQ = 0.f;
    float minP = 0.f;
    float maxP = 0.f;
    bool hasPoint = false;
    bool dropped = false;
    bool byColumns = false;

    void include(float p, float q)
    {
        if (!hasPoint) {
            minP = maxP = p;
            minQ = maxQ = q;
            hasPoint = true;
            return;
        }
        minP = std::min(minP, p);
        maxP = std::max(maxP, p);
        minQ = std::min(minQ, q);
        maxQ = std::max(maxQ, q);
    }

    /** The edge from device point a to device point b. */
    void add(const KT_Point& a, const KT_Point& b, int order)
    {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x)
            || !std::isfinite(b.y))
            return;
        totalX += std::fabs(a.x - b.x);
        totalY += std::fabs(a.y - b.y);
        const float pa = byColumns ? a.y : a.x;
        const float qa = byColumns ? a.x : a.y;
        const float pb = byColumns ? b.y : b.x;
        const float qb = byColumns ? b.x : b.y;
        // Edges along a scan line add no coverage.
        if (qa == qb)
            return;
        if (count >= KT_Context::kMaxFillEdges) {
            dropped = true;
            return;
        }
        RasterEdge& e = edges[count++];
        const bool down = qa < qb;
        e.p0 = down ? pa : pb;
        e.q0 = down ? qa : qb;
        e.p1 = down ? pb : pa;
        e.q1 = down ? qb : qa;
        e.direction = down ? 1.f : -1.f;
        e.currentP = e.p0;
        e.order = order;
        e.active = false;
        e.done = false;
    }
};

/**
 * Builds the edges of the contours (separated by kPathBreak, each closed implicitly; the end of
 * the list ends the last one) in device coordinates.
 */
void rasterBuildEdges(const KT_Point* points, int count, float scale, float originX, float originY,
    RasterEdgeSet& set)
{
    int first = -1;
    KT_Point firstPoint;
    KT_Point previous;
    for (int i = 0; i <= count; ++i) {
        if (i == count || isPathBreak(points[i])) {
            if (first >= 0)
                set.add(previous, firstPoint, i);
            first = -1;
            continue;
        }
        const KT_Point d { scale * points[i].x + originX, scale * points[i].y + originY };
        if (std::isfinite(d.x) && std::isfinite(d.y))
            set.include(set.byColumns ? d.y : d.x, set.byColumns ? d.x : d.y);
        if (first < 0) {
            first = i;
            firstPoint = d;
        } else {
            set.add(previous, d, i);
        }
        previous = d;
    }
}

/** The coverage rows of one scan line while its spans are added. */
struct RasterLine {
    float* area;
    float* carry;
    /** Positions end here (the clip's far side or the buffer's). */
    int end;
    /** Positions start here (the clip's near side): what lies before it is never painted, so
     *  only its winding counts. */
    int start = 0;
    /** Winding of the spans wholly before `start`: it reaches every position. */
    float direct = 0.f;
    int first = INT_MAX;
    float furthest = -1.f;
    bool touched = false;
    /** A span lay past the end: what winding reaches it covers every position to the end. */
    bool beyond = false;

    /**
     * A piece of an edge inside the scan line, from p = a to p = b, of signed height w. Position
     * i gets the part of w for which the piece lies before i + 1, the line's share of the pixel
     * included; positions past the piece get all of w through `carry`.
     */
    void addSpan(float a, float b, float w)
    {
        const float lo = std::min(a, b);
        const float hi = std::max(a, b);
        touched = true;
        if (!(lo < float(end))) {
            beyond = true;
            return;
        }
        if (hi < float(start)) {
            direct += w;
            return;
        }
        furthest = std::max(furthest, hi);
        // Pixels before `start` are not painted: their area is not kept. A pixel's share
        // counts the piece from `lo` on, so the first kept one gets what lies before it.
        const int j = lo > float(start) ? int(lo) : start;
        const int k = hi < float(end) ? int(hi) : end - 1;
        first = std::min(first, j);
        if (hi - lo < 1e-4f) {
            // Upright: the pixel it crosses is covered right of it.
            const float x = 0.5f * (lo + hi);
            if (start > 0 && lo < float(start)) {
                direct += w;
                return;
            }
            area[j] += (1.f - (x - float(j))) * w;
            carry[j] += w;
            return;
        }
        const float perUnit = w / (hi - lo);
        for (int i = j; i <= k; ++i) {
            const float fi = float(i);
            // Before the pixel: it is fully covered for that part of the piece.
            const float before = std::max(0.f, std::min(hi, fi) - lo);
            // Inside the pixel: covered right of the line, on average half way.
            const float s = std::max(lo, fi) - fi;
            const float e = std::min(hi, fi + 1.f) - fi;
            const float inside = e > s ? (e - s) * (1.f - 0.5f * (s + e)) : 0.f;
            area[i] += (before + inside) * perUnit;
        }
        carry[k] += w;
    }
};

/**
 * Source-over of coverage c (paint alpha included, 1 .. 255) in the colour. The destination is
 * scaled by (255 - c) / 255, rounded: a shift by 8 instead would take an opaque pixel under a
 * translucent paint to alpha 254, as the blend function's normal mode avoids too.
 */
inline void rasterPaintNormal(uint32_t& pixel, float c, float red, float green, float blue)
{
    const uint32_t d = pixel;
    const int ip = int(c);
    const int q = 255 - ip;
    const auto over = [q](uint32_t byte, int add) {
        const int v = (int(byte) * q + 127) / 255 + add;
        return uint32_t(v > 255 ? 255 : v);
    };
    const uint32_t b = over(d & 0xffu, int(blue * c));
    const uint32_t g = over((d >> 8) & 0xffu, int(green * c));
    const uint32_t r = over((d >> 16) & 0xffu, int(red * c));
    const uint32_t a = over(d >> 24, ip);
    pixel = b | (g << 8) | (r << 16) | (a << 24);
}

/** Every byte scaled by coverage c / 255 (1 .. 255), rounded: the alpha mask (full coverage
 *  keeps the destination). */
inline void rasterMask(uint32_t& pixel, float c)
{
    const uint32_t m = uint32_t(int(c));
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((pixel >> shift) & 0xffu) * m + 127u) / 255u) << shift;
    pixel = out;
}

/** The premultiplied pixel word of coverage c in the colour. */
inline uint32_t rasterSource(float c, float red, float green, float blue)
{
    return uint32_t(int(c * blue)) | (uint32_t(int(c * green)) << 8)
        | (uint32_t(int(c * red)) << 16) | (uint32_t(int(c)) << 24);
}

/** Sine of 0 .. pi/2 by its Taylor polynomial up to the ninth power. */
float rasterSine(float t)
{
    const float t2 = t * t;
    return t * (1.f - t2 / 6.f * (1.f - t2 / 20.f * (1.f - t2 / 42.f * (1.f - t2 / 72.f))));
}

/** Sorts the edges by where they start and marks those the first scan line already crosses. */
void rasterStartEdges(RasterEdge* edges, int count, int first)
{
    std::sort(edges, edges + count, [](const RasterEdge& a, const RasterEdge& b) {
        if (a.q0 != b.q0)
            return a.q0 < b.q0;
        if (a.q1 != b.q1)
            return a.q1 < b.q1;
        return a.order < b.order;
    });
    for (int i = 0; i < count; ++i) {
        RasterEdge& e = edges[i];
        e.done = e.q1 <= float(first);
        if (!e.done && e.q0 < float(first)) {
            e.currentP = rasterCrossing(e, first);
            e.active = true;
        }
    }
}

/** Adds the part of each started edge within scan line `line` to the line's coverage, and moves
 *  the edges on to the next line (an edge that ends here is done). */
void rasterCoverLine(RasterEdge* edges, int count, int line, RasterLine& row)
{
    const float lineEnd = float(line + 1);
    for (int i = 0; i < count; ++i) {
        RasterEdge& e = edges[i];
        if (e.done)
            continue;
        const float pa = e.active ? e.currentP : e.p0;
        const float qa = e.active ? float(line) : e.q0;
        float pb;
        float qb;
        if (e.q1 > lineEnd) {
            pb = rasterCrossing(e, lineEnd);
            qb = lineEnd;
            e.currentP = pb;
            e.active = true;
        } else {
            pb = e.p1;
            qb = e.q1;
            e.done = true;
            e.active = false;
        }
        const float h = qb - qa;
        if (h >= 1e-6f)
            row.addSpan(pa, pb, e.direction * h);
    }
}

} // namespace

void KT_Context::reserveFillRows(int width, int height)
{
    const int length = std::max(std::max(width, height), 0);
    if (length <= mFillRowLength)
        return;
    mFillArea.reset(new float[size_t(length)]());
    mFillCarry.reset(new float[size_t(length)]());
    mFillRowLength = length;
}

void KT_Context::fillPolygon(const KT_Point* points, int count, KT_Shader* shader)
{
    rasterise(points, count, shader, false);
}

void KT_Context::fillPolygonByColumns(const KT_Point* points, int count)
{
    rasterise(points, count, nullptr, true);
}

void KT_Context::rasterise(const KT_Point* points, int count, KT_Shader* shader, bool byColumns)
{
    if (!mPixels || !points || count < 2)
        return;
    if (!mPaint) {
        KT_STD::debugPrint("PaintColour is NULL");
        setPaint(&mPlainColour);
    }
    // Device clip: [left, right) x [top, bottom). The clip is logical like the points, so it
    // goes through the same scale and origin (as in the window context's clip box).
    const double s = double(getScale());
    const double x1 = s * mClipRect.x + mOriginX;
    const double y1 = s * mClipRect.y + mOriginY;
    const int left = rasterToInt(std::floor(x1), 0, mWidth);
    const int top = rasterToInt(std::floor(y1), 0, mHeight);
    const int right = rasterToInt(std::ceil(x1 + s * mClipRect.w), 0, mWidth);
    const int bottom = rasterToInt(std::ceil(y1 + s * mClipRect.h), 0, mHeight);
    if (left >= right || top >= bottom)
        return;

    RasterEdge edges[kMaxFillEdges];
    RasterEdgeSet set;
    set.edges = edges;
    set.byColumns = byColumns;
    rasterBuildEdges(points, count, getScale(), mOriginX, mOriginY, set);
    if (set.dropped)
        KT_STD::debugPrint("fillPolygon: more than %d edges, the rest left out", kMaxFillEdges);
    if (set.count == 0)
        return;
    const bool mask = !byColumns && mBlendMode == 11;
    // Tall plain shapes go by columns: a long upright line does not sweep thousands of rows.
    // A mask must clear what lies outside the shape, which only the row sweep does.
    if (!byColumns && !shader && !mask && !mPaint->isGradient() && set.totalY > 5.f * set.totalX) {
        fillPolygonByColumns(points, count);
        return;
    }

    // Scan lines and positions along them, inside the clip and the buffer.
    const int scanStart = byColumns ? left : top;
    const int scanEnd = byColumns ? right : bottom;
    const int posStart = byColumns ? top : left;
    const int posEnd = byColumns ? bottom : right;
    const int first = std::max(scanStart, rasterToInt(std::floor(set.minQ), INT_MIN, INT_MAX));
    const int last = std::min(scanEnd, rasterToInt(std::ceil(set.maxQ), INT_MIN, INT_MAX));
    if (first >= last)
        return;
    if (mFillRowLength < std::max(mWidth, mHeight))
        reserveFillRows(mWidth, mHeight); // a subclass that sized its buffer itself
    const int stride = mStride;
    const size_t scanStep = byColumns ? 1 : size_t(stride);
    const size_t posStep = byColumns ? size_t(stride) : 1;
    if (mask) {
        // Outside the shape's rows the mask keeps nothing.
        std::memset(mPixels, 0, size_t(first) * size_t(stride) * 4);
        std::memset(mPixels + size_t(last) * size_t(stride), 0,
            size_t(mHeight - last) * size_t(stride) * 4);
    }

    rasterStartEdges(edges, set.count, first);

    const KT_Colour& paint = *mPaint;
    KT_Colour lineColour;
    const float span = set.maxQ - set.minQ;
    int live = 0;
    int started = 0;
    for (int line = first; line < last; ++line) {
        const float lineEnd = float(line + 1);
        while (live < set.count && edges[live].done)
            ++live;
        while (started < set.count && edges[started].q0 < lineEnd)
            ++started;
        RasterLine row { mFillArea.get(), mFillCarry.get(), posEnd, posStart };
        rasterCoverLine(edges + live, started - live, line, row);
        uint32_t* base = mPixels + size_t(line) * scanStep;
        if (!row.touched) {
            if (mask)
                std::memset(base, 0, size_t(mWidth) * 4);
            continue;
        }
        // Gradients run across the shape's extent, top to bottom; columns take the first stop.
        lineColour.blend(&paint, byColumns || span <= 0.f ? 0.f : (float(line) - set.minQ) / span);
        const float red = rasterUnit(lineColour.getRed());
        const float green = rasterUnit(lineColour.getGreen());
        const float blue = rasterUnit(lineColour.getBlue());
        const float alpha = rasterUnit(lineColour.getAlpha()) * 255.f;

        const int sweepStart = row.direct != 0.f ? posStart : std::min(row.first, posEnd);
        const int sweepEnd = row.beyond ? posEnd
            : row.furthest >= 0.f
            ? std::min(posEnd, rasterToInt(std::floor(row.furthest), 0, INT_MAX - 1) + 1)
            : 0;
        if (mask) {
            for (int i = 0; i < std::min(sweepStart, sweepEnd); ++i)
                base[i] = 0;
            for (int i = std::max(sweepStart, sweepEnd); i < mWidth; ++i)
                base[i] = 0;
        }
        float sum = row.direct;
        for (int i = sweepStart; i < sweepEnd; ++i) {
            const float cover = std::min(std::fabs(sum + row.area[i]), 1.f);
            const float c = cover * alpha;
            sum += row.carry[i];
            row.area[i] = 0.f;
            row.carry[i] = 0.f;
            uint32_t& pixel = base[size_t(i) * posStep];
            if (i < posStart || c < 1.f) {
                if (mask)
                    pixel = 0;
                continue;
            }
            if (mask) {
                rasterMask(pixel, c);
            } else if (mBlendMode == 1 && !shader) {
                rasterPaintNormal(pixel, c, red, green, blue);
            } else if (shader) {
                KT_Colour shaded = lineColour;
                const float x = byColumns ? float(line) : float(i);
                const float y = byColumns ? float(i) : float(line);
                shader->shade({ x - mOriginX + 0.5f, y - mOriginY + 0.5f }, shaded);
                blendPixel(pixel,
                    rasterSource(c, rasterUnit(shaded.getRed()), rasterUnit(shaded.getGreen()),
                        rasterUnit(shaded.getBlue())),
                    mBlendMode);
            } else {
                blendPixel(pixel, rasterSource(c, red, green, blue), mBlendMode);
            }
        }
    }
}

void KT_Context::strokePolyline(const KT_Point* points, int count, float width, bool closed)
{
    if (!mPixels || !points || count < 2)
        return;
    // A copy: the path is simplified in place and a closed one gets its first point again.
    KT_Point* line = mStrokeLine.get();
    int n = count;
    if (n > kScratchPoints) {
        KT_STD::debugPrint(
            "strokePolyline: %d points, only the first %d are drawn", count, kScratchPoints);
        n = kScratchPoints;
    }
    std::copy(points, points + n, line);
    if (closed && (line[n - 1].x != line[0].x || line[n - 1].y != line[0].y))
        line[n++] = line[0];
    n = KT_VectorMath::simplifyPath(line, n, 0.3f, 0.05f);
    KT_Point* outline = mStrokeOutline.get();
    int32_t outlineCount = kScratchPoints;
    KT_VectorMath::outlinePolyline(line, n, width * 0.5f, outline, outlineCount);
    if (outlineCount > 0)
        fillPolygon(outline, outlineCount, nullptr);
}

void KT_Context::frameRect(const KT_Rect& r, float width)
{
    KT_Point* p = mPoints.get();
    p[0] = { r.x, r.y };
    p[1] = { r.x, r.y + r.h };
    p[2] = { r.x + r.w, r.y + r.h };
    p[3] = { r.x + r.w, r.y };
    p[4] = { r.x, r.y };
    if (r.w * r.h != 0.f)
        strokePolyline(p, 5, width, true);
    else if (r.w != 0.f)
        strokePolyline(p + 1, 2, width, false);
    else if (r.h != 0.f)
        strokePolyline(p, 2, width, false);
}

namespace {

/** The 4n points of a circle into `out`, n = radius limited to 1 .. 64 a quarter. */
int rasterCirclePoints(KT_Point* out, const KT_Point& centre, float radius)
{
    const int n = radius >= 64.f ? 64 : (radius >= 1.f ? int(radius) : 1);
    const float quarter = float(kRasterPi * 0.5);
    for (int i = 0; i < n; ++i) {
        const float theta = float(i) * quarter / float(n);
        const float a = radius * rasterSine(theta);
        const float b = radius * rasterSine(quarter - theta);
        out[i] = { centre.x + a, centre.y + b };
        out[n + i] = { centre.x + b, centre.y - a };
        out[2 * n + i] = { centre.x - a, centre.y - b };
        out[3 * n + i] = { centre.x - b, centre.y + a };
    }
    return 4 * n;
}

} // namespace

void KT_Context::fillCircle(const KT_Point& centre, float radius)
{
    const int n = rasterCirclePoints(mPoints.get(), centre, radius);
    fillPolygon(mPoints.get(), n, nullptr);
}

void KT_Context::frameCircle(const KT_Point& centre, float radius, float width)
{
    const int n = rasterCirclePoints(mPoints.get(), centre, radius);
    strokePolyline(mPoints.get(), n, width, true);
}

void KT_Context::drawArc(
    const KT_Point& centre, float innerRadius, float outerRadius, float start, float end)
{
    const double sweep = double(end) - double(start);
    if (!std::isfinite(sweep))
        return;
    if (innerRadius < 0.01f && std::fabs(sweep) >= 359.6) {
        fillCircle(centre, outerRadius);
        return;
    }
    // One point every two degrees; a sector under 4 degrees still has both ends on each radius.
    // 2n + 2 points must fit the scratch array.
    const int n = std::min(int(std::fabs(sweep) * 0.5), kScratchPoints / 2 - 1);
    const int steps = std::max(n - 1, 1);
    const double a = double(start) * kRasterPi / 180.0;
    const double e = double(end) * kRasterPi / 180.0;
    KT_Point* p = mPoints.get();
    int count = 0;
    const auto at = [&](double angle, float radius) {
        p[count++] = { centre.x + float(std::sin(angle) * radius),
            centre.y - float(std::cos(angle) * radius) };
    };
    at(a, innerRadius);
    for (int m = 0; m <= steps; ++m)
        at(m == steps ? e : a + (e - a) * m / steps, outerRadius);
    for (int m = 0; m <= steps; ++m)
        at(m == steps ? a : e - (e - a) * m / steps, innerRadius);
    fillPolygon(p, count, nullptr);
}
