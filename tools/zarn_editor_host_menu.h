#pragma once
// A person answering the editor's popup menu, on a thread and an X connection of its own: the
// host's UI thread is inside the plug-in's menu loop while the menu is open, so the clicks and
// keys that answer it cannot come from there.
//
// Thread contract: `start` and `finish` on the host's UI thread; the work on the person's thread.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ZarnInteract {

/** One row of the menu as its window describes it. */
struct MenuRow {
    int top = 0;
    int height = 0;
    bool enabled = false;
    std::string text;
};

class MenuPerson {
public:
    /** How the row is chosen: a click on it, or Down keys and Return. */
    enum class Choose { kClick, kKeys };

    /** Clicks `openButton` at the root point (x, y), waits (bounded) for the menu window and
       chooses the row named `row`. */
    void start(int rootX, int rootY, std::string row, Choose how);
    /** As `start`, walking into sub-menus: each row of `path` but the last opens one; a row
        "*" is the first enabled one of its menu. */
    void startPath(int rootX, int rootY, std::vector<std::string> path, Choose how);
    /** True when the person is through (its waits are bounded). */
    bool done() const { return mDone; }
    /** Joins the thread. */
    void finish();

    // What the person saw, read after `finish`.
    bool found = false;
    bool overrideRedirect = false;
    /** The menu window stacked above the host's top-level window. */
    bool above = false;
    bool chose = false;
    std::vector<MenuRow> rows;
    /** The rows of the menu first shown (its title first). */
    std::vector<MenuRow> firstRows;
    /** The rows chosen, one per menu walked. */
    std::vector<std::string> walked;
    std::string error;
    /** The host window whose top-level the menu must be above. */
    unsigned long hostWindow = 0;
    /** The mouse button whose click opens the menu (a context menu's, or 1 for a chooser). */
    int openButton = 3;
    /** When not empty: a PNG of the screen around the host window with the menu open, taken
        just before the last row is chosen. */
    std::string picture;

private:
    void run(int rootX, int rootY, const std::vector<std::string>& path, Choose how);
    std::thread mThread;
    std::atomic<bool> mDone { false };
};

} // namespace ZarnInteract
