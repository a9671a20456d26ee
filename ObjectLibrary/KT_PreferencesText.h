#pragma once
/**
 * The escapes of texts inside the quoted values of a preferences file.
 *
 * A 'Preference' value is "section:key:value" inside single quotes, read back by the setup-script
 * tokenizer (blank, TAB and '=' separate; a quote opens or closes a group, inside which TAB and
 * '=' become blanks; "//" and slash-star start comments) and split at each ':' that does not follow
 * a backslash. Texts that hold none of the bytes below are written as they are, so such files look
 * exactly as they always did. The bytes that would not survive the reader become a backslash and a
 * letter:
 *
 *   backslash  \b      ':'  \c      '='  \e      single quote  \q
 *   TAB        \t      LF   \n      CR   \r      '/' before '/' or '*'  \s
 *
 * Every backslash of an escaped text is followed by one of these letters, never by ':', so the
 * value splitter still finds exactly the two separators. Decoding turns the eight sequences
 * back into their bytes and leaves a backslash before any other character as it is (so a
 * hand-written "\:" in a key still reads as both characters).
 *
 * Thread contract: any thread; pure functions on the caller's buffers.
 */
#include <cstddef>
#include <string>

namespace KT_PreferencesText {

/**
 * Appends the escaped form of `text` (null counts as empty) to `out`, at most `maxBytes`
 * characters: a text that would need more is cut before the first byte whose escape no longer
 * fits (an escape is never split).
 */
void appendEscaped(std::string& out, const char* text, size_t maxBytes = std::string::npos);

/** Decodes the escapes of `text` in place (the text never grows). Null is ignored. */
void unescapeInPlace(char* text);

} // namespace KT_PreferencesText
