#pragma once
/**
 * `KT_ZarnHPFRender`: what the high-pass voice renders share: the check of a call's arguments,
 * the rows of the call, the owner and note-start handling that decides a clear, the one-pole
 * coefficient pair and the rate-limited diagnostics.
 *
 * A render starts with `open`, which refuses a call it cannot serve (no voice, no parameter block,
 * rows outside the record) and silences the output when the settings block is missing (a render
 * must never throw into the voice circuit). `settle` then does the per-call bookkeeping: another
 * render ran on the voice last (logged when nobody asked for the clear), a pending request, or a
 * note start under the Transient Mode "vcf reset" or "osc reset" all make the voice clear.
 *
 * Diagnostics go through the real-time log queue, each call site at most once per drain.
 *
 * Thread contract: everything here runs inside a render call, on the audio thread or a voice
 * worker, on that call's voice only; no allocation, no lock.
 */
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace KT_ZarnHPFRender {

/** Frames of one sub-block and of one full call. */
constexpr int32_t kSubBlockFrames = 16;
constexpr int32_t kRowFrames = 64;

/** Rate limits of the diagnostics, one per message. */
struct Limiters {
    KT_RTLog::Limiter needsClear;
    KT_RTLog::Limiter nan;
    KT_RTLog::Limiter high;
    KT_RTLog::Limiter settings;
    KT_RTLog::Limiter badCall;
    KT_RTLog::Limiter state;
};
/** The process-wide limiters of the high-pass renders. */
Limiters& limiters();

/** One render call, checked. */
struct Call {
    int32_t first = 0;
    int32_t count = 0; ///< sub-blocks
    int32_t frames = 0; ///< 16 x count
    KT_ZarnHPFVoice* voice = nullptr;
    const KT_ZarnHPFParams* params = nullptr;
    const KT_ZarnGlobalSettings* settings = nullptr;
    KT_RenderIO* io = nullptr;
    KT_ProcessFrame* frame = nullptr;
    const float* inLeft = nullptr;
    const float* inRight = nullptr; ///< the left row again when the record has no right row
    float* outLeft = nullptr;
    float* outRight = nullptr; ///< null when the record has no right row
};

/** Zeroes the call's frames of the output rows (those the record has). */
inline void silence(const Call& call)
{
    if (call.outLeft != nullptr)
        std::memset(call.outLeft, 0, sizeof(float) * size_t(call.frames));
    if (call.outRight != nullptr)
        std::memset(call.outRight, 0, sizeof(float) * size_t(call.frames));
}

/**
 * Checks the arguments and fills `call`. False when the call must not render: the arguments are
 * unusable (nothing written, the voice marked for a clear when there is one) or, with
 * `needSettings`, the settings block is missing (the output rows are silenced).
 */
inline bool open(Call& call, const int32_t* firstSubBlock, const int32_t* numSubBlocks,
    KT_ProcessFrame* frame, KT_RenderIO* io, bool needSettings)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return false;
    call.first = *firstSubBlock;
    call.count = *numSubBlocks;
    call.frames = kSubBlockFrames * call.count;
    call.voice = static_cast<KT_ZarnHPFVoice*>(frame->myData);
    call.params = static_cast<const KT_ZarnHPFParams*>(frame->myParams);
    call.io = io;
    call.frame = frame;
    const int32_t in = frame->inputBus;
    const int32_t out = frame->outputBus;
    if (call.voice == nullptr || call.params == nullptr || io->mAudioRows == nullptr
        || call.first < 0 || call.count < 1 || call.first + call.count > 4 || in >= io->mNumBuses
        || out >= io->mNumBuses) {
        KT_RTLog::postLimited(limiters().badCall,
            "KT_ZarnHPF: render call it cannot serve (first sub-block %d, count %d)", call.first,
            call.count);
        if (call.voice != nullptr)
            call.voice->needsClear = 1;
        return false;
    }
    const int32_t offset = kSubBlockFrames * call.first;
    call.inLeft = io->mAudioRows + kRowFrames * in + offset;
    call.inRight = in + 1 < io->mNumBuses ? call.inLeft + kRowFrames : call.inLeft;
    call.outLeft = io->mAudioRows + kRowFrames * out + offset;
    call.outRight = out + 1 < io->mNumBuses ? call.outLeft + kRowFrames : nullptr;
    call.settings = call.params->settings;
    if (needSettings && call.settings == nullptr) {
        KT_RTLog::postLimited(limiters().settings,
            "KT_ZarnHPF: no settings block before the render; output silenced");
        call.voice->needsClear = 1;
        silence(call);
        return false;
    }
    return true;
}

/**
 * Owner check and note start; true when the voice must clear now. The request and the note
 * start are consumed and `self` becomes the voice's owner.
 */
inline bool settle(Call& call, KT_ProcessCallback self)
{
    KT_ZarnHPFVoice& voice = *call.voice;
    if (voice.lastRender != self && voice.needsClear == 0)
        KT_RTLog::postLimited(
            limiters().needsClear, "Needsclear was 0 - voice %d", int(call.frame->voiceIndex));
    bool clear = voice.beginRender(self);
    if (voice.noteStarted != 0) {
        if (call.settings != nullptr && call.settings->transientMode >= 2)
            clear = true;
        voice.noteStarted = 0;
    }
    return clear;
}

/** The rate-limited checks of one output value: NaN, and a magnitude above 10. */
inline void checkOutput(float y)
{
    if (y != y)
        KT_RTLog::postLimited(limiters().nan, "Zarn HPF produced NaN!");
    if (std::fabs(y) > 10.0f)
        KT_RTLog::postLimited(limiters().high, "Zarn HPF produced high Nr : %f", double(y));
}

/** The input and output gain targets of the smoothed renders: InGain and Vol, 12 dB down. */
inline float inGainTarget(const KT_ZarnHPFParams& params)
{
    return KT_math::dbToGainFast(params.InGain - 12.0f);
}
inline float outGainTarget(const KT_ZarnHPFParams& params)
{
    return KT_math::dbToGainFast(params.Vol - 12.0f);
}

/** Zeroes the up- and down-sampling stages (also those a render does not use). */
inline void clearResamplers(KT_ZarnHPFVoice& voice)
{
    voice.upStage1.clear();
    voice.upStage2.clear();
    voice.downStage1.clear();
    voice.downStage2.clear();
}

/** A cutoff note limited to the range the coefficient sets are good for, 30..150. */
inline float clampCutoffNote(float note)
{
    note = note > 150.0f ? 150.0f : note;
    return note < 30.0f ? 30.0f : note;
}

/**
 * The filter input of one frame: the left channel (channel mode 0) or the mean of both, plus a
 * tiny noise that keeps the loop out of denormals. `draw` is the frame's draw of the voice's
 * sequence in [0, 1) (`KT_RandomSequence::drawSharedUnitBlock` fetches a call's draws at once).
 */
inline float noisyInput(int32_t channelMode, float left, float right, float draw)
{
    const float noise = draw * 0.0005f;
    return channelMode == 0 ? noise + left : noise + (right + left) * 0.5f;
}

/** One-pole low-pass pair for a corner factor d: (d - 1) / (d + 1) and d / (d + 1). */
struct OnePole {
    float c0;
    float c1;
};
inline OnePole onePole(float d)
{
    return OnePole { (d - 1.0f) / (d + 1.0f), d / (d + 1.0f) };
}

/** True when every value is finite. */
inline bool allFinite(const float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

/**
 * After a call whose render found its own state not finite (`finite` false): such a state would
 * stay so forever, so the voice is cleared at its next call instead, and the history that a clear
 * keeps is zeroed.
 */
inline void guardState(Call& call, bool finite)
{
    if (finite)
        return;
    KT_ZarnHPFVoice& voice = *call.voice;
    KT_RTLog::postLimited(limiters().state, "KT_ZarnHPF: voice %d state not finite; cleared",
        int(call.frame->voiceIndex));
    voice.needsClear = 1;
    if (!allFinite(voice.feedbackHistory, 3))
        std::memset(voice.feedbackHistory, 0, sizeof(voice.feedbackHistory));
}

} // namespace KT_ZarnHPFRender
