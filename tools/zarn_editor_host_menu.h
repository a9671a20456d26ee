#pragma once
// A person answering the editor's popup menu, on a thread and an X connection of its own: the
// host's UI thread pumps the editor meanwhile (the menu's windows are served in its tick), as a
// host's loop would, while the person looks, moves and clicks.
//
// Thread contract: `start` and `finish` on the host's UI thread; the work on the person's thread.

#include <atomic>
#include <cstdint>
#include <functional>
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
    /** The menu window (the top level's) stacked above the host's top-level window. */
    bool above = false;
    bool chose = false;
    /** The rows of the last menu level looked at. */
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

/** What the check of a menu inside the host's loop needs of the host. */
struct MenuHoldRig {
    /** The host's Xlib connection (`HostDisplay::nativeDisplay`). */
    void* display = nullptr;
    /** Runs the host's loop (its timers, the editors' handlers) for a while. */
    std::function<void(double seconds)> pump;
    /** Calls of a timer of the host's own so far. */
    std::function<int64_t()> hostTimerCalls;
    /** A picture of the other editor's window; false when it could not be taken. */
    std::function<bool(std::vector<uint32_t>& pixels)> captureOther;
    /** Changes a parameter the other editor shows, as the host's automation would. */
    std::function<void()> changeOther;
    /** The host closes the editor whose menu is open (its view is removed). */
    std::function<void()> closeEditor;
    /** The host window of the editor whose menu opens, and the window point that opens it. */
    unsigned long window = 0;
    int x = 0;
    int y = 0;
};

/**
 * A right-click opens the menu in one editor; while it stays open the host's loop runs: the
 * host's own timer keeps firing and the other editor redraws a changed parameter. Escape closes
 * it, then (opened again) a click outside does, and (opened a third time) the host closing the
 * editor does; each time the pointer is free again. Prints one
 * line per step; false when one failed.
 */
bool checkMenuHold(const MenuHoldRig& rig);

} // namespace ZarnInteract
