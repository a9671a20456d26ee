#pragma once
/**
 * `expf4`: the natural exponential e^x in each of four lanes, for the diode equations of the
 * filter cores that solve four candidates at once.
 *
 * Range reduction to x = n ln2 + g with |g| <= ln2 / 2, a degree-7 polynomial for e^g (relative
 * error a few ulp), then the power 2^n built in the exponent bits. The power is built as
 * 2^(n - 1) times 2 so that n = 128 still has a valid exponent field and the product overflows to
 * +infinity as a true exponential does: every argument above ln(FLT_MAX) (about 88.72) gives
 * +infinity, which the diode residuals rely on for their sign. Arguments below -86.5 give +0 (the
 * exact value would be denormal, which the render threads flush anyway). A NaN lane stays NaN.
 *
 * (`qvExpvf` of KT_Math.h saturates too, but flushes to 0 below the normal floats, near -87.3,
 * and its rational form is less accurate than this polynomial.)
 *
 * Thread contract: pure; any thread.
 */
#include "KantilFrame/Math/KT_VF.h"

inline VF expf4(VF x)
{
    const VF clamped = vmax(vmin(x, VF(88.8f)), VF(-86.5f));
    const VF scaled = clamped * VF(1.44269504088896341f) + VF(0.5f);
    // floor(scaled): truncation rounds towards zero, so negative non-integers come out one high.
    VF n = toFloat(truncateToInt(scaled));
    n = n - (cmpGt(n, scaled) & VF(1.0f));
    // Two-part ln2 keeps n * ln2 exact enough for the reduction.
    const VF g = clamped - n * VF(0.693359375f) - n * VF(-2.12194440e-4f);
    VF p = VF(1.9875691500e-4f);
    p = p * g + VF(1.3981999507e-3f);
    p = p * g + VF(8.3334519073e-3f);
    p = p * g + VF(4.1665795894e-2f);
    p = p * g + VF(1.6666665459e-1f);
    p = p * g + VF(5.0000001201e-1f);
    p = p * g * g + g + VF(1.0f);
    const VI exponent = truncateToInt(n) + VI(126);
    const VF power = castToFloat(shiftLeft<23>(exponent));
    VF result = p * power * VF(2.0f);
    result = select(cmpLt(x, VF(-86.5f)), VF(), result);
    return select(cmpNe(x, x), x, result);
}
