#pragma once
// Address-range expansion of the application framework.

#include <QString>
#include <QVector>

class IPGenerator
{
public:
    // Largest range expanded: one /16 block.
    static constexpr quint32 kMaxAddresses = 65536;

    // Replaces the content of addresses with every IPv4 address from start to
    // end, both included, in ascending order, as dotted texts ("192.0.2.7").
    // Both ends must be dotted IPv4 addresses: four numbers of one to three
    // digits, each at most 255 (surrounding blanks ignored).
    // The vector is left empty when either end is no such address, when the
    // end lies below the start, or when the range holds more than
    // kMaxAddresses addresses.
    static void getIPv4Address(const QString &start, const QString &end, QVector<QString> &addresses);

    IPGenerator() = delete;
};
