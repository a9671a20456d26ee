// Voice allocation of the voice circuit: note on and off in every voice mode, stealing and the
// polyphony limit, stacks, note priorities, repressed notes, sustain, all notes off, the mode
// set-up, the held-note ring, the key-down state and the revision fix-ups of a preset read.
// Nothing is rendered: voices are put into the states the render leaves them in.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Voices/KT_NoteScheduler.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/framework/VoiceCircuitEngage.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using VoiceEngage::Fixture;
using VoiceEngage::Setup;
namespace bdata = boost::unit_test::data;

namespace {

constexpr int32_t kTriggered = voiceData::triggered;
constexpr int32_t kActive = voiceData::active;
constexpr int32_t kScheduleRelease = voiceData::scheduleRelease;
constexpr int32_t kScheduleFastRelease = voiceData::scheduleFastRelease;
constexpr int32_t kFastReleasing = voiceData::fastReleasing;
constexpr int32_t kIdle = voiceData::idle;

/** Presses keys on channel 0 and lets every one of them start. */
void playAndStart(Fixture& f, const std::vector<int32_t>& keys)
{
    for (int32_t key : keys)
        f.on(0, float(key));
    f.startTriggered();
}

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceCircuitNotes)

// ---- voice counts -----------------------------------------------------------------------------

struct CountCase {
    bool countTable;
    int32_t voices;
    int32_t voicing;
    int32_t continuousEnv;
    int32_t voiceCount;
    int32_t perCluster;
    int32_t soundingClusters;
    int32_t voiceClusters;
};
std::ostream& operator<<(std::ostream& os, const CountCase& c)
{
    return os << (c.countTable ? "table " : "shift ") << c.voices << "/" << c.voicing << "/"
              << c.continuousEnv;
}

// 16 voices; the table maps Voices 0..7 to 2, 3, 4, 5, 6, 8, 12, 16, the shift form 0..2 to 4,
// 8, 16. The allocation may use all 16 / Voicing clusters unless ContinuousEnv limits it to the
// sounding ones.
const CountCase kCountCases[] = {
    { true, 5, 1, 1, 8, 1, 8, 8 },
    { true, 5, 1, 0, 8, 1, 8, 16 },
    { true, 7, 3, 0, 16, 3, 5, 5 },
    { true, 0, 4, 0, 2, 2, 1, 4 },
    { true, 2, 8, 1, 4, 4, 1, 1 },
    { true, 6, 2, 1, 12, 2, 6, 6 },
    { false, 0, 1, 0, 4, 1, 4, 16 },
    { false, 1, 3, 1, 8, 3, 2, 2 },
    { false, 2, 8, 0, 16, 8, 2, 2 },
};

BOOST_DATA_TEST_CASE(
    voice_counts_follow_voices_voicing_and_continuous_env, bdata::make(kCountCases), c)
{
    Setup setup;
    setup.countTable = c.countTable;
    setup.reduced = c.countTable;
    setup.modeNames = c.countTable;
    Fixture f(setup);
    f.set("Voices", float(c.voices));
    f.set("Voicing", float(c.voicing));
    f.set("ContEn", float(c.continuousEnv));
    BOOST_TEST(f.vc().getVoiceCount() == c.voiceCount);
    BOOST_TEST(f.vc().getVoicesPerCluster() == c.perCluster);
    BOOST_TEST(f.vc().getMaxSoundingClusters() == c.soundingClusters);
    BOOST_TEST(f.vc().getMaxVoiceClusters() == c.voiceClusters);
}

BOOST_AUTO_TEST_CASE(a_stack_wider_than_the_voices_still_gets_one_cluster)
{
    Setup setup;
    setup.numVoices = 4;
    setup.countTable = false;
    setup.reduced = false;
    setup.modeNames = false;
    setup.continuousEnvOption = false;
    Fixture f(setup);
    f.set("Voices", 2.f);
    f.set("Voicing", 8.f);
    f.set("ContEn", 0.f);
    ZarnTest::LogCapture log;
    BOOST_TEST(f.vc().getMaxVoiceClusters() == 1);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("ALERT: KT_VoiceCircuit::getMaxVoiceClusters() k < 1 - 4 / 8"));
    // The one cluster holds the four voices there are, never more.
    f.on(0, 60.f);
    BOOST_TEST(f.inState(kTriggered) == std::vector<int32_t>({ 0, 1, 2, 3 }));
}

// ---- polyphonic allocation ----------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(poly_notes_take_the_oldest_idle_voice_in_index_order)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kPoly);
    for (int32_t i = 0; i < 8; ++i)
        f.on(0, float(60 + i), 100.f, uint32_t(16 * i));
    for (int32_t i = 0; i < 8; ++i) {
        const voiceData& d = f.voice(i);
        BOOST_TEST(d.state == kTriggered);
        BOOST_TEST(d.note.key1 == 60 + i);
        BOOST_TEST(d.note.note1 == float(60 + i));
        BOOST_TEST(d.note.noteVelocity == 100);
        BOOST_TEST(d.note.clusterIndex == 0);
        // The start falls in the sub-block of the event's frame.
        BOOST_TEST(d.chunksTillnextEvent == i);
    }
    BOOST_TEST(f.product->getIORecord()->mCurrentVoice == 7);
}

BOOST_AUTO_TEST_CASE(with_continuous_env_allocation_stays_in_the_allowed_clusters)
{
    Fixture f; // Voices 5: 8 voices, ContinuousEnv on by the option
    BOOST_REQUIRE(f.get("ContEn") == 1.f);
    for (int32_t i = 0; i < 8; ++i)
        f.on(0, float(60 + i));
    ZarnTest::LogCapture log;
    f.on(0, 70.f);
    // The ninth note reuses the oldest of the eight instead of a ninth voice.
    BOOST_TEST(f.voice(0).note.key1 == 70);
    BOOST_TEST(f.voice(8).state == kIdle);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("found triggered"));
}

BOOST_AUTO_TEST_CASE(a_17th_note_takes_the_oldest_active_voice)
{
    Fixture f;
    f.set("Voices", 7.f); // 16 voices
    f.set("ContEn", 0.f);
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < 16; ++i)
        keys.push_back(40 + i);
    playAndStart(f, keys);
    f.on(0, 80.f, 90.f, 32);
    const voiceData& stolen = f.voice(0);
    BOOST_TEST(stolen.state == kTriggered);
    BOOST_TEST(stolen.note.key1 == 80);
    BOOST_TEST(stolen.note.noteVelocity == 90);
    // Still sounding its old note: the render fades it before the new one starts.
    BOOST_TEST(stolen.playing.load() == 1);
    BOOST_TEST(stolen.chunksTillnextEvent == 2);
    BOOST_TEST(f.inState(kActive).size() == 15u);
    BOOST_TEST(f.inState(kScheduleFastRelease).empty());
}

struct NinthCase {
    const char* name;
    int32_t releasedKey; // a key released (and its gate gone off) before the ninth note, or -1
    int32_t expectedFastRelease;
};
std::ostream& operator<<(std::ostream& os, const NinthCase& c)
{
    return os << c.name;
}

const NinthCase kNinthCases[] = {
    { "all active", -1, 0 },
    { "one releasing", 63, 3 },
};

BOOST_DATA_TEST_CASE(
    a_9th_note_over_the_limit_fast_releases_the_oldest, bdata::make(kNinthCases), c)
{
    Fixture f; // 8 voices allowed
    f.set("ContEn", 0.f);
    playAndStart(f, { 60, 61, 62, 63, 64, 65, 66, 67 });
    if (c.releasedKey >= 0) {
        f.off(0, float(c.releasedKey));
        const int32_t v = f.voiceOf(c.releasedKey, kScheduleRelease);
        BOOST_REQUIRE(v >= 0);
        f.releaseNow(v);
        BOOST_REQUIRE(f.voice(v).state == voiceData::releasing);
    }
    f.on(0, 72.f);
    // An idle voice beyond the eight plays it ...
    BOOST_TEST(f.voice(8).state == kTriggered);
    BOOST_TEST(f.voice(8).note.key1 == 72);
    // ... and the polyphony limit fades out one of the eight: releasing first, else the oldest.
    BOOST_TEST(f.inState(kScheduleFastRelease) == std::vector<int32_t>({ c.expectedFastRelease }));
}

struct SearchCase {
    int32_t stateOfVoice2;
    int32_t stateOfVoice5;
    int32_t expected;
};
std::ostream& operator<<(std::ostream& os, const SearchCase& c)
{
    return os << c.stateOfVoice2 << " vs " << c.stateOfVoice5;
}

// The free-voice search takes the first state that has a voice in the order idle,
// fastReleasing, scheduleFastRelease, releasing, scheduleRelease, active, triggered.
const SearchCase kSearchCases[] = {
    { kIdle, kFastReleasing, 2 },
    { kScheduleFastRelease, kFastReleasing, 5 },
    { kScheduleFastRelease, voiceData::releasing, 2 },
    { kScheduleRelease, voiceData::releasing, 5 },
    { kActive, kScheduleRelease, 5 },
    { kTriggered, kScheduleRelease, 5 },
};

BOOST_DATA_TEST_CASE(the_free_voice_search_goes_by_state, bdata::make(kSearchCases), c)
{
    Fixture f; // 8 voices, ContinuousEnv on: allocation uses voices 0..7
    playAndStart(f, { 60, 61, 62, 63, 64, 65, 66, 67 });
    f.voice(2).state = c.stateOfVoice2;
    f.voice(5).state = c.stateOfVoice5;
    f.on(0, 72.f);
    BOOST_TEST(f.voice(c.expected).note.key1 == 72);
    BOOST_TEST(f.voice(c.expected).state == kTriggered);
}

BOOST_AUTO_TEST_CASE(a_stack_plays_each_note_on_a_run_of_voices)
{
    Fixture f;
    f.set("Voicing", 2.f); // 8 voices allowed: 4 clusters of 2, heads 0, 2, 4, 6
    f.on(0, 60.f);
    f.on(0, 62.f);
    for (int32_t v = 0; v < 4; ++v) {
        BOOST_TEST(f.voice(v).state == kTriggered);
        BOOST_TEST(f.voice(v).note.key1 == (v < 2 ? 60 : 62));
        BOOST_TEST(f.voice(v).note.clusterIndex == v % 2);
        BOOST_TEST(f.voice(v).stackIndex == v % 2);
    }
    f.on(0, 64.f);
    f.on(0, 65.f);
    f.on(0, 67.f);
    // The fifth note goes back to the first cluster, both of its voices.
    BOOST_TEST(f.voice(0).note.key1 == 67);
    BOOST_TEST(f.voice(1).note.key1 == 67);
    BOOST_TEST(f.voice(8).state == kIdle);
}

// ---- release
// --------------------------------------------------------------------------------------

struct EarlyReleaseCase {
    uint32_t onTime;
    uint32_t offTime;
    int32_t expectedDelay;
};
std::ostream& operator<<(std::ostream& os, const EarlyReleaseCase& c)
{
    return os << c.onTime << "->" << c.offTime;
}

const EarlyReleaseCase kEarlyReleaseCases[] = {
    { 0, 0, 4 },
    { 32, 48, 4 },
    { 0, 144, 9 },
};

BOOST_DATA_TEST_CASE(
    a_note_off_before_the_start_releases_after_it, bdata::make(kEarlyReleaseCases), c)
{
    Fixture f;
    f.on(0, 60.f, 100.f, c.onTime);
    f.off(0, 60.f, c.offTime);
    const voiceData& d = f.voice(0);
    // The note still starts; the release waits at least 4 sub-blocks, or the measured gap.
    BOOST_TEST(d.state == kTriggered);
    BOOST_TEST(d.note.noteVelocity == 100);
    BOOST_TEST(d.pendingRelease == 1);
    BOOST_TEST(d.pendingReleaseDelay == c.expectedDelay);
}

BOOST_AUTO_TEST_CASE(a_note_off_releases_the_sounding_voice_of_its_key)
{
    Fixture f;
    playAndStart(f, { 60, 64 });
    const uint32_t before = f.vc().getAgeCounter();
    f.off(0, 64.f, 40);
    const voiceData& d = f.voice(1);
    BOOST_TEST(d.state == kScheduleRelease);
    BOOST_TEST(d.note.noteVelocity == 0);
    BOOST_TEST(d.chunksTillnextEvent == 2);
    BOOST_TEST(d.age >= before);
    BOOST_TEST(f.voice(0).state == kActive);
    // A note off on another channel or for another key finds nothing.
    f.off(1, 60.f);
    f.off(0, 61.f);
    BOOST_TEST(f.voice(0).state == kActive);
}

struct KeyUpCase {
    const char* name;
    bool keyHeld;
    int32_t chunks;
    bool released;
};
std::ostream& operator<<(std::ostream& os, const KeyUpCase& c)
{
    return os << c.name;
}

const KeyUpCase kKeyUpCases[] = {
    { "key up, no event", false, voiceData::kNoEvent, true },
    { "key still down", true, voiceData::kNoEvent, false },
    { "event coming", false, 3, false },
};

BOOST_DATA_TEST_CASE(release_if_key_up_catches_a_lost_note_off, bdata::make(kKeyUpCases), c)
{
    Fixture f;
    playAndStart(f, { 60 });
    if (!c.keyHeld) {
        // The ring forgets the key (as when a note off got lost) while the voice holds its gate.
        f.vc().removeHeldNote(0, 60.f);
    }
    f.voice(0).chunksTillnextEvent = c.chunks;
    f.vc().releaseIfKeyUp(0);
    BOOST_TEST((f.voice(0).state == kScheduleRelease) == c.released);
    BOOST_TEST((f.voice(0).note.noteVelocity == 0) == c.released);
}

// ---- monophonic modes ---------------------------------------------------------------------------

struct PriorityCase {
    int32_t priority;
    int32_t second;
    bool secondPlays;
};
std::ostream& operator<<(std::ostream& os, const PriorityCase& c)
{
    return os << "priority " << c.priority << " second " << c.second;
}

const PriorityCase kPriorityCases[] = {
    { 2, 55, false },
    { 2, 65, true },
    { 1, 55, true },
    { 1, 65, false },
    { 0, 55, true },
};

BOOST_DATA_TEST_CASE(
    mono_note_priority_decides_whether_a_new_note_plays, bdata::make(kPriorityCases), c)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kMono);
    f.set("ContEn", 0.f);
    f.set("Prior", float(c.priority));
    playAndStart(f, { 60 });
    f.on(0, float(c.second));
    BOOST_TEST((f.voiceOf(c.second, kTriggered) >= 0) == c.secondPlays);
    BOOST_TEST((f.voice(0).state == kActive) == !c.secondPlays);
    // Either way the new key is held.
    BOOST_TEST(f.liveHeld(0) == 2);
}

BOOST_AUTO_TEST_CASE(mono_highest_restarts_the_held_lower_note_on_release)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kMono);
    f.set("ContEn", 0.f);
    f.set("Prior", 2.f);
    playAndStart(f, { 60 });
    f.on(0, 55.f);
    BOOST_REQUIRE(f.inState(kTriggered).empty());
    f.off(0, 60.f, 20);
    // 55 comes back as a new note; the voice of 60 fades out.
    const int32_t v = f.voiceOf(55, kTriggered);
    BOOST_TEST(v == 1);
    BOOST_TEST(f.voice(v).chunksTillnextEvent == 1);
    BOOST_TEST(f.voice(0).state == kScheduleFastRelease);
    BOOST_TEST(f.liveHeld(0) == 1);
    const KT_HeldNote& top = f.vc().getHeldNote(f.vc().getHeldWritePosition());
    BOOST_TEST(top.note == 55.f);
}

BOOST_AUTO_TEST_CASE(mono_last_falls_back_to_the_previous_held_note)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kMono);
    f.set("ContEn", 0.f);
    playAndStart(f, { 60 });
    f.on(0, 64.f);
    BOOST_TEST(f.voice(0).state == kScheduleFastRelease);
    BOOST_TEST(f.voice(1).state == kTriggered);
    BOOST_TEST(f.voice(1).note.key1 == 64);
    f.startTriggered();
    f.off(0, 64.f);
    BOOST_TEST(f.voiceOf(60, kTriggered) >= 0);
}

BOOST_AUTO_TEST_CASE(legato_keeps_the_voice_for_an_overlapping_note)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kLegato);
    playAndStart(f, { 60 });
    f.on(0, 64.f);
    // The sounding voice takes the new note as a continuation, no other voice starts.
    BOOST_TEST(f.voice(0).state == kTriggered);
    BOOST_TEST(f.voice(0).note.key1 == 64);
    BOOST_TEST(f.voice(0).legato == 1);
    BOOST_TEST(f.inState(kTriggered) == std::vector<int32_t>({ 0 }));
}

BOOST_DATA_TEST_CASE(legato_retriggers_a_note_that_does_not_overlap, bdata::make({ 0, 1 }), contEnv)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kLegato);
    f.set("ContEn", float(contEnv));
    playAndStart(f, { 60 });
    f.off(0, 60.f);
    f.releaseNow(0);
    f.on(0, 64.f);
    const std::vector<int32_t> started = f.inState(kTriggered);
    BOOST_REQUIRE(started.size() == 1u);
    BOOST_TEST(f.voice(started[0]).legato == 0);
    BOOST_TEST(f.voice(started[0]).note.key1 == 64);
}

BOOST_AUTO_TEST_CASE(legato_repressed_note_survives_one_release)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kLegato);
    playAndStart(f, { 60 });
    f.on(0, 60.f);
    BOOST_TEST(f.voice(0).repressCount == 1);
    BOOST_TEST(f.inState(kTriggered).empty());
    f.off(0, 60.f);
    BOOST_TEST(f.voice(0).repressCount == 0);
    BOOST_TEST(f.voice(0).state == kActive);
    f.off(0, 60.f);
    BOOST_TEST(f.voice(0).state == kScheduleRelease);
}

BOOST_AUTO_TEST_CASE(duo_plays_the_lowest_held_note_on_one_voice)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kDuo);
    playAndStart(f, { 48 });
    f.on(0, 60.f);
    // The voice continues with the lowest held note; the render moves pitch 2 to the highest.
    BOOST_TEST(f.voice(0).state == kTriggered);
    BOOST_TEST(f.voice(0).legato == 1);
    BOOST_TEST(f.voice(0).note.note1 == 48.f);
    BOOST_TEST(f.voice(0).note.note2 == 48.f);
    f.on(0, 67.f);
    BOOST_TEST(f.inState(kTriggered) == std::vector<int32_t>({ 0 }));
    float lowest = 0.f;
    float highest = 0.f;
    BOOST_TEST(f.vc().getHeldNoteRange(0, lowest, highest));
    BOOST_TEST(lowest == 48.f);
    BOOST_TEST(highest == 67.f);
}

BOOST_AUTO_TEST_CASE(poly2_reuses_the_most_recently_released_voice)
{
    Fixture f;
    f.set("Mode", VoiceEngage::kPoly2);
    playAndStart(f, { 60, 62, 64 });
    f.off(0, 62.f);
    f.off(0, 60.f);
    f.on(0, 65.f);
    BOOST_TEST(f.voice(0).note.key1 == 65);
    BOOST_TEST(f.voice(0).state == kTriggered);
    // Once the gates are off the newest releasing voice is taken the same way.
    f.startTriggered();
    f.releaseNow(1);
    f.off(0, 64.f);
    f.releaseNow(2);
    f.off(0, 65.f);
    f.releaseNow(0);
    f.on(0, 67.f);
    BOOST_TEST(f.voice(0).note.key1 == 67);
}

// ---- sustain and all notes off
// ---------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(sustain_counts_note_offs_and_sends_them_on_release)
{
    Fixture f;
    f.event(8, 0, 0.f, 1.f);
    BOOST_TEST(f.vc().getNoteScheduler()->getPedalMode() == 1);
    playAndStart(f, { 60, 60, 62 });
    f.off(0, 60.f);
    f.off(0, 60.f);
    BOOST_TEST(f.vc().getChannel(0).sustainedReleases[60] == 2);
    BOOST_TEST(f.vc().getSharedState().keyDown[60] == 2);
    BOOST_TEST(f.inState(kActive).size() == 3u);
    f.event(8, 0, 0.f, 0.f);
    BOOST_TEST(f.vc().getChannel(0).sustainedReleases[60] == 0);
    BOOST_TEST(f.voice(0).state == kScheduleRelease);
    BOOST_TEST(f.voice(1).state == kScheduleRelease);
    BOOST_TEST(f.voice(2).state == kActive);
    BOOST_TEST(f.vc().getSharedState().keyDown[60] == 0);
    BOOST_TEST(f.vc().getSharedState().keyDown[62] == 1);
    // Sustain on another channel does not hold this one.
    f.event(8, 1, 0.f, 1.f);
    f.off(0, 62.f);
    BOOST_TEST(f.voice(2).state == kScheduleRelease);
}

BOOST_AUTO_TEST_CASE(all_notes_off_releases_the_channel_and_clears_the_keys)
{
    Fixture f;
    playAndStart(f, { 60, 64 });
    f.on(0, 67.f); // not started yet
    f.on(1, 72.f);
    f.start(3);
    f.event(8, 0, 0.f, 1.f);
    f.off(0, 64.f); // held back by the pedal
    f.event(6, 0, 0.f, 0.f);
    BOOST_TEST(f.voice(0).state == kScheduleRelease);
    BOOST_TEST(f.voice(1).state == kScheduleRelease);
    BOOST_TEST(f.voice(2).state == kTriggered);
    BOOST_TEST(f.voice(2).pendingRelease == 1);
    BOOST_TEST(f.voice(3).state == kActive);
    BOOST_TEST(f.liveHeld(0) == 0);
    BOOST_TEST(f.vc().getChannel(0).sustain == 0);
    BOOST_TEST(f.vc().getSharedState().sustain == 0);
    for (int32_t key = 0; key < 128; ++key) {
        BOOST_TEST_CONTEXT("key " << key)
        {
            BOOST_TEST(f.vc().getSharedState().keyDown[key] == 0);
            BOOST_TEST(f.vc().getChannel(0).sustainedReleases[key] == 0);
        }
    }
    const KT_VoiceParams* p = f.vc().getParams();
    for (uint32_t word : p->keyPressed)
        BOOST_TEST(word == 0u);
}

// ---- mode set-up
// ------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(changing_mode_fast_gates_the_sounding_voices)
{
    Fixture f;
    playAndStart(f, { 60, 64 });
    f.on(0, 67.f);
    f.listener().triggers.clear();
    f.listener().messages.clear();
    f.set("Mode", VoiceEngage::kMono);
    BOOST_TEST(f.vc().getParams()->internalMode == KT_VoiceCircuit::kMono);
    for (int32_t v : { 0, 1 }) {
        const voiceData& d = f.voice(v);
        BOOST_TEST(d.playing.load() == 2);
        BOOST_TEST(d.fastGateChunks == 31);
        BOOST_TEST(d.gateStep == 1.f / 127.f);
        BOOST_TEST(d.state == kFastReleasing);
        BOOST_TEST(d.gate == 0);
    }
    // The voice that had not started is silent and free.
    BOOST_TEST(f.voice(2).state == kIdle);
    BOOST_TEST(f.voice(2).playing.load() == 0);
    const std::vector<std::pair<int32_t, int32_t>> expected = { { 0, 2 }, { 1, 2 } };
    BOOST_TEST(f.listener().triggers == expected);
    BOOST_TEST(f.listener().count(27) == 1);
    BOOST_TEST(f.liveHeld(0) == 0);
    BOOST_TEST(f.vc().getSharedState().keyDown[60] == 0);
}

struct ModeNameCase {
    int32_t value;
    int32_t mode;
};
std::ostream& operator<<(std::ostream& os, const ModeNameCase& c)
{
    return os << c.value;
}

const ModeNameCase kModeNameCases[] = {
    { VoiceEngage::kPoly, KT_VoiceCircuit::kPoly },
    { VoiceEngage::kMono, KT_VoiceCircuit::kMono },
    { VoiceEngage::kLegato, KT_VoiceCircuit::kLegato },
    { VoiceEngage::kDuo, KT_VoiceCircuit::kDuo },
    { VoiceEngage::kPoly2, KT_VoiceCircuit::kPoly2 },
};

BOOST_DATA_TEST_CASE(the_mode_names_choose_the_voice_mode, bdata::make(kModeNameCases), c)
{
    Fixture f;
    f.set("Mode", float(c.value == 0 ? 1 : 0)); // a change either way
    f.set("Mode", float(c.value));
    BOOST_TEST(f.vc().getParams()->internalMode == c.mode);
}

BOOST_AUTO_TEST_CASE(without_names_the_reduced_set_takes_mode_3_as_duo)
{
    Setup setup;
    setup.modeNames = false;
    Fixture f(setup);
    f.set("Mode", 3.f);
    BOOST_TEST(f.vc().getParams()->internalMode == KT_VoiceCircuit::kDuo);
    BOOST_TEST(f.vc().isMonophonicMode());
}

BOOST_AUTO_TEST_CASE(the_stack_index_follows_voicing)
{
    Fixture f;
    f.set("Voicing", 3.f);
    for (int32_t v = 0; v < 16; ++v)
        BOOST_TEST(f.voice(v).stackIndex == v % 3);
}

// ---- MIDI input
// ------------------------------------------------------------------------------------

struct DropCase {
    const char* name;
    int32_t channel;
    float key;
    float velocity;
    const char* logged;
};
std::ostream& operator<<(std::ostream& os, const DropCase& c)
{
    return os << c.name;
}

const DropCase kDropCases[] = {
    { "channel 16", 16, 60.f, 100.f, "ALERT! KT_VoiceCircuit dropped an event on channel 16" },
    { "channel -1", -1, 60.f, 100.f, "ALERT! KT_VoiceCircuit dropped an event on channel -1" },
    { "key 128", 0, 128.f, 100.f, "ALERT! KT_VoiceCircuit dropped the note 128" },
    { "key -3", 0, -3.f, 100.f, "ALERT! KT_VoiceCircuit dropped the note -3" },
    { "NaN velocity", 0, 60.f, std::numeric_limits<float>::quiet_NaN(),
        "ALERT! KT_VoiceCircuit dropped an event of type 0" },
    { "infinite key", 0, std::numeric_limits<float>::infinity(), 100.f,
        "ALERT! KT_VoiceCircuit dropped an event of type 0" },
    { "key 0", 0, 0.3f, 100.f, "Note zero zero" },
};

BOOST_DATA_TEST_CASE(bad_notes_are_dropped_and_logged, bdata::make(kDropCases), c)
{
    Fixture f;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    f.on(c.channel, c.key, c.velocity);
    f.on(c.channel, c.key, c.velocity);
    BOOST_TEST(f.inState(kTriggered).empty());
    for (int32_t channel = 0; channel < 16; ++channel)
        BOOST_TEST(f.liveHeld(channel) == 0);
    KT_RTLog::drain();
    const std::string text = log.text();
    const size_t first = text.find(c.logged);
    BOOST_TEST(first != std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_flood_of_bad_events_logs_once_per_cause)
{
    Fixture f;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    for (int32_t i = 0; i < 50; ++i) {
        f.on(20, 60.f);
        f.on(0, 200.f);
        f.on(0, 0.f);
    }
    KT_RTLog::drain();
    const std::string text = log.text();
    auto occurrences = [&text](const std::string& fragment) {
        int32_t n = 0;
        for (size_t at = text.find(fragment); at != std::string::npos;
             at = text.find(fragment, at + 1))
            ++n;
        return n;
    };
    BOOST_TEST(occurrences("dropped an event on channel") == 1);
    BOOST_TEST(occurrences("dropped the note") == 1);
    BOOST_TEST(occurrences("Note zero zero") == 1);
}

BOOST_AUTO_TEST_CASE(controllers_and_pressure_reach_the_channel)
{
    Fixture f;
    f.event(3, 2, 0.f, 0.5f);
    f.event(2, 2, 0.f, -0.25f);
    f.event(16, 2, 0.f, 0.75f);
    f.event(17, 2, 0.f, 0.125f);
    const KT_VoiceChannelState& channel = f.vc().getChannel(2);
    BOOST_TEST(channel.controllers[0] == 0.5f);
    BOOST_TEST(channel.controllers[1] == -0.25f);
    BOOST_TEST(channel.controllers[2] == 0.75f);
    BOOST_TEST(channel.controllers[3] == 0.125f);
    BOOST_TEST(f.get("mMW") == 50.f);
    BOOST_TEST(f.get("mPW") == -25.f);
    BOOST_TEST(f.vc().getChannel(0).controllers[0] == 0.f);

    f.event(4, 2, 61.f, 0.3f);
    BOOST_TEST(channel.pressure[61] == 0.3f);
    BOOST_TEST(f.vc().getSharedState().keyPressure[61] == 0.3f);
    BOOST_TEST(channel.pressure[60] == 0.f);
    f.event(4, 2, -1.f, 0.6f);
    for (int32_t key : { 0, 61, 127 }) {
        BOOST_TEST(channel.pressure[key] == 0.6f);
        BOOST_TEST(f.vc().getSharedState().keyPressure[key] == 0.6f);
    }
    BOOST_TEST(f.vc().getSharedState().lastPressure == 0.6f);
    // A key above the range is the top key.
    f.event(4, 2, 300.f, 0.9f);
    BOOST_TEST(channel.pressure[127] == 0.9f);
}

// ---- held-note ring
// --------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(priority_note_prefers_the_more_recent_of_equal_notes)
{
    // The full set: its Note Priority does not run the mode set-up (which empties the ring).
    Setup setup;
    setup.reduced = false;
    setup.modeNames = false;
    Fixture f(setup);
    f.set("Mode", 1.f);
    KT_VoiceCircuit& vc = f.vc();
    vc.pushHeldNote(0, 60.f, 100.f); // entry 1
    vc.pushHeldNote(0, 64.f, 100.f); // entry 2
    vc.pushHeldNote(1, 50.f, 100.f); // entry 3, other channel
    vc.pushHeldNote(0, 60.f, 90.f); // entry 4
    f.set("Prior", 1.f);
    BOOST_TEST(vc.getPriorityNote(0) == 4);
    f.set("Prior", 2.f);
    BOOST_TEST(vc.getPriorityNote(0) == 2);
    f.set("Prior", 0.f);
    BOOST_TEST(vc.getPriorityNote(0) == 4);
    BOOST_TEST(vc.getPriorityNote(1) == 3);
    BOOST_TEST(vc.getPriorityNote(5) == -1);
    BOOST_TEST(f.vc().getSharedState().keyDown[60] == 2);
    BOOST_TEST(vc.removeHeldNote(0, 60.f) == 1);
    // The more recent 60 went first.
    BOOST_TEST(vc.getHeldNote(4).velocity == 0.f);
    BOOST_TEST(vc.getHeldNote(1).velocity == 100.f);
}

BOOST_AUTO_TEST_CASE(compaction_moves_the_next_live_entry_into_the_hole)
{
    Fixture f;
    KT_VoiceCircuit& vc = f.vc();
    vc.pushHeldNote(0, 60.f, 100.f); // 1
    vc.pushHeldNote(0, 62.f, 100.f); // 2
    vc.pushHeldNote(0, 64.f, 100.f); // 3
    vc.removeHeldNote(0, 62.f);
    vc.compactHeldNotes();
    BOOST_TEST(vc.getHeldNote(3).note == 64.f);
    BOOST_TEST(vc.getHeldNote(2).note == 60.f);
    BOOST_TEST(vc.getHeldNote(2).velocity == 100.f);
    BOOST_TEST(vc.getHeldNote(1).velocity == 0.f);
    // Nothing left to move: the ring stays as it is.
    vc.compactHeldNotes();
    BOOST_TEST(vc.getHeldNote(2).note == 60.f);
    BOOST_TEST(vc.getHeldNote(2).velocity == 100.f);
}

BOOST_AUTO_TEST_CASE(an_overfull_ring_keeps_the_key_counts_true)
{
    Fixture f;
    KT_VoiceCircuit& vc = f.vc();
    for (int32_t i = 0; i < 300; ++i)
        vc.pushHeldNote(0, float(30 + i % 40), 100.f);
    // Every key's count equals its live entries, also for the overwritten ones.
    for (int32_t key = 0; key < 128; ++key) {
        int32_t live = 0;
        for (int32_t i = 0; i < KT_VoiceCircuit::kHeldNotes; ++i) {
            const KT_HeldNote& e = vc.getHeldNote(i);
            live += e.velocity != 0.f && int32_t(e.note) == key ? 1 : 0;
        }
        BOOST_TEST_CONTEXT("key " << key)
        BOOST_TEST(vc.getSharedState().keyDown[key] == live);
    }
    for (int32_t i = 0; i < 300; ++i)
        vc.removeHeldNote(0, float(30 + i % 40));
    for (int32_t key = 0; key < 128; ++key)
        BOOST_TEST(vc.getSharedState().keyDown[key] == 0);
}

BOOST_AUTO_TEST_CASE(key_pressed_bits_mirror_the_key_down_counts)
{
    Fixture f;
    f.on(0, 0.6f); // key 1
    f.on(0, 33.f);
    f.on(3, 127.f);
    const uint32_t* bits = f.vc().getParams()->keyPressed;
    BOOST_TEST(bits[0] == 0x2u);
    BOOST_TEST(bits[1] == 0x2u);
    BOOST_TEST(bits[2] == 0u);
    BOOST_TEST(bits[3] == 0x80000000u);
    f.off(0, 33.f);
    BOOST_TEST(bits[1] == 0u);
}

// ---- key-down state and activity bits
// ------------------------------------------------------------

BOOST_AUTO_TEST_CASE(gate_events_set_activity_bits_and_announce_first_and_last_key)
{
    Fixture f;
    VoiceEngage::Circuit& vc = f.vc();
    KT_RenderIO* io = f.product->getIORecord();
    f.listener().messages.clear();
    vc.sendTrigger(2, 1, 0.8f, 60.f, io);
    vc.sendTrigger(5, 3, 0.8f, 64.f, io);
    BOOST_TEST(*vc.getVoiceActivityBits() == 0x24u);
    BOOST_TEST(f.listener().count(74) == 1);
    vc.sendTrigger(2, 0, 0.f, 60.f, io);
    BOOST_TEST(*vc.getVoiceActivityBits() == 0x20u);
    BOOST_TEST(f.listener().count(75) == 1);
    BOOST_TEST(vc.getSharedState().heldFlag == 0);
    // While a voice still sounds with its note, the keys are not all up.
    vc.sendTrigger(5, 1, 0.8f, 64.f, io);
    playAndStart(f, { 64 });
    vc.sendTrigger(5, 2, 0.f, 64.f, io);
    BOOST_TEST(f.listener().count(74) == 2);
    BOOST_TEST(f.listener().count(75) == 1);
    BOOST_TEST(vc.getSharedState().heldFlag == 1);
}

BOOST_AUTO_TEST_CASE(held_keys_reported_by_another_module_silence_the_announcements)
{
    Fixture f;
    VoiceEngage::Circuit& vc = f.vc();
    vc.receiveMessage(&f.listener(), 74, 0, nullptr);
    f.listener().messages.clear();
    vc.sendTrigger(0, 1, 1.f, 60.f, f.product->getIORecord());
    BOOST_TEST(f.listener().count(74) == 0);
    vc.receiveMessage(&f.listener(), 75, 0, nullptr);
    vc.sendTrigger(1, 1, 1.f, 60.f, f.product->getIORecord());
    BOOST_TEST(f.listener().count(74) == 1);
}

// ---- preset revisions
// -----------------------------------------------------------------------------

struct RevisionCase {
    int32_t revision;
    bool locked;
    float expected;
};
std::ostream& operator<<(std::ostream& os, const RevisionCase& c)
{
    return os << "revision " << c.revision << (c.locked ? " locked" : "");
}

const RevisionCase kRevisionCases[] = {
    { 2405, false, 30.f },
    { 1, false, 30.f },
    { 2406, false, 15.f },
    { 7114, false, 15.f },
    { 0, false, 15.f },
    { 2405, true, 15.f },
};

BOOST_DATA_TEST_CASE(old_presets_double_the_fine_tune, bdata::make(kRevisionCases), c)
{
    Fixture f;
    f.set("FTun", 15.f);
    if (c.locked) {
        const std::string index = std::to_string(f.index("FTun"));
        f.product->getParaMan()->lockParameter("lock Parameter", index.c_str());
    }
    f.vc().receiveMessage(f.product->getParaMan(), 81, c.revision, nullptr);
    BOOST_TEST(f.get("FTun") == c.expected);
}

BOOST_AUTO_TEST_CASE(a_preset_read_raises_voices_to_fill_a_stack)
{
    Setup setup;
    setup.numVoices = 4;
    setup.countTable = false;
    setup.reduced = false;
    setup.modeNames = false;
    Fixture f(setup);
    f.set("Voices", 0.f); // 4 >> 2 = 1 voice
    f.set("Voicing", 2.f); // a stack of 2 needs at least 2
    f.vc().receiveMessage(f.product->getParaMan(), 81, 0, nullptr);
    BOOST_TEST(f.get("Voices") == 0.f);
    f.vc().receiveMessage(f.product->getParaMan(), 81, 7114, nullptr);
    BOOST_TEST(f.get("Voices") == 1.f);
    BOOST_TEST(f.vc().getVoiceCount() == 2);
}

// ---- reset
// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(reset_returns_every_voice_to_idle)
{
    Fixture f;
    playAndStart(f, { 60, 62 });
    f.on(0, 64.f);
    f.listener().messages.clear();
    f.vc().reset();
    for (int32_t v = 0; v < 16; ++v) {
        BOOST_TEST_CONTEXT("voice " << v)
        {
            const voiceData& d = f.voice(v);
            BOOST_TEST(d.state == kIdle);
            BOOST_TEST(d.playing.load() == 0);
            BOOST_TEST(d.age == 0u);
            BOOST_TEST(d.note.noteVelocity == 0);
            BOOST_TEST(d.chunksTillnextEvent == voiceData::kNoEvent);
            BOOST_TEST(d.needsReset == 0);
        }
    }
    BOOST_TEST(f.liveHeld(0) == 0);
    BOOST_TEST(f.vc().getHeldWritePosition() == 0);
    BOOST_TEST(f.vc().getSharedState().alternate == 1.f);
    BOOST_TEST(f.listener().count(27) == 1);
}

BOOST_AUTO_TEST_CASE(a_state_load_marks_the_voices_for_a_restart)
{
    Fixture f;
    int32_t size = 0;
    const char* state = f.product->getStateInfo(&size, true, nullptr);
    BOOST_REQUIRE(state != nullptr);
    const std::string copy(state, size_t(size));
    f.product->setStateInfo(copy.c_str(), int32_t(copy.size()), 1);
    f.vc().reset();
    for (int32_t v = 0; v < 16; ++v)
        BOOST_TEST(f.voice(v).needsReset == 1);
}

BOOST_AUTO_TEST_SUITE_END()
