// The download tasks' shared, counted login of a device.
//
// All tasks on one device share one session: the device record's
// LoginHandle, with LoginShareCount counting the work items that use the
// device. Beside the record, the users of every session are counted here, so
// that a session replaced by a reconnect while other tasks still stream on it
// stays open until its last user lets go. Both change only under the
// device's lock (deviceLoginMutex).
#include "backup/BackupTaskExecute.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cstring>

#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "qrm_clock.h"
#include "settings/settings.h"
#include "utils/utils.h"

namespace {

constexpr int kReconnectTries = 60;

// Users of each session of a device, by login id.
QHash<int32_t, int> g_sessionUsers[DEVICE_LOGIN_MUTEX_NUM];

// Shares given back while another task held the device's lock (a login can
// hold it through name resolution and the whole login time-out), by device:
// the login ids they were taken on. Whoever holds the lock next settles them.
QMutex g_pendingMutex;
QVector<int32_t> g_pendingReleases[DEVICE_LOGIN_MUTEX_NUM];

QHash<int32_t, int> *sessionUsers(int deviceSlot)
{
    if (deviceSlot < 0 || deviceSlot >= DEVICE_LOGIN_MUTEX_NUM)
        return nullptr;
    return &g_sessionUsers[deviceSlot];
}

// Callers hold the device's lock.
void addUser(int deviceSlot, int32_t loginId)
{
    QHash<int32_t, int> *users = sessionUsers(deviceSlot);
    if (users && loginId >= 0)
        ++(*users)[loginId];
}

// Joins the device's shared login when it has one: the caller's login id
// becomes the shared handle and the share count grows. Callers hold the
// device's lock.
bool joinSharedLogin(DEVICE_INFO *device, int deviceSlot, int *loginId)
{
    if (device->LoginHandle < 0)
        return false;
    *loginId = device->LoginHandle;
    ++device->LoginShareCount;
    addUser(deviceSlot, *loginId);
    return true;
}

// Takes one user off a session; a session that is no longer the device's
// shared one is logged out with its last user.
void dropUser(int deviceSlot, const DEVICE_INFO *device, int32_t loginId)
{
    QHash<int32_t, int> *users = sessionUsers(deviceSlot);
    if (!users || loginId < 0)
        return;
    auto it = users->find(loginId);
    if (it == users->end())
        return;
    if (--it.value() > 0)
        return;
    users->erase(it);
    if (loginId != device->LoginHandle)
        KVX_Logout_V30(loginId);
}

int usersOf(int deviceSlot, int32_t loginId)
{
    QHash<int32_t, int> *users = sessionUsers(deviceSlot);
    return users ? users->value(loginId, 0) : 0;
}

// Gives back one share of the device, taken on loginId. Callers hold the
// device's lock.
void applyRelease(int deviceSlot, DEVICE_INFO *device, int32_t loginId)
{
    dropUser(deviceSlot, device, loginId);
    device->LoginShareCount -= 1;
    if (device->LoginShareCount < 1) {
        // Nobody uses the device any more: its shared session ends, and so
        // does any replaced session that was still counted.
        if (device->LoginHandle >= 0)
            KVX_Logout_V30(device->LoginHandle);
        if (QHash<int32_t, int> *users = sessionUsers(deviceSlot)) {
            for (auto it = users->cbegin(); it != users->cend(); ++it)
                if (it.key() != device->LoginHandle)
                    KVX_Logout_V30(it.key());
            users->clear();
        }
        device->LoginHandle = -1;
        device->LoginShareCount = 0;
    }
}

DEVICE_INFO *slotRecord(int deviceSlot)
{
    // The slot's record even when the device was deleted meanwhile, so its
    // sessions still end.
    return g_dataCenter && deviceSlot >= 0 && deviceSlot < DEVICE_LOGIN_MUTEX_NUM
               ? &g_dataCenter->m_devices[deviceSlot]
               : nullptr;
}

// Applies the shares given back while the lock was busy. Callers hold the
// device's lock.
void applyPendingReleases(int deviceSlot)
{
    QVector<int32_t> pending;
    {
        QMutexLocker locker(&g_pendingMutex);
        pending.swap(g_pendingReleases[deviceSlot]);
    }
    DEVICE_INFO *device = slotRecord(deviceSlot);
    if (!device)
        return;
    for (int32_t loginId : pending)
        applyRelease(deviceSlot, device, loginId);
}

bool hasPendingReleases(int deviceSlot)
{
    QMutexLocker locker(&g_pendingMutex);
    return !g_pendingReleases[deviceSlot].isEmpty();
}

// Settles pending releases when the lock is free; otherwise its holder does,
// when it lets go (unlockDevice). waitMs bounds the wait for a brief holder.
void settlePendingReleases(int deviceSlot, QMutex *lock, int waitMs)
{
    if (!hasPendingReleases(deviceSlot) || !lock->tryLock(waitMs))
        return;
    applyPendingReleases(deviceSlot);
    lock->unlock();
}

// Lets go of the device's lock; shares given back meanwhile are settled
// first, and any that arrive while it lets go right after.
void unlockDevice(int deviceSlot, QMutex *lock)
{
    applyPendingReleases(deviceSlot);
    lock->unlock();
    settlePendingReleases(deviceSlot, lock, 0);
}

} // namespace

bool BackupTaskExecute::lockDevice(QMutex *lock) const
{
    while (!lock->tryLock(50)) {
        if (isStopping())
            return false;
    }
    return true;
}

bool BackupTaskExecute::connectDevice(DEVICE_INFO *device, int *loginId, int deviceSlot, void *loginRecord80)
{
    QMutex *lock = deviceLoginMutex(deviceSlot);
    if (!device || !loginId || !lock)
        return false;

    if (!lockDevice(lock))
        return false;
    const bool joined = joinSharedLogin(device, deviceSlot, loginId);
    unlockDevice(deviceSlot, lock);
    if (joined)
        return true;

    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    const int tries = std::max(1, static_cast<int>(config.ReconnetNum));
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (isStopping())
            return false;
        qrm::sleepMs(1000);
        if (isStopping())
            return false;
        if (!lockDevice(lock))
            return false;
        // Another task may have logged in while this one waited.
        if (joinSharedLogin(device, deviceSlot, loginId)) {
            unlockDevice(deviceSlot, lock);
            return true;
        }
        const int32_t id = loginDeviceOnce(device, loginRecord80, lock);
        if (id >= 0) {
            device->LoginHandle = id;
            device->LoginShareCount = std::max(0, static_cast<int>(device->LoginShareCount)) + 1;
            addUser(deviceSlot, id);
            *loginId = id;
        }
        unlockDevice(deviceSlot, lock);
        if (id >= 0)
            return true;
    }

    // Mailed once in a streak of failed logins of the item.
    if (config.IsEnableEmail && config.EmailWhenBackupException && !m_quietLoginFailure)
        sendMail(tr("connect device %1 error").arg(fieldQString(device->DeviceName)));
    return false;
}

void BackupTaskExecute::releaseDevice(int loginId, int deviceSlot)
{
    if (m_released)
        return;
    m_released = true;
    QMutex *lock = deviceLoginMutex(deviceSlot);
    if (!lock || !slotRecord(deviceSlot))
        return;
    // The same timed, stop-aware wait as the login: a stopping task does not
    // wait for another task's login. Its share is then left for the lock's
    // holder to give back, so it is never lost.
    if (lockDevice(lock)) {
        applyRelease(deviceSlot, slotRecord(deviceSlot), loginId);
        unlockDevice(deviceSlot, lock);
        return;
    }
    {
        QMutexLocker locker(&g_pendingMutex);
        g_pendingReleases[deviceSlot].append(loginId);
    }
    // A holder that was about to let go may have missed it.
    settlePendingReleases(deviceSlot, lock, 50);
}

bool BackupTaskExecute::reconnect(int *loginId, int *playHandle, int channel, FILE_INFO *file, int deviceSlot)
{
    m_reconnectError = 0;
    m_deviceFailed = false;
    QMutex *lock = deviceLoginMutex(deviceSlot);
    if (!loginId || !playHandle || !file || !lock)
        return false;
    // Sessions this reconnect has given up. The device's shared handle can
    // still name one of them while other tasks use it; it is never adopted
    // again: the task waits for another task's new session or logs in itself.
    QSet<int32_t> left;
    for (int attempt = 0; attempt < kReconnectTries; ++attempt) {
        if (isStopping())
            return false;
        qrm::sleepMs(1000);
        if (isStopping())
            return false;
        DEVICE_INFO *device = g_dataCenter ? g_dataCenter->device(static_cast<unsigned>(deviceSlot)) : nullptr;
        if (!device)
            return false;
        if (!lockDevice(lock))
            return false;

        const int32_t failed = *loginId;
        if (failed >= 0)
            left.insert(failed);
        dropUser(deviceSlot, device, failed);
        const int32_t shared = device->LoginHandle;
        int32_t id = -1;
        if (shared >= 0 && !left.contains(shared)) {
            // Another task has already replaced the session: use its one.
            addUser(deviceSlot, shared);
            id = shared;
        } else {
            if (shared >= 0 && usersOf(deviceSlot, shared) == 0) {
                // This task was the session's only user.
                KVX_Logout_V30(shared);
                device->LoginHandle = -1;
            }
            // A session that other tasks still use stays open; it is logged
            // out when its last user lets go.
            char address[sizeof device->DeviceIP];
            std::memcpy(address, device->DeviceIP, sizeof address);
            address[sizeof address - 1] = '\0';
            KVX_LOGIN_INFO record;
            std::memset(&record, 0, sizeof record);
            if (isPasswordUnreadable(deviceSlot)) {
                // Never sent: the device has no usable password.
                *loginId = -1;
                unlockDevice(deviceSlot, lock);
                m_deviceFailed = true;
                return false;
            }
            id = KVX_Login_V30(address, device->Port, device->Username, device->Password, &record);
            if (id >= 0) {
                device->LoginHandle = id;
                if (device->LoginShareCount < 1)
                    device->LoginShareCount = 1;
                addUser(deviceSlot, id);
            } else {
                // Read before anything else calls the device client.
                m_reconnectError = KVX_GetLastError();
            }
        }
        *loginId = id;
        unlockDevice(deviceSlot, lock);

        if (id < 0) {
            // The recorder answered with a refusal of the user name, password
            // or account: more tries would only lengthen a lock.
            if (isLoginRefusal(m_reconnectError)) {
                m_deviceFailed = true;
                return false;
            }
            continue;
        }
        const int32_t handle = startPlayback(id, channel, file);
        *playHandle = handle;
        m_playHandle = handle;
        if (handle >= 0) {
            m_reconnectError = 0;
            return true;
        }
        m_reconnectError = KVX_GetLastError();
    }
    m_deviceFailed = !isStopping();
    return false;
}
