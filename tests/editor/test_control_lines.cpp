// The lines a control writes into the skin script and reads back: the CONTROL line with its
// colour, graphic and PARAMETER lines; the prototype, LISTENER and PROPERTY lines; PROPERTY
// reading; names that would not read back; whole trees through the script reader; and cloning.

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_ControlScript.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_View/KT_ScriptLine.h"
#include "tests/editor/ScriptTestKnob.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace control_lines_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kAllLayerBits = 0xFFFFFFFFu;
const int32_t kEveryParameterType[] = { 0, 1, 2, 3, 4, 5 };
// The second port has no name: its PARAMETER line must still read back.
const KT_PortDefinition kKnobPorts[] = {
    { 0, "Knob Value", 6, kEveryParameterType },
    { 1, "", 6, kEveryParameterType },
};
const KT_PortDefinition kKnobListeners[] = { { 0, "Follow", 6, kEveryParameterType } };
const KT_SlotName kKnobColours[] = { "KnobBackground", "KnobText" };
const KT_SlotName kKnobGraphics[] = { "KnobFace" };
const KT_ChoiceName kKnobModes[] = { "off", "soft", "hard", "" };

KT_ViewControl* makeLineKnob(KT_ViewMan* viewMan, const KT_Rect& bounds);
KT_ViewControl* makeLinePane(KT_ViewMan* viewMan, const KT_Rect& bounds);

const KT_ControlTypeInfo& lineKnobType()
{
    static const KT_ControlTypeInfo type
        = KT_makeControlTypeInfo("LineKnob", 30.f, 30.f, 0, makeLineKnob);
    return type;
}

const KT_ControlTypeInfo& linePaneType()
{
    static const KT_ControlTypeInfo type
        = KT_makeControlTypeInfo("LinePane", 200.f, 100.f, 0, makeLinePane);
    return type;
}

const ScriptTest::KnobTables kLineKnobTables { &lineKnobType, &makeLineKnob, kKnobPorts,
    kKnobListeners, 2, kKnobColours, 1, kKnobGraphics, kKnobModes };

/** The script-test knob with one graphic slot. */
class LineKnob : public ScriptTest::Knob {
public:
    LineKnob(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : ScriptTest::Knob(viewMan, bounds, kLineKnobTables)
    {
    }
};

class LinePane : public KT_ViewControl {
public:
    LinePane(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 0, nullptr, false);
        setCreator(makeLinePane);
        mIsContainer = true;
    }
    const KT_ControlTypeInfo* getTypeName() const override { return &linePaneType(); }
};

KT_ViewControl* makeLineKnob(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    return new LineKnob(viewMan, bounds);
}

KT_ViewControl* makeLinePane(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    return new LinePane(viewMan, bounds);
}

/** A graphic that draws nothing. */
class SlotGraphic : public KT_Graphic {
public:
    SlotGraphic(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
    }
    void draw(KT_Context*, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*) override { }
};

/** An editor over two filter modules, with the test's types registered and the colours and the
 *  graphic the knobs use; the root pane "Board" spans it. */
struct LinesEditor {
    LinesEditor()
    {
        filter = audio.addModule("Filt", "Filter");
        cut = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        res = audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.5f);
        mode = audio.add(filter, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 3, 0);
        filter2 = audio.addModule("Filt2", "Filter 2");
        cut2 = audio.add(filter2, "Cut", "Cutoff 2", KT_PARAM_CONTINUOUS, 0, 127, 64);
        second = std::make_unique<RigViewMan>(&view);
        prepare(*second);
        viewMan = std::make_unique<RigViewMan>(&view);
        prepare(*viewMan);
        board = pane(nullptr, "Board", { 0.f, 0.f, 600.f, 400.f });
    }
    ~LinesEditor()
    {
        viewMan->shutdown();
        second->shutdown();
        view.releaseConnections();
    }
    LinesEditor(const LinesEditor&) = delete;
    LinesEditor& operator=(const LinesEditor&) = delete;

    /** Both editors know the same colours, graphic and types, as a skin's lines would make. */
    static void prepare(RigViewMan& editor)
    {
        editor.registerBuiltIns();
        editor.addColour(new KT_NamedColour(&editor, "defaultKnobBackground", 0x203040FFu));
        editor.graphics().add(new SlotGraphic(&editor, "Face"));
        KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
        if (registry->findControlType("LineKnob") == nullptr)
            registry->registerControlType(lineKnobType(), int32_t(sizeof(LineKnob)));
        if (registry->findControlType("LinePane") == nullptr)
            registry->registerControlType(linePaneType(), int32_t(sizeof(LinePane)));
    }

    /** A knob in `parent` (absolute bounds); without a parent the test owns it. */
    LineKnob* knob(KT_ViewControl* parent, const char* name, const KT_Rect& bounds)
    {
        auto* made = new LineKnob(viewMan.get(), bounds);
        made->setName(name);
        if (parent != nullptr)
            parent->addChildControl(made, kAllLayerBits, false);
        return made;
    }
    LinePane* pane(KT_ViewControl* parent, const char* name, const KT_Rect& bounds)
    {
        auto* made = new LinePane(viewMan.get(), bounds);
        made->setName(name);
        if (parent != nullptr)
            parent->addChildControl(made, kAllLayerBits, false);
        else
            viewMan->addControl(made, nullptr);
        return made;
    }
    const ParameterInfo* info(int32_t index) { return view.getParameterInfo(index, false); }
    int32_t boundTo(const KT_ViewControl& control, int32_t port)
    {
        const KT_ParameterPort* p = control.getPort(port);
        return p != nullptr && p->isBound() ? *p->parameter : -1;
    }

    RigAudioMan audio;
    RigView view { audio };
    // Made first so that the view interface's editor is the main one.
    std::unique_ptr<RigViewMan> second;
    std::unique_ptr<RigViewMan> viewMan;
    LinePane* board = nullptr;
    int32_t filter = 0, cut = 0, res = 0, mode = 0, filter2 = 0, cut2 = 0;
};

std::string controlLinesOf(KT_ViewControl& control)
{
    std::string out;
    control.appendControlLines(out);
    return out;
}

std::string propertyLinesOf(KT_ViewControl& control)
{
    std::string out;
    control.appendPropertyLines(out);
    return out;
}

/** The lines of a text that begin with `keyword`. */
std::vector<std::string> linesStarting(const std::string& text, const std::string& keyword)
{
    std::vector<std::string> found;
    for (const std::string& line : ZarnTest::linesOf(text))
        if (line.rfind(keyword, 0) == 0)
            found.push_back(line);
    return found;
}

/** Applies PROPERTY lines to a control as the script reader hands them over. */
void applyPropertyLines(KT_ViewControl& control, const std::string& text)
{
    int32_t position = 0;
    KT_ScriptLine line;
    while (position < int32_t(text.size())) {
        readScriptLine(position, text.data(), int32_t(text.size()), line);
        if (line.token(0) == nullptr || std::strcmp(line.token(0), "PROPERTY") != 0)
            continue;
        const char* name = getScriptAttribute(line, 12, nullptr);
        const char* id = getScriptAttribute(line, 13, nullptr);
        const char* value = getScriptAttribute(line, 14, nullptr);
        BOOST_REQUIRE(name != nullptr && id != nullptr && value != nullptr);
        control.setProperty(name, line.integers[0], value);
    }
}

std::string slotNames(const KT_ViewControl& control)
{
    std::string names;
    for (int32_t n = 0; n < control.getNumColourSlots(); ++n)
        names
            += std::string(
                   control.getSlotColour(n) != nullptr ? control.getSlotColour(n)->getName() : "-")
            + ",";
    for (int32_t n = 0; n < control.getNumGraphicSlots(); ++n)
        names += std::string(
            control.getSlotGraphic(n) != nullptr ? control.getSlotGraphic(n)->getName() : "-");
    return names;
}

} // namespace control_lines_tests

using namespace control_lines_tests;

BOOST_AUTO_TEST_SUITE(ControlLines)

BOOST_AUTO_TEST_CASE(the_control_line_names_type_place_parent_slots_and_parameters)
{
    LinesEditor editor;
    LinePane* rack = editor.pane(editor.board, "Rack", { 100.f, 20.f, 200.f, 100.f });
    LineKnob* knob = editor.knob(rack, "Cutoff", { 120.f, 40.f, 30.f, 28.f });
    // The class's colour slot defaults to the colour "default" + its name.
    BOOST_TEST(slotNames(*knob) == "defaultKnobBackground,-,-");
    knob->setColour(editor.viewMan->findColour("white"), 0);
    BOOST_REQUIRE(knob->connectParameter("Knob Value", "Filt", "Cut", nullptr));

    BOOST_TEST(controlLinesOf(*knob)
        == "\n\nCONTROL type='LineKnob' name='Cutoff' bounds='20.00 20.00 30.00 28.00' "
           "parent='Rack' layerMask='ffffffff'"
           "\nPROPERTY control='Cutoff' name='colours' id='0' value='white'"
           "\nPROPERTY control='Cutoff' name='colours' id='1' value='none'"
           "\nPROPERTY control='Cutoff' name='graphics' id='0' value='none'"
           "\nPARAMETER control='Cutoff' port='Knob Value' module='Filt' parameter='Cut' "
           "valuestring='generic'");

    // The head reads back through the tokenizer.
    const std::string text = controlLinesOf(*knob);
    int32_t position = 0;
    KT_ScriptLine line;
    do
        readScriptLine(position, text.data(), int32_t(text.size()), line);
    while (line.token(0) != nullptr && line.token(0)[0] == '\0' && position < int32_t(text.size()));
    BOOST_TEST(std::string(line.token(0)) == "CONTROL");
    BOOST_TEST(std::string(getScriptAttribute(line, 1, nullptr)) == "Cutoff");
    int32_t numbers = 0;
    getScriptAttribute(line, 2, &numbers);
    BOOST_REQUIRE(numbers == 4);
    BOOST_TEST(line.floats[0] == 20.f);
    BOOST_TEST(line.floats[3] == 28.f);
    BOOST_TEST(std::string(getScriptAttribute(line, 4, nullptr)) == "Rack");
    getScriptAttribute(line, 5, &numbers);
    BOOST_TEST(line.hexValues[0] == 0xFFFFFFFFu);
}

BOOST_AUTO_TEST_CASE(layer_masks_are_hexadecimal_and_a_control_without_parent_names_none)
{
    LinesEditor editor;
    struct Case {
        uint32_t mask;
        const char* written;
    };
    const Case cases[] = {
        { 0xFFFFFFFFu, " layerMask='ffffffff'" },
        { 0x5u, " layerMask='5'" },
        { 0x80000000u, " layerMask='80000000'" },
        { 0u, " layerMask='0'" },
    };
    for (const Case& c : cases) {
        std::unique_ptr<LineKnob> knob(editor.knob(nullptr, "Loose", { 7.f, 9.f, 30.f, 30.f }));
        knob->setLayerMask(c.mask);
        const std::string head = linesStarting(controlLinesOf(*knob), "CONTROL").at(0);
        BOOST_TEST(head
            == std::string("CONTROL type='LineKnob' name='Loose' bounds='7.00 9.00 30.00 30.00'")
                + c.written);
    }
}

BOOST_AUTO_TEST_CASE(parameter_lines_name_the_base_parameter_and_put_empty_values_last)
{
    LinesEditor editor;
    LineKnob* knob = editor.knob(editor.board, "Twin", { 10.f, 10.f, 30.f, 30.f });
    // A cloned module group binds with an offset; the line names its prototype's parameter.
    knob->getPort(0)->parameterOffset = editor.res - editor.cut;
    BOOST_REQUIRE(knob->connectParameterPort(0, editor.info(editor.res)));
    BOOST_REQUIRE(knob->connectParameterPort(1, editor.info(editor.mode)));
    const std::vector<std::string> lines = linesStarting(controlLinesOf(*knob), "PARAMETER");
    BOOST_REQUIRE(lines.size() == 2u);
    BOOST_TEST(lines[0]
        == "PARAMETER control='Twin' port='Knob Value' module='Filt' parameter='Cut' "
           "valuestring='generic'");
    BOOST_TEST(lines[1] == "PARAMETER control='Twin' module='Filt' parameter='Mode' port=''");

    struct Expected {
        int32_t attribute;
        const char* value;
    };
    const Expected expected[] = { { 33, "Twin" }, { 34, "" }, { 35, "Filt" }, { 36, "Mode" } };
    int32_t position = 0;
    KT_ScriptLine line;
    readScriptLine(position, lines[1].data(), int32_t(lines[1].size()), line);
    for (const Expected& e : expected) {
        const char* read = getScriptAttribute(line, e.attribute, nullptr);
        BOOST_REQUIRE(read != nullptr);
        BOOST_TEST(std::string(read) == e.value, "attribute " << e.attribute);
    }
    BOOST_TEST((getScriptAttribute(line, 37, nullptr) == nullptr));
}

BOOST_AUTO_TEST_CASE(colour_and_graphic_property_lines_fill_and_empty_the_slots)
{
    LinesEditor editor;
    LineKnob* knob = editor.knob(editor.board, "Slots", { 10.f, 10.f, 30.f, 30.f });
    auto* face = dynamic_cast<SlotGraphic*>(editor.viewMan->findGraphic("Face"));
    BOOST_REQUIRE(face != nullptr);
    struct Step {
        const char* name;
        int32_t id;
        const char* value;
        const char* slots;
        int32_t faceUses;
    };
    const Step steps[] = {
        { "colours", 1, "white", "defaultKnobBackground,white,-", 0 },
        { "colours", 0, "none", "-,white,-", 0 },
        { "colours", 1, "nosuchcolour", "-,-,-", 0 },
        { "colours", 0, "black", "black,-,-", 0 },
        { "colours", 2, "white", "black,-,-", 0 },
        { "colours", -1, "white", "black,-,-", 0 },
        { "graphics", 0, "Face", "black,-,Face", 1 },
        { "graphics", 1, "Face", "black,-,Face", 1 },
        { "graphics", 0, "none", "black,-,-", 1 },
        { "graphics", 0, "Face", "black,-,Face", 2 },
        { "graphics", 0, "Missing", "black,-,-", 2 },
    };
    for (const Step& step : steps) {
        knob->setProperty(step.name, step.id, step.value);
        BOOST_TEST_CONTEXT(step.name << " " << step.id << " " << step.value)
        {
            BOOST_TEST(slotNames(*knob) == step.slots);
            BOOST_TEST(face->getUseCount() == step.faceUses);
            BOOST_TEST(knob->applied.empty());
        }
    }
    {
        ZarnTest::LogCountScope counts;
        ZarnTest::LogCapture log;
        knob->setColour(editor.viewMan->findColour("white"), 2);
        BOOST_TEST(log.contains("Error! Index out of bounds in KT_ViewControl::setColour"));
        BOOST_TEST(slotNames(*knob) == "black,-,-");
    }
    // What is written reads back into another knob's slots.
    knob->setProperty("graphics", 0, "Face");
    std::unique_ptr<LineKnob> other(editor.knob(nullptr, "Other", { 0.f, 0.f, 30.f, 30.f }));
    applyPropertyLines(*other, controlLinesOf(*knob));
    BOOST_TEST(slotNames(*other) == "black,-,Face");
}

BOOST_AUTO_TEST_CASE(properties_are_written_when_they_differ_from_a_new_control)
{
    LinesEditor editor;
    const std::string caption = "\nPROPERTY control='P' name='caption' id='0' value='Cut'";
    struct Case {
        const char* what;
        std::function<void(LineKnob&)> change;
        std::string expected;
    };
    const Case cases[] = {
        { "nothing", [](LineKnob&) {}, caption },
        { "fine float", [](LineKnob& k) { k.sensitivity = 0.123f; },
            "\nPROPERTY control='P' name='sensitivity' id='0' value='0.12300'" + caption },
        { "float as made", [](LineKnob& k) { k.sensitivity = 0.5f; }, caption },
        { "coarse float", [](LineKnob& k) { k.angle = -12.5f; },
            "\nPROPERTY control='P' name='angle' id='0' value='-12.50'" + caption },
        { "choice", [](LineKnob& k) { k.mode = 2; },
            "\nPROPERTY control='P' name='mode' id='0' value='hard'" + caption },
        { "number outside the choices", [](LineKnob& k) { k.mode = 7; },
            "\nPROPERTY control='P' name='mode' id='0' value='7'" + caption },
        { "integer", [](LineKnob& k) { k.steps = 9; },
            "\nPROPERTY control='P' name='steps' id='0' value='9'" + caption },
        { "bool made true", [](LineKnob& k) { k.inverted = false; },
            caption + "\nPROPERTY control='P' name='inverted' id='0' value='NO'" },
        // The descriptor's default (0) is not what the constructor sets (0.75).
        { "float at its default", [](LineKnob& k) { k.depth = 0.f; },
            caption + "\nPROPERTY control='P' name='depth' id='0' value='0.00'" },
        { "float as made, off its default", [](LineKnob& k) { k.depth = 0.75f; }, caption },
        { "text that would not read back", [](LineKnob& k) { std::strcpy(k.caption, "it's"); },
            "" },
    };
    for (const Case& c : cases) {
        std::unique_ptr<LineKnob> knob(editor.knob(nullptr, "P", { 0.f, 0.f, 30.f, 30.f }));
        c.change(*knob);
        BOOST_TEST(propertyLinesOf(*knob) == c.expected, c.what);
    }
    // Writing made no object number disappear.
    const int32_t next = editor.viewMan->peekNextObjectId();
    std::unique_ptr<LineKnob> knob(editor.knob(nullptr, "Q", { 0.f, 0.f, 30.f, 30.f }));
    propertyLinesOf(*knob);
    BOOST_TEST(editor.viewMan->peekNextObjectId() == next + 1);
}

BOOST_AUTO_TEST_CASE(property_lines_read_back_into_the_same_values)
{
    LinesEditor editor;
    std::unique_ptr<LineKnob> written(editor.knob(nullptr, "Trip", { 0.f, 0.f, 30.f, 30.f }));
    written->sensitivity = 0.123f;
    written->angle = 45.f;
    written->mode = 0;
    written->steps = 0;
    std::strcpy(written->caption, "Lo pass");
    written->inverted = false;
    written->depth = 0.f;
    const std::string lines = propertyLinesOf(*written);

    std::unique_ptr<LineKnob> read(editor.knob(nullptr, "Trip", { 0.f, 0.f, 30.f, 30.f }));
    applyPropertyLines(*read, lines);
    BOOST_TEST(read->sensitivity == 0.123f);
    BOOST_TEST(read->angle == 45.f);
    BOOST_TEST(read->mode == 0);
    BOOST_TEST(read->steps == 0);
    BOOST_TEST(std::string(read->caption) == "Lo pass");
    BOOST_TEST(!read->inverted);
    BOOST_TEST(read->depth == 0.f);
    BOOST_TEST(propertyLinesOf(*read) == lines);
}

BOOST_AUTO_TEST_CASE(reading_a_property_sets_its_value_and_tells_what_was_left)
{
    LinesEditor editor;
    struct Case {
        const char* name;
        const char* value;
        int32_t mode;
        int32_t steps;
        bool applied;
    };
    const Case cases[] = {
        { "mode", "hard", 2, 4, false },
        { "mode", "off", 0, 4, false },
        { "mode", "7", 7, 4, false },
        // Neither a choice nor a number: -1, outside [0, 10], so the default.
        { "mode", "abc", 1, 4, false },
        { "mode", "11", 1, 4, false },
        { "steps", "12", 1, 12, false },
        { "inverted", "YES", 1, 4, false },
        { "sensitivity", "0.3", 1, 4, true },
        { "caption", "Hi", 1, 4, true },
        { "nothing", "1", 1, 4, true },
    };
    for (const Case& c : cases) {
        std::unique_ptr<LineKnob> knob(editor.knob(nullptr, "R", { 0.f, 0.f, 30.f, 30.f }));
        knob->mode = 5;
        knob->setProperty(c.name, 0, c.value);
        BOOST_TEST_CONTEXT(c.name << "='" << c.value << "'")
        {
            if (std::strcmp(c.name, "mode") == 0)
                BOOST_TEST(knob->mode == c.mode);
            BOOST_TEST(knob->steps == c.steps);
            BOOST_TEST(knob->applied.size() == (c.applied ? 1u : 0u));
            if (c.applied)
                BOOST_TEST(knob->applied[0] == c.name);
        }
    }
    std::unique_ptr<LineKnob> knob(editor.knob(nullptr, "S", { 0.f, 0.f, 30.f, 30.f }));
    knob->setProperty("inverted", 0, "yes");
    BOOST_TEST(!knob->inverted);
    knob->setProperty("sensitivity", 0, "0.25");
    BOOST_TEST(knob->sensitivity == 0.25f);
}

BOOST_AUTO_TEST_CASE(a_prototype_line_takes_effect_in_edit_mode_only)
{
    LinesEditor editor;
    LineKnob* model = editor.knob(editor.board, "Model", { 10.f, 10.f, 30.f, 30.f });
    struct Case {
        bool editMode;
        const char* value;
        bool follows;
    };
    const Case cases[] = {
        { true, "Model", true },
        { false, "Model", false },
        { true, "Nobody", false },
        { true, "Mo", false },
        { true, "", false },
    };
    for (const Case& c : cases) {
        LineKnob* knob = editor.knob(editor.board, "Copy", { 50.f, 10.f, 30.f, 30.f });
        knob->setEditFlag(c.editMode);
        knob->setProperty("prototype", 0, c.value);
        BOOST_TEST_CONTEXT((c.editMode ? "edit mode, " : "play mode, ") << "'" << c.value << "'")
        {
            BOOST_TEST((KT_ControlLinks(*knob).getPrototype() == model) == c.follows);
            BOOST_TEST(knob->applied.size() == (c.follows ? 0u : 1u));
            if (c.follows)
                BOOST_TEST(propertyLinesOf(*knob).rfind(
                               "\nPROPERTY control='Copy' name='prototype' id='0' value='Model'", 0)
                    == 0u);
        }
        knob->unlink();
        delete knob;
    }
}

BOOST_AUTO_TEST_CASE(listener_and_prototype_links_are_written_and_let_go_with_their_control)
{
    LinesEditor editor;
    LineKnob* source = editor.knob(editor.board, "Source", { 10.f, 10.f, 30.f, 30.f });
    LineKnob* middle = editor.knob(editor.board, "Middle", { 50.f, 10.f, 30.f, 30.f });
    LineKnob* follower = editor.knob(editor.board, "Follower", { 90.f, 10.f, 30.f, 30.f });
    KT_ControlLinks(*middle).setPrototype(source);
    KT_ControlLinks(*follower).setPrototype(middle);
    BOOST_TEST(KT_ControlLinks(*follower).findListenerPort("Follow") == 0);
    BOOST_TEST(KT_ControlLinks(*follower).findListenerPort("Knob Value") == -1);
    KT_ControlLinks(*follower).setListener(0, KT_PortValues(*middle).findPort("Knob Value"));
    BOOST_TEST(middle->getPort(0)->listenerCount == 1);
    BOOST_TEST(propertyLinesOf(*follower)
        == "\nPROPERTY control='Follower' name='prototype' id='0' value='Middle'"
           "\nLISTENER control='Follower' port='Follow' listento='Middle' extport='Knob Value'"
           "\nPROPERTY control='Follower' name='caption' id='0' value='Cut'");
    KT_ControlLinks(*follower).setListener(0, source->getPort(1));
    BOOST_TEST(middle->getPort(0)->listenerCount == 0);
    BOOST_TEST(source->getPort(1)->listenerCount == 1);
    BOOST_TEST(linesStarting(propertyLinesOf(*follower), "LISTENER").at(0)
        == "LISTENER control='Follower' port='Follow' listento='Source' extport=''");

    // The middle control goes: its follower takes its prototype.
    KT_ControlLinks(*follower).setListener(0, middle->getPort(0));
    middle->unlink();
    delete middle;
    BOOST_TEST(KT_ControlLinks(*follower).getPrototype() == source);
    BOOST_TEST(KT_ControlLinks(*follower).getListenerLink(0) == nullptr);
    BOOST_TEST(linesStarting(propertyLinesOf(*follower), "LISTENER").empty());
    source->unlink();
    delete source;
    BOOST_TEST(KT_ControlLinks(*follower).getPrototype() == nullptr);
}

BOOST_AUTO_TEST_CASE(names_that_would_not_read_back_are_refused)
{
    ZarnTest::LogCountScope counts;
    LinesEditor editor;
    std::unique_ptr<LineKnob> knob(editor.knob(nullptr, "Kept", { 0.f, 0.f, 30.f, 30.f }));
    for (const char* refused : { "it's", "a=b", "x//y", "x/*y", "tab\there", "two\nlines", "" }) {
        ZarnTest::LogCapture log;
        knob->setName(refused);
        BOOST_TEST(std::string(knob->getName()) == "Kept");
        BOOST_TEST(log.contains("KT_ViewControl::setName:"));
    }
    knob->setName(nullptr);
    BOOST_TEST(std::string(knob->getName()) == "Kept");
    for (const char* taken : { "Filter 1 Cutoff", "a/b", "x*y", "100%" }) {
        knob->setName(taken);
        BOOST_TEST(std::string(knob->getName()) == taken);
    }
    // A text property refuses the same, so the writer never meets it.
    knob->setProperty("caption", 0, "don't");
    BOOST_TEST(std::string(knob->caption) == "Cut");
    knob->setProperty("caption", 0, "do");
    BOOST_TEST(std::string(knob->caption) == "do");
}

BOOST_AUTO_TEST_CASE(trees_skip_immutable_controls_and_mark_disposed_and_untyped_ones)
{
    LinesEditor editor;
    LinePane* rack = editor.pane(editor.board, "Rack", { 10.f, 10.f, 200.f, 100.f });
    editor.knob(rack, "Cutoff", { 20.f, 20.f, 30.f, 30.f });
    LinePane* system = editor.pane(editor.board, "System", { 300.f, 10.f, 200.f, 100.f });
    editor.knob(system, "Hidden", { 310.f, 20.f, 30.f, 30.f });
    system->setObjectFlags(false, true, false);
    LineKnob* gone = editor.knob(editor.board, "Gone", { 10.f, 200.f, 30.f, 30.f });
    gone->setControlFlags(gone->getControlFlags() | kCtlDisposed);
    auto* plain = new KT_ViewControl(editor.viewMan.get(), KT_Rect { 0.f, 300.f, 10.f, 10.f });
    plain->setName("Plain");
    editor.board->addChildControl(plain, kAllLayerBits, false);

    std::string lines;
    const std::string console = ZarnTest::captureStdout([&] {
        KT_ControlScript(*editor.board).appendControlLinesTree(lines);
        std::fflush(stdout);
    });
    std::vector<std::string> names;
    for (const std::string& line : linesStarting(lines, "CONTROL"))
        names.push_back(
            line.substr(line.find("name='") + 6, line.find("' bounds") - line.find("name='") - 6));
    BOOST_TEST(names == (std::vector<std::string> { "Board", "Rack", "Cutoff", "Gone" }),
        boost::test_tools::per_element());
    BOOST_TEST(console.find("Gone OUTPUTTING DESPITE DISPOSEFLAG!!!!\n") != std::string::npos);
    BOOST_TEST(console.find("\n# unspecified control Plain") != std::string::npos);
    BOOST_TEST(lines.find("Plain") == std::string::npos);

    // The property lines of the same tree name the same controls.
    std::string properties;
    KT_ControlScript(*editor.board).appendPropertyLinesTree(properties);
    BOOST_TEST(properties.find("control='Cutoff'") != std::string::npos);
    BOOST_TEST(properties.find("control='Hidden'") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_write_messages_reach_controls_in_edit_mode_only)
{
    LinesEditor editor;
    editor.knob(editor.board, "Editing", { 10.f, 10.f, 30.f, 30.f });
    LineKnob* playing = editor.knob(editor.board, "Playing", { 50.f, 10.f, 30.f, 30.f });
    playing->setEditFlag(false);
    LineKnob* gone = editor.knob(editor.board, "Gone", { 90.f, 10.f, 30.f, 30.f });
    gone->setControlFlags(gone->getControlFlags() | kCtlDisposed);
    for (const int32_t code : { int32_t(kMsgWriteControlLines), int32_t(kMsgWriteProperties) }) {
        FILE* file = std::tmpfile();
        BOOST_REQUIRE(file != nullptr);
        editor.viewMan->getObjectHost()->broadcast(nullptr, kObjControl, code, 0, file);
        std::string text(size_t(std::ftell(file)), '\0');
        std::rewind(file);
        BOOST_REQUIRE(std::fread(text.data(), 1, text.size(), file) == text.size());
        std::fclose(file);
        BOOST_TEST_CONTEXT("message " << code)
        {
            BOOST_TEST(text.find("'Editing'") != std::string::npos);
            BOOST_TEST(text.find("'Playing'") == std::string::npos);
            BOOST_TEST(text.find("'Gone'") == std::string::npos);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_written_tree_reads_back_and_writes_the_same_lines)
{
    LinesEditor editor;
    LinePane* rack = editor.pane(editor.board, "Rack", { 100.f, 20.f, 200.f, 100.f });
    rack->setLayerMask(0x3);
    LineKnob* cutoff = editor.knob(rack, "Cutoff", { 120.f, 40.f, 30.f, 30.f });
    cutoff->setColour(editor.viewMan->findColour("white"), 1);
    cutoff->setProperty("graphics", 0, "Face");
    BOOST_REQUIRE(cutoff->connectParameter("Knob Value", "Filt", "Cut", nullptr));
    cutoff->sensitivity = 0.125f;
    cutoff->inverted = false;
    cutoff->depth = 0.f;
    std::strcpy(cutoff->caption, "Cut off");
    LineKnob* twin = editor.knob(rack, "Twin", { 160.f, 40.f, 30.f, 30.f });
    KT_ControlLinks(*twin).setPrototype(cutoff);
    KT_ControlLinks(*twin).setListener(0, cutoff->getPort(0));
    twin->mode = 2;
    BOOST_REQUIRE(twin->connectParameterPort(1, editor.info(editor.mode)));

    std::string written;
    KT_ControlScript(*editor.board).appendControlLinesTree(written);
    KT_ControlScript(*editor.board).appendPropertyLinesTree(written);

    RigViewMan& second = *editor.second;
    second.skin().parseSetupScript(written.data(), int32_t(written.size()), true);
    KT_ViewControl* root = second.getRootControl();
    BOOST_REQUIRE(root != nullptr);
    std::string rewritten;
    KT_ControlScript(*root).appendControlLinesTree(rewritten);
    KT_ControlScript(*root).appendPropertyLinesTree(rewritten);
    BOOST_TEST(rewritten == written);
}

BOOST_AUTO_TEST_CASE(a_clone_copies_place_slots_flags_properties_and_children)
{
    LinesEditor editor;
    LinePane* rack = editor.pane(editor.board, "Rack", { 100.f, 20.f, 200.f, 100.f });
    const char* captions[] = { "A", "B", "C" };
    std::vector<LineKnob*> knobs;
    for (int i = 0; i < 3; ++i) {
        knobs.push_back(
            editor.knob(rack, captions[i], { 110.f + 40.f * float(i), 30.f, 30.f, 30.f }));
        std::strcpy(knobs.back()->caption, captions[i]);
    }
    LineKnob* first = knobs[0];
    first->setColour(editor.viewMan->findColour("white"), 1);
    first->setProperty("graphics", 0, "Face");
    first->sensitivity = 0.2f;
    first->mode = 3;
    first->inverted = false;
    first->setText("label text");
    const auto* face = editor.viewMan->findGraphic("Face");
    rack->setControlFlags(rack->getControlFlags() | kCtlSelected | kCtlLocked);

    KT_ViewControl* copy = rack->clone(false, nullptr, 10.f, 0.f);
    BOOST_REQUIRE(copy != nullptr);
    BOOST_TEST(copy->getParentControl() == editor.board);
    BOOST_TEST(copy->getRelativeX() == 110.f);
    BOOST_TEST(copy->getRelativeY() == 20.f);
    BOOST_TEST(KT_ControlLinks(*copy).getPrototype() == rack);
    BOOST_TEST(
        (copy->getControlFlags() & (kCtlSelected | kCtlLocked)) == (kCtlSelected | kCtlLocked));
    BOOST_TEST((rack->getControlFlags() & kCtlSelected) == 0u);
    BOOST_TEST(copy->isVisible() == rack->isVisible());

    BOOST_REQUIRE(copy->countChildren() == 3);
    int i = 0;
    for (KT_Tree* node = copy->getFirstChild(); node != nullptr;
         node = node->getNextSibling(), ++i) {
        auto* knob = dynamic_cast<LineKnob*>(node);
        BOOST_REQUIRE(knob != nullptr);
        BOOST_TEST(std::string(knob->caption) == captions[i]);
        BOOST_TEST(KT_ControlLinks(*knob).getPrototype() == knobs[size_t(i)]);
        BOOST_TEST(knob->getRelativeX() == knobs[size_t(i)]->getRelativeX());
        BOOST_TEST(knob->getRelativeY() == knobs[size_t(i)]->getRelativeY());
    }
    auto* copiedFirst = dynamic_cast<LineKnob*>(copy->getFirstChild());
    BOOST_TEST(slotNames(*copiedFirst) == "defaultKnobBackground,white,Face");
    BOOST_TEST(face->getUseCount() == 2);
    BOOST_TEST(copiedFirst->sensitivity == 0.2f);
    BOOST_TEST(copiedFirst->mode == 3);
    BOOST_TEST(!copiedFirst->inverted);
    BOOST_TEST(copiedFirst->getText() == "label text");
    // The copy's lines differ from the source's only by the names.
    BOOST_TEST(linesStarting(propertyLinesOf(*copiedFirst), "PROPERTY control").size()
        == linesStarting(propertyLinesOf(*first), "PROPERTY control").size() + 1);

    // With siblings: the first knob and the two after it, into another pane.
    LinePane* shelf = editor.pane(editor.board, "Shelf", { 100.f, 200.f, 200.f, 100.f });
    KT_ViewControl* row = first->clone(true, shelf, 0.f, 0.f);
    BOOST_REQUIRE(row != nullptr);
    BOOST_REQUIRE(shelf->countChildren() == 3);
    BOOST_TEST(shelf->getFirstChild() == row);
    BOOST_TEST(row->getRelativeX() == 10.f);
    BOOST_TEST(
        std::string(dynamic_cast<LineKnob*>(shelf->getFirstChild()->getNextSibling())->caption)
        == "B");
    BOOST_TEST(rack->countChildren() == 3);
}

BOOST_AUTO_TEST_CASE(a_clone_binds_its_ports_by_the_clone_settings)
{
    LinesEditor editor;
    LineKnob* knob = editor.knob(editor.board, "Bound", { 10.f, 10.f, 30.f, 30.f });
    BOOST_REQUIRE(knob->connectParameterPort(0, editor.info(editor.cut)));
    struct Case {
        bool keep;
        int32_t mode;
        int32_t bound;
    };
    const Case cases[] = {
        { true, 0, editor.cut },
        { true, 3, editor.cut },
        { false, 0, -1 },
        { false, 1, editor.res },
        { false, 2, editor.mode },
        { false, 17, editor.cut2 },
    };
    for (const Case& c : cases) {
        editor.viewMan->setCloneKeepsParameters(c.keep);
        editor.viewMan->setCloneMode(c.mode);
        KT_ViewControl* copy = knob->clone(false, nullptr, 0.f, 40.f);
        BOOST_REQUIRE(copy != nullptr);
        BOOST_TEST(editor.boundTo(*copy, 0) == c.bound, "keep " << c.keep << ", mode " << c.mode);
        BOOST_TEST(editor.boundTo(*copy, 1) == -1);
    }

    KT_ViewControl plain(editor.viewMan.get(), KT_Rect { 0.f, 0.f, 10.f, 10.f });
    BOOST_CHECK_EXCEPTION(plain.clone(false, nullptr, 0.f, 0.f), const char*,
        ZarnTest::failsWith("Assert failed at KT_ViewControl line 3176: \"creator != NULL\""));
}

BOOST_AUTO_TEST_SUITE_END()
