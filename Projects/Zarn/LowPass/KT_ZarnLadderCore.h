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
 * Two ways to close the loop:
 * - `stepDelayed` takes the feedback value of the previous sample (one sample of delay in the
 *   loop): one scalar pass per sample.
 * - `Loop4` is the loop as a function of a candidate feedback value f, in four lanes at once; the
 *   bracketing solver (`KT_BracketSolver`) finds the f that the loop returns unchanged and
 *   `Loop4::commit` stores that lane. This removes the delay.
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
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

/** The resonance feedback for the second high-pass output h2 and resonance r. */
inline float feedbackClip(float h2, float r)
{
    // Negation is exact, so (v -1) scale = v (-scale).
    const float a = (h2 + kFeedbackShift) * -kFeedbackScale * r;
    const float b = r * kFeedbackBias;
    return softClipCubic(b) + softClipCubic(a);
}

/**
 * One sample with the feedback of the previous sample (state.x0). `inGain` is the frame's input
 * gain slot, `k` the loop high-pass pole. Leaves the new feedback in x0 and the tap in x1.
 */
template <int32_t Mode>
inline void stepDelayed(
    KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain, float k)
{
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    float* s = state.c;
    const float a = coeffs.c[0];
    const float b = coeffs.c[1];
    const float r = coeffs.c[2];

    const float d = softClipCubic(inGain * 1.12f * x * 0.08f);
    const float v = (d * 12.5f * 0.12f + state.x0) * 8.88f - 0.42f;
    const float u = softClipKnee(v, kInputKnee) + kInputOffset;

    s[kY1] = (u + s[kP1]) * b - s[kY1] * a;
    s[kP1] = u;
    float clipped = softClipCubic(s[kY1]);
    s[kY2] = (clipped + s[kP2]) * b - s[kY2] * a;
    s[kP2] = clipped;
    clipped = softClipCubic(s[kY2]);
    s[kY3] = (clipped + s[kP3]) * b - s[kY3] * a;
    s[kP3] = clipped;
    clipped = softClipCubic(s[kY3]);
    s[kY4] = (clipped + s[kP4]) * b - s[kY4] * a;
    s[kP4] = clipped;

    state.x1 = Mode == 0 ? s[kY4] : s[kY2];

    s[kH1] = k * s[kH1] + (s[kY4] - s[kQ1]);
    s[kQ1] = s[kY4];
    s[kH2] = k * s[kH2] + (s[kH1] - s[kQ2]);
    s[kQ2] = s[kH1];

    state.x0 = feedbackClip(s[kH2], r);
}

/**
 * What `Loop4` forms from values that rarely change: the knee's reciprocal, and the bias half of
 * the feedback clipper, softClipCubic(0.0898464 r), kept for the last resonance r (compared bit
 * for bit, so -0 and +0 each get their own). One per render call.
 */
class Loop4Constants {
public:
    Loop4Constants()
        : mKneeReciprocal(softClipKneeReciprocal4(VF(kInputKnee)))
        , mClippedNaN(softClipCubic4(VF(std::numeric_limits<float>::quiet_NaN())))
    {
    }

    VF kneeReciprocal() const { return mKneeReciprocal; }

    /** What the cubic clipper makes of a NaN (its upper limit's value). */
    VF clippedNaN() const { return mClippedNaN; }

    [[gnu::always_inline]] VF bias(float r)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(r);
        if (!mValid || bits != mResonanceBits) {
            mBias = softClipCubic4(VF(kFeedbackBias) * VF(r));
            mResonanceBits = bits;
            mValid = true;
        }
        return mBias;
    }

private:
    VF mKneeReciprocal;
    VF mClippedNaN;
    VF mBias;
    uint32_t mResonanceBits = 0;
    bool mValid = false;
};

/**
 * The loop of one sample as a function of the feedback value, evaluated for four candidates at
 * once (one per lane) from the state at the start of the sample. `evaluate` returns the residual
 * f - Phi(f) and keeps every lane's results; the stored state is only written by `commit`.
 *
 * Every term that does not depend on the candidate (the drive, the stages' pole terms, the loop
 * high-passes' decay, the bias half of the feedback clipper, the knee's reciprocal) is formed
 * once per sample, in single precision and in the order the loop forms it, so each lane gives
 * what the whole expression would give in that lane.
 */
template <int32_t Mode> class Loop4 {
public:
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");

    Loop4(
        const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state, float x, float inGain, float k)
    {
        Loop4Constants constants;
        init(coeffs, state, x, inGain, k, constants);
    }

    /** The same with the constants of the render call. */
    [[gnu::always_inline]] Loop4(const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state,
        float x, float inGain, float k, Loop4Constants& constants)
    {
        init(coeffs, state, x, inGain, k, constants);
    }

    /** Residual f - Phi(f) per lane. */
    [[gnu::always_inline]] VF evaluate(VF f)
    {
        const VF v = (mDrive + f) * VF(8.88f) - VF(0.42f);
        const VF u = softClipKnee4(v, VF(kInputKnee), mKneeReciprocal) + VF(kInputOffset);
        const VF y1 = (u + mP1) * mB - mY1a;
        const VF s1 = softClipCubic4(y1);
        const VF y2 = (s1 + mP2) * mB - mY2a;
        const VF s2 = softClipCubic4(y2);
        const VF y3 = (s2 + mP3) * mB - mY3a;
        const VF s3 = softClipCubic4(y3);
        const VF y4 = (s3 + mP4) * mB - mY4a;
        const VF h1 = mH1k + (y4 - mQ1);
        const VF h2 = mH2k + (h1 - mQ2);
        // Negation is exact, so (v -1) scale = v (-scale) in every lane.
        const VF t = (VF(kFeedbackShift) + h2) * VF(-kFeedbackScale) * mR;
        // At resonance +-0 the clipper's input is +-0, which it returns unchanged, or NaN.
        const VF phi
            = mBias + (mOpenLoop ? select(cmpEq(t, t), t, mClippedNaN) : softClipCubic4(t));
        y1.store(mLast.y1);
        y2.store(mLast.y2);
        y3.store(mLast.y3);
        y4.store(mLast.y4);
        u.store(mLast.u);
        s1.store(mLast.s1);
        s2.store(mLast.s2);
        s3.store(mLast.s3);
        h1.store(mLast.h1);
        h2.store(mLast.h2);
        phi.store(mLast.phi);
        return f - phi;
    }

    /**
     * Stores lane `l` of the last evaluation: the recomputed feedback Phi (not the candidate)
     * into x0, the tap into x1 and the twelve states.
     */
    [[gnu::always_inline]] void commit(int32_t l, KT_FilterCoeffs& state) const
    {
        float* s = state.c;
        s[kY1] = mLast.y1[l];
        s[kY2] = mLast.y2[l];
        s[kY3] = mLast.y3[l];
        s[kY4] = mLast.y4[l];
        s[kP1] = mLast.u[l];
        s[kP2] = mLast.s1[l];
        s[kP3] = mLast.s2[l];
        s[kP4] = mLast.s3[l];
        s[kH1] = mLast.h1[l];
        s[kQ1] = mLast.y4[l];
        s[kH2] = mLast.h2[l];
        s[kQ2] = mLast.h1[l];
        state.x0 = mLast.phi[l];
        state.x1 = Mode == 0 ? mLast.y4[l] : mLast.y2[l];
    }

    /** Phi of lane `l` of the last evaluation. */
    float feedback(int32_t l) const { return mLast.phi[l]; }

private:
    [[gnu::always_inline]] void init(const KT_FilterCoeffs& coeffs, const KT_FilterCoeffs& state,
        float x, float inGain, float k, Loop4Constants& constants)
    {
        // The state's three groups of four load as vectors; each lane's product is the scalar
        // one, and one shuffle spreads a lane where a load and a broadcast would be needed.
        const float r = coeffs.c[2];
        mB = VF(coeffs.c[1]);
        mR = VF(r);
        const VF ya = VF::load(state.c + kY1) * VF(coeffs.c[0]);
        const VF p = VF::load(state.c + kP1);
        const VF hq = VF::load(state.c + kH1) * VF(k, 1.0f, k, 1.0f);
        mP1 = splat<0>(p);
        mP2 = splat<1>(p);
        mP3 = splat<2>(p);
        mP4 = splat<3>(p);
        mY1a = splat<0>(ya);
        mY2a = splat<1>(ya);
        mY3a = splat<2>(ya);
        mY4a = splat<3>(ya);
        mH1k = splat<0>(hq);
        mQ1 = splat<1>(hq);
        mH2k = splat<2>(hq);
        mQ2 = splat<3>(hq);
        const float g = x * (inGain * 1.12f);
        mDrive = softClipCubic4(VF(g) * VF(0.08f)) * VF(12.5f) * VF(0.12f);
        mBias = constants.bias(r);
        mKneeReciprocal = constants.kneeReciprocal();
        mClippedNaN = constants.clippedNaN();
        mOpenLoop = r == 0.0f;
    }

    struct Lanes {
        alignas(16) float y1[4];
        alignas(16) float y2[4];
        alignas(16) float y3[4];
        alignas(16) float y4[4];
        alignas(16) float u[4];
        alignas(16) float s1[4];
        alignas(16) float s2[4];
        alignas(16) float s3[4];
        alignas(16) float h1[4];
        alignas(16) float h2[4];
        alignas(16) float phi[4];
    };

    VF mB, mR;
    VF mP1, mP2, mP3, mP4;
    /** y_i a: the stages' pole terms. */
    VF mY1a, mY2a, mY3a, mY4a;
    /** h1 k, q1, h2 k, q2: the loop high-passes. */
    VF mH1k, mQ1, mH2k, mQ2;
    /** The drive term of the input stage, d 12.5 0.12. */
    VF mDrive;
    /** softClipCubic(0.0898464 r): the bias half of the feedback clipper. */
    VF mBias;
    VF mKneeReciprocal;
    VF mClippedNaN;
    /** Resonance +-0: the loop is open and Phi needs no clipper pass. */
    bool mOpenLoop;
    Lanes mLast;
};

} // namespace KT_ZarnLadder
