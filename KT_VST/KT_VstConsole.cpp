#include "KT_VST/KT_VstConsole.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

/** Words of a warning or an error, in lower case. */
constexpr const char* kDiagnosticWords[] = { "alert", "error", "warn", "fail", "bug!", "can't",
    "cannot", "couldn't", "could not", "invalid", "is null", "are null", "mismatch", "deadbeef",
    "exceed", "wrong", "too big", "too long", "too early", "protected", "dropped", "assert",
    "not found", "no such", "missing", "refused", "isn't" };

/** Longest piece of text looked at; a diagnostic names itself well before this. */
constexpr size_t kLookedAt = 512;

} // namespace

bool KT_VstConsole::isDiagnostic(const char* text)
{
    if (text == nullptr)
        return false;
    char lower[kLookedAt + 1];
    size_t length = 0;
    bool blank = true;
    for (; length < kLookedAt && text[length] != 0; ++length) {
        const auto c = static_cast<unsigned char>(text[length]);
        blank = blank && std::isspace(c) != 0;
        lower[length] = char(std::tolower(c));
    }
    lower[length] = 0;
    if (blank)
        return false;
    for (const char* word : kDiagnosticWords) {
        if (std::strstr(lower, word) != nullptr)
            return true;
    }
    return false;
}

void KT_VstConsole::toLog(const char* text, size_t length)
{
    // In pieces of a line buffer each: no allocation, also on the audio thread.
    char piece[256];
    while (text != nullptr && length > 0) {
        const size_t n = length < sizeof piece - 1 ? length : sizeof piece - 1;
        std::memcpy(piece, text, n);
        piece[n] = 0;
        KT_STD::debugPrint("%s", piece);
        text += n;
        length -= n;
    }
}
