#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/tools/MidiFileBuilder.h"
#include "tools/midifile/MidiFileReader.h"

#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::Bytes;
using ZarnTest::midiFile;
using ZarnTest::MidiTrack;

namespace {

struct Expected {
    double seconds;
    Bytes bytes;
};

struct ValidCase {
    const char* name;
    Bytes file;
    std::vector<Expected> messages;
};
std::ostream& operator<<(std::ostream& os, const ValidCase& c)
{
    return os << c.name;
}

const uint8_t kOn = 0x90;
const uint8_t kOff = 0x80;

/** Two tracks of notes under a tempo track: the file most damage cases start from. */
Bytes twoTrackSong()
{
    return midiFile(1, 96,
        { MidiTrack().meta(0, 0x03, { 'S', 'o', 'n', 'g' }).tempo(0, 400000).end(),
            MidiTrack().event(0, { kOn, 60, 100 }).event(96, { kOff, 60, 0 }).end(),
            MidiTrack().event(48, { 0xB1, 7, 90 }).event(48, { 0xC1, 5 }).end() });
}

std::vector<ValidCase> validCases()
{
    std::vector<ValidCase> cases;
    // 96 ticks a quarter at the default 120 beats a minute: 0.5 s a quarter.
    cases.push_back({ "format 0 at the default tempo",
        midiFile(0, 96,
            { MidiTrack()
                    .event(0, { kOn, 60, 100 })
                    .event(96, { kOff, 60, 0 })
                    .event(48, { 0xC0, 5 })
                    .event(48, { 0xE0, 0, 64 })
                    .end() }),
        { { 0.0, { kOn, 60, 100 } }, { 0.5, { kOff, 60, 0 } }, { 0.75, { 0xC0, 5 } },
            { 1.0, { 0xE0, 0, 64 } } } });
    // Two quarters at 0.5 s, then 60 beats a minute: a quarter takes a second.
    cases.push_back({ "format 0 with a tempo change",
        midiFile(0, 96,
            { MidiTrack()
                    .event(0, { kOn, 60, 100 })
                    .tempo(192, 1000000)
                    .event(0, { kOff, 60, 0 })
                    .event(96, { kOn, 62, 100 })
                    .end() }),
        { { 0.0, { kOn, 60, 100 } }, { 1.0, { kOff, 60, 0 } }, { 2.0, { kOn, 62, 100 } } } });
    // The tempo track rules every track; equal times keep track order.
    cases.push_back({ "format 1 merges the tracks under one tempo map",
        midiFile(1, 96,
            { MidiTrack().tempo(0, 1000000).tempo(96, 250000).end(),
                MidiTrack().event(48, { kOn, 60, 100 }).event(48, { kOff, 60, 0 }).end(),
                MidiTrack().event(96, { 0x91, 64, 90 }).event(48, { 0x81, 64, 0 }).end() }),
        { { 0.5, { kOn, 60, 100 } }, { 1.0, { kOff, 60, 0 } }, { 1.0, { 0x91, 64, 90 } },
            { 1.125, { 0x81, 64, 0 } } } });
    // A tempo change in a later track of format 1 applies to every track.
    cases.push_back({ "format 1 takes tempo events from any track",
        midiFile(1, 96,
            { MidiTrack().event(0, { kOn, 60, 100 }).event(192, { kOff, 60, 0 }).end(),
                MidiTrack().tempo(96, 250000).end() }),
        { { 0.0, { kOn, 60, 100 } }, { 0.75, { kOff, 60, 0 } } } });
    // Format 2: the second track starts where the first ends, under its own tempo.
    cases.push_back({ "format 2 plays its tracks one after another",
        midiFile(2, 96,
            { MidiTrack().event(0, { kOn, 60, 100 }).event(96, { kOff, 60, 0 }).end(96),
                MidiTrack()
                    .tempo(0, 250000)
                    .event(0, { kOn, 67, 100 })
                    .event(96, { kOff, 67, 0 })
                    .end() }),
        { { 0.0, { kOn, 60, 100 } }, { 0.5, { kOff, 60, 0 } }, { 1.0, { kOn, 67, 100 } },
            { 1.25, { kOff, 67, 0 } } } });
    // 100 ticks a quarter of a second: 10 ms a tick.
    cases.push_back({ "running status, also after meta and system-exclusive events",
        midiFile(0, 100,
            { MidiTrack()
                    .tempo(0, 1000000)
                    .event(0, { kOn, 60, 100 })
                    .event(10, { 62, 100 })
                    .meta(0, 0x01, { 'x' })
                    .sysex(0, { 0x7E, 0x7F, 0x09, 0x01, 0xF7 })
                    .event(10, { 64, 100 })
                    .end() }),
        { { 0.0, { kOn, 60, 100 } }, { 0.1, { kOn, 62, 100 } }, { 0.2, { kOn, 64, 100 } } } });
    // 25 frames of 40 ticks: a millisecond a tick, whatever the tempo events say.
    cases.push_back({ "SMPTE timing at 25 frames a second",
        midiFile(0, ZarnTest::smpteDivision(25, 40),
            { MidiTrack()
                    .tempo(0, 250000)
                    .event(500, { kOn, 60, 100 })
                    .event(1000, { kOff, 60, 0 })
                    .end() }),
        { { 0.5, { kOn, 60, 100 } }, { 1.5, { kOff, 60, 0 } } } });
    cases.push_back({ "SMPTE timing at 30 drop-frame (29.97 frames a second)",
        midiFile(0, ZarnTest::smpteDivision(29, 100),
            { MidiTrack().event(3000, { kOn, 60, 100 }).end() }),
        { { 1.001, { kOn, 60, 100 } } } });
    {
        Bytes file = ZarnTest::midiHeader(0, 1, 96);
        file[7] = 8; // a header of 8 bytes: the two unknown ones are passed over
        file.insert(file.end(), { 0xAB, 0xCD });
        const Bytes alien = ZarnTest::midiChunk("XTRA", { 1, 2, 3 });
        const Bytes track
            = ZarnTest::midiChunk("MTrk", MidiTrack().event(96, { kOn, 60, 100 }).bytes());
        file.insert(file.end(), alien.begin(), alien.end());
        file.insert(file.end(), track.begin(), track.end());
        cases.push_back({ "longer header, an unknown chunk, no end-of-track event", file,
            { { 0.5, { kOn, 60, 100 } } } });
    }
    cases.push_back({ "what follows the end of a track is not played",
        midiFile(0, 96,
            { MidiTrack().event(0, { kOn, 60, 100 }).end().raw({ 0x00, 0x90, 0x40, 0x40, 0x85 }) }),
        { { 0.0, { kOn, 60, 100 } } } });
    cases.push_back({ "a file of meta events only plays nothing",
        midiFile(0, 96, { MidiTrack().meta(0, 0x03, { 'N' }).end(960) }), {} });
    return cases;
}

struct DamagedCase {
    const char* name;
    Bytes file;
    const char* says; ///< part of the error expected
};
std::ostream& operator<<(std::ostream& os, const DamagedCase& c)
{
    return os << c.name;
}

/** A file of format 0 with one track of the given body. */
Bytes oneTrack(const Bytes& body)
{
    return midiFile(0, 96, { MidiTrack().raw(body) });
}

std::vector<DamagedCase> damagedCases()
{
    const Bytes song = twoTrackSong();
    std::vector<DamagedCase> cases;
    for (const size_t cut : { 1, 2, 10 })
        cases.push_back(
            { "the song cut short", Bytes(song.begin(), song.end() - long(cut)), "claims" });
    {
        Bytes file = song;
        file[14 + 4] = 0x7F; // the first track's length: 2 GB
        cases.push_back({ "track length larger than the file", file, "track 1 (byte 14) claims" });
    }
    {
        Bytes file = ZarnTest::midiHeader(1, 65535, 96);
        const Bytes track = ZarnTest::midiChunk("MTrk", MidiTrack().end().bytes());
        file.insert(file.end(), track.begin(), track.end());
        cases.push_back({ "65535 tracks claimed", file, "65535 tracks" });
    }
    {
        Bytes file = midiFile(1, 96, { MidiTrack().end(), MidiTrack().end() });
        file[11] = 3;
        cases.push_back({ "more tracks claimed than the file holds", file, "ends after 2" });
    }
    cases.push_back({ "zero tracks", ZarnTest::midiHeader(0, 0, 96), "no tracks" });
    cases.push_back({ "meta length past the end",
        oneTrack(MidiTrack()
                     .event(0, { 0xFF, 0x01 })
                     .raw(ZarnTest::variableLength(300))
                     .raw({ 'a', 'b' })
                     .bytes()),
        "meta event of 300 bytes" });
    cases.push_back(
        { "meta event without its length", oneTrack({ 0x00, 0xFF, 0x01 }), "meta event length" });
    cases.push_back({ "meta event without its type", oneTrack({ 0x00, 0xFF }), "before its type" });
    cases.push_back({ "system-exclusive length past the end",
        oneTrack(MidiTrack()
                     .event(0, { 0xF0 })
                     .raw(ZarnTest::variableLength(200))
                     .raw({ 0x7E })
                     .bytes()),
        "system-exclusive event of 200 bytes" });
    cases.push_back(
        { "running status with no status", oneTrack({ 0x00, 0x3C, 0x64 }), "no running status" });
    cases.push_back(
        { "a status byte among the data", oneTrack({ 0x00, 0x90, 0x3C, 0x80 }), "among its data" });
    cases.push_back({ "a message cut by the track's end", oneTrack({ 0x00, 0x90, 0x3C }),
        "runs past the track" });
    cases.push_back({ "a track ending after a delta time",
        oneTrack({ 0x00, 0x90, 0x3C, 0x40, 0x10 }), "ends after a delta time" });
    cases.push_back(
        { "a delta time cut by the track's end", oneTrack({ 0x81 }), "runs past the end" });
    cases.push_back({ "a delta time of five bytes",
        oneTrack({ 0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40 }), "longer than four bytes" });
    cases.push_back({ "a real-time byte in a track", oneTrack({ 0x00, 0xF8 }), "0xF8" });
    cases.push_back({ "a tempo of zero", oneTrack(MidiTrack().tempo(0, 0).bytes()), "tempo of 0" });
    cases.push_back(
        { "no header", Bytes { 'R', 'I', 'F', 'F', 0, 0, 0, 4, 'M', 'I', 'D', 'I' }, "no MThd" });
    cases.push_back({ "empty input", Bytes {}, "no MThd" });
    {
        Bytes file = midiFile(0, 96, { MidiTrack().end() });
        file[7] = 4;
        cases.push_back({ "a header of four bytes", file, "fewer than 6" });
        file[7] = 200;
        cases.push_back({ "a header past the end", file, "header chunk claims 200" });
    }
    cases.push_back({ "format 3", midiFile(3, 96, { MidiTrack().end() }), "format 3" });
    cases.push_back(
        { "a division of zero", midiFile(0, 0, { MidiTrack().end() }), "division is 0" });
    cases.push_back({ "SMPTE at 20 frames a second",
        midiFile(0, ZarnTest::smpteDivision(20, 4), { MidiTrack().end() }), "20 frames" });
    cases.push_back({ "SMPTE with no ticks a frame",
        midiFile(0, ZarnTest::smpteDivision(25, 0), { MidiTrack().end() }), "0 ticks a frame" });
    cases.push_back({ "an unknown chunk past the end",
        [] {
            Bytes file = ZarnTest::midiHeader(0, 1, 96);
            file.insert(file.end(), { 'X', 'T', 'R', 'A', 0, 0, 1, 0, 1, 2 });
            return file;
        }(),
        "a chunk (byte 14) claims 256" });
    return cases;
}

void checkRefused(const ZarnMidiFile::ReadResult& result)
{
    BOOST_TEST(!result.ok());
    BOOST_TEST(result.messages.empty());
    BOOST_TEST(result.error.find('\n') == std::string::npos);
}

} // namespace

BOOST_AUTO_TEST_SUITE(MidiFileReader)

BOOST_DATA_TEST_CASE(ValidFilesPlayTheirMessagesAtTheirTimes, bdata::make(validCases()), c)
{
    const ZarnMidiFile::ReadResult result
        = ZarnMidiFile::readMidiFile(c.file.data(), c.file.size());
    BOOST_TEST_REQUIRE(result.ok(), result.error);
    BOOST_TEST_REQUIRE(result.messages.size() == c.messages.size());
    for (size_t k = 0; k < c.messages.size(); ++k) {
        BOOST_TEST_CONTEXT("message " << k)
        {
            const ZarnMidiFile::TimedMessage& got = result.messages[k];
            BOOST_TEST(got.seconds == c.messages[k].seconds, boost::test_tools::tolerance(1e-12));
            BOOST_TEST(Bytes(got.bytes, got.bytes + got.size) == c.messages[k].bytes,
                boost::test_tools::per_element());
        }
    }
}

BOOST_DATA_TEST_CASE(DamagedFilesAreRefusedWithOneLine, bdata::make(damagedCases()), c)
{
    const ZarnMidiFile::ReadResult result
        = ZarnMidiFile::readMidiFile(c.file.data(), c.file.size());
    checkRefused(result);
    BOOST_TEST(result.error.find(c.says) != std::string::npos, result.error);
}

BOOST_AUTO_TEST_CASE(EveryCutOfAValidFileIsRefused)
{
    // Also at every chunk boundary: a file that ends after its header or after a track.
    const Bytes song = twoTrackSong();
    BOOST_TEST_REQUIRE(ZarnMidiFile::readMidiFile(song.data(), song.size()).ok());
    for (size_t length = 0; length < song.size(); ++length) {
        BOOST_TEST_CONTEXT("cut to " << length << " bytes")
        {
            // A copy of exactly the bytes kept, so that the sanitizers see any read past them.
            const Bytes cut(song.begin(), song.begin() + long(length));
            checkRefused(ZarnMidiFile::readMidiFile(cut.data(), cut.size()));
        }
    }
}

BOOST_AUTO_TEST_CASE(LimitsRefuseLargeFiles)
{
    const Bytes song = twoTrackSong(); // 3 tracks, 4 channel messages and 1 tempo, 0.4 s
    struct Case {
        ZarnMidiFile::Limits limits;
        const char* says;
    };
    ZarnMidiFile::Limits tracks, events, seconds;
    tracks.maxTracks = 2;
    events.maxEvents = 4;
    seconds.maxSeconds = 0.3;
    for (const Case& c : { Case { tracks, "3 tracks, more than 2" },
             Case { events, "more than 4 events" }, Case { seconds, "plays past 0.3 seconds" } }) {
        BOOST_TEST_CONTEXT(c.says)
        {
            const ZarnMidiFile::ReadResult result
                = ZarnMidiFile::readMidiFile(song.data(), song.size(), c.limits);
            checkRefused(result);
            BOOST_TEST(result.error.find(c.says) != std::string::npos, result.error);
        }
    }
    ZarnMidiFile::Limits enough;
    enough.maxTracks = 3;
    enough.maxEvents = 5;
    enough.maxSeconds = 0.41;
    BOOST_TEST(ZarnMidiFile::readMidiFile(song.data(), song.size(), enough).ok());
}

BOOST_AUTO_TEST_SUITE_END()
