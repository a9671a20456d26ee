#pragma once
/**
 * The program-name line of a VST2 bank chunk: "#pgm=" followed by the program name and a line
 * feed, in front of the state text.
 *
 * Thread contract: any thread (no state).
 */
#include <cstddef>
#include <cstdint>

namespace KT_VstChunkName {

/** The line's head. */
constexpr char kPrefix[] = "#pgm=";
constexpr int32_t kPrefixLength = 5;
/** Room of the name read from a chunk, terminating zero included. */
constexpr size_t kNameBytes = 256;

/**
 * When the chunk's first bytes are the line's head, copies what follows up to the first line
 * feed, the end of the chunk or `kNameBytes` - 1 bytes, whichever comes first, into `name` and
 * answers true; otherwise answers false and leaves `name` empty. Never reads past `size`.
 */
bool read(const char* data, int32_t size, char (&name)[kNameBytes]);

} // namespace KT_VstChunkName
