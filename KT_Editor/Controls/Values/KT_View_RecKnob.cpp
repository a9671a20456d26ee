#include "KT_Editor/Controls/Values/KT_View_RecKnob.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Values/KT_View_MultiKnob.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kRecKnobGraphicSlots[] = { "Rec_KnobBackground", "Rec_KnobForeGround" };
constexpr int32_t kRecKnobValueTypes[] = { kPortContinuous, kPortXY };
constexpr int32_t kRecKnobMenuTypes[] = { kPortDiscrete };
constexpr int32_t kRecKnobStepTypes[] = { kPortMeter };
constexpr KT_PortDefinition kRecKnobPorts[] = {
    { 0, "Value", 2, kRecKnobValueTypes },
    { 1, "Menu", 1, kRecKnobMenuTypes },
    { 2, "RecParam", 2, kRecKnobValueTypes },
    { 3, "RecStep", 1, kRecKnobStepTypes },
};

constexpr uint32_t kRecKnobAccent = 0xE08A2CFF;
constexpr uint32_t kRecKnobArmed = 0x8A3A3AFF;
constexpr uint32_t kRecKnobRecording = 0xFF4A4AFF;
/** A fine drag moves this much per pixel, whatever the range. */
constexpr float kRecKnobFineStep = 0.01f;
/** The step counter's value is read as a whole step inside this bound. */
constexpr float kRecKnobMaxStep = 1048576.f;

bool recKnobIsValueType(int32_t type)
{
    const int32_t kind = type & 0xFF;
    return kind == kPortContinuous || kind == kPortXY;
}

} // namespace

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Rec_Knob, "Rec_Knob", 28.f, 28.f, 23, false, "Rec_Knob", true)

KT_View_Rec_Knob::KT_View_Rec_Knob(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 4, kRecKnobPorts, 0, nullptr, 0, nullptr, 2, kRecKnobGraphicSlots, false);
    KT_adoptControlType(*this);
}

KT_View_Rec_Knob::~KT_View_Rec_Knob()
{
    if (isTimerEnabled())
        enableTimer(false);
}

float KT_View_Rec_Knob::sensitivityForRange(float range, bool fineStepFlag)
{
    // Without the fine-step flag a range up to 130 drags at 1; otherwise as every knob does.
    if (!fineStepFlag && !(range > 130.f))
        return 1.f;
    return std::isnan(range) ? 1.f : KT_knobSensitivity(range);
}

// ---- values ---------------------------------------------------------------------------------

bool KT_View_Rec_Knob::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    const bool connected = KT_ViewControl::connectParameterPort(index, record);
    if (record == nullptr) {
        if (index == kMenuPort) {
            mMenuValueNames.clear();
            mMenuNameShown = true;
        }
        if (index == kRecParamPort && mRecording != kRecordOff) {
            mRecording = kRecordOff;
            enableTimer(false);
        }
        redrawSelf();
        return connected;
    }
    if (!connected || !isPortBound(index))
        return connected;
    if (index == kValuePort) {
        mValueMinimum = record->minValue;
        mValueMaximum = record->maxValue;
        mValueDefault = record->defaultValue;
        mValue = getValue(kValuePort);
        const float range = std::fabs(record->maxValue - record->minValue);
        mDragSensitivity = sensitivityForRange(
            std::isfinite(range) ? range : 0.f, (record->flags & KT_PF_FineStep) != 0);
    } else if (index == kMenuPort) {
        mMenuMinimum = record->minValue;
        mMenuMaximum = record->maxValue;
        KT_fillValueNames(mMenuValueNames, *record, viewInterface(), kMaxNames);
        mMenuValue = getValue(kMenuPort);
        updateLabelName();
    }
    redrawSelf();
    return connected;
}

void KT_View_Rec_Knob::setParameterValue(int32_t portNumber, const void* value)
{
    if (portNumber < 0 || portNumber > kRecStepPort || value == nullptr)
        return;
    KT_ViewControl::setParameterValue(portNumber, value);
    if (portNumber == kValuePort) {
        mValue = getValue(kValuePort);
    } else if (portNumber == kMenuPort) {
        mMenuValue = getValue(kMenuPort);
        updateLabelName();
    }
}

const char* KT_View_Rec_Knob::getCurrentMenuName() const
{
    const float offset = std::floor(mMenuValue - mMenuMinimum);
    if (!(offset >= 0.f) || offset >= float(mMenuValueNames.size()))
        return nullptr;
    return mMenuValueNames[size_t(offset)].data();
}

void KT_View_Rec_Knob::updateLabelName()
{
    const char* name = getCurrentMenuName();
    if (name == nullptr)
        return;
    mMenuNameShown = std::strcmp(name, "none") != 0;
    auto* label = dynamic_cast<KT_View_Label*>(KT_ControlLabel(*this).labelControl());
    if (label == nullptr)
        return;
    label->showLockedText(mMenuNameShown ? name : "...");
}

void KT_View_Rec_Knob::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    KT_ViewControl::addChildControl(child, layerMask, relative);
    updateLabelName();
}

// ---- recording ------------------------------------------------------------------------------

void KT_View_Rec_Knob::setRecParamOffset(int32_t offset)
{
    mRecParamOffset = std::clamp(offset, 0, kMaxRecParamOffset);
}

void KT_View_Rec_Knob::writeRecordedValue()
{
    if (mRecording != kRecording || !isPortBound(kRecParamPort))
        return;
    if (mRecStep == mLastWrittenStep && mRecordedValue == mLastWrittenValue)
        return;
    mLastWrittenStep = mRecStep;
    mLastWrittenValue = mRecordedValue;
    KT_View_Interface* vi = viewInterface();
    const KT_ParameterPort* port = getPort(kRecParamPort);
    if (vi == nullptr || port == nullptr || port->parameter == nullptr)
        return;
    // The series of step parameters comes from the skin: its end may lie past the table, or on
    // a parameter of another kind, which must not be written with a float.
    const int64_t index = int64_t(*port->parameter) + int64_t(mRecParamOffset) * int64_t(mRecStep);
    const ParameterInfo* target = index >= 0 && index < int64_t(vi->getNumAllParameters())
        ? vi->getParameterInfo(int32_t(index), false)
        : nullptr;
    if (target == nullptr || !recKnobIsValueType(target->type)) {
        if (!mOutsideLogged)
            KT_STD::debugPrint("%s: step %d records into parameter %lld, which is no value "
                               "parameter of the table: nothing written",
                getName(), int(mRecStep), static_cast<long long>(index));
        mOutsideLogged = true;
        return;
    }
    float value = mRecordedValue;
    vi->setParameterFromEditor(int32_t(index), &value);
    redrawSelf();
}

void KT_View_Rec_Knob::timer()
{
    if (!isVisible(true) || mRecording == kRecordOff)
        return;
    mRecording = kRecording;
    if (isPortBound(kRecStepPort)) {
        const ParameterInfo* record = getParamInfo(kRecStepPort);
        const float* current = KT_PortValues(*this).getParameterValue(kRecStepPort);
        if (record != nullptr && current != nullptr && std::isfinite(*current)) {
            float step = *current + 1.f;
            if (step > record->maxValue)
                step = record->minValue;
            mRecStep = int32_t(std::clamp(std::floor(step), -kRecKnobMaxStep, kRecKnobMaxStep));
        }
    }
    writeRecordedValue();
}

// ---- input ----------------------------------------------------------------------------------

bool KT_View_Rec_Knob::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mPressY = point.y;
    mDragging = false;
    // A right click: the view manager opens the parameter menu (`buildParameterMenu`).
    if ((modifiers & kMenuModifier) != 0)
        return false;
    if ((modifiers & kRecordModifier) != 0 && isPortBound(kRecParamPort)) {
        const ParameterInfo* record = getParamInfo(kRecParamPort);
        const float lo = record != nullptr ? std::min(record->minValue, record->maxValue) : 0.f;
        const float hi = record != nullptr ? std::max(record->minValue, record->maxValue) : 0.f;
        mRecording = kRecordArmed;
        // Recording starts from 0 (inside the step range), whatever the knob shows.
        mDragStartValue = std::clamp(0.f, lo, hi);
        mRecordedValue = mDragStartValue;
        mFineDrag = false;
        mLastWrittenValue = 1000.f;
        mLastWrittenStep = -1;
        mOutsideLogged = false;
        mDragging = true;
        enableTimer(true);
        redrawSelf();
        return true;
    }
    if (!isPortBound(kValuePort))
        return false;
    if ((modifiers & kResetModifier) != 0) {
        float value = mValueDefault;
        changeParameterValue(kValuePort, &value);
        return false;
    }
    mFineDrag = (modifiers & kFineModifier) != 0;
    mDragStartValue = getValue(kValuePort);
    if (const float* current = KT_PortValues(*this).getParameterValue(kValuePort))
        updateInfoLine(kValuePort, current);
    mDragging = true;
    return true;
}

void KT_View_Rec_Knob::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (!mDragging)
        return;
    const bool recording = mRecording != kRecordOff;
    const bool fine = (modifiers & kFineModifier) != 0;
    if (fine != mFineDrag) {
        // Go on from here at the new rate, without a jump.
        mFineDrag = fine;
        mDragStartValue = recording ? mRecordedValue : getValue(kValuePort);
        mPressY = point.y;
    }
    const float pixels = mPressY - point.y;
    float value
        = mDragStartValue + pixels * (mFineDrag ? kRecKnobFineStep : 0.5f * mDragSensitivity);
    if (!std::isfinite(value))
        return;
    if (!recording) {
        value = std::clamp(
            value, std::min(mValueMinimum, mValueMaximum), std::max(mValueMinimum, mValueMaximum));
        if (value != getValue(kValuePort)) {
            changeParameterValue(kValuePort, &value);
            mValue = getValue(kValuePort);
        }
        return;
    }
    const ParameterInfo* record = getParamInfo(kRecParamPort);
    if (record == nullptr)
        return;
    mRecordedValue = std::clamp(value, std::min(record->minValue, record->maxValue),
        std::max(record->minValue, record->maxValue));
    redrawSelf();
    writeRecordedValue();
}

void KT_View_Rec_Knob::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    mDragging = false;
    if (mRecording != kRecordOff) {
        mRecording = kRecordOff;
        enableTimer(false);
        redrawSelf();
    }
}

void KT_View_Rec_Knob::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (!isPortBound(kValuePort))
        return;
    float value = mValueDefault;
    changeParameterValue(kValuePort, &value);
}

bool KT_View_Rec_Knob::mouseEnter(const KT_Point& point)
{
    if (const float* current
        = isPortBound(kValuePort) ? KT_PortValues(*this).getParameterValue(kValuePort) : nullptr)
        updateInfoLine(kValuePort, current);
    return false;
}

// ---- menus ----------------------------------------------------------------------------------

void KT_View_Rec_Knob::buildParameterMenu(int32_t menu)
{
    mPreselectItem = 0;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    if (isPortBound(kMenuPort)) {
        const float offset = std::floor(mMenuValue - mMenuMinimum);
        const int32_t checked
            = offset >= 0.f && offset < float(getNumMenuNames()) ? int32_t(offset) : -1;
        mPreselectItem
            = KT_addValueNameItems(*viewMan, menu, mMenuValueNames, checked, kMenuValueCommand, 0);
    }
    KT_ViewControl::buildParameterMenu(menu);
}

bool KT_View_Rec_Knob::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t offsets = viewMan->addSubMenu(0, "Rec Param Offset", 0, false);
    for (int32_t n = 1; n <= kMenuOffsets; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "Param +%d", int(n));
        viewMan->addMenuItem(offsets, kOffsetCommand, text, n,
            kMenuCopiedText | kMenuCheckable | (n == mRecParamOffset ? uint32_t(kMenuChecked) : 0u),
            nullptr);
    }
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Rec_Knob::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr) {
        if (menuId == KT_ViewMan::kMenuOwn
            && KT_MenuCommand(item->command).group() == kMenuValueCommand) {
            const int32_t k = KT_MenuCommand(item->command).code();
            if (!isPortBound(kMenuPort) || k >= getNumMenuNames())
                return false;
            const float value
                = std::min(mMenuMinimum + float(k), std::max(mMenuMinimum, mMenuMaximum));
            KT_View_MultiKnob::changeAsGesture(
                *this, editorViewMan(), viewInterface(), kMenuPort, value);
            redrawSelf();
            return true;
        }
        if (menuId == KT_ViewMan::kMenuEdit && item->command == kOffsetCommand) {
            setRecParamOffset(int32_t(item->data));
            updateInspector();
            return true;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- drawing and properties -----------------------------------------------------------------

float KT_View_Rec_Knob::displayShare() const
{
    float value = mValue;
    float lo = mValueMinimum;
    float hi = mValueMaximum;
    if (mRecording != kRecordOff && isPortBound(kRecParamPort)) {
        if (const ParameterInfo* record = getParamInfo(kRecParamPort)) {
            value = mRecordedValue;
            lo = record->minValue;
            hi = record->maxValue;
        }
    }
    if (!(hi > lo))
        return 0.f;
    const float share = (value - lo) / (hi - lo);
    return std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
}

void KT_View_Rec_Knob::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (!(r.w > 0.f) || !(r.h > 0.f))
        return;
    const float share = displayShare();
    context.pushClip();
    context.intersectClipRect(r);
    KT_Graphic* background = getSlotGraphic(kBackgroundGraphic);
    KT_Graphic* foreground = getSlotGraphic(kForeGroundGraphic);
    const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    if (background != nullptr)
        background->draw(&context, r, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (foreground != nullptr)
        foreground->draw(&context, r, share, 0.f, 1.f, nullptr, nullptr);
    if (background == nullptr && foreground == nullptr)
        KT_drawKnobFace(context, centre, std::min(r.w, r.h) * 0.5f, share, 0.f,
            { kKnobFacePalette.track, kRecKnobAccent, kKnobFacePalette.pointer });
    if (mRecording != kRecordOff) {
        // The record mark: dim while armed, bright while the steps are written.
        context.setColour(mRecording == kRecording ? kRecKnobRecording : kRecKnobArmed);
        context.fillCircle(centre, std::max(1.5f, std::min(r.w, r.h) * 0.1f));
    }
    context.popClip();
}

int32_t KT_View_Rec_Knob::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "recParamOffset", &mRecParamOffset, 0.f, float(kMaxRecParamOffset), 0.f);
    return count;
}

void KT_View_Rec_Knob::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    setRecParamOffset(mRecParamOffset);
}
