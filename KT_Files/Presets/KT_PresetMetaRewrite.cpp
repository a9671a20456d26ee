#include "KT_Files/Presets/KT_PresetMetaRewrite.h"

#include "KT_Files/KT_AtomicWrite.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace KT_PresetMetaRewrite {

namespace {

std::string rewriteEscaped(const std::string& text)
{
    return KT_PresetText::escapeMetaText(text.data(), text.size());
}

void rewriteAppendEntry(std::string& out, const std::string& key, const std::string& escapedValue)
{
    out += key;
    out += ":\n'";
    out += escapedValue;
    out += "'\n\n";
}

/** The metadata without the tag ids its groups do not define (they cannot be named). */
PresetMetaData rewriteKnownTagsOnly(const PresetMetaData& meta, const KT_Tags::Description& tags)
{
    PresetMetaData known = meta;
    size_t dropped = 0;
    for (auto& [groupID, ids] : known.tags) {
        const KT_Tags::TagGroup* group = tags.findGroup(groupID);
        std::vector<int64_t> kept;
        for (const int64_t id : ids) {
            if (group != nullptr && group->findTagByID(id) != nullptr)
                kept.push_back(id);
            else
                ++dropped;
        }
        ids = std::move(kept);
    }
    if (dropped > 0)
        KT_STD::debugPrint(
            "Preset meta header: %d tag(s) the tag definitions do not know left out", int(dropped));
    return known;
}

} // namespace

size_t findBodyStart(std::string_view text)
{
    if (text.substr(0, 7) != "/*@Meta" && text.substr(0, 7) != "/*@meta")
        return 0;
    // The preset reader's own walk: keys count only outside quoted values, and the first "*/"
    // outside values ends the header; one line end after it belongs to the header.
    const size_t size = text.size();
    const size_t closer
        = KT_PresetText::walkMetaHeader(text.data(), 7, size, [](int, size_t, size_t) {});
    if (closer >= size)
        return 0;
    size_t end = closer + 2;
    if (end < size && text[end] == '\n')
        end += 1;
    else if (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n')
        end += 2;
    return end;
}

std::string buildHeader(const PresetMetaData& meta, const KT_Tags::Description& tags)
{
    std::string out = "/*@Meta\n\n";
    if (!meta.author.empty())
        rewriteAppendEntry(out, "Author", rewriteEscaped(meta.author));
    if (!meta.description.empty())
        rewriteAppendEntry(out, "Description", rewriteEscaped(meta.description));
    if (!meta.usage.empty())
        rewriteAppendEntry(out, "Usage", rewriteEscaped(meta.usage));
    const PresetMetaData known = rewriteKnownTagsOnly(meta, tags);
    for (const KT_Tags::TagGroup& group : tags.getGroups()) {
        if (group.parent)
            continue;
        const auto names = tags.getGroupTagNames(group.id, known);
        if (names.empty())
            continue;
        std::string joined;
        for (const auto& [id, name] : names) {
            if (!joined.empty())
                joined += ", ";
            joined += rewriteEscaped(name);
        }
        rewriteAppendEntry(out, rewriteEscaped(group.name), joined);
    }
    out += "*/\n";
    return out;
}

std::string rewriteText(
    std::string_view oldText, const PresetMetaData& meta, const KT_Tags::Description& tags)
{
    std::string out = buildHeader(meta, tags);
    out += oldText.substr(findBodyStart(oldText));
    return out;
}

} // namespace KT_PresetMetaRewrite

namespace {

bool rewriteFailed(const std::filesystem::path& file, const char* reason)
{
    KT_STD::debugPrint(
        "Error: failed to rewrite preset data: %s (%s)", reason, file.string().c_str());
    return false;
}

} // namespace

bool rewritePresetMetaHeader(
    const std::filesystem::path& file, const PresetMetaData& meta, const KT_Tags::Description& tags)
{
    // Only the product's text presets carry the header in front; the state inside other
    // formats is wrapped in their own binary layout.
    if (file.extension() != ".vzp")
        return rewriteFailed(file, "not a text preset");
    std::string oldText;
    if (!KT_readFileContent(file, KT_PresetMetaRewrite::kMaxFileBytes, oldText))
        return rewriteFailed(file, std::strerror(errno));
    const std::string newText = KT_PresetMetaRewrite::rewriteText(oldText, meta, tags);
    if (newText == oldText)
        return true;
    if (!KT_replaceFileContent(file, newText))
        return rewriteFailed(file, "the new file could not be written");
    return true;
}

bool rewritePresetMetaHeader(
    const std::filesystem::path& file, const PresetMetaData& meta, KT_Presets::Database& database)
{
    return rewritePresetMetaHeader(file, meta, database.getTagDescription());
}
