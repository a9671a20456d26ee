#pragma once
/**
 * The oscilloscope's process callback. Audio thread: no allocation, no lock, no throw; the
 * sweep state stays finite whatever the input.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

namespace KT_OscilloscopeRender {

void scopeCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

/** The display byte of a value: (clamp(v, -1, 1) + 1) x 127 rounded; NaN gives the zero byte. */
uint8_t toDisplayByte(float value);

} // namespace KT_OscilloscopeRender
