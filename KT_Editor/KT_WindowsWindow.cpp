#include "KT_Editor/KT_WindowsWindow.h"

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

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
        if (mViewMan->handleMouseDown(p, event.modifiers)) {
            // The control drags: the pointer stays ours until the button goes up.
            mTarget.grabPointer();
            mTarget.takeFocus();
        } else {
            mMouseBusy = false;
        }
        return;
    case Type::kButtonUp:
        mViewMan->handleMouseUp(p);
        mTarget.releasePointer();
        mViewMan->onTimer();
        mMouseBusy = false;
        return;
    case Type::kMotion:
        if (mInMotion)
            return;
        mInMotion = true;
        mViewMan->handleMouseDrag(p);
        if ((event.buttons & 7u) != 0)
            mViewMan->onTimer();
        mInMotion = false;
        return;
    case Type::kWheel:
        mTarget.takeFocus();
        mViewMan->handleMouseWheel(p, event.modifiers, event.delta > 0 ? 1 : -1);
        return;
    case Type::kKeyDown: {
        const int32_t code = keyCodeFromKeysym(event.keysym);
        if (code == 0)
            return;
        KT_STD::debugPrint("WM_KEYDOWN %d", int(code));
        mViewMan->handleKeyEvent(code, 0);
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
    case Type::kKeyUp:
    case Type::kFocusIn:
    case Type::kFocusOut:
        return;
    }
}

// ---- the window -----------------------------------------------------------------------------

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
    KT_X11::Event event;
    while (mChild->nextEvent(event))
        mRouter.dispatch(event);
    mChild->flush();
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
    if (mChild)
        mChild->grabPointer();
}

void KT_WindowsWindow::releasePointer()
{
    if (mChild)
        mChild->releasePointer();
}

void KT_WindowsWindow::blitToWindow(const KT_Rect& r)
{
    if (KT_AGG_Context* context = mViewMan->getContext())
        context->blitToWindow(r, true);
    if (mChild)
        mChild->flush();
}
