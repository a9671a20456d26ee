// States saved while the instrument plays: saves of an unchanged patch are the same bytes with a
// chord sounding or not, also while another thread renders; a state saved during a chord reads
// back into a fresh instance as the same patch; a load gives the same patch whether the instance
// had played before or not.

#include "tests/support/ThreadCaseSupport.h"
#include "tests/vst2/ChunkData.h"
#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;

namespace {

const std::vector<Instance::Midi> kSnapshotChordOn
    = { { 0x90, 48, 100, 0 }, { 0x90, 55, 100, 0 }, { 0x90, 60, 100, 0 }, { 0x90, 64, 90, 0 } };
const std::vector<Instance::Midi> kSnapshotChordOff
    = { { 0x80, 48, 0, 0 }, { 0x80, 55, 0, 0 }, { 0x80, 60, 0, 0 }, { 0x80, 64, 0, 0 } };

/** Renders `frames` in blocks of 64 and tells whether every sample was finite. */
bool snapshotPlaysFinite(Instance& instance, int64_t frames)
{
    std::vector<float> left, right;
    instance.render(frames, left, right);
    return ZarnTest::ThreadCases::soundOf(left, right).finite;
}

/**
 * An instance with a few published parameters of the voice modules (envelopes to amplifier)
 * moved off their defaults: these belong to the patch, unlike the instance's own settings at the
 * front (which a preset leaves alone), and switch no effect module.
 */
void snapshotMoveParameters(Instance& instance)
{
    const int32_t end = std::min(instance.effect()->numParams, int32_t(172));
    for (int32_t i = 38; i < end; i += 7)
        instance.set(i, instance.get(i) > 0.5f ? 0.2f : 0.8f);
}

struct SnapshotBetweenCase {
    const char* what;
    /** Notes on before the first save, rendering between the saves, notes off before the
     *  second. */
    bool chordAtFirst;
    int64_t framesBetween;
    bool releaseBeforeSecond;
};
std::ostream& operator<<(std::ostream& os, const SnapshotBetweenCase& c)
{
    return os << c.what;
}
const SnapshotBetweenCase kSnapshotBetween[] = {
    { "a chord played between two quiet saves", false, 48000, true },
    { "a chord held through both saves", true, 48000, false },
    { "a chord struck after the first save and held at the second", false, 24000, false },
    { "a chord released between the saves", true, 9600, true },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2StateSnapshot)

BOOST_DATA_TEST_CASE(
    saves_of_an_unchanged_patch_are_the_same_bytes, bdata::make(kSnapshotBetween), c)
{
    Instance instance;
    snapshotMoveParameters(instance);
    BOOST_REQUIRE(snapshotPlaysFinite(instance, 4800));
    if (c.chordAtFirst) {
        instance.send(kSnapshotChordOn);
        BOOST_REQUIRE(snapshotPlaysFinite(instance, 4800));
    }
    const std::string first = instance.chunk();
    BOOST_REQUIRE(!first.empty());
    if (!c.chordAtFirst)
        instance.send(kSnapshotChordOn);
    BOOST_REQUIRE(snapshotPlaysFinite(instance, c.framesBetween));
    if (c.releaseBeforeSecond) {
        instance.send(kSnapshotChordOff);
        BOOST_REQUIRE(snapshotPlaysFinite(instance, 4800));
    }
    const std::string second = instance.chunk();
    BOOST_TEST(first.size() == second.size());
    BOOST_TEST((first == second));
}

BOOST_AUTO_TEST_CASE(saves_while_another_thread_renders_a_chord_are_the_same_bytes)
{
    Instance instance;
    snapshotMoveParameters(instance);
    instance.send(kSnapshotChordOn);
    BOOST_REQUIRE(snapshotPlaysFinite(instance, 4800));
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<int32_t> blocks { 0 };
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        float* outputs[2] = { left.data(), right.data() };
        while (!stop.load()) {
            instance.effect()->processReplacing(instance.effect(), nullptr, outputs, 64);
            if (!ZarnTest::ThreadCases::soundOf(left, right).finite)
                finite = false;
            blocks.fetch_add(1);
        }
    });
    // Each save waits for a few blocks, so the render advances between them.
    std::vector<std::string> saves;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t from = blocks.load();
        while (blocks.load() < from + 8)
            std::this_thread::yield();
        saves.push_back(instance.chunk());
    }
    stop = true;
    audio.join();
    BOOST_TEST(finite.load());
    BOOST_REQUIRE(!saves.front().empty());
    for (size_t k = 1; k < saves.size(); ++k)
        BOOST_TEST((saves[k] == saves.front()), "save " << k << " differs from the first");
}

BOOST_AUTO_TEST_CASE(a_state_saved_during_a_chord_reads_back_as_the_same_patch)
{
    Instance source;
    snapshotMoveParameters(source);
    source.send(kSnapshotChordOn);
    BOOST_REQUIRE(snapshotPlaysFinite(source, 24000));
    const std::string saved = source.chunk();
    const std::vector<float> values = publishedValues(source);

    Instance fresh;
    BOOST_TEST(fresh.setChunk(saved) == 1);
    BOOST_TEST(publishedValues(fresh) == values, boost::test_tools::per_element());
    // The fresh instance saves the same state back, binary section included.
    const std::string back = fresh.chunk();
    BOOST_TEST((back == saved));
    ChunkData savedData(saved);
    ChunkData backData(back);
    BOOST_REQUIRE(savedData.valid());
    BOOST_TEST((backData.bytes("Slice") == std::string(4, '\0')));
    fresh.send(kSnapshotChordOn);
    BOOST_TEST(snapshotPlaysFinite(fresh, 9600));
}

BOOST_AUTO_TEST_CASE(a_load_gives_the_same_patch_after_playing_as_in_a_fresh_instance)
{
    Instance source;
    snapshotMoveParameters(source);
    const std::string state = source.chunk();
    const std::vector<float> values = publishedValues(source);

    Instance played;
    played.send(kSnapshotChordOn);
    BOOST_REQUIRE(snapshotPlaysFinite(played, 24000));
    BOOST_TEST(played.setChunk(state) == 1);
    Instance fresh;
    BOOST_TEST(fresh.setChunk(state) == 1);

    BOOST_TEST(publishedValues(played) == values, boost::test_tools::per_element());
    BOOST_TEST(publishedValues(fresh) == values, boost::test_tools::per_element());
    BOOST_TEST((played.chunk() == fresh.chunk()));
    // A state whose counter bytes are not zero (an older save) reads the same.
    ChunkData older(state);
    BOOST_REQUIRE(older.valid());
    older.setBytes("Slice", std::string("\x12\x34\x56\x78", 4));
    Instance third;
    BOOST_TEST(third.setChunk(older.chunk()) == 1);
    BOOST_TEST(publishedValues(third) == values, boost::test_tools::per_element());
    BOOST_TEST((third.chunk() == fresh.chunk()));
    third.send(kSnapshotChordOn);
    BOOST_TEST(snapshotPlaysFinite(third, 9600));
}

BOOST_AUTO_TEST_SUITE_END()
