/*
 * Measures how much one network counter grew between calls. The constructor takes the interface
 * list once from the reader, and callers address interfaces by their position in it; later
 * readings are matched by name. One baseline, the last index and value, serves the whole object,
 * so a caller should stay with one interface while measuring.
 */
#include "netspeed/mf_net_traffic.h"

MFNetTraffic::MFNetTraffic(std::shared_ptr<NetCounterReader> reader) : m_reader(std::move(reader))
{
    readInterfaces();
}

MFNetTraffic::~MFNetTraffic() = default;

bool MFNetTraffic::readInterfaces()
{
    m_interfaceNames.clear();
    std::vector<NetInterfaceSample> samples;
    if (!m_reader || !m_reader->read(samples))
        return false;
    for (const NetInterfaceSample& sample : samples) {
        const auto bandwidth = sample.counters.find(kNetCounterBandwidth);
        if (bandwidth == sample.counters.end())
            return true;
        m_interfaceNames.append(sample.name);
        m_bandwidths.append(static_cast<uint32_t>(bandwidth->second));
        m_totals.append(0);
    }
    return true;
}

double MFNetTraffic::trafficSince(int i)
{
    if (i < 0 || i >= m_interfaceNames.size())
        return 0;
    std::vector<NetInterfaceSample> samples;
    if (!m_reader || !m_reader->read(samples))
        return 1;
    // Stores totals on the way and stops at the wanted interface, so the totals of later ones keep
    // their earlier values.
    for (int j = 0; j < static_cast<int>(samples.size()); ++j) {
        const NetInterfaceSample& sample = samples[j];
        const auto counter = sample.counters.find(m_counterIndex);
        if (counter == sample.counters.end())
            return 1;
        const uint64_t value = counter->second;
        if (j < m_totals.size())
            m_totals[j] = value;
        if (sample.name == m_interfaceNames[i]) {
            double result = 0;
            // With readings 1000, 1500 and 200 for one index, the results are 0, 500 and 0.
            if (i == m_lastIndex) {
                // A 64-bit count does not wrap in practice; one that went down
                // was reset, and that second counts as nothing received.
                if (value >= m_lastValue)
                    result = static_cast<double>(value - m_lastValue);
            } else {
                m_lastIndex = i;
            }
            m_lastValue = value;
            return result;
        }
    }
    return 0;
}

uint32_t MFNetTraffic::bandwidthOf(int i) const
{
    if (i < 0 || i >= m_bandwidths.size())
        return 0;
    // The reader gives bits per second: 1000000000 becomes 125000000 bytes.
    return m_bandwidths[i] / 8;
}

uint64_t MFNetTraffic::totalOf(int i)
{
    if (i < 0 || i >= m_totals.size())
        return 0;
    // Zero stands for not read yet. The reading made here also moves the baseline of trafficSince.
    if (m_totals[i] == 0)
        trafficSince(i);
    return m_totals[i];
}

int MFNetTraffic::lastInterfaceIndex() const
{
    return m_interfaceNames.size() - 1;
}

void MFNetTraffic::setCounterIndex(int index)
{
    m_counterIndex = index;
}
