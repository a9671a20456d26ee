#include "Platform/X11/KT_X11Popup.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <vector>

namespace KT_X11 {

namespace {

/** The popup open now (one at a time: it holds the pointer). */
unsigned long gPopupWindow = 0;

constexpr int kPopupTickMs = 25;
constexpr int kPopupGrabTries = 40;
/** A release this soon after opening ends the click that opened the menu, not a choice. */
constexpr auto kPopupClickGrace = std::chrono::milliseconds(300);

constexpr long kPopupEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
    | KeyPressMask | StructureNotifyMask;

/** The shift of a channel mask's lowest bit and its width. */
struct PopupChannel {
    int shift = 0;
    int bits = 0;
    explicit PopupChannel(unsigned long mask)
        : shift(mask != 0 ? std::countr_zero(mask) : 0)
        , bits(std::popcount(mask))
    {
    }
    unsigned long place(uint32_t value8) const
    {
        const unsigned long v = bits >= 8 ? (value8 << (bits - 8)) : (value8 >> (8 - bits));
        return v << shift;
    }
};

class PopupSession {
public:
    PopupSession(Display* display, PopupClient& client)
        : mDisplay(display)
        , mClient(client)
        , mScreen(DefaultScreen(display))
        , mVisual(DefaultVisual(display, mScreen))
        , mDepth(DefaultDepth(display, mScreen))
    {
    }
    ~PopupSession()
    {
        if (mImage != nullptr) {
            mImage->data = nullptr; // the rows are ours
            XDestroyImage(mImage);
        }
        if (mGc != nullptr)
            XFreeGC(mDisplay, mGc);
        if (mWindow != 0) {
            XUngrabPointer(mDisplay, CurrentTime);
            XUngrabKeyboard(mDisplay, CurrentTime);
            XDestroyWindow(mDisplay, mWindow);
            XFlush(mDisplay);
        }
        gPopupWindow = 0;
    }

    bool open(int screenX, int screenY)
    {
        // The picture goes out as 32-bit pixels: the visuals of depth 24 and 32 take them.
        if (mVisual == nullptr || mVisual->c_class != TrueColor || (mDepth != 24 && mDepth != 32)) {
            KT_STD::debugPrint("popup menu: the screen has no true-colour visual");
            return false;
        }
        const uint32_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
        mClient.picture(pixels, width, height, stride);
        if (pixels == nullptr || width < 1 || height < 1)
            return false;
        mX = screenX;
        mY = screenY;
        placeOnScreen(width, height);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.event_mask = kPopupEvents;
        attributes.background_pixel = BlackPixel(mDisplay, mScreen);
        mWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, mScreen), mX, mY, unsigned(width),
            unsigned(height), 0, mDepth, InputOutput, mVisual,
            CWOverrideRedirect | CWSaveUnder | CWEventMask | CWBackPixel, &attributes);
        if (mWindow == 0)
            return false;
        mWidth = width;
        mHeight = height;
        mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
        XStoreName(mDisplay, mWindow, "Zarn menu");
        describeRows();
        XMapRaised(mDisplay, mWindow);
        XSync(mDisplay, False);
        gPopupWindow = mWindow;
        // Without the keyboard the menu still works with the pointer.
        if (!KT_X11::grabPointerAndKeyboard(mDisplay, mWindow, True,
                ButtonPressMask | ButtonReleaseMask | PointerMotionMask, None, kPopupGrabTries,
                "popup menu"))
            return false;
        mOpened = std::chrono::steady_clock::now();
        return true;
    }

    /** Runs until answered: true when a row was chosen. */
    bool run()
    {
        return KT_X11::runModalLoop(
                   mDisplay, kPopupTickMs, [this](XEvent& event) { return handle(event); },
                   [this] { mClient.idle(); })
            > 0;
    }

private:
    /** 1 chosen, -1 dismissed, 0 open. */
    int handle(XEvent& event)
    {
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                paint();
            return 0;
        case MotionNotify:
            if (mClient.hover(inside(event.xmotion.x, event.xmotion.y)
                        ? mClient.rowAt(event.xmotion.x, event.xmotion.y)
                        : -1))
                paint();
            return 0;
        case ButtonPress:
            if (event.xbutton.button > 3)
                return 0;
            if (!inside(event.xbutton.x, event.xbutton.y))
                return -1;
            mPressed = true;
            return 0;
        case ButtonRelease: {
            if (event.xbutton.button > 3 || !inside(event.xbutton.x, event.xbutton.y))
                return 0;
            if (!mPressed && std::chrono::steady_clock::now() - mOpened < kPopupClickGrace)
                return 0;
            mPressed = false;
            mClient.hover(mClient.rowAt(event.xbutton.x, event.xbutton.y));
            return activate();
        }
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Escape)
                return leave() ? 0 : -1;
            if (key == XK_Left) {
                leave();
                return 0;
            }
            if (key == XK_Up || key == XK_Down) {
                if (mClient.step(key == XK_Up ? -1 : 1))
                    paint();
                return 0;
            }
            if (key == XK_Return || key == XK_KP_Enter || key == XK_Right)
                return activate();
            return 0;
        }
        default:
            return 0;
        }
    }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }

    int activate()
    {
        const int answer = mClient.activate();
        if (answer > 0)
            return 1;
        if (answer == 0)
            resize();
        return 0;
    }

    bool leave()
    {
        if (!mClient.back())
            return false;
        resize();
        return true;
    }

    void placeOnScreen(int width, int height)
    {
        const int screenWidth = DisplayWidth(mDisplay, mScreen);
        const int screenHeight = DisplayHeight(mDisplay, mScreen);
        mX = std::max(0, std::min(mX, screenWidth - width));
        mY = std::max(0, std::min(mY, screenHeight - height));
    }

    void resize()
    {
        const uint32_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
        mClient.picture(pixels, width, height, stride);
        if (pixels == nullptr || width < 1 || height < 1)
            return;
        if (width != mWidth || height != mHeight) {
            mWidth = width;
            mHeight = height;
            placeOnScreen(width, height);
            XMoveResizeWindow(mDisplay, mWindow, mX, mY, unsigned(width), unsigned(height));
        }
        describeRows();
        paint();
    }

    void describeRows()
    {
        const std::string rows = mClient.rowsText();
        const Atom property = XInternAtom(mDisplay, kRowsProperty, False);
        const Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
        XChangeProperty(mDisplay, mWindow, property, utf8, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(rows.data()), int(rows.size()));
    }

    void paint()
    {
        const uint32_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
        mClient.picture(pixels, width, height, stride);
        if (pixels == nullptr || width < 1 || height < 1)
            return;
        const PopupChannel red(mVisual->red_mask);
        const PopupChannel green(mVisual->green_mask);
        const PopupChannel blue(mVisual->blue_mask);
        mRows.assign(size_t(width) * size_t(height), 0u);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(stride) + size_t(x)];
                mRows[size_t(y) * size_t(width) + size_t(x)] = uint32_t(red.place((p >> 16) & 0xFFu)
                    | green.place((p >> 8) & 0xFFu) | blue.place(p & 0xFFu));
            }
        if (mImage != nullptr) {
            mImage->data = nullptr;
            XDestroyImage(mImage);
        }
        mImage = XCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, 0,
            reinterpret_cast<char*>(mRows.data()), unsigned(width), unsigned(height), 32,
            width * 4);
        if (mImage == nullptr)
            return;
        XPutImage(mDisplay, mWindow, mGc, mImage, 0, 0, 0, 0, unsigned(width), unsigned(height));
        XFlush(mDisplay);
    }

    Display* mDisplay;
    PopupClient& mClient;
    int mScreen;
    Visual* mVisual;
    int mDepth;
    Window mWindow = 0;
    GC mGc = nullptr;
    XImage* mImage = nullptr;
    std::vector<uint32_t> mRows;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mPressed = false;
    std::chrono::steady_clock::time_point mOpened {};
};

} // namespace

unsigned long openPopupWindow()
{
    return gPopupWindow;
}

bool runPopup(PopupClient& client, int screenX, int screenY)
{
    if (gPopupWindow != 0) {
        KT_STD::debugPrint("popup menu: one is open already");
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        KT_STD::debugPrint("popup menu: no display");
        return false;
    }
    bool chosen = false;
    {
        PopupSession session(display, client);
        if (session.open(screenX, screenY))
            chosen = session.run();
    }
    XCloseDisplay(display);
    return chosen;
}

} // namespace KT_X11
