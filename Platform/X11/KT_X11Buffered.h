#pragma once
/**
 * Whether Xlib holds requests of a connection that it has not sent yet. Xlib offers no call that
 * says so: each of its flushes also reads the socket (a system call even when nothing came), so
 * the editor's idle call asks this first and flushes only what there is to send.
 *
 * Thread contract: UI thread (the thread that owns the connection).
 */
#include <X11/Xlib.h>

namespace KT_X11 {

/** True while requests wait in the connection's output buffer. */
bool requestsBuffered(Display* display);

} // namespace KT_X11
