// The binary value snapshot: every plain value (and complex block) of the instance as entries
// {int16 size; int16 index; payload padded to 4 bytes}, little-endian, ended by a size of 0.
// Index 0xFFFF carries the version.

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"

#include <cstring>

using namespace KT_ParaManDetail;

namespace {

constexpr int32_t kVersionIndex = 0xFFFF;

void putU16(uint8_t* at, int32_t value)
{
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t((value >> 8) & 0xFF);
}

void put32(uint8_t* at, const void* value)
{
    // x86-64 is little-endian, as the snapshot is.
    std::memcpy(at, value, 4);
}

int32_t getU16(const uint8_t* at)
{
    return int32_t(at[0]) | (int32_t(at[1]) << 8);
}

int32_t padded4(int32_t size)
{
    return (size + 3) & ~3;
}

} // namespace

int32_t KT_ParaMan::snapshotSize()
{
    // What a complete snapshot needs under the room rule of the writer, with a margin.
    int32_t total = 16 + 8 + 32;
    for (int32_t i = 0; i < mNumTableParameters; ++i) {
        const ParameterInfo& info = mInfos[i];
        const int32_t kind = kindOf(info.type);
        if (kind == KT_PARAM_COMPLEX) {
            const int32_t size = int32_t(info.maxValue);
            if (size > 0 && size <= 0xFFFF)
                total += 4 + padded4(size) + 4;
        } else {
            total += 12;
        }
    }
    return total;
}

const uint8_t* KT_ParaMan::getBinaryParameterList(int32_t* sizeOut)
{
    if (sizeOut != nullptr)
        *sizeOut = 0;
    if (mInfos == nullptr || mHeader == nullptr)
        return nullptr;
    // Without a state buffer (no state written yet) the snapshot gets one of its own size.
    if (mStateBuffer == nullptr)
        ensureStateBuffer(snapshotSize());

    uint8_t* out = mStateBuffer;
    const int32_t capacity = mStateBufferSize;
    int32_t p = 0;
    int32_t room = capacity - 16;
    if (capacity - 8 > 4) {
        putU16(out, 4);
        putU16(out + 2, kVersionIndex);
        put32(out + 4, &mVersion);
        p = 8;
    }

    int32_t lastModule = -2;
    bool active = true;
    for (int32_t i = 0; i < mNumTableParameters; ++i) {
        const ParameterInfo& info = mInfos[i];
        const int32_t kind = kindOf(info.type);
        const int32_t flags = load(info.flags);
        if (kind == KT_PARAM_METER
            || (flags & (KT_PF_Hidden | KT_PF_NoKeyStep | KT_PF_Instance)) != 0)
            continue;
        if (info.moduleID != lastModule) {
            lastModule = info.moduleID;
            mCurrentModule = info.moduleID;
            KT_AudioObject* module = moduleOf(info.moduleID);
            active = module == nullptr || module->isOutputInUse(module->getID());
        }
        if (!active)
            continue;

        if (kind == KT_PARAM_DISCRETE || kind == KT_PARAM_CONTINUOUS || kind == KT_PARAM_XY
            || kind == KT_PARAM_TARGET) {
            // Every entry and the closing zero size stay inside the buffer.
            if (room <= 4 || p + 8 + 2 > capacity)
                continue;
            const float value = kind == KT_PARAM_DISCRETE ? load(mHeader->values[i])
                                                          : getParameterValue(i, false);
            putU16(out + p, 4);
            putU16(out + p + 2, i);
            put32(out + p + 4, &value);
            p += 8;
            room -= 12;
        } else if (kind == KT_PARAM_COMPLEX) {
            const int32_t size = int32_t(info.maxValue);
            // A size of 0 would read back as the end of the snapshot.
            if (size <= 0 || size > 0xFFFF)
                continue;
            const int32_t length = 4 + padded4(size);
            if (size >= room || p + length + 2 > capacity)
                continue;
            const void* data
                = mAudioMan != nullptr ? mAudioMan->getParameterDataPointer(i) : nullptr;
            if (data == nullptr)
                continue;
            putU16(out + p, size);
            putU16(out + p + 2, i);
            std::memcpy(out + p + 4, data, size_t(size));
            std::memset(out + p + 4 + size, 0, size_t(length - 4 - size));
            p += length;
            room -= length + 4;
        }
    }
    int32_t size = (p | 3) + 17;
    if (size > capacity)
        size = capacity;
    if (p < size)
        std::memset(out + p, 0, size_t(size - p));
    if (sizeOut != nullptr)
        *sizeOut = size;
    return out;
}

void KT_ParaMan::applyBinaryParameterList(const uint8_t* data, int32_t length)
{
    sendMessage(0, KT_MSG_PresetRead, 0, nullptr);
    const uint8_t wasLoading = load(mLoading);
    store(mLoading, uint8_t(1));
    KT_ParaManHeader* h = mHeader;
    // Locked parameters keep their values: a ramp of one ends where the instance says it is.
    finishRamps();

    int32_t position = 0;
    while (data != nullptr && h != nullptr && position + 4 <= length) {
        const int32_t size = getU16(data + position);
        const int32_t index = getU16(data + position + 2);
        if (size == 0)
            break;
        if (position + 4 + size > length) {
            // A program change applies the list on the audio thread.
            KT_RTLog::post(
                "ALERT! KT_ParaMan::applyBinaryParameterList entry %d of %d bytes at %d runs past "
                "the end (%d)",
                int(index), int(size), int(position), int(length));
            break;
        }
        const uint8_t* payload = data + position + 4;
        position += 4 + padded4(size);

        if (index < mNumTableParameters) {
            const ParameterInfo& info = mInfos[index];
            if ((load(info.flags) & KT_PF_Locked) != 0)
                continue;
            const int32_t kind = kindOf(info.type);
            if (kind == KT_PARAM_COMPLEX) {
                // The entry's own size: a block never reads beyond its entry.
                setParameterValueComplex(index, payload, size);
            } else if ((kind == KT_PARAM_DISCRETE || kind == KT_PARAM_CONTINUOUS
                           || kind == KT_PARAM_XY || kind == KT_PARAM_TARGET)
                && size >= 4) {
                float value;
                std::memcpy(&value, payload, 4);
                setParameter(index, value, 44100.f, true);
            }
        } else if (index == kVersionIndex && size >= 4) {
            int32_t version;
            std::memcpy(&version, payload, 4);
            setVersion(version, false);
        }
    }

    if (h != nullptr)
        store(h->queueCount, int32_t(-1));
    store(mLoading, wasLoading);
    sendMessage(0, KT_MSG_PresetRead, kFrameworkRevision, nullptr);
}
