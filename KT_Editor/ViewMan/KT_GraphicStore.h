#pragma once
/**
 * `KT_GraphicStore`: the graphics of one editor, owned by its view manager.
 *
 * The store owns every graphic added (a tree: the head's children and later siblings); look-ups
 * by name take the current theme's graphic first, then one common to all themes (theme 0). The
 * theme being loaded is the current one: graphics made meanwhile take it as their theme id. The
 * image folders (KT_GraphicStoreImages.cpp) give an image graphic per PNG file of the skin's
 * image folders, and a film strip per "Animations" and "Stickers" sub-folder.
 *
 * It reaches the object host, the images folder and the skin's name only through the view
 * manager that owns it. The graphics are deleted by `deleteAll` at shutdown, before the colours
 * they refer to.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>
#include <string>

class KT_AGG_Graphic;
class KT_Graphic;
class KT_MultiFrameGraphic;
class KT_ViewMan;

class KT_GraphicStore {
public:
    /** An image-folder scan enters sub-folders this deep at most (the images folder is 1). */
    static constexpr int32_t kImageScanDepth = 8;
    /** Entries of one folder a scan looks at, and image files one scan takes, at most. */
    static constexpr int32_t kImageScanEntries = 4096;
    static constexpr int32_t kImageScanFiles = 10000;

    explicit KT_GraphicStore(KT_ViewMan& owner);
    KT_GraphicStore(const KT_GraphicStore&) = delete;
    KT_GraphicStore& operator=(const KT_GraphicStore&) = delete;

    // ---- the graphic list (KT_GraphicStore.cpp) ----
    /** Registers the graphic with the view's object host and appends it to the list (the first
     *  becomes the head); null is ignored. */
    void add(KT_Graphic* graphic);
    /** The graphic named `name` of the current theme, else of theme 0; null (also for null). */
    KT_Graphic* find(const char* name) const;
    /** The first graphic of exactly that name and theme id (depth first), or null. */
    KT_Graphic* findInList(const char* name, int32_t themeId) const;
    /** The head of the graphic list (a tree: first child, next sibling); null when empty. */
    KT_Graphic* getHead() const { return mHead; }
    /** Every graphic reloads its image (after a gamma change); true when any will. */
    bool reloadImages();
    /** The theme being loaded (0: none): graphics created now take it as their theme id. */
    int32_t getCurrentTheme() const { return mCurrentTheme; }
    void setCurrentTheme(int32_t theme) { mCurrentTheme = theme; }
    /** Deletes the graphic list (at shutdown, before the colours the graphics refer to). */
    void deleteAll();

    // ---- image folders (KT_GraphicStoreImages.cpp) ----
    /**
     * Makes graphics of the images of `folder` (null: the images folder) with theme `themeId`,
     * each folder's entries in name order: the PNG files directly inside it; of each direct
     * sub-folder its PNG files, its "Animations" and "Stickers" sub-folders giving one film strip
     * each (named after the folder, its PNG files as frames) and the other sub-folders only when
     * named after the current skin (`getSkinFolderName`); deeper folders as their parents.
     * Symbolic links are not followed; a folder that cannot be listed is skipped.
     */
    void loadStickerFolders(const char* folder, int32_t themeId);
    /** A new image graphic for the file (not registered); null, logged, when the path or the
     *  file name does not fit. */
    KT_AGG_Graphic* createFromFile(const char* path, const char* fileName, int32_t themeId);
    /** The name a skin's image folder has: the skin script's file name without ".txt", or the
     *  product's name before a skin is loaded. */
    std::string getSkinFolderName() const;

private:
    /** One folder of `loadStickerFolders`: `accept` whether its own PNG files are taken,
     *  `strip` the film strip its files join (at depth 3). */
    void scanImageFolder(const std::string& folder, const std::string& name, int32_t depth,
        bool accept, KT_MultiFrameGraphic* strip, int32_t themeId, int32_t& filesLeft);

    KT_ViewMan& mOwner;
    KT_Graphic* mHead = nullptr;
    /** The last graphic appended, so appending does not walk the list. */
    KT_Graphic* mTail = nullptr;
    int32_t mCurrentTheme = 0;
};
