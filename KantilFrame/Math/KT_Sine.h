#pragma once
/**
 * `KT_math::sinSmall`: the double-precision sine of an argument of modest size (|x| up to
 * 2^19 pi / 2), without the library call.
 *
 * The argument is reduced by the nearest multiple k of pi / 2 in three parts (the fdlibm split
 * of pi / 2 into 33 + 33 + 53 bits, each k x part exact for the k this range allows), so the
 * remainder keeps its relative accuracy even next to a multiple of pi; the quadrant's sine or
 * cosine kernel (the fdlibm minimax polynomials, error below one unit in the last place) gives
 * the result. It agrees with the library's `std::sin` to within an ulp or two of a double, so a
 * float rounded from it is the float rounded from `std::sin` but for arguments within a few
 * double ulps of a float's rounding boundary (about one in 10^8); the LFO's waveform relies on
 * that. Arguments outside the range, infinities and NaNs go to `std::sin`.
 *
 * The kernels' coefficients and the split of pi / 2 are fdlibm's, whose notice is kept here:
 * "Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved. Developed at SunPro, a Sun
 * Microsystems, Inc. business. Permission to use, copy, modify, and distribute this software is
 * freely granted, provided that this notice is preserved."
 *
 * Thread contract: a pure function, any thread.
 */
#include <bit>
#include <cmath>
#include <cstdint>

namespace KT_math {

namespace detail {

/** sin(r) for |r| <= pi / 4 (fdlibm's kernel without the tail). */
inline double sinKernel(double r)
{
    constexpr double S1 = -1.66666666666666324348e-01;
    constexpr double S2 = 8.33333333332248946124e-03;
    constexpr double S3 = -1.98412698298579493134e-04;
    constexpr double S4 = 2.75573137070700676789e-06;
    constexpr double S5 = -2.50507602534068634195e-08;
    constexpr double S6 = 1.58969099521155010221e-10;
    const double z = r * r;
    const double v = z * r;
    const double p = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return r + v * (S1 + z * p);
}

/** cos(r) for |r| <= pi / 4 (fdlibm's kernel without the tail). */
inline double cosKernel(double r)
{
    constexpr double C1 = 4.16666666666666019037e-02;
    constexpr double C2 = -1.38888888888741095749e-03;
    constexpr double C3 = 2.48015872894767294178e-05;
    constexpr double C4 = -2.75573143513906633035e-07;
    constexpr double C5 = 2.08757232129817482790e-09;
    constexpr double C6 = -1.13596475577881948265e-11;
    const double z = r * r;
    const double p = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double a = std::fabs(r);
    if (a < 0.3)
        return 1.0 - (0.5 * z - z * p);
    // 1 - z / 2 split at qx (a / 4 cut to its high 20 mantissa bits, or 0.28125), so that the
    // leading difference is exact.
    double qx = 0.28125;
    if (a <= 0.78125) {
        const uint64_t bits = std::bit_cast<uint64_t>(a) - (uint64_t(2) << 52);
        qx = std::bit_cast<double>(bits & 0xFFFFFFFF00000000ull);
    }
    const double hz = 0.5 * z - qx;
    return (1.0 - qx) - (hz - z * p);
}

} // namespace detail

/** sin(x) in double precision for |x| <= 2^19 pi / 2; `std::sin` beyond (and for NaN). */
inline double sinSmall(double x)
{
    constexpr double kInvPio2 = 6.36619772367581382433e-01;
    constexpr double kPio2_1 = 1.57079632673412561417e+00; // first 33 bits of pi / 2
    constexpr double kPio2_2 = 6.07710050630396597660e-11; // next 33 bits
    constexpr double kPio2_2t = 2.02226624879595063154e-21; // pi / 2 - (kPio2_1 + kPio2_2)
    constexpr double kLimit = 823549.6; // about 2^19 pi / 2: k below 2^19, each k x part exact
    if (!(std::fabs(x) <= kLimit))
        return std::sin(x);
    // Round to nearest by the 1.5 x 2^52 shift (exact for this range; no library call).
    constexpr double kShift = 6755399441055744.0;
    const double kd = (x * kInvPio2 + kShift) - kShift;
    const int32_t k = static_cast<int32_t>(kd);
    // fdlibm's second reduction step: r = x - k (pi / 2) to about 2^-118 of pi / 2.
    const double t = x - kd * kPio2_1;
    double w = kd * kPio2_2;
    const double r0 = t - w;
    w = kd * kPio2_2t - ((t - r0) - w);
    const double r = r0 - w;
    switch (k & 3) {
    case 0:
        return detail::sinKernel(r);
    case 1:
        return detail::cosKernel(r);
    case 2:
        return -detail::sinKernel(r);
    default:
        return -detail::cosKernel(r);
    }
}

} // namespace KT_math
