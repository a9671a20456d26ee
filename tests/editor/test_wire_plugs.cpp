// The modulation wire plugs: a skin's plugs find their sources (also when the sources come
// later), cables dragged and dropped connect, chain and disconnect through the parameters with
// undo steps, a short click steps the colour (an injected clock), the context menu's source
// items, "WireUp!" with malformed names, and plugs deleted in any order leave no plug pointing
// at them (run under AddressSanitizer).

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlSearch.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_View/KT_CustomMenus.h"
#include "tests/editor/TestModulationMenu.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/editor/WireTestRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace wire_plug_tests {

using WireRig::WireEditor;

/** The fake clock of the click test (µs). */
int64_t gFakeMicros = 0;
int64_t fakeClock()
{
    return gFakeMicros;
}

/** The colour name in a plug's "Wire" slot ("" when empty). */
std::string wireColourName(const KT_ViewControl* plug, int32_t slot)
{
    const KT_NamedColour* colour = plug->getSlotColour(slot);
    return colour != nullptr ? colour->getName() : "";
}

/** The context's painted pixels (alpha above 0). */
int paintedPixels(const KT_Context& context)
{
    int count = 0;
    for (const uint32_t pixel : ViewManTest::pixelsOf(context))
        count += (pixel >> 24) != 0 ? 1 : 0;
    return count;
}

/** Equal but for the last bits (a clipped line's edge is cut at a rounded point). */
bool nearlySame(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu)) > 2)
            return false;
    return true;
}

/** Waits (at most ten seconds) until the worker has painted the plug's image. */
bool waitForCache(KT_View_WireIn& plug)
{
    for (int i = 0; i < 1000 && plug.isCacheBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !plug.isCacheBusy();
}

/** Lines of a shown menu that carry the source kind (23) in their command. */
int countSourceItems(const std::vector<std::string>& lines)
{
    int count = 0;
    for (const std::string& line : lines) {
        // The command is the first bracket that holds a number.
        size_t open = line.find('(');
        while (open != std::string::npos && open + 1 < line.size()
            && !(std::isdigit(static_cast<unsigned char>(line[open + 1])) || line[open + 1] == '-'))
            open = line.find('(', open + 1);
        if (open == std::string::npos || open + 1 >= line.size())
            continue;
        const long command = std::strtol(line.c_str() + open + 1, nullptr, 10);
        if ((command & 0xFFFF) == KT_View_WireIn::kSourceKind)
            ++count;
    }
    return count;
}

} // namespace wire_plug_tests

using namespace wire_plug_tests;

BOOST_AUTO_TEST_SUITE(WirePlugs)

BOOST_AUTO_TEST_CASE(a_skin_makes_the_plugs_and_targets_find_sources_made_after_them)
{
    WireEditor e(false);
    e.audio.values[size_t(e.src[0])] = 1.f; // InA selects "LFO1" before the skin is read
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* a = e.in("InA");
    KT_View_WireIn* b = e.in("InB");
    KT_View_WireOut* lfo1 = e.out("Wire@LFO1");
    BOOST_REQUIRE(a != nullptr);
    BOOST_REQUIRE(b != nullptr);
    BOOST_REQUIRE(lfo1 != nullptr);
    BOOST_TEST(std::string(a->getTypeName()->typeName) == "Wire In");
    BOOST_TEST(std::string(lfo1->getTypeName()->typeName) == "Wire Out");
    BOOST_TEST(a->getNumValueTexts() == 4);
    // The source came after the target: the skin-loaded message found it.
    BOOST_TEST(a->getSource() == lfo1);
    BOOST_TEST(!a->isWaitingForSource());
    BOOST_TEST(e.viewMan.getPriorityIndex(a) >= 0);
    BOOST_TEST(a->getEffectBounds().h > a->getBounds().h);
    BOOST_TEST(b->getSource() == nullptr);
    BOOST_TEST(e.viewMan.getPriorityIndex(b) < 0);
    // A value from outside connects and disconnects.
    e.setValue(e.src[1], 2.f);
    BOOST_TEST(b->getSource() == e.out("Wire@LFO2"));
    BOOST_TEST(wireColourName(b, KT_View_WireIn::kWire).rfind("WireC", 0) == 0);
    e.setValue(e.src[1], 0.f);
    BOOST_TEST(b->getSource() == nullptr);
    BOOST_TEST(e.viewMan.getPriorityIndex(b) < 0);
}

// A patch opened again shows its cables in the same colours, whatever the editor did meanwhile:
// each cable takes its source's colour (two cables of one source share it), until the user picks
// another for it; a cable given another source by the host takes that one's.
BOOST_AUTO_TEST_CASE(cable_colours_come_from_their_sources_every_time_a_patch_is_opened)
{
    const float patch[4] = { 1.f, 2.f, 1.f, 3.f }; // LFO1, LFO2, LFO1, Env1
    const char* const plugs[4] = { "InA", "InB", "InC", "Boss" };
    std::vector<int32_t> first;
    for (int opening = 0; opening < 3; ++opening) {
        WireEditor e(false);
        for (int i = 0; i < 4; ++i)
            e.audio.values[size_t(e.src[i])] = patch[i];
        e.load(WireRig::standardSkin(false));
        std::vector<int32_t> colours;
        for (int i = 0; i < 4; ++i) {
            KT_View_WireIn* plug = e.in(plugs[i]);
            BOOST_REQUIRE(plug != nullptr);
            BOOST_TEST_REQUIRE(plug->getSource() != nullptr);
            const std::string source = plug->getSource()->getName();
            BOOST_TEST(plug->getColourIndex() == KT_View_WireIn::sourceColour(source.c_str()));
            BOOST_TEST(wireColourName(plug, KT_View_WireIn::kWire)
                == "WireC" + std::to_string(plug->getColourIndex() + 1));
            colours.push_back(plug->getColourIndex());
        }
        BOOST_TEST(colours[0] == colours[2]);
        if (opening == 0)
            first = colours;
        BOOST_TEST(colours == first, boost::test_tools::per_element());
        // What happens while it is open: the user picks another colour for InA (a short click
        // steps it), a new cable is dragged from a source, the host moves InC to another source.
        KT_View_WireIn* a = e.in("InA");
        KT_View_WireIn::setClock(&fakeClock); // the editor's destructor puts the clock back
        gFakeMicros = 5000000;
        e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(a), 0);
        gFakeMicros += 1000;
        e.viewMan.eventRouter().handleMouseUp(WireEditor::centre(a));
        BOOST_TEST(a->getColourIndex() != first[0]);
        e.dragFromTo(WireEditor::centre(e.out("Wire@Env1")), WireEditor::centre(e.in("InB")));
        BOOST_TEST(e.in("InB")->getColourIndex() == KT_View_WireIn::sourceColour("Env1"));
        e.setValue(e.src[2], 2.f);
        BOOST_TEST(e.in("InC")->getColourIndex() == KT_View_WireIn::sourceColour("Wire@LFO2"));
    }
    // The colours spread over the palette rather than falling together.
    BOOST_TEST(KT_View_WireIn::sourceColour("LFO1") != KT_View_WireIn::sourceColour("LFO2"));
}

BOOST_AUTO_TEST_CASE(a_cable_dragged_from_a_source_onto_a_target_connects_it_with_an_undo_step)
{
    WireEditor e(false);
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* b = e.in("InB");
    KT_View_WireOut* lfo2 = e.out("Wire@LFO2");
    e.view.events.clear();
    e.dragFromTo(WireEditor::centre(lfo2), WireEditor::centre(b));
    BOOST_TEST(e.value(e.src[1]) == 2.f);
    // The host sees the change inside an edit gesture of the selector, so that it records it.
    const std::string index = std::to_string(e.src[1]);
    const std::vector<std::string> framed { "begin " + index, "perform " + index + " 2",
        "end " + index };
    BOOST_TEST(e.view.events == framed, boost::test_tools::per_element());
    BOOST_TEST(b->getSource() == lfo2);
    BOOST_TEST(b->getColourIndex() == lfo2->getWireColour());
    BOOST_TEST(!KT_View_WireIn::isCableDragging());
    BOOST_TEST(e.viewMan.getPriorityIndex(lfo2) < 0);
    BOOST_REQUIRE(e.viewMan.undoHistory().getSteps().size() == 1u);
    BOOST_TEST(std::string(e.viewMan.undoHistory().getSteps().back()->name()) == "Change Parameter");
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value(e.src[1]) == 0.f);
    BOOST_TEST(b->getSource() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_context_drag_moves_all_cables_of_a_source_to_another_or_pulls_them_off)
{
    struct Case {
        const char* what;
        bool ontoSource;
        float expected;
    };
    const Case cases[] = {
        { "onto another source", true, 2.f },
        { "into empty space", false, 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            WireEditor e(false);
            e.load(WireRig::standardSkin(false));
            e.setValue(e.src[0], 1.f);
            e.setValue(e.src[1], 1.f);
            e.setValue(e.src[2], 3.f);
            ZarnTest::LogCountScope count;
            ZarnTest::LogCapture log;
            const KT_Point to
                = c.ontoSource ? WireEditor::centre(e.out("Wire@LFO2")) : KT_Point { 390.f, 290.f };
            e.dragFromTo(WireEditor::centre(e.out("Wire@LFO1")), to, 2);
            BOOST_TEST(log.contains("numWires: 2"));
            BOOST_TEST(e.value(e.src[0]) == c.expected);
            BOOST_TEST(e.value(e.src[1]) == c.expected);
            // A cable of another source stays where it is.
            BOOST_TEST(e.value(e.src[2]) == 3.f);
            BOOST_TEST(!e.out("Wire@LFO1")->isMoveAll());
        }
    }
}

BOOST_AUTO_TEST_CASE(dropping_a_cable_on_a_target_with_the_same_source_is_refused)
{
    WireEditor e(false);
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* a = e.in("InA");
    KT_View_WireIn* b = e.in("InB");
    e.setValue(e.src[0], 1.f);
    e.setValue(e.src[1], 1.f);
    BOOST_REQUIRE(a->getSource() == b->getSource());
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    e.dragFromTo(WireEditor::centre(a), WireEditor::centre(b));
    BOOST_TEST(log.contains("circular, eh?"));
    // The target keeps its own cable and is not chained to the plug dragged from.
    BOOST_TEST(e.value(e.src[1]) == 1.f);
    BOOST_TEST(b->getSource() == e.out("Wire@LFO1"));
    BOOST_TEST(b->getChainedTo() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_short_click_steps_the_colour_and_a_long_press_does_not)
{
    struct Case {
        const char* what;
        int64_t heldMicros;
        bool steps;
    };
    const Case cases[] = {
        { "a quick click", 100000, true },
        { "just under the limit", 249999, true },
        { "at the limit", 250000, false },
        { "a long press", 600000, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            WireEditor e(false);
            e.load(WireRig::standardSkin(false));
            KT_View_WireIn* a = e.in("InA");
            e.setValue(e.src[0], 1.f);
            KT_View_WireIn::setClock(&fakeClock);
            gFakeMicros = 5000000;
            const int32_t before = a->getColourIndex();
            e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(a), 0);
            gFakeMicros += c.heldMicros;
            e.viewMan.eventRouter().handleMouseUp(WireEditor::centre(a));
            BOOST_TEST((a->getColourIndex() != before) == c.steps);
            // The cable stays, in the colour its index names.
            BOOST_TEST(a->getSource() == e.out("Wire@LFO1"));
            BOOST_TEST(e.value(e.src[0]) == 1.f);
            BOOST_TEST(wireColourName(a, KT_View_WireIn::kWire)
                == "WireC" + std::to_string(a->getColourIndex() % 6 + 1));
        }
    }
}

BOOST_AUTO_TEST_CASE(wire_up_connects_only_a_name_of_a_value_and_records_an_undo_step)
{
    struct Case {
        const char* value; ///< null: the property without a value
        float expected;
    };
    const Case cases[] = {
        { "Wire@LFO2", 2.f },
        { "Wire@Env1", 3.f },
        { "Wire@", 0.f },
        { "Wire", 0.f },
        { "", 0.f },
        { "Xire@LFO2", 0.f },
        { "Wire@LFO", 0.f },
        { nullptr, 0.f },
    };
    for (const Case& c : cases) {
        const std::string shown = c.value != nullptr ? c.value : "<none>";
        BOOST_TEST_CONTEXT(shown)
        {
            WireEditor e(false);
            e.load(WireRig::standardSkin(false));
            KT_View_WireIn* b = e.in("InB");
            b->setProperty("WireUp!", 0, c.value);
            e.viewMan.undoHistory().commit();
            BOOST_TEST(e.value(e.src[1]) == c.expected);
            BOOST_TEST(e.viewMan.undoHistory().getSteps().size() == (c.expected != 0.f ? 1u : 0u));
            if (c.expected != 0.f) {
                BOOST_TEST(b->getSource() != nullptr);
                e.viewMan.undoHistory().undo();
                BOOST_TEST(e.value(e.src[1]) == 0.f);
                BOOST_TEST(b->getSource() == nullptr);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_double_click_disconnects_and_one_undo_brings_the_cable_back)
{
    WireEditor e(false);
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* a = e.in("InA");
    e.setValue(e.src[0], 3.f);
    BOOST_REQUIRE(a->getSource() == e.out("Wire@Env1"));
    e.viewMan.eventRouter().handleDoubleClick(WireEditor::centre(a), 0);
    BOOST_TEST(e.value(e.src[0]) == 0.f);
    BOOST_TEST(a->getSource() == nullptr);
    BOOST_TEST(e.viewMan.getPriorityIndex(a) < 0);
    BOOST_REQUIRE(e.viewMan.undoHistory().getUndoStepIndex() >= 0);
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value(e.src[0]) == 3.f);
    BOOST_TEST(a->getSource() == e.out("Wire@Env1"));
    BOOST_TEST(e.viewMan.getPriorityIndex(a) >= 0);
}

BOOST_AUTO_TEST_CASE(a_cable_pulled_from_a_free_target_onto_a_connected_one_chains_and_follows_it)
{
    WireEditor e(false);
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* a = e.in("InA");
    KT_View_WireIn* b = e.in("InB");
    KT_View_WireIn* c = e.in("InC");
    e.setValue(e.src[0], 2.f);
    // B's cable goes to A: B takes A's source through A.
    e.dragFromTo(WireEditor::centre(b), WireEditor::centre(a));
    BOOST_TEST(b->getChainedTo() == a);
    BOOST_TEST(b->getSource() == a->getSource());
    BOOST_TEST(e.value(e.src[1]) == 2.f);
    const KT_Point* path = nullptr;
    int32_t count = 0;
    b->getPath(&path, &count);
    BOOST_REQUIRE(count >= 2);
    // The chained wire runs from A's centre to B's.
    const KT_Point from = WireEditor::centre(a);
    const KT_Point to = WireEditor::centre(b);
    const bool endsAtPlugs
        = (std::abs(path[0].x - from.x) < 0.5f && std::abs(path[count - 1].x - to.x) < 0.5f)
        || (std::abs(path[0].x - to.x) < 0.5f && std::abs(path[count - 1].x - from.x) < 0.5f);
    BOOST_TEST(endsAtPlugs);
    // A's cable moved onto C: B follows it to C.
    e.dragFromTo(WireEditor::centre(a), WireEditor::centre(c));
    BOOST_TEST(e.value(e.src[2]) == 2.f);
    BOOST_TEST(e.value(e.src[0]) == 0.f);
    BOOST_TEST(b->getChainedTo() == c);
    BOOST_TEST(e.value(e.src[1]) == 2.f);
    // C's cable pulled off into empty space: the chained plug goes with it.
    e.dragFromTo(WireEditor::centre(c), { 200.f, 120.f });
    BOOST_TEST(e.value(e.src[2]) == 0.f);
    BOOST_TEST(e.value(e.src[1]) == 0.f);
    BOOST_TEST(b->getChainedTo() == nullptr);
    BOOST_TEST(b->getSource() == nullptr);
}

BOOST_AUTO_TEST_CASE(
    the_context_menu_lists_sources_only_up_to_twenty_values_or_from_the_custom_menu)
{
    struct Case {
        const char* what;
        int32_t values; ///< of the "Wide" selector
        int32_t flags;
        int expectedItems;
    };
    ViewManTest::testModulationMenu();
    const Case cases[] = {
        { "twenty values are listed", 20, KT_PF_Automatable, 20 },
        { "twenty-one values list no source", 21, KT_PF_Automatable, 0 },
        { "a modulation selector lists its custom menu", 21, KT_PF_Automatable | KT_PF_ModSource,
            5 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            WireEditor e(false, c.values);
            e.audio.infos[size_t(e.wide)].flags = c.flags;
            e.view.initializeConnections(&e.viewMan);
            std::string skin = WireRig::controlLine("Wire In", "InW", 40, 120)
                + WireRig::parameterLine("InW", "Wire Param", "Wide");
            e.load(skin);
            KT_View_WireIn* w = e.in("InW");
            BOOST_REQUIRE(w != nullptr);
            e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(w), 2);
            e.viewMan.eventRouter().handleMouseUp(WireEditor::centre(w));
            BOOST_REQUIRE(!e.script.shown.empty());
            const std::vector<std::string>& lines = e.script.shown.back();
            BOOST_TEST(countSourceItems(lines) == c.expectedItems);
            // The weights and transparencies follow, the current ones ticked.
            BOOST_TEST(ViewManTest::anyLineHas(lines, "slim"));
            BOOST_TEST(ViewManTest::anyLineHas(lines, "[x]"));
            BOOST_TEST(ViewManTest::anyLineHas(lines, "ghosted"));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_weight_chosen_in_the_menu_is_shared_and_stored)
{
    WireEditor e(false);
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* a = e.in("InA");
    e.setValue(e.src[0], 1.f);
    e.script.chooseText("hair");
    e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(a), 2);
    e.viewMan.eventRouter().handleMouseUp(WireEditor::centre(a));
    BOOST_TEST(KT_View_WireIn::getWireWeight() == int32_t(kWireHair));
    e.script.chooseText("x-ray");
    e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(a), 2);
    e.viewMan.eventRouter().handleMouseUp(WireEditor::centre(a));
    BOOST_TEST(KT_View_WireIn::getWireTransparency() == int32_t(kWireXRay));
    // The choice is the preference; a plug reading the preferences finds the same.
    const char* stored = e.viewMan.getPreferenceValue("Wire In", "WireWeight", 1);
    if (stored != nullptr)
        BOOST_TEST(std::string(stored) == "hair");
    const PreferenceDescriptor* records[2] {};
    BOOST_TEST(KT_View_WireIn::getPreferenceDescriptors(records, 2) == 2);
    BOOST_TEST(std::string(records[0]->key) == "WireWeight");
    BOOST_TEST(std::string(records[0]->defaultValue) == "slim");
    BOOST_TEST(std::string(records[1]->defaultValue) == "see thru");
}

BOOST_AUTO_TEST_CASE(a_natural_wire_is_painted_until_its_cached_image_is_filled_then_blitted)
{
    WireEditor e(true);
    e.load(WireRig::standardSkin(true));
    KT_View_WireIn* a = e.in("InA");
    KT_View_WireIn* boss = e.in("Boss");
    e.setValue(e.src[0], 1.f);
    KT_View_WireIn::setWireWeight(kWireNatural);
    boss->timer();
    BOOST_REQUIRE(a->isSequenced());
    const KT_Rect all { 0.f, 0.f, 400.f, 300.f };
    KT_AGG_Context direct(400, 300);
    direct.clear();
    a->drawAsPriority(direct, all);
    // Painted at once, and an image asked for.
    BOOST_TEST(paintedPixels(direct) > 100);
    BOOST_REQUIRE(waitForCache(*a));
    KT_AGG_Context cached(400, 300);
    cached.clear();
    a->drawAsPriority(cached, all);
    const int fromCache = paintedPixels(cached);
    BOOST_TEST(fromCache > 100);
    // The cached picture is the lit one, not the direct three layers.
    BOOST_TEST(ViewManTest::pixelsOf(cached) != ViewManTest::pixelsOf(direct));
    // Nothing outside the effect bounds.
    const KT_Rect effect = a->getEffectBounds();
    int outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if ((getContextPixel(&cached, x, y) >> 24) != 0
                && !(x >= effect.x - 1 && x <= effect.x + effect.w + 1 && y >= effect.y - 1
                    && y <= effect.y + effect.h + 1))
                ++outside;
    BOOST_TEST(outside == 0);
    // Deleting any target plug stops the worker; the next request starts one.
    BOOST_TEST(KT_WireCache::isWorkerRunning());
    KT_ViewControl* c = e.in("InC");
    e.viewMan.forgetControls(c);
    c->unlink();
    delete c;
    BOOST_TEST(!KT_WireCache::isWorkerRunning());
    a->requestCacheUpdate();
    BOOST_TEST(KT_WireCache::isWorkerRunning());
    BOOST_TEST(waitForCache(*a));
    KT_View_WireIn::setWireWeight(kWireSlim);
}

BOOST_AUTO_TEST_CASE(a_wire_passing_close_to_a_new_wires_end_is_raised_above_it)
{
    WireEditor e(false);
    std::string skin;
    skin += WireRig::controlLine("Wire In", "InA", 40, 200)
        + WireRig::parameterLine("InA", "Wire Param", "Src1");
    // InD is moved onto InA's wire below; InE lies far from it.
    skin += WireRig::controlLine("Wire In", "InD", 40, 120)
        + WireRig::parameterLine("InD", "Wire Param", "Src2");
    skin += WireRig::controlLine("Wire In", "InE", 340, 260)
        + WireRig::parameterLine("InE", "Wire Param", "Src3");
    skin += WireRig::controlLine("Wire Out", "Wire@LFO1", 160, 20);
    skin += WireRig::controlLine("Wire Out", "Wire@LFO2", 280, 20);
    skin += WireRig::controlLine("Wire Out", "Wire@Env1", 340, 20);
    e.load(skin);
    KT_View_WireIn* a = e.in("InA");
    KT_View_WireIn* d = e.in("InD");
    KT_View_WireIn* distant = e.in("InE");
    e.setValue(e.src[0], 1.f);
    e.setValue(e.src[2], 3.f);
    // A plug connected later is drawn later, unless its end lies on an earlier wire.
    BOOST_TEST(e.viewMan.getPriorityIndex(distant) > e.viewMan.getPriorityIndex(a));
    const KT_Point* path = nullptr;
    int32_t count = 0;
    a->getPath(&path, &count);
    BOOST_REQUIRE(count >= 4);
    const KT_Point middle = path[count / 2];
    d->setBounds({ middle.x - 12.f, middle.y - 12.f, 24.f, 24.f });
    e.setValue(e.src[1], 2.f);
    BOOST_REQUIRE(d->getSource() != nullptr);
    BOOST_TEST(e.viewMan.getPriorityIndex(a) > e.viewMan.getPriorityIndex(d));
    BOOST_TEST(e.viewMan.getPriorityIndex(a) >= 0);
}

BOOST_AUTO_TEST_CASE(a_cable_that_changes_source_redraws_bands_along_both_cables_not_their_boxes)
{
    WireEditor e(false);
    std::string skin;
    skin += WireRig::controlLine("Wire In", "InA", 360, 250)
        + WireRig::parameterLine("InA", "Wire Param", "Src1");
    skin += WireRig::controlLine("Wire Out", "Wire@LFO1", 10, 10);
    skin += WireRig::controlLine("Wire Out", "Wire@LFO2", 150, 10);
    skin += WireRig::controlLine("Wire Out", "Wire@Env1", 250, 10);
    e.load(skin);
    e.viewMan.makeContext();
    KT_View_WireIn* a = e.in("InA");
    for (const int32_t weight : { int32_t(kWireSlim), int32_t(kWireLine) }) {
        BOOST_TEST_CONTEXT(kWireWeightNames[weight])
        {
            KT_View_WireIn::setWireWeight(weight);
            e.setValue(e.src[0], 1.f);
            e.viewMan.redrawAll();
            const KT_Rect oldBox = a->getEffectBounds();
            // A patch moves the cable to another source.
            e.setValue(e.src[0], 2.f);
            BOOST_REQUIRE(a->getSource() == e.out("Wire@LFO2"));
            KT_Rect boxes = a->getEffectBounds();
            boxes.unite(oldBox);
            e.viewMan.redraw(nullptr);
            BOOST_TEST(e.viewMan.getPutCount() > 0);
            BOOST_TEST(e.viewMan.pixelsPutLastTick() < int64_t(0.6f * boxes.w * boxes.h));
            // What the bands redrew is what a whole redraw shows: the old cable is gone, the
            // new one is there.
            const std::vector<uint32_t> drawn = ViewManTest::pixelsOf(*e.viewMan.getContext());
            e.viewMan.redrawAll();
            const std::vector<uint32_t> whole = ViewManTest::pixelsOf(*e.viewMan.getContext());
            BOOST_REQUIRE_EQUAL(drawn.size(), whole.size());
            int differing = 0;
            for (size_t i = 0; i < drawn.size(); ++i)
                differing += nearlySame(drawn[i], whole[i]) ? 0 : 1;
            BOOST_TEST(differing == 0);
            e.setValue(e.src[0], 0.f);
        }
    }
    KT_View_WireIn::setWireWeight(kWireSlim);
}

BOOST_AUTO_TEST_CASE(the_edit_menus_clone_missing_sources_and_rename_a_source)
{
    {
        WireEditor e(false);
        e.load(WireRig::standardSkin(false));
        KT_View_WireIn* a = e.in("InA");
        e.setValue(e.src[0], 1.f);
        // Only the value without a source plug ("none") gets a copy of the source.
        e.script.chooseText("Create WireSource clones");
        a->buildEditMenu(WireEditor::centre(a), true);
        KT_View_WireOut* copy = e.out("Wire@none");
        BOOST_REQUIRE(copy != nullptr);
        BOOST_TEST(copy != e.out("Wire@LFO1"));
        BOOST_TEST(std::string(KT_ControlLabel(*copy).getLabelText()) == "none");
        int sources = 0;
        std::vector<KT_ViewControl*> outs;
        KT_ControlSearch(*e.viewMan.getRootControl()).findControlsByType("Wire Out", outs);
        sources = int(outs.size());
        BOOST_TEST(sources == 4);
    }
    {
        WireEditor e(false);
        std::string skin = WireRig::standardSkin(false);
        skin += WireRig::controlLine("Wire Out", "Spare", 340, 40);
        e.load(skin);
        KT_View_WireIn* a = e.in("InA");
        // A source menu built by InA names the free sources a source plug may take.
        e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(a), 2);
        e.viewMan.eventRouter().handleMouseUp(WireEditor::centre(a));
        KT_View_WireOut* spare = e.out("Spare");
        BOOST_REQUIRE(spare != nullptr);
        e.script.chooseText("none");
        spare->buildEditMenu(WireEditor::centre(spare), true);
        const std::vector<std::string>& lines = e.script.shown.back();
        BOOST_TEST(!ViewManTest::anyLineHas(lines, "LFO1"));
        BOOST_TEST(std::string(spare->getName()) == "Wire@none");
    }
}

BOOST_AUTO_TEST_CASE(plugs_deleted_in_any_order_leave_no_plug_pointing_at_them)
{
    // Which of the chained set goes first; the rest goes with the editor.
    const char* orders[][3] = {
        { "Wire@LFO1", "InA", "Boss" },
        { "InA", "Boss", "Wire@LFO1" },
        { "Boss", "InB", "InA" },
        { "InB", "Wire@LFO1", "InA" },
    };
    for (const auto& order : orders) {
        BOOST_TEST_CONTEXT(order[0] << ", " << order[1] << ", " << order[2])
        {
            WireEditor e(true);
            e.load(WireRig::standardSkin(true));
            KT_View_WireIn* a = e.in("InA");
            KT_View_WireIn* b = e.in("InB");
            KT_View_WireIn* boss = e.in("Boss");
            BOOST_REQUIRE(boss != nullptr);
            BOOST_REQUIRE(boss->getBoss() == boss);
            e.setValue(e.src[0], 1.f);
            e.dragFromTo(WireEditor::centre(b), WireEditor::centre(a));
            BOOST_REQUIRE(b->getChainedTo() == a);
            KT_View_WireIn::setWireWeight(kWireNatural);
            boss->timer();
            for (const char* name : order) {
                KT_ViewControl* control = findControlByName(e.viewMan.getRootControl(), name);
                BOOST_REQUIRE(control != nullptr);
                const void* gone = control;
                e.viewMan.forgetControls(control);
                e.viewMan.unregisterPriorityControl(control);
                control->unlink();
                delete control;
                // Every plug left is still usable: messages, ticks, drawing and writing.
                for (const char* other : { "InA", "InB", "InC", "Boss" }) {
                    if (KT_View_WireIn* plug = e.in(other)) {
                        plug->setProperty("WireColor", 0, "2");
                        plug->updatePath(true);
                        plug->timer();
                        plug->writeWireSequence(plug);
                    }
                }
                if (KT_View_WireIn* left = e.in("InB")) {
                    BOOST_TEST(static_cast<const void*>(left->getChainedTo()) != gone);
                    BOOST_TEST(static_cast<const void*>(left->getBoss()) != gone);
                }
                KT_WireCache::stopWorker();
            }
            KT_View_WireIn::setWireWeight(kWireSlim);
        }
    }
    BOOST_TEST(!KT_WireCache::isWorkerRunning());
}

BOOST_AUTO_TEST_CASE(a_source_plug_deleted_leaves_its_targets_waiting_for_a_new_one)
{
    WireEditor e(false);
    e.load(WireRig::standardSkin(false));
    KT_View_WireIn* a = e.in("InA");
    e.setValue(e.src[0], 2.f);
    KT_View_WireOut* lfo2 = e.out("Wire@LFO2");
    BOOST_REQUIRE(a->getSource() == lfo2);
    e.viewMan.forgetControls(lfo2);
    lfo2->unlink();
    delete lfo2;
    BOOST_TEST(a->getSource() == nullptr);
    BOOST_TEST(a->isWaitingForSource());
    // A new source of that name is found on the next skin-loaded message.
    e.load(WireRig::controlLine("Wire Out", "Wire@LFO2", 160, 40));
    BOOST_TEST(a->getSource() == e.out("Wire@LFO2"));
}

BOOST_AUTO_TEST_SUITE_END()
