#pragma once
/**
 * `KT_ClockKeyTracker`: how the trigger clock knows whether keys are held.
 *
 * It is a sustain-pedal stage in front of a held-note count: note offs that arrive while the
 * pedal is down (value 0.001 or more) are counted per channel and key and released when the
 * pedal comes up or on all notes off; the held count then follows the keys as a chord collector
 * does (a key pressed twice is held twice; a release removes one entry of that key on any
 * channel; at most 256 entries).
 *
 * Values from outside are bounds-checked before they index anything: keys outside 0..127 never
 * enter the count, and a note off on a channel outside 0..15 goes through at once even with the
 * pedal down (there is no count to hold it in).
 *
 * Thread contract: audio thread (fed from the MIDI event chain); no allocation, no lock.
 */
#include <cstdint>

class KT_ClockKeyTracker {
public:
    static constexpr int32_t kMaxHeld = 256;

    /** Feeds one chain event (notes, all notes off, sustain pedal; others are ignored). */
    void feed(int32_t type, int32_t id, float field1, float field2);
    /** Number of held note entries. */
    int32_t heldCount() const { return mHeld; }
    /** No keys, no pedal, no held-back note offs. */
    void clear();

private:
    void chordNote(int32_t key, float velocity);
    void releaseDeferred();

    float mPedal = 0.f;
    int32_t mHeld = 0;
    int32_t mKeyCount[128] {};
    int32_t mDeferred[16][128] {};
};
