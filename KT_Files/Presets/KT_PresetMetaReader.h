#pragma once
/**
 * `KT_PresetMetaReader`: what the preset scan reads of a preset file, its meta header.
 *
 * The header is the block comment the preset text begins with ("/\*@Meta", or "@meta" in older
 * texts written in Windows-1252): keys "Author:", "Description:", "Usage:", "Categories:",
 * "Features:" and "Character:", each followed by a quoted value '...' with backslash escapes.
 * The header is walked by `KT_PresetText::walkMetaHeader`, as the preset reader reads it. Texts of
 * other formats (".fxp", ".vstpreset", ".aupreset") carry the state text inside, so the header is
 * looked for anywhere in the file's head; an
 * ".aupreset" may hold it base64-encoded in a <data> element.
 *
 * Everything is bounded: the reader looks at most at the bytes it is given (the scan hands it
 * the file's first `Database::kMaxHeadBytes`), every value is cut at kMaxValueBytes and a tag
 * text gives at most kMaxTagTexts parts. Values come back as valid UTF-8.
 *
 * Thread contract: plain functions, any thread.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PresetMetaData;

namespace KT_Tags {
class Description;
}

namespace KT_PresetMetaReader {

/** Bytes a value keeps. */
constexpr size_t kMaxValueBytes = 4096;
/** Parts a tag text gives. */
constexpr size_t kMaxTagTexts = 64;
/** Bytes of a base64 <data> element that are decoded. */
constexpr size_t kMaxDecodedBytes = 1 << 20;

/** The six values of a header (decoded, UTF-8); a key that was absent stays empty. */
struct MetaHeader {
    std::string author;
    std::string description;
    std::string usage;
    std::string categories;
    std::string features;
    std::string character;
};

/** The header in the bytes, or none when they hold no header with a value. */
std::optional<MetaHeader> readMetaHeader(const char* data, size_t size);

/** The header of a file's first maxBytes bytes; none when it has none or cannot be read. */
std::optional<MetaHeader> readMetaHeaderFromFile(
    const std::filesystem::path& file, size_t maxBytes);

/** True when the bytes are well-formed UTF-8 (what SQLite and every reader of its file expect). */
bool isValidUtf8(const std::string& text);

/** The parts of a tag text, separated by ';' or ',', trimmed, empty parts left out. */
std::vector<std::string> splitTagTexts(const std::string& text);

/**
 * The header as database metadata: author, description and usage, and the tag ids the tag
 * texts name through the tag description (group "Categories", "Features" or "Character").
 * A text that names no tag is logged and skipped. `origin` names the file in log lines.
 */
PresetMetaData toMetaData(
    const MetaHeader& header, const KT_Tags::Description& tags, const std::string& origin);

} // namespace KT_PresetMetaReader
