#pragma once
/**
 * `KT_ZarnBiteCore`: the BITE low-pass model (low-pass model 3) in its two circuit revisions, the
 * circuit that the low-pass render frame runs once per oversampled sample.
 *
 * The circuit, in signal order: an input drive (revision 2 soft-clips it), a bilinear one-pole
 * low-pass at the design frequency F, the sum of that and the high-passed feedback, a second
 * one-pole at 3F whose value is the output (revision 1 passes it through an asymmetric clipper,
 * a shifted cubic curve). The feedback path scales the output (revision 2: the second stage) by
 * the resonance, mixes a DC-blocked copy into it, then a one-pole smoothed copy; that node feeds
 * the high-pass (revision 2 through a soft clipper). Two cascaded one-poles at F and 3F with a
 * band-limited resonance loop: the topology of a two-pole diode-coupled low-pass, discretised by
 * the bilinear transform (coefficients: KT_ZarnBiteCoefficients.h).
 *
 * Two ways to close the loop:
 * - `stepDelayed` reads the feedback node of the previous sample (one sample of delay);
 * - `Loop4` is the loop as a function of a candidate node value, four candidates at once, for
 *   `KT_BracketSolver`, which finds the value the loop returns unchanged; `commit` stores it.
 *
 * Records (both `KT_FilterCoeffs`): coefficients of the revision (count 9); state s0..s8: the
 * first stage's output and previous input, the second stage's output and previous input, the
 * feedback high-pass's output and previous input, the DC blocker's output and previous input,
 * the smoother's output; x0 = the feedback node, x1 = the output.
 *
 * Every expression keeps the written operation order and precision, so the single pass and the
 * solved loop agree where the design says they must.
 *
 * Thread contract: pure functions and stack objects, inside a render call on the audio thread or
 * a voice worker, on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCoefficients.h"

#include <cstdint>

namespace KT_ZarnBite {

/** State slots. */
enum : int32_t { kS0 = 0, kS1, kS2, kS3, kS4, kS5, kS6, kS7, kS8 };

/** Input drive: revision 2 clips g 1.488 x 0.6 and scales it back by 5/3. */
constexpr float kDrive = 1.488f;
constexpr float kDriveClipScale = 0.6f;
constexpr float kClipMakeup = 1.6666666f;
/** Revision 1's output clipper: 0.7513148 (f(1.331 s2 + 0.17) - f(0.17)). */
constexpr float kOutputDrive = 1.331f;
constexpr float kOutputBias = 0.17f;
constexpr float kOutputScale = 0.7513148f;

/** The driven input u of a sample (the same for every candidate). */
template <int32_t Revision> [[gnu::always_inline]] inline float drive(float inGain, float x)
{
    if constexpr (Revision == 1)
        return inGain * kDrive * x;
    else
        return kClipMakeup * softClipCubic(inGain * kDrive * x * kDriveClipScale);
}

/** Revision 1's clipped output of the second stage. */
[[gnu::always_inline]] inline float clippedOutput(float s2)
{
    return kOutputScale * softClipCubicDelta(kOutputDrive * s2, kOutputBias);
}

/**
 * One sample with the feedback node of the previous sample (state.x0); `inGain` is the frame's
 * input-gain slot. Leaves the new node in x0 and the output in x1.
 */
template <int32_t Revision>
inline void stepDelayed(
    KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain)
{
    constexpr const KT_ZarnBiteRevision& k = revision<Revision>();
    float* s = state.c;
    const float* c = coeffs.c;
    const float u = drive<Revision>(inGain, x);
    s[kS0] = (u + s[kS1]) * c[1] - s[kS0] * c[0];
    s[kS1] = u;
    const float h = Revision == 1 ? state.x0 : softClipCubic(state.x0);
    const float g = c[k.highpassGain];
    s[kS4] = g * h - g * s[kS5] + c[k.highpassPole] * s[kS4];
    s[kS5] = h;
    const float w = s[kS4] + s[kS0];
    s[kS2] = (w + s[kS3]) * c[3] - s[kS2] * c[2];
    s[kS3] = w;
    float y;
    float fed;
    if constexpr (Revision == 1) {
        y = clippedOutput(s[kS2]);
        fed = c[kFeedbackGain] * y;
    } else {
        y = s[kS2] * kClipMakeup;
        fed = s[kS2] * c[kFeedbackGain];
    }
    state.x1 = y;
    s[kS6] = (fed - s[kS7]) + s[kS6] * c[k.dcPole];
    s[kS7] = fed;
    const float z = static_cast<float>(
        k.mixDirect * static_cast<double>(fed) + k.mixBlocked * static_cast<double>(s[kS6]));
    s[kS8] = (s[kS8] - z) * c[k.smootherPole] + z;
    state.x0 = static_cast<float>(
        k.finalDirect * static_cast<double>(z) + k.finalSmoothed * static_cast<double>(s[kS8]));
}

/**
 * The loop of one sample as a function of the feedback node, four candidates at once, from the
 * state at the start of the sample. `evaluate` returns the residual f - Phi(f) and keeps each
 * lane's values; the stored state is written only by `commit`. The terms that do not depend on
 * the candidate are formed once per sample, in the order the loop forms them.
 */
template <int32_t Revision> class Loop4 {
public:
    [[gnu::always_inline]] Loop4(
        const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state, float x, float inGain)
    {
        constexpr const KT_ZarnBiteRevision& k = revision<Revision>();
        const float* s = state.c;
        const float* c = coeffs.c;
        mU = drive<Revision>(inGain, x);
        mV0 = (s[kS1] + mU) * c[1] - c[0] * s[kS0];
        mGain = VF(c[k.highpassGain]);
        mGainS5 = VF(c[k.highpassGain] * s[kS5]);
        mPoleS4 = VF(c[k.highpassPole] * s[kS4]);
        mV0v = VF(mV0);
        mS3 = VF(s[kS3]);
        mC3 = VF(c[3]);
        mC2S2 = VF(c[2] * s[kS2]);
        mFeedbackGain = VF(c[kFeedbackGain]);
        mS7 = VF(s[kS7]);
        mDcS6 = VF(c[k.dcPole] * s[kS6]);
        mS8 = VF(s[kS8]);
        mSmoother = VF(c[k.smootherPole]);
    }

    /** Residual f - Phi(f) per lane. */
    [[gnu::always_inline]] VF evaluate(VF f)
    {
        constexpr const KT_ZarnBiteRevision& k = revision<Revision>();
        const VF h = Revision == 1 ? f : softClipCubic4(f);
        const VF v1 = mGain * h - mGainS5 + mPoleS4;
        const VF w = v1 + mV0v;
        const VF v3 = (mS3 + w) * mC3 - mC2S2;
        VF y;
        VF fed;
        if constexpr (Revision == 1) {
            y = VF(kOutputScale) * softClipCubicDelta4(VF(kOutputDrive) * v3, VF(kOutputBias));
            fed = mFeedbackGain * y;
        } else {
            fed = mFeedbackGain * v3;
            y = VF(kClipMakeup) * v3;
        }
        const VF blocked = (fed - mS7) + mDcS6;
        const VF z = VF(static_cast<float>(k.mixDirect)) * fed
            + VF(static_cast<float>(k.mixBlocked)) * blocked;
        const VF smoothed = (mS8 - z) * mSmoother + z;
        const VF phi = VF(static_cast<float>(k.finalDirect)) * z
            + VF(static_cast<float>(k.finalSmoothed)) * smoothed;
        h.store(mLast.h);
        v1.store(mLast.v1);
        w.store(mLast.w);
        v3.store(mLast.v3);
        y.store(mLast.y);
        fed.store(mLast.fed);
        blocked.store(mLast.blocked);
        smoothed.store(mLast.smoothed);
        phi.store(mLast.phi);
        return f - phi;
    }

    /** Stores lane `l` of the last evaluation: the state, Phi into x0, the output into x1. */
    [[gnu::always_inline]] void commit(int32_t l, KT_FilterCoeffs& state) const
    {
        float* s = state.c;
        s[kS0] = mV0;
        s[kS1] = mU;
        s[kS2] = mLast.v3[l];
        s[kS3] = mLast.w[l];
        s[kS4] = mLast.v1[l];
        s[kS5] = mLast.h[l];
        s[kS6] = mLast.blocked[l];
        s[kS7] = mLast.fed[l];
        s[kS8] = mLast.smoothed[l];
        state.x0 = mLast.phi[l];
        state.x1 = mLast.y[l];
    }

    /** Phi of lane `l` of the last evaluation. */
    float feedback(int32_t l) const { return mLast.phi[l]; }

private:
    struct Lanes {
        alignas(16) float h[4];
        alignas(16) float v1[4];
        alignas(16) float w[4];
        alignas(16) float v3[4];
        alignas(16) float y[4];
        alignas(16) float fed[4];
        alignas(16) float blocked[4];
        alignas(16) float smoothed[4];
        alignas(16) float phi[4];
    };

    float mU;
    float mV0;
    VF mV0v, mGain, mGainS5, mPoleS4, mS3, mC3, mC2S2, mFeedbackGain, mS7, mDcS6, mS8, mSmoother;
    Lanes mLast;
};

} // namespace KT_ZarnBite
