/*
 * Plays the server side of SMTP on a loopback port and keeps the mails it receives for tests to
 * examine. One thread accepts connections and starts a serve() thread for each, which answers
 * commands through a Connection that hides whether TLS is active. The options decide what is
 * offered, refused or delayed. The mail list, the open descriptors and the counts of mails under
 * way are shared between threads and guarded by m_mutex; m_cond wakes waitForMails() when a mail
 * is stored. The destructor ends and joins all these threads before it frees the TLS context they
 * use.
 */
#include "smtp_test_server.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <netinet/in.h>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// One client connection, plain or TLS, with a line reader.
class Connection
{
public:
    explicit Connection(int fd) : m_fd(fd) {}
    ~Connection()
    {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
    }

    bool tls() const { return m_ssl != nullptr; }

    // Switches the connection to TLS; from here on reads and writes go through m_ssl. Returns
    // false when the handshake fails.
    bool startTls(SSL_CTX *ctx)
    {
        // Plain-text bytes that arrived ahead of the handshake are dropped, so they cannot be read
        // as commands of the TLS session.
        m_buffer.clear();
        m_ssl = SSL_new(ctx);
        SSL_set_fd(m_ssl, m_fd);
        if (SSL_accept(m_ssl) != 1) {
            // OpenSSL queues errors per thread; a leftover entry could be mistaken for the failure
            // of a later call.
            ERR_clear_error();
            return false;
        }
        return true;
    }

    // Returns the next line without LF or CRLF. One read may bring several lines; the surplus
    // waits in m_buffer. False on end of input, error or receive timeout.
    bool readLine(std::string &line)
    {
        for (;;) {
            const std::string::size_type eol = m_buffer.find('\n');
            if (eol != std::string::npos) {
                line = m_buffer.substr(0, eol);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                m_buffer.erase(0, eol + 1);
                return true;
            }
            // Gives up on a client that sends over 1 MiB without a line end, so the buffer cannot
            // grow without bound.
            if (m_buffer.size() > 1 << 20)
                return false;
            char chunk[4096];
            const int n = m_ssl ? SSL_read(m_ssl, chunk, sizeof chunk)
                                : static_cast<int>(::recv(m_fd, chunk, sizeof chunk, 0));
            if (n <= 0)
                return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // A partial write counts as failure, since the callers give up the session rather than send
    // the rest.
    bool write(const std::string &text)
    {
        if (m_ssl)
            return SSL_write(m_ssl, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
        return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }

private:
    // Not owned: serve() closes it after this object is gone, and SSL_free leaves a descriptor set
    // with SSL_set_fd open.
    int m_fd;
    SSL *m_ssl = nullptr;
    std::string m_buffer;
};

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// "MAIL FROM:<a@b> SIZE=1" -> "<a@b>"
std::string pathArgument(const std::string &line)
{
    // Cutting after '>' drops parameters such as SIZE=1. Without a '>' everything after the colon
    // is kept; without a colon the result is empty.
    const std::string::size_type colon = line.find(':');
    if (colon == std::string::npos)
        return std::string();
    std::string arg = line.substr(colon + 1);
    const std::string::size_type end = arg.find('>');
    if (end != std::string::npos)
        arg.erase(end + 1);
    return arg;
}

} // namespace

// Ignores white space, so folded text decodes too. Input that is empty, malformed or not a
// multiple of four characters long gives an empty string.
std::string base64Decode(const std::string &text)
{
    std::string clean;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            clean.push_back(c);
    }
    if (clean.empty() || clean.size() % 4 != 0)
        return std::string();
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(&out[0]),
                                  reinterpret_cast<const unsigned char *>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0)
        return std::string();
    // EVP_DecodeBlock counts three bytes for each group of four, padding included. "cHc=" gives n
    // = 3 and pad = 1, leaving the two bytes "pw".
    size_t pad = 0;
    if (clean[clean.size() - 1] == '=')
        ++pad;
    if (clean[clean.size() - 2] == '=')
        ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

SmtpTestServer::SmtpTestServer(const SmtpServerOptions &options) : m_options(options)
{
    // TLS writes to a client that has hung up must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    if (options.tls != SmtpServerOptions::Tls::None) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        // Both calls take their own references, so cert and key still belong to the caller.
        if (!m_ctx || SSL_CTX_use_certificate(m_ctx, options.cert) != 1
            || SSL_CTX_use_PrivateKey(m_ctx, options.key) != 1)
            throw std::runtime_error("test server: TLS set-up failed");
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads it back for m_port.
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(m_listenFd, 16) != 0)
        throw std::runtime_error("test server: cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread(&SmtpTestServer::acceptLoop, this);
}

SmtpTestServer::~SmtpTestServer()
{
    // The order matters: once the accept thread has been joined, no connection can be added, so
    // the shutdown loop reaches each session still open. The joins that follow run without the
    // lock because serve() takes it on its way out.
    m_stop = true;
    m_acceptThread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);   // ends reads of silent or stuck sessions
    }
    for (std::thread &t : m_connections)
        t.join();
    ::close(m_listenFd);
    if (m_ctx)
        SSL_CTX_free(m_ctx);
}

std::vector<ReceivedMail> SmtpTestServer::mails()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mails;
}

// Counts all mails since the start, not just new ones, so it returns at once when enough are
// already there. False on timeout.
bool SmtpTestServer::waitForMails(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_mails.size() >= count; });
}

// The highest number of mails that were under way at the same moment, each counted from an
// accepted MAIL to the end of its data, a reset or the end of its connection.
int SmtpTestServer::maxConcurrentMails()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxMails;
}

void SmtpTestServer::acceptLoop()
{
    while (!m_stop) {
        pollfd pfd{m_listenFd, POLLIN, 0};
        // The short poll timeout lets the loop notice m_stop within about 50 ms when no client
        // connects.
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A read that gets nothing for 20 seconds fails, which ends the session of an idle client.
        timeval tv{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFds.push_back(fd);
        m_connections.emplace_back(&SmtpTestServer::serve, this, fd);
    }
}

void SmtpTestServer::serve(int fd)
{
    using Tls = SmtpServerOptions::Tls;
    // Carried out of the block so that a mail cut off by a lost connection or QUIT can still be
    // taken off the active count.
    bool inMailAtEnd = false;
    {
        Connection conn(fd);
        std::string line;
        bool ok = true;
        if (m_options.silent) {
            // Accepts the connection but sends no greeting, not even a handshake; input is
            // discarded until the client leaves, the read times out or the destructor shuts the
            // socket down.
            while (conn.readLine(line)) {
            }
            ok = false;
        }
        if (ok && m_options.tls == Tls::Implicit)
            ok = conn.startTls(m_ctx);
        if (ok)
            ok = conn.write("220 127.0.0.1 test ESMTP\r\n");

        // One record serves the whole connection: the login details carry over to later mails,
        // while MAIL replaces the sender and clears the recipients.
        ReceivedMail mail;
        bool authed = false;
        bool inMail = false;
        // Changes the shared count only when the state changes, so a second MAIL or a RSET without
        // a mail does not count twice.
        const auto mailUnderWay = [&](bool on) {
            if (on == inMail)
                return;
            inMail = on;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_activeMails += on ? 1 : -1;
            m_maxMails = std::max(m_maxMails, m_activeMails);
        };
        while (ok && conn.readLine(line)) {
            const std::string verb = upper(line.substr(0, line.find(' ')));
            // Becomes false once TLS is active; a STARTTLS that is not on offer falls through to
            // the 502 reply.
            const bool tlsOffered = m_options.tls == Tls::StartTls && m_options.offerStartTls && !conn.tls();
            // On a server with TLS, AUTH is neither announced nor accepted before the handshake.
            const bool authOffered = !m_options.authMechanisms.empty()
                                     && (m_options.tls == Tls::None || conn.tls());
            if (verb == "EHLO" || verb == "HELO") {
                std::string reply = "250-127.0.0.1\r\n";
                if (tlsOffered)
                    reply += "250-STARTTLS\r\n";
                if (authOffered)
                    reply += "250-AUTH " + m_options.authMechanisms + "\r\n";
                // The space after 250, in place of the hyphen, marks the last line of the reply.
                reply += "250 8BITMIME\r\n";
                ok = conn.write(reply);
            } else if (verb == "STARTTLS" && tlsOffered) {
                ok = conn.write("220 go ahead\r\n") && conn.startTls(m_ctx);
            } else if (verb == "AUTH" && authOffered) {
                std::string rest = line.substr(line.find(' ') + 1);
                // Without a space there is no initial response: "AUTH PLAIN" gives mech "PLAIN"
                // and an empty initial, and the client is then prompted for it.
                const std::string::size_type sp = rest.find(' ');
                const std::string mech = upper(rest.substr(0, sp));
                std::string initial = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
                std::string user, pass;
                if (mech == "PLAIN") {
                    if (initial.empty()) {
                        ok = conn.write("334 \r\n") && conn.readLine(initial);
                    }
                    const std::string plain = base64Decode(initial);
                    // The decoded text is identity, NUL, user, NUL, password. For "\0user\0pass",
                    // a is 0 and b is 5, which gives "user" and "pass". With fewer than two NULs
                    // both stay empty.
                    const std::string::size_type a = plain.find('\0');
                    const std::string::size_type b = plain.find('\0', a + 1);
                    if (a != std::string::npos && b != std::string::npos) {
                        user = plain.substr(a + 1, b - a - 1);
                        pass = plain.substr(b + 1);
                    }
                } else if (mech == "LOGIN") {
                    std::string u, p;
                    // An initial response stands for the user name; the password is prompted for
                    // in either case.
                    if (initial.empty())
                        ok = conn.write("334 VXNlcm5hbWU6\r\n") && conn.readLine(u);
                    else
                        u = initial;
                    ok = ok && conn.write("334 UGFzc3dvcmQ6\r\n") && conn.readLine(p);
                    user = base64Decode(u);
                    pass = base64Decode(p);
                } else {
                    ok = conn.write("504 mechanism not supported\r\n");
                    continue;
                }
                mail.authMechanism = mech;
                mail.authUser = user;
                mail.authPassword = pass;
                // Set anew on each attempt, so a failed one also cancels an earlier success.
                authed = user == m_options.user && pass == m_options.password;
                ok = ok && conn.write(authed ? "235 accepted\r\n" : "535 authentication failed\r\n");
            } else if (verb == "MAIL") {
                if (!m_options.authMechanisms.empty() && !authed) {
                    ok = conn.write("530 authentication required\r\n");
                } else {
                    mail.from = pathArgument(line);
                    mail.recipients.clear();
                    mailUnderWay(true);
                    ok = conn.write("250 ok\r\n");
                }
            } else if (verb == "RCPT") {
                const std::string rcpt = pathArgument(line);
                // pathArgument() keeps the angle brackets, so the configured address is wrapped in
                // them; the comparison is case-sensitive.
                if (!m_options.rejectRecipient.empty() && rcpt == "<" + m_options.rejectRecipient + ">") {
                    ok = conn.write("550 no such mailbox\r\n");
                } else {
                    mail.recipients.push_back(rcpt);
                    ok = conn.write("250 ok\r\n");
                }
            } else if (verb == "DATA") {
                ok = conn.write("354 end with .\r\n");
                std::string data;
                // Assigning ok inside the condition makes a connection lost before the lone "."
                // skip the storing below.
                while (ok && (ok = conn.readLine(line)) && line != ".") {
                    // Undoes the dot-stuffing of SMTP: a sent "..x" is stored as ".x".
                    if (!line.empty() && line[0] == '.')
                        line.erase(0, 1);
                    data += line + "\r\n";
                }
                if (ok) {
                    // The mail still counts as under way during this delay, which gives parallel
                    // senders time to overlap.
                    if (m_options.dataDelayMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.dataDelayMs));
                    mailUnderWay(false);
                    mail.data = data;
                    mail.overTls = conn.tls();
                    {
                        // Stored and announced before the 250 reply, so a client that has seen the
                        // reply will find its mail in mails().
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_mails.push_back(mail);
                    }
                    m_cond.notify_all();
                    ok = conn.write("250 queued\r\n");
                }
            } else if (verb == "RSET" || verb == "NOOP") {
                // RSET ends the mail under way but keeps the login.
                if (verb == "RSET")
                    mailUnderWay(false);
                ok = conn.write("250 ok\r\n");
            } else if (verb == "QUIT") {
                conn.write("221 bye\r\n");
                break;
            } else {
                ok = conn.write("502 not implemented\r\n");
            }
        }
        inMailAtEnd = inMail;
    }
    // The descriptor leaves m_openFds and is closed under one lock. Otherwise the destructor could
    // shut down a number that the system has already given to another file.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_activeMails -= inMailAtEnd ? 1 : 0;
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    ::close(fd);
}
