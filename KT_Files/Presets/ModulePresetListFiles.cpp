// The file operations of the browser: moving, renaming and deleting presets and folders on disk,
// with the database, the current folder and the current preset kept in step. A rename or move
// never replaces another file, a move to another file system copies, checks and only then
// removes the source, and a deletion goes to the Trash: what could not be done is named to the
// user, and the database keeps the rows of whatever stayed where it was.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/KT_AtomicWrite.h"
#include "KT_Files/KT_File.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_PlatformShell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string filesUtf8(const fs::path& file)
{
    return presetPathToUtf8(file);
}

bool filesExists(const fs::path& file)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(file, error));
}

/** Both paths name the same file (device and inode), as on a file system that ignores case. */
bool filesSameFile(const fs::path& a, const fs::path& b)
{
    struct stat first { };
    struct stat second { };
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

/** rename(2) that never replaces an existing entry; 0 or the errno value. */
int filesRenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system without the flag: the check and the rename are then two steps.
    if (filesExists(to))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

enum class RenameDecision { kSame, kRename, kRefused };

/** Renames only onto a free path or onto the same file under another letter case. */
RenameDecision filesDecide(const fs::path& from, const fs::path& to)
{
    if (from == to)
        return RenameDecision::kSame;
    if (!filesExists(to) || filesSameFile(from, to))
        return RenameDecision::kRename;
    return RenameDecision::kRefused;
}

/** The rename a decision allows; 0 or the errno value. */
int filesRename(const fs::path& from, const fs::path& to)
{
    if (filesExists(to) && filesSameFile(from, to))
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    return filesRenameNoReplace(from, to);
}

/** A file copied to a free path of another file system, read back and compared, then the
 *  source removed; the copy goes again when anything fails. */
int filesMoveAcross(const fs::path& from, const fs::path& to)
{
    if (const int error = ModulePresetList::copyFileChecked(from, to); error != 0)
        return error;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

/** A folder copied whole to a free path of another file system, every file compared, then the
 *  source removed; a copy that fails is removed again. */
int filesMoveFolderAcross(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (filesExists(to))
        return EEXIST;
    fs::copy(from, to, fs::copy_options::recursive, error);
    bool same = !error;
    for (fs::recursive_directory_iterator it(from, error), end; same && !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::string a;
        std::string b;
        const fs::path copy = to / fs::relative(it->path(), from, error);
        same = !error && KT_readFileContent(it->path(), SIZE_MAX, a)
            && KT_readFileContent(copy, SIZE_MAX, b) && a == b;
    }
    if (!same || error) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return EIO;
    }
    fs::remove_all(from, error);
    return error ? error.value() : 0;
}

std::string filesJoin(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

/** A tree path inside a moved or renamed folder follows it; any other stays ("Pads" beside
 *  "Pad" is not inside it). */
void filesCarry(path& treePath, const path& from, const path& to)
{
    const std::string text = treePath.utf8('/');
    const std::string old = from.utf8('/');
    if (treePath == from)
        treePath = to;
    else if (text.size() > old.size() && text.compare(0, old.size(), old) == 0
        && text[old.size()] == '/')
        treePath = path(to.utf8('/') + text.substr(old.size()));
}

/** What a rename or move needs of an item after the list was refilled. */
struct FilesItem {
    int64_t presetID = 0;
    std::string name;
    std::string suffix;
    fs::path folderPath;
    path treePath;
};

FilesItem filesItemOf(const PresetListItem& item)
{
    return { item.getPresetID(), item.getName(), item.getSuffix(), item.getFolderPath(),
        item.getTreePath() };
}

} // namespace

int ModulePresetList::copyFileChecked(const fs::path& from, const fs::path& to)
{
    std::string bytes;
    std::string check;
    if (!KT_readFileContent(from, SIZE_MAX, bytes))
        return EIO;
    if (filesExists(to))
        return EEXIST;
    if (!KT_replaceFileContent(to, bytes))
        return EIO;
    if (!KT_readFileContent(to, SIZE_MAX, check) || check != bytes) {
        ::unlink(to.c_str());
        return EIO;
    }
    return 0;
}

// ---- moving -------------------------------------------------------------------------------------

bool ModulePresetList::movePresets(const std::vector<PresetListItem*>& items, PresetFolder* target)
{
    PresetFileFolder* to = target != nullptr ? target->asFileFolder() : nullptr;
    KT_ASSERT(to, "dynamic_cast<PresetFileFolder*>(inToFolder)");
    std::vector<FilesItem> moving;
    std::vector<std::string> collisions;
    for (const PresetListItem* item : items) {
        KT_ASSERT(item != nullptr && !item->getSuffix().empty() && item->getSuffix()[0] == '.',
            "pPreset->getSuffix()[0] == '.'");
        const FilesItem entry = filesItemOf(*item);
        const std::string fileName = entry.name + entry.suffix;
        const fs::path source = entry.folderPath / presetPathFromUtf8(fileName);
        if (!checkFileExists(source, true))
            return false;
        if (filesExists(to->getDirectory() / presetPathFromUtf8(fileName)))
            collisions.push_back(fileName);
        moving.push_back(entry);
    }
    if (!collisions.empty()) {
        mHost->showMessage("Move Presets Error",
            "Can not move presets. Presets already exist in target folder: "
                + filesJoin(collisions));
        return false;
    }
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    std::vector<std::string> failed;
    for (const FilesItem& entry : moving) {
        const std::string fileName = entry.name + entry.suffix;
        const fs::path source = entry.folderPath / presetPathFromUtf8(fileName);
        const fs::path destination = to->getDirectory() / presetPathFromUtf8(fileName);
        int error = filesRenameNoReplace(source, destination);
        if (error == EXDEV)
            error = filesMoveAcross(source, destination);
        if (error != 0) {
            KT_STD::debugPrint("move of '%s' to '%s' failed: %s", filesUtf8(source).c_str(),
                filesUtf8(destination).c_str(), std::strerror(error));
            failed.push_back(fileName);
            continue;
        }
        if (db != nullptr)
            db->setPresetPath(entry.presetID, to->getPath());
    }
    notifyPresetListChangedAll();
    if (!failed.empty()) {
        mHost->showMessage(
            "Move Presets Error", "These presets could not be moved: " + filesJoin(failed));
        return false;
    }
    return true;
}

bool ModulePresetList::moveFolder(PresetFolder* folder, PresetFolder* target)
{
    PresetFileFolder* from = folder != nullptr ? folder->asFileFolder() : nullptr;
    PresetFileFolder* to = target != nullptr ? target->asFileFolder() : nullptr;
    KT_ASSERT(from, "dynamic_cast<PresetFileFolder*>(inFolder)");
    KT_ASSERT(to, "dynamic_cast<PresetFileFolder*>(inToFolder)");
    const fs::path oldPath = from->getDirectory();
    const fs::path newPath = to->getDirectory() / presetPathFromUtf8(from->getName());
    // The folder may have gone since the tree was read: that is the user's disk, not a fault.
    if (!checkFileExists(oldPath, true))
        return false;
    if (newPath == oldPath)
        return false;
    if (filesExists(newPath)) {
        mHost->showMessage("Move Presets Folder Error",
            "Folder '" + from->getName()
                + "' can not be moved because a folder with same name already exists in the "
                  "target folder.");
        return false;
    }
    if (PresetFolder::isInSubtree(to, from)) {
        mHost->showMessage("Move Presets Folder Error",
            "Folder '" + from->getName() + "' can not be moved into itself.");
        return false;
    }
    int error = filesRenameNoReplace(oldPath, newPath);
    if (error == EXDEV)
        error = filesMoveFolderAcross(oldPath, newPath);
    if (error != 0) {
        KT_STD::debugPrint("ModulePresetList::move error: %s(%d)", std::strerror(error), error);
        mHost->showMessage("Move Presets Folder Error",
            "Folder '" + from->getName() + "' could not be moved: " + std::strerror(error) + ".");
        return false;
    }
    const path oldTree = from->getPath();
    const path newTree = to->getPath() / path(from->getName());
    if (KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite)) {
        db->moveFolderPaths(oldTree, newTree);
        db->refreshDirectoryCache();
    }
    filesCarry(mCurrentFolderPath, oldTree, newTree);
    // The tree is built again: `from` and `to` are gone from here on.
    updateFolderList();
    if (mDB != nullptr)
        if (PresetFolder* moved = mRootFolder->findFolderByPath(newTree, false))
            updatePresetList(moved, true);
    notifyFoldersChangedAll();
    return true;
}

// ---- renaming -----------------------------------------------------------------------------------

bool ModulePresetList::renamePreset(PresetListItem* item, const std::string& newName)
{
    KT_ASSERT(item != nullptr, "item");
    if (!isUsableName(newName)) {
        mHost->showMessage("Renaming preset failed", "The name '" + newName + "' can't be used.");
        return false;
    }
    const FilesItem entry = filesItemOf(*item);
    const fs::path oldPath = item->getFullPath();
    const fs::path newPath = entry.folderPath / presetPathFromUtf8(newName + entry.suffix);
    if (!checkFileExists(oldPath, true))
        return false;
    const std::string prefix
        = "Can not rename preset from '" + entry.name + entry.suffix + "' to '" + newName + "'.";
    switch (filesDecide(oldPath, newPath)) {
    case RenameDecision::kSame:
        return false;
    case RenameDecision::kRefused:
        mHost->showMessage("Rename Preset Error", prefix + " Preset already exists.");
        return false;
    case RenameDecision::kRename:
        break;
    }
    if (const int error = filesRename(oldPath, newPath); error != 0) {
        const std::string why = error == EEXIST ? "Preset already exists." : std::strerror(error);
        KT_STD::debugPrint("Rename preset from '%s' to '%s' error: %s",
            filesUtf8(entry.folderPath).c_str(), newName.c_str(), why.c_str());
        mHost->showMessage("Rename Preset Error",
            prefix + (error == EEXIST ? " Preset already exists." : " OS Error: '" + why + "'."));
        return false;
    }
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    if (db != nullptr)
        db->renamePreset(entry.presetID, newName);
    if (mDB != nullptr && mCurrentPresetID && *mCurrentPresetID == entry.presetID) {
        mCurrentPresetName = newName;
        if (mName == kDefaultPresetsModuleName)
            sendPresetNameToAudioMan(nullptr, nullptr);
    } else if (mDB == nullptr && entry.name == mCurrentPresetName
        && entry.suffix == mCurrentPresetSuffix && entry.treePath == mCurrentPresetFolderPath) {
        mCurrentPresetName = newName;
    }
    refreshPresetList(true);
    if (mDB != nullptr)
        mDB->notifyMetaChanged(4);
    notifyPresetsChangedAll();
    return true;
}

bool ModulePresetList::renameFolder(PresetFolder* folder, const std::string& newName)
{
    if (!isUsableName(newName)) {
        mHost->showMessage("Renaming folder failed", "The name '" + newName + "' can't be used.");
        return false;
    }
    PresetFileFolder* fileFolder = folder != nullptr ? folder->asFileFolder() : nullptr;
    KT_ASSERT(fileFolder, "fileFolder");
    const fs::path oldPath = fileFolder->getDirectory();
    const path oldTree = fileFolder->getPath();
    const std::string oldName = fileFolder->getName();
    if (!checkFileExists(oldPath, true))
        return false;
    const fs::path newPath = oldPath.parent_path() / presetPathFromUtf8(newName);
    const path newTree = oldTree.parent_path() / path(newName);
    const std::string prefix = "Can not rename folder from '" + oldName + "' to '" + newName + "'.";
    switch (filesDecide(oldPath, newPath)) {
    case RenameDecision::kSame:
        return false;
    case RenameDecision::kRefused:
        mHost->showMessage("Rename Preset Folder Error", prefix + " Folder already exists.");
        return false;
    case RenameDecision::kRename:
        break;
    }
    if (const int error = filesRename(oldPath, newPath); error != 0) {
        const std::string why = error == EEXIST ? "Folder already exists." : std::strerror(error);
        KT_STD::debugPrint("Rename preset folder from '%s' to '%s' error: %s",
            filesUtf8(oldPath).c_str(), filesUtf8(newPath).c_str(), why.c_str());
        mHost->showMessage("Rename Preset Folder Error",
            prefix + (error == EEXIST ? " Folder already exists." : " OS Error: '" + why + "'."));
        return false;
    }
    if (KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite)) {
        db->moveFolderPaths(oldTree, newTree);
        db->refreshDirectoryCache();
    }
    // The listed folder follows when it is the renamed one or lies inside it ("Pads" beside
    // "Pad" is neither); so does the folder selected in the tree, whose branch the tree shows
    // (left behind, it would name no folder and the tree would show nothing).
    filesCarry(mCurrentFolderPath, oldTree, newTree);
    filesCarry(mSelectedFolderPath, oldTree, newTree);
    updateFolderList();
    notifyFoldersChangedAll();
    return true;
}

// ---- deleting -----------------------------------------------------------------------------------

bool ModulePresetList::deletePresets(const std::vector<PresetListItem*>& items)
{
    std::vector<FilesItem> deleting;
    for (const PresetListItem* item : items) {
        if (item == nullptr)
            continue;
        if (!checkFileExists(item->getFullPath(), true))
            return false;
        deleting.push_back(filesItemOf(*item));
    }
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    std::vector<std::string> failed;
    for (const FilesItem& entry : deleting) {
        const fs::path file = entry.folderPath / presetPathFromUtf8(entry.name + entry.suffix);
        const int error = KT_Platform::moveToTrash(filesUtf8(file));
        if (error != 0) {
            KT_STD::debugPrint("'%s' could not be moved to the Trash: %s", filesUtf8(file).c_str(),
                std::strerror(error));
            failed.push_back(entry.name + entry.suffix);
            continue;
        }
        if (db != nullptr) {
            if (mCurrentPresetID && *mCurrentPresetID == entry.presetID)
                mCurrentPresetID.reset();
            db->removePreset(entry.presetID, false);
        }
    }
    notifyPresetListChangedAll();
    notifyFoldersChangedAll();
    if (!failed.empty()) {
        mHost->showMessage("Delete Presets Error",
            "These presets could not be moved to the Trash: " + filesJoin(failed));
        return false;
    }
    return true;
}

bool ModulePresetList::deleteFolder(PresetFolder* folder)
{
    PresetFileFolder* fileFolder = folder != nullptr ? folder->asFileFolder() : nullptr;
    KT_ASSERT(fileFolder, "dynamic_cast<PresetFileFolder*>(inFolder)");
    const fs::path directory = fileFolder->getDirectory();
    if (!checkFileExists(directory, true))
        return false;
    const path treePath = fileFolder->getPath();
    PresetFolder* instead = nullptr;
    // The listed folder goes with it when it is the folder or lies inside it.
    if (mCurrentFolderPath.hasPrefix(treePath)) {
        instead = fileFolder->previousFolder(false);
        // The next folder in display order that is not inside the one going.
        if (instead == nullptr)
            for (instead = fileFolder->nextFolder(false);
                 instead != nullptr && PresetFolder::isInSubtree(instead, fileFolder);)
                instead = instead->nextFolder(false);
        if (instead == nullptr)
            return false;
    }
    const path insteadPath = instead != nullptr ? instead->getPath() : path();
    if (const int error = KT_Platform::moveToTrash(filesUtf8(directory)); error != 0) {
        KT_STD::debugPrint("'%s' could not be moved to the Trash: %s", filesUtf8(directory).c_str(),
            std::strerror(error));
        mHost->showMessage("Delete Folder Error",
            "Folder '" + fileFolder->getName()
                + "' could not be moved to the Trash: " + std::strerror(error) + ".");
        return false;
    }
    if (KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite))
        db->removeFolder(treePath);
    if (PresetFolder* parent = fileFolder->getParent())
        parent->removeChild(fileFolder);
    if (!insteadPath.empty())
        if (PresetFolder* shown = folderAtPath(insteadPath))
            updatePresetList(shown, true);
    notifyPresetListChangedAll();
    notifyFoldersChangedAll();
    return true;
}

// ---- duplicates ---------------------------------------------------------------------------------

bool ModulePresetList::canDuplicateInPlace(const std::vector<PresetListItem*>& items) const
{
    if (mName != kDefaultPresetsModuleName || !getAlwaysSaveIntoUserFolder())
        return true;
    PresetFileFolder* user = getUserFolder();
    if (user == nullptr || mRootFolder == nullptr)
        return false;
    for (const PresetListItem* item : items) {
        const PresetFolder* folder
            = item != nullptr ? mRootFolder->findFolderByPath(item->getTreePath(), true) : nullptr;
        if (folder == nullptr || !PresetFolder::isInSubtree(folder, user))
            return false;
    }
    return true;
}
