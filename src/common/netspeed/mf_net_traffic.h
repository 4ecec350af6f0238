#pragma once

#include "netspeed/net_counter_reader.h"

#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>

// Growth of one counter of the network interfaces between readings.
class MFNetTraffic
{
public:
    explicit MFNetTraffic(std::shared_ptr<NetCounterReader> reader = defaultNetCounterReader());
    virtual ~MFNetTraffic();

    // Growth of the measured counter of interface i since this object's
    // previous call for the same index. 0 for an unknown index, for the first
    // call after a change of index, when the interface is gone, and when the
    // counter went down (it was reset: the link went down and up, or the
    // adapter was made anew under the same name); 1 when the counters cannot
    // be read or the counter is missing.
    double trafficSince(int i);

    // Bandwidth of interface i in bytes per second; 0 outside the list.
    uint32_t bandwidthOf(int i) const;
    // The stored total of interface i (refreshed by trafficSince); 0 outside the list.
    uint64_t totalOf(int i);
    int lastInterfaceIndex() const;
    void setCounterIndex(int index);

private:
    bool readInterfaces();

    std::shared_ptr<NetCounterReader> m_reader;
    uint64_t m_lastValue = 0;
    QStringList m_interfaceNames;
    QVector<uint32_t> m_bandwidths;
    QVector<uint64_t> m_totals;
    int m_lastIndex = -1;
    int m_counterIndex = kNetCounterBytesReceived;
};
