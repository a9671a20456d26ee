// The voice workers and the lock-free hand-off of jobs (see KT_VoiceWorkerPool.h).
//
// Counters only grow (modulo 2^32): `mPosted` jobs were posted, `mClaimed` were taken, `mDone`
// have run. A job sits in a slot that goes from free to posted (audio thread, after it wrote the
// job), to claimed (one compare-exchange by whoever takes it), and back to free once `finish` has
// seen every job of the slots done. A claim succeeds only on a posted slot, so a thread whose view
// of the slots is old can take nothing but a job posted now.
//
// Sleeping without lost wakes: a worker sets its idle bit and then looks for work; a post stores
// the new count and then looks for idle bits. Both steps are sequentially consistent, so one of
// the two sees the other: either the worker finds the job, or the post finds the bit and wakes
// it. A waker clears the bit it takes before it sets the worker's token, so every token set is
// consumed by exactly one wait.

#include "KantilFrame/Voices/KT_VoiceWorkerPool.h"
#include "KantilFrame/Base/KT_RTLog.h"

#include "Platform/KT_Platform.h"
#include "Platform/KT_PlatformThreads.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>

namespace {

/**
 * How long the audio thread spins for running jobs before it sleeps: a few voices' renders. A
 * worker that takes longer has most likely lost its processor.
 */
constexpr uint64_t kSpinNs = 500'000;
/**
 * How long a worker that ran a job looks for the next one before it sleeps: the gap between two
 * passes of one host block (the merge, the effects, the next pre-pass), which is shorter than a
 * wake takes.
 */
constexpr uint64_t kIdleSpinNs = 50'000;
/** Passes after which `followCaller` reads the caller's scheduling again. */
constexpr int32_t kSchedulingRecheckPasses = 1024;

/**
 * Whether count `a` has reached `b` (modulo 2^32). At or past, not only at: were a job ever run
 * twice, the audio thread would go on with a wrong voice rather than wait for ever.
 */
bool reached(uint32_t a, uint32_t b)
{
    return int32_t(a - b) >= 0;
}

uint64_t pack(const KT_Platform::ThreadScheduling& s)
{
    return (uint64_t(uint32_t(s.policy)) << 32) | uint32_t(s.priority);
}

KT_Platform::ThreadScheduling unpack(uint64_t packed)
{
    return { int32_t(uint32_t(packed >> 32)), int32_t(uint32_t(packed)) };
}

} // namespace

KT_VoiceWorkerPool::KT_VoiceWorkerPool()
{
    for (std::atomic<int32_t>& runner : mRanBy)
        runner.store(-1, std::memory_order_relaxed);
}

void KT_VoiceWorkerPool::start(int32_t workers, JobFunction job, void* context)
{
    stop();
    mQuit.store(false);
    mJob = job;
    mContext = context;
    const int32_t count = std::clamp(workers, 1, kMaxWorkers);
    mWorkers = std::make_unique<Worker[]>(size_t(count));
    try {
        for (int32_t w = 0; w < count; ++w) {
            mWorkers[size_t(w)].thread = std::thread(&KT_VoiceWorkerPool::workerLoop, this, w);
            mWorkerCount = w + 1;
        }
    } catch (...) {
        // The workers that did start must end before the exception leaves.
        stop();
        throw;
    }
}

void KT_VoiceWorkerPool::stop()
{
    if (!mWorkers)
        return;
    mQuit.store(true);
    for (int32_t w = 0; w < mWorkerCount; ++w) {
        Worker& worker = mWorkers[size_t(w)];
        worker.token.store(1, std::memory_order_release);
        KT_Platform::wakeWord(worker.token, 1);
    }
    for (int32_t w = 0; w < mWorkerCount; ++w) {
        if (mWorkers[size_t(w)].thread.joinable())
            mWorkers[size_t(w)].thread.join();
    }
    mWorkers.reset();
    mWorkerCount = 0;
    mIdle.store(0);
}

// ---- audio thread -------------------------------------------------------------------------------

void KT_VoiceWorkerPool::followCaller()
{
    const std::thread::id self = std::this_thread::get_id();
    if (self == mCaller && ++mCallerPasses < kSchedulingRecheckPasses)
        return;
    mCaller = self;
    mCallerPasses = 0;
    KT_Platform::ThreadScheduling scheduling;
    if (KT_Platform::callingThreadScheduling(scheduling))
        mScheduling.store(pack(scheduling), std::memory_order_relaxed);
}

bool KT_VoiceWorkerPool::post(int32_t job)
{
    const int32_t slot = mSlotsUsed.load(std::memory_order_relaxed);
    if (mWorkerCount == 0 || slot >= kMaxJobs || job < 0 || job >= kMaxJobs)
        return false;
    mSlotJob[slot].store(job, std::memory_order_relaxed);
    mSlotState[slot].store(kPosted, std::memory_order_release);
    mSlotsUsed.store(slot + 1, std::memory_order_release);
    mPosted.store(mPosted.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    if (mIdle.load(std::memory_order_seq_cst) != 0)
        wakeOne();
    return true;
}

void KT_VoiceWorkerPool::finish()
{
    const uint32_t target = mPosted.load(std::memory_order_relaxed);
    if (mCallerHelps) {
        while (runOne(0)) { }
    }
    if (!reached(mDone.load(std::memory_order_acquire), target))
        waitUntilDone(target);
    // Every job has run: the slots are free for the next ones.
    const int32_t used = mSlotsUsed.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < used; ++i)
        mSlotState[i].store(kFree, std::memory_order_relaxed);
    mSlotsUsed.store(0, std::memory_order_release);
}

void KT_VoiceWorkerPool::waitUntilDone(uint32_t target)
{
    // A running job ends soon: spinning costs less than a sleep and a wake. One that a preempted
    // worker holds may take long, and then the audio thread sleeps rather than burn its core.
    const uint64_t start = KT_Platform::monotonicNs();
    for (int32_t i = 1;; ++i) {
        if (reached(mDone.load(std::memory_order_acquire), target))
            return;
        _mm_pause();
        if ((i & 63) == 0 && KT_Platform::monotonicNs() - start > kSpinNs)
            break;
    }
    for (;;) {
        mCallerWaiting.store(1, std::memory_order_seq_cst);
        const uint32_t done = mDone.load(std::memory_order_seq_cst);
        if (reached(done, target))
            break;
        KT_Platform::waitWhileEqual(mDone, done);
    }
    mCallerWaiting.store(0, std::memory_order_relaxed);
}

// ---- any thread -----------------------------------------------------------------------------

bool KT_VoiceWorkerPool::hasUnclaimed() const
{
    return !reached(
        mClaimed.load(std::memory_order_seq_cst), mPosted.load(std::memory_order_seq_cst));
}

int32_t KT_VoiceWorkerPool::claim(int32_t slot)
{
    uint32_t expected = kPosted;
    if (!mSlotState[slot].compare_exchange_strong(
            expected, kClaimed, std::memory_order_acq_rel, std::memory_order_relaxed))
        return -1;
    return mSlotJob[slot].load(std::memory_order_relaxed);
}

bool KT_VoiceWorkerPool::runOne(int32_t runner)
{
    const int32_t used = std::min(mSlotsUsed.load(std::memory_order_acquire), kMaxJobs);
    int32_t job = -1;
    // Its own jobs of the last pass first (their state is in this thread's cache), then any.
    for (int32_t i = 0; i < used && job < 0; ++i) {
        if (mSlotState[i].load(std::memory_order_relaxed) == kPosted
            && mRanBy[mSlotJob[i].load(std::memory_order_relaxed)].load(std::memory_order_relaxed)
                == runner)
            job = claim(i);
    }
    for (int32_t i = 0; i < used && job < 0; ++i) {
        if (mSlotState[i].load(std::memory_order_relaxed) == kPosted)
            job = claim(i);
    }
    if (job < 0)
        return false;
    mRanBy[job].store(runner, std::memory_order_relaxed);
    const uint32_t claimed = mClaimed.fetch_add(1, std::memory_order_seq_cst) + 1;
    // More work than the threads awake can take: one more worker joins before this one renders.
    if (!reached(claimed, mPosted.load(std::memory_order_seq_cst))
        && mIdle.load(std::memory_order_seq_cst) != 0)
        wakeOne();
    mJob(mContext, job);
    const uint32_t done = mDone.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (mCallerWaiting.load(std::memory_order_seq_cst) != 0
        && done == mPosted.load(std::memory_order_relaxed))
        KT_Platform::wakeWord(mDone, 1);
    return true;
}

void KT_VoiceWorkerPool::wakeOne()
{
    uint32_t idle = mIdle.load(std::memory_order_seq_cst);
    while (idle != 0) {
        const uint32_t bit = idle & (~idle + 1u);
        if (mIdle.compare_exchange_weak(idle, idle & ~bit, std::memory_order_seq_cst)) {
            Worker& worker = mWorkers[size_t(std::countr_zero(bit))];
            worker.token.store(1, std::memory_order_release);
            KT_Platform::wakeWord(worker.token, 1);
            return;
        }
    }
}

// ---- voice workers --------------------------------------------------------------------------

void KT_VoiceWorkerPool::adoptScheduling(Worker& worker)
{
    const uint64_t wanted = mScheduling.load(std::memory_order_relaxed);
    if (wanted == kNoScheduling || wanted == worker.scheduling)
        return;
    // Tried once per change: a refusal (no privilege) is not retried every pass.
    worker.scheduling = wanted;
    (void)KT_Platform::setCallingThreadScheduling(unpack(wanted));
}

void KT_VoiceWorkerPool::workerLoop(int32_t index)
{
    Worker& me = mWorkers[size_t(index)];
    const uint32_t bit = 1u << index;
    // Until when the worker looks for the next job before it sleeps (0: it sleeps at once).
    uint64_t spinUntil = 0;
    for (;;) {
        if (mQuit.load(std::memory_order_acquire))
            return;
        adoptScheduling(me);
        bool ran = false;
        {
            // A worker's render is real-time like the audio thread's: its log lines go through
            // the lock-free queue.
            KT_RTLog::RealTimeScope realTime;
            ran = runOne(index + 1);
        }
        if (ran) {
            spinUntil = KT_Platform::monotonicNs() + kIdleSpinNs;
            continue;
        }
        if (spinUntil != 0) {
            for (int32_t i = 0; i < 64 && !hasUnclaimed() && !mQuit.load(std::memory_order_relaxed);
                 ++i)
                _mm_pause();
            if (KT_Platform::monotonicNs() < spinUntil)
                continue;
            spinUntil = 0;
        }
        mIdle.fetch_or(bit, std::memory_order_seq_cst);
        if (hasUnclaimed() || mQuit.load(std::memory_order_seq_cst)) {
            // Work came after all: take the bit back, unless a waker took it (its token is on
            // the way and must be consumed).
            if ((mIdle.fetch_and(~bit, std::memory_order_seq_cst) & bit) != 0)
                continue;
        }
        while (me.token.exchange(0, std::memory_order_acquire) == 0)
            KT_Platform::waitWhileEqual(me.token, 0);
    }
}
