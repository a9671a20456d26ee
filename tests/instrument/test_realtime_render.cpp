// What the host's audio thread runs of the instrument allocates nothing, calls no file function
// and takes no lock that could wait: the real-time probe watches MIDI delivery and the render
// over the first block after engage, a steady held note with controller traffic, a storm of
// notes in one block and program changes that switch models and effects; the held chord and the
// storm also with the voice workers rendering every voice.

#include "KT_Files/KT_FilesystemFactory.h"
#include "KT_Files/KT_Path.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "tests/instrument/RealTimeHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::kNoteOn;
using ZarnTest::RealTimeHost;

namespace {

constexpr uint8_t kNoteOff = 0x80;

/** The instrument's program folder on disk; removed again when the guard goes. */
struct ProgramFolder {
    ProgramFolder()
    {
        KT_FilesystemFactory factory;
        folder = std::filesystem::path(path(factory.getPresetFolder("Zarn", "Zarn")).utf8('/'))
            / "MIDI Programs";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~ProgramFolder() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

/** One program's patch: shares (0 .. 1) of the ranges of the models and switches it moves. */
struct ProgramPatch {
    const char* file;
    float oscModel, lowPassModel, highPassModel, voiceMode, fx1Module, fx2Module, fxOn;
};

/**
 * Programs 0 .. 5 of bank 0: the default patch, then patches that move the oscillator, filter,
 * high-pass and voice models and switch the effect slots, so that every program change rebuilds
 * what the render selects.
 */
const ProgramPatch kPrograms[] = {
    { "b.vzp", 1.f, 1.f, 1.f, 0.f, 0.5f, 0.f, 1.f },
    { "c.vzp", 0.5f, 0.5f, 0.f, 0.25f, 0.f, 1.f, 1.f },
    { "d.vzp", 0.f, 0.f, 0.5f, 0.f, 1.f, 0.5f, 0.f },
    { "e.vzp", 0.25f, 0.75f, 0.75f, 0.5f, 0.25f, 0.75f, 1.f },
    { "f.vzp", 0.75f, 0.25f, 0.25f, 1.f, 0.75f, 0.25f, 1.f },
};

/** The oscillator model of each written program (by program number), to see them applied. */
std::vector<float> gProgramOscModels;

void writePrograms()
{
    RealTimeHost maker;
    maker.savePatch("/patches/MIDI Programs/a.vzp");
    gProgramOscModels = { maker.get("OSC", "Model") };
    for (const ProgramPatch& p : kPrograms) {
        maker.setShare("OSC", "Model", p.oscModel);
        maker.setShare("VCF1", "Model", p.lowPassModel);
        maker.setShare("HPF", "Model", p.highPassModel);
        maker.setShare("VCC", "Mode", p.voiceMode);
        maker.setShare("FX1", "Module", p.fx1Module);
        maker.setShare("FX2", "Module", p.fx2Module);
        maker.setShare("main", "#FX1", p.fxOn);
        maker.setShare("main", "#FX2", p.fxOn);
        maker.savePatch((std::string("/patches/MIDI Programs/") + p.file).c_str());
        gProgramOscModels.push_back(maker.get("OSC", "Model"));
    }
}

/** A held chord, then wheels, pressure, pitch bend and the pedal while it sounds. */
void playSteady(RealTimeHost& host)
{
    for (int32_t block = 0; block < 400; ++block) {
        const uint8_t v = uint8_t(block % 128);
        host.deliver(0xE0, v, uint8_t(64 + block % 32), block % 64);
        host.deliver(0xB0, 1, v, 3);
        host.deliver(0xD0, v, 0, 9);
        host.deliver(0xA0, 60, v, 17);
        if (block % 50 == 25)
            host.deliver(0xB0, 64, block % 100 < 50 ? 127 : 0, 40);
        host.render();
        if (block % 37 == 0)
            host.tick();
    }
}

/** Every key on and off again within single blocks, several blocks running. */
void playStorm(RealTimeHost& host)
{
    for (int32_t block = 0; block < 6; ++block) {
        for (int32_t key = 1; key < 128; ++key)
            host.deliver(kNoteOn, uint8_t(key), uint8_t(1 + (key * 7 + block) % 127), key % 64);
        for (int32_t key = 1; key < 128; key += 2)
            host.deliver(kNoteOff, uint8_t(key), 0, 32 + key % 32);
        for (int32_t key = 2; key < 128; key += 3)
            host.deliver(kNoteOn, uint8_t(key), 90, 63);
        host.render();
    }
    for (int32_t key = 1; key < 128; ++key)
        host.deliver(kNoteOff, uint8_t(key), 0, 0);
    for (int32_t block = 0; block < 40; ++block)
        host.render();
}

/** Program changes back and forth while a note sounds, with blocks between them. */
void playPrograms(RealTimeHost& host)
{
    const uint8_t programs[] = { 1, 2, 3, 4, 5, 0, 4, 2, 5, 1, 3, 9, 0 }; // 9: no such program
    float oscModel = host.get("OSC", "Model");
    for (const uint8_t program : programs) {
        host.deliver(0xC0, program, 0, 0);
        if (program < gProgramOscModels.size())
            oscModel = gProgramOscModels[program];
        BOOST_TEST(host.get("OSC", "Model") == oscModel, "program " << int(program));
        for (int32_t block = 0; block < 24; ++block)
            host.render();
        if (program % 2 == 0)
            host.tick();
    }
}

struct Scenario {
    const char* name;
    bool programs;
    /** Before watching: after engage, unwatched. */
    void (*warmUp)(RealTimeHost&);
    void (*play)(RealTimeHost&);
};
std::ostream& operator<<(std::ostream& os, const Scenario& s)
{
    return os << s.name;
}

void nothing(RealTimeHost&) { }
void firstBlock(RealTimeHost& host)
{
    host.render();
}
void holdNote(RealTimeHost& host)
{
    host.deliver(kNoteOn, 48, 100, 0);
    host.deliver(kNoteOn, 55, 100, 0);
    for (int32_t block = 0; block < 40; ++block)
        host.render();
}

/**
 * The held chord with "MultiCore" on, and the audio thread leaving every posted voice to a
 * worker: it hands over and waits for them in every block. Six voices, more than one group of
 * lanes: voices that fit one group render on the audio thread.
 */
void holdNoteWithWorkers(RealTimeHost& host)
{
    host.setShare("VCC", "MuCore", 1.f);
    auto* circuit = dynamic_cast<KT_VoiceCircuit*>(host.am().findModule("VCC"));
    BOOST_REQUIRE(circuit != nullptr);
    BOOST_REQUIRE_GE(circuit->getWorkerCount(), 1);
    circuit->setAudioThreadHelps(false);
    for (const int32_t key : { 60, 64, 67, 72 })
        host.deliver(kNoteOn, uint8_t(key), 100, 0);
    holdNote(host);
}

const Scenario kScenarios[] = {
    { "the first render after engage", false, nothing, firstBlock },
    { "a held chord with controller traffic", false, holdNote, playSteady },
    { "a storm of notes in single blocks", false, holdNote, playStorm },
    { "program changes", true, holdNote, playPrograms },
    { "a held chord with the voice workers", false, holdNoteWithWorkers, playSteady },
    { "a storm of notes with the voice workers", false, holdNoteWithWorkers, playStorm },
};

} // namespace

BOOST_AUTO_TEST_SUITE(RealTimeRender)

BOOST_DATA_TEST_CASE(the_audio_thread_allocates_no_memory_touches_no_file_and_takes_no_lock,
    bdata::make(kScenarios), scenario)
{
    std::unique_ptr<ProgramFolder> folder;
    if (scenario.programs) {
        folder = std::make_unique<ProgramFolder>();
        writePrograms();
    }
    RealTimeHost host;
    if (scenario.programs)
        BOOST_REQUIRE(host.am().setMidiProgram(1, nullptr)); // the programs were built
    scenario.warmUp(host);
    host.probe.clear();
    scenario.play(host);
    BOOST_TEST(host.probe.clean(), host.probe.report());
}

BOOST_AUTO_TEST_SUITE_END()
