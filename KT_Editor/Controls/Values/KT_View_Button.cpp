#include "KT_Editor/Controls/Values/KT_View_Button.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr KT_SlotName kButtonColourSlots[]
    = { "Background", "Border", "Text", "BackgroundHilite", "TextHilite" };
constexpr KT_SlotName kButtonGraphicSlots[]
    = { "ButtonBackground", "ButtonForeGround", "ButtonONGraphic", "ButtonOFFGraphic" };
constexpr int32_t kButtonPortTypes[] = { kPortDiscrete, kPortContinuous };
constexpr KT_PortDefinition kButtonPorts[] = {
    { 0, "Button Value", 2, kButtonPortTypes },
    { 1, "Mirror Value", 2, kButtonPortTypes },
};

constexpr KT_SlotName kRadioGraphicSlots[] = { "RadioBackground", "RadioForeGround" };
constexpr KT_PortDefinition kRadioPorts[] = {
    { 0, "Radio 1", 2, kButtonPortTypes },
    { 1, "Radio 2", 2, kButtonPortTypes },
    { 2, "Radio 3", 2, kButtonPortTypes },
    { 3, "Radio 4", 2, kButtonPortTypes },
    { 4, "Radio 5", 2, kButtonPortTypes },
    { 5, "Radio 6", 2, kButtonPortTypes },
    { 6, "Radio 7", 2, kButtonPortTypes },
    { 7, "Radio 8", 2, kButtonPortTypes },
};

// The editor's own look for switches a skin gives no colours or graphics (the panes' palette).
constexpr uint32_t kButtonStandInFill = 0x1B1F25FFu;
constexpr uint32_t kButtonStandInFrame = 0x56606EFFu;
constexpr uint32_t kButtonStandInOn = 0xE0A030FFu;
constexpr uint32_t kButtonStandInText = 0xC0C0C0FFu;
constexpr uint32_t kButtonStandInTextOn = 0x1B1F25FFu;

bool buttonHasLook(const KT_ViewControl& control)
{
    for (int32_t i = 0; i < control.getNumColourSlots(); ++i)
        if (control.getSlotColour(i) != nullptr)
            return true;
    for (int32_t i = 0; i < control.getNumGraphicSlots(); ++i)
        if (control.getSlotGraphic(i) != nullptr)
            return true;
    return false;
}

/** Whether the skin gives an on/off button a body: a graphic, or a colour other than the two
 *  text colours. Text colours alone (a skin whose pictures are missing) keep the editor's own
 *  body, with the text in the skin's colours. */
bool buttonHasBody(const KT_ViewControl& control)
{
    for (int32_t i = 0; i < control.getNumColourSlots(); ++i)
        if (i != KT_View_Button::kText && i != KT_View_Button::kTextHilite
            && control.getSlotColour(i) != nullptr)
            return true;
    for (int32_t i = 0; i < control.getNumGraphicSlots(); ++i)
        if (control.getSlotGraphic(i) != nullptr)
            return true;
    return false;
}

/** A rectangle's outline inset by half a unit, one unit wide. */
void buttonFrame(KT_Context& context, const KT_Rect& r)
{
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
}

/** The whole part of a float as an unsigned bit pattern (0 below 0, the top at 2^32 - 1). */
uint32_t radioWholeBits(float value)
{
    if (!(value > 0.f))
        return 0;
    if (value >= 4294967295.f)
        return 0xFFFFFFFFu;
    return uint32_t(value);
}

} // namespace

// ---- button: type record and making ---------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Button, "Button On-Off", 26.f, 12.f, 23, false, "Button", true)

bool KT_View_Button::isWebAddress(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* scheme : { "http://", "https://" }) {
        const size_t length = std::strlen(scheme);
        if (strncasecmp(name, scheme, length) == 0 && name[length] != '\0')
            return true;
    }
    return false;
}

KT_View_Button::KT_View_Button(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 2, kButtonPorts, 0, nullptr, 5, kButtonColourSlots, 4, kButtonGraphicSlots, false);
    KT_adoptControlType(*this);
    KT_copyBounded(mOffText.data(), mOffText.size(), "Off");
    KT_copyBounded(mOnText.data(), mOnText.size(), "On");
}

KT_View_Button::~KT_View_Button()
{
    // The actions belong to their providers.
    clearActions();
    if (isTimerEnabled())
        enableTimer(false);
}

// ---- button: value ---------------------------------------------------------------------------

bool KT_View_Button::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == 0 && record != nullptr) {
        mMinValue = record->minValue;
        mMaxValue = record->maxValue;
        mDefaultValue = record->defaultValue;
        const KT_ParameterPort* port = getPort(0);
        const KT_ValueToStringObject* formatter = port != nullptr ? port->valueToString : nullptr;
        if (formatter == nullptr || std::strcmp(formatter->getName(), "generic") == 0)
            rebuildValueTexts(*record);
    }
    const bool connected = KT_ViewControl::connectParameterPort(index, record);
    if (index == 1 && record != nullptr) {
        KT_ParameterPort* mirror = getPort(1);
        const KT_ParameterPort* main = getPort(0);
        if (mirror != nullptr && main != nullptr && main->valueToString != nullptr)
            mirror->valueToString = main->valueToString;
    }
    return connected;
}

void KT_View_Button::rebuildValueTexts(const ParameterInfo& record)
{
    KT_fillValueNames(mValueTexts, record, viewInterface(), kMaxValueTexts);
}

const char* KT_View_Button::getValueText(int32_t i) const
{
    return i >= 0 && i < int32_t(mValueTexts.size()) ? mValueTexts[size_t(i)].data() : nullptr;
}

void KT_View_Button::setParameterValue(int32_t portNumber, const void* value)
{
    if (portNumber != 0 || value == nullptr)
        return;
    mValue = *static_cast<const float*>(value);
    KT_ViewControl::setParameterValue(portNumber, value);
    if (mIsMaster)
        sendMessage(kObjControl, kMsgMasterValue, int32_t(mValue), nullptr);
    updateClientPane();
}

void KT_View_Button::setPressed(bool pressed)
{
    mValue = pressed ? mMaxValue : mMinValue;
    postValueInfo();
}

void KT_View_Button::postValueInfo()
{
    const KT_ParameterPort* port = getPort(0);
    if (port == nullptr || !port->isBound())
        return;
    if (port->valueToString != nullptr
        && std::strcmp(port->valueToString->getName(), "generic") != 0 && mValueTexts.empty()) {
        KT_STD::debugPrint("still nothing here! %s", getName());
        return;
    }
    const ParameterInfo* record = getParamInfo(0);
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = viewInterface();
    if (record == nullptr || viewMan == nullptr)
        return;
    KT_InfoLine* line = viewMan->getInfoLine(0);
    if (line == nullptr)
        return;
    line->owner = vi != nullptr ? vi->getModuleInfo(record->moduleID) : nullptr;
    KT_copyBounded(line->label, sizeof(line->label), record->longName);
    // The entry of the value's whole part above the minimum, when the table has it.
    const float offset = std::floor(mValue - mMinValue);
    const char* text = offset >= 0.f && offset < float(mValueTexts.size())
        ? mValueTexts[size_t(offset)].data()
        : nullptr;
    if (text != nullptr)
        KT_copyBounded(line->text, sizeof(line->text), text);
    else if (vi != nullptr)
        vi->getParameterText(*port->parameter, &mValue, line->text, sizeof(line->text));
    line->text[sizeof(line->text) - 1] = '\0';
    viewMan->postInfoLine(0, true);
}

void KT_View_Button::changePort(int32_t port, float value)
{
    const KT_ParameterPort* record = getPort(port);
    if (record != nullptr && record->isBound())
        changeParameterValue(port, &value);
}

// ---- button: options -------------------------------------------------------------------------

void KT_View_Button::configureAction(uint32_t actionID, const char* text, bool pushOnly)
{
    mActionID = actionID;
    KT_copyBounded(mOffText.data(), mOffText.size(), text);
    KT_copyBounded(mOnText.data(), mOnText.size(), text);
    mPushOnly = pushOnly ? 1 : 0;
}

void KT_View_Button::attachClientPane(KT_View_Pane* pane)
{
    mClientPane = pane;
    if (pane != nullptr) {
        pane->redrawSelf();
        enableTimer(true);
        mClientPaneShown = true;
    }
    redrawSelf();
}

void KT_View_Button::updateClientPane()
{
    if (mClientPane == nullptr)
        return;
    mClientPane->redrawSelf();
    const bool shown = mValue != 0.f;
    mClientPane->selectVisibleLayer(shown, 0xFFFFFFFFu);
    KT_ViewMan* viewMan = editorViewMan();
    if (shown && mClientPane->getPriority() > 0 && viewMan != nullptr) {
        viewMan->unregisterPriorityControl(mClientPane);
        viewMan->registerPriorityControl(mClientPane, true, 0);
    }
}

std::string KT_View_Button::visitAddress() const
{
    const char* name = getName();
    return isWebAddress(name) ? std::string(name) : std::string();
}

// ---- button: input and timer -----------------------------------------------------------------

bool KT_View_Button::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    // The parameter menu of a context click comes with the menus.
    if ((modifiers & kContextClick) != 0)
        return false;
    if (mIsMaster)
        sendMessage(kObjControl, kMsgMasterValue, int32_t(mOnValue), nullptr);
    if (mMaster != nullptr) {
        mMaster->sendMessage(kObjControl, kMsgMasterValue, int32_t(mOnValue), nullptr);
        mMaster->mValue = mOnValue;
        mMaster->changePort(0, mOnValue);
        mMaster->postValueInfo();
        redrawSelf();
        return false;
    }
    const float next = isPressed() ? mMinValue : mOnValue;
    changePort(1, next);
    mValue = next;
    changePort(0, next);
    postValueInfo();
    if (mClientPane != nullptr) {
        // A bound button's parameter has shown or hidden the pane by now; an unbound one
        // (a page button) shows it from its own new value.
        const KT_ParameterPort* port = getPort(0);
        if (port != nullptr && port->isBound())
            mValue = mClientPane->isVisible() ? 1.f : 0.f;
        updateClientPane();
    }
    redrawSelf();
    if (mActionID != 0) {
        KT_ViewMan* viewMan = editorViewMan();
        if (mActionID == kActionWeb) {
            // The web menu comes with the menus.
            KT_STD::debugPrint("%s: the web menu is not there yet", getName());
            return false;
        }
        if (mActionID == kActionLink) {
            if (viewMan != nullptr)
                viewMan->performCommand(mActionID, mOnText.data());
            return false;
        }
        if (viewMan != nullptr)
            viewMan->performCommand(mActionID, nullptr);
        if (mActionID == kActionEndsPress)
            return false;
    }
    performActions();
    if (mPushOnly != 0) {
        KT_STD::debugPrint("KT_View_Button::mouseDown PushOnly");
        mPushCountdown = kPushTicks;
        enableTimer(true);
        return true;
    }
    if (mClientPane != nullptr)
        enableTimer(true);
    return false;
}

void KT_View_Button::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (mPushOnly == 0)
        return;
    if (mPushCountdown <= 0) {
        mValue = mMinValue;
        changePort(0, mMinValue);
        redrawSelf();
    } else {
        mPushCountdown = -mPushCountdown;
    }
}

void KT_View_Button::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    mouseDown(point, modifiers);
    if (mPushOnly != 0)
        mouseUp(point, modifiers);
}

bool KT_View_Button::mouseEnter(const KT_Point& point)
{
    const ParameterInfo* record = getParamInfo(0);
    if (record != nullptr && (record->flags & KT_PF_Hidden) != 0)
        return false;
    updateInfoLine(0, &mValue);
    return true;
}

void KT_View_Button::timer()
{
    if (mPushCountdown > 0) {
        --mPushCountdown;
    } else if (mPushCountdown < 0) {
        ++mPushCountdown;
        if (mPushCountdown == 0) {
            mValue = mMinValue;
            changePort(0, mMinValue);
            redrawSelf();
        }
    }
    if (mClientPaneShown && (mClientPane == nullptr || !mClientPane->isVisible())) {
        KT_STD::debugPrint("resetting button state because client pane is null / not visible");
        mValue = 0.f;
        redrawSelf();
        mClientPaneShown = false;
    }
}

void KT_View_Button::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgMasterValue && sender != nullptr && sender == mMaster) {
        mValue = float(argument);
        redrawSelf();
    } else if (code == kMsgSkinLoaded) {
        const KT_ParameterPort* port = getPort(0);
        if (port != nullptr && port->isBound())
            updateClientPane();
    } else if (code == kMsgControlGone) {
        if (auto* gone = dynamic_cast<KT_ViewControl*>(sender); gone != nullptr && gone != this)
            if (View_AbstractButtonActionProvider* provider = gone->getButtonActionProvider())
                removeActionsOf(provider);
        if (sender == mMaster)
            mMaster = nullptr;
        if (sender == mClientPane) {
            mClientPane = nullptr;
            mClientPaneShown = false;
        }
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

// ---- button: drawing -------------------------------------------------------------------------

void KT_View_Button::draw(KT_Context& context)
{
    if (mClientPane != nullptr) {
        mValue = mClientPane->isVisible() ? 1.f : 0.f;
        if (mValue != 0.f)
            mClientPaneShown = true;
    }
    if (mMaster != nullptr)
        mValue = mMaster->mValue;
    const bool pressed = isPressed();
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    context.pushClip();
    context.intersectClipRect(r);
    if (!buttonHasBody(*this)) {
        // The editor's own look: a dark cell, lit when pressed.
        context.setColour(pressed ? kButtonStandInOn : kButtonStandInFill);
        context.fillRect(r);
        context.setColour(kButtonStandInFrame);
        buttonFrame(context, r);
        KT_NamedColour* hilite = pressed ? getSlotColour(kTextHilite) : nullptr;
        if (KT_NamedColour* text = hilite != nullptr ? hilite : getSlotColour(kText))
            context.setColourAt(text, 0.f);
        else
            context.setColour(pressed ? kButtonStandInTextOn : kButtonStandInText);
        context.setFontSize(mFontSize);
        context.drawText(pressed ? mOnText.data() : mOffText.data(),
            { r.x, r.y + mFontVOffset, r.w, r.h }, mTextAlignment, mTextVAlignment);
        context.popClip();
        return;
    }
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    const struct {
        int32_t slot;
        float value;
        bool shown;
    } graphics[] = {
        { kGraphicBackground, 1.f, true },
        { kGraphicForeground, pressed ? 1.f : 0.f, true },
        { kGraphicOn, 1.f, pressed },
        { kGraphicOff, 1.f, !pressed },
    };
    for (const auto& g : graphics)
        if (KT_Graphic* graphic = getSlotGraphic(g.slot); graphic != nullptr && g.shown)
            graphic->draw(&context, r, g.value, 0.f, 1.f, background, border);
    KT_NamedColour* fill = pressed && getSlotColour(kBackgroundHilite) != nullptr
        ? getSlotColour(kBackgroundHilite)
        : background;
    if (fill != nullptr) {
        context.setColourAt(fill, 0.f);
        context.fillRect(r);
    }
    if (border != nullptr) {
        context.setColourAt(border, 0.f);
        buttonFrame(context, r);
    }
    if (KT_NamedColour* text = getSlotColour(kText)) {
        KT_NamedColour* hilite = getSlotColour(kTextHilite);
        context.setColourAt(pressed && hilite != nullptr ? hilite : text, 0.f);
        context.setFontSize(mFontSize);
        context.drawText(pressed ? mOnText.data() : mOffText.data(),
            { r.x, r.y + mFontVOffset, r.w, r.h }, mTextAlignment, mTextVAlignment);
    }
    context.popClip();
}

// ---- button: copies and lines ----------------------------------------------------------------

KT_ViewControl* KT_View_Button::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(siblingsToo, newParent, dx, dy);
    auto* button = dynamic_cast<KT_View_Button*>(copy);
    if (button != nullptr) {
        button->mOnValue = mOnValue;
        button->mOffText = mOffText;
        button->mOnText = mOnText;
        button->mPushOnly = mPushOnly;
        button->mActionID = mActionID;
        if (mIsMaster) {
            button->mIsMaster = false;
            button->mMaster = this;
        } else {
            button->mMaster = mMaster;
        }
    }
    return copy;
}

void KT_View_Button::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (getTypeName() == nullptr)
        return;
    if (mClientPane != nullptr)
        KT_appendPropertyLine(out, getName(), "clientpane", 1, mClientPane->getName());
    if (mMaster != nullptr)
        KT_appendPropertyLine(out, getName(), "master", 1, mMaster->getName());
    if (mActionID != 0) {
        char hex[16];
        KT_STD::sprintv(hex, "%X", unsigned(mActionID));
        KT_appendPropertyLine(out, getName(), "ActionID", 1, hex);
    }
    if (mPushOnly != 0)
        KT_appendPropertyLine(out, getName(), "PushOnly", 1, "Yes");
    writeActionProperties(out);
}

void KT_View_Button::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    KT_Tree* root = viewMan != nullptr ? viewMan->getEditRoot() : nullptr;
    if (std::strcmp(name, "clientpane") == 0) {
        auto* pane = dynamic_cast<KT_View_Pane*>(
            root != nullptr ? findControlByName(root, value) : nullptr);
        if (pane == nullptr)
            std::printf(
                "WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value);
        else
            attachClientPane(pane);
    } else if (std::strcmp(name, "master") == 0) {
        auto* master = dynamic_cast<KT_View_Button*>(
            root != nullptr ? findControlByName(root, value) : nullptr);
        if (master == nullptr || master == this)
            std::printf(
                "WOOOPS... %s wants master %s, but it doesn't exist...\n", getName(), value);
        else
            mMaster = master;
    } else if (std::strcmp(name, "ActionID") == 0) {
        char* end = nullptr;
        const unsigned long code = std::strtoul(value, &end, 16);
        if (end != value && code <= 0xFFFFFFFFul)
            mActionID = uint32_t(code);
        else
            KT_STD::debugPrint("%s: ActionID '%s' is no hexadecimal code", getName(), value);
    } else if (std::strcmp(name, "PushOnly") == 0) {
        mPushOnly = std::strcmp(value, "Yes") == 0 ? 1 : 0;
    } else {
        setButtonActionProperty(name, id, value, viewMan);
    }
}

int32_t KT_View_Button::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeBool("isMaster", &mIsMaster, 0.f);
    const float low = mMaster != nullptr ? mMaster->mMinValue : 0.f;
    const float high = mMaster != nullptr ? mMaster->mMaxValue : 1.f;
    array[count++] = KT_PropertyDescriptor::makeFloat("onValue", &mOnValue, low, high, 1.f, 1.f);
    return count;
}

// ---- radio -------------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Radio, "Radio/Buttongroup", 30.f, 100.f, 23, false, "Radio", true)

int32_t KT_View_Radio::bitsOfMaximum(float maximum)
{
    uint32_t bits = radioWholeBits(maximum);
    int32_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

uint32_t KT_View_Radio::flipBitForMaxValue(uint32_t value, uint32_t maximum, int32_t k)
{
    int32_t seen = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const uint32_t mask = 1u << bit;
        if ((maximum & mask) == 0)
            continue;
        if (seen == k)
            return value ^ mask;
        ++seen;
    }
    KT_STD::debugPrint("can't flipBitForMaxValue");
    return value;
}

KT_View_Radio::KT_View_Radio(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, kNumPorts, kRadioPorts, 0, nullptr, 5, kButtonColourSlots, 2, kRadioGraphicSlots, false);
    KT_adoptControlType(*this);
}

KT_View_Radio::~KT_View_Radio() = default;

uint32_t KT_View_Radio::computeState()
{
    uint32_t state = 0;
    int32_t shift = 0;
    for (int32_t i = 0; i < kNumPorts; ++i) {
        const ParameterInfo* record = getParamInfo(i);
        if (record == nullptr)
            continue;
        const int32_t bits = bitsOfMaximum(record->maxValue);
        if (shift < 32)
            state += radioWholeBits(getValue(i)) << uint32_t(shift);
        shift += bits;
    }
    mNumBits = shift;
    return state;
}

bool KT_View_Radio::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    computeState();
    // Without rows there is nothing to hit (and no row height to divide by).
    if (mNumBits <= 0 || mBounds.h <= 0.f)
        return false;
    const float rowHeight = mBounds.h / float(mNumBits);
    const float at = std::floor((point.y - mBounds.y) / rowHeight);
    if (!(at >= 0.f) || at >= float(mNumBits))
        return false;
    int32_t row = int32_t(at);
    KT_View_Interface* vi = viewInterface();
    for (int32_t i = 0; i < kNumPorts; ++i) {
        const ParameterInfo* record = getParamInfo(i);
        if (record == nullptr)
            continue;
        const int32_t bits = bitsOfMaximum(record->maxValue);
        if (row >= bits) {
            row -= bits;
            continue;
        }
        if ((modifiers & kContextClick) != 0) {
            // The parameter menu comes with the menus.
            mMenuPort = i;
            return false;
        }
        const KT_ParameterPort* port = getPort(i);
        const auto* current = vi != nullptr && port != nullptr && port->isBound()
            ? static_cast<const float*>(vi->getParameterValuePointer(*port->parameter))
            : nullptr;
        const uint32_t value = radioWholeBits(current != nullptr ? *current : getValue(i));
        const float next = float(flipBitForMaxValue(value, radioWholeBits(record->maxValue), row));
        changeParameterValue(i, &next);
        redrawSelf();
        return false;
    }
    return false;
}

void KT_View_Radio::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    mouseDown(point, modifiers);
}

void KT_View_Radio::draw(KT_Context& context)
{
    const uint32_t state = computeState();
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    const double full = mNumBits > 0 ? std::ldexp(1.0, std::min(mNumBits, 32)) - 1.0 : 0.0;
    const float combined = full > 0.0 ? float(double(state) / full) : 0.f;
    context.pushClip();
    context.intersectClipRect(r);
    const bool look = buttonHasLook(*this);
    if (KT_Graphic* graphic = getSlotGraphic(kGraphicBackground))
        graphic->draw(&context, r, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_Graphic* graphic = getSlotGraphic(kGraphicForeground)) {
        KT_STD::debugPrint(
            "radioStates %X, numBits %d, value %f", state, mNumBits, double(combined));
        graphic->draw(&context, r, combined, 0.f, 1.f, nullptr, nullptr);
    }
    const float rowHeight = mNumBits > 0 ? r.h / float(mNumBits) : r.h;
    const auto bitSet = [&](int32_t i) { return i < 32 && ((state >> uint32_t(i)) & 1u) != 0; };
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* hilite = getSlotColour(kBackgroundHilite);
    if (!look) {
        context.setColour(kButtonStandInFill);
        context.fillRect(r);
    }
    if ((hilite != nullptr || !look) && mNumBits > 0) {
        for (int32_t i = 0; i < mNumBits; ++i) {
            const KT_Rect row { r.x, r.y + float(i) * rowHeight, r.w, rowHeight };
            if (!look) {
                if (bitSet(i)) {
                    context.setColour(kButtonStandInOn);
                    context.fillRect(row);
                }
                continue;
            }
            KT_NamedColour* fill = bitSet(i) ? hilite : background;
            if (fill != nullptr) {
                context.setColourAt(fill, 0.f);
                context.fillRect(row);
            }
        }
    } else if (background != nullptr) {
        context.setColourAt(background, 0.f);
        context.fillRect(r);
    }
    KT_NamedColour* border = getSlotColour(kBorder);
    if (border != nullptr || !look) {
        if (border != nullptr)
            context.setColourAt(border, 0.f);
        else
            context.setColour(kButtonStandInFrame);
        buttonFrame(context, r);
        for (int32_t i = 1; i < mNumBits; ++i)
            context.fillRect({ r.x + 1.f, r.y + float(i) * rowHeight, r.w - 2.f, 1.f });
    }
    KT_NamedColour* text = getSlotColour(kText);
    if ((text != nullptr || !look) && mNumBits > 0) {
        KT_NamedColour* textHilite = getSlotColour(kTextHilite);
        context.setFontSize(mFontSize);
        for (int32_t i = 0; i < mNumBits; ++i) {
            const bool on = bitSet(i);
            if (!look)
                context.setColour(on ? kButtonStandInTextOn : kButtonStandInText);
            else
                context.setColourAt(on && textHilite != nullptr ? textHilite : text, 0.f);
            context.drawText(on ? "On" : "Off",
                { r.x, r.y + float(i) * rowHeight + mFontVOffset, r.w, rowHeight }, mTextAlignment,
                mTextVAlignment);
        }
    }
    context.popClip();
}
