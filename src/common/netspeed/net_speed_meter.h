#pragma once

#include "netspeed/mf_net_traffic.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Download speed over the network interfaces, as text for the panel's
// header: those through which the program reaches its recorders, or, while
// it knows of none, every interface except loopback.
class NetSpeedMeter
{
public:
    // One meter per interface that Qt lists.
    NetSpeedMeter();
    // count meters reading through reader.
    NetSpeedMeter(std::shared_ptr<NetCounterReader> reader, int count);
    ~NetSpeedMeter();

    // The addresses of the recorders the program reaches. When the
    // interfaces that reach them (interfacesReaching) change, the reader is
    // told to list those (none: its default), and the meters start again
    // from the next reading, which sets their baselines. An unchanged list
    // costs nothing.
    void setRecorderAddresses(const QStringList& addresses);

    // Bytes received since the previous call, as "%.1f KB/S".
    QString speedText();

private:
    void makeMeters();

    std::shared_ptr<NetCounterReader> m_reader;
    int m_count = 0;
    QStringList m_addresses;
    QStringList m_interfaces;
    std::vector<MFNetTraffic*> m_traffic;
};
