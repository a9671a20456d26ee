// The framework log, float classification and assertions.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_String.h"
#include "KT_View/KT_Rect.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

using ZarnTest::linesOf;

namespace {

bool sameMessage(const std::string& expected, const char* thrown)
{
    return expected == thrown;
}

/** Restores the log's call counter when a limit test ends, whatever happens inside it. */
struct CallCountGuard {
    ~CallCountGuard() { KT_STD::setLogCallCount(0); }
};

KT_STD::ArgRecord captured(const char* format, ...)
{
    KT_STD::ArgRecord record;
    va_list args;
    va_start(args, format);
    KT_STD::captureArgs(record, format, args, false);
    va_end(args);
    return record;
}

struct FloatCase {
    float value;
    const char* checkName;
    int result;
    const char* logged;
};
std::ostream& operator<<(std::ostream& os, const FloatCase& c)
{
    return os << c.value << " / " << (c.checkName ? c.checkName : "none");
}
using TestNumbers::kInf;
using TestNumbers::kNaN;
const float kDenormal = std::numeric_limits<float>::denorm_min();
const FloatCase kFloatCases[] = {
    { 1.5f, "check", 0, "" },
    { -0.0f, "check", 0, "" },
    { 100000.0f, "check", 0, "" },
    { 100001.0f, "check", 3, "test_Float BIGZAHL at 100001.000000 - check\n" },
    { -250000.0f, "check", 3, "test_Float BIGZAHL at -250000.000000 - check\n" },
    { 250000.0f, nullptr, 3, "" },
    { kNaN, "check", 2, "test_Float NaN at check check\n" },
    { kNaN, nullptr, 2, "" },
    { kInf, "check", 1, "test_Float infinity at check check\n" },
    { -kInf, "check", 1, "test_Float infinity at check check\n" },
    { kInf, nullptr, 1, "" },
    { kDenormal, "check", 0, "test_Float denormal at check check\n" },
    { kDenormal, nullptr, 0, "test_Float denormal at check NULL\n" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Log)

BOOST_AUTO_TEST_CASE(plain_lines_without_prefix)
{
    ZarnTest::LogCapture log;
    KT_STD::debugPrint("plain %d line", 5);
    KT_STD::debugPrint("ends with a break\n");
    KT_STD::debugPrint("100%% and %u, %x, %X, %c", 7u, 255, 255, 'Q');
    BOOST_TEST(log.text() == "plain 5 line\nends with a break\n100% and 7, ff, FF, Q\n");
}

BOOST_AUTO_TEST_CASE(unknown_conversions_drop_two_characters_and_use_no_argument)
{
    ZarnTest::LogCapture log;
    KT_STD::debugPrint("a%5d%d", 7);
    KT_STD::debugPrint("end%");
    KT_STD::debugPrint("drop%5");
    BOOST_TEST(log.text() == "a7\nend\ndrop\n");
}

BOOST_AUTO_TEST_CASE(note_vector_and_rectangle_conversions)
{
    ZarnTest::LogCapture log;
    KT_STD::debugPrint("%M %M %m", 61, 0, 60);
    const float values[4] = { 1.0f, 2.5f, -0.125f, 3.0f };
    KT_STD::debugPrint("v: %v", values);
    const KT_Rect rect { 1.0f, 2.0f, 3.5f, 4.0f };
    KT_STD::debugPrint("%R %R", &rect, static_cast<const KT_Rect*>(nullptr));
    BOOST_TEST(log.text() == "C#5 C0 C5\nv: 1.00 2.50 -0.12 3.00\n[1.00, 2.00, 3.50, 4.00] [NULL]\n");
}

BOOST_AUTO_TEST_CASE(vector_values_are_classified)
{
    ZarnTest::LogCapture log;
    const float values[4] = { kNaN, kInf, -kInf, 0.5f };
    KT_STD::debugPrint("v: %v!", values);
    BOOST_TEST(log.text() == "test_Float NaN at check logging\n"
                             "test_Float infinity at check logging\n"
                             "test_Float infinity at check logging\n"
                             "v: NaN inf inf 0.50!\n");
}

BOOST_AUTO_TEST_CASE(printed_numbers_are_classified_first)
{
    ZarnTest::LogCapture log;
    KT_STD::debugPrint("value %f here", std::numeric_limits<double>::quiet_NaN());
    KT_STD::debugPrint("big %f", 250000.0);
    KT_STD::debugPrint("huge %f", 1e300);
    KT_STD::debugPrint("tiny %.2f", 1e-40);
    KT_STD::debugPrint("%.3f", 1.5);
    BOOST_TEST(log.text() == "test_Float NaN at check printfdouble\n"
                             "value NaN here\n"
                             "test_Float BIGZAHL at 250000.000000 - printfdouble\n"
                             "big 250000.00\n"
                             "test_Float infinity at check printfdouble\n"
                             "huge inf\n"
                             "test_Float denormal at check printfdouble\n"
                             "tiny 0.00\n"
                             "1.500\n");
}

BOOST_AUTO_TEST_CASE(malformed_precision_goes_to_standard_output)
{
    ZarnTest::LogCapture log;
    const std::string out = ZarnTest::captureStdout([] { KT_STD::debugPrint("x%.-1f|"); });
    BOOST_TEST(out == "format mismatch error\n");
    BOOST_TEST(log.text() == "x|\n");
}

BOOST_AUTO_TEST_CASE(texts_and_strings)
{
    ZarnTest::LogCapture log;
    KT_STD::debugPrint("%s and more", static_cast<const char*>(nullptr));
    const KT_String text(std::string("Zarn \xE2\x99\xAA"));
    KT_STD::debugPrint("[%S]", &text);
    const KT_String empty("");
    KT_STD::debugPrint("[%S]", &empty);
    BOOST_TEST(log.text() == "NULL and more\n[Zarn \xE2\x99\xAA]\n[]\n");

    KT_String source("moved");
    const KT_String taken(std::move(source));
    BOOST_CHECK_EXCEPTION(KT_STD::debugPrint("%S", &source), const char*, [](const char* m) {
        return sameMessage("Assert failed at KT_Files/KT_String line 157: \"string not valid\"", m);
    });
}

BOOST_AUTO_TEST_CASE(long_text_is_cut_into_lines)
{
    const std::string text(300, 'x');
    ZarnTest::LogCapture fromText;
    KT_STD::debugPrint("%s", text.c_str());
    const std::vector<std::string> lines = linesOf(fromText.text());
    BOOST_TEST_REQUIRE(lines.size() == 2u);
    BOOST_TEST(lines[0].size() == 251u);
    BOOST_TEST(lines[1].size() == 49u);

    ZarnTest::LogCapture fromFormat;
    KT_STD::debugPrint(text.c_str());
    BOOST_TEST(fromFormat.text() == std::string(251, 'x') + "\n" + std::string(49, 'x') + "\n");
}

BOOST_AUTO_TEST_CASE(conversion_near_the_end_of_a_line_starts_a_new_one)
{
    ZarnTest::LogCapture log;
    const std::string format = std::string(249, 'y') + "%.19f";
    KT_STD::debugPrint(format.c_str(), 12345.5);
    BOOST_TEST(log.text() == std::string(249, 'y') + "\n12345.5000000000000000000\n");
}

BOOST_AUTO_TEST_CASE(call_counter_silences_the_log)
{
    CallCountGuard restore;
    ZarnTest::LogCapture log;
    KT_STD::setLogCallCount(99999);
    KT_STD::debugPrint("call 100000");
    KT_STD::debugPrint("call 100001");
    BOOST_TEST(KT_STD::getLogCallCount() == 100001);
    KT_STD::debugPrint("silent");
    KT_STD::debugPrint("silent %f", std::numeric_limits<double>::quiet_NaN());
    BOOST_TEST(KT_STD::getLogCallCount() == 100001);
    BOOST_TEST(log.text() == "call 100000\ncall 100001\n");
}

BOOST_AUTO_TEST_CASE(concurrent_calls_keep_count_and_lines)
{
    const int32_t before = KT_STD::getLogCallCount();
    ZarnTest::LogCapture log;
    constexpr int kThreads = 4;
    constexpr int kCalls = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kCalls; ++i)
                KT_STD::debugPrint("thread %d call %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    BOOST_TEST(KT_STD::getLogCallCount() - before == kThreads * kCalls);
    std::vector<int> seen(kThreads, 0);
    for (const std::string& line : linesOf(log.text())) {
        int t = -1;
        int i = -1;
        BOOST_TEST_REQUIRE(std::sscanf(line.c_str(), "thread %d call %d", &t, &i) == 2);
        BOOST_TEST_REQUIRE((t >= 0 && t < kThreads));
        BOOST_TEST(i == seen[size_t(t)]); // each thread's lines arrive whole and in order
        ++seen[size_t(t)];
    }
    for (int count : seen)
        BOOST_TEST(count == kCalls);
}

BOOST_AUTO_TEST_CASE(capture_takes_one_word_per_argument)
{
    const char* text = "s";
    const KT_STD::ArgRecord record =
        captured("%d %f %s %%%x %.2f %5d %.-1f %M", -2, 2.5, text, 0xff, 3.25, 61);
    BOOST_TEST_REQUIRE(record.count == 6);
    BOOST_TEST(record.words[0] == uint64_t(uint32_t(-2)));
    double d;
    std::memcpy(&d, &record.words[1], sizeof d);
    BOOST_TEST(d == 2.5);
    BOOST_TEST(record.words[2] == uint64_t(reinterpret_cast<uintptr_t>(text)));
    BOOST_TEST(record.words[3] == 0xffu);
    std::memcpy(&d, &record.words[4], sizeof d);
    BOOST_TEST(d == 3.25);
    BOOST_TEST(record.words[5] == 61u);

    std::string many;
    for (int i = 0; i < 120; ++i)
        many += "%p%d";
    const KT_STD::ArgRecord full = captured(many.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                            28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                            42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                                            56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69,
                                            70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
                                            84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,
                                            98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                            110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120);
    BOOST_TEST(full.count == KT_STD::ArgRecord::kMaxArgs);
    BOOST_TEST(full.words[99] == 100u);
}

BOOST_AUTO_TEST_CASE(exhausted_records_throw_and_stay_as_they_were)
{
    KT_STD::ArgRecord record;
    record.words[0] = 9;
    record.count = 1;
    BOOST_TEST(KT_STD::getNextInt(record) == 9);
    BOOST_CHECK_EXCEPTION(KT_STD::getNextInt(record), const char*,
                          [](const char* m) { return sameMessage("Error in getNextInt", m); });
    BOOST_CHECK_EXCEPTION(KT_STD::getNextDouble(record), const char*,
                          [](const char* m) { return sameMessage("Error in getNextDouble", m); });
    BOOST_CHECK_EXCEPTION(KT_STD::getNextPtr(record), const char*,
                          [](const char* m) { return sameMessage("Error in getNextPtr", m); });
    BOOST_TEST(record.readIndex == 1);

    KT_STD::ArgRecord empty;
    BOOST_CHECK_EXCEPTION(KT_STD::writeLog("%d", empty), const char*,
                          [](const char* m) { return sameMessage("Error in getNextInt", m); });
    BOOST_CHECK_EXCEPTION(KT_STD::writeLog("%f", empty), const char*,
                          [](const char* m) { return sameMessage("Error in getNextDouble", m); });
    BOOST_CHECK_EXCEPTION(KT_STD::writeLog("%v", empty), const char*,
                          [](const char* m) { return sameMessage("Error in getNextPtr", m); });
}

BOOST_DATA_TEST_CASE(test_Float_classifies, bdata::make(kFloatCases), c)
{
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_STD::test_Float(c.value, c.checkName) == c.result);
    BOOST_TEST(log.text() == c.logged);
}

BOOST_AUTO_TEST_CASE(openDesktopLogFile_builds_the_path)
{
    const std::string folder = ZarnTest::home() + "/elsewhere";
    BOOST_TEST_REQUIRE(KT_Platform::makeDirectories(folder));
    char path[KT_STD::kLogPathSize];
    FILE* file = nullptr;
    const std::string err = ZarnTest::captureStderr(
        [&] { file = KT_STD::openDesktopLogFile(folder.c_str(), path, false); });
    BOOST_TEST(file == nullptr);
    BOOST_TEST(std::string(path) == folder + "/Zarn.log");
    BOOST_TEST(err == folder + "/Zarn.log \n");

    file = KT_STD::openDesktopLogFile(folder.c_str(), path, true);
    BOOST_TEST_REQUIRE(file != nullptr);
    std::fclose(file);
    file = KT_STD::openDesktopLogFile(folder.c_str(), path, false);
    BOOST_TEST(file != nullptr);
    if (file)
        std::fclose(file);

    const std::string tooLong = folder + "/" + std::string(600, 'd');
    BOOST_TEST(KT_STD::openDesktopLogFile(tooLong.c_str(), path, true) == nullptr);
}

namespace {
std::string gConsoleTaken;
void takeConsoleText(const char* text)
{
    gConsoleTaken += text;
}
/** Restores standard error as the console when a sink test ends. */
struct ConsoleSinkGuard {
    ~ConsoleSinkGuard() { KT_Platform::setConsoleSink(nullptr); }
};
} // namespace

BOOST_AUTO_TEST_CASE(console_sink_takes_the_framework_console_text)
{
    const std::string folder = ZarnTest::home() + "/sinking";
    BOOST_TEST_REQUIRE(KT_Platform::makeDirectories(folder));
    char path[KT_STD::kLogPathSize];
    const auto speak = [&] {
        KT_Platform::consoleOutput("to the console\n");
        BOOST_TEST(KT_STD::openDesktopLogFile(folder.c_str(), path, false) == nullptr);
    };
    const std::string spoken = "to the console\n" + folder + "/Zarn.log \n";

    ConsoleSinkGuard guard;
    gConsoleTaken.clear();
    KT_Platform::setConsoleSink(&takeConsoleText);
    BOOST_TEST(ZarnTest::captureStderr(speak) == "");
    BOOST_TEST(gConsoleTaken == spoken);

    gConsoleTaken.clear();
    KT_Platform::setConsoleSink(nullptr);
    BOOST_TEST(ZarnTest::captureStderr(speak) == spoken);
    BOOST_TEST(gConsoleTaken == "");
}

namespace {
/** ZARN_LOG for one scope, put back at its end. */
struct LogModeScope {
    explicit LogModeScope(const char* mode)
    {
        const char* was = std::getenv("ZARN_LOG");
        hadValue = was != nullptr;
        saved = was ? was : "";
        if (mode)
            ::setenv("ZARN_LOG", mode, 1);
        else
            ::unsetenv("ZARN_LOG");
    }
    ~LogModeScope()
    {
        if (hadValue)
            ::setenv("ZARN_LOG", saved.c_str(), 1);
        else
            ::unsetenv("ZARN_LOG");
    }
    bool hadValue = false;
    std::string saved;
};
} // namespace

// The debugger output reaches standard error only when asked for; a console sink set by a
// program does not take it (whoever set ZARN_LOG wants to read it).
BOOST_AUTO_TEST_CASE(debugger_output_goes_to_standard_error_only_when_asked)
{
    ConsoleSinkGuard guard;
    gConsoleTaken.clear();
    KT_Platform::setConsoleSink(&takeConsoleText);
    const auto written = [](const char* mode) {
        LogModeScope scope(mode);
        return ZarnTest::captureStderr([] { KT_Platform::debuggerOutput("to the debugger\n"); });
    };
    BOOST_TEST(written("stderr") == "to the debugger\n");
    BOOST_TEST(written("errors") == "to the debugger\n"); // no filter set: every text counts
    if (!KT_Platform::isTracerAttached()) {
        BOOST_TEST(written(nullptr) == "");
        BOOST_TEST(written("something else") == "");
    }
    BOOST_TEST(gConsoleTaken == "");
}

BOOST_AUTO_TEST_CASE(literal_records)
{
    const KT_STD::LiteralRecord record { "voice %d lost" };
    BOOST_TEST(KT_STD::literalToString(record) == "voice %d lost");
    BOOST_TEST(std::string(KT_STD::toStaticBuffer(KT_STD::literalToString(record))) == "voice %d lost");
    const std::string longText(2000, 'L');
    BOOST_TEST(std::strlen(KT_STD::toStaticBuffer(longText)) == 1023u);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(Assert)

BOOST_AUTO_TEST_CASE(failed_assertion_logs_and_throws_its_text)
{
    const std::string expected = "Assert failed at KantilFrame/Demo line 77: \"a % b == 1\"";
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(KT_ASSERT_AT(5 % 2 == 0, "KantilFrame/Demo", 77, "a % b == 1"),
                          const char*, [&](const char* m) { return sameMessage(expected, m); });
    BOOST_TEST(log.text() == expected + "\n");
}

BOOST_AUTO_TEST_CASE(assertion_names_source_line_and_expression)
{
    const int line = __LINE__ + 2;
    try {
        KT_ASSERT(1 + 1 == 3);
        BOOST_ERROR("no exception");
    } catch (const char* m) {
        BOOST_TEST(std::string(m) == "Assert failed at tests/base/test_log.cpp line " +
                                         std::to_string(line) + ": \"1 + 1 == 3\"");
    }
    BOOST_CHECK_EXCEPTION(KT_ASSERT(false, "custom text"), const char*, [](const char* m) {
        return std::string(m).ends_with(": \"custom text\"");
    });
    BOOST_CHECK_NO_THROW(KT_ASSERT(2 > 1));
}

BOOST_AUTO_TEST_CASE(break_flag)
{
    BOOST_TEST(!KT_STD::isDebugBreakEnabled()); // the test runner clears it
    KT_STD::setDebugBreakEnabled(true);
    BOOST_TEST(KT_STD::isDebugBreakEnabled());
    // Without an attached tracer a set flag changes nothing: the assertion still only throws.
    if (!KT_Platform::isTracerAttached())
        BOOST_CHECK_THROW(KT_ASSERT_AT(false, "x", 1, "y"), const char*);
    KT_STD::setDebugBreakEnabled(false);
    BOOST_TEST(!KT_STD::isDebugBreakEnabled());
}

BOOST_AUTO_TEST_SUITE_END()
