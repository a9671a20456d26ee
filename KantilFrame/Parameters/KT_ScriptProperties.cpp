#include "KantilFrame/Parameters/KT_ScriptProperties.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <cmath>
#include <cstring>

namespace {

/** Flags of parameters that a script never writes (hidden, not saved). */
constexpr int32_t kUnwritableFlags = KT_PF_Hidden | KT_PF_NoKeyStep;

/** An index counted from 1 (0 and below count as 1); 0 when beyond count. */
int32_t countedFromOne(int32_t value, int32_t count)
{
    const int32_t position = value < 1 ? 1 : value;
    return position <= count ? position : 0;
}

const ParameterInfo* recordAt(KT_ParaMan* paraMan, int32_t index)
{
    if (paraMan == nullptr || paraMan->getInfos() == nullptr || index < 0
        || index >= paraMan->getNumTableParameters())
        return nullptr;
    return &paraMan->getInfos()[index];
}

/** A float as int, truncated toward zero, kept inside int32 (NaN gives 0). */
int32_t truncated(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.f)
        return 2147483647;
    if (value <= -2147483648.f)
        return int32_t(-2147483647 - 1);
    return int32_t(value);
}

} // namespace

int32_t KT_findPropertyAttribute(const char* name)
{
    static const char* const kNames[] = { "type", "id", "min", "max", "moduleID", "modSource" };
    for (int32_t k = 0; k < 6; ++k) {
        if (std::strcmp(name, kNames[k]) == 0)
            return k + 1;
    }
    return -1;
}

float KT_readParameterAttribute(KT_ParaMan* paraMan, const ParameterInfo* info, int32_t attribute)
{
    if (info == nullptr)
        return 0.f;
    switch (attribute) {
    case kAttributeValue:
        return paraMan->getParameterValue(int32_t(info - paraMan->getInfos()), false);
    case kAttributeType:
        return float(info->type & 0xff);
    case kAttributeID:
        return float(info->ParamID);
    case kAttributeMin:
        return info->minValue;
    case kAttributeMax:
        return info->maxValue;
    case kAttributeModuleID:
        return float(info->moduleID);
    case kAttributeModSource:
        return (info->type & 0xff) == 0
                && (info->flags & (KT_PF_ModSource | KT_PF_DefaultSourceA | KT_PF_DefaultSourceB))
                    == KT_PF_ModSource
            ? 1.f
            : 0.f;
    default:
        return 0.f;
    }
}

bool KT_writeParameterValue(
    KT_ParaMan* paraMan, const ParameterInfo* info, int32_t attribute, float value, bool logged)
{
    if (info == nullptr || attribute != kAttributeValue)
        return false;
    const int32_t type = info->type & 0xff;
    if (type == 3 || type == 4 || (info->flags & kUnwritableFlags) != 0)
        return false;
    if (logged)
        KT_STD::debugPrint("setting Parameter %d (%s) to %.2f\n", int(info->ParamID),
            info->longName, double(value));
    paraMan->setParam(int32_t(info - paraMan->getInfos()), value, 44100.f, true);
    return true;
}

KT_AudioObject* KT_moduleByID(KT_ParaMan* paraMan, int32_t moduleID)
{
    return paraMan != nullptr ? paraMan->getModuleByID(moduleID) : nullptr;
}

KT_AudioObject* KT_moduleOfRecord(KT_ParaMan* paraMan, int32_t index)
{
    KT_Instance* audioMan = paraMan != nullptr ? paraMan->getAudioMan() : nullptr;
    if (audioMan == nullptr || index < 0 || index >= audioMan->getNumModules())
        return nullptr;
    const KT_ObjectInfoRow* row = audioMan->getModuleInfo(index);
    return row != nullptr ? KT_moduleByID(paraMan, row->moduleID) : nullptr;
}

// ---- KT_ParamProperty ---------------------------------------------------------------------------

KT_ParamProperty::KT_ParamProperty(KT_ParaMan* paraMan)
    : mParaMan(paraMan)
{
}

const ParameterInfo* KT_ParamProperty::findRecord() const
{
    if (mDirect != 0) {
        const int32_t j = indexValue(1);
        return j >= 0 && j < mCount1 ? recordAt(mParaMan, j) : nullptr;
    }
    int32_t m = 1;
    int32_t c = 1;
    int32_t d = 1;
    if (mNumModules >= 2) {
        KT_STD::debugPrint("ModuleIndex %d!\n", int(indexValue(0) - 1));
        m = countedFromOne(indexValue(0), mNumModules);
    }
    if (mCount1 >= 2) {
        KT_STD::debugPrint("ParamIndex %d!\n", int(indexValue(1) - 1));
        c = countedFromOne(indexValue(1), mCount1);
    }
    if (mCount2 >= 2) {
        KT_STD::debugPrint("SubParamIndex %d!\n", int(indexValue(2) - 1));
        d = countedFromOne(indexValue(2), mCount2);
    }
    if (m == 0 || c == 0 || d == 0 || m > 8 || mRecords[m - 1] < 0)
        return nullptr;
    return recordAt(mParaMan, mRecords[m - 1] + (c - 1) * mStride1 + (d - 1) * mStride2);
}

int32_t KT_ParamProperty::getInt()
{
    return truncated(getValue());
}

float KT_ParamProperty::getValue()
{
    return KT_readParameterAttribute(mParaMan, findRecord(), mAttribute);
}

void KT_ParamProperty::setInt(int32_t value)
{
    setValue(float(value));
}

void KT_ParamProperty::setValue(float value)
{
    KT_writeParameterValue(mParaMan, findRecord(), mAttribute, value, true);
}

// ---- KT_AnyParamProperty ------------------------------------------------------------------------

namespace {

/** Module k of a set: any module by number (k from 0), or the named set (k from 1). */
KT_AudioObject* selectModule(
    KT_ParaMan* paraMan, const int32_t* modules, int32_t numModules, int32_t k)
{
    if (modules[0] == -1)
        return KT_moduleOfRecord(paraMan, k);
    const int32_t position = countedFromOne(k, numModules);
    if (position == 0 || position > 8)
        return nullptr;
    return KT_moduleByID(paraMan, modules[position - 1]);
}

} // namespace

KT_AnyParamProperty::KT_AnyParamProperty(KT_ParaMan* paraMan)
    : mParaMan(paraMan)
{
}

const ParameterInfo* KT_AnyParamProperty::findTarget() const
{
    KT_AudioObject* module = selectModule(mParaMan, mModules, mNumModules, indexValue(0));
    if (module == nullptr)
        return nullptr;
    const int32_t j = indexValue(1);
    const int32_t count = module->getNumParameters(false);
    if (j < 0 || j >= count)
        return nullptr;
    const int32_t index = module->getParameterOffset() + j;
    const ParameterInfo* info = recordAt(mParaMan, index);
    KT_STD::debugPrint("Module '%s' has %d Params, %d is '%s'\n", module->getName(), int(count),
        int(index), info != nullptr ? info->longName : "");
    return info;
}

int32_t KT_AnyParamProperty::getInt()
{
    return truncated(getValue());
}

float KT_AnyParamProperty::getValue()
{
    return KT_readParameterAttribute(mParaMan, findTarget(), mAttribute);
}

void KT_AnyParamProperty::setInt(int32_t value)
{
    setValue(float(value));
}

void KT_AnyParamProperty::setValue(float value)
{
    KT_writeParameterValue(mParaMan, findTarget(), mAttribute, value, false);
}

// ---- KT_AnyModuleProperty -----------------------------------------------------------------------

KT_AnyModuleProperty::KT_AnyModuleProperty(KT_ParaMan* paraMan)
    : mParaMan(paraMan)
{
    mResultType = 1;
}

KT_AudioObject* KT_AnyModuleProperty::findTarget() const
{
    return selectModule(mParaMan, mModules, mNumModules, indexValue(0));
}

int32_t KT_AnyModuleProperty::getInt()
{
    KT_AudioObject* module = findTarget();
    if (module == nullptr) {
        KT_STD::debugPrint("NO MODULE FOUND! %d\n", int(indexValue(0)));
        return 0;
    }
    switch (mAttribute) {
    case 0:
        return module->isOutputInUse(-1) ? 1 : 0;
    case 1:
        return module->getID();
    case 2:
        return module->getNumParameters(false);
    default:
        return 0;
    }
}

float KT_AnyModuleProperty::getValue()
{
    return float(getInt());
}

void KT_AnyModuleProperty::setInt(int32_t) { }

void KT_AnyModuleProperty::setValue(float) { }

// ---- KT_GlobalProperty --------------------------------------------------------------------------

KT_GlobalProperty::KT_GlobalProperty(KT_Instance* audioMan, int32_t mode)
    : mMode(mode)
    , mAudioMan(audioMan)
{
    mResultType = 1;
}

int32_t KT_GlobalProperty::getInt()
{
    if (mAudioMan == nullptr)
        return 0;
    KT_IParameterProvider* provider = mAudioMan;
    return mMode == 0 ? provider->getNumModules() : provider->getNumParameters(false);
}

float KT_GlobalProperty::getValue()
{
    return float(getInt());
}

void KT_GlobalProperty::setInt(int32_t) { }

void KT_GlobalProperty::setValue(float) { }
