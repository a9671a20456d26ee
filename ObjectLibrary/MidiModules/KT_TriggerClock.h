#pragma once
/**
 * `KT_TriggerClock`: the arpeggiator's clock ("CLK: ARP Clock"), the first link of an
 * instance's MIDI event chain.
 *
 * It turns the host's tempo and song position into clock events (type 11: field1 the warped
 * tick position, field2 the warped advance since the last event) and transport events (type 12:
 * field1 the position, field2 1 when the count restarted at a first key). It counts 32, 16, 8 or
 * 4 ticks per whole note ("TimeBase" 0..3), scaled by "Multiply" (percent); "Swing" moves every
 * second tick later, up to three quarters of the pair at 100 %.
 *
 * Events that reach it are recorded and re-emitted from its render callback, after a due
 * transport event and before the clock event, so that every module behind it sees transport,
 * MIDI and clock of one render pass in one order. While the host plays with "Strict Host Sync"
 * on, ticks count from song position 0; otherwise a first key (or a stopped host) restarts the
 * count. A change of "Multiply" lets the clock run free from the tempo until the next transport
 * event.
 *
 * The whole clock state lives in the module's 104-byte shared block (parameters first), which
 * the clock writes while rendering: `hasConstParameters` answers false.
 *
 * Thread contract: construction and set-up on the engaging thread; `processMidiEvent`, the
 * render callback and `reset` on the audio thread (no allocation, no lock, never throws);
 * parameter look-ups from any thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "ObjectLibrary/MidiModules/MM_Chord.h"
#include "ObjectLibrary/MidiModules/MM_PedalHandler.h"

#include <cstdint>

class KT_TriggerClock : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 4;
    enum : int32_t { kMultiply = 0, kTimeBase = 1, kSwing = 2, kStrict = 3 };

    /** Event types the clock emits. */
    static constexpr int32_t kClockEventType = 11;
    static constexpr int32_t kTransportEventType = 12;

    /**
     * Recorded events one render call can carry: as many as the audio manager's event queue
     * holds. Events beyond it in one pass are dropped and counted (`getDroppedEvents`).
     */
    static constexpr int32_t kMaxRecordedEvents = 3072;

    /** The shared block: the parameter values, then the clock state. */
    struct Block {
        float multiply; ///< percent
        int32_t timeBase; ///< 0..3
        float swing; ///< percent
        int32_t strict; ///< 0 or 1
        double position; ///< clock position in ticks
        float lastSent; ///< warped position of the last clock or transport event
        double reference; ///< song position (quarters) from which ticks count
        double diff; ///< host song position - reference
        double prevDiff;
        float prevMultiply;
        uint8_t transportFlag; ///< a transport event is due in this call
        uint8_t synced; ///< position follows the host position
        uint8_t firstKey; ///< the first key of a chord arrived since the last call
        int32_t keyRestart; ///< 1 when this call's reference was taken at a first key
        uint32_t reserved[9];
    };

    /** One recorded chain event. */
    struct Recorded {
        int32_t type;
        int32_t id;
        float field1;
        float field2;
        uint32_t timestamp;
    };

    /** `configure` (0x20010: MIDI chain member; 4 parameters, 2 channels). Engaging thread. */
    KT_TriggerClock(KT_Instance* audioMan, const char* name);

    /** 0: the clock keeps no per-voice state. */
    int32_t getVoiceMemorySize() override;
    /** 104. */
    int32_t getSharedMemorySize() override;
    /** False: the clock writes its own block while rendering. */
    bool hasConstParameters() override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** The "TimeBase" list (4 entries) for index 1; 0 for every other index. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The four parameter fields of the block; null before set-up and for other indices. */
    void* getParameterPointer(int32_t index) override;
    /** `renderCallback`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Synced, first key pending, position, last sent, reference, previous diff 0; no events. */
    void setup(KT_RenderIO* context) override;
    /** Back to following the host position. Audio thread. */
    void reset() override;

    /** Tracks held keys and records the event; nothing is passed on here. Audio thread. */
    void processMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override;

    /** One render call: transport, recorded events, clock (see the source). Audio thread. */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;

    /** The callback the circuit stores: `process` of the frame's module. Audio thread. */
    static void renderCallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** Events waiting for the next render call. */
    int32_t getNumRecordedEvents() const { return mNumRecorded; }
    /** Events dropped because one pass brought more than `kMaxRecordedEvents`. */
    uint32_t getDroppedEvents() const { return mDroppedEvents; }
    /** Render calls skipped because "TimeBase" lay outside 0..3. */
    uint32_t getTimeBaseFaults() const { return mTimeBaseFaults; }

    /** Ticks per whole note for a time base: 32, 16, 8, 4; 0 outside 0..3. */
    static int32_t ticksPerWholeNote(int32_t timeBase);
    /** The swing warp of a tick position: 2 p^k, p the phase within the pair of ticks. */
    static float warp(double position, float swing);

private:
    Block* block() { return static_cast<Block*>(getSharedMemory()); }
    void advance(Block& b, double rate, int32_t ticks, double tempo, double sampleRate, bool reset);

    /** Whether keys are held: a pedal handler in front of a chord collector (its end). */
    bool keysHeld() const { return mChord.getNumNotes() > 0; }
    void clearKeys();

    MM_PedalHandler mPedal;
    MM_Chord mChord;
    Recorded mRecorded[kMaxRecordedEvents] {};
    int32_t mNumRecorded = 0;
    uint32_t mDroppedEvents = 0;
    uint32_t mDroppedAtLastLog = 0; // the drop count when the current pass began
    uint32_t mTimeBaseFaults = 0;
};
