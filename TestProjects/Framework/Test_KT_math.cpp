// Cases of the fast math header: the exponential and power-of-two levels against the C library,
// the integer predicates, frequency to note, the tanh, sine and tangent approximations, the
// snapping roundings and the text-seeded generator.

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <string>

using KT_math::ExpLevel;
using std::sin;
using std::tan;
using std::tanh;

namespace {

struct ExpPoint {
    double input;
    double reference; // e^input to ten significant digits
};

const ExpPoint kExpTable[100] = {
    { -9.79065, 5.597250332e-05 },
    { -9.66381, 6.354196527e-05 },
    { -9.60875, 6.713869524e-05 },
    { -9.47743, 7.656044488e-05 },
    { -9.38696, 8.380985131e-05 },
    { -9.19061, 1.019926302e-04 },
    { -8.91816, 1.339344576e-04 },
    { -8.64175, 1.765776209e-04 },
    { -8.51187, 2.010674770e-04 },
    { -8.51115, 2.012122977e-04 },
    { -8.30642, 2.469264596e-04 },
    { -8.07045, 3.126425603e-04 },
    { -7.45373, 5.792768747e-04 },
    { -7.30457, 6.724586065e-04 },
    { -7.11550, 8.124144026e-04 },
    { -6.88182, 1.026274525e-03 },
    { -6.86352, 1.045228246e-03 },
    { -6.51466, 1.481559544e-03 },
    { -6.47413, 1.542840625e-03 },
    { -6.30884, 1.820143381e-03 },
    { -5.69123, 3.375438625e-03 },
    { -5.22800, 5.364243067e-03 },
    { -5.15051, 5.796447785e-03 },
    { -4.61415, 9.910603841e-03 },
    { -3.94657, 1.932085880e-02 },
    { -3.83447, 2.161279021e-02 },
    { -3.43188, 3.232611052e-02 },
    { -3.31867, 3.620094701e-02 },
    { -3.13337, 4.357071625e-02 },
    { -3.09964, 4.506542303e-02 },
    { -2.88572, 5.581458856e-02 },
    { -2.77640, 6.226224850e-02 },
    { -2.62973, 7.209792605e-02 },
    { -2.48645, 8.320482001e-02 },
    { -2.48254, 8.353078771e-02 },
    { -2.12411, 1.195393109e-01 },
    { -2.06343, 1.270175517e-01 },
    { -1.93094, 1.450118233e-01 },
    { -1.63681, 1.945998267e-01 },
    { -1.29013, 2.752350002e-01 },
    { -1.13287, 3.221074801e-01 },
    { -1.07579, 3.410282365e-01 },
    { -0.96085, 3.825675653e-01 },
    { -0.50617, 6.027998868e-01 },
    { 0.20930, 1.232814787e+00 },
    { 0.21113, 1.235072904e+00 },
    { 0.52916, 1.697505805e+00 },
    { 0.67106, 1.956309910e+00 },
    { 0.80009, 2.225741236e+00 },
    { 0.95595, 2.601140493e+00 },
    { 1.37826, 3.967991312e+00 },
    { 1.51377, 4.543828779e+00 },
    { 1.66891, 5.306380689e+00 },
    { 1.67311, 5.328714356e+00 },
    { 1.77186, 5.881783310e+00 },
    { 1.87847, 6.543485666e+00 },
    { 1.90018, 6.687098012e+00 },
    { 3.11721, 2.258328430e+01 },
    { 3.15605, 2.347767571e+01 },
    { 3.28404, 2.668335599e+01 },
    { 3.46842, 3.208600648e+01 },
    { 3.98341, 5.369983882e+01 },
    { 4.03186, 5.636565392e+01 },
    { 4.05653, 5.777348885e+01 },
    { 4.06452, 5.823694808e+01 },
    { 4.22895, 6.864511695e+01 },
    { 4.22948, 6.868150850e+01 },
    { 4.40579, 8.192383712e+01 },
    { 4.58026, 9.753975125e+01 },
    { 4.61421, 1.009080797e+02 },
    { 4.73689, 1.140788641e+02 },
    { 4.89958, 1.342333898e+02 },
    { 4.93900, 1.396305492e+02 },
    { 5.32479, 2.053652292e+02 },
    { 5.62981, 2.786091769e+02 },
    { 5.66897, 2.897359526e+02 },
    { 5.75351, 3.152954072e+02 },
    { 5.97228, 3.923993221e+02 },
    { 6.16577, 4.761676509e+02 },
    { 6.43848, 6.254553847e+02 },
    { 6.58156, 7.216642478e+02 },
    { 6.65865, 7.794979043e+02 },
    { 6.66708, 7.860968471e+02 },
    { 6.70212, 8.141299524e+02 },
    { 6.98579, 1.081160197e+03 },
    { 7.08024, 1.188253665e+03 },
    { 7.22566, 1.374245318e+03 },
    { 7.28032, 1.451452416e+03 },
    { 7.60557, 2.009356901e+03 },
    { 7.92991, 2.779176667e+03 },
    { 8.19374, 3.618229150e+03 },
    { 8.36828, 4.308219549e+03 },
    { 8.90291, 7.353340656e+03 },
    { 8.93317, 7.579253569e+03 },
    { 9.00527, 8.145899901e+03 },
    { 9.03737, 8.411625365e+03 },
    { 9.16897, 9.594737020e+03 },
    { 9.81606, 1.832570504e+04 },
    { 9.88778, 1.968830335e+04 },
    { 9.99368, 2.188769750e+04 },
};

/** The relative error in percent of a float approximation against a double reference. */
double percentError(float approximation, double reference)
{
    return std::fabs((reference - static_cast<double>(approximation)) * 100.0 / reference);
}

/** Keeps the largest error; a NaN never becomes the maximum. */
void keepLargest(double& maximum, double error)
{
    if (error > maximum)
        maximum = error;
}

/** x in [-16, 16) from one draw of the process-wide sequence. */
float drawPow2Input()
{
    return (KT_RandomSequence::drawShared() - 1.0f) * 32.0f - 16.0f;
}

/** Set bits of a value, counted position by position. */
template <typename T> int countBits(T value)
{
    int count = 0;
    for (unsigned bit = 0; bit < sizeof(T) * 8; ++bit)
        count += ((static_cast<uint64_t>(value) >> bit) & 1u) ? 1 : 0;
    return count;
}

} // namespace

BOOST_AUTO_TEST_CASE(KT_math_qvExpvf)
{
    double maxErrorGood = 0, maxErrorBetter = 0, maxErrorPrecise = 0, maxErrorUltra = 0;
    for (const ExpPoint& point : kExpTable) {
        const VF x(static_cast<float>(point.input));
        keepLargest(
            maxErrorGood, percentError(KT_math::qvExpvf<ExpLevel::Good>(x)[0], point.reference));
        keepLargest(maxErrorBetter,
            percentError(KT_math::qvExpvf<ExpLevel::Better>(x)[0], point.reference));
        keepLargest(maxErrorPrecise,
            percentError(KT_math::qvExpvf<ExpLevel::Precise>(x)[0], point.reference));
        keepLargest(
            maxErrorUltra, percentError(KT_math::qvExpvf<ExpLevel::Ultra>(x)[0], point.reference));
    }
    BOOST_CHECK_LE(maxErrorGood, 0.02f);
    BOOST_CHECK_LE(maxErrorBetter, 0.02f / 30.f);
    BOOST_CHECK_LE(maxErrorPrecise, 0.02f / 200.f);
    BOOST_CHECK_LE(maxErrorUltra, 0.02f / 200.f);
}

BOOST_AUTO_TEST_CASE(KT_math_qvExpf)
{
    double maxErrorGood = 0, maxErrorBetter = 0, maxErrorPrecise = 0, maxErrorUltra = 0;
    double maxErrorStandard = 0;
    for (const ExpPoint& point : kExpTable) {
        const float x = static_cast<float>(point.input);
        keepLargest(
            maxErrorGood, percentError(KT_math::qvExpf<ExpLevel::Good>(x), point.reference));
        keepLargest(
            maxErrorBetter, percentError(KT_math::qvExpf<ExpLevel::Better>(x), point.reference));
        keepLargest(
            maxErrorPrecise, percentError(KT_math::qvExpf<ExpLevel::Precise>(x), point.reference));
        keepLargest(maxErrorUltra, percentError(KT_math::qvExpf(x), point.reference));
        keepLargest(maxErrorStandard, percentError(expf(x), point.reference));
    }
    BOOST_CHECK_LE(maxErrorGood, 0.02f);
    BOOST_CHECK_LE(maxErrorBetter, 0.02f / 30.f);
    BOOST_CHECK_LE(maxErrorPrecise, 0.02f / 200.f);
    BOOST_CHECK_LE(maxErrorUltra, 0.02f / 200.f);
    BOOST_CHECK_LE(maxErrorStandard, 0.02f / 400.f);
}

BOOST_AUTO_TEST_CASE(KT_math_qvPow2vf)
{
    double maxErrorGood = 0, maxErrorBetter = 0, maxErrorPrecise = 0, maxErrorUltra = 0;
    for (int i = 0; i < 100; ++i) {
        const float input = drawPow2Input();
        const double reference = static_cast<double>(powf(2.f, input));
        const VF x(input);
        keepLargest(maxErrorGood, percentError(KT_math::qvPow2vf<ExpLevel::Good>(x)[0], reference));
        keepLargest(
            maxErrorBetter, percentError(KT_math::qvPow2vf<ExpLevel::Better>(x)[0], reference));
        keepLargest(
            maxErrorPrecise, percentError(KT_math::qvPow2vf<ExpLevel::Precise>(x)[0], reference));
        keepLargest(
            maxErrorUltra, percentError(KT_math::qvPow2vf<ExpLevel::Ultra>(x)[0], reference));
    }
    BOOST_CHECK_LE(maxErrorGood, 0.02f);
    BOOST_CHECK_LE(maxErrorBetter, 0.02f / 30.f);
    BOOST_CHECK_LE(maxErrorPrecise, 0.02f / 800.f);
    BOOST_CHECK_LE(maxErrorUltra, 0.02f / 1000.f);
}

BOOST_AUTO_TEST_CASE(KT_math_qvPow2f)
{
    double maxErrorGood = 0, maxErrorBetter = 0, maxErrorPrecise = 0, maxErrorUltra = 0;
    for (int i = 0; i < 100; ++i) {
        const float x = drawPow2Input();
        const double reference = static_cast<double>(powf(2.f, x));
        keepLargest(maxErrorGood, percentError(KT_math::qvPow2f<ExpLevel::Good>(x), reference));
        keepLargest(maxErrorBetter, percentError(KT_math::qvPow2f<ExpLevel::Better>(x), reference));
        keepLargest(
            maxErrorPrecise, percentError(KT_math::qvPow2f<ExpLevel::Precise>(x), reference));
        keepLargest(maxErrorUltra, percentError(KT_math::qvPow2f<ExpLevel::Ultra>(x), reference));
    }
    BOOST_CHECK_LE(maxErrorGood, 0.02f);
    BOOST_CHECK_LE(maxErrorBetter, 0.02f / 30.f);
    BOOST_CHECK_LE(maxErrorPrecise, 0.02f / 800.f);
    BOOST_CHECK_LE(maxErrorUltra, 0.02f / 1000.f);
}

BOOST_AUTO_TEST_CASE(KT_standrad_math_BitMaskChecks)
{
    const int64_t zero = 0;
    const uint8_t A = 15, B = 16, C = 12, D = 87;
    BOOST_CHECK_EQUAL(isBitMask(zero), true);
    BOOST_CHECK_EQUAL(isPower2(zero), false);
    BOOST_CHECK_EQUAL(isBitMask(A), true);
    BOOST_CHECK_EQUAL(isBitMask(B), false);
    BOOST_CHECK_EQUAL(isBitMask(C), false);
    BOOST_CHECK_EQUAL(isBitMask(D), false);
    BOOST_CHECK_EQUAL(isPower2(A), false);
    BOOST_CHECK_EQUAL(isPower2(B), true);
    BOOST_CHECK_EQUAL(isPower2(C), false);
    BOOST_CHECK_EQUAL(isPower2(D), false);

    for (int v = 10; v <= 198; ++v) {
        const uint32_t testU32 = static_cast<uint32_t>(v);
        BOOST_CHECK_EQUAL(isPower2(testU32), countBits(testU32) == 1);
        const int16_t tests16 = static_cast<int16_t>(v);
        BOOST_CHECK_EQUAL(isPower2(tests16), countBits(static_cast<uint16_t>(tests16)) == 1);
        const uint64_t testU64 = static_cast<uint64_t>(v);
        BOOST_CHECK_EQUAL(isPower2(testU64), countBits(testU64) == 1);
    }

    const uint64_t test_1_U64 = (uint64_t(1) << 41) - 1;
    const uint64_t test_2_U64 = (uint64_t(1) << 41) + 1;
    const uint64_t test_3_U64 = uint64_t(1) << 59;
    const uint64_t test_4_U64 = (uint64_t(1) << 60) + (uint64_t(1) << 18) + 2;
    BOOST_CHECK_EQUAL(isBitMask(test_1_U64), true);
    BOOST_CHECK_EQUAL(isBitMask(test_2_U64), false);
    BOOST_CHECK_EQUAL(isPower2(test_3_U64), true);
    BOOST_CHECK_EQUAL(isPower2(test_4_U64), false);
}

BOOST_AUTO_TEST_CASE(kt_math_FrequencyToNote)
{
    const double log440 = std::log(440.0);
    const double log2 = std::log(2.0);
    const auto exactNote = [&](double f) { return (std::log(f) - log440) / log2 * 12.0 + 69.0; };

    const double a3D = exactNote(440.0);
    const float a3F = KT_math::FrequencyToNote(440.f);
    BOOST_CHECK_CLOSE(a3D, a3F, 1.0);
    const double a0D = exactNote(55.0);
    const float a0F = KT_math::FrequencyToNote(55.f);
    BOOST_CHECK_CLOSE(a0D, a0F, 1.0);
    const double tenKD = exactNote(10000.0);
    const float tenKF = KT_math::FrequencyToNote(10000.f);
    BOOST_CHECK_CLOSE(tenKD, tenKF, 1.0);
}

BOOST_AUTO_TEST_CASE(kt_math_qvTanh)
{
    double val;
    BOOST_CHECK_EQUAL(KT_math::qvTanh(0.f), tanh(0.f));
    val = std::fabs(KT_math::qvTanh(1.0) - tanh(1.0));
    BOOST_CHECK_LT(val, 0.0002);
    val = std::fabs(KT_math::qvTanh(0.1) - tanh(0.1));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvTanh(0.3) - tanh(0.3));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvTanh(0.7) - tanh(0.7));
    BOOST_CHECK_LT(val, 0.0002);
    BOOST_CHECK_EQUAL(KT_math::qvTanh(-1.f), -KT_math::qvTanh(1.f));

    const VF v = KT_math::qvTanh(VF(0.1f, -0.3f, 0.7f, 1.5f));
    val = std::fabs(static_cast<double>(v[0]) - KT_math::qvTanh(0.1));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[1]) - KT_math::qvTanh(-0.3));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[2]) - KT_math::qvTanh(0.7));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[3]) - KT_math::qvTanh(1.5));
    BOOST_CHECK_LT(val, 0.000001);
}

BOOST_AUTO_TEST_CASE(qvTanhFast)
{
    double val;
    BOOST_CHECK_EQUAL(KT_math::qvTanhFast(0.f), tanh(0.f));
    val = std::fabs(KT_math::qvTanhFast(1.0) - tanh(1.0));
    BOOST_CHECK_LT(val, 0.002);
    val = std::fabs(KT_math::qvTanhFast(0.1) - tanh(0.1));
    BOOST_CHECK_LT(val, 0.001);
    val = std::fabs(KT_math::qvTanhFast(0.3) - tanh(0.3));
    BOOST_CHECK_LT(val, 0.001);
    val = std::fabs(KT_math::qvTanhFast(0.7) - tanh(0.7));
    BOOST_CHECK_LT(val, 0.002);
    BOOST_CHECK_EQUAL(KT_math::qvTanhFast(-1.f), -KT_math::qvTanhFast(1.f));

    const VF v = KT_math::qvTanhFast(VF(0.1f, -0.3f, 0.7f, 1.5f));
    val = std::fabs(static_cast<double>(v[0]) - KT_math::qvTanhFast(0.1));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[1]) - KT_math::qvTanhFast(-0.3));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[2]) - KT_math::qvTanhFast(0.7));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[3]) - KT_math::qvTanhFast(1.5));
    BOOST_CHECK_LT(val, 0.000001);
}

BOOST_AUTO_TEST_CASE(qvSinFast)
{
    double val;
    BOOST_CHECK_EQUAL(KT_math::qvSinFast(0.f), sin(0.f));
    val = std::fabs(KT_math::qvSinFast(1.0) - sin(1.0));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvSinFast(0.1) - sin(0.1));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvSinFast(0.3) - sin(0.3));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvSinFast(0.7) - sin(0.7));
    BOOST_CHECK_LT(val, 0.0001);
    BOOST_CHECK_EQUAL(KT_math::qvSinFast(-1.f), -KT_math::qvSinFast(1.f));

    const VF v = KT_math::qvSinFast(VF(0.1f, -0.3f, 0.7f, 1.5f));
    val = std::fabs(static_cast<double>(v[0]) - KT_math::qvSinFast(0.1));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[1]) - KT_math::qvSinFast(-0.3));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[2]) - KT_math::qvSinFast(0.7));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[3]) - KT_math::qvSinFast(1.5));
    BOOST_CHECK_LT(val, 0.000001);
}

BOOST_AUTO_TEST_CASE(qvTanPos)
{
    double val;
    BOOST_CHECK_EQUAL(KT_math::qvTanPos(0.f), tan(0.f));
    val = std::fabs(KT_math::qvTanPos(1.0) - tan(1.0));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvTanPos(0.1) - tan(0.1));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvTanPos(0.3) - tan(0.3));
    BOOST_CHECK_LT(val, 0.0001);
    val = std::fabs(KT_math::qvTanPos(0.7) - tan(0.7));
    BOOST_CHECK_LT(val, 0.0001);

    const VF v = KT_math::qvTanPos(VF(0.1f, 0.3f, 0.7f, 1.5f));
    val = std::fabs(static_cast<double>(v[0]) - KT_math::qvTanPos(0.1));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[1]) - KT_math::qvTanPos(0.3));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[2]) - KT_math::qvTanPos(0.7));
    BOOST_CHECK_LT(val, 0.000001);
    // 1.5 lies just below the pole, where the result magnifies the factors' rounding.
    val = std::fabs(static_cast<double>(v[3]) - KT_math::qvTanPos(1.5));
    BOOST_CHECK_LT(val, 0.00001);
}

BOOST_AUTO_TEST_CASE(qvTanPosFast)
{
    double val;
    BOOST_CHECK_EQUAL(KT_math::qvTanPosFast(0.f), tan(0.f));
    val = std::fabs(KT_math::qvTanPosFast(1.0) - tan(1.0));
    BOOST_CHECK_LT(val, 0.002);
    val = std::fabs(KT_math::qvTanPosFast(0.1) - tan(0.1));
    BOOST_CHECK_LT(val, 0.001);
    val = std::fabs(KT_math::qvTanPosFast(0.3) - tan(0.3));
    BOOST_CHECK_LT(val, 0.001);
    val = std::fabs(KT_math::qvTanPosFast(0.7) - tan(0.7));
    BOOST_CHECK_LT(val, 0.002);

    const VF v = KT_math::qvTanPosFast(VF(0.1f, 0.3f, 0.7f, 1.5f));
    val = std::fabs(static_cast<double>(v[0]) - KT_math::qvTanPosFast(0.1));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[1]) - KT_math::qvTanPosFast(0.3));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[2]) - KT_math::qvTanPosFast(0.7));
    BOOST_CHECK_LT(val, 0.000001);
    val = std::fabs(static_cast<double>(v[3]) - KT_math::qvTanPosFast(1.5));
    BOOST_CHECK_LT(val, 0.00002);
}

BOOST_AUTO_TEST_CASE(kt_math_smart_round_3)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.f, 0.01f, 3), 0.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.f, 0.01f, 3), 0.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(66.66f, 0.01f, 3), 66.66f * 0.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(66.67f, 0.01f, 3), 2.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(66.68f, 0.01f, 3), 66.68f * 0.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(3.32f, 0.1f, 3), 0.332f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(3.33f, 0.1f, 3), 1.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(3.34f, 0.1f, 3), 0.334f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.32f, 1.f, 3), 1.32f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.33f, 1.f, 3), 4.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.34f, 1.f, 3), 1.34f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.19f, 1.f, 3), 1.19f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.20f, 1.f, 3), 1.2f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(1.21f, 1.f, 3), 1.21f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.66f, 1.f, 3), 0.66f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.67f, 1.f, 3), 2.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.68f, 1.f, 3), 0.68f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.32f, 1.f, 3), 0.32f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.33f, 1.f, 3), 1.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.34f, 1.f, 3), 0.34f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.02f, 10.f, 3), 0.02f * 10.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.03f, 10.f, 3), 1.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.04f, 10.f, 3), 0.04f * 10.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(100.7f, 1.f, 3), 100.7f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(100.71f, 1.f, 3), 100.71f);
}

BOOST_AUTO_TEST_CASE(kt_math_smart_round_6)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.16f, 1.f, 6), 0.16f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.17f, 1.f, 6), 1.f / 6.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.18f, 1.f, 6), 0.18f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(3.32f, 0.1f, 6), 0.332f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(3.33f, 0.1f, 6), 1.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(3.34f, 0.1f, 6), 0.334f);
}

BOOST_AUTO_TEST_CASE(kt_math_smart_round_pow2)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(-1.f, 1.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.f, 1.f), 0.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(1.f, 1.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(4.01f, 1.f), 4.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(4.f, 1.f), 4.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(3.99f, 1.f), 3.99f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(1.01f, 1.f), 1.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(1.00f, 1.f), 1.00f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.99f, 1.f), 0.99f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.51f, 1.f), 0.51f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.50f, 1.f), 0.50f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.49f, 1.f), 0.49f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.26f, 1.f), 0.26f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.25f, 1.f), 0.25f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.24f, 1.f), 0.24f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.11f, 1.f), 0.11f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.12f, 1.f), 0.125f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.13f, 1.f), 0.125f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(0.14f, 1.f), 0.14f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(3.11f, 0.01f), 3.11f * 0.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(3.12f, 0.01f), 0.03125f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(3.13f, 0.01f), 0.03125f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(3.14f, 0.01f), 0.0314f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(1.55f, 0.01f), 1.55f * 0.01f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(1.56f, 0.01f), 0.015625f);
    BOOST_CHECK_EQUAL(KT_math::smart_round_pow2(1.57f, 0.01f), 0.0157f);
}

BOOST_AUTO_TEST_CASE(kt_math_smart_round)
{
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.33f, 1.f), 1.f / 3.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.17f, 1.f), 1.f / 6.f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.12f, 1.f), 0.125f);
    BOOST_CHECK_EQUAL(KT_math::smart_round(0.14f, 1.f), 0.14f);
}

BOOST_AUTO_TEST_CASE(KT_RANDOM_SEQUENCE_GENERATOR)
{
    const uint64_t response_Hello[16] = {
        0x739E6114750FE062ull,
        0x92165249AC55A722ull,
        0xEAF6E40D975884ECull,
        0x468D2DDE57008EE5ull,
        0xF710FE53172196B8ull,
        0xBA17BEF4BC977B95ull,
        0x3B3B85B0BF061022ull,
        0x59F3328474FC5482ull,
        0xC91B684250C6CCABull,
        0xAD677C9C2BA50BF2ull,
        0x6247A786A104FD65ull,
        0xAD18F8EB696B0DDFull,
        0x8EBA976F1CC94C04ull,
        0x69D06859661B5F9Cull,
        0x803481F525B50E23ull,
        0x723837FA1A878CFFull,
    };
    const std::string text = "Hello";
    KT_RandomSequenceGenerator generator;
    generator.seed(text);
    uint64_t sequence[16];
    for (int i = 0; i < 16; ++i)
        sequence[i] = generator.next();
    for (int i = 0; i < 16; ++i)
        BOOST_CHECK(response_Hello[i] == sequence[i]);
}
