// The Digital render instances in the oscillator's render table.

#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include "Projects/Zarn/Oscillator/KT_ZarnOscDigitalInstances.h"

#include <array>
#include <utility>

namespace {

constexpr int32_t kNumTypes = KT_DIGITAL_NumTypes;
/** Instances per first wave: second wave x oversampling x anti-aliasing. */
constexpr int32_t kPerFirstWave = kNumTypes * 2 * 2;

/** Second wave, oversampling and anti-aliasing of index i (anti-aliasing fastest). */
constexpr int32_t secondWaveOf(int32_t i)
{
    return i / 4;
}
constexpr int32_t oversamplingOf(int32_t i)
{
    return i / 2 % 2 + 1;
}
constexpr int32_t antiAliasOf(int32_t i)
{
    return i % 2;
}

template <int32_t Type1, std::size_t... index>
constexpr std::array<KT_ProcessCallback, sizeof...(index)> membersOf(std::index_sequence<index...>)
{
    return { { &KT_ZarnOsc::processDigital<Type1, secondWaveOf(int32_t(index)),
        oversamplingOf(int32_t(index)), antiAliasOf(int32_t(index))>... } };
}

template <int32_t Type1> void installFirstWave(KT_ZarnOscRenderTable& table)
{
    constexpr auto members = membersOf<Type1>(std::make_index_sequence<kPerFirstWave>());
    static_assert(members.size() == 28, "28 instances per first wave");
    for (int32_t i = 0; i < kPerFirstWave; ++i) {
        table.digital[Type1][secondWaveOf(i)][oversamplingOf(i) - 1][antiAliasOf(i)]
            = members[std::size_t(i)];
    }
}

} // namespace

void installDigitalRenders(KT_ZarnOscRenderTable& table)
{
    static_assert(std::size(kBuiltDigitalFirstWaves) == 7, "every first wave is built");
    installFirstWave<KT_DIGITAL_Multisaw>(table);
    installFirstWave<KT_DIGITAL_TriWrap>(table);
    installFirstWave<KT_DIGITAL_Noise>(table);
    installFirstWave<KT_DIGITAL_Feedback>(table);
    installFirstWave<KT_DIGITAL_Pulse>(table);
    installFirstWave<KT_DIGITAL_Saw>(table);
    installFirstWave<KT_DIGITAL_Triangle>(table);
}
