#pragma once
// Zeroed, 16-byte aligned blocks for the voice memory and audio rows that rigs hand to modules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ZarnTest {

struct AlignedFree {
    void operator()(uint8_t* p) const { std::free(p); }
};
using AlignedBytes = std::unique_ptr<uint8_t, AlignedFree>;

inline size_t roundedBytes(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

/** Zeroed, 16-byte aligned bytes. */
inline AlignedBytes alignedZeroed(size_t bytes)
{
    const size_t rounded = roundedBytes(bytes);
    AlignedBytes block(static_cast<uint8_t*>(std::aligned_alloc(16, rounded)));
    std::memset(block.get(), 0, rounded);
    return block;
}

} // namespace ZarnTest
