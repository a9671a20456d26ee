// Saving a preset: the name check, the file and format chosen by the save format, the overwrite
// question, the backups, the atomic write and, only after it succeeded, the current preset, the
// audio manager's values, the database and the list.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/KT_AtomicWrite.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_StdLibExtensions.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFailedTitle = "Saving file failed";
constexpr const char* kSavedNotIndexedTitle = "Preset saved";
constexpr const char* kSaveFailedText
    = "Sorry, this didn't work. \nPlease check your permissions or contact k-vz support.";
/** The largest preset file a backup copies (the loader reads no larger one either). */
constexpr uintmax_t kSaveMaxBackupBytes = uintmax_t(KT_VirtualFile_KTFile::kMaxContentBytes);

std::string saveUtf8(const fs::path& file)
{
    return presetPathToUtf8(file);
}

/** Clears the instance's saving mark however the save ends. */
class SaveInstanceFlag {
public:
    explicit SaveInstanceFlag(KT_PresetListHost& host)
        : mHost(host)
    {
        mHost.setInstanceFlag(true);
    }
    ~SaveInstanceFlag() { mHost.setInstanceFlag(false); }
    SaveInstanceFlag(const SaveInstanceFlag&) = delete;
    SaveInstanceFlag& operator=(const SaveInstanceFlag&) = delete;

private:
    KT_PresetListHost& mHost;
};

bool saveExists(const fs::path& file)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(file, error));
}

fs::path saveBackupName(const fs::path& file, int32_t number)
{
    fs::path name = file;
    name += number == 0 ? ".bak" : ".bak" + std::to_string(number);
    return name;
}

} // namespace

// ---- names and files ------------------------------------------------------------------------

bool ModulePresetList::isUsableName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxFolderNameBytes || name == "." || name == ".."
        || !isValidFileName(name))
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool ModulePresetList::canWriteFile(const fs::path& file)
{
    if (file.filename().empty())
        return false;
    try {
        KT_Directory folder(KT_String(saveUtf8(file.parent_path())));
        KT_File temporary;
        KT_String target;
        if (folder.createReplacementFile(KT_String(saveUtf8(file.filename())), temporary, target)
            != KT_FileErrors::kSuccess)
            return false;
        ::unlink(temporary.getPathUtf8().c_str());
        return true;
    } catch (const std::exception& e) {
        KT_STD::debugPrint("canWriteFile '%s': %s", saveUtf8(file).c_str(), e.what());
        return false;
    }
}

bool ModulePresetList::backupFile(const fs::path& file)
{
    std::string old;
    if (!KT_readFileContent(file, kSaveMaxBackupBytes, old)) {
        KT_STD::debugPrint(
            "backup of '%s' failed: the file cannot be read", saveUtf8(file).c_str());
        return false;
    }
    int32_t free = -1;
    for (int32_t n = 0; n < kBackupCount && free < 0; ++n)
        if (!saveExists(saveBackupName(file, n)))
            free = n;
    if (free >= 0) {
        if (KT_replaceFileContent(saveBackupName(file, free), old))
            return true;
        KT_STD::debugPrint("backup to '%s' failed", saveUtf8(saveBackupName(file, free)).c_str());
        return false;
    }
    // All three taken: the oldest goes, the others move down one, and the newest backup is the
    // file now. Each step is a rename within the folder, so no backup is ever half written.
    std::error_code error;
    for (int32_t n = 1; n < kBackupCount && !error; ++n)
        fs::rename(saveBackupName(file, n), saveBackupName(file, n - 1), error);
    if (error) {
        KT_STD::debugPrint(
            "backup rotation of '%s' failed: %s", saveUtf8(file).c_str(), error.message().c_str());
        return false;
    }
    const fs::path newest = saveBackupName(file, kBackupCount - 1);
    if (KT_replaceFileContent(newest, old))
        return true;
    KT_STD::debugPrint("backup to '%s' failed", saveUtf8(newest).c_str());
    return false;
}

bool ModulePresetList::writeStateText(const fs::path& file, const std::vector<uint8_t>& block)
{
    if (block.empty()) {
        KT_STD::debugPrint("Error: state of plugin empty on saving '%s'.", saveUtf8(file).c_str());
        return false;
    }
    if (!KT_replaceFileContent(
            file, std::string_view(reinterpret_cast<const char*>(block.data()), block.size()))) {
        KT_STD::debugPrint("Error while saving '%s'", saveUtf8(file).c_str());
        return false;
    }
    return true;
}

// ---- the save folder and the database -------------------------------------------------------

PresetFileFolder* ModulePresetList::getSaveTargetFolder() const
{
    PresetFileFolder* found = nullptr;
    if (PresetFolder* current = getCurrentFolder())
        found = current->asFileFolder();
    if (found == nullptr && mRootFolder != nullptr) {
        for (const PresetListItem& item : mPresets) {
            if (item.getName() != mCurrentPresetName || item.getSuffix() != mCurrentPresetSuffix
                || (mCurrentPresetID && item.getPresetID() != *mCurrentPresetID))
                continue;
            if (PresetFolder* folder = mRootFolder->findFolderByPath(item.getTreePath(), true))
                found = folder->asFileFolder();
            break;
        }
    }
    if (found == nullptr)
        if (PresetFolder* selected = getSelectedFolder())
            found = selected->asFileFolder();
    PresetFileFolder* user = getUserFolder();
    if (found == nullptr)
        found = user != nullptr ? user : getLocalFolder();
    if (found != nullptr && user != nullptr && getAlwaysSaveIntoUserFolder()
        && !mIgnoreUserFolderRule && !PresetFolder::isInSubtree(found, user))
        found = user;
    return found;
}

std::optional<int64_t> ModulePresetList::addPresetToDatabase(const fs::path& file)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    return db->addPreset(file);
}

void ModulePresetList::updatePresetRecord(int64_t presetID, const fs::path& file)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    db->updatePreset(presetID, file);
}

// ---- saving -----------------------------------------------------------------------------------

bool ModulePresetList::savePreset(const std::string& name, bool withoutAsking, bool keepList)
{
    if (!isUsableName(name)) {
        mHost->showMessage("Saving preset failed", "The name '" + name + "' can't be used.");
        return false;
    }
    const std::string finalName = replaceInvalidFileNameCharacters(name);
    // Whatever goes wrong below (a database error, a failed assertion) ends this save with a
    // message; the file on disk is either the old one or the new one.
    try {
        if (mKind == kKindInstrument || mKind == kKindInstrumentAlt)
            return writePresetFile(finalName, withoutAsking, keepList);
        if (mKind == kKindModule)
            return saveModulePreset(finalName);
        KT_STD::debugPrint("savePreset: lists of kind %d do not save", int(mKind));
        return false;
    } catch (const std::exception& e) {
        KT_STD::debugPrint("Error while saving preset '%s': %s", finalName.c_str(), e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("Error while saving preset '%s': %s", finalName.c_str(), message);
    }
    mHost->showMessage(kSaveFailedTitle, kSaveFailedText);
    return false;
}

bool ModulePresetList::writePresetFile(const std::string& name, bool withoutAsking, bool keepList)
{
    PresetFileFolder* target = getSaveTargetFolder();
    if (target == nullptr) {
        KT_STD::debugPrint("writePresetFile '%s': no folder to save into", name.c_str());
        return false;
    }
    const int32_t format = mHost->getIntegerSetting(kSaveFormatSetting);
    if (format == kSaveNks) {
        // An export into the folder NKS hosts scan: neither the database nor the list know
        // it, but the instrument now carries the exported name.
        const fs::path file = getNksPresetPath(name + ".nksf");
        if (file.empty()) {
            KT_STD::debugPrint("writePresetFile '%s': no NKS preset folder", name.c_str());
            mHost->showMessage(kSaveFailedTitle, kSaveFailedText);
            return false;
        }
        if (!writeOverExisting(file, name, saveExists(file) && !withoutAsking, "NKS Patch",
                [&] { return saveNksPreset(name, file); }))
            return false;
        if (keepList)
            return true;
        mHost->nativePresetChanged(name);
        setCurrentPreset(name, ".nksf", std::nullopt);
        if (mName == kDefaultPresetsModuleName)
            sendPresetNameToAudioMan(name.c_str(), ".nksf");
        return true;
    }
    // The bytes first: a format without its own preset image saves the instance's own format.
    std::string suffix = ".vzp";
    std::vector<uint8_t> block;
    if (format == kSaveNative) {
        std::string native = mHost->getNativePresetSuffix();
        if (!native.empty() && native[0] != '.')
            native.insert(0, 1, '.');
        // The instance's own suffix names its state text, never another image.
        if (native.size() > 1 && native != ".vzp" && isValidFileName(native))
            block = mHost->getNativePresetImage();
        if (!block.empty())
            suffix = native;
        else
            KT_STD::debugPrint(
                "writePresetFile: no native preset image, saving '%s' as .vzp", name.c_str());
    } else if (format == kSavePatchXml) {
        suffix = ".vopatch";
        block = mHost->exportPatchXML();
    }
    if (suffix == ".vzp") {
        block.clear();
        std::string state;
        if (mHost->getStateInfo(mName, state))
            block.assign(state.begin(), state.end());
    }
    const fs::path file = target->getDirectory() / presetPathFromUtf8(name + suffix);
    if (block.empty()) {
        KT_STD::debugPrint("Error: state of plugin empty on saving '%s'.", saveUtf8(file).c_str());
        return false;
    }

    const bool existed = saveExists(file);
    if (!writeOverExisting(file, name, existed && !withoutAsking, "Patch", [&] {
            const SaveInstanceFlag saving(*mHost);
            return writeStateText(file, block);
        }))
        return false;

    // Written: from here on the list, the audio manager and the database follow the new file.
    const path targetPath = target->getPath();
    std::optional<int64_t> savedID;
    // The file is saved whatever the database does: a database that cannot take it (locked,
    // read-only, not open) is said, and its next scan indexes the file.
    std::string notIndexed;
    if (KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite)) {
        try {
            const std::optional<int64_t> known
                = existed ? db->findPresetID(name, suffix, targetPath.utf8()) : std::nullopt;
            if (known) {
                updatePresetRecord(*known, file);
                savedID = known;
            } else {
                savedID = addPresetToDatabase(file);
            }
            // The database keeps a failed write to itself (logged): asked here, and said.
            mDatabaseWriteProblem = mDB->getWriteProblem();
            if (mDB->getState() == KT_Presets::State::kBusy)
                notIndexed = getDatabaseProblem();
            else
                notIndexed = mDatabaseWriteProblem;
        } catch (const std::exception& e) {
            KT_STD::debugPrint("preset '%s' saved, not indexed: %s", name.c_str(), e.what());
            mDatabaseWriteProblem = e.what();
            notIndexed = e.what();
        }
    } else {
        // A database that is still scanning indexes the file itself: only a failing one is said.
        notIndexed = getDatabaseProblem();
    }
    if (!notIndexed.empty() && mDB != nullptr)
        mDB->requestScan();
    if (!notIndexed.empty())
        mHost->showMessage(kSavedNotIndexedTitle,
            "'" + name + suffix + "' is saved. It is not indexed yet: " + notIndexed + ".");
    if (keepList)
        return true;
    mHost->nativePresetChanged(name);
    // The list shows the folder saved into, with the new file in it.
    PresetFolder* saved = folderAtPath(targetPath);
    if (saved != nullptr && getCurrentFolder() != saved)
        updatePresetList(saved, true);
    else
        refreshPresetList(true);
    if (mName == kDefaultPresetsModuleName)
        if (PresetFolder* folder = folderAtPath(targetPath))
            sendPresetFolderToAudioMan(folder);
    setCurrentPreset(name, suffix, savedID);
    if (mName == kDefaultPresetsModuleName)
        sendPresetNameToAudioMan(name.c_str(), suffix.c_str());
    return true;
}

bool ModulePresetList::writeOverExisting(const fs::path& file, const std::string& name, bool ask,
    const char* what, const std::function<bool()>& write)
{
    bool backup = false;
    if (ask) {
        const int32_t answer = mHost->askPresetExists(name);
        if (answer == kAnswerBackup) {
            KT_STD::debugPrint("backing up %s @ path '%s'", what, saveUtf8(file).c_str());
            backup = true;
        } else if (answer == kAnswerOverwrite) {
            KT_STD::debugPrint("overwriting %s @ path '%s'", what, saveUtf8(file).c_str());
        } else {
            return false;
        }
    }
    const auto fail = [this, &file](const char* why) {
        KT_STD::debugPrint("%s: '%s'", why, saveUtf8(file).c_str());
        mHost->showMessage(kSaveFailedTitle, kSaveFailedText);
        return false;
    };
    if (!canWriteFile(file))
        return fail("Error occured while test writing file");
    if (backup && !backupFile(file))
        return fail("Error occured while backing up file");
    if (!write())
        return fail("Error occured while writing file");
    return true;
}

bool ModulePresetList::saveModulePreset(const std::string& name)
{
    std::string state;
    if (!mHost->getStateInfo(mName, state) || state.empty()) {
        KT_STD::debugPrint("Error can't save module preset: state empty.");
        return false;
    }
    PresetFolder* current = getCurrentFolder();
    PresetFileFolder* target
        = current != nullptr && !mCurrentFolderPath.empty() ? current->asFileFolder() : nullptr;
    if (target == nullptr) {
        KT_STD::debugPrint("Error can't save module preset: no target folder selected.");
        return false;
    }
    const fs::path file = target->getDirectory() / presetPathFromUtf8(name + ".vzp");
    if (!writeOverExisting(file, name, saveExists(file), "Module Patch",
            [&] { return writeStateText(file, std::vector<uint8_t>(state.begin(), state.end())); }))
        return false;
    refreshPresetList(true);
    return true;
}
