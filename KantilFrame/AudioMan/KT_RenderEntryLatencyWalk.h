#pragma once
/**
 * The sub-block walk that both base-latency render paths (stereo and routed) share: how a host
 * block of any length becomes sub-blocks of whole 16-frame units through a buffer of 16 frames.
 * Included only by the render paths (KT_RenderEntry.cpp, KT_RenderEntryRouted.cpp).
 *
 * Between blocks `mBufferedFrames` rendered frames are owed to the host and `mCarriedFrames`
 * host input frames wait to be rendered, 16 together. Each sub-block stages the carried frames,
 * then fresh host frames, and keeps the frames behind those as the next carried ones; after the
 * render the host gets the owed frames, then fresh rendered ones, and what the host block has
 * no room for is owed again.
 *
 * A path is any type with these steps (called on the audio thread, inlined, no allocation):
 *   stage(const KT_LatencySubBlock&)     the sub-block's input rows, before the render
 *   deliver(const KT_LatencySubBlock&)   its output, after the render
 *   holdRest(hostPos, at, room)          host input no sub-block took, kept from frame `at`
 *   deliverOwed(delivered, n, owed)      n of the owed frames to the host; the rest moves up
 */
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cstdint>

/** One sub-block of the walk: where its input comes from and where its output goes. */
struct KT_LatencySubBlock {
    /** Frames rendered: whole 16-frame units, at most 64. */
    int32_t length = 0;
    /** Input: `carried` frames kept from before, then `fresh` host frames from `hostPos`. */
    int32_t carried = 0;
    int32_t hostPos = 0;
    int32_t fresh = 0;
    /** Host frames behind the fresh ones that are kept for the next sub-block. */
    int32_t carryNext = 0;
    /** Output from host frame `delivered`: `owed` buffered frames, then `freshOut` rendered
     *  frames; the last `keep` rendered frames are owed from then on. */
    int32_t delivered = 0;
    int32_t owed = 0;
    int32_t freshOut = 0;
    int32_t keep = 0;
};

/** The counts of one host block's walk: plain integers, no engine state. */
struct KT_LatencyWalk {
    static constexpr int32_t kUnit = 16;
    static constexpr int32_t kMaxSubBlock = 64;

    /** Frames still to render, rendered so far, owed from the buffer. */
    int32_t toRender;
    int32_t rendered = 0;
    int32_t owed;
    /** Host output frames not yet written, written so far. */
    int32_t toDeliver;
    int32_t delivered = 0;
    /** Host input frames not yet taken, taken so far. */
    int32_t hostLeft;
    int32_t hostPos = 0;

    /** A host block of `frames` with `buffered` frames owed from before. */
    KT_LatencyWalk(int32_t frames, int32_t buffered)
        : toRender(frames - buffered)
        , owed(buffered)
        , toDeliver(frames)
        , hostLeft(frames)
    {
    }

    /** The next sub-block's length: 64 frames, or what is left rounded up to whole units. */
    int32_t takeLength()
    {
        const int32_t length
            = toRender >= kMaxSubBlock ? kMaxSubBlock : (toRender + kUnit - 1) / kUnit * kUnit;
        toRender -= length;
        return length;
    }

    /** The sub-block's input; `carried` becomes the frames kept for the next one. */
    void takeInput(KT_LatencySubBlock& s, int32_t& carried)
    {
        s.carried = carried;
        s.hostPos = hostPos;
        s.fresh = std::min(s.length - carried, hostLeft);
        hostLeft -= s.fresh;
        if (hostLeft <= kUnit)
            carried = hostLeft;
        s.carryNext = carried;
        hostLeft -= carried;
        hostPos += s.fresh + carried;
    }

    /** The sub-block's output: the owed frames first, then what the host block has room for. */
    void splitOutput(KT_LatencySubBlock& s)
    {
        s.delivered = delivered;
        s.owed = owed;
        toDeliver -= owed;
        s.freshOut = s.length - owed;
        s.keep = owed;
        if (toDeliver < s.freshOut) {
            s.freshOut = toDeliver;
            s.keep = s.length - toDeliver;
        }
        delivered += owed + s.freshOut;
        toDeliver -= s.freshOut;
        owed = s.keep;
    }
};

template <typename Path>
inline int32_t KT_RenderEntry::walkLatencyBlock(
    Path& path, int32_t frames, bool routed, int32_t& sampledCount)
{
    double nextBar = nextBarLine(*mOwner.getIORecord());
    normalizeLatencyUnit();
    KT_LatencyWalk walk(frames, mBufferedFrames);
    if (walk.toRender <= 0 || mOwner.getIORecord()->mAudioRows == nullptr)
        walk.toRender = 0;
    while (walk.toRender > 0) {
        sampledCount |= mOwner.stateExchange().getStateChangeCount();
        KT_LatencySubBlock s;
        s.length = walk.takeLength();
        const TransportStep transport = transportStep(s.length, nextBar, !routed, routed);
        walk.takeInput(s, mCarriedFrames);
        path.stage(s);
        const int32_t unitsAhead = walk.toRender > 0 ? walk.toRender / KT_LatencyWalk::kUnit : 0;
        renderRootChunk(
            uint32_t(walk.rendered), uint32_t(walk.rendered + s.length), s.length, unitsAhead);
        walk.splitOutput(s);
        path.deliver(s);
        advanceTransport(transport);
        walk.rendered += s.length;
    }
    // Host input the sub-blocks did not take waits for the next block.
    if (walk.hostLeft > 0) {
        const int32_t room = std::max(0, std::min(walk.hostLeft, 64 - mCarriedFrames));
        path.holdRest(walk.hostPos, mCarriedFrames, room);
        mCarriedFrames += walk.hostLeft;
    }
    if (walk.toDeliver > 0)
        path.deliverOwed(walk.delivered, std::min(walk.toDeliver, walk.owed), walk.owed);
    mCarriedFrames = std::clamp(mCarriedFrames, 0, KT_LatencyWalk::kUnit);
    mBufferedFrames = KT_LatencyWalk::kUnit - mCarriedFrames;
    return walk.rendered;
}
