#pragma once
/**
 * `KT_ZarnSallenKeyCore`: a linear two-pole (12 dB per octave) low-pass of Sallen-Key form. Two
 * trapezoidal one-pole stages with the same integrator gain g = 8 c3 (no frequency prewarping);
 * the first stage's capacitor is referred to k = 1.98 x resonance times the output, which lifts
 * the response around the corner. The stage equations are implicit in the sample and solved in
 * closed form; their denominator 1 + (2 - k) g + g^2 stays positive for every resonance.
 *
 * Records: coefficients count 5 (`KT_ZarnTwoPoleCoefficients`; only c2 and c3 feed the core);
 * state count 2 (s0 first stage, s1 second stage), x0 = 0 (no loop for the solver), x1 = 0.08 y
 * (the product in double precision). The frame's output gain carries one more factor 16
 * (`kOutputScale`).
 *
 * Thread contract: static functions inside a render call (audio thread or a voice worker), on
 * that call's voice only; no allocation, no lock.
 */
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"
#include "Projects/Zarn/LowPass/KT_ZarnTwoPoleCoefficients.h"

#include <cstdint>

struct KT_ZarnSallenKeyCore {
    static constexpr int32_t kStateCount = 2;
    static constexpr float kOutputScale = 16.0f;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnTwoPoleCoefficients::compute(out, frequency, resonance, ctx.sampleRate);
    }

    static void clear(KT_ZarnLPFVoice& /*voice*/, const KT_ZarnLPFCallContext& /*ctx*/) { }

    /**
     * w = c + k y, c = s0 + g (x - w), y = s1 + g (w - y), solved for y and c; then the
     * trapezoidal history updates s <- 2 (new value) - s.
     */
    static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        const float xg = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        const float g = 8.0f * voice.mCoeffs.c[3];
        const float k = 0.66000003f * voice.mCoeffs.c[2];
        float* s = voice.mState.c;
        const float onePlusG = 1.0f + g;
        const float d = 1.0f / (onePlusG * onePlusG - k * g);
        const float y = onePlusG * d * s[1] + g * d * s[0] + g * g * d * xg;
        const float c = k * d * s[1] + onePlusG * d * s[0] + onePlusG * g * d * xg - k * y;
        s[0] = 2.0f * c - s[0];
        s[1] = 2.0f * y - s[1];
        voice.mState.x0 = 0.0f;
        voice.mState.x1 = static_cast<float>(static_cast<double>(y) * 0.08);
    }
};
