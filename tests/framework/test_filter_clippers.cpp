// The filters' clippers in their four-lane, difference and knee forms, checked against the
// formulas (in double precision) and against the scalar clipper lane by lane, including what
// they make of values that are not numbers.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::bitsOf;
using TestNumbers::kInf;
using TestNumbers::kNaN;
using TestNumbers::sameBits;

/** The curve on the clamped input; a NaN takes the upper limit, as the first comparison does. */
double curve(double x)
{
    double v = x < 3.2825 ? x : 3.2825;
    if (!(v > -3.2825))
        v = -3.2825;
    return v * (27.0 + v * v) / (27.0 + 9.0 * v * v);
}

/** The knee clip's steps in double precision (the second test reads what the first left). */
double knee(double x, double k)
{
    double y = (k + 1.0) * x;
    if (std::fabs(y) > k) {
        if (y < -k)
            y = curve(y + k) - k;
        if (y > k)
            y = curve(y - k) + k;
    }
    return y / (k + 1.0);
}

} // namespace

BOOST_AUTO_TEST_SUITE(FilterClippers)

// Every lane gives bit for bit what the scalar clipper gives, also for NaN (the upper limit's
// value) and for infinities; lanes do not disturb each other.
BOOST_DATA_TEST_CASE(FourLaneCurveMatchesScalar,
    bdata::make(
        { 0.0f, -0.0f, 0.5f, 1.0f, 3.0f, 3.2825f, 3.3f, -100.0f, 1e30f, kNaN, kInf, -kInf }),
    x)
{
    const float others[3] = { 0.25f, -2.0f, kNaN };
    for (int lane = 0; lane < 4; ++lane) {
        Vec4 in;
        for (int k = 0, o = 0; k < 4; ++k)
            in.lane[k] = k == lane ? x : others[o++];
        Vec4 out;
        BOOST_TEST(softClipCubic4(&out, &in) == &out);
        for (int k = 0; k < 4; ++k)
            BOOST_TEST(sameBits(out.lane[k], softClipCubic(in.lane[k])), "lane " << k);
    }
    BOOST_TEST(std::fabs(softClipCubic4(VF(x)).lane0() - curve(x)) < 2e-6);
}

BOOST_AUTO_TEST_CASE(NaNLanesGiveTheLimitValue)
{
    const float limitValue = softClipCubic(3.2825f);
    BOOST_TEST(std::fabs(limitValue - 1.000182f) < 2e-6f);
    const VF y = softClipCubic4(VF(kNaN, 0.0f, kNaN, 1.0f));
    BOOST_TEST(y[0] == limitValue);
    BOOST_TEST(y[2] == limitValue);
    BOOST_TEST(y[1] == 0.0f);
    BOOST_TEST(std::fabs(y[3] - 7.0f / 9.0f) < 1e-6f);
}

struct DeltaCase {
    float a;
    float b;
};
std::ostream& operator<<(std::ostream& os, const DeltaCase& c)
{
    return os << "a=" << c.a << " b=" << c.b;
}
const DeltaCase kDeltaCases[] = {
    { 0.0f, 0.7f },
    { 0.0f, -5.0f },
    { 0.3f, 0.0f },
    { -2.0f, 0.0f },
    { 0.1f, 0.5f },
    { 1.0f, 2.5f }, // the sum passes the clamp, the base does not
    { 4.0f, 4.0f }, // both clamped: no change
    { -6.0f, 3.0f },
    { 0.001f, -1.2f },
};

// f(clamp(a + b)) - f(clamp(b)), in scalar and four-lane form, lane equal to scalar.
BOOST_DATA_TEST_CASE(DeltaFollowsTheFormula, bdata::make(kDeltaCases), c)
{
    const float d = softClipCubicDelta(c.a, c.b);
    BOOST_TEST(std::fabs(d - (curve(double(c.a) + double(c.b)) - curve(c.b))) < 4e-6);
    if (c.a == 0.0f)
        BOOST_TEST(d == 0.0f);
    if (c.b == 0.0f)
        BOOST_TEST(d == softClipCubic(c.a));
    Vec4 a { { c.a, c.a, 0.0f, c.a } };
    Vec4 b { { c.b, 0.0f, c.b, c.b } };
    Vec4 out;
    BOOST_TEST(softClipCubicDelta4(&out, &a, &b) == &out);
    BOOST_TEST(sameBits(out.lane[0], d));
    BOOST_TEST(sameBits(out.lane[1], softClipCubicDelta(c.a, 0.0f)));
    BOOST_TEST(sameBits(out.lane[2], softClipCubicDelta(0.0f, c.b)));
    BOOST_TEST(sameBits(out.lane[3], d));
}

struct KneeCase {
    float x;
    float k;
};
std::ostream& operator<<(std::ostream& os, const KneeCase& c)
{
    return os << "x=" << c.x << " k=" << c.k;
}
const KneeCase kKneeCases[] = {
    { 0.4f, 1.0f }, // inside the knee: unchanged
    { -0.3f, 0.565f },
    { 0.0f, 0.0f },
    { 0.7f, 0.0f }, // k = 0: the plain clipper
    { -2.0f, 0.0f },
    { 1.5f, 1.0f }, // beyond +k
    { -1.5f, 1.0f }, // beyond -k
    { 50.0f, 0.5f }, // deep in saturation
    { -50.0f, 2.0f },
    { 0.8f, -0.5f }, // a negative knee: both steps run, the second on the first one's result
    { -0.2f, -0.25f },
};

BOOST_DATA_TEST_CASE(KneeFollowsItsSteps, bdata::make(kKneeCases), c)
{
    const float y = softClipKnee(c.x, c.k);
    BOOST_TEST(std::fabs(y - knee(c.x, c.k)) < 4e-6);
    if (c.k == 0.0f)
        BOOST_TEST(y == softClipCubic(c.x));
    if (std::fabs((c.k + 1.0f) * c.x) <= c.k)
        BOOST_TEST(std::fabs(y - c.x) <= 1e-7f * (1.0f + std::fabs(c.x)));
}

// Four lanes with their own knees: the refined reciprocal in place of the division costs at most
// a few units in the last place; inside the knee the input comes back.
BOOST_DATA_TEST_CASE(FourLaneKneeMatchesScalar, bdata::make(kKneeCases), c)
{
    if (c.k < 0.0f)
        return; // the four-lane masks are meant for knees of 0 or more
    Vec4 x { { c.x, -c.x, c.x * 0.5f, kNaN } };
    Vec4 k { { c.k, c.k, c.k + 0.25f, c.k } };
    Vec4 out;
    BOOST_TEST(softClipKnee4(&out, &x, &k) == &out);
    for (int lane = 0; lane < 3; ++lane) {
        const double expected = knee(x.lane[lane], k.lane[lane]);
        BOOST_TEST(std::fabs(out.lane[lane] - expected) < 4e-6, "lane " << lane);
    }
    BOOST_TEST(std::isnan(out.lane[3]));
}

namespace {

/** The four-lane knee clip of one lane taken branch by branch, the knee itself on the curve. */
float kneeLaneByBranches(float x, float k)
{
    const float y = k * x + x;
    float z = y;
    if (k <= y)
        z = softClipCubic4(VF(y - k)).lane0() + k;
    else if (y <= 0.0f - k)
        z = softClipCubic4(VF(k + y)).lane0() - k;
    return z * softClipKneeReciprocal4(VF(k)).lane0();
}

} // namespace

// The renders that use the four-lane knee clip depend on its exact bits: each lane, whichever
// branch it takes (signed zeros, the knee itself, negative knees, NaN included), gives what its
// branch gives on its own.
BOOST_AUTO_TEST_CASE(FourLaneKneeLanesGiveTheirBranchBitForBit)
{
    const float knees[] = { 0.0f, -0.0f, 0.14f, 0.5f, 2.0f, -0.25f };
    const float inputs[] = { 0.0f, -0.0f, 0.1f, -0.1f, 0.3f, -0.42f, 0.8f, -1.5f, 40.0f, -1e6f,
        kInf, -kInf };
    for (const float k : knees) {
        const float atKnee = k / (k + 1.0f);
        for (const float x : inputs) {
            const float lanes[4] = { x, atKnee, std::nextafter(-atKnee, -1.0f), kNaN };
            const VF out = softClipKnee4(VF(lanes[0], lanes[1], lanes[2], lanes[3]), VF(k));
            for (int lane = 0; lane < 3; ++lane) {
                BOOST_TEST(bitsOf(out[lane]) == bitsOf(kneeLaneByBranches(lanes[lane], k)),
                    "k=" << k << " lane " << lane << " x=" << lanes[lane]);
            }
            BOOST_TEST(std::isnan(out[3]));
        }
    }
}

// y = k exactly takes the curve branch in four lanes, which gives k there too.
BOOST_AUTO_TEST_CASE(FourLaneKneeIsContinuousAtTheKnee)
{
    const float k = 0.5f;
    const float atKnee = k / (k + 1.0f);
    const VF y = softClipKnee4(VF(atKnee, -atKnee, std::nextafter(atKnee, 1.0f), 0.0f), VF(k));
    BOOST_TEST(std::fabs(y[0] - atKnee) < 1e-6f);
    BOOST_TEST(std::fabs(y[1] + atKnee) < 1e-6f);
    BOOST_TEST(std::fabs(y[2] - atKnee) < 1e-6f);
    BOOST_TEST(y[3] == 0.0f);
}

BOOST_AUTO_TEST_CASE(KneeOfNaNIsNaNAndSaturationIsBounded)
{
    BOOST_TEST(std::isnan(softClipKnee(kNaN, 1.0f)));
    BOOST_TEST(std::isnan(softClipKnee4(VF(kNaN), VF(0.0f))[0]));
    for (const float k : { 0.0f, 0.5f, 2.0f }) {
        const double limit = (k + 1.000182) / (k + 1.0);
        BOOST_TEST(std::fabs(softClipKnee(1e6f, k) - limit) < 2e-6);
        BOOST_TEST(std::fabs(softClipKnee(-1e6f, k) + limit) < 2e-6);
    }
}

BOOST_AUTO_TEST_SUITE_END()
