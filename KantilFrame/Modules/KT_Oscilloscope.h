#pragma once
/**
 * `KT_Oscilloscope`: feeds the editor's scope display ("Scope1: Scope1"); it never changes the
 * audio.
 *
 * The render reads a stereo pair of audio rows (their average or one channel) or one
 * modulation source, condenses the signal into columns of average, maximum and minimum and
 * fills a trace of 512 columns per sweep; a new sweep waits for a two-level trigger. A trace is
 * three rows of 512 bytes (averages, maxima, minima); a byte holds (value + 1) x 127 rounded
 * with the value clamped to [-1, 1]: 0 is -1, 127 is 0, 254 is +1.
 *
 * Hand-over to the editor: the render's own buffers (A and B in the voice state) are never read
 * by another thread. At the end of a call that wrote columns (Continuous mode) or when a sweep
 * completes (Buffered mode), the render copies the trace it wants shown into the back slot of a
 * triple buffer and exchanges the slot index with the "latest" index in one atomic
 * acquire-release step. The editor's read (`getParameterData` or `readTrace`) exchanges its own
 * front slot with the latest one when new data is flagged and reads the front slot, which no
 * other thread touches until the editor's next exchange. So each side owns whole slots, every
 * ownership change is an atomic exchange, and the editor always gets whole traces, never one in
 * the middle of a copy. The "Update" meter (`mNewData`) is read and written through atomic
 * references.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset` under the render
 * lock; the callback and `voiceEvent` on the audio thread (no allocation, lock or throw);
 * `getParameterData` and `readTrace` on the UI thread (one reader); `parameterChanged` on the
 * thread that changes parameters.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <atomic>
#include <cstdint>

class KT_Oscilloscope : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 10;
    static constexpr int32_t kColumns = 512;
    static constexpr int32_t kTraceBytes = 3 * kColumns;
    static constexpr uint8_t kZeroByte = 127;

    enum : int32_t {
        kMode = 0,
        kFrequency = 1,
        kScale = 2,
        kUpdate = 3,
        kPlot = 4,
        kInput = 5,
        kCrossing1 = 6,
        kCrossing2 = 7,
        kPitchCrossings = 8,
        kModSource = 9,
    };
    enum : int32_t { kContinuous = 0, kBuffered = 1 };
    enum : int32_t { kInputAverage = 0, kInputFirst = 1, kInputSecond = 2, kInputModSource = 3 };

    /** The parameter block (32 bytes). */
    struct Block {
        int32_t mode;
        float frequency;
        float scale;
        int32_t input;
        float crossing1;
        float crossing2;
        int32_t pitchCrossings;
        int32_t modSource;
    };

    /** The per-voice state (3120 bytes). */
    struct VoiceState {
        uint8_t bufferA[kTraceBytes];
        uint8_t bufferB[kTraceBytes];
        float columnMax;
        float columnMin;
        float sum;
        int32_t samplesInColumn;
        int32_t columns;
        int32_t selector;
        float lastValue;
        int32_t armed;
        int32_t clearRequest;
        float lastLeft;
        int32_t crossings;
        int32_t samplesCounted;
    };

    /** `configure` (0x40010, 10 parameters, 2 channels, 0, 0). Engaging thread. */
    KT_Oscilloscope(KT_Instance* audioMan, const char* name);

    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Every voice: clear request, both buffers 127; the hand-over slots cleared too. */
    void setup(KT_RenderIO* context) override;
    /** Every voice: clear request. Under the render lock. */
    void reset() override;
    /** Kind 1 sets that voice's clear request. Audio thread. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** Mode stores the rounded value. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /**
     * Index 4: clears "Update" and returns the latest whole trace (1536 bytes), valid until the
     * next call; other indices print the wrong-id line and return null. UI thread.
     */
    void* getParameterData(int32_t index) override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    void* getParameterPointer(int32_t index) override;

    /**
     * Copies the latest whole trace into out (1536 bytes) and clears "Update"; returns true when
     * a trace newer than the last read arrived. UI thread.
     */
    bool readTrace(uint8_t* out);
    /** The value of "Update" (1: unread data). Any thread. */
    float getNewData() const;

    /** Voice copy v of the state (null before set-up or out of range). */
    VoiceState* voiceState(int32_t voice) const;
    /** The unused second list ("Three", "Four", "Five"). */
    static const KT_ValueText* getCountNames();

    /** Render side of the hand-over: publish a whole trace. Audio thread. */
    void publishTrace(const uint8_t* trace);
    /** Sets "Update" to 1. Audio thread. */
    void flagNewData();

    float mNewData = 0.f;

private:
    /** UI side: take the latest slot when one was published; returns true then. */
    bool acquireLatest();

    static constexpr uint32_t kFreshBit = 4;
    /** Three whole traces: one the render fills, one waiting, one the editor reads. */
    uint8_t mSlots[3][kTraceBytes];
    int32_t mBackSlot = 0;
    int32_t mFrontSlot = 1;
    /** Index of the waiting slot, with kFreshBit when it holds an unread trace. */
    std::atomic<uint32_t> mLatest { 2 };
};
