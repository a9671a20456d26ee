// Snapping roundings and window functions.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Math.h"
#include "tests/support/TestLog.h"

#include <bit>
#include <cmath>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

struct Round3 {
    float x, scale;
    int n;
    float expected;
};
std::ostream& operator<<(std::ostream& s, const Round3& c)
{
    return s << "smart_round(" << c.x << ", " << c.scale << ", " << c.n << ")";
}

struct Round2 {
    float x, scale, expected;
};
std::ostream& operator<<(std::ostream& s, const Round2& c)
{
    return s << "(" << c.x << ", " << c.scale << ")";
}

// Every expected value is the single-precision expression as written.
const Round3 kThirdsAndSixths[] = {
    { 0.f, 0.01f, 3, 0.f },
    { 1.f, 0.01f, 3, 0.01f },
    { 66.66f, 0.01f, 3, 66.66f * 0.01f },
    { 66.67f, 0.01f, 3, 2.f / 3.f },
    { 66.68f, 0.01f, 3, 66.68f * 0.01f },
    { 3.32f, 0.1f, 3, 0.332f },
    { 3.33f, 0.1f, 3, 1.f / 3.f },
    { 3.34f, 0.1f, 3, 0.334f },
    { 1.32f, 1.f, 3, 1.32f },
    { 1.33f, 1.f, 3, 4.f / 3.f },
    { 1.34f, 1.f, 3, 1.34f },
    { 1.19f, 1.f, 3, 1.19f },
    { 1.20f, 1.f, 3, 1.2f },
    { 1.21f, 1.f, 3, 1.21f },
    { 0.66f, 1.f, 3, 0.66f },
    { 0.67f, 1.f, 3, 2.f / 3.f },
    { 0.68f, 1.f, 3, 0.68f },
    { 0.32f, 1.f, 3, 0.32f },
    { 0.33f, 1.f, 3, 1.f / 3.f },
    { 0.34f, 1.f, 3, 0.34f },
    { 0.02f, 10.f, 3, 0.02f * 10.f },
    { 0.03f, 10.f, 3, 1.f / 3.f },
    { 0.04f, 10.f, 3, 0.04f * 10.f },
    { 100.7f, 1.f, 3, 100.7f },
    { 100.71f, 1.f, 3, 100.71f },
    { 0.16f, 1.f, 6, 0.16f },
    { 0.17f, 1.f, 6, 1.f / 6.f },
    { 0.18f, 1.f, 6, 0.18f },
    { 3.32f, 0.1f, 6, 0.332f },
    { 3.33f, 0.1f, 6, 1.f / 3.f },
    { 3.34f, 0.1f, 6, 0.334f },
    // Further examples: pulled down from 0.0033 above, plain scaling elsewhere.
    { 0.3366f, 1.f, 3, 0.33333334f },
    { 0.5f, 1.f, 3, 0.5f },
    { 200.0f, 0.01f, 3, 2.0f },
};

const Round2 kPowersOfTwo[] = {
    { -1.f, 1.f, -1.f }, { 0.f, 1.f, 0.f }, { 1.f, 1.f, 1.f }, { 4.01f, 1.f, 4.01f },
    { 4.f, 1.f, 4.f }, { 3.99f, 1.f, 3.99f }, { 1.01f, 1.f, 1.01f }, { 1.00f, 1.f, 1.00f },
    { 0.99f, 1.f, 0.99f }, { 0.51f, 1.f, 0.51f }, { 0.50f, 1.f, 0.50f }, { 0.49f, 1.f, 0.49f },
    { 0.26f, 1.f, 0.26f }, { 0.25f, 1.f, 0.25f }, { 0.24f, 1.f, 0.24f }, { 0.11f, 1.f, 0.11f },
    { 0.12f, 1.f, 0.125f }, { 0.13f, 1.f, 0.125f }, { 0.14f, 1.f, 0.14f },
    { 3.11f, 0.01f, 3.11f * 0.01f }, { 3.12f, 0.01f, 0.03125f }, { 3.13f, 0.01f, 0.03125f },
    { 3.14f, 0.01f, 0.0314f }, { 1.55f, 0.01f, 1.55f * 0.01f }, { 1.56f, 0.01f, 0.015625f },
    { 1.57f, 0.01f, 0.0157f },
    // Further examples.
    { 0.2549f, 1.f, 0.25f }, { 3.f, 1.f, 3.f },
    { 0.001f, 1.f, 0.00390625f }, // no downward probe near 0: the upward snap skips octaves
};

const Round2 kTwoArgument[] = {
    { 0.33f, 1.f, 1.f / 3.f },
    { 0.17f, 1.f, 1.f / 6.f },
    { 0.12f, 1.f, 0.125f },
    { 0.14f, 1.f, 0.14f },
};

double brokenCentre(double x)
{
    return 0.9 * KT_math::window_hann(x);
}

double lopsided(double x)
{
    return KT_math::window_hann(x) * (x < 0.5 ? 0.5 : 1.0);
}

} // namespace

BOOST_AUTO_TEST_SUITE(KT_MathSmartRound)

BOOST_DATA_TEST_CASE(thirds_and_sixths, bdata::make(kThirdsAndSixths), c)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round(c.x, c.scale, c.n), c.expected);
}

BOOST_DATA_TEST_CASE(powers_of_two, bdata::make(kPowersOfTwo), c)
{
    const float r = KT_math::smart_round_pow2(c.x, c.scale);
    BOOST_CHECK_EQUAL(r, c.expected);
}

BOOST_AUTO_TEST_CASE(zero_of_either_sign_gives_positive_zero)
{
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(KT_math::smart_round_pow2(-0.0f, 1.0f)), 0u);
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(KT_math::smart_round_pow2(0.0f, 0.01f)), 0u);
}

BOOST_DATA_TEST_CASE(
    two_argument_form_prefers_thirds_then_sixths_then_powers, bdata::make(kTwoArgument), c)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round(c.x, c.scale), c.expected);
}

BOOST_AUTO_TEST_CASE(a_count_of_zero_only_scales)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.33f, 1.f, 0), 0.33f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(KT_MathWindows)

const KT_math::WindowFunction kWindows[] = {
    KT_math::window_hann,
    KT_math::window_hamming,
    KT_math::window_blackman,
    KT_math::window_nuttall,
    KT_math::window_blackmann_nuttall,
    KT_math::window_blackmann_harris,
    KT_math::window_flatTop,
};

const int kWindowIndices[] = { 0, 1, 2, 3, 4, 5, 6 };

BOOST_DATA_TEST_CASE(
    every_window_passes_the_check_and_is_one_at_the_centre, bdata::make(kWindowIndices), i)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK(KT_math::checkWindow(kWindows[i]));
    BOOST_CHECK_CLOSE(kWindows[i](0.5), 1.0, 1e-10);
    BOOST_CHECK_EQUAL(log.text(), "");
}

BOOST_AUTO_TEST_CASE(window_values)
{
    BOOST_CHECK_SMALL(KT_math::window_hann(0.0), 1e-15);
    BOOST_CHECK_CLOSE(KT_math::window_hann(0.25), 0.5, 1e-10);
    BOOST_CHECK_CLOSE(KT_math::window_hamming(0.0), 0.08, 1e-10);
    BOOST_CHECK_CLOSE(KT_math::window_blackman(0.25), 0.34, 1e-10);
    BOOST_CHECK_CLOSE(
        KT_math::window_flatTop(0.0), (1 - 1.93 + 1.29 - 0.388 + 0.028) / 4.636, 1e-9);
    BOOST_CHECK_EQUAL(KT_math::window_flatTop(0.5), 1.0);
    BOOST_CHECK_CLOSE(KT_math::cosineSum5(0.5, 1.0, 1.93, 1.29, 0.388, 0.028), 4.636, 1e-12);
    BOOST_CHECK_CLOSE(KT_math::cosineSum5(0.0, 1.0, 2.0, 3.0, 4.0, 5.0), 3.0, 1e-12);
}

BOOST_AUTO_TEST_CASE(null_checks_hann_and_the_set_passes)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK(KT_math::checkWindow());
    BOOST_CHECK(KT_math::testWindows());
    BOOST_CHECK_EQUAL(log.text(), "");
}

BOOST_AUTO_TEST_CASE(a_window_whose_centre_is_not_one_fails_with_its_value)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK(!KT_math::checkWindow(brokenCentre));
    BOOST_CHECK_EQUAL(log.text(), "Window center not 1, but 0.8999999762 instead\n");
}

BOOST_AUTO_TEST_CASE(an_asymmetric_window_fails_at_the_first_differing_pair)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK(!KT_math::checkWindow(lopsided));
    // Position 0 is 0 on both sides; position 1 is the first that differs.
    const double left = static_cast<float>(lopsided(1.0 / 200.0));
    const double right = static_cast<float>(lopsided(199.0 / 200.0));
    char expected[128];
    std::snprintf(
        expected, sizeof expected, "Window not symmetric - pos 1 is %.7f vs %.7f\n", left, right);
    BOOST_CHECK_EQUAL(log.text(), expected);
}

BOOST_AUTO_TEST_SUITE_END()
