// The Cascade members at twice the host rate: quality 0 (feedback from the previous sample) and
// quality 1 (loop solved to 2^-11); modes 24db and 12db, colours clean and rough, untuned and
// tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFCascadeImpl.h"

template void KT_ZarnLPF::processCascade<0, 0, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 0, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 0, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 0, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<0, 1, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 0, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processCascade<1, 1, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
