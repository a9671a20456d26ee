#include "KT_Editor/Controls/Values/KT_View_MultiKnob.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr KT_SlotName kMultiKnobColourSlots[] = { "positive", "negative", "label" };
constexpr KT_SlotName kMultiKnobGraphicSlots[] = { "MultiKnobBackground", "MultiKnobForeGround",
    "MultiKnobForeGround1", "MultiKnobForeGround2" };
constexpr int32_t kMultiKnobValueTypes[] = { kPortContinuous, kPortXY };
constexpr int32_t kMultiKnobMenuTypes[] = { kPortDiscrete };
constexpr KT_PortDefinition kMultiKnobPorts[] = {
    { 0, "Value", 2, kMultiKnobValueTypes },
    { 1, "Menu", 1, kMultiKnobMenuTypes },
    { 2, "Aux1", 2, kMultiKnobValueTypes },
    { 3, "Menu1", 1, kMultiKnobMenuTypes },
    { 4, "Aux2", 2, kMultiKnobValueTypes },
    { 5, "Menu2", 1, kMultiKnobMenuTypes },
};

// The editor's own palette (the plain knob's), for slots the skin leaves empty.
constexpr uint32_t kMultiKnobTrack = kKnobFacePalette.track;
constexpr uint32_t kMultiKnobAccent = kKnobFacePalette.accent;
constexpr uint32_t kMultiKnobNegative = 0x4FA3E0FF;
constexpr uint32_t kMultiKnobText = 0xC0C0C0FF;

/** A free value port's range and default. */
constexpr float kMultiKnobFreeMinimum = -100.f;
constexpr float kMultiKnobFreeMaximum = 100.f;
/** A fine drag moves this much per pixel, whatever the range. */
constexpr float kMultiKnobFineStep = 0.01f;
/** A wheel notch drags this many pixels; during a press it moves the press point this far. */
constexpr float kMultiKnobPixelsPerNotch = 2.f;
constexpr float kMultiKnobNotchDuringPress = 0.2f;
/** The side zones' share of the width; on the text row the halves. */
constexpr float kMultiKnobSideZone = 0.25f;
constexpr float kMultiKnobTextZone = 0.5f;
/** The text row's rectangle starts this far above the bottom. */
constexpr float kMultiKnobTextRowTop = 15.f;
/** The centre knob's radius as a share of the width, when it draws itself. */
constexpr float kMultiKnobFaceRadius = 0.27f;
/** The smallest size a name on the text row shrinks to. */
constexpr float kMultiKnobSmallestText = 6.f;
/** Records of parameters whose gestures record nothing, or the whole state. */
constexpr int32_t kMultiKnobNoUndoFlag = KT_PF_NoUndo;
constexpr int32_t kMultiKnobStateUndoFlag = KT_PF_StateGesture;

bool multiKnobIsValuePort(int32_t port)
{
    return port == KT_View_MultiKnob::kValuePort || port == KT_View_MultiKnob::kAux1Port
        || port == KT_View_MultiKnob::kAux2Port;
}

} // namespace

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_MultiKnob, "MultiKnob", 96.f, 96.f, 23, false, "MultiKnob", true)

KT_View_MultiKnob::KT_View_MultiKnob(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, kNumPorts, kMultiKnobPorts, 0, nullptr, 3, kMultiKnobColourSlots, 4,
        kMultiKnobGraphicSlots, false);
    KT_adoptControlType(*this);
    mWantsWheelUndo = true;
    for (const int32_t port : { kValuePort, kAux1Port, kAux2Port }) {
        mPortMinimum[port] = kMultiKnobFreeMinimum;
        mPortMaximum[port] = kMultiKnobFreeMaximum;
    }
}

KT_View_MultiKnob::~KT_View_MultiKnob() = default;

float KT_View_MultiKnob::sensitivityForRange(float range)
{
    return KT_knobSensitivity(range);
}

float KT_View_MultiKnob::roundToHundredths(float v)
{
    const double magnitude = std::floor(std::fabs(double(v)) * 100.0 + 0.5) * 0.01;
    return float(v < 0.f ? -magnitude : magnitude);
}

void KT_View_MultiKnob::changeAsGesture(KT_ViewControl& control, KT_ViewMan* viewMan,
    KT_View_Interface* viewInterface, int32_t port, float value)
{
    const ParameterInfo* record = control.getParamInfo(port);
    // Inside a press the control base frames the change already.
    if (control.isGestureActive() || control.isWheelActive() || record == nullptr
        || viewMan == nullptr || viewInterface == nullptr) {
        control.changeParameterValue(port, &value);
        return;
    }
    const bool automatable = (record->flags & KT_PF_Automatable) != 0;
    if (automatable)
        viewInterface->setParameterEditState(record->ParamID, true);
    if ((record->flags & kMultiKnobStateUndoFlag) != 0)
        viewMan->addUndoObject(
            std::make_unique<KT_ViewControl_StateUndo>("preset", viewInterface, &control));
    else if ((record->flags & kMultiKnobNoUndoFlag) == 0)
        viewMan->addUndoObject(std::make_unique<KT_ViewControl_ParameterUndo>(
            "Change Parameter", viewInterface, record, &control));
    control.changeParameterValue(port, &value);
    viewMan->commitUndo();
    if (automatable)
        viewInterface->setParameterEditState(record->ParamID, false);
}

// ---- values ---------------------------------------------------------------------------------

int32_t KT_View_MultiKnob::menuSlot(int32_t menuPort)
{
    switch (menuPort) {
    case kMenuPort:
        return 0;
    case kMenu1Port:
        return 1;
    case kMenu2Port:
        return 2;
    default:
        return -1;
    }
}

void KT_View_MultiKnob::rebuildNames(NameList& names, const ParameterInfo& record)
{
    KT_fillValueNames(names, record, viewInterface(), kMaxNames);
}

bool KT_View_MultiKnob::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    const bool connected = KT_ViewControl::connectParameterPort(index, record);
    if (index < 0 || index >= kNumPorts)
        return connected;
    const int32_t slot = menuSlot(index);
    if (record == nullptr) {
        // A freed port shows nothing of its old parameter.
        if (slot >= 0)
            mMenuNames[slot].clear();
        if (multiKnobIsValuePort(index)) {
            mPortMinimum[index] = kMultiKnobFreeMinimum;
            mPortMaximum[index] = kMultiKnobFreeMaximum;
            mPortDefault[index] = 0.f;
        }
        redrawSelf();
        return connected;
    }
    if (!connected || !isPortBound(index))
        return connected;
    mPortMinimum[index] = record->minValue;
    mPortMaximum[index] = record->maxValue;
    mPortDefault[index] = record->defaultValue;
    if (slot >= 0)
        rebuildNames(mMenuNames[slot], *record);
    if (index == kMenuPort)
        updateLabelName();
    redrawSelf();
    return connected;
}

void KT_View_MultiKnob::setParameterValue(int32_t portNumber, const void* value)
{
    if (portNumber < 0 || portNumber >= kNumPorts)
        return;
    KT_ViewControl::setParameterValue(portNumber, value);
    if (portNumber == kMenuPort)
        updateLabelName();
}

float KT_View_MultiKnob::getPortMinimum(int32_t port) const
{
    return port >= 0 && port < kNumPorts ? mPortMinimum[port] : 0.f;
}

float KT_View_MultiKnob::getPortMaximum(int32_t port) const
{
    return port >= 0 && port < kNumPorts ? mPortMaximum[port] : 0.f;
}

float KT_View_MultiKnob::getPortDefault(int32_t port) const
{
    return port >= 0 && port < kNumPorts ? mPortDefault[port] : 0.f;
}

float KT_View_MultiKnob::getDragStep(int32_t port, bool fine) const
{
    if (fine)
        return kMultiKnobFineStep;
    const float range = std::fabs(getPortMaximum(port) - getPortMinimum(port));
    return 0.5f * sensitivityForRange(std::isfinite(range) ? range : 0.f);
}

int32_t KT_View_MultiKnob::getNumMenuNames(int32_t menuPort) const
{
    const int32_t slot = menuSlot(menuPort);
    return slot >= 0 ? int32_t(mMenuNames[slot].size()) : 0;
}

const char* KT_View_MultiKnob::getMenuName(int32_t menuPort, int32_t index) const
{
    const int32_t slot = menuSlot(menuPort);
    if (slot < 0 || index < 0 || index >= int32_t(mMenuNames[slot].size()))
        return nullptr;
    return mMenuNames[slot][size_t(index)].data();
}

int32_t KT_View_MultiKnob::currentMenuIndex(int32_t menuPort) const
{
    const float offset = std::floor(getValue(menuPort) - getPortMinimum(menuPort));
    if (!(offset >= 0.f) || offset >= float(getNumMenuNames(menuPort)))
        return -1;
    return int32_t(offset);
}

const char* KT_View_MultiKnob::getCurrentMenuName(int32_t menuPort) const
{
    if (menuSlot(menuPort) < 0)
        return nullptr;
    return getMenuName(menuPort, currentMenuIndex(menuPort));
}

void KT_View_MultiKnob::updateLabelName()
{
    if (mMenuNames[0].empty())
        return;
    auto* label = dynamic_cast<KT_View_Label*>(KT_ControlLabel(*this).labelControl());
    const char* name = getCurrentMenuName(kMenuPort);
    if (label == nullptr || name == nullptr)
        return;
    label->showLockedText(name);
}

void KT_View_MultiKnob::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    KT_ViewControl::addChildControl(child, layerMask, relative);
    updateLabelName();
}

// ---- properties -----------------------------------------------------------------------------

int32_t KT_View_MultiKnob::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeBool("touchSelect", &mTouchSelect, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeInt("TextAlignment", &mTextAlignment, 0.f, 2.f, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeInt("TextVAlignment", &mTextVAlignment, 0.f, 1.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat("TextSize", &mTextSize, 4.f, 40.f, 9.f, 0.5f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("TextVOffset", &mTextVOffset, -20.f, 20.f, -2.f, 0.5f);
    return count;
}

void KT_View_MultiKnob::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    // A skin comes from anywhere: every text setting stays inside what the face can draw.
    mTextAlignment = std::clamp(mTextAlignment, 0, 2);
    mTextVAlignment = std::clamp(mTextVAlignment, 0, 1);
    mTextSize = std::isfinite(mTextSize) ? std::clamp(mTextSize, 4.f, 40.f) : 9.f;
    mTextVOffset = std::isfinite(mTextVOffset) ? std::clamp(mTextVOffset, -20.f, 20.f) : -2.f;
}

// ---- input ----------------------------------------------------------------------------------

int32_t KT_View_MultiKnob::portAt(const KT_Point& point, bool& textRow) const
{
    const KT_Rect& r = mBounds;
    textRow = point.y > r.y + r.h - kTextRowHeight;
    const float zone = textRow ? kMultiKnobTextZone : kMultiKnobSideZone;
    if (point.x < r.x + zone * r.w)
        return kAux1Port;
    if (point.x > r.x + (1.f - zone) * r.w)
        return kAux2Port;
    return kValuePort;
}

bool KT_View_MultiKnob::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mPressAt = point;
    mLastPoint = point;
    mDragging = false;
    bool textRow = false;
    mSelectedPort = portAt(point, textRow);
    mMenuPortOfPress = mSelectedPort + 1;
    // A right click: the view manager opens the parameter menu, which this knob fills with the
    // zone's value names (`buildParameterMenu`).
    if ((modifiers & kMenuModifier) != 0)
        return false;
    if (textRow) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr)
            return false;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        buildParameterMenu(0);
        if (viewMan->menus().getTable().itemCount() == 0)
            viewMan->endMenu();
        else
            viewMan->showMenu(mPreselectItem);
        return false;
    }
    if (!isPortBound(mSelectedPort))
        mSelectedPort = kValuePort;
    if (!isPortBound(mSelectedPort))
        return false;
    if ((modifiers & kResetModifier) != 0) {
        float value = getPortDefault(mSelectedPort);
        changeParameterValue(mSelectedPort, &value);
        return false;
    }
    mFineDrag = (modifiers & kFineModifier) != 0;
    mDragStartValue = getValue(mSelectedPort);
    if (const float* current = KT_PortValues(*this).getParameterValue(mSelectedPort))
        updateInfoLine(mSelectedPort, current);
    mDragging = true;
    return true;
}

void KT_View_MultiKnob::sendDragValue(int32_t port, float value)
{
    if (!std::isfinite(value) || !isPortBound(port))
        return;
    const float lo = std::min(getPortMinimum(port), getPortMaximum(port));
    const float hi = std::max(getPortMinimum(port), getPortMaximum(port));
    value = std::clamp(roundToHundredths(std::clamp(value, lo, hi)), lo, hi);
    if (value != getValue(port))
        changeParameterValue(port, &value);
}

void KT_View_MultiKnob::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    mLastPoint = point;
    if (!mDragging)
        return;
    const bool fine = (modifiers & kFineModifier) != 0;
    if (fine != mFineDrag) {
        // Go on from here at the new rate, without a jump.
        mFineDrag = fine;
        mDragStartValue = getValue(mSelectedPort);
        mPressAt.y = point.y;
    }
    const float pixels = mPressAt.y - point.y;
    sendDragValue(mSelectedPort, mDragStartValue + pixels * getDragStep(mSelectedPort, mFineDrag));
}

void KT_View_MultiKnob::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    mDragging = false;
}

void KT_View_MultiKnob::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (!isPortBound(kValuePort))
        return;
    float value = getPortDefault(kValuePort);
    changeParameterValue(kValuePort, &value);
}

void KT_View_MultiKnob::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (delta == 0)
        return;
    const bool fine = (modifiers & kFineModifier) != 0;
    if (mDragging) {
        // During a press the wheel moves the press point: the drag goes on from there.
        mPressAt.y += float(delta) * kMultiKnobNotchDuringPress;
        mouseDrag(mLastPoint, mFineDrag ? kFineModifier : 0u);
        return;
    }
    if (!isPortBound(kValuePort))
        return;
    sendDragValue(kValuePort,
        getValue(kValuePort)
            + float(delta) * kMultiKnobPixelsPerNotch * getDragStep(kValuePort, fine));
}

bool KT_View_MultiKnob::mouseEnter(const KT_Point& point)
{
    mouseHover(point);
    return true;
}

void KT_View_MultiKnob::mouseHover(const KT_Point& point)
{
    bool textRow = false;
    int32_t port = portAt(point, textRow);
    if (!isPortBound(port))
        port = kValuePort;
    if (port == mHoverPort || !isPortBound(port))
        return;
    mHoverPort = port;
    if (const float* current = KT_PortValues(*this).getParameterValue(port))
        updateInfoLine(port, current);
}

void KT_View_MultiKnob::mouseLeave()
{
    mHoverPort = -1;
}

// ---- menus ----------------------------------------------------------------------------------

void KT_View_MultiKnob::buildParameterMenu(int32_t menu)
{
    mPreselectItem = 0;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    const int32_t menuPort = mMenuPortOfPress;
    const int32_t slot = menuSlot(menuPort);
    if (slot >= 0 && isPortBound(menuPort))
        mPreselectItem = KT_addValueNameItems(*viewMan, menu, mMenuNames[slot],
            currentMenuIndex(menuPort), kMenuValueCommand, menuPort);
    KT_ViewControl::buildParameterMenu(menu);
}

bool KT_View_MultiKnob::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, kTouchSelectCommand, "touchSelect", 0,
        kMenuCheckable | (mTouchSelect ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

void KT_View_MultiKnob::pickMenuValue(int32_t menuPort, int32_t index)
{
    if (menuSlot(menuPort) < 0 || !isPortBound(menuPort) || index < 0
        || index >= getNumMenuNames(menuPort))
        return;
    const float value = std::min(getPortMinimum(menuPort) + float(index),
        std::max(getPortMinimum(menuPort), getPortMaximum(menuPort)));
    changeAsGesture(*this, editorViewMan(), viewInterface(), menuPort, value);
    redrawSelf();
}

bool KT_View_MultiKnob::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr) {
        if (menuId == KT_ViewMan::kMenuOwn
            && KT_MenuCommand(item->command).group() == kMenuValueCommand) {
            pickMenuValue(int32_t(item->data), KT_MenuCommand(item->command).code());
            return true;
        }
        if (menuId == KT_ViewMan::kMenuEdit && item->command == kTouchSelectCommand) {
            mTouchSelect = !mTouchSelect;
            updateInspector();
            return true;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- drawing --------------------------------------------------------------------------------

void KT_View_MultiKnob::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (!(r.w > 0.f) || !(r.h > 0.f))
        return;
    context.pushClip();
    context.intersectClipRect(r);
    KT_Graphic* background = getSlotGraphic(kBackgroundGraphic);
    KT_Graphic* foreground = getSlotGraphic(kForeGroundGraphic);
    KT_NamedColour* positive = getSlotColour(kPositiveColour);
    KT_NamedColour* negative = getSlotColour(kNegativeColour);
    if (background != nullptr)
        background->draw(&context, r, 1.f, 0.f, 1.f, positive, negative);
    if (foreground != nullptr) {
        const float inset = 0.25f * r.w;
        foreground->draw(&context,
            { r.x + inset, r.y + inset, r.w - 2.f * inset, r.h - 2.f * inset }, valueShare(), 0.f,
            1.f, positive, negative);
    }
    // Without a film strip the centre knob draws itself, also over a skin's background.
    if (foreground == nullptr)
        drawVectors(context);
    drawAuxArcs(context);
    drawTextRow(context);
    context.popClip();
}

float KT_View_MultiKnob::valueShare() const
{
    const float lo = getPortMinimum(kValuePort);
    const float hi = getPortMaximum(kValuePort);
    if (!(hi > lo))
        return 0.f;
    const float share = (getValue(kValuePort) - lo) / (hi - lo);
    return std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
}

void KT_View_MultiKnob::drawVectors(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    const float lo = getPortMinimum(kValuePort);
    const float hi = getPortMaximum(kValuePort);
    // A range around 0 draws its arc from 0, so a bipolar value shows its sign.
    const float zeroShare = lo < 0.f && hi > 0.f ? -lo / (hi - lo) : 0.f;
    KT_drawKnobFace(context, centre, kMultiKnobFaceRadius * std::min(r.w, r.h), valueShare(),
        zeroShare,
        { kMultiKnobTrack, KT_slotColourOr(*this, kPositiveColour, kMultiKnobAccent),
            kKnobFacePalette.pointer });
}

void KT_View_MultiKnob::drawAuxArcs(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    const float inner = kInnerArcRadius * r.w;
    const float outer = kOuterArcRadius * r.w;
    struct Arc {
        int32_t port;
        float trackFrom;
        float trackTo;
        bool left;
    };
    const Arc arcs[] = { { kAux1Port, -135.f, -45.f, true }, { kAux2Port, 45.f, 135.f, false } };
    for (const Arc& arc : arcs) {
        // The editor's own look shows where a bound amount lives.
        if (isPortBound(arc.port) && getSlotGraphic(kBackgroundGraphic) == nullptr) {
            context.setColour(kMultiKnobTrack);
            context.drawArc(centre, inner, outer, arc.trackFrom, arc.trackTo);
        }
        const float value = getValue(arc.port);
        const float lo = getPortMinimum(arc.port);
        const float hi = getPortMaximum(arc.port);
        float share = 0.f;
        if (value > 0.f && hi > 0.f)
            share = value / hi;
        else if (value < 0.f && lo < 0.f)
            share = value / std::fabs(lo);
        if (!std::isfinite(share) || share == 0.f)
            continue;
        share = std::clamp(share, -1.f, 1.f);
        float from = 0.f;
        float to = 0.f;
        if (arc.left) {
            from = share > 0.f ? -136.f : share * 90.f - 45.f;
            to = share > 0.f ? share * 90.f - 135.f : -44.f;
        } else {
            from = share > 0.f ? 44.f : 135.f + share * 90.f;
            to = share > 0.f ? 45.f + share * 90.f : 136.f;
        }
        context.setColour(share > 0.f
                ? KT_slotColourOr(*this, kPositiveColour, kMultiKnobAccent)
                : KT_slotColourOr(*this, kNegativeColour, kMultiKnobNegative));
        context.drawArc(centre, inner, outer, from, to);
    }
}

float KT_View_MultiKnob::fitTextSize(KT_Context& context, const char* text, float size, float width)
{
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    size = std::max(size, kMultiKnobSmallestText);
    context.setFontSize(size);
    if (text == nullptr)
        return size;
    while (size > kMultiKnobSmallestText && context.getTextWidthDevice(text) > width * scale) {
        size = std::max(kMultiKnobSmallestText, size - 0.5f);
        context.setFontSize(size);
    }
    return size;
}

void KT_View_MultiKnob::drawTextRow(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    const float half = r.w * 0.5f;
    if (KT_NamedColour* label = getSlotColour(kLabelColour))
        context.setColourAt(label, 0.f);
    else
        context.setColour(kMultiKnobText);
    const struct {
        int32_t port;
        float x;
    } rows[] = { { kMenu1Port, r.x }, { kMenu2Port, r.x + half } };
    for (const auto& row : rows) {
        const char* name = isPortBound(row.port) ? getCurrentMenuName(row.port) : nullptr;
        if (name == nullptr || name[0] == '\0')
            continue;
        fitTextSize(context, name, mTextSize, half);
        context.drawText(name,
            { row.x, r.y + r.h - kMultiKnobTextRowTop + mTextVOffset, half, kTextRowHeight },
            mTextAlignment, mTextVAlignment);
    }
}
