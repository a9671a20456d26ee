#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_String.h"
#include "tests/support/TestLog.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::failsWith;

namespace {

const std::string kNotValid = "Assert failed at KT_Files/KT_String line 157: \"string not valid\"";
const std::string kIllegalPosition = "Assert failed at KT_Files/KT_String line 182: \"illegal Position\"";
const std::string kStartBeyond =
    "Assert failed at KT_Files/KT_String line 207: \"length() >= StartCharacter\"";
const std::string kParameterError = "Assert failed at KT_Files/KT_String line 590: \"parameter error\"";
const std::string kParameterErrorN = "Assert failed at KT_Files/KT_String line 604: \"parameter error\"";

KT_String invalidString()
{
    KT_String s;
    s.clear();
    return s;
}

/** Hex dump for readable failure messages of byte strings. */
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

/** Bytes of the UTF-8 sequence that starts with lead (1 for continuation bytes). */
size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_StringEncoding)

struct RoundTripCase {
    std::string utf8;
    std::u16string utf16;
};
std::ostream& operator<<(std::ostream& os, const RoundTripCase& c)
{
    return os << hex(c.utf8);
}

const std::vector<RoundTripCase> kRoundTrips = {
    { "", u"" },
    { "plain ascii", u"plain ascii" },
    { "Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DF" "e" },
    { "\xE2\x82\xAC 5", u"\u20AC 5" },
    { "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C" },
    { "\xF0\x9F\x8E\xB9", u"\U0001F3B9" },
    { "a\xF0\x9F\x8E\xB9" "b\xCE\xA9", u"a\U0001F3B9" "b\u03A9" },
};

BOOST_DATA_TEST_CASE(Utf8AndUtf16RoundTrip, bdata::make(kRoundTrips), sample)
{
    const KT_String fromStd(sample.utf8);
    BOOST_CHECK(fromStd.toWString() == sample.utf16);
    BOOST_CHECK_EQUAL(hex(fromStd.toUtf8()), hex(sample.utf8));

    const KT_String fromNarrow(sample.utf8.c_str());
    BOOST_CHECK(fromNarrow.toWString() == sample.utf16);

    const KT_String fromWide(sample.utf16);
    BOOST_CHECK_EQUAL(hex(fromWide.toUtf8()), hex(sample.utf8));
    BOOST_CHECK_EQUAL(fromWide.length(), int(sample.utf16.size()));
}

BOOST_AUTO_TEST_CASE(SurrogatePairIsTwoUnits)
{
    const KT_String s(std::string("\xF0\x9F\x8E\xB9"));
    BOOST_REQUIRE_EQUAL(s.length(), 2);
    BOOST_CHECK_EQUAL(int(s.chars()[0]), 0xD83C);
    BOOST_CHECK_EQUAL(int(s.chars()[1]), 0xDFB9);
    BOOST_CHECK_EQUAL(s.byteSize(), 6);
}

struct MalformedCase {
    std::string utf8;
    std::u16string expected;
};
std::ostream& operator<<(std::ostream& os, const MalformedCase& c)
{
    return os << hex(c.utf8);
}

const std::vector<MalformedCase> kMalformed = {
    { "a\x80" "b", u"ab" },             // stray continuation byte
    { "ab\xC3", u"ab" },                // sequence cut by the end
    { "\xE2\x82" "A", u"A" },           // sequence cut by an ASCII letter: the letter stays
    { "\xED\xA0\x80x", u"x" },          // encoded surrogate
    { "\xC0\xAF" "z", u"z" },           // over-long form
    { "\xF8\x88\x80\x80\x80", u"" },    // five-byte form
    { "\xFF\xC3\xA9\xFE", u"\u00E9" },  // invalid bytes around a valid character
};

BOOST_DATA_TEST_CASE(MalformedUtf8IsDropped, bdata::make(kMalformed), sample)
{
    const KT_String fromStd(sample.utf8);
    BOOST_CHECK(fromStd.isValid());
    BOOST_CHECK(fromStd.toWString() == sample.expected);

    const KT_String fromNarrow(sample.utf8.c_str());
    BOOST_CHECK(fromNarrow.toWString() == sample.expected);

    KT_String appended("<");
    appended.appendNarrow(sample.utf8.c_str());
    BOOST_CHECK(appended.toWString() == u"<" + sample.expected);
}

BOOST_AUTO_TEST_CASE(Utf16ConstructorDropsUnpairedSurrogates)
{
    const std::u16string input = { u'a', 0xD800, u'b', 0xDC00, 0xD83C, 0xDFB9, 0xD83C };
    const KT_String s(input);
    BOOST_CHECK(s.toWString() == u"ab\U0001F3B9");
}

BOOST_AUTO_TEST_CASE(ToUtf8DropsUnpairedSurrogates)
{
    // The wide C-string constructor copies units as they are, lone surrogates included.
    const char16_t units[] = { u'a', 0xD800, u'b', 0xDFFF, 0 };
    const KT_String s(units);
    BOOST_REQUIRE_EQUAL(s.length(), 4);
    BOOST_CHECK_EQUAL(s.toUtf8(), "ab");
}

BOOST_AUTO_TEST_CASE(EmbeddedNulEndsTheText)
{
    const KT_String s(std::string("ab\0cd", 5));
    BOOST_CHECK(s.toWString() == u"ab");
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_StringBasics)

BOOST_AUTO_TEST_CASE(DefaultAndNullNarrowAreValidAndEmpty)
{
    const KT_String a;
    const KT_String b(static_cast<const char*>(nullptr));
    for (const KT_String* s : { &a, &b }) {
        BOOST_CHECK(s->isValid());
        BOOST_CHECK(s->isEmpty());
        BOOST_CHECK_EQUAL(s->length(), 0);
        BOOST_CHECK_EQUAL(s->byteSize(), 2);
        BOOST_REQUIRE(s->chars() != nullptr);
        BOOST_CHECK_EQUAL(int(s->chars()[0]), 0);
    }
}

BOOST_AUTO_TEST_CASE(NullWideTextFailsParameterError)
{
    BOOST_CHECK_EXCEPTION(KT_String(static_cast<const char16_t*>(nullptr)), const char*,
        failsWith(kParameterError));
}

BOOST_AUTO_TEST_CASE(InvalidStringBehaviour)
{
    KT_String s = invalidString();
    const KT_String valid("abc");
    BOOST_CHECK(!s.isValid());
    BOOST_CHECK(s.isEmpty());
    BOOST_CHECK_EQUAL(s.byteSize(), 0);
    BOOST_CHECK(s.chars() == nullptr);
    BOOST_CHECK_EQUAL(s.findLastFrom(u'a', 3), -1);
    BOOST_CHECK(s.toWString().empty());
    BOOST_CHECK(s.toUtf8().empty());
    BOOST_CHECK_EQUAL(std::string(s.getDebugText()), "KT_String:");

    BOOST_CHECK_EXCEPTION(s.length(), const char*, failsWith(kNotValid));
    BOOST_CHECK_EXCEPTION(s.findLast(u'a'), const char*, failsWith(kNotValid));
    BOOST_CHECK_EXCEPTION(s[0], const char*, failsWith(kNotValid));
    BOOST_CHECK_EXCEPTION(s.appendChar(u'x'), const char*, failsWith(kNotValid));
    BOOST_CHECK_EXCEPTION(s.endsWith(valid), const char*, failsWith(kNotValid));
    BOOST_CHECK_EXCEPTION(valid.endsWith(s), const char*, failsWith(kNotValid));
    char buffer[4];
    BOOST_CHECK_EXCEPTION(s.copyToBuffer(buffer, 3, 0), const char*, failsWith(kNotValid));
    KT_String target;
    BOOST_CHECK_EXCEPTION(s.stripExtension(target), const char*, failsWith(kNotValid));
    // The failed calls left it invalid.
    BOOST_CHECK(!s.isValid());
}

BOOST_AUTO_TEST_CASE(FailedAssertionIsLogged)
{
    const KT_String s = invalidString();
    ZarnTest::LogCapture log;
    BOOST_CHECK_THROW(s.length(), const char*);
    BOOST_CHECK(log.contains(kNotValid));
}

BOOST_AUTO_TEST_CASE(IndexOperator)
{
    KT_String s("abc");
    BOOST_CHECK(s[0] == u'a');
    s[2] = u'z';
    BOOST_CHECK(s.toWString() == u"abz");
    BOOST_CHECK_EXCEPTION(s[3], const char*, failsWith(kIllegalPosition));
    BOOST_CHECK_EXCEPTION(s[-1], const char*, failsWith(kIllegalPosition));
    KT_String empty;
    BOOST_CHECK_EXCEPTION(empty[0], const char*, failsWith(kIllegalPosition));
}

BOOST_AUTO_TEST_CASE(EqualityComparesUnitsExactly)
{
    const KT_String a("abc");
    BOOST_CHECK(a == KT_String("abc"));
    BOOST_CHECK(a.isEqual(KT_String(u"abc")));
    BOOST_CHECK(a != KT_String("abC"));
    BOOST_CHECK(a != KT_String("ab"));
    BOOST_CHECK(a != KT_String("abcd"));
    BOOST_CHECK(KT_String() == KT_String(""));
    BOOST_CHECK(invalidString() == invalidString());
    BOOST_CHECK(invalidString() != KT_String());
}

BOOST_AUTO_TEST_CASE(FindLastAndFindLastFrom)
{
    const KT_String s("a.b.c");
    BOOST_CHECK_EQUAL(s.findLast(u'.'), 3);
    BOOST_CHECK_EQUAL(s.findLast(u'x'), -1);
    BOOST_CHECK_EQUAL(s.findLastFrom(u'.', 3), 3);
    BOOST_CHECK_EQUAL(s.findLastFrom(u'.', 2), 1);
    BOOST_CHECK_EQUAL(s.findLastFrom(u'.', 0), -1);
    BOOST_CHECK_EQUAL(s.findLastFrom(u'.', 99), 3);
    BOOST_CHECK_EQUAL(s.findLastFrom(u'.', -1), -1);
    BOOST_CHECK_EQUAL(KT_String().findLastFrom(u'.', 0), -1);
}

struct EndsWithCase {
    const char* text;
    const char* tail;
    bool expected;
};
std::ostream& operator<<(std::ostream& os, const EndsWithCase& c)
{
    return os << c.text << " / " << c.tail;
}

const std::vector<EndsWithCase> kEndsWith = {
    { "name.txt", ".txt", true },
    { "name.txt", "name.txt", true },
    { "name.TXT", ".txt", false }, // letter case counts
    { "txt", "name.txt", false },
    { "abc", "", true },
    { "", "", true },
    { "", "a", false },
    { "abcab", "ab", true },
    { "abcab", "bc", false },
};

BOOST_DATA_TEST_CASE(EndsWith, bdata::make(kEndsWith), sample)
{
    BOOST_CHECK_EQUAL(KT_String(sample.text).endsWith(KT_String(sample.tail)), sample.expected);
}

BOOST_AUTO_TEST_CASE(CopyMoveAndAssign)
{
    KT_String a("first");
    KT_String b(a);
    b.appendChar(u'!');
    BOOST_CHECK(a.toWString() == u"first");
    BOOST_CHECK(b.toWString() == u"first!");

    a = b;
    BOOST_CHECK(a == b);
    BOOST_CHECK(a.chars() != b.chars());
    a = a;
    BOOST_CHECK(a.toWString() == u"first!");

    KT_String shorter("x");
    a = shorter;
    BOOST_CHECK(a.toWString() == u"x");

    a = invalidString();
    BOOST_CHECK(!a.isValid());
    KT_String fromInvalid(a);
    BOOST_CHECK(!fromInvalid.isValid());

    KT_String moved(std::move(b));
    BOOST_CHECK(moved.toWString() == u"first!");
    BOOST_CHECK(!b.isValid()); // NOLINT(bugprone-use-after-move): moving leaves the source invalid

    KT_String target("old");
    target = std::move(moved);
    BOOST_CHECK(target.toWString() == u"first!");
    BOOST_CHECK(!moved.isValid()); // NOLINT(bugprone-use-after-move)
}

BOOST_AUTO_TEST_CASE(DebugTextIsCutAtWholeCharacters)
{
    BOOST_CHECK_EQUAL(std::string(KT_String("hello").getDebugText()), "KT_String:hello");

    const std::string forty(40, 'x');
    BOOST_CHECK_EQUAL(std::string(KT_String(forty.c_str()).getDebugText()), "KT_String:" + forty.substr(0, 32));

    // Eleven euro signs are 33 bytes: only ten fit in 32.
    std::string euros;
    for (int i = 0; i < 11; ++i)
        euros += "\xE2\x82\xAC";
    BOOST_CHECK_EQUAL(hex(KT_String(euros).getDebugText()), hex("KT_String:" + euros.substr(0, 30)));
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_StringAppend)

BOOST_AUTO_TEST_CASE(AppendFamily)
{
    KT_String s("ab");
    s.appendChar(u'c');
    s.appendWide(u"de");
    char16_t* buffer = s.appendWideN(u"fgXYZ", 2);
    BOOST_CHECK(buffer == s.chars());
    s.appendNarrow("\xC3\xA9");
    s.append(KT_String("h"));
    s.appendSubstring(KT_String("0123456"), 2, 3);
    BOOST_CHECK(s.toWString() == u"abcdefg\u00E9h234");
    BOOST_CHECK_EQUAL(s.length(), 12);

    s.setWide(u"new");
    BOOST_CHECK(s.toWString() == u"new");
}

BOOST_AUTO_TEST_CASE(AppendingToInvalidStartsFromEmpty)
{
    KT_String a = invalidString();
    BOOST_CHECK(a.appendWideN(u"xy", 2) != nullptr);
    BOOST_CHECK(a.toWString() == u"xy");

    KT_String b = invalidString();
    b.appendNarrow("n\xC3\xA4");
    BOOST_CHECK(b.toWString() == u"n\u00E4");

    KT_String c = invalidString();
    c.appendWideN(u"", 0);
    BOOST_CHECK(c.isValid());
    BOOST_CHECK(c.isEmpty());
}

BOOST_AUTO_TEST_CASE(NullArgumentsFailParameterError)
{
    KT_String s("keep");
    BOOST_CHECK_EXCEPTION(s.appendWide(nullptr), const char*, failsWith(kParameterError));
    BOOST_CHECK_EXCEPTION(s.appendWideN(nullptr, 1), const char*, failsWith(kParameterErrorN));
    BOOST_CHECK_EXCEPTION(s.append(invalidString()), const char*, failsWith(kParameterError));
    BOOST_CHECK(s.toWString() == u"keep");

    BOOST_CHECK_EXCEPTION(s.setWide(nullptr), const char*, failsWith(kParameterError));
    BOOST_CHECK(!s.isValid());
}

BOOST_AUTO_TEST_CASE(AppendingOwnTextIsSafe)
{
    KT_String s("abc");
    s.append(s);
    BOOST_CHECK(s.toWString() == u"abcabc");
    s.appendWideN(s.chars() + 1, 2);
    BOOST_CHECK(s.toWString() == u"abcabcbc");
    s.setWide(s.chars() + 6);
    BOOST_CHECK(s.toWString() == u"bc");
    s.appendSubstring(s, 1, 1);
    BOOST_CHECK(s.toWString() == u"bcc");
}

BOOST_AUTO_TEST_CASE(AppendSubstringStaysInsideTheOther)
{
    const KT_String other("0123");
    KT_String s;
    s.appendSubstring(other, 2, 10);
    BOOST_CHECK(s.toWString() == u"23");
    s.appendSubstring(other, 9, 2);
    s.appendSubstring(other, 1, -3);
    BOOST_CHECK(s.toWString() == u"23");
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_StringFileNames)

struct NameCase {
    const char* name;
    bool expected;
    const char* result; // target text when expected is true
};
std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << c.name;
}

const std::vector<NameCase> kStrip = {
    { "name.txt", true, "name" },
    { "a.b.c", true, "a.b" },
    { "trailing.", true, "trailing" },
    { ".hidden", false, nullptr },
    { "noext", false, nullptr },
    { ".", false, nullptr },
    { "", false, nullptr },
};

BOOST_DATA_TEST_CASE(StripExtension, bdata::make(kStrip), sample)
{
    KT_String target("untouched");
    BOOST_CHECK_EQUAL(KT_String(sample.name).stripExtension(target), sample.expected);
    BOOST_CHECK(target == KT_String(sample.expected ? sample.result : "untouched"));
}

const std::vector<NameCase> kExtension = {
    { "name.txt", true, "txt" },
    { "a.b.c", true, "c" },
    { "trailing.", true, "" },
    { ".hidden", true, "hidden" },
    { ".", false, nullptr },
    { "noext", false, nullptr },
    { "", false, nullptr },
};

BOOST_DATA_TEST_CASE(GetExtension, bdata::make(kExtension), sample)
{
    KT_String target("untouched");
    BOOST_CHECK_EQUAL(KT_String(sample.name).getExtension(target), sample.expected);
    BOOST_CHECK(target == KT_String(sample.expected ? sample.result : "untouched"));
}

BOOST_AUTO_TEST_CASE(TargetMayBeTheSourceItself)
{
    KT_String s("song.wav");
    BOOST_CHECK(s.stripExtension(s));
    BOOST_CHECK(s.toWString() == u"song");
    KT_String t("song.wav");
    BOOST_CHECK(t.getExtension(t));
    BOOST_CHECK(t.toWString() == u"wav");
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_StringCopyToBuffer)

constexpr char kSentinel = '#';

BOOST_AUTO_TEST_CASE(SizeThreeKeepsThreeLetters)
{
    char buffer[8];
    std::memset(buffer, kSentinel, sizeof(buffer));
    KT_String("abcdef").copyToBuffer(buffer, 3, 0);
    BOOST_CHECK_EQUAL(std::string(buffer), "abc");
    BOOST_CHECK_EQUAL(buffer[3], '\0');
    BOOST_CHECK_EQUAL(buffer[4], kSentinel); // only size + 1 bytes are touched
}

BOOST_AUTO_TEST_CASE(StartAndSizeLimits)
{
    const KT_String s("abcdef");
    char buffer[16];
    s.copyToBuffer(buffer, 10, 2);
    BOOST_CHECK_EQUAL(std::string(buffer), "cdef");
    s.copyToBuffer(buffer, 10, 6);
    BOOST_CHECK_EQUAL(std::string(buffer), "");
    std::memset(buffer, kSentinel, sizeof(buffer));
    s.copyToBuffer(buffer, 0, 0);
    BOOST_CHECK_EQUAL(buffer[0], '\0');
    BOOST_CHECK_EQUAL(buffer[1], kSentinel);

    BOOST_CHECK_EXCEPTION(s.copyToBuffer(buffer, 10, 7), const char*, failsWith(kStartBeyond));
    BOOST_CHECK_EXCEPTION(s.copyToBuffer(buffer, 10, -1), const char*, failsWith(kStartBeyond));
}

BOOST_DATA_TEST_CASE(NeverSplitsAMultiByteCharacter, bdata::xrange(0, 14), size)
{
    // 1 + 2 + 3 + 4 + 1 bytes.
    const std::string full = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9z";
    const KT_String s(full);
    char buffer[32];
    std::memset(buffer, kSentinel, sizeof(buffer));
    s.copyToBuffer(buffer, size, 0);

    BOOST_CHECK_EQUAL(buffer[size], '\0');
    BOOST_CHECK_EQUAL(buffer[size + 1], kSentinel);
    const std::string written(buffer);
    // The longest prefix of whole characters that fits.
    size_t expected = 0;
    while (expected < full.size()) {
        const size_t next = expected + sequenceLength(static_cast<unsigned char>(full[expected]));
        if (next > size_t(size))
            break;
        expected = next;
    }
    BOOST_CHECK_EQUAL(hex(written), hex(full.substr(0, expected)));
}

BOOST_AUTO_TEST_CASE(StartInsideTextWithWideCharacters)
{
    const KT_String s(std::string("\xF0\x9F\x8E\xB9" "ab"));
    char buffer[16];
    s.copyToBuffer(buffer, 10, 2);
    BOOST_CHECK_EQUAL(std::string(buffer), "ab");
}

BOOST_AUTO_TEST_CASE(LoneSurrogateBecomesReplacementCharacter)
{
    const char16_t units[] = { u'a', 0xD800, u'b', 0 };
    char buffer[16];
    KT_String(units).copyToBuffer(buffer, 10, 0);
    BOOST_CHECK_EQUAL(hex(buffer), hex("a\xEF\xBF\xBD" "b"));

    // A start in the middle of a pair sees a lone low surrogate.
    KT_String(u"\U0001F3B9").copyToBuffer(buffer, 10, 1);
    BOOST_CHECK_EQUAL(hex(buffer), hex("\xEF\xBF\xBD"));
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_TextCodePages)

struct CodePageCase {
    std::string bytes;
    int codePage;
    std::string expected;
};
std::ostream& operator<<(std::ostream& os, const CodePageCase& c)
{
    return os << hex(c.bytes) << "cp " << c.codePage;
}

const std::vector<CodePageCase> kCodePages = {
    { "\x80", 2, "\xE2\x82\xAC" },          // euro sign
    { "\x80", 1, "\xC3\x84" },              // U+00C4
    { "a\x8D" "b", 2, "ab" },               // 0x8D vanishes
    { "\x81", 2, " " },
    { "\x8F\x90\x9D", 2, "   " },
    { "\x8A\x9F", 2, "\xC5\xA0\xC5\xB8" },  // U+0160, U+0178
    { "\xE9\xFF", 2, "\xC3\xA9\xC3\xBF" },  // upper half is Latin-1
    { "\xF0", 1, "\xEF\xA3\xBF" },          // U+F8FF
    { "\xFF", 1, "\xCB\x87" },              // U+02C7
    { "\xDB", 1, "\xE2\x82\xAC" },          // euro sign
    { "\xA5\xCA", 1, "\xE2\x80\xA2\xC2\xA0" }, // U+2022, U+00A0
    { "\x80\xFF", 0, "\x80\xFF" },          // other code pages copy
    { "\x8D", 7, "\x8D" },
    { "plain", 1, "plain" },
    { "", 2, "" },
};

BOOST_DATA_TEST_CASE(CodePageToUtf8, bdata::make(kCodePages), sample)
{
    BOOST_CHECK_EQUAL(hex(KT_STD::codePageToUtf8(sample.bytes.c_str(), sample.codePage)), hex(sample.expected));
    BOOST_CHECK_EQUAL(hex(KT_STD::codePageToUtf8(sample.bytes.data(), sample.bytes.size(), sample.codePage)),
        hex(sample.expected));
}

BOOST_AUTO_TEST_CASE(LengthBoundsTheConversion)
{
    const char bytes[] = "ab\x80z";
    BOOST_CHECK_EQUAL(KT_STD::codePageToUtf8(bytes, 3, 2), "ab\xE2\x82\xAC");
    BOOST_CHECK_EQUAL(KT_STD::codePageToUtf8(bytes, 2, 0), "ab");
}

BOOST_AUTO_TEST_CASE(MacRomanMapsEveryHighByteToItsOwnCharacter)
{
    // A mistyped table entry shows up as a duplicate or as a missing character.
    std::vector<std::string> seen;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char c = char(byte);
        const std::string utf8 = KT_STD::codePageToUtf8(&c, 1, 1);
        BOOST_TEST_CONTEXT("byte " << byte)
        {
            BOOST_CHECK(!utf8.empty());
            BOOST_CHECK(KT_String(utf8).toUtf8() == utf8); // well-formed UTF-8
            BOOST_CHECK(std::find(seen.begin(), seen.end(), utf8) == seen.end());
        }
        seen.push_back(utf8);
    }
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_TextDecodeUtf8)

struct DecodeCase {
    std::string bytes; // may hold bytes after a NUL that must never be read
    int32_t value;
    int count;
    std::string log;   // expected log text, empty for none
};
std::ostream& operator<<(std::ostream& os, const DecodeCase& c)
{
    return os << hex(c.bytes);
}

const std::string kNotChar = "not a UTF-8 character\n";
const std::string kNotString = "not a UTF-8 string\n";

const std::vector<DecodeCase> kDecode = {
    { "\xC3\xA9", 0xE9, 2, "" },
    { "\x7F", 0x7F, 1, "" },
    { std::string("\0", 1), 0, 1, "" },
    { "\xE2\x82\xAC", 0x20AC, 3, "" },
    { "\xF0\x9F\x8E\xB9", 0x1F3B9, 4, "" },
    { "\xC0\xAF", 0x2F, 2, "" },                  // over-long forms are accepted
    { "\x80", 0x80, 1, kNotChar },
    { "\xBF" "a", 0xBF, 1, kNotChar },
    { "\xFF", 0xFF, 1, kNotChar },
    { "\xC3\x41", (0x03 << 6) | 0x01, 2, kNotString }, // bad continuation byte is still used
    { "\xED\xA0\x80", 0xD800, 3, kNotString },    // surrogate code point
    { "\xF4\x90\x80\x80", 0x110000, 4, kNotString },
    { std::string("\xE2\0\x82\xAC", 4), 0x02, 1, kNotString },        // cut short: stops at NUL
    { std::string("\xF0\x9F\0\xB9", 4), (0x00 << 6) | 0x1F, 2, kNotString },
};

BOOST_DATA_TEST_CASE(DecodeUtf8Char, bdata::make(kDecode), sample)
{
    ZarnTest::LogCapture log;
    int count = -1;
    const int32_t value = KT_STD::decodeUtf8Char(sample.bytes.c_str(), &count);
    BOOST_CHECK_EQUAL(value, sample.value);
    BOOST_CHECK_EQUAL(count, sample.count);
    BOOST_CHECK_EQUAL(log.text(), sample.log);
}

BOOST_AUTO_TEST_CASE(WalkingATextVisitsEveryCharacter)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9";
    std::vector<int32_t> codePoints;
    for (const char* p = text.c_str(); *p != 0;) {
        int count = 0;
        codePoints.push_back(KT_STD::decodeUtf8Char(p, &count));
        BOOST_REQUIRE(count >= 1);
        p += count;
    }
    const std::vector<int32_t> expected = { 0x61, 0xE9, 0x20AC, 0x1F3B9 };
    BOOST_CHECK_EQUAL_COLLECTIONS(codePoints.begin(), codePoints.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------
BOOST_AUTO_TEST_SUITE(KT_TextEscapes)

BOOST_AUTO_TEST_CASE(UnescapeStringExample)
{
    const std::string text = "\\r\\na\\q";
    BOOST_CHECK_EQUAL(hex(KT_STD::unescapeString(text.c_str(), text.size())), hex("\r\na\\"));
}

BOOST_AUTO_TEST_CASE(EscapeString)
{
    BOOST_CHECK_EQUAL(KT_STD::escapeString("a\tb\nc\rd\"e'f\\g"), "a\\tb\\nc\\rd\\\"e\\'f\\\\g");
    BOOST_CHECK_EQUAL(KT_STD::escapeString("plain text"), "plain text");
}

struct UnescapeCase {
    std::string text;
    std::string inPlace;    // KT_STD::unescape
    std::string asString;   // KT_STD::unescapeString
};
std::ostream& operator<<(std::ostream& os, const UnescapeCase& c)
{
    return os << c.text;
}

const std::vector<UnescapeCase> kUnescape = {
    { "\\x", "\\x", "\\" },
    { "a\\qb", "a\\qb", "a\\b" },
    { "abc\\", "abc\\", "abc\\" },
    { "\\t\\\"\\'\\\\", "\t\"'\\", "\t\"'\\" },
    { "\\n", "\r\n", "\r\n" },
    { "\\r", "\r\n", "\r\n" },
    { "\\n\\r", "\r\n", "\r\n" },
    { "\\n\\n", "\r\n\r\n", "\r\n\r\n" },
    { "\\r\\n\\r\\n", "\r\n\r\n", "\r\n\r\n" },
    { "\\r\\n\\r", "\r\n\r\n", "\r\n\r\n" },
    { "\\r \\n", "\r\n \r\n", "\r\n \r\n" },     // a character in between ends the pairing
    { "\\r\\t\\n", "\r\n\t\r\n", "\r\n\t\r\n" }, // so does another escape
    { "\\r\\q\\n", "\r\n\\q\r\n", "\r\n\\\r\n" },
    { "\\\\n", "\\n", "\\n" },                   // an escaped backslash before a letter
    { "", "", "" },
};

BOOST_DATA_TEST_CASE(UnescapeRules, bdata::make(kUnescape), sample)
{
    BOOST_CHECK_EQUAL(hex(KT_STD::unescapeString(sample.text.c_str(), sample.text.size())), hex(sample.asString));

    std::vector<char> buffer(sample.text.begin(), sample.text.end());
    buffer.push_back('\0');
    char* result = KT_STD::unescape(buffer.data());
    BOOST_CHECK(result == buffer.data());
    BOOST_CHECK_EQUAL(hex(result), hex(sample.inPlace));
}

BOOST_AUTO_TEST_CASE(UnescapeStringStopsAtLengthOrNul)
{
    const std::string text = "ab\\ncd";
    BOOST_CHECK_EQUAL(KT_STD::unescapeString(text.c_str(), 3), "ab\\"); // backslash in last place
    BOOST_CHECK_EQUAL(KT_STD::unescapeString(text.c_str(), 4), "ab\r\n");
    const std::string withNul("a\0b", 3);
    BOOST_CHECK_EQUAL(KT_STD::unescapeString(withNul.c_str(), withNul.size()), "a");
}

struct RoundTripEscapeCase {
    std::string text;
    std::string readBack;
};
std::ostream& operator<<(std::ostream& os, const RoundTripEscapeCase& c)
{
    return os << hex(c.text);
}

const std::vector<RoundTripEscapeCase> kEscapeRoundTrips = {
    { "plain", "plain" },
    { "tab\tquote\"single'back\\slash", "tab\tquote\"single'back\\slash" },
    { "line\r\nend", "line\r\nend" },
    { "two\r\n\r\npairs", "two\r\n\r\npairs" },
    { "literal \\n and \\q", "literal \\n and \\q" },
    { "", "" },
    { "a\nb", "a\r\nb" }, // a lone line feed comes back as a pair
    { "a\rb", "a\r\nb" },
    { "\r\n\r", "\r\n\r\n" },
};

BOOST_DATA_TEST_CASE(EscapeThenUnescape, bdata::make(kEscapeRoundTrips), sample)
{
    const std::string escaped = KT_STD::escapeString(sample.text);
    BOOST_CHECK_EQUAL(hex(KT_STD::unescapeString(escaped.c_str(), escaped.size())), hex(sample.readBack));
    std::vector<char> buffer(escaped.begin(), escaped.end());
    buffer.push_back('\0');
    BOOST_CHECK_EQUAL(hex(KT_STD::unescape(buffer.data())), hex(sample.readBack));
}

BOOST_AUTO_TEST_SUITE_END()
