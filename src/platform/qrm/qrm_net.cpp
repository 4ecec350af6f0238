/*
 * Puts argument checks in front of the system resolver and address parser, and keeps outputs
 * defined on failure.
 */
#include "qrm_net.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

extern "C" {

int QRM_GetAddressInfo(const char *node, const char *service, const struct addrinfo *hints,
                       struct addrinfo **result)
{
    if (!result)
        return EAI_FAIL;
    *result = nullptr;
    if ((!node || !*node) && (!service || !*service))
        return EAI_NONAME;
    // Declared outside the if because hints may point to it until getaddrinfo() returns.
    struct addrinfo once;
    if (!hints) {
        // One entry per address rather than one per socket type.
        std::memset(&once, 0, sizeof(once));
        once.ai_family = AF_UNSPEC;
        once.ai_socktype = SOCK_STREAM;
        hints = &once;
    }
    const int rc = ::getaddrinfo(node, service, hints, result);
    // Callers can then free or test *result whatever the outcome.
    if (rc != 0)
        *result = nullptr;
    return rc;
}

void QRM_FreeAddressInfo(struct addrinfo *list)
{
    if (list)
        ::freeaddrinfo(list);
}

int QRM_InetPton(const char *text, void *out)
{
    if (!text || !*text)
        return -1;
    // Parsing into a local buffer, large enough for IPv6, leaves out untouched when the text is no
    // address.
    unsigned char buf[16];
    if (::inet_pton(AF_INET, text, buf) == 1) {
        if (out)
            std::memcpy(out, buf, 4);
        return AF_INET;
    }
    if (::inet_pton(AF_INET6, text, buf) == 1) {
        if (out)
            std::memcpy(out, buf, 16);
        return AF_INET6;
    }
    return -1;
}

} // extern "C"
