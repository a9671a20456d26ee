// The graphic-stack workbench: the edited stack drawn offscreen, the two rows of cells, the
// gestures on the selected layers and the menus that make stacks and layers.

#include "KT_Editor/Control/KT_ViewGraphicControl.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Panes/KT_View_NodeView.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_GraphicFilters.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kGcColourSlots[] = { "Background" };
constexpr KT_SlotName kGcGraphicSlots[] = { "GraphicControlBackground", "EditImage" };
constexpr int32_t kGcOwnItem = 5;
constexpr int32_t kGcGraphicItem = 4;

struct WorkRange {
    float min;
    float max;
    float step;
};
// The wheel's working values, in the order of `kEffectParameterNames`.
constexpr WorkRange kGcWorkRanges[KT_ViewGraphicControl::kNumWorkValues]
    = { { 0.1f, 5.f, 0.1f }, { 1.f, 5.f, 0.01f }, { -1.f, 1.f, 0.01f }, { -1.f, 1.f, 0.01f },
          { 0.f, 3.f, 0.01f }, { 0.f, 3.f, 0.01f }, { 0.f, 3.f, 0.01f }, { 0.f, 8.f, 1.f },
          { 1.f, 2.f, 0.01f }, { 1.f, 20.f, 1.f } };

int32_t gcCommand(int32_t low, int32_t high)
{
    return KT_MenuCommand::pack(low, high);
}

/** Pre-order over a stack's elements (root, subtree, later siblings). */
template <typename Visit> void forEachElement(KT_View_StackGraphic* stack, Visit visit)
{
    if (stack == nullptr)
        return;
    for (KT_View_StackElement* e = stack->getRoot(); e != nullptr; e = e->nextInPreOrder())
        visit(*e);
}

int32_t cellAt(const KT_Point& p, float left, float width, float top, int32_t cells)
{
    if (cells <= 0 || p.y < top || p.y > top + KT_ViewGraphicControl::kRowHeight)
        return -1;
    const float cw = width / float(cells);
    for (int32_t i = 0; i < cells; ++i)
        if (p.x >= left + float(i) * cw && p.x <= left + float(i + 1) * cw)
            return i;
    return -1;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_ViewGraphicControl, "GraphicControl", 128.f, 128.f, 23, false, "GraphicControl", true)

KT_ViewGraphicControl::KT_ViewGraphicControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 1, kGcColourSlots, 2, kGcGraphicSlots, false);
    KT_adoptControlType(*this);
}

KT_ViewGraphicControl::~KT_ViewGraphicControl()
{
    // Stacks outlive the control (the view manager owns them): their elements must not call a
    // deleted controller.
    KT_ViewMan* viewMan = editorViewMan();
    for (KT_Tree* node = viewMan != nullptr ? viewMan->graphics().getHead() : nullptr;
         node != nullptr; node = node->getNextSibling())
        forEachElement(dynamic_cast<KT_View_StackGraphic*>(node), [this](KT_View_StackElement& e) {
            if (e.getController() == this)
                e.setController(nullptr);
        });
}

void KT_ViewGraphicControl::StackHasChanged()
{
    KT_STD::debugPrint("KT_ViewGraphicControl::StackHasChanged()");
    redrawSelf();
}

void KT_ViewGraphicControl::forgetStack()
{
    mEditStack = nullptr;
    mLastElement = nullptr;
    mElementPropertyCount = 0;
}

void KT_ViewGraphicControl::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_Graphic::kMsgLedChanged)
        redrawSelf();
    else if (code == KT_View_StackGraphic::kMsgStackGone && pointer != nullptr
        && pointer == static_cast<void*>(mEditStack))
        forgetStack();
    else if (code == kMsgControlGone && sender != nullptr
        && sender == static_cast<KT_Object*>(mClientNodeView))
        mClientNodeView = nullptr;
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

// ---- stack and node view ------------------------------------------------------------------------

void KT_ViewGraphicControl::attachStack(KT_View_StackGraphic* stack)
{
    mEditStack = stack;
    mLastElement = nullptr;
    mElementPropertyCount = 0;
    if (stack != nullptr) {
        stack->setSize(mBounds);
        // Layers read from a skin have no controller yet; this control shows their changes.
        forEachElement(stack, [this](KT_View_StackElement& e) { e.setController(this); });
    }
    if (mClientNodeView != nullptr)
        mClientNodeView->setRoot(stack != nullptr ? stack->getRoot() : nullptr);
    redrawSelf();
}

void KT_ViewGraphicControl::attachNodeView(KT_View_NodeView* nodeView)
{
    mClientNodeView = nodeView;
    if (nodeView != nullptr && mEditStack != nullptr)
        nodeView->setRoot(mEditStack->getRoot());
    redrawSelf();
}

void KT_ViewGraphicControl::addToStack(KT_View_StackElement* element)
{
    if (mEditStack == nullptr || mEditStack->getRoot() == nullptr) {
        delete element;
        return;
    }
    element->prepare(editorViewMan(), mBounds);
    mEditStack->addElement(element);
    if (mClientNodeView != nullptr)
        mClientNodeView->redrawSelf();
    element->setController(this);
    mEditStack->getRoot()->deselectTree();
    element->setSelected(true);
}

// ---- the rows -----------------------------------------------------------------------------------

void KT_ViewGraphicControl::updateSelectionProperties()
{
    bool any = false;
    KT_Rect u { 0.f, 0.f, 0.f, 0.f };
    forEachElement(mEditStack, [&](KT_View_StackElement& e) {
        if (!e.isSelected() || !e.hasOwnBounds())
            return;
        const KT_Rect& b = e.getBounds();
        if (!any) {
            u = b;
            any = true;
            return;
        }
        const float right = std::max(u.x + u.w, b.x + b.w);
        const float bottom = std::max(u.y + u.h, b.y + b.h);
        u.x = std::min(u.x, b.x);
        u.y = std::min(u.y, b.y);
        u.w = right - u.x;
        u.h = bottom - u.y;
    });
    if (any)
        mSelectionBounds = u;
    mSelectionProperties[0]
        = KT_PropertyDescriptor::makeFloat("x", &mSelectionBounds.x, -1000.f, 2000.f, 0.f, 1.f);
    mSelectionProperties[1]
        = KT_PropertyDescriptor::makeFloat("y", &mSelectionBounds.y, -1000.f, 2000.f, 0.f, 1.f);
    mSelectionProperties[2]
        = KT_PropertyDescriptor::makeFloat("w", &mSelectionBounds.w, 8.f, 2000.f, 100.f, 1.f);
    mSelectionProperties[3]
        = KT_PropertyDescriptor::makeFloat("h", &mSelectionBounds.h, 8.f, 2000.f, 100.f, 1.f);
    mSelectionProperties[4]
        = KT_PropertyDescriptor::makeFloat("value", &mPreviewValue, 0.f, 100.f, 0.f, 1.f);
    mSelectionPropertyCount = 5;
}

int32_t KT_ViewGraphicControl::fetchElementProperties()
{
    if (mEditStack == nullptr)
        return 0;
    KT_View_StackElement* element = mEditStack->getSelectedElement();
    if (element == nullptr) {
        mLastElement = nullptr;
        mElementPropertyCount = 0;
        return 0;
    }
    if (element != mLastElement) {
        mElementPropertyCount
            = std::min(std::max(element->getPropertyDescriptors(mElementProperties), 0),
                kMaxPropertyDescriptors);
        mLastElement = element;
    }
    return mElementPropertyCount;
}

int32_t KT_ViewGraphicControl::hitSelectionRow(const KT_Point& point) const
{
    return cellAt(point, mBounds.x, mBounds.w, mBounds.y, mSelectionPropertyCount);
}

int32_t KT_ViewGraphicControl::hitElementRow(const KT_Point& point) const
{
    if (mEditStack == nullptr || mLastElement == nullptr)
        return -1;
    return cellAt(
        point, mBounds.x, mBounds.w, mBounds.y + mBounds.h - kRowHeight, mElementPropertyCount);
}

void KT_ViewGraphicControl::adjustDescriptorValue(const KT_PropertyDescriptor& d, float delta)
{
    if (d.value == nullptr || !std::isfinite(delta))
        return;
    switch (d.type) {
    case kPropFloat: {
        float& v = *static_cast<float*>(d.value);
        const float next = std::isfinite(v) ? v + delta * d.step : d.defaultValue;
        v = std::min(std::max(next, d.min), d.max);
        break;
    }
    case kPropInt: {
        int32_t& v = *static_cast<int32_t*>(d.value);
        const float next = float(v) + float(int32_t(delta * d.step));
        v = int32_t(std::min(std::max(next, float(int32_t(d.min))), float(int32_t(d.max))));
        break;
    }
    case kPropBool:
        *static_cast<bool*>(d.value) = delta > 0.f;
        break;
    default:
        break;
    }
}

namespace {

constexpr uint32_t kCellTextColour = 0xC8CDD6FFu;

void drawCells(
    KT_Context& context, const KT_PropertyDescriptor* cells, int32_t n, float x, float y, float w)
{
    if (n <= 0)
        return;
    const float cw = w / float(n);
    // The cells' own light grey: the paint left by whatever drew before (a stack's layers, the
    // skin's labels) may be transparent or match the background.
    context.setColour(kCellTextColour);
    for (int32_t i = 0; i < n; ++i) {
        const KT_PropertyDescriptor& d = cells[i];
        const KT_Rect cell { x + float(i) * cw, y, cw, 20.f };
        context.drawText(d.name, cell, 1, 0);
        char text[64] = "n/a";
        if (d.value != nullptr) {
            switch (d.type) {
            case kPropFloat:
                std::snprintf(text, sizeof text, "%f", double(*static_cast<const float*>(d.value)));
                break;
            case kPropInt: {
                const int32_t v = *static_cast<const int32_t*>(d.value);
                bool named = false;
                if (d.choices != nullptr && v >= 0) {
                    // The list ends with an empty name; never read past it.
                    int32_t k = 0;
                    while (k < v && d.choices[k][0] != '\0')
                        ++k;
                    if (k == v && d.choices[k][0] != '\0') {
                        std::snprintf(text, sizeof text, "%s", d.choices[k]);
                        named = true;
                    }
                }
                if (!named)
                    std::snprintf(text, sizeof text, "%d", int(v));
                break;
            }
            case kPropText:
                std::snprintf(text, sizeof text, "%s", static_cast<const char*>(d.value));
                break;
            case kPropBool:
                std::snprintf(
                    text, sizeof text, "%s", *static_cast<const bool*>(d.value) ? "On" : "Off");
                break;
            default:
                break;
            }
        }
        context.drawText(text, { cell.x, cell.y + 20.f, cell.w, cell.h }, 1, 0);
    }
}

} // namespace

void KT_ViewGraphicControl::drawSelectionRow(KT_Context& context)
{
    context.setFontSize(10.f);
    updateSelectionProperties();
    drawCells(
        context, mSelectionProperties, mSelectionPropertyCount, mBounds.x, mBounds.y, mBounds.w);
}

void KT_ViewGraphicControl::drawElementRow(KT_Context& context)
{
    const int32_t n = fetchElementProperties();
    if (n > 0)
        drawCells(context, mElementProperties, n, mBounds.x, mBounds.y + mBounds.h - kRowHeight,
            mBounds.w);
}

void KT_ViewGraphicControl::draw(KT_Context& context)
{
    KT_ViewMan* viewMan = editorViewMan();
    const KT_Rect local { 0.f, 0.f, mBounds.w, mBounds.h };
    if (mOffscreen == nullptr && viewMan != nullptr)
        mOffscreen = viewMan->createOffscreenContext(local);
    if (mOffscreen != nullptr) {
        mOffscreen->setBlendMode(1);
        mOffscreen->clear();
        if (KT_NamedColour* background = getSlotColour(0)) {
            mOffscreen->setPaint(background);
            mOffscreen->fillRect(local);
        }
        if (KT_Graphic* graphic = getSlotGraphic(0))
            graphic->drawDefault(mOffscreen.get(), local);
        if (mEditStack != nullptr)
            mEditStack->draw(
                mOffscreen.get(), mBounds, mPreviewValue * 0.01f, 0.f, 1.f, nullptr, nullptr);
        mOffscreen->drawInto(&context, mBounds, context.getBlendMode());
    }
    // The rows' texts stay inside the control (smooth glyphs reach a pixel beyond their box).
    context.pushClip();
    context.intersectClipRect(mBounds);
    drawSelectionRow(context);
    drawElementRow(context);
    context.popClip();
}

void KT_ViewGraphicControl::boundsChanged()
{
    if (mOffscreen != nullptr) {
        const float scale = mOffscreen->getScale() > 0.f ? mOffscreen->getScale() : 1.f;
        const int w = int(mBounds.w * scale);
        const int h = int(mBounds.h * scale);
        if (w >= 1 && h >= 1 && w <= 16384 && h <= 16384)
            mOffscreen->setSize(w, h);
        else
            mOffscreen.reset(); // made again at the next draw, or refused there with a log line
        redrawSelf();
    }
    if (mEditStack != nullptr)
        mEditStack->setSize(mBounds);
}

// ---- gestures -----------------------------------------------------------------------------------

void KT_ViewGraphicControl::moveSelection(float dx, float dy)
{
    forEachElement(mEditStack, [&](KT_View_StackElement& e) {
        if (e.isSelected())
            e.moveBy(dx, dy);
    });
}

void KT_ViewGraphicControl::resizeSelection(float dw, float dh, bool aboutCentre)
{
    float minW = 1000.f;
    float minH = 1000.f;
    forEachElement(mEditStack, [&](KT_View_StackElement& e) {
        if (!e.isSelected())
            return;
        minW = std::min(minW, e.getBounds().w);
        minH = std::min(minH, e.getBounds().h);
    });
    // A shrink stops at the floor; a layer already below it is not grown by a shrinking drag.
    if (dw < 0.f && minW + dw < kMinResize)
        dw = std::min(0.f, kMinResize - minW);
    if (dh < 0.f && minH + dh < kMinResize)
        dh = std::min(0.f, kMinResize - minH);
    forEachElement(mEditStack, [&](KT_View_StackElement& e) {
        if (!e.isSelected())
            return;
        e.resizeBy(dw, dh);
        if (aboutCentre)
            e.moveBy(-dw / 2.f, -dh / 2.f);
    });
}

bool KT_ViewGraphicControl::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    if ((modifiers & 2u) != 0) {
        if (viewMan == nullptr)
            return false;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        if (mEditStack != nullptr) {
            const int32_t effects = viewMan->addSubMenu(0, "Add New...", 0, false);
            for (const KT_EffectName& name : kEffectTypeNames) {
                if (name[0] == '\0')
                    break;
                viewMan->addMenuItem(
                    effects, gcCommand(kGcOwnItem, kActionAddEffect), name, 0, 0, nullptr);
            }
            viewMan->addMenuItem(
                0, gcCommand(kGcOwnItem, kActionNewFolder), "New Folder", 0, 0, nullptr);
            const int32_t graphics = viewMan->addSubMenu(0, "Add Graphic", 0, false);
            viewMan->addGraphicsMenuItems(graphics, gcCommand(kGcGraphicItem, 1));
        }
        viewMan->addMenuItem(0, gcCommand(kGcOwnItem, kActionNewStack), "New Stack", 0, 0, nullptr);
        for (KT_Tree* node = viewMan->graphics().getHead(); node != nullptr;
             node = node->getNextSibling()) {
            auto* stack = dynamic_cast<KT_View_StackGraphic*>(node);
            if (stack == nullptr)
                continue;
            const uint32_t flags = kMenuCopiedText | kMenuCheckable
                | (stack == mEditStack ? uint32_t(kMenuChecked) : 0u);
            viewMan->addMenuItem(0, gcCommand(kGcOwnItem, kActionEditStack), stack->getName(),
                int64_t(reinterpret_cast<intptr_t>(stack)), flags, nullptr);
        }
        return viewMan->showMenu(0);
    }
    // The cells follow the current selection even before the first draw.
    updateSelectionProperties();
    fetchElementProperties();
    mSelectionPropertyIndex = -1;
    const int32_t selectionCell = hitSelectionRow(point);
    const int32_t elementCell = selectionCell < 0 ? hitElementRow(point) : -1;
    if (selectionCell >= 0) {
        KT_STD::debugPrint("DragProperty %d", int(selectionCell));
        mDragMode = kDragSelectionCell;
        mSelectionPropertyIndex = selectionCell;
    } else if (elementCell >= 0) {
        mDragMode = kDragElementCell;
        mElementRowIndex = elementCell;
    } else {
        redrawSelf();
        mDragMode
            = (modifiers & 4u) != 0 ? kDragResize + ((modifiers & 1u) != 0 ? 1 : 0) : kDragMove;
    }
    mLastMouse = point;
    return true;
}

void KT_ViewGraphicControl::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    const float dx = point.x - mLastMouse.x;
    const float dy = point.y - mLastMouse.y;
    const float up = -dy;
    mLastMouse = point;
    switch (mDragMode) {
    case kDragSelectionCell:
        switch (mSelectionPropertyIndex) {
        case 0:
            moveSelection(up, 0.f);
            break;
        case 1:
            moveSelection(0.f, dy);
            break;
        case 2:
            resizeSelection(up, 0.f, false);
            break;
        case 3:
            resizeSelection(0.f, up, false);
            break;
        default:
            if (mSelectionPropertyIndex >= 0 && mSelectionPropertyIndex < mSelectionPropertyCount)
                adjustDescriptorValue(mSelectionProperties[mSelectionPropertyIndex], up);
            break;
        }
        break;
    case kDragElementCell:
        // The cached descriptors point into the element: only while it is still the one shown.
        if (mElementRowIndex >= 0 && mElementRowIndex < fetchElementProperties())
            adjustDescriptorValue(mElementProperties[mElementRowIndex], up);
        break;
    case kDragMove:
        moveSelection(dx, dy);
        break;
    case kDragResize:
        resizeSelection(dx, up, true);
        break;
    case kDragResizeUniform:
        resizeSelection(up, up, true);
        break;
    default:
        break;
    }
    redrawSelf();
}

void KT_ViewGraphicControl::mouseWheel(int32_t delta, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    const KT_Point point
        = viewMan != nullptr ? viewMan->eventRouter().getLastMousePoint() : mLastMouse;
    updateSelectionProperties();
    const int32_t selectionCell = hitSelectionRow(point);
    const int32_t elementCell
        = selectionCell < 0 && fetchElementProperties() > 0 ? hitElementRow(point) : -1;
    if (selectionCell >= 0) {
        adjustDescriptorValue(mSelectionProperties[selectionCell], float(delta));
    } else if (elementCell >= 0) {
        adjustDescriptorValue(mElementProperties[elementCell], float(delta));
    } else if (mWheelValueIndex >= 0 && mWheelValueIndex < kNumWorkValues) {
        const WorkRange& range = kGcWorkRanges[mWheelValueIndex];
        float& v = mWorkValues[mWheelValueIndex];
        v = std::min(std::max(v + (delta < 0 ? -range.step : range.step), range.min), range.max);
        KT_STD::debugPrint("%s: %f", kEffectParameterNames[mWheelValueIndex], double(v));
    }
    redrawSelf();
}

// ---- menus --------------------------------------------------------------------------------------

bool KT_ViewGraphicControl::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t low = KT_MenuCommand(item->command).group();
    const int32_t high = KT_MenuCommand(item->command).code();
    KT_STD::debugPrint("command %d %d", int(low), int(high));
    KT_ViewMan* viewMan = editorViewMan();
    if (menuId == KT_ViewMan::kMenuEdit) {
        if (low == kGcOwnItem)
            return true;
        if (low == kMenuCmdControlItem && high == 0) {
            auto* control = reinterpret_cast<KT_ViewControl*>(intptr_t(item->data));
            attachNodeView(dynamic_cast<KT_View_NodeView*>(control));
            KT_STD::debugPrint("KT_ViewGraphicControl: NodeView attached");
            return true;
        }
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
    if (menuId != KT_ViewMan::kMenuOwn || viewMan == nullptr)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    if (low == kGcOwnItem) {
        switch (high) {
        case kActionNewStack: {
            KT_STD::debugPrint("creating new StackGraphic");
            auto* stack = new KT_View_StackGraphic(viewMan, 0);
            stack->setRoot(new KT_View_StackFolder());
            attachStack(stack);
            viewMan->graphics().add(stack);
            return true;
        }
        case kActionNewFolder:
            KT_STD::debugPrint("creating new Folder");
            if (mEditStack != nullptr)
                addToStack(new KT_View_StackFolder());
            return true;
        case kActionEditStack:
            attachStack(dynamic_cast<KT_View_StackGraphic*>(
                reinterpret_cast<KT_Graphic*>(intptr_t(item->data))));
            return true;
        case kActionAddEffect: {
            if (mEditStack != nullptr && item->text != nullptr) {
                KT_Graphic* effect = nullptr;
                if (std::strcmp(item->text, "blur") == 0)
                    effect = new KT_View_StackBlur(viewMan, 0);
                else if (std::strcmp(item->text, "hsv") == 0)
                    effect = new KT_View_StackHSV(viewMan, 0);
                if (effect != nullptr) {
                    viewMan->graphics().add(effect);
                    auto* image = new KT_View_StackImage();
                    image->setGraphic(effect, &mBounds);
                    addToStack(image);
                }
            }
            redrawSelf();
            return true;
        }
        default:
            break;
        }
        if (high >= 100 && high <= 199) {
            // Only names the list holds; a larger action would index past it.
            if (high - 100 <= 12)
                mBlendModeIndex = high - 100;
            redrawSelf();
            return true;
        }
        if (high >= 50 && high <= 99) {
            if (high - 50 < kNumWorkValues)
                mWheelValueIndex = high - 50;
            redrawSelf();
            return true;
        }
        if (high >= 200 && high <= 499) {
            redrawSelf();
            return true;
        }
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
    if (low == kGcGraphicItem) {
        auto* graphic = reinterpret_cast<KT_Graphic*>(intptr_t(item->data));
        if (graphic == nullptr)
            return true;
        KT_STD::debugPrint("setting EditGraphic: %s", graphic->getName());
        if (mEditStack == nullptr) {
            if (high >= 0 && high < 2)
                setGraphic(graphic, high);
        } else {
            auto* image = new KT_View_StackImage();
            image->setGraphic(graphic, &mBounds);
            addToStack(image);
        }
        redrawSelf();
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

bool KT_ViewGraphicControl::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t menu = viewMan->addSubMenu(0, "Attach NodeView", 0, false);
    TypeQuery query { "NodeView", mClientNodeView };
    sendMessage(kObjControl, kMsgMenuControlsOfType, menu, &query);
    return show ? viewMan->showMenu(0) : true;
}

// ---- skin lines ---------------------------------------------------------------------------------

void KT_ViewGraphicControl::appendControlLines(std::string& out)
{
    KT_ViewControl::appendControlLines(out);
    if (mBlendModeIndex > 0 && mBlendModeIndex <= 12)
        KT_appendPropertyLine(
            out, getName(), "blendMode", 0, kStackBlendModeNames[mBlendModeIndex]);
}

void KT_ViewGraphicControl::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (mClientNodeView != nullptr)
        KT_appendPropertyLine(out, getName(), "clientNodeView", 1, mClientNodeView->getName());
}

void KT_ViewGraphicControl::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "blendMode") == 0) {
        const int32_t index = findNameIndex(kStackBlendModeNames, value);
        if (index >= 0 && index <= 12)
            mBlendModeIndex = index;
        else
            KT_STD::debugPrint("%s: blendMode '%s' unknown, kept %s", getName(), value,
                kStackBlendModeNames[mBlendModeIndex]);
        return;
    }
    if (std::strcmp(name, "clientNodeView") == 0) {
        KT_ViewMan* viewMan = editorViewMan();
        KT_Tree* root = viewMan != nullptr ? viewMan->getEditRoot() : nullptr;
        auto* nodeView = dynamic_cast<KT_View_NodeView*>(
            root != nullptr && std::strlen(value) >= 3 ? findControlByName(root, value) : nullptr);
        if (nodeView == nullptr) {
            std::printf("WOOOPS... %s wants clientNodeView %s, but it doesn't exist...\n",
                getName(), value);
            return;
        }
        attachNodeView(nodeView);
    }
}
