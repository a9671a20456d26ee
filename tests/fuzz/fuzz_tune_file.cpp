// Tuning files (".tun" text). Every key's pitch stays finite and within what the table may
// hold; a text without a tuning section changes nothing.

#include "KT_Files/KT_TuneFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    // The loader hands the reader the file's text, terminated.
    const std::string text(reinterpret_cast<const char*>(data), size);
    KT_TuneFile tuning("tun", text.c_str());
    constexpr float kLowest = -KT_TuneFile::kMaxCents / 100.0f;
    for (int32_t key = 0; key < KT_TuneFile::kNoteCount; ++key) {
        const float note = tuning.getNote(key);
        if (!std::isfinite(note) || note > KT_TuneFile::kMaxNote || note < kLowest)
            __builtin_trap();
        if (!tuning.isUsable() && note != float(key))
            __builtin_trap();
    }
    return 0;
}
