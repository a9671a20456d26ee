#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::MessageProbe;
using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

struct Entry {
    int32_t position;
    int32_t size;
    int32_t index;
    std::vector<uint8_t> payload;
    float value() const
    {
        float v = 0.f;
        std::memcpy(&v, payload.data(), 4);
        return v;
    }
};

/** Reads the entries of a snapshot up to its zero size. */
std::vector<Entry> parse(const std::vector<uint8_t>& bytes)
{
    std::vector<Entry> entries;
    size_t p = 0;
    while (p + 4 <= bytes.size()) {
        const int32_t size = bytes[p] | (bytes[p + 1] << 8);
        const int32_t index = bytes[p + 2] | (bytes[p + 3] << 8);
        if (size == 0)
            break;
        Entry e { int32_t(p), size, index, {} };
        e.payload.assign(bytes.begin() + long(p) + 4, bytes.begin() + long(p) + 4 + size);
        entries.push_back(e);
        p += 4 + size_t((size + 3) & ~3);
    }
    return entries;
}

void putEntry(std::vector<uint8_t>& bytes, int32_t index, const void* data, int32_t size)
{
    bytes.push_back(uint8_t(size));
    bytes.push_back(uint8_t(size >> 8));
    bytes.push_back(uint8_t(index));
    bytes.push_back(uint8_t(index >> 8));
    const auto* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + size);
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

enum Own : int32_t { kCont, kDisc, kSmooth, kMeter, kHidden, kInstance, kText, kBlock, kNoKey };

/** Module M with one parameter of every kind that the snapshot treats apart. */
struct SnapshotFixture {
    ParaManRig rig;
    ParamModule* m = rig.addModule("M: Mod");
    ParamModule* env = rig.addModule("E: Env");
    MessageProbe* probe = nullptr;
    KT_ParaMan* pm = nullptr;

    SnapshotFixture()
    {
        m->add(record("Cont", "Cont", 1, 0, 10, 1));
        m->add(record("Disc", "Disc", 0, 0, 8, 2));
        m->add(record("Smth", "Smooth", 1, 0, 1, 0, 0x2));
        m->add(record("Mtr", "Meter", 3, 0, 1, 0));
        m->add(record("Hid", "Hidden", 1, 0, 10, 0, 0x100));
        m->add(record("Inst", "Instance", 0, 0, 10, 0, 0x8000));
        m->add(record("Txt", "Text", 0x604, 0, 16, 0));
        m->add(record("Blk", "Block", 0x104, 0, 6, 0));
        m->add(record("NoKey", "NoKey", 1, 0, 10, 0, 0x400));
        // A modulation source whose buffer nobody uses: its output is not in use.
        env->configure(KT_TYPE_AudioMixer, 0, 1, 0, 1);
        env->add(record("Rate", "Rate", 1, 0, 10, 5));
        probe = new MessageProbe(&rig.audioMan, "P: Probe");
        rig.root->addChild(probe);
        rig.engage();
        pm = rig.paraMan;
    }
    int32_t at(int32_t own) const { return ParaManRig::global(m, own); }
    void set(int32_t own, float value) { pm->setParam(at(own), value, 44100.f, true); }
    void setText(const char* text) { pm->setParameterValueComplex(at(kText), text, 0); }
    void setBlock(std::vector<uint8_t> bytes)
    {
        pm->setParameterValueComplex(at(kBlock), bytes.data(), 6);
    }
    std::string text() const { return reinterpret_cast<const char*>(m->blocks[kText].data()); }

    void setA()
    {
        set(kCont, 7.f);
        set(kDisc, 5.f);
        set(kSmooth, 0.3f);
        set(kHidden, 9.f);
        set(kInstance, 3.f);
        set(kNoKey, 4.f);
        setText("hello");
        setBlock({ 1, 2, 3, 4, 5, 6 });
        pm->setVersion(0x10403, true);
    }
    void setB()
    {
        set(kCont, 0.5f);
        set(kDisc, 1.f);
        set(kSmooth, 0.9f);
        set(kHidden, 1.f);
        set(kInstance, 8.f);
        set(kNoKey, 6.f);
        setText("bye");
        setBlock({ 9, 9, 9, 9, 9, 9 });
        pm->setVersion(0x20000, true);
    }
    std::vector<uint8_t> snapshot()
    {
        int32_t size = 0;
        const uint8_t* data = pm->getBinaryParameterList(&size);
        return std::vector<uint8_t>(data, data + size);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManSnapshot)

BOOST_AUTO_TEST_CASE(no_snapshot_before_the_table_exists)
{
    KT_AudioMan audioMan(nullptr, 2, 0);
    KT_ParaMan pm(&audioMan, 0, 0, 0);
    int32_t size = 99;
    BOOST_TEST(pm.getBinaryParameterList(&size) == nullptr);
    BOOST_TEST(size == 0);
    const uint8_t bytes[8] = { 4, 0, 0xFF, 0xFF, 1, 0, 0, 0 };
    pm.applyBinaryParameterList(bytes, 8); // nothing to apply to; nothing breaks
    BOOST_TEST(pm.getVersion() == 0);
}

BOOST_AUTO_TEST_CASE(the_snapshot_holds_the_version_and_the_plain_values)
{
    SnapshotFixture f;
    f.setA();
    const std::vector<uint8_t> bytes = f.snapshot();
    const std::vector<Entry> entries = parse(bytes);
    BOOST_REQUIRE(!entries.empty());
    BOOST_TEST(entries[0].index == 0xFFFF);
    BOOST_TEST(entries[0].size == 4);
    int32_t version = 0;
    std::memcpy(&version, entries[0].payload.data(), 4);
    BOOST_TEST(version == 0x10403);

    std::map<int32_t, Entry> byIndex;
    for (const Entry& e : entries)
        byIndex[e.index] = e;
    BOOST_TEST(byIndex.at(f.at(kCont)).value() == 7.f);
    BOOST_TEST(byIndex.at(f.at(kDisc)).value() == 5.f);
    BOOST_TEST(byIndex.at(f.at(kSmooth)).value() == 0.3f);
    BOOST_TEST(byIndex.at(f.at(kText)).size == 16);
    BOOST_TEST(std::string(reinterpret_cast<const char*>(byIndex.at(f.at(kText)).payload.data()))
        == "hello");
    BOOST_TEST(byIndex.at(f.at(kBlock)).size == 6);
    BOOST_TEST(byIndex.at(f.at(kBlock)).payload == (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));
    for (int32_t own : { kMeter, kHidden, kInstance, kNoKey })
        BOOST_TEST(byIndex.count(f.at(own)) == 0u, "own " << own);
    BOOST_TEST(byIndex.count(ParaManRig::global(f.env, 0)) == 0u); // output not in use
    BOOST_TEST(byIndex.count(f.rig.global(kPM_SBase)) == 1u);
    BOOST_TEST(byIndex.count(f.rig.global(kPM_CPU)) == 0u); // a meter
    BOOST_TEST(byIndex.count(f.rig.global(kPM_SelMod)) == 0u); // hidden
    BOOST_TEST(byIndex.count(f.rig.global(kPM_ChLay)) == 0u); // an instance setting

    // The size: the last entry, the closing zero size and the padding.
    const Entry& last = entries.back();
    const int32_t end = last.position + 4 + ((last.size + 3) & ~3);
    BOOST_TEST(int32_t(bytes.size()) == (end | 3) + 17);
    BOOST_TEST(bytes[size_t(end)] == 0);
    BOOST_TEST(bytes[size_t(end) + 1] == 0);
}

BOOST_AUTO_TEST_CASE(a_snapshot_round_trip_restores_the_values)
{
    SnapshotFixture f;
    f.setA();
    const std::vector<uint8_t> bytes = f.snapshot();
    f.setB();
    f.rig.io.mVersion = 0x20000;
    f.probe->messages.clear();
    f.pm->applyBinaryParameterList(bytes.data(), int32_t(bytes.size()));

    BOOST_TEST(f.m->floats[kCont] == 7.f);
    BOOST_TEST(f.m->ints[kDisc] == 5);
    BOOST_TEST(f.m->floats[kSmooth] == 0.3f); // at once, no ramp
    BOOST_TEST(f.text() == "hello");
    BOOST_TEST(f.m->blocks[kBlock] == (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));
    // Left out of the snapshot, so kept.
    BOOST_TEST(f.m->floats[kHidden] == 1.f);
    BOOST_TEST(f.m->ints[kInstance] == 8);
    BOOST_TEST(f.m->floats[kNoKey] == 6.f);
    BOOST_TEST(f.pm->getVersion() == 0x10403);
    BOOST_TEST(f.rig.io.mVersion == 0x10403);
    BOOST_TEST(f.pm->getHeader()->queueCount == -1);
    BOOST_TEST(f.pm->mLoading == 0);

    BOOST_REQUIRE(f.probe->messages.size() == 3u);
    BOOST_TEST(f.probe->messages[0].code == 81);
    BOOST_TEST(f.probe->messages[0].argument == 0);
    BOOST_TEST(f.probe->messages[1].code == 90);
    BOOST_TEST(f.probe->messages[1].argument == 0x10403);
    BOOST_TEST(f.probe->messages[2].code == 81);
    BOOST_TEST(f.probe->messages[2].argument == 7114);

    // Until the next block every write lands at once.
    f.set(kSmooth, 0.f);
    f.pm->setParam(f.at(kSmooth), 1.f, 44100.f, false);
    BOOST_TEST(f.m->floats[kSmooth] == 1.f);
}

BOOST_AUTO_TEST_CASE(running_ramps_stop_when_a_snapshot_loads)
{
    SnapshotFixture f;
    f.set(kSmooth, 0.f);
    const std::vector<uint8_t> bytes = f.snapshot();
    f.pm->setParam(f.at(kSmooth), 1.f, 44100.f, false);
    f.rig.process();
    BOOST_REQUIRE(f.pm->getHeader()->queueCount == 1);
    f.pm->applyBinaryParameterList(bytes.data(), int32_t(bytes.size()));
    BOOST_TEST(f.m->floats[kSmooth] == 0.f);
    f.rig.process();
    f.rig.process();
    BOOST_TEST(f.m->floats[kSmooth] == 0.f);
    BOOST_TEST(f.pm->getParameterValue(f.at(kSmooth), false) == 0.f);
}

BOOST_AUTO_TEST_CASE(locked_parameters_keep_their_value)
{
    SnapshotFixture f;
    f.setA();
    const std::vector<uint8_t> bytes = f.snapshot();
    f.setB();
    f.pm->lockParameter("lock Parameter", std::to_string(f.at(kCont)).c_str());
    f.pm->lockParameter("lock Parameter", std::to_string(f.at(kText)).c_str());
    f.pm->applyBinaryParameterList(bytes.data(), int32_t(bytes.size()));
    BOOST_TEST(f.m->floats[kCont] == 0.5f);
    BOOST_TEST(f.text() == "bye");
    BOOST_TEST(f.m->ints[kDisc] == 5);
}

BOOST_AUTO_TEST_CASE(a_truncated_snapshot_applies_only_whole_entries)
{
    SnapshotFixture f;
    f.setA();
    const std::vector<uint8_t> full = f.snapshot();
    const std::vector<Entry> entries = parse(full);
    const std::map<int32_t, float> a = { { kCont, 7.f }, { kDisc, 5.f }, { kSmooth, 0.3f } };
    const std::map<int32_t, float> b = { { kCont, 0.5f }, { kDisc, 1.f }, { kSmooth, 0.9f } };
    std::vector<int32_t> cuts = { 0, 3, 6, 8, 10 };
    for (const Entry& e : entries) {
        if (e.index == f.at(kCont) || e.index == f.at(kText) || e.index == f.at(kBlock)) {
            cuts.push_back(e.position + 2);
            cuts.push_back(e.position + 4 + e.size - 1);
            cuts.push_back(e.position + 4 + e.size);
        }
    }
    for (int32_t cut : cuts) {
        f.setB();
        // Exactly the bytes handed over: nothing beyond them can be read.
        const std::vector<uint8_t> bytes(full.begin(), full.begin() + cut);
        KT_RTLog::drain();
        ZarnTest::LogCapture log;
        f.pm->applyBinaryParameterList(bytes.data(), int32_t(bytes.size()));
        KT_RTLog::drain(); // program changes apply lists on the audio thread
        for (const Entry& e : entries) {
            const bool whole = e.position + 4 + e.size <= cut;
            for (const auto& [own, value] : a) {
                if (e.index == f.at(own)) {
                    const float now
                        = own == kDisc ? float(f.m->ints[size_t(own)]) : f.m->floats[size_t(own)];
                    BOOST_TEST(now == (whole ? value : b.at(own)), "cut " << cut << " own " << own);
                }
            }
            if (e.index == f.at(kText))
                BOOST_TEST(f.text() == (whole ? "hello" : "bye"), "cut " << cut);
            if (e.index == f.at(kBlock))
                BOOST_TEST(f.m->blocks[kBlock][0] == (whole ? 1 : 9), "cut " << cut);
            const bool torn
                = e.position < cut && cut < e.position + 4 + e.size && cut - e.position >= 4;
            if (torn)
                BOOST_TEST(log.contains("runs past the end"), "cut " << cut);
        }
        BOOST_TEST(f.pm->getHeader()->queueCount == -1);
        f.rig.process();
    }
}

BOOST_AUTO_TEST_CASE(a_complex_entry_copies_its_own_size)
{
    SnapshotFixture f;
    f.setText("0123456789abcde");
    f.setBlock({ 1, 2, 3, 4, 5, 6 });
    std::vector<uint8_t> bytes;
    putEntry(bytes, f.at(kText), "abc", 4);
    const uint8_t two[2] = { 7, 8 };
    putEntry(bytes, f.at(kBlock), two, 2);
    const float cont = 3.f;
    putEntry(bytes, f.at(kCont), &cont, 4);
    bytes.push_back(0);
    bytes.push_back(0);
    f.pm->applyBinaryParameterList(bytes.data(), int32_t(bytes.size()));
    BOOST_TEST(f.text() == "abc");
    BOOST_TEST(f.m->blocks[kBlock] == (std::vector<uint8_t> { 7, 8, 3, 4, 5, 6 }));
    BOOST_TEST(f.m->floats[kCont] == 3.f);
    // Entries for unknown indices and too-short payloads are passed over.
    std::vector<uint8_t> odd;
    const uint8_t one = 1;
    putEntry(odd, 0xFFF0, &cont, 4);
    putEntry(odd, f.at(kDisc), &one, 1);
    const float six = 6.f;
    putEntry(odd, f.at(kDisc), &six, 4);
    f.pm->applyBinaryParameterList(odd.data(), int32_t(odd.size()));
    BOOST_TEST(f.m->ints[kDisc] == 6);
}

BOOST_AUTO_TEST_CASE(a_small_state_buffer_is_never_overrun)
{
    for (int32_t capacity : { 8, 12, 13, 20, 24, 40, 41, 80, 100 }) {
        SnapshotFixture f;
        f.pm->ensureStateBuffer(capacity);
        int32_t size = 0;
        const uint8_t* data = f.pm->getBinaryParameterList(&size);
        BOOST_REQUIRE(data != nullptr);
        BOOST_TEST(f.pm->getStateBufferCapacity() == capacity);
        BOOST_TEST(size <= capacity, "capacity " << capacity);
        const std::vector<Entry> entries = parse(std::vector<uint8_t>(data, data + size));
        for (const Entry& e : entries)
            BOOST_TEST(e.position + 4 + e.size + 2 <= capacity, "capacity " << capacity);
        // What fits still loads.
        f.pm->applyBinaryParameterList(data, size);
    }
}

BOOST_AUTO_TEST_SUITE_END()
