// The BITE members at four times the host rate: quality 2 (loop solved to 2^-11) and
// quality 3 (2^-19); revisions 1 and 2, untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFBiteImpl.h"

template void KT_ZarnLPF::processBite<1, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<1, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<1, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<1, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processBite<2, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
