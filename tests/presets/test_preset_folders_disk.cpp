// Folders over directories: the walk of file-system folders (its limits, links and unreadable
// directories), the one-level listing of database folders, the tree from the database's
// directory cache, and the preset files a file-system folder lists for each module kind.

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "tests/presets/PresetFolderFixtures.h"
#include "tests/support/HeadlessPresetHost.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace PresetFolderDiskTests {

namespace fs = std::filesystem;
using PresetFolderFixtures::assertsWith;
using PresetFolderFixtures::childNames;
using PresetFolderFixtures::ScratchDir;

/** A list of the kind with a root, over a headless host. */
struct ListRig {
    HeadlessPresetHost host;
    ModulePresetList list;
    PresetRootFolder* root;

    explicit ListRig(int32_t kind, const char* module = "Presets")
        : list(&host, "Zarn", module, kind)
        , root(list.createRootFolder())
    {
    }
};

std::vector<std::string> displayNames(const PresetList& items)
{
    std::vector<std::string> names;
    for (const PresetListItem& item : items)
        names.push_back(item.getDisplayName());
    return names;
}

BOOST_AUTO_TEST_SUITE(PresetFolderDisk)

BOOST_AUTO_TEST_CASE(FileSystemFoldersReadTheWholeTreeWhenAttached)
{
    ScratchDir scratch("fs-tree");
    for (const char* d : { "Lib/beta", "Lib/Alpha", "Lib/gamma/deep/deeper", "Lib/[x]" })
        scratch.dir(d);
    scratch.file("Lib/file.vzp");
    PresetRootFolder root(nullptr);
    auto folder = std::make_unique<PresetFSFolder>("Local", scratch.path() / "Lib");
    // Nothing is read before attaching.
    BOOST_TEST(folder->getNumChildren() == 0u);
    PresetFolder* local = root.addChild(std::move(folder));
    // Letters compare lowered: "[" (0x5b) comes before them.
    const std::vector<std::string> sorted = { "[x]", "Alpha", "beta", "gamma" };
    BOOST_TEST(childNames(*local) == sorted, boost::test_tools::per_element());
    PresetFolder* deeper = local->findFolderByPath(path("\\Local\\gamma\\deep\\deeper"), true);
    BOOST_REQUIRE(deeper);
    BOOST_TEST(deeper->getLevel() == 4);
    BOOST_TEST(deeper->asFileFolder()->getDirectory() == scratch.path() / "Lib/gamma/deep/deeper");
    BOOST_TEST(local->countFolders(true) == 6);

    // A new directory shows after a refresh, which replaces the children.
    scratch.dir("Lib/delta/one");
    local->asFileFolder()->refreshChildren();
    BOOST_TEST(local->countFolders(true) == 8);
    BOOST_TEST(local->findFolderByPath(path("\\Local\\delta\\one"), true) != nullptr);
}

BOOST_AUTO_TEST_CASE(LinksToFoldersAreNotEntered)
{
    ScratchDir scratch("fs-links");
    scratch.dir("Lib/real/inner");
    scratch.dir("Outside/elsewhere");
    fs::create_directory_symlink(scratch.path() / "Lib", scratch.path() / "Lib/real/loop");
    fs::create_directory_symlink(scratch.path() / "Outside", scratch.path() / "Lib/out");
    for (const bool database : { false, true }) {
        BOOST_TEST_CONTEXT((database ? "database folder" : "file-system folder"))
        {
            PresetRootFolder root(nullptr);
            std::unique_ptr<PresetFileFolder> folder;
            if (database)
                folder = std::make_unique<PresetDBFolder>("Local", scratch.path() / "Lib");
            else
                folder = std::make_unique<PresetFSFolder>("Local", scratch.path() / "Lib");
            auto* local = root.addChild(std::move(folder))->asFileFolder();
            local->refreshChildren();
            BOOST_TEST(childNames(*local) == std::vector<std::string> { "real" });
            BOOST_TEST(local->findFolderByName("loop", false) == nullptr);
            BOOST_TEST(local->findFolderByName("elsewhere", false) == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(TheWalkStopsAtItsDepthAndFolderLimits)
{
    ScratchDir scratch("fs-limits");
    std::string chain = "Deep";
    for (int i = 1; i <= PresetFileFolder::kMaxDirectoryDepth + 3; ++i)
        chain += "/d" + std::to_string(i);
    scratch.dir(chain);
    for (int i = 0; i < PresetFileFolder::kMaxDirectoryCount + 5; ++i)
        fs::create_directories(scratch.path() / "Wide" / ("w" + std::to_string(i)));

    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    PresetRootFolder root(nullptr);
    PresetFolder* deep
        = root.addChild(std::make_unique<PresetFSFolder>("Deep", scratch.path() / "Deep"));
    BOOST_TEST(deep->countFolders(true) == PresetFileFolder::kMaxDirectoryDepth);
    PresetFolder* wide
        = root.addChild(std::make_unique<PresetFSFolder>("Wide", scratch.path() / "Wide"));
    BOOST_TEST(wide->getNumChildren() == size_t(PresetFileFolder::kMaxDirectoryCount));
    BOOST_TEST(log.contains("More than 5000 folders"));
}

BOOST_AUTO_TEST_CASE(AnUnreadableDirectoryGivesNoChildrenAndAWarning)
{
    ScratchDir scratch("fs-unreadable");
    const fs::path file = scratch.file("NotADir.vzp");
    const fs::path missing = scratch.path() / "Missing";
    for (const fs::path& directory : { file, missing }) {
        for (const bool database : { false, true }) {
            BOOST_TEST_CONTEXT(directory << (database ? " database" : " file system"))
            {
                ZarnTest::LogCountScope count;
                ZarnTest::LogCapture log;
                PresetRootFolder root(nullptr);
                std::unique_ptr<PresetFileFolder> folder;
                if (database)
                    folder = std::make_unique<PresetDBFolder>("Local", directory);
                else
                    folder = std::make_unique<PresetFSFolder>("Local", directory);
                PresetFileFolder* local = root.addChild(std::move(folder))->asFileFolder();
                BOOST_CHECK_NO_THROW(local->refreshChildren());
                BOOST_TEST(local->getNumChildren() == 0u);
                BOOST_TEST(log.contains("Warning: Can't access directory: "
                    + presetPathToUtf8(directory) + " error: "));
                // The tree stays usable.
                BOOST_TEST((local->createSubFolder("New")->getPath() == path("\\Local\\New")));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(DatabaseFoldersListOneLevelOnly)
{
    ScratchDir scratch("db-level");
    scratch.dir("Lib/b/below");
    scratch.dir("Lib/A");
    PresetRootFolder root(nullptr);
    auto* local = root.addChild(std::make_unique<PresetDBFolder>("Local", scratch.path() / "Lib"))
                      ->asFileFolder();
    // Attaching reads nothing: the tree of a database folder comes from the cache.
    BOOST_TEST(local->getNumChildren() == 0u);
    local->refreshChildren();
    BOOST_TEST(childNames(*local) == (std::vector<std::string> { "A", "b" }),
        boost::test_tools::per_element());
    BOOST_TEST(local->findFolderByName("below", false) == nullptr);
    BOOST_TEST(dynamic_cast<PresetDBFolder*>(local->getFirstChild()) != nullptr);
}

BOOST_AUTO_TEST_CASE(DatabaseFoldersBuildTheirTreeFromTheCache)
{
    using Entry = KT_Presets::DirectoryCacheEntry;
    Entry local { path("\\Local"), "/lib/Local", {} };
    Entry pads { path("\\Local\\pads"), "/lib/Local/pads", {} };
    pads.children.push_back({ path("\\Local\\pads\\Warm [1]"), "/lib/Local/pads/Warm [1]", {} });
    local.children.push_back({ path("\\Local\\Zeta"), "/lib/Local/Zeta", {} });
    local.children.push_back(pads);
    local.children.push_back({ path("\\Local\\Bass"), "/lib/Local/Bass", {} });

    PresetRootFolder root(nullptr);
    auto* folder = static_cast<PresetDBFolder*>(
        root.addChild(std::make_unique<PresetDBFolder>("Local", "/lib/Local")));
    folder->buildChildrenFromCache(local);
    BOOST_TEST(childNames(*folder) == (std::vector<std::string> { "Bass", "pads", "Zeta" }),
        boost::test_tools::per_element());
    PresetFolder* warm = folder->findFolderByName("Warm [1]", true);
    BOOST_REQUIRE(warm);
    BOOST_TEST((warm->getPath() == path("\\Local\\pads\\Warm [1]")));
    BOOST_TEST(warm->getLevel() == 3);
    BOOST_TEST(warm->asFileFolder()->getDirectory() == fs::path("/lib/Local/pads/Warm [1]"));
    BOOST_TEST(static_cast<PresetDBFolder*>(warm)->getCondition().empty());

    // A second build replaces the children.
    Entry smaller { path("\\Local"), "/lib/Local", {} };
    smaller.children.push_back({ path("\\Local\\Only"), "/lib/Local/Only", {} });
    folder->buildChildrenFromCache(smaller);
    BOOST_TEST(childNames(*folder) == std::vector<std::string> { "Only" });
}

BOOST_AUTO_TEST_CASE(FileSystemFoldersListTheFilesOfTheirModuleKind)
{
    ScratchDir scratch("fs-files");
    for (const char* f : { "Pad.vzp", "Pad.aupreset", "Lead.fxp", "Keys.vstpreset", "bass.nksf",
             "Just.tun", "Upper.VZP", "notes.txt", "Sub/Inner.vzp" })
        scratch.file(std::string("Lib/") + f);
    scratch.dir("Lib/Folder.vzp");
    struct KindCase {
        int32_t kind;
        std::vector<std::string> shown;
    };
    const KindCase cases[] = {
        { ModulePresetList::kKindInstrument,
            { "bass (NKS)", "Keys (VST3)", "Lead (VST)", "Pad", "Pad (AU)" } },
        { ModulePresetList::kKindInstrumentAlt,
            { "bass (NKS)", "Keys (VST3)", "Lead (VST)", "Pad", "Pad (AU)" } },
        { ModulePresetList::kKindModule, { "Pad" } },
        { ModulePresetList::kKindTuning, { "Just" } },
    };
    for (const KindCase& c : cases) {
        BOOST_TEST_CONTEXT("kind " << c.kind)
        {
            ListRig rig(c.kind, "Module");
            PresetFolder* local = rig.root->addChild(
                std::make_unique<PresetFSFolder>("Local", scratch.path() / "Lib"));
            const PresetList items = local->getPresets();
            BOOST_TEST(displayNames(items) == c.shown, boost::test_tools::per_element());
            BOOST_TEST(local->getPresetCount() == int32_t(c.shown.size()));
            // Ids are the running index of the accepted files; every item names its folder.
            std::set<int64_t> ids;
            for (const PresetListItem& item : items) {
                ids.insert(item.getPresetID());
                BOOST_TEST(item.getFolder() == local);
                BOOST_TEST((item.getTreePath() == path("\\Local")));
                BOOST_TEST(fs::exists(item.getFullPath()));
            }
            BOOST_TEST(ids.size() == c.shown.size());
            BOOST_TEST((ids.empty() || *ids.rbegin() == int64_t(c.shown.size()) - 1));
        }
    }
    ListRig odd(3, "Module");
    PresetFolder* local
        = odd.root->addChild(std::make_unique<PresetFSFolder>("Local", scratch.path() / "Lib"));
    BOOST_CHECK_EXCEPTION(local->getPresets(), const char*, assertsWith("false"));
    BOOST_CHECK_EXCEPTION(local->getPresetCount(), const char*, assertsWith("fileFilter"));
}

BOOST_AUTO_TEST_CASE(AVanishedDirectoryListsNothingAndAsksForARefresh)
{
    ScratchDir scratch("fs-vanished");
    scratch.file("Lib/Sub/Pad.vzp");
    ListRig rig(ModulePresetList::kKindModule, "Module");
    PresetFolder* local
        = rig.root->addChild(std::make_unique<PresetFSFolder>("Local", scratch.path() / "Lib"));
    PresetFolder* sub = local->getFirstChild();
    BOOST_REQUIRE(sub);
    BOOST_TEST(sub->getPresets().size() == 1u);
    fs::remove_all(scratch.path() / "Lib/Sub");
    BOOST_TEST(sub->getPresets().empty());
    BOOST_TEST(rig.list.isRefreshRequested());
    BOOST_TEST(rig.host.getMessageBoxes().size() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetFolderDiskTests
