// What the audio object prepares for rendering: its shared and per-voice memory, the voice
// layout, the MIDI and trigger chains and the process callback.

#include "KantilFrame/Objects/KT_AudioObject.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObjectDetail.h"

#include <cstring>

namespace {

using KT_AudioObjectDetail::asModule;
using KT_AudioObjectDetail::kSource;

int32_t roundUp16(int32_t bytes)
{
    return bytes > 0 ? (bytes + 15) & ~15 : 0;
}

/** The base process callback: the module renders in its virtual `process`. */
void callModuleProcess(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    frame->module->process(firstSubBlock, numSubBlocks, frame, io);
}

} // namespace

// ---- shared memory ------------------------------------------------------------------------------

void* KT_AudioObject::getSharedMemoryBlock(int32_t size)
{
    if (mSharedRecord == nullptr)
        mSharedRecord = new KT_SharedMemoryRecord { nullptr, 0, this, 1 };
    if (mSharedRecord->size >= size)
        return mSharedRecord->block;
    if (mSharedRecord->block != nullptr)
        KT_STD::freeTracked(mSharedRecord->block, kSource, 231);
    void* block = KT_STD::allocTrackedZeroed(size_t(size), 16, kSource, 232);
    mSharedRecord->block = block;
    mSharedRecord->size = size;
    KT_STD::debugPrint("size: %d %s", int(size), mName);
    return block;
}

void KT_AudioObject::setSharedMemoryRecord(KT_SharedMemoryRecord* record)
{
    if (record == nullptr)
        return;
    if (mSharedRecord == nullptr) {
        mSharedRecord = record;
        ++record->count;
    } else {
        KT_STD::debugPrint("Duplicate Shared Memory Pointer ERROR in %s", mName);
    }
}

void* KT_AudioObject::getSharedMemory()
{
    return mSharedMemory;
}

// ---- voice memory -------------------------------------------------------------------------------

int32_t KT_AudioObject::sumVoiceMemorySize()
{
    const int32_t own = roundUp16(getVoiceMemorySize());
    mVoiceWords = own * mChannelInstances / 4;
    // All channel instances count: assignMemory hands out mVoiceWords words for this module.
    int32_t total = mVoiceWords * 4;
    if (KT_AudioObject* child = asModule(mFirstChild))
        total += child->sumVoiceMemorySize() * mChildVoices;
    if (KT_AudioObject* next = asModule(mNextSibling))
        total += next->sumVoiceMemorySize();
    return total;
}

int32_t KT_AudioObject::sumSharedMemorySize()
{
    const int32_t own = roundUp16(getSharedMemorySize());
    mSharedWords = own / 4;
    int32_t total = own;
    if (KT_AudioObject* child = asModule(mFirstChild))
        total += child->sumSharedMemorySize();
    if (KT_AudioObject* next = asModule(mNextSibling))
        total += next->sumSharedMemorySize();
    return total;
}

void KT_AudioObject::assignMemory(
    uint8_t*& voiceCursor, uint8_t*& sharedCursor, KT_RenderIO* context)
{
    mVoiceMemory = voiceCursor;
    mSharedMemory = sharedCursor;
    voiceCursor += size_t(mVoiceWords) * 4;
    sharedCursor += size_t(mSharedWords) * 4;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        child->assignMemory(voiceCursor, sharedCursor, context);
        if (mChildVoices > 1) {
            const int32_t chainSize = child->sumVoiceMemorySize();
            child->setVoiceLayout(mChildVoices, chainSize);
            voiceCursor += (size_t(chainSize) * size_t(mChildVoices - 1)) & ~size_t(3);
        }
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->assignMemory(voiceCursor, sharedCursor, context);
    setup(context);
}

void KT_AudioObject::setup(KT_RenderIO* context) { }

void KT_AudioObject::setVoiceLayout(int32_t count, int32_t strideBytes)
{
    mVoiceStride = strideBytes;
    mVoiceCount = count;
    const size_t bytes = size_t(mVoiceWords > 0 ? mVoiceWords : 0) * 4;
    const size_t step = strideBytes > 0 ? size_t(strideBytes) & ~size_t(3) : 0;
    // A stride shorter than the block would make the copies overlap; the chain's stride is
    // always at least as long as any of its modules' blocks.
    if (mVoiceMemory != nullptr && bytes > 0 && step >= bytes) {
        for (int32_t voice = 1; voice < count; ++voice)
            std::memcpy(mVoiceMemory + size_t(voice) * step, mVoiceMemory, bytes);
    }
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->setVoiceLayout(count, strideBytes);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->setVoiceLayout(count, strideBytes);
    voiceLayoutChanged();
}

void KT_AudioObject::voiceLayoutChanged() { }

void* KT_AudioObject::getChannelMemory(int32_t instance)
{
    if (mVoiceMemory == nullptr)
        return nullptr;
    const int32_t wordsPerInstance = mChannelInstances > 0 ? mVoiceWords / mChannelInstances : 0;
    return mVoiceMemory + size_t(instance) * size_t(wordsPerInstance) * 4;
}

uint8_t* KT_AudioObject::voiceBytes(int32_t voice) const
{
    if (mVoiceMemory == nullptr || voice < 0)
        return nullptr;
    if (voice == 0)
        return mVoiceMemory;
    if (mVoiceStride <= 0 || voice >= mVoiceCount)
        return nullptr;
    const size_t stride = size_t(mVoiceStride) & ~size_t(3);
    return mVoiceMemory + size_t(voice) * stride;
}

// ---- chains -------------------------------------------------------------------------------------

void KT_AudioObject::collectMidiChain(KT_MidiEventChain**& link)
{
    if ((mFlags & KT_FLAG_MidiChain) != 0 && link != nullptr) {
        *link = this;
        mMidiChainNext = nullptr; // the chain ends here until a later member is appended
        link = &mMidiChainNext;
    }
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->collectMidiChain(link);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->collectMidiChain(link);
}

void KT_AudioObject::collectTriggerChain(KT_AudioObject**& link)
{
    if ((mFlags & KT_FLAG_TriggerChain) != 0 && link != nullptr) {
        *link = this;
        mTriggerChainNext = nullptr;
        link = &mTriggerChainNext;
    }
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->collectTriggerChain(link);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->collectTriggerChain(link);
}

int32_t KT_AudioObject::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    return 0;
}

int32_t KT_AudioObject::runTriggerChain(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    const int32_t result = voiceEvent(voice, kind, value, value2, io);
    if (mTriggerChainNext != nullptr)
        return mTriggerChainNext->runTriggerChain(voice, kind, value, value2, io);
    return result;
}

// ---- process callback ---------------------------------------------------------------------------

KT_ProcessCallback KT_AudioObject::getProcessCallback(KT_RenderIO* context)
{
    return &callModuleProcess;
}

void KT_AudioObject::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
}
