// The preset database's scan of the domain folders, the single-file reads and the directory cache.
#include "KT_Files/Presets/KT_PresetDatabase.h"

#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <unordered_map>

namespace KT_Presets {

namespace {

/** Names skipped by a walk that are logged at most (the rest are counted). */
constexpr int32_t kMaxLoggedSkips = 16;
/** A slow scan pauses this long after every kSlowScanBatch files read. */
constexpr auto kSlowScanPause = std::chrono::milliseconds(2);
constexpr int64_t kSlowScanBatch = 32;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

/** ASCII case-insensitive order of directory names, the exact bytes breaking ties. */
bool lessName(const std::string& a, const std::string& b)
{
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const char x = lowerAscii(a[i]);
        const char y = lowerAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

void sortChildren(std::vector<DirectoryCacheEntry>& children)
{
    std::sort(children.begin(), children.end(),
        [](const DirectoryCacheEntry& a, const DirectoryCacheEntry& b) {
            return lessName(a.treePath.filename().utf8(), b.treePath.filename().utf8());
        });
}

int64_t fileTime(const std::filesystem::file_time_type& time)
{
    return int64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
}

std::string rowKey(const std::string& folder, const std::string& name, int64_t format)
{
    std::string key = folder;
    key += '\0';
    key += name;
    key += '\0';
    key += std::to_string(format);
    return key;
}

} // namespace

/** One file the scan accepted. */
struct Database::FileFacts {
    std::filesystem::path file;
    std::string folderKey;
    std::string name;
    int64_t format = 0;
    int64_t mtime = 0;
    int64_t size = -1;
};

/** The statements that write one preset file's record, prepared once per scan or read. */
class Database::FileWriter {
public:
    explicit FileWriter(KT_Sqlite::Connection& db)
        : mFind(
            db.prepare("SELECT presetID FROM presets WHERE path = ? AND name = ? AND format = ?;"))
        , mUpdate(db.prepare("UPDATE presets SET name = ?, path = ?, format = ?, author = ?, "
                             "\"desc\" = ?, use = ?, mtime = ?, size = ? WHERE presetID = ?;"))
        , mInsert(db.prepare("INSERT INTO presets (name, path, format, author, \"desc\", use, "
                             "mtime, size) VALUES (?, ?, ?, ?, ?, ?, ?, ?);"))
        , mClearTags(db.prepare("DELETE FROM tagMap WHERE presetID = ? AND tagID >= 10000;"))
        , mAddTag(db.prepare("INSERT OR IGNORE INTO tagMap (presetID, tagID) VALUES (?, ?);"))
        , mDb(db)
    {
    }

    std::optional<int64_t> find(const FileFacts& facts)
    {
        mFind.reset();
        mFind.bind(1, facts.folderKey);
        mFind.bind(2, facts.name);
        mFind.bind(3, facts.format);
        std::optional<int64_t> id;
        if (mFind.step())
            id = mFind.getInt64(0);
        mFind.reset();
        return id;
    }

    /** Writes the record (into `presetID` when given and present); its tags but the favourite
     *  marks are replaced by those of the header. */
    int64_t store(
        const FileFacts& facts, const PresetMetaData& meta, std::optional<int64_t> presetID)
    {
        if (!presetID)
            presetID = find(facts);
        bool updated = false;
        if (presetID) {
            mUpdate.reset();
            bindColumns(mUpdate, facts, meta);
            mUpdate.bind(9, *presetID);
            mUpdate.step();
            updated = mDb.changes() > 0;
        }
        if (!updated) {
            mInsert.reset();
            bindColumns(mInsert, facts, meta);
            mInsert.step();
            presetID = mDb.lastInsertId();
        }
        mClearTags.reset();
        mClearTags.bind(1, *presetID);
        mClearTags.step();
        for (const auto& [group, tags] : meta.tags) {
            for (const int64_t tagID : tags) {
                mAddTag.reset();
                mAddTag.bind(1, *presetID);
                mAddTag.bind(2, tagID);
                mAddTag.step();
            }
        }
        return *presetID;
    }

private:
    static void bindColumns(
        KT_Sqlite::Statement& statement, const FileFacts& facts, const PresetMetaData& meta)
    {
        statement.bind(1, facts.name);
        statement.bind(2, facts.folderKey);
        statement.bind(3, facts.format);
        statement.bind(4, meta.author);
        statement.bind(5, meta.description);
        statement.bind(6, meta.usage);
        statement.bind(7, facts.mtime);
        statement.bind(8, facts.size);
    }

    KT_Sqlite::Statement mFind;
    KT_Sqlite::Statement mUpdate;
    KT_Sqlite::Statement mInsert;
    KT_Sqlite::Statement mClearTags;
    KT_Sqlite::Statement mAddTag;
    KT_Sqlite::Connection& mDb;
};

/** The walk over the domain folders: directories (for the cache) and, when asked, files. */
class Database::Scanner {
public:
    explicit Scanner(bool withFiles)
        : mWithFiles(withFiles)
    {
    }
    ~Scanner()
    {
        if (mSilentSkips > 0)
            KT_STD::debugPrint("Preset scan: %d more entries skipped\n", int(mSilentSkips));
    }

    DirectoryCacheEntry walkRoot(const Root& root)
    {
        DirectoryCacheEntry entry { root.treePath, root.directory, {} };
        walk(root.directory, root.treePath.utf8(), entry, 0);
        return entry;
    }

    std::vector<FileFacts> files;
    /** Folder keys below which the walk did not look (unreadable, too deep). */
    std::vector<std::string> unwalked;
    /** The file cap was reached: what the walk did not see may still exist. */
    bool capped = false;

private:
    void skip(const char* why, const std::filesystem::path& entry)
    {
        if (mLoggedSkips < kMaxLoggedSkips) {
            ++mLoggedSkips;
            KT_STD::debugPrint("Preset scan: %s skipped: %s\n", why, entry.c_str());
        } else {
            ++mSilentSkips;
        }
    }

    void walk(const std::filesystem::path& directory, const std::string& treeText,
        DirectoryCacheEntry& entry, int32_t depth)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::directory_iterator it(directory, fs::directory_options::none, ec);
        for (; !ec && it != fs::directory_iterator() && !capped; it.increment(ec)) {
            const fs::directory_entry& item = *it;
            const std::string name = item.path().filename().string();
            // Hidden entries (".", "..", "._x" of other systems) are no presets or folders.
            if (name.empty() || name[0] == '.')
                continue;
            if (name.find('\\') != std::string::npos || !KT_PresetMetaReader::isValidUtf8(name)) {
                skip("name", item.path());
                continue;
            }
            std::error_code statusError;
            const fs::file_status own = item.symlink_status(statusError);
            if (fs::is_symlink(own)) {
                // Never into a linked folder (loops, other trees); a linked file is read.
                const fs::file_status target = item.status(statusError);
                if (!statusError && fs::is_regular_file(target))
                    addFile(item, treeText);
            } else if (fs::is_directory(own)) {
                const std::string childText = treeText + "\\" + name;
                if (depth + 1 > kMaxScanDepth) {
                    skip("too deep", item.path());
                    unwalked.push_back(childText + "\\");
                    continue;
                }
                DirectoryCacheEntry child { path(childText), item.path(), {} };
                walk(item.path(), childText, child, depth + 1);
                entry.children.push_back(std::move(child));
            } else if (fs::is_regular_file(own)) {
                addFile(item, treeText);
            }
        }
        if (ec) {
            KT_STD::debugPrint("Warning: Can't access directory: %s error: %s\n", directory.c_str(),
                ec.message().c_str());
            unwalked.push_back(treeText + "\\");
        }
        sortChildren(entry.children);
    }

    void addFile(const std::filesystem::directory_entry& item, const std::string& treeText)
    {
        if (!mWithFiles)
            return;
        const std::filesystem::path& file = item.path();
        if (!isPresetFileForModuleKind(0, file) || getPresetFormat(file) == 0)
            return;
        if (int64_t(files.size()) >= kMaxScanFiles) {
            KT_STD::debugPrint("Preset scan: stopped after %d files\n", int(kMaxScanFiles));
            capped = true;
            return;
        }
        std::error_code ec;
        FileFacts facts;
        facts.file = file;
        facts.folderKey = treeText + "\\";
        facts.name = file.stem().string();
        facts.format = getPresetFormat(file);
        facts.mtime = fileTime(item.last_write_time(ec));
        if (!ec)
            facts.size = int64_t(item.file_size(ec));
        if (ec) {
            skip("unreadable file", file);
            return;
        }
        files.push_back(std::move(facts));
    }

    bool mWithFiles;
    int32_t mLoggedSkips = 0;
    int32_t mSilentSkips = 0;
};

// ---- the scan ----------------------------------------------------------------------------------

PresetMetaData Database::readMeta(const std::filesystem::path& file)
{
    if (auto header = KT_PresetMetaReader::readMetaHeaderFromFile(file, kMaxHeadBytes))
        return KT_PresetMetaReader::toMetaData(*header, mTags, file.string());
    return {};
}

std::vector<DirectoryCacheEntry> Database::walkRoots(Scanner& scanner)
{
    std::vector<DirectoryCacheEntry> cache;
    const Root* local = findRoot(kLocalTreePath);
    const Root* user = findRoot(kUserTreePath);
    cache.push_back(local != nullptr ? scanner.walkRoot(*local)
                                     : DirectoryCacheEntry { path(kLocalTreePath), {}, {} });
    if (user != nullptr)
        cache.push_back(scanner.walkRoot(*user));
    // Other roots are indexed too, but the lists only show the two domains.
    for (const Root& root : mRoots) {
        if (&root != local && &root != user)
            scanner.walkRoot(root);
    }
    return cache;
}

bool Database::hasDomainRoot() const
{
    return findRoot(kLocalTreePath) != nullptr || findRoot(kUserTreePath) != nullptr;
}

const Database::Root* Database::findRoot(const char* treePath) const
{
    for (const Root& root : mRoots) {
        if (root.treePath == path(treePath))
            return &root;
    }
    return nullptr;
}

ScanResult Database::runScan(bool profile, bool slow)
{
    const auto start = std::chrono::steady_clock::now();
    KT_Sqlite::Connection& db = connection();
    {
        // Committed on its own: a scan that never finishes leaves the two counters apart.
        KT_Sqlite::Transaction transaction(db);
        db.exec("INSERT INTO status (key, value) VALUES ('scanStarted', 1) "
                "ON CONFLICT (key) DO UPDATE SET value = value + 1;");
        transaction.commit();
    }

    Scanner scanner(true);
    std::vector<DirectoryCacheEntry> cache = walkRoots(scanner);

    ScanResult result;
    result.filesSeen = int64_t(scanner.files.size());
    result.incomplete = scanner.capped || !scanner.unwalked.empty();

    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < scanner.files.size(); ++i) {
        const FileFacts& facts = scanner.files[i];
        seen.emplace(rowKey(facts.folderKey, facts.name, facts.format), i);
    }
    std::vector<std::string> walkedRoots;
    for (const Root& root : mRoots)
        walkedRoots.push_back(folderKey(root.treePath));
    auto startsWithAny = [](const std::string& key, const std::vector<std::string>& prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(),
            [&](const std::string& prefix) { return key.compare(0, prefix.size(), prefix) == 0; });
    };

    KT_Sqlite::Transaction transaction(db);
    std::vector<bool> known(scanner.files.size(), false);
    std::vector<std::pair<int64_t, size_t>> changed;
    std::vector<int64_t> vanished;
    {
        KT_Sqlite::Statement rows
            = db.prepare("SELECT presetID, path, name, format, mtime, size FROM presets;");
        while (rows.step()) {
            const int64_t id = rows.getInt64(0);
            const std::string key = rows.getText(1);
            const auto found = seen.find(rowKey(key, rows.getText(2), rows.getInt64(3)));
            if (found != seen.end() && !known[found->second]) {
                known[found->second] = true;
                const FileFacts& facts = scanner.files[found->second];
                if (facts.mtime != rows.getInt64(4) || facts.size != rows.getInt64(5))
                    changed.emplace_back(id, found->second);
                continue;
            }
            // Rows outside the walked roots, or in parts the walk could not see, stay with their
            // favourite marks.
            if (scanner.capped || !startsWithAny(key, walkedRoots)
                || startsWithAny(key, scanner.unwalked))
                continue;
            vanished.push_back(id);
        }
    }
    for (const char* sql :
        { "DELETE FROM tagMap WHERE presetID = ?;", "DELETE FROM presets WHERE presetID = ?;" }) {
        KT_Sqlite::Statement remove = db.prepare(sql);
        for (const int64_t id : vanished) {
            remove.reset();
            remove.bind(1, id);
            remove.step();
        }
    }
    result.removed = int64_t(vanished.size());

    FileWriter writer(db);
    int64_t read = 0;
    auto pace = [&] {
        if (slow && ++read % kSlowScanBatch == 0)
            std::this_thread::sleep_for(kSlowScanPause);
    };
    for (const auto& [id, index] : changed) {
        const FileFacts& facts = scanner.files[index];
        writer.store(facts, readMeta(facts.file), id);
        pace();
    }
    result.updated = int64_t(changed.size());
    for (size_t i = 0; i < scanner.files.size(); ++i) {
        if (known[i])
            continue;
        writer.store(scanner.files[i], readMeta(scanner.files[i].file), std::nullopt);
        ++result.added;
        pace();
    }
    db.exec("DELETE FROM tagMap WHERE presetID NOT IN (SELECT presetID FROM presets);");
    storeDirectoryCache(db, cache);
    db.exec("INSERT INTO status (key, value) SELECT 'scanFinished', value FROM status WHERE "
            "key = 'scanStarted' ON CONFLICT (key) DO UPDATE SET value = excluded.value;");
    transaction.commit();

    mDirectoryCache = std::move(cache);
    mHasDirectoryCache = hasDomainRoot();
    if (profile) {
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        KT_STD::debugPrint("Preset scan: %d files, %d added, %d updated, %d removed in %.3f sec.\n",
            int(result.filesSeen), int(result.added), int(result.updated), int(result.removed),
            seconds);
    }
    return result;
}

// ---- single files ------------------------------------------------------------------------------

std::optional<int64_t> Database::readPresetFile(
    const std::filesystem::path& file, std::optional<int64_t> presetID)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::directory_entry item(file, ec);
    if (ec || !item.is_regular_file(ec)) {
        KT_STD::debugPrint("Preset database: no preset file %s\n", file.c_str());
        return std::nullopt;
    }
    const std::optional<path> tree = mapDiskToTreePath(file.parent_path());
    const int32_t format = getPresetFormat(file);
    const std::string name = file.stem().string();
    if (!tree || format == 0 || !isPresetFileForModuleKind(0, file) || name.empty()
        || !KT_PresetMetaReader::isValidUtf8(name) || name.find('\\') != std::string::npos) {
        KT_STD::debugPrint(
            "Preset database: %s is no preset file below a domain folder\n", file.c_str());
        return std::nullopt;
    }
    FileFacts facts;
    facts.file = file;
    facts.folderKey = folderKey(*tree);
    facts.name = name;
    facts.format = format;
    facts.mtime = fileTime(item.last_write_time(ec));
    facts.size = ec ? -1 : int64_t(item.file_size(ec));
    const PresetMetaData meta = readMeta(file);
    std::optional<int64_t> id;
    write("addPreset", [&](KT_Sqlite::Connection& db) {
        FileWriter writer(db);
        id = writer.store(facts, meta, presetID);
    });
    return id;
}

std::optional<int64_t> Database::addPreset(const std::filesystem::path& file)
{
    return readPresetFile(file, std::nullopt);
}

std::optional<int64_t> Database::updatePreset(int64_t presetID, const std::filesystem::path& file)
{
    return readPresetFile(file, presetID);
}

std::optional<int64_t> Database::addNewPreset(
    const path& treePath, const std::string& name, const std::string& suffix)
{
    const int32_t format = getPresetFormat(std::filesystem::path(suffix));
    const std::filesystem::path directory = mapTreePathToDisk(treePath);
    if (format == 0 || directory.empty() || name.empty()
        || name.find_first_of("/\\") != std::string::npos) {
        KT_STD::debugPrint("Preset database: can't add '%s%s' to %s\n", name.c_str(),
            suffix.c_str(), treePath.utf8().c_str());
        return std::nullopt;
    }
    const std::filesystem::path file = directory / (name + suffix);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec))
        return readPresetFile(file, std::nullopt);
    // Not on disk (yet): a record without a time, which the next scan reads or drops.
    FileFacts facts;
    facts.file = file;
    facts.folderKey = folderKey(treePath);
    facts.name = name;
    facts.format = format;
    std::optional<int64_t> id;
    write("addNewPreset", [&](KT_Sqlite::Connection& db) {
        FileWriter writer(db);
        id = writer.store(facts, PresetMetaData {}, std::nullopt);
    });
    return id;
}

// ---- directory cache ---------------------------------------------------------------------------

void Database::storeDirectoryCache(
    KT_Sqlite::Connection& db, const std::vector<DirectoryCacheEntry>& cache)
{
    db.exec("DELETE FROM folders;");
    KT_Sqlite::Statement insert
        = db.prepare("INSERT OR REPLACE INTO folders (path, parent, directory) VALUES (?, ?, ?);");
    auto store
        = [&](auto& self, const DirectoryCacheEntry& entry, const std::string* parent) -> void {
        const std::string key = folderKey(entry.treePath);
        insert.reset();
        insert.bind(1, key);
        if (parent != nullptr)
            insert.bind(2, *parent);
        else
            insert.bindNull(2);
        insert.bind(3, entry.directory.string());
        insert.step();
        for (const DirectoryCacheEntry& child : entry.children)
            self(self, child, &key);
    };
    for (const DirectoryCacheEntry& entry : cache) {
        if (!entry.directory.empty())
            store(store, entry, nullptr);
    }
}

void Database::loadDirectoryCache()
{
    mHasDirectoryCache = false;
    mDirectoryCache.clear();
    if (!mConnection)
        return;
    std::map<std::string, std::vector<std::string>> children;
    std::map<std::string, std::string> directories;
    {
        KT_Sqlite::Statement rows
            = mConnection->prepare("SELECT path, parent, directory FROM folders;");
        while (rows.step()) {
            const std::string key = rows.getText(0);
            directories[key] = rows.getText(2);
            if (!rows.isNull(1))
                children[rows.getText(1)].push_back(key);
        }
    }
    auto build = [&](auto& self, DirectoryCacheEntry& entry, int32_t depth) -> void {
        const auto found = children.find(folderKey(entry.treePath));
        if (found == children.end() || depth >= kMaxScanDepth)
            return;
        for (const std::string& key : found->second) {
            const path tree = treePathFromKey(key);
            // Only rows whose place on disk follows from the tree path itself.
            if (tree.parent_path() != entry.treePath)
                continue;
            std::filesystem::path directory = mapTreePathToDisk(tree);
            if (directory.empty())
                continue;
            DirectoryCacheEntry child { tree, std::move(directory), {} };
            self(self, child, depth + 1);
            entry.children.push_back(std::move(child));
        }
        sortChildren(entry.children);
    };
    bool complete = true;
    auto rootEntry = [&](const char* treePath) -> std::optional<DirectoryCacheEntry> {
        const Root* root = findRoot(treePath);
        if (root == nullptr)
            return std::nullopt;
        const auto stored = directories.find(folderKey(root->treePath));
        if (stored == directories.end() || stored->second != root->directory.string()) {
            complete = false;
            return std::nullopt;
        }
        DirectoryCacheEntry entry { root->treePath, root->directory, {} };
        build(build, entry, 0);
        return entry;
    };
    std::optional<DirectoryCacheEntry> local = rootEntry(kLocalTreePath);
    std::optional<DirectoryCacheEntry> user = rootEntry(kUserTreePath);
    if (!complete || (!local && !user))
        return;
    mDirectoryCache.push_back(
        local ? std::move(*local) : DirectoryCacheEntry { path(kLocalTreePath), {}, {} });
    if (user)
        mDirectoryCache.push_back(std::move(*user));
    mHasDirectoryCache = true;
}

void Database::reloadDirectoryCache()
{
    try {
        loadDirectoryCache();
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: reading the folders failed: %s\n", error.what());
    }
}

void Database::refreshDirectoryCache()
{
    Scanner scanner(false);
    std::vector<DirectoryCacheEntry> cache = walkRoots(scanner);
    if (mConnection) {
        write("refreshDirectoryCache",
            [&](KT_Sqlite::Connection& db) { storeDirectoryCache(db, cache); });
    }
    mDirectoryCache = std::move(cache);
    mHasDirectoryCache = hasDomainRoot();
}

} // namespace KT_Presets
