// The preset scan's meta-header reader, as it reads the head of any file in a preset folder: the
// bytes as they are, with and without a header, in plain text, inside binary data or base64. The
// tag texts are resolved through a small tag description. Whatever the bytes, every value comes
// back as bounded, valid UTF-8, a tag text gives a bounded number of parts, and only tags of the
// user-visible groups reach the metadata.

#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "tests/fuzz/FuzzPresetTags.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

/** Decoding can widen a Windows-1252 byte to three UTF-8 bytes. */
constexpr size_t kMaxDecodedValue = 3 * KT_PresetMetaReader::kMaxValueBytes;

bool usable(const std::string& value)
{
    return value.size() <= kMaxDecodedValue && KT_PresetMetaReader::isValidUtf8(value)
        && value.find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    const auto header
        = KT_PresetMetaReader::readMetaHeader(reinterpret_cast<const char*>(data), size);
    if (!header)
        return 0;
    for (const std::string* value : { &header->author, &header->description, &header->usage,
             &header->categories, &header->features, &header->character }) {
        if (!usable(*value))
            __builtin_trap();
        if (KT_PresetMetaReader::splitTagTexts(*value).size() > KT_PresetMetaReader::kMaxTagTexts)
            __builtin_trap();
    }
    const PresetMetaData meta
        = KT_PresetMetaReader::toMetaData(*header, fuzzPresetTags(), "fuzz input");
    if (meta.author != header->author || meta.usage != header->usage
        || meta.description != header->description)
        __builtin_trap();
    for (const auto& [group, tags] : meta.tags) {
        for (const int64_t tag : tags) {
            if (tag < KT_Tags::kFirstUserTagID)
                __builtin_trap();
        }
    }
    return 0;
}
