#pragma once
// Following the pointer during a drag inside the editor: our own display connection (as the popup
// menus have), the pointer and the keyboard held on the editor's window until the button goes up
// or Escape is pressed. Each position is reported with whether it lies inside the window, and the
// client's answer picks the cursor. What a position means is the client's business; Xlib stays
// inside KT_X11Drag.cpp. A drag that carries an offer for other programs becomes an XDND drag
// while the pointer is outside the window (KT_X11Dnd.h). UI thread only.

#include "Platform/X11/KT_X11Dnd.h"

namespace KT_X11 {

/** The cursor a drag position shows. */
enum class DragCursor { kNone, kCopy, kMove, kLink };

/** What the drag loop reports to. Points are window pixels of the editor's window. */
class DragClient {
public:
    virtual ~DragClient() = default;
    /** The pointer moved (also once at the start); `modifiers` as `Event::modifiers`. */
    virtual DragCursor move(int x, int y, bool inside, unsigned modifiers) = 0;
    /** The button went up: the drag ends. */
    virtual void release(int x, int y, bool inside, unsigned modifiers) = 0;
    /** Escape: the drag ends with nothing dropped. */
    virtual void cancel() = 0;
    /** Every 25 ms while the drag runs. */
    virtual void idle() = 0;
    /** What the drag offers other programs' windows outside ours; false (the base): nothing. */
    virtual bool outsideOffer(DragOffer& offer) { return false; }
    /** The button went up over another program's window: whether it took the drop. */
    virtual void droppedOutside(bool taken) { }
};

/**
 * Follows the pointer over `window` (an X window id) until the drag ends. False, with a log
 * line, when no display could be opened or the pointer could not be held (the client is then
 * told `cancel`).
 */
bool runDrag(DragClient& client, unsigned long window);

} // namespace KT_X11
