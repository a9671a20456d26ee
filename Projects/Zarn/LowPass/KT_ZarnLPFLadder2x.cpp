// The Ladder members at twice the host rate: quality 0 (feedback from the previous sample) and
// quality 1 (loop solved to 2^-11); mode 0 "24db" and 1 "12db", untuned and tuned.

#include "Projects/Zarn/LowPass/KT_ZarnLPFLadderImpl.h"

template void KT_ZarnLPF::processLadder<0, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<0, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 0, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 0, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<0, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<0, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 1, false>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processLadder<1, 1, true>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// Each member also renders four voices at once, one per vector lane.
template void KT_ZarnLPF::processLadderGroup<0, 0, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<0, 0, true>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 0, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 0, true>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<0, 1, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<0, 1, true>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 1, false>(KT_VoiceGroupCall*, int32_t);
template void KT_ZarnLPF::processLadderGroup<1, 1, true>(KT_VoiceGroupCall*, int32_t);
