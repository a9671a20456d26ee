// The record of the built-in self-test's NKS file case, written and read back here field by
// field (the case itself compares only the lengths of the two debug texts): the file's exact
// chunk sizes, and every property, list, slot and state byte as it was written.

#include "tests/nks/NksTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <sstream>

using namespace NksTest;

namespace NksSelfTestRecord {

const std::string kRecordState = "Sphinx of black quartz, judge my vow, please.";

/** The record as the self-test's file case fills it. */
NKS_Data makeSelfTestRecord()
{
    NKS_Data data;
    SoundInfoChunk& info = data.soundInfo();
    info.setStringProperty(&SoundInfoChunkProperty::AUTHOR, "QX");
    info.setStringProperty(&SoundInfoChunkProperty::NAME, "geiles preset");
    info.setStringProperty(&SoundInfoChunkProperty::COMMENT, "super duper knorke");
    info.setStringProperty(&SoundInfoChunkProperty::VENDOR, "ich h\u00f6chst selbst");
    info.setStringProperty(&SoundInfoChunkProperty::DEVICE_TYPE, "INST");
    info.setStringProperty(&SoundInfoChunkProperty::UUID, "1234abc");
    info.addBankChainEntry("bank1");
    info.addBankChainEntry("bank2");
    info.addTypeWithSubType("type1", "type2");
    info.addTypeWithSubType("type3", "type4");
    info.addMode("mode1");
    info.addMode("mode2");
    info.addMode("mode3");
    ControllerAssignmetChunk& pages = data.controllerAssignments();
    pages.addPage();
    pages.addPage();
    for (int32_t page = 0; page < 2; ++page)
        for (int32_t i = 1; i <= 8; ++i) {
            ParameterAssignmetChunk& slot = pages.getParameter(page, i - 1);
            slot.setIntProperty(&ParameterAssignmetChunkProperty::ID, i);
            slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "cutoff ");
            if (i == 1)
                slot.setStringProperty(&ParameterAssignmetChunkProperty::SECTION,
                    page == 0 ? "section a" : "section b");
            slot.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
            slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, true);
        }
    data.setPluginState(reinterpret_cast<const uint8_t*>(kRecordState.data()), kRecordState.size());
    return data;
}

/** One line per set property, in the key table's order (a read may set them in another). */
std::vector<std::string> sortedPropertyLines(const MsgPackChunk& chunk)
{
    std::vector<std::string> lines;
    for (const MsgPackProperty& property : chunk.getProperties())
        lines.push_back(property.toString());
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct RecordChunkCase {
    const char* id;
    size_t dataBytes;
};

std::ostream& operator<<(std::ostream& os, const RecordChunkCase& c)
{
    return os << c.id << " " << c.dataBytes;
}

const RecordChunkCase kRecordChunks[]
    = { { "NISI", 197 }, { "NICA", 608 }, { "PLID", 5 }, { "PCHK", 49 } };

} // namespace NksSelfTestRecord

using namespace NksSelfTestRecord;

BOOST_AUTO_TEST_SUITE(NksSelfTestRecordFile)

BOOST_AUTO_TEST_CASE(ChunksHoldTheirVersionAndPayloadSizes)
{
    NKS_Data written = makeSelfTestRecord();
    const std::string file = path("selftest-record.nksf");
    writeNew(written, file);
    const Bytes bytes = readBytes(file);
    // Header, then each chunk's id, length, data and RIFF's pad byte after odd data.
    BOOST_CHECK_EQUAL(bytes.size(), 906u);
    const std::vector<std::string> order = { "NISI", "NICA", "PLID", "PCHK" };
    BOOST_CHECK(chunkIds(bytes) == order);
    for (const RecordChunkCase& c : kRecordChunks) {
        BOOST_TEST_CONTEXT(c)
        {
            const Bytes data = chunkData(bytes, c.id);
            BOOST_CHECK_EQUAL(data.size(), c.dataBytes);
            BOOST_REQUIRE_GE(data.size(), 4u);
            BOOST_CHECK_EQUAL(readLe32(data, 0), 1u);
        }
    }
    // No plug-in identity was set: an empty map. The state goes as it is, with no terminator.
    BOOST_CHECK(chunkData(bytes, "PLID") == versioned({ 0x80 }));
    BOOST_CHECK(chunkData(bytes, "PCHK") == versioned(bytesOf(kRecordState)));
}

BOOST_AUTO_TEST_CASE(ReadBackFieldByField)
{
    NKS_Data written = makeSelfTestRecord();
    const std::string file = path("selftest-record-read.nksf");
    writeNew(written, file);

    // Read into a fresh record, as the case does: no identity preset.
    NKS_Data read;
    const Bytes bytes = readBytes(file);
    auto container = NKS_Container::fromBytes(bytes.data(), bytes.size());
    NKS_File nks(container->riff(), &read);
    nks.read();
    for (int32_t chunk = 0; chunk < NKS_File::kChunkCount; ++chunk)
        BOOST_CHECK_EQUAL(nks.getVersion(chunk), 1u);

    const SoundInfoChunk& a = written.soundInfo();
    const SoundInfoChunk& b = read.soundInfo();
    const SoundInfoChunkProperty* strings[]
        = { &SoundInfoChunkProperty::AUTHOR, &SoundInfoChunkProperty::NAME,
              &SoundInfoChunkProperty::COMMENT, &SoundInfoChunkProperty::VENDOR,
              &SoundInfoChunkProperty::DEVICE_TYPE, &SoundInfoChunkProperty::UUID };
    for (const SoundInfoChunkProperty* key : strings) {
        BOOST_TEST_CONTEXT(key->getName())
        {
            BOOST_REQUIRE(b.findProperty(key) != nullptr);
            BOOST_CHECK_EQUAL(b.getStringProperty(key), a.getStringProperty(key));
        }
    }
    BOOST_CHECK(b.findProperty(&SoundInfoChunkProperty::UUID_LOWERCASE) == nullptr);
    BOOST_CHECK_EQUAL(b.getProperties().size(), a.getProperties().size());
    BOOST_CHECK(b.getBankChain() == a.getBankChain());
    BOOST_CHECK(b.getTypes() == a.getTypes());
    BOOST_CHECK(b.getModes() == a.getModes());

    const auto& pagesA = written.controllerAssignments().getPages();
    const auto& pagesB = read.controllerAssignments().getPages();
    BOOST_REQUIRE_EQUAL(pagesB.size(), pagesA.size());
    for (size_t page = 0; page < pagesA.size(); ++page) {
        BOOST_REQUIRE_EQUAL(pagesB[page].size(), pagesA[page].size());
        for (size_t slot = 0; slot < pagesA[page].size(); ++slot)
            BOOST_TEST_CONTEXT("page " << page << " slot " << slot)
            {
                BOOST_CHECK(sortedPropertyLines(pagesB[page][slot])
                    == sortedPropertyLines(pagesA[page][slot]));
            }
    }
    // The section was set on the first slot of each page only.
    BOOST_CHECK_EQUAL(
        pagesB[0][0].getStringProperty(&ParameterAssignmetChunkProperty::SECTION), "section a");
    BOOST_CHECK_EQUAL(
        pagesB[1][0].getStringProperty(&ParameterAssignmetChunkProperty::SECTION), "section b");
    BOOST_CHECK(pagesB[0][1].findProperty(&ParameterAssignmetChunkProperty::SECTION) == nullptr);

    BOOST_CHECK(read.pluginInfo().getProperties().empty());
    BOOST_CHECK(read.getPluginState() == written.getPluginState());
    BOOST_CHECK(read.getPluginState() == bytesOf(kRecordState));
    // What the case compares: a read slot may list its properties in another order, which
    // moves lines of the debug text but keeps its length.
    BOOST_CHECK_EQUAL(read.toString().size(), written.toString().size());
}

BOOST_AUTO_TEST_SUITE_END()
