#pragma once
/**
 * Test support shared by every test executable.
 *
 * The global fixture points ZARN_HOME at a fresh temporary folder before the first test runs and
 * places an empty "Zarn.log" on that home's desktop, so the framework log writes into a file the
 * tests can read back. The folder is removed when the run ends (kept when ZARN_KEEP_TEST_HOME is
 * set). The break-on-assert flag is cleared, as the built-in self-test runner does.
 */
#include "KantilFrame/Base/KT_STD.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZarnTest {

/** The temporary home of this test run. */
const std::string& home();

/** Path of the log file the framework writes to during tests. */
std::string logPath();

/** Collects what the log writes from its construction on. */
class LogCapture {
public:
    LogCapture();
    /** Everything logged since construction. */
    std::string text() const;
    /** True when the captured text contains the fragment. */
    bool contains(const std::string& fragment) const;

private:
    long mStart;
};

/** Runs fn and returns what it wrote to standard output. */
template <typename Fn>
std::string captureStdout(Fn&& fn);

std::string readFile(const std::string& path);

/** For BOOST_CHECK_EXCEPTION: an assert whose thrown text is exactly `expected`. */
inline auto failsWith(const std::string& expected)
{
    return [expected](const char* message) { return std::string(message) == expected; };
}

/** How often `fragment` occurs in `text`, each starting position counted. */
size_t countOf(const std::string& text, const std::string& fragment);

/** How often `fragment` occurs in `text`, the occurrences not overlapping. */
size_t occurrences(const std::string& text, const std::string& fragment);

/** The lines of `text`, without their line breaks. */
std::vector<std::string> linesOf(const std::string& text);

/**
 * The log goes silent after its process-wide call limit: a test that logs a lot, or looks for
 * lines after tests that did, starts the count afresh and gives the previous count back at its
 * end, so that neither it nor later tests lose lines they look for.
 */
struct LogCountScope {
    LogCountScope() { KT_STD::setLogCallCount(0); }
    ~LogCountScope() { KT_STD::setLogCallCount(saved); }
    LogCountScope(const LogCountScope&) = delete;
    LogCountScope& operator=(const LogCountScope&) = delete;
    int32_t saved = KT_STD::getLogCallCount();
};

/** Starts/stops redirecting a standard stream (1 or 2) into a temporary file. */
void beginCapture(int fd);
std::string endCapture(int fd);

template <typename Fn>
std::string captureStdout(Fn&& fn)
{
    beginCapture(1);
    try {
        fn();
    } catch (...) {
        endCapture(1);
        throw;
    }
    return endCapture(1);
}

template <typename Fn>
std::string captureStderr(Fn&& fn)
{
    beginCapture(2);
    try {
        fn();
    } catch (...) {
        endCapture(2);
        throw;
    }
    return endCapture(2);
}

} // namespace ZarnTest
