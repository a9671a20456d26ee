// The ".tun" tuning table.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_TuneFile.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

using ZarnTest::countOf;

namespace {

std::function<bool(const char*)> assertsWith(const std::string& expression)
{
    return [expression](const char* m) {
        const std::string text(m);
        const std::string head = "Assert failed at KT_Files/KT_TuneFile line ";
        const std::string tail = ": \"" + expression + "\"";
        return text.rfind(head, 0) == 0 && text.size() > head.size() + tail.size()
            && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
}

// ---- the reference texts of the tuning format (LF line ends unless stated) ----

const char* const kBoth = "; Created by Scala\n"
                          "; 5 Tone Equal Temperament\n"
                          "[Tuning]\n"
                          "note 0=-8400\n"
                          "note 1=-8160\n"
                          "; AnaMark section\n"
                          "[Exact Tuning]\n"
                          "note 0=-8400.009000\n"
                          "note 1=-8160.005000\n";
const char* const kExactLf = "; Created by Scala\n"
                             "; 5 Tone Equal Temperament\n"
                             "; AnaMark section\n"
                             "[Exact Tuning]\n"
                             "note 0=-8400.000000\n"
                             "note 1=-8160.000000\n"
                             "\n";
const char* const kExactCrLf = "; Created by \r\n"
                               "Scala\r\n"
                               "; 5 Tone Equal Temperament\r\n"
                               "; AnaMark section\r\n"
                               "[Exact Tuning]\r\n"
                               "note 0=-8400.000000\r\n"
                               "note 1=-8160.000000\r\n"
                               "\r\n";
const char* const kNoExact = "[Tuning]\n"
                             "note 0=-8400\n"
                             "note 1=-8160\n"
                             "; AnaMark section\n";
const char* const kNoOrdinary = "[Exact Tuning]\n"
                                "note 0=-8400.000000\n"
                                "note 1=-8160.000000\n";
const char* const kNotesInComments = "[Exact Tuning]\n"
                                     "note 0=-8400.000000\n"
                                     "note 1=-8160.000000\n"
                                     ";note 1=999.00000\n"
                                     ";note 2=12.00000\n";
const char* const kOtherKeys = "[Exact Tuning]\n"
                               "factory thing=99\n"
                               "note 0=-8400.000000\n"
                               "string between=\"lalaolo\"\n"
                               "function_between=(parameters)\n"
                               ";comment inbetween\n"
                               "note 1=-8160.000000\n"
                               ";note 1=999.00000\n";
const char* const kSpaces1 = "; Created by Scala\n"
                             "[Tuning]\n"
                             "note 0= -8400\n"
                             "; AnaMark section\n"
                             "[Exact Tuning]\n"
                             "note 0= -8400.000000\n";
const char* const kSpaces2 = "[Tuning]\n"
                             "note 0 =-8500\n"
                             "; AnaMark section\n"
                             "[Exact Tuning]\n"
                             "note 0 =-8500.000000\n";
const char* const kSpaces3 = "[Tuning]\n"
                             " note 0 =-8500\n"
                             "; AnaMark section\n"
                             "[Exact Tuning]\n"
                             " note 0 =-8500.000000\n";
const char* const kSpaces4 = "[Tuning]\n"
                             "  note 0   =    -8600\n"
                             "; AnaMark section\n"
                             "[Exact Tuning]\n"
                             "   note 0   = -8600.000000\n";

struct Expect {
    int32_t key;
    float value;
    bool close; // relative 1e-6 (0.0001 percent) instead of exact equality
};

struct ReferenceCase {
    const char* name;
    const char* text;
    size_t bytes;
    std::vector<Expect> notes;
};

std::ostream& operator<<(std::ostream& os, const ReferenceCase& c)
{
    return os << c.name;
}

const ReferenceCase kReferenceCases[] = {
    // The first check tells whether the exact section won: the ordinary -84.0 misses -84.00009f
    // by about 1.09e-6, the exact value (-84.00008392) lies within 1e-6 of it.
    { "both_sections", kBoth, 154,
        { { 0, -84.00009f, true }, { 1, -81.60005f, true }, { 2, 2.f, false } } },
    { "no_exact", kNoExact, 53, { { 0, -84.f, true }, { 1, -81.6f, true }, { 2, 2.f, false } } },
    { "no_ordinary", kNoOrdinary, 55,
        { { 0, -84.f, false }, { 1, -81.6f, false }, { 2, 2.f, false } } },
    { "other_keys", kOtherKeys, 164,
        { { 0, -84.f, false }, { 1, -81.6f, false }, { 2, 2.f, false } } },
    { "notes_in_comments", kNotesInComments, 90,
        { { 0, -84.f, false }, { 1, -81.6f, false }, { 2, 2.f, false } } },
    { "lf_line_ends", kExactLf, 120,
        { { 0, -84.f, false }, { 1, -81.6f, false }, { 2, 2.f, false } } },
    { "crlf_line_ends", kExactCrLf, 129,
        { { 0, -84.f, false }, { 1, -81.6f, false }, { 2, 2.f, false } } },
};

struct TuneSuffixCase {
    const char* suffix;
    bool supported;
};

std::ostream& operator<<(std::ostream& os, const TuneSuffixCase& c)
{
    return os << '"' << c.suffix << '"';
}

const TuneSuffixCase kTuneSuffixCases[] = {
    { "tun", true }, { "TuN", true }, { ".TuN", true }, { ".TUN", true }, { "msf", false },
    { "MsF", false }, { "foo", false }, { "tuning", false }, { ".", false }, { "", false },
    { "..tun", false }, { "tun ", false },
    { "123456789012345", false }, // 15 characters: allowed length, other suffix
};

// Garbage and hostile lines inside a "[Tuning]" section; key 5 starts at 5 and key 0 at 0.
struct MalformedCase {
    const char* name;
    std::string line;
    int32_t key; // the key to look at afterwards
    float expected; // its value afterwards
    const char* logged; // a fragment the log must show, or "" for a quiet line
};

std::ostream& operator<<(std::ostream& os, const MalformedCase& c)
{
    return os << c.name;
}

const MalformedCase kMalformedCases[] = {
    { "value_not_a_number", "note 5=abc", 5, 5.f, "bad line! found vars: 0" },
    { "lone_minus", "note 5=-", 5, 5.f, "bad line! found vars: 0" },
    { "no_equals", "note 5 700", 5, 5.f, "bad line! found vars: 0" },
    { "nothing_after_equals", "note 5=", 5, 5.f, "bad line! found vars: 0" },
    { "key_128", "note 128=700", 5, 5.f, "note 128 is outside 0..127" },
    { "key_minus_1", "note -1=700", 0, 0.f, "note -1 is outside 0..127" },
    { "key_would_wrap_to_0", "note 4294967296=700", 0, 0.f, "is outside 0..127" },
    { "key_lone_minus", "note -=700", 0, 0.f, "" },
    { "other_word", "xxxx 5=700", 5, 5.f, "" },
    { "note_glued_to_number", "note5=700", 5, 5.f, "" },
    { "upper_case_note", "NOTE 5=700", 5, 7.f, "" },
    { "tabs", "\tnote\t5\t=\t700", 5, 7.f, "" },
    { "infinite_value", "note 5=" + std::string(60, '9'), 5, 5.f, "value of note 5 refused" },
    { "absurd_value", "note 5=100001", 5, 5.f, "value of note 5 refused" },
    { "largest_value", "note 5=-100000", 5, -1000.f, "" },
    { "decimal_comma", "note 5=712,5", 5, 7.125f, "" },
    { "trailing_text", "note 5=700 cents", 5, 7.f, "" },
    // A line is read up to 511 characters; the rest of a longer line is dropped, never read as
    // a line of its own.
    { "value_beyond_line_limit", "note 5=" + std::string(504, ' ') + "700", 5, 5.f,
        "bad line! found vars: 0" },
    { "rest_of_long_line", std::string(600, 'x') + "note 5=700", 5, 5.f, "" },
    { "value_at_line_limit", "note 5=" + std::string(501, ' ') + "700", 5, 7.f, "" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(TuneFile)

BOOST_AUTO_TEST_CASE(new_table_is_the_identity)
{
    const KT_TuneFile tf;
    for (int32_t k = 0; k < 128; ++k)
        BOOST_CHECK_EQUAL(tf.getNote(k), float(k));
    BOOST_CHECK_EQUAL(tf.getTargetNote(127), 127.f);
}

BOOST_DATA_TEST_CASE(reference_texts, bdata::make(kReferenceCases), c)
{
    BOOST_REQUIRE_EQUAL(std::strlen(c.text), c.bytes); // the text itself is right
    const KT_TuneFile tf("tun", c.text);
    for (const Expect& e : c.notes) {
        BOOST_TEST_CONTEXT("key " << e.key)
        {
            if (e.close)
                BOOST_CHECK_CLOSE(tf.getTargetNote(e.key), e.value, 0.0001f);
            else
                BOOST_CHECK_EQUAL(tf.getTargetNote(e.key), e.value);
        }
    }
}

BOOST_AUTO_TEST_CASE(exact_values_in_single_precision)
{
    // Cents times 0.01 in single precision: one ulp away from the nearest literal.
    const KT_TuneFile tf("tun", kBoth);
    BOOST_CHECK_EQUAL(tf.getNote(0), -8400.009f * 0.01f);
    BOOST_CHECK_EQUAL(tf.getNote(1), -8160.005f * 0.01f);
    BOOST_CHECK(tf.getNote(0) != -84.f); // the exact section replaced the ordinary value
}

BOOST_AUTO_TEST_CASE(parsing_again_changes_only_named_keys)
{
    KT_TuneFile tf("tun", kSpaces1);
    BOOST_CHECK_EQUAL(tf.getNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getNote(1), 1.f);
    const std::pair<const char*, float> texts[]
        = { { kSpaces2, -85.f }, { kSpaces3, -85.f }, { kSpaces4, -86.f } };
    BOOST_REQUIRE_EQUAL(std::strlen(kSpaces1), 96u);
    BOOST_REQUIRE_EQUAL(std::strlen(kSpaces2), 77u);
    BOOST_REQUIRE_EQUAL(std::strlen(kSpaces3), 79u);
    BOOST_REQUIRE_EQUAL(std::strlen(kSpaces4), 91u);
    for (const auto& [text, note0] : texts) {
        tf.parse("tun", text);
        BOOST_CHECK_EQUAL(tf.getNote(0), note0);
        BOOST_CHECK_EQUAL(tf.getNote(1), 1.f);
    }
}

BOOST_DATA_TEST_CASE(suffixes, bdata::make(kTuneSuffixCases), c)
{
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported(c.suffix), c.supported);
}

BOOST_AUTO_TEST_CASE(exact_section_wins_over_tuning)
{
    const KT_TuneFile tf("tun", "[Tuning]\nnote 60=6000\n[Exact Tuning]\nnote 60=6010\n");
    BOOST_CHECK_EQUAL(tf.getNote(60), 60.1f);
    // Placed first in the text, the exact section is still applied last.
    const KT_TuneFile reversed("TUN",
        "[Exact Tuning]\nnote 60=6010\n[Tuning]\nnote 60=6000\n"
        "note 61=5000\n");
    BOOST_CHECK_EQUAL(reversed.getNote(60), 60.1f);
    BOOST_CHECK_EQUAL(reversed.getNote(61), 50.f);
}

BOOST_AUTO_TEST_CASE(notes_are_limited_above_only)
{
    const KT_TuneFile tf("tun", "[Tuning]\nnote 127=20000\nnote 1=-3000\nnote 2=15000\n");
    BOOST_CHECK_EQUAL(tf.getNote(127), 150.f); // stored as 200
    BOOST_CHECK_EQUAL(tf.getNote(1), -30.f);
    BOOST_CHECK_EQUAL(tf.getNote(2), 150.f);
}

BOOST_AUTO_TEST_CASE(section_layout)
{
    // A header needs no line of its own and counts inside a comment (plain substring search);
    // a '[' line ends the section; a comment line may start with blanks.
    const KT_TuneFile glued("tun", "[Tuning]note 3=500\n  ; note 4=900\n[Other]\nnote 5=900\n");
    BOOST_CHECK_EQUAL(glued.getNote(3), 5.f);
    BOOST_CHECK_EQUAL(glued.getNote(4), 4.f);
    BOOST_CHECK_EQUAL(glued.getNote(5), 5.f);

    const KT_TuneFile inComment("tun", "; [Tuning]\nnote 3=500\n");
    BOOST_CHECK_EQUAL(inComment.getNote(3), 5.f);

    const KT_TuneFile crOnly("tun", "[Tuning]\rnote 3=500\rnote 4=600");
    BOOST_CHECK_EQUAL(crOnly.getNote(3), 5.f);
    BOOST_CHECK_EQUAL(crOnly.getNote(4), 6.f);

    const KT_TuneFile none("tun", "note 3=500\n[tuning]\nnote 4=600\n");
    const KT_TuneFile empty("tun", "");
    for (int32_t k = 0; k < 128; ++k) {
        BOOST_CHECK_EQUAL(none.getNote(k), float(k));
        BOOST_CHECK_EQUAL(empty.getNote(k), float(k));
    }
}

BOOST_AUTO_TEST_CASE(section_reader_alone)
{
    KT_TuneFile tf;
    tf.parseSection("note 7=100\n[Next]\nnote 8=100\n");
    BOOST_CHECK_EQUAL(tf.getNote(7), 1.f);
    BOOST_CHECK_EQUAL(tf.getNote(8), 8.f);
    BOOST_CHECK_EXCEPTION(
        tf.parseSection(nullptr), const char*, assertsWith("inContent != nullptr"));
}

BOOST_DATA_TEST_CASE(malformed_lines, bdata::make(kMalformedCases), c)
{
    ZarnTest::LogCapture log;
    const std::string text = "[Tuning]\n" + c.line + "\nnote 9=950\n";
    const KT_TuneFile tf("tun", text.c_str());
    BOOST_CHECK_EQUAL(tf.getNote(c.key), c.expected);
    BOOST_CHECK_EQUAL(tf.getNote(9), 9.5f); // the line after it still counts
    if (*c.logged)
        BOOST_CHECK_MESSAGE(log.contains(c.logged), log.text());
    else
        BOOST_CHECK_EQUAL(log.text(), "");
}

BOOST_AUTO_TEST_CASE(garbage_leaves_every_note_finite)
{
    // Deterministic noise bytes (no zero byte) after a section header, as from a damaged file.
    std::string text = "[Tuning]\n";
    uint32_t state = 12345u;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        const char c = char(1 + (state >> 24) % 255);
        text += c == '[' ? ']' : c; // keep the section open to the end
        if (i % 97 == 0)
            text += "\nnote " + std::to_string(state % 300) + "=" + std::to_string(int32_t(state));
    }
    ZarnTest::LogCapture log;
    KT_TuneFile tf;
    BOOST_CHECK_NO_THROW(tf.parse(".tun", text.c_str()));
    for (int32_t k = 0; k < 128; ++k) {
        BOOST_CHECK(std::isfinite(tf.getNote(k)));
        BOOST_CHECK(tf.getNote(k) <= 150.f && tf.getNote(k) >= -1000.f);
    }
    BOOST_CHECK(countOf(log.text(), "\n") <= size_t(KT_TuneFile::kMaxLoggedProblems) + 1);
}

BOOST_AUTO_TEST_CASE(many_bad_lines_log_a_bounded_number_of_lines)
{
    std::string text = "[Tuning]\n";
    for (int i = 0; i < 5000; ++i)
        text += "note 5=x\n";
    text += "[Exact Tuning]\n";
    for (int i = 0; i < 5000; ++i)
        text += "note 300=1\n";
    ZarnTest::LogCapture log;
    const KT_TuneFile tf("tun", text.c_str());
    BOOST_CHECK_EQUAL(tf.getNote(5), 5.f);
    BOOST_CHECK_EQUAL(
        countOf(log.text(), "bad line! found vars: 0"), size_t(KT_TuneFile::kMaxLoggedProblems));
    BOOST_CHECK_EQUAL(countOf(log.text(), "is outside 0..127"), 0u);
    BOOST_CHECK(log.contains("tuning file: 9984 further problems not logged"));
}

BOOST_AUTO_TEST_CASE(assertions)
{
    KT_TuneFile tf;
    BOOST_CHECK_EXCEPTION(tf.getNote(128), const char*, assertsWith("inNote >= 0 && inNote < 128"));
    BOOST_CHECK_EXCEPTION(tf.getNote(-1), const char*, assertsWith("inNote >= 0 && inNote < 128"));
    // The checks run in order: content, suffix, supported suffix.
    BOOST_CHECK_EXCEPTION(
        tf.parse(nullptr, nullptr), const char*, assertsWith("inContent != nullptr"));
    BOOST_CHECK_EXCEPTION(tf.parse(nullptr, ""), const char*, assertsWith("inSuffix != nullptr"));
    BOOST_CHECK_EXCEPTION(tf.parse("msf", "[Tuning]\nnote 1=500\n"), const char*,
        assertsWith("isSuffixSupported(inSuffix)"));
    BOOST_CHECK_EQUAL(tf.getNote(1), 1.f);
    BOOST_CHECK_EXCEPTION(KT_TuneFile::isSuffixSupported("1234567890123456"), const char*,
        assertsWith("KT_STD::Strlen(inSuffix) < 16"));
    BOOST_CHECK_EXCEPTION(
        KT_TuneFile("mid", "[Tuning]\n"), const char*, assertsWith("isSuffixSupported(inSuffix)"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(TuneFileUsability)

// A loader keeps its previous tuning unless the file holds a tuning section.
BOOST_AUTO_TEST_CASE(FilesWithoutASectionAreReportedBroken)
{
    struct Case {
        const char* text;
        bool usable;
    };
    const Case cases[] = {
        { "[Tuning]\nnote 60=6050\n", true },
        { "[Exact Tuning]\nnote 60=6050\n", true },
        { "note 60=6050\n", false },
        { "", false },
        { "\x01\x02garbage[Tun", false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.text)
        {
            ZarnTest::LogCapture log;
            KT_TuneFile tune(".tun", c.text);
            BOOST_CHECK_EQUAL(tune.isUsable(), c.usable);
            BOOST_CHECK_EQUAL(log.contains("ERROR: tuning file has no [Tuning] or [Exact Tuning] "
                                           "section, ignored"),
                !c.usable);
            if (!c.usable)
                BOOST_CHECK_EQUAL(tune.getNote(60), 60.f); // nothing applied
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
