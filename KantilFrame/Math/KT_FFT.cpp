#include "KantilFrame/Math/KT_FFT.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_VF.h"

#include <cstring>
#include <kissfft/kiss_fftr.h>

namespace {

constexpr const char* kSource = "KantilFrame/KT_FFT";
// Origin lines of the two work blocks as the memory record reports them.
constexpr int kTimeBufferLine = 22;
constexpr int kSpectrumBufferLine = 23;
constexpr int kTimeBufferFreeLine = 36;
constexpr int kSpectrumBufferFreeLine = 40;

constexpr int kMaxBins = (1 << KT_FFT::kMaxSizeCode) / 2 + 1;
constexpr int kLegacyHalf = KT_FFT::kLegacySize / 2;

/** kissfft's H + 1 bins into the packed layout. */
void packSpectrum(const kiss_fft_cpx* bins, float* out, int half)
{
    out[0] = bins[0].r;
    for (int k = 1; k < half; ++k) {
        out[k] = bins[k].r;
        out[half + k] = -bins[k].i;
    }
    out[half] = -bins[half].r;
}

/** The packed layout back into H + 1 bins (bins 0 and H are real). */
void unpackSpectrum(const float* in, kiss_fft_cpx* bins, int half)
{
    bins[0].r = in[0];
    bins[0].i = 0.0f;
    for (int k = 1; k < half; ++k) {
        bins[k].r = in[k];
        bins[k].i = -in[half + k];
    }
    bins[half].r = -in[half];
    bins[half].i = 0.0f;
}

/** Scales count floats (a multiple of four) four at a time. */
void scaleBuffer(float* data, int count, float factor)
{
    const VF f(factor);
    for (int i = 0; i < count; i += 4)
        (VF::loadu(data + i) * f).storeu(data + i);
}

void multiplyRange(float* data, int first, int last, float factor)
{
    for (int i = first; i <= last; ++i)
        data[i] *= factor;
}

float* allocWorkBuffer(int line)
{
    auto* block = static_cast<float*>(
        KT_STD::allocTracked(KT_FFT::kLegacySize * sizeof(float), 16, kSource, line));
    std::memset(block, 0, KT_FFT::kLegacySize * sizeof(float));
    return block;
}

} // namespace

KT_FFT::KT_FFT()
{
    try {
        mTimeBuffer = allocWorkBuffer(kTimeBufferLine);
        mSpectrumBuffer = allocWorkBuffer(kSpectrumBufferLine);
        bool complete = true;
        for (int i = 0; i < kNumSizes; ++i) {
            const int n = getNumSamples(kMinSizeCode + i);
            mForward[i] = kiss_fftr_alloc(n, 0, nullptr, nullptr);
            mInverse[i] = kiss_fftr_alloc(n, 1, nullptr, nullptr);
            complete = complete && mForward[i] && mInverse[i];
        }
        mLegacyForward = kiss_fftr_alloc(kLegacySize, 0, nullptr, nullptr);
        mLegacyInverse = kiss_fftr_alloc(kLegacySize, 1, nullptr, nullptr);
        complete = complete && mLegacyForward && mLegacyInverse;
        KT_ASSERT_AT(
            complete, "KantilFrame/KT_FFT.cpp", __LINE__, "kissfft configurations allocated");
    } catch (...) {
        release();
        throw;
    }
}

KT_FFT::~KT_FFT()
{
    release();
}

void KT_FFT::release()
{
    for (int i = 0; i < kNumSizes; ++i) {
        kiss_fftr_free(mForward[i]);
        kiss_fftr_free(mInverse[i]);
        mForward[i] = mInverse[i] = nullptr;
    }
    kiss_fftr_free(mLegacyForward);
    kiss_fftr_free(mLegacyInverse);
    mLegacyForward = mLegacyInverse = nullptr;
    if (mTimeBuffer)
        KT_STD::freeTracked(mTimeBuffer, kSource, kTimeBufferFreeLine);
    if (mSpectrumBuffer)
        KT_STD::freeTracked(mSpectrumBuffer, kSource, kSpectrumBufferFreeLine);
    mTimeBuffer = mSpectrumBuffer = nullptr;
}

void KT_FFT::checkSizeCode(int sizeCode) const
{
    KT_ASSERT_AT(sizeCode >= kMinSizeCode && sizeCode <= kMaxSizeCode, "KantilFrame/KT_FFT.cpp",
        __LINE__, "sizeCode >= kMinSizeCode && sizeCode <= kMaxSizeCode");
}

void KT_FFT::forward(int sizeCode, float* input, float* output)
{
    checkSizeCode(sizeCode);
    const int n = getNumSamples(sizeCode);
    const int half = n / 2;
    if (!output)
        output = input;
    // The bins go to scratch first, so in place and out of place give identical values.
    kiss_fft_cpx bins[kMaxBins];
    kiss_fftr(mForward[sizeCode - kMinSizeCode], input, bins);
    packSpectrum(bins, output, half);
    scaleBuffer(output, n, 1.0f / static_cast<float>(half));
}

void KT_FFT::inverse(int sizeCode, float* input, float* output)
{
    checkSizeCode(sizeCode);
    const int n = getNumSamples(sizeCode);
    const int half = n / 2;
    if (!output)
        output = input;
    kiss_fft_cpx bins[kMaxBins];
    unpackSpectrum(input, bins, half);
    kiss_fftri(mInverse[sizeCode - kMinSizeCode], bins, output);
    scaleBuffer(output, n, 0.5f);
}

void KT_FFT::getBuffers(float** timeBuffer, float** realPart, float** imaginaryPart)
{
    *timeBuffer = mTimeBuffer;
    *realPart = mSpectrumBuffer;
    *imaginaryPart = mSpectrumBuffer + kLegacyHalf;
}

void KT_FFT::legacyTransform(int /*sizeCode*/, bool inverse)
{
    if (!mCorrection && !mWarned) {
        KT_STD::debugPrint("using Legacy FFT w/o correction");
        mWarned = true;
    }
    kiss_fft_cpx bins[kLegacyHalf + 1];
    float* spectrum = mSpectrumBuffer;
    if (!inverse) {
        kiss_fftr(mLegacyForward, mTimeBuffer, bins);
        packSpectrum(bins, spectrum, kLegacyHalf);
        if (mCorrection) {
            // Imaginary parts of bins 1..1023 with true sign, doubled; real parts of bins
            // 0..1022 doubled. Element 1023 and the Nyquist value stay as they are.
            multiplyRange(spectrum, kLegacyHalf + 1, kLegacySize - 1, -2.0f);
            multiplyRange(spectrum, 0, kLegacyHalf - 2, 2.0f);
        }
        return;
    }
    if (mCorrection)
        multiplyRange(spectrum, kLegacyHalf + 1, kLegacySize - 1, -1.0f);
    unpackSpectrum(spectrum, bins, kLegacyHalf);
    kiss_fftri(mLegacyInverse, bins, mTimeBuffer);
    if (mCorrection)
        multiplyRange(spectrum, kLegacyHalf + 1, kLegacySize - 1, -1.0f);
}
