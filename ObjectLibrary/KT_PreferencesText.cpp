#include "ObjectLibrary/KT_PreferencesText.h"

namespace KT_PreferencesText {

namespace {

/** The escape letter of a byte at text[i], or 0 when the byte is written as it is. */
char escapeLetter(const char* text, size_t i)
{
    switch (text[i]) {
    case '\\':
        return 'b';
    case ':':
        return 'c';
    case '=':
        return 'e';
    case '\'':
        return 'q';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '/':
        // Only a slash that would open a comment needs it.
        return text[i + 1] == '/' || text[i + 1] == '*' ? 's' : 0;
    default:
        return 0;
    }
}

/** The byte of an escape letter, or 0 when the letter names no escape. */
char decodedByte(char letter)
{
    switch (letter) {
    case 'b':
        return '\\';
    case 'c':
        return ':';
    case 'e':
        return '=';
    case 'q':
        return '\'';
    case 't':
        return '\t';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 's':
        return '/';
    default:
        return 0;
    }
}

} // namespace

void appendEscaped(std::string& out, const char* text, size_t maxBytes)
{
    if (text == nullptr)
        return;
    size_t used = 0;
    for (size_t i = 0; text[i] != 0; ++i) {
        const char letter = escapeLetter(text, i);
        const size_t need = letter != 0 ? 2 : 1;
        if (maxBytes != std::string::npos && used + need > maxBytes)
            return;
        if (letter != 0) {
            out += '\\';
            out += letter;
        } else {
            out += text[i];
        }
        used += need;
    }
}

void unescapeInPlace(char* text)
{
    if (text == nullptr)
        return;
    char* write = text;
    for (const char* read = text; *read != 0; ++read) {
        if (*read == '\\' && read[1] != 0) {
            if (const char byte = decodedByte(read[1])) {
                *write++ = byte;
                ++read;
                continue;
            }
        }
        *write++ = *read;
    }
    *write = 0;
}

} // namespace KT_PreferencesText
