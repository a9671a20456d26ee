// The control base's input through the view manager: play-mode gestures reach the host as
// begin, perform and end edits and leave one undo step; edit-mode presses move and resize with
// bounds records; wheel runs form one step; typed value entry sets values and answers whether it
// took the key.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_TypedValueEntry.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCtlInTestLayers = 0xFFFFFFFFu;
constexpr int32_t kCtlInTestStateFlag = 0x40000000;
constexpr int32_t kCtlInTestNoUndoFlag = 0x20000000;

using CtlInEvents = std::vector<std::string>;

using CtlInView = ViewRig::GestureView;

/** A knob: it takes presses (unless told not to), a drag up raises port 0 by one per unit, and a
 *  wheel step by the step. */
class CtlInKnob : public KT_ViewControl {
public:
    CtlInKnob(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 2, nullptr, false);
        setName("knob");
        mWantsWheelUndo = true;
    }
    bool mouseDown(const KT_Point& point, uint32_t) override
    {
        ++ownPresses;
        mStart = getValue(0);
        return takesPress;
    }
    void mouseDrag(const KT_Point& point, uint32_t) override
    {
        const float value = mStart + (mPressPoint.y - point.y);
        changeParameterValue(0, &value);
    }
    void mouseWheel(int32_t delta, uint32_t) override
    {
        const float value = getValue(0) + float(delta);
        changeParameterValue(0, &value);
    }

    bool takesPress = true;
    int ownPresses = 0;

private:
    float mStart = 0.f;
};

/**
 * An instrument module "VCF1" with an automatable continuous "Cut" 0..100 at 50, a discrete
 * "Mode" 0..100 at 95, a "Quiet" parameter that records no undo, a "Prog" state parameter, and
 * "Fixed" closed to keyboard entry; an editor of 400 x 300 in play mode with one 100 x 50 knob at
 * (50, 50).
 */
struct CtlInEditor {
    CtlInEditor()
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        cut = audio.add(
            module, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 100, 50, KT_PF_Automatable);
        mode = audio.add(module, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 100, 95, KT_PF_Automatable);
        quiet = audio.add(module, "Quiet", "Quiet", KT_PARAM_CONTINUOUS, 0, 100, 10,
            KT_PF_Automatable | kCtlInTestNoUndoFlag);
        prog = audio.add(module, "Prog", "Program", KT_PARAM_DISCRETE, 0, 10, 0,
            KT_PF_Automatable | kCtlInTestStateFlag);
        fixed
            = audio.add(module, "Fixed", "Fixed", KT_PARAM_CONTINUOUS, 0, 100, 5, KT_PF_NoKeyStep);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, kCtlInTestLayers, false);
        knob = new CtlInKnob(&viewMan, { 50.f, 50.f, 100.f, 50.f });
        viewMan.getRootPane()->addChildControl(knob, kCtlInTestLayers, false);
        editRoot->setEditFlag(false);
    }
    ~CtlInEditor() { viewMan.shutdown(); }
    void bind(const std::vector<int32_t>& parameters)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            BOOST_REQUIRE(knob->connectParameterPort(
                int32_t(i), view.getParameterInfo(parameters[i], false)));
        view.events.clear();
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }
    std::vector<std::string> historyNames() const
    {
        std::vector<std::string> names;
        for (const auto& group : viewMan.undoHistory().getSteps())
            for (size_t i = 0; i < group->size(); ++i)
                names.push_back(std::to_string(names.size()) + ":" + group->at(i).getName());
        return names;
    }

    ViewRig::RigAudioMan audio;
    CtlInView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    CtlInKnob* knob = nullptr;
    int32_t cut = 0, mode = 0, quiet = 0, prog = 0, fixed = 0;
};

std::string ctlInName(const char* prefix, int32_t index)
{
    return std::string(prefix) + " " + std::to_string(index);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ControlInput)

BOOST_AUTO_TEST_CASE(play_mode_presses_open_gestures_and_leave_one_step)
{
    // Parameters are named by role and turned into indices once the editor exists.
    enum Role { kCut, kMode, kQuiet, kProg };
    struct Case {
        const char* name;
        std::vector<Role> ports;
        bool takes;
        bool enabled;
        float dragUp;
        /** Records of the pending group right after the press. */
        std::vector<std::string> pendingAtPress;
        /** "begin <role>", "perform <role> <value>", "end <role>" in order. */
        std::vector<std::pair<std::string, Role>> events;
        std::vector<std::string> values;
        bool pressAnswer;
        std::vector<std::string> committed;
    };
    const Case cases[] = {
        { "a drag on an automatable parameter: one begin and end, one step", { kCut }, true, true,
            10.f, { "Change Parameter" },
            { { "begin", kCut }, { "perform", kCut }, { "end", kCut } }, { "60" }, true,
            { "0:Change Parameter" } },
        { "a drag back to the same value commits nothing", { kCut }, true, true, 0.f,
            { "Change Parameter" }, { { "begin", kCut }, { "perform", kCut }, { "end", kCut } },
            { "50" }, true, {} },
        { "a state parameter records the state, and the ports after it nothing", { kProg, kCut },
            true, true, 0.f, { "preset" },
            { { "begin", kProg }, { "begin", kCut }, { "perform", kProg }, { "end", kProg },
                { "end", kCut } },
            { "0" }, true, {} },
        { "a parameter that asks for no undo gets no record", { kQuiet }, true, true, 5.f, {},
            { { "begin", kQuiet }, { "perform", kQuiet }, { "end", kQuiet } }, { "15" }, true, {} },
        { "a control that declines the press closes the gesture at once", { kCut }, false, true,
            10.f, {}, { { "begin", kCut }, { "end", kCut } }, {}, false, {} },
        { "a disabled control takes the press without its own handler", { kMode }, true, false,
            10.f, { "Change Parameter" }, { { "begin", kMode }, { "end", kMode } }, {}, true, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            CtlInEditor e;
            const int32_t index[] = { e.cut, e.mode, e.quiet, e.prog };
            std::vector<int32_t> parameters;
            for (Role role : c.ports)
                parameters.push_back(index[role]);
            e.bind(parameters);
            e.knob->takesPress = c.takes;
            e.knob->setEnabled(c.enabled);

            BOOST_TEST(e.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, 0) == c.pressAnswer);
            std::vector<std::string> pending;
            if (const KT_UndoGroup* group = e.viewMan.undoHistory().getPending())
                for (size_t i = 0; i < group->size(); ++i)
                    pending.push_back(group->at(i).getName());
            BOOST_TEST(pending == c.pendingAtPress, boost::test_tools::per_element());
            BOOST_TEST(e.knob->ownPresses == (c.enabled ? 1 : 0));
            if (c.pressAnswer) {
                e.viewMan.eventRouter().handleMouseDrag({ 100.f, 75.f - c.dragUp });
                e.viewMan.eventRouter().handleMouseUp({ 100.f, 75.f - c.dragUp });
            }
            BOOST_TEST(!e.knob->isGestureActive());

            CtlInEvents expected;
            size_t performs = 0;
            for (const auto& [kind, role] : c.events) {
                std::string line = ctlInName(kind.c_str(), index[role]);
                if (kind == "perform")
                    line += " " + c.values.at(performs++);
                expected.push_back(line);
            }
            BOOST_TEST(e.view.events == expected, boost::test_tools::per_element());
            BOOST_TEST(e.historyNames() == c.committed, boost::test_tools::per_element());
            BOOST_TEST(e.viewMan.undoHistory().getPending() == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_committed_parameter_step_undoes_and_redoes_the_value)
{
    CtlInEditor e;
    e.bind({ e.cut });
    e.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, 0);
    e.viewMan.eventRouter().handleMouseDrag({ 100.f, 55.f });
    e.viewMan.eventRouter().handleMouseUp({ 100.f, 55.f });
    BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
    KT_UndoGroup& step = *e.viewMan.undoHistory().getSteps().back();
    step.undo();
    BOOST_TEST(e.value(e.cut) == 50.f);
    BOOST_TEST(e.knob->getValue(0) == 50.f);
    BOOST_TEST(!step.at(0).isDone());
    step.redo();
    BOOST_TEST(e.value(e.cut) == 70.f);
    BOOST_TEST(step.at(0).isDone());
}

BOOST_AUTO_TEST_CASE(a_run_of_wheel_steps_is_one_gesture_and_one_step)
{
    CtlInEditor e;
    e.bind({ e.cut });
    e.viewMan.eventRouter().handleMouseWheel({ 100.f, 75.f }, 0, 1);
    e.viewMan.eventRouter().handleMouseWheel({ 101.f, 75.f }, 0, 1);
    BOOST_TEST(e.viewMan.undoHistory().getSteps().empty());
    // The pointer leaves: the gesture ends.
    e.viewMan.eventRouter().setWheelControl(nullptr);
    const std::string c = std::to_string(e.cut);
    const CtlInEvents expected { "begin " + c, "perform " + c + " 51", "perform " + c + " 52",
        "end " + c };
    BOOST_TEST(e.view.events == expected, boost::test_tools::per_element());
    const std::vector<std::string> committed { "0:Wheel Parameter" };
    BOOST_TEST(e.historyNames() == committed, boost::test_tools::per_element());
    BOOST_TEST(!e.knob->isWheelActive());
}

BOOST_AUTO_TEST_CASE(edit_mode_presses_move_and_resize_with_bounds_records)
{
    struct Case {
        const char* name;
        uint32_t extraFlags;
        KT_Point press;
        KT_Point drag;
        bool pressAnswer;
        uint32_t dragBits;
        KT_Rect after;
        std::vector<std::string> committed;
    };
    const Case cases[] = {
        { "the bottom-right handle grows 100 x 50 to 110 x 55", 0, { 148.f, 98.f }, { 10.f, 5.f },
            true, KT_ViewControl::kDragRight | KT_ViewControl::kDragBottom,
            { 50.f, 50.f, 110.f, 55.f }, { "0:resize" } },
        { "the top-left handle pulls the left and top edges", 0, { 51.f, 51.f }, { -4.f, -6.f },
            true, KT_ViewControl::kDragLeft | KT_ViewControl::kDragTop, { 46.f, 44.f, 104.f, 56.f },
            { "0:resize" } },
        { "the interior moves the control", 0, { 100.f, 75.f }, { 10.f, 5.f }, true, kCtlDragMove,
            { 60.f, 55.f, 100.f, 50.f }, { "0:move" } },
        { "without resizing, a handle moves too", kCtlNoResize, { 148.f, 98.f }, { 3.f, 4.f }, true,
            kCtlDragMove, { 53.f, 54.f, 100.f, 50.f }, { "0:move" } },
        { "a locked control declines and nothing moves", kCtlLocked, { 100.f, 75.f }, { 10.f, 5.f },
            false, 0, { 50.f, 50.f, 100.f, 50.f }, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            CtlInEditor e;
            e.viewMan.setEditMode(true);
            BOOST_REQUIRE(e.knob->isInEditMode());
            e.knob->setControlFlags(e.knob->getControlFlags() | c.extraFlags);
            BOOST_TEST(e.viewMan.eventRouter().handleMouseDown(c.press, 0) == c.pressAnswer);
            BOOST_TEST((e.knob->getControlFlags() & KT_ViewControl::kDragBits) == c.dragBits);
            e.viewMan.eventRouter().handleMouseDrag({ c.press.x + c.drag.x, c.press.y + c.drag.y });
            e.viewMan.eventRouter().handleMouseUp({ c.press.x + c.drag.x, c.press.y + c.drag.y });
            const KT_Rect& b = e.knob->getBounds();
            BOOST_TEST(b.x == c.after.x);
            BOOST_TEST(b.y == c.after.y);
            BOOST_TEST(b.w == c.after.w);
            BOOST_TEST(b.h == c.after.h);
            BOOST_TEST((e.knob->getControlFlags() & KT_ViewControl::kDragBits) == 0u);
            BOOST_TEST(e.historyNames() == c.committed, boost::test_tools::per_element());
            if (!c.committed.empty()) {
                // Undo puts the control back where the press found it; redo again.
                KT_UndoGroup& step = *e.viewMan.undoHistory().getSteps().back();
                step.undo();
                BOOST_TEST(e.knob->getBounds().x == 50.f);
                BOOST_TEST(e.knob->getBounds().y == 50.f);
                BOOST_TEST(e.knob->getBounds().w == 100.f);
                BOOST_TEST(e.knob->getBounds().h == 50.f);
                step.redo();
                BOOST_TEST(e.knob->getBounds().x == c.after.x);
                BOOST_TEST(e.knob->getBounds().w == c.after.w);
                BOOST_TEST(e.knob->getBounds().h == c.after.h);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(typed_entry_sets_values_and_answers_whether_it_took_the_key)
{
    enum Role { kCut, kMode, kFixed };
    struct Key {
        int32_t code;
        uint32_t modifiers;
        bool taken;
    };
    struct Case {
        const char* name;
        Role parameter;
        std::vector<Key> keys;
        float expected;
        const char* typedAfter;
    };
    const Case cases[] = {
        { "1 2 . 5 Return on a continuous 0..100 sets 12.5", kCut,
            { { '1', 0, true }, { '2', 0, true }, { '.', 0, true }, { '5', 0, true },
                { 13, 0, true } },
            12.5f, "" },
        { "twelve digits keep the first ten", kCut,
            { { '1', 0, true }, { '2', 0, true }, { '3', 0, true }, { '4', 0, true },
                { '5', 0, true }, { '6', 0, true }, { '7', 0, true }, { '8', 0, true },
                { '9', 0, true }, { '0', 0, true }, { '1', 0, true }, { '2', 0, true } },
            50.f, "1234567890" },
        { "a typed value beyond the range is clamped", kCut,
            { { '1', 0, true }, { '5', 0, true }, { '0', 0, true }, { 3, 0, true } }, 100.f, "" },
        { "'+' with control on a discrete parameter at 95 stops at 100", kMode,
            { { '+', 4, true } }, 100.f, "" },
        { "'-' with shift on a continuous parameter subtracts 0.01", kCut, { { '-', 1, true } },
            49.99f, "" },
        { "'-' on a discrete parameter subtracts 1", kMode, { { '-', 0, true } }, 94.f, "" },
        { "Return with nothing typed is not taken", kCut, { { 13, 0, false } }, 50.f, "" },
        { "a letter is not taken and ends the entry", kCut,
            { { '7', 0, true }, { 'A', 0, false }, { 13, 0, false } }, 50.f, "" },
        { "a parameter closed to keys takes no digit", kFixed, { { '5', 0, false } }, 5.f, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            CtlInEditor e;
            const int32_t index[] = { e.cut, e.mode, e.fixed };
            e.bind({ index[c.parameter] });
            e.viewMan.eventRouter().setTrackedControl(e.knob);
            for (const Key& key : c.keys)
                BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(key.code, key.modifiers) == key.taken,
                    "key " << key.code);
            BOOST_TEST(
                e.value(index[c.parameter]) == c.expected, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(std::string(KT_TypedValueEntry::typedText()) == c.typedAfter);
        }
    }
}

// A host records a typed value only inside an edit gesture; the value is one undo step.
BOOST_AUTO_TEST_CASE(a_typed_value_is_a_gesture_and_an_undo_step_of_its_own)
{
    CtlInEditor e;
    e.bind({ e.cut });
    e.viewMan.eventRouter().setTrackedControl(e.knob);
    for (const int32_t key : { '1', '2', '.', '5' })
        BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(key, 0));
    BOOST_TEST(e.view.events.empty());
    BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(13, 0));
    const std::string c = std::to_string(e.cut);
    const CtlInEvents expected { "begin " + c, "perform " + c + " 12.5", "end " + c };
    BOOST_TEST(e.view.events == expected, boost::test_tools::per_element());
    const std::vector<std::string> committed { "0:Change Parameter" };
    BOOST_TEST(e.historyNames() == committed, boost::test_tools::per_element());
    e.viewMan.undoHistory().getSteps().back()->undo();
    BOOST_TEST(e.value(e.cut) == 50.f);
}

BOOST_AUTO_TEST_CASE(a_press_ends_a_running_typed_entry)
{
    CtlInEditor e;
    e.bind({ e.cut });
    e.viewMan.eventRouter().setTrackedControl(e.knob);
    BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent('4', 0));
    BOOST_TEST(KT_TypedValueEntry::isTyping());
    e.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, 0);
    e.viewMan.eventRouter().handleMouseUp({ 100.f, 75.f });
    BOOST_TEST(!KT_TypedValueEntry::isTyping());
    // The next digit starts a new entry.
    BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent('8', 0));
    BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(13, 0));
    BOOST_TEST(e.value(e.cut) == 8.f);
}

/** A plain control that counts its deletions. */
class CtlInGone : public KT_ViewControl {
public:
    CtlInGone(KT_ViewMan* viewMan, const KT_Rect& bounds, const char* name, int* deaths)
        : KT_ViewControl(viewMan, bounds)
        , mDeaths(deaths)
    {
        setName(name);
    }
    ~CtlInGone() override { ++*mDeaths; }

private:
    int* mDeaths;
};

/** The names of the direct children of `parent`, in order. */
std::vector<std::string> ctlInChildNames(const KT_ViewControl& parent)
{
    std::vector<std::string> names;
    for (KT_ViewControl* c = firstControlFrom(parent.getFirstChild()); c != nullptr;
         c = nextControlAfter(c))
        names.push_back(c->getName());
    return names;
}

BOOST_AUTO_TEST_CASE(a_deleted_control_leaves_on_commit_and_undo_puts_it_back_in_place)
{
    struct Case {
        const char* name;
        std::vector<std::string> siblings;
        size_t victim;
    };
    const Case cases[] = {
        { "the first of three", { "del A", "del B", "del C" }, 0 },
        { "the middle one", { "del A", "del B", "del C" }, 1 },
        { "the last one", { "del A", "del B", "del C" }, 2 },
        { "the only child", { "del A" }, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            int deaths = 0;
            {
                CtlInEditor e;
                KT_ViewControl* box = new CtlInGone(&e.viewMan, { 200.f, 150.f, 190.f, 140.f }, "box", &deaths);
                e.viewMan.getRootPane()->addChildControl(box, kCtlInTestLayers, false);
                std::vector<KT_ViewControl*> children;
                for (size_t i = 0; i < c.siblings.size(); ++i) {
                    // Side by side, 40 wide; the victim holds a child of its own.
                    auto* child = new CtlInGone(&e.viewMan,
                        { 205.f + 45.f * float(i), 160.f, 40.f, 40.f }, c.siblings[i].c_str(),
                        &deaths);
                    box->addChildControl(child, kCtlInTestLayers, false);
                    children.push_back(child);
                }
                KT_ViewControl* victim = children[c.victim];
                auto* inner = new CtlInGone(&e.viewMan, victim->getBounds(), "inner", &deaths);
                victim->addChildControl(inner, kCtlInTestLayers, false);
                e.viewMan.getEditRoot()->setEditFlag(false);
                const KT_Rect& b = victim->getBounds();
                const KT_Point centre { b.x + b.w / 2.f, b.y + b.h / 2.f };
                KT_ViewControl* root = e.viewMan.getRootControl();
                BOOST_TEST(root->getControlInPoint(centre, false, nullptr) == inner);

                KT_ControlEditing(*victim).deleteControl();
                // Pending: still in the tree until the group is committed.
                BOOST_TEST(ctlInChildNames(*box) == c.siblings, boost::test_tools::per_element());
                BOOST_REQUIRE(e.viewMan.undoHistory().getPending() != nullptr);
                BOOST_TEST(std::string(e.viewMan.undoHistory().getPending()->name()) == "delete control");
                e.viewMan.undoHistory().commit();

                std::vector<std::string> without = c.siblings;
                without.erase(without.begin() + std::ptrdiff_t(c.victim));
                BOOST_TEST(ctlInChildNames(*box) == without, boost::test_tools::per_element());
                BOOST_TEST(victim->getParent() == nullptr);
                BOOST_TEST(victim->isDisposed());
                BOOST_TEST(inner->isDisposed());
                BOOST_TEST(root->getControlInPoint(centre, false, nullptr) != inner);
                BOOST_TEST(root->getControlInPoint(centre, false, nullptr) != victim);
                BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
                KT_UndoGroup& step = *e.viewMan.undoHistory().getSteps().back();

                step.undo();
                BOOST_TEST(ctlInChildNames(*box) == c.siblings, boost::test_tools::per_element());
                BOOST_TEST(victim->getParentControl() == box);
                BOOST_TEST(!victim->isDisposed());
                BOOST_TEST(!inner->isDisposed());
                BOOST_TEST(root->getControlInPoint(centre, false, nullptr) == inner);

                step.redo();
                BOOST_TEST(ctlInChildNames(*box) == without, boost::test_tools::per_element());
                BOOST_TEST(victim->isDisposed());
                BOOST_TEST(deaths == 0);
                // Destroying the history while the deletion holds deletes the control and its
                // child.
                e.viewMan.forgetControls(nullptr);
                BOOST_TEST(deaths == 2);
            }
            // The rest went with the editor, each once.
            BOOST_TEST(deaths == int(c.siblings.size()) + 2);
        }
    }
}

BOOST_AUTO_TEST_CASE(an_undone_delete_stays_in_the_tree_when_its_record_goes)
{
    int deaths = 0;
    CtlInEditor e;
    auto* gone = new CtlInGone(&e.viewMan, { 200.f, 150.f, 40.f, 40.f }, "del kept", &deaths);
    e.viewMan.getRootPane()->addChildControl(gone, kCtlInTestLayers, false);
    KT_ControlEditing(*gone).deleteControl();
    e.viewMan.undoHistory().commit();
    BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
    e.viewMan.undoHistory().getSteps().back()->undo();
    // A new deletion elsewhere drops nothing that names this control; the history going does
    // not delete a control that is back in the tree.
    e.viewMan.forgetControls(nullptr);
    BOOST_TEST(deaths == 0);
    BOOST_TEST(gone->getParentControl() == e.viewMan.getRootPane());
}

BOOST_AUTO_TEST_CASE(only_value_controls_answer_the_value_control_query)
{
    CtlInEditor e;
    e.viewMan.registerBuiltIns();
    BOOST_TEST(!e.knob->isValueControl());
    for (const char* type : { "Knob", "Button On-Off", "Radio/Buttongroup" }) {
        std::unique_ptr<KT_ViewControl> control(e.viewMan.createControl(type, nullptr));
        BOOST_REQUIRE(control != nullptr);
        BOOST_TEST(control->isValueControl(), type);
    }
    for (const char* type : { "Pane", "Label", "Surface", "CollPane" }) {
        std::unique_ptr<KT_ViewControl> control(e.viewMan.createControl(type, nullptr));
        BOOST_REQUIRE(control != nullptr);
        BOOST_TEST(!control->isValueControl(), type);
    }
}

BOOST_AUTO_TEST_SUITE_END()
