#pragma once
/**
 * `KT_ZarnWavetables`: the oscillator's process-wide band-limited wavetable sets, and the owner
 * of the build of the two mipmap families (`sawMipMap`, `triangleMipMap`, ObjectLibrary/KT_MipMap).
 *
 * Eight sets of ten levels each: level 0 is a 2048-sample source shape at full amplitude, level
 * k (1..9) is half that source band-limited to its harmonics 0..2^(10-k). The DCO reads the five
 * square sets, the Dual VCO the triangle and skewed triangle, the Dual VCO Eco the capped
 * triangle. A reader picks a level for its phase increment with `levelForIncrement` and reads it
 * with `readWavetable2048`.
 *
 * Lifetime: every oscillator module calls `acquire` in its constructor and `release` in its
 * destructor. The first `acquire` (no sets present) allocates and fills the eight sets and
 * rebuilds both mipmap families; the `release` that takes the count to 0 frees the sets. Both run
 * under one process-wide mutex, so oscillator modules constructed and destroyed on several
 * threads at once build the tables exactly once and never free them under a living module; the
 * tables are complete before `acquire` returns, so no render can see them half built. The
 * contents never depend on the FFT that builds them (a correcting legacy transform is
 * compensated), so every instance sees the same tables whichever instance came first.
 *
 * Thread contract: `acquire` / `release` on the thread that constructs or destroys an oscillator
 * module (engaging or UI thread), never on the audio thread; the set pointers and the level
 * rule are read by renders on any thread while at least one module exists.
 */
#include <cstdint>

class KT_Instance;
class KT_FFT;

class KT_ZarnWavetables {
public:
    static constexpr int32_t kNumLevels = 10;
    static constexpr int32_t kLevelLength = 2048;
    /** Floats of one set: ten levels and 16 floats of padding (81984 bytes). */
    static constexpr int32_t kSetFloats = kNumLevels * kLevelLength + 16;

    enum Set : int32_t {
        kSquareX1,
        kSquareX2,
        kSquareX4,
        kSquareX8,
        kSquareX2X8,
        kTriangle,
        kSkewTriangle,
        kCappedTriangle,
        kNumSets,
    };

    /**
     * Counts one oscillator module; builds the sets and the mipmap families with `fft` when no
     * sets exist. A failed allocation throws (the tracked allocator's assertion) and leaves
     * neither a count nor a partial set behind. Engaging thread.
     */
    static void acquire(KT_FFT& fft);
    /** `acquire` with the instance's FFT (a private one when `audioMan` is null). */
    static void acquire(KT_Instance* audioMan);
    /** Takes one module off the count; frees the sets when it reaches 0. Engaging/UI thread. */
    static void release();

    /** Number of counted modules. Any thread. */
    static int32_t getInstanceCount();
    /** Number of times the sets have been built in this process. Any thread. */
    static int32_t getBuildCount();

    /** A set (null while no module exists). Any thread. */
    static const float* get(Set set);
    /** Level k (0..9) of a set. Any thread, while a module exists. */
    static const float* getLevel(Set set, int32_t k) { return get(set) + kLevelLength * k; }

    /**
     * The level rule shared by the analog readers: for a phase increment q (cycles per sample)
     * and the reader's factor m, the lowest level 0..9 whose threshold 2^-11 * 2^level is not
     * below m q. Level 0 (the unfiltered source) is chosen only while m q <= 2^-11; a NaN
     * increment gives level 0. Any thread.
     */
    static int32_t levelForIncrement(float increment, float factor);

    /**
     * Fills levels 1..9 of one set from its level 0 with the FFT's legacy 2048-point transform.
     * Uses the FFT's work buffers: off the audio thread, by the FFT's owner.
     */
    static void buildBandLimitedTable(float* set, KT_FFT& fft);

    /** Writes level 0 of a set (2048 samples of its source shape). */
    static void writeSourceShape(Set set, float* level0);

    // The sets under the names the readers use (null while no module exists).
    static const float* squareTableX1;
    static const float* squareTableX2;
    static const float* squareTableX4;
    static const float* squareTableX8;
    static const float* squareTableX2X8;
    static const float* triangleTable;
    static const float* skewTriangleTable;
    static const float* cappedTriangleTable;

private:
    static void buildLocked(KT_FFT& fft);
    static void freeLocked();
};
