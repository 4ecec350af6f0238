/*
 * Checks heartbeats from both ends: the datagram that arrives at a real Unix socket, and the
 * return values, observer calls and counter seen in the process. The socket tests choose their
 * target through NOTIFY_SOCKET, which is process-wide, so each test sets or clears it before its
 * first heartbeat.
 */
#include "wardel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A datagram socket bound where NOTIFY_SOCKET points.
class NotifySocket
{
public:
    explicit NotifySocket(const std::string &name) : m_name(name)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr;
        std::memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.data(), name.size());
        // A path's length includes its terminating NUL. In an abstract name each counted byte is
        // significant, so the extra one is dropped below: "@ab" becomes NUL, 'a', 'b' with three
        // bytes counted.
        socklen_t len = offsetof(sockaddr_un, sun_path) + name.size() + 1;
        if (name[0] == '@') {
            addr.sun_path[0] = '\0';
            len -= 1;
        }
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), len) == 0;
        // Bounds receive() to ten seconds, so a missing datagram fails the comparison instead of
        // hanging the test.
        timeval tv{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~NotifySocket()
    {
        ::close(m_fd);
        // m_name keeps its '@', as only the address was altered; an abstract name leaves no file
        // to remove.
        if (m_name[0] == '/')
            ::unlink(m_name.c_str());
    }
    bool bound() const { return m_bound; }
    std::string receive()
    {
        char buf[256];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        return n < 0 ? std::string("<nothing>") : std::string(buf, size_t(n));
    }

private:
    std::string m_name;
    int m_fd = -1;
    bool m_bound = false;
};

class WardelNotifyTest : public ::testing::TestWithParam<bool> {};

TEST_P(WardelNotifyTest, HeartbeatSendsWatchdogDatagram)
{
    // The process id keeps concurrent runs from binding the same name.
    const std::string tag = "harbrook-wardel-" + std::to_string(::getpid());
    const std::string name = GetParam() ? "@" + tag : ::testing::TempDir() + tag + ".sock";
    NotifySocket sock(name);
    ASSERT_TRUE(sock.bound());
    ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
    EXPECT_EQ(SendHeartbeat(0), 0);
    EXPECT_EQ(sock.receive(), "WATCHDOG=1");
    ::unsetenv("NOTIFY_SOCKET");
}

INSTANTIATE_TEST_SUITE_P(Namespaces, WardelNotifyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "Abstract" : "Path");
                         });

TEST(Wardel, WithoutNotifySocketBeatsReachOnlyTheObserver)
{
    ::unsetenv("NOTIFY_SOCKET");
    std::string seen;
    Wardel_SetObserver([](int event, int value, void *user) {
        *static_cast<std::string *>(user) += (event == WARDEL_EVENT_OPEN ? "open" : "beat")
                                             + std::to_string(value) + " ";
    }, &seen);
    const uint64_t before = Wardel_HeartbeatCount();
    EXPECT_EQ(OpenWatchDog(1), 0);
    EXPECT_EQ(SendHeartbeat(0), 0);
    EXPECT_EQ(SendHeartbeat(2), 0);
    // Must happen before seen goes out of scope, as the observer holds its address.
    Wardel_SetObserver(nullptr, nullptr);
    SendHeartbeat(0);
    EXPECT_EQ(seen, "open1 beat0 beat2 ");
    // Beats 0, 2 and the unobserved last one count, the open does not; a difference is taken
    // because other tests may beat in this process too.
    EXPECT_EQ(Wardel_HeartbeatCount() - before, 3u);
}

TEST(Wardel, UnreachableNotifySocketFailsQuietly)
{
    ::setenv("NOTIFY_SOCKET", "@harbrook-wardel-nobody-listens", 1);
    EXPECT_EQ(SendHeartbeat(0), -1);
    ::setenv("NOTIFY_SOCKET", "relative/path", 1);
    // The name starts with neither '/' nor '@'.
    EXPECT_EQ(SendHeartbeat(0), -1);
    ::unsetenv("NOTIFY_SOCKET");
}

} // namespace
