#include "KT_Editor/Controls/Panes/KT_View_Rack.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr KT_SlotName kRackColourSlots[] = { "Background", "Border", "ScrollBorder", "ScrollBar" };
constexpr KT_SlotName kRackGraphicSlots[] = { "RackBackground" };
enum : int32_t { kRackBackground = 0, kRackBorder = 1, kRackScrollBorder = 2, kRackScrollBar = 3 };
constexpr uint32_t kRackAllLayers = 0xFFFFFFFFu;
/** Moves longer than this ease in; shorter ones jump. */
constexpr float kRackEaseThreshold = 10.f;
constexpr float kRackEasingSelected = 0.75f;
constexpr float kRackEasingSettled = 0.35f;
constexpr float kRackEasingUser = 1.f;

int32_t rackMenuCommand(int32_t item)
{
    return KT_MenuCommand::pack(KT_View_Rack::kMenuGroup, item);
}

/** The child controls of `parent`, in order (a list, so that moves during a walk are safe). */
std::vector<KT_ViewControl*> rackChildren(const KT_ViewControl& parent)
{
    std::vector<KT_ViewControl*> children;
    for (KT_Tree* node = parent.getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* child = dynamic_cast<KT_ViewControl*>(node))
            children.push_back(child);
    return children;
}

bool rackIsInside(const KT_Tree* node, const KT_Tree* ancestor)
{
    for (const KT_Tree* p = node; p != nullptr; p = p->getParent())
        if (p == ancestor)
            return true;
    return false;
}

/** A unit name carried by a message: at most the name's room is looked at. */
bool rackSameName(const char* stored, const void* pointer)
{
    return pointer != nullptr
        && std::strncmp(
               stored, static_cast<const char*>(pointer), size_t(KT_View_Rack::kUnitNameSize))
        == 0;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Rack, "Rack", 200.f, 400.f, 0, true, "Rack", true)

KT_View_Rack::KT_View_Rack(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 4, kRackColourSlots, 1, kRackGraphicSlots, true);
    KT_adoptControlType(*this);
    mIsContainer = true;
    for (int32_t i = 0; i < kMaxUnits; ++i)
        KT_STD::sprintv(mUnitNames[size_t(i)].data(), size_t(kUnitNameSize), "RackUnit %d", i + 1);
}

KT_View_Rack::~KT_View_Rack() = default;

// ---- units --------------------------------------------------------------------------------

uint32_t KT_View_Rack::unitBit(int32_t n)
{
    return n >= 0 && n < kMaxUnits ? (1u << uint32_t(n)) : 0u;
}

const char* KT_View_Rack::getLayerName(int32_t n) const
{
    return n >= 0 && n < kMaxUnits ? mUnitNames[size_t(n)].data() : nullptr;
}

int32_t KT_View_Rack::findUnit(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < kMaxUnits; ++i)
        if (rackSameName(mUnitNames[size_t(i)].data(), name))
            return i;
    return -1;
}

void KT_View_Rack::storeUnitName(int32_t n, const char* name)
{
    const char* source = name != nullptr ? name : "";
    const size_t count = KT_utf8CutAt(source, size_t(kUnitNameSize) - 1);
    char* target = mUnitNames[size_t(n)].data();
    std::memcpy(target, source, count);
    target[count] = '\0';
}

void KT_View_Rack::addLayer()
{
    if (mNumLayers >= kMaxUnits) {
        KT_STD::debugPrint("%s: already %d units", getName(), kMaxUnits);
        return;
    }
    ++mNumLayers;
    selectLayer(mNumLayers - 1);
}

void KT_View_Rack::selectLayer(int32_t n)
{
    if (n < 0 || n >= kMaxUnits)
        return;
    mCurrentLayer = n;
    sendMessage(kObjControl, kMsgLayerChanged, n, nullptr);
    redrawSelf();
}

void KT_View_Rack::setUnitState(const char* name, int32_t mode)
{
    mEasing = kRackEasingSelected;
    const int32_t unit = findUnit(name);
    if (unit < 0)
        return;
    if (mode == kUnitHide || mode == kUnitShow) {
        mShownUnits
            = mode == kUnitShow ? (mShownUnits | unitBit(unit)) : (mShownUnits & ~unitBit(unit));
        redrawSelf();
        return;
    }
    if (mode != kUnitSelect)
        return;
    // The stored copy, not the caller's text: a receiver of 70 may change what it points to.
    const std::string newName = mUnitNames[size_t(unit)].data();
    if (newName != mSelectedUnit) {
        if (!mSelectedUnit.empty()) {
            std::string old = mSelectedUnit;
            sendMessage(kObjControl, kMsgUnitSelected, 0, old.data());
        }
        mSelectedUnit = newName;
        std::string current = mSelectedUnit;
        sendMessage(kObjControl, kMsgUnitSelected, 1, current.data());
    }
    bringUnitIntoView(unit);
}

float KT_View_Rack::clampScroll(float offset) const
{
    const float lowest = std::min(0.f, mBounds.h - mContentHeight);
    if (!std::isfinite(offset))
        return 0.f;
    return std::clamp(offset, lowest, 0.f);
}

void KT_View_Rack::bringUnitIntoView(int32_t n)
{
    if (mScrollMode == kScrollNone)
        return;
    const uint32_t bit = unitBit(n);
    std::vector<KT_ViewControl*> members;
    for (KT_ViewControl* child : rackChildren(*this))
        if ((child->getLayerMask() & bit) != 0)
            members.push_back(child);
    if (mScrollMode == kScrollAuto) {
        for (KT_ViewControl* child : members) {
            const KT_Rect& c = child->getBounds();
            const bool inside = c.y >= mBounds.y && c.y + c.h <= mBounds.y + mBounds.h;
            if (!inside && mContentHeight > mBounds.h) {
                mScrollOffset
                    = clampScroll(mBounds.y - c.y + (mBounds.h - c.h) / 2.f + mScrollOffset);
                redrawSelf();
            }
        }
    } else if (mScrollMode == kScrollSelectedOnTop) {
        // Last first, so that the unit's children keep their order at the top.
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            mScrollOffset = 0.f;
            (*it)->moveToFirst();
            redrawSelf();
        }
    }
}

void KT_View_Rack::moveChildClipped(KT_ViewControl& child, float dx, float dy)
{
    if (mViewMan != nullptr)
        mViewMan->setClipRect(&mBounds);
    child.moveBy(dx, dy, false);
    if (mViewMan != nullptr)
        mViewMan->setClipRect(nullptr);
}

void KT_View_Rack::showChildClipped(KT_ViewControl& child, bool visible)
{
    if (mViewMan != nullptr)
        mViewMan->setClipRect(&mBounds);
    child.setLayerVisible(visible, kRackAllLayers, false);
    if (mViewMan != nullptr)
        mViewMan->setClipRect(nullptr);
}

void KT_View_Rack::layoutUnits()
{
    const bool hadIndent = !(mContentHeight > mBounds.h);
    const float indent = hadIndent ? kFitIndent : 0.f;
    const float top = mBounds.y + mScrollOffset;
    float y = top;
    bool moved = false;
    const std::vector<KT_ViewControl*> children = rackChildren(*this);
    for (KT_ViewControl* child : children) {
        if ((child->getLayerMask() & mShownUnits) == 0) {
            if (child->isVisible(false))
                showChildClipped(*child, false);
            continue;
        }
        const KT_Rect& c = child->getBounds();
        float dy = y - c.y;
        const float dx = mBounds.x - c.x + indent;
        if (dx != 0.f || dy != 0.f) {
            if (std::fabs(dy) > kRackEaseThreshold)
                dy *= mEasing;
            moveChildClipped(*child, dx, std::trunc(dy));
            moved = true;
        }
        const KT_Rect& now = child->getBounds();
        const bool inView = now.y < mBounds.y + mBounds.h && now.y + now.h > mBounds.y;
        if (inView != child->isVisible(false))
            showChildClipped(*child, inView);
        y += child->getBounds().h;
    }
    if (!moved)
        mEasing = kRackEasingSettled;
    mContentHeight = y - top;
    const bool fits = !(mContentHeight > mBounds.h);
    if (fits)
        mScrollOffset = 0.f;
    else
        mScrollOffset = std::max(mScrollOffset, mBounds.h - mContentHeight);
    if (fits != hadIndent) {
        const float shift = fits ? kFitIndent : -kFitIndent;
        for (KT_ViewControl* child : children)
            moveChildClipped(*child, shift, 0.f);
    }
    if (fits != mContentFits) {
        mContentFits = fits;
        redrawSelf();
    }
}

// ---- tree and visibility ------------------------------------------------------------------

void KT_View_Rack::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    if (child == nullptr || child == this)
        return;
    if (layerMask == kRackAllLayers) {
        addLayer();
        layerMask = unitBit(mCurrentLayer);
    }
    KT_ViewControl::addChildControl(child, layerMask, relative);
    if (mVisible && (layerMask & mShownUnits) != 0)
        layoutUnits();
    else
        child->setLayerVisible(false, kRackAllLayers, false);
}

void KT_View_Rack::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    if ((mLayerMask & layerMask) != 0) {
        if (mVisible && !visible)
            redrawSelf();
        mControlFlags &= ~uint32_t(kCtlSelected);
        mVisible = visible;
        for (KT_ViewControl* child : rackChildren(*this))
            child->setLayerVisible(
                visible && (child->getLayerMask() & mShownUnits) != 0, kRackAllLayers, false);
    }
    if (siblingsToo) {
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->setLayerVisible(visible, layerMask, false);
    }
    redrawSelf();
}

void KT_View_Rack::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case kMsgUnitState:
        if (findUnit(static_cast<const char*>(pointer)) >= 0)
            setUnitState(static_cast<const char*>(pointer), argument);
        break;
    case kMsgEmbedToUnit: {
        auto* control = dynamic_cast<KT_ViewControl*>(sender);
        if (control == nullptr || control == this || (mControlFlags & kCtlInSelection) != 0)
            break;
        // A control holding the rack would become its own ancestor.
        if (rackIsInside(this, control)) {
            KT_STD::debugPrint(
                "%s: %s holds the rack: not embedded", getName(), control->getName());
            break;
        }
        const float before = control->getBounds().x;
        control->redrawSelf();
        control->unlink();
        addChildControl(control, uint32_t(argument), false);
        KT_STD::debugPrint("KT_Message_PaneEmbedToLayerReply %s - %f %f", control->getName(),
            double(before), double(control->getBounds().x));
        break;
    }
    case kMsgTextInputEnded:
        redrawSelf();
        break;
    case kMsgSkinLoaded:
        if (mHideOnInit)
            setLayerVisible(false, kRackAllLayers, false);
        break;
    case kMsgUnitSelected:
        // The rack's own selection scrolled already.
        if (sender != this && argument >= 1 && mScrollMode != kScrollNone) {
            const int32_t unit = findUnit(static_cast<const char*>(pointer));
            if (unit >= 0)
                bringUnitIntoView(unit);
        }
        break;
    case kMsgMemberModule:
        if (auto* member = dynamic_cast<KT_ViewControl*>(sender)) {
            const int32_t unit = findUnit(static_cast<const char*>(pointer));
            if (unit >= 0)
                member->setLayerMask(unitBit(unit));
        }
        break;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_Rack::timer()
{
    if (isVisible())
        layoutUnits();
}

// ---- drawing ------------------------------------------------------------------------------

KT_Rect KT_View_Rack::thumbRect() const
{
    if (!scrolls())
        return {};
    const float ratio = mBounds.h / mContentHeight;
    return { mBounds.x + 0.5f + mBounds.w - kScrollWidth + 1.f,
        mBounds.y + 1.5f - ratio * mScrollOffset, 10.f, (mBounds.h - 3.f) * ratio };
}

void KT_View_Rack::draw(KT_Context& context)
{
    KT_NamedColour* background = getSlotColour(kRackBackground);
    KT_NamedColour* border = getSlotColour(kRackBorder);
    if (KT_Graphic* graphic = getSlotGraphic(0))
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, background, border);
    if (background != nullptr) {
        context.setColourAt(background, 0.f);
        context.fillRect(mBounds);
    }
    if (border != nullptr) {
        context.setColourAt(border, 0.f);
        context.frameRect(
            { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 0.8f);
    }
    if (KT_NamedColour* track = getSlotColour(kRackScrollBorder)) {
        context.setColourAt(track, 0.f);
        context.frameRect({ mBounds.x + 0.5f + mBounds.w - kScrollWidth, mBounds.y + 0.5f,
                              kScrollWidth, mBounds.h - 1.f },
            0.8f);
    }
    if (KT_NamedColour* bar = getSlotColour(kRackScrollBar); bar != nullptr && scrolls()) {
        context.setColourAt(bar, 0.f);
        context.fillRect(thumbRect());
    }
}

void KT_View_Rack::drawTree(
    KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo)
{
    // Saved and restored by value: the clip stack may be full in a deep tree.
    const KT_Rect saved = context.getClipRect();
    context.intersectClipRect(mBounds);
    KT_ViewControl::drawTree(context, clip, content, overlays, false);
    context.setClipRect(saved);
    if (siblingsToo)
        if (KT_ViewControl* next = nextControlAfter(this))
            next->drawTree(context, clip, content, overlays, true);
}

// ---- mouse --------------------------------------------------------------------------------

bool KT_View_Rack::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kContextClick) != 0) {
        if (mViewMan == nullptr)
            return false;
        mViewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        mViewMan->addMenuItem(0, 1, "auto scroll", 0,
            kMenuCheckable | (mScrollMode == kScrollAuto ? uint32_t(kMenuChecked) : 0u), nullptr);
        mViewMan->addMenuItem(0, 2, "selected on top", 0,
            kMenuCheckable | (mScrollMode == kScrollSelectedOnTop ? uint32_t(kMenuChecked) : 0u),
            nullptr);
        mViewMan->showMenu(0);
        return false;
    }
    mLastMouse = point;
    if (point.x >= mBounds.x + mBounds.w - kScrollWidth && scrolls()) {
        mEasing = kRackEasingUser;
        return true;
    }
    return false;
}

void KT_View_Rack::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mBounds.h > 0.f) {
        mScrollOffset = clampScroll(
            std::trunc(mScrollOffset - (point.y - mLastMouse.y) * mContentHeight / mBounds.h));
        redrawSelf();
    }
    mEasing = kRackEasingUser;
    mLastMouse = point;
}

void KT_View_Rack::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (!scrolls())
        return;
    mScrollOffset = clampScroll(mScrollOffset + float(delta) * kWheelStep);
    redrawSelf();
    mEasing = kRackEasingUser;
    if (mViewMan != nullptr)
        mViewMan->eventRouter().setWheelControl(this);
}

// ---- menus --------------------------------------------------------------------------------

bool KT_View_Rack::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    if (viewMan->getSelectionHead() != nullptr) {
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        const int32_t selection = viewMan->addSubMenu(0, "Selection", 0, false);
        viewMan->addMenuItem(
            selection, rackMenuCommand(kMenuEmbed), "embed to Layer", 0, 0, nullptr);
    }
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    char rename[64];
    KT_STD::sprintv(rename, sizeof rename, "rename %s", mUnitNames[size_t(mCurrentLayer)].data());
    viewMan->addMenuItem(0, rackMenuCommand(kMenuRename), rename, 0, kMenuCopiedText, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, rackMenuCommand(kMenuMovable), "movable", 0,
        kMenuCheckable | (mMovable ? uint32_t(kMenuChecked) : 0u), nullptr);
    viewMan->addMenuItem(0, rackMenuCommand(kMenuHideOnInit), "hideOnInit", 0,
        kMenuCheckable | (mHideOnInit ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Rack::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr && menuId == KT_ViewMan::kMenuOwn) {
        if (item->command == 1)
            mScrollMode = mScrollMode == kScrollAuto ? kScrollNone : kScrollAuto;
        else if (item->command == 2)
            mScrollMode = mScrollMode == kScrollSelectedOnTop ? kScrollNone : kScrollSelectedOnTop;
        else
            return KT_ViewControl::performMenu(point, menuId, index, item);
        return true;
    }
    if (index == 0 || item == nullptr || menuId != KT_ViewMan::kMenuEdit
        || KT_MenuCommand(item->command).group() != kMenuGroup)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    switch (KT_MenuCommand(item->command).code()) {
    case kMenuMovable:
        mMovable = !mMovable;
        return true;
    case kMenuHideOnInit:
        mHideOnInit = !mHideOnInit;
        return true;
    case kMenuEmbed: {
        // Each selected control is sent to the rack, as if it asked to be embedded.
        struct Embed : KT_ControlEditing::Visitor {
            std::vector<KT_ViewControl*> list;
            void visit(KT_ViewControl& control) override { list.push_back(&control); }
        } embed;
        if (mViewMan != nullptr)
            if (KT_ViewControl* head = mViewMan->getSelectionHead())
                KT_ControlEditing(*head).visit(embed);
        for (KT_ViewControl* control : embed.list)
            receiveMessage(control, kMsgEmbedToUnit, int32_t(unitBit(mCurrentLayer)), nullptr);
        return true;
    }
    case kMenuRename:
        if (mViewMan != nullptr)
            mViewMan->beginTextInput(
                this, kUnitNameSize, mUnitNames[size_t(mCurrentLayer)].data(), nullptr, false);
        return true;
    default:
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
}

// ---- script lines and copies --------------------------------------------------------------

void KT_View_Rack::appendControlLines(std::string& out)
{
    KT_ViewControl::appendControlLines(out);
    for (int32_t i = 0; i < mNumLayers; ++i) {
        const char* name = mUnitNames[size_t(i)].data();
        if (KT_isScriptSafeText(name))
            KT_appendPropertyLine(out, getName(), "layer", i, name);
        else
            KT_STD::debugPrint(
                "%s: the name of unit %d would not read back: not written", getName(), i);
    }
    if (mMovable)
        KT_appendPropertyLine(out, getName(), "movable", 0, "YES");
    if (mHideOnInit)
        KT_appendPropertyLine(out, getName(), "hideOnInit", 0, "YES");
    if (!mAllowSwapping)
        KT_appendPropertyLine(out, getName(), "allowSwapping", 0, "NO");
}

void KT_View_Rack::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "layer") == 0) {
        if (id < 0 || id >= kMaxUnits) {
            KT_STD::debugPrint(
                "%s: unit %d refused (units are 0 to %d)", getName(), id, kMaxUnits - 1);
            return;
        }
        mNumLayers = std::max(mNumLayers, id + 1);
        storeUnitName(id, value);
    } else if (std::strcmp(name, "movable") == 0) {
        mMovable = mMovable || strcasecmp(value, "YES") == 0;
    } else if (std::strcmp(name, "hideOnInit") == 0) {
        mHideOnInit = mHideOnInit || strcasecmp(value, "YES") == 0;
    } else if (std::strcmp(name, "allowSwapping") == 0) {
        if (strcasecmp(value, "NO") == 0)
            mAllowSwapping = false;
    }
}

KT_ViewControl* KT_View_Rack::clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* rack = dynamic_cast<KT_View_Rack*>(copy)) {
        rack->mUnitNames = mUnitNames;
        rack->mNumLayers = mNumLayers;
        rack->mMovable = mMovable;
        rack->mHideOnInit = mHideOnInit;
        rack->mAllowSwapping = mAllowSwapping;
        rack->mScrollMode = mScrollMode;
    }
    return copy;
}
