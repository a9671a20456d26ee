#pragma once
/**
 * `KT_ZarnResistorCapCore`: a linear one-pole low-pass, one capacitor with a 100 kilo-ohm load to
 * ground, charged from the inverted input offset by 0.7 V through a resistance c0 = 20 F that
 * grows with the cutoff. A larger resistance charges the capacitor more slowly, so the corner
 * falls as the cutoff note rises; the silent output also settles at 0.7 / (1 + c0 / 100000),
 * which the frame's DC blocker removes. The node equation
 * (q + xg + 0.7) / c0 + (G q - s0) + q / 100000 = 0 is solved for the capacitor voltage q in
 * closed form every sample.
 *
 * Records: coefficients count 2 (`KT_ZarnCapacitorCoefficients`; only c0 feeds the core); state
 * count 1 (s0, the capacitor's trapezoidal companion source), x0 = 0, x1 = -q.
 *
 * Thread contract: static functions inside a render call (audio thread or a voice worker), on
 * that call's voice only; no allocation, no lock.
 */
#include "Projects/Zarn/LowPass/KT_ZarnCapacitorCoefficients.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"

#include <cstdint>

struct KT_ZarnResistorCapCore {
    static constexpr int32_t kStateCount = 1;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : conductance(KT_ZarnCapacitorCoefficients::conductance(ctx.sampleRate))
        {
        }
        float conductance;
    };

    static void computeCoefficients(KT_FilterCoeffs& out, float frequency, float /*resonance*/,
        const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnCapacitorCoefficients::compute(out, frequency, ctx.sampleRate);
    }

    static void clear(KT_ZarnLPFVoice& /*voice*/, const KT_ZarnLPFCallContext& /*ctx*/) { }

    static void tick(KT_ZarnLPFVoice& voice, Call& call, float x)
    {
        const float xg = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        const float r = voice.mCoeffs.c[0];
        const float g = call.conductance;
        float& s0 = voice.mState.c[0];
        const float q = (100000.0f * r * s0 - 100000.0f * xg - 70000.0f)
            / (100000.0f * g * r + r + 100000.0f);
        s0 = 2.0f * g * q - s0;
        voice.mState.x0 = 0.0f;
        voice.mState.x1 = -q;
    }
};
