// The internal model 11 render family: `KT_ZarnModel11Model`, its core in the shape the low-pass
// render frame asks for, the definition of `KT_ZarnLPF::processModel11`, its eight members and
// their place in the render table.
//
// Each member is the untuned BITE render of the same revision and quality with model 11's loop:
// quality 0 closes the loop with the previous sample's feedback node, qualities 1 to 3 solve it
// with the bracketing solver (2^-11, at quality 3 2^-19); qualities 2 and 3 run at four times the
// host rate. The coefficients are the BITE revision's untuned record; the tap is scaled by
// volume x 16 x 18.4 (revision 2) or x 16 (revision 1). Always untuned: the selection never
// hands out a tuned key for model 11, and the frame's tuning refresh still follows FilterInTune.
//
// Thread contract: the renders run on the audio thread or a voice worker (see
// `KT_ZarnLPFFrame`); `installModel11Renders` under the table's once-flag (any thread).

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFBiteImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrameImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "Projects/Zarn/LowPass/KT_ZarnModel11Core.h"

#include <array>
#include <cstddef>
#include <utility>

/** Model 11's loop, run by the BITE family's model on the BITE's coefficients. */
struct KT_ZarnModel11Circuit {
    static constexpr int32_t kStateCount = KT_ZarnModel11::kStateCount;
    template <int32_t Revision>
    static constexpr float kOutputScale = KT_ZarnModel11::kOutputScale<Revision>;
    template <int32_t Revision>
    [[gnu::always_inline]] static void stepDelayed(
        KT_FilterCoeffs& state, const KT_FilterCoeffs& coeffs, float x, float inGain)
    {
        KT_ZarnModel11::stepDelayed<Revision>(state, coeffs, x, inGain);
    }
    template <int32_t Revision> using Loop4 = KT_ZarnModel11::Loop4<Revision>;
};

/** Model 11 for the frame: revision 1 or 2, quality 0..3. */
template <int32_t Revision, int32_t Quality>
using KT_ZarnModel11Model = KT_ZarnBiteLoopModel<KT_ZarnModel11Circuit, Revision, Quality>;

template <int32_t Revision, int32_t Quality>
void KT_ZarnLPF::processModel11(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    static_assert(Quality >= 0 && Quality <= 3, "quality levels are 0..3");
    KT_ZarnLPFFrame<KT_ZarnModel11Model<Revision, Quality>, KT_ZarnLPFQuality<Quality>,
        KT_ZarnLPFUntuned>::process(firstSubBlock, numSubBlocks, frame, io);
}

template void KT_ZarnLPF::processModel11<1, 0>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<1, 1>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<1, 2>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<1, 3>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<2, 0>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<2, 1>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<2, 2>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processModel11<2, 3>(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

namespace {

constexpr int32_t kRevisions = 2;
constexpr int32_t kQualities = 4;
constexpr size_t kMembers = size_t(kRevisions * kQualities);

/** Member i: revision 1 + i / 4, quality i % 4 (the table's [revision - 1][quality]). */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeModel11Members(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processModel11<int32_t(1 + I / kQualities), int32_t(I % kQualities)>... };
}

constexpr auto kModel11Members = makeModel11Members(std::make_index_sequence<kMembers>());
static_assert(sizeof(KT_ZarnLPFRenderTable::model11) / sizeof(KT_ProcessCallback) == kMembers,
    "one table slot per model 11 member");

} // namespace

void installModel11Renders(KT_ZarnLPFRenderTable& table)
{
    for (size_t i = 0; i < kMembers; ++i)
        table.model11[i / size_t(kQualities)][i % size_t(kQualities)] = kModel11Members[i];
}
