#include "Platform/X11/KT_X11Grab.h"

#include "KantilFrame/Base/KT_STD.h"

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

} // namespace KT_X11
