#include "KT_VST3/KT_Vst3Text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

/** Decodes one UTF-8 character at `text[at]` (at < length); advances `at`. */
char32_t decodeUtf8(const unsigned char* text, size_t length, size_t& at)
{
    const unsigned char lead = text[at++];
    if (lead < 0x80)
        return lead;
    int32_t extra = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return kReplacement;
    }
    for (int32_t k = 0; k < extra; ++k) {
        if (at >= length || (text[at] & 0xC0) != 0x80)
            return kReplacement;
        value = (value << 6) | (text[at++] & 0x3F);
    }
    const bool overlong = (extra == 1 && value < 0x80) || (extra == 2 && value < 0x800)
        || (extra == 3 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

} // namespace

namespace KT_Vst3Text {

void toUtf16(KT_Vst3::TChar* out, size_t room, const char* text)
{
    size_t length = 0;
    while (text != nullptr && text[length] != 0)
        ++length;
    toUtf16(out, room, text, length);
}

void toUtf16(KT_Vst3::TChar* out, size_t room, const char* text, size_t length)
{
    if (out == nullptr || room == 0)
        return;
    size_t written = 0;
    size_t at = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (bytes != nullptr && at < length && bytes[at] != 0) {
        const char32_t c = decodeUtf8(bytes, length, at);
        if (c >= 0x10000) {
            if (written + 2 >= room)
                break;
            const char32_t v = c - 0x10000;
            out[written++] = KT_Vst3::TChar(0xD800 + (v >> 10));
            out[written++] = KT_Vst3::TChar(0xDC00 + (v & 0x3FF));
        } else {
            if (written + 1 >= room)
                break;
            out[written++] = KT_Vst3::TChar(c);
        }
    }
    out[written] = 0;
}

size_t toUtf8(char* out, size_t room, const KT_Vst3::TChar* text, size_t units)
{
    if (out == nullptr || room == 0)
        return 0;
    size_t written = 0;
    for (size_t at = 0; text != nullptr && at < units && text[at] != 0;) {
        char32_t c = text[at++];
        if (c >= 0xD800 && c <= 0xDBFF && at < units && text[at] >= 0xDC00 && text[at] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[at++]) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        unsigned char bytes[4];
        size_t n = 0;
        if (c < 0x80) {
            bytes[n++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            bytes[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        if (written + n >= room)
            break;
        for (size_t k = 0; k < n; ++k)
            out[written++] = static_cast<char>(bytes[k]);
    }
    out[written] = 0;
    return written;
}

} // namespace KT_Vst3Text
