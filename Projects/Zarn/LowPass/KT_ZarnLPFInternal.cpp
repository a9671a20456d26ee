// The internal low-pass family's place in the render table: one member for each Model value
// 5 to 10. The members themselves are instantiated in KT_ZarnLPFInternalSolved.cpp and
// KT_ZarnLPFInternalLinear.cpp.

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr int32_t kFirstModel = 5;

template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeInternalMembers(
    std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processInternalModel<kFirstModel + int32_t(I)>... };
}

constexpr size_t kMembers = sizeof(KT_ZarnLPFRenderTable::internal) / sizeof(KT_ProcessCallback);
constexpr auto kInternalMembers = makeInternalMembers(std::make_index_sequence<kMembers>());
static_assert(kMembers == 6, "one member for each Model value 5..10");

} // namespace

void installInternalRenders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i)
        table.internal[i] = kInternalMembers[i];
}
