/*
 * Runs the mail notice sender and the SMTP client beneath it against a test SMTP server and checks
 * what that server received. A global environment first prepares the program folder, cipher key,
 * database and certificates. A test then starts its server, writes that server's port into the
 * stored mail settings, sends, and reads the mails back; the server has to come first because its
 * port is known only once it exists. The stored settings, the notice sender and the operation log
 * are shared by the whole process, so each test stores the settings it needs before sending.
 */
#include "log/OperationLog.h"
#include "mail/EmailSender.h"
#include "mail/SmtpClient.h"
#include "settings/settings.h"

#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"
#include "program_folder.h"
#include "smtp_test_server.h"
#include "test_pki.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTranslator>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kUser[] = "notices@example.test";
// Contains "Pa55", as does the wrong password of the log test, so one search for that fragment
// finds a leak of either.
const char kPassword[] = "mail-Pa55";

// A temporary program folder with a copy of the shipped database, a test CA
// for the mail client, in place before the first database access.
class MailEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path()));
        // Saving mail settings enciphers the password, so a usable key pair has to be in place
        // before the first storeMailSettings.
        swapCipherKey(CipherKey{"mail key 16 byte", "mail iv 16 bytes"});
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());

        ca.reset(new testpki::Identity(testpki::makeCa("Mail Test CA")));
        server.reset(new testpki::Identity(testpki::makeServer(*ca, "127.0.0.1", "IP:127.0.0.1")));
        const std::string caFile = m_dir->filePath("ca.pem").toStdString();
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the environment variable points to it.
        std::ofstream(caFile) << testpki::pem(ca->cert.get());
        ::setenv("HARBROOK_MAIL_CA_FILE", caFile.c_str(), 1);
    }

    // Static so that serverOptions can reach them without the environment object. They are null
    // until SetUp has run, so serverOptions may be called from test bodies but not from static
    // initialisers.
    static std::unique_ptr<testpki::Identity> ca, server;

private:
    // GoogleTest owns the environment object, so the folder outlasts the tests and is removed with
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

std::unique_ptr<testpki::Identity> MailEnvironment::ca, MailEnvironment::server;

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new MailEnvironment);

// Options for a server that accepts the same account that storeMailSettings stores. The
// certificate and key are borrowed pointers into MailEnvironment::server, which has to outlive the
// server using them.
SmtpServerOptions serverOptions(SmtpServerOptions::Tls tls)
{
    SmtpServerOptions o;
    o.tls = tls;
    o.cert = MailEnvironment::server->cert.get();
    o.key = MailEnvironment::server->key.get();
    o.authMechanisms = "PLAIN LOGIN";
    o.user = kUser;
    o.password = kPassword;
    return o;
}

// Stores a complete record that differs between callers only in port, encryption code and
// receiver. The ASSERT at the end leaves only this helper: a failed save marks the test as failed,
// but the caller carries on. Texts are copied with strcpy, so an argument has to fit its field.
void storeMailSettings(uint16_t port, int32_t encryption, const char *to = "ops@example.test")
{
    MAIL_CONFIG c;
    std::strcpy(c.SMTPAddr, "127.0.0.1");
    std::strcpy(c.MailFrom, "quayhold@example.test");
    std::strcpy(c.MailTo, to);
    // Present so that the security test can show that a notice does not go to the stored Cc
    // address.
    std::strcpy(c.MailCc, "cc@example.test");
    std::strcpy(c.MailName, kUser);
    std::strcpy(c.MailPassword, kPassword);
    // Notices carry the translated "Harbrook" as their subject, so this text must not turn up in a
    // received mail.
    std::strcpy(c.Subject, "stored subject");
    c.SMTPPort = port;
    c.EncryptionType = encryption;
    ASSERT_TRUE(g_mailConfig->set(c));
}

// Decodes everything after the first blank line, where + 4 steps over its two CRLF pairs. This
// suits only a single-part mail with a base64 body.
std::string body(const std::string &data)
{
    return base64Decode(data.substr(data.find("\r\n\r\n") + 4));
}

// The Subject header's text: encoded words decoded, folding undone.
std::string subject(const std::string &data)
{
    // The leading CRLF ties the match to the start of a header line, so "Subject: " inside another
    // header's text is not taken for it.
    const std::string key = "\r\nSubject: ";
    const size_t start = data.find(key);
    if (start == std::string::npos)
        return std::string();
    size_t end = start + key.size();
    // A CRLF followed by a space is folding, so the search goes on behind it; the first CRLF
    // without one ends the header. If the data ends in that CRLF, data[end + 2] reads the string's
    // terminating null, which is no space.
    while ((end = data.find("\r\n", end)) != std::string::npos && data[end + 2] == ' ')
        end += 2;
    std::string text;
    size_t pos = start + key.size();
    while (pos < end) {
        // The marker is 10 characters long, hence open + 10 below. For "=?UTF-8?B?QUI=?=\r\n
        // =?UTF-8?B?Q0Q=?=" the first round adds "AB" and the second adds "CD"; the fold between
        // them is skipped because the search jumps to the next marker. Joining decoded bytes also
        // restores a character split between two words.
        const size_t open = data.find("=?UTF-8?B?", pos);
        if (open == std::string::npos || open >= end)
            return text + data.substr(pos, end - pos);   // plain text
        const size_t close = data.find("?=", open + 10);
        text += base64Decode(data.substr(open + 10, close - open - 10));
        pos = close + 2;
    }
    return text;
}

// Pairs a stored encryption code with the TLS mode the test server runs in, so a client that reads
// the code differently cannot deliver as expected.
struct EncryptionCase
{
    int32_t encryptionType;
    SmtpServerOptions::Tls tls;
};

class EmailSenderSecurityTest : public ::testing::TestWithParam<EncryptionCase> {};

TEST_P(EmailSenderSecurityTest, NoticeGoesToTheStoredReceiverWithTheStoredAccount)
{
    SmtpTestServer server(serverOptions(GetParam().tls));
    storeMailSettings(server.port(), GetParam().encryptionType);

    Email::EmailSender::instance()->send(QStringLiteral("Plan 3 finished"));

    // Stops the test here when no mail arrives, so that at(0) below has an element to return.
    ASSERT_TRUE(server.waitForMails(1, 10000));
    const ReceivedMail mail = server.mails().at(0);
    EXPECT_EQ(mail.overTls, GetParam().tls != SmtpServerOptions::Tls::None);
    EXPECT_EQ(mail.authUser, kUser);
    EXPECT_EQ(mail.authPassword, kPassword);
    EXPECT_EQ(mail.from, "<quayhold@example.test>");
    EXPECT_EQ(mail.recipients, std::vector<std::string>{"<ops@example.test>"});   // no Cc
    // The CRLF on both sides makes this a match of the whole header line. No translator is
    // installed here, so tr() yields the source text unencoded.
    EXPECT_NE(mail.data.find("\r\nSubject: Harbrook\r\n"), std::string::npos);
    EXPECT_EQ(body(mail.data), "Plan 3 finished");
}

// Stored codes: 0 none, 1 STARTTLS, 2 SSL; anything else sends without TLS.
INSTANTIATE_TEST_SUITE_P(Codes, EmailSenderSecurityTest,
                         ::testing::Values(EncryptionCase{0, SmtpServerOptions::Tls::None},
                                           EncryptionCase{1, SmtpServerOptions::Tls::StartTls},
                                           EncryptionCase{2, SmtpServerOptions::Tls::Implicit},
                                           EncryptionCase{7, SmtpServerOptions::Tls::None}));

TEST(EmailSender, NoticesFromSeveralThreadsGoOutOneAtATime)
{
    SmtpServerOptions o = serverOptions(SmtpServerOptions::Tls::None);
    // Keeps each mail open for a while, so that sends that were not serialised would overlap and
    // raise maxConcurrentMails above 1.
    o.dataDelayMs = 200;
    SmtpTestServer server(o);
    storeMailSettings(server.port(), 0);

    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([i] { Email::EmailSender::instance()->send(QString("notice %1").arg(i)); });
    for (std::thread &t : threads)
        t.join();

    ASSERT_TRUE(server.waitForMails(3, 10000));
    EXPECT_EQ(server.maxConcurrentMails(), 1);
    std::vector<std::string> bodies;
    for (const ReceivedMail &m : server.mails())
        bodies.push_back(body(m.data));
    // The threads may send in any order, so only the set of bodies is compared.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"notice 0", "notice 1", "notice 2"}));
}

// Gives the notice's subject, tr("Harbrook") in the context "QObject", a
// text that the Latin-1 codec cannot hold whole.
class SubjectTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QObject") == 0 && qstrcmp(sourceText, "Harbrook") == 0)
            return QString::fromUtf8(kSubject);
        // A null string tells Qt that this translator has no entry, and the lookup falls back to
        // the source text.
        return QString();
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator returns false for
    // an empty one.
    bool isEmpty() const override { return false; }

    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the "c" of "cke" is one. The last character takes three bytes in UTF-8, which puts it
    // beyond Latin-1.
    static constexpr const char *kSubject = "Hafenbr\xC3\xBC" "cke \xE6\xB8\xAF";
};

TEST(EmailSender, NonAsciiSubjectAndBodyArriveAsUtf8WhateverTheLocaleCodec)
{
    // QCoreApplication keeps a reference to argc and uses argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "mail_sender_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SubjectTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    QTextCodec *const localeCodec = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    struct Restore
    {
        QTextCodec *codec;
        QTranslator *translator;
        // Runs on an early return from a failed ASSERT too, so later tests get the old codec back.
        // The object is declared after the application and the translator and is therefore
        // destroyed before them, while removeTranslator can still use both.
        ~Restore()
        {
            QTextCodec::setCodecForLocale(codec);
            QCoreApplication::removeTranslator(translator);
        }
    } restore{localeCodec, &translator};

    SmtpTestServer server(serverOptions(SmtpServerOptions::Tls::None));
    storeMailSettings(server.port(), 0);
    // The quotation marks exist in Latin-1 but take one byte there instead of two, and the
    // three-byte character does not exist in it. A body that passed through the locale codec could
    // not compare equal.
    const std::string message = "Plan \xC2\xABNordtor\xC2\xBB \xE6\x9D\xB1 finished";
    Email::EmailSender::instance()->send(QString::fromStdString(message));

    ASSERT_TRUE(server.waitForMails(1, 10000));
    const ReceivedMail mail = server.mails().at(0);
    EXPECT_EQ(subject(mail.data), SubjectTranslator::kSubject);
    EXPECT_EQ(body(mail.data), message);
}

TEST(EmailSender, UndeliverableNoticesAreNotSent)
{
    SmtpTestServer server(serverOptions(SmtpServerOptions::Tls::None));
    storeMailSettings(server.port(), 0, "");   // no receiver
    Email::EmailSender::instance()->send(QStringLiteral("lost"));
    // This also stores the default receiver again, so the port is the only thing wrong with the
    // second notice.
    storeMailSettings(0, 0);                   // no port
    Email::EmailSender::instance()->send(QStringLiteral("lost"));
    EXPECT_TRUE(server.mails().empty());
}

// The exception entries of the operation log written since `since`.
QStringList exceptionsSince(int64_t since)
{
    std::vector<LOG_INFO> rows;
    EXPECT_TRUE(searchLog(rows, LOG_TYPE_EXCEPTION, since, since + 86400));
    QStringList texts;
    for (const LOG_INFO &row : rows)
        texts << QString::fromUtf8(row.LogContents);
    return texts;
}

// A notice that cannot be sent leaves one exception entry with the mail
// client's code (the server's answer to a wrong password, the failed
// connection to a server that is not there) for each streak of failures; a
// notice that goes out ends the streak. The password is never written.
TEST(EmailSender, FailedNoticesAreLoggedOncePerStreakWithoutThePassword)
{
    SmtpTestServer server(serverOptions(SmtpServerOptions::Tls::None));
    uint16_t deadPort = 0;
    {
        SmtpTestServer gone(serverOptions(SmtpServerOptions::Tls::None));
        // The block's end destroys this server, leaving a port number that was valid a moment ago
        // but has no listener.
        deadPort = gone.port();
    }
    const int64_t since = QDateTime::currentSecsSinceEpoch();
    const QString failed = QStringLiteral("Mail notice could not be sent. Error:%1");

    const struct {
        const char *what;
        uint16_t port;
        const char *password;
        QStringList logged;   // new entries after the two notices
    } steps[] = {
        // Whatever an earlier notice of the process left, a sent one ends it.
        {"sent", server.port(), kPassword, {}},
        {"wrong password", server.port(), "not-the-Pa55", {failed.arg(535)}},
        {"sent again", server.port(), kPassword, {}},
        {"server not there", deadPort, kPassword, {failed.arg(KVU_ERR_CONNECT)}},
        {"still not there", deadPort, kPassword, {}},
        {"wrong password after the server", server.port(), "not-the-Pa55", {}},
    };
    // `since` has whole-second resolution, so entries of an earlier test may fall into the window.
    // They are counted here and skipped by mid(logged) below.
    int logged = exceptionsSince(since).size();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        storeMailSettings(step.port, 0);
        // storeMailSettings always writes the right password, so the step's own password is put in
        // afterwards by reading the record, changing that field and saving it.
        MAIL_CONFIG config;
        g_mailConfig->get(&config);
        std::strcpy(config.MailPassword, step.password);
        ASSERT_TRUE(g_mailConfig->set(config));

        Email::EmailSender::instance()->send(QStringLiteral("Plan 1 finished"));
        Email::EmailSender::instance()->send(QStringLiteral("Plan 2 finished"));

        const QStringList entries = exceptionsSince(since);
        // Two notices are sent per step but at most one entry is expected. The last step fails
        // with a different error than the one before and still logs nothing, because no sent
        // notice ended the streak.
        EXPECT_EQ(entries.mid(logged).join('\n').toStdString(), step.logged.join('\n').toStdString());
        logged = entries.size();
        for (const QString &entry : entries)
            EXPECT_FALSE(entry.contains(QLatin1String("Pa55"))) << entry.toStdString();
    }
    // Two steps deliver, with two notices each; the other four steps add nothing.
    EXPECT_EQ(server.mails().size(), 4u);
}

TEST(SmtpClient, FailedCreateKeepsTheLibraryCodeAndLaterStepsAreHarmless)
{
    SMTP_CLIENT_PARAM p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.server, "127.0.0.1");
    std::strcpy(p.sender, "a@example.test");
    p.port = 0;   // refused by the mail client

    SmtpClient client;
    EXPECT_EQ(client.lastError(), 0);
    client.setParam(p);
    EXPECT_FALSE(client.create());
    EXPECT_EQ(client.lastError(), KVU_ERR_PARAM);
    // No client exists after the failed create, so this call has to tolerate that, and setBody and
    // send have to return an error code.
    client.addRecipients({MAIL_RECIPIENT{0, "b@example.test", "b@example.test"}});
    MAIL_BODY b;
    std::memset(&b, 0, sizeof b);
    EXPECT_EQ(client.setBody(&b), KVU_ERR_PARAM);
    EXPECT_EQ(client.send(), KVU_ERR_PARAM);
}

TEST(SmtpClient, SendsAndReportsZero)
{
    SmtpTestServer server(serverOptions(SmtpServerOptions::Tls::None));
    SMTP_CLIENT_PARAM p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.server, "127.0.0.1");
    std::strcpy(p.sender, "a@example.test");
    std::strcpy(p.subject, "test email");
    std::strcpy(p.userName, kUser);
    std::strcpy(p.password, kPassword);
    p.port = server.port();
    const std::string text = "this is from Quayhold software.";
    MAIL_BODY b;
    std::memset(&b, 0, sizeof b);
    // Only the pointer is set here, so `text` has to live until the mail is sent. The length
    // leaves out the terminating null.
    b.text = text.c_str();
    b.length = static_cast<uint32_t>(text.size());

    SmtpClient client;
    client.setParam(p);
    ASSERT_TRUE(client.create());
    client.addRecipients({MAIL_RECIPIENT{0, "b@example.test", "b@example.test"}});
    EXPECT_EQ(client.setBody(&b), 0);
    EXPECT_EQ(client.send(), 0);
    ASSERT_TRUE(server.waitForMails(1, 10000));
    EXPECT_EQ(body(server.mails().at(0).data), text);
}

} // namespace
