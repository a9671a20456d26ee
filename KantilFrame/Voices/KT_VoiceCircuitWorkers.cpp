// The voice circuit's slots and worker threads: one slot per voice holds a copy of the render
// record and a buffer for its rows; a voice's part of the block renders there, posted to the
// worker pool while the pass uses workers, else at once on the audio thread; the slots are
// merged into the render record in visiting order after the voice loop (see
// KT_VoiceCircuitRender.cpp).
//
// Thread contract: `startWorkers`, `stopWorkers` and `prepareRenderBuffers` on the engaging thread
// (construction, set-up, destruction) while nothing renders; `renderJob` on a voice worker or the
// audio thread; everything else on the audio thread inside the render call. A slot belongs to the
// audio thread until it is posted and again once the pool's `finish` has returned; in between,
// to whoever claimed it. No lock, no allocation after set-up.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "Platform/KT_PlatformThreads.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "KantilFrame/KT_VoiceCircuit";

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

void KT_VoiceCircuit::runJob(void* circuit, int32_t voice)
{
    static_cast<KT_VoiceCircuit*>(circuit)->renderJob(voice);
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
    prepareJob(voice, first, n, &voiceFrame, io);
    mSlotUse[voice] = kSlotInline;
    renderJob(voice);
}

void KT_VoiceCircuit::mergeSlots(KT_RenderIO* io)
{
    for (int32_t i = 0; i < mNumVoices; ++i) {
        const int32_t v = mVisitOrder[i];
        const uint8_t use = mSlotUse[v];
        if (use == kSlotUnused)
            continue;
        mSlotUse[v] = kSlotUnused;
        const VoiceAsyncData& job = mJobs[size_t(v)];
        const int32_t begin = 16 * job.first;
        const int32_t frames = 16 * job.count;
        const int32_t buses = std::min(io->mNumBuses, job.io.mNumBuses);
        for (int32_t r = 0; r < buses && io->mAudioRows != nullptr; ++r) {
            float* to = io->mAudioRows + 64 * r + begin;
            const float* from = job.io.mAudioRows + 64 * r + begin;
            for (int32_t f = 0; f < frames; ++f)
                to[f] += from[f];
        }
        // The record's rows and current values end as a render straight into it leaves them.
        const int32_t rows = std::min({ io->mNumModBuffers, job.io.mNumModBuffers, int32_t(64) });
        for (int32_t r = 0; r < rows; ++r) {
            if (io->mModRows != nullptr)
                std::memcpy(io->mModRows + 16 * r + 4 * job.first,
                    job.io.mModRows + 16 * r + 4 * job.first,
                    sizeof(float) * 4 * size_t(job.count));
            io->mModSourceValues[r] = job.io.mModSourceValues[r];
            if (io->mModValues != nullptr)
                io->mModValues[r] = job.io.mModValues[r];
        }
        io->mCurrentKey = job.io.mCurrentKey;
        io->mCurrentVelocity = job.io.mCurrentVelocity;
        commitView(v);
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
