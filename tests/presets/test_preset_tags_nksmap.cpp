// The NKS map reader and the NKS rows of the tag definitions: each row is checked against the NKS
// vocabularies of the current kind and against the tags, logged with the exact error line when
// refused, and kept under the tags' canonical names. The shipped files load without a single
// error, and their tags cover every name the instrument's automatic tagging writes.

#include "KT_Files/NKS/NKS_Vocabularies.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "tests/presets/TagsTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace bdata = boost::unit_test::data;

namespace NksMapTest {

using TypeRow = NKS_DefaultMapping::TypeRow;

struct MapCase {
    const char* label;
    std::string text;
    bool good;
    const char* logged; ///< the whole log line expected ("" for none)
    /** The rows kept, as "mapType|category|sub|type|subType" and "feature>mode". */
    std::vector<std::string> rows;
};

std::ostream& operator<<(std::ostream& os, const MapCase& c)
{
    return os << c.label;
}

const MapCase kMapCases[] = {
    { "instrument type of a sub-category", "Synth\nType | Pad | Warm | Synth Pad | Basic Pad\n",
        true, "", { "0|Pad|Warm|Synth Pad|Basic Pad" } },
    { "whole category, type alone", "Type | Bass | | Bass |\n", true, "", { "0|Bass||Bass|" } },
    { "aliases stored under the canonical names", "Type | Pads | Cosy | Synth Pad | Airy Pad\n",
        true, "", { "0|Pad|Warm|Synth Pad|Airy Pad" } },
    { "mono and poly rows",
        "MonoType | Bass | | Bass | Analog Bass\nPolyType | Bass | Sub | Bass | Sub Bass\n", true,
        "", { "1|Bass||Bass|Analog Bass", "2|Bass|Sub|Bass|Sub Bass" } },
    { "unknown NKS type", "Type | Pad | Warm | Synth Pad | Warm Pad\n", false,
        "ERROR: 'Synth Pad':'Warm Pad' is not a correct NKS type! (mapped from 'Pad':'Warm')", {} },
    { "NKS type in another case", "Type | Bass | | bass |\n", false,
        "ERROR: 'bass':'' is not a correct NKS type! (mapped from 'Bass':'')", {} },
    { "instrument type under FX", "FX\nType | Pad | | Synth Pad |\n", false,
        "ERROR: 'Synth Pad':'' is not a correct NKS type! (mapped from 'Pad':'')", {} },
    { "effect type under FX", "FX\nType | Pad | | Filter | Modulated\n", true, "",
        { "0|Pad||Filter|Modulated" } },
    { "kind switched back", "FX\nSynth\nType | Bass | | Bass |\n", true, "", { "0|Bass||Bass|" } },
    { "unknown category", "Type | Lead | | Synth Lead |\n", false,
        "ERROR: 'Lead':'' names no tag of the tag definitions (NKS type 'Synth Lead':'')", {} },
    { "unknown sub-category", "Type | Pad | Dark | Synth Pad | Deep Pad\n", false,
        "ERROR: 'Pad':'Dark' names no tag of the tag definitions (NKS type 'Synth Pad':'Deep Pad')",
        {} },
    { "mode of a feature", "Feature | Mono | Monophonic\nFeature | Arp | Arpeggiated\n", true, "",
        { "Mono>Monophonic", "Arpeggiator>Arpeggiated" } },
    { "unknown mode", "Feature | Mono | Mono\n", false,
        "ERROR: 'Mono' is not a correct NKS mode! (mapped from 'Mono')", {} },
    { "empty mode", "Feature | Mono | \n", false,
        "ERROR: '' is not a correct NKS mode! (mapped from 'Mono')", {} },
    { "instrument mode under FX", "FX\nFeature | Mono | Monophonic\n", false,
        "ERROR: 'Monophonic' is not a correct NKS mode! (mapped from 'Mono')", {} },
    { "feature that is no Features tag", "Feature | Warm | Dry\n", false,
        "ERROR: 'Warm' is no tag of the group Features (NKS mode 'Dry')", {} },
    { "type line with too few fields", "Type | Pad | Warm | Synth Pad\n", false,
        "nksmap line 1: a Type line has 5 fields, line skipped", {} },
    { "feature line with too many fields", "Feature | Mono | Monophonic | Dry\n", false,
        "nksmap line 1: a Feature line has 3 fields, line skipped", {} },
    { "unknown line", "Synth\n\n# comment\nTypes | Pad | Warm | Synth Pad | Basic Pad\n", false,
        "nksmap line 4: unknown line 'Types', line skipped", {} },
    { "kind line with fields", "FX | Pad\n", false,
        "nksmap line 1: unknown line 'FX', line skipped", {} },
    { "line too long", "# " + std::string(2000, 'x') + "\nType | Bass | | Bass |\n", false,
        "nksmap line 1: longer than 1024 bytes, line skipped", { "0|Bass||Bass|" } },
    { "good rows kept beside bad ones",
        "Type | Pad | Warm | Synth Pad | Nope\nType | Pad | Warm | Synth Pad | Basic Pad\r\n",
        false, "ERROR: 'Synth Pad':'Nope' is not a correct NKS type! (mapped from 'Pad':'Warm')",
        { "0|Pad|Warm|Synth Pad|Basic Pad" } },
    { "text beyond the size cap", std::string(KT_Tags::kMaxFileBytes + 1, '#'), false,
        "ERROR: nksmap: the text is larger than 1048576 bytes, not read", {} },
};

std::vector<std::string> rowsOf(const NKS_DefaultMapping& mapping)
{
    std::vector<std::string> rows;
    for (const TypeRow& row : mapping.getTypeRows())
        rows.push_back(std::to_string(row.mapType) + "|" + row.category + "|" + row.subCategory
            + "|" + row.type + "|" + row.subType);
    for (const NKS_DefaultMapping::ModeRow& row : mapping.getModeRows())
        rows.push_back(row.feature + ">" + row.mode);
    return rows;
}

bool hasLine(const std::string& log, const std::string& line)
{
    for (const std::string& logged : ZarnTest::linesOf(log)) {
        if (logged == line)
            return true;
    }
    return false;
}

std::filesystem::path dataFolder()
{
    return ZARN_SOURCE_DATA_FOLDER;
}

/** The tag names the instrument's automatic tagging writes, read from its rule table. */
std::set<std::string> automaticTagNames()
{
    const std::filesystem::path source = dataFolder().parent_path().parent_path().parent_path()
        / "Projects" / "Zarn" / "Zarn_AudioManTagging.cpp";
    std::ifstream in(source);
    BOOST_REQUIRE_MESSAGE(in, "can't read " << source);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // Each rule opens with its tag name and its condition count: { "Name", 3,
    const std::regex rule(R"re(\{\s*"([^"]+)",\s*[0-9]+,)re");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(all.begin(), all.end(), rule); it != std::sregex_iterator();
         ++it)
        names.insert((*it)[1].str());
    return names;
}

BOOST_AUTO_TEST_SUITE(PresetNksMap)

BOOST_DATA_TEST_CASE(RowsCheckedAndKept, bdata::make(kMapCases), c)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    KT_Tags::Description description = TagsTest::smallDescription();
    BOOST_CHECK_EQUAL(KT_Tags::readNksMap(c.text, description), c.good);
    if (*c.logged != '\0')
        BOOST_CHECK_MESSAGE(hasLine(log.text(), c.logged), "log: " << log.text());
    else
        BOOST_CHECK_MESSAGE(log.text().empty(), "log: " << log.text());
    BOOST_CHECK(rowsOf(description.getNksMapping()) == c.rows);
}

BOOST_AUTO_TEST_CASE(KindLinesSetTheDescriptionsKind)
{
    KT_Tags::Description description = TagsTest::smallDescription();
    BOOST_CHECK(KT_Tags::readNksMap("FX\n", description));
    BOOST_CHECK(description.isNksEffect());
    BOOST_CHECK(KT_Tags::readNksMap("Synth\n", description));
    BOOST_CHECK(!description.isNksEffect());
}

BOOST_AUTO_TEST_CASE(RowsOfTheTagsTextAreCheckedTheSameWay)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    KT_Tags::Description description;
    // The rows may stand before the groups they name: they are applied after the whole text.
    const std::string text = std::string("NKSTypes | 2 | Pad | Warm | Synth Pad | Basic Pad\n")
        + "NKSModes | Mono | Monophonic\n" + "NKSTypes | 0 | Pad | Warm | Synth Pad | Nope\n"
        + "NKSModes | Mono | Solo\n" + TagsTest::kSmallTags;
    BOOST_CHECK(!description.loadFromText(text));
    BOOST_CHECK((rowsOf(description.getNksMapping())
        == std::vector<std::string> { "2|Pad|Warm|Synth Pad|Basic Pad", "Mono>Monophonic" }));
    BOOST_CHECK(hasLine(log.text(),
        "ERROR: 'Synth Pad':'Nope' is not a correct NKS type! (mapped from 'Pad':'Warm')"));
    BOOST_CHECK(
        hasLine(log.text(), "ERROR: 'Solo' is not a correct NKS mode! (mapped from 'Mono')"));

    // With "NKSKind=1" the same rows are checked as effect rows.
    BOOST_CHECK(!description.loadFromText(std::string(TagsTest::kSmallTags)
        + "tagGlobals | NKSKind=1\nNKSTypes | 0 | Pad | | Synth Pad |\nNKSTypes | 0 | Pad | | "
          "Delay |\n"));
    BOOST_CHECK(
        (rowsOf(description.getNksMapping()) == std::vector<std::string> { "0|Pad||Delay|" }));
}

BOOST_AUTO_TEST_CASE(RowCountIsCapped)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    KT_Tags::Description description = TagsTest::smallDescription();
    std::string text;
    for (size_t i = 0; i < KT_Tags::kMaxNksRows + 5; ++i)
        text += "Feature | Mono | Monophonic\n";
    BOOST_CHECK(!KT_Tags::readNksMap(text, description));
    BOOST_CHECK_EQUAL(description.getNksMapping().getModeRows().size(), KT_Tags::kMaxNksRows);
    BOOST_CHECK(log.contains("ERROR: more than 4096 NKS rows, 'Mono' left out"));
}

BOOST_AUTO_TEST_CASE(ShippedFilesLoadWithoutErrors)
{
    ZarnTest::LogCountScope logCount;
    ZarnTest::LogCapture log;
    KT_Tags::Description description;
    BOOST_CHECK(description.load(dataFolder() / "Zarn_Presets.tags", dataFolder() / "Zarn.nksmap"));
    BOOST_CHECK_MESSAGE(!log.contains("ERROR"), "log: " << log.text());
    BOOST_CHECK_MESSAGE(!log.contains("line skipped"), "log: " << log.text());
    BOOST_CHECK(!description.isNksEffect());

    // The groups the preset tree builds its folders from.
    for (const char* name : { "Categories", "Features", "Character" }) {
        const KT_Tags::TagGroup* group = description.findGroupByName(name);
        BOOST_REQUIRE_MESSAGE(group, name);
        BOOST_CHECK_GT(group->firstTagID, 19999);
    }
    BOOST_CHECK_EQUAL(description.getFavouriteTag(0).name, "Junk");
    BOOST_CHECK_LT(description.getFavouritesGroup().lastTagID, KT_Tags::kFavouriteIDLimit);
    const KT_Tags::TagGroup& categories = *description.findGroupByName("Categories");
    BOOST_CHECK(!description.getSubGroups(categories).empty());
    BOOST_CHECK(!description.findGroupByName("Character")->tags.empty());

    // Every category and every tag of a category maps to at least one NKS type for all presets.
    const NKS_DefaultMapping& mapping = description.getNksMapping();
    for (const KT_Tags::TagGroup* category : description.getSubGroups(categories)) {
        BOOST_CHECK_MESSAGE(!category->tags.empty(), category->name);
        BOOST_CHECK_MESSAGE(
            !mapping.findTypes(NKS_DefaultMapping::kMapTypeAll, category->name, "").empty(),
            category->name);
        for (const KT_Tags::Tag& tag : category->tags)
            BOOST_CHECK_MESSAGE(
                !mapping.findTypes(NKS_DefaultMapping::kMapTypeAll, category->name, tag.name)
                     .empty(),
                category->name << ":" << tag.name);
    }
    // Independently of the reader: each kept row is a row of the instrument vocabularies.
    for (const TypeRow& row : mapping.getTypeRows())
        BOOST_CHECK(isKnownNksType(row.type, row.subType, false));
    for (const NKS_DefaultMapping::ModeRow& row : mapping.getModeRows())
        BOOST_CHECK(isKnownNksMode(row.mode, false));
}

BOOST_AUTO_TEST_CASE(ShippedFeaturesCoverTheAutomaticTags)
{
    KT_Tags::Description description;
    BOOST_REQUIRE(description.load(dataFolder() / "Zarn_Presets.tags", std::filesystem::path()));
    const KT_Tags::TagGroup* features = description.findGroupByName("Features");
    BOOST_REQUIRE(features);
    const std::set<std::string> names = automaticTagNames();
    // The rule table was found and read (a changed layout must not pass unnoticed).
    BOOST_REQUIRE(names.count("Mono") == 1 && names.count("Long Release") == 1);
    for (const std::string& name : names)
        BOOST_CHECK_MESSAGE(features->findTag(name), "no Features tag '" << name << "'");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace NksMapTest
