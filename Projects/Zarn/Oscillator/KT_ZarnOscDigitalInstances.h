#pragma once
/**
 * The Digital render instances that are built, declared here so that no file but their own
 * instance file generates them: one instance file per first wave (KT_ZarnOscDigital<wave>.cpp,
 * 28 instances each: second wave 0..6 x oversampling 1, 2 x anti-aliasing off, on), which
 * includes this header and defines them explicitly. The render table's install function
 * (KT_ZarnOscDigitalTable.cpp) takes their addresses through these declarations.
 *
 * Thread contract: the instances are render callbacks (audio thread or voice worker).
 */
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <cstdint>

/** The first waves whose 28 instances are built. */
inline constexpr int32_t kBuiltDigitalFirstWaves[] = { KT_DIGITAL_Multisaw, KT_DIGITAL_TriWrap,
    KT_DIGITAL_Noise, KT_DIGITAL_Feedback, KT_DIGITAL_Pulse, KT_DIGITAL_Saw, KT_DIGITAL_Triangle };

// First wave Multisaw (0).
extern template void KT_ZarnOsc::processDigital<0, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<0, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// First wave TriWrap (1).
extern template void KT_ZarnOsc::processDigital<1, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<1, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// First wave Noise (2).
extern template void KT_ZarnOsc::processDigital<2, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<2, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// First wave Feedback (3).
extern template void KT_ZarnOsc::processDigital<3, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<3, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// First wave Pulse (4).
extern template void KT_ZarnOsc::processDigital<4, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<4, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// First wave Saw (5).
extern template void KT_ZarnOsc::processDigital<5, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<5, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);

// First wave Triangle (6).
extern template void KT_ZarnOsc::processDigital<6, 0, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 0, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 0, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 0, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 1, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 1, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 1, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 1, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 2, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 2, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 2, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 2, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 3, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 3, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 3, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 3, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 4, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 4, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 4, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 4, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 5, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 5, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 5, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 5, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 6, 1, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 6, 1, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 6, 2, 0>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
extern template void KT_ZarnOsc::processDigital<6, 6, 2, 1>(
    int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*);
