// The preset text reader's module sections and parameter values: entering a module ("#cm"),
// finding a parameter line's parameter, setting it from its value text, parameter locks
// ("#lock") and the option lines.

#include "KantilFrame/Parameters/KT_PresetReader.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace KT_ParaManDetail;
using namespace KT_PresetText;

namespace {

/**
 * Splits "module:parameter" in place: every ':' among the first 8 characters ends a part, the
 * parameter name starts behind the last of them. False without ':'.
 */
bool splitTarget(char* text, const char*& module, const char*& name)
{
    int32_t last = -1;
    for (int32_t p = 0; p < 8 && text[p] != 0; ++p) {
        if (text[p] == ':') {
            text[p] = 0;
            last = p;
        }
    }
    module = text;
    name = last >= 0 ? text + last + 1 : text;
    return last >= 0;
}

} // namespace

// ---- locks --------------------------------------------------------------------------------------

void KT_PresetReader::readLock(char* value)
{
    const char* module = nullptr;
    const char* name = nullptr;
    if (!splitTarget(value, module, name))
        return;
    KT_Instance* am = pm.mAudioMan;
    ParameterInfo* info = am != nullptr ? am->findParameter(module, name) : nullptr;
    if (info == nullptr) {
        // A lock of a parameter this instance does not have is passed over; the read goes on.
        std::printf("#lock, no Param found : '%s:%s'\n", module, name);
        std::fflush(stdout);
        return;
    }
    std::atomic_ref<int32_t>(info->flags).fetch_or(KT_PF_Locked, std::memory_order_relaxed);
}

// ---- module sections ----------------------------------------------------------------------------

void KT_PresetReader::enterModule(const char* value)
{
    pm.mCurrentModule = -1;
    mAdapterHandlesModule = false;
    if (pm.mSelectedModule != 0) {
        if (!enterSelectedModule(value))
            mStopLines = true;
    } else {
        if (mDefaults == Defaults::Undecided) {
            mDefaults = Defaults::Apply;
            setPending(true);
        }
        const char* name = value;
        if (std::strcmp(name, "COsc1") == 0)
            name = "OSC1";
        else if (std::strcmp(name, "COsc2") == 0)
            name = "OSC2";
        if (mAdapter != nullptr)
            mAdapterHandlesModule = mAdapter->handlesModule(name);
        KT_Instance* am = pm.mAudioMan;
        const int32_t count = am != nullptr ? am->getNumModules() : 0;
        for (int32_t r = 0; r < count; ++r) {
            const KT_ObjectInfoRow* row = am->getModuleInfo(r);
            if (row != nullptr
                && matchesShortName(
                    row->shortName, sizeof(row->shortName), row->alternativeNames != 0, name)) {
                pm.mCurrentModule = row->moduleID;
                break;
            }
        }
    }
    if (pm.mCurrentModule >= 0)
        mModulesEntered.push_back(pm.mCurrentModule);
    KT_AudioObject* module = pm.moduleOf(pm.mCurrentModule);
    mParameterCursor = module != nullptr ? module->getParameterOffset() - 1 : -1;
}

bool KT_PresetReader::enterSelectedModule(const char* name)
{
    KT_AudioObject* selected = pm.moduleOf(pm.mSelectedModule);
    if (selected == nullptr)
        return false;
    if (selected->hasShortName(name)) {
        pm.mCurrentModule = pm.mSelectedModule;
        return true;
    }
    auto insideSelection = [&](KT_AudioObject* module) {
        for (KT_Tree* node = module; node != nullptr; node = node->getParent()) {
            auto* object = dynamic_cast<KT_AudioObject*>(node);
            if (object != nullptr && object->getID() == pm.mSelectedModule)
                return true;
        }
        return false;
    };
    KT_Instance* am = pm.mAudioMan;
    const int32_t count = am != nullptr ? am->getNumModules() : 0;
    for (int32_t r = 0; r < count; ++r) {
        const KT_ObjectInfoRow* row = am->getModuleInfo(r);
        if (row == nullptr
            || !matchesShortName(
                row->shortName, sizeof(row->shortName), row->alternativeNames != 0, name))
            continue;
        KT_AudioObject* module = pm.moduleOf(row->moduleID);
        if (module != nullptr && insideSelection(module)) {
            pm.mCurrentModule = row->moduleID;
            return true;
        }
        break;
    }
    // A circuit's preset names its children without their numbers ("#cm=Dly" for "Dly1"):
    // the next child of the selection that answers to the name, in table order.
    for (int32_t r = 0; r < count; ++r) {
        const KT_ObjectInfoRow* row = am->getModuleInfo(r);
        KT_AudioObject* module = row != nullptr ? pm.moduleOf(row->moduleID) : nullptr;
        if (module == nullptr || module == selected || !insideSelection(module)
            || !module->hasShortName(name))
            continue;
        bool entered = false;
        for (const int32_t id : mModulesEntered)
            entered = entered || id == row->moduleID;
        if (entered)
            continue;
        pm.mCurrentModule = row->moduleID;
        return true;
    }
    return false;
}

void KT_PresetReader::readParameterLine(const char* key, char* value)
{
    KT_AudioObject* module = pm.mCurrentModule >= 0 ? pm.moduleOf(pm.mCurrentModule) : nullptr;
    if (module != nullptr) {
        const char* name = key;
        if (mAdapter != nullptr && mAdapterHandlesModule) {
            const char* translated = mAdapter->translateParameterName(key);
            if (translated != nullptr)
                name = translated;
        }
        const int32_t first = module->getParameterOffset();
        const int32_t count = module->getNumParameters(false);
        if (count > 0 && first >= 0 && first + count <= pm.mNumTableParameters) {
            // From behind the last parameter found: a text in table order costs one
            // comparison per line.
            int32_t start = mParameterCursor + 1;
            if (start < first || start >= first + count)
                start = first;
            for (int32_t step = 0; step < count; ++step) {
                const int32_t i = first + (start - first + step) % count;
                const ParameterInfo& info = pm.mInfos[i];
                if (matchesShortName(
                        info.shortName, sizeof(info.shortName), info.reserved2 != 0, name)) {
                    mParameterCursor = i;
                    setParameter(i, value);
                    return;
                }
            }
        }
    }
    if (pm.mAcceptOptionLines != 0 && key[0] == '!')
        readOptionLine(key, value);
}

// ---- one parameter ----------------------------------------------------------------------------

void KT_PresetReader::setParameter(int32_t index, char* value)
{
    ParameterInfo& info = pm.mInfos[index];
    std::atomic_ref<int32_t>(info.flags)
        .fetch_and(~int32_t(KT_PF_FromPreset), std::memory_order_relaxed);
    const int32_t flags = load(info.flags);
    const int32_t kind = kindOf(info.type);
    if (kind == KT_PARAM_METER || (flags & mExclusionMask) != 0
        || ((flags & (KT_PF_Locked | KT_PF_Instance)) != 0 && mMode != 1))
        return;

    float result = 0.f;
    switch (kind) {
    case KT_PARAM_DISCRETE:
        if (!discreteValue(index, info, value, result))
            return;
        break;
    case KT_PARAM_CONTINUOUS:
    case KT_PARAM_XY:
        if (KT_STD::parseFloat(value, &result) == 0)
            result = 0.f;
        break;
    case KT_PARAM_COMPLEX:
        setComplex(index, info, value);
        return;
    case KT_PARAM_TARGET:
        if (!targetValue(value, result))
            return;
        break;
    default:
        return;
    }
    // NaN or infinity never reaches a parameter, whatever the text says.
    if (!std::isfinite(result)) {
        KT_STD::debugPrint(
            "ALERT! preset value of %s is no finite number: '%s'", info.longName, value);
        return;
    }
    // A value outside the parameter's range is held to it (target references are ids).
    if (kind != KT_PARAM_TARGET && std::isfinite(info.minValue) && std::isfinite(info.maxValue)
        && info.minValue < info.maxValue && (result < info.minValue || result > info.maxValue)) {
        const float held = result < info.minValue ? info.minValue : info.maxValue;
        KT_STD::debugPrint("preset line %d: %s = %g lies outside %g .. %g, held at %g",
            int(mLineNumber), info.longName, double(result), double(info.minValue),
            double(info.maxValue), double(held));
        result = held;
    }
    // Compared with the value the instance answers: a smoothed parameter's target, which a ramp
    // under way has not reached yet (a module preset leaves ramps running).
    if (result == pm.storedValue(index))
        return;
    if (mMode == 2)
        pm.setParam(index, result, sampleRate(), true);
    else
        pm.setParameter(index, result, sampleRate(), true);
    if (pm.mAudioMan != nullptr)
        pm.mAudioMan->callHost(1, index);
}

bool KT_PresetReader::discreteValue(
    int32_t index, const ParameterInfo& info, char* value, float& result)
{
    if (value[0] == '\'') {
        char* name = value + 1;
        if (char* close = std::strchr(name, '\''))
            *close = 0;
        KT_ValueText* list = nullptr;
        const int32_t count = pm.getGlobalValueList(index, &list);
        result = 0.f;
        for (int32_t e = 0; e < count && list != nullptr; ++e) {
            if (std::strncmp(list[e].text, name, sizeof(list[e].text)) == 0
                && std::strlen(name) < sizeof(list[e].text)) {
                result = info.minValue + float(e);
                break;
            }
        }
    } else {
        int32_t number = 0;
        KT_STD::parseInt(value, &number);
        result = float(number);
    }
    const int32_t flags = load(info.flags);
    auto mapThrough = [&](const std::vector<int32_t>& map, bool present) {
        const float v = result;
        result = 0.f;
        if (present && v >= 0.f && v < float(map.size()))
            result = float(map[size_t(v)]);
    };
    if ((flags & KT_PF_ModSource) != 0)
        mapThrough(mSourceMap, mHasSourceMap);
    if ((flags & KT_PF_ReducedSources) != 0)
        mapThrough(mListedMap, mHasListedMap);
    if (result > 100.f && pm.mCurrentModule == pm.mModuleID
        && std::strcmp(info.longName, "Revision") == 0) {
        mRevision = int32_t(result);
        pm.mLoadedRevision = mRevision;
        store(pm.mOutdated, mRevision >= 7215 ? 1.f : 0.f);
    }
    return true;
}

bool KT_PresetReader::targetValue(char* value, float& result)
{
    const char* module = nullptr;
    const char* name = nullptr;
    const bool split = splitTarget(value, module, name);
    if (std::strcmp(module, "none") == 0) {
        result = -1.f;
        return true;
    }
    if (!split || pm.mAudioMan == nullptr)
        return false;
    const ParameterInfo* target = pm.mAudioMan->findParameter(module, name);
    if (target == nullptr)
        return false;
    result = float(target->ParamID);
    return true;
}

void KT_PresetReader::setComplex(int32_t index, const ParameterInfo& info, const char* value)
{
    int32_t number = -1;
    if (KT_STD::parseInt(value, &number) == 0) {
        number = -1;
        KT_STD::debugPrint("CHUNK INDEX UNDEFINED - '%s'", value);
    }
    if (number >= 0 && mBinary == nullptr) {
        // Every data line the writer writes adds at least a chunk header to the binary
        // section: a text that names data and holds none was cut before its section.
        // The line just read, counted from the text's start as the file shows it.
        int32_t line = 1;
        for (int32_t p = 0; p + 1 < mPosition; ++p)
            line += mText[p] == '\n' ? 1 : 0;
        mProblem = "line " + std::to_string(line) + " names binary data, but the text holds no "
            + "binary section (the text is cut)";
        KT_STD::debugPrint("ERROR: preset text refused: %s", mProblem.c_str());
        throw "damaged preset text";
    }
    int32_t size = 0;
    const bool keepBytes = (load(info.flags) & KT_PF_ByteData) != 0;
    const uint8_t* payload = pm.findBinaryChunk(mBinary, mBinaryLength, number, &size, keepBytes);
    // An empty chunk carries nothing: length 0 would mean the parameter's whole capacity.
    if (payload == nullptr || size <= 0) {
        KT_AudioObject* module = pm.moduleOf(info.moduleID);
        KT_STD::debugPrint(
            "CHUNK IS NULL - %s %s\n", module != nullptr ? module->getName() : "", info.longName);
        // A text without any binary data carries no data parameter at all: the parameter stays
        // "not yet read" and takes its default at the end, as one whose line the text lacks.
        // (A number the section does not reach is a damaged reference: the data is kept.)
        if (mBinary == nullptr && mDefaults == Defaults::Apply)
            std::atomic_ref<int32_t>(pm.mInfos[index].flags)
                .fetch_or(KT_PF_FromPreset, std::memory_order_relaxed);
        return;
    }
    // The render's own counter is no part of a patch: a state's bytes for it are skipped.
    if (KT_isLiveRenderData(pm, info))
        return;
    pm.setParameterValueComplex(index, payload, size);
}

void KT_PresetReader::readOptionLine(const char* key, const char* value)
{
    struct Option {
        const char* key;
        const char* value;
        int32_t index;
        int32_t setting;
    };
    static constexpr Option kOptions[] = {
        { "!EDITOR", "YES", 0, 1 },
        { "!DEBUG_SOME_MIDI_NOTE_CASES", "YES", 5, 1 },
        { "!PRINT_PUBLIC_PARAMS", "YES", 2, 1 },
        { "!PRINT_BINARY_STATE", "YES", 3, 1 },
        { "!SMOOTH_MIDI_CTRLS", "OFF", 4, 0 },
        { "!SMOOTH_MIDI_CTRLS", "LIGHT", 4, 1 },
        { "!SMOOTH_MIDI_CTRLS", "SMOOTH", 4, 2 },
    };
    if (pm.mAudioMan == nullptr)
        return;
    for (const Option& option : kOptions) {
        if (std::strcmp(key, option.key) == 0 && std::strcmp(value, option.value) == 0) {
            pm.mAudioMan->setOption(option.index, option.setting);
            return;
        }
    }
}
