#include "KantilFrame/Parameters/KT_PresetText.h"

#include "KT_Files/KT_BinaryStateCodec.h"
#include "KT_Files/KT_String.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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

namespace KT_PresetText {

namespace {

/** The 1-based line of position at in text. */
int32_t lineAt(const char* text, size_t at)
{
    int32_t line = 1;
    for (size_t p = 0; p < at; ++p)
        if (text[p] == '\n')
            ++line;
    return line;
}

std::string inLine(int32_t line, const std::string& what)
{
    return "line " + std::to_string(line) + " " + what;
}

bool isNumberStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

/** "" when one line's kept characters (blanks outside quotes dropped) parse. */
std::string lineProblem(const std::string& kept, int32_t line)
{
    if (kept.empty())
        return {};
    if (kept.size() > size_t(kMaxLineCharacters))
        return inLine(line, "is longer than any preset line");
    const size_t equals = kept.find('=');
    if (equals == std::string::npos)
        return inLine(line, "does not parse (no \"name=value\")");
    if (equals == 0)
        return inLine(line, "does not parse (no name before '=')");
    const std::string key = kept.substr(0, equals);
    const std::string value = kept.substr(equals + 1);
    for (const char c : key)
        if (c == '\'' || static_cast<unsigned char>(c) >= 0x80)
            return inLine(line, "does not parse (a damaged name)");
    if (value.empty())
        return {};
    if (key == "#nm" || key == "#nv") {
        for (const char c : value)
            if (c < '0' || c > '9')
                return inLine(line, "does not parse (" + key + " is not a whole number)");
        return {};
    }
    if (key == "#Vers") {
        for (const char c : value)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return inLine(line, "does not parse (the version is not a hex number)");
        return {};
    }
    if (value[0] == '\'') {
        if (value.size() < 2 || value.back() != '\'')
            return inLine(line, "does not parse (a quoted name does not close)");
        return {};
    }
    if (isNumberStart(value[0]) && key[0] != '#') {
        char* end = nullptr;
        std::strtod(value.c_str(), &end);
        if (end == nullptr || *end != 0)
            return inLine(line, "does not parse (\"" + value + "\" is not a number)");
    }
    return {};
}

} // namespace

std::string findDamage(const char* text, size_t length)
{
    if (text == nullptr)
        return "there is no text";
    const size_t end = strnlen(text, length);
    size_t p = 0;
    // The meta header: it ends where the reader's walk ends it, or the text was cut inside it.
    for (const char* mark : { "@Meta", "@meta" }) {
        const char* found = static_cast<const char*>(memmem(text, end, mark, 5));
        if (found == nullptr)
            continue;
        const size_t header = size_t(found - text);
        if (header < 2 || text[header - 2] != '/' || text[header - 1] != '*')
            break;
        const size_t closer = walkMetaHeader(text, header + 5, end, [](int, size_t, size_t) {});
        if (closer >= end)
            return inLine(lineAt(text, header),
                "opens the meta header, which never ends (the "
                "text is cut)");
        p = closer + 2;
        break;
    }
    std::string kept;
    bool quoted = false;
    size_t lineStart = p;
    bool lineHasText = false;
    // Script blocks are program text that the script machine reads, which may end a block
    // elsewhere than at its first "?>": after one, only the text's ends are checked.
    bool scripted = false;
    auto at = [&](size_t q) { return q < end ? text[q] : char(0); };
    while (p < end) {
        const char c = text[p];
        if (c == '\n' || c == '\r') {
            const std::string problem
                = scripted ? std::string() : lineProblem(kept, lineAt(text, lineStart));
            if (!problem.empty())
                return problem;
            kept.clear();
            quoted = false;
            lineHasText = false;
            ++p;
            lineStart = p;
            continue;
        }
        lineHasText = true;
        if (c == '$' && at(p + 1) == '$' && at(p + 2) != '$' && at(p + 3) != '$') {
            // The binary section's marker "$$$$<count>" ends the lines; the section checks
            // itself (the codec's checksum), so it must decode whole.
            const std::string problem = lineProblem(kept, lineAt(text, lineStart));
            if (!problem.empty())
                return problem;
            if (p < 2 || text[p - 1] != '$' || text[p - 2] != '$')
                return {};
            int64_t count = 0;
            int32_t digits = 0;
            for (size_t q = p + 2; q < end && digits < 12; ++q, ++digits) {
                if (text[q] < '0' || text[q] > '9')
                    break;
                count = count * 10 + (text[q] - '0');
            }
            if (count <= 0 || count > kMaxBinaryBytes)
                return inLine(lineAt(text, p), "holds a binary section of no usable size");
            std::vector<uint8_t> scratch(size_t(count) + 16, 0);
            if (!decompressBinaryState(scratch.data(), text + p + 2, end - (p + 2), int32_t(count)))
                return inLine(lineAt(text, p), "starts a binary section that is damaged or cut");
            return {};
        }
        if (c == '$') {
            // The reader passes over a '$' that starts no marker.
            ++p;
            continue;
        }
        if (c == '/' && at(p + 1) == '/') {
            while (p < end && text[p] != '\n' && text[p] != '\r')
                ++p;
            continue;
        }
        if (c == '/' && at(p + 1) == '*') {
            const char* close
                = static_cast<const char*>(memmem(text + p + 2, end - (p + 2), "*/", 2));
            if (close == nullptr)
                return inLine(lineAt(text, p), "opens a comment that never ends (the text is cut)");
            p = size_t(close - text) + 2;
            continue;
        }
        if (c == '<' && at(p + 1) == '?') {
            const char* close
                = static_cast<const char*>(memmem(text + p + 2, end - (p + 2), "?>", 2));
            if (close == nullptr)
                return inLine(lineAt(text, p),
                    "opens a script block that never ends (the text "
                    "is cut)");
            p = size_t(close - text) + 2;
            scripted = true;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (!scripted && ((u < 0x20 && c != '\t') || u == 0x7f || (u >= 0x80 && !quoted))) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", unsigned(u));
            return inLine(
                lineAt(text, p), std::string("holds a byte no preset text has (") + code + ")");
        }
        if (c == '\'')
            quoted = !quoted;
        if (quoted || (c != ' ' && c != '\t'))
            kept += c;
        ++p;
    }
    // Every writer ends its lines: a last line without its end was cut (a blank or a comment
    // at the very end tells nothing and passes).
    if (lineHasText && !kept.empty())
        return inLine(lineAt(text, lineStart), "ends without its line end (the text is cut)");
    return scripted ? std::string() : lineProblem(kept, lineAt(text, lineStart));
}

} // namespace KT_PresetText
