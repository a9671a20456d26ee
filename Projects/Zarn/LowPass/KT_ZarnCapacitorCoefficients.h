#pragma once
/**
 * `KT_ZarnCapacitorCoefficients`: what the two one-capacitor internal low-pass cores share: their
 * coefficient function and the capacitor's companion conductance.
 *
 * For a cutoff F (Hz, already divided by the oversampling factor) and the host rate fs: c0 =
 * 20 F (the resistor core's charging resistance in ohms) and c1 = 2 F / fs (ten times it is the
 * diode core's bias in volts); count 2. The resonance plays no part.
 *
 * Thread contract: pure; any thread.
 */
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"

#include <cstdint>

struct KT_ZarnCapacitorCoefficients {
    static constexpr int32_t kCount = 2;
    /** The load resistance to ground, ohms. */
    static constexpr float kLoad = 100000.0f;

    static void compute(KT_FilterCoeffs& out, float frequency, float sampleRate)
    {
        out.c[0] = 20.0f * frequency;
        out.c[1] = 2.0f * frequency / sampleRate;
        out.count = kCount;
    }

    /** The capacitor's trapezoidal conductance G = fs x 1e-7, formed in double precision. */
    static float conductance(float sampleRate)
    {
        return static_cast<float>(static_cast<double>(sampleRate) * 1e-7);
    }
};
