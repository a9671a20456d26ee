// The editor view attached to a real window (under a virtual X server): a new GUI scale asks
// the host's frame for the new size, the host's window and ours take it; a text copied in the
// editor reaches another program through the desktop's clipboard, and back.

#include "tests/support/EditorParameterPath.h"
#include "tests/support/LookSwitchSupport.h"
#include "tests/vst3/Vst3TestHost.h"

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_VST3/KT_VST3_ViewInterface.h"
#include "Platform/X11/KT_X11Clipboard.h"
#include "tools/pluginhost/EditorHost.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

struct Vst3DisplayPresent {
    boost::test_tools::assertion_result operator()(boost::unit_test::test_unit_id) const
    {
        const char* display = std::getenv("DISPLAY");
        boost::test_tools::assertion_result result(display != nullptr && display[0] != 0);
        result.message() << "no X display (DISPLAY is not set)";
        return result;
    }
};

/** The plug-in's editor view attached to a host window on the virtual display, as a host
 *  holds it; removed and released in that order at the end. */
struct AttachedEditor {
    AttachedEditor()
    {
        std::string error;
        display = ZarnPluginHost::HostDisplay::open(error);
        BOOST_REQUIRE_MESSAGE(display != nullptr, error);
        view = instance.controller()->createView("editor");
        BOOST_REQUIRE(view != nullptr);
        embedded = std::make_unique<ZarnPluginHost::EmbeddedView>(view, *display, runLoop);
        BOOST_REQUIRE_MESSAGE(embedded->attach(error), error);
        viewMan = static_cast<KT_VST3_ViewInterface*>(view)->ownedViewMan();
        BOOST_REQUIRE(viewMan != nullptr);
    }
    ~AttachedEditor()
    {
        if (embedded != nullptr) {
            embedded->remove();
            embedded.reset();
        }
        if (view != nullptr)
            view->release();
    }
    AttachedEditor(const AttachedEditor&) = delete;
    AttachedEditor& operator=(const AttachedEditor&) = delete;

    std::unique_ptr<ZarnPluginHost::HostDisplay> display;
    ZarnPluginHost::RunLoop runLoop;
    Instance instance;
    IPlugView* view = nullptr;
    std::unique_ptr<ZarnPluginHost::EmbeddedView> embedded;
    KT_ViewMan* viewMan = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3ViewDisplay, *boost::unit_test::precondition(Vst3DisplayPresent()))

BOOST_FIXTURE_TEST_CASE(
    a_gui_scale_of_one_and_a_half_resizes_the_host_frame_and_our_window, AttachedEditor)
{
    {
        ZarnPluginHost::EmbeddedView& embedded = *this->embedded;
        const ZarnPluginHost::EditorFrame* frame = embedded.frame();
        BOOST_REQUIRE(frame != nullptr);
        // Attaching tells the host the editor's own size once.
        BOOST_REQUIRE_EQUAL(frame->resizeCount(), 1);
        const int width = frame->width();
        const int height = frame->height();
        BOOST_REQUIRE_EQUAL(viewMan->getGuiScale(), 1.f);

        viewMan->setGuiScale(1.5f);
        const int scaledWidth = ZarnLookSwitchTest::scaledSide(width, 1.5);
        const int scaledHeight = ZarnLookSwitchTest::scaledSide(height, 1.5);
        BOOST_CHECK_EQUAL(frame->resizeCount(), 2);
        BOOST_CHECK_EQUAL(frame->width(), scaledWidth);
        BOOST_CHECK_EQUAL(frame->height(), scaledHeight);
        ViewRect size {};
        BOOST_CHECK_EQUAL(view->getSize(&size), kResultOk);
        BOOST_CHECK_EQUAL(size.right - size.left, scaledWidth);
        BOOST_CHECK_EQUAL(size.bottom - size.top, scaledHeight);
        // What shows: the host's window and our child window at the new size.
        runLoop.run(0.1, display.get());
        ZarnPluginHost::Picture host;
        BOOST_REQUIRE(display->capture(embedded.window(), host));
        BOOST_CHECK_EQUAL(host.width, scaledWidth);
        BOOST_CHECK_EQUAL(host.height, scaledHeight);
        const std::vector<unsigned long> children = display->children(embedded.window());
        BOOST_REQUIRE_EQUAL(children.size(), 1u);
        ZarnPluginHost::Picture ours;
        BOOST_REQUIRE(display->capture(children.front(), ours));
        BOOST_CHECK_EQUAL(ours.width, scaledWidth);
        BOOST_CHECK_EQUAL(ours.height, scaledHeight);
    }
}

BOOST_FIXTURE_TEST_CASE(
    choosing_150_percent_on_the_look_switch_resizes_and_the_next_editor_keeps_it, AttachedEditor)
{
    {
        const ZarnPluginHost::EditorFrame* frame = embedded->frame();
        BOOST_REQUIRE(frame != nullptr);
        BOOST_REQUIRE_EQUAL(viewMan->getGuiScale(), 1.f);
        const int width = frame->width();
        const int height = frame->height();
        const std::string item = ZarnLookSwitchTest::addLookSwitchFor150(*viewMan);

        // A press on the switch opens its menu; the script chooses "150%" in it.
        const std::vector<int32_t> answers = ZarnLookSwitchTest::chooseOnLookSwitch(*viewMan, item);
        BOOST_REQUIRE_EQUAL(answers.size(), 1u);
        BOOST_TEST(answers.front() != 0);

        const int scaledWidth = ZarnLookSwitchTest::scaledSide(width, 1.5);
        const int scaledHeight = ZarnLookSwitchTest::scaledSide(height, 1.5);
        BOOST_TEST(viewMan->getGuiScale() == 1.5f);
        BOOST_TEST(ZarnLookSwitchTest::gscaleOf(*viewMan) == 5.f);
        BOOST_TEST(frame->resizeCount() == 2);
        BOOST_TEST(frame->width() == scaledWidth);
        BOOST_TEST(frame->height() == scaledHeight);
        runLoop.run(0.1, display.get());
        const std::vector<unsigned long> children = display->children(embedded->window());
        BOOST_REQUIRE_EQUAL(children.size(), 1u);
        ZarnPluginHost::Picture ours;
        BOOST_REQUIRE(display->capture(children.front(), ours));
        BOOST_TEST(ours.width == scaledWidth);
        BOOST_TEST(ours.height == scaledHeight);

        // The editor closes; the next one opens at 150 % and tells the host that size.
        embedded->remove();
        embedded.reset();
        view->release();
        view = instance.controller()->createView("editor");
        BOOST_REQUIRE(view != nullptr);
        embedded = std::make_unique<ZarnPluginHost::EmbeddedView>(view, *display, runLoop);
        std::string error;
        BOOST_REQUIRE_MESSAGE(embedded->attach(error), error);
        viewMan = static_cast<KT_VST3_ViewInterface*>(view)->ownedViewMan();
        BOOST_REQUIRE(viewMan != nullptr);
        BOOST_TEST(viewMan->getGuiScale() == 1.5f);
        BOOST_REQUIRE(embedded->frame() != nullptr);
        BOOST_TEST(embedded->frame()->width() == scaledWidth);
        BOOST_TEST(embedded->frame()->height() == scaledHeight);
    }
}

BOOST_FIXTURE_TEST_CASE(
    a_change_from_the_editor_formats_its_info_line_once_and_refreshes_by_the_flag, AttachedEditor)
{
    auto* editorView = static_cast<KT_VST3_ViewInterface*>(view);
    const int32_t index = ZarnEditorPath::firstFreeContinuous(*editorView);
    BOOST_REQUIRE(index >= 0);
    ZarnEditorPath::checkChangesFromEditor(*editorView, *viewMan, index, [&] {
        for (int i = 0; i < 20 && viewMan->isRefreshPending(); ++i)
            runLoop.run(0.05, display.get());
    });
}

BOOST_FIXTURE_TEST_CASE(a_text_goes_through_the_desktop_clipboard_both_ways, AttachedEditor)
{
    {
        // Several bytes per character: the text must arrive as UTF-8, whole.
        const std::string fromEditor = "VCF1 Freq \xC2\xBD \xE2\x86\x92 150 Hz";
        BOOST_REQUIRE(viewMan->copyTextToClipboard(fromEditor.c_str()));

        // Another program reads it while the host's run loop ticks the editor, which answers.
        std::string read;
        std::atomic<bool> readGood { false };
        bool otherOpened = false;
        std::thread other([&] {
            std::unique_ptr<KT_X11::Clipboard> clipboard = KT_X11::Clipboard::open();
            otherOpened = clipboard != nullptr;
            if (clipboard)
                readGood = clipboard->readText(read, 5000);
        });
        for (int i = 0; i < 100 && !readGood; ++i)
            runLoop.run(0.05, display.get());
        other.join();
        BOOST_REQUIRE(otherOpened);
        BOOST_CHECK(readGood);
        BOOST_CHECK_EQUAL(read, fromEditor);

        // The other way: the other program owns the clipboard and answers from its own thread.
        const std::string fromOther = "pasted \xE2\x9C\x93";
        std::unique_ptr<KT_X11::Clipboard> owner = KT_X11::Clipboard::open();
        BOOST_REQUIRE(owner != nullptr);
        BOOST_REQUIRE(owner->copyText(fromOther));
        std::atomic<bool> stop { false };
        std::thread serving([&] {
            while (!stop) {
                owner->serve();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const std::string pasted = viewMan->readTextFromClipboard();
        stop = true;
        serving.join();
        BOOST_CHECK_EQUAL(pasted, fromOther);
        // Taking the clipboard told the editor's connection it lost it: a new copy takes it back.
        owner->serve();
        BOOST_CHECK(viewMan->copyTextToClipboard("again"));
        for (int i = 0; i < 10 && owner->ownsClipboard(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            owner->serve();
        }
        BOOST_CHECK(!owner->ownsClipboard());
    }
}

BOOST_AUTO_TEST_SUITE_END()
