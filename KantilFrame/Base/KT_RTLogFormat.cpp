#include "KantilFrame/Base/KT_RTLogFormat.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace KT_RTLogFormat {
namespace {

/** Bounded writer: counts what it keeps, drops the rest. */
struct Writer {
    char* out;
    int32_t left; // room for characters, the terminating zero excluded
    int32_t written = 0;

    void put(char c)
    {
        if (left > 0) {
            out[written++] = c;
            --left;
        }
    }
    void put(const char* text, int32_t length)
    {
        for (int32_t i = 0; i < length; ++i)
            put(text[i]);
    }
    void repeat(char c, int32_t count)
    {
        for (int32_t i = 0; i < count && left > 0; ++i)
            put(c);
    }
};

struct Field {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    int32_t width = 0;
    int32_t precision = -1;
    char length = 0; // 'H' hh, 'h', 'l', 'L' (ll, j, or long double), 'z', 't'
    char conversion = 0;
};

int32_t clampField(long value)
{
    return value < 0 ? 0 : value > kMaxField ? kMaxField : int32_t(value);
}

/** Writes sign, zero padding and body with the field's width and justification. */
void emitNumber(Writer& w, const Field& field, char sign, const char* prefix, const char* body,
    int32_t bodyLength, bool zeroPadAllowed)
{
    const int32_t prefixLength = int32_t(std::strlen(prefix));
    const int32_t total = (sign != 0 ? 1 : 0) + prefixLength + bodyLength;
    const int32_t pad = field.width > total ? field.width - total : 0;
    const bool zeroPad = field.zero && !field.left && zeroPadAllowed;
    if (!field.left && !zeroPad)
        w.repeat(' ', pad);
    if (sign != 0)
        w.put(sign);
    w.put(prefix, prefixLength);
    if (zeroPad)
        w.repeat('0', pad);
    w.put(body, bodyLength);
    if (field.left)
        w.repeat(' ', pad);
}

char signOf(const Field& field, bool negative)
{
    return negative ? '-' : field.plus ? '+' : field.space ? ' ' : 0;
}

/** Digits of value in the base, at least minDigits of them, into the end of buffer. */
int32_t unsignedDigits(char* buffer, int32_t capacity, unsigned long long value, unsigned base,
    bool upper, int32_t minDigits)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int32_t n = 0;
    while (value != 0 && n < capacity) {
        buffer[capacity - 1 - n++] = digits[value % base];
        value /= base;
    }
    while (n < minDigits && n < capacity)
        buffer[capacity - 1 - n++] = '0';
    return n;
}

void emitInteger(Writer& w, const Field& field, unsigned long long magnitude, bool negative)
{
    constexpr int32_t kCapacity = kMaxField + 32;
    char buffer[kCapacity];
    const unsigned base = field.conversion == 'o'              ? 8u
        : (field.conversion == 'x' || field.conversion == 'X') ? 16u
                                                               : 10u;
    const int32_t minDigits = field.precision < 0 ? 1 : field.precision;
    const int32_t n
        = unsignedDigits(buffer, kCapacity, magnitude, base, field.conversion == 'X', minDigits);
    const bool isSigned = field.conversion == 'd' || field.conversion == 'i';
    const char* prefix = "";
    if (field.alternate && magnitude != 0)
        prefix = field.conversion == 'x' ? "0x" : field.conversion == 'X' ? "0X" : "";
    emitNumber(w, field, isSigned ? signOf(field, negative) : 0, prefix, buffer + kCapacity - n, n,
        field.precision < 0);
}

long double powerOfTen(int32_t exponent)
{
    return std::pow(10.0L, static_cast<long double>(exponent));
}

/** Appends the decimal digits of value (no leading zeros, "0" for 0). */
int32_t appendUnsigned(char* target, unsigned long long value)
{
    char digits[24];
    int32_t n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int32_t i = 0; i < n; ++i)
        target[i] = digits[n - 1 - i];
    return n;
}

/** Fixed notation of a finite magnitude below 1e18 with the given places (at most the digit cap).
 */
int32_t fixedBody(char* target, long double magnitude, int32_t places)
{
    long double whole = std::floor(magnitude);
    long double fraction = magnitude - whole;
    unsigned long long fractionDigits = 0;
    if (places == 0) {
        whole = std::nearbyint(magnitude);
    } else {
        const long double scale = powerOfTen(places);
        long double scaled = std::nearbyint(fraction * scale);
        if (scaled >= scale) {
            scaled -= scale;
            whole += 1.0L;
        }
        fractionDigits = static_cast<unsigned long long>(scaled);
    }
    int32_t n = appendUnsigned(target, static_cast<unsigned long long>(whole));
    if (places > 0) {
        target[n++] = '.';
        char digits[24];
        const int32_t m = unsignedDigits(digits, 24, fractionDigits, 10, false, places);
        std::memcpy(target + n, digits + 24 - m, size_t(m));
        n += m;
    }
    return n;
}

/** Rounds a finite non-zero magnitude to significant digits; returns digits and the exponent. */
unsigned long long scientificDigits(long double magnitude, int32_t places, int32_t& exponent)
{
    if (magnitude == 0.0L) {
        exponent = 0;
        return 0;
    }
    exponent = int32_t(std::floor(std::log10(magnitude)));
    const long double low = powerOfTen(places);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const long double digits = std::nearbyint(magnitude * powerOfTen(places - exponent));
        if (digits >= low * 10.0L)
            ++exponent;
        else if (digits < low)
            --exponent;
        else
            return static_cast<unsigned long long>(digits);
    }
    return static_cast<unsigned long long>(
        std::nearbyint(magnitude * powerOfTen(places - exponent)));
}

int32_t scientificBody(char* target, long double magnitude, int32_t places, bool upper)
{
    int32_t exponent = 0;
    const unsigned long long digits = scientificDigits(magnitude, places, exponent);
    char text[24];
    const int32_t m = unsignedDigits(text, 24, digits, 10, false, places + 1);
    const char* first = text + 24 - m;
    int32_t n = 0;
    target[n++] = first[0];
    if (places > 0) {
        target[n++] = '.';
        std::memcpy(target + n, first + 1, size_t(m - 1));
        n += m - 1;
    }
    target[n++] = upper ? 'E' : 'e';
    target[n++] = exponent < 0 ? '-' : '+';
    const int32_t absolute = exponent < 0 ? -exponent : exponent;
    if (absolute < 10)
        target[n++] = '0';
    n += appendUnsigned(target + n, static_cast<unsigned long long>(absolute));
    return n;
}

/** Drops trailing zeros of the fraction (and a bare point) before any exponent. */
int32_t trimZeros(char* body, int32_t length)
{
    const char* point = static_cast<const char*>(std::memchr(body, '.', size_t(length)));
    if (point == nullptr)
        return length;
    int32_t end = 0;
    while (end < length && body[end] != 'e' && body[end] != 'E')
        ++end;
    int32_t cut = end;
    while (cut > 0 && body[cut - 1] == '0')
        --cut;
    if (cut > 0 && body[cut - 1] == '.')
        --cut;
    std::memmove(body + cut, body + end, size_t(length - end));
    return cut + (length - end);
}

void emitFloating(Writer& w, const Field& field, long double value)
{
    const bool upper
        = field.conversion == 'F' || field.conversion == 'E' || field.conversion == 'G';
    const bool negative = std::signbit(value);
    const char sign = signOf(field, negative);
    if (std::isnan(value) || std::isinf(value)) {
        const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        emitNumber(w, field, sign, "", text, 3, false);
        return;
    }
    const long double magnitude = std::fabs(value);
    const int32_t requested = field.precision < 0 ? 6 : field.precision;
    int32_t places = requested > kMaxFloatDigits ? kMaxFloatDigits : requested;
    int32_t padPlaces = requested > kMaxField ? kMaxField - places : requested - places;
    char body[96];
    int32_t n = 0;
    const char conversion = char(field.conversion | 0x20);
    if (conversion == 'g') {
        const int32_t significant = requested == 0 ? 1 : places == 0 ? 1 : places;
        int32_t exponent = 0;
        scientificDigits(magnitude, significant - 1, exponent);
        if (exponent < significant && exponent >= -4 && magnitude < 1e18L)
            n = fixedBody(body, magnitude, significant - 1 - exponent);
        else
            n = scientificBody(body, magnitude, significant - 1, upper);
        if (!field.alternate)
            n = trimZeros(body, n);
        padPlaces = 0;
    } else if (conversion == 'e' || magnitude >= 1e18L) {
        n = scientificBody(body, magnitude, places, upper);
        if (padPlaces > 0) {
            // Zeros requested beyond the digit cap go before the exponent.
            char* e = static_cast<char*>(std::memchr(body, upper ? 'E' : 'e', size_t(n)));
            const int32_t tail = int32_t(body + n - e);
            const int32_t extra = padPlaces < int32_t(sizeof(body)) - n ? padPlaces : 0;
            std::memmove(e + extra, e, size_t(tail));
            std::memset(e, '0', size_t(extra));
            n += extra;
            padPlaces = 0;
        }
    } else {
        n = fixedBody(body, magnitude, places);
        if (field.alternate && places == 0)
            body[n++] = '.';
    }
    if (padPlaces <= 0) {
        emitNumber(w, field, sign, "", body, n, true);
        return;
    }
    // Fixed notation past the digit cap: the cap's digits, then zeros; width is applied around
    // both.
    Field inner = field;
    inner.width = field.width > padPlaces ? field.width - padPlaces : 0;
    if (field.left) {
        inner.width = 0;
        emitNumber(w, inner, sign, "", body, n, true);
        w.repeat('0', padPlaces);
        const int32_t used = (sign != 0 ? 1 : 0) + n + padPlaces;
        w.repeat(' ', field.width > used ? field.width - used : 0);
        return;
    }
    emitNumber(w, inner, sign, "", body, n, true);
    w.repeat('0', padPlaces);
}

void emitText(Writer& w, const Field& field, const char* text)
{
    if (text == nullptr)
        text = "(null)";
    int32_t length = 0;
    const int32_t limit = field.precision < 0 ? INT32_MAX : field.precision;
    while (length < limit && text[length] != 0)
        ++length;
    const int32_t pad = field.width > length ? field.width - length : 0;
    if (!field.left)
        w.repeat(' ', pad);
    w.put(text, length);
    if (field.left)
        w.repeat(' ', pad);
}

/** Reads flags, width, precision and length; returns the character after them. */
const char* parseField(const char* p, Field& field, va_list& args)
{
    for (;; ++p) {
        if (*p == '-')
            field.left = true;
        else if (*p == '0')
            field.zero = true;
        else if (*p == '+')
            field.plus = true;
        else if (*p == ' ')
            field.space = true;
        else if (*p == '#')
            field.alternate = true;
        else
            break;
    }
    if (*p == '*') {
        const int width = va_arg(args, int);
        if (width < 0)
            field.left = true;
        field.width = clampField(width < 0 ? -long(width) : long(width));
        ++p;
    } else {
        long width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = width < 100000 ? width * 10 + (*p - '0') : width;
        field.width = clampField(width);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            const int precision = va_arg(args, int);
            field.precision = precision < 0 ? -1 : clampField(precision);
            ++p;
        } else {
            long precision = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                precision = precision < 100000 ? precision * 10 + (*p - '0') : precision;
            field.precision = clampField(precision);
        }
    }
    if (p[0] == 'h' && p[1] == 'h') {
        field.length = 'H';
        p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
        field.length = 'L';
        p += 2;
    } else if (*p == 'h' || *p == 'l' || *p == 'z' || *p == 't') {
        field.length = *p++;
    } else if (*p == 'j' || *p == 'L') {
        field.length = 'L';
        ++p;
    }
    return p;
}

long long readSigned(const Field& field, va_list& args)
{
    switch (field.length) {
    case 'H':
        return static_cast<signed char>(va_arg(args, int));
    case 'h':
        return static_cast<short>(va_arg(args, int));
    case 'l':
        return va_arg(args, long);
    case 'L':
        return va_arg(args, long long);
    case 'z':
    case 't':
        return va_arg(args, ptrdiff_t);
    default:
        return va_arg(args, int);
    }
}

unsigned long long readUnsigned(const Field& field, va_list& args)
{
    switch (field.length) {
    case 'H':
        return static_cast<unsigned char>(va_arg(args, unsigned));
    case 'h':
        return static_cast<unsigned short>(va_arg(args, unsigned));
    case 'l':
        return va_arg(args, unsigned long);
    case 'L':
        return va_arg(args, unsigned long long);
    case 'z':
    case 't':
        return va_arg(args, size_t);
    default:
        return va_arg(args, unsigned);
    }
}

} // namespace

int32_t formatV(char* out, int32_t size, const char* format, va_list args)
{
    if (out == nullptr || size <= 0)
        return 0;
    Writer w { out, size - 1 };
    va_list ap;
    va_copy(ap, args);
    const char* p = format != nullptr ? format : "";
    bool literalRest = false;
    while (*p != 0 && w.left > 0) {
        if (*p != '%' || literalRest) {
            w.put(*p++);
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            w.put('%');
            ++p;
            continue;
        }
        Field field;
        p = parseField(p, field, ap);
        field.conversion = *p;
        switch (field.conversion) {
        case 'd':
        case 'i': {
            const long long value = readSigned(field, ap);
            const unsigned long long magnitude = value < 0
                ? 0ull - static_cast<unsigned long long>(value)
                : static_cast<unsigned long long>(value);
            emitInteger(w, field, magnitude, value < 0);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            emitInteger(w, field, readUnsigned(field, ap), false);
            break;
        case 'c': {
            const char c = static_cast<char>(va_arg(ap, int));
            Field text = field;
            text.precision = -1;
            const char single[2] = { c, 0 };
            if (c == 0) {
                w.repeat(' ', field.width > 1 ? field.width - 1 : 0);
                w.put(char(0));
            } else {
                emitText(w, text, single);
            }
            break;
        }
        case 's':
            emitText(w, field, va_arg(ap, const char*));
            break;
        case 'p': {
            const void* pointer = va_arg(ap, const void*);
            if (pointer == nullptr) {
                emitText(w, Field {}, "(nil)");
            } else {
                Field hex = field;
                hex.conversion = 'x';
                hex.alternate = true;
                emitInteger(w, hex, reinterpret_cast<uintptr_t>(pointer), false);
            }
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            emitFloating(w, field,
                field.length == 'L' ? va_arg(ap, long double)
                                    : static_cast<long double>(va_arg(ap, double)));
            break;
        default:
            // Unknown: what it takes from the list cannot be known, so the rest is plain text.
            literalRest = true;
            p = start;
            w.put(*p++);
            continue;
        }
        if (*p != 0)
            ++p;
    }
    va_end(ap);
    out[w.written] = 0;
    return w.written;
}

int32_t format(char* out, int32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t n = formatV(out, size, format, args);
    va_end(args);
    return n;
}

} // namespace KT_RTLogFormat
