#pragma once
/**
 * `MM_PedalHandler`: the sustain pedal as a chain element. While the pedal is down (0.001 or
 * more) note offs are held back and counted per channel and key; pedal up or all notes off sends
 * them on in one sweep (channel 0..15, key 0..127). The pedal value itself is consumed.
 *
 * Thread contract: audio thread; no allocation, no lock.
 */
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

class MM_PedalHandler : public MM_MidiModule {
public:
    static constexpr float kPedalDown = 0.001f;

    void noteEvent(const MM_Note* e) override;
    void sustainPedal(float value) override;
    /** Sends the held-back note offs; does not call next's `allNotesOff`. */
    void allNotesOff() override;

    /** Pedal up and no held-back note offs, without sending anything. */
    void clear();

    float getPedal() const { return pedal; }

private:
    float pedal = 0.f;
    int32_t deferred[16][128] {};
};
