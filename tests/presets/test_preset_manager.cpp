// The preset manager: the naming functions, the SQLite log hook, and the folder trees it builds
// for the main list and the module lists.
#include "KT_Files/Presets/KT_PresetManager.h"

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "tests/presets/PresetListTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ManagerTest {

using namespace PresetListTest;

struct FormatCase {
    const char* text;
    int32_t format;
};

const FormatCase kFormatCases[] = {
    { ".vzp", 1 },
    { ".aupreset", 3 },
    { ".fxp", 4 },
    { ".vstpreset", 5 },
    { "fxp", 4 },
    { "vstpreset", 5 },
    { "/presets/Lead.fxp", 4 },
    { "Pad.aupreset", 3 },
    { ".nksf", 0 },
    { "nksf", 0 },
    { "/presets/Bells.nksf", 0 },
    { ".FXP", 0 },
    { "Pad.VZP", 0 },
    { ".tun", 0 },
    { "", 0 },
    { "Pad", 0 },
};

struct KindCase {
    int32_t kind;
    const char* file;
    bool accepted;
};

const KindCase kKindCases[] = {
    { 0, "Pad.vzp", true },
    { 0, "Pad.aupreset", true },
    { 0, "Pad.fxp", true },
    { 0, "Pad.vstpreset", true },
    { 0, "Pad.nksf", true },
    { 0, "Pad.tun", false },
    { 0, "Pad.VZP", false },
    { 1, "Pad.fxp", true },
    { 1, "Pad.txt", false },
    { 2, "Osc.vzp", true },
    { 2, "Osc.fxp", false },
    { 2, "Osc.nksf", false },
    { 4, "Just.tun", true },
    { 4, "Just.vzp", false },
    { 3, "Pad.vzp", false },
    { 5, "Pad.vzp", false },
    { -1, "Pad.vzp", false },
    { 0, "vzp", false },
};

struct FolderNameCase {
    const char* module;
    const char* base;
    const char* folder;
};

const FolderNameCase kFolderNameCases[] = {
    { "Amp Envelope/3", "Amp Envelope", "Envelope" },
    { "Mod Envelope", "Mod Envelope", "Envelope" },
    { "Amp Envelope 2", "Amp Envelope 2", "Envelope" },
    { "LFO 2", "LFO 2", "LFO" },
    { "Filter1/Cutoff", "Filter1", "Filter" },
    { "Osc 1 2 ", "Osc 1 2 ", "Osc" },
    { "123", "123", "123" },
    { "12 3/x", "12 3", "12 3" },
    { "Presets", "Presets", "Presets" },
    { "/Lead", "", "" },
    { "Chorus", "Chorus", "Chorus" },
};

std::vector<std::string> rootChildNames(const ModulePresetList& list)
{
    return namesOf(list.getRootFolder()->getChildren());
}

PresetFolder* childNamed(PresetFolder* parent, const std::string& name)
{
    for (PresetFolder* child : parent->getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

} // namespace ManagerTest

BOOST_AUTO_TEST_SUITE(PresetManagerNaming)

using namespace ManagerTest;

BOOST_AUTO_TEST_CASE(FormatIdsOfSuffixesAndPaths)
{
    for (const FormatCase& c : kFormatCases) {
        BOOST_TEST_CONTEXT("text '" << c.text << "'")
        BOOST_TEST(getPresetFormat(c.text) == c.format);
    }
}

BOOST_AUTO_TEST_CASE(FormatSuffixesRoundTripAndRefuseUnknownIds)
{
    const std::vector<std::pair<int32_t, std::string>> suffixes
        = { { 1, ".vzp" }, { 2, ".nksf" }, { 3, ".aupreset" }, { 4, ".fxp" }, { 5, ".vstpreset" } };
    for (const auto& [format, suffix] : suffixes) {
        BOOST_TEST_CONTEXT("format " << format)
        {
            BOOST_TEST(getPresetFormatSuffix(format) == suffix);
            // Every indexed format reads back as itself; the sound files are never indexed.
            BOOST_TEST(getPresetFormat(suffix) == (format == 2 ? 0 : format));
        }
    }
    for (const int32_t format : { 0, 6, -1 })
        BOOST_CHECK_EXCEPTION(getPresetFormatSuffix(format), const char*, failsAssert("false"));
}

BOOST_AUTO_TEST_CASE(ModuleKindsAcceptTheirFiles)
{
    for (const KindCase& c : kKindCases) {
        BOOST_TEST_CONTEXT("kind " << c.kind << " file " << c.file)
        BOOST_TEST(isPresetFileForModuleKind(c.kind, c.file) == c.accepted);
    }
}

BOOST_AUTO_TEST_CASE(ModuleFolderNames)
{
    for (const FolderNameCase& c : kFolderNameCases) {
        BOOST_TEST_CONTEXT("module '" << c.module << "'")
        {
            BOOST_TEST(getBaseModuleName(c.module) == c.base);
            BOOST_TEST(getModulePresetFolderName(c.module) == c.folder);
        }
    }
}

BOOST_AUTO_TEST_CASE(SqliteMessagesReachTheLogButTheRoutineNotices)
{
    KT_PresetManager::getInstance();
    BOOST_TEST(KT_PresetManager::getLogHookResult() == SQLITE_OK);
    ZarnTest::LogCapture log;
    // Through SQLite itself, so that the hook's installation is checked too.
    sqlite3_log(SQLITE_ERROR, "probe %d", 17);
    sqlite3_log(283, "recovered frames probe");
    sqlite3_log(284, "automatic index probe");
    sqlite3_log(SQLITE_WARNING, "warning probe");
    BOOST_TEST(log.contains("sqlite log: (1) probe 17"));
    BOOST_TEST(log.contains("sqlite log: (28) warning probe"));
    BOOST_TEST(!log.contains("recovered frames probe"));
    BOOST_TEST(!log.contains("automatic index probe"));
}

BOOST_AUTO_TEST_CASE(OlderDatabaseFileIsRenamedOnlyWhenTheNewOneIsMissing)
{
    const fs::path folder = fs::path(ZarnTest::home()) / "manager-rename";
    fs::remove_all(folder);
    writeText(folder / "Old_Presets.db", "old database");
    writeText(folder / "Old_Presets.db-wal", "old log");
    const KT_PresetManager::DatabaseFiles files
        = KT_PresetManager::makeDatabaseFiles(folder, "/data", "Old", "Presets");
    BOOST_TEST(files.database == folder / "Old_Presets.presetsdb");
    BOOST_TEST(files.tags == fs::path("/data/Old_Presets.tags"));
    BOOST_TEST(files.nksMap == fs::path("/data/Old.nksmap"));
    BOOST_TEST(ZarnTest::readFile((folder / "Old_Presets.presetsdb").string()) == "old database");
    BOOST_TEST(ZarnTest::readFile((folder / "Old_Presets.presetsdb-wal").string()) == "old log");
    BOOST_TEST(!fs::exists(folder / "Old_Presets.db"));

    // With both present the new file is kept and the old one left alone.
    writeText(folder / "Old_Presets.db", "older still");
    KT_PresetManager::makeDatabaseFiles(folder, "/data", "Old", "Presets");
    BOOST_TEST(ZarnTest::readFile((folder / "Old_Presets.presetsdb").string()) == "old database");
    BOOST_TEST(ZarnTest::readFile((folder / "Old_Presets.db").string()) == "older still");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PresetManagerTrees)

using namespace ManagerTest;

BOOST_AUTO_TEST_CASE(CreatingAListChecksHostAndName)
{
    Library library;
    KT_PresetManager& manager = KT_PresetManager::getInstance();
    BOOST_CHECK_EXCEPTION(
        manager.createModulePresetList(nullptr, "Presets", 0), const char*, failsAssert("inHost"));
    BOOST_CHECK_EXCEPTION(manager.createModulePresetList(library.host.get(), "", 0), const char*,
        failsAssert("!inModuleName.empty()"));
}

BOOST_AUTO_TEST_CASE(MainTreeHasItsFoldersInOrder)
{
    struct TreeCase {
        const char* label;
        const char* tags;
        bool duplicateNames;
        std::vector<std::string> rootChildren;
        std::vector<std::string> tagsChildren;
    };
    const std::vector<TreeCase> cases = {
        { "all groups", kFullTags, false,
            { "Local", "User", "Search History", "Saved Searches", "Favourites", "Junk", "Tags",
                "Author" },
            { "Categories", "Feature List", "Character List", "Untagged" } },
        { "duplicate names on", kFullTags, true,
            { "Local", "User", "Search History", "Saved Searches", "Favourites", "Junk", "Tags",
                "Author", "Duplicate Names" },
            { "Categories", "Feature List", "Character List", "Untagged" } },
        { "favourites only", kFavouritesOnlyTags, false,
            { "Local", "User", "Search History", "Saved Searches", "Favourites", "Junk", "Author" },
            {} },
        { "no categories", kNoCategoriesTags, false,
            { "Local", "User", "Search History", "Saved Searches", "Favourites", "Junk", "Tags",
                "Author" },
            { "Feature List", "Character List", "Untagged" } },
    };
    for (const TreeCase& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            Library library(c.tags);
            if (c.duplicateNames)
                library.host->getPreferences()->setPreferenceValue(
                    "PresetBrowser", "Duplicate Names Folder", "YES", 0, 1, nullptr, false, false);
            std::unique_ptr<ModulePresetList> list = library.makeList("Presets");
            BOOST_TEST(rootChildNames(*list) == c.rootChildren, boost::test_tools::per_element());
            PresetFolder* tags = childNamed(list->getRootFolder(), "Tags");
            BOOST_TEST((tags != nullptr) == !c.tagsChildren.empty());
            if (tags != nullptr)
                BOOST_TEST(namesOf(tags->getChildren()) == c.tagsChildren,
                    boost::test_tools::per_element());
            // Favourite marks 1..4 of the five favourite tags (mark 0 is the Junk folder).
            PresetFolder* favourites = childNamed(list->getRootFolder(), "Favourites");
            BOOST_REQUIRE(favourites != nullptr);
            BOOST_TEST(namesOf(favourites->getChildren())
                    == std::vector<std::string>(
                        { "Favourite 1", "Favourite 2", "Favourite 3", "Favourite 4" }),
                boost::test_tools::per_element());
            // Only the root is open; every folder starts closed and the level opens the top.
            BOOST_TEST(list->getRootFolder()->isOpen());
            BOOST_TEST(list->getAttachedDatabase() != nullptr);
            BOOST_TEST(list->getPluginName() == library.subProduct());
        }
    }
}

BOOST_AUTO_TEST_CASE(CategoriesShowTheirSubGroups)
{
    Library library(kFullTags);
    std::unique_ptr<ModulePresetList> list = library.makeList("Presets");
    PresetFolder* tags = childNamed(list->getRootFolder(), "Tags");
    BOOST_REQUIRE(tags != nullptr);
    PresetFolder* categories = childNamed(tags, "Categories");
    BOOST_REQUIRE(categories != nullptr);
    BOOST_TEST(namesOf(categories->getChildren()) == std::vector<std::string>({ "Pad" }),
        boost::test_tools::per_element());
    PresetFolder* pad = childNamed(categories, "Pad");
    BOOST_REQUIRE(pad != nullptr);
    const std::vector<PresetFolder*> padTags = pad->getChildren();
    BOOST_REQUIRE(padTags.size() == 2u);
    BOOST_TEST(padTags[0]->getTagID().value_or(-1) == 20000);
    BOOST_TEST(padTags[1]->getTagID().value_or(-1) == 20001);
}

BOOST_AUTO_TEST_CASE(TwoInstancesShareOneDatabase)
{
    Library library;
    HeadlessPresetHost second(library.dataFolder());
    second.pluginInfo() = library.host->getPluginInfoCopy();
    KT_PresetManager& manager = KT_PresetManager::getInstance();
    const size_t before = manager.getDatabases().size();
    std::unique_ptr<ModulePresetList> first = library.makeList("Presets");
    std::unique_ptr<ModulePresetList> other = manager.createModulePresetList(&second, "Presets", 0);
    BOOST_REQUIRE(first->getAttachedDatabase() != nullptr);
    BOOST_TEST(first->getAttachedDatabase() == other->getAttachedDatabase());
    BOOST_TEST(manager.getDatabases().size() == before + 1);
    // Found again by the file, as SQLite names it.
    const fs::path file = library.databaseFolder() / (library.subProduct() + "_Presets.presetsdb");
    BOOST_TEST(fs::exists(file));
    BOOST_TEST(manager.getDatabase(file) == first->getAttachedDatabase());
    other.reset();
    first.reset();
}

BOOST_AUTO_TEST_CASE(OnlyTheExactPresetsNameGetsTheDatabaseTree)
{
    Library library;
    std::unique_ptr<ModulePresetList> list = library.makeList("presets", 0);
    BOOST_TEST(list->getAttachedDatabase() == nullptr);
    BOOST_TEST(rootChildNames(*list) == std::vector<std::string>({ "Local" }),
        boost::test_tools::per_element());
    BOOST_TEST(dynamic_cast<PresetFSFolder*>(list->getLocalFolder()) != nullptr);
    BOOST_TEST(list->getLocalFolder()->getDirectory() == library.moduleDirectory("presets"));
}

BOOST_AUTO_TEST_CASE(ModuleListsListTheirOwnFolder)
{
    Library library;
    const fs::path envelope = library.moduleDirectory("Envelope");
    Library::preset(envelope, "Soft.vzp");
    Library::preset(envelope, "Hard.vzp");
    Library::preset(envelope, "Other.fxp");
    const fs::path tunings = library.tuningDirectory();
    Library::preset(tunings, "Just.tun");
    Library::preset(tunings, "Ignored.vzp");

    struct ModuleCase {
        const char* module;
        int32_t kind;
        fs::path directory;
        std::vector<std::string> presets;
    };
    const std::vector<ModuleCase> cases = {
        { "Amp Envelope/2", 2, envelope, { "Hard.vzp", "Soft.vzp" } },
        { "Osc Tuning", 4, tunings, { "Just.tun" } },
    };
    for (const ModuleCase& c : cases) {
        BOOST_TEST_CONTEXT(c.module)
        {
            std::unique_ptr<ModulePresetList> list = library.makeList(c.module, c.kind);
            BOOST_TEST(list->getAttachedDatabase() == nullptr);
            PresetFileFolder* local = list->getLocalFolder();
            BOOST_REQUIRE(local != nullptr);
            BOOST_TEST(local->getDirectory() == c.directory);
            BOOST_TEST(list->getCurrentFolderPath().utf8() == local->getPath().utf8());
            std::vector<std::string> names = presetNames(*list);
            std::sort(names.begin(), names.end());
            BOOST_TEST(names == c.presets, boost::test_tools::per_element());
            BOOST_TEST(local->isOpen());
        }
    }
}

BOOST_AUTO_TEST_CASE(WithoutLocalTheListStartsInUser)
{
    Library library;
    // A file where the Local folder would be keeps the directory manager from making it.
    const fs::path local = library.localDirectory();
    fs::remove_all(local);
    writeText(local, "not a folder");
    Library::preset(library.userDirectory(), "Bass.vzp");
    ZarnTest::LogCapture log;
    std::unique_ptr<ModulePresetList> list = library.makeList("Presets");
    BOOST_TEST(log.contains("KT_View_Interface::scanPresetFolders createDomainFolder failed"));
    BOOST_TEST(list->getLocalFolder() == nullptr);
    BOOST_REQUIRE(list->getUserFolder() != nullptr);
    BOOST_TEST(list->getCurrentFolderPath().utf8() == list->getUserFolder()->getPath().utf8());
    BOOST_TEST(presetNames(*list) == std::vector<std::string>({ "Bass.vzp" }),
        boost::test_tools::per_element());
    fs::remove(local);
}

BOOST_AUTO_TEST_CASE(TheMainListStartsInLocalWithItsPresets)
{
    Library library;
    Library::preset(library.localDirectory(), "Pad.vzp");
    Library::preset(library.localDirectory(), "Lead.fxp");
    Library::preset(library.localDirectory(), "Bells.nksf");
    Library::preset(library.userDirectory(), "Bass.vzp");
    ZarnTest::LogCapture log;
    std::unique_ptr<ModulePresetList> list = library.makeList("Presets");
    BOOST_TEST(log.contains("added folders for 'Presets' in "));
    BOOST_REQUIRE(list->getLocalFolder() != nullptr);
    BOOST_TEST(list->getCurrentFolderPath().utf8() == path("\\Local").utf8());
    std::vector<std::string> names = presetNames(*list);
    std::sort(names.begin(), names.end());
    // Sound files are not indexed by the database.
    BOOST_TEST(names == std::vector<std::string>({ "Lead.fxp", "Pad.vzp" }),
        boost::test_tools::per_element());
    BOOST_TEST(list->getLocalFolder()->getDirectory() == library.localDirectory());
    BOOST_TEST(list->getUserFolder()->getDirectory() == library.userDirectory());
}

BOOST_AUTO_TEST_SUITE_END()
