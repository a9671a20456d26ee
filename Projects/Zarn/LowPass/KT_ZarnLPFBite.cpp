// The BITE family's place in the low-pass render table: its sixteen members by revision, quality
// and tuning. The members themselves are instantiated in KT_ZarnLPFBite2x.cpp and
// KT_ZarnLPFBite4x.cpp.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr int32_t kRevisions = 2;
constexpr int32_t kQualities = 4;
constexpr int32_t kTunings = 2;
constexpr size_t kMembers = size_t(kRevisions * kQualities * kTunings);

/**
 * Member i: revision 1 + i / 8, quality (i / 2) % 4, tuned i % 2 (the table's
 * [revision - 1][quality][tuned]).
 */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeBiteMembers(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processBite<int32_t(1 + I / (kQualities * kTunings)),
        int32_t((I / kTunings) % kQualities), (I % kTunings) == 1>... };
}

constexpr auto kBiteMembers = makeBiteMembers(std::make_index_sequence<kMembers>());
static_assert(kBiteMembers.size() == 16, "the BITE has sixteen members");
static_assert(sizeof(KT_ZarnLPFRenderTable::bite) / sizeof(KT_ProcessCallback) == kMembers,
    "one table slot per BITE member");

} // namespace

// Called once, under the table's once-flag, before the first reader (any thread).
void installBiteRenders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i) {
        const size_t revision = i / size_t(kQualities * kTunings);
        const size_t quality = (i / size_t(kTunings)) % size_t(kQualities);
        table.bite[revision][quality][i % size_t(kTunings)] = kBiteMembers[i];
    }
}
