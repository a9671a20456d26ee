#include "KT_Files/Presets/PresetFileFolders.h"

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetPaths.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/** The directory without trailing separators (a lone root separator stays). */
fs::path withoutTrailingSeparator(fs::path directory)
{
    std::string text = directory.native();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return fs::path(text);
}

bool sameDirectory(const fs::path& a, const fs::path& b)
{
    return withoutTrailingSeparator(a.lexically_normal())
        == withoutTrailingSeparator(b.lexically_normal());
}

void warnDirectory(const fs::path& directory, const std::error_code& error)
{
    KT_STD::debugPrint("Warning: Can't access directory: %s error: %s\n",
        presetPathToUtf8(directory).c_str(), error.message().c_str());
}

/** The suffixes a list of the module kind shows; null for a kind without files. */
/** The preset files of the list's kind directly in directory (warned and cut at an error). */
std::vector<fs::path> presetFilesIn(const ModulePresetList& list, const fs::path& directory);

const std::vector<std::string>* fileFilterForKind(int32_t kind)
{
    static const std::vector<std::string> instrument
        = { ".vzp", ".aupreset", ".fxp", ".vstpreset", ".nksf" };
    static const std::vector<std::string> module = { ".vzp" };
    static const std::vector<std::string> tunings = { ".tun" };
    switch (kind) {
    case ModulePresetList::kKindInstrument:
    case ModulePresetList::kKindInstrumentAlt:
        return &instrument;
    case ModulePresetList::kKindModule:
        return &module;
    case ModulePresetList::kKindTuning:
        return &tunings;
    default:
        return nullptr;
    }
}

} // namespace

// ---- PresetFileFolder ------------------------------------------------------------------------

PresetFileFolder::PresetFileFolder(std::string name, fs::path directory)
    : PresetFolder(std::move(name))
    , mDirectory(withoutTrailingSeparator(std::move(directory)))
{
}

int32_t PresetFileFolder::getFolderDropAction(PresetFolder* folder, bool copy)
{
    if (!folder)
        return kDropNone;
    // A query folder's presets can only be copied in, and only one without sub-folders.
    if (!folder->asFileFolder())
        return folder->getNumChildren() == 0 ? kDropCopy : kDropNone;
    if (copy)
        return kDropCopy;
    if (isInSubtree(this, folder))
        return kDropNone;
    return kDropMove;
}

int32_t PresetFileFolder::getPresetDropAction(const PresetItemRefs& items, bool copy)
{
    const bool allFromHere = !items.empty()
        && std::all_of(items.begin(), items.end(), [this](const PresetListItem* item) {
               return item && sameDirectory(item->getFolderPath(), mDirectory);
           });
    if (allFromHere)
        return kDropNone;
    return copy ? kDropCopy : kDropMove;
}

void PresetFileFolder::dropPresets(const PresetItemRefs& items, bool copy)
{
    ModulePresetList* list = getModulePresetList();
    if (list == nullptr || items.empty())
        return;
    // The list names whatever failed; the drop itself has nobody to answer.
    if (copy)
        list->copyPresets(items, this);
    else
        list->movePresets(items, this);
}

void PresetFileFolder::dropFolder(PresetFolder* folder, bool copy)
{
    ModulePresetList* list = getModulePresetList();
    if (list == nullptr || folder == nullptr)
        return;
    if (folder->asFileFolder() == nullptr)
        list->copyFolder(folder, this, true);
    else if (copy)
        list->copyFolder(folder, this, false);
    else
        list->moveFolder(folder, this);
}

bool PresetFileFolder::canRename() const
{
    if (mParent && mParent->isRoot())
        return false;
    return mName != "MIDI Programs";
}

void PresetFileFolder::rename(const std::string& newName)
{
    if (ModulePresetList* list = getModulePresetList())
        list->renameFolder(this, newName);
}

bool PresetFileFolder::canMove() const
{
    return mLevel > 1;
}
bool PresetFileFolder::canDelete() const
{
    return mLevel > 1;
}
bool PresetFileFolder::canCreateSubFolder() const
{
    return mLevel < 6;
}
bool PresetFileFolder::hasContent() const
{
    return true;
}
bool PresetFileFolder::holdsFileFolders() const
{
    return true;
}
const fs::path& PresetFileFolder::getDirectory() const
{
    return mDirectory;
}

PresetFolder* PresetFileFolder::createSubFolder(const std::string& name)
{
    PresetFolder* added = addChild(makeSameKind(name, mDirectory / presetPathFromUtf8(name)));
    sortChildren();
    return added;
}

bool PresetFileFolder::listSubDirectories(std::vector<fs::path>& out, WalkBudget& budget) const
{
    std::error_code error;
    fs::directory_iterator iter(mDirectory, error);
    if (error) {
        warnDirectory(mDirectory, error);
        return false;
    }
    for (const fs::directory_iterator end; iter != end;) {
        std::error_code entryError;
        // A link to a folder is not entered: it may point above itself.
        if (!iter->is_symlink(entryError) && iter->is_directory(entryError)) {
            if (budget.foldersLeft <= 0) {
                KT_STD::debugPrint("Warning: More than %d folders, %s is not listed\n",
                    kMaxDirectoryCount, presetPathToUtf8(iter->path()).c_str());
                return true;
            }
            --budget.foldersLeft;
            out.push_back(iter->path());
        }
        iter.increment(error);
        if (error) {
            warnDirectory(mDirectory, error);
            return false;
        }
    }
    return true;
}

// ---- PresetDBFolder --------------------------------------------------------------------------

PresetDBFolder::PresetDBFolder(std::string name, fs::path directory)
    : PresetFileFolder(std::move(name), std::move(directory))
{
}

bool PresetDBFolder::listsFromDisk(const ModulePresetList* list) const
{
    // The database serves tags, favourites and search; while it cannot (locked, not open, not
    // writable) a folder of a directory lists that directory's files.
    return list != nullptr && mCondition.empty() && !list->getDatabaseProblem().empty();
}

int32_t PresetDBFolder::getPresetCount()
{
    ModulePresetList* list = getModulePresetList();
    KT_Presets::Database* database
        = list ? list->getDatabase(ModulePresetList::TransactionType::kRead) : nullptr;
    if (listsFromDisk(list))
        return int32_t(getPresets().size());
    if (!database)
        return 0;
    const std::string sql
        = KT_Presets::Database::buildFolderCountQuery(mCondition, list->getShowJunk());
    return int32_t(database->queryCountBound(sql, { KT_Presets::folderPattern(mPath) }));
}

PresetList PresetDBFolder::getPresets()
{
    PresetList out;
    ModulePresetList* list = getModulePresetList();
    KT_Presets::Database* database
        = list ? list->getDatabase(ModulePresetList::TransactionType::kRead) : nullptr;
    // A database that cannot serve (not open, locked, or not taking new presets) lists nothing
    // of what it missed: the directory does.
    if (listsFromDisk(list) && list->checkFileExists(mDirectory, true)) {
        // As the database lists a folder: its files and those of its sub-folders.
        int64_t index = 0;
        std::function<void(const fs::path&, const path&, int32_t)> walk =
            [&](const fs::path& directory, const path& treePath, int32_t depth) {
                for (const fs::path& file : presetFilesIn(*list, directory))
                    out.emplace_back(index++, file, treePath, this);
                std::error_code error;
                fs::directory_iterator iter(directory, error);
                for (const fs::directory_iterator end; !error && iter != end && depth < 8;
                     iter.increment(error)) {
                    std::error_code kindError;
                    if (iter->is_directory(kindError) && !iter->is_symlink(kindError))
                        walk(iter->path(),
                            treePath / path(presetPathToUtf8(iter->path().filename())), depth + 1);
                }
            };
        walk(mDirectory, mPath, 0);
        sortPresetListByDisplayName(out);
        return out;
    }
    if (!database || !list->checkFileExists(mDirectory, true))
        return out;
    const std::string sql
        = KT_Presets::Database::buildFolderListQuery(mCondition, list->getShowJunk());
    for (PresetDescription& description :
        database->queryPresetsBound(sql, { KT_Presets::folderPattern(mPath) }))
        out.emplace_back(std::move(description), this);
    return out;
}

void PresetDBFolder::setPath(const path& treePath)
{
    PresetFolder::setPath(treePath);
    mCondition.clear();
}

void PresetDBFolder::refreshChildren()
{
    removeAllChildren();
    WalkBudget budget;
    std::vector<fs::path> directories;
    listSubDirectories(directories, budget);
    for (const fs::path& directory : directories)
        addChild(
            std::make_unique<PresetDBFolder>(presetPathToUtf8(directory.filename()), directory));
    sortChildren();
}

std::unique_ptr<PresetFileFolder> PresetDBFolder::makeSameKind(
    const std::string& name, const fs::path& directory) const
{
    return std::make_unique<PresetDBFolder>(name, directory);
}

void PresetDBFolder::buildChildrenFromCache(const KT_Presets::DirectoryCacheEntry& entry)
{
    WalkBudget budget;
    buildChildrenFromCache(entry, 0, budget);
}

void PresetDBFolder::buildChildrenFromCache(
    const KT_Presets::DirectoryCacheEntry& entry, int32_t depth, WalkBudget& budget)
{
    removeAllChildren();
    for (const KT_Presets::DirectoryCacheEntry& record : entry.children) {
        if (budget.foldersLeft <= 0)
            break;
        --budget.foldersLeft;
        auto folder
            = std::make_unique<PresetDBFolder>(record.treePath.filename().utf8(), record.directory);
        // Filled while detached: attaching the finished sub-tree sets every path and level once.
        if (depth + 1 < kMaxDirectoryDepth)
            folder->buildChildrenFromCache(record, depth + 1, budget);
        addChild(std::move(folder));
    }
    sortChildren();
}

// ---- PresetFSFolder --------------------------------------------------------------------------

PresetFSFolder::PresetFSFolder(std::string name, fs::path directory)
    : PresetFileFolder(std::move(name), std::move(directory))
{
}

std::vector<fs::path> PresetFSFolder::listPresetFiles() const
{
    return presetFilesIn(*getModulePresetList(), mDirectory);
}

namespace {

std::vector<fs::path> presetFilesIn(const ModulePresetList& list, const fs::path& directory)
{
    std::vector<fs::path> files;
    const std::vector<std::string>* filter = fileFilterForKind(list.getKind());
    KT_ASSERT(filter, "fileFilter");
    std::error_code error;
    fs::directory_iterator iter(directory, error);
    if (error) {
        warnDirectory(directory, error);
        return files;
    }
    for (const fs::directory_iterator end; iter != end;) {
        std::error_code entryError;
        if (iter->is_regular_file(entryError)) {
            const std::string suffix = presetPathToUtf8(iter->path().extension());
            if (std::find(filter->begin(), filter->end(), suffix) != filter->end())
                files.push_back(iter->path());
        }
        iter.increment(error);
        if (error) {
            warnDirectory(directory, error);
            break;
        }
    }
    return files;
}

} // namespace

int32_t PresetFSFolder::getPresetCount()
{
    return int32_t(listPresetFiles().size());
}

PresetList PresetFSFolder::getPresets()
{
    PresetList out;
    ModulePresetList* list = getModulePresetList();
    KT_ASSERT(fileFilterForKind(list->getKind()), "false");
    if (!list->checkFileExists(mDirectory, true))
        return out;
    const std::vector<fs::path> files = listPresetFiles();
    out.reserve(files.size());
    int64_t index = 0;
    for (const fs::path& file : files)
        out.emplace_back(index++, file, mPath, this);
    sortPresetListByDisplayName(out);
    return out;
}

void PresetFSFolder::onAttached()
{
    if (mInWalk) {
        // Attached by its parent's walk, which reads this folder's directory next.
        PresetFolder::onAttached();
        return;
    }
    removeAllChildren();
    PresetFolder::onAttached();
    refreshChildren();
}

void PresetFSFolder::refreshChildren()
{
    WalkBudget budget;
    readTree(0, budget);
}

void PresetFSFolder::readTree(int32_t depth, WalkBudget& budget)
{
    removeAllChildren();
    std::vector<fs::path> directories;
    listSubDirectories(directories, budget);
    for (const fs::path& directory : directories) {
        auto folder
            = std::make_unique<PresetFSFolder>(presetPathToUtf8(directory.filename()), directory);
        folder->mInWalk = true;
        PresetFSFolder* child = static_cast<PresetFSFolder*>(addChild(std::move(folder)));
        child->mInWalk = false;
        if (depth + 1 < kMaxDirectoryDepth)
            child->readTree(depth + 1, budget);
    }
    sortChildren();
}

std::unique_ptr<PresetFileFolder> PresetFSFolder::makeSameKind(
    const std::string& name, const fs::path& directory) const
{
    return std::make_unique<PresetFSFolder>(name, directory);
}
