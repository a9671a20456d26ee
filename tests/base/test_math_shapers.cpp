// tanh, sine and tangent approximations in their three forms, and the four-pole matrix solve.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_FourPoleMatrix.h"
#include "KantilFrame/Math/KT_Math.h"

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

/** One approximation: its three forms and its library reference. */
struct Shaper {
    const char* name;
    float (*single)(float);
    double (*precise)(double);
    VF (*lanes)(VF);
    double (*reference)(double);
    bool odd;
    double pointBounds[4]; // at 1.0, 0.1, 0.3, 0.7
    float laneInputs[4];
    double laneBounds[4];
};
std::ostream& operator<<(std::ostream& s, const Shaper& c)
{
    return s << c.name;
}

double libTanh(double x)
{
    return std::tanh(x);
}
double libSin(double x)
{
    return std::sin(x);
}
double libTan(double x)
{
    return std::tan(x);
}

const Shaper kShapers[] = {
    { "qvTanh", KT_math::qvTanh, KT_math::qvTanh, KT_math::qvTanh, libTanh, true,
        { 0.0002, 0.0001, 0.0001, 0.0002 }, { 0.1f, -0.3f, 0.7f, 1.5f },
        { 1e-6, 1e-6, 1e-6, 1e-6 } },
    { "qvTanhFast", KT_math::qvTanhFast, KT_math::qvTanhFast, KT_math::qvTanhFast, libTanh, true,
        { 0.002, 0.001, 0.001, 0.002 }, { 0.1f, -0.3f, 0.7f, 1.5f }, { 1e-6, 1e-6, 1e-6, 1e-6 } },
    { "qvSinFast", KT_math::qvSinFast, KT_math::qvSinFast, KT_math::qvSinFast, libSin, true,
        { 0.0001, 0.0001, 0.0001, 0.0001 }, { 0.1f, -0.3f, 0.7f, 1.5f },
        { 1e-6, 1e-6, 1e-6, 1e-6 } },
    { "qvTanPos", KT_math::qvTanPos, KT_math::qvTanPos, KT_math::qvTanPos, libTan, false,
        { 0.0001, 0.0001, 0.0001, 0.0001 }, { 0.1f, 0.3f, 0.7f, 1.5f },
        { 1e-6, 1e-6, 1e-6, 1e-5 } },
    { "qvTanPosFast", KT_math::qvTanPosFast, KT_math::qvTanPosFast, KT_math::qvTanPosFast, libTan,
        false, { 0.002, 0.001, 0.001, 0.002 }, { 0.1f, 0.3f, 0.7f, 1.5f },
        { 1e-6, 1e-6, 1e-6, 2e-5 } },
};

/** The double literal of a lane's value (0.1 for 0.1f, and so on). */
double laneLiteral(float v)
{
    return std::round(static_cast<double>(v) * 10.0) / 10.0;
}

} // namespace

BOOST_AUTO_TEST_SUITE(KT_MathShapers)

BOOST_DATA_TEST_CASE(zero_points_symmetry_and_lanes, bdata::make(kShapers), c)
{
    BOOST_CHECK_EQUAL(c.single(0.0f), static_cast<float>(c.reference(0.0)));
    const double points[4] = { 1.0, 0.1, 0.3, 0.7 };
    for (int i = 0; i < 4; ++i) {
        const double val = std::fabs(c.precise(points[i]) - c.reference(points[i]));
        BOOST_CHECK_LT(val, c.pointBounds[i]);
    }
    if (c.odd)
        BOOST_CHECK_EQUAL(c.single(-1.0f), -c.single(1.0f));
    const VF v = c.lanes(VF(c.laneInputs[0], c.laneInputs[1], c.laneInputs[2], c.laneInputs[3]));
    for (int i = 0; i < 4; ++i) {
        const double val
            = std::fabs(static_cast<double>(v[i]) - c.precise(laneLiteral(c.laneInputs[i])));
        BOOST_CHECK_LT(val, c.laneBounds[i]);
        // A lane gives what the single-precision form gives for it.
        BOOST_CHECK_EQUAL(
            std::bit_cast<uint32_t>(v[i]), std::bit_cast<uint32_t>(c.single(c.laneInputs[i])));
    }
}

BOOST_AUTO_TEST_CASE(stated_values_of_the_forms)
{
    BOOST_CHECK_EQUAL(KT_math::qvTanh(1.0f), 0.761470079f);
    BOOST_CHECK_EQUAL(KT_math::qvTanh(-1.0f), -0.761470079f);
    BOOST_CHECK_CLOSE(KT_math::qvTanh(1.0), 0.761470103, 1e-6);
    BOOST_CHECK_CLOSE(KT_math::qvTanh(1.5), 0.905306403, 1e-6);
    BOOST_CHECK_CLOSE(KT_math::qvTanh(0.42f), 0.39684f, 0.01);
    BOOST_CHECK_CLOSE(KT_math::qvTanh(7.0f), 0.99999f, 0.001);
    BOOST_CHECK_EQUAL(KT_math::qvSinFast(1.0f), 0.841471016f);
    BOOST_CHECK_CLOSE(KT_math::qvSinFast(1.0), 0.841471005165, 1e-9);
    BOOST_CHECK_CLOSE(KT_math::qvSinFast(1.5), 0.997497109117, 1e-9);
    // The double form takes the constants to the digits given; that moves it by about 1e-7.
    BOOST_CHECK_CLOSE(KT_math::qvTanPos(1.0), 1.5574077242, 1e-5);
    BOOST_CHECK_CLOSE(KT_math::qvTanPos(1.5), 14.1014266, 2e-5);
    BOOST_CHECK_CLOSE(KT_math::qvTanPosFast(1.5), 14.1018945, 2e-4);
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(KT_math::qvTanPosFast(0.0f)), 0u); // +0
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(KT_math::qvTanPos(0.0f)), 0u);
}

BOOST_AUTO_TEST_CASE(tanh_stays_within_2e4_and_bounded)
{
    for (float x = -20.0f; x <= 20.0f; x += 0.001f) {
        const float t = KT_math::qvTanh(x);
        BOOST_CHECK_LE(std::fabs(t), 1.0f);
        BOOST_CHECK_LT(std::fabs(static_cast<double>(t) - std::tanh(static_cast<double>(x))), 2e-4);
        BOOST_CHECK_LT(std::fabs(static_cast<double>(KT_math::qvTanhFast(x))
                           - std::tanh(static_cast<double>(x))),
            2e-3);
    }
}

BOOST_AUTO_TEST_CASE(tanh_beyond_its_range_saturates_and_passes_nan)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { 17966.0f, 18000.0f, 1e20f, 3e38f, inf }) {
        BOOST_CHECK_EQUAL(KT_math::qvTanh(x), 1.0f);
        BOOST_CHECK_EQUAL(KT_math::qvTanh(-x), -1.0f);
        BOOST_CHECK_CLOSE(KT_math::qvTanhFast(x), 1.0f, 0.05f);
        BOOST_CHECK_EQUAL(KT_math::qvTanh(static_cast<double>(x)), 1.0);
        const VF v = KT_math::qvTanh(VF(x, -x, x, -x));
        BOOST_CHECK_EQUAL(v[0], 1.0f);
        BOOST_CHECK_EQUAL(v[1], -1.0f);
    }
    BOOST_CHECK(std::isnan(KT_math::qvTanh(std::numeric_limits<float>::quiet_NaN())));
    BOOST_CHECK(std::isnan(KT_math::qvTanh(VF(std::numeric_limits<float>::quiet_NaN()))[0]));
    BOOST_CHECK(std::isnan(KT_math::qvTanhFast(VF(std::numeric_limits<float>::quiet_NaN()))[0]));
}

BOOST_AUTO_TEST_CASE(sine_and_tangent_accuracy_over_their_ranges)
{
    for (float x = -1.5707963f; x <= 1.5707963f; x += 0.0005f)
        BOOST_CHECK_LT(std::fabs(KT_math::qvSinFast(static_cast<double>(x))
                           - std::sin(static_cast<double>(x))),
            3.6e-6);
    for (float x = 0.0005f; x <= 1.5f; x += 0.0005f) {
        const double exact = std::tan(static_cast<double>(x));
        BOOST_CHECK_LT(std::fabs(KT_math::qvTanPos(static_cast<double>(x)) - exact) / exact, 2e-6);
        if (x <= 1.0f)
            BOOST_CHECK_LT(std::fabs(KT_math::qvTanPosFast(static_cast<double>(x)) - exact), 2e-6);
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(KT_FourPoleMatrixSolve)

BOOST_AUTO_TEST_CASE(worked_example_in_every_form)
{
    const VF a(1, 2, 3, 4), b(5, 6, 7, 8), c(9, 10, 11, 12);
    const VF y1 = solveFourPoleMatrix(a, b, c);
    const float expected[4]
        = { 2064.0f / -1656.0f, 2088.0f / -1656.0f, 1200.0f / -1656.0f, 2568.0f / -1656.0f };
    for (int i = 0; i < 4; ++i)
        BOOST_CHECK_EQUAL(y1[i], expected[i]);
    const VF estimate = vf_solveFourPoleMatrix(a, b, c, FourPoleReciprocal::Estimate);
    const VF refined = vf_solveFourPoleMatrix(a, b, c, FourPoleReciprocal::Refined);
    const VF exact = vf_solveFourPoleMatrix(a, b, c, FourPoleReciprocal::Exact);
    for (int i = 0; i < 4; ++i) {
        BOOST_CHECK_CLOSE(y1[i], estimate[i], 0.1f);
        BOOST_CHECK_CLOSE(y1[i], refined[i], 0.01f);
        BOOST_CHECK_CLOSE(y1[i], exact[i], 0.001f);
    }
    // Substituted back, every stage's equation holds.
    for (int i = 0; i < 4; ++i)
        BOOST_CHECK_SMALL(a[i] * y1[i] + b[i] * y1[(i + 3) & 3] + c[i], 1e-4f);
}

BOOST_AUTO_TEST_CASE(decoupled_stages_and_rotation)
{
    const VF a(2, -4, 0.5f, 8), zero, c(1, 2, 3, 4);
    const VF y = vf_solveFourPoleMatrix(a, zero, c, FourPoleReciprocal::Exact);
    for (int i = 0; i < 4; ++i)
        BOOST_CHECK_CLOSE(y[i], -c[i] / a[i], 1e-4f);

    const VF a2(1.5f, 2, -3, 4), b2(0.5f, -6, 7, 0.25f), c2(9, -1, 11, 2);
    const VF y2 = solveFourPoleMatrix(a2, b2, c2);
    const VF rotated = vf_solveFourPoleMatrix(shuffleLanes<1, 2, 3, 0>(a2),
        shuffleLanes<1, 2, 3, 0>(b2), shuffleLanes<1, 2, 3, 0>(c2), FourPoleReciprocal::Exact);
    for (int i = 0; i < 4; ++i)
        BOOST_CHECK_CLOSE(rotated[i], y2[(i + 1) & 3], 1e-4f);
}

BOOST_AUTO_TEST_SUITE_END()
