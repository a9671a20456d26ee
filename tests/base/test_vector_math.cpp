// The editor's path geometry: simplification, the stroke and wire outlines, line intersection,
// nearest segments, the scan-line intersection and the facetted cone.

#include "KT_View/KT_VectorMath.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace KVM = KT_VectorMath;

namespace {

using VmPoints = std::vector<KT_Point>;

std::string vmText(const VmPoints& points)
{
    std::string text;
    for (const KT_Point& p : points) {
        text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    }
    return text;
}

bool vmNear(const KT_Point& a, const KT_Point& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

bool vmSame(const VmPoints& a, const VmPoints& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!vmNear(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

float vmDistance(const KT_Point& a, const KT_Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

/** Winding number of p around the contours of a point list (contours split by kPathBreak). */
int vmWinding(const VmPoints& polygon, const KT_Point& p)
{
    int winding = 0;
    size_t start = 0;
    while (start < polygon.size()) {
        size_t end = start;
        while (end < polygon.size() && !isPathBreak(polygon[end])) {
            ++end;
        }
        for (size_t i = start; i + 1 < end; ++i) {
            const KT_Point& a = polygon[i];
            const KT_Point& b = polygon[i + 1];
            const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && side > 0.f) {
                ++winding;
            } else if (a.y > p.y && b.y <= p.y && side < 0.f) {
                --winding;
            }
        }
        start = end + 1;
    }
    return winding;
}

struct SimplifyCase {
    const char* name;
    VmPoints input;
    float minDistance;
    float tolerance;
    VmPoints expected;
};

std::ostream& operator<<(std::ostream& out, const SimplifyCase& c)
{
    return out << c.name;
}

const SimplifyCase kSimplifyCases[] = {
    { "a spike and back to the start", { { 0, 0 }, { 1, 0 }, { 0, 0 } }, 0.3f, 0.05f,
        { { 0, 0 } } },
    { "three collinear points", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, 0.3f, 0.05f,
        { { 0, 0 }, { 2, 0 } } },
    { "two equal points", { { 3, 4 }, { 3, 4 } }, 0.3f, 0.05f, { { 3, 4 } } },
    { "two different points", { { 3, 4 }, { 5, 4 } }, 0.3f, 0.05f, { { 3, 4 }, { 5, 4 } } },
    { "a corner stays", { { 0, 0 }, { 1, 0 }, { 1, 1 } }, 0.3f, 0.05f,
        { { 0, 0 }, { 1, 0 }, { 1, 1 } } },
    { "a point too near the last kept one", { { 0, 0 }, { 0.1f, 0.1f }, { 2, 1 } }, 0.3f, 0.05f,
        { { 0, 0 }, { 2, 1 } } },
    // The repeated end lies on the segment to itself and goes; the end point is not doubled.
    { "a repeated end point", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 1 } }, 0.3f, 0.05f,
        { { 0, 0 }, { 1, 0 }, { 1, 1 } } },
    // Out to (3, 1) and straight back to (2, 1): both leave.
    { "a spike inside the path", { { 0, 0 }, { 2, 1 }, { 3, 1 }, { 2, 1 }, { 4, 0 } }, 0.3f,
        0.05f, { { 0, 0 }, { 2, 1 }, { 4, 0 } } },
    { "within the tolerance of the line", { { 0, 0 }, { 1, 0.04f }, { 2, 0 } }, 0.3f, 0.05f,
        { { 0, 0 }, { 2, 0 } } },
    { "outside the tolerance of the line", { { 0, 0 }, { 1, 0.06f }, { 2, 0 } }, 0.3f, 0.05f,
        { { 0, 0 }, { 1, 0.06f }, { 2, 0 } } },
};

struct IntersectCase {
    const char* name;
    KT_Point a, b, c, d;
    int32_t result;
    KT_Point crossing;
};

std::ostream& operator<<(std::ostream& out, const IntersectCase& c)
{
    return out << c.name;
}

const IntersectCase kIntersectCases[] = {
    { "segments crossing", { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, 1, { 1, 1 } },
    { "crossing at an end", { 0, 0 }, { 2, 0 }, { 2, -1 }, { 2, 1 }, 1, { 2, 0 } },
    { "lines crossing beyond the segments", { 0, 0 }, { 1, 0 }, { 3, -1 }, { 3, 1 }, 2,
        { 3, 0 } },
    { "parallel lines", { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, 0, { 0, 0 } },
    { "one line twice", { 0, 0 }, { 2, 0 }, { 5, 0 }, { 7, 0 }, 0, { 1, 0 } },
};

struct ShortestCase {
    const char* name;
    KT_Point p, a, b;
    KT_Point vector;
};

std::ostream& operator<<(std::ostream& out, const ShortestCase& c)
{
    return out << c.name;
}

const ShortestCase kShortestCases[] = {
    { "beside the segment", { 2, 3 }, { 0, 0 }, { 4, 0 }, { 0, 3 } },
    { "beyond the end", { 7, 4 }, { 0, 0 }, { 4, 0 }, { 3, 4 } },
    { "before the start", { -3, -4 }, { 0, 0 }, { 4, 0 }, { -3, -4 } },
    { "on the segment", { 1, 0 }, { 0, 0 }, { 4, 0 }, { 0, 0 } },
    { "a segment of one point", { 4, 5 }, { 1, 1 }, { 1, 1 }, { 3, 4 } },
};

struct ClosestCase {
    const char* name;
    KT_Point p;
    int32_t segments;
    VmPoints expected;
};

std::ostream& operator<<(std::ostream& out, const ClosestCase& c)
{
    return out << c.name;
}

const VmPoints kClosestPath = { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }, { 40, 0 } };

const ClosestCase kClosestCases[] = {
    { "the first vertex", { -5, 3 }, 1, { { 0, 0 }, { 10, 0 } } },
    { "the last vertex", { 41, -2 }, 1, { { 40, 0 }, { 30, 0 } } },
    { "the middle vertex", { 21, 5 }, 2, { { 10, 0 }, { 20, 0 }, { 30, 0 }, { 20, 0 } } },
    // Halfway between vertices 1 and 2: the first of the two wins.
    { "equally near two vertices", { 15, 1 }, 2, { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 10, 0 } } },
};

struct ShortPathCase {
    const char* name;
    bool nullPath;
    int32_t count;
    const char* logLine;
};

std::ostream& operator<<(std::ostream& out, const ShortPathCase& c)
{
    return out << c.name;
}

// Paths with no segment: nothing comes back and the misuse is logged.
const ShortPathCase kShortPathCases[] = {
    { "a missing path", true, 5, "NULL? Why would you do that?!" },
    { "no points", false, 0, "numberOfPointsInPath = 0? Why would you do that?!" },
    { "a negative count", false, -3, "no points in path found!" },
    { "one point", false, 1, "a path of 1 point has no segment" },
};

struct ScanCase {
    const char* name;
    float x1[4], y1[4], x2[4], y2[4];
    float scanY;
    int mask;
    float x[4];
};

std::ostream& operator<<(std::ostream& out, const ScanCase& c)
{
    return out << c.name;
}

const ScanCase kScanCases[] = {
    // Crossing, lying in the line (0/0), level off it (x/0), ending on it.
    { "edges at the line", { 0, 5, 1, 2 }, { 1, 3, 1, -4 }, { 2, -5, 9, 6 }, { 5, 3, 1, 3 }, 3.f,
        1 + 8, { 1, 0, 0, 6 } },
    // Starting on the line from below and from above, crossing downwards, wholly below.
    { "edges from the line", { 4, -4, 0, 7 }, { 0, 0, 5, -9 }, { 9, 9, 10, 8 }, { -6, 6, -5, -1 },
        0.f, 1 + 2 + 4, { 4, -4, 5, 0 } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(PathGeometry)

BOOST_DATA_TEST_CASE(simplifying_keeps_the_ends_and_drops_what_adds_nothing, kSimplifyCases, c)
{
    VmPoints points = c.input;
    const int32_t count = KVM::simplifyPath(
        points.data(), int32_t(points.size()), c.minDistance, c.tolerance);
    points.resize(size_t(count));
    BOOST_TEST(vmSame(points, c.expected), vmText(points) << "expected " << vmText(c.expected));
}

BOOST_DATA_TEST_CASE(two_lines_cross_inside_beyond_or_not_at_all, kIntersectCases, c)
{
    KT_Point crossing { 99, 99 };
    BOOST_TEST(KVM::intersectLines(c.a, c.b, c.c, c.d, crossing) == c.result);
    BOOST_TEST(vmNear(crossing, c.crossing), crossing.x << ", " << crossing.y);
}

BOOST_DATA_TEST_CASE(the_shortest_vector_points_from_the_segment_to_the_point, kShortestCases, c)
{
    KT_Point v;
    const float length = KVM::getShortestVecFromPointToLine(c.p, c.a, c.b, v);
    BOOST_TEST(vmNear(v, c.vector), v.x << ", " << v.y);
    BOOST_TEST(length == c.vector.length());
    BOOST_TEST(KVM::getDistanceFromPointToLine(c.p, c.a, c.b) == c.vector.length());
}

BOOST_DATA_TEST_CASE(the_segments_beside_the_nearest_vertex_come_back, kClosestCases, c)
{
    KT_Point out[4];
    int32_t segments = -1;
    KVM::getClosestPathSegmentPoints(c.p, kClosestPath.data(), 5, out, segments);
    BOOST_TEST_REQUIRE(segments == c.segments);
    const VmPoints found(out, out + 2 * segments);
    BOOST_TEST(vmSame(found, c.expected), vmText(found) << "expected " << vmText(c.expected));
}

BOOST_DATA_TEST_CASE(a_path_without_a_segment_gives_none, kShortPathCases, c)
{
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    KT_Point out[4] = { { 7, 7 }, { 7, 7 }, { 7, 7 }, { 7, 7 } };
    int32_t segments = -1;
    KVM::getClosestPathSegmentPoints(
        KT_Point { 1, 1 }, c.nullPath ? nullptr : kClosestPath.data(), c.count, out, segments);
    BOOST_TEST(segments == 0);
    BOOST_TEST(log.contains(c.logLine), log.text());
    for (const KT_Point& p : out) {
        BOOST_TEST(vmNear(p, KT_Point { 7, 7 }));
    }
}

BOOST_DATA_TEST_CASE(scan_line_hits_mask_their_lanes, kScanCases, c)
{
    VF x(-1.f);
    const int mask = KVM::vf_scanLineIntersection(
        VF::loadu(c.x1), VF::loadu(c.y1), VF::loadu(c.x2), VF::loadu(c.y2), c.scanY, x);
    BOOST_TEST(mask == c.mask);
    for (int lane = 0; lane < 4; ++lane) {
        BOOST_TEST(std::fabs(x[lane] - c.x[lane]) <= 1e-5f, "lane " << lane << ": " << x[lane]);
        // Lanes without a hit hold +0, never the NaN or infinity of their division.
        if ((c.mask & (1 << lane)) == 0) {
            BOOST_TEST(!std::signbit(x[lane]), "lane " << lane);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_two_point_wire_outline_has_ten_points_around_it)
{
    const KT_Point path[2] = { { 0, 0 }, { 4, 0 } };
    KT_Point out[16];
    int32_t count = 16;
    KVM::outLinePath(path, 2, 1.f, 0, out, count);
    BOOST_TEST_REQUIRE(count == 10);
    const float h = std::sqrt(0.5f);
    // Behind the start, round the left side, ahead of the end, back along the right side.
    const VmPoints expected = { { -1, 0 }, { -h, h }, { 0, 1 }, { 4, 1 }, { 4 + h, h }, { 5, 0 },
        { 4 + h, -h }, { 4, -1 }, { 0, -1 }, { -h, -h } };
    const VmPoints found(out, out + count);
    BOOST_TEST(vmSame(found, expected), vmText(found));
}

BOOST_AUTO_TEST_CASE(every_wire_outline_point_lies_at_the_offset_from_its_vertex)
{
    const KT_Point path[4] = { { 0, 0 }, { 30, 10 }, { 40, 50 }, { 10, 60 } };
    KT_Point out[14];
    int32_t count = 14;
    KVM::outLinePath(path, 4, 2.5f, 0, out, count);
    BOOST_TEST_REQUIRE(count == 14);
    // Index to vertex: the start cap, the left side, the end cap, the right side backwards.
    const int owner[14] = { 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 2, 1, 0, 0 };
    for (int i = 0; i < count; ++i) {
        BOOST_TEST(std::fabs(vmDistance(out[i], path[owner[i]]) - 2.5f) <= 1e-4f, "point " << i);
    }
}

BOOST_AUTO_TEST_CASE(a_wire_outline_needs_room_and_a_segment)
{
    const KT_Point path[5] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } };
    struct {
        const KT_Point* points;
        int32_t count;
        int32_t capacity;
        const char* logLine;
    } const cases[] = {
        { path, 5, 15, "too many points in outline path!" },
        { path, 1, 100, "outLinePath: a path of 1 points has no outline" },
        { path, 0, 100, "outLinePath: a path of 0 points has no outline" },
        { nullptr, 5, 100, "outLinePath: a path of 0 points has no outline" },
    };
    for (const auto& c : cases) {
        ZarnTest::LogCountScope counts;
        ZarnTest::LogCapture log;
        KT_Point out[100];
        for (KT_Point& p : out) {
            p = { 7, 7 };
        }
        int32_t count = c.capacity;
        KVM::outLinePath(c.points, c.count, 1.f, 0, out, count);
        BOOST_TEST(count == 0);
        BOOST_TEST(log.contains(c.logLine), log.text());
        BOOST_TEST(vmNear(out[0], KT_Point { 7, 7 }));
    }
    // Exactly the room it needs is enough.
    KT_Point out[16];
    int32_t count = 16;
    KVM::outLinePath(path, 5, 1.f, 0, out, count);
    BOOST_TEST(count == 16);
}

BOOST_AUTO_TEST_CASE(an_open_stroke_outline_has_butt_ends_and_bevels_sharp_turns)
{
    const KT_Point line[2] = { { 0, 0 }, { 10, 0 } };
    KT_Point out[64];
    int32_t count = 64;
    KVM::outlinePolyline(line, 2, 1.f, out, count);
    const VmPoints straight(out, out + count);
    const VmPoints rectangle = { { 0, 1 }, { 10, 1 }, { 10, -1 }, { 0, -1 } };
    BOOST_TEST(vmSame(straight, rectangle), vmText(straight));

    // A right angle is mitred on both sides: one point each.
    const KT_Point corner[3] = { { 0, 0 }, { 10, 0 }, { 10, 10 } };
    count = 64;
    KVM::outlinePolyline(corner, 3, 1.f, out, count);
    const VmPoints mitred(out, out + count);
    const VmPoints expectedMitre
        = { { 0, 1 }, { 9, 1 }, { 9, 10 }, { 11, 10 }, { 11, -1 }, { 0, -1 } };
    BOOST_TEST(vmSame(mitred, expectedMitre), vmText(mitred));

    // Turning back at 150 degrees: the inner side keeps its crossing, the outer is bevelled.
    const float c = std::cos(3.14159265f * 150.f / 180.f), s = std::sin(3.14159265f * 150.f / 180.f);
    const KT_Point hairpin[3] = { { 0, 0 }, { 10, 0 }, { 10 + 10 * c, 10 * s } };
    count = 64;
    KVM::outlinePolyline(hairpin, 3, 1.f, out, count);
    BOOST_TEST(count == 2 + 1 + 3 + 2);
    // The bevel's middle point lies the half width from the corner.
    bool middleFound = false;
    for (int i = 0; i < count; ++i) {
        middleFound = middleFound
            || (std::fabs(vmDistance(out[i], hairpin[1]) - 1.f) <= 1e-4f && out[i].x > 10.7f);
    }
    BOOST_TEST(middleFound, vmText(VmPoints(out, out + count)));

    // A capacity too small for the outline: nothing past it is written.
    KT_Point small[6];
    for (KT_Point& p : small) {
        p = { 7, 7 };
    }
    count = 3;
    KVM::outlinePolyline(hairpin, 3, 1.f, small, count);
    BOOST_TEST(count == 3);
    BOOST_TEST(vmNear(small[3], KT_Point { 7, 7 }));
}

BOOST_AUTO_TEST_CASE(a_closed_square_strokes_to_a_ring)
{
    const KT_Point square[5] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } };
    KT_Point out[64];
    int32_t count = 64;
    KVM::outlinePolyline(square, 5, 1.f, out, count);
    const VmPoints outline(out, out + count);
    BOOST_TEST_REQUIRE(count == 11, vmText(outline));
    BOOST_TEST(isPathBreak(outline[5]));
    // Each contour is closed.
    BOOST_TEST(vmNear(outline[0], outline[4]));
    BOOST_TEST(vmNear(outline[6], outline[10]));

    struct {
        KT_Point p;
        int winding;
    } const probes[] = {
        { { 5, 5 }, 0 }, // the hole
        { { 5, 0.5f }, 1 }, // inside the band
        { { -0.5f, 5 }, 1 },
        { { 10.5f, 10.5f }, 1 },
        { { 5, -2 }, 0 }, // outside
        { { 12, 5 }, 0 },
    };
    for (const auto& probe : probes) {
        BOOST_TEST(std::abs(vmWinding(outline, probe.p)) == probe.winding,
            probe.p.x << ", " << probe.p.y);
    }
}

BOOST_AUTO_TEST_CASE(an_outline_of_fewer_than_two_points_is_empty)
{
    const KT_Point one[1] = { { 3, 3 } };
    KT_Point out[8];
    int32_t count = 8;
    KVM::outlinePolyline(one, 1, 1.f, out, count);
    BOOST_TEST(count == 0);
}

BOOST_AUTO_TEST_CASE(distance_to_a_line_in_space)
{
    struct {
        KVM::KT_Point3D point, a, b;
        float distance;
        KVM::KT_Point3D foot;
    } const cases[] = {
        { { 1, 2, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, 2.f, { 1, 0, 0 } },
        // The line runs on past the points given.
        { { 5, 0, 3 }, { 0, 0, 0 }, { 1, 0, 0 }, 3.f, { 5, 0, 0 } },
        { { 3, 4, 7 }, { 0, 0, 7 }, { 0, 0, 7 }, 5.f, { 0, 0, 7 } },
    };
    for (const auto& c : cases) {
        KVM::KT_Point3D foot { 99, 99, 99 };
        BOOST_TEST(std::fabs(KVM::distanceToLine3D(c.point, c.a, c.b, &foot) - c.distance) <= 1e-5f);
        BOOST_TEST(std::fabs(foot.x - c.foot.x) + std::fabs(foot.y - c.foot.y)
                + std::fabs(foot.z - c.foot.z)
            <= 1e-5f);
        BOOST_TEST(KVM::distanceToLine3D(c.point, c.a, c.b, nullptr) == c.distance);
    }
}

BOOST_AUTO_TEST_CASE(a_cone_is_hit_facet_by_facet_within_its_radius)
{
    KVM::cone shape(KVM::KT_Point3D { 50, 40, 10 }, 20.f, 30.f);
    BOOST_TEST(shape.ring[72].x == 0.f);
    BOOST_TEST(std::fabs(shape.ring[18].x - 50.f) <= 1e-4f); // 90 degrees
    BOOST_TEST(std::fabs(shape.ring[18].y - 60.f) <= 1e-4f);
    BOOST_TEST(shape.ring[18].z == -20.f);

    // 12.5 degrees lies between ring points 2 and 3.
    const float angle = 12.5f * 3.14159265f / 180.f;
    const KVM::facet* hit = shape.hitTest(50 + 10 * std::cos(angle), 40 + 10 * std::sin(angle));
    BOOST_TEST(hit == &shape.facets[2]);
    BOOST_TEST_REQUIRE(hit != nullptr);
    BOOST_TEST(hit->cornerCount() == 3);
    BOOST_TEST(&hit->corner(1) == &shape.ring[2]);
    // The last facet closes the ring.
    BOOST_TEST(shape.hitTest(50 + 10 * std::cos(-0.02f), 40 + 10 * std::sin(-0.02f))
        == &shape.facets[71]);

    for (const KVM::KT_Point3D& n : shape.vertexNormals) {
        BOOST_TEST(std::fabs(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) - 1.f) <= 1e-5f);
    }
    // The apex's normal sums faces all round: only its z remains.
    BOOST_TEST(std::fabs(shape.vertexNormals[72].x) <= 1e-5f);
    BOOST_TEST(std::fabs(std::fabs(shape.vertexNormals[72].z) - 1.f) <= 1e-5f);
    const KVM::KT_PrimitiveExtra extra = shape.getExtra();
    for (float v : extra.values) {
        BOOST_TEST(v == 0.f);
    }

    // Outside the radius the facets are not asked, even one stretched out to the point.
    BOOST_TEST(shape.hitTest(75.f, 40.f) == nullptr);
    shape.ring[0] = { 100, 40, -20 };
    shape.ring[1] = { 100, 45, -20 };
    BOOST_TEST(shape.facets[0].hitTest(75.f, 40.2f));
    BOOST_TEST(shape.hitTest(75.f, 40.2f) == nullptr);
}

BOOST_AUTO_TEST_CASE(a_triangle_holds_its_projection_edges_included)
{
    const KVM::KT_Point3D a { 0, 0, 5 }, b { 10, 0, -3 }, c { 0, 10, 1 }, n;
    const KVM::triangle clockwise(&a, &b, &c, &n, &n, &n);
    const KVM::triangle anticlockwise(&a, &c, &b, &n, &n, &n);
    struct {
        float x, y;
        bool inside;
    } const probes[] = { { 2, 2, true }, { 5, 5, true }, { 0, 0, true }, { 5, 0, true },
        { 6, 6, false }, { -0.1f, 5, false }, { 5, -0.1f, false } };
    for (const auto& p : probes) {
        BOOST_TEST(clockwise.hitTest(p.x, p.y) == p.inside, p.x << ", " << p.y);
        BOOST_TEST(anticlockwise.hitTest(p.x, p.y) == p.inside, p.x << ", " << p.y);
    }
}

BOOST_AUTO_TEST_SUITE_END()
