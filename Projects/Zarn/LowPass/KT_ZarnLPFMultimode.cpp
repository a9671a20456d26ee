// The Multimode family's place in the low-pass render table: its thirty-two members by SvfMode,
// quality and tuning. The members themselves are instantiated in KT_ZarnLPFMultimode2x.cpp,
// KT_ZarnLPFMultimode4x.cpp and KT_ZarnLPFMultimodeLP12.cpp.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr size_t kModes = 4;
constexpr size_t kQualities = 4;
constexpr size_t kTunings = 2;
constexpr size_t kMembers = kModes * kQualities * kTunings;

constexpr size_t modeOf(size_t i)
{
    return i / (kQualities * kTunings);
}
constexpr size_t qualityOf(size_t i)
{
    return (i / kTunings) % kQualities;
}
constexpr size_t tunedOf(size_t i)
{
    return i % kTunings;
}

/** Member i in the order of the table's [svf mode][quality][tuned]. */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeMultimodeMembers(
    std::index_sequence<I...>)
{
    return {
        &KT_ZarnLPF::processMultimode<int32_t(modeOf(I)), int32_t(qualityOf(I)), tunedOf(I) == 1>...
    };
}

constexpr auto kMultimodeMembers = makeMultimodeMembers(std::make_index_sequence<kMembers>());
static_assert(kMultimodeMembers.size() == 32, "the Multimode has thirty-two members");
static_assert(sizeof(KT_ZarnLPFRenderTable::multimode) / sizeof(KT_ProcessCallback) == kMembers,
    "one table slot per Multimode member");

} // namespace

// Called once, under the table's once-flag, before the first reader (any thread).
void installMultimodeRenders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i)
        table.multimode[modeOf(i)][qualityOf(i)][tunedOf(i)] = kMultimodeMembers[i];
}
