#pragma once
/**
 * `KT_DenormalGuard`: flush-to-zero and denormals-are-zero on the calling thread for the guard's
 * scope; the thread's previous mode comes back when the guard goes out of scope.
 *
 * Decaying feedback (reverb tanks, delay lines, filter and resampler states after the input has
 * gone silent) would otherwise shrink into subnormal floats, which the processor computes on far
 * more slowly than on ordinary ones: an idle tail would cost more than the sound before it.
 * Under the guard, results that would be subnormal are 0 and subnormal operands count as 0;
 * arithmetic on ordinary values that gives ordinary values is unchanged, so only signals already
 * below the smallest ordinary float (about 1.2e-38, some 760 dB down) come out differently.
 *
 * Every thread that renders holds one around its render: the audio thread for the whole render
 * call (`KT_AudioMan::render`), a voice worker for each voice render. Guards nest: an inner guard
 * finds the mode already set and restores it unchanged.
 *
 * Thread contract: the mode is per thread; a guard belongs to the thread that made it (any
 * thread) and must end on it. A thread started inside a guard starts with the mode on.
 */
#include <cstdint>

class KT_DenormalGuard {
public:
    /** Saves the thread's mode and turns flush-to-zero and denormals-are-zero on. */
    KT_DenormalGuard();
    /** Restores the mode saved by the constructor. */
    ~KT_DenormalGuard();
    KT_DenormalGuard(const KT_DenormalGuard&) = delete;
    KT_DenormalGuard& operator=(const KT_DenormalGuard&) = delete;

    /** True while both flush-to-zero and denormals-are-zero are on for the calling thread. */
    static bool isFlushing();

private:
    uint32_t mSaved;
};
