// The render of the voice circuit in every voice mode but the step arpeggiator: the voice loop of
// `process` and the render of one voice (`renderVoice`). The voices' slots and the worker threads
// are in KT_VoiceCircuitWorkers.cpp, the pitch and source computations in
// KT_VoiceCircuitPitch.cpp.
//
// How a block is rendered: voices are visited in index order with the current voice last. The
// sub-blocks before a voice's event are rendered at once on the audio thread, into the render
// record. The rest of the block (or the whole block of a voice without event) is rendered into
// the voice's slot: a copy of the render record whose rows lie in the slot's own buffer. When the
// pass uses workers the slot is posted to them, otherwise the audio thread renders it at the same
// point of the loop and from the same copies. After the loop the slots are added into the render
// record in visiting order, their channel values handed back, and their silence reports applied
// in voice order. Every render of a voice draws its noise from the voice's own random sequence.
// So the result is the same, bit for bit, with MultiCore on or off and whatever the threads'
// timing: the only difference is which thread runs a slot's render. A pass may also render its
// slots in groups, side by side (KT_VoiceCircuitGroups.cpp), each group one job for the workers:
// again the same numbers, in the same slots.
//
// Thread contract: `process`, `runPrePass`, `applyPendingSilence` and the public `renderVoice`
// on the audio thread inside the render call; `renderVoiceImpl` also on a voice worker. Nothing
// here allocates or locks.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "KantilFrame/Voices/KT_VoiceRunList.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Circuits/KT_CircuitModulator.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

/** Fast gate of a stolen voice: 28 sub-blocks at 1/112 per quarter sub-block. */
constexpr float kFastGateStep = 1.f / 112.f;
constexpr int32_t kFastGateChunks = 28;
/** Release fade: 111 sub-blocks at 1/448. */
constexpr float kReleaseStep = 1.f / 448.f;
constexpr int32_t kReleaseChunks = 111;

// Alerts the voice loop may meet in every block: one line per timer tick at most.
KT_RTLog::Limiter gFastReleaseStateLog;
KT_RTLog::Limiter gIdlePlayingLog;
KT_RTLog::Limiter gNoteHangerLog;
KT_RTLog::Limiter gStackIndexLog;
KT_RTLog::Limiter gFastGateLog;

bool isValidCall(int32_t first, int32_t count)
{
    return first >= 0 && count >= 1 && first + count <= 4;
}

} // namespace

// ---- silence and failures -----------------------------------------------------------------------

void KT_VoiceCircuit::silenceVoice(int32_t voice, uint8_t cause, bool deferred)
{
    voiceData& d = mVoices[voice];
    if (deferred) {
        d.silencePending = uint8_t(d.silencePending | cause);
        return;
    }
    d.playing.store(0, std::memory_order_relaxed);
    if ((cause & kPendingFailed) != 0) {
        d.state = voiceData::idle;
        d.chunksTillnextEvent = voiceData::kNoEvent;
        d.note.noteVelocity = 0;
        d.gate = 0;
        d.age = stamp();
    } else if ((cause & kPendingSilent) != 0) {
        advance(voice);
    }
}

void KT_VoiceCircuit::applyPendingSilence()
{
    for (int32_t v = 0; v < mNumVoices; ++v) {
        const uint8_t pending = mVoices[v].silencePending;
        if (pending == 0)
            continue;
        mVoices[v].silencePending = 0;
        const uint8_t cause = (pending & kPendingFailed) != 0
            ? uint8_t(kPendingFailed)
            : ((pending & kPendingSilent) != 0 ? uint8_t(kPendingSilent)
                                               : uint8_t(kPendingFadeEnd));
        silenceVoice(v, cause, false);
    }
}

void KT_VoiceCircuit::reportRenderFailure(int32_t voice)
{
    if (!mRenderFailureReported.exchange(true))
        KT_RTLog::post("ALERT! KT_VoiceCircuit %s: render of voice %d failed, voice silenced",
            mName, int(voice));
}

// ---- process ------------------------------------------------------------------------------------

bool KT_VoiceCircuit::circuitSlotsModulated(const KT_RenderIO* io) const
{
    if (io->mModulatedSlots == nullptr || io->mCircuitSlotCountA == nullptr || mCircuitIndex < 0
        || mCircuitIndex >= io->mNumCircuits)
        return false;
    return io->mCircuitSlotCountA[mCircuitIndex] > 0 && io->mNumModulatedSlots > 0;
}

namespace {

/** The module that provides the global modulation sources (the root's main loop), or null. */
KT_AudioObject* findGlobalSourceProvider(KT_AudioObject* node, int32_t depth)
{
    for (int32_t i = 0; node != nullptr && i < 4096; ++i) {
        if ((node->getFlags() & KT_FLAG_GlobalModSources) != 0)
            return node;
        if (depth < 32) {
            if (KT_AudioObject* found = findGlobalSourceProvider(
                    dynamic_cast<KT_AudioObject*>(node->getFirstChild()), depth + 1))
                return found;
        }
        node = dynamic_cast<KT_AudioObject*>(node->getNextSibling());
    }
    return nullptr;
}

} // namespace

void KT_VoiceCircuit::resolveControllerRow(KT_RenderIO* io)
{
    if (mControllerRowResolved || mAudioMan == nullptr || io->mModSourceFirstBuffer == nullptr)
        return;
    KT_ParaMan* paraMan = mAudioMan->getParaMan();
    if (paraMan == nullptr || paraMan->getModSourceNames() == nullptr)
        return;
    mControllerRowResolved = true;
    // The four controller rows are the first rows of the global sources' provider; its own
    // numbering is the row numbering (the source table counts "none" with width 0).
    KT_AudioObject* provider = findGlobalSourceProvider(mAudioMan->getRoot(), 0);
    mControllerRow = provider != nullptr ? std::max(1, provider->mFirstModBuffer) : 1;
    const int32_t sources = io->mNumModSources;
    auto sourceOf = [&](const char* name) {
        const int32_t source = mAudioMan->findModSource(name);
        return source > 0 && source < sources ? source : 0;
    };
    int32_t modWheel = sourceOf("ModWheel");
    if (modWheel == 0)
        modWheel = sourceOf("ModWhl");
    const int32_t pitchWheel = sourceOf("PitchW");
    if (modWheel == 0 || pitchWheel == 0
        || io->mModSourceFirstBuffer[pitchWheel] != io->mModSourceFirstBuffer[modWheel] + 1)
        KT_RTLog::post("ALERT - oughtobePW != pitchWheelBuffer!");
}

void KT_VoiceCircuit::advanceSwitchRamps(int32_t n)
{
    KT_CircuitBlock* block = getBlock();
    for (int32_t i = 0; block != nullptr && i < block->numFrames; ++i) {
        KT_ProcessFrame& frame = block->frames[i];
        const int32_t ramp = (frame.frameFlags & kRampMask) >> kRampShift;
        if (ramp == 0)
            continue;
        const int32_t remaining = ramp > n ? ramp - n : 0;
        frame.frameFlags = (frame.frameFlags & ~kRampMask) | (remaining << kRampShift);
    }
}

bool KT_VoiceCircuit::useWorkers(const KT_VoiceParams& p, const KT_RenderIO* io)
{
    // Workers are used only where voices run side by side, and never while the circuit's own
    // parameters are modulated per voice (that writes the shared parameter block).
    if (p.multiCore == 0 || !(isPolyphonicMode() || std::clamp(p.voicing, 1, 8) >= 3)
        || circuitSlotsModulated(io) || !mJobs || mRenderBuffer == nullptr
        || mPool.getWorkerCount() == 0)
        return false;
    // With few voices the hand-over costs more than it saves.
    int32_t sounding = 0;
    for (int32_t v = 0; v < mNumVoices; ++v)
        sounding += mVoices[v].playing.load(std::memory_order_relaxed) != 0 ? 1 : 0;
    return sounding >= currentWorkerThreshold();
}

void KT_VoiceCircuit::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return;
    const int32_t first = *firstSubBlock;
    const int32_t n = *numSubBlocks;
    KT_VoiceParams* p = getParams();
    if (!isValidCall(first, n) || p == nullptr)
        return;
    if (auto* state = static_cast<KT_CircuitVoiceState*>(frame->myData)) {
        state->numSubBlocks = n;
        state->firstSubBlock = first;
    }
    resolveControllerRow(io);

    bool multi = useWorkers(*p, io);
    mPassUsesWorkers = multi;
    if (multi)
        mPool.followCaller();
    for (int32_t r = 0; r < io->mNumBuses && io->mAudioRows != nullptr; ++r)
        std::memset(io->mAudioRows + 64 * r + 16 * first, 0, sizeof(float) * 16 * size_t(n));

    int32_t current = io->mCurrentVoice;
    if (current < 0 || current >= mNumVoices)
        current = 0;
    mNewCurrentVoice = current;
    int32_t order = 0;
    for (int32_t v = 0; v < mNumVoices; ++v) {
        if (v != current)
            mVisitOrder[order++] = v;
    }
    mVisitOrder[order] = current;

    bool anySounding = false;
    for (int32_t v = 0; v < mNumVoices; ++v)
        anySounding = anySounding || mVoices[v].playing.load(std::memory_order_relaxed) == 1;
    // The pre-pass runs whether or not workers are used, so both give the same result.
    if (anySounding) {
        try {
            runPrePass(first, n, frame, io);
        } catch (...) {
            reportRenderFailure(current);
        }
    }

    mGroupPass = groupsThisPass(*p, io, n);
    mGroupCount = 0;
    mGroupsClosed = 0;
    if (multi && mGroupPass) {
        // Voices that fit one group are one job: a worker could only take it whole while the
        // audio thread waits, so the pass renders them itself (the same samples either way).
        int32_t sounding = 0;
        for (int32_t v = 0; v < mNumVoices; ++v)
            sounding += mVoices[v].playing.load(std::memory_order_relaxed) != 0 ? 1 : 0;
        if (sounding <= kVoiceGroupSize) {
            multi = false;
            mPassUsesWorkers = false;
        }
    }
    for (int32_t i = 0; i < mNumVoices; ++i) {
        const int32_t v = mVisitOrder[i];
        try {
            visitVoice(v, first, n, frame, io, multi);
        } catch (...) {
            // A posted or queued voice belongs to its slot render until the merge; it reports
            // for itself.
            reportRenderFailure(v);
            if (mSlotUse[v] != kSlotPosted && mSlotUse[v] != kSlotInline)
                silenceVoice(v, kPendingFailed, false);
        }
    }
    flushVoiceGroup();
    mGroupPass = false;
    if (multi)
        mPool.finish();
    mPassUsesWorkers = false;
    mergeSlots(io);
    applyPendingSilence();
    advanceSwitchRamps(n);

    int32_t sounding = 0;
    for (int32_t v = 0; v < mNumVoices; ++v) {
        voiceData& d = mVoices[v];
        if (d.gate != 0)
            d.sinceGateOff = 0;
        else
            d.sinceGateOff += n;
        if (d.playing.load(std::memory_order_relaxed) != 0)
            ++sounding;
    }
    io->mCurrentVoice = mNewCurrentVoice;
    std::fill(std::begin(mMonoVoice), std::end(mMonoVoice), -1);
    if (sounding != mShared.numPlaying) {
        mShared.numPlaying = sounding;
        if (sounding == 0)
            sendMessage(0, KT_MSG_AllVoicesSilent, 0, nullptr);
    }
}

void KT_VoiceCircuit::triggerInPass(
    int32_t voice, int32_t kind, float value, float value2, KT_RenderIO* io)
{
    // A module may answer one voice's event by changing what another voice renders (a "single"
    // envelope or LFO that every note restarts). The voices posted or queued before this event
    // render first, as they would one by one on the audio thread, before the event can reach
    // them.
    flushVoiceGroup();
    if (mPassUsesWorkers)
        mPool.finish();
    sendTrigger(voice, kind, value, value2, io);
}

void KT_VoiceCircuit::visitVoice(
    int32_t v, int32_t first, int32_t n, const KT_ProcessFrame* frame, KT_RenderIO* io, bool multi)
{
    voiceData& d = mVoices[v];
    KT_ProcessFrame voiceFrame = *frame;
    voiceFrame.voiceIndex = uint8_t(v);

    if (d.state == voiceData::fastReleasing && d.playing.load(std::memory_order_relaxed) == 0)
        advance(v);
    if (d.state == voiceData::scheduleFastRelease) {
        const int32_t playing = d.playing.load(std::memory_order_relaxed);
        if (playing == 2)
            KT_RTLog::postLimited(gFastReleaseStateLog,
                "ALERT:  myVoiceData[ voice ].state == voiceData::scheduleFastRelease "
                "while myVoiceData[ voice ].playing == 2");
        if (playing == 0)
            KT_RTLog::postLimited(gFastReleaseStateLog,
                "ALERT:  myVoiceData[ voice ].state == voiceData::scheduleFastRelease "
                "while myVoiceData[ voice ].playing == 0");
        d.playing.store(2, std::memory_order_relaxed);
        d.gateStep = kFastGateStep;
        d.fastGateChunks = kFastGateChunks;
        triggerInPass(v, 2, 0.f, d.pitch1, io);
        d.chunksTillnextEvent = voiceData::kNoEvent;
        d.gate = 0;
        advance(v);
    }

    const int32_t c = std::max(d.chunksTillnextEvent, 0);
    if (c < n) {
        if (d.chunksTillnextEvent > 0) {
            if (d.playing.load(std::memory_order_relaxed) == 1)
                renderVoice(first, c, &voiceFrame, io, false);
            if (c > 0 && d.playing.load(std::memory_order_relaxed) != 1)
                renderVoice(first, c, &voiceFrame, io, true);
        }
        voiceEventAt(v, first, n, c, io);
        if (n - c > 0)
            renderInSlot(v, first + c, n - c, frame, io, d.state == voiceData::idle, multi);
        d.legato = 0;
    } else if (d.playing.load(std::memory_order_relaxed) != 0) {
        releaseIfKeyUp(v);
        if (d.state == voiceData::idle)
            KT_RTLog::postLimited(
                gIdlePlayingLog, "ALERT! Playing is 1 but voice %d is idle", int(v));
        const bool post = multi && v != mVisitOrder[mNumVoices - 1];
        if (mGroupPass)
            queueGroupVoice(v, first, n, frame, io, d.state == voiceData::idle);
        else
            renderInSlot(v, first, n, frame, io, d.state == voiceData::idle, post);
    } else if (v == mVisitOrder[mNumVoices - 1]) {
        if (d.state != voiceData::idle && (mIdleAlertCount++ % 500) == 0)
            KT_RTLog::post("ALERT! Playing is 0 but voice %d isn't idle", int(v));
        flushVoiceGroup();
        renderInSlot(v, first, n, frame, io, true, false);
    }
    if (d.chunksTillnextEvent < voiceData::kNoEventThreshold)
        d.chunksTillnextEvent -= n;
}

void KT_VoiceCircuit::voiceEventAt(int32_t v, int32_t first, int32_t n, int32_t c, KT_RenderIO* io)
{
    voiceData& d = mVoices[v];
    KT_VoiceParams* p = getParams();
    advance(v);
    if (d.state == voiceData::idle) {
        KT_RTLog::postLimited(gNoteHangerLog, "preventing NoteHanger #0001388");
        d.playing.store(0, std::memory_order_relaxed);
        d.note.noteVelocity = 0;
    }
    const int32_t cluster = getVoicesPerCluster();
    if (cluster > 0 && d.index % cluster != d.stackIndex)
        KT_RTLog::postLimited(
            gStackIndexLog, "ALERT! myVoiceData[ %d ].stackIndex %d", int(v), int(d.stackIndex));

    const int32_t playing = d.playing.load(std::memory_order_relaxed);
    if (d.note.noteVelocity < 1) {
        if (playing != 0) {
            d.gateStep = kReleaseStep;
            d.fastGateChunks = kReleaseChunks;
            triggerInPass(v, 0, 0.f, d.pitch1, io);
            d.gate = 0;
            d.sinceGateOff = 1;
        }
        d.chunksTillnextEvent = voiceData::kNoEvent;
        return;
    }

    const bool legato = d.legato != 0;
    const bool continuous = continuousEnvOn();
    const float velocity = float(d.note.noteVelocity) / 127.f;
    if (!legato && ((playing == 1 && !continuous) || (playing == 2 && d.fastGateChunks > 2))) {
        // The voice still sounds: fade it out first, the note starts after the fade.
        d.fastGateStamp = io->mSubBlockCounter + uint64_t(first + c);
        if (playing == 2) {
            KT_RTLog::postLimited(gFastGateLog,
                "fastGate interrupted with %d chunkcs left - making them chunksTillnextEvent",
                int(d.fastGateChunks));
            d.chunksTillnextEvent = c + d.fastGateChunks;
        } else {
            d.playing.store(2, std::memory_order_relaxed);
            d.gateStep = kFastGateStep;
            d.fastGateChunks = kFastGateChunks;
            triggerInPass(v, 2, velocity, d.pitch1, io);
            d.gate = 0;
            d.chunksTillnextEvent = c + kFastGateChunks;
        }
        return;
    }

    d.fastGateStamp = 0;
    int32_t kind = 1;
    if (continuous && playing != 0 && d.needsReset == 0)
        kind = 3;
    d.needsReset = 0;
    // A tuned note (a fractional note number) keeps its fraction beyond its key's pitch.
    d.pitch1 = computePitch(v, d.note.key1) + (d.note.note1 - float(d.note.key1));
    d.pitch2 = computePitch(v, d.note.key2) + (d.note.note2 - float(d.note.key2));
    const int32_t channel = d.note.channel;
    const bool channelOk = channel >= 0 && channel < kNumChannels;
    if (!legato) {
        d.velocity = velocity;
        if (channelOk) {
            for (int32_t k = 0; k < 4; ++k) {
                mChannels[channel].slopes[k].store(0.f, std::memory_order_relaxed);
                d.controllers[k] = mChannels[channel].controllers[k];
            }
        }
    }
    const int32_t pressureKey = std::clamp(
        (p != nullptr && p->notePriority == kPriorityHighest) ? d.note.key2 : d.note.key1, 0, 127);
    d.pressure = channelOk ? mChannels[channel].pressure[pressureKey] : 0.f;
    d.gateStep = 0.f;
    d.gateLevel = 1.f;
    d.fastGateChunks = voiceData::kNoFade;
    d.playing.store(1, std::memory_order_relaxed);
    startNoteSources(v);
    startGlide(v, legato);
    if (!legato)
        triggerInPass(v, kind, d.velocity, d.pitch1, io);
    if (d.stackIndex == 0 || isPolyphonicMode())
        mNewCurrentVoice = v;
    d.gate = 1;
    d.sinceGateOff = 0;
    d.channel = channel;
    if (channelOk)
        mChannels[channel].lastStartedVoice = v;
    if (d.pendingRelease != 0) {
        d.pendingRelease = 0;
        d.state = voiceData::scheduleRelease;
        d.note.noteVelocity = 0;
        d.age = 0;
        // Counted from the end of this block: the loop takes n off before the next one.
        d.chunksTillnextEvent = d.pendingReleaseDelay + n;
    } else {
        d.chunksTillnextEvent = voiceData::kNoEvent;
    }
}

// ---- one voice ----------------------------------------------------------------------------------

void KT_VoiceCircuit::runPrePass(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr || frame == nullptr || io == nullptr || !isValidCall(first, n))
        return;
    int32_t current = io->mCurrentVoice;
    if (current < 0 || current >= mNumVoices)
        current = 0;
    // The pre-pass renders for the current voice: it draws from that voice's sequence.
    KT_RandomSequence::StreamScope noise(mVoiceNoise[current].sequence);
    for (int32_t i = 0; i < block->runLength; ++i) {
        const KT_ProcessFrame* entry = KT_VoiceRunList::frameAt(*block, i);
        if (entry == nullptr)
            continue;
        const KT_ProcessFrame& shared = *entry;
        const bool enabled
            = (shared.frameFlags & KT_FRAME_Active) != 0 && (shared.frameFlags & 0x0FFF0000) == 0;
        if (shared.callback == nullptr || !enabled || !shared.module->wantsSecondPass())
            continue;
        KT_ProcessFrame local = shared;
        local.myData = childVoiceMemory(shared, current);
        if (local.myData == nullptr)
            continue;
        local.voiceIndex = uint8_t(current);
        local.passThrough = frame->passThrough;
        int32_t callFirst = first;
        int32_t callCount = n;
        local.callback(&callFirst, &callCount, &local, io);
    }
}

void* KT_VoiceCircuit::childVoiceMemory(const KT_ProcessFrame& childFrame, int32_t voice)
{
    if (voice == 0 || childFrame.myData == nullptr)
        return childFrame.myData;
    const KT_AudioObject* module = childFrame.module;
    const int32_t stride = module != nullptr ? (module->mVoiceStride & ~3) : 0;
    if (stride <= 0 || voice >= module->mVoiceCount) {
        if (!mChildMemoryReported.exchange(true))
            KT_RTLog::post("ALERT! KT_VoiceCircuit %s: module %s has no state for voice %d", mName,
                module != nullptr ? module->getName() : "?", int(voice));
        return nullptr;
    }
    return static_cast<uint8_t*>(childFrame.myData) + size_t(voice) * size_t(stride);
}

bool KT_VoiceCircuit::runVoiceChildren(
    int32_t first, int32_t n, const KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive)
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr)
        return false;
    const int32_t v = frame->voiceIndex;
    int32_t silent = 0;
    for (int32_t i = 0; i < block->runLength; ++i) {
        const KT_ProcessFrame* entry = KT_VoiceRunList::frameAt(*block, i);
        if (entry == nullptr)
            continue;
        const KT_ProcessFrame& shared = *entry;
        KT_AudioObject* module = shared.module;
        if (inactive && !KT_VoiceRunList::runsForInactiveVoice(*module))
            continue;
        // Every voice runs on its own copy of the frame: workers never share one.
        KT_ProcessFrame local = shared;
        local.myData = childVoiceMemory(shared, v);
        if (local.myData == nullptr && shared.myData != nullptr)
            continue;
        local.voiceIndex = uint8_t(v);
        local.passThrough = frame->passThrough;
        local.frameFlags = (shared.frameFlags & ~int32_t(KT_FRAME_VoiceSilent)) | silent;
        runModule(first, n, &local, io);
        silent = local.frameFlags & KT_FRAME_VoiceSilent;
    }
    return silent != 0;
}

void KT_VoiceCircuit::renderVoice(
    int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive)
{
    if (frame == nullptr || io == nullptr || frame->voiceIndex >= mNumVoices
        || !isValidCall(first, n))
        return;
    const int32_t v = frame->voiceIndex;
    beginVoiceRender(v);
    try {
        renderVoiceImpl(first, n, frame, io, inactive, false);
    } catch (...) {
        reportRenderFailure(v);
        silenceVoice(v, kPendingFailed, false);
    }
    commitView(v);
}

bool KT_VoiceCircuit::applyVoiceModulators(KT_ProcessFrame* frame, int32_t first, KT_RenderIO* io)
{
    bool any = false;
    for (KT_CircuitModulator* link = mModulatorHead; link != nullptr; link = link->mNextModulator)
        any = link->modulate(this, getSharedMemory(), io) || any;
    return any;
}

void KT_VoiceCircuit::restoreVoiceModulators(KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_CircuitModulator* last = mModulatorHead;
    while (last != nullptr && last->mNextModulator != nullptr)
        last = last->mNextModulator;
    for (KT_CircuitModulator* link = last; link != nullptr; link = link->mPrevModulator) {
        link->restore(this, io);
        if (link == mModulatorHead)
            break;
    }
}

void KT_VoiceCircuit::renderVoiceImpl(
    int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive, bool deferred)
{
    if (frame == nullptr || frame->voiceIndex >= mNumVoices)
        return;
    KT_RandomSequence::StreamScope noise(mVoiceNoise[frame->voiceIndex].sequence);
    bool modulators = false;
    if (!openVoiceRender(first, n, frame, io, inactive, deferred, modulators))
        return;
    const bool silent = runVoiceChildren(first, n, frame, io, inactive);
    closeVoiceRender(first, n, frame, io, inactive, deferred, silent, modulators);
}

bool KT_VoiceCircuit::openVoiceRender(int32_t first, int32_t n, KT_ProcessFrame* frame,
    KT_RenderIO* io, bool inactive, bool deferred, bool& modulators)
{
    KT_VoiceParams* params = getParams();
    if (params == nullptr || frame == nullptr || io == nullptr || !isValidCall(first, n))
        return false;
    const int32_t v = frame->voiceIndex;
    if (v >= mNumVoices)
        return false;
    voiceData& d = mVoices[v];
    VoiceChannelView& view = mView[v];
    const KT_VoiceParams& p = *params;

    float bend[16] {};
    smoothControllers(d, view, io, first, n, bend);
    writeCurrentSourceValues(d, p, io, first, n);
    // Without a linked modulator there is nothing to apply, and the activity question walks the
    // whole child tree (a cast per child) for every voice.
    modulators = mModulatorHead != nullptr && isActiveRequested()
        && applyVoiceModulators(frame, first, io);
    applySlotModulations(first, n, io);
    io->mCurrentKey = d.note.key1;
    io->mCurrentVelocity = int32_t(d.velocity * 127.f + 0.5f);
    writeVoiceRows(d, view, p, io, first, n, inactive, bend);

    const int32_t gateSource = mFirstModSource + kSrcGate;
    const bool gateCell = io->mModValues != nullptr && gateSource >= 0
        && gateSource < std::min(io->mNumModBuffers, 64);
    if (gateCell)
        io->mModValues[gateSource] = 1;
    if (d.fastGateChunks < voiceData::kNoFade) {
        d.fastGateChunks -= n;
        if (d.fastGateChunks <= 0) {
            d.gateStep = 0.f;
            if (gateCell)
                io->mModValues[gateSource] = 0;
            if (d.playing.load(std::memory_order_relaxed) == 2)
                silenceVoice(v, kPendingFadeEnd, deferred);
            d.gateLevel = 0.f;
            d.fastGateChunks = 0;
        }
    }
    return true;
}

void KT_VoiceCircuit::closeVoiceRender(int32_t first, int32_t n, KT_ProcessFrame* frame,
    KT_RenderIO* io, bool inactive, bool deferred, bool silent, bool modulators)
{
    const int32_t v = frame->voiceIndex;
    voiceData& d = mVoices[v];
    if (silent && !inactive)
        silenceVoice(v, kPendingSilent, deferred);

    restoreSlotModulations(io);
    if (modulators)
        restoreVoiceModulators(frame, io);

    const int32_t last = 4 * (first + n) - 1;
    const int32_t rows = std::min(io->mNumModBuffers, int32_t(64));
    for (int32_t r = 0; r < rows && io->mModRows != nullptr; ++r)
        d.modSnapshot[r] = io->mModRows[16 * r + last];

    if (!keepVoiceFinite(d)) {
        if (!mNonFiniteReported.exchange(true))
            KT_RTLog::post(
                "ALERT! KT_VoiceCircuit %s: voice %d went non-finite - cleared", mName, int(v));
        silenceVoice(v, kPendingFailed, deferred);
    }
}
