#include "KT_Files/KT_String.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>
#include <iterator>

#include <utf8.h>

namespace {

/** Mac OS Roman, bytes 0x80 to 0xFF (Apple's current table: 0xDB is the euro sign). */
constexpr uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // 0xF8
};

/**
 * Windows-1252, bytes 0x80 to 0xFF. Its five unassigned bytes are filled: 0x81, 0x8F, 0x90 and
 * 0x9D become a blank, 0x8D becomes 0 and so vanishes from the result.
 */
constexpr uint16_t kWindows1252[128] = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0020, // 0x88
    0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 0xC8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // 0xD0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // 0xD8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // 0xE8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // 0xF0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // 0xF8
};

constexpr int kCodePageMacRoman = 1;
constexpr int kCodePageWindows1252 = 2;

/** The table of a known code page, or null: other code pages pass their bytes through. */
const uint16_t* tableForCodePage(int codePage)
{
    if (codePage == kCodePageMacRoman)
        return kMacRoman;
    if (codePage == kCodePageWindows1252)
        return kWindows1252;
    return nullptr;
}

bool isContinuationByte(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

/**
 * Shared escape decoder. `dropUnknown` selects what happens to a backslash before any other
 * character: drop that character (true) or keep it as ordinary text (false); the backslash stays
 * in both cases. Writes through `out`, which may trail `in` in the same buffer: no escape ever
 * produces more characters than it consumes.
 */
template <typename Out>
void decodeEscapes(const char* in, const char* end, bool dropUnknown, Out out)
{
    // The escape just decoded, when it was \r or \n; anything else in between clears it.
    char lineEscape = 0;
    while (in < end && *in != 0) {
        const char c = *in++;
        if (c != '\\' || in == end || *in == 0) {
            out(c);
            lineEscape = 0;
            continue;
        }
        const char e = *in;
        switch (e) {
        case '"':
        case '\'':
        case '\\':
            ++in;
            out(e);
            lineEscape = 0;
            break;
        case 't':
            ++in;
            out('\t');
            lineEscape = 0;
            break;
        case 'n':
        case 'r':
            ++in;
            if ((e == 'n' && lineEscape == 'r') || (e == 'r' && lineEscape == 'n')) {
                // The second half of an escaped line-end pair: the pair is already written.
                lineEscape = 0;
            } else {
                out('\r');
                out('\n');
                lineEscape = e;
            }
            break;
        default:
            out('\\');
            if (dropUnknown)
                ++in;
            lineEscape = 0;
            break;
        }
    }
}

} // namespace

namespace KT_STD {

std::string codePageToUtf8(const char* text, size_t length, int codePage)
{
    std::string out;
    if (text == nullptr)
        return out;
    const uint16_t* table = tableForCodePage(codePage);
    if (table == nullptr)
        return std::string(text, length);

    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const uint32_t codePoint = byte < 0x80 ? byte : table[byte - 0x80];
        if (codePoint != 0)
            utf8::append(codePoint, std::back_inserter(out));
    }
    return out;
}

std::string codePageToUtf8(const char* text, int codePage)
{
    return codePageToUtf8(text, text != nullptr ? std::strlen(text) : 0, codePage);
}

int32_t decodeUtf8Char(const char* text, int* byteCount)
{
    int used = 1;
    int32_t value = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes != nullptr ? bytes[0] : 0;

    int trail = 0;
    if (lead < 0x80) {
        value = lead;
    } else if (lead <= 0xBF || lead >= 0xF8) {
        debugPrint("not a UTF-8 character");
        value = lead;
    } else if (lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1F;
    } else if (lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0F;
    } else {
        trail = 3;
        value = lead & 0x07;
    }

    bool cutShort = false;
    for (int i = 1; i <= trail; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0) {
            // Never read past the terminator: the character ends here with what it has.
            debugPrint("not a UTF-8 string");
            cutShort = true;
            break;
        }
        if (!isContinuationByte(byte))
            debugPrint("not a UTF-8 string");
        value = (value << 6) + (byte & 0x3F);
        ++used;
    }

    if (trail > 0 && !cutShort && ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF))
        debugPrint("not a UTF-8 string");

    if (byteCount != nullptr)
        *byteCount = used;
    return value;
}

std::string escapeString(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
        case '\'':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string unescapeString(const char* text, size_t length)
{
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve(length);
    decodeEscapes(text, text + length, true, [&out](char c) { out += c; });
    return out;
}

char* unescape(char* text)
{
    if (text == nullptr)
        return nullptr;
    char* write = text;
    decodeEscapes(text, text + std::strlen(text), false, [&write](char c) { *write++ = c; });
    *write = 0;
    return text;
}

} // namespace KT_STD
