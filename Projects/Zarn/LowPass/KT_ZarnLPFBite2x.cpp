// The BITE members at twice the host rate: quality 0 (feedback from the previous sample) and
// quality 1 (loop solved to 2^-11); revisions 1 and 2, untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFBiteImpl.h"

template void KT_ZarnLPF::processBite<1, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<1, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<1, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<1, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
