#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

/** Module M: a text of 64 bytes, a block of 16, a notifying text, a block without storage. */
struct ComplexFixture {
    ParaManRig rig;
    ParamModule* m = rig.addModule("M: Mod");
    KT_ParaMan* pm = nullptr;
    ComplexFixture()
    {
        m->add(record("Txt", "Text", 0x604, 0, 64, 0));
        m->add(record("Blk", "Block", 0x104, 0, 16, 0));
        m->add(record("Ntf", "Notified", 0x604, 0, 8, 0, 0x80));
        m->add(record("Nos", "No storage", 0x104, 0, 4, 0));
        m->add(record("Mt1", "Meter1", 3, 0, 1, 0));
        m->add(record("Mt2", "Meter2", 3, 0, 1, 0));
        m->withoutStorage[3] = true;
        rig.engage();
        pm = rig.paraMan;
        m->changes.clear();
    }
    int32_t at(int32_t own) const { return ParaManRig::global(m, own); }
    std::string text(int32_t own) const
    {
        const std::vector<uint8_t>& b = m->blocks[size_t(own)];
        return std::string(reinterpret_cast<const char*>(b.data()),
            strnlen(reinterpret_cast<const char*>(b.data()), b.size()));
    }
};

struct TextCase {
    int32_t length;
    int32_t characters;
    bool accepted;
};
std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << c.characters << " characters, length " << c.length;
}

// Capacity 64; the length counts the terminator, 0 means the full capacity.
const std::vector<TextCase> kTextCases = {
    { 0, 63, true },
    { 0, 64, false },
    { 10, 10, false },
    { 11, 10, true },
    { 100, 20, true }, // a text may come in a larger buffer
    { 100, 70, false },
    { 0, 3, true },
};

struct CodeCase {
    float level;
    float levelB;
    uint8_t code;
};
std::ostream& operator<<(std::ostream& out, const CodeCase& c)
{
    return out << c.level << "/" << c.levelB;
}

const std::vector<CodeCase> kLevelCases = {
    { 0.5f, 0.f, 0x81 }, // 0.5 * 13 = 6.5 -> 6 + 2; silence codes 1
    { -1.f, 1.f, 0x0F }, // unused channel 0; full scale 13 + 2
    { 7.f, 0.0005f, 0xF1 }, // limited to 1; below 0.001
    { 0.001f, 0.1f, 0x23 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManComplex)

BOOST_DATA_TEST_CASE(texts_must_fit_with_their_terminator, bdata::make(kTextCases), c)
{
    ComplexFixture f;
    f.pm->setParameterValueComplex(f.at(0), "old", 4);
    std::string data(size_t(c.characters), 'x');
    data.resize(size_t(std::max(c.length, 64)) + 1, '\0');
    ZarnTest::LogCapture log;
    // A short text handed with length 0 lives in a buffer just as long as it needs.
    std::vector<char> exact(data.begin(), data.begin() + c.characters + 1);
    const char* source = c.length == 0 && c.characters < 64 ? exact.data() : data.data();
    f.pm->setParameterValueComplex(f.at(0), source, c.length);
    if (c.accepted) {
        BOOST_TEST(f.text(0) == std::string(size_t(c.characters), 'x'));
        BOOST_TEST(log.text().empty(), log.text());
    } else {
        BOOST_TEST(f.text(0) == "old");
        const int32_t size = c.length > 0 && c.length < 64 ? c.length : 64;
        BOOST_TEST(
            log.contains("ALERT! KT_AudioMan::setParameterValueComplex text too long for Text ("
                + std::to_string(size) + ")"));
    }
}

BOOST_AUTO_TEST_CASE(byte_blocks_copy_their_length_or_the_capacity)
{
    ComplexFixture f;
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i + 1);
    f.pm->setParameterValueComplex(f.at(1), bytes.data(), 0);
    BOOST_TEST(f.m->blocks[1] == std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
    std::vector<uint8_t> zeros(8, 0);
    f.pm->setParameterValueComplex(f.at(1), zeros.data(), 8);
    BOOST_TEST(f.m->blocks[1][7] == 0);
    BOOST_TEST(f.m->blocks[1][8] == 9);
    ZarnTest::LogCapture log;
    f.pm->setParameterValueComplex(f.at(1), bytes.data(), 17);
    BOOST_TEST(log.contains("ALERT! PARAMAN COMPLEX PARAM TOO BIG (17 - 16) - M: Mod Block"));
    BOOST_TEST(f.m->blocks[1][0] == 0);
    BOOST_TEST(f.m->complexWrites.empty());
}

BOOST_AUTO_TEST_CASE(notifying_and_storage_less_complex_parameters)
{
    ComplexFixture f;
    f.pm->setParameterValueComplex(f.at(2), "abc", 0);
    BOOST_TEST(f.text(2) == "abc");
    BOOST_REQUIRE(f.m->complexWrites.size() == 1u);
    BOOST_TEST(f.m->complexWrites[0].first == 2);
    BOOST_REQUIRE(f.m->changes.size() == 1u);
    BOOST_TEST(f.m->changes[0].index == 2);
    BOOST_TEST(f.m->changes[0].value == 0.f);
    const uint8_t block[4] = { 1, 2, 3, 4 };
    f.pm->setParameterValueComplex(f.at(3), block, 0);
    BOOST_REQUIRE(f.m->complexWrites.size() == 2u);
    BOOST_TEST(f.m->complexWrites[1].first == 3);
    BOOST_TEST(f.m->complexWrites[1].second == 4);
    BOOST_TEST(f.m->changes.size() == 1u);
}

BOOST_AUTO_TEST_CASE(bad_complex_writes_are_logged)
{
    ComplexFixture f;
    ZarnTest::LogCapture log;
    f.pm->setParameterValueComplex(f.at(0), nullptr, 4);
    f.pm->setParameterValueComplex(99999, "x", 2);
    f.pm->setParameterValueComplex(f.at(4), "x", 2); // a meter: not complex, ignored
    BOOST_TEST(log.contains("KT_ParaMan::setParameterValueComplex with NULL data"));
    BOOST_TEST(log.contains("WTF? KT_ParaMan::setParameterValueComplex Param 99999 is NULL"));
    BOOST_TEST(f.m->floats[4] == 0.f);
    // Plain writes leave complex parameters alone.
    f.pm->setParam(f.at(0), 1.f, 44100.f, true);
    BOOST_TEST(f.text(0).empty());
}

BOOST_AUTO_TEST_CASE(change_notices_wait_in_a_ring)
{
    ComplexFixture f;
    const int32_t updCplx = f.pm->getGlobalParameterLocalIndex(kPM_updCplx);
    auto take = [&] { return *static_cast<int32_t*>(f.pm->getParameterData(updCplx)); };
    ZarnTest::LogCapture log;
    f.pm->scheduleComplexParamNotification(5);
    f.pm->scheduleComplexParamNotification(5);
    BOOST_TEST(log.contains("KT_ParaMan::scheduleComplexParamNotification( 5 )"));
    BOOST_TEST(take() == 5);
    BOOST_TEST(log.contains("KT_ParaMan::getParameterData complexParamUpdateResult 5"));
    BOOST_TEST(take() == 0);

    for (int32_t i = 1; i <= 32; ++i)
        f.pm->scheduleComplexParamNotification(100 + i);
    f.pm->scheduleComplexParamNotification(999); // full: entry 0 is replaced
    BOOST_TEST(take() == 999);
    BOOST_TEST(take() == 102);
    // The updCplx parameter answers through the audio manager's data pointer too.
    f.pm->scheduleComplexParamNotification(7);
    BOOST_TEST(
        *static_cast<int32_t*>(f.rig.audioMan.getParameterDataPointer(f.rig.global(kPM_updCplx)))
        == 7);
    ZarnTest::LogCapture log2;
    BOOST_TEST(f.pm->getParameterData(0) == nullptr);
    BOOST_TEST(log2.contains("KT_ParaMan::getParameterData ( int id ) wrong id!!!|n"));
}

BOOST_DATA_TEST_CASE(levels_code_two_banks_per_channel, bdata::make(kLevelCases), c)
{
    ComplexFixture f;
    f.rig.audioMan.setMeter(0, 3, c.level);
    f.rig.audioMan.setMeter(1, 3, c.levelB);
    const auto* levels = static_cast<const uint8_t*>(
        f.pm->getParameterData(f.pm->getGlobalParameterLocalIndex(kPM_Levels)));
    BOOST_REQUIRE(levels != nullptr);
    BOOST_TEST(int(levels[3]) == int(c.code));
    BOOST_TEST(int(levels[0]) == 0x11);
}

BOOST_AUTO_TEST_CASE(locks_are_set_and_cleared_by_command)
{
    ComplexFixture f;
    ZarnTest::LogCapture log;
    f.pm->lockParameter("lock Parameter", "12");
    BOOST_TEST((f.rig.info(12).flags & 0x800) != 0);
    BOOST_TEST(log.contains(std::string("locked ") + f.rig.info(12).longName));
    const std::string before = log.text();
    f.pm->lockParameter("unlock Parameter", "-1");
    f.pm->lockParameter("unlock Parameter", "nothing");
    f.pm->lockParameter("unlock Parameter", "100000");
    f.pm->lockParameter("open Parameter", "12");
    BOOST_TEST((f.rig.info(12).flags & 0x800) != 0);
    BOOST_TEST(log.text() == before);
    f.pm->lockParameter("unlock Parameter", "12");
    BOOST_TEST((f.rig.info(12).flags & 0x800) == 0);
    BOOST_TEST(log.contains(std::string("unlocked ") + f.rig.info(12).longName));
}

BOOST_AUTO_TEST_CASE(meters_report_changes_once_per_interval)
{
    struct Listener : KT_ParameterChangeListener {
        std::vector<std::pair<int32_t, float>> reports;
        void onParameterChange(int32_t index, float value) override
        {
            reports.emplace_back(index, value);
        }
    };
    ComplexFixture f;
    Listener listener;
    f.pm->setParameterChangeListener(&listener);
    BOOST_TEST(f.pm->getMeterInterval() == 2048);
    // ModU1, ModU2, SLite, MidiLed, ChanMet, inVU .. outPeak, CPU, outDtd, and the module's two.
    BOOST_REQUIRE(f.pm->getMeterCount() == 13);
    f.m->floats[4] = 0.5f;
    f.pm->updateMeters(1000);
    f.pm->updateMeters(1000);
    BOOST_TEST(listener.reports.empty());
    f.pm->updateMeters(1000);
    BOOST_TEST(f.pm->getMeterCounter() == 952);
    // Changed since the last report (all start at 0): the module's meter and the usage masks.
    bool sawMeter = false;
    for (const auto& r : listener.reports) {
        BOOST_TEST(r.second != 0.f);
        sawMeter = sawMeter || (r.first == f.at(4) && r.second == 0.5f);
    }
    BOOST_TEST(sawMeter);
    listener.reports.clear();
    f.pm->updateMeters(2048);
    BOOST_TEST(listener.reports.empty()); // nothing changed
    f.m->floats[5] = 0.25f;
    f.pm->setCpuLoad(12.f);
    f.pm->updateMeters(5000);
    BOOST_TEST(listener.reports.size() == 2u);
    BOOST_TEST(f.pm->getMeterCounter() == (952 + 2048 + 5000) % 2048);
}

BOOST_AUTO_TEST_CASE(the_patch_file_name_tells_the_host)
{
    ComplexFixture f;
    f.pm->setParameterValueComplex(f.rig.global(kPM_PFile), "bass.vzp", 0);
    BOOST_TEST(std::string(f.pm->getPatchFileName()) == "bass.vzp");
    BOOST_REQUIRE(f.rig.audioMan.hostCalls.size() == 1u);
    BOOST_TEST(f.rig.audioMan.hostCalls[0].first == 2);
    BOOST_TEST(f.rig.audioMan.hostCalls[0].second == 0);
}

BOOST_AUTO_TEST_CASE(midi_learn_commands_reach_the_audio_manager)
{
    ComplexFixture f;
    struct Command {
        int32_t argument;
        int32_t command;
    };
    const int32_t midiC = f.rig.global(kPM_MidiC);
    auto send = [&](int32_t argument, int32_t command) {
        const Command c { argument, command };
        f.pm->setParameterValueComplex(midiC, &c, 8);
    };
    send(17, 1);
    BOOST_TEST(f.rig.audioMan.midiInput().getNumMarkedIndices() == 1);
    BOOST_TEST(f.rig.audioMan.midiInput().getMarkedIndex(0) == 17);
    send(18, 3);
    send(-4, 3);
    BOOST_TEST(f.rig.audioMan.midiInput().getNumMarkedIndices() == 2);
    BOOST_TEST(f.rig.audioMan.midiInput().getMarkedIndex(1) == 18);
    send(-1, 1);
    BOOST_TEST(f.rig.audioMan.midiInput().getNumMarkedIndices() == 0);
    send(21, 0);
    send(0, 4);
    send(0, 2);
    BOOST_TEST(
        f.rig.audioMan.assignCalls == (std::vector<std::string> { "delete 21", "delete all" }));
}

BOOST_AUTO_TEST_CASE(binary_chunks_carry_a_header_and_the_data)
{
    ComplexFixture f;
    f.pm->setParameterValueComplex(f.at(0), "chunk", 0);
    const uint8_t block[16] = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6 };
    f.pm->setParameterValueComplex(f.at(1), block, 16);
    f.rig.paraMan->getInfos()[f.at(0)].flags |= 0x4000000;
    f.rig.paraMan->getInfos()[f.at(1)].flags |= 0x4000000;
    std::vector<uint8_t> buffer(256, 0xEE);
    const int32_t written = f.pm->writeBinaryChunks(buffer.data(), int32_t(buffer.size()));
    BOOST_REQUIRE(written == 16 + 64 + 16 + 16);
    BOOST_TEST(std::memcmp(buffer.data(), "cbTK", 4) == 0);
    int32_t size;
    float minValue;
    std::memcpy(&size, buffer.data() + 4, 4);
    std::memcpy(&minValue, buffer.data() + 8, 4);
    BOOST_TEST(size == 64);
    BOOST_TEST(minValue == 0.f);
    BOOST_TEST(std::string(reinterpret_cast<const char*>(buffer.data() + 16)) == "chunk");
    BOOST_TEST(std::memcmp(buffer.data() + 80, "cbTK", 4) == 0);
    BOOST_TEST(std::memcmp(buffer.data() + 96, block, 16) == 0);
    BOOST_TEST((f.rig.info(f.at(0)).flags & 0x4000000) == 0);
    // Written once: the pending flag is gone.
    BOOST_TEST(f.pm->writeBinaryChunks(buffer.data(), int32_t(buffer.size())) == 0);

    // A buffer too small for a chunk is never overrun.
    f.rig.paraMan->getInfos()[f.at(0)].flags |= 0x4000000;
    std::vector<uint8_t> small(40, 0xEE);
    ZarnTest::LogCapture log;
    BOOST_TEST(f.pm->writeBinaryChunks(small.data(), 32) == 0);
    BOOST_TEST(small[32] == 0xEE);
    BOOST_TEST(log.contains("does not fit"));
}

BOOST_AUTO_TEST_CASE(meta_texts_are_fitted_into_their_capacity)
{
    struct Case {
        const char* text;
        int32_t capacity;
        int32_t encoding;
        const char* fitted;
    };
    for (const Case& c : { Case { "plain", 16, 0, "plain" }, Case { "abcdefgh", 5, 0, "abcd" },
             Case { "caf\xE9", 16, 2, "caf\xC3\xA9" }, // Windows-1252 e-acute
             Case { "caf\xE9", 5, 2, "caf" }, // the converted character needs two bytes
             Case { "ab\xC3\xA9", 4, 0, "ab" } }) { // UTF-8 loses whole characters
        char buffer[32] {};
        std::strcpy(buffer, c.text);
        KT_ParaMan::fitMetaText(buffer, c.capacity, c.encoding);
        BOOST_TEST(std::string(buffer) == c.fitted, c.text);
    }
}

BOOST_AUTO_TEST_CASE(grown_meta_texts_stay_reachable)
{
    ComplexFixture f;
    const int32_t metaD = f.rig.global(kPM_MetaD);
    f.pm->setMetaCapacities(0, 2000, 0, 0, 0, 0);
    BOOST_TEST(f.pm->getMetaCapacity(1) == 2000);
    BOOST_TEST(f.pm->getMetaCapacity(0) == 128);
    BOOST_TEST(f.pm->getParameterStorage(metaD) == f.pm->getMetaText(1));
    f.pm->setParameterValueComplex(metaD, "a description", 0);
    BOOST_TEST(std::string(f.pm->getMetaText(1)) == "a description");
}

BOOST_AUTO_TEST_SUITE_END()
