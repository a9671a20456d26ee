#include "Platform/X11/KT_X11Window.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Buffered.h"
#include "Platform/X11/KT_X11Dnd.h"
#include "Platform/X11/KT_X11ErrorTrap.h"
#include "Platform/X11/KT_X11PopupEvents.h"
#include "Platform/X11/KT_X11SharedImage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include <poll.h>

static_assert(KT_X11::Keysym::kSpace == XK_space && KT_X11::Keysym::kDigit0 == XK_0
    && KT_X11::Keysym::kDigit9 == XK_9 && KT_X11::Keysym::kCapitalA == XK_A
    && KT_X11::Keysym::kCapitalZ == XK_Z && KT_X11::Keysym::kSmallA == XK_a
    && KT_X11::Keysym::kSmallZ == XK_z && KT_X11::Keysym::kReturn == XK_Return
    && KT_X11::Keysym::kEscape == XK_Escape && KT_X11::Keysym::kLeft == XK_Left
    && KT_X11::Keysym::kUp == XK_Up && KT_X11::Keysym::kRight == XK_Right
    && KT_X11::Keysym::kDown == XK_Down && KT_X11::Keysym::kKeypadEnter == XK_KP_Enter
    && KT_X11::Keysym::kF1 == XK_F1 && KT_X11::Keysym::kF5 == XK_F5);

namespace KT_X11 {

namespace {

/** How many events `nextEvent` hands out between two looks through the queue. */
constexpr int kEventsPerDestroyCheck = 256;

constexpr long kXembedVersion = 0;
constexpr long kXembedMapped = 1;

constexpr long kInputMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask
    | KeyReleaseMask | ExposureMask | FocusChangeMask | StructureNotifyMask;

unsigned buttonMaskOf(int button)
{
    switch (button) {
    case 1:
        return Button1Mask;
    case 2:
        return Button2Mask;
    case 3:
        return Button3Mask;
    default:
        return 0;
    }
}

unsigned buttonsFromState(unsigned state)
{
    return ((state & Button1Mask) != 0 ? 1u : 0u) | ((state & Button2Mask) != 0 ? 2u : 0u)
        | ((state & Button3Mask) != 0 ? 4u : 0u);
}

/** A channel mask's shift and its largest value. */
struct Channel {
    int shift = 0;
    unsigned long max = 0;
    explicit Channel(unsigned long mask)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    unsigned long put(unsigned value) const { return ((value * max + 127) / 255) << shift; }
};

} // namespace

unsigned modifiersFromState(unsigned state)
{
    unsigned bits = 0;
    if ((state & ShiftMask) != 0)
        bits |= 1;
    if ((state & (Button3Mask | Mod4Mask)) != 0)
        bits |= 2;
    if ((state & ControlMask) != 0)
        bits |= 4;
    if ((state & Mod1Mask) != 0)
        bits |= 8;
    return bits;
}

struct ChildWindow::Connection {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    /** The visual takes a BGRA map as it is (32 bits a pixel, little-endian, 8-bit channels). */
    bool direct = false;
    /** The pixel's bits that are neither red, green nor blue (alpha of a 32-bit visual). */
    unsigned long otherBits = 0;
    ::Cursor cursors[4] {};
    /** The input method and context that compose typed text; none: keysyms give the text. */
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;
    std::vector<uint32_t> rows;
    /** Pictures through shared memory (null: down the connection, with XPutImage). */
    std::unique_ptr<SharedImage> shared;
    PutCounts counts;
    // The bounds of the puts held back while the server still read earlier pictures.
    bool withheld = false;
    int withheldLeft = 0;
    int withheldTop = 0;
    int withheldRight = 0;
    int withheldBottom = 0;
    /** Events taken since the queue was last looked through for our window's end. */
    int sinceDestroyCheck = 0;
    std::unique_ptr<DropTarget> dropTarget;
    /** The open popup menu's state: events of its windows go there. */
    void* popup = nullptr;
    // The bounds of an expose series not yet reported.
    bool exposing = false;
    int exposeLeft = 0;
    int exposeTop = 0;
    int exposeRight = 0;
    int exposeBottom = 0;

    void withhold(int x, int y, int w, int h)
    {
        if (!withheld) {
            withheldLeft = x;
            withheldTop = y;
            withheldRight = x + w;
            withheldBottom = y + h;
            withheld = true;
            return;
        }
        withheldLeft = std::min(withheldLeft, x);
        withheldTop = std::min(withheldTop, y);
        withheldRight = std::max(withheldRight, x + w);
        withheldBottom = std::max(withheldBottom, y + h);
    }

    void addExpose(const XExposeEvent& e)
    {
        if (!exposing) {
            exposeLeft = e.x;
            exposeTop = e.y;
            exposeRight = e.x + e.width;
            exposeBottom = e.y + e.height;
            exposing = true;
            return;
        }
        exposeLeft = std::min(exposeLeft, e.x);
        exposeTop = std::min(exposeTop, e.y);
        exposeRight = std::max(exposeRight, e.x + e.width);
        exposeBottom = std::max(exposeBottom, e.y + e.height);
    }
};

/** The input method of the connection with a context on our window that shows nothing of its
 *  own (no preedit, no status): composed keys arrive as text. The locale stays the host's. */
static void openInputContext(Display* display, Window window, XIM& inputMethod, XIC& inputContext)
{
    struct {
        Display* display;
        Window window;
        XIM& inputMethod;
        XIC& inputContext;
    } c { display, window, inputMethod, inputContext };
    c.inputMethod = XOpenIM(c.display, nullptr, nullptr, nullptr);
    if (c.inputMethod == nullptr) {
        KT_STD::debugPrint("KT_X11: no input method; typed text comes from the keys");
        return;
    }
    XIMStyles* styles = nullptr;
    bool plain = false;
    if (XGetIMValues(c.inputMethod, XNQueryInputStyle, &styles, nullptr) == nullptr
        && styles != nullptr) {
        for (unsigned short i = 0; i < styles->count_styles; ++i)
            plain = plain || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
        XFree(styles);
    }
    if (plain)
        c.inputContext
            = XCreateIC(c.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                XNClientWindow, c.window, XNFocusWindow, c.window, nullptr);
    if (c.inputContext == nullptr) {
        KT_STD::debugPrint("KT_X11: the input method takes no plain context; typed text comes "
                           "from the keys");
        XCloseIM(c.inputMethod);
        c.inputMethod = nullptr;
        return;
    }
    // The method may want events of its own on our window.
    unsigned long wanted = 0;
    if (XGetICValues(c.inputContext, XNFilterEvents, &wanted, nullptr) == nullptr && wanted != 0)
        XSelectInput(c.display, c.window, kInputMask | long(wanted));
    XSetICFocus(c.inputContext);
}

/** Keeps the longest part of `text` (`length` bytes) that fits `out` (8 bytes, terminated) and
 *  ends on a character; control characters are keys, not text, and are left out. */
static void keepTypedText(const char* text, int length, char* out)
{
    size_t n = 0;
    for (int i = 0; i < length && n < 7; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
            continue;
        out[n++] = char(byte);
    }
    // A character cut by the room is dropped whole.
    size_t end = n;
    size_t start = n;
    while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xc0) == 0x80)
        --start;
    if (start > 0) {
        const unsigned char lead = static_cast<unsigned char>(out[start - 1]);
        const size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        if (end - (start - 1) < need)
            end = start - 1;
    } else if (n > 0) {
        end = 0; // only continuation bytes: nothing whole
    }
    out[end] = '\0';
}

std::unique_ptr<ChildWindow> ChildWindow::open(unsigned long parent, int width, int height)
{
    // No XInitThreads here: whether Xlib locks is the host's choice, made before its first X call;
    // a library that calls it later breaks the connections the host already has.
    const char* name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        KT_STD::debugPrint("KT_X11: cannot open the X display '%s'", name != nullptr ? name : "");
        return nullptr;
    }
    if (parent == 0 || width <= 0 || height <= 0) {
        // Window ids have 29 bits: the log's %x shows them whole.
        KT_STD::debugPrint("KT_X11: no parent window or an empty size (0x%x, %d x %d)",
            unsigned(parent), width, height);
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<ChildWindow> result(new ChildWindow);
    result->mConnection = std::make_unique<Connection>();
    Connection& c = *result->mConnection;
    c.display = display;
    {
        // A parent that is not (or no longer) a window answers BadWindow; we log it and fail.
        ErrorTrap trap(display);
        XWindowAttributes parentAttributes {};
        if (XGetWindowAttributes(display, Window(parent), &parentAttributes) == 0
            || trap.errorAfterSync() != 0) {
            KT_STD::debugPrint("KT_X11: the parent window 0x%x does not exist", unsigned(parent));
            XCloseDisplay(display);
            result->mConnection->display = nullptr;
            return nullptr;
        }
        Screen* screen = parentAttributes.screen;
        c.visual = DefaultVisualOfScreen(screen);
        c.depth = DefaultDepthOfScreen(screen);
        XSetWindowAttributes attributes {};
        // An opaque background of our own, whatever the parent's visual: nothing shows through
        // before the first picture is put.
        attributes.background_pixel = BlackPixelOfScreen(screen);
        attributes.border_pixel = BlackPixelOfScreen(screen);
        attributes.colormap = DefaultColormapOfScreen(screen);
        attributes.event_mask = kInputMask;
        attributes.bit_gravity = NorthWestGravity;
        c.window = XCreateWindow(display, Window(parent), 0, 0, unsigned(width), unsigned(height),
            0, c.depth, InputOutput, c.visual,
            CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity, &attributes);
        const Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
        const long info[2] = { kXembedVersion, kXembedMapped };
        XChangeProperty(display, c.window, xembedInfo, xembedInfo, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(info), 2);
        XMapWindow(display, c.window);
        if (trap.errorAfterSync() != 0) {
            KT_STD::debugPrint("KT_X11: cannot make a child window in 0x%x", unsigned(parent));
            c.window = 0; // what the server made, if anything, goes with the connection
            XCloseDisplay(display);
            c.display = nullptr;
            return nullptr;
        }
    }
    c.gc = XCreateGC(display, c.window, 0, nullptr);
    c.cursors[int(Cursor::kArrow)] = XCreateFontCursor(display, XC_left_ptr);
    c.cursors[int(Cursor::kForbidden)] = XCreateFontCursor(display, XC_X_cursor);
    c.cursors[int(Cursor::kResizeHorizontal)] = XCreateFontCursor(display, XC_sb_h_double_arrow);
    c.cursors[int(Cursor::kResizeVertical)] = XCreateFontCursor(display, XC_sb_v_double_arrow);
    XDefineCursor(display, c.window, c.cursors[int(Cursor::kArrow)]);
    openInputContext(display, c.window, c.inputMethod, c.inputContext);

    XVisualInfo wanted {};
    wanted.visualid = XVisualIDFromVisual(c.visual);
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
    int bitsPerPixel = 0;
    int formats = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(display, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == c.depth)
                bitsPerPixel = list[i].bits_per_pixel;
        XFree(list);
    }
    if (info != nullptr) {
        c.direct = info->c_class == TrueColor && bitsPerPixel == 32
            && ImageByteOrder(display) == LSBFirst && info->red_mask == 0xff0000
            && info->green_mask == 0xff00 && info->blue_mask == 0xff && c.depth == 24;
        const unsigned long all = c.depth >= 32 ? ~0ul : (1ul << c.depth) - 1;
        c.otherBits = all & ~(info->red_mask | info->green_mask | info->blue_mask);
        XFree(info);
    }
    // Shared memory serves the visual that takes our map as it is (other visuals convert each
    // rectangle anyway, and keep XPutImage).
    if (c.direct && SharedImage::available(display))
        c.shared = std::make_unique<SharedImage>(display, c.depth);
    XFlush(display);
    result->mWidth = width;
    result->mHeight = height;
    return result;
}

ChildWindow::~ChildWindow()
{
    if (!mConnection || mConnection->display == nullptr)
        return;
    Connection& c = *mConnection;
    if (c.popup != nullptr)
        popupLoseConnection(c.popup);
    c.shared.reset();
    for (::Cursor cursor : c.cursors)
        if (cursor != 0)
            XFreeCursor(c.display, cursor);
    if (c.gc != nullptr)
        XFreeGC(c.display, c.gc);
    if (c.inputContext != nullptr)
        XDestroyIC(c.inputContext);
    if (c.inputMethod != nullptr)
        XCloseIM(c.inputMethod);
    if (c.window != 0) {
        // A host may destroy its window (and ours with it) before it lets the editor go.
        ErrorTrap trap(c.display);
        XDestroyWindow(c.display, c.window);
        trap.errorAfterSync();
    }
    XCloseDisplay(c.display);
}

int ChildWindow::fileDescriptor() const
{
    return mConnection ? ConnectionNumber(mConnection->display) : -1;
}

unsigned long ChildWindow::windowId() const
{
    return mConnection ? mConnection->window : 0;
}

void ChildWindow::resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The segment is sized for the window: another size, another segment (at the next put).
    if (mConnection->shared && (width != mWidth || height != mHeight))
        mConnection->shared->release();
    mWidth = width;
    mHeight = height;
    if (mConnection->window != 0)
        XResizeWindow(mConnection->display, mConnection->window, unsigned(width), unsigned(height));
}

/** The text of a key as UTF-8 (`out` of 8 bytes, terminated): Latin-1 keysyms are their own
 *  code points and keysyms from 0x01000000 carry one; others give no text. */
static void utf8FromKeysym(KeySym keysym, char* out)
{
    unsigned long code = 0;
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        code = keysym;
    else if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
        code = keysym - 0x01000000;
    size_t n = 0;
    if (code == 0 || (code >= 0xd800 && code <= 0xdfff)) {
    } else if (code < 0x80) {
        out[n++] = char(code);
    } else if (code < 0x800) {
        out[n++] = char(0xc0 | (code >> 6));
        out[n++] = char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out[n++] = char(0xe0 | (code >> 12));
        out[n++] = char(0x80 | ((code >> 6) & 0x3f));
        out[n++] = char(0x80 | (code & 0x3f));
    } else {
        out[n++] = char(0xf0 | (code >> 18));
        out[n++] = char(0x80 | ((code >> 12) & 0x3f));
        out[n++] = char(0x80 | ((code >> 6) & 0x3f));
        out[n++] = char(0x80 | (code & 0x3f));
    }
    out[n] = '\0';
}

bool ChildWindow::nextEvent(Event& out)
{
    Connection& c = *mConnection;
    // A host may destroy its window (and ours with it) at any time: once that is known, nothing
    // more is sent to the window, whatever events are still queued for it. The look through the
    // queue is made once a drain, not once an event: under a flood of pointer motion the queue
    // is long, and a look per event made the drain quadratic (the host's idle call never ended).
    if (c.sinceDestroyCheck == 0) {
        XEvent gone;
        if (c.window != 0 && XCheckTypedWindowEvent(c.display, c.window, DestroyNotify, &gone))
            c.window = 0;
    }
    c.sinceDestroyCheck = (c.sinceDestroyCheck + 1) % kEventsPerDestroyCheck;
    while (XPending(c.display) > 0) {
        XEvent e;
        XNextEvent(c.display, &e);
        if (c.shared && c.shared->takeCompletion(e))
            continue;
        // Keys the input method takes (a compose sequence under way) come back as text later.
        if (c.inputContext != nullptr && XFilterEvent(&e, None))
            continue;
        if (c.window == 0)
            continue;
        if (e.xany.window != c.window) {
            // The popup menu's windows are served on this connection, in this tick.
            if (c.popup != nullptr)
                popupTakeEvent(c.popup, e);
            continue;
        }
        out = Event {};
        switch (e.type) {
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& b = e.xbutton;
            const bool down = e.type == ButtonPress;
            out.x = b.x;
            out.y = b.y;
            if (b.button == 4 || b.button == 5) {
                if (!down)
                    continue;
                out.type = Event::Type::kWheel;
                out.delta = b.button == 4 ? 1 : -1;
                out.modifiers = modifiersFromState(b.state);
                out.buttons = buttonsFromState(b.state);
                return true;
            }
            if (b.button < 1 || b.button > 3)
                continue;
            // The state is the one before the event: the button itself counts as held on its
            // press and as let go on its release.
            const unsigned mask = buttonMaskOf(int(b.button));
            const unsigned state = down ? (b.state | mask) : (b.state & ~mask);
            out.type = down ? Event::Type::kButtonDown : Event::Type::kButtonUp;
            out.button = int(b.button);
            out.modifiers = modifiersFromState(state);
            out.buttons = buttonsFromState(state);
            return true;
        }
        case MotionNotify:
            // Only where the pointer is now counts: a run of motions with the same buttons
            // held is one event.
            while (XEventsQueued(c.display, QueuedAlready) > 0) {
                XEvent next;
                XPeekEvent(c.display, &next);
                if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window
                    || next.xmotion.state != e.xmotion.state)
                    break;
                XNextEvent(c.display, &e);
            }
            out.type = Event::Type::kMotion;
            out.x = e.xmotion.x;
            out.y = e.xmotion.y;
            out.modifiers = modifiersFromState(e.xmotion.state);
            out.buttons = buttonsFromState(e.xmotion.state);
            return true;
        case KeyPress:
        case KeyRelease: {
            char text[8] = {};
            KeySym keysym = NoSymbol;
            const int n = XLookupString(&e.xkey, text, sizeof text, &keysym, nullptr);
            out.type = e.type == KeyPress ? Event::Type::kKeyDown : Event::Type::kKeyUp;
            out.x = e.xkey.x;
            out.y = e.xkey.y;
            out.keysym = keysym;
            out.text = n > 0 ? text[0] : 0;
            if (e.type == KeyPress && c.inputContext != nullptr) {
                char typed[64];
                KeySym composed = NoSymbol;
                Status status = 0;
                const int length = Xutf8LookupString(
                    c.inputContext, &e.xkey, typed, sizeof typed, &composed, &status);
                if (status == XLookupChars || status == XLookupBoth)
                    keepTypedText(typed, length, out.utf8);
                if (status == XLookupBoth || status == XLookupKeySym)
                    out.keysym = composed;
            } else if (e.type == KeyPress) {
                utf8FromKeysym(keysym, out.utf8);
            }
            out.modifiers = modifiersFromState(e.xkey.state);
            out.buttons = buttonsFromState(e.xkey.state);
            return true;
        }
        case Expose: {
            c.addExpose(e.xexpose);
            if (e.xexpose.count > 0)
                continue;
            XEvent more;
            while (XCheckTypedWindowEvent(c.display, c.window, Expose, &more))
                c.addExpose(more.xexpose);
            out.type = Event::Type::kExpose;
            out.x = c.exposeLeft;
            out.y = c.exposeTop;
            out.width = c.exposeRight - c.exposeLeft;
            out.height = c.exposeBottom - c.exposeTop;
            c.exposing = false;
            return true;
        }
        case FocusIn:
        case FocusOut:
            // A keyboard grab (our popup menu's or the host's) moves no focus of the person's.
            if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab)
                continue;
            out.type = e.type == FocusIn ? Event::Type::kFocusIn : Event::Type::kFocusOut;
            return true;
        case ClientMessage:
        case SelectionNotify:
            if (c.dropTarget)
                c.dropTarget->handle(&e);
            continue;
        case DestroyNotify:
            if (e.xdestroywindow.window == c.window)
                c.window = 0;
            continue;
        default:
            continue;
        }
    }
    c.sinceDestroyCheck = 0;
    return false;
}

bool ChildWindow::hasInput()
{
    Display* d = mConnection->display;
    if (XEventsQueued(d, QueuedAlready) > 0)
        return true;
    pollfd fd { ConnectionNumber(d), POLLIN, 0 };
    // An error or a hang-up is input too: Xlib's read reports it.
    return ::poll(&fd, 1, 0) != 0;
}

void ChildWindow::readPending()
{
    // The tick's puts go now: through shared memory they are a few bytes each, which nothing
    // else would send before the next call (XEventsQueued flushes only with an empty queue).
    XFlush(mConnection->display);
    // Events the server wrote to us wait in our queue, not in the socket, so the server never
    // has a full socket of ours on its hands while we send pictures.
    XEventsQueued(mConnection->display, QueuedAfterFlush);
}

void ChildWindow::putImage(const uint8_t* pixels, int mapWidth, int mapHeight, int strideBytes,
    int sx, int sy, int w, int h, int dx, int dy)
{
    Connection& c = *mConnection;
    if (pixels == nullptr || c.window == 0 || mapWidth <= 0 || mapHeight <= 0
        || strideBytes < mapWidth * 4)
        return;
    // Cut to the map, then to the window, moving the other side's corner along.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, mapWidth - sx);
    h = std::min(h, mapHeight - sy);
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min(w, mWidth - dx);
    h = std::min(h, mHeight - dy);
    if (w <= 0 || h <= 0)
        return;

    XImage image {};
    image.format = ZPixmap;
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = c.depth;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    if (c.direct && strideBytes % 4 == 0) {
        // The map is already the visual's pixel format (the alpha byte is padding): no copy.
        image.width = mapWidth;
        image.height = mapHeight;
        image.bytes_per_line = strideBytes;
        if (c.shared) {
            const SharedImage::Result result = c.shared->put(c.window, c.gc, pixels, strideBytes,
                sx, sy, w, h, dx, dy, size_t(mWidth) * size_t(mHeight));
            if (result == SharedImage::Result::kPut) {
                ++c.counts.shared;
                return;
            }
            if (result == SharedImage::Result::kBusy) {
                // Sending the pixels down the connection instead would queue megabytes behind
                // a server that is already behind: the area goes again once it has caught up.
                ++c.counts.withheld;
                c.withhold(dx, dy, w, h);
                return;
            }
            KT_STD::debugPrint("KT_X11: no shared memory: pictures go down the connection");
            c.counts.segments += c.shared->segmentsMade();
            c.shared.reset();
        }
        image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
        if (XInitImage(&image) != 0)
            XPutImage(c.display, c.window, c.gc, &image, sx, sy, dx, dy, unsigned(w), unsigned(h));
        ++c.counts.plain;
        return;
    }
    // Any other TrueColor visual: the rectangle's rows in the server's format (alpha opaque).
    XImage* converted = XCreateImage(c.display, c.visual, unsigned(c.depth), ZPixmap, 0, nullptr,
        unsigned(w), unsigned(h), 32, 0);
    if (converted == nullptr)
        return;
    std::vector<char> bytes(size_t(converted->bytes_per_line) * size_t(h));
    converted->data = bytes.data();
    const Channel red(converted->red_mask);
    const Channel green(converted->green_mask);
    const Channel blue(converted->blue_mask);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + size_t(sy + y) * size_t(strideBytes) + size_t(sx) * 4;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            XPutPixel(
                converted, x, y, blue.put(p[0]) | green.put(p[1]) | red.put(p[2]) | c.otherBits);
        }
    }
    XPutImage(c.display, c.window, c.gc, converted, 0, 0, dx, dy, unsigned(w), unsigned(h));
    ++c.counts.plain;
    converted->data = nullptr; // the vector frees it
    XDestroyImage(converted);
}

ChildWindow::PutCounts ChildWindow::putCounts() const
{
    const Connection& c = *mConnection;
    PutCounts counts = c.counts;
    counts.sharing = c.shared != nullptr;
    if (c.shared) {
        counts.segments += c.shared->segmentsMade();
        counts.segmentBytes = c.shared->capacityBytes();
    }
    return counts;
}

bool ChildWindow::takeWithheld(int& x, int& y, int& width, int& height)
{
    Connection& c = *mConnection;
    // Held back until the server has answered every picture sent: a server that stays behind
    // costs neither a redraw nor a put each tick.
    if (!c.withheld || (c.shared && !c.shared->caughtUp()))
        return false;
    x = c.withheldLeft;
    y = c.withheldTop;
    width = c.withheldRight - c.withheldLeft;
    height = c.withheldBottom - c.withheldTop;
    c.withheld = false;
    return true;
}

bool ChildWindow::queryPointer(PointerState& state)
{
    Connection& c = *mConnection;
    if (c.window == 0)
        return false;
    Window root = 0;
    Window child = 0;
    unsigned mask = 0;
    XQueryPointer(c.display, c.window, &root, &child, &state.screenX, &state.screenY, &state.x,
        &state.y, &mask);
    state.buttons = buttonsFromState(mask);
    state.modifiers = modifiersFromState(mask);
    return true;
}

void ChildWindow::grabPointer()
{
    Connection& c = *mConnection;
    if (c.window == 0)
        return;
    XGrabPointer(c.display, c.window, False,
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
        None, CurrentTime);
}

void ChildWindow::releasePointer()
{
    XUngrabPointer(mConnection->display, CurrentTime);
}

void ChildWindow::setCursor(Cursor cursor)
{
    Connection& c = *mConnection;
    if (c.window != 0)
        XDefineCursor(c.display, c.window, c.cursors[int(cursor)]);
}

void ChildWindow::takeFocus()
{
    Connection& c = *mConnection;
    if (c.window == 0)
        return;
    // Refused (BadMatch) while the host has not shown its window yet: nothing to do then.
    ErrorTrap trap(c.display);
    XSetInputFocus(c.display, c.window, RevertToParent, CurrentTime);
    trap.errorAfterSync();
}

void ChildWindow::setDropClient(DropClient* client)
{
    Connection& c = *mConnection;
    c.dropTarget.reset();
    if (client != nullptr && c.window != 0)
        c.dropTarget = std::make_unique<DropTarget>(c.display, c.window, *client);
}

void* ChildWindow::displayHandle() const
{
    return mConnection ? mConnection->display : nullptr;
}

void ChildWindow::attachPopup(void* popupState)
{
    if (mConnection)
        mConnection->popup = popupState;
}

void ChildWindow::flush()
{
    // Called every idle call: with nothing to send, no flush (each one also reads the socket).
    if (requestsBuffered(mConnection->display))
        XFlush(mConnection->display);
}

} // namespace KT_X11
