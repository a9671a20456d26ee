// Host parameter indices, values and texts of the VST2 plug-in object, and its program name.
//
// Host index i below 10000 is the i-th published parameter, 10000 + i the internal parameter i.
// Every index is checked against the tables: one outside them reads 0, writes nothing and gets
// empty texts. Values go through the audio manager's gate and the record's own conversion.

#include "KT_VST/KT_VST_base.h"

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_ParameterRange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kTextBytes = KT_Vst::kProgramNameBytes;
/** Longest program name the host is shown; a longer one is cut to 20 and "...". */
constexpr size_t kShownNameLength = 23;
constexpr size_t kCutNameLength = 20;
/** This host shows the byte 0xAB wrongly in program names. */
constexpr const char* kHostWithoutGuillemet = "Tracktion";

/** Copies as much of `value` as the host's text buffer holds. */
void writeText(char* text, const char* value)
{
    const size_t length = strnlen(value, kTextBytes - 1);
    std::memcpy(text, value, length);
    text[length] = 0;
}

/** A fixed-size text field of a record as a terminated text. */
template <size_t N> std::array<char, N + 1> terminated(const char (&field)[N])
{
    std::array<char, N + 1> copy {};
    std::memcpy(copy.data(), field, N);
    return copy;
}

} // namespace

struct KT_VST_base::ParameterRef {
    ParameterInfo* info = nullptr;
    /** Index for the provider's look-ups, published or internal as `published` says. */
    int32_t index = -1;
    bool published = false;
};

bool KT_VST_base::findParameter(int32_t index, ParameterRef& ref)
{
    if (mAudioMan == nullptr || index < 0)
        return false;
    if (index < kInternalIndexBase) {
        if (index >= mAudioMan->getNumParameters(true))
            return false;
        ref = { mAudioMan->getParameterInfo(index, true), index, true };
    } else {
        const int32_t internal = index - kInternalIndexBase;
        if (internal >= mAudioMan->getNumAllParameters())
            return false;
        ref = { mAudioMan->getParameterInfo(internal, false), internal, false };
    }
    return ref.info != nullptr;
}

void KT_VST_base::setParameter(int32_t index, float value)
{
    ParameterRef ref;
    if (!findParameter(index, ref))
        return;
    // The audio manager's gate checks, holds and converts the host's value. Written once: the
    // engine's own notice of the change (code 1) writes nothing back.
    mAudioMan->parameterAccess().setParameterNormalized(ref.info->ParamID, value, false);
    noteForView(ref.info->ParamID);
}

float KT_VST_base::getParameter(int32_t index)
{
    ParameterRef ref;
    if (!findParameter(index, ref))
        return 0.f;
    const float value = mAudioMan->getParameterValue(ref.index, ref.published);
    const KT_ParameterRange range = KT_ParameterRange::of(*ref.info);
    // This adapter has always answered a one-value range with its value.
    if (range.isSingleValue())
        return range.minimum;
    return float(range.toNormalized(value));
}

void KT_VST_base::getParameterDisplay(int32_t index, char* text)
{
    if (mAudioMan == nullptr) {
        writeText(text, "empty");
        return;
    }
    ParameterRef ref;
    if (!findParameter(index, ref)) {
        text[0] = 0;
        return;
    }
    const float value = mAudioMan->getParameterValue(ref.index, ref.published);
    if ((ref.info->type & 0xff) == KT_PARAM_DISCRETE) {
        KT_ValueText* list = nullptr;
        const int32_t count = mAudioMan->getValueList(ref.index, &list, ref.published);
        const float position = value - ref.info->minValue;
        if (list != nullptr && count > 0 && position >= 0.f && position < float(count)) {
            const KT_ValueText& entry = list[int32_t(position)];
            writeText(text, terminated(entry.text).data());
            return;
        }
    }
    std::snprintf(text, kTextBytes, "%.2f", double(value));
}

void KT_VST_base::getParameterLabel(int32_t index, char* text)
{
    ParameterRef ref;
    if (!findParameter(index, ref)) {
        text[0] = 0;
        return;
    }
    const ParameterInfo& info = *ref.info;
    if (info.unitText[0] != 0) {
        writeText(text, terminated(info.unitText).data());
        return;
    }
    const bool percent
        = info.maxValue == 100.f && (info.minValue == 0.f || info.minValue == -100.f);
    writeText(text, percent ? "%" : "");
}

void KT_VST_base::getParameterName(int32_t index, char* text)
{
    if (mAudioMan == nullptr) {
        writeText(text, "empty");
        return;
    }
    ParameterRef ref;
    if (!findParameter(index, ref)) {
        text[0] = 0;
        return;
    }
    const ParameterInfo& info = *ref.info;
    const KT_ObjectInfoRow* module = mAudioMan->getModuleInfo(info.moduleID);
    char moduleName[sizeof module->shortName + 1] {};
    if (module != nullptr)
        std::snprintf(moduleName, sizeof moduleName, "%.*s", int(sizeof module->shortName),
            module->shortName);
    char name[128];
    std::snprintf(
        name, sizeof name, "%s: %.*s", moduleName, int(sizeof info.longName), info.longName);
    if (std::strlen(name) > kShownNameLength)
        std::snprintf(
            name, sizeof name, "%s: %.*s", moduleName, int(sizeof info.shortName), info.shortName);
    writeText(text, name);
}

bool KT_VST_base::canParameterBeAutomated(int32_t index)
{
    ParameterRef ref;
    return findParameter(index, ref) && (ref.info->flags & KT_PF_Automatable) != 0;
}

void KT_VST_base::setProgramNameInternal(const char* name)
{
    std::snprintf(mProgramName, sizeof mProgramName, "%.63s", name);
}

void KT_VST_base::setProgramName(const char* name)
{
    if (name == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mProgramNameLock);
        if (std::strncmp(name, mProgramName, sizeof mProgramName) == 0)
            return;
        setProgramNameInternal(name);
    }
    updateDisplay();
}

void KT_VST_base::getProgramName(char* name)
{
    char kept[kProgramNameRoom];
    copyProgramName(kept, sizeof kept);
    if (std::strlen(kept) <= kShownNameLength)
        std::snprintf(name, kTextBytes, "%s", kept);
    else
        std::snprintf(name, kTextBytes, "%.*s...", int(kCutNameLength), kept);
    if (mAudioMan != nullptr && std::strcmp(mAudioMan->getHostName(), kHostWithoutGuillemet) == 0)
        std::replace(name, name + std::strlen(name), char(0xAB), '_');
}

bool KT_VST_base::getProgramNameIndexed(int32_t category, int32_t index, char* name)
{
    if (index < 0 || index >= getNumPrograms())
        return false;
    getProgramName(name);
    return true;
}

void KT_VST_base::copyProgramName(char* name, size_t room)
{
    std::lock_guard<std::mutex> lock(mProgramNameLock);
    std::snprintf(name, room, "%s", mProgramName);
}

void KT_VST_base::takePendingProgramName()
{
    int32_t full = 2;
    if (!mPendingNameState.compare_exchange_strong(full, 1))
        return;
    char name[kProgramNameRoom];
    std::memcpy(name, mPendingProgramName, sizeof name);
    name[sizeof name - 1] = 0;
    mPendingNameState.store(0);
    setProgramName(name);
}
