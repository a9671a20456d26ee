#pragma once
/**
 * `KT_PopupMenu`: the editor's popup menus on X11. It shows the view manager's menu table in
 * override-redirect windows (`KT_X11::Popup`) that the editor window's tick serves, drawn with
 * our AGG context: the top menu at the pointer, and each sub-menu in a window of its own beside
 * its row (to the right, or to the left where the screen has no room on the right, moved up to
 * stay on the screen). Check marks, greyed items, separators and the items' pictures (graphics
 * drawn into 16 x 16). The pointer resting on a sub-menu's row opens it; the arrow keys move
 * (Right enters a sub-menu, Left leaves it), Return chooses, Escape closes a level (the top one:
 * the whole menu). Opening returns at once; the choice reaches the view manager on a later tick
 * (`serve`, `KT_ViewMan::answerMenu`).
 *
 * The layout (`open`, `layout`, `rowAt`, `activate`, the levels' boxes) works without a display,
 * so it is tested offscreen; `placeSubMenu` is the placement rule alone.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "Platform/X11/KT_X11Popup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class KT_AGG_Context;

class KT_PopupMenu : public KT_MenuPresenter, public KT_X11::PopupClient {
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kSeparatorHeight = 9;
    static constexpr int kPictureSize = 16;
    static constexpr int kMinWidth = 120;
    static constexpr int kMaxWidth = 480;
    /** A sub-menu overlaps its parent's edge by this much (its frame over the parent's). */
    static constexpr int kSubMenuOverlap = 3;
    /** The top padding: a sub-menu's first row lines up with its entry's row. */
    static constexpr int kPad = 4;

    /** Makes the windows of a shown menu; null when none could be made. */
    using Opener = std::function<std::unique_ptr<KT_X11::Popup>(KT_X11::PopupClient&)>;
    /** `where` answers the screen point to open at and the screen's size (false: the menu is
     *  not shown); `opener` makes its windows (null: the menu is laid out only, as offscreen). */
    KT_PopupMenu(std::function<bool(int& x, int& y, int& screenWidth, int& screenHeight)> where,
        Opener opener);
    ~KT_PopupMenu() override;

    /** Opens the windows and answers `kMenuPending`; 0 when nothing could be shown. */
    int32_t presentMenu(KT_ViewMan& viewMan, int32_t preselect) override;
    void cancelMenu() override;
    /** The window's tick: an answered menu closes and its choice goes to the view manager. */
    void serve();
    bool isShowing() const { return mPopup != nullptr; }
    /** The window of an open level while shown (tests), 0 for none. */
    unsigned long windowOf(int level) const;

    /** Where a sub-menu of `width` x `height` goes beside a row whose top is `rowTop` (screen),
     *  of a menu spanning `parentLeft` to `parentRight`, on a screen of the given size: right of
     *  the parent where it fits, else left of it where that fits, else on the side with more
     *  room, held on the screen; its first row beside the entry's row, moved up as far as the
     *  screen's bottom needs. */
    struct Box {
        int x = 0;
        int y = 0;
    };
    static Box placeSubMenu(int parentLeft, int parentRight, int rowTop, int width, int height,
        int screenWidth, int screenHeight);

    // ---- the menu being shown (also without a window) ----
    /** Lays out the top menu at screen point (x, y) (held on the screen) and draws it. */
    void open(KT_ViewMan& viewMan, int x, int y, int screenWidth, int screenHeight);
    /** The top menu alone at (0, 0) on an unbounded screen (`menu` must be 0: the top). */
    void layout(KT_ViewMan& viewMan, int32_t menu = 0);
    /** The level the keys work on (the deepest entered), and its rows. */
    int activeLevel() const { return mActive; }
    int rowCount(int level) const;
    int rowCount() const { return rowCount(mActive); }
    /** The item number of a row of a level; 0 for separators and outside. */
    int32_t itemOfRow(int level, int row) const;
    int32_t itemOfRow(int row) const { return itemOfRow(mActive, row); }
    /** The row hovered in a level (-1 none). */
    int hoverOf(int level) const;
    int32_t chosenItem() const { return mChosen; }
    /** The active level's size. */
    int width() const;
    int height() const;

    /** The active level's picture. */
    void picture(const uint32_t*& pixels, int& width, int& height, int& stride);
    /** The active level's row at a point of that level (-1 none). */
    int rowAt(int x, int y) const;
    /** The pointer rests on a row of the active level (-1: none); opens its sub-menu. */
    bool hover(int row);
    /** The arrow keys' step in the active level. */
    bool step(int direction);
    /** The active level's hovered row: 1 chosen, 0 a sub-menu entered, -1 nothing. */
    int activate();
    /** Leaves the active sub-menu; false at the top. */
    bool back();

    // ---- KT_X11::PopupClient ----
    int levelCount() const override { return int(mLevels.size()); }
    Level level(int index) const override;
    std::string rowsText(int index) const override;
    void pointerMoved(int screenX, int screenY) override;
    int pointerReleased(int screenX, int screenY) override;
    bool contains(int screenX, int screenY) const override;
    int key(KT_X11::PopupKey key) override;

private:
    struct Row {
        int32_t item; // -1: the "(empty)" row
        int top;
        int height;
        bool separator;
        bool enabled;
        bool subMenu;
    };
    struct MenuLevel {
        int32_t menu = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int hover = -1;
        uint32_t version = 0;
        std::vector<Row> rows;
        std::unique_ptr<KT_AGG_Context> context;
    };
    /** Lays out sub-menu `menu` as level `index` (closing deeper ones) at (x, y) held on the
     *  screen. */
    void layoutLevel(size_t index, int32_t menu, int x, int y);
    void draw(MenuLevel& level);
    /** Opens the sub-menu of the hovered row of level `index` as the next level, closing any
     *  deeper; false when that row has none. */
    bool openSubMenuOf(size_t index);
    void closeFrom(size_t index);
    /** The level and row under a screen point (row -1: in a level, on no row); false outside. */
    bool find(int screenX, int screenY, int& level, int& row) const;
    bool setHover(size_t index, int row);
    void finishShowing();

    std::function<bool(int&, int&, int&, int&)> mWhere;
    Opener mOpener;
    KT_ViewMan* mViewMan = nullptr;
    std::unique_ptr<KT_X11::Popup> mPopup;
    std::vector<MenuLevel> mLevels;
    int mActive = 0;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    int32_t mChosen = 0;
};
