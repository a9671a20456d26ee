#include "KT_Editor/Control/KT_BuiltInControls.h"

#include "KT_Editor/Control/KT_CompositeView.h"
#include "KT_Editor/Control/KT_PlaceholderControl.h"
#include "KT_Editor/Control/KT_ViewGraphicControl.h"
#include "KT_Editor/Control/KT_ViewLayout.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiStage.h"
#include "KT_Editor/Controls/Curves/KT_View_ShapeView.h"
#include "KT_Editor/Controls/Curves/KT_View_SplineWave.h"
#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"
#include "KT_Editor/Controls/Designer/KT_View_ColourView.h"
#include "KT_Editor/Controls/Designer/KT_View_ControlLink.h"
#include "KT_Editor/Controls/Designer/KT_View_Palette.h"
#include "KT_Editor/Controls/Graphs/KT_GenericEQ_View.h"
#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQ6_View.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQView.h"
#include "KT_Editor/Controls/Graphs/KT_View_GraphicsScene.h"
#include "KT_Editor/Controls/Graphs/KT_View_Grid.h"
#include "KT_Editor/Controls/Graphs/KT_View_Keyboard.h"
#include "KT_Editor/Controls/Graphs/KT_View_Meter.h"
#include "KT_Editor/Controls/Graphs/KT_View_ModulationTable.h"
#include "KT_Editor/Controls/Graphs/KT_View_MultiDataGraph.h"
#include "KT_Editor/Controls/Graphs/KT_View_TreeGraph.h"
#include "KT_Editor/Controls/Panes/KT_View_NodeView.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Rack.h"
#include "KT_Editor/Controls/Panes/KT_View_Surface.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/Controls/Text/KT_View_Display.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/Controls/Text/KT_View_Header.h"
#include "KT_Editor/Controls/Text/KT_View_InfoDisplay.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Text/KT_View_TextInput.h"
#include "KT_Editor/Controls/Text/KT_View_ValueDisplay.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Values/KT_View_Draggable.h"
#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"
#include "KT_Editor/Controls/Values/KT_View_Hotspot.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Values/KT_View_KnobInt.h"
#include "KT_Editor/Controls/Values/KT_View_MetaRange.h"
#include "KT_Editor/Controls/Values/KT_View_MetaXY.h"
#include "KT_Editor/Controls/Values/KT_View_MidiLearn.h"
#include "KT_Editor/Controls/Values/KT_View_MultiKnob.h"
#include "KT_Editor/Controls/Values/KT_View_RadiusDial.h"
#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"
#include "KT_Editor/Controls/Values/KT_View_RecKnob.h"
#include "KT_Editor/Controls/Values/KT_View_Scale4.h"
#include "KT_Editor/Controls/Values/KT_View_Slider.h"
#include "KT_Editor/Controls/Values/KT_View_StateButton.h"
#include "KT_Editor/Drawing/KT_GraphicFilters.h"
#include "KT_Editor/Drawing/KT_LitPrimitives.h"
#include "KT_Editor/Presets/KT_View_PresetViews.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

/** One row of the table: a type's descriptor, its factory (null: a placeholder's, by position)
 *  and the size of the control it makes. */
struct Row {
    const KT_ControlDescriptor& descriptor;
    KT_ControlFactory factory;
    int32_t instanceSize;
};

/** A type whose real control exists. */
template <class Control> constexpr Row real()
{
    return { Control::kDescriptor, &Control::create, int32_t(sizeof(Control)) };
}

/** The pane's variants, made by their own factories. */
constexpr Row rounded()
{
    return { KT_View_Pane::kRoundedDescriptor, &KT_View_Pane::createRounded,
        int32_t(sizeof(KT_View_Pane)) };
}
constexpr Row collapsible()
{
    return { KT_View_Pane::kCollapsibleDescriptor, &KT_View_Pane::createCollapsible,
        int32_t(sizeof(KT_View_Pane)) };
}

/** A type made as a `KT_PlaceholderControl` until its real control exists. */
constexpr Row placeholder(const KT_ControlDescriptor& descriptor)
{
    return { descriptor, nullptr, int32_t(sizeof(KT_PlaceholderControl)) };
}

// The types without their real control yet.
constexpr KT_ControlDescriptor kLayerSelector { "LayerSelector", 200.f, 16.f, 0, false, nullptr,
    false };
constexpr KT_ControlDescriptor kPresetTagger { "PresetTagger", 64.f, 12.f, 17, false, nullptr,
    false };
constexpr KT_ControlDescriptor kKeyboard { "Keyboard", 720.f, 108.f, 23, false, nullptr, false };
constexpr KT_ControlDescriptor kSnapshotDial { "SnapshotDial", 129.f, 129.f, 23, false, nullptr,
    false };
constexpr KT_ControlDescriptor kGenericStep { "GenericStep", 132.f, 68.f, 23, false, nullptr,
    false };
constexpr KT_ControlDescriptor kPreferencesMenu { "PreferencesMenu", 430.f, 12.f, 17, false,
    nullptr, false };
constexpr KT_ControlDescriptor kTagFilter { "TagFilter", 200.f, 100.f, 0, false, nullptr, false };
constexpr KT_ControlDescriptor kPresetInspector { "PresetInspector", 200.f, 100.f, 0, false,
    nullptr, false };

// Every control type, in registration order. The order is part of the skin format (types are
// listed by position in edit menus); the first `kNumTypes` rows are the built-in list, the rows
// after them types that came later.
constexpr Row kRows[] = {
    real<KT_View_Knob>(), // "Knob"
    real<KT_View_KnobInt>(), // "Rotary Switch"
    real<KT_View_Pane>(), // "Pane"
    rounded(), // "RoundedPane"
    real<KT_View_Display>(), // "Display"
    real<KT_View_ValueDisplay>(), // "ValueDisplay"
    real<KT_View_Label>(), // "Label"
    real<KT_View_EditMenus>(), // "EditMenus"
    placeholder(kLayerSelector),
    real<KT_View_Meter>(), // "Meter"
    real<KT_View_Button>(), // "Button On-Off"
    real<KT_View_Radio>(), // "Radio/Buttongroup"
    real<KT_View_WireOut>(), // "Wire Out"
    real<KT_View_WireIn>(), // "Wire In"
    real<KT_View_Draggable>(), // "Dragable"
    real<KT_View_DataGraph>(), // "DataGraph"
    real<KT_View_MultiDataGraph>(), // "MultiDataGraph"
    real<KT_View_Slider>(), // "Slider"
    real<KT_View_RangeSlider>(), // "RangeSlider"
    real<KT_View_GraphicsPlotter>(), // "GraphicsScene"
    real<KT_View_PresetManager>(), // "PresetManager"
    real<KT_View_PresetSelector>(), // "PresetSelector"
    real<KT_View_PresetSaver>(), // "PresetSaver"
    placeholder(kPresetTagger), placeholder(kKeyboard),
    real<KT_View_KeyboardV2>(), // "KeyboardV2"
    real<KT_View_MetaXY>(), // "MetaXY"
    real<KT_UnorderedSplineEditor>(), // "UnoSplineWave"
    real<KT_SplineWaveEditor>(), // "SplineWave"
    real<KT_View_Palette>(), // "Palette"
    real<KT_CompositeView>(), // "CompositeView"
    real<KT_View_Surface>(), // "Surface"
    real<KT_ViewPrimitive>(), // "ViewPrimitive"
    real<KT_ViewLight>(), // "ViewLight"
    real<KT_View_StandardFilter>(), // "StandardFilter"
    real<KT_View_Shadow>(), // "Shadow"
    real<KT_View_PNoise>(), // "PNoise"
    real<KT_View_BumpFilter>(), // "BumpFilter"
    real<KT_View_RadiusDial>(), // "RadiusDial"
    real<KT_View_EQView>(), // "EQView"
    real<KT_View_EQ6_View>(), // "EQ6_View"
    real<KT_View_GenericEQ_View>(), // "GenericEQ_View"
    placeholder(kSnapshotDial),
    real<KT_View_Multipoint>(), // "MultiPoint"
    real<KT_View_MultiOrder>(), // "MultiOrder"
    real<KT_View_Grid>(), // "Grid"
    real<KT_View_Rack>(), // "Rack"
    real<KT_View_Scale4>(), // "Scale4"
    collapsible(), // "CollPane"
    real<KT_View_MultiStage>(), // "MultiStage"
    real<KT_View_XY>(), // "XY"
    real<KT_View_MetaRange>(), // "MetaRange"
    real<KT_View_Rec_Knob>(), // "Rec_Knob"
    placeholder(kGenericStep),
    real<KT_View_FaderBox>(), // "FaderBox16"
    real<KT_View_InfoDisplay>(), // "InfoDisplay"
    real<KT_View_GSwitch>(), // "GSwitch"
    real<KT_View_ColourView>(), // "ColourView"
    real<KT_View_ShapeView>(), // "ShapeEditView"
    real<KT_View_Hotspot>(), // "Hotspot"
    real<KT_View_ControlLink>(), // "ControlLink"
    real<KT_View_MidiLearnPane>(), // "MidiLearnPane"
    real<KT_View_MidiAssignMenu>(), // "MidiAssignMenu"
    placeholder(kPreferencesMenu),
    real<KT_View_ModulationTable>(), // "ModulationTable"
    real<KT_ViewGraphicControl>(), // "GraphicControl"
    real<KT_View_TreeGraph>(), // "TreeGraph"
    real<KT_View_NodeView>(), // "NodeView"
    placeholder(kTagFilter),
    real<KT_View_PresetBrowser>(), // "PresetBrowser"
    placeholder(kPresetInspector),
    real<KT_Layout::Spacer>(), // "Layout-Spacer"
    real<KT_Layout::Stack>(), // "Layout-Stack"
    real<KT_Layout::LineFlow>(), // "Layout-LineFlow"
    real<KT_View_TextInput>(), // "TextInput"
    real<KT_View_Header>(), // "Header"
    real<KT_StateButton::Control>(), // "StateButton"
    real<KT_View_MultiKnob>(), // "MultiKnob", came later
};

constexpr int32_t kNumRows = int32_t(sizeof(kRows) / sizeof(kRows[0]));
constexpr int32_t kNumTypes = 77;
static_assert(kNumRows == kNumTypes + 1, "the built-in types are 77, one type came later");

// One factory per type: a copy made through a control's creator is of the same type.
template <int32_t Index> KT_ViewControl* makePlaceholder(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    auto* control = new KT_PlaceholderControl(viewMan, bounds, Index);
    control->setCreator(&makePlaceholder<Index>);
    return control;
}

template <int32_t Index> constexpr KT_ControlFactory factoryOf()
{
    if constexpr (kRows[Index].factory != nullptr)
        return kRows[Index].factory;
    else
        return &makePlaceholder<Index>;
}

template <size_t... I>
constexpr std::array<KT_ControlFactory, sizeof...(I)> makeFactories(std::index_sequence<I...>)
{
    return { { factoryOf<int32_t(I)>()... } };
}

constexpr std::array<KT_ControlFactory, kNumRows> kFactories
    = makeFactories(std::make_index_sequence<size_t(kNumRows)>());

/** The built-in rows' descriptors side by side (copied once; each class keeps its own). */
const std::array<KT_BuiltInControlType, kNumTypes>& builtInTypes()
{
    static const std::array<KT_BuiltInControlType, kNumTypes> types = [] {
        std::array<KT_BuiltInControlType, kNumTypes> copied {};
        for (int32_t i = 0; i < kNumTypes; ++i)
            copied[size_t(i)] = kRows[i].descriptor;
        return copied;
    }();
    return types;
}

} // namespace

int32_t KT_numBuiltInControlTypes()
{
    return kNumTypes;
}

const KT_BuiltInControlType* KT_builtInControlType(int32_t index)
{
    return index >= 0 && index < kNumTypes ? &builtInTypes()[size_t(index)] : nullptr;
}

const KT_BuiltInControlType* KT_findBuiltInControlType(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const KT_BuiltInControlType& type : builtInTypes()) {
        if (std::strcmp(type.name, name) == 0)
            return &type;
    }
    return nullptr;
}

KT_ControlFactory KT_builtInControlFactory(int32_t index)
{
    return index >= 0 && index < kNumTypes ? kFactories[size_t(index)] : nullptr;
}

void KT_registerBuiltInControlTypes(KT_View_ControlsRegistrar& registry)
{
    for (int32_t i = 0; i < kNumRows; ++i)
        registry.registerControlType(
            KT_makeControlTypeInfo(kRows[i].descriptor, kFactories[size_t(i)]),
            kRows[i].instanceSize);
}
