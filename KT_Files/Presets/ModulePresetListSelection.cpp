// The list's place in the library: which folder is listed and selected, the listed presets and
// their selection, the current preset, and the folders mirrored into the audio manager's core
// module ("PCore" "PFold" and "DFold") so that a project brings them back.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"

namespace {

constexpr const char* kCoreModule = "PCore";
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
    if (mDB != nullptr && !isReadableState(mDB->getState())) {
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
