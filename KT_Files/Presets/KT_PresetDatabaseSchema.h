#pragma once
/**
 * The preset database's own schema, shared by the database's source files (not a public
 * interface: the preset lists use `KT_Presets::Database`).
 *
 * presets: one row per indexed file; `path` is the folder's tree path with a trailing '\',
 * `name` the file name without suffix, `format` the format id, author/desc/use the meta texts,
 * mtime (nanoseconds of the file clock) and size tell a changed file.
 * tagMap: the tags of a preset; ids below 10000 are favourite marks (0 junk), the user-visible
 * groups' ids start at 20000.
 * folders: the directory cache (tree path key, parent key, disk directory).
 * searches: the search history (kind 0) and the saved searches (kind 1) in list order.
 * status: counters of started and finished scans (a difference is an interrupted scan).
 */
#include <array>
#include <cstdint>

namespace KT_Presets::DatabaseSchema {

/** `PRAGMA application_id`: "ZaRn". */
constexpr int64_t kApplicationID = 0x5A61526E;

constexpr int64_t kHistorySearchKind = 0;
constexpr int64_t kSavedSearchKind = 1;

constexpr std::array<const char*, 7> kCreateStatements = {
    "CREATE TABLE presets (presetID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "path TEXT NOT NULL, format INTEGER NOT NULL, author TEXT NOT NULL DEFAULT '', "
    "\"desc\" TEXT NOT NULL DEFAULT '', use TEXT NOT NULL DEFAULT '', "
    "mtime INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT -1, "
    "UNIQUE (path, name, format));",
    "CREATE INDEX presets_name ON presets (name COLLATE NOCASE);",
    "CREATE TABLE tagMap (presetID INTEGER NOT NULL, tagID INTEGER NOT NULL, "
    "UNIQUE (presetID, tagID));",
    "CREATE INDEX tagMap_tag ON tagMap (tagID, presetID);",
    "CREATE TABLE folders (path TEXT PRIMARY KEY, parent TEXT, directory TEXT NOT NULL);",
    "CREATE TABLE searches (id INTEGER NOT NULL, kind INTEGER NOT NULL, "
    "position INTEGER NOT NULL, name TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (kind, id));",
    "CREATE TABLE status (key TEXT PRIMARY KEY, value INTEGER NOT NULL);",
};

/** What sqlite_master holds of a database of ours ("type name", SQLite's own objects aside). */
constexpr std::array<const char*, 7> kObjects = {
    "table presets",
    "index presets_name",
    "table tagMap",
    "index tagMap_tag",
    "table folders",
    "table searches",
    "table status",
};

} // namespace KT_Presets::DatabaseSchema
