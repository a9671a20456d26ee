// Popup menus: the table's separators, limits and copied texts; a control's play-mode parameter
// menu (lock, MIDI learn, the wheel raster) and its edit menu's layer mask, reached by a context
// click and answered by a scripted choice; the choice handed to the whole selection.

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Window/KT_PopupMenu.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMenuTestLayers = 0xFFFFFFFFu;
constexpr uint32_t kMenuTestContext = 2;

using MenuLines = std::vector<std::string>;

using MenuTestView = ViewRig::RequestView;

/** A control with four ports that takes no press of its own, and keeps the menu commands it
 *  was handed. */
class MenuTestKnob : public KT_ViewControl {
public:
    MenuTestKnob(KT_ViewMan* viewMan, const KT_Rect& bounds, const char* name)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 4, nullptr, false);
        setName(name);
    }
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override
    {
        performed.push_back(item != nullptr ? item->command : 0);
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
    std::vector<int32_t> performed;
};

/**
 * An instrument core with "MidiC" (8 bytes) and a filter with an automatable "Cut", "Res", a
 * meter and a parameter closed to learning; an editor of 400 x 300 in play mode with two knobs,
 * "Knob A" at (50, 50) and "Knob B" at (200, 50), 100 x 50 each; menus answered by a script.
 */
struct MenuEditor {
    MenuEditor()
    {
        const int32_t core = audio.addModule("PCore", "Core");
        midiC = audio.add(core, "MidiC", "MIDI Learn Cmd", KT_PARAM_COMPLEX, 0, 8, 0, 0x1001180);
        audio.data[midiC] = std::vector<char>(8, 0);
        const int32_t filter = audio.addModule("VCF1", "Filter");
        cut = audio.add(
            filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 100, 50, KT_PF_Automatable);
        res = audio.add(
            filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 100, 5, KT_PF_Automatable);
        meter = audio.add(filter, "Lvl", "Level", KT_PARAM_METER, 0, 1, 0);
        fixed
            = audio.add(filter, "Fix", "Fixed", KT_PARAM_CONTINUOUS, 0, 100, 5, KT_PF_NotLearnable);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kMenuTestLayers, false);
        knobA = new MenuTestKnob(&viewMan, { 50.f, 50.f, 100.f, 50.f }, "Knob A");
        knobB = new MenuTestKnob(&viewMan, { 200.f, 50.f, 100.f, 50.f }, "Knob B");
        viewMan.getRootPane()->addChildControl(knobA, kMenuTestLayers, false);
        viewMan.getRootPane()->addChildControl(knobB, kMenuTestLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
    }
    ~MenuEditor() { viewMan.shutdown(); }
    void bind(MenuTestKnob* knob, const std::vector<int32_t>& parameters)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            BOOST_REQUIRE(knob->connectParameterPort(
                int32_t(i), view.getParameterInfo(parameters[i], false)));
    }
    /** A context click in the middle of the knob; answers the lines of the menu shown. */
    MenuLines contextClick(const MenuTestKnob* knob)
    {
        const KT_Rect& r = knob->getBounds();
        const size_t before = script.shown.size();
        viewMan.eventRouter().handleMouseDown({ r.x + r.w / 2.f, r.y + r.h / 2.f }, kMenuTestContext);
        viewMan.eventRouter().handleMouseUp({ r.x + r.w / 2.f, r.y + r.h / 2.f });
        return script.shown.size() > before ? script.shown.back() : MenuLines { "<no menu>" };
    }
    bool locked(int32_t index)
    {
        return (view.getParameterInfo(index, false)->flags & KT_PF_Locked) != 0;
    }

    ViewRig::RigAudioMan audio;
    MenuTestView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    MenuTestKnob* knobA = nullptr;
    MenuTestKnob* knobB = nullptr;
    int32_t midiC = 0, cut = 0, res = 0, meter = 0, fixed = 0;
};

std::string menuBytes(const std::string& unit, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

} // namespace

BOOST_AUTO_TEST_SUITE(MenuTable)

BOOST_AUTO_TEST_CASE(separators_never_lead_and_never_follow_each_other)
{
    KT_MenuTable table;
    table.begin(7);
    BOOST_CHECK_EQUAL(table.item(0)->text, std::string("MainMenu"));
    BOOST_CHECK_EQUAL(table.item(0)->command, 7);
    BOOST_CHECK_EQUAL(table.addItem(0, 0, "-", 0, kMenuSeparator, nullptr), 0);
    BOOST_CHECK_EQUAL(table.addItem(0, 1, "A", 0, 0, nullptr), 1);
    BOOST_CHECK_EQUAL(table.addItem(0, 0, "-", 0, kMenuSeparator, nullptr), 2);
    BOOST_CHECK_EQUAL(table.addItem(0, 0, "-", 0, kMenuSeparator, nullptr), 0);
    const int32_t b = table.addSubMenu(0, "B", 0, false);
    BOOST_CHECK_EQUAL(b, 1);
    BOOST_CHECK_EQUAL(table.addItem(b, 2, "in B", 0, 0, nullptr), 4);
    BOOST_CHECK_EQUAL(table.itemCount(), 4);
    BOOST_CHECK_EQUAL(table.item(3)->flags, uint32_t(kMenuSubMenu));
    BOOST_CHECK_EQUAL(table.item(3)->command, 1);
    BOOST_CHECK_EQUAL(table.item(4)->menuNumber(), 1);
    const MenuLines expected { "A (1)", "-", "B >", "  in B (2)" };
    const MenuLines lines = KT_ScriptedMenuChoice::describe(table);
    BOOST_CHECK_EQUAL_COLLECTIONS(lines.begin(), lines.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_CASE(items_and_sub_menus_stop_at_their_limits_reusing_the_last_record)
{
    KT_MenuTable table;
    table.begin(0);
    ZarnTest::LogCapture log;
    int32_t last = 0;
    for (int i = 0; i < 8200; ++i)
        last = table.addItem(0, i, "x", 0, 0, nullptr);
    BOOST_CHECK_EQUAL(last, 8191);
    BOOST_CHECK_EQUAL(table.itemCount(), 8191);
    BOOST_CHECK_EQUAL(table.item(8191)->command, 8199);
    BOOST_CHECK(log.contains("WARNING: more than max MenuItems!"));

    table.begin(0);
    int32_t sub = 0;
    for (int i = 0; i < 300; ++i)
        sub = table.addSubMenu(0, "s", 0, false);
    BOOST_CHECK_EQUAL(sub, 255);
    BOOST_CHECK_EQUAL(table.subMenuCount(), 255);
    BOOST_CHECK(log.contains("WARNING: more than max SubMenus!"));
}

BOOST_AUTO_TEST_CASE(copied_texts_are_cut_to_63_bytes_on_a_character_boundary)
{
    struct Case {
        std::string text;
        size_t bytes;
    };
    const Case cases[] = {
        { menuBytes("a", 63), 63 }, { menuBytes("a", 70), 63 },
        { menuBytes("\xC3\xA9", 40), 62 }, // two-byte characters: 31 fit
        { "a" + menuBytes("\xC3\xA9", 40), 63 }, // 1 + 31 x 2
        { menuBytes("\xE2\x82\xAC", 30), 63 }, // three-byte characters: 21 fit
        { "ab" + menuBytes("\xE2\x82\xAC", 30), 62 }, // 2 + 20 x 3
        { menuBytes("\xF0\x9F\x8E\xB9", 20), 60 }, // four-byte characters: 15 fit
    };
    KT_MenuTable table;
    table.begin(0);
    for (const Case& c : cases) {
        const int32_t n = table.addItem(0, 1, c.text.c_str(), 0, kMenuCopiedText, nullptr);
        const std::string kept = table.item(n)->text;
        BOOST_TEST_CONTEXT(c.text.size() << " bytes")
        {
            BOOST_CHECK_EQUAL(kept.size(), c.bytes);
            BOOST_CHECK_EQUAL(kept, c.text.substr(0, c.bytes));
        }
    }
    ZarnTest::LogCapture log;
    table.end();
    BOOST_CHECK_EQUAL(
        ZarnTest::countOf(log.text(), "KT_ViewMan::endMenu() freeing"), std::size(cases));
    BOOST_CHECK_EQUAL(table.item(1)->flags & kMenuCopiedText, 0u);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ParameterMenu)

BOOST_AUTO_TEST_CASE(items_follow_what_the_ports_can_learn_and_lock)
{
    struct Case {
        const char* what;
        std::vector<int32_t MenuEditor::*> ports;
        bool learnPane;
        MenuLines lines;
    };
    const Case cases[] = {
        { "one learnable", { &MenuEditor::cut }, false,
            { "Lock (28) [ ]", "-", "MidiLearn (26)", "MidiUnLearn (27)", "-",
                "MouseWheel is rastered (65565) [ ]" } },
        { "a learn pane", { &MenuEditor::cut }, true, { "Lock (28) [ ]" } },
        { "nothing learnable", { &MenuEditor::fixed }, false, { "Lock (28) [ ]" } },
        { "two learnable", { &MenuEditor::cut, &MenuEditor::res }, false,
            { "Lock (28) [ ]", "-", "MidiLearn >", "  Cutoff (26)", "  Resonance (65562)",
                "MidiUnLearn >", "  Cutoff (27)", "  Resonance (65563)", "-",
                "MouseWheel is rastered (65565) [ ]" } },
        { "a meter only", { &MenuEditor::meter }, false, { "<no menu>" } },
    };
    for (const Case& c : cases) {
        MenuEditor editor;
        std::vector<int32_t> parameters;
        for (int32_t MenuEditor::*port : c.ports)
            parameters.push_back(editor.*port);
        editor.bind(editor.knobA, parameters);
        if (c.learnPane) {
            auto* pane
                = new MenuTestKnob(&editor.viewMan, { 300.f, 200.f, 50.f, 50.f }, "MidiLearnPane");
            editor.viewMan.getRootPane()->addChildControl(pane, kMenuTestLayers, false);
        }
        editor.script.chooseNothing();
        const MenuLines lines = editor.contextClick(editor.knobA);
        BOOST_TEST_CONTEXT(c.what)
        {
            BOOST_CHECK_EQUAL_COLLECTIONS(
                lines.begin(), lines.end(), c.lines.begin(), c.lines.end());
            BOOST_CHECK(editor.view.requests.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(midi_learn_and_unlearn_write_their_requests_to_the_core)
{
    MenuEditor editor;
    editor.bind(editor.knobA, { editor.cut, editor.res });
    editor.script.chooseText("Resonance"); // the first "Resonance": the learn sub-menu's
    editor.contextClick(editor.knobA);
    editor.script.chooseCommand((1 << 16) | 27);
    editor.contextClick(editor.knobA);
    BOOST_REQUIRE_EQUAL(editor.view.requests.size(), 2u);
    BOOST_CHECK_EQUAL(editor.view.requests[0].parameter, editor.midiC);
    BOOST_CHECK_EQUAL(editor.view.requests[0].index, editor.res);
    BOOST_CHECK_EQUAL(editor.view.requests[0].command, 1);
    BOOST_CHECK_EQUAL(editor.view.requests[1].index, editor.res);
    BOOST_CHECK_EQUAL(editor.view.requests[1].command, 0);
    BOOST_CHECK_EQUAL(editor.viewMan.getMidiLearnGroupCount(), 0);
    // The menu went to the clicked knob only, and its gesture left no undo step.
    BOOST_CHECK(editor.knobB->performed.empty());
    BOOST_CHECK(editor.viewMan.undoHistory().getSteps().empty());
}

BOOST_AUTO_TEST_CASE(lock_locks_then_the_checked_item_unlocks)
{
    MenuEditor editor;
    editor.bind(editor.knobA, { editor.cut, editor.meter });
    editor.script.chooseText("Lock");
    editor.contextClick(editor.knobA);
    BOOST_CHECK(editor.locked(editor.cut));
    BOOST_CHECK(!editor.locked(editor.meter)); // a meter is never locked
    editor.script.chooseText("Locked");
    const MenuLines lines = editor.contextClick(editor.knobA);
    BOOST_REQUIRE(!lines.empty());
    BOOST_CHECK_EQUAL(lines.front(), "Locked (28) [x]");
    BOOST_CHECK(!editor.locked(editor.cut));

    // Each choice is one undo step: alt+u takes the unlock back, then the lock; alt+r redoes.
    BOOST_CHECK_EQUAL(editor.viewMan.undoHistory().getSteps().size(), 2u);
    const int32_t altU = 'u';
    const int32_t altR = 'r';
    constexpr uint32_t kAlt = 8;
    editor.viewMan.eventRouter().handleKeyEvent(altU, kAlt);
    BOOST_CHECK(editor.locked(editor.cut));
    editor.viewMan.eventRouter().handleKeyEvent(altU, kAlt);
    BOOST_CHECK(!editor.locked(editor.cut));
    editor.viewMan.eventRouter().handleKeyEvent(altR, kAlt);
    BOOST_CHECK(editor.locked(editor.cut));
    BOOST_CHECK(!editor.locked(editor.meter));
}

BOOST_AUTO_TEST_CASE(the_wheel_raster_item_toggles_its_preference)
{
    MenuEditor editor;
    editor.bind(editor.knobA, { editor.cut });
    const char* expected[] = { "YES", "NO", "YES" };
    for (const char* value : expected) {
        editor.script.chooseText("MouseWheel is rastered");
        const MenuLines lines = editor.contextClick(editor.knobA);
        const char* stored = editor.viewMan.getPreferenceValue("All", "MouseWheel Raster", 0);
        BOOST_REQUIRE(stored != nullptr);
        BOOST_CHECK_EQUAL(stored, value);
        // The menu showed the state before the choice.
        BOOST_CHECK_EQUAL(lines.back(),
            std::string("MouseWheel is rastered (65565) ")
                + (std::strcmp(value, "YES") == 0 ? "[ ]" : "[x]"));
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(EditMenu)

BOOST_AUTO_TEST_CASE(layer_mask_items_toggle_their_bit_and_layer_32_is_a_layer)
{
    struct Case {
        uint32_t mask;
        const char* item;
        uint32_t after;
    };
    const Case cases[] = {
        { 0x00000004u, "Layer 3", 0x00000004u }, // emptied: the bit stays
        { 0x00000004u, "Layer 1", 0x00000005u },
        { 0xFFFFFFFFu, "Layer 32", 0x7FFFFFFFu },
        { 0x00000001u, "Layer 32", 0x80000001u },
        { 0x80000000u, "Layer 32", 0x80000000u },
        { 0x00000005u, "all layers", 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        MenuEditor editor;
        editor.viewMan.setEditMode(true);
        editor.knobA->setLayerMask(c.mask);
        editor.script.chooseText(c.item);
        editor.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, kMenuTestContext);
        editor.viewMan.eventRouter().handleMouseUp({ 100.f, 75.f });
        BOOST_TEST_CONTEXT(c.item << " on 0x" << std::hex << c.mask)
        {
            BOOST_REQUIRE_EQUAL(editor.script.shown.size(), 1u);
            BOOST_CHECK_EQUAL(editor.script.shown[0].front(), "Knob A (0)");
            BOOST_CHECK_EQUAL(editor.knobA->getLayerMask(), c.after);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_edit_menu_shows_the_mask_as_check_marks)
{
    MenuEditor editor;
    editor.viewMan.setEditMode(true);
    editor.knobA->setLayerMask(0x80000002u);
    editor.script.chooseNothing();
    editor.viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, kMenuTestContext);
    BOOST_REQUIRE_EQUAL(editor.script.shown.size(), 1u);
    const MenuLines& lines = editor.script.shown[0];
    // The "Parameters" sub-menu of the knob's ports comes before the mask.
    const auto mask = std::find(lines.begin(), lines.end(), "LayerMask >");
    BOOST_REQUIRE(mask != lines.end());
    const size_t at = size_t(mask - lines.begin());
    BOOST_REQUIRE_GE(lines.size(), at + 33u);
    BOOST_CHECK_EQUAL(lines[at + 1], "  Layer 1 (15) [ ]");
    BOOST_CHECK_EQUAL(lines[at + 2], "  Layer 2 (65551) [x]");
    BOOST_CHECK_EQUAL(lines[at + 32], "  Layer 32 (2031631) [x]");
    // Nothing chosen: the knob is told so and keeps its mask.
    BOOST_CHECK_EQUAL(editor.knobA->getLayerMask(), 0x80000002u);
    BOOST_REQUIRE_EQUAL(editor.knobA->performed.size(), 1u);
    BOOST_CHECK_EQUAL(editor.knobA->performed[0], 0);
}

BOOST_AUTO_TEST_CASE(a_selection_item_reaches_every_selected_control)
{
    MenuEditor editor;
    editor.viewMan.setEditMode(true);
    editor.viewMan.selectControl(editor.knobA, true);
    editor.viewMan.selectControl(editor.knobB, true);
    editor.viewMan.beginMenu(editor.knobA, { 60.f, 60.f }, KT_ViewMan::kMenuEdit);
    editor.viewMan.addMenuItem(
        0, KT_ViewControl::kMenuCmdLockControl, "lock all", 0, kMenuToSelection, nullptr);
    editor.viewMan.addMenuItem(0, KT_ViewControl::kMenuCmdLockControl, "lock one", 0, 0, nullptr);
    editor.script.chooseText("lock all");
    editor.viewMan.showMenu();
    BOOST_CHECK((editor.knobA->getControlFlags() & kCtlLocked) != 0);
    BOOST_CHECK((editor.knobB->getControlFlags() & kCtlLocked) != 0);
    editor.viewMan.beginMenu(editor.knobA, { 60.f, 60.f }, KT_ViewMan::kMenuEdit);
    editor.viewMan.addMenuItem(0, KT_ViewControl::kMenuCmdLockControl, "lock one", 0, 0, nullptr);
    editor.script.chooseText("lock one");
    editor.viewMan.showMenu();
    BOOST_CHECK((editor.knobA->getControlFlags() & kCtlLocked) == 0);
    BOOST_CHECK((editor.knobB->getControlFlags() & kCtlLocked) != 0);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewMenus)

BOOST_AUTO_TEST_CASE(main_menu_commands_list_the_command_table)
{
    MenuEditor editor;
    editor.viewMan.beginMenu(editor.knobA, { 0.f, 0.f }, 0);
    editor.viewMan.menus().addMainMenuCommands(0, 99);
    const KT_MenuTable& table = editor.viewMan.menus().getTable();
    int32_t count = 0;
    const KT_ViewMan::CommandRow* rows = KT_ViewMan::getCommandTable(count);
    BOOST_REQUIRE_EQUAL(table.itemCount(), count);
    BOOST_CHECK_EQUAL(table.item(1)->text, std::string("next preset"));
    BOOST_CHECK_EQUAL(table.item(1)->data, int64_t(0x6E657072)); // 'nepr'
    BOOST_CHECK_EQUAL(table.item(count)->text, std::string("submit to k-vz"));
    for (int32_t i = 1; i <= count; ++i) {
        BOOST_CHECK_EQUAL(table.item(i)->command, 99);
        BOOST_CHECK(table.item(i)->object == &rows[i - 1]);
    }
    editor.viewMan.endMenu();
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PopupMenuLayout)

// The popup's rows without a window: a sub-menu opens as a level of its own beside its row
// (hover, Right, Return), Left and Escape close a level; separators and greyed items are never
// chosen; check marks and text are drawn.
BOOST_AUTO_TEST_CASE(rows_open_sub_menus_beside_them_and_refuse_greyed_items_and_separators)
{
    MenuEditor editor;
    KT_ViewMan& v = editor.viewMan;
    v.beginMenu(editor.knobA, { 0.f, 0.f }, 0);
    v.addMenuItem(0, 1, "A", 0, 0, nullptr);
    v.addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t b = v.addSubMenu(0, "B", 0, false);
    const int32_t inB = v.addMenuItem(b, 2, "in B", 0, 0, nullptr);
    v.addMenuItem(0, 3, "grey and checked", 0, 0x440000, nullptr);

    KT_PopupMenu popup(nullptr, nullptr);
    popup.open(v, 100, 50, 1000, 800);
    BOOST_REQUIRE_EQUAL(popup.levelCount(), 1);
    BOOST_REQUIRE_EQUAL(popup.rowCount(), 4);
    // Rows below 4 pixels of frame and air: "A" 4..25, the separator 26..34, "B" 35..56, the
    // greyed item 57..78, and 4 pixels again under it.
    BOOST_CHECK_EQUAL(popup.rowAt(10, 2), -1);
    BOOST_CHECK_EQUAL(popup.rowAt(10, 5), 0);
    BOOST_CHECK_EQUAL(popup.rowAt(10, 28), 1);
    BOOST_CHECK_EQUAL(popup.rowAt(10, 40), 2);
    BOOST_CHECK_EQUAL(popup.rowAt(10, 60), 3);
    BOOST_CHECK_EQUAL(popup.rowAt(10, 80), -1);
    BOOST_CHECK_EQUAL(popup.rowAt(-1, 5), -1);
    BOOST_CHECK_EQUAL(popup.height(), 83);
    for (const int row : { 1, 3 }) {
        popup.hover(row);
        BOOST_CHECK_EQUAL(popup.activate(), -1);
    }
    // The arrow keys skip the separator and the greyed item, and open no sub-menu.
    popup.hover(0);
    popup.step(1);
    BOOST_CHECK_EQUAL(popup.hoverOf(0), 2);
    BOOST_CHECK_EQUAL(popup.levelCount(), 1);

    // The pointer resting on "B" opens its sub-menu beside the row: its first row level with
    // "B", its left edge over the top menu's right edge.
    const KT_X11::PopupClient::Level top = popup.level(0);
    popup.pointerMoved(top.x + 10, top.y + 40);
    BOOST_REQUIRE_EQUAL(popup.levelCount(), 2);
    BOOST_CHECK_EQUAL(popup.activeLevel(), 0);
    const KT_X11::PopupClient::Level sub = popup.level(1);
    BOOST_CHECK_EQUAL(sub.x, top.x + top.width - KT_PopupMenu::kSubMenuOverlap);
    BOOST_CHECK_EQUAL(sub.y, top.y + 35 - KT_PopupMenu::kPad);
    BOOST_CHECK_EQUAL(popup.rowCount(1), 1);
    BOOST_CHECK_EQUAL(popup.itemOfRow(1, 0), inB);
    BOOST_CHECK_EQUAL(popup.rowsText(1), "4 22 1 in B\n");
    // Onto "A": the sub-menu closes; back onto "B" and into the sub-menu.
    popup.pointerMoved(top.x + 10, top.y + 10);
    BOOST_CHECK_EQUAL(popup.levelCount(), 1);
    popup.pointerMoved(top.x + 10, top.y + 40);
    popup.pointerMoved(sub.x + 20, sub.y + 10);
    BOOST_CHECK_EQUAL(popup.activeLevel(), 1);
    BOOST_CHECK_EQUAL(popup.hoverOf(0), 2); // the row leading there stays lit
    BOOST_CHECK_EQUAL(popup.hoverOf(1), 0);
    // Escape closes the sub-menu only; Escape again closes the menu.
    BOOST_CHECK_EQUAL(popup.key(KT_X11::PopupKey::kEscape), 0);
    BOOST_CHECK_EQUAL(popup.levelCount(), 1);
    BOOST_CHECK_EQUAL(popup.key(KT_X11::PopupKey::kEscape), -1);

    // By the keys alone: Right enters "B" on its first row, Left leaves, Return enters again
    // and chooses.
    popup.open(v, 100, 50, 1000, 800);
    popup.key(KT_X11::PopupKey::kDown);
    popup.key(KT_X11::PopupKey::kDown);
    BOOST_CHECK_EQUAL(popup.key(KT_X11::PopupKey::kRight), 0);
    BOOST_CHECK_EQUAL(popup.activeLevel(), 1);
    BOOST_CHECK_EQUAL(popup.hoverOf(1), 0);
    popup.key(KT_X11::PopupKey::kLeft);
    BOOST_CHECK_EQUAL(popup.levelCount(), 1);
    BOOST_CHECK_EQUAL(popup.key(KT_X11::PopupKey::kReturn), 0);
    BOOST_CHECK_EQUAL(popup.key(KT_X11::PopupKey::kReturn), 1);
    BOOST_CHECK_EQUAL(popup.chosenItem(), inB);

    // A click outside every level is no row; a release on a sub-menu row chooses it.
    popup.open(v, 100, 50, 1000, 800);
    BOOST_CHECK(!popup.contains(top.x - 5, top.y));
    popup.pointerMoved(top.x + 10, top.y + 40);
    BOOST_CHECK(popup.contains(sub.x + sub.width - 2, sub.y + 2));
    BOOST_CHECK_EQUAL(popup.pointerReleased(sub.x + 20, sub.y + 10), 1);
    BOOST_CHECK_EQUAL(popup.chosenItem(), inB);

    // The text is drawn: without a hover, pixels of the row "in B" differ from the background
    // in the text column only.
    popup.open(v, 100, 50, 1000, 800);
    popup.hover(2);
    popup.activate();
    popup.hover(-1);
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0, stride = 0;
    popup.picture(pixels, w, h, stride);
    BOOST_REQUIRE(pixels != nullptr);
    BOOST_CHECK_EQUAL(w, popup.width());
    int text = 0;
    int margin = 0;
    // The row "in B" lies at 4..25; the body shades from top to bottom, so each line is
    // compared with its own right end.
    for (int y = 4; y < 26; ++y)
        for (int x = 2; x < w - 2; ++x) {
            const uint32_t background = pixels[size_t(y) * size_t(stride) + size_t(w - 3)];
            const bool ink = pixels[size_t(y) * size_t(stride) + size_t(x)] != background;
            (x >= 44 && x < 44 + 40 ? text : margin) += ink ? 1 : 0;
        }
    BOOST_CHECK_GT(text, 20);
    BOOST_CHECK_EQUAL(margin, 0);
    v.endMenu();
}

// Where a sub-menu goes, as a table: beside the row on the right where the screen has room,
// flipped to the left where it has none, on the roomier side held on the screen where neither
// side has room, and moved up where the screen's bottom is near.
BOOST_AUTO_TEST_CASE(sub_menus_open_on_the_side_with_room_and_stay_on_the_screen)
{
    struct Case {
        const char* name;
        int parentLeft, parentRight, rowTop, width, height;
        int x, y;
    };
    constexpr int o = KT_PopupMenu::kSubMenuOverlap;
    constexpr int pad = KT_PopupMenu::kPad;
    const Case cases[] = {
        { "room on the right", 100, 300, 200, 150, 100, 300 - o, 200 - pad },
        { "just fits on the right", 100, 300, 200, 1000 - 300 + o, 100, 300 - o, 200 - pad },
        { "none on the right: left", 700, 900, 200, 150, 100, 700 + o - 150, 200 - pad },
        { "one pixel short on the right", 500, 800, 200, 1000 - 800 + o + 1, 100,
            500 + o - (1000 - 800 + o + 1), 200 - pad },
        { "room on neither side, more on the left", 400, 900, 200, 600, 100, 0, 200 - pad },
        { "room on neither side, more on the right", 50, 500, 200, 600, 100, 400, 200 - pad },
        { "near the bottom: moved up", 100, 300, 750, 150, 200, 300 - o, 800 - 200 },
        { "taller than the screen: from its top", 100, 300, 400, 150, 900, 300 - o, 0 },
        { "at the top", 100, 300, 0, 150, 100, 300 - o, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            const KT_PopupMenu::Box box = KT_PopupMenu::placeSubMenu(
                c.parentLeft, c.parentRight, c.rowTop, c.width, c.height, 1000, 800);
            BOOST_TEST(box.x == c.x);
            BOOST_TEST(box.y == c.y);
        }
    }
}

// The placement as a menu gets it: a top menu at the screen's right edge opens its sub-menu on
// the left; one near the bottom has its top menu and its sub-menu held on the screen.
BOOST_AUTO_TEST_CASE(a_menu_at_the_screens_edges_keeps_its_levels_on_the_screen)
{
    MenuEditor editor;
    KT_ViewMan& v = editor.viewMan;
    v.beginMenu(editor.knobA, { 0.f, 0.f }, 0);
    v.addMenuItem(0, 1, "A", 0, 0, nullptr);
    const int32_t b = v.addSubMenu(0, "B", 0, false);
    for (int i = 0; i < 12; ++i)
        v.addMenuItem(b, 10 + i, "an item of B", 0, 0, nullptr);
    KT_PopupMenu popup(nullptr, nullptr);
    constexpr int kScreenW = 800;
    constexpr int kScreenH = 600;
    popup.open(v, 790, 590, kScreenW, kScreenH);
    const KT_X11::PopupClient::Level top = popup.level(0);
    BOOST_CHECK_EQUAL(top.x + top.width, kScreenW);
    BOOST_CHECK_EQUAL(top.y + top.height, kScreenH);
    popup.hover(1);
    BOOST_REQUIRE_EQUAL(popup.levelCount(), 2);
    const KT_X11::PopupClient::Level sub = popup.level(1);
    BOOST_CHECK_EQUAL(sub.x + sub.width, top.x + KT_PopupMenu::kSubMenuOverlap);
    BOOST_CHECK_EQUAL(sub.y + sub.height, kScreenH);
    BOOST_CHECK_GE(sub.y, 0);
    v.endMenu();
}

BOOST_AUTO_TEST_SUITE_END()

// The view manager with a presenter that answers later, as the window's popup does: showMenu
// returns at once with the menu pending, the choice comes through answerMenu; a new menu closes
// the pending one unanswered; a control that goes takes its menu with it.
BOOST_AUTO_TEST_SUITE(PendingMenus)

class LaterPresenter : public KT_MenuPresenter {
public:
    int32_t presentMenu(KT_ViewMan&, int32_t) override
    {
        ++shown;
        return kMenuPending;
    }
    void cancelMenu() override { ++cancelled; }
    int shown = 0;
    int cancelled = 0;
};

BOOST_AUTO_TEST_CASE(the_choice_arrives_later_and_a_new_menu_closes_the_old_one)
{
    MenuEditor editor;
    KT_ViewMan& v = editor.viewMan;
    LaterPresenter later;
    v.menus().setPresenter(&later);
    v.beginMenu(editor.knobA, { 0.f, 0.f }, KT_ViewMan::kMenuOwn);
    const int32_t first = v.addMenuItem(0, 41, "first", 0, 0, nullptr);
    BOOST_CHECK(v.showMenu(0));
    BOOST_CHECK(v.menus().isPending());
    BOOST_CHECK(editor.knobA->performed.empty());
    v.menus().answer(first);
    BOOST_CHECK(!v.menus().isPending());
    BOOST_CHECK(editor.knobA->performed == std::vector<int32_t>({ 41 }));
    // An answer with no menu pending does nothing.
    v.menus().answer(first);
    BOOST_CHECK_EQUAL(editor.knobA->performed.size(), 1u);

    // A second menu while the first waits: the first is closed and its owner hears nothing
    // chosen; the second's answer reaches the second owner only.
    v.beginMenu(editor.knobA, { 0.f, 0.f }, KT_ViewMan::kMenuOwn);
    v.addMenuItem(0, 42, "old", 0, 0, nullptr);
    v.showMenu(0);
    v.beginMenu(editor.knobB, { 0.f, 0.f }, KT_ViewMan::kMenuOwn);
    BOOST_CHECK_EQUAL(later.cancelled, 1);
    BOOST_CHECK(editor.knobA->performed == std::vector<int32_t>({ 41, 0 }));
    const int32_t fresh = v.addMenuItem(0, 43, "new", 0, 0, nullptr);
    v.showMenu(0);
    v.menus().answer(fresh);
    BOOST_CHECK(editor.knobB->performed == std::vector<int32_t>({ 43 }));
    BOOST_CHECK_EQUAL(editor.knobA->performed.size(), 2u);

    // Closing (the editor or the view going) answers nothing; the presenter is told.
    v.beginMenu(editor.knobB, { 0.f, 0.f }, KT_ViewMan::kMenuOwn);
    v.addMenuItem(0, 44, "closed", 0, 0, nullptr);
    v.showMenu(0);
    v.menus().close();
    BOOST_CHECK_EQUAL(later.cancelled, 2);
    BOOST_CHECK(editor.knobB->performed == std::vector<int32_t>({ 43, 0 }));
    BOOST_CHECK(!v.menus().isPending());

    // A control removed while its menu waits: the menu closes without a word to it.
    v.beginMenu(editor.knobB, { 0.f, 0.f }, KT_ViewMan::kMenuOwn);
    v.addMenuItem(0, 45, "gone", 0, 0, nullptr);
    v.showMenu(0);
    v.forgetControls(editor.knobB, false);
    BOOST_CHECK(!v.menus().isPending());
    BOOST_CHECK_EQUAL(later.cancelled, 3);
    BOOST_CHECK(v.menus().getOwner() == nullptr);
    BOOST_CHECK_EQUAL(editor.knobB->performed.size(), 2u);
    v.menus().setPresenter(&editor.script);
}

BOOST_AUTO_TEST_SUITE_END()
