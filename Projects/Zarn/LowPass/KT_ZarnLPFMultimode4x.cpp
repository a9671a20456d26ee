// The two-section Multimode members at four times the host rate: qualities 2 and 3 (each
// section solved, the half-band output smoothed before the second section); LP 24 dB, HP and
// BP, untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFMultimodeImpl.h"

template void KT_ZarnLPF::processMultimode<0, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<0, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<0, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<0, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<2, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processMultimode<3, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
