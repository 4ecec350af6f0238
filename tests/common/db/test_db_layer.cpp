// The database layer against a scratch database in a temporary program folder.
#include "db/CSQLite3DB.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Makes a database file with one table through SQLite itself (the layer
// never creates a database).
bool makeDatabase(const std::string &path, const char *schema)
{
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths;
    // closing a null handle does nothing.
    sqlite3 *raw = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &raw) == SQLITE_OK &&
                    sqlite3_exec(raw, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

const char kScratchSchema[] = "CREATE TABLE Scratch_Table (Name TEXT, Value INTEGER, Stamp TEXT);";

// The program folder's "Quayhold.db", a scratch database of the tests.
const std::string &scratchPath()
{
    // Made before the process-wide connection, so freed after it at exit.
    static QTemporaryDir dir;
    // Runs once, on first use. The variable and the file both have to be in place before the
    // connection is first asked for.
    static const std::string path = [] {
        ::setenv("HARBROOK_APP_DIR", dir.path().toLocal8Bit().constData(), 1);
        const std::string file = dir.path().toStdString() + "/Quayhold.db";
        makeDatabase(file, kScratchSchema);
        return file;
    }();
    return path;
}

// The process-wide connection, opened on the scratch database.
CSQLite3DB *db()
{
    // Has to come before instance(): it points the program folder at the scratch directory and
    // makes the database that the connection opens.
    scratchPath();
    return CSQLite3DB::instance();
}

// A missing file gives an empty string, so comparing before and after works for a path that does
// not exist as well.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// All tests share one database and one connection, so each test that counts or reads rows of the
// table empties it first.
void clearScratch()
{
    db()->execDML("DELETE FROM Scratch_Table");
}

int countRows(const char *name = nullptr)
{
    CSQLite3Recordset rows;
    if (name)
        db()->query("SELECT COUNT(*) FROM Scratch_Table WHERE Name = ?", {name}, rows);
    else
        db()->query("SELECT COUNT(*) FROM Scratch_Table", rows);
    // COUNT(*) yields one row whatever the table holds, so -1 can only mean that the query gave no
    // row, and no real count equals it.
    return rows.eof() ? -1 : rows.getIntField(0);
}

// struct tm counts years from 1900 and months from 0: 2019-03-01 becomes tm_year 119 and tm_mon 2.
// A tm_isdst of -1 lets mktime work out whether daylight saving time applies on that day.
int64_t localMoment(int y, int mo, int d, int h, int mi, int s)
{
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

} // namespace

TEST(DbLayer, DateTimeTextsAreReadOnlyWhenNineteenBytesLong)
{
    clearScratch();
    struct Case {
        const char *text;
        int64_t expected;
    };
    // Only the first text has 19 bytes. The second has 14 and the third 20, and both read as 0, as
    // does the null value.
    const Case cases[] = {
        {"2019-03-01 08:05:09", localMoment(2019, 3, 1, 8, 5, 9)},
        {"2019-3-1 8:5:9", 0},
        {"2019-03-01 08:05:09x", 0},
        {nullptr, 0},
    };
    for (const Case &c : cases) {
        clearScratch();
        ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Stamp) VALUES (?)", {c.text}));
        CSQLite3Recordset rows;
        ASSERT_TRUE(db()->query("SELECT Stamp FROM Scratch_Table", rows));
        ASSERT_FALSE(rows.eof());
        EXPECT_EQ(rows.getDateTimeField(0), c.expected) << (c.text ? c.text : "NULL");
    }
    // The parser itself accepts numbers without leading zeros.
    EXPECT_EQ(parseDateTimeText("2019-3-1 8:5:9"), localMoment(2019, 3, 1, 8, 5, 9));
}

// Unlike the date and time field, a time of day is read with or without leading zeros, and a null
// value reads as midnight.
TEST(DbLayer, TimeOfDayTextsReadBackAsTheirTimeOfDay)
{
    struct Case {
        const char *text;
        int hour, minute, second;
    };
    const Case cases[] = {
        {"18:0:0", 18, 0, 0}, {"18:00:00", 18, 0, 0}, {"9:5:7", 9, 5, 7}, {nullptr, 0, 0, 0},
    };
    for (const Case &c : cases) {
        clearScratch();
        ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Stamp) VALUES (?)", {c.text}));
        CSQLite3Recordset rows;
        ASSERT_TRUE(db()->query("SELECT Stamp FROM Scratch_Table", rows));
        // The field comes back as a moment, so it is broken down in the local time zone and only
        // hour, minute and second are compared; the date it carries is left open.
        const time_t moment = static_cast<time_t>(rows.getTimeField("Stamp"));
        struct tm local;
        localtime_r(&moment, &local);
        EXPECT_EQ(local.tm_hour, c.hour) << (c.text ? c.text : "NULL");
        EXPECT_EQ(local.tm_min, c.minute);
        EXPECT_EQ(local.tm_sec, c.second);
    }
}

TEST(DbLayer, BadColumnIndexOrNameThrows)
{
    clearScratch();
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name, Value) VALUES (?, ?)", {"a", 5}));
    CSQLite3Recordset rows;
    ASSERT_TRUE(db()->query("SELECT Name, Value FROM Scratch_Table", rows));
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(rows.getIntField("Value"), 5);
    EXPECT_EQ(rows.getStringField(0), "a");

    // With two columns the valid indexes are 0 and 1, so these are the nearest ones outside on
    // either side.
    for (int index : {-1, 2}) {
        try {
            rows.getIntField(index);
            ADD_FAILURE() << "index " << index << " did not throw";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "CSQLite3Recordset, iIndex out of range");
        }
    }
    // "value" fails although "Value" exists: names are matched by case here, while SQL itself
    // ignores case in column names.
    for (const char *name : {"Missing", "value"}) {
        try {
            rows.getStringField(name);
            ADD_FAILURE() << "name " << name << " did not throw";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "Invalid filed name");
        }
    }
    // Looking up an unknown name gives -1; it is the getters that turn this into an exception.
    EXPECT_EQ(rows.fieldIndex(""), -1);

    // A recordset without a statement behaves as one at its end: no row, no next row, and each
    // index is out of range.
    CSQLite3Recordset fresh;
    EXPECT_FALSE(fresh.attach(nullptr, nullptr));
    EXPECT_TRUE(fresh.eof());
    EXPECT_FALSE(fresh.nextRow());
    EXPECT_THROW(fresh.getIntField(0), std::out_of_range);
}

// An exception is what sets a failed statement apart from a query that finds nothing. It can come
// from preparing, from the first step inside query(), or from a later nextRow(), and the recordset
// is at its end afterwards.
TEST(DbLayer, FailedPrepareOrStepIsAnErrorNotAnEmptyResult)
{
    // The query cannot be prepared.
    CSQLite3Recordset rows;
    try {
        db()->query("SELECT * FROM NoSuch_Table", rows);
        ADD_FAILURE() << "a query of a missing table gave rows";
    } catch (const CSQlite3Error &e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(rows.eof());
    EXPECT_THROW(db()->execDML("INSERT INTO NoSuch_Table (A) VALUES (?)", {1}), CSQlite3Error);

    // The first step fails, and a later one after a good row.
    const long long smallest = -9223372036854775807LL - 1;
    EXPECT_THROW(db()->query("SELECT abs(?)", {smallest}, rows), CSQlite3Error);
    // The row with 1 is good, so query() succeeds; the overflow arises only when the second row is
    // stepped to.
    ASSERT_TRUE(db()->query("SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT ?)", {smallest}, rows));
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(rows.getIntField(0), 1);
    try {
        rows.nextRow();
        ADD_FAILURE() << "a failed step ended the rows quietly";
    } catch (const CSQlite3Error &e) {
        EXPECT_NE(std::string(e.what()).find("integer overflow"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(rows.eof());
}

TEST(DbLayer, AnUnusableFileIsNeitherOpenedNorWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";

    // A real database with some pages, cut short.
    const std::string whole = folder + "whole.db";
    // 500 rows of 200 characters make about 100,000 bytes, which spreads the table over many
    // pages.
    ASSERT_TRUE(makeDatabase(whole, "CREATE TABLE T (A TEXT);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                    "WHERE i < 500) INSERT INTO T SELECT printf('%0200d', i) FROM n;"));
    const std::string wholeBytes = fileBytes(whole);
    // Makes sure there is enough file left to cut in half and a second page to damage.
    ASSERT_GT(wholeBytes.size(), 8192u);
    std::ofstream(folder + "truncated.db", std::ios::binary) << wholeBytes.substr(0, wholeBytes.size() / 2);
    // Whole, with the header of its second page (the table's root) written
    // over: the first page alone looks fine.
    std::string pageTwo = wholeBytes;
    // The SQLite header stores the page size in bytes 16 and 17, high byte first: 0x10 0x00 is 16
    // * 256 = 4096.
    const size_t pageSize = (static_cast<unsigned char>(wholeBytes[16]) << 8) | static_cast<unsigned char>(wholeBytes[17]);
    // Pages follow each other without gaps, so the second one begins at offset pageSize. The
    // replacement has the same length, which leaves the file size and the first page as they were.
    pageTwo.replace(pageSize, 64, std::string(64, '\xa5'));
    std::ofstream(folder + "page-two.db", std::ios::binary) << pageTwo;
    std::ofstream(folder + "text.db", std::ios::binary) << "DeviceName,Ip,Port\nnot a database\n";
    // SQLite itself takes a file of zero length for a new, empty database, so refusing it is up to
    // the layer, as its own message in the table below shows.
    std::ofstream(folder + "empty.db", std::ios::binary);

    struct Case { const char *file; const char *message; };
    const Case cases[] = {
        {"text.db", "file is not a database"},
        {"truncated.db", "database disk image is malformed"},
        {"page-two.db", "database disk image is malformed"},
        {"empty.db", "database holds no tables"},
        {"missing.db", "unable to open database file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        const bool existed = QFile::exists(QString::fromStdString(path));
        const std::string before = fileBytes(path);
        // A failed open throws and also leaves its result behind: the connection counts as closed,
        // while path, error code and message tell which file failed and why.
        EXPECT_THROW(db()->open(path), CSQlite3Error);
        EXPECT_FALSE(db()->isOpen());
        EXPECT_EQ(db()->path(), path);
        EXPECT_NE(db()->openErrorCode(), 0);
        EXPECT_NE(db()->openErrorMessage().find(c.message), std::string::npos) << db()->openErrorMessage();
        // Nothing runs on the file.
        EXPECT_FALSE(db()->execDML("CREATE TABLE Scratch_Table (Name TEXT)"));
        // With nothing open, calls return false and do not throw, unlike a statement that fails on
        // an open database.
        EXPECT_FALSE(db()->beginTransaction());
        CSQLite3Recordset rows;
        EXPECT_FALSE(db()->query("SELECT 1", rows));
        // A missing file must not be created by the attempt, and an existing one must keep each of
        // its bytes.
        EXPECT_EQ(QFile::exists(QString::fromStdString(path)), existed);
        EXPECT_EQ(fileBytes(path), before);
    }

    // The connection is shared by the whole process, so it goes back to the scratch database for
    // the tests that follow. A good open also clears the error left by the last failed one.
    db()->open(scratchPath());
    EXPECT_TRUE(db()->isOpen());
    EXPECT_EQ(db()->openErrorCode(), 0);
    EXPECT_TRUE(db()->openErrorMessage().empty());
    EXPECT_GE(countRows(), 0);
}

TEST(DbLayer, ValuesAreBoundAsTheyAre)
{
    clearScratch();
    const std::string latin1 = "caf\xE9";                       // not UTF-8: kept byte for byte
    // Pasted into the SQL text, this would end the statement and delete the rows. Bound as a value
    // it is plain text, which the count of 2 confirms.
    const std::string quoted = "x'); DELETE FROM Scratch_Table; --";
    // Larger than a 32-bit integer can hold (2147483647), so it is read back with getInt64Field.
    const long long big = 5000000000LL;
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name, Value) VALUES (?, ?)", {latin1, big}));
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name, Value) VALUES (?, ?)", {quoted, -1}));
    EXPECT_EQ(countRows(), 2);

    CSQLite3Recordset rows;
    ASSERT_TRUE(db()->query("SELECT Name, Value FROM Scratch_Table ORDER BY rowid", rows));
    // query() already stands on the first row; nextRow() is needed only for the second, and
    // returns false once the rows run out.
    EXPECT_EQ(rows.getStringField(0), latin1);
    EXPECT_EQ(rows.getInt64Field(1), big);
    ASSERT_TRUE(rows.nextRow());
    EXPECT_EQ(rows.getStringField(0), quoted);
    EXPECT_EQ(rows.getIntField(1), -1);
    EXPECT_FALSE(rows.nextRow());
    EXPECT_TRUE(rows.eof());

    // Values must match the parameters in number.
    EXPECT_THROW(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"a", "b"}), CSQlite3Error);
    EXPECT_THROW(db()->execDML("INSERT INTO Scratch_Table (Name, Value) VALUES (?, ?)", {"a"}), CSQlite3Error);
    EXPECT_EQ(countRows(), 2);
}

TEST(DbLayer, FailedStepInsideATransactionRollsNothingBack)
{
    clearScratch();
    // A transaction begun or ended through statement text counts just like one from
    // beginTransaction(), so the depth goes to 1 here and back to 0 at the commit.
    ASSERT_TRUE(db()->execDML("begin transaction;"));
    EXPECT_EQ(db()->transactionDepth(), 1);
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"kept"}));
    // The statement cannot be prepared, which leaves the open transaction alone; whether to commit
    // the earlier row is still the caller's choice.
    EXPECT_THROW(db()->execDML("INSERT INTO NoSuch_Table (A) VALUES (1)"), CSQlite3Error);
    ASSERT_TRUE(db()->execDML("commit transaction;"));
    EXPECT_EQ(db()->transactionDepth(), 0);
    EXPECT_EQ(countRows("kept"), 1);

    // A commit without a transaction fails as SQLite reports it.
    EXPECT_THROW(db()->commitTransaction(), CSQlite3Error);
}

// SQLite has no nested BEGIN, so the layer counts depth: only the outermost commit or rollback
// reaches the database.
TEST(DbLayer, NestedTransactionsJoinTheOuterOne)
{
    clearScratch();
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"inner"}));
    ASSERT_TRUE(db()->commitTransaction()); // joins: nothing is committed yet
    EXPECT_EQ(db()->transactionDepth(), 1);
    // Takes back the inner row as well, although the inner transaction was committed.
    ASSERT_TRUE(db()->rollbackTransaction());
    EXPECT_EQ(countRows("inner"), 0);

    // An inner rollback turns the outer commit into a rollback.
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"outer"}));
    ASSERT_TRUE(db()->beginTransaction());
    // The inner rollback cannot undo its part alone, so it marks the whole transaction as doomed.
    // The outer commit then throws, rolls back and clears the mark, and the depth returns to 0.
    ASSERT_TRUE(db()->rollbackTransaction());
    EXPECT_TRUE(db()->transactionDoomed());
    EXPECT_THROW(db()->commitTransaction(), CSQlite3Error);
    EXPECT_EQ(db()->transactionDepth(), 0);
    EXPECT_FALSE(db()->transactionDoomed());
    EXPECT_EQ(countRows("outer"), 0);
}

TEST(DbLayer, ATransactionTheDatabaseEndsOrRefusesLeavesNothingBehind)
{
    clearScratch();
    // A failed statement after which SQLite rolls the whole transaction back.
    ASSERT_TRUE(db()->execDML("CREATE TEMP TRIGGER end_all BEFORE INSERT ON Scratch_Table "
                              "WHEN NEW.Name = 'fatal' BEGIN SELECT RAISE(ROLLBACK, 'ended'); END"));
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"first"}));
    EXPECT_THROW(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"fatal"}), CSQlite3Error);
    EXPECT_TRUE(db()->transactionDoomed());
    // Later statements of the thread would be committed one by one: refused.
    EXPECT_THROW(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"after"}), CSQlite3Error);
    // The inner commit merely lowers the depth and succeeds. The outer one has to report that
    // nothing was stored, and it resets the state for the next transaction.
    ASSERT_TRUE(db()->commitTransaction());
    EXPECT_THROW(db()->commitTransaction(), CSQlite3Error);
    EXPECT_EQ(db()->transactionDepth(), 0);
    // "first" was inserted before the failure and is gone too, because the whole transaction was
    // rolled back.
    EXPECT_EQ(countRows(), 0);
    // A temporary trigger lives as long as the connection, which later tests share, so it is
    // dropped by hand.
    ASSERT_TRUE(db()->execDML("DROP TRIGGER end_all"));

    // A commit SQLite refuses (a deferred foreign key) leaves no transaction
    // open without an owner.
    ASSERT_TRUE(db()->execDML("CREATE TEMP TABLE Parent_Table (Id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(db()->execDML("CREATE TEMP TABLE Child_Table (ParentId INTEGER REFERENCES "
                              "Parent_Table (Id) DEFERRABLE INITIALLY DEFERRED)"));
    // SQLite ignores this setting inside a transaction, so it is switched on before the begin and
    // off after the end.
    ASSERT_TRUE(db()->execDML("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"orphan's"}));
    // There is no parent with Id 5. The insert still succeeds because a deferred key is checked
    // only at the commit, which is what makes the commit fail.
    ASSERT_TRUE(db()->execDML("INSERT INTO Child_Table (ParentId) VALUES (5)"));
    // After such a refusal SQLite keeps the transaction open, so the layer has to roll it back
    // itself before the depth may read 0.
    EXPECT_THROW(db()->commitTransaction(), CSQlite3Error);
    EXPECT_EQ(db()->transactionDepth(), 0);
    ASSERT_TRUE(db()->execDML("PRAGMA foreign_keys = OFF"));
    // Beginning again is the proof: SQLite refuses a BEGIN while a transaction is still open.
    ASSERT_TRUE(db()->beginTransaction()) << "a transaction stayed open";
    ASSERT_TRUE(db()->commitTransaction());
    EXPECT_EQ(countRows(), 0);
    ASSERT_TRUE(db()->execDML("DROP TABLE Child_Table"));
    ASSERT_TRUE(db()->execDML("DROP TABLE Parent_Table"));
}

// Two threads share the one connection. The flags fix the order: the transaction is open and holds
// a row before the other thread tries its insert, and that insert may finish only after the
// rollback.
TEST(DbLayer, ATransactionHoldsOffOtherThreadsStatements)
{
    clearScratch();
    std::atomic<bool> begun{false};
    std::atomic<bool> otherTrying{false};
    std::atomic<bool> otherDone{false};

    std::thread other([&] {
        while (!begun.load())
            std::this_thread::yield();
        // Set before the insert and not after it, since the insert is expected to wait until the
        // transaction is over.
        otherTrying.store(true);
        db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"other"});
        otherDone.store(true);
    });

    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"mine"}));
    begun.store(true);
    while (!otherTrying.load())
        std::this_thread::yield();
    // Gives the other thread time to get through if nothing held it back. A slow machine cannot
    // make a correct run fail here, as the insert stays blocked however long this takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherDone.load()) << "another thread's statement ran inside the transaction";
    // The thread that owns the transaction can go on using the connection, and sees its own row
    // only.
    EXPECT_EQ(countRows(), 1);
    // Has to come before the join: the other thread waits for this transaction to end, so joining
    // first would leave both threads waiting for ever.
    ASSERT_TRUE(db()->rollbackTransaction());
    other.join();

    // The rollback took only this thread's row; the other thread's insert ran
    // after it, outside the transaction.
    EXPECT_EQ(countRows("mine"), 0);
    EXPECT_EQ(countRows("other"), 1);
}
