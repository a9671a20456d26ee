// The search lists: saved searches keep their order, the history keeps the newest first without
// repeats and within its cap; ids, removing, renaming and the "clear" menu; every change made
// through the list reaches its callback.

#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Tags.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace SearchListTest {

using KT_Presets::SearchList;

std::vector<std::string> textsOf(const SearchList& list)
{
    std::vector<std::string> texts;
    for (const auto& entry : list.getEntries())
        texts.push_back(entry->search.text);
    return texts;
}

std::vector<int64_t> idsOf(const SearchList& list)
{
    std::vector<int64_t> ids;
    for (const auto& entry : list.getEntries())
        ids.push_back(entry->id);
    return ids;
}

struct ChangeCounter {
    int32_t changes = 0;
    void attach(SearchList& list)
    {
        list.setChangedCallback([this](SearchList&) { ++changes; });
    }
};

BOOST_AUTO_TEST_SUITE(SearchListEntries)

BOOST_AUTO_TEST_CASE(SavedSearchesAppendWithFreshIDs)
{
    SearchList saved("Saved Searches", false);
    BOOST_CHECK_EQUAL(saved.getTitle(), "Saved Searches");
    BOOST_CHECK(!saved.isHistory());
    BOOST_CHECK_EQUAL(saved.nextFreeID(), 1);
    const auto a = saved.add("Pads", { "pad" });
    const auto b = saved.add("Basses", { "bass" });
    const auto c = saved.add("Everything", { "" });
    BOOST_CHECK((idsOf(saved) == std::vector<int64_t> { 1, 2, 3 }));
    BOOST_CHECK((textsOf(saved) == std::vector<std::string> { "pad", "bass", "" }));
    BOOST_CHECK_EQUAL(b->name, "Basses");

    // Removing one in the middle does not hand its id out again while higher ones live.
    BOOST_CHECK(saved.removeItem(b));
    BOOST_CHECK_EQUAL(saved.nextFreeID(), 4);
    BOOST_CHECK_EQUAL(saved.add("Leads", { "lead" })->id, 4);
    BOOST_CHECK(saved.findEntry(3) == c);
    BOOST_CHECK(!saved.findEntry(2));
    BOOST_CHECK(!saved.removeItem(b));
    // The same text twice is kept twice: the user saved it twice.
    saved.add("Pads again", { "pad" });
    BOOST_CHECK((textsOf(saved) == std::vector<std::string> { "pad", "", "lead", "pad" }));
    BOOST_CHECK(a == saved.getEntries().front());
}

BOOST_AUTO_TEST_CASE(HistoryKeepsNewestFirstWithoutRepeats)
{
    SearchList history("Search History", true);
    BOOST_CHECK(history.isHistory());
    history.add("pad", { "pad" });
    history.add("bass", { "bass" });
    history.add("lead", { "lead" });
    BOOST_CHECK((textsOf(history) == std::vector<std::string> { "lead", "bass", "pad" }));
    history.add("pad", { "pad" });
    BOOST_CHECK((textsOf(history) == std::vector<std::string> { "pad", "lead", "bass" }));
    BOOST_CHECK_EQUAL(history.getEntries().front()->id, 4);

    for (size_t i = 0; i < SearchList::kMaxHistoryEntries + 5; ++i)
        history.add("s", { "search " + std::to_string(i) });
    BOOST_CHECK_EQUAL(history.getEntries().size(), SearchList::kMaxHistoryEntries);
    BOOST_CHECK_EQUAL(history.getEntries().front()->search.text,
        "search " + std::to_string(SearchList::kMaxHistoryEntries + 4));
    BOOST_CHECK_EQUAL(history.getEntries().back()->search.text, "search 5");
}

BOOST_AUTO_TEST_CASE(RenameOnlyWhatBelongsAndChanges)
{
    SearchList saved("Saved Searches", false);
    SearchList other("Saved Searches", false);
    const auto entry = saved.add("Pads", { "pad" });
    const auto foreign = other.add("Pads", { "pad" });
    ChangeCounter counter;
    counter.attach(saved);
    BOOST_CHECK(saved.renameItem(entry, "Soft Pads"));
    BOOST_CHECK_EQUAL(entry->name, "Soft Pads");
    BOOST_CHECK(!saved.renameItem(entry, "Soft Pads"));
    BOOST_CHECK(!saved.renameItem(entry, ""));
    BOOST_CHECK(!saved.renameItem(foreign, "Mine"));
    BOOST_CHECK(!saved.renameItem(nullptr, "Nobody"));
    BOOST_CHECK_EQUAL(foreign->name, "Pads");
    BOOST_CHECK_EQUAL(counter.changes, 1);
}

BOOST_AUTO_TEST_CASE(MenuOfEachList)
{
    SearchList history("Search History", true);
    SearchList saved("Saved Searches", false);
    BOOST_CHECK((history.getMenuEntries() == std::vector<std::string> { "clear" }));
    BOOST_CHECK(saved.getMenuEntries().empty());

    history.add("pad", { "pad" });
    saved.add("pad", { "pad" });
    BOOST_CHECK(!saved.handleMenu("clear"));
    BOOST_CHECK_EQUAL(saved.getEntries().size(), 1u);
    BOOST_CHECK(!history.handleMenu("Clear"));
    BOOST_CHECK(!history.handleMenu(""));
    BOOST_CHECK_EQUAL(history.getEntries().size(), 1u);
    BOOST_CHECK(history.handleMenu("clear"));
    BOOST_CHECK(history.getEntries().empty());
    // Nothing left to clear: no change.
    BOOST_CHECK(!history.handleMenu("clear"));
}

BOOST_AUTO_TEST_CASE(ChangesReachTheCallback)
{
    SearchList history("Search History", true);
    ChangeCounter counter;
    counter.attach(history);
    const auto entry = history.add("pad", { "pad" });
    history.add("bass", { "bass" });
    BOOST_CHECK_EQUAL(counter.changes, 2);
    history.removeItem(entry);
    BOOST_CHECK_EQUAL(counter.changes, 3);
    history.clear();
    BOOST_CHECK_EQUAL(counter.changes, 4);
    history.clear();
    BOOST_CHECK_EQUAL(counter.changes, 4);
    // The database's own reads are no changes to save.
    BOOST_REQUIRE(history.insertLoaded(7, "old", { "old" }));
    BOOST_CHECK_EQUAL(counter.changes, 4);
}

BOOST_AUTO_TEST_CASE(LoadedEntriesKeepTheirIDs)
{
    SearchList saved("Saved Searches", false);
    BOOST_REQUIRE(saved.insertLoaded(5, "five", { "5" }));
    BOOST_REQUIRE(saved.insertLoaded(2, "two", { "2" }));
    BOOST_CHECK(!saved.insertLoaded(5, "again", { "x" }));
    BOOST_CHECK(!saved.insertLoaded(0, "zero", { "x" }));
    BOOST_CHECK(!saved.insertLoaded(-3, "negative", { "x" }));
    BOOST_CHECK((idsOf(saved) == std::vector<int64_t> { 5, 2 }));
    BOOST_CHECK_EQUAL(saved.nextFreeID(), 6);
    BOOST_CHECK_EQUAL(saved.add("six", { "6" })->id, 6);
}

BOOST_AUTO_TEST_CASE(DisplayTextIsTheSearchText)
{
    const KT_Tags::Description tags;
    BOOST_CHECK_EQUAL(SearchList::displayText({ "warm pad" }, tags), "warm pad");
    BOOST_CHECK_EQUAL(SearchList::displayText({ "" }, tags), "");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace SearchListTest
