#include "Platform/X11/KT_X11Popup.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Grab.h"
#include "Platform/X11/KT_X11PopupEvents.h"
#include "Platform/X11/KT_X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <vector>

namespace KT_X11 {

namespace {

/** The grab is asked for a few times only: on our own connection it is given at once (the press
    that opened the menu is ours), and a host holding it must not stall its own loop for long. */
constexpr int kPopupGrabTries = 4;
/** A release this soon after opening ends the click that opened the menu, not a choice. */
constexpr auto kPopupClickGrace = std::chrono::milliseconds(300);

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

} // namespace

struct Popup::State {
    struct LevelWindow {
        Window window = 0;
        GC gc = nullptr;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        uint32_t version = 0;
        std::string rows;
    };

    Display* display = nullptr;
    ChildWindow* owner = nullptr;
    PopupClient* client = nullptr;
    int screen = 0;
    Visual* visual = nullptr;
    int depth = 0;
    std::vector<LevelWindow> windows;
    std::vector<uint32_t> converted;
    int answer = kOpen;
    bool grabbed = false;
    bool pressed = false;
    std::chrono::steady_clock::time_point opened {};

    int find(Window window) const
    {
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i].window == window)
                return int(i);
        return -1;
    }

    void release()
    {
        if (display == nullptr || !grabbed)
            return;
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
        XFlush(display);
        grabbed = false;
    }

    void destroyFrom(size_t first)
    {
        while (windows.size() > first) {
            LevelWindow& w = windows.back();
            if (display != nullptr) {
                if (w.gc != nullptr)
                    XFreeGC(display, w.gc);
                XDestroyWindow(display, w.window);
            }
            windows.pop_back();
        }
    }

    void describe(LevelWindow& w, int index)
    {
        const std::string rows = client->rowsText(index);
        if (rows == w.rows && !rows.empty())
            return;
        w.rows = rows;
        const Atom property = XInternAtom(display, kRowsProperty, False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XChangeProperty(display, w.window, property, utf8, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(rows.data()), int(rows.size()));
    }

    void paint(const LevelWindow& w, const PopupClient::Level& level)
    {
        if (level.pixels == nullptr || level.width < 1 || level.height < 1)
            return;
        const PopupChannel red(visual->red_mask);
        const PopupChannel green(visual->green_mask);
        const PopupChannel blue(visual->blue_mask);
        const int width = level.width;
        const int height = level.height;
        converted.assign(size_t(width) * size_t(height), 0u);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = level.pixels[size_t(y) * size_t(level.stride) + size_t(x)];
                converted[size_t(y) * size_t(width) + size_t(x)]
                    = uint32_t(red.place((p >> 16) & 0xFFu) | green.place((p >> 8) & 0xFFu)
                        | blue.place(p & 0xFFu));
            }
        XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0,
            reinterpret_cast<char*>(converted.data()), unsigned(width), unsigned(height), 32,
            width * 4);
        if (image == nullptr)
            return;
        XPutImage(display, w.window, w.gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
        image->data = nullptr; // the vector's
        XDestroyImage(image);
    }

    /** Makes the window of a level; false when the server refused it. */
    bool make(const PopupClient::Level& level, int index)
    {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.event_mask = ExposureMask;
        attributes.background_pixel = BlackPixel(display, screen);
        LevelWindow w;
        w.window = XCreateWindow(display, RootWindow(display, screen), level.x, level.y,
            unsigned(level.width), unsigned(level.height), 0, depth, InputOutput, visual,
            CWOverrideRedirect | CWSaveUnder | CWEventMask | CWBackPixel, &attributes);
        if (w.window == 0)
            return false;
        w.gc = XCreateGC(display, w.window, 0, nullptr);
        w.x = level.x;
        w.y = level.y;
        w.width = level.width;
        w.height = level.height;
        w.version = level.version;
        XStoreName(display, w.window, "Zarn menu");
        windows.push_back(w);
        // The rows go on before the window shows, so a tool that finds it finds them.
        describe(windows.back(), index);
        XMapRaised(display, w.window);
        return true;
    }

    void update()
    {
        if (display == nullptr || client == nullptr)
            return;
        const int count = answer == kOpen ? client->levelCount() : 0;
        // Level 0 holds the grab: it stays while the menu is open.
        destroyFrom(size_t(std::max(count, answer == kOpen ? 1 : 0)));
        for (int i = 0; i < count; ++i) {
            const PopupClient::Level level = client->level(i);
            if (level.width < 1 || level.height < 1)
                continue;
            if (size_t(i) >= windows.size()) {
                if (!make(level, i))
                    break;
                continue; // painted on its first expose
            }
            LevelWindow& w = windows[size_t(i)];
            const bool moved = w.x != level.x || w.y != level.y || w.width != level.width
                || w.height != level.height;
            if (moved) {
                w.x = level.x;
                w.y = level.y;
                w.width = level.width;
                w.height = level.height;
                XMoveResizeWindow(display, w.window, level.x, level.y, unsigned(level.width),
                    unsigned(level.height));
                XRaiseWindow(display, w.window);
            }
            describe(w, i);
            if (moved || w.version != level.version) {
                w.version = level.version;
                paint(w, level);
            }
        }
        XFlush(display);
    }

    void finish(int how)
    {
        if (answer != kOpen)
            return;
        answer = how;
        // The pointer and the keyboard go back at once; the windows close when the owner lets
        // the popup go (on the same tick).
        release();
    }

    void take(XEvent& event)
    {
        const int at = find(event.xany.window);
        if (at < 0 || answer != kOpen || client == nullptr)
            return;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0 && at < client->levelCount())
                paint(windows[size_t(at)], client->level(at));
            return;
        case MotionNotify: {
            // Only where the pointer is now counts.
            XEvent next;
            while (XCheckTypedWindowEvent(display, event.xany.window, MotionNotify, &next))
                event = next;
            client->pointerMoved(event.xmotion.x_root, event.xmotion.y_root);
            update();
            return;
        }
        case ButtonPress:
            if (event.xbutton.button > 3)
                return;
            if (!client->contains(event.xbutton.x_root, event.xbutton.y_root)) {
                finish(kDismissed);
                return;
            }
            pressed = true;
            return;
        case ButtonRelease: {
            if (event.xbutton.button > 3
                || !client->contains(event.xbutton.x_root, event.xbutton.y_root))
                return;
            if (!pressed && std::chrono::steady_clock::now() - opened < kPopupClickGrace)
                return;
            pressed = false;
            if (client->pointerReleased(event.xbutton.x_root, event.xbutton.y_root) > 0)
                finish(kChosen);
            update();
            return;
        }
        case KeyPress: {
            const KeySym symbol = XLookupKeysym(&event.xkey, 0);
            PopupKey key = PopupKey::kEscape;
            switch (symbol) {
            case XK_Escape:
                key = PopupKey::kEscape;
                break;
            case XK_Up:
                key = PopupKey::kUp;
                break;
            case XK_Down:
                key = PopupKey::kDown;
                break;
            case XK_Left:
                key = PopupKey::kLeft;
                break;
            case XK_Right:
                key = PopupKey::kRight;
                break;
            case XK_Return:
            case XK_KP_Enter:
                key = PopupKey::kReturn;
                break;
            default:
                return;
            }
            const int answered = client->key(key);
            if (answered > 0)
                finish(kChosen);
            else if (answered < 0)
                finish(kDismissed);
            update();
            return;
        }
        default:
            return;
        }
    }
};

void popupTakeEvent(void* state, XEvent& event)
{
    static_cast<Popup::State*>(state)->take(event);
}

void popupLoseConnection(void* state)
{
    auto* s = static_cast<Popup::State*>(state);
    s->windows.clear(); // they go with the connection
    s->display = nullptr;
    s->owner = nullptr;
    s->grabbed = false;
    if (s->answer == Popup::kOpen)
        s->answer = Popup::kDismissed;
}

Popup::Popup(std::unique_ptr<State> state)
    : mState(std::move(state))
{
}

Popup::~Popup()
{
    State& s = *mState;
    s.release();
    s.destroyFrom(0);
    if (s.display != nullptr)
        XFlush(s.display);
    if (s.owner != nullptr)
        s.owner->attachPopup(nullptr);
}

std::unique_ptr<Popup> Popup::open(ChildWindow& owner, PopupClient& client)
{
    auto* display = static_cast<Display*>(owner.displayHandle());
    if (display == nullptr || owner.windowId() == 0 || client.levelCount() < 1)
        return nullptr;
    auto state = std::make_unique<State>();
    State& s = *state;
    s.display = display;
    s.client = &client;
    s.screen = DefaultScreen(display);
    s.visual = DefaultVisual(display, s.screen);
    s.depth = DefaultDepth(display, s.screen);
    // The picture goes out as 32-bit pixels: the visuals of depth 24 and 32 take them.
    if (s.visual == nullptr || s.visual->c_class != TrueColor || (s.depth != 24 && s.depth != 32)) {
        KT_STD::debugPrint("popup menu: the screen has no true-colour visual");
        return nullptr;
    }
    if (!s.make(client.level(0), 0)) {
        KT_STD::debugPrint("popup menu: the window could not be made");
        return nullptr;
    }
    XSync(display, False);
    // Without the keyboard the menu still works with the pointer. Every pointer event comes to
    // the top level's window (in screen points), so the editor under the menu takes no click.
    if (!grabPointerAndKeyboard(display, s.windows.front().window, False,
            ButtonPressMask | ButtonReleaseMask | PointerMotionMask, None, kPopupGrabTries,
            "popup menu")) {
        s.destroyFrom(0);
        XFlush(display);
        return nullptr;
    }
    s.grabbed = true;
    s.opened = std::chrono::steady_clock::now();
    s.owner = &owner;
    owner.attachPopup(&s);
    s.update();
    return std::unique_ptr<Popup>(new Popup(std::move(state)));
}

void Popup::update()
{
    mState->update();
}

int Popup::answer() const
{
    return mState->answer;
}

unsigned long Popup::windowOf(int level) const
{
    return level >= 0 && size_t(level) < mState->windows.size()
        ? mState->windows[size_t(level)].window
        : 0;
}

bool Popup::screenSize(const ChildWindow& owner, int& width, int& height)
{
    auto* display = static_cast<Display*>(owner.displayHandle());
    if (display == nullptr)
        return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

} // namespace KT_X11
