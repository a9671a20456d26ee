#include "KantilFrame/Base/KT_RTLog.h"

#include "KantilFrame/Base/KT_STD.h"

namespace {

std::atomic<uint64_t> gEpoch { 0 };

static_assert((KT_RTLog::kCapacity & (KT_RTLog::kCapacity - 1)) == 0, "a power of two");
// Zero-filled static storage and a constant-initialised queue: the first post allocates nothing.
KT_RTLogQueue::Slot gSlots[KT_RTLog::kCapacity];
constinit KT_RTLogQueue gQueue(gSlots, KT_RTLog::kCapacity);

// Initial-exec: the flag lives in the static TLS block, so that reading it on a thread that first
// runs this library's code never asks the loader for memory (the library is loaded by dlopen).
// This puts all of the library's thread storage there, and that block has room for about 1.5 kB
// in all after start-up: a host that loads both formats loads two copies of the library, so the
// thread storage must stay small (tests/tools check it; keep large per-thread buffers out).
thread_local bool gRealTimeThread __attribute__((tls_model("initial-exec"))) = false;

void writeToLog(void*, const char* line)
{
    KT_STD::debugPrint("%s", line);
}

} // namespace

bool KT_RTLog::Limiter::allow()
{
    const uint64_t now = gEpoch.load(std::memory_order_acquire);
    uint64_t last = mLastEpoch.load(std::memory_order_relaxed);
    // One winner per drain period, also when several threads share the site.
    while (last != now) {
        if (mLastEpoch.compare_exchange_weak(last, now, std::memory_order_relaxed))
            return true;
    }
    return false;
}

KT_RTLogQueue& KT_RTLog::queue()
{
    return gQueue;
}

bool KT_RTLog::post(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool queued = queue().pushFormattedV(format, args);
    va_end(args);
    return queued;
}

bool KT_RTLog::postV(const char* format, va_list args)
{
    return queue().pushFormattedV(format, args);
}

bool KT_RTLog::postLimited(Limiter& limiter, const char* format, ...)
{
    if (!limiter.allow())
        return false;
    va_list args;
    va_start(args, format);
    const bool queued = queue().pushFormattedV(format, args);
    va_end(args);
    return queued;
}

int32_t KT_RTLog::drain()
{
    KT_RTLogQueue& q = queue();
    const int32_t lines = q.drain(&writeToLog, nullptr);
    const int64_t dropped = q.takeDropped();
    if (dropped > 0)
        KT_STD::debugPrint(
            "KT_RTLog dropped %d messages", int32_t(dropped > INT32_MAX ? INT32_MAX : dropped));
    gEpoch.fetch_add(1, std::memory_order_release);
    return lines;
}

int64_t KT_RTLog::droppedTotal()
{
    return queue().droppedTotal();
}

uint64_t KT_RTLog::epoch()
{
    return gEpoch.load(std::memory_order_acquire);
}

KT_RTLog::RealTimeScope::RealTimeScope() noexcept
    : mWasRealTime(gRealTimeThread)
{
    gRealTimeThread = true;
}

KT_RTLog::RealTimeScope::~RealTimeScope()
{
    gRealTimeThread = mWasRealTime;
}

bool KT_RTLog::isRealTimeThread() noexcept
{
    return gRealTimeThread;
}
