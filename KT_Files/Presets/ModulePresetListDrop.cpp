// Preset files dropped from another program (see ModulePresetList::dropPresetFiles).

#include "KT_Files/Presets/KT_SimpleRecursiveLock.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::set<fs::path> dropFilesIn(const fs::path& directory)
{
    std::set<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename());
    return names;
}

/** Whether the file lies inside the directory of one of the folders. */
bool dropIsInLibrary(const fs::path& file, std::initializer_list<PresetFileFolder*> folders)
{
    const fs::path normal = file.lexically_normal();
    for (PresetFileFolder* folder : folders) {
        if (folder == nullptr)
            continue;
        const fs::path relative
            = normal.lexically_relative(folder->getDirectory().lexically_normal());
        if (!relative.empty() && *relative.begin() != "..")
            return true;
    }
    return false;
}

} // namespace

bool ModulePresetList::dropPresetFiles(const std::vector<fs::path>& files)
{
    PresetFileFolder* target = getSaveTargetFolder();
    if (target == nullptr)
        target = getUserFolder();
    bool allGood = !files.empty();
    std::optional<fs::path> toLoad;
    for (const fs::path& file : files) {
        const std::string shown = file.string();
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            mHost->showMessage("Drop Preset Error", "'" + shown + "' is not a preset file.");
            allGood = false;
            continue;
        }
        if (PresetListItem* listed = findPresetByFullPath(file)) {
            // Already listed: loaded where it is, nothing copied.
            if (!toLoad) {
                selectPreset(listed);
                toLoad = file;
            }
            continue;
        }
        // Read and checked as a load does: a refusal comes with its own message.
        PresetListItem outside(0, file, target != nullptr ? target->getPath() : path(), nullptr);
        LoadedPreset preset;
        if (!readPreset(outside, preset)) {
            allGood = false;
            continue;
        }
        if (dropIsInLibrary(file, { getUserFolder(), getLocalFolder() })) {
            // A file of the library (not listed now): loaded where it is, nothing copied.
            if (!toLoad)
                toLoad = file;
            continue;
        }
        if (target == nullptr) {
            mHost->showMessage("Drop Preset Error", "There is no user preset folder to copy into.");
            return false;
        }
        const fs::path directory = target->getDirectory();
        const std::set<fs::path> before = dropFilesIn(directory);
        std::vector<std::string> failed;
        if (!copyPresetFiles({ outside.getDescription() }, target, failed)) {
            mHost->showMessage(
                "Drop Preset Error", "'" + shown + "' could not be copied into the user folder.");
            allGood = false;
            continue;
        }
        for (const fs::path& name : dropFilesIn(directory))
            if (before.count(name) == 0 && name.extension() == file.extension() && !toLoad)
                toLoad = directory / name;
    }
    if (!toLoad || findPresetByFullPath(*toLoad) != nullptr)
        return allGood;
    // The copy shows in its folder, then loads (a copy reads as its source did).
    const bool copied = target != nullptr && toLoad->parent_path() == target->getDirectory()
        && std::find(files.begin(), files.end(), *toLoad) == files.end();
    notifyPresetListChangedAll();
    if (PresetFolder* folder = copied ? folderAtPath(target->getPath()) : nullptr) {
        selectFolder(folder, true);
        updatePresetList(folder, false);
    }
    if (PresetListItem* copy = findPresetByFullPath(*toLoad)) {
        selectPreset(copy);
        return allGood;
    }
    // Not listed (yet): loaded from its file all the same, and named the current preset.
    PresetListItem copy(0, *toLoad, target != nullptr ? target->getPath() : path(), target);
    LoadedPreset preset;
    if (!readPreset(copy, preset))
        return false;
    mHost->pushUndoState("preset");
    bool applied = false;
    {
        const KT_SimpleRecursiveLock guard(mLockCount);
        applied = applyPreset(copy, preset);
    }
    if (!applied) {
        mHost->discardUndoState("preset");
        return false;
    }
    setCurrentPreset(copy.getName(), copy.getSuffix());
    if (mName == kDefaultPresetsModuleName)
        sendPresetNameToAudioMan(nullptr, nullptr);
    notifyPresetChanged();
    return allGood;
}
