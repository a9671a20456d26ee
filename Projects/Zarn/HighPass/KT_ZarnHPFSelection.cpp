// The high-pass render table and the choice of a member by configuration.

#include "Projects/Zarn/HighPass/KT_ZarnHPFSelection.h"

#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr int32_t kQualities = 4;
constexpr int32_t kRevisions = 2;

/** Member i serves quality i / 2 and revision i % 2 + 1. */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeBiteTable(std::index_sequence<I...>)
{
    return { &KT_ZarnHPF::processBite<int32_t(I / kRevisions), int32_t(I % kRevisions) + 1>... };
}

constexpr auto kBiteTable
    = makeBiteTable(std::make_index_sequence<size_t(kQualities* kRevisions)>());
static_assert(kBiteTable.size() == size_t(KT_ZarnHPFSelection::kBiteMembers),
    "one BITE member per quality and revision");

} // namespace

KT_ProcessCallback KT_ZarnHPFSelection::biteRender(int32_t quality, int32_t revision)
{
    if (quality < 0 || quality >= kQualities)
        return &KT_ZarnHPF::processNothing;
    const int32_t revisionIndex = revision == 1 ? 0 : 1;
    return kBiteTable[size_t(quality * kRevisions + revisionIndex)];
}

KT_ProcessCallback KT_ZarnHPFSelection::select(int32_t model, int32_t revision, int32_t quality)
{
    if (model == KT_HPF_Delay)
        return &KT_ZarnHPF::processDelay;
    if (quality < 0 || quality >= kQualities)
        return &KT_ZarnHPF::processNothing;
    switch (model) {
    case KT_HPF_Pre:
        return &KT_ZarnHPF::processPre;
    case KT_HPF_Bite:
        return biteRender(quality, revision);
    default:
        // "Feedback" and "HPF post" render nothing in the voice; other values fall back.
        return &KT_ZarnHPF::processNothing;
    }
}
