// The built-in control types: their table and registration, the placeholder each is made as
// (type record, port, container), what a placeholder draws and where, name labels, and copies
// of a subtree.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Control/KT_CompositeView.h"
#include "KT_Editor/Controls/Graphs/KT_GenericEQ_View.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Drawing/KT_GraphicFilters.h"
#include "KT_Editor/Drawing/KT_LitPrimitives.h"
#include "KT_Editor/Control/KT_PlaceholderControl.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Values/KT_View_KnobInt.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Presets/KT_View_PresetViews.h"
#include "KT_Editor/Controls/Panes/KT_View_Rack.h"
#include "KT_Editor/Controls/Designer/KT_View_ControlLink.h"
#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"
#include "KT_Editor/Controls/Graphs/KT_View_MultiDataGraph.h"
#include "KT_Editor/Controls/Values/KT_View_RadiusDial.h"
#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"
#include "KT_Editor/Controls/Panes/KT_View_Surface.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Designer/KT_View_ColourView.h"
#include "KT_Editor/Control/KT_ViewGraphicControl.h"
#include "KT_Editor/Controls/Panes/KT_View_NodeView.h"
#include "KT_Editor/Controls/Text/KT_View_Display.h"
#include "KT_Editor/Controls/Values/KT_View_Draggable.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQ6_View.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"
#include "KT_Editor/Controls/Graphs/KT_View_GraphicsScene.h"
#include "KT_Editor/Controls/Graphs/KT_View_Grid.h"
#include "KT_Editor/Controls/Graphs/KT_View_Keyboard.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Graphs/KT_View_Meter.h"
#include "KT_Editor/Controls/Values/KT_View_MetaRange.h"
#include "KT_Editor/Controls/Values/KT_View_MetaXY.h"
#include "KT_Editor/Controls/Values/KT_View_MidiLearn.h"
#include "KT_Editor/Controls/Graphs/KT_View_ModulationTable.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiStage.h"
#include "KT_Editor/Controls/Designer/KT_View_Palette.h"
#include "KT_Editor/Controls/Graphs/KT_View_Table.h"
#include "KT_Editor/Controls/Values/KT_View_RecKnob.h"
#include "KT_Editor/Controls/Values/KT_View_Scale4.h"
#include "KT_Editor/Controls/Curves/KT_View_ShapeView.h"
#include "KT_Editor/Controls/Values/KT_View_Slider.h"
#include "KT_Editor/Controls/Curves/KT_View_SplineWave.h"
#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"
#include "KT_Editor/Controls/Text/KT_View_ValueDisplay.h"
#include "KT_Editor/Control/KT_ViewLayout.h"
#include "KT_Editor/Controls/Text/KT_View_Header.h"
#include "KT_Editor/Controls/Values/KT_View_Hotspot.h"
#include "KT_Editor/Controls/Text/KT_View_InfoDisplay.h"
#include "KT_Editor/Controls/Values/KT_View_StateButton.h"
#include "KT_Editor/Controls/Text/KT_View_TextInput.h"
#include "KT_Editor/Controls/Graphs/KT_View_TreeGraph.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

namespace builtin_control_tests {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kAccentPixel = 0xFFE08A2Cu;

struct ExpectedType {
    const char* name;
    float width;
    float height;
    int32_t labelCode;
    bool container;
};

const ExpectedType kExpectedTypes[] = {
    { "Knob", 28, 28, 23, false },
    { "Rotary Switch", 28, 28, 23, false },
    { "Pane", 200, 200, 0, true },
    { "RoundedPane", 200, 200, 0, true },
    { "Display", 64, 12, 17, false },
    { "ValueDisplay", 64, 12, 17, false },
    { "Label", 64, 12, 0, false },
    { "EditMenus", 64, 12, 17, false },
    { "LayerSelector", 200, 16, 0, false },
    { "Meter", 103, 16, 23, false },
    { "Button On-Off", 26, 12, 23, false },
    { "Radio/Buttongroup", 30, 100, 23, false },
    { "Wire Out", 24, 24, 23, false },
    { "Wire In", 24, 24, 23, false },
    { "Dragable", 26, 12, 23, false },
    { "DataGraph", 128, 128, 23, false },
    { "MultiDataGraph", 128, 128, 23, false },
    { "Slider", 24, 103, 23, false },
    { "RangeSlider", 24, 103, 23, false },
    { "GraphicsScene", 100, 103, 23, false },
    { "PresetManager", 400, 400, 0, false },
    { "PresetSelector", 400, 400, 0, false },
    { "PresetSaver", 26, 12, 23, false },
    { "PresetTagger", 64, 12, 17, false },
    { "Keyboard", 720, 108, 23, false },
    { "KeyboardV2", 720, 108, 23, false },
    { "MetaXY", 28, 28, 23, false },
    { "UnoSplineWave", 256, 64, 17, false },
    { "SplineWave", 256, 64, 17, false },
    { "Palette", 24, 103, 23, false },
    { "CompositeView", 128, 128, 0, true },
    { "Surface", 32, 32, 0, false },
    { "ViewPrimitive", 128, 32, 23, false },
    { "ViewLight", 128, 32, 0, false },
    { "StandardFilter", 128, 32, 0, false },
    { "Shadow", 128, 32, 0, false },
    { "PNoise", 128, 32, 0, false },
    { "BumpFilter", 128, 32, 0, false },
    { "RadiusDial", 64, 64, 23, false },
    { "EQView", 221, 117, 23, false },
    { "EQ6_View", 221, 117, 23, false },
    { "GenericEQ_View", 221, 117, 23, false },
    { "SnapshotDial", 129, 129, 23, false },
    { "MultiPoint", 200, 100, 23, false },
    { "MultiOrder", 200, 16, 23, false },
    { "Grid", 200, 100, 23, false },
    { "Rack", 200, 400, 0, true },
    { "Scale4", 132, 68, 23, false },
    { "CollPane", 200, 200, 0, true },
    { "MultiStage", 200, 100, 23, false },
    { "XY", 167, 167, 23, false },
    { "MetaRange", 167, 167, 23, false },
    { "Rec_Knob", 28, 28, 23, false },
    { "GenericStep", 132, 68, 23, false },
    { "FaderBox16", 161, 103, 23, false },
    { "InfoDisplay", 200, 24, 0, false },
    { "GSwitch", 16, 16, 17, false },
    { "ColourView", 100, 100, 23, false },
    { "ShapeEditView", 300, 100, 23, false },
    { "Hotspot", 24, 24, 23, false },
    { "ControlLink", 28, 28, 23, false },
    { "MidiLearnPane", 200, 200, 0, true },
    { "MidiAssignMenu", 430, 12, 17, false },
    { "PreferencesMenu", 430, 12, 17, false },
    { "ModulationTable", 430, 12, 17, false },
    { "GraphicControl", 128, 128, 23, false },
    { "TreeGraph", 24, 24, 23, false },
    { "NodeView", 240, 240, 23, false },
    { "TagFilter", 200, 100, 0, false },
    { "PresetBrowser", 200, 100, 0, false },
    { "PresetInspector", 200, 100, 0, false },
    { "Layout-Spacer", 10, 10, 0, false },
    { "Layout-Stack", 100, 100, 0, true },
    { "Layout-LineFlow", 100, 100, 0, true },
    { "TextInput", 64, 12, 0, false },
    { "Header", 64, 12, 0, false },
    { "StateButton", 26, 12, 0, false },
};
constexpr int32_t kExpectedCount = int32_t(sizeof(kExpectedTypes) / sizeof(kExpectedTypes[0]));

/** The name a new control of each registered type takes: "<prefix> <object id>", or the prefix
 *  alone where it is not numbered (the MIDI tables, whose messages go by name). */
struct ExpectedName {
    const char* type;
    const char* prefix;
    bool numbered;
};

const ExpectedName kExpectedNames[] = {
    { "Knob", "Knob", true },
    { "Rotary Switch", "Rotary Switch", true },
    { "Pane", "Pane", true },
    { "RoundedPane", "RoundedPane", true },
    { "Display", "Display", true },
    { "ValueDisplay", "Display", true },
    { "Label", "Label", true },
    { "EditMenus", "EditMenu", true },
    { "LayerSelector", "LayerSelector", true },
    { "Meter", "Meter", true },
    { "Button On-Off", "Button", true },
    { "Radio/Buttongroup", "Radio", true },
    { "Wire Out", "WireOut", true },
    { "Wire In", "WireIn", true },
    { "Dragable", "Dragable", true },
    { "DataGraph", "DataGraph", true },
    { "MultiDataGraph", "MultiDataGraph", true },
    { "Slider", "Slider", true },
    { "RangeSlider", "RangeSlider", true },
    { "GraphicsScene", "Button", true },
    { "PresetManager", "PresetManager", true },
    { "PresetSelector", "PresetSelector", true },
    { "PresetSaver", "PresetSaver", true },
    { "PresetTagger", "PresetTagger", true },
    { "Keyboard", "Keyboard", true },
    { "KeyboardV2", "KeyboardV2", true },
    { "MetaXY", "MetaXY", true },
    { "UnoSplineWave", "SplineWave", true },
    { "SplineWave", "SplineWave", true },
    { "Palette", "Palette", true },
    { "CompositeView", "CompositeView", true },
    { "Surface", "Surface", true },
    { "ViewPrimitive", "ViewPrimitive", true },
    { "ViewLight", "ViewLight", true },
    { "StandardFilter", "Standard Filter", true },
    { "Shadow", "Shadow", true },
    { "PNoise", "PNoise", true },
    { "BumpFilter", "Bump", true },
    { "RadiusDial", "RadiusDial", true },
    { "EQView", "EQView", true },
    { "EQ6_View", "EQ6_View", true },
    { "GenericEQ_View", "EQ_Generic_View", true },
    { "SnapshotDial", "SnapshotDial", true },
    { "MultiPoint", "Multipoint", true },
    { "MultiOrder", "MultiOrder", true },
    { "Grid", "Grid", true },
    { "Rack", "Rack", true },
    { "Scale4", "Scale4", true },
    { "CollPane", "Pane", true },
    { "MultiStage", "MultiStage", true },
    { "XY", "XY", true },
    { "MetaRange", "MetaRange", true },
    { "Rec_Knob", "Rec_Knob", true },
    { "GenericStep", "GenericStep", true },
    { "FaderBox16", "FaderBox", true },
    { "InfoDisplay", "InfoDisplay", true },
    { "GSwitch", "GSwitch", true },
    { "ColourView", "ColourView", true },
    { "ShapeEditView", "ShapeView", true },
    { "Hotspot", "Hotspot", true },
    { "ControlLink", "ControlLink", true },
    { "MidiLearnPane", "MidiLearnPane", false },
    { "MidiAssignMenu", "MidiAssignMenu", false },
    { "PreferencesMenu", "PreferencesMenu", true },
    { "ModulationTable", "ModulationTable", true },
    { "GraphicControl", "GraphicControl", true },
    { "TreeGraph", "TreeGraph", true },
    { "NodeView", "NodeView", true },
    { "TagFilter", "TagFilter", true },
    { "PresetBrowser", "PresetBrowser", true },
    { "PresetInspector", "PresetInspector", true },
    { "Layout-Spacer", "Layout-Spacer", true },
    { "Layout-Stack", "Layout-Stack", true },
    { "Layout-LineFlow", "Layout-LineFlow", true },
    { "TextInput", "TextInput", true },
    { "Header", "Header", true },
    { "StateButton", "StateButton", true },
    { "MultiKnob", "MultiKnob", true },
};

int32_t builtInIndexOf(const KT_ControlTypeInfo& record)
{
    for (int32_t i = 0; i < kExpectedCount; ++i) {
        if (std::strncmp(record.typeName, kExpectedTypes[i].name, sizeof(record.typeName)) == 0)
            return i;
    }
    return -1;
}

int32_t countTypes(const KT_View_ControlsRegistrar& registry)
{
    int32_t count = 0;
    for (const KT_ControlTypeInfo* t = registry.getControlTypes(); t != nullptr; t = t->next)
        ++count;
    return count;
}

bool sameBounds(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

/** An instrument with one module and parameters for controls to show. */
struct Panel {
    Panel()
    {
        module = audio.addModule("VCF1", "Filter");
        amount = audio.add(module, "Amt", "Amount", KT_PARAM_CONTINUOUS, 0, 1, 0.5f);
        cutoff = audio.add(module, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        bare.initializeConnections(nullptr);
    }
    RigAudioMan audio;
    /** A view interface without an editor, for controls made without one. */
    RigView bare { audio };
    int32_t module, amount, cutoff;
};

/** What a draw changed on a cleared context: inside and outside a rectangle. */
struct Changed {
    int inside = 0;
    int outside = 0;
    int minX = 1 << 30;
    int maxX = -1;
};

Changed changedPixels(const KT_Context& context, const KT_Rect& r)
{
    Changed changed;
    for (int y = 0; y < context.getHeight(); ++y) {
        for (int x = 0; x < context.getWidth(); ++x) {
            if (getContextPixel(&context, x, y) == 0)
                continue;
            const bool in
                = x >= int(r.x) && x < int(r.x + r.w) && y >= int(r.y) && y < int(r.y + r.h);
            (in ? changed.inside : changed.outside) += 1;
            changed.minX = std::min(changed.minX, x);
            changed.maxX = std::max(changed.maxX, x);
        }
    }
    return changed;
}

/**
 * The switches, plugs, MIDI tables, rack, preset views, point editors and composite.
 * True when the control is of one of these kinds (its checks made).
 */
bool checkSwitchesWiresTablesAndPoints(
    const ExpectedType& e, const std::unique_ptr<KT_ViewControl>& control,
    const KT_ControlTypeInfo* type, [[maybe_unused]] Panel& panel)
{
    const bool isButton = std::string(e.name) == "Button On-Off";
    if (isButton || std::string(e.name) == "Radio/Buttongroup") {
        // The real switches: named "Button %d" and "Radio %d", two and eight ports.
        BOOST_TEST(type
            == (isButton ? &KT_View_Button::typeInfo() : &KT_View_Radio::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind(isButton ? "Button " : "Radio ", 0)
            == 0);
        BOOST_TEST(control->getNumPorts() == (isButton ? 2 : 8));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (isButton ? "Button Value" : "Radio 1"));
        return true;
    }
    if (std::string(e.name) == "Surface") {
        // The real surface: no port, one graphic slot.
        BOOST_TEST(type == &KT_View_Surface::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("Surface ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(control->getNumGraphicSlots() == 1);
        return true;
    }
    if (std::string(e.name) == "Wire In" || std::string(e.name) == "Wire Out") {
        // The cable plugs: the target binds a source selector and the boss's two texts,
        // the source has no port.
        const bool target = std::string(e.name) == "Wire In";
        BOOST_TEST(type
            == (target ? &KT_View_WireIn::typeInfo() : &KT_View_WireOut::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind(target ? "WireIn " : "WireOut ", 0)
            == 0);
        BOOST_TEST(control->getNumPorts() == (target ? 3 : 0));
        if (target) {
            BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
            BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "Wire Param");
        }
        return true;
    }
    if (std::string(e.name) == "MidiLearnPane" || std::string(e.name) == "MidiAssignMenu"
        || std::string(e.name) == "ModulationTable") {
        // The MIDI learn pane (a pane: its layer port) and the two tables (no ports); the
        // pane and the assign table carry the names their InterCom messages go to.
        BOOST_TEST(
            control->getNumPorts() == (std::string(e.name) == "MidiLearnPane" ? 1 : 0));
        if (std::string(e.name) == "ModulationTable")
            BOOST_TEST(std::string(control->getName()).rfind("ModulationTable ", 0) == 0);
        else
            BOOST_TEST(std::string(control->getName()) == e.name);
        BOOST_TEST(type
            == (std::string(e.name) == "MidiLearnPane" ? &KT_View_MidiLearnPane::typeInfo()
                    : std::string(e.name) == "MidiAssignMenu"
                    ? &KT_View_MidiAssignMenu::typeInfo()
                    : &KT_View_ModulationTable::typeInfo()));
        return true;
    }
    if (std::string(e.name) == "Rack") {
        // The rack: no ports, four colour slots and its background graphic, a container
        // on the timer.
        BOOST_TEST(type == &KT_View_Rack::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("Rack ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(control->getNumColourSlots() == 4);
        BOOST_TEST(control->isContainer());
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    if (const auto* view = dynamic_cast<KT_View_PresetView*>(control.get())) {
        // The preset views: no ports, six colour slots, the "Presets" list by default;
        // the folder tree counts on the timer, and both lists open their rename box on it.
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(control->getNumColourSlots() == KT_View_PresetView::kNumColourSlots);
        BOOST_TEST(std::string(view->getModuleName()) == "Presets");
        BOOST_TEST(control->isTimerEnabled()
            == (std::string(e.name) == "PresetManager"
                || std::string(e.name) == "PresetSelector"));
        return true;
    }
    if (std::string(e.name) == "MultiPoint" || std::string(e.name) == "MultiOrder") {
        // The wave-set editor ("Curve", "Wavetables", "Select", "Mode") and its order
        // strip ("Curve", "Cluster", "Select", "Mode", on the timer).
        const bool editor = std::string(e.name) == "MultiPoint";
        BOOST_TEST(type
            == (editor ? &KT_View_Multipoint::typeInfo()
                       : &KT_View_MultiOrder::typeInfo()));
        const char* prefix = editor ? "Multipoint " : "MultiOrder ";
        BOOST_TEST(std::string(control->getName()).rfind(prefix, 0) == 0);
        BOOST_TEST(control->getNumPorts() == 4);
        BOOST_REQUIRE(control->getPortDefinition(1) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(1)->name)
            == (editor ? "Wavetables" : "Cluster"));
        BOOST_TEST(control->isTimerEnabled() == !editor);
        return true;
    }
    if (std::string(e.name) == "CompositeView") {
        // The image designer: one port whose values it ignores, on the timer.
        BOOST_TEST(type == &KT_CompositeView::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("CompositeView ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 1);
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    return false;
}

/**
 * The primitives, filters, value controls, ranges, edit menus, shape and palette, and
 * graphic tools.
 * True when the control is of one of these kinds (its checks made).
 */
bool checkPrimitivesValuesAndRanges(
    const ExpectedType& e, const std::unique_ptr<KT_ViewControl>& control,
    const KT_ControlTypeInfo* type, Panel& panel)
{
    if (std::string(e.name) == "ViewPrimitive" || std::string(e.name) == "ViewLight"
        || std::string(e.name) == "GraphicsScene") {
        // The lit primitive ("Value", the light flag), the light (no port, the light
        // flag) and the graphics scene ("Scene", twenty graphic slots).
        const bool light = std::string(e.name) == "ViewLight";
        const bool scene = std::string(e.name) == "GraphicsScene";
        BOOST_TEST(control->getNumPorts() == (light ? 0 : 1));
        BOOST_TEST(((control->getFlags() & kObjLight) != 0) == !scene);
        if (!light) {
            BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
            BOOST_TEST(std::string(control->getPortDefinition(0)->name)
                == (scene ? "Scene" : "Value"));
        }
        BOOST_TEST(control->getNumGraphicSlots() == (scene ? 20 : light ? 0 : 2));
        return true;
    }
    if (dynamic_cast<KT_GraphicFilter*>(control.get()) != nullptr) {
        // The graphic filters: no port, the filter flag.
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST((control->getFlags() & kObjFilter) != 0);
        return true;
    }
    if (std::string(e.name) == "Slider" || std::string(e.name) == "FaderBox16") {
        // The slider ("Slider Value", "Feedback") and the fader box ("Hilite Step",
        // "Value 1" .. "Value 16", on the timer).
        const bool slider = std::string(e.name) == "Slider";
        BOOST_TEST(type
            == (slider ? &KT_View_Slider::typeInfo() : &KT_View_FaderBox::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind(slider ? "Slider " : "FaderBox ", 0)
            == 0);
        BOOST_TEST(control->getNumPorts() == (slider ? 2 : 17));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (slider ? "Slider Value" : "Hilite Step"));
        BOOST_TEST(control->isTimerEnabled() == !slider);
        BOOST_TEST(control->isValueControl() == slider);
        return true;
    }
    if (std::string(e.name) == "RangeSlider" || std::string(e.name) == "ControlLink") {
        // The range slider ("Min Value", "Max Value": continuous only) and the control
        // link (a discrete "dummyParam" it ignores, on the timer for its active state).
        const bool range = std::string(e.name) == "RangeSlider";
        BOOST_TEST(type
            == (range ? &KT_View_RangeSlider::typeInfo()
                      : &KT_View_ControlLink::typeInfo()));
        BOOST_TEST(control->getNumPorts() == (range ? 2 : 1));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (range ? "Min Value" : "dummyParam"));
        BOOST_TEST(control->getNumGraphicSlots() == (range ? 3 : 2));
        BOOST_TEST(control->isTimerEnabled() == !range);
        BOOST_TEST(
            control->getPortDefinition(0)->acceptsType(KT_PARAM_CONTINUOUS) == range);
        return true;
    }
    if (std::string(e.name) == "MetaXY" || std::string(e.name) == "MetaRange"
        || std::string(e.name) == "XY") {
        // The meta pad (four X and four Y ports, on the timer), the meta range ("Upper",
        // "Lower" and the target "Param", on the timer) and the XY pad ("X Value",
        // "Y Value"), each named after its type.
        const std::string name = e.name;
        BOOST_TEST(type
            == (name == "MetaXY"       ? &KT_View_MetaXY::typeInfo()
                    : name == "XY" ? &KT_View_XY::typeInfo()
                                   : &KT_View_MetaRange::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind(name + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == (name == "MetaXY" ? 8 : name == "XY" ? 2 : 3));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (name == "MetaXY" ? "MetaX Value1" : name == "XY" ? "X Value" : "Upper"));
        BOOST_TEST(control->isTimerEnabled() == (name != "XY"));
        BOOST_TEST(control->connectParameterPort(0, panel.cutoff, panel.bare));
        BOOST_TEST(control->getValue(0) == 64.f);
        return true;
    }
    if (std::string(e.name) == "EditMenus") {
        // The real edit-mode field: "EditMenu %d", no port, four colour slots, a timer.
        BOOST_TEST(type == &KT_View_EditMenus::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("EditMenu ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(control->getNumColourSlots() == 4);
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    if (std::string(e.name) == "ShapeEditView" || std::string(e.name) == "Palette") {
        // The shape lab ("ShapeView %d", three listener ports) and the tool palette
        // ("Palette %d", no client): no parameter port.
        const bool shape = std::string(e.name) == "ShapeEditView";
        BOOST_TEST(type
            == (shape ? &KT_View_ShapeView::typeInfo() : &KT_View_Palette::typeInfo()));
        BOOST_TEST(
            std::string(control->getName()).rfind(shape ? "ShapeView " : "Palette ", 0)
            == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(KT_ControlLinks(*control).getNumListenerPorts() == (shape ? 3 : 0));
        return true;
    }
    if (std::string(e.name) == "GraphicControl" || std::string(e.name) == "NodeView") {
        // The stack workbench (a colour and two graphic slots, no stack) and its tree
        // list (showing nothing), each named after its type, without ports.
        const bool bench = std::string(e.name) == "GraphicControl";
        BOOST_TEST(type
            == (bench ? &KT_ViewGraphicControl::typeInfo() : &KT_View_NodeView::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(control->getNumGraphicSlots() == (bench ? 2 : 0));
        return true;
    }
    return false;
}

/**
 * The colour view, switches and meters, keyboard and scale, record knob, envelope editor,
 * graph, info line and displays.
 * True when the control is of one of these kinds (its checks made).
 */
bool checkColoursKeysAndDisplays(
    const ExpectedType& e, const std::unique_ptr<KT_ViewControl>& control,
    const KT_ControlTypeInfo* type, Panel& panel)
{
    if (std::string(e.name) == "ColourView") {
        // The real colour swatch: "ColourView %d", no port, showing no colour.
        BOOST_TEST(type == &KT_View_ColourView::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("ColourView ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(
            static_cast<KT_View_ColourView*>(control.get())->getShownColour() == nullptr);
        return true;
    }
    if (std::string(e.name) == "GSwitch" || std::string(e.name) == "Meter") {
        // The look switch ("File", "Scale") and the meter ("Meter Value", "MultiMeter",
        // "SurroundVU", on the timer), each named after its type.
        const bool isSwitch = std::string(e.name) == "GSwitch";
        BOOST_TEST(type
            == (isSwitch ? &KT_View_GSwitch::typeInfo() : &KT_View_Meter::typeInfo()));
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == (isSwitch ? 2 : 3));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (isSwitch ? "File" : "Meter Value"));
        BOOST_TEST(control->isTimerEnabled() == !isSwitch);
        return true;
    }
    if (std::string(e.name) == "KeyboardV2" || std::string(e.name) == "Scale4") {
        // The keyboard (key meters, the played key and velocity, the held notes; on the
        // timer) and the scale editor (the curve block and a meter), named after their
        // types.
        const bool keyboard = std::string(e.name) == "KeyboardV2";
        BOOST_TEST(type
            == (keyboard ? &KT_View_KeyboardV2::typeInfo() : &KT_View_Scale4::typeInfo()));
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == (keyboard ? 5 : 2));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (keyboard ? "KeyMeter" : "Scale"));
        BOOST_TEST(control->isTimerEnabled() == keyboard);
        return true;
    }
    if (std::string(e.name) == "Rec_Knob") {
        // The record knob: "Value", "Menu", "RecParam" and the step counter "RecStep".
        BOOST_TEST(type == &KT_View_Rec_Knob::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("Rec_Knob ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 4);
        BOOST_REQUIRE(control->getPortDefinition(3) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(3)->name) == "RecStep");
        BOOST_TEST(control->connectParameterPort(0, panel.cutoff, panel.bare));
        BOOST_TEST(control->getValue(0) == 64.f);
        return true;
    }
    if (std::string(e.name) == "MultiStage") {
        // The envelope editor: eight block ports and eight phase ports, on the timer.
        BOOST_TEST(type == &KT_View_MultiStage::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("MultiStage ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 16);
        BOOST_REQUIRE(control->getPortDefinition(12) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(8)->name) == "MSEG5");
        BOOST_TEST(std::string(control->getPortDefinition(12)->name) == "Phase5");
        BOOST_TEST(control->getPortDefinition(8)->acceptsType(KT_PARAM_COMPLEX_GRID));
        BOOST_TEST(!control->getPortDefinition(8)->acceptsType(KT_PARAM_CONTINUOUS));
        BOOST_TEST(control->getPortDefinition(12)->acceptsType(KT_PARAM_METER));
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    if (std::string(e.name) == "DataGraph") {
        // The data graph: eight ports, the spectrum a data block, on the timer.
        BOOST_TEST(type == &KT_View_DataGraph::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("DataGraph ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 8);
        BOOST_REQUIRE(control->getPortDefinition(3) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(3)->name) == "Plain Spectrum");
        BOOST_TEST(control->getPortDefinition(3)->acceptsType(KT_PARAM_COMPLEX_DATA));
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    if (std::string(e.name) == "InfoDisplay") {
        // The info line: the mode port and the three it binds itself, on the timer, in
        // the info-line chain, with its two button actions.
        BOOST_TEST(type == &KT_View_InfoDisplay::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("InfoDisplay ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 4);
        BOOST_REQUIRE(control->getPortDefinition(3) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(3)->name) == "Display PAGES");
        BOOST_TEST(control->isTimerEnabled());
        BOOST_TEST((control->getFlags() & kObjDisplay) != 0);
        BOOST_REQUIRE(control->getButtonActionProvider() != nullptr);
        std::vector<View_ButtonAction*> actions;
        control->getButtonActionProvider()->collectActions(actions);
        BOOST_TEST(actions.size() == 2u);
        return true;
    }
    if (std::string(e.name) == "Display" || std::string(e.name) == "ValueDisplay") {
        // The choice display ("integer", "meter", "target") and the read-out (one port
        // for every type), both named "Display %d".
        const bool choice = std::string(e.name) == "Display";
        BOOST_TEST(type
            == (choice ? &KT_View_Display::typeInfo() : &KT_View_ValueDisplay::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind("Display ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == (choice ? 3 : 1));
        if (choice) {
            BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
            BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "integer");
        }
        return true;
    }
    return false;
}

/**
 * The wave editors, layouts and header, equalisers, graphs and dials, and edit tools.
 * True when the control is of one of these kinds (its checks made).
 */
bool checkWavesLayoutsAndTools(
    const ExpectedType& e, const std::unique_ptr<KT_ViewControl>& control,
    const KT_ControlTypeInfo* type, [[maybe_unused]] Panel& panel)
{
    if (std::string(e.name) == "SplineWave" || std::string(e.name) == "UnoSplineWave") {
        // The spline editors: their own records, both named "SplineWave %d", with the
        // ports "Spline" and "ZoomX".
        const bool uno = std::string(e.name) == "UnoSplineWave";
        BOOST_TEST(type
            == (uno ? &KT_UnorderedSplineEditor::typeInfo()
                    : &KT_SplineWaveEditor::typeInfo()));
        BOOST_TEST(std::string(control->getName()).rfind("SplineWave ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 2);
        BOOST_REQUIRE(control->getPortDefinition(1) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(1)->name) == "ZoomX");
        return true;
    }
    if (std::string(e.name).rfind("Layout-", 0) == 0 || std::string(e.name) == "Header"
        || std::string(e.name) == "StateButton" || std::string(e.name) == "TextInput") {
        // The layouts and the controls they size: no port, named after their type, a
        // resize policy.
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(dynamic_cast<KT_Layout::ResizeSetable*>(control.get()) != nullptr);
        return true;
    }
    if (std::string(e.name) == "EQView" || std::string(e.name) == "EQ6_View") {
        // The fixed equaliser views: their own records, named after their type, with
        // set, meter and mode ports.
        const bool six = std::string(e.name) == "EQ6_View";
        BOOST_TEST(
            type == (six ? &KT_View_EQ6_View::typeInfo() : &KT_View_EQView::typeInfo()));
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == (six ? 39 : 27));
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "Freq LowShelf");
        return true;
    }
    if (std::string(e.name) == "GenericEQ_View") {
        // The configurable equaliser view: its own record and instance name, 51 ports.
        BOOST_TEST(type == &KT_View_GenericEQ_View::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("EQ_Generic_View ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == KT_View_GenericEQ_View::kNumPorts);
        return true;
    }
    if (std::string(e.name) == "MultiDataGraph" || std::string(e.name) == "RadiusDial") {
        // The multi-curve graph and the radius dial: their own records, named after their
        // type, four ports each.
        const bool graph = std::string(e.name) == "MultiDataGraph";
        BOOST_TEST(type
            == (graph ? &KT_View_MultiDataGraph::typeInfo()
                      : &KT_View_RadiusDial::typeInfo()));
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 4);
        BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(0)->name)
            == (graph ? "RenderData" : "RadiusDial Angle"));
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    if (std::string(e.name) == "Hotspot" || std::string(e.name) == "TreeGraph") {
        // The edit tools: no port; the hotspot's one picture slot, the tree graph's
        // five colours.
        const bool hotspot = std::string(e.name) == "Hotspot";
        BOOST_TEST(type
            == (hotspot ? &KT_View_Hotspot::typeInfo() : &KT_View_TreeGraph::typeInfo()));
        BOOST_TEST(
            std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 0);
        BOOST_TEST(control->getNumGraphicSlots() == (hotspot ? 1 : 0));
        BOOST_TEST(control->getNumColourSlots() == (hotspot ? 0 : 5));
        return true;
    }
    if (std::string(e.name) == "Dragable") {
        // The drag source: its data and command ports, on the timer for its resets.
        BOOST_TEST(type == &KT_View_Draggable::typeInfo());
        BOOST_TEST(std::string(control->getName()).rfind("Dragable ", 0) == 0);
        BOOST_TEST(control->getNumPorts() == 2);
        BOOST_REQUIRE(control->getPortDefinition(1) != nullptr);
        BOOST_TEST(std::string(control->getPortDefinition(1)->name) == "Commands");
        BOOST_TEST(control->isTimerEnabled());
        return true;
    }
    return false;
}

BOOST_AUTO_TEST_SUITE(BuiltInControlTypes)

BOOST_AUTO_TEST_CASE(the_table_holds_the_77_types_in_order)
{
    BOOST_REQUIRE(KT_numBuiltInControlTypes() == kExpectedCount);
    for (int32_t i = 0; i < kExpectedCount; ++i) {
        const ExpectedType& e = kExpectedTypes[i];
        BOOST_TEST_CONTEXT(i << " " << e.name)
        {
            const KT_BuiltInControlType* row = KT_builtInControlType(i);
            BOOST_REQUIRE(row != nullptr);
            BOOST_TEST(std::string(row->name) == e.name);
            BOOST_TEST(row->width == e.width);
            BOOST_TEST(row->height == e.height);
            BOOST_TEST(row->labelCode == e.labelCode);
            BOOST_TEST(row->container == e.container);
            BOOST_TEST(KT_findBuiltInControlType(e.name) == row);
            BOOST_TEST(KT_builtInControlFactory(i) != nullptr);
        }
    }
    BOOST_TEST(KT_builtInControlType(kExpectedCount) == nullptr);
    BOOST_TEST(KT_builtInControlType(-1) == nullptr);
    BOOST_TEST(KT_builtInControlFactory(kExpectedCount) == nullptr);
    BOOST_TEST(KT_findBuiltInControlType("Knobs") == nullptr);
}

BOOST_AUTO_TEST_CASE(registration_keeps_the_order_and_a_second_one_changes_nothing)
{
    ZarnTest::LogCountScope counts;
    KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
    // The process-wide registry may hold them already (an editor opened before): then this
    // first call is refused as well, which the check below does not mind.
    KT_registerBuiltInControlTypes(*registry);

    std::vector<int32_t> order;
    for (const KT_ControlTypeInfo* t = registry->getControlTypes(); t != nullptr; t = t->next) {
        const int32_t i = builtInIndexOf(*t);
        if (i < 0)
            continue;
        order.push_back(i);
        BOOST_TEST_CONTEXT(kExpectedTypes[i].name)
        {
            BOOST_TEST(t->defaultWidth == kExpectedTypes[i].width);
            BOOST_TEST(t->defaultHeight == kExpectedTypes[i].height);
            BOOST_TEST(t->labelCode() == kExpectedTypes[i].labelCode);
            const std::string name = t->typeName;
            const size_t size = name == "Label"                         ? sizeof(KT_View_Label)
                : name == "Pane" || name == "RoundedPane" || name == "CollPane"
                ? sizeof(KT_View_Pane)
                : name == "Surface" ? sizeof(KT_View_Surface)
                : name == "Knob"                          ? sizeof(KT_View_Knob)
                : name == "Button On-Off"                 ? sizeof(KT_View_Button)
                : name == "Radio/Buttongroup"             ? sizeof(KT_View_Radio)
                : name == "EditMenus"                     ? sizeof(KT_View_EditMenus)
                : name == "ColourView"                    ? sizeof(KT_View_ColourView)
                : name == "GraphicControl"                ? sizeof(KT_ViewGraphicControl)
                : name == "NodeView"                      ? sizeof(KT_View_NodeView)
                : name == "GSwitch"                       ? sizeof(KT_View_GSwitch)
                : name == "Meter"                         ? sizeof(KT_View_Meter)
                : name == "Display"                       ? sizeof(KT_View_Display)
                : name == "ValueDisplay"                  ? sizeof(KT_View_ValueDisplay)
                : name == "Rec_Knob"                      ? sizeof(KT_View_Rec_Knob)
                : name == "KeyboardV2"                    ? sizeof(KT_View_KeyboardV2)
                : name == "Scale4"                        ? sizeof(KT_View_Scale4)
                : name == "Wire In"                       ? sizeof(KT_View_WireIn)
                : name == "Wire Out"                      ? sizeof(KT_View_WireOut)
                : name == "CompositeView"                 ? sizeof(KT_CompositeView)
                : name == "PresetManager"                 ? sizeof(KT_View_PresetManager)
                : name == "PresetSelector"                ? sizeof(KT_View_PresetSelector)
                : name == "PresetSaver"                   ? sizeof(KT_View_PresetSaver)
                : name == "PresetBrowser"                 ? sizeof(KT_View_PresetBrowser)
                : name == "Rack"                          ? sizeof(KT_View_Rack)
                : name == "StandardFilter"                ? sizeof(KT_View_StandardFilter)
                : name == "Shadow"                        ? sizeof(KT_View_Shadow)
                : name == "PNoise"                        ? sizeof(KT_View_PNoise)
                : name == "BumpFilter"                    ? sizeof(KT_View_BumpFilter)
                : name == "ViewPrimitive"                 ? sizeof(KT_ViewPrimitive)
                : name == "ViewLight"                     ? sizeof(KT_ViewLight)
                : name == "GraphicsScene"                 ? sizeof(KT_View_GraphicsPlotter)
                : name == "Layout-Stack"                  ? sizeof(KT_Layout::Stack)
                : name == "Layout-LineFlow"               ? sizeof(KT_Layout::LineFlow)
                : name == "Layout-Spacer"                 ? sizeof(KT_Layout::Spacer)
                : name == "Header"                        ? sizeof(KT_View_Header)
                : name == "StateButton"                   ? sizeof(KT_StateButton::Control)
                : name == "TextInput"                     ? sizeof(KT_View_TextInput)
                : name == "MidiLearnPane"                 ? sizeof(KT_View_MidiLearnPane)
                : name == "MidiAssignMenu"                ? sizeof(KT_View_MidiAssignMenu)
                : name == "ModulationTable"               ? sizeof(KT_View_ModulationTable)
                : name == "MetaXY"                        ? sizeof(KT_View_MetaXY)
                : name == "MetaRange"                     ? sizeof(KT_View_MetaRange)
                : name == "XY"                            ? sizeof(KT_View_XY)
                : name == "RangeSlider"                   ? sizeof(KT_View_RangeSlider)
                : name == "ControlLink"                   ? sizeof(KT_View_ControlLink)
                : name == "InfoDisplay"                   ? sizeof(KT_View_InfoDisplay)
                : name == "Slider"                        ? sizeof(KT_View_Slider)
                : name == "FaderBox16"                    ? sizeof(KT_View_FaderBox)
                : name == "SplineWave"                    ? sizeof(KT_SplineWaveEditor)
                : name == "UnoSplineWave"                 ? sizeof(KT_UnorderedSplineEditor)
                : name == "MultiPoint"                    ? sizeof(KT_View_Multipoint)
                : name == "MultiOrder"                    ? sizeof(KT_View_MultiOrder)
                : name == "MultiStage"                    ? sizeof(KT_View_MultiStage)
                : name == "Grid"                          ? sizeof(KT_View_Grid)
                : name == "EQView"                        ? sizeof(KT_View_EQView)
                : name == "EQ6_View"                      ? sizeof(KT_View_EQ6_View)
                : name == "GenericEQ_View"                ? sizeof(KT_View_GenericEQ_View)
                : name == "DataGraph"                     ? sizeof(KT_View_DataGraph)
                : name == "MultiDataGraph"                ? sizeof(KT_View_MultiDataGraph)
                : name == "RadiusDial"                    ? sizeof(KT_View_RadiusDial)
                : name == "Dragable"                      ? sizeof(KT_View_Draggable)
                : name == "ShapeEditView"                 ? sizeof(KT_View_ShapeView)
                : name == "Palette"                       ? sizeof(KT_View_Palette)
                : name == "Hotspot"                       ? sizeof(KT_View_Hotspot)
                : name == "TreeGraph"                     ? sizeof(KT_View_TreeGraph)
                : name == "Rotary Switch"                 ? sizeof(KT_View_KnobInt)
                                                          : sizeof(KT_PlaceholderControl);
            BOOST_TEST(t->instanceSize == int32_t(size));
            BOOST_TEST(t->factory == KT_builtInControlFactory(i));
        }
    }
    BOOST_REQUIRE(order.size() == size_t(kExpectedCount));
    for (int32_t i = 0; i < kExpectedCount; ++i)
        BOOST_TEST(order[size_t(i)] == i);

    const int32_t before = countTypes(*registry);
    ZarnTest::LogCapture log;
    KT_registerBuiltInControlTypes(*registry);
    BOOST_TEST(countTypes(*registry) == before);
    // The built-in types and the multi-knob registered after them.
    BOOST_TEST(ZarnTest::occurrences(log.text(),
                   "warning: control type already registered (call will be ignored. This might "
                   "be ok, if multiple ui instances are initialized)")
        == size_t(kExpectedCount) + 1);
}

BOOST_AUTO_TEST_CASE(each_factory_makes_its_own_type_with_one_port_for_every_parameter)
{
    Panel panel;
    for (int32_t i = 0; i < kExpectedCount; ++i) {
        const ExpectedType& e = kExpectedTypes[i];
        BOOST_TEST_CONTEXT(e.name)
        {
            const KT_Rect bounds { 3.f, 4.f, e.width, e.height };
            std::unique_ptr<KT_ViewControl> control(KT_builtInControlFactory(i)(nullptr, bounds));
            BOOST_REQUIRE(control != nullptr);
            // A table sizes itself to its columns and rows; it keeps its place.
            if (dynamic_cast<KT_View_AbstractTableControl*>(control.get()) != nullptr)
                BOOST_TEST((control->getBounds().x == bounds.x
                    && control->getBounds().y == bounds.y));
            else
                BOOST_TEST(sameBounds(control->getBounds(), bounds));
            const KT_ControlTypeInfo* type = control->getTypeName();
            BOOST_REQUIRE(type != nullptr);
            BOOST_TEST(std::string(type->typeName) == e.name);
            BOOST_TEST(type->defaultWidth == e.width);
            BOOST_TEST(type->labelCode() == e.labelCode);
            BOOST_TEST(control->getCreator() == KT_builtInControlFactory(i));
            BOOST_TEST(control->isContainer() == e.container);
            if (checkSwitchesWiresTablesAndPoints(e, control, type, panel)
                || checkPrimitivesValuesAndRanges(e, control, type, panel)
                || checkColoursKeysAndDisplays(e, control, type, panel)
                || checkWavesLayoutsAndTools(e, control, type, panel))
                continue;
            if (std::string(e.name) == "CollPane")
                BOOST_TEST(std::string(control->getName()).rfind("Pane ", 0) == 0);
            else
                BOOST_TEST(
                    std::string(control->getName()).rfind(std::string(e.name) + " ", 0) == 0);
            BOOST_TEST(control->getNumPorts() == 1);
            if (std::string(e.name) == "Label") {
                // The real label: its own record, and a port for text parameters only.
                BOOST_TEST(type == &KT_View_Label::typeInfo());
                BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
                BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "Text");
                continue;
            }
            if (std::string(e.name) == "Pane" || std::string(e.name) == "RoundedPane"
                || std::string(e.name) == "CollPane") {
                // The real pane: its own record, and the port of the shown layer.
                BOOST_TEST(type
                    == (std::string(e.name) == "Pane"            ? &KT_View_Pane::typeInfo()
                            : std::string(e.name) == "CollPane" ? &KT_View_Pane::collapsibleTypeInfo()
                                                                 : &KT_View_Pane::roundedTypeInfo()));
                BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
                BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "LayerMem");
                continue;
            }
            if (std::string(e.name) == "Knob") {
                // The real knob: its own record, and a port for continuous values.
                BOOST_TEST(type == &KT_View_Knob::typeInfo());
                BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
                BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "Knob Value");
                BOOST_TEST(control->connectParameterPort(0, panel.cutoff, panel.bare));
                BOOST_TEST(control->getValue(0) == 64.f);
                continue;
            }
            if (std::string(e.name) == "Rotary Switch") {
                // The rotary switch: its own record, and a port for stepped or continuous values.
                BOOST_TEST(type == &KT_View_KnobInt::typeInfo());
                BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
                BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "Switch Value");
                BOOST_TEST(control->connectParameterPort(0, panel.cutoff, panel.bare));
                BOOST_TEST(control->getValue(0) == 64.f);
                continue;
            }
            if (std::string(e.name) == "Grid") {
                // The routing grid: one port, for the grid-structure block.
                BOOST_TEST(type == &KT_View_Grid::typeInfo());
                BOOST_REQUIRE(control->getPortDefinition(0) != nullptr);
                BOOST_TEST(std::string(control->getPortDefinition(0)->name) == "Grid Structure");
                BOOST_TEST(control->getPortDefinition(0)->acceptsType(KT_PARAM_COMPLEX_GRID));
                continue;
            }
            BOOST_TEST(type == KT_PlaceholderControl::typeInfo(i));
            BOOST_TEST(control->getPortDefinition(0) == nullptr);
            // Any type binds, a switch as well as a continuous value.
            BOOST_TEST(control->connectParameterPort(0, panel.cutoff, panel.bare));
            BOOST_TEST(control->getValue(0) == 64.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(every_registered_type_names_its_control_and_copies_as_itself)
{
    Panel panel;
    RigView view(panel.audio);
    RigViewMan viewMan(&view);
    view.initializeConnections(&viewMan);
    viewMan.registerBuiltIns();
    {
        const KT_Rect rootBounds { 0.f, 0.f, 800.f, 600.f };
        std::unique_ptr<KT_ViewControl> root(viewMan.createControl("Pane", &rootBounds));
        BOOST_REQUIRE(root != nullptr);
        const KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
        size_t row = 0;
        for (const KT_ControlTypeInfo* t = registry->getControlTypes(); t != nullptr;
             t = t->next, ++row) {
            const std::string typeName = t->typeName;
            BOOST_TEST_CONTEXT(typeName)
            {
                // The registration order is the table's, the built-in types first.
                BOOST_REQUIRE(row < std::size(kExpectedNames));
                const ExpectedName& expected = kExpectedNames[row];
                BOOST_TEST(typeName == expected.type);
                BOOST_REQUIRE(t->factory != nullptr);

                // A new control's name, its type record and its creator.
                const KT_Rect bounds { 10.f, 20.f, t->defaultWidth, t->defaultHeight };
                std::unique_ptr<KT_ViewControl> made(t->factory(nullptr, bounds));
                BOOST_REQUIRE(made != nullptr);
                const std::string name = made->getName();
                BOOST_TEST(name
                    == (expected.numbered
                            ? std::string(expected.prefix) + " "
                                + std::to_string(made->getObjectId())
                            : std::string(expected.prefix)));
                BOOST_REQUIRE(made->getTypeName() != nullptr);
                BOOST_TEST(std::string(made->getTypeName()->typeName) == typeName);
                BOOST_TEST(made->getTypeName()->defaultWidth == t->defaultWidth);
                BOOST_TEST(made->getTypeName()->defaultHeight == t->defaultHeight);
                BOOST_TEST(made->getTypeName()->labelCode() == t->labelCode());
                BOOST_TEST(made->getCreator() == t->factory);
                made.reset();

                // A copy in the editor is of the same type and made by the same factory.
                KT_ViewControl* control = viewMan.createControl(typeName.c_str(), &bounds);
                BOOST_REQUIRE(control != nullptr);
                root->addChildControl(control, kAllLayers, true);
                KT_ViewControl* copy = control->clone(false, root.get(), 0.f, 0.f);
                BOOST_REQUIRE(copy != nullptr);
                BOOST_TEST(copy != control);
                BOOST_TEST(copy->getTypeName() == control->getTypeName());
                BOOST_TEST(copy->getCreator() == t->factory);
            }
        }
        BOOST_TEST(row == std::size(kExpectedNames));
    }
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(the_view_manager_makes_a_type_at_its_default_size)
{
    KT_ViewMan viewMan(nullptr);
    viewMan.registerBuiltIns();
    std::unique_ptr<KT_ViewControl> knob(viewMan.createControl("Knob", nullptr));
    BOOST_REQUIRE(knob != nullptr);
    BOOST_TEST(sameBounds(knob->getBounds(), { 0.f, 0.f, 28.f, 28.f }));
    BOOST_TEST(std::string(knob->getTypeName()->typeName) == "Knob");
    std::unique_ptr<KT_ViewControl> pane(viewMan.createControl("Pane", nullptr));
    BOOST_REQUIRE(pane != nullptr);
    BOOST_TEST(sameBounds(pane->getBounds(), { 0.f, 0.f, 200.f, 200.f }));
    BOOST_TEST(pane->isContainer());
    knob.reset();
    pane.reset();
    viewMan.shutdown();
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PlaceholderControls)

BOOST_AUTO_TEST_CASE(every_placeholder_draws_inside_its_bounds_and_nowhere_else)
{
    Panel panel;
    KT_AGG_Context context(736, 416);
    for (int32_t i = 0; i < kExpectedCount; ++i) {
        const ExpectedType& e = kExpectedTypes[i];
        for (const bool bound : { false, true }) {
            BOOST_TEST_CONTEXT(e.name << (bound ? " bound" : " free"))
            {
                const KT_Rect bounds { 7.f, 5.f, e.width, e.height };
                std::unique_ptr<KT_ViewControl> control(
                    KT_builtInControlFactory(i)(nullptr, bounds));
                if (bound)
                    control->connectParameterPort(0, panel.amount, panel.bare);
                control->setLayerVisible(true, kAllLayers, false);
                // A surface shows its name only as an edit overlay, and without a graphic
                // nothing in play.
                const bool surface = std::string(e.name) == "Surface";
                if (surface)
                    control->setEditFlag(false);
                context.clear();
                context.beginDraw();
                control->drawTree(context, { 0.f, 0.f, 736.f, 416.f }, false);
                context.endDraw();
                // The line flow and the header take their height from their content (none
                // here), a table its size from its columns: they keep to the bounds they took,
                // with the edit frame's unit around.
                KT_Rect drawnIn = bounds;
                if (std::string(e.name) == "Layout-LineFlow" || std::string(e.name) == "Header"
                    || dynamic_cast<KT_View_AbstractTableControl*>(control.get()) != nullptr) {
                    const KT_Rect& took = control->getBounds();
                    drawnIn = { took.x - 1.f, took.y - 1.f, took.w + 2.f, took.h + 2.f };
                }
                const Changed changed = changedPixels(context, drawnIn);
                BOOST_TEST((changed.inside > 0) != surface);
                BOOST_TEST(changed.outside == 0);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_value_bar_shows_where_the_value_sits_in_its_range)
{
    Panel panel;
    KT_AGG_Context context(140, 140);
    // A "SnapshotDial" placeholder at 128 x 128: its bar track 124 wide on row 124.
    const KT_BuiltInControlType* dial = KT_findBuiltInControlType("SnapshotDial");
    BOOST_REQUIRE(dial != nullptr);
    const int32_t dialIndex = int32_t(dial - KT_builtInControlType(0));
    std::unique_ptr<KT_ViewControl> graph(
        KT_builtInControlFactory(dialIndex)(nullptr, { 0.f, 0.f, 128.f, 128.f }));
    BOOST_REQUIRE(dynamic_cast<KT_PlaceholderControl*>(graph.get()) != nullptr);
    graph->connectParameterPort(0, panel.cutoff, panel.bare);
    struct Case {
        float value;
        int accent;
    };
    const Case cases[] = { { 0.f, 0 }, { 31.75f, 31 }, { 63.5f, 62 }, { 127.f, 124 },
        { 254.f, 124 }, { -5.f, 0 } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.value)
        {
            graph->setParameterValue(0, &c.value);
            context.clear();
            context.beginDraw();
            graph->draw(context);
            int accent = 0;
            for (int x = 0; x < 128; ++x)
                accent += getContextPixel(&context, x, 124) == kAccentPixel ? 1 : 0;
            BOOST_TEST(accent == c.accent);
        }
    }
    // A free port has no bar.
    std::unique_ptr<KT_ViewControl> free(
        KT_builtInControlFactory(dialIndex)(nullptr, { 0.f, 0.f, 128.f, 128.f }));
    context.clear();
    free->draw(context);
    int accent = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            accent += getContextPixel(&context, x, y) == kAccentPixel ? 1 : 0;
    BOOST_TEST(accent == 0);
}

BOOST_AUTO_TEST_CASE(a_name_label_sits_by_its_code_and_keeps_to_its_owner)
{
    Panel panel;
    RigView view(panel.audio);
    RigViewMan viewMan(&view);
    view.initializeConnections(&viewMan);
    viewMan.registerBuiltIns();
    {
        std::unique_ptr<KT_ViewControl> knob(viewMan.createControl("Knob", nullptr));
        BOOST_REQUIRE(knob != nullptr);
        knob->setBounds({ 100.f, 20.f, 28.f, 28.f });
        knob->setLayerVisible(true, kAllLayers, false);
        KT_ViewControl* label = KT_ControlLabel(*knob).createLabel(23);
        BOOST_REQUIRE(label != nullptr);
        // Centred under the knob, the label's own width.
        BOOST_TEST(sameBounds(label->getBounds(), { 82.f, 48.f, 64.f, 12.f }));
        BOOST_TEST(label->getParentControl() == knob.get());
        BOOST_TEST(label->isVisible());
        BOOST_TEST(std::string(KT_ControlLabel(*knob).getLabelText()) == knob->getName());
        BOOST_TEST(knob->connectParameterPort(0, view.getParameterInfo(panel.cutoff, false)));
        BOOST_TEST(std::string(KT_ControlLabel(*knob).getLabelText()) == "Cutoff");

        // A long name keeps to the label's own bounds.
        KT_ControlLabel(*knob).setLabelText("Filter Envelope Amount to Cutoff");
        KT_AGG_Context context(240, 80);
        context.beginDraw();
        label->draw(context);
        const Changed changed = changedPixels(context, label->getBounds());
        BOOST_TEST(changed.inside > 0);
        BOOST_TEST(changed.outside == 0);
        BOOST_TEST(changed.minX >= 82);
        BOOST_TEST(changed.maxX < 146);

        // A display's label starts at its left edge.
        std::unique_ptr<KT_ViewControl> display(viewMan.createControl("Display", nullptr));
        display->setBounds({ 10.f, 5.f, 64.f, 12.f });
        KT_ViewControl* under = KT_ControlLabel(*display).createLabel(17);
        BOOST_REQUIRE(under != nullptr);
        BOOST_TEST(sameBounds(under->getBounds(), { 10.f, 17.f, 64.f, 12.f }));
    }
    viewMan.shutdown();
}

BOOST_AUTO_TEST_CASE(a_container_holds_children_and_a_copy_is_bound_alike)
{
    Panel panel;
    RigView view(panel.audio);
    RigViewMan viewMan(&view);
    view.initializeConnections(&viewMan);
    viewMan.registerBuiltIns();
    {
        const KT_Rect rootBounds { 0.f, 0.f, 400.f, 300.f };
        std::unique_ptr<KT_ViewControl> root(viewMan.createControl("Pane", &rootBounds));
        BOOST_REQUIRE(root != nullptr);
        root->setLayerVisible(true, kAllLayers, false);
        const KT_Rect pageBounds { 10.f, 10.f, 200.f, 150.f };
        KT_ViewControl* page = viewMan.createControl("Pane", &pageBounds);
        root->addChildControl(page, kAllLayers, true);
        page->setText("Filter");
        const KT_Rect knobBounds { 20.f, 30.f, 28.f, 28.f };
        KT_ViewControl* knob = viewMan.createControl("Knob", &knobBounds);
        page->addChildControl(knob, kAllLayers, true);
        BOOST_TEST(sameBounds(knob->getBounds(), { 30.f, 40.f, 28.f, 28.f }));
        KT_ControlLabel(*knob).createLabel(23);
        BOOST_REQUIRE(knob->connectParameterPort(0, view.getParameterInfo(panel.cutoff, false)));

        // A copy bound alike is what a clone with its parameters kept makes.
        viewMan.setCloneKeepsParameters(true);
        KT_ViewControl* copy = page->clone(false, root.get(), 0.f, 0.f);
        BOOST_REQUIRE(copy != nullptr);
        BOOST_TEST(copy != page);
        BOOST_TEST(copy->getParentControl() == root.get());
        BOOST_TEST(copy->getTypeName() == page->getTypeName());
        BOOST_TEST(copy->getText() == "Filter");
        BOOST_TEST(copy->getRelativeX() == 10.f);
        BOOST_TEST(copy->getRelativeY() == 10.f);
        BOOST_TEST(copy->isVisible());
        BOOST_REQUIRE(copy->countChildren() == 1);
        auto* copiedKnob = dynamic_cast<KT_ViewControl*>(copy->getFirstChild());
        BOOST_REQUIRE(copiedKnob != nullptr);
        BOOST_TEST(copiedKnob != knob);
        BOOST_TEST(copiedKnob->getTypeName() == knob->getTypeName());
        BOOST_TEST(copiedKnob->getRelativeX() == 20.f);
        BOOST_TEST(copiedKnob->getRelativeY() == 30.f);
        BOOST_REQUIRE(copiedKnob->getPort(0)->isBound());
        BOOST_TEST(*copiedKnob->getPort(0)->parameter == panel.cutoff);
        BOOST_TEST(std::string(KT_ControlLabel(*copiedKnob).getLabelText()) == "Cutoff");
        BOOST_REQUIRE(copiedKnob->countChildren() == 1);
        auto* copiedLabel = dynamic_cast<KT_ViewControl*>(copiedKnob->getFirstChild());
        BOOST_TEST(copiedLabel->getRelativeX() == -18.f);
        BOOST_TEST(copiedLabel->getRelativeY() == 28.f);

        // Both follow the parameter.
        const float value = 99.f;
        view.setParameterFromEngine(panel.cutoff, &value, false);
        BOOST_TEST(knob->getValue(0) == 99.f);
        BOOST_TEST(copiedKnob->getValue(0) == 99.f);
    }
    viewMan.shutdown();
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace builtin_control_tests
