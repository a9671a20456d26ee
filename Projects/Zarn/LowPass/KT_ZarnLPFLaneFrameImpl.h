#pragma once
/**
 * The definition of `KT_ZarnLPFLaneFrame<Core, Rate, Coeffs>::processGroup`: up to four voices of
 * one low-pass module in the lanes of `VF` registers. Include it only from the .cpp files that
 * instantiate group renders (and from tests): every inclusion that names an instance compiles a
 * whole render.
 *
 * The per-call steps (checks, slot targets, clear, up-sampling, the voice mixer's set-up, the
 * guard, the down-sampling) and the per-step ones (the mixer's targets, the modulated cutoff, the
 * coefficients at the step's end) are the scalar frame's own, run voice by voice
 * (`KT_ZarnLPFFrameSupport::RenderSteps`). Between them, the sample loop holds every per-sample
 * quantity of the four voices as one register per quantity (`LaneSamples`): the nine slots, the
 * coefficients, the input noise, the DC blocker, the feedback history, the mixer stage's ramps and
 * memories, and the core's state. Each lane runs the scalar frame's operations in its order, so
 * each voice's samples, and what it leaves in its voice block, are those of its own call.
 *
 * What the scalar loop writes to the voice every sample because a core may read it there (the
 * effective slots, the coefficients, the history) the lanes give the core directly; the voice
 * blocks get it at every step's end, where the per-step steps read it.
 *
 * Thread contract: as `KT_ZarnLPFFrame::process`: the audio thread or one voice worker.
 */
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLanes.h"

#include <cstdint>
#include <optional>

namespace KT_ZarnLPFFrameSupport {

/** The voices of one group render, with what each one's call set up. */
template <int32_t OS> struct LaneVoices {
    static constexpr int32_t kLanes = 4;
    static constexpr int32_t kMaxSamples = 4 * 16 * OS;

    int32_t active = 0;
    KT_ZarnLPFVoice* voice[kLanes] = {};
    /** Every lane's voice block: the voice's, or `padding` for a lane without a voice. */
    KT_ZarnLPFVoice* lane[kLanes] = {};
    /** Takes the values of the lanes without a voice; they are never read back into a voice. */
    KT_ZarnLPFVoice padding {};
    KT_ProcessFrame* frame[kLanes] = {};
    KT_RenderIO* io[kLanes] = {};
    KT_RandomSequence* noise[kLanes] = {};
    Rows rows[kLanes];
    KT_ZarnLPFCallContext ctx[kLanes];
    MixerCall mix[kLanes];
    CallConstants k[kLanes];
    alignas(16) float inc[kLanes][12] = {};
    alignas(16) float work[kLanes][2 * kMaxSamples];
    alignas(16) float draws[kLanes][kMaxSamples];
};

/** Lane l of v. */
[[gnu::always_inline]] inline float laneOf(VF v, int32_t l)
{
    alignas(16) float lanes[4];
    v.store(lanes);
    return lanes[l];
}

/** The four lanes' values of one field of their voice blocks. */
template <class Field>
[[gnu::always_inline]] inline VF gatherLanes(KT_ZarnLPFVoice* const* lanes, const Field& field)
{
    return VF(field(*lanes[0]), field(*lanes[1]), field(*lanes[2]), field(*lanes[3]));
}

/** Each lane into the field of its voice block. */
template <class Field>
[[gnu::always_inline]] inline void scatterLanes(
    VF values, KT_ZarnLPFVoice* const* lanes, const Field& field)
{
    alignas(16) float v[4];
    values.store(v);
    for (int32_t l = 0; l < 4; ++l)
        field(*lanes[l]) = v[l];
}

/**
 * Four registers into four floats of every lane's voice block: from `field` on, the voice of lane
 * l gets lane l of a, b, c and d in turn (one transpose, one store per lane).
 */
template <class Field>
[[gnu::always_inline]] inline void scatterFour(
    VF a, VF b, VF c, VF d, KT_ZarnLPFVoice* const* lanes, const Field& field)
{
    transpose(a, b, c, d);
    a.storeu(field(*lanes[0]));
    b.storeu(field(*lanes[1]));
    c.storeu(field(*lanes[2]));
    d.storeu(field(*lanes[3]));
}

/** The slots, coefficients and frame memories of the four voices over one control step. */
struct LaneSamples {
    static constexpr int32_t kSlots = KT_ZarnLPFVoice::kNumSlots;
    /**
     * The slots that the sample loop reads (and `sampleStart` advances one by one); the others
     * are advanced at the step's end.
     */
    static constexpr bool readEverySample(int32_t k)
    {
        return k != KT_ZarnLPFVoice::kSlotKeyScale && k != KT_ZarnLPFVoice::kSlotSpare;
    }
    static_assert(KT_ZarnLPFVoice::kNumSlots == 9, "sampleStart names the seven others");
    VF base[kSlots];
    VF eff[kSlots];
    VF inc[kSlots];
    /** The cutoff slot's increment with the step's cutoff ramp. */
    VF effIncCutoff;
    /** The coefficient record's values in whole groups of four and their ramp. */
    VF coeffs[12];
    VF coeffInc[12];
    VF shapeMix;
    VF noise, dcIn, dcOut;
    VF history[3];
};

/** The frame's sample loop over four voices; the lane form of `RenderSteps::runSteps`. */
template <class Core, class Rate, class Coeffs> struct LaneSteps {
    static constexpr int32_t OS = Rate::kOversampling;
    using Steps = RenderSteps<Core, Rate, Coeffs>;
    using Voices = LaneVoices<OS>;
    static constexpr bool kMultimode = Steps::kMultimode;
    static constexpr float kOutputScale = Steps::kOutputScale;
    using Voice = KT_ZarnLPFVoice;
    /** The coefficient values the lanes ramp: the core's record in whole groups of four. */
    static constexpr int32_t kCoefficients = 4 * ((Core::kCoefficientCount + 3) / 4);
    static_assert(kCoefficients > 0 && kCoefficients <= 12, "one to three groups of four");

    static void load(LaneSamples& s, const Voices& g)
    {
        for (int32_t k = 0; k < LaneSamples::kSlots; ++k) {
            s.base[k] = gatherLanes(g.lane, [k](Voice& v) -> float& { return v.mBase[k]; });
            s.eff[k] = gatherLanes(g.lane, [k](Voice& v) -> float& { return v.mEff[k]; });
            s.inc[k] = VF(g.inc[0][k], g.inc[1][k], g.inc[2][k], g.inc[3][k]);
        }
        for (int32_t j = 0; j < kCoefficients; ++j) {
            s.coeffs[j] = gatherLanes(g.lane, [j](Voice& v) -> float& { return v.mCoeffs.c[j]; });
            s.coeffInc[j] = VF();
        }
        s.shapeMix = gatherLanes(g.lane, [](Voice& v) -> float& { return v.mCoeffs.x0; });
        s.noise = gatherLanes(g.lane, [](Voice& v) -> float& { return v.mNoise; });
        s.dcIn = gatherLanes(g.lane, [](Voice& v) -> float& { return v.mDcIn; });
        s.dcOut = gatherLanes(g.lane, [](Voice& v) -> float& { return v.mDcOut; });
        for (int32_t h = 0; h < 3; ++h)
            s.history[h]
                = gatherLanes(g.lane, [h](Voice& v) -> float& { return v.mFeedbackHistory[h]; });
    }

    /**
     * The slots that the next step's per-voice steps read (cutoff, key and FM; resonance): the
     * voice blocks get them at every step's end, the others at the call's end.
     */
    static constexpr bool readEveryStep(int32_t k)
    {
        return k == kSlotCutoff || k == kSlotResonance || k == kSlotFilterFm || k == kSlotKeyScale;
    }
    static_assert(kSlotCutoff < 4 && kSlotResonance < 4 && kSlotFilterFm >= 4 && kSlotFilterFm < 8
            && kSlotKeyScale >= 4 && kSlotKeyScale < 8,
        "endStep stores slots 0..7 in two groups of four");

    /**
     * At a step's end: the slots the sample loop did not advance take the step's samples, and
     * the voice blocks get what the next step's per-voice steps read (those slots, the
     * coefficients, the mixer's gains). The slots go in groups of four: the cutoff's base with
     * the three after it, the effective slots 0..7; the others of them are where the scalar frame
     * leaves them at a step's end, and the voice blocks get them again at the call's end.
     */
    static void endStep(LaneSamples& s, const MixerLanes& m, const Voices& g, bool mixer)
    {
        for (int32_t k = 0; k < LaneSamples::kSlots; ++k) {
            // A slot that does not move (every lane's increment a zero) takes one add: x + z is
            // the same after one add of a zero z as after any number of them, so each lane
            // ends where the sample by sample adds would leave it.
            const int32_t samples
                = movemask(cmpEq(s.inc[k], VF(0.0f))) == 0xF ? 1 : Rate::kStepSamples;
            for (int32_t i = 0; i < samples; ++i)
                s.base[k] += s.inc[k];
            if (!LaneSamples::readEverySample(k)) {
                for (int32_t i = 0; i < samples; ++i)
                    s.eff[k] += s.inc[k];
            }
        }
        static_assert(kSlotCutoff == 0, "the cutoff's base leads its group of four");
        scatterFour(
            s.base[0], s.base[1], s.base[2], s.base[3], g.lane, [](Voice& v) { return v.mBase; });
        scatterFour(
            s.eff[0], s.eff[1], s.eff[2], s.eff[3], g.lane, [](Voice& v) { return v.mEff; });
        scatterFour(
            s.eff[4], s.eff[5], s.eff[6], s.eff[7], g.lane, [](Voice& v) { return v.mEff + 4; });
        for (int32_t j = 0; j < kCoefficients; j += 4) {
            scatterFour(s.coeffs[j], s.coeffs[j + 1], s.coeffs[j + 2], s.coeffs[j + 3], g.lane,
                [j](Voice& v) { return v.mCoeffs.c + j; });
        }
        if (mixer)
            m.storeGains(g.lane);
    }

    /** At the call's end: the memories the voice blocks keep between calls. */
    static void endCall(const LaneSamples& s, const MixerLanes& m, const Voices& g, bool mixer)
    {
        for (int32_t k = 0; k < LaneSamples::kSlots; ++k) {
            scatterLanes(s.base[k], g.lane, [k](Voice& v) -> float& { return v.mBase[k]; });
            if (!readEveryStep(k))
                scatterLanes(s.eff[k], g.lane, [k](Voice& v) -> float& { return v.mEff[k]; });
        }
        scatterLanes(s.shapeMix, g.lane, [](Voice& v) -> float& { return v.mCoeffs.x0; });
        scatterLanes(s.noise, g.lane, [](Voice& v) -> float& { return v.mNoise; });
        scatterLanes(s.dcIn, g.lane, [](Voice& v) -> float& { return v.mDcIn; });
        scatterLanes(s.dcOut, g.lane, [](Voice& v) -> float& { return v.mDcOut; });
        for (int32_t h = 0; h < 3; ++h)
            scatterLanes(
                s.history[h], g.lane, [h](Voice& v) -> float& { return v.mFeedbackHistory[h]; });
        if (mixer)
            m.store(g.lane);
    }

    /**
     * The step's start for every voice: the mixer's targets, the modulated cutoff and, without
     * filter FM, the coefficients' ramp to the step's end (the scalar steps on the voice blocks).
     */
    static void startStep(LaneSamples& s, MixerLanes& m, Voices& g, const KT_ZarnLPFParams& params,
        const KT_OscModRows* modRows, int32_t step, float stepsF, bool mixer)
    {
        alignas(16) float cutoffStep[4] = {};
        // A voice whose filter FM is on keeps the increments it had (the scalar ramp does).
        alignas(16) float coeffInc[12][4];
        for (int32_t j = 0; j < kCoefficients; ++j)
            s.coeffInc[j].store(coeffInc[j]);
        for (int32_t l = 0; l < g.active; ++l) {
            Voice& voice = *g.voice[l];
            if (mixer)
                mixerTargets(voice, *g.mix[l].mixer, Rate::kInvStepSamples);
            cutoffStep[l] = Steps::stepCutoff(voice, params, modRows[l], step, stepsF, g.inc[l]);
            if (fmOff(voice.mEff[kSlotFilterFm])) {
                CoefficientRamp ramp(voice);
                Steps::rampCoefficients(ramp, voice, g.ctx[l], g.k[l].invOS);
                alignas(16) float inc[12];
                for (int32_t q = 0; q < 3; ++q)
                    ramp.inc[q].store(inc + 4 * q);
                for (int32_t j = 0; j < kCoefficients; ++j)
                    coeffInc[j][l] = inc[j];
            }
        }
        if (mixer)
            m.loadIncrements(g.lane);
        s.effIncCutoff = s.inc[kSlotCutoff] + VF::load(cutoffStep);
        for (int32_t j = 0; j < kCoefficients; ++j)
            s.coeffInc[j] = VF::load(coeffInc[j]);
    }

    /**
     * The lanes whose filter FM is on take their coefficients from the FM input, as the scalar
     * frame does, on their voice blocks; the others take a step of their ramp.
     */
    [[gnu::noinline]] static void fmCoefficients(
        LaneSamples& s, Voices& g, int32_t fmLanes, int32_t sample, float f147)
    {
        alignas(16) float lanes[12][4];
        for (int32_t j = 0; j < kCoefficients; ++j)
            (s.coeffs[j] + s.coeffInc[j]).store(lanes[j]);
        for (int32_t l = 0; l < g.active; ++l) {
            if ((fmLanes & (1 << l)) == 0)
                continue;
            Voice& voice = *g.voice[l];
            // The slots the coefficients read, as the scalar frame holds them at this point.
            voice.mEff[kSlotCutoff] = laneOf(s.eff[kSlotCutoff], l);
            voice.mEff[kSlotResonance] = laneOf(s.eff[kSlotResonance], l);
            voice.mEff[kSlotFilterFm] = laneOf(s.eff[kSlotFilterFm], l);
            CoefficientRamp ramp(voice);
            Steps::sampleCoefficients(
                ramp, voice, g.ctx[l], g.work[l] + 2 * sample, f147, g.k[l].invOS);
            for (int32_t j = 0; j < kCoefficients; ++j)
                lanes[j][l] = voice.mCoeffs.c[j];
        }
        for (int32_t j = 0; j < kCoefficients; ++j)
            s.coeffs[j] = VF::load(lanes[j]);
    }

    /** One render sample's coefficients, then the slots' step (the scalar frame's order). */
    [[gnu::always_inline]] static void sampleStart(
        LaneSamples& s, Voices& g, int32_t sample, float f147)
    {
        // fmOff: |v| < 0.01 (the double comparison of two floats is the float one).
        const VF magnitude = andNot(VF(-0.0f), s.eff[kSlotFilterFm]);
        const int32_t fmLanes
            = (~movemask(cmpLt(magnitude, VF(kFmThreshold)))) & ((1 << g.active) - 1);
        if (fmLanes == 0) [[likely]] {
            // Unrolled: a loop over the one to three groups costs more than their adds.
#pragma GCC unroll 12
            for (int32_t j = 0; j < kCoefficients; ++j)
                s.coeffs[j] += s.coeffInc[j];
        } else {
            fmCoefficients(s, g, fmLanes, sample, f147);
        }
        s.shapeMix = s.eff[kSlotShapeMix];
        s.eff[kSlotCutoff] += s.effIncCutoff;
        s.eff[kSlotResonance] += s.inc[kSlotResonance];
        s.eff[kSlotInputGain] += s.inc[kSlotInputGain];
        s.eff[kSlotVolume] += s.inc[kSlotVolume];
        s.eff[kSlotFilterFm] += s.inc[kSlotFilterFm];
        s.eff[kSlotFeedback] += s.inc[kSlotFeedback];
        s.eff[kSlotShapeMix] += s.inc[kSlotShapeMix];
    }

    /** The filter inputs of one sample: each voice's pair (or its left side) and its noise. */
    [[gnu::always_inline]] static VF filterInput(
        LaneSamples& s, const Voices& g, int32_t sample, int32_t channelMode)
    {
        const VF draw(
            g.draws[0][sample], g.draws[1][sample], g.draws[2][sample], g.draws[3][sample]);
        const CallConstants& k = g.k[0];
        s.noise = draw * k.noiseGain + VF(k.noisePole) * s.noise;
        const int32_t p = 2 * sample;
        const VF left(g.work[0][p], g.work[1][p], g.work[2][p], g.work[3][p]);
        if (channelMode == 0)
            return s.noise * kInputNoiseLevel + left;
        const VF right(g.work[0][p + 1], g.work[1][p + 1], g.work[2][p + 1], g.work[3][p + 1]);
        return (left + right) * 0.5f + s.noise * kInputNoiseLevel;
    }

    /** Each lane's pair into its voice's row: two interleaves, a pair store per lane. */
    [[gnu::always_inline]] static void writePair(Voices& g, int32_t sample, VF left, VF right)
    {
        const int32_t p = 2 * sample;
        const VF low = interleaveLow(left, right);
        const VF high = interleaveHigh(left, right);
        low.storePair(g.work[0] + p);
        shuffleLanes<2, 3, 2, 3>(low).storePair(g.work[1] + p);
        high.storePair(g.work[2] + p);
        shuffleLanes<2, 3, 2, 3>(high).storePair(g.work[3] + p);
    }

    static void run(Voices& g, const KT_ZarnLPFParams& params, int32_t count)
    {
        typename Core::Call call(g.ctx[0]);
        typename Core::LaneState state;
        Core::gatherLanes(state, g.voice, g.active);
        auto lane = [&](int32_t l) { return l < g.active ? l : 0; };
        const KT_OscModRows modRows[4] = { KT_OscModRows(*g.io[0], g.rows[0].first),
            KT_OscModRows(*g.io[lane(1)], g.rows[lane(1)].first),
            KT_OscModRows(*g.io[lane(2)], g.rows[lane(2)].first),
            KT_OscModRows(*g.io[lane(3)], g.rows[lane(3)].first) };
        const int32_t steps = 4 * count;
        const int32_t samples = steps * Rate::kStepSamples;
        const float stepsF = static_cast<float>(steps);
        const int32_t channelMode = params.channelMode;
        const CallConstants& k = g.k[0];
        const float f147 = noteToFrequency(kHighestNote) * k.invOS;
        const MixerCall& mix = g.mix[0];
        const bool mixer = mix.mixer != nullptr;
        const bool feedback = mixer && mix.feedbackActive;

        for (int32_t l = 0; l < g.active; ++l) {
            if (g.noise[l] != nullptr)
                g.noise[l]->drawUnitBlock(g.draws[l], samples);
            else
                KT_RandomSequence::drawSharedUnitBlock(g.draws[l], samples);
        }
        for (int32_t l = g.active; l < 4; ++l) {
            for (int32_t i = 0; i < samples; ++i) {
                g.draws[l][i] = 0.0f;
                g.work[l][2 * i] = 0.0f;
                g.work[l][2 * i + 1] = 0.0f;
            }
        }
        LaneSamples s;
        load(s, g);
        MixerLanes m;
        m.load(g.lane);

        int32_t sample = 0;
        for (int32_t step = 0; step < steps; ++step) {
            startStep(s, m, g, params, modRows, step, stepsF, mixer);
            for (int32_t i = 0; i < Rate::kStepSamples; ++i, ++sample) {
                sampleStart(s, g, sample, f147);
                VF x = filterInput(s, g, sample, channelMode);
                if (feedback)
                    x = mixerFeedback<kMultimode>(m, mix, s.eff[kSlotFeedback], x);
                Core::tickLanes(state, call, s.coeffs, s.eff, x, s.history);
                s.history[2] = s.history[1];
                s.history[1] = s.history[0];
                s.history[0] = Core::feedbackLanes(state);
                VF o = s.eff[kSlotVolume] * kTapGain * Core::tapLanes(state);
                if constexpr (kOutputScale != 1.0f)
                    o = o * kOutputScale;
                const VF y = o - s.dcIn + VF(k.dcPole) * s.dcOut;
                s.dcIn = o;
                s.dcOut = y;
                if (mixer) {
                    VF left, right;
                    mixerOutputBody<kMultimode>(m, mix, y, left, right);
                    writePair(g, sample, left, right);
                } else {
                    writePair(g, sample, y, y);
                }
            }
            endStep(s, m, g, mixer);
        }
        endCall(s, m, g, mixer);
        Core::scatterLanes(state, g.voice, g.active);
    }
};

} // namespace KT_ZarnLPFFrameSupport

template <class Core, class Rate, class Coeffs>
void KT_ZarnLPFLaneFrame<Core, Rate, Coeffs>::processGroup(KT_VoiceGroupCall* voices, int32_t count)
{
    namespace S = KT_ZarnLPFFrameSupport;
    using Steps = S::RenderSteps<Core, Rate, Coeffs>;
    using Lanes = S::LaneSteps<Core, Rate, Coeffs>;
    static_assert(Core::kLanes, "the core runs in lanes");
    if (voices == nullptr || count <= 0)
        return;
    count = count < kLanes ? count : kLanes;
    S::LaneVoices<Rate::kOversampling> g;
    const KT_ZarnLPFParams* params = nullptr;
    int32_t subBlocks = -1;
    // A voice whose call cannot join the group (another module's block, another length) renders
    // alone, before the group: its samples do not depend on the others anyway.
    try {
        for (int32_t i = 0; i < count; ++i) {
            KT_VoiceGroupCall& call = voices[i];
            KT_ProcessFrame* frame = call.frame;
            const auto* callParams = frame != nullptr
                ? static_cast<const KT_ZarnLPFParams*>(frame->myParams)
                : nullptr;
            const bool joins = params == nullptr
                || (callParams == params && call.numSubBlocks == subBlocks && call.io != nullptr
                    && call.io->mSampleRate == g.io[0]->mSampleRate);
            if (!joins) {
                std::optional<KT_RandomSequence::StreamScope> scope;
                if (call.noise != nullptr)
                    scope.emplace(*call.noise);
                KT_ZarnLPFFrame<Core, Rate, Coeffs>::process(
                    &call.firstSubBlock, &call.numSubBlocks, frame, call.io);
                continue;
            }
            const int32_t l = g.active;
            S::Rows& rows = g.rows[l];
            if (!S::openCall(rows, &call.firstSubBlock, &call.numSubBlocks, frame, call.io))
                continue;
            KT_ZarnLPFVoice& voice = *static_cast<KT_ZarnLPFVoice*>(frame->myData);
            const KT_ZarnLPFParams& p = *callParams;
            if (!Steps::openRender(g.ctx[l], voice, p, rows, *call.io, frame->voiceIndex))
                continue;
            g.k[l] = Steps::callConstants(*call.io, rows.count);
            g.mix[l] = Steps::mixerCall(voice, p, *frame, *call.io, rows.first);
            for (float& v : g.inc[l])
                v = 0.0f;
            Steps::prepareVoice(g.inc[l], voice, p, g.ctx[l], g.k[l], *call.io, rows.first);
            Steps::upsample(g.work[l], voice, rows);
            S::checkCoefficients(voice);
            if (rows.count == 0)
                continue;
            g.voice[l] = &voice;
            g.frame[l] = frame;
            g.io[l] = call.io;
            g.noise[l] = call.noise;
            params = callParams;
            subBlocks = call.numSubBlocks;
            ++g.active;
        }
        if (g.active == 0)
            return;
        for (int32_t l = 0; l < kLanes; ++l)
            g.lane[l] = l < g.active ? g.voice[l] : &g.padding;
        Lanes::run(g, *params, g.rows[0].count);
        for (int32_t l = 0; l < g.active; ++l)
            Steps::finishCall(g.work[l], *g.voice[l], g.mix[l], g.rows[l], g.frame[l]->voiceIndex);
    } catch (...) {
        for (int32_t i = 0; i < count; ++i)
            S::failedCall(
                &voices[i].firstSubBlock, &voices[i].numSubBlocks, voices[i].frame, voices[i].io);
    }
}
