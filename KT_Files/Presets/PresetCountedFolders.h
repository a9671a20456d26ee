#pragma once
/**
 * The folders whose presets are the answer of a database query: favourites and junk, tags,
 * untagged presets, presets by author, presets with duplicate names, and saved or recent
 * searches. Most show their number of presets in their name ("Untagged (12)").
 *
 * Counts are lazy: a counted folder shows " (*)" from its creation and after every change that
 * may move its count, until the list's row update calls `updateCount` for it (only for shown
 * folders, a few per timer tick). Every query is limited to the list's selected folder, bound as
 * a GLOB pattern value (`KT_Presets::folderPattern`), never pasted into the SQL text.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/PresetFolder.h"

#include <memory>

namespace KT_Presets {
class Database;
}

/** The folder name of a favourite mark: "None" (-1), "Junk" (0), "Favourite N" (1..98);
 *  any other mark fails the assertion "false". */
std::string getFavouriteFolderName(int32_t mark);
/** The label of a favourite mark: empty for -1 and 0, the number for 1..98. */
std::string getFavouriteLabel(int32_t mark);
/** The icon graphic of a favourite mark: "FavIcon-None", "JunkIcon", "FavIcon-N". */
std::string getFavouriteIconName(int32_t mark);

class PresetFolderWithCountInName : public PresetFolder {
public:
    explicit PresetFolderWithCountInName(std::string name);

    /** The count base name with " (*)" while the count is pending, else " (N)". */
    std::string getDisplayName() const override;
    bool hasContent() const override;
    void updateCount() override;
    void onAttached() override;

    /** Forgets the count: the name shows " (*)" until the next `updateCount`. */
    void invalidate();
    /** The last computed count (0 while never computed). */
    int32_t getCount() const { return mCount; }

protected:
    /** The list's database for reading, or null when none is readable. */
    KT_Presets::Database* readDatabase() const;
    /** The selected folder's GLOB pattern. */
    std::string selectedFolderPattern() const;
    /** Runs a count or list query with the values bound in order; null database: 0 / empty. */
    int32_t countBound(const std::string& sql, const std::vector<std::string>& params) const;
    PresetList listBound(const std::string& sql, const std::vector<std::string>& params);

private:
    mutable std::string mNameWithCount;
    int32_t mCount = 0;
};

/** A counted folder whose count follows the database, the tags, the selected folder and the
 *  folder tree: each of those notifications invalidates it. */
class PresetQueryCountedFolder : public PresetFolderWithCountInName {
public:
    using PresetFolderWithCountInName::PresetFolderWithCountInName;

    void onDatabaseReady() override;
    void onTagsChanged() override;
    void onFolderSelected() override;
    void onFoldersChanged() override;
};

/** Presets that match an SQL condition with bound values (the author folders). */
class PresetQueryBasedFolder : public PresetQueryCountedFolder {
public:
    /** An empty name becomes "[unknown]". */
    PresetQueryBasedFolder(
        std::string name, std::string condition, std::vector<std::string> parameters);

    int32_t getPresetDropAction(const PresetItemRefs& items, bool copy) override;
    int32_t getPresetCount() override;
    PresetList getPresets() override;

    const std::string& getCondition() const { return mCondition; }
    const std::vector<std::string>& getParameters() const { return mParameters; }

private:
    std::string mCondition;
    std::vector<std::string> mParameters;
};

/** Presets with one tag (a tag group's member). */
class PresetTagFolder : public PresetQueryCountedFolder {
public:
    PresetTagFolder(std::string name, int64_t tagID);

    /** 0 without a tag; with the copy modifier 3 (replace the group's tags), else 4 (add). */
    int32_t getPresetDropAction(const PresetItemRefs& items, bool copy) override;
    /** "remove tag '<name>'". */
    std::string getRemoveTagLabel() const override;
    /** Only the children that have content. */
    std::vector<PresetFolder*> getChildren() const override;
    std::optional<int64_t> getTagID() const override;
    int32_t getPresetCount() override;
    PresetList getPresets() override;

private:
    int64_t mTagID;
};

/** Presets with one favourite mark (junk presets too: the "Junk" folder counts them). */
class PresetFavouriteFolder : public PresetQueryCountedFolder {
public:
    explicit PresetFavouriteFolder(int32_t mark);

    int32_t getPresetDropAction(const PresetItemRefs& items, bool copy) override;
    std::string getIconName() const override;
    std::optional<int64_t> getTagID() const override;
    int32_t getPresetCount() override;
    PresetList getPresets() override;

    int32_t getMark() const { return mMark; }

private:
    /** The favourite tag's id of the mark; none when the tag description has no such mark. */
    std::optional<int64_t> favouriteTagID() const;

    int32_t mMark;
};

/** Presets without any user-visible tag. */
class PresetUntaggedFolder : public PresetQueryCountedFolder {
public:
    PresetUntaggedFolder();

    int32_t getPresetDropAction(const PresetItemRefs& items, bool copy) override;
    int32_t getPresetCount() override;
    PresetList getPresets() override;

    /** The condition of its queries. */
    static const char* const kCondition;
};

/** Presets whose name occurs more than once. */
class PresetDoubleNameFolder : public PresetFolderWithCountInName {
public:
    PresetDoubleNameFolder();

    int32_t getPresetCount() override;
    PresetList getPresets() override;
    void onDatabaseReady() override;
    void onFolderSelected() override;
    void onFoldersChanged() override;
    void onNamesChanged() override;
    void onMetaChanged(int32_t kind) override;

    static const char* const kCountQuery;
    static const char* const kListQuery;
};

/** "Author": one query folder per author of the presets below the selected folder. */
class PresetAuthorParentFolder : public PresetFolder {
public:
    PresetAuthorParentFolder();

    void onAttached() override;
    void onDatabaseReady() override;
    void onFoldersChanged() override;
    void onNamesChanged() override;
    void onFolderSelected() override;
    void onMetaChanged(int32_t kind) override;

    /** Rebuilds the children from the database; a folder of an author still present is kept. */
    void buildAuthorFolders();

    static const char* const kAuthorQuery;
};

/** "Search History" or "Saved Searches": one item folder per entry of the database's list. */
class PresetSearchFolder : public PresetFolder {
public:
    /** The list must not be null (asserts "mSearchList"). */
    explicit PresetSearchFolder(std::shared_ptr<KT_Presets::SearchList> searchList);

    int32_t getPresetCount() override;
    bool hasContent() const override;
    std::vector<std::string> getContextMenu() const override;
    void performMenu(const std::string& entry) override;
    /** Attaching builds the items too, so a tree built after the database was ready shows
     *  them at once. */
    void onAttached() override;
    void onDatabaseReady() override;
    void onSearchesChanged() override;

    /** Replaces the children by one item folder per entry, in list order. */
    void rebuildItems();

    const std::shared_ptr<KT_Presets::SearchList>& getSearchList() const { return mSearchList; }
    bool isHistory() const { return mIsHistory; }

private:
    std::shared_ptr<KT_Presets::SearchList> mSearchList;
    bool mIsHistory;
};

/** One saved or recent search; named with the entry's id. */
class PresetSearchItemFolder : public PresetFolderWithCountInName {
public:
    explicit PresetSearchItemFolder(std::shared_ptr<KT_Presets::Entry> entry);

    bool canRename() const override;
    void rename(const std::string& newName) override;
    std::vector<std::string> getContextMenu() const override;
    void performMenu(const std::string& entry) override;
    std::string getLabel() const override;
    std::string getCountBaseName() const override;
    int32_t getPresetCount() override;
    PresetList getPresets() override;
    void onAttached() override;
    void onDatabaseReady() override;
    void onTagsChanged() override;
    void onMetaChanged(int32_t kind) override;
    void onFolderSelected() override;
    void onFoldersChanged() override;
    void onSearchTextsChanged() override;

    /** Takes the display text from the search (when the entry has no name) and invalidates. */
    void refresh();

    const std::shared_ptr<KT_Presets::Entry>& getEntry() const { return mEntry; }
    /** The display text ("" until refreshed). */
    const std::string& getText() const { return mText; }

private:
    /** The parent, which must be a search folder. */
    PresetSearchFolder* searchParent() const;
    /** Builds the count or list query of the entry's search; false without a database. */
    bool buildQuery(bool count, std::string& sql, std::vector<std::string>& params) const;

    std::shared_ptr<KT_Presets::Entry> mEntry;
    std::string mText;
};
