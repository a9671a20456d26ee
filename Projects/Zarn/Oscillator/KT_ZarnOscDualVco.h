#pragma once
/**
 * `KT_ZarnOscDualVco<Sync>`: the Dual VCO model on the analog render frame, behind
 * `KT_ZarnOsc::processDualVco<Sync2>` (one instance with hard sync, one without).
 *
 * Two oscillators per voice at four times the host rate. Oscillator 1 mixes triangle, saw, pulse
 * and noise, oscillator 2 sine, triangle, saw and pulse, each in equal parts of the waves switched
 * on (`prepareDualVcoWaves`). Oscillator 2 is exponentially frequency-modulated by oscillator 1's
 * band-limited signal and, in the sync instance, restarts at every wrap of oscillator 1 at the
 * fraction of a cycle reached since the wrap. `OscMix` crossfades the two with two quadratic gains;
 * "analog1" (`triSp` 1) saturates each through the cubic soft clipper. Row b carries the mix, row
 * b + 1 oscillator 1's signal plus 1.
 *
 * Edges: saw and pulse edges, and the jump of a sync, are corrected with the factor-4 step
 * residual through per-oscillator event lists (each weighted by minus half its jump, the sync's
 * too, so that the restart is band-limited like every other edge); the triangles come from
 * band-limited wavetables and the sine from `sineFromPhase`. The lists hold every edge one sample
 * can produce: three for oscillator 1 (threshold crossing, wrap, crossing after the wrap) and for
 * oscillator 2 without sync, five with sync (those three, the crossing after the restart, and the
 * sync jump). More than four in one oscillator and sample are reported, never dropped. A wrap
 * fraction outside 0..1 (or not a number, from a zero increment) is clamped before it moves
 * oscillator 2's phase or indexes the step table.
 *
 * Voice state: ring 1 (`subRing`) oscillator 1, ring 2 (`sawRing`) oscillator 2; pulse states
 * `pulseStateA` / `pulseStateB`; previous thresholds `previousWidthA` / `previousWidthB`.
 *
 * Thread contract: audio thread or voice worker (through the frame).
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

template <bool Sync> struct KT_ZarnOscDualVco : KT_AnalogOscModel {
    static constexpr int32_t kOversampling = 4;
    static constexpr int32_t kPreRollSubBlocks = 2;
    static constexpr double kDcBlockerK = 2.875;
    /** The most oscillator 2 may advance per render sample under frequency modulation. */
    static constexpr float kMaxModulatedIncrement = 0.125f;
    /** Edges one oscillator is expected to produce in one sample; more are reported. */
    static constexpr int32_t kExpectedEdges = 4;
    /** Room of the event lists: every edge a sample can produce. */
    static constexpr int32_t kOsc1Edges = 3;
    static constexpr int32_t kOsc2Edges = Sync ? 5 : 3;

    /** The frame's shape vector with every lane of 0.75 or more multiplied by 0.9975. */
    static VF shapeTarget(
        const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice);
    /** Tune-modulation weights A (row of TM1Src) and B (row of TM2Src) by `TMmode`. */
    static void tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b);
    /** {c(PWMSrc) PWMDpt, c(Sh1Src) Sh1Dpt SM1On, ... SM2On, ... SM3On} / 100. */
    static VF shapeModulation(
        const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step);
    /** `prepareDualVcoWaves`: thresholds, ten mixing coefficients, triangle levels. */
    static void controlUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control);
    /** `setupDualVcoVoice`: previous thresholds, pulse states and the DC preset of the pulses. */
    static void clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params);
    /** One render sample of both oscillators, the FM, the sync and the crossfade. */
    static void renderSample(KT_AnalogOscSample& sample);
};
