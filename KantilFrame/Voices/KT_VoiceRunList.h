#pragma once
/**
 * The two questions every walk over a voice circuit's run list asks: which frame an entry names
 * (none for an index outside the block or a frame without a module), and whether a module still
 * runs for a voice that sounds no more (it feeds modulation and asks to run while idle). The
 * voice's own render, the group render and the second pass share them.
 *
 * Thread contract: pure reads of the block, on the thread that renders it.
 */
#include "KantilFrame/Circuits/KT_Circuit.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>

namespace KT_VoiceRunList {

/** The frame of run-list entry `i`, or null. */
[[gnu::always_inline]] inline const KT_ProcessFrame* frameAt(
    const KT_CircuitBlock& block, int32_t i)
{
    const int32_t index = block.runList[i];
    if (index < 0 || index >= block.numFrames)
        return nullptr;
    const KT_ProcessFrame& frame = block.frames[index];
    return frame.module != nullptr ? &frame : nullptr;
}

/** Whether `module` runs for an inactive voice. */
[[gnu::always_inline]] inline bool runsForInactiveVoice(KT_AudioObject& module)
{
    return module.getNumModSources() > 0 && module.runsWhileIdle();
}

} // namespace KT_VoiceRunList
