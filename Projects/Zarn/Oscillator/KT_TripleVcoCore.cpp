// The Triple VCO's breakpoint waveforms and their band-limited corrections (the walk itself is
// inline, in KT_TripleVcoCoreImpl.h).

#include "Projects/Zarn/Oscillator/KT_TripleVcoCoreImpl.h"

#include "ObjectLibrary/DSP/KT_BlepCorrection.h"

namespace {

constexpr int32_t kRes = KT_BlepTable::kResolution;

} // namespace

KT_ShapeSegments buildShapeSegments(float d)
{
    float t1, s0, s1;
    if (d < 0.25f) {
        t1 = 1.0f - 2.0f * d;
        s0 = 2.0f / t1;
        s1 = -2.0f / t1;
    } else if (d < 0.5f) {
        t1 = 1.0f - 2.0f * d;
        s0 = 1.0f / d;
        s1 = -1.0f / d;
    } else if (d < 0.75f) {
        t1 = 2.0f * d - 1.0f;
        s0 = 0.0f;
        s1 = -2.0f * (3.0f - 4.0f * d);
    } else {
        t1 = 2.0f * d - 1.0f;
        s0 = 0.0f;
        s1 = 0.0f;
    }
    return KT_ShapeSegments { { 0.0f, t1, 1.0f }, { -1.0f, 1.0f, -1.0f }, { s0, s1, s0 }, 2.0f };
}

void KT_TripleVcoCore::addStep(const KT_TripleVcoRing& ring, float x, float h, float w)
{
    const float scaled = static_cast<float>(kRes) * KT_TripleVcoDetail::clampFraction(x);
    const int32_t whole = static_cast<int32_t>(scaled);
    const int32_t k = whole < kRes - 1 ? whole : kRes - 1;
    const float r = scaled - static_cast<float>(k);
    float* rings[1] = { ring.ring };
    const float gain[1] = { 0.5f * h * w };
    if (whole <= kRes - 2)
        addBlepResidual<true>(*ring.step, k, r, ring.position, rings, gain, 1);
    else
        addBlepResidual<false>(*ring.step, k, r, ring.position, rings, gain, 1);
}

void KT_TripleVcoCore::addRamp(const KT_TripleVcoRing& ring, float x, float g, float w)
{
    const float scaled = static_cast<float>(kRes) * KT_TripleVcoDetail::clampFraction(x);
    const int32_t k = static_cast<int32_t>(scaled); // 0..128: the next tap's phase 0 at 128
    const float r = scaled - static_cast<float>(k);
    float* rings[1] = { ring.ring };
    const float gain[1] = { g * w };
    addBlepResidual<true>(*ring.ramp, k, r, ring.position, rings, gain, 1);
}
