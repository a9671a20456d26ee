// The render entry: the choice of the render path, the events of a block, the stereo
// base-latency path with its sub-block loop, the sample sanitizers, and the timer's side of the
// render (latency emergency, deferred log lines).
//
// The base-latency path keeps 16 frames between the host and the engine: `mBufferedFrames`
// rendered output frames owed to the host and `mCarriedFrames` host input frames not yet
// rendered, 16 together at every block boundary. Any host block length works: sub-blocks are
// rounded up to whole 16-frame units and what the host has no room for waits in the buffer.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/AudioMan/KT_StopWatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

constexpr int32_t kUnit = 16;
constexpr int32_t kMaxSubBlock = 64;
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

// ---- sanitizers -----------------------------------------------------------------------------

void KT_AudioMan::sanitizeBlock(float* samples, const int32_t* count)
{
    if (samples == nullptr || count == nullptr)
        return;
    cleanSamples(samples, *count);
}

void KT_AudioMan::sanitizeSamples(float* samples, int32_t groups)
{
    if (samples == nullptr || groups <= 0)
        return;
    cleanSamples(samples, groups * 4);
}

// ---- events ---------------------------------------------------------------------------------

void KT_AudioMan::takeEvents()
{
    KT_MidiEvent* taken = nullptr;
    int32_t count = 0;
    // A producer holding the queue leaves its events for the next block (count 0 then).
    swapEventBuffers(&taken, &count);
    mReadEvents = taken;
    mReadCount = count;
    sortEvents(taken, count);
}

void KT_AudioMan::dispatchEvents(uint32_t begin, uint32_t end)
{
    KT_MidiEventChain* next = mMidiChainNext;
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

void KT_AudioMan::requeueEvents(uint32_t total)
{
    if (mReadEvents == nullptr)
        return;
    for (int32_t i = 0; i < mReadCount; ++i) {
        KT_MidiEvent event = mReadEvents[i];
        if (event.timestamp < total)
            continue;
        event.timestamp -= total;
        pushEvent(event); // a full queue drops it; the timer logs the drop
    }
    mReadCount = 0;
}

// ---- helpers of the paths -------------------------------------------------------------------

float KT_AudioMan::outputLevelTarget()
{
    auto* mainLoop = dynamic_cast<KT_MainLoopCircuit*>(mRoot);
    if (mainLoop == nullptr)
        return 1.f;
    const float level = mainLoop->getOutputLevel() * 0.01f;
    return std::isfinite(level) ? level : 0.f;
}

void KT_AudioMan::fillRootFrame(KT_ProcessFrame& frame)
{
    frame = KT_ProcessFrame {};
    frame.myData = mRoot->getChannelMemory(0);
    frame.myParams = mRoot->getSharedMemory();
    frame.module = mRoot;
    frame.callback = mRoot->getProcessCallback(mIORecord);
    frame.passThrough = 2; // the main input's two rows
    frame.built = 1;
    frame.frameFlags = 3;
}

void KT_AudioMan::silenceOutputs(int32_t frames)
{
    KT_RenderIO* io = mIORecord;
    if (io == nullptr || frames <= 0)
        return;
    const int32_t channels = std::clamp(numChannels, 2, 16);
    for (int32_t k = 0; k < channels; ++k) {
        if (io->mOutputs[k] != nullptr)
            std::memset(io->mOutputs[k], 0, sizeof(float) * size_t(frames));
    }
}

void KT_AudioMan::stopStopWatch(int32_t frames)
{
    if (mStopWatch == nullptr)
        return;
    mStopWatch->measure(1, frames, mIORecord->mSampleRateD);
    if (mParaMan != nullptr)
        mParaMan->setCpuLoad(float(mStopWatch->getLoad()));
}

void KT_AudioMan::beginRenderMetering(int32_t frames, int32_t channels)
{
    if (mStopWatch != nullptr)
        mStopWatch->measure(0, frames, mIORecord->mSampleRateD);
    measureLevels(0, channels, frames);
}

void KT_AudioMan::endRenderMetering(int32_t frames, int32_t channels, uint32_t rendered)
{
    mLevelDisplay.midiActivity *= 0.97f;
    requeueEvents(rendered);
    measureLevels(1, channels, frames);
    if (mParaMan != nullptr)
        mParaMan->updateMeters(frames);
}

double KT_AudioMan::nextBarLine(const KT_RenderIO& io)
{
    const double nextBar = io.mBarStart + io.mQuartersPerBar;
    return io.mQuarter > nextBar ? io.mQuarter + 16.0 : nextBar;
}

void KT_AudioMan::normalizeLatencyUnit()
{
    if (mBufferedFrames < 0 || mBufferedFrames > kUnit) {
        mBufferedFrames = 0;
        mCarriedFrames = kUnit;
    }
    if (mBufferedFrames + mCarriedFrames != kUnit)
        mCarriedFrames = kUnit - mBufferedFrames;
}

void KT_AudioMan::renderRootChunk(uint32_t begin, uint32_t end, int32_t frames, int32_t unitsAhead)
{
    KT_RenderIO* io = mIORecord;
    dispatchEvents(begin, end);
    io->mUnitsAhead = unitsAhead;
    if (mRootFrame.callback != nullptr) {
        int32_t first = 0;
        int32_t count = frames / kUnit;
        mRootFrame.callback(&first, &count, &mRootFrame, io);
    }
    io->mSubBlockCounter += uint64_t(frames / kUnit);
}

void KT_AudioMan::finishRenderPath(int32_t frames, int32_t sampledCount, bool allLatencyRows)
{
    if (((sampledCount | mStateChangeCount.load()) & 1) != 0)
        cleanUpAfterStateChange(frames, allLatencyRows);
    stopStopWatch(frames);
}

void KT_AudioMan::cleanUpAfterStateChange(int32_t frames, bool allLatencyRows)
{
    KT_RenderIO* io = mIORecord;
    float* out0 = io->mOutputs[0];
    float* out1 = io->mOutputs[1] != nullptr ? io->mOutputs[1] : out0;
    if (out0 != nullptr && frames > 0) {
        std::memset(out0, 0, sizeof(float) * size_t(frames));
        std::memset(out1, 0, sizeof(float) * size_t(frames));
    }
    std::memset(mLatencyRows, 0, sizeof(float) * 64 * (allLatencyRows ? 6 : 4));
    mResetFromRender = true;
    reset();
    mResetFromRender = false;
    int32_t count = mStateChangeCount.load();
    if ((count & 1) == 0)
        mStateChangeCount.compare_exchange_strong(count, 0);
}

void KT_AudioMan::resetRenderBuffers()
{
    std::memset(mLatencyRows, 0, sizeof(mLatencyRows));
    std::memset(mRoutedOut, 0, sizeof(mRoutedOut));
    std::memset(mRoutedIn, 0, sizeof(mRoutedIn));
    if (mIORecord != nullptr && mIORecord->mOutputRows != nullptr)
        std::memset(mIORecord->mOutputRows, 0, sizeof(float) * 128);
    mBufferedFrames = 0;
    mCarriedFrames = kUnit;
    mMultiChannelRenderer.reset(numChannels == 1 ? 4 : 0);
    mMultiChannelRenderer.clear();
    // After a reset the gain jumps to the level: there is nothing audible to ramp from.
    mOutputGain = outputLevelTarget();
}

// ---- the render entry -----------------------------------------------------------------------

void KT_AudioMan::render()
{
    KT_RenderIO* io = mIORecord;
    if (io == nullptr)
        return;
    const int32_t frames = io->mBlockLength > 0 ? io->mBlockLength : 0;
    if (mRoot == nullptr || mEngageState != 2) {
        silenceOutputs(frames);
        return;
    }
    // A state load may hold the lock for long: the audio thread never waits for it.
    std::unique_lock<std::recursive_mutex> lock(mRenderLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        silenceOutputs(frames);
        mRenderNotices.raise(KT_RenderNotices::kRenderBusy);
        return;
    }
    setRendering(true);
    bool failed = false;
    try {
        if (isStateChangeInProgress())
            mRenderNotices.raise(KT_RenderNotices::kRenderInterruptsPreset);
        if (multiChannelMode > 1) {
            renderMultiChannel();
        } else {
            takeEvents();
            if (!mRenderSkip.load()) {
                resetCount = 0;
                if (isParameterRefreshRequested())
                    refreshModulatedParameters();
                const bool baseLatency = getOption(1) != 0 || mLatencyEmergency.load() != 0;
                if (!baseLatency && frames % kUnit == 0) {
                    renderBlocks();
                } else {
                    if (!baseLatency) {
                        // The timer switches the buffer on for good; until then this flag
                        // keeps every block on the base-latency path.
                        int32_t none = 0;
                        mLatencyEmergency.compare_exchange_strong(none, frames);
                    }
                    if (numChannels > 2)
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
        if (mStopWatch != nullptr && mStopWatch->isRunning())
            mStopWatch->measure(1, frames, io->mSampleRateD);
    }
    setRendering(false);
}

// ---- the stereo base-latency path -----------------------------------------------------------

void KT_AudioMan::renderBaseLatency()
{
    KT_RenderIO* io = mIORecord;
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    const int32_t numAudioRows = mPluginInfo.numOutputs + mNumBuses;
    if (io->mAudioRows == nullptr || numAudioRows < 2) {
        silenceOutputs(N); // nothing to render into
        return;
    }
    int32_t sample = mStateChangeCount.load();
    beginRenderMetering(N, 2);

    fillRootFrame(mRootFrame);
    float* out0 = io->mOutputs[0];
    float* out1 = io->mOutputs[1] != nullptr ? io->mOutputs[1] : out0;
    const bool mono = out1 == out0;
    const float* in0 = io->mInputs[0];
    const float* in1 = io->mInputs[1] != nullptr ? io->mInputs[1] : in0;
    const float* sc0 = io->mSideChains[0];
    const float* sc1 = io->mSideChains[1] != nullptr ? io->mSideChains[1] : sc0;
    const bool inputOn = in0 != nullptr;
    // The side chain is staged only together with the main input.
    const bool sideOn = inputOn && sc0 != nullptr && numAudioRows >= 4;
    const int32_t inputMode = sideOn ? 4 : inputOn ? 2 : 0;

    const float target = outputLevelTarget() * (mono ? 0.5f : 1.f);
    const float step = N > 0 ? (target - mOutputGain) / float(N) : 0.f;
    float g = mOutputGain;

    double nextBar = nextBarLine(*io);

    normalizeLatencyUnit();

    float* lat0 = mLatencyRows[0];
    float* lat1 = mLatencyRows[1];
    int32_t a = mBufferedFrames;
    int32_t C = N - a;
    int32_t toDeliver = N;
    int32_t hostLeft = N;
    int32_t start = 0;
    float* rows = io->mAudioRows;

    if (C <= 0) {
        C = 0;
        mBufferedFrames -= std::min(N, mBufferedFrames);
    }
    while (C > 0) {
        sample |= mStateChangeCount.load();
        const int32_t L = C >= kMaxSubBlock ? kMaxSubBlock : (C + kUnit - 1) / kUnit * kUnit;
        C -= L;
        const int32_t end = start + L;
        const TransportStep transport = transportStep(L, nextBar, true, false);

        // Input staging: carried frames first, then fresh host frames.
        const int32_t p = mCarriedFrames;
        if (sideOn) {
            const int32_t fresh = std::min(L - p, hostLeft);
            std::memcpy(rows + 128, mLatencyRows[4], sizeof(float) * size_t(p));
            std::memcpy(rows + 192, mLatencyRows[5], sizeof(float) * size_t(p));
            std::memcpy(rows + 128 + p, sc0, sizeof(float) * size_t(fresh));
            std::memcpy(rows + 192 + p, sc1, sizeof(float) * size_t(fresh));
            std::memset(rows + 128 + p + fresh, 0, sizeof(float) * size_t(L - p - fresh));
            std::memset(rows + 192 + p + fresh, 0, sizeof(float) * size_t(L - p - fresh));
            sc0 += fresh;
            sc1 += fresh;
            const int32_t rest = hostLeft - fresh;
            const int32_t q = std::clamp(rest <= kUnit ? rest : p, 0, kUnit);
            std::memcpy(mLatencyRows[4], sc0, sizeof(float) * size_t(q));
            std::memcpy(mLatencyRows[5], sc1, sizeof(float) * size_t(q));
            sc0 += q;
            sc1 += q;
        }
        if (inputOn) {
            const int32_t fresh = std::min(L - p, hostLeft);
            std::memcpy(rows, mLatencyRows[2], sizeof(float) * size_t(p));
            std::memcpy(rows + 64, mLatencyRows[3], sizeof(float) * size_t(p));
            std::memcpy(rows + p, in0, sizeof(float) * size_t(fresh));
            std::memcpy(rows + 64 + p, in1, sizeof(float) * size_t(fresh));
            std::memset(rows + p + fresh, 0, sizeof(float) * size_t(L - p - fresh));
            std::memset(rows + 64 + p + fresh, 0, sizeof(float) * size_t(L - p - fresh));
            in0 += fresh;
            in1 += fresh;
            hostLeft -= fresh;
            if (hostLeft <= kUnit)
                mCarriedFrames = hostLeft;
            std::memcpy(mLatencyRows[2], in0, sizeof(float) * size_t(mCarriedFrames));
            std::memcpy(mLatencyRows[3], in1, sizeof(float) * size_t(mCarriedFrames));
            in0 += mCarriedFrames;
            in1 += mCarriedFrames;
            hostLeft -= mCarriedFrames;
        } else {
            std::memset(rows, 0, sizeof(float) * size_t(L));
            std::memset(rows + 64, 0, sizeof(float) * size_t(L));
            const int32_t r = std::max(0, hostLeft + p - L);
            if (r <= kUnit)
                mCarriedFrames = r;
            hostLeft = r - mCarriedFrames;
        }
        if (numAudioRows > inputMode)
            std::memset(
                rows + 64 * inputMode, 0, sizeof(float) * 64 * size_t(numAudioRows - inputMode));

        renderRootChunk(uint32_t(start), uint32_t(end), L, C > 0 ? C / kUnit : 0);
        const int32_t cleaned = L + 64;
        sanitizeBlock(rows, &cleaned);

        // Output: what was owed, then fresh frames with the ramp; the rest waits.
        deliverRows(out0, out1, lat0, lat1, a, mono);
        if (out0 != nullptr) {
            out0 += a;
            out1 += a;
        }
        toDeliver -= a;
        int32_t fresh = L - a;
        if (toDeliver < fresh) {
            fresh = toDeliver;
            a = L - toDeliver;
        }
        for (int32_t j = 0; j < fresh; ++j) {
            if (out0 != nullptr) {
                if (mono) {
                    out0[j] = (rows[j] + rows[64 + j]) * g;
                } else {
                    out0[j] = rows[j] * g;
                    out1[j] = rows[64 + j] * g;
                }
            }
            g = stepGain(g, step, target);
        }
        if (out0 != nullptr) {
            out0 += fresh;
            out1 += fresh;
        }
        toDeliver -= fresh;
        for (int32_t j = 0; j < a; ++j) {
            lat0[j] = rows[fresh + j] * g;
            lat1[j] = rows[64 + fresh + j] * g;
            g = stepGain(g, step, target);
        }
        advanceTransport(transport);
        start = end;
    }

    // Host input the sub-blocks did not take waits for the next block.
    if (hostLeft > 0) {
        const int32_t room = std::max(0, std::min(hostLeft, 64 - mCarriedFrames));
        if (sideOn) {
            std::memcpy(mLatencyRows[4] + mCarriedFrames, sc0, sizeof(float) * size_t(room));
            std::memcpy(mLatencyRows[5] + mCarriedFrames, sc1, sizeof(float) * size_t(room));
        }
        if (inputOn) {
            std::memcpy(mLatencyRows[2] + mCarriedFrames, in0, sizeof(float) * size_t(room));
            std::memcpy(mLatencyRows[3] + mCarriedFrames, in1, sizeof(float) * size_t(room));
        } else {
            std::memset(mLatencyRows[2] + mCarriedFrames, 0, sizeof(float) * size_t(room));
            std::memset(mLatencyRows[3] + mCarriedFrames, 0, sizeof(float) * size_t(room));
        }
        mCarriedFrames += hostLeft;
    }
    if (toDeliver > 0) {
        const int32_t n = std::min(toDeliver, a);
        deliverRows(out0, out1, lat0, lat1, n, mono);
        // The rest moves to the front, also when there is no output to copy to.
        std::memmove(lat0, lat0 + n, sizeof(float) * size_t(a - n));
        std::memmove(lat1, lat1 + n, sizeof(float) * size_t(a - n));
    }
    mCarriedFrames = std::clamp(mCarriedFrames, 0, kUnit);
    mBufferedFrames = kUnit - mCarriedFrames;
    mOutputGain = g;
    endRenderMetering(N, 2, uint32_t(start));
    setRendering(false);
    finishRenderPath(N, sample, true);
}

// ---- the timer's side -----------------------------------------------------------------------

void KT_AudioMan::serviceRenderFromTimer()
{
    int32_t frames = mLatencyEmergency.load();
    if (frames != 0) {
        // The audio thread only raised the flag: the preference, its file and the editor's
        // message are work for this thread.
        setPreference("BaseLatencyBuffer16", "YES");
        if (getOption(1) == 0)
            setOption(1, 1); // without the preference the buffer must still stay on
        KT_STD::debugPrint("resetting base latency pref because num samples = %d", int(frames));
        messageToInterCom("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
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
