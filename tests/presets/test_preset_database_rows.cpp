// The preset database's rows: how stored rows map to disk (and which are dropped), the favourite
// marks, the folder and tag queries, and the record operations the lists use.

#include "tests/presets/PresetDatabaseTestSupport.h"

#include "KT_Files/Presets/KT_Sqlite.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <array>

namespace DatabaseRowsTest {

using namespace PresetDatabaseTest;
namespace bdata = boost::unit_test::data;

int64_t insertRow(
    const fs::path& databaseFile, const std::string& key, const std::string& name, int64_t format)
{
    KT_Sqlite::Connection raw(databaseFile);
    KT_Sqlite::Statement insert
        = raw.prepare("INSERT INTO presets (name, path, format) VALUES (?, ?, ?);");
    insert.bind(1, name);
    insert.bind(2, key);
    insert.bind(3, format);
    insert.step();
    return raw.lastInsertId();
}

void insertTag(const fs::path& databaseFile, int64_t presetID, int64_t tagID)
{
    KT_Sqlite::Connection raw(databaseFile);
    KT_Sqlite::Statement insert
        = raw.prepare("INSERT INTO tagMap (presetID, tagID) VALUES (?, ?);");
    insert.bind(1, presetID);
    insert.bind(2, tagID);
    insert.step();
}

std::vector<std::string> listedNames(const std::vector<PresetDescription>& presets)
{
    std::vector<std::string> names;
    for (const PresetDescription& description : presets)
        names.push_back(description.mName + description.mSuffix);
    return names;
}

struct StoredRowCase {
    const char* key;
    const char* name;
    int64_t format;
};

std::ostream& operator<<(std::ostream& out, const StoredRowCase& c)
{
    return out << "'" << c.key << "' '" << c.name << "' " << c.format;
}

/** Rows another program (or a damaged file) may hold: none of them may reach the disk. */
const StoredRowCase kUnmappableRows[] = {
    { "\\Local\\..\\", "Up", 1 },
    { "\\Local\\.\\", "Dot", 1 },
    { "\\Local\\Sub\\..\\..\\", "Twice", 1 },
    { "\\Local\\\\x\\", "EmptySegment", 1 },
    { "\\Other\\", "Elsewhere", 1 },
    { "\\Localx\\", "NearlyLocal", 1 },
    { "\\", "AtTheRoot", 1 },
    { "", "NoPath", 1 },
    { "\\Local\\", "../Escape", 1 },
    { "\\Local\\", "..", 1 },
    { "\\Local\\", "", 1 },
    { "\\Local\\", "Unknown", 9 },
    { "\\Local\\", "Zero", 0 },
    { "\\Local\\", "Negative", -1 },
};

struct MarkCase {
    std::optional<int64_t> tagID;
    int32_t mark;
    bool logged;
};

std::ostream& operator<<(std::ostream& out, const MarkCase& c)
{
    return out << (c.tagID ? std::to_string(*c.tagID) : "none") << " -> " << c.mark;
}

const MarkCase kMarks[] = {
    { std::nullopt, -1, false },
    { 0, 0, false },
    { 3, 3, false },
    { 98, 98, false },
    { 99, 98, true },
    { 9999, 98, true },
    { -5, -1, true },
};

struct TreePathCase {
    const char* treePath;
    const char* disk; // relative to the library's root; null: no directory
};

std::ostream& operator<<(std::ostream& out, const TreePathCase& c)
{
    return out << c.treePath;
}

const TreePathCase kTreePaths[] = {
    { "\\Local", "Local" },
    { "\\Local\\A\\B", "Local/A/B" },
    { "\\User\\x y", "User/x y" },
    { "\\Local\\..\\x", nullptr },
    { "\\Local\\.", nullptr },
    { "\\Local\\\\x", nullptr },
    { "\\Localx", nullptr },
    { "\\Other\\x", nullptr },
    { "\\", nullptr },
    { "", nullptr },
};

/** Three presets written below Local and scanned, with their ids in the order of the files. */
struct ThreeScannedPresets {
    ThreeScannedPresets(const std::string& label, const std::array<const char*, 3>& files)
        : library(label)
    {
        for (const char* file : files)
            library.preset(file);
        database = library.openScanned();
        for (size_t i = 0; i < files.size(); ++i)
            ids[i] = idOf(*database, fs::path(files[i]).filename().string());
    }

    DatabaseLibrary library;
    std::unique_ptr<KT_Presets::Database> database;
    std::array<int64_t, 3> ids {};
};

} // namespace DatabaseRowsTest

using namespace DatabaseRowsTest;

BOOST_AUTO_TEST_SUITE(PresetDatabaseRows)

BOOST_DATA_TEST_CASE(RowsThatDoNotMapToDiskAreDropped, bdata::make(kUnmappableRows), row)
{
    DatabaseLibrary library("unmappable");
    auto database = library.openScanned();
    insertRow(library.databaseFile(), "\\Local\\Sub\\", "Fine", 1);
    const int64_t bad = insertRow(library.databaseFile(), row.key, row.name, row.format);

    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    const std::vector<PresetDescription> listed = listAll(*database);
    BOOST_REQUIRE(listed.size() == 1u);
    BOOST_TEST(listed[0].mName == "Fine");
    BOOST_TEST(listed[0].mFolderPath == library.local() / "Sub");
    BOOST_TEST(!database->getPresetDescription(bad).has_value());
    BOOST_TEST(log.contains("Preset database: row " + std::to_string(bad) + " dropped"));
}

BOOST_DATA_TEST_CASE(MarksAreClampedWhenRead, bdata::make(kMarks), c)
{
    DatabaseLibrary library("marks");
    auto database = library.openScanned();
    const int64_t id = insertRow(library.databaseFile(), "\\Local\\", "Marked", 1);
    if (c.tagID)
        insertTag(library.databaseFile(), id, *c.tagID);

    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    const std::vector<PresetDescription> listed = listAll(*database);
    BOOST_REQUIRE(listed.size() == 1u);
    BOOST_TEST(listed[0].mFavourite == c.mark);
    BOOST_TEST(database->getPresetDescription(id)->mFavourite == c.mark);
    BOOST_TEST(log.contains("clamped") == c.logged);
}

BOOST_DATA_TEST_CASE(TreePathsMapToDiskBelowTheRootsOnly, bdata::make(kTreePaths), c)
{
    DatabaseLibrary library("map");
    auto database = library.open();
    const fs::path disk = database->mapTreePathToDisk(path(c.treePath));
    if (c.disk == nullptr) {
        BOOST_TEST(disk.empty(), disk);
    } else {
        BOOST_TEST(disk == library.root() / c.disk);
        // And back again.
        const std::optional<path> tree = database->mapDiskToTreePath(disk);
        BOOST_REQUIRE(tree.has_value());
        BOOST_TEST(tree->utf8() == path(c.treePath).utf8());
    }
}

BOOST_AUTO_TEST_CASE(DirectoriesOutsideTheRootsHaveNoTreePath)
{
    DatabaseLibrary library("outside");
    auto database = library.open();
    BOOST_TEST(!database->mapDiskToTreePath(library.root()).has_value());
    BOOST_TEST(!database->mapDiskToTreePath(library.root() / "Localx").has_value());
    BOOST_TEST(!database->mapDiskToTreePath(library.local() / ".." / "User2").has_value());
    BOOST_TEST(
        database->mapDiskToTreePath(library.local() / "a" / "." / "b")->utf8() == "\\Local\\a\\b");
}

BOOST_AUTO_TEST_CASE(QueryTextsBindThePathAndPasteNumbersOnly)
{
    using KT_Presets::Database;
    const std::string junk
        = " AND p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=0)";
    const std::string listHead
        = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM "
          "main.presets p LEFT JOIN main.tagMap m ON m.presetID = p.presetID ";
    const std::pair<std::string, std::string> cases[] = {
        { Database::buildFolderCountQuery("", true),
            "SELECT COUNT(*) FROM main.presets p LEFT JOIN main.tagMap m ON m.presetID = "
            "p.presetID  AND m.tagID < 10000 WHERE p.path GLOB ?;" },
        { Database::buildFolderCountQuery("p.author=?", false),
            "SELECT COUNT(*) FROM main.presets p LEFT JOIN main.tagMap m ON m.presetID = "
            "p.presetID  AND m.tagID < 10000 WHERE p.author=? AND p.path GLOB ?"
                + junk + ";" },
        { Database::buildFolderListQuery("", false),
            listHead + " AND m.tagID < 10000 WHERE p.path GLOB ?" + junk
                + " ORDER BY p.name COLLATE NOCASE;" },
        { Database::buildTagFolderCountQuery(20001, true),
            "SELECT COUNT(p.presetID) FROM main.presets p WHERE p.path GLOB ? AND p.presetID IN "
            "(SELECT m.presetID FROM main.tagMap m WHERE m.tagID=20001);" },
        { Database::buildTagFolderCountQuery(7, false),
            "SELECT COUNT(p.presetID) FROM main.presets p WHERE p.path GLOB ? AND p.presetID IN "
            "(SELECT m.presetID FROM main.tagMap m WHERE m.tagID=7)"
                + junk + ";" },
        { Database::buildTagFolderListQuery(30000, true),
            listHead
                + "AND m.tagID < 10000 WHERE p.path GLOB ? AND p.presetID IN (SELECT "
                  "m.presetID FROM main.tagMap m WHERE m.tagID=30000) ORDER BY p.name "
                  "COLLATE NOCASE;" },
        { Database::buildTagFolderListQuery(30000, false),
            listHead
                + "AND m.tagID < 10000 WHERE p.path GLOB ? AND p.presetID IN (SELECT "
                  "m.presetID FROM main.tagMap m WHERE m.tagID=30000)"
                + junk + " ORDER BY p.name COLLATE NOCASE;" },
    };
    for (const auto& [built, expected] : cases)
        BOOST_TEST(built == expected);
}

BOOST_AUTO_TEST_CASE(FolderAndTagQueriesCountAndList)
{
    DatabaseLibrary library("queries");
    library.preset("Pad/A.vzp");
    library.preset("Pad/b.vzp");
    library.preset("Pad/Sub/D.fxp", { .categories = "Warm" });
    library.preset("Pads/C.vzp", { .categories = "Warm" });
    auto database = library.openScanned();
    database->setFavourite(idOf(*database, "A.vzp"), 2);
    database->setFavourite(idOf(*database, "b.vzp"), 0);

    using KT_Presets::Database;
    const std::vector<std::string> pad = { KT_Presets::folderPattern(path("\\Local\\Pad")) };
    struct Case {
        bool showJunk;
        std::vector<std::string> names;
    };
    for (const Case& c :
        { Case { true, { "A.vzp", "b.vzp", "D.fxp" } }, Case { false, { "A.vzp", "D.fxp" } } }) {
        BOOST_TEST_CONTEXT("show junk " << c.showJunk)
        {
            const auto listed
                = database->queryPresetsBound(Database::buildFolderListQuery("", c.showJunk), pad);
            BOOST_TEST(listedNames(listed) == c.names);
            BOOST_TEST(
                database->queryCountBound(Database::buildFolderCountQuery("", c.showJunk), pad)
                == int64_t(c.names.size()));
        }
    }
    const auto listed = database->queryPresetsBound(Database::buildFolderListQuery("", true), pad);
    BOOST_TEST(listed.at(0).mFavourite == 2);
    BOOST_TEST(listed.at(1).mFavourite == 0);
    BOOST_TEST(listed.at(2).mFavourite == -1);
    BOOST_TEST(listed.at(2).mTreePath.utf8() == "\\Local\\Pad\\Sub");

    // "Pads" is a sibling, not a sub-folder, of "Pad".
    BOOST_TEST(
        database->queryCountBound(Database::buildTagFolderCountQuery(kWarm, true), pad) == 1);
    BOOST_TEST(
        listedNames(database->queryPresetsBound(Database::buildTagFolderListQuery(kWarm, true),
            { KT_Presets::folderPattern(path("\\Local")) }))
        == (std::vector<std::string> { "C.vzp", "D.fxp" }));
    BOOST_TEST(
        database->queryStringsBound("SELECT DISTINCT p.name FROM presets p WHERE p.path GLOB "
                                    "? ORDER BY p.name COLLATE NOCASE;",
            pad)
        == (std::vector<std::string> { "A", "b", "D" }));
    // The bound values must fill the statement's placeholders exactly.
    BOOST_CHECK_EXCEPTION(database->queryCountBound(Database::buildFolderCountQuery("", true), {}),
        const char*, assertFailure("statement.getParameterCount() == int(params.size())"));
}

BOOST_AUTO_TEST_CASE(PresetsAreFoundByNameSuffixAndFolder)
{
    DatabaseLibrary library("find");
    library.preset("Pad.vzp");
    library.preset("Sub/Pad.vzp");
    library.preset("Sub/Pad.fxp");
    auto database = library.openScanned();
    const int64_t top = *database->findPresetID("pad", ".vzp", "\\Local");
    const int64_t sub = *database->findPresetID("PAD", ".vzp", "\\Local\\Sub");
    BOOST_TEST(top != sub);
    BOOST_TEST(database->getPresetPath(sub).utf8() == "\\Local\\Sub");
    BOOST_TEST(database->findPresetID("Pad", ".fxp", "\\Local\\Sub").has_value());
    BOOST_TEST(!database->findPresetID("Pad", ".fxp", "\\Local").has_value());
    BOOST_TEST(!database->findPresetID("Pad", ".nksf", "\\Local").has_value());
    BOOST_TEST(!database->findPresetID("Pads", ".vzp", "\\Local").has_value());
    const std::vector<int64_t> both = database->findPresets("pAd", ".vzp");
    BOOST_TEST(both.size() == 2u);
    BOOST_TEST(std::is_sorted(both.begin(), both.end()));
}

BOOST_AUTO_TEST_CASE(NewPresetsAreAddedFromTheirFiles)
{
    DatabaseLibrary library("add");
    auto database = library.openScanned();
    library.preset("Saved/Fresh.vzp", { .author = "Saver", .features = "Mono" });
    const std::optional<int64_t> fresh
        = database->addNewPreset(path("\\Local\\Saved"), "Fresh", ".vzp");
    BOOST_REQUIRE(fresh.has_value());
    BOOST_TEST(database->getPresetMetaData(*fresh).author == "Saver");
    BOOST_TEST(storedTags(library.databaseFile(), *fresh) == (std::vector<int64_t> { kMono }));
    // Adding the same file again finds its record.
    BOOST_TEST((database->addPreset(library.local() / "Saved" / "Fresh.vzp") == fresh));

    const std::optional<int64_t> notYet = database->addNewPreset(path("\\User"), "Later", ".fxp");
    BOOST_REQUIRE(notYet.has_value());
    BOOST_TEST(database->getPresetDescription(*notYet)->mFolderPath == library.user());

    BOOST_TEST(!database->addNewPreset(path("\\Other"), "X", ".vzp").has_value());
    BOOST_TEST(!database->addNewPreset(path("\\Local"), "X", ".nksf").has_value());
    BOOST_TEST(!database->addNewPreset(path("\\Local"), "../X", ".vzp").has_value());
    writeBytes(library.root() / "Outside.vzp", presetText({}));
    BOOST_TEST(!database->addPreset(library.root() / "Outside.vzp").has_value());

    // A file read again keeps its record and mark.
    database->setFavourite(*fresh, 5);
    library.preset("Saved/Fresh.vzp", { .author = "Editor" });
    BOOST_TEST((database->updatePreset(*fresh, library.local() / "Saved" / "Fresh.vzp") == fresh));
    BOOST_TEST(database->getPresetMetaData(*fresh).author == "Editor");
    BOOST_TEST(storedTags(library.databaseFile(), *fresh) == (std::vector<int64_t> { 5 }));
}

BOOST_AUTO_TEST_CASE(FolderPathsMoveAndFoldersAreRemoved)
{
    const ThreeScannedPresets scanned("move", { "Pad/A.vzp", "Pad/Sub/B.vzp", "Padding/C.vzp" });
    const auto& database = scanned.database;
    const auto [a, b, c] = scanned.ids;

    database->moveFolderPaths(path("\\Local\\Pad"), path("\\Local\\Moved"));
    BOOST_TEST(database->getPresetPath(a).utf8() == "\\Local\\Moved");
    BOOST_TEST(database->getPresetPath(b).utf8() == "\\Local\\Moved\\Sub");
    BOOST_TEST(database->getPresetPath(c).utf8() == "\\Local\\Padding");

    database->setPresetPath(c, path("\\User"));
    BOOST_TEST(database->getPresetPath(c).utf8() == "\\User");

    database->addTag(b, kWarm);
    database->removeFolder(path("\\Local\\Moved"));
    BOOST_TEST(!database->getPresetDescription(a).has_value());
    BOOST_TEST(!database->getPresetDescription(b).has_value());
    BOOST_TEST(storedTags(scanned.library.databaseFile(), b).empty());
    BOOST_TEST(database->getPresetDescription(c).has_value());
    BOOST_TEST(database->getPresetPath(a).empty());
}

BOOST_AUTO_TEST_CASE(MarksAndTagsOfARecord)
{
    const ThreeScannedPresets scanned("tags", { "One.vzp", "Two.vzp", "Three.vzp" });
    const auto& database = scanned.database;
    const auto [one, two, three] = scanned.ids;
    const fs::path file = scanned.library.databaseFile();

    database->setFavourite(one, 4);
    database->setFavourite(one, 7);
    BOOST_TEST(storedTags(file, one) == (std::vector<int64_t> { 7 }));
    database->addTag(one, kWarm);
    database->addTag(one, kWarm);
    database->addTag(one, kBright);
    database->addTag(one, kDark);
    BOOST_TEST(storedTags(file, one) == (std::vector<int64_t> { 7, kWarm, kBright, kDark }));
    database->removeTagRange(one, 20000, 29999);
    BOOST_TEST(storedTags(file, one) == (std::vector<int64_t> { 7, kDark }));
    database->removeTag(one, kDark);
    BOOST_TEST(storedTags(file, one) == (std::vector<int64_t> { 7 }));

    database->setFavourite(two, 0);
    database->copyFavourite(one, two);
    BOOST_TEST(storedTags(file, two) == (std::vector<int64_t> { 7 }));
    // Nothing to copy from a preset without a mark.
    database->copyFavourite(three, two);
    BOOST_TEST(storedTags(file, two) == (std::vector<int64_t> { 7 }));
    database->setFavourite(two, -1);
    BOOST_TEST(storedTags(file, two).empty());

    database->addTag(three, kMono);
    database->addTag(three, kWarm);
    const PresetMetaData meta = database->getPresetMetaData(three);
    BOOST_TEST((meta.tags
        == std::map<int64_t, std::vector<int64_t>> {
            { kPadGroup, { kWarm } }, { kFeaturesGroup, { kMono } } }));

    // Removing a record: all its tags, or with onlyUserTags those from 10000 on.
    database->addTag(one, 15000);
    database->addTag(two, 15000);
    database->setFavourite(two, 2);
    database->removePreset(one, false);
    database->removePreset(two, true);
    BOOST_TEST(storedTags(file, one).empty());
    BOOST_TEST(storedTags(file, two) == (std::vector<int64_t> { 2 }));
    BOOST_TEST(!database->getPresetDescription(one).has_value());
    BOOST_TEST(!database->getPresetDescription(two).has_value());

    BOOST_CHECK_EXCEPTION(database->addTag(0, kWarm), const char*, assertFailure("presetID > 0"));
}

BOOST_AUTO_TEST_CASE(PresetColumnsAreSetByNumber)
{
    DatabaseLibrary library("columns");
    library.preset("Col.vzp");
    auto database = library.openScanned();
    const int64_t id = idOf(*database, "Col.vzp");
    database->setPresetColumn(id, 1, "An author");
    database->setPresetColumn(id, 2, "A description");
    database->setPresetColumn(id, 3, "A usage");
    const PresetMetaData meta = database->getPresetMetaData(id);
    BOOST_TEST(meta.author == "An author");
    BOOST_TEST(meta.description == "A description");
    BOOST_TEST(meta.usage == "A usage");
    database->setPresetColumn(id, 4, "Renamed");
    BOOST_TEST(database->getPresetDescription(id)->mName == "Renamed");
    database->renamePreset(id, "Again");
    BOOST_TEST(database->getPresetDescription(id)->mName == "Again");
    for (const int32_t column : { 0, 5 })
        BOOST_CHECK_EXCEPTION(
            database->setPresetColumn(id, column, "x"), const char*, assertFailure("false"));
}

BOOST_AUTO_TEST_SUITE_END()
