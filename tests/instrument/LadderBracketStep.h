#pragma once
/**
 * The Ladder's loop solved by the four-candidate bracketing search the renders used before the
 * per-lane solve: `Loop4`, the loop for four candidates of one voice (`Loop4::commit` stores the
 * chosen lane), and `ladderBracketStep`, one sample of it with `KT_BracketSolver`. The reference
 * the per-lane solve is measured against, and what the core tests check the search with.
 */
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace KT_ZarnLadder {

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
        const VF u = inputStage(
            mDrive, f, [&](VF v) { return softClipKnee4(v, VF(kInputKnee), mKneeReciprocal); });
        const StagePass<VF> o = runStages(mTerms, u);
        // Negation is exact, so (v -1) scale = v (-scale) in every lane.
        const VF t = (o.h2 + kFeedbackShift) * -kFeedbackScale * mR;
        // At resonance +-0 the clipper's input is +-0, which it returns unchanged, or NaN.
        const VF phi
            = mBias + (mOpenLoop ? select(cmpEq(t, t), t, mClippedNaN) : softClipCubic4(t));
        o.y1.store(mLast.y1);
        o.y2.store(mLast.y2);
        o.y3.store(mLast.y3);
        o.y4.store(mLast.y4);
        u.store(mLast.u);
        o.s1.store(mLast.s1);
        o.s2.store(mLast.s2);
        o.s3.store(mLast.s3);
        o.h1.store(mLast.h1);
        o.h2.store(mLast.h2);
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
        mTerms.b = VF(coeffs.c[1]);
        mR = VF(r);
        const VF ya = VF::load(state.c + kY1) * VF(coeffs.c[0]);
        const VF p = VF::load(state.c + kP1);
        const VF hq = VF::load(state.c + kH1) * VF(k, 1.0f, k, 1.0f);
        mTerms.p1 = splat<0>(p);
        mTerms.p2 = splat<1>(p);
        mTerms.p3 = splat<2>(p);
        mTerms.p4 = splat<3>(p);
        mTerms.y1a = splat<0>(ya);
        mTerms.y2a = splat<1>(ya);
        mTerms.y3a = splat<2>(ya);
        mTerms.y4a = splat<3>(ya);
        mTerms.h1k = splat<0>(hq);
        mTerms.q1 = splat<1>(hq);
        mTerms.h2k = splat<2>(hq);
        mTerms.q2 = splat<3>(hq);
        mDrive = driveTerm(VF(x), VF(inGain));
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

    /** The stages' terms, the same in every lane. */
    StageTerms<VF> mTerms;
    VF mR;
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

/** One sample by the bracketing search: moves the record and the solver's fields; the caller
 *  keeps the feedback history. */
template <int32_t Mode>
inline void ladderBracketStep(KT_FilterCoeffs& state, KT_SolverFields& fields,
    const KT_FilterCoeffs& coeffs, const float* history, float x, float inGain, float k,
    float tolerance)
{
    KT_ZarnLadder::Loop4<Mode> loop(coeffs, state, x, inGain, k);
    KT_BracketSolver solver(fields);
    const int32_t lane = solver.solve(loop, history[0], history[1], history[2], tolerance);
    loop.commit(lane, state);
    solver.adapt(state.x0);
    fields = solver.fields();
}
