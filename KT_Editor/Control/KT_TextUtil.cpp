#include "KT_Editor/Control/KT_TextUtil.h"

#include "KantilFrame/Base/KT_Print.h"

#include <cstring>
#include <regex>

namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

std::vector<std::string> splitAtLineEnds(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        parts.emplace_back(text, start, end - start);
        while (end < text.size() && isLineEnd(text[end]))
            ++end;
        start = end;
    }
    return parts;
}

} // namespace

std::vector<std::string> splitByRegex(const std::string& text, const std::string& pattern)
{
    if (pattern == kLineBreakPattern)
        return splitAtLineEnds(text);
    std::vector<std::string> parts;
    try {
        const std::regex expression(pattern);
        // The token iterator would hand out one empty part for an empty text.
        if (text.empty())
            return parts;
        // -1 picks the text between matches; the iterator leaves out an empty last part.
        std::sregex_token_iterator it(text.begin(), text.end(), expression, -1);
        for (const std::sregex_token_iterator end; it != end; ++it)
            parts.push_back(it->str());
    } catch (const std::regex_error& error) {
        KT_STD::debugPrint(
            "splitByRegex: pattern '%s' refused (%s)", pattern.c_str(), error.what());
        parts.clear();
        if (!text.empty())
            parts.push_back(text);
    }
    return parts;
}

void KT_copyBounded(char* target, size_t size, const char* text)
{
    if (size == 0)
        return;
    const size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
    if (length > 0)
        std::memcpy(target, text, length);
    target[length] = '\0';
}

size_t KT_utf8CutAt(const char* text, size_t limit)
{
    return KT_utf8CutAt(text, strnlen(text, limit + 1), limit);
}

size_t KT_utf8CutAt(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}
