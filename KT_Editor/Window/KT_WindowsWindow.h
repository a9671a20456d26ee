#pragma once
/**
 * `KT_WindowsWindow`: the window that shows the editor inside the window the host lends.
 *
 * The format adapter makes it when the host opens the editor, after the view manager, with the
 * editor's size and the host's parent window id; it destroys it before the view manager. The
 * window owns an X11 child window (`KT_X11::ChildWindow`, our own display connection) and hands
 * it to the view manager's window context, which copies its pixel map there.
 *
 * The plug-in has no event loop: the adapter calls `processEvents` when the connection's
 * descriptor (`fileDescriptor`) is readable and from its 25 ms tick. `processEvents` drains the
 * queued X events through `KT_WindowEventRouter`, which turns them into the view manager's calls;
 * the router knows nothing of X (it works on `KT_X11::Event` records and a small target
 * interface), so the event rules are tested without a display.
 *
 * Cursors: controls ask for a `KT_ViewCursorType`; `KT_ViewCursorState` decides whether the
 * pointer changes, and the window shows the font cursor of the type.
 *
 * Thread contract: UI thread only (the thread that opened the editor).
 */
#include "KT_View/KT_Rect.h"
#include "Platform/X11/KT_X11Window.h"

#include <cstdint>
#include <memory>

class KT_PopupMenu;
class KT_SystemClipboard;
class KT_XdndDropClient;
class KT_ViewMan;

/** The pointer shapes a control can ask for. Types 1 to 3 have no shape of their own. */
enum KT_ViewCursorType : int32_t {
    kViewCursorArrow = 0,
    kViewCursorForbidden = 4,
    kViewCursorResizeHorizontal = 5,
    kViewCursorResizeVertical = 6,
};

/** The cursor type shown last, and whether a new request changes the pointer. */
class KT_ViewCursorState {
public:
    /** The font cursor of a type; null for a type without one. */
    static const KT_X11::Cursor* getCursorHandle(KT_ViewCursorType type);
    /**
     * Stores `type`; answers the cursor to show, or null when the pointer stays as it is (the
     * same type again, or a change between 0 and 1). Any other type without a cursor fails the
     * assertion "mHandle".
     */
    const KT_X11::Cursor* change(KT_ViewCursorType type);
    KT_ViewCursorType current() const { return mCurrent; }

private:
    KT_ViewCursorType mCurrent = kViewCursorArrow;
};

/** What the event routing asks of the window it serves. UI thread. */
class KT_WindowEventTarget {
public:
    virtual ~KT_WindowEventTarget() = default;
    virtual void takeFocus() = 0;
    virtual void grabPointer() = 0;
    virtual void releasePointer() = 0;
    /** Copies the rectangle (view units) of the view manager's context to the window. */
    virtual void blitToWindow(const KT_Rect& r) = 0;
};

/**
 * The window's events as the view manager's calls. A mouse press while another is being handled
 * is dropped (the busy flag, set from a press the view manager took until a release); a motion
 * that arrives while one is handled is dropped; a drag (a button held) ticks the view manager at
 * once so that it redraws without waiting for the timer; a release ticks it too. A wheel event is
 * one step, whatever its size. An expose copies the whole root view (rounded outwards to whole
 * units) and starts the view manager's repaint countdown. Keys reach the view manager as key
 * codes (`keyCodeFromKeysym`); keys without a code are ignored.
 * Without a view manager every event is ignored. UI thread.
 */
class KT_WindowEventRouter {
public:
    KT_WindowEventRouter(KT_ViewMan* viewMan, KT_WindowEventTarget& target);
    void dispatch(const KT_X11::Event& event);
    bool isMouseBusy() const { return mMouseBusy; }

    /** Digits and capitals as themselves (small letters as capitals: the key, not its text),
        Return and keypad Enter 13, Escape 27, arrows left 28, right 29, up 30, down 31, F1 to
        F5 'g', 'c', 's', 'i', 'h'; 0 for any other key (space too), which is not handed on. */
    static int32_t keyCodeFromKeysym(unsigned long keysym);
    /** The keys of an open text field (`KT_View_TextField::Key`): BackSpace, Tab, Return and keypad
        Enter, Escape, left, right, Home, End, Delete; 0 for any other key (its text counts). */
    static int32_t textKeyCodeFromKeysym(unsigned long keysym);

private:
    KT_ViewMan* mViewMan;
    KT_WindowEventTarget& mTarget;
    bool mMouseBusy = false;
    bool mInMotion = false;
};

class KT_WindowsWindow : private KT_WindowEventTarget {
public:
    /**
     * Asserts "ViewMan != NULL", "ptr != NULL" (the parent), "width > 0", "height > 0", in this
     * order; then opens the child window in `parentWindow` and gives it to the view manager's
     * context. When the child cannot be opened (no display, no such parent) the object stays
     * without a window (`hasWindow` false, a log line says why).
     */
    KT_WindowsWindow(int width, int height, KT_ViewMan* viewMan, unsigned long parentWindow);
    /** The window, or null when no child window could be opened. */
    static std::unique_ptr<KT_WindowsWindow> create(
        int width, int height, KT_ViewMan* viewMan, unsigned long parentWindow);
    ~KT_WindowsWindow() override;
    KT_WindowsWindow(const KT_WindowsWindow&) = delete;
    KT_WindowsWindow& operator=(const KT_WindowsWindow&) = delete;

    bool hasWindow() const { return mChild != nullptr; }
    /** The connection's descriptor for the host's run loop; -1 without a window. */
    int fileDescriptor() const;
    /** The child window's X id; 0 without one. */
    unsigned long windowId() const;
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    /** Stores the size and resizes the child window. */
    void setSize(int width, int height);
    /** The same here: the host's windows are the host's, and the adapter asks it to resize. */
    void setSizeAndParents(int width, int height);

    /** Hands every queued X event to the view manager and sends what it drew. */
    void processEvents();

    /** Editor modifier bits from the server's pointer state: 1 shift, 2 right button or Mod4,
        4 control, 8 Mod1; 0 without a window. */
    uint32_t getMouseModifiers() const;
    /** Shift 1, control 4, Mod1 8 only. */
    uint32_t getModifierKeys() const;
    /** The pointer's screen position; false without a window. */
    bool getCursorPosition(int& x, int& y) const;
    /** The pointer's position in the window, in window pixels; false without a window. */
    bool getPointerInWindow(int& x, int& y) const;
    /** Shows the type's pointer where `KT_ViewCursorState::change` says so. */
    void setViewCursor(KT_ViewCursorType type);
    KT_ViewCursorType getViewCursor() const { return mCursor.current(); }

    const KT_WindowEventRouter& router() const { return mRouter; }

private:
    void takeFocus() override;
    void grabPointer() override;
    void releasePointer() override;
    void blitToWindow(const KT_Rect& r) override;

    KT_ViewMan* mViewMan;
    std::unique_ptr<KT_X11::ChildWindow> mChild;
    /** Drops from other programs (XDND); outlives nothing but the child window. */
    std::unique_ptr<KT_XdndDropClient> mDropClient;
    /** Shows the view manager's popup menus while the window lives. */
    std::unique_ptr<KT_PopupMenu> mPopupMenu;
    std::unique_ptr<KT_SystemClipboard> mClipboard;
    KT_WindowEventRouter mRouter;
    KT_ViewCursorState mCursor;
    int mWidth = 0;
    int mHeight = 0;
};
