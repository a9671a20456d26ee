#pragma once
/**
 * `KT_SimpleRecursiveLock`: a scope guard over a counter that marks "the list is writing to the
 * audio manager". It does not block; the parameter echoes of those writes come back on the same
 * thread and test the counter to ignore themselves.
 *
 * Thread contract: the thread that owns the counter (the editor's thread).
 */
#include "KantilFrame/Base/KT_STD.h"

#include <cstdint>

class KT_SimpleRecursiveLock {
public:
    explicit KT_SimpleRecursiveLock(int32_t& counter)
        : mCounter(counter)
    {
        ++mCounter;
    }
    KT_SimpleRecursiveLock(const KT_SimpleRecursiveLock&) = delete;
    KT_SimpleRecursiveLock& operator=(const KT_SimpleRecursiveLock&) = delete;
    ~KT_SimpleRecursiveLock() noexcept(false)
    {
        KT_ASSERT(mCounter > 0, "mLockCount > 0");
        --mCounter;
    }

private:
    int32_t& mCounter;
};
