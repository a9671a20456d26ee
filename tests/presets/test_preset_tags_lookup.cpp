// Look-ups of the tag definitions: groups by name, alias, tag id and id; sub-groups; the favourite
// tags with their assertions; the tag names of a preset's metadata ("Sub:Tag" under a parent
// group) and the meta-header matching of tag texts.

#include "KT_Files/Presets/KT_Tags.h"
#include "tests/presets/TagsTestSupport.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace TagsLookupTest {

struct GroupByTagCase {
    int64_t tagID;
    const char* group; ///< name of the group found, "" for none
};

std::ostream& operator<<(std::ostream& os, const GroupByTagCase& c)
{
    return os << c.tagID;
}

const GroupByTagCase kGroupByTag[] = {
    { 0, "Favourites" },
    { 4, "Favourites" },
    { 5, "" },
    { 9999, "" },
    { 20000, "Pad" },
    { 20001, "Pad" },
    { 20050, "Pad" }, // no tag of that id, but inside the sub-group's range
    { 20101, "Bass" },
    { 20200, "Categories" }, // only the parent's range holds it
    { 29999, "Categories" },
    { 30001, "Features" },
    { 30100, "" },
    { -1, "" },
};

struct TextCase {
    const char* group;
    const char* text;
    int64_t tagID; ///< -1: no tag
};

std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << c.group << " / " << c.text;
}

const TextCase kTexts[] = {
    { "Features", "Mono", 30000 },
    { "features", "MONO", 30000 },
    { "Features", "monophonic", 30000 },
    { "Features", "  Arp ", 30001 },
    { "Features", "Poly", -1 },
    { "Feature List", "Mono", -1 }, // a display name is not a group name
    { "Pad", "warm", 20000 },
    { "Pads", "Cosy", 20000 },
    { "Categories", "Pad:Warm", 20000 },
    { "categories", "pads : BRIGHT", 20001 },
    { "Category", "Bass:Analogue", 20101 },
    { "Categories", "Bass:Warm", -1 },
    { "Categories", "Lead:Warm", -1 },
    { "Categories", "Vintage", 20101 }, // no sub-group named: the sub-groups are searched
    { "Categories", "Sub", 20100 },
    { "Categories", "", -1 },
    { "Character", "Warm", -1 },
    { "Favourites", "Junk", 0 },
    { "Favourites", "favourite 3", 3 },
    { "Favourites", "4", 4 },
};

using Names = std::vector<std::pair<int64_t, std::string>>;

BOOST_AUTO_TEST_SUITE(PresetTagsLookup)

BOOST_AUTO_TEST_CASE(GroupsByNameAliasAndID)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    BOOST_REQUIRE(description.findGroupByName("Features"));
    BOOST_CHECK(!description.findGroupByName("features")); // exact
    BOOST_CHECK(!description.findGroupByName("Feature List"));
    BOOST_CHECK_EQUAL(description.findGroupByAlias("Pads")->name, "Pad");
    BOOST_CHECK_EQUAL(description.findGroupByAlias("Category")->name, "Categories");
    BOOST_CHECK(!description.findGroupByAlias("Pad"));
    BOOST_CHECK_EQUAL(description.findGroup(11)->name, "Bass");
    BOOST_CHECK(!description.findGroup(12));

    const KT_Tags::TagGroup* pad = description.findGroupByName("Pad");
    BOOST_CHECK_EQUAL(pad->findTag("Warm")->id, 20000);
    BOOST_CHECK(!pad->findTag("warm"));
    BOOST_CHECK(!pad->findTag("Cosy"));
    BOOST_CHECK_EQUAL(pad->findTagByAlias("Cosy")->id, 20000);
    BOOST_CHECK(!pad->findTagByAlias("Warm"));
    BOOST_CHECK_EQUAL(description.findTagByID(20101)->name, "Analog");
    BOOST_CHECK(!description.findTagByID(20102));
}

BOOST_DATA_TEST_CASE(GroupOfATagID, bdata::make(kGroupByTag), c)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    const KT_Tags::TagGroup* group = description.findGroupByTagID(c.tagID);
    if (*c.group == '\0')
        BOOST_CHECK(group == nullptr);
    else {
        BOOST_REQUIRE(group);
        BOOST_CHECK_EQUAL(group->name, c.group);
    }
}

BOOST_AUTO_TEST_CASE(SubGroupsInDefinitionOrder)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    std::vector<std::string> names;
    for (const KT_Tags::TagGroup* group :
        description.getSubGroups(*description.findGroupByName("Categories")))
        names.push_back(group->name);
    BOOST_CHECK((names == std::vector<std::string> { "Pad", "Bass" }));
    BOOST_CHECK(description.getSubGroups(*description.findGroupByName("Features")).empty());
    BOOST_CHECK(description.getSubGroups(description.getFavouritesGroup()).empty());
}

BOOST_AUTO_TEST_CASE(FavouriteTagAssertsItsMark)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    BOOST_CHECK_EQUAL(description.getFavouritesCount(), 5);
    BOOST_CHECK_EQUAL(description.getFavouriteTag(4).name, "Favourite 4");
    BOOST_CHECK_EXCEPTION(
        description.getFavouriteTag(-1), const char*, TagsTest::assertsThat("inFav >= 0"));
    BOOST_CHECK_EXCEPTION(description.getFavouriteTag(5), const char*,
        TagsTest::assertsThat("inFav < getFavouritesCount()"));
}

BOOST_AUTO_TEST_CASE(GroupTagNamesOfMetadata)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    PresetMetaData meta;
    meta.tags[11] = { 20101, 20100 };
    meta.tags[10] = { 20001 };
    meta.tags[3] = { 30001 };

    // A parent group: sub-group by sub-group in definition order, the tags in the metadata's order.
    BOOST_CHECK((description.getGroupTagNames(2, meta)
        == Names { { 20001, "Pad:Bright" }, { 20101, "Bass:Analog" }, { 20100, "Bass:Sub" } }));
    BOOST_CHECK((description.getGroupTagNames(3, meta) == Names { { 30001, "Arpeggiator" } }));
    BOOST_CHECK((description.getGroupTagNames(11, &meta)
        == Names { { 20101, "Analog" }, { 20100, "Sub" } }));
    BOOST_CHECK(description.getGroupTagNames(1, meta).empty());
    BOOST_CHECK(description.getGroupTagNames(99, meta).empty());

    BOOST_CHECK_EXCEPTION(
        description.getGroupTagNames(3, static_cast<const PresetMetaData*>(nullptr)), const char*,
        TagsTest::assertsThat("inMeta"));
    PresetMetaData stale;
    stale.tags[3] = { 30000, 30050 };
    BOOST_CHECK_EXCEPTION(
        description.getGroupTagNames(3, stale), const char*, TagsTest::assertsThat("tag"));
}

BOOST_AUTO_TEST_CASE(JoinedTagNames)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    BOOST_CHECK_EQUAL(description.joinTagNames({ 30001, 20000, 30000 }), "Arpeggiator, Warm, Mono");
    BOOST_CHECK_EQUAL(description.joinTagNames({ 12345, 30000, 29999 }), "Mono");
    BOOST_CHECK_EQUAL(description.joinTagNames({}), "");
    BOOST_CHECK_EQUAL(description.joinTagNames({ 0, 2 }), "Junk, Favourite 2");
}

BOOST_DATA_TEST_CASE(TagOfAMetaHeaderText, bdata::make(kTexts), c)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    const KT_Tags::Tag* tag = description.findTagByText(c.group, c.text);
    if (c.tagID < 0)
        BOOST_CHECK(tag == nullptr);
    else {
        BOOST_REQUIRE(tag);
        BOOST_CHECK_EQUAL(tag->id, c.tagID);
    }
}

BOOST_AUTO_TEST_CASE(ExactResolutionForTheNksRows)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    const KT_Tags::TagGroup* group = nullptr;
    const KT_Tags::Tag* tag = description.findTagByNameOrAlias("Pads", "Cosy", &group);
    BOOST_REQUIRE(tag);
    BOOST_CHECK_EQUAL(tag->name, "Warm");
    BOOST_CHECK_EQUAL(group->name, "Pad");
    BOOST_CHECK(!description.findTagByNameOrAlias("Pad", "warm"));
    BOOST_CHECK(!description.findTagByNameOrAlias("pad", "Warm"));
    group = nullptr;
    BOOST_CHECK(!description.findTagByNameOrAlias("Pad", "Sub", &group));
    BOOST_CHECK(group == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace TagsLookupTest
