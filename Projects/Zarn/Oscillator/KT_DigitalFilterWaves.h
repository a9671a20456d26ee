#pragma once
/**
 * The Digital waves that run the slot's state-variable filter (`svf`, `svfStage1`, `svfStage2`
 * of the slot's `KT_ZarnDigitalWave`), whose coefficients follow the slot's increment sample by
 * sample (`updateSvfCoefficients` every sample):
 *
 * - Noise: the noise row through two equal resonant low-pass stages (the set-up gives a Noise
 *   slot the low-pass shape) with the corner at 2^(2 A + 1) times the slot's frequency (at most
 *   0.99 of the Nyquist frequency) and the resonance 1 - (1 - 0.855 B)^3; the first stage's
 *   output is scaled by 1 minus that resonance, the second's doubled. So the wave's gain is k at
 *   zero frequency and 1 / k at the corner (k the filter's damping). It reads no table and no
 *   phase; the same step serves both forms. In the first slot it is also row b + 1's value.
 * - Multisaw: seven saws, the centre one on the slot's phase and six side saws on the slot's
 *   `multisawPhase`, detuned around it by d(A) x their offsets, mixed by B (centre 0.72 - 0.4 B,
 *   sides 0.43 - 0.4 (1 - B)^3), through the first stage as a high-pass at 1.25 times the
 *   slot's frequency. The anti-aliased form reads the slot's saw level for all seven. The
 *   filter's stage carries over clears (only a state that is not finite is zeroed, by the
 *   model); its first-slot row is 2 y + 2.
 *
 * Thread contract: the voice's render thread (audio thread or voice worker).
 */
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_DigitalWaveStep.h"
#include "Projects/Zarn/Oscillator/KT_ZarnSvfFilter.h"

struct KT_DigitalNoise {
    static constexpr int32_t kType = KT_DIGITAL_Noise;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;
    /** The highest corner, as a share of the Nyquist frequency of the render's rate. */
    static constexpr float kCornerLimit = 0.99f;
    /** The resonance curve's factor: the float just below 0.855. */
    static constexpr float kResonanceCurve = 0.85499996f;

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        KT_ZarnDigitalWave& wave = in.state;
        const float s = in.shapeA + 0.5f;
        const float corner = exp2Fast(s + s) * (in.increment + in.increment);
        wave.svf.cutoff = corner < kCornerLimit ? corner : kCornerLimit;
        const float r = 1.0f - in.shapeB * kResonanceCurve;
        const float resonance = 1.0f - (r * r) * r;
        wave.svf.resonance = resonance < 1.0f ? resonance : 1.0f;
        updateSvfCoefficients(wave.svf);
        const float first = runSvfStage(wave.svfStage1, in.noise) * (1.0f - resonance);
        return runSvfStage(wave.svfStage2, first) * 2.0f;
    }

    [[gnu::always_inline]] static float secondRow(float y) { return y; }
};

struct KT_DigitalMultisaw {
    static constexpr int32_t kType = KT_DIGITAL_Multisaw;
    static constexpr bool kFirstSlot = true;
    static constexpr bool kCorrections = false;
    static constexpr float kCornerLimit = 0.99f;
    static constexpr int32_t kSideSaws = 6;
    /** Detune offsets of the side saws, in the order they run. */
    static constexpr float kOffsets[kSideSaws]
        = { -0.01952356f, 0.01991221f, -0.06288439f, 0.06216538f, -0.11002313f, 0.10745242f };

    /** Detune amount d(x): 0 at 0, about 0.096 at 0.5, about 1 at 1. */
    [[gnu::always_inline]] static float detune(float x)
    {
        return (((3.79733f * x - 4.31147f) * x + 1.43787f) * x + 0.0762667f) * x;
    }
    /** Gain of each side saw for the mix amount m. */
    [[gnu::always_inline]] static float sideGain(float m)
    {
        const float rest = 1.0f - m;
        return 0.43f - ((rest * 0.4f) * rest) * rest;
    }
    /** Gain of the centre saw for the mix amount m. */
    [[gnu::always_inline]] static float centreGain(float m) { return 0.72f - m * 0.4f; }

    template <bool AntiAlias> [[gnu::always_inline]] static float saw(const float* table, float q)
    {
        if constexpr (AntiAlias)
            return readWavetable2048(table, q);
        else
            return 2.0f * q - 1.0f;
    }

    template <bool AntiAlias>
    [[gnu::always_inline]] static float step(const KT_DigitalWaveInput& in)
    {
        KT_ZarnDigitalWave& wave = in.state;
        const float inc = in.increment;
        const float corner = static_cast<float>(2.5 * static_cast<double>(inc));
        wave.svf.cutoff = corner < kCornerLimit ? corner : kCornerLimit;
        updateSvfCoefficients(wave.svf);
        const float d = detune(in.shapeA);
        const float gs = sideGain(in.shapeB);
        float sum = saw<AntiAlias>(in.table, in.phase) * centreGain(in.shapeB);
        for (int32_t k = 0; k < kSideSaws; ++k) {
            float phase = wave.multisawPhase[k] + (d * kOffsets[k] + 1.0f) * inc;
            if (phase > 1.0f)
                phase = phase - 1.0f;
            wave.multisawPhase[k] = phase;
            sum = sum + saw<AntiAlias>(in.table, phase) * gs;
        }
        return runSvfStage(wave.svfStage1, sum);
    }

    /** Row b + 1 gets the filtered value, 2 y + 2. */
    [[gnu::always_inline]] static float secondRow(float y) { return y + y + 2.0f; }
};
