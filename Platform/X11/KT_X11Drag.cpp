#include "Platform/X11/KT_X11Drag.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Grab.h"
#include "Platform/X11/KT_X11Window.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <memory>

namespace KT_X11 {

namespace {

constexpr int kDragTickMs = 25;
constexpr int kDragGrabTries = 40;
constexpr unsigned kDragPointerEvents = ButtonReleaseMask | PointerMotionMask;

class DragLoop {
public:
    DragLoop(Display* display, DragClient& client, Window window)
        : mDisplay(display)
        , mClient(client)
        , mWindow(window)
    {
        const unsigned shapes[] = { XC_X_cursor, XC_plus, XC_fleur, XC_hand2 };
        for (int i = 0; i < 4; ++i)
            mCursors[i] = XCreateFontCursor(mDisplay, shapes[i]);
    }
    ~DragLoop()
    {
        XUngrabKeyboard(mDisplay, CurrentTime);
        XUngrabPointer(mDisplay, CurrentTime);
        for (::Cursor cursor : mCursors)
            XFreeCursor(mDisplay, cursor);
        XSync(mDisplay, False);
    }
    DragLoop(const DragLoop&) = delete;
    DragLoop& operator=(const DragLoop&) = delete;

    bool grab()
    {
        // Without the keyboard the drag still ends with the button; Escape just does not cancel.
        if (!KT_X11::grabPointerAndKeyboard(
                mDisplay, mWindow, False, kDragPointerEvents, mCursors[0], kDragGrabTries, "drag"))
            return false;
        DragOffer offer;
        if (mClient.outsideOffer(offer))
            mSource = std::make_unique<DragSource>(mDisplay, mWindow, std::move(offer));
        return true;
    }

    void run()
    {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned state = 0;
        if (XQueryPointer(mDisplay, mWindow, &root, &child, &rootX, &rootY, &x, &y, &state))
            show(mClient.move(x, y, inside(x, y), modifiersFromState(state)));
        if ((state & Button1Mask) == 0) {
            // The button went up before the pointer was held: that is the drop.
            mClient.release(x, y, inside(x, y), modifiersFromState(state));
            return;
        }
        KT_X11::runModalLoop(
            mDisplay, kDragTickMs, [this](XEvent& event) { return handle(event) ? 1 : 0; },
            [this] { mClient.idle(); });
    }

private:
    bool inside(int x, int y)
    {
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(mDisplay, mWindow, &attributes))
            return false;
        return x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
    }

    void show(DragCursor cursor)
    {
        const int index = static_cast<int>(cursor);
        if (index == mShown)
            return;
        mShown = index;
        XChangeActivePointerGrab(mDisplay, kDragPointerEvents, mCursors[index], CurrentTime);
        XFlush(mDisplay);
    }

    /** True when the drag ended. */
    bool handle(XEvent& event)
    {
        if (mSource && mSource->handle(&event))
            return false;
        switch (event.type) {
        case MotionNotify: {
            // Only the newest position of a burst is asked about.
            while (XCheckTypedEvent(mDisplay, MotionNotify, &event)) { }
            const XMotionEvent& m = event.xmotion;
            const bool in = inside(m.x, m.y);
            DragCursor cursor = mClient.move(m.x, m.y, in, modifiersFromState(m.state));
            if (mSource && in) {
                mSource->leaveOutside();
            } else if (mSource) {
                mSource->moveOutside(m.x_root, m.y_root, m.time);
                cursor = mSource->accepted() ? DragCursor::kCopy : DragCursor::kNone;
            }
            show(cursor);
            return false;
        }
        case ButtonRelease: {
            if (event.xbutton.button != Button1)
                return false;
            const XButtonEvent& b = event.xbutton;
            const bool in = inside(b.x, b.y);
            if (mSource && !in)
                mClient.droppedOutside(mSource->dropOutside(b.time));
            mClient.release(b.x, b.y, in, modifiersFromState(b.state));
            return true;
        }
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                if (mSource)
                    mSource->leaveOutside();
                mClient.cancel();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    Display* mDisplay;
    DragClient& mClient;
    Window mWindow;
    std::unique_ptr<DragSource> mSource;
    ::Cursor mCursors[4] {};
    int mShown = 0;
};

} // namespace

bool runDrag(DragClient& client, unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        KT_STD::debugPrint("drag: no display");
        client.cancel();
        return false;
    }
    bool ran = false;
    {
        DragLoop loop(display, client, Window(window));
        if (loop.grab()) {
            loop.run();
            ran = true;
        } else {
            client.cancel();
        }
    }
    XCloseDisplay(display);
    return ran;
}

} // namespace KT_X11
