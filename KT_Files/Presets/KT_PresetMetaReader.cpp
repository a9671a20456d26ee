#include "KT_Files/Presets/KT_PresetMetaReader.h"

#include "KT_Files/KT_String.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace KT_PresetMetaReader {

namespace {

constexpr int kCodePageWindows1252 = 2;
/** Unknown tag texts logged per file at most (a damaged file must not flood the log). */
constexpr size_t kMaxLoggedUnknownTags = 8;

/** First position of needle in text[from, to), or `to`. */
size_t findIn(const char* text, size_t from, size_t to, const char* needle)
{
    const size_t length = std::strlen(needle);
    if (to < length)
        return to;
    for (size_t p = from; p + length <= to; ++p) {
        if (text[p] == needle[0] && std::memcmp(text + p, needle, length) == 0)
            return p;
    }
    return to;
}

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool isValidUtf8Text(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        size_t trail = 0;
        uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (i + trail >= size)
            return false;
        for (size_t k = 1; k <= trail; ++k) {
            if (!isContinuation(bytes[i + k]))
                return false;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        if ((trail == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)))
            || (trail == 3 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        i += trail + 1;
    }
    return true;
}

/** One raw value: cut to the bound at a character start, escapes decoded, made UTF-8. */
std::string decodeValue(const char* raw, size_t length, bool legacy)
{
    if (length > kMaxValueBytes) {
        length = kMaxValueBytes;
        // Cut before a character's continuation bytes, and never between '\' and its partner.
        while (length > 0 && isContinuation(static_cast<unsigned char>(raw[length])))
            --length;
        size_t backslashes = 0;
        while (backslashes < length && raw[length - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 1)
            --length;
    }
    std::string buffer(raw, length);
    // A NUL ends the text, as it ends the value in the patch's own meta parameters.
    buffer.resize(std::strlen(buffer.c_str()));
    KT_PresetText::unescapeMetaText(buffer.data());
    buffer.resize(std::strlen(buffer.c_str()));
    if (legacy || !isValidUtf8Text(buffer))
        return KT_STD::codePageToUtf8(buffer.data(), buffer.size(), kCodePageWindows1252);
    return buffer;
}

/** The header in text[0, size) (no base64 look-up). */
std::optional<MetaHeader> readPlain(const char* text, size_t size)
{
    size_t header = findIn(text, 0, size, "@Meta");
    if (header == size)
        header = findIn(text, 0, size, "@meta");
    if (header == size)
        return std::nullopt;
    const bool legacy = text[header + 1] == 'm';

    std::array<std::string*, 6> targets {};
    MetaHeader result;
    targets = { &result.author, &result.description, &result.usage, &result.categories,
        &result.features, &result.character };
    bool anyValue = false;
    KT_PresetText::walkMetaHeader(
        text, header + 5, size, [&](int key, size_t start, size_t length) {
            *targets[size_t(key)] = decodeValue(text + start, length, legacy);
            anyValue = true;
        });
    if (!anyValue)
        return std::nullopt;
    return result;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

/** Decodes base64 text, skipping white space, stopping at '=' or any other character. */
void decodeBase64(const char* text, size_t size, std::string& out, size_t limit)
{
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < size && out.size() < limit; ++i) {
        const char c = text[i];
        if (isBlankOrControl(c))
            continue;
        const int value = base64Value(c);
        if (value < 0)
            break;
        bits = (bits << 6) | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
}

/** The header inside the first base64 <data> elements of a property list. */
std::optional<MetaHeader> readFromDataElements(const char* text, size_t size)
{
    size_t decodedTotal = 0;
    size_t p = 0;
    while (p < size && decodedTotal < kMaxDecodedBytes) {
        const size_t open = findIn(text, p, size, "<data>");
        if (open == size)
            break;
        const size_t start = open + 6;
        const size_t close = findIn(text, start, size, "</data>");
        std::string decoded;
        decodeBase64(text + start, close - start, decoded, kMaxDecodedBytes - decodedTotal);
        decodedTotal += decoded.size() + 1;
        if (auto header = readPlain(decoded.data(), decoded.size()))
            return header;
        p = close;
    }
    return std::nullopt;
}

std::string trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlankOrControl(text[first]))
        ++first;
    while (last > first && isBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool isValidUtf8(const std::string& text)
{
    // No overlong forms, surrogates or values past U+10FFFF.
    return isValidUtf8Text(text);
}

std::optional<MetaHeader> readMetaHeader(const char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return std::nullopt;
    if (auto header = readPlain(data, size))
        return header;
    return readFromDataElements(data, size);
}

std::optional<MetaHeader> readMetaHeaderFromFile(const std::filesystem::path& file, size_t maxBytes)
{
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr)
        return std::nullopt;
    std::string head(maxBytes, '\0');
    const size_t read = std::fread(head.data(), 1, maxBytes, stream);
    std::fclose(stream);
    head.resize(read);
    return readMetaHeader(head.data(), head.size());
}

std::vector<std::string> splitTagTexts(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size() && parts.size() < kMaxTagTexts) {
        size_t end = text.find_first_of(";,", start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = trimmed(text.substr(start, end - start));
        if (!part.empty())
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

PresetMetaData toMetaData(
    const MetaHeader& header, const KT_Tags::Description& tags, const std::string& origin)
{
    PresetMetaData meta;
    meta.author = header.author;
    meta.description = header.description;
    meta.usage = header.usage;
    const std::array<std::pair<const char*, const std::string*>, 3> texts = { {
        { "Categories", &header.categories },
        { "Features", &header.features },
        { "Character", &header.character },
    } };
    size_t logged = 0;
    for (const auto& [groupName, text] : texts) {
        for (const std::string& part : splitTagTexts(*text)) {
            const KT_Tags::Tag* tag = tags.findTagByText(groupName, part);
            const KT_Tags::TagGroup* group
                = tag != nullptr ? tags.findGroupByTagID(tag->id) : nullptr;
            // Only the groups the user sees: a header cannot set a favourite mark.
            if (group == nullptr || tag->id < KT_Tags::kFirstUserTagID) {
                if (logged++ < kMaxLoggedUnknownTags)
                    KT_STD::debugPrint("Preset scan: unknown tag '%s' (%s) in %s\n", part.c_str(),
                        groupName, origin.c_str());
                continue;
            }
            std::vector<int64_t>& ids = meta.tags[group->id];
            if (std::find(ids.begin(), ids.end(), tag->id) == ids.end())
                ids.push_back(tag->id);
        }
    }
    return meta;
}

} // namespace KT_PresetMetaReader
