// The Cascade family's place in the low-pass render table: its thirty-two members by mode,
// colour, quality and tuning. The members themselves are instantiated in KT_ZarnLPFCascade2x.cpp
// and KT_ZarnLPFCascade4x.cpp.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr size_t kModes = 2;
constexpr size_t kColours = 2;
constexpr size_t kQualities = 4;
constexpr size_t kTunings = 2;
constexpr size_t kMembers = kModes * kColours * kQualities * kTunings;

constexpr size_t modeOf(size_t i)
{
    return i / (kColours * kQualities * kTunings);
}
constexpr size_t colourOf(size_t i)
{
    return (i / (kQualities * kTunings)) % kColours;
}
constexpr size_t qualityOf(size_t i)
{
    return (i / kTunings) % kQualities;
}
constexpr size_t tunedOf(size_t i)
{
    return i % kTunings;
}

/** Member i in the order of the table's [mode][colour][quality][tuned]. */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeCascadeMembers(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processCascade<int32_t(modeOf(I)), int32_t(colourOf(I)),
        int32_t(qualityOf(I)), tunedOf(I) == 1>... };
}

constexpr auto kCascadeMembers = makeCascadeMembers(std::make_index_sequence<kMembers>());
static_assert(kCascadeMembers.size() == 32, "the Cascade has thirty-two members");
static_assert(sizeof(KT_ZarnLPFRenderTable::cascade) / sizeof(KT_ProcessCallback) == kMembers,
    "one table slot per Cascade member");

} // namespace

// Called once, under the table's once-flag, before the first reader (any thread).
void installCascadeRenders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i)
        table.cascade[modeOf(i)][colourOf(i)][qualityOf(i)][tunedOf(i)] = kCascadeMembers[i];
}
