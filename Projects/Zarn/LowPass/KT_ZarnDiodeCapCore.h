#pragma once
/**
 * `KT_ZarnDiodeCapCore`: a one-pole low-pass whose capacitor (100 kilo-ohm load to ground) is
 * charged through a diode. The diode's forward bias, 10 c1 = 20 F / fs volts, follows the cutoff,
 * so its conduction, and with it the corner, rises with the cutoff note. The input enters the
 * diode voltage attenuated and inverted (-0.1 xg) and the tap inverts the capacitor voltage
 * (-10 q), so the output follows the input in phase.
 *
 * The diode equation Id = 1e-15 (exp(Vd / 0.02585) - 1) is implicit in the node current v; the
 * bracketing solver (`KT_BracketSolver`) finds the v that equals the diode current and the core
 * commits that lane. The residual v - Id rises strictly with v (a larger v charges q higher and
 * lowers Vd), so it has one root; an overflowing exponential gives -infinity, which still has
 * the right sign for the bracket search.
 *
 * Records: coefficients count 2 (`KT_ZarnCapacitorCoefficients`; only c1 feeds the core); state
 * count 1 (s0, the capacitor's trapezoidal companion source), x0 = the committed diode current,
 * x1 = -10 q.
 *
 * Thread contract: static functions and stack objects inside a render call (audio thread or a
 * voice worker), on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_Exp4.h"
#include "Projects/Zarn/LowPass/KT_ZarnCapacitorCoefficients.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"

#include <cstdint>

struct KT_ZarnDiodeCapCore {
    static constexpr int32_t kStateCount = 1;
    /** Solved to 2^-19 at every quality. */
    static constexpr float kTolerance = 1.9073486e-6f;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : conductance(KT_ZarnCapacitorCoefficients::conductance(ctx.sampleRate))
        {
        }
        float conductance;
    };

    /** The node as a function of four candidate currents v. */
    class Node4 {
    public:
        Node4(const KT_ZarnLPFVoice& voice, float conductance, float xg)
            : mG(conductance)
            , mS0(voice.mState.c[0])
            , mInput(-(xg * 0.1f))
            , mBias(voice.mCoeffs.c[1] * -10.0f)
        {
        }

        /** Residual v - Id per lane. */
        VF evaluate(VF v)
        {
            const VF q = (VF(100000.0f) * v + VF(100000.0f) * VF(mS0))
                / (VF(100000.0f) * VF(mG) + VF(1.0f));
            const VF vd = VF(mInput) - VF(mBias) - q;
            const VF id = (expf4(vd / VF(0.02585f)) - VF(1.0f)) * VF(1e-15f);
            mQ = q;
            mId = id;
            return v - id;
        }

        /** Stores lane `lane` of the last evaluation; returns its diode current. */
        float commit(int32_t lane, KT_ZarnLPFVoice& voice) const
        {
            const float q = mQ[lane];
            const float id = mId[lane];
            voice.mState.c[0] = 2.0f * mG * q - mS0;
            voice.mState.x0 = id;
            voice.mState.x1 = -10.0f * q;
            return id;
        }

    private:
        float mG;
        float mS0;
        float mInput;
        float mBias;
        VF mQ;
        VF mId;
    };

    static void computeCoefficients(KT_FilterCoeffs& out, float frequency, float /*resonance*/,
        const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnCapacitorCoefficients::compute(out, frequency, ctx.sampleRate);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        KT_ZarnLPFSolver::clear(voice);
    }

    static void tick(KT_ZarnLPFVoice& voice, Call& call, float x)
    {
        Node4 node(voice, call.conductance, x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain]);
        KT_BracketSolver solver(KT_ZarnLPFSolver::load(voice));
        const float* history = voice.mFeedbackHistory;
        const int32_t lane = solver.solve(node, history[0], history[1], history[2], kTolerance);
        solver.adapt(node.commit(lane, voice));
        KT_ZarnLPFSolver::store(voice, solver.fields());
    }
};
