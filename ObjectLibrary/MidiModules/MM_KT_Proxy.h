#pragma once
/**
 * `MM_KT_Proxy`: the end of a MIDI module chain. It turns the modules' calls back into
 * `KT_MidiEvent`s (timestamp 0) for the next links of the instance's MIDI event chain: control
 * events of types 1 to 3 to receiver 2, every other event to receiver 1. Incoming events that no
 * element consumed go to receiver 1 unchanged.
 *
 * Thread contract: audio thread; no allocation, no lock. A controller number with no MIDI form is
 * dropped with a log line instead of failing the conversion's assertion.
 */
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

class KT_MidiEventChain;

class MM_KT_Proxy : public MM_MidiModule {
public:
    /** Receiver 1 (notes and all other events) and receiver 2 (controls 1 to 3). Audio thread. */
    void setReceivers(KT_MidiEventChain* notes, KT_MidiEventChain* controls)
    {
        receiver1 = notes;
        receiver2 = controls;
    }

    bool processEvent(KT_MidiEvent e) override;
    /** Fails "e.key >= 0" / "e.key <= 127" for foreign keys (the chain entry keeps them out). */
    void noteEvent(const MM_Note* e) override;
    void controlEvent(ControlEvent e) override;
    void allNotesOff() override;
    void sustainPedal(float value) override;
    void clockEvent(float position, float second) override;
    void transportEvent(float value, int32_t flag) override;
    /** True drops a control event of types 1 to 3; this proxy keeps every event. */
    virtual bool filterControl(const KT_MidiEvent& e);

private:
    void send(const KT_MidiEvent& e);

    KT_MidiEventChain* receiver1 = nullptr;
    KT_MidiEventChain* receiver2 = nullptr;
};
