#include "netspeed/net_speed_meter.h"

#include <QNetworkInterface>

#include <cstdio>

NetSpeedMeter::NetSpeedMeter()
    : NetSpeedMeter(defaultNetCounterReader(), QNetworkInterface::allInterfaces().size())
{
}

NetSpeedMeter::NetSpeedMeter(std::shared_ptr<NetCounterReader> reader, int count)
{
    for (int i = 0; i < count; ++i)
        m_traffic.push_back(new MFNetTraffic(reader));
}

NetSpeedMeter::~NetSpeedMeter()
{
    for (MFNetTraffic* traffic : m_traffic)
        delete traffic;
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
