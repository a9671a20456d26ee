// The module preset list's data model: its start state, the browser preferences and their
// synchronisation, the re-entry guard, the database states, the notifications and the messages
// to the views, the selection and the folder selection.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_SimpleRecursiveLock.h"
#include "KT_Files/Presets/PreferencesSyncedValue.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/presets/PresetListTestSupport.h"

#include <sqlite3.h>

#include <boost/test/unit_test.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ListModelTest {

using namespace PresetListTest;
using Message = HeadlessPresetHost::ViewMessage;

/** A host without preference storage. */
class HostWithoutPreferences : public HeadlessPresetHost {
public:
    KT_PreferencesView* getPreferences() override { return nullptr; }
};

std::vector<std::string> keysOf(const std::vector<const PreferenceDescriptor*>& records)
{
    std::vector<std::string> keys;
    for (const PreferenceDescriptor* record : records)
        keys.emplace_back(record->key);
    return keys;
}

const PreferenceDescriptor& browserRecord(const char* key)
{
    const PreferenceDescriptor* record = KT_findPreferenceDescriptor("PresetBrowser", key);
    BOOST_REQUIRE(record != nullptr);
    return *record;
}

void storePreference(HeadlessPresetHost& host, const char* key, const char* value, bool notify)
{
    host.getPreferences()->setPreferenceValue(
        "PresetBrowser", key, value, 0, 1, nullptr, false, notify);
}

} // namespace ListModelTest

BOOST_AUTO_TEST_SUITE(ModulePresetListModel)

using namespace ListModelTest;

BOOST_AUTO_TEST_CASE(ANewListShowsTheHostStateAndTheRoot)
{
    Library library;
    ModulePresetList list(library.host.get(), "Zarn", "Filter", 2);
    BOOST_TEST(list.getCurrentPresetName() == "...");
    BOOST_TEST(list.getCurrentPresetSuffix() == "host");
    BOOST_TEST(!list.getCurrentPresetID().has_value());
    BOOST_TEST((list.getTuneParameterID() == std::optional<int32_t>(0)));
    BOOST_TEST(list.isDatabaseUpdatePending());
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsRebuild);
    BOOST_TEST(list.getCurrentFolderPath().empty());
    BOOST_TEST(list.getCurrentFolder() == nullptr);

    PresetRootFolder* root = list.createRootFolder();
    BOOST_REQUIRE(root != nullptr);
    BOOST_TEST(list.getCurrentFolderPath().utf8() == root->getPath().utf8());
    BOOST_TEST(list.getSelectedFolderPath().utf8() == root->getPath().utf8());
    BOOST_TEST(list.getSelectedFolder() == root);
    BOOST_TEST(root->getModulePresetList() == &list);
    BOOST_CHECK_EXCEPTION(
        list.createRootFolder(), const char*, failsAssert("mRootFolder == nullptr"));

    // Without a database: no database for either kind of access, and none idle.
    BOOST_TEST(list.getDatabase(ModulePresetList::TransactionType::kRead) == nullptr);
    BOOST_TEST(list.getDatabase(ModulePresetList::TransactionType::kReadWrite) == nullptr);
    BOOST_TEST(!list.isDatabaseIdle());
    BOOST_CHECK_EXCEPTION(list.getTagDescription(), const char*, failsAssert("mDB"));
    BOOST_TEST(!list.hasRestoredState());
    BOOST_CHECK_EXCEPTION(list.getRestoredState(), const char*, failsAssert("hasRestoredState()"));
}

BOOST_AUTO_TEST_CASE(BrowserPreferenceRecordsAndDefaults)
{
    std::vector<const PreferenceDescriptor*> records;
    ModulePresetList::appendPresetBrowserPreferences(records);
    BOOST_TEST(keysOf(records)
            == std::vector<std::string>(
                { "ShowJunk", "ShowEmptyFolders", "ShowTagInspector", "ShowPresetInspector",
                    "Always Save Into User Folder", "Generational Save", "Duplicate Names Folder",
                    "Scan On Startup", "Profile Preset Scan", "Slow Preset Scan" }),
        boost::test_tools::per_element());
    BOOST_TEST(keysOf(ModulePresetList::getPresetBrowserPreferences())
            == std::vector<std::string>(
                { "ShowJunk", "ShowEmptyFolders", "ShowTagInspector", "ShowPresetInspector",
                    "Duplicate Names Folder", "Profile Preset Scan", "Slow Preset Scan" }),
        boost::test_tools::per_element());

    struct DefaultCase {
        const char* key;
        bool value;
        std::function<bool(const ModulePresetList&)> get;
    };
    const std::vector<DefaultCase> cases = {
        { "ShowJunk", false, &ModulePresetList::getShowJunk },
        { "ShowEmptyFolders", false, &ModulePresetList::getShowEmptyFolders },
        { "ShowTagInspector", true, &ModulePresetList::getShowTagInspector },
        { "ShowPresetInspector", true, &ModulePresetList::getShowPresetInspector },
        { "Always Save Into User Folder", true, &ModulePresetList::getAlwaysSaveIntoUserFolder },
        { "Generational Save", true, &ModulePresetList::getGenerationalSave },
        { "Duplicate Names Folder", false, &ModulePresetList::getDuplicateNamesFolder },
        { "Scan On Startup", true, &ModulePresetList::getScanOnStartup },
        { "Profile Preset Scan", false, &ModulePresetList::getProfilePresetScan },
        { "Slow Preset Scan", false, &ModulePresetList::getSlowPresetScan },
    };
    // A host whose editor has not registered the records: the list registers them itself.
    Library defaults;
    ModulePresetList list(defaults.host.get(), "Zarn", "Filter", 2);
    // A stored value wins over the default.
    Library stored;
    for (const DefaultCase& c : cases)
        storePreference(*stored.host, c.key, c.value ? "NO" : "YES", false);
    ModulePresetList flipped(stored.host.get(), "Zarn", "Filter", 2);
    for (const DefaultCase& c : cases) {
        BOOST_TEST_CONTEXT(c.key)
        {
            BOOST_TEST(c.get(list) == c.value);
            BOOST_TEST(c.get(flipped) == !c.value);
            KT_PreferenceEntry* entry
                = defaults.host->getPreferences()->getSetupPreferences(browserRecord(c.key));
            BOOST_REQUIRE(entry != nullptr);
            BOOST_TEST(entry->getOptionCount() == 2);
            BOOST_TEST(std::string(entry->getValue()) == (c.value ? "YES" : "NO"));
        }
    }
}

BOOST_AUTO_TEST_CASE(SyncedValuesWriteAndHearEachOther)
{
    Library library;
    KT_PreferencesView& prefs = *library.host->getPreferences();
    ModulePresetList::registerPresetBrowserPreferences(prefs);
    const PreferenceDescriptor& record = browserRecord("ShowEmptyFolders");
    std::vector<bool> heardByA;
    std::vector<bool> heardByB;
    PreferencesSyncedValue<bool> a(
        library.host.get(), record, [&](bool v) { heardByA.push_back(v); });
    PreferencesSyncedValue<bool> b(
        library.host.get(), record, [&](bool v) { heardByB.push_back(v); });
    BOOST_TEST(a.isPreference("ShowEmptyFolders"));
    BOOST_TEST(!a.isPreference("ShowJunk"));

    a.set(true);
    BOOST_TEST(
        std::string(prefs.getPreferenceValue("PresetBrowser", "ShowEmptyFolders", 0)) == "YES");
    BOOST_TEST(heardByA == std::vector<bool>({ true }), boost::test_tools::per_element());
    BOOST_TEST(heardByB == std::vector<bool>({ true }), boost::test_tools::per_element());
    BOOST_TEST(b.get());

    // A notification of the value a listener already has is not passed on.
    prefs.setPreferenceValue(
        "PresetBrowser", "ShowEmptyFolders", "YES", 0, 1, nullptr, false, true);
    BOOST_TEST(heardByB.size() == 1u);
    b.set(false);
    BOOST_TEST(
        std::string(prefs.getPreferenceValue("PresetBrowser", "ShowEmptyFolders", 0)) == "NO");
    BOOST_TEST(heardByA == std::vector<bool>({ true, false }), boost::test_tools::per_element());
    BOOST_TEST(!a.get());
}

BOOST_AUTO_TEST_CASE(SyncedValuesNeedStorageAndRecord)
{
    Library library;
    const PreferenceDescriptor& record = browserRecord("ShowJunk");
    // No records registered yet in a fresh product's preferences.
    BOOST_CHECK_EXCEPTION(PreferencesSyncedValue<bool>(library.host.get(), record), const char*,
        failsAssert("entry"));
    HostWithoutPreferences bare;
    BOOST_CHECK_EXCEPTION(
        PreferencesSyncedValue<bool>(&bare, record), const char*, failsAssert("prefs"));
    BOOST_CHECK_EXCEPTION(
        ModulePresetList(&bare, "Zarn", "Filter", 2), const char*, failsAssert("prefs"));
    BOOST_CHECK_EXCEPTION(
        PreferencesSyncedValue<bool>(nullptr, record), const char*, failsAssert("mHost"));
}

BOOST_AUTO_TEST_CASE(RecursiveLockCountsAndChecksItsCounter)
{
    int32_t counter = 0;
    {
        KT_SimpleRecursiveLock outer(counter);
        BOOST_TEST(counter == 1);
        {
            KT_SimpleRecursiveLock inner(counter);
            BOOST_TEST(counter == 2);
        }
        BOOST_TEST(counter == 1);
    }
    BOOST_TEST(counter == 0);
    const auto unbalanced = [&counter]() {
        KT_SimpleRecursiveLock lock(counter);
        counter = 0;
    };
    BOOST_CHECK_EXCEPTION(unbalanced(), const char*, failsAssert("mLockCount > 0"));
}

BOOST_AUTO_TEST_CASE(DatabaseAccessFollowsTheState)
{
    using KT_Presets::State;
    struct StateCase {
        int32_t state;
        bool read;
        bool readWrite;
        std::vector<Message> messages;
        bool pending;
    };
    const std::vector<StateCase> cases = {
        { 0, false, false, {}, false },
        { 1, false, false, {}, false },
        { 2, true, false, { { 111, 0, "Filter" } }, true },
        { 3, true, false, { { 111, 1, "Filter" } }, true },
        { 4, false, false, { { 111, 2, "Filter" } }, true },
        { 5, false, false, { { 112, 0, "Filter" } }, true },
        // A ready notification without a pending update and not forced sends nothing.
        { 6, true, true, {}, false },
    };
    Library library;
    KT_Presets::Database database(library.databaseFolder() / "states.presetsdb");
    ModulePresetList list(library.host.get(), "Zarn", "Filter", 2);
    list.createRootFolder();
    std::shared_ptr<KT_Presets::Database> shared(&database, [](KT_Presets::Database*) {});
    list.setDatabase(shared);
    for (const bool rootControl : { true, false }) {
        library.host->setHasRootControl(rootControl);
        for (const StateCase& c : cases) {
            BOOST_TEST_CONTEXT("state " << c.state << " root control " << rootControl)
            {
                // A ready update clears the flag; every other case starts from "not pending".
                database.setStateForTesting(State::kReady);
                library.host->clearRecords();
                database.setStateForTesting(State(c.state));
                BOOST_TEST((list.getDatabase(ModulePresetList::TransactionType::kRead) != nullptr)
                    == c.read);
                BOOST_TEST(
                    (list.getDatabase(ModulePresetList::TransactionType::kReadWrite) != nullptr)
                    == c.readWrite);
                const std::vector<Message> expected
                    = rootControl ? c.messages : std::vector<Message>();
                BOOST_TEST(library.host->getViewMessages() == expected);
                BOOST_TEST(list.isDatabaseUpdatePending() == c.pending);
            }
        }
    }
    list.detachDatabase();
    BOOST_TEST(list.getAttachedDatabase() == nullptr);
    BOOST_TEST(database.getDelegates().empty());
}

BOOST_AUTO_TEST_CASE(NotificationsWithoutDatabaseStayInTheList)
{
    struct NotificationCase {
        const char* label;
        std::function<void(ModulePresetList&)> notify;
        std::vector<int32_t> messages;
    };
    const std::vector<NotificationCase> cases = {
        { "presets changed", [](ModulePresetList& l) { l.onPresetsChanged(); }, { 64 } },
        { "preset list changed", [](ModulePresetList& l) { l.onPresetListChanged(); }, { 65 } },
        { "folders changed", [](ModulePresetList& l) { l.onFoldersChanged(); }, { 66 } },
        { "tags changed", [](ModulePresetList& l) { l.onTagsChanged(); }, { 64, 65, 64 } },
        { "meta changed", [](ModulePresetList& l) { l.onMetaChanged(1); }, { 66, 65, 64, 65, 64 } },
        { "searches changed", [](ModulePresetList& l) { l.onSearchesChanged(); }, { 106 } },
        { "search updated", [](ModulePresetList& l) { l.onSearchUpdated(); }, {} },
        { "junk shown", [](ModulePresetList& l) { l.onShowJunkChanged(true); }, { 64, 65, 64 } },
        { "detach without database", [](ModulePresetList& l) { l.detachDatabase(); }, {} },
    };
    for (const bool rootControl : { true, false }) {
        for (const NotificationCase& c : cases) {
            BOOST_TEST_CONTEXT(c.label << " root control " << rootControl)
            {
                ModuleListFixture f;
                f.library.host->setHasRootControl(rootControl);
                const std::vector<std::string> listed = presetNames(*f.list);
                c.notify(*f.list);
                const std::vector<int32_t> expected
                    = rootControl ? c.messages : std::vector<int32_t>();
                BOOST_TEST(f.library.host->getViewMessageNumbers() == expected,
                    boost::test_tools::per_element());
                for (const Message& message : f.library.host->getViewMessages())
                    BOOST_TEST(message.text == "Filter 1");
                // The refreshes list the same folder again.
                BOOST_TEST(presetNames(*f.list) == listed, boost::test_tools::per_element());
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(ShowJunkChangedElsewhereReachesEveryList)
{
    ModuleListFixture f;
    std::unique_ptr<ModulePresetList> other = f.library.makeList("Filter 2", 2);
    f.library.host->clearRecords();
    // The preferences menu writes the record; both lists of the editor hear it.
    storePreference(*f.library.host, "ShowJunk", "YES", true);
    BOOST_TEST(f.list->getShowJunk());
    BOOST_TEST(other->getShowJunk());
    size_t presetsChanged[2] = { 0, 0 };
    for (const Message& message : f.library.host->getViewMessages())
        if (message.number == 64)
            ++presetsChanged[message.text == "Filter 1" ? 0 : 1];
    BOOST_TEST(presetsChanged[0] == 2u);
    BOOST_TEST(presetsChanged[1] == 2u);
    BOOST_TEST(f.list->getFolderRowsState() == ModulePresetList::kRowsRebuild);

    f.library.host->clearRecords();
    storePreference(*f.library.host, "ShowJunk", "YES", true);
    BOOST_TEST(f.library.host->getViewMessages().empty());

    // The list's own setter writes through the same record.
    f.list->setShowJunk(false);
    BOOST_TEST(!other->getShowJunk());
    BOOST_TEST(std::string(f.library.host->getPreferences()->getPreferenceValue(
                   "PresetBrowser", "ShowJunk", 0))
        == "NO");
    other.reset();
}

BOOST_AUTO_TEST_CASE(TagInspectorNeedsMoreThanTheFavourites)
{
    struct InspectorCase {
        const char* tags;
        bool shown;
    };
    for (const InspectorCase& c :
        { InspectorCase { kFavouritesOnlyTags, false }, InspectorCase { kFullTags, true } }) {
        BOOST_TEST_CONTEXT("shown " << c.shown)
        {
            MainListFixture f(c.tags);
            BOOST_REQUIRE(f.list->getDatabase(ModulePresetList::TransactionType::kRead) != nullptr);
            BOOST_TEST(f.list->getShowTagInspector() == c.shown);
            BOOST_TEST(f.list->getFavouritesCount() == 5);
            // The toggle writes the opposite of what the getter answers.
            f.list->toggleShowTagInspector();
            BOOST_TEST(std::string(f.library.host->getPreferences()->getPreferenceValue(
                           "PresetBrowser", "ShowTagInspector", 0))
                == (c.shown ? "NO" : "YES"));
            BOOST_TEST(f.library.host->getViewMessageNumbers() == std::vector<int32_t>({ 108 }),
                boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(SelectionKeepsEachItemOnce)
{
    ModuleListFixture f;
    ModulePresetList& list = *f.list;
    BOOST_REQUIRE(list.getPresetCount() == 3u);
    PresetListItem* first = list.getPreset(0);
    PresetListItem* second = list.getPreset(1);
    BOOST_TEST(list.getPreset(3) == nullptr);
    BOOST_TEST(list.getLastSelected() == nullptr);

    list.addToSelection(first);
    list.addToSelection(first);
    BOOST_TEST(list.getSelection() == std::vector<PresetListItem*>({ first }));
    list.addToSelection(second);
    BOOST_TEST(list.getLastSelected() == second);
    BOOST_TEST(list.isSelected(first));
    list.removeFromSelection(first);
    BOOST_TEST(list.getSelection() == std::vector<PresetListItem*>({ second }));
    BOOST_CHECK_EXCEPTION(list.removeFromSelection(first), const char*,
        failsAssert("iter != std::end(mPresetSelection)"));

    list.selectAll();
    BOOST_TEST(
        list.getSelection() == std::vector<PresetListItem*>({ first, second, list.getPreset(2) }));
    list.selectOnly(second);
    BOOST_TEST(list.getSelection() == std::vector<PresetListItem*>({ second }));
    list.clearSelection();
    BOOST_TEST(list.getSelection().empty());
}

BOOST_AUTO_TEST_CASE(ListedPresetsAreFoundByIdAndPath)
{
    ModuleListFixture f;
    ModulePresetList& list = *f.list;
    const fs::path folder = f.library.moduleDirectory("Filter");
    for (size_t i = 0; i < list.getPresetCount(); ++i) {
        PresetListItem* item = list.getPreset(i);
        BOOST_TEST_CONTEXT(item->getName())
        {
            const fs::path file = folder / (item->getName() + ".vzp");
            BOOST_TEST(list.findPresetByID(item->getPresetID()) == item);
            BOOST_TEST(list.findPresetByFullPath(file) == item);
            BOOST_TEST(list.findPresetByPath(file) == item);
            BOOST_TEST(ModulePresetList::makeDescriptionFilePath(item->getDescription()) == file);
        }
    }
    BOOST_TEST(list.findPresetByPath(folder / "Alpha.fxp") == nullptr);
    BOOST_TEST(list.findPresetByPath(folder / "Other" / "Alpha.vzp") == nullptr);
    BOOST_TEST(list.findPresetByFullPath(folder / "Delta.vzp") == nullptr);
    BOOST_TEST(list.findPresetByID(-5) == nullptr);
    // Without a known current preset nothing counts as current.
    BOOST_TEST(!list.isCurrentPresetInList());
    BOOST_TEST(!list.containsCurrentPreset(list.getSelection()));
    BOOST_TEST(list.findCurrentPreset().first == nullptr);
    BOOST_TEST(list.findCurrentPreset().second == -1);
}

BOOST_AUTO_TEST_CASE(StoredStateKeepsTheModuleState)
{
    ModuleListFixture f;
    f.library.host->setModuleState("Filter 1", "state text");
    f.list->storeState();
    BOOST_REQUIRE(f.list->hasRestoredState());
    const ModulePresetList::StoredState& state = f.list->getRestoredState();
    BOOST_TEST(state.presetName == "...");
    BOOST_TEST(state.presetSuffix == "host");
    BOOST_TEST(state.presetFolderPath.empty());
    BOOST_TEST(!state.presetID.has_value());
    BOOST_TEST(state.state == "state text");
    f.list->clearStoredState();
    BOOST_TEST(!f.list->hasRestoredState());
}

BOOST_AUTO_TEST_CASE(RefillingKeepsTheSelectionOnlyInTheSameFolder)
{
    MainListFixture f;
    ModulePresetList& list = *f.list;
    PresetFolder* local = f.folder("\\Local");
    PresetFolder* sub = f.folder("\\Local\\Sub");
    BOOST_REQUIRE(local != nullptr);
    BOOST_REQUIRE(sub != nullptr);
    // Local lists the presets of its sub-folders too.
    BOOST_REQUIRE(list.getPresetCount() == 3u);
    PresetListItem* lead = nullptr;
    for (size_t i = 0; i < list.getPresetCount(); ++i)
        if (list.getPreset(i)->getName() == "Lead")
            lead = list.getPreset(i);
    BOOST_REQUIRE(lead != nullptr);
    const int64_t leadID = lead->getPresetID();
    list.selectOnly(lead);

    // The same folder: the selection is found again by presetID in the new items.
    list.updatePresetList(local, false);
    BOOST_REQUIRE(list.getSelection().size() == 1u);
    BOOST_TEST(list.getSelection()[0]->getPresetID() == leadID);
    BOOST_TEST(f.library.host->countViewMessages(107) == 0u);

    // Another folder: nothing of the old selection, and the views hear of the new folder.
    list.updatePresetList(sub, true);
    BOOST_TEST(list.getCurrentFolderPath().utf8() == sub->getPath().utf8());
    BOOST_TEST(presetNames(list) == std::vector<std::string>({ "Keys.vstpreset" }),
        boost::test_tools::per_element());
    BOOST_TEST(list.getSelection().empty());
    BOOST_TEST(f.library.host->countViewMessages(107) == 1u);
    BOOST_TEST(f.library.host->countViewMessages(65) == 1u);
    BOOST_TEST(sub->getParent()->isOpen());
    BOOST_CHECK_EXCEPTION(
        list.updatePresetList(nullptr, false), const char*, failsAssert("inFolder != nullptr"));
}

BOOST_AUTO_TEST_CASE(ANestedFillIsIgnored)
{
    /** A folder whose listing asks the list to fill from another folder. */
    class ReentrantFolder : public PresetVirtualFolder {
    public:
        ReentrantFolder(ModulePresetList& list, PresetFolder*& other)
            : PresetVirtualFolder("Reentrant")
            , mList(list)
            , mOther(other)
        {
        }
        PresetList getPresets() override
        {
            mList.updatePresetList(mOther, true);
            return {};
        }

    private:
        ModulePresetList& mList;
        PresetFolder*& mOther;
    };
    ModuleListFixture f;
    PresetFolder* local = f.list->getLocalFolder();
    PresetFolder* reentrant
        = f.list->getRootFolder()->addChild(std::make_unique<ReentrantFolder>(*f.list, local));
    f.list->updatePresetList(reentrant, false);
    BOOST_TEST(f.list->getCurrentFolderPath().utf8() == reentrant->getPath().utf8());
    BOOST_TEST(f.list->getPresetCount() == 0u);
    // Once the fill is over, the list fills again.
    f.list->updatePresetList(local, false);
    BOOST_TEST(f.list->getPresetCount() == 3u);

    /** Counts how often it is listed. */
    class CountingFolder : public PresetVirtualFolder {
    public:
        CountingFolder()
            : PresetVirtualFolder("Counting")
        {
        }
        PresetList getPresets() override
        {
            ++fills;
            return {};
        }
        int fills = 0;
    };
    auto* counting = static_cast<CountingFolder*>(
        f.list->getRootFolder()->addChild(std::make_unique<CountingFolder>()));
    // The list's own echo of the notification (without a database it tells itself) does not
    // fill a second time.
    f.list->updatePresetList(counting, true);
    BOOST_TEST(counting->fills == 1);
    BOOST_TEST(f.library.host->countViewMessages(65) == 1u);
}

BOOST_AUTO_TEST_CASE(ABusyDatabaseLeavesTheFilesListedFromTheirFoldersAndSaysWhy)
{
    MainListFixture f;
    ModulePresetList& list = *f.list;
    list.selectAll();
    BOOST_REQUIRE(list.getPresetCount() == 3u);
    BOOST_TEST(list.getDatabaseProblem().empty());
    const std::vector<std::string> names = presetNames(list);
    f.database().setStateForTesting(KT_Presets::State::kBusy);
    BOOST_TEST(
        f.library.host->getViewMessages() == std::vector<Message>({ { 112, 0, "Presets" } }));
    list.refreshPresetList(true);
    // The database serves tags and search only: the folder's files stay listed from the disk.
    BOOST_TEST(presetNames(list) == names);
    BOOST_TEST(list.getDatabaseProblem().find("locked by another program") != std::string::npos,
        list.getDatabaseProblem());
    f.database().setStateForTesting(KT_Presets::State::kReady);
    BOOST_TEST(list.getPresetCount() == 3u);
    BOOST_TEST(list.getDatabaseProblem().empty());
    BOOST_TEST(f.library.host->countViewMessages(110) == 1u);
}

BOOST_AUTO_TEST_CASE(OnlyFileFoldersCanBeSelected)
{
    MainListFixture f;
    ModulePresetList& list = *f.list;
    PresetFolder* sub = f.folder("\\Local\\Sub");
    PresetFolder* untagged = list.getRootFolder()->findFolderByName("Untagged", false);
    BOOST_REQUIRE(sub != nullptr);
    BOOST_REQUIRE(untagged != nullptr);
    const path before = list.getSelectedFolderPath();

    list.selectFolder(untagged, true);
    BOOST_TEST(list.getSelectedFolderPath().utf8() == before.utf8());
    BOOST_TEST(f.library.host->getParameterWrites().empty());
    BOOST_TEST(f.library.host->getViewMessages().empty());

    list.selectFolder(sub, true);
    BOOST_TEST(list.getSelectedFolderPath().utf8() == sub->getPath().utf8());
    BOOST_TEST((
        f.library.host->parameter("PCore", "DFold") == std::optional<std::string>("\\Local\\Sub")));
    BOOST_TEST(f.library.host->countViewMessages(66) == 1u);
    BOOST_TEST(list.getFolderRowsState() == ModulePresetList::kRowsRebuild);

    // Selecting it again changes nothing.
    f.library.host->clearRecords();
    list.selectFolder(sub, true);
    BOOST_TEST(f.library.host->getParameterWrites().empty());
    BOOST_TEST(f.library.host->getViewMessages().empty());

    // The silent selection only moves the selected folder.
    PresetFolder* local = f.folder("\\Local");
    list.selectFolderSilently(local);
    BOOST_TEST(list.getSelectedFolderPath().utf8() == local->getPath().utf8());
    BOOST_TEST(f.library.host->getParameterWrites().empty());
    BOOST_TEST(f.library.host->getViewMessages().empty());
}

BOOST_AUTO_TEST_CASE(FoldersComeBackFromTheAudioManager)
{
    struct RestoreCase {
        const char* current;
        const char* selected;
        const char* expectedCurrent;
        const char* expectedSelected;
    };
    const std::vector<RestoreCase> cases = {
        { "\\Local\\Sub", "\\Local", "\\Local\\Sub", "\\Local" },
        { "Local\\Sub", "", "\\Local\\Sub", "\\" },
        { "/Local/Sub", "\\Local\\Sub", "\\Local\\Sub", "\\Local\\Sub" },
        // Another tree: found by the last element's name.
        { "Elsewhere\\Sub", "\\User", "\\Local\\Sub", "\\" },
        { "\\User", "\\Local\\Missing", "\\User", "\\" },
        { "", "\\User", "\\Local", "\\User" },
    };
    for (const RestoreCase& c : cases) {
        BOOST_TEST_CONTEXT("PFold '" << c.current << "' DFold '" << c.selected << "'")
        {
            MainListFixture f;
            f.library.host->setParameter("PCore", "PFold", c.current);
            f.library.host->setParameter("PCore", "DFold", c.selected);
            f.list->restoreFolderFromAudioMan();
            BOOST_TEST(f.list->getCurrentFolderPath().utf8() == path(c.expectedCurrent).utf8());
            BOOST_TEST(f.list->getSelectedFolderPath().utf8() == path(c.expectedSelected).utf8());
        }
    }
    // Without the parameters nothing moves.
    MainListFixture f;
    f.library.host->removeParameter("PCore", "PFold");
    f.library.host->removeParameter("PCore", "DFold");
    f.list->restoreFolderFromAudioMan();
    BOOST_TEST(f.list->getCurrentFolderPath().utf8() == path("\\Local").utf8());
    BOOST_TEST(f.list->getSelectedFolderPath().utf8() == path("\\").utf8());
}

BOOST_AUTO_TEST_CASE(TheMainListSendsItsFolders)
{
    MainListFixture f;
    f.list->sendPresetFolderToAudioMan(nullptr);
    BOOST_TEST(
        (f.library.host->parameter("PCore", "PFold") == std::optional<std::string>("\\Local")));
    f.list->sendPresetFolderToAudioMan(f.folder("\\Local\\Sub"));
    BOOST_TEST((
        f.library.host->parameter("PCore", "PFold") == std::optional<std::string>("\\Local\\Sub")));
    f.list->sendDefaultFolderToAudioMan();
    BOOST_TEST((f.library.host->parameter("PCore", "DFold") == std::optional<std::string>("\\")));

    ModuleListFixture m;
    BOOST_CHECK_EXCEPTION(m.list->sendPresetFolderToAudioMan(nullptr), const char*,
        failsAssert("mName == kDefaultPresetsModuleName"));
}

BOOST_AUTO_TEST_CASE(TheDatabasePollsThroughTheEditorTimer)
{
    auto f = std::make_unique<MainListFixture>();
    KT_Presets::Database* database = &f->database();
    BOOST_TEST(
        f->library.host->getTimerClients() == std::vector<KT_Presets::Database*>({ database }));
    // A second list of the same editor shares the timer entry.
    std::unique_ptr<ModulePresetList> second = f->library.makeList("Presets");
    BOOST_TEST(second->getAttachedDatabase().get() == database);
    second.reset();
    BOOST_TEST(
        f->library.host->getTimerClients() == std::vector<KT_Presets::Database*>({ database }));
    HeadlessPresetHost& host = *f->library.host;
    // The editor's tick lets a busy database try its file again.
    database->setStateForTesting(KT_Presets::State::kBusy);
    BOOST_TEST(f->list->isDatabaseUpdatePending());
    host.clearRecords();
    host.tick();
    BOOST_TEST(int32_t(database->getState()) == int32_t(KT_Presets::State::kReady));
    BOOST_TEST(host.countViewMessages(110) == 1u);
    BOOST_TEST(f->list->getPresetCount() == 3u);
    f->list.reset();
    BOOST_TEST(host.getTimerClients().empty());
}

BOOST_AUTO_TEST_CASE(AChangeByAnotherProcessRebuildsTheLists)
{
    MainListFixture f;
    // The first question only learns the file's counter.
    f.list->pollDatabase();
    f.library.host->clearRecords();
    f.list->pollDatabase();
    BOOST_TEST(f.library.host->getViewMessages().empty());

    // Another connection changes the file, as another process would.
    sqlite3* other = nullptr;
    BOOST_REQUIRE(sqlite3_open(f.database().getFile().string().c_str(), &other) == SQLITE_OK);
    sqlite3_busy_timeout(other, 2000);
    BOOST_TEST(
        sqlite3_exec(other, "UPDATE presets SET author = 'Elsewhere';", nullptr, nullptr, nullptr)
        == SQLITE_OK);
    sqlite3_close(other);

    f.list->pollDatabase();
    const std::vector<int32_t> numbers = f.library.host->getViewMessageNumbers();
    BOOST_REQUIRE(numbers.size() >= 4u);
    BOOST_TEST(std::vector<int32_t>(numbers.begin(), numbers.begin() + 3)
            == std::vector<int32_t>({ 66, 65, 64 }),
        boost::test_tools::per_element());
    BOOST_TEST(numbers.back() == 106);
    BOOST_TEST(f.list->getPresetCount() == 3u);
    f.library.host->clearRecords();
    f.list->pollDatabase();
    BOOST_TEST(f.library.host->getViewMessages().empty());
}

BOOST_AUTO_TEST_CASE(AListedSearchIsFoundAgainAfterTheSearchesChange)
{
    MainListFixture f;
    KT_Presets::Database& database = f.database();
    const std::shared_ptr<KT_Presets::Entry> entry
        = database.getSavedSearches()->add("Pads", KT_Presets::Search { "Pad" });
    database.notifySearchesChanged(true);
    PresetFolder* saved = f.list->getRootFolder()->findFolderByName("Saved Searches", false);
    BOOST_REQUIRE(saved != nullptr);
    BOOST_REQUIRE(saved->getChildren().size() == 1u);
    f.list->updatePresetList(saved->getChildren()[0], false);
    const std::string itemPath = f.list->getCurrentFolderPath().utf8();
    BOOST_TEST(presetNames(*f.list) == std::vector<std::string>({ "Pad.vzp" }),
        boost::test_tools::per_element());

    // The items are made anew; the list moves to the new item of the same entry.
    f.library.host->clearRecords();
    database.notifySearchesChanged(true);
    BOOST_TEST(f.library.host->countViewMessages(106) == 1u);
    auto* item = dynamic_cast<PresetSearchItemFolder*>(f.list->getCurrentFolder());
    BOOST_REQUIRE(item != nullptr);
    BOOST_TEST(item->getEntry() == entry);
    BOOST_TEST(f.list->getCurrentFolderPath().utf8() == itemPath);
    BOOST_TEST(presetNames(*f.list) == std::vector<std::string>({ "Pad.vzp" }),
        boost::test_tools::per_element());

    // Its entry gone, the list falls back to Local.
    database.getSavedSearches()->removeItem(entry);
    database.notifySearchesChanged(true);
    BOOST_TEST(f.list->getCurrentFolderPath().utf8() == "\\Local");
    BOOST_TEST(f.list->getPresetCount() == 3u);
}

BOOST_AUTO_TEST_SUITE_END()
