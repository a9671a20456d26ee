// A control's colour and graphic slots, the messages it answers, and cloning. Its listener links
// and prototype are `KT_ControlLinks`'s. The lines it writes and reads are `KT_ControlScript`'s.

#include "KT_Editor/Control/KT_ViewControl.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_ControlScript.h"

#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kEveryLayer = 0xFFFFFFFFu;
/** Slot and listener counts are bytes. */
constexpr int32_t kMaxSlots = 255;
/** Clone modes up to this add the mode to the parameter index; above, the next module. */
constexpr int32_t kCloneOffsetModes = 16;

/** The direct children that are controls, in order. */
std::vector<KT_ViewControl*> childControls(KT_Tree* parent)
{
    std::vector<KT_ViewControl*> children;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* child = dynamic_cast<KT_ViewControl*>(node))
            children.push_back(child);
    return children;
}

/** Copies every descriptor value of `from` into the descriptor of the same place, name and type
 *  of `to` (four-byte numbers, texts within the smaller capacity, one-byte bools). */
void copyPropertyValues(KT_ViewControl& from, KT_ViewControl& to)
{
    auto source = std::make_unique<KT_PropertyDescriptor[]>(kMaxPropertyDescriptors);
    auto target = std::make_unique<KT_PropertyDescriptor[]>(kMaxPropertyDescriptors);
    const int32_t count
        = std::clamp(from.getPropertyDescriptors(source.get()), 0, kMaxPropertyDescriptors);
    const int32_t targetCount
        = std::clamp(to.getPropertyDescriptors(target.get()), 0, kMaxPropertyDescriptors);
    for (int32_t i = 0; i < count && i < targetCount; ++i) {
        const KT_PropertyDescriptor& s = source[size_t(i)];
        const KT_PropertyDescriptor& t = target[size_t(i)];
        if (s.type != t.type || s.value == nullptr || t.value == nullptr
            || std::strcmp(s.name, t.name) != 0)
            continue;
        switch (s.type) {
        case kPropFloat:
        case kPropInt:
            std::memcpy(t.value, s.value, 4);
            break;
        case kPropText:
            if (t.textCapacity > 0) {
                const size_t room = size_t(t.textCapacity) - 1;
                const size_t length = s.textCapacity > 0
                    ? strnlen(static_cast<const char*>(s.value), size_t(s.textCapacity))
                    : 0;
                char* text = static_cast<char*>(t.value);
                std::memcpy(text, s.value, std::min(length, room));
                text[std::min(length, room)] = '\0';
            }
            break;
        case kPropBool:
            std::memcpy(t.value, s.value, 1);
            break;
        default:
            break;
        }
    }
}

} // namespace

// ---- slots
// ---------------------------------------------------------------------------------------

void KT_ViewControl::setupSlots(int32_t objectFlags, int32_t numPorts,
    const KT_PortDefinition* ports, int32_t numListenerPorts,
    const KT_PortDefinition* listenerPorts, int32_t numColourSlots,
    const KT_SlotName* colourSlotNames, int32_t numGraphicSlots,
    const KT_SlotName* graphicSlotNames, bool wantsTimer)
{
    setupSlots(objectFlags, numPorts, ports, wantsTimer);
    KT_ControlLinks links(*this);
    for (int32_t i = 0; i < links.getNumListenerPorts(); ++i)
        links.setListener(i, nullptr);
    const int32_t listeners
        = listenerPorts != nullptr ? std::clamp(numListenerPorts, 0, kMaxSlots) : 0;
    mListenerPorts = listenerPorts;
    mListenerLinks.assign(size_t(listeners), nullptr);

    const int32_t colours
        = colourSlotNames != nullptr ? std::clamp(numColourSlots, 0, kMaxSlots) : 0;
    mColourSlotNames = colourSlotNames;
    mColours.assign(size_t(colours), nullptr);
    if (mViewMan != nullptr) {
        for (int32_t n = 0; n < colours; ++n) {
            std::string name = "default";
            name.append(colourSlotNames[n], strnlen(colourSlotNames[n], sizeof(KT_SlotName)));
            mColours[size_t(n)] = mViewMan->findColour(name.c_str());
        }
    }
    // Default graphics come with the skin-editing features; without them the slots start empty.
    const int32_t graphics
        = graphicSlotNames != nullptr ? std::clamp(numGraphicSlots, 0, kMaxSlots) : 0;
    mGraphicSlotNames = graphicSlotNames;
    mGraphics.assign(size_t(graphics), nullptr);
}

void KT_ViewControl::setName(const char* name)
{
    if (KT_acceptScriptName(name, "KT_ViewControl"))
        KT_GuiObject::setName(name);
}

const char* KT_ViewControl::getColourSlotName(int32_t n) const
{
    return n >= 0 && n < getNumColourSlots() ? mColourSlotNames[n] : nullptr;
}

KT_NamedColour* KT_ViewControl::getSlotColour(int32_t n) const
{
    return n >= 0 && n < getNumColourSlots() ? mColours[size_t(n)] : nullptr;
}

void KT_ViewControl::setColour(KT_NamedColour* colour, int32_t n)
{
    if (n < 0 || n >= getNumColourSlots()) {
        KT_STD::debugPrint("Error! Index out of bounds in KT_ViewControl::setColour(colour*, "
                           "index). Call will be ignored. Still, please fix this!");
        return;
    }
    mColours[size_t(n)] = colour;
    redrawSelf();
}

const char* KT_ViewControl::getGraphicSlotName(int32_t n) const
{
    return n >= 0 && n < getNumGraphicSlots() ? mGraphicSlotNames[n] : nullptr;
}

KT_Graphic* KT_ViewControl::getSlotGraphic(int32_t n) const
{
    return n >= 0 && n < getNumGraphicSlots() ? mGraphics[size_t(n)] : nullptr;
}

void KT_ViewControl::setGraphic(KT_Graphic* graphic, int32_t n)
{
    if (n < 0 || n >= getNumGraphicSlots()) {
        KT_STD::debugPrint("Error! Index out of bounds in KT_ViewControl::setGraphic(graphic*, "
                           "index) of %s: %d",
            getName(), n);
        return;
    }
    if (graphic != nullptr)
        graphic->use();
    mGraphics[size_t(n)] = graphic;
    redrawSelf();
}

void KT_ViewControl::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    const bool writing = isInEditMode() && (mControlFlags & kCtlDisposed) == 0;
    if (code == kMsgControlGone) {
        if (const auto* gone = dynamic_cast<const KT_ViewControl*>(sender))
            KT_ControlLinks(*this).letGoOf(*gone);
    } else if (code == kMsgWriteControlLines && writing) {
        KT_ControlScript(*this).writeControlLines(static_cast<FILE*>(pointer));
    } else if (code == kMsgWriteProperties && writing) {
        KT_ControlScript(*this).outputProperties(static_cast<FILE*>(pointer));
    } else if (code == kMsgPrototypeResized && pointer != nullptr) {
        KT_ControlEditing(*this).followPrototypeResize(
            dynamic_cast<KT_ViewControl*>(sender), static_cast<const float*>(pointer));
    } else {
        KT_ControlMenus(*this).answerMenuMessage(sender, code, argument, pointer);
    }
    KT_GuiObject::receiveMessage(sender, code, argument, pointer);
}

// ---- cloning
// -------------------------------------------------------------------------------------

KT_ViewControl* KT_ViewControl::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ASSERT_AT(mCreator != nullptr, "KT_ViewControl", 3176, "creator != NULL");
    // What is cloned is taken now: the copy may land among the children or the siblings.
    const std::vector<KT_ViewControl*> children = childControls(this);
    std::vector<KT_ViewControl*> laterSiblings;
    if (siblingsToo) {
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                laterSiblings.push_back(sibling);
    }
    const auto labelAt = std::find(children.begin(), children.end(), mLabel);
    KT_ViewControl* parent = newParent != nullptr ? newParent : getParentControl();

    const KT_Rect rect { getRelativeX() + dx, getRelativeY() + dy, mBounds.w, mBounds.h };
    KT_ViewControl* copy = mCreator(mViewMan, rect);
    if (copy == nullptr)
        return nullptr;
    copy->setLayerVisible(mVisible, kEveryLayer, true);
    for (int32_t n = 0; n < std::min(getNumColourSlots(), copy->getNumColourSlots()); ++n)
        copy->mColours[size_t(n)] = mColours[size_t(n)];
    for (int32_t n = 0; n < std::min(getNumGraphicSlots(), copy->getNumGraphicSlots()); ++n) {
        if (mGraphics[size_t(n)] != nullptr)
            mGraphics[size_t(n)]->use();
        copy->mGraphics[size_t(n)] = mGraphics[size_t(n)];
    }
    if (parent != nullptr)
        parent->addChildControl(copy, mLayerMask, true);
    else
        copy->mLayerMask = mLayerMask;
    copy->mControlFlags = mControlFlags;
    KT_ControlLinks(*copy).setPrototype(this);
    mControlFlags &= ~uint32_t(kCtlSelected);
    copyPropertyValues(*this, *copy);
    // What the property interface does not hold yet: a label's text, the drawing priority and
    // the view interface a control without view manager binds through.
    copy->mText = mText;
    copy->mPriority = mPriority;
    copy->mViewInterface = mViewInterface;

    KT_View_Interface* vi = viewInterface();
    const bool keep = mViewMan != nullptr && mViewMan->getCloneKeepsParameters();
    const int32_t mode = mViewMan != nullptr ? mViewMan->getCloneMode() : 0;
    for (int32_t i = 0; i < std::min(getNumPorts(), copy->getNumPorts()) && vi != nullptr; ++i) {
        const KT_ParameterPort* port = getPort(i);
        const ParameterInfo* record = port->isBound() ? getParamInfo(i) : nullptr;
        if (record == nullptr || (!keep && mode == 0))
            continue;
        const ParameterInfo* target = nullptr;
        if (keep)
            target = record;
        else if (mode <= kCloneOffsetModes)
            target = vi->getParameterInfo(*port->parameter + mode, false);
        else if (const KT_ObjectInfoRow* next = vi->getModuleInfo(record->moduleID + 1))
            target = vi->findParameter(next->shortName, record->shortName);
        if (target == nullptr)
            continue;
        copy->getPort(i)->valueToString = port->valueToString;
        copy->connectParameterPort(i, target);
    }

    if (!children.empty()) {
        const size_t before = childControls(copy).size();
        if (children.front()->clone(false, copy, 0.f, 0.f) == nullptr) {
            std::printf("ERROR: couldn't clone child of %s\n", getName());
        } else {
            for (size_t c = 1; c < children.size(); ++c)
                children[c]->clone(false, copy, 0.f, 0.f);
            const std::vector<KT_ViewControl*> copied = childControls(copy);
            const size_t label = before + size_t(labelAt - children.begin());
            if (labelAt != children.end() && label < copied.size())
                copy->mLabel = copied[label];
        }
    }
    setupFont(copy);
    for (KT_ViewControl* sibling : laterSiblings) {
        KT_ViewControl* siblingCopy = sibling->clone(false, parent, 0.f, 0.f);
        // Without a parent the copies stay together: whoever owns the first owns them all.
        if (siblingCopy != nullptr && parent == nullptr)
            copy->appendSibling(siblingCopy);
    }
    return copy;
}
