// The parameter services beyond the plain look-ups: modulation sources by name, value texts,
// module names, the set-up operations that change how a parameter is exposed (flags, range,
// default), and the editor page.
//
// Every change goes into the parameter manager's copies of the records, so the host, the
// editor and the preset writer see it alike. Record fields are written with relaxed atomic
// stores because the render may read them with atomic loads at the same time.

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"

#include <cmath>
#include <cstring>

using KT_ParaManDetail::load;
using KT_ParaManDetail::store;

namespace {

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

/** Clears and sets flag bits of a record in one store. */
void changeFlags(ParameterInfo& info, int32_t clear, int32_t set)
{
    store(info.flags, (load(info.flags) & ~clear) | set);
}

/**
 * Spellings under which products and older presets name the same modulation source; a name
 * equal to either side stands for the other.
 */
constexpr const char* kModSourceAliases[][2] = {
    { "ArpModulator", "ArpMod" },
    { "Pressure", "ATouch" },
    { "KeyFollow", "KeyFol" },
    { "StackVoice", "Voice" },
    { "Env1", "ADSR1" },
    { "Env2", "ADSR2" },
    { "Env3", "ADSR3" },
    { "Env4", "ADSR4" },
};

/** The module of that ID from the render record's object table; null when none. */
KT_AudioObject* moduleByID(const KT_RenderIO* io, int32_t moduleID)
{
    if (io == nullptr || io->mObjects == nullptr || moduleID < 0 || moduleID >= io->mNumObjects)
        return nullptr;
    return io->mObjects[moduleID];
}

int32_t findSourceName(const KT_ModSourceName* names, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i) {
        if (std::strncmp(names[i].name, name, sizeof(names[i].name)) == 0)
            return i;
    }
    return -1;
}

} // namespace

// ---- modulation sources ---------------------------------------------------------------------

int32_t KT_ParameterAccess::findModSource(const char* name)
{
    KT_ParaMan* paraMan = mOwner.mParaMan;
    const KT_ModSourceName* names = paraMan != nullptr ? paraMan->getModSourceNames() : nullptr;
    if (names == nullptr) {
        KT_STD::debugPrint("can't not find modSource %s yet", orEmpty(name));
        return 0;
    }
    if (name == nullptr)
        return 0;
    const int32_t count = paraMan->getNumModSources();
    const int32_t found = findSourceName(names, count, name);
    if (found >= 0)
        return found;

    const char* alternative = name;
    for (const auto& pair : kModSourceAliases) {
        if (std::strcmp(alternative, pair[0]) == 0)
            alternative = pair[1];
        else if (std::strcmp(alternative, pair[1]) == 0)
            alternative = pair[0];
    }
    if (alternative == name)
        return 0;
    const int32_t again = findSourceName(names, count, alternative);
    return again >= 0 ? again : 0;
}

// ---- value texts ----------------------------------------------------------------------------

const char* KT_ParameterAccess::getValueText(int32_t index, bool published)
{
    static const char* const kNone = "n/a";
    if (mOwner.mParaMan == nullptr)
        return kNone;
    if (published)
        index = mapParameterIndex(index);
    const ParameterInfo* info = getParameterInfo(index, false);
    KT_ValueText* list = nullptr;
    const int32_t count = getValueList(index, &list, false);
    if (info == nullptr || list == nullptr || count <= 0)
        return kNone;
    // The integer part of the offset; checked before the conversion so that a non-finite or
    // far-off value cannot make it undefined.
    const float offset = getParameterValue(index, false) - load(info->minValue);
    if (!(offset > -1.f && offset < float(count)))
        return kNone;
    return list[int32_t(offset)].text;
}

float KT_ParameterAccess::getValueForValueString(int32_t index, const char* text, bool published)
{
    if (published)
        index = mapParameterIndex(index);
    KT_ValueText* list = nullptr;
    const int32_t count = getValueList(index, &list, false);
    const ParameterInfo* info = getParameterInfo(index, false);
    if (info == nullptr || list == nullptr || count <= 0) {
        KT_STD::debugPrint(
            "ALERT: KT_AudioMan::getValueForValueString Param %d has no value strings", int(index));
        return 0.f;
    }
    const float minimum = load(info->minValue);
    const int32_t first
        = std::isfinite(minimum) && std::fabs(minimum) < 1e9f ? int32_t(minimum) : 0;
    for (int32_t i = 0; text != nullptr && i < count; ++i) {
        if (std::strncmp(list[i].text, text, sizeof(list[i].text)) == 0)
            return float(first + i);
    }
    KT_STD::debugPrint("ALERT: KT_AudioMan::getValueForValueString Param %d has no value %s",
        int(index), orEmpty(text));
    return 0.f;
}

// ---- modules --------------------------------------------------------------------------------

KT_AudioObject* KT_ParameterAccess::getModuleOfParameter(int32_t moduleIndex)
{
    const KT_ObjectInfoRow* row = getModuleInfo(moduleIndex);
    if (row == nullptr)
        return nullptr;
    char longName[sizeof(row->displayName) + 1] {};
    std::memcpy(longName, row->displayName, sizeof(row->displayName));
    KT_AudioObject* module = findModule(longName);
    if (module != nullptr && module->getID() == row->moduleID)
        return module;
    // Modules in different circuits may share a long name; the name then leads to the first
    // of them, while the record's own module is the one asked for.
    return moduleByID(mOwner.getIORecord(), row->moduleID);
}

const char* KT_ParameterAccess::getModuleName(int32_t moduleID)
{
    const KT_AudioObject* module = moduleByID(mOwner.getIORecord(), moduleID);
    return module != nullptr ? module->getName() : nullptr;
}

// ---- exposure and range ---------------------------------------------------------------------

void KT_ParameterAccess::makeParameterPresetOnly(const char* module, const char* name)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("ALERT! KT_AudioMan::makeParameterPresetOnly couldn't find %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    changeFlags(*info, KT_PF_Automatable | KT_PF_Assignable, KT_PF_NotLearnable | KT_PF_Internal);
}

void KT_ParameterAccess::hideParameter(const char* module, const char* name)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("ALERT! KT_AudioMan::hideParameter couldn't hide %s %s", orEmpty(module),
            orEmpty(name));
        return;
    }
    changeFlags(*info, KT_PF_Automatable | KT_PF_Assignable, KT_PF_Hidden | KT_PF_NotLearnable);
}

void KT_ParameterAccess::hideParameterFromMIDILearn(const char* module, const char* name)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("ALERT! KT_AudioMan::hideParameterFromMIDILearn couldn't hide %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    changeFlags(*info, KT_PF_Assignable, KT_PF_NotLearnable);
}

void KT_ParameterAccess::makeParameterInternal(const char* module, const char* name)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("ALERT! KT_AudioMan::makeParameterInternal couldn't find %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    changeFlags(*info, KT_PF_Automatable | KT_PF_Assignable, KT_PF_Hidden | KT_PF_Internal);
}

void KT_ParameterAccess::makeAutomatable(const char* module, const char* name, int32_t revision)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("KT_AudioMan::makeAutomatable Couldn't find param object %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    changeFlags(*info, 0, KT_PF_Automatable);
    store(info->revision, revision);
}

void KT_ParameterAccess::increaseMaxValue(const char* module, const char* name, int32_t amount)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("KT_AudioMan::increaseMaxValue Couldn't find param object %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    store(info->maxValue, load(info->maxValue) + float(amount));
}

void KT_ParameterAccess::hideModuleParameters(const char* module)
{
    const KT_ObjectInfoRow* row = findModuleInfo(module);
    if (row == nullptr)
        return;
    const int32_t n = getNumParameters(false);
    for (int32_t k = 0; k < n; ++k) {
        ParameterInfo& info = mOwner.mParaMan->getInfos()[k];
        if (info.moduleID == row->moduleID)
            changeFlags(info, KT_PF_Automatable | KT_PF_Assignable, KT_PF_Hidden);
    }
}

void KT_ParameterAccess::setParameterRange(
    const char* module, const char* name, float minimum, float maximum, float defaultValue)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint(
            "KT_AudioMan::setParameterRange couldn't hide %s %s", orEmpty(module), orEmpty(name));
        return;
    }
    store(info->minValue, minimum);
    store(info->maxValue, maximum);
    store(info->defaultValue, defaultValue);
}

void KT_ParameterAccess::setDefaultModulation(
    const char* module, const char* name, const char* source)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("KT_AudioMan::setDefaultModulation Couldn't find param object %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    store(info->defaultValue, float(findModSource(source)));
}

void KT_ParameterAccess::setParameterDefault(const char* module, const char* name, float value)
{
    ParameterInfo* info = findParameter(module, name);
    if (info == nullptr) {
        KT_STD::debugPrint("KT_AudioMan::setParameterDefault Couldn't find param object %s %s",
            orEmpty(module), orEmpty(name));
        return;
    }
    store(info->defaultValue, value);
}

void KT_ParameterAccess::setParameterDefault(KT_AudioObject* module, const char* name, float value)
{
    if (module == nullptr)
        return;
    setParameterDefault(module->getShortName(), name, value);
}

// ---- editor page ------------------------------------------------------------------------------

void KT_ParameterAccess::setCurrentPage(int32_t page)
{
    if (page == mCurrentPage)
        return;
    mCurrentPage = page;
    // MIDI assignments turn pages from the audio thread.
    const ParameterInfo* info = findParameterRealTime("PCore", "PAGE");
    if (info == nullptr)
        return;
    const int32_t index = info->ParamID;
    setParameterValue(index, float(page), false);
    // Straight to the host, also while engaging: the host's page display follows at once.
    mOwner.callHostAnyState(1, index);
    mOwner.callHostAnyState(0, page);
}
