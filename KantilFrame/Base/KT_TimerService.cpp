#include "KantilFrame/Base/KT_TimerService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <thread>

namespace {

constexpr int32_t kMaxTimers = 256;
constexpr int64_t kBackgroundPeriodNs = 50'000'000;
// An outside pump this recent keeps the background thread idle.
constexpr int64_t kOutsidePumpGraceNs = 200'000'000;

/**
 * For tests: the longest period any timer and the background thread keep, in ns, from
 * ZARN_TIMER_MS (1 to 50) in the process's environment; 0 (no cap) without it. The threaded
 * cases under ThreadSanitizer set it, so that an instance's timer ticks again and again while the
 * instance is still being made.
 */
int64_t periodCapNs()
{
    static const int64_t cap = [] {
        const char* text = std::getenv("ZARN_TIMER_MS");
        const long ms = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        return ms >= 1 && ms <= 50 ? int64_t(ms) * 1'000'000 : int64_t(0);
    }();
    return cap;
}

struct Timer {
    uint32_t handle = 0;
    int64_t intervalNs = 0;
    int64_t lastTickNs = 0;
    KT_TimerService::Procedure procedure = nullptr;
    void* context = nullptr;
    std::recursive_mutex* lock = nullptr;
};

} // namespace

struct KT_TimerService::Impl {
    // Held for a whole tick, so that killTimer waits until the procedure has returned.
    std::recursive_mutex mapMutex;
    Timer timers[kMaxTimers];
    uint32_t nextHandle = 1;
    /** Slots at and past this one are empty: a pump looks at the used part of the table only. */
    int32_t usedEnd = 0;
    /** No timer is due before this (ns); an idle call that comes earlier looks at no slot. The
     *  host's idle calls come far more often than any timer's interval. Read without the lock by
     *  the outside pump's first look, hence atomic. */
    std::atomic<int64_t> nextDueNs { INT64_MAX };

    std::mutex threadMutex;
    std::condition_variable wake;
    std::thread thread;
    bool allowed = true;
    bool stop = false;
    /** Set by every outside pump without a lock (an idle call takes none when nothing is due). */
    std::atomic<int64_t> lastOutsidePumpNs { 0 };

    Timer* find(uint32_t handle)
    {
        if (handle == 0)
            return nullptr;
        for (Timer& t : timers) {
            if (t.handle == handle)
                return &t;
        }
        return nullptr;
    }

    bool tickLocked(Timer& t, int64_t now)
    {
        t.lastTickNs = now;
        const uint32_t handle = t.handle;
        Procedure procedure = t.procedure;
        void* context = t.context;
        std::recursive_mutex* lock = t.lock;
        if (lock == nullptr) {
            procedure(handle, context, true);
            return true;
        }
        std::unique_lock<std::recursive_mutex> guard(*lock, std::try_to_lock);
        procedure(handle, context, guard.owns_lock());
        return guard.owns_lock();
    }

    /** Sets the earliest due time to one of a timer just started or ticked. Under mapMutex. */
    void noteDue(const Timer& t)
    {
        const int64_t due = t.lastTickNs + t.intervalNs;
        if (due < nextDueNs.load(std::memory_order_relaxed))
            nextDueNs.store(due, std::memory_order_relaxed);
    }

    int32_t pumpAt(int64_t now)
    {
        // Nothing due yet: the common idle call ends here, without the lock or the table.
        if (now < nextDueNs.load(std::memory_order_relaxed))
            return 0;
        std::lock_guard<std::recursive_mutex> guard(mapMutex);
        int32_t ticks = 0;
        // A procedure may start or kill timers: the end is read again each step and a slot
        // emptied on the way is skipped.
        for (int32_t i = 0; i < usedEnd; ++i) {
            Timer& t = timers[i];
            if (t.handle != 0 && now - t.lastTickNs >= t.intervalNs) {
                tickLocked(t, now);
                ++ticks;
            }
        }
        // The next due time from what is left, those the procedures started included.
        int64_t earliest = INT64_MAX;
        for (int32_t i = 0; i < usedEnd; ++i)
            if (timers[i].handle != 0)
                earliest = std::min(earliest, timers[i].lastTickNs + timers[i].intervalNs);
        nextDueNs.store(earliest, std::memory_order_relaxed);
        return ticks;
    }

    void run()
    {
        std::unique_lock<std::mutex> guard(threadMutex);
        while (!stop) {
            wake.wait_for(guard,
                std::chrono::nanoseconds(periodCapNs() > 0 ? periodCapNs() : kBackgroundPeriodNs));
            if (stop)
                break;
            const int64_t now = KT_TimerService::nowNs();
            if (now - lastOutsidePumpNs.load(std::memory_order_relaxed) < kOutsidePumpGraceNs)
                continue;
            guard.unlock();
            pumpAt(now);
            guard.lock();
        }
    }

    void startThreadIfAllowed()
    {
        std::lock_guard<std::mutex> guard(threadMutex);
        if (allowed && !thread.joinable()) {
            stop = false;
            thread = std::thread([this] { run(); });
        }
    }

    void stopThread()
    {
        {
            std::lock_guard<std::mutex> guard(threadMutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard<std::mutex> guard(threadMutex);
        thread = std::thread();
    }
};

KT_TimerService& KT_TimerService::get()
{
    static KT_TimerService service;
    return service;
}

KT_TimerService::KT_TimerService()
    : mImpl(new Impl)
{
}

KT_TimerService::~KT_TimerService()
{
    mImpl->stopThread();
    delete mImpl;
}

int64_t KT_TimerService::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t KT_TimerService::startTimer(
    int32_t intervalMs, Procedure procedure, void* context, std::recursive_mutex* lock)
{
    if (procedure == nullptr)
        return 0;
    uint32_t handle = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(mImpl->mapMutex);
        for (Timer& t : mImpl->timers) {
            if (t.handle != 0)
                continue;
            handle = mImpl->nextHandle++;
            if (mImpl->nextHandle == 0)
                mImpl->nextHandle = 1;
            t.handle = handle;
            t.intervalNs = int64_t(intervalMs > 0 ? intervalMs : 1) * 1'000'000;
            if (periodCapNs() > 0)
                t.intervalNs = std::min(t.intervalNs, periodCapNs());
            t.lastTickNs = nowNs();
            t.procedure = procedure;
            t.context = context;
            t.lock = lock;
            mImpl->usedEnd = std::max(mImpl->usedEnd, int32_t(&t - mImpl->timers) + 1);
            mImpl->noteDue(t);
            break;
        }
    }
    if (handle != 0)
        mImpl->startThreadIfAllowed();
    return handle;
}

void KT_TimerService::killTimer(uint32_t handle)
{
    std::lock_guard<std::recursive_mutex> guard(mImpl->mapMutex);
    if (Timer* t = mImpl->find(handle))
        *t = Timer();
}

bool KT_TimerService::hasTimer(uint32_t handle)
{
    std::lock_guard<std::recursive_mutex> guard(mImpl->mapMutex);
    return mImpl->find(handle) != nullptr;
}

bool KT_TimerService::tick(uint32_t handle)
{
    std::lock_guard<std::recursive_mutex> guard(mImpl->mapMutex);
    Timer* t = mImpl->find(handle);
    return t != nullptr && mImpl->tickLocked(*t, nowNs());
}

int32_t KT_TimerService::pump()
{
    const int64_t now = nowNs();
    mImpl->lastOutsidePumpNs.store(now, std::memory_order_relaxed);
    return mImpl->pumpAt(now);
}

int32_t KT_TimerService::pumpAt(int64_t now)
{
    return mImpl->pumpAt(now);
}

int32_t KT_TimerService::getNumTimers()
{
    std::lock_guard<std::recursive_mutex> guard(mImpl->mapMutex);
    int32_t n = 0;
    for (const Timer& t : mImpl->timers)
        n += t.handle != 0 ? 1 : 0;
    return n;
}

void KT_TimerService::setBackgroundThreadAllowed(bool allowed)
{
    {
        std::lock_guard<std::mutex> guard(mImpl->threadMutex);
        mImpl->allowed = allowed;
    }
    if (!allowed) {
        mImpl->stopThread();
    } else if (getNumTimers() > 0) {
        mImpl->startThreadIfAllowed();
    }
}

bool KT_TimerService::isBackgroundThreadRunning()
{
    std::lock_guard<std::mutex> guard(mImpl->threadMutex);
    return mImpl->thread.joinable();
}
