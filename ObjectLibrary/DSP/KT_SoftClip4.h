#pragma once
/**
 * The four-lane and difference forms of `softClipCubic`.
 *
 * The four-lane curve clamps with a lane-wise minimum against the limit (a NaN lane takes the
 * limit, as the scalar form does) and a maximum against minus the limit, then follows the scalar
 * steps lane by lane, so each lane gives bit for bit what `softClipCubic` gives on the same
 * processor. The difference forms clamp both sums separately: f(a + b) - f(b) is the change of
 * the clipped value when the signal b moves by a.
 *
 * Thread contract: pure; any thread.
 */
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_Vec4.h"

/** The curve of `softClipCubic` in each lane. */
inline VF softClipCubic4(VF x)
{
    const VF v = vmax(vmin(x, VF(kSoftClipLimit)), VF(-kSoftClipLimit));
    const VF square = v * v;
    const VF denominator = square * VF(9.0f) + VF(27.0f);
    const VF numerator = (square + VF(27.0f)) * v;
    const VF r0 = rcpEstimate(denominator);
    const VF r1 = r0 - (r0 * denominator - VF(1.0f)) * r0;
    return numerator * r1;
}

/** out = f(x) in each lane; returns out. */
inline Vec4* softClipCubic4(Vec4* out, const Vec4* x)
{
    out->store(softClipCubic4(x->load()));
    return out;
}

/** f(a + b) - f(b), each term clamped on its own. */
inline float softClipCubicDelta(float a, float b)
{
    return softClipCubic(a + b) - softClipCubic(b);
}

/** f(a + b) - f(b) in each lane. */
inline VF softClipCubicDelta4(VF a, VF b)
{
    return softClipCubic4(a + b) - softClipCubic4(b);
}

/** out = f(a + b) - f(b) in each lane; returns out. */
inline Vec4* softClipCubicDelta4(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(softClipCubicDelta4(a->load(), b->load()));
    return out;
}
