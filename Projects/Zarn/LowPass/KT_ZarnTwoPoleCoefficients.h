#pragma once
/**
 * `KT_ZarnTwoPoleCoefficients`: the coefficient function that the two-pole internal low-pass
 * cores share. For a cutoff F (Hz, already divided by the oversampling factor), a resonance r
 * (0..1) and the host rate fs: c0 = F, c1 = r + 1, c2 = 3 r, c3 = F / fs, c4 = 2 r, count 5.
 * The cores read only c2 (loop gain) and c3 (integrator gain); the rest keeps the record's shape.
 *
 * Thread contract: pure; any thread.
 */
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"

#include <cstdint>

struct KT_ZarnTwoPoleCoefficients {
    static constexpr int32_t kCount = 5;

    static void compute(KT_FilterCoeffs& out, float frequency, float resonance, float sampleRate)
    {
        out.c[0] = frequency;
        out.c[1] = resonance + 1.0f;
        out.c[2] = 3.0f * resonance;
        out.c[3] = frequency / sampleRate;
        out.c[4] = 2.0f * resonance;
        out.count = kCount;
    }
};
