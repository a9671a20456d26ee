// What the preset text writer and reader ask of the audio manager: the product's name and
// version, the option values that option lines set, preset adapters and feature tags, and the
// instance's file system. The framework answers plainly; the product refines them.

#include "KantilFrame/KT_AudioMan.h"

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
}

int32_t KT_AudioMan::getProductVersion()
{
    return mProductVersion;
}

int32_t KT_AudioMan::getOption(int32_t index)
{
    return index >= 0 && index < 16 ? mOptions[index] : 0;
}

void KT_AudioMan::setOption(int32_t index, int32_t value)
{
    if (index >= 0 && index < 16)
        mOptions[index] = value;
}

PresetAdapter* KT_AudioMan::findClient(const char* name)
{
    return nullptr;
}

char* KT_AudioMan::getFeatureTags()
{
    return nullptr;
}

std::shared_ptr<KT_Filesystem> KT_AudioMan::getFilesystem()
{
    return {};
}
