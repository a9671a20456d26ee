#pragma once
/**
 * `KT_TimerService`: the process-wide window-timer replacement.
 *
 * An instance starts a timer with an interval, a procedure, a context and optionally a lock, and
 * gets a handle (never 0). Ticks come from one of three places:
 *   - the editor's event loop or the host's idle calls, through `pump` (they run on the UI
 *     thread);
 *   - with neither, one background thread per process, which pumps every 50 ms as long as no
 *     outside pump arrived in the last 200 ms;
 *   - tests, through `tick` (one handle) and `pumpAt` (a given time), without sleeping.
 * Whoever ticks, a procedure given a lock runs only while that lock is taken with a try-lock;
 * when the lock is busy the procedure is called with locked = false and must only read what is
 * safe to read concurrently. A procedure without a lock always runs with locked = true. (The
 * audio managers start theirs without a lock: a tick must never hold what a render tries.)
 * `killTimer` waits for a tick that is under way, so after it returns the procedure is never
 * called again for that handle. For tests, ZARN_TIMER_MS (1 to 50) in the process's environment
 * caps every period and the background thread's, so that timers tick far more often.
 *
 * Thread contract: any thread but the audio thread and the voice workers.
 */
#include <cstdint>
#include <mutex>

class KT_TimerService {
public:
    /** A timer procedure: handle, context, whether the timer's lock is held (or none given). */
    using Procedure = void (*)(uint32_t handle, void* context, bool locked);

    static KT_TimerService& get();

    /** Starts a timer (lock may be null); returns its handle (0 when the table is full). */
    uint32_t startTimer(
        int32_t intervalMs, Procedure procedure, void* context, std::recursive_mutex* lock);
    /** Removes a timer; waits for its tick when one is under way. Unknown handles: nothing. */
    void killTimer(uint32_t handle);
    /** Whether the handle names a running timer. */
    bool hasTimer(uint32_t handle);
    /**
     * Ticks one timer at once, whatever its interval: false for an unknown handle or when the
     * timer's lock was busy (the procedure then ran with locked = false).
     */
    bool tick(uint32_t handle);
    /** Ticks every timer whose interval has passed; the editor's and the host's idle call. */
    int32_t pump();
    /** `pump` at a given time of the monotonic clock (ns); does not count as an outside pump. */
    int32_t pumpAt(int64_t nowNs);
    /** Number of running timers. */
    int32_t getNumTimers();

    /**
     * Allows (the default) or forbids the background thread; forbidding stops and joins it.
     * Tests that count ticks forbid it.
     */
    void setBackgroundThreadAllowed(bool allowed);
    bool isBackgroundThreadRunning();

    /** The monotonic clock in ns. */
    static int64_t nowNs();

    KT_TimerService(const KT_TimerService&) = delete;
    KT_TimerService& operator=(const KT_TimerService&) = delete;

private:
    KT_TimerService();
    ~KT_TimerService();
    struct Impl;
    Impl* mImpl;
};
