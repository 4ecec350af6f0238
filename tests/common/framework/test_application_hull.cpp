// The framework's application hull: the application it creates, the options
// of "setup.xml", the translations, the skin and the single-copy guard. Each
// test runs against its own temporary program folder (HARBROOK_APP_DIR).
//
// The hull creates the one QApplication of this executable (the first test
// that initializes it) and keeps it until main ends it.

#include "config/ConfigureManager.h"
#include "framework/ToolApplicationHull.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int g_argc = 1;
char g_arg0[] = "framework_tests";
char *g_argv[] = {g_arg0, nullptr};

// A temporary program folder, made the program folder for its lifetime.
class ProgramFolder {
public:
    ProgramFolder() { qputenv("HARBROOK_APP_DIR", m_dir.path().toUtf8()); }
    ~ProgramFolder() { qunsetenv("HARBROOK_APP_DIR"); }

    QString path(const QString &name = QString()) const { return m_dir.filePath(name); }

    void writeSetup(int translator, int versionType, int logLevel = -1) const
    {
        QFile file(path(QStringLiteral("setup.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString level =
            logLevel < 0 ? QString() : QStringLiteral("  <LogLevel><Value>%1</Value></LogLevel>\n").arg(logLevel);
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Setup>\n"
                                  "  <Translator><Value>%1</Value></Translator>\n"
                                  "  <VersionType><Value>%2</Value></VersionType>\n%3"
                                  "  <FirstStart><Value>1</Value></FirstStart>\n</Setup>\n")
                       .arg(translator)
                       .arg(versionType)
                       .arg(level)
                       .toUtf8());
    }

    // Links a file or folder of the built program folder into this one.
    void linkFromBuild(const QString &name) const
    {
        const QString target = QStringLiteral(HARBROOK_BIN_DIR "/") + name;
        ASSERT_TRUE(QFile::exists(target)) << qPrintable(target);
        ASSERT_TRUE(QFile::link(target, path(name)));
    }

private:
    QTemporaryDir m_dir;
};

vel::ToolApplicationHull *initializedHull(bool loadSkin)
{
    vel::ToolApplicationHull *hull = vel::ToolApplicationHull::instance();
    EXPECT_TRUE(hull->initialize(g_argc, g_argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), loadSkin));
    return hull;
}

// Every message sent to the terminal (Qt's message handler) while it lives
// that names the text.
class TerminalLines {
public:
    explicit TerminalLines(const QString &text)
    {
        s_text = text;
        s_lines.clear();
        m_previous = qInstallMessageHandler(&TerminalLines::take);
    }
    ~TerminalLines() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void take(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (message.contains(s_text))
            s_lines << message;
    }
    static QString s_text;
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QString TerminalLines::s_text;
QStringList TerminalLines::s_lines;

// Tries the single-copy lock as a second copy of the program would.
bool lockIsFree(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(ToolApplicationHull, CreatesTheApplicationAndUsesDefaultsWithoutSetup)
{
    ProgramFolder folder;
    velui::testing::ScopedHook hook;
    vel::ToolApplicationHull *hull = initializedHull(true);

    QApplication *app = hull->application();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(static_cast<QCoreApplication *>(app), QCoreApplication::instance());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quayhold"));
    EXPECT_EQ(hull->language(), vel::ToolApplicationHull::English);
    EXPECT_EQ(hull->versionType(), 1);

    // No skin in the folder: reported, and the start goes on.
    if (!hull->skinLoaded()) {
        EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Debug)
                        .filter(QStringLiteral("libTapestra.so"))
                        .size() == 1);
    }

    hull->setAppName(QStringLiteral("Quayhold Tool"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Quayhold Tool"));

    // A second initialize keeps the one application.
    initializedHull(false);
    EXPECT_EQ(hull->application(), app);
}

TEST(ToolApplicationHull, ReadsSetupAndInstallsTheLanguage)
{
    vel::ToolApplicationHull *hull = nullptr;
    {
        ProgramFolder folder;
        folder.writeSetup(1, 0);
        folder.linkFromBuild(QStringLiteral("translations"));
        hull = initializedHull(false);

        EXPECT_EQ(hull->language(), vel::ToolApplicationHull::Chinese);
        EXPECT_EQ(hull->versionType(), 0);
        EXPECT_EQ(QCoreApplication::translate("QObject", "Quayhold Tool"), QStringLiteral("Quayhold 工具"));

        hull->distory();
        EXPECT_EQ(QCoreApplication::translate("QObject", "Quayhold Tool"), QStringLiteral("Quayhold Tool"));
    }

    // A later start without "setup.xml" does not keep the earlier values.
    ProgramFolder empty;
    initializedHull(false);
    EXPECT_EQ(hull->language(), vel::ToolApplicationHull::English);
    EXPECT_EQ(hull->versionType(), 1);
    hull->distory();
}

// A damaged "setup.xml" (here cut short) leaves the defaults in force; the
// user is told once (by the warning, not on the terminal), and the file is
// never written over, also not by a setting changed later in the run. A
// missing file is no fault: the defaults, and not a word.
TEST(ToolApplicationHull, ADamagedSetupIsNamedOnceAndLeftAsItIs)
{
    ProgramFolder folder;
    folder.writeSetup(1, 0);
    const QString path = folder.path(QStringLiteral("setup.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray cut = file.readAll().left(60);
    ASSERT_TRUE(file.resize(0) && file.seek(0) && file.write(cut) == cut.size());
    file.close();

    velui::testing::ScopedHook hook;
    vel::ToolApplicationHull *hull = nullptr;
    {
        TerminalLines terminal(QStringLiteral("setup.xml"));
        hull = initializedHull(false);
        EXPECT_TRUE(terminal.lines().isEmpty()) << terminal.lines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(hull->language(), vel::ToolApplicationHull::English);
    EXPECT_EQ(hull->versionType(), 1);
    const QStringList warnings = velui::testing::texts(velui::testing::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QDir::toNativeSeparators(path))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("default settings"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("for this run"))) << warnings[0].toStdString();

    EXPECT_FALSE(vel::ConfigureManager::instance()->setValue(vel::ConfigureManager::FirstStart, QStringLiteral("1")));
    EXPECT_FALSE(vel::ConfigureManager::instance()->loadXML(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), cut);
    file.close();
    hull->distory();

    velui::testing::reset();
    ProgramFolder empty;
    {
        TerminalLines terminal(QStringLiteral("setup.xml"));
        initializedHull(false);
        EXPECT_TRUE(terminal.lines().isEmpty()) << terminal.lines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Warning).isEmpty());
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Debug).filter(QStringLiteral("setup.xml")).isEmpty());
    hull->distory();
}

// "LogLevel" decides what reaches the terminal: at the shipped 2 warnings
// and errors pass, debug lines and Qt's own notices (the window system's
// errors among them) do not.
TEST(ToolApplicationHull, LogLevelDecidesWhatReachesTheTerminal)
{
    using Hull = vel::ToolApplicationHull;
    const char *const own = "default";
    const char *const qt = "qt.qpa.xcb";
    const struct {
        int level;
        QtMsgType type;
        const char *category;
        bool passes;
    } cases[] = {
        {2, QtDebugMsg, own, false},   {2, QtWarningMsg, own, true},  {2, QtWarningMsg, qt, false},
        {2, QtCriticalMsg, qt, true},  {2, QtInfoMsg, own, false},    {0, QtCriticalMsg, own, false},
        {0, QtFatalMsg, own, true},    {1, QtCriticalMsg, own, true}, {1, QtWarningMsg, own, false},
        {3, QtInfoMsg, own, true},     {3, QtDebugMsg, own, false},   {4, QtDebugMsg, own, true},
        {4, QtWarningMsg, qt, true},   {-1, QtDebugMsg, own, false},  {-1, QtWarningMsg, own, true},
    };
    for (const auto &c : cases) {
        ProgramFolder folder;
        folder.writeSetup(0, 1, c.level);
        initializedHull(false);
        EXPECT_EQ(Hull::terminalLevel(), c.level < 0 ? 2 : c.level);
        EXPECT_EQ(Hull::reachesTerminal(c.type, c.category), c.passes)
            << "level " << c.level << ", type " << c.type << ", " << c.category;
        Hull::instance()->distory();
    }
}

TEST(ToolApplicationHull, LoadsTheSkinSoImagesAndToolkitSheetsResolve)
{
    ProgramFolder folder;
    folder.linkFromBuild(QStringLiteral("libTapestra.so"));
    vel::ToolApplicationHull *hull = initializedHull(true);

    EXPECT_TRUE(hull->skinLoaded());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/logo.png")).isNull());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png")).isNull());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/Quayhold/Qss/Quayhold/Quayhold.qss")));

    const QString sheet = hull->application()->styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("velui--WindowTitle")));   // Title.qss
    EXPECT_TRUE(sheet.contains(QStringLiteral("velui--VerScrollBar")));  // Bar.qss
    hull->distory();
}

TEST(ToolApplicationHull, StartsOneCopyPerUser)
{
    ProgramFolder folder;
    vel::ToolApplicationHull *hull = initializedHull(false);
    const QString lock = hull->lockFilePath();
    ASSERT_FALSE(lock.isEmpty());
    qunsetenv("HARBROOK_SINGLE_INSTANCE");

    // Another copy holds the lock.
    const int other = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(hull->startApp());

    // The test override skips the guard.
    qputenv("HARBROOK_SINGLE_INSTANCE", "0");
    EXPECT_TRUE(hull->startApp());
    qunsetenv("HARBROOK_SINGLE_INSTANCE");

    // The other copy ended: this one starts and keeps others out until
    // distory.
    ::close(other);
    EXPECT_TRUE(hull->startApp());
    EXPECT_TRUE(hull->startApp()); // asking again keeps the lock
    EXPECT_FALSE(lockIsFree(lock));
    hull->distory();
    EXPECT_TRUE(lockIsFree(lock));
}

} // namespace

int main(int argc, char **argv)
{
    // The single-copy lock lives in the user's runtime folder: a private one.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // As the program's main ends it: the application goes before main
    // returns, not among the exit handlers.
    vel::ToolApplicationHull *hull = vel::ToolApplicationHull::instance();
    const bool made = hull->application() != nullptr;
    hull->endApplication();
    if (made && (QCoreApplication::instance() || hull->application())) {
        std::fprintf(stderr, "endApplication left the application alive\n");
        return 1;
    }
    return result;
}
