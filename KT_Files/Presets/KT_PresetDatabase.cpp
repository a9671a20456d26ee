#include "KT_Files/Presets/KT_PresetDatabase.h"

#include "KT_Files/Presets/KT_PresetDatabaseSchema.h"
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "KT_Files/Presets/KT_SearchList.h"
#include "KantilFrame/Base/KT_STD.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <set>

namespace KT_Presets {

namespace {

/** Scans running in the process (the global scan flag). */
std::atomic<int32_t> gScansRunning { 0 };

enum class OpenResult { kOk, kBusy, kDamaged };

bool isBusyCode(int code)
{
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool isDamagedCode(int code)
{
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT;
}

/** Codes that say the file cannot take a write now (not a lock, not a fault of the data). */
bool isWriteFailureCode(int code)
{
    return code == SQLITE_READONLY || code == SQLITE_IOERR || code == SQLITE_FULL
        || code == SQLITE_CANTOPEN || code == SQLITE_PERM;
}

std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32] {};
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

/** Moves a file aside when it exists; true when it is gone from its place. */
bool moveAside(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec)))
        return true;
    std::filesystem::rename(from, to, ec);
    if (ec) {
        KT_STD::debugPrint(
            "Preset database: can't move %s aside: %s\n", from.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

// ---- open, check, set aside --------------------------------------------------------------------

Database::Database(const std::filesystem::path& file, int busyTimeoutMs)
    : mFile(file)
    , mBusyTimeoutMs(busyTimeoutMs)
{
    std::error_code ec;
    if (mFile.has_parent_path())
        std::filesystem::create_directories(mFile.parent_path(), ec);
    if (!open()) {
        mState = State::kBusy;
        KT_STD::debugPrint("Preset database: %s is busy; retrying later\n", mFile.c_str());
    }
}

Database::~Database()
{
    for (const Registration& registration : mDelegates) {
        if (registration.timerHost != nullptr)
            registration.timerHost->removeTimerClient(this);
    }
    if (mSearchHistory)
        mSearchHistory->setChangedCallback(nullptr);
    if (mSavedSearches)
        mSavedSearches->setChangedCallback(nullptr);
    closeConnection();
    releaseLock();
}

bool Database::open()
{
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenResult result = OpenResult::kOk;
        try {
            result = openChecked(why) ? OpenResult::kOk : OpenResult::kDamaged;
        } catch (const KT_Sqlite::Error& error) {
            closeConnection();
            if (isBusyCode(error.code))
                return false;
            if (!isDamagedCode(error.code) || attempt > 0)
                throw;
            why = error.what();
            result = OpenResult::kDamaged;
        }
        if (result == OpenResult::kOk) {
            if (mNewerFile) {
                closeConnection();
                KT_STD::debugPrint("Preset database: %s was written by a later version of the "
                                   "product; the preset library stays unindexed here\n",
                    mFile.c_str());
            }
            return true;
        }
        closeConnection();
        if (attempt > 0)
            throw KT_Sqlite::Error(
                SQLITE_CANTOPEN, "a fresh preset database is not usable: " + why);
        setAside(why);
    }
    return true;
}

bool Database::openChecked(std::string& why)
{
    mConnection = std::make_unique<KT_Sqlite::Connection>(mFile);
    KT_Sqlite::Connection& db = *mConnection;
    db.setBusyTimeout(mBusyTimeoutMs);
    // Statements of the schema (triggers, views) never run functions with side effects.
    db.exec("PRAGMA trusted_schema=OFF;");

    const int64_t version = db.queryInt64("PRAGMA user_version;");
    if (version > kSchemaVersion
        && db.queryInt64("PRAGMA application_id;") == DatabaseSchema::kApplicationID) {
        // Written by a later version: its marks, tags and searches stay as they are, and this
        // build leaves the file alone instead of setting it aside.
        mNewerFile = true;
        return true;
    }
    std::vector<std::string> objects;
    {
        KT_Sqlite::Statement statement
            = db.prepare("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%';");
        while (statement.step())
            objects.push_back(statement.getText(0) + " " + statement.getText(1));
    }
    if (version == 0 && objects.empty()) {
        createSchema();
        mFreshFile = true;
    } else {
        if (version != kSchemaVersion
            || db.queryInt64("PRAGMA application_id;") != DatabaseSchema::kApplicationID) {
            why = "foreign database (user_version " + std::to_string(version) + ")";
            return false;
        }
        const std::set<std::string> known(
            DatabaseSchema::kObjects.begin(), DatabaseSchema::kObjects.end());
        const std::set<std::string> found(objects.begin(), objects.end());
        if (found != known) {
            why = "foreign schema";
            return false;
        }
        const std::string check = db.queryText("PRAGMA quick_check;");
        if (check != "ok") {
            why = "quick_check: " + check;
            return false;
        }
        if (db.queryText("PRAGMA journal_mode=WAL;") != "wal")
            KT_STD::debugPrint(
                "Preset database: WAL journal not available for %s\n", mFile.c_str());
    }
    // SQLite quietly opens a file it may not write read-only: it stays readable, and said.
    if (sqlite3_db_readonly(db.handle(), "main") == 1) {
        KT_STD::debugPrint("Preset database: %s is read-only\n", mFile.c_str());
        mWriteProblem = "the file is read-only";
        mScanPending = true;
    }
    mDataVersion = db.queryInt64("PRAGMA data_version;");
    return true;
}

void Database::createSchema()
{
    KT_Sqlite::Connection& db = *mConnection;
    if (db.queryText("PRAGMA journal_mode=WAL;") != "wal")
        KT_STD::debugPrint("Preset database: WAL journal not available for %s\n", mFile.c_str());
    KT_Sqlite::Transaction transaction(db);
    for (const char* statement : DatabaseSchema::kCreateStatements)
        db.exec(statement);
    db.exec("PRAGMA application_id=" + std::to_string(DatabaseSchema::kApplicationID) + ";");
    db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";");
    transaction.commit();
}

void Database::setAside(const std::string& why)
{
    const std::filesystem::path folder = mFile.parent_path();
    const std::string stem = mFile.filename().string() + ".damaged-" + timeStamp();
    std::string name = stem;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(folder / name, ec) && n < 1000; ++n)
        name = stem + "-" + std::to_string(n);
    const std::filesystem::path target = folder / name;
    KT_STD::debugPrint("Preset database: %s is damaged or foreign (%s); moved aside to %s\n",
        mFile.c_str(), why.c_str(), target.c_str());
    // The journal files belong to the old file: beside a fresh file they would be read into it.
    moveAside(mFile.string() + "-wal", target.string() + "-wal");
    moveAside(mFile.string() + "-shm", target.string() + "-shm");
    moveAside(mFile.string() + "-journal", target.string() + "-journal");
    if (!moveAside(mFile, target))
        throw KT_Sqlite::Error(SQLITE_CANTOPEN, "can't move the damaged preset database aside");
}

void Database::closeConnection()
{
    mConnection.reset();
}

KT_Sqlite::Connection& Database::connection()
{
    if (!mConnection)
        throw KT_Sqlite::Error(SQLITE_BUSY, "the preset database is not open");
    return *mConnection;
}

std::string Database::mainFileName() const
{
    return mConnection ? mConnection->mainFileName() : std::filesystem::absolute(mFile).string();
}

// ---- initialize, lock, scan control -------------------------------------------------------------

bool Database::initialize(const std::filesystem::path& tags, const std::filesystem::path& nksMap,
    bool profile, bool scanOnStartup, bool slow)
{
    bool ok = mTags.load(tags, nksMap);
    if (!mSearchHistory) {
        mSearchHistory = std::make_shared<SearchList>("Search History", true);
        mSavedSearches = std::make_shared<SearchList>("Saved Searches", false);
    }
    mInitialized = true;
    mProfile = profile;
    mSlow = slow;
    // A scan already due (a save nobody could index) stays due.
    mScanPending = mScanPending || scanOnStartup;
    if (mNewerFile)
        return false;
    if (!mConnection) {
        setState(State::kBusy);
        return ok;
    }
    return finishOpening() && ok;
}

bool Database::finishOpening()
{
    try {
        loadSearches();
        loadDirectoryCache();
    } catch (const KT_Sqlite::Error& error) {
        if (isBusyCode(error.code)) {
            handleBusy(error);
            return false;
        }
        KT_STD::debugPrint("Preset database: can't read %s: %s\n", mFile.c_str(), error.what());
    }
    // A file that cannot be written keeps its scan for the time it can.
    const bool scanNeeded = mWriteProblem.empty()
        && (mScanPending || mFreshFile || scanStatus(true) != scanStatus(false));
    if (mWriteProblem.empty())
        mScanPending = false;
    mFreshFile = false;
    const bool hadLock = mLockFile >= 0;
    if (scanNeeded && tryLock()) {
        // scan() ends in state 6 (or 5 when the file is busy).
        const bool ok = scan(mProfile, mSlow);
        if (!hadLock)
            releaseLock();
        return ok;
    }
    if (!mHasDirectoryCache)
        refreshDirectoryCache();
    setState(State::kReady);
    return true;
}

bool Database::isScanIdle() const
{
    return gScansRunning.load() == 0;
}

bool Database::hasChangedElsewhere()
{
    if (!mConnection)
        return false;
    try {
        const int64_t version = mConnection->queryInt64("PRAGMA data_version;");
        const bool changed = version != mDataVersion;
        mDataVersion = version;
        return changed;
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: data_version failed: %s\n", error.what());
        return false;
    }
}

bool Database::tryLock()
{
    if (mLockFile >= 0)
        return true;
    const std::string lockPath = mFile.string() + ".lock";
    const int descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        KT_STD::debugPrint("Preset database: can't open %s\n", lockPath.c_str());
        return false;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    mLockFile = descriptor;
    return true;
}

void Database::releaseLock()
{
    if (mLockFile < 0)
        return;
    ::flock(mLockFile, LOCK_UN);
    ::close(mLockFile);
    mLockFile = -1;
}

int64_t Database::scanStatus(bool finished)
{
    if (!mConnection)
        return 0;
    try {
        KT_Sqlite::Statement statement
            = mConnection->prepare("SELECT value FROM status WHERE key = ?;");
        statement.bind(1, std::string(finished ? "scanFinished" : "scanStarted"));
        return statement.step() ? statement.getInt64(0) : 0;
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: status failed: %s\n", error.what());
        return 0;
    }
}

bool Database::resumeInterruptedScan(bool profile, bool slow)
{
    // A scan that failed to write leaves its counters apart: the retry on the timer owns it.
    if (mState != State::kReady || !mWriteProblem.empty() || !isScanIdle()
        || scanStatus(true) == scanStatus(false))
        return false;
    const bool hadLock = mLockFile >= 0;
    if (!tryLock())
        return false;
    KT_STD::debugPrint("Preset database: resuming an interrupted scan of %s\n", mFile.c_str());
    scan(profile, slow);
    if (!hadLock)
        releaseLock();
    return true;
}

bool Database::startScan(bool profile, bool slow)
{
    if (mState != State::kReady || !isScanIdle())
        return false;
    const bool hadLock = mLockFile >= 0;
    if (!tryLock()) {
        KT_STD::debugPrint("Preset database: another process scans %s\n", mFile.c_str());
        return false;
    }
    scan(profile, slow);
    if (!hadLock)
        releaseLock();
    return true;
}

bool Database::scan(bool profile, bool slow)
{
    gScansRunning.fetch_add(1);
    setState(State::kScan);
    bool ok = true;
    try {
        mLastScan = runScan(profile, slow);
    } catch (const KT_Sqlite::Error& error) {
        ok = false;
        KT_STD::debugPrint("Preset database: scan failed: %s\n", error.what());
        if (isBusyCode(error.code)) {
            gScansRunning.fetch_sub(1);
            handleBusy(error);
            return false;
        }
        noteWriteFailure(error);
    }
    gScansRunning.fetch_sub(1);
    setState(State::kReady);
    return ok;
}

void Database::handleBusy(const KT_Sqlite::Error& error)
{
    KT_STD::debugPrint("Preset database: %s stays locked: %s\n", mFile.c_str(), error.what());
    closeConnection();
    setState(State::kBusy);
}

void Database::noteWriteFailure(const KT_Sqlite::Error& error)
{
    if (!isWriteFailureCode(error.code))
        return;
    // SQLite's own words for the code, without the statement around them.
    mWriteProblem = sqlite3_errstr(error.code);
    mScanPending = true;
}

bool Database::probeWritable() const
{
    try {
        // A connection of its own: the main one, opened read-only, stays read-only.
        KT_Sqlite::Connection probe(mFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        probe.setBusyTimeout(0);
        if (sqlite3_db_readonly(probe.handle(), "main") == 1)
            return false;
        KT_Sqlite::Transaction transaction(probe);
        return true;
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint(
            "Preset database: %s still cannot be written: %s\n", mFile.c_str(), error.what());
        return false;
    }
}

bool Database::retryWrites()
{
    if (!probeWritable())
        return false;
    const int saved = mBusyTimeoutMs;
    mBusyTimeoutMs = 0;
    const std::string was = mWriteProblem;
    mWriteProblem.clear();
    bool opened = false;
    try {
        closeConnection();
        opened = open();
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: reopening failed: %s\n", error.what());
        mOpenProblem = error.what();
    }
    mBusyTimeoutMs = saved;
    if (!opened || !mConnection) {
        if (mWriteProblem.empty())
            mWriteProblem = was;
        // Locked now, or not to be opened at all (a later version's file, a vanished folder).
        setState(mOpenProblem.empty() && !mNewerFile ? State::kBusy : State::kNone);
        return false;
    }
    mConnection->setBusyTimeout(mBusyTimeoutMs);
    KT_STD::debugPrint("Preset database: %s can be written again\n", mFile.c_str());
    if (!mInitialized)
        return true;
    finishOpening();
    // The state may not have changed (no scan was due): the lists are told all the same.
    if (mState == State::kReady)
        setState(State::kReady, true);
    return true;
}

void Database::noteWriteSuccess()
{
    mWriteProblem.clear();
    mRetrySkips = 0;
    mRetryBackoff = 0;
}

void Database::poll()
{
    if (mState == State::kReady && !mWriteProblem.empty() && isScanIdle()) {
        if (mRetrySkips > 0) {
            --mRetrySkips;
            return;
        }
        const bool reopened = retryWrites();
        if (mWriteProblem.empty()) {
            noteWriteSuccess();
        } else if (reopened) {
            // Reopened and refused again (a full disk): that retry walked and read every preset
            // file, so the next ones come further apart.
            mRetryBackoff = std::clamp(mRetryBackoff * 2, int32_t(1), kMaxRetrySkips);
            mRetrySkips = mRetryBackoff;
        }
        return;
    }
    if (mState != State::kBusy && !(mState == State::kNone && !mOpenProblem.empty()))
        return;
    // One quick try per tick: the UI thread must not wait for the busy timeout.
    const int saved = mBusyTimeoutMs;
    mBusyTimeoutMs = 0;
    bool opened = false;
    try {
        closeConnection();
        opened = open();
        mOpenProblem.clear();
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: reopening failed: %s\n", error.what());
        // Not a lock: the lists say the real reason instead of "locked".
        mOpenProblem = error.what();
    }
    mBusyTimeoutMs = saved;
    if (!opened || !mConnection) {
        if (mNewerFile)
            setState(State::kNone);
        else if (!mOpenProblem.empty())
            setState(State::kNone);
        return;
    }
    mConnection->setBusyTimeout(mBusyTimeoutMs);
    if (mInitialized)
        finishOpening();
    else
        setState(State::kNone);
}

// ---- state and delegates -----------------------------------------------------------------------

void Database::setState(State state, bool notifyAlways)
{
    if (state == mState && !notifyAlways)
        return;
    mState = state;
    ++mStateNotificationDepth;
    try {
        forEachDelegate([&](DatabaseUpdatesDelegate* delegate) {
            delegate->onDatabaseStateChanged(this, state, false);
        });
    } catch (...) {
        --mStateNotificationDepth;
        throw;
    }
    --mStateNotificationDepth;
}

void Database::setStateForTesting(State state)
{
    setState(state, true);
}

template <typename Fn> void Database::forEachDelegate(Fn&& fn)
{
    // A list may unregister itself (or another) while it is told.
    const std::vector<Registration> registrations = mDelegates;
    for (const Registration& registration : registrations) {
        const bool stillRegistered = std::any_of(mDelegates.begin(), mDelegates.end(),
            [&](const Registration& r) { return r.delegate == registration.delegate; });
        if (stillRegistered)
            fn(registration.delegate);
    }
}

void Database::addDelegate(DatabaseUpdatesDelegate* delegate, TimerHost* timerHost)
{
    KT_ASSERT(delegate != nullptr, "delegate");
    mDelegates.push_back({ delegate, timerHost });
    if (timerHost != nullptr)
        timerHost->addTimerClient(this);
    ++mStateNotificationDepth;
    try {
        delegate->onDatabaseStateChanged(this, mState, false);
    } catch (...) {
        --mStateNotificationDepth;
        throw;
    }
    --mStateNotificationDepth;
}

void Database::removeDelegate(DatabaseUpdatesDelegate* delegate)
{
    auto iter = std::find_if(mDelegates.begin(), mDelegates.end(),
        [&](const Registration& r) { return r.delegate == delegate; });
    KT_ASSERT(iter != std::end(mDelegates));
    TimerHost* timerHost = iter->timerHost;
    mDelegates.erase(iter);
    if (timerHost != nullptr)
        timerHost->removeTimerClient(this);
}

void Database::notifyPresetsChanged(DatabaseUpdatesDelegate* caller)
{
    if (mStateNotificationDepth > 0 && caller != nullptr)
        caller->onPresetsChanged();
    else
        forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onPresetsChanged(); });
}

void Database::notifyPresetListChanged(DatabaseUpdatesDelegate* caller)
{
    if (mStateNotificationDepth > 0 && caller != nullptr)
        caller->onPresetListChanged();
    else
        forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onPresetListChanged(); });
}

void Database::notifyFoldersChanged()
{
    forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onFoldersChanged(); });
}

void Database::notifyTagsChanged()
{
    forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onTagsChanged(); });
}

void Database::notifyMetaChanged(int32_t column)
{
    forEachDelegate([column](DatabaseUpdatesDelegate* d) { d->onMetaChanged(column); });
}

void Database::notifySearchesChanged(bool saved)
{
    saveSearches(saved);
    forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onSearchesChanged(); });
}

void Database::notifySearchUpdated()
{
    forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onSearchUpdated(); });
}

// ---- searches ----------------------------------------------------------------------------------

void Database::loadSearches()
{
    if (!mSearchHistory || !mConnection)
        return;
    mSearchHistory->setChangedCallback(nullptr);
    mSavedSearches->setChangedCallback(nullptr);
    mSearchHistory->clear();
    mSavedSearches->clear();
    KT_Sqlite::Statement statement = mConnection->prepare(
        "SELECT id, kind, name, text FROM searches ORDER BY kind, position, id;");
    while (statement.step()) {
        SearchList& list = statement.getInt64(1) == DatabaseSchema::kSavedSearchKind
            ? *mSavedSearches
            : *mSearchHistory;
        if (!list.insertLoaded(
                statement.getInt64(0), statement.getText(2), { statement.getText(3) }))
            KT_STD::debugPrint("Preset database: search entry %s skipped\n",
                std::to_string(statement.getInt64(0)).c_str());
    }
    auto save = [this](SearchList& list) { saveSearches(!list.isHistory()); };
    mSearchHistory->setChangedCallback(save);
    mSavedSearches->setChangedCallback(save);
}

void Database::saveSearches(bool saved)
{
    const std::shared_ptr<SearchList>& list = saved ? mSavedSearches : mSearchHistory;
    if (!list || !mConnection)
        return;
    try {
        KT_Sqlite::Connection& db = *mConnection;
        KT_Sqlite::Transaction transaction(db);
        const int64_t kind
            = saved ? DatabaseSchema::kSavedSearchKind : DatabaseSchema::kHistorySearchKind;
        KT_Sqlite::Statement remove = db.prepare("DELETE FROM searches WHERE kind = ?;");
        remove.bind(1, kind);
        remove.step();
        KT_Sqlite::Statement insert = db.prepare(
            "INSERT INTO searches (id, kind, position, name, text) VALUES (?, ?, ?, ?, ?);");
        int64_t position = 0;
        for (const auto& entry : list->getEntries()) {
            insert.reset();
            insert.bind(1, entry->id);
            insert.bind(2, kind);
            insert.bind(3, position++);
            insert.bind(4, entry->name);
            insert.bind(5, entry->search.text);
            insert.step();
        }
        transaction.commit();
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: saving searches failed: %s\n", error.what());
    }
}

void Database::reloadSearches()
{
    try {
        loadSearches();
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: reading searches failed: %s\n", error.what());
    }
    forEachDelegate([](DatabaseUpdatesDelegate* d) { d->onSearchesChanged(); });
}

} // namespace KT_Presets
