#include "KT_Files/Presets/KT_Tags.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>

namespace KT_Tags {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return asciiLower(x) == asciiLower(y);
    });
}

bool matchesNameOrAlias(
    const std::string& name, const std::vector<std::string>& aliases, const std::string& text)
{
    if (equalsIgnoringCase(name, text))
        return true;
    return std::any_of(aliases.begin(), aliases.end(),
        [&](const std::string& alias) { return equalsIgnoringCase(alias, text); });
}

const Tag* findTagIgnoringCase(const TagGroup& group, const std::string& text)
{
    for (const Tag& tag : group.tags) {
        if (matchesNameOrAlias(tag.name, tag.aliases, text))
            return &tag;
    }
    return nullptr;
}

std::string trimmedAscii(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

const std::string& Tag::preferredName() const
{
    return aliases.empty() ? name : aliases.front();
}

bool Tag::hasNameOrAlias(const std::string& text) const
{
    return name == text || std::find(aliases.begin(), aliases.end(), text) != aliases.end();
}

const Tag* TagGroup::findTag(const std::string& tagName) const
{
    for (const Tag& tag : tags) {
        if (tag.name == tagName)
            return &tag;
    }
    return nullptr;
}

const Tag* TagGroup::findTagByAlias(const std::string& alias) const
{
    for (const Tag& tag : tags) {
        if (std::find(tag.aliases.begin(), tag.aliases.end(), alias) != tag.aliases.end())
            return &tag;
    }
    return nullptr;
}

const Tag* TagGroup::findTagByID(int64_t tagID) const
{
    if (!containsID(tagID))
        return nullptr;
    for (const Tag& tag : tags) {
        if (tag.id == tagID)
            return &tag;
    }
    return nullptr;
}

Description::Description()
{
    reset();
}

std::string Description::favouriteTagName(int32_t mark)
{
    return mark == 0 ? std::string("Junk") : "Favourite " + std::to_string(mark);
}

const TagGroup* Description::findGroupByName(const std::string& name) const
{
    for (const TagGroup& group : mGroups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

const TagGroup* Description::findGroupByAlias(const std::string& alias) const
{
    for (const TagGroup& group : mGroups) {
        if (std::find(group.aliases.begin(), group.aliases.end(), alias) != group.aliases.end())
            return &group;
    }
    return nullptr;
}

const TagGroup* Description::findGroupByTagID(int64_t tagID) const
{
    const TagGroup* innermost = nullptr;
    for (const TagGroup& group : mGroups) {
        if (!group.containsID(tagID))
            continue;
        if (group.findTagByID(tagID) != nullptr)
            return &group;
        // Ranges nest (a sub-group lies inside its parent's), so the narrowest is the innermost.
        if (innermost == nullptr
            || group.lastTagID - group.firstTagID < innermost->lastTagID - innermost->firstTagID)
            innermost = &group;
    }
    return innermost;
}

const TagGroup* Description::findGroup(int64_t groupID) const
{
    for (const TagGroup& group : mGroups) {
        if (group.id == groupID)
            return &group;
    }
    return nullptr;
}

std::vector<const TagGroup*> Description::getSubGroups(const TagGroup& parentGroup) const
{
    std::vector<const TagGroup*> children;
    for (const TagGroup& group : mGroups) {
        if (group.parent && *group.parent == parentGroup.id)
            children.push_back(&group);
    }
    return children;
}

const Tag* Description::findTagByID(int64_t tagID) const
{
    for (const TagGroup& group : mGroups) {
        if (const Tag* tag = group.findTagByID(tagID))
            return tag;
    }
    return nullptr;
}

int32_t Description::getFavouritesCount() const
{
    return static_cast<int32_t>(getFavouritesGroup().tags.size());
}

const Tag& Description::getFavouriteTag(int32_t inFav) const
{
    KT_ASSERT(inFav >= 0, "inFav >= 0");
    KT_ASSERT(inFav < getFavouritesCount(), "inFav < getFavouritesCount()");
    return getFavouritesGroup().tags[static_cast<size_t>(inFav)];
}

std::vector<std::pair<int64_t, std::string>> Description::getGroupTagNames(
    int64_t groupID, const PresetMetaData* inMeta) const
{
    KT_ASSERT(inMeta, "inMeta");
    return getGroupTagNames(groupID, *inMeta);
}

std::vector<std::pair<int64_t, std::string>> Description::getGroupTagNames(
    int64_t groupID, const PresetMetaData& meta) const
{
    std::vector<std::pair<int64_t, std::string>> names;
    const TagGroup* group = findGroup(groupID);
    if (group == nullptr)
        return names;
    const auto appendOf = [&](const TagGroup& holder, const std::string& prefix) {
        const auto found = meta.tags.find(holder.id);
        if (found == meta.tags.end())
            return;
        for (int64_t tagID : found->second) {
            const Tag* tag = holder.findTagByID(tagID);
            KT_ASSERT(tag, "tag");
            names.emplace_back(tagID, prefix + tag->name);
        }
    };
    const std::vector<const TagGroup*> children = getSubGroups(*group);
    if (children.empty()) {
        appendOf(*group, std::string());
        return names;
    }
    for (const TagGroup* child : children)
        appendOf(*child, child->name + ":");
    return names;
}

std::string Description::joinTagNames(const std::vector<int64_t>& tagIDs) const
{
    std::string joined;
    for (int64_t tagID : tagIDs) {
        const Tag* tag = findTagByID(tagID);
        if (tag == nullptr)
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += tag->name;
    }
    return joined;
}

const Tag* Description::findTagByText(const std::string& groupName, const std::string& text) const
{
    const TagGroup* group = nullptr;
    for (const TagGroup& candidate : mGroups) {
        if (matchesNameOrAlias(candidate.name, candidate.aliases, groupName)) {
            group = &candidate;
            break;
        }
    }
    if (group == nullptr)
        return nullptr;
    const std::string wanted = trimmedAscii(text);
    const std::vector<const TagGroup*> children = getSubGroups(*group);
    if (children.empty())
        return findTagIgnoringCase(*group, wanted);

    const auto colon = wanted.find(':');
    if (colon != std::string::npos) {
        const std::string childName = trimmedAscii(wanted.substr(0, colon));
        const std::string tagName = trimmedAscii(wanted.substr(colon + 1));
        for (const TagGroup* child : children) {
            if (matchesNameOrAlias(child->name, child->aliases, childName))
                return findTagIgnoringCase(*child, tagName);
        }
        return nullptr;
    }
    if (const Tag* own = findTagIgnoringCase(*group, wanted))
        return own;
    for (const TagGroup* child : children) {
        if (const Tag* tag = findTagIgnoringCase(*child, wanted))
            return tag;
    }
    return nullptr;
}

const Tag* Description::findTagByNameOrAlias(
    const std::string& groupName, const std::string& tagName, const TagGroup** outGroup) const
{
    const TagGroup* group = findGroupByName(groupName);
    if (group == nullptr)
        group = findGroupByAlias(groupName);
    if (group == nullptr)
        return nullptr;
    const Tag* tag = group->findTag(tagName);
    if (tag == nullptr)
        tag = group->findTagByAlias(tagName);
    if (tag != nullptr && outGroup != nullptr)
        *outGroup = group;
    return tag;
}

void Description::reset()
{
    mGroups.clear();
    mDisplaysGroups = true;
    mNksEffect = false;
    mNksMapping.clear();

    mGroups.push_back(makeFavouritesGroup(0, "Favourites", "Favourites", kBuiltInFavouriteMarks));
}

TagGroup Description::makeFavouritesGroup(
    int64_t groupID, std::string name, std::string displayName, int32_t lastMark)
{
    TagGroup favourites;
    favourites.id = groupID;
    favourites.name = std::move(name);
    favourites.displayName = std::move(displayName);
    favourites.mode = Mode::kExclusive;
    favourites.firstTagID = 0;
    favourites.lastTagID = lastMark;
    for (int32_t mark = 0; mark <= lastMark; ++mark) {
        Tag tag;
        tag.id = mark;
        tag.name = favouriteTagName(mark);
        if (mark > 0)
            tag.aliases.push_back(std::to_string(mark));
        favourites.tags.push_back(std::move(tag));
    }
    return favourites;
}

} // namespace KT_Tags
