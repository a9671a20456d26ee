#pragma once
/**
 * `KT_Arpeggiator`: the module "ARP: Arpeggiator", a link of the instance's MIDI event chain
 * between the trigger clock and the voice circuit.
 *
 * While "OnOff" is on, events run through a chain of MIDI module elements: pedal handler ->
 * `MM_Arpeggiator` (collects the held keys and plays the pattern on the clock events) -> proxy
 * (turns the calls back into events for the next link). While it is off, every event passes
 * unchanged. Turning it on or off sends one all-notes-off event on. Messages 74 (first key down)
 * and 75 (last key up or cleared) follow the played keys for the voice circuit and envelopes.
 *
 * Notes whose key lies outside 0..127 or whose channel lies outside 0..15 are dropped at this
 * entry while the arpeggiator is on; nothing behind it sees them.
 *
 * Thread contract: construction and set-up on the engaging thread; `processMidiEvent` and the
 * render callback on the audio thread (no allocation, no lock, never throws: a failed assertion
 * inside the chain is logged by the assertion and the event dropped); `receiveMessage` on the
 * thread that broadcasts (the voice circuit's reset on the audio thread); look-ups any thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "ObjectLibrary/MidiModules/MM_Arpeggiator.h"
#include "ObjectLibrary/MidiModules/MM_KT_Proxy.h"
#include "ObjectLibrary/MidiModules/MM_PedalHandler.h"

#include <cstdint>

class KT_Arpeggiator : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 9;
    static constexpr int32_t kSharedMemorySize = 144;
    /** Messages sent to the object host. */
    static constexpr int32_t kMessageFirstKey = KT_MSG_FirstKeyDown;
    static constexpr int32_t kMessageLastKey = KT_MSG_LastKeyUp;
    /** Message received from the voice circuit when it resets its voices. */
    static constexpr int32_t kMessageVoicesReset = KT_MSG_VoicesReset;

    using Block = MM_Arpeggiator::Block;

    /** `configure` (0x20010: MIDI chain member; 9 parameters, 2 channels). Engaging thread. */
    KT_Arpeggiator(KT_Instance* audioMan, const char* name);

    /** On 27 the sounding note is forgotten (no note off). */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    int32_t getVoiceMemorySize() override;
    /** 144. */
    int32_t getSharedMemorySize() override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** Direction, Multiply, Restart and Order; 0 entries for the others. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The block field of table index; null before set-up and for other indices. */
    void* getParameterPointer(int32_t index) override;
    /** A callback that does nothing: the module has no audio output. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Zeroes the parameter block and hands it to the pattern element. */
    void setup(KT_RenderIO* context) override;
    /** Every clock tick is a step (Multiply ignored). Audio thread or before rendering. */
    virtual void setStepPerClock(uint8_t on);

    /** The chain entry. Audio thread. */
    void processMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override;

    const MM_Arpeggiator& getPattern() const { return mArp; }
    int32_t getHeldKeyCount() const { return mHeldKeys; }

private:
    static void idleCallback(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*) { }
    Block* block() { return static_cast<Block*>(getSharedMemory()); }
    void sendKeyMessage(int32_t code);
    void forward(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp);

    uint8_t mLastOnOff = 1;
    int32_t mHeldKeys = 0;
    uint8_t mKeysHeld = 0;
    MM_PedalHandler mPedal;
    MM_KT_Proxy mProxy;
    MM_Arpeggiator mArp;
};
