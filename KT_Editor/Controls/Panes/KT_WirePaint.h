#pragma once
/**
 * Modulation wires turned into pixels: the sagging path between two plugs, the four ways of
 * painting it (a shaded tube of parallel strands, a plain polyline, a layered outline fill and a
 * fill lit per pixel by `WireShader`), and the cache of the costliest one: natural-weight wires
 * are painted by one background worker into a run-compressed image per plug
 * (`KT_WireCacheSlot`) and blitted from there while the image is valid.
 *
 * Thread contract. Path and paint functions are pure: they touch only the context and the
 * points they are given, so the UI thread and the worker may both call them (each on its own
 * context). `KT_WireCache` is the process-wide queue and worker: `request`, `dropJobsOf`,
 * `dropJobsOfOwner` and `stopWorker` are called on UI threads; the worker runs the jobs. Two
 * plain Boost mutexes, never one held while taking the other: the queue's (queue, count, worker
 * handle, the job being run) and each slot's `mLock` (its image and busy flag). A third one,
 * taken only on UI threads and only before the queue's, makes starting and stopping the worker
 * one step each, so that two workers never run at once. The worker paints into a software
 * context it makes and owns, and touches nothing but its job's slot; a job carries copies of
 * everything it paints with (points, colour, weight, transparency, shader settings), so later
 * changes on the UI thread do not reach a running job.
 */
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_ViewCompressedImageData.h"
#include "KT_View/KT_Rect.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>

/** Weights (`sWireWeight`) and transparencies (`sWireTransparency`). */
enum KT_WireWeight : int32_t {
    kWireThick = 0,
    kWireSlim = 1,
    kWireLine = 2,
    kWireHair = 3,
    kWireNatural = 4,
    kNumWireWeights = 5
};
enum KT_WireTransparency : int32_t {
    kWireSolid = 0,
    kWireSeeThru = 1,
    kWireXRay = 2,
    kWireGhosted = 3,
    kNumWireTransparencies = 4
};

/** The option texts, in index order ("thick" .. "natural"; "solid" .. "ghosted"). */
extern const char* const kWireWeightNames[kNumWireWeights];
extern const char* const kWireTransparencyNames[kNumWireTransparencies];

/** The four shader settings every target plug shows as properties (0..1). */
struct KT_WireShading {
    float ambientLightOffset = 0.05f;
    float roundness = 0.35f;
    float lightNShadow = 0.35f;
    float highLight = 0.18f;
};

/** Everything a painting reads besides points and colour, copied by value into a job. */
struct KT_WireLook {
    int32_t weight = kWireSlim;
    int32_t transparency = kWireSeeThru;
    KT_WireShading shading;
};

namespace KT_WirePaint {

/** Room of a target plug's path; a source plug keeps half. */
constexpr int32_t kMaxPathPoints = 256;
/** Points of the fill outline buffer. */
constexpr int32_t kOutlineCapacity = 2000;

/** Line width of a weight: 9, 7, 3, 1, 3 (an index outside the table: 7, as "slim"). */
float widthOfWeight(int32_t weight);
/** Alpha of the fill painting for a transparency: 1, 0.5, 0.35, 0.2 (an index outside the
    table: 0.5, as "see thru"). */
float fillAlphaOf(int32_t transparency);

/**
 * The wire from `start` to `end`: 16 to 64 points (0.1 × the distance) on the straight line when
 * both x are equal, else on the quadratic curve that sags below the lower end (control point at
 * most 60 below it and at most one wire length below the upper end), simplified. `out` needs
 * room for 64 points; returns the count.
 */
int32_t computeWirePath(const KT_Point& start, const KT_Point& end, KT_Point* out);
/** Points before simplification of `computeWirePath` for these ends (16 .. 64). */
int32_t wirePathPointCount(const KT_Point& start, const KT_Point& end);

/** floor of the smallest x and y, ceiling of the spans; an empty rectangle for no points. */
KT_Rect getPathBounds(const KT_Point* points, int32_t count);

/** Room around a path that any painting of it reaches: the widest tube's half width, its
    strands' lines and antialiasing. */
constexpr float kPathMargin = 8.f;
/** Rectangles `getPathBands` hands back at most. */
constexpr int32_t kMaxPathBands = 4;

/**
 * Rectangles that together hold every segment's bounds grown by `grow` on each side (so every
 * pixel a painting reaches when `grow` is more than its half width and antialiasing), at most
 * `room` of them: runs of neighbouring segments share one, joined where that adds the least area,
 * so that a long diagonal wire dirties a few thin bands instead of its whole bounding box.
 * Answers the count: 0 for fewer than two points or no room; the grown path bounds alone when a
 * point is not finite or breaks the path.
 */
int32_t getPathBands(const KT_Point* points, int32_t count, float grow, KT_Rect* out, int32_t room);

/**
 * The point range [a, e] whose segments meet `redraw` grown by 20 on every side, one point of
 * margin each way; false when no segment meets it.
 */
bool findVisibleSegments(
    const KT_Point* points, int32_t count, const KT_Rect& redraw, int32_t& a, int32_t& e);

/**
 * Paints the wire with the look's weight and transparency: tube ("thick", "slim") over the
 * segments near `redraw` (all of them when fewer than five), polyline ("line", "hair"), or the
 * unshaded outline fill ("natural").
 */
void paintWire(KT_Context& context, const KT_Point* points, int32_t count, const KT_Colour& colour,
    const KT_Rect& redraw, const KT_WireLook& look);

/**
 * The outline fill of width 0.94 × `width`: lit per pixel by `WireShader` when `shaded`, else
 * three layers (dark body, lighter core moved up-left, thin dark rim). Fewer than 2 points are
 * logged and paint nothing.
 */
void paintWireUsingFillPath(KT_Context& context, const KT_Point* points, int32_t count,
    const KT_Colour& colour, bool shaded, float width, const KT_WireLook& look);

} // namespace KT_WirePaint

/** The per-pixel light of a natural wire: a cylinder lit from (500, 1240) with a highlight. */
class WireShader : public KT_Shader {
public:
    WireShader(const KT_Point* points, int32_t count, float width, const KT_WireShading& shading);
    /** The fill hands positions in device pixels from the origin; a context of another scale
        than 1 sets it here so that they are measured against the path in view units. */
    void setDeviceScale(float scale);
    void shade(const KT_Point& position, KT_Colour& colour) override;

private:
    const KT_Point* mPoints;
    int32_t mCount;
    float mWidth;
    KT_WireShading mShading;
    /** View units a device pixel (1 / the context's scale). */
    float mPositionScale = 1.f;
};

/**
 * A target plug's cached wire: the image the worker fills and the busy flag, under `mLock`.
 * Owned by the plug; the plug calls `KT_WireCache::dropJobsOf` before it goes.
 */
struct KT_WireCacheSlot {
    boost::mutex mLock;
    KT_ViewCompressedImageData mCachedImage;
    bool mCacheBusy = false;

    void setCacheBusy(bool busy);
    bool isCacheBusy();
};

/** One queued painting, copied by value. */
struct PaintWireJob {
    /** The editor the job belongs to (its view manager), only compared. */
    const void* owner = nullptr;
    KT_WireCacheSlot* slot = nullptr;
    int32_t count = 0;
    KT_Point points[KT_WirePaint::kMaxPathPoints];
    KT_Colour colour;
    /** The plug's effect bounds (view units); the image covers them. */
    KT_Rect bounds;
    /** Device pixels per view unit of the editor the image is for. */
    float scale = 1.f;
    float width = 3.f;
    KT_WireLook look;
};

/** The process-wide queue of paint jobs and its worker thread. */
namespace KT_WireCache {

/**
 * Marks the slot busy, starts the worker when none runs (log "start new WireCacheUpdater
 * thread") and appends the job (its slot must be set).
 */
void request(const PaintWireJob& job);
/**
 * Removes the slot's queued jobs and waits until a job of that slot being painted has finished;
 * afterwards the worker no longer touches the slot. Call without holding the slot's lock.
 */
void dropJobsOf(const KT_WireCacheSlot* slot);
/** The same for every job of one editor (its view manager closing). */
void dropJobsOfOwner(const void* owner);
/**
 * Interrupts and joins the worker when it runs (logs "killing wirePaintWorker thread" and
 * "WirePaintWorker killed"); queued jobs stay for the next worker.
 */
void stopWorker();
bool isWorkerRunning();
int32_t getSizeOfPaintWireJobQueue();
/** Paints one job into a context of its own and fills the slot's image (what the worker runs;
    tests call it directly). */
void runPaintWireJob(const PaintWireJob& job);
/**
 * Takes the first queued job (the queue mutex is taken inside). An empty queue logs "Error! the
 * queue is empty. please check this using getSizeOfPaintWireJobQueue before you call this
 * method" and answers an empty job (no slot, no points).
 */
PaintWireJob popPaintWireJob();

} // namespace KT_WireCache
