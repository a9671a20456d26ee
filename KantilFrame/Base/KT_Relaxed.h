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
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KT_Relaxed {

template <typename T> inline T load(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T> inline void store(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

/**
 * Copies `bytes` from `from` with relaxed atomic loads: whole 4-byte words where both ends are
 * aligned to them (the fields another thread stores are words: floats, ints, key bits), single
 * bytes elsewhere. Each word read is one value as its writer stored it, never a torn one.
 */
inline void copy(void* to, const void* from, size_t bytes)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    size_t at = 0;
    if (reinterpret_cast<uintptr_t>(in) % alignof(uint32_t) == 0) {
        for (; at + sizeof(uint32_t) <= bytes; at += sizeof(uint32_t)) {
            const uint32_t word = load(*reinterpret_cast<const uint32_t*>(in + at));
            std::memcpy(out + at, &word, sizeof word);
        }
    }
    for (; at < bytes; ++at)
        out[at] = load(in[at]);
}

} // namespace KT_Relaxed
