// Saving presets: the file and format each save format gives, the overwrite question and its
// answers, the three rotating backups, and saves that fail (a write cut short by the file size
// limit, a read-only folder, a backup that cannot be made): the old file stays byte for byte,
// no temporary file is left and the current preset, "PFile" and the database row stay as they
// were. A database that cannot serve (not to be opened, locked, read-only) leaves the presets
// listed from their folders with a line that says why; a save is written and said not indexed,
// and the timer's retry lists and indexes it once the database is back.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KT_Files/Presets/KT_Sqlite.h"
#include "tests/presets/PresetListTestSupport.h"
#include "tests/support/FileModesBindRoot.h"

#include <boost/test/unit_test.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace PresetSavingTest {

using namespace PresetListTest;

/** The listed presets' file names, separated by blanks. */
std::string joinedNames(const ModulePresetList& list)
{
    std::string out;
    for (const std::string& name : presetNames(list))
        out += (out.empty() ? "" : " ") + name;
    return out;
}

std::string savingRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** The names in a folder (files and folders, hidden ones too). */
std::set<std::string> savingNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

/** The headless host with the plug-in format's own image, the patch export and the saving
 *  mark recorded. */
class SavingHost : public HeadlessPresetHost {
public:
    using HeadlessPresetHost::HeadlessPresetHost;
    std::string getNativePresetSuffix() override { return nativeSuffix; }
    std::vector<uint8_t> getNativePresetImage() override
    {
        return std::vector<uint8_t>(nativeImage.begin(), nativeImage.end());
    }
    std::vector<uint8_t> exportPatchXML() override
    {
        return std::vector<uint8_t>(patchXml.begin(), patchXml.end());
    }
    void nativePresetChanged(const std::string& name) override { nativeNames.push_back(name); }
    void setInstanceFlag(bool on) override { instanceFlags.push_back(on); }

    std::string nativeSuffix = "fxp";
    std::string nativeImage = "CcnK native image";
    std::string patchXml = "<?xml version=\"1.0\"?>\n<JukeboxPatch/>";
    std::vector<std::string> nativeNames;
    std::vector<bool> instanceFlags;
};

std::string savingState(const Library& library, const std::string& version)
{
    return "#KT=" + library.subProduct() + "\n#cm=VCF1\nName=" + version + "\n";
}

/** The main list listing Local (Pad.vzp of version 1, Keys.vzp) with User (Bass.vzp); the
 *  instance's state is version 2; save format 1; Pad is the current preset. */
struct SavingFixture {
    explicit SavingFixture(bool userRule = false)
    {
        auto saving = std::make_unique<SavingHost>(library.dataFolder());
        saving->pluginInfo() = library.host->pluginInfo();
        library.host = std::move(saving);
        local = library.localDirectory();
        writeText(local / "Pad.vzp", savingState(library, "1"));
        writeText(local / "Keys.vzp", savingState(library, "keys"));
        writeText(library.userDirectory() / "Bass.vzp", savingState(library, "bass"));
        // Saves go where the list is, not into "User" (its own case below).
        library.host->getPreferences()->setPreferenceValue("PresetBrowser",
            "Always Save Into User Folder", userRule ? "YES" : "NO", 0, 1, nullptr, false, false);
        list = library.makeList("Presets");
        host().setIntegerSetting(ModulePresetList::kSaveFormatSetting, 1);
        host().setModuleState("Presets", savingState(library, "2"));
        list->updatePresetList(folder("\\Local"), true);
        list->setCurrentPreset("Pad", ".vzp");
        host().setParameter("PCore", "PFile", "Pad.vzp");
        host().clearRecords();
    }
    SavingHost& host() { return static_cast<SavingHost&>(*library.host); }
    PresetFolder* folder(const char* treePath)
    {
        return list->getRootFolder()->findFolderByPath(path(treePath), false);
    }
    std::optional<int64_t> rowOf(const std::string& name, const std::string& suffix)
    {
        return list->getAttachedDatabase()->findPresetID(
            name, suffix, folder("\\Local")->getPath().utf8());
    }
    std::vector<std::string> boxTitles() { return host().getMessageBoxTitles(); }

    Library library;
    fs::path local;
    std::unique_ptr<ModulePresetList> list;
};

BOOST_AUTO_TEST_SUITE(preset_saving)

BOOST_AUTO_TEST_CASE(each_save_writes_its_file_or_nothing)
{
    struct Case {
        const char* label;
        std::string name;
        int32_t format;
        std::optional<int32_t> answer; // scripted answer of the overwrite question
        bool withoutAsking;
        bool saved;
        std::string file; // in Local; empty: no new file at all
        std::string content; // "state", "image", "xml" or "old" (version 1 kept)
        bool asked;
        std::string box; // title of the one box shown, or empty
        std::string currentName; // the current preset afterwards
    };
    const std::vector<Case> cases = {
        { "a slash is refused", "Lead/Pad", 1, {}, false, false, "", "", false,
            "Saving preset failed", "Pad" },
        { "a colon is refused", "Lead:Pad", 1, {}, false, false, "", "", false,
            "Saving preset failed", "Pad" },
        { "a dot-dot name is refused", "..", 1, {}, false, false, "", "", false,
            "Saving preset failed", "Pad" },
        { "a line break is refused", "Lead\nPad", 1, {}, false, false, "", "", false,
            "Saving preset failed", "Pad" },
        { "59 bytes are refused", std::string(59, 'x'), 1, {}, false, false, "", "", false,
            "Saving preset failed", "Pad" },
        { "58 bytes save", std::string(58, 'x'), 1, {}, false, true, std::string(58, 'x') + ".vzp",
            "state", false, "", std::string(58, 'x') },
        { "a blank saves", "Lead Pad", 1, {}, false, true, "Lead Pad.vzp", "state", false, "",
            "Lead Pad" },
        { "cancel keeps everything", "Pad", 1, 0, false, false, "Pad.vzp", "old", true, "", "Pad" },
        { "overwrite replaces", "Pad", 1, 2, false, true, "Pad.vzp", "state", true, "", "Pad" },
        { "without asking replaces", "Pad", 1, {}, true, true, "Pad.vzp", "state", false, "",
            "Pad" },
        { "the patch export", "Pad", 45, {}, false, true, "Pad.vopatch", "xml", false, "", "Pad" },
        { "the native image", "Pad", 0, {}, false, true, "Pad.fxp", "image", false, "", "Pad" },
        // The headless host lays out no controller pages, without which no sound file is made.
        { "an NKS export without pages", "Pad", 3, {}, false, false, "", "", false,
            "Saving file failed", "Pad" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            SavingFixture f;
            f.host().setIntegerSetting(ModulePresetList::kSaveFormatSetting, c.format);
            if (c.answer)
                f.host().scriptPresetExistsAnswer(*c.answer);
            const std::set<std::string> before = savingNames(f.local);
            BOOST_TEST(f.list->savePreset(c.name, c.withoutAsking, false) == c.saved);
            BOOST_TEST(!f.host().getPresetExistsQuestions().empty() == c.asked);
            BOOST_TEST(f.boxTitles()
                == (c.box.empty() ? std::vector<std::string>()
                                  : std::vector<std::string> { c.box }));
            BOOST_TEST(f.list->getCurrentPresetName() == c.currentName);
            std::set<std::string> after = savingNames(f.local);
            if (!c.file.empty())
                after.erase(c.file);
            std::set<std::string> expected = before;
            if (!c.file.empty())
                expected.erase(c.file);
            // No backup, no temporary, no other file.
            BOOST_TEST((after == expected));
            if (c.file.empty())
                continue;
            const std::string written = savingRead(f.local / c.file);
            const std::string want = c.content == "state" ? savingState(f.library, "2")
                : c.content == "image"                    ? f.host().nativeImage
                : c.content == "xml"                      ? f.host().patchXml
                                                          : savingState(f.library, "1");
            BOOST_TEST(written == want);
            if (c.saved) {
                const std::string suffix = fs::path(c.file).extension().string();
                BOOST_TEST((f.host().parameter("PCore", "PFile")
                    == std::optional<std::string>(c.name + suffix)));
                BOOST_TEST((f.host().parameter("PCore", "PFold")
                    == std::optional<std::string>(f.folder("\\Local")->getPath().utf8())));
                BOOST_TEST(f.list->getCurrentPresetSuffix() == suffix);
                // The patch export is no preset the library lists.
                const bool listed = suffix != ".vopatch";
                const std::optional<int64_t> row = f.rowOf(c.name, suffix);
                BOOST_TEST(row.has_value() == listed);
                BOOST_TEST((f.list->getCurrentPresetID() == row));
                BOOST_TEST((listedFile(*f.list, c.file) != nullptr) == listed);
                BOOST_TEST((f.host().nativeNames == std::vector<std::string> { c.name }));
                BOOST_TEST((f.host().instanceFlags == std::vector<bool> { true, false }));
            } else {
                BOOST_TEST((
                    f.host().parameter("PCore", "PFile") == std::optional<std::string>("Pad.vzp")));
                BOOST_TEST(f.host().nativeNames.empty());
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_format_without_its_own_image_saves_the_instance_format)
{
    struct Case {
        const char* label;
        std::string suffix;
        std::string image;
    };
    const std::vector<Case> cases = {
        { "no image", "fxp", "" },
        { "no suffix", "", "CcnK image" },
        { "the instance's own suffix", "vzp", "CcnK image" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            SavingFixture f;
            f.host().setIntegerSetting(ModulePresetList::kSaveFormatSetting, 0);
            f.host().nativeSuffix = c.suffix;
            f.host().nativeImage = c.image;
            BOOST_TEST(f.list->savePreset("Strings", false, false));
            BOOST_TEST(savingRead(f.local / "Strings.vzp") == savingState(f.library, "2"));
            BOOST_TEST(!fs::exists(f.local / "Strings.fxp"));
            BOOST_TEST(f.list->getCurrentPresetSuffix() == ".vzp");
        }
    }
}

BOOST_AUTO_TEST_CASE(with_the_user_folder_rule_a_save_goes_into_user)
{
    SavingFixture f(true);
    BOOST_TEST(f.list->savePreset("Strings", false, false));
    BOOST_TEST(!fs::exists(f.local / "Strings.vzp"));
    BOOST_TEST(
        savingRead(f.library.userDirectory() / "Strings.vzp") == savingState(f.library, "2"));
    BOOST_TEST((f.list->getCurrentFolderPath() == f.folder("\\User")->getPath()));
    BOOST_TEST(listedFile(*f.list, "Strings.vzp") != nullptr);
}

BOOST_AUTO_TEST_CASE(backup_and_save_keeps_the_three_newest_versions)
{
    SavingFixture f;
    // After each "Backup + Save" of versions 2..6: the versions in Pad.vzp, .bak, .bak1 and
    // .bak2 ("" where there is no such file).
    const std::vector<std::vector<std::string>> expected = {
        { "2", "1", "", "" },
        { "3", "1", "2", "" },
        { "4", "1", "2", "3" },
        { "5", "2", "3", "4" },
        { "6", "3", "4", "5" },
    };
    const std::vector<std::string> names
        = { "Pad.vzp", "Pad.vzp.bak", "Pad.vzp.bak1", "Pad.vzp.bak2" };
    for (size_t save = 0; save < expected.size(); ++save) {
        BOOST_TEST_CONTEXT("save " << save + 1)
        {
            f.host().setModuleState("Presets", savingState(f.library, std::to_string(save + 2)));
            f.host().scriptPresetExistsAnswer(ModulePresetList::kAnswerBackup);
            BOOST_TEST(f.list->savePreset("Pad", false, false));
            for (size_t i = 0; i < names.size(); ++i) {
                const fs::path file = f.local / names[i];
                const std::string want = expected[save][i];
                BOOST_TEST(fs::exists(file) == !want.empty(), names[i]);
                if (!want.empty())
                    BOOST_TEST(savingRead(file) == savingState(f.library, want), names[i]);
            }
        }
    }
    BOOST_TEST(f.host().getMessageBoxes().empty());
    BOOST_TEST(savingNames(f.local).size() == 5u); // Pad with three backups, Keys
}

BOOST_AUTO_TEST_CASE(a_backup_that_fails_fails_the_save_before_the_file_is_touched)
{
    SavingFixture f;
    writeText(f.local / "Pad.vzp.bak", "oldest");
    fs::create_directories(f.local / "Pad.vzp.bak1"); // cannot take .bak's place
    writeText(f.local / "Pad.vzp.bak2", "newest");
    const std::optional<int64_t> row = f.rowOf("Pad", ".vzp");
    f.host().scriptPresetExistsAnswer(ModulePresetList::kAnswerBackup);
    BOOST_TEST(!f.list->savePreset("Pad", false, false));
    BOOST_TEST(savingRead(f.local / "Pad.vzp") == savingState(f.library, "1"));
    BOOST_TEST(f.boxTitles() == std::vector<std::string> { "Saving file failed" });
    BOOST_TEST(f.host().instanceFlags.empty());
    BOOST_TEST((f.rowOf("Pad", ".vzp") == row));
    BOOST_TEST((f.host().parameter("PCore", "PFile") == std::optional<std::string>("Pad.vzp")));
}

BOOST_AUTO_TEST_CASE(a_write_cut_short_leaves_the_old_file_whole)
{
    SavingFixture f;
    // A state far above the file size limit the child process gets.
    f.host().setModuleState("Presets", savingState(f.library, std::string(64 * 1024, 'x')));
    const std::string old = savingRead(f.local / "Pad.vzp");
    const std::set<std::string> names = savingNames(f.local);
    const std::optional<int64_t> row = f.rowOf("Pad", ".vzp");
    BOOST_REQUIRE(row.has_value());
    f.list->setCurrentPreset("Pad", ".vzp", row);
    f.host().clearRecords();

    const pid_t child = ::fork();
    BOOST_REQUIRE(child >= 0);
    if (child == 0) {
        // The write fails with EFBIG instead of the signal ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 1024, 1024 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int failures = 0;
        if (f.list->savePreset("Pad", true, false))
            failures |= 1;
        if (f.boxTitles() != std::vector<std::string> { "Saving file failed" })
            failures |= 2;
        if (f.host().parameter("PCore", "PFile") != std::optional<std::string>("Pad.vzp"))
            failures |= 4;
        if (f.list->getCurrentPresetName() != "Pad" || f.list->getCurrentPresetID() != row)
            failures |= 8;
        if (!f.host().nativeNames.empty())
            failures |= 16;
        ::_exit(failures);
    }
    int status = 0;
    BOOST_REQUIRE(::waitpid(child, &status, 0) == child);
    BOOST_REQUIRE(WIFEXITED(status));
    // 1 saved, 2 no "Saving file failed", 4 "PFile" changed, 8 current preset changed,
    // 16 the plug-in format was told of a new preset.
    BOOST_TEST(WEXITSTATUS(status) == 0);
    BOOST_TEST(savingRead(f.local / "Pad.vzp") == old);
    BOOST_TEST((savingNames(f.local) == names)); // no temporary left
    BOOST_TEST((f.rowOf("Pad", ".vzp") == row));
}

BOOST_AUTO_TEST_CASE(a_read_only_folder_fails_the_save_and_keeps_the_file)
{
    if (::geteuid() == 0) {
        BOOST_TEST_MESSAGE("running as root: a read-only folder does not stop root, skipped");
        return;
    }
    SavingFixture f;
    const std::string old = savingRead(f.local / "Pad.vzp");
    const std::set<std::string> names = savingNames(f.local);
    fs::permissions(f.local,
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove);
    const bool saved = f.list->savePreset("Pad", true, false);
    fs::permissions(f.local, fs::perms::owner_write, fs::perm_options::add);
    BOOST_TEST(!saved);
    BOOST_TEST(savingRead(f.local / "Pad.vzp") == old);
    BOOST_TEST((savingNames(f.local) == names));
    BOOST_TEST(f.boxTitles() == std::vector<std::string> { "Saving file failed" });
    BOOST_TEST((f.host().parameter("PCore", "PFile") == std::optional<std::string>("Pad.vzp")));
}

BOOST_AUTO_TEST_CASE(the_write_probe_never_touches_the_file)
{
    SavingFixture f;
    const std::set<std::string> names = savingNames(f.local);
    BOOST_TEST(ModulePresetList::canWriteFile(f.local / "Pad.vzp"));
    BOOST_TEST(ModulePresetList::canWriteFile(f.local / "New.vzp"));
    BOOST_TEST(savingRead(f.local / "Pad.vzp") == savingState(f.library, "1"));
    BOOST_TEST((savingNames(f.local) == names));
    BOOST_TEST(!ModulePresetList::canWriteFile(f.local / "missing folder" / "New.vzp"));
    fs::create_directories(f.local / "Folder.vzp");
    BOOST_TEST(!ModulePresetList::canWriteFile(f.local / "Folder.vzp"));
}

BOOST_AUTO_TEST_CASE(a_module_preset_saves_into_its_folder_without_the_database)
{
    ModuleListFixture f;
    HeadlessPresetHost& host = *f.library.host;
    host.setModuleState("Filter 1", "#cm=VCF1\nName=Module\n");
    const fs::path folder = f.library.moduleDirectory("Filter");
    f.list->updatePresetList(f.list->getLocalFolder(), false);
    BOOST_TEST(f.list->savePreset("Delta", false, false));
    BOOST_TEST(savingRead(folder / "Delta.vzp") == "#cm=VCF1\nName=Module\n");
    BOOST_TEST(listedFile(*f.list, "Delta.vzp") != nullptr);
    BOOST_TEST(f.list->getCurrentPresetName() != "Delta");

    // Over a file: asked; "Backup + Save" keeps the old one.
    const std::string old = savingRead(folder / "Alpha.vzp");
    host.scriptPresetExistsAnswer(ModulePresetList::kAnswerBackup);
    BOOST_TEST(f.list->savePreset("Alpha", false, false));
    BOOST_TEST(host.getPresetExistsQuestions() == std::vector<std::string> { "Alpha" });
    BOOST_TEST(savingRead(folder / "Alpha.vzp.bak") == old);
    BOOST_TEST(savingRead(folder / "Alpha.vzp") == "#cm=VCF1\nName=Module\n");

    // No state: nothing written.
    host.setModuleState("Filter 1", "");
    BOOST_TEST(!f.list->savePreset("Empty", false, false));
    BOOST_TEST(!fs::exists(folder / "Empty.vzp"));
}

BOOST_AUTO_TEST_CASE(an_empty_state_writes_nothing_and_changes_nothing)
{
    SavingFixture f;
    f.host().setModuleState("Presets", "");
    const std::set<std::string> names = savingNames(f.local);
    BOOST_TEST(!f.list->savePreset("Fresh", false, false));
    BOOST_TEST((savingNames(f.local) == names));
    BOOST_TEST(f.list->getCurrentPresetName() == "Pad");
    BOOST_TEST(f.host().getParameterWrites().empty());
}

BOOST_AUTO_TEST_CASE(keep_list_saves_without_moving_the_current_preset)
{
    SavingFixture f;
    f.list->updatePresetList(f.folder("\\User"), true);
    f.list->setCurrentPreset("Bass", ".vzp");
    f.host().clearRecords();
    f.list->updatePresetList(f.folder("\\Local"), true);
    BOOST_TEST(f.list->savePreset("Keys", true, true));
    BOOST_TEST(savingRead(f.local / "Keys.vzp") == savingState(f.library, "2"));
    BOOST_TEST(f.list->getCurrentPresetName() == "Bass");
    BOOST_TEST(f.host().getParameterWrites().empty());
}

/** The bytes of every file at or below the places, by path (missing places hold none). */
std::map<std::string, std::string> savingSnapshot(const std::vector<fs::path>& places)
{
    std::map<std::string, std::string> bytes;
    for (const fs::path& place : places) {
        std::error_code error;
        if (fs::is_directory(place, error)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(place))
                if (entry.is_regular_file())
                    bytes[entry.path().string()] = savingRead(entry.path());
        } else if (fs::is_regular_file(place, error)) {
            bytes[place.string()] = savingRead(place);
        }
    }
    return bytes;
}

/** A way the preset database cannot serve, and what the page and a save say of it. */
struct UnservableCase {
    const char* what;
    /** Spoils the library's database once the presets are on disk; answers what undoes it. */
    std::function<std::function<void()>(Library&, const fs::path&)> spoil;
    /** How the page's line starts, and the reason the save's box gives. */
    const char* says;
    const char* saveSays;
};

/** The ways a library's database cannot serve: a folder or a file in its place, read-only
 *  places, a lock held by another process. */
std::vector<UnservableCase> unservableCases()
{
    return {
        { "a folder where the database file goes",
            [](Library&, const fs::path& database) {
                writeText(database / "kept.txt", "a file of the user's");
                return std::function<void()>([database] { fs::remove_all(database); });
            },
            "The preset database cannot be opened (", "The preset database cannot be opened (" },
        { "a file where the database's folder goes",
            [](Library&, const fs::path& database) {
                const fs::path folder = database.parent_path();
                fs::remove_all(folder);
                writeText(folder, "not a folder");
                return std::function<void()>([folder] { fs::remove(folder); });
            },
            "The preset database cannot be opened (", "The preset database cannot be opened (" },
        { "a read-only folder where the database is to be made",
            [](Library&, const fs::path& database) {
                const fs::path folder = database.parent_path();
                fs::create_directories(folder);
                // The file modes bind this thread although the tests run as root.
                auto modes = std::make_shared<ZarnTest::FileModesBindRoot>();
                BOOST_REQUIRE(modes->lowered());
                fs::permissions(folder,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
                return std::function<void()>([folder, modes]() mutable {
                    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
                    modes.reset();
                });
            },
            "The preset database cannot be opened (", "The preset database cannot be opened (" },
        { "a database locked by another process",
            [](Library&, const fs::path& database) {
                fs::create_directories(database.parent_path());
                auto blocker = std::make_shared<KT_Sqlite::Connection>(database);
                blocker->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
                return std::function<void()>([blocker]() mutable { blocker.reset(); });
            },
            "The preset database is locked by another program",
            "The preset database is locked by another program" },
        { "a read-only database file",
            [](Library& library, const fs::path& database) {
                // A database of the presets made as usual, closed, then made read-only; the
                // file modes bind this thread although the tests run as root.
                library.makeList("Presets").reset();
                KT_PresetManager::getInstance().releaseUnusedDatabasesForTesting();
                BOOST_REQUIRE(fs::is_regular_file(database));
                auto modes = std::make_shared<ZarnTest::FileModesBindRoot>();
                BOOST_REQUIRE(modes->lowered());
                fs::permissions(database, fs::perms::owner_read | fs::perms::group_read
                        | fs::perms::others_read);
                return std::function<void()>([database, modes]() mutable {
                    fs::permissions(database, fs::perms::owner_write, fs::perm_options::add);
                    modes.reset();
                });
            },
            "The preset database cannot be written (", "attempt to write a readonly database" },
    };
}

BOOST_AUTO_TEST_CASE(a_database_that_cannot_serve_leaves_the_files_listed_says_why_and_comes_back)
{
    for (const UnservableCase& c : unservableCases()) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Library library;
            auto saving = std::make_unique<SavingHost>(library.dataFolder());
            saving->pluginInfo() = library.host->pluginInfo();
            library.host = std::move(saving);
            SavingHost& host = static_cast<SavingHost&>(*library.host);
            const fs::path local = library.localDirectory();
            const fs::path user = library.userDirectory();
            writeText(local / "Pad.vzp", savingState(library, "1"));
            writeText(local / "Keys.vzp", savingState(library, "keys"));
            writeText(user / "Bass.vzp", savingState(library, "bass"));
            const fs::path database
                = library.databaseFolder() / (library.subProduct() + "_Presets.presetsdb");
            std::function<void()> undo = c.spoil(library, database);
            library.host->getPreferences()->setPreferenceValue("PresetBrowser",
                "Always Save Into User Folder", "NO", 0, 1, nullptr, false, false);
            // The presets and whatever stands at the database's place, byte for byte.
            const std::vector<fs::path> places = { local, user, database.parent_path() };
            const std::map<std::string, std::string> before = savingSnapshot(places);

            std::unique_ptr<ModulePresetList> list = library.makeList("Presets");
            BOOST_REQUIRE(list != nullptr);
            // One line that says why, and the files listed from their folders.
            const std::string problem = list->getDatabaseProblem();
            BOOST_TEST(problem.rfind(c.says, 0) == 0u, problem);
            BOOST_TEST(problem.find("listed from their folders") != std::string::npos, problem);
            BOOST_TEST(problem.find('\n') == std::string::npos, problem);
            PresetFolder* localFolder
                = list->getRootFolder()->findFolderByPath(path("\\Local"), false);
            BOOST_REQUIRE(localFolder != nullptr);
            list->updatePresetList(localFolder, true);
            BOOST_TEST(localFolder->getPresetCount() == 2);
            BOOST_TEST(joinedNames(*list) == "Keys.vzp Pad.vzp");

            // A save writes its file, says truly that it is not indexed yet, and is listed.
            host.setIntegerSetting(ModulePresetList::kSaveFormatSetting, 1);
            host.setModuleState("Presets", savingState(library, "2"));
            host.clearRecords();
            BOOST_TEST(list->savePreset("Saved", false, false));
            BOOST_TEST(savingRead(local / "Saved.vzp") == savingState(library, "2"));
            BOOST_REQUIRE_EQUAL(host.getMessageBoxes().size(), 1u);
            const HeadlessPresetHost::MessageBox& box = host.getMessageBoxes()[0];
            BOOST_TEST(box.title == "Preset saved");
            BOOST_TEST(box.text.rfind(std::string("'Saved.vzp' is saved. It is not indexed yet: ")
                               + c.saveSays,
                           0)
                    == 0u,
                box.text);
            BOOST_TEST(box.text.find("cannot be saved by this version") == std::string::npos);
            list->updatePresetList(localFolder, true);
            BOOST_TEST(joinedNames(*list) == "Keys.vzp Pad.vzp Saved.vzp");

            // The timer tries again: still refused, still said, nothing changed.
            host.tick();
            list->retryDatabaseOpen();
            BOOST_TEST(list->getDatabaseProblem().rfind(c.says, 0) == 0u,
                list->getDatabaseProblem());
            std::map<std::string, std::string> after = savingSnapshot(places);
            BOOST_TEST(after.erase((local / "Saved.vzp").string()) == 1u);
            for (const auto& [file, bytes] : before) {
                const auto found = after.find(file);
                BOOST_TEST((found != after.end() && found->second == bytes), file);
            }

            // Once the database can serve again, the next retry lists from it and the preset
            // saved meanwhile is indexed.
            undo();
            host.tick();
            list->retryDatabaseOpen();
            BOOST_TEST(list->getDatabaseProblem().empty(), list->getDatabaseProblem());
            KT_Presets::Database* db
                = list->getDatabase(ModulePresetList::TransactionType::kReadWrite);
            BOOST_REQUIRE(db != nullptr);
            BOOST_TEST(db->findPresetID("Saved", ".vzp", "\\Local").has_value());
            BOOST_TEST(db->findPresetID("Pad", ".vzp", "\\Local").has_value());
            localFolder = list->getRootFolder()->findFolderByPath(path("\\Local"), false);
            BOOST_REQUIRE(localFolder != nullptr);
            list->updatePresetList(localFolder, true);
            BOOST_TEST(joinedNames(*list) == "Keys.vzp Pad.vzp Saved.vzp");
            BOOST_TEST(localFolder->getPresetCount() == 3);
            list.reset();
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetSavingTest
