#pragma once
/**
 * `KT_ZarnOscTripleVco<TuneModulation, Sync2, Sync3>`: the Triple VCO model on the analog
 * render frame, behind the eight instances of `KT_ZarnOsc::processTripleVco`.
 *
 * Three oscillators with breakpoint waveforms (`KT_TripleVcoCore`): rising saw, triangle,
 * falling saw, square and narrowing pulse as the shape moves from 0 to 1. Oscillators 2 and 3
 * follow oscillator 1's delayed output in exponential FM and may be hard-synced to its wrap.
 * Row b carries the DC-blocked mix of the three (Vol1..3) and the noise; row b + 1 oscillator
 * 1's signal alone.
 *
 * Without tune modulation the core runs at the host rate; with it (any of TM1On..TM3On on)
 * the core runs at four times the rate with the factor-4 correction tables, so that fast
 * exponential pitch modulation stays clean. Both pre-roll 128 render samples after a clear.
 *
 * Rings: oscillator 1 uses ring 1 (`subRing`), oscillator 2 ring 2 (`sawRing`), oscillator 3
 * ring 4 (`pulseRing`); ring 3 (`gateRing`) keeps oscillator 1's history while it is unheard.
 *
 * Oscillators nobody hears (with the module's `KT_OSCSKIP_Unheard`) are left out; each call
 * decides from the levels and the FM amount at its start and their ramps, and every sample
 * comes out as the full render gives it:
 * - A slave whose level is 0 throughout adds nothing to its ring (its corrections are weighted
 *   by its level): it only advances its phase (through the walk without corrections when a
 *   sync restarts it) and reads its ring out; its value and slope follow from its list at each
 *   control step's end.
 * - Oscillator 1's ring is not weighted: what it adds now is heard up to 255 samples later,
 *   once its level, the FM amount or row b + 1 needs it. It is left out while its level and the
 *   FM amount are 0 throughout and nothing reads row b + 1 (`KT_OSCSKIP_SecondRowUnread`):
 *   only its phase advances (its wrap still drives the syncs), row b + 1 carries 0 (which its
 *   decimator remembers at four times the rate), its ring and value stay as they were, and
 *   each control step's start (phase, increment, shape) goes into a history of 256 render
 *   samples. When it is needed again, the call replays those samples through the walk, with
 *   the record's ramps formed exactly as the frame forms them, and reads the ring out as the
 *   render does: after a longer silence the last 256 samples are all that is still heard, and
 *   after one sample the value and slope follow from the list and the phase alone.
 * - Without FM, a finite oscillator 1 scales the slaves' increments by exactly 1.
 *
 * Thread contract: audio thread or voice worker (through the frame).
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

template <bool TuneModulation, bool Sync2, bool Sync3>
struct KT_ZarnOscTripleVco : KT_AnalogOscModel {
    static constexpr int32_t kOversampling = TuneModulation ? 4 : 1;
    /** 128 render samples, the correction rings' delay. */
    static constexpr int32_t kPreRollSubBlocks = TuneModulation ? 2 : 8;
    /** R = 1 - k / fs per render sample: the same corner in both families. */
    static constexpr double kDcBlockerK = TuneModulation ? 22.5 : 90.0;
    /** The most an FM-scaled increment of oscillators 2 and 3 may reach. */
    static constexpr float kMaxModulatedIncrement = 0.49f;
    /** Render samples per control step (the frame's). */
    static constexpr int32_t kSamplesPerStep = 4 * kOversampling;
    /** Control steps of oscillator 1's history: the 256 render samples a ring reaches. */
    static constexpr int32_t kHistorySteps = 256 / kSamplesPerStep;

    /** The frame's shape base, with every lane of at least 0.75 scaled by 0.9975. */
    static VF shapeTarget(
        const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice);
    /** {Vol1, Vol2, Vol3} / 100 and ((Noise + nm) / 100)^2, each limited to 0..1. */
    static VF levelTarget(const KT_ZarnOscParams& params, float noiseModulation);
    /** A = TM1Dpt x {TM1On, TM2On, TM3On, 0}; B = 0 (the second slot has no effect here). */
    static void tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b);
    /** {PWMDpt r(PWMSrc), Sh1Dpt SM1On r(Sh1Src), Sh1Dpt SM2On r, Sh1Dpt SM3On r} / 100. */
    static VF shapeModulation(
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step);
    /** Shape limited to 0..1; the three segment lists of lanes 1..3 as the 30 extra values. */
    static void controlUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control);
    /**
     * `controlUpdate` for a control step's new record, `next` a copy of the step before's (whose
     * lists were built from its shapes): only the lists whose shape changed are built anew.
     * True: every list was kept (the extra values are the step before's, bit for bit).
     */
    static bool stepUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& next);
    /** White (4u - 2 BpNoise) or, with the latched colour 1, coloured noise. */
    static void drawNoise(
        float* noise, int32_t frames, const KT_ZarnOscParams& params, KT_ZarnOscVoice& voice);
    /** Each oscillator's value and slope at its phase; the waveforms' mean into the DC blocker. */
    static void clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params);
    /**
     * Which oscillators the call leaves out and whether it runs without FM; replays oscillator
     * 1 when it is needed again.
     */
    static void beginCall(
        KT_ZarnOscVoice& voice, VF levelStep, float fmStep, const KT_AnalogOscTables& tables);
    /** Records oscillator 1's step start while it is left out. */
    static void stepStarts(KT_ZarnOscVoice& voice);
    /** The value and slope of the slaves left out, from their lists as the step ends. */
    static void stepEnds(KT_ZarnOscVoice& voice);
    /** One render sample of the three oscillators, FM, sync and noise. */
    static void renderSample(KT_AnalogOscSample& sample);

private:
    /**
     * The record for `shape`; with `keepUnchanged`, the lists of unchanged shapes stay (true:
     * all of them stayed).
     */
    static bool updateRecord(VF shape, KT_ZarnOscWaveState& control, bool keepUnchanged);
    /** Oscillator 1's samples since it was left out (at most `kHistorySteps` steps). */
    static void replayOscillator1(KT_ZarnOscVoice& voice, const KT_AnalogOscTables& tables);
};
