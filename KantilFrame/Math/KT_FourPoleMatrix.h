#pragma once
/**
 * Four-pole matrix solve: the outputs of four coupled first-order stages in one step.
 *
 * For i = 0..3, indices modulo 4 (so y[-1] is y[3]): a[i] y[i] + b[i] y[i-1] + c[i] = 0, one lane
 * per stage. The determinant is a0 a1 a2 a3 - b0 b1 b2 b3; callers keep it away from 0 (nothing
 * guards a singular system: its lanes become infinite or NaN).
 *
 * Thread contract: pure functions, any thread.
 */
#include "KantilFrame/Math/KT_VF.h"

/** How `vf_solveFourPoleMatrix` takes the reciprocal of the determinant. */
enum class FourPoleReciprocal {
    Estimate, ///< the processor's estimate (relative error up to 1.5 * 2^-12)
    Refined, ///< the estimate after one Newton-Raphson step
    Exact, ///< a division
};

/** Lane by lane with one division per lane. */
VF solveFourPoleMatrix(const VF& a, const VF& b, const VF& c);

/** All four numerators at once, times one reciprocal of the determinant. */
inline VF vf_solveFourPoleMatrix(const VF& a, const VF& b, const VF& c, FourPoleReciprocal form)
{
    // Rotations: lane i of aPlus1 holds a[i+1], of cMinus1 holds c[i-1], and so on.
    const VF aPlus1 = shuffleLanes<1, 2, 3, 0>(a);
    const VF aPlus2 = shuffleLanes<2, 3, 0, 1>(a);
    const VF aPlus3 = shuffleLanes<3, 0, 1, 2>(a);
    const VF bMinus1 = shuffleLanes<3, 0, 1, 2>(b);
    const VF bMinus2 = shuffleLanes<2, 3, 0, 1>(b);
    const VF cMinus1 = shuffleLanes<3, 0, 1, 2>(c);
    const VF cMinus2 = shuffleLanes<2, 3, 0, 1>(c);
    const VF cMinus3 = shuffleLanes<1, 2, 3, 0>(c);

    const VF p = aPlus1 * aPlus2;
    const VF t = p * aPlus3;
    const VF q = b * bMinus1;
    const VF r = q * bMinus2;
    const VF numerators = (((p * b) * cMinus1 - t * c) - (aPlus1 * q) * cMinus2) + cMinus3 * r;

    // Lane 3: t holds a0 a1 a2 and r holds b3 b2 b1.
    const VF determinant = splat<3>(t * a - shuffleLanes<1, 2, 3, 0>(b) * r);
    switch (form) {
    case FourPoleReciprocal::Estimate:
        return numerators * rcpEstimate(determinant);
    case FourPoleReciprocal::Refined: {
        const VF r0 = rcpEstimate(determinant);
        return numerators * (r0 - (r0 * determinant - VF(1.0f)) * r0);
    }
    case FourPoleReciprocal::Exact:
        break;
    }
    return numerators / determinant;
}
