// The framework's scanf and its number readers.
#include "KantilFrame/Base/KT_Print.h"

#include <cfloat>
#include <cmath>

namespace KT_STD {

namespace {

constexpr double kNegativePowers[24]
    = { 1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13,
          1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23 };

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

/** Unsigned decimal digits (wrapping at 32 bits, as the int readers of C do on overflow). */
int parseDigits(const char* text, uint32_t* out)
{
    uint32_t value = 0;
    int n = 0;
    for (; isDigit(text[n]); ++n)
        value = value * 10u + uint32_t(text[n] - '0');
    *out = value;
    return n;
}

float toFloat(double value)
{
    if (value > double(FLT_MAX))
        return HUGE_VALF;
    if (value < -double(FLT_MAX))
        return -HUGE_VALF;
    return float(value);
}

/** Copies the text up to the delimiter (or its end) into a bounded target; returns the length
 *  passed over, which may be more than what fits. */
int scanText(const char* text, char delimiter, const ScanText* target)
{
    size_t stored = 0;
    int n = 0;
    for (; text[n] && text[n] != delimiter; ++n) {
        if (target->data && stored + 1 < target->capacity)
            target->data[stored++] = text[n];
    }
    if (target->data && target->capacity > 0)
        target->data[stored] = 0;
    return n;
}

} // namespace

int parseInt(const char* text, int32_t* out)
{
    if (!text)
        return 0;
    const bool negative = text[0] == '-';
    uint32_t magnitude = 0;
    const int digits = parseDigits(text + (negative ? 1 : 0), &magnitude);
    const int read = digits + (negative ? 1 : 0);
    if (read > 0 && out)
        *out = int32_t(negative ? 0u - magnitude : magnitude); // a lone '-' stores 0
    return read;
}

int parseHex(const char* text, int32_t* out)
{
    if (!text)
        return 0;
    uint32_t value = 0;
    int n = 0;
    for (; hexValue(text[n]) >= 0; ++n)
        value = (value << 4) | uint32_t(hexValue(text[n]));
    if (n > 0 && out)
        *out = int32_t(value);
    return n;
}

int parseFloat(const char* text, float* out)
{
    if (!text)
        return 0;
    int n = 0;
    const bool negative = text[0] == '-';
    if (negative)
        ++n;
    double value = 0.0;
    for (; isDigit(text[n]); ++n)
        value = value * 10.0 + double(text[n] - '0');
    if (text[n] == '.' || text[n] == ',') {
        ++n;
        const double whole = value;
        bool onlyZeros = true;
        int fractionDigits = 0;
        for (; isDigit(text[n]); ++n, ++fractionDigits) {
            value = value * 10.0 + double(text[n] - '0');
            onlyZeros = onlyZeros && text[n] == '0';
        }
        if (onlyZeros)
            value = whole;
        else if (fractionDigits < 24)
            value *= kNegativePowers[fractionDigits];
        else
            value *= std::pow(10.0, -fractionDigits);
    }
    if (n > 0 && out)
        *out = toFloat(negative ? -value : value);
    return n;
}

int SScanf(const char* text, const char* format, ArgRecord& record)
{
    if (!text || !format)
        return 0;
    const char* const start = text;
    const char* f = skipBlanks(format);
    const char* t = skipBlanks(text);
    int stored = 0;
    while (*f && *t) {
        if (*f != '%') {
            ++f; // a plain format character passes over one text character, unchecked
            ++t;
            continue;
        }
        const char conversion = f[1];
        if (conversion == 0)
            break;
        t = skipBlanks(t);
        const char delimiter = f[2];
        switch (conversion) {
        case 'd':
        case 'u':
        case 'x':
        case 'X':
        case 'f':
        case 'c':
        case 's': {
            // A null target skips its field: the text is read over, nothing is stored or counted.
            void* target = getNextPtr(record);
            if (conversion == 'd') {
                int32_t ignored = 0;
                t += parseInt(t, target ? static_cast<int32_t*>(target) : &ignored);
            } else if (conversion == 'u') {
                uint32_t value = 0;
                const int n = parseDigits(t, &value);
                if (n > 0 && target)
                    *static_cast<uint32_t*>(target) = value;
                t += n;
            } else if (conversion == 'x' || conversion == 'X') {
                int32_t ignored = 0;
                t += parseHex(t, target ? static_cast<int32_t*>(target) : &ignored);
            } else if (conversion == 'f') {
                float ignored = 0.0f;
                t += parseFloat(t, target ? static_cast<float*>(target) : &ignored);
            } else if (conversion == 'c') {
                const ScanText* character = static_cast<const ScanText*>(target);
                if (character && character->data && character->capacity > 0) {
                    character->data[0] = *t; // the text does not advance
                    if (character->capacity > 1)
                        character->data[1] = 0;
                }
            } else {
                const ScanText none { nullptr, 0 };
                t += scanText(t, delimiter, target ? static_cast<const ScanText*>(target) : &none);
            }
            if (target)
                ++stored;
            break;
        }
        case 'S': {
            debugPrint("percent-S not supported in SScanf!");
            getNextPtr(record);
            while (*t && *t != delimiter)
                ++t;
            break;
        }
        default:
            if (t > start)
                --t;
            break;
        }
        if (*t == 0)
            break;
        f += 2;
    }
    return stored;
}

} // namespace KT_STD
