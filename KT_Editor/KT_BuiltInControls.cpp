#include "KT_Editor/KT_BuiltInControls.h"

#include "KT_Editor/KT_CompositeView.h"
#include "KT_Editor/KT_GenericEQ_View.h"
#include "KT_Editor/KT_GraphicFilters.h"
#include "KT_Editor/KT_LitPrimitives.h"
#include "KT_Editor/KT_PlaceholderControl.h"
#include "KT_Editor/KT_ViewGraphicControl.h"
#include "KT_Editor/KT_ViewLayout.h"
#include "KT_Editor/KT_View_Button.h"
#include "KT_Editor/KT_View_ColourView.h"
#include "KT_Editor/KT_View_ControlLink.h"
#include "KT_Editor/KT_View_DataGraph.h"
#include "KT_Editor/KT_View_Display.h"
#include "KT_Editor/KT_View_Draggable.h"
#include "KT_Editor/KT_View_EQ6_View.h"
#include "KT_Editor/KT_View_EQView.h"
#include "KT_Editor/KT_View_EditField.h"
#include "KT_Editor/KT_View_GSwitch.h"
#include "KT_Editor/KT_View_GraphicsScene.h"
#include "KT_Editor/KT_View_Grid.h"
#include "KT_Editor/KT_View_Header.h"
#include "KT_Editor/KT_View_Hotspot.h"
#include "KT_Editor/KT_View_InfoDisplay.h"
#include "KT_Editor/KT_View_Keyboard.h"
#include "KT_Editor/KT_View_Knob.h"
#include "KT_Editor/KT_View_KnobInt.h"
#include "KT_Editor/KT_View_Label.h"
#include "KT_Editor/KT_View_MetaRange.h"
#include "KT_Editor/KT_View_MetaXY.h"
#include "KT_Editor/KT_View_Meter.h"
#include "KT_Editor/KT_View_MidiLearn.h"
#include "KT_Editor/KT_View_ModulationTable.h"
#include "KT_Editor/KT_View_MultiDataGraph.h"
#include "KT_Editor/KT_View_MultiKnob.h"
#include "KT_Editor/KT_View_MultiOrder.h"
#include "KT_Editor/KT_View_MultiPoint.h"
#include "KT_Editor/KT_View_MultiStage.h"
#include "KT_Editor/KT_View_NodeView.h"
#include "KT_Editor/KT_View_Palette.h"
#include "KT_Editor/KT_View_Pane.h"
#include "KT_Editor/KT_View_PresetViews.h"
#include "KT_Editor/KT_View_Rack.h"
#include "KT_Editor/KT_View_RadiusDial.h"
#include "KT_Editor/KT_View_RangeSlider.h"
#include "KT_Editor/KT_View_RecKnob.h"
#include "KT_Editor/KT_View_Scale4.h"
#include "KT_Editor/KT_View_ShapeView.h"
#include "KT_Editor/KT_View_Slider.h"
#include "KT_Editor/KT_View_SplineWave.h"
#include "KT_Editor/KT_View_StateButton.h"
#include "KT_Editor/KT_View_Surface.h"
#include "KT_Editor/KT_View_TextInput.h"
#include "KT_Editor/KT_View_TreeGraph.h"
#include "KT_Editor/KT_View_UnoSplineWave.h"
#include "KT_Editor/KT_View_ValueDisplay.h"
#include "KT_Editor/KT_View_Wire.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// Registration order is part of the skin format: types are listed by position in edit menus.
constexpr KT_BuiltInControlType kTypes[] = {
    { "Knob", 28.f, 28.f, 23, false },
    { "Rotary Switch", 28.f, 28.f, 23, false },
    { "Pane", 200.f, 200.f, 0, true },
    { "RoundedPane", 200.f, 200.f, 0, true },
    { "Display", 64.f, 12.f, 17, false },
    { "ValueDisplay", 64.f, 12.f, 17, false },
    { "Label", 64.f, 12.f, 0, false },
    { "EditMenus", 64.f, 12.f, 17, false },
    { "LayerSelector", 200.f, 16.f, 0, false },
    { "Meter", 103.f, 16.f, 23, false },
    { "Button On-Off", 26.f, 12.f, 23, false },
    { "Radio/Buttongroup", 30.f, 100.f, 23, false },
    { "Wire Out", 24.f, 24.f, 23, false },
    { "Wire In", 24.f, 24.f, 23, false },
    { "Dragable", 26.f, 12.f, 23, false },
    { "DataGraph", 128.f, 128.f, 23, false },
    { "MultiDataGraph", 128.f, 128.f, 23, false },
    { "Slider", 24.f, 103.f, 23, false },
    { "RangeSlider", 24.f, 103.f, 23, false },
    { "GraphicsScene", 100.f, 103.f, 23, false },
    { "PresetManager", 400.f, 400.f, 0, false },
    { "PresetSelector", 400.f, 400.f, 0, false },
    { "PresetSaver", 26.f, 12.f, 23, false },
    { "PresetTagger", 64.f, 12.f, 17, false },
    { "Keyboard", 720.f, 108.f, 23, false },
    { "KeyboardV2", 720.f, 108.f, 23, false },
    { "MetaXY", 28.f, 28.f, 23, false },
    { "UnoSplineWave", 256.f, 64.f, 17, false },
    { "SplineWave", 256.f, 64.f, 17, false },
    { "Palette", 24.f, 103.f, 23, false },
    { "CompositeView", 128.f, 128.f, 0, true },
    { "Surface", 32.f, 32.f, 0, false },
    { "ViewPrimitive", 128.f, 32.f, 23, false },
    { "ViewLight", 128.f, 32.f, 0, false },
    { "StandardFilter", 128.f, 32.f, 0, false },
    { "Shadow", 128.f, 32.f, 0, false },
    { "PNoise", 128.f, 32.f, 0, false },
    { "BumpFilter", 128.f, 32.f, 0, false },
    { "RadiusDial", 64.f, 64.f, 23, false },
    { "EQView", 221.f, 117.f, 23, false },
    { "EQ6_View", 221.f, 117.f, 23, false },
    { "GenericEQ_View", 221.f, 117.f, 23, false },
    { "SnapshotDial", 129.f, 129.f, 23, false },
    { "MultiPoint", 200.f, 100.f, 23, false },
    { "MultiOrder", 200.f, 16.f, 23, false },
    { "Grid", 200.f, 100.f, 23, false },
    { "Rack", 200.f, 400.f, 0, true },
    { "Scale4", 132.f, 68.f, 23, false },
    { "CollPane", 200.f, 200.f, 0, true },
    { "MultiStage", 200.f, 100.f, 23, false },
    { "XY", 167.f, 167.f, 23, false },
    { "MetaRange", 167.f, 167.f, 23, false },
    { "Rec_Knob", 28.f, 28.f, 23, false },
    { "GenericStep", 132.f, 68.f, 23, false },
    { "FaderBox16", 161.f, 103.f, 23, false },
    { "InfoDisplay", 200.f, 24.f, 0, false },
    { "GSwitch", 16.f, 16.f, 17, false },
    { "ColourView", 100.f, 100.f, 23, false },
    { "ShapeEditView", 300.f, 100.f, 23, false },
    { "Hotspot", 24.f, 24.f, 23, false },
    { "ControlLink", 28.f, 28.f, 23, false },
    { "MidiLearnPane", 200.f, 200.f, 0, true },
    { "MidiAssignMenu", 430.f, 12.f, 17, false },
    { "PreferencesMenu", 430.f, 12.f, 17, false },
    { "ModulationTable", 430.f, 12.f, 17, false },
    { "GraphicControl", 128.f, 128.f, 23, false },
    { "TreeGraph", 24.f, 24.f, 23, false },
    { "NodeView", 240.f, 240.f, 23, false },
    { "TagFilter", 200.f, 100.f, 0, false },
    { "PresetBrowser", 200.f, 100.f, 0, false },
    { "PresetInspector", 200.f, 100.f, 0, false },
    { "Layout-Spacer", 10.f, 10.f, 0, false },
    { "Layout-Stack", 100.f, 100.f, 0, true },
    { "Layout-LineFlow", 100.f, 100.f, 0, true },
    { "TextInput", 64.f, 12.f, 0, false },
    { "Header", 64.f, 12.f, 0, false },
    { "StateButton", 26.f, 12.f, 0, false },
};

constexpr int32_t kNumTypes = int32_t(sizeof(kTypes) / sizeof(kTypes[0]));
static_assert(kNumTypes == 77, "the built-in types are 77");

// One factory per type: a copy made through a control's creator is of the same type.
template <int32_t Index> KT_ViewControl* makePlaceholder(KT_ViewMan* viewMan, const KT_Rect& bounds)
{
    auto* control = new KT_PlaceholderControl(viewMan, bounds, Index);
    control->setCreator(&makePlaceholder<Index>);
    return control;
}

constexpr bool sameName(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The types that have their real control; the others are placeholders.
struct RealControl {
    const char* name;
    KT_ControlFactory factory;
    int32_t instanceSize;
};
constexpr RealControl kRealControls[] = {
    { "Label", &KT_View_Label::create, int32_t(sizeof(KT_View_Label)) },
    { "Knob", &KT_View_Knob::create, int32_t(sizeof(KT_View_Knob)) },
    { "Rotary Switch", &KT_View_KnobInt::create, int32_t(sizeof(KT_View_KnobInt)) },
    { "Pane", &KT_View_Pane::create, int32_t(sizeof(KT_View_Pane)) },
    { "RoundedPane", &KT_View_Pane::createRounded, int32_t(sizeof(KT_View_Pane)) },
    { "CollPane", &KT_View_Pane::createCollapsible, int32_t(sizeof(KT_View_Pane)) },
    { "Surface", &KT_View_Surface::create, int32_t(sizeof(KT_View_Surface)) },
    { "StandardFilter", &KT_View_StandardFilter::create, int32_t(sizeof(KT_View_StandardFilter)) },
    { "Shadow", &KT_View_Shadow::create, int32_t(sizeof(KT_View_Shadow)) },
    { "PNoise", &KT_View_PNoise::create, int32_t(sizeof(KT_View_PNoise)) },
    { "BumpFilter", &KT_View_BumpFilter::create, int32_t(sizeof(KT_View_BumpFilter)) },
    { "ViewPrimitive", &KT_ViewPrimitive::create, int32_t(sizeof(KT_ViewPrimitive)) },
    { "ViewLight", &KT_ViewLight::create, int32_t(sizeof(KT_ViewLight)) },
    { "GraphicsScene", &KT_View_GraphicsPlotter::create, int32_t(sizeof(KT_View_GraphicsPlotter)) },
    { "Button On-Off", &KT_View_Button::create, int32_t(sizeof(KT_View_Button)) },
    { "Radio/Buttongroup", &KT_View_Radio::create, int32_t(sizeof(KT_View_Radio)) },
    { "EditMenus", &KT_View_EditMenus::create, int32_t(sizeof(KT_View_EditMenus)) },
    { "ColourView", &KT_View_ColourView::create, int32_t(sizeof(KT_View_ColourView)) },
    { "GraphicControl", &KT_ViewGraphicControl::create, int32_t(sizeof(KT_ViewGraphicControl)) },
    { "NodeView", &KT_View_NodeView::create, int32_t(sizeof(KT_View_NodeView)) },
    { "GSwitch", &KT_View_GSwitch::create, int32_t(sizeof(KT_View_GSwitch)) },
    { "Meter", &KT_View_Meter::create, int32_t(sizeof(KT_View_Meter)) },
    { "KeyboardV2", &KT_View_KeyboardV2::create, int32_t(sizeof(KT_View_KeyboardV2)) },
    { "Scale4", &KT_View_Scale4::create, int32_t(sizeof(KT_View_Scale4)) },
    { "Display", &KT_View_Display::create, int32_t(sizeof(KT_View_Display)) },
    { "ValueDisplay", &KT_View_ValueDisplay::create, int32_t(sizeof(KT_View_ValueDisplay)) },
    { "Rec_Knob", &KT_View_Rec_Knob::create, int32_t(sizeof(KT_View_Rec_Knob)) },
    { "Wire Out", &KT_View_WireOut::create, int32_t(sizeof(KT_View_WireOut)) },
    { "Wire In", &KT_View_WireIn::create, int32_t(sizeof(KT_View_WireIn)) },
    { "CompositeView", &KT_CompositeView::create, int32_t(sizeof(KT_CompositeView)) },
    { "PresetManager", &KT_View_PresetManager::create, int32_t(sizeof(KT_View_PresetManager)) },
    { "PresetSelector", &KT_View_PresetSelector::create, int32_t(sizeof(KT_View_PresetSelector)) },
    { "PresetSaver", &KT_View_PresetSaver::create, int32_t(sizeof(KT_View_PresetSaver)) },
    { "PresetBrowser", &KT_View_PresetBrowser::create, int32_t(sizeof(KT_View_PresetBrowser)) },
    { "Rack", &KT_View_Rack::create, int32_t(sizeof(KT_View_Rack)) },
    { "Layout-Stack", &KT_Layout::Stack::create, int32_t(sizeof(KT_Layout::Stack)) },
    { "Layout-LineFlow", &KT_Layout::LineFlow::create, int32_t(sizeof(KT_Layout::LineFlow)) },
    { "Layout-Spacer", &KT_Layout::Spacer::create, int32_t(sizeof(KT_Layout::Spacer)) },
    { "Header", &KT_View_Header::create, int32_t(sizeof(KT_View_Header)) },
    { "StateButton", &KT_StateButton::Control::create, int32_t(sizeof(KT_StateButton::Control)) },
    { "TextInput", &KT_View_TextInput::create, int32_t(sizeof(KT_View_TextInput)) },
    { "MidiLearnPane", &KT_View_MidiLearnPane::create, int32_t(sizeof(KT_View_MidiLearnPane)) },
    { "MidiAssignMenu", &KT_View_MidiAssignMenu::create, int32_t(sizeof(KT_View_MidiAssignMenu)) },
    { "ModulationTable", &KT_View_ModulationTable::create,
        int32_t(sizeof(KT_View_ModulationTable)) },
    { "RangeSlider", &KT_View_RangeSlider::create, int32_t(sizeof(KT_View_RangeSlider)) },
    { "ControlLink", &KT_View_ControlLink::create, int32_t(sizeof(KT_View_ControlLink)) },
    { "InfoDisplay", &KT_View_InfoDisplay::create, int32_t(sizeof(KT_View_InfoDisplay)) },
    { "Slider", &KT_View_Slider::create, int32_t(sizeof(KT_View_Slider)) },
    { "FaderBox16", &KT_View_FaderBox::create, int32_t(sizeof(KT_View_FaderBox)) },
    { "MetaXY", &KT_View_MetaXY::create, int32_t(sizeof(KT_View_MetaXY)) },
    { "MetaRange", &KT_View_MetaRange::create, int32_t(sizeof(KT_View_MetaRange)) },
    { "XY", &KT_View_XY::create, int32_t(sizeof(KT_View_XY)) },
    { "MultiPoint", &KT_View_Multipoint::create, int32_t(sizeof(KT_View_Multipoint)) },
    { "MultiOrder", &KT_View_MultiOrder::create, int32_t(sizeof(KT_View_MultiOrder)) },
    { "SplineWave", &KT_SplineWaveEditor::create, int32_t(sizeof(KT_SplineWaveEditor)) },
    { "UnoSplineWave", &KT_UnorderedSplineEditor::create,
        int32_t(sizeof(KT_UnorderedSplineEditor)) },
    { "MultiStage", &KT_View_MultiStage::create, int32_t(sizeof(KT_View_MultiStage)) },
    { "Grid", &KT_View_Grid::create, int32_t(sizeof(KT_View_Grid)) },
    { "EQView", &KT_View_EQView::create, int32_t(sizeof(KT_View_EQView)) },
    { "EQ6_View", &KT_View_EQ6_View::create, int32_t(sizeof(KT_View_EQ6_View)) },
    { "GenericEQ_View", &KT_View_GenericEQ_View::create, int32_t(sizeof(KT_View_GenericEQ_View)) },
    { "DataGraph", &KT_View_DataGraph::create, int32_t(sizeof(KT_View_DataGraph)) },
    { "MultiDataGraph", &KT_View_MultiDataGraph::create, int32_t(sizeof(KT_View_MultiDataGraph)) },
    { "RadiusDial", &KT_View_RadiusDial::create, int32_t(sizeof(KT_View_RadiusDial)) },
    { "Hotspot", &KT_View_Hotspot::create, int32_t(sizeof(KT_View_Hotspot)) },
    { "TreeGraph", &KT_View_TreeGraph::create, int32_t(sizeof(KT_View_TreeGraph)) },
    { "Dragable", &KT_View_Draggable::create, int32_t(sizeof(KT_View_Draggable)) },
    { "ShapeEditView", &KT_View_ShapeView::create, int32_t(sizeof(KT_View_ShapeView)) },
    { "Palette", &KT_View_Palette::create, int32_t(sizeof(KT_View_Palette)) },
};

constexpr const RealControl* realControlOf(int32_t index)
{
    for (const RealControl& real : kRealControls)
        if (sameName(kTypes[index].name, real.name))
            return &real;
    return nullptr;
}

template <int32_t Index> constexpr KT_ControlFactory factoryOf()
{
    constexpr const RealControl* real = realControlOf(Index);
    if constexpr (real != nullptr)
        return real->factory;
    else
        return &makePlaceholder<Index>;
}

template <size_t... I>
constexpr std::array<KT_ControlFactory, sizeof...(I)> makeFactories(std::index_sequence<I...>)
{
    return { { factoryOf<int32_t(I)>()... } };
}

constexpr std::array<KT_ControlFactory, kNumTypes> kFactories
    = makeFactories(std::make_index_sequence<size_t(kNumTypes)>());

} // namespace

int32_t KT_numBuiltInControlTypes()
{
    return kNumTypes;
}

const KT_BuiltInControlType* KT_builtInControlType(int32_t index)
{
    return index >= 0 && index < kNumTypes ? &kTypes[index] : nullptr;
}

const KT_BuiltInControlType* KT_findBuiltInControlType(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const KT_BuiltInControlType& type : kTypes) {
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
    for (int32_t i = 0; i < kNumTypes; ++i) {
        const KT_BuiltInControlType& type = kTypes[i];
        const RealControl* real = realControlOf(i);
        registry.registerControlType(KT_makeControlTypeInfo(type.name, type.width, type.height,
                                         type.labelCode, kFactories[size_t(i)]),
            real != nullptr ? real->instanceSize : int32_t(sizeof(KT_PlaceholderControl)));
    }
    // Types that came after the built-in table follow it, so the table keeps its places.
    registry.registerControlType(KT_View_MultiKnob::typeInfo(), int32_t(sizeof(KT_View_MultiKnob)));
}
