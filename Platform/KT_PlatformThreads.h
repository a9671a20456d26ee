#pragma once
/**
 * Thread services of the Linux layer for the voice workers: sleeping on a 32-bit word until
 * another thread wakes it (futex), the number of processors this thread may run on, and the
 * scheduling policy and priority of a thread, read and copied.
 *
 * Thread contract: every function here may be called from any thread. `wakeWord` and
 * `waitWhileEqual` are system calls but never block on anything another thread holds; the
 * scheduling calls are system calls too and are meant to run rarely (when the policy to follow
 * changes), never once per sample block.
 */
#include <atomic>
#include <cstdint>

namespace KT_Platform {

/**
 * Sleeps while `word` holds `expected`; returns at once when it holds another value, and may
 * return without a wake (the caller checks its condition again).
 */
void waitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected);

/** Wakes up to `count` threads sleeping in `waitWhileEqual` on `word`. */
void wakeWord(std::atomic<uint32_t>& word, int32_t count);

/** Processors in the calling thread's affinity mask (at least 1). */
int32_t usableProcessors();

/** A scheduling policy (SCHED_OTHER, SCHED_FIFO, ...) and its static priority. */
struct ThreadScheduling {
    int32_t policy = 0;
    int32_t priority = 0;
    bool operator==(const ThreadScheduling&) const = default;
};

/** The calling thread's scheduling; false when it cannot be read. */
bool callingThreadScheduling(ThreadScheduling& out);

/** Gives the calling thread that scheduling; false when the system refuses (no privilege). */
bool setCallingThreadScheduling(const ThreadScheduling& scheduling);

} // namespace KT_Platform
