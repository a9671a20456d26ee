#pragma once
/**
 * `KT_BlepTable`: the band-limited step and ramp correction tables of the analog oscillator
 * renders (and of the anti-aliased Digital renders that smooth a saw edge).
 *
 * A render draws its saws and pulses naively and cancels the aliasing of every edge by adding
 * a tabulated residual around it: the difference between a band-limited step (or ramp) and the
 * ideal one. Each table covers 256 taps of one render sample, 128 phases per sample, stored tap
 * by tap (the value of tap a at phase k is `values[a * 128 + k]`); taps 0 to 254 are used. The
 * discontinuity lies between element 16383 (tap 127, phase 127) and element 16384 (tap 128,
 * phase 0); element i stands for the time (i + 0.5) / 128 - 128 samples after the edge.
 *
 * - Step residual, designed for an oversampling factor f (1, 2 or 4): a step from -1 to +1 whose
 *   band edge lies at 0.9 of the host rate's Nyquist frequency (0.45 / f cycles per render
 *   sample), minus the ideal step, tapered by a Blackman window of half-length 128 samples:
 *   R(t) = w(t) ((2 / pi) Si(2 pi 0.45 t / f) - sgn t). Exactly antisymmetric about the edge,
 *   about -+0.99297 (f = 1), -+0.99648 (f = 2), -+0.99824 (f = 4) at the two centre elements, and
 *   0 at both ends.
 * - Ramp residual: the correction for a kink of one unit of slope per sample, the running
 *   integral over samples of half the step residual (the residual of a unit step), times 1.1755:
 *   symmetric about the corner (0.13005 there for f = 1) and 0 at both ends.
 *
 * Each table is also kept phase by phase (`byPhase`): row k holds phase k of every tap (the
 * element of tap a at phase k is `byPhase[k * 256 + a]`), so that a correction, which reads one
 * phase (or two neighbouring ones) of all 255 taps, reads consecutive floats four at a time. The
 * rows run on past phase 127 into the next tap (row 128 is phase 0 of tap a + 1, row 129
 * phase 1), as the tap-major reads do; taps past the table read 0.
 *
 * The tables are process-wide constants, filled once (under a once flag) while the library
 * loads; `prepare` and the building accessors make sure of it (the first of them to run builds
 * them, whatever thread it is on, and every other caller waits until they are complete). The
 * oscillator module calls `prepare` again when it is constructed, so an instance never depends
 * on the load order alone. After that the tables are only read.
 *
 * Renders never build: they take the tables through the real-time twins
 * (`stepResidualRealTime`, `rampResidualRealTime`), which look at a flag and hand out the
 * record of a complete table, or null while the tables are not built. A render resolves its
 * tables once per call and walks plain pointers from there.
 *
 * Thread contract: `prepare` and the building accessors from any thread but the audio thread
 * and the voice workers (the build takes a few milliseconds and happens at load, before any
 * render); the real-time twins from any thread.
 */
#include <cstdint>

struct KT_BlepTable {
    static constexpr int32_t kHalfLength = 128;
    static constexpr int32_t kResolution = 128;
    static constexpr int32_t kTaps = 2 * kHalfLength;
    /** Taps that a correction touches: 2 x 128 - 1. */
    static constexpr int32_t kUsedTaps = kTaps - 1;
    static constexpr int32_t kSize = kTaps * kResolution;
    /** Rows of the phase-major copy: the 128 phases and the two that run into the next tap. */
    static constexpr int32_t kPhaseRows = kResolution + 2;
    static constexpr int32_t kPhaseSize = kPhaseRows * kTaps;

    /** Oversampling factor the table was designed for (1, 2 or 4). */
    int32_t oversampling;
    /** Taps on each side of the edge: 128. */
    int32_t halfLength;
    /** Phases per sample: 128. */
    int32_t resolution;
    int32_t reserved;
    /** kSize floats, tap-major. */
    const float* values;
    /** kPhaseSize floats, phase-major: the same elements, row k = phase k of taps 0..255. */
    const float* byPhase;

    /** Element of tap a at phase k. */
    float at(int32_t tap, int32_t phase) const { return values[tap * kResolution + phase]; }

    /** Builds every table unless it is built already. Engaging thread (or any thread at load). */
    static void prepare();

    /** The step residual for factor 1, 2 or 4 (any other factor gets factor 1's). */
    static const KT_BlepTable& stepResidual(int32_t oversampling);
    /** The ramp residual for factor 1, 2 or 4 (any other factor gets factor 1's). */
    static const KT_BlepTable& rampResidual(int32_t oversampling);
    /**
     * The DCO's step table: the step residual of factor 2 under a record whose leading field is
     * 2 (the rate the DCO runs at is twice the host rate).
     */
    static const KT_BlepTable& dcoBlepTable();

    /**
     * Real-time twin of `stepResidual`: the record for factor 1, 2 or 4 (any other factor gets
     * factor 1's), or null while the tables are not built. Never builds. Any thread.
     */
    static const KT_BlepTable* stepResidualRealTime(int32_t oversampling);
    /** Real-time twin of `rampResidual` (null while the tables are not built). Any thread. */
    static const KT_BlepTable* rampResidualRealTime(int32_t oversampling);
};

/** The step residual at the host rate (factor 1), as the Digital renders name it. Any thread. */
inline const float* blepResidualOs1()
{
    return KT_BlepTable::stepResidual(1).values;
}

/** The step residual at twice the host rate (factor 2). Any thread. */
inline const float* blepResidualOs2()
{
    return KT_BlepTable::stepResidual(2).values;
}
