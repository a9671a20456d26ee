#pragma once
/**
 * The framework's log, assertion and tracked memory.
 *
 * Every part of the system reports through one call, `KT_STD::debugPrint`: printf-style, with a
 * format subset of its own (%d %u %x %X %c %f %.Nf %s %S %v %M %m %R %%). The log writes plain
 * lines without prefix or time stamp, either into "Zarn.log" on the desktop (when the user has
 * placed that file there, or a folder "k-vz-log"), or to the debugger output (on Linux standard
 * error, only while a debugger is attached or ZARN_LOG asks for it; see KT_Platform). The notes
 * about the log file ("no deskTopFile found" and the path looked at) go to standard error. It goes
 * silent for good after 100001 calls; a thread reading outside input holds a
 * budget of its own (`KT_LogBudgetScope`), which refuses its calls long before that. On a thread
 * marked real-time (`KT_RTLog::RealTimeScope`) a call formats into the real-time log's queue
 * instead, which a non-real-time thread writes out: the audio thread never writes the log itself.
 *
 * `KT_ASSERT` is in effect in every build: a failed assertion logs "Assert failed at <path> line
 * <n>: \"<expression>\"", stops in an attached debugger while breaking is enabled, and throws the
 * same text as a `const char*`.
 *
 * `KT_STD::allocTracked` / `KT_STD::freeTracked` hand out aligned blocks that carry their origin
 * (source file and line) and are counted in a process-wide record, which reports its totals when
 * the library unloads.
 *
 * Thread contract: everything here may be called from any thread (audio thread, voice workers,
 * UI thread). The log counter and the allocator's table are guarded so that concurrent callers
 * never corrupt them.
 */
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace KT_STD {

/** Captured arguments of one formatting call: one 64-bit word per argument. */
struct ArgRecord {
    static constexpr int kMaxArgs = 100;
    uint64_t words[kMaxArgs] {};
    int32_t readIndex = 0;
    int32_t count = 0;
};

/**
 * Scans the format once and copies one word per argument-taking conversion from the list
 * (%d %u %x %X %c %M %m take an int; %f and %.Nf a double; %s %S %v %R a pointer; at most
 * kMaxArgs words). With `wholeWords` (the scanner's mode) every argument is read as a pointer.
 * Resets both counters. A malformed precision takes nothing; the formatting step reports it.
 */
ArgRecord& captureArgs(ArgRecord& record, const char* format, va_list args, bool wholeWords);

/** Readers of a captured record; each throws "Error in getNext..." (const char*) when exhausted. */
double getNextDouble(ArgRecord& record);
int32_t getNextInt(ArgRecord& record);
void* getNextPtr(ArgRecord& record);

/** The log call. Any thread. */
void debugPrint(const char* format, ...);

/** Formats and writes one call's text to the sink. Any thread. */
void writeLog(const char* format, ArgRecord& record);

/** Size of the path buffer that `openDesktopLogFile` fills. */
constexpr size_t kLogPathSize = 512;

/**
 * Builds "<folder>/Zarn.log" into `pathBuffer` (kLogPathSize bytes) and opens it for writing
 * ("w") or reading ("r"). Returns the stream or null.
 */
FILE* openDesktopLogFile(const char* folder, char* pathBuffer, bool forWriting);

/** Classifies a float: 0 ordinary/zero/denormal, 1 infinite, 2 NaN, 3 magnitude above 100000. */
int32_t test_Float(float value, const char* checkName);

bool isDebugBreakEnabled();
void setDebugBreakEnabled(bool enabled);

/** Logs the assertion message, breaks into an attached debugger when enabled, throws `message`. */
[[noreturn]] void assertFailed(const char* message);

/** Number of log calls counted so far (the log is silent once it passes 100000). */
int32_t getLogCallCount();
/** Sets the log call counter; for the self-test runner and tests that probe the limit. */
void setLogCallCount(int32_t count);

/** Aligned tracked block of `size` bytes, or null for size 0. Line -1 marks a static block. */
void* allocTracked(size_t size, size_t alignment, const char* sourcePath, int line);
/**
 * `allocTracked` with every byte zero. A large block comes from the system's zero pages: it is
 * not cleared by a pass, its pages take memory only once written, and it goes back to the system
 * when freed.
 */
void* allocTrackedZeroed(size_t size, size_t alignment, const char* sourcePath, int line);
/** Releases a block from allocTracked or allocTrackedZeroed. */
void freeTracked(void* block, const char* sourcePath, int line);

/** Counters of the tracked allocator's record. */
struct MemoryRecordStats {
    int32_t liveEntries;
    int32_t recordsAllocated;
    int32_t freesRecorded;
    int32_t outstanding;
    bool tableOn;
};
MemoryRecordStats getMemoryRecordStats();

/**
 * The exit report: logs "KT_MemoryRecord closing down with %d allocations vs %d freed" and
 * switches the table off. Runs once at unload by itself; tests may call it directly (a later
 * allocation switches the table on again with zeroed counters).
 */
void closeMemoryRecord();

/** Origin text ("file-line") of a tracked block. */
const char* getTrackedOrigin(const void* block);

/** A message text stored as a literal record (plain storage). */
struct LiteralRecord {
    const char* text;
};
std::string literalToString(const LiteralRecord& record);
/** At most 1023 characters of `text`, kept for the calling thread until its next call. */
const char* toStaticBuffer(std::string text);

} // namespace KT_STD

#define KT_STRINGIFY_(x) #x
#define KT_STRINGIFY(x) KT_STRINGIFY_(x)

/** Assertion with a fixed source name, line and message text. */
#define KT_ASSERT_AT(cond, file, line, text)                                                       \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            ::KT_STD::assertFailed(                                                                \
                "Assert failed at " file " line " KT_STRINGIFY(line) ": \"" text "\"");            \
    } while (0)

#define KT_ASSERT_1_(cond) KT_ASSERT_AT(cond, __FILE__, __LINE__, #cond)
#define KT_ASSERT_2_(cond, text) KT_ASSERT_AT(cond, __FILE__, __LINE__, text)
#define KT_ASSERT_PICK_(a, b, name, ...) name
/** KT_ASSERT(condition) or KT_ASSERT(condition, "message text"). */
#define KT_ASSERT(...) KT_ASSERT_PICK_(__VA_ARGS__, KT_ASSERT_2_, KT_ASSERT_1_, unused)(__VA_ARGS__)

/** Tracked allocation with the caller's source position. */
#define KT_ALLOC(size) ::KT_STD::allocTracked((size), 16, __FILE__, __LINE__)
#define KT_FREE(block) ::KT_STD::freeTracked((block), __FILE__, __LINE__)
