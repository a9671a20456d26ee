#pragma once
// The editor's X11 child window: our own Display connection, a child of the window id the host
// lends, announced with _XEMBED_INFO. It shows a top-down 32-bit BGRA pixel map and hands out
// its input as plain events; what the editor does with them is the editor's business. Xlib stays
// inside this library (KT_X11Window.cpp); nothing here includes an X header.
// UI thread only: every call comes from the thread that opened the window.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace KT_X11 {

class DropClient;
class Popup;

/** One input or window event, in window pixels. */
struct Event {
    enum class Type {
        kButtonDown, // button 1 to 3 pressed
        kButtonUp, // button 1 to 3 released
        kWheel, // buttons 4 and 5: delta +1 (up) or -1 (down)
        kMotion, // pointer moved; `buttons` holds the buttons held
        kKeyDown, // `keysym` and `text` (the first byte of the key's text, 0 when none)
        kKeyUp,
        kExpose, // part of the window needs its pixels again (the last of a series;
                 // x, y, width, height: the bounds of the series)
        kFocusIn,
        kFocusOut,
    };
    Type type = Type::kMotion;
    int x = 0;
    int y = 0;
    int width = 0; // expose only
    int height = 0;
    int button = 0; // 1 left, 2 middle, 3 right
    int delta = 0; // wheel steps
    unsigned buttons = 0; // held buttons: bit 0 left, bit 1 middle, bit 2 right
    unsigned modifiers
        = 0; // editor modifier bits: 1 shift, 2 right button or Mod4, 4 control, 8 Mod1
    unsigned long keysym = 0;
    char text = 0;
    char utf8[8] = {}; // key down: the typed text, UTF-8, terminated (empty when none)
};

/** The keysym values the editor's key table names (X's own numbers, which never change). */
namespace Keysym {
constexpr unsigned long kSpace = 0x0020;
constexpr unsigned long kPlus = 0x002b;
constexpr unsigned long kMinus = 0x002d;
constexpr unsigned long kPeriod = 0x002e;
constexpr unsigned long kDigit0 = 0x0030;
constexpr unsigned long kDigit9 = 0x0039;
constexpr unsigned long kCapitalA = 0x0041;
constexpr unsigned long kCapitalZ = 0x005a;
constexpr unsigned long kSmallA = 0x0061;
constexpr unsigned long kSmallZ = 0x007a;
constexpr unsigned long kBackSpace = 0xff08;
constexpr unsigned long kTab = 0xff09;
constexpr unsigned long kLeftTab = 0xfe20; // shift+Tab on most keyboards
constexpr unsigned long kReturn = 0xff0d;
constexpr unsigned long kHome = 0xff50;
constexpr unsigned long kEnd = 0xff57;
constexpr unsigned long kDelete = 0xffff;
constexpr unsigned long kEscape = 0xff1b;
constexpr unsigned long kLeft = 0xff51;
constexpr unsigned long kUp = 0xff52;
constexpr unsigned long kRight = 0xff53;
constexpr unsigned long kDown = 0xff54;
constexpr unsigned long kKeypadEnter = 0xff8d;
constexpr unsigned long kKeypadAdd = 0xffab;
constexpr unsigned long kKeypadSubtract = 0xffad;
constexpr unsigned long kKeypadDecimal = 0xffae;
constexpr unsigned long kKeypad0 = 0xffb0;
constexpr unsigned long kKeypad9 = 0xffb9;
constexpr unsigned long kF1 = 0xffbe;
constexpr unsigned long kF5 = 0xffc2;
} // namespace Keysym

/** Where the pointer is and what is held, read from the server. */
struct PointerState {
    int x = 0; // in the window
    int y = 0;
    int screenX = 0; // on the screen
    int screenY = 0;
    unsigned buttons = 0; // as `Event::buttons`
    unsigned modifiers = 0; // as `Event::modifiers`
};

/** The editor's modifier bits from an X key-and-button state (`Event::modifiers`). */
unsigned modifiersFromState(unsigned state);

/** The font cursors the editor shows. */
enum class Cursor { kArrow, kForbidden, kResizeHorizontal, kResizeVertical };

class ChildWindow {
public:
    /** Opens a display connection and a mapped child window of `width` x `height` in `parent`
        (an X window id). Null, with a log line, when there is no display or no such parent. */
    static std::unique_ptr<ChildWindow> open(unsigned long parent, int width, int height);
    ~ChildWindow();
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    /** The connection's file descriptor, for the host's run loop. */
    int fileDescriptor() const;
    /** The window's X id. */
    unsigned long windowId() const;
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    void resize(int width, int height);
    /** Takes the next pending event without blocking; false when none is queued. A run of
        pointer motions with the same buttons held comes as its last one. */
    bool nextEvent(Event& event);
    /** Whether an event may be waiting: one in the queue, or bytes from the server in the
        socket. One poll, nothing read: an idle call with nothing to read makes no more system
        calls than that (each look through Xlib's queue reads the socket). */
    bool hasInput();
    /** Sends what is buffered and moves what the server sent into the queue, without waiting
        and without handling it (between the pictures of a tick). */
    void readPending();
    /** Copies the rectangle (sx, sy, w, h) of a top-down BGRA pixel map of `mapWidth` x
        `mapHeight` pixels (`strideBytes` a row) to (dx, dy) of the window. The rectangle is cut
        to the map and the window; alpha is dropped (the window is opaque). Through shared
        memory the put never waits for the server; one the server is too far behind to take
        is held back (`takeWithheld`). */
    void putImage(const uint8_t* pixels, int mapWidth, int mapHeight, int strideBytes, int sx,
        int sy, int w, int h, int dx, int dy);
    /** How the pictures went out. Where the server is local and offers MIT-SHM (and
        ZARN_NO_SHM is not set), through a shared-memory segment of the window's; otherwise,
        or once the server refused the segment, down the connection (XPutImage). */
    struct PutCounts {
        long shared = 0; // puts through the segment
        long plain = 0; // puts down the connection
        long withheld = 0; // puts held back while the server still read earlier ones
        int segments = 0; // segments made (one per window size)
        size_t segmentBytes = 0; // the segment's size now (0: none)
        bool sharing = false; // whether puts go through shared memory
    };
    PutCounts putCounts() const;
    /** The bounds (window pixels) of the puts held back since the last call, once the server
        has caught up with the pictures sent; false when there are none, or not yet. The caller
        puts that area again. */
    bool takeWithheld(int& x, int& y, int& width, int& height);
    /** False when the server does not answer (the window is gone). */
    bool queryPointer(PointerState& state);
    /** Pointer capture while a control drags. */
    void grabPointer();
    void releasePointer();
    void setCursor(Cursor cursor);
    void takeFocus();
    /** Sends what is buffered to the server; nothing (no system call) when nothing is. */
    void flush();
    /** Makes the window an XDND drop target that reports to `client` (KT_X11Dnd.h), which must
        outlive the window; null stops taking drops. */
    void setDropClient(DropClient* client);

private:
    friend class Popup;
    /** The connection (an Xlib Display) and window, for the popup's windows. */
    void* displayHandle() const;
    /** Events of windows other than ours go to the popup's state while it is open (null: none). */
    void attachPopup(void* popupState);

    ChildWindow() = default;
    struct Connection;
    std::unique_ptr<Connection> mConnection;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace KT_X11
