#pragma once
/**
 * MIDI module elements: small objects linked into a one-way chain.
 *
 * Each element receives events as calls (`noteEvent`, `controlEvent`, `allNotesOff`, ...), may
 * change, hold back, collect or create events, and passes what it does not consume to `next`.
 * A raw `KT_MidiEvent` enters an element through `processEvent`, which dispatches it by type.
 * The chain ends in the shared `MM_Null` element, so `next` is never null.
 *
 * Elements are members of the module that owns the chain and are linked with `setNext` when the
 * owner is built. Nothing is allocated per event; events travel as stack copies.
 *
 * Keys and channels are checked once, at the entry (`processEvent`): a note whose key lies
 * outside 0..127 (or is not a number) or whose channel lies outside 0..15 is dropped there, so
 * no element behind it indexes an array with a foreign value.
 *
 * Thread contract: audio thread (the owner's MIDI); no element allocates or locks.
 */
#include "KantilFrame/Midi/KT_MidiEvent.h"

#include <cstdint>

class ControlEvent;

/** A note as the elements pass it on: channel 0..15, key 0..127, velocity (0 = note off). */
struct MM_Note {
    int32_t channel = 0;
    int32_t key = 0;
    float velocity = 0.f;
};

class MM_MidiModule {
public:
    /** A new element passes on to the shared null element. */
    MM_MidiModule();
    virtual ~MM_MidiModule() = default;
    MM_MidiModule(const MM_MidiModule&) = delete;
    MM_MidiModule& operator=(const MM_MidiModule&) = delete;

    /** Dispatches one raw event by type; false when nothing along the chain consumed it. */
    virtual bool processEvent(KT_MidiEvent e);
    /** Links the element behind this one. Engaging thread. */
    virtual void setNext(MM_MidiModule* module);
    virtual void noteEvent(const MM_Note* e);
    virtual void controlEvent(ControlEvent e);
    virtual void allNotesOff();
    virtual void sustainPedal(float value);
    virtual void clockEvent(float position, float second);
    virtual void transportEvent(float value, int32_t flag);
    virtual void extraEvent1(float a, float b, float c);
    virtual void extraEvent2(float a, float b, float c);

    /** Builds a `KT_MidiEvent` from the five values and hands it to module's `processEvent`. */
    static bool feedEvent(MM_MidiModule* module, int32_t type, int32_t id, float field1,
        float field2, uint32_t timestamp);
    /** True when channel lies in 0..15 and key in 0..127 (false for a key that is not a number). */
    static bool isPlayableNote(int32_t channel, float key);
    /** The single shared chain end. */
    static MM_MidiModule* nullModule();

    MM_MidiModule* getNext() const { return next; }

protected:
    MM_MidiModule* next;

    struct NullTag { };
    explicit MM_MidiModule(NullTag);
};

/** The chain end: consumes nothing, does nothing. */
class MM_Null : public MM_MidiModule {
public:
    MM_Null();
    bool processEvent(KT_MidiEvent e) override;
    /** Fails the assertion "Can't setNext on null object!". */
    void setNext(MM_MidiModule* module) override;
    void noteEvent(const MM_Note* e) override;
    void controlEvent(ControlEvent e) override;
    void allNotesOff() override;
    void sustainPedal(float value) override;
    void clockEvent(float position, float second) override;
    void transportEvent(float value, int32_t flag) override;
    void extraEvent1(float a, float b, float c) override;
    void extraEvent2(float a, float b, float c) override;
};
