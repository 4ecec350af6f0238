// The e-mail notice page: its checks and the test mail, sent through the
// real mail client to a loopback SMTP server.

#include "config_fixture.h"

#include "config/EmailParametersWidget.h"

#include "smtp_test_server.h"
#include "test_pki.h"

#include <velui.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace config_test;

namespace {

using velui::testing::Kind;

// The form and the test server both take these values, so the login succeeds unless a test passes
// fill() another password.
const char kUser[] = "notices@example.test";
const char kPassword[] = "mail-Pa55";

// The page shown on its own with the page-value defaults (notices on
// exceptions and past downloads), notices switched on.
struct EmailPage {
    EmailPage()
    {
        page.setParams(EMAIL_PARAMETERS());
        page.resize(800, 620);
        page.show();
        // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
        // window that fails to appear is reported and the set-up goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The defaults leave notices off, so a single click turns them on; a second click by a
        // test turns them off again.
        clickIndicator(box("notifyCheckBox"));
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(&page, name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(&page, name); }
    QWidget* widget(const char* name) { return child<QWidget>(&page, name); }
    // Call this with notices switched on, as the constructor leaves them: the server field, for
    // one, is disabled otherwise.
    void fill(uint16_t port, const char* password = kPassword)
    {
        typeInto(edit("recipientAddressEdit"), QStringLiteral("ops@example.test"));
        typeInto(edit("smtpServerEdit"), QStringLiteral("127.0.0.1"));
        typeInto(edit("senderAddressEdit"), QStringLiteral("quayhold@example.test"));
        typeInto(edit("portEdit"), QString::number(port));
        typeInto(edit("userNameEdit"), QString::fromLatin1(kUser));
        typeInto(edit("passwordEdit"), QString::fromLatin1(password));
    }
    // The tips and markers that are shown.
    QStringList shownTips()
    {
        QStringList shown;
        for (const char* name : {"receiverErrorFrame", "smtpErrorFrame", "senderErrorFrame", "portErrorFrame",
                                 "usernameErrorFrame", "passwordErrorFrame"}) {
            // isVisible() works here because the constructor has shown the page. Names are
            // gathered in the fixed order of the list, so the result can be compared as a whole.
            if (widget(name)->isVisible())
                shown << QString::fromLatin1(name);
        }
        return shown;
    }

    EmailParametersWidget page;
};

SmtpServerOptions serverOptions(SmtpServerOptions::Tls tls)
{
    SmtpServerOptions o;
    o.tls = tls;
    // These are raw pointers borrowed from the identity, which has to outlive the options and the
    // server built from them.
    o.cert = serverIdentity().cert.get();
    o.key = serverIdentity().key.get();
    o.authMechanisms = "PLAIN LOGIN";
    o.user = kUser;
    o.password = kPassword;
    return o;
}

} // namespace

TEST_F(ConfigTest, MailChecksStopAtTheFirstProblem)
{
    struct Case {
        const char* name;
        bool fillAll;
        const char* clear;   // field emptied (or set, for the port)
        const char* value;
        bool noKinds;
        QStringList tips;    // tip lines shown
        const char* light;   // transient tip, or null
    };
    // The rows pin down the edges: fields of blanks count as empty, port "0" is refused but an
    // empty port passes, and a form left unfilled reports the receiver alone because checking ends
    // there.
    const Case cases[] = {
        {"complete", true, nullptr, nullptr, false, {}, nullptr},
        {"no notice kind", true, nullptr, nullptr, true, {}, "please choose the notification type first."},
        {"blank receiver", true, "recipientAddressEdit", "   ", false, {"receiverErrorFrame"}, nullptr},
        {"empty server", true, "smtpServerEdit", "", false, {"smtpErrorFrame"}, nullptr},
        {"port 0", true, "portEdit", "0", false, {"portErrorFrame"}, nullptr},
        {"port over range", true, "portEdit", "70000x", false, {"portErrorFrame"}, nullptr},
        {"empty port", true, "portEdit", "", false, {}, nullptr},
        {"receiver and sender empty", false, nullptr, nullptr, false, {"receiverErrorFrame"}, nullptr},
        {"blank password", true, "passwordEdit", "  ", false, {"passwordErrorFrame"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test and share the hook's records; without this, the tip of "no
        // notice kind" would turn up again in the next case.
        velui::testing::clearRecords();
        EmailPage p;
        if (c.fillAll)
            p.fill(25);
        if (c.clear)
            typeInto(p.edit(c.clear), QString::fromLatin1(c.value));
        if (c.noKinds) {
            // Both kinds are on by default, so one click on each leaves no kind chosen.
            clickIndicator(p.box("downLoadExceptionCheckBox"));
            clickIndicator(p.box("pastUnCompleted"));
        }
        // A case with neither a tip line nor a transient tip is one that must pass, as "empty
        // port" does.
        EXPECT_EQ(p.page.check(), c.tips.isEmpty() && !c.light);
        EXPECT_EQ(p.shownTips(), c.tips);
        EXPECT_EQ(velui::testing::texts(Kind::Tip),
                  c.light ? QStringList{QString::fromLatin1(c.light)} : QStringList());
        if (!c.tips.isEmpty()) {
            // A click into the field takes its tip away.
            const char* field = c.clear ? c.clear : "recipientAddressEdit";
            // The unfilled case names no field to clear, so the click falls back to the recipient,
            // where its tip appeared.
            QTest::mouseClick(p.edit(field), Qt::LeftButton);
            EXPECT_TRUE(p.shownTips().isEmpty());
        }
    }

    // Notices off: anything passes, and is handed on as it is.
    EmailPage off;
    clickIndicator(off.box("notifyCheckBox"));
    EXPECT_FALSE(off.edit("smtpServerEdit")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&off.page, "m_testBtn")->isEnabled());
    // The fields were never filled on this page, so the pass comes from the switch and not from
    // the values.
    EXPECT_TRUE(off.page.check());
    EXPECT_FALSE(off.page.getParams().enable);
}

// Pairs the radio button to click with the TLS mode the server must run in; a mismatch would make
// the two sides speak differently.
struct MailCase {
    const char* radio;
    SmtpServerOptions::Tls tls;
};

class TestMail : public ConfigTest, public ::testing::WithParamInterface<MailCase> {};

TEST_P(TestMail, GoesOutWithThePagesValues)
{
    // The server comes first because the form needs its port.
    SmtpTestServer server(serverOptions(GetParam().tls));
    EmailPage p;
    p.fill(server.port());
    clickIndicator(child<QRadioButton>(&p.page, GetParam().radio));
    QPushButton* test = child<QPushButton>(&p.page, "m_testBtn");

    QTest::mouseClick(test, Qt::LeftButton);
    // The click returns before the result is known; the button stays off meanwhile, which keeps a
    // second test mail from being started, and is on again once the tip is shown.
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(waitForTip(), QStringLiteral("sent."));
    EXPECT_TRUE(test->isEnabled());

    // An assertion rather than an expectation, since reading mail 0 from an empty list would be
    // invalid.
    ASSERT_TRUE(server.waitForMails(1, 5000));
    const ReceivedMail mail = server.mails().at(0);
    // STARTTLS and implicit TLS both count as encrypted; plain is the one case where this must be
    // false.
    EXPECT_EQ(mail.overTls, GetParam().tls != SmtpServerOptions::Tls::None);
    EXPECT_EQ(mail.authUser, kUser);
    EXPECT_EQ(mail.authPassword, kPassword);
    EXPECT_EQ(mail.from, "<quayhold@example.test>");
    EXPECT_EQ(mail.recipients, std::vector<std::string>{"<ops@example.test>"});
    // The line break in front makes sure the subject is a header line of its own and not part of
    // some other text.
    EXPECT_NE(mail.data.find("\r\nSubject: test email\r\n"), std::string::npos);
    // The body starts after the first empty line; the 4 skips the two CR LF pairs that form it,
    // and the rest is decoded from base64.
    EXPECT_EQ(base64Decode(mail.data.substr(mail.data.find("\r\n\r\n") + 4)), "this is from Quayhold software.");
}

INSTANTIATE_TEST_SUITE_P(Encryption, TestMail,
                         ::testing::Values(MailCase{"noneRadioBtn", SmtpServerOptions::Tls::None},
                                           MailCase{"starttlsRadioBtn", SmtpServerOptions::Tls::StartTls},
                                           MailCase{"sslRadioBtn", SmtpServerOptions::Tls::Implicit}));

TEST_F(ConfigTest, AWrongPasswordShowsTheServersCodeAndNeverThePassword)
{
    SmtpTestServer server(serverOptions(SmtpServerOptions::Tls::Implicit));
    EmailPage p;
    p.fill(server.port(), "wrong-Pa55");
    clickIndicator(child<QRadioButton>(&p.page, "sslRadioBtn"));
    QPushButton* test = child<QPushButton>(&p.page, "m_testBtn");

    QTest::mouseClick(test, Qt::LeftButton);
    const QString tip = waitForTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("failed. "))) << tip.toStdString();
    // 535 is the SMTP reply for failed authentication, so its presence shows that the server's own
    // answer reaches the user.
    EXPECT_TRUE(tip.contains(QStringLiteral("535"))) << tip.toStdString();
    EXPECT_EQ(velui::testing::icons(Kind::Tip),
              QStringList{QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/error.png")});
    EXPECT_TRUE(test->isEnabled());
    EXPECT_TRUE(server.mails().empty());
    // Goes through everything the hook recorded, not just the tip, so the password cannot slip out
    // through another kind of message either.
    for (const velui::testing::Shown& shown : velui::testing::records())
        EXPECT_FALSE(shown.text.contains(QStringLiteral("wrong-Pa55"))) << shown.text.toStdString();
}

TEST_F(ConfigTest, ClosingThePageDuringATestMailLeavesTheMailToFinishOnItsOwn)
{
    SmtpServerOptions options = serverOptions(SmtpServerOptions::Tls::None);
    // A silent server keeps the send pending, so the thread is still running when the page is
    // deleted; the shortened time limit then ends it.
    options.silent = true;
    SmtpTestServer server(options);
    ::setenv("HARBROOK_MAIL_TIMEOUT", "1", 1);

    // On the heap so that the page can be destroyed in the middle of the send.
    auto* p = new EmailPage;
    p->fill(server.port());
    clickIndicator(child<QRadioButton>(&p->page, "noneRadioBtn"));
    QTest::mouseClick(child<QPushButton>(&p->page, "m_testBtn"), Qt::LeftButton);
    // The thread is found as a child of the page. Qt deletes children with their parent and aborts
    // when a running QThread is destroyed, so the page has to let go of it first. The QPointer
    // turns null when the thread object is gone.
    QPointer<QThread> thread = p->page.findChild<QThread*>();
    ASSERT_TRUE(thread);
    ASSERT_TRUE(thread->isRunning());
    delete p;

    // The send gives up after its time limit; the thread object then goes.
    for (int waited = 0; thread && waited < 10000; waited += 20)
        QTest::qWait(20);
    // qWait() runs events and deferred deletes while it waits. The loop ends as soon as the
    // pointer is null, or after 500 rounds of 20 ms, in which case this fails.
    EXPECT_TRUE(thread.isNull());
    // A result arriving after the page is gone must not be shown.
    EXPECT_TRUE(velui::testing::texts(Kind::Tip).isEmpty());
    ::setenv("HARBROOK_MAIL_TIMEOUT", "20", 1);
}
