// Work on several presets at once and the names a save starts from: the conversion of a selection
// into the current save format, copies of presets and folders, duplicates, the proposed save
// name and the NKS preset folder.
//
// A copy never replaces a file (it takes the first free numbered name and writes through a check
// that fails when the path is taken) and enters the database only once it is on disk. What
// could not be done is named to the user in one box; the other items go on. The conversion keeps
// the instrument's state and puts it back whatever happened to the presets in between.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_StdLibExtensions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string batchUtf8(const fs::path& file)
{
    return presetPathToUtf8(file);
}

bool batchExists(const fs::path& file)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(file, error));
}

std::string batchJoin(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

/** A suffix a copy may carry: a dot, then characters file names take, no control character. */
bool batchUsableSuffix(const std::string& suffix)
{
    if (suffix.size() < 2 || suffix[0] != '.' || !isValidFileName(suffix))
        return false;
    return std::none_of(suffix.begin(), suffix.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

/**
 * The name (without suffix) of the first free numbered path for `start` in the folder, checked
 * against the rule for preset names; false (logged) when there is none. With `keepWhenFree` a
 * name that is free stays as it is.
 */
bool batchFreeName(const fs::path& directory, const std::string& start, const std::string& suffix,
    bool keepWhenFree, std::string& out)
{
    if (!batchUsableSuffix(suffix) || start.empty()) {
        KT_STD::debugPrint("copy: '%s%s' is not a preset file name", start.c_str(), suffix.c_str());
        return false;
    }
    std::string name = start;
    if (!keepWhenFree || batchExists(directory / presetPathFromUtf8(start + suffix))) {
        fs::path unique;
        try {
            unique = makeUniqueFilePath(directory, start, suffix, ' ', 2);
        } catch (const std::out_of_range&) {
            unique.clear();
        }
        const std::string file = batchUtf8(unique.filename());
        if (unique.empty() || file.size() <= suffix.size()) {
            KT_STD::debugPrint("copy: no free name for '%s%s' in '%s'", start.c_str(),
                suffix.c_str(), batchUtf8(directory).c_str());
            return false;
        }
        name = file.substr(0, file.size() - suffix.size());
    }
    if (!ModulePresetList::isUsableName(name)) {
        KT_STD::debugPrint("copy: the name '%s' can't be used", name.c_str());
        return false;
    }
    out = name;
    return true;
}

/** Points the list's current folder somewhere else for as long as it lives. */
class BatchFolderSwap {
public:
    BatchFolderSwap(path& current, const path& instead)
        : mCurrent(current)
        , mKept(current)
    {
        mCurrent = instead;
    }
    ~BatchFolderSwap() { mCurrent = mKept; }
    BatchFolderSwap(const BatchFolderSwap&) = delete;
    BatchFolderSwap& operator=(const BatchFolderSwap&) = delete;

private:
    path& mCurrent;
    path mKept;
};

} // namespace

// ---- conversion ---------------------------------------------------------------------------------

bool ModulePresetList::convertPresetsToNks(
    const std::vector<PresetListItem*>& items, ConversionCount* count)
{
    KT_ASSERT(!mDB || getDatabase(TransactionType::kReadWrite),
        "!mDB || getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    ConversionCount done;
    if (count != nullptr)
        *count = done;
    if (items.empty())
        return false;
    if (mKind != kKindInstrument && mKind != kKindInstrumentAlt) {
        KT_STD::debugPrint("convertPresets: lists of kind %d hold no instrument presets", mKind);
        return false;
    }
    // The instrument as it is now comes back when the batch is over; without it nothing starts.
    std::string kept;
    if (!mHost->getStateInfo(mName, kept) || kept.empty()) {
        KT_STD::debugPrint("convertPresets: the instrument's state cannot be kept, nothing done");
        return false;
    }
    // Copies of the items: loading and saving may refill the list the items live in.
    std::vector<PresetDescription> presets;
    for (const PresetListItem* item : items)
        if (item != nullptr && item->hasDescription())
            presets.push_back(item->getDescription());
    const path noted = mCurrentFolderPath;
    const std::string name = mCurrentPresetName;
    const std::string suffix = mCurrentPresetSuffix;
    const path presetFolder = mCurrentPresetFolderPath;
    const std::optional<int64_t> presetID = mCurrentPresetID;
    const int32_t format = mHost->getIntegerSetting(kSaveFormatSetting);

    for (const PresetDescription& preset : presets) {
        ++done.processed;
        try {
            const PresetListItem item(preset, nullptr);
            // A preset that did not load is never saved: the save would write the state of
            // the one before it under its name.
            if (!loadPreset(item, true))
                continue;
            PresetFolder* own = mRootFolder != nullptr
                ? mRootFolder->findFolderByPath(preset.mTreePath, true)
                : nullptr;
            if (own == nullptr || own->asFileFolder() == nullptr) {
                KT_STD::debugPrint(
                    "convertPresets: the folder of '%s' is gone, not saved", preset.mName.c_str());
                continue;
            }
            // The converted file goes beside its source, whichever folder lists it (a tag,
            // search or parent folder lists presets of other folders too).
            const BatchFolderSwap beside(mCurrentFolderPath, own->getPath());
            if (savePreset(preset.mName, true, true))
                ++done.saved;
        } catch (const std::exception& e) {
            KT_STD::debugPrint("convertPresets: '%s' failed: %s", preset.mName.c_str(), e.what());
        } catch (const char* message) {
            KT_STD::debugPrint("convertPresets: '%s' failed: %s", preset.mName.c_str(), message);
        }
    }

    bool restored = false;
    try {
        restored = mHost->setStateInfo(kept.data(), kept.size(), mName);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("convertPresets: %s", e.what());
    }
    if (!restored)
        KT_STD::debugPrint("convertPresets: the instrument's state could not be put back");
    mCurrentPresetName = name;
    mCurrentPresetSuffix = suffix;
    mCurrentPresetFolderPath = presetFolder;
    mCurrentPresetID = presetID;
    mCurrentFolderPath = noted;
    if (PresetFolder* folder = folderAtPath(noted))
        updatePresetList(folder, true);
    if (count != nullptr)
        *count = done;

    postMessage(kMessagePresetListChanged);
    postMessage(kMessagePresetsChanged);
    if (format == kSaveNks && done.saved > 0) {
        char text[512];
        std::snprintf(text, sizeof text,
            "%d presets saved as .nksf. Please go to preferences in your NKS host and Rescan the "
            "%s preset directory.",
            int(done.saved), mHost->getProductName().c_str());
        mHost->showMessage("Preset Conversion", text);
    }
    notifyPresetListChangedAll();
    return restored;
}

// ---- copies -------------------------------------------------------------------------------------

bool ModulePresetList::copyPresetFiles(const std::vector<PresetDescription>& presets,
    PresetFileFolder* target, std::vector<std::string>& failed)
{
    const fs::path directory = target->getDirectory();
    const path treePath = target->getPath();
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    const size_t failedBefore = failed.size();
    for (const PresetDescription& preset : presets) {
        KT_ASSERT(
            !preset.mSuffix.empty() && preset.mSuffix[0] == '.', "preset.getSuffix()[0] == '.'");
        const std::string fileName = preset.mName + preset.mSuffix;
        const fs::path source = preset.mFolderPath / presetPathFromUtf8(fileName);
        std::string name;
        if (!batchFreeName(directory, preset.mName, preset.mSuffix, true, name)) {
            failed.push_back(fileName);
            continue;
        }
        const fs::path copy = directory / presetPathFromUtf8(name + preset.mSuffix);
        if (const int error = copyFileChecked(source, copy); error != 0) {
            KT_STD::debugPrint("copy of '%s' to '%s' failed: %s", batchUtf8(source).c_str(),
                batchUtf8(copy).c_str(), std::strerror(error));
            failed.push_back(fileName);
            continue;
        }
        if (db == nullptr)
            continue;
        // The file is there: a row that fails now comes with the next scan.
        try {
            if (const std::optional<int64_t> id = db->addNewPreset(treePath, name, preset.mSuffix))
                db->copyFavourite(preset.mPresetID, *id);
        } catch (const std::exception& e) {
            KT_STD::debugPrint("copy of '%s': no database row: %s", fileName.c_str(), e.what());
        }
    }
    return failed.size() == failedBefore;
}

bool ModulePresetList::copyPresets(const std::vector<PresetListItem*>& items, PresetFolder* target)
{
    KT_ASSERT(!mDB || getDatabase(TransactionType::kReadWrite),
        "!mDB || getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    PresetFileFolder* to = target != nullptr ? target->asFileFolder() : nullptr;
    KT_ASSERT(to, "dynamic_cast<PresetFileFolder*>(inToFolder)");
    std::vector<PresetDescription> presets;
    for (const PresetListItem* item : items) {
        KT_ASSERT(item != nullptr && !item->getSuffix().empty() && item->getSuffix()[0] == '.',
            "preset->getSuffix()[0] == '.'");
        presets.push_back(item->getDescription());
    }
    std::vector<std::string> failed;
    copyPresetFiles(presets, to, failed);
    notifyPresetListChangedAll();
    if (!failed.empty()) {
        mHost->showMessage(
            "Copy Presets Error", "These presets could not be copied: " + batchJoin(failed));
        return false;
    }
    return true;
}

bool ModulePresetList::copyPresetsToFolder(const PresetList& items, PresetFolder* target)
{
    KT_ASSERT(!mDB || getDatabase(TransactionType::kReadWrite),
        "!mDB || getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    PresetFileFolder* to = target != nullptr ? target->asFileFolder() : nullptr;
    KT_ASSERT(to, "dynamic_cast<PresetFileFolder*>(inToFolder)");
    std::vector<PresetDescription> presets;
    for (const PresetListItem& item : items)
        presets.push_back(item.getDescription());
    std::vector<std::string> failed;
    if (copyPresetFiles(presets, to, failed))
        return true;
    mHost->showMessage(
        "Copy Presets Error", "These presets could not be copied: " + batchJoin(failed));
    return false;
}

bool ModulePresetList::copyFolder(PresetFolder* folder, PresetFolder* target, bool tidyName)
{
    PresetFileFolder* to = target != nullptr ? target->asFileFolder() : nullptr;
    KT_ASSERT(to, "inToFileFolder");
    KT_ASSERT(folder != nullptr, "inFolder");
    // The sub-tree as it is before anything is made: a copy into the folder's own sub-tree is
    // then not copied again.
    std::vector<path> paths;
    folder->visitAll([&paths](PresetFolder* each) { paths.push_back(each->getPath()); });
    // Copies: making a folder builds the tree again, and both folders go with it.
    const path source = folder->getPath();
    const path into = to->getPath();
    std::vector<std::string> failed;
    const bool copied = copyFolderContents(source, into, paths, tidyName, failed);
    notifyPresetListChangedAll();
    if (!failed.empty()) {
        mHost->showMessage("Copy Folder Error", "These could not be copied: " + batchJoin(failed));
        return false;
    }
    return copied;
}

bool ModulePresetList::copyFolderContents(const path source, const path target,
    const std::vector<path>& paths, bool tidyName, std::vector<std::string>& failed)
{
    PresetFolder* from = folderAtPath(source);
    PresetFolder* into = folderAtPath(target);
    if (from == nullptr || into == nullptr || into->asFileFolder() == nullptr) {
        failed.push_back(source.utf8('/'));
        return false;
    }
    const std::string label = from->getLabel();
    PresetFolder* made = createFolder(into, label, true, tidyName);
    if (made == nullptr) {
        failed.push_back(label + "/");
        return false;
    }
    const path madePath = made->getPath();
    // Making the folder built the tree again: both folders are found anew.
    from = folderAtPath(source);
    made = folderAtPath(madePath);
    if (from == nullptr || made == nullptr || made->asFileFolder() == nullptr) {
        failed.push_back(label + "/");
        return false;
    }
    // A file folder's own presets only: a database folder lists those of its sub-folders too,
    // and they are copied with their own folder.
    const bool ownOnly = from->asFileFolder() != nullptr;
    std::vector<PresetDescription> presets;
    for (const PresetListItem& item : from->getPresets())
        if (!ownOnly || item.getTreePath() == source)
            presets.push_back(item.getDescription());
    bool copied = copyPresetFiles(presets, made->asFileFolder(), failed);
    std::vector<path> children;
    for (const PresetFolder* child : from->getChildren())
        if (std::find(paths.begin(), paths.end(), child->getPath()) != paths.end())
            children.push_back(child->getPath());
    for (const path& child : children)
        copied = copyFolderContents(child, madePath, paths, false, failed) && copied;
    return copied;
}

// ---- duplicates ---------------------------------------------------------------------------------

bool ModulePresetList::duplicatePresets(const std::vector<PresetListItem*>& items)
{
    KT_ASSERT(!mDB || getDatabase(TransactionType::kReadWrite),
        "!mDB || getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    if (items.empty())
        return false;
    std::vector<PresetDescription> sources;
    for (const PresetListItem* item : items)
        if (item != nullptr && item->hasDescription())
            sources.push_back(item->getDescription());
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    PresetFileFolder* user = getUserFolder();
    const bool intoUser
        = mName == kDefaultPresetsModuleName && getAlwaysSaveIntoUserFolder() && user != nullptr;
    std::vector<fs::path> copies;
    std::vector<std::string> failed;
    std::optional<path> firstFolder;
    bool oneFolder = true;
    for (const PresetDescription& source : sources) {
        const std::string fileName = source.mName + source.mSuffix;
        PresetFolder* found = mRootFolder != nullptr
            ? mRootFolder->findFolderByPath(source.mTreePath, true)
            : nullptr;
        PresetFileFolder* folder = found != nullptr ? found->asFileFolder() : nullptr;
        const fs::path sourceFile = source.mFolderPath / presetPathFromUtf8(fileName);
        std::string name;
        if (folder == nullptr
            || !batchFreeName(source.mFolderPath, source.mName, source.mSuffix, false, name)) {
            failed.push_back(fileName);
            continue;
        }
        // The factory's folders stay as they came while the rule holds: the copy goes to "User".
        if (intoUser && !PresetFolder::isInSubtree(folder, user)) {
            folder = user;
            if (!batchFreeName(folder->getDirectory(), name, source.mSuffix, true, name)) {
                failed.push_back(fileName);
                continue;
            }
        }
        if (!firstFolder)
            firstFolder = folder->getPath();
        else if (*firstFolder != folder->getPath())
            oneFolder = false;
        if (!checkFileExists(sourceFile, false)) {
            failed.push_back(fileName);
            continue;
        }
        const fs::path copy = folder->getDirectory() / presetPathFromUtf8(name + source.mSuffix);
        if (const int error = copyFileChecked(sourceFile, copy); error != 0) {
            KT_STD::debugPrint("duplicate of '%s' as '%s' failed: %s",
                batchUtf8(sourceFile).c_str(), batchUtf8(copy).c_str(), std::strerror(error));
            failed.push_back(fileName);
            continue;
        }
        if (db != nullptr) {
            try {
                if (const std::optional<int64_t> id
                    = db->addNewPreset(folder->getPath(), name, source.mSuffix))
                    db->copyFavourite(source.mPresetID, *id);
            } catch (const std::exception& e) {
                KT_STD::debugPrint(
                    "duplicate of '%s': no database row: %s", fileName.c_str(), e.what());
            }
        }
        copies.push_back(copy);
    }
    notifyPresetListChangedAll();

    // The list shows the copies before they are selected.
    PresetFolder* current = getCurrentFolder();
    PresetFolder* shown = oneFolder && firstFolder ? folderAtPath(*firstFolder) : nullptr;
    if (shown != nullptr && current != nullptr && current->asFileFolder() != nullptr)
        updatePresetList(shown, true);
    else
        refreshPresetList(true);
    clearSelection();
    bool first = true;
    for (const fs::path& copy : copies) {
        PresetListItem* item = findPresetByFullPath(copy);
        if (item == nullptr)
            continue;
        if (first)
            selectPreset(item);
        else
            addToSelection(item);
        first = false;
    }
    if (!failed.empty()) {
        mHost->showMessage("Duplicate Presets Error",
            "These presets could not be duplicated: " + batchJoin(failed));
        return false;
    }
    return true;
}

// ---- save preparation ---------------------------------------------------------------------------

std::string ModulePresetList::makeSaveName(bool useGenerations) const
{
    const std::string& start = mCurrentPresetName;
    if (!useGenerations || !getGenerationalSave() || mIgnoreGenerationalSave)
        return start;
    const PresetFileFolder* folder = getSaveTargetFolder();
    if (folder == nullptr)
        return start;
    // The instance's state that came with the host ("host", or ".host" once read back from
    // "PFile") is saved as the instance's own format.
    std::string suffix = mCurrentPresetSuffix == "host" || mCurrentPresetSuffix == ".host"
        ? std::string(".vzp")
        : mCurrentPresetSuffix;
    if (!suffix.empty() && suffix[0] != '.')
        suffix.insert(0, 1, '.');
    if (start.empty() || !batchExists(folder->getDirectory() / presetPathFromUtf8(start + suffix)))
        return start;
    std::string numbered;
    if (!batchFreeName(folder->getDirectory(), start, suffix, false, numbered))
        return start;
    return numbered;
}

fs::path ModulePresetList::getNksPresetPath(const std::string& fileName) const
{
    if (!fileName.empty()
        && (fileName == "." || fileName == ".." || !isValidFileName(fileName)
            || fileName.find('\0') != std::string::npos)) {
        KT_STD::debugPrint("No NKS preset path for the name '%s'", fileName.c_str());
        return {};
    }
    const KT_PluginInfo info = mHost->getPluginInfoCopy();
    const auto text
        = [](const char* field, size_t size) { return std::string(field, ::strnlen(field, size)); };
    const std::string maker = text(info.makerName, sizeof info.makerName);
    const std::string product = text(info.productName, sizeof info.productName);
    const std::string subProduct = text(info.subProductName, sizeof info.subProductName);
    if (subProduct.empty()) {
        KT_STD::debugPrint("KT_FileErr occurred while trying to get the NKS preset folder");
        return {};
    }
    KT_Directory folder;
    int error = 0;
    try {
        KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderNKS, 2,
            maker.c_str(), product.c_str(), subProduct.c_str());
    } catch (const char* message) {
        KT_STD::debugPrint("%s", message);
        error = -1;
    } catch (const std::exception& e) {
        KT_STD::debugPrint("%s", e.what());
        error = -1;
    }
    if (error != 0) {
        KT_STD::debugPrint("KT_FileErr occurred while trying to get the NKS preset folder");
        return {};
    }
    std::string folderText = folder.getPathUtf8();
    while (folderText.size() > 1 && folderText.back() == '/')
        folderText.pop_back();
    const fs::path directory = presetPathFromUtf8(folderText);
    std::error_code ec;
    if (folderText.empty() || !fs::is_directory(directory, ec)) {
        KT_STD::debugPrint("No permission to save in nks preset directory: %s", folderText.c_str());
        return {};
    }
    return fileName.empty() ? directory : directory / presetPathFromUtf8(fileName);
}
