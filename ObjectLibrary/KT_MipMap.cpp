#include "ObjectLibrary/KT_MipMap.h"

#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kFamilyLevels = 30;
constexpr int32_t kFamilyFloats = kFamilyLevels * KT_MipMap::kLevelLength + 4;
constexpr int32_t kFftSizeCode = 11;
constexpr int32_t kHalf = KT_MipMap::kLevelLength / 2;

// Static storage: nothing is allocated while the library loads, and the families exist from
// load to unload, as the readers expect.
alignas(16) float gSawLevels[kFamilyFloats];
alignas(16) float gTriangleLevels[kFamilyFloats];

float computeLevelRatio(int32_t numLevels)
{
    return 1.0f / std::pow(2.0f, 10.0f / static_cast<float>(numLevels - 1));
}

} // namespace

KT_MipMap sawMipMap { gSawLevels, sawFromPhase, nullptr, kFamilyLevels,
    computeLevelRatio(kFamilyLevels), false };
KT_MipMap triangleMipMap { gTriangleLevels, triangleFromPhase, nullptr, kFamilyLevels,
    computeLevelRatio(kFamilyLevels), false };

int32_t KT_MipMap::getNumHarmonics(int32_t i) const
{
    const float h = std::pow(1.0f / levelRatio, static_cast<float>(i));
    // Also catches an infinite or NaN power before the conversion.
    if (!(h < static_cast<float>(kMaxHarmonic)))
        return kMaxHarmonic;
    return static_cast<int32_t>(h);
}

const KT_MipMap* getMipMapForDigitalType(int32_t digitalType)
{
    switch (digitalType) {
    case KT_DIGITAL_Multisaw:
    case KT_DIGITAL_Feedback:
    case KT_DIGITAL_Pulse:
    case KT_DIGITAL_Saw:
        return &sawMipMap;
    case KT_DIGITAL_TriWrap:
    case KT_DIGITAL_Triangle:
        return &triangleMipMap;
    default:
        return nullptr;
    }
}

void buildMipMapTables(KT_MipMap& family, KT_FFT& fft)
{
    // The shape's spectrum is the same for every level: it is transformed once.
    alignas(16) float source[KT_MipMap::kLevelLength];
    std::memset(source, 0, sizeof(source));
    if (family.shapeFunction) {
        for (int32_t j = 0; j < KT_MipMap::kLevelLength; ++j)
            source[j] = family.shapeFunction(static_cast<float>(j) * 0.00048828125f);
        fft.forward(kFftSizeCode, source);
    }
    alignas(16) float work[KT_MipMap::kLevelLength];
    for (int32_t i = 0; i < family.numLevels; ++i) {
        std::memcpy(work, source, sizeof(work));
        // Packed spectrum: real parts of bins 0..1023, then the Nyquist value, then the
        // imaginary parts of bins 1..1023.
        if (family.spectrumFunction) {
            for (int32_t h = 1; h < kHalf; ++h)
                family.spectrumFunction(h, &work[h], &work[kHalf + h]);
        }
        if (family.removeDC)
            work[0] = 0.0f;
        work[kHalf] = 0.0f;
        for (int32_t b = family.getNumHarmonics(i) + 1; b < kHalf; ++b) {
            work[b] = 0.0f;
            work[kHalf + b] = 0.0f;
        }
        fft.inverse(kFftSizeCode, work);
        std::memcpy(family.levels + KT_MipMap::kLevelLength * i, work, sizeof(work));
    }
    const int32_t last = family.numLevels - 1;
    family.levels[KT_MipMap::kLevelLength * family.numLevels]
        = family.levels[KT_MipMap::kLevelLength * last];
}

void clampDigitalShapes(KT_RenderIO* /*io*/, KT_ZarnOscParams* /*params*/, const float* shapes,
    KT_ZarnOscWaveState* wave)
{
    // The minimum takes its second operand for a NaN lane, so a NaN shape becomes 1.
    const VF clamped = vmax(VF(0.0f), vmin(VF::loadu(shapes), VF(1.0f)));
    const VF scale(1.0f, 0.9999f, 1.0f, 0.9999f);
    const VF offset(0.0f, 0.00005f, 0.0f, 0.00005f);
    (clamped * scale + offset).store(wave->shape);
    wave->numExtraValues = 0;
}

void KT_MipMap::clampShapes(
    KT_RenderIO* io, KT_ZarnOscParams* params, const float* shapes, KT_ZarnOscWaveState* wave)
{
    clampDigitalShapes(io, params, shapes, wave);
}
