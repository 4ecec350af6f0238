#pragma once

#include "netspeed/mf_net_traffic.h"

#include <QString>

#include <memory>
#include <vector>

// Download speed over all network interfaces, as text for the panel's header.
class NetSpeedMeter
{
public:
    // One meter per interface that Qt lists.
    NetSpeedMeter();
    // count meters reading through reader.
    NetSpeedMeter(std::shared_ptr<NetCounterReader> reader, int count);
    ~NetSpeedMeter();

    // Bytes received since the previous call, as "%.1f KB/S".
    QString speedText();

private:
    std::vector<MFNetTraffic*> m_traffic;
};
