#pragma once
/**
 * `KT_MultiChannelRenderer`: the chunked render path for plug-in definitions whose
 * multi-channel value exceeds 1.
 *
 * It renders the host block in chunks of 16 to 64 frames with latency counters of its own:
 * input frames that do not fill a chunk wait in the input latency rows for the next call;
 * rendered frames the host block has no room for wait in the output latency rows. Output
 * channels are copied in groups (`reset` chooses the group sizes); the output gain is applied
 * to the host outputs at the end of the call.
 *
 * Thread contract: `render`, `renderChunk`, `copyChannels` on the audio thread under the
 * instance's render lock; `reset` and `clear` under the same lock. Nothing here allocates.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

class KT_RenderEntry;
class KT_RenderNotices;
struct KT_RenderIO;

class KT_MultiChannelRenderer {
public:
    static constexpr int32_t kChunk = 16;

    KT_MultiChannelRenderer();

    /** Renders the host block; returns the frames rendered. Audio thread. */
    int32_t render(KT_RenderEntry* renderEntry, KT_RenderIO* io);
    /** Clears the audio rows and chooses the next chunk (0, a multiple of 16 below 64, or 64). */
    int32_t renderChunk(KT_RenderIO* io);
    /** Group sizes by mode (0: 2; 1: 2, 2; 2: 8; 3: 2 then 1 x 15; 4: 1 x 16; other: kept). */
    void reset(int32_t mode);
    /** Empties both latency row sets, the counters (0 in, 16 out) and the stored gain (-1). */
    void clear();
    /** Ramps the host outputs of the first channel group to the "Output" gain. */
    void copyChannels(KT_RenderIO* io);

    int32_t inLatencyCounter = 0;
    int32_t outLatencyCounter = 16;
    int32_t numSamplesLeftToProcess = 0;
    int32_t inputPosition = 0;
    int32_t outputPosition = 0;
    alignas(16) float inLatencyRows[16][16] {};
    alignas(16) float outLatencyRows[16][16] {};
    int32_t groupSizes[16] {};
    int32_t channelRows[16] {};
    KT_ProcessFrame frame {};
    float storedGain = -1.f;
    /** Audio rows of the render record (set by the render entry before each call). */
    int32_t numAudioRows = 0;
    /** Output gain target ("Output" x 0.01), set by the render entry before each call. */
    float gainTarget = 1.f;
    /** Where conditions worth a log line go (the timer writes them); may be null. */
    KT_RenderNotices* notices = nullptr;
};
