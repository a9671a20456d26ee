// The plain knob: drags, fine drags, resets and wheel runs change its parameter through the
// control base's gestures, and its drawn value arc grows with the value at every scale. Its
// picture at 100 % and 150 % is kept as golden files (that suite runs in the release pass only).

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "tests/editor/GoldenPicture.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kKnobTestLayers = 0xFFFFFFFFu;

using KnobTestView = ViewRig::GestureView;

/**
 * A module "VCF1" with "Cut" 0..100 (default 50), "Res" 0..1 (default 0.5) and "Wide" 0..1000
 * (default 100), all continuous and automatable; an editor in play mode with one 28 x 28 knob,
 * made by the built-in "Knob" factory, at (50, 50).
 */
struct KnobTestEditor {
    KnobTestEditor()
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        cut = addContinuous(module, "Cut", 0.f, 100.f, 50.f);
        res = addContinuous(module, "Res", 0.f, 1.f, 0.5f);
        wide = addContinuous(module, "Wide", 0.f, 1000.f, 100.f);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, kKnobTestLayers, false);
        knob = dynamic_cast<KT_View_Knob*>(
            ViewManTest::makeBuiltInControl(viewMan, "Knob", { 50.f, 50.f, 28.f, 28.f }));
        BOOST_REQUIRE(knob != nullptr);
        viewMan.getRootPane()->addChildControl(knob, kKnobTestLayers, false);
        editRoot->setEditFlag(false);
    }
    ~KnobTestEditor() { viewMan.shutdown(); }
    /** An automatable continuous parameter whose default is its starting value. */
    int32_t addContinuous(
        int32_t module, const char* name, float minimum, float maximum, float value)
    {
        ParameterInfo info(name, name, KT_PARAM_CONTINUOUS, minimum, maximum, value, "");
        info.flags = KT_PF_Automatable;
        return audio.addRecord(module, int32_t(audio.infos.size()), info, value);
    }
    void bind(int32_t parameter)
    {
        BOOST_REQUIRE(knob->connectParameterPort(0, view.getParameterInfo(parameter, false)));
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
                names.push_back(group->at(i).getName());
        return names;
    }

    ViewRig::RigAudioMan audio;
    KnobTestView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_View_Knob* knob = nullptr;
    int32_t cut = 0, res = 0, wide = 0;
};

/** Pixels of the knob's ring (between the radii, in device pixels) that differ between two
 *  pictures of a knob at (50, 50, 28, 28). */
int knobTestRingChanges(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
    int width, float scale)
{
    const float cx = 64.f * scale;
    const float cy = 64.f * scale;
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const float x = float(int(i) % width) + 0.5f - cx;
        const float y = float(int(i) / width) + 0.5f - cy;
        const float d = std::sqrt(x * x + y * y);
        if (d >= 10.5f * scale && d <= 14.5f * scale && a[i] != b[i])
            ++changed;
    }
    return changed;
}

std::vector<uint32_t> knobTestPicture(KT_AGG_Context& context, KT_View_Knob& knob, float value)
{
    knob.setParameterValue(0, &value);
    context.clear();
    context.beginDraw();
    knob.draw(context);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            pixels.push_back(getContextPixel(&context, x, y));
    return pixels;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ViewKnob)

BOOST_AUTO_TEST_CASE(drags_move_the_value_by_the_range_rule_and_stay_in_range)
{
    struct Case {
        const char* what;
        int32_t which; ///< 0 Cut 0..100, 1 Res 0..1, 2 Wide 0..1000
        float dragUp; ///< pixels, negative down
        uint32_t modifiers;
        float expected;
    };
    // Per pixel: Cut 0.5, Res 0.02, Wide 2; a tenth when fine.
    const Case cases[] = {
        { "10 up raises", 0, 10.f, 0, 55.f },
        { "10 down lowers", 0, -10.f, 0, 45.f },
        { "fine 10 up raises less", 0, 10.f, KT_View_Knob::kFineModifier, 50.5f },
        { "far up stops at the maximum", 0, 400.f, 0, 100.f },
        { "far down stops at the minimum", 0, -400.f, 0, 0.f },
        { "a small range moves slower", 1, 10.f, 0, 0.7f },
        { "a wide range moves faster", 2, 10.f, 0, 120.f },
        { "control + press resets", 0, 10.f, KT_View_Knob::kResetModifier, 50.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            KnobTestEditor e;
            const int32_t parameter = c.which == 0 ? e.cut : c.which == 1 ? e.res : e.wide;
            e.bind(parameter);
            if (c.modifiers == KT_View_Knob::kResetModifier) {
                // Away from the default first, so the reset has something to do.
                const float off = 80.f;
                e.knob->setParameterValue(0, &off);
                e.view.setParameterFromEditor(parameter, &off);
                e.view.events.clear();
            }
            e.viewMan.eventRouter().handleMouseDown({ 64.f, 64.f }, c.modifiers);
            e.viewMan.eventRouter().handleMouseDrag({ 64.f, 64.f - c.dragUp * 0.5f });
            e.viewMan.eventRouter().handleMouseDrag({ 64.f, 64.f - c.dragUp });
            e.viewMan.eventRouter().handleMouseUp({ 64.f, 64.f - c.dragUp });
            BOOST_TEST(e.value(parameter) == c.expected, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(e.knob->getValue(0) == c.expected, boost::test_tools::tolerance(1e-4f));
            // Every change reached the host inside one edit gesture.
            BOOST_REQUIRE(e.view.events.size() >= 3u);
            const std::string p = std::to_string(parameter);
            BOOST_TEST(e.view.events.front() == "begin " + p);
            BOOST_TEST(e.view.events.back() == "end " + p);
        }
    }
}

BOOST_AUTO_TEST_CASE(switching_to_fine_mid_drag_goes_on_without_a_jump)
{
    KnobTestEditor e;
    e.bind(e.cut);
    e.viewMan.eventRouter().handleMouseDown({ 64.f, 64.f }, 0);
    e.viewMan.eventRouter().handleMouseDrag({ 64.f, 54.f }); // +5
    BOOST_TEST(e.value(e.cut) == 55.f, boost::test_tools::tolerance(1e-4f));
    // Shift now held: the next 10 pixels add a tenth of the rate from 55 on.
    e.knob->mouseDrag({ 64.f, 54.f }, KT_View_Knob::kFineModifier);
    e.knob->mouseDrag({ 64.f, 44.f }, KT_View_Knob::kFineModifier);
    BOOST_TEST(e.value(e.cut) == 55.5f, boost::test_tools::tolerance(1e-4f));
    e.viewMan.eventRouter().handleMouseUp({ 64.f, 44.f });
}

BOOST_AUTO_TEST_CASE(a_double_click_sets_the_default)
{
    KnobTestEditor e;
    e.bind(e.res);
    const float off = 0.9f;
    e.knob->setParameterValue(0, &off);
    e.knob->mouseDoubleClick({ 64.f, 64.f }, 0);
    BOOST_TEST(e.value(e.res) == 0.5f, boost::test_tools::tolerance(1e-6f));
}

BOOST_AUTO_TEST_CASE(wheel_notches_form_one_gesture_and_one_undo_step)
{
    struct Case {
        uint32_t modifiers;
        int32_t delta;
        const char* first;
        const char* second;
    };
    // A notch moves as far as two pixels of drag (1 on 0..100), a tenth with shift.
    const Case cases[] = {
        { 0, 1, "51", "52" },
        { 0, -1, "49", "48" },
        { KT_View_Knob::kFineModifier, 1, "50.1", "50.2" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("modifiers " << c.modifiers << " delta " << c.delta)
        {
            KnobTestEditor e;
            e.bind(e.cut);
            e.viewMan.eventRouter().handleMouseWheel({ 64.f, 64.f }, c.modifiers, c.delta);
            e.viewMan.eventRouter().handleMouseWheel({ 65.f, 64.f }, c.modifiers, c.delta);
            BOOST_TEST(e.viewMan.undoHistory().getSteps().empty());
            // The pointer leaves: the gesture ends.
            e.viewMan.eventRouter().setWheelControl(nullptr);
            const std::string p = std::to_string(e.cut);
            const std::vector<std::string> expected { "begin " + p,
                "perform " + p + " " + c.first, "perform " + p + " " + c.second, "end " + p };
            BOOST_TEST(e.view.events == expected, boost::test_tools::per_element());
            const std::vector<std::string> committed { "Wheel Parameter" };
            BOOST_TEST(e.historyNames() == committed, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_free_knob_ignores_presses_and_the_wheel)
{
    KnobTestEditor e;
    BOOST_TEST(!e.knob->mouseDown({ 64.f, 64.f }, 0));
    e.knob->mouseWheel(3, 0);
    BOOST_TEST(e.view.events.empty());
    BOOST_TEST(e.knob->isValueControl());
}

BOOST_AUTO_TEST_CASE(the_value_arc_covers_more_of_the_ring_at_a_higher_value)
{
    for (const float scale : { 1.f, 2.f }) {
        BOOST_TEST_CONTEXT("scale " << scale)
        {
            KnobTestEditor e;
            e.bind(e.cut);
            const int size = int(100.f * scale);
            KT_AGG_Context context(size, size);
            context.setScale(scale);
            const std::vector<uint32_t> empty = knobTestPicture(context, *e.knob, 0.f);
            int previous = 0;
            for (const float value : { 25.f, 50.f, 75.f, 100.f }) {
                BOOST_TEST_CONTEXT("value " << value)
                {
                    const std::vector<uint32_t> picture
                        = knobTestPicture(context, *e.knob, value);
                    const int covered = knobTestRingChanges(empty, picture, size, scale);
                    BOOST_TEST(covered > previous);
                    previous = covered;
                    // Nothing is drawn outside the knob's bounds.
                    int outside = 0;
                    for (int i = 0; i < size * size; ++i) {
                        const int x = i % size;
                        const int y = i / size;
                        const bool in = x >= int(50.f * scale) && x < int(78.f * scale)
                            && y >= int(50.f * scale) && y < int(78.f * scale);
                        outside += !in && picture[size_t(i)] != 0 ? 1 : 0;
                    }
                    BOOST_TEST(outside == 0);
                }
            }
            // A quarter of the sweep gives about a quarter of the full arc.
            const int quarter = knobTestRingChanges(
                empty, knobTestPicture(context, *e.knob, 25.f), size, scale);
            BOOST_TEST(quarter < previous / 2);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// The knob without skin graphics, at seven tenths of its range, as a person sees it at 100 % and
// 150 %: body, track ring, value arc and pointer.
BOOST_AUTO_TEST_SUITE(KnobGolden, *boost::unit_test::disabled())

BOOST_AUTO_TEST_CASE(the_knob_pictures_match_the_golden_files)
{
    struct Case {
        float scale;
        const char* file;
    };
    for (const Case& c : { Case { 1.f, "knob-100.png" }, Case { 1.5f, "knob-150.png" } }) {
        BOOST_TEST_CONTEXT(c.file)
        {
            KnobTestEditor e;
            e.bind(e.cut);
            // The knob at (50, 50) with a margin of 4 units around it (the origin is in pixels).
            const int size = int(std::lround(36.f * c.scale));
            KT_AGG_Context context(size, size);
            context.setScale(c.scale);
            context.setOrigin(-46.f * c.scale, -46.f * c.scale);
            knobTestPicture(context, *e.knob, 70.f);
            ZarnGolden::checkAgainstGolden(context, c.file);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
