#pragma once
/**
 * The tag definitions of a preset library: tag groups with their tags, the favourite marks, and
 * the NKS mapping rows the NKS export uses.
 *
 * The definitions come from two text files of ours (docs/preset-files.md describes both): the
 * ".tags" file (groups, tags, the global settings and optional NKS rows) and the ".nksmap" file
 * (the NKS kind, category-to-type rows and feature-to-mode rows). Both readers are bounded (file
 * size, line length, counts) and never throw on bad input: a bad line is logged with its number
 * and skipped, and the description always stays usable.
 *
 * Tag ids: the first group is the favourites group, its tags are the marks 0..n-1 (0 "Junk",
 * mark N named "Favourite N" with the alias "N", as the favourite folders show them); favourite
 * ids are below 10000. Every other group's ids are above 19999. A text without a valid
 * favourites group as its first group gets the built-in one (Junk and the marks 1 to 9).
 *
 * Thread contract: filled once by load (UI thread), read-only afterwards; any thread may read.
 */
#include "KT_Files/NKS/NKS_DefaultMapping.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** What the database holds about one preset beside its name and place. */
struct PresetMetaData {
    std::string author;
    std::string usage;
    std::string description;
    /** Per tag group id, the preset's tag ids of that group. */
    std::map<int64_t, std::vector<int64_t>> tags;
};

namespace KT_Tags {

/** Favourite marks (and junk) are the tag ids below this. */
constexpr int64_t kFavouriteIDLimit = 10000;
/** Tag ids of the groups the user sees (all but the favourites) start here. */
constexpr int64_t kFirstUserTagID = 20000;
/** The highest favourite mark. */
constexpr int32_t kMaxFavouriteMark = 98;
/** The marks of the built-in favourites group: Junk and 1..kBuiltInFavouriteMarks. */
constexpr int32_t kBuiltInFavouriteMarks = 9;

/** Bounds of the two readers. */
constexpr size_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxGroups = 256;
constexpr size_t kMaxTags = 8192;
constexpr size_t kMaxAliases = 16;
constexpr size_t kMaxNksRows = 4096;

enum class Mode { kMultiple, kExclusive, kExclusivePairs };

struct Tag {
    int64_t id = 0;
    std::string name;
    std::vector<std::string> aliases;

    /** The first alias, else the name. */
    const std::string& preferredName() const;
    /** True when `text` is the name or one of the aliases (exact). */
    bool hasNameOrAlias(const std::string& text) const;
};

class TagGroup {
public:
    int64_t id = 0;
    std::string name;
    std::string displayName;
    std::vector<std::string> aliases;
    Mode mode = Mode::kMultiple;
    std::optional<int64_t> parent;
    int64_t firstTagID = 0;
    int64_t lastTagID = 0;
    std::vector<Tag> tags;

    /** The tag of that name (exact), or null. */
    const Tag* findTag(const std::string& name) const;
    /** The tag with that alias (exact), or null. */
    const Tag* findTagByAlias(const std::string& alias) const;
    /** The tag with that id, or null. */
    const Tag* findTagByID(int64_t tagID) const;
    bool containsID(int64_t tagID) const { return tagID >= firstTagID && tagID <= lastTagID; }
};

class Description {
public:
    /** A description holding only the built-in favourites group. */
    Description();

    /**
     * Reads the ".tags" file, then the ".nksmap" file (an empty path skips it). False when a file
     * is missing or unreadable or had bad lines, with log lines; the description stays usable
     * (at least the built-in favourites).
     */
    bool load(const std::filesystem::path& tagsFile, const std::filesystem::path& nksMapFile);
    /** The ".tags" reader: replaces everything (the NKS rows included). False as for load. */
    bool loadFromText(const std::string& tagsText);

    const std::vector<TagGroup>& getGroups() const { return mGroups; }
    bool displaysGroups() const { return mDisplaysGroups; }
    bool isNksEffect() const { return mNksEffect; }
    void setNksEffect(bool effect) { mNksEffect = effect; }

    const TagGroup* findGroupByName(const std::string& name) const;
    const TagGroup* findGroupByAlias(const std::string& alias) const;
    /** The group that holds the tag, else the innermost group whose range holds the id. */
    const TagGroup* findGroupByTagID(int64_t tagID) const;
    const TagGroup* findGroup(int64_t groupID) const;
    /** The groups whose parent is `group`, in definition order. */
    std::vector<const TagGroup*> getSubGroups(const TagGroup& group) const;
    /** The tag with that id in any group, or null. */
    const Tag* findTagByID(int64_t tagID) const;

    const TagGroup& getFavouritesGroup() const { return mGroups.front(); }
    int32_t getFavouritesCount() const;
    /** The tag of a mark; asserts "inFav >= 0" and "inFav < getFavouritesCount()". */
    const Tag& getFavouriteTag(int32_t inFav) const;

    /**
     * The (tag id, name) entries the metadata holds for a group. A group with sub-groups gives,
     * per sub-group in definition order, "Sub:Tag" for each tag the metadata holds under the
     * sub-group. Asserts "tag" for a tag id the description does not know.
     */
    std::vector<std::pair<int64_t, std::string>> getGroupTagNames(
        int64_t groupID, const PresetMetaData& meta) const;
    /** As above; asserts "inMeta" for null. */
    std::vector<std::pair<int64_t, std::string>> getGroupTagNames(
        int64_t groupID, const PresetMetaData* inMeta) const;
    /** The names of the known tags among the ids, joined by ", " (unknown ids are left out). */
    std::string joinTagNames(const std::vector<int64_t>& tagIDs) const;

    /**
     * The tag a meta header's text names in a group: the group by name or alias, the tag by name
     * or alias, ASCII case-insensitive. For a group with sub-groups the text may be "Sub:Tag";
     * without a ':' the sub-groups are searched in order. Null when nothing matches.
     */
    const Tag* findTagByText(const std::string& groupName, const std::string& text) const;
    /**
     * Exact resolution of a category pair as the NKS mapping uses it: the group by name or alias,
     * the tag by name or alias. `outGroup` receives the group when it resolves.
     */
    const Tag* findTagByNameOrAlias(const std::string& groupName, const std::string& tagName,
        const TagGroup** outGroup = nullptr) const;

    NKS_DefaultMapping& getNksMapping() { return mNksMapping; }
    const NKS_DefaultMapping& getNksMapping() const { return mNksMapping; }

    /** Back to the built-in favourites only, no NKS rows, default globals. */
    void reset();

    /** The name of a favourite mark's tag: "Junk" for 0, "Favourite N" for N. */
    static std::string favouriteTagName(int32_t mark);

    /**
     * A favourites group over the marks 0..lastMark: "Junk", then "Favourite N" with the alias
     * "N" (the name and label the favourite folders show).
     */
    static TagGroup makeFavouritesGroup(
        int64_t groupID, std::string name, std::string displayName, int32_t lastMark);

private:
    friend class TagsReader;

    std::vector<TagGroup> mGroups;
    bool mDisplaysGroups = true;
    bool mNksEffect = false;
    NKS_DefaultMapping mNksMapping;
};

/**
 * The ".nksmap" reader: sets the NKS kind ("Synth"/"FX") and adds the rows that pass the checks
 * to the description's NKS mapping. Bounded like the tags reader. False when any line was bad
 * (rows outside the NKS vocabularies log "ERROR: ..." lines and are dropped).
 */
bool readNksMap(const std::string& text, Description& description);

/**
 * One type row, checked against the NKS vocabularies of the description's kind and resolved
 * against its tags (stored under the canonical names). False (logged) when refused.
 */
bool insertNksTypeMapping(Description& description, int32_t mapType, const std::string& category,
    const std::string& subCategory, const std::string& type, const std::string& subType);
/** One feature-to-mode row, checked and resolved the same way. */
bool insertNksModeMapping(
    Description& description, const std::string& feature, const std::string& mode);

} // namespace KT_Tags
