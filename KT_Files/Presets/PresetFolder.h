#pragma once
/**
 * `PresetFolder`: a node of a module preset list's folder tree and the base of every folder
 * kind; `PresetVirtualFolder` (a plain grouping folder) and `PresetRootFolder` (the tree's root,
 * kept by its `ModulePresetList`).
 *
 * A folder owns its children. Its tree path ("\" for the root, "\Local\Sub" below) and its level
 * are set when it is attached below a root (`onAttached`), so a sub-tree may be built while
 * detached. Folders reach their list through the root (`getModulePresetList`).
 *
 * The folders that stand for directories are in PresetFileFolders.h, the folders whose presets
 * come from a database query (favourites, tags, authors, searches, ...) in
 * PresetCountedFolders.h.
 *
 * Drop action codes: 0 not accepted, 1 move, 2 copy, 3 assign, 4 add tag.
 *
 * Thread contract: UI thread only; the tree has no lock of its own.
 */
#include "KT_Files/KT_Path.h"
#include "KT_Files/Presets/PresetListItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFileFolder;

class PresetFolder {
public:
    enum DropAction : int32_t {
        kDropNone = 0,
        kDropMove = 1,
        kDropCopy = 2,
        kDropAssign = 3,
        kDropAddTag = 4,
    };

    explicit PresetFolder(std::string name);
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;
    virtual ~PresetFolder();

    // ---- drag and drop -----------------------------------------------------------------------
    virtual int32_t getFolderDropAction(PresetFolder* folder, bool copy);
    virtual int32_t getPresetDropAction(const PresetItemRefs& items, bool copy);
    virtual void dropPresets(const PresetItemRefs& items, bool copy);
    virtual void dropFolder(PresetFolder* folder, bool copy);
    /** The menu text that removes this folder's tag from presets; empty when there is none. */
    virtual std::string getRemoveTagLabel() const;
    virtual void removeTagFromPresets(const PresetItemRefs& items);

    // ---- debugging -----------------------------------------------------------------------------
    /** Logs this folder and its sub-tree. */
    virtual void dumpTree() const;
    /** Logs "%d - %s" with level and name. */
    virtual void printDebug() const;

    // ---- state and names ---------------------------------------------------------------------
    virtual void setOpen(bool open);
    /** True when no ancestor below the root is closed. */
    virtual bool isVisible() const;
    virtual const std::string& getName() const;
    virtual bool isRoot() const;
    virtual std::string getDisplayName() const;
    /** The name of the icon graphic; empty for none. */
    virtual std::string getIconName() const;
    virtual bool canRename() const;
    virtual bool canMove() const;
    virtual bool canDelete() const;
    /** Whether the folder can be duplicated in place; no kind offers it yet. */
    virtual bool canDuplicate() const;
    virtual bool canCreateSubFolder() const;
    virtual const path& getPath() const;
    /** The children as shown (a copy of the list). */
    virtual std::vector<PresetFolder*> getChildren() const;
    /** Stores the parent; with `attach`, a folder that lies below a root is attached
     *  (`onAttached`). */
    virtual void setParent(PresetFolder* parent, bool attach);

    // ---- navigation ----------------------------------------------------------------------------
    /** The next folder in display order (entering this folder's children when open or asked). */
    virtual PresetFolder* nextFolder(bool enter);
    /** The previous folder in display order; null above the first top folder. */
    virtual PresetFolder* previousFolder(bool enter);
    virtual PresetFolder* getFirstChild() const;
    virtual PresetFolder* getLastChild() const;
    /** The ancestor of level 1 (`domain`) or the root. */
    virtual PresetFolder* getTopFolder(bool domain);
    /** The first folder below this one with the name (byte for byte). */
    virtual PresetFolder* findFolderByName(const std::string& name, bool fileFoldersOnly);
    /** The first folder below this one with the tree path (element by element). */
    virtual PresetFolder* findFolderByPath(const path& treePath, bool fileFoldersOnly);
    /** The folders below this one: all, or only those reachable through open folders. */
    virtual int32_t countFolders(bool all) const;

    // ---- presets -----------------------------------------------------------------------------
    virtual int32_t getPresetCount();
    virtual PresetList getPresets();

    // ---- notifications -------------------------------------------------------------------------
    /** Sets path and level from the parent and attaches the children. */
    virtual void onAttached();
    virtual void onDatabaseReady();
    virtual void onTagsChanged();
    /** `kind`: the changed metadata column (1 author, 2 description, 3 usage, 4 name). */
    virtual void onMetaChanged(int32_t kind);
    virtual void onFolderSelected();
    virtual void onFoldersChanged();
    virtual void onNamesChanged();
    virtual void onSearchesChanged();
    virtual void onSearchTextsChanged();

    /** The list that keeps the tree (asserts "mParent" for a detached folder). */
    virtual ModulePresetList* getModulePresetList() const;
    virtual bool hasContent() const;
    virtual void rename(const std::string& newName);
    virtual std::vector<std::string> getContextMenu() const;
    virtual void performMenu(const std::string& entry);
    virtual bool holdsFileFolders() const;
    virtual std::string getLabel() const;
    virtual std::optional<int64_t> getTagID() const;
    /** Computes the count of a counted folder; the base clears the pending flag. */
    virtual void updateCount();
    /** The parent's full name joined with the own name (the tree path it gets when attached). */
    virtual path getFullName() const;
    virtual std::string getCountBaseName() const;
    virtual void setPath(const path& treePath);

    /** This folder as a directory folder, or null. */
    virtual PresetFileFolder* asFileFolder() { return nullptr; }
    const PresetFileFolder* asFileFolder() const
    {
        return const_cast<PresetFolder*>(this)->asFileFolder();
    }

    // ---- the tree (not virtual) ----------------------------------------------------------------
    /** Appends the child, attaches it (`setParent(this, true)`) and returns it. */
    PresetFolder* addChild(std::unique_ptr<PresetFolder> child);
    /** Takes the child out (asserts "iter != std::end(mChildren)" for a folder that is not a
     *  child); the caller decides whether it lives on. */
    std::unique_ptr<PresetFolder> removeChild(PresetFolder* child);
    /** Destroys all children. */
    void removeAllChildren();
    /** The child before this child; null for the first (asserts that it is a child). */
    PresetFolder* getChildBefore(PresetFolder* child) const;
    /** Opens every closed ancestor. */
    void openAncestors();
    /** The children's sub-trees first, in order, then the folder itself. */
    void visitAll(const std::function<void(PresetFolder*)>& visit);
    /** Breadth first by level of children: the direct children in order, then each child's
     *  sub-tree the same way. */
    PresetFolder* findFirst(const std::function<bool(PresetFolder*)>& predicate);
    /** True when `folder` is `ancestor` or lies below it. */
    static bool isInSubtree(const PresetFolder* folder, const PresetFolder* ancestor);
    /** Sorts the children by name, ASCII case-insensitive, stable. */
    void sortChildren();

    PresetFolder* getParent() const { return mParent; }
    int32_t getLevel() const { return mLevel; }
    bool isOpen() const { return mOpen; }
    size_t getNumChildren() const { return mChildren.size(); }
    /** Set by the tree view when it draws the folder's row. */
    bool isShown() const { return mShown; }
    void setShown(bool shown) { mShown = shown; }
    /** True until a counted folder's count has been computed (again). */
    bool isCountPending() const { return mCountPending; }

protected:
    /** True when this folder or an ancestor is a root. */
    bool isBelowRoot() const;
    /** The children themselves, for the kinds that rebuild or filter them. */
    std::vector<std::unique_ptr<PresetFolder>>& children() { return mChildren; }
    const std::vector<std::unique_ptr<PresetFolder>>& children() const { return mChildren; }
    void setCountPending(bool pending) { mCountPending = pending; }
    void setName(std::string name) { mName = std::move(name); }

    std::string mName;
    int32_t mLevel = 0;
    bool mOpen = false;
    PresetFolder* mParent = nullptr;
    path mPath;

private:
    std::vector<std::unique_ptr<PresetFolder>> mChildren;
    bool mShown = false;
    bool mCountPending = true;
};

/** A grouping folder without presets of its own ("Favourites", "Tags", tag groups). */
class PresetVirtualFolder : public PresetFolder {
public:
    explicit PresetVirtualFolder(std::string name);
};

/** The root of a list's tree: name and path "\", open, kept by its list. */
class PresetRootFolder : public PresetFolder {
public:
    explicit PresetRootFolder(ModulePresetList* list);

    bool isRoot() const override;
    ModulePresetList* getModulePresetList() const override;
    bool holdsFileFolders() const override;
    void onAttached() override;

private:
    ModulePresetList* mList;
};
