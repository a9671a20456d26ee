// The meter: its bar from the zero point of the range (held inside the range), the running light's
// window and fading, the multi-meter's markers from a polled record, the surround grid, its
// property lines, the module refresh, copies that continue a chain of lamps, and that it never
// sends a value. Its drawn bar follows the value at 100 % and 200 %.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Graphs/KT_View_Meter.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

/**
 * A module "ARP" with the meters "Lvl" 0..1, "Bip" -1..1 and "Run" 0..10, a continuous "Rate", a
 * hidden "Hid" and the records "Levels" (12 bytes) and "Short" (4 bytes); a module "VCF1" with
 * "Cut". An editor in play mode with one meter (the built-in "Meter" factory) at (10, 10, 103,
 * 16).
 */
struct MeterTestEditor {
    MeterTestEditor()
    {
        const int32_t arp = audio.addModule("ARP", "Arpeggiator");
        lvl = audio.add(arp, "Lvl", "Level", KT_PARAM_METER, 0, 1, 0);
        bip = audio.add(arp, "Bip", "Bipolar", KT_PARAM_METER, -1, 1, 0);
        run = audio.add(arp, "Run", "Running", KT_PARAM_METER, 0, 10, 0);
        rate = audio.add(arp, "Rate", "Rate", KT_PARAM_CONTINUOUS, 0, 100, 10, KT_PF_Automatable);
        hid = audio.add(arp, "Hid", "Hidden", KT_PARAM_CONTINUOUS, 0, 100, 10, KT_PF_Hidden);
        levels = audio.add(arp, "Levels", "Levels", KT_PARAM_COMPLEX_DATA, 0, 12, 0);
        audio.data[levels] = std::vector<char>(12, 0);
        shortRecord = audio.add(arp, "Short", "Short", KT_PARAM_COMPLEX_DATA, 0, 4, 0);
        audio.data[shortRecord] = std::vector<char>(4, 0);
        const int32_t vcf = audio.addModule("VCF1", "Filter");
        cut = audio.add(vcf, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 100, 10, KT_PF_Automatable);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
        meter = makeMeter({ 10.f, 10.f, 103.f, 16.f });
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~MeterTestEditor() { viewMan.shutdown(); }

    KT_View_Meter* makeMeter(const KT_Rect& bounds)
    {
        auto* made = dynamic_cast<KT_View_Meter*>(
            ViewManTest::makeBuiltInControl(viewMan, "Meter", bounds));
        BOOST_REQUIRE(made != nullptr);
        viewMan.getRootPane()->addChildControl(made, ViewManTest::kEveryLayer, false);
        made->setEditFlag(false);
        // Out of edit mode now: the view manager's tick takes it on its timer chain.
        viewMan.requestTimerChainRebuild();
        return made;
    }
    void bind(KT_View_Meter* m, int32_t port, int32_t parameter)
    {
        BOOST_REQUIRE(m->connectParameterPort(port, view.getParameterInfo(parameter, false)));
    }
    void setValue(int32_t parameter, float value) { audio.values[size_t(parameter)] = value; }
    /** The multi-meter record: eight level bytes and the divisor. */
    void setLevels(const std::vector<uint8_t>& bytes, int32_t divisor)
    {
        std::vector<char>& block = audio.data[levels];
        std::memcpy(block.data(), bytes.data(), std::min<size_t>(bytes.size(), 8));
        std::memcpy(block.data() + 8, &divisor, sizeof divisor);
    }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_View_Meter* meter = nullptr;
    int32_t lvl = 0, bip = 0, run = 0, rate = 0, hid = 0, levels = 0, shortRecord = 0, cut = 0;
};

std::string meterRect(const KT_Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", double(r.x), double(r.y), double(r.w),
        double(r.h));
    return text;
}

/** The meter drawn at `scale` into a picture of the editor's top-left 130 x 40 units. */
std::vector<uint32_t> meterPicture(KT_AGG_Context& context, KT_View_Meter& meter)
{
    context.clear();
    context.beginDraw();
    meter.draw(context);
    return ViewManTest::pixelsOf(context);
}

bool meterIsAccent(uint32_t pixel)
{
    // Premultiplied 0xAARRGGBB: the orange has red far above blue.
    const int red = int((pixel >> 16) & 0xFF);
    const int blue = int(pixel & 0xFF);
    return red > 150 && red > blue + 80;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ViewMeter)

BOOST_AUTO_TEST_CASE(the_bar_runs_from_the_zero_point_and_stays_inside_the_range)
{
    struct Case {
        const char* what;
        bool bipolar;
        bool vertical;
        float value;
        const char* bar; ///< x y w h of the "Value" bar; the inner rectangle is 11 11 101 14
    };
    const Case cases[] = {
        { "a level at half", false, false, 0.5f, "11.00 11.00 50.50 14.00" },
        { "above the maximum: the whole range", false, false, 1.5f, "11.00 11.00 101.00 14.00" },
        { "below the minimum: nothing", false, false, -0.5f, "11.00 11.00 0.00 14.00" },
        { "bipolar 0: width 0 at the centre", true, false, 0.f, "61.50 11.00 0.00 14.00" },
        { "bipolar -0.5: centre to the quarter point", true, false, -0.5f,
            "36.25 11.00 25.25 14.00" },
        { "bipolar above the maximum", true, false, 3.f, "61.50 11.00 50.50 14.00" },
        { "upright, a quarter: up from the bottom", false, true, 0.25f, "11.00 21.50 101.00 3.50" },
        { "upright bipolar -0.5: down from the middle", true, true, -0.5f,
            "11.00 18.00 101.00 3.50" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            MeterTestEditor e;
            e.bind(e.meter, 0, c.bipolar ? e.bip : e.lvl);
            e.meter->setVertical(c.vertical);
            e.meter->setParameterValue(0, &c.value);
            BOOST_TEST(meterRect(e.meter->valueBar()) == c.bar);
            // The stored value is kept; only what shows is held inside the range.
            BOOST_TEST(e.meter->getMeterValue() == c.value);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_value_colour_fills_exactly_the_bar)
{
    MeterTestEditor e;
    e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "MeterTestValue", 0x20C040FFu));
    e.meter->setColour(e.viewMan.findColour("MeterTestValue"), KT_View_Meter::kValue);
    e.bind(e.meter, 0, e.bip);
    const float value = -0.5f;
    e.meter->setParameterValue(0, &value);
    KT_AGG_Context context(130, 40);
    const std::vector<uint32_t> pixels = meterPicture(context, *e.meter);
    const auto green = [&](int x, int y) { return pixels[size_t(y * 130 + x)] == 0xFF20C040u; };
    // The bar spans 36.25 to 61.5 across the inner rows 11 to 24.
    BOOST_TEST(green(37, 12));
    BOOST_TEST(green(60, 24));
    BOOST_TEST(!green(35, 12));
    BOOST_TEST(!green(62, 12));
    BOOST_TEST(!green(40, 10));
}

BOOST_AUTO_TEST_CASE(the_skin_colours_replace_only_what_they_name)
{
    struct Case {
        const char* what;
        bool background;
        bool value;
        bool ownBar;
    };
    const Case cases[] = {
        { "no colours: the own track and bar", false, false, true },
        { "a background only: the own bar on it", true, false, true },
        { "a value colour: its bar, no own bar", false, true, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            MeterTestEditor e;
            e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "MeterTestBack", 0x102030FFu));
            e.viewMan.addColour(new KT_NamedColour(&e.viewMan, "MeterTestValue", 0x20C040FFu));
            if (c.background)
                e.meter->setColour(
                    e.viewMan.findColour("MeterTestBack"), KT_View_Meter::kBackground);
            if (c.value)
                e.meter->setColour(e.viewMan.findColour("MeterTestValue"), KT_View_Meter::kValue);
            e.bind(e.meter, 0, e.lvl);
            const float value = 0.5f;
            e.meter->setParameterValue(0, &value);
            KT_AGG_Context context(130, 40);
            const std::vector<uint32_t> pixels = meterPicture(context, *e.meter);
            const auto at = [&](int x, int y) { return pixels[size_t(y * 130 + x)]; };
            BOOST_TEST(meterIsAccent(at(30, 18)) == c.ownBar);
            BOOST_TEST((at(30, 18) == 0xFF20C040u) == c.value);
            // Right of the half-way point: the track, the skin's background where it gave one.
            BOOST_TEST(!meterIsAccent(at(100, 18)));
            if (c.background)
                BOOST_TEST(at(100, 18) == 0xFF102030u);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_running_light_is_lit_in_its_window_and_fades_with_dimming)
{
    struct Case {
        float value;
        bool dimming;
        float brightness; ///< -1: off
    };
    // runningStep 2, runningRange 1: lit for [2, 3).
    const Case cases[] = {
        { 1.99f, false, -1.f },
        { 2.f, false, 1.f },
        { 2.25f, false, 1.f },
        { 2.25f, true, 0.75f },
        { 2.5f, true, 0.5f },
        { 2.999f, false, 1.f },
        { 3.f, false, -1.f },
        { 3.f, true, -1.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("value " << c.value << (c.dimming ? " dimming" : ""))
        {
            MeterTestEditor e;
            e.bind(e.meter, 0, e.run);
            e.meter->setRunningLight(true, 2.f, 1.f);
            e.meter->setDimming(c.dimming);
            e.meter->setParameterValue(0, &c.value);
            BOOST_TEST(e.meter->brightness() == c.brightness, boost::test_tools::tolerance(1e-5f));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_copied_lamp_continues_the_chain)
{
    MeterTestEditor e;
    e.bind(e.meter, 0, e.run);
    e.meter->setRunningLight(true, 2.f, 1.5f);
    e.meter->setDimming(true);
    e.meter->setVertical(true);
    auto* copy = dynamic_cast<KT_View_Meter*>(e.meter->clone(false, nullptr, 0.f, 20.f));
    BOOST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->isRunningLight());
    BOOST_TEST(copy->getRunningStep() == 3.5f);
    BOOST_TEST(copy->getRunningRange() == 1.5f);
    BOOST_TEST(copy->isDimming());
    BOOST_TEST(copy->isVertical());
    BOOST_REQUIRE(copy->getParamInfo(0) != nullptr);
    BOOST_TEST(copy->getParamInfo(0)->ParamID == e.run);
    // A value in the copy's window lights the copy, not the original.
    const float value = 4.f;
    e.meter->setParameterValue(0, &value);
    copy->setParameterValue(0, &value);
    BOOST_TEST(e.meter->brightness() == -1.f);
    BOOST_TEST(copy->brightness() > 0.f);
}

BOOST_AUTO_TEST_CASE(markers_sit_at_their_level_bytes_and_255_hides_one)
{
    struct Case {
        bool vertical;
        uint8_t byte;
        int32_t divisor;
        const char* line; ///< empty: hidden
    };
    // The meter at (10, 10, 103, 16).
    const Case cases[] = {
        { false, 0, 254, "10.00 10.00 1.00 16.00" },
        { false, 254, 254, "112.00 10.00 1.00 16.00" },
        { false, 127, 254, "61.00 10.00 1.00 16.00" },
        { false, 50, 100, "61.00 10.00 1.00 16.00" },
        { false, 255, 254, "" },
        // No divisor: 254 stands in.
        { false, 127, 0, "61.00 10.00 1.00 16.00" },
        { true, 0, 254, "10.00 25.00 103.00 1.00" },
        { true, 254, 254, "10.00 10.00 103.00 1.00" },
        { true, 255, 254, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(
            "byte " << int(c.byte) << " of " << c.divisor << (c.vertical ? " upright" : ""))
        {
            MeterTestEditor e;
            e.bind(e.meter, 1, e.levels);
            e.meter->setVertical(c.vertical);
            e.setLevels({ c.byte, 255, 255, 255, 255, 255, 255, 255 }, c.divisor);
            ZarnTest::LogCapture log;
            e.viewMan.onTimer();
            BOOST_TEST(e.meter->levelByte(0) == c.byte);
            KT_Rect line {};
            const bool shown = e.meter->markerLine(0, line);
            BOOST_TEST(shown == (c.line[0] != '\0'));
            if (shown)
                BOOST_TEST(meterRect(line) == c.line);
            BOOST_TEST(!e.meter->markerLine(1, line));
            // Drawing without a divisor says so.
            KT_AGG_Context context(130, 40);
            meterPicture(context, *e.meter);
            BOOST_TEST(log.contains("div not set") == (c.divisor < 1));
        }
    }
}

BOOST_AUTO_TEST_CASE(an_unchanged_record_is_read_again_on_the_fifth_tick)
{
    MeterTestEditor e;
    e.bind(e.meter, 1, e.levels);
    e.setLevels({ 10, 20, 30, 40, 50, 60, 70, 80 }, 254);
    e.viewMan.onTimer(); // read: changed
    e.viewMan.onTimer(); // read: unchanged, so the next four ticks wait
    BOOST_TEST(e.meter->levelByte(7) == 80);
    e.setLevels({ 10, 20, 30, 40, 50, 60, 70, 99 }, 254);
    for (int tick = 0; tick < 4; ++tick)
        e.viewMan.onTimer();
    BOOST_TEST(e.meter->levelByte(7) == 80);
    e.viewMan.onTimer();
    BOOST_TEST(e.meter->levelByte(7) == 99);
    // Changing records are read on every tick.
    e.setLevels({ 11, 20, 30, 40, 50, 60, 70, 99 }, 254);
    e.viewMan.onTimer();
    BOOST_TEST(e.meter->levelByte(0) == 11);
}

BOOST_AUTO_TEST_CASE(a_record_shorter_than_its_layout_is_never_read)
{
    MeterTestEditor e;
    e.bind(e.meter, 1, e.shortRecord);
    std::memset(e.audio.data[e.shortRecord].data(), 7, 4);
    ZarnTest::LogCapture log;
    for (int tick = 0; tick < 3; ++tick)
        e.viewMan.onTimer();
    BOOST_TEST(e.meter->levelByte(0) == 0);
    BOOST_TEST(log.contains("KT_MultiMeterRecord* mr = (KT_MultiMeterRecord*) is NULL"));
}

BOOST_AUTO_TEST_CASE(the_surround_grid_lights_each_cell_by_its_nibble)
{
    MeterTestEditor e;
    KT_View_Meter* grid = e.makeMeter({ 10.f, 10.f, 97.f, 24.f });
    e.bind(grid, 2, e.levels);
    // Column 0: upper full, lower dark; column 1: upper dark, lower full.
    e.setLevels({ 0xF0, 0x0F, 0, 0, 0, 0, 0, 0 }, 0);
    e.viewMan.onTimer();
    // Cells of (97 + 7) / 8 = 13 by 12 units.
    BOOST_TEST(meterRect(grid->surroundCell(1, false)) == "23.00 22.00 13.00 12.00");
    KT_AGG_Context context(130, 40);
    const std::vector<uint32_t> pixels = meterPicture(context, *grid);
    const auto at = [&](int x, int y) { return pixels[size_t(y * 130 + x)]; };
    BOOST_TEST(meterIsAccent(at(16, 16)));
    BOOST_TEST(!meterIsAccent(at(16, 28)));
    BOOST_TEST(!meterIsAccent(at(29, 16)));
    BOOST_TEST(meterIsAccent(at(29, 28)));
}

BOOST_AUTO_TEST_CASE(property_lines_are_read_as_written_and_bad_numbers_keep_the_setting)
{
    struct Case {
        const char* name;
        const char* value;
        bool vertical, dimming, running;
        float step, range;
    };
    const Case cases[] = {
        { "direction", "vertical", true, false, false, 0.f, 1.f },
        { "direction", "horizontal", false, false, false, 0.f, 1.f },
        { "direction", "Vertical", false, false, false, 0.f, 1.f },
        { "Dimming", "No", false, true, false, 0.f, 1.f },
        { "RunningLight", "", false, false, true, 0.f, 1.f },
        { "runningStep", "2.5", false, false, false, 2.5f, 1.f },
        { "runningStep", "nan", false, false, false, 0.f, 1.f },
        { "runningStep", "1e30", false, false, false, 0.f, 1.f },
        { "runningRange", "0", false, false, false, 0.f, 1.f },
        { "runningRange", "-2", false, false, false, 0.f, 1.f },
        { "runningRange", "0.25", false, false, false, 0.f, 0.25f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = '" << c.value << "'")
        {
            MeterTestEditor e;
            e.meter->setProperty(c.name, 0, c.value);
            BOOST_TEST(e.meter->isVertical() == c.vertical);
            BOOST_TEST(e.meter->isDimming() == c.dimming);
            BOOST_TEST(e.meter->isRunningLight() == c.running);
            BOOST_TEST(e.meter->getRunningStep() == c.step);
            BOOST_TEST(e.meter->getRunningRange() == c.range);
        }
    }

    // Written and read back.
    MeterTestEditor e;
    e.meter->setName("Lamp");
    e.meter->setVertical(true);
    e.meter->setDimming(true);
    e.meter->setRunningLight(true, 3.f, 0.5f);
    std::string lines;
    e.meter->appendPropertyLines(lines);
    const std::string own = "\nPROPERTY control='Lamp' name='direction' id='0' value='vertical'"
                            "\nPROPERTY control='Lamp' name='Dimming' id='0' value='Yes'"
                            "\nPROPERTY control='Lamp' name='RunningLight' id='0' value='Yes'"
                            "\nPROPERTY control='Lamp' name='runningStep' id='0' value='3.00'"
                            "\nPROPERTY control='Lamp' name='runningRange' id='0' value='0.50'";
    BOOST_TEST(lines.find(own) != std::string::npos);
    KT_View_Meter* other = e.makeMeter({ 10.f, 40.f, 103.f, 16.f });
    ViewManTest::applyPropertyLines(*other, lines, "Lamp");
    BOOST_TEST(other->isVertical());
    BOOST_TEST(other->isDimming());
    BOOST_TEST(other->isRunningLight());
    BOOST_TEST(!other->isModuleUpdate());
    BOOST_TEST(other->getRunningStep() == 3.f);
    BOOST_TEST(other->getRunningRange() == 0.5f);
}

BOOST_AUTO_TEST_CASE(the_tick_shows_changes_past_a_hundredth_and_never_sends)
{
    struct Case {
        float next;
        float shown;
    };
    const Case cases[] = { { 0.505f, 0.5f }, { 0.52f, 0.52f }, { 0.f, 0.f } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("to " << c.next)
        {
            MeterTestEditor e;
            e.setValue(e.lvl, 0.5f);
            e.bind(e.meter, 0, e.lvl);
            BOOST_TEST(e.meter->getMeterValue() == 0.5f);
            e.setValue(e.lvl, c.next);
            e.viewMan.onTimer();
            BOOST_TEST(e.meter->getMeterValue() == c.shown);
            // A click on a meter sends nothing.
            e.viewMan.eventRouter().handleMouseDown({ 50.f, 18.f }, 0);
            e.viewMan.eventRouter().handleMouseUp({ 50.f, 18.f });
            BOOST_TEST(e.view.events.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(module_update_refreshes_its_module_but_not_hidden_or_foreign_values)
{
    MeterTestEditor e;
    e.bind(e.meter, 0, e.lvl);
    e.meter->setProperty("ModuleUpdate", 0, "Yes");
    KT_ViewControl* knobs[3] {};
    const int32_t bound[3] = { e.rate, e.hid, e.cut };
    for (int i = 0; i < 3; ++i) {
        knobs[i] = ViewManTest::makeBuiltInControl(
            e.viewMan, "Knob", { 150.f + 40.f * float(i), 50.f, 28.f, 28.f });
        BOOST_REQUIRE(knobs[i] != nullptr);
        e.viewMan.getRootPane()->addChildControl(knobs[i], ViewManTest::kEveryLayer, false);
        BOOST_REQUIRE(knobs[i]->connectParameterPort(0, e.view.getParameterInfo(bound[i], false)));
    }
    // The engine changed them without telling the editor.
    for (const int32_t p : bound)
        e.setValue(p, 70.f);
    e.viewMan.onTimer();
    BOOST_TEST(knobs[0]->getValue(0) == 10.f); // the meter did not change: nothing re-sent
    e.setValue(e.lvl, 0.5f);
    e.viewMan.onTimer();
    BOOST_TEST(knobs[0]->getValue(0) == 70.f);
    BOOST_TEST(knobs[1]->getValue(0) == 10.f);
    BOOST_TEST(knobs[2]->getValue(0) == 10.f);
    BOOST_TEST(e.meter->getMeterValue() == 0.5f);
    BOOST_TEST(e.view.events.empty());
}

BOOST_AUTO_TEST_CASE(the_edit_menu_toggles_the_four_flags)
{
    MeterTestEditor e;
    e.viewMan.setEditMode(true);
    KT_ScriptedMenuChoice script;
    e.viewMan.menus().setPresenter(&script);
    script.chooseText("Dimming");
    script.chooseText("vertical");
    e.meter->buildEditMenu({ 20.f, 20.f }, true);
    e.meter->buildEditMenu({ 20.f, 20.f }, true);
    e.viewMan.menus().setPresenter(nullptr);
    BOOST_TEST(e.meter->isDimming());
    BOOST_TEST(e.meter->isVertical());
    BOOST_TEST(!e.meter->isRunningLight());
    BOOST_REQUIRE(script.shown.size() == 2u);
    const std::vector<std::string>& last = script.shown.back();
    const std::vector<std::string> tail(last.end() - 5, last.end());
    const std::vector<std::string> expected { "-", "vertical (65541) [ ]",
        "ModuleUpdate (131077) [ ]", "Dimming (196613) [x]", "RunningLight (262149) [ ]" };
    BOOST_TEST(tail == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(its_own_bar_grows_with_the_level_and_stays_inside_at_every_scale)
{
    for (const float scale : { 1.f, 2.f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            MeterTestEditor e;
            e.bind(e.meter, 0, e.lvl);
            const int width = int(130.f * scale);
            const int height = int(40.f * scale);
            KT_AGG_Context context(width, height);
            context.setScale(scale);
            int previous = -1;
            for (const float value : { 0.f, 0.25f, 0.5f, 1.f }) {
                e.meter->setParameterValue(0, &value);
                const std::vector<uint32_t> pixels = meterPicture(context, *e.meter);
                int accent = 0;
                int outside = 0;
                for (size_t i = 0; i < pixels.size(); ++i) {
                    const int x = int(i) % width;
                    const int y = int(i) / width;
                    const bool in = x >= int(10.f * scale) && x < int(113.f * scale)
                        && y >= int(10.f * scale) && y < int(26.f * scale);
                    outside += !in && pixels[i] != 0 ? 1 : 0;
                    accent += meterIsAccent(pixels[i]) ? 1 : 0;
                }
                BOOST_TEST(outside == 0);
                BOOST_TEST(accent > previous);
                previous = accent;
                if (value == 0.f)
                    BOOST_TEST(accent == 0);
                if (value == 1.f) // the inner 99 x 12 units, all lit
                    BOOST_TEST(accent >= int(99.f * 12.f * scale * scale * 0.95f));
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The meters without skin colours or pictures, as a person sees them at 100 % and 200 %: a level
// at seven tenths, a bipolar value left of the centre, a chain of six lamps with the third one
// fading, the multi-meter's markers, an upright level and the surround grid.
BOOST_AUTO_TEST_SUITE(MeterGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_meter_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "meter-100.png" }, Case { 2.f, "meter-200.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            MeterTestEditor e;
            e.setValue(e.lvl, 0.7f);
            e.setValue(e.bip, -0.4f);
            e.setValue(e.run, 2.3f);
            e.setLevels({ 30, 90, 160, 220, 255, 255, 255, 255 }, 254);
            e.bind(e.meter, 0, e.lvl);
            KT_View_Meter* bipolar = e.makeMeter({ 10.f, 34.f, 103.f, 16.f });
            e.bind(bipolar, 0, e.bip);
            std::vector<KT_View_Meter*> lamps;
            for (int i = 0; i < 6; ++i) {
                KT_View_Meter* lamp = e.makeMeter({ 10.f + 18.f * float(i), 58.f, 14.f, 14.f });
                e.bind(lamp, 0, e.run);
                lamp->setRunningLight(true, float(i), 1.f);
                lamp->setDimming(true);
                lamps.push_back(lamp);
            }
            KT_View_Meter* markers = e.makeMeter({ 10.f, 80.f, 103.f, 16.f });
            e.bind(markers, 1, e.levels);
            KT_View_Meter* upright = e.makeMeter({ 125.f, 10.f, 16.f, 86.f });
            e.bind(upright, 0, e.lvl);
            upright->setVertical(true);
            const float half = 0.45f;
            upright->setParameterValue(0, &half);
            KT_View_Meter* grid = e.makeMeter({ 153.f, 10.f, 96.f, 24.f });
            e.bind(grid, 2, e.levels);
            e.viewMan.onTimer();

            const int width = int(std::lround(260.f * c.scale));
            const int height = int(std::lround(106.f * c.scale));
            KT_AGG_Context context(width, height);
            context.setScale(c.scale);
            context.clear();
            context.beginDraw();
            context.setColour(0x23272EFFu);
            context.fillRect({ 0.f, 0.f, 260.f, 106.f });
            for (KT_View_Meter* m : { e.meter, bipolar, markers, upright, grid })
                m->draw(context);
            for (KT_View_Meter* lamp : lamps)
                lamp->draw(context);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
