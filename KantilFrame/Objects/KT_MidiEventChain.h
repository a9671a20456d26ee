#pragma once
/**
 * `KT_MidiEventChain`: one link of an instance's MIDI event chain.
 *
 * The audio manager's own link is the head; at engage the root circuit appends every module
 * flagged 0x20000 in module-tree order (`KT_AudioObject::collectMidiChain`). An event travels
 * down the chain as its five values, never as a record (`type` is a `KT_MidiEventType`): each
 * link handles it in `receiveMidiEvent` and passes it on. Links that filter or transform events
 * (the arpeggiator, the trigger clock) override `processMidiEvent`; a link that does not always
 * passes every event on, whether it handled it or not.
 *
 * Thread contract: audio thread (the render entry hands queued events to the chain before each
 * render pass; the voice circuit sends its internal notes through it on the same thread).
 */
#include "KantilFrame/Midi/KT_MidiEventTypes.h"

#include <cstdint>

class KT_MidiEventChain {
public:
    /** Handles an event at this link; the base does nothing. Audio thread. */
    virtual void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
    {
    }

    /** `receiveMidiEvent`, then `sendToNext`. Audio thread. */
    virtual void processMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
    {
        receiveMidiEvent(type, id, field1, field2, timestamp);
        sendToNext(type, id, field1, field2, timestamp);
    }

    /** Hands the event to the next link's `processMidiEvent`, when there is one. Audio thread. */
    virtual void sendToNext(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
    {
        if (mMidiChainNext != nullptr)
            mMidiChainNext->processMidiEvent(type, id, field1, field2, timestamp);
    }

    /** The next link; null at the end of the chain. */
    KT_MidiEventChain* mMidiChainNext = nullptr;

protected:
    // Links are owned and deleted as the objects they belong to, never through this interface.
    KT_MidiEventChain() = default;
    KT_MidiEventChain(const KT_MidiEventChain&) = default;
    KT_MidiEventChain& operator=(const KT_MidiEventChain&) = default;
    ~KT_MidiEventChain() = default;
};
