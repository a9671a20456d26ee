// Folders whose presets come from database queries: favourite texts, lazy counts, drop action
// codes, and the counts and lists of every kind over a real database of a small library, with
// all texts bound as values; author folders and search folders with their menus.

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Sqlite.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "tests/presets/PresetFolderFixtures.h"
#include "tests/support/HeadlessPresetHost.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace PresetCountedFolderTests {

namespace fs = std::filesystem;
using PresetFolderFixtures::assertsWith;
using PresetFolderFixtures::childNames;
using PresetFolderFixtures::ScratchDir;

std::vector<std::string> itemNames(const PresetList& items)
{
    std::vector<std::string> names;
    for (const PresetListItem& item : items)
        names.push_back(item.getTreePath().utf8() + "|" + item.getName());
    return names;
}

const char* const kTagsText = "group | 1 | Categories | Categories | - | 20000..20999 | multiple\n"
                              "tag | 20001 | Sub\n"
                              "tag | 20002 | Warm\n"
                              "tag | 20003 | Unused\n"
                              "group | 2 | Features | Features | - | 21000..21999 | multiple\n"
                              "tag | 21001 | Mono\n";

/**
 * A library below "\Local" (each preset: favourite mark, tags, author):
 *   Pad.vzp           1, Sub,  "Anna"
 *   Pad/Solo.vzp      -,  -,   "O'Brien"
 *   Pads/Keys.vzp     -,  Mono, "Anna"
 *   Sub/Pad.vzp       junk, -, "Bob"
 *   Sub/Bass.vzp      -,  Warm, ""
 *   [x]/Lead.vzp      2,  Sub,  "Bob"
 * and a list "Presets" over it whose root holds "Local", then the folders a test adds.
 */
struct Library {
    ScratchDir scratch { "counted" };
    HeadlessPresetHost host;
    std::shared_ptr<KT_Presets::Database> db;
    ModulePresetList list { &host, "Zarn", "Presets", ModulePresetList::kKindInstrument };
    PresetRootFolder* root = nullptr;
    PresetDBFolder* local = nullptr;
    std::map<std::string, int64_t> ids;

    Library()
    {
        const fs::path lib = scratch.path() / "Lib";
        for (const char* f : { "Pad.vzp", "Pad/Solo.vzp", "Pads/Keys.vzp", "Sub/Pad.vzp",
                 "Sub/Bass.vzp", "[x]/Lead.vzp" })
            scratch.file(std::string("Lib/") + f, "no header");
        scratch.file("Zarn.tags", kTagsText);
        db = std::make_shared<KT_Presets::Database>(scratch.path() / "Zarn.presetsdb");
        db->addRootFolder(path("\\Local"), lib);
        db->initialize(
            scratch.path() / "Zarn.tags", scratch.path() / "missing.nksmap", false, true, false);
        BOOST_REQUIRE(db->getState() == KT_Presets::State::kReady);

        struct Fact {
            const char* key;
            const char* name;
            const char* folder;
            int32_t mark;
            int64_t tag;
            const char* author;
        };
        const Fact facts[] = {
            { "Pad", "Pad", "\\Local", 1, 20001, "Anna" },
            { "Solo", "Solo", "\\Local\\Pad", -1, 0, "O'Brien" },
            { "Keys", "Keys", "\\Local\\Pads", -1, 21001, "Anna" },
            { "SubPad", "Pad", "\\Local\\Sub", 0, 0, "Bob" },
            { "Bass", "Bass", "\\Local\\Sub", -1, 20002, "" },
            { "Lead", "Lead", "\\Local\\[x]", 2, 20001, "Bob" },
        };
        for (const Fact& f : facts) {
            const std::optional<int64_t> id = db->findPresetID(f.name, ".vzp", f.folder);
            BOOST_REQUIRE_MESSAGE(id, f.key);
            ids[f.key] = *id;
            if (f.mark >= 0)
                db->setFavourite(*id, f.mark);
            if (f.tag != 0)
                db->addTag(*id, f.tag);
            db->setPresetColumn(*id, 1, f.author);
        }

        root = list.createRootFolder();
        local = static_cast<PresetDBFolder*>(
            root->addChild(std::make_unique<PresetDBFolder>("Local", lib)));
        list.setDatabase(db);
    }

    template <typename Folder, typename... Args> Folder* add(Args&&... args)
    {
        return static_cast<Folder*>(
            root->addChild(std::make_unique<Folder>(std::forward<Args>(args)...)));
    }

    void showJunk(bool show) { list.setShowJunk(show); }
    void select(const char* treePath)
    {
        PresetFolder* folder
            = std::string(treePath) == "\\" ? root : root->findFolderByPath(path(treePath), true);
        BOOST_REQUIRE_MESSAGE(folder, treePath);
        list.selectFolderSilently(folder);
    }
};

BOOST_AUTO_TEST_SUITE(PresetCountedFolders)

BOOST_AUTO_TEST_CASE(FavouriteMarksNameLabelAndIcon)
{
    struct Case {
        int32_t mark;
        const char* name;
        const char* label;
        const char* icon;
    };
    const Case cases[] = {
        { -1, "None", "", "FavIcon-None" },
        { 0, "Junk", "", "JunkIcon" },
        { 1, "Favourite 1", "1", "FavIcon-1" },
        { 10, "Favourite 10", "10", "FavIcon-10" },
        { 98, "Favourite 98", "98", "FavIcon-98" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("mark " << c.mark)
        {
            BOOST_TEST(getFavouriteFolderName(c.mark) == c.name);
            BOOST_TEST(getFavouriteLabel(c.mark) == c.label);
            BOOST_TEST(getFavouriteIconName(c.mark) == c.icon);
            if (c.mark >= 0) {
                const PresetFavouriteFolder folder(c.mark);
                BOOST_TEST(folder.getName() == c.name);
                BOOST_TEST(folder.getIconName() == c.icon);
                BOOST_TEST((folder.getTagID() == std::optional<int64_t>(c.mark)));
            }
        }
    }
    for (const int32_t mark : { -2, 99, 1000 }) {
        BOOST_TEST_CONTEXT("mark " << mark)
        {
            BOOST_CHECK_EXCEPTION(getFavouriteFolderName(mark), const char*, assertsWith("false"));
            BOOST_CHECK_EXCEPTION(getFavouriteLabel(mark), const char*, assertsWith("false"));
            BOOST_TEST(getFavouriteIconName(mark).empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(CountsShowAStarUntilComputed)
{
    // Without a list (and so without a database) every count is 0.
    PresetRootFolder root(nullptr);
    std::vector<PresetFolderWithCountInName*> folders;
    auto add = [&](std::unique_ptr<PresetFolderWithCountInName> f) {
        folders.push_back(static_cast<PresetFolderWithCountInName*>(root.addChild(std::move(f))));
    };
    add(std::make_unique<PresetQueryBasedFolder>(
        "Anna", "p.author=?", std::vector<std::string> { "Anna" }));
    add(std::make_unique<PresetQueryBasedFolder>(
        "", "p.author=?", std::vector<std::string> { "" }));
    add(std::make_unique<PresetTagFolder>("Sub", 20001));
    add(std::make_unique<PresetFavouriteFolder>(3));
    add(std::make_unique<PresetUntaggedFolder>());
    add(std::make_unique<PresetDoubleNameFolder>());
    const std::vector<std::string> pending = { "Anna (*)", "[unknown] (*)", "Sub (*)",
        "Favourite 3 (*)", "Untagged (*)", "Duplicate Names (*)" };
    for (size_t i = 0; i < folders.size(); ++i) {
        BOOST_TEST_CONTEXT(pending[i])
        {
            PresetFolderWithCountInName* f = folders[i];
            BOOST_TEST(f->getDisplayName() == pending[i]);
            BOOST_TEST(f->isCountPending());
            f->updateCount();
            BOOST_TEST(!f->isCountPending());
            const std::string counted = pending[i].substr(0, pending[i].size() - 3) + "(0)";
            BOOST_TEST(f->getDisplayName() == counted);
            BOOST_TEST(!f->hasContent());
            BOOST_TEST(f->getPresets().empty());
            // Changes of the tree make the count pending again.
            f->onFoldersChanged();
            BOOST_TEST(f->getDisplayName() == pending[i]);
        }
    }
}

BOOST_AUTO_TEST_CASE(DropActionCodesOfTheQueryKinds)
{
    auto history = std::make_shared<KT_Presets::SearchList>("Search History", true);
    const auto entry = history->add("", KT_Presets::Search { "pad" });
    PresetRootFolder root(nullptr);
    auto* search = static_cast<PresetSearchFolder*>(
        root.addChild(std::make_unique<PresetSearchFolder>(history)));
    PresetQueryBasedFolder author("Anna", "p.author=?", { "Anna" });
    PresetTagFolder tag("Sub", 20001);
    PresetTagFolder noTag("Group", -1);
    PresetFavouriteFolder favourite(2);
    PresetUntaggedFolder untagged;
    PresetDoubleNameFolder duplicates;
    PresetAuthorParentFolder authors;
    struct Case {
        const char* what;
        PresetFolder* folder;
        int32_t plain;
        int32_t copy;
    };
    const Case cases[] = {
        { "author", &author, PresetFolder::kDropAssign, PresetFolder::kDropAssign },
        { "tag", &tag, PresetFolder::kDropAddTag, PresetFolder::kDropAssign },
        { "no tag", &noTag, PresetFolder::kDropNone, PresetFolder::kDropNone },
        { "favourite", &favourite, PresetFolder::kDropAssign, PresetFolder::kDropAssign },
        { "untagged", &untagged, PresetFolder::kDropAssign, PresetFolder::kDropAssign },
        { "duplicates", &duplicates, PresetFolder::kDropNone, PresetFolder::kDropNone },
        { "author parent", &authors, PresetFolder::kDropNone, PresetFolder::kDropNone },
        { "search parent", search, PresetFolder::kDropNone, PresetFolder::kDropNone },
        { "search item", search->getFirstChild(), PresetFolder::kDropNone,
            PresetFolder::kDropNone },
    };
    PresetDescription d;
    d.mName = "P";
    d.mSuffix = ".vzp";
    PresetListItem item(d, nullptr);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            BOOST_REQUIRE(c.folder);
            BOOST_TEST(c.folder->getPresetDropAction({ &item }, false) == c.plain);
            BOOST_TEST(c.folder->getPresetDropAction({ &item }, true) == c.copy);
            BOOST_TEST(
                c.folder->getRemoveTagLabel().empty() == (c.folder != &tag && c.folder != &noTag));
        }
    }
    BOOST_TEST(tag.getRemoveTagLabel() == "remove tag 'Sub'");
    BOOST_TEST((tag.getTagID() == std::optional<int64_t>(20001)));
    BOOST_TEST(!noTag.getTagID());
}

BOOST_AUTO_TEST_CASE(SearchFoldersShowTheirList)
{
    auto history = std::make_shared<KT_Presets::SearchList>("Search History", true);
    auto saved = std::make_shared<KT_Presets::SearchList>("Saved Searches", false);
    history->add("", KT_Presets::Search { "" });
    history->add("", KT_Presets::Search { "pad" });
    saved->add("My Pads", KT_Presets::Search { "pad" });
    PresetRootFolder root(nullptr);
    auto* h = static_cast<PresetSearchFolder*>(
        root.addChild(std::make_unique<PresetSearchFolder>(history)));
    auto* s = static_cast<PresetSearchFolder*>(
        root.addChild(std::make_unique<PresetSearchFolder>(saved)));
    BOOST_TEST(h->getName() == "Search History");
    BOOST_TEST(s->getName() == "Saved Searches");

    struct Item {
        PresetFolder* folder;
        const std::shared_ptr<KT_Presets::Entry>& entry;
        const char* label;
        bool renames;
        const char* menu;
    };
    const Item items[] = {
        { h->getChildren().at(0), history->getEntries().at(0), "pad", false, "save Search" },
        { h->getChildren().at(1), history->getEntries().at(1), "all presets", false,
            "save Search" },
        { s->getChildren().at(0), saved->getEntries().at(0), "My Pads", true, "delete" },
    };
    for (const Item& i : items) {
        BOOST_TEST_CONTEXT(i.label)
        {
            auto* item = dynamic_cast<PresetSearchItemFolder*>(i.folder);
            BOOST_REQUIRE(item);
            BOOST_TEST(item->getEntry() == i.entry);
            BOOST_TEST(item->getName() == std::to_string(i.entry->id));
            BOOST_TEST(item->getLabel() == i.label);
            BOOST_TEST(item->getDisplayName() == std::string(i.label) + " (*)");
            BOOST_TEST(item->canRename() == i.renames);
            BOOST_TEST(item->getContextMenu() == std::vector<std::string> { i.menu });
        }
    }
    BOOST_TEST(h->getContextMenu() == std::vector<std::string> { "clear" });
    BOOST_TEST(s->getContextMenu().empty());
    BOOST_TEST(h->getPresetCount() == 2);
    BOOST_TEST(h->hasContent());

    // "clear" empties the history and its folder, even without a database.
    h->performMenu("clear");
    BOOST_TEST(history->getEntries().empty());
    BOOST_TEST(h->getNumChildren() == 0u);
    BOOST_TEST(!h->hasContent());

    PresetSearchItemFolder loose(saved->getEntries().at(0));
    BOOST_CHECK_EXCEPTION(loose.getContextMenu(), const char*,
        assertsWith("dynamic_cast<PresetSearchFolder*>(getParent())"));
    BOOST_CHECK_EXCEPTION(PresetSearchFolder(nullptr), const char*, assertsWith("mSearchList"));
}

BOOST_AUTO_TEST_CASE(DatabaseFoldersCountAndListTheirSubTree)
{
    Library lib;
    struct Case {
        const char* folder;
        bool showJunk;
        std::vector<std::string> listed;
    };
    // "\Local\Pad" holds Solo only, not the presets of its sibling "Pads"; "[x]" is literal.
    const Case cases[] = {
        { "\\Local\\Pad", false, { "\\Local\\Pad|Solo" } },
        { "\\Local\\[x]", false, { "\\Local\\[x]|Lead" } },
        { "\\Local\\Sub", false, { "\\Local\\Sub|Bass" } },
        { "\\Local\\Sub", true, { "\\Local\\Sub|Bass", "\\Local\\Sub|Pad" } },
        { "\\Local", false,
            { "\\Local\\Sub|Bass", "\\Local\\Pads|Keys", "\\Local\\[x]|Lead", "\\Local|Pad",
                "\\Local\\Pad|Solo" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.folder << (c.showJunk ? " with junk" : ""))
        {
            lib.showJunk(c.showJunk);
            PresetFolder* folder = lib.root->findFolderByPath(path(c.folder), true);
            BOOST_REQUIRE(folder);
            const PresetList items = folder->getPresets();
            BOOST_TEST(itemNames(items) == c.listed, boost::test_tools::per_element());
            BOOST_TEST(folder->getPresetCount() == int32_t(c.listed.size()));
            for (const PresetListItem& item : items) {
                BOOST_TEST(item.getFolder() == folder);
                BOOST_TEST(fs::exists(item.getFullPath()));
            }
        }
    }
    // Marks come with the items.
    lib.showJunk(true);
    const PresetList sub = lib.root->findFolderByPath(path("\\Local\\Sub"), true)->getPresets();
    BOOST_TEST(sub.at(1).getFavourite() == 0);
    BOOST_TEST(sub.at(0).getFavourite() == -1);
}

BOOST_AUTO_TEST_CASE(QueryFoldersCountBelowTheSelectedFolder)
{
    Library lib;
    auto* untagged = lib.add<PresetUntaggedFolder>();
    auto* sub = lib.add<PresetTagFolder>("Sub", 20001);
    auto* mono = lib.add<PresetTagFolder>("Mono", 21001);
    auto* unused = lib.add<PresetTagFolder>("Unused", 20003);
    auto* fav1 = lib.add<PresetFavouriteFolder>(1);
    auto* junk = lib.add<PresetFavouriteFolder>(0);
    auto* none = lib.add<PresetFavouriteFolder>(-1);
    auto* duplicates = lib.add<PresetDoubleNameFolder>();
    auto* anna = lib.add<PresetQueryBasedFolder>(
        "Anna", "p.author=?", std::vector<std::string> { "Anna" });
    struct Case {
        const char* selected;
        bool showJunk;
        PresetFolderWithCountInName* folder;
        int32_t count;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        // Untagged: no tag from 20000 on (favourite marks and junk do not count as tags).
        { "\\", false, untagged, 1, { "\\Local\\Pad|Solo" } },
        { "\\", true, untagged, 2, { "\\Local\\Sub|Pad", "\\Local\\Pad|Solo" } },
        { "\\", false, sub, 2, { "\\Local\\[x]|Lead", "\\Local|Pad" } },
        { "\\Local\\[x]", false, sub, 1, { "\\Local\\[x]|Lead" } },
        { "\\Local\\Pad", false, sub, 0, {} },
        { "\\", false, mono, 1, { "\\Local\\Pads|Keys" } },
        { "\\", false, unused, 0, {} },
        { "\\", false, fav1, 1, { "\\Local|Pad" } },
        // Junk presets are always counted and listed by the favourite folders.
        { "\\", false, junk, 1, { "\\Local\\Sub|Pad" } },
        { "\\", false, none, 0, {} },
        { "\\", false, duplicates, 2, { "\\Local|Pad", "\\Local\\Sub|Pad" } },
        // Below "Sub" no name occurs twice, but its "Pad" has a namesake elsewhere.
        { "\\Local\\Sub", false, duplicates, 0, { "\\Local\\Sub|Pad" } },
        { "\\", false, anna, 2, { "\\Local\\Pads|Keys", "\\Local|Pad" } },
        { "\\Local\\Pads", false, anna, 1, { "\\Local\\Pads|Keys" } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(
            c.folder->getName() << " below " << c.selected << (c.showJunk ? " with junk" : ""))
        {
            lib.showJunk(c.showJunk);
            lib.select(c.selected);
            c.folder->updateCount();
            BOOST_TEST(c.folder->getCount() == c.count);
            BOOST_TEST(c.folder->getDisplayName()
                == c.folder->getName() + " (" + std::to_string(c.count) + ")");
            BOOST_TEST(c.folder->hasContent() == (c.count != 0));
            // Equal names come in no fixed order: compared as sets (the order by name is
            // checked with the database folders).
            std::vector<std::string> listed = itemNames(c.folder->getPresets());
            std::vector<std::string> expected = c.listed;
            std::sort(listed.begin(), listed.end());
            std::sort(expected.begin(), expected.end());
            BOOST_TEST(listed == expected, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(TagFoldersShowOnlyChildrenWithContent)
{
    Library lib;
    auto* group = lib.add<PresetTagFolder>("Categories", -1);
    auto* sub = static_cast<PresetFolderWithCountInName*>(
        group->addChild(std::make_unique<PresetTagFolder>("Sub", 20001)));
    auto* unused = static_cast<PresetFolderWithCountInName*>(
        group->addChild(std::make_unique<PresetTagFolder>("Unused", 20003)));
    sub->updateCount();
    unused->updateCount();
    BOOST_TEST(group->getChildren() == std::vector<PresetFolder*> { sub });
    BOOST_TEST(group->getNumChildren() == 2u);
    BOOST_TEST(group->hasContent());
}

BOOST_AUTO_TEST_CASE(NoNamePathOrAuthorReachesTheSqlText)
{
    Library lib;
    auto* folder = lib.add<PresetQueryBasedFolder>(
        "O'Brien", "p.author=?", std::vector<std::string> { "O'Brien" });
    auto* authors = lib.add<PresetAuthorParentFolder>();
    auto* duplicates = lib.add<PresetDoubleNameFolder>();
    auto* untagged = lib.add<PresetUntaggedFolder>();
    auto* tag = lib.add<PresetTagFolder>("Sub", 20001);
    std::vector<std::string> texts;
    KT_Sqlite::setSqlRecorder([&texts](const std::string& sql) { texts.push_back(sql); });
    for (const char* selected : { "\\Local\\[x]", "\\Local\\Pad" }) {
        lib.select(selected);
        for (PresetFolder* f : std::vector<PresetFolder*> { folder, duplicates, untagged, tag,
                 lib.root->findFolderByPath(path(selected), true) }) {
            f->updateCount();
            f->getPresets();
        }
        authors->buildAuthorFolders();
    }
    KT_Sqlite::setSqlRecorder(nullptr);
    BOOST_TEST(folder->getCount() == 1);
    BOOST_TEST(!texts.empty());
    for (const std::string& sql : texts) {
        BOOST_TEST_CONTEXT(sql)
        {
            for (const char* forbidden : { "O'Brien", "[x]", "\\Local", "Anna" })
                BOOST_TEST(sql.find(forbidden) == std::string::npos);
        }
    }
}

BOOST_AUTO_TEST_CASE(AuthorFoldersFollowTheAuthors)
{
    Library lib;
    auto* authors = lib.add<PresetAuthorParentFolder>();
    // Attaching built them, ordered without regard to case; the empty author is "[unknown]".
    const std::vector<std::string> names = { "[unknown]", "Anna", "Bob", "O'Brien" };
    BOOST_TEST(childNames(*authors) == names, boost::test_tools::per_element());
    PresetFolder* anna = authors->findFolderByName("Anna", false);
    PresetFolder* bob = authors->findFolderByName("Bob", false);
    BOOST_TEST((anna->getPath() == path("\\Author\\Anna")));
    BOOST_TEST(anna->getPresetDropAction({}, false) == PresetFolder::kDropAssign);

    // Bob's presets get other authors: his folder goes, Anna's stays the same object.
    lib.db->setPresetColumn(lib.ids["SubPad"], 1, "Dora");
    lib.db->setPresetColumn(lib.ids["Lead"], 1, "Cleo");
    authors->onMetaChanged(2);
    BOOST_TEST(authors->findFolderByName("Bob", false) == bob);
    authors->onMetaChanged(1);
    const std::vector<std::string> after = { "[unknown]", "Anna", "Cleo", "Dora", "O'Brien" };
    BOOST_TEST(childNames(*authors) == after, boost::test_tools::per_element());
    BOOST_TEST(authors->findFolderByName("Anna", false) == anna);
    BOOST_TEST(authors->findFolderByName("Bob", false) == nullptr);

    // Below the selected folder only its authors show.
    lib.select("\\Local\\Sub");
    BOOST_TEST(childNames(*authors) == (std::vector<std::string> { "[unknown]", "Dora" }),
        boost::test_tools::per_element());
    auto* unknown = static_cast<PresetFolderWithCountInName*>(authors->getFirstChild());
    unknown->updateCount();
    BOOST_TEST(unknown->getDisplayName() == "[unknown] (1)");
}

BOOST_AUTO_TEST_CASE(SearchItemsCountTheirSearch)
{
    Library lib;
    std::shared_ptr<KT_Presets::SearchList> saved = lib.db->getSavedSearches();
    saved->add("", KT_Presets::Search { "pad" });
    saved->add("everything", KT_Presets::Search { "" });
    saved->add("", KT_Presets::Search { "o'b" });
    auto* folder = lib.add<PresetSearchFolder>(saved);
    struct Case {
        const char* label;
        const char* selected;
        int32_t count;
    };
    // "pad" matches the names Pad (twice, one junk), the folder names do not count; "o'b" the
    // author O'Brien.
    const Case cases[] = {
        { "pad", "\\", 1 },
        { "everything", "\\", 5 },
        { "everything", "\\Local\\Sub", 1 },
        { "o'b", "\\", 1 },
        { "o'b", "\\Local\\Sub", 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label << " below " << c.selected)
        {
            lib.select(c.selected);
            PresetFolder* item = nullptr;
            for (PresetFolder* f : folder->getChildren())
                if (f->getLabel() == c.label)
                    item = f;
            BOOST_REQUIRE(item);
            item->updateCount();
            BOOST_TEST(item->getDisplayName()
                == std::string(c.label) + " (" + std::to_string(c.count) + ")");
            BOOST_TEST(item->getPresets().size() == size_t(c.count));
        }
    }
}

BOOST_AUTO_TEST_CASE(SearchMenusMoveAndDeleteEntries)
{
    Library lib;
    std::shared_ptr<KT_Presets::SearchList> history = lib.db->getSearchHistory();
    std::shared_ptr<KT_Presets::SearchList> saved = lib.db->getSavedSearches();
    history->add("", KT_Presets::Search { "keys" });
    saved->add("Old", KT_Presets::Search { "bass" });
    auto* historyFolder = lib.add<PresetSearchFolder>(history);
    auto* savedFolder = lib.add<PresetSearchFolder>(saved);

    // "save Search" moves the entry into the saved searches and selects its folder there.
    historyFolder->getFirstChild()->performMenu("save Search");
    BOOST_TEST(history->getEntries().empty());
    BOOST_REQUIRE(saved->getEntries().size() == 2u);
    const std::shared_ptr<KT_Presets::Entry> moved = saved->getEntries().back();
    BOOST_TEST(moved->search.text == "keys");
    BOOST_TEST(historyFolder->getNumChildren() == 0u);
    BOOST_REQUIRE(savedFolder->getNumChildren() == 2u);
    auto* current = dynamic_cast<PresetSearchItemFolder*>(lib.list.getCurrentFolder());
    BOOST_REQUIRE(current);
    BOOST_TEST(current->getEntry() == moved);
    BOOST_TEST(current->getParent() == savedFolder);

    // Renaming under the saved searches.
    current->rename("My Keys");
    BOOST_TEST(moved->name == "My Keys");
    BOOST_TEST(savedFolder->getLastChild()->getLabel() == "My Keys");

    // "delete" takes it out and selects the saved searches while entries are left.
    savedFolder->getLastChild()->performMenu("delete");
    BOOST_TEST(saved->getEntries().size() == 1u);
    BOOST_TEST(savedFolder->getNumChildren() == 1u);
    BOOST_TEST(lib.list.getCurrentFolder() == savedFolder);

    // The lists were written: a reload reads the same entries.
    lib.db->reloadSearches();
    BOOST_TEST(lib.db->getSavedSearches()->getEntries().size() == 1u);
    BOOST_TEST(lib.db->getSavedSearches()->getEntries().front()->name == "Old");
    BOOST_TEST(lib.db->getSearchHistory()->getEntries().empty());

    // Without a writable database the menu does nothing.
    lib.db->setStateForTesting(KT_Presets::State::kScan);
    PresetFolder* last = savedFolder->getLastChild();
    last->performMenu("delete");
    BOOST_TEST(lib.db->getSavedSearches()->getEntries().size() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetCountedFolderTests
