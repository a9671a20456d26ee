// What the host adapter and the preset text writer and reader ask of the audio manager: the
// host's name and plug-in API, the product's name and version, the option values that option
// lines and preferences set (with the parameter listing that option 2 prints), and the preset
// adapters.

#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <cstdio>
#include <cstring>

namespace {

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

KT_AudioServices::KT_AudioServices(KT_AudioMan& owner)
    : mOwner(owner)
{
}

KT_AudioServices::~KT_AudioServices()
{
    deleteClients();
}

// ---- host and product ----------------------------------------------------------------------

void KT_AudioServices::setHostName(const char* name)
{
    const char* text = name != nullptr ? name : "";
    KT_STD::debugPrint("HOST '%s'", text);
    std::memset(mHostName, 0, sizeof(mHostName));
    std::strncpy(mHostName, text, sizeof(mHostName) - 1);
    // Compared once here rather than for every MIDI event on the audio thread.
    mHostEventsAtBlockStart.store(std::strcmp(mHostName, "AULab") == 0, std::memory_order_relaxed);
    // Cubase and Nuendo want the latency at the first tick after a reset.
    if (std::strncmp(mHostName, "Cuba", 4) == 0 || std::strncmp(mHostName, "Nuen", 4) == 0) {
        KT_STD::debugPrint("Cubase/Nuendo safe reporting activated");
        mOwner.renderEntry().setLatencyReportMode(3);
    }
}

void KT_AudioServices::setPluginAPI(const char* api)
{
    const char* text = api != nullptr ? api : "";
    KT_STD::debugPrint("API '%s'", text);
    std::memset(mPluginAPI, 0, sizeof(mPluginAPI));
    std::strncpy(mPluginAPI, text, sizeof(mPluginAPI) - 1);
}

void KT_AudioServices::setProductName(const char* name)
{
    std::memset(mProductName, 0, sizeof(mProductName));
    if (name != nullptr)
        std::strncpy(mProductName, name, sizeof(mProductName) - 1);
    // The plug-in information carries the same name (file system, preferences, definitions).
    KT_PluginInfo& info = mOwner.mPluginInfo;
    std::memcpy(info.productName, mProductName, sizeof(info.productName));
}

// ---- options --------------------------------------------------------------------------------

int32_t KT_AudioServices::getOption(int32_t index)
{
    return index >= 0 && index < kNumOptions ? mOptions[index].load(std::memory_order_relaxed) : 0;
}

int32_t KT_AudioServices::setOption(int32_t index, int32_t value)
{
    if (index < 0 || index >= kNumOptions)
        return index;
    mOptions[index].store(value, std::memory_order_relaxed);
    switch (index) {
    case 1: {
        // The reported latency gains or loses the base-latency buffer's 16 frames.
        KT_RenderEntry& render = mOwner.renderEntry();
        render.setLatencySamples(render.getLatencySamples());
        break;
    }
    case 2: {
        const int32_t n = mOwner.getNumParameters(true);
        for (int32_t i = 0; i < n; ++i) {
            const ParameterInfo* info = mOwner.getParameterInfo(i, true);
            if (info == nullptr)
                continue;
            if (info->ParamID != i)
                KT_STD::debugPrint("WRONG! %d != %d", int(info->ParamID), int(i));
            const char* moduleName = mOwner.parameterAccess().getModuleName(info->moduleID);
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
        if (KT_RenderIO* io = mOwner.getIORecord(); io != nullptr)
            io->mControllerSmoothing = value;
        break;
    default:
        break;
    }
    return index;
}

// ---- clients --------------------------------------------------------------------------------

PresetAdapter* KT_AudioServices::findClient(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (int32_t i = 0; i < kMaxClients && mClients[i] != nullptr; ++i) {
        if (std::strncmp(mClientNames[i], name, sizeof(mClientNames[i])) == 0)
            return mClients[i];
    }
    return nullptr;
}

int32_t KT_AudioServices::addClient(const char* name, PresetAdapter* client)
{
    if (client == nullptr)
        return -1;
    for (int32_t i = 0; i < kMaxClients; ++i) {
        if (mClients[i] == nullptr) {
            mClients[i] = client;
            std::memset(mClientNames[i], 0, sizeof(mClientNames[i]));
            if (name != nullptr)
                std::strncpy(mClientNames[i], name, sizeof(mClientNames[i]) - 1);
            return i;
        }
    }
    // Owned here once handed over: a client that finds no slot is not leaked.
    delete client;
    return -1;
}

void KT_AudioServices::deleteClients()
{
    for (PresetAdapter*& client : mClients) {
        delete client;
        client = nullptr;
    }
}
