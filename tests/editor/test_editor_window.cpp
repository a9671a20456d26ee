// The editor window's event rules without a display: how X events reach the view manager
// (busy mouse, drags, wheel steps, keys, exposes), the cursor changes, the modifier bits, and the
// window's argument checks.

#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "Platform/X11/KT_X11Window.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using WindowEventType = KT_X11::Event::Type;

/** The view manager's and the window's calls, in order, as one list of texts. */
struct WindowCallLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
};

std::string pointText(const KT_Point& p)
{
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

/** The event router's calls, as the window makes them. */
class RecordingRouter : public KT_EventRouter {
public:
    RecordingRouter(KT_ViewMan& owner, WindowCallLog& log, const bool& takeMouse)
        : KT_EventRouter(owner)
        , mLog(log)
        , mTakeMouse(takeMouse)
    {
    }
    bool handleMouseDown(const KT_Point& p, uint32_t modifiers) override
    {
        mLog.add("down " + pointText(p) + " m" + std::to_string(modifiers));
        return mTakeMouse;
    }
    void handleMouseDrag(const KT_Point& p) override { mLog.add("drag " + pointText(p)); }
    void handleMouseUp(const KT_Point& p) override { mLog.add("up " + pointText(p)); }
    void handleMouseWheel(const KT_Point& p, uint32_t modifiers, int32_t delta) override
    {
        mLog.add("wheel " + pointText(p) + " m" + std::to_string(modifiers) + " d"
            + std::to_string(delta));
    }
    bool handleKeyEvent(int32_t keyCode, uint32_t modifiers) override
    {
        mLog.add("key " + std::to_string(keyCode) + " m" + std::to_string(modifiers));
        return true;
    }

private:
    WindowCallLog& mLog;
    const bool& mTakeMouse;
};

class RecordingViewMan : public KT_ViewMan {
public:
    explicit RecordingViewMan(WindowCallLog& log)
        : KT_ViewMan(nullptr)
        , mLog(log)
    {
        mEventRouter = std::make_unique<RecordingRouter>(*this, log, takeMouse);
    }
    void setRootBounds(const KT_Rect& r) { mRootBounds = r; }
    void onTimer() override { mLog.add("tick"); }

    bool takeMouse = true;

private:
    WindowCallLog& mLog;
};

class RecordingTarget : public KT_WindowEventTarget {
public:
    explicit RecordingTarget(WindowCallLog& log)
        : mLog(log)
    {
    }
    void takeFocus() override { mLog.add("focus"); }
    void grabPointer() override { mLog.add("grab"); }
    void releasePointer() override { mLog.add("release"); }
    void blitToWindow(const KT_Rect& r) override
    {
        mLog.add("blit " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " "
            + std::to_string(int(r.w)) + "x" + std::to_string(int(r.h)));
    }

private:
    WindowCallLog& mLog;
};

struct WindowRouterFixture {
    WindowCallLog log;
    RecordingViewMan viewMan { log };
    RecordingTarget target { log };
    KT_WindowEventRouter router { &viewMan, target };

    std::vector<std::string> take()
    {
        std::vector<std::string> calls;
        calls.swap(log.calls);
        return calls;
    }
};

KT_X11::Event buttonEvent(
    WindowEventType type, int button, int x, int y, unsigned modifiers = 0, unsigned buttons = 0)
{
    KT_X11::Event e;
    e.type = type;
    e.button = button;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    e.buttons = buttons;
    return e;
}

using WindowCalls = std::vector<std::string>;

} // namespace

BOOST_AUTO_TEST_SUITE(EditorWindowEvents)

BOOST_FIXTURE_TEST_CASE(
    taken_press_captures_until_release_and_drops_other_presses, WindowRouterFixture)
{
    router.dispatch(buttonEvent(WindowEventType::kButtonDown, 1, 10, 20, 4, 1));
    BOOST_TEST(take() == (WindowCalls { "focus", "down 10,20 m4", "grab", "focus" }),
        boost::test_tools::per_element());
    BOOST_TEST(router.isMouseBusy());

    // The right button while the left is held: nothing at all reaches the view manager.
    router.dispatch(buttonEvent(WindowEventType::kButtonDown, 3, 11, 21, 2, 5));
    BOOST_TEST(take().empty());

    router.dispatch(buttonEvent(WindowEventType::kButtonUp, 1, 12, 22));
    BOOST_TEST(take() == (WindowCalls { "up 12,22", "release", "tick" }),
        boost::test_tools::per_element());
    BOOST_TEST(!router.isMouseBusy());

    // Free again: the next press goes through.
    router.dispatch(buttonEvent(WindowEventType::kButtonDown, 3, 5, 6, 2, 4));
    BOOST_TEST(take() == (WindowCalls { "focus", "down 5,6 m2", "grab", "focus" }),
        boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(refused_press_neither_captures_nor_blocks_the_next, WindowRouterFixture)
{
    viewMan.takeMouse = false;
    router.dispatch(buttonEvent(WindowEventType::kButtonDown, 1, 1, 2));
    BOOST_TEST(
        take() == (WindowCalls { "focus", "down 1,2 m0" }), boost::test_tools::per_element());
    BOOST_TEST(!router.isMouseBusy());
    router.dispatch(buttonEvent(WindowEventType::kButtonDown, 2, 3, 4));
    BOOST_TEST(
        take() == (WindowCalls { "focus", "down 3,4 m0" }), boost::test_tools::per_element());
}

BOOST_FIXTURE_TEST_CASE(motion_ticks_at_once_only_while_a_button_is_held, WindowRouterFixture)
{
    router.dispatch(buttonEvent(WindowEventType::kMotion, 0, 7, 8, 0, 0));
    BOOST_TEST(take() == (WindowCalls { "drag 7,8" }), boost::test_tools::per_element());
    for (unsigned held : { 1u, 2u, 4u }) {
        router.dispatch(buttonEvent(WindowEventType::kMotion, 0, -3, 9, 0, held));
        BOOST_TEST(
            take() == (WindowCalls { "drag -3,9", "tick" }), boost::test_tools::per_element());
    }
}

BOOST_FIXTURE_TEST_CASE(wheel_moves_one_step_per_event, WindowRouterFixture)
{
    const struct {
        int delta;
        const char* expected;
    } cases[] = {
        { 1, "wheel 4,5 m9 d1" },
        { -1, "wheel 4,5 m9 d-1" },
        { 3, "wheel 4,5 m9 d1" },
        { 0, "wheel 4,5 m9 d-1" },
    };
    for (const auto& c : cases) {
        KT_X11::Event e = buttonEvent(WindowEventType::kWheel, 0, 4, 5, 9);
        e.delta = c.delta;
        router.dispatch(e);
        BOOST_TEST(
            take() == (WindowCalls { "focus", c.expected }), boost::test_tools::per_element());
    }
}

BOOST_FIXTURE_TEST_CASE(keys_reach_the_view_manager_as_key_codes, WindowRouterFixture)
{
    ZarnTest::LogCapture capture;
    KT_X11::Event e;
    e.type = WindowEventType::kKeyDown;
    e.keysym = KT_X11::Keysym::kUp;
    e.modifiers = 1;
    router.dispatch(e);
    BOOST_TEST(take() == (WindowCalls { "key 30 m0" }), boost::test_tools::per_element());
    BOOST_TEST(capture.contains("WM_KEYDOWN 30"));

    // A key without a code, and any key release, are ignored.
    e.keysym = KT_X11::Keysym::kSpace;
    router.dispatch(e);
    e.type = WindowEventType::kKeyUp;
    e.keysym = KT_X11::Keysym::kCapitalA;
    router.dispatch(e);
    BOOST_TEST(take().empty());
}

BOOST_AUTO_TEST_CASE(key_codes_from_keysyms)
{
    namespace K = KT_X11::Keysym;
    const struct {
        unsigned long keysym;
        int32_t code;
    } cases[] = {
        { K::kDigit0, '0' }, { K::kDigit9, '9' }, { K::kCapitalA, 'A' }, { K::kCapitalZ, 'Z' },
        { K::kSmallA, 'A' }, { K::kSmallZ, 'Z' }, { K::kSpace, 0 }, { K::kReturn, 13 },
        { K::kKeypadEnter, 13 }, { K::kEscape, 27 }, { K::kLeft, 28 }, { K::kRight, 29 },
        { K::kUp, 30 }, { K::kDown, 31 }, { 0x002f, 0 }, // slash, just below the digits
        { 0x003a, 0 }, // colon, just above them
        { 0x0040, 0 }, // at sign, just below the capitals
        { 0x005b, 0 },
        // Typed values: the point, the signs and the keypad's digits.
        { K::kPeriod, '.' }, { K::kKeypadDecimal, '.' }, { K::kPlus, '+' }, { K::kKeypadAdd, '+' },
        { K::kMinus, '-' }, { K::kKeypadSubtract, '-' }, { K::kKeypad0, '0' }, { K::kKeypad9, '9' },
        { 0x002c, 0 }, // comma, between plus and minus
        { 0xffaf, 0 }, // keypad divide, just above the keypad's point
        { 0xffbe, 'g' }, { 0xffbf, 'c' }, { 0xffc0, 's' }, { 0xffc1, 'i' }, { 0xffc2, 'h' },
        { 0xffbd, 0 }, { 0xffc3, 0 }, // around F1 to F5
        { 0xff08, 0 }, { 0xffff, 0 }, // BackSpace, Delete
        { 0xffe1, 0 }, // Shift alone
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("keysym 0x" << std::hex << c.keysym)
        BOOST_TEST(KT_WindowEventRouter::keyCodeFromKeysym(c.keysym) == c.code);
    }
}

BOOST_FIXTURE_TEST_CASE(expose_copies_the_whole_root_view_rounded_outwards, WindowRouterFixture)
{
    viewMan.setRootBounds({ 0.5f, 1.25f, 100.2f, 50.5f });
    viewMan.mRepaintCountdown = 0;
    KT_X11::Event e;
    e.type = WindowEventType::kExpose;
    e.x = 40;
    e.y = 30;
    e.width = 2;
    e.height = 2;
    router.dispatch(e);
    // Right edge 100.7 -> 101, bottom 51.75 -> 52, from the floored corner (0, 1).
    BOOST_TEST(take() == (WindowCalls { "blit 0,1 101x51" }), boost::test_tools::per_element());
    BOOST_TEST(viewMan.mRepaintCountdown == 10);
}

BOOST_AUTO_TEST_CASE(without_a_view_manager_events_are_ignored)
{
    WindowCallLog log;
    RecordingTarget target(log);
    KT_WindowEventRouter router(nullptr, target);
    for (WindowEventType type :
        { WindowEventType::kButtonDown, WindowEventType::kButtonUp, WindowEventType::kMotion,
            WindowEventType::kWheel, WindowEventType::kKeyDown, WindowEventType::kExpose }) {
        KT_X11::Event e = buttonEvent(type, 1, 1, 1, 0, 1);
        e.keysym = KT_X11::Keysym::kEscape;
        router.dispatch(e);
    }
    BOOST_TEST(log.calls.empty());
    BOOST_TEST(!router.isMouseBusy());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(EditorWindowCursorsAndModifiers)

BOOST_AUTO_TEST_CASE(cursor_changes_follow_the_stored_type)
{
    using C = KT_X11::Cursor;
    const struct {
        int type;
        bool changes; // false: the pointer stays
        C shown;
    } steps[] = {
        { 1, false, C::kArrow }, // 0 -> 1: only the stored type
        { 0, false, C::kArrow }, // 1 -> 0
        { 5, true, C::kResizeHorizontal },
        { 5, false, C::kArrow }, // the same again
        { 6, true, C::kResizeVertical },
        { 4, true, C::kForbidden },
        { 0, true, C::kArrow },
    };
    KT_ViewCursorState state;
    BOOST_TEST(state.current() == kViewCursorArrow);
    for (const auto& step : steps) {
        BOOST_TEST_CONTEXT("type " << step.type)
        {
            const C* shown = state.change(KT_ViewCursorType(step.type));
            BOOST_TEST((shown != nullptr) == step.changes);
            if (shown != nullptr && step.changes)
                BOOST_TEST(int(*shown) == int(step.shown));
            BOOST_TEST(int(state.current()) == step.type);
        }
    }
    BOOST_TEST(int(*KT_ViewCursorState::getCursorHandle(kViewCursorResizeHorizontal))
        == int(C::kResizeHorizontal));
    BOOST_TEST(
        int(*KT_ViewCursorState::getCursorHandle(kViewCursorForbidden)) == int(C::kForbidden));
    for (int none : { 1, 2, 3, 7 })
        BOOST_TEST(KT_ViewCursorState::getCursorHandle(KT_ViewCursorType(none)) == nullptr);
}

BOOST_AUTO_TEST_CASE(cursor_type_without_a_shape_fails_unless_it_pairs_with_the_arrow)
{
    ZarnTest::LogCapture capture;
    KT_ViewCursorState state;
    state.change(kViewCursorResizeVertical);
    // 6 -> 1 is no arrow pair: type 1 has no cursor to show.
    BOOST_CHECK_EXCEPTION(state.change(KT_ViewCursorType(1)), const char*,
        [](const char* m) { return std::string(m).find("\"mHandle\"") != std::string::npos; });
    BOOST_TEST(capture.contains("\"mHandle\""));
    KT_ViewCursorState fresh;
    BOOST_CHECK_THROW(fresh.change(KT_ViewCursorType(2)), const char*);
}

BOOST_AUTO_TEST_CASE(modifier_bits_from_x_state)
{
    // X's key-and-button mask bits: Shift 1, Lock 2, Control 4, Mod1 8, Mod2 16, Mod4 64,
    // Button1 256, Button2 512, Button3 1024.
    const struct {
        unsigned state;
        unsigned bits;
    } cases[] = {
        { 0, 0 },
        { 1, 1 },
        { 2, 0 },
        { 4, 4 },
        { 8, 8 },
        { 16, 0 },
        { 64, 2 },
        { 256, 0 },
        { 512, 0 },
        { 1024, 2 },
        { 1024 | 64, 2 },
        { 1 | 4 | 8 | 1024, 15 },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("state " << c.state)
        BOOST_TEST(KT_X11::modifiersFromState(c.state) == c.bits);
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(EditorWindowCreation)

BOOST_AUTO_TEST_CASE(arguments_are_checked_in_order)
{
    ZarnTest::LogCapture capture;
    KT_ViewMan viewMan(nullptr);
    const struct {
        KT_ViewMan* viewMan;
        unsigned long parent;
        int width;
        int height;
        const char* message;
    } cases[] = {
        { nullptr, 0, 0, 0, "\"ViewMan != NULL\"" },
        { &viewMan, 0, 0, 0, "\"ptr != NULL\"" },
        { &viewMan, 42, 0, 0, "\"width > 0\"" },
        { &viewMan, 42, 10, 0, "\"height > 0\"" },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT(c.message)
        BOOST_CHECK_EXCEPTION(KT_WindowsWindow(c.width, c.height, c.viewMan, c.parent), const char*,
            [&](const char* m) { return std::string(m).find(c.message) != std::string::npos; });
    }
}

BOOST_AUTO_TEST_CASE(no_display_gives_no_window)
{
    // A display that cannot exist: the window is refused with a log line, nothing is thrown.
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":9731", 1);
    ZarnTest::LogCapture capture;
    KT_ViewMan viewMan(nullptr);
    std::unique_ptr<KT_WindowsWindow> window = KT_WindowsWindow::create(100, 50, &viewMan, 42);
    if (saved != nullptr)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
    BOOST_TEST(window == nullptr);
    BOOST_TEST(capture.contains("KT_X11: cannot open the X display"));
}

BOOST_AUTO_TEST_SUITE_END()
