#pragma once
// A person dragging with the pointer, on a thread and an X connection of its own: from the drag's
// first move to its release the editor's drag loop holds the host's UI thread, so the moves and
// the release that drive it cannot come from there. XTest input comes from the server, so the
// loop sees it as a person's hand.
//
// Thread contract: `start` and `finish` on the host's UI thread; the work on the person's thread.

#include <atomic>
#include <string>
#include <thread>

namespace ZarnInteract {

class DragPerson {
public:
    /** Presses button 1 at the root point (fromX, fromY), moves the pointer in small steps to
        (toX, toY), rests there and lets go. With `control` the Control key is held from the
        first step past the press until after the release (a copy rather than a move). */
    void start(int fromX, int fromY, int toX, int toY, bool control);
    /** True when the person is through (its waits are bounded). */
    bool done() const { return mDone; }
    /** Joins the thread. */
    void finish();

    /** Why the person could not drag (read after `finish`), empty when it did. */
    std::string error;

private:
    void run(int fromX, int fromY, int toX, int toY, bool control);
    std::thread mThread;
    std::atomic<bool> mDone { false };
};

} // namespace ZarnInteract
