// The edit menu of a control in edit mode: the "Parameters" tree or its one-module form, the
// colour and graphic slots, listener sources, creating controls, size to fit with its undo step,
// layers, and renaming; and the answers controls give to menus that list controls.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kEmAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kEmContext = 2;

using EmLines = std::vector<std::string>;

const int32_t kEmContinuous[] = { kPortContinuous };
const int32_t kEmDiscrete[] = { kPortDiscrete };
const KT_PortDefinition kEmPorts[] = {
    { 0, "Value", 1, kEmContinuous },
    { 1, "Step", 1, kEmDiscrete },
    { 2, "Other", 1, kEmContinuous },
    { 3, "Last", 1, kEmContinuous },
};
const KT_PortDefinition kEmListenerPorts[] = { { 0, "Follow", 1, kEmContinuous } };
const KT_SlotName kEmColourSlots[] = { "Fill", "Frame" };
const KT_SlotName kEmGraphicSlots[] = { "Face" };

/** A control with `ports` of the four ports above, two colour slots, a graphic slot and, when
 *  asked, one listener port. */
class EmControl : public KT_ViewControl {
public:
    EmControl(
        KT_ViewMan* viewMan, const KT_Rect& bounds, const char* name, int32_t ports, bool listens)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, ports, kEmPorts, listens ? 1 : 0, kEmListenerPorts, 2, kEmColourSlots, 1,
            kEmGraphicSlots, false);
        setName(name);
    }
};

/** A graphic of a given size. */
class EmGraphic : public KT_Graphic {
public:
    EmGraphic(KT_ViewMan* viewMan, const char* name, float width, float height)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
        setWidth(width);
        setHeight(height);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
    }
};

/** `modules` modules "M0", "M1", ... with a continuous "Cut" ("Cutoff <m>") and a discrete "Sw"
 *  each; an editor of 600 x 400 in edit mode with the control "Target" (50, 50, 100 x 50) of
 *  four ports; menus answered by a script. */
struct EmEditor {
    explicit EmEditor(int32_t modules = 2)
    {
        for (int32_t m = 0; m < modules; ++m) {
            const std::string shortName = "M" + std::to_string(m);
            const std::string longName = "Module " + std::to_string(m);
            audio.addModule(shortName.c_str(), longName.c_str());
            cut.push_back(audio.add(m, "Cut", ("Cutoff " + std::to_string(m)).c_str(),
                KT_PARAM_CONTINUOUS, 0, 100, 50));
            audio.add(m, "Sw", ("Switch " + std::to_string(m)).c_str(), KT_PARAM_DISCRETE, 0, 1, 0);
        }
        view.initializeConnections(&viewMan);
        if (viewMan.getControlTypes() == nullptr)
            viewMan.registerBuiltIns();
        viewMan.setEditorSize(600.f, 400.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kEmAllLayers, false);
        target = add(new EmControl(&viewMan, { 50.f, 50.f, 100.f, 50.f }, "Target", 4, false));
        viewMan.menus().setPresenter(&script);
        viewMan.setEditMode(true);
        KT_ControlMenus::setMenuModule(0);
    }
    ~EmEditor() { viewMan.shutdown(); }
    template <typename T> T* add(T* control, KT_ViewControl* parent = nullptr)
    {
        (parent != nullptr ? parent : viewMan.getRootPane())
            ->addChildControl(control, kEmAllLayers, false);
        return control;
    }
    /** A context click on `control` at its middle; the lines of the menu shown. */
    EmLines contextClick(const KT_ViewControl* control)
    {
        const KT_Rect& r = control->getBounds();
        return contextClickAt({ r.x + r.w / 2.f, r.y + r.h / 2.f });
    }
    EmLines contextClickAt(const KT_Point& point)
    {
        const size_t before = script.shown.size();
        viewMan.eventRouter().handleMouseDown(point, kEmContext);
        viewMan.eventRouter().handleMouseUp(point);
        return script.shown.size() > before ? script.shown.back() : EmLines { "<no menu>" };
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    EmControl* target = nullptr;
    std::vector<int32_t> cut;
};

size_t emIndent(const std::string& line)
{
    return line.find_first_not_of(' ');
}

/** The index of the first line equal to `text` after `from` (its indent included), or npos. */
size_t emFind(const EmLines& lines, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == text)
            return i;
    return std::string::npos;
}

/** The text of the sub-menu entry line `i` sits in ("" at the top). */
std::string emParentOf(const EmLines& lines, size_t i)
{
    const size_t indent = emIndent(lines[i]);
    for (size_t k = i; k-- > 0;)
        if (emIndent(lines[k]) < indent)
            return lines[k].substr(emIndent(lines[k]));
    return "";
}

} // namespace

BOOST_AUTO_TEST_SUITE(EditMenuItems)

BOOST_AUTO_TEST_CASE(parameters_show_one_module_above_a_hundred_module_ports)
{
    struct Case {
        int32_t modules;
        int32_t menuModule;
        bool oneModule;
        const char* shownModule;
    };
    const Case cases[] = {
        { 30, 3, true, "Module: Module 3" },
        { 30, 30, true, "Module: Module 0" }, // not below the count: clamped
        { 30, -2, true, "Module: Module 0" },
        { 26, 1, true, "Module: Module 1" }, // 104 module ports
        { 25, 1, false, nullptr }, // exactly 100: the full tree
        { 20, 0, false, nullptr },
    };
    for (const Case& c : cases) {
        EmEditor e(c.modules);
        KT_ControlMenus::setMenuModule(c.menuModule);
        e.script.chooseNothing();
        const EmLines lines = e.contextClick(e.target);
        BOOST_TEST_CONTEXT(c.modules << " modules, menu module " << c.menuModule)
        {
            BOOST_REQUIRE(emFind(lines, "Parameters >") != std::string::npos);
            BOOST_CHECK_EQUAL(emFind(lines, "  Select Module >") != std::string::npos, c.oneModule);
            if (c.oneModule) {
                BOOST_CHECK(
                    emFind(lines, std::string("  ") + c.shownModule + " (0)") != std::string::npos);
                // Each port offers the parameters it accepts of that module only.
                const size_t value = emFind(lines, "  Value >");
                BOOST_REQUIRE(value != std::string::npos);
                const std::string shown = c.shownModule + std::strlen("Module: Module ");
                BOOST_CHECK_EQUAL(lines[value + 1], "    Cutoff " + shown + " (6) [ ]");
                BOOST_CHECK_EQUAL(emIndent(lines[value + 2]), 2u);
                const size_t step = emFind(lines, "  Step >");
                BOOST_REQUIRE(step != std::string::npos);
                BOOST_CHECK_EQUAL(lines[step + 1], "    Switch " + shown + " (65542) [ ]");
                const int32_t expected = std::atoi(shown.c_str());
                BOOST_CHECK_EQUAL(KT_ControlMenus::getMenuModule(), expected);
                const size_t checked = emFind(lines,
                    "    Module " + shown + " (" + std::to_string((expected << 16) | 7) + ") [x]");
                BOOST_CHECK(checked != std::string::npos);
            } else {
                BOOST_CHECK(!ViewManTest::anyLineHas(lines, "Module: "));
                // Every port has one sub-menu per module, each with what the port accepts.
                const size_t value = emFind(lines, "  Value >");
                BOOST_REQUIRE(value != std::string::npos);
                BOOST_CHECK_EQUAL(lines[value + 1], "    Module 0 >");
                BOOST_CHECK_EQUAL(lines[value + 2], "      Cutoff 0 (6) [ ]");
                BOOST_CHECK_EQUAL(lines[value + 3], "    Module 1 >");
                const size_t last = emFind(lines, "  Last >");
                BOOST_REQUIRE(last != std::string::npos);
                BOOST_CHECK_EQUAL(lines[last + 2 * size_t(c.modules)],
                    "      Cutoff " + std::to_string(c.modules - 1) + " (196614) [ ]");
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_parameter_item_binds_its_port_and_is_checked_after)
{
    EmEditor e(3);
    e.script.chooseCommand((2 << 16) | KT_ViewControl::kMenuCmdParameter);
    e.contextClick(e.target);
    // The first item of port 2 ("Other") is module 0's cutoff.
    const ParameterInfo* bound = e.target->getParamInfo(2);
    BOOST_REQUIRE(bound != nullptr);
    BOOST_CHECK_EQUAL(bound->ParamID, e.cut[0]);
    BOOST_CHECK(e.target->getParamInfo(0) == nullptr);
    e.script.chooseNothing();
    const EmLines lines = e.contextClick(e.target);
    const size_t other = emFind(lines, "  Other >");
    BOOST_REQUIRE(other != std::string::npos);
    BOOST_CHECK_EQUAL(lines[other + 2], "      Cutoff 0 (131078) [x]");
    BOOST_CHECK_EQUAL(lines[other + 4], "      Cutoff 1 (131078) [ ]");
}

BOOST_AUTO_TEST_CASE(select_module_sets_the_module_every_control_shows)
{
    EmEditor e(30);
    e.script.chooseCommand((7 << 16) | KT_ViewControl::kMenuCmdSelectModule);
    e.contextClick(e.target);
    BOOST_CHECK_EQUAL(KT_ControlMenus::getMenuModule(), 7);
    auto* other = e.add(new EmControl(&e.viewMan, { 300.f, 50.f, 60.f, 40.f }, "Second", 4, false));
    e.script.chooseNothing();
    const EmLines lines = e.contextClick(other);
    BOOST_CHECK(emFind(lines, "  Module: Module 7 (0)") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(colours_sort_into_standard_default_and_the_slot_menu)
{
    EmEditor e;
    e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "defaultText", 0x102030FFu));
    e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "SkinBlue", 0x0000C0FFu));
    KT_NamedColour* black = e.viewMan.findColour("black");
    BOOST_REQUIRE(black != nullptr);
    BOOST_REQUIRE(!black->isMutable());
    e.target->setColour(e.viewMan.findColour("SkinBlue"), 1);
    e.script.chooseNothing();
    const EmLines lines = e.contextClick(e.target);
    struct Case {
        const char* item;
        const char* slot;
        const char* parent;
        bool checked;
    };
    const Case cases[] = {
        { "black", "Fill", "standard >", false },
        { "defaultText", "Fill", "default >", false },
        { "SkinBlue", "Fill", "Fill >", false },
        { "black", "Frame", "standard >", false },
        { "SkinBlue", "Frame", "Frame >", true },
    };
    const size_t colours = emFind(lines, "Colours >");
    BOOST_REQUIRE(colours != std::string::npos);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.item << " in slot " << c.slot)
        {
            const size_t slot = emFind(lines, std::string("  ") + c.slot + " >", colours);
            BOOST_REQUIRE(slot != std::string::npos);
            const int32_t n = std::strcmp(c.slot, "Fill") == 0 ? 0 : 1;
            const std::string code = std::to_string((n << 16) | 18);
            size_t at = std::string::npos;
            for (size_t i = slot + 1; i < lines.size() && emIndent(lines[i]) > 2; ++i)
                if (lines[i].substr(emIndent(lines[i])).rfind(std::string(c.item) + " (", 0) == 0)
                    at = i;
            BOOST_REQUIRE(at != std::string::npos);
            BOOST_CHECK_EQUAL(emParentOf(lines, at), c.parent);
            BOOST_CHECK_EQUAL(lines[at].substr(emIndent(lines[at])),
                std::string(c.item) + " (" + code + ")" + (c.checked ? " [x]" : " [ ]"));
        }
    }
    // Choosing an item sets the slot.
    e.script.chooseText("defaultText");
    e.contextClick(e.target);
    BOOST_CHECK(e.target->getSlotColour(0) == e.viewMan.findColour("defaultText"));
    e.script.chooseCommand((1 << 16) | KT_ViewControl::kMenuCmdColour); // "none" of "Frame"
    e.contextClick(e.target);
    BOOST_CHECK(e.target->getSlotColour(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(only_underscore_controls_are_offered_as_listener_sources)
{
    EmEditor e;
    auto* listener
        = e.add(new EmControl(&e.viewMan, { 300.f, 50.f, 60.f, 40.f }, "Listener", 0, true));
    auto* source = e.add(new EmControl(&e.viewMan, { 300.f, 150.f, 60.f, 40.f }, "_Src", 2, false));
    e.add(new EmControl(&e.viewMan, { 400.f, 150.f, 60.f, 40.f }, "Plain", 2, false));
    auto* gone = e.add(new EmControl(&e.viewMan, { 500.f, 150.f, 60.f, 40.f }, "_Gone", 2, false));
    KT_ControlEditing(*gone).setDisposeFlag(true, false);
    // Only a discrete port: nothing shares the listener's type.
    e.add(new EmControl(&e.viewMan, { 300.f, 250.f, 60.f, 40.f }, "_Steps", 0, false));
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    e.script.chooseNothing();
    const EmLines lines = e.contextClick(listener);
    const size_t follow = emFind(lines, "  Follow >");
    BOOST_REQUIRE(follow != std::string::npos);
    BOOST_CHECK_EQUAL(lines[follow + 1], "    _Src >");
    BOOST_CHECK_EQUAL(lines[follow + 2], "      Value (20)");
    BOOST_CHECK(!ViewManTest::anyLineHas(lines, "Plain"));
    BOOST_CHECK(!ViewManTest::anyLineHas(lines, "_Gone"));
    BOOST_CHECK(!ViewManTest::anyLineHas(lines, "_Steps"));
    BOOST_CHECK(log.contains("potential PortProvider: _Src"));
    BOOST_CHECK(!log.contains("potential PortProvider: Plain"));
    BOOST_CHECK(log.contains("testing for ProviderParamType 0 which is 0"));
    e.script.chooseText("Value");
    e.contextClick(listener);
    BOOST_CHECK(KT_ControlLinks(*listener).getListenerLink(0) == source->getPort(0));
    BOOST_CHECK_EQUAL(source->getPort(0)->listenerCount, 1);
}

BOOST_AUTO_TEST_CASE(create_control_places_the_type_at_the_menu_point_with_its_label)
{
    struct Case {
        const char* type;
        float width, height;
        bool labelled;
    };
    const Case cases[] = {
        { "Knob", 28.f, 28.f, true },
        { "Pane", 200.f, 200.f, false },
    };
    for (const Case& c : cases) {
        EmEditor e;
        KT_ViewControl* pane = e.viewMan.createControl("Pane", nullptr);
        BOOST_REQUIRE(pane != nullptr);
        pane->setBounds({ 200.f, 100.f, 300.f, 250.f });
        e.add(pane);
        pane->setEditFlag(true);
        e.script.chooseText(c.type);
        e.contextClickAt({ 230.f, 140.f });
        BOOST_TEST_CONTEXT(c.type)
        {
            KT_ViewControl* made = firstControlFrom(pane->getFirstChild());
            BOOST_REQUIRE(made != nullptr);
            BOOST_REQUIRE(made->getTypeName() != nullptr);
            BOOST_CHECK_EQUAL(made->getTypeName()->typeName, c.type);
            const KT_Rect& r = made->getBounds();
            BOOST_CHECK_EQUAL(r.x, 230.f);
            BOOST_CHECK_EQUAL(r.y, 140.f);
            BOOST_CHECK_EQUAL(r.w, c.width);
            BOOST_CHECK_EQUAL(r.h, c.height);
            BOOST_CHECK(made->isInEditMode());
            BOOST_CHECK(made->isVisible(true));
            KT_ViewControl* label = KT_ControlLabel(*made).labelControl();
            BOOST_CHECK_EQUAL(label != nullptr, c.labelled);
            if (label != nullptr)
                BOOST_CHECK_EQUAL(label->getText(), made->getName());
        }
    }
}

BOOST_AUTO_TEST_CASE(size_to_fit_takes_the_graphic_size_as_one_undo_step)
{
    EmEditor e;
    auto* face = new EmGraphic(&e.viewMan, "FaceArt", 64.f, 32.f);
    e.viewMan.graphics().add(face);
    e.target->setGraphic(face, 0);
    e.script.chooseNothing();
    const EmLines lines = e.contextClick(e.target);
    const size_t fit = emFind(lines, "size to fit >");
    BOOST_REQUIRE(fit != std::string::npos);
    BOOST_CHECK_EQUAL(lines[fit + 1], "  FaceArt (21)");
    const size_t steps = e.viewMan.undoHistory().getSteps().size();
    e.script.chooseCommand(KT_ViewControl::kMenuCmdSizeToFit);
    e.contextClick(e.target);
    const KT_Rect& r = e.target->getBounds();
    BOOST_CHECK_EQUAL(r.x, 50.f);
    BOOST_CHECK_EQUAL(r.y, 50.f);
    BOOST_CHECK_EQUAL(r.w, 64.f);
    BOOST_CHECK_EQUAL(r.h, 32.f);
    BOOST_REQUIRE_EQUAL(e.viewMan.undoHistory().getSteps().size(), steps + 1);
    e.viewMan.undoHistory().undo();
    BOOST_CHECK_EQUAL(e.target->getBounds().w, 100.f);
    BOOST_CHECK_EQUAL(e.target->getBounds().h, 50.f);
    // Without a filled slot there is no "size to fit".
    e.target->setGraphic(nullptr, 0);
    e.script.chooseNothing();
    BOOST_CHECK(emFind(e.contextClick(e.target), "size to fit >") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(layers_of_a_pane_are_listed_created_and_selected)
{
    EmEditor e;
    auto* pane = dynamic_cast<KT_View_Pane*>(e.viewMan.createControl("Pane", nullptr));
    BOOST_REQUIRE(pane != nullptr);
    pane->setBounds({ 200.f, 100.f, 300.f, 250.f });
    e.add(pane);
    pane->setEditFlag(true);
    e.script.chooseText("Create New");
    EmLines lines = e.contextClickAt({ 450.f, 300.f });
    const size_t layers = emFind(lines, "Layers >");
    BOOST_REQUIRE(layers != std::string::npos);
    BOOST_CHECK_EQUAL(lines[layers + 1], "  Create New (14)");
    BOOST_CHECK_EQUAL(lines[layers + 2], "  -");
    BOOST_CHECK_EQUAL(lines[layers + 3], "  Layer 1 (13)");
    BOOST_REQUIRE_EQUAL(pane->getNumLayers(), 2);
    BOOST_REQUIRE(pane->setLayerName(1, "Second"));
    pane->selectLayer(0);
    e.script.chooseCommand((1 << 16) | KT_ViewControl::kMenuCmdLayer);
    lines = e.contextClickAt({ 450.f, 300.f });
    BOOST_CHECK(emFind(lines, "  Second (65549)") != std::string::npos);
    BOOST_CHECK_EQUAL(pane->getCurrentLayer(), 1);
}

BOOST_AUTO_TEST_CASE(a_rename_keeps_a_new_name_and_refuses_short_and_taken_ones)
{
    struct Case {
        const char* typed;
        const char* after;
        bool refusedAsTaken;
    };
    const Case cases[] = {
        { "Renamed", "Renamed", false },
        { "ab", "Target", false },
        { "Neighbour", "Target", true },
        { "Target", "Target", false },
    };
    for (const Case& c : cases) {
        EmEditor e;
        e.add(new EmControl(&e.viewMan, { 300.f, 50.f, 60.f, 40.f }, "Neighbour", 0, false));
        ZarnTest::LogCountScope counts;
        ZarnTest::LogCapture log;
        e.script.chooseText("Rename Control");
        e.contextClick(e.target);
        BOOST_TEST_CONTEXT(c.typed)
        {
            KT_View_TextField* field = e.viewMan.getTextField();
            BOOST_REQUIRE(field != nullptr);
            field->editor().setText(c.typed);
            e.viewMan.commitTextInput();
            BOOST_CHECK_EQUAL(e.target->getName(), c.after);
            BOOST_CHECK_EQUAL(
                log.contains(std::string("A Control called ") + c.typed + " already exists!"),
                c.refusedAsTaken);
        }
    }
}

BOOST_AUTO_TEST_CASE(controls_answer_the_menus_that_list_controls)
{
    EmEditor e;
    auto* layered = dynamic_cast<KT_View_Pane*>(e.viewMan.createControl("Pane", nullptr));
    auto* single = dynamic_cast<KT_View_Pane*>(e.viewMan.createControl("Pane", nullptr));
    BOOST_REQUIRE(layered != nullptr && single != nullptr);
    e.add(layered);
    e.add(single);
    layered->setName("Layered");
    single->setName("Single");
    layered->addLayer();
    KT_ViewControl* knob = e.add(e.viewMan.createControl("Knob", nullptr));
    knob->setName("KnobOne");
    KT_ViewControl::TypeQuery knobs { "Knob", knob };
    struct Case {
        const char* what;
        int32_t code;
        KT_ViewControl* control;
        void* pointer;
        const char* line; // nullptr: the control adds nothing
    };
    const Case cases[] = {
        { "layered pane, named", 43, layered, layered, "Layered (16) [x]" },
        { "layered pane, other named", 43, layered, single, "Layered (16) [ ]" },
        { "one-layer pane", 43, single, nullptr, nullptr },
        { "container", 46, single, single, "Single (16) [x]" },
        { "not a container", 46, knob, nullptr, nullptr },
        { "same type, stored", 45, knob, &knobs, "KnobOne (16) [x]" },
        { "other type", 45, single, &knobs, nullptr },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            e.viewMan.beginMenu(e.target, { 0.f, 0.f }, 0);
            c.control->receiveMessage(e.target, c.code, 0, c.pointer);
            const EmLines lines = KT_ScriptedMenuChoice::describe(e.viewMan.menus().getTable());
            if (c.line == nullptr) {
                BOOST_CHECK(lines.empty());
            } else {
                BOOST_REQUIRE_EQUAL(lines.size(), 1u);
                BOOST_CHECK_EQUAL(lines[0], c.line);
            }
            e.viewMan.endMenu();
        }
    }
    // A disposed control answers nothing.
    KT_ControlEditing(*single).setDisposeFlag(true, false);
    e.viewMan.beginMenu(e.target, { 0.f, 0.f }, 0);
    single->receiveMessage(e.target, 46, 0, nullptr);
    BOOST_CHECK(KT_ScriptedMenuChoice::describe(e.viewMan.menus().getTable()).empty());
    e.viewMan.endMenu();
    KT_ControlEditing(*single).setDisposeFlag(false, false);
}

BOOST_AUTO_TEST_SUITE_END()
