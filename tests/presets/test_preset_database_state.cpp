// The preset database's states and what it tells the preset lists: the state table, the
// delegates and their timer, a busy file, a full disk retried on the timer, the search lists kept
// in the file, and a second process that writes while this one holds the scan lock.

#include "tests/presets/PresetDatabaseTestSupport.h"

#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Sqlite.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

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

/** The scans counted in the file (its "scanStarted" counter), read through a connection of its
 *  own; each one walked and read the preset files. */
int64_t scansStarted(const fs::path& databaseFile)
{
    KT_Sqlite::Connection raw(databaseFile);
    return raw.queryInt64(
        "SELECT coalesce((SELECT value FROM status WHERE key = 'scanStarted'), 0);");
}

/** Polls of the full-disk child while the limit holds, and once it is lifted (a retry is at most
 *  kMaxRetrySkips + 1 polls away). */
constexpr int kFullPolls = 110;
constexpr int kLiftedPolls = KT_Presets::Database::kMaxRetrySkips + 2;
constexpr int kRefusedAgainPolls = 6;

/** What the full-disk child saw, sent to the parent through a pipe (-1: not reached). */
struct FullDiskReport {
    int32_t writeProblemAtStart = 0;
    /** Scans started at each poll while the file could not grow. */
    int32_t scansAtPoll[kFullPolls] {};
    /** The poll after lifting the limit at which the write problem was gone. */
    int32_t servedAtPoll = -1;
    int32_t listed = -1;
    int32_t scanFinished = 0;
    /** After a success, the file refused again: scans at each poll. */
    int32_t writeProblemAgain = 0;
    int32_t scansAtPollAgain[kRefusedAgainPolls] {};
};

/** Writes n presets with a meta header below Local/<folder> (rows enough to overflow the limit). */
void writeManyPresets(const DatabaseLibrary& library, const std::string& folder, int n)
{
    MetaValues meta;
    meta.author = "An author with a fairly long name";
    meta.description = std::string(160, 'd');
    for (int i = 0; i < n; ++i)
        library.preset(folder + "/Preset " + std::to_string(i) + ".vzp", meta);
}

/** In the child: the file may not grow past `limit` (soft limit only, so it can be lifted). */
[[noreturn]] void runFullDiskChild(int writeEnd, const DatabaseLibrary& library, rlim_t limit)
{
    FullDiskReport report;
    try {
        // A write past the limit fails with EFBIG instead of the signal ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit original {};
        ::getrlimit(RLIMIT_FSIZE, &original);
        auto setSoftLimit = [&](rlim_t soft) {
            rlimit changed = original;
            changed.rlim_cur = soft;
            ::setrlimit(RLIMIT_FSIZE, &changed);
        };
        const fs::path file = library.databaseFile();
        setSoftLimit(limit);
        auto database = library.open();
        database->initialize(library.tagsFile(), {}, false, true, false);
        report.writeProblemAtStart = !database->getWriteProblem().empty();
        RecordingDelegate delegate;
        RecordingTimerHost timer;
        database->addDelegate(&delegate, &timer);
        // One tick as the editor's timer does it: the database's own poll, then the list's.
        auto tick = [&] {
            const int64_t before = scansStarted(file);
            timer.tick();
            database->tryLock();
            database->resumeInterruptedScan(false, false);
            return int32_t(scansStarted(file) - before);
        };
        for (int poll = 0; poll < kFullPolls; ++poll)
            report.scansAtPoll[poll] = tick();

        setSoftLimit(original.rlim_cur);
        for (int poll = 0; poll < kLiftedPolls && report.servedAtPoll < 0; ++poll) {
            tick();
            if (database->getWriteProblem().empty())
                report.servedAtPoll = poll;
        }
        report.listed = int32_t(listAll(*database).size());
        {
            KT_Sqlite::Connection raw(file);
            report.scanFinished = raw.queryInt64("SELECT value FROM status WHERE key = "
                                                 "'scanStarted';")
                    == raw.queryInt64("SELECT value FROM status WHERE key = 'scanFinished';")
                ? 1
                : 0;
            // The file's pages all in the file itself, so that the limit stops only new rows.
            raw.exec("PRAGMA wal_checkpoint(TRUNCATE);");
        }

        // Refused again after a success: the retries start over at every other poll.
        writeManyPresets(library, "Again", 400);
        setSoftLimit(limit);
        database->startScan(false, false);
        report.writeProblemAgain = !database->getWriteProblem().empty();
        for (int poll = 0; poll < kRefusedAgainPolls; ++poll)
            report.scansAtPollAgain[poll] = tick();
        setSoftLimit(original.rlim_cur);
        database->removeDelegate(&delegate);
    } catch (...) {
        report.listed = -2;
    }
    const bool sent = ::write(writeEnd, &report, sizeof(report)) == ssize_t(sizeof(report));
    ::_exit(sent ? 0 : 1);
}

/** The polls at which scans ran, one entry per scan. */
std::vector<int> scanningPolls(const int32_t* scansAtPoll, int polls)
{
    std::vector<int> result;
    for (int poll = 0; poll < polls; ++poll)
        result.insert(result.end(), size_t(std::max(scansAtPoll[poll], 0)), poll);
    return result;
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

BOOST_AUTO_TEST_CASE(AFullDiskIsRetriedLessAndLessOftenThenScansWhenItHasRoom)
{
    DatabaseLibrary library("full-disk");
    // The empty database made and closed first: the child inherits no SQLite state of it.
    library.openScanned();
    writeManyPresets(library, "Many", 400);
    std::error_code error;
    // Room for the shared-memory index (32 KiB) and a small transaction in the journal, not for
    // the rows of 400 presets.
    const rlim_t limit
        = rlim_t(std::max<uintmax_t>(fs::file_size(library.databaseFile(), error), 32768))
        + 16384;

    int pipeEnds[2];
    BOOST_REQUIRE(::pipe(pipeEnds) == 0);
    const pid_t child = ::fork();
    BOOST_REQUIRE(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        runFullDiskChild(pipeEnds[1], library, limit);
    }
    ::close(pipeEnds[1]);
    FullDiskReport report;
    size_t got = 0;
    while (got < sizeof(report)) {
        const ssize_t n
            = ::read(pipeEnds[0], reinterpret_cast<char*>(&report) + got, sizeof(report) - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    BOOST_REQUIRE(::waitpid(child, &status, 0) == child);
    BOOST_REQUIRE(WIFEXITED(status));
    BOOST_REQUIRE(WEXITSTATUS(status) == 0);
    BOOST_REQUIRE(got == sizeof(report));

    BOOST_TEST(report.writeProblemAtStart == 1);
    // One retry (with its scan) at the first poll, then 1, 2, 4 ... 32 polls skipped, and
    // never a second scan in one poll (an interrupted scan is not resumed meanwhile).
    const std::vector<int> expected = { 0, 2, 5, 10, 19, 36, 69, 102 };
    BOOST_TEST(scanningPolls(report.scansAtPoll, kFullPolls) == expected,
        boost::test_tools::per_element());
    // With room again, the next retry scans and the database lists every preset.
    BOOST_TEST(report.servedAtPoll >= 0);
    BOOST_TEST(report.servedAtPoll <= KT_Presets::Database::kMaxRetrySkips);
    BOOST_TEST(report.listed == 400);
    BOOST_TEST(report.scanFinished == 1);
    // A success starts the retries over: refused again, every other poll at first.
    BOOST_TEST(report.writeProblemAgain == 1);
    BOOST_TEST(scanningPolls(report.scansAtPollAgain, kRefusedAgainPolls)
            == (std::vector<int> { 0, 2, 5 }),
        boost::test_tools::per_element());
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
