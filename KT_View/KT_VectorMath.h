#pragma once
/**
 * Two-dimensional path geometry of the editor: simplification of point lists, the outline polygons
 * of thick polylines (the joined outline a stroke fills, and the capped outline of modulation
 * wires), nearest-segment queries for hit-testing wires, the four-lane scan-line intersection of
 * the polygon rasteriser, and a small three-dimensional cone of triangle facets for lit, clickable
 * cones in composite views.
 *
 * Everything works on caller-owned arrays and allocates nothing; paths are arrays of `KT_Point`
 * with a count, contours separated by `kPathBreak`.
 *
 * Thread contract: pure computations, any thread. Only the diagnostics for misuse (empty paths,
 * too small outline buffers) write the log, so the audio thread must not call those paths.
 */
#include "KT_View/KT_Rect.h"
#include "KantilFrame/Math/KT_VF.h"

#include <cstdint>

namespace KT_VectorMath {

/**
 * Simplifies the path in place and returns the new count: drops a point nearer than
 * `minDistance` to the last kept point or within `tolerance` of the line to its successor, and
 * both points of a spike that goes out and straight back. The first and the last point stay
 * (a last point equal to the last kept one is not repeated).
 */
int32_t simplifyPath(KT_Point* points, int32_t count, float minDistance, float tolerance);

/**
 * The polygon that fills a polyline stroked `halfWidth` to either side. An open path gives one
 * contour with butt ends; a closed path (first point equals last) gives the outer and the inner
 * edge as two contours of opposite orientation separated by `kPathBreak`, for the non-zero rule.
 * Joins are mitred up to a turn of 120 degrees and bevelled (with a middle point) beyond.
 * `capacityInCountOut` holds the room of `out` and receives the points written; points that
 * would not fit are left out. Fewer than 2 points give no outline.
 */
void outlinePolyline(const KT_Point* points, int32_t count, float halfWidth, KT_Point* out,
    int32_t& capacityInCountOut);

/**
 * The capped outline of an open path at distance `offset`: 2 * count + 6 points, every one at
 * `offset` from the vertex it belongs to. Index 0 is the tip behind the start, 2 .. count + 1 the
 * left side, count + 3 the tip ahead of the end, count + 5 .. 2 * count + 4 the right side
 * backwards; each end has a five-point cap. `flag` is unused. `capacityInCountOut` holds the
 * room of `out` and receives the points written: 0 (and a log line) when the room is too small
 * or the path has fewer than 2 points.
 */
void outLinePath(const KT_Point* points, int32_t count, float offset, int32_t flag, KT_Point* out,
    int32_t& capacityInCountOut);

/**
 * Intersects the line through a and b with the line through c and d. Returns 1 when the
 * segments cross (out is the crossing), 2 when only the lines do (out is the crossing of the
 * lines), 0 for coincident lines (out is the middle of a-b) and for parallel ones (out is 0, 0).
 */
int32_t intersectLines(
    const KT_Point& a, const KT_Point& b, const KT_Point& c, const KT_Point& d, KT_Point& out);

/**
 * The vector from the nearest point of segment a-b to p (it points from the segment to p); a
 * segment of one point measures from that point. Returns the vector's length.
 */
float getShortestVecFromPointToLine(
    const KT_Point& p, const KT_Point& a, const KT_Point& b, KT_Point& outVector);

/** The distance from p to segment a-b. */
float getDistanceFromPointToLine(const KT_Point& p, const KT_Point& a, const KT_Point& b);

/**
 * The path segments beside the vertex nearest to p (the first of equally near ones), written as
 * point pairs from the far end to that vertex: one segment for the first or the last vertex, two
 * otherwise, so `out` holds 4 points. `outSegmentCount` receives 1 or 2; 0 (and a log line) for a
 * missing path or one of fewer than 2 points.
 */
void getClosestPathSegmentPoints(const KT_Point& p, const KT_Point* path, int32_t count,
    KT_Point* out, int32_t& outSegmentCount);

/**
 * Intersections of the scan line at height y with four edges (x1, y1) - (x2, y2), one a lane.
 * An edge hits when it reaches the scan line or crosses it; an edge lying in it does not. Lanes
 * that hit give the crossing x in `outX`, the others +0. Returns the hit mask, bit i for lane i.
 */
int vf_scanLineIntersection(VF x1, VF y1, VF x2, VF y2, float y, VF& outX);

/** A point of three-dimensional space. */
struct KT_Point3D {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
};

/**
 * The distance of `point` from the infinite line through a and b; `foot`, when given, receives
 * the nearest point of that line. A line of one point measures from that point.
 */
float distanceToLine3D(
    const KT_Point3D& point, const KT_Point3D& a, const KT_Point3D& b, KT_Point3D* foot);

/** A face of a primitive: hit-tested in the view plane by its projection. */
class facet {
public:
    virtual ~facet() = default;
    /** The two-dimensional point lies in the face's projection onto the view plane. */
    virtual bool hitTest(float x, float y) const = 0;
    virtual int32_t cornerCount() const = 0;
    /** Corner i (0 .. cornerCount() - 1). */
    virtual const KT_Point3D& corner(int32_t i) const = 0;
    /** Recomputes the face normal from the corners. */
    virtual void computeNormal() = 0;
};

/** A facet of three corners and their vertex normals, all owned by the primitive. */
class triangle : public facet {
public:
    triangle() = default;
    triangle(const KT_Point3D* c0, const KT_Point3D* c1, const KT_Point3D* c2, const KT_Point3D* n0,
        const KT_Point3D* n1, const KT_Point3D* n2);

    /** Inside the projected triangle, edges included, whatever its orientation. */
    bool hitTest(float x, float y) const override;
    int32_t cornerCount() const override { return 3; }
    const KT_Point3D& corner(int32_t i) const override { return *corners[i]; }
    /** The normalised (P1 - P2) x (P0 - P1) of the corners P0, P1, P2. */
    void computeNormal() override;

    float normal[3] = { 0.f, 0.f, 0.f };
    const KT_Point3D* corners[3] = { nullptr, nullptr, nullptr };
    const KT_Point3D* vertexNormals[3] = { nullptr, nullptr, nullptr };
};

/** What a primitive carries besides its facets. */
struct KT_PrimitiveExtra {
    float values[4] = { 0.f, 0.f, 0.f, 0.f };
};

/** A solid made of facets. */
class primitive {
public:
    virtual ~primitive() = default;
    virtual KT_PrimitiveExtra getExtra() const = 0;
    /** The first facet whose projection holds the point, or null. */
    virtual const facet* hitTest(float x, float y) const = 0;
};

/**
 * A cone with its apex at (cx, cy, cz), opening downwards in z to a circle of `radius` at
 * cz - height: 72 ring points 5 degrees apart and 72 triangle facets from the apex, with face
 * normals and vertex normals (ring vertex k at index k, the apex at 72) for lighting. The facets
 * point into the cone's own arrays, so a cone is not copied.
 */
class cone : public primitive {
public:
    static constexpr int32_t kSegments = 72;

    cone(const KT_Point3D& apex, float radius, float height);
    cone(const cone&) = delete;
    cone& operator=(const cone&) = delete;

    /** Nothing extra: an all-zero record. */
    KT_PrimitiveExtra getExtra() const override { return {}; }
    /** Null outside the radius around the apex, without testing the facets. */
    const facet* hitTest(float x, float y) const override;

    KT_Point3D apex;
    float radius = 0.f;
    float height = 0.f;
    KT_Point3D ring[kSegments + 1]; // the last entry stays zero
    triangle facets[kSegments];
    KT_Point3D vertexNormals[kSegments + 1];
};

} // namespace KT_VectorMath
