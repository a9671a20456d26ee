// The view manager: what an editor without an instance draws, the window's repaint countdown and
// the size and scale it accepts; construction and shutdown (the editor-open count, the complex
// update, the instance records with the view preferences, the registry's life); the built-in
// colours; the priority lists, the busy count, the timer chain and the image-loading passes.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace view_man_tests {

using ViewManTest::kEveryLayer;
using ViewManTest::PassProbe;
using ViewManTest::ProbeControl;
using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

/** The most common pixel word of a region, and how many pixels differ from `background`. */
struct ViewManRegion {
    uint32_t common = 0;
    int differing = 0;
};

ViewManRegion viewManRegion(const KT_Context& c, int x0, int y0, int x1, int y1, uint32_t background)
{
    std::map<uint32_t, int> counts;
    ViewManRegion region;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = getContextPixel(&c, x, y);
            ++counts[p];
            region.differing += p != background ? 1 : 0;
        }
    int best = 0;
    for (const auto& [pixel, count] : counts)
        if (count > best) {
            best = count;
            region.common = pixel;
        }
    return region;
}

struct DrawnViewMan {
    explicit DrawnViewMan(float scale = 1.f)
    {
        viewMan.setPluginInfo("Zarn", "1.4.3");
        KT_Rect area {0.f, 0.f, 1300.f, 770.f};
        viewMan.initialize(area);
        viewMan.setScale(scale);
        viewMan.onTimer(); // the first tick draws everything
    }
    KT_ViewMan viewMan {nullptr};
};

/** An instrument core with the editor-open count and the complex-update parameter. */
struct CoreRig {
    CoreRig()
    {
        core = audio.addModule("PCore", "Core");
        filter = audio.addModule("VCF1", "Filter");
        uiOp = audio.add(core, "UI_op", "GUI opens", KT_PARAM_DISCRETE, 0, 100, 3.f, 0x1009000);
        updCplx = audio.add(core, "updCplx", "update complex", KT_PARAM_COMPLEX, 0, 4, 0, 0x100);
        cutoff = audio.add(
            filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64, KT_PF_Automatable, 0);
        audio.data[updCplx] = std::vector<char>(16, 0);
    }
    /** Names parameter `index` in the complex-update word. */
    void markComplex(int32_t index) { std::memcpy(audio.data[updCplx].data(), &index, 4); }

    RigAudioMan audio;
    int32_t core, filter, cutoff, uiOp, updCplx;
};

/** The product's preferences file in the support folder of the test home. */
std::string viewPreferencesFile(const char* vendor, const char* product)
{
    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderSupport, 1, vendor,
        product);
    BOOST_REQUIRE_EQUAL(error, 0);
    return folder.getPathUtf8() + "com." + vendor + "." + product + ".Preferences.txt";
}

KT_PluginInfo productInfo(const char* product)
{
    KT_PluginInfo info;
    std::memset(info.productName, 0, sizeof info.productName);
    std::strncpy(info.productName, product, sizeof info.productName - 1);
    return info;
}

} // namespace view_man_tests

using namespace view_man_tests;

BOOST_AUTO_TEST_SUITE(ViewManStandIn)

BOOST_AUTO_TEST_CASE(first_tick_draws_name_and_version_on_the_background)
{
    for (const float scale : {1.f, 2.f}) {
        DrawnViewMan drawn(scale);
        const KT_AGG_Context* c = drawn.viewMan.getContext();
        BOOST_REQUIRE(c != nullptr);
        BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 1);
        BOOST_CHECK_EQUAL(c->getWidth(), int(1200 * scale));
        BOOST_CHECK_EQUAL(c->getHeight(), int(670 * scale));
        // Without a skin the editor is empty but for the stand-in.
        BOOST_REQUIRE(drawn.viewMan.getRootPane() != nullptr);
        BOOST_CHECK(drawn.viewMan.getRootPane()->getFirstChild() == nullptr);
        BOOST_CHECK_EQUAL(drawn.viewMan.pixelsPutLastTick(), int64_t(c->getWidth()) * c->getHeight());
        const auto s = [scale](float v) { return int(v * scale); };
        // An empty stretch of background defines its colour; it is opaque.
        const ViewManRegion empty = viewManRegion(*c, s(100), s(300), s(1100), s(500), 0);
        BOOST_CHECK_EQUAL(empty.common >> 24, 0xFFu);
        BOOST_CHECK_EQUAL(viewManRegion(*c, s(100), s(300), s(1100), s(500), empty.common).differing, 0);
        // The name (large, top left of the title panel) and the version beneath it are ink.
        const ViewManRegion name = viewManRegion(*c, s(52), s(40), s(200), s(100), 0);
        const ViewManRegion panel = viewManRegion(*c, s(52), s(40), s(200), s(100), name.common);
        BOOST_CHECK_GT(panel.differing, s(400));
        const ViewManRegion version = viewManRegion(*c, s(52), s(110), s(200), s(135), name.common);
        BOOST_CHECK_GT(version.differing, s(100));
    }
}

BOOST_AUTO_TEST_CASE(an_expose_repaints_after_its_countdown)
{
    DrawnViewMan drawn;
    drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 1); // nothing changed: no redraw
    BOOST_CHECK_EQUAL(drawn.viewMan.pixelsPutLastTick(), 0);
    drawn.viewMan.mRepaintCountdown = 10;
    for (int tick = 1; tick <= 8; ++tick)
        drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 1);
    drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 2);
    BOOST_CHECK_EQUAL(drawn.viewMan.mRepaintCountdown, 0);
    drawn.viewMan.requestFullRedraw();
    drawn.viewMan.onTimer();
    BOOST_CHECK_EQUAL(drawn.viewMan.redrawCount(), 3);
    BOOST_CHECK_EQUAL(drawn.viewMan.pixelsPutLastTick(), 1200 * 670);
}

BOOST_AUTO_TEST_CASE(size_and_scale_outside_their_range_are_refused)
{
    KT_ViewMan viewMan(nullptr);
    viewMan.setEditorSize(0.f, 100.f);
    viewMan.setEditorSize(100.f, 1e9f);
    KT_Rect area {};
    viewMan.initialize(area);
    BOOST_CHECK_EQUAL(area.w, 1200.f);
    BOOST_CHECK_EQUAL(area.h, 670.f);
    for (const float bad : {0.f, -1.f, 0.1f, 8.f})
        viewMan.setScale(bad);
    BOOST_CHECK_EQUAL(viewMan.getScale(), 1.f);
    viewMan.setScale(2.f);
    BOOST_CHECK_EQUAL(viewMan.getContext()->getWidth(), 2400);
    BOOST_CHECK(!viewMan.eventRouter().handleKeyEvent('g', 0));
    BOOST_CHECK_EQUAL(viewMan.eventRouter().lastKeyCode(), 'g');
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewManLifecycle)

BOOST_AUTO_TEST_CASE(construction_joins_the_view_and_counts_the_editor_open)
{
    ZarnTest::LogCountScope counts;
    CoreRig rig;
    RigView view(rig.audio);
    const int32_t liveBefore = KT_ViewMan::getInstanceCount();
    {
        ZarnTest::LogCapture log;
        RigViewMan viewMan(&view);
        BOOST_TEST(KT_ViewMan::getInstanceCount() == liveBefore + 1);
        BOOST_TEST(log.contains("create viewMan " + std::to_string(liveBefore + 1)));
        BOOST_TEST(!log.contains("ALERT: MultiThreaded UI constrcution"));
        // The view interface knows the editor from its construction on.
        BOOST_TEST(view.getViewMan() == &viewMan);
        BOOST_TEST(std::string(viewMan.getObjectHost()->getName()) == "ViewHost");
        BOOST_TEST(viewMan.getHost() == viewMan.getObjectHost());
        BOOST_TEST(viewMan.getViewAudioMan() != nullptr);
        // "GUI opens" counts this editor.
        BOOST_TEST(rig.audio.values[size_t(rig.uiOp)] == 4.f);
        RigViewMan second(&view);
        BOOST_TEST(rig.audio.values[size_t(rig.uiOp)] == 5.f);
        view.initializeConnections(&viewMan);

        // The engine names a complex parameter whose data changed: the tick pushes the named
        // parameter's value into its controls, and nothing while the word is 0.
        KT_ViewControl control(nullptr, 1);
        BOOST_REQUIRE(control.connectParameterPort(0, rig.cutoff, view));
        rig.audio.values[size_t(rig.cutoff)] = 99.f;
        viewMan.onTimer();
        BOOST_TEST(control.getValue(0) == 64.f);
        rig.markComplex(rig.cutoff);
        viewMan.onTimer();
        BOOST_TEST(control.getValue(0) == 99.f);
        rig.markComplex(0);
        rig.audio.values[size_t(rig.cutoff)] = 12.f;
        viewMan.onTimer();
        BOOST_TEST(control.getValue(0) == 99.f);
        view.releaseConnections();
    }
    BOOST_TEST(KT_ViewMan::getInstanceCount() == liveBefore);
}

BOOST_AUTO_TEST_CASE(the_last_editor_of_a_product_saves_its_view_preferences_once)
{
    ZarnTest::LogCountScope counts;
    // The records and the registry are the process's: no other editor may be open here.
    BOOST_REQUIRE_EQUAL(KT_ViewMan::getInstanceCount(), 0);
    CoreRig rig;
    RigView firstView(rig.audio);
    RigView secondView(rig.audio);
    const std::string file = viewPreferencesFile("k-vz", "ViewTwin");
    // What the file held before the editors opened stays in it (the audio preferences too).
    const std::string saved = "V_PROPERTY name='Author' id='0' value='Someone'\n"
                              "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n"
                              "V_PROPERTY name='Preference' id='0' "
                              "value='AudioPrefs:SmoothMidiCtrls:OFF'\n";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << saved;
    }
    const std::string author = KT_PreferencesView::getAuthor();
    std::error_code error;

    auto first = std::make_unique<RigViewMan>(&firstView);
    auto second = std::make_unique<RigViewMan>(&secondView);
    for (RigViewMan* viewMan : { first.get(), second.get() }) {
        viewMan->setPluginInfo(productInfo("ViewTwin"));
        KT_Rect area {};
        BOOST_REQUIRE(viewMan->initialize(area));
    }
    BOOST_TEST(first->getInstanceRecord() == second->getInstanceRecord());
    BOOST_TEST(first->getInstanceUseCount() == 2);
    BOOST_TEST(std::string(first->getInstanceRecord()->productName) == "ViewTwin");
    BOOST_TEST(first->getInstanceRecord()->preferences != nullptr);

    {
        ZarnTest::LogCapture log;
        firstView.releaseConnections();
        first->shutdown();
        BOOST_TEST(log.contains("Records Still existing: 1"));
        BOOST_TEST(ZarnTest::readFile(file) == saved);
        BOOST_TEST(second->getInstanceUseCount() == 1);
        // A second shutdown changes nothing.
        first->shutdown();
        BOOST_TEST(second->getInstanceUseCount() == 1);
        first.reset();
    }
    {
        ZarnTest::LogCapture log;
        secondView.releaseConnections();
        std::filesystem::remove(file, error);
        second->shutdown();
        const std::string written = ZarnTest::readFile(file);
        BOOST_TEST(written.find("value='AllViews:KeyControl:YES'") != std::string::npos);
        BOOST_TEST(written.find("value='AudioPrefs:SmoothMidiCtrls:OFF'") != std::string::npos);
        BOOST_TEST(written.find("name='Author' id='0' value='Someone'") != std::string::npos);
        BOOST_TEST(!log.contains("Records Still existing"));
        BOOST_TEST(ZarnTest::countOf(log.text(), "~KT_ViewInstanceRecord for ViewTwin") == 1u);
        std::filesystem::remove(file, error);
        second->shutdown();
        second.reset();
        BOOST_TEST(!std::filesystem::exists(file));
    }
    BOOST_TEST(KT_ViewMan::getInstanceCount() == 0);
    KT_PreferencesView::setAuthor(author.c_str());

    // The registry went with the last editor; the next editor makes a new one.
    const int32_t made = KT_View_ControlsRegistrar::getCreationCount();
    ZarnTest::LogCapture log;
    RigViewMan again(&firstView);
    BOOST_TEST(log.contains("KT_View_ControlsRegistrar instanceCounter: " + std::to_string(made + 1)));
    BOOST_TEST(KT_View_ControlsRegistrar::getCreationCount() == made + 1);
    firstView.releaseConnections();
}

BOOST_AUTO_TEST_CASE(a_shutdown_without_a_record_is_logged)
{
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    KT_ViewMan viewMan(nullptr);
    viewMan.setPluginInfo(productInfo("NeverOpened"));
    viewMan.shutdown();
    BOOST_TEST(log.contains("NO RECORD"));
    KT_Rect area {};
    BOOST_TEST(!viewMan.initialize(area));
}

struct ColourCase {
    const char* name;
    uint32_t rgba;
    bool system;
};

BOOST_AUTO_TEST_CASE(the_built_in_colours_are_found_by_name)
{
    ZarnTest::LogCountScope counts;
    KT_ViewMan viewMan(nullptr);
    viewMan.registerBuiltIns();
    int count = 0;
    for (KT_Tree* node = viewMan.findColour(nullptr); node != nullptr; node = node->getNextSibling())
        ++count;
    BOOST_TEST(count == 29);
    const ColourCase cases[] = {
        { "black", 0x000000FF, true },
        { "grey", 0x7F7F7FFF, true },
        { "trans white", 0xFFFFFF80, true },
        { "trans grey", 0x7F7F7F80, true },
        { "invisible", 0x00000000, true },
        { "greyC0", 0xC0C0C0FF, true },
        { "WireC1", 0xFF8800FF, false },
        { "WireC6", 0xAFAFAFFF, false },
        { "CC unset", 0x00FF003F, false },
        { "CC select", 0x00FF00FF, false },
    };
    for (const ColourCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            const KT_NamedColour* colour = viewMan.findColour(c.name);
            BOOST_REQUIRE(colour != nullptr);
            BOOST_TEST(colour->getPacked() == c.rgba);
            BOOST_TEST(colour->isMutable() == !c.system);
            BOOST_TEST(colour->isListed());
        }
    }
    BOOST_TEST(std::string(viewMan.findColour(nullptr)->getName()) == "black");
    BOOST_TEST(viewMan.findColour("no such colour") == nullptr);
    ZarnTest::LogCapture log;
    BOOST_TEST(viewMan.findColour("ab") == nullptr);
    BOOST_TEST(log.contains("too short"));
    // A colour added later is found after the built-ins; the first of a name wins.
    viewMan.addColour(new KT_NamedColour(&viewMan, "skin accent", 0x12345678));
    viewMan.addColour(new KT_NamedColour(&viewMan, "black", 0x111111FF));
    BOOST_TEST(viewMan.findColour("skin accent")->getPacked() == 0x12345678u);
    BOOST_TEST(viewMan.findColour("black")->getPacked() == 0x000000FFu);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewManLists)

BOOST_AUTO_TEST_CASE(priority_controls_are_kept_in_priority_order)
{
    KT_ViewMan viewMan(nullptr);
    const KT_Rect box { 0.f, 0.f, 10.f, 10.f };
    ProbeControl a(&viewMan, box, 5), b(&viewMan, box, 1), c(&viewMan, box, 5), d(&viewMan, box, 3);
    for (ProbeControl* control : { &a, &b, &c, &d })
        viewMan.registerPriorityControl(control, true, 0);
    // Equal priorities keep their order of registration.
    BOOST_TEST(viewMan.getPriorityIndex(&b) == 0);
    BOOST_TEST(viewMan.getPriorityIndex(&d) == 1);
    BOOST_TEST(viewMan.getPriorityIndex(&a) == 2);
    BOOST_TEST(viewMan.getPriorityIndex(&c) == 3);
    BOOST_TEST(a.listsHanded == 1);
    BOOST_TEST(a.lastSorted);

    BOOST_TEST(viewMan.unregisterPriorityControl(&d));
    BOOST_TEST(!viewMan.unregisterPriorityControl(&d));
    BOOST_TEST(viewMan.getPriorityIndex(&d) == -1);
    BOOST_TEST(viewMan.getPriorityIndex(&a) == 1);
    BOOST_TEST(viewMan.getPriorityIndex(&c) == 2);

    // Registered again with a new priority: moved, never listed twice.
    a.setPriority(0);
    viewMan.registerPriorityControl(&a, true, 0);
    BOOST_TEST(viewMan.getPriorityIndex(&a) == 0);
    BOOST_TEST(viewMan.getPriorityIndex(&b) == 1);
    BOOST_TEST(viewMan.getPriorityIndex(&c) == 2);

    // Unsorted: only given the lists.
    ProbeControl e(&viewMan, box, 0);
    viewMan.registerPriorityControl(&e, false, 7);
    BOOST_TEST(viewMan.getPriorityIndex(&e) == -1);
    BOOST_TEST(e.listsHanded == 1);
    BOOST_TEST(!e.lastSorted);
}

BOOST_AUTO_TEST_CASE(a_full_priority_list_refuses_what_comes_last_and_drops_its_last)
{
    KT_ViewMan viewMan(nullptr);
    const KT_Rect box { 0.f, 0.f, 10.f, 10.f };
    std::vector<std::unique_ptr<ProbeControl>> controls;
    for (int i = 0; i < KT_ViewMan::kPriorityCapacity; ++i) {
        controls.push_back(std::make_unique<ProbeControl>(&viewMan, box, 0));
        viewMan.registerPriorityControl(controls.back().get(), true, 0);
    }
    BOOST_TEST(viewMan.getPriorityIndex(controls.back().get()) == KT_ViewMan::kPriorityCapacity - 1);
    ProbeControl late(&viewMan, box, 0);
    viewMan.registerPriorityControl(&late, true, 0);
    BOOST_TEST(viewMan.getPriorityIndex(&late) == -1);
    BOOST_TEST(late.listsHanded == 0);
    ProbeControl first(&viewMan, box, -1);
    viewMan.registerPriorityControl(&first, true, 0);
    BOOST_TEST(viewMan.getPriorityIndex(&first) == 0);
    BOOST_TEST(viewMan.getPriorityIndex(controls.front().get()) == 1);
    BOOST_TEST(viewMan.getPriorityIndex(controls.back().get()) == -1);
}

BOOST_AUTO_TEST_CASE(while_busy_no_priority_control_draws_and_idle_again_all_is_drawn_once)
{
    KT_ViewMan viewMan(nullptr);
    KT_Rect area {};
    viewMan.initialize(area);
    viewMan.onTimer();
    const KT_Rect box { 100.f, 100.f, 50.f, 50.f };
    ProbeControl probe(&viewMan, box, 0);
    viewMan.registerPriorityControl(&probe, true, 0);
    viewMan.invalidateRect(&box);
    viewMan.onTimer();
    BOOST_TEST(probe.priorityDraws == 1);

    int64_t redraws = viewMan.redrawCount();
    viewMan.changeBusyCount(true);
    BOOST_TEST(viewMan.redrawCount() == redraws + 1); // into busy: the whole editor at once
    viewMan.changeBusyCount(true);
    BOOST_TEST(viewMan.getBusyCount() == 2);
    BOOST_TEST(viewMan.redrawCount() == redraws + 1);
    viewMan.invalidateRect(&box);
    viewMan.onTimer();
    BOOST_TEST(viewMan.redrawCount() == redraws + 2);
    viewMan.changeBusyCount(false);
    BOOST_TEST(probe.priorityDraws == 1);

    redraws = viewMan.redrawCount();
    viewMan.changeBusyCount(false);
    BOOST_TEST(viewMan.redrawCount() == redraws + 1);
    BOOST_TEST(viewMan.getPutCount() == 1);
    BOOST_TEST(viewMan.pixelsPutLastTick() == 1200 * 670);
    BOOST_TEST(probe.priorityDraws == 2);
    viewMan.changeBusyCount(false);
    BOOST_TEST(viewMan.getBusyCount() == 0);
    BOOST_TEST(viewMan.redrawCount() == redraws + 1);

    // A priority control that covers the rectangle keeps the tree from drawing under it.
    probe.covers = true;
    viewMan.invalidateRect(&box);
    viewMan.onTimer();
    BOOST_TEST(probe.priorityDraws == 3);
}

BOOST_AUTO_TEST_CASE(while_busy_the_editors_own_boxes_still_draw_over_the_skin)
{
    // A page shown above the overlays makes the editor busy: the skin's priority controls (its
    // cables) stay off it, but a message box or the Save Preset box must still be seen.
    KT_ViewMan viewMan(nullptr);
    KT_Rect area {};
    viewMan.initialize(area);
    viewMan.onTimer();
    const KT_Rect box { 100.f, 100.f, 50.f, 50.f };
    ProbeControl skin(&viewMan, box, 0);
    ProbeControl own(&viewMan, box, 40);
    own.setControlFlags(own.getControlFlags() | kCtlEditorBox);
    // A skin loaded for playing is immutable as a whole: that is no reason to draw it.
    skin.setObjectFlags(false, true, false);
    viewMan.registerPriorityControl(&skin, true, 0);
    viewMan.registerPriorityControl(&own, true, 0);
    viewMan.changeBusyCount(true);
    const int32_t skinBefore = skin.priorityDraws;
    const int32_t ownBefore = own.priorityDraws;
    viewMan.invalidateRect(&box);
    viewMan.onTimer();
    BOOST_TEST(skin.priorityDraws == skinBefore);
    BOOST_TEST(own.priorityDraws == ownBefore + 1);
    // Idle again: the whole editor is drawn, the skin's control with it.
    viewMan.changeBusyCount(false);
    BOOST_TEST(skin.priorityDraws == skinBefore + 1);
    BOOST_TEST(own.priorityDraws == ownBefore + 2);
    viewMan.unregisterPriorityControl(&own);
    viewMan.unregisterPriorityControl(&skin);
}

BOOST_AUTO_TEST_CASE(the_timer_chain_runs_controls_out_of_edit_mode_and_stops_at_a_loop)
{
    ZarnTest::LogCountScope counts;
    KT_ViewMan viewMan(nullptr);
    auto* root = new ProbeControl(&viewMan, { 0.f, 0.f, 300.f, 300.f }, 0, true);
    auto* ticking = new ProbeControl(&viewMan, { 10.f, 10.f, 20.f, 20.f }, 0, true);
    auto* quiet = new ProbeControl(&viewMan, { 40.f, 10.f, 20.f, 20.f }, 0, false);
    auto* edited = new ProbeControl(&viewMan, { 70.f, 10.f, 20.f, 20.f }, 0, true);
    auto* nested = new ProbeControl(&viewMan, { 5.f, 5.f, 5.f, 5.f }, 0, true);
    root->addChildControl(ticking, kEveryLayer, false);
    root->addChildControl(quiet, kEveryLayer, false);
    root->addChildControl(edited, kEveryLayer, false);
    quiet->addChildControl(nested, kEveryLayer, true);
    viewMan.addControl(root, nullptr);
    BOOST_TEST(viewMan.getRootControl() == root);
    // Controls start in edit mode: no timer runs until the editor leaves it.
    BOOST_TEST(viewMan.getTimerChain() == nullptr);
    root->setEditFlag(false);
    edited->setEditFlag(true);
    viewMan.rebuildTimerChain();
    // Each control, its subtree, then its later siblings.
    BOOST_TEST(viewMan.getTimerChain() == root);
    BOOST_TEST(root->mNextInTimerChain == ticking);
    BOOST_TEST(ticking->mNextInTimerChain == nested);
    BOOST_TEST(nested->mNextInTimerChain == nullptr);

    viewMan.onTimer();
    BOOST_TEST(root->timers == 1);
    BOOST_TEST(ticking->timers == 1);
    BOOST_TEST(nested->timers == 1);
    BOOST_TEST(quiet->timers == 0);
    BOOST_TEST(edited->timers == 0);

    // A chain that loops back ends where it meets a control it has run this tick.
    nested->mNextInTimerChain = ticking;
    {
        ZarnTest::LogCapture log;
        viewMan.onTimer();
        BOOST_TEST(ZarnTest::countOf(log.text(), "circular timer!") == 1u);
    }
    BOOST_TEST(root->timers == 2);
    BOOST_TEST(ticking->timers == 2);
    BOOST_TEST(nested->timers == 2);
    BOOST_TEST(!root->mInTimer);
    BOOST_TEST(!ticking->mInTimer);
    BOOST_TEST(!nested->mInTimer);

    // Switching a timer off asks for a new chain, which the next tick builds.
    ticking->enableTimer(false);
    viewMan.onTimer();
    BOOST_TEST(ticking->timers == 2);
    BOOST_TEST(root->timers == 3);
    BOOST_TEST(nested->timers == 3);
}

BOOST_AUTO_TEST_CASE(image_passes_start_after_their_delay_one_a_tick_and_no_thread)
{
    KT_ViewMan viewMan(nullptr);
    KT_ViewMan forbidden(nullptr);
    forbidden.setImageLoaderAllowed(false);
    KT_Rect area {};
    viewMan.initialize(area);
    forbidden.initialize(area);
    PassProbe probe(1);
    PassProbe unasked(5);
    probe.setHost(viewMan.getObjectHost());
    unasked.setHost(forbidden.getObjectHost());
    const int threads = ViewManTest::threadCount();

    viewMan.onTimer();
    BOOST_TEST(probe.passes == 0);
    std::this_thread::sleep_for(KT_ViewMan::kImagePassDelay + std::chrono::milliseconds(30));
    viewMan.onTimer();
    forbidden.onTimer();
    BOOST_TEST(probe.passes == 1);
    // The receiver asked for one more pass: it comes with the next tick, then no more.
    viewMan.onTimer();
    BOOST_TEST(probe.passes == 2);
    viewMan.onTimer();
    viewMan.onTimer();
    BOOST_TEST(probe.passes == 2);
    BOOST_TEST(viewMan.imagePassCount() == 2);
    BOOST_TEST(unasked.passes == 0);
    BOOST_TEST(forbidden.imagePassCount() == 0);
    BOOST_TEST(ViewManTest::threadCount() == threads);
    probe.setHost(nullptr);
    unasked.setHost(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
