#pragma once
/**
 * `softClipCubic`: the instrument's rational soft clipper, x (27 + x^2) / (27 + 9 x^2) on x
 * limited to +-3.2825. Odd, monotonic, slope 1 at 0, 1 at x = 3 and about 1.000182 at the limit
 * and beyond. A NaN input is taken as the upper limit (the first comparison keeps x only when it
 * is below the limit), so the clipper never passes a NaN on.
 *
 * The denominator is inverted by the processor's reciprocal estimate refined by one Newton step
 * (no division on the per-sample paths that call it).
 *
 * Thread contract: pure; any thread.
 */
#include "KantilFrame/Math/KT_VF.h"

/** The clamp limit of the clipper. */
inline constexpr float kSoftClipLimit = 3.2825f;

/** f(x) = v (27 + v^2) / (27 + 9 v^2), v = x limited to +-3.2825 (NaN gives the upper limit). */
inline float softClipCubic(float x)
{
    float v = x < kSoftClipLimit ? x : kSoftClipLimit;
    if (!(v > -kSoftClipLimit))
        v = -kSoftClipLimit;
    const float square = v * v;
    const float denominator = square * 9.0f + 27.0f;
    const float numerator = (square + 27.0f) * v;
    const float r0 = rcpEstimate(denominator);
    const float r1 = r0 - (r0 * denominator - 1.0f) * r0;
    return numerator * r1;
}
