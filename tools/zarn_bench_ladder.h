#pragma once
// The Ladder case of zarn-bench: what one voice of the Ladder low-pass render costs at each
// quality level, tuned and untuned.

#include <cstdint>

/** Prints the Ladder's cost per voice-second for qualities 0..3, tuned and untuned. */
void benchLadder(int32_t runs, int32_t blocks);
