#pragma once
/**
 * `KT_FFT`: the framework's real FFT on kissfft, for the power-of-two sizes the engine uses.
 *
 * Sizes are given by a size code c from 8 to 14: N = 2^c = 256 .. 16384 points. Every transform
 * uses one packed spectrum layout of N floats (H = N / 2):
 *   [0]           real part of bin 0
 *   [1 .. H-1]    real parts of bins 1 .. H-1
 *   [H]           real part of bin H, sign inverted
 *   [H+k]         imaginary part of bin k (k = 1 .. H-1), sign inverted
 * so a cosine of amplitude A with k periods reads A at [k] and a sine reads A at [H+k] after
 * `forward`, which scales by 2 / N; `inverse` scales by 0.5 and undoes `forward` exactly.
 *
 * Beside these, the legacy 2048-point transform works unscaled between two owned work buffers
 * (the time buffer and the spectrum buffer, whose halves are the real and imaginary views). The
 * oscillator section edits that spectrum to build band-limited wavetables. With the correction
 * flag set (the product's audio manager sets it), the forward result is doubled (real parts of
 * bins 0..1022) and its imaginary parts are stored with true sign; without it, the first legacy
 * transform of an object logs "using Legacy FFT w/o correction".
 *
 * Every audio manager embeds one `KT_FFT`; all configurations and buffers are built by the
 * constructor, so the transforms allocate nothing (their complex scratch lives on the stack).
 *
 * Thread contract: one object is used by one thread at a time (its audio manager's); the
 * transforms are real-time safe.
 */
#include <cstdint>

struct kiss_fftr_state;

class KT_FFT {
public:
    static constexpr int kMinSizeCode = 8;
    static constexpr int kMaxSizeCode = 14;
    static constexpr int kLegacySize = 2048;

    KT_FFT();
    ~KT_FFT();
    KT_FFT(const KT_FFT&) = delete;
    KT_FFT& operator=(const KT_FFT&) = delete;

    /** Number of points of a size code: 2 * (1 << (code - 1)). */
    static constexpr int getNumSamples(int sizeCode) { return 2 * (1 << (sizeCode - 1)); }

    /**
     * Real FFT of 2^code samples of `input` into the packed spectrum of `output` (of `input` when
     * `output` is null or the same), every value times 2 / N. Codes outside 8..14 fail an
     * assertion. Audio thread or any thread that owns the object.
     */
    void forward(int sizeCode, float* input, float* output = nullptr);

    /**
     * Inverse of `forward`: the packed spectrum of `input` to 2^code samples of `output` (of
     * `input` when null or the same), times 0.5. Codes outside 8..14 fail an assertion.
     */
    void inverse(int sizeCode, float* input, float* output = nullptr);

    /** The 2048-float time buffer, and the spectrum buffer's first and second 1024 floats. */
    void getBuffers(float** timeBuffer, float** realPart, float** imaginaryPart);

    /**
     * The unscaled 2048-point transform from the time buffer to the spectrum buffer (forward) or
     * back (inverse; the spectrum buffer is left as it was). The size code is not used (callers
     * pass 11).
     */
    void legacyTransform(int sizeCode, bool inverse);

    /** The correction flag of the legacy transform; off after construction. UI thread. */
    void setCorrection(bool enabled) { mCorrection = enabled; }
    bool getCorrection() const { return mCorrection; }

private:
    static constexpr int kNumSizes = kMaxSizeCode - kMinSizeCode + 1;

    void checkSizeCode(int sizeCode) const;
    void release();

    kiss_fftr_state* mForward[kNumSizes] {};
    kiss_fftr_state* mInverse[kNumSizes] {};
    kiss_fftr_state* mLegacyForward = nullptr;
    kiss_fftr_state* mLegacyInverse = nullptr;
    float* mTimeBuffer = nullptr;
    float* mSpectrumBuffer = nullptr;
    bool mCorrection = false;
    bool mWarned = false;
};
