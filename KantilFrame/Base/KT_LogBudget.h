#pragma once
/**
 * `KT_LogBudget`: how many log calls one reading of outside input may make.
 *
 * The log goes silent for good after its process-wide call limit, so a single large, damaged or
 * hostile input (a file of thousands of bad lines, a preset whose script logs a big array element
 * by element or writes out-of-range values in a loop) must not spend it: the rest of the host's
 * session would log nothing. A reader gives each input a budget of a few hundred calls; what goes
 * beyond is counted, and when the budget ends it logs one summary line:
 *
 *     <label>: further log lines of this text are left out (<N> more messages suppressed)
 *
 * A budget is consulted in one of two ways:
 * - explicitly: a reader that makes its own log calls asks `allow()` before each of them and
 *   logs unconditionally what must always be seen;
 * - for everything one thread logs: `KT_LogBudgetScope` installs a budget for the calling
 *   thread, and every `KT_STD::debugPrint` of that thread asks it, whatever code the reading
 *   reaches (scripts, parameter changes, modules). A scope opened while another one is active on
 *   the same thread adds nothing: the outer reading's budget covers the nested one. Here one
 *   format may use only a part of the budget (`kCallsPerFormat`), so that a line repeated in a
 *   loop cannot hide the different lines that follow it (the message that stopped the loop).
 *
 * Thread contract: a budget belongs to the thread that made it (UI thread or engaging thread);
 * the audio thread and voice workers make none. The log calls of other threads never see it.
 */
#include <cstdint>

class KT_LogBudget {
public:
    /** Log calls a preset read (with its scripts) may make. */
    static constexpr int32_t kCallsPerPresetRead = 400;
    /** Calls of one format that `allow(format)` admits. */
    static constexpr int32_t kCallsPerFormat = 50;
    /** Formats whose calls are counted; calls of further formats count to the total only. */
    static constexpr int32_t kTrackedFormats = 32;

    /** Allows `calls` log calls (0 or more); `label` (a literal) starts the summary line. */
    KT_LogBudget(int32_t calls, const char* label);
    /** Logs the summary line when calls were refused. */
    ~KT_LogBudget();
    KT_LogBudget(const KT_LogBudget&) = delete;
    KT_LogBudget& operator=(const KT_LogBudget&) = delete;

    /** True while calls are left (and takes one); false, counted as suppressed, afterwards. */
    bool allow();
    /** The same, and false too once the format (by address) had kCallsPerFormat calls. */
    bool allow(const char* format);
    /** Calls refused so far. */
    int64_t suppressed() const { return mSuppressed; }

    /**
     * Asked by the log for each call: false when the calling thread has a budget installed and
     * it refuses the call of this format. Any thread; threads without a budget pay one relaxed
     * atomic load.
     */
    static bool admitThreadCall(const char* format);

private:
    struct FormatCalls {
        const char* format;
        int32_t calls;
    };

    int32_t mRemaining;
    int64_t mSuppressed = 0;
    const char* mLabel;
    FormatCalls mFormats[kTrackedFormats] {};
    int32_t mNumFormats = 0;
};

/**
 * Installs a budget for the calling thread's log calls for its lifetime, unless one is installed
 * already (then it does nothing). The summary is logged after the budget is removed, so it always
 * gets through.
 */
class KT_LogBudgetScope {
public:
    KT_LogBudgetScope(int32_t calls, const char* label);
    ~KT_LogBudgetScope();
    KT_LogBudgetScope(const KT_LogBudgetScope&) = delete;
    KT_LogBudgetScope& operator=(const KT_LogBudgetScope&) = delete;

    /** True when this scope installed the thread's budget (it is not nested). */
    bool isOwner() const { return mOwner; }

private:
    /** Unused (and silent) when the scope is nested. */
    KT_LogBudget mBudget;
    bool mOwner = false;
};
