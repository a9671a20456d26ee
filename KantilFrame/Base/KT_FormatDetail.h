#pragma once
/**
 * Pieces of the format language shared by the log writer and `KT_STD::sprintv` (internal to the
 * base library). Any thread.
 */
#include "KantilFrame/Base/KT_Print.h"

#include <cstdint>
#include <cstring>

namespace KT_STD::detail {

/**
 * Reads the precision text after "%.": an optional '-', digits, then 'f'. On success returns true
 * with the decimals and `next` after the 'f'. A negative value or a missing 'f' is malformed:
 * false, and `next` is where the format goes on (after the 'f' that closed a negative precision,
 * else at the character that stopped the digits).
 */
inline bool parsePrecision(const char* p, int* decimals, const char** next)
{
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value < 1000 ? value * 10 + (*p - '0') : value;
    if (negative)
        value = -value;
    if (*p == 'f') {
        *next = p + 1;
        *decimals = value;
        return value >= 0;
    }
    *next = p;
    return false;
}

/** Note name of n (floor modulo 12) followed by its octave n / 12 (floored): 61 gives "C#5". */
inline int noteText(char* target, int32_t note)
{
    const int64_t wide = note;
    const int64_t octave = wide >= 0 ? wide / 12 : -((11 - wide) / 12);
    const char* name = kNoteNames[wide - octave * 12];
    const int nameLength = int(std::strlen(name));
    std::memcpy(target, name, size_t(nameLength));
    return nameLength + intToText(target + nameLength, int32_t(octave), 1);
}

} // namespace KT_STD::detail
