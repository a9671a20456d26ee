#pragma once
/**
 * Measures a `TwoPoleLinear` against its own `getResponse`: one second of a steady cosine
 * settles the filter, the next second's output is correlated with the cosine, and the complex
 * gain found is compared with the computed response. With N = the rate in whole samples and a
 * test frequency of whole hertz, the measured second holds whole periods from phase 0, so the
 * correlation is the filter's gain at that frequency.
 *
 * For checks and the self-test, not for render paths (it runs two seconds of samples).
 * Thread contract: pure, any thread.
 */
#include "ObjectLibrary/DSP/KT_TwoPoleLinear.h"

#include <cstdint>

struct TwoPoleScenario {
    int32_t type;
    float sampleRate;
    float cutoff;
    float q;
    float gain; ///< dB
    float testFrequency;
};

template <typename T> struct TwoPoleDeviation {
    T magnitudeDb; ///< measured minus computed, in dB
    T phase; ///< measured minus computed argument, radians
};

/**
 * Filter set from the scenario (g = tan(pi cutoff / fs), A = 10^(gain / 40)), driven with the
 * cosine; float filters measure in float, double filters in double.
 */
template <typename T, TwoPoleQuality Quality>
TwoPoleDeviation<T> measureTwoPoleScenario(const TwoPoleScenario& scenario);

/** |phase|, and a value above pi folded back by pi: a half-turn plus a small angle counts as
 * that small angle. */
template <typename T> T foldTwoPolePhase(T phase, T pi)
{
    T p = phase < T(0) ? -phase : phase;
    if (p > pi) {
        p = p - pi;
        p = p < T(0) ? -p : p;
    }
    return p;
}
