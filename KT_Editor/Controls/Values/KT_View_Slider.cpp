#include "KT_Editor/Controls/Values/KT_View_Slider.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_CompositeView.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Rack.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr KT_SlotName kSliderColourSlots[] = { "Background", "Border", "Value" };
constexpr KT_SlotName kSliderGraphicSlots[] = { "SliderBackground", "SliderValue", "SliderHandle" };
constexpr int32_t kSliderValueTypes[] = { kPortContinuous, kPortXY, kPortDiscrete };
constexpr int32_t kSliderMeterTypes[] = { kPortMeter };
constexpr KT_PortDefinition kSliderPorts[] = {
    { 0, "Slider Value", 3, kSliderValueTypes },
    { 1, "Feedback", 1, kSliderMeterTypes },
};

/** The frame drawn in edit mode around an inset travel area (RRGGBBAA). */
constexpr uint32_t kInsetFrameColour = 0xFF880044u;
/** Pixels per unit above which a drag sets the value under the mouse in steps of 0.01. */
constexpr float kHundredthsPerUnit = 100.f;
/** A horizontal press beside the handle sets a whole value above this range. */
constexpr float kStraightRange = 3.f;

int32_t editCommand(int32_t number)
{
    return number * 65536 + KT_View_Slider::kEditGroup;
}

float clampTo(float v, float lo, float hi)
{
    if (!std::isfinite(v))
        return lo;
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
}

/** The next of the steps 1, 2, 2.5, 5 times powers of ten. */
float nextScaleStep(float s)
{
    const float decade = std::pow(10.f, std::floor(std::log10(s) + 1e-4f));
    const float m = s / decade;
    if (m < 1.5f)
        return 2.f * decade;
    if (m < 2.25f)
        return 2.5f * decade;
    if (m < 3.75f)
        return 5.f * decade;
    return 10.f * decade;
}

/**
 * The value bar: from the zero point of base..base+span towards the value, in `r`. Nothing for
 * an empty or broken span.
 */
bool valueBar(KT_Rect& r, bool vertical, float base, float span, float value)
{
    if (!(span != 0.f) || !std::isfinite(span) || !std::isfinite(value) || !std::isfinite(base))
        return false;
    if (vertical) {
        r.y = r.y + r.h + r.h * base / span;
        r.h = r.h * std::fabs(value / span);
        if (value > 0.f)
            r.y -= r.h;
    } else {
        r.x = r.x - r.w * base / span;
        r.w = r.w * std::fabs(value / span);
        if (value < 0.f)
            r.x -= r.w;
    }
    return true;
}

void frameBounds(KT_Context& context, const KT_Rect& b)
{
    context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 1.f);
}

KT_ViewControl* controlOfItem(const KT_MenuItem* item)
{
    return item != nullptr ? reinterpret_cast<KT_ViewControl*>(intptr_t(item->data)) : nullptr;
}

} // namespace

// ---- layer selection ---------------------------------------------------------------------------

int32_t LayerSelectionExtension::layersOf(const KT_ViewControl* control)
{
    if (const auto* pane = dynamic_cast<const KT_View_Pane*>(control))
        return pane->getNumLayers();
    if (const auto* rack = dynamic_cast<const KT_View_Rack*>(control))
        return rack->getNumLayers();
    if (const auto* view = dynamic_cast<const KT_CompositeView*>(control))
        return view->getNumLayers();
    return 0;
}

void LayerSelectionExtension::selectOn(KT_ViewControl* control, int32_t layer)
{
    if (auto* pane = dynamic_cast<KT_View_Pane*>(control))
        pane->selectLayer(layer);
    else if (auto* rack = dynamic_cast<KT_View_Rack*>(control))
        rack->selectLayer(layer);
    else if (auto* view = dynamic_cast<KT_CompositeView*>(control))
        view->selectLayer(layer);
}

KT_ViewControl* LayerSelectionExtension::getClient(int32_t slot) const
{
    return slot >= 0 && slot < kNumClients ? mClients[size_t(slot)] : nullptr;
}

bool LayerSelectionExtension::attachPane(KT_ViewControl* control, int32_t index)
{
    if (index >= 1 && index < kNumClients && mClients[0] != nullptr && control != nullptr) {
        mClients[size_t(index)] = control;
        return false;
    }
    if (control == nullptr) {
        mClients.fill(nullptr);
        updateLayerCount(false);
        return true;
    }
    for (KT_ViewControl*& slot : mClients) {
        if (slot == control) {
            slot = nullptr;
            updateLayerCount(true);
            return true;
        }
    }
    for (KT_ViewControl*& slot : mClients) {
        if (slot == nullptr) {
            slot = control;
            updateLayerCount(true);
            return true;
        }
    }
    return false;
}

void LayerSelectionExtension::updateLayerCount(bool apply)
{
    int32_t smallest = -1;
    for (const KT_ViewControl* client : mClients) {
        if (client == nullptr)
            continue;
        const int32_t n = layersOf(client);
        smallest = smallest < 0 ? n : std::min(smallest, n);
    }
    mHighestLayer = smallest < 0 ? 0 : std::max(0, std::min(kMaxLayers, smallest) - 1);
    const int32_t before = mCurrentLayer;
    mCurrentLayer = std::min(mCurrentLayer, mHighestLayer);
    if (apply && mCurrentLayer != before)
        applyLayer();
}

void LayerSelectionExtension::setNormalizedValue(float share)
{
    if (!std::isfinite(share))
        share = 0.f;
    share = std::clamp(share, 0.f, 1.f);
    mCurrentLayer = int32_t(std::round(float(mHighestLayer) * share));
    applyLayer();
}

void LayerSelectionExtension::applyLayer()
{
    for (KT_ViewControl* client : mClients) {
        if (client == nullptr)
            continue;
        if (mCurrentLayer < layersOf(client))
            selectOn(client, mCurrentLayer);
        else
            KT_STD::debugPrint("LayerSelectionExtension layer > numLayers,... check your code!");
    }
}

void LayerSelectionExtension::buildMenu(KT_ViewMan* viewMan, int32_t flags)
{
    mMenu = -1;
    if (viewMan == nullptr)
        return;
    if ((flags & 2) != 0)
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    mMenu = viewMan->addSubMenu(0, "Attach Pane", 0, false);
    // Every layered container with two or more layers lists itself (message 43); the ones held
    // are not told apart here: a second choice of one lets it go.
    viewMan->sendMessage(kObjControl, KT_ViewControl::kMsgMenuLayeredContainers, mMenu, this);
    if ((flags & 1) != 0)
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
}

bool LayerSelectionExtension::handleMenuChoice(
    int32_t menuId, int32_t chosen, const KT_MenuItem* item)
{
    if (menuId != KT_ViewMan::kMenuEdit || chosen == 0 || item == nullptr || mMenu < 0)
        return false;
    if (KT_MenuCommand(item->command).group() != kAttachCommand || item->menuNumber() != mMenu)
        return false;
    if (KT_ViewControl* control = controlOfItem(item))
        attachPane(control, -1);
    return true;
}

bool LayerSelectionExtension::setProperty(
    const char* name, int32_t id, const char* value, KT_ViewMan* viewMan)
{
    if (name == nullptr || std::strcmp(name, "clientpane") != 0)
        return false;
    if (id < 0 || id >= kNumClients || value == nullptr || viewMan == nullptr)
        return true;
    KT_Tree* root = viewMan->getEditRoot();
    KT_ViewControl* control = root != nullptr ? findControlByName(root, value) : nullptr;
    if (control != nullptr)
        attachPane(control, id);
    return true;
}

void LayerSelectionExtension::outputProperties(std::string& out, const char* controlName) const
{
    for (int32_t i = 0; i < kNumClients; ++i)
        if (const KT_ViewControl* client = mClients[size_t(i)])
            KT_appendPropertyLine(out, controlName, "clientpane", i, client->getName());
}

void LayerSelectionExtension::forget(const KT_Object* control)
{
    bool changed = false;
    for (KT_ViewControl*& slot : mClients) {
        if (slot != nullptr && static_cast<const KT_Object*>(slot) == control) {
            slot = nullptr;
            changed = true;
        }
    }
    if (changed)
        updateLayerCount(false);
}

// ---- slider: set-up
// ------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Slider, "Slider", 24.f, 103.f, 23, false, "Slider", true)

KT_View_Slider::KT_View_Slider(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 2, kSliderPorts, 0, nullptr, 3, kSliderColourSlots, 3, kSliderGraphicSlots, false);
    KT_adoptControlType(*this);
    mWantsWheelUndo = true;
}

int32_t KT_View_Slider::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("leftInset", &mLeftInset, 0.f, 16.f, 0.f, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("rightInset", &mRightInset, 0.f, 16.f, 0.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat("topInset", &mTopInset, 0.f, 16.f, 0.f, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("bottomInset", &mBottomInset, 0.f, 16.f, 0.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeBool("feedbackIsValue", &mFeedbackIsValue, 0.f);
    array[count++] = KT_PropertyDescriptor::makeBool("wantRTZ", &mWantRTZ, 0.f);
    return count;
}

// ---- slider: value
// -------------------------------------------------------------------------------

bool KT_View_Slider::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == kValuePort && record != nullptr) {
        const KT_PortDefinition* definition = getPortDefinition(kValuePort);
        if (definition == nullptr || definition->acceptsType(record->type)) {
            mMinimum = record->minValue;
            mMaximum = record->maxValue;
            mDefault = record->defaultValue;
            mDiscrete = (record->type & 0xFF) == kPortDiscrete;
            mValueNames.clear();
            const float span = mMaximum - mMinimum;
            // A wide or broken range keeps no names: its values show as numbers.
            if (mDiscrete && std::isfinite(span) && span >= 0.f && span < float(kMaxValueNames)) {
                KT_View_Interface* vi = viewInterface();
                const int32_t count = int32_t(span) + 1;
                mValueNames.resize(size_t(count));
                for (int32_t i = 0; i < count; ++i) {
                    ValueName& entry = mValueNames[size_t(i)];
                    entry.fill('\0');
                    const float v = mMinimum + float(i);
                    if (vi != nullptr)
                        vi->getParameterText(record->ParamID, &v, entry.data(), entry.size());
                    entry.back() = '\0';
                }
            }
        }
    }
    const bool bound = KT_ViewControl::connectParameterPort(index, record);
    // The meter is polled; a refused one is not.
    if (index == kFeedbackPort && record != nullptr && bound)
        enableTimer(true);
    if (index == kValuePort)
        mValue = getValue(kValuePort);
    return bound;
}

void KT_View_Slider::setParameterValue(int32_t portNumber, const void* value)
{
    KT_ViewControl::setParameterValue(portNumber, value);
    // Only the slider's own parameter is its value: a meter on the feedback port is not.
    if (portNumber == kValuePort && value != nullptr)
        mValue = getValue(kValuePort);
}

void KT_View_Slider::changeParameterValue(int32_t portNumber, const void* value)
{
    if (value == nullptr)
        return;
    if (portNumber != kValuePort) {
        KT_ViewControl::changeParameterValue(portNumber, value);
        return;
    }
    const float v = clampTo(*static_cast<const float*>(value), mMinimum, mMaximum);
    const float span = mMaximum - mMinimum;
    mLayers.setNormalizedValue((v - mMinimum) / (span != 0.f ? span : 1.f));
    KT_ViewControl::changeParameterValue(portNumber, &v);
    mValue = getValue(kValuePort);
    if (mDiscrete && isPortBound(kValuePort))
        postValueName();
}

float KT_View_Slider::defaultPosition() const
{
    // The default is a parameter value; the slider's value is its position on the value curve.
    return KT_PortValues(*this).applyValueCurve(kValuePort, false, mDefault);
}

void KT_View_Slider::setValue(float value)
{
    changeParameterValue(kValuePort, &value);
}

void KT_View_Slider::valueNameText(char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return;
    text[0] = '\0';
    const KT_ParameterPort* port = getPort(kValuePort);
    const ParameterInfo* record = getParamInfo(kValuePort);
    if (port == nullptr || record == nullptr)
        return;
    if (port->valueToString != nullptr) {
        const float v = mValue;
        port->valueToString->formatValue(editorViewMan(), record, &v, text, size);
        text[size - 1] = '\0';
        return;
    }
    const float offset = mValue - record->minValue;
    if (!mValueNames.empty() && std::isfinite(offset) && offset >= 0.f
        && offset < float(mValueNames.size())) {
        KT_copyBounded(text, size, mValueNames[size_t(int32_t(offset))].data());
        return;
    }
    KT_STD::sprintv(text, size, "%d", KT_View_Interface::wholeOf(mValue));
}

void KT_View_Slider::postValueName()
{
    const ParameterInfo* record = getParamInfo(kValuePort);
    if (record == nullptr)
        return;
    char text[KT_ValueToStringObject::kTextSize] = {};
    valueNameText(text, sizeof(text));
    KT_PortValues::postValueInfo(*this, editorViewMan(), viewInterface(), *record, text);
}

// ---- slider: geometry
// ----------------------------------------------------------------------------

KT_Rect KT_View_Slider::innerRect() const
{
    return { mBounds.x + mLeftInset, mBounds.y + mTopInset, mBounds.w - (mLeftInset + mRightInset),
        mBounds.h - (mTopInset + mBottomInset) };
}

float KT_View_Slider::getNormalizedPosition() const
{
    // An empty range has no position: it draws at the start.
    float p = emptyRange() ? 0.f : (mValue - mMinimum) / (mMaximum - mMinimum);
    if (!std::isfinite(p))
        p = 0.f;
    p = std::clamp(p, 0.f, 1.f);
    return mUpsideDown ? 1.f - p : p;
}

void KT_View_Slider::updateHandleRect()
{
    const KT_Graphic* handle = getSlotGraphic(kSliderHandle);
    if (handle == nullptr)
        return;
    const float gw = handle->getWidth();
    const float gh = handle->getHeight();
    if (!(gw > 0.f) || !(gh > 0.f))
        return;
    const KT_Rect in = innerRect();
    const float p = getNormalizedPosition();
    if (mVertical) {
        const float t = gh * in.w / gw;
        mHandleRect = { in.x, in.y + (1.f - p) * (in.h - t), in.w, t };
        mHandleLength = t;
    } else {
        const float t = gw * in.h / gh;
        mHandleRect = { in.x + p * (in.w - t), in.y, t, in.h };
        mHandleLength = t;
    }
}

bool KT_View_Slider::isPointInHandle(const KT_Point& point)
{
    if (getSlotGraphic(kSliderHandle) == nullptr)
        return false;
    updateHandleRect();
    const KT_Rect& r = mHandleRect;
    return point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h;
}

float KT_View_Slider::handleExtent(float length)
{
    if (getSlotGraphic(kSliderHandle) == nullptr)
        return 0.f;
    const float g = mVertical ? mHandleRect.h : mHandleRect.w;
    return g == length ? length - 1.f : g;
}

float KT_View_Slider::valueFromPoint(const KT_Point& point)
{
    const KT_Rect in = innerRect();
    const float c = mVertical ? point.y : point.x;
    const float start = mVertical ? in.y : in.x;
    const float length = mVertical ? in.h : in.w;
    if (mVertical) {
        KT_STD::debugPrint("Control: %f %f %f %f", double(mBounds.x), double(mBounds.y),
            double(mBounds.w), double(mBounds.h));
        KT_STD::debugPrint("Inset: %f %f %f %f", double(mLeftInset), double(mTopInset),
            double(mRightInset), double(mBottomInset));
        KT_STD::debugPrint(
            "result: %f %f %f %f", double(in.x), double(in.y), double(in.w), double(in.h));
    }
    if (emptyRange())
        return mMinimum;
    if (mDiscrete) {
        float n = length > 0.f ? (c - start) / length : 0.f;
        KT_STD::debugPrint("normValue %f", double(n));
        n = std::clamp(std::isfinite(n) ? n : 0.f, 0.f, 1.f);
        if (mVertical)
            n = 1.f - n;
        if (mUpsideDown)
            n = 1.f - n;
        const float v = std::trunc((mMaximum - mMinimum + 1.f) * n + mMinimum);
        return clampTo(v, mMinimum, mMaximum);
    }
    const float g = handleExtent(length);
    const float travel = length - g;
    float n = travel > 0.f ? (c - start - g * 0.5f) / travel : 0.f;
    n = std::clamp(std::isfinite(n) ? n : 0.f, 0.f, 1.f);
    if (mVertical)
        n = 1.f - n;
    if (mUpsideDown)
        n = 1.f - n;
    return n * (mMaximum - mMinimum) + mMinimum;
}

float KT_View_Slider::getDragScale()
{
    const KT_Rect in = innerRect();
    const float length = mVertical ? in.h : in.w;
    const float travel = length - handleExtent(length);
    const float r = mMaximum - mMinimum;
    // Nothing to scale against: one unit per pixel.
    if (!(travel > 0.f) || !(r > 0.f) || !std::isfinite(r))
        return 1.f;
    const float reach = 1.5f * travel;
    // The steps reach any finite ratio long before this many.
    constexpr int32_t kMaxSteps = 200;
    if (r > travel) {
        if (r <= reach)
            return 1.f;
        float s = 2.f;
        for (int32_t i = 0; i < kMaxSteps && r > reach * s; ++i)
            s = nextScaleStep(s);
        return s;
    }
    if (r < travel) {
        if (reach <= r)
            return 1.f;
        float s = 2.f;
        for (int32_t i = 0; i < kMaxSteps && reach / s > r; ++i)
            s = nextScaleStep(s);
        return 1.f / s;
    }
    return 1.f;
}

// ---- slider: input
// -------------------------------------------------------------------------------

bool KT_View_Slider::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    const bool bound = isPortBound(kValuePort);
    if ((modifiers & kContext) != 0 && bound) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr)
            return false;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        buildParameterMenu(0);
        KT_ControlMenus(*this).buildAssignMenu(0);
        return viewMan->showMenu(0);
    }
    // An empty range takes no value.
    if (emptyRange())
        return false;
    if ((modifiers & kControl) != 0) {
        setValue(defaultPosition());
        return false;
    }
    if (mFeedbackIsValue && isPortBound(kFeedbackPort))
        setValue(mFeedbackValue);
    mFine = false;
    mHandleGrabbed = false;
    if (mDiscrete) {
        mStraight = true;
    } else {
        mStraight = false;
        mFine = (modifiers & kShift) != 0;
        if (mVertical || isPointInHandle(point)) {
            mHandleGrabbed = true;
        } else if (mMaximum - mMinimum > kStraightRange) {
            KT_STD::debugPrint("click ain't in handle, we set a straight value");
            mStraight = true;
        }
    }
    if (!mDiscrete && !mStraight && (mFine || mHandleGrabbed)) {
        mAnchorValue = mValue;
        mPress = point;
    } else {
        mouseDrag(point, modifiers);
    }
    // The host hears the value at the press, in parameter units.
    float value = KT_PortValues(*this).applyValueCurve(kValuePort, true, mValue);
    sendParameterValue(kValuePort, &value);
    return true;
}

void KT_View_Slider::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (emptyRange())
        return;
    const float along = mVertical ? mBounds.h : mBounds.w;
    const float r = mMaximum - mMinimum;
    const float d = mVertical ? mPress.y - point.y : point.x - mPress.x;
    if (mStraight) {
        setValue(std::floor(valueFromPoint(point) + 0.5f));
    } else if (mFine) {
        setValue(clampTo(mAnchorValue + 0.01f * d, mMinimum, mMaximum));
    } else if (along > kHundredthsPerUnit * r) {
        setValue(std::floor(100.f * valueFromPoint(point) + 0.5f) * 0.01f);
    } else if (mHandleGrabbed && !mDiscrete) {
        setValue(mAnchorValue + d * getDragScale());
    } else {
        const float hl = mHandleLength;
        const float half = std::floor(hl * 0.5f);
        const float x0 = mBounds.x + 1.f + half;
        const float y0 = mBounds.y + 1.f + half;
        const float w = mBounds.w - 2.f - hl;
        const float h = mBounds.h - 2.f - hl;
        float n = 0.f;
        if (mVertical)
            n = h > 0.f ? 1.f - (point.y - y0) / h : 0.f;
        else
            n = w > 0.f ? (point.x - x0) / w : 0.f;
        const float v = mUpsideDown ? mMaximum - n * r : mMinimum + n * r;
        if (v != mValue)
            setValue(v);
    }
}

void KT_View_Slider::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (mWantRTZ && !emptyRange())
        setValue(defaultPosition());
}

void KT_View_Slider::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    // The control base frames the double click with one "Change Parameter" record.
    if (!emptyRange())
        setValue(defaultPosition());
}

void KT_View_Slider::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (mWantRTZ || isGestureActive() || emptyRange())
        return;
    const bool fine = (mMaximum - mMinimum <= 1.f && mValueNames.empty()) || (modifiers & kShift);
    float step = fine ? 0.01f : 1.f;
    if (delta < 0)
        step = -step;
    if (mUpsideDown)
        step = -step;
    mAnchorValue = clampTo(mValue + step, mMinimum, mMaximum);
    if (mAnchorValue != mValue)
        setValue(mAnchorValue);
}

bool KT_View_Slider::mouseEnter(const KT_Point& point)
{
    const ParameterInfo* record = getParamInfo(kValuePort);
    if (record != nullptr && (record->flags & KT_PF_Hidden) != 0)
        return false;
    if (mDiscrete && record != nullptr) {
        postValueName();
        return true;
    }
    const float value = KT_PortValues(*this).applyValueCurve(kValuePort, true, mValue);
    updateInfoLine(kValuePort, &value);
    return true;
}

void KT_View_Slider::timer()
{
    if (!isVisible(true) || !isPortBound(kFeedbackPort))
        return;
    const float* value = KT_PortValues(*this).getParameterValue(kFeedbackPort);
    if (value != nullptr && *value != mFeedbackValue) {
        mFeedbackValue = *value;
        redrawSelf();
    }
}

// ---- slider: drawing
// -----------------------------------------------------------------------------

void KT_View_Slider::draw(KT_Context& context)
{
    if (mFeedbackIsValue)
        mValue = mFeedbackValue;
    const KT_Rect& b = mBounds;
    if (KT_Graphic* background = getSlotGraphic(kSliderBackground))
        background->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_Graphic* handle = getSlotGraphic(kSliderHandle)) {
        updateHandleRect();
        handle->draw(&context, mHandleRect, 1.f, 0.f, 1.f, nullptr, nullptr);
    }
    if (KT_NamedColour* colour = getSlotColour(kBackground)) {
        context.setPaint(colour);
        context.fillRect(b);
    }
    if (KT_NamedColour* colour = getSlotColour(kBorder)) {
        context.setPaint(colour);
        frameBounds(context, b);
    }
    if (KT_Graphic* valueGraphic = getSlotGraphic(kSliderValue)) {
        const float share = emptyRange() ? 0.f : (mValue - mMinimum) / (mMaximum - mMinimum);
        valueGraphic->draw(&context, b, std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f,
            0.f, 1.f, nullptr, nullptr);
    }
    if (KT_NamedColour* colour = getSlotColour(kValue)) {
        KT_Rect bar { b.x + 1.f, b.y + 1.f, b.w - 2.f, b.h - 2.f };
        float base = mMinimum;
        float span = mMaximum - mMinimum;
        float v = mValue;
        if (const ParameterInfo* meter = getParamInfo(kFeedbackPort)) {
            base = meter->minValue;
            span = meter->maxValue - meter->minValue;
            v = mFeedbackValue;
        }
        if (valueBar(bar, mVertical, base, span, v)) {
            context.setPaint(colour);
            context.fillRect(bar);
        }
    }
    const KT_Rect in = innerRect();
    if (isInEditMode() && (in.w != b.w || in.h != b.h)) {
        context.setColour(kInsetFrameColour);
        frameBounds(context, in);
    }
}

// ---- slider: menus and messages
// ------------------------------------------------------------------

bool KT_View_Slider::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, editCommand(kMenuVertical), "vertical", 0,
        kMenuCheckable | (mVertical ? uint32_t(kMenuChecked) : 0u), nullptr);
    viewMan->addMenuItem(0, editCommand(kMenuUpsideDown), "upsideDown", 0,
        kMenuCheckable | (mUpsideDown ? uint32_t(kMenuChecked) : 0u), nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    mFormatterMenu = viewMan->addSubMenu(0, "Value To String", 0, false);
    KT_ParameterPort* port = getPort(kValuePort);
    if (port != nullptr && port->valueToString == nullptr)
        port->valueToString = viewMan->findValueToString("generic");
    if (KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance()) {
        for (KT_Tree* node = registry->firstValueToString(); node != nullptr;
             node = node->getNextSibling()) {
            auto* formatter = dynamic_cast<KT_ValueToStringObject*>(node);
            if (formatter == nullptr)
                continue;
            const bool checked = port != nullptr && port->valueToString == formatter;
            viewMan->addMenuItem(mFormatterMenu, kFormatterCommand, formatter->getName(),
                int64_t(intptr_t(formatter)),
                kMenuCheckable | (checked ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
    }
    mLayers.buildMenu(viewMan, 2);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Slider::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (mLayers.handleMenuChoice(menuId, index, item))
        return true;
    if (menuId == KT_ViewMan::kMenuEdit) {
        const int32_t group = KT_MenuCommand(item->command).group();
        const int32_t number = KT_MenuCommand(item->command).code();
        if (group == kEditGroup && number == kMenuVertical) {
            mVertical = !mVertical;
            redrawSelf();
            return true;
        }
        if (group == kEditGroup && number == kMenuUpsideDown) {
            mUpsideDown = !mUpsideDown;
            redrawSelf();
            return true;
        }
        if (group == kFormatterCommand && mFormatterMenu >= 0
            && item->menuNumber() == mFormatterMenu) {
            auto* formatter = reinterpret_cast<KT_ValueToStringObject*>(intptr_t(item->data));
            if (KT_ParameterPort* port = getPort(kValuePort); port != nullptr && formatter)
                port->valueToString = formatter;
            redrawSelf();
            return true;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_Slider::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgControlGone && sender != nullptr)
        mLayers.forget(sender);
    if (code == kMsgListLinkable) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan != nullptr && !isDisposed())
            viewMan->addMenuItem(argument, argument * 65536 + kMenuCmdControlItem, getName(),
                int64_t(intptr_t(static_cast<KT_ViewControl*>(this))),
                kMenuCopiedText | kMenuCheckable
                    | (pointer == static_cast<KT_ViewControl*>(this) ? uint32_t(kMenuChecked) : 0u),
                nullptr);
        return;
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

KT_ViewControl* KT_View_Slider::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* slider = dynamic_cast<KT_View_Slider*>(copy)) {
        slider->mVertical = mVertical;
        slider->mUpsideDown = mUpsideDown;
    }
    return copy;
}

// ---- slider: script lines
// ------------------------------------------------------------------------

void KT_View_Slider::appendControlLines(std::string& out)
{
    const size_t before = out.size();
    KT_ViewControl::appendControlLines(out);
    // A control that wrote nothing (no type record) gets no lines of its own either.
    if (out.size() == before)
        return;
    KT_appendPropertyLine(out, getName(), "direction", 0, mVertical ? "vertical" : "horizontal");
    if (mUpsideDown)
        KT_appendPropertyLine(out, getName(), "order", 0, "upsideDown");
}

void KT_View_Slider::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    mLayers.outputProperties(out, getName());
}

void KT_View_Slider::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && value != nullptr) {
        if (std::strcmp(name, "direction") == 0)
            mVertical = std::strcmp(value, "vertical") == 0;
        else if (std::strcmp(name, "order") == 0)
            mUpsideDown = std::strcmp(value, "upsideDown") == 0;
        else
            mLayers.setProperty(name, id, value, editorViewMan());
    }
    KT_ViewControl::setProperty(name, id, value);
}
