#pragma once
/**
 * Text helpers shared by the editor's controls and the preset views.
 *
 * `splitByRegex` cuts a text at the matches of a regular expression. Lines are cut with the
 * shared line-break pattern, which is split without the regular-expression engine (a text of
 * thousands of line ends costs no recursion); other patterns go through `std::regex`, and a
 * pattern it refuses is logged and leaves the text whole.
 *
 * Thread contract: any thread (pure functions).
 */
#include <cstddef>
#include <string>
#include <vector>

/** One or more line ends, CR or LF in any order: the pattern that cuts a text into lines. */
inline constexpr const char* kLineBreakPattern = "[\n\r]+";

/**
 * The parts of `text` between the matches of `pattern`: an empty text gives no part, a match at
 * the start gives an empty first part, a match at the end gives no empty last part.
 */
std::vector<std::string> splitByRegex(const std::string& text, const std::string& pattern);

/** Copies `text` (null: nothing) into `target` of `size` bytes, cut to fit and always ended by a
 *  zero; nothing for a size of 0. */
void KT_copyBounded(char* target, size_t size, const char* text);

/** The length of `text` cut to at most `limit` bytes without splitting a UTF-8 character. */
size_t KT_utf8CutAt(const char* text, size_t limit);
/** The same for a text of `length` bytes (not necessarily ended by a zero). */
size_t KT_utf8CutAt(const char* text, size_t length, size_t limit);
