/*
 * Adds up what a set of meters, all reading through one shared reader, received since the last
 * call and prints the sum in KB. New recorder addresses point the reader at the interfaces that
 * reach them and replace the meters.
 */
#include "netspeed/net_speed_meter.h"

#include <QNetworkInterface>

#include <cstdio>

NetSpeedMeter::NetSpeedMeter()
    : NetSpeedMeter(defaultNetCounterReader(), QNetworkInterface::allInterfaces().size())
{
}

NetSpeedMeter::NetSpeedMeter(std::shared_ptr<NetCounterReader> reader, int count)
    : m_reader(std::move(reader))
    , m_count(count)
{
    makeMeters();
}

NetSpeedMeter::~NetSpeedMeter()
{
    for (MFNetTraffic* traffic : m_traffic)
        delete traffic;
}

void NetSpeedMeter::makeMeters()
{
    for (MFNetTraffic* traffic : m_traffic)
        delete traffic;
    m_traffic.clear();
    // Each meter reads the reader's interface list when it is made.
    for (int i = 0; i < m_count; ++i)
        m_traffic.push_back(new MFNetTraffic(m_reader));
}

void NetSpeedMeter::setRecorderAddresses(const QStringList& addresses)
{
    if (addresses == m_addresses)
        return;
    m_addresses = addresses;
    const QStringList interfaces = interfacesReaching(addresses);
    // Different addresses can lead to the same interfaces; the meters then keep their baselines.
    if (interfaces == m_interfaces)
        return;
    m_interfaces = interfaces;
    // The reader must switch before makeMeters, because new meters take its interface list when
    // they are made.
    if (m_reader)
        m_reader->selectInterfaces(interfaces);
    makeMeters();
}

QString NetSpeedMeter::speedText()
{
    double sum = 0;
    for (size_t i = 0; i < m_traffic.size(); ++i)
        sum += m_traffic[i]->trafficSince(static_cast<int>(i));
    char text[512];
    std::snprintf(text, sizeof(text), "%.1f KB/S", sum / 1024);
    return QString::fromLatin1(text);
}
