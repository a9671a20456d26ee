#include "KT_Editor/Controls/Graphs/KT_View_DataGraph.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ParameterPort.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Math/KT_Math.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kComplexTypes[] = { kPortComplex };
constexpr int32_t kValueTypes[] = { kPortContinuous, kPortMeter, kPortDiscrete };
constexpr KT_PortDefinition kDataGraphPorts[] = {
    { 0, "DataGraph Value", 1, kComplexTypes },
    { 1, "Oscilloscope", 1, kComplexTypes },
    { 2, "DoUpdate", 3, kValueTypes },
    { 3, "Plain Spectrum", 1, kComplexTypes },
    { 4, "Blur", 3, kValueTypes },
    { 5, "Meter Value (On)", 3, kValueTypes },
    { 6, "Points", 1, kComplexTypes },
    { 7, "Meter Value (Off)", 3, kValueTypes },
};
constexpr KT_SlotName kDataGraphColourSlots[]
    = { "Background", "Border", "Value", "Value2", "Marks", "Grid" };
constexpr KT_SlotName kDataGraphGraphicSlots[] = { "DataGraphBackground", "DataGraphAlphaMask" };

constexpr uint32_t kContextClick = 2;
constexpr float kDbPerOctave = 6.0377364f;
constexpr float kSilentDb = -120.f;
/** Decibels beyond any real spectrum: wilder values from a broken record are cut to these. */
constexpr float kDbLimit = 400.f;
constexpr int32_t kDefaultTransform = 2048;
constexpr float kDefaultRate = 44100.f;
constexpr float kDefaultPower = 0.5f;
constexpr int32_t kRateWarningPeriod = 100;
/** Frames of bad rates between two warnings; process-wide as the warning is. */
std::atomic<int32_t> gRateWarningCountdown { 0 };

float decibels(float power)
{
    const float amplitude = std::sqrt(power);
    if (!(amplitude >= 0.00001f))
        return kSilentDb;
    return std::clamp(fastLog2(amplitude) * kDbPerOctave, -kDbLimit, kDbLimit);
}

float readFloat(const uint8_t* bytes, int32_t word)
{
    float value = 0.f;
    std::memcpy(&value, bytes + size_t(word) * 4u, 4u);
    return value;
}

int32_t readInt(const uint8_t* bytes, int32_t word)
{
    int32_t value = 0;
    std::memcpy(&value, bytes + size_t(word) * 4u, 4u);
    return value;
}

bool finitePoint(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

// ---- type record and making --------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_DataGraph, "DataGraph", 128.f, 128.f, 23, false, "DataGraph", true)

KT_View_DataGraph::KT_View_DataGraph(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    setupSlots(0, kNumPorts, kDataGraphPorts, 0, nullptr, 6, kDataGraphColourSlots, 2,
        kDataGraphGraphicSlots, true);
    KT_adoptControlType(*this);
    boundsChanged();
}

KT_View_DataGraph::~KT_View_DataGraph() = default;

int32_t KT_View_DataGraph::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t base = KT_FontControl::getPropertyDescriptors(array);
    KT_PropertyDescriptor* own = array + base;
    own[0] = KT_PropertyDescriptor::makeFloat("min dB", &mMinDb, -100.f, 10.f, -24.f, 1.f);
    own[1] = KT_PropertyDescriptor::makeFloat("range dB", &mRangeDb, 6.f, 120.f, 48.f, 1.f);
    own[2] = KT_PropertyDescriptor::makeFloat(
        "Line Width Normal", &mLineWidthNormal, 0.5f, 5.f, 1.f, 0.1f);
    own[3] = KT_PropertyDescriptor::makeFloat(
        "Line Width Thick", &mLineWidthThick, 0.5f, 5.f, 1.f, 0.1f);
    own[4] = KT_PropertyDescriptor::makeInt(
        "Redraws before Standby", &mRedrawsBeforeStandby, 1.f, 100.f, 5.f);
    return base + 5;
}

// ---- ports --------------------------------------------------------------------------------------

bool KT_View_DataGraph::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == kPortSpectrum && record != nullptr && record->maxValue != float(kSpectrumBytes)) {
        KT_STD::debugPrint("KT_View_DataGraph::connectParameterPort %s Param 3 / %s is wrong type",
            getName(), record->shortName);
        mPointCount = 0;
        return false;
    }
    const bool bound = KT_FontControl::connectParameterPort(index, record);
    if (index == kPortScope && bound)
        registerPreferenceOnce();
    return bound;
}

const void* KT_View_DataGraph::portData(int32_t port) const
{
    const KT_ParameterPort* p = getPort(port);
    KT_View_Interface* vi = viewInterface();
    if (p == nullptr || p->parameter == nullptr || vi == nullptr)
        return nullptr;
    return vi->getParameterValuePointer(*p->parameter);
}

int32_t KT_View_DataGraph::portBytes(int32_t port) const
{
    const ParameterInfo* record = isPortBound(port) ? getParamInfo(port) : nullptr;
    if (record == nullptr || !(record->maxValue > 0.f))
        return 0;
    // Blocks are at most a few megabytes; a wilder maximum is a broken record.
    return int32_t(std::min(record->maxValue, 64.f * 1024.f * 1024.f));
}

float KT_View_DataGraph::portFloat(int32_t port, float fallback) const
{
    const auto* value = static_cast<const float*>(portData(port));
    return value != nullptr && std::isfinite(*value) ? *value : fallback;
}

int32_t KT_View_DataGraph::scopeModeCount() const
{
    return isPortBound(kPortScope) ? KT_GraphTrails::kModeCount : KT_GraphTrails::kPlainModeCount;
}

void KT_View_DataGraph::registerPreferenceOnce()
{
    KT_ViewMan* viewMan = editorViewMan();
    if (mPreferenceRegistered || viewMan == nullptr)
        return;
    mPreferenceRegistered = true;
    KT_GraphTrails::registerPreference(viewMan, KT_GraphFamily::kDataGraph, scopeModeCount());
}

// ---- marks and state ----------------------------------------------------------------------------

int32_t KT_View_DataGraph::getMarkPixel(int32_t i) const
{
    return i >= 0 && i <= kMaxMarks ? mMarkPixel[i] : kEndMark;
}

float KT_View_DataGraph::getMarkFrequency(int32_t i) const
{
    return i >= 0 && i < kMaxMarks ? mMarkFrequency[i] : 0.f;
}

float KT_View_DataGraph::getColumnDb(int32_t column) const
{
    return column >= 0 && column < kMaxColumns ? mDbValues[column] : 0.f;
}

KT_Context* KT_View_DataGraph::getPlotContext() const
{
    return mPlotContext.get();
}

// ---- input --------------------------------------------------------------------------------------

bool KT_View_DataGraph::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    if ((modifiers & kContextClick) != 0 && viewMan != nullptr) {
        KT_GraphTrails::showModeMenu(
            *viewMan, this, point, KT_GraphFamily::kDataGraph, scopeModeCount());
        return false;
    }
    redrawSelf();
    return false;
}

bool KT_View_DataGraph::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (KT_GraphTrails::performModeMenu(
            editorViewMan(), KT_GraphFamily::kDataGraph, menuId, index, item)
        == KT_GraphTrails::MenuChoice::kHandled)
        return true;
    return KT_FontControl::performMenu(point, menuId, index, item);
}

// ---- timer --------------------------------------------------------------------------------------

void KT_View_DataGraph::updateMeter(int32_t port, float& stored, bool& due)
{
    if (!isPortBound(port))
        return;
    const float value = portFloat(port, stored);
    const KT_PortValues values(*this);
    const float minimum = values.getMinValue(port);
    const float maximum = values.getMaxValue(port);
    const float normalised = maximum != minimum ? (value - minimum) / (maximum - minimum) : 0.f;
    if (std::fabs(value - stored) > 0.00001f && std::isfinite(normalised)) {
        stored = normalised;
        due = true;
    }
}

void KT_View_DataGraph::timer()
{
    bool redrawDue = false;
    if (--mRedrawCountdown < -1) {
        mRedrawCountdown = mRedrawPeriod;
        redrawDue = true;
    }
    if (!isVisible())
        return;
    updateMeter(kPortMeterOn, mMeterOn, redrawDue);
    updateMeter(kPortMeterOff, mMeterOff, redrawDue);
    if (isPortBound(kPortDoUpdate)) {
        const float value = portFloat(kPortDoUpdate, mLastUpdateValue);
        mUnchangedTicks = value == mLastUpdateValue ? mUnchangedTicks + 1 : 0;
        mLastUpdateValue = value;
        if (mUnchangedTicks < mRedrawsBeforeStandby) {
            renderPlot();
            // A "new data" flag that reading the block clears (the scope's) must be compared
            // as it stands after the read: a flag that stays set would look unchanged and
            // stop the graph while new data keeps coming. A counter reads the same either way.
            mLastUpdateValue = portFloat(kPortDoUpdate, mLastUpdateValue);
            redrawSelf();
            return;
        }
    } else if (--mRenderCountdown < 0) {
        mRenderCountdown
            = KT_GraphTrails::currentMode(KT_GraphFamily::kDataGraph) == KT_GraphTrails::kEco ? 2
                                                                                              : 1;
        renderPlot();
        redrawSelf();
        return;
    }
    // A graph whose data stood still long enough shows its last picture: an open editor at
    // rest draws nothing.
    if (redrawDue && !(isPortBound(kPortDoUpdate) && mUnchangedTicks >= mRedrawsBeforeStandby))
        redrawSelf();
}

// ---- the plot -----------------------------------------------------------------------------------

void KT_View_DataGraph::buildPlot()
{
    mPointCount = 0;
    static constexpr int32_t kPortOfSource[]
        = { kPortScope, kPortSpectrum, kPortValues, kPortPoints };
    while (mPlotSource < kSourceNone && !isPortBound(kPortOfSource[mPlotSource]))
        ++mPlotSource;
    switch (mPlotSource) {
    case kSourceScope:
        buildScope();
        break;
    case kSourceSpectrum:
        buildSpectrum();
        break;
    case kSourceValues:
        buildValues();
        break;
    case kSourcePoints:
        buildPoints();
        break;
    default:
        break;
    }
}

void KT_View_DataGraph::buildScope()
{
    const auto* bytes = static_cast<const uint8_t*>(portData(kPortScope));
    if (bytes == nullptr || portBytes(kPortScope) < kScopeSamples)
        return;
    const float w = mBounds.w - 4.f;
    for (int32_t k = 0; k < kScopeSamples; ++k)
        mPlotPoints[k] = { 2.f + float(k) * w / 511.f, mScopeTable[bytes[k]] };
    mPointCount = kScopeSamples;
    mLineMode = 1;
}

void KT_View_DataGraph::buildSpectrum()
{
    const ParameterInfo* record = getParamInfo(kPortSpectrum);
    if (record == nullptr || record->maxValue < float(kSpectrumBytes)) {
        KT_STD::debugPrint("KT_View_DataGraph %s Param 3 / %s is wrong type", getName(),
            record != nullptr ? record->shortName : "");
        mPointCount = 0;
        return;
    }
    const int32_t width = std::max(0, int32_t(mBounds.w));
    // Marks every 23 px, as many as their table holds.
    mMarkCount = std::min(width / kMarkSpacing, kMaxMarks);
    for (int32_t j = 0; j < mMarkCount; ++j)
        mMarkPixel[j]
            = int32_t(std::floor((float(j) + 0.5f) * float(width) / float(mMarkCount) + 0.5f));
    mMarkPixel[mMarkCount] = kEndMark;
    std::fill(std::begin(mMarkFrequency), std::end(mMarkFrequency), 0.f);

    const auto* bytes = static_cast<const uint8_t*>(portData(kPortSpectrum));
    if (bytes == nullptr)
        KT_STD::debugPrint("Spectrum = NULL");
    float rate = bytes != nullptr ? readFloat(bytes, 1) : kDefaultRate;
    int32_t transform = bytes != nullptr ? readInt(bytes, 0) : kDefaultTransform;
    bool useRecord = bytes != nullptr;
    if (bytes != nullptr) {
        if (rate >= kMinRate && rate <= kMaxRate) {
            if (mHighFrequency > rate / 2.f)
                mHighFrequency = rate / 2.f;
        } else {
            if (gRateWarningCountdown.fetch_sub(1) - 1 < 0) {
                KT_STD::debugPrint("sample rate %d in spectrum out of bounds. Set to 44k1 default.",
                    std::isfinite(rate) ? int32_t(std::clamp(rate, -2.e9f, 2.e9f)) : 0);
                gRateWarningCountdown.store(kRateWarningPeriod);
            }
            useRecord = false;
        }
        // A transform length the bins cannot hold (or none) would make bin positions meaningless.
        if (rate <= kMinRate || rate >= kMaxRate || transform < kMinTransform
            || transform > kMaxTransform)
            useRecord = false;
    }
    float power[kBins];
    if (useRecord) {
        const float b0 = readFloat(bytes, 3) / 2048.f;
        power[0] = b0 * b0;
        for (int32_t k = 1; k < kBins; ++k) {
            const float re = readFloat(bytes, 2 + k) / 2048.f;
            const float im = readFloat(bytes, 1026 + k) / 2048.f;
            power[k] = re * re + im * im;
        }
    } else {
        std::fill(std::begin(power), std::end(power), kDefaultPower);
        transform = kDefaultTransform;
        rate = kDefaultRate;
    }
    float db[kBins];
    for (int32_t k = 0; k < kBins; ++k)
        db[k] = decibels(power[k]);

    const float binWidth = rate / float(transform);
    const float startBin = mLowFrequency / binWidth;
    const float endBin = mHighFrequency / binWidth;
    if (!(startBin > 0.f) || startBin > 500.f || !(endBin >= startBin) || width <= 0) {
        KT_STD::debugPrint("startBin %f, endBin %f", double(startBin), double(endBin));
        mPointCount = 0;
        return;
    }
    // The column values and the points fit 1023 columns; a wider graph plots its left part.
    const int32_t columns = std::min(width, kMaxColumns);
    const float ratio = std::pow(endBin / startBin, 1.f / float(width));
    float e = startBin;
    int32_t mark = 0;
    int32_t i = 0;
    // Fine resolution: less than one bin from column to column, interpolated.
    for (; i < columns && e * ratio < e + 1.f; ++i) {
        const int32_t j = std::min(int32_t(e), kBins - 3);
        const float t = e - float(j);
        const float d0 = db[j], d1 = db[j + 1], d2 = db[j + 2];
        const float dm = j >= 1 ? db[j - 1] : d0;
        const float m0 = (d1 - dm) * 0.5f;
        const float m1 = (d2 - d0) * 0.5f;
        const float t2 = t * t, t3 = t2 * t;
        mDbValues[i] = (2.f * t3 - 3.f * t2 + 1.f) * d0 + (t3 - 2.f * t2 + t) * m0
            + (-2.f * t3 + 3.f * t2) * d1 + (t3 - t2) * m1;
        if (mark < mMarkCount && mMarkPixel[mark] == i)
            mMarkFrequency[mark++] = e * binWidth;
        e *= ratio;
    }
    // Coarse: the loudest bin of the column's span.
    for (; i < columns; ++i) {
        const float next = e * ratio;
        const int32_t first = std::min(int32_t(e), kBins - 1);
        const int32_t last = std::clamp(int32_t(next), first + 1, kBins);
        float loudest = power[first];
        for (int32_t k = first + 1; k < last; ++k)
            loudest = std::max(loudest, power[k]);
        mDbValues[i] = decibels(loudest);
        if (mark < mMarkCount && mMarkPixel[mark] <= i)
            mMarkFrequency[mark++] = next * binWidth;
        e = next;
    }
    const float s = (mBounds.h - 9.f) / mRangeDb;
    const float y0 = (mRangeDb + mMinDb) * s - 9.f;
    mPlotPoints[0] = { 0.f, y0 - s * mDbValues[0] };
    for (int32_t c = 0; c < columns; ++c)
        mPlotPoints[c + 1] = { float(c), y0 - s * mDbValues[c] };
    mPointCount = columns + 1;
    mLineMode = 1;
}

void KT_View_DataGraph::buildValues()
{
    const auto* bytes = static_cast<const uint8_t*>(portData(kPortValues));
    const int32_t size = portBytes(kPortValues);
    if (bytes == nullptr || size < 8)
        return;
    const int64_t room = (size - 8) / 4;
    int64_t m = std::clamp<int64_t>(readInt(bytes, 1), 0, kMaxPoints);
    int64_t n = std::max<int32_t>(readInt(bytes, 0), 0);
    if (m == 0)
        return;
    // Only whole curves that the block holds and the point buffer takes.
    n = std::min({ n, room / m, int64_t(kMaxPoints) / m });
    mRangeEnd = int32_t(std::clamp(mMeterOn, 0.f, 1.f) * float(m));
    mRangeStart = int32_t(std::clamp(mMeterOff, 0.f, 1.f) * float(m));
    const float step = m > 1 ? (mBounds.w - 1.f) / float(m - 1) : 0.f;
    int32_t count = 0;
    for (int64_t c = 0; c < n; ++c)
        for (int64_t k = 0; k < m; ++k) {
            float value = readFloat(bytes, int32_t(2 + c * m + k));
            if (!std::isfinite(value))
                value = 0.f;
            mPlotPoints[count++]
                = { 0.5f + float(k) * step, (1.f - value) * (mBounds.h - 1.f) + 0.5f };
        }
    mPointCount = count;
    mLineMode = 1;
}

void KT_View_DataGraph::buildPoints()
{
    const auto* bytes = static_cast<const uint8_t*>(portData(kPortPoints));
    const int32_t pairs = std::min(portBytes(kPortPoints) / 8, kMaxPoints);
    if (bytes == nullptr)
        return;
    int32_t count = 0;
    for (int32_t k = 0; k < pairs; ++k) {
        const float x = readFloat(bytes, 2 * k);
        const float y = readFloat(bytes, 2 * k + 1);
        if (x > -100.f && x < 100.f && y > -100.f && y < 100.f)
            mPlotPoints[count++] = { x * mBounds.w / 200.f + mBounds.w / 2.f,
                y * mBounds.h / 200.f + mBounds.h / 2.f };
    }
    mPointCount = count;
    mLineMode = 0;
}

void KT_View_DataGraph::renderPlot()
{
    ++mRenderCount;
    registerPreferenceOnce();
    buildPlot();
    if (mPointCount <= 0)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    if (mPlotContext == nullptr) {
        const KT_Rect area { 0.f, 0.f, mBounds.w, mBounds.h };
        if (viewMan != nullptr) {
            mPlotContext = viewMan->createOffscreenContext(area);
        } else if (mBounds.w >= 1.f && mBounds.h >= 1.f && mBounds.w <= 16384.f
            && mBounds.h <= 16384.f) {
            mPlotContext = std::make_unique<KT_AGG_Context>(int(mBounds.w), int(mBounds.h));
        }
        if (mPlotContext == nullptr)
            return;
    }
    mPlotContext->setClipRect({ 0.f, 0.f, mBounds.w, mBounds.h });
    const int32_t mode = KT_GraphTrails::readModePreference(viewMan, KT_GraphFamily::kDataGraph);
    KT_GraphTrails::ageTrail(*mPlotContext, mode, isPortBound(kPortScope));
    drawPlot();
    applyMask();
}

void KT_View_DataGraph::drawPlot()
{
    KT_NamedColour* value = getSlotColour(kValue);
    if (value == nullptr)
        return;
    KT_Context& layer = *mPlotContext;
    const int32_t count = std::clamp(mPointCount, 0, kMaxPoints);
    for (int32_t k = 0; k < count; ++k)
        if (!finitePoint(mPlotPoints[k].x, mPlotPoints[k].y))
            mPlotPoints[k] = { 0.f, 0.f };
    if (mLineMode == 0) {
        uint32_t* pixels = layer.getPixels();
        const float scale = layer.getScale() > 0.f ? layer.getScale() : 1.f;
        for (int32_t k = 0; k < count && pixels != nullptr; ++k) {
            const float fx = mPlotPoints[k].x * scale;
            const float fy = mPlotPoints[k].y * scale;
            if (!(fx >= 0.f && fy >= 0.f && fx < float(layer.getWidth())
                    && fy < float(layer.getHeight())))
                continue;
            // Blue, green, red, alpha bytes 100, 255, 100, 255.
            pixels[ptrdiff_t(fy) * layer.getStride() + ptrdiff_t(fx)] = 0xFF64FF64u;
        }
        return;
    }
    KT_NamedColour* value2 = getSlotColour(kValue2);
    if (value2 == nullptr) {
        layer.setPaint(value);
        layer.strokePolyline(mPlotPoints, count, 1.f, false);
        return;
    }
    mRangeStart = std::max(mRangeStart, 0);
    mRangeEnd = std::max(mRangeEnd, 0);
    mRangeStart = std::min(mRangeStart, mRangeEnd);
    mRangeEnd = std::min(mRangeEnd, count - 1);
    if (mRangeStart >= mRangeEnd)
        mRangeStart = mRangeEnd = 0;
    if (mRangeStart > 0) {
        layer.setPaint(value2);
        layer.strokePolyline(mPlotPoints, mRangeStart + 1, 1.f, false);
        layer.setPaint(value);
        layer.strokePolyline(mPlotPoints + mRangeStart, mRangeEnd - mRangeStart, 1.f, false);
    } else if (mRangeEnd > 0) {
        layer.setPaint(value);
        layer.strokePolyline(mPlotPoints, mRangeEnd, 1.f, false);
    }
    if (mRangeEnd < count - 2) {
        const int32_t from = mRangeEnd > 0 ? mRangeEnd - 1 : 0;
        layer.setPaint(value2);
        layer.strokePolyline(mPlotPoints + from, count - from, 1.f, false);
    }
}

void KT_View_DataGraph::applyMask()
{
    KT_Graphic* graphic = getSlotGraphic(kAlphaMask);
    if (graphic == nullptr || mPlotContext == nullptr)
        return;
    const int32_t w = mPlotContext->getWidth();
    const int32_t h = mPlotContext->getHeight();
    if (mMaskContext == nullptr || graphic != mMaskGraphic || w != mMaskWidth || h != mMaskHeight) {
        mMaskContext = std::make_unique<KT_AGG_Context>(w, h);
        graphic->drawDefault(mMaskContext.get(), { 0.f, 0.f, float(w), float(h) });
        mMaskGraphic = graphic;
        mMaskWidth = w;
        mMaskHeight = h;
    }
    mPlotContext->maskFromContext(mMaskContext.get(), 1.f, false);
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_DataGraph::renderBackground(KT_Context& context)
{
    KT_ViewMan* viewMan = editorViewMan();
    const KT_Rect area { 0.f, 0.f, mBounds.w, mBounds.h };
    if (mBackgroundContext == nullptr && viewMan != nullptr)
        mBackgroundContext = viewMan->createOffscreenContext(area);
    if (mBackgroundContext == nullptr)
        return;
    KT_Context& layer = *mBackgroundContext;
    layer.clear();
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        layer.setPaint(background);
        layer.fillRect(area);
    }
    if (KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic)) {
        const int gw = int(std::clamp(graphic->getWidth(), 1.f, 4096.f));
        const int gh = int(std::clamp(graphic->getHeight(), 1.f, 4096.f));
        if (mBackgroundGraphicContext == nullptr || mBackgroundGraphicContext->getWidth() != gw
            || mBackgroundGraphicContext->getHeight() != gh)
            mBackgroundGraphicContext = std::make_unique<KT_AGG_Context>(gw, gh);
        mBackgroundGraphicContext->clear();
        graphic->drawDefault(mBackgroundGraphicContext.get(), { 0.f, 0.f, float(gw), float(gh) });
        const float blur = portFloat(kPortBlur, 0.f);
        if (isPortBound(kPortBlur) && blur > 0.f)
            mBackgroundGraphicContext->gaussianBlur(std::min(blur * 0.1f, 15.f));
        mBackgroundGraphicContext->drawInto(
            &layer, { 0.f, 0.f, float(layer.getWidth()), float(layer.getHeight()) }, 1);
    }
    const float scale = context.getScale();
    layer.drawInto(&context,
        { mBounds.x * scale, mBounds.y * scale, float(layer.getWidth()), float(layer.getHeight()) },
        1);
}

void KT_View_DataGraph::draw(KT_Context& context)
{
    if (mFont != nullptr)
        context.setFont(mFont);
    context.setFontSize(mFontSize);
    if (mPlotContext == nullptr)
        renderPlot();
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic);
    if (background != nullptr || graphic != nullptr) {
        if (mPlotContext != nullptr) {
            renderBackground(context);
        } else {
            if (background != nullptr) {
                context.setPaint(background);
                context.fillRect(mBounds);
            }
            if (graphic != nullptr)
                graphic->drawDefault(&context, mBounds);
        }
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        if (mPlotContext != nullptr) {
            mPlotContext->setPaint(border);
            mPlotContext->frameRect({ 0.5f, 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 1.f);
        } else {
            context.setPaint(border);
            context.frameRect(
                { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 1.f);
        }
    }
    drawScale(context);
    if (mPlotContext != nullptr) {
        const float scale = context.getScale();
        mPlotContext->drawInto(&context,
            { mBounds.x * scale, mBounds.y * scale, float(mPlotContext->getWidth()),
                float(mPlotContext->getHeight()) },
            1);
    }
}

void KT_View_DataGraph::drawScale(KT_Context& context)
{
    KT_NamedColour* marks = getSlotColour(kMarks);
    if (marks == nullptr || !isPortBound(kPortSpectrum))
        return;
    KT_NamedColour* grid = getSlotColour(kGrid);
    const float f = mFontSize;
    const float left = mBounds.x;
    const float top = mBounds.y;
    const float y = mBounds.h - std::floor(f / 2.f);
    char text[32];
    const float textScale = context.getScale() > 0.f ? context.getScale() : 1.f;
    // Where the marks crowd (high frequencies on a narrow graph) a label that would run into the
    // one before it is left out; its grid line stays.
    float lastRight = -1.e9f;
    for (int32_t j = 0; j < mMarkCount && j < kMaxMarks; ++j) {
        const float hz = mMarkFrequency[j];
        if (!(hz > 0.f) || hz >= 20000.f)
            continue;
        const int32_t whole = int32_t(hz);
        if (whole < 1000)
            KT_STD::sprintv(text, "%d", whole);
        else
            KT_STD::sprintv(text, "%d.%dk", whole / 1000, (whole % 1000) / 100);
        const float x = float(mMarkPixel[j]);
        const float half = context.getTextWidthDevice(text) / textScale / 2.f;
        if (left + x - half > lastRight + 2.f) {
            context.setPaint(marks);
            context.drawText(text, { left + x - 20.f, top + y - f + 2.f, 40.f, f }, 1, 0);
            lastRight = left + x + half;
        }
        if (grid != nullptr) {
            const float gx = std::floor(left + x + 0.5f) + 0.5f;
            context.setPaint(grid);
            context.drawLine({ gx, top }, { gx, top + y - f }, 1.f);
        }
    }
    const int32_t row = int32_t(y / 9.f);
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    float widest = 1.f;
    char levels[9][16];
    for (int32_t k = 0; k < 9; ++k) {
        const int32_t level = int32_t(mRangeDb / 2.f - float(k) * mRangeDb / 8.f);
        KT_STD::sprintv(levels[k], level > 0 ? "+%d" : "%d", level);
        widest = std::max(widest, context.getTextWidthDevice(levels[k]) / scale);
    }
    // Labels that would overlap the one above are left out.
    float lastBottom = -1.e9f;
    for (int32_t k = 0; k < 8; ++k) {
        if (grid != nullptr) {
            const float ly = top + std::trunc(0.75f * f) + float(k * row);
            context.setPaint(grid);
            context.drawLine({ left + 2.f, ly }, { left + mBounds.w - 2.f, ly }, 1.f);
        }
        const KT_Rect box { left + mBounds.w - widest - 2.f, top + float(k * row), widest, f };
        if (box.y > lastBottom) {
            context.setPaint(marks);
            context.drawText(levels[k], box, 2, 0);
            lastBottom = box.y + box.h;
        }
    }
}

void KT_View_DataGraph::boundsChanged()
{
    const float h = mBounds.h;
    float v = h;
    for (float& entry : mScopeTable) {
        entry = v;
        v -= h / 255.f;
    }
    KT_ViewMan* viewMan = editorViewMan();
    const float scale
        = viewMan != nullptr && viewMan->getGuiScale() > 0.f ? viewMan->getGuiScale() : 1.f;
    const float w = std::clamp(mBounds.w * scale, 1.f, 16384.f);
    const float hh = std::clamp(mBounds.h * scale, 1.f, 16384.f);
    for (std::unique_ptr<KT_AGG_Context>* layer : { &mPlotContext, &mBackgroundContext })
        if (*layer != nullptr) {
            (*layer)->setSize(int(w), int(hh));
            (*layer)->setScale(scale, 0.f, 0.f);
        }
    if (mPlotContext != nullptr)
        renderPlot();
    redrawSelf();
}
