// The drag source ("Dragable") and its timed queue: a chosen command is sent and set back to 0
// at the first tick 100 ms later on a stepped clock (commands chosen close together each get
// their own reset, in order); drags between two sources through the in-process drag fill the
// receiver's block (a shorter drop leaves zeros after its data, a longer one is cut), drops of
// another kind, onto the source itself or from outside a drag change nothing; a click through a
// source without data reaches the control beneath as a press and a release.

#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Draggable.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Base/KT_FunctorQueue.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace DragSourceTests {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

/** Keeps every block sent to a data parameter (its full declared size) and every value sent to
 *  the others as "<index> <value>". */
class BlockView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type)) {
            const auto* bytes = static_cast<const char*>(value);
            blocks.emplace_back(bytes, size_t(record->maxValue));
            audio.data[index].assign(bytes, bytes + size_t(record->maxValue));
            return;
        }
        sent.push_back(
            std::to_string(index) + " " + std::to_string(int(*static_cast<const float*>(value))));
        RigView::setParameterFromEditor(index, value, sender);
    }
    std::vector<std::string> blocks;
    std::vector<std::string> sent;
};

/** A control that keeps the presses and releases it gets. */
class Beneath : public KT_ViewControl {
public:
    Beneath(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 0, nullptr, false);
    }
    bool mouseDown(const KT_Point&, uint32_t) override
    {
        events.push_back("down");
        return true;
    }
    void mouseUp(const KT_Point&, uint32_t) override { events.push_back("up"); }
    std::vector<std::string> events;
};

/** An editor of 400 x 200 in play mode, menus and drags scripted, the clock stepped by hand. */
struct Rig {
    Rig()
    {
        audio.addModule("Test", "Test");
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 200.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kAllLayers, false);
        viewMan.menus().setPresenter(&menus);
        viewMan.eventRouter().setDragTracker(&drag);
        viewMan.eventRouter().setDragFileBase(folder.string());
    }
    ~Rig()
    {
        viewMan.shutdown();
        std::filesystem::remove_all(folder);
    }
    /** A data parameter of `size` bytes holding `bytes` (zeros after them). */
    int32_t addBlock(const char* name, size_t size, const std::string& bytes = {})
    {
        const int32_t index = audio.add(0, name, name, KT_PARAM_COMPLEX, 0.f, float(size), 0.f);
        std::vector<char>& block = audio.data[index];
        block.assign(size, 0);
        std::memcpy(block.data(), bytes.data(), std::min(size, bytes.size()));
        return index;
    }
    int32_t addCommands(float maximum)
    {
        return audio.add(0, "Cmd", "Commands", KT_PARAM_DISCRETE, 0.f, maximum, 0.f);
    }
    KT_View_Draggable* addSource(const KT_Rect& bounds, int32_t data, int32_t commands,
        KT_DragDropType kind = KT_DragDropType::MidiFile)
    {
        // The view takes the parameters over once, after the test added them all.
        if (!connected)
            view.initializeConnections(&viewMan);
        connected = true;
        auto* source = static_cast<KT_View_Draggable*>(
            ViewManTest::makeBuiltInControl(viewMan, "Dragable", bounds));
        BOOST_REQUIRE(source != nullptr);
        viewMan.getRootPane()->addChildControl(source, kAllLayers, false);
        if (data >= 0)
            BOOST_REQUIRE(source->connectParameterPort(
                KT_View_Draggable::kDragDataPort, view.getParameterInfo(data, false)));
        if (commands >= 0)
            BOOST_REQUIRE(source->connectParameterPort(
                KT_View_Draggable::kCommandsPort, view.getParameterInfo(commands, false)));
        source->setProperty("DragDrop Type", -1, std::to_string(int(kind)).c_str());
        BOOST_REQUIRE(source->getDropType() == int(kind));
        source->setClock([this] { return now; });
        return source;
    }
    void play() { viewMan.getEditRoot()->setEditFlag(false); }
    /** A drag from `from` released at `to`. */
    void dragBetween(const KT_Point& from, const KT_Point& to)
    {
        drag.moveTo(from.x, from.y);
        drag.moveTo(to.x, to.y);
        drag.releaseAt(to.x, to.y);
        viewMan.eventRouter().handleMouseDown(from, 0);
    }

    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("zarn-drag-source-" + std::to_string(getpid()));
    ViewRig::RigAudioMan audio;
    BlockView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice menus;
    KT_ScriptedDrag drag;
    uint32_t now = 1000;
    bool connected = false;
};

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

BOOST_AUTO_TEST_SUITE(DragSource)

BOOST_AUTO_TEST_CASE(the_queue_runs_what_is_due_in_order_across_the_tick_wrap)
{
    struct Case {
        const char* what;
        uint32_t start;
        std::vector<uint32_t> delays; // functor i is due at start + delays[i]
        uint32_t runAt; // offset from start
        std::vector<int> ran;
        size_t left;
    };
    const Case cases[] = {
        { "nothing due yet", 50, { 100, 200 }, 99, {}, 2 },
        { "due exactly now runs", 50, { 100, 200 }, 100, { 0 }, 1 },
        { "all due run in queue order", 50, { 30, 10, 20 }, 30, { 0, 1, 2 }, 0 },
        { "the later one keeps waiting", 50, { 200, 10, 100 }, 150, { 1, 2 }, 1 },
        { "a due time past the wrap", 0xFFFFFFF0u, { 100 }, 99, {}, 1 },
        { "reached after the wrap", 0xFFFFFFF0u, { 100, 5 }, 100, { 0, 1 }, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KT_FunctorQueue queue;
            std::vector<int> ran;
            for (size_t i = 0; i < c.delays.size(); ++i)
                queue.add([&ran, i] { ran.push_back(int(i)); }, c.start + c.delays[i]);
            queue.run(c.start + c.runAt);
            BOOST_TEST(ran == c.ran, boost::test_tools::per_element());
            BOOST_TEST(queue.size() == c.left);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_functor_that_queues_another_leaves_it_for_the_next_run)
{
    KT_FunctorQueue queue;
    std::vector<int> ran;
    queue.add(
        [&] {
            ran.push_back(1);
            queue.add([&] { ran.push_back(2); }, 10);
        },
        10);
    queue.run(10);
    BOOST_TEST(ran == std::vector<int>({ 1 }), boost::test_tools::per_element());
    queue.run(10);
    BOOST_TEST(ran == std::vector<int>({ 1, 2 }), boost::test_tools::per_element());
    BOOST_TEST(queue.empty());
}

BOOST_AUTO_TEST_CASE(item_3_sets_commands_to_3_and_the_first_tick_100_ms_later_back_to_0)
{
    Rig rig;
    const int32_t commands = rig.addCommands(5.f);
    KT_View_Draggable* source = rig.addSource({ 10.f, 10.f, 26.f, 12.f }, -1, commands);
    rig.play();
    rig.menus.chooseText("3");
    BOOST_TEST(source->mouseDown({ 15.f, 15.f }, KT_View_Draggable::kContext));
    BOOST_REQUIRE(rig.menus.shown.size() == 1u);
    BOOST_TEST(rig.menus.shown[0].size() == 5u);
    BOOST_TEST(rig.view.sent == std::vector<std::string>({ std::to_string(commands) + " 3" }),
        boost::test_tools::per_element());
    rig.now += 99;
    source->timer();
    BOOST_TEST(rig.view.sent.size() == 1u);
    rig.now += 1;
    source->timer();
    BOOST_TEST(rig.view.sent.back() == std::to_string(commands) + " 0");
    BOOST_TEST(rig.view.getParameterValue(commands, false) == 0.f);
    BOOST_TEST(source->pendingResets() == 0u);
}

BOOST_AUTO_TEST_CASE(two_quick_commands_each_get_their_own_reset_in_order)
{
    Rig rig;
    const int32_t commands = rig.addCommands(8.f);
    KT_View_Draggable* source = rig.addSource({ 10.f, 10.f, 26.f, 12.f }, -1, commands);
    rig.play();
    const std::string c = std::to_string(commands);
    rig.menus.chooseText("3");
    source->mouseDown({ 15.f, 15.f }, KT_View_Draggable::kContext);
    rig.now += 40;
    rig.menus.chooseText("7");
    source->mouseDown({ 15.f, 15.f }, KT_View_Draggable::kContext);
    BOOST_TEST(source->pendingResets() == 2u);
    rig.now += 60; // the first is due, the second 40 ms later
    source->timer();
    BOOST_TEST(rig.view.sent == std::vector<std::string>({ c + " 3", c + " 7", c + " 0" }),
        boost::test_tools::per_element());
    rig.now += 39;
    source->timer();
    BOOST_TEST(rig.view.sent.size() == 3u);
    rig.now += 1;
    source->timer();
    BOOST_TEST(rig.view.sent.size() == 4u);
    BOOST_TEST(source->pendingResets() == 0u);
}

BOOST_AUTO_TEST_CASE(the_command_menu_offers_one_item_per_step_up_to_63)
{
    struct Case {
        float maximum;
        size_t items;
    };
    for (const Case& c :
        { Case { 1.f, 1 }, Case { 63.f, 63 }, Case { 500.f, 63 }, Case { 0.f, 0 } }) {
        BOOST_TEST_CONTEXT("maximum " << c.maximum)
        {
            Rig rig;
            KT_View_Draggable* source
                = rig.addSource({ 10.f, 10.f, 26.f, 12.f }, -1, rig.addCommands(c.maximum));
            rig.play();
            rig.menus.chooseNothing();
            source->mouseDown({ 15.f, 15.f }, KT_View_Draggable::kContext);
            BOOST_REQUIRE(rig.menus.shown.size() == 1u);
            BOOST_TEST(rig.menus.shown[0].size() == c.items);
            if (c.items > 0)
                BOOST_TEST(rig.menus.shown[0].back().rfind(std::to_string(c.items), 0) == 0);
            BOOST_TEST(source->pendingResets() == 0u);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_drag_between_two_sources_fills_the_receivers_block)
{
    struct Case {
        const char* what;
        KT_DragDropType kind;
        std::string sourceBytes;
        size_t sourceSize;
        size_t targetSize;
        std::string expected;
    };
    const Case cases[] = {
        { "shorter binary data: zeros after it", KT_DragDropType::MidiFile,
            bytes({ 1, 0, 2, 0, 3 }), 5, 12, bytes({ 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0 }) },
        { "longer binary data: cut to the block", KT_DragDropType::MidiFile,
            bytes({ 9, 8, 7, 6, 5, 4, 3, 2 }), 8, 5, bytes({ 9, 8, 7, 6, 5 }) },
        { "a text ends at its terminator", KT_DragDropType::Text, "abc", 8, 8,
            bytes({ 'a', 'b', 'c', 0, 0, 0, 0, 0 }) },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Rig rig;
            const int32_t from = rig.addBlock("From", c.sourceSize, c.sourceBytes);
            // The receiver's old block is no zeros: what follows the drop must not be it.
            const int32_t to = rig.addBlock("To", c.targetSize, std::string(c.targetSize, 'Z'));
            KT_View_Draggable* source = rig.addSource({ 10.f, 10.f, 40.f, 40.f }, from, -1, c.kind);
            rig.addSource({ 200.f, 100.f, 40.f, 40.f }, to, -1, c.kind);
            rig.play();
            rig.dragBetween({ 20.f, 20.f }, { 210.f, 110.f });
            BOOST_REQUIRE(rig.view.blocks.size() == 1u);
            BOOST_TEST(rig.view.blocks[0] == c.expected);
            BOOST_TEST(
                std::string(rig.audio.data[to].begin(), rig.audio.data[to].end()) == c.expected);
            BOOST_TEST(KT_View_Draggable::dragSource() == nullptr);
            (void)source;
        }
    }
}

BOOST_AUTO_TEST_CASE(drops_of_another_kind_onto_the_source_or_from_outside_a_drag_change_nothing)
{
    Rig rig;
    const int32_t from = rig.addBlock("From", 6, "abcdef");
    const int32_t to = rig.addBlock("To", 6, "uvwxyz");
    KT_View_Draggable* source
        = rig.addSource({ 10.f, 10.f, 40.f, 40.f }, from, -1, KT_DragDropType::MidiFile);
    KT_View_Draggable* other
        = rig.addSource({ 200.f, 100.f, 40.f, 40.f }, to, -1, KT_DragDropType::Text);
    rig.play();

    // Another kind: the receiver lights no outline and takes nothing.
    rig.dragBetween({ 20.f, 20.f }, { 210.f, 110.f });
    BOOST_REQUIRE(rig.drag.answers.size() == 2u);
    BOOST_TEST(rig.drag.answers.back() < int32_t(KT_ViewControl::kDropCopy));
    // Onto itself.
    rig.dragBetween({ 20.f, 20.f }, { 30.f, 30.f });
    BOOST_REQUIRE(rig.drag.answers.size() == 4u);
    BOOST_TEST(rig.drag.answers.back() < int32_t(KT_ViewControl::kDropCopy));
    // Dropped data that comes from no drag of ours (a file from the desktop, say).
    const char text[] = "from elsewhere";
    rig.viewMan.eventRouter().handleDrop({ 210.f, 110.f }, 0, KT_DragDropType::Text, int32_t(sizeof text), text);
    other->dropData({ 10.f, 10.f }, 0, KT_DragDropType::Text, int32_t(sizeof text), text);

    BOOST_TEST(rig.view.blocks.empty());
    BOOST_TEST(std::string(rig.audio.data[to].begin(), rig.audio.data[to].end()) == "uvwxyz");
    BOOST_TEST(KT_View_Draggable::dragSource() == nullptr);
    BOOST_TEST(!source->isDropHover());
}

BOOST_AUTO_TEST_CASE(a_click_through_a_source_without_data_reaches_the_control_beneath)
{
    for (const bool clickThrough : { true, false }) {
        BOOST_TEST_CONTEXT("clickThrough " << clickThrough)
        {
            Rig rig;
            auto* beneath = new Beneath(&rig.viewMan, { 0.f, 0.f, 100.f, 100.f });
            rig.viewMan.getRootPane()->addChildControl(beneath, kAllLayers, false);
            KT_View_Draggable* source = rig.addSource({ 10.f, 10.f, 40.f, 40.f }, -1, -1);
            if (clickThrough)
                source->setProperty("clickThrough", -1, "yes");
            rig.play();
            BOOST_TEST(!source->mouseDown({ 20.f, 20.f }, 0));
            BOOST_TEST(beneath->events
                    == (clickThrough ? std::vector<std::string>({ "down", "up" })
                                     : std::vector<std::string>()),
                boost::test_tools::per_element());
            BOOST_TEST(source->getPassThrough().target == beneath);
            BOOST_TEST(!source->getPassThrough().tracking);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace DragSourceTests
