// Opening the preset database file: a damaged or foreign file is set aside under a dated name and
// rebuilt, a healthy one is kept as it is, and no outside text ever becomes part of an SQL text.

#include "tests/presets/PresetDatabaseTestSupport.h"

#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Sqlite.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <functional>
#include <regex>

namespace DatabaseOpenTest {

using namespace PresetDatabaseTest;

/** The files beside the database whose names mark them as set aside. */
std::vector<fs::path> setAsideFiles(const DatabaseLibrary& library)
{
    static const std::regex kDated(R"(Test\.presetsdb\.damaged-\d{8}-\d{6})");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(library.databaseFile().parent_path())) {
        if (std::regex_match(entry.path().filename().string(), kDated))
            found.push_back(entry.path());
    }
    return found;
}

/** A database file of ours, scanned and closed (nothing left in its journal). */
void makeOurs(const DatabaseLibrary& library)
{
    library.openScanned();
}

struct BadFileCase {
    const char* name;
    std::function<void(const DatabaseLibrary&)> make;
};

std::ostream& operator<<(std::ostream& out, const BadFileCase& c)
{
    return out << c.name;
}

const BadFileCase kBadFiles[] = {
    { "not a database",
        [](const DatabaseLibrary& library) {
            std::string bytes;
            for (int i = 0; i < 300; ++i)
                bytes += "this is no database page. ";
            writeBytes(library.databaseFile(), bytes);
        } },
    { "another program's database",
        [](const DatabaseLibrary& library) {
            fs::create_directories(library.databaseFile().parent_path());
            KT_Sqlite::Connection raw(library.databaseFile());
            raw.exec("CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('x');");
        } },
    { "a table of unknown use",
        [](const DatabaseLibrary& library) {
            makeOurs(library);
            KT_Sqlite::Connection raw(library.databaseFile());
            raw.exec("CREATE TABLE extra (x);");
        } },
    { "a trigger in the schema",
        [](const DatabaseLibrary& library) {
            makeOurs(library);
            KT_Sqlite::Connection raw(library.databaseFile());
            raw.exec("CREATE TRIGGER t AFTER INSERT ON presets BEGIN DELETE FROM tagMap; END;");
        } },
    { "a damaged page",
        [](const DatabaseLibrary& library) {
            makeOurs(library);
            const fs::path file = library.databaseFile();
            const std::string bytes = ZarnTest::readFile(file.string());
            BOOST_REQUIRE(bytes.size() >= 3 * 4096);
            std::string damaged
                = bytes.substr(0, 4096) + std::string(4096, '\xA5') + bytes.substr(8192);
            writeBytes(file, damaged);
        } },
};

} // namespace DatabaseOpenTest

using namespace DatabaseOpenTest;

BOOST_AUTO_TEST_SUITE(PresetDatabaseOpen)

BOOST_DATA_TEST_CASE(BadFilesAreSetAsideAndRebuilt, boost::unit_test::data::make(kBadFiles), bad)
{
    DatabaseLibrary library("bad");
    library.preset("Kept.vzp");
    bad.make(library);
    const std::string original = ZarnTest::readFile(library.databaseFile().string());

    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    auto database = library.open();
    // A fresh file is always scanned, also when the start asks for no scan.
    database->initialize(library.tagsFile(), {}, false, false, false);

    BOOST_TEST(database->getState() == KT_Presets::State::kReady);
    BOOST_TEST(
        storedRows(library.databaseFile()) == (std::set<StoredRow> { { "\\Local\\", "Kept", 1 } }));
    const std::vector<fs::path> aside = setAsideFiles(library);
    BOOST_REQUIRE(aside.size() == 1u);
    BOOST_TEST(ZarnTest::readFile(aside[0].string()) == original);
    BOOST_TEST(log.contains("is damaged or foreign"));
    BOOST_TEST(log.contains(aside[0].filename().string()));
}

BOOST_AUTO_TEST_CASE(AFileOfALaterVersionIsLeftAlone)
{
    // A later version's file holds marks and searches this build cannot read: it is neither set
    // aside nor rebuilt, and the library stays without a database here.
    DatabaseLibrary library("later");
    library.preset("Kept.vzp");
    makeOurs(library);
    {
        KT_Sqlite::Connection raw(library.databaseFile());
        raw.exec("PRAGMA user_version=99;");
    }
    const std::string original = ZarnTest::readFile(library.databaseFile().string());

    ZarnTest::LogCapture log;
    auto database = library.open();
    BOOST_TEST(!database->initialize(library.tagsFile(), {}, false, true, false));
    database->poll();
    BOOST_TEST(database->isFromLaterVersion());
    BOOST_TEST(database->getState() == KT_Presets::State::kNone);
    BOOST_TEST(!database->hasChangedElsewhere());
    BOOST_TEST(setAsideFiles(library).empty());
    BOOST_TEST(ZarnTest::readFile(library.databaseFile().string()) == original);
    BOOST_TEST(log.contains("was written by a later version"));
}

BOOST_AUTO_TEST_CASE(AHealthyFileIsKept)
{
    DatabaseLibrary library("healthy");
    library.preset("Pad.vzp");
    {
        auto database = library.openScanned();
        database->setFavourite(idOf(*database, "Pad.vzp"), 4);
    }
    library.preset("Unscanned.vzp");
    auto database = library.openScanned(false);
    const std::vector<PresetDescription> listed = listAll(*database);
    BOOST_REQUIRE(listed.size() == 1u);
    BOOST_TEST(listed[0].mName == "Pad");
    BOOST_TEST(listed[0].mFavourite == 4);
    BOOST_TEST(setAsideFiles(library).empty());
    BOOST_TEST(database->mainFileName() == fs::absolute(library.databaseFile()).string());

    KT_Sqlite::Connection raw(library.databaseFile());
    BOOST_TEST(raw.queryText("PRAGMA journal_mode;") == "wal");
    BOOST_TEST(raw.queryInt64("PRAGMA user_version;") == KT_Presets::Database::kSchemaVersion);
}

BOOST_AUTO_TEST_CASE(AFileThatCannotBeMadeThrows)
{
    DatabaseLibrary library("unmakeable");
    // The database's folder is a file: neither the file nor a fresh one can be made.
    writeBytes(library.root() / "db", "a file");
    BOOST_CHECK_THROW(library.open(), KT_Sqlite::Error);
}

BOOST_AUTO_TEST_CASE(SqlTextsNeverHoldOutsideTexts)
{
    DatabaseLibrary library("quotes");
    library.preset("a'b [x]/Q'uote [1].vzp", { .author = "O\\'Brien", .categories = "Warm" });
    library.preset("a'b x/Other.vzp", { .categories = "Warm" });
    library.preset("a'b [x]2/Third.vzp");

    std::vector<std::string> texts;
    KT_Sqlite::setSqlRecorder([&](const std::string& sql) { texts.push_back(sql); });
    struct RecorderOff {
        ~RecorderOff() { KT_Sqlite::setSqlRecorder(nullptr); }
    } off;

    auto database = library.openScanned();
    const path folder("\\Local\\a'b [x]");
    const std::vector<std::string> pattern = { KT_Presets::folderPattern(folder) };
    const auto listed = database->queryPresetsBound(
        KT_Presets::Database::buildFolderListQuery("", false), pattern);
    BOOST_REQUIRE(listed.size() == 1u);
    BOOST_TEST(listed[0].mName == "Q'uote [1]");
    BOOST_TEST(listed[0].mFolderPath == library.local() / "a'b [x]");
    BOOST_TEST(
        database->queryCountBound(KT_Presets::Database::buildFolderCountQuery("p.author=?", true),
            { "O'Brien", pattern[0] })
        == 1);
    BOOST_TEST(database->queryCountBound(
                   KT_Presets::Database::buildTagFolderCountQuery(kWarm, false), pattern)
        == 1);
    const std::optional<int64_t> id = database->findPresetID("q'UOTE [1]", ".vzp", folder.utf8());
    BOOST_REQUIRE(id.has_value());
    BOOST_TEST(database->getPresetDescription(*id)->mName == "Q'uote [1]");
    database->setPresetColumn(*id, 1, "Mc'Q");
    database->renamePreset(*id, "R'n [2]");
    database->moveFolderPaths(folder, path("\\Local\\c'd [y]"));
    BOOST_TEST(database->getPresetPath(*id).utf8() == "\\Local\\c'd [y]");
    database->getSavedSearches()->add("n'ame", { "it's [z]" });
    database->notifySearchesChanged(true);
    database->removeFolder(path("\\Local\\c'd [y]"));
    BOOST_TEST(!database->getPresetDescription(*id).has_value());

    BOOST_TEST(texts.size() > 20u);
    for (const std::string& sql : texts) {
        for (const char* outside : { "a'b", "[x]", "Q'uote", "uote", "Brien", "Warm", "Mc'Q", "R'n",
                 "c'd", "it's", "n'ame", "Local" })
            BOOST_TEST(sql.find(outside) == std::string::npos, outside << " in " << sql);
    }
}

BOOST_AUTO_TEST_SUITE_END()
