// What the host's audio thread calls of the plug-in (the process entry and the event list)
// allocates nothing, calls no file function and takes no lock that could wait, also in the
// blocks after the host changed the render mode, the program or the tempo: the real-time
// probe watches exactly those calls, while the host's other calls run unwatched.

#include "tests/support/RealTimeProbe.h"
#include "tests/support/TestLog.h"
#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;
using namespace Vst2Test;
using namespace KT_Vst;

namespace {

constexpr int32_t kBlock = 128;
constexpr int32_t kPrograms = 3;

/** The plug-in's folder of MIDI programs, which an engaged instance makes in its home. */
fs::path programFolder()
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ZarnTest::home()))
        if (entry.is_directory() && entry.path().filename() == "MIDI Programs")
            return entry.path();
    return {};
}

/**
 * Writes programs 0 .. kPrograms - 1: each a state with the published parameters moved to a
 * pattern of its own, so that a program change switches models and effects the render selects.
 */
void writePrograms()
{
    Instance maker;
    const fs::path folder = programFolder();
    BOOST_REQUIRE(!folder.empty());
    for (int32_t p = 0; p < kPrograms; ++p) {
        for (int32_t i = 0; i < maker.effect()->numParams; ++i)
            maker.set(i, float((i * 7 + p * 3) % 10) / 9.f);
        const std::string state = maker.chunk(true);
        std::ofstream(folder / (std::string(1, char('a' + p)) + ".vzp"), std::ios::binary)
            << state;
    }
}

/** A change the host makes between blocks on its own threads; MIDI for the next block. */
struct HostChange {
    const char* what;
    std::vector<Instance::Midi> (*change)(Instance& instance, HostState& h, int32_t step);
    /** Lines the changes make the plug-in log (through the real-time log), in this order. */
    std::vector<const char*> logged;
};
std::ostream& operator<<(std::ostream& os, const HostChange& c)
{
    return os << c.what;
}

const HostChange kChanges[] = {
    { "steady blocks", [](Instance&, HostState&, int32_t) { return std::vector<Instance::Midi>(); },
        {} },
    { "render mode switched while stopped",
        [](Instance& instance, HostState& h, int32_t step) {
            instance.dispatch(kEffStopProcess);
            instance.dispatch(kEffMainsChanged, 0, 0);
            h.processLevel = step % 2 == 0 ? kProcessLevelOffline : kProcessLevelRealtime;
            instance.dispatch(kEffMainsChanged, 0, 1);
            instance.dispatch(kEffStartProcess);
            return std::vector<Instance::Midi>();
        },
        { "KT_Message_RenderModeChanged! 1" } },
    { "render mode switched back while running",
        [](Instance& instance, HostState& h, int32_t step) {
            // Offline through a stop; back to real time while the blocks keep coming.
            if (step % 4 == 0) {
                instance.dispatch(kEffStopProcess);
                h.processLevel = kProcessLevelOffline;
                instance.dispatch(kEffStartProcess);
            } else if (step % 4 == 2) {
                h.processLevel = kProcessLevelRealtime;
            }
            return std::vector<Instance::Midi>();
        },
        { "KT_Message_RenderModeChanged! 1", "KT_Message_RenderModeChanged! 0" } },
    { "program change",
        [](Instance&, HostState&, int32_t step) {
            return std::vector<Instance::Midi> { { 0xC0, uint8_t(step % (kPrograms + 1)), 0, 0 } };
        },
        { "KT_AudioMan::setMidiProgram" } },
    { "tempo and metre change",
        [](Instance&, HostState& h, int32_t step) {
            h.time.tempo = 60.0 + 37.0 * (step % 5);
            h.time.timeSigNumerator = 3 + step % 5;
            h.time.timeSigDenominator = step % 2 == 0 ? 4 : 8;
            return std::vector<Instance::Midi>();
        },
        {} },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2RealTime)

BOOST_DATA_TEST_CASE(the_audio_thread_calls_allocate_nothing_touch_no_file_and_take_no_lock,
    bdata::make(kChanges), c)
{
    writePrograms();
    Instance instance;
    HostState& h = host();
    h.time.flags |= kTimeTransportPlaying;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = { left.data(), right.data() };
    const auto block = [&] {
        instance.effect()->processReplacing(instance.effect(), nullptr, outputs, kBlock);
        h.time.ppqPos += double(kBlock) / Instance::kRate * h.time.tempo / 60.0;
    };
    instance.send({ { 0x90, 48, 100, 0 }, { 0x90, 55, 90, 3 }, { 0x90, 64, 80, 9 } });
    for (int32_t k = 0; k < 100; ++k)
        block();

    const size_t logged = pluginLogText().size();
    ZarnTest::RealTimeProbe probe;
    probe.disarm();
    for (int32_t step = 0; step < 12; ++step) {
        Instance::EventList list(c.change(instance, h, step));
        probe.arm();
        instance.send(list);
        for (int32_t k = 0; k < 8; ++k)
            block();
        probe.disarm();
        // The host's idle call between blocks: the timer's work happens off the audio thread.
        instance.dispatch(kEffIdle);
    }
    BOOST_TEST(probe.clean(), probe.report());
    // The changes did happen: their lines reached the log once the timer drained the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    instance.dispatch(kEffIdle);
    const std::string log = pluginLogText();
    size_t at = logged;
    for (const char* line : c.logged) {
        at = log.find(line, at);
        BOOST_TEST(at != std::string::npos, line);
        at = std::min(at, log.size());
    }
}

BOOST_AUTO_TEST_CASE(a_program_change_reaches_the_host_as_the_program_name)
{
    // The programs the real-time test changes between are there and apply.
    writePrograms();
    Instance instance;
    const std::string before = instance.programName();
    instance.send({ { 0xC0, 1, 0, 0 } });
    std::vector<float> left, right;
    instance.render(kBlock, left, right, kBlock);
    instance.dispatch(kEffIdle);
    BOOST_TEST(instance.programName() != before);
    BOOST_TEST(instance.programName().find('b') != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
