// The source plug of a modulation wire: a cable dragged out of it connects the target it is
// dropped on; a context-click drag moves all of its cables to another source plug.

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr KT_SlotName kWireOutColourSlots[] = { "Ring", "Inner", "Wire" };
constexpr KT_SlotName kWireOutGraphicSlots[] = { "WirePlug" };
constexpr uint32_t kWireOutContext = 2;
constexpr float kMoveAllWidth = 5.f;

int32_t wireOutCommand(int32_t number, int32_t kind)
{
    return KT_MenuCommand::pack(kind, number);
}

KT_Point centreOfBounds(const KT_Rect& r)
{
    return { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
}

/** The live source plugs of the process (UI thread). */
std::vector<KT_View_WireOut*>& liveSources()
{
    static std::vector<KT_View_WireOut*> list;
    return list;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_WireOut, "Wire Out", 24.f, 24.f, 23, false, "WireOut", true)

KT_View_WireOut::KT_View_WireOut(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 3, kWireOutColourSlots, 1, kWireOutGraphicSlots, false);
    KT_adoptControlType(*this);
    liveSources().push_back(this);
}

KT_View_WireOut::~KT_View_WireOut()
{
    std::vector<KT_View_WireOut*>& live = liveSources();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Targets fed by this plug wait for a source of that name again.
    KT_View_WireIn::forgetSourceEverywhere(this);
    if (mViewMan != nullptr)
        mViewMan->unregisterPriorityControl(this);
}

void KT_View_WireOut::setWireColour(int32_t colourIndex)
{
    mColourIndex = colourIndex;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    const int32_t slot
        = ((colourIndex % KT_View_WireIn::kNumWireColours) + KT_View_WireIn::kNumWireColours)
        % KT_View_WireIn::kNumWireColours;
    char name[16];
    KT_STD::sprintv(name, "WireC%d", slot + 1);
    if (KT_NamedColour* colour = viewMan->findColour(name))
        setColour(colour, kWire);
}

void KT_View_WireOut::updatePath(bool recompute)
{
    if (!mDragging || mMoveAll) {
        mPathCount = 0;
        return;
    }
    KT_Point points[KT_WirePaint::kMaxPathPoints];
    const int32_t count = KT_WirePaint::computeWirePath(mDragStart, mDragEnd, points);
    mPathCount = std::clamp(count, int32_t(0), kMaxPath);
    std::copy_n(points, mPathCount, mPath.begin());
}

KT_Rect KT_View_WireOut::getEffectBounds() const
{
    if (mPathCount <= 0)
        return mBounds;
    return KT_WirePaint::getPathBounds(mPath.data(), mPathCount);
}

void KT_View_WireOut::invalidateDrag()
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    KT_Rect area = getEffectBounds();
    if (mMoveAll) {
        const float left = std::min(mDragStart.x, mDragEnd.x);
        const float top = std::min(mDragStart.y, mDragEnd.y);
        area = { left - kMoveAllWidth, top - kMoveAllWidth,
            std::max(mDragStart.x, mDragEnd.x) - left + 2.f * kMoveAllWidth,
            std::max(mDragStart.y, mDragEnd.y) - top + 2.f * kMoveAllWidth };
    } else {
        area = { area.x - 8.f, area.y - 8.f, area.w + 16.f, area.h + 16.f };
    }
    viewMan->invalidateRect(&area);
}

void KT_View_WireOut::boundsChanged()
{
    KT_View_WireIn::sourceMoved(this);
}

bool KT_View_WireOut::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mDragging = true;
    mDragStart = centreOfBounds(mBounds);
    mDragEnd = point;
    KT_View_WireIn::sDragging = true;
    if ((modifiers & kWireOutContext) != 0) {
        int32_t count = 0;
        sendMessage(0, KT_View_WireIn::kMsgCountWires, 0, &count);
        KT_STD::debugPrint("numWires: %d", int(count));
        mMoveAll = true;
        mPathCount = 0;
    } else {
        // A new cable from here shows this source's colour.
        setWireColour(KT_View_WireIn::sourceColour(getName()));
        updatePath(true);
        redrawSelf();
    }
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->registerPriorityControl(this, true, 0);
    return true;
}

void KT_View_WireOut::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (!mDragging)
        return;
    invalidateDrag();
    mDragEnd = point;
    updatePath(true);
    invalidateDrag();
}

void KT_View_WireOut::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    KT_ViewControl* under
        = root != nullptr ? root->getControlInPoint(point, false, nullptr) : nullptr;
    if (mMoveAll) {
        auto* other = dynamic_cast<KT_View_WireOut*>(under);
        const char* name = other != nullptr && other != this ? other->getName() : nullptr;
        sendMessage(0, KT_View_WireIn::kMsgMoveCables, 0, const_cast<char*>(name));
    } else if (auto* target = dynamic_cast<KT_View_WireIn*>(under)) {
        target->setProperty("WireUp!", 0, getName());
        // The colour as it is once the target is connected (it may have handed its own over).
        char colour[16];
        KT_STD::sprintv(colour, "%d", mColourIndex);
        target->setProperty("WireColor", 0, colour);
    }
    invalidateDrag();
    mDragging = false;
    mPathCount = 0;
    mMoveAll = false;
    KT_View_WireIn::sDragging = false;
    if (viewMan != nullptr)
        viewMan->unregisterPriorityControl(this);
}

bool KT_View_WireOut::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const KT_View_WireIn* last = KT_View_WireIn::sLastMenuPlug;
    KT_ViewControl* root = viewMan->getRootControl();
    if (last != nullptr && last->mModulationMenu == nullptr && root != nullptr) {
        for (const KT_View_WireIn::ValueText& text : last->mValueTexts) {
            char name[40];
            KT_STD::sprintv(name, "Wire@%s", text.data());
            if (findControlByName(root, name) != nullptr) {
                KT_STD::debugPrint("%s already exists", name);
                continue;
            }
            viewMan->addMenuItem(0, wireOutCommand(1, KT_View_WireIn::kOptionKind), text.data(), 0,
                kMenuCopiedText, nullptr);
        }
    }
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_WireOut::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuEdit
        && item->command == wireOutCommand(1, KT_View_WireIn::kOptionKind)
        && item->text != nullptr) {
        char name[40];
        KT_STD::sprintv(name, "Wire@%s", item->text);
        setName(name);
        KT_STD::debugPrint("renamed the wire source to %s", getName());
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_drawWirePlugFace(KT_ViewControl& plug, KT_Context& context)
{
    const KT_Rect& b = plug.getBounds();
    if (KT_Graphic* graphic = plug.getSlotGraphic(0))
        graphic->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* ring = plug.getSlotColour(KT_View_WireOut::kRing)) {
        context.setPaint(ring);
        context.fillRect(b);
    }
    if (KT_NamedColour* inner = plug.getSlotColour(KT_View_WireOut::kInner)) {
        context.setPaint(inner);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 1.f);
    }
}

void KT_View_WireOut::draw(KT_Context& context)
{
    KT_drawWirePlugFace(*this, context);
}

void KT_View_WireOut::drawAsPriority(KT_Context& context, const KT_Rect& area)
{
    drawWire(context, area);
}

void KT_View_WireOut::drawWire(KT_Context& context, const KT_Rect& area)
{
    KT_NamedColour* colour = getSlotColour(kWire);
    if (!mDragging || colour == nullptr)
        return;
    if (mMoveAll) {
        context.setPaint(colour);
        context.drawLine(mDragStart, mDragEnd, kMoveAllWidth);
        return;
    }
    if (mPathCount >= 2)
        KT_WirePaint::paintWire(context, mPath.data(), mPathCount, colour->colour(), area,
            KT_View_WireIn::currentLook());
}
