#pragma once
/**
 * The folders that stand for directories: `PresetFileFolder` with its two kinds,
 * `PresetDBFolder` (presets from the preset database, sub-folders from the database's directory
 * cache) and `PresetFSFolder` (presets and sub-folders read straight from the disk).
 *
 * A database folder never walks the disk when it is attached, so that a large library opens
 * without a directory walk; a file-system folder reads its directory, and each child its own,
 * when attached. The walk does not follow symbolic links to folders and stops at
 * `kMaxDirectoryDepth` levels and `kMaxDirectoryCount` folders per tree; an unreadable directory
 * logs a warning and keeps what was found.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Files/Presets/PresetFolder.h"

#include <filesystem>

namespace KT_Presets {
struct DirectoryCacheEntry;
}

class PresetFileFolder : public PresetFolder {
public:
    /** Folder levels below the walk's first folder that a directory walk still reads. */
    static constexpr int32_t kMaxDirectoryDepth = 12;
    /** Folders one directory walk creates at most. */
    static constexpr int32_t kMaxDirectoryCount = 5000;

    /** A trailing separator of the directory is removed. */
    PresetFileFolder(std::string name, std::filesystem::path directory);

    int32_t getFolderDropAction(PresetFolder* folder, bool copy) override;
    int32_t getPresetDropAction(const PresetItemRefs& items, bool copy) override;
    /** Copies or moves the presets into this folder through the list. */
    void dropPresets(const PresetItemRefs& items, bool copy) override;
    /** A file folder is copied or moved in; any other folder's presets are copied in. */
    void dropFolder(PresetFolder* folder, bool copy) override;
    bool canRename() const override;
    /** Renames the directory through the list (on the disk and in the database). The list
     *  rebuilds the tree, so this folder may be gone when the call returns. */
    void rename(const std::string& newName) override;
    bool canMove() const override;
    bool canDelete() const override;
    bool canCreateSubFolder() const override;
    bool hasContent() const override;
    bool holdsFileFolders() const override;
    PresetFileFolder* asFileFolder() override { return this; }

    /** The directory the folder stands for. */
    virtual const std::filesystem::path& getDirectory() const;
    /** Appends and attaches a folder of the same kind over directory / name and sorts the
     *  children; the directory itself is created by the caller. */
    virtual PresetFolder* createSubFolder(const std::string& name);
    /** Lists the directory again and replaces the children by its sub-directories. */
    virtual void refreshChildren() = 0;
    /** A new detached folder of the same kind. */
    virtual std::unique_ptr<PresetFileFolder> makeSameKind(
        const std::string& name, const std::filesystem::path& directory) const = 0;

protected:
    /** Creation counter shared by one walk (limits the folders a walk makes). */
    struct WalkBudget {
        int32_t foldersLeft = kMaxDirectoryCount;
    };

    /** Appends the path of each sub-directory (symbolic links to folders are skipped) to
     *  `out`, taking one from the budget each; a listing error logs the warning and ends the
     *  listing with what was found. Answers false after an error. */
    bool listSubDirectories(std::vector<std::filesystem::path>& out, WalkBudget& budget) const;

    std::filesystem::path mDirectory;
};

class PresetDBFolder : public PresetFileFolder {
public:
    PresetDBFolder(std::string name, std::filesystem::path directory);

    int32_t getPresetCount() override;
    PresetList getPresets() override;
    void setPath(const path& treePath) override;
    void refreshChildren() override;
    std::unique_ptr<PresetFileFolder> makeSameKind(
        const std::string& name, const std::filesystem::path& directory) const override;

    /** Replaces the children by the sub-tree the database cached for this directory. */
    void buildChildrenFromCache(const KT_Presets::DirectoryCacheEntry& entry);

    /** The extra condition of the folder's queries (emptied whenever the path is set). */
    const std::string& getCondition() const { return mCondition; }

private:
    /** Whether this directory folder lists its files from the disk (the database cannot serve). */
    bool listsFromDisk(const ModulePresetList* list) const;
    void buildChildrenFromCache(
        const KT_Presets::DirectoryCacheEntry& entry, int32_t depth, WalkBudget& budget);

    std::string mCondition;
};

class PresetFSFolder : public PresetFileFolder {
public:
    PresetFSFolder(std::string name, std::filesystem::path directory);

    int32_t getPresetCount() override;
    PresetList getPresets() override;
    void onAttached() override;
    void refreshChildren() override;
    std::unique_ptr<PresetFileFolder> makeSameKind(
        const std::string& name, const std::filesystem::path& directory) const override;

private:
    /** Reads the directory tree below this folder within the walk's limits. */
    void readTree(int32_t depth, WalkBudget& budget);
    /** The regular files of the directory the list's module kind accepts, in directory order. */
    std::vector<std::filesystem::path> listPresetFiles() const;

    /** Set while a walk attaches the children it reads (they must not start walks of their
     *  own). */
    bool mInWalk = false;
};
