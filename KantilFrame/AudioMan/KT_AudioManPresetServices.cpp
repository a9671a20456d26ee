// What the preset text writer and reader ask of the audio manager: the product's name and
// version, the option values that option lines set, preset adapters and feature tags, and the
// instance's file system. The framework answers plainly; the product refines them.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <cstring>

const char* KT_AudioMan::getProductName()
{
    return mProductName;
}

void KT_AudioMan::setProductName(const char* name)
{
    std::memset(mProductName, 0, sizeof(mProductName));
    if (name != nullptr)
        std::strncpy(mProductName, name, sizeof(mProductName) - 1);
    // The plug-in information carries the same name (file system, preferences, definitions).
    std::memcpy(mPluginInfo.productName, mProductName, sizeof(mPluginInfo.productName));
}

int32_t KT_AudioMan::getProductVersion()
{
    return mProductVersion;
}

int32_t KT_AudioMan::getOption(int32_t index)
{
    return index >= 0 && index < 16 ? mOptions[index].load(std::memory_order_relaxed) : 0;
}

// setOption: KT_AudioManHostLink.cpp.

PresetAdapter* KT_AudioMan::findClient(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (int32_t i = 0; i < kMaxClients && mClients[i] != nullptr; ++i) {
        if (std::strncmp(mClientNames[i], name, sizeof(mClientNames[i])) == 0)
            return mClients[i];
    }
    return nullptr;
}

int32_t KT_AudioMan::addClient(const char* name, PresetAdapter* client)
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
    // Owned by the manager once handed over: a client that finds no slot is not leaked.
    delete client;
    return -1;
}

char* KT_AudioMan::getFeatureTags()
{
    return nullptr;
}

std::shared_ptr<KT_Filesystem> KT_AudioMan::getFilesystem()
{
    return mFilesystem;
}
