// The audio manager's link to its host adapter beyond construction: the option table, the
// parameter listing that option 2 prints, and the exported product-name query.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kNumOptions = 16;

/** Copies the part of a full module name ("OSC1: Oscillator") before the colon. */
void copyShortName(const char* fullName, char* out, size_t capacity)
{
    out[0] = 0;
    if (fullName == nullptr)
        return;
    const char* colon = std::strchr(fullName, ':');
    size_t length = colon != nullptr ? size_t(colon - fullName) : std::strlen(fullName);
    if (length > capacity - 1)
        length = capacity - 1;
    std::memcpy(out, fullName, length);
    out[length] = 0;
}

} // namespace

int32_t KT_AudioMan::setOption(int32_t index, int32_t value)
{
    if (index < 0 || index >= kNumOptions)
        return index;
    mOptions[index].store(value, std::memory_order_relaxed);
    switch (index) {
    case 1:
        // The reported latency gains or loses the base-latency buffer's 16 frames.
        setLatencySamples(mLatencySamples);
        break;
    case 2: {
        const int32_t n = getNumParameters(true);
        for (int32_t i = 0; i < n; ++i) {
            const ParameterInfo* info = getParameterInfo(i, true);
            if (info == nullptr)
                continue;
            if (info->ParamID != i)
                KT_STD::debugPrint("WRONG! %d != %d", int(info->ParamID), int(i));
            const char* moduleName = getModuleName(info->moduleID);
            char shortName[64];
            copyShortName(moduleName, shortName, sizeof(shortName));
            std::printf("%d: %s:%s:\"%s\"\t\t//%s->%s\n", int(i), shortName, info->shortName,
                info->longName, moduleName != nullptr ? moduleName : "", info->longName);
        }
        std::fflush(stdout);
        break;
    }
    case 4:
        // The root circuit and the voices pick their controller smoothing from the render record.
        if (mIORecord != nullptr)
            mIORecord->mControllerSmoothing = value;
        break;
    default:
        break;
    }
    return index;
}

extern "C" const char* getPlugName(int32_t index)
{
    KT_STD::debugPrint("getPlugName %d", int(index));
    const KT_PluginDefinition* row = KT_pluginDefinitionAt(index);
    if (row == nullptr || row->pluginID == 0)
        return nullptr;
    return row->name;
}
