#include "KT_View/KT_ScriptLine.h"

#include "KantilFrame/Base/KT_Print.h"

#include <cstring>

const KT_ScriptAttribute kScriptAttributes[46] = {
    { "type", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "bounds", KT_SCRIPT_FLOAT },
    { "inset", KT_SCRIPT_FLOAT },
    { "parent", KT_SCRIPT_TEXT },
    { "layerMask", KT_SCRIPT_HEX },
    { "prototype", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "path", KT_SCRIPT_DECIMAL },
    { "type", KT_SCRIPT_TEXT },
    { "filename", KT_SCRIPT_TEXT },
    { "control", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "id", KT_SCRIPT_DECIMAL },
    { "value", KT_SCRIPT_TEXT },
    { "graphic", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "id", KT_SCRIPT_DECIMAL },
    { "value", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "id", KT_SCRIPT_DECIMAL },
    { "value", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "rgba", KT_SCRIPT_HEX },
    { "location", KT_SCRIPT_FLOAT },
    { "name", KT_SCRIPT_TEXT },
    { "parent", KT_SCRIPT_TEXT },
    { "rgba", KT_SCRIPT_HEX },
    { "location", KT_SCRIPT_FLOAT },
    { "control", KT_SCRIPT_TEXT },
    { "port", KT_SCRIPT_TEXT },
    { "listento", KT_SCRIPT_TEXT },
    { "extport", KT_SCRIPT_TEXT },
    { "control", KT_SCRIPT_TEXT },
    { "port", KT_SCRIPT_TEXT },
    { "module", KT_SCRIPT_TEXT },
    { "parameter", KT_SCRIPT_TEXT },
    { "valuestring", KT_SCRIPT_TEXT },
    { "filename", KT_SCRIPT_TEXT },
    { "filename", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "name", KT_SCRIPT_TEXT },
    { "type", KT_SCRIPT_TEXT },
    { "property", KT_SCRIPT_TEXT },
    { "id", KT_SCRIPT_DECIMAL },
    { "value", KT_SCRIPT_TEXT },
};

void KT_ScriptLine::clear()
{
    std::memset(text, 0, sizeof text);
    std::memset(numberScratch, 0, sizeof numberScratch);
    std::memset(floats, 0, sizeof floats);
    std::memset(integers, 0, sizeof integers);
    std::memset(hexValues, 0, sizeof hexValues);
    tokenCount = 0;
    for (char*& t : tokens)
        t = nullptr;
}

const char* KT_ScriptLine::token(int32_t i) const
{
    return i >= 0 && i <= tokenCount && i < kMaxTokens ? tokens[i] : nullptr;
}

void readScriptLine(int32_t& position, const char* text, int32_t length, KT_ScriptLine& line)
{
    line.clear();
    int32_t stored = 0;
    bool inQuotes = false;
    bool afterSeparator = false;
    line.tokens[0] = line.text;
    const auto store = [&](char c) {
        if (stored < KT_ScriptLine::kTextBytes - 1)
            line.text[stored++] = c;
    };

    while (position < length) {
        const char c = text[position];
        if (c == 0 || c == '\n' || c == '\r') {
            ++position;
            break;
        }
        const char next = position + 1 < length ? text[position + 1] : 0;
        if (c == '\'') {
            inQuotes = !inQuotes;
        } else if (c == ' ' || c == '\t' || c == '=') {
            if (stored == 0) {
                // leading separators are skipped
            } else if (inQuotes) {
                store(' ');
            } else if (!afterSeparator) {
                store(0);
                // Tokens beyond the table are still separated but no longer indexed.
                if (line.tokenCount + 1 < KT_ScriptLine::kMaxTokens)
                    line.tokens[line.tokenCount + 1] = line.text + stored;
                ++line.tokenCount;
                afterSeparator = true;
            }
        } else if (c == '/' && next == '/') {
            while (position < length && text[position] != '\n' && text[position] != '\r'
                && text[position] != 0)
                ++position;
            continue;
        } else if (c == '/' && next == '*') {
            position += 2;
            while (position < length
                && !(text[position] == '*' && position + 1 < length && text[position + 1] == '/'))
                ++position;
            position = position < length ? position + 2 : length;
            continue;
        } else {
            store(c);
            afterSeparator = false;
        }
        ++position;
    }
    line.text[stored < KT_ScriptLine::kTextBytes ? stored : KT_ScriptLine::kTextBytes - 1] = 0;
}

const char* getScriptAttribute(KT_ScriptLine& line, int32_t attribute, int32_t* count)
{
    int32_t dummy = 0;
    int32_t& n = count ? *count : dummy;
    n = 0;
    if (attribute < 0 || attribute >= int32_t(sizeof kScriptAttributes / sizeof *kScriptAttributes))
        return nullptr;
    const KT_ScriptAttribute& attr = kScriptAttributes[attribute];
    const int32_t lastToken = line.tokenCount < KT_ScriptLine::kMaxTokens - 1
        ? line.tokenCount
        : KT_ScriptLine::kMaxTokens - 1;
    const char* value = nullptr;
    for (int32_t i = 0; i < lastToken; ++i) {
        if (std::strcmp(line.tokens[i], attr.name) == 0) {
            value = line.tokens[i + 1];
            break;
        }
    }
    if (!value)
        return nullptr;
    n = 1;
    if (attr.valueType == KT_SCRIPT_TEXT)
        return value;

    // Split a copy at blanks and parse each piece into the array of the attribute's type.
    std::strncpy(line.numberScratch, value, sizeof line.numberScratch - 1);
    line.numberScratch[sizeof line.numberScratch - 1] = 0;
    int32_t parsed = 0;
    char* piece = line.numberScratch;
    while (*piece && parsed < KT_ScriptLine::kMaxNumbers) {
        while (*piece == ' ')
            ++piece;
        if (!*piece)
            break;
        char* end = piece;
        while (*end && *end != ' ')
            ++end;
        const char saved = *end;
        *end = 0;
        switch (attr.valueType) {
        case KT_SCRIPT_DECIMAL:
            KT_STD::sscanv(piece, "%d", &line.integers[parsed]);
            break;
        case KT_SCRIPT_UNSIGNED:
            KT_STD::sscanv(piece, "%u", reinterpret_cast<uint32_t*>(&line.integers[parsed]));
            break;
        case KT_SCRIPT_FLOAT:
            KT_STD::sscanv(piece, "%f", &line.floats[parsed]);
            break;
        default:
            KT_STD::sscanv(piece, "%x", &line.hexValues[parsed]);
            break;
        }
        ++parsed;
        *end = saved;
        piece = end;
    }
    n = parsed;
    return value;
}
