// A host's threads at once: instances made together on several threads (also while the timer
// ticks for others), instances ended while notes sound and the plug-in's timer ticks, parameters,
// programs and states changed on a second thread while the audio thread renders, and voices on
// the worker threads sharing an LFO and an envelope. The output stays finite and at its pitch,
// and a state saved while a chord plays reads back to the same parameters. Built with
// ThreadSanitizer (scripts/tsan.sh), the same cases show any data race between those threads.
//
// Worker threads make no test assertion (Boost.Test's record belongs to the test's own thread):
// they note what they saw and the test checks it after joining them.

#include "tests/vst2/VstTestHost.h"

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "tests/support/SignalMeasure.h"
#include "tests/support/ThreadCaseSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the unity build puts this file beside others with helpers of the same
// names, and the names it takes in stay here.
namespace Vst2ThreadCases {

using namespace Vst2Test;
using namespace KT_Vst;

using namespace ZarnTest::ThreadCases;

namespace {

constexpr double kRate = Instance::kRate;
constexpr int32_t kBlock = 64;
const uint8_t kChord[] = { 48, 55, 60, 64, 67 };

std::vector<Instance::Midi> chordOn()
{
    std::vector<Instance::Midi> messages;
    for (uint8_t key : kChord)
        messages.push_back({ 0x90, key, 100, 0 });
    return messages;
}

std::vector<Instance::Midi> chordOff()
{
    std::vector<Instance::Midi> messages;
    for (uint8_t key : kChord)
        messages.push_back({ 0x80, key, 0, 0 });
    return messages;
}

/** The host record set once on the test's thread, and the library loaded there. */
void prepareHost()
{
    resetHost();
    BOOST_REQUIRE(library() != nullptr);
}

/**
 * Renders blocks with the chord held until `done` is set (at least `minimum` frames), then stops
 * the chord. The audio thread's part of the cases with a second thread.
 */
void renderUntil(Instance& instance, const std::atomic<bool>& done, int64_t minimum,
    std::vector<float>& left, std::vector<float>& right, std::atomic<int64_t>* blocks = nullptr)
{
    instance.send(chordOn());
    int64_t frames = 0;
    while (!done.load() || frames < minimum) {
        instance.render(kBlock, left, right, kBlock);
        frames += kBlock;
        if (blocks != nullptr)
            ++*blocks;
    }
    instance.send(chordOff());
}

/** A bank chunk up to its binary section: the parameters' text. */
std::string parameterText(const std::string& chunk)
{
    return chunk.substr(0, chunk.find("$$$$"));
}

/** The measured pitch of key 69 on the instance after a reset (as a host's stop and start). */
double pitchOfA(Instance& instance)
{
    instance.dispatch(kEffStopProcess);
    instance.dispatch(kEffMainsChanged, 0, 0);
    instance.dispatch(kEffMainsChanged, 0, 1);
    instance.dispatch(kEffStartProcess);
    std::vector<float> left, right;
    instance.send({ { 0x90, 69, 100, 0 } });
    instance.render(int64_t(kRate * 0.6), left, right);
    instance.send({ { 0x80, 69, 0, 0 } });
    return ZarnTest::measuredPitch(left, size_t(kRate * 0.3), size_t(kRate * 0.2), kRate);
}

/** The instance's published values are `expected`; a difference names its parameter. */
void checkValues(Instance& instance, const std::vector<float>& expected)
{
    const std::vector<float> values = publishedValues(instance);
    BOOST_REQUIRE(values.size() == expected.size());
    for (size_t i = 0; i < values.size(); ++i) {
        BOOST_TEST(values[i] == expected[i],
            "parameter " << i << " \"" << instance.text(kEffGetParamName, int32_t(i)).second
                         << "\" is " << values[i] << ", not " << expected[i]);
    }
}

/**
 * The parameters a state does not carry (the instance's options): on a fresh instance, moved
 * away from their values, they stay where they were moved when `state` loads.
 */
std::vector<int32_t> notCarried(const std::string& state)
{
    Instance probe { SharedHost {} };
    BOOST_REQUIRE(probe.effect() != nullptr);
    const std::vector<float> before = publishedValues(probe);
    for (size_t i = 0; i < before.size(); ++i)
        probe.set(int32_t(i), before[i] < 0.5f ? 1.f : 0.f);
    const std::vector<float> moved = publishedValues(probe);
    BOOST_REQUIRE(probe.setChunk(state) == 1);
    const std::vector<float> after = publishedValues(probe);
    std::vector<int32_t> indices;
    for (size_t i = 0; i < before.size(); ++i) {
        if (moved[i] != before[i] && after[i] == moved[i])
            indices.push_back(int32_t(i));
    }
    return indices;
}

/** The values an instance shows after `state` loads into it fresh. */
std::vector<float> loadedValues(const std::string& state)
{
    Instance reference { SharedHost {} };
    BOOST_REQUIRE(reference.effect() != nullptr);
    BOOST_REQUIRE(reference.setChunk(state) == 1);
    return publishedValues(reference);
}

KT_VstAudioMan& engineOf(Instance& instance)
{
    auto* effect = static_cast<KT_VstEffect*>(instance.effect()->object);
    return *static_cast<KT_VST_base*>(effect)->getAudioMan();
}

/** The index a host sets an engine parameter by: its host index when automatable, else the
 *  internal range's. */
int32_t hostIndexOf(const ::ParameterInfo& info)
{
    return info.hostIndex >= 0 && (info.flags & KT_PF_Automatable) != 0
        ? info.hostIndex
        : KT_VST_base::kInternalIndexBase + info.ParamID;
}

/** Makes, plays and ends `rounds` instances, one after the other; how many gave no effect or
 *  played no finite sound. For threads that make no test assertion. */
int32_t makePlayAndEnd(int32_t rounds, uint8_t key)
{
    int32_t failures = 0;
    for (int32_t round = 0; round < rounds; ++round) {
        Instance instance { SharedHost {} };
        if (instance.effect() == nullptr) {
            ++failures;
            continue;
        }
        std::vector<float> left, right;
        instance.send({ { 0x90, key, 100, 0 } });
        instance.render(int64_t(kRate * 0.06), left, right);
        const Sound sound = soundOf(left, right);
        if (!sound.finite || !(sound.level > 1e-3))
            ++failures;
    }
    return failures;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Threads)

BOOST_AUTO_TEST_CASE(eight_instances_made_at_once_each_play)
{
    prepareHost();
    constexpr int32_t kThreads = 8;
    std::latch start(kThreads);
    // One element per thread (not std::vector<bool>, whose elements share words).
    std::vector<char> made(kThreads, 0);
    std::vector<Sound> sounds(kThreads);
    std::vector<std::thread> threads;
    for (int32_t k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            start.arrive_and_wait();
            Instance instance { SharedHost {} };
            if (instance.effect() == nullptr)
                return;
            made[size_t(k)] = 1;
            std::vector<float> left, right;
            instance.send({ { 0x90, uint8_t(48 + 3 * k), 100, 0 } });
            instance.render(int64_t(kRate * 0.1), left, right);
            sounds[size_t(k)] = soundOf(left, right);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t k = 0; k < kThreads; ++k) {
        BOOST_TEST_CONTEXT("thread " << k)
        {
            BOOST_TEST(made[size_t(k)] == 1);
            BOOST_TEST(sounds[size_t(k)].finite);
            BOOST_TEST(sounds[size_t(k)].level > 1e-3);
        }
    }
}

BOOST_AUTO_TEST_CASE(instances_end_while_notes_sound_and_the_timer_ticks)
{
    // Each instance lives through at least two of its timer's 50 ms ticks, rendering all the
    // while, and ends with its chord still held; the instances of a round end one after the
    // other, so that the timer thread ticks the ones left while the first are taken down.
    prepareHost();
    constexpr int32_t kRounds = 3;
    constexpr int32_t kInstances = 3;
    const auto lifetime = std::chrono::milliseconds(120);
    for (int32_t round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<Instance>> instances;
        for (int32_t k = 0; k < kInstances; ++k) {
            instances.push_back(std::make_unique<Instance>(SharedHost {}));
            BOOST_REQUIRE(instances.back()->effect() != nullptr);
            instances.back()->send(chordOn());
        }
        std::vector<std::vector<float>> left(kInstances), right(kInstances);
        // At least a twentieth of a second of sound too: on a loaded machine the lifetime may
        // pass within a few blocks, before the chord is heard.
        const auto until = std::chrono::steady_clock::now() + lifetime;
        for (int64_t frames = 0;
             std::chrono::steady_clock::now() < until || frames < int64_t(kRate * 0.05);
             frames += kBlock) {
            for (int32_t k = 0; k < kInstances; ++k)
                instances[size_t(k)]->render(kBlock, left[size_t(k)], right[size_t(k)], kBlock);
        }
        for (int32_t k = 0; k < kInstances; ++k) {
            BOOST_TEST_CONTEXT("round " << round << ", instance " << k)
            {
                const Sound sound = soundOf(left[size_t(k)], right[size_t(k)]);
                BOOST_TEST(sound.finite);
                BOOST_TEST(sound.level > 1e-3);
            }
            // The last block just rendered: the notes still sound as it ends.
            instances[size_t(k)].reset();
        }
    }
}

BOOST_AUTO_TEST_CASE(parameters_set_on_a_second_thread_while_a_chord_plays)
{
    prepareHost();
    Instance instance { SharedHost {} };
    BOOST_REQUIRE(instance.effect() != nullptr);
    const std::string initial = instance.chunk();
    const std::vector<float> initialValues = publishedValues(instance);
    const int32_t count = instance.effect()->numParams;
    BOOST_REQUIRE(count > 0);

    // The second thread notes values it read back outside 0..1 and parameters it found no
    // display text for.
    std::atomic<bool> done { false };
    std::vector<std::string> faults;
    std::thread editor([&] {
        for (int32_t pass = 0; pass < 5; ++pass) {
            for (int32_t i = 0; i < count; ++i) {
                instance.set(i, float(sweepValue(size_t(i), pass)));
                const float value = instance.get(i);
                if (!(value >= 0.f && value <= 1.f))
                    faults.push_back("value " + std::to_string(value) + " of " + std::to_string(i));
                if (instance.text(kEffGetParamDisplay, i).second.empty())
                    faults.push_back("no display text for " + std::to_string(i));
                instance.text(kEffGetParamName, i);
            }
        }
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(instance, done, int64_t(kRate * 0.1), left, right);
    editor.join();

    BOOST_TEST(faults.empty(),
        faults.size() << " faults, the first: " << (faults.empty() ? "" : faults.front()));
    BOOST_TEST(soundOf(left, right).finite);

    // Back to the initial patch (the options, which a state does not carry, set back one by
    // one), the instance plays in tune.
    BOOST_TEST(instance.setChunk(initial) == 1);
    for (int32_t index : notCarried(initial))
        instance.set(index, initialValues[size_t(index)]);
    checkValues(instance, initialValues);
    const double pitch = pitchOfA(instance);
    BOOST_TEST(std::fabs(centsFromAnA(pitch)) < 10.0, "A measured " << pitch << " Hz");
}

BOOST_AUTO_TEST_CASE(states_saved_and_loaded_on_a_second_thread_while_a_chord_plays)
{
    prepareHost();
    Instance instance { SharedHost {} };
    BOOST_REQUIRE(instance.effect() != nullptr);
    // A patch away from the initial one, so that a load of the wrong state shows.
    for (int32_t i = 0; i < instance.effect()->numParams; i += 7)
        instance.set(i, float(sweepValue(size_t(i), 4)));
    const std::string patch = instance.chunk();
    // The values as a load leaves them (a state holds them to the precision of its text).
    BOOST_REQUIRE(instance.setChunk(patch) == 1);
    const std::vector<float> values = publishedValues(instance);

    // The second thread saves, loads what it saved and the patch in turn; the first save is the
    // one made while the chord plays.
    std::atomic<bool> done { false };
    std::string whilePlaying;
    std::vector<intptr_t> loads;
    std::thread states([&] {
        for (int32_t round = 0; round < 4; ++round) {
            const std::string saved = instance.chunk();
            if (round == 0)
                whilePlaying = saved;
            loads.push_back(instance.setChunk(round % 2 == 0 ? saved : patch));
        }
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(instance, done, int64_t(kRate * 0.1), left, right);
    states.join();

    BOOST_TEST(soundOf(left, right).finite);
    for (size_t k = 0; k < loads.size(); ++k)
        BOOST_TEST(loads[k] == 1, "load " << k);
    checkValues(instance, values);

    // The save made while the chord played, in a fresh instance and saved again.
    Instance fresh { SharedHost {} };
    BOOST_REQUIRE(fresh.effect() != nullptr);
    BOOST_TEST(fresh.setChunk(whilePlaying) == 1);
    checkValues(fresh, loadedValues(patch));
    BOOST_TEST(parameterText(fresh.chunk()) == parameterText(whilePlaying));
}

BOOST_AUTO_TEST_CASE(two_saves_while_a_chord_plays_are_the_same_bytes)
{
    // Between the two saves the audio thread renders on (blocks counted), but nothing changes
    // a parameter: the saved bytes must not follow the render.
    prepareHost();
    Instance instance { SharedHost {} };
    BOOST_REQUIRE(instance.effect() != nullptr);
    std::atomic<bool> done { false };
    std::atomic<int64_t> blocks { 0 };
    std::string first, second;
    std::thread saver([&] {
        while (blocks.load() < 16)
            std::this_thread::yield();
        first = instance.chunk();
        const int64_t after = blocks.load() + 32;
        while (blocks.load() < after)
            std::this_thread::yield();
        second = instance.chunk();
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(instance, done, 0, left, right, &blocks);
    saver.join();

    BOOST_TEST(soundOf(left, right).finite);
    BOOST_REQUIRE(!first.empty());
    const size_t at = firstDifference(first, second);
    BOOST_TEST(first == second,
        "sizes " << first.size() << " and " << second.size() << ", first difference at " << at);
}

BOOST_AUTO_TEST_CASE(states_saved_and_loaded_while_the_render_applies_the_voice_map)
{
    // A host thread moves the voice map's parameters, which the render applies at its next block
    // (writing the trim block and rescaling the map), while the UI thread saves and loads: a save
    // copies the trim block the render writes.
    prepareHost();
    Instance instance { SharedHost {} };
    BOOST_REQUIRE(instance.effect() != nullptr);
    KT_VstAudioMan& engine = engineOf(instance);
    std::vector<int32_t> indices;
    for (const char* name : kVoiceMapParameters) {
        const ::ParameterInfo* info = engine.findParameter("OPT", name);
        BOOST_REQUIRE_MESSAGE(info != nullptr, name);
        indices.push_back(hostIndexOf(*info));
    }
    const std::string patch = instance.chunk();

    // The host thread moves them once a block for as long as the UI thread saves (40 blocks at
    // least), so that every save meets values the render is applying.
    std::atomic<int32_t> running { 2 };
    std::atomic<bool> saving { true };
    std::atomic<int64_t> blocks { 0 };
    std::thread automation([&] {
        for (int32_t pass = 0; pass < 40 || saving.load(); ++pass) {
            const int64_t block = blocks.load();
            for (size_t k = 0; k < indices.size(); ++k)
                instance.set(indices[k], float(sweepValue(k, pass)));
            while (blocks.load() == block)
                std::this_thread::yield();
        }
        --running;
    });
    std::vector<intptr_t> loads;
    std::vector<std::string> saves;
    std::thread ui([&] {
        for (int32_t round = 0; round < 8; ++round) {
            saves.push_back(instance.chunk());
            if (round % 4 == 3)
                loads.push_back(instance.setChunk(round % 8 == 3 ? saves.back() : patch));
        }
        saving = false;
        --running;
    });
    std::vector<float> left, right;
    instance.send(chordOn());
    while (running.load() > 0) {
        instance.render(kBlock, left, right, kBlock);
        ++blocks;
    }
    automation.join();
    ui.join();

    BOOST_TEST(soundOf(left, right).finite);
    for (size_t k = 0; k < loads.size(); ++k)
        BOOST_TEST(loads[k] == 1, "load " << k);
    // Each save made meanwhile is a whole state: it loads, and saves its parameters' text again
    // as it was. (The binary section after it may differ: a load with a random spread switched on
    // draws the voice map anew.)
    Instance fresh { SharedHost {} };
    BOOST_REQUIRE(fresh.effect() != nullptr);
    for (size_t k = 0; k < saves.size(); ++k) {
        BOOST_TEST(fresh.setChunk(saves[k]) == 1, "save " << k);
        BOOST_TEST(parameterText(fresh.chunk()) == parameterText(saves[k]), "save " << k);
    }
}

BOOST_AUTO_TEST_CASE(instances_made_while_the_timer_ticks_for_others)
{
    // Two instances play on their own thread all the while, so that the plug-in's timer ticks
    // and calls the host (which answers at once) while four threads make, play and end instances
    // of their own: none may hear from the timer before it is whole.
    prepareHost();
    std::atomic<bool> done { false };
    std::vector<Sound> players(2);
    std::thread audio([&] {
        Instance first { SharedHost {} };
        Instance second { SharedHost {} };
        if (first.effect() == nullptr || second.effect() == nullptr)
            return;
        std::vector<float> left[2], right[2];
        first.send(chordOn());
        second.send(chordOn());
        // At least a tenth of a second: the makers may be through before the players start.
        for (int64_t frames = 0; !done.load() || frames < int64_t(kRate * 0.1); frames += kBlock) {
            first.render(kBlock, left[0], right[0], kBlock);
            second.render(kBlock, left[1], right[1], kBlock);
        }
        players[0] = soundOf(left[0], right[0]);
        players[1] = soundOf(left[1], right[1]);
    });
    constexpr int32_t kThreads = 4;
    std::latch start(kThreads);
    std::vector<int32_t> failures(kThreads, 0);
    std::vector<std::thread> makers;
    for (int32_t k = 0; k < kThreads; ++k) {
        makers.emplace_back([&, k] {
            start.arrive_and_wait();
            failures[size_t(k)] = makePlayAndEnd(2, uint8_t(50 + 5 * k));
        });
    }
    for (std::thread& maker : makers)
        maker.join();
    done = true;
    audio.join();
    for (int32_t k = 0; k < kThreads; ++k)
        BOOST_TEST(failures[size_t(k)] == 0, "thread " << k);
    for (const Sound& sound : players) {
        BOOST_TEST(sound.finite);
        BOOST_TEST(sound.level > 1e-3);
    }
}

BOOST_AUTO_TEST_CASE(programs_changed_on_a_second_thread_while_midi_plays)
{
    // The audio thread gets notes, bank selects and program changes as MIDI; the second thread
    // sets, reads and names the host's program meanwhile.
    prepareHost();
    Instance instance { SharedHost {} };
    BOOST_REQUIRE(instance.effect() != nullptr);
    const int32_t count = std::max(1, instance.effect()->numPrograms);
    std::atomic<bool> done { false };
    std::vector<std::string> faults;
    std::thread programs([&] {
        for (int32_t pass = 0; pass < 300; ++pass) {
            const int32_t program = pass % count;
            instance.dispatch(kEffSetProgram, 0, program);
            const intptr_t now = instance.dispatch(kEffGetProgram);
            if (now != program)
                faults.push_back("program " + std::to_string(now) + " after setting "
                    + std::to_string(program));
            instance.text(kEffGetProgramName);
        }
        done = true;
    });
    std::vector<float> left, right;
    int64_t frames = 0;
    for (int32_t block = 0; !done.load() || frames < int64_t(kRate * 0.1); ++block) {
        if (block % 8 == 0) {
            const auto key = uint8_t(48 + (block / 8) % 12);
            instance.send({ { 0xB0, 0, uint8_t((block / 8) % 2), 0 },
                { 0xC0, uint8_t((block / 8) % 4), 0, 1 }, { 0x90, key, 100, 2 },
                { 0x80, uint8_t(key + 11), 0, 3 } });
        }
        instance.render(kBlock, left, right, kBlock);
        frames += kBlock;
    }
    programs.join();
    BOOST_TEST(faults.empty(),
        faults.size() << " faults, the first: " << (faults.empty() ? "" : faults.front()));
    BOOST_TEST(soundOf(left, right).finite);
}

BOOST_AUTO_TEST_CASE(voices_on_the_workers_share_an_lfo_and_an_envelope)
{
    // The voices' lane groups go to the workers and to the audio thread, which helps (with two
    // processors there is one worker): the shared LFO and envelope are asked for by voices on at
    // least two threads in the same pass, while a second thread moves the LFO's rate.
    prepareHost();
    Instance instance { SharedHost {} };
    BOOST_REQUIRE(instance.effect() != nullptr);
    KT_VstAudioMan& engine = engineOf(instance);
    for (const Setting& setting : kSharedModulatorPatch) {
        const ::ParameterInfo* info = engine.findParameter(setting.module, setting.parameter);
        BOOST_REQUIRE_MESSAGE(info != nullptr, setting.module << " " << setting.parameter);
        engine.parameterAccess().setParameterValue(info->ParamID, setting.value, false);
    }
    auto* circuit = dynamic_cast<KT_VoiceCircuit*>(engine.findModule("VCC"));
    BOOST_REQUIRE(circuit != nullptr);
    BOOST_REQUIRE_GE(circuit->getWorkerCount(), 1);
    circuit->setAudioThreadHelps(true);
    const ::ParameterInfo* rate = engine.findParameter("LFO1", "Rate");
    BOOST_REQUIRE(rate != nullptr);
    const int32_t rateIndex = hostIndexOf(*rate);

    std::atomic<bool> done { false };
    std::thread automation([&] {
        for (int32_t pass = 0; pass < 200; ++pass)
            instance.set(rateIndex, float(sweepValue(0, pass)));
        done = true;
    });
    std::vector<float> left, right;
    int64_t frames = 0;
    for (int32_t block = 0; !done.load() || frames < int64_t(kRate * 0.3); ++block) {
        // A new chord every 64 blocks, the old one released.
        if (block % 64 == 0) {
            std::vector<Instance::Midi> messages;
            for (uint8_t key : kWideChord) {
                if (block > 0)
                    messages.push_back({ 0x80, uint8_t(key + (block / 64 - 1) % 3), 0, 0 });
                messages.push_back({ 0x90, uint8_t(key + (block / 64) % 3), 100, 0 });
            }
            instance.send(messages);
        }
        instance.render(kBlock, left, right, kBlock);
        frames += kBlock;
    }
    automation.join();
    const Sound sound = soundOf(left, right);
    BOOST_TEST(sound.finite);
    BOOST_TEST(sound.level > 1e-3);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace Vst2ThreadCases
