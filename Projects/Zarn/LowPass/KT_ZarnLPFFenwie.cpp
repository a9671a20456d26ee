// The Fenwie family's place in the low-pass render table: its sixteen members by tap, quality and
// tuning. The members themselves are instantiated in KT_ZarnLPFFenwie2x.cpp and
// KT_ZarnLPFFenwie4x.cpp.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr int32_t kTaps = 2;
constexpr int32_t kQualities = 4;
constexpr int32_t kTunings = 2;
constexpr size_t kMembers = size_t(kTaps * kQualities * kTunings);

/** Member i: band-pass i / 8, quality (i / 2) % 4, tuned i % 2 (the table's [bp][q][tuned]). */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeFenwieMembers(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processFenwie<(I / (kQualities * kTunings)) == 1,
        int32_t((I / kTunings) % kQualities), (I % kTunings) == 1>... };
}

constexpr auto kFenwieMembers = makeFenwieMembers(std::make_index_sequence<kMembers>());
static_assert(kFenwieMembers.size() == 16, "the Fenwie has sixteen members");
static_assert(sizeof(KT_ZarnLPFRenderTable::fenwie) / sizeof(KT_ProcessCallback) == kMembers,
    "one table slot per Fenwie member");

} // namespace

// Called once, under the table's once-flag, before the first reader (any thread).
void installFenwieRenders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i) {
        const size_t tap = i / size_t(kQualities * kTunings);
        const size_t quality = (i / size_t(kTunings)) % size_t(kQualities);
        table.fenwie[tap][quality][i % size_t(kTunings)] = kFenwieMembers[i];
    }
}
