// The VST2 editor as a host drives it: its rectangle before it opens, the editor embedded in a
// window of the host's (under a virtual X server), host keys, the window size negotiation with
// and without a host that resizes, parameter changes from another thread that only mark until
// the next idle tick, and opening and closing again and again.
//
// The editor is reached through the plug-in object the effect record points to; its controls
// are read through the view manager's control tree. The cases that need an X display skip
// without one; CTest runs them under xvfb-run (vst2/editor-display).

#include "tests/presets/PresetFileFixtures.h"
#include "tests/support/EditorParameterPath.h"
#include "tests/support/LookSwitchSupport.h"
#include "tests/support/RealTimeProbe.h"
#include "tests/vst2/VstTestHost.h"

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KT_VST/KT_VST_Editor.h"
#include "KT_VST/KT_VST_View_Interface.h"
#include "KT_VST/KT_VST_base.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tools/pluginhost/EditorHost.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

/** The wheel as hosts send it: a vendor-specific call. */
constexpr int32_t kWheelVendor = KT_Vst::fourCharacters('s', 't', 'C', 'A');
constexpr intptr_t kWheelCall = KT_Vst::fourCharacters('W', 'h', 'e', 'e');

/** A control keeps a continuous value to 0.01, and a state text keeps no more. */
constexpr float kShownStep = 0.011f;

KT_VST_base& pluginOf(Vst2Test::Instance& instance)
{
    auto* effect = static_cast<KT_VstEffect*>(instance.effect()->object);
    return *static_cast<KT_VST_base*>(effect);
}

KT_VST_Editor& editorOf(Vst2Test::Instance& instance)
{
    KT_VST_Editor* editor = pluginOf(instance).getEditor();
    BOOST_REQUIRE(editor != nullptr);
    return *editor;
}

/** How often a substring occurs in a text. */
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

/** Skips the display cases where no X display is named. */
struct HasXDisplay {
    boost::test_tools::assertion_result operator()(boost::unit_test::test_unit_id) const
    {
        const char* display = std::getenv("DISPLAY");
        boost::test_tools::assertion_result result(display != nullptr && display[0] != 0);
        result.message() << "no X display (DISPLAY is not set)";
        return result;
    }
};

/** A control whose port 0 follows a parameter, and that parameter's record. */
struct BoundControl {
    KT_ViewControl* control = nullptr;
    const ::ParameterInfo* record = nullptr;
};

/** Every control of the tree under (and after) `node` whose port 0 is bound. */
void collectBound(KT_Tree* node, std::vector<BoundControl>& found)
{
    for (; node != nullptr; node = node->getNextSibling()) {
        auto* object = static_cast<KT_GuiObject*>(node);
        if ((object->getObjectFlags() & kObjControl) != 0) {
            auto* control = static_cast<KT_ViewControl*>(object);
            if (control->getNumPorts() > 0)
                if (const ::ParameterInfo* record = control->getParamInfo(0))
                    found.push_back({ control, record });
        }
        collectBound(node->getFirstChild(), found);
    }
}

/**
 * One instance and a window of the host's that its editor opens in; the editor's idle calls
 * come from this thread, as from a host's UI thread.
 */
struct EditorHostWindow {
    Vst2Test::Instance instance;
    std::unique_ptr<ZarnPluginHost::HostDisplay> display;
    unsigned long window = 0;

    EditorHostWindow()
    {
        std::string error;
        display = ZarnPluginHost::HostDisplay::open(error);
        BOOST_REQUIRE_MESSAGE(display != nullptr, error);
        window = display->createWindow(KT_VST_Editor::kDefaultWidth, KT_VST_Editor::kDefaultHeight,
            ZarnPluginHost::EmbeddedView::kBackground);
        BOOST_REQUIRE(window != 0);
    }
    ~EditorHostWindow()
    {
        instance.dispatch(KT_Vst::kEffEditClose);
        display->destroyWindow(window);
    }

    KT_VST_Editor& editor() { return editorOf(instance); }
    bool open()
    {
        return instance.dispatch(KT_Vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 1;
    }
    /** Idle calls until the editor ticked `count` more times (2 s at most). */
    void ticks(int count)
    {
        const int64_t target = editor().getTicks() + count;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (editor().getTicks() < target && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            instance.dispatch(KT_Vst::kEffEditIdle);
            display->drain();
        }
        BOOST_TEST(editor().getTicks() >= target);
    }
    /** The size our window was given (0 x 0 without one). */
    std::pair<int, int> childSize()
    {
        const KT_WindowsWindow* ours = editor().getWindow();
        return ours != nullptr ? std::pair<int, int>(ours->width(), ours->height())
                               : std::pair<int, int>(0, 0);
    }
    /** Controls bound to a continuous automatable parameter with a linear value curve. */
    std::vector<BoundControl> followers()
    {
        std::vector<BoundControl> found;
        KT_ViewMan* viewMan = editor().getViewMan();
        BOOST_REQUIRE(viewMan != nullptr);
        collectBound(viewMan->getRootControl(), found);
        std::vector<BoundControl> usable;
        for (const BoundControl& b : found) {
            const float curve = b.record->reserved0;
            const bool linear = curve == 0.f || curve == 0.5f || std::fabs(curve) == 1.f;
            if ((b.record->type & 0xFF) == KT_PARAM_CONTINUOUS
                && (b.record->flags & KT_PF_Automatable) != 0 && b.record->hostIndex >= 0
                && b.record->maxValue - b.record->minValue >= 1.f && linear)
                usable.push_back(b);
        }
        return usable;
    }
};

/** The open editor's "Presets" list. */
ModulePresetList& presetsOf(EditorHostWindow& host)
{
    KT_VST_View_Interface* view = host.editor().getViewInterface();
    BOOST_REQUIRE(view != nullptr);
    ModulePresetList* list = view->findModulePresetList("Presets");
    BOOST_REQUIRE(list != nullptr);
    return *list;
}

/** Writes `bytes` as the preset `name` (".vzp") into the user preset folder and loads it through
 *  the open editor's list, as a click in its browser does. */
void loadPreset(EditorHostWindow& host, const std::string& name, const std::string& bytes)
{
    PresetFolder* folder = presetsOf(host).getRootFolder()->findFolderByPath(path("\\User"), false);
    BOOST_REQUIRE(folder != nullptr);
    BOOST_REQUIRE(folder->asFileFolder() != nullptr);
    const std::filesystem::path directory = folder->asFileFolder()->getDirectory();
    std::filesystem::create_directories(directory);
    PresetFileFixtures::writeWhole(directory / (name + ".vzp"), bytes);
    // The editor opened again makes a list that finds the new file.
    host.instance.dispatch(KT_Vst::kEffEditClose);
    BOOST_REQUIRE(host.open());
    ModulePresetList& list = presetsOf(host);
    folder = list.getRootFolder()->findFolderByPath(path("\\User"), false);
    BOOST_REQUIRE(folder != nullptr);
    list.selectFolder(folder, true);
    list.updatePresetList(folder, true);
    PresetListItem* item = nullptr;
    for (size_t i = 0; i < list.getPresetCount(); ++i)
        if (list.getPreset(i)->getName() == name && list.getPreset(i)->getSuffix() == ".vzp")
            item = list.getPreset(i);
    BOOST_REQUIRE(item != nullptr);
    list.selectPreset(item);
    BOOST_TEST(list.getCurrentPresetName() == name);
}

/** The open editor's current preset is `name` from its ".vzp" file. */
void showsPreset(EditorHostWindow& host, const std::string& name)
{
    ModulePresetList& list = presetsOf(host);
    BOOST_TEST(list.getCurrentPresetName() == name);
    BOOST_TEST(list.getCurrentPresetSuffix() == ".vzp");
}

/** An open editor in a host window whose host can size it and agrees, at GUI scale 1, with the
 *  size it opened at. */
struct ResizableEditorWindow {
    ResizableEditorWindow()
    {
        Vst2Test::host().canSizeWindow = 1;
        Vst2Test::host().sizeWindowAnswer = 1;
        BOOST_REQUIRE(host.open());
        const KT_Vst::Rect opened = host.editor().getRectangle();
        width = opened.right - opened.left;
        height = opened.bottom - opened.top;
        viewMan = host.editor().getViewMan();
        BOOST_REQUIRE(viewMan != nullptr);
        BOOST_REQUIRE_EQUAL(viewMan->getGuiScale(), 1.f);
    }

    EditorHostWindow host;
    int width = 0;
    int height = 0;
    KT_ViewMan* viewMan = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Editor)

BOOST_AUTO_TEST_CASE(the_record_has_an_editor_that_answers_its_size_before_it_opens)
{
    Vst2Test::Instance instance;
    BOOST_TEST((instance.effect()->flags & KT_Vst::kFlagHasEditor) != 0);
    KT_Vst::Rect* rect = nullptr;
    BOOST_TEST(instance.dispatch(KT_Vst::kEffEditGetRect, 0, 0, &rect) == 1);
    BOOST_REQUIRE(rect != nullptr);
    BOOST_TEST(rect->top == 0);
    BOOST_TEST(rect->left == 0);
    BOOST_TEST(rect->bottom == 670);
    BOOST_TEST(rect->right == 1200);
    BOOST_TEST(
        Vst2Test::pluginLogText().find("KT_VST_Editor::getRect 1200 x 670") != std::string::npos);
    // Idle, keys and close before any open reach no editor.
    instance.dispatch(KT_Vst::kEffEditIdle);
    BOOST_TEST(instance.dispatch(KT_Vst::kEffEditKeyDown, 'a', 0) == 0);
    BOOST_TEST(
        instance.dispatch(KT_Vst::kEffVendorSpecific, kWheelVendor, kWheelCall, nullptr, 1.f) == 0);
    instance.dispatch(KT_Vst::kEffEditClose);
    BOOST_TEST(!editorOf(instance).isOpen());
}

BOOST_AUTO_TEST_CASE(an_editor_without_a_window_undoes_everything_and_answers_no)
{
    // A display that cannot exist: the window is refused after the view manager was built.
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":9731", 1);
    Vst2Test::Instance instance;
    const size_t logged = Vst2Test::pluginLogText().size();
    const intptr_t answer = instance.dispatch(
        KT_Vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x400001)));
    if (saved != nullptr)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
    BOOST_TEST(answer == 0);
    KT_VST_Editor& editor = editorOf(instance);
    BOOST_TEST(!editor.isOpen());
    BOOST_TEST(editor.getViewMan() == nullptr);
    BOOST_TEST(editor.getViewInterface() == nullptr);
    BOOST_TEST(editor.getWindow() == nullptr);
    const std::string log = Vst2Test::pluginLogText().substr(logged);
    BOOST_TEST(log.find("KT_VST_Editor::open: no editor window") != std::string::npos);
    BOOST_TEST(
        log.find("Complete: KT_VST_View_Interface::~KT_VST_View_Interface") != std::string::npos);
    // A host's null window is refused before anything is built.
    BOOST_TEST(instance.dispatch(KT_Vst::kEffEditOpen, 0, 0, nullptr) == 0);
    // Marks from the host's threads find no editor and do no harm.
    instance.set(0, 0.25f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(Vst2EditorDisplay, *boost::unit_test::precondition(HasXDisplay()))

BOOST_AUTO_TEST_CASE(the_editor_shows_in_a_child_window_of_the_host_window)
{
    EditorHostWindow host;
    BOOST_REQUIRE(host.open());
    KT_VST_Editor& editor = host.editor();
    BOOST_TEST(editor.isOpen());
    const std::vector<unsigned long> children = host.display->children(host.window);
    BOOST_REQUIRE(children.size() == 1);
    BOOST_TEST(children[0] == reinterpret_cast<uintptr_t>(editor.getWindowHandle()));
    // The rectangle is the view manager's size now, whatever the host lent.
    KT_Vst::Rect* rect = nullptr;
    BOOST_TEST(host.instance.dispatch(KT_Vst::kEffEditGetRect, 0, 0, &rect) == 1);
    BOOST_REQUIRE(rect != nullptr);
    const KT_ViewMan* viewMan = editor.getViewMan();
    BOOST_REQUIRE(viewMan != nullptr);
    // The header's version, as the VST3 editor shows it.
    BOOST_TEST(viewMan->getVersionText() == Zarn_Version::kText);
    const KT_Rect bounds = viewMan->getRootViewBounds();
    BOOST_TEST(rect->right - rect->left == int(bounds.w * viewMan->getScale()));
    BOOST_TEST(rect->bottom - rect->top == int(bounds.h * viewMan->getScale()));

    host.ticks(4);
    ZarnPluginHost::Picture picture;
    BOOST_REQUIRE(host.display->capture(host.window, picture));
    const ZarnPluginHost::PictureSpread spread
        = ZarnPluginHost::measureSpread(picture, 0, 0, picture.width, picture.height);
    BOOST_TEST(spread.commonColour != ZarnPluginHost::EmbeddedView::kBackground);
    // Text and controls: many shades, not a flat fill.
    BOOST_TEST(spread.distinct >= 16);
    BOOST_TEST(spread.fraction() > 0.01);

    const std::string log = Vst2Test::pluginLogText();
    for (const char* line : { "KT_VST_Editor::open", "Before ViewMan->initialize()",
             "After ViewMan->initialize()", "NEW WINDOW", "created.", "/ KT_VST_Editor::open" })
        BOOST_TEST(log.find(line) != std::string::npos, line);

    host.instance.dispatch(KT_Vst::kEffEditClose);
    BOOST_TEST(!editor.isOpen());
    host.display->sync();
    BOOST_TEST(host.display->children(host.window).empty());
    BOOST_TEST(Vst2Test::pluginLogText().find("closed editor.") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(host_keys_reach_the_view_manager_as_its_key_codes_and_the_wheel_too)
{
    struct KeyCase {
        const char* what;
        int32_t character;
        int32_t virtualKey;
        /** The code the view manager gets; 0: none, and the key is not taken. */
        int32_t code;
    };
    const KeyCase cases[] = {
        { "delete", 0, 22, 8 },
        { "space is not the editor's", ' ', 7, 0 },
        { "F1", 0, 40, 'g' },
        { "F5", 0, 44, 'h' },
        { "return", 13, 4, 13 },
        { "arrow up", 0, 12, 30 },
        { "arrow right", 0, 13, 29 },
        { "a virtual key without a code", 0, 45, 0 },
        { "a plain character", 'x', 0, 'x' },
        { "a character key past the table", 'q', 58, 'q' },
    };
    EditorHostWindow host;
    BOOST_REQUIRE(host.open());
    KT_ViewMan* viewMan = host.editor().getViewMan();
    BOOST_REQUIRE(viewMan != nullptr);
    for (const KeyCase& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            // A known key first, so that a key that is not handed on leaves it in place.
            host.instance.dispatch(KT_Vst::kEffEditKeyDown, 'Z', 0);
            BOOST_REQUIRE(viewMan->eventRouter().lastKeyCode() == 'Z');
            const size_t logged = Vst2Test::pluginLogText().size();
            const intptr_t answer
                = host.instance.dispatch(KT_Vst::kEffEditKeyDown, c.character, c.virtualKey);
            const std::string log = Vst2Test::pluginLogText().substr(logged);
            if (c.code == 0) {
                BOOST_TEST(answer == 0);
                BOOST_TEST(viewMan->eventRouter().lastKeyCode() == 'Z');
                BOOST_TEST(log.find("k-vz plugin doesn't use key") != std::string::npos);
            } else {
                BOOST_TEST(viewMan->eventRouter().lastKeyCode() == c.code);
                BOOST_TEST(log.find("KT_VST_Editor::handleKeyEvent " + std::to_string(c.code))
                    != std::string::npos);
                // The answer says what the view manager did with it.
                BOOST_TEST(answer == (log.find("key handled by k-vz plugin") != std::string::npos));
            }
            BOOST_TEST(
                host.instance.dispatch(KT_Vst::kEffEditKeyUp, c.character, c.virtualKey) == 0);
        }
    }
    // The wheel reaches the open editor; another vendor's call does not.
    BOOST_TEST(
        host.instance.dispatch(KT_Vst::kEffVendorSpecific, kWheelVendor, kWheelCall, nullptr, -1.f)
        == 1);
    BOOST_TEST(host.instance.dispatch(
                   KT_Vst::kEffVendorSpecific, kWheelVendor + 1, kWheelCall, nullptr, -1.f)
        == 0);
}

BOOST_AUTO_TEST_CASE(the_window_size_is_asked_of_a_host_that_can_resize_and_ours_follows)
{
    struct SizeCase {
        const char* what;
        intptr_t canSizeWindow;
        intptr_t answer;
        bool ourWindowFollows;
    };
    const SizeCase cases[] = {
        { "host without sizeWindow: only our window", 0, 1, true },
        { "host that resizes", 1, 1, true },
        { "host that refuses", 1, 0, false },
    };
    for (const SizeCase& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            EditorHostWindow host;
            Vst2Test::host().canSizeWindow = c.canSizeWindow;
            Vst2Test::host().sizeWindowAnswer = c.answer;
            BOOST_REQUIRE(host.open());
            const KT_Vst::Rect opened = host.editor().getRectangle();
            const int width = opened.right - opened.left;
            const int height = opened.bottom - opened.top;
            // Opening tells the host the editor's size once.
            const int32_t atOpen = c.canSizeWindow == 1 ? 1 : 0;
            BOOST_TEST(Vst2Test::host().sizeWindowCalls == atOpen);
            if (atOpen == 1) {
                BOOST_TEST(Vst2Test::host().sizeWindowWidth == width);
                BOOST_TEST(Vst2Test::host().sizeWindowHeight == height);
            }
            BOOST_TEST((host.childSize() == std::pair<int, int>(width, height)));

            // The editor asks for a new size.
            const int newWidth = width - 100;
            const int newHeight = height - 50;
            host.editor().getViewInterface()->resizeView(newWidth, newHeight);
            BOOST_TEST(Vst2Test::host().sizeWindowCalls == 2 * atOpen);
            if (atOpen == 1) {
                BOOST_TEST(Vst2Test::host().sizeWindowWidth == newWidth);
                BOOST_TEST(Vst2Test::host().sizeWindowHeight == newHeight);
            }
            KT_Vst::Rect* rect = nullptr;
            host.instance.dispatch(KT_Vst::kEffEditGetRect, 0, 0, &rect);
            BOOST_REQUIRE(rect != nullptr);
            BOOST_TEST(rect->right == opened.left + newWidth);
            BOOST_TEST(rect->bottom == opened.top + newHeight);
            const std::pair<int, int> expected = c.ourWindowFollows
                ? std::pair<int, int>(newWidth, newHeight)
                : std::pair<int, int>(width, height);
            BOOST_TEST((host.childSize() == expected));
        }
    }
}

BOOST_FIXTURE_TEST_CASE(
    a_gui_scale_of_one_and_a_half_asks_the_host_and_our_window_follows, ResizableEditorWindow)
{
    const int32_t callsBefore = Vst2Test::host().sizeWindowCalls;

    viewMan->setGuiScale(1.5f);
    const int scaledWidth = ZarnLookSwitchTest::scaledSide(width, 1.5);
    const int scaledHeight = ZarnLookSwitchTest::scaledSide(height, 1.5);
    BOOST_TEST(Vst2Test::host().sizeWindowCalls == callsBefore + 1);
    BOOST_TEST(Vst2Test::host().sizeWindowWidth == scaledWidth);
    BOOST_TEST(Vst2Test::host().sizeWindowHeight == scaledHeight);
    BOOST_TEST((host.childSize() == std::pair<int, int>(scaledWidth, scaledHeight)));
    KT_Vst::Rect* rect = nullptr;
    host.instance.dispatch(KT_Vst::kEffEditGetRect, 0, 0, &rect);
    BOOST_REQUIRE(rect != nullptr);
    BOOST_TEST(rect->right - rect->left == scaledWidth);
    BOOST_TEST(rect->bottom - rect->top == scaledHeight);
    // The editor keeps drawing at the new size.
    host.ticks(2);
}

BOOST_FIXTURE_TEST_CASE(
    choosing_150_percent_on_the_look_switch_resizes_and_reopening_keeps_it, ResizableEditorWindow)
{
    const std::string item = ZarnLookSwitchTest::addLookSwitchFor150(*viewMan);
    const int32_t callsBefore = Vst2Test::host().sizeWindowCalls;

    // A press on the switch opens its menu; the script chooses "150%" in it.
    const std::vector<int32_t> answers = ZarnLookSwitchTest::chooseOnLookSwitch(*viewMan, item);
    BOOST_REQUIRE_EQUAL(answers.size(), 1u);
    BOOST_TEST(answers.front() != 0);

    const int scaledWidth = ZarnLookSwitchTest::scaledSide(width, 1.5);
    const int scaledHeight = ZarnLookSwitchTest::scaledSide(height, 1.5);
    BOOST_TEST(viewMan->getGuiScale() == 1.5f);
    BOOST_TEST(ZarnLookSwitchTest::gscaleOf(*viewMan) == 5.f);
    BOOST_TEST(Vst2Test::host().sizeWindowCalls == callsBefore + 1);
    BOOST_TEST(Vst2Test::host().sizeWindowWidth == scaledWidth);
    BOOST_TEST(Vst2Test::host().sizeWindowHeight == scaledHeight);
    BOOST_TEST((host.childSize() == std::pair<int, int>(scaledWidth, scaledHeight)));
    host.ticks(2);

    // Closed and opened again: the editor comes back at 150 % and tells the host so.
    host.instance.dispatch(KT_Vst::kEffEditClose);
    const int32_t callsAtClose = Vst2Test::host().sizeWindowCalls;
    BOOST_REQUIRE(host.open());
    KT_ViewMan* reopened = host.editor().getViewMan();
    BOOST_REQUIRE(reopened != nullptr);
    BOOST_TEST(reopened->getGuiScale() == 1.5f);
    const KT_Vst::Rect again = host.editor().getRectangle();
    BOOST_TEST(again.right - again.left == scaledWidth);
    BOOST_TEST(again.bottom - again.top == scaledHeight);
    BOOST_TEST(Vst2Test::host().sizeWindowCalls == callsAtClose + 1);
    BOOST_TEST(Vst2Test::host().sizeWindowWidth == scaledWidth);
    BOOST_TEST(Vst2Test::host().sizeWindowHeight == scaledHeight);
    BOOST_TEST((host.childSize() == std::pair<int, int>(scaledWidth, scaledHeight)));
}

BOOST_AUTO_TEST_CASE(host_threads_only_mark_and_the_next_tick_shows_the_value)
{
    EditorHostWindow host;
    BOOST_REQUIRE(host.open());
    host.ticks(2);
    const std::vector<BoundControl> followers = host.followers();
    BOOST_REQUIRE(!followers.empty());
    const BoundControl target = followers.front();
    KT_AudioMan* engine = pluginOf(host.instance).getAudioMan();
    const int32_t index = target.record->ParamID;
    const int32_t published = target.record->hostIndex;
    const float before = target.control->getValue(0);
    BOOST_TEST(std::fabs(before - engine->getParameterValue(index, false)) <= kShownStep);

    // The host's automation thread: the value reaches the engine, the control waits for the
    // tick. The call allocates nothing, touches no file and takes no lock.
    const float normalized = host.instance.get(published) < 0.5f ? 0.8f : 0.2f;
    bool clean = false;
    std::string report;
    std::thread automation([&] {
        ZarnTest::RealTimeProbe probe;
        host.instance.set(published, normalized);
        clean = probe.clean();
        report = probe.report();
    });
    automation.join();
    BOOST_TEST(clean, report);
    const float after = engine->getParameterValue(index, false);
    BOOST_TEST(after != before);
    BOOST_TEST(target.control->getValue(0) == before);
    host.ticks(1);
    BOOST_TEST(std::fabs(target.control->getValue(0) - after) <= kShownStep);
    // A value from the host is not told back to the host.
    BOOST_TEST(Vst2Test::host().automateCalls == 0);

    // A state chunk from another thread brings every control to the state's values.
    const std::string chunk = host.instance.chunk();
    host.instance.set(published, normalized < 0.5f ? 0.9f : 0.1f);
    host.ticks(1);
    BOOST_TEST(target.control->getValue(0) != after);
    std::thread loader([&] { host.instance.setChunk(chunk); });
    loader.join();
    host.ticks(1);
    BOOST_TEST(std::fabs(engine->getParameterValue(index, false) - after) <= kShownStep);
    BOOST_TEST(std::fabs(target.control->getValue(0) - after) <= kShownStep);
}

BOOST_AUTO_TEST_CASE(a_control_gesture_reaches_the_engine_and_the_host_as_automation)
{
    EditorHostWindow host;
    BOOST_REQUIRE(host.open());
    host.ticks(1);
    const std::vector<BoundControl> followers = host.followers();
    BOOST_REQUIRE(!followers.empty());
    const BoundControl target = followers.front();
    const int32_t index = target.record->ParamID;
    const float low = target.record->minValue;
    const float high = target.record->maxValue;
    const float value = low + 0.25f * (high - low);
    KT_VST_View_Interface* view = host.editor().getViewInterface();
    BOOST_REQUIRE(view != nullptr);
    view->setParameterEditState(index, true);
    view->setParameterFromEditor(index, &value);
    view->setParameterEditState(index, false);
    KT_AudioMan* engine = pluginOf(host.instance).getAudioMan();
    BOOST_TEST(std::fabs(engine->getParameterValue(index, false) - value) <= kShownStep);
    BOOST_TEST(Vst2Test::host().beginEdits == 1);
    BOOST_TEST(Vst2Test::host().automateCalls == 1);
    BOOST_TEST(Vst2Test::host().endEdits == 1);
    BOOST_TEST(Vst2Test::host().automateIndex == target.record->hostIndex);
    BOOST_TEST(Vst2Test::host().automateValue == host.instance.get(target.record->hostIndex),
        boost::test_tools::tolerance(1e-6f));
}

BOOST_AUTO_TEST_CASE(a_change_from_the_editor_formats_its_info_line_once_and_refreshes_by_the_flag)
{
    EditorHostWindow host;
    BOOST_REQUIRE(host.open());
    host.ticks(1);
    KT_VST_View_Interface* view = host.editor().getViewInterface();
    KT_ViewMan* viewMan = host.editor().getViewMan();
    BOOST_REQUIRE(view != nullptr);
    BOOST_REQUIRE(viewMan != nullptr);
    const int32_t index = ZarnEditorPath::firstFreeContinuous(*view);
    BOOST_REQUIRE(index >= 0);
    ZarnEditorPath::checkChangesFromEditor(*view, *viewMan, index, [&] {
        for (int i = 0; i < 5 && viewMan->isRefreshPending(); ++i)
            host.ticks(1);
    });
}

// A host that saves the bank chunk with its project (and one that only closes the editor): the
// editor opened on the reloaded instance names the preset file the state was loaded from, also
// when the name is too long for the host and the chunk's name line carries it cut, and when the
// name line holds the file's name.
BOOST_AUTO_TEST_CASE(a_preset_loaded_in_the_editor_is_named_again_after_the_project_reloads)
{
    const std::string names[] = { "Ardour Bright", "Ardour Bright Wide Stereo Pad" };
    std::string preset;
    {
        Vst2Test::Instance source;
        for (int32_t i = 0; i < source.effect()->numParams; i += 7)
            source.set(i, source.get(i) > 0.5f ? 0.1f : 0.9f);
        preset = source.chunk(true);
    }
    for (const std::string& name : names) {
        BOOST_TEST_CONTEXT(name)
        {
            std::string project;
            std::vector<float> values;
            {
                EditorHostWindow first;
                const std::vector<float> fresh = Vst2Test::publishedValues(first.instance);
                BOOST_REQUIRE(first.open());
                loadPreset(first, name, preset);
                values = Vst2Test::publishedValues(first.instance);
                BOOST_TEST(values != fresh); // the preset did carry a change
                // The editor closed and opened again on the same instance.
                first.instance.dispatch(KT_Vst::kEffEditClose);
                BOOST_REQUIRE(first.open());
                showsPreset(first, name);
                project = first.instance.chunk();
            }
            // The chunk as saved, and with the name line a VST3 state has: the file's name.
            const std::string fileLine
                = "#pgm=" + name + ".vzp" + project.substr(project.find('\n'));
            for (const std::string& saved : { project, fileLine }) {
                BOOST_TEST_CONTEXT(saved.substr(0, saved.find('\n')))
                {
                    EditorHostWindow reloaded;
                    BOOST_TEST(reloaded.instance.setChunk(saved) == 1);
                    BOOST_REQUIRE(reloaded.open());
                    showsPreset(reloaded, name);
                    BOOST_TEST(Vst2Test::publishedValues(reloaded.instance) == values,
                        boost::test_tools::per_element());
                }
                BOOST_TEST_CONTEXT("set while the editor is open: " << saved.substr(0, 5))
                {
                    // A host that reloads the project (or undoes) with the editor showing: the
                    // list names the state's preset at the editor's next tick.
                    EditorHostWindow open;
                    BOOST_REQUIRE(open.open());
                    open.ticks(1);
                    BOOST_TEST(presetsOf(open).getCurrentPresetName() != name);
                    BOOST_TEST(open.instance.setChunk(saved) == 1);
                    open.ticks(1);
                    showsPreset(open, name);
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_editor_opens_and_closes_again_and_again_while_a_host_thread_automates)
{
    EditorHostWindow host;
    const int32_t count = host.instance.effect()->numParams;
    // The continuous parameters: automation of those changes values, not the instrument's make.
    std::vector<int32_t> automated;
    KT_AudioMan* engine = pluginOf(host.instance).getAudioMan();
    for (int32_t i = 0; i < count; ++i)
        if (const ::ParameterInfo* record = engine->getParameterInfo(i, true))
            if ((record->type & 0xFF) == KT_PARAM_CONTINUOUS)
                automated.push_back(i);
    BOOST_REQUIRE(!automated.empty());
    std::atomic<bool> stop { false };
    // Automation from the host's thread the whole time, also while the editor opens and closes.
    std::thread automation([&] {
        for (size_t k = 0; !stop.load(); ++k)
            host.instance.set(automated[k % automated.size()], float(k % 17) / 16.f);
    });
    for (int cycle = 1; cycle <= 3; ++cycle) {
        BOOST_TEST_CONTEXT("cycle " << cycle)
        {
            BOOST_REQUIRE(host.open());
            host.ticks(3);
            BOOST_TEST(host.display->children(host.window).size() == 1u);
            ZarnPluginHost::Picture picture;
            BOOST_REQUIRE(host.display->capture(host.window, picture));
            BOOST_TEST(
                ZarnPluginHost::measureSpread(picture, 0, 0, picture.width, picture.height).distinct
                >= 16);
            host.instance.dispatch(KT_Vst::kEffEditClose);
            host.display->sync();
            BOOST_TEST(host.display->children(host.window).empty());
            KT_VST_Editor& editor = host.editor();
            BOOST_TEST(editor.getViewMan() == nullptr);
            BOOST_TEST(editor.getViewInterface() == nullptr);
            BOOST_TEST(editor.getWindow() == nullptr);
        }
    }
    stop = true;
    automation.join();
    const std::string log = Vst2Test::pluginLogText();
    BOOST_TEST(occurrences(log, "closed editor.") >= 3u);
    BOOST_TEST(occurrences(log, "Complete: KT_VST_View_Interface::~KT_VST_View_Interface") >= 3u);
}

BOOST_AUTO_TEST_SUITE_END()
