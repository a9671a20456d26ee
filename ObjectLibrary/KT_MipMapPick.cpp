// The level pick of the anti-aliased Digital renders and its 98 instances, one per
// (first wave type, second wave type, oversampling).
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "ObjectLibrary/KT_MipMap.h"

#include <array>
#include <utility>

namespace {

constexpr int32_t kNumTypes = KT_DIGITAL_NumTypes;
constexpr int32_t kNumOversamplings = 2;

template <int32_t type> constexpr bool hasFamily()
{
    static_assert(type >= 0 && type < kNumTypes, "Digital wave types are 0..6");
    return type != KT_DIGITAL_Noise;
}

template <int32_t type> const KT_MipMap& familyOf()
{
    if constexpr (type == KT_DIGITAL_TriWrap || type == KT_DIGITAL_Triangle)
        return triangleMipMap;
    else
        return sawMipMap;
}

/** Points `table` at the level whose harmonics stay below the render's Nyquist frequency. */
template <int32_t type, int32_t oversampling> void pickWave(float increment, const float*& table)
{
    static_assert(oversampling == 1 || oversampling == 2, "oversampling is 1 or 2");
    if constexpr (hasFamily<type>()) {
        const KT_MipMap& family = familyOf<type>();
        KT_ASSERT_AT(increment <= 1.f, "ObjectLibrary/KT_MipMap.h", 116, "phaseIncrement <= 1.f");
        float threshold = oversampling == 1 ? 0.5f * family.levelRatio : 0.25f;
        int32_t level = 0;
        while (level < family.numLevels - 1 && threshold > increment) {
            ++level;
            threshold *= family.levelRatio;
        }
        table = family.getLevel(level);
    }
}

} // namespace

template <int32_t DigitalType1, int32_t DigitalType2, int32_t oversampling>
void KT_MipMap::pickLevels(
    KT_RenderIO* io, KT_ZarnOscParams* params, const float* shapes, KT_ZarnOscWaveState* wave)
{
    clampDigitalShapes(io, params, shapes, wave);
    pickWave<DigitalType1, oversampling>(wave->increment[0], wave->table1);
    pickWave<DigitalType2, oversampling>(wave->increment[1], wave->table2);
}

// Every (first type, second type, oversampling) of the anti-aliased Digital renders.
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<0, 6, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<1, 6, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<2, 6, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<3, 6, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<4, 6, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<5, 6, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 0, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 0, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 1, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 1, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 2, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 2, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 3, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 3, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 4, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 4, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 5, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 5, 2>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 6, 1>;
template KT_MipMapPickFunction KT_MipMap::pickLevels<6, 6, 2>;

namespace {

/** Table index of (type 1, type 2, oversampling): type 1 slowest, oversampling fastest. */
constexpr int32_t pickIndex(int32_t type1, int32_t type2, int32_t oversampling)
{
    return (type1 * kNumTypes + type2) * kNumOversamplings + (oversampling - 1);
}

template <std::size_t... index>
constexpr std::array<KT_MipMapPickFunction*, sizeof...(index)> makePickTable(
    std::index_sequence<index...>)
{
    return { { &KT_MipMap::pickLevels<static_cast<int32_t>(index / (kNumTypes * kNumOversamplings)),
        static_cast<int32_t>(index / kNumOversamplings % kNumTypes),
        static_cast<int32_t>(index % kNumOversamplings + 1)>... } };
}

constexpr auto kPickTable
    = makePickTable(std::make_index_sequence<kNumTypes * kNumTypes * kNumOversamplings>());
static_assert(kPickTable.size() == 98, "one pick per anti-aliased Digital render");
static_assert(pickIndex(6, 6, 2) == 97, "the last configuration ends the table");

} // namespace

KT_MipMapPickFunction* KT_MipMap::getPickLevels(
    int32_t digitalType1, int32_t digitalType2, int32_t oversampling)
{
    if (digitalType1 < 0 || digitalType1 >= kNumTypes || digitalType2 < 0
        || digitalType2 >= kNumTypes || (oversampling != 1 && oversampling != 2))
        return nullptr;
    return kPickTable[static_cast<std::size_t>(
        pickIndex(digitalType1, digitalType2, oversampling))];
}
