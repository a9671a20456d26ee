// The Fenwie members at four times the host rate: quality 2 (node solved to 2^-11) and quality 3
// (2^-19); low-pass and band-pass tap, untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFFenwieImpl.h"

template void KT_ZarnLPF::processFenwie<false, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<false, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<false, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<false, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processFenwie<true, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
