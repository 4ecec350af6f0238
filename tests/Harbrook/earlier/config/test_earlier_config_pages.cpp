// The three pages of the earlier configuration window on their own: the
// log-on rows of the basic page, the drive table of the disk page, and the
// e-mail page's switch, port field and test mail.
#include "earlier_config_fixture.h"

#include "config/BasicParametersWidget.h"
#include "config/DiskParametersWidget.h"
#include "config/EmailParametersWidget.h"

#include "smtp_test_server.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

using namespace earlier_config_test;

namespace {

// ---------------------------------------------------------------------------
// Basic page

TEST_F(EarlierConfigTest, LogonRowsFollowTheSwitchAndRefuseBadInput)
{
    BasicParametersWidget page;
    BASIC_PARAMETERS stored;
    // With the switch stored as off, the single click below turns it on, so the rows are seen in
    // both states.
    stored.autoStart = false;
    page.setParams(stored);
    QCheckBox* autoStart = child<QCheckBox>(&page, "autoCheckBox");
    QLineEdit* user = child<QLineEdit>(&page, "usernameEdit");
    QLineEdit* password = child<QLineEdit>(&page, "passwordEdit");
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    clickIndicator(autoStart);
    EXPECT_TRUE(user->isEnabled());
    EXPECT_TRUE(password->isEnabled());

    typeInto(user, QStringLiteral("a-very-long-account-name"));
    // The typed name has 24 characters; the field keeps the first 20 and drops "name".
    EXPECT_EQ(user->text(), QStringLiteral("a-very-long-account-"));
    typeInto(password, QStringLiteral("it's"));
    // Only the apostrophe is refused: the "s" typed after it still arrives.
    EXPECT_EQ(password->text(), QStringLiteral("its"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    clickIndicator(autoStart);
    EXPECT_FALSE(user->isEnabled());
    // The switch is read back as off although both rows still hold text.
    EXPECT_FALSE(page.getParams().autoStart);
}

// ---------------------------------------------------------------------------
// Disk page

DiskDrive drive(char letter, bool fixed, const char* label = "", qint64 gigabytes = 100)
{
    DiskDrive d;
    d.letter = QLatin1Char(letter);
    d.label = QString::fromUtf8(label);
    d.fixed = fixed;
    // A gigabyte here is 2^30 bytes. The qint64 parameter keeps the shift in 64 bits; 931 << 30
    // would not fit an int.
    d.totalBytes = gigabytes << 30;
    // Integer division comes first: 931 / 2 gives 465, hence the "465GB" expected in the table
    // test.
    d.freeBytes = (gigabytes / 2) << 30;
    return d;
}

// Reads the page's drive table by row and column. It looks the table up once and keeps a bare
// pointer, so it must not outlive the page; it stays usable when setDrives fills the table again.
struct TableView {
    explicit TableView(DiskParametersWidget& page)
        : table(child<QTableWidget>(&page, "tableWidget"))
    {
    }
    QString text(int row, int column) const
    {
        QTableWidgetItem* item = table->item(row, column);
        // A cell without an item reads as a null string, which compares equal to an empty one.
        // Expecting QString() therefore covers a missing cell and a blank one alike.
        return item ? item->text() : QString();
    }
    // The tick box sits inside the cell widget of column 1. The row must exist and have such a
    // widget, since the pointer is used unchecked.
    QCheckBox* box(int row) const { return table->cellWidget(row, 1)->findChild<QCheckBox*>(); }

    QTableWidget* table;
};

TEST_F(EarlierConfigTest, DiskTableGroupsItsDrives)
{
    DiskParametersWidget page;
    TableView view(page);

    // E fixed, F optical, G fixed: each label covers its own drives.
    page.setDrives({drive('E', true, "Data"), drive('F', false, "DVD"), drive('G', true, "", 931)});
    ASSERT_EQ(view.table->rowCount(), 3);
    // Fixed drives come first, in the order given, and the others follow: E, F, G becomes E, G, F.
    EXPECT_EQ(view.text(0, 2), QStringLiteral("Data(E:)"));
    // G was given no label, so the name falls back to "Local Disk".
    EXPECT_EQ(view.text(1, 2), QStringLiteral("Local Disk(G:)"));
    EXPECT_EQ(view.text(2, 2), QStringLiteral("DVD(F:)"));
    EXPECT_EQ(view.text(0, 0), QStringLiteral("Local Disk"));
    // The group name is one cell spanning the rows of E and G, which puts "Net Disk" in row 2.
    EXPECT_EQ(view.table->rowSpan(0, 0), 2);
    EXPECT_EQ(view.text(2, 0), QStringLiteral("Net Disk"));
    EXPECT_EQ(view.text(1, 3), QStringLiteral("931GB"));
    EXPECT_EQ(view.text(1, 4), QStringLiteral("465GB"));
    // The height follows the row count: 3 * 36 + 38 = 146 pixels.
    EXPECT_EQ(view.table->height(), 3 * 36 + 38);
    EXPECT_EQ(view.table->horizontalHeaderItem(2)->text(), QStringLiteral("Disk Name"));
    EXPECT_EQ(view.table->columnWidth(1), 45);

    // Only fixed drives: no "Net Disk" cell.
    page.setDrives({drive('C', true), drive('D', true)});
    EXPECT_EQ(view.text(0, 0), QStringLiteral("Local Disk"));
    EXPECT_EQ(view.text(1, 0), QString());
    EXPECT_EQ(page.otherCount(), 0);
}

TEST_F(EarlierConfigTest, StopChoiceCollectsTheTickedLetters)
{
    DiskParametersWidget page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    TableView view(page);
    // A label that holds "(" itself still gives the drive's letter.
    page.setDrives({drive('D', true, "Old (2019)"), drive('E', true), drive('F', false)});
    // F is ticked before D, yet the letters are expected as D, F: table order counts, not the
    // order of the clicks.
    clickIndicator(view.box(2));
    clickIndicator(view.box(0));
    QRadioButton* stop = child<QRadioButton>(&page, "stopDownloadRadioButton");
    // The radio is already on, so the click on it changes no checked state. The letters must be
    // collected all the same.
    EXPECT_TRUE(stop->isChecked());
    clickIndicator(stop);
    EXPECT_EQ(page.selectedLetters(), (QVector<QString>{"D", "F"}));
    EXPECT_TRUE(debugLines().join('\n').contains(QStringLiteral("\"D\", \"F\"")));

    // With both ticks removed, another click must replace the earlier list with an empty one.
    clickIndicator(view.box(0));
    clickIndicator(view.box(2));
    clickIndicator(stop);
    EXPECT_TRUE(page.selectedLetters().isEmpty());
}

// The page lists the drive map: a drive whose folder is missing (a drive
// without a medium) is left out, and the drives after it are listed.
TEST_F(EarlierConfigTest, UnreadableDriveIsLeftOut)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("d"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("f"))));
    const QByteArray saved = qgetenv("HARBROOK_DRIVES");
    ::setenv("HARBROOK_DRIVES", QStringLiteral("D=%1/d;E=%1/absent;F=%1/f").arg(root.path()).toUtf8().constData(), 1);
    // The variable is put back right after this line, so the page has to read the drive map while
    // it is being constructed.
    DiskParametersWidget page;
    ::setenv("HARBROOK_DRIVES", saved.constData(), 1);
    TableView view(page);
    ASSERT_EQ(view.table->rowCount(), 2);
    // Only the endings are compared, which keeps the test independent of the label and size of the
    // volume that holds the temporary folder.
    EXPECT_TRUE(view.text(0, 2).endsWith(QStringLiteral("(D:)")));
    EXPECT_TRUE(view.text(1, 2).endsWith(QStringLiteral("(F:)")));
    EXPECT_TRUE(view.text(0, 3).endsWith(QStringLiteral("GB")));
}

// ---------------------------------------------------------------------------
// E-mail page

struct MailPage {
    MailPage()
    {
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(&page, name); }
    QPushButton* test() const { return child<QPushButton>(&page, "m_testBtn"); }
    // Fills every text field with valid input. The click comes first because the fields are
    // disabled while the switch is off. It toggles, so call this once on a page whose switch is
    // off.
    void fill(uint16_t port)
    {
        clickIndicator(child<QCheckBox>(&page, "notifyCheckBox"));
        typeInto(edit("recipientAddressEdit"), QStringLiteral("to@test.example"));
        typeInto(edit("smtpServerEdit"), QStringLiteral("127.0.0.1"));
        typeInto(edit("senderAddressEdit"), QStringLiteral("from@test.example"));
        typeInto(edit("portEdit"), QString::number(port));
        typeInto(edit("userNameEdit"), QStringLiteral("mailer"));
        typeInto(edit("passwordEdit"), QStringLiteral("mail-pw"));
    }
    // The result line of the last test mail, once it arrived.
    QString waitForResult() const
    {
        const QString prefix = QStringLiteral("Email send error string : ");
        // Polls for about 30 seconds at most. qWait keeps the event loop running between looks, so
        // the result can arrive meanwhile.
        for (int waited = 0; waited < 30000; waited += 20) {
            // The first matching line wins, so clear the debug lines before waiting for a second
            // result within one test.
            for (const QString& line : debugLines())
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            QTest::qWait(20);
        }
        // On a timeout the empty text fails the caller's comparison instead of hanging the test.
        return QString();
    }

    EmailParametersWidget page;
};

TEST_F(EarlierConfigTest, MailSwitchEnablesTheFields)
{
    MailPage mail;
    const char* controls[] = {"noneRadioBtn", "sslRadioBtn", "starttlsRadioBtn", "downloadComplete",
                              "downLoadExceptionCheckBox", "pastUnCompleted", "recipientAddressEdit",
                              "smtpServerEdit", "senderAddressEdit", "portEdit", "userNameEdit", "passwordEdit",
                              "m_testBtn"};
    QCheckBox* notify = child<QCheckBox>(&mail.page, "notifyCheckBox");
    // Off, on, off covers both directions of the switch; the click is skipped when the state
    // already fits.
    for (const bool on : {false, true, false}) {
        if (notify->isChecked() != on)
            clickIndicator(notify);
        for (const char* name : controls)
            EXPECT_EQ(child<QWidget>(&mail.page, name)->isEnabled(), on) << name;
    }
    EXPECT_TRUE(child<QRadioButton>(&mail.page, "noneRadioBtn")->isChecked());
}

TEST_F(EarlierConfigTest, PortFieldTakesPortsOnly)
{
    MailPage mail;
    clickIndicator(child<QCheckBox>(&mail.page, "notifyCheckBox"));
    // Letters are dropped, a sixth digit is refused, and so is a digit that would pass 65535:
    // "65536" stops at 6553. An empty field reads as port 0, the same as a typed "0".
    const struct {
        const char* typed;
        const char* shown;
        int port;
    } cases[] = {
        {"25a", "25", 25}, {"123456", "12345", 12345}, {"65535", "65535", 65535},
        {"65536", "6553", 6553}, {"0", "0", 0}, {"", "", 0},
    };
    for (const auto& c : cases) {
        typeInto(mail.edit("portEdit"), QString::fromLatin1(c.typed));
        EXPECT_EQ(mail.edit("portEdit")->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(mail.page.getParams().smtpPort, c.port) << c.typed;
    }
}

TEST_F(EarlierConfigTest, EncryptionRadiosAndTheirCodes)
{
    MailPage mail;
    clickIndicator(child<QCheckBox>(&mail.page, "notifyCheckBox"));
    // The order matters: "none" comes last, so both loops end with it chosen, and the unknown code
    // below is checked against that.
    const struct {
        const char* radio;
        int code;
    } cases[] = {{"sslRadioBtn", 2}, {"starttlsRadioBtn", 1}, {"noneRadioBtn", 0}};
    for (const auto& c : cases) {
        clickIndicator(child<QRadioButton>(&mail.page, c.radio));
        EXPECT_EQ(mail.page.getParams().encryptionType, c.code) << c.radio;
    }
    // The opposite direction: each code set from outside must check its radio button.
    for (const auto& c : cases) {
        EMAIL_PARAMETERS params;
        params.encryptionType = c.code;
        mail.page.setParams(params);
        EXPECT_TRUE(child<QRadioButton>(&mail.page, c.radio)->isChecked()) << c.radio;
    }
    // An unknown code leaves the choice as it is.
    EMAIL_PARAMETERS unknown;
    unknown.encryptionType = 9;
    mail.page.setParams(unknown);
    EXPECT_TRUE(child<QRadioButton>(&mail.page, "noneRadioBtn")->isChecked());
}

TEST_F(EarlierConfigTest, IncompleteFormSendsNoTestMail)
{
    const char* fields[] = {"recipientAddressEdit", "smtpServerEdit", "senderAddressEdit", "portEdit",
                            "userNameEdit", "passwordEdit"};
    for (const char* field : fields) {
        for (const char* text : {"", "   "}) {
            // A new page for each of the 12 combinations, with one field blanked and the other
            // five valid.
            MailPage mail;
            mail.fill(2525);
            typeInto(mail.edit(field), QString::fromLatin1(text));
            EXPECT_FALSE(mail.page.check()) << field << " '" << text << "'";
            // Cleared after the typing, so that only lines caused by the click count.
            clearDebugLines();
            QTest::mouseClick(mail.test(), Qt::LeftButton);
            EXPECT_TRUE(mail.test()->isEnabled()) << field;
            // Gives a send started by mistake time to write a debug line before the record is
            // checked.
            QTest::qWait(20);
            EXPECT_TRUE(debugLines().isEmpty()) << field;
        }
    }
}

TEST_F(EarlierConfigTest, TestMailIsSentAndItsResultWritten)
{
    SmtpServerOptions options;
    // The server's log-on values match those that fill() types.
    options.authMechanisms = "PLAIN LOGIN";
    options.user = "mailer";
    options.password = "mail-pw";
    SmtpTestServer server(options);
    MailPage mail;
    mail.fill(server.port());
    QTest::mouseClick(mail.test(), Qt::LeftButton);
    // Test stays disabled from the click until the result arrives.
    EXPECT_FALSE(mail.test()->isEnabled());
    // Switching the notices off and on meanwhile leaves Test disabled.
    clickIndicator(child<QCheckBox>(&mail.page, "notifyCheckBox"));
    clickIndicator(child<QCheckBox>(&mail.page, "notifyCheckBox"));
    EXPECT_FALSE(mail.test()->isEnabled());

    EXPECT_EQ(mail.waitForResult(), QStringLiteral("Sent."));
    EXPECT_TRUE(mail.test()->isEnabled());
    // An ASSERT, because front() on an empty list would be undefined.
    ASSERT_TRUE(server.waitForMails(1, 5000));
    const ReceivedMail received = server.mails().front();
    EXPECT_EQ(received.from, "<from@test.example>");
    EXPECT_EQ(received.recipients, std::vector<std::string>{"<to@test.example>"});
    EXPECT_EQ(received.authUser, "mailer");
    EXPECT_EQ(received.authPassword, "mail-pw");
    // The line breaks on both sides make this match a whole header line, not part of one.
    EXPECT_NE(received.data.find("\r\nSubject: test email\r\n"), std::string::npos);
    // The body begins after the first blank line, 4 characters past the start of "\r\n\r\n", and
    // is base64 text.
    EXPECT_EQ(base64Decode(received.data.substr(received.data.find("\r\n\r\n") + 4)),
              "this is from Quayhold software.");
    for (const QString& line : debugLines())
        EXPECT_FALSE(line.contains(QStringLiteral("mail-pw"))) << line.toStdString();
}

TEST_F(EarlierConfigTest, FailedTestMailOnlyWritesItsResult)
{
    // A loopback port that nothing listens on.
    QTcpServer probe;
    // Listening briefly lets the system pick a free port; closing the probe leaves that number
    // with no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    MailPage mail;
    mail.fill(port);
    QTest::mouseClick(mail.test(), Qt::LeftButton);
    EXPECT_EQ(mail.waitForResult(), QStringLiteral("Connection server failed."));
    EXPECT_TRUE(mail.test()->isEnabled());
    // A failure shows no tip; it appears in the debug output only.
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
}

TEST_F(EarlierConfigTest, ResultTexts)
{
    EXPECT_EQ(EmailParametersWidget::smtpResultText(0), QStringLiteral("Sent."));
    EXPECT_EQ(EmailParametersWidget::smtpResultText(535), QStringLiteral("User authentication failed."));
    // 450 and 550 share one text.
    EXPECT_EQ(EmailParametersWidget::smtpResultText(550), EmailParametersWidget::smtpResultText(450));
    // A code without a text of its own is appended to the general one.
    EXPECT_EQ(EmailParametersWidget::smtpResultText(42), QStringLiteral("Other errors.42"));
}

} // namespace
