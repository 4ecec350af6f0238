// Starts that must stop: a database that is missing, no database, cut short,
// or without the program's tables. A process opens its database once, so
// each start runs in a child process of its own; the child makes the window
// and reports, the parent looks at the program folder afterwards.
#include "mainwindow/Harbrook.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Every file below the folder with a digest of its content.
QStringList listing(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path + QLatin1Char(' ')
                   + QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
    }
    out.sort();
    return out;
}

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

TEST(StartFaults, AnUnusableDatabaseStopsTheStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QByteArray shipped = readFile(QStringLiteral(HARBROOK_SHIPPED_DB));
    ASSERT_FALSE(shipped.isEmpty());

    const struct {
        const char *what;
        bool present;
        QByteArray bytes;
        bool untouched;  // the folder stays exactly as it was
    } cases[] = {
        {"missing", false, {}, true},
        {"not a database", true, "DeviceName,Ip,Port\nnot a database\n", true},
        {"cut short", true, shipped.left(shipped.size() / 2), true},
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
        const QStringList before = listing(folder);
        const QByteArray setup = readFile(folder + "/setup.xml");

        EXPECT_EXIT(startIn(folder), ::testing::ExitedWithCode(0), "Restore it from a copy");

        if (c.untouched) {
            EXPECT_EQ(listing(folder), before);
        }
        // The first-run setting is left for the start that works.
        EXPECT_EQ(readFile(folder + "/setup.xml"), setup);
        EXPECT_EQ(QFile::exists(folder + "/Quayhold.db"), c.present);
    }
}

} // namespace
