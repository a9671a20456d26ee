#include "KT_Editor/Controls/Graphs/KT_EQCurves.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace KT_EQCurves {
namespace {

constexpr float kPi = 3.14159265358979f;
// Keeps int conversions of positions defined; far beyond any curve, so results do not change.
constexpr float kPositionLimit = 1.0e7f;
// The shapes keep t within about 0 ... 1; a point count that does not match sx can drive the
// peak's t far out, where the sine's polynomial would overflow.
constexpr float kStepLimit = 2.f;
// An index map's answer for a point that a mirrored shape passes over without writing.
constexpr int32_t kSkip = INT32_MIN;

/** The arguments after the guards: false when the shape must leave the curve alone. */
bool sanitise(int32_t count, float& p, float g, float& q)
{
    if (count <= 0 || !std::isfinite(p) || !std::isfinite(g) || !std::isfinite(q))
        return false;
    p = std::clamp(p, -kPositionLimit, kPositionLimit);
    q = std::clamp(q, kMinQ, kMaxQ);
    return true;
}

bool validScale(float sx, float sy)
{
    return std::isfinite(sx) && std::isfinite(sy) && sx > 0.f && sy > 0.f;
}

int32_t clampIndex(int32_t i, int32_t count)
{
    return std::clamp(i, int32_t(0), count);
}

/** Adds `offset` to point i; an index off the curve is logged and left alone. */
void addAt(KT_Point* pts, int32_t count, int32_t i, float offset)
{
    if (i < 0 || i >= count) {
        KT_STD::debugPrint("SETPOINT OUT OF BOUNDS");
        return;
    }
    pts[i].y += offset;
}

float hermite(float a, float slopeA, float b, float slopeB, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2.f * t3 - 3.f * t2 + 1.f) * a + (t3 - 2.f * t2 + t) * slopeA
        + (-2.f * t3 + 3.f * t2) * b + (t3 - t2) * slopeB;
}

/**
 * Runs `value(t)` over the indices [u, v) with t from 0 by 1 / (v − u); `index` maps the loop
 * counter to a point index, and a negative result skips the point without advancing t.
 */
template <class Index, class Value>
void runSegment(KT_Point* pts, int32_t count, int32_t u, int32_t v, Index index, Value value)
{
    if (v - u < 2)
        return;
    const float dt = 1.f / float(v - u);
    float t = 0.f;
    for (int32_t k = u; k < v; ++k) {
        const int32_t i = index(k);
        if (i == kSkip)
            continue;
        addAt(pts, count, i, value(t));
        t += dt;
    }
}

// -- the shapes, with the scaled variant's numbers as arguments -----------------------------

struct PeakSpan {
    int32_t halfWidth;
    float step;
};

void peak(KT_Point* pts, int32_t count, float p, float g, PeakSpan span)
{
    const int32_t c = clampIndex(int32_t(p), count);
    const int32_t n = span.halfWidth;
    const float d = span.step;
    float t = 1.f;
    const int32_t end = int32_t(std::min<int64_t>(int64_t(c) + n, count));
    for (int32_t i = c; i < end; ++i) {
        addAt(pts, count, i, -g * bellStep(t));
        t -= d;
    }
    int32_t s = c - n;
    t = 0.f;
    if (s < 0) {
        t = float(-s) * d;
        s = 0;
    }
    for (int32_t i = s; i < c; ++i) {
        addAt(pts, count, i, -g * bellStep(t));
        t += d;
    }
}

/** Shelf at full gain below `f` and a transition of `n` points; `index` mirrors for high. */
template <class Index>
void shelf(KT_Point* pts, int32_t count, float g, int32_t f, int32_t n, Index index)
{
    const int32_t end = int32_t(std::min<int64_t>(int64_t(f) + n, count));
    for (int32_t k = 0; k < f; ++k)
        addAt(pts, count, index(k), -g);
    const float d = n > 0 ? 1.f / float(n) : 0.f;
    float t = 1.f;
    for (int32_t k = f; k < end; ++k) {
        addAt(pts, count, index(k), -g * shelfStep(t));
        t -= d;
    }
}

float shelfWidth(float q)
{
    const float r = q / 100.f;
    return 1.f / (1.f + 5.f * r * r);
}

struct PassSpan {
    int32_t s;
    int32_t m;
    int32_t e;
};

/** Low-pass over k = 0 …; `index` maps k to a point (mirrored for the high-pass). */
template <class Index>
void lowPass(KT_Point* pts, int32_t count, float g, float q, float sy, PassSpan span, Index index)
{
    const float r = q / 100.f;
    const float plateau = -(g + 48.f);
    const float level = plateau + 6.f - 24.f * r * r;
    for (int32_t k = 0; k < span.s; ++k) {
        const int32_t i = index(k);
        if (i != kSkip)
            addAt(pts, count, i, plateau * sy);
    }
    runSegment(pts, count, span.s, span.m, index,
        [&](float t) { return hermite(plateau, 0.f, level, -plateau / 2.f, t) * sy; });
    runSegment(pts, count, span.m, span.e, index,
        [&](float t) { return hermite(level, -plateau / 2.f, 0.f, -level, t) * sy; });
}

void bandPass(KT_Point* pts, int32_t count, float g, float q, float sy, PassSpan span)
{
    const float r = q / 100.f;
    const float level = (-(g + 48.f) - 24.f * r * r) * sy;
    const auto same = [](int32_t k) { return k; };
    runSegment(pts, count, span.s, span.m, same,
        [&](float t) { return level * (3.f * t * t - 2.f * t * t * t); });
    runSegment(pts, count, span.m, span.e, same,
        [&](float t) { return level * (1.f - 3.f * t * t + 2.f * t * t * t); });
}

PassSpan passSpan(int32_t c, int32_t narrowing, int32_t reach, int32_t count)
{
    return { clampIndex(c + narrowing - reach, count), clampIndex(c, count),
        clampIndex(c - narrowing + reach, count) };
}

int32_t lowPassNarrowing(float q)
{
    return int32_t(0.26f * q);
}
int32_t bandPassNarrowing(float q)
{
    return int32_t(0.24f * q);
}

} // namespace

float taylorSine(float theta)
{
    const float t2 = theta * theta;
    const float t4 = t2 * t2;
    const float t6 = t4 * t2;
    const float t8 = t4 * t4;
    return theta * (1.f - t2 / 6.f + t4 / 120.f - t6 / 5040.f + t8 / 362880.f);
}

float bellStep(float t)
{
    t = std::clamp(t, -kStepLimit, kStepLimit);
    return (1.f + taylorSine(kPi * t * t - kPi / 2.f)) / 2.f;
}

float shelfStep(float t)
{
    t = std::clamp(t, -kStepLimit, kStepLimit);
    return (1.f + taylorSine(kPi * (t * t + 2.f * t) / 3.f - kPi / 2.f)) / 2.f;
}

void resetCurve(KT_Point* pts, int32_t count, float x0, float baseline)
{
    for (int32_t i = 0; i < count; ++i)
        pts[i] = { x0 + 2.f * float(i), baseline };
}

// -- fixed variant --------------------------------------------------------------------------

void addPeak(KT_Point* pts, int32_t count, float p, float g, float q)
{
    if (!sanitise(count, p, g, q))
        return;
    const float w = 1.f + 0.06f * q;
    peak(pts, count, p, g, { int32_t(50.f / w), 0.02f * w });
}

void addLowShelf(KT_Point* pts, int32_t count, float p, float g, float q)
{
    if (!sanitise(count, p, g, q))
        return;
    const float e = shelfWidth(q);
    const int32_t f = clampIndex(int32_t(p - 5.f - 15.f * e), count);
    shelf(pts, count, g, f, int32_t(80.f * e + 5.f), [](int32_t k) { return k; });
}

void addHighShelf(KT_Point* pts, int32_t count, float p, float g, float q)
{
    if (!sanitise(count, p, g, q))
        return;
    const float e = shelfWidth(q);
    const int32_t f = clampIndex(100 - int32_t(p + 5.f + 15.f * e), count);
    shelf(pts, count, g, f, int32_t(80.f * e + 5.f), [count](int32_t k) { return count - 1 - k; });
}

void addLowPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    if (!sanitise(count, p, g, q))
        return;
    lowPass(pts, count, g, q, 1.f, passSpan(int32_t(p), lowPassNarrowing(q), 30, count),
        [](int32_t k) { return k; });
}

void addHighPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    if (!sanitise(count, p, g, q))
        return;
    // Mirrored around point 100, the right end of the views' 101-point curves.
    lowPass(pts, count, g, q, 1.f, passSpan(100 - int32_t(p), lowPassNarrowing(q), 30, count),
        [](int32_t k) { return 100 - k; });
}

void addBandPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    if (!sanitise(count, p, g, q))
        return;
    bandPass(pts, count, g, q, 1.f, passSpan(int32_t(p), bandPassNarrowing(q), 30, count));
}

// -- scaled variant -------------------------------------------------------------------------

void addPeakScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy)
{
    if (!validScale(sx, sy) || !sanitise(count, p, g, q))
        return;
    const float w = 1.f + 0.06f * q;
    const float n = std::min(0.5f * float(count) / w, kPositionLimit);
    peak(pts, count, p, g * sy, { int32_t(n), 0.02f * w / sx });
}

void addLowShelfScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy)
{
    if (!validScale(sx, sy) || !sanitise(count, p, g, q))
        return;
    const float e = shelfWidth(q);
    const float n = float(count);
    const int32_t f = clampIndex(int32_t(p - 5.f - 0.15f * n * e), count);
    shelf(pts, count, g * sy, f, int32_t(0.8f * n * e + 5.f), [](int32_t k) { return k; });
}

void addHighShelfScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy)
{
    if (!validScale(sx, sy) || !sanitise(count, p, g, q))
        return;
    const float e = shelfWidth(q);
    const float n = float(count);
    const int32_t f = clampIndex(count - int32_t(0.15f * n * e + (p + 5.f)), count);
    shelf(pts, count, g * sy, f, int32_t(0.8f * n * e + 5.f),
        [count](int32_t k) { return count - 1 - k; });
}

void addLowPassScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy)
{
    if (!validScale(sx, sy) || !sanitise(count, p, g, q))
        return;
    const int32_t reach = int32_t(0.3f * float(count));
    lowPass(pts, count, g, q, sy, passSpan(int32_t(p), lowPassNarrowing(q), reach, count),
        [](int32_t k) { return k; });
}

void addHighPassScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy)
{
    if (!validScale(sx, sy) || !sanitise(count, p, g, q))
        return;
    const int32_t reach = int32_t(0.3f * float(count));
    const int32_t mirrored = int32_t(float(count) - p);
    // Mirrored around index `count`, which lies one past the curve: that point is skipped.
    lowPass(pts, count, g, q, sy, passSpan(mirrored, lowPassNarrowing(q), reach, count),
        [count](int32_t k) { return k == 0 ? kSkip : count - k; });
}

void addBandPassScaled(KT_Point* pts, int32_t count, float p, float g, float q, float sx, float sy)
{
    if (!validScale(sx, sy) || !sanitise(count, p, g, q))
        return;
    const int32_t reach = int32_t(0.3f * float(count));
    bandPass(pts, count, g, q, sy, passSpan(int32_t(p), bandPassNarrowing(q), reach, count));
}

void addBandShapeScaled(
    KT_Point* pts, int32_t count, float p, float g, float q, int32_t kind, float sx, float sy)
{
    switch (kind) {
    case kPeak:
        addPeakScaled(pts, count, p, g, q, sx, sy);
        break;
    case kBandPass:
        addBandPassScaled(pts, count, p, g, q, sx, sy);
        break;
    case kLowShelf:
        addLowShelfScaled(pts, count, p, g, q, sx, sy);
        break;
    case kLowPass:
        addLowPassScaled(pts, count, p, g, q, sx, sy);
        break;
    case kHighShelf:
        addHighShelfScaled(pts, count, p, g, q, sx, sy);
        break;
    case kHighPass:
        addHighPassScaled(pts, count, p, g, q, sx, sy);
        break;
    default:
        break;
    }
}

} // namespace KT_EQCurves
