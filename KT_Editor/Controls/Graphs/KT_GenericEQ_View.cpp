#include "KT_Editor/Controls/Graphs/KT_GenericEQ_View.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlType.h"

#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ValueNames.h"
#include "KT_Editor/Controls/Graphs/KT_EQCurves.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr int32_t kSetTypes[] = { kPortContinuous };
constexpr int32_t kMeterTypes[] = { kPortMeter };
constexpr int32_t kModeTypes[] = { kPortDiscrete };

/** "Freq band1" ... "Q band8", "Output Gain", the same with " M", then "EQ Mode". */
const KT_PortDefinition* portTable()
{
    static const std::array<KT_PortDefinition, KT_View_GenericEQ_View::kNumPorts> table = [] {
        std::array<KT_PortDefinition, KT_View_GenericEQ_View::kNumPorts> t {};
        const char* const quantities[] = { "Freq", "Gain", "Q" };
        for (int32_t meter = 0; meter < 2; ++meter) {
            const int32_t first = meter == 0 ? 0 : KT_View_GenericEQ_View::kMeterFreqPort;
            const char* suffix = meter == 0 ? "" : " M";
            for (int32_t i = 0; i < 25; ++i) {
                KT_PortDefinition& d = t[size_t(first + i)];
                d.index = first + i;
                if (i < 24)
                    KT_STD::sprintv(
                        d.name, sizeof d.name, "%s band%d%s", quantities[i / 8], i % 8 + 1, suffix);
                else
                    KT_STD::sprintv(d.name, sizeof d.name, "Output Gain%s", suffix);
                d.numTypes = 1;
                d.types = meter == 0 ? kSetTypes : kMeterTypes;
            }
        }
        KT_PortDefinition& mode = t[KT_View_GenericEQ_View::kModePort];
        mode.index = KT_View_GenericEQ_View::kModePort;
        std::strcpy(mode.name, "EQ Mode");
        mode.numTypes = 1;
        mode.types = kModeTypes;
        return t;
    }();
    return table.data();
}

constexpr KT_SlotName kColourSlotNames[] = { "Background", "Border", "Value", "Meter", "EQ_Handle1",
    "EQ_Handle2", "EQ_Handle3", "EQ_Handle4", "EQ_Handle5", "EQ_Handle6", "EQ_Handle7",
    "EQ_Handle8", "EQ_HandleOutline", "EQ_HandleText", "EQ_Fill1", "EQ_Fill2", "EQ_Fill3",
    "EQ_Fill4", "EQ_Fill5", "EQ_Fill6", "EQ_Fill7", "EQ_Fill8", "EQ_Outline1", "EQ_Outline2",
    "EQ_Outline3", "EQ_Outline4", "EQ_Outline5", "EQ_Outline6", "EQ_Outline7", "EQ_Outline8",
    "EQ_NeutralLine", "GainHanlde" };
static_assert(sizeof(kColourSlotNames) / sizeof(kColourSlotNames[0])
    == size_t(KT_View_GenericEQ_View::kNumColourSlots));
constexpr KT_SlotName kGraphicSlotNames[] = { "Background" };

struct KnownConfiguration {
    const char* name;
    int32_t count;
    int32_t kinds[6];
};
constexpr KnownConfiguration kKnownConfigurations[] = {
    { "4 Peaks", 4, { 0, 0, 0, 0 } },
    { "LS-Peak-Peak-HS", 4, { 2, 0, 0, 4 } },
    { "LS-P-P-P-P-HS", 6, { 2, 0, 0, 0, 0, 4 } },
    { "LP-BP-BP-HP", 4, { 3, 1, 1, 5 } },
    { "4 Bandpasses", 4, { 1, 1, 1, 1 } },
    { "Panned Bandpasses", 4, { 1, 1, 1, 1 } },
};

// The copy buffer every view of the class shares; editors on two host threads may copy and
// paste at once, so the mutex is held for the copy in or out only.
std::mutex gCopyMutex;
std::array<float, KT_View_GenericEQ_View::kNumSetValues> gCopyBuffer {};

/** Into [low, high]; not a number gives `fallback`. */
float clampTo(float v, float low, float high, float fallback)
{
    if (std::isnan(v))
        return fallback;
    return v < low ? low : (v > high ? high : v);
}

/** A whole mode id from a parameter value: rounded, or truncated (`round` false); kept inside
 *  a range an int holds, -1 for no number. */
int32_t modeIdOf(float v, bool round)
{
    if (!std::isfinite(v))
        return -1;
    const double whole = round ? std::floor(double(v) + 0.5) : std::trunc(double(v));
    return int32_t(std::clamp(whole, -1073741824.0, 1073741824.0));
}

/** Parameter values reach the drawing as they come; far outside any sensible range the
 *  geometry would only overflow the rasteriser, so drawing holds them inside this. */
float drawable(float v)
{
    return clampTo(v, -10000.f, 10000.f, 0.f);
}

} // namespace

FilterConfiguration::FilterConfiguration(
    int32_t modeId, const int32_t* bandKinds, int32_t bandCount)
    : id(modeId)
    , count(std::clamp(bandCount, 0, KT_View_GenericEQ_View::kMaxBands))
{
    kinds.assign(bandKinds, bandKinds + count);
}

// ---- type, construction -------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_GenericEQ_View, "GenericEQ_View", kDesignWidth, kDesignHeight, 23,
    false, "EQ_Generic_View", true)

KT_View_GenericEQ_View::KT_View_GenericEQ_View(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    setupSlots(0, kNumPorts, portTable(), 0, nullptr, kNumColourSlots, kColourSlotNames, 1,
        kGraphicSlotNames, true);
    KT_adoptControlType(*this);
    for (int32_t k = 1; k < kMaxBands; ++k)
        mBands[k].freq = mBands[k].meterFreq = 100.f / float(k);
    useLayout(kFallbackKinds.data(), int32_t(kFallbackKinds.size()));
}

KT_View_GenericEQ_View::~KT_View_GenericEQ_View() = default;

int32_t KT_View_GenericEQ_View::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t n = KT_FontControl::getPropertyDescriptors(array);
    using D = KT_PropertyDescriptor;
    array[n++] = D::makeFloat("MeterLineWidth", &meterLineWidth, 0.01f, 10.f, 0.1f, 0.01f);
    array[n++] = D::makeFloat("NeutralLineWidth", &neutralLineWidth, 0.01f, 10.f, 0.1f, 0.01f);
    array[n++] = D::makeFloat("HandleSize", &handleSize, 5.f, 20.f, 10.f, 0.1f);
    array[n++] = D::makeFloat("BandOutlineWidth", &bandOutlineWidth, 0.01f, 10.f, 0.1f, 0.01f);
    array[n++] = D::makeFloat("HandleInactiveAlpha", &handleInactiveAlpha, 0.f, 1.f, 0.5f, 0.01f);
    array[n++] = D::makeFloat("BandOutlineAlpha", &bandOutlineAlpha, 0.f, 1.f, 0.5f, 0.01f);
    array[n++]
        = D::makeFloat("HandleHighlightAlpha", &handleHighlightAlpha, 0.f, 0.3f, 0.1f, 0.01f);
    array[n++] = D::makeBool("BandOutlineCompleteEQ", &bandOutlineCompleteEQ, 0.f);
    return n;
}

float KT_View_GenericEQ_View::limited(float value, float low, float high, float fallback)
{
    return clampTo(value, low, high, fallback);
}

// ---- shapes -------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::addPeak(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addPeakScaled(pts, count, p, g, q, scaleX(), scaleY());
}

void KT_View_GenericEQ_View::addLowShelf(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addLowShelfScaled(pts, count, p, g, q, scaleX(), scaleY());
}

void KT_View_GenericEQ_View::addHighShelf(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addHighShelfScaled(pts, count, p, g, q, scaleX(), scaleY());
}

void KT_View_GenericEQ_View::addLowPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addLowPassScaled(pts, count, p, g, q, scaleX(), scaleY());
}

void KT_View_GenericEQ_View::addHighPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addHighPassScaled(pts, count, p, g, q, scaleX(), scaleY());
}

void KT_View_GenericEQ_View::addBandPass(KT_Point* pts, int32_t count, float p, float g, float q)
{
    KT_EQCurves::addBandPassScaled(pts, count, p, g, q, scaleX(), scaleY());
}

void KT_View_GenericEQ_View::addBandShape(
    KT_Point* pts, int32_t count, float p, float g, float q, int32_t kind)
{
    switch (kind) {
    case KT_EQCurves::kPeak:
        addPeak(pts, count, p, g, q);
        break;
    case KT_EQCurves::kBandPass:
        addBandPass(pts, count, p, g, q);
        break;
    case KT_EQCurves::kLowShelf:
        addLowShelf(pts, count, p, g, q);
        break;
    case KT_EQCurves::kLowPass:
        addLowPass(pts, count, p, g, q);
        break;
    case KT_EQCurves::kHighShelf:
        addHighShelf(pts, count, p, g, q);
        break;
    case KT_EQCurves::kHighPass:
        addHighPass(pts, count, p, g, q);
        break;
    default:
        break;
    }
}

// ---- layouts ------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::useLayout(const int32_t* kinds, int32_t count)
{
    mBandCount = std::clamp(count, 0, kMaxBands);
    for (int32_t k = 0; k < mBandCount; ++k)
        mBands[k].kind = kinds[k];
    // A handle index of the old layout may name another handle (or none) now.
    mSelected = -1;
}

int32_t KT_View_GenericEQ_View::getBandKind(int32_t band) const
{
    return band >= 0 && band < mBandCount ? mBands[band].kind : -1;
}

void KT_View_GenericEQ_View::addFilterConfigurationForName(int32_t id, const char* name)
{
    const char* text = name != nullptr ? name : "";
    KT_STD::debugPrint(
        "addFilterConfigurationForName is called with id %d and string %s", id, text);
    for (const KnownConfiguration& known : kKnownConfigurations) {
        if (std::strcmp(known.name, text) != 0)
            continue;
        mConfigurations.push_back(
            std::make_unique<FilterConfiguration>(id, known.kinds, known.count));
        KT_STD::debugPrint("adding configuration for id %d, %s", id, text);
        return;
    }
    KT_STD::debugPrint("Error: no configuration found for mode: %s.", text);
}

void KT_View_GenericEQ_View::readModeNames(std::vector<std::array<char, 32>>& names) const
{
    names.clear();
    const ParameterInfo* record = getParamInfo(kModePort);
    if (record == nullptr || !std::isfinite(record->minValue) || !std::isfinite(record->maxValue))
        return;
    KT_fillValueNames(names, *record, viewInterface(), kMaxModeTexts);
    const double values = std::floor(double(record->maxValue) - double(record->minValue)) + 1.0;
    if (values > double(kMaxModeTexts))
        KT_STD::debugPrint(
            "EQ Mode has %.0f values; only the first %d are used", values, kMaxModeTexts);
}

void KT_View_GenericEQ_View::initializeFilterConfigurations()
{
    KT_STD::debugPrint("called initializeFilterConfigurations");
    const ParameterInfo* record = getParamInfo(kModePort);
    if (!isPortBound(kModePort) || record == nullptr) {
        KT_STD::debugPrint("no ports yet?");
        return;
    }
    float chosen = -1.1f;
    if ((record->type & 0xFF) == kPortDiscrete) {
        std::vector<std::array<char, 32>> names;
        readModeNames(names);
        for (size_t i = 0; i < names.size(); ++i)
            addFilterConfigurationForName(
                modeIdOf(record->minValue + float(i), false), names[i].data());
        // The mode the parameter holds now, not its default: a preset may have changed it
        // before the editor opened, and those values were not taken.
        const float* current = KT_PortValues(*this).getParameterValue(kModePort);
        chosen = current != nullptr ? *current : record->defaultValue;
    }
    mConfigurationsReady = true;
    selectEqMode(modeIdOf(chosen, true));
}

void KT_View_GenericEQ_View::selectEqMode(int32_t id)
{
    if (!mConfigurationsReady) {
        KT_STD::debugPrint("call ignored, isFilterConfigurationInitialized is false");
        return;
    }
    if (id == mModeId)
        return;
    KT_STD::debugPrint("searching eq mode for id %d", id);
    bool found = false;
    for (const auto& configuration : mConfigurations) {
        if (configuration->id != id)
            continue;
        KT_STD::debugPrint("found eq mode and switched");
        useLayout(configuration->kinds.data(), configuration->count);
        found = true;
    }
    if (!found) {
        KT_STD::debugPrint(
            "no matching filter configuration found for mode: %d. will use 6 band as fallback", id);
        useLayout(kFallbackKinds.data(), int32_t(kFallbackKinds.size()));
    }
    mModeId = id;
    redrawSelf();
}

// ---- values -------------------------------------------------------------------------------------

const float* KT_View_GenericEQ_View::getStoredValue(int32_t port) const
{
    return const_cast<KT_View_GenericEQ_View*>(this)->valueSlot(port);
}

float* KT_View_GenericEQ_View::valueSlot(int32_t port)
{
    if (port < 0 || port >= kModePort)
        return nullptr;
    if (port == kOutputGainPort)
        return &mOutputGain;
    if (port == kMeterOutputGainPort)
        return &mMeterOutputGain;
    const bool meter = port > kOutputGainPort;
    const int32_t i = meter ? port - kMeterFreqPort : port;
    Band& band = mBands[i % kMaxBands];
    switch (i / kMaxBands) {
    case 0:
        return meter ? &band.meterFreq : &band.freq;
    case 1:
        return meter ? &band.meterGain : &band.gain;
    default:
        return meter ? &band.meterQ : &band.q;
    }
}

void KT_View_GenericEQ_View::setParameterValue(int32_t portNumber, const void* value)
{
    KT_FontControl::setParameterValue(portNumber, value);
    if (value == nullptr || portNumber < 0 || portNumber >= kNumPorts)
        return;
    const float v = *static_cast<const float*>(value);
    if (portNumber == kModePort) {
        if (std::isfinite(v))
            selectEqMode(modeIdOf(v, true));
        else
            KT_STD::debugPrint("%s: EQ Mode value is not a number", getName());
        return;
    }
    if (float* slot = valueSlot(portNumber))
        *slot = v;
}

void KT_View_GenericEQ_View::timer()
{
    // Meter parameters are bound without change notices: without this poll the meter curve
    // would stay where it was when the ports were bound.
    bool changed = false;
    for (int32_t port = kMeterFreqPort; port <= kMeterOutputGainPort; ++port) {
        if (!isPortBound(port))
            continue;
        const float* value = KT_PortValues(*this).getParameterValue(port);
        float* slot = valueSlot(port);
        if (value == nullptr || slot == nullptr || *slot == *value)
            continue;
        *slot = *value;
        changed = true;
    }
    if (changed)
        redrawSelf();
}

void KT_View_GenericEQ_View::sendValue(int32_t port, float value)
{
    changeParameterValue(port, &value);
}

// ---- geometry -----------------------------------------------------------------------------------

float KT_View_GenericEQ_View::scaleX() const
{
    const float s = mBounds.w / kDesignWidth;
    // The mapping divides by the scale: a view of no width still maps one pixel.
    return std::isfinite(s) ? std::max(s, 1.f / kDesignWidth) : 1.f;
}

float KT_View_GenericEQ_View::scaleY() const
{
    const float s = mBounds.h / kDesignHeight;
    return std::isfinite(s) ? std::max(s, 1.f / kDesignHeight) : 1.f;
}

int32_t KT_View_GenericEQ_View::pointCount() const
{
    const float n = float(kBasePoints) * scaleX();
    return n >= float(kMaxPoints) ? kMaxPoints : std::max(int32_t(n), 0);
}

float KT_View_GenericEQ_View::curveX0() const
{
    return mBounds.x + kMargin * scaleX();
}

float KT_View_GenericEQ_View::baseline() const
{
    return mModeId < 2 ? mBounds.y + (mBounds.h - 1.f) * 0.5f : mBounds.y + mBounds.h - 10.f;
}

KT_Point KT_View_GenericEQ_View::handleCentre(int32_t band) const
{
    const Band& b = mBands[std::clamp(band, 0, kMaxBands - 1)];
    return { curveX0() + 2.f * drawable(b.freq) * scaleX(),
        mBounds.y + (mBounds.h - 1.f) * 0.5f - 2.f * drawable(b.gain) * scaleY() };
}

KT_Rect KT_View_GenericEQ_View::handleHitRect(int32_t band) const
{
    const Band& b = mBands[std::clamp(band, 0, kMaxBands - 1)];
    const float w = 1.15f * b.handleWidth * scaleX();
    const float h = 1.15f * b.handleHeight * scaleY();
    const float cx = curveX0() + 2.f * drawable(b.freq) * scaleX();
    const float cy = mBounds.y + mBounds.h * 0.5f - 2.f * drawable(b.gain) * scaleY();
    return { cx - w * 0.5f, cy - h * 0.5f, w, h };
}

std::array<KT_Point, 3> KT_View_GenericEQ_View::gainHandleTriangle() const
{
    const float sx = scaleX();
    const float sy = scaleY();
    const float g = clampTo(mOutputGain, -24.f, 24.f, 0.f);
    const float cy = mBounds.y + (mBounds.h - 1.f) * 0.5f - 2.f * g * sy;
    const float right = mBounds.x + mBounds.w;
    return { { { right - 10.f * sx, cy }, { right + 10.f * sx, cy - 10.f * sy },
        { right + 10.f * sx, cy + 10.f * sy } } };
}

KT_Rect KT_View_GenericEQ_View::gainHandleHitRect() const
{
    const float g = clampTo(mOutputGain, -24.f, 24.f, 0.f);
    return { mBounds.x + mBounds.w - 20.f,
        mBounds.y + (mBounds.h - 1.f) * 0.5f - 10.f - 2.f * g * scaleY(), 20.f, 20.f };
}

float KT_View_GenericEQ_View::getHandleWidth(int32_t band) const
{
    return band >= 0 && band < kMaxBands ? mBands[band].handleWidth : 0.f;
}

// ---- input --------------------------------------------------------------------------------------

bool KT_View_GenericEQ_View::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kAlt) != 0) {
        for (int32_t port = 0; port < kNumSetValues; ++port)
            sendValue(port, *getStoredValue(port));
        return false;
    }
    redrawSelf();
    mSecondaryDrag = (modifiers & kSecondary) != 0;
    // Every press starts the vertical drags from here; an older pointer position would make the
    // first step jump.
    mLastY = point.y;
    for (int32_t k = 0; k < mBandCount; ++k) {
        const KT_Rect r = handleHitRect(k);
        if (r.contains(point)) {
            mSelected = k;
            mGrab = { point.x - (r.x + r.w * 0.5f), point.y - (r.y + r.h * 0.5f) };
            return true;
        }
    }
    if (gainHandleHitRect().contains(point)) {
        mSelected = mBandCount;
        return true;
    }
    mSelected = -1;
    if (!mSecondaryDrag)
        return true;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return true;
    bool answer = false;
    buildContextMenu(point, answer);
    return answer;
}

void KT_View_GenericEQ_View::dragTo(const KT_Point& point)
{
    const float sx = scaleX();
    const float sy = scaleY();
    if (mSelected == mBandCount) {
        const float dy = point.y - mLastY;
        if (dy == 0.f)
            return;
        mLastY = point.y;
        sendValue(kOutputGainPort,
            clampTo(clampTo(mOutputGain, -36.f, 36.f, 0.f) - dy * 0.5f / sy, -36.f, 36.f, 0.f));
        return;
    }
    if (mSelected < 0 || mSelected > mBandCount)
        return;
    const int32_t k = mSelected;
    if (mSecondaryDrag) {
        const float dy = point.y - mLastY;
        if (dy == 0.f)
            return;
        mLastY = point.y;
        sendValue(kQPort + k, clampTo(clampTo(mBands[k].q, 0.f, 100.f, 0.f) - dy, 0.f, 100.f, 0.f));
        return;
    }
    const float freq = (point.x - curveX0() - mGrab.x) * 0.5f / sx;
    sendValue(kFreqPort + k, clampTo(freq, 0.f, 100.f, 0.f));
    // The inverse of where the handle's hit rectangle is centred, so that a press without a move
    // gives back the gain it found, at any size.
    const float gain = (mBounds.y + mBounds.h * 0.5f - (point.y - mGrab.y)) * 0.5f / sy;
    sendValue(kGainPort + k, clampTo(gain, -24.f, 24.f, 0.f));
}

void KT_View_GenericEQ_View::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mSelected >= 0)
        dragTo(point);
}

void KT_View_GenericEQ_View::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (mSelected >= 0)
        dragTo(point);
    mSelected = -1;
}

void KT_View_GenericEQ_View::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    for (int32_t k = 0; k < mBandCount; ++k) {
        if (!handleHitRect(k).contains(point))
            continue;
        // The control base frames the double click as one gesture with one undo step.
        const ParameterInfo* record = getParamInfo(kGainPort + k);
        if (isPortBound(kGainPort + k) && record != nullptr)
            sendValue(kGainPort + k, record->defaultValue);
        redrawSelf();
        mSelected = -1;
        return;
    }
}

// ---- menus --------------------------------------------------------------------------------------

void KT_View_GenericEQ_View::buildContextMenu(const KT_Point& point, bool& answer)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    auto command = [](int32_t item) { return KT_MenuCommand::pack(kMenuGroup, item); };
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    viewMan->addMenuItem(0, command(kItemCopy), "copy", 0, 0, nullptr);
    viewMan->addMenuItem(0, command(kItemPaste), "paste", 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, command(kItemClear), "clear", 0, 0, nullptr);
    const ParameterInfo* record = getParamInfo(kModePort);
    if (isPortBound(kModePort) && record != nullptr) {
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        if ((record->type & 0xFF) == kPortDiscrete) {
            std::vector<std::array<char, 32>> names;
            readModeNames(names);
            if (names.size() >= 2)
                for (size_t i = 0; i < names.size(); ++i)
                    viewMan->addMenuItem(0, command(kItemMode), names[i].data(), int64_t(i),
                        kMenuCopiedText, nullptr);
        }
    }
    answer = viewMan->showMenu();
}

bool KT_View_GenericEQ_View::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr && KT_MenuCommand(item->command).group() == kMenuGroup
        && !item->isSubMenu()) {
        if (menuId == KT_ViewMan::kMenuEdit)
            return false;
        if (menuId == KT_ViewMan::kMenuOwn) {
            runMenuItem(KT_MenuCommand(item->command).signedCode(), item->data);
            return true;
        }
    }
    return KT_FontControl::performMenu(point, menuId, index, item);
}

std::array<float, KT_View_GenericEQ_View::kNumSetValues> KT_View_GenericEQ_View::readCopyBuffer()
{
    const std::lock_guard<std::mutex> lock(gCopyMutex);
    return gCopyBuffer;
}

void KT_View_GenericEQ_View::writeCopyBuffer(const std::array<float, kNumSetValues>& values)
{
    const std::lock_guard<std::mutex> lock(gCopyMutex);
    gCopyBuffer = values;
}

void KT_View_GenericEQ_View::runMenuItem(int32_t item, int64_t data)
{
    switch (item) {
    case kItemCopy: {
        std::array<float, kNumSetValues> values {};
        for (int32_t port = 0; port < kNumSetValues; ++port)
            values[size_t(port)] = *getStoredValue(port);
        writeCopyBuffer(values);
        break;
    }
    case kItemPaste: {
        const std::array<float, kNumSetValues> values = readCopyBuffer();
        for (int32_t port = 0; port < kNumSetValues; ++port)
            sendValue(port, values[size_t(port)]);
        break;
    }
    case kItemClear:
        for (int32_t port = 0; port < kNumSetValues; ++port) {
            const ParameterInfo* record = getParamInfo(port);
            if (isPortBound(port) && record != nullptr)
                sendValue(port, record->defaultValue);
        }
        break;
    case kItemMode: {
        if (data < 0 || data >= kMaxModeTexts)
            break;
        const int32_t position = int32_t(data);
        KT_STD::debugPrint("handled perform menu is called. switching eq mode to %d", position);
        // The configurations are keyed by the mode value: an item stands for minimum + its
        // position, which is the position itself only when the range starts at 0.
        const ParameterInfo* record = getParamInfo(kModePort);
        const float minimum
            = record != nullptr && std::isfinite(record->minValue) ? record->minValue : 0.f;
        sendValue(kModePort, minimum + float(position));
        break;
    }
    default:
        break;
    }
}

// ---- drawing ------------------------------------------------------------------------------------

float KT_View_GenericEQ_View::inactiveOutlineAlpha(const KT_Colour& colour) const
{
    const float luminance
        = 0.299f * colour.getRed() + 0.587f * colour.getGreen() + 0.114f * colour.getBlue();
    // Darker outlines are made more opaque to read as well as light ones; black has nothing to
    // divide by and keeps its own alpha.
    if (!(luminance > 0.f))
        return colour.getAlpha();
    const float alpha = colour.getAlpha() * limited(bandOutlineAlpha, 0.f, 1.f, 0.5f) / luminance;
    return clampTo(alpha, 0.f, 1.f, 0.f);
}

void KT_View_GenericEQ_View::drawBand(KT_Context& context, int32_t band, float base)
{
    const int32_t n = mBufferPoints;
    if (n < 1 || int32_t(mClosedPath.size()) < n + 2 || int32_t(mValueCurve.size()) < n)
        return;
    const Band& b = mBands[band];
    const float x0 = curveX0();
    const float floorBase = std::trunc(base);
    KT_Point* path = mClosedPath.data();
    path[0] = { x0, floorBase };
    path[n + 1] = { std::trunc(x0 + 2.f * float(n)) - 2.f, floorBase };
    KT_EQCurves::resetCurve(path + 1, n, x0, 0.f);
    addBandShape(
        path + 1, n, drawable(b.freq) * scaleX(), 2.f * drawable(b.gain), drawable(b.q), b.kind);
    for (int32_t i = 0; i < n; ++i) {
        const float offset = path[i + 1].y;
        mValueCurve[size_t(i)].y += offset;
        path[i + 1].y = floorBase + offset;
    }

    if (KT_NamedColour* fill = getSlotColour(kFill1 + band)) {
        context.setBlendMode(1);
        context.setPaint(fill);
        context.fillPolygon(path, n + 2);
    }
    KT_NamedColour* outline = getSlotColour(kOutline1 + band);
    if (outline == nullptr)
        return;
    context.setBlendMode(1);
    const bool selected = band == mSelected;
    if (selected)
        context.setPaint(outline);
    else
        context.setColourRGBA(outline->getRed(), outline->getGreen(), outline->getBlue(),
            inactiveOutlineAlpha(*outline));
    const float width = limited(bandOutlineWidth, 0.01f, 10.f, 0.1f);
    if (bandOutlineCompleteEQ && selected) {
        context.strokePolyline(path + 1, n, width, false);
        return;
    }
    // Only where the band leaves the baseline.
    int32_t first = -1;
    int32_t back = -1;
    for (int32_t i = 0; i < n + 2; ++i) {
        const float away = std::fabs(path[i].y - floorBase);
        if (first < 0) {
            if (away > 0.3f)
                first = i;
        } else if (away < 0.3f) {
            back = i;
            break;
        }
    }
    if (first < 0)
        return;
    const int32_t start = first + 1;
    const int32_t count = std::min((back >= 0 ? back : n) - first, n + 2 - start);
    if (count > 0)
        context.strokePolyline(path + start, count, width, false);
}

void KT_View_GenericEQ_View::drawBandHandle(KT_Context& context, int32_t band)
{
    const Band& b = mBands[band];
    const float sy = scaleY();
    const KT_Point centre = handleCentre(band);
    KT_NamedColour* colour = getSlotColour(kHandle1 + band);
    if (colour != nullptr)
        context.setPaint(colour);
    else
        context.setColourRGBA(1.f, 1.f, 1.f, 1.f);
    context.fillCircle(centre, 0.5f * b.handleWidth * sy);
    if (colour == nullptr)
        return;
    if (KT_NamedColour* ring = getSlotColour(kHandleOutline)) {
        if (band == mSelected)
            context.setPaint(ring);
        else
            context.setColourRGBA(ring->getRed(), ring->getGreen(), ring->getBlue(),
                ring->getAlpha() * limited(handleInactiveAlpha, 0.f, 1.f, 0.5f));
        context.frameCircle(centre, 0.45f * b.handleWidth * sy + 0.025f * sy, 0.05f * sy);
    }
    const float highlight = limited(handleHighlightAlpha, 0.f, 0.3f, 0.1f);
    if (highlight != 0.f) {
        const float r = 0.2f * b.handleWidth * sy;
        context.setColourRGBA(1.f, 1.f, 1.f, highlight);
        context.fillCircle({ centre.x - r, centre.y - r }, r);
    }
    char number[8];
    KT_STD::sprintv(number, sizeof number, "%d", band + 1);
    context.setPaint(getSlotColour(kHandleText));
    if (mFont != nullptr)
        context.setFont(mFont);
    context.setFontSize(mFontSize);
    KT_Rect r = handleHitRect(band);
    r.y += mFontVOffset;
    context.drawText(number, r, mFontAlignment, mFontVAlignment);
}

void KT_View_GenericEQ_View::drawGainHandle(KT_Context& context)
{
    if (KT_NamedColour* colour = getSlotColour(kGainHandle))
        context.setPaint(colour);
    else
        context.setColourRGBA(1.f, 1.f, 1.f, 1.f);
    const std::array<KT_Point, 3> triangle = gainHandleTriangle();
    context.fillPolygon(triangle.data(), 3);
}

void KT_View_GenericEQ_View::draw(KT_Context& context)
{
    if (!mConfigurationsReady)
        initializeFilterConfigurations();
    const KT_Rect& bounds = mBounds;
    context.pushClip();
    context.intersectClipRect(bounds);
    if (KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic))
        graphic->drawDefault(&context, bounds);
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        context.setPaint(background);
        context.fillRect(bounds);
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setPaint(border);
        context.frameRect(
            { bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.f, bounds.h - 1.f }, 1.f);
    }

    const int32_t n = pointCount();
    const float size = limited(handleSize, 5.f, 20.f, 10.f);
    if (n != mBufferPoints) {
        if (float(kBasePoints) * scaleX() > float(kMaxPoints))
            KT_STD::debugPrint("%s: %.0f pixels wide, the curves keep %d points", getName(),
                double(bounds.w), kMaxPoints);
        mValueCurve.assign(size_t(n), KT_Point {});
        mClosedPath.assign(size_t(n) + 2, KT_Point {});
        mBufferPoints = n;
        for (Band& b : mBands)
            b.handleWidth = b.handleHeight = size;
    }
    if (isInEditMode())
        for (Band& b : mBands)
            b.handleWidth = b.handleHeight = size;

    const float x0 = curveX0();
    const float base = baseline();
    const float lineWidth = limited(meterLineWidth, 0.01f, 10.f, 1.f);
    if (KT_NamedColour* value = getSlotColour(kValue); value != nullptr && n > 0) {
        KT_EQCurves::resetCurve(mValueCurve.data(), n, x0, base);
        for (int32_t k = 0; k < mBandCount; ++k)
            if (k != mSelected)
                drawBand(context, k, base);
        if (mSelected >= 0 && mSelected < mBandCount)
            drawBand(context, mSelected, base);
        if (KT_NamedColour* neutral = getSlotColour(kNeutralLine)) {
            context.setPaint(neutral);
            context.drawLine({ x0, base }, { x0 + 201.f * scaleX(), base },
                limited(neutralLineWidth, 0.01f, 10.f, 0.1f));
        }
        context.setPaint(value);
        context.strokePolyline(mValueCurve.data(), n, lineWidth, false);
    }
    if (KT_NamedColour* meter = getSlotColour(kMeter); meter != nullptr && n > 0) {
        const float meterBase
            = mModeId < 2 ? base - 2.f * drawable(mMeterOutputGain) * scaleY() : base;
        KT_EQCurves::resetCurve(mValueCurve.data(), n, x0, meterBase);
        for (int32_t k = 0; k < mBandCount; ++k) {
            const Band& b = mBands[k];
            addBandShape(mValueCurve.data(), n, drawable(b.meterFreq) * scaleX(),
                2.f * drawable(b.meterGain), drawable(b.meterQ), b.kind);
        }
        context.setPaint(meter);
        for (int32_t i = 0; i + 1 < n; ++i)
            context.drawLine(mValueCurve[size_t(i)], mValueCurve[size_t(i) + 1], lineWidth);
    }
    for (int32_t k = 0; k < mBandCount; ++k)
        drawBandHandle(context, k);
    drawGainHandle(context);
    context.popClip();
}
