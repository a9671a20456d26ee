#include "KT_View/Controls/SplineContainer.h"

#include "KT_View/KT_VectorMath.h"
#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <cmath>

namespace {

constexpr int32_t kMaxSolveSteps = 20;
constexpr float kSolveTolerance = 0.001f;
constexpr float kChordTolerance = 0.001f;

// Diagnostic only: nothing but log lines reads it.
std::atomic<int32_t> gSolveEvaluations { 0 };

float lerp(float u, float v, float t)
{
    return (1.f - t) * u + t * v;
}

KT_Point lerp(const KT_Point& u, const KT_Point& v, float t)
{
    return { lerp(u.x, v.x, t), lerp(u.y, v.y, t) };
}

float clampUnit(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// NaN goes to 0, so a search that ran off its numbers still answers a position on the segment.
float settleT(float t)
{
    return t >= 0.f ? (t > 1.f ? 1.f : t) : 0.f;
}

} // namespace

KT_Point SplineSegment::getPoint(float t) const
{
    const float u = 1.f - t;
    const float a = u * u * u, b = 3.f * u * u * t, c = 3.f * u * t * t, d = t * t * t;
    return { a * start.x + b * knot1.x + c * knot2.x + d * end.x,
        a * start.y + b * knot1.y + c * knot2.y + d * end.y };
}

void SplineSegment::getXAndSlope(float t, float& x, float& slope) const
{
    const float x0 = start.x, x1 = knot1.x, x2 = knot2.x, x3 = end.x;
    const float c1 = 3.f * (x1 - x0);
    const float c2 = 3.f * (x0 - 2.f * x1 + x2);
    const float c3 = x3 - 3.f * x2 + 3.f * x1 - x0;
    x = x0 + t * (c1 + t * (c2 + t * c3));
    slope = c1 + t * (2.f * c2 + t * 3.f * c3);
}

float SplineSegment::solveTForX(float x, float guess) const
{
    if (x == start.x) {
        gSolveEvaluations.store(0, std::memory_order_relaxed);
        return 0.f;
    }
    if (x == end.x) {
        gSolveEvaluations.store(0, std::memory_order_relaxed);
        return 1.f;
    }
    const float width = end.x - start.x;
    float t;
    if (guess > 0.f)
        t = guess;
    else if (width != 0.f)
        t = (x - start.x) / width;
    else
        t = 0.f; // No width to estimate from.
    if (!std::isfinite(t))
        t = settleT(t);

    int32_t evaluations = 0;
    for (;;) {
        if (evaluations == kMaxSolveSteps) {
            evaluations = kMaxSolveSteps + 1;
            break;
        }
        float xt = 0.f, slope = 0.f;
        getXAndSlope(t, xt, slope);
        ++evaluations;
        const float error = xt - x;
        if (std::fabs(error) < kSolveTolerance)
            break;
        const float next = t - error / slope;
        // A flat slope (a knot on its end point, or no width) gives no next step.
        if (slope == 0.f || !std::isfinite(next)) {
            t = settleT(t);
            break;
        }
        t = next;
    }
    gSolveEvaluations.store(evaluations, std::memory_order_relaxed);
    return t;
}

int32_t SplineSegment::lastSolveEvaluations()
{
    return gSolveEvaluations.load(std::memory_order_relaxed);
}

void SplineSegment::split(float t, SplineSegment& left, SplineSegment& right) const
{
    const KT_Point a = lerp(start, knot1, t);
    const KT_Point b = lerp(knot1, knot2, t);
    const KT_Point c = lerp(knot2, end, t);
    const KT_Point d = lerp(a, b, t);
    const KT_Point e = lerp(b, c, t);
    const KT_Point f = lerp(d, e, t);
    const SplineSegment original = *this; // left or right may be this segment
    left = original;
    right = original;
    left.start = original.start;
    left.knot1 = a;
    left.knot2 = d;
    left.end = f;
    right.start = f;
    right.knot1 = e;
    right.knot2 = c;
    right.end = original.end;
}

void SplineSegment::moveStartTo(const KT_Point& p)
{
    const float dx = p.x - start.x;
    start.x += dx;
    knot1.x += dx;
    knot2.x += dx;
    end.x += dx;
    if (start.y != p.y) {
        const float dy = p.y - start.y;
        start.y += dy;
        knot1.y += dy;
        clampY();
        applyType();
    }
}

void SplineSegment::clampY()
{
    start.y = clampUnit(start.y);
    knot1.y = clampUnit(knot1.y);
    knot2.y = clampUnit(knot2.y);
    end.y = clampUnit(end.y);
}

void SplineSegment::applyType()
{
    clampY();
    switch (type()) {
    case kLine:
        knot1 = { start.x + (end.x - start.x) / 3.f, start.y + (end.y - start.y) / 3.f };
        knot2 = { end.x - (end.x - start.x) / 3.f, end.y - (end.y - start.y) / 3.f };
        break;
    case kQuadric:
        knot1 = { (knot1.x + knot2.x) * 0.5f, (knot1.y + knot2.y) * 0.5f };
        knot2 = knot1;
        break;
    default:
        knot1.x = knot1.x < start.x ? start.x : knot1.x;
        knot1.x = knot1.x > end.x ? end.x : knot1.x;
        knot2.x = knot2.x < start.x ? start.x : knot2.x;
        knot2.x = knot2.x > end.x ? end.x : knot2.x;
        break;
    }
}

SplineContainer::SplineContainer()
{
    segments[0].flags = SplineSegment::kEndOfData;
}

int32_t SplineContainer::segmentsUsed() const
{
    for (int32_t i = 0; i < kMaxSegments; ++i) {
        if (segments[i].endOfData())
            return i;
    }
    return kMaxSegments;
}

int32_t SplineContainer::getNumCurves() const
{
    int32_t curves = 0;
    for (int32_t i = 0; i < kMaxSegments && !segments[i].endOfData(); ++i) {
        if (segments[i].endOfCurve())
            ++curves;
    }
    return curves;
}

int32_t SplineContainer::getCurve(int32_t n) const
{
    if (n == 0)
        return 0;
    if (n > 0) {
        int32_t ends = 0;
        for (int32_t i = 0; i < kMaxSegments; ++i) {
            if (segments[i].endOfCurve() && ++ends == n)
                return i + 1;
        }
    }
    KT_STD::debugPrint("SplineContainer::getCurve( %d ) called, but wasn't found!", n);
    return -1;
}

int32_t SplineContainer::lastSlotOf(int32_t first) const
{
    for (int32_t i = first; i < kMaxSegments; ++i) {
        if (segments[i].endOfCurve())
            return i;
    }
    return -1;
}

int32_t SplineContainer::getNumSegments(int32_t n) const
{
    const int32_t first = getCurve(n);
    if (first < 0)
        return 0;
    const int32_t last = lastSlotOf(first);
    if (last < 0) {
        KT_STD::debugPrint("SplineContainer::getNumSegments( %d ) called, found no end!", n);
        return kMaxSegments - first;
    }
    return last - first + 1;
}

int32_t SplineContainer::getSegment(int32_t n, int32_t i) const
{
    const int32_t first = getCurve(n);
    return first < 0 ? -1 : first + i;
}

float SplineContainer::getLength(int32_t n) const
{
    const int32_t first = getCurve(n);
    if (first < 0)
        return 0.f;
    const int32_t count = getNumSegments(n);
    return count > 0 ? segments[first + count - 1].end.x : 0.f;
}

bool SplineContainer::isPointSelected(int32_t n, int32_t i, uint8_t mask) const
{
    const int32_t slot = getSegment(n, i);
    if (slot < 0 || slot >= kMaxSegments)
        return false;
    return (segments[slot].selection & mask) == mask;
}

int32_t SplineContainer::countSelectedPoints(int32_t n) const
{
    const int32_t first = getCurve(n);
    if (first < 0)
        return 0;
    const int32_t count = getNumSegments(n);
    if (count <= 0)
        return 0;
    int32_t selected = (segments[first].selection & SplineSegment::kStartSelected) ? 1 : 0;
    for (int32_t i = first; i < first + count; ++i) {
        if (segments[i].selection & SplineSegment::kEndSelected)
            ++selected;
    }
    return selected;
}

void SplineContainer::shiftUp(int32_t from, int32_t count)
{
    for (int32_t i = kMaxSegments - 1 - count; i >= from; --i)
        segments[i + count] = segments[i];
}

void SplineContainer::copyIn(int32_t at, const SplineSegment* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        SplineSegment& slot = segments[at + i];
        slot = source[i];
        slot.flags &= uint8_t(~(SplineSegment::kEndOfCurve | SplineSegment::kEndOfData));
        slot.link = 0;
    }
}

void SplineContainer::removeSlot(int32_t slot)
{
    for (int32_t i = slot; i < kMaxSegments - 1; ++i)
        segments[i] = segments[i + 1];
    segments[kMaxSegments - 1] = SplineSegment();
}

bool SplineContainer::insertCurve(int32_t n, const SplineSegment* source, int32_t inNumSegments)
{
    if (source == nullptr || inNumSegments <= 0)
        return false;
    // Refused whole: shifting past the last slot would lose the curves at the top.
    if (inNumSegments > kMaxSegments - segmentsUsed()) {
        KT_STD::debugPrint("insertCurve: (inNumSegments + segmentsUsed()) > maxSegments");
        return false;
    }
    const int32_t s = n == 0 ? 0 : getCurve(n);
    if (s < 0)
        return false;
    shiftUp(s, inNumSegments);
    copyIn(s, source, inNumSegments);
    segments[s + inNumSegments - 1].flags |= SplineSegment::kEndOfCurve;
    chainSegments();
    return true;
}

bool SplineContainer::insertSegments(
    int32_t n, int32_t position, const SplineSegment* source, int32_t inNumSegments)
{
    if (source == nullptr || inNumSegments <= 0)
        return false;
    if (inNumSegments > kMaxSegments - segmentsUsed()) {
        KT_STD::debugPrint("insertSegments: (inNumSegments + segmentsUsed()) > maxSegments");
        return false;
    }
    const int32_t first = getCurve(n);
    if (first < 0)
        return false;
    const int32_t last = lastSlotOf(first);
    if (last < 0) {
        KT_STD::debugPrint("SplineContainer::getNumSegments( %d ) called, found no end!", n);
        return false;
    }
    // Outside 0 .. its segment count the position would belong to another curve.
    if (position < 0 || position > last - first + 1)
        return false;

    const int32_t s = first + position;
    shiftUp(s, inNumSegments);
    copyIn(s, source, inNumSegments);
    if (position > 0 && segments[s - 1].endOfCurve()) {
        segments[s - 1].flags &= uint8_t(~(SplineSegment::kEndOfCurve | SplineSegment::kEndOfData));
        segments[s + inNumSegments - 1].flags |= SplineSegment::kEndOfCurve;
    }
    if (n > 0) {
        const int32_t previous = getCurve(n - 1);
        const int32_t count = getNumSegments(n - 1);
        for (int32_t i = previous; i < previous + count; ++i) {
            if (segments[i].link >= position)
                segments[i].link = uint16_t(segments[i].link + inNumSegments);
        }
    }
    chainSegments();
    return true;
}

bool SplineContainer::removePoint(int32_t n, int32_t p)
{
    const int32_t s = getCurve(n);
    if (s < 0 || p < 0)
        return false;
    const int32_t last = lastSlotOf(s);
    if (last < 0 || p > last - s + 1)
        return false;

    if (p == 0) {
        if (segments[s].endOfCurve()) {
            KT_STD::debugPrint("Trying to remove start point from very last segment");
            return false;
        }
        if (segments[s].end.x != segments[s].start.x) {
            KT_STD::debugPrint("Trying to remove Point 0 of curve");
            return false;
        }
        removeSlot(s);
        return true;
    }

    const int32_t j = s + p - 1;
    if (segments[j].endOfCurve()) {
        KT_STD::debugPrint("Trying to remove last point...");
        if (p == 1) {
            KT_STD::debugPrint("Trying to remove end point from very last segment");
            return false;
        }
        if (segments[j].start.x != segments[j].end.x) {
            KT_STD::debugPrint("Trying to remove last Point of curve with fixed length");
            return false;
        }
        removeSlot(j);
        segments[j - 1].flags |= SplineSegment::kEndOfCurve;
        KT_STD::debugPrint("Done trying to remove last point...");
        return true;
    }

    segments[j + 1].start = segments[j].start;
    segments[j + 1].knot1 = segments[j].knot1;
    removeSlot(j);
    return true;
}

void SplineContainer::chainSegments()
{
    for (int32_t i = 0; i < kMaxSegments && !segments[i].endOfData(); ++i) {
        SplineSegment& segment = segments[i];
        if (i == 0 || segments[i - 1].endOfCurve())
            segment.moveStartTo({ 0.f, segment.start.y });
        else
            segment.moveStartTo(segments[i - 1].end);
    }
}

bool SplineContainer::integrityCheck() const
{
    bool curveStart = true;
    for (int32_t i = 0; i < kMaxSegments; ++i) {
        const SplineSegment& segment = segments[i];
        if (segment.endOfData())
            return true;
        if (curveStart) {
            if (!(segment.start.x == 0.f)) {
                KT_STD::debugPrint("start.x != 0.f");
                return false;
            }
        } else if (!(segment.start.x == segments[i - 1].end.x)) {
            KT_STD::debugPrint("%d segments[ i ].start.x != segments[ i - 1 ].end.x", i);
            return false;
        }
        curveStart = segment.endOfCurve();
        if (segment.start.x > segment.knot1.x) {
            KT_STD::debugPrint("segments[ i ].start.x > segments[ i ].knot1.x");
            return false;
        }
        if (segment.knot1.x > segment.knot2.x) {
            KT_STD::debugPrint("segments[ i ].knot1 > segments[ i ].knot2.x");
            return false;
        }
        if (segment.knot2.x > segment.end.x) {
            KT_STD::debugPrint("segments[ i ].knot2 > segments[ i ].end.x");
            return false;
        }
        const uint8_t kind = segment.flags & 3;
        if (kind == SplineSegment::kQuadric
            && !(segment.knot1.x == segment.knot2.x && segment.knot1.y == segment.knot2.y)) {
            KT_STD::debugPrint("segments[ i ].knot1 != segments[ i ].knot2");
            return false;
        }
        if (kind == SplineSegment::kLine) {
            const float dist1 = KT_VectorMath::getDistanceFromPointToLine(
                segment.knot1, segment.start, segment.end);
            const float dist2 = KT_VectorMath::getDistanceFromPointToLine(
                segment.knot2, segment.start, segment.end);
            if (std::fabs(dist1) > kChordTolerance || std::fabs(dist2) > kChordTolerance) {
                KT_STD::debugPrint("fabs( dist1 ) > 0.001f || fabs( dist2 ) > 0.001f ");
                return false;
            }
        }
    }
    return true;
}

void makeEvenLine(
    float startHeight, float endHeight, float width, SplineSegment* segments, int32_t n)
{
    if (segments == nullptr || n <= 0)
        return;
    const float dx = width / float(n);
    const float dy = (endHeight - startHeight) / float(n);
    float x = segments[0].start.x;
    float y = startHeight;
    for (int32_t i = 0; i < n; ++i) {
        SplineSegment& segment = segments[i];
        segment.start = { x, y };
        x += dx;
        y += dy;
        segment.end = { x, y };
        segment.knot1.x = segment.start.x + (segment.end.x - segment.start.x) / 3.f;
        segment.knot1.y = segment.start.y + (segment.end.y - segment.start.y) / 3.f;
        segment.knot2.x = segment.end.x - (segment.end.x - segment.start.x) / 3.f;
        segment.knot2.y = segment.end.y - (segment.end.y - segment.start.y) / 3.f;
    }
}
