#pragma once
/**
 * The binary-state codec: the text form in which a patch's binary state block (the chunks of its
 * complex parameters) travels inside the preset text, behind the "$$$$" line.
 *
 * The text is a small dictionary-and-run-length code of plain ASCII:
 *
 *     ?<10 reference words, 8 nibble letters and ':' each><26 letter bytes, 2 nibble letters each,
 *      ':' between them>!<data tokens>=<checksum in decimal>
 *
 * Nibble letters are 'a'..'p' (0..15). A data token is a letter 'A'..'Z' (one of the 26 most
 * frequent bytes), two nibble letters (any byte) or 'q'..'z' (one of the ten most frequent 32-bit
 * words), optionally followed by a decimal count of extra repeats. The writer puts a line feed
 * after every 64th character; the reader ignores every character of code 32 or below, so line
 * breaks and blanks may fall anywhere. The checksum is the wrapping 32-bit sum of the character
 * codes from the '?' up to the '=' (blanks excluded), written with "%d".
 *
 * Both operations are stateless and allocate nothing. The reader is bounded by the text length it
 * is given and by the byte count it may write; it reports malformed text on standard output and
 * returns false.
 *
 * Thread contract: any thread (in practice the UI thread that writes or reads a preset); every
 * call works only on its own stack tables and the caller's buffers.
 */
#include <cstddef>
#include <cstdint>

/** Largest byte count the writer accepts: its text length must still fit a signed 32-bit count. */
constexpr int32_t kMaxBinaryStateBytes = 1000000000;

/**
 * Worst-case number of characters `compressBinaryState` writes for byteCount bytes, line feeds
 * included, no terminator: 169 header characters, at most two per data byte, at most 12 for the
 * checksum ('=', a sign and ten digits), plus one line feed per 64 of those. A negative count
 * counts as 0. Any thread.
 */
size_t binaryStateTextCapacity(int32_t byteCount);

/**
 * Writes the codec text of the len bytes at data into text and returns the number of characters
 * written (line feeds included; no terminator). text must hold `binaryStateTextCapacity(len)`
 * characters; with that room the writer never writes beyond it. Before the text is written, the
 * first len / 4 bytes of text serve as scratch (one mark per aligned 32-bit word), so text and
 * data must not overlap. A negative len writes the text of no bytes. Returns -1 and writes
 * nothing when len exceeds kMaxBinaryStateBytes. Any thread.
 */
int32_t compressBinaryState(char* text, const void* data, int32_t len);

/**
 * The same with the size of the text area given: returns -1 and writes nothing when capacity is
 * below `binaryStateTextCapacity(len)` (or len exceeds kMaxBinaryStateBytes). Any thread.
 */
int32_t compressBinaryState(char* text, size_t capacity, const void* data, int32_t len);

/**
 * Decodes codec text into output and returns true on success.
 *
 * The text is read up to textLength characters or its first zero byte, whichever comes first;
 * anything before the '?' (such as the byte count behind "$$$$") is skipped. At most maxBytes
 * bytes are written (a negative maxBytes counts as 0); a text that expands to more fails. With a
 * null output the text is only validated. The checksum is verified before anything is written,
 * so a damaged text leaves output untouched; a failure later in the data part leaves the bytes
 * written so far. Bytes of output beyond the decoded ones keep their former contents; whether
 * exactly maxBytes bytes came out is not checked.
 *
 * Failures print on standard output: "Checksum mismatch: %d\n", "reached EOF too early!\n",
 * "more than 10 reference longs!\n", "more than 26 reference bytes!\n", or one of the "BUG!"
 * lines (more data than maxBytes, a token that starts with a digit or punctuation, a count of
 * sixteen digits); a missing '?' or '=', a cut checksum and sixteen nibbles in a row fail without
 * a message. UI thread or any thread that may print.
 */
bool decompressBinaryState(void* output, const char* text, size_t textLength, int32_t maxBytes);
