// The database the build lays into the program folder.
#include "db/CSQLite3DB.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The path is fixed at compile time by a macro. The tests only read this file or copy it, so what
// they check stays what the build produced.
const std::string kShipped = std::string(HARBROOK_SHIPPED_DB);

// Table -> columns in order, each "Name Type".
const std::map<std::string, std::vector<std::string>> kTables = {
    {"Device_Table",
     {"DeviceID INTEGER", "IsUsed INTEGER", "DeviceIP TEXT", "DeviceName TEXT", "Username TEXT",
      "Password TEXT", "Port INTEGER", "ConnectMode INTEGER", "Domain TEXT", "FlowCtrlValue INTEGER",
      "StartIP INTEGER", "ServerAddr TEXT", "DeviceAddr TEXT", "ServerPort INTEGER", "OsdUpdateTime TEXT"}},
    {"Camera_Table",
     {"DeviceID INTEGER", "CameraIndex INTEGER", "IsAddToGroup INTEGER", "GroupID INTEGER",
      "IsAddToManual INTEGER", "IsIP INTEGER", "OsdChannelName TEXT"}},
    {"Group_Table",
     {"GroupID INTEGER", "IsUsed INTEGER", "GroupName TEXT", "FilePath TEXT", "OrderIndex INTEGER",
      "State INTEGER", "StreamType INTEGER"}},
    {"ScheduleWeekday_Table",
     {"GroupID INTEGER", "IsEanbel INTEGER", "Weekday INTEGER", "TaskStartTime TEXT", "Duration INTEGER",
      "FileDate INTEGER", "FileStartTime TEXT", "FileEndTime TEXT", "FileType INTEGER", "StreamType INTEGER"}},
    {"ScheduleManul_Table",
     {"ManualPlanId INTEGER", "GroupName TEXT", "FileStartTime TEXT", "FileEndTime TEXT", "FileType INTEGER",
      "StreamType INTEGER", "IsChange INTEGER", "FilePath TEXT", "OrderIndex INTEGER", "State INTEGER"}},
    {"FileInfo_Table",
     {"FileStartTime TEXT", "FileStopTime TEXT", "FileType INTEGER", "DownloadState INTEGER",
      "FileSize INTEGER", "GroupID INTEGER", "CameraIndex INTEGER", "IsPast INTEGER", "BackupType INTEGER"}},
    {"TaskInfo_Table",
     {"TaskTime TEXT", "GroupID INTEGER", "CameraIndex INTEGER", "DownloadState INTEGER",
      "TotalChannelSize INTEGER", "IsPast INTEGER", "BackupType INTEGER"}},
    {"SystemConfig_Table",
     {"IsAutoRun INTEGER", "OSUsername TEXT", "OSPassword TEXT", "BackupMode INTEGER", "DiskMode INTEGER",
      "Disk TEXT", "IsEnableEmail INTEGER", "ReconnetNum INTEGER", "BackupParallelNumber INTEGER",
      "EmailWhenStartBackup INTEGER", "EmailWhenFinishBackup INTEGER", "EmailWhenBackupException INTEGER",
      "EmailWhenDiscardPastRecord INTEGER", "AutoChangeToPlanBackup INTEGER"}},
    {"Mail_Table",
     {"SMTPAddr TEXT", "MailFrom TEXT", "MailTo TEXT", "MailCc TEXT", "MailName TEXT", "MailPassword TEXT",
      "Body TEXT", "Subject TEXT", "SMTPPort INTEGER", "EncryptionType INTEGER"}},
    {"Log_Table", {"LogTime TEXT", "LogType INTEGER", "LogSubType INTEGER", "LogContents TEXT"}},
};

// Opens its own handle through the plain SQLite API instead of CSQLite3DB, so the checks do not
// depend on the class under test. The read-only flag also keeps SQLite from creating an empty file
// when the path does not exist.
struct ReadOnlyDb {
    sqlite3 *db = nullptr;
    ReadOnlyDb() { sqlite3_open_v2(kShipped.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    // Closing a null handle is a harmless no-op in SQLite, and a handle from a failed open has to
    // be closed as well.
    ~ReadOnlyDb() { sqlite3_close(db); }

    std::vector<std::string> strings(const std::string &sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt *st = nullptr;
        // SQLite sets the statement to null when preparing fails, so the early return leaves
        // nothing to finalize.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The text belongs to SQLite and is valid only until the next step or finalize, so
                // it is copied into the row at once. SQL NULL arrives as a null pointer and
                // becomes an empty string.
                const unsigned char *t = sqlite3_column_text(st, i);
                row += (i ? " " : "") + std::string(t ? reinterpret_cast<const char *>(t) : "");
            }
            out.push_back(row);
        }
        // An unfinalized statement would make sqlite3_close in the destructor refuse with
        // SQLITE_BUSY and leave the handle open.
        sqlite3_finalize(st);
        return out;
    }
};

} // namespace

TEST(ShippedDatabase, HasExactlyTheTenEmptyTablesWithColumnsInOrder)
{
    ASSERT_TRUE(QFile::exists(QString::fromStdString(kShipped))) << kShipped;
    ReadOnlyDb shipped;
    ASSERT_NE(shipped.db, nullptr);

    std::vector<std::string> expectedNames;
    // The map iterates its keys in byte order, the same order SQLite's default collation gives
    // ORDER BY name, so the two lists can be compared directly.
    for (const auto &table : kTables)
        expectedNames.push_back(table.first);
    EXPECT_EQ(shipped.strings("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), expectedNames);

    for (const auto &table : kTables) {
        // cid is the column's position in the table. Sorting by it makes a swapped pair of columns
        // fail even when the names and types are right.
        EXPECT_EQ(shipped.strings("SELECT name, type FROM pragma_table_info('" + table.first + "') ORDER BY cid"),
                  table.second)
            << table.first;
        EXPECT_EQ(shipped.strings("SELECT COUNT(*) FROM " + table.first), std::vector<std::string>{"0"})
            << table.first;
        // Plain rowid tables: a rowid exists.
        EXPECT_EQ(shipped.strings("SELECT COUNT(rowid) FROM " + table.first), std::vector<std::string>{"0"})
            << table.first;
    }
}

TEST(ShippedDatabase, ACopyInTheProgramFolderServesTheConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(kShipped), dir.filePath("Quayhold.db")));
    ::setenv("HARBROOK_APP_DIR", dir.path().toLocal8Bit().constData(), 1);

    CSQLite3DB *db = CSQLite3DB::instance();
    ASSERT_TRUE(db->isOpen());
    ASSERT_TRUE(db->execDML(
        "INSERT INTO Log_Table (LogTime, LogType, LogSubType, LogContents) VALUES (?, ?, ?, ?)",
        {"2019-03-01 08:05:09", 1, 3, "Open Software"}));
    CSQLite3Recordset rows;
    // SELECT * returns the columns in table order, so the fields below are read by position: 0 is
    // LogTime and 3 is LogContents.
    ASSERT_TRUE(db->query("SELECT * FROM Log_Table", rows));
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(rows.getStringField(0), "2019-03-01 08:05:09");
    EXPECT_EQ(rows.getIntField(1), 1);
    EXPECT_EQ(rows.getIntField(2), 3);
    EXPECT_EQ(rows.getStringField(3), "Open Software");
    rows.finalize();

    // A second handle on the original file proves that the insert above went into the copy.
    ReadOnlyDb shipped;
    EXPECT_EQ(shipped.strings("SELECT COUNT(*) FROM Log_Table"), std::vector<std::string>{"0"})
        << "the test wrote into the shipped database";
}
