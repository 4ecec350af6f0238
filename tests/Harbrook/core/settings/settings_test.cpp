/*
 * Checks how the system and mail settings are loaded from and saved to the database, above all how
 * their secrets behave when the cipher key is missing, different or damaged. A global environment
 * prepares the program folder, the key pair and the database once; the fixture then empties both
 * settings tables before each test. Tests save through one settings object and load through a
 * fresh one, so that values come from the table and not from memory, and they look at the raw
 * columns with small SQL helpers. The current key pair is process-wide state, so a test that
 * changes it has to put kTestPair back.
 */
#include "settings/settings.h"

#include "cipher/CipherKeySettings.h"
#include "cipher/KeyFileConfig.h"
#include "cipher/StringCipher.h"
#include "database/DeviceDao.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "program_folder.h"
#include "qrm_path.h"
#include "file_content.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>

namespace {

// kTestPair is the pair in force during the tests; text enciphered under kOtherPair stands for a
// secret that the current pair cannot read.
const CipherKey kTestPair{"settings key 16b", "settings iv 16 b"};
const CipherKey kOtherPair{"other key 16 byt", "other iv 16 byte"};

// A temporary program folder with a copy of the shipped database, in place
// before the first database access of the process.
class ProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path()));
        swapCipherKey(kTestPair);
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

::testing::Environment *const g_programFolder =
    ::testing::AddGlobalTestEnvironment(new ProgramFolder);

// Gives the caller no result, so a statement that fails shows up only in the checks that follow.
void exec(const char *sql, const CSQLite3Values &values = CSQLite3Values())
{
    CSQLite3DB::instance()->execDML(sql, values);
}

// COUNT(*) gives a row even for an empty table, so -1 means that the query itself failed. The
// table name is pasted into the SQL, so pass only fixed names.
int rowCount(const char *table)
{
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query((std::string("SELECT COUNT(*) FROM ") + table).c_str(), rows);
    return rows.eof() ? -1 : rows.getIntField(0);
}

// Raw text of one column in the first row, counted from 0 in table order: in Mail_Table 0 is
// SMTPAddr and 5 the enciphered password. An empty table and an empty column both give an empty
// string.
std::string column(const char *table, int index)
{
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query((std::string("SELECT * FROM ") + table).c_str(), rows);
    return rows.eof() ? std::string() : rows.getStringField(index);
}

// Enciphers under the given pair as a save would, which lets a test insert rows directly. The
// scoped key puts the former pair back on return.
std::string stored(const std::string &plain, const CipherKey &pair = kTestPair)
{
    ScopedCipherKey scoped(pair);
    std::string out;
    encryptString(out, plain);
    return out;
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exec("DELETE FROM SystemConfig_Table");
        exec("DELETE FROM Mail_Table");
        // A test that stops early can leave its trigger behind in the shared database, where it
        // would refuse later inserts.
        exec("DROP TRIGGER IF EXISTS refuse_mail");
    }
};

} // namespace

TEST_F(SettingsTest, EmptyTablesKeepTheDefaults)
{
    SystemConfig system;
    ASSERT_TRUE(system.load());
    SYSTEM_CONFIG s;
    EXPECT_EQ(system.get(&s), 0);
    // get() and config() have to hand out the same bytes, not just equal fields.
    EXPECT_EQ(std::memcmp(&s, &system.config(), sizeof s), 0);
    EXPECT_EQ(s.BackupMode, 2);
    EXPECT_EQ(s.DiskMode, 1);
    EXPECT_EQ(s.ReconnetNum, 13);
    EXPECT_EQ(s.BackupParallelNumber, 4);
    EXPECT_EQ(s.AutoChangeToPlanBackup, 1);
    EXPECT_EQ(s.IsAutoRun, 0);
    EXPECT_STREQ(s.OSUsername, "");
    EXPECT_STREQ(s.Disk, "");

    MailConfig mail;
    ASSERT_TRUE(mail.load());
    EXPECT_EQ(mail.config().SMTPPort, 25);
    EXPECT_EQ(mail.config().EncryptionType, 2);
    EXPECT_STREQ(mail.config().SMTPAddr, "");

    ASSERT_NE(g_systemConfig, nullptr);
    ASSERT_NE(g_mailConfig, nullptr);
    // Holds the default only because the tests here save through their own objects and leave the
    // global ones alone.
    EXPECT_EQ(g_systemConfig->config().ReconnetNum, 13);
}

TEST_F(SettingsTest, SecretsAreStoredEncipheredAndRoundTrip)
{
    SYSTEM_CONFIG s;
    std::strcpy(s.OSUsername, "operator");
    std::strcpy(s.OSPassword, "s3cret pass");
    std::strcpy(s.Disk, "DEF");
    s.BackupMode = 0;
    s.IsEnableEmail = 1;
    s.ReconnetNum = 5;
    s.EmailWhenFinishBackup = 1;
    s.AutoChangeToPlanBackup = 0;
    SystemConfig system;
    ASSERT_TRUE(system.set(s));

    MAIL_CONFIG m;
    std::strcpy(m.SMTPAddr, "smtp.example.org");
    std::strcpy(m.MailTo, "ops@example.org");
    std::strcpy(m.MailName, "mailer");
    std::strcpy(m.MailPassword, "mail password");
    m.SMTPPort = 587;
    m.EncryptionType = 1;
    MailConfig mail;
    ASSERT_TRUE(mail.set(m));

    EXPECT_EQ(rowCount("SystemConfig_Table"), 1);
    EXPECT_EQ(rowCount("Mail_Table"), 1);
    // These columns hold the two user names and the two passwords. Searching for "pass" covers
    // both "s3cret pass" and "mail password".
    for (const std::string &text : {column("SystemConfig_Table", 1), column("SystemConfig_Table", 2),
                                    column("Mail_Table", 4), column("Mail_Table", 5)}) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("operator"), std::string::npos);
        EXPECT_EQ(text.find("pass"), std::string::npos);
        EXPECT_EQ(text.find("mailer"), std::string::npos);
    }
    EXPECT_EQ(column("SystemConfig_Table", 5), "DEF");

    SystemConfig systemAgain;
    ASSERT_TRUE(systemAgain.load());
    // A byte comparison also covers what lies behind each text's terminator, so load has to leave
    // those bytes as a fresh record has them.
    EXPECT_EQ(std::memcmp(&systemAgain.config(), &s, sizeof s), 0);
    MailConfig mailAgain;
    ASSERT_TRUE(mailAgain.load());
    EXPECT_EQ(std::memcmp(&mailAgain.config(), &m, sizeof m), 0);

    // An equal record is saved again all the same.
    exec("DELETE FROM SystemConfig_Table");
    // The row was deleted behind the object's back while its record still equals s. A set() that
    // skipped unchanged records would leave the table empty.
    ASSERT_TRUE(systemAgain.set(s));
    EXPECT_EQ(rowCount("SystemConfig_Table"), 1);
}

TEST_F(SettingsTest, UndecipherableSecretsLoadEmptyAndLongTextsAreCut)
{
    const std::string sixty(60, 'p');
    // The row is written past the settings classes to hold values they would not store: 7 in the
    // flag IsAutoRun, a user name under the other pair, and texts longer than their fields.
    exec("INSERT INTO SystemConfig_Table VALUES (7, ?, ?, 1, 0, ?, 1, 3, 2, 0, 1, 0, 1, 0)",
         {stored("someone", kOtherPair), stored(sixty), std::string(30, 'D')});
    exec("INSERT INTO Mail_Table VALUES (?, 'a@b', 'c@d', '', ?, ?, '', ?, 465, 1)",
         {std::string(200, 's'), std::string("not enciphered"), stored(std::string(100, 'm')),
          std::string(300, 'x')});

    SystemConfig system;
    ASSERT_TRUE(system.load());
    const SYSTEM_CONFIG &s = system.config();
    EXPECT_STREQ(s.OSUsername, "") << "enciphered under another pair";
    // The cut applies to the deciphered text: 60 characters go in and the first 43 come out, still
    // terminated.
    EXPECT_EQ(std::string(s.OSPassword), sixty.substr(0, 43));
    EXPECT_EQ(std::string(s.Disk), std::string(25, 'D'));
    EXPECT_EQ(s.IsAutoRun, 1) << "non-zero reads as 1";
    EXPECT_EQ(s.BackupMode, 1);
    EXPECT_EQ(s.ReconnetNum, 3);
    EXPECT_EQ(s.BackupParallelNumber, 2);
    EXPECT_EQ(s.EmailWhenFinishBackup, 1);
    EXPECT_EQ(s.EmailWhenDiscardPastRecord, 1);
    EXPECT_EQ(s.AutoChangeToPlanBackup, 0);

    MailConfig mail;
    ASSERT_TRUE(mail.load());
    const MAIL_CONFIG &m = mail.config();
    EXPECT_EQ(std::string(m.SMTPAddr), std::string(127, 's'));
    // Text that was never enciphered loads as empty and is not passed through as it stands.
    EXPECT_STREQ(m.MailName, "");
    EXPECT_EQ(std::string(m.MailPassword), std::string(63, 'm'));
    EXPECT_EQ(std::string(m.Subject), std::string(255, 'x'));
    EXPECT_EQ(m.SMTPPort, 465);
    EXPECT_EQ(m.EncryptionType, 1);
}

TEST_F(SettingsTest, FailedSavesKeepTheStoredRow)
{
    MAIL_CONFIG m;
    std::strcpy(m.SMTPAddr, "first.example.org");
    std::strcpy(m.MailPassword, "old password");
    MailConfig mail;
    ASSERT_TRUE(mail.set(m));
    // The raw cipher text is kept so that the later checks can show that the stored value itself
    // did not change.
    const std::string oldPassword = column("Mail_Table", 5);

    // The secret cannot be enciphered: nothing is stored.
    std::strcpy(m.SMTPAddr, "second.example.org");
    std::strcpy(m.MailPassword, "new password");
    {
        // Enciphering fails under a default-constructed pair. The block ends its effect, so the
        // saves after it use the test pair again.
        ScopedCipherKey broken(CipherKey{});
        EXPECT_FALSE(mail.set(m));
    }
    // The address needs no cipher, yet it keeps its old value too: a record is saved whole or not
    // at all.
    EXPECT_EQ(column("Mail_Table", 0), "first.example.org");
    EXPECT_EQ(column("Mail_Table", 5), oldPassword);

    // The insert fails after the delete: the delete is rolled back.
    exec("CREATE TRIGGER refuse_mail BEFORE INSERT ON Mail_Table "
         "WHEN NEW.SMTPAddr = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::strcpy(m.SMTPAddr, "refused");
    EXPECT_FALSE(mail.set(m));
    EXPECT_EQ(rowCount("Mail_Table"), 1);
    EXPECT_EQ(column("Mail_Table", 0), "first.example.org");
    // Zero shows that the failed save closed the transaction it had opened; one left open would
    // swallow later writes.
    EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);

    // Read back through a new object, so the old password comes from the table.
    MailConfig reloaded;
    ASSERT_TRUE(reloaded.load());
    EXPECT_STREQ(reloaded.config().MailPassword, "old password");

    EXPECT_TRUE(reloaded.clearMailConfigRows());
    EXPECT_EQ(rowCount("Mail_Table"), 0);
}

TEST_F(SettingsTest, AFailedSaveInsideACallersTransactionMakesItsCommitFail)
{
    // `raise` is the SQLite action the trigger takes. ABORT undoes the failing statement and
    // leaves the transaction open, so later statements still run; ROLLBACK ends the whole
    // transaction at once, and later ones must be refused or they would be stored on their own.
    struct Case { const char *what, *raise; bool laterStatementsRun; };
    const Case cases[] = {
        {"the insert is refused", "ABORT", true},
        {"the database ends the transaction", "ROLLBACK", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test, not per case, so each round clears what the round before left.
        exec("DELETE FROM Group_Table");
        exec("DELETE FROM Mail_Table");
        exec("DROP TRIGGER IF EXISTS refuse_mail");
        MAIL_CONFIG m;
        std::strcpy(m.SMTPAddr, "first.example.org");
        MailConfig mail;
        ASSERT_TRUE(mail.set(m));
        exec((std::string("CREATE TRIGGER refuse_mail BEFORE INSERT ON Mail_Table "
                          "WHEN NEW.SMTPAddr = 'refused' BEGIN SELECT RAISE(") +
              c.raise + ", 'refused'); END").c_str());

        // A plan page: its own changes, a settings save, more changes, commit.
        ASSERT_TRUE(g_dataCenter->beginTransaction());
        EXPECT_TRUE(insertGroup(0, 1, "Before", "", 0, 0, 0));
        // The save runs inside the caller's transaction, so it cannot roll back alone. Its failure
        // has to be remembered until the commit, which then fails even for a caller that ignored
        // the result of set().
        std::strcpy(m.SMTPAddr, "refused");
        EXPECT_FALSE(mail.set(m)) << "the failed save is reported";
        EXPECT_EQ(insertGroup(1, 1, "After", "", 0, 0, 0), c.laterStatementsRun);
        EXPECT_FALSE(g_dataCenter->commitTransaction()) << "and the caller's commit fails";

        EXPECT_EQ(CSQLite3DB::instance()->transactionDepth(), 0);
        // Neither "Before" nor "After" may survive, although "Before" was inserted successfully
        // ahead of the failed save.
        EXPECT_EQ(rowCount("Group_Table"), 0) << "nothing of the transaction is stored";
        EXPECT_EQ(column("Mail_Table", 0), "first.example.org");
    }
    exec("DROP TRIGGER refuse_mail");
}

TEST_F(SettingsTest, ADamagedKeyFileStoresNoSecretAndTheRestoredOneReadsThemAll)
{
    // A program folder with its key settings and key-file template.
    const QString folder = QString::fromStdString(qrm::programDir());
    const QString keyFile = folder + "DESetup.xml";
    ASSERT_TRUE(writeFile(folder + "CipherKeys.ini", harbrook_test::testKeySettings()));
    QDir(folder).mkpath("maintain");
    {
        // The template is enciphered under the pair for key files, not the one for settings. The
        // scope ends before initCipherKeyFile, which installs a pair of its own.
        ScopedCipherKey keyFilePair(keyFileCipherKey());
        std::string stored;
        ASSERT_TRUE(encryptString(stored, "<DESetup><Segments><a/><b/><c/><d/></Segments></DESetup>"));
        ASSERT_TRUE(writeFile(folder + "maintain/DESetup.xml.benchmark", QByteArray::fromStdString(stored)));
    }
    KeyFileConfig first;
    ASSERT_EQ(initCipherKeyFile(first).status, KeyFileStatus::Installed);

    MAIL_CONFIG m;
    std::strcpy(m.MailName, "mailer");
    std::strcpy(m.MailPassword, "mail password");
    MailConfig mail;
    ASSERT_TRUE(mail.set(m));
    SYSTEM_CONFIG s;
    std::strcpy(s.OSPassword, "os password");
    SystemConfig system;
    ASSERT_TRUE(system.set(s));
    DEVICE_INFO device;
    std::strcpy(device.DeviceName, "Gate");
    std::strcpy(device.Password, "device password");
    device.Port = 8000;
    exec("DELETE FROM Device_Table");
    ASSERT_TRUE(insertDevice(5, device));
    // The three cipher texts are joined so that one comparison later shows whether any of them
    // changed.
    const std::string stored = column("Mail_Table", 5) + column("SystemConfig_Table", 2) + column("Device_Table", 5);

    // The key file is damaged: nothing reads a secret, nothing writes one.
    const QByteArray good = readFile(keyFile);
    // Half of the file is still there, so this is a damaged file and not a missing one. The good
    // bytes were read beforehand to restore them later.
    ASSERT_TRUE(writeFile(keyFile, good.left(good.size() / 2)));
    KeyFileConfig damaged;
    const KeyFileStartup result = initCipherKeyFile(damaged);
    EXPECT_EQ(result.status, KeyFileStatus::Unreadable);
    EXPECT_EQ(result.failedFile, keyFile);
    MailConfig mailNow;
    ASSERT_TRUE(mailNow.load());
    EXPECT_STREQ(mailNow.config().MailPassword, "");
    // The record was loaded without its secrets, so its password is empty. Saving it for the sake
    // of the port would replace the stored password with nothing; the save has to fail instead.
    MAIL_CONFIG portOnly = mailNow.config();
    portOnly.SMTPPort = 2525;
    EXPECT_FALSE(mailNow.set(portOnly)) << "an unrelated change writes no password back";
    SystemConfig systemNow;
    ASSERT_TRUE(systemNow.load());
    SYSTEM_CONFIG modeOnly = systemNow.config();
    modeOnly.BackupMode = 0;
    EXPECT_FALSE(systemNow.set(modeOnly));
    EXPECT_FALSE(insertDevice(6, device));
    EXPECT_EQ(column("Mail_Table", 5) + column("SystemConfig_Table", 2) + column("Device_Table", 5), stored);
    // The port is still the default of 25 and not 2525, so no part of the refused record was
    // written.
    EXPECT_EQ(column("Mail_Table", 8), "25");

    // Restored, it reads every stored secret again.
    ASSERT_TRUE(writeFile(keyFile, good));
    KeyFileConfig restored;
    // The same bytes give the same pair again, which is why the cipher texts stored before the
    // damage can be read.
    ASSERT_EQ(initCipherKeyFile(restored).status, KeyFileStatus::Installed);
    MailConfig mailAgain;
    ASSERT_TRUE(mailAgain.load());
    EXPECT_STREQ(mailAgain.config().MailName, "mailer");
    EXPECT_STREQ(mailAgain.config().MailPassword, "mail password");
    SystemConfig systemAgain;
    ASSERT_TRUE(systemAgain.load());
    EXPECT_STREQ(systemAgain.config().OSPassword, "os password");
    DEVICE_INFO loaded;
    ASSERT_TRUE(selectDevice(5, loaded));
    EXPECT_STREQ(loaded.Password, "device password");

    exec("DELETE FROM Device_Table");
    QFile::remove(keyFile);
    // initCipherKeyFile replaced the process-wide pair, and the fixture does not reset it, so the
    // pair the other tests rely on is put back here.
    swapCipherKey(kTestPair);
}
