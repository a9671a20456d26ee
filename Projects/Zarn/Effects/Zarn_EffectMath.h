#pragma once
/**
 * Small helpers shared by the effect renders of the effect slots (chorus, phaser, delay): the
 * LFO rate curve, phase wrapping and the triangle shape, the stereo tick of a wet low-pass and
 * the delay clamp (the audio rows come from KantilFrame/KT_StereoRows.h).
 *
 * Thread contract: pure functions of their arguments (the tick changes only the filter it is
 * given); any thread.
 */
#include "KantilFrame/Circuits/KT_StereoRows.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_Biquad.h"

#include <cmath>
#include <cstdint>

namespace Zarn_EffectMath {

/**
 * LFO rate in cycles per second for u in 0..1: 2^((8.407278 - 1.1185706 u) u) / 30 -
 * 0.21192744 u, the power of two by the cubic fast exponential. 0.033 at 0, 5.0 at 1.
 */
inline float lfoRateCurve(float u)
{
    const float e = (8.407278f - 1.1185706f * u) * u;
    return KT_math::qvPow2f<KT_math::ExpLevel::Good>(e) / 30.f - 0.21192744f * u;
}

/** A phase wrapped into [0, 1). */
inline float wrapUnit(float q)
{
    q -= std::floor(q);
    // floor of a value just below an integer can leave exactly 1 after the subtraction.
    return q >= 1.f ? 0.f : q;
}

/** Triangle of a phase: t = 2q of q wrapped into [0, 1), folded to 2 - t from t = 1 on. */
inline float triangle(float phase)
{
    const float t = 2.f * wrapUnit(phase);
    return t >= 1.f ? 2.f - t : t;
}

/** Advances a phase and wraps it by subtracting 1 when above 1. */
inline void advancePhase(float& phase, float step)
{
    phase += step;
    if (phase > 1.f)
        phase -= 1.f;
    // A step above 1 (absurd rates) must not leave the phase growing.
    if (!(phase >= 0.f && phase <= 1.f))
        phase = wrapUnit(phase);
}

/**
 * One oversampled sample of the wet low-pass for both channels: every coefficient moves by its
 * step, then per channel (transposed direct form II, leak 0.99999 on the first state)
 * y = b0 x + 0.99999 s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
 */
inline void stereoTick(KT_Biquad& f, float& left, float& right)
{
    f.advanceCoefficients();
    const float b0 = f.coefficient[KT_Biquad::kB0];
    const float b1 = f.coefficient[KT_Biquad::kB1];
    const float b2 = f.coefficient[KT_Biquad::kB2];
    const float a1 = f.coefficient[KT_Biquad::kA1];
    const float a2 = f.coefficient[KT_Biquad::kA2];
    const float yl = b0 * left + 0.99999f * f.state[0];
    f.state[0] = b1 * left - a1 * yl + f.state[1];
    f.state[1] = b2 * left - a2 * yl;
    const float yr = b0 * right + 0.99999f * f.state[2];
    f.state[2] = b1 * right - a1 * yr + f.state[3];
    f.state[3] = b2 * right - a2 * yr;
    left = yl;
    right = yr;
}

/** A delay in oversampled samples kept inside [0, limit]; a NaN becomes 0. */
inline float clampDelay(float d, float limit)
{
    if (!(d > 0.f))
        return 0.f;
    return d < limit ? d : limit;
}

} // namespace Zarn_EffectMath
