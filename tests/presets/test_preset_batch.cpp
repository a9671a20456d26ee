// Work on several presets at once: the conversion of a selection into the save format (a preset
// that does not load is never saved over, a save that fails leaves the others saved, and the
// instrument, the current preset and the listed folder are as they were afterwards), copies of
// presets and folders under the first free numbered name with their database rows and marks,
// duplicates, the proposed save name and the NKS preset path.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/presets/PresetListTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PresetBatchTest {

using namespace PresetListTest;

std::string batchRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** Every regular file below the folder, by its path relative to it, with its content. */
std::map<std::string, std::string> batchFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = batchRead(entry.path());
    return files;
}

/** A whole-patch state of the library's product. */
std::string batchState(const Library& library, const std::string& version)
{
    return "#KT=" + library.subProduct()
        + "\n#Vers=10001\n#Endian=little\n#cm=VCF1\nName=" + version + "\n";
}

/** The headless host whose plug-in format saves "fxp" images made from the instance's state,
 *  with one page of controllers for NKS sounds. */
class BatchHost : public HeadlessPresetHost {
public:
    using HeadlessPresetHost::HeadlessPresetHost;
    void addControllerPages(ControllerAssignmetChunk& chunk) override
    {
        chunk.addPage();
        ParameterAssignmetChunk& cutoff = chunk.getParameter(0, 0);
        cutoff.setIntProperty(&ParameterAssignmetChunkProperty::ID, 7);
        cutoff.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "Cutoff");
    }
    std::string getNativePresetSuffix() override { return "fxp"; }
    std::vector<uint8_t> getNativePresetImage() override
    {
        std::string state;
        getStateInfo("Presets", state);
        const std::string image = "image of " + state;
        return std::vector<uint8_t>(image.begin(), image.end());
    }
};

/**
 * The main list over Local (Pad.vzp, Keys.vzp, Sub/Lead.vzp) and User (Bass.vzp), listing
 * Local (a database folder lists its sub-folders' presets too); the instance's state is
 * "current" and Bass the current preset.
 */
struct BatchFixture {
    explicit BatchFixture(bool userRule = false)
    {
        auto batchHost = std::make_unique<BatchHost>(library.dataFolder());
        batchHost->pluginInfo() = library.host->pluginInfo();
        library.host = std::move(batchHost);
        local = library.localDirectory();
        user = library.userDirectory();
        writeText(local / "Pad.vzp", batchState(library, "pad"));
        writeText(local / "Keys.vzp", batchState(library, "keys"));
        writeText(local / "Sub" / "Lead.vzp", batchState(library, "lead"));
        writeText(user / "Bass.vzp", batchState(library, "bass"));
        setRule(userRule);
        list = library.makeList("Presets");
        host().setModuleState("Presets", batchState(library, "current"));
        list->setCurrentPreset("Bass", ".vzp", row("Bass", ".vzp", "\\User"));
        list->updatePresetList(folder("\\Local"), true);
        host().clearRecords();
    }
    void setRule(bool on)
    {
        host().getPreferences()->setPreferenceValue("PresetBrowser", "Always Save Into User Folder",
            on ? "YES" : "NO", 0, 1, nullptr, false, false);
    }
    HeadlessPresetHost& host() { return *library.host; }
    PresetFolder* folder(const std::string& treePath)
    {
        return list->getRootFolder()->findFolderByPath(path(treePath), false);
    }
    KT_Presets::Database& db() { return *list->getAttachedDatabase(); }
    std::optional<int64_t> row(
        const std::string& name, const std::string& suffix, const std::string& treePath)
    {
        return db().findPresetID(name, suffix, path(treePath).utf8());
    }
    /** The listed items of the file names, in order; the test stops when one is not listed. */
    std::vector<PresetListItem*> items(const std::vector<std::string>& fileNames)
    {
        std::vector<PresetListItem*> found;
        for (const std::string& fileName : fileNames) {
            PresetListItem* item = listedFile(*list, fileName);
            BOOST_TEST_REQUIRE(item != nullptr, fileName << " is not listed");
            found.push_back(item);
        }
        return found;
    }
    std::vector<std::string> boxes()
    {
        std::vector<std::string> shown;
        for (const HeadlessPresetHost::MessageBox& box : host().getMessageBoxes())
            shown.push_back(box.title + ": " + box.text);
        return shown;
    }
    std::vector<std::string> boxTitles() { return host().getMessageBoxTitles(); }

    Library library;
    fs::path local;
    fs::path user;
    std::unique_ptr<ModulePresetList> list;
};

BOOST_AUTO_TEST_SUITE(preset_batch)

BOOST_AUTO_TEST_CASE(a_conversion_saves_what_loaded_and_puts_the_instrument_back)
{
    enum class Fault { kNone, kKeysDoesNotLoad, kKeysTargetIsAFolder };
    struct Case {
        const char* label;
        int32_t format;
        bool userRule;
        Fault fault;
        int32_t saved;
        std::string box; // the one box shown, or empty
    };
    const std::vector<Case> cases = {
        { "native, beside each source", 0, false, Fault::kNone, 3, "" },
        { "native, one does not load", 0, false, Fault::kKeysDoesNotLoad, 2,
            "Loading preset failed" },
        { "native, one cannot be saved", 0, false, Fault::kKeysTargetIsAFolder, 2,
            "Saving file failed" },
        { ".vzp in place, one does not load", 1, false, Fault::kKeysDoesNotLoad, 2,
            "Loading preset failed" },
        { ".vzp into User", 1, true, Fault::kNone, 3, "" },
        { ".vzp into User, one does not load", 1, true, Fault::kKeysDoesNotLoad, 2,
            "Loading preset failed" },
        { ".vzp into User, one cannot be saved", 1, true, Fault::kKeysTargetIsAFolder, 2,
            "Saving file failed" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BatchFixture f(c.userRule);
            const std::string suffix = c.format == 0 ? ".fxp" : ".vzp";
            // Where each preset's file is and where its converted file goes.
            const std::map<std::string, fs::path> sources
                = { { "Pad", f.local }, { "Keys", f.local }, { "Lead", f.local / "Sub" } };
            const auto targetOf = [&](const std::string& name) {
                return (c.userRule ? f.user : sources.at(name)) / (name + suffix);
            };
            if (c.fault == Fault::kKeysDoesNotLoad)
                writeText(f.local / "Keys.vzp", "#KT=SomeOtherProduct\n#cm=VCF1\nName=keys\n");
            if (c.fault == Fault::kKeysTargetIsAFolder)
                fs::create_directories(targetOf("Keys"));
            const std::string keysBefore = batchRead(f.local / "Keys.vzp");
            f.host().setIntegerSetting(ModulePresetList::kSaveFormatSetting, c.format);
            const std::optional<int64_t> bassRow = f.list->getCurrentPresetID();

            ModulePresetList::ConversionCount count;
            BOOST_TEST(f.list->convertPresetsToNks(
                f.items({ "Pad.vzp", "Keys.vzp", "Lead.vzp" }), &count));
            BOOST_TEST(count.processed == 3);
            BOOST_TEST(count.saved == c.saved);
            BOOST_TEST(f.boxTitles()
                == (c.box.empty() ? std::vector<std::string>()
                                  : std::vector<std::string> { c.box }));
            for (const char* name : { "Pad", "Keys", "Lead" }) {
                BOOST_TEST_CONTEXT(name)
                {
                    const fs::path target = targetOf(name);
                    const std::string state = batchState(f.library,
                        name == std::string("Pad")        ? "pad"
                            : name == std::string("Keys") ? "keys"
                                                          : "lead");
                    const std::string want = c.format == 0 ? "image of " + state : state;
                    const bool failing = name == std::string("Keys") && c.fault != Fault::kNone;
                    if (!failing)
                        BOOST_TEST(batchRead(target) == want);
                    else if (c.fault == Fault::kKeysTargetIsAFolder)
                        BOOST_TEST(fs::is_directory(target));
                    else if (target != f.local / "Keys.vzp")
                        BOOST_TEST(!fs::exists(target));
                }
            }
            // The file that did not load is as it was, whatever the format.
            BOOST_TEST(batchRead(f.local / "Keys.vzp") == keysBefore);
            // The instrument, the current preset and the listed folder as before.
            BOOST_TEST(moduleStateOf(f.host(), "Presets") == batchState(f.library, "current"));
            BOOST_TEST(f.list->getCurrentPresetName() == "Bass");
            BOOST_TEST((f.list->getCurrentPresetID() == bassRow));
            BOOST_TEST((f.list->getCurrentFolderPath() == f.folder("\\Local")->getPath()));
            BOOST_TEST(listedFile(*f.list, "Pad.vzp") != nullptr);
            BOOST_TEST(f.host().getUndoNames().empty());
            const std::vector<int32_t> numbers = f.host().getViewMessageNumbers();
            const auto changed = std::find(numbers.begin(), numbers.end(), 65);
            BOOST_TEST((changed != numbers.end()
                && std::find(changed, numbers.end(), 64) != numbers.end()));
        }
    }
}

BOOST_AUTO_TEST_CASE(an_nks_conversion_tells_how_many_were_saved)
{
    struct Case {
        const char* label;
        bool keysLoads;
        bool keysTargetFree;
        std::vector<std::string> boxes; // titles before the count
        int32_t saved;
    };
    const std::vector<Case> cases = {
        { "all three", true, true, {}, 3 },
        { "one does not load", false, true, { "Loading preset failed" }, 2 },
        { "one cannot be saved", true, false, { "Saving file failed" }, 2 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BatchFixture f;
            const std::map<std::string, std::pair<fs::path, std::string>> sources = {
                { "Pad", { f.local, "pad" } },
                { "Keys", { f.local, "keys" } },
                { "Lead", { f.local / "Sub", "lead" } },
            };
            if (!c.keysLoads)
                writeText(f.local / "Keys.vzp", "#KT=SomeOtherProduct\n#cm=VCF1\nName=keys\n");
            // Sounds go to the folder NKS hosts scan, all three side by side.
            const fs::path nks = f.list->getNksPresetPath("");
            BOOST_REQUIRE(!nks.empty());
            if (!c.keysTargetFree)
                fs::create_directories(nks / "Keys.nksf");
            f.host().setIntegerSetting(ModulePresetList::kSaveFormatSetting, 3);
            ModulePresetList::ConversionCount count;
            BOOST_TEST(f.list->convertPresetsToNks(
                f.items({ "Pad.vzp", "Keys.vzp", "Lead.vzp" }), &count));
            BOOST_TEST(count.saved == c.saved);
            std::vector<std::string> titles = c.boxes;
            titles.push_back("Preset Conversion");
            BOOST_TEST(f.boxTitles() == titles);
            BOOST_TEST(f.host().getMessageBoxes().back().text
                == std::to_string(c.saved)
                    + " presets saved as .nksf. Please go to preferences in your NKS host and "
                      "Rescan the "
                    + f.library.host->getProductName() + " preset directory.");
            for (const auto& [name, source] : sources) {
                BOOST_TEST_CONTEXT(name)
                {
                    BOOST_TEST(!fs::exists(source.first / (name + ".nksf")));
                    const fs::path target = nks / (name + ".nksf");
                    if (name == "Keys" && !(c.keysLoads && c.keysTargetFree)) {
                        BOOST_TEST((!fs::exists(target) || fs::is_directory(target)));
                        continue;
                    }
                    // Each sound holds the state of its own preset.
                    const std::string bytes = batchRead(target);
                    BOOST_TEST(bytes.compare(0, 4, "RIFF") == 0);
                    BOOST_TEST(
                        bytes.find("#pgm=" + name + "\n" + batchState(f.library, source.second))
                        != std::string::npos);
                }
            }
            BOOST_TEST(moduleStateOf(f.host(), "Presets") == batchState(f.library, "current"));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_conversion_without_presets_or_state_does_nothing)
{
    BatchFixture f;
    const std::map<std::string, std::string> before = batchFiles(f.local);
    BOOST_TEST(!f.list->convertPresetsToNks({}));
    // An instrument that cannot tell its state could not be put back: nothing starts.
    f.host().setModuleState("Presets", "");
    ModulePresetList::ConversionCount count;
    BOOST_TEST(!f.list->convertPresetsToNks(f.items({ "Pad.vzp" }), &count));
    BOOST_TEST(count.processed == 0);
    BOOST_TEST((batchFiles(f.local) == before));
    BOOST_TEST(f.host().getStateCalls().empty());
}

BOOST_AUTO_TEST_CASE(copies_take_the_first_free_numbered_name)
{
    struct Case {
        const char* label;
        const char* target;
        std::vector<std::string> taken; // files already in the target folder
        std::string copy;
    };
    const std::vector<Case> cases = {
        { "a free name stays", "\\User", {}, "Pad.vzp" },
        { "a taken name gets 2", "\\User", { "Pad.vzp" }, "Pad 2.vzp" },
        { "2 taken too gets 3", "\\User", { "Pad.vzp", "Pad 2.vzp" }, "Pad 3.vzp" },
        { "a folder of the name counts as taken", "\\User", { "Pad.vzp/" }, "Pad 2.vzp" },
        { "into its own folder", "\\Local", {}, "Pad 2.vzp" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BatchFixture f;
            PresetFileFolder* target = f.folder(c.target)->asFileFolder();
            for (const std::string& name : c.taken) {
                if (name.back() == '/')
                    fs::create_directories(target->getDirectory() / name);
                else
                    writeText(target->getDirectory() / name, "taken " + name);
            }
            const std::map<std::string, std::string> before = batchFiles(target->getDirectory());
            const int64_t source = f.items({ "Pad.vzp" })[0]->getPresetID();
            f.db().setFavourite(source, 2);
            BOOST_TEST(f.list->copyPresets(f.items({ "Pad.vzp" }), target));
            BOOST_TEST(f.boxes().empty());
            std::map<std::string, std::string> after = batchFiles(target->getDirectory());
            BOOST_TEST(after[c.copy] == batchState(f.library, "pad"));
            after.erase(c.copy);
            BOOST_TEST((after == before)); // nothing else written or replaced
            const std::string name = fs::path(c.copy).stem().string();
            const std::optional<int64_t> copied = f.row(name, ".vzp", c.target);
            BOOST_REQUIRE(copied.has_value());
            BOOST_TEST(*copied != source);
            BOOST_TEST(f.db().getPresetDescription(*copied)->mFavourite == 2);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_copy_that_fails_is_named_and_the_rest_goes_on)
{
    BatchFixture f;
    const std::vector<PresetListItem*> items = f.items({ "Keys.vzp", "Pad.vzp" });
    fs::remove(f.local / "Keys.vzp"); // gone since the list was read
    BOOST_TEST(!f.list->copyPresets(items, f.folder("\\User")));
    BOOST_TEST(f.boxes()
        == std::vector<std::string> {
            "Copy Presets Error: These presets could not be copied: Keys.vzp" });
    BOOST_TEST(batchRead(f.user / "Pad.vzp") == batchState(f.library, "pad"));
    BOOST_TEST(!fs::exists(f.user / "Keys.vzp"));
    BOOST_TEST(f.row("Pad", ".vzp", "\\User").has_value());
    BOOST_TEST(!f.row("Keys", ".vzp", "\\User").has_value());

    // A target folder that vanished: nothing copied, every preset named, no rows.
    f.host().clearRecords();
    PresetFolder* sub = f.folder("\\Local\\Sub");
    fs::remove_all(f.local / "Sub");
    BOOST_TEST(!f.list->copyPresets(f.items({ "Pad.vzp" }), sub));
    BOOST_TEST(f.boxes()
        == std::vector<std::string> {
            "Copy Presets Error: These presets could not be copied: Pad.vzp" });
    BOOST_TEST(!f.row("Pad", ".vzp", "\\Local\\Sub").has_value());
}

BOOST_AUTO_TEST_CASE(a_folder_copies_its_tree_as_it_was_once)
{
    struct Case {
        const char* label;
        const char* target;
        fs::path made; // the copy's folder, relative to Local
    };
    const std::vector<Case> cases = {
        { "into its own sub-folder", "\\Local\\A\\B", "A/B/A" },
        { "into itself", "\\Local\\A", "A/A" },
        { "beside itself", "\\Local", "A 2" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            Library library;
            const fs::path local = library.localDirectory();
            writeText(local / "A" / "Pad.vzp", "pad");
            writeText(local / "A" / "B" / "Keys.vzp", "keys");
            std::unique_ptr<ModulePresetList> list = library.makeList("Presets");
            PresetFolder* root = list->getRootFolder();
            const std::map<std::string, std::string> before = batchFiles(local);
            BOOST_TEST(list->copyFolder(root->findFolderByPath(path("\\Local\\A"), false),
                root->findFolderByPath(path(c.target), false), false));
            BOOST_TEST(library.host->getMessageBoxes().empty());
            std::map<std::string, std::string> expected = before;
            expected[(c.made / "Pad.vzp").generic_string()] = "pad";
            expected[(c.made / "B" / "Keys.vzp").generic_string()] = "keys";
            BOOST_TEST((batchFiles(local) == expected));
            KT_Presets::Database& db = *list->getAttachedDatabase();
            const std::string made = "\\Local\\" + c.made.generic_string();
            std::string madeTree = made;
            std::replace(madeTree.begin(), madeTree.end(), '/', '\\');
            BOOST_TEST(db.findPresetID("Pad", ".vzp", path(madeTree).utf8()).has_value());
            BOOST_TEST(db.findPresetID("Keys", ".vzp", path(madeTree + "\\B").utf8()).has_value());
            BOOST_TEST(
                list->getRootFolder()->findFolderByPath(path(madeTree + "\\B"), true) != nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_tag_folder_dropped_on_a_folder_copies_its_presets)
{
    BatchFixture f;
    for (const char* file : { "Pad.vzp", "Lead.vzp" })
        f.db().setFavourite(f.items({ file })[0]->getPresetID(), 1);
    PresetFolder* favourites = f.folder("\\Favourites\\Favourite 1");
    BOOST_REQUIRE(favourites != nullptr);
    const std::string made = favourites->getLabel();
    const std::map<std::string, std::string> before = batchFiles(f.user);
    // Dropped without copy asked: presets of a tag are copied, never moved.
    f.folder("\\User")->dropFolder(favourites, false);
    BOOST_TEST(f.boxes().empty());
    std::map<std::string, std::string> expected = before;
    expected[made + "/Pad.vzp"] = batchState(f.library, "pad");
    expected[made + "/Lead.vzp"] = batchState(f.library, "lead");
    BOOST_TEST((batchFiles(f.user) == expected));
    BOOST_TEST(f.row("Lead", ".vzp", "\\User\\" + made).has_value());
}

BOOST_AUTO_TEST_CASE(duplicates_go_beside_or_into_user_and_become_current)
{
    struct Case {
        const char* label;
        bool userRule;
        const char* listed;
        std::string file;
        std::string copyFolder; // tree path
        std::string copy;
    };
    const std::vector<Case> cases = {
        { "Local, rule off", false, "\\Local", "Pad.vzp", "\\Local", "Pad 2.vzp" },
        { "Local, rule on", true, "\\Local", "Pad.vzp", "\\User", "Pad 2.vzp" },
        { "User, rule on", true, "\\User", "Bass.vzp", "\\User", "Bass 2.vzp" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BatchFixture f(c.userRule);
            f.list->updatePresetList(f.folder(c.listed), true);
            PresetListItem* item = f.items({ c.file })[0];
            const std::string content = batchRead(item->getFullPath());
            f.db().setFavourite(item->getPresetID(), 3);
            f.host().clearRecords();
            BOOST_TEST(f.list->duplicatePresets({ item }));
            BOOST_TEST(f.boxes().empty());
            const fs::path copy = f.folder(c.copyFolder)->asFileFolder()->getDirectory() / c.copy;
            BOOST_TEST(batchRead(copy) == content);
            const std::string name = fs::path(c.copy).stem().string();
            const std::optional<int64_t> row = f.row(name, ".vzp", c.copyFolder);
            BOOST_REQUIRE(row.has_value());
            BOOST_TEST(f.db().getPresetDescription(*row)->mFavourite == 3);
            BOOST_TEST(f.list->getCurrentPresetName() == name);
            BOOST_TEST((f.list->getCurrentPresetID() == row));
            BOOST_TEST((f.list->getCurrentFolderPath() == path(c.copyFolder)));
            BOOST_TEST(moduleStateOf(f.host(), "Presets") == content);
        }
    }
}

BOOST_AUTO_TEST_CASE(duplicating_again_counts_on_and_selects_the_others)
{
    BatchFixture f;
    BOOST_TEST(f.list->duplicatePresets(f.items({ "Pad.vzp", "Keys.vzp" })));
    BOOST_TEST(f.list->duplicatePresets(f.items({ "Pad.vzp" })));
    BOOST_TEST(batchRead(f.local / "Pad 3.vzp") == batchState(f.library, "pad"));
    BOOST_TEST(f.list->getCurrentPresetName() == "Pad 3");
    // Two at once: the first is current, both are selected.
    BOOST_TEST(f.list->duplicatePresets(f.items({ "Keys.vzp", "Pad.vzp" })));
    BOOST_TEST(f.list->getCurrentPresetName() == "Keys 3");
    std::vector<std::string> selected;
    for (const PresetListItem* item : f.list->getSelection())
        selected.push_back(item->getName());
    BOOST_TEST(selected == (std::vector<std::string> { "Keys 3", "Pad 4" }));
}

BOOST_AUTO_TEST_CASE(a_duplicate_without_its_file_makes_no_row)
{
    BatchFixture f;
    const std::vector<PresetListItem*> items = f.items({ "Pad.vzp", "Keys.vzp" });
    fs::remove(f.local / "Keys.vzp");
    BOOST_TEST(!f.list->duplicatePresets(items));
    BOOST_TEST(f.boxes()
        == std::vector<std::string> {
            "Duplicate Presets Error: These presets could not be duplicated: Keys.vzp" });
    BOOST_TEST(batchRead(f.local / "Pad 2.vzp") == batchState(f.library, "pad"));
    BOOST_TEST(!fs::exists(f.local / "Keys 2.vzp"));
    BOOST_TEST(!f.row("Keys 2", ".vzp", "\\Local").has_value());
    BOOST_TEST(f.list->getCurrentPresetName() == "Pad 2");
}

BOOST_AUTO_TEST_CASE(a_module_list_duplicates_without_a_database)
{
    ModuleListFixture f;
    f.list->updatePresetList(f.list->getLocalFolder(), false);
    const fs::path folder = f.library.moduleDirectory("Filter");
    BOOST_TEST(f.list->duplicatePresets({ listedFile(*f.list, "Alpha.vzp") }));
    BOOST_TEST(batchRead(folder / "Alpha 2.vzp") == batchRead(folder / "Alpha.vzp"));
    BOOST_TEST(listedFile(*f.list, "Alpha 2.vzp") != nullptr);
}

BOOST_AUTO_TEST_CASE(the_save_name_counts_on_while_generational_save_is_on)
{
    struct Case {
        const char* label;
        bool generational;
        bool useGenerations;
        std::string currentSuffix;
        std::vector<std::string> taken; // in Local besides Pad.vzp and Keys.vzp
        std::string name;
    };
    const std::vector<Case> cases = {
        { "off", false, true, ".vzp", {}, "Pad" },
        { "not asked for", true, false, ".vzp", {}, "Pad" },
        { "a file of the name", true, true, ".vzp", {}, "Pad 2" },
        { "2 taken too", true, true, ".vzp", { "Pad 2.vzp" }, "Pad 3" },
        { "the host's suffix looks for .vzp", true, true, "host", {}, "Pad 2" },
        { "no file of the suffix", true, true, ".fxp", {}, "Pad" },
        { "a folder of the name", true, true, ".fxp", { "Pad.fxp/" }, "Pad 2" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BatchFixture f;
            for (const std::string& name : c.taken) {
                if (name.back() == '/')
                    fs::create_directories(f.local / name);
                else
                    writeText(f.local / name, "taken");
            }
            f.host().getPreferences()->setPreferenceValue("PresetBrowser", "Generational Save",
                c.generational ? "YES" : "NO", 0, 1, nullptr, false, true);
            f.list->setCurrentPreset("Pad", c.currentSuffix);
            BOOST_TEST(f.list->makeSaveName(c.useGenerations) == c.name);
        }
    }
}

BOOST_AUTO_TEST_CASE(presets_listed_by_a_tag_folder_save_into_their_own_folders)
{
    struct Case {
        const char* label;
        bool userRule;
        const char* saveFolder;
    };
    const std::vector<Case> cases = {
        { "rule off", false, "\\Local\\Sub" },
        { "rule on", true, "\\User" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            BatchFixture f(c.userRule);
            for (const char* file : { "Pad.vzp", "Lead.vzp" })
                f.db().setFavourite(f.items({ file })[0]->getPresetID(), 1);
            PresetFolder* favourites = f.folder("\\Favourites\\Favourite 1");
            BOOST_REQUIRE(favourites != nullptr);
            const path favouritesPath = favourites->getPath();
            f.list->updatePresetList(favourites, true);
            f.list->selectPreset(f.items({ "Lead.vzp" })[0]);
            BOOST_TEST(f.list->getCurrentPresetName() == "Lead");
            const PresetFileFolder* target = f.list->getSaveTargetFolder();
            BOOST_REQUIRE(target != nullptr);
            BOOST_TEST((target->getPath() == path(c.saveFolder)));

            // Converted, each goes beside its own file (or into User), and the tag folder is
            // listed again.
            f.host().setIntegerSetting(ModulePresetList::kSaveFormatSetting, 0);
            BOOST_TEST(f.list->convertPresetsToNks(f.items({ "Pad.vzp", "Lead.vzp" })));
            const fs::path pad = (c.userRule ? f.user : f.local) / "Pad.fxp";
            const fs::path lead = (c.userRule ? f.user : f.local / "Sub") / "Lead.fxp";
            BOOST_TEST(batchRead(pad) == "image of " + batchState(f.library, "pad"));
            BOOST_TEST(batchRead(lead) == "image of " + batchState(f.library, "lead"));
            BOOST_TEST((f.list->getCurrentFolderPath() == favouritesPath));
            BOOST_TEST(f.list->getCurrentPresetName() == "Lead");
        }
    }
}

BOOST_AUTO_TEST_CASE(the_nks_preset_path_lies_in_the_product_folder)
{
    BatchFixture f;
    const fs::path folder = f.list->getNksPresetPath("");
    BOOST_REQUIRE(!folder.empty());
    BOOST_TEST(fs::is_directory(folder));
    BOOST_TEST(folder.filename() == f.library.subProduct());
    BOOST_TEST(folder.parent_path().filename() == "NKS");
    // Below the test home, never the real one.
    const std::string home = ZarnTest::home();
    BOOST_TEST(folder.string().compare(0, home.size(), home) == 0);
    BOOST_TEST((f.list->getNksPresetPath("Pad.nksf") == folder / "Pad.nksf"));
    for (const char* refused : { "../Pad.nksf", "Lead/Pad.nksf", "..", "." })
        BOOST_TEST(f.list->getNksPresetPath(refused).empty(), refused);
    // Without a sub-product there is no NKS folder.
    f.host().pluginInfo().subProductName[0] = 0;
    BOOST_TEST(f.list->getNksPresetPath("Pad.nksf").empty());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetBatchTest
