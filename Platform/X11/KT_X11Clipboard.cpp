#include "Platform/X11/KT_X11Clipboard.h"

#include "KantilFrame/Base/KT_STD.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

namespace KT_X11 {

struct Clipboard::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = None;
    Atom utf8 = None;
    Atom targets = None;
    Atom property = None;
    Atom incr = None;
    ~Connection()
    {
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

std::unique_ptr<Clipboard> Clipboard::open()
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) {
        KT_STD::debugPrint("clipboard: no display, the editor keeps its own");
        return nullptr;
    }
    Display* d = connection->display;
    // An unmapped window of our own: it owns the selection and receives the answers.
    connection->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    connection->clipboard = XInternAtom(d, "CLIPBOARD", False);
    connection->utf8 = XInternAtom(d, "UTF8_STRING", False);
    connection->targets = XInternAtom(d, "TARGETS", False);
    connection->property = XInternAtom(d, "ZARN_CLIPBOARD", False);
    connection->incr = XInternAtom(d, "INCR", False);
    XSelectInput(d, connection->window, PropertyChangeMask);
    XFlush(d);
    return std::unique_ptr<Clipboard>(new Clipboard(std::move(connection)));
}

Clipboard::Clipboard(std::unique_ptr<Connection> connection)
    : mConnection(std::move(connection))
{
}

Clipboard::~Clipboard() = default;

bool Clipboard::copyText(const std::string& text)
{
    if (text.size() > kMaxBytes) {
        KT_STD::debugPrint("clipboard: %d bytes are too many, not copied", int(text.size()));
        return false;
    }
    Connection& c = *mConnection;
    mText = text;
    XSetSelectionOwner(c.display, c.clipboard, c.window, CurrentTime);
    mOwned = XGetSelectionOwner(c.display, c.clipboard) == c.window;
    XFlush(c.display);
    if (!mOwned)
        KT_STD::debugPrint("clipboard: the server did not give us the clipboard");
    return mOwned;
}

bool Clipboard::readText(std::string& text, int waitMs)
{
    Connection& c = *mConnection;
    serve();
    const Window owner = XGetSelectionOwner(c.display, c.clipboard);
    if (owner == c.window && mOwned) {
        text = mText;
        return true;
    }
    if (owner == None)
        return false;
    XDeleteProperty(c.display, c.window, c.property);
    XConvertSelection(c.display, c.clipboard, c.utf8, c.property, c.window, CurrentTime);
    XFlush(c.display);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        XEvent event;
        while (XPending(c.display) > 0) {
            XNextEvent(c.display, &event);
            if (event.type != SelectionNotify || event.xselection.selection != c.clipboard) {
                handle(&event);
                continue;
            }
            if (event.xselection.property == None)
                return false; // the owner has no text
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            const int got = XGetWindowProperty(c.display, c.window, c.property, 0,
                long(kMaxBytes / 4), True, AnyPropertyType, &type, &format, &count, &after, &data);
            bool good
                = got == Success && data != nullptr && format == 8 && type != c.incr && after == 0;
            if (good)
                text.assign(reinterpret_cast<const char*>(data), count);
            else
                KT_STD::debugPrint("clipboard: the owner's answer was not a text we take");
            if (data != nullptr)
                XFree(data);
            return good;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            KT_STD::debugPrint("clipboard: the owner did not answer within %d ms", waitMs);
            return false;
        }
        pollfd entry { ConnectionNumber(c.display), POLLIN, 0 };
        ::poll(&entry, 1, int(left));
    }
}

void Clipboard::serve()
{
    Connection& c = *mConnection;
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        handle(&event);
    }
}

void Clipboard::handle(void* raw)
{
    Connection& c = *mConnection;
    XEvent& event = *static_cast<XEvent*>(raw);
    if (event.type == SelectionClear && event.xselectionclear.selection == c.clipboard) {
        mOwned = false;
        return;
    }
    if (event.type != SelectionRequest)
        return;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent answer {};
    answer.type = SelectionNotify;
    answer.display = request.display;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    // Old clients name no property: the target's name stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    answer.property = None;
    if (mOwned && request.selection == c.clipboard) {
        if (request.target == c.targets) {
            const Atom offered[] = { c.targets, c.utf8 };
            XChangeProperty(c.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(offered), 2);
            answer.property = property;
        } else if (request.target == c.utf8) {
            XChangeProperty(c.display, request.requestor, property, request.target, 8,
                PropModeReplace, reinterpret_cast<const unsigned char*>(mText.data()),
                int(mText.size()));
            answer.property = property;
        }
    }
    XSendEvent(
        c.display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(c.display);
}

} // namespace KT_X11
