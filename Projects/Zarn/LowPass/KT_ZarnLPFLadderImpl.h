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
            KT_ZarnLPFSolver::solveSample(voice, kTolerance, [&] {
                return KT_ZarnLadder::Loop4<Mode>(voice.mCoeffs, voice.mState, x,
                    voice.mEff[KT_ZarnLPFVoice::kSlotInputGain], call.loopPole, call.loop);
            });
        }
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
