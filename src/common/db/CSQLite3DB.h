#pragma once
// The database layer: one process-wide SQLite connection to "Quayhold.db" in
// the program folder, a forward-only row reader and the error type.
//
// - Statements take their values as bound parameters only (CSQLite3Values).
// - The connection is opened serialized (SQLITE_OPEN_FULLMUTEX) and shared by
//   every thread.
// - Transactions belong to the thread that began them. beginTransaction takes
//   a process-wide recursive lock that commitTransaction or
//   rollbackTransaction releases; meanwhile the statements of other threads
//   wait (every statement and every row step takes the same lock). A begin
//   inside a transaction of the same thread joins it: only the outermost
//   commit or rollback ends it. "begin transaction;", "commit transaction;"
//   and "rollback transaction;" given to execDML take the same road.
// - Nothing rolls back on its own: a failed statement inside a transaction
//   leaves the statements before it in place, and the commit keeps them.
// - A rollback inside a joined transaction dooms the whole transaction: the
//   outermost commit then rolls everything back and fails (throws). When
//   SQLite itself ends a transaction after a failed statement (a trigger's
//   RAISE(ROLLBACK), a full disk), the transaction is doomed the same way and
//   the thread's further statements fail until its outermost commit or
//   rollback, so none of them is committed on its own.
// - The program never creates the database or its tables. Opening checks the
//   file before anything is written: a missing file, one that is not a
//   database, one without tables, and one damaged anywhere (every page is
//   read once, PRAGMA quick_check) leave the layer without a connection
//   (isOpen() false, openErrorMessage() says why), so every statement fails
//   and the file stays untouched.
// - A statement that cannot be prepared and a row step that fails are errors
//   (CSQlite3Error), never an empty result.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

// SQLite failure: the (extended) result code and SQLite's message. The
// constructor writes the message to the debug output.
class CSQlite3Error : public std::exception {
public:
    CSQlite3Error(int code, const std::string &message);
    CSQlite3Error(const CSQlite3Error &other);
    CSQlite3Error &operator=(const CSQlite3Error &other) = default;
    ~CSQlite3Error() override;

    const char *what() const noexcept override;
    int errorCode() const { return m_code; }
    const std::string &errorMessage() const { return m_message; }

private:
    int m_code;
    std::string m_message;
};

// One value bound to a statement parameter: a 32-bit integer, a 64-bit
// integer, a text (bound as its bytes, unchanged) or NULL.
class CSQLite3Value {
public:
    enum Kind { Int32, Int64, Text, Null };

    CSQLite3Value(int v) : m_kind(Int32), m_int(v) {}
    CSQLite3Value(unsigned int v) : m_kind(Int64), m_int(v) {}
    CSQLite3Value(long v) : m_kind(Int64), m_int(v) {}
    CSQLite3Value(long long v) : m_kind(Int64), m_int(v) {}
    CSQLite3Value(unsigned long v) : m_kind(Int64), m_int(static_cast<int64_t>(v)) {}
    CSQLite3Value(unsigned long long v) : m_kind(Int64), m_int(static_cast<int64_t>(v)) {}
    CSQLite3Value(const char *text) : m_kind(text ? Text : Null), m_int(0), m_text(text ? text : "") {}
    CSQLite3Value(const std::string &text) : m_kind(Text), m_int(0), m_text(text) {}
    CSQLite3Value(const QByteArray &text) : m_kind(Text), m_int(0), m_text(text.constData(), text.size()) {}
    CSQLite3Value(std::nullptr_t) : m_kind(Null), m_int(0) {}

    Kind kind() const { return m_kind; }
    int64_t intValue() const { return m_int; }
    const std::string &text() const { return m_text; }

private:
    Kind m_kind;
    int64_t m_int;
    std::string m_text;
};

using CSQLite3Values = std::vector<CSQLite3Value>;

// Rows of one prepared statement. Local to the function (and thread) that
// runs the query; finalizes its statement when finalized, when it attaches
// another one and when it goes out of scope.
class CSQLite3Recordset {
public:
    CSQLite3Recordset();
    ~CSQLite3Recordset();
    CSQLite3Recordset(const CSQLite3Recordset &) = delete;
    CSQLite3Recordset &operator=(const CSQLite3Recordset &) = delete;

    // Takes the statement and steps to its first row. False, and no change,
    // when either handle is null.
    bool attach(sqlite3 *connection, sqlite3_stmt *statement);
    int finalize();

    // Stepping (attach, nextRow, requery) throws CSQlite3Error when SQLite
    // reports a failure; the recordset is then at its end.
    bool eof() const { return m_eof; }
    bool nextRow();
    bool requery();

    int numFields() const { return m_columnCount; }
    int fieldIndex(const std::string &name) const;
    bool fieldNames(std::vector<std::string> &names) const;

    // Getters by 0-based column index: std::out_of_range
    // ("CSQLite3Recordset, iIndex out of range") for an index outside
    // 0..numFields()-1. Without a current row they give 0 or "".
    int getIntField(int index) const;
    int64_t getInt64Field(int index) const;
    double getDoubleField(int index) const;
    std::string getStringField(int index) const;
    int64_t getDateTimeField(int index) const; // 0 unless the text is 19 bytes
    int64_t getTimeField(int index) const;
    std::string fieldName(int index) const;
    int fieldDataType(int index) const;

    // The same by column name (exact, case-sensitive): std::invalid_argument
    // ("Invalid filed name") for a name no column has.
    int getIntField(const std::string &name) const;
    int64_t getInt64Field(const std::string &name) const;
    double getDoubleField(const std::string &name) const;
    std::string getStringField(const std::string &name) const;
    int64_t getDateTimeField(const std::string &name) const;
    int64_t getTimeField(const std::string &name) const;

private:
    void checkIndex(int index) const;
    int indexOf(const std::string &name) const;
    bool step();

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement;
    int m_columnCount;
    bool m_eof;
};

class CSQLite3DB {
public:
    // The one connection, opened on the first call from the program folder's
    // "Quayhold.db". A failed open is not retried (its message has gone to the
    // debug output and stays in openErrorMessage()); the object is returned
    // all the same, without a connection.
    static CSQLite3DB *instance();

    ~CSQLite3DB();

    // Opens an existing database file (read-write, serialized; never created).
    // The file is first read through a read-only connection: it must be a
    // readable SQLite database holding at least one table. An open connection
    // is committed and closed first. Throws CSQlite3Error when the file is
    // missing, cannot be opened, is not a database, is damaged or holds no
    // table; the layer is then left without a connection.
    void open(const std::string &path);
    int close();
    // True while a connection is held; false after a failed open.
    bool isOpen() const { return m_connection != nullptr; }
    // The path of the last open (empty before the first one).
    const std::string &path() const { return m_path; }
    // Why the last open failed: SQLite's (extended) result code and message;
    // 0 and an empty text when it succeeded or none was tried. The message
    // names the fault (for example "unable to open database file", "file is
    // not a database", "database disk image is malformed",
    // "database holds no tables").
    int openErrorCode() const { return m_openErrorCode; }
    const std::string &openErrorMessage() const { return m_openErrorMessage; }

    // Runs a statement that returns no rows, with its values bound in order
    // (the values must match the statement's parameters in number). False
    // when no connection is open; true on success; throws CSQlite3Error.
    bool execDML(const char *sql, const CSQLite3Values &values = CSQLite3Values());

    // Prepares the statement, binds its values and attaches it to the
    // recordset (which steps to the first row). False when no connection is
    // open. Throws CSQlite3Error when SQLite cannot prepare the statement,
    // when the first step fails and when the values do not fit the statement.
    bool query(const char *sql, const CSQLite3Values &values, CSQLite3Recordset &rows);
    bool query(const char *sql, CSQLite3Recordset &rows) { return query(sql, CSQLite3Values(), rows); }

    // Transactions of the calling thread (see the top of this file). False
    // when no connection is open; throw CSQlite3Error when SQLite refuses.
    // beginTransaction holds the lock only when it returns true; a commit or
    // rollback by a thread without a transaction fails as SQLite does
    // ("no transaction is active") without touching another thread's one.
    // An inner rollback (or a transaction SQLite ended itself) makes the
    // outermost commit roll back instead and throw. A commit that SQLite
    // refuses rolls the transaction back before it throws, so no transaction
    // stays open without an owner.
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

    // Nesting depth of the calling thread's transaction (0 when none).
    int transactionDepth() const;
    // True while the calling thread's transaction is doomed: a part of it was
    // rolled back, so its outermost commit will fail.
    bool transactionDoomed() const;

private:
    CSQLite3DB();
    CSQLite3DB(const CSQLite3DB &) = delete;
    CSQLite3DB &operator=(const CSQLite3DB &) = delete;

    void runStatements(const char *sql, const CSQLite3Values &values);
    bool endTransaction(bool commit);

    sqlite3 *m_connection;
    std::string m_path;
    int m_openErrorCode = 0;
    std::string m_openErrorMessage;
};

// "%d-%d-%d %d:%d:%d" read as a local time; seconds since 1970 (-1 when the
// runtime cannot represent it). Numbers with or without leading zeros.
int64_t parseDateTimeText(const char *text);

// "%d:%d:%d" as that time of day on 4 January 1970, local time; missing
// fields read as 0.
int64_t parseTimeText(const char *text);
