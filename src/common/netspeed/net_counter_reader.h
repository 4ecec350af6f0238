#pragma once

#include <QString>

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

// Reads the current counters of every network interface except loopback.
class NetCounterReader
{
public:
    virtual ~NetCounterReader();
    // Fills out in a stable order (by interface name); false when the
    // counters cannot be read at all.
    virtual bool read(std::vector<NetInterfaceSample>& out) = 0;
};

// Reads <root>/<interface>/statistics/{rx_bytes,tx_bytes} and
// <root>/<interface>/speed (Mbit/s), by default under /sys/class/net.
class SysfsNetCounterReader : public NetCounterReader
{
public:
    explicit SysfsNetCounterReader(const QString& root = QStringLiteral("/sys/class/net"));
    bool read(std::vector<NetInterfaceSample>& out) override;

private:
    QString m_root;
};

std::shared_ptr<NetCounterReader> defaultNetCounterReader();
