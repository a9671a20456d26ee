#pragma once
/**
 * The host IDs of the published parameters, which the effect makes and the GUI reads back: a
 * published index in lower-case hexadecimal without leading zeros ("0", "1a", "1f"). Hosts may
 * hand them back in either case.
 */
#include <cstddef>
#include <cstdint>
#include <string>

namespace KT_AaxIds {

/** The ID of published index `published`; empty for a negative index. */
inline std::string parameterId(int32_t published)
{
    if (published < 0)
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    char text[8];
    size_t length = sizeof text;
    auto value = uint32_t(published);
    do {
        text[--length] = kDigits[value & 0xfu];
        value >>= 4;
    } while (value != 0);
    return std::string(text + length, sizeof text - length);
}

/**
 * The value of the ID's leading hexadecimal digits (either case); `digits` gets how many were
 * read. -1 when the value passes the largest index.
 */
inline int32_t leadingHexValue(const std::string& id, size_t& digits)
{
    int64_t value = 0;
    digits = 0;
    for (const char c : id) {
        int32_t digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * 16 + digit;
        if (value > INT32_MAX)
            return -1;
        ++digits;
    }
    return int32_t(value);
}

} // namespace KT_AaxIds
