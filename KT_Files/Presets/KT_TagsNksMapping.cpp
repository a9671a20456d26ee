// The NKS mapping's questions answered over the names of a tag description: category pairs and
// features are resolved to their canonical names (the names the rows are stored under) before
// the rows are looked up.
#include "KT_Files/NKS/NKS_DefaultMapping.h"
#include "KT_Files/Presets/KT_Tags.h"

#include <algorithm>

namespace {

constexpr const char* kNksMappingFeaturesGroup = "Features";
constexpr const char* kNksMappingMonoFeature = "Mono";
constexpr const char* kNksMappingSyntheticMode = "Synthetic";

const KT_Tags::TagGroup* nksMappingGroup(const KT_Tags::Description& tags, const std::string& name)
{
    const KT_Tags::TagGroup* group = tags.findGroupByName(name);
    return group != nullptr ? group : tags.findGroupByAlias(name);
}

void nksMappingAppend(std::vector<NKS_TypePair>& to, const std::vector<NKS_TypePair>& rows)
{
    to.insert(to.end(), rows.begin(), rows.end());
}

} // namespace

bool findTagByNameOrAlias(
    std::string& groupName, std::string& tagName, const KT_Tags::Description& tags)
{
    const KT_Tags::TagGroup* group = nksMappingGroup(tags, groupName);
    if (group == nullptr)
        return false;
    std::string tag = tagName;
    if (!tag.empty() && !resolveTagInGroup(tag, group))
        return false;
    groupName = group->name;
    tagName = tag;
    return true;
}

bool resolveTagInGroup(std::string& name, const KT_Tags::TagGroup* group)
{
    if (group == nullptr)
        return false;
    const KT_Tags::Tag* tag = group->findTag(name);
    if (tag == nullptr)
        tag = group->findTagByAlias(name);
    if (tag == nullptr)
        return false;
    name = tag->name;
    return true;
}

std::vector<NKS_TypePair> NKS_DefaultMapping::mapTypes(const NKS_TypePair& category,
    const std::vector<std::string>& features, const std::vector<std::string>& characters,
    const KT_Tags::Description* tags) const
{
    (void)characters;
    std::vector<NKS_TypePair> types;
    if (tags == nullptr)
        return types;
    std::string group = category.first;
    std::string tag = category.second;
    if (!findTagByNameOrAlias(group, tag, *tags))
        return types;
    nksMappingAppend(types, findTypes(kMapTypeAll, group, tag));
    std::string mono = kNksMappingMonoFeature;
    const bool isMono = resolveTagInGroup(mono, nksMappingGroup(*tags, kNksMappingFeaturesGroup))
        && std::find(features.begin(), features.end(), mono) != features.end();
    nksMappingAppend(types, findTypes(isMono ? kMapTypeMono : kMapTypePoly, group, tag));
    return types;
}

bool NKS_DefaultMapping::isEffectKind(const KT_Tags::Description* tags) const
{
    return tags != nullptr && tags->isNksEffect();
}

std::vector<std::string> NKS_DefaultMapping::mapModes(const std::string& feature,
    const std::vector<NKS_TypePair>& categories, const std::vector<std::string>& characters,
    const KT_Tags::Description* tags) const
{
    (void)categories;
    (void)characters;
    if (tags == nullptr)
        return {};
    std::string name = feature;
    if (!resolveTagInGroup(name, nksMappingGroup(*tags, kNksMappingFeaturesGroup)))
        return {};
    std::vector<std::string> modes = findModes(name);
    modes.emplace_back(kNksMappingSyntheticMode);
    return modes;
}

void NKS_DefaultMapping::addTypeMapping(int32_t mapType, const std::string& category,
    const std::string& subCategory, const std::string& type, const std::string& subType,
    const KT_Tags::Description* tags)
{
    if (tags == nullptr)
        return;
    std::string group = category;
    std::string tag = subCategory;
    if (findTagByNameOrAlias(group, tag, *tags))
        addTypeMapping(mapType, group, tag, type, subType);
}

void NKS_DefaultMapping::addModeMapping(
    const std::string& feature, const std::string& mode, const KT_Tags::Description* tags)
{
    if (tags == nullptr)
        return;
    std::string name = feature;
    if (resolveTagInGroup(name, nksMappingGroup(*tags, kNksMappingFeaturesGroup)))
        addModeMapping(name, mode);
}
