#pragma once
/**
 * `KT_Sqlite`: the small C++ layer of the preset library over SQLite.
 *
 * A `Connection` owns one database handle, a `Statement` one prepared statement of it, a
 * `Transaction` a BEGIN that rolls back unless committed. Every value that comes from outside
 * (a path, a name, a tag text, an author) travels as a bound '?' value: `prepare` takes the
 * statement text, `bind` the values. `exec` is meant for fixed texts only (pragmas, schema).
 * Every SQLite error becomes a `KT_Sqlite::Error` that carries SQLite's primary result code.
 *
 * The SQL recorder is a test hook: when set, it sees every statement text prepared or executed
 * in the process, so a test can check that no user text is ever pasted into SQL.
 *
 * Thread contract: one thread at a time per connection and its statements (the preset library
 * uses them on the UI thread). The recorder is set while no statement is being prepared.
 */
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace KT_Sqlite {

/** A failed SQLite call. `code` is SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT...).
 */
class Error : public std::runtime_error {
public:
    Error(int resultCode, const std::string& message);
    int code;
};

/** One prepared statement. Bind indices start at 1, column indices at 0. */
class Statement {
public:
    Statement(sqlite3* database, sqlite3_stmt* statement);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    void bind(int index1, int64_t value);
    void bind(int index1, const std::string& value);
    void bindNull(int index1);

    /** Runs the statement to its next row: true when a row is ready, false when done. */
    bool step();

    int64_t getInt64(int column);
    /** The column as text; the empty text for NULL. */
    std::string getText(int column);
    bool isNull(int column);
    int getColumnCount();
    /** The number of '?' placeholders of the statement. */
    int getParameterCount();

    /** Makes the statement ready to run again; the bound values stay. */
    void reset();
    /** Sets every bound value back to NULL. */
    void clearBindings();

private:
    void check(int result);

    sqlite3* mDatabase = nullptr;
    sqlite3_stmt* mStatement = nullptr;
};

class Connection {
public:
    static constexpr int kDefaultOpenFlags
        = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

    /** Opens (or with the create flag makes) the database file. Throws `Error`. */
    explicit Connection(const std::filesystem::path& file, int openFlags = kDefaultOpenFlags);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Statement prepare(const std::string& sql);
    /** Runs fixed statement texts (pragmas, schema); never a text with outside values in it. */
    void exec(const std::string& sql);

    /** The first column of the first row of a fixed query as number / text (0 / "" when no row). */
    int64_t queryInt64(const std::string& sql);
    std::string queryText(const std::string& sql);

    int64_t lastInsertId();
    /** Rows changed by the last INSERT, UPDATE or DELETE. */
    int64_t changes();
    /** The file name of the "main" database as SQLite reports it (absolute, UTF-8). */
    std::string mainFileName();
    void setBusyTimeout(int milliseconds);
    sqlite3* handle() { return mDatabase; }

private:
    sqlite3* mDatabase = nullptr;
};

/** A transaction over a connection: BEGIN IMMEDIATE (writing) or DEFERRED (reading). */
class Transaction {
public:
    enum class Kind { kImmediate, kDeferred };

    explicit Transaction(Connection& connection, Kind kind = Kind::kImmediate);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /** Rolls back unless committed; never throws. */
    ~Transaction();

    void commit();

private:
    Connection& mConnection;
    bool mOpen = true;
};

using SqlRecorder = std::function<void(const std::string& sql)>;

/** Test hook: called with every statement text prepared or executed (null: off). */
void setSqlRecorder(SqlRecorder recorder);

} // namespace KT_Sqlite
