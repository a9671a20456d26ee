// The internal low-pass members whose loops are solved every sample: models 5, 7 and 9.

#include "Projects/Zarn/LowPass/KT_ZarnLPFInternalImpl.h"

template void KT_ZarnLPF::processInternalModel<5>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processInternalModel<7>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnLPF::processInternalModel<9>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
