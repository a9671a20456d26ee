#include "Platform/X11/KT_X11Grab.h"

#include "KantilFrame/Base/KT_STD.h"

#include <poll.h>

#include <chrono>
#include <thread>

namespace KT_X11 {

bool grabPointerAndKeyboard(Display* display, Window window, Bool ownerEvents,
    unsigned int pointerEvents, Cursor cursor, int tries, const char* what)
{
    for (int i = 0; i < tries; ++i) {
        if (XGrabPointer(display, window, ownerEvents, pointerEvents, GrabModeAsync, GrabModeAsync,
                None, cursor, CurrentTime)
            == GrabSuccess)
            break;
        if (i + 1 == tries) {
            KT_STD::debugPrint("%s: the pointer could not be held", what);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < tries; ++i) {
        if (XGrabKeyboard(display, window, ownerEvents, GrabModeAsync, GrabModeAsync, CurrentTime)
            == GrabSuccess)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int runModalLoop(Display* display, int tickMs, const std::function<int(XEvent&)>& handle,
    const std::function<void()>& idle)
{
    const int fd = ConnectionNumber(display);
    auto lastTick = std::chrono::steady_clock::now();
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (const int answer = handle(event); answer != 0)
                return answer;
        }
        pollfd entry { fd, POLLIN, 0 };
        ::poll(&entry, 1, tickMs);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastTick >= std::chrono::milliseconds(tickMs)) {
            lastTick = now;
            idle();
        }
    }
}

} // namespace KT_X11
