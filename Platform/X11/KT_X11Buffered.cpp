// Xlib's private header stays in this file alone: its macros would reach into the window's code.
#include "Platform/X11/KT_X11Buffered.h"

#include <X11/Xlibint.h>

namespace KT_X11 {

bool requestsBuffered(Display* display)
{
    // Xlib builds requests in this buffer and hands them to the socket (through XCB, which
    // writes at once) when it flushes, waits for a reply or fills up; an empty buffer is
    // nothing to send.
    return display != nullptr && display->bufptr != display->buffer;
}

} // namespace KT_X11
