// Raw MIDI input of the audio manager: status bytes to events, its own link of the MIDI chain
// and the event queue the render entry takes its events from.

#include "KantilFrame/AudioMan/KT_MidiInput.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <algorithm>
#include <cstdint>

KT_MidiInput::KT_MidiInput(KT_AudioMan& owner)
    : mOwner(owner)
{
}

void KT_MidiInput::receiveMidiEvent(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    if (!KT_isInputEventType(type))
        return;
    if (mOwner.services().hostEventsAtBlockStart())
        timestamp = 0; // that host's events all start the block
    if (type == KT_EVENT_ParameterValue) {
        if (mOwner.mParaMan != nullptr) {
            const KT_RenderIO* io = mOwner.getIORecord();
            const float rate = io != nullptr ? io->mSampleRate : 0.f;
            mOwner.mParaMan->setParam(id, field1, rate, true);
        }
        return;
    }
    if (mOwner.mMidiChainNext != nullptr)
        pushEvent(KT_MidiEvent(type, id, field1, field2, timestamp));
    KT_Relaxed::store(mOwner.getLevelDisplay().midiActivity, 1.f);
}

int32_t KT_MidiInput::putMidiEvent(const uint8_t* bytes, int32_t sampleOffset)
{
    if (bytes == nullptr)
        return 0;
    // The host delivers MIDI on its audio thread: whatever a message sets off logs to the queue.
    KT_RTLog::RealTimeScope realTime;
    const int32_t status = bytes[0] & 0xF0;
    const int32_t channel = bytes[0] & 0x0F;
    const uint32_t offset = sampleOffset > 0 ? uint32_t(sampleOffset) : 0;
    switch (status) {
    case KT_MIDI_NoteOff:
        mOwner.receiveMidiEvent(KT_EVENT_Note, channel, float(bytes[1]), 0.f, offset);
        return 3;
    case KT_MIDI_NoteOn:
        mOwner.receiveMidiEvent(KT_EVENT_Note, channel, float(bytes[1]), float(bytes[2]), offset);
        return 3;
    case KT_MIDI_PolyPressure:
        mOwner.receiveMidiEvent(
            KT_EVENT_Pressure, channel, float(bytes[1]), float(bytes[2]) / 127.f, offset);
        return 3;
    case KT_MIDI_Controller:
        handleMidiLearn(channel, bytes[1], bytes[2], sampleOffset);
        return 3;
    case KT_MIDI_ProgramChange:
        if (mOwner.setMidiProgram(bytes[1], nullptr))
            mOwner.callHost(2, 0);
        return 2;
    case KT_MIDI_ChannelPressure:
        mOwner.receiveMidiEvent(KT_EVENT_Pressure, channel, -1.f, float(bytes[1]) / 127.f, offset);
        return 2;
    case KT_MIDI_PitchBend: {
        const int32_t value = int32_t(bytes[2]) * 128 + int32_t(bytes[1]);
        mOwner.receiveMidiEvent(
            KT_EVENT_PitchBend, channel, 0.f, float(value - 8192) / 8192.f, offset);
        return 3;
    }
    default:
        return 0; // data bytes in the status position and system messages
    }
}

bool KT_MidiInput::pushEvent(const KT_MidiEvent& event)
{
    return mEventQueue.push(event);
}

bool KT_MidiInput::swapEventBuffers(KT_MidiEvent** taken, int32_t* countOut)
{
    return mEventQueue.swap(taken, countOut);
}

void KT_MidiInput::sortEvents(KT_MidiEvent* events, int32_t count)
{
    KT_MidiEventQueue::sort(events, count);
}

void KT_MidiInput::serviceMidiFromTimer()
{
    int64_t dropped = 0;
    KT_MidiEvent last;
    int32_t overshoot = 0;
    if (mEventQueue.takeDropReport(&dropped, &last, &overshoot)) {
        KT_STD::debugPrint("BAD! difference between write and after-write pointer %d", overshoot);
        KT_STD::debugPrint("KT_MidiEvent( type %d, id %d, field1 %f, field2 %f, timestamp %d ) ",
            int(last.type), int(last.id), double(last.field1), double(last.field2),
            int(last.timestamp));
        KT_STD::debugPrint("%d MIDI events dropped", int(std::min<int64_t>(dropped, INT32_MAX)));
    }
    if (mMidiAssignDirty.exchange(false))
        writeMidiAssignFile();
    if (KT_MidiProgramBank* bank = mOwner.programBanks().getMidiProgramBank())
        bank->collectRetired();
}
