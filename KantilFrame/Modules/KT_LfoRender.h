#pragma once
/**
 * The LFO's three process callbacks. Audio thread or voice worker: no allocation, no lock, no
 * throw; every value written to a row or kept in state is finite.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

namespace KT_LfoRender {

/** One waveform value per 4-frame step (the instrument's LFOs). */
void stepCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
/** One waveform value per call, smoothed into the row by a two-pole follower. */
void perCallCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
/** Triangle with symmetry, square and random into three rows. */
void threeOutputCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

} // namespace KT_LfoRender
