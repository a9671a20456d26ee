// The Ladder family's place in the low-pass render table: its sixteen members by mode, quality
// and tuning, each paired with its group render (four voices in the lanes of one register). The
// members themselves are instantiated in KT_ZarnLPFLadder2x.cpp and KT_ZarnLPFLadder4x.cpp.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr int32_t kModes = 2;
constexpr int32_t kQualities = 4;
constexpr int32_t kTunings = 2;
constexpr size_t kMembers = size_t(kModes * kQualities * kTunings);

/** Member i: mode i / 8, quality (i / 2) % 4, tuned i % 2 (the table's [mode][quality][tuned]). */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeLadderMembers(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processLadder<int32_t(I / (kQualities * kTunings)),
        int32_t((I / kTunings) % kQualities), (I % kTunings) == 1>... };
}

constexpr auto kLadderMembers = makeLadderMembers(std::make_index_sequence<kMembers>());

/** The group render of each member, in the members' order. */
template <size_t... I>
constexpr std::array<KT_GroupProcessCallback, sizeof...(I)> makeLadderGroups(
    std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processLadderGroup<int32_t(I / (kQualities * kTunings)),
        int32_t((I / kTunings) % kQualities), (I % kTunings) == 1>... };
}

constexpr auto kLadderGroups = makeLadderGroups(std::make_index_sequence<kMembers>());
static_assert(kLadderGroups.size() == kLadderMembers.size(), "one group render per member");
static_assert(kLadderMembers.size() == 16, "the Ladder has sixteen members");
static_assert(sizeof(KT_ZarnLPFRenderTable::ladder) / sizeof(KT_ProcessCallback) == kMembers,
    "one table slot per Ladder member");

} // namespace

// Called once, under the table's once-flag, before the first reader (any thread).
void installLadderRenders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i) {
        const size_t mode = i / size_t(kQualities * kTunings);
        const size_t quality = (i / size_t(kTunings)) % size_t(kQualities);
        table.ladder[mode][quality][i % size_t(kTunings)] = kLadderMembers[i];
        // The voice circuit hands the voices that sound together to the group render.
        KT_registerGroupRender(kLadderMembers[i], kLadderGroups[i]);
    }
}
