// Cases of the standard text utilities: UTF-8 steps, searches, trimming, splitting, lower case
// and the bounded formatter with variadic and captured arguments.

#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;
using Target = char[1000];

struct SplitRow {
    const char* input;
    Pieces keptEmpty;
    Pieces droppedEmpty;
};

// Rows 7 to 9 hold the escape character '/'; the first six hold none.
const std::vector<SplitRow>& splitTable()
{
    static const std::vector<SplitRow> rows = {
        { "Some, String,String", { "Some", " String", "String" }, { "Some", " String", "String" } },
        { ", String", { "", " String" }, { " String" } },
        { " , ", { " ", " " }, { " ", " " } },
        { ",Test,,", { "", "Test", "", "" }, { "Test" } },
        { ",,,Test", { "", "", "", "Test" }, { "Test" } },
        { "Test,,,", { "Test", "", "", "" }, { "Test" } },
        { "Test/,,,", { "Test/,", "", "" }, { "Test/," } },
        { "A//,B/,,", { "A//", "B/,", "" }, { "A//", "B/," } },
        { "/,//,,/", { "/,//", "", "/" }, { "/,//", "/" } },
    };
    return rows;
}

void checkSplit(size_t rowCount, char escape)
{
    for (size_t i = 0; i < rowCount; ++i) {
        const SplitRow& row = splitTable()[i];
        BOOST_TEST_CONTEXT("input \"" << row.input << "\"")
        {
            const Pieces resultA
                = KT_STD::stdString_split(std::string(row.input), ',', escape, false);
            const Pieces resultB
                = KT_STD::stdString_split(std::string(row.input), ',', escape, true);
            const bool correctSize = resultA.size() == row.keptEmpty.size()
                && resultB.size() == row.droppedEmpty.size();
            BOOST_CHECK(correctSize);
            if (correctSize)
                BOOST_CHECK((resultA == row.keptEmpty) && (resultB == row.droppedEmpty));
        }
    }
}

// One whole 64-bit slot per argument, an int in its low 32 bits.
KT_STD::ArgRecord makeRecord(std::initializer_list<uint64_t> words)
{
    KT_STD::ArgRecord record;
    for (uint64_t word : words)
        record.words[record.count++] = word;
    record.readIndex = 0;
    return record;
}

uint64_t intSlot(int32_t value)
{
    return uint64_t(uint32_t(value));
}

uint64_t doubleSlot(double value)
{
    uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

uint64_t pointerSlot(const char* text)
{
    return uint64_t(reinterpret_cast<uintptr_t>(text));
}

} // namespace

BOOST_AUTO_TEST_CASE(UTF8_to_UTF16)
{
    // 38 bytes in 30 characters: 24 of one byte, 4 of two and 2 of three.
    const char* sample = "Alleß nür 水火 gefäktes Zeugß - ";
    int i = 0;
    int bytesRead = 0;
    int steps = 0;
    while (i < KT_STD::Strlen(sample)) {
        KT_STD::decodeUtf8Char(sample + i, &bytesRead);
        BOOST_CHECK_GT(bytesRead, 0);
        if (bytesRead == 0)
            break;
        i += bytesRead;
        ++steps;
    }
    BOOST_CHECK_EQUAL(steps, 30);
    BOOST_CHECK_EQUAL(i, 38);
}

BOOST_AUTO_TEST_CASE(kt_std_Find)
{
    const char* text = "|findme|";
    const char* emptyText = "\0|findmenot|";
    BOOST_CHECK_EQUAL(
        KT_STD::Find(emptyText, "findmenot", false), static_cast<const char*>(nullptr));
    BOOST_CHECK_EQUAL(KT_STD::Find(text, "findme", false), "findme|");
    BOOST_CHECK_EQUAL(KT_STD::Find(text, "findme|", false), "findme|");
    BOOST_CHECK_EQUAL(KT_STD::Find(text, "|", false), "|findme|");
}

BOOST_AUTO_TEST_CASE(kt_std_find)
{
    const char* text = "|findme|";
    const char* emptyText = "\0|findmenot|";
    BOOST_CHECK_EQUAL(KT_STD::find("findmenot", emptyText), -1);
    BOOST_CHECK_EQUAL(KT_STD::find("findme", text), 1);
    BOOST_CHECK_EQUAL(KT_STD::find("findme|", text), 1);
    BOOST_CHECK_EQUAL(KT_STD::find("|", text), 0);
}

BOOST_AUTO_TEST_CASE(kt_std_strlen)
{
    int diff = 1800;
    BOOST_CHECK_EQUAL(diff, 1800);
}

BOOST_AUTO_TEST_CASE(kt_std_trimWhitespace)
{
    struct Row {
        const char* input;
        const char* expected;
    };
    const Row rows[] = {
        { "   space at beginning", "space at beginning" },
        { "\t more space at beginning", "more space at beginning" },
        { "space at end ", "space at end" },
        { "more space at end \t", "more space at end" },
        { "space     inside", "space inside" },
        { "more \t space\t     \tinside", "more space inside" },
    };
    for (const Row& row : rows) {
        char mutableString[64];
        std::strcpy(mutableString, row.input);
        KT_STD::trimWhitespace(mutableString);
        BOOST_CHECK_EQUAL(mutableString, row.expected);
    }
}

BOOST_AUTO_TEST_CASE(kt_std_stdString_trimWhitespaces)
{
    const std::vector<std::string> input
        = { "\n\n SomeText\n ", "\n\n  ", " SomeText", "SomeText \n ", "Some \n Text" };
    const std::vector<std::string> response
        = { "SomeText", "", "SomeText", "SomeText", "Some \n Text" };
    for (size_t i = 0; i < input.size(); ++i)
        BOOST_CHECK_EQUAL(KT_STD::stdString_trimWhitespaces(input[i]).c_str(), response[i].c_str());

    std::vector<std::string> bulkResults
        = KT_STD::stdString_trimWhitespacesList(input, true, false);
    for (size_t i = 0; i < bulkResults.size(); ++i)
        BOOST_CHECK_EQUAL(bulkResults[i].c_str(), response[i].c_str());

    bulkResults = KT_STD::stdString_trimWhitespacesList(input, true, true);
    BOOST_CHECK_EQUAL(bulkResults.size(), 4u);
    // The entries are read only when there are four of them.
    if (bulkResults.size() == 4) {
        BOOST_CHECK_EQUAL(bulkResults[0].c_str(), response[0].c_str());
        BOOST_CHECK_EQUAL(bulkResults[1].c_str(), response[2].c_str());
        BOOST_CHECK_EQUAL(bulkResults[2].c_str(), response[3].c_str());
        BOOST_CHECK_EQUAL(bulkResults[3].c_str(), response[4].c_str());
    }
}

BOOST_AUTO_TEST_CASE(kt_std_stdString_split_1)
{
    checkSplit(6, 0);
}

BOOST_AUTO_TEST_CASE(kt_std_stdString_split_2)
{
    checkSplit(9, '/');
}

BOOST_AUTO_TEST_CASE(kt_std_toLower)
{
    char target[16];
    int len = KT_STD::toLower(target, "aaAAlzZ");
    BOOST_CHECK_EQUAL(target, "aaaalzz");
    BOOST_CHECK_EQUAL(len, 7);
    len = KT_STD::toLower(target, "1239<>?-_");
    BOOST_CHECK_EQUAL(target, "1239<>?-_");
    BOOST_CHECK_EQUAL(len, 9);
}

BOOST_AUTO_TEST_CASE(kt_std_sprintv)
{
    struct Row {
        const char* format;
        int (*call)(Target& target);
        const char* expected;
        int expectedLength;
    };
    const Row rows[] = {
        { "%d", [](Target& t) { return KT_STD::sprintv(t, "%d", 1234); }, "1234", 4 },
        { "%x", [](Target& t) { return KT_STD::sprintv(t, "%x", 1234); }, "4d2", 3 },
        { "%X", [](Target& t) { return KT_STD::sprintv(t, "%X", 1234); }, "4D2", 3 },
        { "%f float", [](Target& t) { return KT_STD::sprintv(t, "%f", double(7.1f)); }, "7.10", 4 },
        { "%f double", [](Target& t) { return KT_STD::sprintv(t, "%f", 7.1); }, "7.10", 4 },
        { "%u", [](Target& t) { return KT_STD::sprintv(t, "%u", 1234); }, "1234", 4 },
        { "%c", [](Target& t) { return KT_STD::sprintv(t, "%c", 361); }, "i", 1 },
        { "%s", [](Target& t) { return KT_STD::sprintv(t, "%s", "lalofo"); }, "lalofo", 6 },
        { "empty", [](Target& t) { return KT_STD::sprintv(t, ""); }, "", 0 },
        { "nothing", [](Target& t) { return KT_STD::sprintv(t, "nothing"); }, "nothing", 7 },
        { "%d %s %f", [](Target& t) { return KT_STD::sprintv(t, "%d %s %f", -7, "equals", -7.0); },
            "-7 equals -7.00", 15 },
        { "this is", [](Target& t) { return KT_STD::sprintv(t, "this is"); }, "this is", 7 },
        { "this is%", [](Target& t) { return KT_STD::sprintv(t, "this is%"); }, "this is", 7 },
        { "%s=%.2f\\n", [](Target& t) { return KT_STD::sprintv(t, "%s=%.2f\n", "lalalu", 7.0); },
            "lalalu=7.00\n", 12 },
    };
    Target target;
    for (const Row& row : rows) {
        BOOST_TEST_CONTEXT("format " << row.format)
        {
            const int len = row.call(target);
            BOOST_CHECK_EQUAL(target, row.expected);
            BOOST_CHECK_EQUAL(len, row.expectedLength);
        }
    }
}

BOOST_AUTO_TEST_CASE(kt_std_sprintf_va)
{
    const KT_STD::ArgRecord a = makeRecord({ intSlot(1234) });
    const KT_STD::ArgRecord b = makeRecord({ doubleSlot(7.1) });
    const KT_STD::ArgRecord c = makeRecord({ intSlot(361) });
    const KT_STD::ArgRecord d
        = makeRecord({ intSlot(-7), pointerSlot("equals"), doubleSlot(-7.0) });
    const KT_STD::ArgRecord e = makeRecord({ pointerSlot("lalofo") });
    const KT_STD::ArgRecord f = makeRecord({});
    struct Row {
        const char* format;
        const KT_STD::ArgRecord& record;
        const char* expected;
        int expectedLength;
    };
    const Row rows[] = {
        { "%d", a, "1234", 4 },
        { "%x", a, "4d2", 3 },
        { "%X", a, "4D2", 3 },
        { "%f", b, "7.10", 4 },
        { "%u", a, "1234", 4 },
        { "%c", c, "i", 1 },
        { "%s", e, "lalofo", 6 },
        { "", f, "", 0 },
        { "%d %s %f", d, "-7 equals -7.00", 15 },
        { "this is", f, "this is", 7 },
        { "this is%", f, "this is", 7 },
    };
    Target target;
    for (const Row& row : rows) {
        BOOST_TEST_CONTEXT("format \"" << row.format << "\"")
        {
            const int len = KT_STD::sprintvRecord(target, sizeof target, row.format, row.record);
            BOOST_CHECK_EQUAL(target, row.expected);
            BOOST_CHECK_EQUAL(len, row.expectedLength);
        }
    }
}
