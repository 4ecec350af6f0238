// Operation log: the Log_Table statements, writeLog with its row cap, the
// search and the XML export threads, against a copy of the shipped database.
#include "log/LogTable.h"
#include "log/LogThreads.h"
#include "log/OperationLog.h"

#include "cipher/KeyFileConfig.h"
#include "db/CSQLite3DB.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Points at the directory object local to main(), which sets it before the tests run. Tests borrow
// it for paths and must not delete it.
QTemporaryDir *g_programDir = nullptr;

// Turns an exception from the database layer into false, so a failed statement shows up as a
// failed assertion at the calling line rather than as an escaped exception.
bool sql(const char *text, const CSQLite3Values &values = CSQLite3Values())
{
    try {
        return CSQLite3DB::instance()->execDML(text, values);
    } catch (const std::exception &) {
        return false;
    }
}

// Builds the moment in the machine's local time zone, so expectations written as clock text, such
// as 08:00:00, do not depend on where the tests run.
int64_t localMoment(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

// Reads the raw column instead of going through the search functions, so a test can check exactly
// what was stored. Ordering by rowid gives insertion order even when several rows share one
// second.
std::vector<std::string> storedContents()
{
    std::vector<std::string> out;
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query("SELECT LogContents FROM Log_Table ORDER BY rowid", rows);
    for (; !rows.eof(); rows.nextRow())
        out.push_back(rows.getStringField(0));
    return out;
}

// Builds a row with a chosen time, which writeLog does not accept. snprintf bounds the copy by the
// size of LogContents and terminates it.
LOG_INFO entry(int64_t time, int type, int subType, const char *text)
{
    LOG_INFO info;
    info.LogTime = time;
    info.LogType = type;
    info.LogSubType = subType;
    std::snprintf(info.LogContents, sizeof info.LogContents, "%s", text);
    return info;
}

// The tests share one open database, so the table is emptied before each of them. That is what
// lets them compare absolute row counts.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sql("DELETE FROM Log_Table;")); }
};

TEST_F(LogTest, MinusOneTypeOrSubTypeWritesNothing)
{
    EXPECT_EQ(writeLog(-1, 3, QStringLiteral("a")), -1);
    EXPECT_EQ(writeLog(1, -1, QStringLiteral("b")), -1);
    EXPECT_EQ(countLogRows(), 0);

    EXPECT_EQ(writeLog(1, 1, QStringLiteral("Open Software")), 1);
    ASSERT_EQ(countLogRows(), 1);
    std::vector<LOG_INFO> rows;
    // writeLog stamps the row itself, so the test can't know the exact second. It searches ten
    // minutes either side of now instead.
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(searchLog(rows, 0, now - 600, now + 600));
    ASSERT_EQ(rows.size(), 1u);
    // Rows come back with Id -1, so Id can't be used to tell one found row from another.
    EXPECT_EQ(rows[0].Id, -1);
    EXPECT_EQ(rows[0].LogType, 1);
    EXPECT_EQ(rows[0].LogSubType, 1);
    EXPECT_STREQ(rows[0].LogContents, "Open Software");
}

TEST_F(LogTest, LongTextsAreCutTo199BytesOnACharacterBoundary)
{
    // 300 single-byte characters overrun the limit with no boundary problem, so exactly 199 of
    // them remain.
    const QString ascii(300, QLatin1Char('x'));
    // 198 ASCII bytes, then a two-byte character across the 199-byte edge.
    const QString edge = QString(198, QLatin1Char('y')) + QString::fromUtf8("\xc3\xa9") + "zz";
    const QString quoted = QStringLiteral("it's a 'quoted' text");
    writeLog(2, 10, ascii);
    writeLog(2, 10, edge);
    writeLog(1, 5, quoted);

    // The return values above are not checked; the row count and the texts here prove that all
    // three writes landed.
    const std::vector<std::string> stored = storedContents();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], std::string(199, 'x'));
    // The two-byte character would fill bytes 199 and 200. Keeping only its first byte would leave
    // broken UTF-8, so it is dropped whole and the text ends at 198 bytes; the "zz" behind it goes
    // too.
    EXPECT_EQ(stored[1], std::string(198, 'y'));
    EXPECT_EQ(stored[2], quoted.toStdString());
}

// At the cap, one write removes all rows sharing the smallest time, not just one row. With 30000
// rows of which 3 are oldest, the result is 30000 - 3 + 1 = 29998, so the table can shrink on a
// write.
TEST_F(LogTest, CapDeletesEveryRowOfTheOldestSecond)
{
    struct Case {
        int stored;      // rows before the write
        int oldest;      // how many of them carry the smallest time
        int expected;    // rows after one more writeLog
    };
    const Case cases[] = {
        {30000, 1, 30000},
        {30000, 3, 29998},
        {29998, 1, 29999}, // below the limit nothing goes
    };
    for (const Case &c : cases) {
        // Packs both inputs into one number to label a failure: 30000 rows with 3 oldest reads as
        // 300003.
        SCOPED_TRACE(c.stored * 10 + c.oldest);
        ASSERT_TRUE(sql("DELETE FROM Log_Table;"));
        // One transaction around the fill keeps SQLite from committing each of up to 30000 inserts
        // separately, which would be very slow.
        ASSERT_TRUE(CSQLite3DB::instance()->beginTransaction());
        for (int i = 0; i < c.stored; ++i) {
            // Two times one second apart make the oldest group distinct. In this fixed-width
            // format text order equals time order.
            const char *time = i < c.oldest ? "2001-01-01 00:00:00" : "2001-01-01 00:00:01";
            sql("INSERT INTO Log_Table VALUES (?, 1, 3, 'filler');", {time});
        }
        ASSERT_TRUE(CSQLite3DB::instance()->commitTransaction());
        // The insert results above are ignored, so this count is what catches a failed fill before
        // the cap is judged.
        ASSERT_EQ(countLogRows(), c.stored);

        EXPECT_EQ(writeLog(1, 3, QStringLiteral("new")), 1);
        EXPECT_EQ(countLogRows(), c.expected);
        CSQLite3Recordset left;
        CSQLite3DB::instance()->query("SELECT COUNT(*) FROM Log_Table WHERE LogTime = '2001-01-01 00:00:00'",
                                      left);
        // A total below stored + 1 means something was deleted, and then the whole oldest second
        // must be gone. For 29998 rows the total is 29999, equal to stored + 1, so the single
        // oldest row must still be there.
        EXPECT_EQ(left.getIntField(0), c.expected < c.stored + 1 ? 0 : c.oldest);
    }
}

TEST_F(LogTest, SearchByTypeAndInclusiveLocalRange)
{
    const int64_t dayStart = localMoment(2019, 3, 1, 0, 0, 0);
    const int64_t dayEnd = localMoment(2019, 3, 1, 23, 59, 59);
    // Inserted out of time order: the search keeps insertion order.
    ASSERT_TRUE(insertLogRow(entry(dayEnd, 1, 3, "last second")));
    // This row and "day after" lie one second outside the range, while "first second" and "last
    // second" sit exactly on its ends. An off-by-one at either bound changes the result.
    ASSERT_TRUE(insertLogRow(entry(dayStart - 1, 1, 3, "day before")));
    ASSERT_TRUE(insertLogRow(entry(dayStart, 2, 10, "first second")));
    ASSERT_TRUE(insertLogRow(entry(dayEnd + 1, 2, 10, "day after")));
    ASSERT_TRUE(insertLogRow(entry(localMoment(2019, 3, 1, 12, 0, 0), 2, 9, "it's noon")));

    struct Case {
        int type;
        QStringList expected;
    };
    // Type 0 matches both types used here, while 1 and 2 select only their own.
    const Case cases[] = {
        {0, {"last second", "first second", "it's noon"}},
        {1, {"last second"}},
        {2, {"first second", "it's noon"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<LOG_INFO> rows;
        ASSERT_TRUE(selectLogRows(rows, c.type, dayStart, dayEnd));
        QStringList found;
        for (const LOG_INFO &row : rows)
            found << QString::fromUtf8(row.LogContents);
        EXPECT_EQ(found, c.expected);
    }

    std::vector<LOG_INFO> rows;
    ASSERT_TRUE(selectLogRows(rows, 2, dayStart, dayEnd));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].LogTime, dayStart);
    EXPECT_EQ(rows[1].LogSubType, 9);

    // Both writes of one second go; the neighbours stay.
    EXPECT_TRUE(deleteLogAt(dayStart));
    // Of the five rows inserted, only "first second" carries dayStart, so four remain.
    EXPECT_EQ(countLogRows(), 4);
}

TEST_F(LogTest, MissingTableFailsQuietly)
{
    // Renaming takes the table away without losing its definition, so it can be put back below.
    ASSERT_TRUE(sql("ALTER TABLE Log_Table RENAME TO Log_Table_Away;"));
    // A failed count is -1, which keeps it distinct from the 0 of an empty table.
    EXPECT_EQ(countLogRows(), -1);
    // The write still reports 1 although nothing can be stored, so callers can't take that value
    // as proof that a row exists.
    EXPECT_EQ(writeLog(2, 10, QStringLiteral("lost")), 1);
    std::vector<LOG_INFO> rows;
    EXPECT_FALSE(selectLogRows(rows, 0, 0, QDateTime::currentSecsSinceEpoch()));
    EXPECT_TRUE(rows.empty());
    // The table must return before the next test, whose SetUp deletes from it. The checks in
    // between are EXPECTs, which don't leave the function, so a failure there still reaches this
    // line.
    ASSERT_TRUE(sql("ALTER TABLE Log_Table_Away RENAME TO Log_Table;"));
    // The entry written while the table was away is not stored later.
    EXPECT_EQ(countLogRows(), 0);
}

// Four threads write 50 entries each with no locking of their own, so any dropped write shows as a
// total under 200.
TEST_F(LogTest, WritesFromSeveralThreadsAllLand)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                writeLog(2, 10, QStringLiteral("thread %1 entry %2").arg(t).arg(i));
        });
    for (std::thread &w : writers)
        w.join();
    EXPECT_EQ(countLogRows(), 200);
}

TEST_F(LogTest, KeyFileFailureBecomesAnExceptionEntry)
{
    // The program folder has no key file, no template and no key settings:
    // the entry names the key settings file, the first that failed.
    ASSERT_FALSE(QFile::exists(g_programDir->filePath("DESetup.xml")));
    ASSERT_FALSE(QFile::exists(g_programDir->filePath("CipherKeys.ini")));
    EXPECT_EQ(initCipherKeyFile().status, KeyFileStatus::NotCreated);
    std::vector<LOG_INFO> rows;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(searchLog(rows, 2, now - 600, now + 600));
    // Exactly one entry is expected, even though several files are missing.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].LogSubType, LOG_SUB_KEY_FILE);
    EXPECT_TRUE(QString::fromUtf8(rows[0].LogContents).startsWith("Cipher key settings file CipherKeys.ini"))
        << rows[0].LogContents;
}

// ---- Threads -------------------------------------------------------------------

TEST_F(LogTest, SearchThreadSendsRowsThenFinishes)
{
    const int64_t start = localMoment(2019, 3, 1, 8, 0, 0);
    ASSERT_TRUE(insertLogRow(entry(start, 1, 1, "Open Software")));
    ASSERT_TRUE(insertLogRow(entry(start + 61, 2, 10, "Gerät \xe2\x80\x94 offline")));

    LogSearchToShowThread thread;
    QStringList order;
    // Direct connections run these lambdas on the worker thread. A queued call would need an event
    // loop on the test's thread, which blocks in wait() instead. The captured variables are
    // therefore read only after wait() has returned.
    QList<LogToShow> received;
    QObject::connect(&thread, &LogSearchToShowThread::signalSendLogData, &thread,
                     [&](QList<LogToShow> logs) { order << "data"; received = logs; },
                     Qt::DirectConnection);
    QObject::connect(&thread, &LogSearchToShowThread::signalSearchfinish, &thread,
                     [&] { order << "finish"; }, Qt::DirectConnection);

    thread.setSearchCondition(0, start, start + 3600);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(order, QStringList({"data", "finish"}));
    ASSERT_EQ(received.size(), 2);
    // Numbering starts at 1 and follows the order of the result, not anything stored in the row.
    EXPECT_EQ(received[0].number, 1);
    EXPECT_EQ(received[0].timeText, "2019-03-01 08:00:00");
    EXPECT_EQ(received[0].typeText, "Operation");
    EXPECT_EQ(received[1].number, 2);
    // 61 seconds after 08:00:00, which checks the carry into minutes.
    EXPECT_EQ(received[1].timeText, "2019-03-01 08:01:01");
    EXPECT_EQ(received[1].typeText, "Exception");
    EXPECT_EQ(received[1].contents, QString::fromUtf8("Gerät \xe2\x80\x94 offline"));

    // An empty range still answers: an empty list, then the finish.
    order.clear();
    // The same thread object is run again with new conditions. received still holds two rows from
    // the first run, so finding it empty proves that an empty list was really sent.
    thread.setSearchCondition(2, start + 7200, start + 9000);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(order, QStringList({"data", "finish"}));
    EXPECT_TRUE(received.isEmpty());

    // Queued delivery to this thread works for the row list.
    QSignalSpy spy(&thread, &LogSearchToShowThread::signalSendLogData);
    thread.setSearchCondition(1, start, start + 3600);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    ASSERT_EQ(spy.count(), 1);
    // The spy keeps arguments as QVariant, so this also needs the list type to be known to Qt's
    // meta-type system. Type 1 matches only "Open Software", hence one row.
    EXPECT_EQ(spy.at(0).at(0).value<QList<LogToShow>>().size(), 1);
}

// Signals are recorded in emission order, with error codes as their decimal text. An empty file
// text can mean an empty file or one that could not be opened.
struct ExportResult {
    QStringList emitted;
    QString file;
};

// Runs one export to its end before returning, so model needs to live only for the call. The
// lambdas write to result from the worker thread, and the wait comes before it is read or
// returned.
ExportResult runExport(const QString &path, int typeIndex, QAbstractItemModel *model)
{
    LogWriteXMLThread thread;
    ExportResult result;
    QObject::connect(&thread, &LogWriteXMLThread::signalWriteFinish, &thread,
                     [&] { result.emitted << "finish"; }, Qt::DirectConnection);
    QObject::connect(&thread, &LogWriteXMLThread::signalErrorCode, &thread,
                     [&](LogWriteXMLThread::ErrorCode code) { result.emitted << QString::number(code); },
                     Qt::DirectConnection);
    thread.setExportParam(path, typeIndex, model);
    thread.start();
    // EXPECT is used because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(thread.wait(30000));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        result.file = QString::fromUtf8(file.readAll());
    return result;
}

TEST_F(LogTest, ExportWritesColumnsOneToFourOfEveryRow)
{
    QStandardItemModel model(0, 6);
    // The last text holds the characters <, & and the double quote, which must come out as
    // entities in the XML.
    const char *rows[][4] = {{"001", "2019-03-01 08:00:00", "Operation", "Open Software"},
                             {"002", "2019-03-01 08:01:01", "Exception", "a < b & \"c\""}};
    for (const auto &r : rows) {
        QList<QStandardItem *> items;
        // Columns 0 and 5 hold marker texts that must not appear in the output; columns 1 to 4
        // become ID, OperationTime, Type and Contents.
        items << new QStandardItem(QStringLiteral("check"));
        for (const char *text : r)
            items << new QStandardItem(QString::fromUtf8(text));
        items << new QStandardItem(QStringLiteral("icons"));
        model.appendRow(items);
    }
    const QString path = g_programDir->filePath("export.xml");
    // The old file is longer than the new output, so leftover z bytes would show if the export
    // overwrote it without truncating.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(4096, 'z'));
    stale.close();

    const ExportResult result = runExport(path, 2, &model);
    // A successful run emits finish first and then code 2. Type index 2 does not filter: both the
    // Operation and the Exception row are written.
    EXPECT_EQ(result.emitted, QStringList({"finish", "2"}));
    EXPECT_EQ(result.file,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<LogTypes>\n"
              "    <Logs>\n"
              "        <Log>\n"
              "            <ID>001</ID>\n"
              "            <OperationTime>2019-03-01 08:00:00</OperationTime>\n"
              "            <Type>Operation</Type>\n"
              "            <Contents>Open Software</Contents>\n"
              "        </Log>\n"
              "        <Log>\n"
              "            <ID>002</ID>\n"
              "            <OperationTime>2019-03-01 08:01:01</OperationTime>\n"
              "            <Type>Exception</Type>\n"
              "            <Contents>a &lt; b &amp; &quot;c&quot;</Contents>\n"
              "        </Log>\n"
              "    </Logs>\n"
              "</LogTypes>\n");
}

// The rows are taken when the parameters are set, on the caller's thread:
// the run writes them even when the model has changed or gone meanwhile.
TEST_F(LogTest, ExportWritesTheRowsAsTheyWereWhenSet)
{
    // Allocated on the heap so that it can be destroyed before the thread starts.
    auto *model = new QStandardItemModel(0, 6);
    QList<QStandardItem *> items;
    for (const char *text : {"", "001", "2019-03-01 08:00:00", "Operation", "Open Software", ""})
        items << new QStandardItem(QString::fromUtf8(text));
    model->appendRow(items);
    const QString path = g_programDir->filePath("export-copy.xml");
    LogWriteXMLThread thread;
    thread.setExportParam(path, 0, model);
    // Column 4 is the Contents column, so a late read of the model would put "changed" into the
    // file.
    model->item(0, 4)->setText(QStringLiteral("changed"));
    delete model;
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("<Contents>Open Software</Contents>"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("changed")));
}

// With no model the only signal is code 0, without a finish. In the other cases finish comes
// first, followed by 1 when the file can't be opened or 2 when it was written.
TEST_F(LogTest, ExportErrorCodes)
{
    // Has a row to export, so an empty root for index 7 comes from the index and not from a lack
    // of data.
    QStandardItemModel oneRow(0, 6);
    QList<QStandardItem *> items;
    for (int c = 0; c < 6; ++c)
        items << new QStandardItem(QString::number(c));
    oneRow.appendRow(items);
    QStandardItemModel empty(0, 6);

    const QString emptyRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LogTypes/>\n";
    struct Case {
        const char *name;
        QString path;
        int typeIndex;
        QAbstractItemModel *model;
        QStringList emitted;
        QString file;
    };
    const Case cases[] = {
        {"no model", g_programDir->filePath("none.xml"), 0, nullptr, {"0"}, QString()},
        {"unopenable", g_programDir->filePath("missing/folder/x.xml"), 0, &oneRow, {"finish", "1"}, QString()},
        {"unknown index", g_programDir->filePath("seven.xml"), 7, &oneRow, {"finish", "2"}, emptyRoot},
        {"no rows", g_programDir->filePath("empty.xml"), 0, &empty, {"finish", "2"}, emptyRoot},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportResult result = runExport(c.path, c.typeIndex, c.model);
        EXPECT_EQ(result.emitted, c.emitted);
        EXPECT_EQ(result.file, c.file);
        // An empty text alone can't tell an empty file from an absent one, so existence is checked
        // too: the first two cases must leave no file behind.
        EXPECT_EQ(QFile::exists(c.path), !c.file.isEmpty());
    }
}

} // namespace

// Order matters here: the program folder is set up before the first call to
// CSQLite3DB::instance(), so the database is opened only once its folder is ready. Codes 2 and 3
// mark setup failures, apart from the 0 or 1 that the test run returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !harbrook_test::setUpProgramFolder(dir.path()))
        return 2;
    g_programDir = &dir;
    if (!CSQLite3DB::instance()->isOpen())
        return 3;
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Closed explicitly while dir still exists, because its destructor removes the folder when
    // main() returns.
    CSQLite3DB::instance()->close();
    return rc;
}
