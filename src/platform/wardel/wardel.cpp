/*
 * Passes each heartbeat first to an optional in-process observer, then to the service manager's
 * datagram socket. The observer and its data share one mutex; the beat counter is atomic and needs
 * none. The socket is opened anew for each beat, so no descriptor outlives a call.
 */
#include "wardel.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::mutex g_observerMutex;
WardelObserver g_observer = nullptr;
void *g_observerData = nullptr;
std::atomic<uint64_t> g_beats{0};

void notifyObserver(int event, int value)
{
    // Held during the callback, so once Wardel_SetObserver returns, the previous observer is no
    // longer running.
    std::lock_guard<std::mutex> lock(g_observerMutex);
    if (g_observer)
        g_observer(event, value, g_observerData);
}

// Sends one datagram to $NOTIFY_SOCKET. Returns 0 when sent or when there is
// no socket to send to, -1 on failure.
int notifyServiceManager(const char *message)
{
    const char *name = std::getenv("NOTIFY_SOCKET");
    if (!name || !*name)
        return 0;
    const size_t len = std::strlen(name);
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A name that exactly fills sun_path is refused too, keeping room for a path's terminator.
    if ((name[0] != '/' && name[0] != '@') || len >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, name, len);
    if (name[0] == '@')
        addr.sun_path[0] = '\0';   // abstract namespace: no terminator counts
    // Trailing zeros would become part of an abstract name, so "@abc" adds 4 to the offset, while
    // "/tmp/s" adds 6 plus 1.
    const socklen_t addrLen = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + len + (name[0] == '@' ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const size_t msgLen = std::strlen(message);
    const ssize_t sent = ::sendto(fd, message, msgLen, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&addr), addrLen);
    ::close(fd);
    return sent == static_cast<ssize_t>(msgLen) ? 0 : -1;
}

} // namespace

extern "C" int OpenWatchDog(int mode)
{
    notifyObserver(WARDEL_EVENT_OPEN, mode);
    return 0;
}

extern "C" int SendHeartbeat(int kind)
{
    // Counted before sending, so failed beats are included.
    g_beats.fetch_add(1);
    notifyObserver(WARDEL_EVENT_HEARTBEAT, kind);
    return notifyServiceManager("WATCHDOG=1");
}

extern "C" void Wardel_SetObserver(WardelObserver observer, void *userData)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = observer;
    g_observerData = userData;
}

extern "C" uint64_t Wardel_HeartbeatCount(void)
{
    return g_beats.load();
}
