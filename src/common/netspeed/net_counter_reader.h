#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Counter title indexes of the network-interface object.
enum NetCounterIndex : int {
    kNetCounterBytesReceived = 264,
    kNetCounterBytesTotal = 388,
    kNetCounterBytesSent = 506,
    kNetCounterBandwidth = 520, // bits per second
};

// One network interface with its counters, by title index. Byte counters are
// the system's running 64-bit counts; the bandwidth is capped to 32 bits.
struct NetInterfaceSample
{
    QString name;
    std::map<int, uint64_t> counters;
};

// Reads the current counters of the network interfaces: by default every
// interface except loopback.
class NetCounterReader
{
public:
    virtual ~NetCounterReader();
    // Fills out in a stable order (by interface name); false when the
    // counters cannot be read at all.
    virtual bool read(std::vector<NetInterfaceSample>& out) = 0;
    // The interfaces that later readings list: exactly the named ones that
    // exist, loopback too; an empty list means the default. This base
    // ignores it.
    virtual void selectInterfaces(const QStringList& names);
};

// Reads <root>/<interface>/statistics/{rx_bytes,tx_bytes} and
// <root>/<interface>/speed (Mbit/s), by default under /sys/class/net.
class SysfsNetCounterReader : public NetCounterReader
{
public:
    explicit SysfsNetCounterReader(const QString& root = QStringLiteral("/sys/class/net"));
    bool read(std::vector<NetInterfaceSample>& out) override;
    void selectInterfaces(const QStringList& names) override;

private:
    QString m_root;
    QStringList m_selected;
};

std::shared_ptr<NetCounterReader> defaultNetCounterReader();

// The names of the interfaces through which this machine reaches the given
// addresses (numeric IPv4 or IPv6 texts), sorted, each once: the loopback
// interface for a loopback address or one of the machine's own, otherwise
// the interface that holds the source address the system picks for it.
// Texts that are no address, and addresses without a route, add nothing.
QStringList interfacesReaching(const QStringList& addresses);
