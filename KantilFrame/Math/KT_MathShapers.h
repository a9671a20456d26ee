#pragma once
/**
 * Branch-free approximations of tanh, sine and tangent, each in three forms: float, double and
 * four-lane (`VF`, every lane on its own). The float and four-lane forms share formula, operation
 * order and constants, so a lane gives what the float form gives for it; the double forms serve
 * as references and use double arithmetic (with the constants noted at each function).
 *
 * The "Fast" forms use the processor's reciprocal or reciprocal-square-root estimate (relative
 * error at most 1.5 * 2^-12), so their results may differ slightly between processors.
 *
 * Included by KT_Math.h. Thread contract: pure functions, any thread.
 */
#include "KantilFrame/Math/KT_VF.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace KT_math {

namespace detail {

/**
 * The tanh approximations are meant for |x| up to 17966, where y * y still fits a float; the
 * argument is limited to that range (which leaves every result inside it unchanged and gives
 * +-1 beyond, also for infinities). NaN passes through.
 */
constexpr float kTanhArgumentLimit = 17966.0f;
constexpr double kTanhArgumentLimitDouble = 1.0e30;

template <typename T> inline T limitSymmetric(T x, T limit)
{
    x = (x > limit) ? limit : x;
    return (x < -limit) ? -limit : x;
}

inline VF limitSymmetric(VF x, float limit)
{
    // maxps / minps return their second operand for NaN, so NaN lanes pass through.
    return vmin(VF(limit), vmax(VF(-limit), x));
}

constexpr float kTanhC3 = 0.16489087f;
constexpr float kTanhC5 = 0.00985468f;

constexpr float kSinC3 = 0.16666667f;
constexpr float kSinC5 = 0.0083333338f;
constexpr float kSinC7 = 1.9841270e-4f;
constexpr float kSinC9 = 2.7557319e-6f;

constexpr float kTanA1 = 3.4828176f;
constexpr float kTanA2 = 3.1587996f;
constexpr float kTanA3 = 16.588167f;
constexpr float kTanB1 = 1.5766186f;
constexpr float kTanB2 = 9.960001f;
constexpr float kTanB3 = 1.570797f;
constexpr float kTanB4 = 5.3251066f;
constexpr float kTanK = 0.71975231f;

constexpr float kTanFastA = 3.300366579f;
constexpr float kTanFastB = 5.794124168f;
constexpr float kTanFastE1 = 1.5708364f;
constexpr float kTanFastE2 = 9.8406334f;
constexpr float kTanFastE3 = 1.6463847f;
constexpr float kTanFastK = -1.33082171f;

static_assert(std::bit_cast<uint32_t>(kTanhC3) == 0x3E28D927u
    && std::bit_cast<uint32_t>(kTanhC5) == 0x3C217586u);
static_assert(std::bit_cast<uint32_t>(kSinC3) == 0x3E2AAAABu
    && std::bit_cast<uint32_t>(kSinC5) == 0x3C088889u
    && std::bit_cast<uint32_t>(kSinC7) == 0x39500D01u
    && std::bit_cast<uint32_t>(kSinC9) == 0x3638EF1Du);
static_assert(std::bit_cast<uint32_t>(kTanA1) == 0x405EE67Cu
    && std::bit_cast<uint32_t>(kTanA2) == 0x404A29C6u
    && std::bit_cast<uint32_t>(kTanA3) == 0x4184B491u
    && std::bit_cast<uint32_t>(kTanB1) == 0x3FC9CEA3u
    && std::bit_cast<uint32_t>(kTanB2) == 0x411F5C2Au
    && std::bit_cast<uint32_t>(kTanB3) == 0x3FC90FE0u
    && std::bit_cast<uint32_t>(kTanB4) == 0x40AA6746u
    && std::bit_cast<uint32_t>(kTanK) == 0x3F3841B0u);
static_assert(std::bit_cast<uint32_t>(kTanFastE1) == 0x3FC9112Bu
    && std::bit_cast<uint32_t>(kTanFastE2) == 0x411D733Cu
    && std::bit_cast<uint32_t>(kTanFastE3) == 0x3FD2BCBCu);

/** r0 - (r0 * d - 1) * r0: one Newton-Raphson step on a reciprocal estimate. */
template <typename T> inline T refineReciprocal(T r0, T d)
{
    return r0 - (r0 * d - T(1.0f)) * r0;
}

} // namespace detail

// ---- tanh ----------------------------------------------------------------------------------

/**
 * tanh(x) ~ y / sqrt(y * y + 1) with y = x + 0.16489087 x^3 + 0.00985468 x^5 (within 2e-4 of
 * tanh; odd bit for bit; |result| <= 1).
 */
inline float qvTanh(float x)
{
    x = detail::limitSymmetric(x, detail::kTanhArgumentLimit);
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float y = (x + detail::kTanhC3 * x3) + detail::kTanhC5 * (x3 * x2);
    return y / std::sqrt(y * y + 1.0f);
}

inline double qvTanh(double x)
{
    x = detail::limitSymmetric(x, detail::kTanhArgumentLimitDouble);
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double y = (x + 0.16489087 * x3) + 0.00985468 * (x3 * x2);
    return y / std::sqrt(y * y + 1.0);
}

inline VF qvTanh(VF x)
{
    x = detail::limitSymmetric(x, detail::kTanhArgumentLimit);
    const VF x2 = x * x;
    const VF x3 = x2 * x;
    const VF y = (x + VF(detail::kTanhC3) * x3) + VF(detail::kTanhC5) * (x3 * x2);
    return y / vsqrt(y * y + VF(1.0f));
}

/** `qvTanh`'s polynomial times the reciprocal-square-root estimate of y * y + 1 (no refinement). */
inline float qvTanhFast(float x)
{
    x = detail::limitSymmetric(x, detail::kTanhArgumentLimit);
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x5 = (x3 * x) * x;
    const float y = (x + detail::kTanhC3 * x3) + detail::kTanhC5 * x5;
    return y * rsqrtEstimate(y * y + 1.0f);
}

/** Double form: y in double, y * y + 1 rounded to float for the single-precision estimate. */
inline double qvTanhFast(double x)
{
    x = detail::limitSymmetric(x, static_cast<double>(detail::kTanhArgumentLimit));
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double y = (x + 0.16489087 * x3) + 0.00985468 * (x3 * x2);
    const float s = static_cast<float>(y * y + 1.0);
    return y * static_cast<double>(rsqrtEstimate(s));
}

inline VF qvTanhFast(VF x)
{
    x = detail::limitSymmetric(x, detail::kTanhArgumentLimit);
    const VF x2 = x * x;
    const VF x3 = x2 * x;
    const VF x5 = (x3 * x) * x;
    const VF y = (x + VF(detail::kTanhC3) * x3) + VF(detail::kTanhC5) * x5;
    return y * rsqrtEstimate(y * y + VF(1.0f));
}

// ---- sine ----------------------------------------------------------------------------------

/**
 * Odd Taylor polynomial of the sine to the ninth power, no range reduction (within 3.6e-6 for
 * |x| <= pi/2). The double form uses the same single-precision coefficients.
 */
inline float qvSinFast(float x)
{
    using namespace detail;
    const float x2 = x * x;
    return ((((kSinC9 * x2 - kSinC7) * x2 + kSinC5) * x2 - kSinC3) * x2 + 1.0f) * x;
}

inline double qvSinFast(double x)
{
    using namespace detail;
    const double c3 = kSinC3, c5 = kSinC5, c7 = kSinC7, c9 = kSinC9;
    const double x2 = x * x;
    return ((((c9 * x2 - c7) * x2 + c5) * x2 - c3) * x2 + 1.0) * x;
}

inline VF qvSinFast(VF x)
{
    using namespace detail;
    const VF x2 = x * x;
    return ((((VF(kSinC9) * x2 - VF(kSinC7)) * x2 + VF(kSinC5)) * x2 - VF(kSinC3)) * x2 + VF(1.0f))
        * x;
}

// ---- tangent (0 <= x < pi/2) ----------------------------------------------------------------

/** Rational tangent, degree four over four in factored form, times 0.71975231. */
inline float qvTanPos(float x)
{
    using namespace detail;
    const float num = (((x + kTanA1) * x) * (x - kTanA2)) * (x - kTanA3);
    const float den = (((x + kTanB1) * (x + kTanB2)) * (x - kTanB3)) * (x - kTanB4);
    return (num / den) * kTanK;
}

inline double qvTanPos(double x)
{
    const double num = (((x + 3.4828176) * x) * (x - 3.1587996)) * (x - 16.588167);
    const double den = (((x + 1.5766186) * (x + 9.960001)) * (x - 1.570797)) * (x - 5.3251066);
    return (num / den) * 0.71975231;
}

inline VF qvTanPos(VF x)
{
    using namespace detail;
    const VF num = (((x + VF(kTanA1)) * x) * (x - VF(kTanA2))) * (x - VF(kTanA3));
    const VF den = (((x + VF(kTanB1)) * (x + VF(kTanB2))) * (x - VF(kTanB3))) * (x - VF(kTanB4));
    return (num / den) * VF(kTanK);
}

/**
 * Cubic over cubic tangent; the division is the reciprocal estimate of the denominator refined
 * by one Newton-Raphson step, times -1.33082171.
 */
inline float qvTanPosFast(float x)
{
    using namespace detail;
    const float num = (x * (x - kTanFastA)) * (x + kTanFastB);
    const float den = ((x - kTanFastE1) * (x - kTanFastE2)) * (x + kTanFastE3);
    const float r = refineReciprocal(rcpEstimate(den), den);
    return (r * num) * kTanFastK;
}

/** Double form: numerator and products in double; the denominator's reciprocal in single precision.
 */
inline double qvTanPosFast(double x)
{
    const double num = (x * (x - 3.300366579)) * (x + 5.794124168);
    const float den = static_cast<float>(((x - 1.5708364) * (x - 9.8406334)) * (x + 1.6463847));
    const float r = detail::refineReciprocal(rcpEstimate(den), den);
    return (static_cast<double>(r) * num) * -1.33082171;
}

inline VF qvTanPosFast(VF x)
{
    using namespace detail;
    const VF num = (x * (x - VF(kTanFastA))) * (x + VF(kTanFastB));
    const VF den = ((x - VF(kTanFastE1)) * (x - VF(kTanFastE2))) * (x + VF(kTanFastE3));
    const VF r = refineReciprocal(rcpEstimate(den), den);
    return (r * num) * VF(kTanFastK);
}

} // namespace KT_math
