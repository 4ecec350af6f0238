/*
 * Keeps the three log-on values in one file-wide record, g_values, which the public functions read
 * or change under g_mutex. The getters return values of their own, so no caller holds on to the
 * record.
 */
#include "WindowsLogon.h"

#include <openssl/crypto.h>

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

namespace windows_logon {

namespace {

struct Values {
    QString autoAdminLogon;
    QString defaultUserName;
    QByteArray defaultPassword; // UTF-8
};

QMutex g_mutex;
Values g_values;

// The caller must hold g_mutex. The bytes are overwritten before clear, which alone would only let
// go of the buffer.
void wipePassword()
{
    if (!g_values.defaultPassword.isEmpty())
        OPENSSL_cleanse(g_values.defaultPassword.data(), static_cast<size_t>(g_values.defaultPassword.size()));
    g_values.defaultPassword.clear();
}

} // namespace

QString autoAdminLogon()
{
    QMutexLocker lock(&g_mutex);
    return g_values.autoAdminLogon;
}

QString defaultUserName()
{
    QMutexLocker lock(&g_mutex);
    return g_values.defaultUserName;
}

QString defaultPassword()
{
    QMutexLocker lock(&g_mutex);
    return QString::fromUtf8(g_values.defaultPassword);
}

void enableAutoLogon(const QString& userName, const QString& password)
{
    if (userName.isEmpty()) {
        // Called before the lock is taken: disableAutoLogon locks g_mutex itself, and a default
        // QMutex is not recursive, so it would deadlock.
        disableAutoLogon();
        return;
    }
    QMutexLocker lock(&g_mutex);
    g_values.autoAdminLogon = QStringLiteral("1");
    g_values.defaultUserName = userName;
    wipePassword();
    g_values.defaultPassword = password.toUtf8();
}

void disableAutoLogon()
{
    QMutexLocker lock(&g_mutex);
    g_values.autoAdminLogon = QStringLiteral("0");
}

void reset()
{
    QMutexLocker lock(&g_mutex);
    g_values.autoAdminLogon.clear();
    g_values.defaultUserName.clear();
    wipePassword();
}

} // namespace windows_logon
