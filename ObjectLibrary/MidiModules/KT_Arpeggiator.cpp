#include "ObjectLibrary/MidiModules/KT_Arpeggiator.h"

#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/MidiModules/KT_MidiModuleTables.h"

#include <cstddef>
#include <cstring>

namespace Tables = KT_MidiModuleTables;

static_assert(sizeof(KT_Arpeggiator::Block) <= KT_Arpeggiator::kSharedMemorySize);
static_assert(Tables::kArpNumParameters == KT_Arpeggiator::kNumParameters);

KT_Arpeggiator::KT_Arpeggiator(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    configure(
        int32_t(KT_FLAG_MidiChain) | int32_t(KT_TYPE_AudioModulator), kNumParameters, 2, 0, 0);
    mPedal.setNext(&mArp);
    mArp.setNext(&mProxy);
}

void KT_Arpeggiator::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    KT_AudioObject::receiveMessage(sender, code, argument, pointer);
    if (code == kMessageVoicesReset)
        mArp.forgetNote();
}

int32_t KT_Arpeggiator::getVoiceMemorySize()
{
    return 0;
}

int32_t KT_Arpeggiator::getSharedMemorySize()
{
    return kSharedMemorySize;
}

ParameterInfo* KT_Arpeggiator::getParameterInfo(int32_t index)
{
    return Tables::arpeggiatorParameter(index);
}

int32_t KT_Arpeggiator::getValueList(int32_t index, KT_ValueText** list)
{
    return Tables::arpeggiatorValueList(index, list);
}

void* KT_Arpeggiator::getParameterPointer(int32_t index)
{
    Block* b = block();
    if (b == nullptr)
        return nullptr;
    switch (index) {
    case Tables::kArpDirection:
        return &b->direction;
    case Tables::kArpOctaves:
        return &b->octaves;
    case Tables::kArpMultiply:
        return &b->multiply;
    case Tables::kArpRestart:
        return &b->restart;
    case Tables::kArpOctaveMeter:
        return &b->octaveMeter;
    case Tables::kArpBeatMeter:
        return &b->beatMeter;
    case Tables::kArpResetMeter:
        return &b->resetMeter;
    case Tables::kArpOnOff:
        return &b->onOff;
    case Tables::kArpOrder:
        return &b->order;
    default:
        return nullptr;
    }
}

KT_ProcessCallback KT_Arpeggiator::getProcessCallback(KT_RenderIO*)
{
    return &KT_Arpeggiator::idleCallback;
}

void KT_Arpeggiator::setup(KT_RenderIO*)
{
    Block* b = block();
    if (b != nullptr)
        std::memset(static_cast<void*>(b), 0, kSharedMemorySize);
    mArp.setParameters(b);
}

void KT_Arpeggiator::setStepPerClock(uint8_t on)
{
    mArp.setStepPerClock(on != 0);
}

void KT_Arpeggiator::sendKeyMessage(int32_t code)
{
    sendMessage(0, code, 0, nullptr);
}

void KT_Arpeggiator::processMidiEvent(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    try {
        forward(type, id, field1, field2, timestamp);
    } catch (const char*) {
        // The assertion has logged its text; the event is dropped rather than unwinding into
        // the host's audio callback.
    }
}

void KT_Arpeggiator::forward(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    Block* b = block();
    const uint8_t onOff = (b != nullptr && b->onOff != 0) ? 1 : 0;
    if (onOff != mLastOnOff) {
        sendToNext(KT_EVENT_AllNotesOff, 0, 0.f, 0.f, timestamp);
        mLastOnOff = onOff;
        if (onOff == 0) {
            if (mKeysHeld) {
                sendKeyMessage(kMessageLastKey);
                mKeysHeld = 0;
            }
            // Dropped inside: neither the held-back note offs nor the sounding note reach
            // the voices, which the all-notes-off above has already silenced.
            mPedal.setNext(MM_MidiModule::nullModule());
            mPedal.allNotesOff();
            mArp.setNext(MM_MidiModule::nullModule());
            mArp.allNotesOff();
            mHeldKeys = 0;
        }
    }
    if (onOff == 0) {
        sendToNext(type, id, field1, field2, timestamp);
        return;
    }
    if (type == KT_EVENT_Note) {
        if (!MM_MidiModule::isPlayableNote(id, field1))
            return;
        if (field2 > 0.f) {
            if (mHeldKeys == 0) {
                sendKeyMessage(kMessageFirstKey);
                mKeysHeld = 1;
            }
            ++mHeldKeys;
        } else if (mHeldKeys > 0) {
            if (--mHeldKeys == 0) {
                sendKeyMessage(kMessageLastKey);
                mKeysHeld = 0;
            }
        }
    }
    KT_ASSERT(mMidiChainNext != nullptr, "receiver can't be NULL!");
    mPedal.setNext(&mArp);
    mArp.setNext(&mProxy);
    mProxy.setReceivers(mMidiChainNext, mMidiChainNext);
    MM_MidiModule::feedEvent(&mPedal, type, id, field1, field2, timestamp);
    if (type == KT_EVENT_AllNotesOff && mHeldKeys > 0) {
        mHeldKeys = 0;
        sendKeyMessage(kMessageLastKey);
        mKeysHeld = 0;
    }
}
