#include "KT_Editor/Controls/Text/KT_View_EditField.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ParameterPort.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr KT_SlotName kEditFieldColourSlots[] = { "Background", "Border", "Text", "HiLite" };
/** Parameters hidden from menus carry this flag. */
constexpr int32_t kEditFieldHiddenFromMenus = 1 << 28;
/** A drag of this many pixels up adds 1. */
constexpr float kEditFieldDragStep = 5.f;

int32_t editFieldCommand(int32_t argument, int32_t command)
{
    return argument * 65536 + command;
}

/** Copies at most `size` - 1 bytes of the text, cut on a character boundary. */
void editFieldCopy(char* out, size_t size, const char* text)
{
    const size_t length = text != nullptr ? strnlen(text, size) : 0;
    size_t n = std::min(length, size - 1);
    if (n < length)
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
            --n;
    if (n > 0)
        std::memcpy(out, text, n);
    out[n] = '\0';
}

/** The number of names in a list ended by an empty name (at most `most`). */
int32_t editFieldNameCount(const KT_ChoiceName* names, int32_t most)
{
    int32_t n = 0;
    while (names != nullptr && n < most && names[n][0] != '\0')
        ++n;
    return n;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_EditMenus, "EditMenus", 64.f, 12.f, 17, false, "EditMenu", true)

KT_View_EditMenus::KT_View_EditMenus(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 4, kEditFieldColourSlots, 0, nullptr, true);
    KT_adoptControlType(*this);
}

KT_View_Interface* KT_View_EditMenus::fieldViewInterface() const
{
    if (KT_View_Interface* vi = viewInterface())
        return vi;
    KT_ViewMan* viewMan = editorViewMan();
    return viewMan != nullptr ? viewMan->getViewInterface() : nullptr;
}

// ---- bindings -----------------------------------------------------------------------------------

void KT_View_EditMenus::bindTo(KT_ViewControl* target, int32_t kind)
{
    mTarget = target;
    mKind = kind;
    mWatched = nullptr;
    redrawSelf();
}

void KT_View_EditMenus::bindNumber(KT_ViewControl* target, const char* label, int32_t* value,
    const KT_ChoiceName* names, int32_t min, int32_t max)
{
    bindTo(target, kKindNumber);
    mIntTarget = value;
    if (value != nullptr)
        mValue = *value;
    mMin = min;
    mMax = std::max(min, max);
    // A names list shorter than the range is not read past its end.
    mValueNames = editFieldNameCount(names, mMax - mMin + 1) == mMax - mMin + 1 ? names : nullptr;
    if (names != nullptr && mValueNames == nullptr)
        KT_STD::debugPrint("%s: fewer names than values, shown as numbers", getName());
    if (label != nullptr)
        KT_ControlLabel(*this).setLabelText(label);
}

void KT_View_EditMenus::bindColourSlot(KT_ViewControl* target, int32_t slot)
{
    bindTo(target, kKindColourSlot);
    mItemIndex = slot;
    KT_ControlLabel(*this).setLabelText(target == nullptr     ? "no colour object"
            : slot < 0 || slot >= target->getNumColourSlots() ? "n/a"
                                                              : target->getColourSlotName(slot));
    refreshText();
}

void KT_View_EditMenus::bindGraphicSlot(KT_ViewControl* target, int32_t slot)
{
    bindTo(target, kKindGraphicSlot);
    mItemIndex = slot;
    KT_ControlLabel(*this).setLabelText(target == nullptr      ? "no graphic object"
            : slot < 0 || slot >= target->getNumGraphicSlots() ? "n/a"
                                                               : target->getGraphicSlotName(slot));
    refreshText();
}

void KT_View_EditMenus::bindPort(KT_ViewControl* target, int32_t port)
{
    bindTo(target, kKindPort);
    mItemIndex = port;
    const KT_ParameterPort* p = target != nullptr ? target->getPort(port) : nullptr;
    KT_ControlLabel(*this).setLabelText(target == nullptr ? "no parameters"
            : p == nullptr                                ? "n/a"
            : p->definition != nullptr                    ? p->definition->name
                                                          : "");
    refreshText();
}

void KT_View_EditMenus::bindLayer(KT_ViewControl* target, int32_t layer)
{
    bindTo(target, kKindLayer);
    mItemIndex = layer;
}

void KT_View_EditMenus::bindText(
    KT_ViewControl* target, char* text, int32_t capacity, const char* label)
{
    bindTo(target, kKindText);
    mTextSource = text;
    mTextCapacity = std::max<int32_t>(capacity, 0);
    if (label != nullptr)
        KT_ControlLabel(*this).setLabelText(label);
    refreshText();
}

void KT_View_EditMenus::bindColourChannel(
    KT_ViewControl* target, KT_Colour* colour, int32_t channel)
{
    bindTo(target, kKindChannel);
    mColour = colour;
    mChannel = channel >= 1 && channel <= 4 ? channel : 0;
    mMin = 0;
    mMax = 255;
    mValueNames = nullptr;
    static const char* const kTextColours[]
        = { "trans red", "trans green", "trans blue", "trans black", "trans white" };
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && getNumColourSlots() > 2)
        setColour(viewMan->findColour(kTextColours[mChannel]), 2);
    mValue = int32_t(std::trunc(channelValue() * 255.f + 0.5f));
}

void KT_View_EditMenus::bindProperty(
    KT_ViewControl* target, const KT_PropertyDescriptor& descriptor)
{
    mDescriptor = descriptor;
    if (descriptor.type == kPropInt) {
        bindNumber(target, descriptor.name, static_cast<int32_t*>(descriptor.value),
            descriptor.choices, int32_t(descriptor.min), int32_t(descriptor.max));
        return;
    }
    if (descriptor.type == kPropText) {
        bindText(
            target, static_cast<char*>(descriptor.value), descriptor.textCapacity, descriptor.name);
        return;
    }
    bindTo(target, kKindProperty);
    KT_ControlLabel(*this).setLabelText(descriptor.name);
    mValueNames = descriptor.choices;
    mMin = int32_t(descriptor.min);
    mMax = int32_t(descriptor.max);
}

// ---- values -------------------------------------------------------------------------------------

float KT_View_EditMenus::channelValue() const
{
    if (mColour == nullptr)
        return 0.f;
    switch (mChannel) {
    case 1:
        return mColour->getGreen();
    case 2:
        return mColour->getBlue();
    case 3:
        return mColour->getAlpha();
    case 4:
        return mColour->getLocation();
    default:
        return mColour->getRed();
    }
}

void KT_View_EditMenus::setChannelValue(float value)
{
    if (mColour == nullptr)
        return;
    float r = mColour->getRed(), g = mColour->getGreen(), b = mColour->getBlue(),
          a = mColour->getAlpha();
    switch (mChannel) {
    case 1:
        g = value;
        break;
    case 2:
        b = value;
        break;
    case 3:
        a = value;
        break;
    case 4:
        mColour->setLocation(value);
        return;
    default:
        r = value;
        break;
    }
    mColour->setRGBA(r, g, b, a);
}

float* KT_View_EditMenus::propertyFloat() const
{
    return mKind == kKindProperty && mDescriptor.type == kPropFloat
        ? static_cast<float*>(mDescriptor.value)
        : nullptr;
}

const void* KT_View_EditMenus::watchedNow() const
{
    if (mTarget == nullptr)
        return nullptr;
    switch (mKind) {
    case kKindColourSlot:
        return mTarget->getSlotColour(mItemIndex);
    case kKindGraphicSlot:
        return mTarget->getSlotGraphic(mItemIndex);
    case kKindPort: {
        const KT_ParameterPort* port = mTarget->getPort(mItemIndex);
        return port != nullptr && port->isBound() ? port->parameter : nullptr;
    }
    default:
        return nullptr;
    }
}

void KT_View_EditMenus::refreshText()
{
    mShownText[0] = '\0';
    switch (mKind) {
    case kKindColourSlot:
        if (const KT_NamedColour* colour
            = mTarget != nullptr ? mTarget->getSlotColour(mItemIndex) : nullptr)
            editFieldCopy(mShownText, sizeof mShownText, colour->getName());
        break;
    case kKindGraphicSlot:
        if (const KT_Graphic* graphic
            = mTarget != nullptr ? mTarget->getSlotGraphic(mItemIndex) : nullptr)
            editFieldCopy(mShownText, sizeof mShownText, graphic->getName());
        break;
    case kKindPort: {
        const KT_ParameterPort* port = mTarget != nullptr ? mTarget->getPort(mItemIndex) : nullptr;
        KT_View_Interface* vi = mTarget != nullptr ? fieldViewInterface() : nullptr;
        if (port == nullptr || !port->isBound() || vi == nullptr)
            break;
        const ParameterInfo* record = vi->getParameterInfo(*port->parameter, false);
        if (record == nullptr)
            break;
        const KT_ObjectInfoRow* module = vi->getModuleInfo(record->moduleID);
        const std::string shown
            = std::string(module != nullptr ? module->displayName : "") + ": " + record->longName;
        editFieldCopy(mShownText, sizeof mShownText, shown.c_str());
        break;
    }
    case kKindText:
        if (mTextSource != nullptr && mTextCapacity > 0)
            editFieldCopy(mShownText, sizeof mShownText,
                std::string(mTextSource, strnlen(mTextSource, size_t(mTextCapacity))).c_str());
        break;
    default:
        break;
    }
}

void KT_View_EditMenus::applyValue()
{
    switch (mKind) {
    case kKindNumber:
        mValue = std::clamp(mValue, mMin, mMax);
        if (mIntTarget != nullptr && *mIntTarget != mValue) {
            *mIntTarget = mValue;
            redrawSelf();
        }
        if (mTarget != nullptr)
            mTarget->redrawSelf();
        break;
    case kKindChannel:
        mValue = std::clamp(mValue, 0, 255);
        if (mColour != nullptr && float(mValue) / 255.f != channelValue()) {
            setChannelValue(float(mValue) / 255.f);
            redrawSelf();
        }
        if (mTarget != nullptr)
            mTarget->mouseWheel(0, 0);
        break;
    case kKindProperty:
        if (mTarget != nullptr)
            mTarget->redrawSelf();
        break;
    default:
        break;
    }
    if (mTarget != nullptr)
        mTarget->receiveMessage(this, kMsgEdited, 0, nullptr);
    redrawSelf();
}

std::string KT_View_EditMenus::displayText() const
{
    char text[80] {};
    switch (mKind) {
    case kKindChannel:
        return {};
    case kKindNumber:
        if (mValueNames != nullptr && mValue >= mMin && mValue <= mMax)
            return mValueNames[mValue - mMin];
        std::snprintf(text, sizeof text, "%d", int(mValue));
        return text;
    case kKindColourSlot:
    case kKindGraphicSlot:
    case kKindPort:
    case kKindText:
        return mShownText;
    case kKindLayer: {
        const auto* pane = dynamic_cast<const KT_View_Pane*>(mTarget);
        const char* name = pane != nullptr ? pane->getLayerName(mItemIndex) : nullptr;
        if (name == nullptr) {
            KT_STD::debugPrint("eeek, layername is NULL");
            return {};
        }
        if (pane->getCurrentLayer() == mItemIndex) {
            std::snprintf(text, sizeof text, "* %s", name);
            return text;
        }
        return name;
    }
    case kKindProperty:
        if (mDescriptor.type == kPropBool && mDescriptor.value != nullptr)
            return *static_cast<const bool*>(mDescriptor.value) ? "YES" : "NO";
        if (const float* value = propertyFloat()) {
            std::snprintf(
                text, sizeof text, mDescriptor.step < 0.01f ? "%.4f" : "%.2f", double(*value));
            return text;
        }
        return {};
    default:
        return {};
    }
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_EditMenus::draw(KT_Context& context)
{
    const KT_Rect& r = getBounds();
    context.setFontSize(mFontSize);
    if (KT_NamedColour* background = getSlotColour(0)) {
        context.setPaint(background);
        context.fillRect(r);
    }
    if (KT_NamedColour* border = getSlotColour(1)) {
        context.setPaint(border);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    }
    if (KT_NamedColour* text = getSlotColour(2))
        context.setPaint(text);
    else
        context.setColour(0x000000FFu);
    if (mKind == kKindChannel) {
        // The field's own value: what a drag or the wheel set, before the colour rounds it.
        const float f = mMax != 0 ? std::clamp(float(mValue) / float(mMax), 0.f, 1.f) : 0.f;
        context.fillRect({ r.x + 1.f, r.y + 1.f, (r.w - 2.f) * f, r.h - 2.f });
        return;
    }
    const std::string text = displayText();
    if (text.empty())
        return;
    context.drawText(
        text.c_str(), { r.x, r.y + mTextOffset, r.w, r.h }, mAlignment, mVerticalAlignment);
}

// ---- the mouse ----------------------------------------------------------------------------------

bool KT_View_EditMenus::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    switch (mKind) {
    case kKindNumber:
    case kKindChannel:
        if (mMin == 0 && mMax == 1) {
            mValue = mValue != 0 ? 0 : 1;
            applyValue();
            return false;
        }
        if (mValueNames != nullptr && viewMan != nullptr) {
            viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
            const int32_t ticked = addNumberItems();
            return viewMan->showMenu(ticked);
        }
        mDragStart = point;
        if (mKind == kKindChannel)
            mouseDrag(point, modifiers);
        return true;
    case kKindColourSlot:
        return showColourMenu(point);
    case kKindGraphicSlot:
        return showGraphicMenu(point);
    case kKindPort:
        return showPortMenu(point);
    case kKindLayer:
        if (auto* pane = dynamic_cast<KT_View_Pane*>(mTarget))
            pane->selectLayer(mItemIndex);
        redrawSelf();
        return false;
    case kKindProperty:
        if (mDescriptor.type == kPropBool && mDescriptor.value != nullptr) {
            bool& value = *static_cast<bool*>(mDescriptor.value);
            value = !value;
            if (mTarget != nullptr)
                mTarget->propertyApplied(mDescriptor.name);
            applyValue();
        }
        return false;
    default:
        return false;
    }
}

int32_t KT_View_EditMenus::addNumberItems()
{
    KT_ViewMan* viewMan = editorViewMan();
    int32_t ticked = 0;
    if (viewMan == nullptr || mValueNames == nullptr)
        return 0;
    for (int32_t v = mMin; v <= mMax; ++v) {
        const bool current = v == mValue;
        const int32_t number = viewMan->addMenuItem(0, editFieldCommand(v - mMin, kCmdNumber),
            mValueNames[v - mMin], 0,
            kMenuCopiedText | kMenuCheckable | (current ? uint32_t(kMenuChecked) : 0u), nullptr);
        if (current)
            ticked = number;
    }
    return ticked;
}

bool KT_View_EditMenus::showColourMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || mTarget == nullptr || mItemIndex < 0
        || mItemIndex >= mTarget->getNumColourSlots())
        return false;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const int32_t command = editFieldCommand(mItemIndex, kCmdColour);
    viewMan->addMenuItem(0, command, "none", 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const KT_NamedColour* current = mTarget->getSlotColour(mItemIndex);
    int32_t visits = 0;
    for (KT_Tree* node = viewMan->findColour(nullptr); node != nullptr && visits < 4096;
         node = node->getNextSibling(), ++visits) {
        auto* colour = dynamic_cast<KT_NamedColour*>(node);
        if (colour == nullptr)
            continue;
        viewMan->addMenuItem(0, command, colour->getName(), 0,
            kMenuCopiedText | kMenuCheckable | (colour == current ? uint32_t(kMenuChecked) : 0u),
            colour);
    }
    const bool taken = viewMan->showMenu(0);
    timer();
    return taken;
}

bool KT_View_EditMenus::showGraphicMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || mTarget == nullptr || mItemIndex < 0
        || mItemIndex >= mTarget->getNumGraphicSlots())
        return false;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const int32_t command = editFieldCommand(mItemIndex, kCmdGraphic);
    viewMan->addMenuItem(0, command, "none", 0, 0, nullptr);
    viewMan->addGraphicsMenuItems(0, command);
    const bool taken = viewMan->showMenu(0);
    timer();
    return taken;
}

bool KT_View_EditMenus::showPortMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = fieldViewInterface();
    const KT_ParameterPort* port = mTarget != nullptr ? mTarget->getPort(mItemIndex) : nullptr;
    if (viewMan == nullptr || vi == nullptr || port == nullptr)
        return false;
    const int32_t modules = vi->getNumModules();
    if (port->isBound())
        if (const ParameterInfo* bound = vi->getParameterInfo(*port->parameter, false))
            mMenuModule = bound->moduleID;
    if (mMenuModule < 0 || mMenuModule >= modules)
        mMenuModule = 0;
    const KT_ObjectInfoRow* current = vi->getModuleInfo(mMenuModule);
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    char title[KT_MenuTable::kTextSize];
    std::snprintf(
        title, sizeof title, "Module: %s", current != nullptr ? current->displayName : "");
    const int32_t sub = viewMan->addSubMenu(0, title, 0, true);
    for (int32_t k = 0; k < modules; ++k) {
        const KT_ObjectInfoRow* module = vi->getModuleInfo(k);
        if (module == nullptr)
            continue;
        viewMan->addMenuItem(sub, editFieldCommand(k, kCmdModule), module->displayName, 0,
            kMenuCopiedText | kMenuCheckable | (k == mMenuModule ? uint32_t(kMenuChecked) : 0u),
            nullptr);
    }
    KT_STD::debugPrint("index %d", int(mItemIndex));
    if (port->definition == nullptr || port->definition->numTypes == 0) {
        KT_STD::debugPrint("menu error - ctrl port null");
    } else {
        const int32_t count = vi->getNumParameters(false);
        for (int32_t i = 0; i < count; ++i) {
            const ParameterInfo* record = vi->getParameterInfo(i, false);
            if (record == nullptr || (record->flags & kEditFieldHiddenFromMenus) != 0
                || record->moduleID != mMenuModule || !port->definition->acceptsType(record->type))
                continue;
            const bool bound = port->isBound() && *port->parameter == i;
            viewMan->addMenuItem(0, editFieldCommand(mItemIndex, kCmdParameter), record->longName,
                i, kMenuCopiedText | kMenuCheckable | (bound ? uint32_t(kMenuChecked) : 0u),
                nullptr);
        }
    }
    const bool taken = viewMan->showMenu(0);
    timer();
    return taken;
}

void KT_View_EditMenus::mouseDrag(const KT_Point& point, uint32_t)
{
    if (mKind == kKindNumber) {
        const int32_t n = int32_t((mDragStart.y - point.y) / kEditFieldDragStep);
        if (n != 0) {
            mDragStart = point;
            mValue += n;
            applyValue();
        }
    } else if (mKind == kKindChannel) {
        const KT_Rect& r = getBounds();
        if (r.w > 0.f) {
            mValue = int32_t((point.x - r.x) * 255.f / r.w);
            applyValue();
        }
    }
}

void KT_View_EditMenus::mouseWheel(int32_t delta, uint32_t)
{
    if (mKind == kKindNumber || mKind == kKindChannel) {
        mValue += delta;
        applyValue();
        return;
    }
    if (float* value = propertyFloat()) {
        *value = std::clamp(*value + float(delta) * mDescriptor.step, mDescriptor.min,
            std::max(mDescriptor.min, mDescriptor.max));
        if (mTarget != nullptr)
            mTarget->propertyApplied(mDescriptor.name);
        applyValue();
    }
}

void KT_View_EditMenus::mouseDoubleClick(const KT_Point&, uint32_t)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (mKind == kKindText && mTextSource != nullptr && viewMan != nullptr) {
        // The input holds at most what the view manager's buffer takes.
        const int32_t capacity = std::min<int32_t>(mTextCapacity, KT_ViewMan::kTextInputBufferSize);
        if (capacity > 0)
            viewMan->openTextInput(this, capacity, mTextSource, nullptr, false);
        return;
    }
    if (float* value = propertyFloat()) {
        *value = mDescriptor.defaultValue;
        if (mTarget != nullptr)
            mTarget->propertyApplied(mDescriptor.name);
        applyValue();
    }
}

void KT_View_EditMenus::timer()
{
    if (!isVisible())
        return;
    switch (mKind) {
    case kKindNumber:
        if (mIntTarget != nullptr && *mIntTarget != mValue) {
            mValue = *mIntTarget;
            redrawSelf();
        }
        break;
    case kKindColourSlot:
    case kKindGraphicSlot:
    case kKindPort: {
        const void* now = watchedNow();
        if (now != mWatched) {
            mWatched = now;
            refreshText();
            redrawSelf();
        }
        break;
    }
    case kKindText: {
        char text[sizeof mShownText] {};
        if (mTextSource != nullptr && mTextCapacity > 0)
            editFieldCopy(text, sizeof text,
                std::string(mTextSource, strnlen(mTextSource, size_t(mTextCapacity))).c_str());
        if (std::strcmp(text, mShownText) != 0) {
            refreshText();
            redrawSelf();
        }
        break;
    }
    default:
        break;
    }
}

// ---- menus --------------------------------------------------------------------------------------

bool KT_View_EditMenus::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t command = KT_MenuCommand(item->command).group();
    const int32_t argument = KT_MenuCommand(item->command).code();
    if (item->command == kCmdIterate && menuId == KT_ViewMan::kMenuEdit) {
        mIterate = !mIterate;
        return true;
    }
    if (menuId == KT_ViewMan::kMenuOwn) {
        switch (command) {
        case kCmdNumber:
            if (mKind != kKindNumber)
                return true;
            mValue = mMin + argument;
            applyValue();
            return true;
        case kCmdColour:
            // The chosen colour (none for "none") goes into the target's slot.
            if (mTarget != nullptr)
                mTarget->setColour(
                    static_cast<KT_NamedColour*>(const_cast<void*>(item->object)), argument);
            applyValue();
            timer();
            return true;
        case kCmdGraphic:
            if (mTarget != nullptr)
                mTarget->setGraphic(
                    static_cast<KT_Graphic*>(const_cast<void*>(item->object)), argument);
            applyValue();
            timer();
            return true;
        case kCmdModule:
            // The next port menu lists that module's parameters.
            mMenuModule = argument;
            return true;
        case kCmdParameter: {
            KT_View_Interface* vi = fieldViewInterface();
            const ParameterInfo* record
                = vi != nullptr ? vi->getParameterInfo(int32_t(item->data), false) : nullptr;
            if (mTarget != nullptr && record != nullptr)
                mTarget->connectParameterPort(argument, record);
            applyValue();
            timer();
            return true;
        }
        default:
            break;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

bool KT_View_EditMenus::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, kCmdIterate, "iterate", 0,
        kMenuCheckable | (mIterate ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

// ---- messages, copies and the script ------------------------------------------------------------

void KT_View_EditMenus::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_ViewMan::kMsgTextInputEnded) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr || !viewMan->isEditMode())
            refreshText();
        redrawSelf();
        return;
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_EditMenus::setupFont(KT_ViewControl* copy)
{
    auto* other = dynamic_cast<KT_View_EditMenus*>(copy);
    if (other == nullptr)
        return;
    other->mIterate = mIterate;
    other->mAlignment = mAlignment;
    other->mVerticalAlignment = mVerticalAlignment;
    other->mFontSize = mFontSize;
    other->mTextOffset = mTextOffset;
}

void KT_View_EditMenus::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (!mIterate)
        return;
    char line[160];
    std::snprintf(
        line, sizeof line, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'", getName());
    out += line;
}

void KT_View_EditMenus::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name != nullptr && std::strcmp(name, "iterate") == 0)
        mIterate = true;
}
