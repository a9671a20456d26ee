// The search queries run against an in-memory database of the preset schema: the search text
// matches name or author literally ('%', '_' and '\' included), the folder pattern is the last
// bound value and keeps "Pad" from matching "Pads", a tag folder and the junk setting restrict
// the presets, and count and list agree. No user text ever reaches the SQL text.

#include "KT_Files/Presets/KT_PresetDatabaseSchema.h"
#include "KT_Files/Presets/KT_PresetPaths.h"
#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Tags.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace SearchQueryTest {

using KT_Presets::SearchList;

struct PresetRow {
    const char* name;
    const char* folder; ///< stored key, with the trailing '\'
    const char* author;
    std::vector<int64_t> tags;
};

const PresetRow kPresets[] = {
    { "50% Pad", "\\Local\\", "Ann", { 20000 } },
    { "5000 Pad", "\\Local\\", "Bob", {} },
    { "a_b", "\\Local\\Pad\\", "", { 3 } },
    { "aXb", "\\Local\\Pads\\", "", {} },
    { "back\\slash", "\\Local\\", "", { 0 } },
    { "Bass One", "\\User\\[x]\\", "Ann_Lee", { 20000, 7 } },
    { "Bass Two", "\\User\\", "AnnXLee", { 0, 20000 } },
    { "quote's", "\\User\\[x]\\", "O'Neil", {} },
};

struct QueryCase {
    const char* label;
    const char* text;
    std::optional<int64_t> tagID;
    bool showJunk;
    const char* folder; ///< tree path of the listed folder
    std::vector<std::string> names; ///< in list order (name, case-insensitive)
};

std::ostream& operator<<(std::ostream& os, const QueryCase& c)
{
    return os << c.label;
}

const QueryCase kQueries[] = {
    { "empty search lists everything", "", std::nullopt, true, "\\",
        { "50% Pad", "5000 Pad", "a_b", "aXb", "back\\slash", "Bass One", "Bass Two", "quote's" } },
    { "empty search without junk", "", std::nullopt, false, "\\",
        { "50% Pad", "5000 Pad", "a_b", "aXb", "Bass One", "quote's" } },
    { "blank search is empty", "  ", std::nullopt, false, "\\Local",
        { "50% Pad", "5000 Pad", "a_b", "aXb" } },
    { "percent sign matches literally", "50%", std::nullopt, true, "\\", { "50% Pad" } },
    { "underscore matches literally", "a_b", std::nullopt, true, "\\", { "a_b" } },
    { "backslash matches literally", "k\\s", std::nullopt, true, "\\", { "back\\slash" } },
    { "underscore in the author", "n_L", std::nullopt, true, "\\", { "Bass One" } },
    { "case-insensitive name", "bass", std::nullopt, true, "\\", { "Bass One", "Bass Two" } },
    { "author matches", "ann", std::nullopt, true, "\\", { "50% Pad", "Bass One", "Bass Two" } },
    { "quote in the text", "'s", std::nullopt, true, "\\", { "quote's" } },
    { "folder and its sub-folders", "", std::nullopt, true, "\\Local\\Pad", { "a_b" } },
    { "folder with brackets", "", std::nullopt, true, "\\User\\[x]", { "Bass One", "quote's" } },
    { "search inside a folder", "pad", std::nullopt, true, "\\Local", { "50% Pad", "5000 Pad" } },
    { "tag folder", "", 20000, true, "\\", { "50% Pad", "Bass One", "Bass Two" } },
    { "tag folder without junk", "", 20000, false, "\\", { "50% Pad", "Bass One" } },
    { "tag folder and search", "one", 20000, false, "\\User", { "Bass One" } },
    { "favourite mark as tag", "", 3, true, "\\", { "a_b" } },
    { "junk folder counts junk", "", 0, true, "\\", { "back\\slash", "Bass Two" } },
    { "negative tag means none", "two", -1, true, "\\", { "Bass Two" } },
    { "nothing matches", "zzz", std::nullopt, true, "\\", {} },
};

class MemoryDatabase {
public:
    MemoryDatabase()
    {
        BOOST_REQUIRE_EQUAL(sqlite3_open(":memory:", &mDb), SQLITE_OK);
        for (const char* statement : KT_Presets::DatabaseSchema::kCreateStatements)
            exec(statement);
        int64_t presetID = 0;
        for (const PresetRow& row : kPresets) {
            ++presetID;
            run("INSERT INTO presets (presetID, name, path, format, author) VALUES (?, ?, ?, 1, "
                "?);",
                { std::to_string(presetID), row.name, row.folder, row.author });
            for (int64_t tag : row.tags)
                run("INSERT INTO tagMap (presetID, tagID) VALUES (?, ?);",
                    { std::to_string(presetID), std::to_string(tag) });
        }
    }
    ~MemoryDatabase() { sqlite3_close(mDb); }
    MemoryDatabase(const MemoryDatabase&) = delete;
    MemoryDatabase& operator=(const MemoryDatabase&) = delete;

    void exec(const char* sql)
    {
        BOOST_REQUIRE_MESSAGE(
            sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(mDb));
    }

    /** Runs a statement with the values bound in order; the rows' columns as texts. */
    std::vector<std::vector<std::string>> run(
        const std::string& sql, const std::vector<std::string>& values)
    {
        sqlite3_stmt* statement = nullptr;
        BOOST_REQUIRE_MESSAGE(
            sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK,
            sqlite3_errmsg(mDb) << " in " << sql);
        BOOST_REQUIRE_EQUAL(sqlite3_bind_parameter_count(statement), int(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::vector<std::string>> rows;
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = sqlite3_column_text(statement, c);
                columns.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(std::move(columns));
        }
        sqlite3_finalize(statement);
        BOOST_REQUIRE_MESSAGE(result == SQLITE_DONE, sqlite3_errmsg(mDb));
        return rows;
    }

private:
    sqlite3* mDb = nullptr;
};

BOOST_AUTO_TEST_SUITE(SearchListQueries)

BOOST_DATA_TEST_CASE(CountAndListAgree, bdata::make(kQueries), c)
{
    MemoryDatabase db;
    const KT_Tags::Description tags;
    const SearchList::Search search { c.text };

    std::vector<std::string> countParams;
    const std::string countSql
        = SearchList::buildCountQuery(search, tags, c.tagID, c.showJunk, countParams);
    std::vector<std::string> listParams;
    const std::string listSql
        = SearchList::buildListQuery(search, tags, c.tagID, c.showJunk, listParams);
    BOOST_CHECK(countParams == listParams);
    BOOST_CHECK_EQUAL(countSql.rfind("SELECT COUNT(*) FROM main.presets p WHERE ", 0), 0u);
    // The caller appends the folder pattern as the last value.
    countParams.push_back(KT_Presets::folderPattern(path(c.folder)));
    listParams.push_back(KT_Presets::folderPattern(path(c.folder)));

    const auto counted = db.run(countSql, countParams);
    const auto listed = db.run(listSql, listParams);
    std::vector<std::string> names;
    for (const auto& row : listed) {
        BOOST_REQUIRE_EQUAL(row.size(), 5u);
        names.push_back(row[1]);
    }
    BOOST_CHECK_EQUAL_COLLECTIONS(names.begin(), names.end(), c.names.begin(), c.names.end());
    BOOST_REQUIRE_EQUAL(counted.size(), 1u);
    BOOST_CHECK_EQUAL(counted[0][0], std::to_string(c.names.size()));

    // Values are bound, never pasted (the texts of the table would otherwise break or match).
    if (*c.text != '\0' && std::string(c.text).find_first_not_of(' ') != std::string::npos) {
        BOOST_CHECK(countSql.find(c.text) == std::string::npos);
        BOOST_CHECK(listSql.find(c.text) == std::string::npos);
    }
}

BOOST_AUTO_TEST_CASE(ListRowsCarryTheFavouriteMark)
{
    MemoryDatabase db;
    const KT_Tags::Description tags;
    std::vector<std::string> params;
    const std::string sql = SearchList::buildListQuery({ "" }, tags, std::nullopt, true, params);
    params.push_back(KT_Presets::folderPattern(path("\\")));
    for (const auto& row : db.run(sql, params)) {
        const std::string& name = row[1];
        const std::string expectedMark = name == "a_b"    ? "3"
            : name == "Bass One"                          ? "7"
            : name == "back\\slash" || name == "Bass Two" ? "0"
                                                          : "NULL";
        BOOST_CHECK_MESSAGE(row[4] == expectedMark, name << ": " << row[4]);
        BOOST_CHECK_EQUAL(row[3], "1");
        // The stored folder key comes back as it is; the database maps it to a tree path.
        BOOST_CHECK_EQUAL(row[2].back(), '\\');
    }
}

BOOST_AUTO_TEST_CASE(LikePatternEscapesItsWildcards)
{
    BOOST_CHECK_EQUAL(SearchList::likePattern("50%"), "%50\\%%");
    BOOST_CHECK_EQUAL(SearchList::likePattern("a_b"), "%a\\_b%");
    BOOST_CHECK_EQUAL(SearchList::likePattern("c:\\x"), "%c:\\\\x%");
    BOOST_CHECK_EQUAL(SearchList::likePattern("[x]*?"), "%[x]*?%");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace SearchQueryTest
