#pragma once
// A low-pass model core that filters nothing and records what the render frame hands it, with
// frame instances at 1x, 2x (quality 0), 4x (quality 2) and tuned (quality 0, Ladder sub-table).
// The frame instances are instantiated implicitly by the tests that name them.

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"

#include <cstdint>
#include <limits>

namespace ZarnTest::LPFProbe {

/** What the probing core saw, tick by tick. */
struct Probe {
    static constexpr int32_t kCapacity = 4096;
    int32_t ticks = 0;
    int32_t clears = 0;
    bool poison = false;
    bool raise = false; ///< the next tick throws, as a failed assertion does
    float x[kCapacity] {};
    float vcaOut[kCapacity] {};
    float eff0[kCapacity] {};
    float eff1[kCapacity] {};
    float c0[kCapacity] {};
};
inline Probe gProbe;

inline void resetProbe()
{
    gProbe = Probe {};
}

/**
 * The tap is the gained input and the feedback value the input; the coefficients are the
 * frequency and the resonance the frame gives; state value 0 counts the ticks since the last
 * clear, state value 1 marks that the core's own clear ran. With `poison` the tap is NaN; with
 * `raise` the tick throws.
 */
struct ProbeCore {
    static constexpr int32_t kStateCount = 3;
    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : oversampling(ctx.oversampling)
        {
        }
        int32_t oversampling;
    };
    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext&)
    {
        out.count = 2;
        out.c[0] = frequency;
        out.c[1] = resonance;
    }
    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext&)
    {
        ++gProbe.clears;
        voice.mState.c[1] = 7.0f;
    }
    static void tick(KT_ZarnLPFVoice& voice, Call&, float x)
    {
        if (gProbe.raise)
            throw "probe assertion";
        const int32_t i = gProbe.ticks++;
        if (i < Probe::kCapacity) {
            gProbe.x[i] = x;
            gProbe.vcaOut[i] = voice.mVcaOut;
            gProbe.eff0[i] = voice.mEff[0];
            gProbe.eff1[i] = voice.mEff[1];
            gProbe.c0[i] = voice.mCoeffs.c[0];
        }
        voice.mState.c[0] += 1.0f;
        voice.mState.x0 = x;
        voice.mState.x1
            = gProbe.poison ? std::numeric_limits<float>::quiet_NaN() : x * voice.mEff[2];
    }
};

using Probe2x = KT_ZarnLPFFrame<ProbeCore, KT_ZarnLPFQuality<0>, KT_ZarnLPFUntuned>;
using Probe4x = KT_ZarnLPFFrame<ProbeCore, KT_ZarnLPFQuality<2>, KT_ZarnLPFUntuned>;
using Probe1x = KT_ZarnLPFFrame<ProbeCore, KT_ZarnLPFRate<1>, KT_ZarnLPFUntuned>;
using ProbeTuned = KT_ZarnLPFFrame<ProbeCore, KT_ZarnLPFQuality<0>, KT_ZarnLPFTunedAt<0, 6>>;

inline const KT_ProcessCallback kProbe2x = &Probe2x::process;
inline const KT_ProcessCallback kProbe4x = &Probe4x::process;
inline const KT_ProcessCallback kProbe1x = &Probe1x::process;
inline const KT_ProcessCallback kProbeTuned = &ProbeTuned::process;

/** Fixes the shared noise sequence, so that renders started by `restart` see the same noise. */
struct FixedNoise {
    FixedNoise()
        : saved(KT_RandomSequence::getSharedState())
    {
    }
    void restart() const { KT_RandomSequence::setSharedState(saved); }
    KT_RandomSequence saved;
};

inline float zero(int32_t)
{
    return 0.0f;
}

} // namespace ZarnTest::LPFProbe
