// The database layer against a scratch database in a temporary program folder.
#include "db/CSQLite3DB.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace {

// The process-wide connection, opened on "Quayhold.db" of a temporary program
// folder; the scratch tables are made by the tests themselves.
CSQLite3DB *db()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        ::setenv("HARBROOK_APP_DIR", d->path().toLocal8Bit().constData(), 1);
        return d;
    }();
    (void)dir;
    CSQLite3DB *connection = CSQLite3DB::instance();
    static bool made = [connection] {
        connection->execDML("CREATE TABLE Scratch_Table (Name TEXT, Value INTEGER, Stamp TEXT)");
        return true;
    }();
    (void)made;
    return connection;
}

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
    return rows.eof() ? -1 : rows.getIntField(0);
}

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

    for (int index : {-1, 2}) {
        try {
            rows.getIntField(index);
            ADD_FAILURE() << "index " << index << " did not throw";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "CSQLite3Recordset, iIndex out of range");
        }
    }
    for (const char *name : {"Missing", "value"}) {
        try {
            rows.getStringField(name);
            ADD_FAILURE() << "name " << name << " did not throw";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "Invalid filed name");
        }
    }
    EXPECT_EQ(rows.fieldIndex(""), -1);

    CSQLite3Recordset fresh;
    EXPECT_FALSE(fresh.attach(nullptr, nullptr));
    EXPECT_TRUE(fresh.eof());
    EXPECT_FALSE(fresh.nextRow());
    EXPECT_THROW(fresh.getIntField(0), std::out_of_range);
}

TEST(DbLayer, MissingTableGivesNoRowsAndAFailingInsert)
{
    CSQLite3Recordset rows;
    EXPECT_TRUE(db()->query("SELECT * FROM NoSuch_Table", rows));
    EXPECT_TRUE(rows.eof());
    EXPECT_FALSE(rows.nextRow());
    try {
        db()->execDML("INSERT INTO NoSuch_Table (A) VALUES (?)", {1});
        ADD_FAILURE() << "insert into a missing table succeeded";
    } catch (const CSQlite3Error &e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
        EXPECT_EQ(e.errorCode() & 0xFF, SQLITE_ERROR);
    }
}

TEST(DbLayer, ValuesAreBoundAsTheyAre)
{
    clearScratch();
    const std::string latin1 = "caf\xE9";                       // not UTF-8: kept byte for byte
    const std::string quoted = "x'); DELETE FROM Scratch_Table; --";
    const long long big = 5000000000LL;
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name, Value) VALUES (?, ?)", {latin1, big}));
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name, Value) VALUES (?, ?)", {quoted, -1}));
    EXPECT_EQ(countRows(), 2);

    CSQLite3Recordset rows;
    ASSERT_TRUE(db()->query("SELECT Name, Value FROM Scratch_Table ORDER BY rowid", rows));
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
    ASSERT_TRUE(db()->execDML("begin transaction;"));
    EXPECT_EQ(db()->transactionDepth(), 1);
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"kept"}));
    EXPECT_THROW(db()->execDML("INSERT INTO NoSuch_Table (A) VALUES (1)"), CSQlite3Error);
    ASSERT_TRUE(db()->execDML("commit transaction;"));
    EXPECT_EQ(db()->transactionDepth(), 0);
    EXPECT_EQ(countRows("kept"), 1);

    // A commit without a transaction fails as SQLite reports it.
    EXPECT_THROW(db()->commitTransaction(), CSQlite3Error);
}

TEST(DbLayer, NestedTransactionsJoinTheOuterOne)
{
    clearScratch();
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"inner"}));
    ASSERT_TRUE(db()->commitTransaction()); // joins: nothing is committed yet
    EXPECT_EQ(db()->transactionDepth(), 1);
    ASSERT_TRUE(db()->rollbackTransaction());
    EXPECT_EQ(countRows("inner"), 0);

    // An inner rollback turns the outer commit into a rollback.
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"outer"}));
    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->rollbackTransaction());
    EXPECT_THROW(db()->commitTransaction(), CSQlite3Error);
    EXPECT_EQ(db()->transactionDepth(), 0);
    EXPECT_EQ(countRows("outer"), 0);
}

TEST(DbLayer, ATransactionHoldsOffOtherThreadsStatements)
{
    clearScratch();
    std::atomic<bool> begun{false};
    std::atomic<bool> otherTrying{false};
    std::atomic<bool> otherDone{false};

    std::thread other([&] {
        while (!begun.load())
            std::this_thread::yield();
        otherTrying.store(true);
        db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"other"});
        otherDone.store(true);
    });

    ASSERT_TRUE(db()->beginTransaction());
    ASSERT_TRUE(db()->execDML("INSERT INTO Scratch_Table (Name) VALUES (?)", {"mine"}));
    begun.store(true);
    while (!otherTrying.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherDone.load()) << "another thread's statement ran inside the transaction";
    EXPECT_EQ(countRows(), 1);
    ASSERT_TRUE(db()->rollbackTransaction());
    other.join();

    // The rollback took only this thread's row; the other thread's insert ran
    // after it, outside the transaction.
    EXPECT_EQ(countRows("mine"), 0);
    EXPECT_EQ(countRows("other"), 1);
}
