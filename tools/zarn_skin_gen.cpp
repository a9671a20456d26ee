// zarn-skin-gen: writes the editor's shipped skin script from a real Zarn instance, headless.
//   zarn-skin-gen [--out FILE]      write the skin (default: the source tree's Zarn.txt)
//   zarn-skin-gen --check [FILE]    compare FILE (default: the same) with what it would write
//   zarn-skin-gen --list            every parameter and where the skin shows it
// The skin is laid out from the recipe (zarn_skin_recipe.h): a header strip, bands of titled
// panels of sections and rows, an effect slot's layers switched by its selector, the keyboard
// along the bottom. Two buttons in the header show pages over the panels: the preset library
// (folder tree, preset list, current preset, Save) and MIDI learn (a clear pane over the controls
// with a box of the learned controllers and the patch's modulation routings). Every
// modulation-source selector has a patch-cable plug beside its display,
// and the recipe's source panel a row of source plugs, one per source the selectors name (the
// plug a cable from a target runs to is found by its name, "Wire@" and the source's text). Sizes
// come from the recipe's look and from the texts themselves (a display is as wide as its longest
// value name, a cell as its label), measured with the editor's font, so no text is cut. The view
// manager's whole-skin writer writes it. Its knobs and buttons show the pictures zarn-image-gen
// draws into the build's image folder, which the skin is built with. The text depends on nothing
// but the instrument, the recipe and the editor's code: the same text comes out on every run and
// machine. A recipe that leaves an automatable parameter without a control, or names a parameter
// the instrument lacks, is refused. Exit codes: 0 written (or the same), 1 a difference or a
// failure, 2 usage.

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Text/KT_View_InfoDisplay.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Controls/Values/KT_View_MetaRange.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/Presets/KT_View_PresetViews.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_View/KT_CustomMenus.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tools/HeadlessView.h"
#include "tools/TemporaryHome.h"
#include "tools/zarn_skin_recipe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef ZARN_SKIN_SCRIPT
#error "ZARN_SKIN_SCRIPT (the source tree's skin script) is set by tools/CMakeLists.txt"
#endif
#ifndef ZARN_SKIN_IMAGES
#error "ZARN_SKIN_IMAGES (the build's image folder) is set by tools/CMakeLists.txt"
#endif

namespace {

constexpr int kExitDiffers = 1;
constexpr int kExitUsage = 2;

int usage(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "zarn-skin-gen: %s\n", message);
    // Help that was asked for goes to standard output, a usage error to standard error.
    std::fprintf(message != nullptr ? stderr : stdout,
        "usage: zarn-skin-gen [--out FILE] | --check [FILE] | --list\n");
    return kExitUsage;
}

// The pictures of the skin's controls (graphics of the image folder, by name).
constexpr const char* kKnobPicture = "knobarc";
constexpr const char* kButtonOnPicture = "button_on";
constexpr const char* kButtonOffPicture = "button_off";

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/** Control names keep 31 characters; the reader's name search takes no shorter than 3. */
constexpr size_t kNameRoom = 31;
constexpr size_t kShortestName = 3;

using ZarnSkin::Control;
using ZarnSkin::Kind;
using ZarnSkin::kLook;
using ZarnSkin::Section;

/** "%d" in a recipe name stands for the effect slot. */
std::string withSlot(const char* pattern, int32_t slot)
{
    std::string out;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(slot);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

/** The bounds of a control with everything it holds (labels stand below their controls). */
KT_Rect subtreeBounds(KT_ViewControl* control)
{
    KT_Rect bounds = control->getBounds();
    for (KT_Tree* node = control->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* child = dynamic_cast<KT_ViewControl*>(node))
            bounds.unite(subtreeBounds(child));
    return bounds;
}

/**
 * A selector the skin shows as a choice of modulation sources: it gets a target plug. A plug
 * pulled empty sets its selector to 0, which in a full list of sources is "none"; a reduced list
 * (flag 0x400000: a few sources of its own numbering, such as the amp's gate or envelope) starts
 * with a source, so it has no empty state a cable could show and keeps its display alone.
 */
bool isWireTarget(const ParameterInfo& info, const char* type)
{
    return std::strcmp(type, "Display") == 0 && (info.type & 0xFF) == KT_PARAM_DISCRETE
        && (info.flags & KT_PF_ModSource) != 0 && (info.flags & KT_PF_ReducedSources) == 0
        && info.maxValue >= 1.f;
}

/** The prefix of a source plug's name; the rest is the source's value text. */
constexpr const char* kSourcePlugPrefix = "Wire@";

/** The size of what a layout step made: its controls lie in (0, 0, w, h) of its origin. */
struct Extent {
    float w = 0.f;
    float h = 0.f;
};

/**
 * Lays the recipe out into controls. Every size is a function of the recipe's look and of text
 * widths measured with the editor's default font, so the same skin comes out on every machine
 * that has that font (the build copies it into the data folder).
 */
class SkinBuilder {
public:
    SkinBuilder(KT_ViewMan& viewMan, KT_View_Interface& view)
        : mViewMan(viewMan)
        , mView(view)
        , mMeasure(4, 4)
    {
    }

    /** Builds the whole editor under the root pane; false (with messages) on a recipe error. */
    bool build();
    /** The controls each parameter has (by index): "label (type)". */
    const std::map<int32_t, std::string>& placements() const { return mPlaced; }

private:
    KT_ViewControl* make(const char* type, KT_ViewControl* parent, const KT_Rect& relative,
        const std::string& name, uint32_t layers = kAllLayers);
    KT_ViewControl* makeLabel(KT_ViewControl* parent, const KT_Rect& relative,
        const std::string& name, const char* text, float size, const char* colour, int32_t align,
        uint32_t layers = kAllLayers);
    const ParameterInfo* find(const std::string& module, const char* parameter, int32_t slot);
    float textWidth(const char* text, float size);
    /** The control a parameter gets and its size. */
    const char* typeOf(const ParameterInfo& info, Kind kind) const;
    KT_Point sizeOf(const ParameterInfo& info, const char* type);
    /** A row of controls at (x, y) of `parent`; its extent. */
    Extent layRow(KT_ViewControl* parent, float x, float y, const ZarnSkin::Row& row,
        const std::string& module, int32_t slot, uint32_t layers);
    /** A section's rows (and title when it has one) at (x, y); its extent. */
    Extent laySection(KT_ViewControl* parent, float x, float y, const Section& section,
        int32_t slot, uint32_t layers);
    /** The scope's trace and its knobs at (x, y) of the keyboard strip; their extent. */
    Extent layScope(KT_ViewControl* parent, float x, float y);
    /** An effect slot: its rows, then an inset pane with one layer per effect. */
    Extent layEffectSlot(KT_ViewControl* parent, float x, float y, const Section& section);
    /** A titled panel of sections side by side; made at the backdrop's origin. */
    KT_ViewControl* layGroup(KT_ViewControl* backdrop, const ZarnSkin::Group& group);
    /** Sizes a panel to `width` x `height`, its columns spread evenly over the new width. */
    void stretchPanel(KT_ViewControl* panel, float width, float height);
    /** Knobs show the value-arc strip, on/off buttons their two pictures and text colours. */
    void dress(KT_ViewControl* control);
    /** A plug's colour slots by name: socket, rims, and the first cable colour. */
    void dressPlug(KT_ViewControl* plug);
    /** Notes the sources a selector names (its value texts above 0) for the source plugs. */
    void noteSources(const ParameterInfo& info);
    /** The height the row of source plugs takes at the bottom of its panel. */
    static float sourceRowHeight();
    /** The row of source plugs along the bottom of `panel` (its final size), in the groups and
     *  order of the instrument's source menu. */
    void laySourcePlugs(KT_ViewControl* panel);
    /** A page's pane over the panels, hidden until its button shows it; laid out later. */
    KT_View_Pane* makePage(KT_ViewControl* backdrop, const ZarnSkin::Page& page);
    /** The page's button and word at (x, y) of the header; the width they take. */
    float makePageButton(
        KT_ViewControl* header, float x, float y, float height, const ZarnSkin::Page& page);
    /** Sizes a page to `area` (the backdrop's) and gives it its title. */
    void placePage(KT_View_Pane* page, const KT_Rect& area, const char* title);
    /** The preset page: the folder tree, the folder's presets, the browser's line, Save. */
    void layPresetPage(KT_View_Pane* page);
    /** The MIDI page: the learned controllers' table, then the modulation routings. */
    void layMidiPage(KT_View_Pane* page, const KT_Rect& box);
    /** The skin's colours, and whether the pictures the controls need are loaded. */
    bool addColoursAndFindPictures();
    /** Lays the bands from `y` down, each panel's height the band's, the last panel reaching the
     *  right; answers the y below them and the last band's rectangle. */
    float layBands(const std::map<int32_t, std::vector<KT_ViewControl*>>& bands, float width,
        float y, KT_Rect& lastBand);
    /** Fails for every automatable parameter that has no control. */
    void checkEveryParameterPlaced();
    /** A preset view in the skin's colours. */
    void dressPresetView(KT_ViewControl* view);
    /** A section title inside a page at (x, y), `width` wide. */
    void makePageHeading(KT_ViewControl* page, float x, float y, float width, const char* text);
    /** A meter as a lamp of the parameter's range. */
    void makeLamp(KT_ViewControl& meter, const ParameterInfo& info);
    KT_NamedColour* colour(const char* name);
    std::string uniqueName(const std::string& wanted);
    void fail(const std::string& message)
    {
        std::fprintf(stderr, "zarn-skin-gen: %s\n", message.c_str());
        mFailed = true;
    }

    KT_ViewMan& mViewMan;
    KT_View_Interface& mView;
    KT_AGG_Context mMeasure;
    std::set<std::string> mNames;
    std::map<int32_t, std::string> mPlaced;
    /** Each panel's columns of sections: the panel's children in each. */
    std::map<KT_ViewControl*, std::vector<std::vector<KT_ViewControl*>>> mColumns;
    /** The sources the selectors name: text -> the lowest value that selects it in a full list
     *  of sources (the instrument's source numbers, which its menu uses), else in a reduced one
     *  (flag 0x400000: a short list of its own numbering). */
    struct SourceValue {
        bool reduced;
        int32_t value;
        bool operator<(const SourceValue& other) const
        {
            return reduced != other.reduced ? !reduced : value < other.value;
        }
    };
    std::map<std::string, SourceValue> mSources;
    /** The panel with the source plugs (null until laid) and whether the plugs are made. */
    KT_ViewControl* mSourcePanel = nullptr;
    bool mSourcesLaid = false;
    /** The pages by control name (made before the header, whose buttons show them). */
    std::map<std::string, KT_View_Pane*> mPages;
    /** Where the pages lie (the bands, between the header and the keyboard strip). */
    KT_Rect mPageArea { 0.f, 0.f, 0.f, 0.f };
    bool mFailed = false;
};

std::string SkinBuilder::uniqueName(const std::string& wanted)
{
    std::string base;
    for (const char c : wanted)
        base += (c == '\'' || c == '=' || c == '/' || c == '*' || c == ' ' || uint8_t(c) < ' ')
            ? '_'
            : c;
    if (base.size() > kNameRoom)
        base.resize(kNameRoom);
    while (base.size() < kShortestName)
        base += '_';
    std::string name = base;
    for (int32_t n = 2; mNames.count(name) != 0 || !KT_isScriptSafeName(name.c_str()); ++n) {
        const std::string suffix = "_" + std::to_string(n);
        name = base.substr(0, std::min(base.size(), kNameRoom - suffix.size())) + suffix;
    }
    mNames.insert(name);
    return name;
}

KT_NamedColour* SkinBuilder::colour(const char* name)
{
    KT_NamedColour* found = mViewMan.findColour(name);
    if (found == nullptr)
        fail(std::string("no colour '") + name + "'");
    return found;
}

float SkinBuilder::textWidth(const char* text, float size)
{
    mMeasure.setFontSize(size);
    const float width = std::ceil(mMeasure.getTextWidthDevice(text));
    // Without the font every text would measure nothing and the skin would cut them all.
    if (width <= 0.f && text[0] != '\0')
        fail(std::string("no font measures '") + text + "' (DejaVu Sans, fonts-dejavu-core)");
    return width;
}

KT_ViewControl* SkinBuilder::make(const char* type, KT_ViewControl* parent, const KT_Rect& relative,
    const std::string& name, uint32_t layers)
{
    KT_ViewControl* control = mViewMan.createControl(type, &relative);
    if (control == nullptr) {
        fail(std::string("the editor makes no '") + type + "'");
        return nullptr;
    }
    control->setName(uniqueName(name).c_str());
    parent->addChildControl(control, layers, true);
    return control;
}

KT_ViewControl* SkinBuilder::makeLabel(KT_ViewControl* parent, const KT_Rect& relative,
    const std::string& name, const char* text, float size, const char* colourName, int32_t align,
    uint32_t layers)
{
    KT_ViewControl* control = make("Label", parent, relative, name, layers);
    auto* label = dynamic_cast<KT_View_Label*>(control);
    if (label == nullptr)
        return control;
    label->setText(text);
    label->setFontSize(size);
    label->setFontAlignment(align);
    label->setColour(colour(colourName), 1);
    return label;
}

const ParameterInfo* SkinBuilder::find(
    const std::string& module, const char* parameter, int32_t slot)
{
    std::string moduleName = module;
    std::string name = withSlot(parameter, slot);
    if (const size_t colon = name.find(':'); colon != std::string::npos) {
        moduleName = name.substr(0, colon);
        name = name.substr(colon + 1);
    }
    moduleName = withSlot(moduleName.c_str(), slot);
    const ParameterInfo* info = mView.findParameter(moduleName.c_str(), name.c_str());
    if (info == nullptr)
        fail("the recipe names " + moduleName + ":" + name + ", which the instrument lacks");
    return info;
}

const char* SkinBuilder::typeOf(const ParameterInfo& info, Kind kind) const
{
    switch (kind) {
    case Kind::kKnob:
        return "Knob";
    case Kind::kButton:
        return "Button On-Off";
    case Kind::kDisplay:
        return "Display";
    case Kind::kMeter:
    case Kind::kLight:
        return "Meter";
    case Kind::kXY:
        return "XY";
    case Kind::kSwitch:
        return "Rotary Switch";
    case Kind::kAuto:
        break;
    }
    switch (info.type & 0xFF) {
    case KT_PARAM_DISCRETE:
        // A 0/1 switch that is no modulation source is a button; choices are displays.
        return info.minValue == 0.f && info.maxValue == 1.f && (info.flags & KT_PF_ModSource) == 0
            ? "Button On-Off"
            : "Display";
    case KT_PARAM_TARGET:
        return "Display";
    case KT_PARAM_METER:
        return "Meter";
    default:
        return "Knob";
    }
}

KT_Point SkinBuilder::sizeOf(const ParameterInfo& info, const char* type)
{
    if (std::strcmp(type, "Knob") == 0 || std::strcmp(type, "Rotary Switch") == 0)
        return { kLook.knob, kLook.knob };
    if (std::strcmp(type, "Button On-Off") == 0)
        return { kLook.buttonWidth, kLook.buttonHeight };
    if (std::strcmp(type, "Meter") == 0)
        return { kLook.meterWidth, kLook.meterHeight };
    // A display: as wide as its longest value name.
    float widest = 0.f;
    mView.buildValueTexts(&info);
    int32_t count = 0;
    const KT_ValueText* texts = mView.getValueTexts(&count);
    for (int32_t i = 0; texts != nullptr && i < count; ++i)
        widest = std::max(widest, textWidth(texts[i].text, kLook.labelFont));
    const float width = std::max(kLook.displayMinWidth, widest + kLook.displayPadding);
    return { std::ceil(width / 2.f) * 2.f, kLook.displayHeight };
}

void SkinBuilder::dress(KT_ViewControl* control)
{
    if (auto* knob = dynamic_cast<KT_View_Knob*>(control)) {
        knob->setGraphic(mViewMan.findGraphic(kKnobPicture), KT_View_Knob::kBackgroundGraphic);
    } else if (auto* pad = dynamic_cast<KT_View_XY*>(control)) {
        pad->setColour(colour("zInset"), KT_View_XY::kBackground);
        pad->setColour(colour("zInsetRim"), KT_View_XY::kBorder);
        pad->setColour(colour("zPuck"), KT_View_XY::kValue);
    } else if (auto* button = dynamic_cast<KT_View_Button*>(control)) {
        button->setGraphic(mViewMan.findGraphic(kButtonOnPicture), KT_View_Button::kGraphicOn);
        button->setGraphic(mViewMan.findGraphic(kButtonOffPicture), KT_View_Button::kGraphicOff);
        button->setColour(colour("zButtonText"), KT_View_Button::kText);
        button->setColour(colour("zButtonLitText"), KT_View_Button::kTextHilite);
    }
}

void SkinBuilder::dressPlug(KT_ViewControl* plug)
{
    static constexpr struct {
        const char* slot;
        const char* colour;
    } kPlugColours[] = { { "Ring", "zPlugRing" }, { "Inner", "zPlugInner" },
        { "Outer", "zPlugOuter" }, { "Wire", "WireC1" } };
    for (int32_t n = 0; n < plug->getNumColourSlots(); ++n)
        for (const auto& c : kPlugColours)
            if (const char* slot = plug->getColourSlotName(n);
                slot != nullptr && std::strcmp(slot, c.slot) == 0)
                plug->setColour(colour(c.colour), n);
}

void SkinBuilder::noteSources(const ParameterInfo& info)
{
    mView.buildValueTexts(&info);
    int32_t count = 0;
    const KT_ValueText* texts = mView.getValueTexts(&count);
    // Value 0 selects no source: it needs no plug.
    for (int32_t value = 1; texts != nullptr && value < count; ++value) {
        const std::string text = texts[value].text;
        const std::string name = kSourcePlugPrefix + text;
        if (text.empty() || name.size() > kNameRoom || !KT_isScriptSafeName(name.c_str())) {
            fail("the source '" + text + "' (value " + std::to_string(value) + " of "
                + info.shortName + ") cannot name a plug");
            continue;
        }
        const SourceValue here { (info.flags & KT_PF_ReducedSources) != 0, value };
        const auto known = mSources.find(text);
        if (known == mSources.end() && mSourcesLaid)
            fail(std::string(info.shortName) + " names the source '" + text
                + "' after the source plugs were laid out");
        else if (known == mSources.end() || here < known->second)
            mSources[text] = here;
    }
}

float SkinBuilder::sourceRowHeight()
{
    // A rule across the panel, then the plugs' labels and the plugs.
    return kLook.rowGap + 1.f + kLook.rowGap + kLook.plug + kLook.labelGap + kLook.labelHeight;
}

void SkinBuilder::laySourcePlugs(KT_ViewControl* panel)
{
    mSourcesLaid = true;
    // The groups of the source menu, in its order ("-" starts the next group); sources it does
    // not list follow by value. A plug is labelled with its menu entry's text, as the selectors'
    // displays show the source.
    std::vector<std::vector<std::string>> groups(1);
    std::map<std::string, std::string> labels;
    if (const KT_CustomMenu* menu = KT_CustomMenus::findMenu(ZarnSkin::kWireSourceMenu, "")) {
        for (const KT_CustomMenuEntry& entry : menu->entries) {
            if (entry.text == "-" && !groups.back().empty())
                groups.emplace_back();
            for (const auto& [text, source] : mSources)
                if (entry.number > 0 && !source.reduced && source.value == entry.number
                    && labels.emplace(text, entry.text).second)
                    groups.back().push_back(text);
        }
    } else {
        fail(std::string("the instrument has no menu '") + ZarnSkin::kWireSourceMenu + "'");
    }
    std::vector<std::pair<SourceValue, std::string>> rest;
    for (const auto& [text, source] : mSources)
        if (labels.emplace(text, text).second)
            rest.emplace_back(source, text);
    std::sort(rest.begin(), rest.end());
    groups.emplace_back();
    for (const auto& [source, text] : rest)
        groups.back().push_back(text);
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                     [](const std::vector<std::string>& g) { return g.empty(); }),
        groups.end());
    if (groups.empty())
        return;

    // One row along the panel's bottom under a rule, the title at its left; each plug is as
    // wide as its label, the room left over spread between them (a little at most). The labels
    // stand above the plugs: a cable sags below its lower end, so it reaches a source plug from
    // below and leaves the labels readable.
    const KT_Rect own = panel->getBounds();
    const float pad = kLook.groupPadding;
    const float plugY = own.h - pad - kLook.plug;
    const float labelY = plugY - kLook.labelGap - kLook.labelHeight;
    const float ruleY = labelY - kLook.rowGap - 1.f;
    if (KT_ViewControl* rule = make("Pane", panel, { pad, ruleY, own.w - 2.f * pad, 1.f },
            std::string(panel->getName()) + "_SourceRule"))
        rule->setColour(colour("zPanelRim"), KT_View_Pane::kBackground);
    const float titleWidth = textWidth(ZarnSkin::kWireSourcesTitle, kLook.sectionTitleFont) + 8.f;
    makeLabel(panel,
        { pad, labelY + std::floor((kLook.labelHeight - kLook.sectionTitleHeight) / 2.f),
            titleWidth, kLook.sectionTitleHeight },
        std::string(panel->getName()) + "_" + ZarnSkin::kWireSourcesTitle,
        ZarnSkin::kWireSourcesTitle, kLook.sectionTitleFont, "zSection", 0);
    const float left = pad + titleWidth + kLook.cellGap;
    const float room = own.w - pad - left;
    std::map<std::string, float> widths;
    float natural = kLook.sourceGroupGap * float(groups.size() - 1);
    size_t count = 0;
    for (const std::vector<std::string>& group : groups) {
        natural += kLook.sourcePitch * float(group.size() - 1);
        for (const std::string& text : group) {
            widths[text]
                = std::max(kLook.plug, textWidth(labels[text].c_str(), kLook.labelFont) + 4.f);
            natural += widths[text];
        }
        count += group.size();
    }
    if (natural > room) {
        fail("the " + std::to_string(count) + " source plugs need " + std::to_string(int(natural))
            + " units, their panel has " + std::to_string(int(room)));
        return;
    }
    const float spread
        = count > 1 ? std::min((room - natural) / float(count - 1), 2.f * kLook.plug) : 0.f;
    float at = left;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            // A thin rule halfway between two groups.
            const float x = std::floor(at + (kLook.sourceGroupGap + spread) / 2.f);
            if (KT_ViewControl* rule = make("Pane", panel, { x, labelY, 1.f, own.h - pad - labelY },
                    std::string(panel->getName()) + "_SourceRule"))
                rule->setColour(colour("zPanelRim"), KT_View_Pane::kBackground);
            at += kLook.sourceGroupGap + spread;
        }
        for (size_t k = 0; k < groups[g].size(); ++k) {
            const std::string& text = groups[g][k];
            const float width = widths[text];
            if (k > 0)
                at += kLook.sourcePitch + spread;
            // The plug's name is what a target's cable looks for: exactly the prefix and text.
            const std::string name = kSourcePlugPrefix + text;
            const KT_Rect rect { std::floor(at + (width - kLook.plug) / 2.f), plugY, kLook.plug,
                kLook.plug };
            at += width;
            if (mNames.count(name) != 0) {
                fail("two controls would be named '" + name + "'");
                continue;
            }
            KT_ViewControl* plug = mViewMan.createControl("Wire Out", &rect);
            if (plug == nullptr) {
                fail("the editor makes no 'Wire Out'");
                return;
            }
            plug->setName(name.c_str());
            mNames.insert(name);
            panel->addChildControl(plug, kAllLayers, true);
            dressPlug(plug);
            makeLabel(plug,
                { std::floor((kLook.plug - width) / 2.f), labelY - plugY, width,
                    kLook.labelHeight },
                name + "_Label", labels[text].c_str(), kLook.labelFont, "zLabel", 1);
        }
    }
}

void SkinBuilder::makeLamp(KT_ViewControl& meter, const ParameterInfo& info)
{
    // A lamp lit while the value stands in the upper half of its range.
    const float span = std::max(info.maxValue - info.minValue, 1.0e-3f);
    char number[32];
    meter.setProperty("RunningLight", 0, "Yes");
    std::snprintf(number, sizeof(number), "%g", double(info.minValue + span * 0.5f));
    meter.setProperty("runningStep", 0, number);
    std::snprintf(number, sizeof(number), "%g", double(span));
    meter.setProperty("runningRange", 0, number);
}

Extent SkinBuilder::layRow(KT_ViewControl* parent, float x, float y, const ZarnSkin::Row& row,
    const std::string& module, int32_t slot, uint32_t layers)
{
    struct Cell {
        const Control* recipe;
        const ParameterInfo* info;
        const char* type;
        KT_Point size;
        float width;
        bool plug; ///< a target plug left of the control
        const ParameterInfo* vertical = nullptr; ///< a pad's second parameter
    };
    std::vector<Cell> cells;
    float tallest = 0.f;
    for (const Control& c : row) {
        const ParameterInfo* info = find(module, c.parameter, slot);
        if (info == nullptr)
            continue;
        if (c.kind == Kind::kXY) {
            // A pad moves two parameters that have controls of their own: it is placed beside
            // them, not instead of them.
            const ParameterInfo* up
                = c.vertical != nullptr ? find(module, c.vertical, slot) : nullptr;
            if (up == nullptr) {
                fail(std::string("the pad of ") + c.parameter + " has no second parameter");
                continue;
            }
            const float label = textWidth(c.label, kLook.labelFont) + 6.f;
            cells.push_back({ &c, info, "XY", { kLook.xyPad, kLook.xyPad },
                std::ceil(std::max({ kLook.xyPad, label, kLook.cellMinWidth })), false, up });
            tallest = std::max(tallest, kLook.xyPad);
            continue;
        }
        if (mPlaced.count(info->ParamID) != 0
            || std::any_of(
                cells.begin(), cells.end(), [&](const Cell& cell) { return cell.info == info; })) {
            // Two controls of one parameter are a slip of the recipe, not a design.
            fail(std::string("the recipe places ") + withSlot(c.parameter, slot) + " of " + module
                + " twice");
            continue;
        }
        const char* type = typeOf(*info, c.kind);
        KT_Point size = sizeOf(*info, type);
        if (c.kind == Kind::kLight)
            size = { kLook.light, kLook.light };
        const bool plug = isWireTarget(*info, type);
        const float unit = size.x + (plug ? kLook.plug + kLook.plugGap : 0.f);
        const float label = textWidth(c.label, kLook.labelFont) + 6.f;
        const float least = c.kind == Kind::kLight ? kLook.lightCell : kLook.cellMinWidth;
        const float width = std::ceil(std::max({ unit, label, least }));
        cells.push_back({ &c, info, type, size, width, plug });
        tallest = std::max(tallest, size.y);
    }
    float at = x;
    for (const Cell& cell : cells) {
        // Controls stand on one line, so their labels share a baseline. A target plug stands
        // left of its selector, the two centred in the cell together.
        const float plugRoom = cell.plug ? kLook.plug + kLook.plugGap : 0.f;
        const float unitLeft = std::floor(at + (cell.width - cell.size.x - plugRoom) / 2.f);
        const KT_Rect rect { unitLeft + plugRoom, y + tallest - cell.size.y, cell.size.x,
            cell.size.y };
        const std::string name = std::string(mView.getModuleInfo(cell.info->moduleID)->shortName)
            + "_" + cell.info->shortName + (cell.vertical != nullptr ? "_XY" : "");
        KT_ViewControl* control = make(cell.type, parent, rect, name, layers);
        if (control == nullptr)
            continue;
        if (!control->connectParameterPort(0, cell.info)
            || (cell.vertical != nullptr && !control->connectParameterPort(1, cell.vertical)))
            fail(name + ": its control takes no such parameter");
        dress(control);
        if (cell.recipe->kind == Kind::kLight)
            makeLamp(*control, *cell.info);
        // The label is centred under the cell (under plug and selector together).
        const float labelX = cell.plug ? at - rect.x : std::floor((cell.size.x - cell.width) / 2.f);
        const KT_Rect labelRect { labelX, cell.size.y + kLook.labelGap, cell.width,
            kLook.labelHeight };
        makeLabel(control, labelRect, std::string(control->getName()) + "_Label",
            cell.recipe->label, kLook.labelFont, "zLabel", 1);
        if (cell.vertical != nullptr) {
            at += cell.width + kLook.cellGap;
            continue;
        }
        mPlaced[cell.info->ParamID]
            = std::string("'") + cell.recipe->label + "' (" + cell.type + ")";
        if (cell.plug) {
            const KT_Rect plugRect { unitLeft,
                rect.y + std::floor((cell.size.y - kLook.plug) / 2.f), kLook.plug, kLook.plug };
            KT_ViewControl* plug = make("Wire In", parent, plugRect, name + "_Wire", layers);
            if (plug != nullptr) {
                if (!plug->connectParameterPort(0, cell.info))
                    fail(name + ": its plug takes no such parameter");
                dressPlug(plug);
                noteSources(*cell.info);
                mPlaced[cell.info->ParamID] += ", a cable plug";
            }
        }
        at += cell.width + kLook.cellGap;
    }
    if (cells.empty())
        return {};
    return { at - kLook.cellGap - x, tallest + kLook.labelGap + kLook.labelHeight };
}

Extent SkinBuilder::laySection(
    KT_ViewControl* parent, float x, float y, const Section& section, int32_t slot, uint32_t layers)
{
    Extent extent;
    float top = y;
    if (section.title[0] != '\0') {
        const float width = textWidth(section.title, kLook.sectionTitleFont) + 8.f;
        makeLabel(parent, { x, y, width, kLook.sectionTitleHeight },
            std::string(parent->getName()) + "_" + section.title, section.title,
            kLook.sectionTitleFont, "zSection", 0, layers);
        top += kLook.sectionTitleHeight + 2.f;
        extent.w = width;
    }
    bool first = true;
    const std::string module = withSlot(section.module, slot);
    for (const ZarnSkin::Row& row : section.rows) {
        if (!first)
            top += kLook.rowGap;
        const Extent r = layRow(parent, x, top, row, module, slot, layers);
        extent.w = std::max(extent.w, r.w);
        top += r.h;
        first = false;
    }
    extent.h = top - y;
    return extent;
}

Extent SkinBuilder::layScope(KT_ViewControl* parent, float x, float y)
{
    const ZarnSkin::ScopeView& view = ZarnSkin::kScopeView;
    const float titleWidth = textWidth(view.title, kLook.sectionTitleFont) + 8.f;
    makeLabel(parent, { x, y, titleWidth, kLook.sectionTitleHeight },
        std::string(parent->getName()) + "_" + view.title, view.title, kLook.sectionTitleFont,
        "zSection", 0);
    const float top = y + kLook.sectionTitleHeight + 2.f;
    // The frame is the edge of a pane that holds the graph: a frame drawn into the graph's own
    // layer would age with the trace and glow.
    KT_ViewControl* screen
        = make("Pane", parent, { x, top, view.width, view.height }, "ScopeScreen");
    if (screen == nullptr)
        return {};
    screen->setColour(colour(view.frame), KT_View_Pane::kBackground);
    KT_ViewControl* graph = make(
        "DataGraph", screen, { 1.f, 1.f, view.width - 2.f, view.height - 2.f }, "ScopeTrace");
    if (graph == nullptr)
        return {};
    graph->setColour(colour(view.background), KT_View_DataGraph::kBackground);
    graph->setColour(colour(view.line), KT_View_DataGraph::kValue);
    const std::pair<int32_t, const char*> ports[] = {
        { KT_View_DataGraph::kPortScope, view.trace },
        { KT_View_DataGraph::kPortDoUpdate, view.update },
    };
    for (const auto& [port, parameter] : ports) {
        const ParameterInfo* info = find("", parameter, 0);
        if (info != nullptr && graph->connectParameterPort(port, info))
            mPlaced[info->ParamID] = "the scope's trace";
        else
            fail(std::string("the scope's trace takes no ") + parameter);
    }
    // The knobs start level with the title: two rows of knobs fit the strip so.
    const Extent knobs
        = laySection(parent, x + view.width + 12.f, y, ZarnSkin::kScopeKnobs, 0, kAllLayers);
    return { view.width + 12.f + knobs.w, std::max(top + view.height, y + knobs.h) - y };
}

Extent SkinBuilder::layEffectSlot(KT_ViewControl* parent, float x, float y, const Section& section)
{
    const int32_t slot = section.effectSlot;
    Extent extent = laySection(parent, x, y, section, slot, kAllLayers);
    const float top = y + extent.h + kLook.rowGap;
    const std::string module = withSlot(section.module, slot);
    const ParameterInfo* selector = find(module, "Module", slot);
    if (selector == nullptr)
        return extent;
    auto* screen = dynamic_cast<KT_View_Pane*>(
        make("RoundedPane", parent, { x, top, 10.f, 10.f }, module + "_Screen"));
    if (screen == nullptr) {
        fail("an effect slot's pane is no pane");
        return extent;
    }
    screen->setColour(colour("zInset"), KT_View_Pane::kBackground);
    screen->setColour(colour("zInsetRim"), KT_View_Pane::kBorder);
    screen->setProperty("Radius", 0, std::to_string(int(kLook.insetRadius)).c_str());
    // One layer per effect, in the selector's order: the value text names the effect's module.
    // The layers are made before the selector is bound (a new layer is shown, and a bound pane
    // would send its number), and the selector before the layers' controls (binding names the
    // pane's label, the first label among its children).
    mView.buildValueTexts(selector);
    int32_t count = 0;
    const KT_ValueText* names = mView.getValueTexts(&count);
    std::vector<std::string> texts;
    for (int32_t i = 0; names != nullptr && i < count; ++i)
        texts.push_back(names[i].text);
    const size_t layers = std::min(texts.size(), std::size(ZarnSkin::kEffectLayers));
    if (texts.size() != std::size(ZarnSkin::kEffectLayers))
        fail(module + ":Module has " + std::to_string(texts.size()) + " effects, the recipe "
            + std::to_string(std::size(ZarnSkin::kEffectLayers)));
    for (size_t k = 0; k < layers; ++k) {
        if (k > 0)
            screen->addLayer();
        screen->setLayerName(int32_t(k), ZarnSkin::kEffectLayers[k].title);
    }
    screen->selectLayer(0);
    if (!screen->connectParameterPort(0, selector))
        fail(module + ":Module does not switch its pane");
    Extent inner;
    const float pad = kLook.groupPadding;
    for (size_t k = 0; k < layers; ++k) {
        const Section& layer = ZarnSkin::kEffectLayers[k];
        const std::string layerModule = withSlot(layer.module, slot);
        const KT_ObjectInfoRow* row = mView.findModuleInfo(layerModule.c_str());
        if (row == nullptr || texts[k] != row->displayName)
            fail(module + ":Module's effect " + std::to_string(k) + " is '" + texts[k]
                + "', the recipe's " + layerModule);
        const Extent e = laySection(screen, pad, pad * 0.6f, layer, slot, 1u << uint32_t(k));
        inner.w = std::max(inner.w, e.w);
        inner.h = std::max(inner.h, e.h);
    }
    const KT_Rect own = screen->getBounds();
    const float width = std::max(inner.w + 2.f * pad, extent.w);
    screen->setBounds({ own.x, own.y, width, inner.h + 1.2f * pad });
    mPlaced[selector->ParamID] += ", the effect's page";
    return { std::max(extent.w, width), top - y + inner.h + 1.2f * pad };
}

KT_ViewControl* SkinBuilder::layGroup(KT_ViewControl* backdrop, const ZarnSkin::Group& group)
{
    auto* panel = dynamic_cast<KT_View_Pane*>(
        make("RoundedPane", backdrop, { 0.f, 0.f, 10.f, 10.f }, group.name));
    if (panel == nullptr) {
        fail("a group's panel is no pane");
        return nullptr;
    }
    panel->setColour(colour("zPanel"), KT_View_Pane::kBackground);
    panel->setColour(colour("zPanelRim"), KT_View_Pane::kBorder);
    panel->setProperty("Radius", 0, std::to_string(int(kLook.groupRadius)).c_str());
    const float pad = kLook.groupPadding;
    makeLabel(panel,
        { pad, 4.f, textWidth(group.title, kLook.groupTitleFont) + 8.f,
            kLook.groupTitleHeight - 2.f },
        std::string(group.name) + "_Title", group.title, kLook.groupTitleFont, "zTitle", 0);
    // Sections side by side; one marked "below" goes under the one before it, in its column.
    float x = pad;
    float height = 0.f;
    const float top = kLook.groupTitleHeight + 4.f;
    float columnWidth = 0.f;
    float columnBottom = top;
    std::vector<std::vector<KT_ViewControl*>>& columns = mColumns[panel];
    for (const Section& section : group.sections) {
        if (!section.below && columnWidth > 0.f) {
            x += columnWidth + kLook.sectionGap;
            columnWidth = 0.f;
            columnBottom = top;
        }
        if (!section.below || columns.empty())
            columns.emplace_back();
        KT_Tree* last = panel->getFirstChild();
        while (last != nullptr && last->getNextSibling() != nullptr)
            last = last->getNextSibling();
        const float y = section.below ? columnBottom + kLook.rowGap + 4.f : top;
        const Extent e = section.effectSlot != 0 ? layEffectSlot(panel, x, y, section)
                                                 : laySection(panel, x, y, section, 0, kAllLayers);
        for (KT_Tree* node = last != nullptr ? last->getNextSibling() : panel->getFirstChild();
             node != nullptr; node = node->getNextSibling())
            if (auto* child = dynamic_cast<KT_ViewControl*>(node))
                columns.back().push_back(child);
        columnWidth = std::max(columnWidth, e.w);
        columnBottom = y + e.h;
        height = std::max(height, columnBottom - top);
    }
    x += columnWidth;
    // The source plugs' row is laid once the panel has its final width (laySourcePlugs).
    if (std::strcmp(group.name, ZarnSkin::kWireSources) == 0) {
        mSourcePanel = panel;
        height += sourceRowHeight();
    }
    panel->setBounds({ panel->getBounds().x, panel->getBounds().y, x + pad, top + height + pad });
    return panel;
}

void SkinBuilder::stretchPanel(KT_ViewControl* panel, float width, float height)
{
    const KT_Rect own = panel->getBounds();
    panel->setBounds({ own.x, own.y, width, height });
    // Inner panes (an effect slot's page) reach down to the panel's padding.
    for (KT_Tree* node = panel->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* inner = dynamic_cast<KT_View_Pane*>(node)) {
            const KT_Rect b = inner->getBounds();
            inner->setBounds({ b.x, b.y, b.w, own.y + height - kLook.groupPadding - b.y });
        }
    const std::vector<std::vector<KT_ViewControl*>>& columns = mColumns[panel];
    const float extra = width - own.w;
    if (columns.size() < 2)
        return;
    // The first column stays at the left, the last reaches the right padding (the widest
    // panel has no room to spread, but its columns get their rules all the same).
    for (size_t k = 1; k < columns.size() && extra > 0.f; ++k) {
        const float dx = std::floor(extra * float(k) / float(columns.size() - 1));
        for (KT_ViewControl* child : columns[k])
            child->moveBy(dx, 0.f, false);
    }
    // A thin rule halfway between neighbouring columns.
    const auto edges = [](const std::vector<KT_ViewControl*>& column) {
        float left = 1.0e9f;
        float right = -1.0e9f;
        for (KT_ViewControl* child : column) {
            const KT_Rect b = subtreeBounds(child);
            left = std::min(left, b.x);
            right = std::max(right, b.x + b.w);
        }
        return std::pair { left, right };
    };
    const float top = kLook.groupTitleHeight + 6.f;
    // The rules end above the source plugs' row.
    const float bottom
        = height - kLook.groupPadding - (panel == mSourcePanel ? sourceRowHeight() : 0.f);
    for (size_t k = 1; k < columns.size(); ++k) {
        const float x = std::floor((edges(columns[k - 1]).second + edges(columns[k]).first) / 2.f);
        KT_ViewControl* rule = make("Pane", panel, { x - own.x, top, 1.f, bottom - top },
            std::string(panel->getName()) + "_Rule");
        if (rule != nullptr)
            rule->setColour(colour("zPanelRim"), KT_View_Pane::kBackground);
    }
}

KT_View_Pane* SkinBuilder::makePage(KT_ViewControl* backdrop, const ZarnSkin::Page& page)
{
    auto* pane = dynamic_cast<KT_View_Pane*>(
        make(page.type, backdrop, { 0.f, 0.f, 10.f, 10.f }, page.name));
    if (pane == nullptr) {
        fail(std::string("the page ") + page.name + " is no pane");
        return nullptr;
    }
    if (&page != &ZarnSkin::kMidiPage) {
        pane->setColour(colour("zPanel"), KT_View_Pane::kBackground);
        pane->setColour(colour("zTitle"), KT_View_Pane::kBorder);
        pane->setProperty("Radius", 0, std::to_string(int(kLook.groupRadius)).c_str());
    }
    // Hidden until its button shows it; while shown the cables, drawn above everything else,
    // stay away (they would cross the page).
    pane->setProperty("hideOnInit", 0, "YES");
    pane->setProperty("isAboveOverlays", 0, "YES");
    mPages[page.name] = pane;
    return pane;
}

float SkinBuilder::makePageButton(
    KT_ViewControl* header, float x, float y, float height, const ZarnSkin::Page& page)
{
    const auto found = mPages.find(page.name);
    auto* button = dynamic_cast<KT_View_Button*>(make("Button On-Off", header,
        { x, std::floor(y + (height - kLook.buttonHeight) / 2.f), kLook.buttonWidth,
            kLook.buttonHeight },
        std::string("Open_") + page.name));
    const float wordWidth = textWidth(page.word, kLook.pageWordFont) + 6.f;
    if (button == nullptr || found == mPages.end())
        return kLook.buttonWidth + 4.f + wordWidth;
    // Lit while its page is shown; no text on it (the word beside it names it).
    dress(button);
    button->attachClientPane(found->second);
    makeLabel(header,
        { x + kLook.buttonWidth + 4.f, std::floor(y + (height - kLook.labelHeight) / 2.f),
            wordWidth, kLook.labelHeight },
        std::string("Open_") + page.name + "_Word", page.word, kLook.pageWordFont, "zLabel", 0);
    return kLook.buttonWidth + 4.f + wordWidth;
}

void SkinBuilder::placePage(KT_View_Pane* page, const KT_Rect& area, const char* title)
{
    page->setBounds(area);
    makeLabel(page,
        { kLook.groupPadding, 4.f, textWidth(title, kLook.groupTitleFont) + 8.f,
            kLook.groupTitleHeight - 2.f },
        std::string(page->getName()) + "_Title", title, kLook.groupTitleFont, "zTitle", 0);
}

void SkinBuilder::makePageHeading(
    KT_ViewControl* page, float x, float y, float width, const char* text)
{
    makeLabel(page, { x, y, width, kLook.sectionTitleHeight },
        std::string(page->getName()) + "_Heading", text, kLook.sectionTitleFont + 1.f, "zSection",
        0);
}

void SkinBuilder::dressPresetView(KT_ViewControl* view)
{
    static constexpr struct {
        int32_t slot;
        const char* colour;
    } kViewColours[] = { { KT_View_PresetView::kBackground, "zInset" },
        { KT_View_PresetView::kBorder, "zInsetRim" }, { KT_View_PresetView::kText, "zLabel" },
        { KT_View_PresetView::kSelection, "zTitle" },
        { KT_View_PresetView::kSelectedText, "zButtonLitText" },
        { KT_View_PresetView::kMark, "zTitle" } };
    for (const auto& c : kViewColours)
        view->setColour(colour(c.colour), c.slot);
    if (auto* presetView = dynamic_cast<KT_View_PresetView*>(view))
        presetView->setModuleName(ZarnSkin::kPresetModule);
}

void SkinBuilder::layPresetPage(KT_View_Pane* page)
{
    const KT_Rect own = page->getBounds();
    const float pad = kLook.groupPadding;
    const float gap = kLook.sectionGap;
    const float top = kLook.groupTitleHeight + 6.f;
    const float viewTop = top + kLook.sectionTitleHeight + 4.f;
    const float viewHeight = own.h - viewTop - pad;
    // The folders at the left, the listed presets in the middle, the current preset and the
    // save button at the right.
    const float side = kLook.presetSideWidth;
    const float inner = own.w - 2.f * pad - 2.f * gap - side;
    const float treeWidth = std::min(std::floor(inner * 0.4f), kLook.presetTreeWidth);
    const float listWidth = inner - treeWidth;
    const float listX = pad + treeWidth + gap;
    const float sideX = listX + listWidth + gap;
    // Choosing a folder shows only its own branch: "Up" climbs one level, "All" shows the whole
    // library again. Each is a push button with its word beside it.
    const struct {
        const char* word;
        const char* command; ///< the view command the button sends
        const char* name;
    } kTreeButtons[] = { { "Up", "folU", "_Up" }, { "All", "cleF", "_All" } };
    float buttonsWidth = 0.f;
    for (const auto& b : kTreeButtons)
        buttonsWidth += kLook.buttonWidth + 4.f + textWidth(b.word, kLook.pageWordFont) + 10.f;
    makePageHeading(page, pad, top, treeWidth - buttonsWidth, "Folders");
    float buttonX = pad + treeWidth - buttonsWidth + 4.f;
    for (const auto& b : kTreeButtons) {
        const std::string name = std::string(page->getName()) + b.name;
        auto* button = dynamic_cast<KT_View_Button*>(make(
            "Button On-Off", page, { buttonX, top, kLook.buttonWidth, kLook.buttonHeight }, name));
        if (button != nullptr) {
            dress(button);
            const uint32_t code = (uint32_t(uint8_t(b.command[0])) << 24)
                | (uint32_t(uint8_t(b.command[1])) << 16) | (uint32_t(uint8_t(b.command[2])) << 8)
                | uint32_t(uint8_t(b.command[3]));
            button->configureAction(code, b.word, true);
        }
        const float wordWidth = textWidth(b.word, kLook.pageWordFont) + 6.f;
        makeLabel(page, { buttonX + kLook.buttonWidth + 4.f, top, wordWidth, kLook.buttonHeight },
            name + "_Word", b.word, kLook.pageWordFont, "zLabel", 0);
        buttonX += kLook.buttonWidth + 4.f + wordWidth + 4.f;
    }
    makePageHeading(page, listX, top, listWidth, "Presets");
    makePageHeading(page, sideX, top, side, "Current preset");
    if (KT_ViewControl* tree = make("PresetManager", page, { pad, viewTop, treeWidth, viewHeight },
            std::string(page->getName()) + "_Folders"))
        dressPresetView(tree);
    if (KT_ViewControl* list = make("PresetSelector", page,
            { listX, viewTop, listWidth, viewHeight }, std::string(page->getName()) + "_List"))
        dressPresetView(list);
    const float browserHeight = 60.f;
    if (KT_ViewControl* browser = make("PresetBrowser", page,
            { sideX, viewTop, side, browserHeight }, std::string(page->getName()) + "_Browser"))
        dressPresetView(browser);
    const float saveY = viewTop + browserHeight + kLook.rowGap + 4.f;
    if (KT_ViewControl* saver
        = make("PresetSaver", page, { sideX, saveY, kLook.saveButtonWidth, kLook.saveButtonHeight },
            std::string(page->getName()) + "_Save"))
        dressPresetView(saver);
    makeLabel(page, { sideX, saveY + kLook.saveButtonHeight + 6.f, side, kLook.labelHeight },
        std::string(page->getName()) + "_SaveHint", "Saves the patch under a new name",
        kLook.labelFont, "zLabel", 0);
}

void SkinBuilder::layMidiPage(KT_View_Pane* page, const KT_Rect& box)
{
    // The learn pane itself stays clear: the controls show through with their learn marks.
    page->setBounds(mPageArea);
    auto* panel = dynamic_cast<KT_View_Pane*>(make("RoundedPane", page,
        { box.x - mPageArea.x, box.y - mPageArea.y, box.w, box.h }, "MidiLearnBox"));
    if (panel == nullptr)
        return;
    panel->setColour(colour("zPanel"), KT_View_Pane::kBackground);
    panel->setColour(colour("zTitle"), KT_View_Pane::kBorder);
    panel->setProperty("Radius", 0, std::to_string(int(kLook.groupRadius)).c_str());
    // It covers the bottom band's controls: a drag moves it aside.
    panel->setProperty("movable", 0, "YES");
    const float pad = kLook.groupPadding;
    const float gap = kLook.sectionGap;
    const char* title = ZarnSkin::kMidiPage.title;
    makeLabel(panel,
        { pad, 4.f, textWidth(title, kLook.groupTitleFont) + 8.f, kLook.groupTitleHeight - 2.f },
        "MidiLearnBox_Title", title, kLook.groupTitleFont, "zTitle", 0);
    const float hintX = pad + textWidth(title, kLook.groupTitleFont) + 8.f + gap;
    makeLabel(panel, { hintX, 4.f, box.w - pad - hintX, kLook.groupTitleHeight - 2.f },
        "MidiLearnBox_Hint", ZarnSkin::kMidiHint, kLook.labelFont + 1.f, "zBrand", 0);
    const float top = kLook.groupTitleHeight + 6.f;
    const float half = std::floor((box.w - 2.f * pad - gap) / 2.f);
    const float rightX = pad + half + gap;
    makePageHeading(panel, pad, top, half, "Learned controllers");
    makePageHeading(panel, rightX, top, box.w - pad - rightX, "Modulation routings");
    const float viewTop = top + kLook.sectionTitleHeight + 4.f;
    const float viewHeight = box.h - viewTop - pad;
    // The tables show as many rows as the box has room for, under their column titles and above
    // their scroll buttons (about two rows).
    const int32_t rows = std::max(
        1, int32_t(std::floor((viewHeight - kLook.tableHeaderOffset) / kLook.tableRowPitch)) - 2);
    for (KT_ViewControl* table :
        { make(ZarnSkin::kMidiAssignTable, panel, { pad, viewTop, half, viewHeight },
              ZarnSkin::kMidiAssignTable),
            make("ModulationTable", panel, { rightX, viewTop, box.w - pad - rightX, viewHeight },
                "MidiLearnBox_Routings") })
        if (table != nullptr) {
            table->setProperty("maxDisplayedRows", 0, std::to_string(rows).c_str());
            table->setProperty(
                "headerOffsetY", 0, std::to_string(int(kLook.tableHeaderOffset)).c_str());
        }
}

bool SkinBuilder::build()
{
    // The skin's colours and the pictures its controls need.
    if (!addColoursAndFindPictures())
        return false;
    KT_ViewControl* root = mViewMan.getRootPane();
    mNames.insert(root->getName());
    KT_ViewControl* backdrop = make("Pane", root, { 0.f, 0.f, 100.f, 100.f }, "Pages");
    if (backdrop == nullptr)
        return false;
    backdrop->setColour(colour("zBackdrop"), KT_View_Pane::kBackground);

    // The panels, band by band.
    std::map<int32_t, std::vector<KT_ViewControl*>> bands;
    for (const ZarnSkin::Group& group : ZarnSkin::kGroups)
        if (KT_ViewControl* panel = layGroup(backdrop, group))
            bands[group.band].push_back(panel);
    float width = 0.f;
    for (const auto& [band, panels] : bands) {
        float w = 0.f;
        for (KT_ViewControl* p : panels)
            w += p->getBounds().w + kLook.bandGap;
        width = std::max(width, w - kLook.bandGap);
    }

    // The pages lie over the panels (after them, so they are drawn and asked first) and before
    // the header, whose buttons name them.
    KT_View_Pane* presetPage = makePage(backdrop, ZarnSkin::kPresetPage);
    KT_View_Pane* midiPage = makePage(backdrop, ZarnSkin::kMidiPage);

    // The header strip: the name, the size switch, the header's controls. The switch stands at
    // the left, beside the name: at a size larger than the screen the window's right part lies
    // outside it, and the way back must stay in reach.
    KT_ViewControl* header = make("Pane", backdrop, { 0.f, 0.f, 100.f, 100.f }, "Header");
    header->setColour(colour("zHeader"), KT_View_Pane::kBackground);
    const float brandWidth = textWidth("ZARN", kLook.brandFont) + 12.f;
    makeLabel(header, { kLook.margin + 4.f, 0.f, brandWidth, 100.f }, "Header_Brand", "ZARN",
        kLook.brandFont, "zBrand", 0);
    const float wordWidth = textWidth(ZarnSkin::kSwitchWord, kLook.labelFont) + 6.f;
    const float switchX = kLook.margin + 4.f + brandWidth + 8.f;
    const float rowX = switchX + kLook.switchSize + 4.f + wordWidth + 24.f;
    const Extent headerRow = layRow(header, rowX, 5.f, *ZarnSkin::kHeader.rows.begin(),
        ZarnSkin::kHeader.module, 0, kAllLayers);
    const float headerHeight = std::max(kLook.headerHeight, headerRow.h + 9.f);
    // The info line after the header's controls: the preset's name, and while a control is
    // touched its module, parameter and value; a click lists the folder's presets and "init".
    const float nameX = rowX + headerRow.w + 32.f;
    auto* infoLine = dynamic_cast<KT_View_InfoDisplay*>(make("InfoDisplay", header,
        { nameX, 4.f, kLook.patchNameWidth, headerHeight - 8.f }, "Header_Info"));
    if (infoLine == nullptr) {
        fail("the header has no info line");
    } else {
        infoLine->setColour(colour("zBrand"), KT_View_InfoDisplay::kText);
        infoLine->setFontSize(kLook.infoFont);
    }
    // The pages' buttons after the name.
    float pageX = nameX + kLook.patchNameWidth + 16.f;
    for (const ZarnSkin::Page* page : { &ZarnSkin::kPresetPage, &ZarnSkin::kMidiPage })
        pageX += makePageButton(header, pageX, 0.f, headerHeight, *page) + 14.f;
    width = std::max(width, std::max(rowX + headerRow.w + kLook.patchNameWidth + 120.f, pageX));
    const float editorWidth = width + 2.f * kLook.margin;

    // The bands below it, each panel's height the band's, the last panel reaching the right.
    KT_Rect lastBand { 0.f, 0.f, 0.f, 0.f };
    const float y = layBands(bands, width, headerHeight + kLook.bandGap, lastBand);
    if (mSourcePanel != nullptr)
        laySourcePlugs(mSourcePanel);
    else
        fail(std::string("the recipe has no panel '") + ZarnSkin::kWireSources
            + "' for the source plugs");

    // The keyboard strip: the wheels, the keys and the voices' lamps, centred together.
    KT_ViewControl* strip = make("Pane", backdrop, { 0.f, y, editorWidth, 100.f }, "KeyStrip");
    strip->setColour(colour("zHeader"), KT_View_Pane::kBackground);
    const Extent wheels = layRow(
        strip, 0.f, 10.f, *ZarnSkin::kWheels.rows.begin(), ZarnSkin::kWheels.module, 0, kAllLayers);
    KT_Graphic* board = mViewMan.findGraphic(ZarnSkin::kKeyboardPictures[0].graphic);
    if (board == nullptr) {
        fail(std::string("no keyboard picture '") + ZarnSkin::kKeyboardPictures[0].graphic + "' in "
            + ZARN_SKIN_IMAGES);
        return false;
    }
    // The pictures may be drawn larger than the keys (for sharp large sizes): the keyboard takes
    // their proportions at the look's height.
    const float aspect = board->getHeight() > 0.f ? board->getWidth() / board->getHeight() : 7.2f;
    const KT_Point keysSize { std::round(kLook.keyboardHeight * aspect), kLook.keyboardHeight };
    const float keysLeft = wheels.w + 16.f;
    const Extent lights = laySection(
        strip, keysLeft + keysSize.x + 24.f, 10.f, ZarnSkin::kVoiceLights, 0, kAllLayers);
    const float scopeLeft = keysLeft + keysSize.x + 24.f + lights.w + 32.f;
    const Extent scope = layScope(strip, scopeLeft, 10.f);
    const float unit = scopeLeft + scope.w;
    const float left = std::floor((editorWidth - unit) / 2.f);
    for (KT_Tree* node = strip->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* c = dynamic_cast<KT_ViewControl*>(node))
            c->moveBy(left, 0.f, false);
    KT_ViewControl* keys
        = make("KeyboardV2", strip, { left + keysLeft, 8.f, keysSize.x, keysSize.y }, "Keyboard");
    if (keys == nullptr)
        return false;
    // Pictures first: they give the keys their layout.
    for (const ZarnSkin::SlotPicture& picture : ZarnSkin::kKeyboardPictures) {
        KT_Graphic* graphic = mViewMan.findGraphic(picture.graphic);
        if (graphic == nullptr)
            fail(std::string("no keyboard picture '") + picture.graphic + "'");
        keys->setGraphic(graphic, picture.slot);
    }
    for (const ZarnSkin::PortBinding& binding : ZarnSkin::kKeyboardPorts) {
        const ParameterInfo* info = find("", binding.parameter, 0);
        if (info != nullptr && keys->connectParameterPort(binding.port, info))
            mPlaced[info->ParamID] += "the keyboard";
        else
            fail(std::string("the keyboard takes no ") + binding.parameter);
    }
    const float stripHeight = keysSize.y + 16.f;
    strip->setBounds({ 0.f, y, editorWidth, stripHeight });

    header->setBounds({ 0.f, 0.f, editorWidth, headerHeight });
    for (KT_Tree* node = header->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* c = dynamic_cast<KT_View_Label*>(node))
            c->setBounds({ c->getBounds().x, 0.f, c->getBounds().w, headerHeight });
    // The size switch beside the name, named by a word to its right.
    const float switchY = std::floor((headerHeight - kLook.switchSize) / 2.f);
    make("GSwitch", header, { switchX, switchY, kLook.switchSize, kLook.switchSize }, "SizeSwitch");
    makeLabel(header,
        { switchX + kLook.switchSize + 4.f, switchY + 2.f, wordWidth, kLook.switchSize - 4.f },
        "SizeSwitch_Word", ZarnSkin::kSwitchWord, kLook.labelFont, "zLabel", 0);
    // The pages cover the bands, between the header and the keyboard strip.
    const float pagesTop = headerHeight + kLook.bandGap;
    const KT_Rect pageArea { kLook.margin, pagesTop, width, y - kLook.bandGap - pagesTop };
    if (presetPage != nullptr) {
        placePage(presetPage, pageArea, ZarnSkin::kPresetPage.title);
        layPresetPage(presetPage);
    }
    mPageArea = pageArea;
    if (midiPage != nullptr)
        layMidiPage(midiPage, lastBand);
    backdrop->setBounds({ 0.f, 0.f, editorWidth, y + stripHeight });
    backdrop->setLayerVisible(true, kAllLayers, true);

    checkEveryParameterPlaced();
    return !mFailed;
}

bool SkinBuilder::addColoursAndFindPictures()
{
    // One colour the editor already has (a cable colour) takes the skin's value.
    for (const ZarnSkin::NamedColour& c : ZarnSkin::kColours)
        if (KT_NamedColour* known = mViewMan.findColour(c.name))
            known->setPacked(c.rgba);
        else
            mViewMan.addColour(new KT_NamedColour(&mViewMan, c.name, c.rgba));
    if (mViewMan.findGraphic(kKnobPicture) == nullptr
        || mViewMan.findGraphic(kButtonOnPicture) == nullptr
        || mViewMan.findGraphic(kButtonOffPicture) == nullptr) {
        fail(std::string("the pictures '") + kKnobPicture + "', '" + kButtonOnPicture + "' and '"
            + kButtonOffPicture + "' are not in " + ZARN_SKIN_IMAGES + " (build Zarn first)");
        return false;
    }
    return true;
}

float SkinBuilder::layBands(const std::map<int32_t, std::vector<KT_ViewControl*>>& bands,
    float width, float y, KT_Rect& lastBand)
{
    for (const auto& [band, panels] : bands) {
        float natural = 0.f;
        float tallest = 0.f;
        for (KT_ViewControl* p : panels) {
            natural += p->getBounds().w;
            tallest = std::max(tallest, p->getBounds().h);
        }
        const float spare = width - natural - kLook.bandGap * float(panels.size() - 1);
        float x = kLook.margin;
        for (KT_ViewControl* p : panels) {
            const KT_Rect own = p->getBounds();
            const float w = std::floor(own.w + spare * own.w / natural);
            p->moveBy(x - own.x, y - own.y, false);
            stretchPanel(p, p == panels.back() ? kLook.margin + width - x : w, tallest);
            x += w + kLook.bandGap;
        }
        lastBand = { kLook.margin, y, width, tallest };
        y += tallest + kLook.bandGap;
    }
    return y;
}

void SkinBuilder::checkEveryParameterPlaced()
{
    for (int32_t i = 0; i < mView.getNumAllParameters(); ++i) {
        const ParameterInfo* info = mView.getParameterInfo(i, false);
        if (info != nullptr && (info->flags & KT_PF_Automatable) != 0
            && !mView.isParameterConnected(i)) {
            const KT_ObjectInfoRow* module = mView.getModuleInfo(info->moduleID);
            fail(std::string("the recipe gives ") + (module ? module->shortName : "?") + ":"
                + info->shortName + " (automatable) no control");
        }
    }
}

/** Builds the editor of a real instance from the recipe and hands it to `use`. */
template <typename Use> bool withBuiltSkin(Use&& use)
{
    // Nothing ticks in the background: the skin is built once.
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    Zarn_AudioMan audioMan(Zarn_AudioMan::kPluginID);
    audioMan.engage();
    ZarnTool::HeadlessView view(audioMan);
    bool built = false;
    {
        KT_ViewMan viewMan(&view);
        if (const KT_PluginInfo* info = audioMan.getPluginInfo())
            viewMan.setPluginInfo(*info);
        viewMan.setPluginInfo(audioMan.getProductName(), Zarn_Version::kText);
        viewMan.registerBuiltIns();
        viewMan.clearControls();
        viewMan.graphics().loadStickerFolders(ZARN_SKIN_IMAGES, 0);
        SkinBuilder builder(viewMan, view);
        built = builder.build();
        if (built)
            use(viewMan, view, builder);
        view.releaseConnections();
        viewMan.shutdown();
    }
    return built;
}

/** The skin text the recipe gives; empty when the editor could not be built. */
std::string generate()
{
    std::string text;
    withBuiltSkin([&](KT_ViewMan& viewMan, KT_View_Interface&, const SkinBuilder&) {
        text = viewMan.skin().writeSetupWithResources();
    });
    return text;
}

/** Every parameter and the controls the skin gives it. */
bool listParameters()
{
    return withBuiltSkin([](KT_ViewMan&, KT_View_Interface& view, const SkinBuilder& builder) {
        for (int32_t i = 0; i < view.getNumAllParameters(); ++i) {
            const ParameterInfo* info = view.getParameterInfo(i, false);
            if (info == nullptr)
                continue;
            const KT_ObjectInfoRow* module = view.getModuleInfo(info->moduleID);
            const auto placed = builder.placements().find(info->ParamID);
            const bool automatable = (info->flags & KT_PF_Automatable) != 0;
            const bool hidden = (info->flags & (KT_PF_Hidden | KT_PF_Internal)) != 0;
            std::printf("%-8s %-8s %-24s %-12s %s\n", module != nullptr ? module->shortName : "?",
                info->shortName, info->longName,
                automatable  ? "automatable"
                    : hidden ? "hidden"
                             : "",
                placed != builder.placements().end() ? placed->second.c_str() : "-");
        }
    });
}

/**
 * A quoted value that equals an attribute's name would be taken for that attribute by the reader
 * when it stands before it: the first such value, with its line number, or empty. The property
 * names of PROPERTY lines are the writer's own words, which the reader asks for by position.
 */
std::string findAttributeNameValue(const std::string& text)
{
    KT_ScriptLine line;
    int32_t position = 0;
    const int32_t length = int32_t(text.size());
    for (int32_t number = 1; position < length; ++number) {
        readScriptLine(position, text.data(), length, line);
        // Token 0 is the keyword, then name and value by turns.
        const char* keyword = line.token(0);
        const bool propertyLine = keyword != nullptr && std::strstr(keyword, "PROPERTY") != nullptr;
        for (int32_t i = 2; i <= line.tokenCount && i < KT_ScriptLine::kMaxTokens; i += 2) {
            const char* value = line.token(i);
            if (value == nullptr || (propertyLine && std::strcmp(line.token(i - 1), "name") == 0))
                continue;
            for (const KT_ScriptAttribute& attribute : kScriptAttributes)
                if (std::strcmp(value, attribute.name) == 0)
                    return "line " + std::to_string(number) + ": value '" + value + "'";
        }
    }
    return {};
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}

/** Writes a temporary file beside `path` and renames it over: never a half-written skin. */
bool writeFile(const std::string& path, const std::string& text, std::string& error)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + temporary;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code code;
    if (!written || !closed) {
        std::filesystem::remove(temporary, code);
        error = "cannot write " + temporary;
        return false;
    }
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

/** The first line where the two texts differ (1-based), both lines shown. */
std::string firstDifference(const std::string& committed, const std::string& generated)
{
    std::istringstream a(committed);
    std::istringstream b(generated);
    std::string lineA;
    std::string lineB;
    for (int number = 1;; ++number) {
        const bool hasA = bool(std::getline(a, lineA));
        const bool hasB = bool(std::getline(b, lineB));
        if (!hasA && !hasB)
            return "the line ends differ";
        if (hasA != hasB || lineA != lineB)
            return "line " + std::to_string(number)
                + ":\n  committed: " + (hasA ? lineA : std::string("(end of file)"))
                + "\n  generated: " + (hasB ? lineB : std::string("(end of file)"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string path = ZARN_SKIN_SCRIPT;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return usage(nullptr), 0;
        if (arg == "--list" && argc == 2) {
            ZarnTool::TemporaryHome home("zarn-skin-gen");
            return listParameters() ? 0 : kExitDiffers;
        }
        if (arg == "--out" && i + 1 < argc && !check) {
            path = argv[++i];
        } else if (arg == "--check") {
            check = true;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                path = argv[++i];
        } else {
            return usage(("unknown option or missing value: '" + arg + "'").c_str());
        }
    }

    // The instance and the editor read and write preferences; none of the user's are touched.
    ZarnTool::TemporaryHome home("zarn-skin-gen");
    const std::string text = generate();
    if (text.empty()) {
        std::fprintf(stderr, "zarn-skin-gen: the editor could not be built\n");
        return kExitDiffers;
    }
    const std::string clash = findAttributeNameValue(text);
    if (!clash.empty()) {
        std::fprintf(
            stderr, "zarn-skin-gen: %s is an attribute's name; rename it\n", clash.c_str());
        return kExitDiffers;
    }

    if (check) {
        std::string committed;
        if (!readFile(path, committed)) {
            std::fprintf(stderr, "zarn-skin-gen: cannot read %s\n", path.c_str());
            return kExitDiffers;
        }
        if (committed != text) {
            std::fprintf(stderr,
                "zarn-skin-gen: %s differs from the generated skin at %s\n"
                "Run zarn-skin-gen to write it again.\n",
                path.c_str(), firstDifference(committed, text).c_str());
            return kExitDiffers;
        }
        std::printf("zarn-skin-gen: %s is up to date (%zu bytes)\n", path.c_str(), text.size());
        return 0;
    }
    std::string error;
    if (!writeFile(path, text, error)) {
        std::fprintf(stderr, "zarn-skin-gen: %s\n", error.c_str());
        return kExitDiffers;
    }
    std::printf("zarn-skin-gen: %s (%zu bytes)\n", path.c_str(), text.size());
    return 0;
}
