#pragma once
/**
 * `SplineContainer`: the curves of the spline editors, each a run of cubic Bézier segments laid
 * end to end along x from x = 0, with y in [0, 1], kept in a fixed array of 1024 segment slots.
 *
 * Curve 0 begins at slot 0; every later curve begins right after the segment that ends the one
 * before it (`kEndOfCurve`). The first free slot carries `kEndOfData`. A new container holds no
 * curve. The container lives in memory only and is copied by plain assignment.
 *
 * Lookups scan from slot 0; insertions and removals move the slots above the change. A curve
 * number that does not exist is logged by `getCurve` and the other operations then read no slot:
 * counts and lengths answer 0, positions -1, changes are refused. An insertion that does not fit
 * into the free slots is logged and refused, leaving the container as it was.
 *
 * Thread contract: a container belongs to one editor and is used on its thread only; nothing here
 * allocates, locks or throws.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

/** One cubic segment: `start`, its handle `knot1`, the handle `knot2` of `end`, and `end`. */
struct SplineSegment {
    enum Type : uint8_t { kLine = 0, kQuadric = 1, kCubic = 2 };
    /** The low three bits of `flags`. */
    static constexpr uint8_t kTypeMask = 0x07;
    /** This segment is the last of its curve. */
    static constexpr uint8_t kEndOfCurve = 0x40;
    /** This slot is the first free one. */
    static constexpr uint8_t kEndOfData = 0x80;
    /** Selection marks of the editors. */
    static constexpr uint8_t kStartSelected = 0x01;
    static constexpr uint8_t kEndSelected = 0x02;

    KT_Point start;
    KT_Point knot1;
    KT_Point knot2;
    KT_Point end;
    uint8_t flags = 0;
    /** A position in the curve before this one, kept current by `insertSegments`. */
    uint16_t link = 0;
    uint8_t selection = 0;

    uint8_t type() const { return flags & kTypeMask; }
    bool endOfCurve() const { return (flags & kEndOfCurve) != 0; }
    bool endOfData() const { return (flags & kEndOfData) != 0; }

    /** The point of the cubic at t. */
    KT_Point getPoint(float t) const;
    /** x(t) and dx/dt of the cubic. */
    void getXAndSlope(float t, float& x, float& slope) const;
    /**
     * The t at which x(t) = x, by Newton steps from `guess` (when > 0) or from the linear
     * estimate: 0 and 1 exactly at the segment's own end x values; at most 20 steps. A flat slope
     * or a segment without width ends the search at the last t, held in [0, 1].
     */
    float solveTForX(float x, float guess) const;
    /** The two halves at t; both carry this segment's flags, link and selection. */
    void split(float t, SplineSegment& left, SplineSegment& right) const;
    /** Moves the segment in x so that `start` lands on p; a change in y re-shapes it. */
    void moveStartTo(const KT_Point& p);
    /** Limits the four y values to [0, 1]. */
    void clampY();
    /** `clampY`, then the knots in the shape of the type: thirds of the chord for a line, one
     * shared knot for a quadric, knots inside [start.x, end.x] otherwise. */
    void applyType();

    /** Evaluations made by the most recent `solveTForX` (21 when its step limit ended it). */
    static int32_t lastSolveEvaluations();
};

class SplineContainer {
public:
    static constexpr int32_t kMaxSegments = 1024;

    int32_t maxSegments = kMaxSegments;
    SplineSegment segments[kMaxSegments];

    SplineContainer();

    /** Index of the first free slot; 1024 when every slot is used. */
    int32_t segmentsUsed() const;
    int32_t getNumCurves() const;
    /** Slot of the first segment of curve n; -1 (logged) when there is no such curve. */
    int32_t getCurve(int32_t n) const;
    /** Segments of curve n; without an end mark (logged) those up to the last slot. */
    int32_t getNumSegments(int32_t n) const;
    /** Slot of segment i of curve n. */
    int32_t getSegment(int32_t n, int32_t i) const;
    /** `end.x` of the last segment of curve n. */
    float getLength(int32_t n) const;
    /** All bits of mask (`kStartSelected`, `kEndSelected`) are set on segment i of curve n. */
    bool isPointSelected(int32_t n, int32_t i, uint8_t mask) const;
    int32_t countSelectedPoints(int32_t n) const;

    /**
     * Inserts a curve of `inNumSegments` segments copied from `source` in front of curve n (n equal
     * to the number of curves appends it). Returns false, changing nothing, when it does not fit.
     */
    bool insertCurve(int32_t n, const SplineSegment* source, int32_t inNumSegments);
    /**
     * Inserts `inNumSegments` segments copied from `source` into curve n in front of its segment
     * `position` (the number of its segments appends them). Returns false, changing nothing, when
     * they do not fit or the curve or position does not exist.
     */
    bool insertSegments(
        int32_t n, int32_t position, const SplineSegment* source, int32_t inNumSegments);
    /**
     * Removes point p of curve n (0 its start, p its segment p - 1's end). The curve keeps its
     * length: its start goes only with a first segment of zero width, its end only with a last
     * one. Returns false, changing nothing, when refused.
     */
    bool removePoint(int32_t n, int32_t p);
    /** Every curve from x = 0, every segment starting where the one before it ends. */
    void chainSegments();
    /**
     * True when every used segment obeys the editors' rules (curves from x = 0, chained, x in
     * order inside a segment, knots in the shape of the type); else false after one log line
     * naming the first broken rule.
     */
    bool integrityCheck() const;

private:
    /** Slot of the first end mark at or after `first`; -1 when none follows. */
    int32_t lastSlotOf(int32_t first) const;
    void shiftUp(int32_t from, int32_t count);
    void copyIn(int32_t at, const SplineSegment* source, int32_t count);
    void removeSlot(int32_t slot);
};

/**
 * Fills the first n segments with one straight line of the given width from `startHeight` to
 * `endHeight`, starting at the `start.x` that segment 0 holds; knots at the thirds of each chord.
 * Only the points are written.
 */
void makeEvenLine(
    float startHeight, float endHeight, float width, SplineSegment* segments, int32_t n);
