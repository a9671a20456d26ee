#pragma once
// The instrument cases of zarn-bench (zarn_bench_instrument.cpp).

/**
 * The engaged instrument playing its init patch with 1, 4, 8 and 16 held voices, `seconds` of
 * audio at 48 kHz in 64-frame blocks, at each quality level, with the voice worker threads off
 * and on: prints the real-time factor and the CPU share of one core for real-time playback; then
 * the memory of an engaged instance.
 */
void benchInstrument(double seconds);
