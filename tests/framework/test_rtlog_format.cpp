// The real-time formatter: its conversions against the C library's printf on a table of cases,
// and what it does where it must differ (bounded output, caps, unknown conversions).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLogFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

enum class Arg { Int, LongLong, Unsigned, Size, Double, Text, Char, Pointer, None };

struct FormatCase {
    const char* format;
    Arg kind;
    long long integer;
    double real;
    const char* text;
};
std::ostream& operator<<(std::ostream& os, const FormatCase& c)
{
    return os << "\"" << c.format << "\"";
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... A>
void both(const char* format, std::string& ours, std::string& theirs, A... args)
{
    char a[256];
    char b[256];
    const int32_t n = KT_RTLogFormat::format(a, sizeof a, format, args...);
    std::snprintf(b, sizeof b, format, args...);
    BOOST_TEST(n == int32_t(std::strlen(a)));
    ours = a;
    theirs = b;
}
#pragma GCC diagnostic pop

const FormatCase kFormatCases[] = {
    { "%d", Arg::Int, 42, 0, nullptr },
    { "[%d]", Arg::Int, -7, 0, nullptr },
    { "%5d|", Arg::Int, 42, 0, nullptr },
    { "%-5d|", Arg::Int, 42, 0, nullptr },
    { "%05d", Arg::Int, -42, 0, nullptr },
    { "%+d % d", Arg::Int, 3, 0, nullptr },
    { "%.3d", Arg::Int, 7, 0, nullptr },
    { "%i", Arg::Int, std::numeric_limits<int>::min(), 0, nullptr },
    { "%x %X", Arg::Int, 0xBEEF, 0, nullptr },
    { "%#x %o", Arg::Int, 255, 0, nullptr },
    { "%lld", Arg::LongLong, std::numeric_limits<long long>::min(), 0, nullptr },
    { "%llx", Arg::LongLong, -1, 0, nullptr },
    { "%u", Arg::Unsigned, 4000000000LL, 0, nullptr },
    { "%zu", Arg::Size, 123456789, 0, nullptr },
    { "%c%c", Arg::Char, 'A', 0, nullptr },
    { "%s", Arg::Text, 0, 0, "abc" },
    { "%.2s|", Arg::Text, 0, 0, "abcdef" },
    { "%8s|%-8s|", Arg::Text, 0, 0, "left" },
    { "%p", Arg::Pointer, 0x1234, 0, nullptr },
    { "%f", Arg::Double, 0, 3.14159, nullptr },
    { "%.3f", Arg::Double, 0, -1.0005, nullptr },
    { "%.0f %.0f", Arg::Double, 0, 2.5, nullptr }, // ties go to even
    { "%.0f", Arg::Double, 0, 3.5, nullptr },
    { "%.2f", Arg::Double, 0, 0.125, nullptr },
    { "%10.4f|%-10.4f|", Arg::Double, 0, -2.5, nullptr },
    { "%010.2f", Arg::Double, 0, -3.75, nullptr },
    { "%+.1f", Arg::Double, 0, 0.0, nullptr },
    { "%f", Arg::Double, 0, -0.0, nullptr },
    { "%f", Arg::Double, 0, 123456789012.5, nullptr },
    { "%.6f", Arg::Double, 0, 0.9999999, nullptr }, // rounds up into the whole part
    { "%.30f", Arg::Double, 0, 0.25, nullptr }, // places past the digit cap are zeros
    { "%e", Arg::Double, 0, 12345.678, nullptr },
    { "%.2e", Arg::Double, 0, 0.000123, nullptr },
    { "%E", Arg::Double, 0, 1e-10, nullptr },
    { "%e", Arg::Double, 0, 0.0, nullptr },
    { "%.3e", Arg::Double, 0, 9.9996, nullptr }, // rounds up into the next decade
    { "%e", Arg::Double, 0, 1e300, nullptr },
    { "%g", Arg::Double, 0, 0.0001, nullptr },
    { "%g", Arg::Double, 0, 0.00001, nullptr },
    { "%g", Arg::Double, 0, 123456789.0, nullptr },
    { "%g", Arg::Double, 0, 100000.0, nullptr },
    { "%g", Arg::Double, 0, 1000000.0, nullptr },
    { "%.3g", Arg::Double, 0, 3.14159, nullptr },
    { "%g", Arg::Double, 0, 0.0, nullptr },
    { "%g", Arg::Double, 0, 44100.0, nullptr },
    { "%G", Arg::Double, 0, 1e-20, nullptr },
    { "%f %F", Arg::Double, 0, std::numeric_limits<double>::infinity(), nullptr },
    { "%5.1f|", Arg::Double, 0, -std::numeric_limits<double>::infinity(), nullptr },
    { "%f", Arg::Double, 0, std::numeric_limits<double>::quiet_NaN(), nullptr },
    { "100%% done", Arg::None, 0, 0, nullptr },
};

} // namespace

BOOST_AUTO_TEST_SUITE(RTLogFormat)

BOOST_DATA_TEST_CASE(AgreesWithTheCLibrary, bdata::make(kFormatCases), c)
{
    std::string ours;
    std::string theirs;
    switch (c.kind) {
    case Arg::Int:
        both(c.format, ours, theirs, int(c.integer), int(c.integer));
        break;
    case Arg::LongLong:
        both(c.format, ours, theirs, c.integer);
        break;
    case Arg::Unsigned:
        both(c.format, ours, theirs, unsigned(c.integer));
        break;
    case Arg::Size:
        both(c.format, ours, theirs, size_t(c.integer));
        break;
    case Arg::Char:
        both(c.format, ours, theirs, int(c.integer), int(c.integer) + 1);
        break;
    case Arg::Text:
        both(c.format, ours, theirs, c.text, c.text);
        break;
    case Arg::Pointer:
        both(c.format, ours, theirs, reinterpret_cast<const void*>(intptr_t(c.integer)));
        break;
    case Arg::Double:
        both(c.format, ours, theirs, c.real, c.real);
        break;
    case Arg::None:
        both(c.format, ours, theirs);
        break;
    }
    BOOST_TEST(ours == theirs);
}

BOOST_AUTO_TEST_CASE(CutsToTheBufferAndTerminates)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    const int32_t n = KT_RTLogFormat::format(buffer, 6, "%s-%d", "abcd", 12345);
    BOOST_TEST(n == 5);
    BOOST_TEST(std::string(buffer) == "abcd-");
    BOOST_TEST(buffer[6] == 'x'); // nothing written past the given size
    BOOST_TEST(KT_RTLogFormat::format(buffer, 1, "%d", 7) == 0);
    BOOST_TEST(buffer[0] == 0);
}

BOOST_AUTO_TEST_CASE(NullTextAndUnknownConversions)
{
    char buffer[64];
    const char* volatile none = nullptr; // hidden from the compiler's format checks
    KT_RTLogFormat::format(buffer, sizeof buffer, "[%s]", none);
    BOOST_TEST(std::string(buffer) == "[(null)]");
    KT_RTLogFormat::format(buffer, sizeof buffer, "%p", static_cast<const void*>(nullptr));
    BOOST_TEST(std::string(buffer) == "(nil)");
    // What an unknown conversion takes cannot be known: the rest is copied as text.
    const char* unknown = "a %q %d b";
    KT_RTLogFormat::format(buffer, sizeof buffer, unknown, 5);
    BOOST_TEST(std::string(buffer) == "a %q %d b");
}

BOOST_AUTO_TEST_CASE(FieldsAreCapped)
{
    // A width or precision from the argument list cannot make the work unbounded.
    char buffer[512];
    const int32_t n = KT_RTLogFormat::format(buffer, sizeof buffer, "%*d|", 1000000, 1);
    BOOST_TEST(n == KT_RTLogFormat::kMaxField + 1);
    BOOST_TEST(KT_RTLogFormat::format(buffer, sizeof buffer, "%.*s", 1000000, "xyz") == 3);
    // Beyond 1e18 the fixed conversion switches to the exponent form.
    KT_RTLogFormat::format(buffer, sizeof buffer, "%.1f", 2.5e20);
    BOOST_TEST(std::string(buffer) == "2.5e+20");
}

BOOST_AUTO_TEST_SUITE_END()
