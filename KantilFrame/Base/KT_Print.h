#pragma once
/**
 * The framework's own printf and scanf and the text routines around them.
 *
 * `KT_STD::sprintv` knows the log's format subset (without %v and %R) and always knows the size
 * of its target: it writes at most size - 1 characters and a terminating NUL. `KT_STD::sscanv`
 * stores through pointers; a "%s" target is a character array (or a `ScanText`), never a bare
 * pointer, so that every copy is bounded.
 *
 * All of it works on 8-bit text (UTF-8); `KT_String` enters only through "%S".
 * Thread contract: any thread; every call works on its own record and the caller's buffers.
 */
#include "KantilFrame/Base/KT_STD.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace KT_STD {

/** Room that any single number written by the writers below can need (doubles up to 1e308). */
constexpr size_t kMaxNumberText = 352;

// ---- printing ------------------------------------------------------------------------------

/** Formats into target (size bytes, NUL included); returns the characters written without NUL. */
int sprintv(char* target, size_t size, const char* format, ...);
int sprintvV(char* target, size_t size, const char* format, va_list args);
/** The formatting step on an already captured record; the caller's record is not changed. */
int sprintvRecord(char* target, size_t size, const char* format, const ArgRecord& record);

/** Array form: the size comes from the array. */
template <size_t N, typename... A> int sprintv(char (&target)[N], const char* format, A... args)
{
    return sprintv(static_cast<char*>(target), N, format, args...);
}
template <size_t N, typename... A>
int sprintvInline(char (&target)[N], const char* format, A... args)
{
    return sprintv(static_cast<char*>(target), N, format, args...);
}

/** Number writers: write the characters (no NUL) and return their count. Targets hold
 *  kMaxNumberText bytes. */
int doubleToText(char* target, double value, int decimals);
int intToText(char* target, int32_t value, int minDigits);
int uintToText(char* target, uint32_t value, int minDigits);
int itoxLower(char* target, uint32_t value);

// ---- scanning ------------------------------------------------------------------------------

/** A bounded "%s" target: at most capacity - 1 characters and a NUL are stored. */
struct ScanText {
    char* data;
    size_t capacity;
};

/**
 * The scanner on a record of pointers. Words of "%s" and "%c" point to ScanText records ("%c"
 * stores one character, terminated when there is room); "%d" and "%x" to int32_t, "%u" to
 * uint32_t, "%f" to float. A null word skips its field: the text is read over, nothing is
 * stored or counted.
 */
int SScanf(const char* text, const char* format, ArgRecord& record);

namespace detail {
template <typename> inline constexpr bool kAlwaysFalse = false;

/**
 * One record word per scan argument. Character arrays and ScanText records become bounded
 * ScanText targets (placed in `slot`); other pointers pass as they are; nullptr skips a field.
 */
template <typename T> uint64_t scanWord(T&& arg, ScanText* slot)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_array_v<U>) {
        static_assert(std::is_same_v<std::remove_extent_t<U>, char>,
            "a scanned text goes into a writable char array");
        *slot = ScanText { arg, std::extent_v<U> };
        return reinterpret_cast<uintptr_t>(slot);
    } else if constexpr (std::is_same_v<U, ScanText>) {
        *slot = arg;
        return reinterpret_cast<uintptr_t>(slot);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return 0;
    } else if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        static_assert(!std::is_same_v<P, char>,
            "pass a char array or KT_STD::ScanText for %s and %c, never a bare char pointer");
        static_assert(!std::is_const_v<std::remove_pointer_t<U>>, "scan targets must be writable");
        if constexpr (std::is_same_v<P, ScanText>) {
            if (arg)
                *slot = *arg;
            return arg ? reinterpret_cast<uintptr_t>(slot) : 0;
        } else {
            return reinterpret_cast<uintptr_t>(arg);
        }
    } else {
        static_assert(kAlwaysFalse<U>, "scan arguments are pointers, char arrays or ScanText");
        return 0;
    }
}
} // namespace detail

/** Scans text by format into the pointer arguments; returns the number of values stored. */
template <typename... A> int sscanv(const char* text, const char* format, A&&... args)
{
    static_assert(sizeof...(A) <= ArgRecord::kMaxArgs, "too many scan arguments");
    ArgRecord record;
    std::array<ScanText, sizeof...(A) + 1> texts {};
    int i = 0;
    ((record.words[i] = detail::scanWord(std::forward<A>(args), &texts[size_t(i)]), ++i), ...);
    record.count = i;
    return SScanf(text, format, record);
}

/** Read a number at the start of text; store it only when a character belonged to it; return
 *  the number of characters read. */
int parseInt(const char* text, int32_t* out);
int parseFloat(const char* text, float* out);
int parseHex(const char* text, int32_t* out);

// ---- text routines -------------------------------------------------------------------------

int32_t Strlen(const char* text);
int find(const char* needle, const char* text);
int findNoCase(const char* text, const char* pattern);
float getNote(const char* name);
const char* fileNameFromPath(const char* path);
/** Cuts a listed ".suffix" off the path (comma-separated list, tried in order). */
void removeSuffix(char* path, const char* suffixList);
/** Older name of removeSuffix, kept for its callers: it removes, despite the name. */
inline void appendSuffix(char* path, const char* suffixList)
{
    removeSuffix(path, suffixList);
}
/** Copies text into at most n characters (target holds n + 1 bytes). */
int truncateMiddle(char* target, const char* text, int n);
char* toUpper(char* text);
char* trimWhitespace(char* text);
std::vector<std::string> stdString_split(
    const std::string& text, char separator, char escape, bool skipEmpty);
/** White space is blank and tab, plus CR and LF when allWhiteSpace is set. */
std::string stdString_trimWhitespaces(const std::string& text, bool allWhiteSpace = true);
std::vector<std::string> stdString_trimEach(
    const std::vector<std::string>& texts, bool allWhiteSpace, bool skipEmpty);
/** Other names of stdString_trimEach used across the code base. */
inline std::vector<std::string> stdString_trimWhitespacesList(
    const std::vector<std::string>& texts, bool allWhiteSpace, bool skipEmpty)
{
    return stdString_trimEach(texts, allWhiteSpace, skipEmpty);
}
inline std::vector<std::string> stdString_trimAll(
    const std::vector<std::string>& texts, bool allWhiteSpace, bool skipEmpty)
{
    return stdString_trimEach(texts, allWhiteSpace, skipEmpty);
}
/** Pointer to the first occurrence of item in text, or null (also for an empty text). The flag
 *  is accepted for its callers; bytes always compare exactly. */
const char* Find(const char* text, const char* item, bool flag);
/** Copies source into target with A-Z lowered; returns the characters written (no NUL). */
int toLower(char* target, const char* source);
/** Milliseconds from the platform's tick counter (32 bits). */
uint32_t getTickCount();

/** The twelve note names the log and printing use. */
extern const char* const kNoteNames[12];

} // namespace KT_STD

/** Upper-case hexadecimal without leading zeros (at most 8 digits); returns the count. */
int ItoX(char* target, uint32_t value);

/** Cursor over a NUL-terminated text that the caller owns. */
struct KT_TextReader {
    const char* text = nullptr;
    int32_t position = 0;
    int32_t lineCount = 0;

    /** Reads the next line into target (capacity + 1 bytes); returns length + 1, or 0 at end. */
    int readLine(char* target, int capacity);
};
