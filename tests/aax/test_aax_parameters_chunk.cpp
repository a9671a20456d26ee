// The AAX effect's chunk: its header, a byte-identical round trip through a fresh instance,
// chunks whose header does not hold refused with the state kept, the chunk index, project-load
// detection and the change comparison.

#include "tests/aax/AaxFakeHost.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace KT_Aax;
using AaxFakeHost::Instance;

namespace {

int32_t aaxChunkField(const std::vector<uint8_t>& chunk, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, chunk.data() + offset, sizeof value);
    return value;
}

void aaxChunkSetField(std::vector<uint8_t>& chunk, size_t offset, int32_t value)
{
    std::memcpy(chunk.data() + offset, &value, sizeof value);
}

/** A state away from the initial patch: two published parameters moved by the host. */
std::vector<uint8_t> aaxChunkChangedChunk()
{
    Instance instance;
    instance.effect().setCreationTime(-1000);
    BOOST_REQUIRE(instance.effect().UpdateParameterNormalizedValue("0", 0.3) == kSuccess);
    BOOST_REQUIRE(instance.effect().UpdateParameterNormalizedValue("1a", 0.8) == kSuccess);
    return instance.chunk();
}

std::string aaxChunkStateText(Instance& instance)
{
    int32_t size = 0;
    const char* text = instance.audioMan().getStateInfo(&size, true, nullptr);
    BOOST_REQUIRE(text != nullptr);
    return std::string(text, size_t(size));
}

/** A chunk whose header does not hold, made from a good one. */
struct AaxChunkBadCase {
    const char* what;
    std::vector<uint8_t> (*make)(std::vector<uint8_t> good);
};
std::ostream& operator<<(std::ostream& os, const AaxChunkBadCase& c)
{
    return os << c.what;
}
const AaxChunkBadCase kAaxChunkBadCases[] = {
    { "a size field past the chunk",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 0, int32_t(c.size() - kChunkHeaderBytes + 1));
            return c;
        } },
    { "a huge size field",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 0, 0x7fffffff);
            return c;
        } },
    { "a negative size field",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 0, -56);
            return c;
        } },
    { "a size field of 0",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 0, 0);
            return c;
        } },
    { "the header only, cut short",
        [](std::vector<uint8_t> c) {
            c.resize(kChunkHeaderBytes - 1);
            return c;
        } },
    { "nothing", [](std::vector<uint8_t>) { return std::vector<uint8_t>(); } },
    { "the data cut short",
        [](std::vector<uint8_t> c) {
            c.resize(c.size() - 10);
            return c;
        } },
    { "another chunk ID in the header",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 20, int32_t(fourCharacters('k', '-', 'v', 'Z')));
            return c;
        } },
    { "version 2",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 4, 2);
            return c;
        } },
    { "version 0",
        [](std::vector<uint8_t> c) {
            aaxChunkSetField(c, 4, 0);
            return c;
        } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(AaxChunk)

BOOST_AUTO_TEST_CASE(the_header_names_the_state)
{
    Instance instance;
    const std::string text = aaxChunkStateText(instance);
    const std::vector<uint8_t> chunk = instance.chunk();
    const int32_t size = aaxChunkField(chunk, 0);
    BOOST_TEST(size == int32_t(chunk.size() - kChunkHeaderBytes));
    BOOST_TEST(size == int32_t(text.size()));
    BOOST_TEST(aaxChunkField(chunk, 4) == 1);
    BOOST_TEST(uint32_t(aaxChunkField(chunk, 8)) == fourCharacters('Q', 'V', 'f', 'X'));
    BOOST_TEST(uint32_t(aaxChunkField(chunk, 12)) == fourCharacters('Z', 'a', 'R', 'n'));
    BOOST_TEST(uint32_t(aaxChunkField(chunk, 16)) == fourCharacters('Z', 'a', 'R', 'n'));
    BOOST_TEST(uint32_t(aaxChunkField(chunk, 20)) == fourCharacters('k', '-', 'v', 'z'));
    // The state text, without the "#pgm=" line other formats put first.
    BOOST_TEST(std::string(chunk.begin() + kChunkHeaderBytes, chunk.end()) == text);
    BOOST_TEST(text.rfind("#pgm=", 0) == std::string::npos);
}

BOOST_AUTO_TEST_CASE(get_chunk_writes_nothing_past_the_hosts_room)
{
    Instance instance;
    uint32_t size = 0;
    BOOST_REQUIRE(instance.effect().GetChunkSize(KT_AaxCustomData::kChunkId, &size) == kSuccess);
    BOOST_REQUIRE_GT(size, 0u);
    // One byte short of header and state: refused, not a byte written.
    std::vector<uint8_t> room(kChunkHeaderBytes + size + 64, 0xab);
    BOOST_TEST(instance.effect().GetChunk(
                   KT_AaxCustomData::kChunkId, room.data(), kChunkHeaderBytes + size - 1)
        != kSuccess);
    BOOST_TEST(std::count(room.begin(), room.end(), 0xab) == std::ptrdiff_t(room.size()));
    // Room for one more byte: the text ends with a zero, nothing written behind it.
    BOOST_REQUIRE(instance.effect().GetChunkSize(KT_AaxCustomData::kChunkId, &size) == kSuccess);
    BOOST_TEST(instance.effect().GetChunk(
                   KT_AaxCustomData::kChunkId, room.data(), kChunkHeaderBytes + size + 1)
        == kSuccess);
    BOOST_TEST(room[kChunkHeaderBytes + size] == 0);
    BOOST_TEST(room[kChunkHeaderBytes + size + 1] == 0xab);
    // The name field is the host's.
    BOOST_TEST(room[24] == 0xab);
    BOOST_TEST(room[55] == 0xab);
}

BOOST_AUTO_TEST_CASE(a_chunk_round_trips_byte_for_byte)
{
    const std::vector<uint8_t> saved = aaxChunkChangedChunk();
    Instance fresh;
    fresh.effect().setCreationTime(-1000);
    const std::vector<uint8_t> initial = fresh.chunk();
    BOOST_REQUIRE(initial != saved);
    BOOST_REQUIRE(fresh.setChunk(saved) == kSuccess);
    BOOST_TEST(fresh.chunk() == saved);
    // The host parameters follow the restored state.
    BOOST_TEST(fresh.normalized(0) == 0.3, boost::test_tools::tolerance(1e-3));
    BOOST_TEST(fresh.normalized(26) == 0.8, boost::test_tools::tolerance(1e-3));
}

BOOST_DATA_TEST_CASE(a_chunk_that_does_not_hold_changes_nothing, bdata::make(kAaxChunkBadCases), c)
{
    const std::vector<uint8_t> good = aaxChunkChangedChunk();
    Instance instance;
    instance.effect().setCreationTime(-1000);
    const std::string before = aaxChunkStateText(instance);
    const double hostBefore = instance.normalized(0);
    ZarnTest::LogCapture log;
    const std::vector<uint8_t> bad = c.make(good);
    BOOST_TEST(instance.effect().SetChunk(KT_AaxCustomData::kChunkId,
                   bad.empty() ? nullptr : bad.data(), uint32_t(bad.size()))
        == KT_AaxCustomData::kChunkErrorInvalid);
    BOOST_TEST(log.contains("SetChunk: "));
    BOOST_TEST(aaxChunkStateText(instance) == before);
    BOOST_TEST(instance.normalized(0) == hostBefore);
    BOOST_TEST(!instance.audioMan().getPluginInfo()->mProjectState);
}

BOOST_AUTO_TEST_CASE(other_chunk_ids_are_ignored)
{
    const std::vector<uint8_t> good = aaxChunkChangedChunk();
    Instance instance;
    const std::string before = aaxChunkStateText(instance);
    const TypeId other = fourCharacters('k', '-', 'v', 'Z');
    BOOST_TEST(instance.effect().SetChunk(other, good.data(), uint32_t(good.size())) == kSuccess);
    BOOST_TEST(aaxChunkStateText(instance) == before);
    std::vector<uint8_t> room(good.size(), 0xab);
    BOOST_TEST(instance.effect().GetChunk(other, room.data(), uint32_t(room.size())) == kSuccess);
    BOOST_TEST(std::count(room.begin(), room.end(), 0xab) == std::ptrdiff_t(room.size()));
    bool equal = false;
    BOOST_TEST(
        instance.effect().CompareActiveChunk(other, good.data(), uint32_t(good.size()), &equal)
        == kSuccess);
    BOOST_TEST(!equal);
}

BOOST_AUTO_TEST_CASE(only_index_zero_names_a_chunk)
{
    Instance instance;
    TypeId id = 0;
    BOOST_TEST(instance.effect().GetChunkIDFromIndex(0, &id) == kSuccess);
    BOOST_TEST(id == fourCharacters('k', '-', 'v', 'z'));
    for (const int32_t index : { 1, 2, -1 }) {
        id = 7;
        BOOST_TEST(instance.effect().GetChunkIDFromIndex(index, &id) == -20006);
        BOOST_TEST(id == 7u);
    }
}

BOOST_AUTO_TEST_CASE(a_chunk_right_after_init_is_a_project_load)
{
    const std::vector<uint8_t> saved = aaxChunkChangedChunk();
    {
        Instance opening;
        ZarnTest::LogCapture log;
        BOOST_REQUIRE(opening.setChunk(saved) == kSuccess);
        BOOST_TEST(log.contains("IN SONG!"));
        BOOST_TEST(opening.audioMan().getPluginInfo()->mProjectState);
    }
    {
        Instance later;
        later.effect().setCreationTime(later.effect().creationTime() - 2);
        ZarnTest::LogCapture log;
        BOOST_REQUIRE(later.setChunk(saved) == kSuccess);
        BOOST_TEST(!log.contains("IN SONG!"));
        BOOST_TEST(!later.audioMan().getPluginInfo()->mProjectState);
    }
}

BOOST_AUTO_TEST_CASE(a_host_edit_differs_from_the_chunk_until_the_next_one)
{
    Instance instance;
    instance.effect().setCreationTime(-1000);
    const std::vector<uint8_t> chunk = instance.chunk();
    const auto equal = [&] {
        bool same = false;
        BOOST_REQUIRE(instance.effect().CompareActiveChunk(
                          KT_AaxCustomData::kChunkId, chunk.data(), uint32_t(chunk.size()), &same)
            == kSuccess);
        return same;
    };
    BOOST_TEST(equal());
    BOOST_REQUIRE(instance.effect().UpdateParameterNormalizedValue("3", 0.9) == kSuccess);
    BOOST_TEST(!equal());
    BOOST_REQUIRE(instance.effect().UpdateParameterNormalizedValue("3", 0.1) == kSuccess);
    BOOST_TEST(!equal());
    // A refused chunk does not count as one.
    std::vector<uint8_t> bad = chunk;
    aaxChunkSetField(bad, 4, 9);
    BOOST_REQUIRE(instance.setChunk(bad) != kSuccess);
    BOOST_TEST(!equal());
    BOOST_REQUIRE(instance.setChunk(chunk) == kSuccess);
    BOOST_TEST(equal());
}

BOOST_AUTO_TEST_SUITE_END()
