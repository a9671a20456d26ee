// A host's threads at once: instances made together on several threads (also while the timer
// ticks for others), instances ended while notes sound and the plug-in's timer ticks, parameters,
// programs and states changed on a second thread while the audio thread renders, and voices on
// the worker threads sharing an LFO and an envelope. The output stays finite and at its pitch,
// and a state saved while a chord plays reads back to the same parameters. Built with
// ThreadSanitizer (scripts/tsan.sh), the same cases show any data race between those threads.
//
// Worker threads make no test assertion (Boost.Test's record belongs to the test's own thread):
// they note what they saw and the test checks it after joining them.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3ParamIds.h"
#include "KT_VST3/KT_Vst3Parameter.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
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
namespace Vst3ThreadCases {

using namespace KT_Vst3;
using namespace Vst3Test;

using namespace ZarnTest::ThreadCases;

namespace {

constexpr double kRate = Instance::kRate;
constexpr int32_t kBlock = 64;
/** Frames after which a change a host made outside the render has taken effect. */
constexpr int64_t kSettle = 2048;
const int32_t kChord[] = { 48, 55, 60, 64, 67 };

/** Renders one block with the chord starting (`on`) or ending. */
void chord(Instance& instance, bool on, std::vector<float>& left, std::vector<float>& right)
{
    EventList events;
    for (int32_t key : kChord) {
        if (on)
            events.noteOn(0, key);
        else
            events.noteOff(0, key);
    }
    instance.render(kBlock, left, right, &events, kBlock);
}

/**
 * Renders blocks with the chord held until `done` is set (at least `minimum` frames), then stops
 * the chord. The audio thread's part of the cases with a second thread.
 */
void renderUntil(Instance& instance, const std::atomic<bool>& done, int64_t minimum,
    std::vector<float>& left, std::vector<float>& right, std::atomic<int64_t>* blocks = nullptr)
{
    chord(instance, true, left, right);
    int64_t frames = kBlock;
    while (!done.load() || frames < minimum) {
        instance.render(kBlock, left, right, nullptr, kBlock);
        frames += kBlock;
        if (blocks != nullptr)
            ++*blocks;
    }
    chord(instance, false, left, right);
}

/** The parameters a host may set: not read-only and not the program change. */
std::vector<ParamID> settableParameters(Instance& instance)
{
    std::vector<ParamID> ids;
    for (int32_t i = 0; i < instance.controller()->getParameterCount(); ++i) {
        KT_Vst3::ParameterInfo info {};
        BOOST_REQUIRE(instance.controller()->getParameterInfo(i, info) == kResultOk);
        if ((info.flags & (kParamIsReadOnly | kParamIsProgramChange)) == 0)
            ids.push_back(info.id);
    }
    return ids;
}

/** Every parameter's normalized value, in the controller's order. */
std::vector<double> values(Instance& instance)
{
    std::vector<double> all;
    for (int32_t i = 0; i < instance.controller()->getParameterCount(); ++i) {
        KT_Vst3::ParameterInfo info {};
        BOOST_REQUIRE(instance.controller()->getParameterInfo(i, info) == kResultOk);
        all.push_back(instance.controller()->getParamNormalized(info.id));
    }
    return all;
}

/** The component state without test assertions, for the second thread; empty when refused. */
std::string savedState(Instance& instance)
{
    MemoryStream stream;
    return instance.component()->getState(&stream) == kResultOk ? stream.data : std::string();
}

/** A state stream up to its binary section: the parameters' text. */
std::string parameterText(const std::string& state)
{
    return state.substr(0, state.find("$$$$"));
}

/** The parameters' text without the stream's length before it. */
std::string textLines(const std::string& state)
{
    const std::string text = parameterText(state);
    return text.substr(std::min(text.size(), text.find("#pgm=")));
}

/** The measured pitch of key 69 on the instance after a reset (as a host's stop and start). */
double pitchOfA(Instance& instance)
{
    BOOST_REQUIRE(instance.component()->setActive(0) == kResultOk);
    BOOST_REQUIRE(instance.component()->setActive(1) == kResultOk);
    std::vector<float> left, right;
    EventList events;
    events.noteOn(0, 69);
    instance.render(int64_t(kRate * 0.6), left, right, &events, kBlock);
    return ZarnTest::measuredPitch(left, size_t(kRate * 0.3), size_t(kRate * 0.2), kRate);
}

/** The ids of all parameters, in the controller's order. */
std::vector<ParamID> allParameters(Instance& instance)
{
    std::vector<ParamID> ids;
    for (int32_t i = 0; i < instance.controller()->getParameterCount(); ++i) {
        KT_Vst3::ParameterInfo info {};
        BOOST_REQUIRE(instance.controller()->getParameterInfo(i, info) == kResultOk);
        ids.push_back(info.id);
    }
    return ids;
}

/** The instance's values are `expected` (in the controller's order); a difference names its
 *  parameter. */
void checkValues(Instance& instance, const std::vector<double>& expected)
{
    const std::vector<double> found = values(instance);
    BOOST_REQUIRE(found.size() == expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        KT_Vst3::ParameterInfo info {};
        instance.controller()->getParameterInfo(int32_t(i), info);
        BOOST_TEST(found[i] == expected[i],
            "parameter " << info.id << " \"" << utf8(info.title) << "\" is " << found[i] << ", not "
                         << expected[i]);
    }
}

/**
 * The positions of the parameters a state does not carry (the options and the MIDI controller
 * parameters): on a fresh instance, moved away from their values, they stay where they were
 * moved when `state` loads.
 */
std::vector<size_t> notCarried(const std::string& state)
{
    Instance probe;
    const std::vector<ParamID> ids = allParameters(probe);
    const std::vector<double> before = values(probe);
    // Blocks after each step: a controller takes effect in the render.
    std::vector<float> left, right;
    for (size_t i = 0; i < ids.size(); ++i)
        probe.controller()->setParamNormalized(ids[i], before[i] < 0.5 ? 1.0 : 0.0);
    probe.render(kSettle, left, right, nullptr, kBlock);
    const std::vector<double> moved = values(probe);
    BOOST_REQUIRE(probe.setState(state) == kResultOk);
    probe.render(kSettle, left, right, nullptr, kBlock);
    const std::vector<double> after = values(probe);
    std::vector<size_t> positions;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (moved[i] != before[i] && after[i] == moved[i])
            positions.push_back(i);
    }
    return positions;
}

/** The values an instance shows after `state` loads into it fresh. */
std::vector<double> loadedValues(const std::string& state)
{
    Instance reference;
    BOOST_REQUIRE(reference.setState(state) == kResultOk);
    return values(reference);
}

/** Makes, plays and ends `rounds` instances, one after the other; how many failed to open or
 *  played no finite sound. For threads that make no test assertion. */
int32_t makePlayAndEnd(int32_t rounds, int32_t key)
{
    int32_t failures = 0;
    for (int32_t round = 0; round < rounds; ++round) {
        Instance instance { Instance::Quiet {} };
        if (!instance.error().empty()) {
            ++failures;
            continue;
        }
        std::vector<float> left, right;
        EventList events;
        events.noteOn(0, key);
        instance.render(int64_t(kRate * 0.06), left, right, &events, kBlock);
        const Sound sound = soundOf(left, right);
        if (!sound.finite || !(sound.level > 1e-3))
            ++failures;
    }
    return failures;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3Threads)

BOOST_AUTO_TEST_CASE(eight_instances_made_at_once_each_play)
{
    BOOST_REQUIRE(factory() != nullptr); // the library is loaded on the test's thread
    constexpr int32_t kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::string> errors(kThreads);
    std::vector<Sound> sounds(kThreads);
    std::vector<std::thread> threads;
    for (int32_t k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            start.arrive_and_wait();
            Instance instance { Instance::Quiet {} };
            errors[size_t(k)] = instance.error();
            if (!instance.error().empty())
                return;
            std::vector<float> left, right;
            EventList events;
            events.noteOn(0, 48 + 3 * k);
            instance.render(int64_t(kRate * 0.1), left, right, &events, kBlock);
            sounds[size_t(k)] = soundOf(left, right);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t k = 0; k < kThreads; ++k) {
        BOOST_TEST_CONTEXT("thread " << k)
        {
            BOOST_TEST(errors[size_t(k)] == "");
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
    constexpr int32_t kRounds = 3;
    constexpr int32_t kInstances = 3;
    const auto lifetime = std::chrono::milliseconds(120);
    for (int32_t round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<Instance>> instances;
        std::vector<std::vector<float>> left(kInstances), right(kInstances);
        for (int32_t k = 0; k < kInstances; ++k) {
            instances.push_back(std::make_unique<Instance>());
            chord(*instances.back(), true, left[size_t(k)], right[size_t(k)]);
        }
        // At least a twentieth of a second of sound too: on a loaded machine the lifetime may
        // pass within a few blocks, before the chord is heard.
        const auto until = std::chrono::steady_clock::now() + lifetime;
        for (int64_t frames = 0;
             std::chrono::steady_clock::now() < until || frames < int64_t(kRate * 0.05);
             frames += kBlock) {
            for (int32_t k = 0; k < kInstances; ++k)
                instances[size_t(k)]->render(
                    kBlock, left[size_t(k)], right[size_t(k)], nullptr, kBlock);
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
    Instance instance;
    const std::string initial = instance.state();
    const std::vector<double> initialValues = values(instance);
    const std::vector<ParamID> ids = settableParameters(instance);
    BOOST_REQUIRE(!ids.empty());

    // The second thread notes values it read back outside 0..1 and parameters it found no
    // text for.
    std::atomic<bool> done { false };
    std::vector<std::string> faults;
    std::thread editor([&] {
        IEditController* controller = instance.controller();
        for (int32_t pass = 0; pass < 5; ++pass) {
            for (size_t i = 0; i < ids.size(); ++i) {
                controller->setParamNormalized(ids[i], sweepValue(i, pass));
                const double value = controller->getParamNormalized(ids[i]);
                if (!(value >= 0.0 && value <= 1.0))
                    faults.push_back(
                        "value " + std::to_string(value) + " of " + std::to_string(ids[i]));
                String128 text {};
                if (controller->getParamStringByValue(ids[i], value, text) != kResultOk)
                    faults.push_back("no text for " + std::to_string(ids[i]));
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

    // Back to the initial patch (the parameters a state does not carry set back one by one),
    // the instance plays in tune.
    BOOST_TEST(instance.setState(initial) == kResultOk);
    const std::vector<ParamID> all = allParameters(instance);
    for (size_t position : notCarried(initial))
        instance.controller()->setParamNormalized(all[position], initialValues[position]);
    left.clear();
    right.clear();
    instance.render(kSettle, left, right, nullptr, kBlock);
    checkValues(instance, initialValues);
    const double pitch = pitchOfA(instance);
    BOOST_TEST(std::fabs(centsFromAnA(pitch)) < 10.0, "A measured " << pitch << " Hz");
}

BOOST_AUTO_TEST_CASE(states_saved_and_loaded_on_a_second_thread_while_a_chord_plays)
{
    Instance instance;
    // A patch away from the initial one, so that a load of the wrong state shows: every
    // seventh of the parameters a state carries.
    const std::vector<ParamID> ids = allParameters(instance);
    std::vector<bool> carried(ids.size(), true);
    for (size_t position : notCarried(instance.state()))
        carried[position] = false;
    for (size_t i = 0; i < ids.size(); i += 7) {
        if (carried[i])
            instance.controller()->setParamNormalized(ids[i], sweepValue(i, 4));
    }
    const std::string patch = instance.state();
    // The values as a load leaves them (a state holds them to the precision of its text).
    BOOST_REQUIRE(instance.setState(patch) == kResultOk);
    const std::vector<double> patchValues = values(instance);

    // The second thread saves, loads what it saved and the patch in turn; the first save is the
    // one made while the chord plays.
    std::atomic<bool> done { false };
    std::string whilePlaying;
    std::vector<tresult> loads;
    std::thread states([&] {
        for (int32_t round = 0; round < 4; ++round) {
            const std::string saved = savedState(instance);
            if (round == 0)
                whilePlaying = saved;
            loads.push_back(instance.setState(round % 2 == 0 ? saved : patch));
        }
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(instance, done, int64_t(kRate * 0.1), left, right);
    states.join();

    BOOST_TEST(soundOf(left, right).finite);
    for (size_t k = 0; k < loads.size(); ++k)
        BOOST_TEST(loads[k] == kResultOk, "load " << k);
    checkValues(instance, patchValues);

    // The save made while the chord played, in a fresh instance and saved again.
    Instance fresh;
    BOOST_TEST(fresh.setState(whilePlaying) == kResultOk);
    checkValues(fresh, loadedValues(patch));
    BOOST_TEST(parameterText(fresh.state()) == parameterText(whilePlaying));
}

BOOST_AUTO_TEST_CASE(two_saves_while_a_chord_plays_are_the_same_bytes)
{
    // Between the two saves the audio thread renders on (blocks counted), but nothing changes
    // a parameter: the saved bytes must not follow the render.
    Instance instance;
    std::atomic<bool> done { false };
    std::atomic<int64_t> blocks { 0 };
    std::string first, second;
    std::thread saver([&] {
        while (blocks.load() < 16)
            std::this_thread::yield();
        first = savedState(instance);
        const int64_t after = blocks.load() + 32;
        while (blocks.load() < after)
            std::this_thread::yield();
        second = savedState(instance);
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
    // The controller's thread moves the voice map's parameters, which the render applies at its
    // next block (writing the trim block and rescaling the map), and reads every value back (a
    // copy of each parameter's record), while the UI thread saves and loads: a save copies the
    // trim block the render writes, and a load marks the records the controller copies.
    Instance instance;
    KT_Vst3AudioMan& engine = *instance.object()->getAudioMan();
    std::vector<ParamID> ids;
    for (const char* name : kVoiceMapParameters) {
        const ::ParameterInfo* info = engine.findParameter("OPT", name);
        BOOST_REQUIRE_MESSAGE(info != nullptr, name);
        ids.push_back(KT_Vst3Parameter(*info).getId());
    }
    const std::vector<ParamID> everyId = allParameters(instance);
    const std::string patch = instance.state();

    // The controller's thread moves them and reads every value back once a block, for as long
    // as the UI thread saves and loads (40 blocks at least), so that every save meets values the
    // render is applying and every load meets the controller's copies.
    std::atomic<int32_t> running { 2 };
    std::atomic<bool> saving { true };
    std::atomic<int64_t> blocks { 0 };
    std::vector<std::string> faults;
    std::thread automation([&] {
        IEditController* controller = instance.controller();
        for (int32_t pass = 0; pass < 40 || saving.load(); ++pass) {
            const int64_t block = blocks.load();
            for (size_t k = 0; k < ids.size(); ++k)
                controller->setParamNormalized(ids[k], sweepValue(k, pass));
            // An eighth of the parameters a pass, all of them in eight.
            for (size_t i = size_t(pass % 8); i < everyId.size(); i += 8) {
                const ParamID id = everyId[i];
                const double value = controller->getParamNormalized(id);
                if (!(value >= 0.0 && value <= 1.0))
                    faults.push_back(std::to_string(id) + " reads " + std::to_string(value));
            }
            while (blocks.load() == block)
                std::this_thread::yield();
        }
        --running;
    });
    std::vector<tresult> loads;
    std::vector<std::string> saves;
    std::thread ui([&] {
        for (int32_t round = 0; round < 8; ++round) {
            saves.push_back(savedState(instance));
            if (round % 4 == 3)
                loads.push_back(instance.setState(round % 8 == 3 ? saves.back() : patch));
        }
        saving = false;
        --running;
    });
    std::vector<float> left, right;
    chord(instance, true, left, right);
    while (running.load() > 0) {
        instance.render(kBlock, left, right, nullptr, kBlock);
        ++blocks;
    }
    automation.join();
    ui.join();

    BOOST_TEST(faults.empty(),
        faults.size() << " faults, the first: " << (faults.empty() ? "" : faults.front()));
    BOOST_TEST(soundOf(left, right).finite);
    for (size_t k = 0; k < loads.size(); ++k)
        BOOST_TEST(loads[k] == kResultOk, "load " << k);
    // Each save made meanwhile is a whole state: it loads, and saves its parameters' text again
    // as it was. (The stream's length before the text and the binary section after it may
    // differ: a load with a random spread switched on draws the voice map anew.)
    Instance fresh;
    for (size_t k = 0; k < saves.size(); ++k) {
        BOOST_TEST(fresh.setState(saves[k]) == kResultOk, "save " << k);
        const std::string again = textLines(fresh.state());
        const std::string saved = textLines(saves[k]);
        BOOST_TEST(again == saved,
            "save " << k << " saves again differently from byte " << firstDifference(again, saved));
    }
}

BOOST_AUTO_TEST_CASE(instances_made_while_the_timer_ticks_for_others)
{
    // Two instances play on their own thread all the while, so that the plug-in's timer ticks
    // and calls the host (whose component handler answers at once) while four threads make, play
    // and end instances of their own: none may hear from the timer before it is whole.
    BOOST_REQUIRE(factory() != nullptr); // the library is loaded on the test's thread
    std::atomic<bool> done { false };
    std::vector<Sound> players(2);
    std::thread audio([&] {
        Instance first { Instance::Quiet {} };
        Instance second { Instance::Quiet {} };
        if (!first.error().empty() || !second.error().empty())
            return;
        std::vector<float> left[2], right[2];
        chord(first, true, left[0], right[0]);
        chord(second, true, left[1], right[1]);
        // At least a tenth of a second: the makers may be through before the players start.
        for (int64_t frames = 0; !done.load() || frames < int64_t(kRate * 0.1); frames += kBlock) {
            first.render(kBlock, left[0], right[0], nullptr, kBlock);
            second.render(kBlock, left[1], right[1], nullptr, kBlock);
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
            failures[size_t(k)] = makePlayAndEnd(2, 50 + 5 * k);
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
    // The controller's thread changes the program again and again while the audio thread gets
    // notes and, as MIDI-mapping parameters, bank selects and the mod wheel: the program reads
    // back at once and reaches the engine with a later block.
    Instance instance;
    IEditController* controller = instance.controller();
    std::atomic<bool> done { false };
    std::vector<std::string> faults;
    double last = 0.0;
    std::thread programs([&] {
        for (int32_t pass = 0; pass < 300; ++pass) {
            const double value = double(pass % 9) / 127.0;
            if (controller->setParamNormalized(KT_Vst3Ids::kProgramChange, value) != kResultOk)
                faults.push_back("program " + std::to_string(pass % 9) + " refused");
            const double now = controller->getParamNormalized(KT_Vst3Ids::kProgramChange);
            if (now != value)
                faults.push_back("program reads " + std::to_string(now * 127.0) + ", not "
                    + std::to_string(pass % 9));
            last = value;
        }
        done = true;
    });
    std::vector<float> left(kBlock), right(kBlock);
    bool finite = true;
    int64_t frames = 0;
    for (int32_t block = 0; !done.load() || frames < int64_t(kRate * 0.1); ++block) {
        EventList events;
        ParameterChanges changes;
        if (block % 8 == 0) {
            events.noteOn(0, 48 + (block / 8) % 12);
            events.noteOff(1, 59 + (block / 8) % 12);
            changes.add(KT_Vst3Ids::midiId(0, 0), 0, double((block / 8) % 2) / 127.0);
            changes.add(KT_Vst3Ids::midiId(0, 1), 2, double(block % 128) / 127.0);
        }
        instance.process(kBlock, left.data(), right.data(), &events, &changes);
        finite = finite && soundOf(left, right).finite;
        frames += kBlock;
    }
    programs.join();
    instance.process(kBlock, left.data(), right.data());
    BOOST_TEST(faults.empty(),
        faults.size() << " faults, the first: " << (faults.empty() ? "" : faults.front()));
    BOOST_TEST(finite);
    BOOST_TEST(controller->getParamNormalized(KT_Vst3Ids::kProgramChange) == last);
}

BOOST_AUTO_TEST_CASE(a_program_from_the_controller_waits_for_the_next_block)
{
    // While the host renders, the controller's thread only records the program: the MIDI
    // activity light, which a program change sets, stays dark until the next block applies it.
    Instance instance;
    const float& light = instance.object()->getAudioMan()->getLevelDisplay().midiActivity;
    std::vector<float> left, right;
    instance.render(int64_t(kRate * 0.5), left, right, nullptr, kBlock);
    const float dark = KT_Relaxed::load(light);
    BOOST_REQUIRE(dark < 0.1f);
    BOOST_REQUIRE(instance.controller()->setParamNormalized(KT_Vst3Ids::kProgramChange, 5.0 / 127.0)
        == kResultOk);
    BOOST_TEST(KT_Relaxed::load(light) == dark);
    instance.render(kBlock, left, right, nullptr, kBlock);
    BOOST_TEST(KT_Relaxed::load(light) > 0.5f);
}

BOOST_AUTO_TEST_CASE(voices_on_the_workers_share_an_lfo_and_an_envelope)
{
    // The voices' lane groups go to the workers and to the audio thread, which helps (with two
    // processors there is one worker): the shared LFO and envelope are asked for by voices on at
    // least two threads in the same pass, while the controller's thread moves the LFO's rate.
    Instance instance;
    KT_Vst3AudioMan& engine = *instance.object()->getAudioMan();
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
    const ParamID rateId = KT_Vst3Parameter(*rate).getId();

    std::atomic<bool> done { false };
    std::thread automation([&] {
        for (int32_t pass = 0; pass < 200; ++pass)
            instance.controller()->setParamNormalized(rateId, sweepValue(0, pass));
        done = true;
    });
    std::vector<float> left(kBlock), right(kBlock);
    std::vector<float> allLeft, allRight;
    int64_t frames = 0;
    for (int32_t block = 0; !done.load() || frames < int64_t(kRate * 0.3); ++block) {
        // A new chord every 64 blocks, the old one released.
        EventList events;
        if (block % 64 == 0) {
            for (uint8_t key : kWideChord) {
                if (block > 0)
                    events.noteOff(0, key + (block / 64 - 1) % 3);
                events.noteOn(0, key + (block / 64) % 3);
            }
        }
        instance.process(kBlock, left.data(), right.data(), &events);
        allLeft.insert(allLeft.end(), left.begin(), left.end());
        allRight.insert(allRight.end(), right.begin(), right.end());
        frames += kBlock;
    }
    automation.join();
    const Sound sound = soundOf(allLeft, allRight);
    BOOST_TEST(sound.finite);
    BOOST_TEST(sound.level > 1e-3);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace Vst3ThreadCases
