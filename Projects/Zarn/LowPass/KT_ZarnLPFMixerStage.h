#pragma once
/**
 * The per-sample half of the voice mixer stage that every low-pass render runs: the post-VCA
 * feedback into the filter input, and the VCA, pan law and output mode on the filter's output.
 * The per-call set-up and the per-step targets live in KT_ZarnLPFFrame.cpp (`mixerSetup`,
 * `mixerTargets`).
 *
 * The stage is written once over the lane type (KT_ZarnLanes.h): `float` for one voice, `VF` for
 * the four voices of a group render, each lane giving what the scalar form gives on its values.
 *
 * Over a control step the stage's ramps and memories live in a `MixerState` on the render's
 * stack, so the sample loop keeps them in registers; the frame loads them from the voice at the
 * step's start and writes them back at its end. Only `mVcaOut` is stored every sample, because
 * a core may read it while it runs.
 *
 * For one voice, the complex stage clips both channels' two bands in the four lanes of one
 * clipper pass (`knee0Quad`). Each lane does what the scalar clipper does on that value, so the
 * result is the same bit for bit.
 *
 * Thread contract: inline helpers of one render call (audio thread or one voice worker), on that
 * call's voice only.
 */
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFVoice.h"
#include "Projects/Zarn/LowPass/KT_ZarnLanes.h"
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

/**
 * One field of the voice block in the lane type: the voice's value (`float`), or the four lane
 * voices' values (`VF`).
 */
[[gnu::always_inline]] inline float readField(const KT_ZarnLPFVoice& v, float KT_ZarnLPFVoice::*f)
{
    return v.*f;
}
[[gnu::always_inline]] inline VF readField(KT_ZarnLPFVoice* const* v, float KT_ZarnLPFVoice::*f)
{
    return VF((*v[0]).*f, (*v[1]).*f, (*v[2]).*f, (*v[3]).*f);
}
[[gnu::always_inline]] inline void writeField(
    float value, KT_ZarnLPFVoice& v, float KT_ZarnLPFVoice::*f)
{
    v.*f = value;
}
[[gnu::always_inline]] inline void writeField(
    VF values, KT_ZarnLPFVoice* const* v, float KT_ZarnLPFVoice::*f)
{
    alignas(16) float lanes[4];
    values.store(lanes);
    for (int32_t l = 0; l < 4; ++l)
        (*v[l]).*f = lanes[l];
}

/** float(double(x) 0.675): the complex stage's input, in every lane. */
[[gnu::always_inline]] inline float complexInput(float x)
{
    return static_cast<float>(static_cast<double>(x) * kComplexInputScale);
}
[[gnu::always_inline]] inline VF complexInput(VF x)
{
    alignas(16) float lanes[4];
    x.store(lanes);
    for (float& v : lanes)
        v = complexInput(v);
    return VF::load(lanes);
}

/** `knee0` on two values; one voice's pair shares one clipper pass. */
[[gnu::always_inline]] inline void knee0Pair(float& a, float& b)
{
    const VF clipped = knee0x4(VF(a, b, 0.0f, 0.0f));
    a = clipped.lane0();
    b = splat<1>(clipped).lane0();
}
[[gnu::always_inline]] inline void knee0Pair(VF& a, VF& b)
{
    a = knee0x4(a);
    b = knee0x4(b);
}

/** `knee0` on four values; one voice's four bands share one clipper pass. */
[[gnu::always_inline]] inline void knee0Quad(float& a, float& b, float& c, float& d)
{
    alignas(16) float lanes[4];
    knee0x4(VF(a, b, c, d)).store(lanes);
    a = lanes[0];
    b = lanes[1];
    c = lanes[2];
    d = lanes[3];
}
[[gnu::always_inline]] inline void knee0Quad(VF& a, VF& b, VF& c, VF& d)
{
    a = knee0x4(a);
    b = knee0x4(b);
    c = knee0x4(c);
    d = knee0x4(d);
}

/**
 * The stage's ramps and memories over one control step: one voice's (`float`, loaded from and
 * stored to its voice block) or four voices' in the lanes of `VF` (from and to the lanes' blocks).
 */
template <class T> struct MixerState {
    T gainL;
    T gainR;
    T vcaGain;
    T gainLInc;
    T gainRInc;
    T vcaGainInc;
    T lowL; ///< the complex stage's low bands
    T lowR;
    T fbClipPrev; ///< the Ladder feedback branch's memories
    T fbHighpass;
    T vcaOut;
    T outL;
    T outR;

    using V = KT_ZarnLPFVoice;

    /** `voices`: a voice block (`float`) or the four lanes' blocks (`VF`). */
    template <class Voices> [[gnu::always_inline]] void load(const Voices& voices)
    {
        gainL = readField(voices, &V::mGainL);
        gainR = readField(voices, &V::mGainR);
        vcaGain = readField(voices, &V::mVcaGain);
        lowL = readField(voices, &V::mComplexLowL);
        lowR = readField(voices, &V::mComplexLowR);
        fbClipPrev = readField(voices, &V::mFbClipPrev);
        fbHighpass = readField(voices, &V::mFbHighpass);
        vcaOut = readField(voices, &V::mVcaOut);
        outL = readField(voices, &V::mOutL);
        outR = readField(voices, &V::mOutR);
        loadIncrements(voices);
    }

    /** After the step targets: the new increments. */
    template <class Voices> [[gnu::always_inline]] void loadIncrements(const Voices& voices)
    {
        gainLInc = readField(voices, &V::mGainLInc);
        gainRInc = readField(voices, &V::mGainRInc);
        vcaGainInc = readField(voices, &V::mVcaGainInc);
    }

    /** What the next step's targets read: the gains where the ramps stand. */
    template <class Voices> [[gnu::always_inline]] void storeGains(Voices&& voices) const
    {
        writeField(gainL, voices, &V::mGainL);
        writeField(gainR, voices, &V::mGainR);
        writeField(vcaGain, voices, &V::mVcaGain);
    }

    template <class Voices> [[gnu::always_inline]] void store(Voices&& voices) const
    {
        storeGains(voices);
        writeField(lowL, voices, &V::mComplexLowL);
        writeField(lowR, voices, &V::mComplexLowR);
        writeField(fbClipPrev, voices, &V::mFbClipPrev);
        writeField(fbHighpass, voices, &V::mFbHighpass);
        writeField(vcaOut, voices, &V::mVcaOut);
        writeField(outL, voices, &V::mOutL);
        writeField(outR, voices, &V::mOutR);
    }
};

using MixerRamps = MixerState<float>;
using MixerLanes = MixerState<VF>;

/**
 * Post-VCA feedback into the filter input x (the stage's step 3); `amount` is the slot. T is
 * `float` (one voice) or `VF` (four voices, one per lane).
 */
template <bool MultimodeFrame, class T>
[[gnu::always_inline]] inline T mixerFeedback(
    MixerState<T>& m, const MixerCall& call, T amount, T x)
{
    using KT_ZarnLane::clip;
    if constexpr (!MultimodeFrame) {
        if (call.model == kModelLadder) {
            const T g = clip(amount * kLadderFeedbackDrive * m.vcaOut) * kLadderFeedbackGain;
            m.fbHighpass = call.feedbackPole * m.fbHighpass + (g - m.fbClipPrev);
            m.fbClipPrev = g;
            return x + m.fbHighpass;
        }
    }
    if (call.model == kModelMultimode || call.model == kModelFenwie)
        return x + clip(amount * m.vcaOut);
    return x + amount * m.vcaOut;
}

/**
 * The complex output curve of both channels; `low` is each channel's low-band memory:
 * c = v 0.675 (in double), low = u low + (1 - u) c, out = (k(2.7 low - 0.12) + k(c - low - 0.12)
 * + 2 k(0.12)) 0.532 with k the knee clip at 0.
 */
template <class T>
[[gnu::always_inline]] inline void complexCurve(
    const MixerCall& call, MixerState<T>& m, T& left, T& right)
{
    const T cL = complexInput(left);
    const T cR = complexInput(right);
    m.lowL = call.complexPole * m.lowL + call.complexGain * cL;
    m.lowR = call.complexPole * m.lowR + call.complexGain * cR;
    T lowBandL = kComplexLowGain * m.lowL - kComplexKneeBias;
    T highBandL = cL - m.lowL - kComplexKneeBias;
    T lowBandR = kComplexLowGain * m.lowR - kComplexKneeBias;
    T highBandR = cR - m.lowR - kComplexKneeBias;
    knee0Quad(lowBandL, highBandL, lowBandR, highBandR);
    left = (lowBandL + highBandL + call.kneeBias) * kComplexOutputScale;
    right = (lowBandR + highBandR + call.kneeBias) * kComplexOutputScale;
}

/**
 * VCA, pan law and output mode of one sample on the DC-blocked output y (the stage's step 4).
 * Mode 1 of the Multimode frame clips each side at the filter's Clipping knee; the other frames
 * clip around the voice mixer's Offset.
 */
template <bool MultimodeFrame, class T>
[[gnu::always_inline]] inline void mixerOutputBody(
    MixerState<T>& m, const MixerCall& call, T y, T& left, T& right)
{
    m.gainL += m.gainLInc;
    m.gainR += m.gainRInc;
    m.vcaGain += m.vcaGainInc;
    const T v = m.vcaGain * y;
    m.vcaOut = v;
    T l = m.gainL * v;
    T r = m.gainR * v;
    m.outL = l;
    m.outR = r;
    if constexpr (MultimodeFrame) {
        if (call.mode == KT_ZarnVoiceMixerParams::kSimple) {
            const T knee = KT_ZarnLane::splat<T>(call.knee);
            l = KT_ZarnLane::kneeDivided(l, knee);
            r = KT_ZarnLane::kneeDivided(r, knee);
        }
    } else if (call.mode == KT_ZarnVoiceMixerParams::kSimple) {
        l = call.offset + l;
        r = call.offset + r;
        knee0Pair(l, r);
        l = l - call.offsetClip;
        r = r - call.offsetClip;
    }
    if (call.complex)
        complexCurve(call, m, l, r);
    left = l;
    right = r;
}

/** `mixerOutputBody` for one voice; the voice block gets `mVcaOut` every sample. */
template <bool MultimodeFrame = false>
[[gnu::always_inline]] inline void mixerOutput(KT_ZarnLPFVoice& voice, MixerRamps& m,
    const MixerCall& call, float y, float& left, float& right)
{
    mixerOutputBody<MultimodeFrame>(m, call, y, left, right);
    // A core may read it during its next sample.
    voice.mVcaOut = m.vcaOut;
}

} // namespace KT_ZarnLPFFrameSupport
