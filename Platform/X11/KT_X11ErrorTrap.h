#pragma once
// A short-lived catch of our own connection's X errors. Only files of this folder include it (it
// needs Xlib's types). UI thread only.
#include <X11/Xlib.h>

namespace KT_X11 {

/**
 * Catches the errors of our own connection while it lives, and hands those of other connections
 * to the handler it replaced. The error handler is the process's (the host's), so it is ours only
 * for the few calls that may fail (on a window we do not own, the parent, or our window after the
 * host destroyed its parent; a shared-memory attach the server refuses), and put back at once.
 */
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
        : mDisplay(display)
    {
        sDisplay = display;
        sError = 0;
        sPrevious = XSetErrorHandler(&ErrorTrap::handle);
    }
    ~ErrorTrap()
    {
        XSetErrorHandler(sPrevious);
        sDisplay = nullptr;
        sPrevious = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    /** Waits for the server's answer to everything sent; the first error code, 0 when none. */
    int errorAfterSync()
    {
        XSync(mDisplay, False);
        return sError;
    }

private:
    static int handle(Display* display, XErrorEvent* error)
    {
        if (display == sDisplay) {
            if (sError == 0)
                sError = error->error_code;
            return 0;
        }
        return sPrevious != nullptr ? sPrevious(display, error) : 0;
    }

    Display* mDisplay;
    static inline Display* sDisplay = nullptr;
    static inline int sError = 0;
    static inline XErrorHandler sPrevious = nullptr;
};

} // namespace KT_X11
