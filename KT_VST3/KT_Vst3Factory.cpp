#include "KT_VST3/KT_Vst3Factory.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Projects/Zarn/Zarn_Version.h"

#include <cstdio>
#include <cstring>
#include <new>

using namespace KT_Vst3;

namespace {

template <size_t N> void copyText(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

/** What every form of the class information starts with; false for a wrong index or record. */
template <class Info> bool beginClassInfo(int32_t index, Info* info)
{
    if (index != 0 || info == nullptr)
        return false;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, KT_Vst3Factory::kClassId.bytes, sizeof info->cid);
    info->cardinality = kManyInstances;
    copyText(info->category, KT_Vst3Factory::kCategory);
    return true;
}

} // namespace

KT_Vst3Factory& KT_Vst3Factory::get()
{
    static KT_Vst3Factory factory;
    return factory;
}

tresult KT_Vst3Factory::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (kIID_FUnknown.matches(iid) || kIID_IPluginFactory.matches(iid)
        || kIID_IPluginFactory2.matches(iid) || kIID_IPluginFactory3.matches(iid)) {
        *object = static_cast<IPluginFactory3*>(this);
        addRef();
        return kResultOk;
    }
    return kNoInterface;
}

uint32_t KT_Vst3Factory::addRef()
{
    return mRefCount.fetch_add(1) + 1;
}

uint32_t KT_Vst3Factory::release()
{
    // The process's one factory stays: the count only tells the host what it holds.
    uint32_t count = mRefCount.load();
    while (count > 0 && !mRefCount.compare_exchange_weak(count, count - 1)) { }
    return count > 0 ? count - 1 : 0;
}

tresult KT_Vst3Factory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    copyText(info->vendor, kVendor);
    copyText(info->url, kUrl);
    copyText(info->email, kEmail);
    info->flags = kFactoryUnicode;
    return kResultOk;
}

int32_t KT_Vst3Factory::countClasses()
{
    return 1;
}

tresult KT_Vst3Factory::getClassInfo(int32_t index, PClassInfo* info)
{
    if (!beginClassInfo(index, info))
        return kInvalidArgument;
    copyText(info->name, kName);
    return kResultOk;
}

tresult KT_Vst3Factory::getClassInfo2(int32_t index, PClassInfo2* info)
{
    if (!beginClassInfo(index, info))
        return kInvalidArgument;
    copyText(info->name, kName);
    info->classFlags = kClassFlags;
    copyText(info->subCategories, kSubCategories);
    copyText(info->version, Zarn_Version::kText);
    copyText(info->sdkVersion, kSdkVersion);
    return kResultOk;
}

tresult KT_Vst3Factory::getClassInfoUnicode(int32_t index, PClassInfoW* info)
{
    if (!beginClassInfo(index, info))
        return kInvalidArgument;
    KT_Vst3Text::toUtf16(info->name, 64, kName);
    info->classFlags = kClassFlags;
    copyText(info->subCategories, kSubCategories);
    KT_Vst3Text::toUtf16(info->version, 64, Zarn_Version::kText);
    KT_Vst3Text::toUtf16(info->sdkVersion, 64, kSdkVersion);
    return kResultOk;
}

tresult KT_Vst3Factory::createInstance(FIDString classID, FIDString interfaceID, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (!kClassId.matches(classID) || interfaceID == nullptr)
        return kNoInterface;
    // Nothing may escape into the host: no memory gives no instance.
    auto* processor = new (std::nothrow) KT_VST3_Processor_ZaRn();
    if (processor == nullptr)
        return kOutOfMemory;
    IAudioProcessor* face = processor;
    const tresult result = face->queryInterface(interfaceID, object);
    face->release();
    return result;
}

tresult KT_Vst3Factory::setHostContext(FUnknown* context)
{
    return kResultOk;
}
