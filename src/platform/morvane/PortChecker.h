#pragma once
// Host-name lookup of the application framework.

#include <QString>

namespace vel {

class PortChecker
{
public:
    // Resolves a host name (or a numeric address) and writes one address of it
    // as text into address: the first IPv4 address the resolver gives, or the
    // first IPv6 address when the name has no IPv4 one. Surrounding blanks of
    // the name are ignored. Returns false, and leaves address unchanged, when
    // the name is empty or does not resolve. Thread-safe; blocks while the
    // resolver works.
    static bool GetAddressByName(const QString &hostName, QString &address);

    PortChecker() = delete;
};

} // namespace vel
