/*
 * Makes one login attempt to a recorder and supplies the per-slot locks, password marks and
 * failure texts that go with it. An attempt copies what it needs from the device record under the
 * caller's lock, works out the address without that lock, stores a newly found address under it
 * again, and then logs in from the copy. The marks live in a file-wide array of atomics, so they
 * are read and set without a device lock. They stop an attempt before the password is copied, and
 * they take precedence over the error code when a failure is put into words.
 */
#include "backup/DeviceLogin.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QMutex>

#include "korvex.h"
#include "qrm_net.h"
#include "records/records.h"
#include "utils/utils.h"

namespace {

struct DeviceLock {
    // The initializer sits in a struct so that every element of a plain array of locks is built
    // recursive.
    QMutex mutex{QMutex::Recursive};
};

// Locks the mutex when there is one.
class OptionalLocker
{
public:
    explicit OptionalLocker(QMutex *mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~OptionalLocker()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    // A copy would unlock the same mutex a second time in its destructor.
    OptionalLocker(const OptionalLocker &) = delete;
    OptionalLocker &operator=(const OptionalLocker &) = delete;

private:
    QMutex *m_mutex;
};

// What one try reads of the device record, copied under its lock.
struct LoginTarget {
    // The arrays take their sizes from the record's own fields, so whole fields can be copied
    // without a length check.
    uint16_t mode = 0;
    char address[sizeof(DEVICE_INFO::DeviceIP)] = {};
    uint16_t port = 0;
    char user[sizeof(DEVICE_INFO::Username)] = {};
    char password[sizeof(DEVICE_INFO::Password)] = {};
    std::string domain;
    std::string serverAddr;
    uint16_t serverPort = 0;
    std::string deviceAddr;
    std::string serial;
};

void wipe(LoginTarget &target)
{
    // Writing through volatile keeps the compiler from dropping the clearing of a buffer that is
    // not read again.
    volatile char *p = target.password;
    for (size_t i = 0; i < sizeof(target.password); ++i)
        p[i] = 0;
}

// Stores an accepted address (and port) in the device record.
void storeAddress(DEVICE_INFO *device, QMutex *lock, const char *address, uint16_t port, bool withPort)
{
    // Takes the lock itself because the login no longer holds it by the time an address is found.
    OptionalLocker locker(lock);
    copyTextCut(device->DeviceIP, address);
    if (withPort)
        device->Port = port;
}

// Slots whose stored password could not be deciphered.
std::atomic<bool> g_passwordUnreadable[DEVICE_LOGIN_MUTEX_NUM];

} // namespace

bool isLoginRefusal(uint32_t code)
{
    return code == KVX_ERR_PASSWORD || code == KVX_ERR_LOCKED;
}

QString loginFailureReason(uint32_t code)
{
    switch (code) {
    case KVX_ERR_PASSWORD:
        return QCoreApplication::translate("DeviceLogin", "wrong user name or password");
    case KVX_ERR_LOCKED:
        return QCoreApplication::translate("DeviceLogin", "account locked by the recorder");
    default:
        return QString();
    }
}

QString loginFailureSuffix(int deviceSlot, uint32_t code)
{
    // The mark is checked first: a marked slot fails without a login call, so the code passed in
    // does not describe that failure.
    const QString reason = isPasswordUnreadable(deviceSlot) ? unreadablePasswordReason() : loginFailureReason(code);
    return reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')');
}

void setPasswordUnreadable(int deviceSlot, bool unreadable)
{
    // A slot out of range is ignored here and reads as not marked in isPasswordUnreadable.
    if (deviceSlot >= 0 && deviceSlot < DEVICE_LOGIN_MUTEX_NUM)
        g_passwordUnreadable[deviceSlot].store(unreadable);
}

bool isPasswordUnreadable(int deviceSlot)
{
    return deviceSlot >= 0 && deviceSlot < DEVICE_LOGIN_MUTEX_NUM && g_passwordUnreadable[deviceSlot].load();
}

QString unreadablePasswordReason()
{
    return QCoreApplication::translate("DeviceLogin", "the password must be entered again");
}

QMutex *deviceLoginMutex(int deviceSlot)
{
    // Built once, on the first call, and kept until the program ends, so the returned pointers
    // stay valid.
    static DeviceLock locks[DEVICE_LOGIN_MUTEX_NUM];
    if (deviceSlot < 0 || deviceSlot >= DEVICE_LOGIN_MUTEX_NUM)
        return nullptr;
    return &locks[deviceSlot].mutex;
}

bool isDeviceAddressText(const char *text)
{
    if (!text)
        return false;
    const size_t length = ::strnlen(text, 16);
    if (length == 0 || length > 15)
        return false;
    return QRM_InetPton(text, nullptr) == AF_INET;
}

bool isDevicePort(uint32_t port)
{
    return port >= 1 && port <= 65535;
}

std::string resolveServerAddress(const char *serverAddr)
{
    if (!serverAddr || !*serverAddr)
        return std::string();
    std::string text = fieldText(serverAddr, sizeof(DEVICE_INFO::ServerAddr));
    // Either address family passes here, whereas a device address must be IPv4.
    if (QRM_InetPton(text.c_str(), nullptr) != -1)
        return text;
    const std::vector<std::string> found = resolveHost(text);
    std::string chosen;
    for (const std::string &a : found) {
        if (QRM_InetPton(a.c_str(), nullptr) == AF_INET) {
            chosen = a;
            break;
        }
    }
    // With no IPv4 result, the first address of another family is used.
    if (chosen.empty() && !found.empty())
        chosen = found.front();
    // An overlong result is dropped whole, since a cut address would name another host or none.
    if (chosen.size() > 127)
        chosen.clear();
    return chosen;
}

int32_t loginDeviceOnce(DEVICE_INFO *device, void *loginRecord80, QMutex *deviceLock)
{
    if (!device)
        return -1;

    LoginTarget target;
    {
        // This block ends before any lookup or login, so slow network calls do not hold up other
        // users of the record.
        OptionalLocker locker(deviceLock);
        // A password that could not be read is never sent.
        if (isPasswordUnreadable(device->DeviceID))
            return -1;
        target.mode = device->ConnectMode;
        std::memcpy(target.address, device->DeviceIP, sizeof(target.address));
        // The copy may fill the array to its last byte, so the end is set by hand.
        target.address[sizeof(target.address) - 1] = '\0';
        target.port = device->Port;
        std::memcpy(target.user, device->Username, sizeof(target.user));
        target.user[sizeof(target.user) - 1] = '\0';
        std::memcpy(target.password, device->Password, sizeof(target.password));
        target.password[sizeof(target.password) - 1] = '\0';
        target.domain = fieldText(device->Domain);
        target.serverAddr = fieldText(device->ServerAddr);
        target.serverPort = device->ServerPort;
        target.deviceAddr = fieldText(device->DeviceAddr);
        target.serial = fieldText(device->SerialNumber);
    }

    switch (target.mode) {
    case CONNECT_MODE_IP:
        break;
    case CONNECT_MODE_DOMAIN: {
        std::string first;
        for (const std::string &a : resolveHost(target.domain)) {
            if (isDeviceAddressText(a.c_str())) {
                first = a;
                break;
            }
        }
        if (first.empty()) {
            wipe(target);
            return -1;
        }
        copyTextCut(target.address, first.c_str());
        // The port argument is ignored here; a domain lookup changes the address and keeps the
        // stored port.
        storeAddress(device, deviceLock, target.address, 0, false);
        break;
    }
    case CONNECT_MODE_RESOLVE_SERVER: {
        const std::string server = resolveServerAddress(target.serverAddr.c_str());
        char found[65];
        std::memset(found, 0, sizeof(found));
        // Kept at 32 bits until the range check: 65536 cut to 16 bits would turn into 0 unnoticed.
        uint32_t foundPort = 0;
        const int ok = KVX_GetDVRIPByResolveSvr_EX(
            server.c_str(), target.serverPort, target.deviceAddr.c_str(),
            static_cast<uint16_t>(target.deviceAddr.size()), target.serial.c_str(),
            static_cast<uint16_t>(target.serial.size()), found, &foundPort);
        found[sizeof(found) - 1] = '\0';
        // A failed lookup or an answer that is not a plain address and port
        // leaves the device as it was.
        if (!ok || !isDeviceAddressText(found) || !isDevicePort(foundPort)) {
            wipe(target);
            return -1;
        }
        copyTextCut(target.address, found);
        target.port = static_cast<uint16_t>(foundPort);
        storeAddress(device, deviceLock, target.address, target.port, true);
        break;
    }
    default:
        wipe(target);
        return -1;
    }

    // Gives the login call a record to fill when the caller passed none; its contents are then
    // discarded.
    KVX_LOGIN_INFO scratch;
    std::memset(&scratch, 0, sizeof(scratch));
    auto *record = loginRecord80 ? static_cast<KVX_LOGIN_INFO *>(loginRecord80) : &scratch;
    const int32_t loginId = KVX_Login_V30(target.address, target.port, target.user, target.password, record);
    // From the password copy on, every way out of this function clears it first.
    wipe(target);
    // Zero is a valid login id; any negative result becomes -1.
    return loginId < 0 ? -1 : loginId;
}
