// The preset database's states and what it tells the preset lists: the state table, the
// delegates and their timer, a busy file, the search lists kept in the file, and a second process
// that writes while this one holds the scan lock.

#include "tests/presets/PresetDatabaseTestSupport.h"

#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Sqlite.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <sys/wait.h>
#include <unistd.h>

namespace DatabaseStateTest {

using namespace PresetDatabaseTest;
using KT_Presets::State;

const State kAllStates[] = { State::kNone, State::kScan, State::kBusy, State::kReady };

/** A ready database without presets that two lists listen to, without a timer. */
struct TwoListeningLists {
    TwoListeningLists()
    {
        database->addDelegate(&a, nullptr);
        database->addDelegate(&b, nullptr);
    }

    DatabaseLibrary library { "two-lists" };
    std::unique_ptr<KT_Presets::Database> database = library.openScanned(false);
    RecordingDelegate a;
    RecordingDelegate b;
};

/** The exit codes of the writing child process. */
enum ChildResult : int {
    kChildWrote = 0,
    kChildTookTheLock = 10,
    kChildNotReady = 11,
    kChildAddFailed = 12,
    kChildThrew = 13,
    kChildNoSignal = 14,
};

/** In the child: waits for the parent's word, then opens the same file and adds a preset. */
[[noreturn]] void runWritingChild(int readEnd, const DatabaseLibrary& library)
{
    char go = 0;
    if (::read(readEnd, &go, 1) != 1)
        ::_exit(kChildNoSignal);
    int result = kChildThrew;
    try {
        auto other = library.open();
        // Asked to scan, but the parent scans (holds the lock): this process only reads and writes.
        other->initialize(library.tagsFile(), {}, false, true, false);
        if (other->tryLock())
            result = kChildTookTheLock;
        else if (other->getState() != State::kReady)
            result = kChildNotReady;
        else if (!other->addNewPreset(path("\\Local"), "FromChild", ".vzp"))
            result = kChildAddFailed;
        else
            result = kChildWrote;
    } catch (...) {
        result = kChildThrew;
    }
    ::_exit(result);
}

} // namespace DatabaseStateTest

using namespace DatabaseStateTest;

BOOST_AUTO_TEST_SUITE(PresetDatabaseStates)

BOOST_AUTO_TEST_CASE(StatesThroughInitializeAndScans)
{
    DatabaseLibrary library("states");
    library.preset("One.vzp");
    auto database = library.open();
    BOOST_TEST(database->getState() == State::kNone);

    RecordingDelegate delegate;
    RecordingTimerHost timer;
    database->addDelegate(&delegate, &timer);
    BOOST_TEST(timer.clients == std::vector<KT_Presets::Database*> { database.get() });
    database->initialize(library.tagsFile(), {}, false, true, false);
    BOOST_TEST(delegate.events == (std::vector<std::string> { "state 0", "state 2", "state 6" }));
    // The scan runs while the lists hear of state 2, not when they hear of 0 or 6.
    BOOST_TEST(delegate.idleDuringState == (std::vector<bool> { true, false, true }));
    BOOST_TEST(database->isScanIdle());

    delegate.events.clear();
    BOOST_TEST(database->startScan(false, false));
    BOOST_TEST(delegate.events == (std::vector<std::string> { "state 2", "state 6" }));
    // A ready database without changes stays as it is on the timer.
    delegate.events.clear();
    timer.tick();
    BOOST_TEST(delegate.events.empty());
    database->removeDelegate(&delegate);
}

BOOST_DATA_TEST_CASE_F(
    TwoListeningLists, EveryStateCanBeSetForTests, boost::unit_test::data::make(kAllStates), state)
{
    a.events.clear();
    b.events.clear();
    database->setStateForTesting(state);
    BOOST_TEST(database->getState() == state);
    const std::vector<std::string> told = { "state " + std::to_string(int(state)) };
    BOOST_TEST(a.events == told);
    BOOST_TEST(b.events == told);
    BOOST_TEST(a.lastDatabase == database.get());
    database->removeDelegate(&a);
    database->removeDelegate(&b);
}

BOOST_AUTO_TEST_CASE(DelegatesComeAndGoWithTheirTimers)
{
    DatabaseLibrary library("delegates");
    auto database = library.openScanned(false);
    RecordingDelegate delegate;
    RecordingTimerHost timer;
    database->addDelegate(&delegate, &timer);
    BOOST_TEST(delegate.events == std::vector<std::string> { "state 6" });
    BOOST_TEST(timer.clients.size() == 1u);
    database->removeDelegate(&delegate);
    BOOST_TEST(timer.clients.empty());
    BOOST_CHECK_EXCEPTION(database->removeDelegate(&delegate), const char*,
        assertFailure("iter != std::end(mDelegates)"));
}

BOOST_FIXTURE_TEST_CASE(NotificationsReachEveryListOrOnlyTheCaller, TwoListeningLists)
{
    struct Case {
        const char* event;
        std::function<void()> notify;
    };
    const Case cases[] = {
        { "presets", [&] { database->notifyPresetsChanged(&a); } },
        { "list", [&] { database->notifyPresetListChanged(&a); } },
        { "presets", [&] { database->notifyPresetsChanged(); } },
        { "folders", [&] { database->notifyFoldersChanged(); } },
        { "tags", [&] { database->notifyTagsChanged(); } },
        { "meta 3", [&] { database->notifyMetaChanged(3); } },
        { "searches", [&] { database->notifySearchesChanged(false); } },
        { "search updated", [&] { database->notifySearchUpdated(); } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.event)
        {
            a.events.clear();
            b.events.clear();
            c.notify();
            BOOST_TEST(a.events == std::vector<std::string> { c.event });
            BOOST_TEST(b.events == std::vector<std::string> { c.event });
        }
    }

    // While the lists hear of a state, a list's own change goes to that list only.
    a.onState = [&](State) {
        database->notifyPresetsChanged(&a);
        database->notifyPresetListChanged(&a);
    };
    a.events.clear();
    b.events.clear();
    database->setStateForTesting(State::kReady);
    BOOST_TEST(a.events == (std::vector<std::string> { "state 6", "presets", "list" }));
    BOOST_TEST(b.events == std::vector<std::string> { "state 6" });

    // A list that leaves while it is told is not told again, the others are.
    a.onState = [&](State) { database->removeDelegate(&b); };
    b.events.clear();
    database->setStateForTesting(State::kReady);
    BOOST_TEST(b.events.empty());
    database->removeDelegate(&a);
}

BOOST_AUTO_TEST_CASE(ABusyFileIsRetriedOnTheTimer)
{
    DatabaseLibrary library("busy");
    library.preset("Held.vzp");
    library.openScanned();

    auto blocker = std::make_unique<KT_Sqlite::Connection>(library.databaseFile());
    blocker->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");

    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    auto database = library.open(50);
    database->initialize(library.tagsFile(), {}, false, false, false);
    BOOST_TEST(database->getState() == State::kBusy);
    RecordingDelegate delegate;
    RecordingTimerHost timer;
    database->addDelegate(&delegate, &timer);
    timer.tick();
    BOOST_TEST(database->getState() == State::kBusy);
    BOOST_TEST(delegate.events == std::vector<std::string> { "state 5" });
    BOOST_TEST(log.contains("is busy"));

    blocker.reset();
    timer.tick();
    BOOST_TEST(database->getState() == State::kReady);
    BOOST_TEST(delegate.events == (std::vector<std::string> { "state 5", "state 6" }));
    BOOST_TEST(listAll(*database).size() == 1u);
    // Nothing was set aside: the file was locked, not damaged.
    BOOST_TEST(!log.contains("damaged or foreign"));
    database->removeDelegate(&delegate);
}

BOOST_AUTO_TEST_CASE(SearchListsAreKeptInTheFile)
{
    DatabaseLibrary library("searches");
    {
        auto database = library.openScanned(false);
        database->getSearchHistory()->add("", { "warm" });
        database->getSearchHistory()->add("", { "bass" });
        database->getSavedSearches()->add("Mine", { "pad's" });
    }
    auto database = library.openScanned(false);
    const auto& history = database->getSearchHistory()->getEntries();
    BOOST_REQUIRE(history.size() == 2u);
    // The history keeps its order (newest first).
    BOOST_TEST(history[0]->search.text == "bass");
    BOOST_TEST(history[1]->search.text == "warm");
    const auto& saved = database->getSavedSearches()->getEntries();
    BOOST_REQUIRE(saved.size() == 1u);
    BOOST_TEST(saved[0]->name == "Mine");
    BOOST_TEST(saved[0]->search.text == "pad's");
    BOOST_TEST(database->getSavedSearches()->getTitle() == "Saved Searches");
    BOOST_TEST(database->getSearchHistory()->getTitle() == "Search History");

    // Another object on the same file changes the history; a reload shows it and tells the lists.
    {
        auto other = library.openScanned(false);
        BOOST_TEST(other->getSearchHistory()->handleMenu("clear"));
    }
    RecordingDelegate delegate;
    database->addDelegate(&delegate, nullptr);
    delegate.events.clear();
    database->reloadSearches();
    BOOST_TEST(database->getSearchHistory()->getEntries().empty());
    BOOST_TEST(database->getSavedSearches()->getEntries().size() == 1u);
    BOOST_TEST(delegate.events == std::vector<std::string> { "searches" });
    database->removeDelegate(&delegate);
}

BOOST_AUTO_TEST_CASE(AnotherProcessWritesWhileThisOneHoldsTheLock)
{
    DatabaseLibrary library("process");
    library.preset("Parent.vzp");
    // The child is made before this process opens the file, so that it inherits no SQLite state
    // of it; it waits until the parent has scanned.
    int pipeEnds[2];
    BOOST_REQUIRE(::pipe(pipeEnds) == 0);
    const pid_t child = ::fork();
    BOOST_REQUIRE(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[1]);
        runWritingChild(pipeEnds[0], library);
    }
    ::close(pipeEnds[0]);

    auto database = library.openScanned();
    BOOST_TEST(database->tryLock());
    BOOST_TEST(!database->hasChangedElsewhere());
    // This process's own writes are no news from elsewhere.
    database->setFavourite(idOf(*database, "Parent.vzp"), 1);
    BOOST_TEST(!database->hasChangedElsewhere());

    const char go = 1;
    BOOST_REQUIRE(::write(pipeEnds[1], &go, 1) == 1);
    ::close(pipeEnds[1]);
    int status = 0;
    BOOST_REQUIRE(::waitpid(child, &status, 0) == child);
    BOOST_REQUIRE(WIFEXITED(status));
    BOOST_TEST(WEXITSTATUS(status) == kChildWrote);

    BOOST_TEST(database->hasChangedElsewhere());
    BOOST_TEST(!database->hasChangedElsewhere());
    BOOST_TEST(database->findPresetID("FromChild", ".vzp", "\\Local").has_value());
}

BOOST_AUTO_TEST_SUITE_END()
