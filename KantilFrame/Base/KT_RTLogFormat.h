#pragma once
/**
 * `KT_RTLogFormat`: printf-style formatting into a caller's fixed buffer that a real-time thread
 * may call: no allocation, no lock, no locale, no system call, bounded work.
 *
 * The subset: %d %i %u %o %x %X %c %s %p %f %F %e %E %g %G %%, with the flags '-' '0' '+' ' ' '#'
 * ('#' only drops its effect on %g's trailing zeros), a width and a precision (digits or '*'),
 * and the length modifiers hh h l ll z j t (and L for the floating conversions). Width and the
 * precision of integers and strings are capped at `kMaxField`; the floating conversions give at
 * most `kMaxFloatDigits` decimals after the point (or after the first digit) and pad further
 * requested places with zeros, and %f switches to the exponent form from 1e18 on. Floating values
 * are rounded through long double: the last digit can differ from the C library's exact rounding
 * in rare cases. A null %s prints "(null)", a null %p "(nil)". An
 * unknown conversion is copied as it stands and ends the formatting of arguments (what follows
 * is copied as text), since it cannot be known what it would have taken from the list.
 *
 * Thread contract: pure on the caller's buffer; any thread.
 */
#include <cstdarg>
#include <cstdint>

namespace KT_RTLogFormat {

inline constexpr int32_t kMaxField = 128;
inline constexpr int32_t kMaxFloatDigits = 17;

/**
 * Formats into `out` (`size` bytes, at least 1), cutting what does not fit, always
 * zero-terminated. Returns the number of characters written (without the zero).
 */
int32_t formatV(char* out, int32_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int32_t format(char* out, int32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace KT_RTLogFormat
