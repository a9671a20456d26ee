// The ".tags" reader: what a good text gives, and how each kind of bad line is refused (logged
// with its line number and skipped) while the rest of the text still loads. The favourites group
// is always there and always first, built in when the text has none.

#include "KT_Files/Presets/KT_Tags.h"
#include "tests/presets/TagsTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace bdata = boost::unit_test::data;

namespace TagsReaderTest {

const std::string kFav = "group | 1 | Favourites | Favourites | - | 0..4 | exclusive\n";
const std::string kFeatures = "group | 3 | Features | Features | - | 20000..20099 | multiple\n";

struct ReaderCase {
    const char* label;
    std::string text;
    bool good;
    const char* logged; ///< a fragment of the log ("" for none expected)
    size_t groups; ///< groups after the read, favourites included
    int32_t favourites; ///< favourite marks (Junk included)
    size_t tags; ///< tags outside the favourites group
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c)
{
    return os << c.label;
}

const ReaderCase kReaderCases[] = {
    { "good text", kFav + kFeatures + "tag | 20000 | Mono\ntag | 20001 | Poly | Polyphonic\n", true,
        "", 2, 5, 2 },
    { "comments, blank lines, CRLF and a byte order mark",
        "\xEF\xBB\xBF# tags\r\n\r\n" + kFav + "  # indented comment\r\n" + kFeatures
            + "tag | 20000 | Mono\r\n",
        true, "", 2, 5, 1 },
    { "tag id outside its group's range", kFav + kFeatures + "tag | 20100 | Mono\n", false,
        "tags line 3: tag id 20100 lies outside the range of group 'Features' (20000..20099)", 2, 5,
        0 },
    { "duplicate tag id", kFav + kFeatures + "tag | 20000 | Mono\ntag | 20000 | Poly\n", false,
        "tags line 4: tag id 20000 is used already", 2, 5, 1 },
    { "tag name repeated in another case",
        kFav + kFeatures + "tag | 20000 | Mono\ntag | 20001 | mono\n", false,
        "tags line 4: 'mono' names tag 'Mono' of the group already", 2, 5, 1 },
    { "alias naming another tag",
        kFav + kFeatures + "tag | 20000 | Mono\ntag | 20001 | Solo | MONO\n", false,
        "tags line 4: 'MONO' names tag 'Mono' of the group already", 2, 5, 1 },
    { "tag id not a number", kFav + kFeatures + "tag | 2000x | Mono\n", false,
        "tags line 3: tag id '2000x' is not a number", 2, 5, 0 },
    { "user group below 20000",
        kFav + "group | 3 | Features | Features | - | 10000..10099 | multiple\n", false,
        "tags line 2: the range of a group after the favourites lies within 20000..2147483647", 1,
        5, 0 },
    { "user group above the 32-bit ids",
        kFav + "group | 3 | Features | Features | - | 20000..2147483648 | multiple\n", false,
        "the range of a group after the favourites lies within", 1, 5, 0 },
    { "overlapping ranges",
        kFav + kFeatures + "group | 4 | Character | Character | - | 20050..20150 | multiple\n",
        false, "tags line 3: the range overlaps the range of group 'Features'", 2, 5, 0 },
    { "sub-group outside its parent",
        kFav + kFeatures + "group | 4 | Sub | Sub | 3 | 20050..20150 | multiple\n", false,
        "tags line 3: the range lies outside the parent group's range", 2, 5, 0 },
    { "sub-group inside its parent",
        kFav + kFeatures
            + "group | 4 | Sub | Sub | 3 | 20050..20059 | multiple\ntag | 20050 | Inner\n",
        true, "", 3, 5, 1 },
    { "sub-group over a tag of its parent",
        kFav + kFeatures
            + "tag | 20050 | Mono\ngroup | 4 | Sub | Sub | 3 | 20050..20059 | multiple\n",
        false, "tags line 4: tag 20050 of group 'Features' lies in the range", 2, 5, 1 },
    { "unknown parent", kFav + "group | 4 | Sub | Sub | 7 | 20050..20059 | multiple\n", false,
        "tags line 2: parent 7 is no group defined above", 1, 5, 0 },
    { "favourites as parent", kFav + "group | 4 | Sub | Sub | 1 | 20050..20059 | multiple\n", false,
        "tags line 2: parent 1 is no group defined above", 1, 5, 0 },
    { "duplicate group id",
        kFav + kFeatures + "group | 3 | Character | Character | - | 20100..20199 | multiple\n",
        false, "tags line 3: group id 3 is used already", 2, 5, 0 },
    { "duplicate group name in another case",
        kFav + kFeatures + "group | 4 | features | F | - | 20100..20199 | multiple\n", false,
        "tags line 3: group name 'features' is used already", 2, 5, 0 },
    { "group alias naming another group",
        kFav + kFeatures + "group | 4 | Character | C | - | 20100..20199 | multiple | Features\n",
        false, "tags line 3: group alias 'Features' is used already", 2, 5, 0 },
    { "unknown mode", kFav + "group | 3 | Features | Features | - | 20000..20099 | several\n",
        false, "tags line 2: mode 'several' is not multiple, exclusive or exclusivePairs", 1, 5,
        0 },
    { "range without dots", kFav + "group | 3 | Features | Features | - | 20000-20099 | multiple\n",
        false, "tags line 2: range '20000-20099' is not first..last", 1, 5, 0 },
    { "range backwards", kFav + "group | 3 | Features | Features | - | 20099..20000 | multiple\n",
        false, "tags line 2: range '20099..20000' is not first..last", 1, 5, 0 },
    { "group line with too few fields", kFav + "group | 3 | Features | - | 20000..20099\n", false,
        "tags line 2: a group line has 7 or 8 fields", 1, 5, 0 },
    { "first group not the favourites", kFeatures + "tag | 20000 | Mono\n", false,
        "ERROR: tags line 1: the first group is not a favourites group", 2, 10, 1 },
    { "favourites beyond mark 98", "group | 1 | Favourites | Favourites | - | 0..99 | exclusive\n",
        false, "ERROR: tags line 1: the first group is not a favourites group", 1, 10, 0 },
    { "favourites with a parent", "group | 1 | Favourites | Favourites | 5 | 0..4 | exclusive\n",
        false, "ERROR: tags line 1: the first group is not a favourites group", 1, 10, 0 },
    { "first group line unreadable", "group | 1 | Favourites\n" + kFeatures, false,
        "ERROR: tags line 1: the first group is not a favourites group", 2, 10, 0 },
    { "favourites alone, Junk only", "group | 1 | Favourites | Favourites | - | 0..0 | exclusive\n",
        true, "", 1, 1, 0 },
    { "second favourites-like group", kFav + "group | 2 | More | More | - | 5..9 | exclusive\n",
        false, "tags line 2: the range of a group after the favourites lies within", 1, 5, 0 },
    { "empty text", "", false, "ERROR: tags: no groups; the built-in favourites are used", 1, 10,
        0 },
    { "only comments", "# nothing here\n\n", false, "ERROR: tags: no groups", 1, 10, 0 },
    { "tag lines of the favourites", kFav + "tag | 3 | Three\n", false,
        "tags line 2: the favourite tags come from the favourites group's range", 1, 5, 0 },
    { "tag before any group", "tag | 20000 | Mono\n" + kFav, false,
        "tags line 1: a tag line belongs below an accepted group line", 1, 5, 0 },
    { "tag below a refused group",
        kFav + "group | 3 | Features | Features | - | 10..20 | multiple\ntag | 15 | Mono\n", false,
        "tags line 3: a tag line belongs below an accepted group line", 1, 5, 0 },
    { "tag name with a colon", kFav + kFeatures + "tag | 20000 | Pad:Warm\n", false,
        "tags line 3: the tag name holds ',' or ':'", 2, 5, 0 },
    { "tag name with a slash", kFav + kFeatures + "tag | 20000 | Bells/Mallets\n", false,
        "tags line 3: the tag name holds '/' or '\\'", 2, 5, 0 },
    { "group name with a backslash",
        kFav + "group | 3 | Feat\\ures | Features | - | 20000..20099 | multiple\n", false,
        "tags line 2: the group name holds '/' or '\\'", 1, 5, 0 },
    { "tag name with a control character", kFav + kFeatures + "tag | 20000 | Mo\x01no\n", false,
        "tags line 3: the tag name holds a control character", 2, 5, 0 },
    { "tag name too long", kFav + kFeatures + "tag | 20000 | " + std::string(65, 'n') + "\n", false,
        "tags line 3: the tag name is longer than 64 bytes", 2, 5, 0 },
    { "tag name of the longest length",
        kFav + kFeatures + "tag | 20000 | " + std::string(64, 'n') + "\n", true, "", 2, 5, 1 },
    { "empty tag name", kFav + kFeatures + "tag | 20000 |  \n", false,
        "tags line 3: the tag name is empty", 2, 5, 0 },
    { "empty alias", kFav + kFeatures + "tag | 20000 | Mono | Solo,\n", false,
        "tags line 3: an alias is empty", 2, 5, 0 },
    { "too many aliases",
        kFav + kFeatures + "tag | 20000 | Mono | a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q\n", false,
        "tags line 3: more than 16 aliases", 2, 5, 0 },
    { "line too long", kFav + "# " + std::string(1100, 'x') + "\n" + kFeatures, false,
        "tags line 2: longer than 1024 bytes", 2, 5, 0 },
    { "unknown keyword", kFav + "tagz | 20000 | Mono\n", false, "tags line 2: unknown line 'tagz'",
        1, 5, 0 },
    { "setting out of 0 and 1", "tagGlobals | NKSKind=2\n" + kFav, false,
        "tags line 1: 'NKSKind=2' is not a setting of 0 or 1", 1, 5, 0 },
    { "unknown setting", "tagGlobals | colour=1\n" + kFav, false,
        "tags line 1: unknown setting 'colour'", 1, 5, 0 },
    { "NKSTypes line with too few fields", kFav + "NKSTypes | 0 | Pad | | Synth Pad\n", false,
        "tags line 2: an NKSTypes line has 6 fields", 1, 5, 0 },
    { "NKSTypes map type out of range", kFav + "NKSTypes | 3 | Pad | | Synth Pad |\n", false,
        "tags line 2: map type '3' is not 0, 1 or 2", 1, 5, 0 },
    { "text beyond the size cap", kFav + std::string(KT_Tags::kMaxFileBytes, '#'), false,
        "ERROR: tags: the text is larger than 1048576 bytes", 1, 10, 0 },
};

size_t userTagCount(const KT_Tags::Description& description)
{
    size_t count = 0;
    for (size_t i = 1; i < description.getGroups().size(); ++i)
        count += description.getGroups()[i].tags.size();
    return count;
}

BOOST_AUTO_TEST_SUITE(PresetTagsReader)

BOOST_DATA_TEST_CASE(ReadsGoodLinesAndSkipsBadOnes, bdata::make(kReaderCases), c)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    KT_Tags::Description description;
    BOOST_CHECK_EQUAL(description.loadFromText(c.text), c.good);
    if (*c.logged != '\0')
        BOOST_CHECK_MESSAGE(log.contains(c.logged), "log: " << log.text());
    if (c.good) {
        BOOST_CHECK(!log.contains("line skipped"));
        BOOST_CHECK(!log.contains("ERROR"));
    }
    BOOST_CHECK_EQUAL(description.getGroups().size(), c.groups);
    BOOST_CHECK_EQUAL(description.getFavouritesCount(), c.favourites);
    BOOST_CHECK_EQUAL(userTagCount(description), c.tags);

    // Whatever the text, the favourites come first with the marks 0..n-1 in order.
    const KT_Tags::TagGroup& favourites = description.getGroups().front();
    BOOST_CHECK_EQUAL(favourites.firstTagID, 0);
    BOOST_CHECK_EQUAL(favourites.lastTagID, int64_t(favourites.tags.size()) - 1);
    for (size_t mark = 0; mark < favourites.tags.size(); ++mark)
        BOOST_CHECK_EQUAL(favourites.tags[mark].id, int64_t(mark));
}

BOOST_AUTO_TEST_CASE(GroupAndTagFieldsAreKept)
{
    const KT_Tags::Description description = TagsTest::smallDescription();
    BOOST_CHECK(description.displaysGroups());
    BOOST_CHECK(!description.isNksEffect());

    const KT_Tags::TagGroup& favourites = description.getFavouritesGroup();
    BOOST_CHECK_EQUAL(favourites.id, 1);
    BOOST_CHECK_EQUAL(favourites.name, "Favourites");
    BOOST_CHECK_EQUAL(favourites.displayName, "Favs");
    BOOST_CHECK(favourites.mode == KT_Tags::Mode::kExclusive);

    const KT_Tags::TagGroup* categories = description.findGroupByName("Categories");
    BOOST_REQUIRE(categories);
    BOOST_CHECK_EQUAL(categories->id, 2);
    BOOST_CHECK_EQUAL(categories->displayName, "Category List");
    BOOST_CHECK(!categories->parent);
    BOOST_CHECK_EQUAL(categories->firstTagID, 20000);
    BOOST_CHECK_EQUAL(categories->lastTagID, 29999);
    BOOST_CHECK(categories->aliases == std::vector<std::string> { "Category" });

    const KT_Tags::TagGroup* bass = description.findGroupByName("Bass");
    BOOST_REQUIRE(bass);
    BOOST_REQUIRE(bass->parent);
    BOOST_CHECK_EQUAL(*bass->parent, 2);
    BOOST_CHECK(bass->mode == KT_Tags::Mode::kExclusive);
    const KT_Tags::Tag* analog = bass->findTag("Analog");
    BOOST_REQUIRE(analog);
    BOOST_CHECK_EQUAL(analog->id, 20101);
    BOOST_CHECK((analog->aliases == std::vector<std::string> { "Analogue", "Vintage" }));
    BOOST_CHECK_EQUAL(analog->preferredName(), "Analogue");
    BOOST_CHECK_EQUAL(bass->findTag("Sub")->preferredName(), "Sub");
}

BOOST_AUTO_TEST_CASE(GlobalsAndModesAreRead)
{
    KT_Tags::Description description;
    BOOST_CHECK(description.loadFromText("tagGlobals | NKSKind=1 | displaysGroups=0\n" + kFav
        + "group | 3 | Pairs | Pairs | - | 20000..20099 | exclusivePairs\n"));
    BOOST_CHECK(description.isNksEffect());
    BOOST_CHECK(!description.displaysGroups());
    BOOST_CHECK(description.findGroupByName("Pairs")->mode == KT_Tags::Mode::kExclusivePairs);
    // An empty display name falls back to the name.
    BOOST_CHECK(
        description.loadFromText(kFav + "group | 3 | Plain |  | - | 20000..20099 | multiple\n"));
    BOOST_CHECK_EQUAL(description.findGroupByName("Plain")->displayName, "Plain");
    // A new read starts from the defaults again.
    BOOST_CHECK(!description.isNksEffect());
    BOOST_CHECK(description.displaysGroups());
}

BOOST_AUTO_TEST_CASE(FavouriteTagsAreNamedByTheirMark)
{
    KT_Tags::Description builtIn;
    BOOST_CHECK_EQUAL(builtIn.getFavouritesCount(), KT_Tags::kBuiltInFavouriteMarks + 1);
    const std::string text = "group | 7 | Marks | Stars | - | 0..98 | exclusive\n";
    KT_Tags::Description full;
    BOOST_REQUIRE(full.loadFromText(text));
    for (const KT_Tags::Description* description : { &builtIn, &full }) {
        for (int32_t mark = 0; mark < description->getFavouritesCount(); ++mark) {
            const KT_Tags::Tag& tag = description->getFavouriteTag(mark);
            BOOST_CHECK_EQUAL(tag.id, mark);
            if (mark == 0) {
                BOOST_CHECK_EQUAL(tag.name, "Junk");
                BOOST_CHECK(tag.aliases.empty());
            } else {
                BOOST_CHECK_EQUAL(tag.name, "Favourite " + std::to_string(mark));
                BOOST_CHECK_EQUAL(tag.preferredName(), std::to_string(mark));
            }
        }
    }
    BOOST_CHECK_EQUAL(full.getFavouritesCount(), 99);
    BOOST_CHECK_EQUAL(full.getFavouritesGroup().displayName, "Stars");
}

BOOST_AUTO_TEST_CASE(GroupCountIsCapped)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    std::string text = kFav;
    for (int32_t i = 0; i < int32_t(KT_Tags::kMaxGroups) + 4; ++i) {
        const int64_t first = 20000 + 10 * int64_t(i);
        text += "group | " + std::to_string(100 + i) + " | G" + std::to_string(i) + " | G | - | "
            + std::to_string(first) + ".." + std::to_string(first + 9) + " | multiple\n";
    }
    KT_Tags::Description description;
    BOOST_CHECK(!description.loadFromText(text));
    BOOST_CHECK_EQUAL(description.getGroups().size(), KT_Tags::kMaxGroups);
    BOOST_CHECK(log.contains("more than 256 groups"));
}

BOOST_AUTO_TEST_CASE(TagCountIsCapped)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    std::string text = kFav + "group | 3 | Many | Many | - | 20000..99999 | multiple\n";
    for (int32_t i = 0; i < int32_t(KT_Tags::kMaxTags) + 10; ++i)
        text += "tag | " + std::to_string(20000 + i) + " | T" + std::to_string(i) + "\n";
    KT_Tags::Description description;
    BOOST_CHECK(!description.loadFromText(text));
    // The cap counts the favourite marks too.
    BOOST_CHECK_EQUAL(
        description.getFavouritesCount() + userTagCount(description), KT_Tags::kMaxTags);
    BOOST_CHECK(log.contains("more than 8192 tags"));
}

BOOST_AUTO_TEST_CASE(ManyBadLinesDoNotFloodTheLog)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    std::string text = kFav;
    for (int32_t i = 0; i < 5000; ++i)
        text += "nonsense\n";
    KT_Tags::Description description;
    BOOST_CHECK(!description.loadFromText(text));
    BOOST_CHECK_LT(ZarnTest::occurrences(log.text(), "line skipped"), 100u);
    BOOST_CHECK(log.contains("tags file: further log lines of this text are left out"));
}

BOOST_AUTO_TEST_CASE(LoadReadsFilesAndSurvivesMissingOnes)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ZarnTest::home()) / "tags-load";
    fs::create_directories(folder);
    const fs::path tags = folder / "Test.tags";
    const fs::path map = folder / "Test.nksmap";
    {
        std::ofstream(tags) << TagsTest::kSmallTags;
        std::ofstream(map) << "Synth\nType | Pad | Warm | Synth Pad | Basic Pad\n";
    }
    KT_Tags::Description description;
    BOOST_CHECK(description.load(tags, map));
    BOOST_CHECK(description.findGroupByName("Bass"));
    BOOST_CHECK_EQUAL(description.getNksMapping().getTypeRows().size(), 1u);
    // No NKS map asked for: the tags alone.
    BOOST_CHECK(description.load(tags, fs::path()));
    BOOST_CHECK(description.getNksMapping().empty());

    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    BOOST_CHECK(!description.load(folder / "missing.tags", map));
    BOOST_CHECK(log.contains(
        "ERROR: can't read the tag definitions '" + (folder / "missing.tags").string()));
    BOOST_CHECK_EQUAL(description.getGroups().size(), 1u);
    BOOST_CHECK_EQUAL(description.getFavouritesCount(), KT_Tags::kBuiltInFavouriteMarks + 1);

    BOOST_CHECK(!description.load(tags, folder / "missing.nksmap"));
    BOOST_CHECK(log.contains("ERROR: can't read the NKS map '"));
    BOOST_CHECK(description.findGroupByName("Bass"));

    // A folder in place of the file is refused like a missing file.
    BOOST_CHECK(!description.load(folder, fs::path()));
    BOOST_CHECK_EQUAL(description.getGroups().size(), 1u);

    const fs::path huge = folder / "huge.tags";
    {
        std::ofstream out(huge);
        out << std::string(KT_Tags::kMaxFileBytes + 1, '#');
    }
    BOOST_CHECK(!description.load(huge, fs::path()));
    BOOST_CHECK(log.contains("is larger than 1048576 bytes, not read"));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace TagsReaderTest
