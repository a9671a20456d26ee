#pragma once
/**
 * `KT_SampleDelay`: a ring buffer of float samples whose slot count `max` is a power of two; the
 * index mask `mask` (2^k - 1, below `max`) picks the slot, so the ring can run shorter than its
 * memory. Used for the latency-compensated bypass of the audio manager and for the delay lines
 * of the effects.
 *
 * The sample operations are inline; `set`, the constructors and the destructor live in the
 * source file. Nothing but the owning constructor allocates.
 *
 * Thread contract: construction and destruction on the UI thread; the sample operations and
 * `set` (with valid arguments, which then neither logs nor throws) on the audio thread of the
 * owning instance.
 */
#include <cstdint>

/** True for 1, 2, 4, ...: a non-zero x with ((x - 1) xor x) = 2x - 1. */
constexpr bool isPower2(int32_t x)
{
    const int64_t v = x;
    return v > 0 && (((v - 1) ^ v) == 2 * v - 1);
}

/** True for 0, 1, 3, 7, ...: m of the form 2^k - 1, ((m + 1) xor m) = 2m + 1. */
constexpr bool isBitMask(int32_t m)
{
    const int64_t v = m;
    return v >= 0 && (((v + 1) ^ v) == 2 * v + 1);
}

class KT_SampleDelay {
public:
    /** Owning form: a zeroed ring of inMax floats (a power of two, else the assertion fails). */
    explicit KT_SampleDelay(int32_t inMax);
    /** Lent form: uses the caller's buffer of at least inMax floats (zeroed here). */
    KT_SampleDelay(int32_t inMax, float* lentBuffer);
    ~KT_SampleDelay();
    KT_SampleDelay(const KT_SampleDelay&) = delete;
    KT_SampleDelay& operator=(const KT_SampleDelay&) = delete;

    /** Stores x at the write index and advances it. */
    void write(float x)
    {
        buffer[ix & mask] = x;
        ix = (ix + 1) & mask;
    }
    /** The sample j writes back: j = 0 is the newest one; j wraps under the mask. */
    float read_ix(int32_t j) const { return buffer[(ix + mask - j) & mask]; }
    /** The sample `len` writes back; writes nothing. */
    float read() const { return read_ix(len); }
    /** Takes the sample `len` writes back, then writes x: x comes out again len + 1 calls later. */
    float read(float x)
    {
        const float y = read_ix(len);
        write(x);
        return y;
    }
    /** Linear interpolation between the samples trunc(x) and trunc(x) + 1 writes back. */
    float readF(float x) const
    {
        const int32_t n = int32_t(x);
        const float f = x - float(n);
        const float a = read_ix(n);
        const float b = read_ix(n + 1);
        return a + (b - a) * f;
    }
    /**
     * Sets the length and, for newmask >= 0, the mask. A negative length, a mask above `max` or
     * a mask that is not 2^k - 1 fails the framework assertion before anything changes; a
     * length above the mask is logged and clamped to the mask.
     */
    void set(int32_t inLen, int32_t newmask = -1);
    /** Zeroes slots 0 .. mask and restarts the write index at min(len, mask). */
    void clear();

    float* buffer = nullptr;
    int32_t len = 0;
    int32_t max = 0;
    int32_t mask = 0;
    int32_t ix = 0;
    float fraction = 0.f;
    bool owned = false;
    // Set only by `clear`; none of the operations here reads them.
    int32_t spareInt = 0;
    int64_t spareWide = 0;
    int32_t spareLengthA = 0;
    int32_t spareLengthB = 0;
    int64_t spareWide2 = 0;
    float spareLength = 0.f;
    float spareRate = 0.f;
};
