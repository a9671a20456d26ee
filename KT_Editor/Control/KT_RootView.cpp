#include "KT_Editor/Control/KT_RootView.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_ControlScript.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const int32_t kRootContinuous[] = { kPortContinuous };
const int32_t kRootDiscrete[] = { kPortDiscrete };

const KT_PortDefinition kRootListenerPorts[] = {
    { 0, "Gamma", 1, kRootContinuous },
    { 1, "FontGamma", 1, kRootContinuous },
    { 2, "FontWeight", 1, kRootContinuous },
    { 3, "FontRenderer", 1, kRootContinuous },
    { 4, "FontFace", 1, kRootContinuous },
    { 5, "GridSize", 1, kRootDiscrete },
};

constexpr uint32_t kRootBackground = 0xE0E0E0FF;
constexpr uint32_t kRootFrame = 0x0000FF60;
constexpr uint32_t kGridLine = 0xA080FF30;
/** Every fourth grid line stands out. */
constexpr uint32_t kGridMajorLine = 0xA080FF80;

/** What `v` lies past the last grid line at or towards 0 (negative below 0). */
float gridRemainder(float v, int32_t spacing)
{
    return v - float(int32_t(v / float(spacing))) * float(spacing);
}

/** The edit menu's key items: their text and the key each stands for. The minus key's item is
 *  not named "-": menus take that text for a separator, which nobody can choose. */
struct RootKeyItem {
    const char* text;
    const char* key;
};
const RootKeyItem kRootToolItems[] = { { "Inspector", "i" }, { "ColurLab", "c" },
    { "TreeView", "t" }, { "Transform", "x" }, { "ShapeLab", "s" } };
const RootKeyItem kRootEditItems[] = { { "Undo", "@u" }, { "Redo", "@r" },
    { "Delete Selection", "\b" }, { "+", "+" }, { "minus", "-" } };

int64_t rootMenuData(const void* pointer)
{
    return int64_t(reinterpret_cast<intptr_t>(pointer));
}

uint32_t rootTick(bool on)
{
    return kMenuCheckable | (on ? uint32_t(kMenuChecked) : 0u);
}

} // namespace

const KT_SlotName KT_RootView::kCloneModeNames[kNumCloneModes]
    = { "empty instance", "Param +1", "Param +2", "Param +3", "Param +4", "Param +5", "Param +6",
          "Param +7", "Param +8", "Param +9", "Param +10", "Param +11", "Param +12", "Param +13",
          "Param +14", "Param +15", "Param +16", "next Module" };

const KT_RootView::GridChoice KT_RootView::kGridChoices[]
    = { { 8, "8px" }, { 9, "9px" }, { 10, "10px" }, { 11, "11px" }, { 12, "12px" }, { 13, "13px" },
          { 14, "14px" }, { 15, "15px" }, { 16, "16px" }, { 17, "17px" }, { 18, "18px" },
          { 19, "19px" }, { 20, "20px" }, { 21, "21px" }, { 22, "22px" }, { 23, "23px" },
          { 24, "24px" }, { 25, "25px" }, { 26, "26px" }, { 27, "27px" }, { 28, "28px" },
          { 29, "29px" }, { 30, "30px" }, { 31, "31px" }, { 32, "32px" }, { -1, nullptr } };

KT_RootView::KT_RootView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setName("root");
    setupSlots(0, 0, nullptr, int32_t(std::size(kRootListenerPorts)), kRootListenerPorts, 0,
        nullptr, 0, nullptr, false);
    mControlFlags |= kCtlLocked | kCtlNoResize | kCtlRootMark;
    mIsContainer = true;
}

KT_RootView::~KT_RootView() = default;

void KT_RootView::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgWriteProperties && !isInEditMode() && pointer != nullptr) {
        KT_STD::debugPrint("RootControl outputs properties anyway :-p");
        KT_ControlScript(*this).outputProperties(static_cast<FILE*>(pointer));
    } else if (code == kMsgToggleGrid) {
        mShowGrid = mShowGrid != 0 ? 0 : 1;
        if (mViewMan != nullptr) {
            if (KT_InfoLine* line = mViewMan->getInfoLine(0)) {
                line->owner = this;
                KT_STD::sprintv(line->label, sizeof(line->label), "%s",
                    mShowGrid != 0 ? "Grid ON" : "Grid OFF");
                KT_STD::sprintv(line->text, sizeof(line->text), "pix: %.0f", double(mGridSpacing));
                mViewMan->postInfoLine(0, true);
            }
        }
        redrawSelf();
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

bool KT_RootView::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    auto separator = [viewMan] { viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr); };
    separator();
    viewMan->addMenuItem(0, kRootMenuShowGrid, "show Grid", 0, rootTick(mShowGrid != 0), nullptr);
    const int32_t spacing = viewMan->addSubMenu(0, "Grid Spacing", 0, false);
    for (const GridChoice* c = kGridChoices; c->value >= 0; ++c)
        viewMan->addMenuItem(spacing, kRootMenuGridSpacing, c->label, c->value,
            rootTick(c->value == mGridSpacing), nullptr);
    viewMan->addMenuItem(0, kRootMenuHistory, "Construction History", 0,
        rootTick(viewMan->getConstructionHistory()), nullptr);
    viewMan->addMenuItem(
        0, kRootMenuLiveScale, "Live Scale", 0, rootTick(viewMan->getLiveScale()), nullptr);
    viewMan->addMenuItem(
        0, kRootMenuFirstClick, "First Click", 0, rootTick(viewMan->getFirstClick()), nullptr);
    separator();
    const int32_t cloning = viewMan->addSubMenu(0, "Cloning", 0, false);
    for (int32_t n = 0; n < kNumCloneModes; ++n)
        viewMan->addMenuItem(
            cloning, kRootMenuCloneMode, kCloneModeNames[n], n, rootTick(n == mCloneMode), nullptr);
    separator();
    if (viewMan->isEditMode()) {
        viewMan->addMenuItem(0, kRootMenuSaveChanges, "save changes", 0, 0, nullptr);
        separator();
        viewMan->addMenuItem(0, kRootMenuCheckOut, "check out", 0, 0, nullptr);
    } else {
        viewMan->addMenuItem(0, kRootMenuCheckOut, "back to edit", 0, 0, nullptr);
    }
    separator();
    for (const RootKeyItem& k : kRootToolItems)
        viewMan->addMenuItem(0, kRootMenuKey, k.text, rootMenuData(k.key), 0, nullptr);
    separator();
    for (const RootKeyItem& k : kRootEditItems)
        viewMan->addMenuItem(0, kRootMenuKey, k.text, rootMenuData(k.key), 0, nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_RootView::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    KT_ViewMan* viewMan = editorViewMan();
    if (menuId != KT_ViewMan::kMenuEdit || viewMan == nullptr)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    switch (item->command) {
    case kRootMenuShowGrid:
        mShowGrid = mShowGrid != 0 ? 0 : 1;
        redrawSelf();
        return true;
    case kRootMenuGridSpacing:
        setGridSpacing(int32_t(item->data));
        return true;
    case kRootMenuSaveChanges:
        return viewMan->skin().saveSetupWithResources();
    case kRootMenuCheckOut:
        viewMan->setEditingActive(!viewMan->isEditingActive());
        return true;
    case kRootMenuCloneMode:
        setCloneMode(int32_t(item->data));
        return true;
    case kRootMenuHistory:
        viewMan->setConstructionHistory(!viewMan->getConstructionHistory());
        return true;
    case kRootMenuLiveScale:
        viewMan->setLiveScale(!viewMan->getLiveScale());
        return true;
    case kRootMenuFirstClick:
        viewMan->setFirstClick(!viewMan->getFirstClick());
        return true;
    case kRootMenuKey: {
        const char* key = reinterpret_cast<const char*>(intptr_t(item->data));
        if (key == nullptr)
            return false;
        if (std::strcmp(key, "i") == 0)
            KT_STD::debugPrint("fake inspector i pressed");
        sendMessage(0, kMsgFakeKey, 0, const_cast<char*>(key));
        // The view manager takes the item as the key it names, so each item does what its key
        // does ("@u" is Alt+u).
        if (key[0] == '@' && key[1] != '\0')
            viewMan->eventRouter().pressEditKey(int32_t(uint8_t(key[1])), 8u);
        else if (key[0] != '\0')
            viewMan->eventRouter().pressEditKey(int32_t(uint8_t(key[0])), 0u);
        return true;
    }
    default:
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
}

void KT_RootView::listenerValueChanged(int32_t listenerPort, const void* value)
{
    redrawSelf();
}

void KT_RootView::drawEditOverlay(KT_Context& context)
{
    if (!isInEditMode())
        return;
    const KT_Rect inner { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f };
    context.setColour(kRootBackground);
    context.fillRect(inner);
    context.setColour(kRootFrame);
    context.frameRect(inner, 1.f);
}

void KT_RootView::drawLockMark(KT_Context& context)
{
    if (!isInEditMode() || mShowGrid == 0 || mGridSpacing <= 0)
        return;
    const KT_Rect& b = mBounds;
    const float spacing = float(mGridSpacing);
    const int32_t columns = int32_t(b.w / spacing);
    const int32_t rows = int32_t(b.h / spacing);
    for (int32_t i = 1; i < columns; ++i) {
        const float x = b.x + 0.5f + float(i) * spacing;
        context.setColour(i % 4 == 0 ? kGridMajorLine : kGridLine);
        context.drawLine({ x, b.y + 0.5f }, { x, b.y + b.h + 0.5f }, 1.f);
    }
    for (int32_t i = 1; i < rows; ++i) {
        const float y = b.y + 0.5f + float(i) * spacing;
        context.setColour(i % 4 == 0 ? kGridMajorLine : kGridLine);
        context.drawLine({ b.x + 0.5f, y }, { b.x + b.w + 0.5f, y }, 1.f);
    }
}

bool KT_RootView::snapToGrid(const KT_Point& point, KT_Point& delta) const
{
    if (mShowGrid == 0 || mGridSpacing <= 0)
        return false;
    bool snapped = false;
    const float rx = gridRemainder(point.x, mGridSpacing);
    if (std::abs(rx) < float(kSnapDistance)) {
        delta.x = -rx;
        snapped = true;
    }
    const float ry = gridRemainder(point.y, mGridSpacing);
    if (std::abs(ry) < float(kSnapDistance)) {
        delta.y = -ry;
        snapped = true;
    }
    return snapped;
}

void KT_RootView::setGridSpacing(int32_t spacing)
{
    mGridSpacing = std::clamp(spacing, kMinGridSpacing, kMaxGridSpacing);
    if (mShowGrid != 0)
        redrawSelf();
}

void KT_RootView::setGridShown(bool shown)
{
    const int32_t value = shown ? 1 : 0;
    if (value == mShowGrid)
        return;
    mShowGrid = value;
    redrawSelf();
}

void KT_RootView::setCloneMode(int32_t mode)
{
    mCloneMode = std::clamp(mode, 0, kNumCloneModes - 1);
    if (mViewMan != nullptr)
        mViewMan->setCloneMode(mCloneMode);
    KT_STD::debugPrint("cloning mode %s", kCloneModeNames[mCloneMode]);
    redrawSelf();
}

void KT_RootView::setCloneArray(int32_t count)
{
    mCloneArray = std::clamp(count, kMinCloneArray, kMaxCloneArray);
}

void KT_RootView::setTransform(int32_t x, int32_t y, int32_t w, int32_t h)
{
    mTransformX = std::clamp(x, -kTransformOffsetLimit, kTransformOffsetLimit);
    mTransformY = std::clamp(y, -kTransformOffsetLimit, kTransformOffsetLimit);
    mTransformW = std::clamp(w, kMinTransformSize, kMaxTransformSize);
    mTransformH = std::clamp(h, kMinTransformSize, kMaxTransformSize);
}
