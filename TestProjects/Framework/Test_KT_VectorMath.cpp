// Cases of the path geometry: the four-lane scan-line intersection of the polygon rasteriser, the
// capped outline of a thick path, the nearest path segments of a point and the shortest vector
// from a point to those segments.

#include "KT_View/KT_VectorMath.h"

#include <boost/test/unit_test.hpp>

#include <cfloat>
#include <cmath>
#include <cstdio>

using namespace KT_VectorMath;

namespace {

// Five points on the x axis, 1.2, 1.2, 0.8 and 0.8 apart.
const KT_Point kVectorMathShortPath[5]
    = { { 0.f, 0.f }, { 1.2f, 0.f }, { 2.4f, 0.f }, { 3.2f, 0.f }, { 4.f, 0.f } };
// Five points with turns both ways.
const KT_Point kVectorMathBentPath[5]
    = { { 0.f, 0.f }, { 100.2f, 0.f }, { 200.4f, 100.f }, { 300.2f, 200.f }, { 400.f, 0.f } };

// The shortest of the vectors to the path segments beside the vertex nearest to p; the start value
// stays when no segment comes back.
KT_Point vectorMathDirectionTo(const KT_Point& p, const KT_Point* path)
{
    KT_Point result[5];
    int32_t resultCount = -1;
    getClosestPathSegmentPoints(p, path, 5, result, resultCount);
    KT_Point directionVec { -FLT_MAX, -FLT_MAX };
    float best = FLT_MAX;
    for (int32_t j = 0; j < resultCount; ++j) {
        KT_Point v;
        getShortestVecFromPointToLine(p, result[2 * j], result[2 * j + 1], v);
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        if (length < best) {
            best = length;
            directionVec = v;
        }
    }
    return directionVec;
}

void vectorMathReportLength(float length, float limit)
{
    std::printf(
        "directionVec.length() <= offset, length %f, offset %f\n", double(length), double(limit));
}

} // namespace

BOOST_AUTO_TEST_CASE(kt_vectorMath_vf_scanLineIntersection)
{
    const float tolerance = 0.0001f;
    VF outX;

    // Lane 0 vertical through the line, lane 1 lying in it, lane 2 crossing, lane 3 above it.
    const VF x1(-1.f, 5.f, -8.f, 5.f), x2(-1.f, -5.f, 12.f, 10.f);
    const int testMask1 = vf_scanLineIntersection(
        x1, VF(-1.f, 0.f, 10.f, 2.f), x2, VF(1.f, 0.f, -10.f, 12.f), 0.f, outX);
    // clang-format off
    BOOST_CHECK_EQUAL(testMask1, 1 + 4);
    BOOST_CHECK_EQUAL(true, ( outX[ 0 ] <= (-1.f+tolerance) && outX[ 0 ] >= (-1.f-tolerance) ));
    BOOST_CHECK_EQUAL(true, outX[ 1 ] == 0.f);
    BOOST_CHECK_EQUAL(true, ( outX[ 2 ] <= (2.f+tolerance) && outX[ 2 ] >= (2.f-tolerance) ));
    BOOST_CHECK_EQUAL(true, outX[ 3 ] == 0.f);
    // clang-format on

    // Lane 0 below the line, lane 1 level off it, lane 2 starting on it, lane 3 ending on it.
    const int testMask2 = vf_scanLineIntersection(
        x1, VF(-6.f, -2.f, 0.f, -10.f), x2, VF(-4.f, -2.f, -20.f, 0.f), 0.f, outX);
    // clang-format off
    BOOST_CHECK_EQUAL(testMask2, 4 + 8);
    BOOST_CHECK_EQUAL(true, outX[ 0 ] == 0.f);
    BOOST_CHECK_EQUAL(true, outX[ 1 ] == 0.f);
    BOOST_CHECK_EQUAL(true, ( outX[ 2 ] <= (-8.f+tolerance) && outX[ 2 ] >= (-8.f-tolerance) ));
    BOOST_CHECK_EQUAL(true, ( outX[ 3 ] <= (10.f+tolerance) && outX[ 3 ] >= (10.f-tolerance) ));
    // clang-format on
}

BOOST_AUTO_TEST_CASE(kt_vectorMath_outLinePath)
{
    const float offset = 3.f;
    const float tolerance = 0.0001f;
    KT_Point outline[2000];
    int32_t count = 2000;
    outLinePath(kVectorMathShortPath, 5, offset, 0, outline, count);

    for (int32_t i = 0; i < count; ++i) {
        float closetDist = FLT_MAX;
        for (const KT_Point& vertex : kVectorMathShortPath) {
            const float dx = vertex.x - outline[i].x;
            const float dy = vertex.y - outline[i].y;
            closetDist = std::fmin(closetDist, std::sqrt(dx * dx + dy * dy));
        }
        BOOST_CHECK_EQUAL(
            true, closetDist <= offset + tolerance && closetDist >= offset - tolerance);
    }
}

BOOST_AUTO_TEST_CASE(kt_vectorMath_getClosestPathSegmentPoints)
{
    const float offset = 3.f;
    KT_Point outline[2000];
    int32_t count = 2000;
    outLinePath(kVectorMathShortPath, 5, offset, 0, outline, count);

    for (int32_t i = 0; i < count; ++i) {
        const KT_Point& p = outline[i];
        float bestDistance = FLT_MAX;
        KT_Point nearest;
        for (const KT_Point& vertex : kVectorMathShortPath) {
            const float dx = vertex.x - p.x;
            const float dy = vertex.y - p.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < bestDistance) {
                bestDistance = d;
                nearest = vertex;
            }
        }

        KT_Point result[5];
        int32_t resultCount = -1;
        getClosestPathSegmentPoints(p, kVectorMathShortPath, 5, result, resultCount);
        bool isOneOfTheFoundPoints = false;
        for (int32_t j = 0; j < resultCount; ++j) {
            if (result[j].x == nearest.x && result[j].y == nearest.y) {
                isOneOfTheFoundPoints = true;
            }
        }
        BOOST_CHECK_EQUAL(true, isOneOfTheFoundPoints);
    }
}

BOOST_AUTO_TEST_CASE(kt_vectorMath_getShortestVecFromPointToLine)
{
    const float offset = 2.8f;
    const float tolerance = 0.0001f;
    KT_Point outline[2000];
    int32_t count = 2000;
    outLinePath(kVectorMathBentPath, 5, offset, 0, outline, count);

    // Every outline point lies at offset from its vertex, so a segment beside it is no farther.
    for (int32_t i = 0; i < count; ++i) {
        const KT_Point directionVec = vectorMathDirectionTo(outline[i], kVectorMathBentPath);
        BOOST_CHECK_EQUAL(
            true, directionVec.x != -3.402823466e+38F && directionVec.y != -3.402823466e+38F);
        if (directionVec.length() > offset + tolerance) {
            vectorMathReportLength(directionVec.length(), offset);
        }
        BOOST_CHECK_EQUAL(true, directionVec.length() <= offset + tolerance);
    }

    // The middle of an outline edge lies no farther from the path than its ends.
    for (int32_t i = 0; i < count - 1; ++i) {
        const KT_Point m { outline[i].x + (outline[i + 1].x - outline[i].x) * 0.5f,
            outline[i].y + (outline[i + 1].y - outline[i].y) * 0.5f };
        const KT_Point directionVec = vectorMathDirectionTo(m, kVectorMathBentPath);
        BOOST_CHECK_EQUAL(
            true, directionVec.x != -3.402823466e+38F && directionVec.y != -3.402823466e+38F);
        if (directionVec.length() > offset + tolerance) {
            vectorMathReportLength(directionVec.length(), offset);
        }
        BOOST_CHECK_EQUAL(true, directionVec.length() <= offset + tolerance);
    }

    // A grid around vertex 3: the segments beside the nearest vertex are never farther than it.
    const KT_Point centre = kVectorMathBentPath[3];
    for (int c = 0; c < 50; ++c) {
        for (int n = 0; n < 50; ++n) {
            const KT_Point p { centre.x + float(c - 25), centre.y + float(n - 25) };
            const float dx = p.x - centre.x;
            const float dy = p.y - centre.y;
            const float distForCheck = std::sqrt(dx * dx + dy * dy);
            const KT_Point directionVec = vectorMathDirectionTo(p, kVectorMathBentPath);
            BOOST_CHECK_EQUAL(
                true, directionVec.x != -3.402823466e+38F && directionVec.y != -3.402823466e+38F);
            if (directionVec.length() > distForCheck + 0.0001f) {
                vectorMathReportLength(directionVec.length(), distForCheck);
            }
            BOOST_CHECK_EQUAL(true, directionVec.length() <= distForCheck + tolerance);
        }
    }
}
