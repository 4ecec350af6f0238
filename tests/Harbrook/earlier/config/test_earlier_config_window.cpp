// The earlier configuration window: its steps and wheel, the settings it
// reads and stores (read back by the current build), the save in one
// transaction, start with the session and the automatic log-on stand-in.
#include "earlier_config_fixture.h"

#include "config/BasicParametersWidget.h"
#include "config/ConfigMainPage.h"
#include "config/ConfigWidget.h"
#include "config/EmailParametersWidget.h"
#include "config/WindowsLogon.h"

#include <autostart/Autostart.h>
#include <widgets/AnimationGroupWidget.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace earlier_config_test;

namespace {

// The window as the main window holds it, shown, with a spy on its way home.
struct Window {
    Window()
        : home(&widget, &ConfigWidget::signalHomePage)
    {
        widget.resize(1280, 760);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    ConfigMainPage* page() const { return widget.mainPage(); }
    template <class T>
    T* basic(const char* name) const { return child<T>(page()->basicPage(), name); }
    template <class T>
    T* email(const char* name) const { return child<T>(page()->emailPage(), name); }
    QString emailText(const char* name) const { return email<QLineEdit>(name)->text(); }
    // A step button under its current object name.
    QPushButton* step(const char* base) const
    {
        for (QPushButton* button : page()->findChildren<QPushButton*>())
            if (button->objectName().startsWith(QString::fromLatin1(base)))
                return button;
        return nullptr;
    }
    QStringList stepNames() const
    {
        return {step("m_baseBtn")->objectName(), step("m_diskBtn")->objectName(), step("m_emailBtn")->objectName()};
    }
    void waitForSlide() const
    {
        for (int i = 0; i < 100 && page()->pageStack()->isSliding(); ++i)
            QTest::qWait(10);
    }
    void wheel(int delta)
    {
        QWheelEvent event(QPointF(20, 20), widget.mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &event);
        waitForSlide();
    }
    void ok() { QTest::mouseClick(widget.okButton(), Qt::LeftButton); }

    ConfigWidget widget;
    QSignalSpy home;
};

QString programPath()
{
    return paths().programFolder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QImage labelImage(const QLabel* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const char* path)
{
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

TEST_F(EarlierConfigTest, StepsAndWheelChooseThePage)
{
    Window w;
    const QImage selected = resourceImage(":/Tapestra/Harbrook/Images/Harbrook/img/anchorselected.png");
    const QImage normal = resourceImage(":/Tapestra/Harbrook/Images/Harbrook/img/anchor_nor.png");
    auto expectStep = [&](int current) {
        EXPECT_EQ(w.page()->currentPage(), current);
        EXPECT_EQ(w.page()->pageStack()->currentId(), current);
        const char* bases[] = {"m_baseBtn", "m_diskBtn", "m_emailBtn"};
        const char* labels[] = {"m_step1Label", "m_step2Label", "m_step3Label"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.stepNames().at(i), QString::fromLatin1(bases[i]) + (i == current ? "_Checked" : "_UnChecked"));
            EXPECT_EQ(labelImage(child<QLabel>(w.page(), labels[i])), i == current ? selected : normal) << i;
        }
    };
    ASSERT_FALSE(selected.isNull());
    expectStep(0);
    EXPECT_EQ(w.step("m_emailBtn")->text(), QStringLiteral("Backup Channel"));

    // Away from the user (and no turn at all) on the first page: nothing.
    w.wheel(120);
    w.wheel(0);
    expectStep(0);
    w.wheel(-120);
    expectStep(1);
    w.wheel(-120);
    expectStep(2);
    w.wheel(-120);
    expectStep(2);
    w.wheel(0);
    expectStep(1);

    // The third step opens the e-mail page. A click during the slide is
    // dropped by the stack: the steps keep marking the page it shows.
    QTest::mouseClick(w.step("m_emailBtn"), Qt::LeftButton);
    expectStep(2);
    QTest::mouseClick(w.step("m_baseBtn"), Qt::LeftButton);
    expectStep(2);
    w.waitForSlide();
    QTest::mouseClick(w.step("m_baseBtn"), Qt::LeftButton);
    expectStep(0);
    w.waitForSlide();
    w.page()->onShowConfig(7);
    EXPECT_EQ(w.page()->currentPage(), 7);
}

TEST_F(EarlierConfigTest, SettingsRoundTripThroughTheDatabaseAndTheCurrentBuild)
{
    runCurrentBuild("write");
    ASSERT_TRUE(g_systemConfig->load());
    ASSERT_TRUE(g_mailConfig->load());
    const QString longPassword = QString(50, QLatin1Char('p'));
    {
        Window w;
        // What the current build stored: MailTo is the receiver, MailFrom the
        // sender.
        EXPECT_TRUE(w.email<QCheckBox>("notifyCheckBox")->isChecked());
        EXPECT_TRUE(w.email<QRadioButton>("starttlsRadioBtn")->isChecked());
        EXPECT_TRUE(w.email<QCheckBox>("downloadComplete")->isChecked());
        EXPECT_FALSE(w.email<QCheckBox>("downLoadExceptionCheckBox")->isChecked());
        EXPECT_TRUE(w.email<QCheckBox>("pastUnCompleted")->isChecked());
        EXPECT_EQ(w.emailText("recipientAddressEdit"), "receiver@cur.example");
        EXPECT_EQ(w.emailText("senderAddressEdit"), "sender@cur.example");
        EXPECT_EQ(w.emailText("smtpServerEdit"), "smtp.cur.example");
        EXPECT_EQ(w.emailText("portEdit"), "587");
        EXPECT_EQ(w.emailText("userNameEdit"), "cur-mail-user");
        EXPECT_EQ(w.emailText("passwordEdit"), " cur mail pw ");
        EXPECT_TRUE(w.basic<QCheckBox>("autoCheckBox")->isChecked());
        EXPECT_EQ(w.basic<QLineEdit>("usernameEdit")->text(), "cur-os-user");
        EXPECT_EQ(w.basic<QLineEdit>("passwordEdit")->text(), "cur-os-pass");
        EXPECT_EQ(w.basic<QSpinBox>("m_maxReconnSpinBox")->value(), 7);
        EXPECT_EQ(w.basic<QSpinBox>("m_maxBackupSpinBox")->value(), 6);

        // Every field changed as a user does it.
        typeInto(w.basic<QLineEdit>("usernameEdit"), QStringLiteral("  admin  "));
        typeInto(w.basic<QLineEdit>("passwordEdit"), longPassword);
        // No more than the stored field takes.
        EXPECT_EQ(w.basic<QLineEdit>("passwordEdit")->text(), longPassword.left(43));
        w.basic<QSpinBox>("m_maxReconnSpinBox")->setValue(13);
        w.basic<QSpinBox>("m_maxBackupSpinBox")->setValue(3);
        clickIndicator(w.basic<QCheckBox>("swithcCheckBox"));
        clickIndicator(w.email<QRadioButton>("sslRadioBtn"));
        clickIndicator(w.email<QCheckBox>("downloadComplete"));
        clickIndicator(w.email<QCheckBox>("downLoadExceptionCheckBox"));
        clickIndicator(w.email<QCheckBox>("pastUnCompleted"));
        typeInto(w.email<QLineEdit>("recipientAddressEdit"), QStringLiteral(" zoë@new.example "));
        typeInto(w.email<QLineEdit>("smtpServerEdit"), QStringLiteral("smtp.zoë.example"));
        typeInto(w.email<QLineEdit>("senderAddressEdit"), QStringLiteral("sender@new.example"));
        typeInto(w.email<QLineEdit>("portEdit"), QStringLiteral("2525"));
        typeInto(w.email<QLineEdit>("userNameEdit"), QStringLiteral("new-user"));
        typeInto(w.email<QLineEdit>("passwordEdit"), QStringLiteral(" new pw "));
        w.ok();
        EXPECT_EQ(w.home.count(), 1);
        EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
    }

    const QMap<QString, QString> current = runCurrentBuild("dump");
    const QMap<QString, QString> expected = {
        {"IsAutoRun", "1"},
        {"OSUsername", "admin"},
        {"OSPassword", longPassword.left(43)},
        {"BackupMode", "2"},
        // The earlier window chooses no disks: the current build's stay.
        {"DiskMode", "1"},
        {"Disk", "DE"},
        {"IsEnableEmail", "1"},
        {"ReconnetNum", "13"},
        {"BackupParallelNumber", "3"},
        {"EmailWhenStartBackup", "0"},
        {"EmailWhenFinishBackup", "0"},
        {"EmailWhenBackupException", "1"},
        {"EmailWhenDiscardPastRecord", "0"},
        {"AutoChangeToPlanBackup", "0"},
        {"SMTPAddr", QStringLiteral("smtp.zoë.example")},
        {"MailFrom", "sender@new.example"},
        {"MailTo", QStringLiteral("zoë@new.example")},
        {"MailCc", ""},
        {"MailName", "new-user"},
        {"MailPassword", " new pw "},
        {"Body", ""},
        {"Subject", ""},
        {"SMTPPort", "2525"},
        {"EncryptionType", "2"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(current.value(it.key()), it.value()) << it.key().toStdString();

    // At the next start the window shows what was stored; the switch-to-plan
    // option is never stored.
    ASSERT_TRUE(g_systemConfig->load());
    ASSERT_TRUE(g_mailConfig->load());
    Window next;
    EXPECT_EQ(next.emailText("recipientAddressEdit"), QStringLiteral("zoë@new.example"));
    EXPECT_EQ(next.emailText("smtpServerEdit"), QStringLiteral("smtp.zoë.example"));
    EXPECT_EQ(next.emailText("passwordEdit"), " new pw ");
    EXPECT_TRUE(next.email<QRadioButton>("sslRadioBtn")->isChecked());
    EXPECT_TRUE(next.email<QCheckBox>("downLoadExceptionCheckBox")->isChecked());
    EXPECT_FALSE(next.email<QCheckBox>("pastUnCompleted")->isChecked());
    EXPECT_EQ(next.basic<QLineEdit>("usernameEdit")->text(), "admin");
    EXPECT_FALSE(next.basic<QCheckBox>("swithcCheckBox")->isChecked());
}

// A field takes no more than its record stores, so what it shows is what is
// stored (the log-on user name too): a 22-character CJK mail password (66 bytes) stops at 21
// characters, the 63 bytes the password field holds.
TEST_F(EarlierConfigTest, MailTextsAreStoredExactlyAsTheFieldsShowThem)
{
    const QString cjk(48, QChar(0x5BC6));
    Window w;
    // The log-on user name takes its 20 characters only while they fit the
    // 43 bytes stored: 14 CJK characters.
    clickIndicator(w.basic<QCheckBox>("autoCheckBox"));
    QLineEdit *user = w.basic<QLineEdit>("usernameEdit");
    typeInto(user, cjk.left(20));
    EXPECT_EQ(user->text(), cjk.left(14));
    clickIndicator(w.email<QCheckBox>("notifyCheckBox"));
    typeInto(w.email<QLineEdit>("recipientAddressEdit"), QStringLiteral("to@example.test"));
    typeInto(w.email<QLineEdit>("smtpServerEdit"), QStringLiteral("smtp.example.test"));
    typeInto(w.email<QLineEdit>("senderAddressEdit"), QStringLiteral("from@example.test"));
    typeInto(w.email<QLineEdit>("portEdit"), QStringLiteral("25"));
    typeInto(w.email<QLineEdit>("userNameEdit"), cjk);
    typeInto(w.email<QLineEdit>("passwordEdit"), cjk.left(22));
    EXPECT_EQ(w.emailText("passwordEdit"), cjk.left(21));
    EXPECT_EQ(w.emailText("userNameEdit"), cjk.left(42));
    w.ok();
    EXPECT_EQ(w.home.count(), 1);
    const MAIL_CONFIG stored = storedMail();
    EXPECT_EQ(QString::fromUtf8(stored.MailPassword), w.emailText("passwordEdit"));
    EXPECT_EQ(QString::fromUtf8(stored.MailName), w.emailText("userNameEdit"));

}

TEST_F(EarlierConfigTest, EncryptionChoiceIsStoredAsItsCode)
{
    const struct {
        const char* radio;
        int code;
    } cases[] = {{"noneRadioBtn", 0}, {"starttlsRadioBtn", 1}, {"sslRadioBtn", 2}};
    for (const auto& c : cases) {
        Window w;
        if (!w.email<QCheckBox>("notifyCheckBox")->isChecked())
            clickIndicator(w.email<QCheckBox>("notifyCheckBox"));
        clickIndicator(w.email<QRadioButton>(c.radio));
        w.ok();
        EXPECT_EQ(storedMail().EncryptionType, c.code) << c.radio;
        EXPECT_EQ(runCurrentBuild("dump").value("EncryptionType"), QString::number(c.code)) << c.radio;
    }
}

TEST_F(EarlierConfigTest, FailedSaveKeepsTheStoredSettings)
{
    const struct {
        const char* trigger;
    } cases[] = {
        // The mail row is written first: refusing the system row must take
        // the mail row back too.
        {"CREATE TRIGGER refuse_system BEFORE INSERT ON SystemConfig_Table BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"CREATE TRIGGER refuse_mail BEFORE INSERT ON Mail_Table BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    for (const auto& c : cases) {
        SetUp();
        runCurrentBuild("write");
        ASSERT_TRUE(g_systemConfig->load());
        ASSERT_TRUE(g_mailConfig->load());
        const QMap<QString, QString> before = runCurrentBuild("dump");

        Window w;
        typeInto(w.email<QLineEdit>("smtpServerEdit"), QStringLiteral("changed.example"));
        w.basic<QSpinBox>("m_maxReconnSpinBox")->setValue(42);
        typeInto(w.basic<QLineEdit>("usernameEdit"), QStringLiteral("admin"));
        exec(c.trigger);
        w.ok();

        EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"Save failed."}) << c.trigger;
        EXPECT_EQ(w.home.count(), 0);
        EXPECT_EQ(runCurrentBuild("dump"), before) << c.trigger;
        // The settings objects hold what is stored; nothing was applied.
        MAIL_CONFIG held;
        g_mailConfig->get(held);
        EXPECT_STREQ(held.SMTPAddr, "smtp.cur.example");
        SYSTEM_CONFIG heldSystem;
        g_systemConfig->get(heldSystem);
        EXPECT_EQ(heldSystem.ReconnetNum, 7);
        EXPECT_FALSE(QFile::exists(autostartEntry()));
        EXPECT_TRUE(windows_logon::autoAdminLogon().isEmpty());

        // The page keeps the input; once the database takes it, OK stores it.
        exec("DROP TRIGGER IF EXISTS refuse_system");
        exec("DROP TRIGGER IF EXISTS refuse_mail");
        w.ok();
        EXPECT_EQ(w.home.count(), 1);
        EXPECT_STREQ(storedMail().SMTPAddr, "changed.example");
        EXPECT_EQ(storedSystem().ReconnetNum, 42);
        EXPECT_TRUE(QFile::exists(autostartEntry()));
        TearDown();
    }
}

TEST_F(EarlierConfigTest, CancelStoresNothingAndKeepsTheInput)
{
    Window w;
    clickIndicator(w.email<QCheckBox>("notifyCheckBox"));
    typeInto(w.email<QLineEdit>("smtpServerEdit"), QStringLiteral("unsaved.example"));
    QTest::mouseClick(w.widget.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(w.home.count(), 1);
    EXPECT_STREQ(storedMail().SMTPAddr, "");
    EXPECT_EQ(storedSystem().IsEnableEmail, 0);
    EXPECT_EQ(w.emailText("smtpServerEdit"), "unsaved.example");
}

TEST_F(EarlierConfigTest, AutoStartEntryIsWrittenAndRemoved)
{
    Window w;
    clickIndicator(w.basic<QCheckBox>("autoCheckBox"));
    w.ok();
    QFile entry(autostartEntry());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + autostart::execValue(programPath()) + QLatin1Char('\n')))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Quayhold\n")));
    EXPECT_EQ(storedSystem().IsAutoRun, 1);

    clickIndicator(w.basic<QCheckBox>("autoCheckBox"));
    w.ok();
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    EXPECT_EQ(storedSystem().IsAutoRun, 0);
    EXPECT_EQ(w.home.count(), 2);

    // An entry that cannot be written is reported; the settings are stored.
    QFile::remove(paths().configHome + QStringLiteral("/autostart"));
    QDir(paths().configHome).removeRecursively();
    QFile blocker(paths().configHome);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    clickIndicator(w.basic<QCheckBox>("autoCheckBox"));
    w.ok();
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"Auto start could not be set."});
    EXPECT_EQ(storedSystem().IsAutoRun, 1);
    EXPECT_EQ(w.home.count(), 2);
    QFile::remove(paths().configHome);
}

// The automatic log-on goes to the in-memory stand-in: on with a name when
// the switch is on; otherwise AutoAdminLogon "0" and nothing stored. The
// password appears in no debug line.
TEST_F(EarlierConfigTest, AutomaticLogonFollowsTheSwitchAndTheName)
{
    const struct {
        bool autoStart;
        const char* user;
        const char* autoAdminLogon;
        const char* storedUser;
        const char* storedPassword;
    } cases[] = {
        {true, "", "0", "previous", "previous-pw"},
        {true, "  admin  ", "1", "admin", "s3cret-pw"},
        {false, "", "0", "previous", "previous-pw"},
        {false, "admin", "0", "previous", "previous-pw"},
    };
    for (const auto& c : cases) {
        windows_logon::reset();
        windows_logon::enableAutoLogon(QStringLiteral("previous"), QStringLiteral("previous-pw"));
        clearDebugLines();
        BasicParametersWidget page;
        BASIC_PARAMETERS params;
        params.autoStart = c.autoStart;
        params.osUserName = QString::fromLatin1(c.user);
        params.osPassword = QStringLiteral("s3cret-pw");
        page.setParams(params);
        EXPECT_TRUE(page.applyAutoStart());
        EXPECT_EQ(windows_logon::autoAdminLogon(), c.autoAdminLogon) << c.user;
        EXPECT_EQ(windows_logon::defaultUserName(), c.storedUser) << c.user;
        EXPECT_EQ(windows_logon::defaultPassword(), c.storedPassword) << c.user;
        EXPECT_EQ(QFile::exists(autostartEntry()), c.autoStart);
        for (const QString& line : debugLines())
            EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
    }
}

// The window stores the reconnections and the e-mail switch as entered; the
// backup task makes ReconnetNum login attempts only while the e-mail switch
// is on, and one otherwise.
TEST_F(EarlierConfigTest, ReconnectionsAreStoredWhateverTheMailSwitch)
{
    for (const bool mail : {false, true}) {
        Window w;
        if (mail)
            clickIndicator(w.email<QCheckBox>("notifyCheckBox"));
        EXPECT_TRUE(w.basic<QSpinBox>("m_maxReconnSpinBox")->isEnabled());
        w.basic<QSpinBox>("m_maxReconnSpinBox")->setValue(13);
        w.ok();
        EXPECT_EQ(storedSystem().IsEnableEmail, mail ? 1 : 0);
        EXPECT_EQ(storedSystem().ReconnetNum, 13);
        ASSERT_TRUE(g_systemConfig->load());
    }
}

// The step column takes the width its names need (the names are cut
// otherwise, at the window's right edge, with a wider font).
TEST_F(EarlierConfigTest, StepNamesAreNeverCut)
{
    Window w;
    QFont large = w.widget.font();
    large.setPixelSize(20);
    w.widget.setFont(large);
    QTest::qWait(50);
    for (const char* base : {"m_baseBtn", "m_diskBtn", "m_emailBtn"}) {
        QPushButton* step = w.step(base);
        EXPECT_GE(step->width(), step->fontMetrics().horizontalAdvance(step->text())) << base;
        EXPECT_LE(step->mapTo(&w.widget, QPoint(step->width(), 0)).x(), w.widget.width()) << base;
    }
}

} // namespace
