// The editor view as a host sees it before any window exists: which names make a view, its size
// before and after the host sizes it, the keys it hands the editor, the platform types, and how
// it refuses to attach when it could not run (no run loop, no display).

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_ViewInterface.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <string>

using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

struct ViewRectCase {
    const char* label;
    bool resize;
    ViewRect expected;
};

/** A frame that records resize requests and offers no run loop. */
class RecordingFrame : public HostObject<IPlugFrame> {
public:
    tresult resizeView(IPlugView*, ViewRect* size) override
    {
        ++resizes;
        if (size != nullptr)
            last = *size;
        return kResultOk;
    }
    int resizes = 0;
    ViewRect last {};
};

/** A frame that answers IRunLoop with a loop that takes every handler. */
class RunLoopFrame : public HostObject<IPlugFrame> {
public:
    class Loop : public HostObject<IRunLoop> {
    public:
        tresult registerEventHandler(IEventHandler*, FileDescriptor) override
        {
            ++events;
            return kResultOk;
        }
        tresult unregisterEventHandler(IEventHandler*) override
        {
            --events;
            return kResultOk;
        }
        tresult registerTimer(ITimerHandler*, TimerInterval) override
        {
            ++timers;
            return kResultOk;
        }
        tresult unregisterTimer(ITimerHandler*) override
        {
            --timers;
            return kResultOk;
        }
        int events = 0;
        int timers = 0;
    };
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (kIID_IRunLoop.matches(iid)) {
            loop.addRef();
            *object = &loop;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
    Loop loop;
};

bool sameRect(const ViewRect& a, const ViewRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3View)

BOOST_AUTO_TEST_CASE(names_that_make_a_view)
{
    Instance instance;
    IPlugView* editor = instance.controller()->createView("editor");
    BOOST_REQUIRE(editor != nullptr);
    // The processor keeps the view: every later call answers the same one.
    IPlugView* again = instance.controller()->createView("editor");
    IPlugView* capital = instance.controller()->createView("Editor");
    BOOST_CHECK(again == editor);
    BOOST_CHECK(capital == editor);
    for (const char* other : {"EDITOR", "editor ", "", "view"})
        BOOST_CHECK_MESSAGE(instance.controller()->createView(other) == nullptr, other);
    BOOST_CHECK(instance.controller()->createView(nullptr) == nullptr);
    // Each caller owns the reference it was handed; the processor keeps one of its own, so the
    // view outlives every host release until the instance goes.
    BOOST_CHECK_EQUAL(editor->release(), 3u);
    BOOST_CHECK_EQUAL(again->release(), 2u);
    BOOST_CHECK_EQUAL(capital->release(), 1u);
    IPlugView* later = instance.controller()->createView("editor");
    BOOST_CHECK(later == editor);
    BOOST_CHECK_EQUAL(later->release(), 1u);
}

BOOST_AUTO_TEST_CASE(a_view_the_host_still_holds_outlives_its_instance)
{
    IPlugView* view = nullptr;
    {
        Instance instance;
        view = instance.controller()->createView("editor");
        BOOST_REQUIRE(view != nullptr);
    }
    // Detached from its instance: it answers without reaching it, and cannot attach.
    ViewRect size {};
    BOOST_CHECK_EQUAL(view->getSize(&size), kResultOk);
    BOOST_CHECK_EQUAL(size.right, 1200);
    BOOST_CHECK_EQUAL(view->attached(reinterpret_cast<void*>(0x1234), "X11EmbedWindowID"),
        kResultFalse);
    BOOST_CHECK_EQUAL(view->release(), 0u);
}

BOOST_AUTO_TEST_CASE(size_before_attaching_and_after_the_host_sizes_it)
{
    Instance instance;
    IPlugView* view = instance.controller()->createView("editor");
    BOOST_REQUIRE(view != nullptr);
    const ViewRectCase cases[] = {
        {"before attached", false, {0, 0, 1200, 670}},
        {"after onSize", true, {10, 20, 810, 620}},
    };
    for (const ViewRectCase& c : cases) {
        if (c.resize) {
            ViewRect size = c.expected;
            BOOST_CHECK_EQUAL(view->onSize(&size), kResultOk);
        }
        ViewRect got {};
        BOOST_CHECK_EQUAL(view->getSize(&got), kResultOk);
        BOOST_CHECK_MESSAGE(sameRect(got, c.expected),
            c.label << ": " << got.left << " " << got.top << " " << got.right << " " << got.bottom);
    }
    BOOST_CHECK_EQUAL(view->getSize(nullptr), kInvalidArgument);
    view->release();
}

BOOST_AUTO_TEST_CASE(keys_the_editor_gets)
{
    struct KeyCase {
        int16_t keyCode;
        int32_t character;
    };
    const KeyCase cases[] = {
        {40, 'g'}, {41, 'c'}, {42, 's'}, {43, 'i'}, {44, 'h'}, // F1 to F5
        {7, 32}, {4, 13}, {6, 27}, // space, return, escape
        {11, 28}, {12, 30}, {13, 29}, {14, 31}, // arrows
        {128, '0'}, {133, '5'}, {137, '9'}, // the host's ASCII key codes
        {1, 0}, {45, 0}, {70, 0}, // without a character
    };
    for (const KeyCase& c : cases)
        BOOST_CHECK_MESSAGE(KT_VST3_ViewInterface::characterForKey(c.keyCode) == c.character,
            "key code " << c.keyCode);
    // Host modifier flags: shift 1, alternate 2, command 4, control 8.
    BOOST_CHECK_EQUAL(KT_VST3_ViewInterface::modifiersForKey(1), 1u);
    BOOST_CHECK_EQUAL(KT_VST3_ViewInterface::modifiersForKey(8), 2u);
    BOOST_CHECK_EQUAL(KT_VST3_ViewInterface::modifiersForKey(2), 4u);
    BOOST_CHECK_EQUAL(KT_VST3_ViewInterface::modifiersForKey(4), 8u);
    BOOST_CHECK_EQUAL(KT_VST3_ViewInterface::modifiersForKey(15), 15u);
}

BOOST_AUTO_TEST_CASE(platform_types)
{
    Instance instance;
    IPlugView* view = instance.controller()->createView("editor");
    BOOST_REQUIRE(view != nullptr);
    BOOST_CHECK_EQUAL(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    for (const char* other : {"HWND", "NSView", "x11embedwindowid", ""})
        BOOST_CHECK_MESSAGE(view->isPlatformTypeSupported(other) == kResultFalse, other);
    BOOST_CHECK_EQUAL(view->isPlatformTypeSupported(nullptr), kResultFalse);
    view->release();
}

BOOST_AUTO_TEST_CASE(attaching_without_a_run_loop_is_refused)
{
    Instance instance;
    IPlugView* view = instance.controller()->createView("editor");
    BOOST_REQUIRE(view != nullptr);
    RecordingFrame frame;
    BOOST_CHECK_EQUAL(view->setFrame(&frame), kResultOk);
    BOOST_CHECK_EQUAL(frame.refs(), 2);
    BOOST_CHECK_EQUAL(view->attached(reinterpret_cast<void*>(0x1234), "X11EmbedWindowID"),
        kResultFalse);
    BOOST_CHECK(pluginLogText().find("offers no run loop") != std::string::npos);
    BOOST_CHECK_EQUAL(frame.resizes, 0);
    BOOST_CHECK_EQUAL(view->removed(), kResultOk);
    BOOST_CHECK_EQUAL(view->setFrame(nullptr), kResultOk);
    BOOST_CHECK_EQUAL(frame.refs(), 1);
    view->release();
}

BOOST_AUTO_TEST_CASE(attaching_without_a_display_leaves_nothing_behind)
{
    // A display that cannot exist: the window cannot open, and the view says so.
    const char* saved = std::getenv("DISPLAY");
    const std::string restore = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":65000", 1);
    {
        Instance instance;
        IPlugView* view = instance.controller()->createView("editor");
        BOOST_REQUIRE(view != nullptr);
        RunLoopFrame frame;
        view->setFrame(&frame);
        for (int i = 0; i < 2; ++i) {
            BOOST_CHECK_EQUAL(view->attached(reinterpret_cast<void*>(0x1234), "X11EmbedWindowID"),
                kResultFalse);
            BOOST_CHECK_EQUAL(frame.loop.events, 0);
            BOOST_CHECK_EQUAL(frame.loop.timers, 0);
            BOOST_CHECK_EQUAL(frame.loop.refs(), 1);
            ViewRect size {};
            view->getSize(&size);
            BOOST_CHECK(sameRect(size, ViewRect {0, 0, 1200, 670}));
        }
        BOOST_CHECK(pluginLogText().find("no editor window") != std::string::npos);
        view->setFrame(nullptr);
        view->release();
    }
    if (saved != nullptr)
        setenv("DISPLAY", restore.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

BOOST_AUTO_TEST_SUITE_END()
