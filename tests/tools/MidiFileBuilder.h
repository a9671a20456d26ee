#pragma once
/**
 * Writes Standard MIDI File bytes for the tests: tracks of timed events and the chunks around
 * them, so each test states its file as music (ticks, tempos, messages) rather than as hex.
 */
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ZarnTest {

using Bytes = std::vector<uint8_t>;

/** A variable-length number as a file stores it: seven bits a byte, most significant first. */
inline Bytes variableLength(uint32_t value)
{
    Bytes out { uint8_t(value & 0x7F) };
    while ((value >>= 7) != 0)
        out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

inline void appendBigEndian(Bytes& to, uint32_t value, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k)
        to.push_back(uint8_t(value >> (8 * k)));
}

/** The body of one track chunk. */
class MidiTrack {
public:
    /** `delta` ticks after the previous event, the given bytes (status optional: running). */
    MidiTrack& event(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        append(variableLength(delta));
        mBytes.insert(mBytes.end(), bytes);
        return *this;
    }
    MidiTrack& tempo(uint32_t delta, uint32_t microsecondsPerQuarter)
    {
        event(delta, { 0xFF, 0x51, 0x03 });
        appendBigEndian(mBytes, microsecondsPerQuarter, 3);
        return *this;
    }
    MidiTrack& meta(uint32_t delta, uint8_t type, const Bytes& data)
    {
        event(delta, { 0xFF, type });
        append(variableLength(uint32_t(data.size())));
        append(data);
        return *this;
    }
    MidiTrack& sysex(uint32_t delta, const Bytes& data)
    {
        event(delta, { 0xF0 });
        append(variableLength(uint32_t(data.size())));
        append(data);
        return *this;
    }
    MidiTrack& end(uint32_t delta = 0) { return event(delta, { 0xFF, 0x2F, 0x00 }); }
    /** Bytes as they are, for damage. */
    MidiTrack& raw(const Bytes& bytes)
    {
        append(bytes);
        return *this;
    }
    const Bytes& bytes() const { return mBytes; }

private:
    void append(const Bytes& bytes) { mBytes.insert(mBytes.end(), bytes.begin(), bytes.end()); }
    Bytes mBytes;
};

/** The header chunk for `trackCount` tracks. */
inline Bytes midiHeader(uint16_t format, uint16_t trackCount, uint16_t division)
{
    Bytes out { 'M', 'T', 'h', 'd' };
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, format, 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, division, 2);
    return out;
}

/** A chunk of the given kind around `body`. */
inline Bytes midiChunk(const char (&kind)[5], const Bytes& body)
{
    Bytes out(kind, kind + 4);
    appendBigEndian(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

/** A whole file: the header naming the tracks given, then their chunks. */
inline Bytes midiFile(uint16_t format, uint16_t division, const std::vector<MidiTrack>& tracks)
{
    Bytes out = midiHeader(format, uint16_t(tracks.size()), division);
    for (const MidiTrack& track : tracks) {
        const Bytes chunk = midiChunk("MTrk", track.bytes());
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

/** An SMPTE division: frames a second (24, 25, 29 or 30) and ticks a frame. */
inline uint16_t smpteDivision(int framesPerSecond, uint8_t ticksPerFrame)
{
    return uint16_t((uint16_t(uint8_t(int8_t(-framesPerSecond))) << 8) | ticksPerFrame);
}

} // namespace ZarnTest
