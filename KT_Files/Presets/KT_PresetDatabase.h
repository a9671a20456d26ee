#pragma once
/**
 * `KT_Presets::Database`: the SQLite index of the preset folders, one object per database file,
 * shared by the preset lists of every instance in the process.
 *
 * The file holds our own schema (presets, tagMap, folders, searches; version in
 * `PRAGMA user_version`). It is opened in WAL mode with a busy timeout and checked; a file that
 * is not a database, holds a foreign or damaged schema or fails the quick check is moved aside
 * under "<name>.damaged-YYYYMMDD-HHMMSS" (never deleted) and a fresh file is filled by a scan.
 *
 * Each preset row keeps its folder as the tree path with a trailing '\' ("\Local\Sub\"); folder
 * queries match it with a bound GLOB pattern (`folderPattern`). Rows read back map to disk only
 * below a registered root, segment by segment, never through an empty, "." or ".." segment; any
 * other row is dropped with a log line.
 *
 * The scan is synchronous and capped (files, depth, bytes read per file); it reads each file's
 * meta header (author, description, usage and the tag texts) and keeps favourite marks and user
 * tags of unchanged files. A ".lock" file beside the database marks the process that scans;
 * other processes keep reading through SQLite's own locking and notice the change through
 * `PRAGMA data_version`.
 *
 * States (what the preset lists can do): 0 none (not initialized), 2 this process scans (read
 * only), 5 the file stayed locked past the busy timeout (nothing; `poll` retries), 6 ready.
 * A file that can be read but not written (read-only file, full disk) stays ready with its
 * write problem said (`getWriteProblem`); `poll` tries it again, and a file that could not be
 * reopened says why (`getOpenProblem`). Whatever was not indexed meanwhile is scanned once the
 * file can be written again. A retry that reopened the file and still could not write (a full
 * disk) walked and read every preset file: the next ones thin out (1, 2, 4 ... kMaxRetrySkips
 * polls skipped), back to every poll once a write succeeds.
 *
 * Thread contract: UI thread. No call here may run on the audio thread.
 */
#include "KT_Files/KT_Path.h"
#include "KT_Files/Presets/KT_PresetPaths.h"
#include "KT_Files/Presets/KT_Sqlite.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/PresetListItem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KT_Presets {

class Database;
class SearchList;
class TimerHost;

/** Numbers 1, 3 and 4 (further scan phases, another instance scans) are not used here. */
enum class State : int32_t { kNone = 0, kScan = 2, kBusy = 5, kReady = 6 };

/** What the database tells the preset lists (the list's virtual operations, in this order). */
class DatabaseUpdatesDelegate {
public:
    virtual void onDatabaseStateChanged(Database* database, State state, bool force) = 0;
    virtual void onPresetsChanged() = 0;
    virtual void onPresetListChanged() = 0;
    virtual void onFoldersChanged() = 0;
    virtual void onTagsChanged() = 0;
    virtual void onMetaChanged(int32_t column) = 0;
    virtual void onSearchesChanged() = 0;
    virtual void onSearchUpdated() = 0;
    virtual void detachDatabase() = 0;
    virtual ~DatabaseUpdatesDelegate() = default;
};

/** One cached directory of a domain folder, with the directories below it (sorted). */
struct DirectoryCacheEntry {
    path treePath;
    std::filesystem::path directory;
    std::vector<DirectoryCacheEntry> children;
};

/** What a scan did (for logs and tests). */
struct ScanResult {
    int64_t filesSeen = 0;
    int64_t added = 0;
    int64_t updated = 0;
    int64_t removed = 0;
    /** A cap (files, depth) or an unreadable folder left part of the tree unwalked. */
    bool incomplete = false;
};

class Database {
public:
    /** Bounds of a scan. */
    static constexpr int64_t kMaxScanFiles = 20000;
    static constexpr int32_t kMaxScanDepth = 12;
    static constexpr size_t kMaxHeadBytes = 1 << 20;
    /** Short: every wait for a lock holds the UI thread (a lock that stays is retried by `poll`).
     */
    static constexpr int kBusyTimeoutMs = 250;
    /** The schema this code writes (`PRAGMA user_version`). */
    static constexpr int64_t kSchemaVersion = 1;
    /** Marks that fall outside -1..kMaxMark are clamped when read. */
    static constexpr int32_t kMaxMark = 98;
    /** The most polls skipped between two retries of a file that reopens but cannot be written. */
    static constexpr int32_t kMaxRetrySkips = 32;

    /**
     * Opens the file, or makes it. A damaged or foreign file is set aside and a fresh one made;
     * a file locked past the busy timeout leaves the database in state 5 (`poll` retries).
     * Throws `KT_Sqlite::Error` only when not even a fresh file can be made.
     */
    explicit Database(const std::filesystem::path& file, int busyTimeoutMs = kBusyTimeoutMs);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    /**
     * Loads the tag description and the searches and, when this process may (`tryLock`), scans:
     * on startup when asked, always for a fresh or interrupted database. Ends in state 6, or 5
     * when the file is busy. False when the tag files or the scan failed (the database is still
     * usable).
     */
    bool initialize(const std::filesystem::path& tags, const std::filesystem::path& nksMap,
        bool profile, bool scanOnStartup, bool slow);
    /** Registers a domain folder ("\Local", "\User") over a directory, unless registered. */
    void addRootFolder(const path& treePath, const std::filesystem::path& directory);

    State getState() const { return mState; }
    /** Why the last write failed although the file is not locked (SQLite's own words, "the file
     *  is read-only" for a file opened read-only); "" once a write succeeds. */
    const std::string& getWriteProblem() const { return mWriteProblem; }
    /** Why the last reopening by `poll` failed for another reason than a lock; "" else. */
    const std::string& getOpenProblem() const { return mOpenProblem; }
    /** Scans at the next opening or recovery (a preset was saved while nothing could index it). */
    void requestScan() { mScanPending = true; }
    /** True when the file was written by a later version (and is left alone). */
    bool isFromLaterVersion() const { return mNewerFile; }
    /** True while no scan runs in this process. */
    bool isScanIdle() const;
    /** True when another connection changed the file since the last question. */
    bool hasChangedElsewhere();
    /** True when this object holds the ".lock" file; else tries to take it (without waiting). */
    bool tryLock();
    /** Rescans when a scan was started and never finished; true when it did. Not while the file
     *  cannot be written (the timer's retry scans once it can). */
    bool resumeInterruptedScan(bool profile, bool slow);
    /** Rescans when ready, idle and the lock can be taken; true when it scanned. */
    bool startScan(bool profile, bool slow);
    /** Reads both search lists from the file again and tells the lists. */
    void reloadSearches();
    /** What the last scan of this object did. */
    const ScanResult& getLastScanResult() const { return mLastScan; }

    // ---- delegates -------------------------------------------------------------------------
    /** Registers a list, tells it the state at once and puts the poll on its timer host. */
    void addDelegate(DatabaseUpdatesDelegate* delegate, TimerHost* timerHost);
    /** Unregisters a list (asserts "iter != std::end(mDelegates)") and its timer. */
    void removeDelegate(DatabaseUpdatesDelegate* delegate);
    /** The registered lists, in order (the preset manager detaches them at process exit). */
    std::vector<DatabaseUpdatesDelegate*> getDelegates() const
    {
        std::vector<DatabaseUpdatesDelegate*> delegates;
        for (const Registration& registration : mDelegates)
            delegates.push_back(registration.delegate);
        return delegates;
    }
    /**
     * On the editor's timer (UI thread): retries a busy file (state 5 to 6) with a busy timeout
     * of 0, and a file that could not be written (reopened, then a write transaction tried and
     * rolled back). Once it serves again, the pending scan runs and the lists are told.
     */
    void poll();

    /** Every list; only the calling list while a state notification runs. */
    void notifyPresetsChanged(DatabaseUpdatesDelegate* caller = nullptr);
    void notifyPresetListChanged(DatabaseUpdatesDelegate* caller = nullptr);
    void notifyFoldersChanged();
    void notifyTagsChanged();
    void notifyMetaChanged(int32_t column);
    /** Saves the changed list (saved searches or history) and tells the lists. */
    void notifySearchesChanged(bool saved);
    void notifySearchUpdated();

    /** The tests' way to put the database into a state; notifies as a real change does. */
    void setStateForTesting(State state);

    // ---- directory cache -------------------------------------------------------------------
    bool hasDirectoryCache() const { return mHasDirectoryCache; }
    /** [0] Local, [1] User (an entry without directory for a domain not registered). */
    const std::vector<DirectoryCacheEntry>& getDirectoryCache() const { return mDirectoryCache; }
    /** Walks the domain folders' directories again (no files) and stores the result. */
    void refreshDirectoryCache();

    // ---- queries ---------------------------------------------------------------------------
    int64_t queryCountBound(const std::string& sql, const std::vector<std::string>& params);
    std::vector<PresetDescription> queryPresetsBound(
        const std::string& sql, const std::vector<std::string>& params);
    std::vector<std::string> queryStringsBound(
        const std::string& sql, const std::vector<std::string>& params);
    int64_t queryCount(const std::string& sql) { return queryCountBound(sql, {}); }
    std::vector<PresetDescription> queryPresets(const std::string& sql)
    {
        return queryPresetsBound(sql, {});
    }
    std::vector<std::string> queryStrings(const std::string& sql)
    {
        return queryStringsBound(sql, {});
    }

    /** The folder queries; the last '?' is the folder pattern. */
    static std::string buildFolderCountQuery(const std::string& condition, bool showJunk);
    static std::string buildFolderListQuery(const std::string& condition, bool showJunk);
    /** The tag folder queries; the only '?' is the folder pattern. */
    static std::string buildTagFolderCountQuery(int64_t tagID, bool showJunk);
    static std::string buildTagFolderListQuery(int64_t tagID, bool showJunk);

    // ---- records ---------------------------------------------------------------------------
    /** The preset of that name (case-insensitive), suffix and folder (tree path, UTF-8). */
    std::optional<int64_t> findPresetID(
        const std::string& name, const std::string& suffix, const std::string& treePathUtf8);
    /** Every preset of that name (case-insensitive) and suffix, in the database's order. */
    std::vector<int64_t> findPresets(const std::string& name, const std::string& suffix);
    /** Reads a file below a domain folder into the database; its presetID, or none. */
    std::optional<int64_t> addPreset(const std::filesystem::path& file);
    /** A record for a file just written into that folder; its presetID, or none. */
    std::optional<int64_t> addNewPreset(
        const path& treePath, const std::string& name, const std::string& suffix);
    /** Reads a preset's file again into its record (keeping the favourite mark). */
    std::optional<int64_t> updatePreset(int64_t presetID, const std::filesystem::path& file);

    /** The tree path of the preset's folder; empty when there is no such preset. */
    path getPresetPath(int64_t presetID);
    void setPresetPath(int64_t presetID, const path& treePath);
    /** Every preset in or below `from` moves to the same place below `to`. */
    void moveFolderPaths(const path& from, const path& to);

    /** Deletes the preset with its tag rows (only ids from 10000 on with onlyUserTags). */
    void removePreset(int64_t presetID, bool onlyUserTags);
    /** Deletes the presets and cached directories in and below the folder. */
    void removeFolder(const path& treePath);
    void renamePreset(int64_t presetID, const std::string& name);

    /** Copies the favourite marks (tags 1 to 9999) of one preset to another. */
    void copyFavourite(int64_t fromPresetID, int64_t toPresetID);
    /** Replaces the preset's favourite tag (ids 0 to 9999); -1 removes it. */
    void setFavourite(int64_t presetID, int32_t mark);
    void addTag(int64_t presetID, int64_t tagID);
    void removeTag(int64_t presetID, int64_t tagID);
    void removeTagRange(int64_t presetID, int64_t firstTagID, int64_t lastTagID);
    /** Column 1 author, 2 description, 3 usage, 4 name; any other fails an assertion. */
    void setPresetColumn(int64_t presetID, int32_t column, const std::string& text);

    std::optional<PresetDescription> getPresetDescription(int64_t presetID);
    PresetMetaData getPresetMetaData(int64_t presetID);

    const KT_Tags::Description& getTagDescription() const { return mTags; }
    std::shared_ptr<SearchList> getSearchHistory() { return mSearchHistory; }
    std::shared_ptr<SearchList> getSavedSearches() { return mSavedSearches; }

    /** The database file as SQLite names it (the preset manager shares databases by it). */
    std::string mainFileName() const;
    const std::filesystem::path& getFile() const { return mFile; }

    /** The disk directory of a tree path below a registered root; empty when there is none. */
    std::filesystem::path mapTreePathToDisk(const path& treePath) const;
    /** The tree path of a disk directory at or below a registered root. */
    std::optional<path> mapDiskToTreePath(const std::filesystem::path& directory) const;

private:
    struct Root {
        path treePath;
        std::filesystem::path directory;
    };
    struct Registration {
        DatabaseUpdatesDelegate* delegate;
        TimerHost* timerHost;
    };
    struct FileFacts;
    struct RowLog;
    class FileWriter;
    class Scanner;

    static constexpr const char* kLocalTreePath = "\\Local";
    static constexpr const char* kUserTreePath = "\\User";

    /** Opens and checks the file; false when it is busy. Sets a bad file aside (once). */
    bool open();
    /** false (with the reason) for a foreign or damaged file; SQLite errors are thrown. */
    bool openChecked(std::string& why);
    void createSchema();
    void setAside(const std::string& why);
    void closeConnection();
    /** Searches, directory cache and the scan that is due; state 6 (or 5). */
    bool finishOpening();
    void loadSearches();
    void saveSearches(bool saved);
    void loadDirectoryCache();
    void reloadDirectoryCache();
    void storeDirectoryCache(
        KT_Sqlite::Connection& db, const std::vector<DirectoryCacheEntry>& cache);
    std::vector<DirectoryCacheEntry> walkRoots(Scanner& scanner);
    const Root* findRoot(const char* treePath) const;
    bool hasDomainRoot() const;
    bool scan(bool profile, bool slow);
    ScanResult runScan(bool profile, bool slow);
    int64_t scanStatus(bool finished);
    void releaseLock();
    /** Sets the state and tells the lists (only on a change, unless notifyAlways). */
    void setState(State state, bool notifyAlways = false);
    void handleBusy(const KT_Sqlite::Error& error);
    /** Keeps a failed write's reason unless the file was only locked; a scan then comes due. */
    void noteWriteFailure(const KT_Sqlite::Error& error);
    /** Whether a fresh read-write connection can begin (and roll back) a write now. */
    bool probeWritable() const;
    /** The retry of a file that could not be written; true when it was reopened (a scan that was
     *  due has run; `mWriteProblem` says whether its writes failed again). */
    bool retryWrites();
    /** A write went through: the problem is gone and the retries are back to every poll. */
    void noteWriteSuccess();
    KT_Sqlite::Connection& connection();
    /** Runs fn in a write transaction; an error is logged (a busy file: state 5). */
    void write(const char* what, const std::function<void(KT_Sqlite::Connection&)>& fn);

    std::optional<PresetDescription> mapRow(KT_Sqlite::Statement& row, RowLog& log);
    PresetMetaData readMeta(const std::filesystem::path& file);
    std::optional<int64_t> readPresetFile(
        const std::filesystem::path& file, std::optional<int64_t> presetID);

    template <typename Fn> void forEachDelegate(Fn&& fn);

    std::filesystem::path mFile;
    int mBusyTimeoutMs;
    std::unique_ptr<KT_Sqlite::Connection> mConnection;
    bool mFreshFile = false;
    /** The file carries a later schema of ours: left untouched, the database stays in state 0. */
    bool mNewerFile = false;
    State mState = State::kNone;
    bool mInitialized = false;
    bool mScanPending = false;
    bool mProfile = false;
    bool mSlow = false;
    int64_t mDataVersion = 0;
    int mLockFile = -1;
    std::vector<Root> mRoots;
    std::vector<Registration> mDelegates;
    int32_t mStateNotificationDepth = 0;
    bool mHasDirectoryCache = false;
    std::vector<DirectoryCacheEntry> mDirectoryCache;
    KT_Tags::Description mTags;
    std::shared_ptr<SearchList> mSearchHistory;
    std::shared_ptr<SearchList> mSavedSearches;
    ScanResult mLastScan;
    std::string mWriteProblem;
    std::string mOpenProblem;
    /** Polls still to skip before the next retry of writes, and the skip after the next failure
     *  (0, then 1, 2, 4 ... kMaxRetrySkips). */
    int32_t mRetrySkips = 0;
    int32_t mRetryBackoff = 0;
};

} // namespace KT_Presets
