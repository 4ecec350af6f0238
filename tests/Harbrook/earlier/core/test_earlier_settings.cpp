// The earlier settings rows, the earlier build's key pair and its set-up.
#include "earlier_core_support.h"

#include "cipher/CipherKeySettings.h"
#include "cipher/EarlierCipher.h"
#include "cipher/StringCipher.h"
#include "settings/settings.h"
#include "utils/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstring>

using earlier_test::column;
using earlier_test::count;
using earlier_test::sql;

namespace {

// Besides the empty tables, the inherited set-up drops the refusing triggers, so a test that stops
// halfway does not block the saves of the next one.
class EarlierSettingsRows : public earlier_test::EarlierDatabase
{
};

// Gives the same record on each call, so tests can use it both as input and as the expected
// result. Its ReconnetNum of 4 differs from the default 9, which tells a loaded row from an empty
// table.
SYSTEM_CONFIG sampleSystem()
{
    SYSTEM_CONFIG c;
    c.IsAutoRun = 1;
    copyTextCut(c.OSUsername, "backup-user");
    // The apostrophe would end a text literal if the value were pasted into an SQL statement, so
    // the round trip also covers quoting.
    copyTextCut(c.OSPassword, "os pass'word");
    c.IsEnableEmail = 1;
    c.ReconnetNum = 4;
    c.BackupParallelNumber = 3;
    c.EmailWhenFinishBackup = 1;
    return c;
}

MAIL_CONFIG sampleMail()
{
    MAIL_CONFIG m;
    copyTextCut(m.SMTPAddr, "127.0.0.1");
    copyTextCut(m.MailFrom, "from@example.org");
    copyTextCut(m.MailTo, "to@example.org");
    copyTextCut(m.MailName, "mailer");
    // The word "secret" is what the enciphering test searches for in the raw columns.
    copyTextCut(m.MailPassword, "mail secret");
    m.SMTPPort = 2525;
    return m;
}

// An empty table is not an error: load succeeds and leaves the defaults in the record.
TEST_F(EarlierSettingsRows, EmptyTablesGiveTheEarlierDefaults)
{
    SystemConfig system;
    MailConfig mail;
    ASSERT_TRUE(system.load());
    ASSERT_TRUE(mail.load());
    SYSTEM_CONFIG s;
    MAIL_CONFIG m;
    system.get(s);
    mail.get(m);
    EXPECT_EQ(s.BackupMode, 2);
    EXPECT_EQ(s.DiskMode, 0);
    EXPECT_EQ(s.ReconnetNum, 9);
    EXPECT_EQ(s.BackupParallelNumber, 0);
    EXPECT_EQ(s.IsAutoRun, 0);
    EXPECT_STREQ(s.OSUsername, "");
    EXPECT_EQ(m.SMTPPort, 25);
    EXPECT_EQ(m.EncryptionType, 0);
    EXPECT_STREQ(m.SMTPAddr, "");
}

TEST_F(EarlierSettingsRows, SavedRowsLoadBackWithSecretsEnciphered)
{
    SystemConfig system;
    MailConfig mail;
    ASSERT_TRUE(system.set(sampleSystem()));
    ASSERT_TRUE(mail.set(sampleMail()));

    // Reads the raw columns past the settings classes, so the check sees the stored form and not
    // the deciphered one.
    for (const char *statement : {"SELECT OSUsername FROM SystemConfig_Table", "SELECT OSPassword FROM SystemConfig_Table",
                                  "SELECT MailName FROM Mail_Table", "SELECT MailPassword FROM Mail_Table"}) {
        const std::vector<std::string> stored = column(statement);
        ASSERT_EQ(stored.size(), 1u) << statement;
        // An empty column would pass both searches below, so it is ruled out first.
        EXPECT_FALSE(stored[0].empty()) << statement;
        EXPECT_EQ(stored[0].find("backup-user"), std::string::npos) << statement;
        EXPECT_EQ(stored[0].find("secret"), std::string::npos) << statement;
    }

    // New objects are loaded because the first two already hold the records they were given and
    // would prove nothing about the database.
    SystemConfig reloadedSystem;
    MailConfig reloadedMail;
    ASSERT_TRUE(reloadedSystem.load());
    ASSERT_TRUE(reloadedMail.load());
    SYSTEM_CONFIG s;
    MAIL_CONFIG m;
    reloadedSystem.get(s);
    reloadedMail.get(m);
    const SYSTEM_CONFIG expectedSystem = sampleSystem();
    const MAIL_CONFIG expectedMail = sampleMail();
    // Compares whole records, including the bytes behind each text's terminator and any padding.
    // Loading must therefore leave the unused bytes as a new record has them, not just equal
    // texts.
    EXPECT_EQ(std::memcmp(&s, &expectedSystem, sizeof s), 0);
    EXPECT_EQ(std::memcmp(&m, &expectedMail, sizeof m), 0);
}

TEST_F(EarlierSettingsRows, SetWithAnUnchangedRecordStillRewritesTheRow)
{
    SystemConfig system;
    ASSERT_TRUE(system.set(sampleSystem()));
    // Removes the row behind the object's back. It can return only if set writes even when the new
    // record equals the held one.
    ASSERT_TRUE(sql("DELETE FROM SystemConfig_Table"));
    ASSERT_TRUE(system.set(sampleSystem()));
    EXPECT_EQ(column("SELECT ReconnetNum FROM SystemConfig_Table"), std::vector<std::string>{"4"});
}

// The earlier record has no AutoChangeToPlanBackup: a save keeps what the
// current build stored there, and a first row gets the current build's default.
TEST_F(EarlierSettingsRows, SaveKeepsTheCurrentBuildsPlanSwitch)
{
    // The table is empty at this point, so this save creates the first row, with the switch at 1.
    ASSERT_TRUE(saveSystemConfig(sampleSystem()));
    EXPECT_EQ(column("SELECT AutoChangeToPlanBackup FROM SystemConfig_Table"), std::vector<std::string>{"1"});
    // Stands in for a choice made in the current build; 0 differs from the first-row value, so a
    // reset would be seen.
    ASSERT_TRUE(sql("UPDATE SystemConfig_Table SET AutoChangeToPlanBackup = 0"));
    SYSTEM_CONFIG changed = sampleSystem();
    changed.ReconnetNum = 7;
    ASSERT_TRUE(saveSystemConfig(changed));
    EXPECT_EQ(column("SELECT AutoChangeToPlanBackup FROM SystemConfig_Table"), std::vector<std::string>{"0"});
    // The new count shows that the save did reach the row, so the kept switch is not just the
    // result of a save that did nothing.
    EXPECT_EQ(column("SELECT ReconnetNum FROM SystemConfig_Table"), std::vector<std::string>{"7"});
}

// A save the database refuses is reported, leaves the stored row and keeps the
// held record equal to it.
TEST_F(EarlierSettingsRows, RefusedSaveChangesNothing)
{
    SystemConfig system;
    MailConfig mail;
    ASSERT_TRUE(system.set(sampleSystem()));
    ASSERT_TRUE(mail.set(sampleMail()));
    // The triggers come after the first saves, which must succeed. They refuse inserts only, so a
    // save that removes the old row first has to undo that removal for the old values to remain.
    ASSERT_TRUE(sql("CREATE TRIGGER refuse_insert BEFORE INSERT ON SystemConfig_Table "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(sql("CREATE TRIGGER refuse_mail BEFORE INSERT ON Mail_Table "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    SYSTEM_CONFIG changed = sampleSystem();
    changed.ReconnetNum = 12;
    EXPECT_FALSE(system.set(changed));
    MAIL_CONFIG changedMail = sampleMail();
    changedMail.SMTPPort = 26;
    EXPECT_FALSE(mail.set(changedMail));
    sql("DROP TRIGGER refuse_mail");

    // The stored row must still be the first one: 4 and not 12, and for mail 2525 and not 26.
    EXPECT_EQ(column("SELECT ReconnetNum FROM SystemConfig_Table"), std::vector<std::string>{"4"});
    EXPECT_EQ(column("SELECT SMTPPort FROM Mail_Table"), std::vector<std::string>{"2525"});
    SYSTEM_CONFIG held;
    // The held record must not run ahead of the database, or the program would work with settings
    // that are gone after the next load.
    system.get(held);
    EXPECT_EQ(held.ReconnetNum, 4);
    MAIL_CONFIG heldMail;
    mail.get(heldMail);
    EXPECT_EQ(heldMail.SMTPPort, 2525);
}

// ---- The earlier build's key pair -----------------------------------------

TEST_F(EarlierSettingsRows, SecretsOfTheOtherBuildReadEmpty)
{
    // The settings file in the test's program folder supplies the current build's pair;
    // encipherSecret and decipherSecret work with the earlier one.
    const std::string settings = (earlier_test::programFolder() + "/CipherKeys.ini").toStdString();
    CipherKeySettings current;
    ASSERT_TRUE(loadCipherKeySettings(settings, current));

    std::string stored;
    ASSERT_TRUE(encipherSecret(stored, "earlier secret"));
    char field[32];
    decipherSecret(field, stored);
    EXPECT_STREQ(field, "earlier secret");
    {
        // The current build's working pair cannot read it ...
        ScopedCipherKey currentPair(current.defaultPair);
        // The current build's pair is in force only inside this block, so both string calls here
        // act as that build would.
        std::string plain;
        EXPECT_FALSE(decryptString(plain, stored));
        // ... and what it stores reads empty in the earlier build.
        ASSERT_TRUE(encryptString(stored, "current secret"));
    }
    // The block has ended, so this runs without the current build's pair, on text that was
    // enciphered under it.
    decipherSecret(field, stored);
    // The field still held "earlier secret" from the first call. A failed decipher must clear it,
    // not leave the old text standing.
    EXPECT_STREQ(field, "");
}

// Needs no database, so it works on a settings file of its own in a temporary folder.
TEST(EarlierKeySettings, StatusOfTheEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("keys.ini");
    struct Case {
        const char *text;
        EarlierSettingsStatus status;
    };
    const std::string current = harbrook_test::testKeySettings();
    // The first entry is well formed and the second has none of the three entries. The others have
    // a key of 5 characters, a 16-character IV with a blank in it, and no sample password. A
    // partly present set counts as Damaged, not Missing.
    const Case cases[] = {
        {"EarlierKey=Abcdefgh1jklm!.n\nEarlierIV=0123456789012345\nEarlierSamplePassword=xyz00001\n",
         EarlierSettingsStatus::Complete},
        {"", EarlierSettingsStatus::Missing},
        {"EarlierKey=short\nEarlierIV=0123456789012345\nEarlierSamplePassword=xyz00001\n",
         EarlierSettingsStatus::Damaged},
        {"EarlierKey=Abcdefgh1jklm!.n\nEarlierIV=01234567 9012345\nEarlierSamplePassword=xyz00001\n",
         EarlierSettingsStatus::Damaged},
        {"EarlierKey=Abcdefgh1jklm!.n\nEarlierIV=0123456789012345\n", EarlierSettingsStatus::Damaged},
    };
    for (const Case &c : cases) {
        // Truncating removes the previous case's entries, so each file holds only the current
        // build's settings and one case.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((current + c.text).c_str());
        // The text has to be on disk before the loader opens the file by its path.
        file.close();
        EarlierSettings read;
        std::string error;
        EXPECT_EQ(loadEarlierSettings(path.toStdString(), read, &error), c.status) << c.text;
        // The pair is usable only when all three entries are good. In the last case key and IV are
        // well formed, yet the absent sample password must still leave the pair unusable.
        EXPECT_EQ(read.pair.usable(), c.status == EarlierSettingsStatus::Complete) << c.text;
        EXPECT_EQ(error.empty(), c.status == EarlierSettingsStatus::Complete) << c.text;
        // The current build's pairs do not depend on the earlier entries.
        CipherKeySettings pairs;
        EXPECT_TRUE(loadCipherKeySettings(path.toStdString(), pairs)) << c.text;
    }
    EarlierSettings read;
    loadEarlierSettings(path.toStdString(), read);
    // A file that does not exist is Damaged; Missing is reported for a readable file that simply
    // has no earlier entries.
    EXPECT_EQ(loadEarlierSettings((dir.path() + "/none.ini").toStdString(), read),
              EarlierSettingsStatus::Damaged);
}

// ---- key-setup: the build tool that lays out the settings file --------------

struct KeySetupRun {
    int exitCode;
    // Holds standard error only, where the tool names a damaged entry.
    QString output;
};

// Runs the real tool on the given settings file. The last argument lies under dir, so the test's
// temporary folder is named there and not the source tree.
KeySetupRun runKeySetup(const QString &keys, const QString &dir)
{
    QProcess process;
    process.start(QStringLiteral(HARBROOK_KEY_SETUP),
                  {keys, QStringLiteral(HARBROOK_SOURCE_DIR "/src/Harbrook/maintain/DESetup.xml.benchmark"),
                   dir + "/maintain/DESetup.xml.benchmark"});
    // Exit code and output are read after this wait, since they are final only once the tool has
    // ended. The wait lasts 30 seconds at most.
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// Gives an empty text when the file cannot be opened, so a missing file looks the same as an empty
// one.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(KeySetup, NewFileHoldsEveryEntryInItsForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString keys = dir.filePath("CipherKeys.ini");
    ASSERT_EQ(runKeySetup(keys, dir.path()).exitCode, 0);
    // The file holds keys, so neither the group nor others may have read permission; the masked
    // bits must both be off.
    EXPECT_EQ(QFileInfo(keys).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    EarlierSettings read;
    ASSERT_EQ(loadEarlierSettings(keys.toStdString(), read), EarlierSettingsStatus::Complete);
    const QString key = QString::fromStdString(read.pair.key);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9!$%&*+\\-.:?@_~]{16}$").match(key).hasMatch()) << read.pair.key;
    // One digit and 13 letters leave 16 - 1 - 13 = 2 places for the punctuation signs allowed
    // above.
    EXPECT_EQ(key.count(QRegularExpression("[0-9]")), 1) << read.pair.key;
    EXPECT_EQ(key.count(QRegularExpression("[A-Za-z]")), 13) << read.pair.key;
    EXPECT_TRUE(QRegularExpression("^[0-9]{16}$").match(QString::fromStdString(read.pair.iv)).hasMatch());
    // Three small letters and five digits, as in the "xyz00001" used by the status test.
    EXPECT_TRUE(QRegularExpression("^[a-z]{3}[0-9]{5}$")
                    .match(QString::fromStdString(read.samplePassword))
                    .hasMatch());
    CipherKeySettings pairs;
    EXPECT_TRUE(loadCipherKeySettings(keys.toStdString(), pairs));
}

TEST(KeySetup, AnOlderFileGetsTheEarlierEntriesAndKeepsItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString keys = dir.filePath("CipherKeys.ini");
    {
        // The inner block closes the file at its end, which writes out the buffered text before
        // the tool reads it.
        QFile f(keys);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# older file\n");
        f.write(harbrook_test::testKeySettings());
    }
    const QString before = readAll(keys);
    const KeySetupRun run = runKeySetup(keys, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString after = readAll(keys);
    // The old text, its comment line included, must stay unchanged at the start, with new entries
    // following it.
    EXPECT_TRUE(after.startsWith(before));
    EarlierSettings read;
    EXPECT_EQ(loadEarlierSettings(keys.toStdString(), read), EarlierSettingsStatus::Complete);

    // Nothing changes on the next build.
    ASSERT_EQ(runKeySetup(keys, dir.path()).exitCode, 0);
    // A complete file must be left alone. New keys on each build would make the secrets stored
    // under the old ones unreadable.
    EXPECT_EQ(readAll(keys), after);

    // A damaged entry is reported and left for the user to mend.
    QString damaged = after;
    // Shortens the IV to three digits and leaves the key and sample password intact, so exactly
    // one entry is bad.
    damaged.replace(QRegularExpression("EarlierIV=[0-9]+"), "EarlierIV=123");
    {
        QFile f(keys);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged.toUtf8());
    }
    const KeySetupRun refused = runKeySetup(keys, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.contains("EarlierIV")) << refused.output.toStdString();
    // The tool must not replace the bad entry itself: it exits with 1, names EarlierIV and leaves
    // the file as it found it.
    EXPECT_EQ(readAll(keys), damaged);
}

} // namespace
