#include "KT_Editor/Controls/Graphs/KT_View_Meter.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Colour.h"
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
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr KT_SlotName kMeterColourSlots[] = { "Background", "Border", "Value", "Value2", "Value3",
    "Value4", "Value5", "Value6", "Value7", "Value8" };
constexpr KT_SlotName kMeterGraphicSlots[] = { "MeterBackground", "MeterValue", "MeterHandle" };
constexpr int32_t kMeterValueTypes[] = { kPortMeter };
constexpr int32_t kMeterRecordTypes[] = { kPortComplex };
constexpr KT_PortDefinition kMeterPorts[] = {
    { 0, "Meter Value", 1, kMeterValueTypes },
    { 1, "MultiMeter", 1, kMeterRecordTypes },
    { 2, "SurroundVU", 1, kMeterRecordTypes },
};
static_assert(sizeof kMeterColourSlots / sizeof kMeterColourSlots[0]
        == size_t(KT_View_Meter::kNumColourSlots),
    "ten colour slots");

/** A multi-meter record: eight level bytes and the divisor; a surround record: the bytes. */
constexpr size_t kMeterMultiRecordBytes = 12;
constexpr size_t kMeterSurroundRecordBytes = 8;
/** A value change below this does not show on a bar. */
constexpr float kMeterVisibleChange = 0.01f;
/** Flags of module parameters `ModuleUpdate` leaves out: hidden, no key steps, internal. */
constexpr int32_t kMeterSkippedFlags = KT_PF_Hidden | KT_PF_NoKeyStep | KT_PF_Internal;
/** Running-light settings read from a skin stay within this. */
constexpr float kMeterRunningLimit = 1.0e6f;

// The editor's own look: the panel palette and the knob's orange accent.
constexpr uint32_t kMeterTrack = 0x1B1F25FFu;
constexpr uint32_t kMeterRim = 0x4B5463FFu;
constexpr uint32_t kMeterCentre = 0x56606EFFu;
constexpr uint32_t kMeterAccent = 0xE08A2CFFu;
constexpr uint32_t kMeterLampOff = 0x3A414CFFu;

int32_t meterCommand(int32_t item)
{
    return KT_MenuCommand::pack(KT_View_Meter::kMenuGroup, item);
}

/** The paint of `colour` with its alpha times `share`. */
void meterSetFaded(KT_Context& context, const KT_Colour& colour, float share)
{
    const uint32_t packed = colour.getPacked();
    const float alpha = float(packed & 0xFFu) * std::clamp(share, 0.f, 1.f);
    context.setColour((packed & 0xFFFFFF00u) | uint32_t(std::lround(alpha)));
}

int32_t meterFrames(const KT_Graphic* graphic)
{
    const auto* strip = dynamic_cast<const KT_MultiFrameGraphic*>(graphic);
    return strip != nullptr ? std::max(strip->getFrameCount(), 1) : 1;
}

} // namespace

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Meter, "Meter", 103.f, 16.f, 23, false, "Meter", true)

KT_View_Meter::KT_View_Meter(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 3, kMeterPorts, 0, nullptr, kNumColourSlots, kMeterColourSlots, 3,
        kMeterGraphicSlots, true);
    KT_adoptControlType(*this);
}

KT_View_Meter::~KT_View_Meter()
{
    if (isTimerEnabled())
        enableTimer(false);
}

// ---- values ---------------------------------------------------------------------------------

bool KT_View_Meter::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == kValuePort && record != nullptr) {
        mMeterMinimum = std::isfinite(record->minValue) ? record->minValue : 0.f;
        mMeterMaximum = std::isfinite(record->maxValue) ? record->maxValue : 1.f;
        mMeterDefault = record->defaultValue;
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_Meter::setParameterValue(int32_t portNumber, const void* value)
{
    if (portNumber == kValuePort && value != nullptr) {
        const float v = *static_cast<const float*>(value);
        if (std::isfinite(v))
            mMeterValue = v;
    }
    KT_ViewControl::setParameterValue(portNumber, value);
}

void KT_View_Meter::setRunningLight(bool on, float step, float range)
{
    mRunningLight = on;
    mRunningStep = step;
    mRunningRange = range;
}

float KT_View_Meter::clampedValue() const
{
    const float lo = std::min(mMeterMinimum, mMeterMaximum);
    const float hi = std::max(mMeterMinimum, mMeterMaximum);
    return std::clamp(mMeterValue, lo, hi);
}

float KT_View_Meter::level() const
{
    const float range = mMeterMaximum - mMeterMinimum;
    if (!(range > 0.f))
        return 0.f;
    return std::clamp((clampedValue() - mMeterMinimum) / range, 0.f, 1.f);
}

KT_Rect KT_View_Meter::valueBar() const
{
    const KT_Rect inner { mBounds.x + 1.f, mBounds.y + 1.f, mBounds.w - 2.f, mBounds.h - 2.f };
    const float range = mMeterMaximum - mMeterMinimum;
    if (!(range > 0.f))
        return { inner.x, inner.y, 0.f, 0.f };
    const float value = clampedValue();
    const float share = std::fabs(value / range);
    if (!mVertical) {
        // From the zero point of the range, leftwards for a negative value.
        const float zero = inner.x - inner.w * mMeterMinimum / range;
        const float width = inner.w * share;
        return { value < 0.f ? zero - width : zero, inner.y, width, inner.h };
    }
    const float zero = inner.y + inner.h * mMeterMinimum / range + inner.h;
    const float height = inner.h * share;
    return { inner.x, value > 0.f ? zero - height : zero, inner.w, height };
}

bool KT_View_Meter::inWindow(float value) const
{
    const float d = value - mRunningStep;
    return d >= 0.f && d < mRunningRange;
}

float KT_View_Meter::brightness() const
{
    if (!mRunningLight)
        return level();
    const float value = clampedValue();
    if (!inWindow(value) || !(mRunningRange > 0.f))
        return -1.f;
    return mDimming ? 1.f - (value - mRunningStep) / mRunningRange : 1.f;
}

uint8_t KT_View_Meter::levelByte(int32_t i) const
{
    return i >= 0 && i < kLevelBytes ? mSegments[i] : 0;
}

bool KT_View_Meter::markerLine(int32_t i, KT_Rect& line) const
{
    if (i < 0 || i >= kLevelBytes || mSegments[i] == kHiddenLevel)
        return false;
    const float f = 1.f / float(markerDivisor());
    const float at = float(mSegments[i]) * f;
    const KT_Rect& r = mBounds;
    if (!mVertical)
        line = { r.x + at * (r.w - 1.f), r.y, 1.f, r.h };
    else
        line = { r.x, r.y + (1.f - at) * (r.h - 1.f), r.w, 1.f };
    return true;
}

KT_Rect KT_View_Meter::surroundCell(int32_t column, bool upper) const
{
    const KT_Rect& r = mBounds;
    const float cellW = std::floor((r.w + 7.f) * 0.125f);
    const float cellH = std::floor(r.h * 0.5f);
    return { r.x + float(column) * cellW, upper ? r.y : r.y + cellH, cellW, cellH };
}

// ---- the tick -------------------------------------------------------------------------------

const uint8_t* KT_View_Meter::readRecord(int32_t port, size_t bytes) const
{
    const KT_ParameterPort* record = getPort(port);
    KT_View_Interface* vi = viewInterface();
    if (record == nullptr || !record->isBound() || vi == nullptr)
        return nullptr;
    // The block is as long as its parameter's maximum says; a shorter one is not read.
    const ParameterInfo* info = vi->getParameterInfo(*record->parameter, false);
    if (info == nullptr || !(info->maxValue >= float(bytes)))
        return nullptr;
    return static_cast<const uint8_t*>(vi->getParameterValuePointer(*record->parameter));
}

void KT_View_Meter::timer()
{
    if (!isVisible())
        return;
    pollMultiMeter();
    pollSurround();
    pollValue();
}

void KT_View_Meter::pollMultiMeter()
{
    const KT_ParameterPort* port = getPort(kMultiMeterPort);
    if (port == nullptr || !port->isBound() || --mPollCountdown >= 0)
        return;
    const uint8_t* record = readRecord(kMultiMeterPort, kMeterMultiRecordBytes);
    if (record == nullptr) {
        if (!mMissingRecordLogged)
            KT_STD::debugPrint("KT_MultiMeterRecord* mr = (KT_MultiMeterRecord*) is NULL");
        mMissingRecordLogged = true;
        return;
    }
    int32_t divisor = 0;
    std::memcpy(&divisor, record + kLevelBytes, sizeof divisor);
    if (divisor != mDivisor) {
        mDivisor = divisor;
        mPollCountdown = 0;
        redrawSelf();
    }
    if (std::memcmp(record, mSegments, kLevelBytes) == 0) {
        mPollCountdown = kIdlePollTicks;
        return;
    }
    std::memcpy(mSegments, record, kLevelBytes);
    mPollCountdown = 0;
    redrawSelf();
}

void KT_View_Meter::pollSurround()
{
    const KT_ParameterPort* port = getPort(kSurroundPort);
    if (port == nullptr || !port->isBound() || --mSurroundCountdown >= 0)
        return;
    const uint8_t* record = readRecord(kSurroundPort, kMeterSurroundRecordBytes);
    if (record == nullptr)
        return;
    if (std::memcmp(record, mSurround, kLevelBytes) == 0) {
        mSurroundCountdown = kIdlePollTicks;
        return;
    }
    std::memcpy(mSurround, record, kLevelBytes);
    mSurroundCountdown = 0;
    redrawSelf();
}

void KT_View_Meter::pollValue()
{
    const KT_ParameterPort* port = getPort(kValuePort);
    KT_View_Interface* vi = viewInterface();
    if (port == nullptr || !port->isBound() || vi == nullptr)
        return;
    const auto* current = static_cast<const float*>(vi->getParameterValuePointer(*port->parameter));
    if (current == nullptr || !std::isfinite(*current))
        return;
    const float v = *current;
    if (mRunningLight) {
        if (v == mMeterValue)
            return;
        // A lamp redraws when the value enters or leaves its window, and on every change while
        // it fades.
        const bool notify = inWindow(mMeterValue) != inWindow(v) || mDimming;
        mMeterValue = v;
        if (notify)
            setParameterValue(kValuePort, &v);
        return;
    }
    if (mModuleUpdate) {
        if (v == mMeterValue)
            return;
        mMeterValue = v;
        updateModule();
        return;
    }
    if (changeShows(mMeterValue, v)) {
        mMeterValue = v;
        redrawSelf();
    }
}

bool KT_View_Meter::changeShows(float from, float to) const
{
    const KT_Graphic* strip = getSlotGraphic(kValueGraphic);
    if (strip == nullptr)
        return std::fabs(to - from) > kMeterVisibleChange;
    // The film strip shows the level: a change shows when it picks another frame.
    const float range = mMeterMaximum - mMeterMinimum;
    const auto frameOf = [&](float value) {
        const float share = range > 0.f
            ? std::clamp(
                (std::clamp(value, mMeterMinimum, mMeterMaximum) - mMeterMinimum) / range, 0.f, 1.f)
            : 0.f;
        return int32_t(float(meterFrames(strip) - 1) * share + 0.5f);
    };
    return frameOf(from) != frameOf(to);
}

void KT_View_Meter::updateModule()
{
    const ParameterInfo* meter = getParamInfo(kValuePort);
    KT_View_Interface* vi = viewInterface();
    if (meter == nullptr || vi == nullptr)
        return;
    const int32_t first = std::max(meter->ParamID - meter->moduleParamIndex, 0);
    const int32_t count = vi->getNumParameters(false);
    for (int32_t i = first; i < count; ++i) {
        const ParameterInfo* record = vi->getParameterInfo(i, false);
        if (record == nullptr || record->moduleID != meter->moduleID)
            break;
        if ((record->type & 0xFF) == KT_PARAM_METER || (record->flags & kMeterSkippedFlags) != 0)
            continue;
        vi->setParameterFromEngine(i, vi->getParameterValuePointer(i), false);
    }
}

// ---- drawing --------------------------------------------------------------------------------

void KT_View_Meter::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    context.pushClip();
    context.intersectClipRect(r);
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    KT_drawSkinBody(context, r, getSlotGraphic(kBackgroundGraphic), background, border);
    // Without a background of the skin's, the editor's own track (a lamp has none).
    if (background == nullptr && getSlotGraphic(kBackgroundGraphic) == nullptr && !mRunningLight) {
        context.setColour(kMeterTrack);
        context.fillRect(r);
        context.setColour(kMeterRim);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    }
    const KT_ParameterPort* port = getPort(kValuePort);
    if (port != nullptr && port->isBound())
        drawValue(context);
    port = getPort(kMultiMeterPort);
    if (port != nullptr && port->isBound())
        drawMarkers(context);
    port = getPort(kSurroundPort);
    if (port != nullptr && port->isBound())
        drawSurround(context);
    context.popClip();
}

void KT_View_Meter::drawValue(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    const float value = clampedValue();
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    if (KT_Graphic* strip = getSlotGraphic(kValueGraphic)) {
        if (mRunningLight) {
            strip->draw(&context, r, inWindow(value) ? 1.f : 0.f, 0.f, 1.f, background, border);
            return;
        }
        strip->draw(&context, r, level(), 0.f, 1.f, background, border);
    }
    const float shine = brightness();
    // Without a value colour or picture of the skin's, the editor's own bar or lamp.
    const bool ownLook = getSlotColour(kValue) == nullptr
        && getSlotGraphic(kValueGraphic) == nullptr && getSlotGraphic(kHandleGraphic) == nullptr;
    if (mRunningLight && shine < 0.f) {
        if (ownLook) {
            // An unlit lamp still shows where it is.
            const float radius = std::max(1.f, std::min(r.w, r.h) * 0.5f - 1.f);
            context.setColour(kMeterLampOff);
            context.fillCircle({ r.x + r.w * 0.5f, r.y + r.h * 0.5f }, radius);
        }
        return;
    }
    if (KT_NamedColour* colour = getSlotColour(kValue)) {
        if (mRunningLight) {
            meterSetFaded(context, colour->colour(), shine);
            context.fillRect({ r.x + 1.f, r.y + 1.f, r.w - 2.f, r.h - 2.f });
        } else {
            const KT_Rect bar = valueBar();
            context.setColourAt(colour, 0.f);
            if (bar.w > 0.f && bar.h > 0.f)
                context.fillRect(bar);
        }
    } else if (ownLook) {
        if (mRunningLight) {
            const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
            const float radius = std::max(1.f, std::min(r.w, r.h) * 0.5f - 1.f);
            context.setColour(kMeterLampOff);
            context.fillCircle(centre, radius);
            meterSetFaded(context, KT_Colour(kMeterAccent), shine);
            context.fillCircle(centre, radius);
        } else {
            // A level reads from the minimum; a symmetric range from its centre.
            const KT_Rect in { r.x + 2.f, r.y + 2.f, r.w - 4.f, r.h - 4.f };
            const bool centred = mMeterMinimum < 0.f && mMeterMaximum == -mMeterMinimum;
            const float from = centred ? 0.5f : 0.f;
            const float to = level();
            const float lo = std::min(from, to);
            const float hi = std::max(from, to);
            if (centred) {
                context.setColour(kMeterCentre);
                if (!mVertical)
                    context.fillRect({ in.x + in.w * 0.5f - 0.5f, in.y, 1.f, in.h });
                else
                    context.fillRect({ in.x, in.y + in.h * 0.5f - 0.5f, in.w, 1.f });
            }
            context.setColour(kMeterAccent);
            if (hi > lo && in.w > 0.f && in.h > 0.f) {
                if (!mVertical)
                    context.fillRect({ in.x + in.w * lo, in.y, in.w * (hi - lo), in.h });
                else
                    context.fillRect({ in.x, in.y + in.h * (1.f - hi), in.w, in.h * (hi - lo) });
            }
        }
    }
    if (KT_Graphic* handle = getSlotGraphic(kHandleGraphic)) {
        const float gw = handle->getWidth();
        const float gh = handle->getHeight();
        if (gw > 0.f && gh > 0.f) {
            if (!mVertical) {
                const float width = gw * r.h / gh;
                handle->draw(&context, { r.x + (r.w - width) * shine, r.y, width, r.h }, shine, 0.f,
                    1.f, background, border);
            } else {
                const float height = gh * r.w / gw;
                handle->draw(&context, { r.x, r.y + (r.h - height) * (1.f - shine), r.w, height },
                    shine, 0.f, 1.f, background, border);
            }
        }
    }
}

void KT_View_Meter::drawMarkers(KT_Context& context)
{
    if (mDivisor < 1 && !mDivisorLogged) {
        KT_STD::debugPrint("div not set - %d", int(mDivisor));
        mDivisorLogged = true;
    }
    context.setColour(kMeterAccent);
    for (int32_t i = 0; i < kLevelBytes; ++i) {
        KT_Rect line;
        if (!markerLine(i, line))
            continue;
        if (KT_NamedColour* colour = getSlotColour(kValue + i))
            context.setColourAt(colour, 0.f);
        context.fillRect(line);
    }
}

void KT_View_Meter::drawSurround(KT_Context& context)
{
    // The skin's film strip per cell, else the editor's own cells.
    KT_Graphic* strip = getSlotGraphic(kValueGraphic);
    for (int32_t i = 0; i < kLevelBytes; ++i) {
        const float upper = float(mSurround[i] >> 4) / 15.f;
        const float lower = float(mSurround[i] & 15) / 15.f;
        const KT_Rect top = surroundCell(i, true);
        const KT_Rect bottom = surroundCell(i, false);
        if (strip != nullptr) {
            strip->draw(&context, top, upper, 0.f, 1.f, nullptr, nullptr);
            strip->draw(&context, bottom, lower, 0.f, 1.f, nullptr, nullptr);
            continue;
        }
        for (const auto& [cell, share] :
            { std::pair { top, upper }, std::pair { bottom, lower } }) {
            const KT_Rect in { cell.x + 1.f, cell.y + 1.f, cell.w - 2.f, cell.h - 2.f };
            if (in.w <= 0.f || in.h <= 0.f)
                continue;
            context.setColour(kMeterLampOff);
            context.fillRect(in);
            meterSetFaded(context, KT_Colour(kMeterAccent), share);
            context.fillRect(in);
        }
    }
}

// ---- menus, copies and lines ----------------------------------------------------------------

bool KT_View_Meter::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const struct {
        int32_t item;
        const char* text;
        bool set;
    } flags[] = {
        { kMenuVertical, "vertical", mVertical },
        { kMenuModuleUpdate, "ModuleUpdate", mModuleUpdate },
        { kMenuDimming, "Dimming", mDimming },
        { kMenuRunningLight, "RunningLight", mRunningLight },
    };
    for (const auto& f : flags)
        viewMan->addMenuItem(0, meterCommand(f.item), f.text, 0,
            kMenuCheckable | (f.set ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Meter::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index != 0 && item != nullptr && menuId == KT_ViewMan::kMenuEdit
        && KT_MenuCommand(item->command).group() == kMenuGroup) {
        switch (KT_MenuCommand(item->command).code()) {
        case kMenuVertical:
            mVertical = !mVertical;
            break;
        case kMenuModuleUpdate:
            mModuleUpdate = !mModuleUpdate;
            break;
        case kMenuDimming:
            mDimming = !mDimming;
            break;
        case kMenuRunningLight:
            mRunningLight = !mRunningLight;
            break;
        default:
            return KT_ViewControl::performMenu(point, menuId, index, item);
        }
        redrawSelf();
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_Meter::setupFont(KT_ViewControl* copy)
{
    auto* other = dynamic_cast<KT_View_Meter*>(copy);
    if (other == nullptr)
        return;
    other->mVertical = mVertical;
    other->mDimming = mDimming;
    if (mRunningLight) {
        // The copy is the chain's next lamp.
        if (const ParameterInfo* record = getParamInfo(kValuePort))
            other->connectParameterPort(kValuePort, record);
        other->mRunningLight = true;
        other->mRunningStep = mRunningStep + mRunningRange;
        other->mRunningRange = mRunningRange;
    }
}

void KT_View_Meter::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (getTypeName() == nullptr)
        return;
    const char* name = getName();
    KT_appendPropertyLine(out, name, "direction", 0, mVertical ? "vertical" : "horizontal");
    if (mModuleUpdate)
        KT_appendPropertyLine(out, name, "ModuleUpdate", 0, "Yes");
    if (mDimming)
        KT_appendPropertyLine(out, name, "Dimming", 0, "Yes");
    if (mRunningLight) {
        char number[48];
        KT_appendPropertyLine(out, name, "RunningLight", 0, "Yes");
        KT_STD::sprintv(number, sizeof(number), "%.2f", double(mRunningStep));
        KT_appendPropertyLine(out, name, "runningStep", 0, number);
        KT_STD::sprintv(number, sizeof(number), "%.2f", double(mRunningRange));
        KT_appendPropertyLine(out, name, "runningRange", 0, number);
    }
}

void KT_View_Meter::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    const auto readNumber = [&](float& target, bool positive) {
        char* end = nullptr;
        const float number = std::strtof(value, &end);
        const bool good = end != value && std::isfinite(number)
            && std::fabs(number) <= kMeterRunningLimit && (!positive || number > 0.f);
        if (good)
            target = number;
        else
            KT_STD::debugPrint(
                "%s: %s '%s' is no usable number, kept %f", getName(), name, value, double(target));
    };
    if (std::strcmp(name, "direction") == 0)
        mVertical = std::strcmp(value, "vertical") == 0;
    else if (std::strcmp(name, "ModuleUpdate") == 0)
        mModuleUpdate = true;
    else if (std::strcmp(name, "Dimming") == 0)
        mDimming = true;
    else if (std::strcmp(name, "RunningLight") == 0)
        mRunningLight = true;
    else if (std::strcmp(name, "runningStep") == 0)
        readNumber(mRunningStep, false);
    else if (std::strcmp(name, "runningRange") == 0)
        readNumber(mRunningRange, true);
    else
        return;
    redrawSelf();
}
