// Tag definitions (".tags" text). Whatever the text, the description keeps its promises: the
// favourites group first with the marks 0..n-1, every tag inside its group's range and unique,
// the other groups above the favourite ids with their parents defined, the caps held, and the
// look-ups answer for every tag it holds.

#include "KT_Files/Presets/KT_Tags.h"
#include "tests/fuzz/FuzzSupport.h"

#include <set>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    const std::string text(reinterpret_cast<const char*>(data), size);
    KT_Tags::Description description;
    description.loadFromText(text);

    const auto& groups = description.getGroups();
    check(!groups.empty() && groups.size() <= KT_Tags::kMaxGroups);
    const KT_Tags::TagGroup& favourites = groups.front();
    check(favourites.firstTagID == 0 && favourites.lastTagID <= KT_Tags::kMaxFavouriteMark);
    check(int64_t(favourites.tags.size()) == favourites.lastTagID + 1);
    for (int32_t mark = 0; mark < description.getFavouritesCount(); ++mark)
        check(description.getFavouriteTag(mark).id == mark);

    std::set<int64_t> ids;
    std::set<int64_t> groupIDs;
    size_t tagCount = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const KT_Tags::TagGroup& group = groups[g];
        check(groupIDs.insert(group.id).second);
        check(description.findGroup(group.id) == &group);
        check(!group.name.empty() && group.name.size() <= KT_Tags::kMaxNameBytes);
        check(group.firstTagID <= group.lastTagID);
        if (g > 0)
            check(group.firstTagID >= KT_Tags::kFirstUserTagID);
        if (group.parent) {
            const KT_Tags::TagGroup* parent = description.findGroup(*group.parent);
            check(parent != nullptr && parent < &group && parent != &favourites);
            check(parent->firstTagID <= group.firstTagID && group.lastTagID <= parent->lastTagID);
        }
        for (const KT_Tags::Tag& tag : group.tags) {
            check(group.containsID(tag.id));
            check(ids.insert(tag.id).second);
            check(!tag.name.empty() && tag.name.size() <= KT_Tags::kMaxNameBytes);
            check(tag.aliases.size() <= KT_Tags::kMaxAliases);
            check(description.findGroupByTagID(tag.id) == &group);
            check(description.findTagByText(group.name, tag.name) != nullptr);
            ++tagCount;
        }
    }
    check(tagCount <= KT_Tags::kMaxTags);
    const NKS_DefaultMapping& mapping = description.getNksMapping();
    check(mapping.getTypeRows().size() + mapping.getModeRows().size() <= KT_Tags::kMaxNksRows);

    // The metadata names of every group, with the tags the description holds.
    PresetMetaData meta;
    for (const KT_Tags::TagGroup& group : groups) {
        for (const KT_Tags::Tag& tag : group.tags)
            meta.tags[group.id].push_back(tag.id);
    }
    for (const KT_Tags::TagGroup& group : groups)
        description.getGroupTagNames(group.id, meta);
    description.joinTagNames(std::vector<int64_t>(ids.begin(), ids.end()));
    return 0;
}
