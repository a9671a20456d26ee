#pragma once
/**
 * The definition of `KT_ZarnLPFFrame<Core, Rate, Coeffs>::process` and the voice mixer stage it
 * runs. Include this only from the .cpp files that instantiate low-pass render families (and
 * from tests that instantiate the frame with their own core): every inclusion that names a
 * frame instance compiles a whole render.
 *
 * The per-call bookkeeping that does not depend on the instance (the voice mixer's set-up and
 * per-step targets, the row look-ups, the finite-state guard, the diagnostics limiters) lives in
 * KT_ZarnLPFFrame.cpp; the per-sample work is inline here.
 *
 * Thread contract: as `KT_ZarnLPFFrame::process`: audio thread or one voice worker, one voice.
 */
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace KT_ZarnLPFFrameSupport {

/** Host frames of a whole render pass (four sub-blocks). */
constexpr int32_t kRowFrames = 64;
/** Lowest and highest cutoff note of a control step. */
constexpr float kLowestNote = 30.0f;
constexpr float kHighestNote = 147.0f;
/** The filter-FM amount from which the coefficients follow the FM input every sample. */
constexpr float kFmThreshold = 0.01f;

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
 * voice marked for a clear when there is one) when the call cannot be served.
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

/** The nine slot targets of a call. */
void slotTargets(float* target, const KT_ZarnLPFVoice& voice, const KT_ZarnLPFParams& params,
    const KT_ZarnGlobalSettings& settings, const KT_RenderIO& io, int32_t first,
    int32_t voiceIndex, bool tuned);

/** The frame's checks after the set-up: NaN coefficients and a cutoff slot above 147.2. */
void checkCoefficients(const KT_ZarnLPFVoice& voice);

/**
 * The end-of-call guard: true when the voice's state, its slots and the call's output are all
 * finite. Otherwise the state would stay poisoned forever (and the sum rows would carry it into
 * every other voice), so the voice is marked for a clear, the memories that a clear keeps
 * (feedback and solver history, the mixer's memories, the noise) are zeroed, the call's output
 * is silenced and a rate-limited line is posted; returns false.
 */
bool guardVoice(KT_ZarnLPFVoice& voice, const Rows& rows, int32_t voiceIndex);

/** softClipKnee(v, 0): the plain cubic clipper. */
inline float knee0(float v)
{
    return softClipKnee(v, 0.0f);
}

/** Per-call constants of the voice mixer stage. */
struct MixerCall {
    const KT_ZarnVoiceMixerParams* mixer = nullptr;
    int32_t mode = 0;
    float offset = 0.0f;
    float offsetClip = 0.0f; ///< softClipKnee(Offset, 0)
    float complexPole = 0.0f; ///< u
    float complexGain = 0.0f; ///< 1 - u
    float feedbackPole = 0.0f; ///< kfb
    float kneeBias = 0.0f; ///< 2 softClipKnee(0.12, 0)
    bool feedbackActive = false; ///< oscillator model 0 or the high-pass "Feedback" flag
    int32_t model = 0; ///< the low-pass Model
};

/** Post-VCA feedback into the filter input (the stage's step 3). */
template <bool MultimodeFrame>
inline float mixerFeedback(KT_ZarnLPFVoice& voice, const MixerCall& call, float x)
{
    const float amount = voice.mEff[5];
    if constexpr (!MultimodeFrame) {
        if (call.model == 0) {
            const float g = softClipCubic(amount * 1.11f * voice.mVcaOut) * 1.862f;
            voice.mFbHighpass = call.feedbackPole * voice.mFbHighpass + (g - voice.mFbClipPrev);
            voice.mFbClipPrev = g;
            return x + voice.mFbHighpass;
        }
    }
    if (call.model == 2 || call.model == 4)
        return x + softClipCubic(amount * voice.mVcaOut);
    return x + amount * voice.mVcaOut;
}

/** VCA, pan law and output mode of one sample (the stage's step 4). */
inline void mixerOutput(KT_ZarnLPFVoice& voice, const MixerCall& call, float y, float& left,
    float& right)
{
    voice.mGainL += voice.mGainLInc;
    voice.mGainR += voice.mGainRInc;
    voice.mVcaGain += voice.mVcaGainInc;
    const float v = voice.mVcaGain * y;
    voice.mVcaOut = v;
    float l = voice.mGainL * v;
    float r = voice.mGainR * v;
    voice.mOutL = l;
    voice.mOutR = r;
    if (call.mode == 1) {
        l = knee0(call.offset + l) - call.offsetClip;
        r = knee0(call.offset + r) - call.offsetClip;
    }
    if (call.mode == 2 || call.model == 0) {
        const float lc = static_cast<float>(static_cast<double>(l) * 0.675);
        voice.mComplexLowL = call.complexPole * voice.mComplexLowL + call.complexGain * lc;
        l = (knee0(2.7f * voice.mComplexLowL - 0.12f) + knee0(lc - voice.mComplexLowL - 0.12f)
                + call.kneeBias)
            * 0.532f;
        const float rc = static_cast<float>(static_cast<double>(r) * 0.675);
        voice.mComplexLowR = call.complexPole * voice.mComplexLowR + call.complexGain * rc;
        r = (knee0(2.7f * voice.mComplexLowR - 0.12f) + knee0(rc - voice.mComplexLowR - 0.12f)
                + call.kneeBias)
            * 0.532f;
    }
    left = l;
    right = r;
}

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
inline constexpr float kRampFraction[5] = { 1.0f, 1.0f / 16.0f, 1.0f / 32.0f, 1.0f / 48.0f,
    1.0f / 64.0f };

/** True when |v| (taken in double precision) is below the filter-FM threshold. */
inline bool fmOff(float v)
{
    return std::fabs(static_cast<double>(v)) < static_cast<double>(kFmThreshold);
}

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
    constexpr int32_t OS = Rate::kOversampling;
    constexpr int32_t P = Rate::kStepSamples;
    constexpr float invP = Rate::kInvStepSamples;
    constexpr bool kMultimode = S::multimodeFrame<Core>();
    constexpr float kOutputScale = S::outputScale<Core>();
    const KT_ProcessCallback self = &KT_ZarnLPFFrame::process;

    S::Rows rows;
    if (!S::openCall(rows, firstSubBlock, numSubBlocks, frame, io))
        return;
    KT_ZarnLPFVoice& voice = *static_cast<KT_ZarnLPFVoice*>(frame->myData);
    const KT_ZarnLPFParams& params = *static_cast<const KT_ZarnLPFParams*>(frame->myParams);
    const int32_t voiceIndex = frame->voiceIndex;
    if (params.settings == nullptr) {
        // No settings block: nothing defines this render; it plays silence until `reset` links it.
        KT_RTLog::postLimited(S::limiters().settings,
            "KT_ZarnLPF: no settings block before the render; output silenced");
        voice.mNeedsClear = 1;
        S::silence(rows);
        return;
    }
    const KT_ZarnGlobalSettings& settings = *params.settings;
    // The module owns the tuning view and the refresh flag; a frame without one (a rig, or a
    // module wrapped by another object) renders without them.
    KT_ZarnLPF* module = dynamic_cast<KT_ZarnLPF*>(frame->module);

    KT_ZarnLPFCallContext ctx;
    ctx.params = &params;
    ctx.settings = &settings;
    ctx.io = io;
    ctx.tuning = module != nullptr ? &module->tuning() : nullptr;
    ctx.sampleRate = io->mSampleRate;
    ctx.samplePeriod = io->mSampleTime;
    ctx.oversampling = OS;
    ctx.quality = Rate::kQuality >= 0 ? Rate::kQuality : settings.quality;
    ctx.tolerance = Rate::kTolerance;
    ctx.voiceIndex = voiceIndex;

    // A tuned instance cannot run without its table; it plays silence instead of throwing the
    // reader's assertion into the voice circuit.
    if constexpr (Coeffs::kTuned) {
        if (ctx.tuning == nullptr || ctx.tuning->table(Coeffs::kSlot) == nullptr) {
            KT_RTLog::postLimited(S::limiters().tuningMissing,
                "KT_ZarnLPF: tuning set of slot %d missing; voice %d silenced", Coeffs::kSlot,
                voiceIndex);
            voice.mNeedsClear = 1;
            voice.mLastCallback = self;
            S::silence(rows);
            return;
        }
    }

    // Per-call constants.
    const float period = io->mSampleTime;
    const float kdc = S::poleFromCorner(Rate::kDcCorner, period);
    const float mfs = static_cast<float>(OS) * io->mSampleRate;
    const float noisePole = (mfs - 5000.0f) * (1.0f / (mfs + 5000.0f));
    const float noiseGain = 1.0f - noisePole;
    const float ramp = S::kRampFraction[rows.count] * (1.0f / static_cast<float>(OS));
    const float invOS = 1.0f / static_cast<float>(OS);

    // A1: voice mixer set-up.
    S::MixerCall mix;
    mix.mixer = params.voiceMixerParams;
    if (mix.mixer != nullptr) {
        S::mixerSetup(voice, *mix.mixer, *frame, *io, rows.first);
        mix.mode = mix.mixer->mode;
        mix.offset = mix.mixer->offset;
        mix.offsetClip = S::knee0(mix.offset);
        const float t = 1.0f - Rate::kComplexCorner * period;
        mix.complexPole = t * t;
        mix.complexGain = 1.0f - mix.complexPole;
        mix.feedbackPole = S::poleFromCorner(Rate::kFeedbackCorner, period);
        mix.kneeBias = 2.0f * S::knee0(0.12f);
        mix.feedbackActive = settings.oscModel == 0 || settings.hpfFeedback != 0;
        mix.model = params.Model;
    }

    // A3: slot targets.
    float target[KT_ZarnLPFVoice::kNumSlots];
    S::slotTargets(target, voice, params, settings, *io, rows.first, voiceIndex, Coeffs::kTuned);

    // A4: render switch.
    if (voice.mLastCallback != self) {
        if constexpr (!kMultimode) {
            if (voice.mNeedsClear == 0)
                KT_RTLog::postLimited(
                    S::limiters().needsClear, "Needsclear was 0 - voice %d", voiceIndex);
        }
        voice.mLastCallback = self;
        voice.mNeedsClear = 1;
    }

    // A5: tuning refresh. The sets are built off the audio thread by the module's reset; here
    // the render only confirms that the set of the quality in force is ready for this rate.
    if (module != nullptr && module->tuningRebuildPending.exchange(false, std::memory_order_acq_rel)) {
        if (params.InTune != 0) {
            const int32_t quality = settings.quality;
            if constexpr (kMultimode)
                KT_RTLog::postLimited(S::limiters().tuningUpdate,
                    "Updating tuning tables for qlty-parameter %d OS %d", quality, OS);
            else
                KT_RTLog::postLimited(S::limiters().tuningUpdate,
                    "Updating tuning tables for qlty %d OS %d", quality, OS);
            if (quality >= 0 && quality <= 3)
                refreshFilterTuningRealTime(module->tuning(), quality, *io);
            else
                KT_RTLog::postLimited(
                    S::limiters().badQuality, "FAILED TO DETECT QUALITY SETTING in reset()!");
        }
    }

    // A6: note start.
    if (voice.mNoteStarted != 0) {
        if (settings.transientMode >= 1) {
            voice.mDcIn = 0.0f;
            voice.mDcOut = 0.0f;
        }
        if (settings.transientMode >= 2)
            voice.mNeedsClear = 1;
        voice.mNoteStarted = 0;
    }

    // A7: clear.
    if (voice.mNeedsClear != 0) {
        for (KT_PolyphaseState& record : voice.resamplers)
            record.clear();
        voice.mDcIn = 0.0f;
        voice.mDcOut = 0.0f;
        for (int32_t k = 0; k < KT_ZarnLPFVoice::kNumSlots; ++k) {
            voice.mBase[k] = target[k];
            voice.mEff[k] = target[k];
        }
        if constexpr (Coeffs::kTuned)
            Coeffs::read(*ctx.tuning, voice.mCoeffs, voice.mEff[0], voice.mEff[1]);
        else
            Core::computeCoefficients(
                voice.mCoeffs, noteToFrequency(voice.mEff[0]) * invOS, voice.mEff[1], ctx);
        std::memset(voice.mState.c, 0, sizeof(voice.mState.c));
        voice.mState.count = Core::kStateCount;
        voice.mState.x0 = 0.0f;
        voice.mState.x1 = 0.0f;
        Core::clear(voice, ctx);
        voice.mNeedsClear = 0;
    }

    // A8: block increments.
    float inc[KT_ZarnLPFVoice::kNumSlots];
    for (int32_t k = 0; k < KT_ZarnLPFVoice::kNumSlots; ++k)
        inc[k] = (target[k] - voice.mBase[k]) * ramp;

    // A9: up-sample into the working buffer.
    alignas(16) float work[2 * kMaxPairs];
    if (rows.count > 0) {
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

    // A10: checks (they repair nothing).
    S::checkCoefficients(voice);

    if (rows.count == 0)
        return;

    typename Core::Call call(ctx);
    const KT_OscModRows modRows(*io, rows.first);
    const int32_t steps = 4 * rows.count;
    const float stepsF = static_cast<float>(steps);
    const int32_t channelMode = params.channelMode;
    const float f147 = noteToFrequency(S::kHighestNote) * invOS;
    float cinc[12] = {};
    float* pair = work;
    for (int32_t s = 0; s < steps; ++s) {
        // B1: voice mixer targets.
        if (mix.mixer != nullptr)
            S::mixerTargets(voice, *mix.mixer, invP);
        // B2: the step's cutoff note.
        float note = modRows.at(params.FMSrc, s) * params.FMDpt + voice.mBase[0]
            + modRows.at(params.FM2Src, s) * params.FM2Dpt
            + modRows.at(params.KeySrc, s) * voice.mEff[6] * 0.64f;
        note = note > S::kHighestNote ? S::kHighestNote : note;
        note = note < S::kLowestNote ? S::kLowestNote : note;
        const float step0 = (note - (voice.mEff[0] + stepsF * inc[0])) * invP;
        // B3: the coefficient ramp of the step.
        if (S::fmOff(voice.mEff[4])) {
            const float at = voice.mEff[0] < S::kHighestNote ? voice.mEff[0] : S::kHighestNote;
            KT_FilterCoeffs next {};
            if constexpr (Coeffs::kTuned)
                Coeffs::read(*ctx.tuning, next, at, voice.mEff[1]);
            else
                Core::computeCoefficients(next, noteToFrequency(at) * invOS, voice.mEff[1], ctx);
            for (int32_t j = 0; j < voice.mCoeffs.count && j < 12; ++j)
                cinc[j] = (next.c[j] - voice.mCoeffs.c[j]) * invP;
        }

        for (int32_t i = 0; i < P; ++i, pair += 2) {
            // C1: coefficients.
            if (!S::fmOff(voice.mEff[4])) {
                const float fmIn = pair[1];
                if constexpr (Coeffs::kTuned) {
                    float n = voice.mEff[0] + 12.0f * voice.mEff[4] * fmIn;
                    n = n > S::kHighestNote ? S::kHighestNote : n;
                    n = n < S::kLowestNote ? S::kLowestNote : n;
                    Coeffs::read(*ctx.tuning, voice.mCoeffs, n, voice.mEff[1]);
                } else {
                    const float m = exp2Poly(voice.mEff[4] * fmIn);
                    const float fn = noteToFrequency(voice.mEff[0]) * invOS;
                    const float fm = fn * m;
                    const float f = f147 < fm ? f147 : fm;
                    Core::computeCoefficients(voice.mCoeffs, f, voice.mEff[1], ctx);
                }
            } else {
                for (int32_t j = 0; j < voice.mCoeffs.count && j < 12; ++j)
                    voice.mCoeffs.c[j] += cinc[j];
            }
            // C2: shape mix.
            voice.mCoeffs.x0 = voice.mEff[7];
            // C3: slots.
            for (int32_t k = 0; k < KT_ZarnLPFVoice::kNumSlots; ++k) {
                voice.mBase[k] += inc[k];
                voice.mEff[k] += k == 0 ? inc[0] + step0 : inc[k];
            }
            // C4, C5: input noise and the filter input.
            voice.mNoise = KT_RandomSequence::drawSharedUnit() * noiseGain + noisePole * voice.mNoise;
            float x = channelMode == 0 ? voice.mNoise * 0.0005f + pair[0]
                                       : (pair[0] + pair[1]) * 0.5f + voice.mNoise * 0.0005f;
            // C6: post-VCA feedback.
            if (mix.mixer != nullptr && mix.feedbackActive)
                x = S::mixerFeedback<kMultimode>(voice, mix, x);
            // C7: the core.
            Core::tick(voice, call, x);
            // C8: feedback history.
            voice.mFeedbackHistory[2] = voice.mFeedbackHistory[1];
            voice.mFeedbackHistory[1] = voice.mFeedbackHistory[0];
            voice.mFeedbackHistory[0] = voice.mState.x0;
            // C9: output gain and DC blocker.
            float o = voice.mEff[3] * 16.0f * voice.mState.x1;
            if constexpr (kOutputScale != 1.0f)
                o = o * kOutputScale;
            const float y = o - voice.mDcIn + kdc * voice.mDcOut;
            voice.mDcIn = o;
            voice.mDcOut = y;
            // C10, C11: VCA, pan and output mode.
            if (mix.mixer != nullptr) {
                float l;
                float r;
                S::mixerOutput(voice, mix, y, l, r);
                pair[0] = l;
                pair[1] = r;
            } else {
                pair[0] = y;
                pair[1] = y;
            }
        }
    }

    // D1: down-sample into the output pair.
    alignas(16) float discard[S::kRowFrames];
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

    if (!S::guardVoice(voice, rows, voiceIndex))
        return;

    // D2: the voice sum.
    if (mix.mixer != nullptr && rows.sumLeft != nullptr) {
        for (int32_t i = 0; i < rows.frames; ++i)
            rows.sumLeft[i] += rows.outLeft[i];
        if (rows.sumRight != nullptr) {
            for (int32_t i = 0; i < rows.frames; ++i)
                rows.sumRight[i] += outRight[i];
        }
    }
}
