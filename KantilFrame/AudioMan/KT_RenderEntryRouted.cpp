// The render paths beside the stereo base-latency path: the channel map, the block path for
// hosts whose blocks are whole 16-frame units (no added latency), the routed base-latency path
// for more than two channels, and the multi-channel path.

#include "KantilFrame/AudioMan/KT_RenderEntry.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntryLatencyWalk.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kUnit = KT_LatencyWalk::kUnit;
constexpr int32_t kMaxSubBlock = KT_LatencyWalk::kMaxSubBlock;

/** Start gain plus one step per frame, never past the target. */
inline float rampedGain(float g, float step, int32_t frames, float target)
{
    const float value = g + float(frames) * step;
    if ((step > 0.f && value > target) || (step < 0.f && value < target))
        return target;
    return value;
}

} // namespace

// ---- channel map ----------------------------------------------------------------------------

void KT_RenderEntry::buildChannelMap()
{
    KT_RenderIO* io = mOwner.getIORecord();
    int32_t ni = 0;
    int32_t no = 0;
    for (int32_t k = 0; k < 16; ++k) {
        inputMap[k] = io->mInputs[k] != nullptr ? k : -1;
        outputMap[k] = io->mOutputs[k] != nullptr ? k : -1;
        channelFlags[k] = 0;
        ni += inputMap[k] >= 0 ? 1 : 0;
        no += outputMap[k] >= 0 ? 1 : 0;
    }
    std::fill(std::begin(mSpeakerPositions), std::end(mSpeakerPositions), 0.f);
    if (no == 1) {
        for (int32_t k = 1; k < 16; ++k) {
            if (inputMap[k] >= 0)
                inputMap[k] = 0;
            if (outputMap[k] >= 0)
                outputMap[k] = 0;
        }
        mLayoutCode = 7.f;
    } else if (no == 2) {
        mSpeakerPositions[0] = -1.f;
        mSpeakerPositions[1] = 1.f;
        for (int32_t k = 2; k < 16; ++k) {
            inputMap[k] = -1;
            outputMap[k] = -1;
            channelFlags[k] = 1;
        }
        mLayoutCode = 3.f;
    } else {
        mSpeakerPositions[0] = -1.f;
        mSpeakerPositions[1] = 1.f;
        int32_t at = (ni % 2) != 0 ? 3 : 4;
        for (int32_t k = 4; k < 16 && at < 16; ++k, ++at)
            mSpeakerPositions[at] = (k % 2) == 0 ? -float(k / 2) : float(k / 2);
        mLayoutCode = float(ni % 2);
    }
    io->mChannelTable = mSpeakerPositions;
}

// ---- block path -----------------------------------------------------------------------------

void KT_RenderEntry::renderBlocks()
{
    KT_RenderIO* io = mOwner.getIORecord();
    const int32_t hostFrames = io->mBlockLength > 0 ? io->mBlockLength : 0;
    int32_t N = hostFrames;
    if (N % kUnit != 0) {
        mRenderNotices.raise(KT_RenderNotices::kBlockNotMultiple, double(N));
        N &= ~(kUnit - 1);
        io->mBlockLength = N;
    }
    const int32_t numAudioRows = mOwner.mPluginInfo.numOutputs + mOwner.mNumBuses;
    const int32_t channels = std::clamp(mOwner.numChannels, 0, 16);
    int32_t sample = mOwner.stateExchange().getStateChangeCount();
    beginRenderMetering(N, channels);

    buildChannelMap();
    fillRootFrame(mRootFrame);
    const float target = outputLevelTarget();
    const float step = N > 0 ? (target - mOutputGain) / float(N) : 0.f;
    float g = mOutputGain;
    double nextBar = nextBarLine(*io);

    float* rows = io->mAudioRows;
    for (int32_t o = 0; o < N && rows != nullptr;) {
        sample |= mOwner.stateExchange().getStateChangeCount();
        const int32_t L = std::min(kMaxSubBlock, N - o);
        const TransportStep transport = transportStep(L, nextBar, false, false);

        // Every row starts empty; then the mapped inputs and their side chains fill theirs.
        std::memset(rows, 0, sizeof(float) * 64 * size_t(std::max(numAudioRows, 0)));
        int32_t inputRows = 0;
        for (int32_t k = 0; k < channels && k < numAudioRows; ++k) {
            const int32_t i = inputMap[k];
            if (i < 0 || io->mInputs[i] == nullptr)
                continue;
            std::memcpy(rows + 64 * k, io->mInputs[i] + o, sizeof(float) * size_t(L));
            inputRows = std::max(inputRows, k + 1);
            const int32_t sideRow = channels + k;
            if (io->mSideChains[i] != nullptr && sideRow < numAudioRows) {
                std::memcpy(rows + 64 * sideRow, io->mSideChains[i] + o, sizeof(float) * size_t(L));
                inputRows = std::max(inputRows, sideRow + 1);
            }
        }
        mRootFrame.passThrough = uint8_t((inputRows + 1) & ~1);

        if (L % kUnit != 0)
            mRenderNotices.raise(KT_RenderNotices::kIncompleteChunk);
        renderRootChunk(uint32_t(o), uint32_t(o + L), L, (N - o - L) / kUnit);

        bool wrote = false;
        for (int32_t k = 0; k < channels; ++k) {
            const int32_t r = outputMap[k];
            if (r < 0 || r >= numAudioRows)
                continue;
            float* row = rows + 64 * r;
            sanitizeSamples(row, L / 4);
            float* out = io->mOutputs[k];
            if (out == nullptr)
                continue;
            for (int32_t j = 0; j < L; ++j)
                out[o + j] = row[j] * rampedGain(g, step, j + 1, target);
            wrote = true;
        }
        if (wrote)
            g = rampedGain(g, step, L, target);
        advanceTransport(transport);
        o += L;
    }
    // A block that is not a multiple of 16 frames: its tail is silent rather than stale.
    if (hostFrames > N) {
        for (int32_t k = 0; k < channels; ++k) {
            if (io->mOutputs[k] != nullptr)
                std::memset(io->mOutputs[k] + N, 0, sizeof(float) * size_t(hostFrames - N));
        }
    }
    mOutputGain = g;
    endRenderMetering(N, 2, uint32_t(N));
    finishRenderPath(N, sample, false);
}

// ---- routed base-latency path ---------------------------------------------------------------

namespace {

/**
 * The routed path's steps of the latency walk: each mapped host input (and its side chain,
 * into row channels + k) through its carried row of `mRoutedIn`, and each mapped output row to
 * its host channel through its owed row of `mRoutedOut`, with the gain ramped from the block's
 * start.
 */
struct RoutedLatencyPath {
    KT_RenderIO* io;
    float* rows;
    const int32_t* inputMap;
    const int32_t* outputMap;
    /** Carried input per channel (0..15), then per side chain (16..31). */
    float (*routedIn)[64];
    /** Owed output per channel. */
    float (*routedOut)[64];
    KT_ProcessFrame* rootFrame;
    int32_t channels;
    int32_t numAudioRows;
    float g;
    float step;
    float target;

    /** The host input feeding channel k's row. */
    const float* inputOf(int32_t k) const
    {
        const int32_t i = inputMap[k];
        return i >= 0 ? io->mInputs[i] : nullptr;
    }
    /** The side chain feeding row channels + k. */
    const float* sideOf(int32_t k) const
    {
        const int32_t i = inputMap[k];
        return i >= 0 && io->mInputs[i] != nullptr ? io->mSideChains[i] : nullptr;
    }

    void stage(const KT_LatencySubBlock& s)
    {
        std::memset(rows, 0, sizeof(float) * 64 * size_t(std::max(numAudioRows, 0)));
        const int32_t p = s.carried;
        const int32_t fresh = s.fresh;
        const int32_t hostPos = s.hostPos;
        int32_t inputRows = 0;
        for (int32_t k = 0; k < channels && k < numAudioRows; ++k) {
            const float* input = inputOf(k);
            if (input == nullptr)
                continue;
            std::memcpy(rows + 64 * k, routedIn[k], sizeof(float) * size_t(p));
            std::memcpy(rows + 64 * k + p, input + hostPos, sizeof(float) * size_t(fresh));
            inputRows = std::max(inputRows, k + 1);
            const float* side = sideOf(k);
            const int32_t sideRow = channels + k;
            if (side != nullptr && sideRow < numAudioRows) {
                std::memcpy(rows + 64 * sideRow, routedIn[16 + k], sizeof(float) * size_t(p));
                std::memcpy(rows + 64 * sideRow + p, side + hostPos, sizeof(float) * size_t(fresh));
                inputRows = std::max(inputRows, sideRow + 1);
            }
        }
        for (int32_t k = 0; k < channels; ++k) {
            const float* input = inputOf(k);
            const float* side = sideOf(k);
            const size_t bytes = sizeof(float) * size_t(s.carryNext);
            if (input != nullptr)
                std::memcpy(routedIn[k], input + hostPos + fresh, bytes);
            if (side != nullptr)
                std::memcpy(routedIn[16 + k], side + hostPos + fresh, bytes);
        }
        rootFrame->passThrough = uint8_t((inputRows + 1) & ~1);
    }

    void deliver(const KT_LatencySubBlock& s)
    {
        const int32_t a = s.owed;
        for (int32_t k = 0; k < channels; ++k) {
            const int32_t r = outputMap[k];
            float* out = io->mOutputs[k];
            float* held = routedOut[k];
            const float* row = r >= 0 && r < numAudioRows ? rows + 64 * r : nullptr;
            if (row != nullptr)
                KT_RenderEntry::sanitizeSamples(rows + 64 * r, s.length / 4);
            if (out != nullptr) {
                std::memcpy(out + s.delivered, held, sizeof(float) * size_t(a));
                for (int32_t j = 0; j < s.freshOut; ++j)
                    out[s.delivered + a + j]
                        = row != nullptr ? row[j] * rampedGain(g, step, j + 1, target) : 0.f;
            }
            for (int32_t j = 0; j < s.keep; ++j)
                held[j] = row != nullptr
                    ? row[s.freshOut + j] * rampedGain(g, step, s.freshOut + j + 1, target)
                    : 0.f;
        }
        g = rampedGain(g, step, s.length, target);
    }

    void holdRest(int32_t hostPos, int32_t at, int32_t room)
    {
        for (int32_t k = 0; k < channels; ++k) {
            const float* input = inputOf(k);
            const float* side = sideOf(k);
            if (input != nullptr)
                std::memcpy(routedIn[k] + at, input + hostPos, sizeof(float) * size_t(room));
            if (side != nullptr)
                std::memcpy(routedIn[16 + k] + at, side + hostPos, sizeof(float) * size_t(room));
        }
    }

    void deliverOwed(int32_t delivered, int32_t n, int32_t owed)
    {
        for (int32_t k = 0; k < channels; ++k) {
            float* held = routedOut[k];
            if (io->mOutputs[k] != nullptr)
                std::memcpy(io->mOutputs[k] + delivered, held, sizeof(float) * size_t(n));
            std::memmove(held, held + n, sizeof(float) * size_t(owed - n));
        }
    }
};

} // namespace

void KT_RenderEntry::renderRouted()
{
    KT_RenderIO* io = mOwner.getIORecord();
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    const int32_t channels = std::clamp(mOwner.numChannels, 0, 16);
    int32_t sample = mOwner.stateExchange().getStateChangeCount();
    mOwner.clearResetCount();
    if (mOwner.parameterAccess().isParameterRefreshRequested())
        mOwner.parameterAccess().refreshModulatedParameters();
    beginRenderMetering(N, channels);

    buildChannelMap();
    fillRootFrame(mRootFrame);
    RoutedLatencyPath path {};
    path.io = io;
    path.rows = io->mAudioRows;
    path.inputMap = inputMap;
    path.outputMap = outputMap;
    path.routedIn = mRoutedIn;
    path.routedOut = mRoutedOut;
    path.rootFrame = &mRootFrame;
    path.channels = channels;
    path.numAudioRows = mOwner.mPluginInfo.numOutputs + mOwner.mNumBuses;
    path.target = outputLevelTarget();
    path.step = N > 0 ? (path.target - mOutputGain) / float(N) : 0.f;
    path.g = mOutputGain;

    const int32_t rendered = walkLatencyBlock(path, N, true, sample);
    mOutputGain = path.g;
    endRenderMetering(N, channels, uint32_t(rendered));
    finishRenderPath(N, sample, false);
}

// ---- multi-channel path ---------------------------------------------------------------------

void KT_RenderEntry::renderMultiChannel()
{
    KT_RenderIO* io = mOwner.getIORecord();
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    takeEvents();
    if (mRenderSkip.load())
        return;
    mOwner.clearResetCount();
    if (mOwner.parameterAccess().isParameterRefreshRequested())
        mOwner.parameterAccess().refreshModulatedParameters();
    beginRenderMetering(N, 2);

    KT_MultiChannelRenderer& renderer = mMultiChannelRenderer;
    fillRootFrame(renderer.frame);
    renderer.numAudioRows = mOwner.mPluginInfo.numOutputs + mOwner.mNumBuses;
    renderer.gainTarget = outputLevelTarget();
    renderer.notices = &mRenderNotices;
    const int32_t total = renderer.render(this, io);
    endRenderMetering(N, 2, uint32_t(total));
    mOwner.stateExchange().setRendering(false);
    stopStopWatch(N);
}
