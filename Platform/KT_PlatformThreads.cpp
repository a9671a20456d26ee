#include "Platform/KT_PlatformThreads.h"

#include <climits>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace KT_Platform {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
static_assert(std::atomic<uint32_t>::is_always_lock_free);

void waitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected)
{
    // The word's own storage is the futex: the atomic has no other member.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr,
        nullptr, 0);
}

void wakeWord(std::atomic<uint32_t>& word, int32_t count)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE,
        count > 0 ? count : INT_MAX, nullptr, nullptr, 0);
}

int32_t usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? int32_t(count) : 1;
}

bool callingThreadScheduling(ThreadScheduling& out)
{
    int policy = 0;
    sched_param param {};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0)
        return false;
    out.policy = int32_t(policy);
    out.priority = int32_t(param.sched_priority);
    return true;
}

bool setCallingThreadScheduling(const ThreadScheduling& scheduling)
{
    sched_param param {};
    param.sched_priority = scheduling.priority;
    return pthread_setschedparam(pthread_self(), scheduling.policy, &param) == 0;
}

} // namespace KT_Platform
