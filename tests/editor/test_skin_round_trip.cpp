// The whole skin written and read again: a skin holding every kind of line the built classes
// write (skin defaults, plain, placed and gradient colours, a colour of RGBA 0, drawn and image
// graphics with a film strip, nested controls with colour and graphic slots, PARAMETER lines with
// an unnamed port and a formatter, a prototype, a listener and properties of every kind) is read,
// saved, read into a fresh editor and saved again: the two files are the same, byte for byte,
// and the second editor holds what the first one did.

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ScriptTestKnob.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace skin_round_trip_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

const int32_t kSkinRTAnyType[] = { 0, 1, 2, 3, 4, 5 };
// The second port has no name: its PARAMETER line must still read back.
const KT_PortDefinition kSkinRTKnobPorts[] = {
    { 0, "Value", 6, kSkinRTAnyType },
    { 1, "", 6, kSkinRTAnyType },
};
const KT_PortDefinition kSkinRTKnobListeners[] = { { 0, "Follow", 6, kSkinRTAnyType } };
const KT_SlotName kSkinRTKnobColours[] = { "KnobFace", "KnobText" };
const KT_SlotName kSkinRTKnobGraphics[] = { "KnobStrip", "KnobShape" };
const KT_SlotName kSkinRTPanelColours[] = { "PanelBack" };
const KT_SlotName kSkinRTPanelGraphics[] = { "PanelFace" };
const KT_ChoiceName kSkinRTModes[] = { "off", "soft", "hard", "" };
const KT_ChoiceName kSkinRTStyles[] = { "flat", "raised", "sunken", "" };

KT_ViewControl* SkinRT_makeKnob(KT_ViewMan* viewMan, const KT_Rect& bounds);
KT_ViewControl* SkinRT_makePanel(KT_ViewMan* viewMan, const KT_Rect& bounds);

const KT_ControlTypeInfo& SkinRT_knobType()
{
    static const KT_ControlTypeInfo type
        = KT_makeControlTypeInfo("SkinRTKnob", 40.f, 40.f, 0, SkinRT_makeKnob);
    return type;
}

const KT_ControlTypeInfo& SkinRT_panelType()
{
    static const KT_ControlTypeInfo type
        = KT_makeControlTypeInfo("SkinRTPanel", 200.f, 100.f, 0, SkinRT_makePanel);
    return type;
}

const ScriptTest::KnobTables kSkinRTKnobTables { &SkinRT_knobType, &SkinRT_makeKnob,
    kSkinRTKnobPorts, kSkinRTKnobListeners, 2, kSkinRTKnobColours, 2, kSkinRTKnobGraphics,
    kSkinRTModes };

/** The script-test knob with two graphic slots. */
class SkinRT_Knob : public ScriptTest::Knob {
public:
    SkinRT_Knob(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : ScriptTest::Knob(viewMan, bounds, kSkinRTKnobTables)
    {
    }
};

/** A container with a colour and a graphic slot, a title and a corner radius. */
class SkinRT_Panel : public KT_ViewControl {
public:
    SkinRT_Panel(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(
            0, 0, nullptr, 0, nullptr, 1, kSkinRTPanelColours, 1, kSkinRTPanelGraphics, false);
        setCreator(SkinRT_makePanel);
        mIsContainer = true;
    }
    const KT_ControlTypeInfo* getTypeName() const override { return &SkinRT_panelType(); }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        array[0] = KT_PropertyDescriptor::makeText("title", title, sizeof title);
        array[1] = KT_PropertyDescriptor::makeFloat("corner", &corner, 0.f, 50.f, 4.f, 1.f);
        return 2;
    }

    char title[32] = "";
    float corner = 4.f;
};

KT_ViewControl* SkinRT_makeKnob(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    return new SkinRT_Knob(viewMan, bounds);
}

KT_ViewControl* SkinRT_makePanel(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    return new SkinRT_Panel(viewMan, bounds);
}

/** A drawn graphic of a type of its own with a property of each kind. */
class SkinRT_Shape : public KT_Graphic {
public:
    SkinRT_Shape(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
    }
    const char* getTypeName() const override { return "rtshape"; }
    void draw(KT_Context*, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*) override { }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        using D = KT_PropertyDescriptor;
        array[0] = D::makeFloat("fine", &fine, 0.f, 1.f, 0.f, 0.001f);
        array[1] = D::makeInt("style", &style, 0.f, 2.f, 1.f, kSkinRTStyles);
        array[2] = D::makeBool("shadow", &shadow, 1.f);
        return 3;
    }

    float fine = 0.f;
    int32_t style = 1;
    bool shadow = true;
};

/**
 * Every kind of line the built classes write. The graphics of the GRAPHIC lines exist before
 * (the image folders and the shape lines make them); the lines give them their settings.
 */
constexpr const char* kSkinRTFixture = R"(
DEFAULT type='SkinRTKnob' property='mode' id='0' value='soft'

DEFAULT type='SkinRTKnob' property='ring' id='1' value='wide'

COLOUR name='RT text' rgba='eeeeeeff'
COLOUR name='RT placed' rgba='102030ff' location='0.250000'
COLOUR name='RT ramp' rgba='ff7f00ff'
COL_ELEMENT name='RT ramp middle' parent='RT ramp' rgba='80402010' location='0.400000'
COL_ELEMENT name='RT ramp end' parent='RT ramp' rgba='ffffffff' location='1.000000'
COLOUR name='WireC1' rgba='123456ff'

GRAPHIC name='RT dial' path='0' type='rtshape'
GR_PROPERTY graphic='RT dial' name='height' id='0' value='64.00'
GR_PROPERTY graphic='RT dial' name='fine' id='0' value='0.01250'
GR_PROPERTY graphic='RT dial' name='style' id='0' value='sunken'
GR_PROPERTY graphic='RT dial' name='shadow' id='0' value='NO'
GRAPHIC name='panel' path='0' type='png' filename='panel.png'
GR_PROPERTY graphic='panel' name='scalable' id='0' value='no'
GRAPHIC name='knob_rot270' path='0' type='multi'

CONTROL type='SkinRTPanel' name='RTBoard' bounds='20 30 400 300' parent='root' layerMask='3'
PROPERTY control='RTBoard' name='colours' id='0' value='RT ramp'
PROPERTY control='RTBoard' name='graphics' id='0' value='panel'
CONTROL type='SkinRTKnob' name='RTCut' bounds='10 10 40 40' parent='RTBoard'
PROPERTY control='RTCut' name='colours' id='0' value='RT text'
PROPERTY control='RTCut' name='colours' id='1' value='none'
PROPERTY control='RTCut' name='graphics' id='0' value='knob_rot270'
PROPERTY control='RTCut' name='graphics' id='1' value='RT dial'
PARAMETER control='RTCut' port='Value' module='VCF' parameter='Cut' valuestring='hertz'
PARAMETER control='RTCut' module='VCF' parameter='Res' port=''
CONTROL type='SkinRTKnob' name='RTRes' bounds='60 10 40 40' parent='RTBoard'
PARAMETER control='RTRes' port='Value' module='VCF' parameter='Res'
CONTROL type='SkinRTPanel' name='RTInner' bounds='10 100 200 100' parent='RTBoard'
CONTROL type='Pane' name='RTPlainPane' bounds='5 5 100 50' parent='RTInner'
CONTROL type='SkinRTKnob' name='RTDeep' bounds='5 5 20 20' parent='RTPlainPane'
CONTROL type='SkinRTKnob' name='RTSide' bounds='450 40 40 40' parent='root' layerMask='ff00'

PROPERTY control='RTRes' name='prototype' id='0' value='RTCut'
LISTENER control='RTRes' port='Follow' listento='RTCut' extport='Value'
PROPERTY control='RTCut' name='sensitivity' id='0' value='0.8'
PROPERTY control='RTCut' name='angle' id='0' value='-135'
PROPERTY control='RTCut' name='mode' id='0' value='hard'
PROPERTY control='RTCut' name='steps' id='0' value='7'
PROPERTY control='RTCut' name='caption' id='0' value='Cutoff'
PROPERTY control='RTCut' name='inverted' id='0' value='NO'
PROPERTY control='RTCut' name='depth' id='0' value='0'
PROPERTY control='RTBoard' name='title' id='0' value='Filter board'
PROPERTY control='RTBoard' name='corner' id='0' value='12'
PROPERTY control='RTDeep' name='caption' id='0' value=''
)";

/** An instrument with a filter and an editor that knows the test's types, images and shape, as
 *  the image folders and the registry give them to every editor; the root pane is empty. */
struct SkinRT_Editor {
    SkinRT_Editor()
    {
        filter = audio.addModule("VCF", "Filter");
        cut = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 20, 20000, 1000);
        res = audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.25f);
        viewMan = std::make_unique<RigViewMan>(&view);
        KT_PluginInfo info;
        std::strncpy(info.productName, "SkinRoundTrip", sizeof info.productName - 1);
        viewMan->setPluginInfo(info);
        viewMan->registerBuiltIns();
        KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
        if (registry->findControlType("SkinRTKnob") == nullptr)
            registry->registerControlType(SkinRT_knobType(), int32_t(sizeof(SkinRT_Knob)));
        if (registry->findControlType("SkinRTPanel") == nullptr)
            registry->registerControlType(SkinRT_panelType(), int32_t(sizeof(SkinRT_Panel)));
        viewMan->graphics().add(new SkinRT_Shape(viewMan.get(), "RT dial"));
        viewMan->graphics().add(new KT_PngGraphic(viewMan.get(), "panel.png", 0));
        auto* strip = new KT_MultiFrameGraphic(viewMan.get(), 0);
        strip->setName("knob_rot270");
        for (const char* frame : { "knob_rot270_01.png", "knob_rot270_00.png" })
            strip->addChild(new KT_PngGraphic(viewMan.get(), frame, 0));
        viewMan->graphics().add(strip);
        viewMan->graphics().add(new KT_PngGraphic(viewMan.get(), "unused.png", 0));
        viewMan->graphics().add(new SkinRT_Shape(viewMan.get(), "RT system shape"));
        viewMan->findGraphic("RT system shape")->setObjectFlags(false, true, false);
        viewMan->clearControls();
    }
    ~SkinRT_Editor()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    SkinRT_Editor(const SkinRT_Editor&) = delete;
    SkinRT_Editor& operator=(const SkinRT_Editor&) = delete;

    template <typename T> T* find(const char* name) const
    {
        auto* found = dynamic_cast<T*>(findControlByName(viewMan->getRootControl(), name));
        BOOST_REQUIRE_MESSAGE(found != nullptr, name);
        return found;
    }

    RigAudioMan audio;
    RigView view { audio };
    std::unique_ptr<RigViewMan> viewMan;
    int32_t filter = 0, cut = 0, res = 0;
};

BOOST_AUTO_TEST_SUITE(SkinRoundTrip)

BOOST_AUTO_TEST_CASE(a_saved_skin_reads_back_and_saves_the_same)
{
    ZarnTest::LogCountScope counts;
    const std::string folder = ZarnTest::home() + "/skin-round-trip/";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "SkinRoundTrip.txt";

    std::string first;
    {
        SkinRT_Editor editor;
        editor.viewMan->skin().parseScriptText(kSkinRTFixture, 1, nullptr);
        // A colour that packs to 0 comes from the colour tools, never from a line.
        editor.viewMan->addColour(new KT_NamedColour(editor.viewMan.get(), "RT clear", 0u));
        editor.viewMan->skin().setCurrentScriptPath(path.c_str());
        BOOST_REQUIRE(editor.viewMan->skin().saveSetupWithResources());
        first = ZarnTest::readFile(path);
        BOOST_TEST(first == editor.viewMan->skin().writeSetupWithResources());
    }

    // What the first save holds: each kind of line, the sections in order.
    const char* const lines[] = {
        "DEFAULT type='SkinRTKnob' property='mode' id='0' value='soft'",
        "\n\nDEFAULT type='SkinRTKnob' property='ring' id='1' value='wide'",
        "\n\nCOLOUR name='RT text' rgba='eeeeeeff'",
        "\n\nCOLOUR name='RT placed' rgba='102030ff' location='0.250000'",
        "\n\nCOL_ELEMENT name='RT ramp middle' parent='RT ramp' rgba='80402010' "
        "location='0.400000'",
        "\n\nCOLOUR name='WireC1' rgba='123456ff'",
        "\n\nCOLOUR name='RT clear' rgba='ffffff00'",
        "\n\nGRAPHIC name='RT dial' path='0' type='rtshape'",
        "\nGR_PROPERTY graphic='RT dial' name='style' id='0' value='sunken'",
        "\n\nGRAPHIC name='panel' path='0' type='png' filename='panel.png'",
        "\nGR_PROPERTY graphic='panel' name='scalable' id='0' value='no'",
        "type='multi'",
        "\n\nGRAPHIC name='knob_rot270_00' path='0' type='png' filename='knob_rot270_00.png'",
        "\n\nCONTROL type='SkinRTPanel' name='RTBoard' bounds='20.00 30.00 400.00 300.00' "
        "parent='root' layerMask='3'",
        "\nPROPERTY control='RTBoard' name='colours' id='0' value='RT ramp'",
        "\nPROPERTY control='RTCut' name='graphics' id='0' value='knob_rot270'",
        "\nPROPERTY control='RTCut' name='colours' id='1' value='none'",
        "\nPARAMETER control='RTCut' port='Value' module='VCF' parameter='Cut' "
        "valuestring='hertz'",
        // An empty value goes last: before the next attribute it would swallow its name.
        "\nPARAMETER control='RTCut' module='VCF' parameter='Res' valuestring='generic' port=''",
        "parent='RTPlainPane'",
        "\nPROPERTY control='RTRes' name='prototype' id='0' value='RTCut'",
        "\nLISTENER control='RTRes' port='Follow' listento='RTCut' extport='Value'",
        "\nPROPERTY control='RTCut' name='mode' id='0' value='hard'",
        "\nPROPERTY control='RTCut' name='caption' id='0' value='Cutoff'",
        "\nPROPERTY control='RTCut' name='depth' id='0' value='0.00'",
        "\nPROPERTY control='RTBoard' name='title' id='0' value='Filter board'",
        "\n\nV_PROPERTY name='ObjectInstance' id='0' value='",
    };
    for (const char* line : lines)
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    for (const char* absent : { "unused", "RT system shape", "name='root'", "editRootControl" })
        BOOST_TEST(first.find(absent) == std::string::npos, "not written: " << absent);
    size_t previous = 0;
    for (const char* title : { "Default/Pref Properties", "\t   Colours ", "\t Graphics ",
             "\t Controls ", "\tProperties ", "V_PROPERTY" }) {
        const size_t at = first.find(title);
        BOOST_TEST((at != std::string::npos && at > previous), "in order: " << title);
        previous = at;
    }

    SkinRT_Editor again;
    BOOST_REQUIRE(again.viewMan->skin().loadScript(path.c_str(), 1, nullptr));
    BOOST_REQUIRE(again.viewMan->skin().saveSetupWithResources());
    BOOST_TEST(ZarnTest::readFile(path) == first);

    // The second editor holds what the first one did.
    KT_ViewMan& viewMan = *again.viewMan;
    auto* cut = again.find<SkinRT_Knob>("RTCut");
    auto* resonance = again.find<SkinRT_Knob>("RTRes");
    auto* board = again.find<SkinRT_Panel>("RTBoard");
    BOOST_TEST(board->getParentControl() == viewMan.getRootPane());
    BOOST_TEST(board->getLayerMask() == 3u);
    BOOST_TEST(again.find<SkinRT_Knob>("RTDeep")->getParentControl()
        == again.find<KT_ViewControl>("RTPlainPane"));
    BOOST_TEST(cut->getPort(0)->isBound());
    BOOST_TEST(*cut->getPort(0)->parameter == again.cut);
    BOOST_TEST(std::string(cut->getPort(0)->valueToString->getName()) == "hertz");
    BOOST_TEST(cut->getPort(1)->isBound());
    BOOST_TEST(*cut->getPort(1)->parameter == again.res);
    BOOST_TEST(KT_ControlLinks(*resonance).getPrototype() == cut);
    BOOST_TEST(KT_ControlLinks(*resonance).getListenerLink(0) == cut->getPort(0));
    BOOST_TEST(cut->sensitivity == 0.8f);
    BOOST_TEST(cut->angle == -135.f);
    BOOST_TEST(cut->mode == 2);
    BOOST_TEST(cut->steps == 7);
    BOOST_TEST(std::string(cut->caption) == "Cutoff");
    BOOST_TEST(!cut->inverted);
    BOOST_TEST(cut->depth == 0.f);
    BOOST_TEST(std::string(board->title) == "Filter board");
    BOOST_TEST(board->corner == 12.f);
    BOOST_TEST(board->getSlotColour(0) == viewMan.findColour("RT ramp"));
    BOOST_TEST(board->getSlotGraphic(0) == viewMan.findGraphic("panel"));
    BOOST_TEST(cut->getSlotGraphic(0) == viewMan.findGraphic("knob_rot270"));
    BOOST_TEST(cut->getSlotColour(1) == nullptr);
    const KT_NamedColour* clear = viewMan.findColour("RT clear");
    BOOST_REQUIRE(clear != nullptr);
    BOOST_TEST(clear->getPacked() == 0xffffff00u);
    const KT_NamedColour* ramp = viewMan.findColour("RT ramp");
    BOOST_REQUIRE(ramp != nullptr);
    BOOST_TEST(ramp->getNumElements() == 3);
    const auto* dial = dynamic_cast<const SkinRT_Shape*>(viewMan.findGraphic("RT dial"));
    BOOST_REQUIRE(dial != nullptr);
    BOOST_TEST(dial->style == 2);
    BOOST_TEST(!dial->shadow);
    BOOST_TEST(dial->fine == 0.0125f);
    BOOST_TEST(dial->getHeight() == 64.f);
    BOOST_TEST(!viewMan.findGraphic("panel")->isScalable());
}

BOOST_AUTO_TEST_CASE(a_skin_written_twice_by_one_editor_is_the_same)
{
    // Writing makes and drops controls of each type to compare with: nothing of that stays.
    ZarnTest::LogCountScope counts;
    SkinRT_Editor editor;
    editor.viewMan->skin().parseScriptText(kSkinRTFixture, 1, nullptr);
    const int32_t nextId = editor.viewMan->peekNextObjectId();
    const std::string text = editor.viewMan->skin().writeSetupWithResources();
    BOOST_TEST(editor.viewMan->peekNextObjectId() == nextId);
    BOOST_TEST(editor.viewMan->skin().writeSetupWithResources() == text);
    BOOST_TEST(text.substr(text.rfind("\n\nV_PROPERTY"))
        == "\n\nV_PROPERTY name='ObjectInstance' id='0' value='" + std::to_string(nextId) + "'");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace skin_round_trip_tests
