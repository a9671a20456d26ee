#pragma once
/**
 * `KT_ViewMenus`: the popup menus of one editor, owned by its view manager.
 *
 * A control begins a menu (`begin`), adds items and sub-menus into the menu table
 * (`KT_MenuTable`), and `show` has it shown; the chosen item goes back to the owner's
 * `performMenu` (or, for an item flagged for the selection, to every selected control). Who shows
 * it is a `KT_MenuPresenter`: the window's X11 popup, or a scripted choice (tests, tools);
 * without one nothing is chosen. A presenter that answers later leaves the menu pending until
 * `answer`. The control base and the controls build their menus through the view manager's
 * menu calls, which hand them here.
 *
 * It reaches the selection, the graphics and the undo history only through the view manager
 * that owns it.
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <memory>

class KT_MenuPresenter;
class KT_MenuTable;
class KT_ViewControl;
class KT_ViewMan;
struct KT_MenuItem;

class KT_ViewMenus {
public:
    explicit KT_ViewMenus(KT_ViewMan& owner);
    ~KT_ViewMenus();
    KT_ViewMenus(const KT_ViewMenus&) = delete;
    KT_ViewMenus& operator=(const KT_ViewMenus&) = delete;

    /** Keeps the owner and the point (view units), starts the table; answers "MainMenu". */
    const char* begin(KT_ViewControl* owner, const KT_Point& point, int32_t value);
    /** An item of sub-menu `menu` (0 the top): its number, 0 for a dropped separator. */
    int32_t addItem(int32_t menu, int32_t command, const char* text, int64_t data, uint32_t flags,
        const void* object);
    /** A sub-menu entry in `parent`: the new sub-menu's number. */
    int32_t addSubMenu(int32_t parent, const char* text, int64_t data, bool copyText);
    /** Menus keep the order they were built in (logged). */
    void sort();
    /** Shows the built menu (its presenter chooses), hands the choice to `performItem`, then
     *  ends the menu. Answers the owner's answer (false when nothing was chosen or no menu was
     *  begun). A presenter that answers later (the window's popup) leaves the menu open and
     *  pending: this answers true at once, and the choice reaches the owner through `answer` on
     *  a later tick, so no caller may count on the choice having been made when this returns. */
    bool show(int32_t preselect);
    /** The pending menu's answer (0: none): to its owner as `show` hands it, then the menu
     *  ends and what the choice changed is committed as one undo step. Ignored without a
     *  pending menu. */
    void answer(int32_t choice);
    /** Closes a pending menu unanswered (its owner hears "nothing chosen"); a menu opened while
     *  one is pending, the editor closing and the host closing the view come here. */
    void close();
    /** A pending menu whose owner goes: closed without a word to the owner. */
    void dropPending();
    /** True while a shown menu waits for its answer. */
    bool isPending() const { return mPending; }
    /** The chosen item to its owner, or with `kMenuToSelection` on a selected owner to every
     *  selected control (the first that takes it answers). Number 0: nothing chosen. */
    bool performItem(KT_ViewControl* owner, const KT_Point& point, int32_t value, int32_t number,
        const KT_MenuItem* item);
    /** Frees the copied texts and forgets the owner. */
    void end();
    /** One item per row of the command table: its name, the command, the row as object. */
    void addMainMenuCommands(int32_t menu, int32_t command);
    /** One sub-menu per graphic category 1 to 8, then one item per listed graphic (its name,
     *  the command, the graphic as object and data) in its category's sub-menu. */
    void addGraphicsItems(int32_t menu, int32_t command);
    /** The play-mode parameter menu of a control (lock, MIDI learn, wheel raster) at `point`
     *  (view units), shown at once; false when the control offers nothing. */
    bool openParameterMenu(KT_ViewControl* control, const KT_Point& point);
    const KT_MenuTable& getTable() const { return *mTable; }
    KT_ViewControl* getOwner() const { return mOwnerControl; }
    KT_Point getPoint() const { return mPoint; }
    /** Who shows menus; null: nothing is chosen. Not owned. */
    void setPresenter(KT_MenuPresenter* presenter);
    KT_MenuPresenter* getPresenter() const { return mPresenter; }

private:
    /** The choice to the owner (`performItem`), then the menu ends unless the owner began
     *  another meanwhile. */
    bool deliver(int32_t choice);

    KT_ViewMan& mOwner;
    std::unique_ptr<KT_MenuTable> mTable;
    KT_ViewControl* mOwnerControl = nullptr;
    KT_Point mPoint {};
    bool mOpen = false;
    /** The shown menu waits for `answer`. */
    bool mPending = false;
    KT_MenuPresenter* mPresenter = nullptr;
};
