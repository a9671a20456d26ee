// The internal low-pass members solved in closed form: models 6, 8 and 10.

#include "Projects/Zarn/LowPass/KT_ZarnLPFInternalImpl.h"

template void KT_ZarnLPF::processInternalModel<6>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processInternalModel<8>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processInternalModel<10>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
