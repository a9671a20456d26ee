// The Digital render instances whose first wave is Feedback.

#include "Projects/Zarn/Oscillator/KT_ZarnOscDigitalInstances.h"

#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"

template void KT_ZarnOsc::processDigital<3, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
template void KT_ZarnOsc::processDigital<3, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
