#pragma once
/**
 * `KT_ZarnModel11`: the internal low-pass model 11, a single-loop circuit on the BITE model's
 * coefficients (KT_ZarnBiteCoefficients.h), in the BITE's two circuit revisions. The Model
 * parameter does not offer it; the selection reaches it by the Model value 11.
 *
 * The loop, per oversampled sample, with u the driven input and K the feedback node:
 * - revision 2: u = g_in x; the high-pass (gain c4, pole c5) takes S(K); the one-pole low-pass
 *   at 3F (c2, c3) takes hp - u; the sum z = lp + u gives K = c8 z and the output y = S(z);
 * - revision 1: u = (g_in 1.488) x; the high-pass (gain c5, pole c6) takes K unclipped; the
 *   low-pass at 3F takes hp - u; y = 0.7513148 (S(1.331 lp + u + 0.17) - S(0.17)) and K = c8 y.
 * No input low-pass, no DC blocker or smoother in the feedback path; the coefficient record is
 * the untuned BITE record of the revision (nine values, of which c2, c3, the high-pass pair and
 * c8 are read).
 *
 * State (count 6): s2 the low-pass output, s3 its previous input, s4 the high-pass output, s5 its
 * previous input (the clipped or plain node that drove it); x0 = K, x1 = y. s0, s1 stay 0.
 *
 * Two ways to close the loop, as the BITE: `stepDelayed` with the previous sample's K (quality
 * 0), and `Loop4` for the bracketing solver (qualities 1 to 3), whose residual is k - Phi(k).
 *
 * Thread contract: pure functions and stack objects, inside a render call on the audio thread or
 * a voice worker, on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCoefficients.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCore.h"

#include <cstdint>

namespace KT_ZarnModel11 {

constexpr int32_t kStateCount = 6;
/** State slots. */
enum : int32_t { kS2 = 2, kS3 = 3, kS4 = 4, kS5 = 5 };
/** The output tap's level factor on the frame, per revision. */
template <int32_t Revision> constexpr float kOutputScale = Revision == 1 ? 16.0f : 18.4f;

/** The driven input u. */
template <int32_t Revision> [[gnu::always_inline]] inline float drive(float inGain, float x)
{
    if constexpr (Revision == 1)
        return inGain * KT_ZarnBite::kDrive * x;
    else
        return x * inGain;
}

/** Revision 1's output of the clipper for the low-pass output lp. */
[[gnu::always_inline]] inline float clipped1(float lp, float u)
{
    return KT_ZarnBite::kOutputScale
        * softClipCubicDelta(KT_ZarnBite::kOutputDrive * lp + u, KT_ZarnBite::kOutputBias);
}

/** One sample with the feedback node of the previous sample (state.x0). */
template <int32_t Revision>
inline void stepDelayed(
    KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain)
{
    constexpr const KT_ZarnBiteRevision& k = KT_ZarnBite::revision<Revision>();
    float* s = state.c;
    const float* c = coeffs.c;
    const float gain = c[k.highpassGain];
    const float u = drive<Revision>(inGain, x);
    const float q = Revision == 1 ? state.x0 : softClipKnee(state.x0, 0.0f);
    s[kS4] = (gain * q - gain * s[kS5]) + c[k.highpassPole] * s[kS4];
    s[kS5] = q;
    const float v = s[kS4] - u;
    s[kS2] = (v + s[kS3]) * c[3] - c[2] * s[kS2];
    s[kS3] = v;
    if constexpr (Revision == 1) {
        const float y = clipped1(s[kS2], u);
        state.x1 = y;
        state.x0 = c[KT_ZarnBite::kFeedbackGain] * y;
    } else {
        const float z = u + s[kS2];
        state.x0 = z * c[KT_ZarnBite::kFeedbackGain];
        state.x1 = softClipCubic(z);
    }
}

/**
 * The loop of one sample as a function of the feedback node, four candidates at once, from the
 * state at the start of the sample; the stored state is written only by `commit`.
 */
template <int32_t Revision> class Loop4 {
public:
    [[gnu::always_inline]] Loop4(
        const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state, float x, float inGain)
    {
        constexpr const KT_ZarnBiteRevision& k = KT_ZarnBite::revision<Revision>();
        const float* s = state.c;
        const float* c = coeffs.c;
        mU = drive<Revision>(inGain, x);
        mUv = VF(mU);
        mGain = VF(c[k.highpassGain]);
        mGainS5 = VF(c[k.highpassGain] * s[kS5]);
        mS4Pole = VF(s[kS4] * c[k.highpassPole]);
        mC2S2 = VF(c[2] * s[kS2]);
        mS3 = VF(s[kS3]);
        mC3 = VF(c[3]);
        mFeedbackGain = VF(c[KT_ZarnBite::kFeedbackGain]);
        if constexpr (Revision == 2)
            mKneeReciprocal = softClipKneeReciprocal4(VF());
    }

    /** Residual k - Phi(k) per lane. */
    [[gnu::always_inline]] VF evaluate(VF f)
    {
        VF q = f;
        if constexpr (Revision == 2)
            q = softClipKnee4(f, VF(), mKneeReciprocal);
        const VF hp = (mGain * q - mGainS5) + mS4Pole;
        const VF v = hp - mUv;
        const VF lp = (v + mS3) * mC3 - mC2S2;
        VF y;
        VF phi;
        if constexpr (Revision == 1) {
            y = VF(KT_ZarnBite::kOutputScale)
                * softClipCubicDelta4(
                    VF(KT_ZarnBite::kOutputDrive) * lp + mUv, VF(KT_ZarnBite::kOutputBias));
            phi = mFeedbackGain * y;
        } else {
            const VF z = lp + mUv;
            phi = z * mFeedbackGain;
            y = softClipCubic4(z);
        }
        q.store(mLast.q);
        hp.store(mLast.hp);
        v.store(mLast.v);
        lp.store(mLast.lp);
        y.store(mLast.y);
        phi.store(mLast.phi);
        return f - phi;
    }

    /** Stores lane `l` of the last evaluation: s2..s5, K into x0, y into x1. */
    [[gnu::always_inline]] void commit(int32_t l, KT_FilterCoeffs& state) const
    {
        float* s = state.c;
        s[kS2] = mLast.lp[l];
        s[kS3] = mLast.v[l];
        s[kS4] = mLast.hp[l];
        s[kS5] = mLast.q[l];
        state.x0 = mLast.phi[l];
        state.x1 = mLast.y[l];
    }

    /** Phi of lane `l` of the last evaluation. */
    float feedback(int32_t l) const { return mLast.phi[l]; }

private:
    struct Lanes {
        alignas(16) float q[4];
        alignas(16) float hp[4];
        alignas(16) float v[4];
        alignas(16) float lp[4];
        alignas(16) float y[4];
        alignas(16) float phi[4];
    };

    float mU;
    VF mUv, mGain, mGainS5, mS4Pole, mC2S2, mS3, mC3, mFeedbackGain, mKneeReciprocal;
    Lanes mLast;
};

} // namespace KT_ZarnModel11
