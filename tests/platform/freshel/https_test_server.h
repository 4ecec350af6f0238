#pragma once
// A small HTTPS server on 127.0.0.1 for the upgrade library's tests: answers
// GET requests for the files it was given, one connection at a time. In
// silent mode it accepts connections and never answers.
#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class HttpsTestServer
{
public:
    HttpsTestServer(X509 *cert, EVP_PKEY *key, bool silent = false);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer &) = delete;
    HttpsTestServer &operator=(const HttpsTestServer &) = delete;

    // Serves body at path ("/updates/manifest.txt") with status 200.
    void addFile(const std::string &path, const std::string &body);
    uint16_t port() const { return m_port; }
    // Requests answered (any status).
    int requests() const { return m_requests; }

private:
    void acceptLoop();
    void serve(int fd);

    SSL_CTX *m_ctx = nullptr;
    bool m_silent;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::thread m_thread;
};
