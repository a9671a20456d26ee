#include "KT_Editor/Controls/Designer/KT_View_ControlLink.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Values/KT_View_Knob.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr KT_SlotName kLinkGraphicSlots[] = { "ControlLinkBackground", "ControlLinkActiveState" };
constexpr int32_t kLinkDummyTypes[] = { kPortDiscrete };
constexpr KT_PortDefinition kLinkPorts[] = { { 0, "dummyParam", 1, kLinkDummyTypes } };
constexpr const char* kLinkRasterSection = "All";
constexpr const char* kLinkRasterKey = "MouseWheel Raster";
constexpr const char* kLinkPropertyNames[KT_View_ControlLink::kLinks]
    = { "linkedControl1", "linkedControl2" };
constexpr const char* kLinkMenuNames[KT_View_ControlLink::kLinks]
    = { "Linked Control 1", "Linked Control 2" };

// The editor's own look, where the skin gives no graphic: the panel palette and the knob's accent.
constexpr uint32_t kLinkBody = 0x262B32FFu;
constexpr uint32_t kLinkRings = 0xC0C6CFFFu;
constexpr uint32_t kLinkAccent = 0xE08A2CFFu;

int32_t linkCommand(int32_t argument, int32_t group)
{
    return KT_MenuCommand::pack(group, argument);
}

/** A knob or a slider: the controls whose first port the parameter menu offers. */
bool linkOffersFirstPort(const KT_ViewControl& control)
{
    if (dynamic_cast<const KT_View_Knob*>(&control) != nullptr)
        return true;
    const KT_ControlTypeInfo* type = control.getTypeName();
    return type != nullptr && std::strcmp(type->typeName, "Slider") == 0;
}

} // namespace

// ---- type record and making --------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_View_ControlLink, "ControlLink", 28.f, 28.f, 23, false, "ControlLink", true)

KT_View_ControlLink::KT_View_ControlLink(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 1, kLinkPorts, 0, nullptr, 0, nullptr, 2, kLinkGraphicSlots, true);
    KT_adoptControlType(*this);
    // A wheel run on the link is one gesture of the linked controls.
    mWantsWheelUndo = true;
}

int32_t KT_View_ControlLink::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t base = KT_ViewControl::getPropertyDescriptors(array);
    array[base] = KT_PropertyDescriptor::makeBool("isMidiLearnable", &mIsMidiLearnable, 1);
    return base + 1;
}

// ---- the links ---------------------------------------------------------------------------------

bool KT_View_ControlLink::isInOwnTree(const KT_ViewControl* control) const
{
    return isInSameTree(this, control);
}

bool KT_View_ControlLink::setLinkedControl(int32_t index, KT_ViewControl* control)
{
    if (index < 0 || index >= kLinks)
        return false;
    Link& link = mLinks[index];
    link = Link {};
    redrawSelf();
    if (control == nullptr)
        return true;
    if (control == this || dynamic_cast<KT_View_ControlLink*>(control) != nullptr) {
        // A link of a link hands every gesture round in a circle.
        KT_STD::debugPrint("%s: %s refused, %s is a control link", getName(),
            kLinkPropertyNames[index], control->getName());
        return false;
    }
    if (!isInOwnTree(control)) {
        KT_STD::debugPrint("%s: %s refused, %s is not in this editor", getName(),
            kLinkPropertyNames[index], control->getName());
        return false;
    }
    link.control = control;
    link.objectId = control->getObjectId();
    link.checkedAt = KT_Tree::structureGeneration();
    return true;
}

KT_ViewControl* KT_View_ControlLink::getLinkedControl(int32_t index) const
{
    if (index < 0 || index >= kLinks)
        return nullptr;
    Link& link = mLinks[index];
    if (link.control == nullptr)
        return nullptr;
    const uint64_t generation = KT_Tree::structureGeneration();
    if (link.checkedAt != generation) {
        // Trees changed shape since the last look: the control may have been deleted or
        // unlinked. Only a control found in the tree is looked at.
        if (!isInOwnTree(link.control) || link.control->getObjectId() != link.objectId) {
            KT_STD::debugPrint("%s: linked control %d is gone", getName(), int(index + 1));
            link = Link {};
            return nullptr;
        }
        link.checkedAt = generation;
    }
    return link.control->isDisposed() ? nullptr : link.control;
}

void KT_View_ControlLink::collectLinkedParameters(std::vector<const ParameterInfo*>& list) const
{
    const size_t first = list.size();
    for (int32_t i = 0; i < kLinks; ++i) {
        const KT_ViewControl* control = getLinkedControl(i);
        if (control == nullptr || !linkOffersFirstPort(*control))
            continue;
        if (const ParameterInfo* record = control->getParamInfo(0))
            list.push_back(record);
    }
    if (list.size() - first == 2
        && std::strncmp(
               list[first + 1]->longName, list[first]->longName, sizeof(list[first]->longName))
            < 0)
        std::swap(list[first], list[first + 1]);
}

// ---- gestures ----------------------------------------------------------------------------------

bool KT_View_ControlLink::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if (mForwarding)
        return false;
    mPressed = true;
    mActivity = kActivityTicks;
    mDownPoint = point;
    mDragPoint = point;
    mInvertFirst = (modifiers & kAlt) != 0;
    if ((modifiers & kContextClick) != 0) {
        // Declined: the view manager opens the parameter menu (`buildParameterMenu`).
        mMenuOpen = true;
        mPressed = false;
        redrawSelf();
        return false;
    }
    mMenuOpen = false;
    bool taken = false;
    mForwarding = true;
    for (int32_t i = 0; i < kLinks; ++i) {
        KT_ViewControl* control = getLinkedControl(i);
        mLinks[i].pressed = control != nullptr && control->handleMouseDown(point, modifiers);
        taken = taken || mLinks[i].pressed;
    }
    mForwarding = false;
    redrawSelf();
    if (!taken)
        mPressed = false;
    return taken;
}

void KT_View_ControlLink::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mMenuOpen || mForwarding)
        return;
    mActivity = kActivityTicks;
    mDragPoint = point;
    mForwarding = true;
    for (int32_t i = 0; i < kLinks; ++i) {
        KT_ViewControl* control = mLinks[i].pressed ? getLinkedControl(i) : nullptr;
        if (control == nullptr)
            continue;
        const KT_Point mirrored { 2.f * mDownPoint.x - point.x, 2.f * mDownPoint.y - point.y };
        control->handleMouseDrag(i == 0 && mInvertFirst ? mirrored : point, modifiers);
    }
    mForwarding = false;
    redrawSelf();
}

void KT_View_ControlLink::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (mForwarding)
        return;
    mouseDrag(point, modifiers);
    mMenuOpen = false;
    mPressed = false;
    mForwarding = true;
    for (int32_t i = 0; i < kLinks; ++i) {
        KT_ViewControl* control = mLinks[i].pressed ? getLinkedControl(i) : nullptr;
        mLinks[i].pressed = false;
        if (control == nullptr)
            continue;
        // The release goes where the drags went: a knob takes its last value from it.
        const KT_Point mirrored { 2.f * mDownPoint.x - point.x, 2.f * mDownPoint.y - point.y };
        control->handleMouseUp(i == 0 && mInvertFirst ? mirrored : point, modifiers);
    }
    mForwarding = false;
    redrawSelf();
}

void KT_View_ControlLink::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (mForwarding)
        return;
    mActivity = kActivityTicks;
    mForwarding = true;
    for (int32_t i = 0; i < kLinks; ++i)
        if (KT_ViewControl* control = getLinkedControl(i))
            control->mouseWheel(delta, modifiers);
    mForwarding = false;
    redrawSelf();
}

void KT_View_ControlLink::beginWheel()
{
    KT_ViewControl::beginWheel();
    for (int32_t i = 0; i < kLinks; ++i)
        if (KT_ViewControl* control = getLinkedControl(i))
            control->beginWheel();
}

void KT_View_ControlLink::endWheel()
{
    for (int32_t i = 0; i < kLinks; ++i)
        if (KT_ViewControl* control = getLinkedControl(i))
            control->endWheel();
    KT_ViewControl::endWheel();
}

void KT_View_ControlLink::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (mForwarding)
        return;
    mForwarding = true;
    for (int32_t i = 0; i < kLinks; ++i)
        if (KT_ViewControl* control = getLinkedControl(i))
            control->handleDoubleClick(point, modifiers);
    mForwarding = false;
    redrawSelf();
}

void KT_View_ControlLink::timer()
{
    if (mActivity >= 1 && --mActivity == 0)
        redrawSelf();
}

// ---- drawing -----------------------------------------------------------------------------------

void KT_View_ControlLink::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (!(r.w > 0.f) || !(r.h > 0.f))
        return;
    KT_Graphic* background = getSlotGraphic(kBackgroundGraphic);
    KT_Graphic* active = getSlotGraphic(kActiveGraphic);
    if (background != nullptr || active != nullptr) {
        if (background != nullptr)
            background->draw(&context, r, 1.f, 0.f, 1.f, nullptr, nullptr);
        if (active != nullptr && isActive())
            active->draw(&context, r, 1.f, 0.f, 1.f, nullptr, nullptr);
        return;
    }
    // The editor's own look: a dark disc with two chain rings, its rim lit while active.
    const float radius = std::min(r.w, r.h) * 0.5f - 0.5f;
    if (radius < 3.f)
        return;
    const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    context.setColour(kLinkBody);
    context.fillCircle(centre, radius);
    const float ring = radius * 0.32f;
    const float width = std::max(1.f, radius * 0.12f);
    context.setColour(kLinkRings);
    context.frameCircle({ centre.x - ring * 0.7f, centre.y }, ring, width);
    context.frameCircle({ centre.x + ring * 0.7f, centre.y }, ring, width);
    if (isActive()) {
        context.setColour(kLinkAccent);
        context.frameCircle(centre, radius - width * 0.5f, width);
    }
}

void KT_View_ControlLink::drawMidiLearnOverlay(KT_Context& context, const MidiLearnQuery& query)
{
    if (!mIsMidiLearnable)
        return;
    KT_ViewControl* first = getLinkedControl(0);
    KT_ViewControl* shown = first != nullptr ? first : getLinkedControl(1);
    if (shown != nullptr)
        shown->drawMidiLearnOverlay(context, query);
    else
        KT_ViewControl::drawMidiLearnOverlay(context, query);
}

// ---- menus -------------------------------------------------------------------------------------

void KT_View_ControlLink::buildParameterMenu(int32_t menu)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    std::vector<const ParameterInfo*> records;
    collectLinkedParameters(records);
    if (records.empty())
        return;
    // Only knobs are locked, so the item follows their parameters.
    bool lockable = false;
    bool locked = false;
    for (int32_t i = 0; i < kLinks; ++i) {
        const KT_ViewControl* control = getLinkedControl(i);
        const ParameterInfo* record = dynamic_cast<const KT_View_Knob*>(control) != nullptr
            ? control->getParamInfo(0)
            : nullptr;
        if (record == nullptr || !KT_ControlMenus::isLockable(*record))
            continue;
        lockable = true;
        locked = locked || (record->flags & KT_PF_Locked) != 0;
    }
    if (lockable)
        viewMan->addMenuItem(menu, kMenuCmdLock, locked ? "Locked" : "Lock", 0,
            kMenuCheckable | (locked ? uint32_t(kMenuChecked) : 0u), nullptr);
    const bool learnable = std::any_of(records.begin(), records.end(),
        [](const ParameterInfo* record) { return KT_ControlMenus::isMidiLearnable(*record); });
    if (learnable && !viewMan->hasMidiLearnPane()) {
        viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
        viewMan->addMenuItem(menu, kMenuCmdLearn, "MidiLearn", 0, 0, nullptr);
        viewMan->addMenuItem(menu, kMenuCmdUnlearn, "MidiUnLearn", 0, 0, nullptr);
    }
    viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
    const char* raster = viewMan->getPreferenceValue(kLinkRasterSection, kLinkRasterKey, 0);
    const bool rastered = raster != nullptr && std::strcmp(raster, "YES") == 0;
    viewMan->addMenuItem(menu, linkCommand(1, kMenuCmdWheelRaster), "MouseWheel is rastered", 0,
        kMenuCheckable | (rastered ? uint32_t(kMenuChecked) : 0u), nullptr);
}

bool KT_View_ControlLink::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    for (int32_t i = 0; i < kLinks; ++i) {
        mLinkMenu[i] = viewMan->addSubMenu(0, kLinkMenuNames[i], 0, false);
        // Knobs and sliders add themselves; the current one ticked.
        sendMessage(
            kObjControl, kMsgListLinkable, mLinkMenu[i], static_cast<void*>(getLinkedControl(i)));
    }
    return show ? viewMan->showMenu(0) : true;
}

void KT_View_ControlLink::lockLinkedKnobs(bool lock)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr)
        return;
    bool recorded = false;
    for (int32_t i = 0; i < kLinks; ++i) {
        KT_ViewControl* control = getLinkedControl(i);
        const ParameterInfo* record
            = dynamic_cast<KT_View_Knob*>(control) != nullptr ? control->getParamInfo(0) : nullptr;
        if (record == nullptr || !KT_ControlMenus::isLockable(*record))
            continue;
        // One undo step for the lock of both, as alt+u takes any change back.
        if (viewMan != nullptr) {
            viewMan->addUndoObject(
                std::make_unique<KT_ViewControl_LockUndo>("lock", vi, control, 1));
            recorded = true;
        }
        vi->lockParameter(vi->getParameterInfo(record->ParamID, false), lock ? 1 : 0);
        control->redrawSelf();
    }
    if (recorded)
        viewMan->commitUndo();
}

void KT_View_ControlLink::learnLinked(bool learn)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    std::vector<const ParameterInfo*> records;
    collectLinkedParameters(records);
    int32_t count = 0;
    for (const ParameterInfo* record : records) {
        if (!KT_ControlMenus::isMidiLearnable(*record))
            continue;
        // Both learn the same controller: the first starts the learn, the others join it.
        if (!learn)
            viewMan->midiUnlearn(record->ParamID);
        else if (count == 0)
            viewMan->startMidiLearn(record->ParamID);
        else if (count < KT_ViewMan::kMidiLearnGroupSize)
            viewMan->addMidiLearn(record->ParamID);
        ++count;
    }
}

bool KT_View_ControlLink::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t group = KT_MenuCommand(item->command).group();
    const int32_t argument = KT_MenuCommand(item->command).code();
    if (menuId == KT_ViewMan::kMenuOwn) {
        if (group == kMenuCmdLock) {
            lockLinkedKnobs((item->flags & kMenuChecked) == 0);
            redrawSelf();
            return true;
        }
        if (group == kMenuCmdLearn || group == kMenuCmdUnlearn) {
            learnLinked(group == kMenuCmdLearn);
            redrawSelf();
            return true;
        }
    } else if (menuId == KT_ViewMan::kMenuEdit && group == kControlItemGroup
        && (item->flags & kMenuSubMenu) == 0) {
        for (int32_t i = 0; i < kLinks; ++i) {
            if (mLinkMenu[i] == 0 || argument != mLinkMenu[i])
                continue;
            // The items were made by live controls of this menu, shown before anything can go.
            auto* control = reinterpret_cast<KT_ViewControl*>(intptr_t(item->data));
            if (setLinkedControl(i, control) && control != nullptr)
                KT_STD::debugPrint("linked control %d: %s", int(i + 1), control->getName());
            redrawSelf();
            return true;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- MIDI learn --------------------------------------------------------------------------------

void KT_View_ControlLink::collectLearnableParameters(std::vector<const ParameterInfo*>& list) const
{
    for (int32_t i = 0; i < kLinks; ++i)
        if (const KT_ViewControl* control = getLinkedControl(i))
            control->collectLearnableParameters(list);
}

// ---- script lines ------------------------------------------------------------------------------

void KT_View_ControlLink::appendPropertyLines(std::string& out)
{
    // The switch has a line of its own below; the generic writer leaves it out.
    const bool learnable = mIsMidiLearnable;
    mIsMidiLearnable = true;
    KT_ViewControl::appendPropertyLines(out);
    mIsMidiLearnable = learnable;
    for (int32_t i = 0; i < kLinks; ++i)
        if (const KT_ViewControl* control = getLinkedControl(i))
            KT_appendPropertyLine(out, getName(), kLinkPropertyNames[i], 1, control->getName());
    if (!mIsMidiLearnable)
        KT_appendPropertyLine(out, getName(), "isMidiLearnable", 1, "no");
}

void KT_View_ControlLink::setProperty(const char* name, int32_t id, const char* value)
{
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "isMidiLearnable") == 0) {
        // "no" turns it off; "YES" (an edit of the switch) back on; anything else leaves it.
        if (strcasecmp(value, "no") == 0)
            mIsMidiLearnable = false;
        else if (std::strcmp(value, "YES") == 0)
            mIsMidiLearnable = true;
        return;
    }
    for (int32_t i = 0; i < kLinks; ++i) {
        if (std::strcmp(name, kLinkPropertyNames[i]) != 0)
            continue;
        KT_ViewMan* viewMan = editorViewMan();
        KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
        // Name lookups need three characters or more.
        KT_ViewControl* control
            = root != nullptr && std::strlen(value) >= 3 ? findControlByName(root, value) : nullptr;
        if (control == nullptr) {
            setLinkedControl(i, nullptr);
            std::printf("WOOOPS... %s wants %s %s, but it doesn't exist...\n", getName(),
                kLinkPropertyNames[i], value);
        } else {
            setLinkedControl(i, control);
        }
    }
    KT_ViewControl::setProperty(name, id, value);
}
