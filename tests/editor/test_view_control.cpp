// The control base: binding ports to parameters (types, full rows, rebinding, meters), the
// value curve both ways with the echo of a gesture, data parameters, the info line, and the
// control tree (children, moves, layers, drawing order).

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KantilFrame/Base/KT_Print.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace view_control_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kEveryLayer = 0xFFFFFFFFu;

/** An instrument with a filter and an amplifier, and an editor on it. */
struct Synth {
    Synth()
    {
        filter = audio.addModule("VCF1", "Filter");
        amp = audio.addModule("AMP1", "Amp");
        cutoff = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        resonance = audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.25f);
        mode = audio.add(filter, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 3, 1);
        audio.setValueList(mode, { "LP", "BP", "HP", "Notch" });
        level = audio.add(amp, "Lvl", "Level", KT_PARAM_METER, 0, 1, 0.5f);
        blob = audio.add(amp, "Blob", "Blob", KT_PARAM_COMPLEX_DATA, 0, 16, 0);
        audio.data[blob] = std::vector<char>(16, 'x');
    }

    /** A parameter added before `attach`. */
    int32_t add(const char* name, int32_t type, float minimum, float maximum, float factor)
    {
        const int32_t index = audio.add(amp, name, name, type, minimum, maximum, minimum);
        audio.infos[size_t(index)].reserved0 = factor;
        return index;
    }
    void attach() { view.initializeConnections(&viewMan); }
    const ParameterInfo* record(int32_t index) { return view.getParameterInfo(index, false); }
    void push(int32_t index, float value) { view.setParameterFromEngine(index, &value, false); }

    RigAudioMan audio;
    RigView view { audio };
    RigViewMan viewMan { &view };
    int32_t filter, amp;
    int32_t cutoff, resonance, mode, level, blob;
};

/** A control of the editor with `ports` ports that accept every type. */
std::unique_ptr<KT_ViewControl> makeControl(
    KT_ViewMan* viewMan, int32_t ports = 1, const KT_Rect& bounds = { 0.f, 0.f, 28.f, 28.f })
{
    auto control = std::make_unique<KT_ViewControl>(viewMan, bounds);
    control->setupSlots(0, ports, nullptr, false);
    return control;
}

/** Writes the value with its unit. */
class HertzText : public KT_ValueToStringObject {
public:
    HertzText()
        : KT_ValueToStringObject("hertzText")
    {
    }
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override
    {
        KT_STD::sprintv(text, size, "%d Hz", int(*value));
    }
};

BOOST_AUTO_TEST_SUITE(ViewControlPorts)

BOOST_AUTO_TEST_CASE(a_port_refuses_a_type_it_does_not_accept_and_keeps_its_binding)
{
    ZarnTest::LogCountScope counts;
    Synth synth;
    synth.attach();
    static const int32_t continuousTypes[] = { kPortContinuous, kPortXY };
    const KT_PortDefinition definition { 0, "amount", 2, continuousTypes };
    KT_ViewControl knob(&synth.viewMan, KT_Rect { 0.f, 0.f, 28.f, 28.f });
    knob.setupSlots(0, 1, &definition, false);
    BOOST_TEST(KT_PortValues(knob).findPort("amount") == knob.getPort(0));
    BOOST_TEST(knob.getPortDefinition(0) == &definition);

    {
        ZarnTest::LogCapture log;
        BOOST_TEST(!knob.connectParameterPort(0, synth.record(synth.mode)));
        BOOST_TEST(log.contains(
            "trying to connect wrong parameter type! " + std::string(knob.getName()) + " 0 Mode"));
        BOOST_TEST(!knob.getPort(0)->isBound());
        BOOST_TEST(!synth.view.isParameterConnected(synth.mode));
    }
    BOOST_TEST(knob.connectParameterPort(0, synth.record(synth.cutoff)));
    BOOST_TEST(!knob.connectParameterPort(0, synth.record(synth.mode)));
    BOOST_TEST(*knob.getPort(0)->parameter == synth.cutoff);
    BOOST_TEST(knob.getValue(0) == 64.f);
}

BOOST_AUTO_TEST_CASE(a_ninth_control_on_one_parameter_stays_free_and_the_eight_keep_working)
{
    ZarnTest::LogCountScope counts;
    Synth synth;
    synth.attach();
    std::vector<std::unique_ptr<KT_ViewControl>> controls;
    for (int i = 0; i < 9; ++i)
        controls.push_back(makeControl(&synth.viewMan));
    for (int i = 0; i < 8; ++i)
        BOOST_TEST(controls[size_t(i)]->connectParameterPort(0, synth.record(synth.cutoff)));

    ZarnTest::LogCapture log;
    BOOST_TEST(!controls[8]->connectParameterPort(0, synth.record(synth.cutoff)));
    BOOST_TEST(log.contains("Error: KT_ViewControl::connectParameterPort failed to connect the "
                            "parameter, will simply return. param: Cutoff"));
    BOOST_TEST(!controls[8]->getPort(0)->isBound());
    BOOST_TEST(controls[8]->getParamInfo(0) == nullptr);

    synth.push(synth.cutoff, 10.f);
    for (int i = 0; i < 8; ++i)
        BOOST_TEST(controls[size_t(i)]->getValue(0) == 10.f);
    BOOST_TEST(controls[8]->getValue(0) == 0.f);
}

BOOST_AUTO_TEST_CASE(a_rebound_port_no_longer_follows_its_old_parameter)
{
    Synth synth;
    synth.attach();
    auto control = makeControl(&synth.viewMan);
    BOOST_TEST(control->connectParameterPort(0, synth.record(synth.cutoff)));
    BOOST_TEST(control->connectParameterPort(0, synth.record(synth.resonance)));
    BOOST_TEST(!synth.view.isParameterConnected(synth.cutoff));
    BOOST_TEST(control->getValue(0) == 0.25f);

    synth.push(synth.cutoff, 100.f);
    BOOST_TEST(control->getValue(0) == 0.25f);
    synth.push(synth.resonance, 0.5f);
    BOOST_TEST(control->getValue(0) == 0.5f);
    BOOST_TEST(KT_PortValues(*control).getMaxValue(0) == 1.f);

    // No record frees the port.
    BOOST_TEST(control->connectParameterPort(0, nullptr));
    BOOST_TEST(!control->getPort(0)->isBound());
    BOOST_TEST(!synth.view.isParameterConnected(synth.resonance));
    synth.push(synth.resonance, 0.75f);
    BOOST_TEST(control->getValue(0) == 0.5f);
}

BOOST_AUTO_TEST_CASE(a_meter_is_read_once_and_sits_in_no_row)
{
    Synth synth;
    synth.attach();
    auto control = makeControl(&synth.viewMan);
    BOOST_TEST(control->connectParameterPort(0, synth.record(synth.level)));
    BOOST_TEST(control->getPort(0)->isBound());
    BOOST_TEST(control->getValue(0) == 0.5f);
    BOOST_TEST(!synth.view.isParameterConnected(synth.level));
    synth.push(synth.level, 0.9f);
    BOOST_TEST(control->getValue(0) == 0.5f);
}

BOOST_AUTO_TEST_CASE(ports_outside_the_control_answer_zero_and_say_so)
{
    ZarnTest::LogCountScope counts;
    Synth synth;
    synth.attach();
    auto control = makeControl(&synth.viewMan, 2);
    const std::string name = control->getName();
    // A free port spans 0 to 1.
    BOOST_TEST(KT_PortValues(*control).getMinValue(1) == 0.f);
    BOOST_TEST(KT_PortValues(*control).getMaxValue(1) == 1.f);
    BOOST_TEST(control->getParamInfo(1) == nullptr);

    struct Case {
        const char* accessor;
        std::function<float(const KT_ViewControl&, int32_t)> read;
    };
    const Case cases[] = {
        { "getValue", [](const KT_ViewControl& c, int32_t p) { return c.getValue(p); } },
        { "getMinValue", [](const KT_ViewControl& c, int32_t p) { return KT_PortValues(c).getMinValue(p); } },
        { "getMaxValue", [](const KT_ViewControl& c, int32_t p) { return KT_PortValues(c).getMaxValue(p); } },
        { "getParamInfo",
            [](const KT_ViewControl& c, int32_t p) {
                return c.getParamInfo(p) != nullptr ? 1.f : 0.f;
            } },
    };
    for (const Case& c : cases) {
        for (const int32_t port : { 5, -1 }) {
            BOOST_TEST_CONTEXT(c.accessor << " " << port)
            {
                ZarnTest::LogCapture log;
                BOOST_TEST(c.read(*control, port) == 0.f);
                BOOST_TEST(log.contains("KT_ViewControl::" + std::string(c.accessor) + "( "
                    + std::to_string(port) + " ) exceeds port in " + name));
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewControlValueCurve)

BOOST_AUTO_TEST_CASE(a_gesture_is_shaped_sent_rounded_and_kept_where_it_was_made)
{
    struct Case {
        const char* what;
        int32_t type;
        float minimum, maximum, factor;
        float gesture;
        float sent; // what the engine receives
        float follower; // what another control on the parameter shows: the inverse curve
    };
    const Case cases[] = {
        { "linear, two decimals", KT_PARAM_CONTINUOUS, 0, 1, 0.5f, 0.123f, 0.12f, 0.12f },
        { "linear switch", KT_PARAM_DISCRETE, 0, 10, 0.5f, 3.6f, 4.f, 4.f },
        { "reference, whole", KT_PARAM_TARGET, 0, 10, 0.5f, 2.5f, 3.f, 3.f },
        { "s-curve, upper half", KT_PARAM_CONTINUOUS, 0, 1, -0.25f, 0.75f, 0.63f, 0.76f },
        { "s-curve, lower half", KT_PARAM_CONTINUOUS, 0, 1, -0.25f, 0.25f, 0.38f, 0.26f },
        { "s-curve, centre", KT_PARAM_CONTINUOUS, 0, 1, -0.25f, 0.5f, 0.5f, 0.5f },
        { "bend", KT_PARAM_CONTINUOUS, 0, 1, 0.25f, 0.5f, 0.25f, 0.5f },
        { "bend on an offset range", KT_PARAM_CONTINUOUS, 20, 220, 0.25f, 120.f, 70.f, 120.f },
        { "factor 0 is linear", KT_PARAM_CONTINUOUS, 0, 1, 0.f, 0.3f, 0.3f, 0.3f },
        { "factor 1 is linear", KT_PARAM_CONTINUOUS, 0, 1, 1.f, 0.3f, 0.3f, 0.3f },
        { "factor -1 is linear", KT_PARAM_CONTINUOUS, 0, 1, -1.f, 0.3f, 0.3f, 0.3f },
        { "factor -0.5 is linear", KT_PARAM_CONTINUOUS, 0, 1, -0.5f, 0.3f, 0.3f, 0.3f },
        { "an empty range holds its value", KT_PARAM_CONTINUOUS, 5, 5, -0.25f, 7.f, 5.f, 5.f },
        { "a negative value rounds away from zero", KT_PARAM_CONTINUOUS, -1, 1, 0.5f, -0.125f,
            -0.13f, -0.13f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Synth synth;
            const int32_t index = synth.add("Curve", c.type, c.minimum, c.maximum, c.factor);
            synth.attach();
            auto control = makeControl(&synth.viewMan);
            auto follower = makeControl(&synth.viewMan);
            BOOST_REQUIRE(control->connectParameterPort(0, synth.record(index)));
            BOOST_REQUIRE(follower->connectParameterPort(0, synth.record(index)));

            control->changeParameterValue(0, &c.gesture);
            BOOST_TEST(synth.audio.values[size_t(index)] == c.sent);
            BOOST_TEST(control->getValue(0) == c.gesture);
            BOOST_TEST(follower->getValue(0) == c.follower);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_echo_of_a_gesture_leaves_the_control_and_an_outside_value_is_unshaped)
{
    Synth synth;
    const int32_t index = synth.add("Curve", KT_PARAM_CONTINUOUS, 0, 1, -0.25f);
    synth.attach();
    auto control = makeControl(&synth.viewMan);
    BOOST_REQUIRE(control->connectParameterPort(0, synth.record(index)));

    const float gesture = 0.75f;
    control->changeParameterValue(0, &gesture);
    BOOST_TEST(synth.audio.values[size_t(index)] == 0.63f);
    // The host sends the value back: the control stays where the hand put it.
    synth.push(index, 0.63f);
    BOOST_TEST(control->getValue(0) == 0.75f);
    // Another value ends the echo; the same value afterwards is an outside one.
    synth.push(index, 0.5f);
    BOOST_TEST(control->getValue(0) == 0.5f);
    synth.push(index, 0.63f);
    BOOST_TEST(control->getValue(0) == 0.76f);
}

BOOST_AUTO_TEST_CASE(a_data_parameter_travels_as_its_pointer_and_a_free_port_sends_nothing)
{
    Synth synth;
    synth.attach();
    auto control = makeControl(&synth.viewMan);
    auto follower = makeControl(&synth.viewMan);
    BOOST_REQUIRE(control->connectParameterPort(0, synth.record(synth.blob)));
    BOOST_REQUIRE(follower->connectParameterPort(0, synth.record(synth.blob)));
    BOOST_TEST(KT_PortValues(*follower).getPortData(0) == synth.audio.data[synth.blob].data());

    char block[16] = "new data";
    control->changeParameterValue(0, block);
    BOOST_TEST(KT_PortValues(*control).getPortData(0) == static_cast<const void*>(block));
    BOOST_TEST(KT_PortValues(*follower).getPortData(0) == static_cast<const void*>(block));

    auto free = makeControl(&synth.viewMan);
    const size_t writes = synth.audio.writes.size();
    const float value = 0.4f;
    free->changeParameterValue(0, &value);
    BOOST_TEST(free->getValue(0) == 0.4f);
    BOOST_TEST(synth.audio.writes.size() == writes);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewControlInfoLine)

BOOST_AUTO_TEST_CASE(a_change_shows_in_the_info_line_through_the_port_formatter)
{
    Synth synth;
    synth.attach();
    auto control = makeControl(&synth.viewMan);
    BOOST_REQUIRE(control->connectParameterPort(0, synth.record(synth.cutoff)));
    HertzText hertz;
    control->getPort(0)->valueToString = &hertz;

    const float value = 100.f;
    control->changeParameterValue(0, &value);
    const KT_InfoLine* line = synth.viewMan.getInfoLine(0);
    BOOST_REQUIRE(line != nullptr);
    BOOST_TEST(std::string(line->label) == "Cutoff");
    BOOST_TEST(std::string(line->text) == "100 Hz");
    BOOST_TEST(line->owner == synth.view.getModuleInfo(synth.filter));
    BOOST_TEST(KT_PortValues(*control).getInfoText() == "Cutoff: 100 Hz");
    char text[8];
    KT_PortValues(*control).formatPortValue(0, text, sizeof(text));
    BOOST_TEST(std::string(text) == "100 Hz");

    // Without a formatter, or while a refresh of every parameter waits, the line stays.
    control->getPort(0)->valueToString = nullptr;
    const float other = 50.f;
    control->changeParameterValue(0, &other);
    BOOST_TEST(std::string(line->text) == "100 Hz");
    BOOST_TEST(KT_PortValues(*control).getInfoText() == "Cutoff: 100 Hz");
    control->getPort(0)->valueToString = &hertz;
    synth.viewMan.requestParameterRefresh();
    control->changeParameterValue(0, &other);
    BOOST_TEST(std::string(line->text) == "100 Hz");
}

BOOST_AUTO_TEST_CASE(value_texts_are_bounded_and_have_a_plain_fallback)
{
    Synth synth;
    synth.attach();
    auto control = makeControl(&synth.viewMan);
    BOOST_REQUIRE(control->connectParameterPort(0, synth.record(synth.cutoff)));
    // A formatter that fills the whole buffer and leaves no terminator.
    class Filler : public KT_ValueToStringObject {
    public:
        Filler()
            : KT_ValueToStringObject("filler")
        {
        }
        void formatValue(
            KT_ViewMan*, const ParameterInfo*, const float*, char* text, size_t size) override
        {
            std::memset(text, 'x', size);
        }
    } filler;
    control->getPort(0)->valueToString = &filler;
    char text[8];
    KT_PortValues(*control).formatPortValue(0, text, sizeof(text));
    BOOST_TEST(std::string(text) == "xxxxxxx");

    // A free port has no text.
    auto free = makeControl(&synth.viewMan);
    char empty[8] = "stale";
    KT_PortValues(*free).formatPortValue(0, empty, sizeof(empty));
    BOOST_TEST(std::string(empty).empty());

    // Without a formatter or an editor to ask for one: the plain number, or a switch's text.
    RigView bare(synth.audio);
    bare.initializeConnections(nullptr);
    KT_ViewControl plain(nullptr, 2);
    plain.connectParameterPort(0, synth.cutoff, bare);
    plain.connectParameterPort(1, synth.mode, bare);
    char number[16];
    KT_PortValues(plain).formatPortValue(0, number, sizeof(number));
    BOOST_TEST(std::string(number) == "64.00");
    KT_PortValues(plain).formatPortValue(1, number, sizeof(number));
    BOOST_TEST(std::string(number) == "BP");
}

BOOST_AUTO_TEST_SUITE_END()

/** Records where it is drawn and which rectangles it asks to redraw. */
class TracingControl : public KT_ViewControl {
public:
    TracingControl(const char* name, const KT_Rect& bounds, std::vector<std::string>* drawn)
        : KT_ViewControl(nullptr, bounds)
        , mDrawn(drawn)
    {
        setName(name);
    }
    void draw(KT_Context& context) override
    {
        if (mDrawn != nullptr)
            mDrawn->push_back(getName());
    }
    void redrawSelf() override
    {
        redrawn.push_back(getBounds());
        KT_ViewControl::redrawSelf();
    }
    std::vector<KT_Rect> redrawn;

private:
    std::vector<std::string>* mDrawn;
};

bool sameRect(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

BOOST_AUTO_TEST_SUITE(ViewControlTree)

BOOST_AUTO_TEST_CASE(a_child_added_relative_moves_with_its_subtree_and_takes_the_parent_state)
{
    auto* parent = new TracingControl("parent", { 100.f, 50.f, 200.f, 200.f }, nullptr);
    std::unique_ptr<KT_ViewControl> owner(parent);
    auto* child = new TracingControl("child", { 10.f, 20.f, 28.f, 28.f }, nullptr);
    auto* grandchild = new TracingControl("grandchild", { 2.f, 3.f, 8.f, 8.f }, nullptr);
    child->addChildControl(grandchild, kEveryLayer, true);
    BOOST_TEST(sameRect(grandchild->getBounds(), { 12.f, 23.f, 8.f, 8.f }));

    parent->setLayerVisible(true, kEveryLayer, false);
    parent->addChildControl(child, 0x2, true);
    BOOST_TEST(sameRect(child->getBounds(), { 110.f, 70.f, 28.f, 28.f }));
    BOOST_TEST(sameRect(grandchild->getBounds(), { 112.f, 73.f, 8.f, 8.f }));
    BOOST_TEST(child->getParentControl() == parent);
    BOOST_TEST(child->getRelativeX() == 10.f);
    BOOST_TEST(child->getRelativeY() == 20.f);
    BOOST_TEST(parent->getRelativeX() == 100.f);
    BOOST_TEST(child->getLayerMask() == 0x2u);
    BOOST_TEST(child->isVisible());
    BOOST_TEST(grandchild->isVisible());

    // A layer reaches the controls that live on it; their subtrees follow on every layer.
    // Hidden everywhere, then shown for layer 1: the child lives on layer 2 and stays hidden,
    // its subtree with it, while the parent shows again.
    parent->setLayerVisible(false, kEveryLayer, false);
    child->setLayerVisible(true, 0x1, false);
    BOOST_TEST(!child->isVisible());
    BOOST_TEST(!grandchild->isVisible());
    parent->setLayerVisible(true, 0x1, false);
    BOOST_TEST(parent->isVisible());
    BOOST_TEST(child->isVisible());
    BOOST_TEST(grandchild->isVisible());
    parent->setLayerVisible(false, kEveryLayer, true);
    BOOST_TEST(!parent->isVisible());
    BOOST_TEST(!grandchild->isVisible());

    // An absolute child keeps its bounds.
    auto* absolute = new TracingControl("absolute", { 5.f, 6.f, 7.f, 8.f }, nullptr);
    parent->addChildControl(absolute, kEveryLayer, false);
    BOOST_TEST(sameRect(absolute->getBounds(), { 5.f, 6.f, 7.f, 8.f }));
    BOOST_TEST(absolute->getRelativeX() == -95.f);
}

BOOST_AUTO_TEST_CASE(moves_carry_the_subtree_and_redraw_the_old_and_new_places)
{
    TracingControl parent("parent", { 0.f, 0.f, 300.f, 300.f }, nullptr);
    auto* first = new TracingControl("first", { 10.f, 10.f, 20.f, 20.f }, nullptr);
    auto* inner = new TracingControl("inner", { 12.f, 12.f, 4.f, 4.f }, nullptr);
    auto* second = new TracingControl("second", { 40.f, 10.f, 20.f, 20.f }, nullptr);
    parent.addChildControl(first, kEveryLayer, false);
    first->addChildControl(inner, kEveryLayer, false);
    parent.addChildControl(second, kEveryLayer, false);

    first->redrawn.clear();
    first->moveBy(5.f, 7.f, false);
    BOOST_TEST(sameRect(first->getBounds(), { 15.f, 17.f, 20.f, 20.f }));
    BOOST_TEST(sameRect(inner->getBounds(), { 17.f, 19.f, 4.f, 4.f }));
    BOOST_TEST(sameRect(second->getBounds(), { 40.f, 10.f, 20.f, 20.f }));
    BOOST_REQUIRE(first->redrawn.size() == 2u);
    BOOST_TEST(sameRect(first->redrawn[0], { 10.f, 10.f, 20.f, 20.f }));
    BOOST_TEST(sameRect(first->redrawn[1], { 15.f, 17.f, 20.f, 20.f }));

    first->moveBy(-5.f, -7.f, true);
    BOOST_TEST(sameRect(first->getBounds(), { 10.f, 10.f, 20.f, 20.f }));
    BOOST_TEST(sameRect(inner->getBounds(), { 12.f, 12.f, 4.f, 4.f }));
    BOOST_TEST(sameRect(second->getBounds(), { 35.f, 3.f, 20.f, 20.f }));

    // Bounds of the control alone: its children stay.
    first->redrawn.clear();
    first->setBounds({ 0.f, 0.f, 50.f, 50.f });
    BOOST_TEST(sameRect(inner->getBounds(), { 12.f, 12.f, 4.f, 4.f }));
    BOOST_REQUIRE(first->redrawn.size() == 2u);
    BOOST_TEST(sameRect(first->redrawn[0], { 10.f, 10.f, 20.f, 20.f }));
    BOOST_TEST(sameRect(first->redrawn[1], { 0.f, 0.f, 50.f, 50.f }));
}

BOOST_AUTO_TEST_CASE(the_tree_draws_in_order_what_is_visible_and_touches_the_area)
{
    std::vector<std::string> drawn;
    TracingControl root("root", { 0.f, 0.f, 100.f, 100.f }, &drawn);
    auto* a = new TracingControl("a-pane", { 0.f, 0.f, 50.f, 50.f }, &drawn);
    // Below its parent, as a name label is.
    auto* label = new TracingControl("a-label", { 10.f, 60.f, 20.f, 10.f }, &drawn);
    auto* b = new TracingControl("b-hidden", { 50.f, 0.f, 50.f, 50.f }, &drawn);
    auto* c = new TracingControl("c-pane", { 50.f, 50.f, 50.f, 50.f }, &drawn);
    root.setLayerVisible(true, kEveryLayer, false);
    root.addChildControl(a, kEveryLayer, false);
    a->addChildControl(label, kEveryLayer, false);
    root.addChildControl(b, 0x2, false);
    root.addChildControl(c, kEveryLayer, false);
    // Layer 2 off: among the children, only b lives on it alone.
    a->setLayerVisible(false, kEveryLayer, true);
    a->setLayerVisible(true, 0x1, true);

    KT_AGG_Context context(4, 4);
    struct Case {
        KT_Rect area;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { { 0.f, 0.f, 100.f, 100.f }, { "root", "a-pane", "a-label", "c-pane" } },
        { { 0.f, 55.f, 40.f, 20.f }, { "root", "a-label" } },
        { { 60.f, 60.f, 5.f, 5.f }, { "root", "c-pane" } },
        { { 200.f, 200.f, 5.f, 5.f }, {} },
    };
    for (const Case& c : cases) {
        drawn.clear();
        root.drawTree(context, c.area, false);
        BOOST_TEST(drawn == c.expected, boost::test_tools::per_element());
    }
    // With its siblings: a-pane's subtree, then the later ones.
    drawn.clear();
    a->drawTree(context, { 0.f, 0.f, 100.f, 100.f }, true);
    const std::vector<std::string> siblings { "a-pane", "a-label", "c-pane" };
    BOOST_TEST(drawn == siblings, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(edit_mode_reaches_the_subtree_and_the_timer_flag_follows)
{
    TracingControl parent("parent", { 0.f, 0.f, 100.f, 100.f }, nullptr);
    auto* child = new TracingControl("child", { 0.f, 0.f, 10.f, 10.f }, nullptr);
    parent.addChildControl(child, kEveryLayer, true);
    BOOST_TEST(parent.isInEditMode());
    parent.setEditFlag(false);
    BOOST_TEST(!parent.isInEditMode());
    BOOST_TEST(!child->isInEditMode());

    BOOST_TEST(!parent.isTimerEnabled());
    parent.enableTimer(true);
    BOOST_TEST(parent.isTimerEnabled());
    parent.enableTimer(false);
    BOOST_TEST(!parent.isTimerEnabled());
    parent.setupSlots(kObjDisplay, 0, nullptr, true);
    BOOST_TEST(parent.isTimerEnabled());
    BOOST_TEST((parent.getObjectFlags() & kObjDisplay) != 0);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace view_control_tests
