#pragma once
/**
 * `softClipKnee`: `softClipCubic` applied only beyond a knee k, linear inside it, scaled so that
 * the slope at 0 is 1. y = (k + 1) x passes unchanged while |y| <= k; beyond the knee only the
 * excess goes through the cubic clipper, so the result is continuous with a continuous slope at
 * the knee and approaches (k + 1.000182) / (k + 1) in magnitude. With k = 0 it is the plain
 * clipper. Meant for k >= 0.
 *
 * The scalar form divides by k + 1; the four-lane form multiplies by the refined reciprocal of
 * 1 + k instead (one estimate and one Newton step), and its comparisons include the knee itself
 * (y = k takes the curve branch, which gives k there too). A NaN input gives NaN in both forms.
 *
 * Thread contract: pure; any thread.
 */
#include "ObjectLibrary/DSP/KT_SoftClip4.h"

#include <cmath>

/** The knee clip of x with knee k. */
inline float softClipKnee(float x, float k)
{
    float y = (k + 1.0f) * x;
    if (std::fabs(y) > k) {
        if (y < -k)
            y = softClipCubic(y + k) - k;
        // Tests what the step above left (it matters only for a negative knee).
        if (y > k)
            y = softClipCubic(y - k) + k;
    }
    return y / (k + 1.0f);
}

/** The refined reciprocal of 1 + k that the four-lane knee clip multiplies by. */
inline VF softClipKneeReciprocal4(VF k)
{
    const VF d = VF(1.0f) + k;
    const VF r0 = rcpEstimate(d);
    return r0 - (r0 * d - VF(1.0f)) * r0;
}

/**
 * The knee clip in each lane with its own knee, given `reciprocal` =
 * `softClipKneeReciprocal4(k)` (a caller with a fixed knee forms it once). A lane takes the curve
 * above the knee or below minus the knee, never both for k >= 0 (for k = 0 both only at y = 0,
 * where either branch gives +0), so one clipper pass serves all four lanes.
 */
inline VF softClipKnee4(VF x, VF k, VF reciprocal)
{
    const VF y = k * x + x;
    const VF high = cmpLe(k, y);
    const VF low = cmpLe(y, VF() - k);
    // o = -k above the knee, k elsewhere (a sign flip is exact): y + o is y - k or k + y, and
    // clipped - o is clipped + k or clipped - k, each bit for bit.
    const VF o = k ^ (high & VF(-0.0f));
    const VF clipped = softClipCubic4(y + o);
    return select(high | low, clipped - o, y) * reciprocal;
}

/** The knee clip in each lane, each lane with its own knee. */
inline VF softClipKnee4(VF x, VF k)
{
    return softClipKnee4(x, k, softClipKneeReciprocal4(k));
}

/** out = the knee clip of x with knee k in each lane; returns out. */
inline Vec4* softClipKnee4(Vec4* out, const Vec4* x, const Vec4* k)
{
    out->store(softClipKnee4(x->load(), k->load()));
    return out;
}
