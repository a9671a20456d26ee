// A host's threads at once, in each plug-in format: instances made together on several threads
// (also while the timer ticks for others), instances ended while notes sound and the plug-in's
// timer ticks, parameters, programs and states changed on a second thread while the audio thread
// renders, and voices on the worker threads sharing an LFO and an envelope. The output stays
// finite and at its pitch, and a state saved while a chord plays reads back to the same
// parameters. Built with ThreadSanitizer (scripts/tsan.sh), the same cases show any data race
// between those threads.
//
// Worker threads make no test assertion (Boost.Test's record belongs to the test's own thread):
// they note what they saw and the test checks it after joining them.

#include "tests/support/HostFormatCases.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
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

namespace ZarnTest::HostCases {

namespace {

using namespace ZarnTest::ThreadCases;
using ZarnPluginHost::HostParameter;
using ZarnPluginHost::MidiMessage;
using ZarnPluginHost::PluginHost;

constexpr double kRate = HostFormat::kRate;
constexpr int32_t kBlock = 64;
const uint8_t kChord[] = { 48, 55, 60, 64, 67 };
using Messages = std::vector<MidiMessage>;

MidiMessage midi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0)
{
    return { offset, { status, data1, data2 }, (status & 0xF0) == 0xC0 ? 2 : 3 };
}

Messages chord(bool on)
{
    Messages messages;
    for (uint8_t key : kChord)
        messages.push_back(on ? midi(0x90, key, 100) : midi(0x80, key, 0));
    return messages;
}

/** An instance the test's own thread opens. */
std::unique_ptr<PluginHost> openChecked(const HostFormat& format)
{
    std::string error;
    std::unique_ptr<PluginHost> host = format.open(error);
    BOOST_REQUIRE_MESSAGE(host != nullptr, error);
    return host;
}

/** Renders one block of `frames` with `messages`; its output is appended. */
void renderBlock(PluginHost& host, int32_t frames, std::vector<float>& left,
    std::vector<float>& right, const Messages& messages = {})
{
    host.renderBlock(frames, messages.data(), int32_t(messages.size()));
    const float* l = host.output(0);
    const float* r = host.output(std::min(host.outputCount() - 1, 1));
    left.insert(left.end(), l, l + frames);
    right.insert(right.end(), r, r + frames);
}

/** Renders `frames` in blocks of `kBlock`, `messages` with the first; the output is appended. */
void render(PluginHost& host, int64_t frames, std::vector<float>& left, std::vector<float>& right,
    const Messages& messages = {})
{
    for (int64_t done = 0; done < frames; done += kBlock) {
        renderBlock(host, int32_t(std::min<int64_t>(kBlock, frames - done)), left, right,
            done == 0 ? messages : Messages {});
    }
}

/** Renders as long as a change made outside the render takes to reach the engine. */
void settle(const HostFormat& format, PluginHost& host)
{
    std::vector<float> left, right;
    render(host, format.settleFrames(), left, right);
}

/**
 * Renders blocks with the chord held until `done` is set (at least `minimum` frames), then stops
 * the chord. The audio thread's part of the cases with a second thread.
 */
void renderUntil(PluginHost& host, const std::atomic<bool>& done, int64_t minimum,
    std::vector<float>& left, std::vector<float>& right, std::atomic<int64_t>* blocks = nullptr)
{
    int64_t frames = 0;
    do {
        renderBlock(host, kBlock, left, right, frames == 0 ? chord(true) : Messages {});
        frames += kBlock;
        if (blocks != nullptr)
            ++*blocks;
    } while (!done.load() || frames < minimum);
    renderBlock(host, kBlock, left, right, chord(false));
}

/** The state without test assertions, for the second thread; empty when refused. */
std::string savedState(PluginHost& host)
{
    std::string bytes, error;
    return host.saveState(bytes, error) ? bytes : std::string();
}

std::string savedChecked(PluginHost& host)
{
    std::string bytes, error;
    BOOST_REQUIRE_MESSAGE(host.saveState(bytes, error), error);
    return bytes;
}

bool restored(PluginHost& host, const std::string& bytes)
{
    std::string error;
    return host.restoreState(bytes, error);
}

/** A state up to its binary section: the parameters' text (after the VST3 stream's length). */
std::string parameterText(const std::string& state)
{
    return state.substr(0, state.find("$$$$"));
}

/** The parameters' text from its program line on, without what frames it. */
std::string textLines(const std::string& state)
{
    const std::string text = parameterText(state);
    return text.substr(std::min(text.size(), text.find("#pgm=")));
}

/** Every parameter the host lists, in its order. */
std::vector<HostParameter> parametersOf(PluginHost& host)
{
    std::vector<HostParameter> all(size_t(std::max(host.parameterCount(), int32_t(0))));
    for (size_t i = 0; i < all.size(); ++i)
        BOOST_REQUIRE(host.parameterAt(int32_t(i), all[i]));
    return all;
}

/** Every parameter's normalised value, in the host's order. */
std::vector<double> valuesOf(PluginHost& host)
{
    std::vector<double> values;
    for (const HostParameter& parameter : parametersOf(host))
        values.push_back(host.parameter(parameter.id));
    return values;
}

/** The instance's values are `expected` (in the host's order); a difference names its
 *  parameter. */
void checkValues(PluginHost& host, const std::vector<double>& expected)
{
    const std::vector<HostParameter> parameters = parametersOf(host);
    const std::vector<double> found = valuesOf(host);
    BOOST_REQUIRE(found.size() == expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        BOOST_TEST(found[i] == expected[i],
            "parameter " << parameters[i].id << " \"" << parameters[i].name << "\" is " << found[i]
                         << ", not " << expected[i]);
    }
}

/**
 * The positions of the parameters a state does not carry (the instance's options; in VST3 the
 * MIDI controller parameters too): on a fresh instance, moved away from their values, they stay
 * where they were moved when `state` loads.
 */
std::vector<size_t> notCarried(const HostFormat& format, const std::string& state)
{
    std::unique_ptr<PluginHost> probe = openChecked(format);
    const std::vector<HostParameter> parameters = parametersOf(*probe);
    const std::vector<double> before = valuesOf(*probe);
    for (size_t i = 0; i < parameters.size(); ++i)
        probe->setParameter(parameters[i].id, before[i] < 0.5 ? 1.0 : 0.0);
    settle(format, *probe);
    const std::vector<double> moved = valuesOf(*probe);
    BOOST_REQUIRE(restored(*probe, state));
    settle(format, *probe);
    const std::vector<double> after = valuesOf(*probe);
    std::vector<size_t> positions;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (moved[i] != before[i] && after[i] == moved[i])
            positions.push_back(i);
    }
    return positions;
}

/** The values an instance shows after `state` loads into it fresh. */
std::vector<double> loadedValues(const HostFormat& format, const std::string& state)
{
    std::unique_ptr<PluginHost> reference = openChecked(format);
    BOOST_REQUIRE(restored(*reference, state));
    return valuesOf(*reference);
}

/** The measured pitch of key 69 on the instance after a reset (as a host's stop and start). */
double pitchOfA(PluginHost& host)
{
    BOOST_REQUIRE(host.restart());
    std::vector<float> left, right;
    render(host, int64_t(kRate * 0.6), left, right, { midi(0x90, 69, 100) });
    return ZarnTest::measuredPitch(left, size_t(kRate * 0.3), size_t(kRate * 0.2), kRate);
}

/** Makes, plays and ends `rounds` instances, one after the other; how many failed to open or
 *  played no finite sound. For threads that make no test assertion. */
int32_t makePlayAndEnd(const HostFormat& format, int32_t rounds, uint8_t key)
{
    int32_t failures = 0;
    for (int32_t round = 0; round < rounds; ++round) {
        std::string error;
        std::unique_ptr<PluginHost> host = format.open(error);
        if (host == nullptr) {
            ++failures;
            continue;
        }
        std::vector<float> left, right;
        render(*host, int64_t(kRate * 0.06), left, right, { midi(0x90, key, 100) });
        const Sound sound = soundOf(left, right);
        if (!sound.finite || !(sound.level > 1e-3))
            ++failures;
    }
    return failures;
}

std::string firstOf(const std::vector<std::string>& faults)
{
    return faults.empty() ? std::string() : faults.front();
}

// ---- instances ------------------------------------------------------------------------------

void eightInstancesMadeAtOnceEachPlay(const HostFormat& format)
{
    format.prepare();
    constexpr int32_t kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::string> errors(kThreads);
    std::vector<Sound> sounds(kThreads);
    std::vector<std::thread> threads;
    for (int32_t k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            start.arrive_and_wait();
            std::unique_ptr<PluginHost> host = format.open(errors[size_t(k)]);
            if (host == nullptr) {
                errors[size_t(k)] += " (no instance)";
                return;
            }
            std::vector<float> left, right;
            render(*host, int64_t(kRate * 0.1), left, right, { midi(0x90, uint8_t(48 + 3 * k), 100) });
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

void instancesEndWhileNotesSoundAndTheTimerTicks(const HostFormat& format)
{
    // Each instance lives through at least two of its timer's 50 ms ticks, rendering all the
    // while, and ends with its chord still held; the instances of a round end one after the
    // other, so that the timer thread ticks the ones left while the first are taken down.
    format.prepare();
    constexpr int32_t kRounds = 3;
    constexpr int32_t kInstances = 3;
    const auto lifetime = std::chrono::milliseconds(120);
    for (int32_t round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<PluginHost>> hosts;
        std::vector<std::vector<float>> left(kInstances), right(kInstances);
        for (int32_t k = 0; k < kInstances; ++k) {
            hosts.push_back(openChecked(format));
            renderBlock(*hosts.back(), kBlock, left[size_t(k)], right[size_t(k)], chord(true));
        }
        // At least a twentieth of a second of sound too: on a loaded machine the lifetime may
        // pass within a few blocks, before the chord is heard.
        const auto until = std::chrono::steady_clock::now() + lifetime;
        for (int64_t frames = 0;
             std::chrono::steady_clock::now() < until || frames < int64_t(kRate * 0.05);
             frames += kBlock) {
            for (int32_t k = 0; k < kInstances; ++k)
                renderBlock(*hosts[size_t(k)], kBlock, left[size_t(k)], right[size_t(k)]);
        }
        for (int32_t k = 0; k < kInstances; ++k) {
            BOOST_TEST_CONTEXT("round " << round << ", instance " << k)
            {
                const Sound sound = soundOf(left[size_t(k)], right[size_t(k)]);
                BOOST_TEST(sound.finite);
                BOOST_TEST(sound.level > 1e-3);
            }
            // The last block just rendered: the notes still sound as it ends.
            hosts[size_t(k)].reset();
        }
    }
}

void instancesMadeWhileTheTimerTicksForOthers(const HostFormat& format)
{
    // Two instances play on their own thread all the while, so that the plug-in's timer ticks
    // and calls the host (which answers at once) while four threads make, play and end instances
    // of their own: none may hear from the timer before it is whole.
    format.prepare();
    std::atomic<bool> done { false };
    std::vector<Sound> players(2);
    std::thread audio([&] {
        std::string error;
        std::unique_ptr<PluginHost> first = format.open(error);
        std::unique_ptr<PluginHost> second = format.open(error);
        if (first == nullptr || second == nullptr)
            return;
        std::vector<float> left[2], right[2];
        renderBlock(*first, kBlock, left[0], right[0], chord(true));
        renderBlock(*second, kBlock, left[1], right[1], chord(true));
        // At least a tenth of a second: the makers may be through before the players start.
        for (int64_t frames = 0; !done.load() || frames < int64_t(kRate * 0.1); frames += kBlock) {
            renderBlock(*first, kBlock, left[0], right[0]);
            renderBlock(*second, kBlock, left[1], right[1]);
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
            failures[size_t(k)] = makePlayAndEnd(format, 2, uint8_t(50 + 5 * k));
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

// ---- parameters and programs ----------------------------------------------------------------

void parametersSetOnASecondThreadWhileAChordPlays(const HostFormat& format)
{
    format.prepare();
    std::unique_ptr<PluginHost> host = openChecked(format);
    const std::string initial = savedChecked(*host);
    const std::vector<double> initialValues = valuesOf(*host);
    const std::vector<HostParameter> parameters = parametersOf(*host);
    std::vector<size_t> settable;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].settable)
            settable.push_back(i);
    }
    BOOST_REQUIRE(!settable.empty());

    // The second thread notes values it read back outside 0..1 and parameters it found no
    // display text for; it asks their names too, as an editor does.
    std::atomic<bool> done { false };
    std::vector<std::string> faults;
    std::thread editor([&] {
        for (int32_t pass = 0; pass < 5; ++pass) {
            for (size_t i = 0; i < settable.size(); ++i) {
                const uint32_t id = parameters[settable[i]].id;
                host->setParameter(id, sweepValue(i, pass));
                const double value = host->parameter(id);
                if (!(value >= 0.0 && value <= 1.0))
                    faults.push_back("value " + std::to_string(value) + " of " + std::to_string(id));
                if (host->parameterText(id).empty())
                    faults.push_back("no display text for " + std::to_string(id));
                HostParameter named;
                host->parameterAt(int32_t(settable[i]), named);
            }
        }
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(*host, done, int64_t(kRate * 0.1), left, right);
    editor.join();

    BOOST_TEST(faults.empty(), faults.size() << " faults, the first: " << firstOf(faults));
    BOOST_TEST(soundOf(left, right).finite);

    // Back to the initial patch (the parameters a state does not carry set back one by one),
    // the instance plays in tune.
    BOOST_TEST(restored(*host, initial));
    for (size_t position : notCarried(format, initial))
        host->setParameter(parameters[position].id, initialValues[position]);
    settle(format, *host);
    checkValues(*host, initialValues);
    const double pitch = pitchOfA(*host);
    BOOST_TEST(std::fabs(centsFromAnA(pitch)) < 10.0, "A measured " << pitch << " Hz");
}

void programsChangedOnASecondThreadWhileMidiPlays(const HostFormat& format)
{
    // The second thread selects, reads and names the host's program again and again while the
    // audio thread gets notes, bank selects, the mod wheel and program changes as MIDI (VST3 takes
    // the controllers as its MIDI-mapping parameters and has no program change message): the
    // program reads back at once, and is the last one selected at the end.
    format.prepare();
    std::unique_ptr<PluginHost> host = openChecked(format);
    const int32_t count = std::max(1, host->programCount());
    std::atomic<bool> done { false };
    std::vector<std::string> faults;
    int32_t last = 0;
    std::thread programs([&] {
        for (int32_t pass = 0; pass < 300; ++pass) {
            const int32_t program = pass % count;
            if (!host->setProgram(program))
                faults.push_back("program " + std::to_string(program) + " refused");
            const int32_t now = host->program();
            if (now != program)
                faults.push_back("program " + std::to_string(now) + " after setting "
                    + std::to_string(program));
            host->programName();
            last = program;
        }
        done = true;
    });
    std::vector<float> left, right;
    int64_t frames = 0;
    for (int32_t block = 0; !done.load() || frames < int64_t(kRate * 0.1); ++block) {
        Messages messages;
        if (block % 8 == 0) {
            const auto key = uint8_t(48 + (block / 8) % 12);
            messages = { midi(0xB0, 0, uint8_t((block / 8) % 2)),
                midi(0xC0, uint8_t((block / 8) % 4), 0, 1), midi(0x90, key, 100, 2),
                midi(0xB0, 1, uint8_t(block % 128), 2), midi(0x80, uint8_t(key + 11), 0, 3) };
        }
        renderBlock(*host, kBlock, left, right, messages);
        frames += kBlock;
    }
    programs.join();
    renderBlock(*host, kBlock, left, right);
    BOOST_TEST(faults.empty(), faults.size() << " faults, the first: " << firstOf(faults));
    BOOST_TEST(soundOf(left, right).finite);
    BOOST_TEST(host->program() == last);
}

// ---- states ---------------------------------------------------------------------------------

void statesSavedAndLoadedOnASecondThreadWhileAChordPlays(const HostFormat& format)
{
    format.prepare();
    std::unique_ptr<PluginHost> host = openChecked(format);
    // A patch away from the initial one, so that a load of the wrong state shows: every
    // seventh of the parameters a host sets and a state carries.
    const std::vector<HostParameter> parameters = parametersOf(*host);
    std::vector<bool> carried(parameters.size(), true);
    for (size_t position : notCarried(format, savedChecked(*host)))
        carried[position] = false;
    for (size_t i = 0; i < parameters.size(); i += 7) {
        if (carried[i] && parameters[i].settable)
            host->setParameter(parameters[i].id, sweepValue(i, 4));
    }
    const std::string patch = savedChecked(*host);
    // The values as a load leaves them (a state holds them to the precision of its text).
    BOOST_REQUIRE(restored(*host, patch));
    const std::vector<double> patchValues = valuesOf(*host);

    // The second thread saves, loads what it saved and the patch in turn; the first save is the
    // one made while the chord plays.
    std::atomic<bool> done { false };
    std::string whilePlaying;
    std::vector<char> loads;
    std::thread states([&] {
        for (int32_t round = 0; round < 4; ++round) {
            const std::string saved = savedState(*host);
            if (round == 0)
                whilePlaying = saved;
            loads.push_back(restored(*host, round % 2 == 0 ? saved : patch) ? 1 : 0);
        }
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(*host, done, int64_t(kRate * 0.1), left, right);
    states.join();

    BOOST_TEST(soundOf(left, right).finite);
    for (size_t k = 0; k < loads.size(); ++k)
        BOOST_TEST(loads[k] == 1, "load " << k);
    checkValues(*host, patchValues);

    // The save made while the chord played, in a fresh instance and saved again.
    std::unique_ptr<PluginHost> fresh = openChecked(format);
    BOOST_TEST(restored(*fresh, whilePlaying));
    checkValues(*fresh, loadedValues(format, patch));
    BOOST_TEST(parameterText(savedChecked(*fresh)) == parameterText(whilePlaying));
}

void twoSavesWhileAChordPlaysAreTheSameBytes(const HostFormat& format)
{
    // Between the two saves the audio thread renders on (blocks counted), but nothing changes
    // a parameter: the saved bytes must not follow the render.
    format.prepare();
    std::unique_ptr<PluginHost> host = openChecked(format);
    std::atomic<bool> done { false };
    std::atomic<int64_t> blocks { 0 };
    std::string first, second;
    std::thread saver([&] {
        while (blocks.load() < 16)
            std::this_thread::yield();
        first = savedState(*host);
        const int64_t after = blocks.load() + 32;
        while (blocks.load() < after)
            std::this_thread::yield();
        second = savedState(*host);
        done = true;
    });
    std::vector<float> left, right;
    renderUntil(*host, done, 0, left, right, &blocks);
    saver.join();

    BOOST_TEST(soundOf(left, right).finite);
    BOOST_REQUIRE(!first.empty());
    const size_t at = firstDifference(first, second);
    BOOST_TEST(first == second,
        "sizes " << first.size() << " and " << second.size() << ", first difference at " << at);
}

void statesSavedAndLoadedWhileTheRenderAppliesTheVoiceMap(const HostFormat& format)
{
    // A host thread moves the voice map's parameters, which the render applies at its next block
    // (writing the trim block and rescaling the map), and reads every value back (in VST3 a copy
    // of each parameter's record), while the UI thread saves and loads: a save copies the trim
    // block the render writes, and a load marks the records the controller copies.
    format.prepare();
    std::unique_ptr<PluginHost> host = openChecked(format);
    KT_AudioMan& engine = format.engine(*host);
    std::vector<uint32_t> ids;
    for (const char* name : kVoiceMapParameters) {
        const ::ParameterInfo* info = engine.findParameter("OPT", name);
        BOOST_REQUIRE_MESSAGE(info != nullptr, name);
        ids.push_back(format.idOf(*info));
    }
    std::vector<uint32_t> everyId;
    for (const HostParameter& parameter : parametersOf(*host))
        everyId.push_back(parameter.id);
    const std::string patch = savedChecked(*host);

    // The host thread moves them and reads every value back once a block, for as long as the UI
    // thread saves and loads (40 blocks at least), so that every save meets values the render is
    // applying and every load meets the values the host reads.
    std::atomic<int32_t> running { 2 };
    std::atomic<bool> saving { true };
    std::atomic<int64_t> blocks { 0 };
    std::vector<std::string> faults;
    std::thread automation([&] {
        for (int32_t pass = 0; pass < 40 || saving.load(); ++pass) {
            const int64_t block = blocks.load();
            for (size_t k = 0; k < ids.size(); ++k)
                host->setParameter(ids[k], sweepValue(k, pass));
            // An eighth of the parameters a pass, all of them in eight.
            for (size_t i = size_t(pass % 8); i < everyId.size(); i += 8) {
                const double value = host->parameter(everyId[i]);
                if (!(value >= 0.0 && value <= 1.0))
                    faults.push_back(std::to_string(everyId[i]) + " reads " + std::to_string(value));
            }
            while (blocks.load() == block)
                std::this_thread::yield();
        }
        --running;
    });
    std::vector<char> loads;
    std::vector<std::string> saves;
    std::thread ui([&] {
        for (int32_t round = 0; round < 8; ++round) {
            saves.push_back(savedState(*host));
            if (round % 4 == 3)
                loads.push_back(restored(*host, round % 8 == 3 ? saves.back() : patch) ? 1 : 0);
        }
        saving = false;
        --running;
    });
    std::vector<float> left, right;
    renderBlock(*host, kBlock, left, right, chord(true));
    while (running.load() > 0) {
        renderBlock(*host, kBlock, left, right);
        ++blocks;
    }
    automation.join();
    ui.join();

    BOOST_TEST(faults.empty(), faults.size() << " faults, the first: " << firstOf(faults));
    BOOST_TEST(soundOf(left, right).finite);
    for (size_t k = 0; k < loads.size(); ++k)
        BOOST_TEST(loads[k] == 1, "load " << k);
    // Each save made meanwhile is a whole state: it loads, and saves its parameters' text again
    // as it was. (What frames the text and the binary section after it may differ: a load with a
    // random spread switched on draws the voice map anew.)
    std::unique_ptr<PluginHost> fresh = openChecked(format);
    for (size_t k = 0; k < saves.size(); ++k) {
        BOOST_TEST(restored(*fresh, saves[k]), "save " << k);
        const std::string again = textLines(savedChecked(*fresh));
        const std::string saved = textLines(saves[k]);
        BOOST_TEST(!saved.empty(), "save " << k);
        BOOST_TEST(again == saved,
            "save " << k << " saves again differently from byte " << firstDifference(again, saved));
    }
}

// ---- voices on the workers ------------------------------------------------------------------

void voicesOnTheWorkersShareAnLfoAndAnEnvelope(const HostFormat& format)
{
    // The voices' lane groups go to the workers and to the audio thread, which helps (with two
    // processors there is one worker): the shared LFO and envelope are asked for by voices on at
    // least two threads in the same pass, while a host thread moves the LFO's rate.
    format.prepare();
    std::unique_ptr<PluginHost> host = openChecked(format);
    KT_AudioMan& engine = format.engine(*host);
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
    const uint32_t rateId = format.idOf(*rate);

    std::atomic<bool> done { false };
    std::thread automation([&] {
        for (int32_t pass = 0; pass < 200; ++pass)
            host->setParameter(rateId, sweepValue(0, pass));
        done = true;
    });
    std::vector<float> left, right;
    int64_t frames = 0;
    for (int32_t block = 0; !done.load() || frames < int64_t(kRate * 0.3); ++block) {
        // A new chord every 64 blocks, the old one released.
        Messages messages;
        if (block % 64 == 0) {
            for (uint8_t key : kWideChord) {
                if (block > 0)
                    messages.push_back(midi(0x80, uint8_t(key + (block / 64 - 1) % 3), 0));
                messages.push_back(midi(0x90, uint8_t(key + (block / 64) % 3), 100));
            }
        }
        renderBlock(*host, kBlock, left, right, messages);
        frames += kBlock;
    }
    automation.join();
    const Sound sound = soundOf(left, right);
    BOOST_TEST(sound.finite);
    BOOST_TEST(sound.level > 1e-3);
}

} // namespace

const std::vector<HostCase>& threadCases()
{
    static const std::vector<HostCase> cases = {
        { "eight_instances_made_at_once_each_play", &eightInstancesMadeAtOnceEachPlay },
        { "instances_end_while_notes_sound_and_the_timer_ticks",
            &instancesEndWhileNotesSoundAndTheTimerTicks },
        { "parameters_set_on_a_second_thread_while_a_chord_plays",
            &parametersSetOnASecondThreadWhileAChordPlays },
        { "states_saved_and_loaded_on_a_second_thread_while_a_chord_plays",
            &statesSavedAndLoadedOnASecondThreadWhileAChordPlays },
        { "two_saves_while_a_chord_plays_are_the_same_bytes",
            &twoSavesWhileAChordPlaysAreTheSameBytes },
        { "states_saved_and_loaded_while_the_render_applies_the_voice_map",
            &statesSavedAndLoadedWhileTheRenderAppliesTheVoiceMap },
        { "instances_made_while_the_timer_ticks_for_others",
            &instancesMadeWhileTheTimerTicksForOthers },
        { "programs_changed_on_a_second_thread_while_midi_plays",
            &programsChangedOnASecondThreadWhileMidiPlays },
        { "voices_on_the_workers_share_an_lfo_and_an_envelope",
            &voicesOnTheWorkersShareAnLfoAndAnEnvelope },
    };
    return cases;
}

HostCaseRegistration::HostCaseRegistration(
    const HostFormat& format, const std::vector<HostCase>& cases, const char* file, size_t line)
{
    namespace utf = boost::unit_test;
    for (const HostCase& c : cases) {
        utf::framework::current_auto_test_suite().add(utf::make_test_case(
            [run = c.run, &format] { run(format); }, c.name, file, line));
    }
}

} // namespace ZarnTest::HostCases
