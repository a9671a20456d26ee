#pragma once
/**
 * Reading Standard MIDI Files for the command-line tools.
 *
 * `readMidiFile` takes the bytes of a whole file and gives back its channel messages with their
 * times in seconds, in time order over all tracks, or a one-line error. The file comes from
 * anywhere: every chunk, event, meta and system-exclusive length and every variable-length
 * number is checked against the bytes left, and the number of tracks, messages and the playing
 * time are capped, so a damaged or hostile file costs bounded memory and time and nothing is
 * read outside the given bytes.
 *
 * Timing: formats 0 and 1 play their tracks together under one tempo map (the tempo events of
 * every track); format 2 plays its tracks one after another, each under its own tempo events.
 * A division in SMPTE frames gives a fixed time per tick, and tempo events do not apply.
 * System-exclusive and meta events are read past; only tempo events are used.
 *
 * Thread contract: any thread (no shared state).
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZarnMidiFile {

/** One channel message (status 0x80 .. 0xEF with its data bytes) at its time. */
struct TimedMessage {
    double seconds;
    uint8_t bytes[3];
    int32_t size; ///< 2 or 3, as the status byte asks
};

/** What a file may hold before it is refused. */
struct Limits {
    size_t maxTracks = 4096;
    /** Channel messages and tempo changes together (each costs memory while reading). */
    size_t maxEvents = 5000000;
    /** No message may play later than this. */
    double maxSeconds = 3600.0;
};

struct ReadResult {
    /** The channel messages in time order (file order among equal times); empty on error. */
    std::vector<TimedMessage> messages;
    /** Empty when the file was read; otherwise one line saying what is wrong and where. */
    std::string error;

    bool ok() const { return error.empty(); }
};

/** Reads the `size` bytes at `data` as a Standard MIDI File. Never reads outside them. */
ReadResult readMidiFile(const uint8_t* data, size_t size, const Limits& limits = {});

} // namespace ZarnMidiFile
