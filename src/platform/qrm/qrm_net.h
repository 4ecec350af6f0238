#pragma once
// Name lookup and address parsing of the portable runtime. Thread-safe.
#include <netdb.h>
#include <sys/socket.h>

#ifdef __cplusplus
extern "C" {
#endif

// Looks a host name (or numeric address) up. With no hints every address of
// the name is returned once, in the resolver's order (IPv4 and IPv6 alike).
// Returns 0 and a list in *result that QRM_FreeAddressInfo releases, or a
// non-zero resolver code with *result set to NULL.
int QRM_GetAddressInfo(const char *node, const char *service, const struct addrinfo *hints,
                       struct addrinfo **result);

// Releases a list returned by QRM_GetAddressInfo; NULL is ignored.
void QRM_FreeAddressInfo(struct addrinfo *list);

// Parses a numeric address text: a dotted IPv4 address or an IPv6 address.
// Returns AF_INET or AF_INET6 and writes the address bytes in network order
// into out (4 or 16 bytes; out may be NULL); -1 when the text is not a
// numeric address.
int QRM_InetPton(const char *text, void *out);

#ifdef __cplusplus
}
#endif
