// Drag and drop with other programs (XDND). Without a display: the strict reading of a dropped
// "text/uri-list" and the file URIs a drag hands out. On a real X server (xvfb-run, test
// editor/xdnd; skipped without DISPLAY) with a small XDND peer of the test's own (a second
// connection with its own windows): a drop of a ".mid" file from the peer fills the MIDI
// "Dragable" under the pointer, a list naming a file elsewhere or a foreign file is refused with
// a message and changes nothing; a MIDI drag out of the editor's window lands the dragged file's
// URI in the peer, and the file holds the dragged bytes; a preset's drag out lands the preset
// file's URI there.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Window/KT_UriList.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Draggable.h"
#include "KT_Editor/Window/KT_XdndDrop.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KantilFrame/Base/KT_Types.h"
#include "Platform/X11/KT_X11Window.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <boost/test/unit_test.hpp>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace XdndTests {

namespace fs = std::filesystem;

struct HasDisplay {
    boost::test_tools::assertion_result operator()(boost::unit_test::test_unit_id) const
    {
        const char* display = std::getenv("DISPLAY");
        boost::test_tools::assertion_result result(display != nullptr && display[0] != 0);
        result.message() << "no X display (DISPLAY is not set)";
        return result;
    }
};

BOOST_AUTO_TEST_SUITE(UriList)

BOOST_AUTO_TEST_CASE(dropped_lists_are_read_strictly)
{
    struct Case {
        const char* what;
        std::string list;
        bool good;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        { "two files, CR LF, a comment",
            "# from a file manager\r\nfile:///a/Warm%20Pad.vzp\r\n"
            "file://localhost/b/song.MID\r\n",
            true, { "/a/Warm Pad.vzp", "/b/song.MID" } },
        { "bare LF and no final line end", "file:///a.fxp\nfile:///b.nksf", true,
            { "/a.fxp", "/b.nksf" } },
        { "scheme and localhost in capitals", "FILE://LOCALHOST/x.vzp\r\n", true, { "/x.vzp" } },
        { "UTF-8 escaped", "file:///%C3%A9t%C3%A9.vzp\r\n", true, { "/\xC3\xA9t\xC3\xA9.vzp" } },
        { "a host elsewhere", "file://server/share/a.vzp\r\n", false, {} },
        { "another scheme", "https://example.org/a.vzp\r\n", false, {} },
        { "a relative reference", "a.vzp\r\n", false, {} },
        { "one bad line refuses all", "file:///a.vzp\r\nsmb://x/b.vzp\r\n", false, {} },
        { "a broken escape", "file:///a%2.vzp\r\n", false, {} },
        { "an escape at the end", "file:///a%", false, {} },
        { "an escaped zero byte", "file:///a%00.vzp\r\n", false, {} },
        { "an escaped '..' segment", "file:///tmp/%2E%2E/etc/passwd\r\n", false, {} },
        { "a plain '.' segment", "file:///tmp/./a.vzp\r\n", false, {} },
        { "a blank inside", "file:///a b.vzp\r\n", false, {} },
        { "a query", "file:///a.vzp?x=1\r\n", false, {} },
        { "only comments", "# nothing\r\n", false, {} },
        { "empty", "", false, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            std::vector<std::string> paths;
            std::string error;
            BOOST_TEST(KT_parseUriList(c.list.data(), c.list.size(), paths, error) == c.good);
            BOOST_TEST(paths == c.paths, boost::test_tools::per_element());
            BOOST_TEST(error.empty() == c.good);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_drags_uri_reads_back_as_its_path)
{
    for (const std::string path :
        { "/tmp/zarn-1000/kvz_midi.mid", "/home/a b/Pads & Leads/x%y.vzp", "/\xC3\xA9/#?.fxp" }) {
        const std::string uri = KT_fileUriOf(path) + "\r\n";
        BOOST_TEST_CONTEXT(uri)
        {
            BOOST_TEST(uri.find(' ') == std::string::npos);
            std::vector<std::string> paths;
            std::string error;
            BOOST_TEST(KT_parseUriList(uri.data(), uri.size(), paths, error));
            BOOST_TEST(
                paths == std::vector<std::string>({ path }), boost::test_tools::per_element());
        }
    }
    BOOST_TEST(KT_fileUriOf("relative/a.vzp").empty());
}

BOOST_AUTO_TEST_SUITE_END()

// ---- on a display -----------------------------------------------------------------------------

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int kWaitMs = 5000;

/** Keeps every block sent to a data parameter. */
class BlockView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type)) {
            blocks.emplace_back(static_cast<const char*>(value), size_t(record->maxValue));
            return;
        }
        RigView::setParameterFromEditor(index, value, sender);
    }
    std::vector<std::string> blocks;
};

/** The rig's view manager with the window context the editor makes when it opens. */
class DndViewMan : public ViewRig::RigViewMan {
public:
    using RigViewMan::RigViewMan;
    void makeContext() { createContext(); }
};

/** The peer: its own connection, a top-level window that lends the editor its parent, another
 *  XDND-aware one beside it that takes drops, and a hidden one that is the source of drops. */
struct Peer {
    Display* d = nullptr;
    Window top = 0;
    Window other = 0;
    Window source = 0;
    Atom aware, enter, position, status, leave, drop, finished, selection, copy, uriList, prop;

    Peer()
    {
        d = XOpenDisplay(nullptr);
        BOOST_REQUIRE(d != nullptr);
        const Window root = DefaultRootWindow(d);
        top = XCreateSimpleWindow(d, root, 0, 0, 400, 200, 0, 0, 0);
        other = XCreateSimpleWindow(d, root, 600, 0, 200, 200, 0, 0, 0);
        source = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
        aware = XInternAtom(d, "XdndAware", False);
        enter = XInternAtom(d, "XdndEnter", False);
        position = XInternAtom(d, "XdndPosition", False);
        status = XInternAtom(d, "XdndStatus", False);
        leave = XInternAtom(d, "XdndLeave", False);
        drop = XInternAtom(d, "XdndDrop", False);
        finished = XInternAtom(d, "XdndFinished", False);
        selection = XInternAtom(d, "XdndSelection", False);
        copy = XInternAtom(d, "XdndActionCopy", False);
        uriList = XInternAtom(d, "text/uri-list", False);
        prop = XInternAtom(d, "PEER_DROP", False);
        const unsigned long version = 5;
        XChangeProperty(d, other, aware, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&version), 1);
        XSelectInput(d, other, PropertyChangeMask);
        XMapWindow(d, top);
        XMapWindow(d, other);
        XSync(d, False);
    }
    ~Peer()
    {
        XDestroyWindow(d, source);
        XDestroyWindow(d, other);
        XDestroyWindow(d, top);
        XCloseDisplay(d);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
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
    /** Reads events (`other` runs for every one, `pump` between reads) until `match` takes
     *  one; false when none came within the bound. */
    bool waitFor(const std::function<bool(const XEvent&)>& match,
        const std::function<void(const XEvent&)>& other, const std::function<void()>& pump)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < until) {
            if (pump)
                pump();
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (match(e))
                    return true;
                if (other)
                    other(e);
            }
            pollfd entry { ConnectionNumber(d), POLLIN, 0 };
            ::poll(&entry, 1, 10);
        }
        return false;
    }
    bool isMessage(const XEvent& e, Window window, Atom type) const
    {
        return e.type == ClientMessage && e.xclient.window == window
            && e.xclient.message_type == type;
    }
};

/** An editor of 400 x 200 in the peer's top window, with a MIDI "Dragable" on the left. */
struct DndRig {
    DndRig()
    {
        audio.addModule("Test", "Test");
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 200.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kAllLayers, false);
        viewMan.eventRouter().setDragFileBase(folder.string());
        fs::create_directories(folder);
        block = audio.add(0, "Blk", "Block", KT_PARAM_COMPLEX, 0.f, 16.f, 0.f);
        audio.data[block].assign(16, 0);
        const std::string held = "MThd-dragged";
        std::memcpy(audio.data[block].data(), held.data(), held.size());
        view.initializeConnections(&viewMan);
        midi = static_cast<KT_View_Draggable*>(
            ViewManTest::makeBuiltInControl(viewMan, "Dragable", { 20.f, 20.f, 100.f, 60.f }));
        BOOST_REQUIRE(midi != nullptr);
        viewMan.getRootPane()->addChildControl(midi, kAllLayers, false);
        BOOST_REQUIRE(midi->connectParameterPort(
            KT_View_Draggable::kDragDataPort, view.getParameterInfo(block, false)));
        midi->setProperty("DragDrop Type", -1, "3");
        viewMan.getEditRoot()->setEditFlag(false);
        window = KT_X11::ChildWindow::open(peer.top, 400, 200);
        BOOST_REQUIRE(window != nullptr);
        window->setDropClient(&client);
        XSync(peer.d, False);
    }
    ~DndRig()
    {
        window.reset();
        viewMan.shutdown();
        fs::remove_all(folder);
    }
    void pump()
    {
        KT_X11::Event event;
        while (window->nextEvent(event)) { }
    }
    /** The editor window's point on the screen. */
    void toRoot(int x, int y, int& rootX, int& rootY)
    {
        Window child = 0;
        XTranslateCoordinates(
            peer.d, window->windowId(), DefaultRootWindow(peer.d), x, y, &rootX, &rootY, &child);
    }
    /** The peer drops `list` at (x, y) of the editor's window: whether the editor answered
     *  that it would take it, and whether it said it took it. */
    void dropList(const std::string& list, int x, int y, bool& willing, bool& taken)
    {
        Peer& p = peer;
        XSetSelectionOwner(p.d, p.selection, p.source, CurrentTime);
        const Window target = window->windowId();
        int rx = 0;
        int ry = 0;
        toRoot(x, y, rx, ry);
        p.send(target, p.enter, long(p.source), 5L << 24, long(p.uriList), 0, 0);
        p.send(
            target, p.position, long(p.source), 0, long(rx) << 16 | ry, CurrentTime, long(p.copy));
        XEvent answer {};
        const bool answered = p.waitFor(
            [&](const XEvent& e) {
                answer = e;
                return p.isMessage(e, p.source, p.status);
            },
            nullptr, [this] { pump(); });
        BOOST_REQUIRE(answered);
        willing = (answer.xclient.data.l[1] & 1) != 0;
        p.send(target, p.drop, long(p.source), 0, CurrentTime, 0, 0);
        XEvent done {};
        const bool ended = p.waitFor(
            [&](const XEvent& e) {
                done = e;
                return p.isMessage(e, p.source, p.finished);
            },
            [&](const XEvent& e) {
                if (e.type != SelectionRequest)
                    return;
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent s {};
                s.type = SelectionNotify;
                s.requestor = r.requestor;
                s.selection = r.selection;
                s.target = r.target;
                s.time = r.time;
                s.property = None;
                if (r.target == p.uriList) {
                    XChangeProperty(p.d, r.requestor, r.property, p.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                    s.property = r.property;
                }
                XSendEvent(p.d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&s));
                XFlush(p.d);
            },
            [this] { pump(); });
        BOOST_REQUIRE(ended);
        taken = (done.xclient.data.l[1] & 1) != 0;
    }
    size_t messages() const
    {
        return viewMan.messageBoxes().getQueuedCount() + (viewMan.messageBoxes().getCurrent() ? 1 : 0);
    }

    fs::path folder = fs::temp_directory_path() / ("zarn-xdnd-" + std::to_string(getpid()));
    Peer peer;
    ViewRig::RigAudioMan audio;
    BlockView view { audio };
    DndViewMan viewMan { &view };
    KT_XdndDropClient client { viewMan };
    std::unique_ptr<KT_X11::ChildWindow> window;
    KT_View_Draggable* midi = nullptr;
    int32_t block = -1;
};

/** One connection held across the suite: an X server resets when its last client leaves, and
 *  refuses connections while it does, which the next case would meet. */
struct ServerHeld {
    ServerHeld()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~ServerHeld()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Display* display;
};

BOOST_AUTO_TEST_SUITE(XdndDisplay,
    *boost::unit_test::precondition(HasDisplay()) * boost::unit_test::fixture<ServerHeld>())

BOOST_AUTO_TEST_CASE(drops_of_the_peer_are_taken_or_refused_with_a_message)
{
    DndRig rig;
    const fs::path song = rig.folder / "Song.MID";
    const std::string bytes = "MThd-dropped";
    std::ofstream(song, std::ios::binary) << bytes;
    const fs::path notes = rig.folder / "notes.txt";
    std::ofstream(notes) << "not music";
    struct Case {
        const char* what;
        std::string list;
        bool taken;
    };
    const Case cases[] = {
        { "a .mid file fills the MIDI source's block", KT_fileUriOf(song.string()) + "\r\n", true },
        { "a file on another host", "file://elsewhere" + song.string() + "\r\n", false },
        { "a foreign file", KT_fileUriOf(notes.string()) + "\r\n", false },
        { "a broken escape", "file://" + rig.folder.string() + "/Song%G1.mid\r\n", false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            rig.view.blocks.clear();
            const size_t messagesBefore = rig.messages();
            bool willing = false;
            bool taken = false;
            rig.dropList(c.list, 60, 50, willing, taken);
            // A list of files over the MIDI source is welcome; its files decide at the drop.
            BOOST_TEST(willing);
            BOOST_TEST(taken == c.taken);
            if (c.taken) {
                BOOST_TEST_REQUIRE(rig.view.blocks.size() == 1u);
                BOOST_TEST(rig.view.blocks[0].substr(0, bytes.size()) == bytes);
                BOOST_TEST(rig.messages() == messagesBefore);
            } else {
                BOOST_TEST(rig.view.blocks.empty());
                BOOST_TEST(rig.messages() == messagesBefore + 1);
            }
        }
    }
    // Nothing was written beside the dropped files.
    BOOST_TEST(std::distance(fs::directory_iterator(rig.folder), fs::directory_iterator()) == 2);
}

/** A person of the peer drags out of the editor's window: on a thread of its own (the drag runs
 *  the editor's loop) it holds the button on the editor at (60, 50), then `startDrag` runs there
 *  on this thread; the person moves to the peer's window until the editor's drag enters it, lets
 *  go there, takes the file list into `received` and says it finished (`finishedSent`). */
void dragOutToPeer(
    DndRig& rig, const std::function<void()>& startDrag, std::string& received, bool& finishedSent)
{
    int sx = 0;
    int sy = 0;
    rig.toRoot(60, 50, sx, sy);
    std::promise<void> pressed;
    finishedSent = false;
    std::thread peerThread([&] {
        Peer& p = rig.peer;
        Display* d = XOpenDisplay(nullptr);
        XTestFakeMotionEvent(d, -1, sx, sy, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        pressed.set_value();
        int step = 0;
        Window from = 0;
        const bool entered = p.waitFor(
            [&](const XEvent& e) {
                if (!p.isMessage(e, p.other, p.position))
                    return false;
                from = Window(e.xclient.data.l[0]);
                return true;
            },
            nullptr,
            [&] {
                XTestFakeMotionEvent(d, -1, 650 + (++step % 2), 100, CurrentTime);
                XSync(d, False);
            });
        if (entered)
            p.send(from, p.status, long(p.other), 1, 0, 0, long(p.copy));
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        Time dropTime = CurrentTime;
        const bool dropped = entered
            && p.waitFor(
                [&](const XEvent& e) {
                    if (!p.isMessage(e, p.other, p.drop))
                        return false;
                    dropTime = Time(e.xclient.data.l[2]);
                    return true;
                },
                nullptr, nullptr);
        if (dropped) {
            XConvertSelection(p.d, p.selection, p.uriList, p.prop, p.other, dropTime);
            XFlush(p.d);
            const bool got = p.waitFor(
                [&](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.requestor == p.other;
                },
                nullptr, nullptr);
            if (got) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(p.d, p.other, p.prop, 0, 4096, True, AnyPropertyType, &type,
                        &format, &count, &after, &data)
                        == Success
                    && data != nullptr)
                    received.assign(reinterpret_cast<const char*>(data), count);
                if (data != nullptr)
                    XFree(data);
            }
            p.send(from, p.finished, long(p.other), got ? 1 : 0, got ? long(p.copy) : 0, 0, 0);
            finishedSent = true;
        }
        XCloseDisplay(d);
    });
    pressed.get_future().wait();
    startDrag();
    peerThread.join();
}

BOOST_AUTO_TEST_CASE(a_midi_drag_out_lands_the_files_uri_in_the_peer)
{
    DndRig rig;
    rig.viewMan.makeContext();
    KT_AGG_Context* context = rig.viewMan.getContext();
    BOOST_REQUIRE(context != nullptr);
    context->setWindow(rig.window.get());
    std::string received;
    bool finishedSent = false;
    dragOutToPeer(
        rig,
        [&rig] {
            rig.viewMan.eventRouter().handleMouseDown({ 60.f, 50.f }, 0);
        },
        received, finishedSent);
    BOOST_TEST(finishedSent);
    std::vector<std::string> paths;
    std::string error;
    BOOST_TEST_REQUIRE(KT_parseUriList(received.data(), received.size(), paths, error), error);
    BOOST_TEST_REQUIRE(paths.size() == 1u);
    BOOST_TEST(fs::path(paths[0]).filename() == kDragMidiFileName);
    std::ifstream file(paths[0], std::ios::binary);
    const std::string held(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<char>& block = rig.audio.data[rig.block];
    BOOST_TEST(held == std::string(block.begin(), block.end()));
}

// A preset row starts its drag as the preset list does: the preset file's path (one a line) as
// the kind's data. Outside the window the peer receives the file's URI, the file itself stays.
BOOST_AUTO_TEST_CASE(a_preset_drag_out_lands_the_presets_uri_in_the_peer)
{
    DndRig rig;
    rig.viewMan.makeContext();
    KT_AGG_Context* context = rig.viewMan.getContext();
    BOOST_REQUIRE(context != nullptr);
    context->setWindow(rig.window.get());
    const fs::path preset = rig.folder / "Pads & Leads" / "Warm Pad #2.vzp";
    fs::create_directories(preset.parent_path());
    const std::string text = "#KT=Zarn\n#Vers=10001\n#cm=VCF1\nFreq=55.00\n";
    std::ofstream(preset, std::ios::binary) << text;
    std::string data = preset.string();
    data.push_back('\0');
    std::string received;
    bool finishedSent = false;
    dragOutToPeer(
        rig,
        [&] {
            rig.viewMan.eventRouter().startDrag(
                nullptr, KT_DragDropType::PresetFile, int32_t(data.size()), data.data());
        },
        received, finishedSent);
    BOOST_TEST(finishedSent);
    std::vector<std::string> paths;
    std::string error;
    BOOST_TEST_REQUIRE(KT_parseUriList(received.data(), received.size(), paths, error), error);
    BOOST_TEST(
        paths == std::vector<std::string>({ preset.string() }), boost::test_tools::per_element());
    std::ifstream file(preset, std::ios::binary);
    const std::string held(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    BOOST_TEST(held == text);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace XdndTests
