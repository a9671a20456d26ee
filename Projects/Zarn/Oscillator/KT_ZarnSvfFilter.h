#pragma once
/**
 * Coefficients and the filter step of a Digital wave's state-variable filter (`KT_ZarnSvf`, one
 * per wave, run by one or two `KT_ZarnSvfStage`s).
 *
 * A render writes `shape` (0 low-pass, 1 high-pass), `cutoff` (relative to the Nyquist frequency
 * of the rate the filter runs at; keep it below 1) and `resonance` (0..1), then calls
 * `updateSvfCoefficients` once per control step; each sample runs `runSvfStage` on a stage. The
 * high-pass output x - k b - l is folded into the three weights, so one weighted sum serves
 * both shapes: shape 0 passes DC at unity gain, shape 1 blocks it.
 *
 * Thread contract: a record belongs to one voice; the functions run on the voice's render
 * thread (audio thread or voice worker). `updateSvfCoefficients` calls the library tangent and
 * logs only for an unknown shape.
 */
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

/** Clears the weights, sets the input scale to 1, damping k = 2 - 2 resonance, then the shape. */
void setFilterShape(KT_ZarnSvf& svf);

/**
 * `setFilterShape`, then g = tan(cutoff * pi / 2) and the step coefficients a1..a4, then folds
 * the high-pass weight into the others. Returns the new band weight.
 */
float updateSvfCoefficients(KT_ZarnSvf& svf);

/** One sample through a stage with the coefficients it points at; returns the filter output. */
inline float runSvfStage(KT_ZarnSvfStage& stage, float x)
{
    const KT_ZarnSvf& c = *stage.coefficients;
    const float t = (x + stage.previousInput) * c.inputScale - (stage.low + stage.low);
    const float band = t * c.a1 + stage.band * c.a3 + stage.band;
    const float low = t * c.a2 + stage.band * c.a4 + stage.low;
    stage.previousInput = x;
    stage.band = band;
    stage.low = low;
    return (x * c.inputWeight + c.lowWeight * low) + c.bandWeight * band;
}
