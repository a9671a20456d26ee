// The chunked multi-channel render path: chunks of whole 16-frame units, input and output
// latency counters of its own, channel groups and the output gain applied at the end.

#include "KantilFrame/AudioMan/KT_MultiChannelRenderer.h"

#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_RenderNotices.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kMaxChunk = 64;

} // namespace

KT_MultiChannelRenderer::KT_MultiChannelRenderer()
{
    reset(0);
    for (int32_t k = 0; k < 16; ++k)
        channelRows[k] = k;
}

void KT_MultiChannelRenderer::reset(int32_t mode)
{
    int32_t sizes[16] {};
    switch (mode) {
    case 0:
        sizes[0] = 2;
        break;
    case 1:
        sizes[0] = 2;
        sizes[1] = 2;
        break;
    case 2:
        sizes[0] = 8;
        break;
    case 3:
        sizes[0] = 2;
        std::fill(sizes + 1, sizes + 16, 1);
        break;
    case 4:
        std::fill(sizes, sizes + 16, 1);
        break;
    default:
        return;
    }
    std::memcpy(groupSizes, sizes, sizeof(groupSizes));
}

void KT_MultiChannelRenderer::clear()
{
    std::memset(inLatencyRows, 0, sizeof(inLatencyRows));
    std::memset(outLatencyRows, 0, sizeof(outLatencyRows));
    inLatencyCounter = 0;
    outLatencyCounter = kChunk;
    storedGain = -1.f;
}

int32_t KT_MultiChannelRenderer::renderChunk(KT_RenderIO* io)
{
    if (io->mAudioRows != nullptr && numAudioRows > 0)
        std::memset(io->mAudioRows, 0, sizeof(float) * 64 * size_t(numAudioRows));
    const int32_t available = numSamplesLeftToProcess + inLatencyCounter;
    if (available < kChunk) {
        if (notices != nullptr)
            notices->raise(KT_RenderNotices::kChunkTooShort, double(numSamplesLeftToProcess),
                nullptr, double(inLatencyCounter));
        return 0;
    }
    // Whole units of what is there: a remainder of exactly 16 frames is rendered too.
    const int32_t chunk = available >= kMaxChunk ? kMaxChunk : available / kChunk * kChunk;
    return chunk;
}

int32_t KT_MultiChannelRenderer::render(KT_RenderEntry* renderEntry, KT_RenderIO* io)
{
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    if (inLatencyCounter + outLatencyCounter != kChunk || inLatencyCounter < 0
        || inLatencyCounter > kChunk) {
        inLatencyCounter = 0;
        outLatencyCounter = kChunk;
    }
    // Channels in groups, at most 16.
    int32_t channels = 0;
    for (int32_t g = 0; g < 16 && groupSizes[g] > 0; ++g)
        channels += groupSizes[g];
    channels = std::min(channels, 16);

    numSamplesLeftToProcess = N;
    outputPosition = outLatencyCounter;
    inputPosition = 0;
    int32_t count = N + inLatencyCounter;
    int32_t rendered = 0;
    int32_t ready = 0;
    alignas(16) float readyRows[16][16];
    float* rows = io->mAudioRows;
    while (count >= kChunk) {
        const int32_t held = inLatencyCounter;
        const int32_t f = renderChunk(io);
        if (f == 0)
            break;
        inLatencyCounter = 0;
        renderEntry->updateTransport(f);
        renderEntry->dispatchEvents(uint32_t(rendered), uint32_t(rendered + f));
        io->mUnitsAhead = count / kChunk;
        if (frame.callback != nullptr) {
            int32_t first = 0;
            int32_t units = f / kChunk;
            frame.callback(&first, &units, &frame, io);
        }
        io->mSubBlockCounter += uint64_t(f / kChunk);
        const int32_t n = std::max(0, std::min(N - outputPosition, f));
        for (int32_t ch = 0; ch < channels; ++ch) {
            const int32_t row = channelRows[ch];
            if (rows == nullptr || row < 0 || row >= numAudioRows)
                continue;
            KT_RenderEntry::sanitizeSamples(rows + 64 * row, f / 4);
            if (io->mOutputs[ch] != nullptr)
                std::memcpy(
                    io->mOutputs[ch] + outputPosition, rows + 64 * row, sizeof(float) * size_t(n));
        }
        outputPosition += n;
        ready = f - n;
        // The frames the host has no room for wait in the output latency rows.
        if (ready > 0) {
            const int32_t keep = std::min(ready, kChunk);
            for (int32_t ch = 0; ch < channels; ++ch) {
                const int32_t row = channelRows[ch];
                if (rows != nullptr && row >= 0 && row < numAudioRows)
                    std::memcpy(readyRows[ch], rows + 64 * row + n, sizeof(float) * size_t(keep));
                else
                    std::memset(readyRows[ch], 0, sizeof(float) * size_t(keep));
            }
        }
        inputPosition += f - held;
        numSamplesLeftToProcess -= f - held;
        rendered += f;
        io->mQuarter = io->mQuarterAtEnd;
        io->mSwingStart += io->mQuartersPerSubBlock;
        count -= f;
    }

    // Host input frames no chunk took wait for the next call.
    const int32_t remaining = std::clamp(count - inLatencyCounter, 0, kChunk - inLatencyCounter);
    const int32_t from = std::max(0, N - remaining);
    for (int32_t ch = 0; ch < channels; ++ch) {
        if (io->mInputs[ch] != nullptr && remaining > 0)
            std::memcpy(inLatencyRows[ch] + inLatencyCounter, io->mInputs[ch] + from,
                sizeof(float) * size_t(remaining));
    }
    inLatencyCounter += remaining;
    inputPosition += remaining;

    // Output latency: the held frames open the host block, the new ones are held after them.
    const int32_t m = std::min(N, outLatencyCounter);
    for (int32_t ch = 0; ch < channels; ++ch) {
        if (io->mOutputs[ch] != nullptr && m > 0)
            std::memcpy(io->mOutputs[ch], outLatencyRows[ch], sizeof(float) * size_t(m));
        std::memmove(outLatencyRows[ch], outLatencyRows[ch] + m,
            sizeof(float) * size_t(outLatencyCounter - m));
    }
    outLatencyCounter -= m;
    const int32_t d = std::min(ready, kChunk - outLatencyCounter);
    for (int32_t ch = 0; ch < channels; ++ch) {
        if (d > 0)
            std::memcpy(
                outLatencyRows[ch] + outLatencyCounter, readyRows[ch], sizeof(float) * size_t(d));
    }
    outLatencyCounter += std::max(d, 0);
    copyChannels(io);
    return rendered;
}

void KT_MultiChannelRenderer::copyChannels(KT_RenderIO* io)
{
    const int32_t N = io->mBlockLength > 0 ? io->mBlockLength : 0;
    const float target = gainTarget;
    if (storedGain < 0.f)
        storedGain = target;
    const float step = N > 0 ? (target - storedGain) / float(N) : 0.f;
    const float gain = storedGain + step;
    const int32_t first = std::min(std::max(groupSizes[0], 0), 16);
    for (int32_t ch = 0; ch < first; ++ch) {
        float* out = io->mOutputs[ch];
        if (out == nullptr)
            continue;
        bool seen = false;
        for (int32_t earlier = 0; earlier < ch; ++earlier)
            seen = seen || io->mOutputs[earlier] == out;
        if (seen)
            continue;
        for (int32_t j = 0; j < N; ++j)
            out[j] *= gain;
    }
    storedGain = target;
}
