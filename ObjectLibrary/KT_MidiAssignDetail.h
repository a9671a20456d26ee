#pragma once
// Process-wide state of the MIDI-assignment files, shared by the map's source files. Not part of
// the map's interface.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace KT_MidiAssignDetail {

/** Writes of any MIDI-assign file in the process. */
std::atomic<int32_t>& generation();
/** Held while a MIDI-assign file is read or written. */
std::mutex& fileMutex();

} // namespace KT_MidiAssignDetail
