#pragma once
// JSON text for the independent checkers the tests hand data to (Python scripts reading it).

#include <cstdio>
#include <string>
#include <vector>

namespace JsonText {

/** A JSON string literal of the bytes: quotes and backslashes escaped, control bytes as \u. */
inline std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace JsonText
