#pragma once
/**
 * `KT_ZarnLadderCore`: the Ladder low-pass model (low-pass model 0), the core that the low-pass
 * render frame runs once per oversampled sample.
 *
 * The circuit: a saturating input stage (a cubic drive, then a knee clip around a -0.42 working
 * point) feeds four bilinear one-pole low-passes coupled through cubic soft clippers. The fourth
 * stage returns through two first-order high-passes (corner about 13.5 x OS / 2 pi Hz, so the
 * loop does not act at DC) and an asymmetric clipper pair scaled by the resonance, and that
 * negative feedback is added to the drive of the input stage. Mode 0 ("24db") taps the fourth
 * stage, mode 1 ("12db") the second; the loop always spans all four stages. The topology is the
 * transistor ladder of R. A. Moog (US patent 3,475,623, 1969), its stages discretised by the
 * bilinear transform.
 *
 * The circuit is written once over its lane type (`float`, or `VF` with one value per lane; see
 * KT_ZarnLanes.h): `driveTerm`, `inputStage`, `runStages` and `feedbackFrom` are its parts, and
 * every way of running it below is made of them. Two ways to close the loop:
 * - `stepDelayed` takes the feedback value of the previous sample (one sample of delay in the
 *   loop): one pass per sample. `stepDelayedLanes` is that step over any lane type, on the named
 *   memories of `LadderLanes`; with `VF` it runs four voices at once, each lane bit for bit as
 *   the scalar step.
 * - `stepSolvedLanes` removes the delay: `LadderLoop` is the loop as a function of a candidate
 *   feedback value f, over any lane type, and the lane solver (`KT_LaneSolve`) finds in each lane
 *   the f that the loop returns unchanged, starting from a guess extrapolated from the last three
 *   feedback values. With `VF` one evaluation serves four voices, each lane bit for bit as the
 *   scalar step; the renders run it.
 *
 * Records (both `KT_FilterCoeffs`):
 * - coefficients, count 3: c0 = a (stage pole term), c1 = b (stage input term), c2 = resonance
 *   0..1; x0 carries the frame's shape-mix slot, which the Ladder does not read;
 * - state, count 12: y1..y4 (stage outputs), p1..p4 (stage previous inputs), h1, q1 (first loop
 *   high-pass output and previous input), h2, q2 (second); x0 = feedback value, x1 = output tap.
 *
 * Every expression keeps the written operation order in single precision (the build disables
 * contraction), so renders at different qualities agree where the design says they must.
 *
 * Thread contract: pure functions and stack objects, called inside a render call on the audio
 * thread or a voice worker, on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_LaneSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "Projects/Zarn/LowPass/KT_ZarnLanes.h"

#include <cmath>
#include <cstdint>

namespace KT_ZarnLadder {

/** Coefficients in use, and state values in use. */
constexpr int32_t kCoeffCount = 3;
constexpr int32_t kStateCount = 12;

/** State slots. */
enum : int32_t { kY1 = 0, kY2, kY3, kY4, kP1, kP2, kP3, kP4, kH1, kQ1, kH2, kQ2 };
static_assert(kP1 == 4 && kH1 == 8, "three groups of four, each on a 16-byte boundary");

/** The factor that places the untuned corner relative to the note frequency. */
constexpr float kCornerFactor = 0.868226f;
constexpr float kPi = 3.14159265f;
/** The input stage's knee, and its offset that makes its output 0 at the working point v = -0.42.
 */
constexpr float kInputKnee = 0.14f;
constexpr float kInputOffset = 0.41026479f;
/** The asymmetric feedback clipper: bias and scale; their product is kFeedbackBias. */
constexpr float kFeedbackShift = 0.147000015f;
constexpr float kFeedbackScale = 0.6112f;
constexpr float kFeedbackBias = 0.0898464f;

/**
 * Untuned coefficients for a cutoff F in Hz already divided by the oversampling factor:
 * t = tan(F 0.868226 T pi) with T = 1/fs (the host rate), g = 2t, a = (g - 1)/(g + 1),
 * b = g/(g + 1), c2 = the resonance; count 3.
 */
inline void untunedCoefficients(
    KT_FilterCoeffs& out, float cutoff, float resonance, float sampleTime)
{
    const float t = std::tan(cutoff * kCornerFactor * sampleTime * kPi);
    const float g = 2.0f * t;
    out.c[0] = (g - 1.0f) / (g + 1.0f);
    out.c[1] = g / (g + 1.0f);
    out.c[2] = resonance;
    out.count = kCoeffCount;
}

/**
 * The pole of the two loop high-passes, 1 - 13.500001/fs: the product in single precision, the
 * subtraction in double. Deliberately not rescaled by the oversampling factor.
 */
inline float loopHighpassPole(float sampleTime)
{
    return static_cast<float>(1.0 - static_cast<double>(13.500001f * sampleTime));
}

/** Twelve zeros, count 12, feedback 0, tap 0. */
inline void clearState(KT_FilterCoeffs& state)
{
    for (float& value : state.c)
        value = 0.0f;
    state.count = kStateCount;
    state.x0 = 0.0f;
    state.x1 = 0.0f;
}

// ---- the circuit, once over the lane type ----------------------------------------------------

/** The twelve memories of the circuit and its two results, by name, in one lane type. */
template <class T> struct LadderLanes {
    T y1, y2, y3, y4; ///< stage outputs
    T p1, p2, p3, p4; ///< stage previous inputs
    T h1, q1, h2, q2; ///< the loop high-passes: output and previous input
    T feedback; ///< the feedback value (state x0)
    T tap; ///< the output tap (state x1)
};

/** The record's memories as named scalars. */
inline LadderLanes<float> loadLanes(const KT_FilterCoeffs& state)
{
    const float* s = state.c;
    return { s[kY1], s[kY2], s[kY3], s[kY4], s[kP1], s[kP2], s[kP3], s[kP4], s[kH1], s[kQ1], s[kH2],
        s[kQ2], state.x0, state.x1 };
}

inline void storeLanes(KT_FilterCoeffs& state, const LadderLanes<float>& m)
{
    float* s = state.c;
    s[kY1] = m.y1;
    s[kY2] = m.y2;
    s[kY3] = m.y3;
    s[kY4] = m.y4;
    s[kP1] = m.p1;
    s[kP2] = m.p2;
    s[kP3] = m.p3;
    s[kP4] = m.p4;
    s[kH1] = m.h1;
    s[kQ1] = m.q1;
    s[kH2] = m.h2;
    s[kQ2] = m.q2;
    state.x0 = m.feedback;
    state.x1 = m.tap;
}

/**
 * What one pass of the stages starts from, each memory already in the product the pass adds:
 * the stage input term b, the previous inputs p_i, the pole terms y_i a, and the loop
 * high-passes' h1 k, q1, h2 k, q2.
 */
template <class T> struct StageTerms {
    T b;
    T p1, p2, p3, p4;
    T y1a, y2a, y3a, y4a;
    T h1k, q1, h2k, q2;
};

/** The terms of the memories m with the pole term a and the loop pole k. */
template <class T>
[[gnu::always_inline]] inline StageTerms<T> stageTerms(const LadderLanes<T>& m, T a, T b, T k)
{
    return { b, m.p1, m.p2, m.p3, m.p4, m.y1 * a, m.y2 * a, m.y3 * a, m.y4 * a, k * m.h1, m.q1,
        k * m.h2, m.q2 };
}

/** One pass of the four stages and the two loop high-passes from the input stage's output u. */
template <class T> struct StagePass {
    T u;
    T y1, s1, y2, s2, y3, s3, y4;
    T h1, h2;
};

template <class T> [[gnu::always_inline]] inline StagePass<T> runStages(const StageTerms<T>& m, T u)
{
    using KT_ZarnLane::clip;
    StagePass<T> o;
    o.u = u;
    o.y1 = (u + m.p1) * m.b - m.y1a;
    o.s1 = clip(o.y1);
    o.y2 = (o.s1 + m.p2) * m.b - m.y2a;
    o.s2 = clip(o.y2);
    o.y3 = (o.s2 + m.p3) * m.b - m.y3a;
    o.s3 = clip(o.y3);
    o.y4 = (o.s3 + m.p4) * m.b - m.y4a;
    o.h1 = m.h1k + (o.y4 - m.q1);
    o.h2 = m.h2k + (o.h1 - m.q2);
    return o;
}

/** The pass's new memories; the tap is stage 4 ("24db") or stage 2 ("12db"). */
template <int32_t Mode, class T>
[[gnu::always_inline]] inline void commitPass(LadderLanes<T>& m, const StagePass<T>& o)
{
    m.y1 = o.y1;
    m.y2 = o.y2;
    m.y3 = o.y3;
    m.y4 = o.y4;
    m.p1 = o.u;
    m.p2 = o.s1;
    m.p3 = o.s2;
    m.p4 = o.s3;
    m.h1 = o.h1;
    m.q1 = o.y4;
    m.h2 = o.h2;
    m.q2 = o.h1;
    m.tap = Mode == 0 ? o.y4 : o.y2;
}

/** The drive term of the input stage, d 12.5 0.12 with d the clipped, gained input. */
template <class T> [[gnu::always_inline]] inline T driveTerm(T x, T inGain)
{
    return KT_ZarnLane::clip(x * (inGain * 1.12f) * 0.08f) * 12.5f * 0.12f;
}

/** The input stage for a feedback value f: the knee clip (`knee`) around the working point. */
template <class T, class Knee>
[[gnu::always_inline]] inline T inputStage(T drive, T f, const Knee& knee)
{
    const T v = (drive + f) * 8.88f - 0.42f;
    return knee(v) + kInputOffset;
}

/** softClipCubic(0.0898464 r): the bias half of the feedback clipper. */
template <class T> [[gnu::always_inline]] inline T feedbackBias(T r)
{
    return KT_ZarnLane::clip(r * kFeedbackBias);
}

/** The resonance feedback for h2 and resonance r, given `bias` = feedbackBias(r). */
template <class T> [[gnu::always_inline]] inline T feedbackFrom(T h2, T r, T bias)
{
    // Negation is exact, so (v -1) scale = v (-scale).
    return bias + KT_ZarnLane::clip((h2 + kFeedbackShift) * -kFeedbackScale * r);
}

/** The resonance feedback for the second high-pass output h2 and resonance r. */
inline float feedbackClip(float h2, float r)
{
    return feedbackFrom(h2, r, feedbackBias(r));
}

/**
 * One sample with the feedback of the previous sample (m.feedback), in any lane type: `a`, `b`
 * and `r` are the coefficients, `inGain` the frame's input gain slot, `k` the loop high-pass
 * pole. Leaves the new feedback and the tap in m.
 */
template <int32_t Mode, class T>
[[gnu::always_inline]] inline void stepDelayedLanes(
    LadderLanes<T>& m, T a, T b, T r, T x, T inGain, T k)
{
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    const T knee = KT_ZarnLane::splat<T>(kInputKnee);
    const T u = inputStage(
        driveTerm(x, inGain), m.feedback, [&](T v) { return KT_ZarnLane::kneeDivided(v, knee); });
    const StagePass<T> o = runStages(stageTerms(m, a, b, k), u);
    commitPass<Mode>(m, o);
    m.feedback = feedbackFrom(o.h2, r, feedbackBias(r));
}

/**
 * One sample with the feedback of the previous sample (state.x0). `inGain` is the frame's input
 * gain slot, `k` the loop high-pass pole. Leaves the new feedback in x0 and the tap in x1.
 */
template <int32_t Mode>
[[gnu::always_inline]] inline void stepDelayed(
    KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain, float k)
{
    LadderLanes<float> m = loadLanes(state);
    stepDelayedLanes<Mode>(m, coeffs.c[0], coeffs.c[1], coeffs.c[2], x, inGain, k);
    storeLanes(state, m);
}

/**
 * The loop of one sample as a function of the feedback value f, over one lane type, for the lane
 * solver: `evaluate` returns the residual f - Phi(f) and keeps that evaluation's stage pass and
 * Phi; the memories are only written by the caller's commit.
 */
template <class T> class LadderLoop {
public:
    [[gnu::always_inline]] LadderLoop(const LadderLanes<T>& m, T a, T b, T r, T x, T inGain, T k)
        : mTerms(stageTerms(m, a, b, k))
        , mDrive(driveTerm(x, inGain))
        , mR(r)
        , mBias(feedbackBias(r))
        , mKnee(KT_ZarnLane::splat<T>(kInputKnee))
    {
    }

    [[gnu::always_inline]] T evaluate(T f)
    {
        const T u = inputStage(mDrive, f, [&](T v) { return KT_ZarnLane::kneeDivided(v, mKnee); });
        mPass = runStages(mTerms, u);
        mPhi = feedbackFrom(mPass.h2, mR, mBias);
        return f - mPhi;
    }

    /** Phi of the last evaluation. */
    T feedback() const { return mPhi; }
    /** The stages of the last evaluation. */
    const StagePass<T>& pass() const { return mPass; }

private:
    StageTerms<T> mTerms;
    T mDrive;
    T mR;
    T mBias;
    T mKnee;
    StagePass<T> mPass;
    T mPhi;
};

/**
 * What the solved loop keeps per voice between samples to place its next start: the predicted
 * miss of the next guess and the miss of the last (the record's `mSolverPredicted`,
 * `mSolverPrevError`).
 */
template <class T> struct GuessLanes {
    T predicted;
    T prevError;
};

/**
 * The share of the solve's width (the tolerance, or finer: `solveWidth`) at which its residual
 * test stops. A residual test ends at the first point within it, on the side the guess came
 * from, so at the whole tolerance it would leave an error of about that size that follows the
 * signal, which moves a high self-oscillation by cents at the coarse tolerance; at a sixteenth
 * the solve lands within a few hundredths of a cent of the root, for a few more evaluations. The
 * bracket still ends at the whole width.
 */
constexpr float kResidualShare = 1.0f / 16.0f;

/**
 * The solve's width as a part of the loop's level, where that is finer than the tolerance. A
 * self-oscillation starts from the input noise, which puts some 1e-5 into the feedback value:
 * there a solve to the fixed tolerance (its residual test at a sixteenth of 2^-11, 3e-5) ends at
 * its start, the parabola through the history, and at the top notes (six to ten samples a period
 * of the oversampled rate, where that parabola misses by about the signal itself) the loop so
 * driven does not grow: it stayed at the noise for seconds. A width of a 64th of the level keeps
 * the solved loop's growth at every level, as the bracketing search it replaced did (its first
 * bracket followed the guess's misses). From a level of 64 times the tolerance on (some 0.03
 * at 2^-11, far below a full oscillation's) the tolerance rules as before.
 */
constexpr float kLevelShare = 1.0f / 64.0f;

/** The finest width (2^-30), for a loop at exact zero. */
constexpr float kWidthFloor = 9.31322575e-10f;

/**
 * The solve's width for the last three feedback values h0, h1, h2: `tolerance`, or a 64th of
 * the level |h0| + |h1| + |h2| where that is finer (not below `kWidthFloor`; a NaN level keeps
 * `tolerance`).
 */
template <class T> [[gnu::always_inline]] inline T solveWidth(T h0, T h1, T h2, T tolerance)
{
    using KT_ZarnLane::magnitude;
    const T level = magnitude(h0) + magnitude(h1) + magnitude(h2);
    return KT_ZarnLane::smaller(
        KT_ZarnLane::larger(KT_ZarnLane::splat<T>(kWidthFloor), level * kLevelShare), tolerance);
}

/**
 * One sample with the loop solved within the sample, in any lane type: `a`, `b` and `r` are the
 * coefficients, `inGain` the frame's input gain slot, `k` the loop high-pass pole, h0 (newest),
 * h1, h2 the last three feedback values. The start is the parabola through them, one sample on,
 * less the predicted miss. The solve stops where the residual is within a sixteenth of its
 * width (`solveWidth`) or the bracket within the width (either way the candidate is within the
 * width of the root) and commits Phi of its last candidate as the feedback. Leaves the new
 * feedback and the tap in m.
 */
template <int32_t Mode, class T>
[[gnu::always_inline]] inline void stepSolvedLanes(LadderLanes<T>& m, GuessLanes<T>& g, T a, T b,
    T r, T x, T inGain, T k, T h0, T h1, T h2, T tolerance)
{
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    LadderLoop<T> loop(m, a, b, r, x, inGain, k);
    const T c = (h0 - (h1 + h1) + h2) * 0.5f;
    const T slope = (h1 - h2) - c;
    const T guess = slope * 3.0f + h2 + c * 9.0f;
    const T width = solveWidth(h0, h1, h2, tolerance);
    KT_LaneSolve::solve(loop, guess - g.predicted, width * kResidualShare, width);
    commitPass<Mode>(m, loop.pass());
    m.feedback = loop.feedback();
    // The miss of this guess predicts the next one's, linearly.
    const T e = guess - m.feedback;
    g.predicted = e * 2.0f - g.prevError;
    g.prevError = e;
}

} // namespace KT_ZarnLadder
