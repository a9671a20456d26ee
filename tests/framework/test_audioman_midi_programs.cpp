// MIDI programs of the audio manager: banks from the "MIDI Programs" folder and its
// sub-folders, program changes that apply them, the list swapped while a reader holds the old
// one, and the bank cache written with the MIDI-assign file.

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using MidiTest::Product;

namespace {

/** Writes a preset whose volume is vol, made by an engaged helper instance. */
std::vector<char> presetWithVolume(Product& maker, float vol)
{
    maker.set("OSC1", "Vol", vol);
    return maker.state();
}

/** A VST2 program file: its 60-byte header (big-endian sizes), then the state. */
std::vector<char> midiProgramFile(std::vector<char> state)
{
    std::vector<char> header(60, 0);
    const auto put = [&header](size_t at, size_t value) {
        for (size_t k = 0; k < 4; ++k)
            header[at + k] = char((value >> (24 - 8 * k)) & 0xff);
    };
    std::memcpy(header.data(), "CcnK", 4);
    put(4, state.size() + 52);
    std::memcpy(header.data() + 8, "FPCh", 4);
    put(56, state.size());
    state.insert(state.begin(), header.begin(), header.end());
    return state;
}

/**
 * The program folder of the test product: "a.vzp" (11), "b.fxp" (22 behind a 60-byte header),
 * "notes.txt", and the sub-folders "Bank X" with "c.vzp" (33) and "Bank Y" with "d.vzp" (44).
 */
void makeProgramFolder(Product& maker)
{
    const std::filesystem::path folder = maker.presetFolder() / "MIDI Programs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Bank X");
    std::filesystem::create_directories(folder / "Bank Y");
    BOOST_REQUIRE(maker.writeFile("/patches/MIDI Programs/a.vzp", presetWithVolume(maker, 11.f)));
    BOOST_REQUIRE(maker.writeFile(
        "/patches/MIDI Programs/b.fxp", midiProgramFile(presetWithVolume(maker, 22.f))));
    BOOST_REQUIRE(maker.writeFile("/patches/MIDI Programs/notes.txt", { 'h', 'i' }));
    BOOST_REQUIRE(
        maker.writeFile("/patches/MIDI Programs/Bank X/c.vzp", presetWithVolume(maker, 33.f)));
    BOOST_REQUIRE(
        maker.writeFile("/patches/MIDI Programs/Bank Y/d.vzp", presetWithVolume(maker, 44.f)));
}

std::vector<std::string> names(KT_MidiProgramBank* bank)
{
    KT_MidiProgramReader reader(bank);
    std::vector<std::string> result;
    if (reader.get() != nullptr) {
        for (const KT_MidiProgram& program : *reader.get())
            result.push_back(std::to_string(program.bank) + "/" + std::to_string(program.program)
                + " " + program.name);
    }
    return result;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManMidiPrograms, MidiTest::Fixture)

BOOST_AUTO_TEST_CASE(program_folders_give_numbered_programs_by_bank)
{
    {
        Product maker(MidiTest::kProgramID, "ProgramTest");
        maker.engage();
        makeProgramFolder(maker);
    }
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    KT_MidiProgramBank* bank = product.programBanks().getMidiProgramBank();
    BOOST_REQUIRE(bank != nullptr);
    BOOST_CHECK((names(bank)
        == std::vector<std::string> { "0/0 0:0 a", "0/1 0:1 b", "1/0 1:0 c", "2/0 2:0 d" }));
    // Building the programs leaves the instance's own patch as it was.
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 50.f);

    char name[64] = "";
    BOOST_CHECK(product.setMidiProgram(1, name));
    BOOST_CHECK_EQUAL(std::string(name), "0:1 b");
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 22.f);
    BOOST_CHECK(!product.setMidiProgram(2, name));

    // Bank select, then a program change from the MIDI input tells the host (code 2).
    product.midiInput().handleMidiLearn(0, 0, 2, 0);
    product.hostCalls.clear();
    const uint8_t change[] = { 0xC0, 0x00 };
    BOOST_CHECK_EQUAL(product.putMidiEvent(change, 0), 2);
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 44.f);
    BOOST_CHECK((std::find(product.hostCalls.begin(), product.hostCalls.end(), std::make_pair(2, 0))
        != product.hostCalls.end()));
    const uint8_t missing[] = { 0xC0, 0x05 };
    product.hostCalls.clear();
    product.putMidiEvent(missing, 0);
    BOOST_CHECK(product.hostCalls.empty());

    // The bank cache goes with the MIDI-assign file.
    ZarnTest::LogCapture log;
    product.midiInput().writeMidiAssignFile();
    BOOST_CHECK(log.contains("WRITING midiBankCache"));
    auto cache = product.getFilesystem()->open(
        "/patches/MIDI Programs/Midi.Bank.Cache.txt", KT_Filesystem::kRead);
    BOOST_REQUIRE(cache->canRead());
    BOOST_CHECK_EQUAL(std::string(cache->getContentBuffer()),
        "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n"
        "Bank 0: Bank X (1)\nBank 1: Bank Y (1)\n");
}

BOOST_AUTO_TEST_CASE(a_folder_with_only_the_bank_cache_gives_no_programs)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    const std::filesystem::path folder = product.presetFolder() / "MIDI Programs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    BOOST_REQUIRE(
        product.writeFile("/patches/MIDI Programs/Midi.Bank.Cache.txt", { '/', '/', '\n' }));
    product.createMidiPrograms();
    BOOST_CHECK(names(product.programBanks().getMidiProgramBank()).empty());
    BOOST_CHECK(!product.setMidiProgram(0, nullptr));
}

BOOST_AUTO_TEST_CASE(a_program_file_that_does_not_load_makes_no_program)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    const std::filesystem::path folder = product.presetFolder() / "MIDI Programs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // A program file cut inside its header, beside a good one.
    std::vector<char> cut = midiProgramFile(presetWithVolume(product, 66.f));
    cut.resize(59);
    BOOST_REQUIRE(product.writeFile("/patches/MIDI Programs/cut.fxp", cut));
    BOOST_REQUIRE(
        product.writeFile("/patches/MIDI Programs/good.vzp", presetWithVolume(product, 77.f)));
    ZarnTest::LogCapture log;
    product.createMidiPrograms();
    const std::vector<std::string> programs = names(product.programBanks().getMidiProgramBank());
    BOOST_REQUIRE(programs.size() == 1u);
    BOOST_TEST(programs[0].find(" good") != std::string::npos);
    BOOST_TEST(log.contains("cut.fxp did not load"));
}

BOOST_AUTO_TEST_CASE(a_rebuild_keeps_the_old_list_while_a_reader_holds_it)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeProgramFolder(product);
    product.createMidiPrograms();
    KT_MidiProgramBank* bank = product.programBanks().getMidiProgramBank();
    BOOST_REQUIRE_EQUAL(names(bank).size(), 4u);

    {
        KT_MidiProgramReader reader(bank);
        const KT_MidiProgramList* old = reader.get();
        BOOST_REQUIRE(old != nullptr);
        std::filesystem::remove(product.presetFolder() / "MIDI Programs" / "a.vzp");
        product.createMidiPrograms();
        // The new list is current, the old one still readable.
        BOOST_CHECK_EQUAL(names(bank).size(), 3u);
        BOOST_CHECK_EQUAL(bank->getNumRetired(), 1);
        BOOST_CHECK_EQUAL(std::string(old->at(0).name), "0:0 a");
        BOOST_CHECK_EQUAL(old->at(0).stateSize + 4, int32_t(old->at(0).state.size()));
        // The timer does not free it while the reader holds it.
        BOOST_REQUIRE(KT_TimerService::get().tick(product.getTimerID()));
        BOOST_CHECK_EQUAL(bank->getNumRetired(), 1);
        BOOST_CHECK_EQUAL(std::string(old->at(1).name), "0:1 b");
    }
    BOOST_REQUIRE(KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK_EQUAL(bank->getNumRetired(), 0);
    BOOST_CHECK(product.setMidiProgram(0, nullptr));
    BOOST_CHECK_EQUAL(product.value("OSC1", "Vol"), 22.f);
}

BOOST_AUTO_TEST_SUITE_END()
