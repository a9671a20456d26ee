// The readers of the ".tags" and ".nksmap" texts (docs/preset-files.md). Both are outside input:
// every count and length is bounded, a bad line is logged with its number and skipped, and the
// description is usable whatever the text holds.

#include "KT_Files/NKS/NKS_Vocabularies.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace KT_Tags {

namespace {

constexpr int64_t kLargestTagID = std::numeric_limits<int32_t>::max();

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return lowerAscii(x) == lowerAscii(y);
    });
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitTrimmed(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(trim(text.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

/** A field as the log shows it: cut short, control bytes made visible. */
std::string shown(const std::string& text)
{
    std::string out = text.substr(0, kMaxNameBytes);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    if (text.size() > kMaxNameBytes)
        out += "...";
    return out;
}

/** A decimal integer of at most 18 digits (no overflow), optionally negative. */
bool parseInteger(const std::string& text, int64_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 18)
        return false;
    int64_t result = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = negative ? -result : result;
    return true;
}

/** Why a name or alias is refused, or empty when it is good. ',' and ':' separate tag lists;
 *  '/' and '\\' would split the tree path of the folder a group or tag names. */
std::string nameProblem(const std::string& name, bool allowSeparators)
{
    if (name.empty())
        return "is empty";
    if (name.size() > kMaxNameBytes)
        return "is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "holds a control character";
        if (!allowSeparators && (c == ',' || c == ':'))
            return "holds ',' or ':'";
        if (c == '/' || c == '\\')
            return "holds '/' or '\\'";
    }
    return {};
}

/**
 * Walks a text line by line (LF or CRLF), skipping a UTF-8 byte order mark, blank lines and
 * comments; lines longer than the cap are reported through `tooLong` and skipped.
 */
template <typename OnLine, typename OnTooLong>
void forEachLine(const std::string& text, OnLine&& onLine, OnTooLong&& tooLong)
{
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int32_t number = 0;
    while (start < text.size()) {
        ++number;
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        if (length > kMaxLineBytes) {
            tooLong(number);
        } else {
            const std::string line = trim(text.substr(start, length));
            if (!line.empty() && line[0] != '#')
                onLine(number, line);
        }
        start = end + 1;
    }
}

bool readTextFile(const std::filesystem::path& file, const char* what, std::string& text)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        KT_STD::debugPrint("ERROR: can't read the %s '%s': %s", what, file.string().c_str(),
            error.message().c_str());
        return false;
    }
    if (size > kMaxFileBytes) {
        KT_STD::debugPrint("ERROR: the %s '%s' is larger than %d bytes, not read", what,
            file.string().c_str(), int32_t(kMaxFileBytes));
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) {
        KT_STD::debugPrint("ERROR: can't read the %s '%s'", what, file.string().c_str());
        return false;
    }
    text = content.str();
    return true;
}

} // namespace

/** The ".tags" reader; a friend of Description, which it fills. */
class TagsReader {
public:
    explicit TagsReader(Description& description)
        : mDescription(description)
    {
    }

    bool read(const std::string& text)
    {
        KT_LogBudgetScope budget(KT_LogBudget::kCallsPerPresetRead, "tags file");
        mDescription.reset();
        if (text.size() > kMaxFileBytes) {
            KT_STD::debugPrint("ERROR: tags: the text is larger than %d bytes, not read; the "
                               "built-in favourites are used",
                int32_t(kMaxFileBytes));
            return false;
        }
        mDescription.mGroups.clear();
        forEachLine(
            text, [this](int32_t number, const std::string& line) { readLine(number, line); },
            [this](int32_t number) {
                bad(number, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
            });
        if (mDescription.mGroups.empty()) {
            KT_STD::debugPrint("ERROR: tags: no groups; the built-in favourites are used");
            mGood = false;
            useBuiltInFavourites();
        }
        for (const PendingType& row : mTypes)
            mGood &= insertNksTypeMapping(
                mDescription, row.mapType, row.category, row.subCategory, row.type, row.subType);
        for (const PendingMode& row : mModes)
            mGood &= insertNksModeMapping(mDescription, row.feature, row.mode);
        return mGood;
    }

private:
    struct PendingType {
        int32_t mapType;
        std::string category, subCategory, type, subType;
    };
    struct PendingMode {
        std::string feature, mode;
    };

    void bad(int32_t number, const std::string& reason)
    {
        mGood = false;
        KT_STD::debugPrint("tags line %d: %s, line skipped", number, reason.c_str());
    }

    void readLine(int32_t number, const std::string& line)
    {
        const std::vector<std::string> fields = splitTrimmed(line, '|');
        const std::string& keyword = fields[0];
        if (keyword == "group")
            readGroup(number, fields);
        else if (keyword == "tag")
            readTag(number, fields);
        else if (keyword == "tagGlobals")
            readGlobals(number, fields);
        else if (keyword == "NKSTypes")
            readNksType(number, fields);
        else if (keyword == "NKSModes")
            readNksMode(number, fields);
        else
            bad(number, "unknown line '" + shown(keyword) + "'");
    }

    void readGlobals(int32_t number, const std::vector<std::string>& fields)
    {
        for (size_t i = 1; i < fields.size(); ++i) {
            const auto equals = fields[i].find('=');
            const std::string key = trim(fields[i].substr(0, equals));
            const std::string value
                = equals == std::string::npos ? std::string() : trim(fields[i].substr(equals + 1));
            if (value != "0" && value != "1") {
                bad(number, "'" + shown(fields[i]) + "' is not a setting of 0 or 1");
                continue;
            }
            if (key == "NKSKind")
                mDescription.mNksEffect = value == "1";
            else if (key == "displaysGroups")
                mDescription.mDisplaysGroups = value == "1";
            else
                bad(number, "unknown setting '" + shown(key) + "'");
        }
    }

    bool readAliases(int32_t number, const std::string& field, std::vector<std::string>& aliases)
    {
        if (field.empty())
            return true;
        for (const std::string& alias : splitTrimmed(field, ',')) {
            const std::string problem = nameProblem(alias, false);
            if (!problem.empty()) {
                bad(number, "an alias " + problem);
                return false;
            }
            if (aliases.size() == kMaxAliases) {
                bad(number, "more than " + std::to_string(kMaxAliases) + " aliases");
                return false;
            }
            aliases.push_back(alias);
        }
        return true;
    }

    /** group | id | name | display name | parent id or - | first..last | mode [| aliases] */
    bool parseGroup(int32_t number, const std::vector<std::string>& fields, TagGroup& group)
    {
        if (fields.size() != 7 && fields.size() != 8) {
            bad(number, "a group line has 7 or 8 fields");
            return false;
        }
        if (!parseInteger(fields[1], group.id) || group.id < 0) {
            bad(number, "group id '" + shown(fields[1]) + "' is not a number of 0 or more");
            return false;
        }
        group.name = fields[2];
        std::string problem = nameProblem(group.name, false);
        if (!problem.empty()) {
            bad(number, "the group name " + problem);
            return false;
        }
        group.displayName = fields[3].empty() ? group.name : fields[3];
        problem = nameProblem(group.displayName, true);
        if (!problem.empty()) {
            bad(number, "the display name " + problem);
            return false;
        }
        if (fields[4] != "-" && !fields[4].empty()) {
            int64_t parent = 0;
            if (!parseInteger(fields[4], parent)) {
                bad(number, "parent '" + shown(fields[4]) + "' is not a group id or '-'");
                return false;
            }
            group.parent = parent;
        }
        const auto dots = fields[5].find("..");
        if (dots == std::string::npos
            || !parseInteger(trim(fields[5].substr(0, dots)), group.firstTagID)
            || !parseInteger(trim(fields[5].substr(dots + 2)), group.lastTagID)
            || group.firstTagID > group.lastTagID) {
            bad(number, "range '" + shown(fields[5]) + "' is not first..last");
            return false;
        }
        if (fields[6] == "multiple")
            group.mode = Mode::kMultiple;
        else if (fields[6] == "exclusive")
            group.mode = Mode::kExclusive;
        else if (fields[6] == "exclusivePairs")
            group.mode = Mode::kExclusivePairs;
        else {
            bad(number,
                "mode '" + shown(fields[6]) + "' is not multiple, exclusive or exclusivePairs");
            return false;
        }
        return fields.size() == 7 || readAliases(number, fields[7], group.aliases);
    }

    void useBuiltInFavourites()
    {
        mDescription.mGroups.insert(mDescription.mGroups.begin(),
            Description::makeFavouritesGroup(
                0, "Favourites", "Favourites", kBuiltInFavouriteMarks));
        mTagCount += size_t(kBuiltInFavouriteMarks) + 1;
    }

    bool isAncestor(const TagGroup& candidate, const TagGroup& group) const
    {
        std::optional<int64_t> parent = group.parent;
        while (parent) {
            if (*parent == candidate.id)
                return true;
            const TagGroup* up = mDescription.findGroup(*parent);
            parent = up ? up->parent : std::nullopt;
        }
        return false;
    }

    bool nameTaken(const std::string& name) const
    {
        for (const TagGroup& group : mDescription.mGroups) {
            if (sameIgnoringCase(group.name, name))
                return true;
            for (const std::string& alias : group.aliases) {
                if (sameIgnoringCase(alias, name))
                    return true;
            }
        }
        return false;
    }

    void readGroup(int32_t number, const std::vector<std::string>& fields)
    {
        mCurrentGroup.reset();
        TagGroup group;
        const bool parsed = parseGroup(number, fields, group);
        std::vector<TagGroup>& groups = mDescription.mGroups;

        if (groups.empty()) {
            // The first group line decides the favourites.
            const bool favourites = parsed && !group.parent && group.firstTagID == 0
                && group.lastTagID <= kMaxFavouriteMark;
            if (favourites) {
                groups.push_back(Description::makeFavouritesGroup(group.id, group.name,
                    group.displayName, static_cast<int32_t>(group.lastTagID)));
                groups.back().aliases = group.aliases;
                mTagCount += groups.back().tags.size();
                mCurrentGroup = 0;
                return;
            }
            KT_STD::debugPrint("ERROR: tags line %d: the first group is not a favourites group "
                               "(range 0..n with n at most %d, no parent); the built-in "
                               "favourites (Junk and 1 to %d) are used",
                number, kMaxFavouriteMark, kBuiltInFavouriteMarks);
            mGood = false;
            useBuiltInFavourites();
        }
        if (!parsed)
            return;
        if (groups.size() >= kMaxGroups)
            return bad(number, "more than " + std::to_string(kMaxGroups) + " groups");
        if (mDescription.findGroup(group.id) != nullptr)
            return bad(number, "group id " + std::to_string(group.id) + " is used already");
        if (nameTaken(group.name))
            return bad(number, "group name '" + group.name + "' is used already");
        for (const std::string& alias : group.aliases) {
            if (nameTaken(alias) || sameIgnoringCase(alias, group.name))
                return bad(number, "group alias '" + alias + "' is used already");
        }
        if (group.firstTagID < kFirstUserTagID || group.lastTagID > kLargestTagID)
            return bad(number,
                "the range of a group after the favourites lies within "
                    + std::to_string(kFirstUserTagID) + ".." + std::to_string(kLargestTagID));
        if (group.parent) {
            const TagGroup* parent = mDescription.findGroup(*group.parent);
            if (parent == nullptr || parent == &groups.front())
                return bad(number,
                    "parent " + std::to_string(*group.parent) + " is no group defined above");
            if (group.firstTagID < parent->firstTagID || group.lastTagID > parent->lastTagID)
                return bad(number, "the range lies outside the parent group's range");
        }
        for (const TagGroup& other : groups) {
            if (&other == &groups.front() || isAncestor(other, group))
                continue;
            if (group.firstTagID <= other.lastTagID && other.firstTagID <= group.lastTagID)
                return bad(number, "the range overlaps the range of group '" + other.name + "'");
        }
        for (const TagGroup& other : groups) {
            for (const Tag& tag : other.tags) {
                if (group.containsID(tag.id))
                    return bad(number,
                        "tag " + std::to_string(tag.id) + " of group '" + other.name
                            + "' lies in the range");
            }
        }
        groups.push_back(std::move(group));
        mCurrentGroup = groups.size() - 1;
    }

    /** tag | id | name [| aliases] */
    void readTag(int32_t number, const std::vector<std::string>& fields)
    {
        if (fields.size() != 3 && fields.size() != 4)
            return bad(number, "a tag line has 3 or 4 fields");
        if (!mCurrentGroup)
            return bad(number, "a tag line belongs below an accepted group line");
        if (*mCurrentGroup == 0)
            return bad(number, "the favourite tags come from the favourites group's range");
        TagGroup& group = mDescription.mGroups[*mCurrentGroup];
        Tag tag;
        if (!parseInteger(fields[1], tag.id))
            return bad(number, "tag id '" + shown(fields[1]) + "' is not a number");
        if (!group.containsID(tag.id))
            return bad(number,
                "tag id " + std::to_string(tag.id) + " lies outside the range of group '"
                    + group.name + "' (" + std::to_string(group.firstTagID) + ".."
                    + std::to_string(group.lastTagID) + ")");
        if (mTagIDs.count(tag.id) != 0)
            return bad(number, "tag id " + std::to_string(tag.id) + " is used already");
        tag.name = fields[2];
        const std::string problem = nameProblem(tag.name, false);
        if (!problem.empty())
            return bad(number, "the tag name " + problem);
        if (fields.size() == 4 && !readAliases(number, fields[3], tag.aliases))
            return;
        std::vector<std::string> names = tag.aliases;
        names.push_back(tag.name);
        for (const Tag& other : group.tags) {
            for (const std::string& name : names) {
                if (sameIgnoringCase(other.name, name)
                    || std::any_of(other.aliases.begin(), other.aliases.end(),
                        [&](const std::string& a) { return sameIgnoringCase(a, name); }))
                    return bad(number,
                        "'" + name + "' names tag '" + other.name + "' of the group already");
            }
        }
        if (mTagCount >= kMaxTags)
            return bad(number, "more than " + std::to_string(kMaxTags) + " tags");
        ++mTagCount;
        mTagIDs.insert(tag.id);
        group.tags.push_back(std::move(tag));
    }

    bool roomForNksRow(int32_t number)
    {
        if (mTypes.size() + mModes.size() < kMaxNksRows)
            return true;
        bad(number, "more than " + std::to_string(kMaxNksRows) + " NKS rows");
        return false;
    }

    /** NKSTypes | map type | category | sub-category | type | sub-type */
    void readNksType(int32_t number, const std::vector<std::string>& fields)
    {
        if (fields.size() != 6)
            return bad(number, "an NKSTypes line has 6 fields");
        int64_t mapType = 0;
        if (!parseInteger(fields[1], mapType) || mapType < 0
            || mapType >= NKS_DefaultMapping::kMapTypeCount)
            return bad(number, "map type '" + shown(fields[1]) + "' is not 0, 1 or 2");
        if (roomForNksRow(number))
            mTypes.push_back({ int32_t(mapType), fields[2], fields[3], fields[4], fields[5] });
    }

    /** NKSModes | feature | mode */
    void readNksMode(int32_t number, const std::vector<std::string>& fields)
    {
        if (fields.size() != 3)
            return bad(number, "an NKSModes line has 3 fields");
        if (roomForNksRow(number))
            mModes.push_back({ fields[1], fields[2] });
    }

    Description& mDescription;
    bool mGood = true;
    std::optional<size_t> mCurrentGroup;
    size_t mTagCount = 0;
    std::set<int64_t> mTagIDs;
    std::vector<PendingType> mTypes;
    std::vector<PendingMode> mModes;
};

bool Description::loadFromText(const std::string& tagsText)
{
    return TagsReader(*this).read(tagsText);
}

bool Description::load(
    const std::filesystem::path& tagsFile, const std::filesystem::path& nksMapFile)
{
    bool good = true;
    std::string text;
    if (readTextFile(tagsFile, "tag definitions", text)) {
        good = loadFromText(text);
    } else {
        reset();
        KT_STD::debugPrint("tags: the built-in favourites are used");
        good = false;
    }
    if (!nksMapFile.empty()) {
        if (readTextFile(nksMapFile, "NKS map", text))
            good &= readNksMap(text, *this);
        else
            good = false;
    }
    return good;
}

bool insertNksTypeMapping(Description& description, int32_t mapType, const std::string& category,
    const std::string& subCategory, const std::string& type, const std::string& subType)
{
    if (mapType < 0 || mapType >= NKS_DefaultMapping::kMapTypeCount) {
        KT_STD::debugPrint("ERROR: NKS map type %d is not 0, 1 or 2 (mapped from '%s':'%s')",
            mapType, category.c_str(), subCategory.c_str());
        return false;
    }
    if (!isKnownNksType(type, subType, description.isNksEffect())) {
        KT_STD::debugPrint("ERROR: '%s':'%s' is not a correct NKS type! (mapped from '%s':'%s')",
            type.c_str(), subType.c_str(), category.c_str(), subCategory.c_str());
        return false;
    }
    const TagGroup* group = description.findGroupByName(category);
    if (group == nullptr)
        group = description.findGroupByAlias(category);
    const Tag* tag = nullptr;
    if (group != nullptr && !subCategory.empty())
        tag = description.findTagByNameOrAlias(group->name, subCategory);
    if (group == nullptr || (!subCategory.empty() && tag == nullptr)) {
        KT_STD::debugPrint(
            "ERROR: '%s':'%s' names no tag of the tag definitions (NKS type '%s':'%s')",
            category.c_str(), subCategory.c_str(), type.c_str(), subType.c_str());
        return false;
    }
    NKS_DefaultMapping& mapping = description.getNksMapping();
    if (mapping.getTypeRows().size() + mapping.getModeRows().size() >= kMaxNksRows) {
        KT_STD::debugPrint("ERROR: more than %d NKS rows, '%s':'%s' left out", int32_t(kMaxNksRows),
            category.c_str(), subCategory.c_str());
        return false;
    }
    // Stored under the canonical names, so the export finds a row whatever alias named it.
    return mapping.addTypeMapping(
        mapType, group->name, tag ? tag->name : std::string(), type, subType);
}

bool insertNksModeMapping(
    Description& description, const std::string& feature, const std::string& mode)
{
    if (!isKnownNksMode(mode, description.isNksEffect())) {
        KT_STD::debugPrint("ERROR: '%s' is not a correct NKS mode! (mapped from '%s')",
            mode.c_str(), feature.c_str());
        return false;
    }
    const Tag* tag = description.findTagByNameOrAlias("Features", feature);
    if (tag == nullptr) {
        KT_STD::debugPrint("ERROR: '%s' is no tag of the group Features (NKS mode '%s')",
            feature.c_str(), mode.c_str());
        return false;
    }
    NKS_DefaultMapping& mapping = description.getNksMapping();
    if (mapping.getTypeRows().size() + mapping.getModeRows().size() >= kMaxNksRows) {
        KT_STD::debugPrint(
            "ERROR: more than %d NKS rows, '%s' left out", int32_t(kMaxNksRows), feature.c_str());
        return false;
    }
    mapping.addModeMapping(tag->name, mode);
    return true;
}

bool readNksMap(const std::string& text, Description& description)
{
    KT_LogBudgetScope budget(KT_LogBudget::kCallsPerPresetRead, "NKS map file");
    if (text.size() > kMaxFileBytes) {
        KT_STD::debugPrint(
            "ERROR: nksmap: the text is larger than %d bytes, not read", int32_t(kMaxFileBytes));
        return false;
    }
    bool good = true;
    const auto bad = [&good](int32_t number, const std::string& reason) {
        good = false;
        KT_STD::debugPrint("nksmap line %d: %s, line skipped", number, reason.c_str());
    };
    forEachLine(
        text,
        [&](int32_t number, const std::string& line) {
            const std::vector<std::string> fields = splitTrimmed(line, '|');
            const std::string& keyword = fields[0];
            if (fields.size() == 1 && (keyword == "Synth" || keyword == "FX")) {
                description.setNksEffect(keyword == "FX");
                return;
            }
            int32_t mapType = -1;
            if (keyword == "Type")
                mapType = NKS_DefaultMapping::kMapTypeAll;
            else if (keyword == "MonoType")
                mapType = NKS_DefaultMapping::kMapTypeMono;
            else if (keyword == "PolyType")
                mapType = NKS_DefaultMapping::kMapTypePoly;
            if (mapType >= 0) {
                if (fields.size() != 5)
                    return bad(number, "a " + keyword + " line has 5 fields");
                good &= insertNksTypeMapping(
                    description, mapType, fields[1], fields[2], fields[3], fields[4]);
                return;
            }
            if (keyword == "Feature") {
                if (fields.size() != 3)
                    return bad(number, "a Feature line has 3 fields");
                good &= insertNksModeMapping(description, fields[1], fields[2]);
                return;
            }
            bad(number, "unknown line '" + shown(keyword) + "'");
        },
        [&](int32_t number) {
            bad(number, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
        });
    return good;
}

} // namespace KT_Tags
