#pragma once
/**
 * A bounded walk over one msgpack value before the library decodes it. The library sizes its
 * arrays and maps by the counts in their headers before it reads the elements, so a damaged
 * chunk whose header claims billions of elements, or strings longer than the chunk, or values
 * nested thousands deep, would make it allocate gigabytes or recurse without end. The walk checks
 * every length and count against the bytes that remain (each element needs at least one byte),
 * limits the nesting depth, and reports the first fault as a `FormatException`; it allocates
 * nothing and runs in time linear in the input.
 *
 * Thread contract: plain function; any thread.
 */
#include <cstddef>
#include <cstdint>

namespace NKS_MsgPackBounds {

/** Deepest nesting of arrays and maps a chunk may have (the NKS chunks need four). */
constexpr int32_t kMaxDepth = 16;

/**
 * Checks that the bytes begin with one complete msgpack value whose every header fits the bytes
 * that remain; returns the value's length. Throws `FormatException` naming the fault.
 */
size_t check(const uint8_t* data, size_t size);

} // namespace NKS_MsgPackBounds
