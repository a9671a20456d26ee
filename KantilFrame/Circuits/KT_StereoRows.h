#pragma once
/**
 * The audio rows of one render call of a stereo module that runs in the main circuit (effects):
 * the input pair is the frame's input bus and the next row, the output pair its output bus and
 * the next row, from frame 16 x first on.
 *
 * Thread contract: pure functions of their arguments; any thread (the audio thread in practice).
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cstdint>

/** Rows of one render call of a stereo module; null rows when the record has none. */
struct KT_StereoRows {
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    float* outLeft = nullptr;
    float* outRight = nullptr;
    int32_t frames = 0;
};

/**
 * The input and output pairs for a valid call (first >= 0, count 1..4, first + count <= 4, a
 * frame and a record with rows); false otherwise.
 */
inline bool KT_getStereoRows(int32_t first, int32_t count, const KT_ProcessFrame* frame,
    const KT_RenderIO* io, KT_StereoRows& rows)
{
    if (frame == nullptr || io == nullptr || io->mAudioRows == nullptr || first < 0 || count < 1
        || first + count > 4)
        return false;
    const int32_t begin = 16 * first;
    rows.inLeft = io->mAudioRows + 64 * frame->inputBus + begin;
    rows.inRight = rows.inLeft + 64;
    rows.outLeft = io->mAudioRows + 64 * frame->outputBus + begin;
    rows.outRight = rows.outLeft + 64;
    rows.frames = 16 * count;
    return true;
}

/**
 * Copies the input pair to the output pair. The rows may be the same, or the output's left row
 * may be the input's right one: each frame reads both inputs before it writes.
 */
inline void KT_passThrough(const KT_StereoRows& rows)
{
    for (int32_t i = 0; i < rows.frames; ++i) {
        const float l = rows.inLeft[i];
        const float r = rows.inRight[i];
        rows.outLeft[i] = l;
        rows.outRight[i] = r;
    }
}
