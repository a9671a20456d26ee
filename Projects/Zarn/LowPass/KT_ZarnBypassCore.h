#pragma once
/**
 * `KT_ZarnBypassCore`: the low-pass render without a filter. It runs in the frame at the host
 * rate (no resampling), keeps no coefficients and no state, and hands the gained input straight
 * to the frame's output gain, DC blocker and voice mixer stage: x1 = xg, x0 = 0.
 *
 * Thread contract: static functions inside a render call (audio thread or a voice worker), on
 * that call's voice only; no allocation, no lock.
 */
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"

#include <cstdint>

struct KT_ZarnBypassCore {
    static constexpr int32_t kStateCount = 0;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };

    static void computeCoefficients(KT_FilterCoeffs& out, float /*frequency*/, float /*resonance*/,
        const KT_ZarnLPFCallContext& /*ctx*/)
    {
        out.count = 0;
    }

    static void clear(KT_ZarnLPFVoice& /*voice*/, const KT_ZarnLPFCallContext& /*ctx*/) { }

    static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        voice.mState.x0 = 0.0f;
        voice.mState.x1 = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
    }
};
