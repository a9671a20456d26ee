// The meta header rewrite over any file content: the first input byte picks the metadata (texts
// with quotes, star-slashes, backslashes and line breaks, and tags), the rest is the old file.
// Whatever the bytes, the rewrite succeeds, the new file is the new header followed by the old
// bytes from the old header's end on, exactly; only a header the file opens with is replaced,
// and it ends with a closer; the new header reads back through the library's scan; a second
// rewrite changes nothing; and no other file is left in the folder.

#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KT_Files/Presets/KT_PresetMetaRewrite.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "tests/fuzz/FuzzPresetTags.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

/** Texts that could end a value or the header if they were not escaped. */
const char* const kRewriteFuzzTexts[] = { "", "Ann", "O'Neil */'", "a\\b\tc", "one\r\ntwo 'x'",
    "*/ /*@Meta Author: '", "\xC3\xA9t\xC3\xA9" };
constexpr size_t kRewriteFuzzTextCount = sizeof kRewriteFuzzTexts / sizeof kRewriteFuzzTexts[0];

PresetMetaData rewriteFuzzMeta(uint8_t pick)
{
    PresetMetaData meta;
    meta.author = kRewriteFuzzTexts[pick % kRewriteFuzzTextCount];
    meta.description = kRewriteFuzzTexts[(pick / 7) % kRewriteFuzzTextCount];
    meta.usage = kRewriteFuzzTexts[(pick / 49) % kRewriteFuzzTextCount];
    if ((pick & 0x10) != 0)
        meta.tags[10] = { 20000 };
    if ((pick & 0x20) != 0)
        meta.tags[3] = { 30000, 30001 };
    if ((pick & 0x40) != 0)
        meta.tags[4] = { 40000, 40999 };
    return meta;
}

std::string rewriteFuzzRead(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool rewriteFuzzEndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader reader(data, size);
    const PresetMetaData meta = rewriteFuzzMeta(reader.byte());
    const std::string old = reader.rest();

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ZarnFuzz::home()) / "meta-rewrite";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "Pad.vzp";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(old.data(), std::streamsize(old.size()));
    }

    const size_t bodyStart = KT_PresetMetaRewrite::findBodyStart(old);
    if (bodyStart > old.size())
        __builtin_trap();
    // Only a header the file opens with is replaced, and it ends with its closer.
    if (bodyStart > 0) {
        const std::string head = old.substr(0, bodyStart);
        if ((head.rfind("/*@Meta", 0) != 0 && head.rfind("/*@meta", 0) != 0)
            || !(rewriteFuzzEndsWith(head, "*/") || rewriteFuzzEndsWith(head, "*/\n")
                || rewriteFuzzEndsWith(head, "*/\r\n")))
            __builtin_trap();
    }

    if (!rewritePresetMetaHeader(file, meta, fuzzPresetTags()))
        __builtin_trap();
    const std::string header = KT_PresetMetaRewrite::buildHeader(meta, fuzzPresetTags());
    const std::string rewritten = rewriteFuzzRead(file);
    if (rewritten.compare(0, header.size(), header) != 0
        || rewritten.compare(header.size(), std::string::npos, old, bodyStart) != 0)
        __builtin_trap();
    // The new header ends where it was written to end, and says what was written.
    if (KT_PresetMetaRewrite::findBodyStart(rewritten) != header.size())
        __builtin_trap();
    const auto scanned = KT_PresetMetaReader::readMetaHeader(header.data(), header.size());
    const bool anyText = !meta.author.empty() || !meta.description.empty() || !meta.usage.empty();
    if (anyText
        && (!scanned || scanned->author != meta.author || scanned->description != meta.description
            || scanned->usage != meta.usage))
        __builtin_trap();

    if (!rewritePresetMetaHeader(file, meta, fuzzPresetTags())
        || rewriteFuzzRead(file) != rewritten)
        __builtin_trap();
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    if (entries != 1)
        __builtin_trap();
    return 0;
}
