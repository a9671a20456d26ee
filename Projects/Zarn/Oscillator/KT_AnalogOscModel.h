#pragma once
/**
 * `KT_AnalogOscModel`: what the analog oscillator render frame (`KT_AnalogOscFrame`) asks of a
 * model, with the frame's defaults; and `KT_AnalogOscSample`, the record of one call of a
 * model's per-sample core. A model derives from `KT_AnalogOscModel` and hides the members it
 * does differently (see KT_AnalogOscFrame.h for the complete list).
 *
 * Thread contract: pure functions of their arguments; audio thread or voice worker.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include <cstdint>

struct KT_BlepTable;
struct KT_RenderIO;
struct KT_ZarnGlobalSettings;
class KT_OscModRows;

/**
 * The correction tables of a model's render rate (`kOversampling`), resolved by the frame once
 * per render call; null for a model that reads none.
 */
struct KT_AnalogOscTables {
    const KT_BlepTable* step = nullptr;
    const KT_BlepTable* ramp = nullptr;
};

/** What the per-sample core of a model gets and gives back. */
struct KT_AnalogOscSample {
    KT_ZarnOscVoice& voice;
    const KT_ZarnOscParams& params;
    /** The current (ramped) control record, `voice.waveState`. */
    KT_ZarnOscWaveState& control;
    /** The step and ramp residuals of the model's rate (both set for a model that reads them). */
    const KT_BlepTable* step;
    const KT_BlepTable* ramp;
    /** This render sample's noise value. */
    float noise;
    /** Out: the model's mix, before the DC blocker. */
    float mix;
    /** Out: the signal of row b + 1. */
    float second;
};

/** The frame's defaults for a model; a model hides the members it does differently. */
struct KT_AnalogOscModel {
    static constexpr int32_t kOversampling = 1;
    static constexpr int32_t kPreRollSubBlocks = 8;
    static constexpr double kDcBlockerK = 0.0;
    /** The core reads the step and ramp residuals of its rate (the frame resolves them). */
    static constexpr bool kUsesCorrectionTables = true;

    /**
     * {PW / 100, (Shape1 - 1) / 8, (Shape2 - 1) / 8, (Shape3 - 1) / 8} plus 0.06 x the voice's
     * pulse-width spread in every lane.
     */
    static VF shapeTarget(
        const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice);
    /**
     * Levels, each limited to 0..1, nm = noise-modulation row value x NoisDpt: {Vol1 / 100,
     * Vol2 / 100, min((nm + Noise)^2 x 0.0001, 2), (nm + OscMix) / 100}.
     */
    static VF levelTarget(const KT_ZarnOscParams& params, float noiseModulation);
    /** A = TM1Dpt in every lane, B = TM2Dpt in every lane. */
    static void tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b);
    /** No shape modulation. */
    static VF shapeModulation(
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step);
    /**
     * The shape modulation of the models that offer it plainly: {r(PWMSrc) PWMDpt,
     * r(Sh1Src) Sh1Dpt {SM1On, SM2On, SM3On}} / 100 for the step's rows.
     */
    static VF pulseShapeModulation(
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step);
    /**
     * {noteToFrequency(p0), noteToFrequency(p1), noteToFrequency(p2), 0} x (1 / fs) x
     * (1 / oversampling), the last factor as `reciprocal4` forms it.
     */
    static VF increments(VF pitch, float sampleTime, int32_t oversampling);
    /**
     * The call's noise row at the host rate, one value per output frame: 4 u - 2 BpNoise with u
     * drawn from the shared random sequence (values in [0, 4), or [-2, 2) with BpNoise on).
     */
    static void drawNoise(
        float* noise, int32_t frames, const KT_ZarnOscParams& params, KT_ZarnOscVoice& voice);
    /** Nothing to set up at a clear. */
    static void clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params);
    /**
     * Before the call's first control step (after a clear and its pre-roll), with the levels'
     * and the FM amount's steps per render sample (their start values are the voice's): what
     * the model leaves out in this call. Nothing to leave out.
     */
    static void beginCall(
        KT_ZarnOscVoice&, VF /*levelStep*/, float /*fmStep*/, const KT_AnalogOscTables& /*tables*/)
    {
    }
    /** At the start of every control step, before the record ramps: nothing to do. */
    static void stepStarts(KT_ZarnOscVoice&) { }
    /** After a control step's last render sample, before the record takes its end: nothing. */
    static void stepEnds(KT_ZarnOscVoice&) { }
    /** Whether the state the model keeps beside the frame's is finite: nothing to check. */
    static bool stateFinite(const KT_ZarnOscVoice&) { return true; }
    /** Repairs that state when the frame found the voice not finite: nothing to repair. */
    static void repairState(KT_ZarnOscVoice&) { }
};
