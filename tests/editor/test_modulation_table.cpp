// The modulation table: every modulation-source selector in module order with its own value
// texts, a source chosen from the menu inside an edit gesture with one undo step, the depth of a
// selector's partner (dragged) and "-" for a selector without one.

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Graphs/KT_View_ModulationTable.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace ModulationTableTest {

/** Keeps the texts drawn. */
class ModTableTextContext : public KT_Context {
public:
    bool isValid() const override { return true; }
    void drawText(const char* text, const KT_Rect& r, int, int) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

/** Selectors over three modules, added out of module order; a partner for one of them. */
struct ModTableRig {
    ModTableRig()
    {
        const int32_t osc = e.audio.addModule("OSC1", "Oscillator");
        const int32_t vcf = e.audio.addModule("VCF1", "Filter");
        const int32_t sel = KT_PF_Automatable | KT_PF_ModSource;
        cutSource = e.add(vcf, "CutSrc", KT_PARAM_DISCRETE, 0.f, 3.f, 1.f, sel);
        pitchSource = e.add(osc, "PSrc", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f, sel);
        e.add(osc, "Wave", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f); // no selector
        e.add(osc, "Vol", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.5f);
        resSource = e.add(vcf, "ResSrc", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, sel);
        depth = e.add(vcf, "ResDp", KT_PARAM_CONTINUOUS, -1.f, 1.f, 0.25f);
        std::snprintf(e.audio.infos[size_t(resSource)].partnerName, 8, "ResDp");
        for (int32_t s : { cutSource, pitchSource })
            e.audio.setValueList(s, { "off", "LFO1", "LFO2", "Env" });
        e.audio.setValueList(resSource, { "none", "Velocity" });
        e.open(1000.f, 600.f);
        table = new KT_View_ModulationTable(&e.viewMan, { 10.f, 10.f, 10.f, 10.f });
        e.place(table);
        table->setLayerVisible(true, ViewManTest::kEveryLayer, false);
    }
    KT_Point cell(int32_t displayRow, int32_t column) const
    {
        const AbstractTableColumn* c = table->findColumn(column);
        BOOST_REQUIRE(c != nullptr);
        return { table->getBounds().x + c->getX() + c->getWidth() * 0.5f,
            table->getBounds().y + table->getHeaderOffsetY()
                + float(displayRow) * table->getRowPitch() + table->getRowHeight() * 0.5f };
    }
    std::string cellText(int32_t row, int32_t column)
    {
        ModTableTextContext context;
        const KT_Colour white(0xFFFFFFFFu);
        table->findColumn(column)->drawCell(context, row, 10.f, 10.f, &white, &white, nullptr);
        return context.texts.empty() ? std::string("<none>") : context.texts.back();
    }

    ViewRig::ControlTestEditor e;
    KT_View_ModulationTable* table = nullptr;
    int32_t cutSource = -1;
    int32_t pitchSource = -1;
    int32_t resSource = -1;
    int32_t depth = -1;
};

} // namespace ModulationTableTest

BOOST_AUTO_TEST_SUITE(ModulationTable)

BOOST_AUTO_TEST_CASE(every_selector_in_module_order_with_its_own_sources)
{
    ModulationTableTest::ModTableRig rig;
    using T = KT_View_ModulationTable;
    BOOST_REQUIRE(rig.table->getNumberOfRows() == 3);
    struct Expected {
        int32_t parameter;
        const char* module;
        const char* destination;
        const char* source;
        const char* depth;
    };
    const Expected expected[] = {
        { rig.pitchSource, "Oscillator", "PSrc", "off", "-" },
        { rig.cutSource, "Filter", "CutSrc", "LFO1", "-" },
        { rig.resSource, "Filter", "ResSrc", "none", "0.250000" },
    };
    for (int32_t row = 0; row < 3; ++row) {
        const Expected& x = expected[row];
        BOOST_TEST_CONTEXT(x.destination)
        {
            BOOST_TEST(rig.table->getRow(row)->parameter == x.parameter);
            BOOST_TEST(rig.cellText(row, T::kColumnModule) == x.module);
            BOOST_TEST(rig.cellText(row, T::kColumnDestination) == x.destination);
            BOOST_TEST(rig.cellText(row, T::kColumnSource) == x.source);
            BOOST_TEST(rig.cellText(row, T::kColumnDepth) == x.depth);
        }
    }
    // The menu offers each row's own sources.
    rig.e.script.chooseNothing();
    rig.e.viewMan.eventRouter().handleMouseDown(rig.cell(2, T::kColumnSource), 0);
    rig.e.viewMan.eventRouter().handleMouseUp(rig.cell(2, T::kColumnSource));
    BOOST_REQUIRE(!rig.e.script.shown.empty());
    BOOST_TEST(rig.e.script.shown.back().size() == 2u);
    BOOST_TEST(ViewManTest::anyLineHas(rig.e.script.shown.back(), "Velocity"));
}

BOOST_AUTO_TEST_CASE(choosing_a_source_is_one_gesture_and_one_undo_step)
{
    ModulationTableTest::ModTableRig rig;
    using T = KT_View_ModulationTable;
    BOOST_REQUIRE(rig.table->getNumberOfRows() == 3);
    rig.e.view.events.clear();
    const size_t steps = rig.e.viewMan.undoHistory().getSteps().size();
    rig.e.script.chooseText("Env");
    rig.e.viewMan.eventRouter().handleMouseDown(rig.cell(1, T::kColumnSource), 0);
    rig.e.viewMan.eventRouter().handleMouseUp(rig.cell(1, T::kColumnSource));
    const std::string index = std::to_string(rig.cutSource);
    BOOST_TEST(rig.e.view.events
            == (std::vector<std::string> {
                "begin " + index, "perform " + index + " 3", "end " + index }),
        boost::test_tools::per_element());
    BOOST_TEST(rig.e.value(rig.cutSource) == 3.f);
    BOOST_TEST(rig.cellText(1, T::kColumnSource) == "Env");
    BOOST_REQUIRE(rig.e.viewMan.undoHistory().getSteps().size() == steps + 1);
    BOOST_TEST(std::string(rig.e.viewMan.undoHistory().getSteps().back()->name()) == "Change Parameter");

    // The source it has already: nothing is sent, no step.
    rig.e.view.events.clear();
    rig.e.script.chooseText("Env");
    rig.e.viewMan.eventRouter().handleMouseDown(rig.cell(1, T::kColumnSource), 0);
    rig.e.viewMan.eventRouter().handleMouseUp(rig.cell(1, T::kColumnSource));
    BOOST_TEST(rig.e.performed().empty());
    BOOST_TEST(rig.e.viewMan.undoHistory().getSteps().size() == steps + 1);

    rig.e.viewMan.undoHistory().undo();
    BOOST_TEST(rig.e.value(rig.cutSource) == 1.f);
    BOOST_TEST(rig.cellText(1, T::kColumnSource) == "LFO1");
}

BOOST_AUTO_TEST_CASE(a_partner_depth_is_dragged_in_one_gesture)
{
    ModulationTableTest::ModTableRig rig;
    using T = KT_View_ModulationTable;
    BOOST_REQUIRE(rig.table->getNumberOfRows() == 3);
    rig.e.view.events.clear();
    const size_t steps = rig.e.viewMan.undoHistory().getSteps().size();
    // A selector without a partner takes no drag.
    const KT_Point none = rig.cell(0, T::kColumnDepth);
    rig.e.viewMan.eventRouter().handleMouseDown(none, 0);
    rig.e.viewMan.eventRouter().handleMouseDrag({ none.x + 30.f, none.y });
    rig.e.viewMan.eventRouter().handleMouseUp({ none.x + 30.f, none.y });
    BOOST_TEST(rig.e.view.events.empty());
    // The partner: 50 units right of a range of 2 over 100 units is +1, held to the maximum.
    const KT_Point p = rig.cell(2, T::kColumnDepth);
    rig.e.viewMan.eventRouter().handleMouseDown(p, 0);
    rig.e.viewMan.eventRouter().handleMouseDrag({ p.x + 25.f, p.y });
    BOOST_TEST(rig.e.value(rig.depth) == 0.75f, boost::test_tools::tolerance(1e-4f));
    rig.e.viewMan.eventRouter().handleMouseDrag({ p.x + 80.f, p.y });
    rig.e.viewMan.eventRouter().handleMouseUp({ p.x + 80.f, p.y });
    BOOST_TEST(rig.e.value(rig.depth) == 1.f);
    const std::string index = std::to_string(rig.depth);
    BOOST_REQUIRE(!rig.e.view.events.empty());
    BOOST_TEST(rig.e.view.events.front() == "begin " + index);
    BOOST_TEST(rig.e.view.events.back() == "end " + index);
    BOOST_REQUIRE(rig.e.viewMan.undoHistory().getSteps().size() == steps + 1);
    rig.e.viewMan.undoHistory().undo();
    BOOST_TEST(rig.e.value(rig.depth) == 0.25f);
}

BOOST_AUTO_TEST_SUITE_END()
