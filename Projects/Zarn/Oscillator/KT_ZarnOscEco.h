#pragma once
/**
 * `KT_ZarnOscEco<RingModPulse, Oversampling>`: the Dual VCO Eco model on the analog render frame,
 * behind `KT_ZarnOsc::processDualVcoEco` (plain or ring-modulation pulse, at 1x or 2x).
 *
 * The lightest analog model: oscillator 1 plays the inverted capped triangle (a band-limited
 * wavetable), a saw, a pulse of width `PW` or noise (`Wave1`); oscillator 2 a saw, a square or a
 * narrow pulse (`Wave2`), and from `Wave2` 3.5 on it ring-modulates: the mix's second term becomes
 * L1 (r + 1)(s2 / 2 - 1), with r oscillator 1's signal in the plain instances and, in the
 * ring-modulation pulse instances, a third pulse running on oscillator 1's phase with the width of
 * `Shape1`. Row b carries the negated mix through the DC blocker, row b + 1 oscillator 1's signal
 * plus 1.
 *
 * Saw and pulse edges are corrected at once into the oscillator's ring with the step residual of
 * the render's rate (rising edge, then wrap); a fraction outside 0..1 is clamped silently (a NaN,
 * from a zero increment, to 0) before it indexes the table. A wave index that is not a whole
 * number (while a change of `Wave1` or `Wave2` ramps over a control step) plays the noise value.
 *
 * Voice state: ring 1 (`subRing`) oscillator 1, ring 2 (`sawRing`) oscillator 2, ring 4
 * (`pulseRing`) the ring-modulation pulse; pulse states `pulseStateA` (oscillator 1),
 * `pulseStateB` (oscillator 2) and `modelState[kRingPulseState]` (the ring-modulation pulse,
 * which a clear leaves alone); phases lane 0 (oscillator 1) and lane 1 (oscillator 2).
 *
 * Thread contract: audio thread or voice worker (through the frame).
 */
#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

template <bool RingModPulse, int32_t Oversampling> struct KT_ZarnOscEco : KT_AnalogOscModel {
    static_assert(Oversampling == 1 || Oversampling == 2, "the Eco runs at 1x or 2x");
    static constexpr int32_t kOversampling = Oversampling;
    static constexpr int32_t kPreRollSubBlocks = 8 / Oversampling;
    static constexpr double kDcBlockerK = 11.5 / Oversampling;
    /** Where the ring-modulation pulse keeps its state in `modelState`. */
    static constexpr int32_t kRingPulseState = 0;

    /** Levels limited to 0..1: {(nm + Vol1) / 100, Vol2 / 100, 0, 0}. */
    static VF levelTarget(const KT_ZarnOscParams& params, float noiseModulation);
    /** `prepareEcoWaves`: thresholds, the three wave indices and the triangle level. */
    static void controlUpdate(
        KT_RenderIO* io, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control);
    /**
     * `setupEcoVoice` (pulse states from phase against threshold; the DC preset of oscillator
     * 1's pulse), with oscillator 2's state taken from its own phase, lane 1.
     */
    static void clearVoice(KT_RenderIO* io, KT_ZarnOscVoice& voice, KT_ZarnOscWaveState& control,
        const KT_ZarnOscParams& params);
    /** One render sample: both oscillators, the ring-modulation pulse, the mix. */
    static void renderSample(KT_AnalogOscSample& sample);
};
