#pragma once
// A small SMTP server on 127.0.0.1 for the mail client's tests: EHLO/HELO,
// AUTH PLAIN and LOGIN, STARTTLS, implicit TLS, MAIL/RCPT/DATA/RSET/QUIT.
// Every connection is served on its own thread; every read has a time limit.
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SmtpServerOptions
{
    enum class Tls { None, StartTls, Implicit };
    Tls tls = Tls::None;
    bool offerStartTls = true;        // with Tls::StartTls: advertise and accept it
    X509 *cert = nullptr;             // server certificate and key for TLS
    EVP_PKEY *key = nullptr;
    std::string authMechanisms;       // e.g. "PLAIN LOGIN"; empty: no AUTH
    std::string user;                 // the account that AUTH accepts
    std::string password;
    std::string rejectRecipient;      // RCPT TO for this address gets 550
    bool silent = false;              // accept connections but never answer
    int dataDelayMs = 0;              // wait before accepting a mail's data
};

struct ReceivedMail
{
    std::string from;
    std::vector<std::string> recipients;
    std::string data;                 // the message, dot-stuffing undone
    bool overTls = false;
    std::string authMechanism;
    std::string authUser;
    std::string authPassword;
};

class SmtpTestServer
{
public:
    explicit SmtpTestServer(const SmtpServerOptions &options);
    ~SmtpTestServer();

    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    uint16_t port() const { return m_port; }
    std::vector<ReceivedMail> mails();
    // Waits until count mails have arrived (at most timeoutMs).
    bool waitForMails(size_t count, int timeoutMs);
    // The most mail transactions (MAIL FROM to the end of DATA) that were
    // under way at the same time.
    int maxConcurrentMails();

private:
    void acceptLoop();
    void serve(int fd);

    SmtpServerOptions m_options;
    SSL_CTX *m_ctx = nullptr;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openFds;
    std::vector<ReceivedMail> m_mails;
    int m_activeMails = 0;
    int m_maxMails = 0;
};

// Standard Base64 decoding (whitespace and line breaks skipped).
std::string base64Decode(const std::string &text);
