#pragma once
/**
 * A bounded walk over the RIFF structure of a file before the RIFF library opens it. The library
 * trusts the lengths in the headers: it walks as many chunk headers as the container's size field
 * claims (past the end of a short file it reads empty headers, millions of them), allocates a
 * chunk's claimed length when its data is loaded, and follows nested lists as deep as they go.
 * This walk accepts a file only when every chunk lies inside the container, the container inside
 * the file, the lists nest at most `kMaxListDepth` deep and there are at most `kMaxChunks` chunks;
 * it walks the chunks exactly as the library does (pad bytes, list headers, both byte orders).
 * Chunks named "RIFF" or "RIFX" inside the container are refused: the library would take such a
 * header as a change of the whole file's byte order.
 *
 * Thread contract: plain function; any thread.
 */
#include <cstddef>
#include <cstdint>

namespace NKS_RiffCheck {

/** Largest NKS file read (a preset's state is a few KB to a few MB). */
constexpr size_t kMaxFileBytes = size_t(32) << 20;
/** Chunks of all lists together. */
constexpr int32_t kMaxChunks = 4096;
/** Lists inside lists below the container. */
constexpr int32_t kMaxListDepth = 8;

/** Throws `FormatException` naming the first fault. */
void check(const uint8_t* data, size_t size);

} // namespace NKS_RiffCheck
