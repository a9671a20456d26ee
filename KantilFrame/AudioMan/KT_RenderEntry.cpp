// The render entry: the choice of the render path, the events of a block, the stereo
// base-latency path's steps, the sample sanitizers, and the timer's side of the render (latency
// emergency, deferred log lines).
//
// The base-latency path keeps 16 frames between the host and the engine: `mBufferedFrames`
// rendered output frames owed to the host and `mCarriedFrames` host input frames not yet
// rendered, 16 together at every block boundary. Any host block length works: sub-blocks are
// rounded up to whole 16-frame units and what the host has no room for waits in the buffer
// (the walk over the sub-blocks, shared with the routed path: KT_RenderEntryLatencyWalk.h).

#include "KantilFrame/AudioMan/KT_RenderEntry.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntryLatencyWalk.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/AudioMan/KT_StopWatch.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Midi/KT_MidiEvent.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "ObjectLibrary/KT_SampleDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

constexpr int32_t kUnit = KT_LatencyWalk::kUnit;
constexpr uint32_t kExponentBits = 0x7f800000u;

/** False for zeros, denormals, infinities and NaNs: the samples that must not leave. */
inline bool isOrdinary(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const uint32_t exponent = bits & kExponentBits;
    return exponent != 0 && exponent != kExponentBits;
}

inline void cleanSamples(float* samples, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!isOrdinary(samples[i]))
            samples[i] = 0.f;
    }
}

/** Moves the ramped gain one step without passing the target. */
inline float stepGain(float g, float step, float target)
{
    g += step;
    if ((step > 0.f && g > target) || (step < 0.f && g < target))
        g = target;
    return g;
}

/** Copies n frames of two source rows to the host outputs: a mono host gets their sum. */
inline void deliverRows(
    float* out0, float* out1, const float* row0, const float* row1, int32_t n, bool mono)
{
    if (out0 == nullptr)
        return;
    for (int32_t j = 0; j < n; ++j) {
        if (mono) {
            out0[j] = row0[j] + row1[j];
        } else {
            out0[j] = row0[j];
            out1[j] = row1[j];
        }
    }
}

} // namespace

KT_RenderEntry::KT_RenderEntry(KT_AudioMan& owner)
    : mOwner(owner)
{
}

// Out of line: the bypass delays are complete types only here.
KT_RenderEntry::~KT_RenderEntry() = default;

// ---- sanitizers -----------------------------------------------------------------------------

void KT_RenderEntry::sanitizeBlock(float* samples, const int32_t* count)
{
    if (samples == nullptr || count == nullptr)
        return;
    cleanSamples(samples, *count);
}

void KT_RenderEntry::sanitizeSamples(float* samples, int32_t groups)
{
    if (samples == nullptr || groups <= 0)
        return;
    cleanSamples(samples, groups * 4);
}

// ---- events ---------------------------------------------------------------------------------

void KT_RenderEntry::takeEvents()
{
    KT_MidiEvent* taken = nullptr;
    int32_t count = 0;
    // A producer holding the queue leaves its events for the next block (count 0 then).
    mOwner.midiInput().swapEventBuffers(&taken, &count);
    mReadEvents = taken;
    mReadCount = count;
    KT_MidiInput::sortEvents(taken, count);
}

void KT_RenderEntry::dispatchEvents(uint32_t begin, uint32_t end)
{
    KT_MidiEventChain* next = mOwner.mMidiChainNext;
    if (next == nullptr || mReadEvents == nullptr)
        return;
    for (int32_t i = 0; i < mReadCount; ++i) {
        const KT_MidiEvent& event = mReadEvents[i];
        const uint32_t t = event.timestamp;
        if (t >= end)
            break; // sorted: nothing later falls into this sub-block
        if (t >= begin)
            next->processMidiEvent(event.type, event.id, event.field1, event.field2, t - begin);
    }
}

void KT_RenderEntry::requeueEvents(uint32_t total)
{
    if (mReadEvents == nullptr)
        return;
    for (int32_t i = 0; i < mReadCount; ++i) {
        KT_MidiEvent event = mReadEvents[i];
        if (event.timestamp < total)
            continue;
        event.timestamp -= total;
        mOwner.midiInput().pushEvent(event); // a full queue drops it; the timer logs the drop
    }
    mReadCount = 0;
}

// ---- helpers of the paths -------------------------------------------------------------------

float KT_RenderEntry::outputLevelTarget()
{
    auto* mainLoop = dynamic_cast<KT_MainLoopCircuit*>(mOwner.mRoot);
    if (mainLoop == nullptr)
        return 1.f;
    const float level = mainLoop->getOutputLevel() * 0.01f;
    return std::isfinite(level) ? level : 0.f;
}

void KT_RenderEntry::fillRootFrame(KT_ProcessFrame& frame)
{
    frame = KT_ProcessFrame {};
    frame.myData = mOwner.mRoot->getChannelMemory(0);
    frame.myParams = mOwner.mRoot->getSharedMemory();
    frame.module = mOwner.mRoot;
    frame.callback = mOwner.mRoot->getProcessCallback(mOwner.getIORecord());
    frame.passThrough = 2; // the main input's two rows
    frame.built = 1;
    frame.frameFlags = 3;
}

void KT_RenderEntry::silenceOutputs(int32_t frames)
{
    KT_RenderIO* io = mOwner.getIORecord();
    if (io == nullptr || frames <= 0)
        return;
    const int32_t channels = std::clamp(mOwner.numChannels, 2, 16);
    for (int32_t k = 0; k < channels; ++k) {
        if (io->mOutputs[k] != nullptr)
            std::memset(io->mOutputs[k], 0, sizeof(float) * size_t(frames));
    }
}

void KT_RenderEntry::stopStopWatch(int32_t frames)
{
    if (mOwner.mStopWatch == nullptr)
        return;
    mOwner.mStopWatch->measure(1, frames, mOwner.getIORecord()->mSampleRateD);
    if (mOwner.mParaMan != nullptr)
        mOwner.mParaMan->setCpuLoad(float(mOwner.mStopWatch->getLoad()));
}

void KT_RenderEntry::beginRenderMetering(int32_t frames, int32_t channels)
{
    if (mOwner.mStopWatch != nullptr)
        mOwner.mStopWatch->measure(0, frames, mOwner.getIORecord()->mSampleRateD);
    measureLevels(0, channels, frames);
}

void KT_RenderEntry::endRenderMetering(int32_t frames, int32_t channels, uint32_t rendered)
{
    KT_Relaxed::store(mLevelDisplay.midiActivity, mLevelDisplay.midiActivity * 0.97f);
    requeueEvents(rendered);
    measureLevels(1, channels, frames);
    if (mOwner.mParaMan != nullptr)
        mOwner.mParaMan->updateMeters(frames);
}

double KT_RenderEntry::nextBarLine(const KT_RenderIO& io)
{
    const double nextBar = io.mBarStart + io.mQuartersPerBar;
    return io.mQuarter > nextBar ? io.mQuarter + 16.0 : nextBar;
}

void KT_RenderEntry::normalizeLatencyUnit()
{
    if (mBufferedFrames < 0 || mBufferedFrames > kUnit) {
        mBufferedFrames = 0;
        mCarriedFrames = kUnit;
    }
    if (mBufferedFrames + mCarriedFrames != kUnit)
        mCarriedFrames = kUnit - mBufferedFrames;
}

void KT_RenderEntry::renderRootChunk(
    uint32_t begin, uint32_t end, int32_t frames, int32_t unitsAhead)
{
    KT_RenderIO* io = mOwner.getIORecord();
    dispatchEvents(begin, end);
    io->mUnitsAhead = unitsAhead;
    if (mRootFrame.callback != nullptr) {
        int32_t first = 0;
        int32_t count = frames / kUnit;
        mRootFrame.callback(&first, &count, &mRootFrame, io);
    }
    io->mSubBlockCounter += uint64_t(frames / kUnit);
}

void KT_RenderEntry::finishRenderPath(int32_t frames, int32_t sampledCount, bool allLatencyRows)
{
    if (((sampledCount | mOwner.stateExchange().getStateChangeCount()) & 1) != 0)
        cleanUpAfterStateChange(frames, allLatencyRows);
    stopStopWatch(frames);
}

void KT_RenderEntry::cleanUpAfterStateChange(int32_t frames, bool allLatencyRows)
{
    KT_RenderIO* io = mOwner.getIORecord();
    float* out0 = io->mOutputs[0];
    float* out1 = io->mOutputs[1] != nullptr ? io->mOutputs[1] : out0;
    if (out0 != nullptr && frames > 0) {
        std::memset(out0, 0, sizeof(float) * size_t(frames));
        std::memset(out1, 0, sizeof(float) * size_t(frames));
    }
    std::memset(mLatencyRows, 0, sizeof(float) * 64 * (allLatencyRows ? 6 : 4));
    mResetFromRender = true;
    mOwner.reset();
    mResetFromRender = false;
    mOwner.stateExchange().settleStateChangeCount();
}

void KT_RenderEntry::resetRenderBuffers()
{
    std::memset(mLatencyRows, 0, sizeof(mLatencyRows));
    std::memset(mRoutedOut, 0, sizeof(mRoutedOut));
    std::memset(mRoutedIn, 0, sizeof(mRoutedIn));
    KT_RenderIO* io = mOwner.getIORecord();
    if (io != nullptr && io->mOutputRows != nullptr)
        std::memset(io->mOutputRows, 0, sizeof(float) * 128);
    mBufferedFrames = 0;
    mCarriedFrames = kUnit;
    mMultiChannelRenderer.reset(mOwner.numChannels == 1 ? 4 : 0);
    mMultiChannelRenderer.clear();
    // After a reset the gain jumps to the level: there is nothing audible to ramp from.
    mOutputGain = outputLevelTarget();
}

// ---- the render entry -----------------------------------------------------------------------

void KT_RenderEntry::render()
{
    // The whole call, every path, computes with subnormals flushed: the effects' tails and the
    // resamplers would otherwise decay into them while the instrument idles.
    KT_DenormalGuard flush;
    KT_AudioMan::AudioThreadScope audioThread(mOwner);
    mOwner.noteRenderStart();
    KT_RenderIO* io = mOwner.getIORecord();
    if (io == nullptr)
        return;
    const int32_t frames = io->mBlockLength > 0 ? io->mBlockLength : 0;
    if (mOwner.mRoot == nullptr || mOwner.mEngageState != 2) {
        silenceOutputs(frames);
        return;
    }
    // A state load may hold the lock for long: the audio thread never waits for it.
    std::unique_lock<std::recursive_mutex> lock(mOwner.mRenderLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        silenceOutputs(frames);
        mRenderNotices.raise(KT_RenderNotices::kRenderBusy);
        return;
    }
    // Whatever the block sets off logs through the real-time queue, never into the log file.
    KT_RTLog::RealTimeScope realTime;
    mOwner.stateExchange().setRendering(true);
    bool failed = false;
    try {
        if (mOwner.stateExchange().isStateChangeInProgress())
            mRenderNotices.raise(KT_RenderNotices::kRenderInterruptsPreset);
        // Values a host thread set while the last block ran: written before this one.
        mOwner.parameterAccess().applyDeferredChanges();
        if (mOwner.multiChannelMode > 1) {
            renderMultiChannel();
        } else {
            takeEvents();
            if (!mRenderSkip.load()) {
                mOwner.clearResetCount();
                if (mOwner.parameterAccess().isParameterRefreshRequested())
                    mOwner.parameterAccess().refreshModulatedParameters();
                const bool baseLatency
                    = mOwner.services().getOption(1) != 0 || mLatencyEmergency.load() != 0;
                if (!baseLatency && frames % kUnit == 0) {
                    renderBlocks();
                } else {
                    if (!baseLatency) {
                        // The timer switches the buffer on for good; until then this flag
                        // keeps every block on the base-latency path.
                        int32_t none = 0;
                        mLatencyEmergency.compare_exchange_strong(none, frames);
                    }
                    if (mOwner.numChannels > 2)
                        renderRouted();
                    else
                        renderBaseLatency();
                }
            }
        }
    } catch (const char* message) {
        failed = true;
        mRenderNotices.raise(KT_RenderNotices::kRenderFailed, 0.0, message);
    } catch (const std::exception& e) {
        failed = true;
        mRenderNotices.raise(KT_RenderNotices::kRenderFailed, 0.0, e.what());
    } catch (...) {
        failed = true;
        mRenderNotices.raise(KT_RenderNotices::kRenderFailed, 0.0, "unknown exception");
    }
    if (failed) {
        silenceOutputs(frames);
        // The buffers may be half written: start them over, silent.
        std::memset(mLatencyRows, 0, sizeof(mLatencyRows));
        mBufferedFrames = 0;
        mCarriedFrames = kUnit;
        mReadCount = 0;
        if (mOwner.mStopWatch != nullptr && mOwner.mStopWatch->isRunning())
            mOwner.mStopWatch->measure(1, frames, io->mSampleRateD);
    }
    mOwner.stateExchange().setRendering(false);
}

// ---- the stereo base-latency path -----------------------------------------------------------

namespace {

/**
 * The stereo path's steps of the latency walk: the host's main input and side chain into rows
 * 0, 1 and 2, 3 through the carried rows of `mLatencyRows`, and rows 0, 1 out to the host
 * through its owed rows, with the gain stepped once per frame.
 */
struct StereoLatencyPath {
    float* rows;
    /** `mLatencyRows`: 0, 1 owed output; 2, 3 carried input; 4, 5 carried side chain. */
    float (*latency)[64];
    float* out0;
    float* out1;
    bool mono;
    const float* in0;
    const float* in1;
    const float* sc0;
    const float* sc1;
    bool inputOn;
    bool sideOn;
    int32_t inputMode;
    int32_t numAudioRows;
    float g;
    float step;
    float target;

    /** Carried frames first, then fresh host frames; the frames behind them are carried. */
    void stageRows(float* row0, float* row1, float* carry0, float* carry1, const float* src0,
        const float* src1, const KT_LatencySubBlock& s)
    {
        const int32_t p = s.carried;
        const int32_t fresh = s.fresh;
        const int32_t L = s.length;
        std::memcpy(row0, carry0, sizeof(float) * size_t(p));
        std::memcpy(row1, carry1, sizeof(float) * size_t(p));
        std::memcpy(row0 + p, src0, sizeof(float) * size_t(fresh));
        std::memcpy(row1 + p, src1, sizeof(float) * size_t(fresh));
        std::memset(row0 + p + fresh, 0, sizeof(float) * size_t(L - p - fresh));
        std::memset(row1 + p + fresh, 0, sizeof(float) * size_t(L - p - fresh));
        std::memcpy(carry0, src0 + fresh, sizeof(float) * size_t(s.carryNext));
        std::memcpy(carry1, src1 + fresh, sizeof(float) * size_t(s.carryNext));
    }

    void stage(const KT_LatencySubBlock& s)
    {
        // The side chain is staged only together with the main input.
        if (sideOn)
            stageRows(rows + 128, rows + 192, latency[4], latency[5], sc0 + s.hostPos,
                sc1 + s.hostPos, s);
        if (inputOn) {
            stageRows(rows, rows + 64, latency[2], latency[3], in0 + s.hostPos, in1 + s.hostPos, s);
        } else {
            std::memset(rows, 0, sizeof(float) * size_t(s.length));
            std::memset(rows + 64, 0, sizeof(float) * size_t(s.length));
        }
        if (numAudioRows > inputMode)
            std::memset(
                rows + 64 * inputMode, 0, sizeof(float) * 64 * size_t(numAudioRows - inputMode));
    }

    /** What was owed, then fresh frames with the ramp; the rest is owed with the ramp. */
    void deliver(const KT_LatencySubBlock& s)
    {
        const int32_t cleaned = s.length + 64;
        KT_RenderEntry::sanitizeBlock(rows, &cleaned);
        float* lat0 = latency[0];
        float* lat1 = latency[1];
        float* o0 = out0 != nullptr ? out0 + s.delivered : nullptr;
        float* o1 = out0 != nullptr ? out1 + s.delivered : nullptr;
        deliverRows(o0, o1, lat0, lat1, s.owed, mono);
        if (o0 != nullptr) {
            o0 += s.owed;
            o1 += s.owed;
        }
        for (int32_t j = 0; j < s.freshOut; ++j) {
            if (o0 != nullptr) {
                if (mono) {
                    o0[j] = (rows[j] + rows[64 + j]) * g;
                } else {
                    o0[j] = rows[j] * g;
                    o1[j] = rows[64 + j] * g;
                }
            }
            g = stepGain(g, step, target);
        }
        for (int32_t j = 0; j < s.keep; ++j) {
            lat0[j] = rows[s.freshOut + j] * g;
            lat1[j] = rows[64 + s.freshOut + j] * g;
            g = stepGain(g, step, target);
        }
    }

    void holdRest(int32_t hostPos, int32_t at, int32_t room)
    {
        if (sideOn) {
            std::memcpy(latency[4] + at, sc0 + hostPos, sizeof(float) * size_t(room));
            std::memcpy(latency[5] + at, sc1 + hostPos, sizeof(float) * size_t(room));
        }
        if (inputOn) {
            std::memcpy(latency[2] + at, in0 + hostPos, sizeof(float) * size_t(room));
            std::memcpy(latency[3] + at, in1 + hostPos, sizeof(float) * size_t(room));
        } else {
            std::memset(latency[2] + at, 0, sizeof(float) * size_t(room));
            std::memset(latency[3] + at, 0, sizeof(float) * size_t(room));
        }
    }

    void deliverOwed(int32_t delivered, int32_t n, int32_t owed)
    {
        float* lat0 = latency[0];
        float* lat1 = latency[1];
        if (out0 != nullptr)
            deliverRows(out0 + delivered, out1 + delivered, lat0, lat1, n, mono);
        // The rest moves to the front, also when there is no output to copy to.
        std::memmove(lat0, lat0 + n, sizeof(float) * size_t(owed - n));
        std::memmove(lat1, lat1 + n, sizeof(float) * size_t(owed - n));
    }
};

} // namespace

void KT_RenderEntry::renderBaseLatency()
{
    KT_RenderIO* io = mOwner.getIORecord();
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    const int32_t numAudioRows = mOwner.mPluginInfo.numOutputs + mOwner.mNumBuses;
    if (io->mAudioRows == nullptr || numAudioRows < 2) {
        silenceOutputs(N); // nothing to render into
        return;
    }
    int32_t sample = mOwner.stateExchange().getStateChangeCount();
    beginRenderMetering(N, 2);

    fillRootFrame(mRootFrame);
    StereoLatencyPath path {};
    path.rows = io->mAudioRows;
    path.latency = mLatencyRows;
    path.out0 = io->mOutputs[0];
    path.out1 = io->mOutputs[1] != nullptr ? io->mOutputs[1] : path.out0;
    path.mono = path.out1 == path.out0;
    path.in0 = io->mInputs[0];
    path.in1 = io->mInputs[1] != nullptr ? io->mInputs[1] : path.in0;
    path.sc0 = io->mSideChains[0];
    path.sc1 = io->mSideChains[1] != nullptr ? io->mSideChains[1] : path.sc0;
    path.inputOn = path.in0 != nullptr;
    path.sideOn = path.inputOn && path.sc0 != nullptr && numAudioRows >= 4;
    path.inputMode = path.sideOn ? 4 : path.inputOn ? 2 : 0;
    path.numAudioRows = numAudioRows;
    path.target = outputLevelTarget() * (path.mono ? 0.5f : 1.f);
    path.step = N > 0 ? (path.target - mOutputGain) / float(N) : 0.f;
    path.g = mOutputGain;

    const int32_t rendered = walkLatencyBlock(path, N, false, sample);
    mOutputGain = path.g;
    endRenderMetering(N, 2, uint32_t(rendered));
    mOwner.stateExchange().setRendering(false);
    finishRenderPath(N, sample, true);
}

// ---- the timer's side -----------------------------------------------------------------------

void KT_RenderEntry::serviceRenderFromTimer()
{
    int32_t frames = mLatencyEmergency.load();
    if (frames != 0) {
        // The audio thread only raised the flag: the preference, its file and the editor's
        // message are work for this thread.
        mOwner.setPreference("BaseLatencyBuffer16", "YES");
        if (mOwner.services().getOption(1) == 0)
            mOwner.setOption(1, 1); // without the preference the buffer must still stay on
        KT_STD::debugPrint("resetting base latency pref because num samples = %d", int(frames));
        mOwner.services().messageToInterCom("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
        mLatencyEmergency.compare_exchange_strong(frames, 0);
    }

    KT_RenderNotices::Notice notice;
    if (mRenderNotices.take(KT_RenderNotices::kRenderInterruptsPreset, notice))
        KT_STD::debugPrint("ALERT RENDER INTERRUPTS PRESET");
    if (mRenderNotices.take(KT_RenderNotices::kSlowTempo, notice))
        KT_STD::debugPrint("bpm < 10.0 - %f", notice.value);
    if (mRenderNotices.take(KT_RenderNotices::kRenderFailed, notice, true))
        KT_STD::debugPrint("ALERT! render failed, the block was silenced: %s", notice.text);
    if (mRenderNotices.take(KT_RenderNotices::kRenderBusy, notice))
        KT_STD::debugPrint(
            "render: the instance was busy, %d blocks were silenced", int(notice.count));
    if (mRenderNotices.take(KT_RenderNotices::kBlockNotMultiple, notice)) {
        const int32_t n = int32_t(notice.value);
        KT_STD::debugPrint("ALERT! BUFFERSIZE %d mod 16 = %d, but not zero", int(n), int(n % 16));
        KT_STD::debugPrint("Turning it into %d frames", int(n & ~15));
    }
    if (mRenderNotices.take(KT_RenderNotices::kIncompleteChunk, notice))
        KT_STD::debugPrint("ALERT! - Rendering incomplete chunk");
    if (mRenderNotices.take(KT_RenderNotices::kChunkTooShort, notice)) {
        const int32_t n = int32_t(notice.value);
        const int32_t c = int32_t(notice.value2);
        KT_STD::debugPrint("not rendering %d + %d = %d samples", int(n), int(c), int(n + c));
    }
    if (mRenderNotices.take(KT_RenderNotices::kBypassLatencyClamped, notice))
        KT_STD::debugPrint(
            "ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)", int(notice.value), 4095);
}
