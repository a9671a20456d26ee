// The voice circuit under long random note sequences: the same sequence renders bit for bit the
// same with the worker threads on and off, storms of notes, sustain and all-notes-off leave no
// note hanging, and destroying the circuit ends its workers.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Random.h"
#include "support/VoiceCircuitRig.h"
#include "tests/support/ProcessThreads.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace VoiceRig;
namespace bdata = boost::unit_test::data;
using ZarnTest::processThreads;

namespace {

/** The voice-circuit settings of one case (values as the parameters take them). */
struct Setting {
    const char* name;
    int32_t mode; ///< position in the product's mode list
    int32_t voices; ///< 0..7: 2, 3, 4, 5, 6, 8, 12, 16 voices
    int32_t voicing;
    int32_t continuousEnv;
    int32_t priority; ///< 0 last, 1 lowest, 2 highest
    int32_t channels; ///< MIDI channels the sequence uses
};

std::ostream& operator<<(std::ostream& s, const Setting& c)
{
    return s << c.name;
}

void apply(VoiceCircuitRig& rig, const Setting& c)
{
    rig.set("Voices", float(c.voices));
    rig.set("Voicing", float(c.voicing));
    rig.set("Prior", float(c.priority));
    rig.set("ContEn", float(c.continuousEnv));
    rig.set("Mode", float(c.mode));
}

/** What a random sequence may contain besides notes. */
struct StormKind {
    bool sustain;
    bool allNotesOff;
    bool controllers;
};

/**
 * A random sequence over `frames` frames: overlapping notes (repeated keys included) on the
 * setting's channels, and as asked sustain presses and releases, all-notes-off and controller
 * moves. It ends by releasing every key it still holds and lifting the pedals, so nothing is
 * left for the circuit to sustain.
 */
std::vector<MidiStep> storm(uint32_t seed, int64_t frames, int32_t channels, StormKind kind)
{
    std::mt19937 random(seed);
    auto pick = [&random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    std::vector<MidiStep> script;
    std::vector<std::vector<int32_t>> held(static_cast<size_t>(channels));
    std::vector<bool> pedal(static_cast<size_t>(channels), false);
    int64_t t = 0;
    while (true) {
        t += pick(0, 3) == 0 ? 0 : pick(1, 240);
        if (t >= frames)
            break;
        const int32_t channel = pick(0, channels - 1);
        std::vector<int32_t>& keys = held[size_t(channel)];
        const int32_t action = pick(0, 99);
        if (action < 48 && keys.size() < 24) {
            // Repeated keys are part of the storm: a key may be down twice.
            const int32_t key = keys.empty() || pick(0, 9) != 0
                ? pick(24, 100)
                : keys[size_t(pick(0, int32_t(keys.size()) - 1))];
            keys.push_back(key);
            script.push_back({ t, kNote, channel, float(key), float(pick(1, 127)) });
        } else if (action < 88 && !keys.empty()) {
            const size_t at = size_t(pick(0, int32_t(keys.size()) - 1));
            script.push_back({ t, kNote, channel, float(keys[at]), 0.f });
            keys.erase(keys.begin() + std::ptrdiff_t(at));
        } else if (action < 94 && kind.sustain) {
            pedal[size_t(channel)] = !pedal[size_t(channel)];
            script.push_back({ t, kSustain, channel, 64.f, pedal[size_t(channel)] ? 1.f : 0.f });
        } else if (action < 96 && kind.allNotesOff) {
            // All notes off lifts the channel's pedal and forgets its keys.
            script.push_back({ t, kAllNotesOff, channel, 0.f, 0.f });
            keys.clear();
            pedal[size_t(channel)] = false;
        } else if (kind.controllers) {
            const bool bend = pick(0, 1) == 0;
            const float value = bend ? float(pick(-100, 100)) * 0.01f : float(pick(0, 100)) * 0.01f;
            script.push_back({ t, bend ? kPitchBend : kModWheel, channel, 0.f, value });
        }
    }
    for (int32_t channel = 0; channel < channels; ++channel) {
        for (int32_t key : held[size_t(channel)])
            script.push_back({ frames, kNote, channel, float(key), 0.f });
        if (pedal[size_t(channel)])
            script.push_back({ frames, kSustain, channel, 64.f, 0.f });
    }
    return script;
}

/** Every field of the voice records and of the circuit's note state, as bit patterns. */
class StateWords {
public:
    explicit StateWords(bool withNames)
        : mWithNames(withNames)
    {
    }

    void capture(VoiceCircuitRig& rig)
    {
        KT_VoiceCircuit& c = rig.circuit();
        for (int32_t v = 0; v < c.getNumVoices(); ++v)
            voice(v, c.getVoice(v));
        const KT_VoiceSharedState& shared = c.getSharedState();
        add("ageCounter", -1, c.getAgeCounter());
        add("numPlaying", -1, uint32_t(shared.numPlaying));
        add("alternate", -1, std::bit_cast<uint32_t>(shared.alternate));
        add("heldFlag", -1, uint32_t(shared.heldFlag));
        add("activityBits", -1, *rig.product->activityBits);
        add("currentVoice", -1, uint32_t(rig.io().mCurrentVoice));
        for (int32_t k = 0; k < 128; ++k)
            add("keyDown", k, shared.keyDown[k]);
        add("heldWrite", -1, uint32_t(c.getHeldWritePosition()));
        for (int32_t i = 0; i < KT_VoiceCircuit::kHeldNotes; ++i) {
            const KT_HeldNote& h = c.getHeldNote(i);
            add("held.note", i, std::bit_cast<uint32_t>(h.note));
            add("held.velocity", i, std::bit_cast<uint32_t>(h.velocity));
            add("held.channel", i, uint32_t(h.channel));
        }
        for (int32_t ch = 0; ch < KT_VoiceCircuit::kNumChannels; ++ch) {
            KT_VoiceChannelState& s = c.getChannel(ch);
            add("channel.glidePitch1", ch, std::bit_cast<uint32_t>(s.glidePitch1.load()));
            add("channel.glidePitch2", ch, std::bit_cast<uint32_t>(s.glidePitch2.load()));
            add("channel.lastStartedVoice", ch, uint32_t(s.lastStartedVoice));
            add("channel.sustain", ch, uint32_t(s.sustain));
        }
    }

    std::vector<uint32_t> words;
    std::vector<std::string> names;

private:
    void add(const char* name, int32_t index, uint32_t bits)
    {
        words.push_back(bits);
        if (mWithNames)
            names.push_back(index < 0 ? std::string(name)
                                      : std::string(name) + "[" + std::to_string(index) + "]");
    }
    void addF(const std::string& name, int32_t v, float value)
    {
        words.push_back(std::bit_cast<uint32_t>(value));
        if (mWithNames)
            names.push_back("voice[" + std::to_string(v) + "]." + name);
    }
    void addI(const std::string& name, int32_t v, int64_t value)
    {
        words.push_back(uint32_t(uint64_t(value)));
        if (mWithNames)
            names.push_back("voice[" + std::to_string(v) + "]." + name);
    }
    void voice(int32_t v, const voiceData& d)
    {
        addI("index", v, d.index);
        addI("age", v, d.age);
        addI("state", v, d.state);
        addI("playing", v, d.playing.load());
        addI("chunksTillnextEvent", v, d.chunksTillnextEvent);
        addI("needsReset", v, d.needsReset);
        addI("gate", v, d.gate);
        addI("sinceGateOff", v, d.sinceGateOff);
        addI("fastGateStamp", v, int64_t(d.fastGateStamp));
        addI("legato", v, d.legato);
        addI("repressCount", v, d.repressCount);
        addI("channel", v, d.channel);
        addI("stackIndex", v, d.stackIndex);
        addF("pitch1", v, d.pitch1);
        addF("pitch2", v, d.pitch2);
        addF("velocity", v, d.velocity);
        addI("note.channel", v, d.note.channel);
        addI("note.clusterIndex", v, d.note.clusterIndex);
        addF("note.note1", v, d.note.note1);
        addF("note.note2", v, d.note.note2);
        addI("note.key1", v, d.note.key1);
        addI("note.key2", v, d.note.key2);
        addI("note.noteVelocity", v, d.note.noteVelocity);
        addI("fastGateChunks", v, d.fastGateChunks);
        addF("gateLevel", v, d.gateLevel);
        addF("gateStep", v, d.gateStep);
        addF("alternate", v, d.alternate);
        addF("random", v, d.random);
        addF("stackValue", v, d.stackValue);
        addF("glideProgress1", v, d.glideProgress1);
        addF("glideProgress2", v, d.glideProgress2);
        addF("glideStart1", v, d.glideStart1);
        addF("glideStart2", v, d.glideStart2);
        addF("keyFollow1", v, d.keyFollow1);
        addF("keyFollow2", v, d.keyFollow2);
        addF("pressure", v, d.pressure);
        for (int32_t k = 0; k < 4; ++k)
            addF("controllers[" + std::to_string(k) + "]", v, d.controllers[k]);
        for (int32_t r = 0; r < 64; ++r)
            addF("modSnapshot[" + std::to_string(r) + "]", v, d.modSnapshot[r]);
        addI("pendingRelease", v, d.pendingRelease);
        addI("pendingReleaseDelay", v, d.pendingReleaseDelay);
        addI("silencePending", v, d.silencePending);
    }

    bool mWithNames;
};

/** Output and state of every pass of one run. */
struct Run {
    std::vector<std::vector<float>> buses;
    std::vector<std::vector<uint32_t>> states;
    std::vector<std::string> names;
    int32_t workerRenders = 0;
};

/** Renders the script in a fresh instance; the shared random sequence starts the same each time. */
Run render(const Setting& c, bool multiCore, const std::vector<MidiStep>& script, int64_t blocks)
{
    KT_RandomSequence::setSharedState(KT_RandomSequence { 12345u, 67890u });
    const int32_t seenBefore = WorkerThreads::seen().load();
    Run run;
    {
        VoiceCircuitRig rig(multiCore);
        // Every posted voice goes to a worker: the comparison is with renders on other threads.
        rig.circuit().setAudioThreadHelps(false);
        apply(rig, c);
        rig.play(script, blocks, [&](int64_t b) {
            run.buses.push_back(rig.buses());
            StateWords words(b == 0);
            words.capture(rig);
            run.states.push_back(std::move(words.words));
            if (b == 0)
                run.names = std::move(words.names);
        });
    }
    run.workerRenders = WorkerThreads::seen().load() - seenBefore;
    return run;
}

/** "" when the runs agree; else the first pass and field where they part. */
std::string firstDifference(const Run& a, const Run& b)
{
    if (a.buses.size() != b.buses.size() || a.states.size() != b.states.size())
        return "different numbers of passes";
    for (size_t p = 0; p < a.buses.size(); ++p) {
        const std::vector<float>& x = a.buses[p];
        const std::vector<float>& y = b.buses[p];
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            if (std::bit_cast<uint32_t>(x[i]) != std::bit_cast<uint32_t>(y[i])) {
                std::ostringstream s;
                s << "pass " << p << ": bus row " << i / 64 << " frame " << i % 64 << ": " << x[i]
                  << " vs " << y[i];
                return s.str();
            }
        }
        const std::vector<uint32_t>& u = a.states[p];
        const std::vector<uint32_t>& w = b.states[p];
        for (size_t i = 0; i < u.size() && i < w.size(); ++i) {
            if (u[i] != w[i]) {
                std::ostringstream s;
                s << "pass " << p << ": " << (i < a.names.size() ? a.names[i] : "?") << ": " << u[i]
                  << " vs " << w[i];
                return s.str();
            }
        }
    }
    return "";
}

/** Voices, keys and held notes that are still alive; "" when none. */
std::string leftovers(VoiceCircuitRig& rig)
{
    KT_VoiceCircuit& c = rig.circuit();
    std::ostringstream s;
    for (int32_t v = 0; v < c.getNumVoices(); ++v) {
        const voiceData& d = c.getVoice(v);
        if (d.state != voiceData::idle || d.playing.load() != 0 || d.gate != 0)
            s << "voice " << v << " state " << d.state << " playing " << d.playing.load()
              << " gate " << d.gate << " key " << d.note.key1 << "; ";
    }
    const KT_VoiceSharedState& shared = c.getSharedState();
    const KT_VoiceParams* params = c.getParams();
    for (int32_t k = 0; k < 128; ++k) {
        if (shared.keyDown[k] != 0)
            s << "key " << k << " down " << int(shared.keyDown[k]) << "; ";
        if (params != nullptr && (params->keyPressed[k >> 5] >> (k & 31) & 1u) != 0)
            s << "KeyPressed bit " << k << "; ";
    }
    for (int32_t i = 0; i < KT_VoiceCircuit::kHeldNotes; ++i) {
        const KT_HeldNote& h = c.getHeldNote(i);
        if (h.velocity != 0.f)
            s << "held entry " << i << " note " << h.note << " channel " << h.channel << "; ";
    }
    for (int32_t ch = 0; ch < KT_VoiceCircuit::kNumChannels; ++ch) {
        KT_VoiceChannelState& st = c.getChannel(ch);
        if (st.sustain != 0)
            s << "channel " << ch << " sustained; ";
        for (int32_t k = 0; k < 128; ++k) {
            if (st.sustainedReleases[k] != 0)
                s << "channel " << ch << " key " << k << " counted releases "
                  << st.sustainedReleases[k] << "; ";
        }
    }
    if (shared.numPlaying != 0)
        s << "numPlaying " << shared.numPlaying << "; ";
    if (*rig.product->activityBits != 0)
        s << "activity bits " << *rig.product->activityBits << "; ";
    return s.str();
}

bool allFinite(const std::vector<float>& values)
{
    for (float x : values) {
        if (!std::isfinite(x))
            return false;
    }
    return true;
}

bool allZero(const std::vector<float>& values)
{
    for (float x : values) {
        if (x != 0.f)
            return false;
    }
    return true;
}

// Settings in which the circuit may render on its workers (a polyphonic mode, or a stack of
// three or more voices), with and without stealing and continuous envelopes.
const Setting kParallelSettings[] = {
    { "poly, 16 voices, stealing with fast gates", kPoly, 7, 1, 0, 0, 2 },
    { "poly, 8 voices, continuous envelopes", kPoly, 5, 1, 1, 0, 2 },
    { "poly2, 6 voices", kPoly2, 4, 1, 0, 0, 1 },
    { "poly, stacks of 3", kPoly, 7, 3, 0, 0, 2 },
    { "mono, stacks of 4, highest", kMono, 7, 4, 0, 2, 1 },
    { "legato, stacks of 3, lowest", kLegato, 6, 3, 1, 1, 1 },
};

// Every mode, priority and stack choice the product offers.
const Setting kStormSettings[] = {
    { "poly, 8 voices, continuous envelopes", kPoly, 5, 1, 1, 0, 2 },
    { "poly, 16 voices, fast gates", kPoly, 7, 1, 0, 0, 2 },
    { "poly, 2 voices, stacks of 2", kPoly, 0, 2, 0, 0, 2 },
    { "poly, stacks of 3", kPoly, 7, 3, 1, 0, 1 },
    { "poly2, 6 voices", kPoly2, 4, 1, 0, 0, 2 },
    { "mono, last", kMono, 5, 1, 0, 0, 2 },
    { "mono, highest", kMono, 5, 1, 1, 2, 1 },
    { "legato, lowest", kLegato, 5, 1, 0, 1, 1 },
    { "legato, stacks of 4", kLegato, 7, 4, 1, 0, 2 },
    { "duo", kDuo, 5, 1, 0, 0, 1 },
    { "duo, continuous envelopes", kDuo, 7, 2, 1, 0, 2 },
};

// What the editor switches to, one after another, during the mode-change storm.
const Setting kModeChanges[] = {
    { "mono", kMono, 5, 1, 0, 2, 2 },
    { "poly, stacks of 3", kPoly, 7, 3, 1, 0, 2 },
    { "legato", kLegato, 4, 2, 0, 1, 2 },
    { "duo", kDuo, 6, 1, 1, 0, 2 },
    { "poly", kPoly, 7, 1, 0, 0, 2 },
    { "poly2", kPoly2, 3, 1, 0, 0, 2 },
};

constexpr int64_t kStormBlocks = 1200;
// Long enough for the slowest ending: a release fade of 112 sub-blocks, the silence report and
// a deferred start of 28 sub-blocks before it.
constexpr int64_t kSettleBlocks = 120;

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceCircuitSoak)

BOOST_DATA_TEST_CASE(the_worker_threads_do_not_change_the_result, bdata::make(kParallelSettings), c)
{
    // Controller moves are part of it: voices on workers write their channel's smoothing
    // slopes and glide pitches, which the audio thread's voices read too.
    const std::vector<MidiStep> script
        = storm(0xC0FFEEu + uint32_t(c.mode), kStormBlocks * 64, c.channels, { true, true, true });
    const int64_t blocks = kStormBlocks + kSettleBlocks;
    const Run single = render(c, false, script, blocks);
    const Run multi = render(c, true, script, blocks);

    BOOST_TEST(single.workerRenders == 0);
    BOOST_TEST(multi.workerRenders > 0, "the workers rendered voices");
    BOOST_TEST(firstDifference(single, multi) == "");
    // The sequence made sound: the comparison is not one of two silences.
    int64_t audible = 0;
    for (const std::vector<float>& pass : single.buses)
        audible += allZero(pass) ? 0 : 1;
    BOOST_TEST(audible > kStormBlocks / 2);
}

BOOST_DATA_TEST_CASE(storms_leave_no_note_hanging,
    bdata::make(kStormSettings) * bdata::make({ false, true }), c, multiCore)
{
    VoiceCircuitRig rig(multiCore);
    apply(rig, c);
    const std::vector<MidiStep> script = storm(0x5EED0000u + uint32_t(c.mode * 16 + c.voicing),
        kStormBlocks * 64, c.channels, { true, true, true });
    int32_t mostSounding = 0;
    bool finite = true;
    rig.play(script, kStormBlocks + kSettleBlocks, [&](int64_t) {
        mostSounding = std::max(mostSounding, rig.soundingVoices());
        finite = finite && allFinite(rig.buses());
    });

    // A monophonic mode with continuous envelopes keeps reusing one voice.
    const bool polyphonic = c.mode == kPoly || c.mode == kPoly2 || c.voicing > 1;
    BOOST_TEST(mostSounding >= (polyphonic ? 2 : 1), "the storm sounded");
    BOOST_TEST(finite);
    BOOST_TEST(leftovers(rig) == "");
    BOOST_TEST(allZero(rig.buses()));
}

BOOST_DATA_TEST_CASE(
    mode_changes_during_a_storm_leave_no_note_hanging, bdata::make({ false, true }), multiCore)
{
    // The editor changes mode, polyphony and stack between passes while notes sound and keys
    // are down; the keys are let go only later, in whatever mode is on by then.
    VoiceCircuitRig rig(multiCore);
    apply(rig, { "poly", kPoly, 5, 1, 1, 0, 2 });
    const std::vector<MidiStep> script
        = storm(0xAB5EEDu, kStormBlocks * 64, 2, { true, true, false });
    constexpr int64_t kEvery = kStormBlocks / 7;
    int32_t changesWhileSounding = 0;
    rig.play(script, kStormBlocks + kSettleBlocks, [&](int64_t b) {
        if (b % kEvery == kEvery - 1 && b / kEvery < 6) {
            changesWhileSounding += rig.soundingVoices() > 0 ? 1 : 0;
            apply(rig, kModeChanges[b / kEvery]);
        }
    });

    BOOST_TEST(changesWhileSounding >= 3, "modes changed under sounding notes");
    BOOST_TEST(rig.circuit().getParams()->internalMode == KT_VoiceCircuit::kPoly2);
    BOOST_TEST(leftovers(rig) == "");
    BOOST_TEST(allZero(rig.buses()));
}

BOOST_AUTO_TEST_CASE(all_notes_off_ends_sustained_and_held_notes)
{
    // Keys held and released under the pedal on two channels; one all-notes-off per channel
    // must end every one of them without any note off for the keys.
    VoiceCircuitRig rig(false);
    apply(rig, { "poly", kPoly, 7, 1, 0, 0, 2 });
    std::vector<MidiStep> script;
    for (int32_t channel = 0; channel < 2; ++channel) {
        script.push_back({ 0, kSustain, channel, 64.f, 1.f });
        for (int32_t k = 0; k < 6; ++k)
            script.push_back({ 16 * k, kNote, channel, float(48 + 7 * k + channel), 100.f });
        // Half of the keys are let go under the pedal, the others stay down.
        for (int32_t k = 0; k < 6; k += 2)
            script.push_back({ 200 + 16 * k, kNote, channel, float(48 + 7 * k + channel), 0.f });
        script.push_back({ 640, kAllNotesOff, channel, 0.f, 0.f });
    }
    int32_t soundingBefore = -1;
    rig.play(script, 10 + kSettleBlocks, [&](int64_t b) {
        if (b == 9)
            soundingBefore = rig.soundingVoices();
    });
    // Up to the all-notes-off every note sounds, the released ones held by the pedal.
    BOOST_TEST(soundingBefore == 12);
    BOOST_TEST(leftovers(rig) == "");
}

BOOST_AUTO_TEST_CASE(destruction_ends_the_workers_that_rendered)
{
    const int32_t seenBefore = WorkerThreads::seen().load();
    {
        VoiceCircuitRig rig(true);
        rig.circuit().setAudioThreadHelps(false);
        apply(rig, { "poly, 16 voices", kPoly, 7, 1, 0, 0, 1 });
        for (int32_t k = 0; k < 16; ++k)
            rig.noteOn(0, 40 + 3 * k, 100);
        rig.renderBlocks(8);
        BOOST_TEST(rig.soundingVoices() == 16);
        // Every sounding voice but the current one renders on a worker of the pool.
        const int32_t rendered = WorkerThreads::seen().load() - seenBefore;
        BOOST_TEST(rendered >= 1);
        BOOST_TEST(rendered <= rig.circuit().getWorkerCount());
        // The workers sleep again here; the instance goes with them.
    }
    BOOST_TEST(WorkerThreads::ended().load() == WorkerThreads::seen().load());
}

BOOST_AUTO_TEST_CASE(workers_start_with_the_circuit_and_sleep_without_multicore)
{
    const int32_t before = processThreads();
    const int32_t seenBefore = WorkerThreads::seen().load();
    {
        VoiceCircuitRig rig(false);
        BOOST_TEST(processThreads() >= before + rig.circuit().getWorkerCount());
        for (int32_t k = 0; k < 8; ++k)
            rig.noteOn(0, 50 + k, 90);
        rig.renderBlocks(16);
        BOOST_TEST(rig.soundingVoices() == 8);
    }
    // Without MultiCore no voice renders on a worker.
    BOOST_TEST(WorkerThreads::seen().load() == seenBefore);
}

BOOST_AUTO_TEST_SUITE_END()
