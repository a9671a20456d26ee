#pragma once
/**
 * Writing a preset's metadata into the meta header of its text file (".vzp"), so that the file
 * carries what the preset database holds after the browser edited it.
 *
 * The header is written as the preset writer writes it: "/\*@Meta", an empty line, then for
 * each value a key line ("Author:", "Description:", "Usage:", then each top tag group's name
 * with a colon) and the value between single quotes followed by an empty line, and "*\/" on a
 * line of its own. Every value, tag name and group name is escaped with `escapeMetaText`, so
 * that no text can end its quoted value or the header.
 *
 * The old header is the block comment the file opens with when it opens with "/\*@Meta" (or
 * the older "/\*@meta"); it ends at its first "*\/" outside quoted values, read as the preset
 * reader and the library's scan read it, and one line end after it belongs to it. Everything
 * after that end is the body and is kept byte for byte. A file that does not open with a header,
 * or whose header is never closed, is body as a whole.
 *
 * The file is read whole and bounded into memory, the new text is built, and it replaces the
 * file through `KT_replaceFileContent` (temporary file beside it, checked, synced, renamed): at
 * no moment is the preset missing, and a failure leaves the old file as it was.
 *
 * Thread contract: the UI thread (it reads and writes files); the text functions any thread.
 */
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

struct PresetMetaData;

namespace KT_Tags {
class Description;
}

namespace KT_Presets {
class Database;
}

namespace KT_PresetMetaRewrite {

/** Files larger than this are not rewritten (the preset reader refuses them too). */
constexpr size_t kMaxFileBytes = size_t(8) << 20;

/** Where the body of a preset text starts: just after its old header, or 0 without one. */
size_t findBodyStart(std::string_view text);

/**
 * The header for the metadata. Tag groups without a parent, in the description's order, give
 * one entry each when the preset carries tags of them; a group with sub-groups names its tags
 * "Sub:Tag". Tag ids the description does not define are left out (logged).
 */
std::string buildHeader(const PresetMetaData& meta, const KT_Tags::Description& tags);

/** The new text of a preset file: the header for the metadata, then the old text's body. */
std::string rewriteText(
    std::string_view oldText, const PresetMetaData& meta, const KT_Tags::Description& tags);

} // namespace KT_PresetMetaRewrite

/**
 * Replaces the meta header of a ".vzp" file with one for the metadata, keeping its body. False
 * after a logged failure ("Error: failed to rewrite preset data: ..."): another suffix, a
 * missing, unreadable or too large file, or a write that failed; the file is then unchanged.
 */
bool rewritePresetMetaHeader(const std::filesystem::path& file, const PresetMetaData& meta,
    const KT_Tags::Description& tags);
/** As above, with the database's tag description. */
bool rewritePresetMetaHeader(
    const std::filesystem::path& file, const PresetMetaData& meta, KT_Presets::Database& database);
