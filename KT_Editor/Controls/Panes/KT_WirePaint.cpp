// Wire paths, the four wire paintings and the per-pixel wire light (pure functions, any thread),
// then the queue of cached wire paintings and its worker thread.

#include "KT_Editor/Controls/Panes/KT_WirePaint.h"

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_View/KT_VectorMath.h"
#include "KantilFrame/Base/KT_STD.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <deque>
#include <memory>

const char* const kWireWeightNames[kNumWireWeights]
    = { "thick", "slim", "line", "hair", "natural" };
const char* const kWireTransparencyNames[kNumWireTransparencies]
    = { "solid", "see thru", "x-ray", "ghosted" };

namespace {

constexpr float kPi = 3.14159265358979323846f;
/** How far below the lower end the wire may sag. */
constexpr float kMaxSag = 60.f;
/** Margin around the redraw rectangle within which tube segments are painted. */
constexpr float kVisibleMargin = 20.f;
/** Where the natural wire's light stands (view units). */
constexpr float kLightX = 500.f;
constexpr float kLightY = 1240.f;
/** The largest side of a cached wire image in device pixels. */
constexpr float kMaxImageSide = 16384.f;

constexpr float kWeightWidths[kNumWireWeights] = { 9.f, 7.f, 3.f, 1.f, 3.f };
constexpr float kTransparencyAlphas[kNumWireTransparencies] = { 1.f, 0.5f, 0.35f, 0.2f };

bool isFinitePoint(const KT_Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool allFinite(const KT_Point* points, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!isFinitePoint(points[i]))
            return false;
    }
    return true;
}

int32_t validWeight(int32_t weight)
{
    return weight >= 0 && weight < kNumWireWeights ? weight : int32_t(kWireSlim);
}

int32_t validTransparency(int32_t transparency)
{
    return transparency >= 0 && transparency < kNumWireTransparencies ? transparency
                                                                      : int32_t(kWireSeeThru);
}

/** The tube's strands and caps; a strand piece or cap that cannot reach `redraw` is left out
    (the clip would drop all of it). */
void paintTube(KT_Context& context, const KT_Point* p, int32_t count, int32_t a, int32_t e,
    const KT_Colour& centre, const KT_Colour& edge, float w, float lineWidth, const KT_Rect& redraw)
{
    const float reach = 0.5f * w + lineWidth + 2.f;
    const auto touches = [&](float x0, float y0, float x1, float y1, float grow) {
        return std::max(x0, x1) + grow >= redraw.x && std::min(x0, x1) - grow <= redraw.x + redraw.w
            && std::max(y0, y1) + grow >= redraw.y
            && std::min(y0, y1) - grow <= redraw.y + redraw.h;
    };
    constexpr int kMaxStrands = 9;
    const int strands = std::clamp(int(w), 1, kMaxStrands);
    float z[kMaxStrands];
    KT_Colour strandColour[kMaxStrands];
    for (int k = 0; k < strands; ++k) {
        z[k] = (float(k) + 0.5f) / float(strands);
        // The centre carries the wire colour, the edges fade to the edge colour.
        const float f = std::fabs(2.f * z[k] - 1.f);
        strandColour[k].setRGBA(centre.getRed() + (edge.getRed() - centre.getRed()) * f,
            centre.getGreen() + (edge.getGreen() - centre.getGreen()) * f,
            centre.getBlue() + (edge.getBlue() - centre.getBlue()) * f,
            centre.getAlpha() + (edge.getAlpha() - centre.getAlpha()) * f);
    }
    const float halfWidth = 0.5f * w;
    KT_Point normal { 0.f, halfWidth };
    auto sectionNormal = [&](int32_t i) {
        KT_Point d;
        if (i == 0) {
            d = { 2.f * (p[1].x - p[0].x), 2.f * (p[1].y - p[0].y) };
        } else if (i == count - 1) {
            // The path's own end, not the last piece drawn: a partial redraw lays the strands
            // where a whole one does.
            d = { 2.f * (p[i].x - p[i - 1].x), 2.f * (p[i].y - p[i - 1].y) };
        } else {
            d = { p[i + 1].x - p[i - 1].x, p[i + 1].y - p[i - 1].y };
        }
        const float length = d.length();
        // A section without direction (two equal points) keeps the previous one.
        if (length > 0.f && std::isfinite(length))
            normal = { -d.y / length * halfWidth, d.x / length * halfWidth };
        return normal;
    };
    auto strandPoint = [&](int32_t i, const KT_Point& n, int k) {
        const float s = 2.f * z[k] - 1.f;
        return KT_Point { p[i].x + n.x * s, p[i].y + n.y * s };
    };

    KT_Point previous[kMaxStrands];
    const KT_Point first = sectionNormal(a);
    for (int k = 0; k < strands; ++k)
        previous[k] = strandPoint(a, first, k);
    for (int32_t i = a + 1; i <= e; ++i) {
        const KT_Point n = sectionNormal(i);
        for (int k = 0; k < strands; ++k) {
            const KT_Point next = strandPoint(i, n, k);
            if (touches(previous[k].x, previous[k].y, next.x, next.y, reach)) {
                const KT_Colour& c = strandColour[k];
                context.setColourRGBA(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
                context.drawLine(previous[k], next, lineWidth);
            }
            previous[k] = next;
        }
    }
    const bool capStart = a == 0 && touches(p[0].x, p[0].y, p[0].x, p[0].y, reach);
    const bool capEnd = e == count - 1
        && touches(p[count - 1].x, p[count - 1].y, p[count - 1].x, p[count - 1].y, reach);
    for (int k = 0; k < strands; ++k) {
        const KT_Colour& c = strandColour[k];
        const float radius = z[k] * halfWidth;
        if (capStart) {
            context.setColourRGBA(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
            context.frameCircle(p[0], radius, lineWidth);
        }
        if (capEnd) {
            context.setColourRGBA(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
            context.frameCircle(p[count - 1], radius, lineWidth);
        }
    }
}

} // namespace

namespace KT_WirePaint {

float widthOfWeight(int32_t weight)
{
    return kWeightWidths[validWeight(weight)];
}

float fillAlphaOf(int32_t transparency)
{
    return kTransparencyAlphas[validTransparency(transparency)];
}

int32_t wirePathPointCount(const KT_Point& start, const KT_Point& end)
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float tenth = 0.1f * std::sqrt(dx * dx + dy * dy);
    if (!(tenth >= 16.f)) // NaN too
        return 16;
    if (tenth >= 64.f)
        return 64;
    return int32_t(tenth);
}

int32_t computeWirePath(const KT_Point& start, const KT_Point& end, KT_Point* out)
{
    if (!out)
        return 0;
    if (!isFinitePoint(start) || !isFinitePoint(end)) {
        KT_STD::debugPrint("computeWirePath: the wire's ends are not finite");
        return 0;
    }
    // From the upper end (on equal heights the end point) down to the lower one.
    const bool endIsUpper = end.y <= start.y;
    const KT_Point upper = endIsUpper ? end : start;
    const KT_Point lower = endIsUpper ? start : end;
    const int32_t n = wirePathPointCount(start, end);
    const float last = float(n - 1);
    if (upper.x == lower.x) {
        for (int32_t i = 0; i < n; ++i) {
            const float t = float(i) / last;
            out[i] = { upper.x, upper.y + (lower.y - upper.y) * t };
        }
    } else {
        const float dx = lower.x - upper.x;
        const float dy = lower.y - upper.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float cx = 0.5f * (upper.x + lower.x);
        const float cy = std::min(lower.y + kMaxSag, upper.y + d);
        for (int32_t i = 0; i < n; ++i) {
            const float t = float(i) / last;
            const float s = 1.f - t;
            const float b0 = s * s;
            const float b1 = 2.f * t * s;
            const float b2 = t * t;
            out[i]
                = { b0 * upper.x + b1 * cx + b2 * lower.x, b0 * upper.y + b1 * cy + b2 * lower.y };
        }
    }
    return KT_VectorMath::simplifyPath(out, n, 0.5f, 0.2f);
}

KT_Rect getPathBounds(const KT_Point* points, int32_t count)
{
    if (!points || count <= 0)
        return {};
    float minX = FLT_MAX;
    float minY = FLT_MAX;
    float maxX = -FLT_MAX;
    float maxY = -FLT_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const KT_Point& p = points[i];
        if (!isFinitePoint(p) || isPathBreak(p))
            continue;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (minX > maxX)
        return {};
    return { std::floor(minX), std::floor(minY), std::ceil(maxX - minX), std::ceil(maxY - minY) };
}

int32_t getPathBands(const KT_Point* points, int32_t count, float grow, KT_Rect* out, int32_t room)
{
    if (points == nullptr || out == nullptr || count < 2 || room < 1)
        return 0;
    count = std::min(count, kMaxPathPoints);
    const auto grown = [grow](const KT_Rect& r) {
        return KT_Rect { r.x - grow, r.y - grow, r.w + 2.f * grow, r.h + 2.f * grow };
    };
    for (int32_t i = 0; i < count; ++i) {
        if (!isFinitePoint(points[i]) || isPathBreak(points[i])) {
            out[0] = grown(getPathBounds(points, count));
            return out[0].w > 0.f ? 1 : 0;
        }
    }
    // One rectangle a segment, then the neighbours whose union adds least are joined, while
    // there are more than `room` or a union costs less than a second rectangle would.
    constexpr float kJoinSlack = 500.f;
    KT_Rect bands[kMaxPathPoints];
    int32_t n = 0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const KT_Point& p = points[i];
        const KT_Point& q = points[i + 1];
        const float left = std::min(p.x, q.x);
        const float top = std::min(p.y, q.y);
        bands[n++] = grown({ left, top, std::max(p.x, q.x) - left, std::max(p.y, q.y) - top });
    }
    const auto area = [](const KT_Rect& r) { return r.w * r.h; };
    while (n > 1) {
        int32_t best = -1;
        float bestCost = 0.f;
        for (int32_t i = 0; i + 1 < n; ++i) {
            KT_Rect u = bands[i];
            u.unite(bands[i + 1]);
            const float cost = area(u) - area(bands[i]) - area(bands[i + 1]);
            if (best < 0 || cost < bestCost) {
                best = i;
                bestCost = cost;
            }
        }
        if (n <= room && bestCost >= kJoinSlack)
            break;
        bands[best].unite(bands[best + 1]);
        std::copy(bands + best + 2, bands + n, bands + best + 1);
        --n;
    }
    std::copy_n(bands, n, out);
    return n;
}

bool findVisibleSegments(
    const KT_Point* points, int32_t count, const KT_Rect& redraw, int32_t& a, int32_t& e)
{
    if (!points || count < 2)
        return false;
    const float left = redraw.x - kVisibleMargin;
    const float top = redraw.y - kVisibleMargin;
    const float right = redraw.x + redraw.w + kVisibleMargin;
    const float bottom = redraw.y + redraw.h + kVisibleMargin;
    int32_t firstSegment = -1;
    int32_t lastSegment = -1;
    for (int32_t j = 0; j + 1 < count; ++j) {
        const KT_Point& p = points[j];
        const KT_Point& q = points[j + 1];
        const bool overlaps = std::max(p.x, q.x) >= left && std::min(p.x, q.x) <= right
            && std::max(p.y, q.y) >= top && std::min(p.y, q.y) <= bottom;
        if (!overlaps)
            continue;
        if (firstSegment < 0)
            firstSegment = j;
        lastSegment = j;
    }
    if (firstSegment < 0)
        return false;
    a = firstSegment > 0 ? firstSegment - 1 : 0;
    e = lastSegment + 1;
    return true;
}

void paintWire(KT_Context& context, const KT_Point* points, int32_t count, const KT_Colour& colour,
    const KT_Rect& redraw, const KT_WireLook& look)
{
    int32_t a = 0;
    int32_t e = 0;
    if (!findVisibleSegments(points, count, redraw, a, e))
        return;
    if (e - a < 5) {
        a = 0;
        e = count - 1;
    }
    const int32_t weight = validWeight(look.weight);
    const float w = widthOfWeight(weight);
    if (weight == kWireNatural) {
        paintWireUsingFillPath(context, points, count, colour, false, w, look);
        return;
    }
    // The centre colour (the wire's) and the edge colour (black) with the transparency's alphas.
    const int32_t transparency = validTransparency(look.transparency);
    const bool solid = transparency == kWireSolid;
    const float alpha = kTransparencyAlphas[transparency];
    const KT_Colour centre(
        colour.getRed(), colour.getGreen(), colour.getBlue(), solid ? colour.getAlpha() : alpha);
    const KT_Colour edge(0.f, 0.f, 0.f, solid ? 1.f : alpha);

    if (weight == kWireLine || weight == kWireHair) {
        const float a2
            = weight == kWireHair ? std::sqrt(std::max(centre.getAlpha(), 0.f)) : centre.getAlpha();
        context.setColourRGBA(centre.getRed(), centre.getGreen(), centre.getBlue(), a2);
        context.strokePolyline(points, count, w, false);
        return;
    }
    paintTube(context, points, count, a, e, centre, edge, w, solid ? 2.f : 1.f, redraw);
}

void paintWireUsingFillPath(KT_Context& context, const KT_Point* points, int32_t count,
    const KT_Colour& colour, bool shaded, float width, const KT_WireLook& look)
{
    if (!points || count < 2) {
        KT_STD::debugPrint("paintWireUsingFillPath with just %d points", points ? count : 0);
        return;
    }
    if (count > kMaxPathPoints || !allFinite(points, count) || !(width > 0.f)
        || !std::isfinite(width)) {
        KT_STD::debugPrint(
            "paintWireUsingFillPath: %d points or width %f refused", count, double(width));
        return;
    }
    const float alpha = fillAlphaOf(look.transparency);
    const float r = colour.getRed();
    const float g = colour.getGreen();
    const float b = colour.getBlue();
    KT_Point outline[kOutlineCapacity];
    int32_t n = kOutlineCapacity;
    KT_VectorMath::outLinePath(points, count, 0.94f * width, 0, outline, n);
    if (n <= 0)
        return;

    if (shaded) {
        context.setColourRGBA(r, g, b, alpha);
        WireShader shader(points, count, 0.94f * width, look.shading);
        shader.setDeviceScale(context.getScale());
        context.fillPolygon(outline, n, &shader);
        return;
    }
    // Dark body, a lighter core moved up and left, a thin dark rim.
    context.setColourRGBA(0.4f * r, 0.4f * g, 0.4f * b, alpha);
    context.fillPolygon(outline, n);

    n = kOutlineCapacity;
    KT_VectorMath::outLinePath(points, count, 0.4f * width, 0, outline, n);
    for (int32_t i = 0; i < n; ++i) {
        outline[i].x -= 0.5f;
        outline[i].y -= 0.5f;
    }
    context.setColourRGBA(0.8f * r, 0.8f * g, 0.8f * b, alpha);
    context.fillPolygon(outline, n);

    n = kOutlineCapacity;
    KT_VectorMath::outLinePath(points, count, 0.9f * width, 0, outline, n);
    for (int32_t i = 0; i < n; ++i)
        outline[i].x += 0.2f;
    context.setColourRGBA(0.08f * r, 0.08f * g, 0.08f * b, 0.8f * alpha);
    context.strokePolyline(outline, n, 0.13f * width, true);
}

} // namespace KT_WirePaint

// ---- the natural wire's light --------------------------------------------------------------

WireShader::WireShader(
    const KT_Point* points, int32_t count, float width, const KT_WireShading& shading)
    : mPoints(points)
    , mCount(points ? std::max(count, int32_t(0)) : 0)
    , mWidth(width)
    , mShading(shading)
{
}

void WireShader::setDeviceScale(float scale)
{
    mPositionScale = scale > 0.f && std::isfinite(scale) ? 1.f / scale : 1.f;
}

void WireShader::shade(const KT_Point& position, KT_Colour& colour)
{
    const KT_Point p { position.x * mPositionScale, position.y * mPositionScale };

    // The shortest vector from the path to the pixel.
    KT_Point v;
    float dist = FLT_MAX;
    if (mCount == 1) {
        v = { p.x - mPoints[0].x, p.y - mPoints[0].y };
        dist = v.length();
    } else if (mCount >= 2) {
        KT_Point segments[4];
        int32_t segmentCount = 0;
        KT_VectorMath::getClosestPathSegmentPoints(p, mPoints, mCount, segments, segmentCount);
        for (int32_t k = 0; k < segmentCount; ++k) {
            KT_Point toPixel;
            const float length = KT_VectorMath::getShortestVecFromPointToLine(
                p, segments[2 * k], segments[2 * k + 1], toPixel);
            if (length < dist) {
                dist = length;
                v = toPixel;
            }
        }
    }

    KT_Point light { p.x - kLightX, p.y - kLightY };
    const float lightLength = light.length();
    if (lightLength > 0.f) {
        light.x /= lightLength;
        light.y /= lightLength;
    }
    // A pixel on the centre line has no direction of its own: it faces the light.
    if (v.x == 0.f && v.y == 0.f)
        v = light;
    KT_Point normal = v;
    const float normalLength = normal.length();
    if (normalLength > 0.f) {
        normal.x /= normalLength;
        normal.y /= normalLength;
    }
    const KT_Point half { 0.5f * (normal.x + light.x), 0.5f * (normal.y + light.y) };
    const float r = half.length();

    float u = 0.f;
    if (mWidth > 0.f && std::isfinite(mWidth))
        u = std::clamp(1.f - std::min(dist, mWidth) / mWidth, 0.f, 1.f);
    const float cylinder = std::sin(u * kPi * 0.5f);
    const float lit = std::max(std::cos((1.f - u) * kPi * (1.f - r)), 0.f);
    const float lit2 = lit * lit;
    const float lit6 = lit2 * lit2 * lit2;
    const float lit36 = lit6 * lit6 * lit6 * lit6 * lit6 * lit6;
    float specular = lit36 * r * r * r;
    if (specular < 0.45f)
        specular = 0.f;

    const float ambient = mShading.ambientLightOffset;
    const float f
        = std::min((lit6 * mShading.lightNShadow + cylinder * mShading.roundness) * (1.f - ambient),
              1.f - ambient)
        + ambient;
    const float h = specular * 0.4f * mShading.highLight;
    colour.setRGBA(std::min(1.f, f * colour.getRed() + h), std::min(1.f, f * colour.getGreen() + h),
        std::min(1.f, f * colour.getBlue() + h), colour.getAlpha());
}

// ---- the cache -----------------------------------------------------------------------------

void KT_WireCacheSlot::setCacheBusy(bool busy)
{
    boost::lock_guard<boost::mutex> guard(mLock);
    mCacheBusy = busy;
}

bool KT_WireCacheSlot::isCacheBusy()
{
    boost::lock_guard<boost::mutex> guard(mLock);
    return mCacheBusy;
}

namespace {

/**
 * The queue and its worker. `lifecycle` is taken only by UI threads, around starting and
 * stopping the worker, and always before `mutex`: a request made while the worker is being
 * stopped waits for the stop, so that two workers never run at once. The worker takes `mutex`
 * (never `lifecycle`) and, with `mutex` let go, the slot's `mLock`.
 */
struct CacheState {
    boost::mutex lifecycle;
    boost::mutex mutex;
    /** Signalled whenever the worker finishes a job. */
    boost::condition_variable jobFinished;
    std::deque<PaintWireJob> queue;
    std::unique_ptr<boost::thread> worker;
    /** The job being painted (its slot and editor), null between jobs. */
    const KT_WireCacheSlot* runningSlot = nullptr;
    const void* runningOwner = nullptr;
    /** Set while the library goes: the worker then ends without a log line. */
    std::atomic<bool> quiet { false };
};

/** Made on first use and deleted by the reaper below once the worker has ended, so that a
 *  library unloaded without ever painting a cable makes none. */
std::atomic<CacheState*> gCacheState { nullptr };

CacheState& cache()
{
    CacheState* state = gCacheState.load(std::memory_order_acquire);
    if (state != nullptr)
        return *state;
    auto made = std::make_unique<CacheState>();
    if (gCacheState.compare_exchange_strong(
            state, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *state;
}

PaintWireJob popLocked(CacheState& state)
{
    if (state.queue.empty()) {
        KT_STD::debugPrint("Error! the queue is empty. please check this using "
                           "getSizeOfPaintWireJobQueue before you call this method");
        return {};
    }
    PaintWireJob job = state.queue.front();
    state.queue.pop_front();
    return job;
}

/** Clears the running job's record and wakes those waiting for it, also when painting threw. */
class RunningJobScope {
public:
    explicit RunningJobScope(CacheState& state)
        : mState(state)
    {
    }
    ~RunningJobScope()
    {
        {
            boost::lock_guard<boost::mutex> guard(mState.mutex);
            mState.runningSlot = nullptr;
            mState.runningOwner = nullptr;
        }
        mState.jobFinished.notify_all();
    }
    RunningJobScope(const RunningJobScope&) = delete;
    RunningJobScope& operator=(const RunningJobScope&) = delete;

private:
    CacheState& mState;
};

/** The worker's loop: takes jobs first in, first out; sleeps 100 ms while there are none. */
class WireCacheUpdater {
public:
    void operator()() const
    {
        CacheState& state = cache();
        try {
            for (;;) {
                boost::this_thread::interruption_point();
                size_t waiting = 0;
                {
                    boost::lock_guard<boost::mutex> guard(state.mutex);
                    waiting = state.queue.size();
                }
                if (waiting == 0) {
                    boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
                    continue;
                }
                boost::this_thread::interruption_point();
                PaintWireJob job;
                {
                    boost::lock_guard<boost::mutex> guard(state.mutex);
                    if (state.queue.empty())
                        continue;
                    job = popLocked(state);
                    state.runningSlot = job.slot;
                    state.runningOwner = job.owner;
                }
                RunningJobScope running(state);
                runGuarded(job);
            }
        } catch (const boost::thread_interrupted&) {
            if (!state.quiet.load())
                KT_STD::debugPrint("WireCacheUpdater interrupted");
        }
    }

private:
    /** Nothing a job throws may end the thread: the job's slot is given back, not busy. */
    static void runGuarded(const PaintWireJob& job)
    {
        try {
            KT_WireCache::runPaintWireJob(job);
        } catch (...) {
            KT_STD::debugPrint("WireCacheUpdater: painting a wire failed");
            if (job.slot)
                job.slot->setCacheBusy(false);
        }
    }
};

/** Interrupts and joins the worker; the caller holds `lifecycle`. */
void stopWorkerLocked(CacheState& state, bool log)
{
    std::unique_ptr<boost::thread> worker;
    {
        boost::lock_guard<boost::mutex> guard(state.mutex);
        worker = std::move(state.worker);
    }
    if (!worker || !worker->joinable())
        return;
    if (log)
        KT_STD::debugPrint("killing wirePaintWorker thread");
    state.quiet.store(!log);
    worker->interrupt();
    worker->join();
    state.quiet.store(false);
    if (log)
        KT_STD::debugPrint("WirePaintWorker killed");
}

/** Stops a worker still running when the library goes, so that no thread outlives its code. */
struct WorkerReaper {
    ~WorkerReaper()
    {
        CacheState* state = gCacheState.exchange(nullptr, std::memory_order_acq_rel);
        if (state == nullptr)
            return;
        {
            boost::lock_guard<boost::mutex> guard(state->lifecycle);
            // No log: the log may already be gone.
            stopWorkerLocked(*state, false);
        }
        delete state;
    }
};
WorkerReaper sWorkerReaper;

} // namespace

namespace KT_WireCache {

void request(const PaintWireJob& job)
{
    if (!job.slot) {
        KT_STD::debugPrint("KT_WireCache::request: a job without a slot");
        return;
    }
    // The slot's lock first and alone: it is never held with the queue's.
    job.slot->setCacheBusy(true);
    CacheState& state = cache();
    boost::lock_guard<boost::mutex> starting(state.lifecycle);
    boost::lock_guard<boost::mutex> guard(state.mutex);
    if (!state.worker) {
        KT_STD::debugPrint("start new WireCacheUpdater thread");
        try {
            state.worker = std::make_unique<boost::thread>(WireCacheUpdater());
        } catch (const std::exception& error) {
            // The job stays queued for the next request's worker; the wire is painted directly.
            KT_STD::debugPrint("WireCacheUpdater could not start: %s", error.what());
        }
    }
    state.queue.push_back(job);
    PaintWireJob& queued = state.queue.back();
    queued.count = std::clamp(queued.count, int32_t(0), int32_t(KT_WirePaint::kMaxPathPoints));
}

void dropJobsOf(const KT_WireCacheSlot* slot)
{
    if (!slot)
        return;
    CacheState& state = cache();
    boost::unique_lock<boost::mutex> lock(state.mutex);
    state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                          [slot](const PaintWireJob& job) { return job.slot == slot; }),
        state.queue.end());
    while (state.runningSlot == slot)
        state.jobFinished.wait(lock);
}

void dropJobsOfOwner(const void* owner)
{
    if (!owner)
        return;
    CacheState& state = cache();
    boost::unique_lock<boost::mutex> lock(state.mutex);
    state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                          [owner](const PaintWireJob& job) { return job.owner == owner; }),
        state.queue.end());
    while (state.runningSlot != nullptr && state.runningOwner == owner)
        state.jobFinished.wait(lock);
}

void stopWorker()
{
    CacheState& state = cache();
    boost::lock_guard<boost::mutex> guard(state.lifecycle);
    stopWorkerLocked(state, true);
}

bool isWorkerRunning()
{
    CacheState& state = cache();
    boost::lock_guard<boost::mutex> guard(state.mutex);
    return state.worker != nullptr;
}

int32_t getSizeOfPaintWireJobQueue()
{
    CacheState& state = cache();
    boost::lock_guard<boost::mutex> guard(state.mutex);
    return int32_t(state.queue.size());
}

PaintWireJob popPaintWireJob()
{
    CacheState& state = cache();
    boost::lock_guard<boost::mutex> guard(state.mutex);
    return popLocked(state);
}

void runPaintWireJob(const PaintWireJob& job)
{
    KT_WireCacheSlot* slot = job.slot;
    if (!slot)
        return;
    const float scale = job.scale;
    const KT_Rect& bounds = job.bounds;
    const float width = std::ceil(bounds.w * scale - 1e-3f);
    const float height = std::ceil(bounds.h * scale - 1e-3f);
    const bool sized = scale > 0.f && std::isfinite(scale) && width >= 1.f && width <= kMaxImageSide
        && height >= 1.f && height <= kMaxImageSide && std::isfinite(bounds.x)
        && std::isfinite(bounds.y);
    if (!sized) {
        KT_STD::debugPrint("runPaintWireJob: an image of %f x %f at scale %f refused",
            double(bounds.w), double(bounds.h), double(scale));
        slot->setCacheBusy(false);
        return;
    }
    // The worker's own context: pixel (0, 0) at the bounds' corner.
    KT_AGG_Context context { int(width), int(height) };
    context.setScale(scale);
    context.setOrigin(-bounds.x * scale, -bounds.y * scale);
    context.beginDraw();
    context.clear();
    const int32_t count = std::clamp(job.count, int32_t(0), int32_t(KT_WirePaint::kMaxPathPoints));
    KT_WirePaint::paintWireUsingFillPath(
        context, job.points, count, job.colour, true, job.width, job.look);

    boost::lock_guard<boost::mutex> guard(slot->mLock);
    slot->mCachedImage.clear();
    slot->mCachedImage.encode(&context);
    slot->mCacheBusy = false;
}

} // namespace KT_WireCache
