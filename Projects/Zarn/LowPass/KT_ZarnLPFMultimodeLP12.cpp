// The one-section Multimode LP 12 dB members: qualities 0 and 1 at twice the host rate, 2 and 3
// at four times; untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFMultimodeImpl.h"

template void KT_ZarnLPF::processMultimode<1, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<1, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
