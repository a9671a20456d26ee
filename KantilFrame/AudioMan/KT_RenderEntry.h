#pragma once
/**
 * `KT_RenderEntry`: the render side of an audio manager (`KT_AudioMan::renderEntry()`).
 *
 * It renders each host block into the render record's outputs: it takes the queued events from
 * the MIDI input, picks the render path (multi-channel, block, routed or the stereo base-latency
 * path), walks the sub-blocks with their transport steps, ramps the output gain and meters the
 * levels. It also keeps the latency the host is told (and how and when it is told), the
 * latency-compensated bypass, the render mode the host reports, the render's notices for the
 * timer's log lines and the multi-channel renderer.
 *
 * Thread contract:
 * - `render` and what it calls (the paths, the events, the transport, the metering) on the audio
 *   thread; `render` takes the owner's render lock only by try-lock, and nothing on the audio
 *   thread allocates, waits or writes a file. `renderBypassed` and `feedBypassDelays` on the
 *   audio thread instead of `render`.
 * - `resetRenderBuffers` on the thread that holds the render lock (the owner's `reset`).
 * - `serviceRenderFromTimer` and `serviceLatencyFromTimer` on the timer's thread, beside the
 *   render: lock-free hand-overs only.
 * - `setLatencySamples`, `reportLatencyChange`, `createBypassDelays`, the bypass set-up: UI (or
 *   adapter) thread; `setRenderMode` on the UI thread or while rendering.
 * - The getters on any thread (snapshots).
 */
#include "KantilFrame/AudioMan/KT_MultiChannelRenderer.h"
#include "KantilFrame/AudioMan/KT_RenderNotices.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <atomic>
#include <cstdint>
#include <memory>

class KT_AudioMan;
class KT_MidiEvent;
class KT_SampleDelay;
struct KT_RenderIO;

class KT_RenderEntry {
public:
    explicit KT_RenderEntry(KT_AudioMan& owner);
    ~KT_RenderEntry();

    // ---- render entry and paths (KT_RenderEntry.cpp, KT_RenderEntryRouted.cpp) -------------
    /**
     * Renders one host block into the render record's outputs: takes the queued events, picks
     * the render path (multi-channel, block, routed or the stereo base-latency path) and, on
     * the base-latency path, renders sub-blocks of at most 64 frames through a 16-frame buffer
     * with an output gain ramp. Takes the render lock only by try-lock: while another thread
     * holds it the block is silent and the events wait for the next block. Never throws: a
     * failure is logged once (by the timer) and the block is silent.
     */
    void render();
    /** Block path (length a multiple of 16, base-latency buffer off). Locked. */
    void renderBlocks();
    /** Base-latency path over the channel map, for more than 2 channels. Locked. */
    void renderRouted();
    /** Chunked multi-channel path (`KT_MultiChannelRenderer`). Locked. */
    void renderMultiChannel();
    /** Hands the taken events with begin <= t < end to the chain at t - begin. */
    void dispatchEvents(uint32_t begin, uint32_t end);
    /** Queues again every taken event with t >= total, at t - total. */
    void requeueEvents(uint32_t total);
    /** Takes the queued events and sorts them by time stamp. Locked. */
    void takeEvents();
    /** Zeros, denormals, infinities and NaNs of count samples become +0.0. Any thread. */
    static void sanitizeBlock(float* samples, const int32_t* count);
    /** The same over groups of four samples (16-byte aligned). Any thread. */
    static void sanitizeSamples(float* samples, int32_t groups);
    /**
     * The render side's part of the owner's `reset`: empties the base-latency buffers (0
     * buffered, 16 carried), resets the multi-channel renderer (mode 4 for one channel, else 0)
     * and lets the output gain jump to "Output" x 0.01. Thread holding the render lock.
     */
    void resetRenderBuffers();
    /** True only while the render entry calls `reset` after an overlapping state load. */
    bool isResetFromRender() const { return mResetFromRender; }
    /**
     * Timer side of the render: switches the base-latency buffer on after a latency emergency
     * (preference, log line, editor message) and writes the render's pending log lines.
     */
    void serviceRenderFromTimer();
    /** Whether a latency emergency waits for the timer. Any thread. */
    bool isLatencyEmergencyPending() const { return mLatencyEmergency.load() != 0; }
    int32_t getBufferedFrames() const { return mBufferedFrames; }
    int32_t getCarriedFrames() const { return mCarriedFrames; }
    /** Row of the stereo base-latency buffer (0, 1 owed output; 2..5 carried input). */
    const float* getLatencyRow(int32_t row) const { return mLatencyRows[row]; }
    float getOutputGain() const { return mOutputGain; }
    const float* getSpeakerPositions() const { return mSpeakerPositions; }
    float getLayoutCode() const { return mLayoutCode; }
    KT_MultiChannelRenderer& getMultiChannelRenderer() { return mMultiChannelRenderer; }
    KT_RenderNotices& getRenderNotices() { return mRenderNotices; }

    // ---- transport and bypass (KT_RenderEntryTransport.cpp) ---------------------------------
    /**
     * Transport step for a chunk of frames without moving the song position: bar crossing,
     * swing, `mQuarterAtEnd` and the advance (`mQuartersPerSubBlock`). Audio thread.
     */
    void updateTransport(int32_t frames);
    /** Creates the 16 bypass delays (4096 slots each). UI thread, once, before rendering. */
    void createBypassDelays();
    /** Writes the block's connected inputs into the bypass delays. Audio thread. */
    void feedBypassDelays();
    /**
     * Instead of `render` while the host bypasses the instance: each input comes out delayed by
     * exactly the reported latency (at most 4095 frames). Audio thread.
     */
    void renderBypassed();
    /** Switches the bypass: through the bypass parameter when there is one, else render skips. */
    void setBypass(bool on);
    /** Global index of the instance's bypass parameter (-1: none). Adapter, before rendering. */
    void setBypassParameterIndex(int32_t index) { mBypassParameterIndex = index; }
    bool getBypassState() const { return mBypassState; }
    bool isRenderSkipped() const { return mRenderSkip.load(); }
    KT_SampleDelay* getBypassDelay(int32_t channel) const
    {
        return channel >= 0 && channel < 16 ? mBypassDelays[channel].get() : nullptr;
    }

    // ---- latency and render mode (KT_RenderEntryTransport.cpp) ------------------------------
    /** Remembers the latency (16 more while option 1 is on) and marks it changed. UI thread. */
    void setLatencySamples(int32_t samples);
    /** The latency last given to `setLatencySamples`, without the buffer's 16 frames. */
    int32_t getLatencySamples() const { return mLatencySamples; }
    /** Unless report mode 4: tells the host (code 3) a latency that changed. */
    void reportLatencyChange();
    /**
     * The timer's latency reporting by report mode: 0 every tick, 1 every 20th tick, 3 at the
     * first tick after a reset (2 reports from the reset itself, 4 never). Timer thread.
     */
    void serviceLatencyFromTimer();
    int32_t getLatencyReportMode() const { return mLatencyReportMode.load(); }
    void setLatencyReportMode(int32_t mode) { mLatencyReportMode.store(mode); }
    /** Marks a reset for the timer (report mode 3). Any thread (also the audio thread). */
    void noteReset() { mLatencyReportFlag.store(1); }
    /** Whether a reset happened since the timer last looked (latency report mode 3). */
    bool hasResetHappened() const { return mLatencyReportFlag.load() != 0; }
    /**
     * Real-time or offline rendering as the host reports it (-1 until it does). When the mode
     * changes, logs "KT_Message_RenderModeChanged! %d" and broadcasts object message 102 with
     * the mode to the instance's objects. UI thread or while rendering.
     */
    void setRenderMode(int32_t mode);
    /** The last mode given to `setRenderMode`; -1 before. Any thread. */
    int32_t getRenderMode() const { return mRenderMode.load(); }

    // ---- levels (KT_RenderEntryLevels.cpp) --------------------------------------------------
    /** Input bank value i (0..15 levels, 16..31 peaks); 0 outside. Any thread. */
    float getMeterLevel(int32_t i) const
    {
        return i >= 0 && i < 32 ? KT_Relaxed::load(mMeters[0][i]) : 0.f;
    }
    /** Output bank value i. Any thread. */
    float getMeterLevelB(int32_t i) const
    {
        return i >= 0 && i < 32 ? KT_Relaxed::load(mMeters[1][i]) : 0.f;
    }
    /** Stands in for a render's metering (bank 0 inputs, 1 outputs): parameter tests. */
    void setMeterLevel(int32_t bank, int32_t i, float value)
    {
        KT_Relaxed::store(mMeters[bank][i], value);
    }
    KT_LevelDisplay& getLevelDisplay() { return mLevelDisplay; }
    /**
     * Level metering of one host block: bank 0 the inputs, 1 the outputs of the render record;
     * channels below `channels` are measured over `frames`, the others read as unused (level -1,
     * peak 0). The largest level and peak go into the level display in dB; the outputs also
     * keep a peak hold. Audio thread.
     */
    void measureLevels(int32_t bank, int32_t channels, int32_t frames);
    /** The output peak hold (linear). Any thread (a snapshot). */
    float getOutputPeakHold() const { return mPeakHold; }
    /** dB by the fast logarithm; values below 0.00001 give -120. */
    static float fastDecibels(float value);

private:
    /** The "Output" level of the root circuit x 0.01 (1.0 without a main loop root). */
    float outputLevelTarget();
    /** Fills the root circuit's call frame (input-row count 2, flags 3). */
    void fillRootFrame(KT_ProcessFrame& frame);
    /** The stereo base-latency path (the body of `render` after the path choice). */
    void renderBaseLatency();
    /**
     * The sub-block walk of both base-latency paths (KT_RenderEntryLatencyWalk.h): `path`
     * stages each sub-block's input and delivers its output. Returns the frames rendered.
     */
    template <typename Path>
    int32_t walkLatencyBlock(Path& path, int32_t frames, bool routed, int32_t& sampledCount);
    /** Where one sub-block's transport step ends: song position and swung position. */
    struct TransportStep {
        double end = 0.0;
        double swungEnd = 0.0;
    };
    /** One sub-block's transport step of the render paths; routed: the routed variant. */
    TransportStep transportStep(int32_t frames, double& nextBar, bool writeEnd, bool routed);
    /** Moves the song position and the swung position past the sub-block. */
    void advanceTransport(const TransportStep& step);
    /** Channel map, speaker positions and layout code of the connected host channels. */
    void buildChannelMap();
    /** After a block that overlapped a state load: silence, empty buffers, reset. */
    void cleanUpAfterStateChange(int32_t frames, bool allLatencyRows);
    /** Zeroes frames of every connected output below the channel count. */
    void silenceOutputs(int32_t frames);
    /** Stops the stop watch and hands its load to the parameter manager. */
    void stopStopWatch(int32_t frames);
    /** A render path's start: the stop watch runs and the input levels of `channels` are taken. */
    void beginRenderMetering(int32_t frames, int32_t channels);
    /**
     * A render path's end: the MIDI activity display decays, the events at or past `rendered`
     * wait for the next block, the output levels of `channels` are taken and the meters
     * updated.
     */
    void endRenderMetering(int32_t frames, int32_t channels, uint32_t rendered);
    /** Where the block's transport steps look for the bar line: the next one, or 16 quarters
     *  on when the position is already past it. Any thread. */
    static double nextBarLine(const KT_RenderIO& io);
    /** The base-latency buffer's buffered and carried frames brought back to one whole unit. */
    void normalizeLatencyUnit();
    /**
     * Runs the root circuit over the whole units of `frames` of its rows: the events of
     * begin <= t < end go first, and the record tells how many units follow in this block.
     */
    void renderRootChunk(uint32_t begin, uint32_t end, int32_t frames, int32_t unitsAhead);
    /**
     * A render path's last step: when a state load overlapped the block (`sampledCount`, the
     * state-change counts the path read or-ed together, or the count now is odd) the block is
     * cleaned up; then the stop watch stops.
     */
    void finishRenderPath(int32_t frames, int32_t sampledCount, bool allLatencyRows);

    KT_AudioMan& mOwner;

    std::atomic<bool> mRenderSkip { false };
    bool mBypassState = false;
    int32_t mBypassParameterIndex = -1;
    bool mResetFromRender = false;
    /** Output gain at the end of the previous block (start of the next ramp). */
    float mOutputGain = 0.f;
    /** Valid frames of the output rows 0 and 1 of `mLatencyRows`. */
    int32_t mBufferedFrames = 0;
    /** Valid frames of the input rows 2 to 5; buffered + carried = 16 between blocks. */
    int32_t mCarriedFrames = 16;
    /** Base-latency buffer of the stereo path: output, main input and side chain rows. */
    alignas(16) float mLatencyRows[6][64] {};
    /** Routed path: rendered frames not yet owed, per output channel. */
    alignas(16) float mRoutedOut[16][64] {};
    /** Routed path: carried input frames per channel (0..15), then per side chain (16..31). */
    alignas(16) float mRoutedIn[32][64] {};
    /** The events taken for the current block. */
    KT_MidiEvent* mReadEvents = nullptr;
    int32_t mReadCount = 0;
    KT_ProcessFrame mRootFrame {};
    int32_t inputMap[16] {};
    int32_t outputMap[16] {};
    int32_t channelFlags[16] {};
    alignas(16) float mSpeakerPositions[16] {};
    float mLayoutCode = 0.f;
    std::unique_ptr<KT_SampleDelay> mBypassDelays[16];
    /** Latency reported to the host, readable by the audio thread. */
    std::atomic<int32_t> mReportedLatency { 16 };
    /** Block length of a latency emergency not yet handled by the timer; 0 when none. */
    std::atomic<int32_t> mLatencyEmergency { 0 };
    KT_MultiChannelRenderer mMultiChannelRenderer;
    KT_RenderNotices mRenderNotices;

    /** Read by the timer and by a reset on the audio thread. */
    std::atomic<int32_t> mLatencyReportMode { 0 };
    /** The timer's own. */
    int32_t mLatencyCountdown = 20;
    /** Set by every reset (also on the audio thread), taken by the timer. */
    std::atomic<int32_t> mLatencyReportFlag { 0 };
    int32_t mLatencySamples = 0;
    /** Set by `setLatencySamples`, taken by whichever reports it (timer or reset). */
    std::atomic<bool> mLatencyChanged { false };
    /** Read by the render paths while the host may change it. */
    std::atomic<int32_t> mRenderMode { -1 };

    /** Level meters: inputs and outputs, each 16 channel levels, then 16 channel peaks. */
    float mMeters[2][32] {};
    KT_LevelDisplay mLevelDisplay {};
    float mPeakHold = 0.f;
    double mPeakHoldSeconds = 0.0;
};
