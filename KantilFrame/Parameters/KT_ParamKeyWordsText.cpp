// The direct text interface of the keyword table: paths read and written without a script.
// Its errors go to the standard output, as the interface's callers expect.
#include "KantilFrame/Parameters/KT_ParamKeyWords.h"

#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ScriptProperties.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/** Flag of a complex parameter whose chunk the writer has written. */
constexpr int32_t kWrittenFlag = 0x4000000;

/** "Parameter" followed by digits only: the number; -1 for any other text. */
int32_t parameterNumber(const char* part)
{
    constexpr size_t kPrefix = sizeof("Parameter") - 1;
    if (std::strncmp(part, "Parameter", kPrefix) != 0 || part[kPrefix] == 0)
        return -1;
    int32_t number = 0;
    for (const char* p = part + kPrefix; *p != 0; ++p) {
        if (*p < '0' || *p > '9' || number > 100000000)
            return -1;
        number = number * 10 + (*p - '0');
    }
    return number;
}

} // namespace

int32_t ParamKeyWords::findDirectParameter(int32_t moduleID, const char* part)
{
    const int32_t number = parameterNumber(part);
    if (number < 0)
        return findNamed(moduleID, part);
    // A number names a global index; 0 names nothing.
    if (number == 0 || number >= mParaMan->getNumTableParameters())
        return -1;
    return number;
}

bool ParamKeyWords::writeProperty(const char* path, float value)
{
    const int32_t n = splitObjectPath(path);
    if (n < 1 || mParaMan == nullptr)
        return false;
    const int32_t moduleID = mParaMan->findModule(mParts[0]);
    if (moduleID < 0)
        return true;
    if (n < 2 || parameterNumber(mParts[1]) == 0)
        return false;
    const int32_t index = findDirectParameter(moduleID, mParts[1]);
    if (index < 0) {
        std::printf("ERROR: Can't find writable Parameter %s in Module %s\n", mParts[1], mParts[0]);
        return false;
    }
    ParameterInfo& info = mParaMan->getInfos()[index];
    const int32_t type = info.type & 0xff;
    if (n < 3) {
        if (type != 0 && type != 1 && type != 2 && type != 5) {
            std::printf("ERROR: Can't write numerical value to  %s.%s\n", mParts[0], mParts[1]);
            return false;
        }
        mParaMan->setParam(index, type == 0 ? std::trunc(value) : value, 44100.f, true);
        info.flags &= ~kWrittenFlag;
        return true;
    }
    KT_AudioObject* module = moduleByID(info.moduleID);
    if (type == 4 && module != nullptr && module->writeComplexValue(mParts[2], value)) {
        info.flags &= ~kWrittenFlag;
        return true;
    }
    std::printf("ERROR: Can't write to %s.%s.%s\n", mParts[0], mParts[1], mParts[2]);
    return false;
}

bool ParamKeyWords::readProperty(const char* path, float& result)
{
    const int32_t n = splitObjectPath(path);
    if (n < 2 || mParaMan == nullptr)
        return false;
    if (std::strcmp(mParts[0], "Modulator") == 0) {
        if (std::strcmp(mParts[1], "count") == 0) {
            result = float(mParaMan->getNumModSources());
            return true;
        }
        const KT_ModSourceName* names = mParaMan->getModSourceNames();
        for (int32_t k = 0; names != nullptr && k < mParaMan->getNumModSources(); ++k) {
            if (std::strncmp(names[k].name, mParts[1], sizeof(names[k].name)) == 0) {
                result = float(k);
                return true;
            }
        }
        std::printf("ERROR: No Modulator with that name: %s\n", mParts[1]);
        return false;
    }
    const int32_t moduleID = mParaMan->findModule(mParts[0]);
    KT_AudioObject* module = moduleByID(moduleID);
    if (moduleID < 0 || module == nullptr)
        return false;
    if (std::strcmp(mParts[1], "id") == 0) {
        result = float(moduleID);
        return true;
    }
    if (std::strcmp(mParts[1], "NumParameters") == 0) {
        result = float(module->getNumParameters(false));
        return true;
    }
    const int32_t index = findDirectParameter(moduleID, mParts[1]);
    if (index < 0) {
        std::printf("Couldn't find ParameterID\n");
        return false;
    }
    const ParameterInfo& info = mParaMan->getInfos()[index];
    if (n == 2) {
        if (KT_isComplexType(info.type)) {
            KT_AudioObject* owner = moduleByID(info.moduleID);
            return owner != nullptr && owner->readComplexValue(mParts[1], result);
        }
        result = mParaMan->getParameterValue(index, false);
        return true;
    }
    const char* field = mParts[2];
    if (std::strcmp(field, "id") == 0)
        result = float(info.ParamID);
    else if (std::strcmp(field, "type") == 0)
        result = float(info.type & 0xff);
    else if (std::strcmp(field, "min") == 0)
        result = info.minValue;
    else if (std::strcmp(field, "max") == 0)
        result = info.maxValue;
    else if (std::strcmp(field, "isModSource") == 0)
        result = (info.flags & (KT_PF_ModSource | KT_PF_DefaultSourceA)) == KT_PF_ModSource ? 1.f
                                                                                            : 0.f;
    else
        return false;
    return true;
}

int32_t ParamKeyWords::findMethod(
    const char* path, void* argument1, void* argument2, void* argument3)
{
    const int32_t n = splitObjectPath(path);
    if (n < 2 || mParaMan == nullptr)
        return 0;
    const int32_t moduleID = mParaMan->findModule(mParts[0]);
    const int32_t index = moduleID >= 0 ? findDirectParameter(moduleID, mParts[1]) : -1;
    if (index < 0) {
        std::printf("ERROR: Can't find method for %s in Module %s\n", mParts[1], mParts[0]);
        return 0;
    }
    ParameterInfo& info = mParaMan->getInfos()[index];
    KT_AudioObject* module = moduleByID(info.moduleID);
    if (KT_isComplexType(info.type) && module != nullptr
        && module->callComplexMethod(mParts[2], argument1, argument2, argument3)) {
        info.flags &= ~kWrittenFlag;
        return 1;
    }
    std::printf("ERROR: No method for %s.%s.%s\n", mParts[0], mParts[1], mParts[2]);
    std::printf("ERROR: No method for %s.%s\n", mParts[0], mParts[1]);
    return 0;
}
