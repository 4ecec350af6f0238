// Starts that must stop: a database that is missing, no database, cut short,
// damaged beyond its first page, or without the program's tables. A process opens its database once, so
// each start runs in a child process of its own; the child makes the window
// and reports, the parent looks at the program folder afterwards.
#include "mainwindow/Harbrook.h"
#include "file_content.h"
#include "start_fault_support.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

using harbrook_test::databasePageSize;
using harbrook_test::folderListing;

// In the child: the window is made in the folder; the start must stop with
// one message that names the database and says what to do.
[[noreturn]] void startIn(const QString &folder)
{
    setenv("HARBROOK_APP_DIR", folder.toUtf8().constData(), 1);
    velui::testing::ScopedHook hook;
    bool stopped = false;
    {
        Harbrook window;
        const QStringList warnings = velui::testing::texts(velui::testing::Kind::Warning);
        stopped = !window.isStarted() && window.planWidget() == nullptr && warnings.size() == 1
                  && warnings[0] == window.startError()
                  && warnings[0].contains(QDir::toNativeSeparators(folder + QStringLiteral("/Quayhold.db")));
    }
    std::fflush(stderr);
    std::_Exit(stopped ? 0 : 1);
}

QByteArray foreignDatabase(const QString &folder)
{
    const QString path = folder + QStringLiteral("/foreign.db");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE Notes (Text TEXT); INSERT INTO Notes VALUES ('x');", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

// The database with the first bytes of one page (1 is the first) written
// over, as a disk fault or a stray write leaves it.
QByteArray withPageOverwritten(QByteArray db, int page)
{
    if (db.size() < 100)
        return QByteArray();
    const int pageSize = databasePageSize(db);
    const int at = (page - 1) * pageSize + (page == 1 ? 100 : 0);
    if (at + 64 > db.size())
        return QByteArray();
    db.replace(at, 64, QByteArray(64, '\xa5'));
    return db;
}

// The root page of a table in the database.
int rootPageOf(const QByteArray &db, const QString &folder, const char *table)
{
    const QString path = folder + QStringLiteral("/root-page.db");
    if (!writeFile(path, db))
        return 0;
    sqlite3 *handle = nullptr;
    sqlite3_stmt *statement = nullptr;
    int page = 0;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(handle, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &statement,
                              nullptr) == SQLITE_OK
        && sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        page = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    QFile::remove(path);
    return page;
}

TEST(StartFaults, AnUnusableDatabaseStopsTheStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QByteArray shipped = readFile(QStringLiteral(HARBROOK_SHIPPED_DB));
    ASSERT_FALSE(shipped.isEmpty());
    const int logRoot = rootPageOf(shipped, folder, "Log_Table");
    ASSERT_GT(logRoot, 2);
    const QByteArray pageTwo = withPageOverwritten(shipped, 2);
    const QByteArray logRootPage = withPageOverwritten(shipped, logRoot);
    ASSERT_FALSE(pageTwo.isEmpty());
    ASSERT_FALSE(logRootPage.isEmpty());

    const struct {
        const char *what;
        bool present;
        QByteArray bytes;
        bool untouched;  // the folder stays exactly as it was
    } cases[] = {
        {"missing", false, {}, true},
        {"not a database", true, "DeviceName,Ip,Port\nnot a database\n", true},
        {"cut short", true, shipped.left(shipped.size() / 2), true},
        // Its first page is whole: only reading every page finds the damage.
        {"page 2 overwritten", true, pageTwo, true},
        {"the operation log's root page overwritten", true, logRootPage, true},
        // It opens, but the program's tables cannot be read.
        {"without the program's tables", true, foreignDatabase(folder), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/maintain")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/CipherKeys.ini"), folder + "/CipherKeys.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/maintain/DESetup.xml.benchmark"),
                                folder + "/maintain/DESetup.xml.benchmark"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_SOURCE_DIR "/src/common/config/setup.xml"),
                                folder + "/setup.xml"));
        if (c.present) {
            ASSERT_TRUE(writeFile(folder + "/Quayhold.db", c.bytes));
        }
        const QStringList before = folderListing(folder);
        const QByteArray setup = readFile(folder + "/setup.xml");

        EXPECT_EXIT(startIn(folder), ::testing::ExitedWithCode(0), "Restore it from a copy");

        if (c.untouched) {
            EXPECT_EQ(folderListing(folder), before);
        }
        // The first-run setting is left for the start that works.
        EXPECT_EQ(readFile(folder + "/setup.xml"), setup);
        EXPECT_EQ(QFile::exists(folder + "/Quayhold.db"), c.present);
    }
}

} // namespace
