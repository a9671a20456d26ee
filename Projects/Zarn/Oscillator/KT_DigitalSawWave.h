#pragma once
/**
 * The Digital Saw wave: the ramp 2 p - 1 with the ripple cubic laid over it, m = B + 1 ripple
 * cycles per period (B the slot's second lane), depth and sign 2 A - 1 (none at A = 0.5).
 *
 * Inside the period the wave is continuous; only the wrap is a step, falling by 2 g with
 * g = 1 + (A - 0.5) k(frac(m)). The anti-aliased form reads no table: it writes the naive value
 * 128 samples ahead into its slot's ring, subtracts g times the step residual of the render's
 * rate around every wrap (at the fraction of a sample since the phase crossed 1) and plays the
 * ring's current entry, so it sounds 128 render samples late (64 output samples at 2x); the
 * model clears the entry and advances the ring after the sample. In slot 1 the ring's output is
 * what the model hands on (row b + 1, slot 2's FM, the ring modulation and the blend), so all
 * of them follow the Saw 128 render samples late; sync still follows the undelayed phase. The
 * residual is
 * `KT_BlepTable::stepResidual` of the render's rate (`blepResidualOs1` / `blepResidualOs2`):
 * the band-limited step minus the ideal one, which is what the ring must lose.
 *
 * Thread contract: the voice's render thread (audio thread or voice worker).
 */
#include "ObjectLibrary/DSP/KT_BlepCorrection.h"
#include "Projects/Zarn/Oscillator/KT_DigitalWaveStep.h"

#include <cmath>

struct KT_DigitalSaw {
    static constexpr int32_t kType = KT_DIGITAL_Saw;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = true;
    /** Samples between the naive value's entry into the ring and its output. */
    static constexpr int32_t kDelay = 128;

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        const float p = in.phase;
        const float depth = in.shapeA + in.shapeA - 1.0f;
        const float m = in.shapeB + 1.0f;
        const float mp = m * p;
        const float v = depth * digitalRippleCubic(mp - std::floor(mp)) + (p + p - 1.0f);
        if constexpr (!AntiAlias) {
            return v;
        } else {
            if (in.wrapped)
                correctWrap(in, depth, m);
            float* ring = in.ring;
            const uint8_t q = in.ringPosition;
            ring[static_cast<uint8_t>(q + kDelay)] += v;
            return ring[q];
        }
    }

    /** Subtracts g x the step residual at the wrap's fraction from the ring's next 255 slots. */
    static void correctWrap(const KT_DigitalWaveInput& in, float depth, float m)
    {
        float f = in.phase / in.increment;
        // Clamped to one sample (a NaN, from a zero increment, to the sample itself).
        f = f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);
        const float z = f * static_cast<float>(KT_BlepTable::kResolution);
        int32_t j = static_cast<int32_t>(z);
        if (j > KT_BlepTable::kResolution - 1)
            j = KT_BlepTable::kResolution - 1;
        const float u = z - static_cast<float>(j);
        const float height = 1.0f + 0.5f * depth * digitalRippleCubic(m - std::floor(m));
        float* rings[1] = { in.ring };
        const float gains[1] = { -height };
        if (j < KT_BlepTable::kResolution - 1)
            addBlepResidual<true>(*in.stepResidual, j, u, in.ringPosition, rings, gains, 1);
        else
            addBlepResidual<false>(*in.stepResidual, j, u, in.ringPosition, rings, gains, 1);
    }

    /** Row b + 1 gets 2 y + 2: 0..4 for the plain ramp. */
    [[gnu::always_inline]] static float secondRow(float y) { return y + y + 2.0f; }
};
