// The MIDI learn pane and the MIDI-assign table: a click through the shown pane arms learning
// (one parameter, a button's or a link's together, a menu for anything else and for more than a
// learn group holds); over a real engaged instance a controller then makes the assignment, which
// the table shows once the map's change is announced; the table's edits and deletions reach the
// audio preferences and come back as the map's new state; the pane marks assigned controls.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Values/KT_View_MidiLearn.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace MidiLearnViewsTest {

constexpr uint32_t kLearnViewLayers = 0xFFFFFFFFu;

/** A control whose ports are learned together, as a control link's are. */
class LearnTestLink : public KT_ViewControl {
public:
    LearnTestLink(KT_ViewMan* viewMan, int32_t ports)
        : KT_ViewControl(viewMan, ports)
    {
        setName("Link");
    }
    const KT_ControlTypeInfo* getTypeName() const override
    {
        static const KT_ControlTypeInfo record
            = KT_makeControlTypeInfo("ControlLink", 28.f, 28.f, 23, nullptr);
        return &record;
    }
    bool isValueControl() const override { return true; }
};

template <typename T> T* learnPlace(KT_ViewMan& viewMan, T* control, const KT_Rect& bounds)
{
    viewMan.getRootPane()->addChildControl(control, kLearnViewLayers, false);
    control->setEditFlag(false);
    control->setLayerVisible(true, kLearnViewLayers, false);
    control->moveTo({ bounds.x, bounds.y }, false);
    control->resizeBy(
        0.f, 0.f, bounds.w - control->getBounds().w, bounds.h - control->getBounds().h, false);
    return control;
}

KT_Point learnCentre(const KT_ViewControl& c)
{
    return { c.getBounds().x + c.getBounds().w * 0.5f, c.getBounds().y + c.getBounds().h * 0.5f };
}

void learnClick(KT_ViewMan& viewMan, const KT_Point& p)
{
    viewMan.eventRouter().handleMouseDown(p, 0);
    viewMan.eventRouter().handleMouseUp(p);
}

/** The learn requests written to "MidiC" as {index, command}. */
struct LearnRequestRig {
    LearnRequestRig()
    {
        const int32_t core = audio.addModule("PCore", "Core");
        audio.add(core, "MidiC", "MIDI Learn Cmd", KT_PARAM_COMPLEX, 0, 8, 0, 0x1001180);
        const int32_t osc = audio.addModule("OSC1", "Oscillator");
        for (int32_t i = 0; i < 10; ++i) {
            const std::string name = "P" + std::to_string(i);
            params.push_back(audio.add(osc, name.c_str(), name.c_str(), KT_PARAM_CONTINUOUS, 0.f,
                1.f, 0.f, KT_PF_Automatable));
        }
        on = audio.add(osc, "On", "Switch On", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f);
        mirror = audio.add(osc, "Mirror", "Switch Mirror", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(800.f, 600.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kLearnViewLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
    }
    ~LearnRequestRig() { viewMan.shutdown(); }
    const ParameterInfo* record(int32_t index) { return view.getParameterInfo(index, false); }
    /** The pane over the whole editor, shown (added last: it lies on top). */
    KT_View_MidiLearnPane* addPane()
    {
        auto* pane = new KT_View_MidiLearnPane(&viewMan, { 0.f, 0.f, 800.f, 600.f });
        return learnPlace(viewMan, pane, { 0.f, 0.f, 800.f, 600.f });
    }
    std::vector<std::pair<int32_t, int32_t>> requests() const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& r : view.requests)
            out.emplace_back(r.index, r.command);
        return out;
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RequestView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    std::vector<int32_t> params;
    int32_t on = -1;
    int32_t mirror = -1;
};

/** A view over an engaged instance that keeps the InterCom messages it sends. */
class LearnViewIf : public KT_Base_View_Interface {
public:
    explicit LearnViewIf(KT_AudioMan& audio)
        : audio(audio)
    {
    }
    KT_AudioMan* getAudioMan() override { return &audio; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char*, int32_t, const char*) override { }
    void sendInterComMessage(const char* to, const char* subject, const char* body) override
    {
        sent.push_back({ to, subject, body });
        KT_Base_View_Interface::sendInterComMessage(to, subject, body);
    }
    struct Sent {
        std::string to;
        std::string subject;
        std::string body;
    };
    std::vector<Sent> sent;
    KT_AudioMan& audio;
};

/** An engaged instance (its MIDI-assign map emptied, learning on), its editor with a knob on
 *  "Vol", one on "Cut", the assign table and the pane over everything. */
struct LearnInstanceRig : MidiTest::Fixture {
    LearnInstanceRig()
    {
        product.engage();
        {
            MidiAssignMap* map = product.map();
            map->setNumberOfMIDIassigns(0);
            map->clearKeptLines();
        }
        product.set("PCore", "MidiL", 1.f);
        product.set("PCore", "MidiT", 2.f);
        vol = product.index("OSC1", "Vol");
        cut = product.index("VCF1", "Cut");
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(800.f, 600.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kLearnViewLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
        volKnob = learnPlace(viewMan, new KT_View_Knob(&viewMan, {}), { 20.f, 20.f, 40.f, 40.f });
        BOOST_REQUIRE(volKnob->connectParameterPort(0, view.getParameterInfo(vol, false)));
        cutKnob = learnPlace(viewMan, new KT_View_Knob(&viewMan, {}), { 80.f, 20.f, 40.f, 40.f });
        BOOST_REQUIRE(cutKnob->connectParameterPort(0, view.getParameterInfo(cut, false)));
        table = learnPlace(
            viewMan, new KT_View_MidiAssignMenu(&viewMan, {}), { 20.f, 100.f, 10.f, 10.f });
        table->updateLayout();
        pane = learnPlace(
            viewMan, new KT_View_MidiLearnPane(&viewMan, {}), { 0.f, 0.f, 140.f, 80.f });
        for (const auto& [name, rgba] :
            { std::pair<const char*, uint32_t> { "CC set", 0x00FF00FFu },
                { "CC unset", 0x0000FFFFu }, { "CC select", 0xFF0000FFu } }) {
            // The editor has colours of these names: the marks are told apart by these ones.
            if (KT_NamedColour* colour = viewMan.findColour(name))
                colour->setPacked(rgba);
            else
                viewMan.addColour(new KT_NamedColour(&viewMan, name, rgba));
        }
    }
    ~LearnInstanceRig() { viewMan.shutdown(); }
    /** The middle of a table cell. */
    KT_Point cell(int32_t displayRow, int32_t column) const
    {
        const AbstractTableColumn* c = table->findColumn(column);
        BOOST_REQUIRE(c != nullptr);
        return { table->getBounds().x + c->getX() + c->getWidth() * 0.5f,
            table->getBounds().y + table->getHeaderOffsetY()
                + float(displayRow) * table->getRowPitch() + table->getRowHeight() * 0.5f };
    }
    MidiAssignEntry entry(int32_t i)
    {
        std::lock_guard<MidiAssignMap> lock(*product.map());
        return product.map()->getEntries()[i];
    }
    int32_t count() { return product.map()->getMidiAssignCount(); }
    void tick() { KT_TimerService::get().tick(product.getTimerID()); }
    std::vector<std::string> sentSubjects() const
    {
        std::vector<std::string> out;
        for (const auto& s : view.sent)
            out.push_back(s.subject);
        return out;
    }

    MidiTest::Product product { MidiTest::kLearnID, "LearnTest" };
    LearnViewIf view { product };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    int32_t vol = -1;
    int32_t cut = -1;
    KT_View_Knob* volKnob = nullptr;
    KT_View_Knob* cutKnob = nullptr;
    KT_View_MidiAssignMenu* table = nullptr;
    KT_View_MidiLearnPane* pane = nullptr;
};

} // namespace MidiLearnViewsTest

using namespace MidiLearnViewsTest;

BOOST_AUTO_TEST_SUITE(MidiLearnViews)

BOOST_AUTO_TEST_CASE(a_click_through_the_shown_pane_arms_what_the_control_edits)
{
    LearnRequestRig rig;
    auto* knob = learnPlace(rig.viewMan, new KT_View_Knob(&rig.viewMan, {}), { 20, 20, 40, 40 });
    BOOST_REQUIRE(knob->connectParameterPort(0, rig.record(rig.params[0])));
    auto* button
        = learnPlace(rig.viewMan, new KT_View_Button(&rig.viewMan, {}), { 100, 20, 40, 20 });
    BOOST_REQUIRE(button->connectParameterPort(0, rig.record(rig.on)));
    BOOST_REQUIRE(button->connectParameterPort(1, rig.record(rig.mirror)));
    auto* radio = learnPlace(rig.viewMan, new KT_View_Radio(&rig.viewMan, {}), { 160, 20, 30, 60 });
    BOOST_REQUIRE(radio->connectParameterPort(0, rig.record(rig.on)));
    BOOST_REQUIRE(radio->connectParameterPort(1, rig.record(rig.mirror)));
    auto* small = learnPlace(rig.viewMan, new LearnTestLink(&rig.viewMan, 3), { 220, 20, 30, 30 });
    auto* large = learnPlace(rig.viewMan, new LearnTestLink(&rig.viewMan, 10), { 280, 20, 30, 30 });
    for (int32_t i = 0; i < 10; ++i) {
        if (i < 3)
            BOOST_REQUIRE(small->connectParameterPort(i, rig.record(rig.params[size_t(i + 1)])));
        BOOST_REQUIRE(large->connectParameterPort(i, rig.record(rig.params[size_t(i)])));
    }
    KT_View_MidiLearnPane* pane = rig.addPane();
    BOOST_TEST(rig.viewMan.hasMidiLearnPane());
    using Requests = std::vector<std::pair<int32_t, int32_t>>;

    // One parameter: learning starts for it.
    learnClick(rig.viewMan, learnCentre(*knob));
    BOOST_TEST(rig.requests() == (Requests { { rig.params[0], 1 } }));
    BOOST_TEST(rig.viewMan.isInMidiLearnGroup(rig.params[0]));
    BOOST_TEST(rig.script.shown.empty());

    // A button's value and mirror, and a link's three parameters, are learned together.
    rig.view.requests.clear();
    learnClick(rig.viewMan, learnCentre(*button));
    BOOST_TEST(rig.requests() == (Requests { { rig.on, 1 }, { rig.mirror, 3 } }));
    rig.view.requests.clear();
    learnClick(rig.viewMan, learnCentre(*small));
    BOOST_TEST(rig.requests()
        == (Requests { { rig.params[1], 1 }, { rig.params[2], 3 }, { rig.params[3], 3 } }));
    BOOST_TEST(rig.viewMan.getMidiLearnGroupCount() == 3);
    BOOST_TEST(rig.script.shown.empty());

    // A control of several parameters, and a link of more than a group holds: a menu of the
    // parameters, and only the chosen one is armed.
    struct MenuCase {
        KT_ViewControl* control;
        size_t items;
        const char* choice;
        int32_t armed;
    };
    const MenuCase cases[] = {
        { radio, 2, "Switch Mirror", rig.mirror },
        { large, 10, "P9", rig.params[9] },
    };
    for (const MenuCase& c : cases) {
        rig.view.requests.clear();
        rig.script.chooseText(c.choice);
        const size_t menus = rig.script.shown.size();
        learnClick(rig.viewMan, learnCentre(*c.control));
        BOOST_REQUIRE(rig.script.shown.size() == menus + 1);
        BOOST_TEST(rig.script.shown.back().size() == c.items);
        BOOST_TEST(rig.requests() == (Requests { { c.armed, 1 } }));
        BOOST_TEST(rig.viewMan.getMidiLearnGroupCount() == 1);
    }
    // Nothing chosen arms nothing.
    rig.view.requests.clear();
    rig.script.chooseNothing();
    learnClick(rig.viewMan, learnCentre(*large));
    BOOST_TEST(rig.requests().empty());

    // Beside every value control nothing is armed; hiding the pane cancels the armed learn,
    // and then the knob takes its click itself.
    learnClick(rig.viewMan, { 600.f, 500.f });
    BOOST_TEST(rig.requests().empty());
    pane->setLayerVisible(false, kLearnViewLayers, false);
    BOOST_TEST(rig.requests() == (Requests { { -1, 1 } }));
    rig.view.requests.clear();
    learnClick(rig.viewMan, learnCentre(*knob));
    BOOST_TEST(rig.requests().empty());
}

BOOST_AUTO_TEST_CASE(the_pane_own_children_take_their_clicks)
{
    LearnRequestRig rig;
    auto* knob = learnPlace(rig.viewMan, new KT_View_Knob(&rig.viewMan, {}), { 20, 20, 40, 40 });
    BOOST_REQUIRE(knob->connectParameterPort(0, rig.record(rig.params[0])));
    KT_View_MidiLearnPane* pane = rig.addPane();
    // A button of the pane lying over the knob: the press is the button's, nothing is armed.
    auto* done = new KT_View_Button(&rig.viewMan, { 20.f, 20.f, 40.f, 40.f });
    pane->addChildControl(done, kLearnViewLayers, false);
    done->setEditFlag(false);
    done->setLayerVisible(true, kLearnViewLayers, false);
    learnClick(rig.viewMan, learnCentre(*knob));
    BOOST_TEST(rig.requests().empty());
    BOOST_TEST(pane->findValueControlAt(learnCentre(*knob)) == knob);
}

BOOST_FIXTURE_TEST_CASE(
    a_learned_controller_reaches_the_table_and_its_edits_reach_the_map, LearnInstanceRig)
{
    // The table reads the empty map.
    BOOST_TEST(table->getNumberOfRows() == 0);
    learnClick(viewMan, learnCentre(*volKnob));
    BOOST_REQUIRE(product.midiInput().getNumMarkedIndices() == 1);
    BOOST_TEST(product.midiInput().getMarkedIndex(0) == vol);

    // A controller from the engine side makes the assignment; the timer writes and announces it.
    product.midiInput().handleMidiLearn(0, 74, 64, 0);
    BOOST_REQUIRE(count() == 1);
    BOOST_TEST(table->getNumberOfRows() == 0); // nothing announced yet
    tick();
    view.pollInterComMessages();
    BOOST_REQUIRE(table->getNumberOfRows() == 1);
    BOOST_TEST(table->getRow(0)->mController == 74);
    BOOST_TEST(table->getRow(0)->mChannel == 1);
    BOOST_TEST(table->parameterText(0) == "Oscillator:Volume");
    BOOST_TEST(pane->isAssigned(vol));
    BOOST_TEST(!pane->isAssigned(cut));

    // Choosers: channel and mode go to the preferences as a changed entry.
    struct ChoiceCase {
        int32_t column;
        const char* choice;
        const char* bodyStart;
    };
    const ChoiceCase choices[] = {
        { KT_View_MidiAssignMenu::kColumnChannel, "3", "0->3:74=OSC1:Vol, normal, 0," },
        { KT_View_MidiAssignMenu::kColumnMode, "fine", "0->3:74=OSC1:Vol, fine, 0," },
        { KT_View_MidiAssignMenu::kColumnType, "Encoder64",
            "0->3:74=OSC1:Vol, fine, 0, Encoder64" },
    };
    for (const ChoiceCase& c : choices) {
        BOOST_TEST_CONTEXT(c.choice)
        {
            script.chooseText(c.choice);
            learnClick(viewMan, cell(0, c.column));
            BOOST_REQUIRE(!view.sent.empty());
            BOOST_TEST(view.sent.back().to == "Preferences");
            BOOST_TEST(view.sent.back().subject == "SINGLE_MIDI_ASSIGN_CHANGED");
            BOOST_TEST(view.sent.back().body.rfind(c.bodyStart, 0) == 0, view.sent.back().body);
        }
    }
    BOOST_TEST(entry(0).mChannel == 3);
    BOOST_TEST(entry(0).mMode == kMidiAssign_fine);
    BOOST_TEST(entry(0).mType == kMidiController_Encoder64);
    BOOST_TEST(entry(0).mParameter == vol);
    BOOST_TEST(table->getRow(0)->mMode == kMidiAssign_fine);

    // The controller is dragged; only the release sends the new number.
    const size_t before = view.sent.size();
    const KT_Point press = cell(0, KT_View_MidiAssignMenu::kColumnController);
    viewMan.eventRouter().handleMouseDown(press, 0);
    viewMan.eventRouter().handleMouseDrag({ press.x, press.y - 17.f });
    BOOST_TEST(table->getRow(0)->mController == 76);
    BOOST_TEST(view.sent.size() == before);
    BOOST_TEST(entry(0).mController == 74);
    viewMan.eventRouter().handleMouseUp({ press.x, press.y - 17.f });
    BOOST_REQUIRE(view.sent.size() == before + 1);
    BOOST_TEST(view.sent.back().body.rfind("0->3:76=OSC1:Vol", 0) == 0);
    BOOST_TEST(entry(0).mController == 76);
    tick();
    view.pollInterComMessages();
    BOOST_TEST(table->getRow(0)->mController == 76);

    // The delete button removes the assignment.
    learnClick(viewMan, cell(0, KT_View_MidiAssignMenu::kColumnDelete));
    BOOST_REQUIRE(!view.sent.empty());
    BOOST_TEST(view.sent.back().subject == "SINGLE_MIDI_ASSIGN_DELETED");
    BOOST_TEST(view.sent.back().body == "0");
    BOOST_TEST(count() == 0);
    BOOST_TEST(table->getNumberOfRows() == 0);
    view.pollInterComMessages();
    BOOST_TEST(!pane->isAssigned(vol));
}

BOOST_FIXTURE_TEST_CASE(the_views_reread_the_map_when_its_change_is_announced, LearnInstanceRig)
{
    BOOST_TEST(table->getNumberOfRows() == 0);
    MidiAssignEntry added {};
    added.mChannel = 2;
    added.mController = 20;
    added.mParameter = cut;
    added.mMode = kMidiAssign_normal;
    added.mType = kMidiController_Continuous7bit;
    {
        std::lock_guard<MidiAssignMap> lock(*product.map());
        BOOST_REQUIRE(product.map()->add(added));
    }
    BOOST_TEST(table->getNumberOfRows() == 0);
    BOOST_TEST(!pane->isAssigned(cut));
    BOOST_REQUIRE(KT_sendMidiAssignMapChanged(product.getInterCom()));
    view.pollInterComMessages();
    BOOST_REQUIRE(table->getNumberOfRows() == 1);
    BOOST_TEST(table->getRow(0)->mController == 20);
    BOOST_TEST(pane->isAssigned(cut));

    // An edit of a row whose entry went meanwhile is dropped, and the table shows the map.
    product.map()->setNumberOfMIDIassigns(0); // takes the map's lock itself
    ZarnTest::LogCapture log;
    script.chooseText("5");
    learnClick(viewMan, cell(0, KT_View_MidiAssignMenu::kColumnChannel));
    BOOST_TEST(view.sent.empty());
    BOOST_TEST(log.contains("MidiAssignMenu: entry 0 changed meanwhile"));
    BOOST_TEST(table->getNumberOfRows() == 0);
}

BOOST_FIXTURE_TEST_CASE(the_pane_marks_assigned_and_armed_controls, LearnInstanceRig)
{
    MidiAssignEntry added {};
    added.mChannel = 1;
    added.mController = 7;
    added.mParameter = vol;
    added.mMode = kMidiAssign_normal;
    {
        std::lock_guard<MidiAssignMap> lock(*product.map());
        BOOST_REQUIRE(product.map()->add(added));
    }
    pane->rereadMap();
    // Arm the other knob: framed in "CC select", not filled.
    learnClick(viewMan, learnCentre(*cutKnob));
    BOOST_REQUIRE(viewMan.isInMidiLearnGroup(cut));
    KT_AGG_Context pixels(200, 120);
    pane->draw(pixels);
    // Channels of the picture's pixels, whatever their coverage: which one dominates.
    const auto channel = [](uint32_t p, int shift) { return (p >> shift) & 0xFF; };
    const auto green = [&](uint32_t p) {
        return channel(p, 8) > 0xC0 && channel(p, 16) < 0x10 && channel(p, 0) < 0x10;
    };
    const KT_Point v = learnCentre(*volKnob);
    const KT_Point c = learnCentre(*cutKnob);
    BOOST_TEST(green(getContextPixel(&pixels, int(v.x), int(v.y))));
    BOOST_TEST(!green(getContextPixel(&pixels, int(c.x), int(c.y))));
    // The armed knob's ring is red somewhere on its edge row.
    bool red = false;
    for (int x = int(cutKnob->getBounds().x); x < int(cutKnob->getBounds().x + 40.f); ++x) {
        const uint32_t p = getContextPixel(&pixels, x, int(c.y));
        red = red || (channel(p, 16) > 0x40 && channel(p, 8) < 0x10 && channel(p, 0) < 0x10);
    }
    BOOST_TEST(red);
    // Without a look of its own the pane paints nothing where no control lies.
    BOOST_TEST(getContextPixel(&pixels, 130, 75) == getContextPixel(&pixels, 199, 119));
}

BOOST_AUTO_TEST_SUITE_END()
