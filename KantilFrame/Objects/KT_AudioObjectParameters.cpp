// Parameter access of the audio object: its own parameters, the walks over the flattened
// parameter index of a subtree, and randomisation through the instance.

#include "KantilFrame/Objects/KT_AudioObject.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObjectDetail.h"
#include "KantilFrame/Objects/KT_Instance.h"

#include <cmath>

namespace {

using KT_AudioObjectDetail::asModule;

} // namespace

// ---- own parameters -----------------------------------------------------------------------------

ParameterInfo* KT_AudioObject::getParameterInfo(int32_t index)
{
    return nullptr;
}

int32_t KT_AudioObject::getValueList(int32_t index, KT_ValueText** list)
{
    return 0;
}

void* KT_AudioObject::getParameterPointer(int32_t index)
{
    return nullptr;
}

float KT_AudioObject::getParameterValue(int32_t index)
{
    void* storage = getParameterPointer(index);
    if (storage == nullptr)
        return 0.f;
    const ParameterInfo* info = getParameterInfo(index);
    const int32_t type = info != nullptr ? info->type : KT_PARAM_CONTINUOUS;
    // Complex storage is a byte block or text, not a number.
    if (KT_isComplexType(type))
        return 0.f;
    // Discrete values and parameter targets are stored as integers.
    if (type == KT_PARAM_DISCRETE || type == KT_PARAM_TARGET)
        return float(*static_cast<const int32_t*>(storage));
    return *static_cast<const float*>(storage);
}

void* KT_AudioObject::getParameterData(int32_t index)
{
    return nullptr;
}

void KT_AudioObject::parameterChanged(int32_t& index, float& value, float& extra) { }

void KT_AudioObject::setParameterComplex(int32_t index, const void* data, int32_t length) { }

void KT_AudioObject::writeParameter(int32_t index, float value, bool notify)
{
    if (mAudioMan == nullptr)
        return;
    const int32_t global = mParameterOffset + index;
    mAudioMan->setParameterValue(global, value, false);
    if (notify)
        mAudioMan->callHost(1, global);
}

float KT_AudioObject::readParameter(int32_t index)
{
    if (mAudioMan == nullptr)
        return 0.f;
    return mAudioMan->getParameterValue(mParameterOffset + index, false);
}

int32_t KT_AudioObject::getParameterOffset()
{
    return mParameterOffset;
}

void KT_AudioObject::setParameterOffset(int32_t offset)
{
    mParameterOffset = offset;
}

bool KT_AudioObject::resetComplexParameter(int32_t index)
{
    return false;
}

// ---- script access ------------------------------------------------------------------------------

KT_AudioObjectMethod* KT_AudioObject::getScriptMethod(const char* const* parts, int32_t numParts)
{
    return nullptr;
}

bool KT_AudioObject::writeComplexValue(const char* path, float value)
{
    return false;
}

bool KT_AudioObject::readComplexValue(const char* path, float& result)
{
    return false;
}

bool KT_AudioObject::callComplexMethod(
    const char* path, void* argument1, void* argument2, void* argument3)
{
    return false;
}

// ---- parameters over the tree -------------------------------------------------------------------

int32_t KT_AudioObject::getNumParameters(bool recursive)
{
    if (!recursive)
        return mNumParameters;
    // Read before counting: a change while counting leaves a cache that no later call takes.
    const auto generation = static_cast<uint32_t>(structureGeneration());
    const uint64_t cached = mParameterCountCache.load(std::memory_order_relaxed);
    if (static_cast<uint32_t>(cached) == generation)
        return static_cast<int32_t>(static_cast<uint32_t>(cached >> 32));
    int32_t count = mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild))
        count += child->getNumParameters(true);
    if (KT_AudioObject* next = asModule(mNextSibling))
        count += next->getNumParameters(true);
    mParameterCountCache.store(
        (uint64_t(static_cast<uint32_t>(count)) << 32) | generation, std::memory_order_relaxed);
    return count;
}

ParameterInfo* KT_AudioObject::getParameterInfoRecursive(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < mNumParameters) {
        ParameterInfo* info = getParameterInfo(index);
        if (info == nullptr) {
            KT_STD::debugPrint("getParameterInfo ( %d ) is NULL in %s", int(index), mName);
            KT_ASSERT_AT(false, "KantilFrame/KT_AudioObject", 610,
                "Object does not return ParameterInfo for declared numer of parameters");
        }
        return info;
    }
    index -= mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        const int32_t inChildren = child->getNumParameters(true);
        if (index < inChildren)
            return child->getParameterInfoRecursive(index);
        index -= inChildren;
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        return next->getParameterInfoRecursive(index);
    return nullptr;
}

void KT_AudioObject::copyParameterInfo(int32_t index, ParameterInfo* record)
{
    if (index < 0 || record == nullptr)
        return;
    if (index < mNumParameters) {
        if (const ParameterInfo* info = getParameterInfo(index))
            *record = *info;
        record->moduleID = mModuleID;
        record->moduleParamIndex = index;
        return;
    }
    index -= mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        const int32_t inChildren = child->getNumParameters(true);
        if (index < inChildren) {
            child->copyParameterInfo(index, record);
            return;
        }
        index -= inChildren;
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->copyParameterInfo(index, record);
}

void* KT_AudioObject::getParameterPointerRecursive(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < mNumParameters)
        return getParameterPointer(index);
    index -= mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        const int32_t inChildren = child->getNumParameters(true);
        if (index < inChildren)
            return child->getParameterPointerRecursive(index);
        index -= inChildren;
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        return next->getParameterPointerRecursive(index);
    return nullptr;
}

// ---- randomisation ------------------------------------------------------------------------------

void KT_AudioObject::randomizeParameters(float amount)
{
    if (mAudioMan == nullptr)
        return;
    for (int32_t i = 0; i < mNumParameters; ++i) {
        const int32_t global = mAudioMan->findParameterIndex(mModuleID, i);
        if (global < 0)
            continue;
        const ParameterInfo* info = mAudioMan->getParameterInfo(global, false);
        if (info == nullptr || (info->flags & (KT_PF_Hidden | KT_PF_NoKeyStep)) != 0)
            continue;
        const float current = mAudioMan->getParameterValue(global, false);
        float value;
        if (info->type == KT_PARAM_CONTINUOUS) {
            const float r = mAudioMan->nextRandom(info->minValue, info->maxValue);
            value = current + amount * 0.01f * (r - current);
        } else if (info->type == KT_PARAM_DISCRETE) {
            const float d = mAudioMan->nextRandom(0.f, 150.f);
            value = current;
            if (d > 100.f)
                value = info->defaultValue;
            if (amount > d)
                value = std::floor(mAudioMan->nextRandom(info->minValue, info->maxValue) + 0.5f);
        } else {
            continue;
        }
        mAudioMan->setParameterValue(global, value, false);
    }
}

void KT_AudioObject::randomizeAll(float amount)
{
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->randomizeAll(amount);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->randomizeAll(amount);
    randomizeParameters(amount);
}
