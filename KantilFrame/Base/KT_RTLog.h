#pragma once
/**
 * `KT_RTLog`: log lines from real-time threads.
 *
 * The audio thread and the voice workers must not write files, lock or allocate, so they cannot
 * call `KT_STD::debugPrint` directly. They `post` a line instead: it is formatted at once into a
 * fixed slot of a lock-free queue (a printf subset, cut to `kMessageBytes - 1` bytes) and a
 * non-real-time thread `drain`s the queue into the log, in the order the lines were posted (so
 * each producer's lines keep their order). The audio manager's 50 ms timer drains it; tests call
 * `drain` themselves. A full queue drops the line and counts it; the next drain logs
 * "KT_RTLog dropped %d messages" once for what was lost since the last drain.
 *
 * Rate limiting: a call site that may fire every block keeps a `KT_RTLog::Limiter` (a static or
 * per-module object; constant-initialised) and calls `postLimited`, which posts at most once per
 * drain per site, so at most once per timer tick of each running instance.
 *
 * Format subset (see `KT_RTLogFormat`): %d %i %u %o %x %X %c %s %p %f %F %e %E %g %G %%, with
 * flags, width, precision and the usual length modifiers. An unknown conversion and everything
 * after it is copied as text.
 *
 * Real-time threads: the render entry and the other audio-thread entries mark their thread with a
 * `RealTimeScope` while they run. On a marked thread `KT_STD::debugPrint` (and so a failed
 * assertion's line) formats into this queue instead of writing the log, so that a line nobody
 * routed here by hand still never reaches a file from the audio thread.
 *
 * Thread contract: `post`, `postV`, `postLimited`, `Limiter::allow` and `epoch` on any thread
 * (real-time safe: no lock, no allocation, no system call; the queue lives in static storage);
 * `drain` on a non-real-time thread (drains are serialised by a lock that posters never take);
 * `droppedTotal` on any thread; `RealTimeScope` and `isRealTimeThread` on the thread they are
 * about.
 */
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "KantilFrame/Base/KT_RTLogQueue.h"

class KT_RTLog {
public:
    /** Bytes of one message slot, terminating zero included. */
    static constexpr int32_t kMessageBytes = KT_RTLogQueue::kMessageBytes;
    /** Number of slots of the process-wide queue. */
    static constexpr int32_t kCapacity = 1024;

    /** One posting site's rate limit: at most one line per drain. Any thread. */
    class Limiter {
    public:
        /** True when the site may post now; marks it as used until the next drain. */
        bool allow();

    private:
        std::atomic<uint64_t> mLastEpoch { ~uint64_t(0) };
    };

    /** Formats and queues one line; false when the queue was full (the line is then counted). */
    static bool post(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /** `post` with an argument list. */
    static bool postV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
    /** `post` unless the limiter already let a line through since the last drain. */
    static bool postLimited(Limiter& limiter, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    /**
     * Writes the queued lines to the log (at most one lap of the queue), then the count of lines
     * dropped since the last drain; returns the number of lines written. Non-real-time thread.
     */
    static int32_t drain();

    /** Lines dropped because the queue was full, since the process started. Any thread. */
    static int64_t droppedTotal();

    /** The process-wide queue (for tests and the drain). */
    static KT_RTLogQueue& queue();

    /** Drain counter that limiters compare with. Any thread. */
    static uint64_t epoch();

    /** Marks the calling thread as real-time while it lives; scopes nest. */
    class RealTimeScope {
    public:
        RealTimeScope() noexcept;
        ~RealTimeScope();
        RealTimeScope(const RealTimeScope&) = delete;
        RealTimeScope& operator=(const RealTimeScope&) = delete;

    private:
        bool mWasRealTime;
    };

    /** Whether the calling thread is inside a `RealTimeScope`. */
    static bool isRealTimeThread() noexcept;
};
