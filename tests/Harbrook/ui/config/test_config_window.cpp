// The system configuration window: loading the stored settings into its
// three pages, the save sequence, its signals to the backup engine, and
// start with the session.

#include "config_fixture.h"

#include "config/BasicParametersWidget.h"
#include "config/ConfigMainPage.h"
#include "config/ConfigWidget.h"
#include "config/DiskParametersWidget.h"
#include "config/EmailParametersWidget.h"

#include <velui.h>
#include <widgets/AnimationGroupWidget.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <vector>

using namespace config_test;

namespace {

using velui::testing::Kind;

// The window as the main window shows it, with spies on what it reports.
struct Window {
    // The spies are attached before showConfig, so a signal sent while the settings load would be
    // counted as well. Settings a test needs must be stored before it creates a Window, because
    // the loading happens here.
    Window()
        : paraNum(&widget, &ConfigWidget::signalParaNumChanged)
        , diskChanged(&widget, &ConfigWidget::signalDiskChanged)
        , homePage(&widget, &ConfigWidget::signalHomePage)
    {
        widget.resize(1280, 760);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.onSetFocus();
        widget.showConfig();
    }

    ConfigMainPage* page() const { return widget.mainPage(); }
    // Finds the row by the drive letter taken from the text in column 2, then the box inside the
    // cell widget of column 1. A missing row records a failure and gives null, which the callers
    // do not expect.
    QCheckBox* diskBox(QChar letter) const
    {
        QTableWidget* table = child<QTableWidget>(page()->diskPage(), "tableWidget");
        for (int row = 0; row < table->rowCount(); ++row) {
            if (DiskParametersWidget::driveLetter(table->item(row, 2)->text()) == letter)
                return table->cellWidget(row, 1)->findChild<QCheckBox*>();
        }
        ADD_FAILURE() << "no row for " << letter.toLatin1();
        return nullptr;
    }
    // Runs the event loop in steps of 10 ms, at most 100 times, so for about a second. It returns
    // without a failure even if the stack still slides.
    void waitForSlide() const
    {
        for (int i = 0; i < 100 && page()->pageStack()->isSliding(); ++i)
            QTest::qWait(10);
    }
    // The page's own buttons, found under their current object names.
    QPushButton* navButton(const char* base) const
    {
        // Only the start of the name is compared, because a button's object name changes with its
        // state: the chosen one ends in "_Checked".
        for (QPushButton* button : page()->findChildren<QPushButton*>()) {
            if (button->objectName().startsWith(QString::fromLatin1(base)))
                return button;
        }
        return nullptr;
    }
    // Sends a real mouse click, so the save runs the way a user starts it. A test that expects the
    // disk question queues the answer before calling this.
    void ok() { QTest::mouseClick(widget.okButton(), Qt::LeftButton); }

    // Declared before the spies, which take its address: members are built in this order and
    // destroyed in reverse, so the window outlives its spies.
    ConfigWidget widget;
    QSignalSpy paraNum;
    QSignalSpy diskChanged;
    QSignalSpy homePage;
};

// Compares every byte of the record, including what follows the end of a text and any padding. Two
// records with equal texts can therefore still differ, so the tests compare records that went
// through the settings objects.
bool sameSystem(const SYSTEM_CONFIG& a, const SYSTEM_CONFIG& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameMail(const MAIL_CONFIG& a, const MAIL_CONFIG& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fills both records with values that mostly differ from what the test types later, so a field
// that is not saved shows up. A failed ASSERT here leaves only this helper; the calling test goes
// on.
void storeFullSettings()
{
    SYSTEM_CONFIG s;
    s.IsAutoRun = 0;
    std::strcpy(s.OSUsername, "old user");
    std::strcpy(s.OSPassword, "old password");
    s.BackupMode = 1;
    s.DiskMode = 0;
    // One letter for each chosen drive: "DF" checks the boxes of D and F and leaves E open.
    std::strcpy(s.Disk, "DF");
    s.IsEnableEmail = 1;
    s.ReconnetNum = 7;
    s.BackupParallelNumber = 9;
    s.EmailWhenStartBackup = 1;
    s.EmailWhenFinishBackup = 1;
    s.EmailWhenBackupException = 0;
    s.EmailWhenDiscardPastRecord = 1;
    s.AutoChangeToPlanBackup = 0;
    ASSERT_TRUE(g_systemConfig->set(s));

    MAIL_CONFIG m;
    std::strcpy(m.SMTPAddr, "mail.example.test");
    std::strcpy(m.MailFrom, "from@example.test");
    std::strcpy(m.MailTo, "to@example.test");
    std::strcpy(m.MailCc, "cc@example.test");
    std::strcpy(m.MailName, "account");
    // The accented letter checks that the password survives the way through the database and back
    // into the field as text, not only as ASCII.
    std::strcpy(m.MailPassword, "Sécret");
    std::strcpy(m.Body, "stored body");
    std::strcpy(m.Subject, "stored subject");
    m.SMTPPort = 2525;
    // 2 selects the SSL button; the test later picks STARTTLS, which is stored as 1.
    m.EncryptionType = 2;
    ASSERT_TRUE(g_mailConfig->set(m));
}

} // namespace

// Follows one set of values the whole way round: from the database into the pages, changed by
// hand, saved, read back from the database and shown again. It ends with an input that Cancel
// throws away.
TEST_F(ConfigTest, EveryFieldLoadsAndSavesAndTheWindowReopensOnStoredValues)
{
    storeFullSettings();
    Window w;
    EmailParametersWidget* email = w.page()->emailPage();
    BasicParametersWidget* basic = w.page()->basicPage();
    DiskParametersWidget* disk = w.page()->diskPage();

    // Loaded as stored.
    EXPECT_EQ(w.page()->currentPage(), 0);
    EXPECT_TRUE(w.diskBox('D')->isChecked());
    EXPECT_FALSE(w.diskBox('E')->isChecked());
    EXPECT_TRUE(w.diskBox('F')->isChecked());
    // DiskMode 0 stands for the overwrite button. The other button, clicked below, is stored as 1.
    EXPECT_TRUE(child<QRadioButton>(disk, "overwriteRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(email, "notifyCheckBox")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(email, "sslRadioBtn")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(email, "downloadComplete")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(email, "downLoadExceptionCheckBox")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(email, "pastUnCompleted")->isChecked());
    EXPECT_EQ(child<QLineEdit>(email, "smtpServerEdit")->text(), QStringLiteral("mail.example.test"));
    EXPECT_EQ(child<QLineEdit>(email, "senderAddressEdit")->text(), QStringLiteral("from@example.test"));
    EXPECT_EQ(child<QLineEdit>(email, "recipientAddressEdit")->text(), QStringLiteral("to@example.test"));
    EXPECT_EQ(child<QLineEdit>(email, "userNameEdit")->text(), QStringLiteral("account"));
    EXPECT_EQ(child<QLineEdit>(email, "passwordEdit")->text(), QStringLiteral("Sécret"));
    EXPECT_EQ(child<QLineEdit>(email, "portEdit")->text(), QStringLiteral("2525"));
    EXPECT_FALSE(child<QCheckBox>(basic, "autoCheckBox")->isChecked());
    EXPECT_EQ(child<QSpinBox>(basic, "m_maxReconnSpinBox")->value(), 7);
    EXPECT_EQ(child<QSpinBox>(basic, "m_maxBackupSpinBox")->value(), 9);
    // The OS account rows never appear.
    EXPECT_FALSE(child<QWidget>(basic, "frame_2")->isVisible());
    EXPECT_FALSE(child<QWidget>(basic, "frame_3")->isVisible());

    // A user changes every field.
    clickIndicator(w.diskBox('F'));
    clickIndicator(w.diskBox('E'));
    clickIndicator(child<QRadioButton>(disk, "stopDownloadRadioButton"));
    // Changing the page starts a slide, so the test waits for it to end before it clicks and types
    // on the new page.
    QTest::mouseClick(w.navButton("m_emailBtn"), Qt::LeftButton);
    w.waitForSlide();
    EXPECT_EQ(w.page()->currentPage(), 1);
    clickIndicator(child<QRadioButton>(email, "starttlsRadioBtn"));
    clickIndicator(child<QCheckBox>(email, "pastUnCompleted"));
    clickIndicator(child<QCheckBox>(email, "downLoadExceptionCheckBox"));
    // The blanks around the address are dropped on saving, as are those around the account name.
    // The password keeps its blanks, since they may belong to it.
    typeInto(child<QLineEdit>(email, "recipientAddressEdit"), QStringLiteral("  new-to@example.test "));
    typeInto(child<QLineEdit>(email, "smtpServerEdit"), QStringLiteral("smtp.example.test"));
    typeInto(child<QLineEdit>(email, "senderAddressEdit"), QStringLiteral("new-from@example.test"));
    typeInto(child<QLineEdit>(email, "portEdit"), QString());
    typeInto(child<QLineEdit>(email, "userNameEdit"), QStringLiteral(" new account "));
    typeInto(child<QLineEdit>(email, "passwordEdit"), QStringLiteral(" pw with blanks "));
    QTest::mouseClick(w.navButton("m_baseBtn"), Qt::LeftButton);
    w.waitForSlide();
    clickIndicator(child<QCheckBox>(basic, "autoCheckBox"));
    typeInto(child<QSpinBox>(basic, "m_maxReconnSpinBox"), QStringLiteral("12"));
    typeInto(child<QSpinBox>(basic, "m_maxBackupSpinBox"), QStringLiteral("3"));

    // Queued before the click, because the question comes up during the save and takes its answer
    // from here. 1 accepts the change.
    velui::testing::pushAnswer(1);
    w.ok();

    EXPECT_EQ(velui::testing::texts(Kind::Question),
              QStringList{QStringLiteral("Modify Disk need to reboot Backup,Are you sure?")});
    // The signal carries the new number of parallel backups, 3 instead of the stored 9, not the
    // number of reconnections that changed as well.
    ASSERT_EQ(w.paraNum.count(), 1);
    EXPECT_EQ(w.paraNum.at(0).at(0).toInt(), 3);
    EXPECT_EQ(w.diskChanged.count(), 1);
    EXPECT_EQ(w.homePage.count(), 1);
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{QStringLiteral("Save successful")});

    const SYSTEM_CONFIG s = storedSystem();
    EXPECT_EQ(s.IsAutoRun, 1);
    // The account was stored as "old user" and its rows stay hidden, yet a save empties both of
    // its texts.
    EXPECT_STREQ(s.OSUsername, "");
    EXPECT_STREQ(s.OSPassword, "");
    // A save writes 2 whatever was there before: 1 in this test, 0 in the next one.
    EXPECT_EQ(s.BackupMode, 2);
    EXPECT_EQ(s.DiskMode, 1);
    EXPECT_STREQ(s.Disk, "DE");
    EXPECT_EQ(s.IsEnableEmail, 1);
    EXPECT_EQ(s.ReconnetNum, 12);
    EXPECT_EQ(s.BackupParallelNumber, 3);
    // No control was touched for this flag, but it goes from 1 to 0. AutoChangeToPlanBackup is
    // likewise set from 0 to 1 by the save itself.
    EXPECT_EQ(s.EmailWhenStartBackup, 0);
    EXPECT_EQ(s.EmailWhenFinishBackup, 1);
    EXPECT_EQ(s.EmailWhenBackupException, 1);
    EXPECT_EQ(s.EmailWhenDiscardPastRecord, 0);
    EXPECT_EQ(s.AutoChangeToPlanBackup, 1);
    // The settings object in memory must match the database byte for byte, because other code
    // reads the settings from memory.
    EXPECT_TRUE(sameSystem(s, g_systemConfig->config()));

    const MAIL_CONFIG m = storedMail();
    EXPECT_STREQ(m.SMTPAddr, "smtp.example.test");
    EXPECT_STREQ(m.MailFrom, "new-from@example.test");
    EXPECT_STREQ(m.MailTo, "new-to@example.test");
    // The copy address, body and subject were filled before. The save leaves them empty, not as
    // they were stored.
    EXPECT_STREQ(m.MailCc, "");
    EXPECT_STREQ(m.MailName, "new account");
    EXPECT_STREQ(m.MailPassword, " pw with blanks ");
    EXPECT_STREQ(m.Body, "");
    EXPECT_STREQ(m.Subject, "");
    EXPECT_EQ(m.SMTPPort, 0);          // an empty port is stored as 0
    EXPECT_EQ(m.EncryptionType, 1);    // STARTTLS
    EXPECT_TRUE(sameMail(m, g_mailConfig->config()));

    // Reopened: page 0, the stored values, the empty port empty again.
    w.widget.showConfig();
    EXPECT_EQ(w.page()->currentPage(), 0);
    EXPECT_TRUE(w.diskBox('E')->isChecked());
    EXPECT_FALSE(w.diskBox('F')->isChecked());
    EXPECT_TRUE(child<QRadioButton>(email, "starttlsRadioBtn")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(email, "pastUnCompleted")->isChecked());
    EXPECT_EQ(child<QLineEdit>(email, "portEdit")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(email, "passwordEdit")->text(), QStringLiteral(" pw with blanks "));
    EXPECT_EQ(child<QSpinBox>(basic, "m_maxReconnSpinBox")->value(), 12);
    EXPECT_EQ(child<QSpinBox>(basic, "m_maxBackupSpinBox")->value(), 3);

    // Whatever is typed and left with Cancel is gone at the next visit.
    typeInto(child<QSpinBox>(basic, "m_maxBackupSpinBox"), QStringLiteral("20"));
    QTest::mouseClick(w.widget.cancelButton(), Qt::LeftButton);
    // The first way home came from the successful save, the second from Cancel.
    EXPECT_EQ(w.homePage.count(), 2);
    EXPECT_EQ(storedSystem().BackupParallelNumber, 3);
    w.widget.showConfig();
    EXPECT_EQ(child<QSpinBox>(basic, "m_maxBackupSpinBox")->value(), 3);
}

TEST_F(ConfigTest, SavingUnchangedValuesSignalsNothingButRewritesEverything)
{
    SYSTEM_CONFIG s = baseSystem();
    // The mode and the account name are given values that a save replaces. They show that the
    // record is written again although the user changed nothing.
    s.BackupMode = 0;
    std::strcpy(s.OSUsername, "old user");
    // The box loads checked, while SetUp has removed the entry file. A file found at the end was
    // therefore written by this save.
    s.IsAutoRun = 1;
    ASSERT_TRUE(g_systemConfig->set(s));
    Window w;

    w.ok();

    // The question belongs to a change of disks, so an unchanged selection is saved without it and
    // no answer is queued.
    EXPECT_TRUE(velui::testing::texts(Kind::Question).isEmpty());
    EXPECT_EQ(w.paraNum.count(), 0);
    EXPECT_EQ(w.diskChanged.count(), 0);
    EXPECT_EQ(w.homePage.count(), 1);
    EXPECT_EQ(storedSystem().BackupMode, 2);
    EXPECT_STREQ(storedSystem().OSUsername, "");
    // The entry is written on every save with the box checked.
    EXPECT_TRUE(QFileInfo::exists(autostartEntry()));
}

// Saves twice, once with the box on and once with it off, and checks the entry file and the stored
// flag after each. The base record leaves the box unchecked, so the first click turns it on.
TEST_F(ConfigTest, StartWithTheSessionFollowsTheBox)
{
    Window w;
    QCheckBox* box = child<QCheckBox>(w.page()->basicPage(), "autoCheckBox");

    clickIndicator(box);
    w.ok();
    QFile entry(autostartEntry());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The program folder's path holds a blank: the whole path is quoted.
    const QString program = QDir(paths().programFolder)
                                .filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The line breaks on both sides make sure that this is the whole Exec line and nothing follows
    // the closing quote.
    EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("\nExec=\"%1\"\n").arg(program)));
    entry.close();
    EXPECT_EQ(storedSystem().IsAutoRun, 1);

    // Loads the saved state again, so the next click starts from a checked box and turns it off.
    w.widget.showConfig();
    clickIndicator(box);
    w.ok();
    EXPECT_FALSE(QFileInfo::exists(autostartEntry()));
    EXPECT_EQ(storedSystem().IsAutoRun, 0);
    EXPECT_EQ(w.homePage.count(), 2);
}

TEST_F(ConfigTest, AnAutostartEntryThatCannotBeWrittenIsShownNotReportedAsSaved)
{
    // A plain file where the configuration folder should be.
    QDir(paths().configHome).removeRecursively();
    // With a file in its place, the folder for the entry cannot be created, so writing the entry
    // fails whatever rights the test runs with.
    QFile blocker(paths().configHome);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Window w;
    clickIndicator(child<QCheckBox>(w.page()->basicPage(), "autoCheckBox"));
    w.ok();

    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{QStringLiteral("Auto start could not be set.")});
    // The window stays open after the failure, although the settings record itself is already
    // stored with the flag set.
    EXPECT_EQ(w.homePage.count(), 0);
    EXPECT_EQ(storedSystem().IsAutoRun, 1);
    // Frees the path again: a later test that writes the entry needs a folder here.
    QFile::remove(paths().configHome);
}

// Changes the number of parallel backups and the disks in one save. Each change has its own
// signal, and each must come exactly once.
TEST_F(ConfigTest, ThreadsAndDisksChangedSignalOnceEach)
{
    Window w;
    typeInto(child<QSpinBox>(w.page()->basicPage(), "m_maxBackupSpinBox"), QStringLiteral("16"));
    clickIndicator(w.diskBox('F'));
    velui::testing::pushAnswer(1);
    w.ok();

    ASSERT_EQ(w.paraNum.count(), 1);
    EXPECT_EQ(w.paraNum.at(0).at(0).toInt(), 16);
    EXPECT_EQ(w.diskChanged.count(), 1);
    EXPECT_EQ(g_systemConfig->config().BackupParallelNumber, 16);
    EXPECT_STREQ(storedSystem().Disk, "DF");

    // Saved again unchanged: no further signal.
    w.widget.showConfig();
    // No answer is queued this time. The shown values equal the stored ones, so neither the
    // question nor a signal is due and both counts stay at 1.
    w.ok();
    EXPECT_EQ(w.paraNum.count(), 1);
    EXPECT_EQ(w.diskChanged.count(), 1);
}

// Covers both answers and both kinds of change: another drive, which is declined, and only the
// policy for a full disk, which is accepted. Either kind alone must bring up the question.
TEST_F(ConfigTest, ADiskChangeIsAskedAbout)
{
    struct Case {
        const char* name;
        bool policyOnly;
        int answer;
    };
    const Case cases[] = {
        {"declined disks", false, 0},
        {"accepted policy only", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings and the recorded texts are put back for each row, so the single question
        // counted below belongs to this row.
        ASSERT_TRUE(g_systemConfig->set(baseSystem()));
        velui::testing::reset();
        Window w;
        // A change that has nothing to do with the disks. It shows whether the answer decides
        // about the whole save: 30 is stored after a yes and dropped after a no.
        typeInto(child<QSpinBox>(w.page()->basicPage(), "m_maxReconnSpinBox"), QStringLiteral("30"));
        if (c.policyOnly)
            clickIndicator(child<QRadioButton>(w.page()->diskPage(), "overwriteRadioButton"));
        else
            clickIndicator(w.diskBox('E'));
        velui::testing::pushAnswer(c.answer);
        w.ok();

        EXPECT_EQ(velui::testing::texts(Kind::Question).size(), 1);
        const SYSTEM_CONFIG s = storedSystem();
        if (c.answer == 1) {
            EXPECT_EQ(w.diskChanged.count(), 1);
            // The accepted row is the one that clicked the overwrite button, hence 0.
            EXPECT_EQ(s.DiskMode, 0);
            EXPECT_EQ(s.ReconnetNum, 30);
            EXPECT_EQ(w.homePage.count(), 1);
        } else {
            // Nothing stored, nothing said; the window keeps the input.
            EXPECT_TRUE(sameSystem(s, baseSystem()));
            EXPECT_EQ(w.diskChanged.count(), 0);
            EXPECT_EQ(w.homePage.count(), 0);
            EXPECT_TRUE(velui::testing::texts(Kind::Tip).isEmpty());
            EXPECT_TRUE(w.diskBox('E')->isChecked());
        }
    }
}

// Lets the database refuse one record or the other during a save. The two records must change
// together or not at all, both in the database and in memory, and the same input must still be
// there for another try.
TEST_F(ConfigTest, AFailedStoreKeepsTheStoredSettingsAndSignalsNothing)
{
    // RAISE(ABORT) makes SQLite fail the insert and undo that statement, so the save meets a real
    // database error.
    const char* const refuseMail =
        "CREATE TRIGGER refuse_mail BEFORE INSERT ON Mail_Table BEGIN SELECT RAISE(ABORT, 'refused'); END";
    const char* const refuseSystem =
        "CREATE TRIGGER refuse_system BEFORE INSERT ON SystemConfig_Table BEGIN SELECT RAISE(ABORT, 'refused'); END";
    // The system record refused and the mail record refused only when it is
    // the old one again (a put-back of the kept record fails as well, as on
    // a full disk): the new mail record must not stay stored.
    const char* const refuseOldMail = "CREATE TRIGGER refuse_mail BEFORE INSERT ON Mail_Table WHEN "
                                      "NEW.SMTPAddr = 'kept.example.test' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    // Three rows: the mail record refused, the system record refused, and the system record
    // refused while the old mail record cannot be put back either.
    const std::vector<std::vector<const char*>> refusals = {
        {refuseMail}, {refuseSystem}, {refuseSystem, refuseOldMail}};
    for (const std::vector<const char*>& triggers : refusals) {
        SCOPED_TRACE(triggers.back());
        exec("DROP TRIGGER IF EXISTS refuse_system");
        exec("DROP TRIGGER IF EXISTS refuse_mail");
        ASSERT_TRUE(g_systemConfig->set(baseSystem()));
        MAIL_CONFIG mail;
        // This address marks the old record. The trigger in the third row looks for it, so it
        // refuses the old record but lets the new one with "new.example.test" through.
        std::strcpy(mail.SMTPAddr, "kept.example.test");
        ASSERT_TRUE(g_mailConfig->set(mail));
        velui::testing::reset();
        // Taken by reading the database, the same way as the records compared later, so the byte
        // comparison sees only what the save changed.
        const SYSTEM_CONFIG systemBefore = storedSystem();
        const MAIL_CONFIG mailBefore = storedMail();

        Window w;
        typeInto(child<QSpinBox>(w.page()->basicPage(), "m_maxBackupSpinBox"), QStringLiteral("12"));
        clickIndicator(w.diskBox('E'));
        clickIndicator(child<QCheckBox>(w.page()->emailPage(), "notifyCheckBox"));
        typeInto(child<QLineEdit>(w.page()->emailPage(), "smtpServerEdit"), QStringLiteral("new.example.test"));
        // Notices on need every field; switch them off again, the typed
        // server stays and is stored with the rest.
        clickIndicator(child<QCheckBox>(w.page()->emailPage(), "notifyCheckBox"));
        // The triggers are created only now, after the starting records are stored; earlier they
        // would have refused those as well.
        for (const char* trigger : triggers)
            exec(trigger);
        velui::testing::pushAnswer(1);
        w.ok();

        EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{QStringLiteral("Save failed.")});
        EXPECT_EQ(w.paraNum.count(), 0);
        EXPECT_EQ(w.diskChanged.count(), 0);
        EXPECT_EQ(w.homePage.count(), 0);
        // Neither the database nor the settings objects may show a trace of the failed save. Only
        // the window still holds the typed 12.
        EXPECT_TRUE(sameSystem(storedSystem(), systemBefore));
        EXPECT_TRUE(sameMail(storedMail(), mailBefore));
        EXPECT_TRUE(sameSystem(g_systemConfig->config(), systemBefore));
        EXPECT_TRUE(sameMail(g_mailConfig->config(), mailBefore));
        EXPECT_EQ(child<QSpinBox>(w.page()->basicPage(), "m_maxBackupSpinBox")->value(), 12);

        // Once the database takes it, the same input is saved and signalled,
        // the disk change asked about again.
        exec("DROP TRIGGER IF EXISTS refuse_system");
        exec("DROP TRIGGER IF EXISTS refuse_mail");
        // The first answer was used up by the failed attempt, so the second save needs its own.
        velui::testing::pushAnswer(1);
        w.ok();
        // One question from the failed save and one from this one. The signals stand at 1, as the
        // failed save sent none.
        EXPECT_EQ(velui::testing::texts(Kind::Question).size(), 2);
        EXPECT_EQ(w.paraNum.count(), 1);
        EXPECT_EQ(w.diskChanged.count(), 1);
        EXPECT_EQ(w.homePage.count(), 1);
        EXPECT_STREQ(storedSystem().Disk, "DE");
        EXPECT_STREQ(storedMail().SMTPAddr, "new.example.test");
    }
}

// A mail field takes no more than its record stores, so what it shows is
// what is stored: 43 CJK characters (129 bytes) into the user name stop at
// 42, the 127 bytes the field holds.
TEST_F(ConfigTest, MailTextsAreStoredExactlyAsTheFieldsShowThem)
{
    // Each of these characters takes three bytes in UTF-8, so the limit in bytes does not fall on
    // a round number of characters: 42 take 126 bytes, and a 43rd would need 129.
    const QString cjk(43, QChar(0x5BC6));
    Window w;
    EmailParametersWidget* email = w.page()->emailPage();
    QTest::mouseClick(w.navButton("m_emailBtn"), Qt::LeftButton);
    w.waitForSlide();
    // The fields take input while notices are on; switched off again, the
    // typed texts are stored all the same.
    clickIndicator(child<QCheckBox>(email, "notifyCheckBox"));
    QLineEdit* user = child<QLineEdit>(email, "userNameEdit");
    QLineEdit* password = child<QLineEdit>(email, "passwordEdit");
    typeInto(user, cjk);
    // 22 characters are 66 bytes, more than the password field takes. It keeps 16, which are 48
    // bytes; a 17th would need 51.
    typeInto(password, cjk.left(22));
    clickIndicator(child<QCheckBox>(email, "notifyCheckBox"));
    EXPECT_EQ(user->text(), cjk.left(42));
    EXPECT_EQ(password->text(), cjk.left(16));
    w.ok();
    EXPECT_EQ(w.homePage.count(), 1);
    const MAIL_CONFIG stored = storedMail();
    // Reading the stored bytes as UTF-8 would show a character cut in the middle, so equal texts
    // also prove that the cut falls between two characters.
    EXPECT_EQ(QString::fromUtf8(stored.MailName), user->text());
    EXPECT_EQ(QString::fromUtf8(stored.MailPassword), password->text());
}

TEST_F(ConfigTest, SavingWithoutADiskShowsTheDiskPage)
{
    Window w;
    // D is the only drive in the base settings, so this leaves none chosen.
    clickIndicator(w.diskBox('D'));
    // Leaves the disk page first; otherwise the return to page 0 after the refused save could not
    // be seen.
    QTest::mouseClick(w.navButton("m_emailBtn"), Qt::LeftButton);
    w.waitForSlide();
    ASSERT_EQ(w.page()->currentPage(), 1);

    w.ok();

    EXPECT_EQ(w.page()->currentPage(), 0);
    EXPECT_EQ(w.page()->pageStack()->currentId(), 0);
    // The page number, the stack and the marked button must agree, since a jump made by the
    // program has to update them just like a click.
    EXPECT_TRUE(w.navButton("m_diskBtn")->objectName().endsWith(QStringLiteral("_Checked")));
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{QStringLiteral("Select at least one disk.")});
    EXPECT_EQ(velui::testing::icons(Kind::Tip),
              QStringList{QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/error.png")});
    EXPECT_TRUE(sameSystem(storedSystem(), baseSystem()));
    EXPECT_EQ(w.homePage.count(), 0);
}

TEST_F(ConfigTest, AnIncompleteMailPageIsShownWithItsFirstEmptyField)
{
    Window w;
    // Qt reports a focus widget only for an active window, and the check below depends on it.
    QApplication::setActiveWindow(&w.widget);
    EmailParametersWidget* email = w.page()->emailPage();
    clickIndicator(child<QCheckBox>(email, "notifyCheckBox"));
    clickIndicator(child<QCheckBox>(email, "downloadComplete"));
    // Only the recipient is filled in. Of the fields still empty, the server is the one expected
    // to get the error frame and the focus.
    typeInto(child<QLineEdit>(email, "recipientAddressEdit"), QStringLiteral("to@example.test"));

    w.ok();

    EXPECT_EQ(w.page()->currentPage(), 1);
    EXPECT_TRUE(child<QWidget>(email, "smtpErrorFrame")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(email, "smtpServerEdit"));
    // The incomplete page stops the save before anything is stored, the system record included.
    EXPECT_TRUE(sameSystem(storedSystem(), baseSystem()));
}

TEST_F(ConfigTest, TheWheelMovesBetweenPagesWithinTheirRange)
{
    Window w;
    // Sends one wheel event straight to the window and waits for the slide, so the next turn
    // starts from a stack at rest. The delta is the vertical angle; 120 is one notch of a common
    // wheel, positive when turned away from the user.
    auto turn = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w.widget, &event);
        w.waitForSlide();
    };
    // Each row holds a turn and the page expected after it. The first turn up stays on page 0 and
    // the third turn down stays on page 2, so the pages do not wrap around: 0, 1, 2, 2, 1.
    const struct {
        int delta;
        int page;
    } steps[] = {{120, 0}, {-120, 1}, {-120, 2}, {-120, 2}, {120, 1}};
    for (const auto& step : steps) {
        turn(step.delta);
        EXPECT_EQ(w.page()->currentPage(), step.page);
        EXPECT_EQ(w.page()->pageStack()->currentId(), step.page);
    }
}
