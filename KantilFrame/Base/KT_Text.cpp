// The KT_STD text routines: searching, note names, suffixes, trimming, splitting, line reading.
#include "KantilFrame/Base/KT_Print.h"

#include "Platform/KT_Platform.h"

#include <cstring>

namespace KT_STD {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isWhite(char c, bool allWhiteSpace)
{
    return isBlankOrTab(c) || (allWhiteSpace && (c == '\r' || c == '\n'));
}

} // namespace

int32_t Strlen(const char* text)
{
    return text ? int32_t(std::strlen(text)) : 0;
}

int find(const char* needle, const char* text)
{
    if (!needle || !text || !*needle || !*text)
        return -1;
    const char* hit = std::strstr(text, needle);
    return hit ? int(hit - text) : -1;
}

const char* Find(const char* text, const char* item, bool /*flag*/)
{
    if (!text || !item || !*text)
        return nullptr;
    return std::strstr(text, item);
}

int toLower(char* target, const char* source)
{
    int n = 0;
    if (source) {
        for (; source[n]; ++n)
            target[n] = lowerAscii(source[n]);
    }
    target[n] = 0;
    return n;
}

int findNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern || !*pattern)
        return 0;
    if (lowerAscii(text[0]) != lowerAscii(pattern[0]))
        return 0;
    if (!pattern[1])
        return 1;
    int p = 1;
    for (int i = 1; text[i]; ++i) {
        if (lowerAscii(text[i]) != lowerAscii(pattern[p]))
            continue;
        if (!pattern[p + 1])
            return i;
        ++p;
    }
    return 0;
}

float getNote(const char* name)
{
    int note = 24;
    int octaveSign = 1;
    for (int i = 0; name && i < 3 && name[i]; ++i) {
        switch (name[i]) {
        case 'C':
        case 'c':
            break;
        case 'D':
        case 'd':
            note += 2;
            break;
        case 'E':
        case 'e':
            note += 4;
            break;
        case 'F':
        case 'f':
            note += 5;
            break;
        case 'G':
        case 'g':
            note += 7;
            break;
        case 'A':
        case 'a':
            note += 9;
            break;
        case 'B':
        case 'H':
        case 'h':
            note += 11;
            break;
        case '#':
            note += 1;
            break;
        case 'b':
            note -= 1;
            break;
        case '-':
            octaveSign = -1;
            break;
        case '1':
        case '2':
        case '3':
        case '4':
            note += 12 * (name[i] - '0') * octaveSign;
            break;
        default:
            break; // '0' and octaves above 4 add nothing
        }
    }
    return float(note);
}

const char* fileNameFromPath(const char* path)
{
    if (!path)
        return path;
    const char* result = path;
    for (const char* p = path + 1; *p; ++p) {
        if ((p[-1] == '/' || p[-1] == '\\') && p - 1 != path)
            result = p;
    }
    return result;
}

void removeSuffix(char* path, const char* suffixList)
{
    if (!path || !suffixList)
        return;
    const size_t pathLength = std::strlen(path);
    const char* item = suffixList;
    while (*item) {
        const char* end = std::strchr(item, ',');
        const size_t length = end ? size_t(end - item) : std::strlen(item);
        if (length > 0 && length < pathLength && path[pathLength - length - 1] == '.'
            && std::strncmp(path + pathLength - length, item, length) == 0) {
            path[pathLength - length - 1] = 0;
            return;
        }
        if (!end)
            break;
        item = end + 1;
    }
}

int truncateMiddle(char* target, const char* text, int n)
{
    if (n < 1 || !target)
        return 0;
    const int length = Strlen(text);
    if (length <= n) {
        std::memcpy(target, text ? text : "", size_t(length) + 1);
        return length;
    }
    int written;
    if (n <= 7) {
        std::memcpy(target, text, size_t(n));
        written = n;
    } else {
        const int half = n / 2;
        std::memcpy(target, text, size_t(half));
        std::memcpy(target + half, "...", 3);
        written = half + 3;
        if (half > 3) {
            std::memcpy(target + written, text + length - (half - 3), size_t(half - 3));
            written += half - 3;
        }
    }
    target[written] = 0;
    return written;
}

char* toUpper(char* text)
{
    for (char* p = text; p && *p; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
    }
    return text;
}

char* trimWhitespace(char* text)
{
    if (!text)
        return text;
    const char* read = text;
    char* write = text;
    while (isBlankOrTab(*read))
        ++read;
    bool pendingBlank = false;
    for (; *read; ++read) {
        if (isBlankOrTab(*read)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank)
            *write++ = ' ';
        pendingBlank = false;
        *write++ = *read;
    }
    *write = 0;
    return text;
}

std::vector<std::string> stdString_split(
    const std::string& text, char separator, char escape, bool skipEmpty)
{
    std::vector<std::string> pieces;
    auto add = [&](size_t from, size_t to) {
        if (!skipEmpty || to > from)
            pieces.emplace_back(text, from, to - from);
    };
    bool escaped = false;
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == separator && !escaped) {
            add(pieceStart, i);
            pieceStart = i + 1;
        } else if (escape != 0 && c == escape) {
            escaped = !escaped;
            continue;
        }
        escaped = false;
    }
    add(pieceStart, text.size());
    return pieces;
}

std::string stdString_trimWhitespaces(const std::string& text, bool allWhiteSpace)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isWhite(text[first], allWhiteSpace))
        ++first;
    while (last > first && isWhite(text[last - 1], allWhiteSpace))
        --last;
    return text.substr(first, last - first);
}

std::vector<std::string> stdString_trimEach(
    const std::vector<std::string>& texts, bool allWhiteSpace, bool skipEmpty)
{
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const std::string& text : texts) {
        std::string trimmed = stdString_trimWhitespaces(text, allWhiteSpace);
        if (!skipEmpty || !trimmed.empty())
            result.push_back(std::move(trimmed));
    }
    return result;
}

uint32_t getTickCount()
{
    return KT_Platform::tickCountMs();
}

} // namespace KT_STD

int KT_TextReader::readLine(char* target, int capacity)
{
    if (!text || text[position] == 0)
        return 0;
    if (capacity < 0)
        capacity = 0;
    int copied = 0;
    while (text[position] != 0 && text[position] != '\r' && text[position] != '\n') {
        if (copied < capacity && target)
            target[copied++] = text[position];
        ++position;
    }
    if (target)
        target[copied] = 0;
    if (text[position] != 0)
        ++position; // one line-break character: CR LF gives an empty line next
    ++lineCount;
    return copied + 1;
}
