// The module preset list's folder tree: the expansion level, the visible rows and their counts,
// the database-ready update, vanished files, new sub-folders, and the rebuild of the file
// folders.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/presets/PresetListTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <optional>
#include <string>
#include <vector>

namespace ListTreeTest {

using namespace PresetListTest;

/** A module list over Local/a/b/c/d/e (levels 1 to 6) with one preset at the top. */
struct DeepModuleFixture {
    explicit DeepModuleFixture(const char* storedLevel)
    {
        const fs::path folder = library.moduleDirectory("Chorus");
        fs::create_directories(folder / "a" / "b" / "c" / "d" / "e");
        Library::preset(folder, "Wide.vzp");
        if (storedLevel != nullptr)
            library.host->getPreferences()->setPreferenceValue(ModulePresetList::kExpansionSection,
                ModulePresetList::kExpansionKey, storedLevel, ModulePresetList::kExpansionId, 1,
                nullptr, false, false);
        list = library.makeList("Chorus", 2);
        library.host->clearRecords();
    }
    /** Every folder below the root with its level, in tree order. */
    std::vector<PresetFolder*> allFolders() const
    {
        std::vector<PresetFolder*> folders;
        for (PresetFolder* f = list->getRootFolder()->getFirstChild(); f != nullptr;
             f = f->nextFolder(true))
            folders.push_back(f);
        return folders;
    }
    Library library;
    std::unique_ptr<ModulePresetList> list;
};

std::string rowText(const ModulePresetList::FolderRow& row)
{
    return std::to_string(row.indent) + " " + row.folder->getName();
}

std::vector<std::string> rowTexts(const std::vector<ModulePresetList::FolderRow>& rows)
{
    std::vector<std::string> texts;
    for (const ModulePresetList::FolderRow& row : rows)
        texts.push_back(rowText(row));
    return texts;
}

} // namespace ListTreeTest

BOOST_AUTO_TEST_SUITE(ModulePresetListTree)

using namespace ListTreeTest;

BOOST_AUTO_TEST_CASE(ExpansionLevelTexts)
{
    struct ParseCase {
        const char* text;
        int32_t level;
    };
    const ParseCase cases[] = {
        { "none", 0 },
        { "top level only", 1 },
        { "one down", 2 },
        { "two down", 3 },
        { "three down", 4 },
        { "all levels", 5 },
        { "3", 3 },
        { "12", 12 },
        { "-1", -1 },
        { "99999999999", 999 },
        { "None", -1 },
        { "3x", -1 },
        { "", -1 },
        { "two", -1 },
    };
    for (const ParseCase& c : cases) {
        BOOST_TEST_CONTEXT("text '" << c.text << "'")
        BOOST_TEST(ModulePresetList::parseFolderExpansionLevel(c.text) == c.level);
    }
    BOOST_TEST(ModulePresetList::parseFolderExpansionLevel(nullptr) == -1);

    struct WriteCase {
        int32_t level;
        const char* text;
    };
    Library library;
    ModulePresetList list(library.host.get(), "Zarn", "Chorus", 2);
    for (const WriteCase& c : { WriteCase { 0, "none" }, WriteCase { 2, "one down" },
             WriteCase { 5, "all levels" }, WriteCase { 9, "all levels" } }) {
        BOOST_TEST_CONTEXT("level " << c.level)
        {
            list.setFolderExpansionLevel(c.level);
            BOOST_TEST(std::string(library.host->getPreferences()->getPreferenceValue(
                           "PresetManager", "Folder Expansion Level", 1))
                == c.text);
        }
    }
}

BOOST_AUTO_TEST_CASE(ExpansionLevelOpensTheTree)
{
    struct LevelCase {
        const char* stored;
        int32_t level;
    };
    const LevelCase cases[] = {
        { nullptr, 1 },
        { "none", 0 },
        { "top level only", 1 },
        { "two down", 3 },
        { "3", 3 },
        { "three down", 4 },
        { "all levels", 999 },
        { "5", 999 },
        { "7", 999 },
        { "nonsense", -1 },
    };
    for (const LevelCase& c : cases) {
        BOOST_TEST_CONTEXT("stored " << (c.stored != nullptr ? c.stored : "nothing"))
        {
            DeepModuleFixture f(c.stored);
            BOOST_TEST(f.list->getFolderExpansionLevel() == c.level);
            // Open everything first, so that closing is seen too.
            for (PresetFolder* folder : f.allFolders())
                folder->setOpen(true);
            f.list->applyFolderExpansionLevel();
            BOOST_TEST(f.list->getRootFolder()->isOpen());
            const std::vector<PresetFolder*> folders = f.allFolders();
            BOOST_REQUIRE(folders.size() == 6u);
            for (PresetFolder* folder : folders) {
                BOOST_TEST_CONTEXT(folder->getName() << " at level " << folder->getLevel())
                BOOST_TEST(folder->isOpen() == (c.level >= folder->getLevel()));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(JunkRowFollowsTheShowJunkPreference)
{
    MainListFixture f;
    for (const bool showJunk : { false, true, false }) {
        BOOST_TEST_CONTEXT("show junk " << showJunk)
        {
            f.list->setShowJunk(showJunk);
            const std::vector<std::string> rows = rowTexts(f.list->getFolderRows(true));
            BOOST_TEST((std::count(rows.begin(), rows.end(), "1 Junk") == 1) == showJunk);
            // Only the row goes: the folder itself stays in the tree.
            BOOST_TEST(f.list->getRootFolder()->findFolderByName("Junk", false) != nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(RowsOfASelectedSubFolder)
{
    MainListFixture f(kFullTags, { "Sub/Deep/Chime.vzp", "Sub/Deep/Deeper/Gong.vzp" });
    PresetFolder* sub = f.folder("\\Local\\Sub");
    BOOST_REQUIRE(sub != nullptr);
    f.list->selectFolder(sub, false);
    BOOST_REQUIRE(f.list->getSelectedFolder() == sub);
    const std::vector<ModulePresetList::FolderRow> rows = f.list->getFolderRows(true);
    BOOST_REQUIRE(rows.size() >= 2u);
    // The sub-folder's descendants, indented relative to it.
    BOOST_TEST(rowText(rows[0]) == "1 Deep");
    BOOST_TEST(rowText(rows[1]) == "2 Deeper");
    // Then the other top folders that are not domain folders, each with its visible children.
    std::vector<std::string> topRows;
    for (size_t i = 2; i < rows.size(); ++i) {
        BOOST_TEST_CONTEXT(rowText(rows[i]))
        {
            BOOST_TEST(!rows[i].folder->holdsFileFolders());
            BOOST_TEST(rows[i].indent == rows[i].folder->getLevel());
            BOOST_TEST(rows[i].indent >= 1);
        }
        if (rows[i].indent == 1)
            topRows.push_back(rows[i].folder->getName());
    }
    BOOST_TEST(topRows
            == std::vector<std::string>(
                { "Search History", "Saved Searches", "Favourites", "Tags", "Author" }),
        boost::test_tools::per_element());
    // The top level is open (the default level), so the favourite marks follow their folder.
    const std::vector<std::string> texts = rowTexts(rows);
    const auto favourites = std::find(texts.begin(), texts.end(), "1 Favourites");
    BOOST_REQUIRE(favourites != texts.end());
    BOOST_TEST(*(favourites + 1) == "2 Favourite 1");

    // With the root selected the rows start with the domain folders and their children.
    f.list->selectFolder(f.list->getRootFolder(), false);
    const std::vector<std::string> rootRows = rowTexts(f.list->getFolderRows(false));
    BOOST_REQUIRE(rootRows.size() >= 3u);
    BOOST_TEST(rootRows[0] == "1 Local");
    BOOST_TEST(rootRows[1] == "2 Sub");
    // Sub is closed at the default level: its children are only rows when closed ones count.
    BOOST_TEST(rootRows[2] == "1 User");
}

BOOST_AUTO_TEST_CASE(RowCountsAreComputedForShownFolders)
{
    MainListFixture f;
    ModulePresetList& list = *f.list;
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsRebuild);
    // Not forced: nothing.
    BOOST_TEST(!list.updateFolderRowCache(false));
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsRebuild);

    // Nothing shown yet: the rows are built, the counts stay pending.
    BOOST_TEST(!list.updateFolderRowCache(true));
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsCountsPending);
    BOOST_TEST((list.getCachedFolderRows() == list.getFolderRows(true)));
    PresetFolder* untagged = list.getRootFolder()->findFolderByName("Untagged", false);
    BOOST_REQUIRE(untagged != nullptr);
    BOOST_TEST(untagged->isCountPending());

    // Shown rows are counted, in slices, until none is pending.
    for (const ModulePresetList::FolderRow& row : list.getCachedFolderRows())
        row.folder->setShown(true);
    bool counted = false;
    for (int slice = 0;
         slice < 1000 && list.getFolderRowsState() != ModulePresetList::kRowsUpToDate; ++slice)
        counted = list.updateFolderRowCache(true) || counted;
    BOOST_TEST(counted);
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsUpToDate);
    for (const ModulePresetList::FolderRow& row : list.getCachedFolderRows()) {
        BOOST_TEST_CONTEXT(row.folder->getName())
        BOOST_TEST(!row.folder->isCountPending());
    }
    // All four presets are untagged.
    BOOST_TEST(untagged->getDisplayName() == "Untagged (4)");
    // Up to date: nothing more to do until a change marks the rows.
    BOOST_TEST(!list.updateFolderRowCache(true));
    list.onTagsChanged();
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsRebuild);

    // Without a ready database the rows wait.
    f.database().setStateForTesting(KT_Presets::State::kScan);
    BOOST_TEST(!list.updateFolderRowCache(true));
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsRebuild);
}

BOOST_AUTO_TEST_CASE(ReadyUpdateRunsOnlyWhenPending)
{
    MainListFixture f;
    ModulePresetList& list = *f.list;
    BOOST_TEST(!list.isDatabaseUpdatePending());
    list.onDatabaseReady(false);
    BOOST_TEST(f.library.host->getViewMessages().empty());
    list.onDatabaseReady(true);
    BOOST_TEST(f.library.host->getViewMessageNumbers() == std::vector<int32_t>({ 110 }),
        boost::test_tools::per_element());
    f.library.host->clearRecords();
    list.renotifyState();
    BOOST_TEST(f.library.host->getViewMessageNumbers() == std::vector<int32_t>({ 110 }),
        boost::test_tools::per_element());

    // A scan makes the update due again; with profiling on, the update logs its time.
    f.library.host->getPreferences()->setPreferenceValue(
        "PresetBrowser", "Profile Preset Scan", "YES", 0, 1, nullptr, false, true);
    BOOST_REQUIRE(list.getProfilePresetScan());
    f.database().setStateForTesting(KT_Presets::State::kScan);
    BOOST_TEST(list.isDatabaseUpdatePending());
    PresetListItem* pad = nullptr;
    for (size_t i = 0; i < list.getPresetCount(); ++i)
        if (list.getPreset(i)->getName() == "Pad")
            pad = list.getPreset(i);
    BOOST_REQUIRE(pad != nullptr);
    list.selectOnly(pad);
    f.library.host->clearRecords();
    ZarnTest::LogCapture log;
    f.database().setStateForTesting(KT_Presets::State::kReady);
    BOOST_TEST(!list.isDatabaseUpdatePending());
    BOOST_TEST(log.contains("database ready update in "));
    BOOST_TEST(f.library.host->countViewMessages(110) == 1u);
    // The update starts from an empty selection and lists the current folder again.
    BOOST_TEST(list.getSelection().empty());
    BOOST_TEST(list.getCurrentFolderPath().utf8() == path("\\Local").utf8());
    BOOST_TEST(list.getPresetCount() == 3u);
}

BOOST_AUTO_TEST_CASE(VanishedFilesAskForARefresh)
{
    struct FileCase {
        const char* label;
        int kind; // 0 file, 1 folder, 2 missing, 3 dangling link
        bool report;
        bool exists;
        bool box;
        bool refresh;
    };
    const FileCase cases[] = {
        { "file", 0, true, true, false, false },
        { "folder", 1, true, true, false, false },
        { "missing, reported", 2, true, false, true, true },
        { "missing, quiet", 2, false, false, false, true },
        { "dangling link", 3, true, false, false, false },
    };
    for (const FileCase& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            ModuleListFixture f;
            const fs::path folder = f.library.moduleDirectory("Filter");
            fs::path target = folder / "Alpha.vzp";
            if (c.kind == 1)
                target = folder;
            else if (c.kind == 2)
                target = folder / "Gone.vzp";
            else if (c.kind == 3) {
                target = folder / "Link.vzp";
                fs::create_symlink(folder / "Nowhere.vzp", target);
            }
            BOOST_TEST(f.list->checkFileExists(target, c.report) == c.exists);
            BOOST_TEST(f.list->isRefreshRequested() == c.refresh);
            BOOST_REQUIRE(f.library.host->getMessageBoxes().size() == (c.box ? 1u : 0u));
            if (c.box) {
                BOOST_TEST(
                    f.library.host->getMessageBoxes()[0].title == "Files/Folder Changed Error");
                BOOST_TEST(f.library.host->getMessageBoxes()[0].text
                    == "File at " + target.string() + " could not be found. Will refresh now.");
            }
            // The folder list update takes the request.
            f.list->updateFolderList();
            BOOST_TEST(!f.list->isRefreshRequested());
        }
    }
}

BOOST_AUTO_TEST_CASE(CreatingFolders)
{
    struct CreateCase {
        std::string name;
        bool makeUnique;
        bool tidy;
        std::string created;
        std::string boxTitle;
        std::string boxText;
    };
    const std::string refused = "Creating folder failed";
    const std::vector<CreateCase> cases = {
        { "Bright", false, false, "Bright", "", "" },
        { "a:b", false, false, "", refused, "The name 'a:b' can't be used." },
        { "a:b", false, true, "a b", "", "" },
        { "x|y?", false, false, "", refused, "The name 'x|y?' can't be used." },
        { "  Soft  ", false, true, "Soft", "", "" },
        { "Pads", true, false, "Pads 2", "", "" },
        { "Pads", true, true, "Pads 3", "", "" },
        { "Pads", false, false, "", "Create Folder Error", "Folder 'Pads' already exists." },
        { "Pads 2", false, true, "", "Create Folder Error", "Folder 'Pads 2' already exists." },
        { ".", false, false, "", refused, "The name '.' can't be used." },
        { "..", false, true, "", refused, "The name '..' can't be used." },
        { " .. ", false, true, "", refused, "The name ' .. ' can't be used." },
        { "a\tb", false, true, "", refused, "The name 'a\tb' can't be used." },
        { "del\x7f", false, false, "", refused, "The name 'del\x7f' can't be used." },
        { std::string(59, 'n'), false, false, "", refused,
            "The name '" + std::string(59, 'n') + "' can't be used." },
        { std::string(58, 'm'), false, false, std::string(58, 'm'), "", "" },
        { "***", false, true, "", "", "" },
        { "   ", false, true, "", "", "" },
    };
    ModuleListFixture f;
    const fs::path directory = f.library.moduleDirectory("Filter");
    fs::create_directory(directory / "Pads");
    f.list->updateFolderList();
    PresetFolder* local = f.list->getLocalFolder();
    BOOST_REQUIRE(local != nullptr);
    for (const CreateCase& c : cases) {
        BOOST_TEST_CONTEXT("name '" << c.name << "' unique " << c.makeUnique << " tidy " << c.tidy)
        {
            f.library.host->clearRecords();
            const size_t entriesBefore = size_t(
                std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
            PresetFolder* created = f.list->createFolder(local, c.name, c.makeUnique, c.tidy);
            BOOST_TEST((created != nullptr) == !c.created.empty());
            if (created != nullptr) {
                BOOST_TEST(created->getName() == c.created);
                BOOST_TEST(fs::is_directory(directory / c.created));
                BOOST_TEST(created->getParent() == local);
                BOOST_TEST(f.list->getCurrentFolderPath().utf8() == created->getPath().utf8());
                BOOST_TEST(f.library.host->countViewMessages(66) == 1u);
            } else {
                const size_t entriesAfter = size_t(
                    std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
                BOOST_TEST(entriesAfter == entriesBefore);
            }
            const auto& boxes = f.library.host->getMessageBoxes();
            BOOST_REQUIRE(boxes.size() == (c.boxTitle.empty() ? 0u : 1u));
            if (!boxes.empty()) {
                BOOST_TEST(boxes[0].title == c.boxTitle);
                BOOST_TEST(boxes[0].text == c.boxText);
            }
        }
    }
    // Only directory folders take sub-folders.
    PresetFolder* grouping
        = f.list->getRootFolder()->addChild(std::make_unique<PresetVirtualFolder>("Group"));
    BOOST_CHECK_EXCEPTION(f.list->createFolder(grouping, "New", false, false), const char*,
        failsAssert("parentFileFolder"));
}

BOOST_AUTO_TEST_CASE(ANewFolderOfTheMainListIsKnownToTheDatabase)
{
    MainListFixture f;
    PresetFolder* local = f.folder("\\Local");
    BOOST_REQUIRE(local != nullptr);
    PresetFolder* created = f.list->createFolder(local, "Fresh", false, false);
    BOOST_REQUIRE(created != nullptr);
    BOOST_TEST(created->getPath().utf8() == path("\\Local\\Fresh").utf8());
    BOOST_TEST(f.list->getCurrentFolderPath().utf8() == path("\\Local\\Fresh").utf8());
    BOOST_TEST(f.list->getPresetCount() == 0u);
    BOOST_TEST(f.library.host->countViewMessages(66) == 1u);
    bool cached = false;
    for (const KT_Presets::DirectoryCacheEntry& child :
        f.database().getDirectoryCache()[0].children)
        cached = cached || child.treePath == path("\\Local\\Fresh");
    BOOST_TEST(cached);
    // A rebuild from the cache keeps it.
    f.list->rebuildDomainFolders();
    BOOST_TEST(f.folder("\\Local\\Fresh") != nullptr);
}

BOOST_AUTO_TEST_CASE(ANewFolderKeepsTheOtherFoldersSubFolders)
{
    // A database folder lists one level of its directory: the new folder's siblings must keep
    // the sub-folders the directory cache gave them, here and a level down.
    MainListFixture f(kFullTags, { "Deep/Inner/One.vzp" });
    BOOST_REQUIRE(f.folder("\\Local\\Deep\\Inner") != nullptr);
    BOOST_REQUIRE(f.list->createFolder(f.folder("\\Local"), "Fresh", false, false) != nullptr);
    BOOST_TEST(f.folder("\\Local\\Sub") != nullptr);
    BOOST_TEST(f.folder("\\Local\\Deep\\Inner") != nullptr);
    BOOST_REQUIRE(
        f.list->createFolder(f.folder("\\Local\\Deep"), "Second", false, false) != nullptr);
    BOOST_TEST(f.folder("\\Local\\Deep\\Inner") != nullptr);
    BOOST_TEST(f.folder("\\Local\\Deep\\Second") != nullptr);
    BOOST_TEST(f.folder("\\Local\\Fresh") != nullptr);
}

BOOST_AUTO_TEST_CASE(AFolderThatCannotBeMadeIsReported)
{
    // The parent's directory vanished behind the list's back: no exception reaches the caller,
    // the user is told, and the tree stays usable.
    MainListFixture f;
    PresetFolder* sub = f.folder("\\Local\\Sub");
    BOOST_REQUIRE(sub != nullptr);
    fs::remove_all(f.library.localDirectory() / "Sub");
    PresetFolder* created = nullptr;
    BOOST_CHECK_NO_THROW(created = f.list->createFolder(sub, "Nope", false, false));
    BOOST_TEST(created == nullptr);
    BOOST_REQUIRE(f.library.host->getMessageBoxes().size() == 1u);
    BOOST_TEST(f.library.host->getMessageBoxes()[0].title == "Create Folder Error");
    BOOST_TEST(f.folder("\\Local") != nullptr);
}

BOOST_AUTO_TEST_CASE(RescanFindsWhatChangedOnDisk)
{
    // Without a database the list reads the disk again.
    ModuleListFixture m;
    const fs::path directory = m.library.moduleDirectory("Filter");
    Library::preset(directory, "Delta.vzp");
    fs::create_directory(directory / "More");
    m.list->rescan();
    BOOST_TEST(m.list->getPresetCount() == 4u);
    BOOST_TEST(
        namesOf(m.list->getLocalFolder()->getChildren()) == std::vector<std::string>({ "More" }),
        boost::test_tools::per_element());

    // With one, a new scan fills the database and the ready update rebuilds the tree.
    MainListFixture f;
    Library::preset(f.library.localDirectory() / "Later", "Late.vzp");
    f.list->rescan();
    BOOST_TEST(f.folder("\\Local\\Later") != nullptr);
    BOOST_TEST(f.list->getPresetCount() == 4u);
}

BOOST_AUTO_TEST_SUITE_END()
