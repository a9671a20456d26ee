// The custom-data blocks of the effect (KT_AAX_CustomData.h): what the GUI reads of the engine
// and writes into it. Every call is checked against its block's size before a byte moves.

#include "KT_AAX/KT_AAX_Parameters.h"

#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace KT_Aax;
using namespace KT_AaxCustomData;

namespace {

/** A record with this flag moves other parameters when it changes: the host hears of all. */
constexpr int32_t kAaxCustomUpdatesOthers = KT_PF_RefreshAll;
/** The largest data field a data parameter may declare (its maximum, in bytes). */
constexpr uint32_t kAaxCustomMaxDataBytes = 1u << 20;

/** The bytes of a data parameter: its maximum field, when that is a sane size; else 0. */
uint32_t aaxCustomDataBytes(const ParameterInfo& record)
{
    const float maximum = record.maxValue;
    if (!std::isfinite(maximum) || maximum < 1.f || maximum > float(kAaxCustomMaxDataBytes))
        return 0;
    return uint32_t(maximum);
}

bool aaxCustomIsListed(TypeId block)
{
    return block >= kPropertySize && block <= kViewInterface;
}

} // namespace

uint32_t KT_AAX_Parameters::getPropertySize(TypeId block)
{
    KT_STD::debugPrint("KT_AAX_Parameters::getPropertySize");
    if (mAudioMan == nullptr)
        return 0;
    switch (block) {
    case kPropertySize:
        return 4;
    case kParamInfoList: {
        const int32_t count = std::max(0, mAudioMan->getNumAllParameters());
        KT_STD::debugPrint("GetCustomData k_ParamInfoList numParameterInfos %d", int(count));
        return uint32_t(count) * kParameterRecordBytes;
    }
    case kModuleList: {
        const int32_t count = std::max(0, mAudioMan->getNumModules());
        KT_STD::debugPrint("GetCustomData k_ModuleList numInfos %d", int(count));
        return uint32_t(count) * kModuleRecordBytes;
    }
    case kValueText:
        return kValueTextBytes;
    case kPluginInfo:
        return kPluginInfoBytes;
    case kState: {
        int32_t size = 0;
        const char* state = mAudioMan->getStateInfo(&size, true, nullptr);
        mStateData.clear();
        if (state != nullptr && size > 0)
            mStateData.assign(state, state + size);
        mStateSize = uint32_t(mStateData.size());
        mStatePrepared = true;
        return mStateSize;
    }
    case kViewInterface:
        return kViewInterfaceBytes;
    default:
        break;
    }
    if (block < uint32_t(std::max(0, mAudioMan->getNumAllParameters()))) {
        const ParameterInfo* record = mAudioMan->getParameterInfo(int32_t(block), false);
        if (record == nullptr)
            return 0;
        return KT_isComplexType(record->type) ? aaxCustomDataBytes(*record) : kParameterValueBytes;
    }
    return 0;
}

Result KT_AAX_Parameters::GetCustomData(TypeId block, uint32_t bytes, void* data, uint32_t* written)
{
    if (written != nullptr)
        *written = 0;
    takeEngineNews();
    if (mAudioMan == nullptr)
        return kErrorNullObject;
    if (data == nullptr)
        return kCustomDataErrorInvalidSize;
    uint32_t copied = 0;
    const Result result = aaxCustomIsListed(block)
        ? getCustomBlock(block, bytes, data, &copied)
        : getParameterBlock(
            block < uint32_t(INT32_MAX) ? int32_t(block) : -1, bytes, data, &copied);
    if (written != nullptr)
        *written = result == kSuccess ? copied : 0;
    return result;
}

Result KT_AAX_Parameters::getCustomBlock(
    TypeId block, uint32_t bytes, void* data, uint32_t* written)
{
    auto* out = static_cast<uint8_t*>(data);
    switch (block) {
    case kPropertySize: {
        if (bytes < 4)
            return kCustomDataErrorInvalidSize;
        uint32_t asked = 0;
        std::memcpy(&asked, out, sizeof asked);
        // Listed blocks always have a size; a parameter index needs a record.
        const bool known = aaxCustomIsListed(asked)
            || asked < uint32_t(std::max(0, mAudioMan->getNumAllParameters()));
        if (!known)
            return kErrorInvalidParameterId;
        const uint32_t size = getPropertySize(asked);
        std::memcpy(out, &size, sizeof size);
        *written = sizeof size;
        return kSuccess;
    }
    case kParamInfoList: {
        const int32_t count = std::max(0, mAudioMan->getNumAllParameters());
        if (uint64_t(bytes) < uint64_t(count) * kParameterRecordBytes)
            return kCustomDataErrorInvalidSize;
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* slot = out + size_t(i) * kParameterRecordBytes;
            if (const ParameterInfo* record = mAudioMan->getParameterInfo(i, false))
                std::memcpy(slot, record, kParameterRecordBytes);
            else
                std::memset(slot, 0, kParameterRecordBytes);
        }
        *written = uint32_t(count) * kParameterRecordBytes;
        return kSuccess;
    }
    case kModuleList: {
        const int32_t count = std::max(0, mAudioMan->getNumModules());
        if (uint64_t(bytes) < uint64_t(count) * kModuleRecordBytes)
            return kCustomDataErrorInvalidSize;
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* slot = out + size_t(i) * kModuleRecordBytes;
            if (const KT_ObjectInfoRow* row = mAudioMan->getModuleInfo(i))
                std::memcpy(slot, row, kModuleRecordBytes);
            else
                std::memset(slot, 0, kModuleRecordBytes);
        }
        *written = uint32_t(count) * kModuleRecordBytes;
        return kSuccess;
    }
    case kValueText: {
        if (bytes != kValueTextBytes)
            return kCustomDataErrorInvalidSize;
        KT_AaxValueTextRequest request;
        std::memcpy(&request, out, sizeof request);
        const ParameterInfo* record
            = request.index >= 0 && request.index < mAudioMan->getNumAllParameters()
            ? mAudioMan->getParameterInfo(request.index, false)
            : nullptr;
        if (record == nullptr)
            return kErrorInvalidParameterId;
        std::memset(request.text, 0, sizeof request.text);
        if (record->type == KT_PARAM_DISCRETE) {
            const float value = std::isfinite(request.value) ? request.value : record->minValue;
            KT_ValueText* list = nullptr;
            const int32_t count = mAudioMan->getValueList(request.index, &list, false);
            const double entry = std::floor(double(value) - double(record->minValue) + 0.5);
            if (list != nullptr && count > 0 && entry >= 0.0 && entry < double(count))
                std::snprintf(request.text, sizeof request.text, "%.*s",
                    int(strnlen(list[int32_t(entry)].text, sizeof list[0].text)),
                    list[int32_t(entry)].text);
            else
                std::snprintf(request.text, sizeof request.text, "%d",
                    int(std::clamp(double(value), double(INT32_MIN), double(INT32_MAX))));
        }
        std::memcpy(out, &request, sizeof request);
        *written = kValueTextBytes;
        return kSuccess;
    }
    case kPluginInfo:
        if (bytes < kPluginInfoBytes)
            return kCustomDataErrorInvalidSize;
        std::memset(out, 0, kPluginInfoBytes);
        std::memcpy(out, mAudioMan->getPluginInfo(), sizeof(KT_PluginInfo));
        *written = kPluginInfoBytes;
        return kSuccess;
    case kState:
        if (!mStatePrepared) {
            KT_STD::debugPrint("can not get k_State prior to size query");
            return kErrorNullObject;
        }
        if (bytes < mStateSize)
            return kCustomDataErrorInvalidSize;
        if (mStateSize > 0)
            std::memcpy(out, mStateData.data(), mStateSize);
        *written = mStateSize;
        return kSuccess;
    default:
        // kViewInterface is set-only.
        return kCustomDataErrorInvalidSize;
    }
}

Result KT_AAX_Parameters::getParameterBlock(
    int32_t index, uint32_t bytes, void* data, uint32_t* written)
{
    const ParameterInfo* record = index >= 0 && index < mAudioMan->getNumAllParameters()
        ? mAudioMan->getParameterInfo(index, false)
        : nullptr;
    if (record == nullptr)
        return kErrorInvalidParameterId;
    if (KT_isComplexType(record->type)) {
        const uint32_t size = aaxCustomDataBytes(*record);
        if (size == 0 || bytes < size)
            return kCustomDataErrorInvalidSize;
        if (const void* source = mAudioMan->getParameterDataPointer(index)) {
            std::memcpy(data, source, size);
        } else {
            std::memset(data, 0, size);
            KT_STD::debugPrint("comnplex Param %s is NULL", record->shortName);
        }
        *written = size;
        return kSuccess;
    }
    if (bytes < kParameterValueBytes)
        return kCustomDataErrorInvalidSize;
    const float value = mAudioMan->getParameterValue(index, false);
    std::memcpy(data, &value, sizeof value);
    *written = kParameterValueBytes;
    return kSuccess;
}

Result KT_AAX_Parameters::SetCustomData(TypeId block, uint32_t bytes, const void* data)
{
    takeEngineNews();
    if (mAudioMan == nullptr)
        return kErrorNullObject;
    if (data == nullptr)
        return kCustomDataErrorInvalidSize;
    switch (block) {
    case kState:
        return setStateBlock(bytes, data);
    case kViewInterface: {
        if (bytes != kViewInterfaceBytes)
            return kCustomDataErrorInvalidSize;
        KT_View_Interface* view = nullptr;
        std::memcpy(&view, data, sizeof view);
        mViewInterface = view;
        return kSuccess;
    }
    default:
        break;
    }
    if (aaxCustomIsListed(block))
        return kCustomDataErrorInvalidSize;
    return setParameterBlock(block < uint32_t(INT32_MAX) ? int32_t(block) : -1, bytes, data);
}

Result KT_AAX_Parameters::setStateBlock(uint32_t bytes, const void* data)
{
    if (bytes == 0 || bytes > kMaxStateBytes) {
        KT_STD::debugPrint(
            "SetCustomData k_State: %u bytes refused; the state is kept", unsigned(bytes));
        return kCustomDataErrorInvalidSize;
    }
    mAudioMan->setStateInfo(static_cast<const char*>(data), int32_t(bytes), 0);
    UpdateParametersInHost();
    return kSuccess;
}

Result KT_AAX_Parameters::setParameterBlock(int32_t index, uint32_t bytes, const void* data)
{
    const ParameterInfo* record = index >= 0 && index < mAudioMan->getNumAllParameters()
        ? mAudioMan->getParameterInfo(index, false)
        : nullptr;
    if (record == nullptr)
        return kErrorInvalidParameterId;
    if (KT_isComplexType(record->type)) {
        const uint32_t size = aaxCustomDataBytes(*record);
        if (bytes == 0 || bytes > size)
            return kCustomDataErrorInvalidSize;
        mAudioMan->parameterAccess().setParameterValueComplex(index, data, int32_t(bytes));
        return kSuccess;
    }
    if (bytes != kParameterValueBytes)
        return kCustomDataErrorInvalidSize;
    float value = 0.f;
    std::memcpy(&value, data, sizeof value);
    mAudioMan->setParameterValue(index, value, false);
    if ((record->flags & kAaxCustomUpdatesOthers) != 0)
        UpdateParametersInHost();
    return kSuccess;
}
