// Complex parameters (texts and byte blocks) with their change notices and binary chunks,
// parameter locks, meters and the fitting of meta texts.

#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "KantilFrame/Parameters/KT_PresetReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace KT_ParaManDetail;

namespace {

/** A continuous value as its text line ("%.2f") gives it back. */
float asWrittenInText(float value)
{
    char text[64];
    KT_STD::sprintv(text, "%.2f", textLineValue(value));
    float read = value;
    if (KT_STD::parseFloat(text, &read) == 0)
        return value;
    return read;
}

} // namespace

// ---- complex values -------------------------------------------------------------------------

void KT_ParaMan::setParameterValueComplex(int32_t index, const void* data, int32_t length)
{
    if (data == nullptr) {
        KT_STD::debugPrint("KT_ParaMan::setParameterValueComplex with NULL data");
        return;
    }
    ParameterInfo* info
        = mAudioMan != nullptr ? mAudioMan->getParameterInfo(index, false) : nullptr;
    if (info == nullptr) {
        KT_STD::debugPrint(
            "WTF? KT_ParaMan::setParameterValueComplex Param %d is NULL", int(index));
        return;
    }
    if (kindOf(info->type) != KT_PARAM_COMPLEX)
        return;
    KT_AudioObject* module = moduleOf(info->moduleID);
    const int32_t capacity = int32_t(info->maxValue);
    const bool text = info->type == KT_PARAM_COMPLEX_TEXT;
    if (length > capacity && !text) {
        KT_STD::debugPrint("ALERT! PARAMAN COMPLEX PARAM TOO BIG (%d - %d) - %s %s", int(length),
            int(capacity), module != nullptr ? module->getName() : "", info->longName);
        return;
    }
    const int32_t size = length > 0 && length < capacity ? length : capacity;
    if (size <= 0)
        return;

    int32_t copied = size;
    if (text) {
        // The text is measured only within the bytes the caller handed over.
        const size_t given = size_t(length > 0 ? length : capacity);
        const size_t textLength = strnlen(static_cast<const char*>(data), given);
        if (textLength > size_t(size - 1)) {
            KT_STD::debugPrint(
                "ALERT! KT_AudioMan::setParameterValueComplex text too long for %s (%d)",
                info->longName, int(size));
            return;
        }
        copied = int32_t(textLength) + 1;
    }

    void* storage
        = module != nullptr ? module->getParameterPointer(info->moduleParamIndex) : nullptr;
    if (storage != nullptr) {
        std::memcpy(storage, data, size_t(copied));
        // A text clears its whole area behind the terminator: a shorter text than the one before
        // must not leave that one's tail behind it.
        const int32_t cleared = text ? capacity : size;
        if (copied < cleared)
            std::memset(static_cast<uint8_t*>(storage) + copied, 0, size_t(cleared - copied));
    }
    if (module == nullptr)
        return;
    const int32_t flags = load(info->flags);
    if ((flags & KT_PF_Notify) != 0 || storage == nullptr)
        module->setParameterComplex(info->moduleParamIndex, data, copied);
    if ((flags & KT_PF_Notify) != 0) {
        int32_t local = info->moduleParamIndex;
        float value = 0.f;
        float extra = 0.f;
        module->parameterChanged(local, value, extra);
    }
}

void KT_ParaMan::scheduleComplexParamNotification(int32_t index)
{
    for (int32_t i = 31; i >= 0; --i) {
        if (load(mComplexNotifications[i]) == index)
            return;
    }
    int32_t entry = 0;
    for (int32_t i = 0; i < 32; ++i) {
        if (load(mComplexNotifications[i]) == 0) {
            entry = i;
            break;
        }
    }
    store(mComplexNotifications[entry], index);
    KT_STD::debugPrint("KT_ParaMan::scheduleComplexParamNotification( %d )", int(index));
}

void* KT_ParaMan::getParameterData(int32_t index)
{
    const int32_t j = index - firstGlobalLocal();
    if (j == kPM_updCplx) {
        mComplexNotificationResult = 0;
        for (int32_t i = 0; i < 32; ++i) {
            const int32_t entry = load(mComplexNotifications[i]);
            if (entry != 0) {
                mComplexNotificationResult = entry;
                store(mComplexNotifications[i], int32_t(0));
                break;
            }
        }
        if (mComplexNotificationResult > 0)
            KT_STD::debugPrint("KT_ParaMan::getParameterData complexParamUpdateResult %d",
                int(mComplexNotificationResult));
        return &mComplexNotificationResult;
    }
    if (j == kPM_Levels)
        return levelsData();
    KT_STD::debugPrint("KT_ParaMan::getParameterData ( int id ) wrong id!!!|n");
    return nullptr;
}

uint8_t* KT_ParaMan::levelsData()
{
    auto code = [](float v) -> uint8_t {
        if (!std::isfinite(v) || v < 0.f)
            return 0;
        if (v > 1.f)
            v = 1.f;
        if (v < 0.001f)
            return 1;
        return uint8_t(int32_t(v * 13.f) + 2);
    };
    for (int32_t c = 0; c < 16; ++c) {
        const float a = mAudioMan != nullptr ? mAudioMan->getMeterLevel(c) : -1.f;
        const float b = mAudioMan != nullptr ? mAudioMan->getMeterLevelB(c) : -1.f;
        mLevels[c] = uint8_t((code(a) << 4) | code(b));
    }
    return mLevels;
}

int32_t KT_ParaMan::writeBinaryChunks(uint8_t* buffer, int32_t capacity)
{
    if (buffer == nullptr || mInfos == nullptr || mAudioMan == nullptr)
        return 0;
    int32_t position = 0;
    for (int32_t i = 0; i < mNumTableParameters; ++i) {
        ParameterInfo& info = mInfos[i];
        if (mSelectedModule > 0 && info.moduleID != mSelectedModule)
            continue;
        const int32_t flags = load(info.flags);
        if (kindOf(info.type) != KT_PARAM_COMPLEX || (flags & (KT_PF_Hidden | KT_PF_NoKeyStep)) != 0
            || (flags & KT_PF_FromPreset) == 0)
            continue;
        std::atomic_ref<int32_t>(info.flags)
            .fetch_and(~int32_t(KT_PF_FromPreset), std::memory_order_relaxed);
        const int32_t size = int32_t(info.maxValue);
        if (size < 0 || position + 16 + size > capacity) {
            KT_STD::debugPrint("ALERT! binary chunk of %s does not fit (%d bytes at %d of %d)",
                info.longName, int(size), int(position), int(capacity));
            continue;
        }
        uint8_t* header = buffer + position;
        std::memcpy(header, "cbTK", 4);
        std::memcpy(header + 4, &size, 4);
        std::memcpy(header + 8, &info.minValue, 4);
        std::memcpy(header + 12, &info.defaultValue, 4);
        if (KT_isLiveRenderData(*this, info)) {
            // The render writes this one while it plays: the chunk keeps its place (the text
            // names chunks by number) and carries the default, never the running bytes.
            std::memset(header + 16, 0, size_t(size));
            position += 16 + size;
            continue;
        }
        const void* data = mAudioMan->getParameterDataPointer(i);
        if (data == nullptr) {
            KT_STD::debugPrint("dataPtr == NULL");
            continue;
        }
        // A text's chunk carries the text and zeros: whatever its area holds behind the
        // terminator is no part of the value, and a state read back would not have it.
        // The render may write values inside the area meanwhile (each a whole word, atomically):
        // it is read the same way, into the chunk.
        KT_Relaxed::copy(header + 16, data, size_t(size));
        if (info.type == KT_PARAM_COMPLEX_TEXT) {
            const size_t carried
                = strnlen(reinterpret_cast<const char*>(header + 16), size_t(size));
            std::memset(header + 16 + carried, 0, size_t(size) - carried);
        }
        matchLaterLines(i, data, size, header + 16);
        position += 16 + size;
    }
    return position;
}

void KT_ParaMan::matchLaterLines(int32_t index, const void* data, int32_t size, uint8_t* chunk)
{
    // A continuous parameter of the same module whose value lives inside the chunk has its line
    // after the chunk's line, so a read sets it from its two-decimal text after the chunk: the
    // chunk carries that same value, or the state would not read back to itself.
    if (mHeader == nullptr || size < int32_t(sizeof(float)))
        return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const int32_t unwritten
        = KT_PF_Hidden | KT_PF_NoKeyStep | (mDoNotSaveInstance != 0 ? KT_PF_Instance : 0);
    const int32_t moduleID = mInfos[index].moduleID;
    for (int32_t j = index + 1; j < mNumTableParameters && mInfos[j].moduleID == moduleID; ++j) {
        const ParameterInfo& later = mInfos[j];
        if (kindOf(later.type) != KT_PARAM_CONTINUOUS || (load(later.flags) & unwritten) != 0)
            continue;
        const auto storage = reinterpret_cast<uintptr_t>(load(mHeader->storage[j]));
        if (storage < begin || storage - begin > uintptr_t(size) - sizeof(float))
            continue;
        const float value = asWrittenInText(getParameterValue(j, false));
        std::memcpy(chunk + (storage - begin), &value, sizeof(float));
    }
}

// ---- locks ----------------------------------------------------------------------------------

void KT_ParaMan::lockParameter(const char* command, const char* argument)
{
    if (command == nullptr || argument == nullptr || mInfos == nullptr)
        return;
    const bool lock = std::strcmp(command, "lock Parameter") == 0;
    if (!lock && std::strcmp(command, "unlock Parameter") != 0)
        return;
    int32_t index = -1;
    if (KT_STD::sscanv(argument, "%d", &index) != 1 || index < 0 || index >= mNumTableParameters)
        return;
    std::atomic_ref<int32_t> flags(mInfos[index].flags);
    if (lock) {
        flags.fetch_or(KT_PF_Locked, std::memory_order_relaxed);
        KT_STD::debugPrint("locked %s", mInfos[index].longName);
    } else {
        flags.fetch_and(~int32_t(KT_PF_Locked), std::memory_order_relaxed);
        KT_STD::debugPrint("unlocked %s", mInfos[index].longName);
    }
}

// ---- meters ---------------------------------------------------------------------------------

void KT_ParaMan::collectMeterParameters()
{
    if (mMeterIndices != nullptr)
        KT_STD::freeTracked(mMeterIndices, kSource, __LINE__);
    if (mMeterLastValues != nullptr)
        KT_STD::freeTracked(mMeterLastValues, kSource, __LINE__);
    mMeterIndices = nullptr;
    mMeterLastValues = nullptr;
    mMeterCount = 0;
    for (int32_t i = 0; i < mNumTableParameters; ++i)
        mMeterCount += kindOf(mInfos[i].type) == KT_PARAM_METER ? 1 : 0;
    if (mMeterCount > 0) {
        mMeterIndices = static_cast<int32_t*>(
            KT_STD::allocTracked(sizeof(int32_t) * size_t(mMeterCount), 16, kSource, __LINE__));
        mMeterLastValues = static_cast<float*>(
            KT_STD::allocTracked(sizeof(float) * size_t(mMeterCount), 16, kSource, __LINE__));
        int32_t k = 0;
        for (int32_t i = 0; i < mNumTableParameters; ++i) {
            if (kindOf(mInfos[i].type) == KT_PARAM_METER) {
                mMeterIndices[k] = i;
                mMeterLastValues[k++] = 0.f;
            }
        }
    }
    mMeterCounter = 0;
    if (mMeterInterval == 0)
        mMeterInterval = 2048;
}

void KT_ParaMan::updateMeters(int32_t samples)
{
    mMeterCounter += samples;
    if (mMeterCounter < mMeterInterval || mHeader == nullptr)
        return;
    for (int32_t k = 0; k < mMeterCount; ++k) {
        const int32_t index = mMeterIndices[k];
        const auto* storage = static_cast<const float*>(load(mHeader->storage[index]));
        const float value = storage != nullptr ? load(*storage) : load(mHeader->values[index]);
        const float last = mMeterLastValues[k];
        if (value != last || std::isnan(value) || std::isnan(last)) {
            if (mChangeListener != nullptr)
                mChangeListener->onParameterChange(index, value);
            mMeterLastValues[k] = value;
        }
    }
    // An interval of 0 or less would never let the counter fall below it.
    if (mMeterInterval <= 0) {
        mMeterCounter = 0;
        return;
    }
    while (mMeterCounter >= mMeterInterval)
        mMeterCounter -= mMeterInterval;
}

// ---- meta texts -----------------------------------------------------------------------------

void KT_ParaMan::fitMetaText(char* buffer, int32_t capacity, int32_t encoding)
{
    if (buffer == nullptr || capacity <= 0)
        return;
    std::string source(buffer, strnlen(buffer, size_t(capacity)));
    std::string converted = KT_STD::codePageToUtf8(source.data(), source.size(), int(encoding));
    while (converted.size() >= size_t(capacity) && !source.empty()) {
        // One character off the end: a byte of a code page, a whole sequence of UTF-8 text.
        size_t cut = source.size() - 1;
        const bool utf8 = converted == source;
        while (utf8 && cut > 0 && (static_cast<unsigned char>(source[cut]) & 0xC0) == 0x80)
            --cut;
        source.resize(cut);
        converted = KT_STD::codePageToUtf8(source.data(), source.size(), int(encoding));
    }
    // A cut between the two bytes of a line end drops the line end: a lone carriage return
    // reads back as a whole pair, and the text would not save and read back to itself. (Here the
    // text is shorter than the capacity, so the byte after it lies inside the buffer.)
    if (!source.empty() && source.size() < size_t(capacity) && source.back() == '\r'
        && buffer[source.size()] == '\n') {
        source.pop_back();
        converted = KT_STD::codePageToUtf8(source.data(), source.size(), int(encoding));
    }
    std::memset(buffer, 0, size_t(capacity));
    std::memcpy(buffer, converted.data(), converted.size());
}
