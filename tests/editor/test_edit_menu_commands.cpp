// Menu commands that act through the view interface or on children: meta assignment ("assign to"
// and its command), setting a value, binding a module's controls into a container, reassigning
// children to another module, and the graphic slots' items.

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kEmcAllLayers = 0xFFFFFFFFu;
constexpr int32_t kEmcMetaType = 2;
constexpr int32_t kEmcMetaFlag = 8;

const KT_SlotName kEmcGraphicSlots[] = { "Face", "Back" };

/** A control with three ports that accept every type and two graphic slots. */
class EmcControl : public KT_ViewControl {
public:
    EmcControl(KT_ViewMan* viewMan, const KT_Rect& bounds, const char* name)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 3, nullptr, 0, nullptr, 0, nullptr, 2, kEmcGraphicSlots, false);
        setName(name);
    }
};

class EmcGraphic : public KT_Graphic {
public:
    EmcGraphic(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
        setWidth(10.f);
        setHeight(10.f);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
    }
};

/**
 * A core "PCore" with two meta pages of two slots ("MT11" ... "MT22" and their ranges), two
 * filters "F1" and "F2" with a continuous "Cut" open to meta assignment (flag 8), a continuous
 * "Res" that is not, and the macros "Macro A" and "Macro B"; an editor whose control "Ctl" has
 * F1's "Cut" on port 0 and "Res" on port 1.
 */
struct EmcEditor {
    EmcEditor()
    {
        const int32_t core = audio.addModule("PCore", "Core");
        for (int page = 1; page <= 2; ++page)
            for (int slot = 1; slot <= 2; ++slot) {
                const std::string n = std::to_string(page) + std::to_string(slot);
                audio.add(core, ("MT" + n).c_str(), ("Slot " + n).c_str(), KT_PARAM_DISCRETE, -1,
                    65535, -1);
                audio.add(core, ("ML" + n).c_str(), "Low", KT_PARAM_CONTINUOUS, -100, 100, 0);
                audio.add(core, ("MR" + n).c_str(), "High", KT_PARAM_CONTINUOUS, -100, 100, 0);
            }
        for (int f = 0; f < 2; ++f) {
            const std::string name = "F" + std::to_string(f + 1);
            const int32_t module = audio.addModule(name.c_str(), ("Filter " + name).c_str());
            cut[f] = audio.add(module, "Cut", ("Cutoff " + name).c_str(), KT_PARAM_CONTINUOUS, -100,
                100, 0, kEmcMetaFlag);
            res[f] = audio.add(
                module, "Res", ("Resonance " + name).c_str(), KT_PARAM_CONTINUOUS, 0, 100, 0);
        }
        audio.add(1, "MacA", "Macro A", kEmcMetaType, 0, 1, 0);
        audio.add(1, "MacB", "Macro B", kEmcMetaType, 0, 1, 0);
        view.initializeConnections(&viewMan);
        if (viewMan.getControlTypes() == nullptr)
            viewMan.registerBuiltIns();
        viewMan.setEditorSize(600.f, 400.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kEmcAllLayers, false);
        control = add(new EmcControl(&viewMan, { 50.f, 50.f, 100.f, 50.f }, "Ctl"));
        bind(control, 0, cut[0]);
        bind(control, 1, res[0]);
        viewMan.menus().setPresenter(&script);
    }
    ~EmcEditor() { viewMan.shutdown(); }
    template <typename T> T* add(T* c, KT_ViewControl* parent = nullptr)
    {
        (parent != nullptr ? parent : viewMan.getRootPane())
            ->addChildControl(c, kEmcAllLayers, false);
        return c;
    }
    void bind(KT_ViewControl* c, int32_t port, int32_t parameter)
    {
        BOOST_REQUIRE(c->connectParameterPort(port, view.getParameterInfo(parameter, false)));
    }
    /** Hands `command` (with the record of `parameter` as data, -1 none) to the control. */
    bool perform(KT_ViewControl* c, int32_t menu, int32_t command, int32_t parameter = -1)
    {
        KT_MenuItem item;
        item.command = command;
        if (parameter >= 0)
            item.data
                = int64_t(reinterpret_cast<intptr_t>(view.getParameterInfo(parameter, false)));
        return c->performMenu({ 0.f, 0.f }, menu, 1, &item);
    }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    EmcControl* control = nullptr;
    int32_t cut[2] {};
    int32_t res[2] {};
};

int32_t emcMeta(int32_t port, int32_t page)
{
    return (port << 24) | (page << 16) | KT_ViewControl::kMenuCmdMeta;
}

} // namespace

BOOST_AUTO_TEST_SUITE(EditMenuCommands)

BOOST_AUTO_TEST_CASE(assign_to_lists_the_meta_pages_and_checks_the_holding_one)
{
    EmcEditor e;
    BOOST_REQUIRE_EQUAL(e.view.getNumMetaParameters(), 2);
    BOOST_REQUIRE_EQUAL(e.view.getNumMidiAssignSlots(), 2);
    // Page 2 already holds the cutoff in its second slot.
    e.view.getMidiAssignText(1, e.cut[0], 1);
    e.viewMan.beginMenu(e.control, { 0.f, 0.f }, 0);
    KT_ControlMenus(*e.control).buildAssignMenu(0);
    const std::vector<std::string> lines
        = KT_ScriptedMenuChoice::describe(e.viewMan.menus().getTable());
    e.viewMan.endMenu();
    // Only port 0 (continuous, flag 8) is offered; port 1's resonance lacks the flag.
    const std::vector<std::string> expected = {
        "assign to >",
        "  Macro A (" + std::to_string(emcMeta(0, 0)) + ") [ ]",
        "  Macro B (" + std::to_string(emcMeta(0, 1)) + ") [x]",
    };
    BOOST_CHECK_EQUAL_COLLECTIONS(lines.begin(), lines.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_CASE(the_meta_command_fills_the_first_free_slot_or_names_its_port_error)
{
    EmcEditor e;
    e.view.getMidiAssignText(0, e.res[1], 0); // slot 1 of page 1 is taken
    struct Case {
        const char* what;
        int32_t port;
        int32_t page;
        bool answer;
        const char* log;
    };
    const Case cases[] = {
        { "beyond the ports", 3, 0, false, "AssignMeta Parameter Port exceeded" },
        { "a free port", 2, 0, false, "AssignMeta Parameter Port empty" },
        { "the cutoff on page 1", 0, 0, true, nullptr },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            ZarnTest::LogCountScope counts;
            ZarnTest::LogCapture log;
            BOOST_CHECK_EQUAL(
                e.perform(e.control, KT_ViewMan::kMenuOwn, emcMeta(c.port, c.page)), c.answer);
            if (c.log != nullptr)
                BOOST_CHECK(log.contains(c.log));
        }
    }
    BOOST_CHECK_EQUAL(e.view.getMidiAssignTarget(0, 0), e.res[1]);
    BOOST_CHECK_EQUAL(e.view.getMidiAssignTarget(0, 1), e.cut[0]);
    BOOST_CHECK_EQUAL(e.view.getMidiAssignTarget(1, 0), -1);
}

BOOST_AUTO_TEST_CASE(set_value_sends_the_argument_as_a_signed_16_bit_number)
{
    struct Case {
        uint32_t argument;
        const char* sent;
    };
    const Case cases[] = { { 5u, "5" }, { 0xFFFFu, "-1" }, { 0x8000u, "-32768" } };
    for (const Case& c : cases) {
        EmcEditor e;
        ZarnTest::LogCountScope counts;
        ZarnTest::LogCapture log;
        const auto command
            = int32_t((c.argument << 16) | uint32_t(KT_ViewControl::kMenuCmdSetValue));
        BOOST_TEST_CONTEXT(c.sent)
        {
            BOOST_CHECK(!e.perform(e.control, KT_ViewMan::kMenuOwn, command, e.cut[1]));
            BOOST_REQUIRE(!e.view.events.empty());
            BOOST_CHECK_EQUAL(
                e.view.events.back(), "perform " + std::to_string(e.cut[1]) + " " + c.sent);
            BOOST_CHECK(log.contains("setting Param " + std::to_string(e.cut[1]) + " to "));
        }
    }
}

BOOST_AUTO_TEST_CASE(reassign_children_moves_the_first_child_and_its_siblings_to_a_module)
{
    EmcEditor e;
    KT_ViewControl* pane = e.add(e.viewMan.createControl("Pane", nullptr));
    auto* first = e.add(new EmcControl(&e.viewMan, { 10.f, 10.f, 20.f, 20.f }, "First"), pane);
    auto* second = e.add(new EmcControl(&e.viewMan, { 40.f, 10.f, 20.f, 20.f }, "Second"), pane);
    e.bind(first, 0, e.cut[0]);
    e.bind(second, 0, e.res[0]);
    e.bind(second, 1, e.cut[0]);
    BOOST_CHECK(
        e.perform(pane, KT_ViewMan::kMenuEdit, (2 << 16) | KT_ViewControl::kMenuCmdReassign));
    BOOST_CHECK_EQUAL(first->getParamInfo(0)->ParamID, e.cut[1]);
    BOOST_CHECK_EQUAL(second->getParamInfo(0)->ParamID, e.res[1]);
    BOOST_CHECK_EQUAL(second->getParamInfo(1)->ParamID, e.cut[1]);
    BOOST_CHECK(second->getParamInfo(2) == nullptr);
    // The control outside the pane keeps its module.
    BOOST_CHECK_EQUAL(e.control->getParamInfo(0)->ParamID, e.cut[0]);
}

BOOST_AUTO_TEST_CASE(the_module_item_lays_out_the_module_in_the_container)
{
    EmcEditor e;
    KT_ViewControl* pane = e.add(e.viewMan.createControl("Pane", nullptr));
    e.viewMan.setEditMode(true);
    e.script.chooseText("Filter F2");
    const KT_Rect& r = pane->getBounds();
    e.viewMan.eventRouter().handleMouseDown({ r.x + r.w / 2.f, r.y + r.h / 2.f }, 2);
    std::vector<int32_t> bound;
    for (KT_ViewControl* c = firstControlFrom(pane->getFirstChild()); c != nullptr;
         c = nextControlAfter(c))
        if (const ParameterInfo* record = c->getParamInfo(0))
            bound.push_back(record->ParamID);
    BOOST_CHECK(std::find(bound.begin(), bound.end(), e.cut[1]) != bound.end());
    BOOST_CHECK(std::find(bound.begin(), bound.end(), e.cut[0]) == bound.end());
}

BOOST_AUTO_TEST_CASE(graphic_items_fill_and_empty_their_slot)
{
    EmcEditor e;
    auto* art = new EmcGraphic(&e.viewMan, "ArtOne");
    e.viewMan.graphics().add(art);
    e.viewMan.setEditMode(true);
    e.script.chooseText("ArtOne");
    e.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, 2);
    BOOST_REQUIRE(!e.script.shown.empty());
    // The first "ArtOne" is in the first slot's sub-menu.
    BOOST_CHECK(e.control->getSlotGraphic(0) == art);
    BOOST_CHECK(e.control->getSlotGraphic(1) == nullptr);
    e.control->setGraphic(art, 1);
    e.script.chooseCommand((1 << 16) | KT_ViewControl::kMenuCmdGraphic);
    e.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, 2);
    BOOST_CHECK(e.control->getSlotGraphic(1) == nullptr);
    BOOST_CHECK(e.control->getSlotGraphic(0) == art);
}

BOOST_AUTO_TEST_SUITE_END()
