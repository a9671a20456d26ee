#pragma once
/**
 * `MM_Arpeggiator`: the arpeggiator's pattern as a chain element. It collects the held keys in
 * its own chord (played notes stop there) and, on every clock event, steps a pattern over them
 * set by Direction, Octaves, Order, Multiply and Restart, sending one note at a time to next:
 * each new note on precedes the previous note's note off.
 *
 * The clock's fractional position drives `phase` (ticks since the last step); a step is due
 * after 2^Multiply ticks (one tick more when the first step came late). A first key, all notes
 * off and a transport event restart the pattern at the next clock event.
 *
 * Thread contract: audio thread; no allocation, no lock, nothing that throws. Parameter values
 * read from the block are clamped to their ranges before use.
 */
#include "ObjectLibrary/MidiModules/MM_Chord.h"
#include "ObjectLibrary/MidiModules/MM_MidiModule.h"

#include <cstdint>

class MM_Arpeggiator : public MM_MidiModule {
public:
    /** The arpeggiator's parameter block, in table storage order (144 bytes shared). */
    struct Block {
        int32_t octaves;
        int32_t direction;
        int32_t multiply;
        int32_t restart;
        int32_t order;
        float octaveMeter;
        float beatMeter;
        float resetMeter;
        int32_t onOff;
    };

    struct StepState {
        int32_t octave = 0;
        int32_t step = 0;
        int32_t stepsSinceRestart = 0;
        int32_t octaveDirection = -1;
        uint8_t restarted = 0;
    };

    enum Direction : int32_t { kPlayed = 0, kUp, kDown, kUpDown1, kUpDown2, kRandom };
    enum Order : int32_t { kSerial = 0, kRound, kLeap, kRepeat };

    /** Restart beats of a Restart value; 0 (no periodic restart) outside 0..12. */
    static int32_t restartBeats(int32_t restart);

    void setParameters(Block* block) { params = block; }
    void setStepPerClock(bool on) { stepPerClock = on ? 1 : 0; }

    /** Collects the key; the note is not passed on. */
    void noteEvent(const MM_Note* e) override;
    /** Drops the chord and the sounding note (its note off goes to next). */
    void allNotesOff() override;
    void clockEvent(float position, float second) override;
    void transportEvent(float value, int32_t flag) override;
    /** The sounding note is forgotten without a note off (the voices were reset). */
    virtual void forgetNote() { sounding.velocity = 0.f; }

    const MM_Note& getSoundingNote() const { return sounding; }
    const StepState& getStepState() const { return state; }
    int32_t getNumHeld() const { return chord.getNumNotes(); }

private:
    int32_t octaves() const;
    int32_t cycleLength(int32_t n) const;
    /** The next step state; consumes a pending restart. */
    StepState advance();
    MM_Note choose(const StepState& s, const StepState& p) const;
    void writeMeters();

    MM_Note sounding {};
    float phase = 0.f;
    uint8_t restartPending = 0;
    uint8_t stepPerClock = 0;
    uint8_t resetPhase = 0;
    uint8_t late = 0;
    StepState state {};
    MM_Chord chord;
    Block* params = nullptr;
};
