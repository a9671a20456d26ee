// The rotary switch: a stepped parameter moves one whole position per drag step, click, double
// click or wheel notch and stays inside its range unless set to wrap around; control + press
// gives the default; its settings go through a skin and back; a control link lists it; its ring
// is cut into one segment per position.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_KnobInt.h"
#include "tests/editor/SkinTestRig.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSwitchTestLayers = 0xFFFFFFFFu;

/** A module with "Wave" 0..4 (discrete, default 1) and "Drive" -2.5..3.5 (continuous, default
 *  0); an editor in play mode with one rotary switch, made by its built-in factory, at (50, 50). */
struct SwitchTestEditor {
    SwitchTestEditor()
    {
        const int32_t module = audio.addModule("OSC", "Oscillator");
        wave = add(module, "Wave", KT_PARAM_DISCRETE, 0.f, 4.f, 1.f);
        drive = add(module, "Drive", KT_PARAM_CONTINUOUS, -2.5f, 3.5f, 0.f);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kSwitchTestLayers, false);
        control = dynamic_cast<KT_View_KnobInt*>(ViewManTest::makeBuiltInControl(
            viewMan, "Rotary Switch", { 50.f, 50.f, 28.f, 28.f }));
        BOOST_REQUIRE(control != nullptr);
        viewMan.getRootPane()->addChildControl(control, kSwitchTestLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
    }
    ~SwitchTestEditor() { viewMan.shutdown(); }
    int32_t add(int32_t module, const char* name, int32_t type, float lo, float hi, float value)
    {
        ParameterInfo info(name, name, type, lo, hi, value, "");
        info.flags = KT_PF_Automatable;
        return audio.addRecord(module, int32_t(audio.infos.size()), info, value);
    }
    void bind(int32_t parameter, float start)
    {
        BOOST_REQUIRE(control->connectParameterPort(0, view.getParameterInfo(parameter, false)));
        control->setParameterValue(0, &start);
        view.setParameterFromEditor(parameter, &start);
        view.events.clear();
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_View_KnobInt* control = nullptr;
    int32_t wave = 0, drive = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(RotarySwitch)

BOOST_AUTO_TEST_CASE(gestures_move_whole_positions_inside_the_range)
{
    enum Gesture { kDrag, kClick, kDoubleClick, kWheel };
    struct Case {
        const char* what;
        bool continuous; ///< "Drive" -2.5..3.5 (positions -2..3), else "Wave" 0..4
        float start;
        Gesture gesture;
        float amount; ///< drag pixels up, wheel notches
        uint32_t modifiers;
        bool wrap;
        float expected;
    };
    const Case cases[] = {
        { "a drag of two steps up", false, 1.f, kDrag, 32.f, 0, false, 3.f },
        { "a drag of one step down", false, 1.f, kDrag, -16.f, 0, false, 0.f },
        { "less than half a step stays and is no click", false, 1.f, kDrag, 7.f, 0, false, 1.f },
        { "half a step moves one", false, 1.f, kDrag, 8.f, 0, false, 2.f },
        { "a press that wanders 2 pixels is a click", false, 1.f, kDrag, 2.f, 0, false, 2.f },
        { "far up stops at the last", false, 1.f, kDrag, 400.f, 0, false, 4.f },
        { "a click steps on", false, 1.f, kClick, 0.f, 0, false, 2.f },
        { "shift + click steps back", false, 1.f, kClick, 0.f, KT_View_KnobInt::kBackModifier,
            false, 0.f },
        { "a click at the last stays", false, 4.f, kClick, 0.f, 0, false, 4.f },
        { "a click at the last wraps to the first", false, 4.f, kClick, 0.f, 0, true, 0.f },
        { "shift + click at the first wraps to the last", false, 0.f, kClick, 0.f,
            KT_View_KnobInt::kBackModifier, true, 4.f },
        { "a double click is one more step", false, 1.f, kDoubleClick, 0.f, 0, false, 2.f },
        { "a wheel notch up", false, 1.f, kWheel, 1.f, 0, false, 2.f },
        { "a wheel notch down", false, 1.f, kWheel, -1.f, 0, false, 0.f },
        { "control + press gives the default", false, 3.f, kClick, 0.f,
            KT_View_KnobInt::kResetModifier, false, 1.f },
        { "a continuous value snaps to a whole position", true, 0.4f, kClick, 0.f, 0, false, 1.f },
        { "a continuous range ends at its last whole number", true, 3.f, kClick, 0.f, 0, false,
            3.f },
        { "a continuous range starts at its first whole number", true, -2.f, kWheel, -1.f, 0,
            false, -2.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            SwitchTestEditor e;
            const int32_t parameter = c.continuous ? e.drive : e.wave;
            e.bind(parameter, c.start);
            BOOST_REQUIRE(KT_View_Property::Property_string(
                e.control, "wrapAround", c.wrap ? "YES" : "NO"));
            BOOST_REQUIRE(e.control->wrapsAround() == c.wrap);
            const KT_Point at { 64.f, 64.f };
            switch (c.gesture) {
            case kDrag:
                e.viewMan.eventRouter().handleMouseDown(at, c.modifiers);
                e.viewMan.eventRouter().handleMouseDrag({ at.x, at.y - c.amount * 0.5f });
                e.viewMan.eventRouter().handleMouseDrag({ at.x, at.y - c.amount });
                e.viewMan.eventRouter().handleMouseUp({ at.x, at.y - c.amount });
                break;
            case kClick:
                e.viewMan.eventRouter().handleMouseDown(at, c.modifiers);
                e.viewMan.eventRouter().handleMouseUp(at);
                break;
            case kDoubleClick:
                e.control->mouseDoubleClick(at, c.modifiers);
                break;
            case kWheel:
                e.control->mouseWheel(int32_t(c.amount), c.modifiers);
                break;
            }
            BOOST_TEST(e.value(parameter) == c.expected);
            BOOST_TEST(e.control->getPosition() == int32_t(c.expected));
        }
    }
}

BOOST_AUTO_TEST_CASE(positions_come_from_the_range_rounded_inwards)
{
    SwitchTestEditor e;
    e.bind(e.wave, 2.f);
    BOOST_TEST(e.control->getFirstPosition() == 0);
    BOOST_TEST(e.control->getLastPosition() == 4);
    BOOST_TEST(e.control->getPositionCount() == 5);
    e.bind(e.drive, 0.f);
    BOOST_TEST(e.control->getFirstPosition() == -2);
    BOOST_TEST(e.control->getLastPosition() == 3);
    BOOST_TEST(e.control->getPositionCount() == 6);
}

BOOST_AUTO_TEST_CASE(the_ring_shows_one_segment_per_position)
{
    // Drawn with and without the step marks: the marks change pixels of the ring only.
    SwitchTestEditor e;
    e.bind(e.wave, 2.f);
    const auto picture = [&](bool steps) {
        BOOST_REQUIRE(
            KT_View_Property::Property_string(e.control, "showSteps", steps ? "YES" : "NO"));
        KT_AGG_Context context(128, 128);
        context.clear();
        context.beginDraw();
        e.control->draw(context);
        return ViewManTest::pixelsOf(context);
    };
    const std::vector<uint32_t> plain = picture(false);
    const std::vector<uint32_t> marked = picture(true);
    int ring = 0;
    int inside = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == marked[i])
            continue;
        const float x = float(int(i) % 128) + 0.5f - 64.f;
        const float y = float(int(i) / 128) + 0.5f - 64.f;
        const float d = std::sqrt(x * x + y * y);
        (d >= 9.f ? ring : inside) += 1;
    }
    BOOST_TEST(ring >= 4 * 3, "four cuts between five positions");
    BOOST_TEST(inside == 0);
}

BOOST_AUTO_TEST_CASE(a_skin_keeps_its_settings_and_a_link_lists_it)
{
    constexpr const char* kSkin = R"(
CONTROL type='Pane' name='RsPage' bounds='0 0 300 200' parent='root'
CONTROL type='Rotary Switch' name='RsWave' bounds='10 10 28 28' parent='RsPage'
PROPERTY control='RsWave' name='pixelsPerStep' id='0' value='24.00'
PROPERTY control='RsWave' name='wrapAround' id='0' value='YES'
PROPERTY control='RsWave' name='showSteps' id='0' value='NO'
CONTROL type='Rotary Switch' name='RsPlain' bounds='50 10 28 28' parent='RsPage'
CONTROL type='ControlLink' name='RsLink' bounds='90 10 28 28' parent='RsPage'
PROPERTY control='RsLink' name='linkedControl1' id='1' value='RsWave'
)";
    std::string first;
    {
        ViewRig::SkinRig<> rig;
        first = rig.readAndWrite(kSkin);
        auto* wave = rig.find<KT_View_KnobInt>("RsWave");
        auto* plain = rig.find<KT_View_KnobInt>("RsPlain");
        BOOST_REQUIRE(wave != nullptr);
        BOOST_REQUIRE(plain != nullptr);
        BOOST_TEST(wave->getPixelsPerStep() == 24.f);
        BOOST_TEST(wave->wrapsAround());
        BOOST_TEST(!wave->showsSteps());
        BOOST_TEST(plain->getPixelsPerStep() == KT_View_KnobInt::kDefaultPixelsPerStep);
        BOOST_TEST(!plain->wrapsAround());
        BOOST_TEST(plain->showsSteps());
    }
    for (const char* line : { "CONTROL type='Rotary Switch' name='RsWave'",
             "PROPERTY control='RsWave' name='pixelsPerStep' id='0' value='24.00'",
             "PROPERTY control='RsWave' name='wrapAround' id='0' value='YES'",
             "PROPERTY control='RsWave' name='showSteps' id='0' value='NO'",
             "PROPERTY control='RsLink' name='linkedControl1' id='1' value='RsWave'" })
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    BOOST_TEST(first.find("control='RsPlain' name='pixelsPerStep'") == std::string::npos);
    std::string second;
    {
        ViewRig::SkinRig<> rig;
        second = rig.readAndWrite(first);
    }
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_SUITE_END()
