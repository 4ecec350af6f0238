// Starts of the earlier build that must stop: a database that is missing or
// damaged in the middle of the file. The program's own start runs in a child
// process for each case (a process opens its database once); the parent
// looks at the program folder afterwards.
#include "mainwindow/ProgramStart.h"
#include "file_content.h"
#include "start_fault_support.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using harbrook_test::databasePageSize;
using harbrook_test::folderListing;

// In the child: the program starts in the folder; it must end with 1 before
// it makes its window, with one warning that names the database and says
// what to do.
[[noreturn]] void startIn(const QString &folder)
{
    setenv("HARBROOK_APP_DIR", folder.toUtf8().constData(), 1);
    setenv("HARBROOK_SINGLE_INSTANCE", "0", 1);
    velui::testing::enable(true);
    // A start that went on to its event loop ends there at once, with 2.
    qAddPreRoutine([] { QTimer::singleShot(0, [] { QCoreApplication::exit(2); }); });
    char name[] = "HarbrookEarlier";
    char *argv[] = {name, nullptr};
    int argc = 1;
    const int code = runEarlierProgram(argc, argv);
    const QStringList warnings = velui::testing::texts(velui::testing::Kind::Warning);
    const bool stopped = code == 1 && warnings.size() == 1
                         && warnings[0].contains(QDir::toNativeSeparators(folder + QStringLiteral("/Quayhold.db")))
                         && warnings[0].contains(QStringLiteral("is missing or cannot be read"));
    std::fflush(stderr);
    std::_Exit(stopped ? 0 : 1);
}

// The database with one whole page in the middle of the file zeroed.
QByteArray withMiddlePageZeroed(QByteArray db)
{
    if (db.size() < 100)
        return QByteArray();
    const int pageSize = databasePageSize(db);
    const int pages = db.size() / pageSize;
    if (pages < 3)
        return QByteArray();
    db.replace((pages / 2) * pageSize, pageSize, QByteArray(pageSize, '\0'));
    return db;
}

TEST(EarlierStartFaults, AMissingOrDamagedDatabaseStopsTheStartAndStaysAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QByteArray damaged = withMiddlePageZeroed(readFile(QStringLiteral(HARBROOK_SHIPPED_DB)));
    ASSERT_FALSE(damaged.isEmpty());

    const struct {
        const char *what;
        bool present;
        QByteArray bytes;
    } cases[] = {
        {"missing", false, {}},
        {"a middle page zeroed", true, damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_SOURCE_DIR "/src/common/config/setup.xml"),
                                folder + "/setup.xml"));
        if (c.present) {
            ASSERT_TRUE(writeFile(folder + "/Quayhold.db", c.bytes));
        }
        const QStringList before = folderListing(folder);

        EXPECT_EXIT(startIn(folder), ::testing::ExitedWithCode(0), "Restore it from a copy");

        EXPECT_EQ(folderListing(folder).join(QLatin1Char('\n')).toStdString(),
                  before.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(QFile::exists(folder + "/Quayhold.db"), c.present);
    }
}

} // namespace
