#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_StdLibExtensions.h"
#include "tests/support/TestLog.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace bdata = boost::unit_test::data;
using ZarnTest::failsWith;

namespace {

std::string extAssert(int line, const std::string& expression)
{
    return "Assert failed at KantilFrame/KT_StdLibExtensions line " + std::to_string(line) + ": \""
        + expression + "\"";
}

// A fresh folder under ZARN_HOME for each test, removed afterwards.
struct PresetFolder {
    fs::path folder;

    PresetFolder()
    {
        static int counter = 0;
        const char* home = std::getenv("ZARN_HOME");
        BOOST_REQUIRE(home && *home);
        folder = fs::path(home) / ("unique-names-" + std::to_string(++counter));
        fs::create_directories(folder);
    }
    ~PresetFolder()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void addFile(const std::string& name) const { std::ofstream(folder / name) << "x"; }
    void addFolder(const std::string& name) const { fs::create_directory(folder / name); }
};

struct UniqueCase {
    const char* startName;
    const char* suffix;
    char separator;
    int32_t firstNumber;
    std::vector<std::string> takenFiles;
    std::vector<std::string> takenFolders;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const UniqueCase& c)
{
    return out << '"' << c.startName << "\" suffix \"" << c.suffix << "\" -> \"" << c.expected
               << '"';
}

const std::vector<UniqueCase> kUniqueCases {
    { "Lead 9", ".vzp", ' ', 2, {}, {}, "Lead 9.vzp" },
    { "Lead 9", ".vzp", ' ', 2, { "Lead 9.vzp" }, {}, "Lead 10.vzp" },
    { "Lead 09", ".vzp", ' ', 2, { "Lead 09.vzp", "Lead 10.vzp" }, {}, "Lead 11.vzp" },
    { "Lead x1", ".vzp", ' ', 2, {}, {}, "Lead x1 2.vzp" },
    { "Bass", ".vzp", ' ', 2, {}, {}, "Bass 2.vzp" },
    { "Bass", ".vzp", ' ', 2, {}, { "Bass 2.vzp" }, "Bass 3.vzp" },
    { "Bass", ".vzp", ' ', 2, { "Bass 2.txt" }, {}, "Bass 2.vzp" },
    { "Bass", "", ' ', 2, { "Bass 2" }, {}, "Bass 3" },
    { "Bass ", ".vzp", ' ', 5, {}, {}, "Bass 5.vzp" },
    { "Bass 007", ".vzp", ' ', 2, { "Bass 007.vzp" }, {}, "Bass 008.vzp" },
    { "Bass 099", ".vzp", ' ', 2, { "Bass 099.vzp" }, {}, "Bass 100.vzp" },
    { "Bass 0", ".vzp", ' ', 2, { "Bass 0.vzp" }, {}, "Bass 1.vzp" },
    { "Pad_3", ".vzp", '_', 2, { "Pad_3.vzp" }, {}, "Pad_4.vzp" },
    { "Pad 3", ".vzp", '_', 2, {}, {}, "Pad 3_2.vzp" },
    { "Lead 2147483647", ".vzp", ' ', 2, {}, {}, "Lead 2147483647.vzp" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(StdLibExtensions)

BOOST_AUTO_TEST_CASE(makeFilePath_puts_a_dot_before_the_suffix_once)
{
    const fs::path folder = "/presets/Zarn";
    BOOST_TEST(makeFilePath(folder, "Lead", ".vzp") == makeFilePath(folder, "Lead", "vzp"));
    BOOST_TEST(makeFilePath(folder, "Lead", ".vzp").string() == "/presets/Zarn/Lead.vzp");
    BOOST_TEST(makeFilePath(folder, "Lead", "").string() == "/presets/Zarn/Lead.");
    BOOST_TEST(makeFilePath(folder, "Größe 1", ".vzp").filename().string() == "Größe 1.vzp");
}

BOOST_AUTO_TEST_CASE(makeFilePath_refuses_an_empty_folder_or_name)
{
    BOOST_CHECK_EXCEPTION(
        makeFilePath("", "Lead", ".vzp"), const char*, failsWith(extAssert(93, "!inPath.empty()")));
    BOOST_CHECK_EXCEPTION(makeFilePath("/presets", "", ".vzp"), const char*,
        failsWith(extAssert(94, "!inName.empty()")));
}

BOOST_DATA_TEST_CASE(makeUniqueFilePath_finds_the_first_free_name, bdata::make(kUniqueCases), c)
{
    PresetFolder presets;
    for (const std::string& name : c.takenFiles)
        presets.addFile(name);
    for (const std::string& name : c.takenFolders)
        presets.addFolder(name);
    const fs::path result
        = makeUniqueFilePath(presets.folder, c.startName, c.suffix, c.separator, c.firstNumber);
    BOOST_TEST(result == presets.folder / c.expected);
    BOOST_TEST(!fs::exists(result));
}

BOOST_AUTO_TEST_CASE(makeUniqueFilePath_counts_a_dangling_link_as_taken)
{
    PresetFolder presets;
    fs::create_symlink(presets.folder / "nowhere", presets.folder / "Bass 2.vzp");
    BOOST_TEST(makeUniqueFilePath(presets.folder, "Bass", ".vzp", ' ', 2)
        == presets.folder / "Bass 3.vzp");
}

BOOST_AUTO_TEST_CASE(makeUniqueFilePath_checks_its_arguments)
{
    BOOST_CHECK_EXCEPTION(makeUniqueFilePath("/presets", "Bass", "vzp", ' ', 2), const char*,
        failsWith(extAssert(26, "inSuffix.empty() || inSuffix[0] == '.'")));
    BOOST_CHECK_EXCEPTION(makeUniqueFilePath("", "Bass", ".vzp", ' ', 2), const char*,
        failsWith(extAssert(27, "!inPath.empty()")));
    BOOST_CHECK_EXCEPTION(makeUniqueFilePath("/presets", "", ".vzp", ' ', 2), const char*,
        failsWith(extAssert(28, "!inStartName.empty()")));
}

BOOST_AUTO_TEST_CASE(makeUniqueFilePath_reports_a_number_beyond_int32)
{
    PresetFolder presets;
    for (const char* name : { "Lead 2147483648", "Lead 99999999999999999999" }) {
        BOOST_TEST_CONTEXT(name)
        {
            BOOST_CHECK_EXCEPTION(makeUniqueFilePath(presets.folder, name, ".vzp", ' ', 2),
                std::out_of_range, [](const std::out_of_range& e) {
                    return std::string(e.what()) == "stoi argument out of range";
                });
        }
    }
}

BOOST_AUTO_TEST_CASE(makeUniqueFilePath_gives_up_at_the_end_of_the_number_range)
{
    PresetFolder presets;
    presets.addFile("Lead 2147483647.vzp");
    ZarnTest::LogCapture log;
    BOOST_TEST(makeUniqueFilePath(presets.folder, "Lead 2147483647", ".vzp", ' ', 2).empty());
    BOOST_TEST(log.contains(
        "makeUniqueFilePath: no free name for \"Lead 2147483647\" below number 2147483647"));
}

BOOST_AUTO_TEST_CASE(makeUniqueFilePath_gives_up_after_the_most_tries)
{
    PresetFolder presets;
    for (const char* name : { "Bass 2.vzp", "Bass 3.vzp", "Bass 4.vzp" })
        presets.addFile(name);
    ZarnTest::LogCapture log;
    BOOST_TEST(makeUniqueFilePath(presets.folder, "Bass", ".vzp", ' ', 2, 3).empty());
    BOOST_TEST(log.contains("makeUniqueFilePath: no free name for \"Bass\" after 3 tries"));
    BOOST_TEST(makeUniqueFilePath(presets.folder, "Bass", ".vzp", ' ', 2, 4)
        == presets.folder / "Bass 5.vzp");
}

BOOST_AUTO_TEST_CASE(toPaddedString_right_aligns_the_value)
{
    BOOST_TEST(toPaddedString(7, 3, '0') == "007");
    BOOST_TEST(toPaddedString(1234, 3, '0') == "1234");
    BOOST_TEST(toPaddedString(5, 0, '0') == "5");
    BOOST_TEST(toPaddedString(0, 2, '0') == "00");
    BOOST_TEST(toPaddedString(42, 5, ' ') == "   42");
    BOOST_TEST(toPaddedString(4294967295u, 1, '0') == "4294967295");
}

BOOST_AUTO_TEST_CASE(refused_characters_are_found_and_replaced)
{
    const std::string refused = "\"%*/:<=>?\\|";
    for (char c : refused) {
        BOOST_TEST_CONTEXT("character " << c)
        {
            const std::string name = std::string("a") + c + "b";
            BOOST_TEST(!isValidFileName(name));
            BOOST_TEST(sanitizeFileName(name) == "a b");
        }
    }
    BOOST_TEST(sanitizeFileName("Lead: what?") == "Lead  what ");
    BOOST_TEST(sanitizeFileName(refused) == std::string(refused.size(), ' '));
    BOOST_TEST(replaceInvalidFileNameCharacters("a|b<c") == "a b c");
    BOOST_TEST(!isValidFileName("50%"));

    // Everything else passes untouched, multi-byte UTF-8 included.
    for (const std::string name :
        { "", "Lead 1 (copy)", "Größe.#1&[x]", "tab\there", "a.b,c;d'e" }) {
        BOOST_TEST(isValidFileName(name));
        BOOST_TEST(sanitizeFileName(name) == name);
    }
}

BOOST_AUTO_TEST_CASE(blank_strings_are_empty_or_blanks_only)
{
    BOOST_TEST(isBlankString(""));
    BOOST_TEST(isBlankString("   "));
    BOOST_TEST(!isBlankString("\t"));
    BOOST_TEST(!isBlankString(" \t "));
    BOOST_TEST(!isBlankString(" a "));
}

BOOST_AUTO_TEST_SUITE_END()
