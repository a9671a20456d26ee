// The stand-in for a skin: one page ("Pane") per module of the instrument, each with its name as
// the title and a control for every shown parameter, the pages laid out in columns.

#include "KT_Editor/KT_ViewMan.h"

#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_View_Interface.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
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

/** Parameters with these flags get no control: hidden, internal. */
constexpr int32_t kNotShown = 0x100 | 0x10000000;

enum ControlKind : int32_t { kNoControl = -1, kButton = 0, kDisplay = 1, kKnob = 2, kKinds = 3 };
constexpr const char* kKindTypeNames[kKinds] = { "Button On-Off", "Display", "Knob" };

/** The control a parameter of `module` gets, by its type and range. */
ControlKind controlKindOf(const ParameterInfo* info, int32_t module)
{
    if (info == nullptr || (info->flags & kNotShown) != 0 || info->moduleID != module)
        return kNoControl;
    switch (info->type & 0xFF) {
    case KT_PARAM_DISCRETE:
        return info->minValue == 0.f && info->maxValue == 1.f ? kButton : kDisplay;
    case KT_PARAM_CONTINUOUS:
    case KT_PARAM_XY:
        return kKnob;
    default:
        return kNoControl; // meters and data have no control here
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

/** Where the grid of `createControlsForModule` ends for a parent `width` wide: the bottom of
 *  its last row with the room for the labels. */
float gridHeight(KT_View_Interface& viewInterface, KT_View_ControlsRegistrar& registry,
    int32_t module, float width)
{
    KT_Point sizes[kKinds];
    for (int32_t k = 0; k < kKinds; ++k) {
        const KT_ControlTypeInfo* type = registry.findControlType(kKindTypeNames[k]);
        sizes[k]
            = type != nullptr ? KT_Point { type->defaultWidth, type->defaultHeight } : KT_Point {};
    }
    const int32_t count = viewInterface.getNumAllParameters();
    float x = kGridStart;
    float y = kGridStart;
    float rowStep = 0.f;
    for (int32_t i = 0; i < count; ++i) {
        const ControlKind kind = controlKindOf(viewInterface.getParameterInfo(i, false), module);
        if (kind == kNoControl || sizes[kind].x <= 0.f)
            continue;
        if (x + sizes[kind].x > width - kGridStart) {
            x = kGridStart;
            y += rowStep + kLabelRoom;
        }
        rowStep = std::max(rowStep, sizes[kind].y);
        x += sizes[kind].x + kGridGap;
    }
    return y + rowStep + kLabelRoom;
}

} // namespace

void KT_ViewMan::createControlsForModule(KT_ViewControl* parent, int32_t module)
{
    if (parent == nullptr || mViewInterface == nullptr || mRegistry == nullptr)
        return;
    const int32_t count = mViewInterface->getNumAllParameters();
    const float available = parent->getBounds().w - kGridStart;
    float x = kGridStart;
    float y = kGridStart;
    float rowStep = 0.f;
    // The first control of each kind is made by its type; the others are copies of the last one.
    KT_ViewControl* prototypes[kKinds] = {};

    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = mViewInterface->getParameterInfo(i, false);
        if (info == nullptr || (info->flags & kNotShown) != 0 || info->moduleID != module)
            continue;
        // Only the module's own parameters are logged: a line for every parameter of every
        // module would fill the log's budget within a few editor opens.
        KT_STD::debugPrint("ParamID %d", i);
        KT_STD::debugPrint("Parameter %s", info->shortName);
        const ControlKind kind = controlKindOf(info, module);
        if (kind == kNoControl)
            continue;
        const KT_ControlTypeInfo* type = mRegistry->findControlType(kKindTypeNames[kind]);
        if (type == nullptr || type->factory == nullptr)
            continue;
        const float w = type->defaultWidth;
        const float h = type->defaultHeight;
        if (x + w > available) {
            x = kGridStart;
            y = y + rowStep + kLabelRoom;
        }
        rowStep = std::max(rowStep, h); // the rows keep the tallest step so far
        const KT_Rect rect { x, y, w, h };
        x += w + kGridGap;

        KT_ViewControl* control = nullptr;
        if (prototypes[kind] == nullptr) {
            control = type->factory(this, rect);
            if (control == nullptr)
                continue;
            parent->addChildControl(control, kAllLayers, true);
            if (type->labelCode() != 0)
                control->createLabel(type->labelCode());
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

void KT_ViewMan::buildPages()
{
    if (mViewInterface == nullptr || mRootControl != nullptr || mRegistry == nullptr)
        return;
    const KT_Rect editor { 0.f, 0.f, mRootBounds.w, mRootBounds.h };
    KT_ViewControl* root = createControl("Pane", &editor);
    if (root == nullptr)
        return;
    root->setName("Pages");
    addControl(root, nullptr);
    root->setLayerVisible(true, kAllLayers, true);

    // Each module's page, made at the root's corner and placed once all are made.
    std::vector<KT_ViewControl*> pages;
    std::vector<float> heights;
    std::vector<int32_t> spans;
    const int32_t modules = mViewInterface->getNumModules();
    for (int32_t m = 0; m < modules; ++m) {
        const KT_ObjectInfoRow* module = mViewInterface->getModuleInfo(m);
        if (module == nullptr)
            continue;
        const int32_t span
            = gridHeight(*mViewInterface, *mRegistry, module->moduleID, kColumnWidth) > kTallPage
            ? 2
            : 1;
        const KT_Rect start { 0.f, 0.f, pageWidth(span), 200.f };
        KT_ViewControl* page = createControl("Pane", &start);
        if (page == nullptr)
            continue;
        page->setName(module->shortName);
        root->addChildControl(page, kAllLayers, true);
        const KT_Rect titleBounds { kTitleX, kTitleY, start.w - 2.f * kTitleX, kTitleHeight };
        if (KT_ViewControl* title = createControl("Label", &titleBounds)) {
            title->setText(module->displayName);
            page->addChildControl(title, kAllLayers, true);
        }
        KT_Tree* lastBefore = page->getFirstChild();
        while (lastBefore != nullptr && lastBefore->getNextSibling() != nullptr)
            lastBefore = lastBefore->getNextSibling();

        createControlsForModule(page, module->moduleID);

        KT_Tree* firstControl
            = lastBefore != nullptr ? lastBefore->getNextSibling() : page->getFirstChild();
        if (firstControl == nullptr) {
            // Nothing of the module is shown: no page.
            page->unlink();
            delete page;
            continue;
        }
        if (auto* first = dynamic_cast<KT_ViewControl*>(firstControl))
            first->moveBy(0.f, kTitleRoom, true);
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
        pages[i]->moveBy(layout.places[i].x - own.x, layout.places[i].y - own.y, false);
    }
    const float width = std::ceil(pages.empty() ? mRootBounds.w : layout.width);
    const float height = std::ceil(pages.empty() ? mRootBounds.h : layout.height);
    root->setBounds({ 0.f, 0.f, width, height });
    setEditorSize(width, height);

    mViewInterface->warnUnconnectedAutomatables();
    // The pages are not a skin being edited: out of edit mode, so the controls' timers run.
    root->setEditFlag(false);
    rebuildTimerChain();
}
