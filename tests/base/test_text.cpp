// The KT_STD text routines.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_Print.h"

#include <cstring>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

struct NoteCase {
    const char* name;
    float note;
};
std::ostream& operator<<(std::ostream& os, const NoteCase& c)
{
    return os << c.name;
}
const NoteCase kNoteCases[] = {
    { "C0", 24.f }, { "C2", 48.f }, { "h1", 47.f },  { "B-1", 23.f }, { "h#1", 48.f },
    { "Db0", 25.f }, { "C5", 24.f }, { "c#3", 61.f }, { "A4", 81.f },  { "", 24.f },
    { "E-2", 4.f },  { "G#4x", 80.f }, // only three characters are read
};

struct SplitCase {
    const char* text;
    char escape;
    std::vector<std::string> kept;
    std::vector<std::string> skipped;
};
std::ostream& operator<<(std::ostream& os, const SplitCase& c)
{
    return os << '"' << c.text << '"';
}
const SplitCase kSplitCases[] = {
    { "Some, String,String", 0, { "Some", " String", "String" }, { "Some", " String", "String" } },
    { ", String", 0, { "", " String" }, { " String" } },
    { " , ", 0, { " ", " " }, { " ", " " } },
    { ",Test,,", 0, { "", "Test", "", "" }, { "Test" } },
    { ",,,Test", 0, { "", "", "", "Test" }, { "Test" } },
    { "Test,,,", 0, { "Test", "", "", "" }, { "Test" } },
    { "", 0, { "" }, {} },
    { "Test/,,,", '/', { "Test/,", "", "" }, { "Test/," } },
    { "A//,B/,,", '/', { "A//", "B/,", "" }, { "A//", "B/," } },
    { "/,//,,/", '/', { "/,//", "", "/" }, { "/,//", "/" } },
    { "Test/,,,", 0, { "Test/", "", "", "" }, { "Test/" } },
};

struct TrimCase {
    const char* text;
    const char* expected;
};
std::ostream& operator<<(std::ostream& os, const TrimCase& c)
{
    return os << '"' << c.text << '"';
}
const TrimCase kInPlaceTrimCases[] = {
    { "   space at beginning", "space at beginning" },
    { "\t more space at beginning", "more space at beginning" },
    { "space at end ", "space at end" },
    { "more space at end \t", "more space at end" },
    { "space     inside", "space inside" },
    { "more \t space\t     \tinside", "more space inside" },
    { " \t ", "" },
    { "keep\nline", "keep\nline" },
};

struct SuffixCase {
    const char* path;
    const char* list;
    const char* expected;
};
std::ostream& operator<<(std::ostream& os, const SuffixCase& c)
{
    return os << c.path << " / " << c.list;
}
const char* const kPresetSuffixes = "vzp,aupreset,vstpreset,fxp,fxb,nksf";
const SuffixCase kSuffixCases[] = {
    { "Pad.fxp", kPresetSuffixes, "Pad" },
    { "Pad.txt", kPresetSuffixes, "Pad.txt" },
    { "Pad.FXP", kPresetSuffixes, "Pad.FXP" },          // suffixes are case-sensitive
    { "Pad.vstpreset", "vstpreset,fxp,fxb,vzp", "Pad" },
    { "my.patch.vzp", kPresetSuffixes, "my.patch" },
    { "fxp", kPresetSuffixes, "fxp" },                  // no dot, nothing to cut
    { "Padfxp", kPresetSuffixes, "Padfxp" },
    { "Pad.", "fxp,,vzp", "Pad." },                     // empty list items match nothing
};

} // namespace

BOOST_AUTO_TEST_SUITE(Text)

BOOST_AUTO_TEST_CASE(find_and_Find)
{
    BOOST_TEST(KT_STD::find("findme", "|findme|") == 1);
    BOOST_TEST(KT_STD::find("findme|", "|findme|") == 1);
    BOOST_TEST(KT_STD::find("|", "|findme|") == 0);
    BOOST_TEST(KT_STD::find("", "|findme|") == -1);
    BOOST_TEST(KT_STD::find("missing", "|findme|") == -1);
    BOOST_TEST(KT_STD::find("findmenot", "\0|findmenot|") == -1);

    const char* text = "|findme|";
    BOOST_TEST(KT_STD::Find(text, "findme", false) == text + 1);
    BOOST_TEST(KT_STD::Find(text, "|", false) == text);
    BOOST_TEST(KT_STD::Find("\0|findmenot|", "findmenot", false) == nullptr);
    BOOST_TEST(KT_STD::Strlen("\0abc") == 0);
    BOOST_TEST(KT_STD::Strlen("abc") == 3);
}

BOOST_AUTO_TEST_CASE(findNoCase_matches_abbreviations)
{
    BOOST_TEST(KT_STD::findNoCase("Oscillator", "osc") == 2);
    BOOST_TEST(KT_STD::findNoCase("Oscillator", "OTR") == 9);  // letters in order, gaps allowed
    BOOST_TEST(KT_STD::findNoCase("Filter", "f") == 1);
    BOOST_TEST(KT_STD::findNoCase("Filter", "il") == 0);       // first letters differ
    BOOST_TEST(KT_STD::findNoCase("Filter", "fz") == 0);       // not completed
    BOOST_TEST(KT_STD::findNoCase("Filter", "frt") == 0);      // order matters
    BOOST_TEST(KT_STD::findNoCase("Filter", "") == 0);
}

BOOST_DATA_TEST_CASE(getNote_reads_note_names, bdata::make(kNoteCases), c)
{
    BOOST_TEST(KT_STD::getNote(c.name) == c.note);
}

BOOST_AUTO_TEST_CASE(fileNameFromPath_takes_the_last_part)
{
    BOOST_TEST(std::string(KT_STD::fileNameFromPath("a/b/c.txt")) == "c.txt");
    BOOST_TEST(std::string(KT_STD::fileNameFromPath("dir\\file.vzp")) == "file.vzp");
    BOOST_TEST(std::string(KT_STD::fileNameFromPath("a/b/")) == "b/");
    BOOST_TEST(std::string(KT_STD::fileNameFromPath("/root")) == "/root");
    BOOST_TEST(std::string(KT_STD::fileNameFromPath("plain")) == "plain");
}

BOOST_DATA_TEST_CASE(removeSuffix_cuts_listed_suffixes, bdata::make(kSuffixCases), c)
{
    char path[64];
    std::strcpy(path, c.path);
    KT_STD::removeSuffix(path, c.list);
    BOOST_TEST(std::string(path) == c.expected);
    std::strcpy(path, c.path);
    KT_STD::appendSuffix(path, c.list);
    BOOST_TEST(std::string(path) == c.expected);
}

BOOST_AUTO_TEST_CASE(truncateMiddle_keeps_both_ends)
{
    const char* twenty = "ABCDEFGHIJKLMNOPQRST";
    char target[32];
    BOOST_TEST(KT_STD::truncateMiddle(target, twenty, 10) == 10);
    BOOST_TEST(std::string(target) == "ABCDE...ST");
    BOOST_TEST(KT_STD::truncateMiddle(target, twenty, 20) == 20);
    BOOST_TEST(std::string(target) == twenty);
    BOOST_TEST(KT_STD::truncateMiddle(target, twenty, 5) == 5);
    BOOST_TEST(std::string(target) == "ABCDE");
    // An odd n leaves one character unused; the result counts what was written.
    BOOST_TEST(KT_STD::truncateMiddle(target, twenty, 11) == 10);
    BOOST_TEST(std::string(target) == "ABCDE...ST");
    BOOST_TEST(KT_STD::truncateMiddle(target, twenty, 8) == 8);
    BOOST_TEST(std::string(target) == "ABCD...T");
    std::strcpy(target, "keep");
    BOOST_TEST(KT_STD::truncateMiddle(target, twenty, 0) == 0);
    BOOST_TEST(std::string(target) == "keep");
}

BOOST_AUTO_TEST_CASE(case_changes)
{
    char text[] = "aaAAlzZ 1<>?";
    BOOST_TEST(std::string(KT_STD::toUpper(text)) == "AAAALZZ 1<>?");
    char target[16];
    BOOST_TEST(KT_STD::toLower(target, "aaAAlzZ") == 7);
    BOOST_TEST(std::string(target) == "aaaalzz");
    BOOST_TEST(KT_STD::toLower(target, "1239<>?-_") == 9);
    BOOST_TEST(std::string(target) == "1239<>?-_");
    BOOST_TEST(KT_STD::toLower(target, "") == 0);
    BOOST_TEST(target[0] == 0);
}

BOOST_DATA_TEST_CASE(trimWhitespace_in_place, bdata::make(kInPlaceTrimCases), c)
{
    char text[64];
    std::strcpy(text, c.text);
    BOOST_TEST(KT_STD::trimWhitespace(text) == text);
    BOOST_TEST(std::string(text) == c.expected);
}

BOOST_DATA_TEST_CASE(split_pieces, bdata::make(kSplitCases), c)
{
    BOOST_TEST(KT_STD::stdString_split(c.text, ',', c.escape, false) == c.kept,
               boost::test_tools::per_element());
    BOOST_TEST(KT_STD::stdString_split(c.text, ',', c.escape, true) == c.skipped,
               boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(trim_strings_and_lists)
{
    const std::vector<std::string> input = { "\n\n SomeText\n ", "\n\n  ", " SomeText",
                                             "SomeText \n ", "Some \n Text" };
    const std::vector<std::string> trimmed = { "SomeText", "", "SomeText", "SomeText",
                                               "Some \n Text" };
    for (size_t i = 0; i < input.size(); ++i)
        BOOST_TEST(KT_STD::stdString_trimWhitespaces(input[i]) == trimmed[i]);
    BOOST_TEST(KT_STD::stdString_trimEach(input, true, false) == trimmed,
               boost::test_tools::per_element());
    const std::vector<std::string> withoutEmpty = { "SomeText", "SomeText", "SomeText",
                                                    "Some \n Text" };
    BOOST_TEST(KT_STD::stdString_trimWhitespacesList(input, true, true) == withoutEmpty,
               boost::test_tools::per_element());
    BOOST_TEST(KT_STD::stdString_trimAll(input, true, true) == withoutEmpty,
               boost::test_tools::per_element());

    // Without the flag only blanks and tabs are white space.
    BOOST_TEST(KT_STD::stdString_trimWhitespaces("\t x \n", false) == "x \n");
    BOOST_TEST(KT_STD::stdString_trimWhitespaces(" \t ", false) == "");
}

BOOST_AUTO_TEST_CASE(readLine_walks_lines)
{
    KT_TextReader reader;
    reader.text = "a\r\nb";
    char line[8];
    BOOST_TEST(reader.readLine(line, 7) == 2);
    BOOST_TEST(std::string(line) == "a");
    BOOST_TEST(reader.readLine(line, 7) == 1);
    BOOST_TEST(std::string(line) == "");
    BOOST_TEST(reader.readLine(line, 7) == 2);
    BOOST_TEST(std::string(line) == "b");
    BOOST_TEST(reader.readLine(line, 7) == 0);
    BOOST_TEST(reader.lineCount == 3);

    KT_TextReader longLines;
    longLines.text = "abcdefgh\nxy\n";
    char cut[4];
    BOOST_TEST(longLines.readLine(cut, 3) == 4);
    BOOST_TEST(std::string(cut) == "abc");
    BOOST_TEST(longLines.readLine(cut, 3) == 3);
    BOOST_TEST(std::string(cut) == "xy");
    BOOST_TEST(longLines.readLine(cut, 3) == 0);
}

BOOST_AUTO_TEST_SUITE_END()
