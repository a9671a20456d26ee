#include "tools/midifile/MidiFileReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ZarnMidiFile {

namespace {

constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000; // 120 beats a minute
/** Ticks stay exact in a double below this; a longer file is refused before times are made. */
constexpr uint64_t kMaxTick = uint64_t(1) << 52;

/** Reads forward through a range of bytes; every read checks the bytes left first. */
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size, size_t fileOffset)
        : mData(data)
        , mSize(size)
        , mBase(fileOffset)
    {
    }

    size_t left() const { return mSize - mPos; }
    /** The position as an offset into the whole file, for messages. */
    size_t fileOffset() const { return mBase + mPos; }
    const uint8_t* here() const { return mData + mPos; }

    bool byte(uint8_t& out)
    {
        if (left() < 1)
            return false;
        out = mData[mPos++];
        return true;
    }
    bool bigEndian(size_t bytes, uint32_t& out)
    {
        if (left() < bytes)
            return false;
        out = 0;
        for (size_t k = 0; k < bytes; ++k)
            out = (out << 8) | mData[mPos++];
        return true;
    }
    bool skip(size_t bytes)
    {
        if (left() < bytes)
            return false;
        mPos += bytes;
        return true;
    }
    /** A variable-length number: at most four bytes of seven bits, the last without bit 7. */
    bool variableLength(uint32_t& out, std::string& problem)
    {
        out = 0;
        for (int k = 0; k < 4; ++k) {
            uint8_t b = 0;
            if (!byte(b)) {
                problem = "a variable-length number runs past the end";
                return false;
            }
            out = (out << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0)
                return true;
        }
        problem = "a variable-length number is longer than four bytes";
        return false;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    size_t mBase;
};

std::string hexByte(uint8_t value)
{
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

/** Data bytes that follow a channel status. */
size_t dataBytesOf(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

struct TrackEvent {
    uint64_t tick;
    uint32_t track;
    uint8_t bytes[3];
    uint8_t size;
};

struct TempoChange {
    uint64_t tick;
    uint32_t track;
    uint32_t microsecondsPerQuarter;
};

/** Seconds per tick: fixed for SMPTE divisions, else from the tempo and ticks per quarter. */
struct Timing {
    bool smpte = false;
    double secondsPerTick = 0.0; ///< SMPTE only
    uint32_t ticksPerQuarter = 0; ///< metrical only
};

class Reader {
public:
    explicit Reader(const Limits& limits)
        : mLimits(limits)
    {
    }

    bool read(const uint8_t* data, size_t size, ReadResult& result);
    const std::string& error() const { return mError; }

private:
    bool fail(std::string text)
    {
        mError = std::move(text);
        return false;
    }
    bool readHeader(Cursor& file, uint32_t& format, uint32_t& tracks);
    bool readTrack(Cursor track, uint32_t index);
    bool readMeta(Cursor& track, uint64_t tick, uint32_t index, bool& ended);
    bool countEvent();
    /** Times events[begin, end) of one tick-sorted run, starting at `offset` seconds, and
     * gives the seconds at `endTick`. */
    bool place(size_t begin, size_t end, const std::vector<TempoChange>& tempos, double offset,
        uint64_t endTick, std::vector<TimedMessage>& out, double& endSeconds);

    const Limits& mLimits;
    Timing mTiming;
    std::vector<TrackEvent> mEvents;
    std::vector<TempoChange> mTempos;
    std::vector<uint64_t> mTrackEnds;
    size_t mEventCount = 0;
    std::string mError;
};

bool Reader::readHeader(Cursor& file, uint32_t& format, uint32_t& tracks)
{
    uint32_t length = 0;
    if (file.left() < 8 || std::memcmp(file.here(), "MThd", 4) != 0)
        return fail("not a Standard MIDI File (no MThd header)");
    file.skip(4);
    file.bigEndian(4, length);
    if (length < 6)
        return fail("the header chunk is " + std::to_string(length) + " bytes, fewer than 6");
    if (length > file.left())
        return fail("the header chunk claims " + std::to_string(length) + " bytes, "
            + std::to_string(file.left()) + " are left");
    uint32_t division = 0;
    file.bigEndian(2, format);
    file.bigEndian(2, tracks);
    file.bigEndian(2, division);
    file.skip(length - 6); // a longer header may carry more than this reader knows
    if (format > 2)
        return fail("format " + std::to_string(format) + " is not 0, 1 or 2");
    if (tracks == 0)
        return fail("the file holds no tracks");
    if (tracks > mLimits.maxTracks)
        return fail("the header claims " + std::to_string(tracks) + " tracks, more than "
            + std::to_string(mLimits.maxTracks));
    if (division & 0x8000u) {
        // SMPTE: the high byte is minus the frames per second, the low byte ticks per frame.
        const int framesCode = -int(int8_t(uint8_t(division >> 8)));
        const uint32_t ticksPerFrame = division & 0xFFu;
        double framesPerSecond = 0.0;
        switch (framesCode) {
        case 24:
        case 25:
        case 30:
            framesPerSecond = framesCode;
            break;
        case 29:
            framesPerSecond = 30000.0 / 1001.0; // 30 drop-frame
            break;
        default:
            return fail("SMPTE timing of " + std::to_string(framesCode)
                + " frames a second is not 24, 25, 29 or 30");
        }
        if (ticksPerFrame == 0)
            return fail("SMPTE timing with 0 ticks a frame");
        mTiming.smpte = true;
        mTiming.secondsPerTick = 1.0 / (framesPerSecond * double(ticksPerFrame));
    } else {
        if (division == 0)
            return fail("the division is 0 ticks a quarter note");
        mTiming.ticksPerQuarter = division;
    }
    return true;
}

bool Reader::countEvent()
{
    if (++mEventCount > mLimits.maxEvents)
        return fail("the file holds more than " + std::to_string(mLimits.maxEvents) + " events");
    return true;
}

bool Reader::readMeta(Cursor& track, uint64_t tick, uint32_t index, bool& ended)
{
    const size_t at = track.fileOffset() - 1;
    const std::string where
        = "track " + std::to_string(index + 1) + " (byte " + std::to_string(at) + "): ";
    uint8_t type = 0;
    uint32_t length = 0;
    std::string problem;
    if (!track.byte(type))
        return fail(where + "a meta event ends before its type");
    if (!track.variableLength(length, problem))
        return fail(where + "meta event length: " + problem);
    if (length > track.left())
        return fail(where + "a meta event of " + std::to_string(length)
            + " bytes runs past the track's end (" + std::to_string(track.left()) + " left)");
    if (type == 0x51 && length >= 3) {
        uint32_t tempo = 0;
        Cursor value(track.here(), length, track.fileOffset());
        value.bigEndian(3, tempo);
        if (tempo == 0)
            return fail(where + "a tempo of 0 microseconds a quarter note");
        if (!countEvent())
            return false;
        mTempos.push_back({ tick, index, tempo });
    }
    track.skip(length);
    ended = type == 0x2F;
    return true;
}

bool Reader::readTrack(Cursor track, uint32_t index)
{
    uint64_t tick = 0;
    uint8_t running = 0;
    std::string problem;
    const auto where = [&](size_t at) {
        return "track " + std::to_string(index + 1) + " (byte " + std::to_string(at) + "): ";
    };
    // Every pass takes at least one byte, so the loop ends with the track.
    while (track.left() > 0) {
        uint32_t delta = 0;
        if (!track.variableLength(delta, problem))
            return fail(where(track.fileOffset()) + "delta time: " + problem);
        tick += delta;
        if (tick > kMaxTick)
            return fail(where(track.fileOffset()) + "the track runs too many ticks");
        const size_t at = track.fileOffset();
        uint8_t status = 0;
        if (!track.byte(status))
            return fail(where(at) + "the track ends after a delta time");
        TrackEvent event { tick, index, { 0, 0, 0 }, 0 };
        size_t have = 0;
        if (status < 0x80) {
            if (running == 0)
                return fail(where(at) + "data byte " + hexByte(status) + " with no running status");
            event.bytes[1] = status;
            have = 1;
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            event.bytes[0] = status;
            const size_t wanted = dataBytesOf(status);
            for (; have < wanted; ++have) {
                uint8_t value = 0;
                if (!track.byte(value))
                    return fail(
                        where(at) + "message " + hexByte(status) + " runs past the track's end");
                if (value >= 0x80)
                    return fail(where(at) + "message " + hexByte(status) + " holds status byte "
                        + hexByte(value) + " among its data");
                event.bytes[1 + have] = value;
            }
            event.size = uint8_t(1 + wanted);
            if (!countEvent())
                return false;
            mEvents.push_back(event);
        } else if (status == 0xF0 || status == 0xF7) {
            // Meta and system-exclusive events keep the running status: the standard cancels
            // it, but a data byte after one can mean nothing else and some writers rely on it.
            uint32_t length = 0;
            if (!track.variableLength(length, problem))
                return fail(where(at) + "system-exclusive length: " + problem);
            if (!track.skip(length))
                return fail(where(at) + "a system-exclusive event of " + std::to_string(length)
                    + " bytes runs past the track's end (" + std::to_string(track.left())
                    + " left)");
        } else if (status == 0xFF) {
            bool ended = false;
            if (!readMeta(track, tick, index, ended))
                return false;
            if (ended)
                break; // what follows the end of the track is not played
        } else {
            return fail(where(at) + "status byte " + hexByte(status) + " has no place in a file");
        }
    }
    mTrackEnds.push_back(tick);
    return true;
}

bool Reader::place(size_t begin, size_t end, const std::vector<TempoChange>& tempos, double offset,
    uint64_t endTick, std::vector<TimedMessage>& out, double& endSeconds)
{
    uint64_t segmentTick = 0;
    double segmentSeconds = offset;
    double secondsPerTick = mTiming.secondsPerTick;
    if (!mTiming.smpte)
        secondsPerTick
            = double(kDefaultMicrosecondsPerQuarter) * 1e-6 / double(mTiming.ticksPerQuarter);
    size_t nextTempo = 0;
    const auto secondsAt = [&](uint64_t tick) {
        for (; !mTiming.smpte && nextTempo < tempos.size() && tempos[nextTempo].tick <= tick;
             ++nextTempo) {
            segmentSeconds += double(tempos[nextTempo].tick - segmentTick) * secondsPerTick;
            segmentTick = tempos[nextTempo].tick;
            secondsPerTick = double(tempos[nextTempo].microsecondsPerQuarter) * 1e-6
                / double(mTiming.ticksPerQuarter);
        }
        return segmentSeconds + double(tick - segmentTick) * secondsPerTick;
    };
    for (size_t k = begin; k < end; ++k) {
        const TrackEvent& e = mEvents[k];
        const double seconds = secondsAt(e.tick);
        if (!(seconds <= mLimits.maxSeconds)) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", mLimits.maxSeconds);
            return fail(
                "track " + std::to_string(e.track + 1) + " plays past " + limit + " seconds");
        }
        out.push_back({ seconds, { e.bytes[0], e.bytes[1], e.bytes[2] }, e.size });
    }
    endSeconds = secondsAt(endTick);
    return true;
}

bool Reader::read(const uint8_t* data, size_t size, ReadResult& result)
{
    Cursor file(data, size, 0);
    uint32_t format = 0;
    uint32_t tracks = 0;
    if (!readHeader(file, format, tracks))
        return false;
    std::vector<size_t> trackStarts;
    // Every pass takes at least the eight bytes of a chunk's head.
    while (mTrackEnds.size() < tracks) {
        const size_t at = file.fileOffset();
        if (file.left() < 8)
            return fail("the header names " + std::to_string(tracks)
                + " tracks, the file ends after " + std::to_string(mTrackEnds.size()) + " (byte "
                + std::to_string(at) + ")");
        const bool isTrack = std::memcmp(file.here(), "MTrk", 4) == 0;
        uint32_t length = 0;
        file.skip(4);
        file.bigEndian(4, length);
        if (length > file.left())
            return fail(std::string(isTrack ? "track " + std::to_string(mTrackEnds.size() + 1)
                                            : std::string("a chunk"))
                + " (byte " + std::to_string(at) + ") claims " + std::to_string(length) + " bytes, "
                + std::to_string(file.left()) + " are left");
        if (isTrack) {
            trackStarts.push_back(mEvents.size());
            if (!readTrack(
                    Cursor(file.here(), length, file.fileOffset()), uint32_t(mTrackEnds.size())))
                return false;
        }
        file.skip(length); // chunks of other kinds are passed over
    }
    trackStarts.push_back(mEvents.size());

    const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    result.messages.reserve(mEvents.size());
    double endSeconds = 0.0;
    if (format == 2) {
        // One track after another, each under its own tempo events (in file order already).
        double offset = 0.0;
        std::vector<TempoChange> own;
        for (uint32_t t = 0; t < tracks; ++t) {
            own.clear();
            for (const TempoChange& change : mTempos)
                if (change.track == t)
                    own.push_back(change);
            if (!place(trackStarts[t], trackStarts[t + 1], own, offset, mTrackEnds[t],
                    result.messages, endSeconds))
                return false;
            offset = endSeconds;
        }
        return true;
    }
    // Tracks play together: stable sorts keep track order, then file order, at equal ticks.
    std::stable_sort(mEvents.begin(), mEvents.end(), byTick);
    std::stable_sort(mTempos.begin(), mTempos.end(), byTick);
    const uint64_t lastTick = *std::max_element(mTrackEnds.begin(), mTrackEnds.end());
    return place(0, mEvents.size(), mTempos, 0.0, lastTick, result.messages, endSeconds);
}

} // namespace

ReadResult readMidiFile(const uint8_t* data, size_t size, const Limits& limits)
{
    ReadResult result;
    Reader reader(limits);
    if (data == nullptr && size > 0)
        size = 0;
    if (!reader.read(data, size, result)) {
        result.messages.clear();
        result.error = reader.error();
    }
    return result;
}

} // namespace ZarnMidiFile
