// Player.exe, the launcher the record search page starts: it hands its one
// argument, as an absolute path and as one list element, to ffplay when that
// is installed, else to xdg-open, and never through a shell; it tells by its
// status when no player took the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kLauncher = QStringLiteral(HARBROOK_BIN_DIR "/Player.exe");

// A fake player in bin that writes its arguments, one a line, to out.
void addFakePlayer(const QString &bin, const QString &name, const QString &out)
{
    const QString path = bin + QLatin1Char('/') + name;
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '%1'\n")
                     .arg(out)
                     .toUtf8());
    script.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct LauncherRun {
    int exitCode;
    QString playerLines; // what the fake player wrote
};

LauncherRun runLauncher(const QString &bin, const QString &cwd, const QStringList &args, const QString &out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(kLauncher, args);
    EXPECT_TRUE(p.waitForFinished(10000));
    LauncherRun run{p.exitCode(), QString()};
    if (run.exitCode == 0) {
        // The player runs on after the launcher has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out) && QFile(out).size() > 0; }, 10000));
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            run.playerLines = QString::fromUtf8(f.readAll());
    }
    return run;
}

TEST(PlayerLauncher, HandsTheFileToTheDesktopPlayer)
{
    QTemporaryDir dir;
    const QString both = dir.filePath(QStringLiteral("both"));
    const QString xdgOnly = dir.filePath(QStringLiteral("xdg"));
    const QString none = dir.filePath(QStringLiteral("none"));
    const QString xdgRefuses = dir.filePath(QStringLiteral("xdg-refuses"));
    const QString work = dir.filePath(QStringLiteral("work"));
    for (const QString &d : {both, xdgOnly, none, xdgRefuses, work})
        ASSERT_TRUE(QDir().mkpath(d));
    const QString out = dir.filePath(QStringLiteral("played.txt"));
    addFakePlayer(both, QStringLiteral("ffplay"), out);
    addFakePlayer(both, QStringLiteral("xdg-open"), out + QStringLiteral(".xdg"));
    addFakePlayer(xdgOnly, QStringLiteral("xdg-open"), out);
    {
        // xdg-open without a program for the file ends with status 3.
        QFile script(xdgRefuses + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 3\n");
        script.close();
        QFile::setPermissions(script.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A name a shell would take apart.
    const QString name = QStringLiteral("rec one;$(touch pwned) 'q'.mp4");
    ASSERT_TRUE(QFile(work + QLatin1Char('/') + name).open(QIODevice::WriteOnly));
    const QString absolute = work + QLatin1Char('/') + name;

    struct Case {
        const char *what;
        QString bin;
        QStringList args;
        int exitCode;
        QString player; // empty: none started
    };
    const Case cases[] = {
        {"ffplay first", both, {name}, 0, both + QStringLiteral("/ffplay")},
        {"xdg-open otherwise", xdgOnly, {absolute}, 0, xdgOnly + QStringLiteral("/xdg-open")},
        {"no player", none, {absolute}, 3, QString()},
        {"xdg-open finds no program", xdgRefuses, {absolute}, 3, QString()},
        {"missing file", both, {QStringLiteral("nothing.mp4")}, 1, QString()},
        {"no argument", both, {}, 2, QString()},
        {"two arguments", both, {absolute, absolute}, 2, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(out);
        const LauncherRun run = runLauncher(c.bin, work, c.args, out);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (!c.player.isEmpty()) {
            EXPECT_EQ(run.playerLines, c.player + QLatin1Char('\n') + absolute + QLatin1Char('\n'));
        } else {
            EXPECT_FALSE(QFile::exists(out));
        }
    }
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".xdg")));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/pwned")));
}

} // namespace
