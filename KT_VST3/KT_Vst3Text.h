#pragma once
/**
 * Text between the VST3 interface's UTF-16 fields and the instrument's UTF-8 text. Both ways
 * copy at most what the destination holds, always terminate, and never cut a character in half
 * (a surrogate pair or a UTF-8 sequence goes whole or not at all). Malformed input becomes
 * U+FFFD. Real-time safe: no allocation, no lock.
 *
 * Thread contract: any thread.
 */
#include "KT_VST3/common/KT_Vst3Abi.h"

#include <cstddef>

namespace KT_Vst3Text {

/** UTF-8 `text` (null: empty) into `out` of `room` code units, terminated. */
void toUtf16(KT_Vst3::TChar* out, size_t room, const char* text);
/** The same for the first `length` bytes of `text`. */
void toUtf16(KT_Vst3::TChar* out, size_t room, const char* text, size_t length);
/** UTF-16 `text` of at most `units` code units (ends earlier at a zero) into `out` of `room`
 *  bytes, terminated. Returns the bytes written without the terminator. */
size_t toUtf8(char* out, size_t room, const KT_Vst3::TChar* text, size_t units);

} // namespace KT_Vst3Text
