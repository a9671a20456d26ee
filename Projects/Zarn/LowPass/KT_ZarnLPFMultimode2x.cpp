// The two-section Multimode members at twice the host rate: quality 0 (each section fed its
// output of the previous sample) and quality 1 (each section solved); LP 24 dB, HP and BP,
// untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFMultimodeImpl.h"

template void KT_ZarnLPF::processMultimode<0, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<0, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<0, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<0, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
