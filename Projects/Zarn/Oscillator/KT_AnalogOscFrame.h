#pragma once
/**
 * `KT_AnalogOscFrame`: the render frame that every analog oscillator model (Triple VCO, Dual
 * VCO, DCO, Dual VCO Eco), the Digital model (KT_DigitalOscModel.h) and the fallback render
 * share.
 *
 * One call renders 16 n output frames of one voice (n = 1..4 sub-blocks) into the audio rows
 * b and b + 1 (b = the frame's output bus): row b the oscillator signal, row b + 1 a second
 * signal the model defines. The frame
 * 1. notices when the voice must clear (a pending request or another render ran on it last);
 * 2. builds the block targets (pitch base P, shape S, levels L, FM amount F) and ramps them
 *    linearly over the call's render samples;
 * 3. draws one drift value per call and computes, per control step of four output frames, the
 *    pitch vector and the phase increments (reusing the previous increments while the pitch
 *    vector is unchanged), limited to the host's Nyquist frequency;
 * 4. on a clear resets resamplers, DC blocker and rings, rebuilds the control record, lets the
 *    model set its edge states and pre-rolls 128 render samples (the delay of the rings);
 * 5. draws one noise value per output frame (interpolated to the render rate);
 * 6. per control step lets the model turn increments and shapes into a control record that
 *    ramps over the step, runs the model's per-sample core, removes DC and writes the outputs
 *    (decimated to the host rate when the model runs oversampled).
 *
 * A model is a struct of static members, normally derived from `KT_AnalogOscModel` (whose
 * members are the frame's defaults):
 * - `kOversampling` (1, 2 or 4), `kPreRollSubBlocks`, `kDcBlockerK` (R = 1 - k / fs),
 *   `kUsesCorrectionTables` (the core reads the step and ramp residuals of its rate);
 * - `shapeTarget`, `levelTarget`, `tuneWeights`, `shapeModulation`, `increments`, `drawNoise`:
 *   the block targets, the tune-modulation weights A and B, the per-step shape modulation, the
 *   pitch to increment conversion and the call's noise row;
 * - `controlUpdate(io, params, shape, control)`: writes thresholds, extra values and table
 *   pointers of a control record whose increments are set; optionally `stepUpdate` (same
 *   arguments) for a control step's record, given a copy of the step before's, where a model
 *   rebuilds only what changed (true: it kept every extra value, so the frame need not compare
 *   them again);
 * - `clearVoice(io, voice, control, params)`: the model's clear step (edge states, DC preset);
 * - `renderSample(KT_AnalogOscSample&)`: one render sample of the waveform core;
 * - `beginCall(voice, levelStep, fmStep, tables)`, `stepStarts(voice)`, `stepEnds(voice)`: the
 *   call's start (after the pre-roll) and each control step's start and end, where a model
 *   decides and keeps what it leaves out (work nobody hears);
 * - `stateFinite(voice)`, `repairState(voice)`: whether the state the model keeps beside the
 *   frame's is finite after a call, and its repair when the voice's state is not.
 *
 * The correction tables are resolved once per call (their real-time accessors never build) and
 * handed to every render sample as plain pointers.
 *
 * Robustness (the voice circuit must never see an exception, and no value that is not a number
 * may index a table or stay in the state): a render without the settings block or without its
 * correction tables, or one that meets a failed assertion or an exception below it, logs once,
 * writes silence for the call and requests a clear; increments that are not numbers are replaced by
 * the Nyquist limit before any use; a voice whose state goes non-finite is silenced for the call
 * and cleared at its next call. Diagnostics go through `KT_ZarnOscDiagnostics` (logged once per
 * kind).
 *
 * The template is defined in KT_AnalogOscFrameImpl.h, which only the source files of the
 * render families include; each family instantiates it explicitly.
 *
 * Thread contract: `render` runs on the audio thread or a voice worker, one call per voice at a
 * time; it touches only its voice's state and reads the parameter and settings blocks, the
 * modulation rows and the constant tables. Noise and drift draw from the process-wide
 * `KT_RandomSequence` (atomic; a single thread draws in the order described above).
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

#include <cstdint>

struct KT_RenderIO;

template <class Model> struct KT_AnalogOscFrame {
    /** Render samples per control step. */
    static constexpr int32_t kSamplesPerStep = 4 * Model::kOversampling;
    /** Phase increments are limited to the host's Nyquist frequency. */
    static constexpr float kIncrementLimit = 0.5f / static_cast<float>(Model::kOversampling);

    /**
     * One render call for the voice of `frame`; `self` is the callback the selection handed
     * out (kept in the voice as its last render). Never throws. Audio thread or voice worker.
     */
    static void render(KT_ProcessCallback self, int32_t* firstSubBlock, int32_t* numSubBlocks,
        KT_ProcessFrame* frame, KT_RenderIO* io) noexcept;

private:
    static void renderPass(KT_ProcessCallback self, int32_t first, int32_t n,
        KT_ProcessFrame& frame, KT_RenderIO& io, const KT_AnalogOscTables& tables);
};
