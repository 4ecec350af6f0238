#include "db/CSQLite3DB.h"

#include "qrm_path.h"

#include <QMessageLogger>

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// The process-wide statement and transaction lock. A thread's transaction
// holds it (recursively) from begin to the outermost commit or rollback; every
// statement and row step takes it for its duration.
std::recursive_mutex &dbLock()
{
    // Never destroyed: the connection is closed by a static holder at exit.
    static std::recursive_mutex *lock = new std::recursive_mutex;
    return *lock;
}

// Nesting depth of the calling thread's transaction. At most one thread has a
// depth above 0 at a time: the one holding dbLock() for its transaction.
thread_local int t_transactionDepth = 0;

// Set by an inner rollback; read and cleared by the outermost end. Only the
// transaction's thread touches it, while it holds dbLock().
bool g_rollbackOnly = false;

const char kPartRolledBack[] = "transaction rolled back: a part of it was rolled back";
const char kEndedByDatabase[] = "transaction rolled back: the database ended it after a failed statement";
const char kNoTables[] = "database holds no tables";

const char kIndexOutOfRange[] = "CSQLite3Recordset, iIndex out of range";
const char kInvalidFieldName[] = "Invalid filed name";

enum class TransactionWord { None, Begin, Commit, Rollback };

// Recognises the plain transaction statements so that they take the
// thread-owned road of beginTransaction/commitTransaction.
TransactionWord transactionWord(const char *sql)
{
    std::string words;
    bool space = false;
    for (const char *p = sql; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c)) {
            space = !words.empty();
            continue;
        }
        if (space)
            words.push_back(' ');
        space = false;
        words.push_back(static_cast<char>(std::tolower(c)));
    }
    while (!words.empty() && (words.back() == ';' || words.back() == ' '))
        words.pop_back();
    if (words == "begin transaction" || words == "begin")
        return TransactionWord::Begin;
    if (words == "commit transaction" || words == "commit" || words == "end transaction" || words == "end")
        return TransactionWord::Commit;
    if (words == "rollback transaction" || words == "rollback")
        return TransactionWord::Rollback;
    return TransactionWord::None;
}

// Error code and message of the connection, read under its own mutex.
CSQlite3Error connectionError(sqlite3 *db, int fallbackCode)
{
    if (!db)
        return CSQlite3Error(fallbackCode, sqlite3_errstr(fallbackCode));
    sqlite3_mutex *mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    int code = sqlite3_extended_errcode(db);
    const std::string message = sqlite3_errmsg(db);
    sqlite3_mutex_leave(mutex);
    if (code == SQLITE_OK)
        code = fallbackCode;
    return CSQlite3Error(code, message);
}

// Prepares one statement; on failure reads the error under the connection's
// mutex so that no other call can replace it in between.
int prepareStatement(sqlite3 *db, const char *sql, sqlite3_stmt **statement, const char **tail,
                     std::string *message, int *code)
{
    sqlite3_mutex *mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    const int rc = sqlite3_prepare_v2(db, sql, -1, statement, tail);
    if (rc != SQLITE_OK) {
        *code = sqlite3_extended_errcode(db);
        *message = sqlite3_errmsg(db);
    }
    sqlite3_mutex_leave(mutex);
    return rc;
}

void bindValue(sqlite3_stmt *statement, int position, const CSQLite3Value &value)
{
    switch (value.kind()) {
    case CSQLite3Value::Int32:
        sqlite3_bind_int(statement, position, static_cast<int>(value.intValue()));
        break;
    case CSQLite3Value::Int64:
        sqlite3_bind_int64(statement, position, static_cast<sqlite3_int64>(value.intValue()));
        break;
    case CSQLite3Value::Text:
        sqlite3_bind_text(statement, position, value.text().data(), static_cast<int>(value.text().size()),
                          SQLITE_TRANSIENT);
        break;
    case CSQLite3Value::Null:
        sqlite3_bind_null(statement, position);
        break;
    }
}

bool isBlank(const char *text)
{
    if (!text)
        return true;
    for (; *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

struct LockRelease {
    ~LockRelease() { dbLock().unlock(); }
};

} // namespace

// ---- CSQlite3Error -------------------------------------------------------------

CSQlite3Error::CSQlite3Error(int code, const std::string &message) : m_code(code), m_message(message)
{
    QMessageLogger().debug("%s", m_message.c_str());
}

CSQlite3Error::CSQlite3Error(const CSQlite3Error &other)
    : std::exception(other), m_code(other.m_code), m_message(other.m_message)
{
}

CSQlite3Error::~CSQlite3Error() = default;

const char *CSQlite3Error::what() const noexcept
{
    return m_message.c_str();
}

// ---- Time parsers ----------------------------------------------------------------

int64_t parseDateTimeText(const char *text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text)
        std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

int64_t parseTimeText(const char *text)
{
    int hour = 0, minute = 0, second = 0;
    if (text)
        std::sscanf(text, "%02d:%02d:%02d", &hour, &minute, &second);
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    t.tm_year = 70;
    t.tm_mon = 0;
    t.tm_mday = 4;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// ---- CSQLite3Recordset -----------------------------------------------------------

CSQLite3Recordset::CSQLite3Recordset()
    : m_connection(nullptr), m_statement(nullptr), m_columnCount(0), m_eof(true)
{
}

CSQLite3Recordset::~CSQLite3Recordset()
{
    finalize();
}

bool CSQLite3Recordset::attach(sqlite3 *connection, sqlite3_stmt *statement)
{
    if (!connection || !statement)
        return false;
    finalize();
    m_connection = connection;
    m_statement = statement;
    m_columnCount = sqlite3_column_count(statement);
    step();
    return true;
}

int CSQLite3Recordset::finalize()
{
    if (!m_statement)
        return 0;
    const int rc = sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    m_columnCount = 0;
    m_eof = true;
    return rc;
}

bool CSQLite3Recordset::step()
{
    std::lock_guard<std::recursive_mutex> lock(dbLock());
    const int rc = sqlite3_step(m_statement);
    m_eof = rc != SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw connectionError(m_connection, rc);
    return !m_eof;
}

bool CSQLite3Recordset::nextRow()
{
    if (!m_statement)
        return false;
    return step();
}

bool CSQLite3Recordset::requery()
{
    if (!m_statement)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(dbLock());
        sqlite3_reset(m_statement);
    }
    return step();
}

int CSQLite3Recordset::fieldIndex(const std::string &name) const
{
    if (!m_statement || name.empty())
        return -1;
    for (int i = 0; i < m_columnCount; ++i) {
        const char *column = sqlite3_column_name(m_statement, i);
        if (column && name == column)
            return i;
    }
    return -1;
}

bool CSQLite3Recordset::fieldNames(std::vector<std::string> &names) const
{
    if (!m_statement)
        return false;
    names.resize(static_cast<size_t>(m_columnCount));
    for (int i = 0; i < m_columnCount; ++i) {
        const char *column = sqlite3_column_name(m_statement, i);
        names[static_cast<size_t>(i)] = column ? column : "";
    }
    return true;
}

void CSQLite3Recordset::checkIndex(int index) const
{
    if (index < 0 || index >= m_columnCount)
        throw std::out_of_range(kIndexOutOfRange);
}

int CSQLite3Recordset::indexOf(const std::string &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw std::invalid_argument(kInvalidFieldName);
    return index;
}

int CSQLite3Recordset::getIntField(int index) const
{
    checkIndex(index);
    return m_eof ? 0 : sqlite3_column_int(m_statement, index);
}

int64_t CSQLite3Recordset::getInt64Field(int index) const
{
    checkIndex(index);
    return m_eof ? 0 : static_cast<int64_t>(sqlite3_column_int64(m_statement, index));
}

double CSQLite3Recordset::getDoubleField(int index) const
{
    checkIndex(index);
    return m_eof ? 0.0 : sqlite3_column_double(m_statement, index);
}

std::string CSQLite3Recordset::getStringField(int index) const
{
    checkIndex(index);
    if (m_eof)
        return std::string();
    const unsigned char *text = sqlite3_column_text(m_statement, index);
    if (!text)
        return std::string();
    const int bytes = sqlite3_column_bytes(m_statement, index);
    return std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(bytes));
}

int64_t CSQLite3Recordset::getDateTimeField(int index) const
{
    const std::string text = getStringField(index);
    if (text.size() != 19)
        return 0;
    return parseDateTimeText(text.c_str());
}

int64_t CSQLite3Recordset::getTimeField(int index) const
{
    const std::string text = getStringField(index);
    return parseTimeText(text.c_str());
}

std::string CSQLite3Recordset::fieldName(int index) const
{
    checkIndex(index);
    const char *name = sqlite3_column_name(m_statement, index);
    return name ? name : "";
}

int CSQLite3Recordset::fieldDataType(int index) const
{
    checkIndex(index);
    return m_eof ? SQLITE_NULL : sqlite3_column_type(m_statement, index);
}

int CSQLite3Recordset::getIntField(const std::string &name) const { return getIntField(indexOf(name)); }
int64_t CSQLite3Recordset::getInt64Field(const std::string &name) const { return getInt64Field(indexOf(name)); }
double CSQLite3Recordset::getDoubleField(const std::string &name) const { return getDoubleField(indexOf(name)); }
std::string CSQLite3Recordset::getStringField(const std::string &name) const { return getStringField(indexOf(name)); }
int64_t CSQLite3Recordset::getDateTimeField(const std::string &name) const { return getDateTimeField(indexOf(name)); }
int64_t CSQLite3Recordset::getTimeField(const std::string &name) const { return getTimeField(indexOf(name)); }

// ---- CSQLite3DB ----------------------------------------------------------------

CSQLite3DB::CSQLite3DB() : m_connection(nullptr) {}

CSQLite3DB::~CSQLite3DB()
{
    close();
}

CSQLite3DB *CSQLite3DB::instance()
{
    static std::atomic<CSQLite3DB *> object{nullptr};
    static std::mutex creation;
    static std::unique_ptr<CSQLite3DB> holder;

    CSQLite3DB *db = object.load(std::memory_order_acquire);
    if (db)
        return db;
    std::lock_guard<std::mutex> lock(creation);
    db = object.load(std::memory_order_relaxed);
    if (db)
        return db;
    holder.reset(new CSQLite3DB());
    db = holder.get();
    try {
        db->open(qrm::programDir() + "Quayhold.db");
    } catch (const CSQlite3Error &) {
        // Already written to the debug output; the connection stays unusable.
    }
    object.store(db, std::memory_order_release);
    return db;
}

namespace {

// Reads the file's table list through a read-only connection, so that a file
// that is missing, no database, damaged or empty is found before anything
// could be written to it. Throws CSQlite3Error.
void checkDatabaseFile(const std::string &path)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> owner(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw connectionError(db, rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_stmt *statement = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", -1, &statement,
                            nullptr);
    if (rc != SQLITE_OK)
        throw connectionError(db, rc);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statementOwner(statement, sqlite3_finalize);
    rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        throw connectionError(db, rc);
    if (sqlite3_column_int(statement, 0) == 0)
        throw CSQlite3Error(SQLITE_NOTADB, kNoTables);
    statementOwner.reset();

    // The first page alone says little: every page of every table and index
    // is read once (the check that skips comparing indexes with their
    // tables), so that a file damaged further in is refused before anything
    // is written into it.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw connectionError(db, rc);
    statementOwner.reset(statement);
    rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW)
        throw connectionError(db, rc);
    const unsigned char *verdict = sqlite3_column_text(statement, 0);
    if (!verdict || std::strcmp(reinterpret_cast<const char *>(verdict), "ok") != 0) {
        // The first finding goes to the debug output; the error says what
        // SQLite says of a damaged file.
        QMessageLogger().debug("%s: %s", path.c_str(), verdict ? reinterpret_cast<const char *>(verdict) : "");
        throw CSQlite3Error(SQLITE_CORRUPT, sqlite3_errstr(SQLITE_CORRUPT));
    }
}

} // namespace

void CSQLite3DB::open(const std::string &path)
{
    close();
    m_path = path;
    m_openErrorCode = 0;
    m_openErrorMessage.clear();
    sqlite3 *db = nullptr;
    try {
        checkDatabaseFile(path);
        const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const CSQlite3Error error = connectionError(db, rc);
            sqlite3_close_v2(db);
            throw error;
        }
    } catch (const CSQlite3Error &e) {
        m_openErrorCode = e.errorCode();
        m_openErrorMessage = e.errorMessage();
        throw;
    }
    m_connection = db;
    sqlite3_extended_result_codes(db, 1);
    // Write-ahead logging: a commit appends to the log and syncs once, instead
    // of rewriting and syncing the database file several times. Work-list saves
    // commit after every finished file, so this keeps the bookkeeping off the
    // download's path. A committed change survives a crash of the program; a
    // power loss may drop the last commits, never corrupt the file. Where the
    // mode cannot be switched (a read-only folder) the default journal stays.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
}

int CSQLite3DB::close()
{
    if (!m_connection)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(dbLock());
    sqlite3_exec(m_connection, "commit", nullptr, nullptr, nullptr);
    const int rc = sqlite3_close_v2(m_connection);
    m_connection = nullptr;
    return rc;
}

void CSQLite3DB::runStatements(const char *sql, const CSQLite3Values &values)
{
    // Inside a transaction that SQLite has already ended (a failed statement
    // rolled it back), a statement would be committed on its own.
    if (t_transactionDepth > 0 && sqlite3_get_autocommit(m_connection))
        throw CSQlite3Error(SQLITE_ABORT, kEndedByDatabase);
    size_t used = 0;
    const char *next = sql ? sql : "";
    while (!isBlank(next)) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        std::string message;
        int code = SQLITE_ERROR;
        if (prepareStatement(m_connection, next, &statement, &tail, &message, &code) != SQLITE_OK)
            throw CSQlite3Error(code, message);
        next = tail;
        if (!statement)
            continue; // a comment
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(statement, sqlite3_finalize);
        const size_t wanted = static_cast<size_t>(sqlite3_bind_parameter_count(statement));
        if (used + wanted > values.size() || (isBlank(next) && used + wanted != values.size()))
            throw CSQlite3Error(SQLITE_RANGE, "wrong number of bound values for: " + std::string(sql));
        for (size_t i = 0; i < wanted; ++i)
            bindValue(statement, static_cast<int>(i + 1), values[used + i]);
        used += wanted;

        sqlite3_mutex *mutex = sqlite3_db_mutex(m_connection);
        sqlite3_mutex_enter(mutex);
        int rc;
        do {
            rc = sqlite3_step(statement);
        } while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            code = sqlite3_extended_errcode(m_connection);
            message = sqlite3_errmsg(m_connection);
            sqlite3_mutex_leave(mutex);
            throw CSQlite3Error(code != SQLITE_OK ? code : rc, message);
        }
        sqlite3_mutex_leave(mutex);
    }
    if (used != values.size())
        throw CSQlite3Error(SQLITE_RANGE, "wrong number of bound values for: " + std::string(sql ? sql : ""));
}

bool CSQLite3DB::execDML(const char *sql, const CSQLite3Values &values)
{
    if (!m_connection)
        return false;
    if (values.empty() && sql) {
        switch (transactionWord(sql)) {
        case TransactionWord::Begin:
            return beginTransaction();
        case TransactionWord::Commit:
            return commitTransaction();
        case TransactionWord::Rollback:
            return rollbackTransaction();
        case TransactionWord::None:
            break;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(dbLock());
    runStatements(sql, values);
    return true;
}

bool CSQLite3DB::query(const char *sql, const CSQLite3Values &values, CSQLite3Recordset &rows)
{
    if (!m_connection)
        return false;
    std::lock_guard<std::recursive_mutex> lock(dbLock());
    rows.finalize();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    std::string message;
    int code = SQLITE_ERROR;
    if (!sql)
        throw CSQlite3Error(SQLITE_MISUSE, "no statement");
    if (prepareStatement(m_connection, sql, &statement, &tail, &message, &code) != SQLITE_OK) {
        if (statement)
            sqlite3_finalize(statement);
        throw CSQlite3Error(code != SQLITE_OK ? code : SQLITE_ERROR, message);
    }
    if (!statement)
        return true; // only a comment: no rows
    if (static_cast<size_t>(sqlite3_bind_parameter_count(statement)) != values.size()) {
        sqlite3_finalize(statement);
        throw CSQlite3Error(SQLITE_RANGE, "wrong number of bound values for: " + std::string(sql));
    }
    for (size_t i = 0; i < values.size(); ++i)
        bindValue(statement, static_cast<int>(i + 1), values[i]);
    rows.attach(m_connection, statement);
    return true;
}

bool CSQLite3DB::beginTransaction()
{
    if (!m_connection)
        return false;
    dbLock().lock();
    if (t_transactionDepth > 0) {
        ++t_transactionDepth; // joins the thread's transaction; holds one more lock count
        return true;
    }
    try {
        runStatements("begin transaction;", CSQLite3Values());
    } catch (...) {
        dbLock().unlock();
        throw;
    }
    t_transactionDepth = 1;
    g_rollbackOnly = false;
    return true;
}

bool CSQLite3DB::endTransaction(bool commit)
{
    if (!m_connection)
        return false;
    const char *statement = commit ? "commit transaction;" : "rollback transaction;";
    if (t_transactionDepth == 0) {
        // No transaction of this thread: SQLite gives its own answer, after
        // any other thread's transaction has ended.
        std::lock_guard<std::recursive_mutex> lock(dbLock());
        runStatements(statement, CSQLite3Values());
        return true;
    }
    if (t_transactionDepth > 1) {
        --t_transactionDepth;
        if (!commit)
            g_rollbackOnly = true;
        dbLock().unlock();
        return true;
    }
    const bool partRolledBack = g_rollbackOnly;
    // SQLite may have ended the transaction itself after a failed statement.
    const bool endedByDatabase = sqlite3_get_autocommit(m_connection) != 0;
    t_transactionDepth = 0;
    g_rollbackOnly = false;
    LockRelease release;
    if (!commit || partRolledBack || endedByDatabase) {
        if (!endedByDatabase)
            runStatements("rollback transaction;", CSQLite3Values());
        if (commit)
            throw CSQlite3Error(SQLITE_ABORT, partRolledBack ? kPartRolledBack : kEndedByDatabase);
        return true;
    }
    try {
        runStatements(statement, CSQLite3Values());
    } catch (const CSQlite3Error &) {
        // A refused commit can leave the transaction open, with nobody to end it.
        if (!sqlite3_get_autocommit(m_connection))
            sqlite3_exec(m_connection, "rollback transaction;", nullptr, nullptr, nullptr);
        throw;
    }
    return true;
}

bool CSQLite3DB::commitTransaction()
{
    return endTransaction(true);
}

bool CSQLite3DB::rollbackTransaction()
{
    return endTransaction(false);
}

int CSQLite3DB::transactionDepth() const
{
    return t_transactionDepth;
}

bool CSQLite3DB::transactionDoomed() const
{
    // Only the thread holding the transaction (and so the lock) gets past the
    // depth check.
    return t_transactionDepth > 0 && (g_rollbackOnly || (m_connection && sqlite3_get_autocommit(m_connection)));
}
