#pragma once
/**
 * `KT_PopupMenu`: the editor's popup menus on X11. It shows the view manager's menu table in an
 * override-redirect window of its own (`KT_X11::runPopup`), drawn with our AGG context: one
 * menu at a time, a sub-menu entered in place (its first row leads back), check marks, greyed
 * items, separators and the items' pictures (graphics drawn into 16 x 16). The pointer, the
 * arrow keys, Return and Escape answer it; while it is open the editor keeps ticking.
 *
 * The layout (`layout`, `rowAt`, `activate`) works without a display, so it is tested offscreen.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/KT_MenuPresenter.h"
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

    /** `where` answers the screen point to open at (false: the menu is not shown); `tick` runs
     *  every 25 ms while it is open. */
    KT_PopupMenu(std::function<bool(int&, int&)> where, std::function<void()> tick);
    ~KT_PopupMenu() override;

    int32_t presentMenu(KT_ViewMan& viewMan, int32_t preselect) override;

    // ---- the menu being shown (also without a window) ----
    /** Lays out sub-menu `menu` of the table (0 the top) and draws it. */
    void layout(KT_ViewMan& viewMan, int32_t menu);
    /** The item number of row `row`; 0 for the back row, separators and outside. */
    int32_t itemOfRow(int row) const;
    int rowCount() const { return int(mRows.size()); }
    int32_t chosenItem() const { return mChosen; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    void picture(const uint32_t*& pixels, int& width, int& height, int& stride) override;
    int rowAt(int x, int y) override;
    bool hover(int row) override;
    bool step(int direction) override;
    int activate() override;
    bool back() override;
    void idle() override;
    std::string rowsText() override;

private:
    struct Row {
        int32_t item; // 0: the back row
        int top;
        int height;
        bool separator;
        bool enabled;
    };
    void draw();

    std::function<bool(int&, int&)> mWhere;
    std::function<void()> mTick;
    KT_ViewMan* mViewMan = nullptr;
    std::unique_ptr<KT_AGG_Context> mContext;
    std::vector<Row> mRows;
    std::vector<int32_t> mPath; // sub-menus entered, the top first
    int mHover = -1;
    int mWidth = 0;
    int mHeight = 0;
    int32_t mChosen = 0;
};
