// The note scheduler: voice assignment and stealing, minimum note length, surplus note offs, the
// sustain pedal, stolen notes that wait for a voice, the full event queue, time slices and offsets,
// out-of-range keys, and a randomized run that checks the voice bookkeeping throughout.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Voices/KT_NoteScheduler.h"

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::occurrences;

namespace {

constexpr int kSlice = 16;

using Event = note_scheduler::Event;

/** A returned event with the frame it falls on, counted from the first drained slice. */
struct Timed {
    Event event;
    int frame;
};

/** Takes every event of `slices` slices, as the voice circuit does. */
std::vector<Timed> drain(note_scheduler& s, int slices, int sliceLength = kSlice)
{
    std::vector<Timed> out;
    for (int slice = 0; slice < slices; ++slice) {
        int calls = 0;
        for (;;) {
            BOOST_REQUIRE_LT(++calls, 200); // every slice ends with key -1
            const Event e = s.nextEvent(sliceLength);
            if (e.key < 0)
                break;
            out.push_back({ e, slice * sliceLength + e.time });
        }
    }
    return out;
}

/** Starts one note of `key` now and returns the voice it got. */
int startNote(note_scheduler& s, int key, int velocity = 100)
{
    s.putEvent(key, velocity, 0);
    const std::vector<Timed> got = drain(s, 1);
    BOOST_REQUIRE_EQUAL(got.size(), 1u);
    BOOST_REQUIRE_EQUAL(got[0].event.key, key);
    BOOST_REQUIRE_EQUAL(got[0].event.velocity, velocity);
    return got[0].event.voice;
}

int countOf(const std::vector<Timed>& events, bool noteOn, int key = -1)
{
    int n = 0;
    for (const Timed& t : events)
        if ((t.event.velocity != 0) == noteOn && (key < 0 || t.event.key == key))
            ++n;
    return n;
}

struct VoiceCase {
    int requested;
    int effective;
    std::array<int, 3> voices;
};
std::ostream& operator<<(std::ostream& os, const VoiceCase& c)
{
    return os << "{" << c.requested << " voices}";
}

const VoiceCase kVoiceCases[] = {
    { 24, 24, { 23, 22, 21 } },
    { 16, 16, { 15, 14, 13 } },
    { 2, 2, { 1, 0, 1 } }, // the third note takes the voice of the oldest
    { 1, 1, { 0, 0, 0 } },
    { 0, 24, { 23, 22, 21 } },
    { 25, 24, { 23, 22, 21 } },
    { -3, 24, { 23, 22, 21 } },
};

struct ShortNoteCase {
    int onFrame;
    int offFrame;
    int expectedOffFrame;
};
std::ostream& operator<<(std::ostream& os, const ShortNoteCase& c)
{
    return os << "{on " << c.onFrame << ", off " << c.offFrame << "}";
}

const ShortNoteCase kShortNoteCases[] = {
    { 10, 60, 138 }, // 50 frames: held to 128 after its start
    { 0, 0, 128 }, // a note off at the same frame
    { 10, 138, 138 }, // exactly 128 frames
    { 10, 200, 200 }, // long enough already
};

struct SliceCase {
    int stamp;
    int offset;
    int slice;
    int expectedSlice;
    int expectedTime;
};
std::ostream& operator<<(std::ostream& os, const SliceCase& c)
{
    return os << "{stamp " << c.stamp << ", offset " << c.offset << ", slice " << c.slice << "}";
}

const SliceCase kSliceCases[] = {
    { 5, 0, 16, 0, 5 },
    { 16, 0, 16, 1, 0 },
    { 40, 0, 16, 2, 8 },
    { 100, 0, 32, 3, 4 },
    { 40, 8, 16, 3, 0 },
    { 0, 8, 16, 0, 8 },
    { 3, 0, 1, 3, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(NoteScheduler)

BOOST_DATA_TEST_CASE(FirstNotesTakeTheHighestVoices, bdata::make(kVoiceCases), c)
{
    note_scheduler s;
    s.setVoiceCount(c.requested, 0);
    BOOST_TEST(s.getNumVoices() == c.effective);
    for (int i = 0; i < 3; ++i)
        BOOST_TEST(startNote(s, 60 + i) == c.voices[size_t(i)]);
}

BOOST_AUTO_TEST_CASE(ResetFreesEveryVoice)
{
    note_scheduler s;
    startNote(s, 60);
    startNote(s, 61);
    s.setPedal(1);
    s.reset();
    BOOST_TEST(s.getSoundCount(60) == 0);
    BOOST_TEST(s.getSoundCount(61) == 0);
    BOOST_TEST(s.getPedalMode() == 0);
    BOOST_TEST(startNote(s, 62) == 23);
    // The notes from before the reset are gone: their note offs find nothing to end.
    s.putEvent(60, 0, 0);
    BOOST_TEST(drain(s, 20).empty());
}

// Voice count and stolen-note mode change only together with a reset: no voice beyond the new
// count may stay in use.
BOOST_AUTO_TEST_CASE(ChangingTheVoiceCountStartsEmpty)
{
    note_scheduler s;
    BOOST_TEST(startNote(s, 60) == 23);
    s.setVoiceCount(2, 1);
    BOOST_TEST(s.getKeepStolen() == 1);
    BOOST_TEST(s.getSoundCount(60) == 0);
    s.putEvent(60, 0, 0);
    BOOST_TEST(drain(s, 20).empty());
    BOOST_TEST(startNote(s, 61) == 1);
    BOOST_TEST(startNote(s, 62) == 0);
}

// A new note takes the free voice that was released longest ago.
BOOST_AUTO_TEST_CASE(FreeVoiceReleasedLongestAgoIsTakenFirst)
{
    note_scheduler s;
    s.setVoiceCount(3, 0);
    const int voiceA = startNote(s, 60);
    const int voiceB = startNote(s, 61);
    startNote(s, 62);
    s.putEvent(61, 0, 200);
    s.putEvent(60, 0, 300);
    BOOST_REQUIRE_EQUAL(drain(s, 30).size(), 2u);
    BOOST_TEST(startNote(s, 63) == voiceB);
    BOOST_TEST(startNote(s, 64) == voiceA);
}

// Due events come in time order within a slice; equal times in the order they were queued.
BOOST_AUTO_TEST_CASE(DueEventsComeInTimeOrder)
{
    note_scheduler s;
    s.putEvent(61, 100, 3);
    s.putEvent(62, 100, 7);
    s.putEvent(63, 100, 7);
    s.putEvent(60, 100, 12);
    const std::vector<Timed> got = drain(s, 1);
    BOOST_REQUIRE_EQUAL(got.size(), 4u);
    const int keys[] = { 61, 62, 63, 60 };
    const int times[] = { 3, 7, 7, 12 };
    for (size_t i = 0; i < 4; ++i) {
        BOOST_TEST(got[i].event.key == keys[i]);
        BOOST_TEST(got[i].event.time == times[i]);
    }
}

BOOST_DATA_TEST_CASE(ANoteLastsAtLeast128Frames, bdata::make(kShortNoteCases), c)
{
    note_scheduler s;
    s.putEvent(60, 90, c.onFrame);
    s.putEvent(60, 0, c.offFrame);
    const std::vector<Timed> got = drain(s, 30);
    BOOST_REQUIRE_EQUAL(got.size(), 2u);
    BOOST_TEST(got[0].event.velocity == 90);
    BOOST_TEST(got[0].frame == c.onFrame);
    BOOST_TEST(got[1].event.velocity == 0);
    BOOST_TEST(got[1].event.voice == got[0].event.voice);
    BOOST_TEST(got[1].frame == c.expectedOffFrame);
    BOOST_TEST(s.getSoundCount(60) == 0);
}

// Two note offs for key 60: with one note sounding the second is ignored and takes no queue slot,
// so all 63 following note ons fit; with two notes sounding both are queued and one note on less
// fits.
BOOST_DATA_TEST_CASE(SurplusNoteOffIsIgnored, bdata::make({ 1, 2 }), sounding)
{
    note_scheduler s;
    for (int i = 0; i < sounding; ++i)
        startNote(s, 60);
    BOOST_TEST(s.getSoundCount(60) == sounding);
    s.putEvent(60, 0, 100);
    s.putEvent(60, 0, 110);
    for (int k = 0; k < 63; ++k)
        s.putEvent(k == 60 ? 127 : k, 100, 120);
    const std::vector<Timed> got = drain(s, 30);
    BOOST_TEST(countOf(got, false, 60) == sounding);
    BOOST_TEST(countOf(got, true) == 63 - (sounding - 1));
    BOOST_TEST(s.getSoundCount(60) == 0);
}

BOOST_AUTO_TEST_CASE(PedalHoldsNoteOffsUntilReleased)
{
    note_scheduler s;
    s.setPedal(1);
    BOOST_TEST(s.getPedalMode() == 1);
    const int voice = startNote(s, 60);
    s.putEvent(60, 0, 0);
    BOOST_TEST(drain(s, 20).empty());
    BOOST_TEST(s.getSoundCount(60) == 0);

    s.setPedal(0);
    BOOST_TEST(s.getPedalMode() == 2);
    const Event released = s.nextEvent(kSlice);
    BOOST_TEST(released.key == 60);
    BOOST_TEST(released.velocity == 0);
    BOOST_TEST(released.voice == voice);
    BOOST_TEST(released.time == -1);
    BOOST_TEST(s.nextEvent(kSlice).key == -1);
    BOOST_TEST(s.getPedalMode() == 0);
}

BOOST_AUTO_TEST_CASE(PedalReleaseSkipsAVoiceThatStartedAgain)
{
    note_scheduler s;
    s.setVoiceCount(1, 0);
    s.setPedal(1);
    startNote(s, 60);
    s.putEvent(60, 0, 0);
    BOOST_TEST(drain(s, 20).empty());
    BOOST_TEST(startNote(s, 64) == 0); // the only voice, its held note off is dropped
    s.setPedal(0);
    BOOST_TEST(drain(s, 2).empty());
    BOOST_TEST(s.getPedalMode() == 0);
    s.putEvent(64, 0, 0);
    const std::vector<Timed> got = drain(s, 20);
    BOOST_REQUIRE_EQUAL(got.size(), 1u);
    BOOST_TEST(got[0].event.key == 64);
    BOOST_TEST(got[0].event.velocity == 0);
}

// Notes A, B, C on two voices: C takes A's voice. Releasing C gives the voice back to A when
// stolen notes are kept, else it is a plain note off.
BOOST_DATA_TEST_CASE(StolenNoteGetsItsVoiceBack, bdata::make({ 0, 1 }), keepStolen)
{
    constexpr int A = 60, B = 64, C = 67;
    note_scheduler s;
    s.setVoiceCount(2, keepStolen);
    const int voiceA = startNote(s, A, 80);
    startNote(s, B, 90);
    const int voiceC = startNote(s, C, 100);
    BOOST_TEST(voiceC == voiceA);
    BOOST_TEST(s.getSoundCount(A) == keepStolen);

    s.putEvent(C, 0, 0);
    const std::vector<Timed> got = drain(s, 20);
    BOOST_REQUIRE_EQUAL(got.size(), 1u);
    const Event e = got[0].event;
    BOOST_TEST(e.voice == voiceC);
    if (keepStolen) {
        BOOST_TEST(e.key == A);
        BOOST_TEST(e.velocity == 80);
    } else {
        BOOST_TEST(e.key == C);
        BOOST_TEST(e.velocity == 0);
    }
    BOOST_TEST(s.getSoundCount(C) == 0);
    BOOST_TEST(s.getSoundCount(A) == keepStolen);
}

BOOST_AUTO_TEST_CASE(WaitingNoteEndsWithoutAVoice)
{
    constexpr int A = 60, B = 64, C = 67;
    note_scheduler s;
    s.setVoiceCount(2, 1);
    startNote(s, A);
    startNote(s, B);
    const int voiceC = startNote(s, C);
    s.putEvent(A, 0, 0);
    BOOST_TEST(s.getSoundCount(A) == 0); // at once, nothing is queued for it
    BOOST_TEST(drain(s, 20).empty());
    // Nothing waits any more: releasing C is a plain note off.
    s.putEvent(C, 0, 0);
    const std::vector<Timed> got = drain(s, 20);
    BOOST_REQUIRE_EQUAL(got.size(), 1u);
    BOOST_TEST(got[0].event.key == C);
    BOOST_TEST(got[0].event.velocity == 0);
    BOOST_TEST(got[0].event.voice == voiceC);
}

BOOST_DATA_TEST_CASE(EmptySliceMovesQueuedTimesOn, bdata::make(kSliceCases), c)
{
    note_scheduler s;
    s.setTimeOffset(c.offset);
    s.putEvent(60, 100, c.stamp);
    for (int slice = 0; slice < c.expectedSlice; ++slice)
        BOOST_TEST_REQUIRE(s.nextEvent(c.slice).key == -1);
    const Event e = s.nextEvent(c.slice);
    BOOST_TEST(e.key == 60);
    BOOST_TEST(e.time == c.expectedTime);
}

BOOST_AUTO_TEST_CASE(EmptySliceLowersTheTimeOffset)
{
    note_scheduler s;
    s.setTimeOffset(40);
    BOOST_TEST(s.nextEvent(kSlice).key == -1);
    BOOST_TEST(s.getTimeOffset() == 24);
    s.putEvent(60, 100, 0); // lands at frame 24 from now
    BOOST_TEST(s.nextEvent(kSlice).key == -1);
    BOOST_TEST(s.getTimeOffset() == 8);
    BOOST_TEST(s.nextEvent(kSlice).time == 8);
    BOOST_TEST(s.nextEvent(kSlice).key == -1);
    BOOST_TEST(s.getTimeOffset() == 0);
}

struct ExtremeCase {
    int offset;
    int stamp;
    int slice;
    size_t expectedEvents; // within 40 calls
};
std::ostream& operator<<(std::ostream& os, const ExtremeCase& c)
{
    return os << "{offset " << c.offset << ", stamp " << c.stamp << ", slice " << c.slice << "}";
}

// Stamps, offsets and slices at the ends of the int range: a stamp before the block is due at
// once, every returned time lies within the slice, a slice below 0 takes nothing, and the note
// off follows its note on.
BOOST_DATA_TEST_CASE(ExtremeTimesStayWithinTheSlice,
    bdata::make({
        ExtremeCase { INT_MAX, INT_MAX, kSlice, 0 },
        ExtremeCase { 0, INT_MAX - 100, kSlice, 0 },
        ExtremeCase { INT_MIN, 0, kSlice, 2 },
        ExtremeCase { 0, INT_MIN, kSlice, 2 },
        ExtremeCase { 0, -5, kSlice, 2 },
        ExtremeCase { 0, 5, INT_MAX, 2 },
        ExtremeCase { INT_MIN, 5, INT_MAX, 2 },
        ExtremeCase { 0, 5, -kSlice, 0 },
        ExtremeCase { 0, 5, INT_MIN, 0 },
    }),
    c)
{
    note_scheduler s;
    s.setTimeOffset(c.offset);
    s.putEvent(60, 100, c.stamp);
    s.putEvent(60, 0, c.stamp);
    std::vector<Event> got;
    for (int call = 0; call < 40; ++call) {
        const Event e = s.nextEvent(c.slice);
        if (e.key < 0)
            continue;
        BOOST_TEST(e.time >= 0);
        BOOST_TEST(e.time < c.slice);
        got.push_back(e);
    }
    BOOST_TEST(s.getTimeOffset() >= 0); // an empty slice brings a negative offset to 0
    BOOST_REQUIRE_EQUAL(got.size(), c.expectedEvents);
    if (c.slice <= 0) { // the queued times did not move
        const Event e = s.nextEvent(kSlice);
        BOOST_TEST(e.key == 60);
        BOOST_TEST(e.time == c.stamp);
    }
    if (got.size() == 2) {
        BOOST_TEST(got[0].velocity == 100);
        BOOST_TEST(got[1].velocity == 0);
        BOOST_TEST(got[1].voice == got[0].voice);
    }
}

BOOST_AUTO_TEST_CASE(OlderStampIsLogged)
{
    note_scheduler s;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    s.putEvent(60, 100, 50);
    s.putEvent(61, 100, 20);
    KT_RTLog::drain();
    BOOST_TEST(log.text() == "note_scheduler::putEvent lastTimeSlice 50 > inTimeStamp 20\n");
    // Taking events starts a new block: the same stamp is no longer older.
    drain(s, 1);
    ZarnTest::LogCapture later;
    s.putEvent(62, 100, 20);
    KT_RTLog::drain();
    BOOST_TEST(later.text().empty());
}

BOOST_DATA_TEST_CASE(KeyOutsideTheRangeIsDropped,
    bdata::make({ -1, 128, 1000, INT_MIN, INT_MAX }) * bdata::make({ 0, 100 }), key, velocity)
{
    note_scheduler s;
    startNote(s, 60);
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    s.putEvent(key, velocity, 0);
    KT_RTLog::drain();
    BOOST_TEST(
        log.text() == "note_scheduler::putEvent key " + std::to_string(key) + " out of range\n");
    BOOST_TEST(drain(s, 20).empty());
    BOOST_TEST(s.getSoundCount(key) == 0);
    BOOST_TEST(s.getSoundCount(60) == 1);
}

// Full queue, note off for a key whose note on is still queued: that note never sounds.
BOOST_AUTO_TEST_CASE(FullQueueCancelsTheQueuedNoteOn)
{
    note_scheduler s;
    s.putEvent(60, 100, 10);
    for (int k = 0; k < 63; ++k)
        s.putEvent(k == 60 ? 127 : k, 100, 20);
    s.putEvent(60, 0, 50);
    const std::vector<Timed> got = drain(s, 30);
    BOOST_TEST(countOf(got, true, 60) == 0);
    BOOST_TEST(countOf(got, false, 60) == 0);
    BOOST_TEST(countOf(got, true) == 63);
    BOOST_TEST(s.getSoundCount(60) == 0);
}

// Full queue of note ons of other keys: the most recently queued one gives way to the note off.
// The note ons come after the note off, so that none of them takes the voice of key 0 first.
BOOST_AUTO_TEST_CASE(FullQueueTurnsANoteOnIntoTheNoteOff)
{
    note_scheduler s;
    const int voice = startNote(s, 0);
    for (int k = 1; k <= 64; ++k)
        s.putEvent(k, 100, 30);
    s.putEvent(0, 0, 20);
    const std::vector<Timed> got = drain(s, 30);
    BOOST_TEST(countOf(got, true) == 63);
    BOOST_TEST(countOf(got, true, 64) == 0);
    BOOST_REQUIRE_EQUAL(countOf(got, false, 0), 1);
    for (const Timed& t : got)
        if (t.event.velocity == 0) {
            BOOST_TEST(t.event.voice == voice);
            BOOST_TEST(t.frame == 20);
        }
}

// Every slot holds a queued note off: the next one is dropped with a message, and no queued note
// off of another note is taken over.
BOOST_AUTO_TEST_CASE(FullQueueOfNoteOffsDropsTheNoteOff)
{
    note_scheduler s;
    const int voice = startNote(s, 60);
    // Each earlier stamp counts on its own, so 64 note offs for one note can be queued.
    for (int i = 0; i < 64; ++i)
        s.putEvent(60, 0, 1000 - i);
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    s.putEvent(60, 0, 900);
    KT_RTLog::drain();
    BOOST_TEST(occurrences(log.text(), "You have to play slower for me!\n") == 1);
    const std::vector<Timed> got = drain(s, 80);
    BOOST_REQUIRE_EQUAL(got.size(), 1u);
    BOOST_TEST(got[0].event.voice == voice);
    BOOST_TEST(got[0].frame == 937); // the earliest queued one, not the dropped one at 900
}

// With stolen notes kept, more notes than the note list holds: the oldest waiting note is given
// up, and after all keys are released no key is counted as held.
BOOST_AUTO_TEST_CASE(MoreNotesThanNodesLeaveNoCountBehind)
{
    note_scheduler s;
    s.setVoiceCount(2, 1);
    for (int k = 0; k <= 128; ++k) {
        s.putEvent(k % 128, 100, 0);
        BOOST_REQUIRE_EQUAL(drain(s, 1).size(), 1u);
    }
    int total = 0;
    for (int k = 0; k < 128; ++k)
        total += s.getSoundCount(k);
    BOOST_TEST(total == note_scheduler::kNumNoteNodes);

    std::array<int, note_scheduler::kMaxVoices> voiceKey;
    voiceKey.fill(-1);
    for (int round = 0; round < 4; ++round)
        for (int k = 0; k < 128; ++k) {
            if (s.getSoundCount(k) == 0)
                continue;
            s.putEvent(k, 0, 0);
            for (const Timed& t : drain(s, 20))
                voiceKey[size_t(t.event.voice)] = t.event.velocity ? t.event.key : -1;
        }
    for (int k = 0; k < 128; ++k)
        BOOST_TEST(s.getSoundCount(k) == 0, "key " << k);
    for (int key : voiceKey)
        BOOST_TEST(key == -1);
}

BOOST_AUTO_TEST_CASE(SoundCountOutsideTheKeyRangeIsZero)
{
    note_scheduler s;
    startNote(s, 0);
    startNote(s, 127);
    BOOST_TEST(s.getSoundCount(0) == 1);
    BOOST_TEST(s.getSoundCount(127) == 1);
    for (int key : { -1, 128, INT_MIN, INT_MAX })
        BOOST_TEST(s.getSoundCount(key) == 0);
}

// ---- randomized run ----------------------------------------------------------------------------

namespace {

struct SoakCase {
    int numVoices;
    int keepStolen;
    unsigned seed;
};
std::ostream& operator<<(std::ostream& os, const SoakCase& c)
{
    return os << "{" << c.numVoices << " voices, keep " << c.keepStolen << "}";
}

const SoakCase kSoakCases[] = {
    { 24, 0, 1 },
    { 24, 1, 2 },
    { 3, 0, 3 },
    { 2, 1, 4 },
    { 1, 1, 5 },
    { 8, 1, 6 },
};

/** What the voice circuit would see: the key sounding on each voice, checked on every event. */
class VoiceModel {
public:
    VoiceModel(note_scheduler& s, int keepStolen)
        : mScheduler(s)
        , mKeepStolen(keepStolen)
    {
        mVoiceKey.fill(-1);
        mPut.fill(0);
        mReturned.fill(0);
        mStolen.fill(0);
    }
    void put(int key, int velocity, int stamp)
    {
        mScheduler.putEvent(key, velocity, stamp);
        if (velocity != 0 && key >= 0 && key < 128)
            ++mPut[size_t(key)];
    }
    void takeSlices(int slices)
    {
        for (const Timed& t : drain(mScheduler, slices))
            check(t.event);
        int total = 0;
        for (int k = 0; k < 128; ++k)
            total += mScheduler.getSoundCount(k);
        BOOST_REQUIRE_LE(total, note_scheduler::kNumNoteNodes);
    }
    bool allSilent() const
    {
        for (int key : mVoiceKey)
            if (key >= 0)
                return false;
        return true;
    }

private:
    void check(const Event& e)
    {
        BOOST_REQUIRE(e.key >= 0 && e.key < 128);
        BOOST_REQUIRE(e.voice >= 0 && e.voice < mScheduler.getNumVoices());
        BOOST_REQUIRE(e.time >= -1 && e.time < kSlice);
        const size_t v = size_t(e.voice);
        if (e.velocity == 0) {
            // A note off ends exactly the note its voice plays: none twice, none stray.
            BOOST_REQUIRE_EQUAL(mVoiceKey[v], e.key);
            mVoiceKey[v] = -1;
            return;
        }
        BOOST_REQUIRE(e.velocity > 0 && e.velocity < 128);
        if (mVoiceKey[v] >= 0 && mKeepStolen)
            ++mStolen[size_t(mVoiceKey[v])];
        // Each note on is delivered once; a stolen note may come back once per steal.
        const size_t k = size_t(e.key);
        ++mReturned[k];
        BOOST_REQUIRE_LE(mReturned[k], mPut[k] + mStolen[k]);
        mVoiceKey[v] = e.key;
    }

    note_scheduler& mScheduler;
    int mKeepStolen;
    std::array<int, note_scheduler::kMaxVoices> mVoiceKey;
    std::array<int, 128> mPut;
    std::array<int, 128> mReturned;
    std::array<int, 128> mStolen;
};

} // namespace

BOOST_DATA_TEST_CASE(RandomPlayingKeepsTheBookkeepingSound, bdata::make(kSoakCases), c)
{
    note_scheduler s;
    s.setVoiceCount(c.numVoices, c.keepStolen);
    VoiceModel model(s, c.keepStolen);
    std::mt19937 rng(c.seed);
    auto draw = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    for (int block = 0; block < 2000; ++block) {
        if (draw(0, 9) == 0)
            s.setTimeOffset(draw(0, 16));
        const int puts = draw(0, 6);
        std::vector<int> stamps;
        for (int i = 0; i < puts; ++i)
            stamps.push_back(draw(0, 127));
        std::sort(stamps.begin(), stamps.end());
        for (int stamp : stamps) {
            const int key
                = draw(0, 99) < 2 ? (draw(0, 1) ? draw(128, 300) : -draw(1, 300)) : draw(48, 72);
            model.put(key, draw(0, 1) ? 0 : draw(1, 127), stamp);
        }
        const int pedal = draw(0, 99);
        if (pedal < 3)
            s.setPedal(1);
        else if (pedal < 6)
            s.setPedal(0);
        model.takeSlices(8);
    }

    // Pedal up, everything queued delivered, then every key released until none is counted.
    s.setPedal(0);
    model.takeSlices(40);
    for (int round = 0; round < 200; ++round) {
        int released = 0;
        for (int k = 0; k < 128; ++k) {
            if (s.getSoundCount(k) == 0)
                continue;
            model.put(k, 0, 0);
            if (++released % 32 == 0)
                model.takeSlices(30);
        }
        if (released == 0)
            break;
        model.takeSlices(30);
    }
    for (int k = 0; k < 128; ++k)
        BOOST_TEST(s.getSoundCount(k) == 0, "key " << k);
    BOOST_TEST(model.allSilent());
    BOOST_TEST(s.getPedalMode() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
