#pragma once
// The low-pass case of zarn-bench: what one voice of each measured low-pass model costs at each
// quality level, tuned and untuned.

#include <cstdint>

/** Prints each model's cost per voice-second for qualities 0..3, tuned and untuned. */
void benchLowPass(int32_t runs, int32_t blocks);
