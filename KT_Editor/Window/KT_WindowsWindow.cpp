#include "KT_Editor/Window/KT_WindowsWindow.h"

#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Editor/Window/KT_PopupMenu.h"
#include "KT_Editor/Window/KT_SystemClipboard.h"
#include "KT_Editor/Window/KT_XdndDrop.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <array>
#include <chrono>

// ---- cursors --------------------------------------------------------------------------------

const KT_X11::Cursor* KT_ViewCursorState::getCursorHandle(KT_ViewCursorType type)
{
    static const KT_X11::Cursor kArrow = KT_X11::Cursor::kArrow;
    static const KT_X11::Cursor kForbidden = KT_X11::Cursor::kForbidden;
    static const KT_X11::Cursor kHorizontal = KT_X11::Cursor::kResizeHorizontal;
    static const KT_X11::Cursor kVertical = KT_X11::Cursor::kResizeVertical;
    switch (type) {
    case kViewCursorArrow:
        return &kArrow;
    case kViewCursorForbidden:
        return &kForbidden;
    case kViewCursorResizeHorizontal:
        return &kHorizontal;
    case kViewCursorResizeVertical:
        return &kVertical;
    default:
        return nullptr;
    }
}

const KT_X11::Cursor* KT_ViewCursorState::change(KT_ViewCursorType type)
{
    const bool arrowPair = (mCurrent == 0 && type == 1) || (mCurrent == 1 && type == 0);
    if (type == mCurrent || arrowPair) {
        mCurrent = type;
        return nullptr;
    }
    mCurrent = type;
    const KT_X11::Cursor* handle = getCursorHandle(type);
    KT_ASSERT(handle != nullptr, "mHandle");
    return handle;
}

// ---- event routing --------------------------------------------------------------------------

KT_WindowEventRouter::KT_WindowEventRouter(KT_ViewMan* viewMan, KT_WindowEventTarget& target)
    : mViewMan(viewMan)
    , mTarget(target)
{
}

int32_t KT_WindowEventRouter::keyCodeFromKeysym(unsigned long keysym)
{
    namespace K = KT_X11::Keysym;
    // A key, not its text: the letter keys give their capitals with or without shift.
    if ((keysym >= K::kDigit0 && keysym <= K::kDigit9)
        || (keysym >= K::kCapitalA && keysym <= K::kCapitalZ))
        return int32_t(keysym);
    if (keysym >= K::kSmallA && keysym <= K::kSmallZ)
        return int32_t(keysym - K::kSmallA + K::kCapitalA);
    // Typed values: the keypad's digits are digits, and the point and signs keep their codes.
    if (keysym >= K::kKeypad0 && keysym <= K::kKeypad9)
        return int32_t(keysym - K::kKeypad0 + K::kDigit0);
    // F1 to F5 are the edit mode's tool keys.
    if (keysym >= K::kF1 && keysym <= K::kF5)
        return "gcsih"[keysym - K::kF1];
    switch (keysym) {
    case K::kReturn:
    case K::kKeypadEnter:
        return 13;
    case K::kPeriod:
    case K::kKeypadDecimal:
        return '.';
    case K::kPlus:
    case K::kKeypadAdd:
        return '+';
    case K::kMinus:
    case K::kKeypadSubtract:
        return '-';
    case K::kEscape:
        return 27;
    case K::kLeft:
        return 28;
    case K::kRight:
        return 29;
    case K::kUp:
        return 30;
    case K::kDown:
        return 31;
    default:
        return 0;
    }
}

int32_t KT_WindowEventRouter::textKeyCodeFromKeysym(unsigned long keysym)
{
    namespace K = KT_X11::Keysym;
    switch (keysym) {
    case K::kBackSpace:
        return KT_View_TextField::kKeyBackspace;
    case K::kTab:
    case K::kLeftTab:
        return KT_View_TextField::kKeyTab;
    case K::kReturn:
    case K::kKeypadEnter:
        return KT_View_TextField::kKeyReturn;
    case K::kEscape:
        return KT_View_TextField::kKeyEscape;
    case K::kLeft:
        return KT_View_TextField::kKeyLeft;
    case K::kRight:
        return KT_View_TextField::kKeyRight;
    case K::kUp:
        return KT_View_TextField::kKeyUp;
    case K::kDown:
        return KT_View_TextField::kKeyDown;
    case K::kHome:
        return KT_View_TextField::kKeyHome;
    case K::kEnd:
        return KT_View_TextField::kKeyEnd;
    case K::kDelete:
        return KT_View_TextField::kKeyDelete;
    default:
        return 0;
    }
}

namespace {

int64_t routerNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void KT_WindowEventRouter::dispatch(const KT_X11::Event& event)
{
    if (mViewMan == nullptr)
        return;
    using Type = KT_X11::Event::Type;
    const KT_Point p { float(event.x), float(event.y) };
    switch (event.type) {
    case Type::kButtonDown:
        if (mMouseBusy)
            return;
        mMouseBusy = true;
        mTarget.takeFocus();
        if (mViewMan->eventRouter().handleWindowMouseDown(p, event.modifiers, routerNowMs())) {
            // The control drags: the pointer stays ours until the button goes up.
            mTarget.grabPointer();
            mTarget.takeFocus();
        } else {
            mMouseBusy = false;
        }
        return;
    case Type::kButtonUp:
        mViewMan->eventRouter().handleMouseUp(p);
        mTarget.releasePointer();
        mViewMan->onTimer();
        mMouseBusy = false;
        return;
    case Type::kMotion:
        if (mInMotion)
            return;
        mInMotion = true;
        mViewMan->eventRouter().handleMouseDrag(p);
        if ((event.buttons & 7u) != 0)
            mViewMan->onTimer();
        mInMotion = false;
        return;
    case Type::kWheel:
        mTarget.takeFocus();
        mViewMan->eventRouter().handleMouseWheel(p, event.modifiers, event.delta > 0 ? 1 : -1);
        return;
    case Type::kKeyDown: {
        if (mViewMan->wantsKeyboardFocus()) {
            // An open text field (or a box's fields) takes every key, with its text; shift
            // extends a selection, Ctrl+Return confirms several lines.
            mViewMan->handleTextKey(textKeyCodeFromKeysym(event.keysym),
                event.modifiers & (KT_View_TextField::kModShift | KT_View_TextField::kModControl),
                event.utf8[0] != '\0' && (event.modifiers & 12u) == 0 ? event.utf8 : nullptr);
            return;
        }
        if ((event.modifiers & 8u) != 0 && event.keysym >= KT_X11::Keysym::kSmallA
            && event.keysym <= KT_X11::Keysym::kSmallZ) {
            // Alt with a letter: the editor's commands (alt+u undo, alt+r redo).
            mViewMan->eventRouter().handleKeyEvent(int32_t(event.keysym), 8u);
            if (mViewMan->wantsKeyboardFocus())
                mTarget.takeFocus();
            return;
        }
        const int32_t code = keyCodeFromKeysym(event.keysym);
        if (code == 0)
            return;
        KT_STD::debugPrint("WM_KEYDOWN %d", int(code));
        mViewMan->eventRouter().handleKeyEvent(code, 0);
        if (mViewMan->wantsKeyboardFocus())
            mTarget.takeFocus();
        return;
    }
    case Type::kExpose: {
        // The whole view, whatever part was exposed: the countdown copies it once more after
        // the host has settled its windows.
        KT_Rect r = mViewMan->getRootViewBounds();
        r.roundOut();
        mViewMan->mRepaintCountdown = 10;
        mTarget.blitToWindow(r);
        return;
    }
    case Type::kFocusOut:
        mViewMan->handleFocusLost();
        return;
    case Type::kFocusIn:
        if (KT_View_Interface* view = mViewMan->getViewInterface())
            view->pollPresetDatabase();
        return;
    case Type::kKeyUp:
        return;
    }
}

// ---- the window -----------------------------------------------------------------------------

namespace {

constexpr int kMaxEventsPerCall = 256;
constexpr auto kEventBudget = std::chrono::milliseconds(10);
/** Events taken and looked through together (a focus lost and got back arrive close). */
constexpr size_t kEventBatch = 32;

} // namespace

KT_WindowsWindow::KT_WindowsWindow(
    int width, int height, KT_ViewMan* viewMan, unsigned long parentWindow)
    : mViewMan(viewMan)
    , mRouter(viewMan, *this)
{
    KT_ASSERT(viewMan != nullptr, "ViewMan != NULL");
    KT_ASSERT(parentWindow != 0, "ptr != NULL");
    KT_ASSERT(width > 0, "width > 0");
    KT_ASSERT(height > 0, "height > 0");
    mWidth = width;
    mHeight = height;
    mChild = KT_X11::ChildWindow::open(parentWindow, width, height);
    if (!mChild)
        return;
    if (KT_AGG_Context* context = mViewMan->getContext())
        context->setWindow(mChild.get());
    mChild->takeFocus();
    // Menus open at the pointer, in windows this window's connection serves: the host's loop
    // goes on while one is open, and the choice comes on a later tick (`processEvents`).
    mPopupMenu = std::make_unique<KT_PopupMenu>(
        [this](int& x, int& y, int& screenWidth, int& screenHeight) {
            return mChild && getCursorPosition(x, y)
                && KT_X11::Popup::screenSize(*mChild, screenWidth, screenHeight);
        },
        [this](KT_X11::PopupClient& client) -> std::unique_ptr<KT_X11::Popup> {
            return mChild ? KT_X11::Popup::open(*mChild, client) : nullptr;
        });
    mViewMan->menus().setPresenter(mPopupMenu.get());
    mClipboard = std::make_unique<KT_SystemClipboard>();
    mViewMan->setClipboard(mClipboard.get());
    mDropClient = std::make_unique<KT_XdndDropClient>(*mViewMan);
    mChild->setDropClient(mDropClient.get());
}

std::unique_ptr<KT_WindowsWindow> KT_WindowsWindow::create(
    int width, int height, KT_ViewMan* viewMan, unsigned long parentWindow)
{
    auto window = std::make_unique<KT_WindowsWindow>(width, height, viewMan, parentWindow);
    if (!window->hasWindow())
        return nullptr;
    return window;
}

KT_WindowsWindow::~KT_WindowsWindow()
{
    // An open menu closes unanswered (its windows and grabs go with it) while the connection
    // is still there.
    if (mPopupMenu && mPopupMenu->isShowing())
        mViewMan->menus().close();
    if (mPopupMenu && mViewMan->menus().getPresenter() == mPopupMenu.get())
        mViewMan->menus().setPresenter(nullptr);
    if (mClipboard && mViewMan->getClipboard() == mClipboard.get())
        mViewMan->setClipboard(nullptr);
    if (KT_AGG_Context* context = mViewMan->getContext())
        if (context->getWindow() == mChild.get())
            context->setWindow(nullptr);
    mChild.reset();
}

int KT_WindowsWindow::fileDescriptor() const
{
    return mChild ? mChild->fileDescriptor() : -1;
}

unsigned long KT_WindowsWindow::windowId() const
{
    return mChild ? mChild->windowId() : 0;
}

void KT_WindowsWindow::setSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
    if (mChild)
        mChild->resize(width, height);
}

void KT_WindowsWindow::setSizeAndParents(int width, int height)
{
    setSize(width, height);
}

void KT_WindowsWindow::processEvents()
{
    if (!mChild)
        return;
    // A call handles what a person can do between two ticks; a flood (a stuck or synthetic
    // device) waits for the next call instead of holding the host's thread.
    const auto until = std::chrono::steady_clock::now() + kEventBudget;
    KT_X11::Event event;
    // Taken in small batches (on the stack: an idle tick allocates nothing): within one, a focus
    // lost and got back is no loss, so an open text input stays open (the focus changes of a
    // grab, ours or another program's, the window drops itself).
    std::array<KT_X11::Event, kEventBatch> batch;
    // Most idle calls find nothing: one poll says so.
    const bool input = mChild->hasInput();
    for (int handled = 0; input && handled < kMaxEventsPerCall;) {
        size_t count = 0;
        while (count < kEventBatch && mChild->nextEvent(event))
            batch[count++] = event;
        if (count == 0)
            break;
        const auto end = batch.begin() + std::ptrdiff_t(count);
        for (auto at = batch.begin(); at != end; ++at) {
            if (at->type == KT_X11::Event::Type::kFocusOut
                && std::any_of(at + 1, end, [](const KT_X11::Event& later) {
                       return later.type == KT_X11::Event::Type::kFocusIn;
                   }))
                continue;
            mRouter.dispatch(*at);
        }
        handled += int(count);
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    // An answered menu closes, and its choice acts, here in the tick.
    if (mPopupMenu)
        mPopupMenu->serve();
    mChild->flush();
    // Other programs asking for the text we copied are answered here, every tick.
    if (mClipboard)
        mClipboard->serve();
}

uint32_t KT_WindowsWindow::getMouseModifiers() const
{
    KT_X11::PointerState state;
    return mChild && mChild->queryPointer(state) ? state.modifiers : 0;
}

uint32_t KT_WindowsWindow::getModifierKeys() const
{
    return getMouseModifiers() & (1u | 4u | 8u);
}

bool KT_WindowsWindow::getCursorPosition(int& x, int& y) const
{
    KT_X11::PointerState state;
    if (!mChild || !mChild->queryPointer(state))
        return false;
    x = state.screenX;
    y = state.screenY;
    return true;
}

bool KT_WindowsWindow::getPointerInWindow(int& x, int& y) const
{
    KT_X11::PointerState state;
    if (!mChild || !mChild->queryPointer(state))
        return false;
    x = state.x;
    y = state.y;
    return true;
}

void KT_WindowsWindow::setViewCursor(KT_ViewCursorType type)
{
    const KT_X11::Cursor* cursor = mCursor.change(type);
    if (cursor != nullptr && mChild)
        mChild->setCursor(*cursor);
}

void KT_WindowsWindow::takeFocus()
{
    if (mChild)
        mChild->takeFocus();
}

void KT_WindowsWindow::grabPointer()
{
    // An open menu holds the pointer on this same connection: a grab or an ungrab here would
    // take it from the menu (the release of the click that opened it comes here first).
    if (mChild && !(mPopupMenu && mPopupMenu->isShowing()))
        mChild->grabPointer();
}

void KT_WindowsWindow::releasePointer()
{
    if (mChild && !(mPopupMenu && mPopupMenu->isShowing()))
        mChild->releasePointer();
}

void KT_WindowsWindow::blitToWindow(const KT_Rect& r)
{
    if (KT_AGG_Context* context = mViewMan->getContext())
        context->blitToWindow(r, true);
    if (mChild)
        mChild->flush();
}
