#pragma once
/**
 * `PresetListItem`: one entry of the preset list a folder produces, with the
 * `PresetDescription` that says which file it is and what the database knows of it.
 *
 * An item owns its description and caches the name it is displayed under: presets of the
 * product's own formats (".vzp", ".tun") show their plain name, the others their name with a
 * marker of their format ("Pad (AU)"). Items are movable, not copyable; a moved-from item keeps
 * no description and may only be destroyed or assigned to.
 *
 * Thread contract: UI thread, like the lists that hold the items.
 */
#include "KT_Files/KT_Path.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class KT_File;
class PresetFolder;

/** What the list knows of one preset file. */
struct PresetDescription {
    /** The database's id of the preset; items listed straight from a directory carry their
     *  running index among the accepted files instead. */
    int64_t mPresetID = 0;
    /** The file name without its suffix (UTF-8). */
    std::string mName;
    /** The suffix with its leading "." (".vzp", ".fxp", ...). */
    std::string mSuffix;
    /** The directory that holds the file. */
    std::filesystem::path mFolderPath;
    /** The preset's folder in the preset tree ("\Local\Sub"). */
    path mTreePath;
    /** -1 none, 0 junk, 1..98 a favourite number. */
    int32_t mFavourite = -1;
};

class PresetListItem {
public:
    /** Takes the description over; its mark must be below 1000. */
    PresetListItem(PresetDescription description, PresetFolder* folder);
    PresetListItem(std::unique_ptr<PresetDescription> description, PresetFolder* folder);
    /** An item for a file found in a directory: name and suffix from the file name, folder path
     *  from its parent, no mark. */
    PresetListItem(int64_t index, const std::filesystem::path& file, const path& treePath,
        PresetFolder* folder);

    PresetListItem(PresetListItem&& other) noexcept;
    PresetListItem& operator=(PresetListItem&& other) noexcept;
    PresetListItem(const PresetListItem&) = delete;
    PresetListItem& operator=(const PresetListItem&) = delete;
    virtual ~PresetListItem();

    /** Chooses the displayed name from the suffix (exact, case-sensitive comparison). */
    void updateDisplayName();
    /** The display name, or the plain name when the display name is empty. */
    const std::string& getDisplayName() const;

    const std::string& getName() const;
    const std::string& getSuffix() const;
    int64_t getPresetID() const;
    const std::filesystem::path& getFolderPath() const;
    const path& getTreePath() const;
    int32_t getFavourite() const;
    /** Stores a new mark; the caller updates the database. */
    void setFavourite(int32_t mark);

    /** The folder path joined with name and suffix. */
    std::filesystem::path getFullPath() const;
    /** A file object over the full path. */
    std::unique_ptr<KT_File> openFile() const;

    /** False only for a moved-from item. */
    bool hasDescription() const { return mDesc != nullptr; }
    const PresetDescription& getDescription() const;
    /** The folder that produced the item (not owned; valid while its tree stands). */
    PresetFolder* getFolder() const { return mFolder; }

private:
    const PresetDescription& desc() const;

    std::unique_ptr<PresetDescription> mDesc;
    std::string mDisplayName;
    PresetFolder* mFolder = nullptr;
};

using PresetList = std::vector<PresetListItem>;
/** Items handed to a folder by a drag or a menu action (owned by the list that shows them). */
using PresetItemRefs = std::vector<PresetListItem*>;

/** Sorts by display name, ASCII case-insensitive, keeping the order of equal names. */
void sortPresetListByDisplayName(PresetList& list);

/** A disk path from UTF-8 text, and back. */
std::filesystem::path presetPathFromUtf8(const std::string& text);
std::string presetPathToUtf8(const std::filesystem::path& file);

/** ASCII case-insensitive "less" of two UTF-8 texts (bytes above 127 compare as they are). */
bool lessAsciiNoCase(const std::string& a, const std::string& b);
