// The framework's printf: number writers and the bounded formatter over a captured record.
#include "KantilFrame/Base/KT_Print.h"

#include "KantilFrame/Base/KT_FormatDetail.h"

#include "KT_Files/KT_String.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace KT_STD {

namespace {

constexpr int kMaxDecimals = 19;
constexpr int kMaxMinDigits = 64;
constexpr int kMaxStringConversion = 10000;

constexpr double kChunkPowers[8] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7 };

/** Decimal digits of value, most significant first; returns the count. */
int writeUint64(char* target, uint64_t value)
{
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        target[i] = reversed[n - 1 - i];
    return n;
}

/**
 * Exact decimal text of an integral double of at least 2^63: its 53-bit mantissa shifted left,
 * carried in base-10^9 limbs (up to 309 digits).
 */
int writeLargeIntegral(char* target, double value)
{
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent); // value = mantissa * 2^exponent
    uint64_t bits = uint64_t(std::ldexp(mantissa, 53));
    int shift = exponent - 53;
    constexpr uint32_t kBase = 1000000000u;
    uint32_t limbs[40] = {};
    int used = 0;
    while (bits != 0) {
        limbs[used++] = uint32_t(bits % kBase);
        bits /= kBase;
    }
    for (; shift > 0; --shift) {
        uint32_t carry = 0;
        for (int i = 0; i < used; ++i) {
            const uint64_t doubled = uint64_t(limbs[i]) * 2 + carry;
            limbs[i] = uint32_t(doubled % kBase);
            carry = uint32_t(doubled / kBase);
        }
        if (carry)
            limbs[used++] = carry;
    }
    int n = writeUint64(target, limbs[used - 1]);
    for (int i = used - 2; i >= 0; --i) {
        char digits[9];
        uint32_t limb = limbs[i];
        for (int d = 8; d >= 0; --d) {
            digits[d] = char('0' + limb % 10);
            limb /= 10;
        }
        std::memcpy(target + n, digits, 9);
        n += 9;
    }
    return n;
}

int writeHex(char* target, uint32_t value, const char* digits)
{
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        target[i] = reversed[n - 1 - i];
    return n;
}

/** Appends to a sized target, dropping what does not fit; the NUL always fits. */
class BoundedText {
public:
    BoundedText(char* target, size_t size)
        : mTarget(target)
        , mRoom(size - 1)
    {
    }
    void put(char c)
    {
        if (mLength < mRoom)
            mTarget[mLength++] = c;
    }
    void put(const char* text, size_t length)
    {
        const size_t fit = length < mRoom - mLength ? length : mRoom - mLength;
        std::memcpy(mTarget + mLength, text, fit);
        mLength += fit;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    int finish()
    {
        mTarget[mLength] = 0;
        return int(mLength);
    }

private:
    char* mTarget;
    size_t mRoom;
    size_t mLength = 0;
};

} // namespace

const char* const kNoteNames[12]
    = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

int doubleToText(char* target, double value, int decimals)
{
    decimals = decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
    if (std::isnan(value)) {
        std::memcpy(target, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            std::memcpy(target, "-inf", 4);
            return 4;
        }
        std::memcpy(target, "inf", 3);
        return 3;
    }
    int written = 0;
    if (value < 0) {
        target[written++] = '-';
        value = -value;
    }
    const double integral = std::trunc(value);
    double fraction = value - integral;

    // One extra leading '0' takes a carry of the rounding out of the integer part.
    char text[kMaxNumberText];
    int n = 0;
    text[n++] = '0';
    if (integral < 9223372036854775808.0)
        n += writeUint64(text + n, uint64_t(integral));
    else
        n += writeLargeIntegral(text + n, integral);

    if (decimals > 0) {
        text[n++] = '.';
        for (int remaining = decimals; remaining > 0;) {
            const int chunk = remaining < 7 ? remaining : 7;
            const double product = fraction * kChunkPowers[chunk];
            double digits = std::floor(product);
            if (digits > kChunkPowers[chunk] - 1)
                digits = kChunkPowers[chunk] - 1;
            uint32_t chunkValue = uint32_t(digits);
            for (int d = chunk - 1; d >= 0; --d) {
                text[n + d] = char('0' + chunkValue % 10);
                chunkValue /= 10;
            }
            n += chunk;
            fraction = product - digits;
            remaining -= chunk;
        }
        // Round half to even on what is left below the last digit.
        const bool lastOdd = ((text[n - 1] - '0') & 1) != 0;
        if (fraction > 0.5 || (fraction == 0.5 && lastOdd)) {
            for (int i = n - 1; i >= 0; --i) {
                if (text[i] == '.')
                    continue;
                if (text[i] == '9') {
                    text[i] = '0';
                    continue;
                }
                ++text[i];
                break;
            }
        }
    }

    int start = 0;
    while (text[start] == '0' && start + 1 < n && text[start + 1] != '.')
        ++start;
    std::memcpy(target + written, text + start, size_t(n - start));
    return written + n - start;
}

int uintToText(char* target, uint32_t value, int minDigits)
{
    minDigits = minDigits < 1 ? 1 : (minDigits > kMaxMinDigits ? kMaxMinDigits : minDigits);
    char digits[20];
    const int count = writeUint64(digits, value);
    int n = 0;
    for (; n < minDigits - count; ++n)
        target[n] = '0';
    std::memcpy(target + n, digits, size_t(count));
    return n + count;
}

int intToText(char* target, int32_t value, int minDigits)
{
    if (value < 0) {
        target[0] = '-';
        return 1 + uintToText(target + 1, 0u - uint32_t(value), minDigits);
    }
    return uintToText(target, uint32_t(value), minDigits);
}

int itoxLower(char* target, uint32_t value)
{
    return writeHex(target, value, "0123456789abcdef");
}

int sprintv(char* target, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = sprintvV(target, size, format, args);
    va_end(args);
    return written;
}

int sprintvV(char* target, size_t size, const char* format, va_list args)
{
    if (!target || !format)
        return sprintvRecord(target, size, format, ArgRecord {});
    ArgRecord record;
    captureArgs(record, format, args, false);
    return sprintvRecord(target, size, format, record);
}

int sprintvRecord(char* target, size_t size, const char* format, const ArgRecord& captured)
{
    if (!target) {
        debugPrint("KT_STD::sprintv target NULL");
        return 0;
    }
    if (!format) {
        debugPrint("KT_STD::sprintv format NULL");
        return 0;
    }
    if (size == 0)
        return 0;

    ArgRecord record = captured; // the caller's record serves any number of calls
    BoundedText out(target, size);
    char number[kMaxNumberText];
    for (const char* p = format; *p;) {
        const char c = *p++;
        if (c != '%') {
            out.put(c);
            continue;
        }
        const char conversion = *p;
        if (conversion == 0)
            break; // a trailing '%' is dropped
        ++p;
        switch (conversion) {
        case '%':
            out.put('%');
            break;
        case 'd':
            out.put(number, size_t(intToText(number, getNextInt(record), 1)));
            break;
        case 'u':
            out.put(number, size_t(uintToText(number, uint32_t(getNextInt(record)), 1)));
            break;
        case 'x':
            out.put(number, size_t(itoxLower(number, uint32_t(getNextInt(record)))));
            break;
        case 'X':
            out.put(number, size_t(ItoX(number, uint32_t(getNextInt(record)))));
            break;
        case 'c':
            out.put(char(getNextInt(record) & 0xff));
            break;
        case 'M':
        case 'm':
            out.put(number, size_t(detail::noteText(number, getNextInt(record))));
            break;
        case 'f':
            out.put(number, size_t(doubleToText(number, getNextDouble(record), 2)));
            break;
        case '.': {
            int decimals = 0;
            const char* next = nullptr;
            if (detail::parsePrecision(p, &decimals, &next))
                out.put(number, size_t(doubleToText(number, getNextDouble(record), decimals)));
            else
                std::fputs("format mismatch error\n", stdout);
            p = next;
            break;
        }
        case 's': {
            const char* text = static_cast<const char*>(getNextPtr(record));
            out.put(text ? text : "NULL");
            break;
        }
        case 'S': {
            const KT_String* string = static_cast<const KT_String*>(getNextPtr(record));
            if (!string) {
                out.put("NULL");
                break;
            }
            const int length = string->length(); // an invalid string fails its own assertion
            if (length > 0 && length <= kMaxStringConversion) {
                const std::string utf8 = string->toUtf8();
                out.put(utf8.data(), utf8.size());
            }
            break;
        }
        default:
            out.put(conversion);
            break;
        }
    }
    return out.finish();
}

} // namespace KT_STD

int ItoX(char* target, uint32_t value)
{
    return KT_STD::writeHex(target, value, "0123456789ABCDEF");
}
