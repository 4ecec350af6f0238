/*
 * Builds one environment for the whole test program and puts the stored settings back before each
 * test. The global Environment runs first: it makes the temporary folders and certificates and
 * leads the program to them through environment variables. ConfigTest::SetUp then writes the base
 * records through the global settings objects, while storedSystem and storedMail read the database
 * through fresh ones. A test can so compare what is held in memory with what was really saved. The
 * path and identity accessors hold useful values only after the environment is set up.
 */
#include "config_fixture.h"

#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"
#include "program_folder.h"
#include "test_pki.h"

#include <velui.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace config_test {

namespace {

Paths g_paths;
std::unique_ptr<testpki::Identity> g_ca;
std::unique_ptr<testpki::Identity> g_server;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root.reset(new QTemporaryDir);
        ASSERT_TRUE(m_root->isValid());
        g_paths.programFolder = m_root->filePath(QStringLiteral("Program Folder"));
        ASSERT_TRUE(QDir().mkpath(g_paths.programFolder));
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(g_paths.programFolder));
        swapCipherKey(CipherKey{"config key 16 by", "config iv 16 byt"});
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());

        QString drives;
        const char letters[] = {'D', 'E', 'F'};
        for (int i = 0; i < 3; ++i) {
            g_paths.driveFolder[i] = m_root->filePath(QStringLiteral("drive %1").arg(QLatin1Char(letters[i])));
            ASSERT_TRUE(QDir().mkpath(g_paths.driveFolder[i]));
            // Builds one entry per drive, as in "D=folder;E=folder;F=folder;", each closed by a
            // semicolon.
            drives += QStringLiteral("%1=%2;").arg(QLatin1Char(letters[i])).arg(g_paths.driveFolder[i]);
        }
        ::setenv("HARBROOK_DRIVES", drives.toUtf8().constData(), 1);

        // Only the path is chosen here; the folder itself is not created.
        g_paths.configHome = m_root->filePath(QStringLiteral("config home"));
        ::setenv("XDG_CONFIG_HOME", g_paths.configHome.toUtf8().constData(), 1);

        // The CA comes first because the server certificate is made from it.
        g_ca.reset(new testpki::Identity(testpki::makeCa("Config Test CA")));
        g_server.reset(new testpki::Identity(testpki::makeServer(*g_ca, "127.0.0.1", "IP:127.0.0.1")));
        const std::string caFile = m_root->filePath(QStringLiteral("ca.pem")).toStdString();
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is published.
        std::ofstream(caFile) << testpki::pem(g_ca->cert.get());
        ::setenv("HARBROOK_MAIL_CA_FILE", caFile.c_str(), 1);
        ::setenv("HARBROOK_MAIL_TIMEOUT", "20", 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

const Paths& paths()
{
    return g_paths;
}

const testpki::Identity& serverIdentity()
{
    return *g_server;
}

SYSTEM_CONFIG baseSystem()
{
    SYSTEM_CONFIG system;
    std::strcpy(system.Disk, "D");
    return system;
}

namespace {

// A record as stored: read back by a fresh settings object.
template <class Store, class Record>
Record stored()
{
    Store fresh;
    EXPECT_TRUE(fresh.load());
    Record record;
    fresh.get(&record);
    return record;
}

} // namespace

SYSTEM_CONFIG storedSystem()
{
    return stored<SystemConfig, SYSTEM_CONFIG>();
}

MAIL_CONFIG storedMail()
{
    return stored<MailConfig, MAIL_CONFIG>();
}

void exec(const char* sql)
{
    EXPECT_TRUE(CSQLite3DB::instance()->execDML(sql)) << sql;
}

void ConfigTest::SetUp()
{
    // Triggers go first: one left by an earlier test would refuse the records stored below.
    exec("DROP TRIGGER IF EXISTS refuse_system");
    exec("DROP TRIGGER IF EXISTS refuse_mail");
    ASSERT_TRUE(g_systemConfig->set(baseSystem()));
    ASSERT_TRUE(g_mailConfig->set(MAIL_CONFIG()));
    QFile::remove(autostartEntry());
}

void ConfigTest::TearDown()
{
    // Tips close themselves; no test leaves one for the next.
    if (QWidget* tip = velui::LightTipDialogManager::currentTip())
        tip->close();
}

QString waitForTip(int timeoutMs)
{
    QStringList tips;
    // Looks before it waits, so a timeout of 0 still checks once. qWait runs the event loop, which
    // lets a tip appear meanwhile.
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        tips = velui::testing::texts(velui::testing::Kind::Tip);
        if (!tips.isEmpty())
            return tips.last();
        QTest::qWait(20);
    }
    return QString();
}

QString autostartEntry()
{
    return g_paths.configHome + QStringLiteral("/autostart/Harbrook.desktop");
}

} // namespace config_test
