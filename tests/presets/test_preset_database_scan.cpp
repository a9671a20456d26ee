// The preset database's scan: which files become rows, what their meta headers give, what a
// rescan keeps, and the walk's limits (folder links, depth, unusable names, the directory cache).

#include "tests/presets/PresetDatabaseTestSupport.h"

#include "KT_Files/Presets/KT_Sqlite.h"

#include <boost/test/unit_test.hpp>

#include <map>

namespace DatabaseScanTest {

using namespace PresetDatabaseTest;

/** The cached tree as "treePath -> directory" lines, parents before children. */
void flattenCache(const KT_Presets::DirectoryCacheEntry& entry, std::vector<std::string>& out)
{
    out.push_back(entry.treePath.utf8() + " -> " + entry.directory.string());
    for (const KT_Presets::DirectoryCacheEntry& child : entry.children)
        flattenCache(child, out);
}

std::vector<std::string> childNamesOf(const KT_Presets::DirectoryCacheEntry& entry)
{
    std::vector<std::string> names;
    for (const KT_Presets::DirectoryCacheEntry& child : entry.children)
        names.push_back(child.treePath.filename().utf8());
    return names;
}

std::string base64(const std::string& bytes)
{
    static const char* const kAlphabet
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8
            | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kAlphabet[(v >> shift) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace DatabaseScanTest

using namespace DatabaseScanTest;

BOOST_AUTO_TEST_SUITE(PresetDatabaseScan)

BOOST_AUTO_TEST_CASE(ScanIndexesThePresetFormatsOnly)
{
    DatabaseLibrary library("formats");
    library.preset("Pad.vzp");
    library.preset("Pad.aupreset");
    library.preset("Sub/Lead.fxp");
    library.preset("Sub/Keys.vstpreset");
    library.preset("Bells.nksf");
    library.preset("Readme.txt");
    library.preset("Upper.VZP");
    library.preset(".Hidden.vzp");
    library.preset("NoStem/.vzp");
    writeBytes(library.user() / "Bass.vzp", presetText({}));

    auto database = library.openScanned();
    const std::set<StoredRow> expected = {
        { "\\Local\\", "Pad", 1 },
        { "\\Local\\", "Pad", 3 },
        { "\\Local\\Sub\\", "Lead", 4 },
        { "\\Local\\Sub\\", "Keys", 5 },
        { "\\User\\", "Bass", 1 },
    };
    BOOST_TEST(storedRows(library.databaseFile()) == expected);

    // Read back, every row names its file on disk.
    const std::vector<PresetDescription> listed = listAll(*database);
    BOOST_TEST(listed.size() == expected.size());
    for (const PresetDescription& description : listed) {
        const fs::path file = description.mFolderPath / (description.mName + description.mSuffix);
        BOOST_TEST(fs::is_regular_file(file), file);
        BOOST_TEST(description.mFavourite == -1);
    }
    const KT_Presets::ScanResult& scan = database->getLastScanResult();
    BOOST_TEST(scan.added == 5);
    BOOST_TEST(!scan.incomplete);
}

BOOST_AUTO_TEST_CASE(UnusableNamesAreSkippedWithALogLine)
{
    DatabaseLibrary library("names");
    library.preset("Good.vzp");
    library.preset("back\\slash/Inside.vzp");
    library.preset(std::string("Bad\xff") + ".vzp");
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    library.openScanned();
    BOOST_TEST(
        storedRows(library.databaseFile()) == (std::set<StoredRow> { { "\\Local\\", "Good", 1 } }));
    BOOST_TEST(ZarnTest::countOf(log.text(), "Preset scan: name skipped") == 2u);
}

BOOST_AUTO_TEST_CASE(MetaHeadersOfEveryFormatAreRead)
{
    DatabaseLibrary library("meta");
    const std::string header = presetText({ .author = "Ann \\'A\\' Smith",
        .description = "Line one\\nline two",
        .usage = "Mod wheel",
        .categories = "Warm; Pad:Bright, Nonsense",
        .features = "Mono",
        .character = "Dark" });
    writeBytes(library.local() / "Text.vzp", header);
    // A program file: a binary header (zero bytes, quotes) before the state text.
    static const char kProgramHead[] = "CcnK\0\0\x01\x10'FPCh'\0\0\0\x01";
    writeBytes(library.local() / "Program.fxp",
        std::string(kProgramHead, sizeof(kProgramHead) - 1) + header);
    // An AU preset: the state text base64-encoded in the property list.
    writeBytes(library.local() / "Unit.aupreset",
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>name</key><string>Unit</string>"
        "<key>data</key><data>\n"
            + base64(header) + "\n</data></dict></plist>\n");
    // An older text: "@meta" and Windows-1252 values.
    writeBytes(library.local() / "Old.vstpreset",
        std::string("/*@meta\n\nAuthor:\n'Jos\xe9'\n\nCharacter:\n'Dark'\n\n*/\n#KT=1\n"));

    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    auto database = library.openScanned();

    const std::map<int64_t, std::vector<int64_t>> fullTags = {
        { kPadGroup, { kWarm, kBright } },
        { kFeaturesGroup, { kMono } },
        { kCharacterGroup, { kDark } },
    };
    for (const char* file : { "Text.vzp", "Program.fxp", "Unit.aupreset" }) {
        BOOST_TEST_CONTEXT(file)
        {
            const PresetMetaData meta = database->getPresetMetaData(idOf(*database, file));
            BOOST_TEST(meta.author == "Ann 'A' Smith");
            // An escaped line end reads back as the pair the patch's meta texts hold.
            BOOST_TEST(meta.description == "Line one\r\nline two");
            BOOST_TEST(meta.usage == "Mod wheel");
            BOOST_TEST((meta.tags == fullTags));
        }
    }
    const PresetMetaData old = database->getPresetMetaData(idOf(*database, "Old.vstpreset"));
    BOOST_TEST(old.author == "Jos\xc3\xa9");
    BOOST_TEST(
        (old.tags == std::map<int64_t, std::vector<int64_t>> { { kCharacterGroup, { kDark } } }));
    // The unknown text is named once per file that holds it.
    BOOST_TEST(ZarnTest::countOf(log.text(), "unknown tag 'Nonsense'") == 3u);
}

BOOST_AUTO_TEST_CASE(RescanKeepsMarksAndRereadsChangedFiles)
{
    DatabaseLibrary library("rescan");
    const fs::path changed
        = library.preset("Changed.vzp", { .author = "First", .categories = "Warm" });
    library.preset("Same.vzp", { .author = "Bee", .categories = "Warm" });
    const fs::path gone = library.preset("Gone.vzp");
    auto database = library.openScanned();
    const int64_t changedID = idOf(*database, "Changed.vzp");
    const int64_t sameID = idOf(*database, "Same.vzp");
    const int64_t goneID = idOf(*database, "Gone.vzp");
    for (const int64_t id : { changedID, sameID, goneID }) {
        database->setFavourite(id, 3);
        database->addTag(id, 15000);
        database->addTag(id, kDark);
    }

    library.preset("Changed.vzp", { .author = "Second author", .categories = "Bright" });
    fs::remove(gone);
    BOOST_REQUIRE(database->startScan(false, false));

    const KT_Presets::ScanResult& scan = database->getLastScanResult();
    BOOST_TEST(scan.added == 0);
    BOOST_TEST(scan.updated == 1);
    BOOST_TEST(scan.removed == 1);
    BOOST_TEST(idOf(*database, "Changed.vzp") == changedID);
    BOOST_TEST(database->getPresetMetaData(changedID).author == "Second author");
    // A changed file keeps its mark; the rest of its tags come from its header again.
    BOOST_TEST(
        storedTags(library.databaseFile(), changedID) == (std::vector<int64_t> { 3, kBright }));
    BOOST_TEST(storedTags(library.databaseFile(), sameID)
        == (std::vector<int64_t> { 3, 15000, kWarm, kDark }));
    BOOST_TEST(storedTags(library.databaseFile(), goneID).empty());
    BOOST_TEST(!database->getPresetDescription(goneID).has_value());
    BOOST_TEST(database->getPresetDescription(changedID)->mFavourite == 3);
}

BOOST_AUTO_TEST_CASE(AnUnreachableFolderKeepsItsRows)
{
    DatabaseLibrary library("unreachable");
    library.preset("Here.vzp");
    writeBytes(library.user() / "Away.vzp", presetText({}));
    auto database = library.openScanned();
    const int64_t away = idOf(*database, "Away.vzp");
    database->setFavourite(away, 2);

    // The user folder is gone for a while (an unmounted drive): its presets and marks stay.
    fs::rename(library.user(), library.root() / "User-elsewhere");
    fs::remove(library.local() / "Here.vzp");
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    BOOST_REQUIRE(database->startScan(false, false));
    BOOST_TEST(
        log.contains("Warning: Can't access directory: " + library.user().string() + " error: "));
    BOOST_TEST(database->getLastScanResult().incomplete);
    BOOST_TEST(database->getLastScanResult().removed == 1);
    BOOST_TEST(
        storedRows(library.databaseFile()) == (std::set<StoredRow> { { "\\User\\", "Away", 1 } }));
    BOOST_TEST(storedTags(library.databaseFile(), away) == std::vector<int64_t> { 2 });
}

BOOST_AUTO_TEST_CASE(FolderLinksAreNotFollowed)
{
    DatabaseLibrary library("links");
    library.preset("Loop/Inner.vzp");
    fs::create_directory_symlink(library.local(), library.local() / "Loop" / "Back");
    fs::create_directory_symlink(library.root(), library.local() / "Outside");
    fs::create_symlink(library.local() / "Loop" / "Inner.vzp", library.local() / "Linked.vzp");
    fs::create_symlink(library.local() / "Missing.vzp", library.local() / "Dangling.vzp");

    auto database = library.openScanned();
    const std::set<StoredRow> expected = {
        { "\\Local\\Loop\\", "Inner", 1 },
        { "\\Local\\", "Linked", 1 },
    };
    BOOST_TEST(storedRows(library.databaseFile()) == expected);
    BOOST_REQUIRE(database->hasDirectoryCache());
    const KT_Presets::DirectoryCacheEntry& local = database->getDirectoryCache().at(0);
    BOOST_TEST(childNamesOf(local) == (std::vector<std::string> { "Loop" }));
    BOOST_TEST(local.children.at(0).children.empty());
}

BOOST_AUTO_TEST_CASE(DirectoryCacheIsSortedAndReadBackFromTheFile)
{
    DatabaseLibrary library("cache");
    for (const char* folder : { "beta", "Alpha", "gamma", "Zeta/inner", "alpha2", ".hidden" })
        fs::create_directories(library.local() / folder);
    fs::create_directories(library.user() / "Mine");

    std::vector<std::string> scanned;
    {
        auto database = library.openScanned();
        const std::vector<KT_Presets::DirectoryCacheEntry>& cache = database->getDirectoryCache();
        BOOST_REQUIRE(cache.size() == 2u);
        BOOST_TEST(cache[0].treePath.utf8() == "\\Local");
        BOOST_TEST(cache[1].treePath.utf8() == "\\User");
        BOOST_TEST(childNamesOf(cache[0])
            == (std::vector<std::string> { "Alpha", "alpha2", "beta", "gamma", "Zeta" }));
        BOOST_TEST(cache[0].children.back().children.at(0).directory
            == library.local() / "Zeta" / "inner");
        BOOST_TEST(childNamesOf(cache[1]) == (std::vector<std::string> { "Mine" }));
        for (const auto& entry : cache)
            flattenCache(entry, scanned);
    }
    // A later start without a scan takes the cache from the file.
    auto reopened = library.openScanned(false);
    BOOST_REQUIRE(reopened->hasDirectoryCache());
    std::vector<std::string> loaded;
    for (const auto& entry : reopened->getDirectoryCache())
        flattenCache(entry, loaded);
    BOOST_TEST(loaded == scanned);

    // A folder made later appears after a refresh, without a scan.
    fs::create_directories(library.local() / "Delta");
    reopened->refreshDirectoryCache();
    BOOST_TEST(childNamesOf(reopened->getDirectoryCache().at(0))
        == (std::vector<std::string> { "Alpha", "alpha2", "beta", "Delta", "gamma", "Zeta" }));
}

BOOST_AUTO_TEST_CASE(ScanDepthIsCapped)
{
    DatabaseLibrary library("depth");
    std::string folder;
    for (int depth = 1; depth <= KT_Presets::Database::kMaxScanDepth + 1; ++depth) {
        folder += "d" + std::to_string(depth) + "/";
        library.preset(folder + "At" + std::to_string(depth) + ".vzp");
    }
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    auto database = library.openScanned();
    std::set<std::string> names;
    for (const auto& [key, name, format] : storedRows(library.databaseFile()))
        names.insert(name);
    const int deepest = KT_Presets::Database::kMaxScanDepth;
    BOOST_TEST(names.size() == size_t(deepest));
    BOOST_TEST(names.count("At" + std::to_string(deepest)) == 1u);
    BOOST_TEST(names.count("At" + std::to_string(deepest + 1)) == 0u);
    BOOST_TEST(log.contains("Preset scan: too deep skipped"));
    BOOST_TEST(database->getLastScanResult().incomplete);
}

BOOST_AUTO_TEST_CASE(AnInterruptedScanIsResumed)
{
    DatabaseLibrary library("resume");
    library.preset("Before.vzp");
    library.openScanned();
    library.preset("After.vzp");
    {
        // As if a scan had started and the process had ended before it finished.
        KT_Sqlite::Connection raw(library.databaseFile());
        raw.exec("UPDATE status SET value = value + 1 WHERE key = 'scanStarted';");
    }
    auto database = library.openScanned(false);
    BOOST_TEST(storedRows(library.databaseFile())
        == (std::set<StoredRow> { { "\\Local\\", "Before", 1 }, { "\\Local\\", "After", 1 } }));
    BOOST_TEST(!database->resumeInterruptedScan(false, false));

    // Without the interruption, a start without a scan leaves new files out.
    library.preset("Later.vzp");
    auto again = library.openScanned(false);
    BOOST_TEST(storedRows(library.databaseFile()).size() == 2u);
    BOOST_TEST(again->startScan(false, false));
    BOOST_TEST(storedRows(library.databaseFile()).size() == 3u);
}

BOOST_AUTO_TEST_SUITE_END()
