#pragma once
/**
 * The VST3 state stream: a signed 32-bit little-endian byte count N, then N bytes of the
 * instrument's state text. The reader takes only what the stream delivers: N outside
 * 0..`kMaxStateBytes` is refused before anything is allocated, the buffer grows with the bytes
 * that actually arrive (never past N), and a stream that ends before N bytes is refused whole.
 *
 * Also the two small readings around a restore: the program name of the text's "#pgm=" line
 * and the preset name a host's preset file path gives.
 *
 * Thread contract: any thread but the audio thread (the reader allocates).
 */
#include "KT_VST3/common/KT_Vst3Abi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KT_Vst3State {

/** The largest state text taken (far beyond any real patch, whose text is some kilobytes). */
constexpr int32_t kMaxStateBytes = 16 << 20;
/** States of this many bytes or fewer hold nothing to restore. */
constexpr int32_t kMinStateBytes = 9;
/** Bytes asked of the stream per read. */
constexpr int32_t kReadChunk = 64 << 10;

enum class ReadResult {
    /** `text` holds the N bytes. */
    kText,
    /** N is 8 or less: nothing to restore. */
    kEmpty,
    /** The stream ended inside the byte count. */
    kNoCount,
    /** N is negative or above `kMaxStateBytes`. */
    kBadCount,
    /** The stream ended before N bytes arrived. */
    kShort,
    /** No memory for the text. */
    kNoMemory,
};

/** Reads one framed state; `count` gets N as declared (0 when unread). */
ReadResult read(KT_Vst3::IBStream& stream, std::vector<char>& text, int32_t& count);
/** Writes N and the text; false when the stream took less. */
bool write(KT_Vst3::IBStream& stream, const char* text, int32_t size);

/**
 * The name of a "#pgm=" line at the start of `text` (at most `size` bytes): up to the first
 * line feed or the end of the text, at most `room` - 1 bytes. False without such a line.
 */
bool programName(const char* text, size_t size, char* name, size_t room);

/**
 * The preset name of a preset file path: without the extension when it is "vstpreset", "fxp",
 * "fxb" or "vzp" (checked in that order, exact case), then the part after the last '/' or '\'.
 */
void presetNameFromPath(const char* path, char* name, size_t room);

} // namespace KT_Vst3State
