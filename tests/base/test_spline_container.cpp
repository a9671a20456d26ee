// The spline container of the curve editors: counting and inserting curves and segments, the
// chain after an insertion, removing points, the segment arithmetic, the integrity check, the
// even line, and what happens at the capacity and with curves that do not exist.

#include "KT_View/Controls/SplineContainer.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace SplineContainerCases {

using Curve = std::vector<SplineSegment>;

SplineSegment segmentOf(KT_Point start, KT_Point knot1, KT_Point knot2, KT_Point end, uint8_t type)
{
    SplineSegment s;
    s.start = start;
    s.knot1 = knot1;
    s.knot2 = knot2;
    s.end = end;
    s.flags = type;
    return s;
}

// A straight segment with its knots at the thirds of the chord.
SplineSegment lineOf(KT_Point start, KT_Point end)
{
    SplineSegment s;
    s.start = start;
    s.end = end;
    s.applyType();
    return s;
}

// n segments of width 1 on one straight line from y 0 to 1.
Curve evenCurve(int32_t n)
{
    Curve curve(static_cast<size_t>(n));
    makeEvenLine(0, 1, float(n), curve.data(), n);
    return curve;
}

void appendCurve(SplineContainer& c, const Curve& curve)
{
    BOOST_REQUIRE(c.insertCurve(c.getNumCurves(), curve.data(), int32_t(curve.size())));
}

void appendCurves(SplineContainer& c, const std::vector<Curve>& curves)
{
    for (const Curve& curve : curves)
        appendCurve(c, curve);
}

bool samePoint(const KT_Point& a, const KT_Point& b)
{
    return TestNumbers::sameBits(a.x, b.x) && TestNumbers::sameBits(a.y, b.y);
}

bool nearPoint(const KT_Point& a, const KT_Point& b, float tolerance = 1e-6f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

bool sameSegment(const SplineSegment& a, const SplineSegment& b)
{
    return samePoint(a.start, b.start) && samePoint(a.knot1, b.knot1) && samePoint(a.knot2, b.knot2)
        && samePoint(a.end, b.end) && a.flags == b.flags && a.link == b.link
        && a.selection == b.selection;
}

bool sameContainer(const SplineContainer& a, const SplineContainer& b)
{
    if (a.maxSegments != b.maxSegments)
        return false;
    for (int32_t i = 0; i < SplineContainer::kMaxSegments; ++i) {
        if (!sameSegment(a.segments[i], b.segments[i]))
            return false;
    }
    return true;
}

std::string pointText(const KT_Point& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// The three curves of four segments, then four more into curve 1 before its segment `position`.
SplineContainer threeCurvesAndInsertion(int32_t position)
{
    SplineContainer c;
    const Curve line = evenCurve(4);
    appendCurves(c, { line, line, line });
    BOOST_REQUIRE(c.insertSegments(1, position, line.data(), 4));
    return c;
}

struct InsertionCase {
    const char* name;
    int32_t position;
    // Slot where the four new segments of curve 1 begin.
    int32_t firstNew;
};

std::ostream& operator<<(std::ostream& out, const InsertionCase& c)
{
    return out << c.name;
}

const InsertionCase kInsertionCases[] = {
    { "in front of the curve", 0, 4 },
    { "in the middle", 2, 6 },
    { "behind its last segment", 4, 8 },
};

struct SolveCase {
    const char* name;
    SplineSegment segment;
    float x;
    KT_Point expected;
    // Relative; the solve itself stops within 0.001 of x.
    float tolerance;
};

std::ostream& operator<<(std::ostream& out, const SolveCase& c)
{
    return out << c.name;
}

const SolveCase kSolveCases[] = {
    { "line from (2, 0.5)", lineOf({ 2, 0.5f }, { 3, 0.75f }), 2.21f, { 2.21f, 0.5525f }, 0.0001f },
    { "line from (3, 0.75)", lineOf({ 3, 0.75f }, { 4, 1 }), 3.7f, { 3.7f, 0.925f }, 0.0001f },
    // Knots off the thirds: x(t) is no longer linear, so Newton has to step.
    { "curved x", segmentOf({ 0, 0 }, { 0.6f, 0.2f }, { 0.9f, 0.9f }, { 1, 1 }, 2), 0.3f,
        { 0.3f, TestNumbers::kNaN }, 0.001f / 0.3f },
};

struct FlatSolveCase {
    const char* name;
    SplineSegment segment;
    float x;
    float guess;
    float expected;
};

std::ostream& operator<<(std::ostream& out, const FlatSolveCase& c)
{
    return out << c.name;
}

const FlatSolveCase kFlatSolveCases[] = {
    { "no width, no guess", segmentOf({ 1, 0 }, { 1, 0.3f }, { 1, 0.6f }, { 1, 1 }, 2), 1.5f, -1,
        0.f },
    { "no width, a guess", segmentOf({ 1, 0 }, { 1, 0.3f }, { 1, 0.6f }, { 1, 1 }, 2), 1.5f, 0.4f,
        0.4f },
    // dx/dt is 0 at t = 1 when both knots sit on the end point.
    { "flat at the guess", segmentOf({ 0, 0 }, { 1, 0 }, { 1, 0 }, { 1, 1 }, 2), 0.5f, 1.f, 1.f },
    // Newton crosses the flat end on its way back into the segment.
    { "guess past the segment", segmentOf({ 0, 0 }, { 1, 0 }, { 1, 0 }, { 1, 1 }, 2), 0.5f, 3.f,
        TestNumbers::kNaN },
    { "x not a number", lineOf({ 0, 0 }, { 1, 1 }), TestNumbers::kNaN, -1, 0.f },
    { "x infinite", lineOf({ 0, 0 }, { 1, 1 }), TestNumbers::kInf, -1, 1.f },
    { "guess infinite", segmentOf({ 1, 0 }, { 1, 0.3f }, { 1, 0.6f }, { 1, 1 }, 2), 1.5f,
        TestNumbers::kInf, 1.f },
};

struct RemoveCase {
    const char* name;
    std::vector<Curve> curves;
    int32_t curve;
    int32_t point;
    bool removed;
    // After a removal: the segments of the curve and its length.
    int32_t segmentsAfter;
    float lengthAfter;
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const RemoveCase& c)
{
    return out << c.name;
}

const SplineSegment kZeroWidthStart = lineOf({ 0, 0.2f }, { 0, 0.5f });

const RemoveCase kRemoveCases[] = {
    { "end of a one-segment curve", { evenCurve(1) }, 0, 1, false, 1, 1,
        "Trying to remove end point from very last segment" },
    { "start of a one-segment curve", { evenCurve(1) }, 0, 0, false, 1, 1,
        "Trying to remove start point from very last segment" },
    { "start of a curve with a wide first segment", { evenCurve(4) }, 0, 0, false, 4, 4,
        "Trying to remove Point 0 of curve" },
    { "end of a curve with a wide last segment", { evenCurve(4) }, 0, 4, false, 4, 4,
        "Trying to remove last Point of curve with fixed length" },
    { "inner point", { evenCurve(4) }, 0, 2, true, 3, 4, "" },
    { "inner point of the middle curve", { evenCurve(2), evenCurve(4), evenCurve(3) }, 1, 3, true,
        3, 4, "" },
    { "start with a first segment of no width",
        { { kZeroWidthStart, lineOf({ 0, 0.5f }, { 1, 1 }) } }, 0, 0, true, 1, 1, "" },
    { "end with a last segment of no width",
        { { lineOf({ 0, 0 }, { 1, 1 }), lineOf({ 1, 1 }, { 1, 0.5f }) } }, 0, 2, true, 1, 1,
        "Done trying to remove last point..." },
    { "point past the curve's end", { evenCurve(4), evenCurve(4) }, 0, 5, false, 4, 4, "" },
    { "negative point", { evenCurve(4) }, 0, -1, false, 4, 4, "" },
    { "curve that does not exist", { evenCurve(4) }, 3, 1, false, 0, 0,
        "SplineContainer::getCurve( 3 ) called, but wasn't found!" },
};

struct IntegrityCase {
    const char* name;
    void (*breakIt)(SplineContainer&);
    bool passes;
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const IntegrityCase& c)
{
    return out << c.name;
}

// Two curves of four straight unit segments: slots 0-3 and 4-7.
const IntegrityCase kIntegrityCases[] = {
    { "untouched", [](SplineContainer&) {}, true, "" },
    { "first curve from x 0.5", [](SplineContainer& c) { c.segments[0].start.x = 0.5f; }, false,
        "start.x != 0.f" },
    { "second curve from x 0.5", [](SplineContainer& c) { c.segments[4].start.x = 0.5f; }, false,
        "start.x != 0.f" },
    { "overlap", [](SplineContainer& c) { c.segments[2].start.x = 1.9f; }, false,
        "2 segments[ i ].start.x != segments[ i - 1 ].end.x" },
    { "gap", [](SplineContainer& c) { c.segments[6].start.x = 2.1f; }, false,
        "6 segments[ i ].start.x != segments[ i - 1 ].end.x" },
    { "start not a number", [](SplineContainer& c) { c.segments[2].start.x = TestNumbers::kNaN; },
        false, "2 segments[ i ].start.x != segments[ i - 1 ].end.x" },
    { "knot1 before start", [](SplineContainer& c) { c.segments[1].knot1.x = 0.9f; }, false,
        "segments[ i ].start.x > segments[ i ].knot1.x" },
    { "knot2 before knot1", [](SplineContainer& c) { c.segments[1].knot2.x = 1.2f; }, false,
        "segments[ i ].knot1 > segments[ i ].knot2.x" },
    { "knot2 past end", [](SplineContainer& c) { c.segments[1].knot2.x = 2.1f; }, false,
        "segments[ i ].knot2 > segments[ i ].end.x" },
    { "quadric with two knots", [](SplineContainer& c) { c.segments[1].flags |= 1; }, false,
        "segments[ i ].knot1 != segments[ i ].knot2" },
    { "quadric with one knot",
        [](SplineContainer& c) {
            c.segments[1].flags |= 1;
            c.segments[1].knot2 = c.segments[1].knot1;
        },
        true, "" },
    { "line with knot1 off its chord", [](SplineContainer& c) { c.segments[1].knot1.y += 0.01f; },
        false, "fabs( dist1 ) > 0.001f || fabs( dist2 ) > 0.001f " },
    { "line with knot2 off its chord", [](SplineContainer& c) { c.segments[5].knot2.y -= 0.01f; },
        false, "fabs( dist1 ) > 0.001f || fabs( dist2 ) > 0.001f " },
    { "line with a knot just on its chord",
        [](SplineContainer& c) { c.segments[1].knot2.y += 0.0005f; }, true, "" },
    { "cubic with knots off its chord",
        [](SplineContainer& c) {
            c.segments[1].flags |= 2;
            c.segments[1].knot1.y = 1.f;
        },
        true, "" },
    { "kind 3 with knots off its chord",
        [](SplineContainer& c) {
            c.segments[1].flags |= 3;
            c.segments[1].knot2.y = 0.f;
        },
        true, "" },
};

struct EvenLineCase {
    float startHeight;
    float endHeight;
    float width;
    int32_t n;
    float startX;
    KT_Point lastEnd;
};

std::ostream& operator<<(std::ostream& out, const EvenLineCase& c)
{
    return out << c.n << " segments from x " << c.startX;
}

const EvenLineCase kEvenLineCases[] = {
    { 0, 1, 4, 4, 0, { 4, 1 } },
    { 0, 1, 4, 4, 2, { 6, 1 } },
    { 1, 0, 2, 8, 0, { 2, 0 } },
    { 0.25f, 0.75f, 1, 1, 0, { 1, 0.75f } },
};

struct CapacityCase {
    const char* name;
    int32_t usedBefore;
    bool intoCurve; // insertSegments, else insertCurve
    int32_t count;
    bool fits;
};

std::ostream& operator<<(std::ostream& out, const CapacityCase& c)
{
    return out << c.name;
}

const CapacityCase kCapacityCases[] = {
    { "curve filling the last slots", 1020, false, 4, true },
    { "segments filling the last slots", 1020, true, 4, true },
    { "curve one too many", 1020, false, 5, false },
    { "segments one too many", 1020, true, 5, false },
    { "curve into a full container", 1024, false, 1, false },
    { "segments into a full container", 1024, true, 1, false },
};

struct MissingCurveCase {
    const char* name;
    float (*op)(SplineContainer&, int32_t curve);
    float expected;
};

std::ostream& operator<<(std::ostream& out, const MissingCurveCase& c)
{
    return out << c.name;
}

const SplineSegment kOneLine[1] = { SplineSegment() };

const MissingCurveCase kMissingCurveCases[] = {
    { "getCurve", [](SplineContainer& c, int32_t n) { return float(c.getCurve(n)); }, -1 },
    { "getNumSegments", [](SplineContainer& c, int32_t n) { return float(c.getNumSegments(n)); },
        0 },
    { "getSegment", [](SplineContainer& c, int32_t n) { return float(c.getSegment(n, 1)); }, -1 },
    { "getLength", [](SplineContainer& c, int32_t n) { return c.getLength(n); }, 0 },
    { "isPointSelected",
        [](SplineContainer& c, int32_t n) { return float(c.isPointSelected(n, 0, 0)); }, 0 },
    { "countSelectedPoints",
        [](SplineContainer& c, int32_t n) { return float(c.countSelectedPoints(n)); }, 0 },
    { "insertCurve",
        [](SplineContainer& c, int32_t n) { return float(c.insertCurve(n, kOneLine, 1)); }, 0 },
    { "insertSegments",
        [](SplineContainer& c, int32_t n) { return float(c.insertSegments(n, 0, kOneLine, 1)); },
        0 },
    { "removePoint", [](SplineContainer& c, int32_t n) { return float(c.removePoint(n, 1)); }, 0 },
};

const int32_t kMissingCurves[] = { 3, 7, -1 };

struct MoveCase {
    uint8_t type;
    KT_Point target;
    KT_Point knot1;
    KT_Point knot2;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c)
{
    return out << "type " << int(c.type) << " to " << pointText(c.target);
}

// From start (0, 0), knots (0.2, 0.5) and (0.9, 0.8), end (1, 1).
const MoveCase kMoveCases[] = {
    // The same y: the segment moves in x only, whatever its type.
    { 0, { 2, 0 }, { 2.2f, 0.5f }, { 2.9f, 0.8f } },
    { 1, { 2, 0 }, { 2.2f, 0.5f }, { 2.9f, 0.8f } },
    // A new y re-shapes: thirds of the chord, one shared knot, or knots kept in x.
    { 0, { 2, 0.5f }, { 2 + 1.f / 3.f, 0.5f + 0.5f / 3.f }, { 3 - 1.f / 3.f, 1 - 0.5f / 3.f } },
    { 1, { 2, 0.5f }, { 2.55f, 0.9f }, { 2.55f, 0.9f } },
    { 2, { 2, 0.5f }, { 2.2f, 1.f }, { 2.9f, 0.8f } },
    // knot1.y would reach 1.4.
    { 2, { 0, 0.9f }, { 0.2f, 1.f }, { 0.9f, 0.8f } },
};

const float kSplitPlaces[] = { 0.f, 0.25f, 0.5f, 0.8f, 1.f };

} // namespace SplineContainerCases

using namespace SplineContainerCases;

BOOST_AUTO_TEST_SUITE(SplineContainerSuite)

BOOST_AUTO_TEST_CASE(a_new_container_holds_no_curve)
{
    const SplineContainer c;
    BOOST_TEST(c.maxSegments == 1024);
    BOOST_TEST(c.getNumCurves() == 0);
    BOOST_TEST(c.segmentsUsed() == 0);
    BOOST_TEST(c.getCurve(0) == 0);
    BOOST_TEST(c.segments[0].flags == SplineSegment::kEndOfData);
    BOOST_TEST(c.integrityCheck());
}

BOOST_AUTO_TEST_CASE(curves_go_in_in_order_and_an_insertion_moves_the_next_curve_back)
{
    const SplineContainer c = threeCurvesAndInsertion(2);
    BOOST_TEST(c.getNumCurves() == 3);
    BOOST_TEST(c.segmentsUsed() == 16);
    BOOST_TEST(c.getNumSegments(0) == 4);
    BOOST_TEST(c.getNumSegments(1) == 8);
    BOOST_TEST(c.getNumSegments(2) == 4);
    BOOST_TEST(c.getCurve(2) == 12);
    BOOST_TEST(c.getSegment(2, 1) == 13);
    BOOST_TEST(c.getLength(0) == 4.f);
    BOOST_TEST(c.getLength(1) == 8.f);
    BOOST_TEST(c.getLength(2) == 4.f);
    BOOST_TEST(c.integrityCheck());
}

BOOST_DATA_TEST_CASE(inserted_segments_join_the_curve_and_are_chained, kInsertionCases, ic)
{
    const SplineContainer c = threeCurvesAndInsertion(ic.position);
    BOOST_TEST(c.getNumCurves() == 3);
    BOOST_TEST(c.getNumSegments(1) == 8);
    BOOST_TEST(c.getNumSegments(2) == 4);
    BOOST_TEST(c.getLength(1) == 8.f);
    // Curve 1 runs from x 0 to 8 in unit steps, its end mark on its last slot only.
    for (int32_t i = 0; i < 8; ++i) {
        const SplineSegment& s = c.segments[4 + i];
        BOOST_TEST(s.start.x == float(i));
        BOOST_TEST(s.end.x == float(i + 1));
        BOOST_TEST(s.endOfCurve() == (i == 7));
    }
    // The new segments keep their own heights; where one had to move up or down, it is
    // re-shaped and stays a straight line.
    BOOST_TEST(c.segments[ic.firstNew + 1].end.y == 0.5f);
    BOOST_TEST(c.integrityCheck());
}

BOOST_AUTO_TEST_CASE(an_insertion_raises_the_links_of_the_curve_before)
{
    SplineContainer c;
    const Curve line = evenCurve(4);
    appendCurves(c, { line, line });
    for (int32_t i = 0; i < 4; ++i)
        c.segments[i].link = uint16_t(i);
    Curve source = evenCurve(3);
    source[0].link = 9; // not copied: new segments start without one
    source[1].flags |= SplineSegment::kEndOfCurve;
    BOOST_REQUIRE(c.insertSegments(1, 2, source.data(), 3));
    const uint16_t expected[4] = { 0, 1, 5, 6 };
    for (int32_t i = 0; i < 4; ++i)
        BOOST_TEST(c.segments[i].link == expected[i]);
    for (int32_t i = 6; i < 9; ++i)
        BOOST_TEST(c.segments[i].link == 0);
    // The source's own end mark is not copied: curve 1 stays one curve.
    BOOST_TEST(c.getNumCurves() == 2);
    BOOST_TEST(c.getNumSegments(1) == 7);
}

BOOST_DATA_TEST_CASE(solving_for_x_finds_the_point_on_the_segment, kSolveCases, sc)
{
    const float t = sc.segment.solveTForX(sc.x, -1);
    const KT_Point p = sc.segment.getPoint(t);
    BOOST_TEST(p.x == sc.expected.x, boost::test_tools::tolerance(sc.tolerance));
    if (!std::isnan(sc.expected.y))
        BOOST_TEST(p.y == sc.expected.y, boost::test_tools::tolerance(sc.tolerance));
    BOOST_TEST(SplineSegment::lastSolveEvaluations() >= 1);
    BOOST_TEST(SplineSegment::lastSolveEvaluations() <= 20);
}

BOOST_DATA_TEST_CASE(solving_at_the_segments_ends_answers_exactly_without_iterating,
    boost::unit_test::data::make(kSolveCases), sc)
{
    const SplineSegment& s = sc.segment;
    s.solveTForX(sc.x, -1);
    BOOST_TEST(s.solveTForX(s.start.x, 0.7f) == 0.f);
    BOOST_TEST(SplineSegment::lastSolveEvaluations() == 0);
    s.solveTForX(sc.x, -1);
    BOOST_TEST(s.solveTForX(s.end.x, -1) == 1.f);
    BOOST_TEST(SplineSegment::lastSolveEvaluations() == 0);
}

BOOST_DATA_TEST_CASE(a_flat_or_narrow_segment_ends_the_solve_on_the_segment, kFlatSolveCases, fc)
{
    const float t = fc.segment.solveTForX(fc.x, fc.guess);
    BOOST_TEST(!std::isnan(t));
    BOOST_TEST(t >= 0.f);
    BOOST_TEST(t <= 1.f);
    if (!std::isnan(fc.expected))
        BOOST_TEST(t == fc.expected);
}

BOOST_DATA_TEST_CASE(removing_a_point_keeps_the_curves_length_or_refuses, kRemoveCases, rc)
{
    SplineContainer c;
    appendCurves(c, rc.curves);
    const SplineContainer before = c;
    const int32_t usedBefore = c.segmentsUsed();
    const int32_t curvesBefore = c.getNumCurves();

    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    BOOST_TEST(c.removePoint(rc.curve, rc.point) == rc.removed);
    if (*rc.logged)
        BOOST_TEST(log.contains(rc.logged), log.text());
    if (!rc.removed) {
        BOOST_TEST(sameContainer(c, before));
        return;
    }
    BOOST_TEST(c.segmentsUsed() == usedBefore - 1);
    BOOST_TEST(c.getNumCurves() == curvesBefore);
    BOOST_TEST(c.getNumSegments(rc.curve) == rc.segmentsAfter);
    BOOST_TEST(c.getLength(rc.curve) == rc.lengthAfter);
    BOOST_TEST(c.integrityCheck());
}

BOOST_AUTO_TEST_CASE(an_inner_point_merges_its_two_segments_into_the_later_one)
{
    SplineContainer c;
    appendCurve(c, evenCurve(4));
    c.segments[2].flags = uint8_t(c.segments[2].flags | SplineSegment::kCubic);
    c.segments[2].selection = SplineSegment::kEndSelected;
    const SplineSegment earlier = c.segments[1];
    const SplineSegment later = c.segments[2];
    BOOST_REQUIRE(c.removePoint(0, 2));
    const SplineSegment& merged = c.segments[1];
    BOOST_TEST(samePoint(merged.start, earlier.start));
    BOOST_TEST(samePoint(merged.knot1, earlier.knot1));
    BOOST_TEST(samePoint(merged.knot2, later.knot2));
    BOOST_TEST(samePoint(merged.end, later.end));
    BOOST_TEST(merged.flags == later.flags);
    BOOST_TEST(merged.selection == later.selection);
    // The slot vacated at the top is clear, and the free mark moved down with its slot.
    BOOST_TEST(c.segments[2].endOfCurve());
    BOOST_TEST(c.segments[3].endOfData());
    BOOST_TEST(sameSegment(c.segments[1023], SplineSegment()));
}

BOOST_DATA_TEST_CASE(the_integrity_check_names_the_first_broken_rule, kIntegrityCases, ic)
{
    SplineContainer c;
    appendCurves(c, { evenCurve(4), evenCurve(4) });
    ic.breakIt(c);
    const SplineContainer before = c;
    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    BOOST_TEST(c.integrityCheck() == ic.passes);
    if (ic.passes)
        BOOST_TEST(log.text().empty(), log.text());
    else
        BOOST_TEST(ZarnTest::linesOf(log.text()) == std::vector<std::string> { ic.logged },
            boost::test_tools::per_element());
    BOOST_TEST(sameContainer(c, before));
}

BOOST_AUTO_TEST_CASE(a_full_container_fits_and_passes_the_check)
{
    SplineContainer c;
    const Curve line = evenCurve(4);
    for (int32_t i = 0; i < 256; ++i)
        appendCurve(c, line);
    BOOST_TEST(c.segmentsUsed() == 1024);
    BOOST_TEST(c.getNumCurves() == 256);
    BOOST_TEST(c.getNumSegments(255) == 4);
    BOOST_TEST(c.getLength(255) == 4.f);
    BOOST_TEST(c.integrityCheck());
    // Past the last curve there is no slot left to count.
    BOOST_TEST(c.getCurve(256) == 1024);
    BOOST_TEST(c.getNumSegments(256) == 0);
    BOOST_TEST(c.getLength(256) == 0.f);
}

BOOST_DATA_TEST_CASE(an_insertion_that_does_not_fit_is_refused_whole, kCapacityCases, cc)
{
    SplineContainer c;
    const Curve line = evenCurve(4);
    for (int32_t used = 0; used < cc.usedBefore; used += 4)
        appendCurve(c, line);
    BOOST_REQUIRE(c.segmentsUsed() == cc.usedBefore);
    const SplineContainer before = c;
    const Curve source = evenCurve(cc.count);
    const int32_t curves = c.getNumCurves();

    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    const bool inserted = cc.intoCurve ? c.insertSegments(curves - 1, 4, source.data(), cc.count)
                                       : c.insertCurve(curves, source.data(), cc.count);
    BOOST_TEST(inserted == cc.fits);
    if (cc.fits) {
        BOOST_TEST(c.segmentsUsed() == 1024);
        BOOST_TEST(c.getNumCurves() == (cc.intoCurve ? curves : curves + 1));
        BOOST_TEST(c.integrityCheck());
        BOOST_TEST(log.text().empty(), log.text());
        return;
    }
    BOOST_TEST(sameContainer(c, before));
    BOOST_TEST(
        log.contains(cc.intoCurve ? "insertSegments: (inNumSegments + segmentsUsed()) > maxSegments"
                                  : "insertCurve: (inNumSegments + segmentsUsed()) > maxSegments"),
        log.text());
}

BOOST_DATA_TEST_CASE(a_curve_that_does_not_exist_reads_no_slot,
    boost::unit_test::data::make(kMissingCurveCases) * kMissingCurves, mc, curve)
{
    SplineContainer c;
    appendCurves(c, { evenCurve(4), evenCurve(2) });
    const SplineContainer before = c;
    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    BOOST_TEST(mc.op(c, curve) == mc.expected);
    BOOST_TEST(sameContainer(c, before));
    BOOST_TEST(log.contains("SplineContainer::getCurve( " + std::to_string(curve)
                   + " ) called, but wasn't found!"),
        log.text());
}

BOOST_AUTO_TEST_CASE(segments_go_only_where_a_curve_has_a_position)
{
    SplineContainer c;
    appendCurves(c, { evenCurve(4), evenCurve(2) });
    const SplineContainer before = c;
    const Curve source = evenCurve(2);
    ZarnTest::LogCountScope counting;
    ZarnTest::LogCapture log;
    // Past curve 0's end, before its start, and into the place behind the last curve, which has
    // no end mark to join.
    BOOST_TEST(!c.insertSegments(0, 5, source.data(), 2));
    BOOST_TEST(!c.insertSegments(0, -1, source.data(), 2));
    BOOST_TEST(!c.insertSegments(2, 0, source.data(), 2));
    BOOST_TEST(!c.insertSegments(0, 0, source.data(), 0));
    BOOST_TEST(!c.insertCurve(0, source.data(), 0));
    BOOST_TEST(!c.insertCurve(0, nullptr, 2));
    BOOST_TEST(sameContainer(c, before));
    BOOST_TEST(log.contains("SplineContainer::getNumSegments( 2 ) called, found no end!"));
}

BOOST_AUTO_TEST_CASE(selected_points_are_counted_per_curve)
{
    SplineContainer c;
    appendCurves(c, { evenCurve(3), evenCurve(4) });
    c.segments[3].selection = SplineSegment::kStartSelected | SplineSegment::kEndSelected;
    c.segments[5].selection = SplineSegment::kEndSelected;
    c.segments[2].selection = SplineSegment::kEndSelected;
    BOOST_TEST(c.countSelectedPoints(0) == 1);
    BOOST_TEST(c.countSelectedPoints(1) == 3);
    BOOST_TEST(
        c.isPointSelected(1, 0, SplineSegment::kStartSelected | SplineSegment::kEndSelected));
    BOOST_TEST(
        !c.isPointSelected(1, 2, SplineSegment::kStartSelected | SplineSegment::kEndSelected));
    BOOST_TEST(c.isPointSelected(1, 2, SplineSegment::kEndSelected));
    BOOST_TEST(!c.isPointSelected(0, 0, SplineSegment::kEndSelected));
}

BOOST_DATA_TEST_CASE(moving_a_segments_start_reshapes_it_by_type, kMoveCases, mc)
{
    SplineSegment s = segmentOf({ 0, 0 }, { 0.2f, 0.5f }, { 0.9f, 0.8f }, { 1, 1 }, mc.type);
    s.moveStartTo(mc.target);
    BOOST_TEST(samePoint(s.start, mc.target));
    BOOST_TEST(nearPoint(s.knot1, mc.knot1), pointText(s.knot1));
    BOOST_TEST(nearPoint(s.knot2, mc.knot2), pointText(s.knot2));
    BOOST_TEST(s.end.x == mc.target.x + 1.f);
    BOOST_TEST(s.end.y == 1.f);
}

BOOST_DATA_TEST_CASE(split_halves_follow_the_curve_and_keep_its_marks, kSplitPlaces, place)
{
    SplineSegment s = segmentOf({ 0, 0.1f }, { 0.6f, 0.9f }, { 0.7f, 0.0f }, { 2, 0.8f }, 2);
    s.flags |= SplineSegment::kEndOfCurve;
    s.link = 7;
    s.selection = SplineSegment::kEndSelected;
    SplineSegment left, right;
    s.split(place, left, right);
    BOOST_TEST(nearPoint(left.end, s.getPoint(place), 1e-5f), pointText(left.end));
    BOOST_TEST(samePoint(left.end, right.start));
    BOOST_TEST(samePoint(left.start, s.start));
    BOOST_TEST(samePoint(right.end, s.end));
    for (float u : { 0.3f, 0.6f }) {
        BOOST_TEST(nearPoint(left.getPoint(u), s.getPoint(u * place), 1e-5f));
        BOOST_TEST(nearPoint(right.getPoint(u), s.getPoint(place + u * (1 - place)), 1e-5f));
    }
    for (const SplineSegment* half : { &left, &right }) {
        BOOST_TEST(half->flags == s.flags);
        BOOST_TEST(half->link == 7);
        BOOST_TEST(half->selection == s.selection);
    }
    // Splitting into itself works on the original's points.
    SplineSegment other;
    s.split(place, s, other);
    BOOST_TEST(samePoint(s.end, left.end));
    BOOST_TEST(samePoint(other.end, right.end));
}

BOOST_DATA_TEST_CASE(the_even_line_runs_on_bit_for_bit, kEvenLineCases, ec)
{
    std::vector<SplineSegment> segments(size_t(ec.n) + 1);
    segments[0].start.x = ec.startX;
    segments[0].flags = SplineSegment::kCubic | SplineSegment::kEndOfCurve;
    segments[0].link = 5;
    makeEvenLine(ec.startHeight, ec.endHeight, ec.width, segments.data(), ec.n);
    BOOST_TEST(samePoint(segments[0].start, KT_Point { ec.startX, ec.startHeight }));
    BOOST_TEST(samePoint(segments[size_t(ec.n) - 1].end, ec.lastEnd),
        pointText(segments[size_t(ec.n) - 1].end));
    for (size_t i = 1; i < size_t(ec.n); ++i)
        BOOST_TEST(samePoint(segments[i].start, segments[i - 1].end));
    // Only the points are written, and only those of the first n segments.
    BOOST_TEST(segments[0].flags == (SplineSegment::kCubic | SplineSegment::kEndOfCurve));
    BOOST_TEST(segments[0].link == 5);
    BOOST_TEST(sameSegment(segments[size_t(ec.n)], SplineSegment()));
}

BOOST_AUTO_TEST_CASE(the_even_lines_knots_sit_on_the_thirds)
{
    SplineSegment segments[4];
    makeEvenLine(0, 1, 4, segments, 4);
    BOOST_TEST(TestNumbers::sameBits(segments[0].knot1.x, 1.f / 3.f));
    BOOST_TEST(TestNumbers::sameBits(segments[0].knot1.y, 1.f / 12.f));
    // 1 - 1/3 and 0.25 - 1/12: within one unit in the last place of 2/3 and 2/12.
    BOOST_TEST(
        std::fabs(segments[0].knot2.x - 2.f / 3.f) <= std::nextafter(2.f / 3.f, 1.f) - 2.f / 3.f);
    BOOST_TEST(std::fabs(segments[0].knot2.y - 2.f / 12.f)
        <= std::nextafter(2.f / 12.f, 1.f) - 2.f / 12.f);
}

BOOST_AUTO_TEST_CASE(an_even_line_of_no_segments_writes_nothing)
{
    SplineSegment segments[2];
    segments[0].start = { 3, 0.5f };
    for (int32_t n : { 0, -1 }) {
        makeEvenLine(0, 1, 4, segments, n);
        BOOST_TEST(samePoint(segments[0].start, KT_Point { 3, 0.5f }));
        BOOST_TEST(sameSegment(segments[1], SplineSegment()));
    }
}

BOOST_AUTO_TEST_SUITE_END()
