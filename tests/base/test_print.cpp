// The framework's printf: number writers and the bounded formatter.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"
#include "tests/support/TestLog.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

struct DoubleCase {
    double value;
    int decimals;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const DoubleCase& c)
{
    return os << c.value << " with " << c.decimals << " decimals";
}

const DoubleCase kDoubleCases[] = {
    { 0.125, 2, "0.12" },             // half to even, down
    { 0.375, 2, "0.38" },             // half to even, up
    { 9.96, 1, "10.0" },              // carry into a new integer digit
    { 2.7, 0, "2" },                  // no decimals: truncated
    { 0.0, 0, "0" },
    { -0.0, 2, "0.00" },              // zero of either sign has no sign
    { -0.25, 1, "-0.2" },
    { 99.999, 2, "100.00" },
    { 9.999, 2, "10.00" },
    { 0.999, 2, "1.00" },
    { 7.1, 2, "7.10" },
    { double(7.1f), 2, "7.10" },      // 7.0999999046...
    { -7.0, 2, "-7.00" },
    { 1.5, 3, "1.500" },
    { 0.5, 0, "0" },
    { 123.456, 7, "123.4560000" },
    { 0.1, 9, "0.100000000" },        // two chunks: 7 + 2 digits
    { 2147483647.0, 1, "2147483647.0" },
    { 3000000000.5, 1, "3000000000.5" },     // beyond the int32 range
    { -4294967296.25, 2, "-4294967296.25" },
    { 18446744073709551616.0, 0, "18446744073709551616" },  // 2^64, beyond 64 bits
    { 1e20, 3, "100000000000000000000.000" },
    { std::numeric_limits<double>::quiet_NaN(), 2, "nan" },
    { std::numeric_limits<double>::infinity(), 2, "inf" },
    { -std::numeric_limits<double>::infinity(), 2, "-inf" },
};

std::string doubleText(double value, int decimals)
{
    char buffer[KT_STD::kMaxNumberText];
    const int n = KT_STD::doubleToText(buffer, value, decimals);
    return std::string(buffer, size_t(n));
}

template <typename... A>
std::string printed(const char* format, A... args)
{
    char buffer[256];
    std::memset(buffer, 'Z', sizeof buffer);
    const int n = KT_STD::sprintv(buffer, format, args...);
    BOOST_TEST(std::strlen(buffer) == size_t(n));
    return buffer;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Print)

BOOST_DATA_TEST_CASE(doubleToText_examples, bdata::make(kDoubleCases), c)
{
    BOOST_TEST(doubleText(c.value, c.decimals) == c.expected);
}

BOOST_AUTO_TEST_CASE(doubleToText_large_values_are_exact)
{
    // 1e300 is an integer in binary; its exact decimal expansion has 301 digits.
    const std::string text = doubleText(1e300, 0);
    BOOST_TEST(text.size() == 301u);
    BOOST_TEST(text.substr(0, 20) == "10000000000000000525");
    const std::string biggest = doubleText(-DBL_MAX, 19);
    BOOST_TEST(biggest.size() == 1u + 309u + 1u + 19u);
    BOOST_TEST(biggest.substr(0, 12) == "-17976931348");
    BOOST_TEST(biggest.substr(biggest.size() - 20) == ".0000000000000000000");
    BOOST_TEST(biggest.size() < KT_STD::kMaxNumberText);
}

BOOST_AUTO_TEST_CASE(doubleToText_clamps_decimals)
{
    BOOST_TEST(doubleText(0.1, 25) == doubleText(0.1, 19));
    BOOST_TEST(doubleText(0.1, 19).size() == 21u);
    BOOST_TEST(doubleText(2.5, -3) == "2");
}

BOOST_AUTO_TEST_CASE(integer_writers)
{
    char buffer[KT_STD::kMaxNumberText];
    auto text = [&](int n) { return std::string(buffer, size_t(n)); };
    BOOST_TEST(text(KT_STD::intToText(buffer, -7, 3)) == "-007");
    BOOST_TEST(KT_STD::intToText(buffer, -7, 3) == 4);
    BOOST_TEST(text(KT_STD::intToText(buffer, 0, 0)) == "0");
    BOOST_TEST(text(KT_STD::intToText(buffer, 12345, 2)) == "12345");
    BOOST_TEST(text(KT_STD::intToText(buffer, INT_MIN, 1)) == "-2147483648");
    BOOST_TEST(text(KT_STD::uintToText(buffer, 5, 3)) == "005");
    BOOST_TEST(text(KT_STD::uintToText(buffer, 4294967295u, 1)) == "4294967295");
    BOOST_TEST(text(ItoX(buffer, 0)) == "0");
    BOOST_TEST(text(ItoX(buffer, 0xDEADBEEFu)) == "DEADBEEF");
    BOOST_TEST(text(KT_STD::itoxLower(buffer, 1234)) == "4d2");
    BOOST_TEST(text(KT_STD::itoxLower(buffer, 0)) == "0");
}

BOOST_AUTO_TEST_CASE(sprintv_conversions)
{
    BOOST_TEST(printed("%d%%", 50) == "50%");
    BOOST_TEST(printed("%q") == "q");
    BOOST_TEST(printed("%s and more", static_cast<const char*>(nullptr)) == "NULL and more");
    BOOST_TEST(printed("%d", 1234) == "1234");
    BOOST_TEST(printed("%x", 1234) == "4d2");
    BOOST_TEST(printed("%X", 1234) == "4D2");
    BOOST_TEST(printed("%u", -1) == "4294967295");
    BOOST_TEST(printed("%c", 361) == "i");
    BOOST_TEST(printed("%f", 7.1f) == "7.10");
    BOOST_TEST(printed("%.3f", 1.5) == "1.500");
    BOOST_TEST(printed("%.0f", 2.7) == "2");
    BOOST_TEST(printed("%d %s %f", -7, "equals", -7.0) == "-7 equals -7.00");
    BOOST_TEST(printed("%M %m %M %M", 61, 60, 0, -1) == "C#5 C5 C0 B-1");
    BOOST_TEST(printed("") == "");
    BOOST_TEST(printed("this is%") == "this is");
    BOOST_TEST(printed("%s=%.2f\n", "lalalu", 7.0) == "lalalu=7.00\n");
}

BOOST_AUTO_TEST_CASE(sprintv_framework_strings)
{
    const KT_String text(std::string("Gr\xC3\xBC\xC3\x9F" "e"));
    BOOST_TEST(printed("[%S]", &text) == "[Gr\xC3\xBC\xC3\x9F" "e]");
    const KT_String empty("");
    BOOST_TEST(printed("[%S]", &empty) == "[]");
    const KT_String tooLong(std::string(10001, 'a'));
    BOOST_TEST(printed("[%S]", &tooLong) == "[]");

    KT_String source("gone");
    const KT_String taken(std::move(source)); // leaves source without text
    char buffer[64];
    BOOST_CHECK_EXCEPTION(KT_STD::sprintv(buffer, "%S", &source), const char*,
                          [](const char* m) {
                              return std::string(m) ==
                                     "Assert failed at KT_Files/KT_String line 157: \"string not valid\"";
                          });
}

BOOST_AUTO_TEST_CASE(sprintv_malformed_precision)
{
    std::string result;
    const std::string out = ZarnTest::captureStdout([&] { result = printed("%.-1f|"); });
    BOOST_TEST(out == "format mismatch error\n");
    BOOST_TEST(result == "|");

    const std::string out2 = ZarnTest::captureStdout([&] { result = printed("<%.3d>"); });
    BOOST_TEST(out2 == "format mismatch error\n");
    BOOST_TEST(result == "<d>");
}

BOOST_AUTO_TEST_CASE(sprintv_is_bounded)
{
    char small[8];
    std::memset(small, 'Z', sizeof small);
    BOOST_TEST(KT_STD::sprintv(small, "%s-%d", "abcdef", 12345) == 7);
    BOOST_TEST(std::string(small) == "abcdef-");

    char guarded[16];
    std::memset(guarded, 'Z', sizeof guarded);
    BOOST_TEST(KT_STD::sprintv(guarded, 5, "%f", 123456.75) == 4);
    BOOST_TEST(std::string(guarded) == "1234");
    BOOST_TEST(guarded[5] == 'Z');

    BOOST_TEST(KT_STD::sprintv(guarded, 1, "%d", 7) == 0);
    BOOST_TEST(guarded[0] == 0);
    guarded[0] = 'Z';
    BOOST_TEST(KT_STD::sprintv(guarded, 0, "%d", 7) == 0);
    BOOST_TEST(guarded[0] == 'Z');
}

BOOST_AUTO_TEST_CASE(sprintv_null_target_or_format)
{
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_STD::sprintv(nullptr, 10, "%d", 1) == 0);
    char buffer[8] = "keep";
    BOOST_TEST(KT_STD::sprintv(buffer, sizeof buffer, nullptr) == 0);
    BOOST_TEST(std::string(buffer) == "keep");
    BOOST_TEST(log.text() == "KT_STD::sprintv target NULL\nKT_STD::sprintv format NULL\n");
}

BOOST_AUTO_TEST_CASE(sprintvRecord_reuses_records)
{
    KT_STD::ArgRecord record;
    record.words[0] = uint32_t(-7);
    const char* equals = "equals";
    record.words[1] = reinterpret_cast<uintptr_t>(equals);
    const double minusSeven = -7.0;
    std::memcpy(&record.words[2], &minusSeven, sizeof minusSeven);
    record.count = 3;

    char target[64];
    for (int i = 0; i < 2; ++i) {
        BOOST_TEST(KT_STD::sprintvRecord(target, sizeof target, "%d %s %f", record) == 15);
        BOOST_TEST(std::string(target) == "-7 equals -7.00");
    }
    BOOST_TEST(record.readIndex == 0);
}

BOOST_AUTO_TEST_CASE(exhausted_records_throw)
{
    const KT_STD::ArgRecord empty;
    char target[16];
    auto throwsText = [](const char* expected) {
        return [expected](const char* m) { return std::string(m) == expected; };
    };
    BOOST_CHECK_EXCEPTION(KT_STD::sprintvRecord(target, sizeof target, "%d", empty), const char*,
                          throwsText("Error in getNextInt"));
    BOOST_CHECK_EXCEPTION(KT_STD::sprintvRecord(target, sizeof target, "%.1f", empty),
                          const char*, throwsText("Error in getNextDouble"));
    BOOST_CHECK_EXCEPTION(KT_STD::sprintvRecord(target, sizeof target, "%s", empty), const char*,
                          throwsText("Error in getNextPtr"));
}

BOOST_AUTO_TEST_SUITE_END()
