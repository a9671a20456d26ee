#pragma once
/**
 * Wave preparation and voice set-up of the analog oscillator models (Dual VCO, Dual VCO Eco,
 * Triple VCO).
 *
 * The renders prepare their waves on a restart (a switch to the render or a pending clear) and
 * once per four-sample control step, the per-step call on a scratch copy of the wave state; on a
 * restart they then set the voice up, so that the pulses start in the state their phase implies
 * and the DC blocker starts where the waveform's mean would have taken it:
 * - `prepareDualVcoWaves` / `setupDualVcoVoice`: the Dual VCO renders;
 * - `prepareEcoWaves` / `setupEcoVoice`: the Dual VCO Eco renders;
 * - `setupTripleVcoVoice`: the Triple VCO renders, after they have written the three segment
 *   records into `extraValues`.
 *
 * Triple VCO segment record of oscillator i (10 floats at `extraValues[10 i]`): breakpoints
 * b[0..2], values v[0..2], slopes s[0..2], segment count n; segment k runs from b[k] to b[k + 1]
 * with the value v[k] + (x - b[k]) s[k]. A record holds at most two segments: a count outside
 * 0..2 (or not a number) is limited to that range, so no read leaves the record.
 *
 * The preparations read the shared wavetable sets (`KT_ZarnWavetables`), which exist while any
 * oscillator module exists; without them the table pointers stay null.
 *
 * Thread contract: audio thread or voice worker, on one voice's state; the tables are only read.
 */
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

struct KT_RenderIO;

/** Floats of one Triple VCO segment record inside `extraValues`. */
inline constexpr int32_t kTripleVcoSegmentRecord = 10;

/**
 * Dual VCO: thresholds (shape + 0.005 limited to 0..1; lane 1 follows lane 0 while PWM2 is on,
 * else 0.504), the ten equal-weight mixing coefficients of both oscillators (0 for an oscillator
 * with every wave off) and the triangle levels for the increments (factor 2).
 */
void prepareDualVcoWaves(KT_RenderIO* io, const KT_ZarnOscParams* params, const float* shape,
    KT_ZarnOscWaveState* waves);

/**
 * Dual VCO restart: previous widths = thresholds, the pulse means preset into the DC blocker
 * (weighted by the crossfade gains of `level` lane 3), pulse states from phase against threshold.
 */
void setupDualVcoVoice(KT_RenderIO* io, KT_ZarnOscVoice* voice, const KT_ZarnOscWaveState* waves,
    const KT_ZarnOscParams* params);

/**
 * Dual VCO Eco: thresholds (0.505 shape + 0.495 limited to 0.495..1; lane 2 0.905 for EcoWave2 3,
 * else 0.498; lane 3 0), the three wave indices and, for EcoWave1 1, the capped-triangle level
 * for increment lane 0 (factor 1); otherwise the table pointers are left alone.
 */
void prepareEcoWaves(KT_RenderIO* io, const KT_ZarnOscParams* params, const float* shape,
    KT_ZarnOscWaveState* waves);

/**
 * Dual VCO Eco restart: the pulse mean preset into the DC blocker when wave 1 is the pulse
 * (index 2), pulse states from phase lanes 0 and 2 against thresholds 0 and 2.
 */
void setupEcoVoice(KT_RenderIO* io, KT_ZarnOscVoice* voice, const KT_ZarnOscWaveState* waves,
    const KT_ZarnOscParams* params);

/**
 * Triple VCO restart: each oscillator's value and slope at its phase (-1 and -1 when no segment
 * holds the phase), and each waveform's mean, weighted by `level`, taken off the DC blocker.
 */
void setupTripleVcoVoice(KT_RenderIO* io, KT_ZarnOscVoice* voice, const KT_ZarnOscWaveState* waves,
    const KT_ZarnOscParams* params);
