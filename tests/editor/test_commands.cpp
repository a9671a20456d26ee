// View commands: the MIDI learn requests and their group, links and folders handed to the
// desktop only when they are web addresses or existing folders, the alignment and the transform
// of a selection, the GUI scale asking the host for the new size, the in-process clipboard, the
// graphics gamma preference and the highlighting of layers by name.

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Window/KT_SystemClipboard.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kCmdTestLayers = 0xFFFFFFFFu;

constexpr uint32_t cmdTestCode(const char* c)
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16)
        | (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

/** Keeps the MIDI learn requests and the sizes asked of the host. */
class CmdTestView : public ViewRig::RequestView {
public:
    using RequestView::RequestView;
    void resizeView(int32_t width, int32_t height) override { sizes.emplace_back(width, height); }
    std::vector<std::pair<int32_t, int32_t>> sizes;
};

/** What the desktop was asked to open. */
std::vector<std::pair<std::string, std::string>> gCmdTestLaunches;

bool cmdTestLauncher(const char* program, const char* argument)
{
    gCmdTestLaunches.emplace_back(program, argument);
    return true;
}

/** A control that keeps the messages it hears. */
class CmdTestProbe : public ViewManTest::ProbeControl {
public:
    using ProbeControl::ProbeControl;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        heard.push_back(code);
        ProbeControl::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<int32_t> heard;
};

/** A core with "MidiC" (unless told not to); an editor of 400 x 300 with two probe controls. */
struct CmdEditor {
    explicit CmdEditor(bool withMidiC = true)
    {
        const int32_t core = audio.addModule("PCore", "Core");
        if (withMidiC)
            audio.add(core, "MidiC", "MIDI Learn Cmd", KT_PARAM_COMPLEX, 0, 8, 0, 0x1001180);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kCmdTestLayers, false);
        first = new CmdTestProbe(&viewMan, { 40.f, 30.f, 50.f, 20.f });
        second = new CmdTestProbe(&viewMan, { 120.f, 70.f, 30.f, 40.f });
        viewMan.getRootPane()->addChildControl(first, kCmdTestLayers, false);
        viewMan.getRootPane()->addChildControl(second, kCmdTestLayers, false);
        KT_ViewMan::setDesktopLauncher(&cmdTestLauncher);
        gCmdTestLaunches.clear();
    }
    ~CmdEditor()
    {
        KT_ViewMan::setDesktopLauncher(nullptr);
        // As the adapters close an editor: the preset lists that initialising made go while
        // the view manager they reach through is still there.
        view.clearModulePresetLists();
        viewMan.shutdown();
    }

    ViewRig::RigAudioMan audio;
    CmdTestView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    CmdTestProbe* first = nullptr;
    CmdTestProbe* second = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(MidiLearnRequests)

BOOST_AUTO_TEST_CASE(each_request_writes_index_and_command_and_keeps_the_group)
{
    CmdEditor editor;
    KT_ViewMan& v = editor.viewMan;
    v.startMidiLearn(5);
    BOOST_CHECK(v.isInMidiLearnGroup(5));
    for (int32_t i = 10; i < 19; ++i) // nine more: the group keeps eight in all
        v.addMidiLearn(i);
    BOOST_CHECK_EQUAL(v.getMidiLearnGroupCount(), 8);
    BOOST_CHECK(v.isInMidiLearnGroup(16));
    BOOST_CHECK(!v.isInMidiLearnGroup(17));
    v.midiUnlearn(12);
    BOOST_CHECK_EQUAL(v.getMidiLearnGroupCount(), 0);
    v.startMidiLearn(7);
    v.cancelMidiLearn();
    BOOST_CHECK_EQUAL(v.getMidiLearnGroupCount(), 0);
    v.startMidiLearn(7);
    BOOST_CHECK(v.performCommand(cmdTestCode("rmaM"), nullptr));
    BOOST_CHECK_EQUAL(v.getMidiLearnGroupCount(), 0);

    std::vector<std::pair<int32_t, int32_t>> expected { { 5, 1 } };
    for (int32_t i = 10; i < 19; ++i)
        expected.emplace_back(i, 3);
    expected.insert(expected.end(), { { 12, 0 }, { 7, 1 }, { -1, 1 }, { 7, 1 }, { 0, 4 } });
    const auto& got = editor.view.requests;
    BOOST_REQUIRE_EQUAL(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        BOOST_TEST_CONTEXT("request " << i)
        {
            BOOST_CHECK_EQUAL(got[i].index, expected[i].first);
            BOOST_CHECK_EQUAL(got[i].command, expected[i].second);
        }
    }
}

BOOST_AUTO_TEST_CASE(without_the_learn_parameter_nothing_is_written)
{
    CmdEditor editor(false);
    editor.viewMan.startMidiLearn(5);
    editor.viewMan.clearAllMidiAssigns();
    BOOST_CHECK(editor.view.requests.empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(DesktopCommands)

BOOST_AUTO_TEST_CASE(only_web_addresses_and_existing_folders_reach_the_desktop)
{
    const std::filesystem::path folder = std::filesystem::path(ZarnTest::home()) / "open me";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "a file.txt";
    std::ofstream(file) << "x";
    const std::string folderText = folder.string();
    const std::string fileText = file.string();
    struct Case {
        const char* code;
        std::string text;
        bool opened;
        std::string argument;
    };
    const Case cases[] = {
        { "_web", "https://example.org/a?b=c", true, "https://example.org/a?b=c" },
        { "_lnk", "http://example.org", true, "http://example.org" },
        { "_web", "", true, KT_ViewMan::kMakerAddress },
        { "_lnk", "", true, KT_ViewMan::kMakerAddress },
        { "_web", "file:///etc/passwd", false, "" },
        { "_web", "javascript:alert(1)", false, "" },
        { "_lnk", "https://example.org/a b", false, "" },
        { "_lnk", "https://example.org/\n--help", false, "" },
        { "_web", "https://", false, "" },
        { "_web", "--help", false, "" },
        { "_web", "HTTPS://EXAMPLE.ORG", false, "" },
        { "_dir", folderText, true, folderText },
        { "_dir", fileText, false, "" },
        { "_dir", folderText + "/missing", false, "" },
        { "_dir", "open me", false, "" },
        { "_dir", "-e", false, "" },
        { "_dir", "", false, "" },
    };
    for (const Case& c : cases) {
        CmdEditor editor;
        ZarnTest::LogCapture log;
        const bool answer = editor.viewMan.performCommand(cmdTestCode(c.code), c.text.c_str());
        BOOST_TEST_CONTEXT(c.code << " '" << c.text << "'")
        {
            BOOST_CHECK_EQUAL(answer, c.opened);
            if (c.opened) {
                BOOST_REQUIRE_EQUAL(gCmdTestLaunches.size(), 1u);
                BOOST_CHECK_EQUAL(gCmdTestLaunches[0].first, "xdg-open");
                BOOST_CHECK_EQUAL(gCmdTestLaunches[0].second, c.argument);
            } else {
                BOOST_CHECK(gCmdTestLaunches.empty());
                BOOST_CHECK(log.contains("not opened") || log.contains("nothing to open"));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(unknown_codes_do_nothing_and_say_so)
{
    CmdEditor editor;
    ZarnTest::LogCapture log;
    BOOST_CHECK(!editor.viewMan.performCommand(cmdTestCode("zzzz"), "x"));
    BOOST_CHECK(log.contains("performCommand 7A7A7A7A 'zzzz' (x)"));
    BOOST_CHECK(log.contains("performCommand 'zzzz': unknown command"));
    BOOST_CHECK(!editor.viewMan.performCommand(cmdTestCode("_pst"), nullptr));
    BOOST_CHECK(log.contains("not Saphyx"));
    // Preset commands need the preset list.
    BOOST_CHECK(!editor.viewMan.performCommand(cmdTestCode("nepr"), nullptr, 8));
    BOOST_CHECK(gCmdTestLaunches.empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LayoutCommands)

BOOST_AUTO_TEST_CASE(alignment_moves_the_selection_to_the_first_and_is_one_undo_step)
{
    struct Case {
        const char* code;
        KT_Point second;
    };
    // The first control: 40, 30, 50 x 20; the second 30 x 40.
    const Case cases[] = {
        { "alnl", { 40.f, 70.f } },
        { "alnt", { 120.f, 30.f } },
        { "alnr", { 60.f, 70.f } },
        { "alnb", { 120.f, 10.f } },
    };
    for (const Case& c : cases) {
        CmdEditor editor;
        editor.viewMan.setEditMode(true);
        editor.viewMan.selectControl(editor.first, true);
        BOOST_CHECK(!editor.viewMan.performCommand(cmdTestCode(c.code), nullptr));
        editor.viewMan.selectControl(editor.second, true);
        BOOST_TEST_CONTEXT(c.code)
        {
            BOOST_CHECK(editor.viewMan.performCommand(cmdTestCode(c.code), nullptr));
            BOOST_CHECK_EQUAL(editor.second->getBounds().x, c.second.x);
            BOOST_CHECK_EQUAL(editor.second->getBounds().y, c.second.y);
            BOOST_CHECK_EQUAL(editor.first->getBounds().x, 40.f);
            BOOST_CHECK_EQUAL(editor.first->getBounds().y, 30.f);
            BOOST_CHECK_EQUAL(editor.viewMan.undoHistory().getSteps().size(), 1u);
            editor.viewMan.performCommand(cmdTestCode("undo"), nullptr);
            BOOST_CHECK_EQUAL(editor.second->getBounds().x, 120.f);
            BOOST_CHECK_EQUAL(editor.second->getBounds().y, 70.f);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(GuiScale)

BOOST_AUTO_TEST_CASE(a_new_scale_resizes_the_context_asks_the_host_and_tells_the_controls)
{
    CmdEditor editor;
    KT_Rect area { 0.f, 0.f, 400.f, 300.f };
    // Initialising makes the window context and a new control tree: the probe joins it after.
    editor.viewMan.initialize(area);
    auto* probe = new CmdTestProbe(&editor.viewMan, { 10.f, 10.f, 20.f, 20.f });
    editor.viewMan.getRootPane()->addChildControl(probe, kCmdTestLayers, false);
    editor.viewMan.setGuiScale(1.5f);
    BOOST_REQUIRE(editor.viewMan.getContext() != nullptr);
    BOOST_CHECK_EQUAL(editor.viewMan.getGuiScale(), 1.5f);
    BOOST_CHECK_CLOSE(editor.viewMan.getInverseGuiScale(), 1.f / 1.5f, 1e-4);
    const KT_Rect root = editor.viewMan.getRootViewBounds();
    const int32_t width = int32_t(root.w * 1.5f);
    const int32_t height = int32_t(root.h * 1.5f);
    BOOST_CHECK_EQUAL(editor.viewMan.getContext()->getWidth(), width);
    BOOST_CHECK_EQUAL(editor.viewMan.getContext()->getHeight(), height);
    BOOST_REQUIRE(!editor.view.sizes.empty());
    BOOST_CHECK_EQUAL(editor.view.sizes.back().first, width);
    BOOST_CHECK_EQUAL(editor.view.sizes.back().second, height);
    BOOST_CHECK(std::count(probe->heard.begin(), probe->heard.end(), 68) == 1);

    // A scale no window could take changes nothing.
    const size_t asked = editor.view.sizes.size();
    editor.viewMan.setGuiScale(0.f);
    editor.viewMan.setGuiScale(100.f);
    BOOST_CHECK_EQUAL(editor.viewMan.getGuiScale(), 1.5f);
    BOOST_CHECK_EQUAL(editor.view.sizes.size(), asked);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(Clipboard)

/** A platform clipboard that can be told to fail. */
class CmdTestClipboard : public KT_Clipboard {
public:
    bool copyText(const std::string& text) override
    {
        if (!works)
            return false;
        kept = text;
        return true;
    }
    bool readText(std::string& text) override
    {
        if (!works)
            return false;
        text = kept;
        return true;
    }
    bool works = true;
    std::string kept;
};

BOOST_AUTO_TEST_CASE(text_round_trips_through_the_platform_or_the_process)
{
    CmdEditor editor;
    const std::string text = "Cutoff \xE2\x82\xAC 12";
    BOOST_CHECK(editor.viewMan.copyTextToClipboard(text.c_str()));
    BOOST_CHECK_EQUAL(editor.viewMan.readTextFromClipboard(), text);

    CmdTestClipboard platform;
    editor.viewMan.setClipboard(&platform);
    BOOST_CHECK(editor.viewMan.copyTextToClipboard("through X"));
    BOOST_CHECK_EQUAL(platform.kept, "through X");
    BOOST_CHECK_EQUAL(editor.viewMan.readTextFromClipboard(), "through X");
    platform.works = false;
    BOOST_CHECK(editor.viewMan.copyTextToClipboard("kept here"));
    BOOST_CHECK_EQUAL(editor.viewMan.readTextFromClipboard(), "kept here");
    editor.viewMan.setClipboard(nullptr);
}

BOOST_AUTO_TEST_CASE(without_a_display_the_desktop_clipboard_gives_way_to_the_process)
{
    // A display that cannot exist: the desktop clipboard refuses, and says so once.
    const char* saved = std::getenv("DISPLAY");
    const std::string restore = saved != nullptr ? saved : "";
    setenv("DISPLAY", ":65000", 1);
    {
        ZarnTest::LogCapture log;
        CmdEditor editor;
        KT_SystemClipboard desktop;
        editor.viewMan.setClipboard(&desktop);
        std::string text;
        BOOST_CHECK(!desktop.readText(text));
        BOOST_CHECK(!desktop.copyText("nowhere"));
        const std::string copied = "Resonance \xC2\xB1 3";
        BOOST_CHECK(editor.viewMan.copyTextToClipboard(copied.c_str()));
        BOOST_CHECK_EQUAL(editor.viewMan.readTextFromClipboard(), copied);
        BOOST_CHECK(log.contains("clipboard: no display"));
        editor.viewMan.setClipboard(nullptr);
    }
    if (saved != nullptr)
        setenv("DISPLAY", restore.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

/** A graphic that counts the reloads of its images. */
class CmdGammaGraphic : public KT_Graphic {
public:
    CmdGammaGraphic(KT_ViewMan* viewMan, int* reloads)
        : KT_Graphic(viewMan, 0)
        , mReloads(reloads)
    {
    }
    void draw(KT_Context*, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*) override { }

protected:
    bool reloadOwnImage() override
    {
        ++*mReloads;
        return true;
    }

private:
    int* mReloads;
};

/** An editor with preferences of a product of its own (none stored) and one graphic. */
struct CmdGammaEditor {
    explicit CmdGammaEditor(const char* product)
    {
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, product, sizeof info.productName - 1);
        viewMan.setPluginInfo(info);
        viewMan.graphics().add(new CmdGammaGraphic(&viewMan, &reloads));
    }
    ~CmdGammaEditor() { viewMan.shutdown(); }
    std::string stored()
    {
        const char* value = viewMan.getPreferenceValue("AllViews", "Graphics Gamma", 0);
        return value != nullptr ? value : "(none)";
    }
    int reloads = 0;
    KT_ViewMan viewMan { nullptr };
};

} // namespace

BOOST_AUTO_TEST_SUITE(GraphicsGamma)

BOOST_AUTO_TEST_CASE(a_gamma_is_stored_as_its_option_and_reloads_the_images)
{
    struct Case {
        int32_t index;
        const char* option;
        int32_t used;
        const char* logged;
    };
    const Case cases[] = {
        { 0, "brighter", 0, "graphics Gamma brighter" },
        { 4, "darker", 4, "graphics Gamma darker" },
        { 7, "neutral", 2, "inGamma 7" },
        { -1, "neutral", 2, "inGamma -1" },
    };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.index)
        {
            ZarnTest::LogCapture log;
            CmdGammaEditor editor(("GammaTest" + std::to_string(product++)).c_str());
            editor.viewMan.setGraphicsGamma(c.index);
            BOOST_CHECK_EQUAL(editor.stored(), c.option);
            BOOST_CHECK_EQUAL(editor.viewMan.getGraphicsGamma(), c.used);
            BOOST_CHECK_EQUAL(editor.viewMan.readGraphicsGamma(), c.used);
            BOOST_CHECK(log.contains(c.logged));
            BOOST_CHECK(log.contains("RELOAD INITIATED"));
            BOOST_CHECK_EQUAL(editor.reloads, 1);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_stored_option_again_reloads_nothing)
{
    CmdGammaEditor editor("GammaTestAgain");
    editor.viewMan.setGraphicsGamma(3);
    BOOST_REQUIRE_EQUAL(editor.reloads, 1);
    ZarnTest::LogCapture log;
    editor.viewMan.setGraphicsGamma(3);
    BOOST_CHECK(log.contains("inGamma == graphicsGamma - 3"));
    BOOST_CHECK(!log.contains("RELOAD INITIATED"));
    BOOST_CHECK_EQUAL(editor.reloads, 1);
    BOOST_CHECK_EQUAL(editor.stored(), "dark");
}

BOOST_AUTO_TEST_CASE(a_stored_value_that_is_no_option_reads_as_neutral)
{
    struct Case {
        const char* stored; // null: none
        int32_t read;
        const char* logged;
    };
    const Case cases[] = {
        { nullptr, 2, "KT_ViewMan::getGraphicsGamma() value undefined" },
        { "sepia", 2, "KT_ViewMan::getGraphicsGamma() undefined value" },
        { "bright", 1, nullptr },
    };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.stored != nullptr ? c.stored : "(none)"))
        {
            CmdGammaEditor editor(("GammaTestRead" + std::to_string(product++)).c_str());
            if (c.stored != nullptr)
                editor.viewMan.setPreference("AllViews", "Graphics Gamma", c.stored, 0, 1, false);
            ZarnTest::LogCapture log;
            BOOST_CHECK_EQUAL(editor.viewMan.readGraphicsGamma(), c.read);
            if (c.logged != nullptr)
                BOOST_CHECK(log.contains(std::string("ALERT! int\t") + c.logged));
            else
                BOOST_CHECK(!log.contains("ALERT!"));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(HighlightByName)

BOOST_AUTO_TEST_CASE(a_new_name_puts_out_the_old_one_and_the_same_name_lights_again)
{
    CmdEditor editor;
    auto* listener = new ViewRig::RecordingControl(&editor.viewMan, "listener");
    listener->textCodes.insert(70);
    editor.viewMan.getRootPane()->addChildControl(listener, kCmdTestLayers, false);
    // 34 bytes with a two-byte character across the 31st: cut before it.
    const std::string longName = std::string(30, 'x') + "\xC3\xA9yz";
    for (const std::string& name :
        { std::string("Osc"), std::string("Osc"), std::string("Filter"), longName })
        editor.viewMan.highlightByName(name.c_str());
    std::vector<std::string> seen;
    for (const auto& m : listener->messages)
        if (m.code == 70)
            seen.push_back(std::to_string(m.argument) + " " + m.text);
    const std::string cut(30, 'x');
    const std::vector<std::string> expected { "1 Osc", "1 Osc", "0 Osc", "1 Filter", "0 Filter",
        "1 " + cut };
    BOOST_TEST(seen == expected, boost::test_tools::per_element());
    BOOST_CHECK_EQUAL(editor.viewMan.getHighlightedName(), cut);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(TransformCommand)

BOOST_AUTO_TEST_CASE(the_transform_moves_or_scales_the_selection_in_one_undo_step)
{
    struct Case {
        const char* what;
        int32_t x, y, w, h;
        KT_Rect expected;
    };
    // The second control: 120, 70, 30 x 40.
    const Case cases[] = {
        { "a move", 10, -5, 100, 100, { 130.f, 65.f, 30.f, 40.f } },
        { "a move and a scale", 10, 0, 200, 50, { 130.f, 70.f, 60.f, 20.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            CmdEditor editor;
            auto* root = dynamic_cast<KT_RootView*>(editor.viewMan.getRootPane());
            BOOST_REQUIRE(root != nullptr);
            root->setTransform(c.x, c.y, c.w, c.h);
            editor.viewMan.setEditMode(true);
            // Nothing selected: nothing to do.
            BOOST_CHECK(!editor.viewMan.performCommand(cmdTestCode("xfrm"), nullptr));
            editor.viewMan.selectControl(editor.second, true);
            BOOST_CHECK(editor.viewMan.performCommand(cmdTestCode("xfrm"), nullptr));
            const KT_Rect& b = editor.second->getBounds();
            BOOST_CHECK_EQUAL(b.x, c.expected.x);
            BOOST_CHECK_EQUAL(b.y, c.expected.y);
            BOOST_CHECK_EQUAL(b.w, c.expected.w);
            BOOST_CHECK_EQUAL(b.h, c.expected.h);
            BOOST_CHECK_EQUAL(editor.first->getBounds().x, 40.f);
            BOOST_CHECK_EQUAL(editor.viewMan.undoHistory().getSteps().size(), 1u);
            editor.viewMan.performCommand(cmdTestCode("undo"), nullptr);
            BOOST_CHECK_EQUAL(editor.second->getBounds().x, 120.f);
            BOOST_CHECK_EQUAL(editor.second->getBounds().y, 70.f);
            BOOST_CHECK_EQUAL(editor.second->getBounds().w, 30.f);
            BOOST_CHECK_EQUAL(editor.second->getBounds().h, 40.f);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ArrayCommand)

BOOST_AUTO_TEST_CASE(the_array_repeats_the_offset_from_the_prototype_count_minus_two_times)
{
    struct Case {
        const char* what;
        int32_t count;
        int added;
    };
    const Case cases[] = {
        { "a count of 5 adds three copies", 5, 3 },
        { "a count of 3 adds one", 3, 1 },
        { "a count of 2 adds none", 2, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            CmdEditor editor;
            auto* root = dynamic_cast<KT_RootView*>(editor.viewMan.getRootPane());
            BOOST_REQUIRE(root != nullptr);
            root->setCloneArray(c.count);
            editor.viewMan.setEditMode(true);
            KT_ViewControl* prototype = ViewManTest::makeBuiltInControl(
                editor.viewMan, "Knob", { 20.f, 30.f, 28.f, 28.f });
            BOOST_REQUIRE(prototype != nullptr);
            root->addChildControl(prototype, kCmdTestLayers, false);
            // A control that is no copy has no offset to repeat.
            editor.viewMan.selectControl(prototype, true);
            BOOST_CHECK(!editor.viewMan.performCommand(cmdTestCode("xarr"), nullptr));
            editor.viewMan.selectControl(prototype, false);
            KT_ViewControl* head = prototype->clone(false, nullptr, 30.f, 10.f);
            BOOST_REQUIRE(head != nullptr);
            editor.viewMan.selectControl(head, true);
            const auto knobs = [&] {
                int n = 0;
                for (KT_Tree* node = root->getFirstChild(); node != nullptr;
                     node = node->getNextSibling()) {
                    auto* control = dynamic_cast<KT_ViewControl*>(node);
                    const bool copy = control != nullptr && KT_ControlLinks(*control).getPrototype() != nullptr;
                    n += control == prototype || copy ? 1 : 0;
                }
                return n;
            };
            BOOST_REQUIRE_EQUAL(knobs(), 2);

            ZarnTest::LogCapture log;
            BOOST_CHECK(editor.viewMan.performCommand(cmdTestCode("xarr"), nullptr));
            BOOST_CHECK(log.contains("doing " + std::to_string(c.count) + " clones now..."));
            BOOST_CHECK_EQUAL(knobs(), 2 + c.added);
            // The copies form a chain from the head, each the same step on from the one before;
            // the last is the selection and the tracked control.
            KT_ViewControl* last = editor.viewMan.getSelectionHead();
            BOOST_REQUIRE(last != nullptr);
            if (c.added > 0)
                BOOST_CHECK(editor.viewMan.eventRouter().getTrackedControl() == last);
            int steps = 0;
            for (KT_ViewControl* at = last; at != head && at != nullptr; at = KT_ControlLinks(*at).getPrototype())
                ++steps;
            BOOST_CHECK_EQUAL(steps, c.added);
            KT_ViewControl* at = last;
            for (int k = c.added; k >= 0 && at != nullptr; --k, at = KT_ControlLinks(*at).getPrototype()) {
                BOOST_TEST_CONTEXT("copy " << k)
                {
                    BOOST_CHECK_EQUAL(at->getBounds().x, 50.f + 30.f * float(k));
                    BOOST_CHECK_EQUAL(at->getBounds().y, 40.f + 10.f * float(k));
                    BOOST_CHECK_EQUAL(at->getBounds().w, 28.f);
                }
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
