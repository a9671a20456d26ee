// The list's data model: construction, the browser preferences, the database link and its
// notifications, the messages to the views and the selection helpers.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <algorithm>
#include <array>
#include <exception>

namespace {

constexpr const char* kBrowserSection = "PresetBrowser";

/** The keys of the ten browser preferences, in the order of the list's members. */
constexpr std::array<const char*, 10> kBrowserKeys = {
    "ShowJunk",
    "ShowEmptyFolders",
    "ShowTagInspector",
    "ShowPresetInspector",
    "Always Save Into User Folder",
    "Generational Save",
    "Duplicate Names Folder",
    "Scan On Startup",
    "Profile Preset Scan",
    "Slow Preset Scan",
};

/** The keys offered by the preferences menu, in menu order. */
constexpr std::array<const char*, 7> kMenuKeys = {
    "ShowJunk",
    "ShowEmptyFolders",
    "ShowTagInspector",
    "ShowPresetInspector",
    "Duplicate Names Folder",
    "Profile Preset Scan",
    "Slow Preset Scan",
};

const PreferenceDescriptor& browserDescriptor(const char* key)
{
    const PreferenceDescriptor* descriptor = KT_findPreferenceDescriptor(kBrowserSection, key);
    KT_ASSERT(descriptor, "browser preference declared");
    return *descriptor;
}

std::unique_ptr<PreferencesSyncedValue<bool>> makeSynced(
    KT_PresetListHost* host, size_t index, PreferencesSyncedValue<bool>::Callback callback = {})
{
    return std::make_unique<PreferencesSyncedValue<bool>>(
        host, browserDescriptor(kBrowserKeys[index]), std::move(callback));
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

ModulePresetList::ModulePresetList(
    KT_PresetListHost* host, std::string pluginName, std::string moduleName, int32_t kind)
    : mName(std::move(moduleName))
    , mPluginName(std::move(pluginName))
    , mKind(kind)
    , mHost(host)
    , mMutex(std::make_unique<std::recursive_mutex>())
{
    // The editor registers the records when it loads its skin; a host that has not yet done it
    // (or has no skin) gets them here, so that every value has a record to listen to.
    if (mHost != nullptr && mHost->getPreferences() != nullptr)
        registerPresetBrowserPreferences(*mHost->getPreferences());
    mShowJunk = makeSynced(mHost, 0, [this](bool value) { onShowJunkChanged(value); });
    mShowEmptyFolders = makeSynced(mHost, 1);
    mShowTagInspector = makeSynced(mHost, 2);
    mShowPresetInspector = makeSynced(mHost, 3);
    mAlwaysSaveIntoUserFolder = makeSynced(mHost, 4);
    mGenerationalSave = makeSynced(mHost, 5);
    mDuplicateNamesFolder = makeSynced(mHost, 6);
    mScanOnStartup = makeSynced(mHost, 7);
    mProfilePresetScan = makeSynced(mHost, 8);
    mSlowPresetScan = makeSynced(mHost, 9);
    mFolderRowsState = kRowsRebuild;
    mFolderRows.clear();
}

ModulePresetList::~ModulePresetList()
{
    if (mDB != nullptr) {
        try {
            mDB->removeDelegate(this);
        } catch (...) {
            KT_STD::debugPrint(
                "ModulePresetList %s: not registered with its database", mName.c_str());
        }
    }
    // The rest goes in reverse order of the members: rows, preferences, mutex, items,
    // selection, restore record, texts, database, and last the tree.
}

// ---- the browser preferences -------------------------------------------------------------------

void ModulePresetList::appendPresetBrowserPreferences(
    std::vector<const PreferenceDescriptor*>& records)
{
    for (const char* key : kBrowserKeys)
        records.push_back(&browserDescriptor(key));
}

std::vector<const PreferenceDescriptor*> ModulePresetList::getPresetBrowserPreferences()
{
    std::vector<const PreferenceDescriptor*> records;
    for (const char* key : kMenuKeys)
        records.push_back(&browserDescriptor(key));
    return records;
}

void ModulePresetList::registerPresetBrowserPreferences(KT_PreferencesView& prefs)
{
    std::vector<const PreferenceDescriptor*> records;
    appendPresetBrowserPreferences(records);
    for (const PreferenceDescriptor* d : records) {
        KT_PreferenceEntry* entry = prefs.getSetupPreferences(*d);
        if (entry == nullptr) {
            prefs.setPreferenceValue(
                d->section, d->key, d->defaultValue, d->id, d->kind, nullptr, false, false);
            entry = prefs.getSetupPreferences(*d);
        }
        if (entry != nullptr && entry->getUIKind() != 2)
            prefs.setPreferenceUIInf(entry, d);
    }
}

bool ModulePresetList::getShowJunk() const
{
    return mShowJunk->get();
}

bool ModulePresetList::getShowEmptyFolders() const
{
    return mShowEmptyFolders->get();
}

bool ModulePresetList::getShowPresetInspector() const
{
    return mShowPresetInspector->get();
}

bool ModulePresetList::getShowTagInspector() const
{
    // With fewer than two groups there are only the favourites: nothing for the inspector.
    if (const KT_Presets::Database* db = getDatabase(TransactionType::kRead))
        if (db->getTagDescription().getGroups().size() < 2)
            return false;
    return mShowTagInspector->get();
}

bool ModulePresetList::getAlwaysSaveIntoUserFolder() const
{
    return mAlwaysSaveIntoUserFolder->get();
}

bool ModulePresetList::getGenerationalSave() const
{
    return mGenerationalSave->get();
}

bool ModulePresetList::getDuplicateNamesFolder() const
{
    return mDuplicateNamesFolder->get();
}

bool ModulePresetList::getScanOnStartup() const
{
    return mScanOnStartup->get();
}

bool ModulePresetList::getProfilePresetScan() const
{
    return mProfilePresetScan->get();
}

bool ModulePresetList::getSlowPresetScan() const
{
    return mSlowPresetScan->get();
}

void ModulePresetList::setShowJunk(bool value)
{
    if (value == mShowJunk->get())
        return;
    mShowJunk->set(value);
    refreshPresetList(true);
}

void ModulePresetList::toggleShowJunk()
{
    setShowJunk(!mShowJunk->get());
}

void ModulePresetList::resetShowEmptyFolders()
{
    mShowEmptyFolders->set(false);
    refreshPresetList(true);
    notifyFoldersChangedAll();
}

void ModulePresetList::toggleShowPresetInspector()
{
    mShowPresetInspector->set(!mShowPresetInspector->get());
}

void ModulePresetList::toggleShowTagInspector()
{
    mShowTagInspector->set(!getShowTagInspector());
    postMessage(kMessageTagInspector);
}

// ---- database ----------------------------------------------------------------------------------

KT_Presets::Database* ModulePresetList::getDatabase(TransactionType type) const
{
    if (mDB == nullptr)
        return nullptr;
    const KT_Presets::State state = mDB->getState();
    if (type == TransactionType::kReadWrite)
        return state == KT_Presets::State::kReady ? mDB.get() : nullptr;
    // 3 is a later scan phase of the same process: reading is safe there too.
    switch (int32_t(state)) {
    case 2:
    case 3:
    case 6:
        return mDB.get();
    default:
        return nullptr;
    }
}

std::string ModulePresetList::getDatabaseProblem() const
{
    constexpr const char* kListedFromFolders
        = ": presets are listed from their folders, without tags, favourites and search";
    if (!mDatabaseOpenProblem.empty())
        return "The preset database cannot be opened (" + mDatabaseOpenProblem + ")"
            + kListedFromFolders;
    if (mDB == nullptr)
        return {};
    if (!mDB->getOpenProblem().empty())
        return "The preset database cannot be opened (" + mDB->getOpenProblem() + ")"
            + kListedFromFolders;
    if (mDB->getState() == KT_Presets::State::kBusy)
        return std::string("The preset database is locked by another program; it is tried "
                           "again")
            + kListedFromFolders;
    const std::string& written
        = mDB->getWriteProblem().empty() ? mDatabaseWriteProblem : mDB->getWriteProblem();
    if (written.empty())
        return {};
    // It still serves tags, favourites and search; the folders list what it could not index.
    return "The preset database cannot be written (" + written
        + "): presets are listed from their folders, new ones are not indexed yet";
}

bool ModulePresetList::retryDatabaseOpen()
{
    if (mDatabaseOpenProblem.empty() || mName != kDefaultPresetsModuleName)
        return false;
    if (!KT_PresetManager::getInstance().reopenPresetDatabase(*this))
        return false;
    markFolderRowsDirty();
    onFoldersChanged();
    return true;
}

void ModulePresetList::replaceRootFolderForReopen()
{
    // The listed items and the cached rows point into the old tree.
    clearPresets();
    mCurrentPresetID.reset();
    mFolderRows.clear();
    markFolderRowsDirty();
    mRootFolder.reset();
    mDatabaseOpenProblem.clear();
}

bool ModulePresetList::isDatabaseIdle() const
{
    return mDB != nullptr && mDB->getState() == KT_Presets::State::kReady && mDB->isScanIdle();
}

const KT_Tags::Description& ModulePresetList::getTagDescription() const
{
    KT_ASSERT(mDB);
    return mDB->getTagDescription();
}

int32_t ModulePresetList::getFavouritesCount() const
{
    return int32_t(getTagDescription().getFavouritesGroup().tags.size());
}

void ModulePresetList::setDatabase(std::shared_ptr<KT_Presets::Database> database)
{
    if (mDB == database)
        return;
    detachDatabase();
    mDB = std::move(database);
    if (mDB != nullptr)
        mDB->addDelegate(this, mHost->getTimerHost());
}

void ModulePresetList::renotifyState()
{
    KT_ASSERT(mDB);
    onDatabaseStateChanged(mDB.get(), mDB->getState(), true);
}

void ModulePresetList::pollDatabase()
{
    if (mDB == nullptr)
        return;
    mDB->tryLock();
    if (mDB->resumeInterruptedScan(getProfilePresetScan(), getSlowPresetScan()))
        return;
    if (!mDB->isScanIdle() || !mDB->hasChangedElsewhere())
        return;
    updateFolderList();
    // Keeps the database alive should a list drop it while it is told.
    const std::shared_ptr<KT_Presets::Database> db = mDB;
    db->notifyFoldersChanged();
    db->notifyPresetListChanged();
    db->notifyPresetsChanged();
    db->reloadSearches();
}

// ---- database notifications --------------------------------------------------------------------

void ModulePresetList::forEachFolder(const std::function<void(PresetFolder&)>& function)
{
    if (mRootFolder != nullptr)
        mRootFolder->visitAll([&function](PresetFolder* folder) { function(*folder); });
}

void ModulePresetList::postMessage(int32_t number, int32_t argument, const char* pointerText)
{
    if (mHost == nullptr || !mHost->hasRootControl())
        return;
    mHost->postViewMessage(number, argument, pointerText != nullptr ? pointerText : mName.c_str());
}

void ModulePresetList::notifyPresetsChangedAll()
{
    if (mDB != nullptr)
        mDB->notifyPresetsChanged(this);
    else
        onPresetsChanged();
}

void ModulePresetList::notifyPresetListChangedAll()
{
    if (mDB != nullptr)
        mDB->notifyPresetListChanged(this);
    else
        onPresetListChanged();
}

void ModulePresetList::notifyFoldersChangedAll()
{
    if (mDB != nullptr)
        mDB->notifyFoldersChanged();
    else
        onFoldersChanged();
}

void ModulePresetList::onDatabaseStateChanged(
    KT_Presets::Database* database, KT_Presets::State state, bool force)
{
    (void)database;
    const int32_t number = int32_t(state);
    switch (number) {
    case 2:
    case 3:
    case 4:
        mDatabaseUpdatePending = true;
        postMessage(kMessageDatabaseScanning, number - 2);
        break;
    case 5:
        mDatabaseUpdatePending = true;
        postMessage(kMessageDatabaseBusy, 0);
        break;
    case 6:
        // A save the database could not take is now its scan's: the reason is gone with it.
        if (mDB != nullptr && mDB->getWriteProblem().empty())
            mDatabaseWriteProblem.clear();
        onDatabaseReady(force);
        break;
    default:
        break;
    }
}

void ModulePresetList::onPresetsChanged()
{
    postMessage(kMessagePresetsChanged);
}

void ModulePresetList::onPresetListChanged()
{
    refreshPresetList(false);
    postMessage(kMessagePresetListChanged);
}

void ModulePresetList::onFoldersChanged()
{
    refreshPresetList(false);
    forEachFolder([](PresetFolder& folder) { folder.onFoldersChanged(); });
    markFolderRowsDirty();
    postMessage(kMessageFoldersChanged);
}

void ModulePresetList::onTagsChanged()
{
    forEachFolder([](PresetFolder& folder) { folder.onTagsChanged(); });
    markFolderRowsDirty();
    notifyPresetsChangedAll();
    refreshPresetList(true);
}

void ModulePresetList::onMetaChanged(int32_t column)
{
    forEachFolder([column](PresetFolder& folder) { folder.onMetaChanged(column); });
    markFolderRowsDirty();
    notifyFoldersChangedAll();
    notifyPresetListChangedAll();
    notifyPresetsChangedAll();
    refreshPresetList(true);
}

void ModulePresetList::onSearchesChanged()
{
    // The search folders rebuild their items: the listed item is found again by what it was.
    struct Remembered {
        std::string name;
        std::shared_ptr<KT_Presets::Entry> entry;
        PresetFolder* parent = nullptr;
        size_t position = 0;
    };
    std::optional<Remembered> remembered;
    if (auto* item = dynamic_cast<PresetSearchItemFolder*>(getCurrentFolder())) {
        Remembered r;
        r.name = item->getName();
        r.entry = item->getEntry();
        r.parent = item->getParent();
        if (r.parent != nullptr) {
            const std::vector<PresetFolder*> siblings = r.parent->getChildren();
            r.position
                = size_t(std::find(siblings.begin(), siblings.end(), item) - siblings.begin());
        }
        remembered = std::move(r);
    }
    forEachFolder([](PresetFolder& folder) { folder.onSearchesChanged(); });
    postMessage(kMessageSearchesChanged);
    if (!remembered || mRootFolder == nullptr)
        return;
    PresetFolder* found = mRootFolder->findFirst([&remembered](PresetFolder* folder) {
        auto* item = dynamic_cast<PresetSearchItemFolder*>(folder);
        if (item == nullptr || item->getEntry() != remembered->entry
            || item->getName() != remembered->name || item->getParent() == nullptr)
            return false;
        const std::vector<PresetFolder*> siblings = item->getParent()->getChildren();
        const size_t position
            = size_t(std::find(siblings.begin(), siblings.end(), folder) - siblings.begin());
        return position == remembered->position;
    });
    if (found == nullptr)
        found = mRootFolder->findFolderByName("Local", true);
    if (found != nullptr)
        updatePresetList(found, true);
}

void ModulePresetList::onSearchUpdated()
{
    forEachFolder([](PresetFolder& folder) { folder.onSearchTextsChanged(); });
}

void ModulePresetList::detachDatabase()
{
    if (mDB == nullptr)
        return;
    const std::shared_ptr<KT_Presets::Database> db = std::move(mDB);
    mDB.reset();
    db->removeDelegate(this);
}

void ModulePresetList::onShowJunkChanged(bool value)
{
    (void)value;
    forEachFolder([](PresetFolder& folder) { folder.onTagsChanged(); });
    markFolderRowsDirty();
    notifyPresetsChangedAll();
    refreshPresetList(true);
}

// ---- the listed presets and the selection ------------------------------------------------------

size_t ModulePresetList::getPresetCount() const
{
    return mPresets.size();
}

PresetListItem* ModulePresetList::getPreset(size_t index)
{
    return index < mPresets.size() ? &mPresets[index] : nullptr;
}

PresetListItem* ModulePresetList::findPresetByID(int64_t presetID)
{
    for (PresetListItem& item : mPresets)
        if (item.getPresetID() == presetID)
            return &item;
    return nullptr;
}

PresetListItem* ModulePresetList::findPresetByFullPath(const std::filesystem::path& file)
{
    for (PresetListItem& item : mPresets)
        if (item.getFullPath() == file)
            return &item;
    return nullptr;
}

PresetListItem* ModulePresetList::findPresetByPath(const std::filesystem::path& file)
{
    const std::string stem = file.stem().string();
    const std::string suffix = file.extension().string();
    const std::filesystem::path folder = file.parent_path();
    for (PresetListItem& item : mPresets)
        if (item.getName() == stem && item.getSuffix() == suffix && item.getFolderPath() == folder)
            return &item;
    return nullptr;
}

bool ModulePresetList::isCurrentPresetInList() const
{
    if (!mCurrentPresetID)
        return false;
    return std::any_of(mPresets.begin(), mPresets.end(),
        [this](const PresetListItem& item) { return item.getPresetID() == *mCurrentPresetID; });
}

bool ModulePresetList::containsCurrentPreset(const std::vector<PresetListItem*>& items) const
{
    if (!mCurrentPresetID)
        return false;
    return std::any_of(items.begin(), items.end(), [this](const PresetListItem* item) {
        return item != nullptr && item->getPresetID() == *mCurrentPresetID;
    });
}

std::filesystem::path ModulePresetList::makeDescriptionFilePath(
    const PresetDescription& description)
{
    return description.mFolderPath / (description.mName + description.mSuffix);
}

void ModulePresetList::addToSelection(PresetListItem* item)
{
    if (item != nullptr && !isSelected(item))
        mPresetSelection.push_back(item);
}

bool ModulePresetList::isSelected(const PresetListItem* item) const
{
    return std::find(mPresetSelection.begin(), mPresetSelection.end(), item)
        != mPresetSelection.end();
}

PresetListItem* ModulePresetList::getLastSelected() const
{
    return mPresetSelection.empty() ? nullptr : mPresetSelection.back();
}

void ModulePresetList::selectAll()
{
    mPresetSelection.clear();
    for (PresetListItem& item : mPresets)
        mPresetSelection.push_back(&item);
}

void ModulePresetList::selectOnly(PresetListItem* item)
{
    mPresetSelection.clear();
    if (item != nullptr)
        mPresetSelection.push_back(item);
}

void ModulePresetList::removeFromSelection(PresetListItem* item)
{
    const auto iter = std::find(mPresetSelection.begin(), mPresetSelection.end(), item);
    KT_ASSERT(iter != std::end(mPresetSelection), "iter != std::end(mPresetSelection)");
    mPresetSelection.erase(iter);
}

void ModulePresetList::clearPresets()
{
    // The selection points into the items: it goes first.
    mPresetSelection.clear();
    mPresets.clear();
}

const ModulePresetList::StoredState& ModulePresetList::getRestoredState() const
{
    KT_ASSERT(hasRestoredState(), "hasRestoredState()");
    return *mStoredState;
}
