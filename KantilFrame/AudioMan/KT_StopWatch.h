#pragma once
/**
 * `KT_StopWatch`: processing time turned into a CPU load in percent of real time.
 *
 * The audio manager owns one ("watch: watch") that its render entries start and stop around
 * every host block; the view manager keeps a running one for its own timing. A watch may also run
 * as a module: a start watch and a stop watch placed around modules time them, both feeding the
 * figures of their parent (the root watch). The figures cover the last 1000 slots of 64 frames.
 *
 * Thread contract: `measure` and `process` on the audio thread (no allocation, no lock); the
 * figures may be read from any thread as a snapshot (the timer's watchdog does): each figure is
 * written and read as one relaxed atomic access, so a reader may only see a stale one.
 */
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>

class KT_StopWatch : public KT_AudioObject {
public:
    static constexpr int32_t kSlots = 1000;
    static constexpr int32_t kFramesPerSlot = 64;

    /** A watch named "StopWatch" that is already running (the view manager's timer). */
    KT_StopWatch();
    /** mode: 0 start or 1 stop when run as a module; parent: the watch whose figures it feeds. */
    KT_StopWatch(KT_Instance* audioMan, const char* name, int32_t mode, KT_StopWatch* parent);
    ~KT_StopWatch() override;

    int32_t getVoiceMemorySize() override { return 0; }
    int32_t getSharedMemorySize() override { return 0; }
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;

    /** Nanoseconds of the monotonic clock, in steps of one microsecond. */
    static int64_t nowNs();

    /** On the root watch: mode 0 starts, mode 1 stops and records b frames at rate r. */
    void measure(int32_t mode, int32_t frames, double sampleRate);
    /** `measure` at a given time (what `measure` does with `nowNs`). */
    void measureAt(int32_t mode, int32_t frames, double sampleRate, int64_t now);
    /** While running: now - start; otherwise stop - start (on the root). */
    int64_t getElapsedNs();

    double getLoad() { return KT_Relaxed::load(root().mLoad); }
    double getMaxLoad() { return KT_Relaxed::load(root().mMaxLoad); }
    bool isRunning() { return KT_Relaxed::load(root().mRunning) != 0; }
    uint64_t getTotalNs() { return KT_Relaxed::load(root().mTotalNs); }
    uint64_t getTotalFrames() { return KT_Relaxed::load(root().mTotalFrames); }

    int32_t mMode = 0;
    KT_StopWatch* mParent = nullptr;
    uint8_t mRunning = 0;
    int64_t mStartNs = 0;
    int64_t mStopNs = 0;
    int32_t mSlot = 0;
    uint64_t mTotalNs = 0;
    int64_t mDurations[kSlots] {};
    uint64_t mTotalFrames = 0;
    uint64_t mFrames[kSlots] {};
    double mLoad = 0.0;
    double mMaxLoad = 0.0;

private:
    KT_StopWatch& root();
};
