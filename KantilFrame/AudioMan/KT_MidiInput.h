#pragma once
/**
 * `KT_MidiInput`: the MIDI side of an audio manager. Raw MIDI bytes become events, the manager's
 * own link of the MIDI chain queues them (or sets a parameter at once), and the event queue
 * hands them to the render entry once per block. Control changes go through MIDI learn: the
 * fixed controllers, learning of the marked parameters, 14-bit pairs and the MIDI assignments
 * (kept in the product's audio preferences) that move parameters and editor pages.
 *
 * Thread contract:
 * - MIDI input, the queue's producers and MIDI learn (`receiveMidiEvent`, `putMidiEvent`,
 *   `pushEvent`, `handleMidiLearn`, `getPageRecord`): the thread that delivers MIDI, normally
 *   the audio thread. They allocate nothing, take no lock and write no file: MIDI learn only
 *   tries the assignment map, marks a change for the timer and logs through the real-time log.
 *   `pushEvent` also from any other thread.
 * - The queue's consumer (`swapEventBuffers`, `sortEvents`): the render entry, audio thread.
 * - The marks (`setMarkedIndex`, `addMarkedIndex`, `clearMarkedIndices`): the thread that sets
 *   the parameter manager's MIDI-learn command (normally the UI thread); MIDI learn takes them.
 * - `serviceMidiFromTimer`, `writeMidiAssignFile`, `deleteMidiAssigns*`, `prepareMidiRealTime`:
 *   UI thread.
 * - The getters: any thread (snapshots).
 */
#include "KantilFrame/Midi/KT_MidiEventQueue.h"
#include "ObjectLibrary/KT_MidiAssign.h"

#include <atomic>
#include <cstdint>

class KT_AudioMan;

class KT_MidiInput {
public:
    explicit KT_MidiInput(KT_AudioMan& owner);
    KT_MidiInput(const KT_MidiInput&) = delete;
    KT_MidiInput& operator=(const KT_MidiInput&) = delete;

    // ---- MIDI input and event queue (KT_MidiInput.cpp) ----------------------------------------
    /**
     * The manager's own link of the MIDI chain: types that are no input event
     * (`KT_isInputEventType`) are dropped; type 7 sets parameter id to field1 at once; the others
     * are queued (time stamp 0 for the host "AULab") when a MIDI module follows in the chain.
     */
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2, uint32_t timestamp);
    /**
     * One raw MIDI message at a sample offset: note on/off, pressures and pitch bend become
     * events, controllers go to `handleMidiLearn`, program changes to `setMidiProgram`.
     * Returns the bytes consumed (3, 2 or 0).
     */
    int32_t putMidiEvent(const uint8_t* bytes, int32_t sampleOffset);
    /** Queues one event; false when dropped (full buffer). */
    bool pushEvent(const KT_MidiEvent& event);
    /**
     * Takes the queued events (swapping the buffers) into taken/countOut; false, with no events,
     * when a producer held the queue (they stay for the next block).
     */
    bool swapEventBuffers(KT_MidiEvent** taken, int32_t* countOut);
    /** Stable sort by time stamp, in place. */
    static void sortEvents(KT_MidiEvent* events, int32_t count);
    /** Events dropped because the queue was full or busy. */
    int64_t getDroppedEventCount() const { return mEventQueue.getDroppedCount(); }
    /**
     * UI-side service of the timer tick: logs dropped events, writes the MIDI-assign file that
     * MIDI learn marked changed and frees retired program lists.
     */
    void serviceMidiFromTimer();
    /**
     * Finds, on the UI thread, what the MIDI thread later uses without look-ups: the program
     * bank and the MIDI-assign map. Called by `loadPreferences`.
     */
    void prepareMidiRealTime();

    // ---- MIDI learn (KT_MidiLearn.cpp) ----------------------------------------------------------
    /**
     * One control change: bank select, mod wheel, sustain, all notes off, Control A/B, the
     * controller event, learning of the marked parameters, 14-bit pairing and the assignments.
     * Never writes a file: a change marks the assignments dirty for the timer.
     */
    void handleMidiLearn(int32_t channel, int32_t controller, int32_t value, int32_t time);
    /** The page record of that page ID; logs "can't find page %d" and answers null. */
    MidiAssignPage* getPageRecord(int32_t page);
    /** Writes the MIDI-assign file and the bank cache and announces the change. */
    void writeMidiAssignFile();
    /** Whether MIDI learn changed the assignments since the last file write. */
    bool isMidiAssignWritePending() const { return mMidiAssignDirty.load(); }
    float getLastLearnTime() const { return mLastLearnTime; }
    const MidiAssignEntry& getLastLearned() const { return mLastLearned; }
    int32_t getBankSelect() const { return mBankSelect; }
    int32_t getLastTouched() const { return mLastTouched; }
    /**
     * Removes every MIDI assignment of the parameter and writes the file. The assignments live
     * in the product's audio preferences; without them there is nothing to remove.
     */
    void deleteMidiAssignsOfParameter(int32_t index);
    /** Removes every MIDI assignment, also those of parameters this build lacks (see above). */
    void deleteAllMidiAssigns();

    // ---- marked parameters (the next controller learns them) ------------------------------------
    /** The marked list becomes the one index (empty when negative); true for index >= 0. */
    bool setMarkedIndex(int32_t index);
    void clearMarkedIndices();
    /** Appends a non-negative index while fewer than 8 are marked. */
    void addMarkedIndex(int32_t index);
    int32_t getNumMarkedIndices() const { return mNumMarkedIndices; }
    int32_t getMarkedIndex(int32_t i) const
    {
        return i >= 0 && i < mNumMarkedIndices ? mMarkedIndices[i] : -1;
    }

private:
    // Steps of handleMidiLearn and writeMidiAssignFile.
    /** The product's MIDI-assign map, looked up (and kept for the MIDI thread). UI thread. */
    MidiAssignMap* midiAssignMapOrNull();
    /** The kept map only: no look-up, no lock, no allocation. MIDI (audio) thread. */
    MidiAssignMap* midiAssignMapRealTime() const { return mMidiAssignMap.load(); }
    /** Seconds on the render record's clock: sub-blocks x 16 plus the sample offset. */
    double midiLearnClock(int32_t time) const;
    void learnController(MidiAssignMap& map, int32_t channel, int32_t controller, double now);
    void pairFourteenBit(MidiAssignMap& map, int32_t channel, int32_t controller, double now);
    void applyAssignments(MidiAssignMap& map, int32_t channel, int32_t controller, int32_t value);
    void applyAssignment(MidiAssignEntry& entry, int32_t controller, int32_t value);

    KT_AudioMan& mOwner;
    KT_MidiEventQueue mEventQueue;
    int32_t mMarkedIndices[8] {};
    int32_t mNumMarkedIndices = 0;
    float mLastLearnTime = -1.f;
    /** Copy of the last learned assignment. */
    MidiAssignEntry mLastLearned {};
    int32_t mLastTouched = 0;
    /** Read by program changes (`KT_ProgramBanks::setMidiProgram`). */
    int32_t mBankSelect = 0;
    std::atomic<bool> mMidiAssignDirty { false };
    /** The product's MIDI-assign map, found on the UI thread for MIDI learn. */
    std::atomic<MidiAssignMap*> mMidiAssignMap { nullptr };
};
