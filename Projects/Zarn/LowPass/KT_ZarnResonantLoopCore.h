#pragma once
/**
 * `KT_ZarnResonantLoopCore`: a resonant nonlinear two-pole low-pass. A linear network with two
 * trapezoidal capacitor companions is driven by the input and by the output of the cubic soft
 * clipper, and the clipper's output closes the loop. The integrator gain g = 6380 F / fs moves
 * the corner; the loop factor K = 1 + 2.5974 x resonance sets how far small signals are lifted,
 * and at full resonance the stage oscillates by itself. Every sample is implicit in the clipper's
 * output v; the bracketing solver (`KT_BracketSolver`) finds it and the core commits that lane.
 *
 * Scaling: the histories s0, s1 hold c times a voltage, c = 4.7e-9 / fs, and the node equations
 * keep the kilo-ohm factors (1000, 1000000) they were derived with. The lane terms c^3 sit far
 * below the others and may flush to zero on the render threads without changing the result.
 *
 * Records: coefficients count 5 (`KT_ZarnTwoPoleCoefficients`; only c2 and c3 feed the core);
 * state count 2 (s0, s1), x0 = the committed clipper output e, x1 = -0.05 e. The frame's output
 * gain carries one more factor 16 (`kOutputScale`).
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

struct KT_ZarnResonantLoopCore {
    static constexpr int32_t kStateCount = 2;
    static constexpr float kOutputScale = 16.0f;
    /** Solved to 2^-19 at every quality. */
    static constexpr float kTolerance = 1.9073486e-6f;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : c(4.7e-9f / ctx.sampleRate)
        {
        }
        /** Capacitance over the host rate: the scale of the two histories. */
        float c;
    };

    /**
     * The loop as a function of four candidate clipper outputs v. The two node voltages u0, u1
     * and the clipper input y are affine in v; the parts that do not depend on v are formed once.
     */
    class Loop4 {
    public:
        Loop4(const KT_ZarnLPFVoice& voice, float c, float xg)
            : mC(c)
            , mX(xg)
            , mS0(voice.mState.c[0])
            , mS1(voice.mState.c[1])
            , mG((6.38f * voice.mCoeffs.c[3]) * 1000.0f)
            , mK((0.666f * voice.mCoeffs.c[2]) * 1.3f + 1.0f)
        {
            const float cc = c * c;
            const float ccc = cc * c;
            const float g = mG;
            const float gg = g * g;
            mD0 = (2000.0f * cc + 1000000.0f * ccc + c) * gg + (3000000.0f * cc + 3000.0f * c) * g
                + 1000000.0f * c;
            mD1 = (1000.0f * ccc + cc) * gg + (3000.0f * cc + 2.0f * c) * g + 1000.0f * c;
            mDy = mK * (cc * gg + 3.0f * c * g + 1.0f);
        }

        /** Residual v - e per lane. */
        VF evaluate(VF v)
        {
            const VF c(mC);
            const VF xg(mX);
            const VF s0(mS0);
            const VF s1(mS1);
            const VF g(mG);
            const VF bigK(mK);
            const VF cc = c * c;
            const VF gg = g * g;
            const VF n0
                = ((VF(1000.0f) * xg - VF(1000000.0f) * s0) * cc + (xg - VF(1000.0f) * s0) * c) * gg
                + ((VF(1000.0f) * v - VF(3000000.0f) * s0) * c + VF(1000.0f) * s1
                      - VF(2000.0f) * s0)
                    * g
                - VF(1000000.0f) * s0;
            const VF u0 = -(n0 / VF(mD0));
            const VF n1 = (xg - v + VF(1000.0f) * s1) * cc * gg
                + (xg - u0 - VF(2.0f) * v + VF(3000.0f) * s1) * c * g + VF(1000.0f) * s1;
            const VF u1 = n1 / VF(mD1);
            const VF y = (bigK
                                 * ((u1 - VF(2.0f) * u0 + VF(4.0f) * v) * c * g + (v + xg) * cc * gg
                                     - u0 + v)
                             - v * cc * gg - VF(3.0f) * v * c * g - v)
                / VF(mDy);
            const VF e = softClipCubic4(y);
            mU0 = u0;
            mU1 = u1;
            mE = e;
            return v - e;
        }

        /** Stores lane `lane` of the last evaluation; returns its clipper output e. */
        float commit(int32_t lane, KT_ZarnLPFVoice& voice) const
        {
            const float e = mE[lane];
            voice.mState.c[0] = 2.0f * mC * mU0[lane] - mS0;
            voice.mState.c[1] = 2.0f * mC * mU1[lane] - mS1;
            voice.mState.x0 = e;
            voice.mState.x1 = -0.05f * e;
            return e;
        }

    private:
        float mC;
        float mX;
        float mS0;
        float mS1;
        float mG;
        float mK;
        float mD0 = 0.0f;
        float mD1 = 0.0f;
        float mDy = 0.0f;
        VF mU0;
        VF mU1;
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
        Loop4 loop(voice, call.c, x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain]);
        KT_BracketSolver solver(KT_ZarnLPFSolver::load(voice));
        const float* history = voice.mFeedbackHistory;
        const int32_t lane = solver.solve(loop, history[0], history[1], history[2], kTolerance);
        solver.adapt(loop.commit(lane, voice));
        KT_ZarnLPFSolver::store(voice, solver.fields());
    }
};
