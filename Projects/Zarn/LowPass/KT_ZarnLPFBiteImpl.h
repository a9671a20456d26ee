#pragma once
/**
 * The BITE render family: `KT_ZarnBiteModel`, the BITE core in the shape the low-pass render
 * frame asks for, and the definition of `KT_ZarnLPF::processBite`.
 *
 * Sixteen members: revision 1 or 2 x quality 0..3 x tuned/untuned. Quality 0 closes the
 * resonance loop with the previous sample's feedback node; qualities 1..3 solve it within the
 * sample with the four-lane bracketing solver (tolerance 2^-11, at quality 3 2^-19); qualities 2
 * and 3 run at four times the host rate, 0 and 1 at twice. Only the cutoff handed to the
 * coefficient function follows the oversampling factor: the DC-blocking pole, the smoother's
 * pole, J = 8 fs and the tangents' factor 4 stay those of the host rate. Tuned members read the
 * BITE sub-table of their revision (1 or 2) in their quality's tuning set.
 *
 * How the frame's records hold the circuit (KT_ZarnLPFFrame.h):
 * - coefficient record `mCoeffs`: the revision's nine coefficients (count 9); `mCoeffs.x0` is the
 *   frame's shape slot, which the BITE does not read;
 * - circuit record `mState`: s0..s8 (count 9), x0 = the feedback node, x1 = the circuit output,
 *   which the frame scales by volume x 16 x `kOutputScale` (0.5);
 * - `mFeedbackHistory`: the last three feedback nodes, newest first (the solver's guess);
 * - `mSolverWidth`, `mSolverPredicted`, `mSolverPrevError`: the solver's adaptive half-width,
 *   predicted error and last error (1e-8, 1e-6, 0 after a clear);
 * - the smoothed slots `mBase` (block ramp) and `mEff` (what the core reads: the cutoff with the
 *   step's modulation), `mLastCallback` (the render that last ran the voice), `mNoise` (the input
 *   noise's one-pole, corner 5000 Hz at the render rate).
 * The post-VCA feedback enters linearly (the frame's branch for every model but 0, 2 and 4).
 *
 * Only the BITE instance files (KT_ZarnLPFBite2x.cpp, KT_ZarnLPFBite4x.cpp) and model 11's
 * (KT_ZarnLPFModel11.cpp, which runs its own loop through `KT_ZarnBiteLoopModel`) include this
 * header; they instantiate the members explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"

#include <type_traits>

/**
 * A loop on the BITE's coefficients for the frame: revision 1 or 2, quality 0..3. `Circuit`
 * gives the loop (`stepDelayed<Revision>` for quality 0, `Loop4<Revision>` for the solver), its
 * state count and its output factor `kOutputScale<Revision>`; the BITE and model 11 differ only
 * there.
 */
template <class Circuit, int32_t Revision, int32_t Quality> struct KT_ZarnBiteLoopModel {
    static_assert(Revision == 1 || Revision == 2, "revisions 1 and 2");
    static constexpr int32_t kStateCount = Circuit::kStateCount;
    static constexpr float kOutputScale = Circuit::template kOutputScale<Revision>;
    static constexpr bool kSolved = KT_ZarnLPFQuality<Quality>::kSolved;
    static constexpr float kTolerance = KT_ZarnLPFQuality<Quality>::kTolerance;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnBite::untunedCoefficients<Revision>(
            out, frequency, resonance, ctx.sampleRate, ctx.samplePeriod);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        if constexpr (kSolved)
            KT_ZarnLPFSolver::clear(voice);
    }

    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        const float inGain = voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        if constexpr (!kSolved) {
            Circuit::template stepDelayed<Revision>(voice.mState, voice.mCoeffs, x, inGain);
        } else {
            KT_ZarnLPFSolver::solveSample(voice, kTolerance, [&] {
                return typename Circuit::template Loop4<Revision>(
                    voice.mCoeffs, voice.mState, x, inGain);
            });
        }
    }
};

/** The BITE's own loop. */
struct KT_ZarnBiteCircuit {
    static constexpr int32_t kStateCount = KT_ZarnBite::kStateCount;
    template <int32_t Revision> static constexpr float kOutputScale = 0.5f;
    template <int32_t Revision>
    [[gnu::always_inline]] static void stepDelayed(
        KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain)
    {
        KT_ZarnBite::stepDelayed<Revision>(state, coeffs, x, inGain);
    }
    template <int32_t Revision> using Loop4 = KT_ZarnBite::Loop4<Revision>;
};

/** The BITE core for the frame: revision 1 or 2, quality 0..3. */
template <int32_t Revision, int32_t Quality>
struct KT_ZarnBiteModel : KT_ZarnBiteLoopModel<KT_ZarnBiteCircuit, Revision, Quality> {
    static constexpr int32_t kSubTable = KT_ZarnBite::revision<Revision>().tuningSubTable;
};

template <int32_t Revision, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processBite(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    using Model = KT_ZarnBiteModel<Revision, Quality>;
    using Coeffs = std::conditional_t<Tuned, KT_ZarnLPFTunedAt<Quality, Model::kSubTable>,
        KT_ZarnLPFUntuned>;
    KT_ZarnLPFFrame<Model, KT_ZarnLPFQuality<Quality>, Coeffs>::process(
        firstSubBlock, numSubBlocks, frame, io);
}
