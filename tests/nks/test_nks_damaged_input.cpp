// Damaged NKS files: every length and count is checked against the bytes that remain, nesting
// is limited, and each fault is refused with a clear error before anything large is allocated.

#include "KT_Files/NKS/NKS_MsgPackBounds.h"
#include "KT_Files/NKS/NKS_RiffCheck.h"
#include "tests/nks/NksTestSupport.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace bdata = boost::unit_test::data;
using namespace NksTest;

namespace {

struct PayloadCase {
    const char* label;
    Bytes bytes;
    const char* fragment; ///< part of the error message
};

std::ostream& operator<<(std::ostream& os, const PayloadCase& c)
{
    return os << c.label;
}

Bytes nestedArrays(int32_t depth)
{
    Bytes bytes(size_t(depth), 0x91);
    bytes.push_back(0x00);
    return bytes;
}

const PayloadCase kPayloads[] = {
    { "empty", {}, "ends at byte 0" },
    { "map claiming four billion entries", { 0xdf, 0xff, 0xff, 0xff, 0xff, 0xa1, 'x' },
        "claims 8589934590 values" },
    { "array claiming four billion elements",
        { 0x81, 0xa3, 'n', 'i', '8', 0xdd, 0xff, 0xff, 0xff, 0xff, 0x90 },
        "claims 4294967295 values" },
    { "array claiming more elements than bytes remain", { 0x81, 0xa1, 'x', 0x93, 0x01, 0x02 },
        "claims 3 values, only 2 bytes remain" },
    { "string longer than the chunk", { 0x81, 0xdb, 0x7f, 0xff, 0xff, 0xff, 'a' },
        "claims 2147483647 bytes, only 1 remain" },
    { "string header cut short", { 0x81, 0xda, 0x00 }, "cut short" },
    { "binary longer than the chunk", { 0x81, 0xa1, 'x', 0xc6, 0x00, 0x10, 0x00, 0x00, 0x00 },
        "claims 1048576 bytes" },
    { "extension longer than the chunk", { 0x81, 0xa1, 'x', 0xc9, 0x01, 0x00, 0x00, 0x00, 0x05 },
        "claims 16777217 bytes" },
    { "map ends inside its entries", { 0x82, 0xa1, 'x', 0x01 }, "claims 4 values" },
    { "unused marker byte", { 0x81, 0xa1, 'x', 0xc1 }, "byte 0xc1" },
    { "arrays nested absurdly deep", nestedArrays(100000), "nest deeper than 16" },
};

Bytes riffWithNisi(const Bytes& payload)
{
    return riffFile("NIKS",
        { riffChunk("NISI", versioned(payload)), riffChunk("NICA", versioned({ 0x80 })),
            riffChunk("PLID", versioned({ 0x80 })), riffChunk("PCHK", versioned({})) });
}

struct RiffCase {
    const char* label;
    Bytes bytes;
    const char* fragment;
};

std::ostream& operator<<(std::ostream& os, const RiffCase& c)
{
    return os << c.label;
}

Bytes withWord(Bytes bytes, size_t at, uint32_t value)
{
    const Bytes word = le32(value);
    std::copy(word.begin(), word.end(), bytes.begin() + long(at));
    return bytes;
}

const Bytes kGood = riffFile("NIKS", { riffChunk("NISI", versioned({ 0x80 })) });

/** Lists nested `depth` deep, with one small chunk at the bottom. */
Bytes nestedLists(int32_t depth)
{
    Bytes inner = riffChunk("abcd", { 1, 2 });
    for (int32_t k = 0; k < depth; ++k)
        inner = riffChunk("LIST", concat({ bytesOf("deep"), inner }));
    return riffFile("NIKS", { inner });
}

Bytes manyChunks(int32_t count)
{
    Bytes body = bytesOf("NIKS");
    for (int32_t k = 0; k < count; ++k) {
        const Bytes chunk = riffChunk("junk", {});
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return concat({ bytesOf("RIFF"), le32(uint32_t(body.size())), body });
}

const RiffCase kRiffs[] = {
    { "shorter than a header", bytesOf("RIFF\x04"), "shorter than its header" },
    { "not a RIFF file", { 'R', 'I', 'F', 'A', 4, 0, 0, 0, 'N', 'I', 'K', 'S' },
        "Not a RIFF file" },
    { "container claims more than the file", withWord(kGood, 4, 0x7fffffff),
        "the container claims 2147483647 bytes" },
    { "container claims four gigabytes", withWord(kGood, 4, 0xffffffff), "claims 4294967295" },
    { "container shorter than its form type", withWord(kGood, 4, 2), "shorter than its form type" },
    { "file ends inside a chunk", Bytes(kGood.begin(), kGood.end() - 2), "the container claims" },
    { "chunk claims gigabytes", withWord(kGood, 16, 0xfffffff0),
        "chunk 'NISI' at byte 12 claims 4294967280 bytes" },
    { "list shorter than its type", riffFile("NIKS", { riffChunk("LIST", { 1, 2 }) }),
        "shorter than its type" },
    { "list claims more than its parent",
        riffFile("NIKS", { concat({ bytesOf("LIST"), le32(100), bytesOf("abcd") }) }),
        "'LIST' at byte 12 claims 100 bytes" },
    { "container header as a chunk",
        riffFile("NIKS", { riffChunk("RIFX", { 1, 2 }), riffChunk("NISI", versioned({ 0x80 })) }),
        "chunk 'RIFX' at byte 12 inside the container" },
    { "container header inside a list",
        riffFile(
            "NIKS", { riffChunk("LIST", concat({ bytesOf("deep"), riffChunk("RIFF", { 1 }) })) }),
        "chunk 'RIFF' at byte 24 inside the container" },
    { "lists nested absurdly deep", nestedLists(9), "nest deeper than 8" },
    { "too many chunks", manyChunks(NKS_RiffCheck::kMaxChunks + 1), "more than 4096 chunks" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(NksDamagedInput)

BOOST_DATA_TEST_CASE(MsgPackLengthsAreCheckedAgainstTheRest, bdata::make(kPayloads), c)
{
    const std::string message
        = messageOf([&] { NKS_MsgPackBounds::check(c.bytes.data(), c.bytes.size()); });
    BOOST_TEST_INFO(message);
    BOOST_CHECK(message.find(c.fragment) != std::string::npos);
    // The same bytes as the payload of a file: refused as a FormatException when read.
    BOOST_CHECK_EXCEPTION(readRecord(riffWithNisi(c.bytes)), FormatException,
        [&](const FormatException& e) { return std::string(e.what()) == message; });
}

BOOST_AUTO_TEST_CASE(DeepButAllowedNestingReads)
{
    const Bytes bytes = nestedArrays(NKS_MsgPackBounds::kMaxDepth);
    BOOST_CHECK_EQUAL(NKS_MsgPackBounds::check(bytes.data(), bytes.size()), bytes.size());
    const Bytes tooDeep = nestedArrays(NKS_MsgPackBounds::kMaxDepth + 1);
    BOOST_CHECK_THROW(NKS_MsgPackBounds::check(tooDeep.data(), tooDeep.size()), FormatException);
}

BOOST_AUTO_TEST_CASE(TheWalkEndsAtTheFirstValue)
{
    const Bytes bytes = { 0x92, 0x01, 0xa1, 'x', 0xff, 0xc1 };
    BOOST_CHECK_EQUAL(NKS_MsgPackBounds::check(bytes.data(), bytes.size()), 4u);
}

BOOST_DATA_TEST_CASE(RiffStructureIsCheckedBeforeTheLibraryOpensIt, bdata::make(kRiffs), c)
{
    const std::string message
        = messageOf([&] { NKS_Container::fromBytes(c.bytes.data(), c.bytes.size()); });
    BOOST_TEST_INFO(message);
    BOOST_CHECK(message.find(c.fragment) != std::string::npos);
}

BOOST_AUTO_TEST_CASE(AllowedNestingAndTrailingBytesPass)
{
    const Bytes lists = nestedLists(NKS_RiffCheck::kMaxListDepth);
    BOOST_CHECK_NO_THROW(NKS_RiffCheck::check(lists.data(), lists.size()));
    // Bytes after the container, and fewer than a header at the end of a list, are left alone.
    Bytes trailing = concat({ kGood, bytesOf("junk") });
    BOOST_CHECK_NO_THROW(NKS_RiffCheck::check(trailing.data(), trailing.size()));
}

BOOST_AUTO_TEST_CASE(ChunksTooShortOrTooLargeForTheirPayload)
{
    const Bytes shortChunk = riffFile("NIKS",
        { riffChunk("NISI", { 1, 0 }), riffChunk("NICA", versioned({ 0x80 })),
            riffChunk("PLID", versioned({ 0x80 })), riffChunk("PCHK", versioned({})) });
    BOOST_CHECK_EQUAL(messageOf([&] { readRecord(shortChunk); }),
        "Broken NKS file (NISI chunk of 2 bytes has no version word)");
    // A msgpack payload past the chunks' limit is refused before it is loaded.
    const Bytes huge = riffWithNisi(Bytes(MsgPackChunk::kMaxPayloadBytes + 1, 0xc0));
    BOOST_CHECK(messageOf([&] { readRecord(huge); }).find("NISI chunk of 1048581 bytes")
        != std::string::npos);
}

BOOST_AUTO_TEST_CASE(FilesPastTheSizeLimitAreNotRead)
{
    // A sparse file: its size is past the limit, its blocks are not.
    const std::string file = path("huge.nksf");
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    BOOST_REQUIRE(fd >= 0);
    BOOST_REQUIRE_EQUAL(::ftruncate(fd, off_t(NKS_RiffCheck::kMaxFileBytes + 1)), 0);
    ::close(fd);
    BOOST_CHECK(messageOf([&] { NKS_Container::open(file); }).find("NKS file too large")
        != std::string::npos);
    BOOST_CHECK_THROW(NKS_Container::open(path("missing.nksf")), FileException);
    BOOST_CHECK_THROW(NKS_Container::open(ZarnTest::home()), FileException);
}

BOOST_AUTO_TEST_CASE(NonNksFormIsRefused)
{
    const Bytes wave = riffFile("WAVE", { riffChunk("fmt ", { 1, 2, 3, 4 }) });
    auto container = NKS_Container::fromBytes(wave.data(), wave.size());
    NKS_Data data;
    BOOST_CHECK_EQUAL(messageOf([&] { NKS_File nks(container->riff(), &data); }), "Not a NKS file");
    BOOST_CHECK_EQUAL(
        messageOf([&] { NKS_File::addMissingChunks(container->riff()); }), "Not a NKS file");
    BOOST_CHECK_EQUAL(messageOf([&] { NKS_File nks(container->riff(), nullptr); }),
        "NULL pointer reference to NKS_Data object");
    BOOST_CHECK_EQUAL(messageOf([&] { NKS_File nks(nullptr, &data); }),
        "NULL pointer reference to RIFF::File object");
}

BOOST_AUTO_TEST_SUITE_END()
