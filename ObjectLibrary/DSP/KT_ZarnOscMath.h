#pragma once
/**
 * Numeric helpers of the oscillator core, called by every oscillator render, many of them once
 * per sample or once per four-sample control step.
 *
 * Pitch convention: the DSP code counts pitch in semitones on a scale where pitch 69 is 110 Hz
 * (`noteToFrequency`), two octaves below the MIDI convention of `KT_math::FrequencyToNote`
 * (440 Hz is note 69); a frequency f therefore sits at pitch `KT_math::FrequencyToNote(f) + 24`.
 * The oscillator renders place a played key at pitch key + 12 (plus tunings), so MIDI note 69
 * sounds at about 220 Hz with every tuning at 0.
 *
 * Every step is single precision in the written operation order (the build keeps
 * -ffp-contract=off); the powers of two are assembled on the float's bits as in `KT_math`.
 * Nothing here checks ranges: callers keep exponents inside the float range. Conversions of
 * floats to integers go through the processor's truncation, so a NaN or huge phase still yields
 * an index inside its table instead of undefined behaviour.
 *
 * Thread contract: all functions are pure and callable from any thread, except
 * `oscDriftNoise`, which advances a random sequence: by default the process-wide
 * `KT_RandomSequence` (atomic, safe from every voice worker at once; a single thread draws in
 * exactly the order written below), or a caller's own sequence (one per voice or per test).
 */
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Math/KT_VF.h"

#include <cmath>
#include <cstdint>

/** 2^x: the nearest integer to x - 0.5 (ties to even) into the exponent, a cubic for the rest. */
inline float exp2Fast(float x)
{
    return KT_math::qvPow2f<KT_math::ExpLevel::Good>(x);
}

/** Frequency in Hz of a DSP pitch: 110 * 2^((pitch - 69) / 12); pitch 69 gives exactly 110. */
inline float noteToFrequency(const float& pitch)
{
    return exp2Fast((pitch - 69.0f) / 12.0f) * 110.0f;
}

/** About sin(2 pi x) for x in [-0.5, 0.5] (within 0.0011): a corrected parabola. */
inline float sineFromPhase(float x)
{
    const float y = (8.0f - 16.0f * std::fabs(x)) * x;
    return (std::fabs(y) * y - y) * 0.225f + y;
}

/** The processor's reciprocal estimate of x refined by one Newton step; lane 0 is 1 / x. */
inline VF reciprocal4(float x)
{
    const VF v(x);
    const VF r0 = rcpEstimate(v);
    return r0 - (r0 * v - VF(1.0f)) * r0;
}

/**
 * 2^x by the sixth-order Taylor polynomial of 2^|x| (no range reduction: meant for |x| up to
 * about 1), inverted by `reciprocal4` for negative x. A NaN argument returns the polynomial.
 */
inline float exp2Poly(float x)
{
    const float a = std::fabs(x);
    float p = 0.00015403530f * a + 0.0013333558f;
    p = p * a + 0.0096181286f;
    p = p * a + 0.055504110f;
    p = p * a + 0.24022651f;
    p = p * a + 0.69314718f;
    p = p * a + 1.0f;
    if (x < 0.0f)
        return reciprocal4(p).lane0();
    return p;
}

/** Number of samples of one wavetable level. */
inline constexpr int32_t kWavetableLength = 2048;

/**
 * Linear interpolation in a 2048-sample cycle at phase x (cycles), wrapping around the end, so
 * no guard sample is needed. The index is the truncation of x * 2048 masked to 11 bits; a phase
 * that is not a number, or too large for 32 bits, reads index 0 (and yields a NaN or a value of
 * that sample), never outside the table.
 */
inline float readWavetable2048(const float* table, float x)
{
    const float y = x * 2048.0f;
    const int32_t i = truncateToInt(VF(y))[0];
    const float f = y - static_cast<float>(i);
    const uint32_t i0 = static_cast<uint32_t>(i) & 2047u;
    const uint32_t i1 = (static_cast<uint32_t>(i) + 1u) & 2047u;
    return (1.0f - f) * table[i0] + f * table[i1];
}

/** The rising saw of the saw mipmap family: 2x - 1, offset by 2^-12 to centre it on zero. */
inline float sawFromPhase(float x)
{
    return (x + x - 1.0f) + 0.000244140625f;
}

/** The triangle of the triangle mipmap family: -1 at phase 0, +1 at phase 0.5. */
inline float triangleFromPhase(float x)
{
    const float t = 4.0f * x;
    return x < 0.5f ? t - 1.0f : 3.0f - t;
}

/** Number of random walkers of the drift source (`driftValues` of a voice). */
inline constexpr int32_t kNumDriftValues = 5;

/**
 * The slow pitch drift of an oscillator: five sample-and-hold walkers, uniform in +-0.1 * scale,
 * renewed with falling probabilities (on average every 1.1, 4.3, 15.7, 67.7 and 505 calls). One
 * draw u decides which walkers renew; each renewal takes one more draw, walker 0 first. Returns
 * the sum of the walkers. `drawUnit` yields numbers in [0, 1).
 */
template <typename DrawUnit> inline float oscDriftNoise(float* values, DrawUnit&& drawUnit)
{
    static constexpr float kProbability[kNumDriftValues]
        = { 0.91578f, 0.23378f, 0.06378f, 0.01478f, 0.00198f };
    static constexpr float kScale[kNumDriftValues] = { 3.4006f, 3.087f, 2.597f, 2.9694f, 3.8024f };
    const float u = drawUnit();
    for (int32_t k = 0; k < kNumDriftValues; ++k) {
        if (u < kProbability[k]) {
            const float r = drawUnit();
            values[k] = ((r + r) - 1.0f) * kScale[k] * 0.1f;
        }
    }
    return (((values[1] + values[0]) + values[2]) + values[3]) + values[4];
}

/** `oscDriftNoise` on the process-wide random sequence. Audio thread or voice worker. */
inline float oscDriftNoise(float* values)
{
    return oscDriftNoise(values, [] { return KT_RandomSequence::drawSharedUnit(); });
}
