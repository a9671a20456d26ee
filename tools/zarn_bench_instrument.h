#pragma once
// The instrument cases of zarn-bench (zarn_bench_instrument.cpp).

#include <cstdint>

/**
 * The engaged instrument playing its init patch with 1, 4, 8 and 16 held voices, `seconds` of
 * audio at 48 kHz in 64-frame blocks, at each quality level, with the voice worker threads off
 * and on: prints the real-time factor and the CPU share of one core for real-time playback; then
 * the memory of an engaged instance.
 */
void benchInstrument(double seconds);
/**
 * Held voices of the init patch at one quality, workers on or off: for each count in `voices`
 * (`counts` of them) `runs` runs of `seconds`, the CPU share of one core (min and median) and the
 * per-voice slopes from the first count to each other. One count and one run suit a profiler.
 */
void benchHeldVoices(const int32_t* voices, int32_t counts, int32_t quality, bool workers,
    double seconds, int32_t runs);
/** Resident set of the process in bytes (0 when /proc cannot be read). */
int64_t residentBytes();

/**
 * The speed-up of the voice worker threads: 16 held voices of the init patch at quality 2 with
 * the workers off, then on with the whole process (the render thread and the workers it starts)
 * held to the first 2 and the first 4 processors it may use; all of it once with the render thread
 * as it is and once under SCHED_FIFO (a host's audio thread; skipped where the system refuses).
 * `runs` runs of `seconds` each; prints the wall-clock time of a run (minimum and median) and the
 * speed-up over the workers-off run with the same scheduling.
 */
void benchInstrumentCores(double seconds, int32_t runs);

/**
 * Where the voice workers start to pay: the wall-clock speed-up of the workers over none for 1
 * to 6 held voices at each quality, with the workers used from the first sounding voice on and
 * the process held to 4 processors; the median of `runs` pairs of runs of `seconds` each.
 */
void benchWorkerThreshold(double seconds, int32_t runs);
