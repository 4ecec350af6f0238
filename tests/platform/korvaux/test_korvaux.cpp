/*
 * Drives the mail library through its C functions against an SMTP server inside the test program
 * and compares what arrives with what was sent. Most tests fill a MailRequest, pass it to
 * sendMail, which goes through the whole life of a handle, and check the returned code and the
 * mails the server recorded. KorvauxTest makes the certificates once for all its tests and names
 * the trusted CA in an environment variable before the library starts. parse and decodeWords turn
 * a received message back into plain text for comparison.
 */
#include "korvaux.h"

#include "smtp_test_server.h"
#include "test_pki.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Tls = SmtpServerOptions::Tls;

// Used on both sides, as the login the server accepts and as the default in MailRequest, so a
// request logs in correctly unless a test changes it.
const char kUser[] = "backup@example.test";
const char kPassword[] = "s3cret-Pa55";

// The defaults describe a complete mail except for the port: 0 is refused, so each test has to
// fill in its server's port.
struct MailRequest
{
    uint32_t security = KVMAIL_SECURITY_NONE;
    std::string server = "127.0.0.1";
    uint16_t port = 0;
    std::string sender = "quayhold@example.test";
    std::string subject = "Quayhold";
    std::string user = kUser;
    std::string password = kPassword;
    std::vector<MAIL_RECIPIENT> recipients{{KVMAIL_RCPT_TO, "ops@example.test", "ops@example.test"}};
    std::string body = "Plan 1 finished";
};

// The text must be shorter than the field, which leaves room for the terminator that is copied
// with it. On a longer text the assertion returns from this function only; the field is left as it
// was and the test goes on, marked as failed.
void copyField(char *field, size_t size, const std::string &text)
{
    ASSERT_LT(text.size(), size);
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// Sends one mail the way the program does; returns the code of the first
// step that failed, else the code of the send.
uint32_t sendMail(const MailRequest &r)
{
    SMTP_CLIENT_PARAM p;
    // Fields that are not set below must be zero, which for the text fields means empty.
    std::memset(&p, 0, sizeof p);
    p.security = r.security;
    p.reserved4 = 2;
    p.port = r.port;
    p.reserved1168 = 1;
    copyField(p.server, sizeof p.server, r.server);
    copyField(p.sender, sizeof p.sender, r.sender);
    copyField(p.subject, sizeof p.subject, r.subject);
    copyField(p.userName, sizeof p.userName, r.user);
    copyField(p.password, sizeof p.password, r.password);
    const int32_t h = KVMAIL_Create(&p);
    if (h == -1)
        return KVU_GetLastError();
    // Keeps the first error only. The calls stand before the test of failed in each condition, so
    // they are still made after an earlier failure.
    uint32_t failed = 0;
    for (const MAIL_RECIPIENT &rc : r.recipients) {
        if (!KVMAIL_AddRecipient(h, rc.kind, rc.address.c_str(), rc.name.c_str()) && !failed)
            failed = KVU_GetLastError();
    }
    MAIL_BODY body;
    std::memset(&body, 0, sizeof body);
    body.text = r.body.c_str();
    body.length = static_cast<uint32_t>(r.body.size());
    if (!KVMAIL_SetMailBody(h, &body) && !failed)
        failed = KVU_GetLastError();
    // Sent even when an earlier step failed, so a test can also see that no mail gets out in that
    // case.
    KVMAIL_SendMail(h, 0, 0);
    // Read before the handle is destroyed, so that the clean-up cannot replace the code of the
    // send.
    const uint32_t code = KVU_GetLastError();
    KVMAIL_Destroy(h);
    return failed ? failed : code;
}

// Headers (unfolded, by lower-case name) and the decoded text of a message.
struct ParsedMail
{
    std::map<std::string, std::string> headers;
    std::string body;
};

// Splits the message at its first blank line, unfolds the headers, and decodes everything after
// them as base64. It expects a single-part message with "Name: value" lines; of several headers
// with the same name the last one is kept.
ParsedMail parse(const std::string &data)
{
    ParsedMail m;
    const std::string::size_type split = data.find("\r\n\r\n");
    std::string head = data.substr(0, split);
    std::string::size_type fold;
    // A folded header goes on after a line break and a space. Each such break becomes one space,
    // so "a CRLF space b" turns into "a b" and the loop below sees one line per header.
    while ((fold = head.find("\r\n ")) != std::string::npos)
        head.replace(fold, 3, " ");
    size_t pos = 0;
    while (pos < head.size()) {
        std::string::size_type eol = head.find("\r\n", pos);
        if (eol == std::string::npos)
            eol = head.size();
        const std::string line = head.substr(pos, eol - pos);
        const std::string::size_type colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Skips the colon and the one space after it.
        m.headers[name] = line.substr(colon + 2);
        pos = eol + 2;
    }
    m.body = base64Decode(data.substr(split + 4));
    return m;
}

// Decodes a header made of RFC 2047 "B" words (or returns plain text as is).
std::string decodeWords(const std::string &value)
{
    // Only the encoded words are collected and the text between them is dropped. That suits a long
    // subject split into several words, because the white space between neighbouring words is not
    // part of the text. A value that mixes words with plain text, such as the To header, would
    // lose its address here.
    static const std::regex word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=");
    std::string out;
    bool any = false;
    for (std::sregex_iterator it(value.begin(), value.end(), word), end; it != end; ++it) {
        out += base64Decode((*it)[1]);
        any = true;
    }
    return any ? out : value;
}

// Lets the system choose a free port, notes its number and closes the socket without ever
// listening on it, so a connection to that port is refused.
uint16_t closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Holds the certificates and the trusted CA file for the whole suite. They are static because
// creating keys is slow and no test changes them.
class KorvauxTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ca = new testpki::Identity(testpki::makeCa("Quayhold Test CA"));
        // The three server certificates separate the possible faults: this one is right in issuer
        // and name, wrongName has the right issuer but another host, and untrusted has the right
        // address but an issuer the library does not know.
        good = new testpki::Identity(testpki::makeServer(*ca, "127.0.0.1", "IP:127.0.0.1,DNS:localhost"));
        wrongName = new testpki::Identity(testpki::makeServer(*ca, "mail.invalid", "DNS:mail.invalid"));
        rogueCa = new testpki::Identity(testpki::makeCa("Rogue CA"));
        untrusted = new testpki::Identity(testpki::makeServer(*rogueCa, "127.0.0.1", "IP:127.0.0.1"));
        // The process number keeps test programs that run side by side from overwriting each
        // other's file.
        caFile = ::testing::TempDir() + "korvaux-test-ca-" + std::to_string(::getpid()) + ".pem";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the library starts.
        std::ofstream(caFile) << testpki::pem(ca->cert.get());
        ::setenv("HARBROOK_MAIL_CA_FILE", caFile.c_str(), 1);
        KVU_Init();
    }
    static void TearDownTestSuite()
    {
        KVU_Fini();
        ::unsetenv("HARBROOK_MAIL_CA_FILE");
        std::remove(caFile.c_str());
        delete untrusted;
        delete rogueCa;
        delete wrongName;
        delete good;
        delete ca;
    }

    // Gives a server that asks for the standard login. The default identity is looked up at each
    // call, so this may be used only after SetUpTestSuite has filled the pointers.
    static SmtpServerOptions serverOptions(Tls tls, const testpki::Identity *id = good)
    {
        SmtpServerOptions o;
        o.tls = tls;
        o.cert = id->cert.get();
        o.key = id->key.get();
        o.authMechanisms = "PLAIN LOGIN";
        o.user = kUser;
        o.password = kPassword;
        return o;
    }

    static testpki::Identity *ca, *good, *wrongName, *rogueCa, *untrusted;
    static std::string caFile;
};

testpki::Identity *KorvauxTest::ca, *KorvauxTest::good, *KorvauxTest::wrongName,
    *KorvauxTest::rogueCa, *KorvauxTest::untrusted;
std::string KorvauxTest::caFile;

// Pairs the security asked of the library with the matching behaviour of the server, plus the
// login methods the server offers.
struct SecurityCase
{
    uint32_t security;
    Tls tls;
    const char *mechanisms;
};

class KorvauxDeliveryTest : public KorvauxTest, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(KorvauxDeliveryTest, MailArrivesWithHeadersAndBody)
{
    const SecurityCase c = GetParam();
    SmtpServerOptions o = serverOptions(c.tls);
    o.authMechanisms = c.mechanisms;
    SmtpTestServer server(o);

    MailRequest r;
    r.security = c.security;
    r.port = server.port();
    r.subject = "Plan \xE2\x80\x9C" "Nord\xC3\xA9" "\xE2\x80\x9D finished \xE2\x9C\x93 with a subject long enough to need folding";
    // The second recipient is a blind copy: the server must be told of it in the envelope, but the
    // message must not mention it.
    r.recipients = {{KVMAIL_RCPT_TO, "ops@example.test", "Op\xC3\xA9rateur"},
                    {KVMAIL_RCPT_BCC, "audit@example.test", ""}};
    // A line that starts with a dot has a special meaning in SMTP, and the last line holds two-
    // and three-byte UTF-8 characters; both have to arrive unchanged.
    r.body = "Channel 3 failed.\r\n.hidden dot line\r\nCaf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(sendMail(r), 0u);
    const std::string output = ::testing::internal::GetCapturedStderr()
                               + ::testing::internal::GetCapturedStdout();
    // Both output streams are captured during the send, so a password printed by the library would
    // be found here.
    EXPECT_EQ(output.find(kPassword), std::string::npos);

    // Waits until the server has recorded the mail, as it may do so after the client is done. The
    // assertion ends the test on failure, so the access to the first mail below is valid.
    ASSERT_TRUE(server.waitForMails(1, 10000));
    const ReceivedMail mail = server.mails().at(0);
    EXPECT_EQ(mail.overTls, c.security != KVMAIL_SECURITY_NONE);
    EXPECT_EQ(mail.authUser, kUser);
    EXPECT_EQ(mail.authPassword, kPassword);
    EXPECT_EQ(mail.from, "<quayhold@example.test>");
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ(mail.recipients, (std::vector<std::string>{"<ops@example.test>", "<audit@example.test>"}));

    const ParsedMail m = parse(mail.data);
    EXPECT_EQ(decodeWords(m.headers.at("subject")), r.subject);
    EXPECT_EQ(m.headers.at("from"), "quayhold@example.test");
    // Only the display name is encoded; the address stays readable. The base64 text is "Opérateur"
    // in UTF-8.
    EXPECT_EQ(m.headers.at("to"), "=?UTF-8?B?T3DDqXJhdGV1cg==?= <ops@example.test>");
    EXPECT_EQ(m.headers.count("bcc"), 0u);
    EXPECT_TRUE(std::regex_match(m.headers.at("date"),
                                 std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d [A-Z][a-z]{2} \\d{4} "
                                            "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}")))
        << m.headers.at("date");
    // The part after the @ is the domain of the sender's address.
    EXPECT_TRUE(std::regex_match(m.headers.at("message-id"), std::regex("<[0-9a-f]{32}@example\\.test>")));
    EXPECT_EQ(m.headers.at("mime-version"), "1.0");
    EXPECT_EQ(m.headers.at("content-type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(m.body, r.body);
    // 998 is the longest line the mail format allows. The headers are already unfolded here, so
    // this is stricter than checking each line as sent.
    for (const auto &h : m.headers)   // encoded words keep header lines short
        EXPECT_LE(h.second.size() + h.first.size(), 998u);
}

// The first two servers offer one login method each, which forces the library to use PLAIN once
// and LOGIN once; the third leaves it the choice.
INSTANTIATE_TEST_SUITE_P(Security, KorvauxDeliveryTest,
                         ::testing::Values(SecurityCase{KVMAIL_SECURITY_NONE, Tls::None, "PLAIN"},
                                           SecurityCase{KVMAIL_SECURITY_STARTTLS, Tls::StartTls, "LOGIN"},
                                           SecurityCase{KVMAIL_SECURITY_SSL, Tls::Implicit, "PLAIN LOGIN"}));

TEST_F(KorvauxTest, CertificateOrTlsProblemsFailWithTheTlsCode)
{
    struct Case
    {
        const char *what;
        uint32_t security;
        Tls tls;
        const testpki::Identity *id;
        bool offerStartTls;
    };
    // In the last case the certificate is good but the server does not announce STARTTLS. The send
    // must then fail, and not go on unencrypted with the login and the mail.
    const Case cases[] = {
        {"host name mismatch", KVMAIL_SECURITY_SSL, Tls::Implicit, wrongName, true},
        {"untrusted issuer", KVMAIL_SECURITY_STARTTLS, Tls::StartTls, untrusted, true},
        {"STARTTLS not offered", KVMAIL_SECURITY_STARTTLS, Tls::StartTls, good, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SmtpServerOptions o = serverOptions(c.tls, c.id);
        o.offerStartTls = c.offerStartTls;
        SmtpTestServer server(o);
        MailRequest r;
        r.security = c.security;
        r.port = server.port();
        EXPECT_EQ(sendMail(r), static_cast<uint32_t>(KVU_ERR_TLS));
        EXPECT_TRUE(server.mails().empty());
    }
}

TEST_F(KorvauxTest, ServerRefusalsPassTheirReplyCodeThrough)
{
    // One server takes all three attempts in turn, so a refused client must not stop it from
    // answering the next.
    SmtpServerOptions o = serverOptions(Tls::None);
    o.rejectRecipient = "nobody@example.test";
    SmtpTestServer server(o);

    MailRequest wrongPassword;
    wrongPassword.port = server.port();
    wrongPassword.password = "wrong";
    // 535 is the SMTP reply for a rejected login, 530 the one for a missing login, and 550 the one
    // for a refused mailbox. The library must return the server's number and not a code of its
    // own.
    EXPECT_EQ(sendMail(wrongPassword), 535u);

    MailRequest noLogin;
    noLogin.port = server.port();
    // With no user and no password the library is to skip the login, and the server then refuses
    // the mail.
    noLogin.user.clear();
    noLogin.password.clear();
    EXPECT_EQ(sendMail(noLogin), 530u);

    MailRequest badRecipient;
    badRecipient.port = server.port();
    badRecipient.recipients = {{KVMAIL_RCPT_TO, "nobody@example.test", ""}};
    EXPECT_EQ(sendMail(badRecipient), 550u);
    EXPECT_TRUE(server.mails().empty());
}

TEST_F(KorvauxTest, UnreachableOrSilentServerFailsInTime)
{
    MailRequest closed;
    closed.port = closedPort();
    // Bounds the wait: a refused connection must be reported promptly and not after a long
    // time-out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sendMail(closed), static_cast<uint32_t>(KVU_ERR_CONNECT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    SmtpServerOptions o = serverOptions(Tls::None);
    o.silent = true;
    SmtpTestServer server(o);
    ::setenv("HARBROOK_MAIL_TIMEOUT", "2", 1);
    // The shorter time-out applies to this send only; the variable is removed right after it, so
    // later tests run with the default.
    MailRequest silent;
    silent.port = server.port();
    EXPECT_EQ(sendMail(silent), static_cast<uint32_t>(KVU_ERR_TIMEOUT));
    ::unsetenv("HARBROOK_MAIL_TIMEOUT");
}

TEST_F(KorvauxTest, BadParametersAreRefusedBeforeAnythingIsSent)
{
    SmtpTestServer server(serverOptions(Tls::None));
    struct Case
    {
        const char *what;
        void (*change)(MailRequest &);
    };
    // Each case spoils one field of an otherwise valid mail. A line break in an address or header
    // text could start a further command or header, and "> <" in the sender could close its
    // address and open another. Each must give the parameter error, whichever step of sendMail
    // finds it.
    const Case cases[] = {
        {"CR LF in a recipient", [](MailRequest &r) { r.recipients[0].address = "a@b.test\r\nRCPT TO:<x@y.test>"; }},
        {"LF in a recipient name", [](MailRequest &r) { r.recipients[0].name = "Ops\nBcc: x@y.test"; }},
        {"empty recipient", [](MailRequest &r) { r.recipients[0].address.clear(); }},
        {"LF in the subject", [](MailRequest &r) { r.subject = "Hi\nBcc: x@y.test"; }},
        {"CR in the sender", [](MailRequest &r) { r.sender = "a@b.test\rX"; }},
        {"blank in the sender", [](MailRequest &r) { r.sender = "a@b.test> <x@y.test"; }},
        {"security 3", [](MailRequest &r) { r.security = 3; }},
        {"port 0", [](MailRequest &r) { r.port = 0; }},
        {"server with a path", [](MailRequest &r) { r.server = "127.0.0.1/evil"; }},
        {"no recipient", [](MailRequest &r) { r.recipients.clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MailRequest r;
        // Set before the change, because the "port 0" case has to be able to overwrite it.
        r.port = server.port();
        c.change(r);
        EXPECT_EQ(sendMail(r), static_cast<uint32_t>(KVU_ERR_PARAM));
    }
    EXPECT_TRUE(server.mails().empty());

    // A field without its terminator is refused, not read past.
    SMTP_CLIENT_PARAM p;
    std::memset(&p, 0, sizeof p);
    p.port = server.port();
    // Nine bytes are the eight characters and the terminator. The sender and the port are valid,
    // so the server field, filled to its last byte, is the only fault.
    std::memcpy(p.sender, "a@b.test", 9);
    std::memset(p.server, 'a', sizeof p.server);
    EXPECT_EQ(KVMAIL_Create(&p), -1);
    EXPECT_EQ(KVU_GetLastError(), static_cast<uint32_t>(KVU_ERR_PARAM));
    EXPECT_EQ(KVMAIL_Create(nullptr), -1);

    // Stale and invalid handles.
    std::memcpy(p.server, "127.0.0.1", 10);
    // The ten bytes just copied include a terminator, so the field is valid again although the old
    // letters still follow it.
    const int32_t h = KVMAIL_Create(&p);
    ASSERT_GT(h, 0);
    // A successful call resets the last error, here the one left by the refused calls above.
    EXPECT_EQ(KVU_GetLastError(), 0u);
    EXPECT_NE(KVMAIL_Destroy(h), 0);
    // A destroyed handle must be refused with 0 by the later calls and must not reach freed data.
    EXPECT_EQ(KVMAIL_AddRecipient(h, 0, "a@b.test", ""), 0);
    EXPECT_EQ(KVMAIL_SendMail(h, 0, 0), 0);
    EXPECT_EQ(KVU_GetLastError(), static_cast<uint32_t>(KVU_ERR_PARAM));
    EXPECT_EQ(KVMAIL_Destroy(-1), 0);
    // A new handle must not reuse the number just given up, or a caller holding the old one would
    // act on someone else's mail.
    const int32_t next = KVMAIL_Create(&p);
    EXPECT_NE(next, h);
    KVMAIL_Destroy(next);
}

TEST_F(KorvauxTest, AttachmentsTravelAsBase64PartsAndMissingFilesAreRefused)
{
    SmtpServerOptions o = serverOptions(Tls::None);
    // The mails below carry no user or password, so this server must not ask for a login.
    o.authMechanisms.clear();
    SmtpTestServer server(o);
    const std::string path = ::testing::TempDir() + "korvaux-attach-" + std::to_string(::getpid()) + ".bin";
    // The length is given because the text holds a zero byte, at which a plain literal would be
    // cut off: 8 + 2 + 4 + 1 + 6 + 1 = 22 bytes. The last one, 0xFF, is not valid in UTF-8, so the
    // content must be treated as raw bytes.
    const std::string content("line one\r\n.dot\0binary\xff", 22);
    std::ofstream(path, std::ios::binary) << content;

    // Does the steps of sendMail by hand, because that helper adds no attachments. Adding the file
    // must succeed even when it does not exist; the missing file is reported only by the send.
    const auto sendWith = [&](const std::string &file) {
        SMTP_CLIENT_PARAM p;
        std::memset(&p, 0, sizeof p);
        p.port = server.port();
        std::strcpy(p.server, "127.0.0.1");
        std::strcpy(p.sender, "a@example.test");
        const int32_t h = KVMAIL_Create(&p);
        EXPECT_NE(KVMAIL_AddRecipient(h, KVMAIL_RCPT_TO, "b@example.test", ""), 0);
        EXPECT_NE(KVMAIL_AddAttachment(h, 0, file.c_str(), "Bericht \xC3\xBC.bin", 0), 0);
        KVMAIL_SendMail(h, 0, 0);
        const uint32_t code = KVU_GetLastError();
        KVMAIL_Destroy(h);
        return code;
    };
    EXPECT_EQ(sendWith(path + ".missing"), static_cast<uint32_t>(KVU_ERR_PARAM));
    EXPECT_EQ(sendWith(path), 0u);
    std::remove(path.c_str());

    ASSERT_TRUE(server.waitForMails(1, 10000));
    const std::string data = server.mails().at(0).data;
    EXPECT_NE(data.find("Content-Type: multipart/mixed; boundary="), std::string::npos);
    // The name travels percent-encoded as UTF-8: the space becomes %20 and the ü becomes %C3%BC.
    // The empty line at the end means that the content starts right after this text.
    const std::string disposition =
        "Content-Disposition: attachment; filename*=UTF-8''Bericht%20%C3%BC.bin\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string::size_type at = data.find(disposition);
    ASSERT_NE(at, std::string::npos) << data;
    const std::string::size_type start = at + disposition.size();
    // The content runs up to the next "--", which opens the boundary line. Base64 has no hyphen,
    // so the search cannot stop inside the data.
    EXPECT_EQ(base64Decode(data.substr(start, data.find("--", start) - start)), content);
}

// Four threads deliver mails while a fifth fails to connect. Each reads its own last error, so the
// codes are right only if the library keeps that error apart for each thread.
TEST_F(KorvauxTest, ConcurrentSendersKeepTheirMailsAndResultsApart)
{
    SmtpTestServer server(serverOptions(Tls::StartTls));
    const uint16_t unreachable = closedPort();
    const int senders = 4;
    // One slot for each thread, so no lock is needed. The starting value 99 is no expected result,
    // so a slot that was never written fails the checks.
    std::vector<uint32_t> codes(senders + 1, 99);
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i) {
        // The number is copied because the loop goes on changing it; the rest is used by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            MailRequest r;
            r.security = KVMAIL_SECURITY_STARTTLS;
            r.port = server.port();
            r.subject = "mail " + std::to_string(i);
            // Each sender repeats its own letter, so any piece of another mail mixed into the body
            // would show.
            r.body = std::string(20000, static_cast<char>('a' + i));
            codes[i] = sendMail(r);
        });
    }
    threads.emplace_back([&] {
        MailRequest r;
        r.port = unreachable;
        codes[senders] = sendMail(r);
    });
    for (std::thread &t : threads)
        t.join();

    for (int i = 0; i < senders; ++i)
        EXPECT_EQ(codes[i], 0u) << "sender " << i;
    EXPECT_EQ(codes[senders], static_cast<uint32_t>(KVU_ERR_CONNECT));
    ASSERT_TRUE(server.waitForMails(senders, 10000));
    for (const ReceivedMail &mail : server.mails()) {
        const ParsedMail m = parse(mail.data);
        // The mails may arrive in any order, so the sender's number is taken from the subject:
        // "mail 2" gives 2, and the body must then be all "c".
        const int i = std::stoi(m.headers.at("subject").substr(5));
        EXPECT_EQ(m.body, std::string(20000, static_cast<char>('a' + i)));
    }
}

} // namespace
