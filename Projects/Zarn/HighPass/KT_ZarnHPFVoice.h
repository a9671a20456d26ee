#pragma once
/**
 * The high-pass module's shared records: the parameter block every high-pass render reads and
 * the per-voice state every high-pass render works on.
 *
 * How the pieces work together:
 * - `KT_ZarnHPF` (the module "HPF: HPF", ObjectLibrary/KT_ZarnHPF.h) owns one
 *   `KT_ZarnHPFParams` block (the frame's `myParams`) and one `KT_ZarnHPFVoice` per voice (the
 *   frame's `myData`). Its selection returns one member of a render family (static member
 *   templates of the module) and marks every voice for a clear.
 * - `KT_ZarnPostHPF` (the module "PHPF: PostHPF") has no parameters of its own: its frame's
 *   `myParams` is this same `KT_ZarnHPFParams` block; it reads `PFreq` and `settings`.
 * - Every voice render starts with `KT_ZarnHPFVoice::beginRender`, which decides whether the
 *   voice clears (a pending request, or another render ran on it last) and records itself.
 *
 * Modulation rows: the selectors `FMSrc`, `KeySrc` and `delayModSource` come from presets and
 * other outside data, so a render reads the rows they name through `KT_OscModRows`, which reads
 * zeros for a row the record does not have.
 *
 * Channel modes (`channelMode`): 0 reads and writes the left rows; 1 reads the mean of left and
 * right and writes both rows; any other non-zero value reads the mean and writes the left row.
 *
 * Thread contract: the parameter block is written by the parameter manager and the module
 * (engaging thread or audio thread, under the instance's render lock) and only read by renders;
 * a voice block is touched by one render call at a time (audio thread or one voice worker); the
 * module writes `needsClear` and `noteStarted` from the thread that asks for its callback or
 * sends it voice events.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include <cstddef>
#include <cstdint>

struct KT_ZarnGlobalSettings;

// ---- parameter block -----------------------------------------------------------------------

/** Values of `Model`. */
enum KT_ZarnHPFModel : int32_t {
    KT_HPF_Feedback = 0,
    KT_HPF_Post = 1,
    KT_HPF_Pre = 2,
    KT_HPF_Bite = 3,
    /** Outside the parameter's range; selects the interpolated-delay render. */
    KT_HPF_Delay = 4,
};

/**
 * The high-pass parameters in memory order. Each comment names the parameter index that
 * `KT_ZarnHPF::getParameterPointer` maps to the field.
 */
struct KT_ZarnHPFParams {
    int32_t Model; ///< 0: 0 Feedback, 1 HPF post, 2 HPF pre, 3 HPF BITE (4: delay render)
    /** 13 and 14: undeclared modulation-row selectors, read only by the delay render. */
    int32_t delayModSource[2];
    float Freq; ///< 3: cutoff as a note number (30..150)
    int32_t PFreq; ///< 12: post high-pass corner selector (-1..3)
    float InGain; ///< 1: dB
    float Vol; ///< 2: dB
    float CL; ///< 4: patch value only
    float Offset; ///< 5: patch value only
    float Res; ///< 6: 0..100
    int32_t Rev; ///< 7: circuit revision 1 or 2
    int32_t FMSrc; ///< 10: modulation source index
    float FMDpt; ///< 11: semitones per unit of the modulation row
    int32_t KeySrc; ///< 8: modulation source index
    float KeyScl; ///< 9: 0..100
    /** The instrument's settings block; null until the module's first reset. */
    KT_ZarnGlobalSettings* settings;
    /** Copy of the module's channel mode (written by `setup`). */
    int32_t channelMode;
};
static_assert(offsetof(KT_ZarnHPFParams, settings) % 8 == 0, "pointer on its natural boundary");

// ---- per-voice state -----------------------------------------------------------------------

/** Frames of the work buffer: four sub-blocks of 16 frames at up to four-times oversampling. */
constexpr int32_t kZarnHPFWorkFrames = 256;
/** Length of the delay render's line. */
constexpr int32_t kZarnHPFDelayLength = 9600;
/** Tap slots of the delay render (at most six are used). */
constexpr int32_t kZarnHPFDelayTaps = 16;

/** The filter state in the shape of a coefficient record. */
struct alignas(16) KT_ZarnHPFFilterState {
    /** State values s0..s11. */
    float s[12];
    /** State values in use. */
    int32_t count;
    /** The feedback value of the last sample. */
    float feedback;
    /** The output value of the last sample. */
    float output;
};
static_assert(sizeof(KT_ZarnHPFFilterState) == sizeof(KT_FilterCoeffs),
    "the filter state keeps the shape of a coefficient record");

/** The delay render's area: the line with its write index, tap positions and directions. */
struct KT_ZarnHPFDelayArea {
    KT_ZarnDelayLine<kZarnHPFDelayLength> line;
    /** Positions in [0, 1]. */
    float tapPosition[kZarnHPFDelayTaps];
    /** Non-zero while a tap runs backwards. */
    uint8_t tapDirection[kZarnHPFDelayTaps];
};

/**
 * Per-voice state of every high-pass render. The module touches only `needsClear` and
 * `noteStarted`; everything else belongs to the renders, which clear the parts they use.
 */
struct alignas(16) KT_ZarnHPFVoice {
    /** One block at the render's rate, interleaved left/right. */
    alignas(16) float work[kZarnHPFWorkFrames][2];
    /** Up-sampler stages 1 and 2, then down-sampler stages 1 and 2. */
    KT_PolyphaseState upStage1;
    KT_PolyphaseState upStage2;
    KT_PolyphaseState downStage1;
    KT_PolyphaseState downStage2;
    /** The current, ramped coefficients. */
    alignas(16) KT_FilterCoeffs coefficients;
    /** The filter state. */
    KT_ZarnHPFFilterState filter;
    float smoothedCutoff; ///< note
    float smoothedResonance; ///< 0..1
    float smoothedInGain;
    float smoothedOutGain;
    int32_t needsClear;
    int32_t noteStarted;
    /** Feedback values of the last three samples, newest first. */
    float feedbackHistory[3];
    /** Solver state: bracket width, prediction correction, last prediction error. */
    float solverWidth;
    float solverCorrection;
    float solverError;
    /** The render that ran last on this voice. */
    KT_ProcessCallback lastRender;
    /** The delay render's area. */
    KT_ZarnHPFDelayArea delay;

    /**
     * Start of every render call that keeps an owner: true when the voice must clear (a pending
     * request, or another render ran on it last); then the request is taken back and `self`
     * recorded. Audio thread or voice worker.
     */
    bool beginRender(KT_ProcessCallback self)
    {
        const bool clear = needsClear != 0 || lastRender != self;
        needsClear = 0;
        lastRender = self;
        return clear;
    }
};
static_assert(sizeof(KT_ZarnHPFVoice) % 16 == 0, "voice blocks stay 16-byte aligned");
