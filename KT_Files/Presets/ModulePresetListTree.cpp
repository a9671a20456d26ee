// The list's folder tree: the root, how far it is opened, the visible rows and their counts, the
// database-ready update, vanished files, new sub-folders and the rebuild of the file folders.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_StdLibExtensions.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/** The characters file names refuse, in the order the name filter lists them. */
constexpr const char* kRefusedFolderCharacters = "\"%*/:<=>?\\|";

bool hasControlCharacter(const std::string& name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

bool isDotName(const std::string& name)
{
    return name == "." || name == "..";
}

std::string trimBlanks(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

} // namespace

// ---- the root and the finders ----------------------------------------------------------------

PresetRootFolder* ModulePresetList::createRootFolder()
{
    KT_ASSERT(mRootFolder == nullptr, "mRootFolder == nullptr");
    mRootFolder = std::make_unique<PresetRootFolder>(this);
    mRootFolder->setParent(nullptr, true);
    mCurrentFolderPath = mRootFolder->getPath();
    mSelectedFolderPath = mRootFolder->getPath();
    return mRootFolder.get();
}

PresetFolder* ModulePresetList::folderAtPath(const path& treePath) const
{
    if (mRootFolder == nullptr || treePath.empty())
        return nullptr;
    if (treePath == mRootFolder->getPath())
        return mRootFolder.get();
    return mRootFolder->findFolderByPath(treePath, false);
}

PresetFolder* ModulePresetList::getCurrentFolder() const
{
    return folderAtPath(mCurrentFolderPath);
}

PresetFolder* ModulePresetList::getSelectedFolder() const
{
    return folderAtPath(mSelectedFolderPath);
}

PresetFolder* ModulePresetList::findFolderByPath() const
{
    return folderAtPath(mCurrentPresetFolderPath);
}

PresetFileFolder* ModulePresetList::getUserFolder() const
{
    if (mRootFolder == nullptr)
        return nullptr;
    PresetFolder* folder = mRootFolder->findFolderByName("User", true);
    return folder != nullptr ? folder->asFileFolder() : nullptr;
}

PresetFileFolder* ModulePresetList::getLocalFolder() const
{
    if (mRootFolder == nullptr)
        return nullptr;
    PresetFolder* folder = mRootFolder->findFolderByName("Local", true);
    return folder != nullptr ? folder->asFileFolder() : nullptr;
}

// ---- expansion --------------------------------------------------------------------------------

const std::vector<std::string>& ModulePresetList::getFolderExpansionTexts()
{
    static const std::vector<std::string> texts
        = { "none", "top level only", "one down", "two down", "three down", "all levels" };
    return texts;
}

int32_t ModulePresetList::parseFolderExpansionLevel(const char* text)
{
    if (text == nullptr)
        return -1;
    const std::vector<std::string>& texts = getFolderExpansionTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return int32_t(i);
    // A decimal number (as an older file or a hand edit may hold).
    const char* p = text;
    if (*p == '-' || *p == '+')
        ++p;
    if (*p == 0)
        return -1;
    for (const char* q = p; *q != 0; ++q)
        if (!std::isdigit(static_cast<unsigned char>(*q)))
            return -1;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || value > kAllLevels || value < -1)
        return value > kAllLevels ? kAllLevels : -1;
    return int32_t(value);
}

int32_t ModulePresetList::getFolderExpansionLevel() const
{
    KT_ASSERT(mHost);
    KT_PreferencesView* prefs = mHost->getPreferences();
    const char* text = prefs != nullptr
        ? prefs->getPreferenceValue(kExpansionSection, kExpansionKey, kExpansionId)
        : nullptr;
    if (text == nullptr)
        return 1;
    const int32_t level = parseFolderExpansionLevel(text);
    return level > 4 ? kAllLevels : level;
}

void ModulePresetList::setFolderExpansionLevel(int32_t level)
{
    KT_ASSERT(mHost);
    KT_PreferencesView* prefs = mHost->getPreferences();
    KT_ASSERT(prefs, "prefs");
    const std::vector<std::string>& texts = getFolderExpansionTexts();
    const std::string text = level >= 0 && size_t(level) < texts.size() ? texts[size_t(level)]
        : level > 4                                                     ? texts.back()
                                                                        : texts.front();
    prefs->setPreferenceValue(kExpansionSection, kExpansionKey, text.c_str(), kExpansionId, 1,
        mHost->getPreferencesProduct(), true, true);
}

void ModulePresetList::applyFolderExpansionLevel()
{
    if (mRootFolder == nullptr)
        return;
    const int32_t level = getFolderExpansionLevel();
    mRootFolder->setOpen(true);
    for (PresetFolder* folder = mRootFolder->getFirstChild(); folder != nullptr;
         folder = folder->nextFolder(true))
        folder->setOpen(level >= folder->getLevel());
}

// ---- rows ---------------------------------------------------------------------------------------

std::vector<ModulePresetList::FolderRow> ModulePresetList::getFolderRows(bool includeClosed) const
{
    std::vector<FolderRow> rows;
    PresetFolder* base = getSelectedFolder();
    if (base == nullptr)
        return rows;
    const int32_t depth = base->getLevel();
    const bool showJunk = getShowJunk();
    const auto hidden = [showJunk](const PresetFolder* folder) {
        return !showJunk && folder->getName() == "Junk";
    };
    for (PresetFolder* folder = base->nextFolder(includeClosed);
         folder != nullptr && folder->getLevel() > depth;
         folder = folder->nextFolder(includeClosed)) {
        if (!hidden(folder))
            rows.push_back({ folder->getLevel() - depth, folder });
    }
    if (depth > 0) {
        for (PresetFolder* child : mRootFolder->getChildren()) {
            if (PresetFolder::isInSubtree(base, child) || child->holdsFileFolders()
                || hidden(child))
                continue;
            rows.push_back({ child->getLevel(), child });
            for (PresetFolder* folder = child->nextFolder(false);
                 folder != nullptr && folder->getLevel() > child->getLevel();
                 folder = folder->nextFolder(false))
                rows.push_back({ folder->getLevel(), folder });
        }
    }
    return rows;
}

bool ModulePresetList::updateFolderRowCache(bool force)
{
    if (!force || mFolderRowsState == kRowsUpToDate)
        return false;
    if (mDB == nullptr || mDB->getState() != KT_Presets::State::kReady)
        return false;
    mFolderRows = getFolderRows(true);
    mFolderRowsState = kRowsCountsPending;
    const Clock::time_point start = Clock::now();
    bool counted = false;
    bool pendingSeen = false;
    for (size_t i = 0; i < mFolderRows.size(); ++i) {
        PresetFolder* folder = mFolderRows[i].folder;
        if (!folder->isCountPending())
            continue;
        if (!folder->isShown()) {
            pendingSeen = true;
            continue;
        }
        folder->updateCount();
        counted = true;
        if (secondsSince(start) > 0.01) {
            // The slice is used up: what the walk did not reach is still to be counted.
            for (size_t j = i + 1; j < mFolderRows.size() && !pendingSeen; ++j)
                pendingSeen = mFolderRows[j].folder->isCountPending();
            break;
        }
    }
    if (!pendingSeen)
        mFolderRowsState = kRowsUpToDate;
    return counted;
}

// ---- the database-ready update ----------------------------------------------------------------

void ModulePresetList::onDatabaseReady(bool force)
{
    if (!mDatabaseUpdatePending) {
        if (force)
            postMessage(kMessageDatabaseReady);
        return;
    }
    const Clock::time_point start = Clock::now();
    clearSelection();
    rebuildDomainFolders();
    const path previousFolderPath = mCurrentFolderPath;
    mDatabaseUpdatePending = false;
    applyFolderExpansionLevel();
    restoreFolderFromAudioMan();
    if (mCurrentPresetSuffix != "host") {
        mCurrentPresetID.reset();
        if (mDB != nullptr)
            mCurrentPresetID = mDB->findPresetID(
                mCurrentPresetName, mCurrentPresetSuffix, mCurrentFolderPath.utf8());
        if (PresetListItem* item = findCurrentPreset().first)
            selectOnly(item);
    }
    if (mRootFolder != nullptr) {
        // Folders that rebuild their children lose their open state: it is put back by path.
        std::vector<path> openPaths;
        mRootFolder->visitAll([&openPaths](PresetFolder* folder) {
            if (folder->isOpen())
                openPaths.push_back(folder->getPath());
        });
        forEachFolder([](PresetFolder& folder) { folder.onDatabaseReady(); });
        for (const path& openPath : openPaths)
            if (PresetFolder* folder = mRootFolder->findFolderByPath(openPath, false))
                folder->setOpen(true);
    }
    if (!previousFolderPath.empty())
        if (PresetFolder* folder = folderAtPath(previousFolderPath))
            updatePresetList(folder, true);
    postMessage(kMessageDatabaseReady);
    if (getProfilePresetScan())
        KT_STD::debugPrint("database ready update in %.3f sec.\n", secondsSince(start));
}

// ---- files and folders on disk ----------------------------------------------------------------

bool ModulePresetList::checkFileExists(const std::filesystem::path& file, bool report)
{
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(file, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
        return true;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error)))
        return false;
    if (report)
        mHost->showMessage("Files/Folder Changed Error",
            "File at " + file.string() + " could not be found. Will refresh now.");
    mRefreshRequested = true;
    return false;
}

PresetFolder* ModulePresetList::createFolder(
    PresetFolder* parent, const std::string& name, bool makeUnique, bool tidyName)
{
    PresetFileFolder* parentFileFolder = parent != nullptr ? parent->asFileFolder() : nullptr;
    KT_ASSERT(parentFileFolder);
    const auto refuse = [this, &name]() -> PresetFolder* {
        mHost->showMessage("Creating folder failed", "The name '" + name + "' can't be used.");
        return nullptr;
    };
    // Control characters, "." and ".." and over-long names are never tidied into a name: they
    // would make a folder the tree cannot show or the database cannot map.
    if (hasControlCharacter(name))
        return refuse();
    if (!tidyName
        && (!isValidFileName(name) || isDotName(name) || name.size() > kMaxFolderNameBytes))
        return refuse();
    std::string finalName = sanitizeFileName(name);
    if (tidyName)
        finalName = trimBlanks(finalName);
    if (finalName.empty())
        return nullptr;
    if (isDotName(finalName) || finalName.size() > kMaxFolderNameBytes)
        return refuse();

    const std::filesystem::path& directory = parentFileFolder->getDirectory();
    std::error_code error;
    if (makeUnique
        && std::filesystem::exists(std::filesystem::symlink_status(directory / finalName, error))) {
        std::filesystem::path unique;
        try {
            unique = makeUniqueFilePath(directory, finalName, "", ' ', 2);
        } catch (const std::out_of_range&) {
            return refuse();
        }
        if (unique.empty())
            return refuse();
        finalName = unique.filename().string();
        if (finalName.size() > kMaxFolderNameBytes)
            return refuse();
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(directory / finalName, error))) {
        mHost->showMessage("Create Folder Error", "Folder '" + finalName + "' already exists.");
        return nullptr;
    }

    std::filesystem::create_directory(directory / finalName, error);
    if (error) {
        // A read-only or vanished parent: the tree stays as it was, and the user hears why.
        KT_STD::debugPrint("createFolder: '%s' could not be made: %s\n",
            (directory / finalName).string().c_str(), error.message().c_str());
        mHost->showMessage(
            "Create Folder Error", "Folder '" + finalName + "' could not be created.");
        return nullptr;
    }
    const path parentPath = parentFileFolder->getPath();
    if (mDB != nullptr && dynamic_cast<PresetDBFolder*>(parentFileFolder) != nullptr) {
        // A database folder lists one level only; the whole domain tree comes back from the
        // fresh directory cache, so that the other folders keep their sub-folders.
        mDB->refreshDirectoryCache();
        rebuildDomainFolders();
    } else {
        parentFileFolder->refreshChildren();
        if (mDB != nullptr)
            mDB->refreshDirectoryCache();
    }
    PresetFolder* parentAgain = folderAtPath(parentPath);
    PresetFolder* created
        = parentAgain != nullptr ? parentAgain->findFolderByName(finalName, true) : nullptr;
    if (created == nullptr)
        return nullptr;
    notifyFoldersChangedAll();
    // The notification may have rebuilt the tree: the folder is looked up again by its path.
    const path createdPath = created->getPath();
    created = folderAtPath(createdPath);
    if (created != nullptr)
        updatePresetList(created, true);
    return created;
}

// ---- rebuilding the file folders --------------------------------------------------------------

void ModulePresetList::updateFolderList()
{
    mRefreshRequested = false;
    const Clock::time_point start = Clock::now();
    if (mName == kDefaultPresetsModuleName) {
        rebuildDomainFolders();
    } else if (mRootFolder != nullptr) {
        if (PresetFolder* local = mRootFolder->findFolderByName("Local", true))
            if (PresetFileFolder* fileFolder = local->asFileFolder())
                fileFolder->refreshChildren();
    }
    KT_STD::debugPrint("update folder list in %.3f sec.\n", secondsSince(start));
}

void ModulePresetList::rebuildDomainFolders()
{
    if (mDB == nullptr || !mDB->hasDirectoryCache())
        return;
    const std::vector<KT_Presets::DirectoryCacheEntry>& cache = mDB->getDirectoryCache();
    if (cache.empty())
        return;
    if (auto* local = dynamic_cast<PresetDBFolder*>(getLocalFolder()))
        local->buildChildrenFromCache(cache[0]);
    if (cache.size() > 1)
        if (auto* user = dynamic_cast<PresetDBFolder*>(getUserFolder()))
            user->buildChildrenFromCache(cache[1]);
}

void ModulePresetList::rescan()
{
    if (mDB != nullptr) {
        updateFolderList();
        clearSelection();
        mDB->startScan(getProfilePresetScan(), getSlowPresetScan());
        return;
    }
    updateFolderList();
    if (mRootFolder != nullptr)
        if (PresetFolder* local = mRootFolder->findFolderByName("Local", true))
            updatePresetList(local, true);
}
