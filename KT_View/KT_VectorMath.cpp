#include "KT_View/KT_VectorMath.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace KT_VectorMath {

namespace {

KT_Point operator+(const KT_Point& a, const KT_Point& b)
{
    return { a.x + b.x, a.y + b.y };
}

KT_Point operator-(const KT_Point& a, const KT_Point& b)
{
    return { a.x - b.x, a.y - b.y };
}

KT_Point operator*(const KT_Point& a, float s)
{
    return { a.x * s, a.y * s };
}

bool samePoint(const KT_Point& a, const KT_Point& b)
{
    return a.x == b.x && a.y == b.y;
}

float dot(const KT_Point& a, const KT_Point& b)
{
    return a.x * b.x + a.y * b.y;
}

float squaredLength(const KT_Point& v)
{
    return dot(v, v);
}

/** v scaled to `length`; a zero vector stays zero rather than turning into NaN. */
KT_Point scaledTo(const KT_Point& v, float length)
{
    const float l = v.length();
    if (l == 0.f) {
        return {};
    }
    return v * (length / l);
}

/** Turned a quarter to the left (x to y). */
KT_Point leftOf(const KT_Point& v)
{
    return { -v.y, v.x };
}

KT_Point rightOf(const KT_Point& v)
{
    return { v.y, -v.x };
}

/** The left normal of segment a-b at length w. */
KT_Point segmentNormal(const KT_Point& a, const KT_Point& b, float w)
{
    return scaledTo(leftOf(b - a), w);
}

/**
 * The two sides of an outline written at once into one array: the first side from its start
 * upwards, the second from its end downwards, so that neither needs to know the other's length.
 * A point that would meet the other side is dropped.
 */
struct OutlineSides {
    KT_Point* out;
    int32_t capacity;
    int32_t first = 0;
    int32_t second;

    OutlineSides(KT_Point* o, int32_t c)
        : out(o)
        , capacity(c)
        , second(c - 1)
    {
    }

    void addFirst(const KT_Point& p)
    {
        if (first <= second) {
            out[first++] = p;
        }
    }
    void addSecond(const KT_Point& p)
    {
        if (second >= first) {
            out[second--] = p;
        }
    }
    /** Moves the second side down behind the first and returns the total count. */
    int32_t join()
    {
        const int32_t secondCount = capacity - 1 - second;
        std::memmove(out + first, out + second + 1, size_t(secondCount) * sizeof(KT_Point));
        return first + secondCount;
    }
};

/** One side's join at pk between the segments pa-pk and pk-pb, offset by sa and sb. */
template <typename Add>
void addJoin(const KT_Point& pa, const KT_Point& pk, const KT_Point& pb, const KT_Point& sa,
    const KT_Point& sb, float w, Add add)
{
    KT_Point crossing;
    const int32_t kind = intersectLines(pa + sa, pk + sa, pk + sb, pb + sb, crossing);
    if (kind == 0) {
        return;
    }
    // A mitre up to a turn of 120 degrees; beyond, its tip would run far out, so bevel instead.
    if (kind == 1 || squaredLength(sb - sa) <= 3.f * w * w) {
        add(crossing);
        return;
    }
    add(pk + sa);
    add(pk + scaledTo(crossing - pk, w));
    add(pk + sb);
}

float dot3(const KT_Point3D& a, const KT_Point3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

KT_Point3D minus3(const KT_Point3D& a, const KT_Point3D& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

void normalise3(KT_Point3D& v)
{
    const float l = std::sqrt(dot3(v, v));
    if (l != 0.f) {
        v = { v.x / l, v.y / l, v.z / l };
    }
}

/** Twice the signed area of the projected triangle a, b, p. */
float projectedCross(const KT_Point3D& a, const KT_Point3D& b, float x, float y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

} // namespace

int32_t simplifyPath(KT_Point* points, int32_t count, float minDistance, float tolerance)
{
    if (count <= 2) {
        return (count == 2 && samePoint(points[0], points[1])) ? 1 : count;
    }
    const float minDistance2 = minDistance * minDistance;
    // Kept points are written at or below the index read, so the input ahead stays intact.
    int32_t kept = 1;
    int32_t i = 1;
    while (i <= count - 2) {
        const KT_Point last = points[kept - 1];
        const KT_Point here = points[i];
        const KT_Point next = points[i + 1];
        if (samePoint(next, last)) {
            // Out to this point and straight back: neither adds to the drawn line.
            i += 2;
            continue;
        }
        if (squaredLength(here - last) >= minDistance2
            && getDistanceFromPointToLine(here, last, next) >= tolerance) {
            points[kept++] = here;
        }
        ++i;
    }
    const KT_Point end = points[count - 1];
    if (samePoint(points[kept - 1], end)) {
        return kept;
    }
    points[kept++] = end;
    return kept;
}

void outlinePolyline(const KT_Point* points, int32_t count, float halfWidth, KT_Point* out,
    int32_t& capacityInCountOut)
{
    const int32_t capacity = capacityInCountOut;
    capacityInCountOut = 0;
    if (points == nullptr || out == nullptr || count < 2 || capacity <= 0) {
        return;
    }
    const float w = halfWidth;
    const bool closed = samePoint(points[0], points[count - 1]);
    // A closed path continues to its second point so that the join at its start is made as well;
    // that point is read through the index rather than appended to the caller's array.
    const int32_t last = closed ? count : count - 1;
    const auto at = [points, count](int32_t i) { return i == count ? points[1] : points[i]; };

    OutlineSides sides(out, capacity);
    const auto addLeft = [&sides](const KT_Point& p) { sides.addFirst(p); };
    const auto addRight = [&sides](const KT_Point& p) { sides.addSecond(p); };

    if (!closed) {
        const KT_Point n = segmentNormal(points[0], points[1], w);
        addLeft(points[0] + n);
        addRight(points[0] - n);
    }
    for (int32_t k = 1; k < last; ++k) {
        const KT_Point pa = at(k - 1), pk = at(k), pb = at(k + 1);
        const KT_Point na = segmentNormal(pa, pk, w);
        const KT_Point nb = segmentNormal(pk, pb, w);
        addJoin(pa, pk, pb, na, nb, w, addLeft);
        addJoin(pa, pk, pb, na * -1.f, nb * -1.f, w, addRight);
    }
    if (!closed) {
        const KT_Point n = segmentNormal(points[count - 2], points[count - 1], w);
        addLeft(points[count - 1] + n);
        addRight(points[count - 1] - n);
    } else {
        // Two rings of opposite orientation: the non-zero fill leaves the inside open.
        const bool hasLeft = sides.first > 0;
        const bool hasRight = sides.second < capacity - 1;
        const KT_Point firstLeft = hasLeft ? out[0] : KT_Point {};
        const KT_Point firstRight = hasRight ? out[capacity - 1] : KT_Point {};
        if (hasLeft) {
            addLeft(firstLeft);
        }
        addLeft(kPathBreak);
        if (hasRight) {
            addRight(firstRight);
        }
    }
    capacityInCountOut = sides.join();
}

void outLinePath(const KT_Point* points, int32_t count, float offset, int32_t /*flag*/,
    KT_Point* out, int32_t& capacityInCountOut)
{
    // A single point has no direction to outline along; reading a second would run past the path.
    if (points == nullptr || count < 2) {
        KT_STD::debugPrint(
            "outLinePath: a path of %d points has no outline", points == nullptr ? 0 : int(count));
        capacityInCountOut = 0;
        return;
    }
    const int32_t n = count;
    if (out == nullptr || capacityInCountOut < 2 * n + 6) {
        KT_STD::debugPrint("too many points in outline path!");
        capacityInCountOut = 0;
        return;
    }
    const auto s = [offset](const KT_Point& v) { return scaledTo(v, offset); };
    const KT_Point& p0 = points[0];
    const KT_Point& p1 = points[1];
    const KT_Point& pe = points[n - 1];
    const KT_Point& pd = points[n - 2];

    // Start cap: tip, half-way point, left normal ... right normal, half-way point.
    const KT_Point t0 = p0 + s(p0 - p1);
    out[0] = t0;
    out[2] = p0 + s(leftOf(p1 - t0));
    out[1] = p0 + s(rightOf(t0 - out[2]));
    out[2 * n + 4] = p0 + s(rightOf(p1 - t0));
    out[2 * n + 5] = p0 + s(leftOf(t0 - out[2 * n + 4]));

    // Inner vertices: perpendicular to the chord of their neighbours.
    for (int32_t k = 1; k <= n - 2; ++k) {
        const KT_Point chord = points[k + 1] - points[k - 1];
        out[k + 2] = points[k] + s(leftOf(chord));
        out[2 * n + 4 - k] = points[k] + s(rightOf(chord));
    }

    // End cap: left normal, half-way point, tip, half-way point, right normal.
    const KT_Point t1 = pe + s(pe - pd);
    out[n + 1] = pe + s(rightOf(pd - t1));
    out[n + 2] = pe + s(rightOf(out[n + 1] - t1));
    out[n + 3] = t1;
    out[n + 5] = pe + s(leftOf(pd - t1));
    out[n + 4] = pe + s(leftOf(out[n + 5] - t1));

    capacityInCountOut = 2 * n + 6;
}

int32_t intersectLines(
    const KT_Point& a, const KT_Point& b, const KT_Point& c, const KT_Point& d, KT_Point& out)
{
    const float g = (a.y - c.y) * (d.x - c.x) - (a.x - c.x) * (d.y - c.y);
    const float h = (a.y - c.y) * (b.x - a.x) - (a.x - c.x) * (b.y - a.y);
    const float f = (d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y);
    const float eps = 1e-5f;
    if (std::fabs(g) < eps && std::fabs(h) < eps && std::fabs(f) < eps) {
        out = { (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f };
        return 0;
    }
    if (std::fabs(f) >= eps) {
        const float t = g / f;
        const float u = h / f;
        out = a + (b - a) * t;
        return (t >= 0.f && t <= 1.f && u >= 0.f && u <= 1.f) ? 1 : 2;
    }
    out = {};
    return 0;
}

float getShortestVecFromPointToLine(
    const KT_Point& p, const KT_Point& a, const KT_Point& b, KT_Point& outVector)
{
    const KT_Point ab = b - a;
    const float length2 = squaredLength(ab);
    KT_Point nearest = a;
    if (length2 != 0.f) {
        const float t = dot(p - a, ab) / length2;
        if (t > 1.f) {
            nearest = b;
        } else if (t >= 0.f) {
            nearest = a + ab * t;
        }
    }
    outVector = p - nearest;
    return outVector.length();
}

float getDistanceFromPointToLine(const KT_Point& p, const KT_Point& a, const KT_Point& b)
{
    KT_Point v;
    getShortestVecFromPointToLine(p, a, b, v);
    return v.length();
}

void getClosestPathSegmentPoints(
    const KT_Point& p, const KT_Point* path, int32_t count, KT_Point* out, int32_t& outSegmentCount)
{
    outSegmentCount = 0;
    if (path == nullptr) {
        KT_STD::debugPrint("NULL? Why would you do that?!");
        count = 0;
    } else if (count == 0) {
        KT_STD::debugPrint("numberOfPointsInPath = 0? Why would you do that?!");
    } else if (count == 1) {
        // One vertex has no segment beside it; its neighbours would lie past the path.
        KT_STD::debugPrint("getClosestPathSegmentPoints: a path of 1 point has no segment");
        return;
    }
    int32_t nearest = -1;
    float best = FLT_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const float d = (path[i] - p).length();
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0) {
        KT_STD::debugPrint("no points in path found!");
        return;
    }
    const int32_t last = count - 1;
    if (nearest == 0) {
        out[0] = path[0];
        out[1] = path[1];
        outSegmentCount = 1;
    } else if (nearest == last) {
        out[0] = path[last];
        out[1] = path[last - 1];
        outSegmentCount = 1;
    } else {
        out[0] = path[nearest - 1];
        out[1] = path[nearest];
        out[2] = path[nearest + 1];
        out[3] = path[nearest];
        outSegmentCount = 2;
    }
}

int vf_scanLineIntersection(VF x1, VF y1, VF x2, VF y2, float y, VF& outX)
{
    const VF scan(y);
    const VF a = y2 - scan;
    const VF b = y1 - scan;
    // An end on the scan line counts; an edge lying in it (a == b == 0) does not.
    const VF hit = cmpNe(a, b) & cmpLe(a * b, VF());
    const VF x = (x1 - x2) * a / (a - b) + x2;
    // Lanes without a hit may hold 0/0 or x/0: the mask leaves +0 there, never NaN or infinity.
    outX = hit & x;
    return movemask(hit) & 15;
}

float distanceToLine3D(
    const KT_Point3D& point, const KT_Point3D& a, const KT_Point3D& b, KT_Point3D* foot)
{
    const KT_Point3D ab = minus3(b, a);
    const float length2 = dot3(ab, ab);
    const float t = length2 != 0.f ? dot3(minus3(point, a), ab) / length2 : 0.f;
    const KT_Point3D f { a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z };
    if (foot != nullptr) {
        *foot = f;
    }
    const KT_Point3D d = minus3(point, f);
    return std::sqrt(dot3(d, d));
}

triangle::triangle(const KT_Point3D* c0, const KT_Point3D* c1, const KT_Point3D* c2,
    const KT_Point3D* n0, const KT_Point3D* n1, const KT_Point3D* n2)
    : corners { c0, c1, c2 }
    , vertexNormals { n0, n1, n2 }
{
}

bool triangle::hitTest(float x, float y) const
{
    const float e0 = projectedCross(*corners[0], *corners[1], x, y);
    const float e1 = projectedCross(*corners[1], *corners[2], x, y);
    const float e2 = projectedCross(*corners[2], *corners[0], x, y);
    // Inside when the point is on the same side of all three edges, whichever way they run.
    return (e0 >= 0.f && e1 >= 0.f && e2 >= 0.f) || (e0 <= 0.f && e1 <= 0.f && e2 <= 0.f);
}

void triangle::computeNormal()
{
    const KT_Point3D u = minus3(*corners[1], *corners[2]);
    const KT_Point3D v = minus3(*corners[0], *corners[1]);
    KT_Point3D n { u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x };
    normalise3(n);
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
}

cone::cone(const KT_Point3D& apexPoint, float coneRadius, float coneHeight)
    : apex(apexPoint)
    , radius(coneRadius)
    , height(coneHeight)
{
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    for (int32_t k = 0; k < kSegments; ++k) {
        const double angle = 5.0 * k * kDegree;
        ring[k] = { apex.x + radius * float(std::cos(angle)),
            apex.y + radius * float(std::sin(angle)), apex.z - height };
    }
    KT_Point3D& apexNormal = vertexNormals[kSegments];
    for (int32_t k = 0; k < kSegments; ++k) {
        const int32_t next = (k + 1) % kSegments;
        facets[k] = triangle(
            &apex, &ring[k], &ring[next], &apexNormal, &vertexNormals[k], &vertexNormals[next]);
        facets[k].computeNormal();
    }
    for (int32_t k = 0; k < kSegments; ++k) {
        const float* n = facets[k].normal;
        const int32_t next = (k + 1) % kSegments;
        for (KT_Point3D* v : { &apexNormal, &vertexNormals[k], &vertexNormals[next] }) {
            v->x += n[0];
            v->y += n[1];
            v->z += n[2];
        }
    }
    for (KT_Point3D& v : vertexNormals) {
        normalise3(v);
    }
}

const facet* cone::hitTest(float x, float y) const
{
    const float dx = x - apex.x;
    const float dy = y - apex.y;
    if (std::sqrt(dx * dx + dy * dy) > radius) {
        return nullptr;
    }
    for (const triangle& t : facets) {
        if (t.hitTest(x, y)) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace KT_VectorMath
