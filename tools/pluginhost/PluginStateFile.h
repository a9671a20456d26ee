#pragma once
// The file zarn-render keeps a plug-in's state in: a small header of its own (a marker, a
// version, the format that saved the state, the state's byte count and its CRC-32), then the
// state's bytes exactly as the plug-in gave them. The header lets a damaged or cut file, or a
// state of the other format, be refused before the plug-in sees a byte.
//
//   offset  0  8 bytes  "ZarnStat"
//           8  4 bytes  version, 1 (little-endian)
//          12  4 bytes  format: "VST2" or "VST3"
//          16  8 bytes  byte count of the state (little-endian)
//          24  4 bytes  CRC-32 of the state (little-endian)
//          28           the state

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZarnPluginHost::StateFile {

constexpr size_t kHeaderBytes = 28;

/** The file's bytes for `state` saved by a plug-in of `format` ("VST2" or "VST3"). */
std::string encode(const std::string& format, const std::string& state);

/**
 * The state in a file's bytes, for a plug-in of `format`; false with a message in `error` when
 * the bytes are no state file, another version, cut short or longer than they say, larger than
 * `maxState`, of the other format, or do not match their checksum.
 */
bool decode(const std::string& bytes, const std::string& format, size_t maxState,
    std::string& state, std::string& error);

/** Reads a state file (at most `maxState` bytes of state) and decodes it; false with a message
 *  that names the file. */
bool read(const std::string& path, const std::string& format, size_t maxState, std::string& state,
    std::string& error);

/** Writes `bytes` to a temporary file beside `path` and renames it over `path`: a failed write
 *  leaves an older file as it was. False with a message. */
bool writeReplacing(const std::string& path, const std::string& bytes, std::string& error);

} // namespace ZarnPluginHost::StateFile
