#pragma once
/**
 * The Ladder render family: `KT_ZarnLadderModel`, the Ladder core in the shape the low-pass
 * render frame asks for, and the definition of `KT_ZarnLPF::processLadder`.
 *
 * Sixteen members: mode ("24db" taps stage 4, "12db" stage 2) x quality 0..3 x tuned/untuned.
 * Quality 0 closes the resonance loop with the previous sample's feedback; qualities 1..3 solve
 * it within the sample, each voice on its own with the lane solver (tolerance 2^-11, at quality 3
 * 2^-19); qualities 2 and 3 run at four times the host rate, 0 and 1 at twice. A group of voices
 * runs both loops in the lanes of one register, each lane as that voice's own call. Tuned members
 * read the Ladder sub-table (6) of their quality's tuning set.
 *
 * Only the Ladder instance files (KT_ZarnLPFLadder2x.cpp, KT_ZarnLPFLadder4x.cpp) include this
 * header; they instantiate the members explicitly.
 *
 * Thread contract: the renders run on the audio thread or a voice worker (see
 * `KT_ZarnLPFFrame`).
 */
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFLaneFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <type_traits>

/** The Ladder sub-table of the tuning sets. */
constexpr int32_t kZarnLadderSubTable = 6;

/** The Ladder core for the frame: mode 0 "24db" or 1 "12db", quality 0..3. */
template <int32_t Mode, int32_t Quality> struct KT_ZarnLadderModel {
    static_assert(Mode == 0 || Mode == 1, "24db or 12db");
    static constexpr int32_t kStateCount = KT_ZarnLadder::kStateCount;
    /** Coefficient values the frame ramps (its lane form ramps whole groups of four). */
    static constexpr int32_t kCoefficientCount = KT_ZarnLadder::kCoeffCount;
    static constexpr bool kSolved = KT_ZarnLPFQuality<Quality>::kSolved;
    static constexpr float kTolerance = KT_ZarnLPFQuality<Quality>::kTolerance;

    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& ctx)
            : loopPole(KT_ZarnLadder::loopHighpassPole(ctx.samplePeriod))
        {
        }
        /** The loop high-passes' pole, 1 - 13.500001/fs at every oversampling factor. */
        float loopPole;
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

    // ---- four voices in the lanes of one register ------------------------------------------

    /**
     * Both loops run in lanes, each lane bit for bit the scalar step: the delayed loop, and the
     * solved loop with its solve per lane (one evaluation of the loop serves four voices).
     */
    static constexpr bool kLanes = true;

    /** The four voices' memories and solver fields, one voice per lane. */
    struct LaneState {
        KT_ZarnLadder::LadderLanes<VF> m;
        KT_ZarnLadder::GuessLanes<VF> guess;
    };

    /** The memories a lane carries between samples: the circuit's fourteen, the solver's two. */
    static constexpr int32_t kLaneFields = kSolved ? 16 : 14;

    static void gatherLanes(LaneState& s, KT_ZarnLPFVoice* const* voices, int32_t active)
    {
        alignas(16) float lanes[16][4] = {};
        for (int32_t l = 0; l < active; ++l) {
            const KT_ZarnLPFVoice& voice = *voices[l];
            const KT_ZarnLadder::LadderLanes<float> m = KT_ZarnLadder::loadLanes(voice.mState);
            const float values[16] = { m.y1, m.y2, m.y3, m.y4, m.p1, m.p2, m.p3, m.p4, m.h1, m.q1,
                m.h2, m.q2, m.feedback, m.tap, voice.mSolverPredicted, voice.mSolverPrevError };
            for (int32_t j = 0; j < kLaneFields; ++j)
                lanes[j][l] = values[j];
        }
        VF* fields[16] = { &s.m.y1, &s.m.y2, &s.m.y3, &s.m.y4, &s.m.p1, &s.m.p2, &s.m.p3, &s.m.p4,
            &s.m.h1, &s.m.q1, &s.m.h2, &s.m.q2, &s.m.feedback, &s.m.tap, &s.guess.predicted,
            &s.guess.prevError };
        for (int32_t j = 0; j < 16; ++j)
            *fields[j] = VF::load(lanes[j]);
    }

    static void scatterLanes(const LaneState& s, KT_ZarnLPFVoice* const* voices, int32_t active)
    {
        const VF fields[16]
            = { s.m.y1, s.m.y2, s.m.y3, s.m.y4, s.m.p1, s.m.p2, s.m.p3, s.m.p4, s.m.h1, s.m.q1,
                  s.m.h2, s.m.q2, s.m.feedback, s.m.tap, s.guess.predicted, s.guess.prevError };
        alignas(16) float lanes[16][4];
        for (int32_t j = 0; j < kLaneFields; ++j)
            fields[j].store(lanes[j]);
        for (int32_t l = 0; l < active; ++l) {
            const KT_ZarnLadder::LadderLanes<float> m = { lanes[0][l], lanes[1][l], lanes[2][l],
                lanes[3][l], lanes[4][l], lanes[5][l], lanes[6][l], lanes[7][l], lanes[8][l],
                lanes[9][l], lanes[10][l], lanes[11][l], lanes[12][l], lanes[13][l] };
            KT_ZarnLadder::storeLanes(voices[l]->mState, m);
            if constexpr (kSolved) {
                voices[l]->mSolverPredicted = lanes[14][l];
                voices[l]->mSolverPrevError = lanes[15][l];
            }
        }
    }

    /**
     * One sample of four voices: `coeffs` are the records' values, `slots` the effective slots,
     * `history` the feedback history (newest first).
     */
    [[gnu::always_inline]] static void tickLanes(
        LaneState& s, const Call& call, const VF* coeffs, const VF* slots, VF x, const VF* history)
    {
        const VF inGain = slots[KT_ZarnLPFVoice::kSlotInputGain];
        if constexpr (!kSolved) {
            KT_ZarnLadder::stepDelayedLanes<Mode>(
                s.m, coeffs[0], coeffs[1], coeffs[2], x, inGain, VF(call.loopPole));
        } else {
            KT_ZarnLadder::stepSolvedLanes<Mode>(s.m, s.guess, coeffs[0], coeffs[1], coeffs[2], x,
                inGain, VF(call.loopPole), history[0], history[1], history[2], VF(kTolerance));
        }
    }
    static VF feedbackLanes(const LaneState& s) { return s.m.feedback; }
    static VF tapLanes(const LaneState& s) { return s.m.tap; }

    /** One voice alone: the lanes' step on one lane, so a voice renders alike alone or grouped. */
    [[gnu::always_inline]] static void tick(KT_ZarnLPFVoice& voice, Call& call, float x)
    {
        const float inGain = voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
        if constexpr (!kSolved) {
            KT_ZarnLadder::stepDelayed<Mode>(voice.mState, voice.mCoeffs, x, inGain, call.loopPole);
        } else {
            KT_ZarnLadder::LadderLanes<float> m = KT_ZarnLadder::loadLanes(voice.mState);
            KT_ZarnLadder::GuessLanes<float> guess { voice.mSolverPredicted,
                voice.mSolverPrevError };
            const float* h = voice.mFeedbackHistory;
            KT_ZarnLadder::stepSolvedLanes<Mode>(m, guess, voice.mCoeffs.c[0], voice.mCoeffs.c[1],
                voice.mCoeffs.c[2], x, inGain, call.loopPole, h[0], h[1], h[2], kTolerance);
            KT_ZarnLadder::storeLanes(voice.mState, m);
            voice.mSolverPredicted = guess.predicted;
            voice.mSolverPrevError = guess.prevError;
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

template <int32_t Mode, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processLadderGroup(KT_VoiceGroupCall* voices, int32_t count)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    using Coeffs = std::conditional_t<Tuned, KT_ZarnLPFTunedAt<Quality, kZarnLadderSubTable>,
        KT_ZarnLPFUntuned>;
    KT_ZarnLPFLaneFrame<KT_ZarnLadderModel<Mode, Quality>, KT_ZarnLPFQuality<Quality>,
        Coeffs>::processGroup(voices, count);
}
