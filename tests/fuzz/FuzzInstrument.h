#pragma once
// The engaged instrument the fuzz targets of the instance's readers share: one per process,
// put back to its init patch before each input so that an input's effect never depends on the
// inputs before it (a reproducer then fails alone as it failed in the run). Linking this
// library also gives a target its `LLVMFuzzerInitialize`, which makes the instrument before the
// first input.

#include <cstddef>
#include <cstdint>
#include <string>

class Zarn_AudioMan;
class Zarn_RenderSession;

namespace ZarnFuzz {

/** Frames of the session's host block. */
constexpr int32_t kBlockFrames = 64;

/** The process's session: 48 kHz, 64-frame blocks, the init patch, made on first use. */
Zarn_RenderSession& session();
Zarn_AudioMan& instrument();

/**
 * Back to the state the instance had once engaged: no parameter locked, the preset version
 * reset, the init patch read as a saved state (which resets voices and delay lines).
 */
void restoreInitialState();

/** Starts one input (`beginInput`) on the instrument in its initial state; the instrument. */
Zarn_AudioMan& beginInstrumentInput();

/** The state text as the host would fetch it (all `size` bytes, zeros included). */
std::string stateText();

/** Renders `blocks` host blocks; false when an output sample is not finite. */
bool renderBlocks(int32_t blocks);

/**
 * True when every scalar parameter (continuous, discrete, switch) holds a finite value within
 * its range: what any read must leave behind.
 */
bool parametersInRange();

} // namespace ZarnFuzz
