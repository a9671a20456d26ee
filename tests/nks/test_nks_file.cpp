// The NKS file container: the exact layout of a file written from scratch, reading chunks in any
// order beside unknown ones, version words kept through a read and a write, byte-identical
// rewrites, and what a failed read or write leaves behind.

#include "KT_Files/NKS/NKS_Reader.h"
#include "tests/nks/NksTestSupport.h"

#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_LogBudget.h"

#include <msgpack.hpp>

#include <RIFF.h>

#include <filesystem>
#include <sys/stat.h>

using namespace NksTest;

namespace {

Bytes infoPayload()
{
    SoundInfoChunk info;
    info.setStringProperty(&SoundInfoChunkProperty::NAME, "Bass 1");
    info.setStringProperty(&SoundInfoChunkProperty::VENDOR, "k-vz");
    info.setStringProperty(&SoundInfoChunkProperty::DEVICE_TYPE, "INST");
    info.addBankChainEntry("Zarn");
    msgpack::sbuffer out;
    info.pack(out);
    return packed(out);
}

Bytes pagesPayload()
{
    ControllerAssignmetChunk pages;
    pages.addPage();
    msgpack::sbuffer out;
    pages.pack(out);
    return packed(out);
}

Bytes idPayload(int32_t magic)
{
    PluginInfoChunk plugin;
    plugin.setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, magic);
    msgpack::sbuffer out;
    plugin.pack(out);
    return packed(out);
}

const Bytes kState = bytesOf("#pgm=Bass 1\nstate");

} // namespace

BOOST_AUTO_TEST_SUITE(NksFile)

BOOST_AUTO_TEST_CASE(WrittenFromScratchHoldsTheFourChunksInOrder)
{
    NKS_Data data = filledRecord();
    const std::string file = path("scratch.nksf");
    writeNew(data, file);
    const Bytes bytes = readBytes(file);
    BOOST_REQUIRE_GE(bytes.size(), 12u);
    BOOST_CHECK(Bytes(bytes.begin(), bytes.begin() + 4) == bytesOf("RIFF"));
    BOOST_CHECK_EQUAL(readLe32(bytes, 4), bytes.size() - 8);
    BOOST_CHECK(Bytes(bytes.begin() + 8, bytes.begin() + 12) == bytesOf("NIKS"));
    const std::vector<std::string> expected = { "NISI", "NICA", "PLID", "PCHK" };
    BOOST_CHECK(chunkIds(bytes) == expected);
    for (const std::string& id : expected) {
        const Bytes chunk = chunkData(bytes, id);
        BOOST_TEST_CONTEXT(id)
        {
            BOOST_REQUIRE_GE(chunk.size(), 4u);
            BOOST_CHECK(Bytes(chunk.begin(), chunk.begin() + 4) == (Bytes { 1, 0, 0, 0 }));
        }
    }
    // The payloads are the chunks' own bytes and the state as it is.
    msgpack::sbuffer info;
    data.soundInfo().pack(info);
    BOOST_CHECK(chunkData(bytes, "NISI") == versioned(packed(info)));
    BOOST_CHECK(chunkData(bytes, "PLID")
        == versioned(
            concat({ { 0x81, 0xa9 }, bytesOf("VST.magic"), { 0xce, 'Z', 'a', 'R', 'n' } })));
    BOOST_CHECK(chunkData(bytes, "PCHK") == versioned(bytesOf("#pgm=Init\nstate text")));
}

BOOST_AUTO_TEST_CASE(OddChunksArePaddedAndTheStateLengthCounts)
{
    // 45 bytes of state: a chunk length of 49, then one pad byte.
    NKS_Data data = filledRecord(std::string(45, 's'));
    const std::string file = path("odd.nksf");
    writeNew(data, file);
    const Bytes bytes = readBytes(file);
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
        const uint32_t length = readLe32(bytes, at + 4);
        BOOST_TEST_CONTEXT(id)
        {
            BOOST_CHECK_EQUAL(at % 2, 0u);
            if (length % 2 != 0) {
                BOOST_REQUIRE_LT(at + 8 + length, bytes.size());
                BOOST_CHECK_EQUAL(bytes[at + 8 + length], 0);
            }
            if (id == "PCHK")
                BOOST_CHECK_EQUAL(length, 49u);
        }
        at += 8 + length + (length % 2);
    }
    BOOST_CHECK_EQUAL(at, bytes.size());
}

BOOST_AUTO_TEST_CASE(ReadsAnyOrderAndSkipsUnknownChunks)
{
    const Bytes usual = riffFile("NIKS",
        { riffChunk("NISI", versioned(infoPayload())), riffChunk("NICA", versioned(pagesPayload())),
            riffChunk("PLID", versioned(idPayload(1234))), riffChunk("PCHK", versioned(kState)) });
    const Bytes reversed = riffFile("NIKS",
        { riffChunk("PCHK", versioned(kState)), riffChunk("junk", { 1, 2, 3 }),
            riffChunk("PLID", versioned(idPayload(1234))),
            riffChunk("LIST", concat({ bytesOf("INFO"), riffChunk("INAM", bytesOf("x")) })),
            riffChunk("NICA", versioned(pagesPayload())),
            riffChunk("NISI", versioned(infoPayload())) });
    const NKS_Data a = readRecord(usual);
    const NKS_Data b = readRecord(reversed);
    BOOST_CHECK_EQUAL(a.toString(), b.toString());
    BOOST_CHECK_EQUAL(b.soundInfo().getStringProperty(&SoundInfoChunkProperty::NAME), "Bass 1");
    BOOST_CHECK_EQUAL(b.pluginInfo().getIntProperty(&PluginInfoChunkProperty::VST_MAGIC), 1234);
    BOOST_CHECK(b.getPluginState() == kState);
    BOOST_CHECK_EQUAL(b.controllerAssignments().getPageCount(), 1);
}

BOOST_AUTO_TEST_CASE(TheFirstChunkOfAnIdCounts)
{
    const Bytes twice = riffFile("NIKS",
        { riffChunk("NISI", versioned(infoPayload())), riffChunk("NICA", versioned(pagesPayload())),
            riffChunk("PLID", versioned(idPayload(1))), riffChunk("PLID", versioned(idPayload(2))),
            riffChunk("PCHK", versioned(kState)) });
    BOOST_CHECK_EQUAL(
        readRecord(twice).pluginInfo().getIntProperty(&PluginInfoChunkProperty::VST_MAGIC), 1);
}

BOOST_AUTO_TEST_CASE(WriteReadWriteIsByteIdentical)
{
    NKS_Data data = filledRecord();
    const std::string first = path("first.nksf");
    writeNew(data, first);
    const Bytes written = readBytes(first);

    // Read into a fresh record and write it again from scratch.
    NKS_Data back = readRecord(written);
    // The same content (properties are listed in the order they were set, which reading changes).
    BOOST_CHECK_EQUAL(back.toString().size(), data.toString().size());
    const std::string second = path("second.nksf");
    writeNew(back, second);
    BOOST_CHECK(readBytes(second) == written);

    // And through the container it was read from.
    auto container = NKS_Container::open(first);
    NKS_Data again;
    NKS_File nks(container->riff(), &again);
    nks.read();
    const std::string third = path("third.nksf");
    nks.write(third);
    BOOST_CHECK(readBytes(third) == written);
    // A second write through the same container (which now stands for the third file).
    const std::string fourth = path("fourth.nksf");
    nks.write(fourth);
    BOOST_CHECK(readBytes(fourth) == written);
}

BOOST_AUTO_TEST_CASE(VersionWordsAndUnknownChunksAreKept)
{
    const Bytes odd = riffFile("NIKS",
        { riffChunk("NISI", versioned(infoPayload(), 7)), riffChunk("keep", { 9, 8, 7 }),
            riffChunk("NICA", versioned(pagesPayload(), 0x80000080u)),
            riffChunk("PLID", versioned(idPayload(5))), riffChunk("PCHK", versioned(kState, 2)) });
    const std::string file = path("versions.nksf");
    writeBytes(file, odd);
    auto container = NKS_Container::open(file);
    NKS_Data data;
    NKS_File nks(container->riff(), &data);
    nks.read();
    BOOST_CHECK_EQUAL(nks.getVersion(NKS_File::kNisi), 7u);
    BOOST_CHECK_EQUAL(nks.getVersion(NKS_File::kNica), 0x80000080u);
    BOOST_CHECK_EQUAL(nks.getVersion(NKS_File::kPlid), 1u);
    BOOST_CHECK_EQUAL(nks.getVersion(NKS_File::kPchk), 2u);
    const std::string out = path("versions-out.nksf");
    nks.write(out);
    const Bytes bytes = readBytes(out);
    BOOST_CHECK(bytes == odd);
    const Bytes pages = chunkData(bytes, "NICA");
    BOOST_REQUIRE_GT(pages.size(), 4u);
    BOOST_CHECK(Bytes(pages.begin(), pages.begin() + 4) == (Bytes { 0x80, 0, 0, 0x80 }));
}

BOOST_AUTO_TEST_CASE(AddMissingChunksAddsOnlyWhatIsMissing)
{
    auto container = NKS_Container::createNew();
    RIFF::File* riff = container->riff();
    riff->AddSubChunk(
        uint32_t('N') | uint32_t('I') << 8 | uint32_t('C') << 16 | uint32_t('A') << 24, 1);
    riff->AddSubChunk(
        uint32_t('P') | uint32_t('C') << 8 | uint32_t('H') << 16 | uint32_t('K') << 24, 1);
    NKS_File::addMissingChunks(riff);
    std::vector<std::string> ids;
    for (RIFF::Chunk* chunk = riff->GetFirstSubChunk(); chunk != nullptr;
         chunk = riff->GetNextSubChunk())
        ids.push_back(chunk->GetChunkIDString());
    BOOST_CHECK(ids == (std::vector<std::string> { "NICA", "PCHK", "NISI", "PLID" }));
}

BOOST_AUTO_TEST_CASE(MissingChunkFailsAfterTheOnesBeforeIt)
{
    const Bytes noPlid = riffFile("NIKS",
        { riffChunk("NISI", versioned(infoPayload())), riffChunk("NICA", versioned(pagesPayload())),
            riffChunk("PCHK", versioned(kState)) });
    auto container = NKS_Container::fromBytes(noPlid.data(), noPlid.size());
    NKS_Data data;
    NKS_File nks(container->riff(), &data);
    BOOST_CHECK_EQUAL(messageOf([&] { nks.read(); }), "Broken NKS file (missing PLID chunk)");
    BOOST_CHECK_EQUAL(data.soundInfo().getStringProperty(&SoundInfoChunkProperty::NAME), "Bass 1");
    BOOST_CHECK_EQUAL(data.controllerAssignments().getPageCount(), 1);
    BOOST_CHECK(data.getPluginState().empty());
}

BOOST_AUTO_TEST_CASE(FailedWriteLeavesTheOldFile)
{
    const std::string file = path("keep.nksf");
    NKS_Data good = filledRecord();
    writeNew(good, file);
    const Bytes before = readBytes(file);
    // No pages: packing refuses before the container is saved.
    NKS_Data noPages = filledRecord();
    noPages.controllerAssignments() = ControllerAssignmetChunk();
    BOOST_CHECK_EQUAL(messageOf([&] { writeNew(noPages, file); }), "no pages!");
    BOOST_CHECK(readBytes(file) == before);
    // A folder that does not exist: no temporary file can be made.
    BOOST_CHECK_THROW(writeNew(good, path("no-such-folder/x.nksf")), FileException);
    // A folder in the target's place: the rename fails, the folder stays.
    const std::string folder = path("a-folder.nksf");
    BOOST_REQUIRE_EQUAL(::mkdir(folder.c_str(), 0700), 0);
    BOOST_CHECK_THROW(writeNew(good, folder), FileException);
    struct stat status { };
    BOOST_CHECK(::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
    // No temporary file is left beside the targets.
    for (const auto& entry : std::filesystem::directory_iterator(ZarnTest::home()))
        BOOST_CHECK_MESSAGE(entry.path().filename().string().find(".nksf.") == std::string::npos,
            entry.path().string());
}

BOOST_AUTO_TEST_CASE(ReaderHandsOverOnlyAWholeRecord)
{
    const std::string file = path("reader.nksf");
    NKS_Data written = filledRecord();
    writeNew(written, file);
    NKS_Data data;
    BOOST_REQUIRE(NKS_Reader::readFile(file, 99, data));
    BOOST_CHECK_EQUAL(
        data.pluginInfo().getIntProperty(&PluginInfoChunkProperty::VST_MAGIC), kZarnMagic);
    BOOST_CHECK_EQUAL(data.soundInfo().getStringProperty(&SoundInfoChunkProperty::NAME), "Init");

    // A file without its PLID chunk: the magic preset by the reader stays; a damaged file leaves
    // the caller's record as it was and says why.
    const Bytes noMagic = riffFile("NIKS",
        { riffChunk("NISI", versioned(infoPayload())), riffChunk("NICA", versioned(pagesPayload())),
            riffChunk("PLID", versioned({ 0x80 })), riffChunk("PCHK", versioned(kState)) });
    NKS_Data other;
    BOOST_REQUIRE(NKS_Reader::readBytes(noMagic.data(), noMagic.size(), 99, other, "memory"));
    BOOST_CHECK_EQUAL(other.pluginInfo().getIntProperty(&PluginInfoChunkProperty::VST_MAGIC), 99);

    const Bytes broken(noMagic.begin(), noMagic.end() - 3);
    ZarnTest::LogCapture log;
    BOOST_CHECK(!NKS_Reader::readBytes(broken.data(), broken.size(), 99, data, "cut.nksf"));
    BOOST_CHECK(
        log.contains("ERROR: can't read NKS file 'cut.nksf': Broken NKS file (the container"));
    BOOST_CHECK_EQUAL(data.soundInfo().getStringProperty(&SoundInfoChunkProperty::NAME), "Init");
    BOOST_CHECK(!NKS_Reader::readFile(path("none.nksf"), 99, data));
    BOOST_CHECK(log.contains("ERROR: can't read NKS file '" + path("none.nksf") + "': Can't open"));
}

BOOST_AUTO_TEST_CASE(ReaderLogsWithinItsBudget)
{
    // A sound information of two thousand unknown keys: a few lines of them, then one summary.
    msgpack::sbuffer out;
    msgpack::packer<msgpack::sbuffer> packer(out);
    packer.pack_map(2000);
    for (int k = 0; k < 2000; ++k) {
        packer.pack("unknown" + std::to_string(k));
        packer.pack(k);
    }
    const Bytes file = riffFile("NIKS", { riffChunk("NISI", versioned(packed(out))) });
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    NKS_Data data;
    BOOST_CHECK(!NKS_Reader::readBytes(file.data(), file.size(), 1, data, "keys.nksf"));
    const size_t lines = ZarnTest::countOf(log.text(), "couldn't find definition");
    BOOST_CHECK_GT(lines, 0u);
    BOOST_CHECK_LE(lines, size_t(KT_LogBudget::kCallsPerFormat));
    BOOST_CHECK(log.contains("NKS file: further log lines"));
    BOOST_CHECK(log.contains("ERROR: can't read NKS file 'keys.nksf'"));
}

BOOST_AUTO_TEST_CASE(ProgramLineFitsItsBuffer)
{
    BOOST_CHECK_EQUAL(NKS_Data::programLine("Init"), "#pgm=Init");
    const std::string fits(58, 'a');
    BOOST_CHECK_EQUAL(NKS_Data::programLine(fits), "#pgm=" + fits);
    BOOST_CHECK_EQUAL(NKS_Data::programLine(fits + "b"), "#pgm=" + fits);
    // A two-byte character across the limit is left out whole.
    const std::string umlaut = std::string(57, 'a') + "\xc3\xa4";
    BOOST_CHECK_EQUAL(NKS_Data::programLine(umlaut), "#pgm=" + std::string(57, 'a'));
    // Line breaks would end the line early.
    BOOST_CHECK_EQUAL(NKS_Data::programLine("a\nb\rc"), "#pgm=a b c");
    BOOST_CHECK_LE(
        NKS_Data::programLine(std::string(1000, 'x')).size() + 1, NKS_Data::kProgramLineRoom);
    const std::string block = "state";
    const std::vector<uint8_t> state = NKS_Data::makeProgramState(
        "Lead", reinterpret_cast<const uint8_t*>(block.data()), block.size());
    BOOST_CHECK(state == bytesOf("#pgm=Lead\nstate"));
}

BOOST_AUTO_TEST_SUITE_END()
