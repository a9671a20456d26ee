// The byte forms the NKS chunks are written in: integers in their smallest form, strings with the
// two-byte length from 32 bytes on, container headers, and whole small chunks byte for byte.

#include "KT_Files/NKS/NKS_MsgPackWriter.h"
#include "tests/nks/NksTestSupport.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>

namespace bdata = boost::unit_test::data;
using namespace NksTest;

namespace {

struct IntCase {
    int32_t value;
    Bytes bytes;
};

std::ostream& operator<<(std::ostream& os, const IntCase& c)
{
    return os << c.value;
}

const IntCase kInts[] = {
    { 0, { 0x00 } },
    { 127, { 0x7f } },
    { 128, { 0xcc, 0x80 } },
    { 255, { 0xcc, 0xff } },
    { 256, { 0xcd, 0x01, 0x00 } },
    { 65535, { 0xcd, 0xff, 0xff } },
    { 65536, { 0xce, 0x00, 0x01, 0x00, 0x00 } },
    { 2147483647, { 0xce, 0x7f, 0xff, 0xff, 0xff } },
    { -1, { 0xff } },
    { -32, { 0xe0 } },
    { -33, { 0xd0, 0xdf } },
    { -128, { 0xd0, 0x80 } },
    { -129, { 0xd1, 0xff, 0x7f } },
    { -32768, { 0xd1, 0x80, 0x00 } },
    { -32769, { 0xd2, 0xff, 0xff, 0x7f, 0xff } },
    { -2147483647 - 1, { 0xd2, 0x80, 0x00, 0x00, 0x00 } },
};

struct HeaderCase {
    uint32_t length;
    Bytes header;
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c)
{
    return os << c.length;
}

// String lengths: never the one-byte length form 0xd9.
const HeaderCase kStrings[] = {
    { 0, { 0xa0 } },
    { 31, { 0xbf } },
    { 32, { 0xda, 0x00, 0x20 } },
    { 255, { 0xda, 0x00, 0xff } },
    { 256, { 0xda, 0x01, 0x00 } },
    { 65535, { 0xda, 0xff, 0xff } },
    { 65536, { 0xdb, 0x00, 0x01, 0x00, 0x00 } },
};

const HeaderCase kMaps[] = {
    { 0, { 0x80 } },
    { 15, { 0x8f } },
    { 16, { 0xde, 0x00, 0x10 } },
    { 65535, { 0xde, 0xff, 0xff } },
    { 65536, { 0xdf, 0x00, 0x01, 0x00, 0x00 } },
};

const HeaderCase kArrays[] = {
    { 0, { 0x90 } },
    { 15, { 0x9f } },
    { 16, { 0xdc, 0x00, 0x10 } },
    { 65536, { 0xdd, 0x00, 0x01, 0x00, 0x00 } },
};

Bytes intBytes(int32_t value)
{
    msgpack::sbuffer out;
    NKS_MsgPack::packInt(out, value);
    return packed(out);
}

} // namespace

BOOST_AUTO_TEST_SUITE(NksMsgPackForms)

BOOST_DATA_TEST_CASE(IntegersTakeTheirSmallestForm, bdata::make(kInts), c)
{
    BOOST_TEST(intBytes(c.value) == c.bytes, boost::test_tools::per_element());
}

// The forms as a slot's "id" writes them: the key, then the same bytes.
BOOST_DATA_TEST_CASE(ChunkIntegersUseTheSameForms, bdata::make(kInts), c)
{
    ParameterAssignmetChunk slot;
    slot.setIntProperty(&ParameterAssignmetChunkProperty::ID, c.value);
    msgpack::sbuffer out;
    slot.pack(out);
    const Bytes expected = concat({ { 0x81, 0xa2, 'i', 'd' }, c.bytes });
    BOOST_TEST(packed(out) == expected, boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(StringHeaders, bdata::make(kStrings), c)
{
    msgpack::sbuffer out;
    const std::string text(c.length, 'x');
    NKS_MsgPack::packString(out, text);
    const Bytes bytes = packed(out);
    BOOST_REQUIRE_EQUAL(bytes.size(), c.header.size() + c.length);
    BOOST_TEST(Bytes(bytes.begin(), bytes.begin() + long(c.header.size())) == c.header,
        boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(MapHeaders, bdata::make(kMaps), c)
{
    msgpack::sbuffer out;
    NKS_MsgPack::packMapHeader(out, c.length);
    BOOST_TEST(packed(out) == c.header, boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(ArrayHeaders, bdata::make(kArrays), c)
{
    msgpack::sbuffer out;
    NKS_MsgPack::packArrayHeader(out, c.length);
    BOOST_TEST(packed(out) == c.header, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(BoolsAndFloats)
{
    msgpack::sbuffer out;
    NKS_MsgPack::packBool(out, true);
    NKS_MsgPack::packBool(out, false);
    NKS_MsgPack::packFloat(out, 1.5f);
    const Bytes expected = { 0xc3, 0xc2, 0xca, 0x3f, 0xc0, 0x00, 0x00 };
    BOOST_TEST(packed(out) == expected, boost::test_tools::per_element());
}

struct PluginIdCase {
    const char* label;
    int32_t magic;
    Bytes value;
};

std::ostream& operator<<(std::ostream& os, const PluginIdCase& c)
{
    return os << c.label;
}

const PluginIdCase kPluginIds[] = {
    { "one million", 1000000, { 0xce, 0x00, 0x0f, 0x42, 0x40 } },
    { "the product's code ZaRn", kZarnMagic, { 0xce, 'Z', 'a', 'R', 'n' } },
};

BOOST_DATA_TEST_CASE(PluginIdChunk, bdata::make(kPluginIds), c)
{
    PluginInfoChunk chunk;
    chunk.setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, c.magic);
    msgpack::sbuffer out;
    chunk.pack(out);
    const Bytes expected = concat({ { 0x81, 0xa9 }, bytesOf("VST.magic"), c.value });
    BOOST_TEST(packed(out) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(UnsetPluginIdChunkIsAnEmptyMap)
{
    PluginInfoChunk chunk;
    msgpack::sbuffer out;
    chunk.pack(out);
    BOOST_TEST(packed(out) == Bytes { 0x80 }, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(UnassignedSlot)
{
    ControllerAssignmetChunk chunk;
    chunk.addPage();
    msgpack::sbuffer out;
    chunk.getParameter(0, 5).pack(out);
    const Bytes expected
        = concat({ { 0x81, 0xa4 }, bytesOf("name"), { 0xaa }, bytesOf("unassigned") });
    BOOST_TEST(packed(out) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(SlotKeysInTableOrder)
{
    // Set in another order; written as id, name, section, autoname, vflag.
    ParameterAssignmetChunk slot;
    slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, false);
    slot.setStringProperty(&ParameterAssignmetChunkProperty::SECTION, "Env");
    slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "Atk");
    slot.setIntProperty(&ParameterAssignmetChunkProperty::ID, 7);
    msgpack::sbuffer out;
    slot.pack(out);
    const Bytes expected = concat({ { 0x84, 0xa2 }, bytesOf("id"), { 0x07, 0xa4 }, bytesOf("name"),
        { 0xa3 }, bytesOf("Atk"), { 0xa7 }, bytesOf("section"), { 0xa3 }, bytesOf("Env"), { 0xa5 },
        bytesOf("vflag"), { 0xc2 } });
    BOOST_TEST(packed(out) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(SoundInfoMapCountsItsListsAndKeepsTableOrder)
{
    SoundInfoChunk info;
    info.setStringProperty(&SoundInfoChunkProperty::UUID_LOWERCASE, "b");
    info.setStringProperty(&SoundInfoChunkProperty::VENDOR, "k-vz");
    info.setStringProperty(&SoundInfoChunkProperty::NAME, "N");
    info.setStringProperty(&SoundInfoChunkProperty::UUID, "a");
    info.setStringProperty(&SoundInfoChunkProperty::DEVICE_TYPE, "INST");
    info.addBankChainEntry("Zarn");
    info.addTypeWithSubType("Bass", "Sub Bass");
    msgpack::sbuffer out;
    info.pack(out);
    // Five properties and two lists (no modes): name, vendor, deviceType, UUID, uuid first.
    const Bytes expected = concat({ { 0x87, 0xa4 }, bytesOf("name"), { 0xa1, 'N', 0xa6 },
        bytesOf("vendor"), { 0xa4 }, bytesOf("k-vz"), { 0xaa }, bytesOf("deviceType"), { 0xa4 },
        bytesOf("INST"), { 0xa4 }, bytesOf("UUID"), { 0xa1, 'a', 0xa4 }, bytesOf("uuid"),
        { 0xa1, 'b', 0xa9 }, bytesOf("bankchain"), { 0x91, 0xa4 }, bytesOf("Zarn"), { 0xa5 },
        bytesOf("types"), { 0x91, 0x92, 0xa4 }, bytesOf("Bass"), { 0xa8 }, bytesOf("Sub Bass") });
    BOOST_TEST(packed(out) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()
