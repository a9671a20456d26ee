#include "KT_Files/Presets/KT_Sqlite.h"

#include <utility>

namespace KT_Sqlite {

namespace {

SqlRecorder& recorder()
{
    static SqlRecorder instance;
    return instance;
}

void record(const std::string& sql)
{
    if (recorder())
        recorder()(sql);
}

std::string describe(sqlite3* database, int result, const std::string& what)
{
    std::string text = what;
    text += ": ";
    // The connection's message belongs to its last call; without a handle only the code is known.
    text += database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result);
    text += " (";
    text += std::to_string(result);
    text += ")";
    return text;
}

} // namespace

Error::Error(int resultCode, const std::string& message)
    : std::runtime_error(message)
    , code(resultCode & 0xff)
{
}

void setSqlRecorder(SqlRecorder newRecorder)
{
    recorder() = std::move(newRecorder);
}

// ---- Statement ---------------------------------------------------------------------------------

Statement::Statement(sqlite3* database, sqlite3_stmt* statement)
    : mDatabase(database)
    , mStatement(statement)
{
}

Statement::Statement(Statement&& other) noexcept
    : mDatabase(std::exchange(other.mDatabase, nullptr))
    , mStatement(std::exchange(other.mStatement, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(mStatement);
        mDatabase = std::exchange(other.mDatabase, nullptr);
        mStatement = std::exchange(other.mStatement, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(mStatement);
}

void Statement::check(int result)
{
    if (result != SQLITE_OK)
        throw Error(result, describe(mDatabase, result, "sqlite bind"));
}

void Statement::bind(int index1, int64_t value)
{
    check(sqlite3_bind_int64(mStatement, index1, sqlite3_int64(value)));
}

void Statement::bind(int index1, const std::string& value)
{
    check(sqlite3_bind_text64(
        mStatement, index1, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindNull(int index1)
{
    check(sqlite3_bind_null(mStatement, index1));
}

bool Statement::step()
{
    const int result = sqlite3_step(mStatement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The statement must be reset before its next use; its error stays with the connection.
    const std::string text = describe(mDatabase, result, "sqlite step");
    sqlite3_reset(mStatement);
    throw Error(result, text);
}

int64_t Statement::getInt64(int column)
{
    return int64_t(sqlite3_column_int64(mStatement, column));
}

std::string Statement::getText(int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
    if (text == nullptr)
        return {};
    return std::string(text, size_t(sqlite3_column_bytes(mStatement, column)));
}

bool Statement::isNull(int column)
{
    return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

int Statement::getColumnCount()
{
    return sqlite3_column_count(mStatement);
}

int Statement::getParameterCount()
{
    return sqlite3_bind_parameter_count(mStatement);
}

void Statement::reset()
{
    sqlite3_reset(mStatement);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(mStatement);
}

// ---- Connection --------------------------------------------------------------------------------

Connection::Connection(const std::filesystem::path& file, int openFlags)
{
    sqlite3* database = nullptr;
    const int result = sqlite3_open_v2(file.c_str(), &database, openFlags, nullptr);
    if (result != SQLITE_OK) {
        const std::string text = describe(database, result, "sqlite open " + file.string());
        sqlite3_close_v2(database);
        throw Error(result, text);
    }
    sqlite3_extended_result_codes(database, 0);
    mDatabase = database;
}

Connection::~Connection()
{
    sqlite3_close_v2(mDatabase);
}

Statement Connection::prepare(const std::string& sql)
{
    record(sql);
    sqlite3_stmt* statement = nullptr;
    const int result
        = sqlite3_prepare_v3(mDatabase, sql.data(), int(sql.size()), 0, &statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw Error(result, describe(mDatabase, result, "sqlite prepare"));
    }
    return Statement(mDatabase, statement);
}

void Connection::exec(const std::string& sql)
{
    record(sql);
    char* message = nullptr;
    const int result = sqlite3_exec(mDatabase, sql.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        std::string text = "sqlite exec: ";
        text += message != nullptr ? message : sqlite3_errstr(result);
        text += " (" + std::to_string(result) + ")";
        sqlite3_free(message);
        throw Error(result, text);
    }
}

int64_t Connection::queryInt64(const std::string& sql)
{
    Statement statement = prepare(sql);
    return statement.step() ? statement.getInt64(0) : 0;
}

std::string Connection::queryText(const std::string& sql)
{
    Statement statement = prepare(sql);
    return statement.step() ? statement.getText(0) : std::string();
}

int64_t Connection::lastInsertId()
{
    return int64_t(sqlite3_last_insert_rowid(mDatabase));
}

int64_t Connection::changes()
{
    return int64_t(sqlite3_changes64(mDatabase));
}

std::string Connection::mainFileName()
{
    const char* name = sqlite3_db_filename(mDatabase, "main");
    return name != nullptr ? std::string(name) : std::string();
}

void Connection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(mDatabase, milliseconds);
}

// ---- Transaction -------------------------------------------------------------------------------

Transaction::Transaction(Connection& connection, Kind kind)
    : mConnection(connection)
{
    mConnection.exec(kind == Kind::kImmediate ? "BEGIN IMMEDIATE;" : "BEGIN DEFERRED;");
}

Transaction::~Transaction()
{
    if (mOpen) {
        // Not through exec: a destructor must not throw, and the recorder need not see it.
        sqlite3_exec(mConnection.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    mConnection.exec("COMMIT;");
    mOpen = false;
}

} // namespace KT_Sqlite
