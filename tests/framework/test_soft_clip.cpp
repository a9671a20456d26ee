// The cubic soft clipper: its curve, its limits and what it makes of values that are not numbers.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_SoftClip.h"

#include <cmath>
#include <limits>

namespace bdata = boost::unit_test::data;

namespace {

/** The curve in double precision, on the clamped input. */
double reference(double x)
{
    const double v = std::fmax(std::fmin(x, 3.2825), -3.2825);
    return v * (27.0 + v * v) / (27.0 + 9.0 * v * v);
}

} // namespace

BOOST_AUTO_TEST_SUITE(SoftClip)

// 3 gives 1, 1 gives 7/9, the limit 3.2825 and everything beyond it about 1.000182; odd.
BOOST_DATA_TEST_CASE(FollowsTheCurve,
    bdata::make({ 0.0f, 0.5f, 1.0f, 3.0f, 3.2825f, 10.0f, 1e30f, -0.5f, -3.0f, -100.0f }), x)
{
    const float y = softClipCubic(x);
    BOOST_TEST(std::fabs(y - reference(x)) < 2e-6);
    BOOST_TEST(softClipCubic(-x) == -y);
}

BOOST_AUTO_TEST_CASE(SaturatesAndSwallowsNotANumber)
{
    BOOST_TEST(std::fabs(softClipCubic(1.0f) - 7.0f / 9.0f) < 1e-6f);
    BOOST_TEST(std::fabs(softClipCubic(100.0f) - 1.000182f) < 2e-6f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BOOST_TEST(softClipCubic(nan) == softClipCubic(3.2825f));
    BOOST_TEST(softClipCubic(std::numeric_limits<float>::infinity()) == softClipCubic(3.2825f));
    // Monotonic over the whole range (up to the rounding of the refined reciprocal, where the
    // curve is flat around 3).
    float previous = softClipCubic(-4.0f);
    for (float x = -4.0f; x <= 4.0f; x += 0.001f) {
        const float y = softClipCubic(x);
        BOOST_REQUIRE(y >= previous - 1e-6f);
        previous = y;
    }
}

BOOST_AUTO_TEST_SUITE_END()
