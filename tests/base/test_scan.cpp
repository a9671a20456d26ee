// The framework's scanf and number readers.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

struct ParseFloatCase {
    const char* text;
    int read;
    float value;
};

std::ostream& operator<<(std::ostream& os, const ParseFloatCase& c)
{
    return os << '"' << c.text << '"';
}

const ParseFloatCase kParseFloatCases[] = {
    { "12,5 abc", 4, 12.5f },       // ',' is a decimal separator too
    { "-1.25x", 5, -1.25f },
    { "3.", 2, 3.0f },
    { ".5", 2, 0.5f },
    { "7.000", 5, 7.0f },           // a fraction of zeros only leaves the value as it is
    { "1e5", 1, 1.0f },             // no exponents
    { "-", 1, -0.0f },
    { "0.123456789012345678901234567", 29, 0.123456789f }, // beyond the power table
};

bool sameMessage(const char* expected, const char* thrown)
{
    return std::string(thrown) == expected;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Scan)

BOOST_DATA_TEST_CASE(parseFloat_reads_numbers, bdata::make(kParseFloatCases), c)
{
    float value = 99.0f;
    BOOST_TEST(KT_STD::parseFloat(c.text, &value) == c.read);
    BOOST_TEST(value == c.value);
}

BOOST_AUTO_TEST_CASE(number_readers_store_only_what_they_read)
{
    int32_t i = 42;
    BOOST_TEST(KT_STD::parseInt("abc", &i) == 0);
    BOOST_TEST(i == 42);
    BOOST_TEST(KT_STD::parseInt("-", &i) == 1);
    BOOST_TEST(i == 0);
    BOOST_TEST(KT_STD::parseInt("-2147483648", &i) == 11);
    BOOST_TEST(i == INT32_MIN);
    BOOST_TEST(KT_STD::parseInt("123abc", &i) == 3);
    BOOST_TEST(i == 123);

    int32_t h = 42;
    BOOST_TEST(KT_STD::parseHex("xyz", &h) == 0);
    BOOST_TEST(h == 42);
    BOOST_TEST(KT_STD::parseHex("1A2bq", &h) == 4);
    BOOST_TEST(h == 0x1a2b);
    BOOST_TEST(KT_STD::parseHex("FFFFFFFF", &h) == 8);
    BOOST_TEST(h == -1);

    float f = 42.0f;
    BOOST_TEST(KT_STD::parseFloat("abc", &f) == 0);
    BOOST_TEST(f == 42.0f);
}

BOOST_AUTO_TEST_CASE(sscanv_float_and_text)
{
    float value = 0.0f;
    char text[16] = "unchanged";
    BOOST_TEST(KT_STD::sscanv("12,5 abc", "%f %s", &value, text) == 2);
    BOOST_TEST(value == 12.5f);
    BOOST_TEST(std::string(text) == "abc");
}

BOOST_AUTO_TEST_CASE(sscanv_null_target_skips_its_field)
{
    int32_t second = 0;
    BOOST_TEST(KT_STD::sscanv("12 34", "%d %d", nullptr, &second) == 1);
    BOOST_TEST(second == 34);

    char name[8] = "old";
    BOOST_TEST(KT_STD::sscanv("skip=name", "%s=%s", nullptr, name) == 1);
    BOOST_TEST(std::string(name) == "name");
}

BOOST_AUTO_TEST_CASE(sscanv_integers)
{
    int32_t a = 0;
    int32_t b = 0;
    uint32_t u = 0;
    BOOST_TEST(KT_STD::sscanv("  -17:ff", "%d:%x", &a, &b) == 2);
    BOOST_TEST(a == -17);
    BOOST_TEST(b == 0xff);
    BOOST_TEST(KT_STD::sscanv("4000000000", "%u", &u) == 1);
    BOOST_TEST(u == 4000000000u);
    BOOST_TEST(KT_STD::sscanv("7FFFFFFF", "%X", &b) == 1);
    BOOST_TEST(b == 0x7fffffff);
    // A field without digits still counts but leaves its target as it was.
    a = 5;
    BOOST_TEST(KT_STD::sscanv("MLx", "ML%d", &a) == 1);
    BOOST_TEST(a == 5);
    BOOST_TEST(KT_STD::sscanv("ML42", "ML%d", &a) == 1);
    BOOST_TEST(a == 42);
}

BOOST_AUTO_TEST_CASE(sscanv_character_does_not_advance)
{
    char c[2] = { 0, 'Z' };
    char rest[8] = {};
    BOOST_TEST(KT_STD::sscanv("ab", "%c%s", c, rest) == 2);
    BOOST_TEST(c[0] == 'a');
    BOOST_TEST(c[1] == 0);
    BOOST_TEST(std::string(rest) == "ab");
}

BOOST_AUTO_TEST_CASE(sscanv_text_stops_at_the_next_format_character)
{
    char name[32] = {};
    BOOST_TEST(KT_STD::sscanv("THEME name='Dark Blue' x", "THEME name='%s'", name) == 1);
    BOOST_TEST(std::string(name) == "Dark Blue");

    int32_t index = 0;
    char moduleAndParameter[32] = {};
    char display[32] = {};
    BOOST_TEST(KT_STD::sscanv("5:OSC1:Tune \"Fine Tune\" ", "%d:%s\"%s\" ", &index,
                              moduleAndParameter, display) == 3);
    BOOST_TEST(index == 5);
    BOOST_TEST(std::string(moduleAndParameter) == "OSC1:Tune ");
    BOOST_TEST(std::string(display) == "Fine Tune");
}

BOOST_AUTO_TEST_CASE(sscanv_text_targets_are_bounded)
{
    char small[4];
    std::memset(small, 'Z', sizeof small);
    int32_t after = 0;
    BOOST_TEST(KT_STD::sscanv("abcdefgh,5", "%s,%d", small, &after) == 2);
    BOOST_TEST(std::string(small, 3) == "abc");
    BOOST_TEST(small[3] == 0);
    BOOST_TEST(after == 5);

    char big[16];
    std::memset(big, 'Z', sizeof big);
    KT_STD::ScanText limited { big, 3 };
    BOOST_TEST(KT_STD::sscanv("wxyz", "%s", limited) == 1);
    BOOST_TEST(std::string(big) == "wx");
    BOOST_TEST(big[3] == 'Z');
}

BOOST_AUTO_TEST_CASE(sscanv_percent_S_is_refused)
{
    ZarnTest::LogCapture log;
    KT_String ignored("untouched");
    int32_t number = 0;
    BOOST_TEST(KT_STD::sscanv("abc 12", "%S %d", &ignored, &number) == 1);
    BOOST_TEST(number == 12);
    BOOST_TEST(ignored.toUtf8() == "untouched");
    BOOST_TEST(log.text() == "percent-S not supported in SScanf!\n");
}

BOOST_AUTO_TEST_CASE(sscanv_stops_at_the_end_of_text_or_format)
{
    int32_t a = 1;
    int32_t b = 2;
    BOOST_TEST(KT_STD::sscanv("", "%d", &a) == 0);
    BOOST_TEST(KT_STD::sscanv("9", "%d %d", &a, &b) == 1);
    BOOST_TEST(a == 9);
    BOOST_TEST(b == 2);
    BOOST_TEST(KT_STD::sscanv("9 8", "%d", &a) == 1);
    // An unknown conversion steps the text back one character and reads nothing.
    BOOST_TEST(KT_STD::sscanv("12", "1%q%d", &a) == 1);
    BOOST_TEST(a == 12);
}

BOOST_AUTO_TEST_CASE(SScanf_with_an_exhausted_record_throws)
{
    KT_STD::ArgRecord empty;
    BOOST_CHECK_EXCEPTION(KT_STD::SScanf("12", "%d", empty), const char*,
                          [](const char* m) { return sameMessage("Error in getNextPtr", m); });
}

BOOST_AUTO_TEST_SUITE_END()
