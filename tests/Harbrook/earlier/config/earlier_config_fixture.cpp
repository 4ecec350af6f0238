/*
 * Gives the tests of the earlier configuration window a private program folder, database, drive
 * and configuration home, and records the messages they cause. The global environment sets these
 * up once per process; the fixture then empties the tables, settings objects and records before
 * each test. Stored values are read back through new store objects, or by running the current
 * build as a separate process.
 */
#include "earlier_config_fixture.h"

#include "earlier_program_folder.h"

#include "config/WindowsLogon.h"
#include "db/CSQLite3DB.h"

#include <velui.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace earlier_config_test {

namespace {

// The paths are empty until Environment::SetUp fills them in.
Paths g_paths;
QMutex g_debugMutex;
QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

// The lock covers the append alone and is released before the previous handler runs, so a handler
// that logs again cannot block on it. Debug messages are recorded but not passed on.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&g_debugMutex);
        g_debugLines << text;
    }
    if (g_previousHandler && type != QtDebugMsg)
        g_previousHandler(type, context, text);
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root.reset(new QTemporaryDir);
        ASSERT_TRUE(m_root->isValid());
        g_paths.programFolder = m_root->filePath(QStringLiteral("Program Folder"));
        ASSERT_TRUE(QDir().mkpath(g_paths.programFolder));
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(g_paths.programFolder,
                                                      harbrook_test::earlierTestKeySettings().constData()));
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());

        // One drive, so that no page lists the machine's own volumes.
        const QString drive = m_root->filePath(QStringLiteral("drive D"));
        ASSERT_TRUE(QDir().mkpath(drive));
        ::setenv("HARBROOK_DRIVES", (QStringLiteral("D=") + drive).toUtf8().constData(), 1);

        g_paths.configHome = m_root->filePath(QStringLiteral("config home"));
        ::setenv("XDG_CONFIG_HOME", g_paths.configHome.toUtf8().constData(), 1);
        ::setenv("HARBROOK_MAIL_TIMEOUT", "20", 1);
        g_previousHandler = qInstallMessageHandler(recordMessage);

        // The skin's images and style sheets, as the program has them.
        m_skin.setFileName(QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so"));
        ASSERT_TRUE(m_skin.load()) << qPrintable(m_skin.errorString());
    }

    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QPluginLoader m_skin;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

// Loads into a new store object, so the result comes from the database and not from values that
// the global settings objects hold in memory.
template <class Store, class Record>
Record stored()
{
    Store fresh;
    EXPECT_TRUE(fresh.load());
    Record record;
    fresh.get(record);
    return record;
}

} // namespace

const Paths& paths()
{
    return g_paths;
}

// The child process inherits this process's environment, including the variables set above. A
// command that prints nothing gives an empty map.
QMap<QString, QString> runCurrentBuild(const char* command)
{
    QProcess peer;
    peer.start(QStringLiteral(HARBROOK_CURRENT_SETTINGS_PEER), {QString::fromLatin1(command)});
    EXPECT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0) << command << ": " << peer.readAllStandardError().toStdString();
    QMap<QString, QString> values;
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
        // Splits at the first "=", so a value may contain more of them and keeps its spaces. The
        // empty piece after the last newline has no "=" and is skipped.
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

void exec(const char* sql)
{
    // A database exception becomes a test failure here, so the statements after it still run.
    try {
        EXPECT_TRUE(CSQLite3DB::instance()->execDML(sql)) << sql;
    } catch (const CSQlite3Error& error) {
        ADD_FAILURE() << sql << ": " << error.what();
    }
}

SYSTEM_CONFIG storedSystem()
{
    return stored<SystemConfig, SYSTEM_CONFIG>();
}

MAIL_CONFIG storedMail()
{
    return stored<MailConfig, MAIL_CONFIG>();
}

QStringList debugLines()
{
    QMutexLocker lock(&g_debugMutex);
    return g_debugLines + velui::testing::texts(velui::testing::Kind::Debug);
}

void clearDebugLines()
{
    QMutexLocker lock(&g_debugMutex);
    g_debugLines.clear();
    velui::testing::clearRecords();
}

QString autostartEntry()
{
    return g_paths.configHome + QStringLiteral("/autostart/Quayhold.desktop");
}

void EarlierConfigTest::SetUp()
{
    // The triggers are dropped before the rows are deleted, so one left by an earlier test cannot
    // interfere.
    exec("DROP TRIGGER IF EXISTS refuse_system");
    exec("DROP TRIGGER IF EXISTS refuse_mail");
    exec("DELETE FROM SystemConfig_Table");
    exec("DELETE FROM Mail_Table");
    *g_systemConfig = SystemConfig();
    *g_mailConfig = MailConfig();
    QFile::remove(autostartEntry());
    windows_logon::reset();
    // Comes last, so that messages logged by the reset itself do not count for the test.
    clearDebugLines();
}

void EarlierConfigTest::TearDown()
{
    if (QWidget* tip = velui::LightTipDialogManager::currentTip())
        tip->close();
}

} // namespace earlier_config_test
