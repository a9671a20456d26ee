#pragma once
/**
 * `KT_Relaxed`: a single relaxed atomic load or store of a plain field that one thread writes and
 * others read as a snapshot (meters, figures, flags). The field keeps its plain type, so a block
 * laid out in memory keeps its layout.
 *
 * Thread contract: any thread; each call is one relaxed atomic access, lock-free for the
 * fields it is used on (at most 8 bytes, naturally aligned).
 */
#include <atomic>

namespace KT_Relaxed {

template <typename T> inline T load(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T> inline void store(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

} // namespace KT_Relaxed
