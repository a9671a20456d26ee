#pragma once
/**
 * The engine's fast math: exponentials, a logarithm, note and frequency conversion, snapping
 * roundings, float bit helpers, integer predicates and the standard window functions.
 *
 * The exponentials share one scheme: the argument x (scaled to base 2) is split into an integer
 * n and a fraction f in [0, 1] by adding 1.5 * 2^23 to x - 0.5 and reading the low bits of the
 * sum (round to nearest, ties to even); a polynomial or rational form gives 2^f in [1, 2], and n
 * is added straight into the exponent field. Four accuracy levels differ only in the form of 2^f
 * (`ExpLevel`). Where the sum would leave the normal range the result saturates: 0 below (the
 * denormal range included) and +inf above, never a wrapped sign or a NaN; a NaN argument stays NaN
 * (callers that guard against NaN see it as before).
 * Inside the normal range the guard changes no bit. Every function is written in single precision
 * in a fixed operation order (the build uses -ffp-contract=off), and each four-lane form (`VF`)
 * gives in every lane exactly the scalar form's result for that lane. The tanh, sine and tangent
 * approximations are in KT_MathShapers.h, included at the end.
 *
 * Thread contract: every function is pure and may be called from any thread; the only statics
 * (the flat-top divisor, the window self-check result) are initialised once, thread-safely.
 */
#include "KantilFrame/Math/KT_VF.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

// ---- integer predicates --------------------------------------------------------------------

/** True when x has the form 2^n - 1 (0 and the all-ones value of the width included). */
template <std::integral T> constexpr bool isBitMask(T x)
{
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(x);
    const U next = static_cast<U>(u + 1u);
    return static_cast<U>(next ^ u) == static_cast<U>(next + u);
}

/**
 * True when x is a power of two: x != 0 and (x ^ (x - 1)) == x + x - 1 in the width of x with
 * wrap-around. A negative value of a signed type is never a power of two (that includes the
 * type's minimum, whose bit pattern alone would pass the test).
 */
template <std::integral T> constexpr bool isPower2(T x)
{
    if constexpr (std::is_signed_v<T>) {
        if (x < 0)
            return false;
    }
    using U = std::make_unsigned_t<T>;
    const U u = static_cast<U>(x);
    return u != 0
        && static_cast<U>(u ^ static_cast<U>(u - 1u)) == static_cast<U>(static_cast<U>(u + u) - 1u);
}

// ---- fast logarithm ------------------------------------------------------------------------

/**
 * Base-2 logarithm approximation: 0 for x <= 0 (and NaN). Otherwise, with E the biased exponent
 * field of x and m its mantissa as a value in [1, 2): (E - 128) + ((2 - m / 3) m - 2 / 3). The
 * quadratic joins the octaves without a step; fastLog2(2^k) is k except at 1 (-2^-24) and 2.
 */
constexpr float fastLog2(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int exponentField = static_cast<int>((bits >> 23) & 0xFFu);
    const float m = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    return static_cast<float>(exponentField - 128) + ((2.0f - m * 0.33333334f) * m - 0.6666667f);
}

namespace KT_math {

/** Accuracy levels of the exponentials: cubic, quartic, quintic, cubic over cubic. */
enum class ExpLevel { Good, Better, Precise, Ultra };

namespace detail {

/** 2^f for f in [0, 1] at the given level; T is float or VF (same operations, same order). */
template <ExpLevel level, typename T> inline T pow2Fraction(T f)
{
    if constexpr (level == ExpLevel::Good) {
        return ((T(0.079440236f) * f + T(0.22449434f)) * f + T(0.69606566f)) * f + T(1.0f);
    } else if constexpr (level == ExpLevel::Better) {
        return (((T(0.013681418f) * f + T(0.051786516f)) * f + T(0.24152313f)) * f + T(0.69300896f))
            * f
            + T(1.0f);
    } else if constexpr (level == ExpLevel::Precise) {
        return ((((T(0.0018942235f) * f + T(0.008952553f)) * f + T(0.055853162f)) * f
                    + T(0.24014696f))
                       * f
                   + T(0.6931531f))
            * f
            + T(1.0f);
    } else {
        const T p = ((T(0.54004323f) * f + T(8.5229225f)) * f + T(58.261543f)) * f + T(162.22227f);
        const T q = ((T(-0.3756922f) * f + T(7.1091747f)) * f - T(54.18237f)) * f + T(162.22227f);
        return p / q;
    }
}

/** 1.5 * 2^23: added to a float in range, it leaves the rounded integer in the low bits. */
constexpr float kRoundingMagic = 12582912.0f;
constexpr uint32_t kRoundingMagicBits = 0x4B400000u;

/**
 * Arguments are limited to [-200, 200] before the split: every result beyond saturates anyway,
 * and the split's integer stays small enough for the exponent-field sum below.
 */
constexpr float kPow2ArgumentLow = -200.0f;
constexpr float kPow2ArgumentHigh = 200.0f;
/** The exponent fields of the normal floats. */
constexpr int32_t kLowestNormalField = 1;
constexpr int32_t kHighestNormalField = 254;
constexpr uint32_t kInfinityBits = 0x7F800000u;
static_assert(std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity()) == kInfinityBits);

} // namespace detail

/**
 * 2^x at the given level (default the rational form). Results below the normal range are 0,
 * above it +inf; a NaN argument is returned as it is.
 */
template <ExpLevel level = ExpLevel::Ultra> inline float qvPow2f(float x)
{
    if (x != x)
        return x;
    x = (x > detail::kPow2ArgumentLow) ? x : detail::kPow2ArgumentLow;
    x = (x < detail::kPow2ArgumentHigh) ? x : detail::kPow2ArgumentHigh;
    const float split = (x - 0.5f) + detail::kRoundingMagic;
    const int32_t n
        = static_cast<int32_t>(std::bit_cast<uint32_t>(split) - detail::kRoundingMagicBits);
    const float f = x - static_cast<float>(n);
    const float p = detail::pow2Fraction<level>(f);
    // p lies in [1, 2] (exponent field 127 or 128), so the field of the sum is its field plus n.
    const uint32_t pBits = std::bit_cast<uint32_t>(p);
    const int32_t field = static_cast<int32_t>(pBits >> 23) + n;
    const float sum = std::bit_cast<float>(pBits + (static_cast<uint32_t>(n) << 23));
    if (field < detail::kLowestNormalField)
        return 0.0f;
    return (field > detail::kHighestNormalField) ? std::bit_cast<float>(detail::kInfinityBits)
                                                 : sum;
}

/** Four-lane `qvPow2f`: every lane bit for bit the scalar result, the saturated ends included. */
template <ExpLevel level = ExpLevel::Ultra> inline VF qvPow2vf(VF x)
{
    const VF original = x;
    const VF notANumber = cmpNe(x, x);
    x = vmin(vmax(x, VF(detail::kPow2ArgumentLow)), VF(detail::kPow2ArgumentHigh));
    const VF magic(detail::kRoundingMagic);
    const VF split = (x - VF(0.5f)) + magic;
    const VI n = castToInt(split) - castToInt(magic);
    const VF f = x - toFloat(n);
    const VF p = detail::pow2Fraction<level>(f);
    const VI pBits = castToInt(p);
    const VI field = shiftRightLogical<23>(pBits) + n;
    const VI below = cmpGt(VI(detail::kLowestNormalField), field);
    const VI above = cmpGt(field, VI(detail::kHighestNormalField));
    const VI sum = pBits + shiftLeft<23>(n);
    const VF saturated = castToFloat(
        andNot(below | above, sum) | (above & VI(static_cast<int32_t>(detail::kInfinityBits))));
    return select(notANumber, original, saturated);
}

/** 1 / ln 2 in single precision (bit pattern 0x3FB8AA3B, the value of 1.0f / logf(2.0f)). */
constexpr float kInvLn2f = 1.44269502f;
static_assert(std::bit_cast<uint32_t>(kInvLn2f) == 0x3FB8AA3Bu);

/** e^x as 2^(x / ln 2); the plain call is the rational (Ultra) level. */
template <ExpLevel level = ExpLevel::Ultra> inline float qvExpf(float x)
{
    return qvPow2f<level>(x * kInvLn2f);
}

/** Four-lane `qvExpf`: every lane bit for bit the scalar result. */
template <ExpLevel level = ExpLevel::Ultra> inline VF qvExpvf(VF x)
{
    return qvPow2vf<level>(x * VF(kInvLn2f));
}

/**
 * 2^(0.16562499 x), the gain of x decibels (2^(x / 6.0206)); 0 below -120 dB. One multiply, the
 * split, a cubic and an integer add: relative error below 1.5e-4.
 */
inline float dbToGainFast(float x)
{
    if (x < -120.0f)
        return 0.0f;
    constexpr float kScale = 0.16562499f; // one step below the float nearest to 0.165625
    static_assert(std::bit_cast<uint32_t>(kScale) == 0x3E299999u);
    return qvPow2f<ExpLevel::Good>(kScale * x);
}

/** 10^(dB / 20), in double precision as e^(dB ln(10) / 20). */
inline double dB2lin(double dB)
{
    return std::exp(dB * 0.11512925464970228);
}

/** e^v for v near 0 (within about 2e-7 relative on [-0.5, 0.5]): Horner form of degree six. */
inline float exp_nearzero(float v)
{
    float p = 0.0014543585f * v + 0.008444855f;
    p = p * v + 0.04165071f;
    p = p * v + 0.16665031f;
    p = p * v + 0.50000095f;
    p = p * v + 1.0000006f;
    return p * v + 1.0f;
}

/** log2(440) by `fastLog2` (8.7861328125). */
constexpr float kFastLog2Of440 = fastLog2(440.0f);

/**
 * MIDI note number of a frequency in hertz (440 -> 69): (fastLog2(f) - fastLog2(440)) * 12 + 69.
 * Whole octaves from 440 give whole notes exactly; 0 Hz or below gives 69 - 12 fastLog2(440).
 */
inline float FrequencyToNote(float frequency)
{
    return (fastLog2(frequency) - kFastLog2Of440) * 12.0f + 69.0f;
}

/**
 * 110 * 2^((note - 69) / 12) with the cubic fast exponent (within 0.009 % of the exact value); the
 * exponent's ends apply: 0 far below, +inf far above.
 */
inline float NoteToFrequency(const float& note)
{
    return qvPow2f<ExpLevel::Good>((note - 69.0f) / 12.0f) * 110.0f;
}

// ---- float bits ----------------------------------------------------------------------------

/** The unbiased exponent of x (sign ignored); zero and denormals give -127. */
inline int8_t getFloatExponent(float x)
{
    const uint32_t biased = (std::bit_cast<uint32_t>(x) >> 23) & 0xFFu;
    return static_cast<int8_t>(static_cast<uint8_t>(biased - 127u));
}

/** x with its exponent field set to 127: magnitude in [1, 2) for normal x, sign kept. */
inline float getFloatMantissa(float x)
{
    return std::bit_cast<float>((std::bit_cast<uint32_t>(x) & 0x807FFFFFu) + 0x3F800000u);
}

/**
 * mantissa * 2^exponent by adding exponent into the exponent field. A normal mantissa whose sum
 * leaves the normal range saturates with its sign kept: 0 below, infinity above. A mantissa
 * that is zero, denormal, infinite or NaN comes back unchanged.
 */
inline float getFloat(int exponent, float mantissa)
{
    const uint32_t bits = std::bit_cast<uint32_t>(mantissa);
    const int32_t mantissaField = static_cast<int32_t>((bits >> 23) & 0xFFu);
    if (mantissaField < detail::kLowestNormalField || mantissaField > detail::kHighestNormalField)
        return mantissa;
    // Any exponent beyond +-512 saturates as well; limiting it keeps the sum from overflowing.
    const int32_t field = mantissaField + std::clamp(exponent, -512, 512);
    const uint32_t sign = bits & 0x80000000u;
    if (field < detail::kLowestNormalField)
        return std::bit_cast<float>(sign);
    if (field > detail::kHighestNormalField)
        return std::bit_cast<float>(sign | detail::kInfinityBits);
    return std::bit_cast<float>(bits + (static_cast<uint32_t>(exponent) << 23));
}

// ---- snapping roundings --------------------------------------------------------------------

/**
 * x * scale, snapped to a multiple of 1/n when x lies within 0.0051 (in units of x) of a value
 * that scales to such a multiple: downward snaps are tried first.
 */
float smart_round(float x, float scale, int n);

/**
 * x * scale, snapped to a power of two when x lies within 0.0051 of a value that scales to one.
 * Zero gives +0; a product above 1 gives x itself (unscaled).
 */
float smart_round_pow2(float x, float scale);

/**
 * Thirds, then sixths, then powers of two: the first result that differs from x (compared with
 * the unscaled x), else x.
 */
inline float smart_round(float x, float scale)
{
    float r = smart_round(x, scale, 3);
    if (r != x)
        return r;
    r = smart_round(x, scale, 6);
    if (r != x)
        return r;
    r = smart_round_pow2(x, scale);
    if (r != x)
        return r;
    return x;
}

// ---- window functions ----------------------------------------------------------------------

/** A window: position x from 0 to 1 across the window, 1 at x = 0.5. */
using WindowFunction = double (*)(double x);

/** a0 - a1 cos 2 pi x + a2 cos 4 pi x - a3 cos 6 pi x + a4 cos 8 pi x. */
double cosineSum5(double x, double a0, double a1, double a2, double a3, double a4);

double window_hann(double x);
double window_hamming(double x);
double window_blackman(double x);
double window_nuttall(double x);
double window_blackmann_nuttall(double x);
double window_blackmann_harris(double x);
/** Normalised to 1 at the centre by the unnormalised centre value, computed once. */
double window_flatTop(double x);

/**
 * Samples the window (Hann when null) at 201 points and checks that the centre is 1 and the
 * window symmetric, both within 1e-7; logs the first fault and returns false on it.
 */
bool checkWindow(WindowFunction window = nullptr);

/** Checks every window above in order; logs "ALERT: ... window broken" at the first failure. */
bool testWindows();

} // namespace KT_math

// ---- four-lane exponentials (names as the DSP code uses them) -------------------------------

/** 2^x in every lane with the cubic form (within 0.0151 % while the integer part stays normal). */
inline VF vf_pow2(VF x)
{
    return KT_math::qvPow2vf<KT_math::ExpLevel::Good>(x);
}

/** e^x in every lane: `vf_pow2` of x / ln 2 (the single-precision 1.0f / logf(2.0f)). */
inline VF vf_exp(VF x)
{
    return KT_math::qvExpvf<KT_math::ExpLevel::Good>(x);
}

/**
 * The polynomial of `KT_math::exp_nearzero` on four lanes as a constant times three quadratic
 * factors, which evaluate side by side instead of as one chain.
 */
inline VF vf_exp_nearzero_factored(VF x)
{
    alignas(16) static constexpr float kScaleAndConstants[4]
        = { 0.0014543585f, 6.1908975f, 7.797422f, 14.243736f };
    alignas(16) static constexpr float kLinear[4] = { 0.0f, 4.6929502f, 2.8217196f, -1.7080857f };
    const VF a = VF::load(kScaleAndConstants);
    const VF b = VF::load(kLinear);
    const VF s = x * x;
    const VF q3 = splat<3>(a) + (s + splat<3>(b) * x);
    const VF q2 = splat<2>(a) + (s + splat<2>(b) * x);
    const VF q1 = splat<1>(a) + (s + splat<1>(b) * x);
    return ((splat<0>(a) * q1) * q2) * q3;
}

#include "KantilFrame/Math/KT_MathShapers.h"
