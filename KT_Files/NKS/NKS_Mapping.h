#pragma once
/**
 * `NKS_Mapping`: how the tags of a preset become NKS types and modes, and how such rows are
 * added. The tag description of the preset library resolves the names (groups, tags and their
 * aliases); `NKS_DefaultMapping` is the mapping the tag description fills from its NKS map.
 *
 * `findTagByNameOrAlias` and `resolveTagInGroup` resolve names against a tag description and
 * put the canonical names in place of the given ones. They live with the tag description (the
 * preset library), as do the mapping operations of `NKS_DefaultMapping`.
 *
 * Thread contract: read-only after the tag database is loaded; any thread may read.
 */
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KT_Tags {
class Description;
class TagGroup;
} // namespace KT_Tags

using NKS_TypePair = std::pair<std::string, std::string>;

class NKS_Mapping {
public:
    /** The (type, sub-type) pairs a (category, sub-category) pair stands for. */
    virtual std::vector<NKS_TypePair> mapTypes(const NKS_TypePair& category,
        const std::vector<std::string>& features, const std::vector<std::string>& characters,
        const KT_Tags::Description* tags) const = 0;
    /** The modes a feature stands for. */
    virtual std::vector<std::string> mapModes(const std::string& feature,
        const std::vector<NKS_TypePair>& categories, const std::vector<std::string>& characters,
        const KT_Tags::Description* tags) const = 0;
    /** Whether the tag description makes the presets an effect's (no instrument types). */
    virtual bool isEffectKind(const KT_Tags::Description* tags) const = 0;
    virtual void addTypeMapping(int32_t mapType, const std::string& category,
        const std::string& subCategory, const std::string& type, const std::string& subType,
        const KT_Tags::Description* tags)
        = 0;
    virtual void addModeMapping(
        const std::string& feature, const std::string& mode, const KT_Tags::Description* tags)
        = 0;

protected:
    NKS_Mapping() = default;
    NKS_Mapping(const NKS_Mapping&) = default;
    NKS_Mapping& operator=(const NKS_Mapping&) = default;
    ~NKS_Mapping() = default;
};

/**
 * Resolves a tag group by name or alias and, in it, a tag by name or alias; on success both
 * names become the canonical ones. An empty tag name stands for the whole group (the NKS map's
 * rows for a category without sub-category) and resolves with the group alone.
 */
bool findTagByNameOrAlias(
    std::string& groupName, std::string& tagName, const KT_Tags::Description& tags);
/** Resolves a tag of the group by name or alias into its canonical name; false for null. */
bool resolveTagInGroup(std::string& name, const KT_Tags::TagGroup* group);
