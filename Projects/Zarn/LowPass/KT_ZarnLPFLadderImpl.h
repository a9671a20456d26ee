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

    // ---- four voices in the lanes of one register ------------------------------------------

    /**
     * The delayed loop runs in lanes, each lane bit for bit the scalar step. The solved loop
     * keeps its four-candidate search per voice (its register holds one voice's candidates), on
     * the voice's own record: the lanes hand each voice its values and take its results back.
     */
    static constexpr bool kLanes = true;

    /** The four voices' memories, one voice per lane (the delayed loop), or their records. */
    struct LaneState {
        KT_ZarnLadder::LadderLanes<VF> m;
        KT_ZarnLPFVoice* voices[4] = {};
        int32_t active = 0;
        /** The solved loop's per-call constants, one set per voice. */
        KT_ZarnLadder::Loop4Constants constants[4];
    };

    static void gatherLanes(LaneState& s, KT_ZarnLPFVoice* const* voices, int32_t active)
    {
        s.active = active;
        for (int32_t l = 0; l < active; ++l)
            s.voices[l] = voices[l];
        if constexpr (kSolved)
            return;
        alignas(16) float lanes[14][4] = {};
        for (int32_t l = 0; l < active; ++l) {
            const KT_ZarnLadder::LadderLanes<float> m = KT_ZarnLadder::loadLanes(voices[l]->mState);
            const float values[14] = { m.y1, m.y2, m.y3, m.y4, m.p1, m.p2, m.p3, m.p4, m.h1, m.q1,
                m.h2, m.q2, m.feedback, m.tap };
            for (int32_t j = 0; j < 14; ++j)
                lanes[j][l] = values[j];
        }
        VF* fields[14] = { &s.m.y1, &s.m.y2, &s.m.y3, &s.m.y4, &s.m.p1, &s.m.p2, &s.m.p3, &s.m.p4,
            &s.m.h1, &s.m.q1, &s.m.h2, &s.m.q2, &s.m.feedback, &s.m.tap };
        for (int32_t j = 0; j < 14; ++j)
            *fields[j] = VF::load(lanes[j]);
    }

    static void scatterLanes(const LaneState& s, KT_ZarnLPFVoice* const* voices, int32_t active)
    {
        if constexpr (kSolved)
            return;
        const VF fields[14] = { s.m.y1, s.m.y2, s.m.y3, s.m.y4, s.m.p1, s.m.p2, s.m.p3, s.m.p4,
            s.m.h1, s.m.q1, s.m.h2, s.m.q2, s.m.feedback, s.m.tap };
        alignas(16) float lanes[14][4];
        for (int32_t j = 0; j < 14; ++j)
            fields[j].store(lanes[j]);
        for (int32_t l = 0; l < active; ++l) {
            const KT_ZarnLadder::LadderLanes<float> m = { lanes[0][l], lanes[1][l], lanes[2][l],
                lanes[3][l], lanes[4][l], lanes[5][l], lanes[6][l], lanes[7][l], lanes[8][l],
                lanes[9][l], lanes[10][l], lanes[11][l], lanes[12][l], lanes[13][l] };
            KT_ZarnLadder::storeLanes(voices[l]->mState, m);
        }
    }

    /**
     * One sample of four voices: `coeffs` are the records' values, `slots` the effective slots,
     * `history` the feedback history (newest first).
     */
    [[gnu::always_inline]] static void tickLanes(
        LaneState& s, const Call& call, const VF* coeffs, const VF* slots, VF x, const VF* history)
    {
        if constexpr (!kSolved) {
            KT_ZarnLadder::stepDelayedLanes<Mode>(s.m, coeffs[0], coeffs[1], coeffs[2], x,
                slots[KT_ZarnLPFVoice::kSlotInputGain], VF(call.loopPole));
        } else {
            alignas(16) float values[8][4];
            const VF inputs[8] = { coeffs[0], coeffs[1], coeffs[2],
                slots[KT_ZarnLPFVoice::kSlotInputGain], x, history[0], history[1], history[2] };
            for (int32_t j = 0; j < 8; ++j)
                inputs[j].store(values[j]);
            alignas(16) float feedback[4] = {};
            alignas(16) float tap[4] = {};
            for (int32_t l = 0; l < s.active; ++l) {
                KT_ZarnLPFVoice& voice = *s.voices[l];
                voice.mCoeffs.c[0] = values[0][l];
                voice.mCoeffs.c[1] = values[1][l];
                voice.mCoeffs.c[2] = values[2][l];
                voice.mEff[KT_ZarnLPFVoice::kSlotInputGain] = values[3][l];
                voice.mFeedbackHistory[0] = values[5][l];
                voice.mFeedbackHistory[1] = values[6][l];
                voice.mFeedbackHistory[2] = values[7][l];
                KT_ZarnLPFSolver::solveSample(voice, kTolerance, [&] {
                    return KT_ZarnLadder::Loop4<Mode>(voice.mCoeffs, voice.mState, values[4][l],
                        values[3][l], call.loopPole, s.constants[l]);
                });
                feedback[l] = voice.mState.x0;
                tap[l] = voice.mState.x1;
            }
            s.m.feedback = VF::load(feedback);
            s.m.tap = VF::load(tap);
        }
    }
    static VF feedbackLanes(const LaneState& s) { return s.m.feedback; }
    static VF tapLanes(const LaneState& s) { return s.m.tap; }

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

template <int32_t Mode, int32_t Quality, bool Tuned>
void KT_ZarnLPF::processLadderGroup(KT_VoiceGroupCall* voices, int32_t count)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    using Coeffs = std::conditional_t<Tuned, KT_ZarnLPFTunedAt<Quality, kZarnLadderSubTable>,
        KT_ZarnLPFUntuned>;
    KT_ZarnLPFLaneFrame<KT_ZarnLadderModel<Mode, Quality>, KT_ZarnLPFQuality<Quality>,
        Coeffs>::processGroup(voices, count);
}
