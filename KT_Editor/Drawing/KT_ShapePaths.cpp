#include "KT_Editor/Drawing/KT_ShapePaths.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShapePathPi = 3.14159265358979323846;
constexpr double kShapePathDegrees = kShapePathPi / 180.0;

} // namespace

namespace KT_ShapePaths {

int32_t buildRoundedRectPath(
    KT_Point* points, int32_t capacity, float x, float y, float w, float h, float r)
{
    if (points == nullptr || capacity < 4)
        return 0;
    int32_t n = r >= 2.f ? int32_t(std::min(r, float(kMaxCornerPoints))) : 0;
    n = std::min(std::max(n, 0), capacity / 4);
    if (n < kMinCornerPoints) {
        points[0] = { x, y };
        points[1] = { x, y + h };
        points[2] = { x + w, y + h };
        points[3] = { x + w, y };
        return 4;
    }
    const double step = (kShapePathPi / 2.0) / double(n - 1);
    const double rr = r;
    for (int32_t i = 0; i < n; ++i) {
        const double a = double(i) * step;
        const double c = rr * std::cos(a);
        const double s = rr * std::sin(a);
        points[i] = { float(x + rr - c), float(y + rr - s) };
        points[n + i] = { float(x + w - rr + s), float(y + rr - c) };
        points[2 * n + i] = { float(x + w - rr + c), float(y + h - rr + s) };
        points[3 * n + i] = { float(x + rr - s), float(y + h - rr + c) };
    }
    return 4 * n;
}

int32_t buildStarPath(KT_Point* points, int32_t capacity, float cx, float cy, float R, float k,
    float f, float start, int32_t corners)
{
    if (points == nullptr || corners < 1 || !std::isfinite(k) || !std::isfinite(f))
        return 0;
    const double product = double(k) * double(f);
    int32_t n
        = product >= double(kMaxStarArcPoints) ? kMaxStarArcPoints : std::max(int32_t(product), 0);
    const bool rounded = n >= 2;
    if (!rounded) {
        n = 1;
        k = 0.f;
    }
    const bool bowed = rounded && f > 1.f;
    const int64_t needed = int64_t(corners) * (n + (bowed ? n : 0));
    if (needed > capacity)
        return 0;

    const double step = 2.0 * kShapePathPi / double(corners);
    const double sweep = step * double(f);
    const double s = start;
    int32_t count = 0;
    for (int32_t i = 0; i < corners; ++i) {
        const double w = double(i) * step;
        const double ccx = cx + (double(R) - k) * std::cos(w + s);
        const double ccy = cy + (double(R) - k) * std::sin(w + s);
        if (!rounded) {
            points[count++] = { float(ccx), float(ccy) };
            continue;
        }
        double t = w;
        for (int32_t j = 0; j < n; ++j) {
            t = w - sweep / 2.0 + double(j) * sweep / double(n - 1);
            points[count++]
                = { float(ccx + k * std::cos(t + s)), float(ccy + k * std::sin(t + s)) };
        }
        if (!bowed)
            continue;
        // The edge to the next corner: an arc whose centre lies on the edge's mid direction.
        const KT_Point last = points[count - 1];
        const double p = t + s;
        const double b = w + s + step / 2.0;
        const double denominator = std::sin(p) * std::cos(b) - std::cos(p) * std::sin(b);
        const double u = std::fabs(denominator) > 1e-9
            ? ((last.x - cx) * std::sin(b) - (last.y - cy) * std::cos(b)) / denominator
            : 0.0;
        const double ax = last.x + u * std::cos(p);
        const double ay = last.y + u * std::sin(p);
        const double arc = double(i + 1) * step - sweep / 2.0 - t;
        const double v = s + kShapePathPi + w + step / 2.0;
        for (int32_t j = 0; j < n; ++j) {
            const double angle = v - arc / 2.0 + double(j) * arc / double(n - 1);
            points[count++] = { float(ax + u * std::cos(angle)), float(ay + u * std::sin(angle)) };
        }
    }
    return count;
}

int32_t buildTickPath(KT_Point* points, int32_t capacity, float cx, float cy, float degrees,
    float inner, float outer, float width, int32_t shape)
{
    if (points == nullptr || !std::isfinite(degrees) || !std::isfinite(inner)
        || !std::isfinite(outer) || !std::isfinite(width))
        return 0;
    const double a = double(degrees) * kShapePathDegrees;
    const double ux = std::sin(a);
    const double uy = -std::cos(a);
    if (shape == 0) {
        if (capacity < 4)
            return 0;
        // The side direction is the angle turned by 90 degrees.
        const double sx = -uy * double(width) / 2.0;
        const double sy = ux * double(width) / 2.0;
        const double ix = cx + ux * inner;
        const double iy = cy + uy * inner;
        const double ox = cx + ux * outer;
        const double oy = cy + uy * outer;
        points[0] = { float(ix + sx), float(iy + sy) };
        points[1] = { float(ix - sx), float(iy - sy) };
        points[2] = { float(ox - sx), float(oy - sy) };
        points[3] = { float(ox + sx), float(oy + sy) };
        return 4;
    }
    if (shape != 1)
        return 0;
    const double twice = 2.0 * double(outer);
    int32_t m
        = twice >= double(kMaxDotPoints) ? kMaxDotPoints : std::max(int32_t(twice), kMinDotPoints);
    if (m > capacity)
        return 0;
    const double px = cx + ux * inner;
    const double py = cy + uy * inner;
    for (int32_t i = 0; i < m; ++i) {
        const double t = 2.0 * kShapePathPi * double(i) / double(m);
        points[i] = { float(px + outer * std::sin(t)), float(py - outer * std::cos(t)) };
    }
    return m;
}

} // namespace KT_ShapePaths
