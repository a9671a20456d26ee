#include "KT_Editor/Controls/Graphs/KT_View_EQView.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Graphs/KT_EQCurves.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kEQSetTypes[] = { kPortContinuous };
constexpr int32_t kEQMeterTypes[] = { kPortMeter };
constexpr int32_t kEQModeTypes[] = { kPortDiscrete };

constexpr KT_PortDefinition kEQViewPorts[] = {
    { 0, "Freq LowShelf", 1, kEQSetTypes },
    { 1, "Freq Mid1", 1, kEQSetTypes },
    { 2, "Freq Mid2", 1, kEQSetTypes },
    { 3, "Freq HiShelf", 1, kEQSetTypes },
    { 4, "Gain LowShelf", 1, kEQSetTypes },
    { 5, "Gain Mid1", 1, kEQSetTypes },
    { 6, "Gain Mid2", 1, kEQSetTypes },
    { 7, "Gain HiShelf", 1, kEQSetTypes },
    { 8, "S/Q Low", 1, kEQSetTypes },
    { 9, "Q Mid1", 1, kEQSetTypes },
    { 10, "Q Mid2", 1, kEQSetTypes },
    { 11, "S/Q High", 1, kEQSetTypes },
    { 12, "Output Gain", 1, kEQSetTypes },
    { 13, "Freq LowShelf M", 1, kEQMeterTypes },
    { 14, "Freq Mid1 M", 1, kEQMeterTypes },
    { 15, "Freq Mid2 M", 1, kEQMeterTypes },
    { 16, "Freq HiShelf M", 1, kEQMeterTypes },
    { 17, "Gain LowShelf M", 1, kEQMeterTypes },
    { 18, "Gain Mid1 M", 1, kEQMeterTypes },
    { 19, "Gain Mid2 M", 1, kEQMeterTypes },
    { 20, "Gain HiShelf M", 1, kEQMeterTypes },
    { 21, "S/Q Low M", 1, kEQMeterTypes },
    { 22, "Q Mid1 M", 1, kEQMeterTypes },
    { 23, "Q Mid2 M", 1, kEQMeterTypes },
    { 24, "S/Q High M", 1, kEQMeterTypes },
    { 25, "Output Gain M", 1, kEQMeterTypes },
    { 26, "EQ Mode", 1, kEQModeTypes },
};
constexpr int32_t kEQViewNumPorts = int32_t(sizeof(kEQViewPorts) / sizeof(kEQViewPorts[0]));
static_assert(kEQViewNumPorts == 2 * (3 * KT_View_EQView::kBands + 1) + 1);

constexpr KT_SlotName kEQColourSlots[] = { "Background", "Border", "Value", "Meter" };
constexpr KT_SlotName kEQViewGraphicSlots[] = { "EQViewBackground", "EQViewHandle1",
    "EQViewHandle2", "EQViewHandle3", "EQViewHandle4", "EQViewGainHandle" };
static_assert(sizeof(kEQViewGraphicSlots) / sizeof(kEQViewGraphicSlots[0])
    == size_t(KT_View_EQView::kBands + 2));

/** Modes at and above this one draw on the filter baseline near the bottom. */
constexpr int32_t kFirstFilterMode = 2;
/** The filter modes whose meter curve carries the meter output gain. */
bool addsMeterOutput(int32_t mode)
{
    return mode >= 2 && mode <= 4;
}

/** A mode value from a parameter: the nearest integer, held where an int32 holds it. */
int32_t roundedMode(float value)
{
    if (!std::isfinite(value))
        return 0;
    return int32_t(std::lround(std::clamp(value, -1.0e9f, 1.0e9f)));
}

bool inside(const KT_Rect& r, const KT_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

} // namespace

// ---- shared by the four- and six-band views ---------------------------------------------------

KT_View_EQBands::KT_View_EQBands(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t bands)
    : KT_ViewControl(viewMan, bounds)
    , mBands(std::clamp(bands, int32_t(1), kMaxBands))
{
}

void KT_View_EQBands::addPeak(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addPeak(pts, count, p, g, q);
}

void KT_View_EQBands::addLowShelf(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addLowShelf(pts, count, p, g, q);
}

void KT_View_EQBands::addHighShelf(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addHighShelf(pts, count, p, g, q);
}

void KT_View_EQBands::addLowPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addLowPass(pts, count, p, g, q);
}

void KT_View_EQBands::addHighPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addHighPass(pts, count, p, g, q);
}

void KT_View_EQBands::addBandPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addBandPass(pts, count, p, g, q);
}

const float* KT_View_EQBands::getStoredValue(int32_t port) const
{
    return port >= 0 && port < valueCount() ? &mValues[size_t(port)] : nullptr;
}

float KT_View_EQBands::getMeterValue(int32_t valuePort) const
{
    return valuePort >= 0 && valuePort < valueCount() ? mMeters[size_t(valuePort)] : 0.f;
}

void KT_View_EQBands::setParameterValue(int32_t portNumber, const void* value)
{
    if (value != nullptr && portNumber >= 0 && portNumber <= modePort()) {
        float v = *static_cast<const float*>(value);
        if (portNumber == modePort()) {
            mMode = roundedMode(v);
        } else {
            if (!std::isfinite(v)) {
                KT_STD::debugPrint(
                    "%s: port %d got a value that is not a number; 0 taken", getName(), portNumber);
                v = 0.f;
            }
            if (portNumber < valueCount())
                mValues[size_t(portNumber)] = v;
            else
                mMeters[size_t(portNumber - valueCount())] = v;
        }
    }
    KT_ViewControl::setParameterValue(portNumber, value);
}

void KT_View_EQBands::timer()
{
    for (int32_t k = 0; k < valueCount(); ++k) {
        const int32_t port = meterPort(k);
        if (!isPortBound(port))
            continue;
        if (const float* value = KT_PortValues(*this).getParameterValue(port))
            setParameterValue(port, value);
    }
}

void KT_View_EQBands::setDefaultFrequencies(const float* frequencies)
{
    for (int32_t band = 0; band < mBands; ++band) {
        mValues[size_t(freqPort(band))] = frequencies[band];
        mMeters[size_t(freqPort(band))] = frequencies[band];
    }
}

// ---- geometry and curves ----------------------------------------------------------------------

float KT_View_EQBands::valueBaseline() const
{
    return mMode < kFirstFilterMode ? mBounds.y + (mBounds.h - 1.f) / 2.f
                                    : mBounds.y + mBounds.h - 10.f;
}

float KT_View_EQBands::meterBaseline() const
{
    return mMode < kFirstFilterMode
        ? mBounds.y + (mBounds.h - 1.f) / 2.f - 2.f * mMeters[size_t(outputPort())]
        : mBounds.y + mBounds.h - 10.f;
}

KT_Rect KT_View_EQBands::handleRect(int32_t slot, float centreX, float gain) const
{
    const KT_Graphic* graphic = getSlotGraphic(slot);
    if (graphic == nullptr)
        return {};
    const float gw = graphic->getWidth();
    const float gh = graphic->getHeight();
    return { centreX - gw / 2.f, mBounds.y + (mBounds.h - 1.f) / 2.f - gh / 2.f - 2.f * gain, gw,
        gh };
}

KT_Rect KT_View_EQBands::bandHandleRect(int32_t band) const
{
    if (band < 0 || band >= mBands)
        return {};
    const float centreX = mBounds.x + kMargin + 2.f * mValues[size_t(freqPort(band))];
    return handleRect(band + 1, centreX, mValues[size_t(gainPort(band))]);
}

KT_Rect KT_View_EQBands::bandHitRect(int32_t band) const
{
    KT_Rect r = bandHandleRect(band);
    r.y += 0.5f;
    return r;
}

KT_Rect KT_View_EQBands::outputHandleRect() const
{
    const KT_Graphic* graphic = getSlotGraphic(mBands + 1);
    if (graphic == nullptr)
        return {};
    const float out = mValues[size_t(outputPort())];
    const float shown = out > kMaxGain ? kOutputHandleBeyond
        : out < -kMaxGain              ? -kOutputHandleBeyond
                                       : out;
    const float gw = graphic->getWidth();
    KT_Rect r = handleRect(mBands + 1, 0.f, shown);
    r.x = mBounds.x + mBounds.w - gw;
    return r;
}

void KT_View_EQBands::applyShape(Shape shape, KT_Point* pts, float p, float g, float q)
{
    // Through the class's own shape operations: a derived view may draw its bands its way.
    switch (shape) {
    case kPeak:
        addPeak(pts, kCurvePoints, p, g, q);
        break;
    case kLowShelf:
        addLowShelf(pts, kCurvePoints, p, g, q);
        break;
    case kHighShelf:
        addHighShelf(pts, kCurvePoints, p, g, q);
        break;
    case kLowPass:
        addLowPass(pts, kCurvePoints, p, g, q);
        break;
    case kHighPass:
        addHighPass(pts, kCurvePoints, p, g, q);
        break;
    case kBandPass:
        addBandPass(pts, kCurvePoints, p, g, q);
        break;
    case kNoShape:
        break;
    }
}

void KT_View_EQBands::addBandShapes(KT_Point* pts, bool meter)
{
    const auto& v = meter ? mMeters : mValues;
    const float outputGain = meter && addsMeterOutput(mMode) ? v[size_t(outputPort())] : 0.f;
    for (int32_t band = 0; band < mBands; ++band)
        applyShape(bandShape(mMode, band), pts, v[size_t(freqPort(band))],
            2.f * (v[size_t(gainPort(band))] + outputGain), v[size_t(qPort(band))]);
}

void KT_View_EQBands::buildValueCurve()
{
    KT_EQCurves::resetCurve(mValueCurve.data(), kCurvePoints, mBounds.x + kMargin, valueBaseline());
    addBandShapes(mValueCurve.data(), false);
}

void KT_View_EQBands::buildMeterCurve(KT_Point* out)
{
    KT_EQCurves::resetCurve(out, kCurvePoints, mBounds.x + kMargin, meterBaseline());
    addBandShapes(out, true);
}

// ---- input ------------------------------------------------------------------------------------

void KT_View_EQBands::applyUserChange(int32_t port, float value)
{
    if (port < 0 || port > modePort())
        return;
    if (port < valueCount())
        mValues[size_t(port)] = value;
    changeParameterValue(port, &value);
}

bool KT_View_EQBands::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mSelected = kNothingSelected;
    if ((modifiers & kAltKey) != 0) {
        for (int32_t k = 0; k < valueCount(); ++k)
            applyUserChange(k, mMeters[size_t(k)]);
        return false;
    }
    mSecondaryGesture = (modifiers & kSecondaryButton) != 0;
    mLastY = mPressPoint.y;
    for (int32_t band = 0; band < mBands; ++band) {
        if (getSlotGraphic(band + 1) != nullptr && inside(bandHitRect(band), point)) {
            mSelected = band;
            return true;
        }
    }
    if (getSlotGraphic(mBands + 1) != nullptr && inside(outputHandleRect(), point)) {
        mSelected = mBands;
        return true;
    }
    if (!mSecondaryGesture)
        return true;
    return showContextMenu(point);
}

void KT_View_EQBands::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mSelected < 0 || mSelected > mBands)
        return;
    const float dy = point.y - mLastY;
    if (mSelected == mBands) {
        if (dy == 0.f)
            return;
        mLastY = point.y;
        const float out = mValues[size_t(outputPort())] - dy / 2.f;
        applyUserChange(outputPort(), std::clamp(out, -kMaxOutputGain, kMaxOutputGain));
        return;
    }
    const int32_t band = mSelected;
    if (mSecondaryGesture) {
        if (dy == 0.f)
            return;
        const float q = mValues[size_t(qPort(band))] - dy;
        applyUserChange(qPort(band), std::clamp(q, KT_EQCurves::kMinQ, KT_EQCurves::kMaxQ));
        mLastY = point.y;
        return;
    }
    // Frequency and gain are read back from the handle's drawn centre, so that the handle stays
    // under the pointer at any height.
    const float frequency = (point.x - (mBounds.x + kMargin)) / 2.f;
    const float gain = (mBounds.y + (mBounds.h - 1.f) / 2.f - point.y) / 2.f;
    applyUserChange(freqPort(band), std::clamp(frequency, 0.f, 100.f));
    applyUserChange(gainPort(band), std::clamp(gain, -kMaxGain, kMaxGain));
}

void KT_View_EQBands::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    mSelected = kNothingSelected;
}

// ---- menus ------------------------------------------------------------------------------------

bool KT_View_EQBands::showContextMenu(const KT_Point& point)
{
    KT_ViewMan* vm = editorViewMan();
    if (vm == nullptr)
        return false;
    vm->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    vm->addMenuItem(0, menuCommand(kItemCopy), "copy", 0, 0, nullptr);
    vm->addMenuItem(0, menuCommand(kItemPaste), "paste", 0, 0, nullptr);
    vm->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    vm->addMenuItem(0, menuCommand(kItemClear), "clear", 0, 0, nullptr);
    if (isPortBound(modePort())) {
        vm->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        addModeItems(*vm);
    }
    return vm->showMenu();
}

bool KT_View_EQBands::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (KT_MenuCommand(item->command).group() != kMenuGroup || item->isSubMenu())
        return KT_ViewControl::performMenu(point, menuId, index, item);
    if (menuId != KT_ViewMan::kMenuOwn)
        return false;
    const int32_t chosen = KT_MenuCommand(item->command).signedCode();
    CopyBuffer& buffer = copyBuffer();
    switch (chosen) {
    case kItemCopy: {
        std::lock_guard<std::mutex> guard(buffer.lock);
        std::copy_n(mValues.begin(), valueCount(), buffer.values.begin());
        return true;
    }
    case kItemPaste: {
        std::array<float, kMaxValues> pasted {};
        {
            std::lock_guard<std::mutex> guard(buffer.lock);
            pasted = buffer.values;
        }
        for (int32_t k = 0; k < valueCount(); ++k)
            applyUserChange(k, pasted[size_t(k)]);
        return true;
    }
    case kItemClear:
        for (int32_t k = 0; k < valueCount(); ++k) {
            const ParameterInfo* record = isPortBound(k) ? getParamInfo(k) : nullptr;
            if (record != nullptr && (record->type & 0xFF) < kPortMeter)
                applyUserChange(k, record->defaultValue);
        }
        return true;
    default:
        if (chosen >= kItemFirstMode && chosen <= kItemFirstMode + 7)
            applyUserChange(modePort(), float(chosen - kItemFirstMode));
        return true;
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void KT_View_EQBands::draw(KT_Context& context)
{
    context.pushClip();
    context.intersectClipRect(mBounds);
    if (KT_Graphic* background = getSlotGraphic(kBackgroundGraphic))
        background->drawDefault(&context, mBounds);
    if (KT_NamedColour* colour = getSlotColour(kBackground)) {
        context.setPaint(colour);
        context.fillRect(mBounds);
    }
    if (KT_NamedColour* colour = getSlotColour(kBorder)) {
        context.setPaint(colour);
        context.frameRect(
            { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 1.f);
    }
    auto strokeCurve = [&context](const KT_Point* pts) {
        for (int32_t i = 0; i + 1 < kCurvePoints; ++i)
            context.drawLine(pts[i], pts[i + 1], 1.f);
    };
    if (KT_NamedColour* colour = getSlotColour(kMeter)) {
        std::array<KT_Point, kCurvePoints> meter {};
        buildMeterCurve(meter.data());
        context.setPaint(colour);
        strokeCurve(meter.data());
    }
    if (KT_NamedColour* colour = getSlotColour(kValue)) {
        buildValueCurve();
        context.setPaint(colour);
        strokeCurve(mValueCurve.data());
    }
    for (int32_t band = 0; band < mBands; ++band)
        if (KT_Graphic* handle = getSlotGraphic(band + 1))
            handle->drawDefault(&context, bandHandleRect(band));
    if (KT_Graphic* handle = getSlotGraphic(mBands + 1))
        handle->drawDefault(&context, outputHandleRect());
    context.popClip();
}

// ---- the four-band view -------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_EQView, "EQView", 221.f, 117.f, 23, false, "EQView", true)

KT_View_EQBands::CopyBuffer& KT_View_EQView::sharedCopyBuffer()
{
    // Before any copy, paste brings the views' own defaults, in port order.
    static CopyBuffer buffer { {},
        { 20.f, 40.f, 60.f, 80.f, 0.f, 0.f, 0.f, 0.f, 50.f, 25.f, 25.f, 50.f, 0.f } };
    return buffer;
}

KT_View_EQView::KT_View_EQView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_EQBands(viewMan, bounds, kBands)
{
    setupSlots(0, kEQViewNumPorts, kEQViewPorts, 0, nullptr, 4, kEQColourSlots, kBands + 2,
        kEQViewGraphicSlots, true);
    KT_adoptControlType(*this);
    const float frequencies[kBands] = { 20.f, 40.f, 60.f, 80.f };
    setDefaultFrequencies(frequencies);
}

KT_View_EQBands::Shape KT_View_EQView::bandShape(int32_t mode, int32_t band) const
{
    static constexpr Shape kByMode[][kBands] = {
        { kLowShelf, kPeak, kPeak, kHighShelf },
        { kPeak, kPeak, kPeak, kPeak },
        { kLowPass, kBandPass, kBandPass, kHighPass },
        { kBandPass, kBandPass, kBandPass, kBandPass },
        { kBandPass, kBandPass, kBandPass, kBandPass },
    };
    if (band < 0 || band >= kBands)
        return kNoShape;
    const int32_t row = mode >= 0 && mode < 5 ? mode : 0;
    return kByMode[row][band];
}

void KT_View_EQView::addModeItems(KT_ViewMan& viewMan)
{
    static constexpr const char* kTexts[] = { "EQ", "Peaks", "Filter LP-BP-BP-HP", "Bandpasses" };
    for (int32_t m = 0; m < 4; ++m) {
        const uint32_t flags = kMenuCheckable | (getMode() == m ? uint32_t(kMenuChecked) : 0u);
        viewMan.addMenuItem(0, menuCommand(kItemFirstMode + m), kTexts[m], 0, flags, nullptr);
    }
    const ParameterInfo* record = getParamInfo(modePort());
    if (record != nullptr && record->maxValue >= 4.f)
        viewMan.addMenuItem(0, menuCommand(kItemFirstMode + 4), "panned BPs", 0, 0, nullptr);
}
