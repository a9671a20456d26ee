#pragma once
/**
 * `KT_ZarnFenwie`: the Fenwie low-pass model (low-pass model 4), a two-pole filter of two
 * integrators with a soft-clipped input stage and a soft-clipped, resonance-driven damping path,
 * solved implicitly once per oversampled sample on the low-pass render frame.
 *
 * The node equation, for a candidate value v of the feedback node and the gained input x:
 *   u(v) = S(2.2015064 (0.2 x - 0.78 v)) / 2.2015064        input stage
 *   a(v) = g u(v) + s0                                      first integrator (band-pass node)
 *   B    = g s0 + s1                                        second integrator (low-pass node)
 *   h(v) = (S(0.47016674 (2k + 1) a(v) - 0.14) - S(-0.14)) / 0.47016674   damping path
 *   F(v) = 3 a(v) + B + h(v);  the residual v - F(v) is driven to 0.
 * S is the cubic soft clipper; g the integrator gain, k the emphasis (k = -2.012 x resonance, so
 * the damping gain 2k + 1 runs from 1 down to about -3.02; the -0.14 makes the path asymmetric).
 * The solution lane's a and B become s0 and s1, F the feedback node, and the output tap blends
 * the nodes by the shape mix m:
 *   low-pass mode   y = (u - B) m + B                       (B at m = 0, u at m = 1)
 *   band-pass mode  y = B -> a -> u: below m = 0.5 (a - B) 2m + B, from 0.5 on (a - u)(2 - 2m) + u
 * The blend never enters the residual: both modes evolve the same filter and differ only in the
 * tap. The two sides of the band-pass blend are both computed and chosen by masks (no branch).
 *
 * Coefficients: g = single(double(single(F' x 1.614)) x 9 x double(T)), with F' the cutoff in
 * hertz already divided by the oversampling factor (so 110 x 2^((n - 69)/12) / OS) and T the host
 * period; k = ((r x -1.98) x 0.5081) x 2. Tuned members read g from the tuning sub-table 0 and
 * the same k (the table reader's resonance term).
 *
 * The filter's record in the frame's voice block (`KT_ZarnLPFVoice`), by the names the design of
 * the model uses (its `FenwieVoiceState`):
 * - `UpState`, `DownState`: `resamplers[0..2]`, `resamplers[3..5]`;
 * - `Coeffs`: `mCoeffs` (c[0] = g, c[1] = k, count 2; its first extra word, the shape mix, is
 *   `mCoeffs.x0`, which the frame writes every sample);
 * - `Filter`: `mState` (c[0] = s0, c[1] = s1, count 2; `VLast` = x0, `YLast` = x1);
 * - `Smoothed`, `Running`: `mBase`, `mEff` (slots 0..7 as named there; slot 8 is the frame's);
 * - `NeedsClear`, `NoteStartPending`, `VcaRestart`, `LastCallback`: `mNeedsClear`,
 *   `mNoteStarted`, `mVcaFlagReset`, `mLastCallback`;
 * - `VHistory`: `mFeedbackHistory` (the last three F, newest first; survives a clear);
 * - `DcIn`, `DcOut`: `mDcIn`, `mDcOut`; `SatLowpass`: `mComplexLowL`, `mComplexLowR`;
 * - `SearchWidth`, `PredictedError`, `LastError`: `mSolverWidth`, `mSolverPredicted`,
 *   `mSolverPrevError`; `NoiseState`: `mNoise`;
 * - `VcaGain`, `VcaGainTarget`, `VcaGainStep`: `mVcaGain`, `mVcaTarget`, `mVcaGainInc`;
 *   `PanGain`, `PanGainStep`: `mGainL`/`mGainR`, `mGainLInc`/`mGainRInc`; `VolumeScale`,
 *   `ModDepthScale`: `mVolume`, `mModDepth`; `FeedbackSignal`: `mVcaOut`; the cursors:
 *   `mModRowPtr`, `mPanRowPtr`, `mVcaRowPtr`.
 * The solve itself is the frame's four-lane bracketing solver (`KT_ZarnLPFSolver::solveSample`).
 *
 * Every expression keeps the written operation order and precision.
 *
 * Thread contract: pure functions and stack objects, inside a render call on the audio thread or
 * a voice worker, on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"

#include <cstdint>

namespace KT_ZarnFenwie {

constexpr int32_t kCoeffCount = 2;
constexpr int32_t kStateCount = 2;
/** Coefficient and state slots. */
enum : int32_t { kGain = 0, kEmphasis = 1 };
enum : int32_t { kS0 = 0, kS1 = 1 };

/** Input stage: S(kInputClip (kInputShare x - kNodeShare v)) / kInputClip. */
constexpr float kInputShare = 0.2f;
constexpr float kNodeShare = 0.78f;
constexpr float kInputClip = 2.2015064f;
/** Damping path: (S(kDampScale (2k + 1) a - kDampBias) - S(-kDampBias)) / kDampScale. */
constexpr float kDampScale = 0.47016674f;
constexpr float kDampBias = 0.14f;
/** Weight of the band-pass node in the fed-back sum. */
constexpr float kBandWeight = 3.0f;
/** g = single(double(single(F' x kCutoffScale)) x kGainScale x double(T)). */
constexpr float kCutoffScale = 1.614f;
constexpr double kGainScale = 9.0;
/** The output tap's level factor on the frame (volume x 16 x y x 4). */
constexpr float kOutputScale = 4.0f;

/** Solver tolerance per quality level: the Fenwie solves its node at every level. */
inline constexpr float kTolerance[4]
    = { 1.0f / 512.0f, 1.0f / 2048.0f, 1.0f / 2048.0f, 1.0f / 524288.0f };

/** The emphasis k of a resonance r (0..1). */
inline float emphasis(float resonance)
{
    return ((resonance * -1.98f) * 0.5081f) * 2.0f;
}

/** The integrator gain g of a cutoff F' (Hz / oversampling factor) at the host period T. */
inline float integratorGain(float cutoff, float samplePeriod)
{
    return static_cast<float>(static_cast<double>(cutoff * kCutoffScale) * kGainScale
        * static_cast<double>(samplePeriod));
}

/** The untuned coefficient record: g and k, count 2. */
inline void untunedCoefficients(
    KT_FilterCoeffs& out, float cutoff, float resonance, float samplePeriod)
{
    out.c[kGain] = integratorGain(cutoff, samplePeriod);
    out.c[kEmphasis] = emphasis(resonance);
    out.count = kCoeffCount;
}

/** S(-kDampBias) in four lanes: the damping path's rest value, formed once per call. */
inline VF dampRest()
{
    return softClipCubic4(VF(-kDampBias));
}

/**
 * The node equation of one sample, four candidates at once, for `KT_BracketSolver`. `x` is the
 * gained input; the state is read at construction and written only by `commit`.
 */
template <bool Bandpass> class Loop4 {
public:
    [[gnu::always_inline]] Loop4(
        const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state, float x, VF rest)
        : mDrive(VF(kInputShare * x))
        , mGain(VF(coeffs.c[kGain]))
        , mS0(VF(state.c[kS0]))
        , mDamp(VF(kDampScale * (2.0f * coeffs.c[kEmphasis] + 1.0f)))
        , mRest(rest)
        , mMix(VF(coeffs.x0))
    {
        mLow = coeffs.c[kGain] * state.c[kS0] + state.c[kS1];
        mLowV = VF(mLow);
        if constexpr (Bandpass) {
            // All lanes take the same side: the masks come from the one shape value.
            mBelowHalf = cmpLt(mMix, VF(0.5f)) & VF(1.0f);
            mFromHalf = cmpLe(VF(0.5f), mMix) & VF(1.0f);
        }
    }

    /** Residual v - F(v) per lane. */
    [[gnu::always_inline]] VF evaluate(VF v)
    {
        const VF u
            = softClipCubic4(VF(kInputClip) * (mDrive - VF(kNodeShare) * v)) / VF(kInputClip);
        const VF a = mGain * u + mS0;
        const VF h = (softClipCubic4(mDamp * a - VF(kDampBias)) - mRest) / VF(kDampScale);
        const VF f = (VF(kBandWeight) * a + mLowV) + h;
        VF y;
        if constexpr (Bandpass) {
            const VF twoM = VF(2.0f) * mMix;
            const VF lowSide = (a - mLowV) * twoM + mLowV;
            const VF highSide = (a - u) * (VF(2.0f) - twoM) + u;
            y = highSide * mFromHalf + lowSide * mBelowHalf;
        } else {
            y = (u - mLowV) * mMix + mLowV;
        }
        a.store(mLast.a);
        f.store(mLast.f);
        y.store(mLast.y);
        return v - f;
    }

    /** Stores lane `l` of the last evaluation: s0 = a, s1 = B, x0 = F, x1 = the tap. */
    [[gnu::always_inline]] void commit(int32_t l, KT_FilterCoeffs& state) const
    {
        state.c[kS0] = mLast.a[l];
        state.c[kS1] = mLow;
        state.x0 = mLast.f[l];
        state.x1 = mLast.y[l];
    }

    /** F of lane `l` of the last evaluation. */
    float feedback(int32_t l) const { return mLast.f[l]; }

private:
    struct Lanes {
        alignas(16) float a[4];
        alignas(16) float f[4];
        alignas(16) float y[4];
    };

    VF mDrive, mGain, mS0, mDamp, mRest, mMix, mLowV;
    VF mBelowHalf, mFromHalf;
    float mLow;
    Lanes mLast;
};

} // namespace KT_ZarnFenwie
