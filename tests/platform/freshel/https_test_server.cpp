/*
 * Runs a tiny TLS file server on its own thread, so a test can talk to it over a real socket in
 * the same process. The constructor loads the certificate and key, binds a loopback port and
 * starts the thread; the destructor raises m_stop and joins it. acceptLoop takes one connection at
 * a time and hands it to serve, which does the handshake, reads one request and answers from
 * m_files. That map is shared with the test's thread and guarded by m_mutex, so files may be added
 * while the server runs.
 */
#include "https_test_server.h"

#include <openssl/err.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

HttpsTestServer::HttpsTestServer(X509 *cert, EVP_PKEY *key, bool silent) : m_silent(silent)
{
    // Process-wide: without it, writing to a client that has already hung up would end the whole
    // test program.
    std::signal(SIGPIPE, SIG_IGN);
    m_ctx = SSL_CTX_new(TLS_server_method());
    if (!m_ctx || SSL_CTX_use_certificate(m_ctx, cert) != 1 || SSL_CTX_use_PrivateKey(m_ctx, key) != 1)
        throw std::runtime_error("https test server: TLS set-up failed");
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so bind picks a free one and getsockname writes it back into
    // addr.
    socklen_t length = sizeof addr;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(m_listenFd, 8) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        throw std::runtime_error("https test server: cannot listen");
    m_port = ntohs(addr.sin_port);
    // Started last, because the loop uses the socket and the TLS context at once.
    m_thread = std::thread([this] { acceptLoop(); });
}

HttpsTestServer::~HttpsTestServer()
{
    m_stop = true;
    // The thread must end before the socket and context it uses are released.
    m_thread.join();
    ::close(m_listenFd);
    SSL_CTX_free(m_ctx);
}

void HttpsTestServer::addFile(const std::string &path, const std::string &body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = body;
}

void HttpsTestServer::acceptLoop()
{
    std::vector<int> held;  // silent mode: connections kept open unanswered
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stop even when no client comes.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (m_silent) {
            held.push_back(fd);
            continue;
        }
        serve(fd);
        ::close(fd);
    }
    for (int fd : held)
        ::close(fd);
}

void HttpsTestServer::serve(int fd)
{
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL *ssl = SSL_new(m_ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        std::string request;
        char chunk[4096];
        // Reads up to the blank line that ends the headers; a request body is not awaited.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int n = SSL_read(ssl, chunk, sizeof chunk);
            if (n <= 0)
                break;
            request.append(chunk, static_cast<size_t>(n));
        }
        // "GET /path HTTP/1.1"
        const size_t first = request.find(' ');
        const size_t second = request.find(' ', first + 1);
        std::string path = first == std::string::npos || second == std::string::npos
                               ? std::string()
                               : request.substr(first + 1, second - first - 1);
        std::string body;
        std::string status = "404 Not Found";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_files.find(path);
            if (found != m_files.end()) {
                body = found->second;
                status = "200 OK";
            }
        }
        const std::string answer = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size())
                                   + "\r\nConnection: close\r\n\r\n" + body;
        SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
        // Under TLS 1.3 the handshake ends on this side before the client has
        // checked the certificate; only what the client really asked counts.
        if (!request.empty())
            ++m_requests;
        SSL_shutdown(ssl);
    }
    // OpenSSL keeps its error queue per thread, and this thread goes on to serve the next
    // connection.
    ERR_clear_error();
    SSL_free(ssl);
}
