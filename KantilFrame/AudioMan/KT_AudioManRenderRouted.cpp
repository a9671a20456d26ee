// The render paths beside the stereo base-latency path: the channel map, the block path for
// hosts whose blocks are whole 16-frame units (no added latency), the routed base-latency path
// for more than two channels, and the multi-channel path.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/AudioMan/KT_StopWatch.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kUnit = 16;
constexpr int32_t kMaxSubBlock = 64;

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

void KT_AudioMan::buildChannelMap()
{
    KT_RenderIO* io = mIORecord;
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

void KT_AudioMan::renderBlocks()
{
    KT_RenderIO* io = mIORecord;
    const int32_t hostFrames = io->mBlockLength > 0 ? io->mBlockLength : 0;
    int32_t N = hostFrames;
    if (N % kUnit != 0) {
        mRenderNotices.raise(KT_RenderNotices::kBlockNotMultiple, double(N));
        N &= ~(kUnit - 1);
        io->mBlockLength = N;
    }
    const int32_t numAudioRows = mPluginInfo.numOutputs + mNumBuses;
    const int32_t channels = std::clamp(numChannels, 0, 16);
    int32_t sample = mStateChangeCount.load();
    beginRenderMetering(N, channels);

    buildChannelMap();
    fillRootFrame(mRootFrame);
    const float target = outputLevelTarget();
    const float step = N > 0 ? (target - mOutputGain) / float(N) : 0.f;
    float g = mOutputGain;
    double nextBar = nextBarLine(*io);

    float* rows = io->mAudioRows;
    for (int32_t o = 0; o < N && rows != nullptr;) {
        sample |= mStateChangeCount.load();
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

void KT_AudioMan::renderRouted()
{
    KT_RenderIO* io = mIORecord;
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    const int32_t numAudioRows = mPluginInfo.numOutputs + mNumBuses;
    const int32_t channels = std::clamp(numChannels, 0, 16);
    int32_t sample = mStateChangeCount.load();
    resetCount = 0;
    if (isParameterRefreshRequested())
        refreshModulatedParameters();
    beginRenderMetering(N, channels);

    buildChannelMap();
    fillRootFrame(mRootFrame);
    const float target = outputLevelTarget();
    const float step = N > 0 ? (target - mOutputGain) / float(N) : 0.f;
    float g = mOutputGain;
    double nextBar = nextBarLine(*io);

    normalizeLatencyUnit();

    // Per channel: the host input feeding its row, the side chain feeding row channels + k.
    auto inputOf = [&](int32_t k) -> const float* {
        const int32_t i = inputMap[k];
        return i >= 0 ? io->mInputs[i] : nullptr;
    };
    auto sideOf = [&](int32_t k) -> const float* {
        const int32_t i = inputMap[k];
        return i >= 0 && io->mInputs[i] != nullptr ? io->mSideChains[i] : nullptr;
    };

    int32_t a = mBufferedFrames;
    int32_t C = N - a;
    int32_t toDeliver = N;
    int32_t hostLeft = N;
    int32_t hostPos = 0; // host frames consumed so far
    int32_t delivered = 0; // host output frames written so far
    int32_t start = 0;
    float* rows = io->mAudioRows;
    if (C <= 0 || rows == nullptr)
        C = 0;
    while (C > 0) {
        sample |= mStateChangeCount.load();
        const int32_t L = C >= kMaxSubBlock ? kMaxSubBlock : (C + kUnit - 1) / kUnit * kUnit;
        C -= L;
        const int32_t end = start + L;
        const TransportStep transport = transportStep(L, nextBar, false, true);

        std::memset(rows, 0, sizeof(float) * 64 * size_t(std::max(numAudioRows, 0)));
        const int32_t p = mCarriedFrames;
        const int32_t fresh = std::min(L - p, hostLeft);
        int32_t inputRows = 0;
        for (int32_t k = 0; k < channels && k < numAudioRows; ++k) {
            const float* input = inputOf(k);
            if (input == nullptr)
                continue;
            std::memcpy(rows + 64 * k, mRoutedIn[k], sizeof(float) * size_t(p));
            std::memcpy(rows + 64 * k + p, input + hostPos, sizeof(float) * size_t(fresh));
            inputRows = std::max(inputRows, k + 1);
            const float* side = sideOf(k);
            const int32_t sideRow = channels + k;
            if (side != nullptr && sideRow < numAudioRows) {
                std::memcpy(rows + 64 * sideRow, mRoutedIn[16 + k], sizeof(float) * size_t(p));
                std::memcpy(rows + 64 * sideRow + p, side + hostPos, sizeof(float) * size_t(fresh));
                inputRows = std::max(inputRows, sideRow + 1);
            }
        }
        hostPos += fresh;
        hostLeft -= fresh;
        if (hostLeft <= kUnit)
            mCarriedFrames = hostLeft;
        for (int32_t k = 0; k < channels; ++k) {
            const float* input = inputOf(k);
            const float* side = sideOf(k);
            const size_t bytes = sizeof(float) * size_t(mCarriedFrames);
            if (input != nullptr)
                std::memcpy(mRoutedIn[k], input + hostPos, bytes);
            if (side != nullptr)
                std::memcpy(mRoutedIn[16 + k], side + hostPos, bytes);
        }
        hostPos += mCarriedFrames;
        hostLeft -= mCarriedFrames;
        mRootFrame.passThrough = uint8_t((inputRows + 1) & ~1);

        renderRootChunk(uint32_t(start), uint32_t(end), L, C > 0 ? C / kUnit : 0);

        toDeliver -= a;
        int32_t freshOut = L - a;
        int32_t keep = a;
        if (toDeliver < freshOut) {
            freshOut = toDeliver;
            keep = L - toDeliver;
        }
        for (int32_t k = 0; k < channels; ++k) {
            const int32_t r = outputMap[k];
            float* out = io->mOutputs[k];
            float* held = mRoutedOut[k];
            const float* row = r >= 0 && r < numAudioRows ? rows + 64 * r : nullptr;
            if (row != nullptr)
                sanitizeSamples(rows + 64 * r, L / 4);
            if (out != nullptr) {
                std::memcpy(out + delivered, held, sizeof(float) * size_t(a));
                for (int32_t j = 0; j < freshOut; ++j)
                    out[delivered + a + j]
                        = row != nullptr ? row[j] * rampedGain(g, step, j + 1, target) : 0.f;
            }
            for (int32_t j = 0; j < keep; ++j)
                held[j] = row != nullptr
                    ? row[freshOut + j] * rampedGain(g, step, freshOut + j + 1, target)
                    : 0.f;
        }
        g = rampedGain(g, step, L, target);
        delivered += a + freshOut;
        toDeliver -= freshOut;
        a = keep;
        advanceTransport(transport);
        start = end;
    }
    if (hostLeft > 0) {
        const int32_t room = std::max(0, std::min(hostLeft, 64 - mCarriedFrames));
        for (int32_t k = 0; k < channels; ++k) {
            const float* input = inputOf(k);
            const float* side = sideOf(k);
            if (input != nullptr)
                std::memcpy(
                    mRoutedIn[k] + mCarriedFrames, input + hostPos, sizeof(float) * size_t(room));
            if (side != nullptr)
                std::memcpy(mRoutedIn[16 + k] + mCarriedFrames, side + hostPos,
                    sizeof(float) * size_t(room));
        }
        mCarriedFrames += hostLeft;
    }
    if (toDeliver > 0) {
        const int32_t n = std::min(toDeliver, a);
        for (int32_t k = 0; k < channels; ++k) {
            float* held = mRoutedOut[k];
            if (io->mOutputs[k] != nullptr)
                std::memcpy(io->mOutputs[k] + delivered, held, sizeof(float) * size_t(n));
            std::memmove(held, held + n, sizeof(float) * size_t(a - n));
        }
    }
    mCarriedFrames = std::clamp(mCarriedFrames, 0, kUnit);
    mBufferedFrames = kUnit - mCarriedFrames;
    mOutputGain = g;
    endRenderMetering(N, channels, uint32_t(start));
    finishRenderPath(N, sample, false);
}

// ---- multi-channel path ---------------------------------------------------------------------

void KT_AudioMan::renderMultiChannel()
{
    KT_RenderIO* io = mIORecord;
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    takeEvents();
    if (mRenderSkip.load())
        return;
    resetCount = 0;
    if (isParameterRefreshRequested())
        refreshModulatedParameters();
    beginRenderMetering(N, 2);

    KT_MultiChannelRenderer& renderer = mMultiChannelRenderer;
    fillRootFrame(renderer.frame);
    renderer.numAudioRows = mPluginInfo.numOutputs + mNumBuses;
    renderer.gainTarget = outputLevelTarget();
    renderer.notices = &mRenderNotices;
    const int32_t total = renderer.render(this, io);
    endRenderMetering(N, 2, uint32_t(total));
    setRendering(false);
    stopStopWatch(N);
}
