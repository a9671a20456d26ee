#pragma once
/**
 * The Ladder render family: `KT_ZarnLadderModel`, the Ladder core in the shape the low-pass
 * render frame asks for, and the definition of `KT_ZarnLPF::processLadder`.
 *
 * Sixteen members: mode ("24db" taps stage 4, "12db" stage 2) x quality 0..3 x tuned/untuned.
 * Quality 0 closes the resonance loop with the previous sample's feedback; qualities 1..3 solve
 * it within the sample with the four-lane bracketing solver (tolerance 2^-11, at quality 3
 * 2^-19); qualities 2 and 3 run at four times the host rate, 0 and 1 at twice. Tuned members
 * read the Ladder sub-table (6) of their quality's tuning set.
 *
 * Only the Ladder instance files (KT_ZarnLPFLadder2x.cpp, KT_ZarnLPFLadder4x.cpp) include this
 * header; they instantiate the members explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <type_traits>

/** The Ladder sub-table of the tuning sets. */
constexpr int32_t kZarnLadderSubTable = 6;

/** The Ladder core for the frame: mode 0 "24db" or 1 "12db", quality 0..3. */
template <int32_t Mode, int32_t Quality> struct KT_ZarnLadderModel {
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    static constexpr int32_t kStateCount = KT_ZarnLadder::kStateCount;
    static constexpr bool kSolved = KT_ZarnLPFQuality<Quality>::kSolved;
    static constexpr float kTolerance = KT_ZarnLPFQuality<Quality>::kTolerance;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : loopPole(KT_ZarnLadder::loopHighpassPole(ctx.samplePeriod))
        {
        }
        /** The loop high-passes' pole, 1 - 13.500001/fs at every oversampling factor. */
        float loopPole;
        /** What the solved loop forms once per call rather than once per sample. */
        KT_ZarnLadder::Loop4Constants loop;
    };

    static void computeCoefficients(
        KT_FilterCoeffs& out, float frequency, float resonance, const KT_ZarnLPFCallContext& ctx)
    {
        KT_ZarnLadder::untunedCoefficients(out, frequency, resonance, ctx.samplePeriod);
    }

    static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& /*ctx*/)
    {
        if constexpr (kSolved)
            KT_ZarnLPFSolver::clear(voice);
    }

    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& call, float x)
    {
        if constexpr (!kSolved) {
            KT_ZarnLadder::stepDelayed<Mode>(voice.mState, voice.mCoeffs, x,
                voice.mEff[KT_ZarnLPFVoice::kSlotInputGain], call.loopPole);
        } else {
            // The common case, the first four candidates bracketing the root within the
            // tolerance, runs here without a call; otherwise `solveOn` continues the search.
            KT_ZarnLadder::Loop4<Mode> loop(voice.mCoeffs, voice.mState, x,
                voice.mEff[KT_ZarnLPFVoice::kSlotInputGain], call.loopPole, call.loop);
            KT_BracketSolver solver(KT_ZarnLPFSolver::load(voice));
            const float* history = voice.mFeedbackHistory;
            KT_SolverFirstPass pass;
            const int32_t lane
                = solver.solveFirstPass(loop, history[0], history[1], history[2], kTolerance, pass);
            if (lane < 0) [[unlikely]] {
                solveOn(voice, call, x, pass);
                return;
            }
            commit(voice, loop, solver, lane);
        }
    }

    /**
     * The expansion or refinement after a first pass that did not settle, on a loop of its own
     * (the one of `tick` stays in registers); it evaluates before anything is committed.
     */
    [[gnu::noinline]] static void solveOn(
        KT_ZarnLPFVoice& voice, Call& call, float x, const KT_SolverFirstPass& pass)
    {
        KT_ZarnLadder::Loop4<Mode> loop(voice.mCoeffs, voice.mState, x,
            voice.mEff[KT_ZarnLPFVoice::kSlotInputGain], call.loopPole, call.loop);
        KT_BracketSolver solver(KT_ZarnLPFSolver::load(voice));
        const float* history = voice.mFeedbackHistory;
        const int32_t lane = solver.solveAfterFirstPass(
            loop, history[0], history[1], history[2], kTolerance, pass);
        commit(voice, loop, solver, lane);
    }

    /**
     * The chosen lane into the state; the solver learns from it. The fields live in the voice
     * between samples, so a clear or a guard of the frame always sees the solver's latest word.
     */
    [[gnu::always_inline]] static void commit(KT_ZarnLPFVoice& voice,
        const KT_ZarnLadder::Loop4<Mode>& loop, KT_BracketSolver& solver, int32_t lane)
    {
        loop.commit(lane, voice.mState);
        solver.adapt(voice.mState.x0);
        KT_ZarnLPFSolver::store(voice, solver.fields());
    }
};

template <int32_t Mode, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processLadder(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    using Coeffs = std::conditional_t<Tuned, KT_ZarnLPFTunedAt<Quality, kZarnLadderSubTable>,
        KT_ZarnLPFUntuned>;
    KT_ZarnLPFFrame<KT_ZarnLadderModel<Mode, Quality>, KT_ZarnLPFQuality<Quality>, Coeffs>::process(
        firstSubBlock, numSubBlocks, frame, io);
}
