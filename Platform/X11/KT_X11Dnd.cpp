#include "Platform/X11/KT_X11Dnd.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

namespace KT_X11 {

namespace {

constexpr long kDndVersion = 5;
/** The oldest source or target version we talk to (positions with time stamps). */
constexpr long kDndOldestVersion = 3;
/** How long a finished drop keeps serving its data to the target. */
constexpr int kDndFinishWaitMs = 5000;

/** The protocol's atoms on one connection. */
struct DndAtoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
        uriList, targets, property;
    Atom kinds[5] {};
    explicit DndAtoms(Display* d)
    {
        aware = XInternAtom(d, "XdndAware", False);
        enter = XInternAtom(d, "XdndEnter", False);
        position = XInternAtom(d, "XdndPosition", False);
        status = XInternAtom(d, "XdndStatus", False);
        leave = XInternAtom(d, "XdndLeave", False);
        drop = XInternAtom(d, "XdndDrop", False);
        finished = XInternAtom(d, "XdndFinished", False);
        selection = XInternAtom(d, "XdndSelection", False);
        typeList = XInternAtom(d, "XdndTypeList", False);
        actionCopy = XInternAtom(d, "XdndActionCopy", False);
        uriList = XInternAtom(d, kDndUriListType, False);
        targets = XInternAtom(d, "TARGETS", False);
        property = XInternAtom(d, "ZARN_XDND", False);
        for (int k = 1; k < 5; ++k)
            kinds[k] = XInternAtom(d, kDndTypeNames[k], False);
    }
};

void dndSend(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

/** The XdndAware version of a window, 0 when it has none. */
long dndAwareVersion(Display* d, Window w, Atom aware)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(d, w, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && type == XA_ATOM && format == 32 && count == 1)
        version = long(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return version;
}

/** Catches the errors of calls on windows of other programs (which may vanish at any time). */
class DndErrorTrap {
public:
    explicit DndErrorTrap(Display* d)
        : mDisplay(d)
    {
        XSync(d, False);
        sDisplay = d;
        sFailed = false;
        mPrevious = XSetErrorHandler(&DndErrorTrap::onError);
        sPrevious = mPrevious;
    }
    ~DndErrorTrap()
    {
        XSync(mDisplay, False);
        XSetErrorHandler(mPrevious);
        sDisplay = nullptr;
    }
    DndErrorTrap(const DndErrorTrap&) = delete;
    DndErrorTrap& operator=(const DndErrorTrap&) = delete;
    bool failed()
    {
        XSync(mDisplay, False);
        return sFailed;
    }

private:
    static int onError(Display* d, XErrorEvent* error)
    {
        if (d == sDisplay) {
            sFailed = true;
            return 0;
        }
        return sPrevious != nullptr ? sPrevious(d, error) : 0;
    }
    Display* mDisplay;
    XErrorHandler mPrevious = nullptr;
    static inline Display* sDisplay = nullptr;
    static inline bool sFailed = false;
    static inline XErrorHandler sPrevious = nullptr;
};

} // namespace

// ---- the drop target --------------------------------------------------------------------------

struct DropTarget::State {
    Display* display;
    Window window;
    DropClient& client;
    DndAtoms atoms;
    Window source = 0;
    long version = 0;
    unsigned kinds = 0; // bit k: kind k offered
    bool files = false;
    bool accepted = false;
    int x = 0;
    int y = 0;
    /** The type asked for after a drop (None while no drop waits for its data). */
    Atom waiting = None;

    State(Display* d, Window w, DropClient& c)
        : display(d)
        , window(w)
        , client(c)
        , atoms(d)
    {
    }

    void forget()
    {
        source = 0;
        kinds = 0;
        files = false;
        accepted = false;
        waiting = None;
    }

    void noteType(Atom type)
    {
        for (int k = 1; k < 5; ++k)
            if (type == atoms.kinds[k])
                kinds |= 1u << k;
        if (type == atoms.uriList)
            files = true;
    }

    unsigned modifiers()
    {
        Window root = 0;
        Window child = 0;
        int rx = 0;
        int ry = 0;
        int wx = 0;
        int wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, window, &root, &child, &rx, &ry, &wx, &wy, &mask);
        return modifiersFromState(mask);
    }

    void onEnter(const XClientMessageEvent& m)
    {
        if (source != 0)
            client.leave();
        forget();
        version = (m.data.l[1] >> 24) & 0xff;
        if (version < kDndOldestVersion) {
            KT_STD::debugPrint("XDND: a source of version %d is not served", int(version));
            return;
        }
        source = Window(m.data.l[0]);
        if ((m.data.l[1] & 1) != 0) {
            DndErrorTrap trap(display);
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, source, atoms.typeList, 0, 64, False, XA_ATOM, &type,
                    &format, &count, &after, &data)
                    == Success
                && data != nullptr && format == 32) {
                const auto* list = reinterpret_cast<unsigned long*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    noteType(Atom(list[i]));
            }
            if (data != nullptr)
                XFree(data);
        } else {
            for (int i = 2; i < 5; ++i)
                noteType(Atom(m.data.l[i]));
        }
    }

    void onPosition(const XClientMessageEvent& m)
    {
        if (source == 0 || Window(m.data.l[0]) != source || waiting != None)
            return;
        const int rootX = int((m.data.l[2] >> 16) & 0xffff);
        const int rootY = int(m.data.l[2] & 0xffff);
        Window child = 0;
        XTranslateCoordinates(
            display, DefaultRootWindow(display), window, rootX, rootY, &x, &y, &child);
        const bool offered = kinds != 0 || files;
        accepted = offered && client.over(x, y, kinds, files, modifiers()) != 0;
        // Positions always wanted (bit 1): the answer changes from control to control.
        dndSend(display, source, atoms.status, long(window), accepted ? 3 : 2, 0, 0,
            accepted ? long(atoms.actionCopy) : 0);
    }

    void onLeave(const XClientMessageEvent& m)
    {
        if (source == 0 || Window(m.data.l[0]) != source)
            return;
        client.leave();
        forget();
    }

    void finish(bool taken)
    {
        if (source != 0)
            dndSend(display, source, atoms.finished, long(window), taken ? 1 : 0,
                taken ? long(atoms.actionCopy) : 0, 0, 0);
        forget();
    }

    void onDrop(const XClientMessageEvent& m)
    {
        if (source == 0 || Window(m.data.l[0]) != source)
            return;
        if (!accepted) {
            client.leave();
            finish(false);
            return;
        }
        // Our own kinds first (the highest offered), then the file list.
        Atom want = None;
        for (int k = 4; k >= 1 && want == None; --k)
            if ((kinds & (1u << k)) != 0)
                want = atoms.kinds[k];
        if (want == None)
            want = atoms.uriList;
        waiting = want;
        XDeleteProperty(display, window, atoms.property);
        XConvertSelection(
            display, atoms.selection, want, atoms.property, window, Time(m.data.l[2]));
        XFlush(display);
    }

    void onSelection(const XSelectionEvent& s)
    {
        if (waiting == None || s.selection != atoms.selection)
            return;
        std::string data;
        bool good = false;
        if (s.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* bytes = nullptr;
            if (XGetWindowProperty(display, window, s.property, 0, long(kDndMaxBytes / 4), True,
                    AnyPropertyType, &type, &format, &count, &after, &bytes)
                    == Success
                && bytes != nullptr && format == 8 && after == 0
                && type != XInternAtom(display, "INCR", False)) {
                data.assign(reinterpret_cast<const char*>(bytes), count);
                good = true;
            } else {
                KT_STD::debugPrint("XDND: the dropped data is too large or not bytes: refused");
            }
            if (bytes != nullptr)
                XFree(bytes);
        } else {
            KT_STD::debugPrint("XDND: the source did not hand over the dropped data");
        }
        bool taken = false;
        const unsigned mods = modifiers();
        if (good) {
            int kind = 0;
            for (int k = 1; k < 5; ++k)
                if (waiting == atoms.kinds[k])
                    kind = k;
            taken = kind != 0 ? client.drop(x, y, kind, data, mods)
                              : client.dropUriList(x, y, data, mods);
        } else {
            client.leave();
        }
        finish(taken);
    }
};

DropTarget::DropTarget(void* display, unsigned long window, DropClient& client)
    : mState(std::make_unique<State>(static_cast<Display*>(display), Window(window), client))
{
    const unsigned long version = kDndVersion;
    XChangeProperty(mState->display, mState->window, mState->atoms.aware, XA_ATOM, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
    XFlush(mState->display);
}

DropTarget::~DropTarget() = default;

bool DropTarget::handle(void* raw)
{
    State& s = *mState;
    const XEvent& e = *static_cast<XEvent*>(raw);
    if (e.type == SelectionNotify) {
        s.onSelection(e.xselection);
        return true;
    }
    if (e.type != ClientMessage || e.xclient.format != 32)
        return false;
    const XClientMessageEvent& m = e.xclient;
    if (m.message_type == s.atoms.enter)
        s.onEnter(m);
    else if (m.message_type == s.atoms.position)
        s.onPosition(m);
    else if (m.message_type == s.atoms.leave)
        s.onLeave(m);
    else if (m.message_type == s.atoms.drop)
        s.onDrop(m);
    else
        return false;
    return true;
}

// ---- the drag source --------------------------------------------------------------------------

struct DragSource::State {
    Display* display;
    Window editor;
    DragOffer offer;
    DndAtoms atoms;
    Window hidden = 0;
    Window target = 0;
    long targetVersion = 0;
    bool accepted = false;
    /** A position was sent and its status has not come yet. */
    bool pending = false;
    bool finished = false;
    bool finishedTaken = false;
    Time time = CurrentTime;

    State(Display* d, Window w, DragOffer o)
        : display(d)
        , editor(w)
        , offer(std::move(o))
        , atoms(d)
    {
    }

    std::vector<Atom> types() const
    {
        std::vector<Atom> list;
        if (offer.kind >= 1 && offer.kind <= 4)
            list.push_back(atoms.kinds[offer.kind]);
        if (!offer.uriList.empty())
            list.push_back(atoms.uriList);
        return list;
    }

    /** The XDND-aware window under a root point (ours excluded), and its version. */
    Window findTarget(int rootX, int rootY, long& version)
    {
        DndErrorTrap trap(display);
        Window from = DefaultRootWindow(display);
        Window current = from;
        for (int depth = 0; depth < 32; ++depth) {
            int x = 0;
            int y = 0;
            Window child = 0;
            if (!XTranslateCoordinates(display, from, current, rootX, rootY, &x, &y, &child)
                || child == None)
                break;
            if (child == editor || child == hidden)
                break;
            if (const long v = dndAwareVersion(display, child, atoms.aware); v != 0) {
                version = v;
                return trap.failed() ? 0 : child;
            }
            current = child;
        }
        version = 0;
        return 0;
    }

    void sendEnter()
    {
        const std::vector<Atom> list = types();
        const long version = std::min(targetVersion, kDndVersion);
        long t[3] = { 0, 0, 0 };
        for (size_t i = 0; i < list.size() && i < 3; ++i)
            t[i] = long(list[i]);
        DndErrorTrap trap(display);
        dndSend(display, target, atoms.enter, long(hidden), version << 24, t[0], t[1], t[2]);
    }

    void sendLeave()
    {
        if (target == 0)
            return;
        DndErrorTrap trap(display);
        dndSend(display, target, atoms.leave, long(hidden), 0, 0, 0, 0);
        target = 0;
        accepted = false;
        pending = false;
    }

    /** Serves the connection's events (`handle`) until `done` holds or `ms` passed. */
    template <typename Done, typename Handle> bool waitFor(Done done, Handle handle, int ms)
    {
        const int fd = ConnectionNumber(display);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            while (XPending(display) > 0 && !done()) {
                XEvent event;
                XNextEvent(display, &event);
                handle(&event);
            }
            if (done())
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return false;
            pollfd entry { fd, POLLIN, 0 };
            ::poll(&entry, 1, int(left));
        }
        return true;
    }

    void serve(const XSelectionRequestEvent& request)
    {
        XSelectionEvent answer {};
        answer.type = SelectionNotify;
        answer.display = request.display;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.time = request.time;
        answer.property = None;
        const Atom property = request.property != None ? request.property : request.target;
        DndErrorTrap trap(display);
        if (request.selection == atoms.selection) {
            const std::vector<Atom> list = types();
            if (request.target == atoms.targets) {
                std::vector<Atom> all = list;
                all.push_back(atoms.targets);
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(all.data()), int(all.size()));
                answer.property = property;
            } else if (offer.kind >= 1 && offer.kind <= 4
                && request.target == atoms.kinds[offer.kind]) {
                XChangeProperty(display, request.requestor, property, request.target, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(offer.data.data()),
                    int(offer.data.size()));
                answer.property = property;
            } else if (request.target == atoms.uriList && !offer.uriList.empty()) {
                XChangeProperty(display, request.requestor, property, request.target, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(offer.uriList.data()),
                    int(offer.uriList.size()));
                answer.property = property;
            }
        }
        XSendEvent(
            display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
        XFlush(display);
    }
};

DragSource::DragSource(void* display, unsigned long editorWindow, DragOffer offer)
    : mState(std::make_unique<State>(
        static_cast<Display*>(display), Window(editorWindow), std::move(offer)))
{
    State& s = *mState;
    s.hidden
        = XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), -10, -10, 1, 1, 0, 0, 0);
    const std::vector<Atom> list = s.types();
    XChangeProperty(s.display, s.hidden, s.atoms.typeList, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    XSetSelectionOwner(s.display, s.atoms.selection, s.hidden, CurrentTime);
    XFlush(s.display);
}

DragSource::~DragSource()
{
    State& s = *mState;
    s.sendLeave();
    if (XGetSelectionOwner(s.display, s.atoms.selection) == s.hidden)
        XSetSelectionOwner(s.display, s.atoms.selection, None, CurrentTime);
    XDestroyWindow(s.display, s.hidden);
    XFlush(s.display);
}

void DragSource::moveOutside(int rootX, int rootY, unsigned long time)
{
    State& s = *mState;
    s.time = Time(time);
    long version = 0;
    const Window found = s.findTarget(rootX, rootY, version);
    if (found != s.target) {
        s.sendLeave();
        if (found != 0 && version >= kDndOldestVersion) {
            s.target = found;
            s.targetVersion = version;
            s.sendEnter();
        }
    }
    if (s.target == 0)
        return;
    DndErrorTrap trap(s.display);
    s.pending = true;
    dndSend(s.display, s.target, s.atoms.position, long(s.hidden), 0,
        long((rootX & 0xffff) << 16 | (rootY & 0xffff)), long(time), long(s.atoms.actionCopy));
}

void DragSource::leaveOutside()
{
    mState->sendLeave();
}

bool DragSource::accepted() const
{
    return mState->target != 0 && mState->accepted;
}

bool DragSource::dropOutside(unsigned long time)
{
    State& s = *mState;
    auto handleOne = [this](XEvent* event) { handle(event); };
    // The target's answer to the last position decides; it may still be on its way.
    if (s.target != 0 && s.pending)
        s.waitFor([&s] { return !s.pending || s.target == 0; }, handleOne, kDndFinishWaitMs);
    if (s.target == 0)
        return false;
    if (!s.accepted) {
        s.sendLeave();
        return false;
    }
    {
        DndErrorTrap trap(s.display);
        dndSend(s.display, s.target, s.atoms.drop, long(s.hidden), 0, long(time), 0, 0);
    }
    // The target asks for the data, then says it finished; a target that never does is given
    // up after a while (the data stays where it is).
    if (!s.waitFor([&s] { return s.finished; }, handleOne, kDndFinishWaitMs))
        KT_STD::debugPrint("XDND: the drop target did not finish within %d ms", kDndFinishWaitMs);
    const bool taken = s.finished && (s.targetVersion < 5 || s.finishedTaken);
    s.target = 0;
    return taken;
}

bool DragSource::handle(void* raw)
{
    State& s = *mState;
    XEvent& e = *static_cast<XEvent*>(raw);
    if (e.type == SelectionRequest && e.xselectionrequest.owner == s.hidden) {
        s.serve(e.xselectionrequest);
        return true;
    }
    if (e.type != ClientMessage || e.xclient.window != s.hidden || e.xclient.format != 32)
        return false;
    const XClientMessageEvent& m = e.xclient;
    if (Window(m.data.l[0]) != s.target || s.target == 0)
        return true;
    if (m.message_type == s.atoms.status) {
        s.accepted = (m.data.l[1] & 1) != 0;
        s.pending = false;
    } else if (m.message_type == s.atoms.finished) {
        s.finished = true;
        s.finishedTaken = (m.data.l[1] & 1) != 0;
    }
    return true;
}

} // namespace KT_X11
