#pragma once
/**
 * The per-sample half of the voice mixer stage that every low-pass render runs: the post-VCA
 * feedback into the filter input, and the VCA, pan law and output mode on the filter's output.
 * The per-call set-up and the per-step targets live in KT_ZarnLPFFrame.cpp (`mixerSetup`,
 * `mixerTargets`).
 *
 * Over a control step the stage's ramps and memories live in a `MixerRamps` on the render's
 * stack, so the sample loop keeps them in registers; the frame loads them from the voice at the
 * step's start and writes them back at its end. Only `mVcaOut` is stored every sample, because
 * a core may read it while it runs.
 *
 * The complex stage clips both channels' two bands in the four lanes of one clipper pass. Each
 * lane does what the scalar clipper does on that value, so the result is the same bit for bit.
 *
 * Thread contract: inline helpers of one render call (audio thread or one voice worker), on that
 * call's voice only.
 */
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnVoiceMixerParams.h"

#include <cstdint>

namespace KT_ZarnLPFFrameSupport {

/** The low-pass models (`KT_ZarnLPFParams::Model`) whose mixer stage differs. */
constexpr int32_t kModelLadder = 0;
constexpr int32_t kModelMultimode = 2;
constexpr int32_t kModelFenwie = 4;

/** Ladder post-VCA feedback: drive into the cubic clipper and the clipper's output gain. */
constexpr float kLadderFeedbackDrive = 1.11f;
constexpr float kLadderFeedbackGain = 1.862f;
/**
 * The complex output curve: input scale (taken in double precision), gain of the low band, knee
 * bias of both clippers and output scale.
 */
constexpr double kComplexInputScale = 0.675;
constexpr float kComplexLowGain = 2.7f;
constexpr float kComplexKneeBias = 0.12f;
constexpr float kComplexOutputScale = 0.532f;

/** softClipKnee(v, 0): the plain cubic clipper. */
inline float knee0(float v)
{
    return softClipKnee(v, 0.0f);
}

/**
 * softClipKnee(v, 0) in each lane. With a knee of 0 the scalar form gives softClipCubic(v),
 * except that a NaN passes unchanged (the clipper alone would limit it).
 */
[[gnu::always_inline]] inline VF knee0x4(VF v)
{
    return select(cmpEq(v, v), softClipCubic4(v), v);
}

/**
 * The complex stage's low-band pole u = (1 - corner x period)^2, with the base limited to [0, 1):
 * below a host rate of `corner` the plain base turns negative (the pole then rings at the
 * Nyquist frequency) and below half of it the square exceeds 1 (the band grows without bound).
 * From a host rate of 22.05 kHz up the limit never acts.
 */
inline float complexStagePole(float corner, float period)
{
    constexpr float kBelowOne = 0.99999994f;
    float t = 1.0f - corner * period;
    t = t > 0.0f ? t : 0.0f;
    t = t < kBelowOne ? t : kBelowOne;
    return t * t;
}

/** Per-call constants of the voice mixer stage. */
struct MixerCall {
    const KT_ZarnVoiceMixerParams* mixer = nullptr;
    int32_t mode = 0;
    float offset = 0.0f;
    float offsetClip = 0.0f; ///< softClipKnee(Offset, 0)
    float knee = 0.0f; ///< the filter's Clipping: the knee of the Multimode frame's Mode 1
    float complexPole = 0.0f; ///< u
    float complexGain = 0.0f; ///< 1 - u
    float feedbackPole = 0.0f; ///< kfb
    float kneeBias = 0.0f; ///< 2 softClipKnee(0.12, 0)
    bool feedbackActive = false; ///< oscillator model 0 or the high-pass "Feedback" flag
    int32_t model = 0; ///< the low-pass Model
    /** The output passes the complex stage: Mode "complex", or the Ladder. */
    bool complex = false;
};

/** The stage's ramps and memories over one control step. */
struct MixerRamps {
    float gainL;
    float gainR;
    float vcaGain;
    float gainLInc;
    float gainRInc;
    float vcaGainInc;
    float lowL; ///< the complex stage's low bands
    float lowR;
    float fbClipPrev; ///< the Ladder feedback branch's memories
    float fbHighpass;
    float vcaOut;
    float outL;
    float outR;

    [[gnu::always_inline]] explicit MixerRamps(const KT_ZarnLPFVoice& v)
        : gainL(v.mGainL)
        , gainR(v.mGainR)
        , vcaGain(v.mVcaGain)
        , gainLInc(v.mGainLInc)
        , gainRInc(v.mGainRInc)
        , vcaGainInc(v.mVcaGainInc)
        , lowL(v.mComplexLowL)
        , lowR(v.mComplexLowR)
        , fbClipPrev(v.mFbClipPrev)
        , fbHighpass(v.mFbHighpass)
        , vcaOut(v.mVcaOut)
        , outL(v.mOutL)
        , outR(v.mOutR)
    {
    }

    /** After the step targets: the new increments. */
    [[gnu::always_inline]] void loadIncrements(const KT_ZarnLPFVoice& v)
    {
        gainLInc = v.mGainLInc;
        gainRInc = v.mGainRInc;
        vcaGainInc = v.mVcaGainInc;
    }

    [[gnu::always_inline]] void store(KT_ZarnLPFVoice& v) const
    {
        v.mGainL = gainL;
        v.mGainR = gainR;
        v.mVcaGain = vcaGain;
        v.mComplexLowL = lowL;
        v.mComplexLowR = lowR;
        v.mFbClipPrev = fbClipPrev;
        v.mFbHighpass = fbHighpass;
        v.mVcaOut = vcaOut;
        v.mOutL = outL;
        v.mOutR = outR;
    }
};

/** Post-VCA feedback into the filter input x (the stage's step 3); `amount` is the slot. */
template <bool MultimodeFrame>
[[gnu::always_inline]] inline float mixerFeedback(
    MixerRamps& m, const MixerCall& call, float amount, float x)
{
    if constexpr (!MultimodeFrame) {
        if (call.model == kModelLadder) {
            const float g
                = softClipCubic(amount * kLadderFeedbackDrive * m.vcaOut) * kLadderFeedbackGain;
            m.fbHighpass = call.feedbackPole * m.fbHighpass + (g - m.fbClipPrev);
            m.fbClipPrev = g;
            return x + m.fbHighpass;
        }
    }
    if (call.model == kModelMultimode || call.model == kModelFenwie)
        return x + softClipCubic(amount * m.vcaOut);
    return x + amount * m.vcaOut;
}

/**
 * The complex output curve of both channels; `low` is each channel's low-band memory:
 * c = v 0.675 (in double), low = u low + (1 - u) c, out = (k(2.7 low - 0.12) + k(c - low - 0.12)
 * + 2 k(0.12)) 0.532 with k the knee clip at 0.
 */
[[gnu::always_inline]] inline void complexCurve(
    const MixerCall& call, MixerRamps& m, float& left, float& right)
{
    const float cL = static_cast<float>(static_cast<double>(left) * kComplexInputScale);
    const float cR = static_cast<float>(static_cast<double>(right) * kComplexInputScale);
    m.lowL = call.complexPole * m.lowL + call.complexGain * cL;
    m.lowR = call.complexPole * m.lowR + call.complexGain * cR;
    const VF bands
        = knee0x4(VF(kComplexLowGain * m.lowL - kComplexKneeBias, cL - m.lowL - kComplexKneeBias,
            kComplexLowGain * m.lowR - kComplexKneeBias, cR - m.lowR - kComplexKneeBias));
    // Lanes (0 + 1, 2 + 3) in lanes 0 and 2.
    const VF sums = bands + shuffleLanes<1, 1, 3, 3>(bands);
    const VF out = (sums + VF(call.kneeBias)) * VF(kComplexOutputScale);
    left = out.lane0();
    right = splat<2>(out).lane0();
}

/**
 * VCA, pan law and output mode of one sample on the DC-blocked output y (the stage's step 4).
 * Mode 1 of the Multimode frame clips each side at the filter's Clipping knee; the other frames
 * clip around the voice mixer's Offset.
 */
template <bool MultimodeFrame = false>
[[gnu::always_inline]] inline void mixerOutput(KT_ZarnLPFVoice& voice, MixerRamps& m,
    const MixerCall& call, float y, float& left, float& right)
{
    m.gainL += m.gainLInc;
    m.gainR += m.gainRInc;
    m.vcaGain += m.vcaGainInc;
    const float v = m.vcaGain * y;
    m.vcaOut = v;
    // A core may read it during its next sample.
    voice.mVcaOut = v;
    float l = m.gainL * v;
    float r = m.gainR * v;
    m.outL = l;
    m.outR = r;
    if constexpr (MultimodeFrame) {
        if (call.mode == KT_ZarnVoiceMixerParams::kSimple) {
            l = softClipKnee(l, call.knee);
            r = softClipKnee(r, call.knee);
        }
    } else if (call.mode == KT_ZarnVoiceMixerParams::kSimple) {
        const VF clipped = knee0x4(VF(call.offset + l, call.offset + r, 0.0f, 0.0f));
        l = clipped.lane0() - call.offsetClip;
        r = splat<1>(clipped).lane0() - call.offsetClip;
    }
    if (call.complex)
        complexCurve(call, m, l, r);
    left = l;
    right = r;
}

} // namespace KT_ZarnLPFFrameSupport
