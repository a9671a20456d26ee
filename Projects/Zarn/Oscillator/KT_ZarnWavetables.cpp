#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "ObjectLibrary/KT_MipMap.h"

#include <cstring>
#include <mutex>

const float* KT_ZarnWavetables::squareTableX1 = nullptr;
const float* KT_ZarnWavetables::squareTableX2 = nullptr;
const float* KT_ZarnWavetables::squareTableX4 = nullptr;
const float* KT_ZarnWavetables::squareTableX8 = nullptr;
const float* KT_ZarnWavetables::squareTableX2X8 = nullptr;
const float* KT_ZarnWavetables::triangleTable = nullptr;
const float* KT_ZarnWavetables::skewTriangleTable = nullptr;
const float* KT_ZarnWavetables::cappedTriangleTable = nullptr;

namespace {

constexpr int32_t kHalf = KT_ZarnWavetables::kLevelLength / 2;
constexpr int32_t kLegacySizeCode = 11;

// Guards the count, the set pointers, the build and the release.
std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

int32_t gInstanceCount = 0;
int32_t gBuildCount = 0;

// The pointer of each set, in `Set` order.
const float** slotOf(KT_ZarnWavetables::Set set)
{
    static const float** const kSlots[KT_ZarnWavetables::kNumSets] = {
        &KT_ZarnWavetables::squareTableX1,
        &KT_ZarnWavetables::squareTableX2,
        &KT_ZarnWavetables::squareTableX4,
        &KT_ZarnWavetables::squareTableX8,
        &KT_ZarnWavetables::squareTableX2X8,
        &KT_ZarnWavetables::triangleTable,
        &KT_ZarnWavetables::skewTriangleTable,
        &KT_ZarnWavetables::cappedTriangleTable,
    };
    return kSlots[set];
}

float triangleAt(int32_t j)
{
    const float t = static_cast<float>(4 * j) * 0.00048828125f;
    return j < 1024 ? t - 1.0f : 3.0f - t;
}

} // namespace

void KT_ZarnWavetables::writeSourceShape(Set set, float* level0)
{
    for (int32_t j = 0; j < kLevelLength; ++j) {
        const bool squareX1 = j >= 1024;
        const bool squareX2 = (j % 1024) >= 512;
        const bool squareX4 = (j % 512) >= 256;
        const bool squareX8 = (j % 256) >= 128;
        float value = 0.0f;
        switch (set) {
        case kSquareX1:
            value = squareX1 ? 1.0f : 0.0f;
            break;
        case kSquareX2:
            value = squareX2 ? 1.0f : 0.0f;
            break;
        case kSquareX4:
            value = squareX4 ? 1.0f : 0.0f;
            break;
        case kSquareX8:
            value = squareX8 ? 1.0f : 0.0f;
            break;
        case kSquareX2X8:
            value = (squareX2 && squareX8) ? 1.0f : 0.0f;
            break;
        case kTriangle:
            value = triangleAt(j);
            break;
        case kSkewTriangle:
            // The falling half is squeezed towards -1: a step from 1 down to 0.8 at the middle.
            value = j < 1024
                ? triangleAt(j)
                : static_cast<float>(static_cast<double>(triangleAt(j) + 1.0f) * 0.9 - 1.0);
            break;
        case kCappedTriangle:
            if (j >= 875 && j <= 1173) {
                // A parabola (curvature 1024 / 150) joining both slopes tangentially.
                const float u = static_cast<float>(j - 1024) * 0.0009765625f;
                value = 0.853515625f - 6.8266668f * (u * u);
            } else {
                value = triangleAt(j);
            }
            break;
        default:
            break;
        }
        level0[j] = value;
    }
}

void KT_ZarnWavetables::buildBandLimitedTable(float* set, KT_FFT& fft)
{
    float* time = nullptr;
    float* real = nullptr;
    float* imaginary = nullptr;
    fft.getBuffers(&time, &real, &imaginary);
    // The unscaled round trip returns 2048 times the signal; a correcting transform doubles the
    // kept bins once more. Both factors are powers of two, so the compensated result is the
    // same bit for bit whichever FFT builds the table.
    const float halfScale = fft.getCorrection() ? 0.25f : 0.5f;
    // Every level starts from the spectrum of level 0: it is transformed once and copied back
    // (real parts, then imaginary parts, as the transform leaves them) for each level.
    std::memcpy(time, set, sizeof(float) * kLevelLength);
    fft.legacyTransform(kLegacySizeCode, false);
    float spectrum[kLevelLength];
    std::memcpy(spectrum, real, sizeof(float) * kHalf);
    std::memcpy(spectrum + kHalf, imaginary, sizeof(float) * kHalf);
    for (int32_t k = 1; k < kNumLevels; ++k) {
        std::memcpy(real, spectrum, sizeof(float) * kHalf);
        std::memcpy(imaginary, spectrum + kHalf, sizeof(float) * kHalf);
        const int32_t keep = 1 << (10 - k);
        for (int32_t b = keep + 1; b < kHalf; ++b) {
            real[b] = 0.0f;
            imaginary[b] = 0.0f;
        }
        imaginary[0] = 0.0f; // the Nyquist bin
        fft.legacyTransform(kLegacySizeCode, true);
        float* level = set + kLevelLength * k;
        for (int32_t j = 0; j < kLevelLength; ++j)
            level[j] = time[j] * halfScale * 0.00048828125f;
    }
}

void KT_ZarnWavetables::buildLocked(KT_FFT& fft)
{
    float* sets[kNumSets] = {};
    try {
        for (int32_t s = 0; s < kNumSets; ++s)
            sets[s] = static_cast<float*>(
                KT_STD::allocTracked(sizeof(float) * kSetFloats, 16, __FILE__, __LINE__));
        buildMipMapTables(sawMipMap, fft);
        buildMipMapTables(triangleMipMap, fft);
        for (int32_t s = 0; s < kNumSets; ++s)
            writeSourceShape(static_cast<Set>(s), sets[s]);
        for (int32_t s = 0; s < kNumSets; ++s)
            buildBandLimitedTable(sets[s], fft);
    } catch (...) {
        for (float* set : sets) {
            if (set)
                KT_STD::freeTracked(set, __FILE__, __LINE__);
        }
        throw;
    }
    for (int32_t s = 0; s < kNumSets; ++s)
        *slotOf(static_cast<Set>(s)) = sets[s];
    ++gBuildCount;
}

void KT_ZarnWavetables::freeLocked()
{
    for (int32_t s = 0; s < kNumSets; ++s) {
        const float** slot = slotOf(static_cast<Set>(s));
        if (*slot)
            KT_STD::freeTracked(const_cast<float*>(*slot), __FILE__, __LINE__);
        *slot = nullptr;
    }
}

void KT_ZarnWavetables::acquire(KT_FFT& fft)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    if (!squareTableX1)
        buildLocked(fft);
    ++gInstanceCount;
}

void KT_ZarnWavetables::acquire(KT_Instance* audioMan)
{
    if (audioMan) {
        acquire(audioMan->getFFT());
        return;
    }
    KT_FFT fft;
    acquire(fft);
}

void KT_ZarnWavetables::release()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    if (gInstanceCount <= 0)
        return;
    if (--gInstanceCount == 0)
        freeLocked();
}

int32_t KT_ZarnWavetables::getInstanceCount()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return gInstanceCount;
}

int32_t KT_ZarnWavetables::getBuildCount()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return gBuildCount;
}

const float* KT_ZarnWavetables::get(Set set)
{
    if (set < 0 || set >= kNumSets)
        return nullptr;
    return *slotOf(set);
}

int32_t KT_ZarnWavetables::levelForIncrement(float increment, float factor)
{
    const float limit = factor * increment;
    float threshold = 0.00048828125f;
    int32_t level = 0;
    while (threshold < limit && level < kNumLevels - 1) {
        threshold += threshold;
        ++level;
    }
    return level;
}
