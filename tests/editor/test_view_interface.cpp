// The view interface between controls and the audio manager: connection rows, the pushes of
// host and control changes into ports, value texts, meta parameters, the modulation-usage bits,
// the published map, the LED and page parameters, and the marks host threads leave.

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KantilFrame/Base/KT_Print.h"
#include "tests/support/EditorParameterPath.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace view_interface_tests {

using ViewRig::RecordingControl;
using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

/** A small instrument: the core's view-role parameters, a filter, a modulation selector. */
struct Instrument {
    Instrument()
    {
        core = audio.addModule("PCore", "Core");
        filter = audio.addModule("VCF1", "Filter");
        audio.addModule("LFO1", "LFO 1");
        audio.addModule("ENV1", "Env 1");
        modU1
            = audio.add(core, "ModU1", "Mod Usage 1", KT_PARAM_CONTINUOUS, 0, 1, 0, KT_PF_Internal);
        led = audio.add(core, "LED", "Led", KT_PARAM_CONTINUOUS, 0, 1, 0);
        page = audio.add(core, "PAGE", "Page", KT_PARAM_DISCRETE, 0, 8, 0);
        pagesOn = audio.add(core, "PagesOn", "Pages On", KT_PARAM_DISCRETE, 0, 1, 1);
        // Published indices 2, 0, 1 in full-table order.
        cutoff = audio.add(
            filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64, KT_PF_Automatable, 2);
        resonance = audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.25f,
            KT_PF_Automatable | 0x2000, 0);
        mode = audio.add(filter, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 1, 1, KT_PF_Automatable, 1);
        level = audio.add(filter, "Lvl", "Level", KT_PARAM_METER, 0, 1, 0.5f);
        selector
            = audio.add(core, "ModSel", "Mod Source", KT_PARAM_DISCRETE, 0, 2, 0, KT_PF_ModSource);
        audio.setValueList(mode, { "LP", "HP" });
        audio.setValueList(selector, { "none", "LFO 1", "Env 1" });
    }

    void attach(KT_ViewMan* viewMan = nullptr) { view.initializeConnections(viewMan); }

    RigAudioMan audio;
    RigView view { audio };
    int32_t core, filter;
    int32_t modU1, led, page, pagesOn, cutoff, resonance, mode, level, selector;
};

std::vector<std::unique_ptr<KT_ViewControl>> makeControls(int count)
{
    std::vector<std::unique_ptr<KT_ViewControl>> controls;
    for (int i = 0; i < count; ++i)
        controls.push_back(std::make_unique<KT_ViewControl>(nullptr, 1));
    return controls;
}

void pushValue(KT_View_Interface& view, int32_t index, float value, bool published = false)
{
    view.setParameterFromEngine(index, &value, published);
}

BOOST_AUTO_TEST_SUITE(ViewInterfaceConnections)

BOOST_AUTO_TEST_CASE(a_ninth_port_is_refused_until_one_of_the_eight_leaves)
{
    ZarnTest::LogCountScope counts;
    Instrument rig;
    rig.attach();
    auto controls = makeControls(9);
    for (int i = 0; i < 8; ++i)
        BOOST_TEST(controls[size_t(i)]->connectParameterPort(0, rig.cutoff, rig.view));

    ZarnTest::LogCapture log;
    BOOST_TEST(!controls[8]->connectParameterPort(0, rig.cutoff, rig.view));
    BOOST_TEST(log.contains("Error: KT_View_Interface::connect, no empty slot found to connect "
                            "parameter. param: Cutoff"));
    // Bound, showing the value of the moment, but not following.
    BOOST_TEST(controls[8]->getValue(0) == 64.f);
    pushValue(rig.view, rig.cutoff, 10.f);
    BOOST_TEST(controls[8]->getValue(0) == 64.f);
    BOOST_TEST(controls[0]->getValue(0) == 10.f);

    controls[3]->disconnectParameterPort(0);
    BOOST_TEST(rig.view.connect(controls[8]->getPort(0), rig.cutoff, true));
    pushValue(rig.view, rig.cutoff, 20.f);
    BOOST_TEST(controls[8]->getValue(0) == 20.f);
    BOOST_TEST(controls[3]->getValue(0) == 10.f);
}

BOOST_AUTO_TEST_CASE(a_port_sits_in_one_row_once)
{
    Instrument rig;
    rig.attach();
    KT_ViewControl control(nullptr, 1);
    BOOST_TEST(control.connectParameterPort(0, rig.cutoff, rig.view));
    BOOST_TEST(control.connectParameterPort(0, rig.cutoff, rig.view));
    BOOST_TEST(rig.view.connect(control.getPort(0), rig.cutoff, true));
    // One disconnect empties the row: the port was there once.
    control.disconnectParameterPort(0);
    BOOST_TEST(!rig.view.isParameterConnected(rig.cutoff));

    // Connecting a bound port elsewhere moves it.
    BOOST_TEST(control.connectParameterPort(0, rig.cutoff, rig.view));
    BOOST_TEST(control.connectParameterPort(0, rig.resonance, rig.view));
    BOOST_TEST(!rig.view.isParameterConnected(rig.cutoff));
    BOOST_TEST(rig.view.isParameterConnected(rig.resonance));
    BOOST_TEST(*control.getPort(0)->parameter == rig.resonance);
}

BOOST_AUTO_TEST_CASE(a_deleted_control_leaves_its_rows)
{
    Instrument rig;
    rig.attach();
    auto control = std::make_unique<KT_ViewControl>(nullptr, 2);
    control->connectParameterPort(0, rig.cutoff, rig.view);
    control->connectParameterPort(1, rig.mode, rig.view);
    control.reset();
    BOOST_TEST(!rig.view.isParameterConnected(rig.cutoff));
    BOOST_TEST(!rig.view.isParameterConnected(rig.mode));
    pushValue(rig.view, rig.cutoff, 3.f); // reaches no freed port
}

BOOST_AUTO_TEST_CASE(the_walk_of_a_row_skips_empty_slots_and_ends_at_a_port_without_control)
{
    Instrument rig;
    rig.attach();
    auto controls = makeControls(3);
    for (auto& control : controls)
        control->connectParameterPort(0, rig.resonance, rig.view);
    controls[0]->disconnectParameterPort(0);
    pushValue(rig.view, rig.resonance, 0.5f);
    BOOST_TEST(controls[1]->getValue(0) == 0.5f);
    BOOST_TEST(controls[2]->getValue(0) == 0.5f);

    // A port without a control in the empty first slot ends the walk before the others.
    KT_ParameterPort orphan(nullptr, 0);
    BOOST_TEST(rig.view.connect(&orphan, rig.resonance, true));
    pushValue(rig.view, rig.resonance, 0.75f);
    BOOST_TEST(controls[1]->getValue(0) == 0.5f);
}

BOOST_AUTO_TEST_CASE(refused_external_changes_log_and_change_nothing)
{
    ZarnTest::LogCountScope counts;
    Instrument rig;
    rig.attach();
    KT_ViewControl control(nullptr, 1);
    control.connectParameterPort(0, rig.cutoff, rig.view);
    const float value = 99.f;
    struct Case {
        int32_t index;
        const float* value;
        bool published;
        const char* log;
    };
    const Case cases[] = {
        { 3, &value, true, "extern_setParameter with numAutomatable paramID 3 (>=3)" },
        { 0, nullptr, false, "extern_setParameter with NULL value" },
        { -2, &value, false, "extern_setParameter with paramID -2" },
        { 500, &value, false, "extern_setParameter with excessive paramID 500" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.log)
        {
            ZarnTest::LogCapture log;
            rig.view.setParameterFromEngine(c.index, c.value, c.published);
            BOOST_TEST(log.contains(c.log));
            BOOST_TEST(control.getValue(0) == 64.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_published_map_follows_the_published_indices)
{
    Instrument rig;
    rig.attach();
    BOOST_TEST(rig.view.getNumAutomatable() == 3);
    const int32_t* map = rig.view.getPublishedMap();
    BOOST_REQUIRE(map != nullptr);
    BOOST_TEST(map[0] == rig.resonance);
    BOOST_TEST(map[1] == rig.mode);
    BOOST_TEST(map[2] == rig.cutoff);
    BOOST_TEST(rig.view.getParameterInfo(2, true) == rig.view.getParameterInfo(rig.cutoff, false));

    KT_ViewControl control(nullptr, 1);
    control.connectParameterPort(0, rig.cutoff, rig.view);
    pushValue(rig.view, 2, 33.f, true);
    BOOST_TEST(control.getValue(0) == 33.f);
}

/** Counts the redraws a control asks for. */
class RedrawCounter : public KT_ViewControl {
public:
    RedrawCounter()
        : KT_ViewControl(nullptr, 1)
    {
    }
    void redrawSelf() override
    {
        ++redraws;
        KT_ViewControl::redrawSelf();
    }
    int redraws = 0;
};

/** Writes the value with a unit, so the info line shows what the port's formatter wrote. */
class UnitFormatter : public KT_ValueToStringObject {
public:
    UnitFormatter()
        : KT_ValueToStringObject("units")
    {
    }
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override
    {
        KT_STD::sprintv(text, size, "%d units", int(*value));
    }
};

BOOST_AUTO_TEST_CASE(a_control_change_reaches_the_engine_every_port_and_the_info_line)
{
    Instrument rig;
    RigViewMan viewMan(&rig.view);
    rig.attach(&viewMan);
    KT_ViewControl sender(nullptr, 1);
    RedrawCounter follower;
    sender.connectParameterPort(0, rig.cutoff, rig.view);
    follower.connectParameterPort(0, rig.cutoff, rig.view);
    UnitFormatter units;
    sender.getPort(0)->valueToString = &units;

    follower.redraws = 0;
    const float value = 100.f;
    sender.sendParameterValue(0, &value);
    BOOST_TEST(rig.audio.values[size_t(rig.cutoff)] == 100.f);
    BOOST_TEST(sender.getValue(0) == 100.f);
    BOOST_TEST(follower.getValue(0) == 100.f);
    BOOST_TEST(follower.redraws > 0);
    BOOST_TEST(KT_PortValues(sender).getInfoText() == "Cutoff: 100 units");
    // The view manager's info line shows it too, with the parameter's module as its owner.
    BOOST_TEST(std::string(viewMan.getInfoLine(0)->label) == "Cutoff");
    BOOST_TEST(std::string(viewMan.getInfoLine(0)->text) == "100 units");
    BOOST_TEST(viewMan.getInfoLine(0)->owner == rig.view.getModuleInfo(rig.filter));
    BOOST_TEST(!viewMan.refreshRequested());

    // Flag 0x2000 asks for a refresh of every parameter.
    sender.connectParameterPort(0, rig.resonance, rig.view);
    const float half = 0.5f;
    sender.sendParameterValue(0, &half);
    BOOST_TEST(viewMan.refreshRequested());
}

BOOST_AUTO_TEST_CASE(a_change_from_the_editor_passes_over_its_sender_and_formats_the_info_line_once)
{
    Instrument rig;
    RigViewMan viewMan(&rig.view);
    rig.attach(&viewMan);
    // Nothing ticks here: the plain case comes first, while no refresh is pending.
    ZarnEditorPath::checkChangesFromEditor(rig.view, viewMan, rig.cutoff, [] { });
}

BOOST_AUTO_TEST_CASE(a_gesture_on_a_shaped_curve_keeps_its_position_while_the_followers_follow)
{
    Instrument rig;
    rig.audio.infos[size_t(rig.cutoff)].reserved0 = 0.3f; // a shaped value curve
    rig.attach();
    ZarnEditorPath::CountingControl sender;
    ZarnEditorPath::CountingControl follower;
    sender.connectParameterPort(0, rig.cutoff, rig.view);
    follower.connectParameterPort(0, rig.cutoff, rig.view);
    const float positions[] = { 17.37f, 64.f, 101.01f };
    for (const float x : positions) {
        BOOST_TEST_CONTEXT("position " << x)
        {
            const float sent = KT_PortValues(sender).applyValueCurve(0, true, x);
            BOOST_REQUIRE(sent != x);
            sender.changeParameterValue(0, &x);
            BOOST_TEST(rig.audio.values[size_t(rig.cutoff)] == sent);
            BOOST_TEST(sender.getValue(0) == x);
            BOOST_TEST(follower.getValue(0) == KT_PortValues(follower).applyValueCurve(0, false, sent));
        }
    }
    // The host's own echo of the last value, arriving later, leaves the gesture's position.
    const float last = rig.audio.values[size_t(rig.cutoff)];
    rig.view.setParameterFromEngine(rig.cutoff, &last, false);
    BOOST_TEST(sender.getValue(0) == positions[2]);
}

BOOST_AUTO_TEST_CASE(a_data_change_moves_a_text_to_its_terminator_and_never_past_its_room)
{
    // A text that fills its room unterminated must not be measured past it (the engine would
    // then read a byte beyond the sender's buffer); binary data moves whole.
    struct Case {
        const char* label;
        int32_t type;
        float room;
        const char* data;
        uint32_t bytes;
    };
    const Case cases[] = {
        { "short text", KT_PARAM_COMPLEX_TEXT, 16.f, "Bright", 7u },
        { "text filling its room", KT_PARAM_COMPLEX_TEXT, 6.f, "Bright", 6u },
        { "empty text", KT_PARAM_COMPLEX_TEXT, 16.f, "", 1u },
        { "binary data", KT_PARAM_COMPLEX_DATA, 8.f, "\x01\0\0\0\x03\0\0\0", 8u },
        { "no usable room", KT_PARAM_COMPLEX_TEXT, 0.5f, "Bright", 0u },
        { "a room past the limit", KT_PARAM_COMPLEX_DATA,
            float(KT_View_Interface::kMaxDataBytes) * 2.f, "x", 0u },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            ParameterInfo record;
            record.type = c.type;
            record.maxValue = c.room;
            BOOST_TEST(KT_View_Interface::dataBytesOf(record, c.data) == c.bytes);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_refresh_skips_meters_and_internal_parameters)
{
    Instrument rig;
    rig.attach();
    auto controls = makeControls(3);
    controls[0]->connectParameterPort(0, rig.level, rig.view);
    controls[1]->connectParameterPort(0, rig.modU1, rig.view);
    controls[2]->connectParameterPort(0, rig.cutoff, rig.view);
    rig.audio.values[size_t(rig.level)] = 0.9f;
    rig.audio.values[size_t(rig.modU1)] = 0.9f;
    rig.audio.values[size_t(rig.cutoff)] = 12.f;
    rig.view.refreshModuleParameters(rig.filter);
    BOOST_TEST(controls[0]->getValue(0) == 0.5f);
    BOOST_TEST(controls[2]->getValue(0) == 12.f);
    rig.view.refreshAllParameters();
    BOOST_TEST(controls[1]->getValue(0) == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfaceTexts)

BOOST_AUTO_TEST_CASE(parameter_texts_by_type_and_value_list)
{
    Instrument rig;
    const int32_t meta = rig.audio.add(rig.filter, "Macro", "Macro", 2, 0, 1, 0.25f);
    const int32_t data = rig.audio.add(rig.core, "PFile", "File", KT_PARAM_COMPLEX_TEXT, 0, 64, 0);
    const int32_t offset = rig.audio.add(rig.filter, "Slope", "Slope", KT_PARAM_DISCRETE, 2, 3, 2);
    rig.audio.setValueList(offset, { "12 dB", "24 dB" });
    rig.attach();
    struct Case {
        int32_t index;
        bool given;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { rig.page, true, 2.7f, "2" },
        { rig.level, true, 0.5f, "0.50" },
        { meta, true, 0.126f, "0.13" },
        { rig.cutoff, true, 63.9f, "63" },
        { rig.mode, true, 1.f, "HP" },
        { rig.mode, true, 0.f, "LP" },
        { offset, true, 3.f, "24 dB" },
        // Outside the list: the number.
        { rig.mode, true, 5.f, "5" },
        { rig.mode, true, -1.f, "-1" },
        { offset, true, 1.f, "1" },
        { rig.mode, true, 3.0e9f, "2147483647" },
        // The current values.
        { rig.mode, false, 0.f, "HP" },
        { rig.resonance, false, 0.f, "0" },
        // Data has no number to show.
        { data, false, 0.f, "void" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(rig.view.getParameterInfo(c.index, false)->shortName << " " << c.value)
        {
            char text[32] = "unchanged";
            rig.view.getParameterText(c.index, c.given ? &c.value : nullptr, text);
            BOOST_TEST(std::string(text) == c.text);
        }
    }
}

BOOST_AUTO_TEST_CASE(meta_parameters_are_cycled_once_around)
{
    Instrument rig;
    rig.attach();
    BOOST_TEST(rig.view.getNumMetaParameters() == 0);
    BOOST_TEST(std::string(rig.view.getNextMetaParameterName()) == "NoMeta");

    Instrument withMeta;
    withMeta.audio.add(withMeta.filter, "MacA", "Macro A", 2, 0, 1, 0);
    withMeta.audio.add(withMeta.filter, "MacB", "Macro B", 2, 0, 1, 0);
    withMeta.attach();
    BOOST_TEST(withMeta.view.getNumMetaParameters() == 2);
    BOOST_TEST(std::string(withMeta.view.getNextMetaParameterName()) == "Macro A");
    BOOST_TEST(std::string(withMeta.view.getNextMetaParameterName()) == "Macro B");
    BOOST_TEST(std::string(withMeta.view.getNextMetaParameterName()) == "Macro A");
}

BOOST_AUTO_TEST_CASE(the_selector_value_texts_are_bounded)
{
    Instrument rig;
    rig.attach();
    int32_t count = 0;
    const KT_ValueText* texts = rig.view.getValueTexts(&count);
    BOOST_REQUIRE(count == 3);
    BOOST_TEST(std::string(texts[1].text) == "LFO 1");

    // A broken maximum must not size the table.
    struct Case {
        float maximum;
        int32_t count;
    };
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 },
        { -1.f, 0 },
        { 0.f, 1 },
        { 1.0e9f, KT_View_Interface::kMaxValueTexts },
    };
    ParameterInfo record = *rig.view.getParameterInfo(rig.selector, false);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.maximum)
        {
            record.maxValue = c.maximum;
            rig.view.buildValueTexts(&record);
            rig.view.getValueTexts(&count);
            BOOST_TEST(count == c.count);
        }
    }
}

BOOST_AUTO_TEST_CASE(usage_bits_show_their_sources_active)
{
    Instrument rig;
    RigViewMan viewMan(&rig.view);
    // The root belongs to the view manager; the listener hears through the view's object host.
    viewMan.addControl(new RecordingControl(&viewMan, "root"), nullptr);
    RecordingControl listener(&viewMan, "listener");
    listener.setHost(viewMan.getObjectHost());
    rig.attach(&viewMan);

    rig.audio.setBits(rig.modU1, 0x1);
    rig.view.updateModulationUsage(true);
    BOOST_TEST(rig.view.isModuleActive("LFO1"));
    BOOST_TEST(!rig.view.isModuleActive("ENV1"));
    BOOST_REQUIRE(listener.messages.size() == 2u);
    BOOST_TEST(listener.messages[0].code == 31);
    BOOST_TEST(listener.messages[0].argument == 1);
    BOOST_TEST(listener.messages[0].text == "LFO 1");
    BOOST_TEST(listener.messages[1].argument == 0);
    BOOST_TEST(listener.messages[1].text == "Env 1");

    // Only changed bits are sent without force.
    listener.messages.clear();
    rig.audio.setBits(rig.modU1, 0x3);
    rig.view.updateModulationUsage(false);
    BOOST_REQUIRE(listener.messages.size() == 1u);
    BOOST_TEST(listener.messages[0].text == "Env 1");
    BOOST_TEST(rig.view.isModuleActive("ENV1"));
    listener.setHost(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfaceServices)

BOOST_AUTO_TEST_CASE(module_and_parameter_lookups_by_name)
{
    Instrument rig;
    // Alternative names: zero-separated in the short-name field.
    ParameterInfo& cut = rig.audio.infos[size_t(rig.cutoff)];
    std::memcpy(cut.shortName, "Cut\0Frq\0", 9);
    cut.reserved2 = 1;
    rig.attach();
    BOOST_TEST(rig.view.findParameter("VCF1", "Frq")->ParamID == rig.cutoff);
    BOOST_TEST(rig.view.findParameter("VCF1", "Res")->ParamID == rig.resonance);
    // PCore's records after the filter's are found from its first one.
    BOOST_TEST(rig.view.findParameter("PCore", "ModSel")->ParamID == rig.selector);
    BOOST_TEST(rig.view.findParameter("VCF1", "ModSel") == nullptr);
    BOOST_TEST(rig.view.findParameter("VCF9", "Res") == nullptr);
    BOOST_TEST(rig.view.findModuleByName("Filter/Second")->moduleID == rig.filter);

    rig.view.moduleSelected("Filter/Second");
    BOOST_TEST(rig.view.getSelectedModuleName() == "Filter");
    BOOST_TEST(rig.view.getSelectedModuleIndex() == rig.filter);
    rig.view.moduleSelected("Nothing");
    BOOST_TEST(rig.view.getSelectedModuleIndex() == -1);
}

BOOST_AUTO_TEST_CASE(automatable_parameters_without_a_control_are_named)
{
    ZarnTest::LogCountScope counts;
    Instrument rig;
    rig.attach();
    KT_ViewControl control(nullptr, 1);
    control.connectParameterPort(0, rig.cutoff, rig.view);
    ZarnTest::LogCapture log;
    rig.view.warnUnconnectedAutomatables();
    BOOST_TEST(log.contains("WARNING: Automatable Parameter w/o UI Control: VCF1:Res"));
    BOOST_TEST(log.contains("WARNING: Automatable Parameter w/o UI Control: VCF1:Mode"));
    BOOST_TEST(!log.contains("VCF1:Cut"));
}

BOOST_AUTO_TEST_CASE(the_led_and_page_parameters_reach_the_view_manager)
{
    ZarnTest::LogCountScope counts;
    Instrument rig;
    RigViewMan viewMan(&rig.view);
    rig.attach(&viewMan);
    pushValue(rig.view, rig.led, 0.75f);
    BOOST_TEST(viewMan.getLedValue() == 0.75f);

    ZarnTest::LogCapture log;
    rig.view.selectPage(3);
    BOOST_TEST(viewMan.getHighlightedName() == "#page3");
    BOOST_TEST(log.contains("touch selecting page '#page3'"));
    BOOST_TEST(rig.audio.values[size_t(rig.page)] == 3.f);

    // Pages switched off: no page is shown.
    rig.audio.values[size_t(rig.pagesOn)] = 0.f;
    rig.view.selectPage(5);
    BOOST_TEST(viewMan.getHighlightedName() == "#page3");

    BOOST_TEST(!viewMan.isModulatorActivityUpdatePending());
    pushValue(rig.view, rig.selector, 1.f);
    BOOST_TEST(viewMan.isModulatorActivityUpdatePending());
}

BOOST_AUTO_TEST_CASE(locking_sets_and_clears_the_flag_once)
{
    Instrument rig;
    rig.attach();
    ParameterInfo* record = rig.view.getParameterInfo(rig.cutoff, false);
    rig.view.lockParameter(record, 1);
    BOOST_TEST((record->flags & KT_PF_Locked) != 0);
    rig.view.lockParameter(record, 2);
    BOOST_TEST((record->flags & KT_PF_Locked) != 0);
    rig.view.lockParameter(record, 0);
    BOOST_TEST((record->flags & KT_PF_Locked) == 0);
    // The copies are the editor's: the audio side's record is untouched.
    BOOST_TEST((rig.audio.infos[size_t(rig.cutoff)].flags & KT_PF_Locked) == 0);
}

BOOST_AUTO_TEST_CASE(midi_assignment_slots_take_the_lowest_free_one)
{
    Instrument rig;
    rig.audio.add(rig.filter, "Macro", "Macro", 2, 0, 1, 0); // slots are counted with meta params
    for (int slot = 1; slot <= 2; ++slot) {
        const std::string n = std::to_string(slot);
        rig.audio.add(
            rig.core, ("MT1" + n).c_str(), ("Slot " + n).c_str(), KT_PARAM_DISCRETE, -1, 65535, -1);
        rig.audio.add(rig.core, ("ML1" + n).c_str(), "Low", KT_PARAM_CONTINUOUS, -100, 100, 0);
        rig.audio.add(rig.core, ("MR1" + n).c_str(), "High", KT_PARAM_CONTINUOUS, -100, 100, 0);
    }
    rig.attach();
    BOOST_TEST(rig.view.getNumMidiAssignSlots() == 2);
    BOOST_TEST(rig.view.getMidiAssignTarget(0, 0) == -1);
    BOOST_TEST(rig.view.getMidiAssignTarget(1, 0) == -1); // no such page

    rig.view.getMidiAssignText(0, rig.cutoff, -1);
    BOOST_TEST(rig.view.getMidiAssignTarget(0, 0) == rig.cutoff);
    BOOST_TEST(rig.view.getLastInfoLine() == "Slot 1: Slot 1 -> Cutoff");
    const ParameterInfo* low = rig.view.findParameter("PCore", "ML11");
    BOOST_TEST(low->minValue == -127.f);
    BOOST_TEST(low->maxValue == 127.f);
    BOOST_TEST(rig.audio.values[size_t(low->ParamID)] == 127.f - 64.f);

    rig.view.getMidiAssignText(0, rig.resonance, -1);
    BOOST_TEST(rig.view.getMidiAssignTarget(0, 1) == rig.resonance);
    // The same target again takes it away.
    rig.view.getMidiAssignText(0, rig.cutoff, -1);
    BOOST_TEST(rig.view.getMidiAssignTarget(0, 0) == -1);
    BOOST_TEST(rig.view.getLastInfoLine() == "Slot 1: Slot 1 unassigned");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfaceMarks)

BOOST_AUTO_TEST_CASE(marks_wait_for_the_rows_and_push_current_values)
{
    Instrument rig;
    rig.view.markParameterChanged(rig.cutoff); // before the editor is attached
    rig.view.applyParameterMarks();
    rig.attach();
    KT_ViewControl control(nullptr, 1);
    control.connectParameterPort(0, rig.cutoff, rig.view);
    rig.audio.values[size_t(rig.cutoff)] = 77.f;
    rig.view.applyParameterMarks();
    BOOST_TEST(control.getValue(0) == 77.f);

    // Applied once: a later value waits for the next mark.
    rig.audio.values[size_t(rig.cutoff)] = 78.f;
    rig.view.applyParameterMarks();
    BOOST_TEST(control.getValue(0) == 77.f);
    rig.view.markParameterChanged(rig.cutoff);
    rig.view.markParameterChanged(-4);
    rig.view.applyParameterMarks();
    BOOST_TEST(control.getValue(0) == 78.f);
}

BOOST_AUTO_TEST_CASE(a_mark_beyond_the_set_refreshes_everything)
{
    Instrument rig;
    RigView small(rig.audio, 3);
    small.initializeConnections(nullptr);
    KT_ViewControl control(nullptr, 1);
    control.connectParameterPort(0, rig.cutoff, small);
    rig.audio.values[size_t(rig.cutoff)] = 5.f;
    small.markParameterChanged(1000);
    small.applyParameterMarks();
    BOOST_TEST(control.getValue(0) == 5.f);

    rig.audio.values[size_t(rig.cutoff)] = 6.f;
    small.markAllParametersChanged();
    small.applyParameterMarks();
    BOOST_TEST(control.getValue(0) == 6.f);

    // A set grown before use holds the index itself.
    small.prepareParameterMarks(2000);
    small.markParameterChanged(rig.cutoff);
    small.markParameterChanged(1999);
    rig.audio.values[size_t(rig.cutoff)] = 7.f;
    small.applyParameterMarks();
    BOOST_TEST(control.getValue(0) == 7.f);
}

BOOST_AUTO_TEST_CASE(released_connections_reach_no_control)
{
    Instrument rig;
    RigViewMan viewMan(&rig.view);
    rig.attach(&viewMan);
    auto control = std::make_unique<KT_ViewControl>(nullptr, 1);
    control->connectParameterPort(0, rig.cutoff, rig.view);
    rig.view.releaseConnections();
    BOOST_TEST(rig.view.getViewMan() == nullptr);
    pushValue(rig.view, rig.cutoff, 1.f);
    BOOST_TEST(control->getValue(0) == 64.f);
    rig.view.markParameterChanged(rig.cutoff);
    rig.view.applyParameterMarks();
    BOOST_TEST(control->getValue(0) == 64.f);
    control.reset(); // leaves no row: there is none
}

BOOST_AUTO_TEST_CASE(marks_from_other_threads_reach_the_controls)
{
    Instrument rig;
    rig.attach();
    auto controls = makeControls(3);
    const int32_t watched[] = { rig.cutoff, rig.resonance, rig.led };
    for (int i = 0; i < 3; ++i)
        controls[size_t(i)]->connectParameterPort(0, watched[i], rig.view);
    // New values that only the marks bring to the controls.
    for (int i = 0; i < 3; ++i)
        rig.audio.values[size_t(watched[i])] = float(10 + i);

    // Host threads mark while the UI thread applies; whatever the interleaving, after the last
    // mark one more apply leaves every control showing its parameter's value.
    std::atomic<bool> running { true };
    std::thread ui([&] {
        while (running.load())
            rig.view.applyParameterMarks();
    });
    std::vector<std::thread> hosts;
    for (int i = 0; i < 3; ++i) {
        hosts.emplace_back([&rig, &watched, i] {
            for (int repeat = 0; repeat < 2000; ++repeat)
                rig.view.markParameterChanged(watched[(i + repeat) % 3]);
        });
    }
    for (std::thread& host : hosts)
        host.join();
    running.store(false);
    ui.join();
    rig.view.applyParameterMarks();
    for (int i = 0; i < 3; ++i)
        BOOST_TEST(controls[size_t(i)]->getValue(0) == float(10 + i));
}

/** Keeps how often its one port is given a value and a copy of the bytes it was given last: a
 *  data or text control decodes them when given, so bytes changed later under the same pointer
 *  reach the screen only if they are given again. */
class LoadWatcher : public KT_ViewControl {
public:
    explicit LoadWatcher(const ParameterInfo* record)
        : KT_ViewControl(nullptr, 1)
        , record(record)
    {
    }
    void setParameterValue(int32_t portNumber, const void* value) override
    {
        ++given;
        if (value != nullptr)
            shown = bytesGiven(*record, value);
        KT_ViewControl::setParameterValue(portNumber, value);
    }
    /** The bytes of `value` a control of `record` is given: a data parameter's measured bytes,
     *  else the single value's four. */
    static std::string bytesGiven(const ParameterInfo& record, const void* value)
    {
        const auto* bytes = static_cast<const char*>(value);
        return std::string(bytes,
            KT_isComplexType(record.type) ? KT_View_Interface::dataBytesOf(record, value)
                                          : sizeof(float));
    }

    const ParameterInfo* record;
    int given = 0;
    std::string shown;
};

/** The instrument with data and text parameters beside its single values, a watcher on each. */
struct LoadRig : Instrument {
    LoadRig()
    {
        keys = addData("Keys", KT_PARAM_COMPLEX_DATA, 16);
        grid = addData("Grid", KT_PARAM_COMPLEX_GRID, 8);
        name = addData("Name", KT_PARAM_COMPLEX_TEXT, 16);
        command = addData("Learn", KT_PARAM_COMPLEX, 8);
        wave = addData("Wave", KT_PARAM_COMPLEX_DATA, 1u << 16);
        sample = addData("Sample", KT_PARAM_COMPLEX_DATA, (1u << 16) + 1);
        for (size_t i = 0; i < 16; ++i)
            data(keys)[i] = char(3 * i + 1);
        data(grid)[2] = 7;
        setText("Bright");
        data(wave)[100] = 9;
        attach();
        for (const auto& entry : watched) {
            watchers.push_back(
                std::make_unique<LoadWatcher>(view.getParameterInfo(entry.second, false)));
            watchers.back()->connectParameterPort(0, entry.second, view);
        }
    }
    int32_t addData(const char* shortName, int32_t type, uint32_t room)
    {
        const int32_t index = audio.add(filter, shortName, shortName, type, 0, float(room), 0);
        audio.data[index].assign(room, 0);
        watched.emplace_back(shortName, index);
        return index;
    }
    std::vector<char>& data(int32_t index) { return audio.data[index]; }
    /** Writes the text and its terminator over the old one, leaving the bytes past it. */
    void setText(const char* text) { std::memcpy(data(name).data(), text, std::strlen(text) + 1); }
    /** What the parameter holds now, as its control would be given it. */
    std::string current(int32_t index)
    {
        return LoadWatcher::bytesGiven(
            *view.getParameterInfo(index, false), view.getParameterValuePointer(index));
    }
    /** A state load: a host thread marks every parameter, the UI thread applies. */
    void load()
    {
        view.markAllParametersChanged();
        view.applyParameterMarks();
    }

    int32_t keys, grid, name, command, wave, sample;
    std::vector<std::pair<std::string, int32_t>> watched { { "Cut", cutoff }, { "Mode", mode } };
    std::vector<std::unique_ptr<LoadWatcher>> watchers;
};

BOOST_AUTO_TEST_CASE(a_state_load_passes_on_only_the_values_and_bytes_that_changed)
{
    // Compared by their bytes, so an unchanged keyboard or text is not redrawn: the single
    // values, data, grids and texts (to the terminator) up to 64 KB. Plain complex parameters
    // carry commands and larger data is not worth hashing: both are always passed on.
    const std::set<std::string> always { "Learn", "Sample" };
    struct Case {
        const char* label;
        std::function<void(LoadRig&)> edit;
        std::set<std::string> passed;
    };
    const Case cases[] = {
        { "the same bytes and values stored again",
            [](LoadRig& r) {
                const std::vector<char> keys = r.data(r.keys);
                std::memcpy(r.data(r.keys).data(), keys.data(), keys.size());
                r.setText("Bright");
                r.audio.values[size_t(r.cutoff)] = 64.f;
            },
            {} },
        { "bytes past a text's terminator", [](LoadRig& r) { r.data(r.name)[12] = 'x'; }, {} },
        { "a keyboard's first byte", [](LoadRig& r) { r.data(r.keys)[0] ^= 1; }, { "Keys" } },
        { "a keyboard's last byte", [](LoadRig& r) { r.data(r.keys)[15] ^= 0x40; }, { "Keys" } },
        { "a grid's byte", [](LoadRig& r) { r.data(r.grid)[5] = 1; }, { "Grid" } },
        { "the last of 64 KB", [](LoadRig& r) { r.data(r.wave).back() = 1; }, { "Wave" } },
        { "a text's letter", [](LoadRig& r) { r.setText("Bryght"); }, { "Name" } },
        { "a longer text", [](LoadRig& r) { r.setText("Brighter"); }, { "Name" } },
        { "a shorter text", [](LoadRig& r) { r.setText("Brig"); }, { "Name" } },
        { "a continuous value", [](LoadRig& r) { r.audio.values[size_t(r.cutoff)] = 100.f; },
            { "Cut" } },
        { "a discrete value", [](LoadRig& r) { r.audio.values[size_t(r.mode)] = 0.f; },
            { "Mode" } },
        { "a value and a text",
            [](LoadRig& r) {
                r.audio.values[size_t(r.cutoff)] = 1.f;
                r.setText("Dark");
            },
            { "Cut", "Name" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            LoadRig rig;
            // The controls read their values as they connected: a first load of the same state
            // gives them nothing again (it redrew the whole editor) but what is always passed on;
            // each shows what its parameter holds.
            for (const auto& watcher : rig.watchers) {
                BOOST_TEST(watcher->given == 1);
                watcher->given = 0;
            }
            rig.load();
            for (size_t w = 0; w < rig.watchers.size(); ++w) {
                const auto& [label, index] = rig.watched[w];
                BOOST_TEST_CONTEXT("first load, " << label)
                {
                    BOOST_TEST(rig.watchers[w]->given == (always.count(label) != 0 ? 1 : 0));
                    BOOST_TEST((rig.watchers[w]->shown == rig.current(index)));
                }
            }

            c.edit(rig);
            // A changed parameter's controls are given it and show the new bytes; an unchanged
            // one's are left alone. Loaded again unchanged, only the always passed follow.
            for (const bool again : { false, true }) {
                for (const auto& watcher : rig.watchers)
                    watcher->given = 0;
                rig.load();
                for (size_t w = 0; w < rig.watchers.size(); ++w) {
                    const auto& [label, index] = rig.watched[w];
                    BOOST_TEST_CONTEXT((again ? "loaded again, " : "") << label)
                    {
                        const bool passed
                            = always.count(label) != 0 || (!again && c.passed.count(label) != 0);
                        BOOST_TEST(rig.watchers[w]->given == (passed ? 1 : 0));
                        const std::string& shown = rig.watchers[w]->shown;
                        const std::string now = rig.current(index);
                        // Not printed whole: a failure would print 64 KB.
                        const auto differs
                            = std::mismatch(shown.begin(), shown.end(), now.begin(), now.end())
                                  .first
                            - shown.begin();
                        BOOST_TEST((shown == now),
                            "shows " << shown.size() << " bytes, the parameter holds "
                                     << now.size() << ", the first difference at byte "
                                     << differs);
                    }
                }
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace view_interface_tests
