// The Ladder members at four times the host rate: quality 2 (loop solved to 2^-11) and quality 3
// (solved to 2^-19); mode 0 "24db" and 1 "12db", untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFLadderImpl.h"

template void KT_ZarnLPF::processLadder<0, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<0, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 2, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 2, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<0, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<0, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 3, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 3, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// Each member also renders four voices at once, one per vector lane.
template void KT_ZarnLPF::processLadderGroup<0, 2, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<0, 2, true>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 2, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 2, true>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<0, 3, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<0, 3, true>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 3, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 3, true>(KT_VoiceGroupCall*, int32_t);
