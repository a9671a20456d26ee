// The NKS chunk objects: typed access against the key tables, the page and bank-chain rules,
// validation when written and when read, and how maps of unexpected shape are read.

#include "tests/nks/NksTestSupport.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <msgpack.hpp>

namespace bdata = boost::unit_test::data;
using namespace NksTest;

namespace {

/** The library's own packer: these fixtures must not depend on the writer under test. */
template <typename Fill> Bytes encode(Fill&& fill)
{
    msgpack::sbuffer out;
    msgpack::packer<msgpack::sbuffer> packer(out);
    fill(packer);
    return packed(out);
}

using Packer = msgpack::packer<msgpack::sbuffer>;

void packRequiredInfo(Packer& p)
{
    p.pack("name");
    p.pack("N");
    p.pack("vendor");
    p.pack("k-vz");
    p.pack("deviceType");
    p.pack("INST");
    p.pack("bankchain");
    p.pack_array(1);
    p.pack("Zarn");
}

bool unpackInto(MsgPackChunk& chunk, const Bytes& bytes)
{
    return chunk.unpack(bytes.data(), bytes.size());
}

} // namespace

BOOST_AUTO_TEST_SUITE(NksChunks)

BOOST_AUTO_TEST_CASE(PagesAndSlotIndices)
{
    ControllerAssignmetChunk chunk;
    chunk.addPage();
    chunk.addPage();
    BOOST_CHECK_EQUAL(chunk.getPageCount(), 2);
    BOOST_CHECK_EQUAL(chunk.getPages()[1].size(), 8u);
    ParameterAssignmetChunk& last = chunk.getParameter(1, 7);
    BOOST_CHECK(&last == &chunk.getPages()[1][7]);
    BOOST_CHECK_EQUAL(messageOf([&] { chunk.getParameter(2, 0); }),
        "Error: index 2 out of bounds, only 2 pages exist");
    BOOST_CHECK_EQUAL(messageOf([&] { chunk.getParameter(-1, 0); }),
        "Error: index -1 out of bounds, only 2 pages exist");
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(messageOf([&] { chunk.getParameter(0, 8); }),
        "Error: index 8 out of bounds, only 8 params exist");
    BOOST_CHECK(log.contains("Too many param on page 0, param 8"));
    BOOST_CHECK_THROW(chunk.getParameter(0, -1), IndexOutOfBoundsException);
}

struct SectionCase {
    const char* label;
    std::vector<std::pair<int32_t, const char*>> sections; ///< (page * 8 + slot, section)
    bool passes;
};

std::ostream& operator<<(std::ostream& os, const SectionCase& c)
{
    return os << c.label;
}

const SectionCase kSections[] = {
    { "eight slots of one section",
        { { 0, "A" }, { 1, "A" }, { 2, "A" }, { 3, "A" }, { 4, "A" }, { 5, "A" }, { 6, "A" },
            { 7, "A" } },
        false },
    { "same section around a slot without one", { { 1, "A" }, { 3, "A" } }, false },
    { "last slot of a page and first of the next", { { 7, "A" }, { 8, "A" } }, true },
    { "alternating sections", { { 0, "A" }, { 1, "B" }, { 2, "A" } }, true },
    { "empty sections never repeat", { { 0, "" }, { 1, "" } }, true },
};

BOOST_DATA_TEST_CASE(AdjacentSectionRule, bdata::make(kSections), c)
{
    ControllerAssignmetChunk chunk;
    chunk.addPage();
    chunk.addPage();
    for (const auto& [slot, section] : c.sections)
        chunk.getParameter(slot / 8, slot % 8)
            .setStringProperty(&ParameterAssignmetChunkProperty::SECTION, section);
    msgpack::sbuffer out;
    if (c.passes) {
        BOOST_CHECK_NO_THROW(chunk.pack(out));
        // And the same pages read back.
        ControllerAssignmetChunk back;
        BOOST_CHECK(unpackInto(back, packed(out)));
    } else {
        BOOST_CHECK_THROW(chunk.pack(out), NotStandardConformException);
        BOOST_CHECK_EQUAL(out.size(), 0u);
    }
}

BOOST_AUTO_TEST_CASE(ReadingRefusesAdjacentSectionsToo)
{
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(1);
        p.pack("ni8");
        p.pack_array(1);
        p.pack_array(2);
        for (int k = 0; k < 2; ++k) {
            p.pack_map(2);
            p.pack("name");
            p.pack("Knob");
            p.pack("section");
            p.pack("Same");
        }
    });
    ControllerAssignmetChunk chunk;
    BOOST_CHECK_THROW(unpackInto(chunk, bytes), NotStandardConformException);
}

BOOST_AUTO_TEST_CASE(NoPagesIsRefused)
{
    ControllerAssignmetChunk chunk;
    msgpack::sbuffer out;
    BOOST_CHECK_EQUAL(messageOf([&] { chunk.pack(out); }), "no pages!");
    const Bytes empty = encode([](Packer& p) {
        p.pack_map(1);
        p.pack("ni8");
        p.pack_array(0);
    });
    BOOST_CHECK_EQUAL(messageOf([&] { unpackInto(chunk, empty); }), "no pages!");
}

BOOST_AUTO_TEST_CASE(PageSlotsReadAsUnassignedAndAtMostEight)
{
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(1);
        p.pack("ni8");
        p.pack_array(1);
        p.pack_array(10);
        p.pack_map(0); // no name: stays "unassigned"
        for (int k = 1; k < 10; ++k) {
            p.pack_map(2);
            p.pack("name");
            p.pack("K" + std::to_string(k));
            p.pack("id");
            p.pack(k);
        }
    });
    ControllerAssignmetChunk chunk;
    BOOST_REQUIRE(unpackInto(chunk, bytes));
    BOOST_REQUIRE_EQUAL(chunk.getPages()[0].size(), 8u);
    BOOST_CHECK_EQUAL(
        chunk.getParameter(0, 0).getStringProperty(&ParameterAssignmetChunkProperty::NAME),
        "unassigned");
    BOOST_CHECK_EQUAL(
        chunk.getParameter(0, 7).getStringProperty(&ParameterAssignmetChunkProperty::NAME), "K7");
    BOOST_CHECK_EQUAL(
        chunk.getParameter(0, 7).getIntProperty(&ParameterAssignmetChunkProperty::ID), 7);
}

BOOST_AUTO_TEST_CASE(TypesKeepTheFirstTwoStrings)
{
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(5);
        packRequiredInfo(p);
        p.pack("types");
        p.pack_array(3);
        p.pack(std::vector<std::string> { "Bass", "Analog Bass" });
        p.pack(std::vector<std::string> { "Synth Lead" });
        p.pack(std::vector<std::string> { "Synth Pad", "Airy Pad", "Dirty Pad" });
    });
    SoundInfoChunk info;
    BOOST_REQUIRE(unpackInto(info, bytes));
    const std::vector<std::vector<std::string>> expected
        = { { "Bass", "Analog Bass" }, { "Synth Lead" }, { "Synth Pad", "Airy Pad" } };
    BOOST_CHECK(info.getTypes() == expected);
}

BOOST_AUTO_TEST_CASE(BankChainLimits)
{
    // A file may hold four entries; the setters keep three.
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(4);
        p.pack("name");
        p.pack("N");
        p.pack("vendor");
        p.pack("k-vz");
        p.pack("deviceType");
        p.pack("INST");
        p.pack("bankchain");
        p.pack(std::vector<std::string> { "a", "b", "c", "d" });
    });
    SoundInfoChunk read;
    BOOST_REQUIRE(unpackInto(read, bytes));
    BOOST_CHECK_EQUAL(read.getBankChain().size(), 4u);

    SoundInfoChunk info;
    for (const char* entry : { "a", "b", "c", "d" })
        info.addBankChainEntry(entry);
    BOOST_CHECK(info.getBankChain() == (std::vector<std::string> { "a", "b", "c" }));
    info.setBankChainEntry("B", 1);
    BOOST_CHECK_EQUAL(info.getBankChain()[1], "B");
    BOOST_CHECK_EQUAL(messageOf([&] { info.setBankChainEntry("x", 3); }), "max index is 2");

    SoundInfoChunk empty;
    empty.setBankChainEntry("first", 2);
    BOOST_CHECK(empty.getBankChain() == std::vector<std::string> { "first" });
    empty.setBankChainEntry("second", -1);
    BOOST_CHECK(empty.getBankChain() == (std::vector<std::string> { "first", "second" }));
}

BOOST_AUTO_TEST_CASE(ValuesOfAnotherKindAreLeftUnset)
{
    // "name" an int, "comment" a bool, "vendor" nil: none of them is set, so "name" is missing.
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(5);
        p.pack("name");
        p.pack(5);
        p.pack("comment");
        p.pack(true);
        p.pack("vendor");
        p.pack_nil();
        p.pack("deviceType");
        p.pack("INST");
        p.pack("bankchain");
        p.pack(std::vector<std::string> { "Zarn" });
    });
    SoundInfoChunk info;
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(messageOf([&] { unpackInto(info, bytes); }),
        "Error! doValidateState missing required property \"name\"\n\n");
    BOOST_CHECK(info.findProperty(&SoundInfoChunkProperty::COMMENT) == nullptr);
    BOOST_CHECK(info.findProperty(&SoundInfoChunkProperty::VENDOR) == nullptr);
    BOOST_CHECK(log.contains("can't find property with matching type for name vendor"));
}

BOOST_AUTO_TEST_CASE(NestedMapStopsTheKeysAfterIt)
{
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(5);
        p.pack("author");
        p.pack_map(0);
        packRequiredInfo(p);
    });
    SoundInfoChunk info;
    ZarnTest::LogCapture log;
    BOOST_CHECK_THROW(unpackInto(info, bytes), ValueNotSetException);
    BOOST_CHECK(log.contains("Error! no subchunk defined for key author"));
    BOOST_CHECK(info.findProperty(&SoundInfoChunkProperty::NAME) == nullptr);
    BOOST_CHECK(info.getBankChain().empty());
}

BOOST_AUTO_TEST_CASE(UnknownKeysAreLoggedAndSkipped)
{
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(5);
        p.pack("Name"); // keys are case-sensitive
        p.pack("other");
        packRequiredInfo(p);
    });
    SoundInfoChunk info;
    ZarnTest::LogCapture log;
    BOOST_CHECK(unpackInto(info, bytes));
    BOOST_CHECK(log.contains("couldn't find definition for key \"Name\""));
    BOOST_CHECK_EQUAL(info.getStringProperty(&SoundInfoChunkProperty::NAME), "N");
}

BOOST_AUTO_TEST_CASE(BothUuidKeysAreKept)
{
    SoundInfoChunk info;
    info.setStringProperty(&SoundInfoChunkProperty::UUID, "upper");
    info.setStringProperty(&SoundInfoChunkProperty::UUID_LOWERCASE, "lower");
    BOOST_CHECK_EQUAL(info.getStringProperty(&SoundInfoChunkProperty::UUID), "upper");
    BOOST_CHECK_EQUAL(info.getStringProperty(&SoundInfoChunkProperty::UUID_LOWERCASE), "lower");
}

BOOST_AUTO_TEST_CASE(SetterErrorsAddNothing)
{
    SoundInfoChunk info;
    BOOST_CHECK_EQUAL(messageOf([&] { info.setIntProperty(&SoundInfoChunkProperty::NAME, 1); }),
        "Error: setIntValue \"name\" is not a int property ");
    BOOST_CHECK(info.getProperties().empty());
    PluginInfoChunk plugin;
    BOOST_CHECK_EQUAL(
        messageOf([&] { plugin.setStringProperty(&SoundInfoChunkProperty::NAME, "x"); }),
        "def key \"name\" not known");
    BOOST_CHECK_EQUAL(messageOf([&] { plugin.setIntProperty(nullptr, 1); }), "def = NULL");
    BOOST_CHECK(plugin.getProperties().empty());
    BOOST_CHECK_EQUAL(
        messageOf([&] { plugin.getIntProperty(&PluginInfoChunkProperty::VST_MAGIC); }),
        "Error! getIntProperty key \"VST.magic\" not set\n");
    BOOST_CHECK_THROW(
        info.getStringProperty(&SoundInfoChunkProperty::AUTHOR), ValueNotSetException);
    // A second value of a key replaces the first.
    plugin.setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, 1);
    plugin.setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, 2);
    BOOST_CHECK_EQUAL(plugin.getProperties().size(), 1u);
    BOOST_CHECK_EQUAL(plugin.getIntProperty(&PluginInfoChunkProperty::VST_MAGIC), 2);
}

BOOST_AUTO_TEST_CASE(MagicBeyondThirtyTwoBitsIsRefused)
{
    const Bytes bytes = encode([](Packer& p) {
        p.pack_map(1);
        p.pack("VST.magic");
        p.pack(uint32_t(4294967295u));
    });
    PluginInfoChunk chunk;
    BOOST_CHECK_THROW(unpackInto(chunk, bytes), msgpack::type_error);
}

BOOST_AUTO_TEST_CASE(AnyIntegerFormReads)
{
    // 0xd3: a 64-bit signed form the writer never uses.
    const Bytes bytes = { 0x81, 0xa9, 'V', 'S', 'T', '.', 'm', 'a', 'g', 'i', 'c', 0xd3, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xfe };
    PluginInfoChunk chunk;
    BOOST_CHECK(unpackInto(chunk, bytes));
    BOOST_CHECK_EQUAL(chunk.getIntProperty(&PluginInfoChunkProperty::VST_MAGIC), -2);
}

BOOST_AUTO_TEST_CASE(PluginIdWithoutMagicIsNotValid)
{
    PluginInfoChunk chunk;
    BOOST_CHECK(!unpackInto(chunk, Bytes { 0x80 }));
}

BOOST_AUTO_TEST_CASE(SoundInfoNeedsItsKeysAndBankChainToBeWritten)
{
    SoundInfoChunk info;
    info.setStringProperty(&SoundInfoChunkProperty::NAME, "N");
    info.setStringProperty(&SoundInfoChunkProperty::VENDOR, "k-vz");
    msgpack::sbuffer out;
    BOOST_CHECK_EQUAL(messageOf([&] { info.pack(out); }),
        "Error! doValidateState missing required property \"deviceType\"\n\n");
    info.setStringProperty(&SoundInfoChunkProperty::DEVICE_TYPE, "INST");
    BOOST_CHECK_EQUAL(
        messageOf([&] { info.pack(out); }), "bankChain has to have at least one entry\n");
    info.addBankChainEntry("");
    BOOST_CHECK_THROW(info.pack(out), ValueNotSetException);
    BOOST_CHECK_EQUAL(out.size(), 0u);
}

BOOST_AUTO_TEST_CASE(DebugTexts)
{
    const NKS_Data data = filledRecord();
    const std::string text = data.toString();
    BOOST_CHECK(text.find("bankChain: 0 Zarn\n") != std::string::npos);
    BOOST_CHECK(
        text.find("types: Synth Lead\ntypes: Dirty Lead\ntypes: Bass\n") != std::string::npos);
    BOOST_CHECK(text.find("modes: Synthetic\n") != std::string::npos);
    BOOST_CHECK(text.find("number of pages 2:\n") != std::string::npos);
    BOOST_CHECK(text.find("property: name=\"id\" value=12 type: int\n") != std::string::npos);
    BOOST_CHECK(text.find("property: name=\"vflag\" value=true type: bool\n") != std::string::npos);
    BOOST_CHECK(
        text.find("property: name=\"name\" value=\"Cutoff\" type: string\n") != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
