#pragma once
/**
 * `KT_ZarnCascade`: the Cascade low-pass model (low-pass model 1), the core that the low-pass
 * render frame runs once per oversampled sample.
 *
 * The circuit: the input, raised by (1 + 0.056 k) with k = 1.4518 x the emphasis coefficient,
 * plus the feedback value, drives a cubic soft clipper at 0.19; four bilinear one-pole low-passes
 * follow, each with unity gain at DC; the fourth stage returns through a second cubic clipper,
 * driven by drive x k and scaled by scale, as the feedback value of the loop. Mode 0 ("24db")
 * taps the fourth stage, mode 1 ("12db") the second; the loop always closes from the fourth. The
 * two colours differ only in the drive and scale of the feedback clipper (`kColours`), so the
 * feedback path's small-signal gain |drive x scale| is 1.7037866 clean and 1.9117166 rough. The
 * topology is the classic four-pole cascade of one-pole sections under overall negative feedback
 * (saturating only at its input and in the feedback path), discretised by the bilinear transform.
 *
 * Two ways to close the loop, as for the Ladder:
 * - `stepDelayed` takes the feedback value of the previous sample: one scalar pass per sample.
 * - `Loop4` is the loop as a function of a candidate feedback value c, in four lanes at once,
 *   for the bracketing solver (`KT_BracketSolver`, which is the feedback solver of the iterative
 *   qualities: prediction from the last three values, adaptive first bracket, secant refinement
 *   within 50 rounds); `Loop4::commit` stores the chosen lane.
 *
 * How the frame's names meet this model's: the control front end (smoothed and modulated
 * controls, their ramps and steps) is `KT_ZarnLPFFrame` with the voice's `mBase` and `mEff`
 * slots; the coefficient record is `mCoeffs`, the stage record `mState`; the feedback history,
 * DC blocker, input noise (corner 5000 Hz), voice mixer stage and the clears are the frame's.
 *
 * Records (both `KT_FilterCoeffs`):
 * - coefficients, count 3: c0 = (g - 1)/(g + 1) (pole), c1 = g/(g + 1) (gain), c2 = 8 x
 *   resonance; x0 carries the frame's shape-mix slot, which the Cascade does not read;
 * - state, count 8: y1..y4 (stage outputs), i1..i4 (stage previous inputs); x0 = feedback value,
 *   x1 = output tap.
 *
 * Every expression keeps its written operation order in single precision (the build disables
 * contraction), so the scalar and four-lane forms give the same value in each lane.
 *
 * Thread contract: pure functions and stack objects, called inside a render call on the audio
 * thread or a voice worker, on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"

#include <cmath>
#include <cstdint>

namespace KT_ZarnCascade {

constexpr int32_t kCoeffCount = 3;
constexpr int32_t kStateCount = 8;

/** State slots: stage outputs, then stage previous inputs (two groups of four). */
enum : int32_t { kY1 = 0, kY2, kY3, kY4, kI1, kI2, kI3, kI4 };

constexpr float kPi = 3.14159265f;
/** k = kEmphasisScale x c2 (11.6144 x resonance). */
constexpr float kEmphasisScale = 1.4518f;
/** The input's rise with k, and the input clipper's drive. */
constexpr float kInputRise = 0.056f;
constexpr float kInputDrive = 0.19f;
/** c2 = kResonanceCoeff x resonance. */
constexpr float kResonanceCoeff = 8.0f;
/** The fixed factor of the output tap before the frame's 16 x volume. */
constexpr float kOutputScale = 5.25f;

/** The feedback clipper of a colour: fb = scale x softClipCubic(drive x k x y4). */
struct Colour {
    float drive;
    float scale;
};
/** 0 "clean", 1 "rough". */
constexpr Colour kColours[2] = { { -1.5372001f, 1.10837007f }, { -1.3664f, 1.39909005f } };

/**
 * Untuned coefficients for a cutoff F in Hz already divided by the oversampling factor:
 * g = tan(F 4 T pi 0.5) with T = 1/fs (the host rate), the same expression as the tuning rows,
 * so each stage's corner sits at F x OS; count 3.
 */
inline void untunedCoefficients(
    KT_FilterCoeffs& out, float cutoff, float resonance, float sampleTime)
{
    const float g = std::tan((((cutoff * 4.0f) * sampleTime) * kPi) * 0.5f);
    out.c[0] = (g - 1.0f) / (g + 1.0f);
    out.c[1] = g / (g + 1.0f);
    out.c[2] = kResonanceCoeff * resonance;
    out.count = kCoeffCount;
}

/** The input term (1 + 0.056 k) x inGain, k from the coefficient record. */
inline float inputTerm(float x, float inGain, float c2)
{
    const float k = kEmphasisScale * c2;
    return ((1.0f + kInputRise * k) * x) * inGain;
}

/**
 * One sample with the feedback of the previous sample (state.x0). `inGain` is the frame's input
 * gain slot. Leaves the new feedback in x0 and the tap in x1.
 */
template <int32_t Mode, int32_t ColourIndex>
inline void stepDelayed(
    KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain)
{
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    constexpr Colour colour = kColours[ColourIndex];
    float* s = state.c;
    const float pole = coeffs.c[0];
    const float gain = coeffs.c[1];
    const float k = kEmphasisScale * coeffs.c[2];

    const float u = softClipCubic(kInputDrive * (inputTerm(x, inGain, coeffs.c[2]) + state.x0));
    const float y1 = gain * (u + s[kI1]) - pole * s[kY1];
    const float y2 = gain * (y1 + s[kI2]) - pole * s[kY2];
    const float y3 = gain * (y2 + s[kI3]) - pole * s[kY3];
    const float y4 = gain * (y3 + s[kI4]) - pole * s[kY4];
    s[kI1] = u;
    s[kI2] = y1;
    s[kI3] = y2;
    s[kI4] = y3;
    s[kY1] = y1;
    s[kY2] = y2;
    s[kY3] = y3;
    s[kY4] = y4;
    state.x1 = Mode == 0 ? y4 : y2;
    state.x0 = colour.scale * softClipCubic((colour.drive * k) * y4);
}

/**
 * The loop of one sample as a function of the feedback value, for four candidates at once (one
 * per lane), from the state at the start of the sample. `evaluate` returns the residual
 * c - F(c) and keeps every lane's results; the stored state is only written by `commit`. The
 * terms that do not depend on the candidate (the input term, the stages' pole terms, the
 * feedback clipper's drive) are formed once, in the order the scalar step forms them.
 */
template <int32_t Mode, int32_t ColourIndex> class Loop4 {
public:
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");

    [[gnu::always_inline]] Loop4(
        const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state, float x, float inGain)
    {
        constexpr Colour colour = kColours[ColourIndex];
        const float k = kEmphasisScale * coeffs.c[2];
        mGain = VF(coeffs.c[1]);
        mDrive = VF(colour.drive * k);
        mScale = VF(colour.scale);
        mInput = VF(inputTerm(x, inGain, coeffs.c[2]));
        const VF poleY = VF::load(state.c + kY1) * VF(coeffs.c[0]);
        const VF in = VF::load(state.c + kI1);
        mPY1 = splat<0>(poleY);
        mPY2 = splat<1>(poleY);
        mPY3 = splat<2>(poleY);
        mPY4 = splat<3>(poleY);
        mI1 = splat<0>(in);
        mI2 = splat<1>(in);
        mI3 = splat<2>(in);
        mI4 = splat<3>(in);
    }

    /** Residual c - F(c) per lane. */
    [[gnu::always_inline]] VF evaluate(VF c)
    {
        const VF u = softClipCubic4(VF(kInputDrive) * (mInput + c));
        const VF y1 = mGain * (u + mI1) - mPY1;
        const VF y2 = mGain * (y1 + mI2) - mPY2;
        const VF y3 = mGain * (y2 + mI3) - mPY3;
        const VF y4 = mGain * (y3 + mI4) - mPY4;
        const VF f = mScale * softClipCubic4(mDrive * y4);
        u.store(mLast.u);
        y1.store(mLast.y1);
        y2.store(mLast.y2);
        y3.store(mLast.y3);
        y4.store(mLast.y4);
        f.store(mLast.f);
        return c - f;
    }

    /** Stores lane `l` of the last evaluation: F (not the candidate) into x0, the tap into x1. */
    [[gnu::always_inline]] void commit(int32_t l, KT_FilterCoeffs& state) const
    {
        float* s = state.c;
        s[kY1] = mLast.y1[l];
        s[kY2] = mLast.y2[l];
        s[kY3] = mLast.y3[l];
        s[kY4] = mLast.y4[l];
        s[kI1] = mLast.u[l];
        s[kI2] = mLast.y1[l];
        s[kI3] = mLast.y2[l];
        s[kI4] = mLast.y3[l];
        state.x0 = mLast.f[l];
        state.x1 = Mode == 0 ? mLast.y4[l] : mLast.y2[l];
    }

private:
    struct Lanes {
        alignas(16) float u[4];
        alignas(16) float y1[4];
        alignas(16) float y2[4];
        alignas(16) float y3[4];
        alignas(16) float y4[4];
        alignas(16) float f[4];
    };

    VF mGain, mDrive, mScale, mInput;
    /** pole x y_i: the stages' pole terms. */
    VF mPY1, mPY2, mPY3, mPY4;
    VF mI1, mI2, mI3, mI4;
    Lanes mLast;
};

} // namespace KT_ZarnCascade
