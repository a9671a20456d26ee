#pragma once
// Shared by the preset database tests: a library folder of its own below the test home (Local,
// User, the database file and a small tag definition), preset files with meta headers, a raw
// connection to look at the file apart from the database object, and a delegate and timer host
// that record what the database tells them.

#include "KT_Files/KT_Path.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "KT_Files/Presets/KT_Sqlite.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace KT_Presets {
/** Boost.Test prints a database state in failed checks through this (found by ADL). */
inline std::ostream& boost_test_print_type(std::ostream& out, State state)
{
    return out << "state " << int(state);
}
} // namespace KT_Presets

namespace PresetDatabaseTest {

namespace fs = std::filesystem;

/**
 * Favourites 0..9; Categories (with the sub-groups Pad and Bass), Features and Character, each
 * with a tag or two; one alias ("Cosy" for Warm).
 */
inline const char* const kTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favourites | - | 0..9 | exclusive\n"
      "group | 2 | Categories | Categories | - | 20000..29999 | multiple\n"
      "group | 10 | Pad | Pad | 2 | 20000..20099 | multiple\n"
      "tag | 20000 | Warm | Cosy\n"
      "tag | 20001 | Bright\n"
      "group | 11 | Bass | Bass | 2 | 20100..20199 | multiple\n"
      "tag | 20100 | Sub\n"
      "group | 3 | Features | Features | - | 30000..30999 | multiple\n"
      "tag | 30000 | Mono\n"
      "tag | 30001 | Arpeggiator\n"
      "group | 4 | Character | Character | - | 40000..40999 | multiple\n"
      "tag | 40000 | Dark\n";

/** The ids of kTags used by the tests. */
constexpr int64_t kPadGroup = 10;
constexpr int64_t kFeaturesGroup = 3;
constexpr int64_t kCharacterGroup = 4;
constexpr int64_t kWarm = 20000;
constexpr int64_t kBright = 20001;
constexpr int64_t kMono = 30000;
constexpr int64_t kDark = 40000;

inline void writeBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    BOOST_REQUIRE_MESSAGE(out.good(), "writing " << file);
}

/** The values of a meta header, written as the preset writer writes them (already escaped). */
struct MetaValues {
    std::string author {};
    std::string description {};
    std::string usage {};
    std::string categories {};
    std::string features {};
    std::string character {};
};

/** A preset text: the meta header (when any value is set) and a small body. */
inline std::string presetText(const MetaValues& meta, const std::string& body = "#KT=1\n#Vers=1\n")
{
    const std::pair<const char*, const std::string*> keys[] = {
        { "Author:", &meta.author },
        { "Description:", &meta.description },
        { "Usage:", &meta.usage },
        { "Categories:", &meta.categories },
        { "Features:", &meta.features },
        { "Character:", &meta.character },
    };
    std::string text;
    bool any = false;
    for (const auto& [key, value] : keys)
        any = any || !value->empty();
    if (any) {
        text += "/*@MetaValues\n\n";
        for (const auto& [key, value] : keys) {
            if (!value->empty())
                text += std::string(key) + "\n'" + *value + "'\n\n";
        }
        text += "*/\n\n";
    }
    return text + body;
}

/** A row of the presets table as a reader outside the database sees it. */
using StoredRow = std::tuple<std::string, std::string, int64_t>; // path key, name, format

/**
 * A library below the test home: <dir>/Local, <dir>/User, <dir>/db/Test.presetsdb and the tag
 * file <dir>/data/Test.tags. Each object has a folder of its own.
 */
class DatabaseLibrary {
public:
    explicit DatabaseLibrary(const std::string& label = "db")
    {
        static std::atomic<int> counter { 0 };
        mRoot
            = fs::path(ZarnTest::home()) / ("preset-db-" + label + "-" + std::to_string(++counter));
        fs::remove_all(mRoot);
        fs::create_directories(local());
        fs::create_directories(user());
        writeBytes(tagsFile(), kTags);
    }
    ~DatabaseLibrary()
    {
        std::error_code error;
        fs::remove_all(mRoot, error);
    }
    DatabaseLibrary(const DatabaseLibrary&) = delete;
    DatabaseLibrary& operator=(const DatabaseLibrary&) = delete;

    fs::path root() const { return mRoot; }
    fs::path local() const { return mRoot / "Local"; }
    fs::path user() const { return mRoot / "User"; }
    fs::path databaseFile() const { return mRoot / "db" / "Test.presetsdb"; }
    fs::path tagsFile() const { return mRoot / "data" / "Test.tags"; }

    /** Writes a preset below Local ("Local/Sub/Pad.vzp" is given as "Sub/Pad.vzp"). */
    fs::path preset(const std::string& relative, const MetaValues& meta = {}) const
    {
        const fs::path file = local() / relative;
        writeBytes(file, presetText(meta));
        return file;
    }

    /** A database over this library's Local and User folders, not yet initialized. */
    std::unique_ptr<KT_Presets::Database> open(int busyTimeoutMs = 2000) const
    {
        auto database = std::make_unique<KT_Presets::Database>(databaseFile(), busyTimeoutMs);
        database->addRootFolder(path("\\Local"), local());
        database->addRootFolder(path("\\User"), user());
        return database;
    }

    /** A database that has scanned (or not, with scan false) and is ready. */
    std::unique_ptr<KT_Presets::Database> openScanned(bool scan = true) const
    {
        auto database = open();
        database->initialize(tagsFile(), {}, false, scan, false);
        BOOST_REQUIRE(database->getState() == KT_Presets::State::kReady);
        return database;
    }

private:
    fs::path mRoot;
};

/** The rows of the presets table, read through a connection of its own. */
inline std::set<StoredRow> storedRows(const fs::path& databaseFile)
{
    KT_Sqlite::Connection raw(databaseFile);
    KT_Sqlite::Statement rows = raw.prepare("SELECT path, name, format FROM presets;");
    std::set<StoredRow> result;
    while (rows.step())
        result.emplace(rows.getText(0), rows.getText(1), rows.getInt64(2));
    return result;
}

/** The tag ids of a preset, read through a connection of its own. */
inline std::vector<int64_t> storedTags(const fs::path& databaseFile, int64_t presetID)
{
    KT_Sqlite::Connection raw(databaseFile);
    KT_Sqlite::Statement rows
        = raw.prepare("SELECT tagID FROM tagMap WHERE presetID = ? ORDER BY tagID;");
    rows.bind(1, presetID);
    std::vector<int64_t> tags;
    while (rows.step())
        tags.push_back(rows.getInt64(0));
    return tags;
}

/** Every preset the database lists below the root, junk included. */
inline std::vector<PresetDescription> listAll(KT_Presets::Database& database)
{
    return database.queryPresetsBound(KT_Presets::Database::buildFolderListQuery("", true),
        { KT_Presets::folderPattern(path("\\")) });
}

/** The presetID of a listed preset (name + suffix), failing the test when it is not listed. */
inline int64_t idOf(KT_Presets::Database& database, const std::string& fileName)
{
    for (const PresetDescription& description : listAll(database)) {
        if (description.mName + description.mSuffix == fileName)
            return description.mPresetID;
    }
    BOOST_FAIL("no preset " << fileName);
    return 0;
}

/** What a delegate was told, in order ("state 6", "presets", "folders", ...). */
class RecordingDelegate : public KT_Presets::DatabaseUpdatesDelegate {
public:
    void onDatabaseStateChanged(
        KT_Presets::Database* database, KT_Presets::State state, bool force) override
    {
        lastDatabase = database;
        idleDuringState.push_back(database->isScanIdle());
        events.push_back("state " + std::to_string(int(state)) + (force ? " forced" : ""));
        if (onState)
            onState(state);
    }
    void onPresetsChanged() override { events.emplace_back("presets"); }
    void onPresetListChanged() override { events.emplace_back("list"); }
    void onFoldersChanged() override { events.emplace_back("folders"); }
    void onTagsChanged() override { events.emplace_back("tags"); }
    void onMetaChanged(int32_t column) override
    {
        events.push_back("meta " + std::to_string(column));
    }
    void onSearchesChanged() override { events.emplace_back("searches"); }
    void onSearchUpdated() override { events.emplace_back("search updated"); }
    void detachDatabase() override { events.emplace_back("detach"); }

    std::vector<std::string> events;
    std::vector<bool> idleDuringState;
    KT_Presets::Database* lastDatabase = nullptr;
    std::function<void(KT_Presets::State)> onState;
};

class RecordingTimerHost : public KT_Presets::TimerHost {
public:
    void addTimerClient(KT_Presets::Database* database) override { clients.push_back(database); }
    void removeTimerClient(KT_Presets::Database* database) override
    {
        clients.erase(std::remove(clients.begin(), clients.end(), database), clients.end());
    }
    void tick()
    {
        for (KT_Presets::Database* database : std::vector<KT_Presets::Database*>(clients))
            database->poll();
    }
    std::vector<KT_Presets::Database*> clients;
};

/** For BOOST_CHECK_EXCEPTION: a failed KT_ASSERT whose quoted text is `text`. */
inline auto assertFailure(const std::string& text)
{
    return [text](const char* message) {
        const std::string m(message);
        const std::string tail = ": \"" + text + "\"";
        return m.rfind("Assert failed at ", 0) == 0 && m.size() >= tail.size()
            && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
    };
}

} // namespace PresetDatabaseTest
