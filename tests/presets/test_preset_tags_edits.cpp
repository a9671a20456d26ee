// The browser's metadata edits through the main preset list: tags that exclude each other, the
// propagation levels (database, file header, the current preset's "Meta" parameters and the
// notification), favourite marks, author, description and usage. Each edit must reach the
// database and the meta header of the preset's file alike.
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KT_Files/Presets/KT_PresetMetaRewrite.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/presets/PresetListTestSupport.h"

#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace TagEditsTest {

using namespace PresetListTest;

/** A pair group (Mood), and a Categories sub-group (Pad) whose range starts at 20300 with its
 *  "none of the others" tag; Bass comes after Pad but has lower ids. */
const char* const kEditTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
      "group | 2 | Categories | Category List | - | 20000..29999 | multiple\n"
      "group | 10 | Pad | Pad | 2 | 20300..20399 | multiple\n"
      "tag | 20300 | Any\n"
      "tag | 20301 | Warm\n"
      "tag | 20305 | Bright\n"
      "group | 11 | Bass | Bass | 2 | 20100..20199 | multiple\n"
      "tag | 20100 | Sub\n"
      "group | 3 | Features | Feature List | - | 30000..30099 | multiple\n"
      "tag | 30000 | Mono\n"
      "tag | 30001 | Poly\n"
      "group | 4 | Character | Character List | - | 40000..40099 | multiple\n"
      "tag | 40000 | Dark\n"
      "group | 5 | Mood | Mood | - | 50000..50099 | exclusivePairs\n"
      "tag | 50020 | Calm\n"
      "tag | 50021 | Tense\n";

constexpr int64_t kAllUserTags = std::numeric_limits<int32_t>::max();

/** Counts the database's notifications, as any other list would hear them. */
struct NotificationCounter : KT_Presets::DatabaseUpdatesDelegate {
    void onDatabaseStateChanged(KT_Presets::Database*, KT_Presets::State, bool) override { }
    void onPresetsChanged() override { }
    void onPresetListChanged() override { }
    void onFoldersChanged() override { }
    void onTagsChanged() override { ++tagsChanged; }
    void onMetaChanged(int32_t column) override { metaColumns.push_back(column); }
    void onSearchesChanged() override { }
    void onSearchUpdated() override { }
    void detachDatabase() override { }
    int tagsChanged = 0;
    std::vector<int32_t> metaColumns;
};

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/** The main list over Local: Pad.vzp, Lead.vzp and Keys.fxp; Pad is the current preset and
 *  "PCore" has the four meta parameters. */
struct EditFixture {
    EditFixture()
        : library(kEditTags)
    {
        for (const char* name : { "Pad.vzp", "Lead.vzp", "Keys.fxp" })
            writeText(library.localDirectory() / name,
                "/*@Meta\n\nAuthor:\n'Tester'\n\n*/\n\n#KT=Zarn\nName=" + std::string(name) + "\n");
        list = library.makeList("Presets");
        for (const char* name : { "MetaA", "MetaCat", "MetaF", "MetaCha" })
            host().setParameter("PCore", name, "");
        BOOST_REQUIRE(item("Pad") != nullptr && item("Lead") != nullptr && item("Keys") != nullptr);
        padID = item("Pad")->getPresetID();
        leadID = item("Lead")->getPresetID();
        list->setCurrentPreset("Pad", "vzp", padID);
        db().addDelegate(&counter, nullptr);
        host().clearRecords();
        counter = NotificationCounter();
    }
    ~EditFixture() { db().removeDelegate(&counter); }

    HeadlessPresetHost& host() { return *library.host; }
    KT_Presets::Database& db() { return *list->getAttachedDatabase(); }
    PresetListItem* item(const std::string& name)
    {
        for (size_t i = 0; i < list->getPresetCount(); ++i)
            if (list->getPreset(i)->getName() == name)
                return list->getPreset(i);
        return nullptr;
    }
    fs::path file(const std::string& fileName) { return library.localDirectory() / fileName; }
    /** The preset's user tags as the database holds them, in id order. */
    std::vector<int64_t> userTags(int64_t presetID)
    {
        std::vector<int64_t> ids;
        for (const auto& [group, tags] : db().getPresetMetaData(presetID).tags)
            for (const int64_t id : tags)
                if (id >= KT_Tags::kFavouriteIDLimit)
                    ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void setUserTags(int64_t presetID, const std::vector<int64_t>& ids)
    {
        db().removeTagRange(presetID, KT_Tags::kFavouriteIDLimit, kAllUserTags);
        for (const int64_t id : ids)
            db().addTag(presetID, id);
    }
    /** True when the file's header is the one the database's record asks for. */
    bool headerFollowsDatabase(const std::string& fileName, int64_t presetID)
    {
        const std::string text = readFile(file(fileName));
        const std::string header = KT_PresetMetaRewrite::buildHeader(
            db().getPresetMetaData(presetID), db().getTagDescription());
        return text.compare(0, header.size(), header) == 0
            && KT_PresetMetaRewrite::findBodyStart(text) == header.size();
    }
    /** The parameter writes, each "module/name=text". */
    std::vector<std::string> metaWrites()
    {
        std::vector<std::string> writes;
        for (const auto& [name, text] : host().getParameterWrites())
            writes.push_back(name + "=" + text);
        return writes;
    }

    Library library;
    std::unique_ptr<ModulePresetList> list;
    int64_t padID = 0;
    int64_t leadID = 0;
    NotificationCounter counter;
};

using Writes = std::vector<std::string>;

struct ExclusionCase {
    const char* name;
    std::vector<int64_t> before;
    int64_t set;
    std::vector<int64_t> after;
};
std::ostream& operator<<(std::ostream& out, const ExclusionCase& c)
{
    return out << c.name;
}

const ExclusionCase kExclusionCases[] = {
    { "a pair's odd tag removes the even one", { 50020 }, 50021, { 50021 } },
    { "a pair's even tag removes the odd one", { 50021 }, 50020, { 50020 } },
    { "a pair leaves other groups alone", { 40000, 50020 }, 50021, { 40000, 50021 } },
    { "a sub-group's first tag removes the others", { 20301, 20305 }, 20300, { 20300 } },
    { "another tag removes the sub-group's first", { 20300 }, 20305, { 20305 } },
    { "other tags of a sub-group stay together", { 20301 }, 20305, { 20301, 20305 } },
    { "the first tag leaves other sub-groups alone", { 20100, 20301 }, 20300, { 20100, 20300 } },
    { "a multiple top group adds", { 30000 }, 30001, { 30000, 30001 } },
};

BOOST_AUTO_TEST_SUITE(PresetTagEdits)

BOOST_DATA_TEST_CASE(set_tag_removes_what_the_tag_excludes, bdata::make(kExclusionCases), c)
{
    EditFixture f;
    f.setUserTags(f.leadID, c.before);
    f.list->setTag(f.leadID, c.set, ModulePresetList::kLevelFiles);
    BOOST_TEST(f.userTags(f.leadID) == c.after, boost::test_tools::per_element());
    BOOST_TEST(f.headerFollowsDatabase("Lead.vzp", f.leadID));
}

struct LevelCase {
    const char* name;
    int32_t level;
    bool current;
    bool fileRewritten;
    bool notified;
    /** The write of "MetaCat" expected, or none. */
    Writes writes;
};
std::ostream& operator<<(std::ostream& out, const LevelCase& c)
{
    return out << c.name;
}

const LevelCase kLevelCases[] = {
    { "level 0, current", 0, true, false, false, {} },
    { "level 1, current", 1, true, true, false, {} },
    { "level 2, current: sub-groups in definition order", 2, true, true, true,
        { "PCore/MetaCat=Warm, Sub" } },
    { "level 2, another preset", 2, false, true, true, {} },
};

BOOST_DATA_TEST_CASE(add_tag_goes_as_far_as_its_level, bdata::make(kLevelCases), c)
{
    EditFixture f;
    const int64_t id = c.current ? f.padID : f.leadID;
    const std::string fileName = c.current ? "Pad.vzp" : "Lead.vzp";
    f.setUserTags(id, { 20100 });
    const std::string before = readFile(f.file(fileName));
    f.list->addTag(id, 20301, c.level);
    BOOST_TEST(
        f.userTags(id) == std::vector<int64_t>({ 20100, 20301 }), boost::test_tools::per_element());
    BOOST_TEST((readFile(f.file(fileName)) != before) == c.fileRewritten);
    if (c.fileRewritten)
        BOOST_TEST(f.headerFollowsDatabase(fileName, id));
    BOOST_TEST(f.counter.tagsChanged == (c.notified ? 1 : 0));
    BOOST_TEST(f.metaWrites() == c.writes, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(remove_tag_takes_the_tag_from_database_header_and_parameter)
{
    EditFixture f;
    f.setUserTags(f.padID, { 30000, 30001 });
    f.list->removeTag(f.padID, 30000, ModulePresetList::kLevelNotify);
    BOOST_TEST(
        f.userTags(f.padID) == std::vector<int64_t>({ 30001 }), boost::test_tools::per_element());
    BOOST_TEST(f.headerFollowsDatabase("Pad.vzp", f.padID));
    BOOST_TEST(f.metaWrites() == Writes({ "PCore/MetaF=Poly" }), boost::test_tools::per_element());
    BOOST_TEST(f.counter.tagsChanged == 1);
}

BOOST_AUTO_TEST_CASE(the_untagged_range_on_the_current_preset_resends_the_three_groups)
{
    EditFixture f;
    f.setUserTags(f.padID, { 20301, 30000, 40000, 50020 });
    f.db().setFavourite(f.padID, 2);
    f.list->removeTagRange({ f.item("Pad"), f.item("Lead") }, KT_Tags::kFavouriteIDLimit,
        kAllUserTags, ModulePresetList::kLevelNotify);
    BOOST_TEST(f.userTags(f.padID).empty());
    // The favourite mark lies below the range.
    BOOST_TEST(f.db().getPresetDescription(f.padID)->mFavourite == 2);
    BOOST_TEST(f.headerFollowsDatabase("Pad.vzp", f.padID));
    BOOST_TEST(f.headerFollowsDatabase("Lead.vzp", f.leadID));
    BOOST_TEST(f.metaWrites() == Writes({ "PCore/MetaCat=", "PCore/MetaF=", "PCore/MetaCha=" }),
        boost::test_tools::per_element());
    BOOST_TEST(f.counter.tagsChanged == 1);
}

BOOST_AUTO_TEST_CASE(range_and_group_removals_without_the_current_preset_send_nothing)
{
    EditFixture f;
    f.setUserTags(f.leadID, { 30000, 40000 });
    f.list->removeTagFromPresets({ f.item("Lead") }, 30000, ModulePresetList::kLevelNotify);
    f.list->removeTagRange({ f.item("Lead") }, 40000, 40099, ModulePresetList::kLevelNotify);
    BOOST_TEST(f.userTags(f.leadID).empty());
    BOOST_TEST(f.headerFollowsDatabase("Lead.vzp", f.leadID));
    BOOST_TEST(f.metaWrites().empty());
    BOOST_TEST(f.counter.tagsChanged == 2);
}

BOOST_AUTO_TEST_CASE(set_tag_on_presets_sends_the_group_when_the_current_preset_is_among_them)
{
    EditFixture f;
    f.setUserTags(f.padID, { 50020 });
    f.setUserTags(f.leadID, {});
    f.list->setTagOnPresets({ f.item("Pad"), f.item("Lead") }, 40000);
    BOOST_TEST(f.userTags(f.padID) == std::vector<int64_t>({ 40000, 50020 }),
        boost::test_tools::per_element());
    BOOST_TEST(
        f.userTags(f.leadID) == std::vector<int64_t>({ 40000 }), boost::test_tools::per_element());
    BOOST_TEST(f.headerFollowsDatabase("Pad.vzp", f.padID));
    BOOST_TEST(f.headerFollowsDatabase("Lead.vzp", f.leadID));
    BOOST_TEST(
        f.metaWrites() == Writes({ "PCore/MetaCha=Dark" }), boost::test_tools::per_element());
    BOOST_TEST(f.counter.tagsChanged == 1);
}

BOOST_AUTO_TEST_CASE(a_header_that_cannot_be_rewritten_keeps_file_and_database_change)
{
    EditFixture f;
    const int64_t keysID = f.item("Keys")->getPresetID();
    const std::string before = readFile(f.file("Keys.fxp"));
    f.list->addTag(keysID, 30000, ModulePresetList::kLevelFiles);
    BOOST_TEST(
        f.userTags(keysID) == std::vector<int64_t>({ 30000 }), boost::test_tools::per_element());
    BOOST_TEST(readFile(f.file("Keys.fxp")) == before);
}

BOOST_AUTO_TEST_CASE(tag_edits_need_a_ready_database)
{
    EditFixture f;
    f.db().setStateForTesting(KT_Presets::State::kScan);
    const auto needsReady
        = failsAssert("getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    BOOST_CHECK_EXCEPTION(f.list->addTag(f.padID, 30000, 1), const char*, needsReady);
    BOOST_CHECK_EXCEPTION(f.list->setTag(f.padID, 30000, 1), const char*, needsReady);
    BOOST_CHECK_EXCEPTION(
        f.list->setPresetsMetaValue({ f.item("Pad") }, 1, "x"), const char*, needsReady);
    f.db().setStateForTesting(KT_Presets::State::kReady);
    BOOST_TEST(f.userTags(f.padID).empty());
}

BOOST_AUTO_TEST_CASE(favourites_change_nothing_while_the_database_scans)
{
    EditFixture f;
    const std::string before = readFile(f.file("Pad.vzp"));
    f.db().setStateForTesting(KT_Presets::State::kScan);
    f.list->setFavourite({ f.item("Pad") }, 3);
    f.db().setStateForTesting(KT_Presets::State::kReady);
    BOOST_TEST(f.db().getPresetDescription(f.padID)->mFavourite == -1);
    BOOST_TEST(f.item("Pad")->getFavourite() == -1);
    BOOST_TEST(readFile(f.file("Pad.vzp")) == before);
}

struct FavouriteCase {
    const char* name;
    int32_t mark;
    int32_t stored;
};
std::ostream& operator<<(std::ostream& out, const FavouriteCase& c)
{
    return out << c.name;
}

const FavouriteCase kFavouriteCases[] = {
    { "a favourite number", 3, 3 },
    { "junk", 0, 0 },
    { "none", -1, -1 },
    { "above the highest mark: refused", 99, 2 },
    { "below none: refused", -2, 2 },
};

BOOST_DATA_TEST_CASE(favourites_reach_items_database_and_headers, bdata::make(kFavouriteCases), c)
{
    EditFixture f;
    f.db().setFavourite(f.padID, 2);
    f.db().setFavourite(f.leadID, 2);
    f.list->setFavourite({ f.item("Pad"), f.item("Lead") }, c.mark);
    const bool refused = c.stored != c.mark;
    for (const auto& [name, id] :
        { std::pair<std::string, int64_t>("Pad", f.padID), { "Lead", f.leadID } }) {
        BOOST_TEST(f.db().getPresetDescription(id)->mFavourite == c.stored);
        if (!refused) {
            BOOST_TEST(f.headerFollowsDatabase(name + ".vzp", id));
        }
    }
    BOOST_TEST(f.counter.tagsChanged == (refused ? 0 : 1));
}

BOOST_AUTO_TEST_CASE(meta_values_reach_database_and_headers_but_not_the_parameter)
{
    EditFixture f;
    const std::string author = "O'Neil */' \\";
    f.list->setPresetsMetaValue({ f.item("Pad"), f.item("Lead") }, 1, author);
    f.list->setPresetsMetaValue({ f.item("Lead") }, 2, "one\r\ntwo");
    for (const int64_t id : { f.padID, f.leadID })
        BOOST_TEST(f.db().getPresetMetaData(id).author == author);
    BOOST_TEST(f.db().getPresetMetaData(f.leadID).description == "one\r\ntwo");
    for (const auto& [fileName, id] :
        { std::pair<std::string, int64_t>("Pad.vzp", f.padID), { "Lead.vzp", f.leadID } }) {
        BOOST_TEST(f.headerFollowsDatabase(fileName, id));
        const auto scanned = KT_PresetMetaReader::readMetaHeaderFromFile(f.file(fileName), 1 << 20);
        BOOST_REQUIRE(scanned.has_value());
        BOOST_TEST(scanned->author == author);
    }
    // "MetaA" follows through the author folders' reaction to the notification, not from here.
    BOOST_TEST(f.metaWrites().empty());
    BOOST_TEST(
        f.counter.metaColumns == std::vector<int32_t>({ 1, 2 }), boost::test_tools::per_element());
}

struct MetaValueCase {
    const char* name;
    int32_t column;
    std::string text;
    /** What the database and the header keep; none: refused, nothing changes. */
    std::optional<std::string> kept;
};
std::ostream& operator<<(std::ostream& out, const MetaValueCase& c)
{
    return out << c.name;
}

const MetaValueCase kMetaValueCases[] = {
    { "usage", 3, "Mod wheel: vibrato", std::string("Mod wheel: vibrato") },
    { "the name column is the file's", 4, "Other", std::nullopt },
    { "an unknown column", 7, "x", std::nullopt },
    { "not UTF-8", 1, "Ren\xE9", std::nullopt },
    { "a zero byte ends the text", 1, std::string("ab\0cd", 5), std::string("ab") },
    { "cut to what the scan reads back", 2,
        std::string(KT_PresetMetaReader::kMaxValueBytes / 2 + 10, '\''),
        std::string(KT_PresetMetaReader::kMaxValueBytes / 2, '\'') },
};

BOOST_DATA_TEST_CASE(meta_values_are_checked_and_fitted, bdata::make(kMetaValueCases), c)
{
    EditFixture f;
    const PresetMetaData before = f.db().getPresetMetaData(f.leadID);
    const std::string fileBefore = readFile(f.file("Lead.vzp"));
    f.list->setPresetsMetaValue({ f.item("Lead") }, c.column, c.text);
    const PresetMetaData after = f.db().getPresetMetaData(f.leadID);
    if (!c.kept) {
        BOOST_TEST(after.author == before.author);
        BOOST_TEST(after.description == before.description);
        BOOST_TEST(after.usage == before.usage);
        BOOST_TEST(f.db().getPresetDescription(f.leadID)->mName == "Lead");
        BOOST_TEST(readFile(f.file("Lead.vzp")) == fileBefore);
        BOOST_TEST(f.counter.metaColumns.empty());
        return;
    }
    const std::string& stored = c.column == 1 ? after.author
        : c.column == 2                       ? after.description
                                              : after.usage;
    BOOST_TEST(stored == *c.kept);
    const auto scanned = KT_PresetMetaReader::readMetaHeaderFromFile(f.file("Lead.vzp"), 1 << 20);
    BOOST_REQUIRE(scanned.has_value());
    const std::string& read = c.column == 1 ? scanned->author
        : c.column == 2                     ? scanned->description
                                            : scanned->usage;
    BOOST_TEST(read == *c.kept);
}

BOOST_AUTO_TEST_CASE(send_author_writes_the_current_presets_author)
{
    EditFixture f;
    f.db().setPresetColumn(f.padID, 1, "Ann");
    f.list->sendAuthorToAudioMan();
    BOOST_TEST(f.host().parameter("PCore", "MetaA").value_or("?") == "Ann");
    // Nothing without the parameter.
    f.host().removeParameter("PCore", "MetaA");
    f.host().clearRecords();
    f.list->sendAuthorToAudioMan();
    BOOST_TEST(f.metaWrites().empty());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace TagEditsTest
