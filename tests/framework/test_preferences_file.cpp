// Preferences files: the statement format, the value splitter and its escapes, the fallback
// file name, the replacement of the file on save and reading of malformed files.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_FileObject.h"
#include "ObjectLibrary/KT_Preferences.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"
#include "tests/framework/PreferencesTestSupport.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace PrefsTest;

namespace {

struct ParseCase {
    const char* text;
    bool stored;
    const char* section;
    const char* key;
    const char* value;
    int32_t kind;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << c.text;
}

const ParseCase kParseCases[] = {
    { "AllViews:KeyControl:YES", true, "AllViews", "KeyControl", "YES", 0 },
    { "AudioPrefs:SmoothMidiCtrls:OFF", true, "AudioPrefs", "SmoothMidiCtrls", "OFF", 3 },
    { "AllViews:KeyControl", false, "", "", "", 0 },
    { "a:b:c:d", false, "", "", "", 0 },
    { "", false, "", "", "", 0 },
    { "no separators", false, "", "", "", 0 },
    // A backslash before ':' keeps both characters and does not separate.
    { "Sec:ke\\:y:val", true, "Sec", "ke\\:y", "val", 0 },
    { "Sec\\:a:b", false, "", "", "", 0 },
    // The first character never separates.
    { ":a:b:c", true, ":a", "b", "c", 0 },
    { "a::c", true, "a", "", "c", 0 },
    { "a:b:", true, "a", "b", "", 0 },
    // Escapes of the writer are decoded; a backslash before another letter stays.
    { "S:K:a\\cb\\eq\\tz", true, "S", "K", "a:b=q\tz", 0 },
    { "S:K:dir\\xub", true, "S", "K", "dir\\xub", 0 },
    // The controller lists spell their first option "none"; older files hold "None".
    { "AudioPrefs:Control A Default:None", true, "AudioPrefs", "Control A Default", "none", 3 },
    { "AudioPrefs:Control B Default:None", true, "AudioPrefs", "Control B Default", "none", 3 },
    { "AudioPrefs:Control A Default:none", true, "AudioPrefs", "Control A Default", "none", 3 },
    { "AllViews:Other:None", true, "AllViews", "Other", "None", 0 },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(PreferencesFile, CleanSupportFolder)

BOOST_DATA_TEST_CASE(parse_preference_value, bdata::make(kParseCases), c)
{
    RecordingStorage storage;
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_Preferences::parsePreferenceValue(5, c.text, storage) == c.stored);
    const std::string strange
        = std::string("Detected strange number of strings for prefs property '") + c.text + "'";
    BOOST_TEST(log.contains(strange) == !c.stored);
    BOOST_REQUIRE_EQUAL(storage.stored.size(), c.stored ? 1u : 0u);
    if (c.stored) {
        const Stored& s = storage.stored[0];
        BOOST_TEST(s.section == c.section);
        BOOST_TEST(s.key == c.key);
        BOOST_TEST(s.value == c.value);
        BOOST_TEST(s.id == 5);
        BOOST_TEST(s.kind == c.kind);
        BOOST_TEST(!s.save);
    }
}

BOOST_AUTO_TEST_CASE(parse_looks_at_254_characters_at_most)
{
    RecordingStorage storage;
    const std::string longValue = "S:K:" + std::string(300, 'v');
    BOOST_TEST(KT_Preferences::parsePreferenceValue(0, longValue.c_str(), storage));
    BOOST_REQUIRE_EQUAL(storage.stored.size(), 1u);
    BOOST_TEST(storage.stored[0].value == std::string(250, 'v'));

    // A third separator beyond the first 254 characters is never seen.
    const std::string farColon = "S:K:" + std::string(260, 'v') + ":x";
    BOOST_TEST(KT_Preferences::parsePreferenceValue(0, farColon.c_str(), storage));
}

BOOST_AUTO_TEST_CASE(support_folder_lies_below_the_test_home)
{
    BOOST_TEST(supportFolder().rfind(ZarnTest::home() + "/", 0) == 0u);
    BOOST_TEST(KT_Preferences::makeFileName(KT_Preferences::kFileNameFormat, zarn()) == kPrefsName);
    BOOST_TEST(
        KT_Preferences::makeFileName(KT_Preferences::kOldFileNameFormat, zarn()) == kOldPrefsName);
}

BOOST_AUTO_TEST_CASE(save_writes_the_author_line_then_each_record_and_reads_back)
{
    KT_PreferenceEntry third("AudioPrefs", "SmoothMidiCtrls", "OFF", 0, 3);
    KT_PreferenceEntry second("Wire In", "WireWeight", "slim", 1, 1);
    KT_PreferenceEntry first("AllViews", "KeyControl", "YES", 0, 1);
    first.next = &second;
    second.next = &third;

    BOOST_TEST(KT_Preferences::savePreferenceFile(kPrefsName, &first, zarn(), "Anna Author"));
    BOOST_TEST(readFile(kPrefsName)
        == "V_PROPERTY name='Author' id='0' value='Anna Author'\n"
           "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n"
           "V_PROPERTY name='Preference' id='1' value='Wire In:WireWeight:slim'\n"
           "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:OFF'\n");

    RecordingStorage storage;
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(!KT_Preferences::isLoading());
    BOOST_TEST(log.contains("DEFAULT FILE 1 "));
    BOOST_TEST(storage.author == "Anna Author");
    BOOST_REQUIRE_EQUAL(storage.stored.size(), 3u);
    BOOST_TEST(storage.stored[0].section == "AllViews");
    BOOST_TEST(storage.stored[0].key == "KeyControl");
    BOOST_TEST(storage.stored[0].value == "YES");
    BOOST_TEST(storage.stored[0].kind == 0);
    BOOST_TEST(storage.stored[1].section == "Wire In");
    BOOST_TEST(storage.stored[1].id == 1);
    BOOST_TEST(storage.stored[1].kind == 0);
    BOOST_TEST(storage.stored[2].kind == 3);
    for (const Stored& s : storage.stored)
        BOOST_TEST(!s.save);
}

BOOST_AUTO_TEST_CASE(save_without_records_writes_the_author_line_only)
{
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_Preferences::savePreferenceFile(kPrefsName, nullptr, zarn(), ""));
    BOOST_TEST(log.contains("myPrefRec == NULL"));
    BOOST_TEST(readFile(kPrefsName) == "V_PROPERTY name='Author' id='0' value=''\n");
}

BOOST_AUTO_TEST_CASE(old_file_name_is_read_only_when_the_new_one_gives_nothing)
{
    const std::string oldFile
        = "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:OLD'\n";
    const std::string newFile
        = "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:NEW'\n";

    RecordingStorage none;
    BOOST_TEST(!KT_Preferences::loadPreferences(zarn(), none));
    BOOST_TEST(none.stored.empty());

    writeFile(kOldPrefsName, oldFile);
    RecordingStorage onlyOld;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), onlyOld));
    BOOST_REQUIRE_EQUAL(onlyOld.stored.size(), 1u);
    BOOST_TEST(onlyOld.stored[0].value == "OLD");

    writeFile(kPrefsName, newFile);
    RecordingStorage both;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), both));
    BOOST_REQUIRE_EQUAL(both.stored.size(), 1u);
    BOOST_TEST(both.stored[0].value == "NEW");

    // An empty file reads as failure, so the older name is tried.
    writeFile(kPrefsName, "");
    RecordingStorage emptyNew;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), emptyNew));
    BOOST_REQUIRE_EQUAL(emptyNew.stored.size(), 1u);
    BOOST_TEST(emptyNew.stored[0].value == "OLD");
}

BOOST_AUTO_TEST_CASE(a_statement_other_than_v_property_is_logged_and_later_lines_are_read)
{
    writeFile(kPrefsName,
        "FOO name='Preference' id='0' value='A:B:C'\n"
        "V_PROPERTY name='Preference' id='0' value='A:K:V'\n");
    RecordingStorage storage;
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(log.contains("setPreferencesFromText error: expecting \"V_PROPERTY\" got \"FOO\""));
    BOOST_REQUIRE_EQUAL(storage.stored.size(), 1u);
    BOOST_TEST(storage.stored[0].key == "K");
}

namespace {

struct OldLineCase {
    const char* line;
    const char* key;
    const char* value;
    int32_t id;
};

std::ostream& operator<<(std::ostream& out, const OldLineCase& c)
{
    return out << c.line;
}

// Files as the format always wrote them read as they always did.
const OldLineCase kOldLines[] = {
    { "V_PROPERTY name='Preference' id='0' value='All:Key:a=b'", "Key", "a b", 0 },
    { "V_PROPERTY name='Preference' id='0' value='All:Key:a\tb'", "Key", "a b", 0 },
    { "V_PROPERTY name='Preference' id='0' value='All:ke\\:y:YES'", "ke\\:y", "YES", 0 },
    { "V_PROPERTY value='All:Key:V' id='3' name='Preference'", "Key", "V", 3 },
    { "V_PROPERTY name='Preference' id='0' value='All:Key:V' // note", "Key", "V", 0 },
    { "  V_PROPERTY\tname=Preference id=12 value='All:Key:100%'\r", "Key", "100%", 12 },
    { "V_PROPERTY name='Preference' id='-4' value='All:Key:dir\\sub'", "Key", "dir/ub", -4 },
};

} // namespace

BOOST_DATA_TEST_CASE(files_in_the_plain_format_read_as_before, bdata::make(kOldLines), c)
{
    writeFile(kPrefsName, std::string(c.line) + "\n");
    RecordingStorage storage;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_REQUIRE_EQUAL(storage.stored.size(), 1u);
    BOOST_TEST(storage.stored[0].section == "All");
    BOOST_TEST(storage.stored[0].key == c.key);
    BOOST_TEST(storage.stored[0].value == c.value);
    BOOST_TEST(storage.stored[0].id == c.id);
}

namespace {

const std::vector<std::string> kOddTexts {
    "a:b",
    "x=y",
    "tab\there",
    "it's",
    "say \"hi\"",
    "back\\slash",
    "trail\\",
    "\\:",
    "\\c\\b\\e literal",
    "//not a comment",
    "/*nor this*/",
    "a/b/",
    "line\nbreak",
    "cr\rhere",
    "  spaced  ",
    ":lead",
    std::string(31, '\''),
    std::string(31, ':'),
    std::string(31, '\\'),
};

} // namespace

BOOST_DATA_TEST_CASE(values_survive_a_round_trip, bdata::make(kOddTexts), text)
{
    KT_PreferenceEntry record(text.c_str(), text.c_str(), text.c_str(), -2147483647 - 1, 1);
    BOOST_TEST(KT_Preferences::savePreferenceFile(kPrefsName, &record, zarn(), text.c_str()));

    // Every line fits the reader's line length and holds none of the bytes it would change.
    const std::string file = readFile(kPrefsName);
    size_t start = 0;
    for (size_t end = file.find('\n'); end != std::string::npos; end = file.find('\n', start)) {
        const std::string line = file.substr(start, end - start);
        BOOST_TEST(line.size() <= 255u, line);
        BOOST_TEST(line.find_first_of("\t\r") == std::string::npos, line);
        start = end + 1;
    }

    RecordingStorage storage;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(storage.author == text);
    BOOST_REQUIRE_EQUAL(storage.stored.size(), 1u);
    const std::string kept = text.substr(0, 31);
    BOOST_TEST(storage.stored[0].section == kept);
    BOOST_TEST(storage.stored[0].key == kept);
    BOOST_TEST(storage.stored[0].value == kept);
    BOOST_TEST(storage.stored[0].id == -2147483647 - 1);
}

BOOST_AUTO_TEST_CASE(a_long_author_needing_escapes_is_cut_to_a_readable_line)
{
    const std::string author(127, '=');
    BOOST_TEST(KT_Preferences::savePreferenceFile(kPrefsName, nullptr, zarn(), author.c_str()));
    RecordingStorage storage;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    // Whole escapes only: the author reads back as a shorter run of the same character.
    BOOST_TEST(!storage.author.empty());
    BOOST_TEST(author.rfind(storage.author, 0) == 0u);
    BOOST_TEST(readFile(kPrefsName).size() <= 256u);
}

BOOST_AUTO_TEST_CASE(a_failed_write_keeps_the_old_file_and_reports_failure)
{
    KT_PreferenceEntry before("AllViews", "KeyControl", "NO", 0, 1);
    BOOST_REQUIRE(KT_Preferences::savePreferenceFile(kPrefsName, &before, zarn(), "old"));
    const std::string oldBytes = readFile(kPrefsName);

    KT_PreferenceEntry after("AllViews", "KeyControl", "YES", 0, 1);
    for (const int64_t faultAt : { int64_t(0), int64_t(10), int64_t(60) }) {
        KT_Preferences::setWriteFaultForTesting(faultAt);
        ZarnTest::LogCapture log;
        BOOST_TEST(!KT_Preferences::savePreferenceFile(kPrefsName, &after, zarn(), "new"));
        BOOST_TEST(log.contains("Can't store UI Preferences"));
        BOOST_TEST(readFile(kPrefsName) == oldBytes);
    }
    KT_Preferences::setWriteFaultForTesting(-1);

    // No temporary file is left behind.
    for (const std::string& name : supportEntries())
        BOOST_TEST(!KT_isReplacementTemporaryName(name), name);

    BOOST_TEST(KT_Preferences::savePreferenceFile(kPrefsName, &after, zarn(), "new"));
    BOOST_TEST(readFile(kPrefsName).find("KeyControl:YES") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_folder_in_place_of_the_file_fails_the_save)
{
    std::filesystem::create_directory(pathOf(kPrefsName));
    KT_PreferenceEntry record("AllViews", "KeyControl", "YES", 0, 1);
    ZarnTest::LogCapture log;
    BOOST_TEST(!KT_Preferences::savePreferenceFile(kPrefsName, &record, zarn(), "a"));
    BOOST_TEST(log.contains("Can't store UI Preferences"));
    BOOST_TEST(std::filesystem::is_directory(pathOf(kPrefsName)));

    // Reading refuses the folder too, and falls back to the older name.
    writeFile(kOldPrefsName, "V_PROPERTY name='Preference' id='0' value='A:K:V'\n");
    RecordingStorage storage;
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(storage.stored.size() == 1u);
}

BOOST_AUTO_TEST_CASE(a_file_above_the_size_cap_is_not_read)
{
    std::string big(size_t(KT_Preferences::kMaxFileBytes) + 1, ' ');
    big.replace(0, 50, "V_PROPERTY name='Preference' id='0' value='A:K:V'\n");
    writeFile(kPrefsName, big);
    RecordingStorage storage;
    ZarnTest::LogCapture log;
    BOOST_TEST(!KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(storage.stored.empty());
    BOOST_TEST(log.contains("UIprefsFile too large"));
}

namespace {

struct MalformedCase {
    const char* name;
    std::string bytes;
    /** Records that must be read; -1 when any number will do. */
    int32_t records;
};

std::ostream& operator<<(std::ostream& out, const MalformedCase& c)
{
    return out << c.name;
}

const std::string kGood = "V_PROPERTY name='Preference' id='0' value='A:K:V'\n";

std::string allBytes()
{
    std::string bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 1; b < 256; ++b)
            bytes += char(b);
    return bytes;
}

std::string manyTokens()
{
    std::string line = "V_PROPERTY";
    for (int i = 0; i < 120; ++i)
        line += " t=" + std::to_string(i);
    return line + " name='Preference' value='A:K:V'\n";
}

const std::vector<MalformedCase> kMalformed {
    { "binary", allBytes(), -1 },
    { "binary then good line", allBytes() + "\n" + kGood, -1 },
    { "very long line then good line", std::string(10000, 'A') + "\n" + kGood, 1 },
    { "long line holding a statement",
        "V_PROPERTY name='Preference' id='0' value='A:K:" + std::string(400, 'x') + "'\n" + kGood,
        2 },
    { "unclosed quote", "V_PROPERTY name='Preference' id='0' value='A:K:V\n" + kGood, 2 },
    { "unclosed comment", "/* no end\n" + kGood, 1 },
    { "keyword only", "V_PROPERTY\n" + kGood, 1 },
    { "name without value", "V_PROPERTY name\n" + kGood, 1 },
    { "value without name", "V_PROPERTY value='A:K:V'\n" + kGood, 1 },
    { "huge id", "V_PROPERTY name='Preference' id='99999999999999999' value='A:K:V'\n", 1 },
    { "id not a number", "V_PROPERTY name='Preference' id='abc' value='A:K:V'\n", 1 },
    { "many colons",
        "V_PROPERTY name='Preference' id='0' value='" + std::string(200, ':') + "'\n" + kGood, 1 },
    { "many tokens", manyTokens(), -1 },
    { "quotes only", std::string(300, '\'') + "\n" + kGood, 1 },
    { "separators only", std::string(300, '=') + "\n" + std::string(300, '\t') + "\n" + kGood, 1 },
    { "CR line ends", "V_PROPERTY name='Preference' id='0' value='A:K:V'\r" + kGood, 2 },
    { "zero byte ends the text", kGood + std::string(1, '\0') + kGood, 1 },
    { "empty attribute values", "V_PROPERTY name='' id='' value=''\n" + kGood, 1 },
    { "invalid UTF-8", "V_PROPERTY name='Preference' id='0' value='A:\xff\xfe:\xc3'\n", 1 },
    { "author only", "V_PROPERTY name='Author' id='0' value='someone'\n", 0 },
};

} // namespace

BOOST_DATA_TEST_CASE(malformed_files_read_without_harm, bdata::make(kMalformed), c)
{
    writeFile(kPrefsName, c.bytes);
    RecordingStorage storage;
    BOOST_CHECK_NO_THROW(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(!KT_Preferences::isLoading());
    if (c.records >= 0)
        BOOST_TEST(int32_t(storage.stored.size()) == c.records);
    for (const Stored& s : storage.stored) {
        BOOST_TEST(s.section.size() <= 254u);
        BOOST_TEST(s.value.size() <= 254u);
        BOOST_TEST(!s.save);
    }
}

BOOST_AUTO_TEST_SUITE_END()
