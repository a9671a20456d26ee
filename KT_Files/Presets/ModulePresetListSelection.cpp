// The list's place in the library: which folder is listed and selected, the listed presets and
// their selection, the current preset, and the folders mirrored into the audio manager's core
// module ("PCore" "PFold" and "DFold") so that a project brings them back.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/KT_SimpleRecursiveLock.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"

#include <exception>

namespace {

constexpr const char* kCoreModule = "PCore";
constexpr const char* kFileParameter = "PFile";
constexpr const char* kFolderParameter = "PFold";
constexpr const char* kDefaultFolderParameter = "DFold";

/** Clears the re-entry flag of the preset list fill however the fill ends. */
class UpdatingFlag {
public:
    explicit UpdatingFlag(bool& flag)
        : mFlag(flag)
    {
        mFlag = true;
    }
    ~UpdatingFlag() { mFlag = false; }
    UpdatingFlag(const UpdatingFlag&) = delete;
    UpdatingFlag& operator=(const UpdatingFlag&) = delete;

private:
    bool& mFlag;
};

bool isReadableState(KT_Presets::State state)
{
    const auto number = int32_t(state);
    return number == 6 || number == 3 || number == 2;
}

constexpr const char* kUndoName = "preset";

/** The current preset's identity, kept to be put back when a load fails after it changed. */
struct PresetIdentity {
    std::string name;
    std::string suffix;
    path presetFolderPath;
    path currentFolderPath;
    std::optional<int64_t> presetID;
};

} // namespace

// ---- the preset list --------------------------------------------------------------------------

void ModulePresetList::updatePresetList(PresetFolder* folder, bool notify)
{
    if (mUpdatingPresetList)
        return;
    KT_ASSERT(folder != nullptr, "inFolder != nullptr");
    const UpdatingFlag updating(mUpdatingPresetList);
    const bool same = folder->getPath() == mCurrentFolderPath;
    std::vector<int64_t> selectedIDs;
    if (same && mDB != nullptr)
        for (const PresetListItem* item : mPresetSelection)
            selectedIDs.push_back(item->getPresetID());

    clearPresets();
    mCurrentFolderPath = folder->getPath();
    folder->openAncestors();
    mPresets = folder->getPresets();

    // A directory folder's items carry running numbers, not database ids: there the current
    // preset is found by its name.
    const bool directoryFolder = dynamic_cast<PresetFSFolder*>(folder) != nullptr;
    const auto selectByCurrentName = [this]() {
        for (PresetListItem& item : mPresets)
            if (item.getName() == mCurrentPresetName) {
                addToSelection(&item);
                return;
            }
    };
    if (same) {
        if (mDB != nullptr) {
            for (const int64_t id : selectedIDs)
                addToSelection(findPresetByID(id));
        } else if (directoryFolder && mCurrentPresetFolderPath == folder->getPath()) {
            selectByCurrentName();
        }
    } else {
        if (directoryFolder) {
            if (mCurrentPresetFolderPath == folder->getPath())
                selectByCurrentName();
        } else if (mCurrentPresetID) {
            addToSelection(findPresetByID(*mCurrentPresetID));
        }
        postMessage(kMessageCurrentFolderChanged);
    }
    // Still inside the fill: the list's own echo of these notifications must not fill again.
    if (notify) {
        notifyPresetListChangedAll();
        notifyPresetsChangedAll();
    }
}

void ModulePresetList::refreshPresetList(bool notify)
{
    // A database that cannot serve (locked, not to be opened again) leaves the folders' files
    // listed from the disk (its folders read them).
    if (mDB != nullptr && !isReadableState(mDB->getState()) && getDatabaseProblem().empty()) {
        clearPresets();
        mCurrentPresetID.reset();
        return;
    }
    PresetFolder* folder = getCurrentFolder();
    if (folder == nullptr)
        folder = mRootFolder.get();
    if (folder != nullptr)
        updatePresetList(folder, notify);
}

// ---- folder selection -------------------------------------------------------------------------

void ModulePresetList::selectFolder(PresetFolder* folder, bool notify)
{
    if (folder == nullptr || !folder->holdsFileFolders()
        || folder->getPath() == mSelectedFolderPath)
        return;
    mSelectedFolderPath = folder->getPath();
    sendDefaultFolderToAudioMan();
    forEachFolder([](PresetFolder& each) { each.onFolderSelected(); });
    refreshPresetList(true);
    if (notify)
        postMessage(kMessageFoldersChanged);
    markFolderRowsDirty();
}

void ModulePresetList::selectFolderSilently(PresetFolder* folder)
{
    if (folder == nullptr || !folder->holdsFileFolders()
        || folder->getPath() == mSelectedFolderPath)
        return;
    mSelectedFolderPath = folder->getPath();
    forEachFolder([](PresetFolder& each) { each.onFolderSelected(); });
    markFolderRowsDirty();
}

// ---- the folders in the audio manager ----------------------------------------------------------

void ModulePresetList::restoreFolderFromAudioMan()
{
    if (mLockCount > 0 || mRootFolder == nullptr)
        return;
    PresetFolder* found = nullptr;
    if (mHost->findParameter(kCoreModule, kFolderParameter)) {
        const std::string text = mHost->getParameterText(kCoreModule, kFolderParameter);
        const path stored(text);
        found = folderAtPath(stored);
        // Older projects stored the path without its leading separator, or from another tree.
        if (found == nullptr && !stored.empty() && stored.text()[0] != path::kSeparator)
            found = folderAtPath(path("/" + text));
        if (found == nullptr && !stored.empty())
            found = mRootFolder->findFolderByName(stored.filename().utf8(), true);
        PresetFolder* current = getCurrentFolder();
        if (found != nullptr && found != current && current != nullptr
            && current->holdsFileFolders())
            updatePresetList(found, true);
    }
    if (mHost->findParameter(kCoreModule, kDefaultFolderParameter)) {
        const std::string text = mHost->getParameterText(kCoreModule, kDefaultFolderParameter);
        PresetFolder* selected = mRootFolder.get();
        if (!text.empty()) {
            PresetFolder* atPath = folderAtPath(path(text));
            if (atPath != nullptr && (found == nullptr || PresetFolder::isInSubtree(found, atPath)))
                selected = atPath;
        }
        selectFolderSilently(selected);
    }
}

void ModulePresetList::sendPresetFolderToAudioMan(PresetFolder* folder)
{
    KT_ASSERT(mName == kDefaultPresetsModuleName, "mName == kDefaultPresetsModuleName");
    if (folder == nullptr && !mCurrentFolderPath.empty())
        folder = getCurrentFolder();
    if (folder != nullptr && mHost->findParameter(kCoreModule, kFolderParameter))
        mHost->setParameterFromText(
            kCoreModule, kFolderParameter, folder->getPath().utf8().c_str());
}

void ModulePresetList::sendDefaultFolderToAudioMan()
{
    if (!mSelectedFolderPath.empty() && mHost->findParameter(kCoreModule, kDefaultFolderParameter))
        mHost->setParameterFromText(
            kCoreModule, kDefaultFolderParameter, mSelectedFolderPath.utf8().c_str());
}

// ---- the current preset -----------------------------------------------------------------------

std::pair<PresetListItem*, int64_t> ModulePresetList::findCurrentPreset()
{
    for (size_t i = 0; i < mPresets.size(); ++i) {
        PresetListItem& item = mPresets[i];
        if (item.getName() == mCurrentPresetName && item.getSuffix() == mCurrentPresetSuffix
            && (!mCurrentPresetID || item.getPresetID() == *mCurrentPresetID))
            return { &item, int64_t(i) };
    }
    return { nullptr, -1 };
}

void ModulePresetList::storeState()
{
    auto record = std::make_unique<StoredState>();
    record->presetName = mCurrentPresetName;
    record->presetSuffix = mCurrentPresetSuffix;
    if (const PresetListItem* item = findCurrentPreset().first)
        record->presetFolderPath = item->getTreePath();
    record->presetID = mCurrentPresetID;
    mHost->getStateInfo(mName, record->state);
    mStoredState = std::move(record);
}

void ModulePresetList::restoreStoredState()
{
    if (mStoredState == nullptr)
        return;
    // The record may be replaced while it is applied: the bytes are kept apart.
    const StoredState record = *mStoredState;
    const PresetIdentity previous { mCurrentPresetName, mCurrentPresetSuffix,
        mCurrentPresetFolderPath, mCurrentFolderPath, mCurrentPresetID };
    mHost->pushUndoState(kUndoName);
    mCurrentPresetName = record.presetName;
    mCurrentPresetSuffix = record.presetSuffix;
    mCurrentPresetID = record.presetID;
    if (!record.presetFolderPath.empty())
        mCurrentPresetFolderPath = record.presetFolderPath;

    const KT_SimpleRecursiveLock guard(mLockCount);
    bool applied = false;
    try {
        applied = mHost->setStateInfo(record.state.data(), record.state.size(), mName);
    } catch (const std::exception& e) {
        // A state the reader refuses as damaged says why.
        KT_STD::debugPrint("restoreStoredState: %s", e.what());
    }
    if (!applied) {
        KT_STD::debugPrint("restoreStoredState: the state of '%s' was refused", mName.c_str());
        mCurrentPresetName = previous.name;
        mCurrentPresetSuffix = previous.suffix;
        mCurrentPresetFolderPath = previous.presetFolderPath;
        mCurrentPresetID = previous.presetID;
        mHost->discardUndoState(kUndoName);
        return;
    }
    if (mCurrentFolderPath != mCurrentPresetFolderPath && !mCurrentPresetFolderPath.empty()) {
        mCurrentFolderPath = mCurrentPresetFolderPath;
        refreshPresetList(true);
        if (mName == kDefaultPresetsModuleName)
            sendPresetFolderToAudioMan(nullptr);
        postMessage(kMessageCurrentFolderChanged);
    }
    if (mName == kDefaultPresetsModuleName) {
        sendPresetNameToAudioMan(nullptr, nullptr);
        sendPresetFolderToAudioMan(nullptr);
    }
    PresetListItem* listed = mCurrentPresetID ? findPresetByID(*mCurrentPresetID) : nullptr;
    selectOnly(listed);
    notifyPresetChanged();
}

void ModulePresetList::setCurrentPreset(
    const std::string& name, const std::string& suffix, std::optional<int64_t> presetID)
{
    // The echo of the list's own writes to the audio manager.
    if (mLockCount > 0)
        return;
    restoreFolderFromAudioMan();
    mCurrentPresetName = name;
    mCurrentPresetSuffix = !suffix.empty() && suffix[0] != '.' ? "." + suffix : suffix;
    if (presetID) {
        mCurrentPresetID = presetID;
    } else if (KT_Presets::Database* db = getDatabase(TransactionType::kRead)) {
        if (getCurrentFolder() != nullptr) {
            mCurrentPresetID = db->findPresetID(
                mCurrentPresetName, mCurrentPresetSuffix, mCurrentFolderPath.utf8());
        } else if (!mCurrentPresetID) {
            const std::vector<int64_t> found
                = db->findPresets(mCurrentPresetName, mCurrentPresetSuffix);
            if (!found.empty()) {
                mCurrentPresetID = found.front();
                // A preset of another folder than the listed one: the list follows it.
                if (findPresetByID(found.front()) == nullptr)
                    mCurrentFolderPath = db->getPresetPath(found.front());
            }
        }
    }
    PresetListItem* item = findCurrentPreset().first;
    if (item != nullptr && getCurrentFolder() != nullptr) {
        mCurrentPresetFolderPath = mCurrentFolderPath;
        selectOnly(item);
    }
    if (!mInitialStateStored) {
        mInitialStateStored = true;
        storeState();
    }
    notifyPresetChanged();
}

void ModulePresetList::selectPreset(PresetListItem* item)
{
    if (item == nullptr)
        return;
    // Another instance owns the database: nothing may change until it is free again.
    if (mDB != nullptr && mDB->getState() == KT_Presets::State::kBusy) {
        KT_STD::debugPrint("selectPreset: the preset database is busy, '%s' is not loaded",
            item->getName().c_str());
        return;
    }
    const std::lock_guard<std::recursive_mutex> lock(*mMutex);
    // Read and checked before anything changes: a file that cannot be loaded leaves the
    // current preset, the selection, the audio manager's values and the undo history alone.
    LoadedPreset preset;
    if (!readPreset(*item, preset))
        return;
    const PresetIdentity previous { mCurrentPresetName, mCurrentPresetSuffix,
        mCurrentPresetFolderPath, mCurrentFolderPath, mCurrentPresetID };
    mHost->pushUndoState(kUndoName);
    mCurrentPresetName = item->getName();
    mCurrentPresetSuffix = item->getSuffix();
    mCurrentPresetFolderPath = item->getTreePath();
    mCurrentPresetID = item->getPresetID();
    if (mCurrentFolderPath != item->getTreePath() && findPresetByID(item->getPresetID()) == nullptr)
        mCurrentFolderPath = item->getTreePath();

    const KT_SimpleRecursiveLock guard(mLockCount);
    if (!applyPreset(*item, preset)) {
        mCurrentPresetName = previous.name;
        mCurrentPresetSuffix = previous.suffix;
        mCurrentPresetFolderPath = previous.presetFolderPath;
        mCurrentFolderPath = previous.currentFolderPath;
        mCurrentPresetID = previous.presetID;
        mHost->discardUndoState(kUndoName);
        return;
    }
    warnIfPresetTooNew();
    selectOnly(item);
    if (mName == kDefaultPresetsModuleName) {
        sendPresetNameToAudioMan(nullptr, nullptr);
        sendPresetFolderToAudioMan(nullptr);
        // A preset's text carries the folder values of the instance that saved it; the folder
        // selected in this browser is still the one a project must bring back.
        sendDefaultFolderToAudioMan();
    }
    notifyPresetChanged();
    mHost->sendInterComMessage("AudioMan", "PRESET_CHANGED_VIA_GUI", "");
}

void ModulePresetList::notifyPresetChanged()
{
    postMessage(kMessagePresetsChanged);
    if (mName == kDefaultPresetsModuleName)
        postMessage(kMessagePresetName, 0, mCurrentPresetName.c_str());
}

void ModulePresetList::sendPresetNameToAudioMan(const char* name, const char* suffix)
{
    KT_ASSERT(mName == kDefaultPresetsModuleName, "mName == kDefaultPresetsModuleName");
    if (!mHost->findParameter(kCoreModule, kFileParameter))
        return;
    const std::string presetName = name != nullptr ? name : mCurrentPresetName;
    const std::string presetSuffix = suffix != nullptr ? suffix : mCurrentPresetSuffix;
    std::string text = presetName;
    if (presetSuffix.empty() || presetSuffix[0] != '.')
        text += '.';
    text += presetSuffix;
    const KT_SimpleRecursiveLock guard(mLockCount);
    KT_STD::debugPrint("KT_View_Interface::sendPresetNameToAudioMan() %s", text.c_str());
    mHost->setParameterFromText(kCoreModule, kFileParameter, text.c_str());
}
