// The generated skin's pages: one page ("Pane") per module of the instrument, each with its name
// as the title and a control for every shown parameter, every meter, every parameter reference
// and every automatable parameter, the pages laid out in columns on a backdrop.

#include "KT_Editor/ViewMan/KT_PageBuilder.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// The control grid inside a page.
constexpr float kGridStart = 12.f;
constexpr float kGridGap = 12.f;
/** Room under a row of controls for their name labels. */
constexpr float kLabelRoom = 24.f;

// The pages: columns of a fixed width, each page placed into the shortest column (or the
// lowest pair of neighbouring columns for a page two columns wide).
constexpr float kColumnWidth = 256.f;
constexpr float kPageGap = 8.f;
constexpr float kEditorMargin = 8.f;
constexpr float kTitleX = 10.f;
constexpr float kTitleY = 6.f;
constexpr float kTitleHeight = 14.f;
/** How far the controls move down to make room for the title. */
constexpr float kTitleRoom = 12.f;
constexpr float kPageBottomMargin = 2.f;
/** A module whose page would be taller than this one column wide gets two columns. */
constexpr float kTallPage = 400.f;
// A screen of 1920 x 1080 less what a host's window frame and a desktop's panels take.
constexpr float kComfortableWidth = 1880.f;
constexpr float kComfortableHeight = 1000.f;
constexpr int32_t kMaxColumns = 12;

/** The pane the pages lie on. */
constexpr const char* kBackdropName = "Pages";
/** Control names keep 31 characters; the reader's name search takes no shorter than 3. */
constexpr size_t kNameRoom = 31;
constexpr size_t kShortestName = 3;

/** Parameters with these flags get no control in the grid: hidden, internal. */
constexpr int32_t kNotShown = KT_PF_Hidden | KT_PF_Internal;

enum ControlKind : int32_t {
    kNoControl = -1,
    kButton = 0,
    kDisplay = 1,
    kKnob = 2,
    kMeter = 3,
    kKinds = 4
};
constexpr const char* kKindTypeNames[kKinds] = { "Button On-Off", "Display", "Knob", "Meter" };

/** The control a value parameter gets by its type and range, whatever its flags. */
ControlKind valueKindOf(const ParameterInfo& info)
{
    switch (info.type & 0xFF) {
    case KT_PARAM_DISCRETE:
        return info.minValue == 0.f && info.maxValue == 1.f ? kButton : kDisplay;
    case KT_PARAM_CONTINUOUS:
    case KT_PARAM_XY:
        return kKnob;
    default:
        return kNoControl;
    }
}

/** The control a parameter of `module` gets in the grid of `createControlsForModule`. */
ControlKind controlKindOf(const ParameterInfo* info, int32_t module)
{
    if (info == nullptr || (info->flags & kNotShown) != 0 || info->moduleID != module)
        return kNoControl;
    return valueKindOf(*info);
}

/**
 * The control a parameter of `module` gets after the grid: a meter for a shown meter, a value
 * display for a shown parameter reference, and for an automatable parameter the grid leaves out
 * (hidden or internal) the control of its kind, since a host can move it.
 */
ControlKind extraKindOf(const ParameterInfo* info, int32_t module)
{
    if (info == nullptr || info->moduleID != module)
        return kNoControl;
    const bool shown = (info->flags & kNotShown) == 0;
    switch (info->type & 0xFF) {
    case KT_PARAM_METER:
        return shown ? kMeter : kNoControl;
    case KT_PARAM_TARGET:
        return shown || (info->flags & KT_PF_Automatable) != 0 ? kDisplay : kNoControl;
    default:
        return !shown && (info->flags & KT_PF_Automatable) != 0 ? valueKindOf(*info) : kNoControl;
    }
}

float pageWidth(int32_t span)
{
    return float(span) * kColumnWidth + float(span - 1) * kPageGap;
}

/** The bounds of a control's whole subtree (labels may reach outside their control). */
KT_Rect subtreeBounds(KT_ViewControl* control)
{
    KT_Rect bounds = control->getBounds();
    for (KT_Tree* node = control->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* child = dynamic_cast<KT_ViewControl*>(node))
            bounds.unite(subtreeBounds(child));
    return bounds;
}

/** Rows of controls from the left: where the next control of a size goes inside `width`. */
struct RowCursor {
    float width;
    float x = kGridStart;
    float y = kGridStart;
    float rowStep = 0.f;

    KT_Point place(float w, float h)
    {
        if (x + w > width - kGridStart) {
            x = kGridStart;
            y += rowStep + kLabelRoom;
        }
        rowStep = std::max(rowStep, h); // the rows keep the tallest step so far
        const KT_Point at { x, y };
        x += w + kGridGap;
        return at;
    }
    /** The bottom of the last row with the room for its labels. */
    float bottom() const { return y + rowStep + kLabelRoom; }
};

/** The default sizes of the kinds' control types (0 x 0 for a type not registered). */
void kindSizes(KT_View_ControlsRegistrar& registry, KT_Point (&sizes)[kKinds])
{
    for (int32_t k = 0; k < kKinds; ++k) {
        const KT_ControlTypeInfo* type = registry.findControlType(kKindTypeNames[k]);
        sizes[k]
            = type != nullptr ? KT_Point { type->defaultWidth, type->defaultHeight } : KT_Point {};
    }
}

/** Where the controls of a module's page end for a page `width` wide: the grid of
 *  `createControlsForModule`, then the rows of the other controls. */
float pageContentHeight(KT_View_Interface& viewInterface, KT_View_ControlsRegistrar& registry,
    int32_t module, float width)
{
    KT_Point sizes[kKinds];
    kindSizes(registry, sizes);
    const int32_t count = viewInterface.getNumAllParameters();
    RowCursor grid { width };
    RowCursor extras { width };
    bool anyExtra = false;
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = viewInterface.getParameterInfo(i, false);
        const ControlKind kind = controlKindOf(info, module);
        if (kind != kNoControl && sizes[kind].x > 0.f)
            grid.place(sizes[kind].x, sizes[kind].y);
        const ControlKind extra = extraKindOf(info, module);
        if (extra != kNoControl && sizes[extra].x > 0.f) {
            extras.place(sizes[extra].x, sizes[extra].y);
            anyExtra = true;
        }
    }
    return grid.bottom() + (anyExtra ? extras.bottom() : 0.f);
}

struct PageLayout {
    float width = 0.f;
    float height = 0.f;
    std::vector<KT_Point> places;
};

/** The pages in module order, each into the column (or neighbouring columns) whose bottom is
 *  highest up, the leftmost on ties. */
PageLayout layOut(
    const std::vector<float>& heights, const std::vector<int32_t>& spans, int32_t columns)
{
    PageLayout layout;
    std::vector<float> bottoms(size_t(columns), kEditorMargin);
    int32_t used = 1;
    for (size_t i = 0; i < heights.size(); ++i) {
        const int32_t span = std::min(spans[i], columns);
        int32_t best = 0;
        float bestTop = 0.f;
        for (int32_t c = 0; c + span <= columns; ++c) {
            const float top = *std::max_element(bottoms.begin() + c, bottoms.begin() + c + span);
            if (c == 0 || top < bestTop) {
                best = c;
                bestTop = top;
            }
        }
        layout.places.push_back(
            { kEditorMargin + float(best) * (kColumnWidth + kPageGap), bestTop });
        for (int32_t c = best; c < best + span; ++c)
            bottoms[size_t(c)] = bestTop + heights[i] + kPageGap;
        used = std::max(used, best + span);
    }
    layout.width = 2.f * kEditorMargin + pageWidth(used);
    layout.height = *std::max_element(bottoms.begin(), bottoms.end()) - kPageGap + kEditorMargin;
    return layout;
}

/** The fewest columns whose editor fits a comfortable part of the screen; failing that, the
 *  lowest editor that is still narrow enough. */
PageLayout chooseLayout(const std::vector<float>& heights, const std::vector<int32_t>& spans)
{
    PageLayout best;
    for (int32_t columns = 1; columns <= kMaxColumns; ++columns) {
        PageLayout layout = layOut(heights, spans, columns);
        if (columns > 1 && layout.width > kComfortableWidth)
            break;
        if (columns == 1 || layout.height < best.height)
            best = layout;
        if (layout.height <= kComfortableHeight)
            break;
    }
    return best;
}

/** Whether a script line could take `name` for an attribute's name (the reader takes the first
 *  token equal to an attribute's name, value tokens included). */
bool isAttributeName(const std::string& name)
{
    for (const KT_ScriptAttribute& attribute : kScriptAttributes)
        if (name == attribute.name)
            return true;
    return false;
}

/**
 * The names of a generated skin: each unique in the editor, at least 3 and at most 31
 * characters, readable back from a script line (nothing the tokenizer bends, not an attribute's
 * name). A name that is taken or would not do gets a number after it.
 */
class SkinNames {
public:
    /** Remembers the names the tree under `start` already uses. */
    void collect(KT_Tree* start)
    {
        for (KT_Tree* node = start; node != nullptr; node = node->getNextSibling()) {
            if (auto* control = dynamic_cast<KT_ViewControl*>(node))
                if (control->getName()[0] != '\0')
                    mTaken.insert(control->getName());
            collect(node->getFirstChild());
        }
    }

    std::string make(const std::string& wanted)
    {
        std::string base;
        for (const char c : wanted)
            base += (c == '\'' || c == '=' || c == '/' || c == '*' || uint8_t(c) < ' ') ? '_' : c;
        if (base.size() > kNameRoom)
            base.resize(kNameRoom);
        std::string name = base;
        for (int32_t n = 2; !usable(name); ++n) {
            const std::string suffix = "_" + std::to_string(n);
            name = base.substr(0, std::min(base.size(), kNameRoom - suffix.size())) + suffix;
        }
        mTaken.insert(name);
        return name;
    }

private:
    bool usable(const std::string& name) const
    {
        return name.size() >= kShortestName && !isAttributeName(name)
            && KT_isScriptSafeName(name.c_str()) && mTaken.count(name) == 0;
    }

    std::set<std::string> mTaken;
};

/** Labels read light on the dark pages: a page title larger and from the left, the name under
 *  a control centred and dimmer, no wider than its grid cell so that neighbours never run into
 *  each other: a longer name keeps its start ("SwingTr..."). */
void styleLabel(KT_View_Label* label, bool title, const KT_ViewControl* owner = nullptr)
{
    if (label == nullptr)
        return;
    if (KT_ViewMan* viewMan = label->getViewMan())
        label->setColour(viewMan->findColour(title ? "white" : "greyC0"), 1);
    if (title) {
        label->setFontSize(12.f);
        label->setFontAlignment(0);
        return;
    }
    const KT_Rect bounds = label->getBounds();
    // Truncated text may stand 8 pixels past the label's width; the cell takes that into account.
    const float cell = owner != nullptr ? owner->getBounds().w + kGridGap - 8.f : bounds.w;
    if (bounds.w > cell) {
        const float dx = std::floor((bounds.w - cell) / 2.f);
        label->setBounds({ bounds.x + dx, bounds.y, cell, bounds.h });
    }
    label->setProperty("text truncation", 0, "right");
}

/** Names the page's controls after their parameters ("<page>_<parameter>"), and their labels
 *  after them ("..._Label"); the title is "<page>_Title". Labels centred under a control of odd
 *  width move to whole units: the reader takes other bounds, but logs them. */
void namePageControls(KT_ViewControl* page, KT_ViewControl* title, SkinNames& names)
{
    const std::string prefix = page->getName();
    for (KT_Tree* node = page->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control == nullptr)
            continue;
        std::string name = prefix + (control == title ? "_Title" : "_Control");
        if (const KT_ParameterPort* port = control->getPort(0); port != nullptr && port->isBound())
            if (const ParameterInfo* info = control->getParamInfo(0))
                name = prefix + "_" + info->shortName;
        control->setName(names.make(name).c_str());
        if (control == title)
            styleLabel(dynamic_cast<KT_View_Label*>(control), true);
        for (KT_Tree* sub = control->getFirstChild(); sub != nullptr; sub = sub->getNextSibling())
            if (auto* label = dynamic_cast<KT_ViewControl*>(sub)) {
                label->setName(names.make(std::string(control->getName()) + "_Label").c_str());
                styleLabel(dynamic_cast<KT_View_Label*>(label), false, control);
                const float x = label->getRelativeX();
                const float y = label->getRelativeY();
                label->moveBy(std::floor(x) - x, std::floor(y) - y, false);
            }
    }
}

/** Adds the controls `extraKindOf` gives the module's parameters to `parent`, in rows from
 *  `top` (relative to the parent), each made by its type with its label. */
void addOtherModuleControls(KT_ViewMan& viewMan, KT_View_ControlsRegistrar& registry,
    KT_View_Interface& viewInterface, KT_ViewControl* parent, int32_t module, float top)
{
    const int32_t count = viewInterface.getNumAllParameters();
    RowCursor rows { parent->getBounds().w };
    rows.y = top;
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = viewInterface.getParameterInfo(i, false);
        const ControlKind kind = extraKindOf(info, module);
        if (kind == kNoControl)
            continue;
        const KT_ControlTypeInfo* type = registry.findControlType(kKindTypeNames[kind]);
        if (type == nullptr || type->factory == nullptr)
            continue;
        const KT_Point at = rows.place(type->defaultWidth, type->defaultHeight);
        KT_ViewControl* control
            = type->factory(&viewMan, { at.x, at.y, type->defaultWidth, type->defaultHeight });
        if (control == nullptr)
            continue;
        parent->addChildControl(control, kAllLayers, true);
        if (type->labelCode() != 0)
            KT_ControlLabel(*control).createLabel(type->labelCode());
        control->connectParameterPort(0, info);
        control->setEditFlag(true);
        control->setLayerVisible(true, kAllLayers, true);
    }
}

} // namespace

KT_PageBuilder::KT_PageBuilder(KT_ViewMan& owner)
    : mOwner(owner)
{
}

void KT_PageBuilder::createControlsForModule(KT_ViewControl* parent, int32_t module)
{
    KT_View_Interface* viewInterface = mOwner.getViewInterface();
    KT_View_ControlsRegistrar* registry = mOwner.getRegistry();
    if (parent == nullptr || viewInterface == nullptr || registry == nullptr)
        return;
    const int32_t count = viewInterface->getNumAllParameters();
    RowCursor rows { parent->getBounds().w };
    // The first control of each kind is made by its type; the others are copies of the last one.
    KT_ViewControl* prototypes[kKinds] = {};

    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = viewInterface->getParameterInfo(i, false);
        if (info == nullptr || (info->flags & kNotShown) != 0 || info->moduleID != module)
            continue;
        // Only the module's own parameters are logged: a line for every parameter of every
        // module would fill the log's budget within a few editor opens.
        KT_STD::debugPrint("ParamID %d", i);
        KT_STD::debugPrint("Parameter %s", info->shortName);
        const ControlKind kind = controlKindOf(info, module);
        if (kind == kNoControl)
            continue;
        const KT_ControlTypeInfo* type = registry->findControlType(kKindTypeNames[kind]);
        if (type == nullptr || type->factory == nullptr)
            continue;
        const KT_Point at = rows.place(type->defaultWidth, type->defaultHeight);
        const KT_Rect rect { at.x, at.y, type->defaultWidth, type->defaultHeight };

        KT_ViewControl* control = nullptr;
        if (prototypes[kind] == nullptr) {
            control = type->factory(&mOwner, rect);
            if (control == nullptr)
                continue;
            parent->addChildControl(control, kAllLayers, true);
            if (type->labelCode() != 0)
                KT_ControlLabel(*control).createLabel(type->labelCode());
        } else {
            control = prototypes[kind]->clone(false, parent, 0.f, 0.f);
            if (control == nullptr)
                continue;
            control->moveBy(
                rect.x - control->getRelativeX(), rect.y - control->getRelativeY(), false);
        }
        prototypes[kind] = control;
        control->connectParameterPort(0, info);
        control->setEditFlag(true);
        control->setLayerVisible(true, kAllLayers, true);
    }
}

KT_ViewControl* KT_PageBuilder::buildModulePages(KT_ViewControl* parent)
{
    KT_View_Interface* viewInterface = mOwner.getViewInterface();
    KT_View_ControlsRegistrar* registry = mOwner.getRegistry();
    if (parent == nullptr || viewInterface == nullptr || registry == nullptr)
        return nullptr;
    SkinNames names;
    KT_ViewControl* root = mOwner.getRootControl();
    names.collect(root != nullptr ? root : parent);

    const KT_Rect start { 0.f, 0.f, mOwner.getRootViewBounds().w, mOwner.getRootViewBounds().h };
    KT_ViewControl* backdrop = mOwner.createControl("Pane", &start);
    if (backdrop == nullptr)
        return nullptr;
    backdrop->setName(names.make(kBackdropName).c_str());
    parent->addChildControl(backdrop, kAllLayers, true);
    backdrop->setLayerVisible(true, kAllLayers, true);
    const float originX = backdrop->getBounds().x;
    const float originY = backdrop->getBounds().y;

    // Each module's page, made at the backdrop's corner and placed once all are made.
    std::vector<KT_ViewControl*> pages;
    std::vector<float> heights;
    std::vector<int32_t> spans;
    const int32_t modules = viewInterface->getNumModules();
    for (int32_t m = 0; m < modules; ++m) {
        const KT_ObjectInfoRow* module = viewInterface->getModuleInfo(m);
        if (module == nullptr)
            continue;
        const int32_t span
            = pageContentHeight(*viewInterface, *registry, module->moduleID, kColumnWidth)
                > kTallPage
            ? 2
            : 1;
        const KT_Rect pageStart { 0.f, 0.f, pageWidth(span), 200.f };
        KT_ViewControl* page = mOwner.createControl("Pane", &pageStart);
        if (page == nullptr)
            continue;
        const std::string pageName = names.make(module->shortName);
        if (pageName != module->shortName)
            KT_STD::debugPrint("buildModulePages: the page of module %s is named %s",
                module->shortName, pageName.c_str());
        page->setName(pageName.c_str());
        backdrop->addChildControl(page, kAllLayers, true);
        const KT_Rect titleBounds { kTitleX, kTitleY, pageStart.w - 2.f * kTitleX, kTitleHeight };
        KT_ViewControl* title = mOwner.createControl("Label", &titleBounds);
        if (title != nullptr) {
            title->setText(module->displayName);
            page->addChildControl(title, kAllLayers, true);
        }

        createControlsForModule(page, module->moduleID);
        float gridBottom = 0.f;
        for (KT_Tree* node = page->getFirstChild(); node != nullptr; node = node->getNextSibling())
            if (auto* child = dynamic_cast<KT_ViewControl*>(node);
                child != nullptr && child != title) {
                const KT_Rect b = subtreeBounds(child);
                gridBottom = std::max(gridBottom, b.y + b.h - page->getBounds().y);
            }
        addOtherModuleControls(mOwner, *registry, *viewInterface, page, module->moduleID,
            gridBottom > 0.f ? gridBottom + kGridGap : kGridStart);

        KT_Tree* firstControl = title != nullptr ? title->getNextSibling() : page->getFirstChild();
        if (firstControl == nullptr) {
            // Nothing of the module is shown: no page.
            page->unlink();
            delete page;
            continue;
        }
        if (auto* first = dynamic_cast<KT_ViewControl*>(firstControl))
            first->moveBy(0.f, kTitleRoom, true);
        namePageControls(page, title, names);
        const KT_Rect own = page->getBounds();
        KT_Rect content { own.x, own.y, 0.f, 0.f };
        for (KT_Tree* node = page->getFirstChild(); node != nullptr; node = node->getNextSibling())
            if (auto* child = dynamic_cast<KT_ViewControl*>(node))
                content.unite(subtreeBounds(child));
        const float height = std::ceil(content.y + content.h - own.y + kPageBottomMargin);
        page->setBounds({ own.x, own.y, own.w, height });
        pages.push_back(page);
        heights.push_back(height);
        spans.push_back(span);
    }

    const PageLayout layout = chooseLayout(heights, spans);
    for (size_t i = 0; i < pages.size(); ++i) {
        const KT_Rect& own = pages[i]->getBounds();
        pages[i]->moveBy(
            originX + layout.places[i].x - own.x, originY + layout.places[i].y - own.y, false);
    }
    const float width = std::ceil(pages.empty() ? mOwner.getRootViewBounds().w : layout.width);
    const float height = std::ceil(pages.empty() ? mOwner.getRootViewBounds().h : layout.height);
    backdrop->setBounds({ originX, originY, width, height });
    return backdrop;
}

void KT_ViewMan::createControlsForModule(KT_ViewControl* parent, int32_t module)
{
    mPageBuilder->createControlsForModule(parent, module);
}
