#include "KT_VST3/KT_Vst3Parameter.h"

#include "KT_VST3/KT_Vst3ParamIds.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "KantilFrame/Base/KT_ParameterRange.h"
#include "KantilFrame/Base/KT_Relaxed.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

/** Low byte of the record's type. */
enum : int32_t {
    kStepped = 0,
    kContinuous = 1,
    kMeta = 2,
    kMeter = 3,
    kData = 4,
    kSteppedRounded = 5
};

/** A fixed text field of the record as terminated text. */
template <size_t N> void fieldToUtf16(KT_Vst3::TChar* out, size_t room, const char (&field)[N])
{
    KT_Vst3Text::toUtf16(out, room, field, strnlen(field, N));
}

} // namespace

KT_Vst3Parameter::KT_Vst3Parameter(const ParameterInfo& record)
    : mRecord {}
{
    // A state load on another thread sets and clears flags in the record meanwhile (atomically):
    // the copy reads each word the same way.
    static_assert(std::is_trivially_copyable_v<ParameterInfo> && sizeof(ParameterInfo) % 4 == 0);
    KT_Relaxed::copy(&mRecord, &record, sizeof(ParameterInfo));
}

bool KT_Vst3Parameter::isAutomatable() const
{
    return (mRecord.flags & KT_PF_Automatable) != 0;
}

KT_Vst3::ParamID KT_Vst3Parameter::getId() const
{
    if (isAutomatable() && mRecord.hostIndex >= 0)
        return KT_Vst3::ParamID(mRecord.hostIndex);
    return KT_Vst3Ids::kInternalBase + KT_Vst3::ParamID(mRecord.ParamID);
}

int32_t KT_Vst3Parameter::getStepCount() const
{
    const int32_t type = mRecord.type & 0xff;
    if (type != kStepped && type != kSteppedRounded)
        return 0;
    const float span = mRecord.maxValue - mRecord.minValue;
    return std::isfinite(span) && span > 0.f && span < 1.0e6f ? int32_t(span) : 0;
}

bool KT_Vst3Parameter::isReadOnly() const
{
    return (mRecord.type & 0xff) == kMeter;
}

void KT_Vst3Parameter::fillInfo(KT_Vst3::ParameterInfo& info) const
{
    std::memset(&info, 0, sizeof info);
    info.id = getId();
    fieldToUtf16(info.title, 128, mRecord.longName);
    fieldToUtf16(info.shortTitle, 128, mRecord.shortName);
    info.defaultNormalizedValue = getDefaultNormalized();
    info.unitId = getUnitId();
    info.flags = isAutomatable() ? KT_Vst3::kParamCanAutomate : 0;
}

double KT_Vst3Parameter::toPlain(double normalized) const
{
    return KT_ParameterRange::of(mRecord).toPlain(normalized);
}

double KT_Vst3Parameter::toNormalized(double plain) const
{
    return KT_ParameterRange::of(mRecord).toNormalized(plain);
}

void KT_Vst3Parameter::toString(double normalized, char* text, size_t room) const
{
    if (text == nullptr || room == 0)
        return;
    std::snprintf(text, room < kTextRoom ? room : kTextRoom, "%.2f", toPlain(normalized));
}

bool KT_Vst3Parameter::fromString(const char* text, double& normalized) const
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    const double plain = std::strtod(text, &end);
    if (end == text || !std::isfinite(plain))
        return false;
    normalized = toNormalized(plain);
    return true;
}
