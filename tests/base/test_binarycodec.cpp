#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_BinaryStateCodec.h"
#include "tests/support/TestLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 16;

/** Encodes into an area of exactly the documented capacity followed by guard bytes. */
std::string encode(const Bytes& data)
{
    const int32_t len = int32_t(data.size());
    const size_t capacity = binaryStateTextCapacity(len);
    std::vector<char> area(capacity + kGuardBytes, char(kGuard));
    const int32_t n = compressBinaryState(area.data(), data.data(), len);
    BOOST_REQUIRE_GE(n, 0);
    BOOST_REQUIRE_LE(size_t(n), capacity);
    for (size_t i = capacity; i < area.size(); ++i)
        BOOST_REQUIRE_EQUAL(uint8_t(area[i]), kGuard);
    return std::string(area.data(), size_t(n));
}

struct Decoded {
    bool ok = false;
    Bytes bytes; // the output area, guard-filled before the call
    std::string printed; // what the reader wrote to standard output
};

/**
 * Decodes from an unterminated heap copy of exactly text.size() characters into an area of
 * exactly `area` bytes (both exact, so that AddressSanitizer sees any overrun).
 */
Decoded decode(const std::string& text, int32_t maxBytes, size_t area, bool nullOutput = false)
{
    Decoded d;
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    d.bytes.assign(area, kGuard);
    d.printed = ZarnTest::captureStdout([&] {
        d.ok = decompressBinaryState(
            nullOutput ? nullptr : d.bytes.data(), copy.get(), text.size(), maxBytes);
    });
    return d;
}

Decoded decode(const std::string& text, int32_t maxBytes)
{
    return decode(text, maxBytes, size_t(maxBytes > 0 ? maxBytes : 0));
}

/** The checksum as the codec defines it: from the '?' to the first '=', blanks excluded. */
std::string checksumOf(const std::string& text)
{
    uint32_t sum = 0;
    bool started = false;
    for (char c : text) {
        if (c == '=')
            break;
        if (c == '?')
            started = true;
        if (started && uint8_t(c) > 32)
            sum += uint8_t(c);
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", int(int32_t(sum)));
    return digits;
}

std::string withChecksum(const std::string& body)
{
    return body + "=" + checksumOf(body);
}

/** The writer's line layout: a line feed after every 64th character. */
std::string laidOut(const std::string& flat)
{
    std::string text;
    for (size_t i = 0; i < flat.size(); ++i) {
        text += flat[i];
        if ((i + 1) % 64 == 0)
            text += '\n';
    }
    return text;
}

std::string withoutLineFeeds(const std::string& text)
{
    std::string flat;
    for (char c : text)
        if (c != '\n')
            flat += c;
    return flat;
}

std::string nibbles(uint8_t b)
{
    return { char('a' + (b >> 4)), char('a' + (b & 15)) };
}

std::string letterBytes(const Bytes& order)
{
    std::string text;
    for (size_t i = 0; i < order.size(); ++i)
        text += (i ? ":" : "") + nibbles(order[i]);
    return text;
}

const std::string kEmptyReference = "aaaaaaaa:";

std::string emptyReferences(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += kEmptyReference;
    return text;
}

/** Letter bytes 00..19 hexadecimal, the order when every run count is zero. */
Bytes ascendingLetters(Bytes first = {})
{
    Bytes order = first;
    for (int v = 0; order.size() < 26; ++v) {
        bool taken = false;
        for (uint8_t b : first)
            taken = taken || b == v;
        if (!taken)
            order.push_back(uint8_t(v));
    }
    return order;
}

// ---- byte patterns ---------------------------------------------------------------------------

enum Pattern { kZeros, kRandom, kWords, kRuns, kAllValues, kFloats, kNumPatterns };
const char* const kPatternNames[kNumPatterns]
    = { "zeros", "random", "words", "runs", "all values", "floats" };

Bytes makePattern(int pattern, size_t len)
{
    std::mt19937 rng(1234u + unsigned(pattern));
    Bytes data;
    data.reserve(len);
    switch (pattern) {
    case kZeros:
        data.assign(len, 0);
        break;
    case kRandom:
        while (data.size() < len)
            data.push_back(uint8_t(rng()));
        break;
    case kWords: {
        // Twelve words (more than there are reference slots), now and then shifted by a single
        // byte so that references also match at unaligned positions.
        uint8_t words[12][4];
        for (auto& w : words)
            for (uint8_t& b : w)
                b = uint8_t(rng());
        while (data.size() < len) {
            if (rng() % 7 == 0)
                data.push_back(uint8_t(rng()));
            const auto& w = words[rng() % 2 ? rng() % 12 : rng() % 3];
            for (int i = 0; i < 4 && data.size() < len; ++i)
                data.push_back(w[i]);
        }
        break;
    }
    case kRuns:
        while (data.size() < len) {
            const uint8_t b = uint8_t(rng() % 40);
            for (unsigned r = 1 + rng() % 300; r > 0 && data.size() < len; --r)
                data.push_back(b);
        }
        break;
    case kAllValues:
        for (size_t i = 0; i < len; ++i)
            data.push_back(uint8_t(i));
        break;
    case kFloats:
        for (size_t i = 0; data.size() < len; ++i) {
            const float f = i % 16 < 8 ? 1.0f : float(i % 5) * 0.25f;
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            for (int k = 0; k < 4 && data.size() < len; ++k)
                data.push_back(b[k]);
        }
        break;
    }
    return data;
}

/** The layout every codec text keeps; returns an empty text when it holds, else the fault. */
std::string layoutFault(const std::string& text)
{
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (column != 64)
                return "line feed after " + std::to_string(column) + " characters at "
                    + std::to_string(i);
            column = 0;
        } else if (++column > 64) {
            return "line longer than 64 characters at " + std::to_string(i);
        }
    }
    const std::string flat = withoutLineFeeds(text);
    if (flat.size() < 171 || flat[0] != '?' || flat[168] != '!')
        return "header";
    for (size_t i = 1; i < 168; ++i) {
        const bool colon = i < 91 ? i % 9 == 0 : (i - 91) % 3 == 2;
        if (colon ? flat[i] != ':' : (flat[i] < 'a' || flat[i] > 'p'))
            return "header character " + std::to_string(i);
    }
    const size_t equals = flat.find('=');
    if (equals == std::string::npos || equals < 169)
        return "no '=' after the header";
    for (size_t i = 169; i < equals; ++i) {
        const char c = flat[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return "data character " + std::to_string(i);
    }
    if (flat.substr(equals + 1) != checksumOf(flat))
        return "checksum '" + flat.substr(equals + 1) + "', expected '" + checksumOf(flat) + "'";
    return {};
}

const size_t kLengths[] = { 0, 1, 3, 4, 63, 64, 65, 1000, 100000 };

} // namespace

BOOST_AUTO_TEST_SUITE(BinaryStateCodec)

// ---- round trips -----------------------------------------------------------------------------

BOOST_DATA_TEST_CASE(RoundTripKeepsBytesAndLayout,
    bdata::xrange(int(kNumPatterns)) * bdata::make(kLengths), pattern, len)
{
    BOOST_TEST_CONTEXT(kPatternNames[pattern] << ", " << len << " bytes")
    {
        const Bytes data = makePattern(pattern, len);
        const std::string text = encode(data);
        BOOST_CHECK_EQUAL(layoutFault(text), "");

        const int32_t n = int32_t(len);
        const Decoded d = decode(text, n);
        BOOST_CHECK(d.ok);
        BOOST_CHECK(d.bytes == data);
        // Only an empty data part reports itself; a normal decode is silent.
        BOOST_CHECK_EQUAL(d.printed.empty(), len > 0);

        // A larger area: bytes behind the decoded ones keep their contents.
        const Decoded larger = decode(text, n + 7, len + 7);
        BOOST_CHECK(larger.ok);
        BOOST_CHECK(
            Bytes(larger.bytes.begin(), larger.bytes.begin() + std::ptrdiff_t(len)) == data);
        BOOST_CHECK(Bytes(larger.bytes.begin() + std::ptrdiff_t(len), larger.bytes.end())
            == Bytes(7, kGuard));

        // Validation alone answers the same.
        BOOST_CHECK(decode(text, n, 0, true).ok);

        if (len > 0) {
            const Decoded smaller = decode(text, n - 1);
            BOOST_CHECK(!smaller.ok);
            BOOST_CHECK_EQUAL(smaller.printed.rfind("BUG! - bytesExpanded > maxBytes ", 0), 0u);
        }
    }
}

BOOST_AUTO_TEST_CASE(ChecksumBeyondTheSignedRangeIsWrittenNegative)
{
    // About 11.5 MB of all byte values (not a multiple of 4, so every byte is a byte token) sum to
    // more than 2^31: the checksum is printed as a negative "%d" on both sides.
    const Bytes data = makePattern(kAllValues, 11500001);
    const std::string text = encode(data);
    const std::string flat = withoutLineFeeds(text);
    BOOST_CHECK_EQUAL(flat.substr(flat.find('=') + 1, 1), "-");
    BOOST_CHECK_EQUAL(flat.substr(flat.find('=') + 1), checksumOf(flat));
    const Decoded d = decode(text, int32_t(data.size()));
    BOOST_CHECK(d.ok);
    BOOST_CHECK(d.bytes == data);
}

// ---- exact texts -----------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(TwoFloatOnesUseOneReferenceWithARepeat)
{
    const Bytes data = { 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F };
    const std::string flat = "?aaaaiadp:" + emptyReferences(9) + letterBytes(ascendingLetters())
        + "!" + "q1" + "=15293";
    BOOST_CHECK_EQUAL(flat.substr(flat.size() - 9), "!q1=15293");
    const std::string text = encode(data);
    BOOST_CHECK_EQUAL(text, laidOut(flat));
    BOOST_CHECK_EQUAL(text[64], '\n');
    BOOST_CHECK_EQUAL(text[129], '\n');
    BOOST_CHECK_EQUAL(std::count(text.begin(), text.end(), '\n'), 2);

    const Decoded d = decode(text, 8);
    BOOST_CHECK(d.ok);
    BOOST_CHECK(d.bytes == data);
}

BOOST_AUTO_TEST_CASE(ByteRunWithoutWholeWords)
{
    const Bytes data = { 5, 5, 5, 5, 5, 9 };
    const std::string body
        = "?" + emptyReferences(10) + letterBytes(ascendingLetters({ 5, 9 })) + "!A4B";
    BOOST_CHECK_EQUAL(body.substr(91, 12), "af:aj:aa:ab:");
    const std::string text = encode(data);
    BOOST_CHECK_EQUAL(text, laidOut(withChecksum(body)));
    const Decoded d = decode(text, 6);
    BOOST_CHECK(d.ok);
    BOOST_CHECK(d.bytes == data);
}

BOOST_AUTO_TEST_CASE(ZeroWordsGoThroughTheFirstEmptySlot)
{
    const Bytes data = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4 };
    const std::string body
        = "?abacadae:" + emptyReferences(9) + letterBytes(ascendingLetters()) + "!r1q";
    const std::string text = encode(data);
    BOOST_CHECK_EQUAL(text, laidOut(withChecksum(body)));
    const Decoded d = decode(text, 12);
    BOOST_CHECK(d.ok);
    BOOST_CHECK(d.bytes == data);
}

BOOST_AUTO_TEST_CASE(AReferenceTakesOneRunPerChangeOfByteWithinItsWord)
{
    // 01 01 02 03 twice: the runs of 01, 02 and 03 are counted twice each, and the reference
    // takes them back once each (the two 01 within the word are one run), so every count is 0.
    const Bytes data = { 1, 1, 2, 3, 1, 1, 2, 3 };
    const std::string body
        = "?ababacad:" + emptyReferences(9) + letterBytes(ascendingLetters()) + "!q1";
    BOOST_CHECK_EQUAL(encode(data), laidOut(withChecksum(body)));
}

BOOST_AUTO_TEST_CASE(ACountBelowZeroWrapsAndRanksFirst)
{
    // 01 02 03 01 twice: 01 starts three runs (the middle two 01 merge), but the reference takes
    // two runs of 01 back per occurrence; the count wraps and 01 gets the letter 'A'.
    const Bytes data = { 1, 2, 3, 1, 1, 2, 3, 1 };
    const std::string body
        = "?abacadab:" + emptyReferences(9) + letterBytes(ascendingLetters({ 1 })) + "!q1";
    BOOST_CHECK_EQUAL(body.substr(91, 12), "ab:aa:ac:ad:");
    const std::string text = encode(data);
    BOOST_CHECK_EQUAL(text, laidOut(withChecksum(body)));
    BOOST_CHECK(decode(text, 8).bytes == data);
}

struct DataPartCase {
    const char* name;
    Bytes data;
    const char* expected; // the data part between '!' and '='
};

std::ostream& operator<<(std::ostream& s, const DataPartCase& c)
{
    return s << c.name;
}

const DataPartCase kDataPartCases[] = {
    // A byte repeated n times is its letter followed by n - 1.
    { "byte run", { 7, 7, 7, 7, 7 }, "A4" },
    // The byte after a reference starts a new token although it equals the reference's last byte;
    // 04 04 04 04 is no reference (four equal bytes) and all run counts are zero, so 04 is 'E'.
    { "byte after a reference", { 1, 2, 3, 4, 1, 2, 3, 4, 4, 4, 4, 4 }, "q1E3" },
    // Not a multiple of 4: the reference is chosen and written, the data uses none.
    { "reference unused", { 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x55 },
        "SccddeeSccddeeA" },
    // Runs of the same byte across a reference do not merge.
    { "reference between runs", { 9, 9, 9, 9, 1, 2, 3, 4, 9, 9, 9, 9 }, "A3qA3" },
};

BOOST_DATA_TEST_CASE(DataPart, bdata::make(kDataPartCases), c)
{
    const std::string flat = withoutLineFeeds(encode(c.data));
    const size_t bang = flat.find('!');
    BOOST_CHECK_EQUAL(flat.substr(bang + 1, flat.find('=') - bang - 1), c.expected);
    const Decoded d = decode(laidOut(flat), int32_t(c.data.size()));
    BOOST_CHECK(d.ok);
    BOOST_CHECK(d.bytes == c.data);
}

BOOST_AUTO_TEST_CASE(ReferenceSlotsRankByCountThenFirstOccurrence)
{
    // Words A (once), B (three times), C (twice), D (twice, after C): slots B, C, D, A.
    const Bytes a = { 1, 2, 3, 4 }, b = { 5, 6, 7, 8 }, c = { 9, 10, 11, 12 },
                d = { 13, 14, 15, 16 };
    Bytes data;
    for (const Bytes* w : { &a, &b, &c, &b, &d, &c, &d, &b })
        data.insert(data.end(), w->begin(), w->end());
    const std::string flat = withoutLineFeeds(encode(data));
    BOOST_CHECK_EQUAL(flat.substr(0, 37), "?afagahai:ajakalam:anaoapba:abacadae:");
    BOOST_CHECK_EQUAL(flat.substr(37, 54), emptyReferences(6));
    BOOST_CHECK(decode(laidOut(flat), int32_t(data.size())).bytes == data);
}

// ---- the reader on crafted texts -------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string text;
    int32_t maxBytes;
    bool ok;
    std::string printed;
    Bytes bytes; // the whole output area after the call
};

std::ostream& operator<<(std::ostream& s, const ReadCase& c)
{
    return s << c.name;
}

const Bytes kUntouched(4, kGuard);

const ReadCase kReadCases[] = {
    { "no start mark", "abc=123", 4, false, "", kUntouched },
    { "no end mark", "?abab:acac!A", 4, false, "", kUntouched },
    { "checksum differs", "?!A=2", 4, false, "Checksum mismatch: 161\n", kUntouched },
    { "checksum cut", "?!A=16", 4, false, "", kUntouched },
    { "header cut short", withChecksum("?abcd"), 4, false, "reached EOF too early!\n", kUntouched },
    { "eleven reference words", withChecksum("?" + emptyReferences(11) + "!A"), 4, false,
        "more than 10 reference longs!\n", kUntouched },
    { "twenty-seven letter bytes", withChecksum("?" + letterBytes(ascendingLetters()) + ":bk!A"), 4,
        false, "more than 26 reference bytes!\n", kUntouched },
    { "sixteen nibbles in a row", withChecksum("?aaaaaaaaaaaaaaaa!A"), 4, false, "", kUntouched },
    { "fifteen nibbles are ignored", withChecksum("?aaaaaaaaaaaaaaa!A"), 4, true, "",
        { 0, kGuard, kGuard, kGuard } },
    { "token starts with a digit", withChecksum("?!5A"), 4, false,
        "BUG! - Number identifier omitted by previous action/n", kUntouched },
    { "token starts with punctuation", withChecksum("?!A:"), 4, false,
        "BUG! - Number identifier omitted by previous action/n", { 0, kGuard, kGuard, kGuard } },
    { "sixteen-digit count", withChecksum("?!A0000000000000001"), 4, false,
        "BUG! - Number identifier omitted by previous action/n", kUntouched },
    { "fifteen-digit count", withChecksum("?!A000000000000002"), 4, true, "", { 0, 0, 0, kGuard } },
    { "huge count", withChecksum("?!A999999999999999"), 4, false,
        "BUG! - bytesExpanded > maxBytes 0 : 4 at 19 of 18/n", kUntouched },
    // The byte 01 fits, the six bytes 02 that follow do not: they are refused as a whole.
    { "more data than maxBytes", withChecksum("?!abac5"), 4, false,
        "BUG! - bytesExpanded > maxBytes 1 : 4 at 8 of 7/n", { 1, kGuard, kGuard, kGuard } },
    { "exactly maxBytes", withChecksum("?!abac2"), 4, true, "", { 1, 2, 2, 2 } },
    { "empty data part", withChecksum("?!"), 4, true, "EEEK! - We've read '?' at 3 of 2/n",
        kUntouched },
    { "text before the start mark", "$$$$12\n" + withChecksum("?!B"), 4, true, "",
        { 0, kGuard, kGuard, kGuard } },
    { "header items", withChecksum("?ab:abcdefgh:pp:!rBAq1"), 16, true, "",
        { 0, 0, 0, 0, 0xFF, 0x01, 0x01, 0x23, 0x45, 0x67, 0x01, 0x23, 0x45, 0x67, kGuard,
            kGuard } },
    { "characters above 'z' are skipped", withChecksum("?ab:!A{|}~A"), 4, true, "",
        { 1, 1, kGuard, kGuard } },
    { "the reader ignores blanks inside tokens", withChecksum("?\tac:\r!a\nd 1 0A"), 16, true, "",
        { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, kGuard, kGuard, kGuard, kGuard } },
};

BOOST_DATA_TEST_CASE(ReaderOnCraftedTexts, bdata::make(kReadCases), c)
{
    const size_t area = c.bytes.size();
    const Decoded d = decode(c.text, c.maxBytes, area);
    BOOST_CHECK_EQUAL(d.ok, c.ok);
    BOOST_CHECK_EQUAL(d.printed, c.printed);
    BOOST_CHECK_EQUAL_COLLECTIONS(d.bytes.begin(), d.bytes.end(), c.bytes.begin(), c.bytes.end());

    const Decoded validation = decode(c.text, c.maxBytes, 0, true);
    BOOST_CHECK_EQUAL(validation.ok, c.ok);
    BOOST_CHECK_EQUAL(validation.printed, c.printed);
}

BOOST_AUTO_TEST_CASE(EmptyStateRoundTripsWithNoRoom)
{
    // Zero bytes into zero bytes: the '=' ends the data before any room is needed.
    const std::string text = encode({});
    const Decoded d = decode(text, 0);
    BOOST_CHECK(d.ok);
    BOOST_CHECK_EQUAL(d.printed.rfind("EEEK! - We've read '?' at ", 0), 0u);
    // A negative maxBytes counts as 0.
    BOOST_CHECK(decode(text, -5).ok);
}

BOOST_AUTO_TEST_CASE(BlanksAnywhereChangeNothing)
{
    const Bytes data = makePattern(kWords, 700);
    const std::string flat = withoutLineFeeds(encode(data));
    const char blanks[] = { ' ', '\t', '\r', '\n', '\x01', '\x1f' };
    for (size_t step : { 1u, 2u, 3u, 7u }) {
        std::string text;
        for (size_t i = 0; i < flat.size(); ++i) {
            if (i % step == 0)
                text += blanks[i % sizeof blanks];
            text += flat[i];
        }
        text += "\n\n";
        const Decoded d = decode(text, int32_t(data.size()));
        BOOST_CHECK_MESSAGE(d.ok && d.bytes == data, "blanks every " << step << " characters");
    }
}

BOOST_AUTO_TEST_CASE(AnyChangeBeforeTheChecksumIsCaughtBeforeWriting)
{
    const Bytes data = makePattern(kRuns, 300);
    const std::string text = encode(data);
    const size_t equals = text.find('=');
    int checked = 0;
    for (size_t i = 1; i < equals; ++i) {
        if (text[i] == '\n')
            continue;
        std::string changed = text;
        changed[i] = text[i] == 'a' ? 'b' : 'a';
        const Decoded d = decode(changed, int32_t(data.size()));
        const std::string expected = "Checksum mismatch: " + checksumOf(changed) + "\n";
        BOOST_CHECK_MESSAGE(!d.ok && d.printed == expected && d.bytes == Bytes(data.size(), kGuard),
            "character " << i << ": " << d.printed);
        ++checked;
    }
    BOOST_CHECK_GT(checked, 169);
}

BOOST_AUTO_TEST_CASE(ReadingStopsAtTheGivenLengthOrAZeroByte)
{
    const Bytes data = makePattern(kFloats, 64);
    const std::string text = encode(data);
    const std::string flat = withoutLineFeeds(text);
    const size_t equals = text.find('=');

    // Every cut shorter than the full checksum fails without writing.
    const size_t checksumEnd = text.find_last_not_of('\n') + 1;
    for (size_t cut = 0; cut < checksumEnd; ++cut) {
        const Decoded d = decode(text.substr(0, cut), 64);
        BOOST_CHECK_MESSAGE(!d.ok && d.bytes == Bytes(64, kGuard), "cut at " << cut);
    }
    BOOST_CHECK(decode(text.substr(0, checksumEnd), 64).ok);

    // A zero byte ends the text even when the given length goes on.
    std::string zeroed = text;
    zeroed[equals + 2] = '\0';
    BOOST_CHECK(!decode(zeroed, 64).ok);
    zeroed = text;
    zeroed[equals - 3] = '\0';
    BOOST_CHECK(!decode(zeroed, 64).ok);

    // Text after the checksum is not looked at.
    const Decoded trailing = decode(text + "7?!=junk", 64);
    BOOST_CHECK(trailing.ok);
    BOOST_CHECK(trailing.bytes == data);
    BOOST_CHECK(!decompressBinaryState(nullptr, nullptr, 10, 4));
}

// ---- the writer's bounds ---------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(CapacityCoversTheWorstCase)
{
    // 169 header characters, two per byte, twelve for the checksum, one line feed per 64.
    BOOST_CHECK_EQUAL(binaryStateTextCapacity(0), 181u + 2u);
    BOOST_CHECK_EQUAL(binaryStateTextCapacity(-3), binaryStateTextCapacity(0));
    BOOST_CHECK_EQUAL(binaryStateTextCapacity(1000), 2181u + 34u);

    // Distinct bytes without runs or references come close to two characters a byte.
    Bytes data;
    for (int i = 0; i < 4001; ++i)
        data.push_back(uint8_t(i * 7 + i / 256));
    const std::string text = encode(data);
    BOOST_CHECK_GT(text.size(), binaryStateTextCapacity(4001) * 9 / 10);
}

BOOST_AUTO_TEST_CASE(SizedWriterRefusesASmallArea)
{
    const Bytes data = makePattern(kRandom, 500);
    const size_t capacity = binaryStateTextCapacity(500);
    std::vector<char> area(capacity, char(kGuard));

    BOOST_CHECK_EQUAL(compressBinaryState(area.data(), capacity - 1, data.data(), 500), -1);
    BOOST_CHECK(area == std::vector<char>(capacity, char(kGuard)));

    const int32_t n = compressBinaryState(area.data(), capacity, data.data(), 500);
    BOOST_CHECK_EQUAL(std::string(area.data(), size_t(n)), encode(data));

    BOOST_CHECK_EQUAL(
        compressBinaryState(area.data(), capacity, data.data(), kMaxBinaryStateBytes + 1), -1);
    BOOST_CHECK_EQUAL(compressBinaryState(area.data(), data.data(), kMaxBinaryStateBytes + 1), -1);
}

BOOST_AUTO_TEST_CASE(NegativeLengthWritesTheEmptyState)
{
    std::vector<char> area(binaryStateTextCapacity(0));
    const uint8_t unused = 0;
    const int32_t n = compressBinaryState(area.data(), &unused, -8);
    BOOST_CHECK_EQUAL(std::string(area.data(), size_t(n)), encode({}));
}

// ---- damaged texts ---------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(DamagedTextsFailOrDecodeCorrectly)
{
    std::mt19937 rng(20240611u);
    int wrong = 0;
    std::string firstWrong;
    const auto note = [&](bool good, const std::string& what) {
        if (!good && wrong++ == 0)
            firstWrong = what;
    };

    // Messages go to a capture file: the loop prints thousands of them.
    ZarnTest::captureStdout([&] {
        for (int iteration = 0; iteration < 3000; ++iteration) {
            const size_t len = rng() % 200;
            const Bytes data = makePattern(int(rng() % kNumPatterns), len);
            std::string text = encode(data);
            const std::string what = "iteration " + std::to_string(iteration);

            // One change: a damaged text either fails or still decodes to the same bytes.
            const size_t at = rng() % (text.size() + 1);
            switch (rng() % 4) {
            case 0:
                text = text.substr(0, at);
                break;
            case 1:
                if (at < text.size())
                    text[at] = char(rng());
                break;
            case 2:
                text.insert(at, 1, char(rng()));
                break;
            case 3:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            }
            const int32_t maxBytes = int32_t(len);
            std::vector<char> copy(text.begin(), text.end());
            std::vector<uint8_t> out(len);
            const bool ok = decompressBinaryState(out.data(), copy.data(), copy.size(), maxBytes);
            note(!ok || out == data, what + ": wrong bytes");
            note(ok == decompressBinaryState(nullptr, copy.data(), copy.size(), maxBytes),
                what + ": validation differs");

            // Several changes with a recomputed checksum reach the header and data readers.
            std::string body = withoutLineFeeds(encode(data));
            body = body.substr(0, body.find('='));
            for (int k = 1 + int(rng() % 4); k > 0; --k) {
                const char alphabet[]
                    = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:! \n{";
                const char c = alphabet[rng() % (sizeof alphabet - 1)];
                const size_t p = 1 + rng() % body.size();
                if (rng() % 2)
                    body.insert(p, 1, c);
                else if (p < body.size())
                    body[p] = c;
            }
            const std::string crafted = withChecksum(body);
            std::vector<char> craftedCopy(crafted.begin(), crafted.end());
            const int32_t room = int32_t(rng() % (len + 8));
            std::vector<uint8_t> exact(static_cast<size_t>(room));
            const bool craftedOk
                = decompressBinaryState(exact.data(), craftedCopy.data(), craftedCopy.size(), room);
            note(craftedOk
                    == decompressBinaryState(nullptr, craftedCopy.data(), craftedCopy.size(), room),
                what + ": crafted validation differs");
        }
    });
    BOOST_CHECK_MESSAGE(wrong == 0, wrong << " damaged texts misread, first: " << firstWrong);
}

BOOST_AUTO_TEST_SUITE_END()
