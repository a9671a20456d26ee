#pragma once
// The load-time and instance-memory cases of zarn-bench (zarn_bench_load.cpp).

#include <cstdint>

/**
 * Load time: in `repeats` fresh processes (each a new run of this program), the time from the
 * start of the process to the end of the first block of the first instrument instance, from the
 * start of `main` to the same point, and how long a later instance in the same process takes to
 * its first block; prints min and median over the repeats.
 */
void benchLoadTime(int32_t repeats);

/**
 * Memory per instance: in `repeats` fresh processes, `instances` instrument instances engaged one
 * after another at 48 kHz, each playing 16 held notes for 0.1 s (every voice block in use); prints
 * the growth of the resident set and of the heap (mallinfo2) per instance beyond the first, and
 * what the first one added, min and median over the repeats.
 */
void benchInstanceMemory(int32_t instances, int32_t repeats);

/**
 * What the instrument's engage block holds at 48 kHz, by region: the render record and rows, the
 * modules' parameter and shared blocks, and the voice blocks (with every module whose voice
 * copies take 16 KB or more).
 */
void benchEngageBlock();

/**
 * The child side of both cases, when argv[1] names one; returns the exit code, or -1 when the
 * arguments name no child case. Called first thing in `main`.
 */
int32_t runLoadBenchChild(int argc, char** argv);
