// How the view manager routes the mouse, the wheel and the keys to the controls: the tracked
// control and its drags, the wheel gesture and its timeout, the excluded rectangle, keys refused
// while dragging, keyboard navigation between controls, edit-mode selection and the double click
// that renames or reaches a label.

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kEvtRouteAllLayers = 0xFFFFFFFFu;

using EvtRouteCalls = std::vector<std::string>;

/** A control that writes every event it gets into a shared list: "<name> <event>". */
class EvtRouteProbe : public KT_ViewControl {
public:
    EvtRouteProbe(KT_ViewMan* viewMan, const char* name, const KT_Rect& bounds,
        EvtRouteCalls& calls, const KT_ControlTypeInfo* type = nullptr)
        : KT_ViewControl(viewMan, bounds)
        , mCalls(calls)
        , mType(type)
    {
        setupSlots(0, 1, nullptr, false);
        setName(name);
    }
    const KT_ControlTypeInfo* getTypeName() const override { return mType; }
    bool isKeyboardControllable() const override { return keyboard; }

    bool handleMouseDown(const KT_Point& p, uint32_t) override
    {
        add("down " + pointText(p));
        return drags;
    }
    void handleMouseDrag(const KT_Point& p, uint32_t) override { add("drag " + pointText(p)); }
    void handleMouseUp(const KT_Point& p, uint32_t) override { add("up " + pointText(p)); }
    void handleDoubleClick(const KT_Point& p, uint32_t) override { add("double"); }
    bool handleKeyDown(int32_t key, uint32_t) override
    {
        add("key " + std::to_string(key));
        return takesKeys;
    }
    bool keyDown(int32_t key, uint32_t) override
    {
        add("own key " + std::to_string(key));
        return takesKeys;
    }
    void mouseWheel(int32_t delta, uint32_t) override { add("wheel " + std::to_string(delta)); }
    void beginWheel() override { add("begin wheel"); }
    void endWheel() override { add("end wheel"); }
    bool wantsWheelUndo() const override { return wheelUndo; }
    bool mouseEnter(const KT_Point&) override
    {
        add("enter");
        return true;
    }
    void mouseLeave() override { add("leave"); }

    bool drags = true;
    bool takesKeys = false;
    bool wheelUndo = true;
    bool keyboard = true;

private:
    static std::string pointText(const KT_Point& p)
    {
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    void add(const std::string& what) { mCalls.push_back(std::string(getName()) + " " + what); }

    EvtRouteCalls& mCalls;
    const KT_ControlTypeInfo* mType;
};

KT_ControlTypeInfo evtRouteType(const char* name)
{
    KT_ControlTypeInfo type;
    std::snprintf(type.typeName, sizeof type.typeName, "%s", name);
    return type;
}

const KT_ControlTypeInfo kEvtRouteKnobType = evtRouteType("Knob");
const KT_ControlTypeInfo kEvtRouteLabelType = evtRouteType("Label");

/**
 * An editor without instance: the root pane of 400 x 300 in play mode, and in it 20 x 20 knobs
 * "a" at (10, 10), "b" at (100, 10), "r" at (300, 10) and "low" at (150, 30), a taller knob
 * "tall" at (200, 0, 20 x 40) and a label "label" at (10, 100, 60 x 20).
 */
struct EvtRouteEditor {
    EvtRouteEditor()
    {
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, kEvtRouteAllLayers, false);
        pane = viewMan.getRootPane();
        a = add("a", { 10.f, 10.f, 20.f, 20.f });
        b = add("b", { 100.f, 10.f, 20.f, 20.f });
        tall = add("tall", { 200.f, 0.f, 20.f, 40.f });
        add("r", { 300.f, 10.f, 20.f, 20.f });
        add("low", { 150.f, 30.f, 20.f, 20.f });
        label = add("label", { 10.f, 100.f, 60.f, 20.f }, &kEvtRouteLabelType);
        editRoot->setEditFlag(false);
    }
    ~EvtRouteEditor() { viewMan.shutdown(); }
    EvtRouteProbe* add(
        const char* name, const KT_Rect& r, const KT_ControlTypeInfo* type = &kEvtRouteKnobType)
    {
        auto* probe = new EvtRouteProbe(&viewMan, name, r, calls, type);
        pane->addChildControl(probe, kEvtRouteAllLayers, false);
        probes.push_back(probe);
        return probe;
    }
    EvtRouteProbe* byName(const std::string& name) const
    {
        for (EvtRouteProbe* probe : probes)
            if (name == probe->getName())
                return probe;
        return nullptr;
    }
    EvtRouteCalls take()
    {
        EvtRouteCalls out;
        out.swap(calls);
        return out;
    }
    static KT_Point at(float x, float y) { return { x, y }; }

    KT_ViewMan viewMan { nullptr };
    EvtRouteCalls calls;
    std::vector<EvtRouteProbe*> probes;
    KT_ViewControl* pane = nullptr;
    EvtRouteProbe* a = nullptr;
    EvtRouteProbe* b = nullptr;
    EvtRouteProbe* tall = nullptr;
    EvtRouteProbe* label = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ViewEventRouting)

BOOST_AUTO_TEST_CASE(events_reach_the_controls_they_should)
{
    struct Case {
        const char* name;
        std::function<void(EvtRouteEditor&)> run;
        EvtRouteCalls expected;
        /** The tracked control afterwards ("" for none). */
        const char* tracked;
    };
    const Case cases[] = {
        { "a click is tracked to the release, in view units",
            [](EvtRouteEditor& e) {
                BOOST_TEST(e.viewMan.eventRouter().handleMouseDown(e.at(15.f, 15.f), 0));
                e.viewMan.eventRouter().handleMouseDrag(e.at(16.f, 12.f));
                e.viewMan.eventRouter().handleMouseUp(e.at(16.f, 11.f));
                BOOST_TEST(!e.viewMan.eventRouter().isMouseDown());
            },
            { "a down 15,15", "a drag 16,12", "a up 16,11" }, "a" },
        { "a down inside the excluded rectangle is not taken",
            [](EvtRouteEditor& e) {
                e.viewMan.eventRouter().handleMouseDown(e.at(105.f, 15.f), 0);
                e.viewMan.eventRouter().handleMouseUp(e.at(105.f, 15.f));
                const KT_Rect excluded { 0.f, 0.f, 50.f, 50.f };
                e.viewMan.setExcludedRect(&excluded);
                BOOST_TEST(!e.viewMan.eventRouter().handleMouseDown(e.at(15.f, 15.f), 0));
            },
            { "b down 105,15", "b up 105,15" }, "b" },
        { "a second down while dragging first releases the old control",
            [](EvtRouteEditor& e) {
                e.viewMan.eventRouter().handleMouseDown(e.at(15.f, 15.f), 0);
                e.viewMan.eventRouter().handleMouseDown(e.at(105.f, 15.f), 0);
            },
            { "a down 15,15", "a up 105,15", "b down 105,15" }, "b" },
        { "two wheel steps form one gesture; another knob ends it before its own begins",
            [](EvtRouteEditor& e) {
                e.viewMan.eventRouter().handleMouseWheel(e.at(15.f, 15.f), 0, 1);
                e.viewMan.eventRouter().handleMouseWheel(e.at(16.f, 16.f), 0, 1);
                BOOST_TEST(e.viewMan.eventRouter().getWheelControl() == e.a);
                e.viewMan.eventRouter().handleMouseWheel(e.at(105.f, 15.f), 0, -1);
                BOOST_TEST(e.viewMan.eventRouter().getWheelControl() == e.b);
            },
            { "a begin wheel", "a wheel 1", "a wheel 1", "a end wheel", "b begin wheel",
                "b wheel -1" },
            "" },
        { "a control without wheel undo starts no gesture",
            [](EvtRouteEditor& e) {
                e.a->wheelUndo = false;
                e.viewMan.eventRouter().handleMouseWheel(e.at(15.f, 15.f), 0, 1);
                e.viewMan.eventRouter().handleMouseWheel(e.at(15.f, 15.f), 0, 1);
                BOOST_TEST(e.viewMan.eventRouter().getWheelControl() == nullptr);
            },
            { "a begin wheel", "a wheel 1", "a begin wheel", "a wheel 1" }, "" },
        { "a button ends the wheel gesture",
            [](EvtRouteEditor& e) {
                e.viewMan.eventRouter().handleMouseWheel(e.at(15.f, 15.f), 0, 1);
                e.viewMan.eventRouter().handleMouseDown(e.at(105.f, 15.f), 0);
            },
            { "a begin wheel", "a wheel 1", "a end wheel", "b down 105,15" }, "b" },
        { "a key while dragging is refused",
            [](EvtRouteEditor& e) {
                e.a->takesKeys = true;
                e.viewMan.eventRouter().handleMouseDown(e.at(15.f, 15.f), 0);
                BOOST_TEST(!e.viewMan.eventRouter().handleKeyEvent('5', 0));
                e.viewMan.eventRouter().handleMouseUp(e.at(15.f, 15.f));
                BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent('5', 0));
            },
            { "a down 15,15", "a up 15,15", "a key 53" }, "a" },
        { "a key the tracked control leaves goes to the focus control",
            [](EvtRouteEditor& e) {
                e.viewMan.eventRouter().handleMouseDown(e.at(15.f, 15.f), 0);
                e.viewMan.eventRouter().handleMouseUp(e.at(15.f, 15.f));
                BOOST_TEST(!e.viewMan.eventRouter().handleKeyEvent('7', 0));
                e.b->takesKeys = true;
                e.viewMan.eventRouter().setFocusControl(e.b);
                BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent('7', 0));
            },
            { "a down 15,15", "a up 15,15", "a key 55", "a key 55", "b own key 55" }, "a" },
        { "hover enters, moves and leaves",
            [](EvtRouteEditor& e) {
                e.viewMan.eventRouter().handleMouseDrag(e.at(15.f, 15.f));
                e.viewMan.eventRouter().handleMouseDrag(e.at(16.f, 15.f));
                e.viewMan.eventRouter().handleMouseDrag(e.at(105.f, 15.f));
                e.viewMan.eventRouter().handleMouseDrag(e.at(390.f, 290.f));
            },
            { "a enter", "a leave", "b enter", "b leave" }, "" },
        { "a double click in play mode reaches the control",
            [](EvtRouteEditor& e) { e.viewMan.eventRouter().handleDoubleClick(e.at(15.f, 15.f), 0); },
            { "a double" }, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            EvtRouteEditor editor;
            c.run(editor);
            BOOST_TEST(editor.take() == c.expected, boost::test_tools::per_element());
            const KT_ViewControl* tracked = editor.viewMan.eventRouter().getTrackedControl();
            BOOST_TEST(std::string(tracked != nullptr ? tracked->getName() : "") == c.tracked);
        }
    }
}

BOOST_AUTO_TEST_CASE(window_points_become_view_units)
{
    struct Case {
        float scale;
        KT_Point origin;
        KT_Point window;
        KT_Point view;
    };
    const Case cases[] = {
        { 1.f, { 0.f, 0.f }, { 15.4f, 15.6f }, { 15.f, 16.f } },
        { 2.f, { 0.f, 0.f }, { 31.f, 29.f }, { 16.f, 15.f } },
        { 1.5f, { 10.f, 20.f }, { 40.f, 50.f }, { 20.f, 20.f } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("scale " << c.scale << " at " << c.window.x << "," << c.window.y)
        {
            EvtRouteEditor editor;
            editor.viewMan.setScale(c.scale);
            editor.viewMan.eventRouter().setWindowOrigin(c.origin);
            const KT_Point p = editor.viewMan.eventRouter().toViewPoint(c.window);
            BOOST_TEST(p.x == c.view.x);
            BOOST_TEST(p.y == c.view.y);
        }
    }
    // At twice the size a click at window pixel (210, 30) is knob b at view (105, 15).
    EvtRouteEditor editor;
    editor.viewMan.setScale(2.f);
    BOOST_TEST(editor.viewMan.eventRouter().findControlAt({ 210.f, 30.f }) == editor.b);
    BOOST_TEST(editor.viewMan.eventRouter().findControlAt({ 790.f, 590.f }) == editor.viewMan.getRootPane());
}

BOOST_AUTO_TEST_CASE(the_wheel_gesture_ends_twenty_ticks_after_its_last_step)
{
    EvtRouteEditor editor;
    editor.viewMan.eventRouter().handleMouseWheel({ 15.f, 15.f }, 0, 1);
    for (int tick = 1; tick < KT_EventRouter::kWheelGestureTicks; ++tick)
        editor.viewMan.onTimer();
    // A step before the countdown ran out starts it again.
    editor.viewMan.eventRouter().handleMouseWheel({ 15.f, 15.f }, 0, 1);
    for (int tick = 1; tick < KT_EventRouter::kWheelGestureTicks; ++tick)
        editor.viewMan.onTimer();
    BOOST_TEST(editor.viewMan.eventRouter().getWheelControl() == editor.a);
    editor.viewMan.onTimer();
    BOOST_TEST(editor.viewMan.eventRouter().getWheelControl() == nullptr);
    BOOST_TEST(editor.take() == (EvtRouteCalls { "a begin wheel", "a wheel 1", "a wheel 1",
                                    "a end wheel" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(arrow_keys_walk_to_the_nearest_control_in_a_band)
{
    struct Case {
        const char* name;
        const char* start;
        std::vector<int32_t> keys;
        std::vector<std::string> visited;
    };
    // Centres: a (20, 20), b (110, 20), low (160, 40), tall (210, 20), r (310, 20). The band of
    // r and b reaches y 5 to 35; the band of the taller "tall" y -10 to 50, which holds low.
    const Case cases[] = {
        { "left twice keeps the band of the first control though the second is taller", "r",
            { 28, 28 }, { "tall", "b" } },
        { "another direction starts a band of its own", "r", { 28, 31, 28 },
            { "tall", "tall", "low" } },
        { "right walks the row to its end", "a", { 29, 29, 29, 29 }, { "b", "tall", "r", "r" } },
        { "up from the top stays", "a", { 30 }, { "a" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            EvtRouteEditor editor;
            KT_ViewControl* start = editor.byName(c.start);
            BOOST_REQUIRE(start != nullptr);
            editor.viewMan.eventRouter().setTrackedControl(start);
            std::vector<std::string> visited;
            for (int32_t key : c.keys) {
                BOOST_TEST(editor.viewMan.eventRouter().handleKeyEvent(key, 0));
                visited.push_back(editor.viewMan.eventRouter().getTrackedControl()->getName());
            }
            BOOST_TEST(visited == c.visited, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(edit_mode_selects_and_double_clicks_rename_all_but_labels)
{
    EvtRouteEditor editor;
    editor.viewMan.getEditRoot()->setEditFlag(true);
    ZarnTest::LogCapture capture;
    // A click selects the control alone; a shift click adds another; a plain click on it again
    // keeps the selection.
    editor.viewMan.eventRouter().handleMouseDown({ 15.f, 15.f }, 0);
    editor.viewMan.eventRouter().handleMouseUp({ 15.f, 15.f });
    BOOST_TEST(editor.viewMan.getSelectionHead() == editor.a);
    BOOST_TEST(!editor.viewMan.hasMultiSelection());
    editor.viewMan.eventRouter().handleMouseDown({ 105.f, 15.f }, 1);
    editor.viewMan.eventRouter().handleMouseUp({ 105.f, 15.f });
    BOOST_TEST(editor.viewMan.hasMultiSelection());
    BOOST_TEST((editor.b->getControlFlags() & kCtlSelected) != 0);
    // A plain click elsewhere selects that one alone.
    editor.viewMan.eventRouter().handleMouseDown({ 205.f, 30.f }, 0);
    editor.viewMan.eventRouter().handleMouseUp({ 205.f, 30.f });
    BOOST_TEST(editor.viewMan.getSelectionHead() == editor.tall);
    BOOST_TEST(!editor.viewMan.hasMultiSelection());
    BOOST_TEST((editor.a->getControlFlags() & kCtlSelected) == 0);
    // Double clicks: a knob opens the rename input, a label gets the click itself.
    editor.take();
    editor.viewMan.eventRouter().handleDoubleClick({ 15.f, 15.f }, 0);
    BOOST_TEST(capture.contains("rename a"));
    editor.viewMan.eventRouter().handleDoubleClick({ 20.f, 110.f }, 0);
    BOOST_TEST(!capture.contains("rename label"));
    BOOST_TEST(editor.take() == (EvtRouteCalls { "label double" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_selected_member_of_a_group_hands_the_click_to_its_group)
{
    EvtRouteEditor editor;
    EvtRouteProbe* group = editor.add("group", { 10.f, 150.f, 100.f, 100.f });
    auto* member = new EvtRouteProbe(
        &editor.viewMan, "member", { 20.f, 160.f, 20.f, 20.f }, editor.calls, &kEvtRouteKnobType);
    group->addChildControl(member, kEvtRouteAllLayers, false);
    member->setControlFlags(member->getControlFlags() | kCtlInSelection);
    editor.viewMan.getEditRoot()->setEditFlag(true);
    // First click: the member alone is selected; the second drags its group.
    editor.viewMan.eventRouter().handleMouseDown({ 25.f, 165.f }, 0);
    editor.viewMan.eventRouter().handleMouseUp({ 25.f, 165.f });
    BOOST_TEST(editor.viewMan.eventRouter().getTrackedControl() == member);
    editor.viewMan.eventRouter().handleMouseDown({ 25.f, 165.f }, 0);
    BOOST_TEST(editor.viewMan.eventRouter().getTrackedControl() == group);
    editor.viewMan.eventRouter().handleMouseUp({ 25.f, 165.f });
}

BOOST_AUTO_TEST_SUITE_END()
