// The layout script reader: what each kind of line makes of the view manager's controls, colours,
// graphics, preferences and script list; the quirks of the line reader that stored skins rely on;
// the two reader cursors; and the limits of scripts that load further scripts (depth, count,
// file names only inside the script folder).

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_ControlScript.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_View/KT_ScriptLine.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace layout_script_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;

/** Keeps the PROPERTY lines that reach it. */
class PropertyProbe : public KT_ViewControl {
public:
    PropertyProbe(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
    }
    void setProperty(const char* name, int32_t id, const char* value) override
    {
        calls.push_back(std::string("  set '") + (name != nullptr ? name : "(null)") + "' "
            + std::to_string(id) + " '" + (value != nullptr ? value : "(null)") + "'");
    }
    std::vector<std::string> calls;
};

const int32_t kAnyParameterType[]
    = { kPortDiscrete, kPortContinuous, kPortXY, kPortMeter, kPortComplex, kPortReference };
const KT_PortDefinition kLinkPorts[] = { { 0, "Value", 6, kAnyParameterType } };
const KT_PortDefinition kLinkListeners[] = { { 0, "Follow", 6, kAnyParameterType } };

KT_ViewControl* makeLinkProbe(KT_ViewMan* viewMan, const KT_Rect& bounds);

/** One port "Value" and one listener port "Follow"; written as type "LinkProbe". */
class LinkProbe : public KT_ViewControl {
public:
    LinkProbe(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 1, kLinkPorts, 1, kLinkListeners, 0, nullptr, 0, nullptr, false);
        setCreator(&makeLinkProbe);
    }
    const KT_ControlTypeInfo* getTypeName() const override
    {
        static const KT_ControlTypeInfo type
            = KT_makeControlTypeInfo("LinkProbe", 20.f, 20.f, 0, &makeLinkProbe);
        return &type;
    }
};

/** Keeps the dot lines broadcast to it: token count and first token. */
class DotProbe : public KT_ViewControl {
public:
    explicit DotProbe(KT_ViewMan* viewMan)
        : KT_ViewControl(viewMan, KT_Rect { 0.f, 0.f, 10.f, 10.f })
    {
        setName("DotProbe");
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == KT_SkinLoader::kMsgScriptDotLine && pointer != nullptr)
            lines.push_back(
                std::to_string(argument) + " " + static_cast<KT_ScriptLine*>(pointer)->tokens[0]);
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<std::string> lines;
};

/** A graphic that draws nothing. */
class PlainGraphic : public KT_Graphic {
public:
    PlainGraphic(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
    }
    void draw(KT_Context*, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*) override { }
};

KT_ViewControl* makePropertyProbe(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    return new PropertyProbe(viewMan, bounds);
}

KT_ViewControl* makeLinkProbe(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    return new LinkProbe(viewMan, bounds);
}

/** A name with the running number of a generated name ("Knob 17") shown as "Knob #". */
std::string shownName(const std::string& name)
{
    const size_t blank = name.rfind(' ');
    if (blank == std::string::npos || blank + 1 == name.size())
        return name;
    for (size_t i = blank + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return name;
    return name.substr(0, blank) + " #";
}

std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

/**
 * A view manager without a window or instance: the built-in types and colours, a root pane
 * "root" at (100, 50), and the test's control types "PropertyProbe" and "LinkProbe".
 */
struct ScriptView {
    explicit ScriptView(KT_View_Interface* viewInterface = nullptr)
        : viewMan(viewInterface)
    {
        viewMan.registerBuiltIns();
        KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
        if (registry->findControlType("PropertyProbe") == nullptr)
            registry->registerControlType(
                KT_makeControlTypeInfo("PropertyProbe", 20.f, 20.f, 0, &makePropertyProbe),
                int32_t(sizeof(PropertyProbe)));
        if (registry->findControlType("LinkProbe") == nullptr)
            registry->registerControlType(
                KT_makeControlTypeInfo("LinkProbe", 20.f, 20.f, 0, &makeLinkProbe),
                int32_t(sizeof(LinkProbe)));
        const KT_Rect area { 100.f, 50.f, 600.f, 400.f };
        root = viewMan.createControl("Pane", &area);
        root->setName("root");
        viewMan.addControl(root, nullptr);
        for (KT_Tree* c = viewMan.findColour(nullptr); c != nullptr; c = c->getNextSibling())
            ++builtInColours;
    }

    void parse(const std::string& text, bool editable = true)
    {
        viewMan.skin().parseSetupScript(text.data(), int32_t(text.size()), editable);
    }
    KT_ViewControl* find(const char* name) const { return findControlByName(root, name); }

    /** One line per control below the root (depth first; absolute bounds, parent, layer mask)
     *  with the PROPERTY lines a probe received, then one per colour the script added. */
    std::vector<std::string> made() const
    {
        std::vector<std::string> lines;
        describeControls(root, lines);
        int32_t index = 0;
        for (KT_Tree* node = viewMan.findColour(nullptr); node != nullptr;
             node = node->getNextSibling()) {
            if (index++ < builtInColours)
                continue;
            lines.push_back("colour " + describeColour(*dynamic_cast<KT_NamedColour*>(node)));
            for (KT_Tree* e = node->getFirstChild(); e != nullptr; e = e->getNextSibling())
                lines.push_back("  element " + describeColour(*dynamic_cast<KT_NamedColour*>(e)));
        }
        return lines;
    }

    static void describeControls(const KT_ViewControl* parent, std::vector<std::string>& lines)
    {
        for (KT_Tree* node = parent->getFirstChild(); node != nullptr;
             node = node->getNextSibling()) {
            const auto* c = dynamic_cast<const KT_ViewControl*>(node);
            if (c == nullptr)
                continue;
            const KT_Rect& b = c->getBounds();
            char mask[16];
            std::snprintf(mask, sizeof(mask), "%x", c->getLayerMask());
            lines.push_back("'" + shownName(c->getName()) + "' " + number(b.x) + " " + number(b.y)
                + " " + number(b.w) + " " + number(b.h) + " in '" + parent->getName() + "' mask "
                + mask);
            if (const auto* probe = dynamic_cast<const PropertyProbe*>(c))
                lines.insert(lines.end(), probe->calls.begin(), probe->calls.end());
            describeControls(c, lines);
        }
    }

    static std::string describeColour(const KT_NamedColour& colour)
    {
        std::string text = "'" + std::string(colour.getName()) + "' " + hex(colour.getPacked());
        if (colour.getLocation() != 0.f)
            text += " at " + number(colour.getLocation());
        return text;
    }

    ZarnTest::LogCountScope logCount;
    KT_ViewMan viewMan;
    KT_ViewControl* root = nullptr;
    int32_t builtInColours = 0;
};

/** A script folder of its own under the test home, set as the view manager's. */
struct ScriptFolder {
    explicit ScriptFolder(ScriptView& view)
    {
        static int folders = 0;
        data = ZarnTest::home() + "/layout-scripts-" + std::to_string(++folders);
        std::filesystem::create_directories(data + "/Scripts/Sub");
        scripts = data + "/Scripts/";
        view.viewMan.setFolder(KT_ViewMan::kScripts, scripts.c_str());
    }
    void write(const std::string& relative, const std::string& text) const
    {
        std::ofstream(scripts + relative, std::ios::binary) << text;
    }

    std::string data;
    std::string scripts;
};

/** An instrument with a filter module, an editor on it, and the reader's view. */
struct LinkRig {
    LinkRig()
    {
        filter = audio.addModule("VCF1", "Filter");
        cut = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        res = audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.25f);
        view.initializeConnections(&script.viewMan);
    }

    RigAudioMan audio;
    RigView view { audio };
    ScriptView script { &view };
    int32_t filter = 0;
    int32_t cut = 0;
    int32_t res = 0;
};

BOOST_AUTO_TEST_SUITE(LayoutScriptReader)

BOOST_AUTO_TEST_CASE(lines_make_what_the_reader_takes_from_them)
{
    const std::string longFiller(1000, 'f');
    const std::string shortFiller(900, 'f');
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> made;
        std::vector<std::string> logged;
        const char* notLogged;
    };
    const Case cases[] = {
        { "a knob placed relative to the root",
            "CONTROL type='Knob' name='Placed' bounds='10 20 28 28' parent='root'",
            { "'Placed' 110 70 28 28 in 'root' mask ffffffff" }, {}, "Crazy Bounds" },
        { "a line that begins with a comment does nothing",
            "// CONTROL type='Knob' name='Commented' parent='root'", {}, {}, "CONSISTENCY" },
        { "a comment after the last attribute ends the line",
            "CONTROL type='Knob' name='Cut' parent='root' layerMask='3' // layerMask='0'",
            { "'Cut' 100 50 28 28 in 'root' mask 3" }, {}, "" },
        { "a block comment joins the text before and after it",
            "CONTROL type='Knob' /* a comment\nover two lines */ name='Joined' parent='root'",
            { "'Joined' 100 50 28 28 in 'root' mask ffffffff" }, {}, "" },
        { "'=' inside quotes comes back as a blank",
            "CONTROL type='Label' name='a=b' parent='root'",
            { "'a b' 100 50 64 12 in 'root' mask ffffffff" }, {}, "" },
        { "'//' inside quotes cuts the value and comments out the rest",
            "CONTROL type='Label' name='x//y' parent='root'",
            { "'x' 100 50 64 12 in 'root' mask ffffffff" },
            { "CONSISTENCY ERROR: Control x wants parent NULL, but couldn't find it" }, "" },
        // The name takes the word "bounds"; the search for bounds still finds that very token,
        // so the numbers behind it are read.
        { "an empty name followed by bounds",
            "CONTROL type='Knob' name='' bounds='1 2 3 4' parent='root'",
            { "'bounds' 101 52 3 4 in 'root' mask ffffffff" }, {}, "" },
        { "an empty name at the end of the line leaves the generated name",
            "CONTROL type='Knob' parent='root' name=''",
            { "'Knob #' 100 50 28 28 in 'root' mask ffffffff" }, {}, "" },
        { "whole bounds are not logged",
            "CONTROL type='Knob' name='Even' bounds='0 0 10 5' parent='root'",
            { "'Even' 100 50 10 5 in 'root' mask ffffffff" }, {}, "Crazy Bounds" },
        { "bounds off the pixel grid are logged and kept",
            "CONTROL type='Knob' name='Half' bounds='0.5 0 10 10' parent='root'",
            { "'Half' 100.5 50 10 10 in 'root' mask ffffffff" },
            { "Crazy Bounds - Half", "Bounds: 0.50 0.00 10.00 10.00" }, "" },
        { "bounds far out of range give the type's size",
            "CONTROL type='Knob' name='Huge' bounds='3000000 0 5 5' parent='root'",
            { "'Huge' 100 50 28 28 in 'root' mask ffffffff" }, { "bounds out of range" }, "" },
        { "the attribute search counts value tokens too",
            "CONTROL type='PropertyProbe' name='name' parent='root'\n"
            "PROPERTY control='name' name='Gain' value='x'",
            { "'name' 100 50 20 20 in 'root' mask ffffffff", "  set 'name' 0 'x'" }, {}, "" },
        { "a colour of RGBA 0 is ignored", "COLOUR name='Clear' rgba='00000000'", {}, {}, "" },
        { "rgba 000000ff is opaque black", "COLOUR name='Ink' rgba='000000ff'",
            { "colour 'Ink' 000000ff" }, {}, "" },
        { "an existing colour takes the new value and location",
            "COLOUR name='Ink' rgba='000000ff'\nCOLOUR name='Ink' rgba='ff0000ff' location='0.25'",
            { "colour 'Ink' ff0000ff at 0.25" }, {}, "" },
        { "an element joins its gradient",
            "COLOUR name='Sky' rgba='0000ffff'\n"
            "COL_ELEMENT name='Horizon' parent='Sky' rgba='ffffffff' location='0.5'\n"
            "COL_ELEMENT name='Dusk' parent='Sky' rgba='0' location='0.75'",
            { "colour 'Sky' 0000ffff", "  element 'Horizon' ffffffff at 0.5" }, {}, "" },
        { "an element needs an existing parent",
            "COL_ELEMENT name='Stray' parent='Missing' rgba='ffffffff'", {}, {}, "" },
        { "a line keeps its first 1023 characters",
            "CONTROL type='Knob' name='Long' parent='root' filler='" + longFiller
                + "' layerMask='1'",
            { "'Long' 100 50 28 28 in 'root' mask ffffffff" }, {}, "" },
        { "a line within 1023 characters is read whole",
            "CONTROL type='Knob' name='Long' parent='root' filler='" + shortFiller
                + "' layerMask='1'",
            { "'Long' 100 50 28 28 in 'root' mask 1" }, {}, "" },
        { "a PROPERTY line after its CONTROL line reaches the control just made",
            // (a knob holds no children for the container cursor: a search would start at the
            // root and find the first "Twin")
            "CONTROL type='PropertyProbe' name='Twin' parent='root'\n"
            "CONTROL type='Knob' name='Holder' parent='root'\n"
            "CONTROL type='PropertyProbe' name='Twin' parent='Holder'\n"
            "PROPERTY control='Twin' name='hit' id='4' value='1'",
            { "'Twin' 100 50 20 20 in 'root' mask ffffffff",
                "'Holder' 100 50 28 28 in 'root' mask ffffffff",
                "'Twin' 100 50 20 20 in 'Holder' mask ffffffff", "  set 'hit' 4 '1'" },
            {}, "" },
        { "a text without a final line end is read to its end",
            "COLOUR name='Ink' rgba='ff'\nCONTROL type='Knob' name='Last' parent='root'",
            { "'Last' 100 50 28 28 in 'root' mask ffffffff", "colour 'Ink' 000000ff" }, {}, "" },
        { "the parent is looked for among the current control's ancestors first",
            "CONTROL type='Pane' name='Box' parent='root'\n"
            "CONTROL type='Pane' name='Other' bounds='300 0 100 100' parent='root'\n"
            "CONTROL type='Pane' name='Box' bounds='10 10 50 50' parent='Other'\n"
            "CONTROL type='Knob' name='Dial' parent='Box'",
            { "'Box' 100 50 200 200 in 'root' mask ffffffff",
                "'Other' 400 50 100 100 in 'root' mask ffffffff",
                "'Box' 410 60 50 50 in 'Other' mask ffffffff",
                "'Dial' 410 60 28 28 in 'Box' mask ffffffff" },
            {}, "" },
        { "an unknown parent leaves the control to the root",
            "CONTROL type='Knob' name='Lost' parent='Nowhere'",
            { "'Lost' 100 50 28 28 in 'root' mask ffffffff" },
            { "CONSISTENCY ERROR: Control Lost wants parent Nowhere, but couldn't find it" }, "" },
        { "a parent name under three characters is not searched for",
            "CONTROL type='Pane' name='ab' parent='root'\n"
            "CONTROL type='Knob' name='Other' parent='root'\n"
            "CONTROL type='Knob' name='Kid' parent='ab'",
            { "'ab' 100 50 200 200 in 'root' mask ffffffff",
                "'Other' 100 50 28 28 in 'root' mask ffffffff",
                "'Kid' 100 50 28 28 in 'root' mask ffffffff" },
            { "CONSISTENCY ERROR: Control Kid wants parent ab" }, "" },
        { "an unknown type makes nothing", "CONTROL type='Nothing' name='Unknown' parent='root'",
            {}, { "NO SUCH CONTROL TYPE INFO KNOWN: Nothing" }, "CONSISTENCY" },
        { "other words are ignored; leading blanks are not part of the keyword",
            "WIDGET type='Knob' name='W1' parent='root'\n"
            "control type='Knob' name='W2' parent='root'\n"
            "  CONTROL type='Knob' name='W3' parent='root'",
            { "'W3' 100 50 28 28 in 'root' mask ffffffff" }, {}, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            ScriptView view;
            ZarnTest::LogCapture log;
            view.parse(c.script);
            BOOST_TEST(view.made() == c.made, boost::test_tools::per_element());
            for (const std::string& fragment : c.logged) {
                BOOST_TEST_INFO("logged: " << fragment);
                BOOST_TEST(log.contains(fragment));
            }
            if (c.notLogged[0] != '\0')
                BOOST_TEST(!log.contains(c.notLogged));
        }
    }
}

BOOST_AUTO_TEST_CASE(objects_belong_to_the_edited_skin_or_to_the_system)
{
    const std::string script = "CONTROL type='Knob' name='Knob1' parent='root'\n"
                               "COLOUR name='Paint' rgba='ff0000ff'\n"
                               "COLOUR name='Ramp' rgba='ff'\n"
                               "COL_ELEMENT name='RampEnd' parent='Ramp' rgba='ffffffff'\n"
                               "GRAPHIC name='Dial' path='7' type='png'";
    for (const bool editable : { true, false }) {
        BOOST_TEST_CONTEXT("editable " << editable)
        {
            ScriptView view;
            auto* dial = new PlainGraphic(&view.viewMan, "Dial");
            view.viewMan.graphics().add(dial);
            dial->setObjectFlags(!editable, editable, false); // the line turns both round
            view.parse(script, editable);

            const KT_ViewControl* knob = view.find("Knob1");
            BOOST_REQUIRE(knob != nullptr);
            BOOST_TEST(knob->isInEditMode() == editable);
            BOOST_TEST(knob->isMutable() == editable);
            BOOST_TEST(knob->isListed() == editable);
            for (const char* name : { "Paint", "Ramp", "RampEnd" }) {
                BOOST_TEST_CONTEXT(name)
                {
                    const KT_NamedColour* colour = view.viewMan.findColour(name);
                    BOOST_REQUIRE(colour != nullptr);
                    BOOST_TEST(colour->isMutable() == editable);
                    BOOST_TEST(colour->isListed());
                }
            }
            BOOST_TEST(view.viewMan.findColour("RampEnd")->isElement());
            BOOST_TEST(dial->isMutable() == editable);
            BOOST_TEST(dial->isListed() == editable);
            BOOST_TEST(dial->getPathIndex() == 0); // a graphic found keeps its path
        }
    }
}

BOOST_AUTO_TEST_CASE(property_lines_move_both_cursors)
{
    // Two controls named "Dup": a search from the root finds the first, one from the container
    // of the control the last line reached finds the second.
    ScriptView view;
    view.parse("CONTROL type='Pane' name='PaneA' parent='root'\n"
               "CONTROL type='PropertyProbe' name='Dup' parent='PaneA'\n"
               "CONTROL type='Pane' name='PaneB' parent='root'\n"
               "CONTROL type='Knob' name='Inside' parent='PaneB'\n"
               "CONTROL type='PropertyProbe' name='Dup' parent='PaneB'\n"
               "CONTROL type='Knob' name='Elsewhere' parent='root'\n"
               "PROPERTY control='Inside' name='first'\n"
               "PROPERTY control='Dup' name='second'\n"
               "CONTROL type='Knob' name='Added' parent='Nowhere'\n"
               "PROPERTY control='Dup' name='third'");
    const std::vector<std::string> expected {
        "'PaneA' 100 50 200 200 in 'root' mask ffffffff",
        "'Dup' 100 50 20 20 in 'PaneA' mask ffffffff",
        // After the CONTROL line below, the search starts from the root again.
        "  set 'third' 0 '(null)'",
        "'PaneB' 100 50 200 200 in 'root' mask ffffffff",
        "'Inside' 100 50 28 28 in 'PaneB' mask ffffffff",
        "'Dup' 100 50 20 20 in 'PaneB' mask ffffffff",
        "  set 'second' 0 '(null)'",
        "'Elsewhere' 100 50 28 28 in 'root' mask ffffffff",
        // A CONTROL line whose parent is not found puts the container cursor on the root.
        "'Added' 100 50 28 28 in 'root' mask ffffffff",
    };
    BOOST_TEST(view.made() == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(dot_lines_are_broadcast_with_their_token_count)
{
    ScriptView view;
    auto* probe = new DotProbe(&view.viewMan);
    view.root->addChildControl(probe, 0xFFFFFFFFu, true);
    std::string many = ".many";
    for (int i = 0; i < 40; ++i)
        many += " t" + std::to_string(i);
    view.parse(".panel one two\nCONTROL type='Knob' name='Between' parent='root'\n.x\n" + many);
    const std::vector<std::string> expected { "3 .panel", "1 .x", "32 .many" };
    BOOST_TEST(probe->lines == expected, boost::test_tools::per_element());
    BOOST_TEST(view.find("Between") != nullptr);
}

BOOST_AUTO_TEST_CASE(preference_defaults_and_view_properties)
{
    struct Case {
        const char* line;
        const char* logged;
        const char* notLogged;
    };
    const Case missing[] = {
        { "DEFAULT property='Size' value='v'", "type NULL", "property NULL" },
        { "DEFAULT type='ScriptTest' value='v'", "property NULL", "value NULL" },
        { "DEFAULT type='ScriptTest' property='Size'", "value NULL", "type NULL" },
        { "DEFAULT value='v'", "type NULL", "property NULL" },
    };
    for (const Case& c : missing) {
        BOOST_TEST_CONTEXT(c.line)
        {
            ScriptView view;
            ZarnTest::LogCapture log;
            view.parse(c.line);
            BOOST_TEST(log.contains(c.logged));
            BOOST_TEST(!log.contains(c.notLogged));
            BOOST_TEST(view.viewMan.getPreferenceValue("ScriptTest", "Size", 0) == nullptr);
        }
    }

    ScriptView view;
    view.parse("DEFAULT type='ScriptTest' property='Size' id='3' value='120%'\n"
               "V_PROPERTY name='ObjectInstance' id='0' value='120'");
    const char* stored = view.viewMan.getPreferenceValue("ScriptTest", "Size", 3);
    BOOST_REQUIRE(stored != nullptr);
    BOOST_TEST(std::string(stored) == "120%");
    BOOST_TEST(view.viewMan.getPreferenceValue("ScriptTest", "Size", 0) == nullptr);
    BOOST_TEST(view.viewMan.peekNextObjectId() == 120);
}

BOOST_AUTO_TEST_CASE(parameter_and_listener_lines_bind_ports)
{
    struct Case {
        const char* what;
        const char* lines;
        bool sourceBound;
        bool followerLinked;
        const char* logged;
    };
    const Case cases[] = {
        { "a parameter and a listener",
            "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'\n"
            "LISTENER control='Follower' port='Follow' listento='Source' extport='Cut'",
            true, true, "" },
        // The empty port shifts the tokens: the port is read as "module".
        { "an empty port name", "PARAMETER control='Source' port='' module='VCF1' parameter='Cut'",
            false, false, "KT_ViewControl::connectParameter wrong port!" },
        { "a parameter of an unknown control",
            "PARAMETER control='Missing' port='Value' module='VCF1' parameter='Cut'", false, false,
            "" },
        { "a listener of a parameter the source does not show",
            "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'\n"
            "LISTENER control='Follower' port='Follow' listento='Source' extport='Res'",
            true, false, "" },
        { "a listener port the control does not have",
            "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'\n"
            "LISTENER control='Follower' port='Other' listento='Source' extport='Cut'",
            true, false, "" },
        { "a listener naming the source's port, as the control writes it",
            "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'\n"
            "LISTENER control='Follower' port='Follow' listento='Source' extport='Value'",
            true, true, "" },
        { "a listener of an unbound source port",
            "LISTENER control='Follower' port='Follow' listento='Source' extport='Value'", false,
            true, "" },
        { "a listener line without its source port",
            "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'\n"
            "LISTENER control='Follower' port='Follow' listento='Source'",
            true, false, "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            LinkRig rig;
            ZarnTest::LogCapture log;
            rig.script.parse(std::string("CONTROL type='LinkProbe' name='Source' parent='root'\n"
                                         "CONTROL type='LinkProbe' name='Follower' parent='root'\n")
                + c.lines);
            KT_ViewControl* source = rig.script.find("Source");
            KT_ViewControl* follower = rig.script.find("Follower");
            BOOST_REQUIRE(source != nullptr);
            BOOST_REQUIRE(follower != nullptr);
            const KT_ParameterPort* port = source->getPort(0);
            BOOST_TEST(port->isBound() == c.sourceBound);
            if (c.sourceBound)
                BOOST_TEST(*port->parameter == rig.cut);
            BOOST_TEST(KT_ControlLinks(*follower).getListenerLink(0) == (c.followerLinked ? port : nullptr));
            if (c.logged[0] != '\0')
                BOOST_TEST(log.contains(c.logged));
        }
    }
}

/** What the writers make of a view: its mutable colours and their elements, then the CONTROL
 *  lines of the controls below the root and their property lines. */
std::string writtenSkin(ScriptView& view)
{
    std::string out;
    const auto writeColour = [&out](const KT_Tree* node) {
        const auto* colour = dynamic_cast<const KT_NamedColour*>(node);
        if (colour != nullptr && colour->isMutable())
            colour->writeScriptLines(out);
    };
    for (KT_Tree* node = view.viewMan.findColour(nullptr); node != nullptr;
         node = node->getNextSibling()) {
        writeColour(node);
        for (const KT_Tree* element = node->getFirstChild(); element != nullptr;
             element = element->getNextSibling())
            writeColour(element);
    }
    if (auto* first = dynamic_cast<KT_ViewControl*>(view.root->getFirstChild())) {
        KT_ControlScript(*first).appendControlLinesTree(out);
        KT_ControlScript(*first).appendPropertyLinesTree(out);
    }
    return out;
}

BOOST_AUTO_TEST_CASE(what_the_writers_write_reads_back_the_same)
{
    LinkRig first;
    first.script.parse(
        "COLOUR name='Panel' rgba='203040ff'\n"
        "COLOUR name='Glow' rgba='ff8800ff' location='0.25'\n"
        "COL_ELEMENT name='Glow end' parent='Glow' rgba='ffee00ff' location='1'\n"
        "CONTROL type='Pane' name='Filter' bounds='10 10 300 200' parent='root'\n"
        "CONTROL type='LinkProbe' name='Source' bounds='12 12 28 28' parent='Filter'"
        " layerMask='1'\n"
        "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'\n"
        "CONTROL type='LinkProbe' name='Follower' bounds='52 12 28 28'"
        " parent='Filter' layerMask='3'\n"
        "LISTENER control='Follower' port='Follow' listento='Source' extport='Value'\n"
        "CONTROL type='Label' name='Title' bounds='0.5 0 64 12' parent='root'");
    const std::string written = writtenSkin(first.script);
    for (const char* line : { "COL_ELEMENT name='Glow end' parent='Glow' rgba='ffee00ff'",
             "CONTROL type='LinkProbe' name='Follower' bounds='52.00 12.00 28.00 28.00' "
             "parent='Filter' layerMask='3'",
             "PARAMETER control='Source' port='Value' module='VCF1' parameter='Cut'",
             "LISTENER control='Follower' port='Follow' listento='Source' extport='Value'" }) {
        BOOST_TEST_INFO("written: " << line);
        BOOST_TEST(written.find(line) != std::string::npos);
    }

    LinkRig second;
    second.script.parse(written);
    BOOST_TEST(writtenSkin(second.script) == written);
    BOOST_TEST(second.script.made() == first.script.made(), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(graphic_lines_reach_graphics_of_the_list)
{
    ScriptView view;
    auto* dial = new PlainGraphic(&view.viewMan, "Dial");
    view.viewMan.graphics().add(dial);
    ZarnTest::LogCapture log;
    view.parse("GR_PROPERTY graphic='Dial' name='width' id='0' value='64'\n"
               "GR_PROPERTY graphic='Dial' name='scalable' id='0' value='no'\n"
               "GR_PROPERTY graphic='Missing' name='height' id='0' value='1'\n"
               "GR_PROPERTY name='height' id='0' value='2'\n"
               "GRAPHIC name='Group' path='1' type='stack'\n"
               "GRAPHIC name='Photo' path='1' type='png'\n"
               "GRAPHIC name='Ring' path='3' type='circ'");
    BOOST_TEST(dial->getWidth() == 64.f);
    BOOST_TEST(dial->getHeight() == 256.f);
    BOOST_TEST(!dial->isScalable());
    // A stack is made from its line; images come from the image folders: nothing is made.
    KT_Graphic* group = view.viewMan.findGraphic("Group");
    BOOST_REQUIRE(group != nullptr);
    BOOST_TEST(std::string(group->getTypeName()) == "stack");
    BOOST_TEST(group->getPathIndex() == 1);
    BOOST_TEST(view.viewMan.findGraphic("Photo") == nullptr);
    // A shape type makes its shape, named and filed by the line, after the graphics there were.
    KT_Graphic* ring = view.viewMan.findGraphic("Ring");
    BOOST_REQUIRE(ring != nullptr);
    BOOST_TEST(std::string(ring->getTypeName()) == "circ");
    BOOST_TEST(ring->getPathIndex() == 3);
    BOOST_TEST(view.viewMan.graphics().getHead() == dial);
    BOOST_TEST(dial->getNextSibling() == group);
    BOOST_TEST(group->getNextSibling() == ring);
}

BOOST_AUTO_TEST_CASE(controls_nest_at_most_64_deep)
{
    ScriptView view;
    std::string script = "CONTROL type='Pane' name='Level0' parent='root'\n";
    for (int i = 1; i < 66; ++i)
        script += "CONTROL type='Pane' name='Level" + std::to_string(i) + "' parent='Level"
            + std::to_string(i - 1) + "'\n";
    ZarnTest::LogCapture log;
    view.parse(script);
    const KT_ViewControl* deepest = view.find("Level63");
    BOOST_REQUIRE(deepest != nullptr);
    int depth = 0;
    for (const KT_ViewControl* c = deepest; c != nullptr; c = c->getParentControl())
        ++depth;
    BOOST_TEST(depth == 65); // Level0 to Level63 under the root
    BOOST_TEST(view.find("Level64") == nullptr);
    BOOST_TEST(log.contains("CONTROL Level64 refused: controls nested deeper than 64"));
    // The next line's parent is gone: the root takes it, as for any parent not found.
    const KT_ViewControl* next = view.find("Level65");
    BOOST_REQUIRE(next != nullptr);
    BOOST_TEST(next->getParentControl() == view.root);
}

BOOST_AUTO_TEST_CASE(scripts_that_include_themselves_stop_at_depth_16)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int32_t knobs;
        const char* logged;
    };
    const Case cases[] = {
        { "a script that includes itself",
            { { "Self.txt", "CONTROL type='Knob' parent='root'\nINCLUDE filename='Self.txt'" } },
            16, "loadSetup: 'Self.txt' refused: scripts nested deeper than 16" },
        { "two scripts that include each other",
            { { "Self.txt", "CONTROL type='Knob' parent='root'\nINCLUDE filename='B.txt'" },
                { "B.txt", "CONTROL type='Knob' parent='root'\nINCLUDE filename='Self.txt'" } },
            16, "loadSetup: 'Self.txt' refused: scripts nested deeper than 16" },
        // Each level includes the script twice: the loads of one reading are counted.
        { "a script that includes itself twice",
            { { "Self.txt",
                "CONTROL type='Knob' parent='root'\nINCLUDE filename='Self.txt'\n"
                "INCLUDE filename='Self.txt'" } },
            1 + KT_SkinLoader::kMaxScriptLoads,
            "loadSetup: 'Self.txt' refused: one script loaded 128 scripts already" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            ScriptView view;
            ScriptFolder folder(view);
            for (const auto& [name, text] : c.files)
                folder.write(name, text);
            const auto knobs = [&view] {
                int32_t count = 0;
                for (KT_Tree* node = view.root->getFirstChild(); node != nullptr;
                     node = node->getNextSibling())
                    ++count;
                return count;
            };
            ZarnTest::LogCapture log;
            BOOST_TEST(view.viewMan.skin().loadSetup("Self.txt"));
            BOOST_TEST(knobs() == c.knobs);
            BOOST_TEST(log.contains(c.logged));
            // A new reading starts its depth and its count afresh.
            BOOST_TEST(view.viewMan.skin().loadSetup("Self.txt"));
            BOOST_TEST(knobs() == 2 * c.knobs);
        }
    }
}

BOOST_AUTO_TEST_CASE(one_reading_makes_a_bounded_number_of_controls)
{
    // A hundred knobs and the script twice again: its 129 loads would make 12900 controls.
    ScriptView view;
    ScriptFolder folder(view);
    std::string script;
    for (int i = 0; i < 100; ++i)
        script += "CONTROL type='Knob' parent='root'\n";
    folder.write("Self.txt", script + "INCLUDE filename='Self.txt'\nINCLUDE filename='Self.txt'");
    const auto knobs = [&view] {
        int32_t count = 0;
        for (KT_Tree* node = view.root->getFirstChild(); node != nullptr;
             node = node->getNextSibling())
            ++count;
        return count;
    };
    ZarnTest::LogCapture log;
    BOOST_TEST(view.viewMan.skin().loadSetup("Self.txt"));
    BOOST_TEST(knobs() == KT_SkinLoader::kMaxScriptControls);
    BOOST_TEST(ZarnTest::occurrences(log.text(), "refused: the script made 10000 controls already")
        == 1);
    // The next reading counts afresh.
    view.parse("CONTROL type='Knob' name='Later' parent='root'");
    BOOST_TEST(view.find("Later") != nullptr);
}

BOOST_AUTO_TEST_CASE(name_searches_of_one_reading_share_a_budget)
{
    // A thousand knobs between two probes; each line naming a missing control looks at the
    // whole tree twice (from the container cursor, then from the root).
    ScriptView view;
    std::string script = "CONTROL type='PropertyProbe' name='Head' parent='root'\n";
    for (int i = 0; i < 1000; ++i)
        script += "CONTROL type='Knob' name='Knob" + std::to_string(i) + "' parent='root'\n";
    script += "CONTROL type='PropertyProbe' name='Tail' parent='root'\n"
              "PROPERTY control='Head' name='early'\n";
    const int64_t lines = KT_SkinLoader::kScriptSearchVisits / 2000 + 1;
    for (int64_t i = 0; i < lines; ++i)
        script += "PROPERTY control='Missing' name='x'\n";
    script += "PROPERTY control='Tail' name='late'\n"
              "PROPERTY control='Head' name='cursor'\n";
    ZarnTest::LogCapture log;
    view.parse(script);

    auto calls = [&view](const char* name) {
        return dynamic_cast<PropertyProbe*>(view.find(name))->calls;
    };
    using Calls = std::vector<std::string>;
    // Once the budget is spent a name is no longer searched, but the cursor still reaches the
    // control it holds: the early line left it on Head.
    BOOST_TEST(calls("Head") == (Calls { "  set 'early' 0 '(null)'", "  set 'cursor' 0 '(null)'" }));
    BOOST_TEST(calls("Tail").empty());
    BOOST_TEST(log.contains("'Missing' not searched: the script's lines looked at more than"));
    BOOST_TEST(ZarnTest::occurrences(log.text(), "not searched") == 1);

    // A new reading has the whole budget again.
    view.parse("PROPERTY control='Tail' name='again'\nPROPERTY control='Tail' name='cursor'");
    BOOST_TEST(calls("Tail") == (Calls { "  set 'again' 0 '(null)'", "  set 'cursor' 0 '(null)'" }));
}

BOOST_AUTO_TEST_CASE(only_files_of_the_script_folder_are_loaded)
{
    ScriptView view;
    ScriptFolder folder(view);
    const std::string outside = folder.data + "/Outside.txt";
    std::ofstream(outside) << "CONTROL type='Knob' name='Outside' parent='root'";
    folder.write("Sub/Inner.txt", "CONTROL type='Knob' name='Inner' parent='root'");
    folder.write("Plain.txt", "CONTROL type='Knob' name='Plain' parent='root'");

    struct Case {
        std::string name;
        const char* logged;
    };
    const Case cases[] = {
        { "../Outside.txt", "refused: only file names of the script folder" },
        { "..", "refused: only file names of the script folder" },
        { outside, "refused: only file names of the script folder" },
        { "Sub/Inner.txt", "refused: only file names of the script folder" },
        { "Sub\\..\\..\\Outside.txt", "refused: only file names of the script folder" },
        { ".", "is no file" },
        { "Sub", "is no file" },
        { "Missing.txt", "is no file" },
        { std::string(1000, 'n'), "loadSetup: path too long" },
        { "default", "'default' loads nothing" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name.substr(0, 40))
        {
            ZarnTest::LogCapture log;
            view.parse("INCLUDE filename='" + c.name + "'");
            BOOST_TEST(view.root->getFirstChild() == nullptr);
            BOOST_TEST(log.contains(c.logged));
        }
    }
    view.parse("INCLUDE filename='Plain.txt'");
    BOOST_TEST(view.find("Plain") != nullptr);
}

BOOST_AUTO_TEST_CASE(an_included_script_is_read_where_its_line_stands)
{
    // The included script's objects are there for the next line, and they belong to the system
    // when the including script's do.
    for (const bool editable : { true, false }) {
        BOOST_TEST_CONTEXT("editable " << editable)
        {
            ScriptView view;
            ScriptFolder folder(view);
            folder.write("Inner.txt", "CONTROL type='Pane' name='Inside' parent='Before'");
            view.parse("CONTROL type='Pane' name='Before' parent='root'\n"
                       "INCLUDE filename='Inner.txt'\n"
                       "CONTROL type='Knob' name='After' parent='Inside'",
                editable);
            const KT_ViewControl* inside = view.find("Inside");
            const KT_ViewControl* after = view.find("After");
            BOOST_REQUIRE(inside != nullptr);
            BOOST_REQUIRE(after != nullptr);
            BOOST_TEST(inside->getParentControl() == view.find("Before"));
            BOOST_TEST(after->getParentControl() == inside);
            BOOST_TEST(inside->isMutable() == editable);
        }
    }
}

BOOST_AUTO_TEST_CASE(theme_lines_load_a_script_of_the_list)
{
    struct Case {
        const char* theme;
        const char* loaded;
        const char* notLoaded;
    };
    const Case cases[] = {
        { "Alpha", "FromAlpha", "FromBeta" }, { "Beta", "FromBeta", "FromAlpha" },
        { "Nothing", "FromBeta", "FromAlpha" }, // no such theme: the last script of the list
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.theme)
        {
            ScriptView view;
            ScriptFolder folder(view);
            folder.write("Alpha.txt", "CONTROL type='Knob' name='FromAlpha' parent='root'");
            folder.write("Beta.txt", "CONTROL type='Knob' name='FromBeta' parent='root'");
            view.parse(std::string("ALTERNATIVE filename='Alpha.txt' name='Alpha'\n"
                                   "ALTERNATIVE filename='Beta.txt' name='Beta'\n"
                                   "ALTERNATIVE filename='Alpha.txt' name='Again'\n"
                                   "THEME name='")
                + c.theme + "'");
            BOOST_TEST(view.find(c.loaded) != nullptr);
            BOOST_TEST(view.find(c.notLoaded) == nullptr);
            BOOST_TEST(view.viewMan.skin().getThemeScript(2) == nullptr); // a path is listed once
            BOOST_TEST(view.viewMan.graphics().getCurrentTheme() == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(theme_lines_without_a_loadable_script)
{
    ScriptView view;
    ScriptFolder folder(view);
    {
        ZarnTest::LogCapture log;
        view.parse("ALTERNATIVE filename='../Alpha.txt' name='Up'\n"
                   "ALTERNATIVE filename='Alpha.txt'\n"
                   "THEME name='Up'");
        BOOST_TEST(view.viewMan.skin().getThemeScript(0) == nullptr);
        BOOST_TEST(log.contains("ALTERNATIVE Up refused: '../Alpha.txt' is no file name"));
        BOOST_TEST(log.contains("No scripts, can't load Theme"));
    }
    // A theme's script lies in its theme folder, by the full path the theme search listed: it
    // loads, and the theme's number stays current for its graphics.
    const std::string themePath = folder.data + "/Themes/Dark/Scripts/Zarn.txt";
    std::filesystem::create_directories(folder.data + "/Themes/Dark/Scripts");
    std::ofstream(themePath, std::ios::binary)
        << "CONTROL type='Knob' name='FromDark' parent='root'";
    BOOST_REQUIRE(view.viewMan.skin().addThemeScript(themePath.c_str(), "Dark", 2, false));
    ZarnTest::LogCapture log;
    view.parse("THEME name='Dark'");
    BOOST_TEST(view.viewMan.graphics().getCurrentTheme() == 2);
    BOOST_TEST(log.contains("THEME Dark: loading"));
    BOOST_TEST(view.find("FromDark") != nullptr);

    const std::string tooLong(KT_SkinLoader::kScriptPathSize, 'p');
    BOOST_TEST(!view.viewMan.skin().addThemeScript(tooLong.c_str(), "Long", 0, false));
    BOOST_TEST(
        !view.viewMan.skin().addThemeScript("Fine.txt", "AThemeNameOfMoreThanThirtyOneChars", 0, false));
    BOOST_TEST(view.viewMan.skin().getThemeScript(1) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace layout_script_tests
