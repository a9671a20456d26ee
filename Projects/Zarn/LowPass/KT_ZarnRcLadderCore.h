#pragma once
/**
 * `KT_ZarnRcLadderCore`: a nonlinear two-pole low-pass, two RC sections with trapezoidal
 * capacitor companions, whose resonance loop passes through the cubic soft clipper. The loop
 * makes every sample implicit; the core hands the bracketing solver (`KT_BracketSolver`) the
 * residual in the clipper's output u and commits the lane the solver picks.
 *
 * Scaling: the two capacitor histories s0, s1 hold q times a voltage, q = 4.7e-9 / fs (the
 * capacitance over the host rate), so the node equations stay in the form they were derived in.
 * The loop gain k = 3.9 x resonance divides the clipper's input v = x + u - u/k. As k falls
 * towards 0 the root u* = k x / (1 - k) and the output e = u* fall to 0, but the clipper's output
 * jumps from +1 to -1 across a bracket that the solver's float resolution can no longer split: at
 * k = 0 (v infinite, or NaN at u = 0) it would commit +-1.000182 at random, a full-scale noise
 * from a silent input. Below `kMinLoopGain` (resonance 1e-4, where the loop's true output is
 * more than 45 dB below its input) the core therefore commits the limit instead: e = 0, with the
 * states of the lane u = 0.
 *
 * Records: coefficients count 5 (c0 = F, c1 = res + 1, c2 = 3 res, c3 = F / fs, c4 = 2 res; only
 * c2 and c3 feed the core); state count 2 (s0, s1), x0 = the committed clipper output e, x1 =
 * -0.08 e. The frame's output gain carries one more factor 16 (`kOutputScale`).
 *
 * Thread contract: static functions and stack objects inside a render call (audio thread or a
 * voice worker), on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"
#include "Projects/Zarn/LowPass/KT_ZarnTwoPoleCoefficients.h"

#include <cstdint>

struct KT_ZarnRcLadderCore {
    static constexpr int32_t kStateCount = 2;
    static constexpr float kOutputScale = 16.0f;
    /** Solved to 2^-19 at every quality. */
    static constexpr float kTolerance = 1.9073486e-6f;
    /** The smallest loop gain k that the solve resolves; below it the loop is taken as open. */
    static constexpr float kMinLoopGain = 3.9e-4f;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : q(4.7e-9f / ctx.sampleRate)
        {
        }
        /** Capacitance over the host rate: the scale of the two histories. */
        float q;
    };

    /** The loop as a function of four candidate clipper outputs u. */
    class Loop4 {
    public:
        Loop4(const KT_ZarnLPFVoice& voice, float q, float xg)
            : mQ(q)
            , mX(xg)
            , mS0(voice.mState.c[0])
            , mS1(voice.mState.c[1])
            , mBigK(6.0f * voice.mCoeffs.c[3])
            , mSmallK(1.29999995f * voice.mCoeffs.c[2])
        {
        }

        /** Residual u - e per lane. */
        VF evaluate(VF u)
        {
            const VF q(mQ);
            const VF x(mX);
            const VF s0(mS0);
            const VF s1(mS1);
            const VF bigK(mBigK);
            const VF smallK(mSmallK);
            const VF kk = bigK * bigK;
            const VF a = -(((q * u + s1 - VF(2.0f) * s0) * bigK + q * x * kk - s0)
                / (q * kk + VF(3.0f) * q * bigK + q));
            const VF b = ((x - a - VF(2.0f) * u) * q * bigK + s1) / (VF(2.0f) * q * bigK + q);
            const VF v = -(((a - u) * smallK + u) / smallK);
            const VF e = softClipCubic4(v);
            mA = a;
            mB = b;
            mE = e;
            return u - e;
        }

        /** The loop gain k = 3.9 x resonance. */
        float loopGain() const { return mSmallK; }

        /** Stores lane `lane` of the last evaluation; returns its clipper output e. */
        float commit(int32_t lane, KT_ZarnLPFVoice& voice) const
        {
            const float e = mE[lane];
            voice.mState.c[0] = 2.0f * mQ * mA[lane] - mS0;
            voice.mState.c[1] = 2.0f * mQ * mB[lane] - mS1;
            voice.mState.x0 = e;
            voice.mState.x1 = -0.079999998f * e;
            return e;
        }

        /** The limit of a vanishing loop gain: the states of u = 0, and e = 0. */
        void commitOpen(KT_ZarnLPFVoice& voice)
        {
            evaluate(VF());
            commit(0, voice);
            voice.mState.x0 = 0.0f;
            voice.mState.x1 = 0.0f;
        }

    private:
        float mQ;
        float mX;
        float mS0;
        float mS1;
        float mBigK;
        float mSmallK;
        VF mA;
        VF mB;
        VF mE;
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnTwoPoleCoefficients::compute(out, frequency, resonance, ctx.sampleRate);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        KT_ZarnLPFSolver::clear(voice);
    }

    static void tick(KT_ZarnLPFVoice& voice, Call& call, float x)
    {
        Loop4 loop(voice, call.q, x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain]);
        if (!(loop.loopGain() >= kMinLoopGain)) {
            loop.commitOpen(voice);
            return;
        }
        KT_BracketSolver solver(KT_ZarnLPFSolver::load(voice));
        const float* history = voice.mFeedbackHistory;
        const int32_t lane = solver.solve(loop, history[0], history[1], history[2], kTolerance);
        solver.adapt(loop.commit(lane, voice));
        KT_ZarnLPFSolver::store(voice, solver.fields());
    }
};
