#pragma once
/**
 * `KT_VoiceWorkerPool`: the voice circuit's worker threads and the hand-off of voice renders to
 * them, without locks.
 *
 * Per render pass the audio thread posts jobs (voice indices) while it visits the voices, then
 * calls `finish`: it runs the jobs that no worker has claimed yet itself and waits for those that
 * are running. A job is claimed by one atomic step on its slot, so whoever runs it (a worker or
 * the audio thread) has it alone; nobody holds a lock that another thread waits for. Each thread
 * first takes the jobs it ran in the last pass and only then others: a voice keeps rendering on
 * the same thread, whose cache still holds its state, as long as the work stays balanced.
 * A worker that finds nothing to claim sleeps on a word of its own (futex) until a post wakes
 * it. Only after a job does it first look for the next one for a short while (50 us): a host
 * block longer than the engine's pass is rendered as several passes one after the other, and a
 * wake takes about as long as a group of voices renders, so a worker woken only by the next
 * pass's posts would find them taken. A post wakes at most one sleeping worker, and only while
 * one sleeps, so a pass costs the audio thread at most one wake per worker. The audio thread spins
 * briefly for the last running jobs, then sleeps until the last one ends.
 *
 * The workers follow the scheduling policy and priority of the thread that posts to them (the
 * host's audio thread): `followCaller` reads it when that thread changes and now and then
 * after, and each worker takes it over the next time it wakes. Where the system refuses (no
 * privilege), the workers keep theirs, silently.
 *
 * Thread contract: `start`, `stop` and `setCallerHelps` on the engaging thread while nothing
 * renders; `followCaller`, `post` and `finish` on the audio thread; the job function on a voice
 * worker or on the audio thread, once per post. Nothing here allocates or throws after `start`.
 */
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class KT_VoiceWorkerPool {
public:
    /** Runs job `job` (what was posted); must not throw. */
    using JobFunction = void (*)(void* context, int32_t job);

    /** One bit per sleeping worker in a 32-bit word. */
    static constexpr int32_t kMaxWorkers = 32;
    /** Jobs between two `finish` calls; a job is a number from 0 to kMaxJobs - 1. */
    static constexpr int32_t kMaxJobs = 32;

    KT_VoiceWorkerPool();
    ~KT_VoiceWorkerPool() { stop(); }
    KT_VoiceWorkerPool(const KT_VoiceWorkerPool&) = delete;
    KT_VoiceWorkerPool& operator=(const KT_VoiceWorkerPool&) = delete;

    /**
     * Starts `workers` threads (clamped to 1 .. kMaxWorkers) running `job` with `context`. When a
     * thread cannot be started, the ones that did are stopped and the thread library's exception
     * leaves.
     */
    void start(int32_t workers, JobFunction job, void* context);
    /** Wakes and joins every worker. */
    void stop();
    int32_t getWorkerCount() const { return mWorkerCount; }
    /** Whether `finish` runs unclaimed jobs itself (on by default) or leaves them all to workers.
     */
    void setCallerHelps(bool on) { mCallerHelps = on; }

    /** Takes the calling thread's scheduling over for the workers when it may have changed. */
    void followCaller();
    /**
     * Hands job (0 .. kMaxJobs - 1) to the workers; false (nothing posted) without workers, when
     * kMaxJobs are posted since the last `finish`, or for a job out of range.
     */
    bool post(int32_t job);
    /** Returns once every posted job has run, running unclaimed ones itself (see above). */
    void finish();

private:
    struct alignas(64) Worker {
        /** 1 while a wake is on its way to this worker (the word it sleeps on). */
        std::atomic<uint32_t> token { 0 };
        /** The packed scheduling this worker runs with. */
        uint64_t scheduling = kNoScheduling;
        std::thread thread;
    };
    static constexpr uint64_t kNoScheduling = ~uint64_t(0);

    /** Slot states. */
    enum : uint32_t { kFree = 0, kPosted = 1, kClaimed = 2 };

    void workerLoop(int32_t index);
    /**
     * Claims one posted job and runs it on behalf of `runner` (0 the caller, w + 1 worker w),
     * one it ran before if there is one; false when none is left to claim.
     */
    bool runOne(int32_t runner);
    /** Claims slot i when it holds a posted job; the job or -1. */
    int32_t claim(int32_t slot);
    bool hasUnclaimed() const;
    /** Wakes one sleeping worker, if any sleeps. */
    void wakeOne();
    void waitUntilDone(uint32_t target);
    void adoptScheduling(Worker& worker);

    // Counts since the start (modulo 2^32): posted, claimed and finished jobs.
    alignas(64) std::atomic<uint32_t> mPosted { 0 };
    alignas(64) std::atomic<uint32_t> mClaimed { 0 };
    alignas(64) std::atomic<uint32_t> mDone { 0 };
    /** Slots in use since the last `finish`, each free, posted or claimed, and its job. */
    alignas(64) std::atomic<int32_t> mSlotsUsed { 0 };
    std::atomic<uint32_t> mSlotState[kMaxJobs] {};
    std::atomic<int32_t> mSlotJob[kMaxJobs] {};
    /** Per job: who ran it last (see `runOne`), -1 at first. */
    std::atomic<int32_t> mRanBy[kMaxJobs];
    /** Bit w set while worker w sleeps (or is about to). */
    alignas(64) std::atomic<uint32_t> mIdle { 0 };
    std::atomic<uint32_t> mCallerWaiting { 0 };
    std::atomic<bool> mQuit { false };
    /** Policy in the high word, priority in the low word; kNoScheduling before the first. */
    std::atomic<uint64_t> mScheduling { kNoScheduling };

    std::unique_ptr<Worker[]> mWorkers;
    int32_t mWorkerCount = 0;
    JobFunction mJob = nullptr;
    void* mContext = nullptr;
    bool mCallerHelps = true;

    // The audio thread's own bookkeeping.
    std::thread::id mCaller;
    int32_t mCallerPasses = 0;
};
