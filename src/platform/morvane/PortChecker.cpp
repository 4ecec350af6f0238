/*
 * Resolves a host name to one address text, preferring IPv4. The lookup returns a linked list,
 * which is walked until an IPv4 address converts, with the first IPv6 text kept as fallback; the
 * caller's string is written only once a result exists.
 */
#include "PortChecker.h"

#include <qrm_net.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace vel {

namespace {

// Gives an empty text for other families or a failed conversion, which the caller treats as no
// address found, so its search goes on.
QString addressText(const struct addrinfo *ai)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *raw = nullptr;
    if (ai->ai_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in *>(ai->ai_addr)->sin_addr;
    else if (ai->ai_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6 *>(ai->ai_addr)->sin6_addr;
    if (!raw || !::inet_ntop(ai->ai_family, raw, text, sizeof(text)))
        return QString();
    return QString::fromLatin1(text);
}

} // namespace

bool PortChecker::GetAddressByName(const QString &hostName, QString &address)
{
    const QByteArray name = hostName.trimmed().toUtf8();
    if (name.isEmpty())
        return false;

    struct addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *list = nullptr;
    if (QRM_GetAddressInfo(name.constData(), nullptr, &hints, &list) != 0 || !list)
        return false;

    QString v4;
    QString v6;
    for (const struct addrinfo *ai = list; ai && v4.isEmpty(); ai = ai->ai_next) {
        if (!ai->ai_addr)
            continue;
        if (ai->ai_family == AF_INET)
            v4 = addressText(ai);
        else if (ai->ai_family == AF_INET6 && v6.isEmpty())
            v6 = addressText(ai);
    }
    // The list can be released here because v4 and v6 hold their own copies of the text.
    QRM_FreeAddressInfo(list);

    const QString found = v4.isEmpty() ? v6 : v4;
    if (found.isEmpty())
        return false;
    address = found;
    return true;
}

} // namespace vel
