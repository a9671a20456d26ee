#pragma once
/**
 * `KT_ZarnOscDco`: the DCO model behind `KT_ZarnOsc::processDco`, on the analog render frame
 * (`KT_AnalogOscFrame`) at twice the host rate.
 *
 * A digitally controlled oscillator: the master frequency is a fixed clock divided by a whole
 * counter N, so pitch moves in the counter's steps (a pitch change that leaves N alone leaves the
 * frequency alone). One master phase (phase lane 0, copied into every lane after each sample)
 * drives the sub oscillator, a saw and a pulse at twice the master rate and, for SawShape 3, a
 * gate at four times it (`renderDcoSample`, KT_DcoSample.h). Row b carries the DC-blocked mix,
 * row b + 1 the same mix before the DC blocker (with its DC offset and noise).
 *
 * Control record: thresholds `shape` = clamp((s + 1.005) / 2, 0.5, 0.99); extra value 0 the pulse
 * threshold tp (0.5 for PulseShape 1, 0.75 for 2, else threshold 0), extra value 1 the gate
 * threshold tq = 2 threshold0 - 1; `table1` the saw's shape table and `table2` the sub's, both at
 * the band-limited level that suits twice the master increment.
 *
 * Thread contract: audio thread or voice worker (through the frame); the helpers are pure apart
 * from the voice they are handed.
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

struct KT_BlepTable;

struct KT_ZarnOscDco : KT_AnalogOscModel {
    static constexpr int32_t kOversampling = 2;
    static constexpr int32_t kPreRollSubBlocks = 4;
    static constexpr double kDcBlockerK = 12.5;

    /** The counter's clock: the master frequency is (kClock >> range) / N Hz. */
    static constexpr int32_t kClock = 7611240;

    /** The counter N for DSP pitch p0 (a whole number, kept as a float) and its octave range. */
    struct Counter {
        float divider;
        int32_t range;
    };

    /**
     * Range r = 3 below d = p0 - 112 < -52, 2 up to d = 8, else 1; N = trunc(115810
     * noteToFrequency(-40) / noteToFrequency((12 r + d) 1.0009981)).
     */
    static Counter dcoCounter(float pitch0);

    /**
     * Lane 0: ((kClock >> r) / N) x (1 / fs) x (1 / oversampling), lanes 1..3 the last two factors
     * alone (not played). An N of 0 gives an infinite increment, which the frame limits.
     */
    static VF computeDcoIncrements(VF pitch, float sampleTime, int32_t oversampling);

    /** Thresholds, tp, tq and the shape tables for a record whose increments are set. */
    static void updateDcoControls(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control);

    /**
     * The clear step: previous thresholds, the start-up DC of the chosen shapes preset into the
     * DC blocker's y1, and the edge states from the phase vector (sub polarity from lane 2, sub
     * half from lane 1, pulse and gate from lane 0).
     */
    static void resetDcoVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice,
        const KT_ZarnOscWaveState& control, const KT_ZarnOscParams& params);

    /** One render sample: `renderDcoSample` on lane 0, then every phase lane follows it. */
    static void processDcoSample(KT_AnalogOscSample& sample);

    // ---- the frame's hooks --------------------------------------------------------------------
    /** {Vol1, Vol2, Vol3} / 100 and the noise level min((nm + Noise)^2 / 10000, 2), all 0..1. */
    static VF levelTarget(const KT_ZarnOscParams& params, float noiseModulation);
    /** {r(PWMSrc) PWMDpt, r(Sh1Src) Sh1Dpt {SM1On, SM2On, SM3On}} / 100 for the step's rows. */
    static VF shapeModulation(
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step);
    static VF increments(VF pitch, float sampleTime, int32_t oversampling)
    {
        return computeDcoIncrements(pitch, sampleTime, oversampling);
    }
    static void controlUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control)
    {
        updateDcoControls(io, params, shape, control);
    }
    static void clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params)
    {
        resetDcoVoice(io, voice, control, params);
    }
    static void renderSample(KT_AnalogOscSample& sample) { processDcoSample(sample); }
};
