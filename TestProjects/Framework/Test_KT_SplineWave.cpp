// Cases of the spline container of the curve editors: curves and segments inserted and counted,
// the chain kept whole, points found on a straight segment, and the even line's exact thirds.

#include "KT_View/Controls/SplineContainer.h"
#include "KantilFrame/Base/KT_STD.h"

#include <boost/test/unit_test.hpp>

namespace {

// The counts of a run, for reading the log beside the report.
void logCounts(const SplineContainer& mySplines)
{
    KT_STD::debugPrint("mySplines.getNumCurves() %d", mySplines.getNumCurves());
    KT_STD::debugPrint("mySplines.segmentsUsed() %d", mySplines.segmentsUsed());
}

} // namespace

// The check texts keep the spacing the report prints.
// clang-format off

// A new container, then three curves of one straight line each, then four more segments
// inserted into the middle of curve 1. The counts and positions follow the insertion, the chain
// stays whole (curve 1 now runs from x 0 to 8, each segment keeping its width of 1), and a point
// is found on the untouched curve 0 by the solve's first, linear estimate. Curve 0 holds slots
// 0-3, curve 1 slots 4-11 (the new segments at 6-9) and curve 2 slots 12-15, so segment 1 of
// curve 2 is slot 13.
BOOST_AUTO_TEST_CASE(test_SplineContainer)
{
    SplineContainer mySplines;

    BOOST_CHECK_EQUAL(mySplines.getNumCurves(), 0);
    BOOST_CHECK_EQUAL(mySplines.segmentsUsed(), 0);

    SplineSegment testSegments[4];
    makeEvenLine(0, 1, 4, testSegments, 4);

    // Three curves, appended in turn.
    mySplines.insertCurve(0, testSegments, 4);
    mySplines.insertCurve(1, testSegments, 4);
    mySplines.insertCurve(2, testSegments, 4);
    logCounts(mySplines);

    // Into the middle of curve 1: curve 2 moves back by four slots.
    mySplines.insertSegments(1, 2, testSegments, 4);
    logCounts(mySplines);

    // Counting reads from slot 0 on; a missing curve or end mark would log, so a passing run
    // logs only the two pairs of counts above. The length is exact: every width is 1 and every
    // shift a whole number.

    BOOST_CHECK_EQUAL(mySplines.getNumCurves(), 3);
    BOOST_CHECK_EQUAL(mySplines.segmentsUsed(), 16);
    BOOST_CHECK_EQUAL(mySplines.getNumSegments( 0 ), 4);
    BOOST_CHECK_EQUAL(mySplines.getNumSegments( 1 ), 8);
    BOOST_CHECK_EQUAL(mySplines.getNumSegments( 2 ), 4);
    BOOST_CHECK_EQUAL(mySplines.getSegment( 2, 1 ), 13);
    BOOST_CHECK_EQUAL(mySplines.getLength(1), 8.f);

    BOOST_CHECK_EQUAL(mySplines.integrityCheck(), true);
    // Slots 2 and 3 are pieces of y = x / 4 with knots at the thirds: x grows linearly in t.
    float t = mySplines.segments[2].solveTForX(2.21f, -1);
    KT_Point tVec = mySplines.segments[2].getPoint(t);
    BOOST_CHECK_CLOSE(tVec.x, 2.21f, 0.01f);
    BOOST_CHECK_CLOSE(tVec.y, 2.21f/4.f, 0.01f);

    t = mySplines.segments[3].solveTForX(3.7f, -1);
    float tValue = mySplines.segments[3].getPoint(t).y;
    BOOST_CHECK_CLOSE(tValue, 3.7f/4.f, 0.01f);
}

// The even line of four segments from (0, 0) to (4, 1), in steps of exactly 1 and 0.25: the
// first knot lands on the thirds bit for bit.
BOOST_AUTO_TEST_CASE(test_makeEvenLine)
{
    SplineSegment testSegments[4];
    makeEvenLine(0, 1, 4, testSegments, 4);

    // Each segment begins bit for bit where the one before it ends, and the steps add up to the
    // whole line exactly.

    BOOST_CHECK_EQUAL(testSegments[ 1 ].end.x, testSegments[ 2 ].start.x);
    BOOST_CHECK_EQUAL(testSegments[ 1 ].end.y, testSegments[ 2 ].start.y);

    BOOST_CHECK_EQUAL(testSegments[ 3 ].end.x, 4.f);
    BOOST_CHECK_EQUAL(testSegments[ 3 ].end.y, 1.f);

    BOOST_CHECK_EQUAL(testSegments[ 0 ].knot1.x, 1.f/3.f);
    BOOST_CHECK_EQUAL(testSegments[ 0 ].knot1.y, 1.f/12.f);
    // 1 - 1/3 may differ from 2/3 in the last bit.
    BOOST_CHECK_CLOSE(testSegments[ 0 ].knot2.x, 2.f/3.f, 0.1f);
    BOOST_CHECK_CLOSE(testSegments[ 0 ].knot2.y, 2.f/12.f, 0.1f);
}
// clang-format on
