// Fast exponentials, logarithm, note conversion, float bits and integer predicates.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Math/KT_Sine.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace bdata = boost::unit_test::data;
using KT_math::ExpLevel;

namespace {

double relativeError(double value, double reference)
{
    return std::fabs((value - reference) / reference);
}

/** Error in percent as the accuracy bounds state it. */
double percentError(float value, double reference)
{
    return std::fabs((reference - static_cast<double>(value)) * 100.0 / reference);
}

// The 100 sweep points of the exponential accuracy bounds.
const double kExpPoints[100] = {
    -9.79065,
    -9.66381,
    -9.60875,
    -9.47743,
    -9.38696,
    -9.19061,
    -8.91816,
    -8.64175,
    -8.51187,
    -8.51115,
    -8.30642,
    -8.07045,
    -7.45373,
    -7.30457,
    -7.11550,
    -6.88182,
    -6.86352,
    -6.51466,
    -6.47413,
    -6.30884,
    -5.69123,
    -5.22800,
    -5.15051,
    -4.61415,
    -3.94657,
    -3.83447,
    -3.43188,
    -3.31867,
    -3.13337,
    -3.09964,
    -2.88572,
    -2.77640,
    -2.62973,
    -2.48645,
    -2.48254,
    -2.12411,
    -2.06343,
    -1.93094,
    -1.63681,
    -1.29013,
    -1.13287,
    -1.07579,
    -0.96085,
    -0.50617,
    0.20930,
    0.21113,
    0.52916,
    0.67106,
    0.80009,
    0.95595,
    1.37826,
    1.51377,
    1.66891,
    1.67311,
    1.77186,
    1.87847,
    1.90018,
    3.11721,
    3.15605,
    3.28404,
    3.46842,
    3.98341,
    4.03186,
    4.05653,
    4.06452,
    4.22895,
    4.22948,
    4.40579,
    4.58026,
    4.61421,
    4.73689,
    4.89958,
    4.93900,
    5.32479,
    5.62981,
    5.66897,
    5.75351,
    5.97228,
    6.16577,
    6.43848,
    6.58156,
    6.65865,
    6.66708,
    6.70212,
    6.98579,
    7.08024,
    7.22566,
    7.28032,
    7.60557,
    7.92991,
    8.19374,
    8.36828,
    8.90291,
    8.93317,
    9.00527,
    9.03737,
    9.16897,
    9.81606,
    9.88778,
    9.99368,
};

// Bounds in percent, single-precision constants as the accuracy contract states them.
constexpr float kBoundGood = 0.02f;
constexpr float kBoundBetter = 0.02f / 30.f;
constexpr float kBoundExpPrecise = 0.02f / 200.f;
constexpr float kBoundPow2Precise = 0.02f / 800.f;
constexpr float kBoundPow2Ultra = 0.02f / 1000.f;

/** x = (r - 1) * 32 - 16 for a draw r in [1, 2): the sweep of the power-of-two bounds. */
float pow2SweepInput(float r)
{
    return (r - 1.0f) * 32.0f - 16.0f;
}

} // namespace

BOOST_AUTO_TEST_SUITE(KT_MathExponentials)

BOOST_AUTO_TEST_CASE(exp_levels_meet_their_bounds_on_the_sweep_table)
{
    double good = 0, better = 0, precise = 0, ultra = 0, standard = 0;
    double vGood = 0, vBetter = 0, vPrecise = 0, vUltra = 0;
    for (double point : kExpPoints) {
        const float x = static_cast<float>(point);
        const double reference = std::exp(point);
        good = std::max(good, percentError(KT_math::qvExpf<ExpLevel::Good>(x), reference));
        better = std::max(better, percentError(KT_math::qvExpf<ExpLevel::Better>(x), reference));
        precise = std::max(precise, percentError(KT_math::qvExpf<ExpLevel::Precise>(x), reference));
        ultra = std::max(ultra, percentError(KT_math::qvExpf(x), reference));
        standard = std::max(standard, percentError(std::exp(x), reference));

        const VF v(x);
        vGood = std::max(vGood, percentError(KT_math::qvExpvf<ExpLevel::Good>(v)[0], reference));
        vBetter
            = std::max(vBetter, percentError(KT_math::qvExpvf<ExpLevel::Better>(v)[0], reference));
        vPrecise = std::max(
            vPrecise, percentError(KT_math::qvExpvf<ExpLevel::Precise>(v)[0], reference));
        vUltra = std::max(vUltra, percentError(KT_math::qvExpvf(v)[0], reference));
    }
    BOOST_CHECK_LE(good, kBoundGood);
    BOOST_CHECK_LE(better, kBoundBetter);
    BOOST_CHECK_LE(precise, kBoundExpPrecise);
    BOOST_CHECK_LE(ultra, kBoundExpPrecise);
    BOOST_CHECK_LE(standard, 0.02f / 400.f);
    BOOST_CHECK_LE(vGood, kBoundGood);
    BOOST_CHECK_LE(vBetter, kBoundBetter);
    BOOST_CHECK_LE(vPrecise, kBoundExpPrecise);
    BOOST_CHECK_LE(vUltra, kBoundExpPrecise);
}

BOOST_AUTO_TEST_CASE(qvExpf_is_one_at_zero_and_within_1e6_relative_over_minus10_to_10)
{
    BOOST_CHECK_EQUAL(KT_math::qvExpf(0.0f), 1.0f);
    double worst = 0;
    constexpr int kSteps = 400000;
    for (int i = 0; i <= kSteps; ++i) {
        const float x = -10.0f + 20.0f * static_cast<float>(i) / kSteps;
        worst
            = std::max(worst, relativeError(KT_math::qvExpf(x), std::exp(static_cast<double>(x))));
    }
    BOOST_TEST_MESSAGE("qvExpf worst relative error on [-10, 10]: " << worst);
    BOOST_CHECK_LT(worst, 1e-6);
}

BOOST_AUTO_TEST_CASE(pow2_levels_meet_their_bounds_for_every_drawable_input)
{
    // Every value a draw of the shared sequence can give maps to one input: check them all.
    double worst[4] = {};
    for (uint32_t k = 0; k < (1u << 23); ++k) {
        const float x = pow2SweepInput(KT_RandomSequence::toFloat(k));
        const double reference = ::powf(2.0f, x);
        worst[0] = std::max(worst[0], percentError(KT_math::qvPow2f<ExpLevel::Good>(x), reference));
        worst[1]
            = std::max(worst[1], percentError(KT_math::qvPow2f<ExpLevel::Better>(x), reference));
        worst[2]
            = std::max(worst[2], percentError(KT_math::qvPow2f<ExpLevel::Precise>(x), reference));
        worst[3] = std::max(worst[3], percentError(KT_math::qvPow2f(x), reference));
    }
    BOOST_CHECK_LE(worst[0], kBoundGood);
    BOOST_CHECK_LE(worst[1], kBoundBetter);
    BOOST_CHECK_LE(worst[2], kBoundPow2Precise);
    BOOST_CHECK_LE(worst[3], kBoundPow2Ultra);
}

BOOST_AUTO_TEST_CASE(pow2_with_draws_from_the_shared_sequence)
{
    const KT_RandomSequence before = KT_RandomSequence::getSharedState();
    double worst[4] = {};
    for (int i = 0; i < 100; ++i) {
        const float x = pow2SweepInput(KT_RandomSequence::drawShared());
        const double reference = ::powf(2.0f, x);
        const VF v(x);
        worst[0]
            = std::max(worst[0], percentError(KT_math::qvPow2vf<ExpLevel::Good>(v)[0], reference));
        worst[1] = std::max(
            worst[1], percentError(KT_math::qvPow2vf<ExpLevel::Better>(v)[0], reference));
        worst[2] = std::max(
            worst[2], percentError(KT_math::qvPow2vf<ExpLevel::Precise>(v)[0], reference));
        worst[3] = std::max(worst[3], percentError(KT_math::qvPow2vf(v)[0], reference));
    }
    BOOST_CHECK_LE(worst[0], kBoundGood);
    BOOST_CHECK_LE(worst[1], kBoundBetter);
    BOOST_CHECK_LE(worst[2], kBoundPow2Precise);
    BOOST_CHECK_LE(worst[3], kBoundPow2Ultra);
    // The draws advanced the shared sequence by exactly 100 steps.
    KT_RandomSequence expected = before;
    for (int i = 0; i < 100; ++i)
        expected.draw();
    const KT_RandomSequence after = KT_RandomSequence::getSharedState();
    BOOST_CHECK_EQUAL(after.adder, expected.adder);
    BOOST_CHECK_EQUAL(after.value, expected.value);
}

template <ExpLevel level> void checkLanesMatchScalar(const float (&inputs)[4])
{
    const VF v(inputs[0], inputs[1], inputs[2], inputs[3]);
    const VF p = KT_math::qvPow2vf<level>(v);
    const VF e = KT_math::qvExpvf<level>(v);
    for (int i = 0; i < 4; ++i) {
        BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(p[i]),
            std::bit_cast<uint32_t>(KT_math::qvPow2f<level>(inputs[i])));
        BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(e[i]),
            std::bit_cast<uint32_t>(KT_math::qvExpf<level>(inputs[i])));
    }
}

BOOST_AUTO_TEST_CASE(four_lane_forms_equal_the_scalar_forms_bit_for_bit)
{
    const float sets[][4] = { { -15.3f, -1.0f, 0.0f, 3.999f }, { 2.0f, 7.25f, -0.4172335f, 11.0f },
        { 0.5f, -0.5f, 1.5f, -9.79065f } };
    for (const auto& inputs : sets) {
        checkLanesMatchScalar<ExpLevel::Good>(inputs);
        checkLanesMatchScalar<ExpLevel::Better>(inputs);
        checkLanesMatchScalar<ExpLevel::Precise>(inputs);
        checkLanesMatchScalar<ExpLevel::Ultra>(inputs);
    }
}

BOOST_AUTO_TEST_CASE(whole_number_inputs_give_powers_of_two_within_the_level)
{
    for (int n = -20; n <= 20; ++n) {
        const float x = static_cast<float>(n);
        const double exact = std::ldexp(1.0, n);
        BOOST_CHECK_LE(relativeError(KT_math::qvPow2f<ExpLevel::Good>(x), exact), 1.51e-4);
        BOOST_CHECK_LE(relativeError(KT_math::qvPow2f(x), exact), 2e-7);
        BOOST_CHECK_LE(relativeError(vf_pow2(VF(x))[0], exact), 1.51e-4);
    }
}

BOOST_AUTO_TEST_CASE(dbToGainFast_values_and_accuracy)
{
    BOOST_CHECK_EQUAL(KT_math::dbToGainFast(0.0f), 1.0f);
    BOOST_CHECK_EQUAL(KT_math::dbToGainFast(-121.0f), 0.0f);
    BOOST_CHECK_EQUAL(KT_math::dbToGainFast(-120.0001f), 0.0f);
    BOOST_CHECK_CLOSE(
        static_cast<double>(KT_math::dbToGainFast(-120.0f)), std::exp2(-19.875), 0.02);
    BOOST_CHECK_GT(KT_math::dbToGainFast(-120.0f), 0.0f);
    // One multiply, then the cubic power of two: within 1.51e-4 of 2^(0.16562499 x).
    double worst = 0;
    for (float x = -120.0f; x <= 24.0f; x += 0.00390625f)
        worst = std::max(
            worst, relativeError(KT_math::dbToGainFast(x), std::exp2(0.16562499105930328 * x)));
    BOOST_TEST_MESSAGE("dbToGainFast worst relative error: " << worst);
    BOOST_CHECK_LT(worst, 1.51e-4);
    BOOST_CHECK_CLOSE(static_cast<double>(KT_math::dbToGainFast(12.0f)),
        std::exp2(0.16562499105930328 * 12.0), 0.0151);
}

BOOST_AUTO_TEST_CASE(exp_nearzero_and_its_factored_four_lane_form)
{
    BOOST_CHECK_EQUAL(KT_math::exp_nearzero(0.0f), 1.0f);
    BOOST_CHECK_EQUAL(vf_exp_nearzero_factored(VF(0.0f))[0], 1.0000001f);
    BOOST_CHECK_EQUAL(vf_exp_nearzero_factored(VF(0.0f))[0],
        ((0.0014543585f * 6.1908975f) * 7.797422f) * 14.243736f);
    for (int i = 0; i < 20000; ++i) {
        const float value = -0.5f + static_cast<float>(i) / 20000.0f;
        const float factored = vf_exp_nearzero_factored(VF(value))[0];
        BOOST_CHECK_CLOSE(factored, std::exp(value), 0.001f);
        BOOST_CHECK_CLOSE(factored, KT_math::exp_nearzero(value), 0.001f);
        BOOST_CHECK_CLOSE(KT_math::exp_nearzero(value), std::exp(value), 0.0001f);
    }
    // Each lane depends on its own input only.
    const VF v = vf_exp_nearzero_factored(VF(-0.5f, -0.1f, 0.2f, 0.45f));
    BOOST_CHECK_EQUAL(v[2], vf_exp_nearzero_factored(VF(0.2f))[0]);
}

BOOST_AUTO_TEST_CASE(vf_pow2_and_vf_exp_within_a_tenth_of_a_percent_over_minus20_to_16)
{
    double worstPow2 = 0, worstExp = 0;
    for (int i = 0; i < 100000; ++i) {
        const float x = static_cast<float>(i) / 100000.0f * 36.0f - 20.0f;
        worstPow2 = std::max(
            worstPow2, relativeError(vf_pow2(VF(x))[0], std::pow(2.0, static_cast<double>(x))));
        worstExp = std::max(worstExp, relativeError(vf_exp(VF(x))[0], std::exp(x)));
    }
    BOOST_CHECK_LT(worstPow2, 1.51e-4);
    BOOST_CHECK_LT(worstExp, 1e-3);
    // The constant of vf_exp is 1.0f / logf(2.0f).
    volatile float two = 2.0f;
    BOOST_CHECK_EQUAL(
        std::bit_cast<uint32_t>(1.0f / std::log(static_cast<float>(two))), 0x3FB8AA3Bu);
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(KT_math::kInvLn2f), 0x3FB8AA3Bu);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(KT_MathLogAndNotes)

BOOST_AUTO_TEST_CASE(fastLog2_exact_at_powers_of_two_and_its_stated_exceptions)
{
    BOOST_CHECK_EQUAL(fastLog2(0.0f), 0.0f);
    BOOST_CHECK_EQUAL(fastLog2(-3.0f), 0.0f);
    BOOST_CHECK_EQUAL(fastLog2(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    BOOST_CHECK_EQUAL(fastLog2(440.0f), 8.7861328125f);
    BOOST_CHECK_EQUAL(fastLog2(1.0f), -std::ldexp(1.0f, -24));
    BOOST_CHECK_EQUAL(fastLog2(2.0f), 1.0f - std::ldexp(1.0f, -24));
    for (int k = -126; k <= 127; ++k) {
        if (k == 0 || k == 1)
            continue;
        BOOST_CHECK_EQUAL(fastLog2(std::ldexp(1.0f, k)), static_cast<float>(k));
    }
}

BOOST_AUTO_TEST_CASE(fastLog2_joins_octaves_without_a_step_and_rises)
{
    for (int k = -20; k <= 20; ++k) {
        const float at = std::ldexp(1.0f, k);
        const float below = std::nextafter(at, 0.0f);
        BOOST_CHECK_LE(fastLog2(below), fastLog2(at));
        BOOST_CHECK_LT(fastLog2(at) - fastLog2(below), 1e-5f);
    }
    float previous = fastLog2(0.001f);
    for (float x = 0.001f; x < 20000.0f; x *= 1.001f) {
        const float current = fastLog2(x);
        BOOST_CHECK_GE(current, previous);
        BOOST_CHECK_LT(std::fabs(current - std::log2(x)), 0.01f);
        previous = current;
    }
}

BOOST_AUTO_TEST_CASE(FrequencyToNote_values)
{
    BOOST_CHECK_EQUAL(KT_math::FrequencyToNote(440.0f), 69.0f);
    BOOST_CHECK_EQUAL(KT_math::FrequencyToNote(880.0f), 81.0f);
    BOOST_CHECK_EQUAL(KT_math::FrequencyToNote(55.0f), 33.0f);
    BOOST_CHECK_EQUAL(KT_math::FrequencyToNote(0.0f), -36.43359375f);
    BOOST_CHECK_EQUAL(KT_math::FrequencyToNote(-5.0f), -36.43359375f);
    BOOST_CHECK_SMALL(KT_math::FrequencyToNote(1000.0f) - 83.18f, 0.005f);
    BOOST_CHECK_CLOSE(KT_math::FrequencyToNote(10000.0f), 122.902817f, 1e-5f);
    // Within 1 percent of the exact note number.
    const double exact10k = (std::log(10000.0) - std::log(440.0)) / std::log(2.0) * 12.0 + 69.0;
    BOOST_CHECK_CLOSE(exact10k, static_cast<double>(KT_math::FrequencyToNote(10000.0f)), 1.0);
}

struct NoteCase {
    float note;
    double frequency;
};
std::ostream& operator<<(std::ostream& s, const NoteCase& c)
{
    return s << c.note << " -> " << c.frequency;
}

const NoteCase kNoteCases[] = { { 60, 65.40639132 }, { 72, 130.8127826 }, { 63, 77.78174593 },
    { 75, 155.5634918 }, { 127, 3135.963487 }, { 151, 12543.85395 }, { 163, 25087.70790 } };

BOOST_DATA_TEST_CASE(NoteToFrequency_within_a_hundredth_of_a_percent, bdata::make(kNoteCases), c)
{
    BOOST_CHECK_CLOSE(static_cast<double>(KT_math::NoteToFrequency(c.note)), c.frequency, 0.01);
}

BOOST_AUTO_TEST_CASE(NoteToFrequency_at_69_is_110)
{
    const float note = 69.0f;
    BOOST_CHECK_EQUAL(KT_math::NoteToFrequency(note), 110.0f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(KT_MathBits)

BOOST_AUTO_TEST_CASE(float_exponent_mantissa_and_rebuild)
{
    const float values[] = { 0.5f, -0.5f, 1.f, -1.f, 2.f, -2.f, 7.f, -7.f };
    const int exponents[] = { -1, -1, 0, 0, 1, 1, 2, 2 };
    for (int i = 0; i < 8; ++i)
        BOOST_CHECK_EQUAL(static_cast<int>(KT_math::getFloatExponent(values[i])), exponents[i]);
    BOOST_CHECK_EQUAL(static_cast<int>(KT_math::getFloatExponent(0.0f)), -127);

    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(0.6f), 1.2f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-0.7f), -1.4f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(1.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-1.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(2.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-2.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(7.f), 1.75f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-7.f), -1.75f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(0.0f), 1.0f);

    BOOST_CHECK_EQUAL(KT_math::getFloat(-1, 1.2f), 0.6f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(-1, -1.4f), -0.7f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(0, 1.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(0, -1.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(1, 1.f), 2.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(1, -1.f), -2.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(2, 1.75f), 7.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(2, -1.75f), -7.f);

    // Splitting and rebuilding gives back every normal float bit for bit.
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
        for (float v : { x, -x }) {
            const float rebuilt
                = KT_math::getFloat(KT_math::getFloatExponent(v), KT_math::getFloatMantissa(v));
            BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(rebuilt), std::bit_cast<uint32_t>(v));
        }
    }
}

BOOST_AUTO_TEST_CASE(bit_masks_and_powers_of_two)
{
    const int64_t zero = 0;
    const int8_t a = 15, b = 16, c = 12, d = 87;
    BOOST_CHECK(isBitMask(zero));
    BOOST_CHECK(!isPower2(zero));
    BOOST_CHECK(isBitMask(a));
    BOOST_CHECK(!isBitMask(b));
    BOOST_CHECK(!isBitMask(c));
    BOOST_CHECK(!isBitMask(d));
    BOOST_CHECK(!isPower2(a));
    BOOST_CHECK(isPower2(b));
    BOOST_CHECK(!isPower2(c));
    BOOST_CHECK(!isPower2(d));
    for (int v = 10; v <= 198; ++v) {
        const bool single = std::popcount(static_cast<unsigned>(v)) == 1;
        BOOST_CHECK_EQUAL(isPower2(static_cast<uint32_t>(v)), single);
        BOOST_CHECK_EQUAL(isPower2(static_cast<int16_t>(v)), single);
        BOOST_CHECK_EQUAL(isPower2(static_cast<uint64_t>(v)), single);
    }
    BOOST_CHECK(isBitMask(uint64_t { 0x00FFFFFFFFFFFFFFull }));
    BOOST_CHECK(!isBitMask(uint64_t { 0x00FFFFFFFFFFFFFEull }));
    BOOST_CHECK(isPower2(uint64_t { 1 } << 59));
    BOOST_CHECK(!isPower2((uint64_t { 1 } << 60) + (uint64_t { 1 } << 18) + 2));
    // The all-ones value of a width is a bit mask; the top bit of an unsigned width is a power of
    // two.
    BOOST_CHECK(isBitMask(uint8_t { 0xFF }));
    BOOST_CHECK(isBitMask(~uint64_t { 0 }));
    BOOST_CHECK(isBitMask(int32_t { -1 }));
    BOOST_CHECK(isPower2(uint8_t { 0x80 }));
    BOOST_CHECK(isPower2(uint64_t { 1 } << 63));
    // Negative values are never powers of two, the minimum of a signed type included.
    BOOST_CHECK(!isPower2(std::numeric_limits<int32_t>::min()));
    BOOST_CHECK(!isPower2(std::numeric_limits<int16_t>::min()));
    BOOST_CHECK(!isPower2(int32_t { -4 }));
    BOOST_CHECK(isPower2(int32_t { 1 } << 30));
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

using TestNumbers::kInf;
using TestNumbers::kNaN;

/** One out-of-range input and the documented result, compared bit for bit (signs of zeros too). */
struct ExponentEndCase {
    const char* what;
    float (*compute)();
    float expected;
};

std::ostream& operator<<(std::ostream& os, const ExponentEndCase& c)
{
    return os << c.what;
}

const ExponentEndCase kExponentEnds[] = {
    { "qvPow2f(200)", [] { return KT_math::qvPow2f(200.0f); }, kInf },
    { "qvPow2f(-200)", [] { return KT_math::qvPow2f(-200.0f); }, 0.0f },
    { "qvPow2f<Good>(200)", [] { return KT_math::qvPow2f<ExpLevel::Good>(200.0f); }, kInf },
    { "qvPow2f<Good>(-200)", [] { return KT_math::qvPow2f<ExpLevel::Good>(-200.0f); }, 0.0f },
    { "qvPow2vf(200) lane 0", [] { return KT_math::qvPow2vf(VF(200.0f, -200.0f, 1.f, 2.f))[0]; },
        kInf },
    { "qvPow2vf(-200) lane 1", [] { return KT_math::qvPow2vf(VF(200.0f, -200.0f, 1.f, 2.f))[1]; },
        0.0f },
    { "qvPow2vf<Precise>(200)", [] { return KT_math::qvPow2vf<ExpLevel::Precise>(VF(200.0f))[3]; },
        kInf },
    { "qvPow2vf<Precise>(-200)",
        [] { return KT_math::qvPow2vf<ExpLevel::Precise>(VF(-200.0f))[3]; }, 0.0f },
    { "qvPow2f(1e30)", [] { return KT_math::qvPow2f(1e30f); }, kInf },
    { "qvPow2f(-inf)", [] { return KT_math::qvPow2f(-kInf); }, 0.0f },
    // The first inputs past the ends: 2^128 overflows, 2^-127 lies below the normal floats.
    { "qvPow2f<Good>(128)", [] { return KT_math::qvPow2f<ExpLevel::Good>(128.0f); }, kInf },
    { "qvPow2f<Good>(-127)", [] { return KT_math::qvPow2f<ExpLevel::Good>(-127.0f); }, 0.0f },
    { "qvExpf(1000)", [] { return KT_math::qvExpf(1000.0f); }, kInf },
    { "qvExpf(-1000)", [] { return KT_math::qvExpf(-1000.0f); }, 0.0f },
    { "NoteToFrequency(3000)",
        [] {
            const float note = 3000.0f;
            return KT_math::NoteToFrequency(note);
        },
        kInf },
    { "NoteToFrequency(-3000)",
        [] {
            const float note = -3000.0f;
            return KT_math::NoteToFrequency(note);
        },
        0.0f },
    { "getFloat(300, 1.5)", [] { return KT_math::getFloat(300, 1.5f); }, kInf },
    { "getFloat(300, -1.5)", [] { return KT_math::getFloat(300, -1.5f); }, -kInf },
    { "getFloat(-300, 1.5)", [] { return KT_math::getFloat(-300, 1.5f); }, 0.0f },
    { "getFloat(-300, -1.5)", [] { return KT_math::getFloat(-300, -1.5f); }, -0.0f },
    { "getFloat(INT_MAX, 1.5)",
        [] { return KT_math::getFloat(std::numeric_limits<int>::max(), 1.5f); }, kInf },
    { "getFloat(INT_MIN, -1.5)",
        [] { return KT_math::getFloat(std::numeric_limits<int>::min(), -1.5f); }, -0.0f },
    // A mantissa that is no normal float has no exponent field to add to: it comes back as is.
    { "getFloat(5, 0)", [] { return KT_math::getFloat(5, 0.0f); }, 0.0f },
    { "getFloat(-5, -inf)", [] { return KT_math::getFloat(-5, -kInf); }, -kInf },
};

} // namespace

BOOST_AUTO_TEST_SUITE(KT_MathExponentEnds)

BOOST_DATA_TEST_CASE(out_of_range_inputs_give_the_documented_ends, bdata::make(kExponentEnds), c)
{
    const float value = c.compute();
    BOOST_CHECK(!std::isnan(value));
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(c.expected));
}

BOOST_AUTO_TEST_CASE(inputs_just_inside_the_ends_stay_normal_and_accurate)
{
    // Results next to the smallest and the largest normal float: the guard must leave them alone.
    for (const float x : { -126.0f, -125.99f, -125.5f, 126.5f, 127.0f, 127.5f, 127.99f }) {
        BOOST_TEST_CONTEXT("x = " << x)
        {
            const double exact = std::exp2(static_cast<double>(x));
            const float levels[] = { KT_math::qvPow2f<ExpLevel::Good>(x),
                KT_math::qvPow2f<ExpLevel::Better>(x), KT_math::qvPow2f<ExpLevel::Precise>(x),
                KT_math::qvPow2f<ExpLevel::Ultra>(x) };
            const VF lanes[] = { KT_math::qvPow2vf<ExpLevel::Good>(VF(x)),
                KT_math::qvPow2vf<ExpLevel::Better>(VF(x)),
                KT_math::qvPow2vf<ExpLevel::Precise>(VF(x)),
                KT_math::qvPow2vf<ExpLevel::Ultra>(VF(x)) };
            for (int level = 0; level < 4; ++level) {
                BOOST_CHECK(std::isnormal(levels[level]));
                BOOST_CHECK_LT(relativeError(levels[level], exact), 2e-4);
                BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(lanes[level][1]),
                    std::bit_cast<uint32_t>(levels[level]));
            }
        }
    }
    // A NaN stays a NaN, in every lane on its own: callers that guard against it still see it.
    BOOST_CHECK(std::isnan(KT_math::qvPow2f(kNaN)));
    BOOST_CHECK(std::isnan(KT_math::qvExpf<ExpLevel::Good>(-kNaN)));
    const VF mixed = KT_math::qvPow2vf(VF(kNaN, 1.0f, -kNaN, 300.0f));
    BOOST_CHECK(std::isnan(mixed[0]));
    BOOST_CHECK_EQUAL(mixed[1], KT_math::qvPow2f(1.0f));
    BOOST_CHECK(std::isnan(mixed[2]));
    BOOST_CHECK_EQUAL(mixed[3], kInf);
    // getFloat reaches both ends of the normal range exactly.
    BOOST_CHECK_EQUAL(KT_math::getFloat(-126, 1.0f), std::numeric_limits<float>::min());
    BOOST_CHECK_EQUAL(
        KT_math::getFloat(127, std::nextafter(2.0f, 0.0f)), std::numeric_limits<float>::max());
    BOOST_CHECK_EQUAL(KT_math::getFloat(-127, -2.0f), -std::numeric_limits<float>::min());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(KT_MathSine)

// The LFO's sine, float(sin(2 pi p)) with p a phase in 0..1, comes out as the library's: every
// phase of a fine grid and of a random draw, the quarter points and the smallest phases.
BOOST_AUTO_TEST_CASE(SineOfAPhaseRoundsToTheLibrarysFloat)
{
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<double> phases = { 0.0, 0.25, 0.5, 0.75, 1.0, 1e-300, 1e-12, 0.125, 0.375,
        0.5 - 1e-16, 0.5 + 1e-16, std::nextafter(1.0, 0.0) };
    for (int32_t i = 0; i < 200000; ++i)
        phases.push_back(double(i) / 200000.0);
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t i = 0; i < 200000; ++i)
        phases.push_back(unit(generator));
    int32_t floatsDiffer = 0;
    double worst = 0.0;
    for (const double p : phases) {
        const double x = kTwoPi * p;
        const double library = std::sin(x);
        const double ours = KT_math::sinSmall(x);
        floatsDiffer += float(library) != float(ours) ? 1 : 0;
        const double ulp = std::fabs(std::nextafter(library, 2.0) - library);
        worst = std::max(worst, std::fabs(ours - library) / ulp);
    }
    BOOST_TEST(floatsDiffer == 0);
    BOOST_TEST(worst <= 2.0);
}

// Beyond its range, and for infinities and NaN, it is the library's sine itself; negative
// arguments are odd.
BOOST_AUTO_TEST_CASE(SineOutsideItsRangeIsTheLibrarys)
{
    for (const double x : { 1e6, -1e6, 1e300, -3e10 })
        BOOST_TEST(KT_math::sinSmall(x) == std::sin(x));
    BOOST_TEST(std::isnan(KT_math::sinSmall(std::numeric_limits<double>::quiet_NaN())));
    BOOST_TEST(std::isnan(KT_math::sinSmall(std::numeric_limits<double>::infinity())));
    for (const double x : { 0.1, 1.0, 2.5, 4.0, 700000.0 })
        BOOST_TEST(KT_math::sinSmall(-x) == -KT_math::sinSmall(x));
}

BOOST_AUTO_TEST_SUITE_END()
