// The meta range and the XY pad. The meta range runs over an engaged instance whose parameter
// manager has eight meta axes of eight slots: a typed assign number binds the three parameters
// of that slot and the axis; a new target gives both depths plus and minus the target's span, as
// the engine gives the ML and MR parameters, while the control writes no record; double clicks
// cycle defaults and both sweeps; a drag moves what the press grabbed, fine with shift; the offset
// line reaches a handle at a full axis and full depth. The XY pad moves its two parameters
// together in one undo step and sits its puck by their values.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Values/KT_View_MetaRange.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/framework/MidiTestProduct.h"

#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace MetaRangeTests {

constexpr float kTol = 1e-4f;
constexpr uint32_t kLayers = 0xFFFFFFFFu;

/** The test product with meta axes (eight of eight slots) and a bipolar "LFO1" "Dpt". */
class MetaProduct : public MidiTest::Product {
public:
    MetaProduct()
        : MidiTest::Product(MidiTest::kStateID, "StateTest")
    {
        setParaManConfig(8, 8);
    }
    void createModules() override
    {
        MidiTest::Product::createModules();
        auto* lfo = new ZarnTest::TestModule(this, "LFO1: Lfo", 8, 24);
        lfo->addParameter(ParameterInfo("Dpt", "Depth", KT_PARAM_CONTINUOUS, -50, 50, 0, ""), 0);
        addModule(lfo);
    }
};

class MetaView : public KT_Base_View_Interface {
public:
    explicit MetaView(KT_AudioMan& audio)
        : audio(audio)
    {
    }
    KT_AudioMan* getAudioMan() override { return &audio; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char*, int32_t, const char*) override { }
    KT_AudioMan& audio;
};

/** The engaged product, its editor in play mode, a meta range at (100, 100), 107 x 16: its
 *  track is 100 wide, its handles at y 100 and 116. */
struct RangeRig : MidiTest::Fixture {
    RangeRig()
    {
        product.engage();
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kLayers, false);
        viewMan.menus().setPresenter(&script);
        range = new KT_View_MetaRange(&viewMan, { 100.f, 100.f, 107.f, 16.f });
        viewMan.getRootPane()->addChildControl(range, kLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        cut = product.index("VCF1", "Cut");
        depth = product.index("LFO1", "Dpt");
        ml = product.index("PCore", "ML32");
        mr = product.index("PCore", "MR32");
        mt = product.index("PCore", "MT32");
        KT_View_MetaRange::setDoubleClickStep(0);
    }
    ~RangeRig() { viewMan.shutdown(); }
    /** Binds the three ports to slot 2 of axis 3 by name, as a skin's PARAMETER lines do. */
    void bind32()
    {
        BOOST_REQUIRE(range->connectParameter("Upper", "PCore", "ML32", "generic"));
        BOOST_REQUIRE(range->connectParameter("Lower", "PCore", "MR32", "generic"));
        BOOST_REQUIRE(range->connectParameter("Param", "PCore", "MT32", "generic"));
    }
    /** The target as the editor sets it: through the view. */
    void setTarget(int32_t index)
    {
        const float v = float(index);
        view.setParameterFromEditor(mt, &v);
    }
    void set(int32_t index, float v) { view.setParameterFromEditor(index, &v); }
    float value(int32_t index) { return product.getParameterValue(index, false); }
    std::string boundName(int32_t port)
    {
        const ParameterInfo* record = range->getParamInfo(port);
        return record != nullptr ? record->shortName : "";
    }
    void drag(KT_Point from, float dx, uint32_t modifiers)
    {
        viewMan.eventRouter().handleMouseDown(from, modifiers);
        viewMan.eventRouter().handleMouseDrag({ from.x + dx * 0.5f, from.y });
        viewMan.eventRouter().handleMouseDrag({ from.x + dx, from.y });
        viewMan.eventRouter().handleMouseUp({ from.x + dx, from.y });
    }

    MetaProduct product;
    MetaView view { product };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_View_MetaRange* range = nullptr;
    int32_t cut = -1, depth = -1, ml = -1, mr = -1, mt = -1;
};

BOOST_AUTO_TEST_SUITE(MetaRange)

BOOST_AUTO_TEST_CASE(a_typed_assign_number_binds_its_slot_and_axis)
{
    struct Case {
        const char* what;
        std::string text;
        bool confirmed;
        const char* slot; ///< "" binds nothing
        const char* axis;
    };
    const Case cases[] = {
        { "32", "32", true, "32", "X_2" },
        { "11", "11", true, "11", "X_1" },
        { "88", "88", true, "88", "Y_4" },
        { "10 is below the numbers", "10", true, "", "" },
        { "89 is above them", "89", true, "", "" },
        { "no number", "abc", true, "", "" },
        { "an aborted input", "32", false, "", "" },
        // The input keeps all 32 characters: cut to 31, this would read 3.
        { "32 characters", std::string(30, '0') + "32", true, "32", "X_2" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RangeRig rig;
            rig.viewMan.setEditingActive(true);
            rig.range->mouseDoubleClick({ 150.f, 108.f }, 0);
            BOOST_REQUIRE(rig.viewMan.getTextField() != nullptr);
            for (const char ch : c.text) {
                const char one[2] = { ch, '\0' };
                rig.viewMan.handleTextKey(0, 0, one);
            }
            if (c.confirmed)
                rig.viewMan.commitTextInput();
            else
                rig.viewMan.cancelTextInput();
            const std::string slot = c.slot;
            BOOST_TEST(
                rig.boundName(KT_View_MetaRange::kUpperPort) == (slot.empty() ? "" : "ML" + slot));
            BOOST_TEST(
                rig.boundName(KT_View_MetaRange::kLowerPort) == (slot.empty() ? "" : "MR" + slot));
            BOOST_TEST(
                rig.boundName(KT_View_MetaRange::kParamPort) == (slot.empty() ? "" : "MT" + slot));
            const ParameterInfo* axis = rig.range->getAxisParameter() >= 0
                ? rig.view.getParameterInfo(rig.range->getAxisParameter(), false)
                : nullptr;
            BOOST_TEST((axis != nullptr ? std::string(axis->shortName) : "") == c.axis);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_new_target_gives_both_depths_its_span_and_no_record_is_written)
{
    struct Case {
        const char* what;
        bool bipolarTarget;
        bool none;
        float span;
        bool bipolar;
    };
    const Case cases[] = {
        { "Cut 0..127", false, false, 127.f, false },
        { "Dpt -50..50", true, false, 100.f, true },
        { "no target", false, true, 100.f, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RangeRig rig;
            rig.bind32();
            const ParameterInfo before = *rig.view.getParameterInfo(rig.ml, false);
            const ParameterInfo beforeLower = *rig.view.getParameterInfo(rig.mr, false);
            const int32_t target = c.none ? -1 : c.bipolarTarget ? rig.depth : rig.cut;
            rig.setTarget(target);
            BOOST_TEST(rig.range->getTarget() == target);
            BOOST_TEST(rig.range->isBipolar() == c.bipolar);
            BOOST_TEST(rig.range->getUpperMin() == -c.span);
            BOOST_TEST(rig.range->getUpperMax() == c.span);
            BOOST_TEST(rig.range->getLowerMin() == -c.span);
            BOOST_TEST(rig.range->getLowerMax() == c.span);
            if (!c.none) {
                // The engine gave the depths the same range.
                const ParameterInfo* live = rig.product.getParameterInfo(rig.ml, false);
                BOOST_REQUIRE(live != nullptr);
                BOOST_TEST(live->minValue == -c.span);
                BOOST_TEST(live->maxValue == c.span);
            }
            // The records the editor holds are as they were.
            const ParameterInfo* after = rig.view.getParameterInfo(rig.ml, false);
            const ParameterInfo* afterLower = rig.view.getParameterInfo(rig.mr, false);
            BOOST_TEST(after->minValue == before.minValue);
            BOOST_TEST(after->maxValue == before.maxValue);
            BOOST_TEST(after->defaultValue == before.defaultValue);
            BOOST_TEST(afterLower->minValue == beforeLower.minValue);
            BOOST_TEST(afterLower->maxValue == beforeLower.maxValue);
            BOOST_TEST(afterLower->defaultValue == beforeLower.defaultValue);
        }
    }
}

BOOST_AUTO_TEST_CASE(double_clicks_cycle_the_defaults_and_both_sweeps)
{
    RangeRig rig;
    rig.set(rig.cut, 40.f);
    rig.bind32();
    rig.setTarget(rig.cut);
    struct Step {
        float upper;
        float lower;
    };
    // The target at 40 of 0..127: the sweeps reach down to 0 and up to 127.
    const Step steps[] = { { 0.f, 0.f }, { -40.f, 87.f }, { 87.f, -40.f }, { 0.f, 0.f } };
    for (const Step& s : steps) {
        rig.viewMan.eventRouter().handleDoubleClick({ 120.f, 108.f }, 0);
        BOOST_TEST(rig.value(rig.ml) == s.upper, boost::test_tools::tolerance(kTol));
        BOOST_TEST(rig.value(rig.mr) == s.lower, boost::test_tools::tolerance(kTol));
    }
    // Without a target the cycle starts again at the defaults.
    rig.setTarget(-1);
    KT_View_MetaRange::setDoubleClickStep(2);
    rig.set(rig.ml, 30.f);
    rig.viewMan.eventRouter().handleDoubleClick({ 120.f, 108.f }, 0);
    BOOST_TEST(rig.value(rig.ml) == 0.f, boost::test_tools::tolerance(kTol));
    BOOST_TEST(KT_View_MetaRange::getDoubleClickStep() == 1);
}

BOOST_AUTO_TEST_CASE(a_drag_moves_what_the_press_grabbed)
{
    struct Case {
        const char* what;
        KT_Point press;
        float dx;
        uint32_t modifiers;
        int32_t grabbed;
        char moved; ///< 'u' upper, 'l' lower, 't' target, '-' nothing
        float expected;
    };
    // The depths at 0 of -127..127: both handles at x 153.5; the target Cut at 40 of 0..127 puts
    // the 40 x 10 scale at x 140.9 .. 180.9, y 103 .. 113. The editor takes whole points.
    const Case cases[] = {
        { "fine drag of the upper handle", { 153.f, 101.f }, 30.f, 1, 0, 'u', 0.3f },
        { "fine drag of the scale", { 175.f, 108.f }, 30.f, 1, 2, 't', 39.7f },
        { "a press between the handles takes the lower one", { 153.f, 108.f }, 200.f, 0, 1, 'l',
            127.f },
        { "coarse drag of the upper handle", { 153.f, 101.f }, -20.f, 0, 0, 'u', -50.8f },
        { "coarse drag of the scale", { 175.f, 108.f }, 10.f, 0, 2, 't', 27.3f },
        { "a press on nothing", { 200.f, 108.f }, 30.f, 0, -1, '-', 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            RangeRig rig;
            rig.set(rig.cut, 40.f);
            rig.bind32();
            rig.setTarget(rig.cut);
            rig.set(rig.ml, 0.f);
            rig.set(rig.mr, 0.f);
            std::vector<int> drawn;
            auto* scale = new ViewRig::DrawnFrame(&rig.viewMan, "Scale", 0, drawn);
            scale->setWidth(40.f);
            scale->setHeight(10.f);
            rig.viewMan.graphics().add(scale);
            rig.range->setGraphic(scale, KT_View_MetaRange::kUniPolarGraphic);
            rig.viewMan.eventRouter().handleMouseDown(c.press, c.modifiers);
            BOOST_TEST(rig.range->getDragTarget() == c.grabbed);
            rig.viewMan.eventRouter().handleMouseDrag({ c.press.x + c.dx, c.press.y });
            rig.viewMan.eventRouter().handleMouseUp({ c.press.x + c.dx, c.press.y });
            const float upper = c.moved == 'u' ? c.expected : 0.f;
            const float lower = c.moved == 'l' ? c.expected : 0.f;
            const float target = c.moved == 't' ? c.expected : 40.f;
            BOOST_TEST(rig.value(rig.ml) == upper, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.value(rig.mr) == lower, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.value(rig.cut) == target, boost::test_tools::tolerance(kTol));
            // What moved comes back in one undo step.
            if (c.moved != '-') {
                rig.viewMan.undoHistory().undo();
                BOOST_TEST(rig.value(rig.ml) == 0.f, boost::test_tools::tolerance(kTol));
                BOOST_TEST(rig.value(rig.mr) == 0.f, boost::test_tools::tolerance(kTol));
                BOOST_TEST(rig.value(rig.cut) == 40.f, boost::test_tools::tolerance(kTol));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_timer_follows_the_target_and_the_axis)
{
    RangeRig rig;
    rig.bind32();
    rig.setTarget(rig.cut);
    rig.product.set("VCF1", "Cut", 99.f);
    rig.product.setParameterValue(rig.product.index("PCore", "X_2"), 60.f, false);
    rig.range->timer();
    BOOST_TEST(rig.range->getTargetValue() == 99.f);
    BOOST_TEST(rig.range->getAxisValue() == 60.f);
}

BOOST_AUTO_TEST_CASE(the_offset_line_reaches_the_handle_of_its_side_at_a_full_axis)
{
    struct Case {
        float axis;
        float upper;
        float lower;
        int from;
        int to;
    };
    // The centre is at x 153.5; the handles at full depth sit at 203.5 and 103.5; half the
    // depth and half the axis reach a quarter of the way.
    const Case cases[] = {
        { 100.f, 127.f, 0.f, 153, 203 },
        { -100.f, 0.f, -127.f, 103, 153 },
        { 50.f, 63.5f, 0.f, 153, 166 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("axis " << c.axis)
        {
            RangeRig rig;
            rig.bind32();
            rig.setTarget(rig.cut);
            rig.set(rig.ml, c.upper);
            rig.set(rig.mr, c.lower);
            rig.product.setParameterValue(rig.product.index("PCore", "X_2"), c.axis, false);
            rig.range->timer();
            auto* line = new KT_NamedColour(&rig.viewMan, "RangeLine", 0x00FF00FFu);
            rig.viewMan.addColour(line);
            rig.range->setColour(line, KT_View_MetaRange::kMetaLine);
            KT_AGG_Context context(300, 200);
            context.clear();
            context.beginDraw();
            rig.range->draw(context);
            context.endDraw();
            int first = -1;
            int last = -1;
            for (int x = 0; x < 300; ++x) {
                if (getContextPixel(&context, x, 108) == 0)
                    continue;
                first = first < 0 ? x : first;
                last = x;
            }
            BOOST_TEST(std::abs(first - c.from) <= 1, "first " << first);
            BOOST_TEST(std::abs(last - c.to) <= 1, "last " << last);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- XY pad ---------------------------------------------------------------------------------

/** An editor in play mode with "VCF1" "Freq" 30..150 (default 100) and "Res" 0..100 (default 0)
 *  on an XY pad at (100, 100), 107 x 107: its track is 100 each way. */
struct XYRig {
    XYRig()
    {
        const int32_t module = e.audio.addModule("VCF1", "Filter");
        freq = e.add(module, "Freq", KT_PARAM_CONTINUOUS, 30.f, 150.f, 100.f);
        res = e.add(module, "Res", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f);
        e.open(400.f, 300.f);
        pad = new KT_View_XY(&e.viewMan, { 100.f, 100.f, 107.f, 107.f });
        e.place(pad);
        BOOST_REQUIRE(pad->connectParameterPort(0, e.view.getParameterInfo(freq, false)));
        BOOST_REQUIRE(pad->connectParameterPort(1, e.view.getParameterInfo(res, false)));
    }
    ViewRig::ControlTestEditor e;
    KT_View_XY* pad = nullptr;
    int32_t freq = -1, res = -1;
};

BOOST_AUTO_TEST_SUITE(XYPad)

BOOST_AUTO_TEST_CASE(a_drag_moves_both_parameters_in_one_undo_step)
{
    struct Case {
        const char* what;
        KT_Point to;
        float freq;
        float res;
    };
    const Case cases[] = {
        { "the middle", { 153.f, 153.f }, 90.f, 50.f },
        { "the top right", { 203.f, 103.f }, 150.f, 100.f },
        { "below and right of the pad: the nearest limits", { 500.f, 500.f }, 150.f, 0.f },
        { "above and left of it", { 0.f, 0.f }, 30.f, 100.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            XYRig rig;
            rig.e.viewMan.eventRouter().handleMouseDown({ 120.f, 180.f }, 0);
            rig.e.viewMan.eventRouter().handleMouseDrag(c.to);
            rig.e.viewMan.eventRouter().handleMouseUp(c.to);
            BOOST_TEST(rig.e.value(rig.freq) == c.freq, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.e.value(rig.res) == c.res, boost::test_tools::tolerance(kTol));
            BOOST_REQUIRE(rig.e.viewMan.undoHistory().getSteps().size() == 1u);
            BOOST_TEST(rig.e.viewMan.undoHistory().getSteps().back()->size() == 2u);
            rig.e.viewMan.undoHistory().undo();
            BOOST_TEST(rig.e.value(rig.freq) == 100.f, boost::test_tools::tolerance(kTol));
            BOOST_TEST(rig.e.value(rig.res) == 0.f, boost::test_tools::tolerance(kTol));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_double_click_sets_both_defaults)
{
    XYRig rig;
    rig.e.setValue(rig.freq, 40.f);
    rig.e.setValue(rig.res, 70.f);
    rig.e.viewMan.eventRouter().handleDoubleClick({ 150.f, 150.f }, 0);
    BOOST_TEST(rig.e.value(rig.freq) == 100.f, boost::test_tools::tolerance(kTol));
    BOOST_TEST(rig.e.value(rig.res) == 0.f, boost::test_tools::tolerance(kTol));
}

BOOST_AUTO_TEST_CASE(a_context_click_opens_the_menu_of_both_parameters_and_moves_nothing)
{
    XYRig rig;
    rig.e.script.chooseNothing();
    rig.e.viewMan.eventRouter().handleMouseDown({ 180.f, 120.f }, KT_View_XY::kContextModifier);
    rig.e.viewMan.eventRouter().handleMouseUp({ 180.f, 120.f });
    BOOST_REQUIRE(rig.e.script.shown.size() == 1u);
    std::string menu;
    for (const std::string& line : rig.e.script.shown.front())
        menu += line + "\n";
    BOOST_TEST(menu.find("Freq") != std::string::npos, menu);
    BOOST_TEST(menu.find("Res") != std::string::npos, menu);
    BOOST_TEST(rig.e.value(rig.freq) == 100.f);
    BOOST_TEST(rig.e.value(rig.res) == 0.f);
}

BOOST_AUTO_TEST_CASE(the_puck_sits_by_the_values)
{
    struct Case {
        float freq;
        float res;
        KT_Rect expected;
    };
    // A 10 x 10 puck on the 107 x 107 pad at (100, 100).
    const Case cases[] = {
        { 150.f, 0.f, { 197.f, 197.f, 10.f, 10.f } },
        { 30.f, 100.f, { 100.f, 100.f, 10.f, 10.f } },
        { 90.f, 50.f, { 148.5f, 148.5f, 10.f, 10.f } },
    };
    for (const Case& c : cases) {
        XYRig rig;
        rig.e.setValue(rig.freq, c.freq);
        rig.e.setValue(rig.res, c.res);
        const KT_Rect r = rig.pad->puckRect(10.f, 10.f);
        BOOST_TEST(r.x == c.expected.x, boost::test_tools::tolerance(kTol));
        BOOST_TEST(r.y == c.expected.y, boost::test_tools::tolerance(kTol));
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MetaRangeTests
