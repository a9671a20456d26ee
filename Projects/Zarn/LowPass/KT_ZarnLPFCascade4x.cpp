// The Cascade members at four times the host rate: quality 2 (loop solved to 2^-11) and quality
// 3 (to 2^-19); modes 24db and 12db, colours clean and rough, untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFCascadeImpl.h"

template void KT_ZarnLPF::processCascade<0, 0, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 0, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 0, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 0, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
