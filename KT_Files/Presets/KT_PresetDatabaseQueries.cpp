// The preset database's queries, row mapping and record operations.
#include "KT_Files/Presets/KT_PresetDatabase.h"

#include "KT_Files/Presets/KT_PresetManager.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>

namespace KT_Presets {

namespace {

/** Dropped or clamped rows logged per query at most; the rest are counted in one line. */
constexpr int32_t kMaxLoggedRows = 16;

constexpr const char* kJunkClause
    = " AND p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=0)";

/** A segment of a stored tree path or a stored name that may become part of a disk path. */
bool isSafeSegment(const std::string& segment)
{
    return !segment.empty() && segment != "." && segment != ".."
        && segment.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

/** The favourite-mark join and the WHERE clause of a folder query: the condition (if any), the
 *  selected folder's pattern (bound), then the junk filter. */
std::string folderQueryBody(const std::string& condition, bool showJunk)
{
    std::string sql = "LEFT JOIN main.tagMap m ON m.presetID = p.presetID  AND m.tagID < ";
    sql += std::to_string(KT_Tags::kFavouriteIDLimit);
    sql += " WHERE ";
    if (!condition.empty()) {
        sql += condition;
        sql += " AND ";
    }
    sql += "p.path GLOB ?";
    if (!showJunk)
        sql += kJunkClause;
    return sql;
}

/** The WHERE condition of a tag folder query: the selected folder's pattern (bound), the tag,
 *  then the junk filter. */
std::string tagCondition(int64_t tagID, bool showJunk)
{
    std::string sql
        = "p.path GLOB ? AND p.presetID IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=";
    sql += std::to_string(tagID);
    sql += ")";
    if (!showJunk)
        sql += kJunkClause;
    return sql;
}

/** Runs one writing statement with the values bound in order. */
template <typename... Values>
void runBound(KT_Sqlite::Connection& db, const std::string& sql, const Values&... values)
{
    KT_Sqlite::Statement statement = db.prepare(sql);
    int index = 0;
    (statement.bind(++index, values), ...);
    statement.step();
}

void bindAll(KT_Sqlite::Statement& statement, const std::vector<std::string>& params)
{
    KT_ASSERT(statement.getParameterCount() == int(params.size()),
        "statement.getParameterCount() == int(params.size())");
    for (size_t i = 0; i < params.size(); ++i)
        statement.bind(int(i) + 1, params[i]);
}

} // namespace

/** Counts the log lines of one query's rows. */
struct Database::RowLog {
    int32_t lines = 0;
    int32_t silent = 0;

    bool allow()
    {
        if (lines < kMaxLoggedRows) {
            ++lines;
            return true;
        }
        ++silent;
        return false;
    }
    ~RowLog()
    {
        if (silent > 0)
            KT_STD::debugPrint("Preset database: %d more rows dropped or clamped\n", int(silent));
    }
};

// ---- tree paths and disk directories -----------------------------------------------------------

std::filesystem::path Database::mapTreePathToDisk(const path& treePath) const
{
    const std::string text = treePath.utf8();
    for (const Root& root : mRoots) {
        const std::string rootText = root.treePath.utf8();
        if (text == rootText)
            return root.directory;
        if (text.size() <= rootText.size() + 1 || text.compare(0, rootText.size(), rootText) != 0
            || text[rootText.size()] != '\\')
            continue;
        std::filesystem::path directory = root.directory;
        size_t start = rootText.size() + 1;
        while (start <= text.size()) {
            size_t end = text.find('\\', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string segment = text.substr(start, end - start);
            if (!isSafeSegment(segment))
                return {};
            directory /= segment;
            start = end + 1;
        }
        return directory;
    }
    return {};
}

std::optional<path> Database::mapDiskToTreePath(const std::filesystem::path& directory) const
{
    const std::filesystem::path wanted = directory.lexically_normal();
    for (const Root& root : mRoots) {
        const std::filesystem::path relative
            = wanted.lexically_relative(root.directory.lexically_normal());
        if (relative.empty())
            continue;
        std::string text = root.treePath.utf8();
        bool usable = true;
        for (const std::filesystem::path& part : relative) {
            const std::string segment = part.string();
            if (segment == ".")
                continue;
            if (!isSafeSegment(segment)) {
                usable = false;
                break;
            }
            text += '\\';
            text += segment;
        }
        if (usable)
            return path(text);
    }
    return std::nullopt;
}

void Database::addRootFolder(const path& treePath, const std::filesystem::path& directory)
{
    const bool known = std::any_of(
        mRoots.begin(), mRoots.end(), [&](const Root& root) { return root.treePath == treePath; });
    if (!known)
        mRoots.push_back({ treePath, directory });
}

// ---- queries -----------------------------------------------------------------------------------

std::string Database::buildFolderCountQuery(const std::string& condition, bool showJunk)
{
    return "SELECT COUNT(*) FROM main.presets p " + folderQueryBody(condition, showJunk) + ";";
}

std::string Database::buildFolderListQuery(const std::string& condition, bool showJunk)
{
    return "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p "
        + folderQueryBody(condition, showJunk) + " ORDER BY p.name COLLATE NOCASE;";
}

std::string Database::buildTagFolderCountQuery(int64_t tagID, bool showJunk)
{
    return "SELECT COUNT(p.presetID) FROM main.presets p WHERE " + tagCondition(tagID, showJunk)
        + ";";
}

std::string Database::buildTagFolderListQuery(int64_t tagID, bool showJunk)
{
    return "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p "
           "LEFT JOIN main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE "
        + tagCondition(tagID, showJunk) + " ORDER BY p.name COLLATE NOCASE;";
}

int64_t Database::queryCountBound(const std::string& sql, const std::vector<std::string>& params)
{
    KT_Sqlite::Statement statement = connection().prepare(sql);
    bindAll(statement, params);
    return statement.step() ? statement.getInt64(0) : 0;
}

std::vector<PresetDescription> Database::queryPresetsBound(
    const std::string& sql, const std::vector<std::string>& params)
{
    KT_Sqlite::Statement statement = connection().prepare(sql);
    bindAll(statement, params);
    std::vector<PresetDescription> presets;
    RowLog log;
    while (statement.step()) {
        if (auto description = mapRow(statement, log))
            presets.push_back(std::move(*description));
    }
    return presets;
}

std::vector<std::string> Database::queryStringsBound(
    const std::string& sql, const std::vector<std::string>& params)
{
    KT_Sqlite::Statement statement = connection().prepare(sql);
    bindAll(statement, params);
    std::vector<std::string> texts;
    while (statement.step())
        texts.push_back(statement.getText(0));
    return texts;
}

std::optional<PresetDescription> Database::mapRow(KT_Sqlite::Statement& row, RowLog& log)
{
    PresetDescription description;
    description.mPresetID = row.getInt64(0);
    description.mName = row.getText(1);
    const std::string key = row.getText(2);
    const int64_t format = row.getInt64(3);
    const std::string id = std::to_string(description.mPresetID);

    const char* problem = nullptr;
    if (format < 1 || format > 5)
        problem = "unknown format";
    else if (!isSafeSegment(description.mName))
        problem = "unusable name";
    else {
        description.mTreePath = treePathFromKey(key);
        description.mFolderPath = mapTreePathToDisk(description.mTreePath);
        if (description.mFolderPath.empty())
            problem = "path not below a domain folder";
    }
    if (problem != nullptr) {
        if (log.allow())
            KT_STD::debugPrint("Preset database: row %s dropped (%s): '%s' '%s'\n", id.c_str(),
                problem, key.c_str(), description.mName.c_str());
        return std::nullopt;
    }
    description.mSuffix = getPresetFormatSuffix(int32_t(format));

    if (row.getColumnCount() > 4 && !row.isNull(4)) {
        const int64_t mark = row.getInt64(4);
        const int64_t clamped = std::clamp<int64_t>(mark, -1, kMaxMark);
        if (clamped != mark && log.allow())
            KT_STD::debugPrint("Preset database: row %s mark %s clamped to %d\n", id.c_str(),
                std::to_string(mark).c_str(), int(clamped));
        description.mFavourite = int32_t(clamped);
    }
    return description;
}

// ---- records -----------------------------------------------------------------------------------

void Database::write(const char* what, const std::function<void(KT_Sqlite::Connection&)>& fn)
{
    try {
        KT_Sqlite::Connection& db = connection();
        KT_Sqlite::Transaction transaction(db);
        fn(db);
        transaction.commit();
        noteWriteSuccess();
    } catch (const KT_Sqlite::Error& error) {
        KT_STD::debugPrint("Preset database: %s failed: %s\n", what, error.what());
        if (error.code == SQLITE_BUSY && mConnection)
            handleBusy(error);
        else
            noteWriteFailure(error);
    }
}

std::optional<int64_t> Database::findPresetID(
    const std::string& name, const std::string& suffix, const std::string& treePathUtf8)
{
    const int32_t format = getPresetFormat(std::filesystem::path(suffix));
    if (format == 0 || !mConnection)
        return std::nullopt;
    KT_Sqlite::Statement statement = mConnection->prepare(
        "SELECT presetID FROM presets WHERE name = ? COLLATE NOCASE AND format = ? AND path = ? "
        "ORDER BY presetID LIMIT 1;");
    statement.bind(1, name);
    statement.bind(2, int64_t(format));
    statement.bind(3, folderKey(path(treePathUtf8)));
    if (statement.step())
        return statement.getInt64(0);
    return std::nullopt;
}

std::vector<int64_t> Database::findPresets(const std::string& name, const std::string& suffix)
{
    std::vector<int64_t> ids;
    const int32_t format = getPresetFormat(std::filesystem::path(suffix));
    if (format == 0 || !mConnection)
        return ids;
    KT_Sqlite::Statement statement = mConnection->prepare(
        "SELECT presetID FROM presets WHERE name = ? COLLATE NOCASE AND format = ? "
        "ORDER BY presetID;");
    statement.bind(1, name);
    statement.bind(2, int64_t(format));
    while (statement.step())
        ids.push_back(statement.getInt64(0));
    return ids;
}

path Database::getPresetPath(int64_t presetID)
{
    if (!mConnection)
        return path();
    KT_Sqlite::Statement statement
        = mConnection->prepare("SELECT path FROM presets WHERE presetID = ?;");
    statement.bind(1, presetID);
    return statement.step() ? treePathFromKey(statement.getText(0)) : path();
}

void Database::setPresetPath(int64_t presetID, const path& treePath)
{
    write("setPresetPath", [&](KT_Sqlite::Connection& db) {
        runBound(
            db, "UPDATE presets SET path = ? WHERE presetID = ?;", folderKey(treePath), presetID);
    });
}

void Database::moveFolderPaths(const path& from, const path& to)
{
    const std::string oldKey = folderKey(from);
    const std::string newKey = folderKey(to);
    write("moveFolderPaths", [&](KT_Sqlite::Connection& db) {
        // Rewritten here rather than with substr() in SQL: SQLite counts characters, the keys
        // are compared as bytes.
        std::vector<std::pair<int64_t, std::string>> rows;
        {
            KT_Sqlite::Statement select
                = db.prepare("SELECT presetID, path FROM presets WHERE path GLOB ?;");
            select.bind(1, folderPattern(from));
            while (select.step())
                rows.emplace_back(select.getInt64(0), select.getText(1));
        }
        KT_Sqlite::Statement update = db.prepare("UPDATE presets SET path = ? WHERE presetID = ?;");
        for (const auto& [id, key] : rows) {
            update.reset();
            update.bind(1, newKey + key.substr(oldKey.size()));
            update.bind(2, id);
            update.step();
        }
        std::vector<std::string> folders;
        {
            KT_Sqlite::Statement select = db.prepare("SELECT path FROM folders WHERE path GLOB ?;");
            select.bind(1, folderPattern(from));
            while (select.step())
                folders.push_back(select.getText(0));
        }
        KT_Sqlite::Statement moveFolder
            = db.prepare("UPDATE folders SET path = ?, parent = ?, directory = ? WHERE path = ?;");
        for (const std::string& key : folders) {
            const std::string moved = newKey + key.substr(oldKey.size());
            const path movedTree = treePathFromKey(moved);
            moveFolder.reset();
            moveFolder.bind(1, moved);
            moveFolder.bind(2, folderKey(movedTree.parent_path()));
            moveFolder.bind(3, mapTreePathToDisk(movedTree).string());
            moveFolder.bind(4, key);
            moveFolder.step();
        }
    });
    reloadDirectoryCache();
}

void Database::removePreset(int64_t presetID, bool onlyUserTags)
{
    write("removePreset", [&](KT_Sqlite::Connection& db) {
        runBound(db,
            onlyUserTags ? "DELETE FROM tagMap WHERE presetID = ? AND tagID >= 10000;"
                         : "DELETE FROM tagMap WHERE presetID = ?;",
            presetID);
        runBound(db, "DELETE FROM presets WHERE presetID = ?;", presetID);
    });
}

void Database::removeFolder(const path& treePath)
{
    const std::string pattern = folderPattern(treePath);
    write("removeFolder", [&](KT_Sqlite::Connection& db) {
        for (const char* sql : {
                 "DELETE FROM tagMap WHERE presetID IN "
                 "(SELECT presetID FROM presets WHERE path GLOB ?);",
                 "DELETE FROM presets WHERE path GLOB ?;",
                 "DELETE FROM folders WHERE path GLOB ?;",
             })
            runBound(db, sql, pattern);
    });
    reloadDirectoryCache();
}

void Database::renamePreset(int64_t presetID, const std::string& name)
{
    write("renamePreset", [&](KT_Sqlite::Connection& db) {
        runBound(db, "UPDATE presets SET name = ? WHERE presetID = ?;", name, presetID);
    });
}

void Database::copyFavourite(int64_t fromPresetID, int64_t toPresetID)
{
    write("copyFavourite", [&](KT_Sqlite::Connection& db) {
        KT_Sqlite::Statement marks = db.prepare(
            "SELECT COUNT(*) FROM tagMap WHERE presetID = ? AND tagID BETWEEN 1 AND 9999;");
        marks.bind(1, fromPresetID);
        if (!marks.step() || marks.getInt64(0) == 0)
            return;
        // A preset has one mark: the copied one replaces the target's.
        runBound(
            db, "DELETE FROM tagMap WHERE presetID = ? AND tagID BETWEEN 0 AND 9999;", toPresetID);
        runBound(db,
            "INSERT OR IGNORE INTO tagMap (presetID, tagID) SELECT ?, tagID FROM tagMap WHERE "
            "presetID = ? AND tagID BETWEEN 1 AND 9999;",
            toPresetID, fromPresetID);
    });
}

void Database::setFavourite(int64_t presetID, int32_t mark)
{
    KT_ASSERT(mark >= -1 && mark < KT_Tags::kFavouriteIDLimit,
        "mark >= -1 && mark < KT_Tags::kFavouriteIDLimit");
    write("setFavourite", [&](KT_Sqlite::Connection& db) {
        runBound(
            db, "DELETE FROM tagMap WHERE presetID = ? AND tagID BETWEEN 0 AND 9999;", presetID);
        if (mark < 0)
            return;
        runBound(db, "INSERT OR IGNORE INTO tagMap (presetID, tagID) VALUES (?, ?);", presetID,
            int64_t(mark));
    });
}

void Database::addTag(int64_t presetID, int64_t tagID)
{
    KT_ASSERT(presetID > 0, "presetID > 0");
    write("addTag", [&](KT_Sqlite::Connection& db) {
        runBound(
            db, "INSERT OR IGNORE INTO tagMap (presetID, tagID) VALUES (?, ?);", presetID, tagID);
    });
}

void Database::removeTag(int64_t presetID, int64_t tagID)
{
    removeTagRange(presetID, tagID, tagID);
}

void Database::removeTagRange(int64_t presetID, int64_t firstTagID, int64_t lastTagID)
{
    write("removeTag", [&](KT_Sqlite::Connection& db) {
        runBound(db, "DELETE FROM tagMap WHERE presetID = ? AND tagID BETWEEN ? AND ?;", presetID,
            firstTagID, lastTagID);
    });
}

void Database::setPresetColumn(int64_t presetID, int32_t column, const std::string& text)
{
    const char* sql = nullptr;
    switch (column) {
    case 1:
        sql = "UPDATE presets SET author = ? WHERE presetID = ?;";
        break;
    case 2:
        sql = "UPDATE presets SET \"desc\" = ? WHERE presetID = ?;";
        break;
    case 3:
        sql = "UPDATE presets SET use = ? WHERE presetID = ?;";
        break;
    case 4:
        sql = "UPDATE presets SET name = ? WHERE presetID = ?;";
        break;
    default:
        KT_ASSERT(false);
    }
    write("setPresetColumn", [&](KT_Sqlite::Connection& db) { runBound(db, sql, text, presetID); });
}

std::optional<PresetDescription> Database::getPresetDescription(int64_t presetID)
{
    if (!mConnection)
        return std::nullopt;
    KT_Sqlite::Statement statement = mConnection->prepare(
        "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
        "main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE p.presetID = ? "
        "ORDER BY m.tagID LIMIT 1;");
    statement.bind(1, presetID);
    RowLog log;
    if (statement.step())
        return mapRow(statement, log);
    return std::nullopt;
}

PresetMetaData Database::getPresetMetaData(int64_t presetID)
{
    PresetMetaData meta;
    if (!mConnection)
        return meta;
    KT_Sqlite::Statement columns
        = mConnection->prepare("SELECT author, \"desc\", use FROM presets WHERE presetID = ?;");
    columns.bind(1, presetID);
    if (!columns.step())
        return meta;
    meta.author = columns.getText(0);
    meta.description = columns.getText(1);
    meta.usage = columns.getText(2);
    KT_Sqlite::Statement tags
        = mConnection->prepare("SELECT tagID FROM tagMap WHERE presetID = ? ORDER BY tagID;");
    tags.bind(1, presetID);
    while (tags.step()) {
        const int64_t tagID = tags.getInt64(0);
        if (const KT_Tags::TagGroup* group = mTags.findGroupByTagID(tagID))
            meta.tags[group->id].push_back(tagID);
    }
    return meta;
}

} // namespace KT_Presets
