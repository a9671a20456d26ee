// File operations of the preset browser: moves that collide or fail, renames (a change of letter
// case only, a name taken by another file, refused names), folder renames that carry the listed
// folder along, deletions into the Trash below the test home and a Trash that refuses them, and
// a folder that vanished before it was moved.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/presets/PresetListTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace PresetFileOpsTest {

using namespace PresetListTest;

std::string opsRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** The main list listing Local: pad.vzp, Keys.vzp, Sub/Pad.vzp, folders Pad/Inner and Pads. */
struct OpsFixture {
    OpsFixture()
    {
        local = library.localDirectory();
        writeText(local / "pad.vzp", "lower pad");
        writeText(local / "Keys.vzp", "keys");
        writeText(local / "Sub" / "Pad.vzp", "sub pad");
        fs::create_directories(local / "Pad" / "Inner");
        fs::create_directories(local / "Pads");
        list = library.makeList("Presets");
        list->updatePresetList(folder("\\Local"), true);
        library.host->clearRecords();
    }
    HeadlessPresetHost& host() { return *library.host; }
    PresetFolder* folder(const std::string& treePath)
    {
        return list->getRootFolder()->findFolderByPath(path(treePath), false);
    }
    PresetListItem* item(const std::string& fileName) { return listedFile(*list, fileName); }
    KT_Presets::Database& db() { return *list->getAttachedDatabase(); }
    std::optional<int64_t> row(const std::string& name, const std::string& treePath)
    {
        return db().findPresetID(name, ".vzp", folder(treePath)->getPath().utf8());
    }
    std::vector<std::string> boxes()
    {
        std::vector<std::string> shown;
        for (const HeadlessPresetHost::MessageBox& box : host().getMessageBoxes())
            shown.push_back(box.title + ": " + box.text);
        return shown;
    }

    Library library;
    fs::path local;
    std::unique_ptr<ModulePresetList> list;
};

/** Puts a plain file where the Trash of the test home would be, for as long as it lives. */
class TrashBlocked {
public:
    TrashBlocked()
        : mTrash(fs::path(ZarnTest::home()) / ".local" / "share" / "Trash")
        , mAside(mTrash.string() + ".aside-" + std::to_string(::getpid()))
    {
        if (fs::exists(mTrash))
            fs::rename(mTrash, mAside);
        writeText(mTrash, "not a folder");
    }
    ~TrashBlocked()
    {
        std::error_code error;
        fs::remove(mTrash, error);
        if (fs::exists(mAside, error))
            fs::rename(mAside, mTrash, error);
    }
    TrashBlocked(const TrashBlocked&) = delete;
    TrashBlocked& operator=(const TrashBlocked&) = delete;

private:
    fs::path mTrash;
    fs::path mAside;
};

BOOST_AUTO_TEST_SUITE(preset_file_ops)

BOOST_AUTO_TEST_CASE(moves_that_collide_move_nothing)
{
    struct Case {
        const char* label;
        std::vector<std::string> items; // in Local
        const char* target;
        bool moved;
        std::string box;
    };
    const std::vector<Case> cases = {
        { "into another folder", { "Keys.vzp", "pad.vzp" }, "\\Local\\Sub", true, "" },
        { "dropped on their own folder", { "Keys.vzp", "pad.vzp" }, "\\Local", false,
            "Move Presets Error: Can not move presets. Presets already exist in target folder: "
            "Keys.vzp, pad.vzp" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            OpsFixture f;
            std::vector<PresetListItem*> items;
            std::vector<int64_t> ids;
            for (const std::string& name : c.items) {
                items.push_back(f.item(name));
                BOOST_REQUIRE(items.back() != nullptr);
                ids.push_back(items.back()->getPresetID());
            }
            BOOST_TEST(f.list->movePresets(items, f.folder(c.target)) == c.moved);
            BOOST_TEST(f.boxes()
                == (c.box.empty() ? std::vector<std::string>()
                                  : std::vector<std::string> { c.box }));
            const fs::path to = f.folder(c.target)->asFileFolder()->getDirectory();
            for (size_t i = 0; i < c.items.size(); ++i) {
                BOOST_TEST(fs::exists(f.local / c.items[i]) == !c.moved, c.items[i]);
                BOOST_TEST(fs::exists(to / c.items[i]));
                BOOST_TEST((f.db().getPresetPath(ids[i])
                    == (c.moved ? f.folder(c.target) : f.folder("\\Local"))->getPath()));
            }
        }
    }
    // A name taken in the target: neither moves, the colliding file is named.
    OpsFixture f;
    writeText(f.local / "Sub" / "Keys.vzp", "other keys");
    BOOST_TEST(
        !f.list->movePresets({ f.item("Keys.vzp"), f.item("pad.vzp") }, f.folder("\\Local\\Sub")));
    BOOST_TEST(f.boxes()
        == std::vector<std::string> { "Move Presets Error: Can not move presets. Presets already "
                                      "exist in target folder: Keys.vzp" });
    BOOST_TEST(opsRead(f.local / "pad.vzp") == "lower pad");
    BOOST_TEST(opsRead(f.local / "Sub" / "Keys.vzp") == "other keys");
}

BOOST_AUTO_TEST_CASE(a_move_that_fails_names_what_stayed)
{
    OpsFixture f;
    const int64_t keys = f.item("Keys.vzp")->getPresetID();
    // The target vanished from the disk after the tree was read.
    fs::remove_all(f.local / "Sub");
    BOOST_TEST(
        !f.list->movePresets({ f.item("Keys.vzp"), f.item("pad.vzp") }, f.folder("\\Local\\Sub")));
    BOOST_TEST(f.boxes()
        == std::vector<std::string> {
            "Move Presets Error: These presets could not be moved: Keys.vzp, pad.vzp" });
    BOOST_TEST(opsRead(f.local / "Keys.vzp") == "keys");
    BOOST_TEST(opsRead(f.local / "pad.vzp") == "lower pad");
    BOOST_TEST((f.db().getPresetPath(keys) == f.folder("\\Local")->getPath()));
}

BOOST_AUTO_TEST_CASE(renames_never_replace_another_file)
{
    struct Case {
        const char* label;
        std::string newName;
        bool otherPadExists; // a different Pad.vzp beside pad.vzp
        bool renamed;
        std::string box;
    };
    const std::string refusedName = "Renaming preset failed: The name '";
    const std::vector<Case> cases = {
        { "case only, nothing else there", "Pad", false, true, "" },
        { "case only onto another file", "Pad", true, false,
            "Rename Preset Error: Can not rename preset from 'pad.vzp' to 'Pad'. Preset already "
            "exists." },
        { "the name of another preset", "Keys", false, false,
            "Rename Preset Error: Can not rename preset from 'pad.vzp' to 'Keys'. Preset already "
            "exists." },
        { "its own name", "pad", false, false, "" },
        { "a new name", "Warm", false, true, "" },
        { "a slash", "a/b", false, false, refusedName + "a/b' can't be used." },
        { "dot dot", "..", false, false, refusedName + "..' can't be used." },
        { "a control character", "a\tb", false, false, refusedName + "a\tb' can't be used." },
        { "59 bytes", std::string(59, 'n'), false, false,
            refusedName + std::string(59, 'n') + "' can't be used." },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            OpsFixture f;
            if (c.otherPadExists) {
                writeText(f.local / "Pad.vzp", "upper pad");
                f.list->refreshPresetList(false);
            }
            PresetListItem* pad = f.item("pad.vzp");
            BOOST_REQUIRE(pad != nullptr);
            const int64_t id = pad->getPresetID();
            BOOST_TEST(f.list->renamePreset(pad, c.newName) == c.renamed);
            BOOST_TEST(f.boxes()
                == (c.box.empty() ? std::vector<std::string>()
                                  : std::vector<std::string> { c.box }));
            const fs::path renamedFile = f.local / (c.newName + ".vzp");
            if (c.renamed) {
                BOOST_TEST(opsRead(renamedFile) == "lower pad");
                BOOST_TEST(!fs::exists(f.local / "pad.vzp"));
                BOOST_TEST((f.row(c.newName, "\\Local") == std::optional<int64_t>(id)));
                BOOST_TEST(f.item(c.newName + ".vzp") != nullptr);
            } else {
                BOOST_TEST(opsRead(f.local / "pad.vzp") == "lower pad");
            }
            if (c.otherPadExists)
                BOOST_TEST(opsRead(f.local / "Pad.vzp") == "upper pad");
            BOOST_TEST(opsRead(f.local / "Keys.vzp") == "keys");
        }
    }
}

BOOST_AUTO_TEST_CASE(renaming_the_current_preset_keeps_it_current)
{
    OpsFixture f;
    f.list->setCurrentPreset("Keys", ".vzp");
    f.host().clearRecords();
    BOOST_TEST(f.list->renamePreset(f.item("Keys.vzp"), "Organ"));
    BOOST_TEST(f.list->getCurrentPresetName() == "Organ");
    BOOST_TEST((f.host().parameter("PCore", "PFile") == std::optional<std::string>("Organ.vzp")));
}

BOOST_AUTO_TEST_CASE(folder_renames_carry_the_listed_folder_along)
{
    struct Case {
        const char* label;
        const char* listed;
        const char* newName;
        bool renamed;
        const char* listedAfter;
        std::string box;
    };
    const std::vector<Case> cases = {
        { "inside the folder", "\\Local\\Pad\\Inner", "Lead", true, "\\Local\\Lead\\Inner", "" },
        { "the folder itself", "\\Local\\Pad", "Lead", true, "\\Local\\Lead", "" },
        { "a folder beside it", "\\Local\\Pads", "Lead", true, "\\Local\\Pads", "" },
        { "onto a taken name", "\\Local\\Pad", "Sub", false, "\\Local\\Pad",
            "Rename Preset Folder Error: Can not rename folder from 'Pad' to 'Sub'. Folder "
            "already exists." },
        { "a refused name", "\\Local\\Pad", "..", false, "\\Local\\Pad",
            "Renaming folder failed: The name '..' can't be used." },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            OpsFixture f;
            f.list->updatePresetList(f.folder(c.listed), true);
            f.list->selectFolderSilently(f.folder(c.listed));
            f.host().clearRecords();
            BOOST_TEST(f.list->renameFolder(f.folder("\\Local\\Pad"), c.newName) == c.renamed);
            BOOST_TEST((f.list->getCurrentFolderPath() == path(c.listedAfter)));
            // The tree's selected folder follows the same way.
            BOOST_TEST((f.list->getSelectedFolderPath() == path(c.listedAfter)));
            BOOST_TEST(fs::is_directory(f.local / (c.renamed ? c.newName : "Pad") / "Inner"));
            BOOST_TEST(f.boxes()
                == (c.box.empty() ? std::vector<std::string>()
                                  : std::vector<std::string> { c.box }));
            if (c.renamed)
                BOOST_TEST(f.folder(std::string("\\Local\\") + c.newName + "\\Inner") != nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_file_folder_renames_its_directory_through_the_list)
{
    // What the folder tree's rename entry calls: the folder itself, not the list.
    OpsFixture f;
    f.folder("\\Local\\Pad")->rename("Lead");
    BOOST_TEST(fs::is_directory(f.local / "Lead" / "Inner"));
    BOOST_TEST(!fs::exists(f.local / "Pad"));
    BOOST_TEST(f.folder("\\Local\\Lead\\Inner") != nullptr);
}

BOOST_AUTO_TEST_CASE(a_deleted_preset_lands_in_the_trash)
{
    OpsFixture f;
    const std::string name = f.library.subProduct() + " Doomed";
    writeText(f.local / (name + ".vzp"), "doomed");
    f.db().addPreset(f.local / (name + ".vzp"));
    f.list->refreshPresetList(false);
    PresetListItem* doomed = f.item(name + ".vzp");
    BOOST_REQUIRE(doomed != nullptr);
    const int64_t id = doomed->getPresetID();
    BOOST_TEST(f.list->deletePresets({ doomed }));
    const fs::path trash = fs::path(ZarnTest::home()) / ".local" / "share" / "Trash";
    BOOST_TEST(!fs::exists(f.local / (name + ".vzp")));
    BOOST_TEST(opsRead(trash / "files" / (name + ".vzp")) == "doomed");
    const std::string info = opsRead(trash / "info" / (name + ".vzp.trashinfo"));
    BOOST_TEST(info.rfind("[Trash Info]\nPath=", 0) == 0u);
    BOOST_TEST(f.db().getPresetPath(id).empty());
    BOOST_TEST(f.item(name + ".vzp") == nullptr);
    BOOST_TEST(f.boxes().empty());
}

BOOST_AUTO_TEST_CASE(a_trash_that_refuses_keeps_file_and_row)
{
    OpsFixture f;
    const int64_t id = f.item("Keys.vzp")->getPresetID();
    {
        const TrashBlocked blocked;
        BOOST_TEST(!f.list->deletePresets({ f.item("Keys.vzp") }));
    }
    BOOST_TEST(opsRead(f.local / "Keys.vzp") == "keys");
    BOOST_TEST((f.db().getPresetPath(id) == f.folder("\\Local")->getPath()));
    BOOST_TEST(f.item("Keys.vzp") != nullptr);
    BOOST_TEST(f.boxes()
        == std::vector<std::string> {
            "Delete Presets Error: These presets could not be moved to the Trash: Keys.vzp" });

    // A folder neither: it stays in the tree and on disk.
    {
        const TrashBlocked blocked;
        BOOST_TEST(!f.list->deleteFolder(f.folder("\\Local\\Pads")));
    }
    BOOST_TEST(fs::is_directory(f.local / "Pads"));
    BOOST_TEST(f.folder("\\Local\\Pads") != nullptr);
}

BOOST_AUTO_TEST_CASE(deleting_the_listed_folder_lists_its_neighbour)
{
    OpsFixture f;
    f.list->updatePresetList(f.folder("\\Local\\Pad\\Inner"), true);
    BOOST_TEST(f.list->deleteFolder(f.folder("\\Local\\Pad")));
    BOOST_TEST(!fs::exists(f.local / "Pad"));
    BOOST_TEST(f.folder("\\Local\\Pad") == nullptr);
    PresetFolder* listed = f.list->getCurrentFolder();
    BOOST_REQUIRE(listed != nullptr);
    BOOST_TEST(listed->getPath().utf8().find("\\Pad\\") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_only_folder_of_a_tree_is_not_deleted)
{
    Library library;
    const fs::path folder = library.moduleDirectory("Filter");
    Library::preset(folder, "Alpha.vzp");
    std::unique_ptr<ModulePresetList> list = library.makeList("Filter 1", 2);
    PresetFolder* local = list->getLocalFolder();
    BOOST_REQUIRE(local != nullptr);
    list->updatePresetList(local, false);
    BOOST_TEST(!list->deleteFolder(local));
    BOOST_TEST(fs::exists(folder / "Alpha.vzp"));
}

BOOST_AUTO_TEST_CASE(a_vanished_folder_is_not_moved)
{
    OpsFixture f;
    fs::remove_all(f.local / "Pads");
    BOOST_TEST(!f.list->moveFolder(f.folder("\\Local\\Pads"), f.folder("\\Local\\Sub")));
    BOOST_REQUIRE(f.host().getMessageBoxes().size() == 1u);
    BOOST_TEST(f.host().getMessageBoxes()[0].title == "Files/Folder Changed Error");
    BOOST_TEST(f.list->isRefreshRequested());
}

BOOST_AUTO_TEST_CASE(a_folder_moves_with_its_presets)
{
    OpsFixture f;
    writeText(f.local / "Pad" / "Inner" / "Deep.vzp", "deep");
    f.db().startScan(false, false);
    const std::optional<int64_t> deep = f.row("Deep", "\\Local\\Pad\\Inner");
    BOOST_REQUIRE(deep.has_value());
    BOOST_TEST(f.list->moveFolder(f.folder("\\Local\\Pad"), f.folder("\\Local\\Sub")));
    BOOST_TEST(opsRead(f.local / "Sub" / "Pad" / "Inner" / "Deep.vzp") == "deep");
    BOOST_TEST(!fs::exists(f.local / "Pad"));
    BOOST_TEST((f.db().getPresetPath(*deep) == path("\\Local\\Sub\\Pad\\Inner")));
    BOOST_TEST((f.list->getCurrentFolderPath() == path("\\Local\\Sub\\Pad")));
    // Into itself: refused.
    BOOST_TEST(!f.list->moveFolder(f.folder("\\Local\\Sub"), f.folder("\\Local\\Sub\\Pad")));
    BOOST_TEST(fs::is_directory(f.local / "Sub" / "Pad"));
}

BOOST_AUTO_TEST_CASE(drops_on_a_file_folder_move_or_copy)
{
    struct Case {
        const char* label;
        bool folder; ///< the folder Pads (with Keys.vzp in it), else the preset Keys.vzp
        bool copy;
        std::vector<std::string> there; ///< below Local afterwards
        std::vector<std::string> gone;
    };
    const std::vector<Case> cases = {
        { "preset moved", false, false, { "Sub/Keys.vzp" }, { "Keys.vzp" } },
        { "preset copied", false, true, { "Sub/Keys.vzp", "Keys.vzp" }, {} },
        { "folder moved", true, false, { "Sub/Pads/Keys.vzp" }, { "Pads" } },
        { "folder copied", true, true, { "Sub/Pads/Keys.vzp", "Pads/Keys.vzp" }, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            OpsFixture f;
            if (c.folder) {
                fs::rename(f.local / "Keys.vzp", f.local / "Pads" / "Keys.vzp");
                f.db().startScan(false, false);
                f.folder("\\Local\\Sub")->dropFolder(f.folder("\\Local\\Pads"), c.copy);
            } else {
                PresetListItem* keys = f.item("Keys.vzp");
                BOOST_REQUIRE(keys != nullptr);
                f.folder("\\Local\\Sub")->dropPresets({ keys }, c.copy);
            }
            for (const std::string& file : c.there)
                BOOST_TEST(fs::exists(f.local / file), file);
            for (const std::string& file : c.gone)
                BOOST_TEST(!fs::exists(f.local / file), file);
            BOOST_TEST(f.boxes().empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(duplicates_stay_in_place_only_inside_user_while_the_rule_is_on)
{
    struct Case {
        const char* label;
        const char* rule;
        const char* folder;
        const char* file;
        bool inPlace;
    };
    const std::vector<Case> cases = {
        { "Local, rule on", "YES", "\\Local", "Pad.vzp", false },
        { "User, rule on", "YES", "\\User", "Bass.vzp", true },
        { "Local, rule off", "NO", "\\Local", "Pad.vzp", true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            MainListFixture f;
            f.library.host->getPreferences()->setPreferenceValue("PresetBrowser",
                "Always Save Into User Folder", c.rule, 0, 1, nullptr, false, true);
            f.list->updatePresetList(f.folder(c.folder), false);
            PresetListItem* item = listedFile(*f.list, c.file);
            BOOST_REQUIRE(item != nullptr);
            BOOST_TEST(f.list->canDuplicateInPlace({ item }) == c.inPlace);
        }
    }
    // Module lists duplicate in place whatever the rule says.
    ModuleListFixture module;
    module.list->updatePresetList(module.list->getLocalFolder(), false);
    BOOST_TEST(module.list->canDuplicateInPlace({ listedFile(*module.list, "Alpha.vzp") }));
}

BOOST_AUTO_TEST_CASE(a_module_list_moves_a_folder_without_a_database)
{
    Library library;
    const fs::path local = library.moduleDirectory("Filter");
    Library::preset(local / "A", "Alpha.vzp");
    fs::create_directories(local / "B");
    std::unique_ptr<ModulePresetList> list = library.makeList("Filter 1", 2);
    PresetFolder* root = list->getLocalFolder();
    BOOST_REQUIRE(root != nullptr);
    BOOST_TEST(
        list->moveFolder(root->findFolderByName("A", true), root->findFolderByName("B", true)));
    BOOST_TEST(fs::exists(local / "B" / "A" / "Alpha.vzp"));
    BOOST_TEST(!fs::exists(local / "A"));
    PresetFolder* b = list->getLocalFolder()->findFolderByName("B", true);
    BOOST_REQUIRE(b != nullptr);
    BOOST_TEST(b->findFolderByName("A", true) != nullptr);
    BOOST_TEST(library.host->getMessageBoxes().empty());
}

BOOST_AUTO_TEST_CASE(a_move_to_another_file_system_copies_checks_and_removes)
{
    ModuleListFixture f;
    const fs::path local = f.library.moduleDirectory("Filter");
    // A folder on another file system: the memory file system, where there is one.
    const fs::path shm = "/dev/shm";
    struct stat here { };
    struct stat there { };
    if (::stat(local.c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0
        || here.st_dev == there.st_dev || ::access(shm.c_str(), W_OK) != 0) {
        BOOST_TEST_MESSAGE("no second file system at /dev/shm: skipped");
        return;
    }
    const fs::path far
        = shm / ("zarn-move-" + std::to_string(::getpid()) + "-" + f.library.subProduct());
    fs::create_directories(far);
    struct Removed {
        fs::path folder;
        ~Removed()
        {
            std::error_code error;
            fs::remove_all(folder, error);
        }
    } removed { far };
    Library::preset(local / "Sub", "Deep.vzp");
    f.list->updateFolderList();
    PresetFSFolder target("Far", far);
    f.list->updatePresetList(f.list->getLocalFolder(), false);
    const std::string alpha = opsRead(local / "Alpha.vzp");
    BOOST_TEST(f.list->movePresets({ listedFile(*f.list, "Alpha.vzp") }, &target));
    BOOST_TEST(opsRead(far / "Alpha.vzp") == alpha);
    BOOST_TEST(!fs::exists(local / "Alpha.vzp"));
    PresetFolder* sub = f.list->getLocalFolder()->findFolderByName("Sub", true);
    BOOST_REQUIRE(sub != nullptr);
    BOOST_TEST(f.list->moveFolder(sub, &target));
    BOOST_TEST(opsRead(far / "Sub" / "Deep.vzp") == opsRead(far / "Alpha.vzp"));
    BOOST_TEST(!fs::exists(local / "Sub"));
    BOOST_TEST(f.library.host->getMessageBoxes().empty());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetFileOpsTest
