// The voice circuit's group renders: the voices of a pass rendered side by side, child by child,
// so that a child with a group render (KT_VoiceGroupRender.h) gets the voices that sound together
// in one call. `process` and `visitVoice` (KT_VoiceCircuitRender.cpp) decide the pass and queue
// its voices; the slots are the workers' (KT_VoiceCircuitWorkers.cpp).
//
// A child with a group render (KT_VoiceGroupRender.h: the low-pass filter runs four voices in the
// lanes of one register) is cheaper when it gets the voices that sound together in one call. The
// voices of a pass then render side by side: each voice's slot is prepared as for a slot render,
// and a group of up to four renders child by child, every voice with its own frame copy, record
// and noise sequence; a child with a group render gets the group in one call, the others one call
// per voice. Each voice's children run in their order on its own slot, so every voice renders
// what its own slot render gives (a group render gives each voice what its own call gives), and
// the merge adds the slots in visiting order as always.
//
// A group is one job: while the pass uses the workers, a full group (and the last, partial one)
// is posted to them as a whole, so that lanes and threads multiply; otherwise it renders at once
// on the audio thread. Either way every voice renders in its own slot from its own copies, so
// the grouping and the thread that runs a group change no sample.
//
// Only where that order cannot matter: a mode that lets voices render side by side (as the
// workers need), without modulated circuit slots or voice modulators (they write the shared
// parameter blocks per voice), and without a note event in the pass (an event may change what
// another voice renders). Other passes render one voice at a time as before.
//
// Thread contract: `renderGroup` on a voice worker or the audio thread, for a group posted or
// closed in the current pass; everything else here on the audio thread inside the render call;
// nothing allocates or locks.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "KantilFrame/Voices/KT_VoiceRunList.h"

#include "KantilFrame/Math/KT_DenormalGuard.h"

#include <algorithm>

bool KT_VoiceCircuit::groupsThisPass(const KT_VoiceParams& p, const KT_RenderIO* io, int32_t n)
{
    if (!mJobs || mRenderBuffer == nullptr || mModulatorHead != nullptr
        || !(isPolyphonicMode() || std::clamp(p.voicing, 1, 8) >= 3) || circuitSlotsModulated(io)
        || io->mNumBuses > mSlotAudioRows || io->mNumModBuffers > mSlotModRows)
        return false;
    int32_t sounding = 0;
    for (int32_t v = 0; v < mNumVoices; ++v) {
        const voiceData& d = mVoices[v];
        if (std::max(d.chunksTillnextEvent, 0) < n || d.state == voiceData::scheduleFastRelease)
            return false;
        sounding += d.playing.load(std::memory_order_relaxed) != 0 ? 1 : 0;
    }
    if (sounding < 2)
        return false;
    const KT_CircuitBlock* block = getBlock();
    for (int32_t i = 0; block != nullptr && i < block->runLength; ++i) {
        const int32_t index = block->runList[i];
        if (index >= 0 && index < block->numFrames
            && groupRenderOf(block->frames[index]) != nullptr)
            return true;
    }
    return false;
}

KT_GroupProcessCallback KT_VoiceCircuit::groupRenderOf(const KT_ProcessFrame& shared) const
{
    // What `runModule` does besides the call must not matter: a switch cross-fade renders the
    // bypass, a module with modulation sources publishes their values after the call, and a
    // module that asks for activity gets a private parameter copy (only modulators write it, and
    // a group pass has none); its constant-parameter check only reports.
    const int32_t flags = shared.frameFlags;
    const KT_AudioObject* module = shared.module;
    if (module == nullptr || shared.callback == nullptr || (flags & KT_FRAME_Active) == 0
        || (flags & kRampMask) != 0 || const_cast<KT_AudioObject*>(module)->getNumModSources() != 0
        || (module->mFlags & KT_FLAG_GlobalModSources) != 0)
        return nullptr;
    return KT_findGroupRender(shared.callback);
}

void KT_VoiceCircuit::queueGroupVoice(int32_t voice, int32_t first, int32_t n,
    const KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive)
{
    beginVoiceRender(voice);
    KT_ProcessFrame voiceFrame = *frame;
    voiceFrame.voiceIndex = uint8_t(voice);
    mSlotInactive[voice] = inactive ? 1 : 0;
    prepareJob(voice, first, n, &voiceFrame, io);
    mSlotUse[voice] = kSlotInline;
    if (mGroupsClosed >= kMaxGroups) {
        // Cannot happen (a group closes with at least one voice); the voice renders alone.
        renderJob(voice);
        return;
    }
    mGroupVoices[mGroupsClosed][mGroupCount++] = voice;
    if (mGroupCount == kVoiceGroupSize)
        flushVoiceGroup();
}

namespace {

/** One voice of a group render in the circuit: its slot's job and where its render stands. */
struct GroupMember {
    int32_t voice = 0;
    bool inactive = false;
    bool modulators = false;
    bool failed = false;
    int32_t silent = 0;
};

} // namespace

void KT_VoiceCircuit::flushVoiceGroup()
{
    const int32_t count = mGroupCount;
    mGroupCount = 0;
    if (count <= 0 || mGroupsClosed >= kMaxGroups)
        return;
    const int32_t group = mGroupsClosed++;
    mGroupSize[group] = count;
    if (mPassUsesWorkers && mPool.post(kFirstGroupJob + group)) {
        for (int32_t k = 0; k < count; ++k)
            mSlotUse[mGroupVoices[group][k]] = kSlotPosted;
        return;
    }
    renderGroup(group);
}

void KT_VoiceCircuit::renderGroup(int32_t group)
{
    if (group < 0 || group >= kMaxGroups)
        return;
    const int32_t count = std::clamp(mGroupSize[group], 0, kVoiceGroupSize);
    KT_CircuitBlock* block = getBlock();
    if (count <= 0 || block == nullptr)
        return;
    // As every slot render: subnormals flushed, silence only marked until the merge.
    KT_DenormalGuard flush;
    GroupMember members[kVoiceGroupSize];
    auto fail = [&](GroupMember& m) {
        if (m.failed)
            return;
        m.failed = true;
        reportRenderFailure(m.voice);
        silenceVoice(m.voice, kPendingFailed, true);
    };
    for (int32_t k = 0; k < count; ++k) {
        GroupMember& m = members[k];
        m.voice = mGroupVoices[group][k];
        m.inactive = mSlotInactive[m.voice] != 0;
        VoiceAsyncData& job = mJobs[size_t(m.voice)];
        try {
            KT_RandomSequence::StreamScope noise(mVoiceNoise[m.voice].sequence);
            if (!openVoiceRender(
                    job.first, job.count, &job.frame, &job.io, m.inactive, true, m.modulators))
                m.failed = true;
        } catch (...) {
            fail(m);
        }
    }

    for (int32_t i = 0; i < block->runLength; ++i) {
        const KT_ProcessFrame* entry = KT_VoiceRunList::frameAt(*block, i);
        if (entry == nullptr)
            continue;
        const KT_ProcessFrame& shared = *entry;
        KT_AudioObject* module = shared.module;
        KT_ProcessFrame local[kVoiceGroupSize];
        KT_VoiceGroupCall calls[kVoiceGroupSize];
        int32_t callOf[kVoiceGroupSize];
        int32_t calling = 0;
        for (int32_t k = 0; k < count; ++k) {
            GroupMember& m = members[k];
            callOf[k] = -1;
            if (m.failed || (m.inactive && !KT_VoiceRunList::runsForInactiveVoice(*module)))
                continue;
            VoiceAsyncData& job = mJobs[size_t(m.voice)];
            KT_ProcessFrame& f = local[k];
            f = shared;
            f.myData = childVoiceMemory(shared, m.voice);
            if (f.myData == nullptr && shared.myData != nullptr)
                continue;
            f.voiceIndex = uint8_t(m.voice);
            f.passThrough = job.frame.passThrough;
            f.frameFlags = (shared.frameFlags & ~int32_t(KT_FRAME_VoiceSilent)) | m.silent;
            calls[calling] = { job.first, job.count, &f, &job.io, &mVoiceNoise[m.voice].sequence };
            callOf[k] = calling++;
        }
        const KT_GroupProcessCallback group = calling > 1 ? groupRenderOf(shared) : nullptr;
        if (group != nullptr) {
            try {
                group(calls, calling);
            } catch (...) {
                for (int32_t k = 0; k < count; ++k) {
                    if (callOf[k] >= 0)
                        fail(members[k]);
                }
            }
        } else {
            for (int32_t k = 0; k < count; ++k) {
                if (callOf[k] < 0)
                    continue;
                const KT_VoiceGroupCall& call = calls[callOf[k]];
                try {
                    KT_RandomSequence::StreamScope noise(*call.noise);
                    runModule(call.firstSubBlock, call.numSubBlocks, call.frame, call.io);
                } catch (...) {
                    fail(members[k]);
                }
            }
        }
        for (int32_t k = 0; k < count; ++k) {
            if (callOf[k] >= 0)
                members[k].silent = local[k].frameFlags & KT_FRAME_VoiceSilent;
        }
    }

    for (int32_t k = 0; k < count; ++k) {
        GroupMember& m = members[k];
        if (m.failed)
            continue;
        VoiceAsyncData& job = mJobs[size_t(m.voice)];
        try {
            KT_RandomSequence::StreamScope noise(mVoiceNoise[m.voice].sequence);
            closeVoiceRender(job.first, job.count, &job.frame, &job.io, m.inactive, true,
                m.silent != 0, m.modulators);
        } catch (...) {
            fail(m);
        }
    }
}
