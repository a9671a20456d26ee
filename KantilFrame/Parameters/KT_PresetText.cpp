#include "KantilFrame/Parameters/KT_PresetText.h"

#include "KT_Files/KT_String.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace KT_PresetText {

std::string escapeMetaText(const char* text, size_t length)
{
    if (text == nullptr)
        return {};
    const std::string escaped = KT_STD::escapeString(std::string(text, length));
    // Neither '*' nor '/' is escaped above, so "*/" in the result is "*/" of the text.
    std::string out;
    out.reserve(escaped.size() + 4);
    for (size_t i = 0; i < escaped.size(); ++i) {
        out += escaped[i];
        if (escaped[i] == '*' && i + 1 < escaped.size() && escaped[i + 1] == '/')
            out += '\\';
    }
    return out;
}

void unescapeMetaText(char* text)
{
    if (text == nullptr)
        return;
    // "\/" only where the backslash is not itself the second half of an escape.
    char* write = text;
    for (const char* read = text; *read != 0;) {
        if (read[0] == '\\' && read[1] == '/') {
            *write++ = '/';
            read += 2;
        } else if (read[0] == '\\' && read[1] != 0) {
            *write++ = *read++;
            *write++ = *read++;
        } else {
            *write++ = *read++;
        }
    }
    *write = 0;
    KT_STD::unescape(text);
}

size_t walkMetaHeader(const char* text, size_t start, size_t size,
    const std::function<void(int key, size_t valueStart, size_t valueLength)>& onValue)
{
    std::array<bool, 6> seen {};
    size_t p = start;
    while (p < size) {
        if (text[p] == '*' && p + 1 < size && text[p + 1] == '/')
            return p;
        int key = -1;
        for (int k = 0; k < 6 && key < 0; ++k) {
            const size_t length = std::strlen(kMetaKeys[k]);
            if (!seen[size_t(k)] && p + length <= size
                && std::memcmp(text + p, kMetaKeys[k], length) == 0)
                key = k;
        }
        if (key < 0) {
            ++p;
            continue;
        }
        seen[size_t(key)] = true;
        size_t q = p + std::strlen(kMetaKeys[key]);
        while (q < size && static_cast<unsigned char>(text[q]) <= ' ')
            ++q;
        p = q;
        if (q >= size || text[q] != '\'')
            continue;
        size_t v = q + 1;
        while (v < size && text[v] != '\'')
            v += text[v] == '\\' ? 2 : 1;
        if (v >= size) {
            // Not closed: absent; the rest is read as header text again.
            p = q + 1;
            continue;
        }
        onValue(key, q + 1, v - q - 1);
        p = v + 1;
    }
    return size;
}

size_t countLineEnds(const char* text, size_t length)
{
    size_t count = 0;
    for (size_t i = 0; text != nullptr && i < length; ++i)
        count += text[i] == '\r' || text[i] == '\n' ? 1 : 0;
    return count;
}

void pairLineEnds(char* text, size_t capacity)
{
    if (text == nullptr || capacity == 0)
        return;
    const size_t length = strnlen(text, capacity);
    std::string paired;
    paired.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        const bool lineEnd = text[i] == '\r' || text[i] == '\n';
        if (lineEnd && i + 1 < length && (text[i + 1] == '\r' || text[i + 1] == '\n')
            && text[i + 1] != text[i]) {
            paired += "\r\n";
            ++i;
        } else if (lineEnd) {
            paired += "\r\n";
        } else {
            paired += text[i];
        }
    }
    const size_t kept = paired.size() < capacity ? paired.size() : capacity - 1;
    std::memcpy(text, paired.data(), kept);
    text[kept] = 0;
}

bool matchesShortName(const char* field, size_t size, bool alternatives, const char* name)
{
    if (field == nullptr || name == nullptr)
        return false;
    if (!alternatives)
        return strnlen(field, size) < size && std::strcmp(field, name) == 0;
    size_t at = 0;
    while (at < size && field[at] != '\0') {
        const size_t length = strnlen(field + at, size - at);
        if (at + length < size && std::strcmp(field + at, name) == 0)
            return true;
        at += length + 1;
    }
    return false;
}

void stripModuleNumber(char* name)
{
    if (name == nullptr)
        return;
    size_t length = std::strlen(name);
    for (int cut = 0; cut < 2 && length > 1; ++cut) {
        if (static_cast<unsigned char>(name[length - 1]) > static_cast<unsigned char>('@'))
            break;
        name[--length] = 0;
    }
}

int32_t roundHalfAway(float value)
{
    const double rounded = std::round(double(value));
    if (!(rounded > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(rounded < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

} // namespace KT_PresetText
