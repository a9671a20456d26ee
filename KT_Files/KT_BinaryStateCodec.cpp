// The binary-state codec: writer (reference words, letter bytes, run-length data) and the
// two-pass reader (checksum first, then decoding) over a bounded text.
#include "KT_Files/KT_BinaryStateCodec.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kNumReferences = 10;
constexpr int kNumLetters = 26;
constexpr int kHeaderLength = 1 + kNumReferences * 9 + kNumLetters * 2 + (kNumLetters - 1) + 1;
static_assert(kHeaderLength == 169, "the header holds all reference and letter items");
/** '=', a minus sign and ten digits. */
constexpr int kMaxChecksumLength = 12;
constexpr int kLineLength = 64;

uint32_t loadWord(const uint8_t* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

bool allBytesEqual(uint32_t word)
{
    uint8_t b[4];
    std::memcpy(b, &word, 4);
    return b[0] == b[1] && b[1] == b[2] && b[2] == b[3];
}

int formatInt(char* target, size_t size, int32_t value)
{
    return std::snprintf(target, size, "%d", int(value));
}

// ---- writer --------------------------------------------------------------------------------

/** Appends characters with the line-break rule and the running checksum; never passes limit. */
class TextOut {
public:
    TextOut(char* text, size_t limit)
        : mText(text)
        , mLimit(limit)
    {
    }

    void put(char c)
    {
        if (mChecksumOn)
            mSum += uint8_t(c);
        raw(c);
        if (++mColumn == kLineLength) {
            raw('\n');
            mColumn = 0;
        }
    }
    void nibbles(uint8_t byte)
    {
        put(char('a' + (byte >> 4)));
        put(char('a' + (byte & 15)));
    }
    void number(uint32_t value)
    {
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%u", unsigned(value));
        for (int i = 0; i < n; ++i)
            put(digits[i]);
    }
    /** Ends the summed part: '=' and the checksum in decimal. */
    void checksum()
    {
        mChecksumOn = false;
        char digits[16];
        const int n = formatInt(digits, sizeof digits, int32_t(mSum));
        put('=');
        for (int i = 0; i < n; ++i)
            put(digits[i]);
    }
    size_t length() const { return mPos; }
    bool overflowed() const { return mOverflow; }

private:
    void raw(char c)
    {
        if (mPos < mLimit)
            mText[mPos++] = c;
        else
            mOverflow = true;
    }

    char* mText;
    size_t mLimit;
    size_t mPos = 0;
    int mColumn = 0;
    uint32_t mSum = 0;
    bool mChecksumOn = true;
    bool mOverflow = false;
};

struct Reference {
    uint32_t word = 0;
    int32_t count = 0;
};

/**
 * The ten most frequent aligned words (not counting words of four equal bytes), by falling count;
 * among equal counts the word met first ranks higher. marks holds one byte per aligned word.
 */
void findReferences(
    const uint8_t* data, int32_t len, uint8_t* marks, Reference (&slots)[kNumReferences])
{
    const int32_t words = len / 4;
    std::memset(marks, 0, size_t(words));
    for (int32_t i = 0; i < words; ++i) {
        if (marks[i])
            continue;
        const uint32_t word = loadWord(data + 4 * i);
        if (allBytesEqual(word))
            continue;
        int32_t count = 1;
        for (int32_t j = i + 1; j < words; ++j) {
            if (!marks[j] && loadWord(data + 4 * j) == word) {
                marks[j] = 1;
                ++count;
            }
        }
        // Insert behind every entry whose count is at least as high; the last one drops out.
        int slot = kNumReferences;
        while (slot > 0 && count > slots[slot - 1].count)
            --slot;
        if (slot == kNumReferences)
            continue;
        for (int s = kNumReferences - 1; s > slot; --s)
            slots[s] = slots[s - 1];
        slots[slot] = Reference { word, count };
    }
}

/** Byte values in falling order of their run counts (stable: equal counts keep ascending values).
 */
void orderBytes(const uint32_t (&counts)[256], uint8_t (&order)[256])
{
    for (int i = 0; i < 256; ++i) {
        int j = i;
        while (j > 0 && counts[order[j - 1]] < counts[i]) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = uint8_t(i);
    }
}

/** Number of whole words from position on that equal word. */
uint32_t countRepeats(const uint8_t* data, int32_t len, int32_t position, uint32_t word)
{
    uint32_t repeats = 0;
    for (int64_t p = int64_t(position) + 4; p + 4 <= len && loadWord(data + p) == word; p += 4)
        ++repeats;
    return repeats;
}

void writeData(TextOut& out, const uint8_t* data, int32_t len,
    const Reference (&slots)[kNumReferences], const int (&letterOf)[256])
{
    const bool useReferences = len % 4 == 0;
    int previous = -1; // none
    uint32_t run = 0;
    int32_t g = 0;
    while (g < len) {
        if (useReferences && len - g >= 4) {
            const uint32_t word = loadWord(data + g);
            int s = 0;
            while (s < kNumReferences && slots[s].word != word)
                ++s;
            if (s < kNumReferences) {
                if (run > 0)
                    out.number(run);
                out.put(char('q' + s));
                previous = -1;
                run = 0;
                const uint32_t repeats = countRepeats(data, len, g, word);
                if (repeats > 0)
                    out.number(repeats);
                g += int32_t(4 * (repeats + 1));
                continue;
            }
        }
        const uint8_t b = data[g];
        if (b == previous) {
            ++run;
        } else {
            if (run > 0)
                out.number(run);
            run = 0;
            previous = b;
            if (letterOf[b] >= 0)
                out.put(char('A' + letterOf[b]));
            else
                out.nibbles(b);
        }
        ++g;
    }
    if (run > 0)
        out.number(run);
}

int32_t encode(char* text, size_t limit, const uint8_t* data, int32_t len)
{
    Reference slots[kNumReferences];
    findReferences(data, len, reinterpret_cast<uint8_t*>(text), slots);

    // A run counts once; the first byte always counts.
    uint32_t counts[256] = {};
    for (int32_t i = 0; i < len; ++i)
        if (i == 0 || data[i] != data[i - 1])
            ++counts[data[i]];

    TextOut out(text, limit);
    out.put('?');
    for (const Reference& slot : slots) {
        uint8_t b[4];
        std::memcpy(b, &slot.word, 4);
        for (int i = 0; i < 4; ++i) {
            out.nibbles(b[i]);
            // A reference token stands for the runs that start inside its word; the counters
            // wrap on purpose, so a word counted more often than its bytes ranks them first.
            if (i == 0 || b[i] != b[i - 1])
                counts[b[i]] -= uint32_t(slot.count);
        }
        out.put(':');
    }

    uint8_t order[256];
    orderBytes(counts, order);
    int letterOf[256];
    for (int& l : letterOf)
        l = -1;
    for (int i = 0; i < kNumLetters; ++i) {
        letterOf[order[i]] = i;
        if (i > 0)
            out.put(':');
        out.nibbles(order[i]);
    }
    out.put('!');

    writeData(out, data, len, slots, letterOf);
    out.checksum();
    return out.overflowed() ? -1 : int32_t(out.length());
}

// ---- reader --------------------------------------------------------------------------------

/** A cursor over the text that skips every character of code 32 or below. */
class TextIn {
public:
    TextIn(const char* text, size_t length)
        : mText(text)
    {
        const void* zero = std::memchr(text, 0, length);
        mEnd = zero ? size_t(static_cast<const char*>(zero) - text) : length;
    }

    /** The next character above code 32, or 0 at the end (the position then stays at the end). */
    int next()
    {
        while (mPos < mEnd && uint8_t(mText[mPos]) <= 32)
            ++mPos;
        if (mPos >= mEnd)
            return 0;
        return uint8_t(mText[mPos++]);
    }
    size_t position() const { return mPos; }
    void seek(size_t position) { mPos = position; }

private:
    const char* mText;
    size_t mEnd = 0;
    size_t mPos = 0;
};

constexpr const char* kOmittedMessage = "BUG! - Number identifier omitted by previous action/n";

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

/** Step 2: the checksum up to the first '=' against the digits behind it. */
bool verifyChecksum(TextIn& in, size_t& equalsPosition)
{
    uint32_t sum = '?';
    int c;
    while ((c = in.next()) != '=') {
        if (c == 0)
            return false;
        sum += uint32_t(c);
    }
    equalsPosition = in.position() - 1;
    char expected[16];
    const int n = formatInt(expected, sizeof expected, int32_t(sum));
    for (int i = 0; i < n; ++i) {
        c = in.next();
        if (c == 0)
            return false;
        if (c != uint8_t(expected[i])) {
            std::printf("Checksum mismatch: %d\n", int(int32_t(sum)));
            return false;
        }
    }
    return true;
}

struct Tables {
    uint8_t words[kNumReferences][4] = {};
    uint8_t letters[kNumLetters] = {};
};

/** Step 3: the reference words and letter bytes, up to the '!'. */
bool readHeader(TextIn& in, Tables& tables)
{
    uint8_t accumulator[8] = {};
    int nibbles = 0;
    int numWords = 0;
    int numLetters = 0;
    for (;;) {
        const int c = in.next();
        if (c == 0) {
            std::printf("reached EOF too early!\n");
            return false;
        }
        if (c >= 'a') {
            if (nibbles == 15)
                return false;
            const int value = c - 'a';
            uint8_t& byte = accumulator[nibbles / 2];
            byte = nibbles % 2 == 0 ? uint8_t(value << 4) : uint8_t(byte + value);
            ++nibbles;
            continue;
        }
        if (nibbles == 8) {
            if (numWords == kNumReferences) {
                std::printf("more than 10 reference longs!\n");
                return false;
            }
            std::memcpy(tables.words[numWords++], accumulator, 4);
        } else if (nibbles == 2) {
            if (numLetters == kNumLetters) {
                std::printf("more than 26 reference bytes!\n");
                return false;
            }
            tables.letters[numLetters++] = accumulator[0];
        }
        nibbles = 0;
        if (c == '!')
            return true;
    }
}

/** Step 4: the data tokens up to the '=' at equalsPosition. */
bool readData(
    TextIn& in, const Tables& tables, size_t equalsPosition, uint8_t* output, int32_t maxBytes)
{
    const int64_t limit = maxBytes > 0 ? maxBytes : 0;
    int64_t expanded = 0;
    int pending = -1; // the character a count left read ahead
    const auto overflow = [&] {
        std::printf("BUG! - bytesExpanded > maxBytes %d : %d at %d of %d/n", int(expanded),
            int(maxBytes), int(in.position()), int(equalsPosition));
        return false;
    };
    while (in.position() <= equalsPosition) {
        const int c = pending >= 0 ? pending : in.next();
        pending = -1;
        // The '=' writes nothing, so it needs no room: an empty state decodes even into no bytes.
        if (expanded >= limit && c != '=')
            return overflow();
        if (c == '=') {
            std::printf(
                "EEEK! - We've read '?' at %d of %d/n", int(in.position()), int(equalsPosition));
            return true;
        }
        if (c <= 64) {
            std::printf("%s", kOmittedMessage);
            return false;
        }
        uint8_t unit[4];
        int unitSize;
        if (c >= 'A' && c <= 'Z') {
            unit[0] = tables.letters[c - 'A'];
            unitSize = 1;
        } else if (c >= 'a' && c <= 'p') {
            const int low = in.next();
            unit[0] = uint8_t(((c - 'a') << 4) | ((low - 'a') & 15));
            unitSize = 1;
        } else if (c >= 'q' && c <= 'z') {
            std::memcpy(unit, tables.words[c - 'q'], 4);
            unitSize = 4;
        } else {
            continue;
        }

        int64_t repeats = 0;
        int digits = 0;
        int d = in.next();
        while (isDigit(d)) {
            if (digits == 15) {
                std::printf("%s", kOmittedMessage);
                return false;
            }
            repeats = repeats * 10 + (d - '0');
            ++digits;
            d = in.next();
        }
        pending = d;

        const int64_t bytes = (repeats + 1) * unitSize;
        if (bytes > limit - expanded)
            return overflow();
        if (output) {
            uint8_t* target = output + expanded;
            if (unitSize == 1)
                std::memset(target, unit[0], size_t(bytes));
            else
                for (int64_t i = 0; i < bytes; i += 4)
                    std::memcpy(target + i, unit, 4);
        }
        expanded += bytes;
    }
    return true;
}

} // namespace

size_t binaryStateTextCapacity(int32_t byteCount)
{
    const size_t n = byteCount > 0 ? size_t(byteCount) : 0;
    const size_t characters = size_t(kHeaderLength) + 2 * n + size_t(kMaxChecksumLength);
    return characters + characters / kLineLength;
}

int32_t compressBinaryState(char* text, const void* data, int32_t len)
{
    if (len > kMaxBinaryStateBytes)
        return -1;
    return encode(
        text, binaryStateTextCapacity(len), static_cast<const uint8_t*>(data), len > 0 ? len : 0);
}

int32_t compressBinaryState(char* text, size_t capacity, const void* data, int32_t len)
{
    if (len > kMaxBinaryStateBytes || capacity < binaryStateTextCapacity(len))
        return -1;
    return encode(text, capacity, static_cast<const uint8_t*>(data), len > 0 ? len : 0);
}

bool decompressBinaryState(void* output, const char* text, size_t textLength, int32_t maxBytes)
{
    if (!text)
        return false;
    TextIn in(text, textLength);
    int c;
    while ((c = in.next()) != '?')
        if (c == 0)
            return false;
    const size_t afterStart = in.position();

    size_t equalsPosition = 0;
    if (!verifyChecksum(in, equalsPosition))
        return false;

    in.seek(afterStart);
    Tables tables;
    if (!readHeader(in, tables))
        return false;
    return readData(in, tables, equalsPosition, static_cast<uint8_t*>(output), maxBytes);
}
