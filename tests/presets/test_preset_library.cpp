// The whole preset library on one fixture: the shipped tag definitions, a Local folder with a
// preset of every format (and an NKS file that is not indexed), a folder whose name holds a quote
// and GLOB brackets beside a decoy folder that an unescaped pattern would also match, and a User
// folder. Every folder kind must count the bracket folder's presets alone, and no path, name,
// author or tag text may ever reach an SQL text.
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Sqlite.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Parameters/KT_PresetText.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/presets/PresetListTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace LibraryFixtureTest {

using namespace PresetListTest;

std::string readShipped(const char* name)
{
    std::ifstream in(fs::path(ZARN_SOURCE_DATA_FOLDER) / name, std::ios::binary);
    BOOST_REQUIRE_MESSAGE(in.good(), "the data folder holds " << name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/** A preset text whose meta header is written as the preset writer writes it (escaped). */
std::string metaPreset(const std::string& author, const std::string& categories)
{
    return "/*@Meta\n\nAuthor:\n'" + KT_PresetText::escapeMetaText(author.data(), author.size())
        + "'\n\nCategories:\n'"
        + KT_PresetText::escapeMetaText(categories.data(), categories.size())
        + "'\n\n*/\n\n#KT=1\n";
}

/** Every SQL text prepared while it lives. */
struct SqlRecording {
    SqlRecording()
    {
        KT_Sqlite::setSqlRecorder([this](const std::string& sql) { texts.push_back(sql); });
    }
    ~SqlRecording() { KT_Sqlite::setSqlRecorder(nullptr); }
    std::vector<std::string> texts;
};

struct LibraryFixture {
    LibraryFixture()
        : library(readShipped("Zarn_Presets.tags"))
    {
        writeText(
            library.dataFolder() / (library.subProduct() + ".nksmap"), readShipped("Zarn.nksmap"));
        const fs::path local = library.localDirectory();
        writeText(local / "Pad.vzp", metaPreset("Ann", "Pad:Warm"));
        for (const char* name : { "Pad.aupreset", "Lead.fxp", "Keys.vstpreset", "Bells.nksf" })
            writeText(local / name, "state");
        // The bracket folder and its decoy: "[x]" unescaped is a class that matches "x".
        const fs::path bracket = local / "a'b [x]";
        writeText(bracket / "Quote.vzp", metaPreset("O'Brien [x]", "Bass:Sub"));
        writeText(bracket / "Plain.vzp", "#KT=1\n");
        writeText(bracket / "Twin.vzp", "#KT=1\n");
        writeText(bracket / "Twin.fxp", "#KT=1\n");
        const fs::path decoy = local / "a'b x";
        writeText(decoy / "Decoy.vzp", metaPreset("Decoy Author", "Bass:Sub"));
        writeText(decoy / "Plain2.vzp", "#KT=1\n");
        writeText(decoy / "Twin.vzp", "#KT=1\n");
        writeText(decoy / "Quote.vzp", "#KT=1\n");
        writeText(library.userDirectory() / "Bass.vzp", metaPreset("Bob", "Bass:Analog"));

        KT_PreferencesView& prefs = *library.host->getPreferences();
        ModulePresetList::registerPresetBrowserPreferences(prefs);
        prefs.setPreferenceValue(
            "PresetBrowser", "Duplicate Names Folder", "YES", 0, 1, nullptr, false, false);
        list = library.makeList("Presets");
        BOOST_REQUIRE(list->getDatabase(ModulePresetList::TransactionType::kReadWrite) != nullptr);
    }
    ~LibraryFixture() { list.reset(); }

    KT_Presets::Database& database() { return *list->getAttachedDatabase(); }
    PresetFolder* folder(const std::string& treePath)
    {
        PresetFolder* found = list->getRootFolder()->findFolderByPath(path(treePath), false);
        BOOST_REQUIRE_MESSAGE(found != nullptr, "the tree holds " << treePath);
        return found;
    }
    int64_t presetID(const std::string& name, const std::string& suffix, const char* treePath)
    {
        const std::optional<int64_t> id = database().findPresetID(name, suffix, treePath);
        BOOST_REQUIRE_MESSAGE(id.has_value(), "the database holds " << name << suffix);
        return *id;
    }

    SqlRecording sql;
    Library library;
    std::unique_ptr<ModulePresetList> list;
};

std::vector<std::string> displayNames(const std::vector<PresetListItem>& items)
{
    std::vector<std::string> names;
    for (const PresetListItem& item : items)
        names.push_back(item.getDisplayName());
    return names;
}

} // namespace LibraryFixtureTest

BOOST_AUTO_TEST_SUITE(PresetLibraryFixture)

using namespace LibraryFixtureTest;

BOOST_AUTO_TEST_CASE(TheTreeAndTheListedPresets)
{
    LibraryFixture f;
    BOOST_TEST(namesOf(f.list->getRootFolder()->getChildren())
            == std::vector<std::string>({ "Local", "User", "Search History", "Saved Searches",
                "Favourites", "Junk", "Tags", "Author", "Duplicate Names" }),
        boost::test_tools::per_element());

    // The list starts in Local: the presets of Local and its sub-folders, by name.
    const std::vector<std::string> names = displayNames(f.list->getPresets());
    for (const char* expected : { "Pad", "Pad (AU)", "Lead (VST)", "Keys (VST3)", "Quote" })
        BOOST_TEST((std::find(names.begin(), names.end(), expected) != names.end()), expected);
    for (const std::string& name : names)
        BOOST_TEST(name.find("Bells") == std::string::npos, name);
    BOOST_TEST(
        f.database().queryCountBound("SELECT COUNT(*) FROM presets WHERE name = ?;", { "Bells" })
        == 0);
    // In the database's order: by name, without regard to case.
    std::vector<std::string> plainNames;
    for (const PresetListItem& item : f.list->getPresets())
        plainNames.push_back(item.getName());
    BOOST_TEST(std::is_sorted(plainNames.begin(), plainNames.end(),
        [](const std::string& a, const std::string& b) { return lessAsciiNoCase(a, b); }));

    // New sub-folders made in the order beta, Alpha, alpha stand as Alpha, alpha, beta.
    PresetFolder* local = f.folder("\\Local");
    for (const char* name : { "beta", "Alpha", "alpha" })
        BOOST_REQUIRE(f.list->createFolder(local, name, false, false) != nullptr);
    std::vector<std::string> order;
    for (const std::string& name : namesOf(f.folder("\\Local")->getChildren()))
        if (name == "beta" || name == "Alpha" || name == "alpha")
            order.push_back(name);
    BOOST_TEST(order == std::vector<std::string>({ "Alpha", "alpha", "beta" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(CountsArePendingUntilTheirRowsAreUpdated)
{
    LibraryFixture f;
    PresetFolder* untagged = f.folder("\\Tags\\Untagged");
    BOOST_TEST(untagged->getDisplayName() == "Untagged (*)");
    f.list->applyFolderExpansionLevel();
    for (const ModulePresetList::FolderRow& row : f.list->getFolderRows(true))
        row.folder->setShown(true);
    while (f.list->updateFolderRowCache(true)) { }
    // Untagged below the root: Pad.aupreset, Lead.fxp, Keys.vstpreset, Plain and both Twins of
    // the bracket folder, Plain2, Twin and Quote of the decoy.
    BOOST_TEST(untagged->getDisplayName() == "Untagged (9)");
    BOOST_TEST(f.list->getFolderRowsState() == ModulePresetList::kRowsUpToDate);
}

BOOST_AUTO_TEST_CASE(EveryFolderKindCountsTheBracketFolderAlone)
{
    LibraryFixture f;
    const int64_t quote = f.presetID("Quote", ".vzp", "\\Local\\a'b [x]");
    const int64_t decoy = f.presetID("Decoy", ".vzp", "\\Local\\a'b x");
    f.database().setFavourite(quote, 1);
    f.database().setFavourite(decoy, 1);
    std::shared_ptr<KT_Presets::SearchList> saved = f.database().getSavedSearches();
    saved->add("", KT_Presets::SearchList::Search { "" });
    saved->add("O'Brien", KT_Presets::SearchList::Search { "O'Brien [x]" });
    f.database().notifySearchesChanged(true);

    PresetFolder* bracket = f.folder("\\Local\\a'b [x]");
    f.list->selectFolder(bracket, true);
    BOOST_TEST(f.list->getSelectedFolderPath().utf8() == path("\\Local\\a'b [x]").utf8());

    struct Case {
        const char* folder;
        int32_t count;
    };
    const Case cases[] = {
        { "\\Local\\a'b [x]", 4 },
        { "\\Favourites\\Favourite 1", 1 },
        { "\\Tags\\Categories\\Bass\\Sub", 1 },
        { "\\Tags\\Untagged", 3 },
        // Every preset whose name repeats below the folder, wherever it lies: both Twins here
        // and the decoy's; Quote repeats only across the two folders.
        { "\\Duplicate Names", 3 },
    };
    for (const Case& c : cases)
        BOOST_TEST(f.folder(c.folder)->getPresetCount() == c.count, c.folder);

    // The author folders hold the bracket folder's authors (the presets without one under
    // "[unknown]"), each counted alone.
    const std::vector<PresetFolder*> authors = f.folder("\\Author")->getChildren();
    BOOST_TEST(namesOf(authors) == std::vector<std::string>({ "[unknown]", "O'Brien [x]" }),
        boost::test_tools::per_element());
    BOOST_REQUIRE(authors.size() == 2u);
    BOOST_TEST(authors[0]->getPresetCount() == 3);
    BOOST_TEST(authors[1]->getPresetCount() == 1);

    // Saved searches: all presets of the folder, and the author's text taken literally.
    const std::vector<PresetFolder*> searches = f.folder("\\Saved Searches")->getChildren();
    BOOST_REQUIRE(searches.size() == 2u);
    BOOST_TEST(searches[0]->getPresetCount() == 4);
    BOOST_TEST(searches[1]->getPresetCount() == 1);

    // The list of the bracket folder holds its own presets only.
    f.list->updatePresetList(bracket, true);
    std::vector<std::string> names = displayNames(f.list->getPresets());
    std::sort(names.begin(), names.end());
    BOOST_TEST(names == std::vector<std::string>({ "Plain", "Quote", "Twin", "Twin (VST)" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(NoSqlTextHoldsAPathANameOrATag)
{
    LibraryFixture f;
    // Walk every folder of the tree: lists and counts, with the bracket folder selected.
    f.list->selectFolder(f.folder("\\Local\\a'b [x]"), true);
    f.list->getRootFolder()->visitAll([&](PresetFolder* folder) {
        folder->getPresetCount();
        folder->getPresets();
        folder->updateCount();
    });
    f.list->rescan();
    BOOST_REQUIRE(!f.sql.texts.empty());
    const char* const forbidden[]
        = { "a'b", "[x]", "O'Brien", "Quote", "Decoy", "Twin", "Pad", "Lead", "Keys", "Bass", "Ann",
              "Bob", "\\Local", "\\User", "Warm", "Sub'", f.library.subProduct().c_str() };
    for (const std::string& text : f.sql.texts)
        for (const char* word : forbidden)
            BOOST_TEST(text.find(word) == std::string::npos, "'" << word << "' in " << text);
}

BOOST_AUTO_TEST_SUITE_END()
