// Preset files of every format through the preset-file reader. The first byte picks the format
// (its value modulo 7) and whether the product's id and name are checked (the next bit); the rest
// is the file, in a buffer of its own so that a read past its end is seen. Nothing may escape; a
// refusal has a reason and no state; an accepted state lies inside the file as its format says,
// and a tuning text ends in exactly one zero byte.

#include "KT_Files/KT_PresetFileReader.h"
#include "KT_Files/KT_TuneFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using KT_PresetFile::Format;

constexpr Format kPresetFileFormats[] = { Format::kUnknown, Format::kNative, Format::kFxp,
    Format::kVstPreset, Format::kNks, Format::kTuning, Format::kAudioUnit };
constexpr size_t kPresetFileFormatCount
    = sizeof(kPresetFileFormats) / sizeof(kPresetFileFormats[0]);

/** Whether `state` is a run of bytes somewhere in `file`. */
bool liesInside(const std::string& state, const std::vector<uint8_t>& file)
{
    if (state.size() > file.size())
        return false;
    for (size_t at = 0; at + state.size() <= file.size(); ++at)
        if (std::memcmp(file.data() + at, state.data(), state.size()) == 0)
            return true;
    return false;
}

void checkAccepted(const KT_PresetFile::Result& result, Format format,
    const std::vector<uint8_t>& file, bool checked)
{
    const std::string& state = result.state;
    const std::string whole(file.begin(), file.end());
    switch (format) {
    case Format::kNative:
        if (state != whole)
            __builtin_trap();
        break;
    case Format::kFxp:
        if (file.size() < 60 || state != whole.substr(60))
            __builtin_trap();
        break;
    case Format::kVstPreset:
    case Format::kNks:
        // An NKS file's chunk is read through the RIFF library: its bytes are still the file's.
        if (state.empty() || !liesInside(state, file))
            __builtin_trap();
        break;
    case Format::kTuning: {
        if (state.empty() || state.back() != '\0' || state.find('\0') != state.size() - 1
            || whole.compare(0, state.size() - 1, state, 0, state.size() - 1) != 0)
            __builtin_trap();
        const KT_TuneFile tuning("tun", state.c_str());
        (void)tuning.getNote(KT_TuneFile::kNoteCount - 1);
        break;
    }
    case Format::kUnknown:
    case Format::kAudioUnit:
        __builtin_trap(); // never loaded
    }
    if (checked && format != Format::kTuning && state.find("#KT=Zarn") == std::string::npos)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size == 0)
        return 0;
    const Format format = kPresetFileFormats[data[0] % kPresetFileFormatCount];
    const bool checked = (data[0] / kPresetFileFormatCount) % 2 == 1;
    KT_PresetFile::Options options;
    if (checked) {
        options.pluginMagic = 0x5A61526E; // 'ZaRn'
        options.productName = "Zarn";
    }
    const std::vector<uint8_t> file(data + 1, data + size);
    const KT_PresetFile::Result result
        = KT_PresetFile::readBytes(file.data(), file.size(), format, options, "fuzz");
    if (result.ok != result.reason.empty())
        __builtin_trap();
    if (!result.ok) {
        if (!result.state.empty())
            __builtin_trap();
        return 0;
    }
    if (result.format != format)
        __builtin_trap();
    checkAccepted(result, format, file, checked);
    return 0;
}
