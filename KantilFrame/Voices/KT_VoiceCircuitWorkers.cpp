// The voice circuit's slots and worker threads: one slot per voice holds a copy of the render
// record and a buffer for its rows; a voice's part of the block renders there, posted to the
// worker pool while the pass uses workers, else at once on the audio thread; the slots are
// merged into the render record in visiting order after the voice loop (see
// KT_VoiceCircuitRender.cpp).
//
// A pass without workers renders its voices straight into the record instead, when that leaves
// the record as the merge would: no voice of the pass renders a part before its event (those
// parts go straight into the record during the loop, before the merge adds the slots, so the
// slots' sums would come in another order), and the slot would see the record's bus and row
// counts. Each voice then adds its sums in visiting order, as the merge does; a module reads
// only rows its voice wrote before in the call (the voice's own modulation rows are refilled
// from its snapshot when its render starts), so what earlier voices left in the rows is never
// read. The channel views are still handed back at the merge, in visiting order.
//
// Thread contract: `startWorkers`, `stopWorkers` and `prepareRenderBuffers` on the engaging thread
// (construction, set-up, destruction) while nothing renders; `renderJob` (and through `runJob` a
// group's render) on a voice worker or the audio thread; everything else on the audio thread inside
// the render call. A slot belongs to the audio thread until it is posted and again once the pool's
// `finish` has returned; in between, to whoever claimed it. No lock, no allocation after set-up.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Math/KT_VF.h"
#include "Platform/KT_PlatformThreads.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr const char* kSource = "KantilFrame/KT_VoiceCircuit";

/** Slot use beside the circuit's own: the voice rendered straight into the render record. */
constexpr uint8_t kSlotStraight = 3;

/**
 * Whether no voice of the pass renders a part before its event, asked at the first slot render
 * of the pass (by `voice`, whose part starts at sub-block `first`; `frame` is the circuit's own,
 * with the pass's sub-blocks). The voices visited before it rendered nothing: an event always
 * ends in a slot render.
 */
bool noPartBeforeEvent(const voiceData* voices, const int32_t* visitOrder, int32_t numVoices,
    int32_t voice, int32_t first, const KT_ProcessFrame* frame)
{
    const auto* pass
        = frame != nullptr ? static_cast<const KT_CircuitVoiceState*>(frame->myData) : nullptr;
    // A part that starts after the pass's first sub-block follows a part before its event.
    if (pass == nullptr || first != pass->firstSubBlock)
        return false;
    int32_t position = 0;
    while (position < numVoices && visitOrder[position] != voice)
        ++position;
    for (int32_t i = position + 1; i < numVoices; ++i) {
        const int32_t chunks = voices[visitOrder[i]].chunksTillnextEvent;
        if (chunks > 0 && chunks < pass->numSubBlocks)
            return false;
    }
    return true;
}

bool isValidCall(int32_t first, int32_t count)
{
    return first >= 0 && count >= 1 && first + count <= 4;
}

/** The largest row a module of the subtree (from node on, siblings included) owns, plus one. */
int32_t subtreeRowEnd(KT_Tree* node)
{
    int32_t end = 0;
    for (; node != nullptr; node = node->mNextSibling) {
        if (auto* module = dynamic_cast<KT_AudioObject*>(node)) {
            if (module->mNumModBuffers > 0)
                end = std::max(end, module->mFirstModBuffer + module->mNumModBuffers);
        }
        end = std::max(end, subtreeRowEnd(node->mFirstChild));
    }
    return end;
}

} // namespace

// ---- workers ----------------------------------------------------------------------------------

void KT_VoiceCircuit::startWorkers()
{
    mJobs = std::make_unique<VoiceAsyncData[]>(size_t(mNumVoices));
    // The audio thread renders too: one worker fewer than the processors this thread may use.
    const int32_t workers = std::clamp(KT_Platform::usableProcessors() - 1, 1,
        std::clamp(mNumVoices - 1, 1, KT_VoiceWorkerPool::kMaxWorkers));
    mPool.start(workers, &KT_VoiceCircuit::runJob, this);
}

void KT_VoiceCircuit::setWorkerThresholds(
    const int32_t* level, const int32_t* thresholds, int32_t count)
{
    const bool usable = level != nullptr && thresholds != nullptr && count > 0;
    mThresholdLevel = usable ? level : nullptr;
    mLevelThresholds = usable ? thresholds : nullptr;
    mLevelCount = usable ? count : 0;
}

int32_t KT_VoiceCircuit::currentWorkerThreshold() const
{
    if (mThresholdLevel == nullptr)
        return mWorkerThreshold;
    // The level is written by whichever thread changes the product's settings.
    const int32_t level = std::atomic_ref<int32_t>(const_cast<int32_t&>(*mThresholdLevel))
                              .load(std::memory_order_relaxed);
    return std::max(1, mLevelThresholds[std::clamp(level, 0, mLevelCount - 1)]);
}

void KT_VoiceCircuit::stopWorkers()
{
    mPool.stop();
    mJobs.reset();
    if (mRenderBufferRaw != nullptr) {
        KT_STD::debugPrint("alignedBuffers256 dealloced from %X",
            int(uint32_t(reinterpret_cast<uintptr_t>(mRenderBufferRaw))));
        KT_STD::freeTracked(mRenderBufferRaw, kSource, __LINE__);
    }
    mRenderBufferRaw = nullptr;
    mRenderBuffer = nullptr;
    mSlotStride = 0;
}

void KT_VoiceCircuit::runJob(void* circuit, int32_t job)
{
    auto* self = static_cast<KT_VoiceCircuit*>(circuit);
    if (job >= kFirstGroupJob)
        self->renderGroup(job - kFirstGroupJob);
    else
        self->renderJob(job);
}

void KT_VoiceCircuit::renderJob(int32_t voice)
{
    VoiceAsyncData& job = mJobs[size_t(voice)];
    // Every slot render flushes subnormals, on a worker or not, so both give the same numbers.
    KT_DenormalGuard flush;
    try {
        renderVoiceImpl(job.first, job.count, &job.frame, &job.io, mSlotInactive[voice] != 0, true);
    } catch (...) {
        reportRenderFailure(voice);
        silenceVoice(voice, kPendingFailed, true);
    }
}

// ---- buffers ----------------------------------------------------------------------------------

void KT_VoiceCircuit::prepareRenderBuffers(KT_RenderIO* context)
{
    // Audio rows: every bus a child reads or writes (the circuit's rows from the offset on).
    int32_t audioRows = mChannelOffset + mCircuitChannels;
    int32_t scratchRows = 0;
    if (KT_CircuitBlock* block = getBlock()) {
        for (int32_t i = 0; i < block->numFrames; ++i) {
            const KT_ProcessFrame& frame = block->frames[i];
            if (frame.module == nullptr)
                continue;
            const int32_t channels = std::clamp(frame.module->getNumChannels(), 0, 16);
            audioRows = std::max(audioRows, std::max(frame.inputBus, frame.outputBus) + channels);
            scratchRows = std::max(scratchRows, channels);
        }
    }
    // All rows of the record (capped at 64) so that a worker never reads a row it did not get.
    const int32_t modRows = context != nullptr && context->mNumModBuffers > 0
        ? std::min(context->mNumModBuffers, int32_t(64))
        : 64;
    const int32_t floats = audioRows * 64 + modRows * 16 + 64 + scratchRows * 64;
    const int32_t stride = (floats + 255) & ~255;
    mVoiceRowEnd = subtreeRowEnd(mFirstChild);
    if (mRenderBufferRaw != nullptr && stride == mSlotStride && audioRows == mSlotAudioRows
        && modRows == mSlotModRows && scratchRows == mSlotScratchRows)
        return;

    if (mRenderBufferRaw != nullptr)
        KT_STD::freeTracked(mRenderBufferRaw, kSource, __LINE__);
    const size_t bytes = size_t(mNumVoices) * size_t(stride) * sizeof(float) + 256;
    mRenderBufferRaw = KT_STD::allocTracked(bytes, 16, kSource, __LINE__);
    std::memset(mRenderBufferRaw, 0, bytes);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(mRenderBufferRaw);
    mRenderBuffer = reinterpret_cast<float*>((raw + 255) & ~uintptr_t(255));
    mSlotStride = stride;
    mSlotAudioRows = audioRows;
    mSlotModRows = modRows;
    mSlotScratchRows = scratchRows;
}

void KT_VoiceCircuit::prepareJob(
    int32_t voice, int32_t first, int32_t n, const KT_ProcessFrame* frame, const KT_RenderIO* io)
{
    VoiceAsyncData& job = mJobs[size_t(voice)];
    job.io = *io;
    float* audio = mRenderBuffer + size_t(voice) * size_t(mSlotStride);
    float* mod = audio + 64 * mSlotAudioRows;
    auto* values = reinterpret_cast<int32_t*>(mod + 16 * mSlotModRows);
    float* scratch = reinterpret_cast<float*>(values + 64);
    job.io.mAudioRows = audio;
    job.io.mModRows = mod;
    job.io.mModValues = values;
    job.io.mOutputRows = scratch;
    const int32_t rows = std::clamp(io->mNumModBuffers, 0, mSlotModRows);
    job.io.mNumModBuffers = rows;
    job.io.mNumBuses = std::clamp(io->mNumBuses, 0, mSlotAudioRows);
    if (io->mModRows != nullptr)
        std::memcpy(mod, io->mModRows, sizeof(float) * 16 * size_t(rows));
    else
        std::memset(mod, 0, sizeof(float) * 16 * size_t(rows));
    if (io->mModValues != nullptr)
        std::memcpy(values, io->mModValues, sizeof(int32_t) * size_t(rows));
    else
        std::memset(values, 0, sizeof(int32_t) * size_t(rows));
    for (int32_t r = 0; r < mSlotAudioRows; ++r)
        std::memset(audio + 64 * r + 16 * first, 0, sizeof(float) * 16 * size_t(n));
    job.frame = *frame;
    job.frame.voiceIndex = uint8_t(voice);
    job.first = first;
    job.count = n;
}

void KT_VoiceCircuit::postVoiceJob(
    int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t v = frame != nullptr ? frame->voiceIndex : -1;
    if (!mJobs || mRenderBuffer == nullptr || v < 0 || v >= mNumVoices || io == nullptr
        || !isValidCall(first, n))
        return;
    prepareJob(v, first, n, frame, io);
    if (mPool.post(v)) {
        mSlotUse[v] = kSlotPosted;
        return;
    }
    mSlotUse[v] = kSlotInline;
    renderJob(v);
}

void KT_VoiceCircuit::renderInSlot(int32_t voice, int32_t first, int32_t n,
    const KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive, bool post)
{
    beginVoiceRender(voice);
    KT_ProcessFrame voiceFrame = *frame;
    voiceFrame.voiceIndex = uint8_t(voice);
    if (!mJobs || mRenderBuffer == nullptr) {
        // Without slots (no set-up yet) the voice renders straight into the record.
        try {
            renderVoiceImpl(first, n, &voiceFrame, io, inactive, true);
        } catch (...) {
            reportRenderFailure(voice);
            silenceVoice(voice, kPendingFailed, true);
        }
        commitView(voice);
        return;
    }
    mSlotInactive[voice] = inactive ? 1 : 0;
    if (post) {
        postVoiceJob(first, n, &voiceFrame, io);
        return;
    }
    // The pass decides at its first slot render; the voices after it follow. A pass that renders
    // voices in groups merges their slots, and so the slots of all its voices.
    bool straight = false;
    bool decided = mPassUsesWorkers || mGroupPass;
    for (int32_t v = 0; v < mNumVoices && !decided; ++v) {
        decided = mSlotUse[v] != kSlotUnused;
        straight = mSlotUse[v] == kSlotStraight;
    }
    if (!decided) {
        static_assert(kSlotStraight != kSlotUnused && kSlotStraight != kSlotInline
                && kSlotStraight != kSlotPosted,
            "a straight render is a slot use of its own");
        const bool rowsAsSlot
            = io->mNumBuses <= mSlotAudioRows && io->mNumModBuffers <= mSlotModRows;
        straight = rowsAsSlot
            && noPartBeforeEvent(mVoices, mVisitOrder, mNumVoices, voice, first, frame);
    }
    if (straight) {
        mSlotUse[voice] = kSlotStraight;
        // As a slot's render: subnormals flushed, silence only marked until the merge.
        KT_DenormalGuard flush;
        try {
            renderVoiceImpl(first, n, &voiceFrame, io, inactive, true);
        } catch (...) {
            reportRenderFailure(voice);
            silenceVoice(voice, kPendingFailed, true);
        }
        return;
    }
    prepareJob(voice, first, n, &voiceFrame, io);
    mSlotUse[voice] = kSlotInline;
    renderJob(voice);
}

void KT_VoiceCircuit::mergeSlots(KT_RenderIO* io)
{
    // The slots' rows are added in visiting order; the modulation rows and values follow below.
    int32_t merged[kMaxVoices];
    int32_t mergedCount = 0;
    for (int32_t i = 0; i < mNumVoices; ++i) {
        const int32_t v = mVisitOrder[i];
        const uint8_t use = mSlotUse[v];
        if (use == kSlotUnused)
            continue;
        mSlotUse[v] = kSlotUnused;
        // A straight render left the record as it is: only its view goes back.
        if (use != kSlotStraight) {
            merged[mergedCount++] = v;
            const VoiceAsyncData& job = mJobs[size_t(v)];
            const int32_t begin = 16 * job.first;
            const int32_t frames = 16 * job.count;
            const int32_t rows = std::min(io->mNumBuses, job.io.mNumBuses);
            for (int32_t r = 0; r < rows && io->mAudioRows != nullptr; ++r) {
                float* to = io->mAudioRows + 64 * r + begin;
                const float* from = job.io.mAudioRows + 64 * r + begin;
                // Four frames at a time, each lane the scalar sum.
                for (int32_t f = 0; f < frames; f += 4)
                    (VF::loadu(to + f) + VF::loadu(from + f)).storeu(to + f);
            }
        }
        commitView(v);
    }
    // The record's modulation rows and current values end as the slots, copied back one after
    // another in visiting order, would leave them: at each position the last slot's that has
    // it. So the slots are taken from the last, each for the positions no later one had.
    uint32_t covered = 0; // positions of a row (16) a later slot gave
    for (int32_t k = mergedCount - 1; k >= 0; --k) {
        const VoiceAsyncData& job = mJobs[size_t(merged[k])];
        const int32_t rows = std::min({ io->mNumModBuffers, job.io.mNumModBuffers, int32_t(64) });
        if (k == mergedCount - 1) {
            for (int32_t r = 0; r < rows; ++r) {
                io->mModSourceValues[r] = job.io.mModSourceValues[r];
                if (io->mModValues != nullptr)
                    io->mModValues[r] = job.io.mModValues[r];
            }
            io->mCurrentKey = job.io.mCurrentKey;
            io->mCurrentVelocity = job.io.mCurrentVelocity;
        }
        const int32_t begin = 4 * job.first;
        const int32_t end = 4 * (job.first + job.count);
        const uint32_t range = ((1u << end) - 1u) & ~((1u << begin) - 1u);
        const uint32_t fresh = range & ~covered;
        covered |= range;
        for (int32_t a = begin; a < end && io->mModRows != nullptr;) {
            if (((fresh >> a) & 1u) == 0) {
                ++a;
                continue;
            }
            int32_t b = a;
            while (b < end && ((fresh >> b) & 1u) != 0)
                ++b;
            for (int32_t r = 0; r < rows; ++r)
                std::memcpy(io->mModRows + 16 * r + a, job.io.mModRows + 16 * r + a,
                    sizeof(float) * size_t(b - a));
            a = b;
        }
    }
}

// ---- channel view -------------------------------------------------------------------------------

void KT_VoiceCircuit::beginVoiceRender(int32_t voice)
{
    const voiceData& d = mVoices[voice];
    VoiceChannelView& view = mView[voice];
    const int32_t c = d.channel;
    if (c < 0 || c >= kNumChannels) {
        view = VoiceChannelView {};
    } else {
        const KT_VoiceChannelState& channel = mChannels[c];
        view.channel = c;
        for (int32_t k = 0; k < 4; ++k)
            view.slopes[k] = channel.slopes[k].load(std::memory_order_relaxed);
        view.glidePitch[0] = channel.glidePitch1.load(std::memory_order_relaxed);
        view.glidePitch[1] = channel.glidePitch2.load(std::memory_order_relaxed);
        view.lastStarted = channel.lastStartedVoice == voice;
    }
    if (voiceMode() == kDuo)
        retuneDuo(voice);
}

void KT_VoiceCircuit::commitView(int32_t voice)
{
    const VoiceChannelView& view = mView[voice];
    if (view.channel < 0 || view.channel >= kNumChannels)
        return;
    KT_VoiceChannelState& channel = mChannels[view.channel];
    for (int32_t k = 0; k < 4; ++k)
        channel.slopes[k].store(view.slopes[k], std::memory_order_relaxed);
    // Only while it is still the channel's last started voice (a later start took over).
    if (view.lastStarted && channel.lastStartedVoice == voice) {
        channel.glidePitch1.store(view.glidePitch[0], std::memory_order_relaxed);
        channel.glidePitch2.store(view.glidePitch[1], std::memory_order_relaxed);
    }
}
