#pragma once
/**
 * The definition of `KT_ZarnLPFFrame<Core, Rate, Coeffs>::process` and the voice mixer stage it
 * runs. Include this only from the .cpp files that instantiate low-pass render families (and
 * from tests that instantiate the frame with their own core): every inclusion that names a
 * frame instance compiles a whole render.
 *
 * The per-call bookkeeping that does not depend on the instance (the voice mixer's set-up and
 * per-step targets, the row look-ups, the finite-state guard, the diagnostics limiters) lives in
 * KT_ZarnLPFFrame.cpp; the per-sample work is inline here. The render is a sequence of named
 * steps (`KT_ZarnLPFFrameSupport::RenderSteps`), all forced inline: the call's locals then stay
 * private to one function, as the per-sample loop needs them to stay in registers.
 *
 * Thread contract: as `KT_ZarnLPFFrame::process`: audio thread or one voice worker, one voice.
 */
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFMixerStage.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace KT_ZarnLPFFrameSupport {

using enum KT_ZarnLPFVoice::Slot;

/** Host frames of a whole render pass (four sub-blocks). */
constexpr int32_t kRowFrames = 64;
/** Lowest and highest cutoff note of a control step. */
constexpr float kLowestNote = 30.0f;
constexpr float kHighestNote = 147.0f;
/** The filter-FM amount from which the coefficients follow the FM input every sample. */
constexpr float kFmThreshold = 0.01f;
/** Tuned renders: cutoff notes per unit of filter-FM amount times FM input. */
constexpr float kTunedFmNotes = 12.0f;
/** Cutoff notes per unit of key row times key-scale slot. */
constexpr float kKeyTracking = 0.64f;
/** Level of the input noise and the corner (Hz at the render rate) of its one-pole low-pass. */
constexpr float kInputNoiseLevel = 0.0005f;
constexpr float kInputNoiseCorner = 5000.0f;
/** The noise corner of the Multimode frame. */
constexpr float kMultimodeNoiseCorner = 1000.0f;
/** The fixed factor of the output tap, before the volume slot. */
constexpr float kTapGain = 16.0f;

/** The oscillator model (`KT_ZarnGlobalSettings::oscModel`) that always feeds the VCA back. */
constexpr int32_t kOscModelTripleVco = 0;
/** Transient modes: from "dc reset" a note start zeroes the DC blocker, from "vcf reset" clears. */
constexpr int32_t kTransientDcReset = 1;
constexpr int32_t kTransientVcfReset = 2;

/** Rate limits of the frame's diagnostics, one per message. */
struct Limiters {
    KT_RTLog::Limiter needsClear;
    KT_RTLog::Limiter tuningUpdate;
    KT_RTLog::Limiter badQuality;
    KT_RTLog::Limiter coeffNaN;
    KT_RTLog::Limiter freqHigh;
    KT_RTLog::Limiter settings;
    KT_RTLog::Limiter badCall;
    KT_RTLog::Limiter tuningMissing;
    KT_RTLog::Limiter state;
    KT_RTLog::Limiter thrown;
};
/** The process-wide limiters of the low-pass frame. */
Limiters& limiters();

/** One render call's rows, checked. */
struct Rows {
    int32_t first = 0;
    int32_t count = 0; ///< sub-blocks n
    int32_t frames = 0; ///< 16 n
    const float* inLeft = nullptr;
    const float* inRight = nullptr; ///< the left row again when the record has no right row
    float* outLeft = nullptr;
    float* outRight = nullptr; ///< null when the record has no right row
    float* sumLeft = nullptr; ///< voice sum rows 0 and 1 (null when missing)
    float* sumRight = nullptr;
};

/**
 * Checks the call's arguments and addresses its rows. False (after a rate-limited line, with the
 * voice marked for a clear when there is one) when the call cannot be served; a call without a
 * sample rate also silences its output rows.
 */
bool openCall(Rows& rows, const int32_t* firstSubBlock, const int32_t* numSubBlocks,
    KT_ProcessFrame* frame, KT_RenderIO* io);

/** Zeroes the call's frames of the output rows. */
void silence(const Rows& rows);

/**
 * After a render threw: a rate-limited line, the voice marked for a clear and the call's output
 * rows silenced (when the arguments allow addressing them).
 */
void failedCall(const int32_t* firstSubBlock, const int32_t* numSubBlocks, KT_ProcessFrame* frame,
    KT_RenderIO* io);

/** The modulation row `row` from value 4 x first on, or a row of zeros when it does not exist. */
const float* modRowFrom(const KT_RenderIO& io, int32_t row, int32_t first);
/** The modulation row of entry `listed` of the short source list (-1 when there is none). */
int32_t rowOfListedSource(const KT_RenderIO& io, int32_t listed);

/** The voice mixer stage, call set-up: volume, depth, row pointers and flag bit 0x20. */
void mixerSetup(KT_ZarnLPFVoice& voice, const KT_ZarnVoiceMixerParams& mixer,
    KT_ProcessFrame& frame, const KT_RenderIO& io, int32_t first);
/** The voice mixer stage, targets of one control step; the row pointers advance by one value. */
void mixerTargets(KT_ZarnLPFVoice& voice, const KT_ZarnVoiceMixerParams& mixer, float invSteps);

/** The nine slot targets of a call; `clampCutoff` limits the cutoff target to 30..147. */
void slotTargets(float* target, const KT_ZarnLPFVoice& voice, const KT_ZarnLPFParams& params,
    const KT_ZarnGlobalSettings& settings, const KT_RenderIO& io, int32_t first, int32_t voiceIndex,
    bool clampCutoff);

/** The frame's checks after the set-up: NaN coefficients and a cutoff slot above 147.2. */
void checkCoefficients(const KT_ZarnLPFVoice& voice);

/**
 * The end-of-call guard: true when the voice's state, its slots, its resampler memories and the
 * call's output are all finite. Otherwise the state would stay poisoned forever (and the sum rows
 * would carry it into every other voice), so the voice is marked for a clear, the memories that a
 * clear keeps (feedback and solver history, the mixer's memories, the noise) are zeroed, the call's
 * output is silenced and a rate-limited line is posted; returns false.
 */
bool guardVoice(KT_ZarnLPFVoice& voice, const Rows& rows, int32_t voiceIndex);

/** Per-call constants of the frame that the per-sample loop reads. */
struct CallConstants {
    float dcPole = 0.0f; ///< kdc = 1 - kDcCorner / fs
    float noisePole = 0.0f; ///< the input noise's low-pass
    float noiseGain = 0.0f; ///< 1 - noisePole
    float ramp = 0.0f; ///< the slots' ramp fraction per render sample
    float invOS = 0.0f; ///< 1 / oversampling
};

/** 1 - k x period, the product in single precision, the difference in double. */
inline float poleFromCorner(float corner, float period)
{
    return static_cast<float>(1.0 - static_cast<double>(corner * period));
}

template <class C> constexpr float outputScale()
{
    if constexpr (requires { C::kOutputScale; })
        return C::kOutputScale;
    else
        return 1.0f;
}

template <class C> constexpr bool multimodeFrame()
{
    if constexpr (requires { C::kMultimodeFrame; })
        return C::kMultimodeFrame;
    else
        return false;
}

/** The block-ramp fraction T[n] for n = 0..4 sub-blocks. */
inline constexpr float kRampFraction[5]
    = { 1.0f, 1.0f / 16.0f, 1.0f / 32.0f, 1.0f / 48.0f, 1.0f / 64.0f };

/** True when |v| (taken in double precision) is below the filter-FM threshold. */
inline bool fmOff(float v)
{
    return std::fabs(static_cast<double>(v)) < static_cast<double>(kFmThreshold);
}

/** A note limited to the cutoff range of a control step. */
[[gnu::always_inline]] inline float clampNote(float note)
{
    note = note > kHighestNote ? kHighestNote : note;
    return note < kLowestNote ? kLowestNote : note;
}

/** At a note start: the transient mode's resets. */
inline void startNote(KT_ZarnLPFVoice& voice, const KT_ZarnGlobalSettings& settings)
{
    if (voice.mNoteStarted == 0)
        return;
    if (settings.transientMode >= kTransientDcReset) {
        voice.mDcIn = 0.0f;
        voice.mDcOut = 0.0f;
    }
    if (settings.transientMode >= kTransientVcfReset)
        voice.mNeedsClear = 1;
    voice.mNoteStarted = 0;
}

/**
 * The nine slots over one control step: slots 0..3 and 4..7 in two four-lane groups and slot 8
 * alone, with their per-sample increments. `mBase` follows the block ramp; `mEff` also takes the
 * step's cutoff ramp in slot 0. Each lane adds exactly what a slot-by-slot loop adds, in the same
 * order, so the slots end every sample where that loop would.
 */
struct SlotRamps {
    VF base0, base1;
    VF eff0, eff1;
    VF inc0, inc1;
    /** inc0 with the step's cutoff ramp added in lane 0. */
    VF effInc0;
    float base8, eff8, inc8;

    /** `inc`: the nine block increments, 16-byte aligned, room for twelve. */
    [[gnu::always_inline]] SlotRamps(const KT_ZarnLPFVoice& v, const float* inc)
        : base0(VF::load(v.mBase))
        , base1(VF::load(v.mBase + 4))
        , eff0(VF::load(v.mEff))
        , eff1(VF::load(v.mEff + 4))
        , inc0(VF::load(inc))
        , inc1(VF::load(inc + 4))
        , effInc0(inc0)
        , base8(v.mBase[kSlotSpare])
        , eff8(v.mEff[kSlotSpare])
        , inc8(inc[kSlotSpare])
    {
    }

    /** The step's cutoff ramp per sample joins the cutoff slot's increment. */
    [[gnu::always_inline]] void startStep(float cutoffStep)
    {
        alignas(16) float lanes[4];
        inc0.store(lanes);
        lanes[kSlotCutoff] = lanes[kSlotCutoff] + cutoffStep;
        effInc0 = VF::load(lanes);
    }

    /** One render sample; the effective slots go to the voice, where the core reads them. */
    [[gnu::always_inline]] void advance(KT_ZarnLPFVoice& v)
    {
        base0 += inc0;
        base1 += inc1;
        base8 += inc8;
        eff0 += effInc0;
        eff1 += inc1;
        eff8 += inc8;
        eff0.store(v.mEff);
        eff1.store(v.mEff + 4);
        v.mEff[kSlotSpare] = eff8;
    }

    [[gnu::always_inline]] void storeBase(KT_ZarnLPFVoice& v) const
    {
        base0.store(v.mBase);
        base1.store(v.mBase + 4);
        v.mBase[kSlotSpare] = base8;
    }
};

/**
 * The coefficient record's values in four-lane groups (as many as its count needs, at most
 * three), ramped by `inc` between the control steps' coefficient updates. Increments beyond the
 * record's count stay 0.
 */
struct CoefficientRamp {
    VF c[3];
    VF inc[3];
    int32_t groups = 0;

    [[gnu::always_inline]] explicit CoefficientRamp(const KT_ZarnLPFVoice& v)
    {
        reload(v);
        for (VF& g : inc)
            g = VF();
    }

    /** After the coefficients were set in the voice directly (the filter-FM path). */
    [[gnu::always_inline]] void reload(const KT_ZarnLPFVoice& v)
    {
        const int32_t count = v.mCoeffs.count < 12 ? v.mCoeffs.count : 12;
        groups = count > 0 ? (count + 3) / 4 : 0;
        for (int32_t g = 0; g < 3; ++g)
            c[g] = VF::load(v.mCoeffs.c + 4 * g);
    }

    /** One sample of the ramp, written to the voice, where the core reads it. */
    [[gnu::always_inline]] void advance(KT_ZarnLPFVoice& v)
    {
        if (groups == 1) {
            c[0] += inc[0];
            c[0].store(v.mCoeffs.c);
            return;
        }
        for (int32_t g = 0; g < groups; ++g) {
            c[g] += inc[g];
            c[g].store(v.mCoeffs.c + 4 * g);
        }
    }
};

/** The frame's own memories over one control step: input noise, DC blocker, feedback history. */
struct FrameMemories {
    float noise;
    float dcIn;
    float dcOut;
    float history[3];

    [[gnu::always_inline]] explicit FrameMemories(const KT_ZarnLPFVoice& v)
        : noise(v.mNoise)
        , dcIn(v.mDcIn)
        , dcOut(v.mDcOut)
        , history { v.mFeedbackHistory[0], v.mFeedbackHistory[1], v.mFeedbackHistory[2] }
    {
    }

    /**
     * The filter input of one render sample: the pair (or its left side) and the input noise;
     * `draw` is the sample's draw of the voice's sequence, in [0, 1).
     */
    [[gnu::always_inline]] float filterInput(
        const CallConstants& k, int32_t channelMode, const float* pair, float draw)
    {
        noise = draw * k.noiseGain + k.noisePole * noise;
        return channelMode == 0 ? noise * kInputNoiseLevel + pair[0]
                                : (pair[0] + pair[1]) * 0.5f + noise * kInputNoiseLevel;
    }

    /**
     * The core's feedback value into the history, newest first; written to the voice, where the
     * next sample's core reads it.
     */
    [[gnu::always_inline]] void shiftHistory(KT_ZarnLPFVoice& v, float feedback)
    {
        history[2] = history[1];
        history[1] = history[0];
        history[0] = feedback;
        v.mFeedbackHistory[0] = history[0];
        v.mFeedbackHistory[1] = history[1];
        v.mFeedbackHistory[2] = history[2];
    }

    /** The DC blocker on the gained tap o. */
    [[gnu::always_inline]] float blockDc(float dcPole, float o)
    {
        const float y = o - dcIn + dcPole * dcOut;
        dcIn = o;
        dcOut = y;
        return y;
    }

    [[gnu::always_inline]] void store(KT_ZarnLPFVoice& v) const
    {
        v.mNoise = noise;
        v.mDcIn = dcIn;
        v.mDcOut = dcOut;
    }
};

/** Adds the call's output into the voice sum rows (those the record has). */
inline void addToVoiceSum(const Rows& rows, const float* outRight)
{
    if (rows.sumLeft == nullptr)
        return;
    for (int32_t i = 0; i < rows.frames; ++i)
        rows.sumLeft[i] += rows.outLeft[i];
    if (rows.sumRight != nullptr) {
        for (int32_t i = 0; i < rows.frames; ++i)
            rows.sumRight[i] += outRight[i];
    }
}

/**
 * The steps of `KT_ZarnLPFFrame<Core, Rate, Coeffs>::render`, in call order. Every step is
 * forced inline, so the render compiles to one function with the call's locals unaliased.
 */
template <class Core, class Rate, class Coeffs> struct RenderSteps {
    static constexpr int32_t OS = Rate::kOversampling;
    static constexpr bool kMultimode = multimodeFrame<Core>();
    static constexpr float kOutputScale = outputScale<Core>();
    using Frame = KT_ZarnLPFFrame<Core, Rate, Coeffs>;

    /**
     * The settings block and the call context. False (the voice silenced and marked) when the
     * call has no settings block, or is tuned and its tuning table is missing.
     */
    [[gnu::always_inline]] static bool openRender(KT_ZarnLPFCallContext& ctx,
        KT_ZarnLPFVoice& voice, const KT_ZarnLPFParams& params, const Rows& rows,
        const KT_RenderIO& io, int32_t voiceIndex)
    {
        if (params.settings == nullptr) {
            // No settings block: nothing defines this render; it plays silence until `reset`
            // links it.
            KT_RTLog::postLimited(limiters().settings,
                "KT_ZarnLPF: no settings block before the render; output silenced");
            voice.mNeedsClear = 1;
            silence(rows);
            return false;
        }
        const KT_ZarnGlobalSettings& settings = *params.settings;
        ctx.params = &params;
        ctx.settings = &settings;
        ctx.io = &io;
        // The module links its tuning view into the block at its reset; a block without one (a
        // rig) renders without it.
        ctx.tuning = params.tuning;
        ctx.sampleRate = io.mSampleRate;
        ctx.samplePeriod = io.mSampleTime;
        ctx.oversampling = OS;
        ctx.quality = Rate::kQuality >= 0 ? Rate::kQuality : settings.quality;
        ctx.tolerance = Rate::kTolerance;
        ctx.voiceIndex = voiceIndex;

        // A tuned instance cannot run without its table; it plays silence instead of throwing
        // the reader's assertion into the voice circuit.
        if constexpr (Coeffs::kTuned) {
            if (ctx.tuning == nullptr || ctx.tuning->table(Coeffs::kSlot) == nullptr) {
                KT_RTLog::postLimited(limiters().tuningMissing,
                    "KT_ZarnLPF: tuning set of slot %d missing; voice %d silenced", Coeffs::kSlot,
                    voiceIndex);
                voice.mNeedsClear = 1;
                voice.mLastCallback = &Frame::process;
                silence(rows);
                return false;
            }
        }
        return true;
    }

    /** The per-call constants of the rate, for a call of `count` sub-blocks. */
    [[gnu::always_inline]] static CallConstants callConstants(const KT_RenderIO& io, int32_t count)
    {
        const float period = io.mSampleTime;
        const float mfs = static_cast<float>(OS) * io.mSampleRate;
        CallConstants k;
        k.dcPole = poleFromCorner(Rate::kDcCorner, period);
        constexpr float corner = kMultimode ? kMultimodeNoiseCorner : kInputNoiseCorner;
        k.noisePole = (mfs - corner) * (1.0f / (mfs + corner));
        k.noiseGain = 1.0f - k.noisePole;
        k.ramp = kRampFraction[count] * (1.0f / static_cast<float>(OS));
        k.invOS = 1.0f / static_cast<float>(OS);
        return k;
    }

    /** The voice mixer stage's set-up (nothing without a voice mixer block). */
    [[gnu::always_inline]] static MixerCall mixerCall(KT_ZarnLPFVoice& voice,
        const KT_ZarnLPFParams& params, KT_ProcessFrame& frame, const KT_RenderIO& io,
        int32_t first)
    {
        MixerCall mix;
        mix.mixer = params.voiceMixerParams;
        if (mix.mixer == nullptr)
            return mix;
        const float period = io.mSampleTime;
        const KT_ZarnGlobalSettings& settings = *params.settings;
        mixerSetup(voice, *mix.mixer, frame, io, first);
        mix.mode = mix.mixer->mode;
        mix.offset = mix.mixer->offset;
        mix.offsetClip = knee0(mix.offset);
        mix.knee = params.CL;
        mix.complexPole = complexStagePole(Rate::kComplexCorner, period);
        mix.complexGain = 1.0f - mix.complexPole;
        mix.feedbackPole = poleFromCorner(Rate::kFeedbackCorner, period);
        mix.kneeBias = 2.0f * knee0(kComplexKneeBias);
        mix.feedbackActive = settings.oscModel == kOscModelTripleVco || settings.hpfFeedback != 0;
        mix.model = params.Model;
        mix.complex = mix.mode == KT_ZarnVoiceMixerParams::kComplex || mix.model == kModelLadder;
        return mix;
    }

    /**
     * The voice before its samples: slot targets, render switch, tuning refresh, note start and
     * clear; then the slots' increments per render sample.
     */
    [[gnu::always_inline]] static void prepareVoice(float* inc, KT_ZarnLPFVoice& voice,
        const KT_ZarnLPFParams& params, const KT_ZarnLPFCallContext& ctx, const CallConstants& k,
        const KT_RenderIO& io, int32_t first)
    {
        const KT_ZarnGlobalSettings& settings = *params.settings;
        float target[KT_ZarnLPFVoice::kNumSlots];
        // The Multimode frame limits the cutoff target of its untuned renders too.
        slotTargets(target, voice, params, settings, io, first, ctx.voiceIndex,
            Coeffs::kTuned || kMultimode);
        switchRender(voice, ctx.voiceIndex);
        refreshTuning(params, settings, io);
        startNote(voice, settings);
        if (voice.mNeedsClear != 0)
            clearVoice(voice, target, ctx, k.invOS);
        for (int32_t s = 0; s < KT_ZarnLPFVoice::kNumSlots; ++s)
            inc[s] = (target[s] - voice.mBase[s]) * k.ramp;
    }

    /** Another render ran on the voice last: it clears. */
    [[gnu::always_inline]] static void switchRender(KT_ZarnLPFVoice& voice, int32_t voiceIndex)
    {
        if (voice.mLastCallback == &Frame::process)
            return;
        if constexpr (!kMultimode) {
            if (voice.mNeedsClear == 0)
                KT_RTLog::postLimited(
                    limiters().needsClear, "Needsclear was 0 - voice %d", voiceIndex);
        }
        voice.mLastCallback = &Frame::process;
        voice.mNeedsClear = 1;
    }

    /**
     * After a reset: the sets are built off the audio thread by the module's reset; here the
     * render only confirms that the set of the quality in force is ready for this rate.
     */
    [[gnu::always_inline]] static void refreshTuning(const KT_ZarnLPFParams& params,
        const KT_ZarnGlobalSettings& settings, const KT_RenderIO& io)
    {
        if (params.tuning == nullptr || params.tuningRebuildPending == nullptr
            || !params.tuningRebuildPending->exchange(false, std::memory_order_acq_rel))
            return;
        if (params.InTune == 0)
            return;
        const int32_t quality = settings.quality;
        if constexpr (kMultimode)
            KT_RTLog::postLimited(limiters().tuningUpdate,
                "Updating tuning tables for qlty-parameter %d OS %d", quality, OS);
        else
            KT_RTLog::postLimited(
                limiters().tuningUpdate, "Updating tuning tables for qlty %d OS %d", quality, OS);
        if (quality >= 0 && quality <= 3)
            refreshFilterTuningRealTime(*params.tuning, quality, io);
        else
            KT_RTLog::postLimited(
                limiters().badQuality, "FAILED TO DETECT QUALITY SETTING in reset()!");
    }

    /** Resamplers, DC blocker and core state from zero; the slots jump to their targets. */
    [[gnu::always_inline]] static void clearVoice(
        KT_ZarnLPFVoice& voice, const float* target, const KT_ZarnLPFCallContext& ctx, float invOS)
    {
        for (KT_PolyphaseState& record : voice.resamplers)
            record.clear();
        voice.mDcIn = 0.0f;
        voice.mDcOut = 0.0f;
        for (int32_t k = 0; k < KT_ZarnLPFVoice::kNumSlots; ++k) {
            voice.mBase[k] = target[k];
            voice.mEff[k] = target[k];
        }
        if constexpr (Coeffs::kTuned)
            Coeffs::read(
                *ctx.tuning, voice.mCoeffs, voice.mEff[kSlotCutoff], voice.mEff[kSlotResonance]);
        else
            Core::computeCoefficients(voice.mCoeffs,
                noteToFrequency(voice.mEff[kSlotCutoff]) * invOS, voice.mEff[kSlotResonance], ctx);
        std::memset(voice.mState.c, 0, sizeof(voice.mState.c));
        voice.mState.count = Core::kStateCount;
        voice.mState.x0 = 0.0f;
        voice.mState.x1 = 0.0f;
        Core::clear(voice, ctx);
        voice.mNeedsClear = 0;
    }

    /** The input pair into the interleaved working buffer at the render rate. */
    [[gnu::always_inline]] static void upsample(
        float* work, KT_ZarnLPFVoice& voice, const Rows& rows)
    {
        if (rows.count <= 0)
            return;
        if constexpr (OS == 1) {
            for (int32_t i = 0; i < rows.frames; ++i) {
                work[2 * i] = rows.inLeft[i];
                work[2 * i + 1] = rows.inRight[i];
            }
        } else if constexpr (OS == 2) {
            KT_Polyphase::upsample2x(
                work, rows.inLeft, rows.inRight, rows.frames, &voice.resamplers[0], false);
        } else {
            KT_Polyphase::upsample4x(work, rows.inLeft, rows.inRight, rows.frames,
                &voice.resamplers[0], &voice.resamplers[1], false);
        }
    }

    /**
     * Every control step of the call and its render samples, in place in the working buffer.
     * Within a step the slots, the coefficients, the frame's memories and the mixer stage's ramps
     * live in locals; what a core may read while it runs (the effective slots, the coefficients,
     * the feedback history, the last post-VCA sample) is written to the voice every sample, the
     * rest once per step.
     */
    [[gnu::always_inline]] static void runSteps(float* work, KT_ZarnLPFVoice& voice,
        const KT_ZarnLPFParams& params, const KT_ZarnLPFCallContext& ctx, const MixerCall& mix,
        const CallConstants& k, const float* inc, const KT_RenderIO& io, const Rows& rows)
    {
        typename Core::Call call(ctx);
        const KT_OscModRows modRows(io, rows.first);
        const int32_t steps = 4 * rows.count;
        const float stepsF = static_cast<float>(steps);
        const int32_t channelMode = params.channelMode;
        const float f147 = noteToFrequency(kHighestNote) * k.invOS;
        const bool mixer = mix.mixer != nullptr;
        const bool feedback = mixer && mix.feedbackActive;
        SlotRamps slots(voice, inc);
        CoefficientRamp coeffs(voice);
        FrameMemories memories(voice);
        MixerRamps ramps;
        ramps.load(voice);
        // The call's noise in one block, in the order the samples use it.
        alignas(16) float draws[Frame::kMaxPairs];
        KT_RandomSequence::drawSharedUnitBlock(draws, steps * Rate::kStepSamples);
        const float* draw = draws;
        float* pair = work;
        for (int32_t s = 0; s < steps; ++s) {
            if (mixer) {
                mixerTargets(voice, *mix.mixer, Rate::kInvStepSamples);
                ramps.loadIncrements(voice);
            }
            slots.startStep(stepCutoff(voice, params, modRows, s, stepsF, inc));
            if (fmOff(voice.mEff[kSlotFilterFm]))
                rampCoefficients(coeffs, voice, ctx, k.invOS);
            for (int32_t i = 0; i < Rate::kStepSamples; ++i, pair += 2, ++draw) {
                sampleCoefficients(coeffs, voice, ctx, pair, f147, k.invOS);
                slots.advance(voice);
                float x = memories.filterInput(k, channelMode, pair, *draw);
                if (feedback)
                    x = mixerFeedback<kMultimode>(ramps, mix, voice.mEff[kSlotFeedback], x);
                Core::tick(voice, call, x);
                memories.shiftHistory(voice, voice.mState.x0);
                const float y = memories.blockDc(k.dcPole, outputTap(voice));
                if (mixer) {
                    mixerOutput<kMultimode>(voice, ramps, mix, y, pair[0], pair[1]);
                } else {
                    pair[0] = y;
                    pair[1] = y;
                }
            }
            slots.storeBase(voice);
            memories.store(voice);
            if (mixer)
                ramps.store(voice);
        }
    }

    /**
     * The step's modulated cutoff note, limited; returns the per-sample ramp that takes the
     * cutoff slot there by the end of the call.
     */
    [[gnu::always_inline]] static float stepCutoff(const KT_ZarnLPFVoice& voice,
        const KT_ZarnLPFParams& params, const KT_OscModRows& modRows, int32_t s, float stepsF,
        const float* inc)
    {
        float note = modRows.at(params.FMSrc, s) * params.FMDpt + voice.mBase[kSlotCutoff]
            + modRows.at(params.FM2Src, s) * params.FM2Dpt
            + modRows.at(params.KeySrc, s) * voice.mEff[kSlotKeyScale] * kKeyTracking;
        note = clampNote(note);
        return (note - (voice.mEff[kSlotCutoff] + stepsF * inc[kSlotCutoff]))
            * Rate::kInvStepSamples;
    }

    /** Without filter FM: the coefficients ramp over the step to those of its cutoff. */
    [[gnu::always_inline]] static void rampCoefficients(CoefficientRamp& ramp,
        const KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& ctx, float invOS)
    {
        const float cutoff = voice.mEff[kSlotCutoff];
        const float at = cutoff < kHighestNote ? cutoff : kHighestNote;
        KT_FilterCoeffs next {};
        if constexpr (Coeffs::kTuned)
            Coeffs::read(*ctx.tuning, next, at, voice.mEff[kSlotResonance]);
        else
            Core::computeCoefficients(
                next, noteToFrequency(at) * invOS, voice.mEff[kSlotResonance], ctx);
        alignas(16) float cinc[12] = {};
        for (int32_t j = 0; j < voice.mCoeffs.count && j < 12; ++j)
            cinc[j] = (next.c[j] - voice.mCoeffs.c[j]) * Rate::kInvStepSamples;
        for (int32_t g = 0; g < 3; ++g)
            ramp.inc[g] = VF::load(cinc + 4 * g);
    }

    /**
     * One render sample's coefficients: with filter FM they follow the FM input (the pair's
     * right side), otherwise they take a step of their ramp; then the shape mix.
     */
    [[gnu::always_inline]] static void sampleCoefficients(CoefficientRamp& ramp,
        KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& ctx, const float* pair, float f147,
        float invOS)
    {
        if (!fmOff(voice.mEff[kSlotFilterFm])) {
            const float fmIn = pair[1];
            if constexpr (Coeffs::kTuned) {
                const float n = clampNote(
                    voice.mEff[kSlotCutoff] + kTunedFmNotes * voice.mEff[kSlotFilterFm] * fmIn);
                Coeffs::read(*ctx.tuning, voice.mCoeffs, n, voice.mEff[kSlotResonance]);
            } else {
                const float m = exp2Poly(voice.mEff[kSlotFilterFm] * fmIn);
                const float fn = noteToFrequency(voice.mEff[kSlotCutoff]) * invOS;
                const float fm = fn * m;
                const float f = f147 < fm ? f147 : fm;
                Core::computeCoefficients(voice.mCoeffs, f, voice.mEff[kSlotResonance], ctx);
            }
            ramp.reload(voice);
        } else {
            ramp.advance(voice);
        }
        voice.mCoeffs.x0 = voice.mEff[kSlotShapeMix];
    }

    /** The core's output tap times the volume slot and the fixed gains. */
    [[gnu::always_inline]] static float outputTap(const KT_ZarnLPFVoice& voice)
    {
        float o = voice.mEff[kSlotVolume] * kTapGain * voice.mState.x1;
        if constexpr (kOutputScale != 1.0f)
            o = o * kOutputScale;
        return o;
    }

    /** Down-samples into the output pair, guards the voice and adds it into the voice sum. */
    [[gnu::always_inline]] static void finishCall(float* work, KT_ZarnLPFVoice& voice,
        const MixerCall& mix, const Rows& rows, int32_t voiceIndex)
    {
        alignas(16) float discard[kRowFrames];
        float* outRight = rows.outRight != nullptr ? rows.outRight : discard;
        if constexpr (OS == 1) {
            for (int32_t i = 0; i < rows.frames; ++i) {
                rows.outLeft[i] = work[2 * i];
                outRight[i] = work[2 * i + 1];
            }
        } else if constexpr (OS == 2) {
            KT_Polyphase::downsample2x(
                rows.outLeft, outRight, work, rows.frames, &voice.resamplers[3], false);
        } else {
            KT_Polyphase::downsample4x(rows.outLeft, outRight, work, rows.frames,
                &voice.resamplers[3], &voice.resamplers[4], false);
        }
        if (!guardVoice(voice, rows, voiceIndex))
            return;
        if (mix.mixer != nullptr)
            addToVoiceSum(rows, outRight);
    }
};

} // namespace KT_ZarnLPFFrameSupport

template <class Core, class Rate, class Coeffs>
void KT_ZarnLPFFrame<Core, Rate, Coeffs>::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    // A failed assertion below (a resampler's alignment check, a table reader) must not leave
    // the render: the voice is silenced and cleared instead.
    try {
        render(firstSubBlock, numSubBlocks, frame, io);
    } catch (...) {
        KT_ZarnLPFFrameSupport::failedCall(firstSubBlock, numSubBlocks, frame, io);
    }
}

template <class Core, class Rate, class Coeffs>
void KT_ZarnLPFFrame<Core, Rate, Coeffs>::render(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    namespace S = KT_ZarnLPFFrameSupport;
    using Steps = S::RenderSteps<Core, Rate, Coeffs>;

    S::Rows rows;
    if (!S::openCall(rows, firstSubBlock, numSubBlocks, frame, io))
        return;
    KT_ZarnLPFVoice& voice = *static_cast<KT_ZarnLPFVoice*>(frame->myData);
    const KT_ZarnLPFParams& params = *static_cast<const KT_ZarnLPFParams*>(frame->myParams);
    KT_ZarnLPFCallContext ctx;
    if (!Steps::openRender(ctx, voice, params, rows, *io, frame->voiceIndex))
        return;

    const S::CallConstants k = Steps::callConstants(*io, rows.count);
    const S::MixerCall mix = Steps::mixerCall(voice, params, *frame, *io, rows.first);
    // Twelve, so that the slot ramps load it in four-lane groups.
    alignas(16) float inc[12] = {};
    Steps::prepareVoice(inc, voice, params, ctx, k, *io, rows.first);
    alignas(16) float work[2 * kMaxPairs];
    Steps::upsample(work, voice, rows);
    // The checks repair nothing.
    S::checkCoefficients(voice);
    if (rows.count == 0)
        return;

    Steps::runSteps(work, voice, params, ctx, mix, k, inc, *io, rows);
    Steps::finishCall(work, voice, mix, rows, frame->voiceIndex);
}
