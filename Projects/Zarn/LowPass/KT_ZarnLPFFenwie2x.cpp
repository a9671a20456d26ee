// The Fenwie members at twice the host rate: quality 0 (node solved to 2^-9) and quality 1 (2^-11);
// low-pass and band-pass tap, untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFFenwieImpl.h"

template void KT_ZarnLPF::processFenwie<false, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<false, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<false, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<false, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
