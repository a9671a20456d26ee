#pragma once
// Holding the pointer and the keyboard for a popup menu or a drag, and the loop that serves them,
// on our own connection. Only files of this folder include it (it needs Xlib's types).
#include <X11/Xlib.h>

#include <functional>

namespace KT_X11 {

/**
 * Grabs the pointer for `window` (tried `tries` times, 5 ms apart, since the window's own
 * connection may still hold it) and then the keyboard, which may fail: without it the pointer
 * still works, only keys do not reach us. False (and "<what>: the pointer could not be held" in
 * the log) when the pointer could not be held.
 */
bool grabPointerAndKeyboard(Display* display, Window window, Bool ownerEvents,
    unsigned int pointerEvents, Cursor cursor, int tries, const char* what);

/**
 * Hands every event of the connection to `handle` until it answers non-zero, and calls `idle`
 * every `tickMs` milliseconds meanwhile (the editor keeps drawing under a menu or a drag).
 * Answers `handle`'s last answer.
 */
int runModalLoop(Display* display, int tickMs, const std::function<int(XEvent&)>& handle,
    const std::function<void()>& idle);

} // namespace KT_X11
