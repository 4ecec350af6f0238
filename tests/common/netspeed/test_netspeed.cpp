/*
 * Checks the chain behind a network speed display, from raw interface counters through
 * per-interface differences to the text shown. Most tests drive the meter or the traffic class
 * through a hand-set reader, so every expected figure can be worked out from the numbers in the
 * test. The sysfs reader is tested on a temporary folder tree, while the address lookup is tested
 * against the real interfaces of the machine. The calls build on each other: a reading moves the
 * baseline for the next one, so reordering calls changes the expected values.
 */
#include "netspeed/mf_net_traffic.h"
#include "netspeed/net_counter_reader.h"
#include "netspeed/net_speed_meter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>

namespace {

// Counters that a test sets by hand.
class FakeReader : public NetCounterReader
{
public:
    bool read(std::vector<NetInterfaceSample>& out) override
    {
        // A failed read leaves the caller's vector untouched.
        if (fail)
            return false;
        out.clear();
        for (const NetInterfaceSample& s : samples) {
            // Loopback is recognised here by the literal name "lo", and only while nothing is
            // selected; a selection is taken exactly as given.
            if (selected.isEmpty() ? s.name != "lo" : selected.contains(s.name))
                out.push_back(s);
        }
        return true;
    }
    void selectInterfaces(const QStringList& names) override { selected = names; }
    void add(const QString& name, uint64_t rx, uint32_t bandwidthBits = 100000000)
    {
        // Only received bytes and bandwidth are filled in. The bytes-sent counter stays absent on
        // purpose, since the index test uses it as a counter the reading lacks.
        NetInterfaceSample s;
        s.name = name;
        s.counters[kNetCounterBytesReceived] = rx;
        s.counters[kNetCounterBandwidth] = bandwidthBits;
        samples.push_back(s);
    }
    void grow(int i, uint64_t bytes) { samples[i].counters[kNetCounterBytesReceived] += bytes; }
    void set(int i, uint64_t rx) { samples[i].counters[kNetCounterBytesReceived] = rx; }

    std::vector<NetInterfaceSample> samples;
    QStringList selected;
    bool fail = false;
};

// The name of this machine's loopback interface.
QString loopbackName()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags() & QNetworkInterface::IsLoopBack)
            return i.name();
    }
    return QString();
}

// Must return void, because ASSERT_TRUE returns from the enclosing function without a value; a
// failure here ends the helper but not the calling test. The file is flushed and closed when f
// goes out of scope, so the reader sees the whole text.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(NetSpeedMeter, ReportsBytesReceivedSincePreviousCall)
{
    auto reader = std::make_shared<FakeReader>();
    reader->add("enp1s0", 1000);
    reader->add("wlp2s0", 5000);
    // More meters than interfaces: the extra one contributes nothing.
    NetSpeedMeter meter(reader, 3);

    EXPECT_EQ(meter.speedText(), "0.0 KB/S"); // every meter sets its baseline
    reader->grow(0, 51200);
    // 51200 / 1024 = 50.0. The calls follow each other without a wait, so the text depends on the
    // bytes since the previous call and not on elapsed time.
    EXPECT_EQ(meter.speedText(), "50.0 KB/S");
    reader->grow(0, 1024);
    reader->grow(1, 512);
    // Growth is summed over the interfaces: (1024 + 512) / 1024 = 1.5.
    EXPECT_EQ(meter.speedText(), "1.5 KB/S");
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");

    reader->fail = true; // an unreadable reading counts one byte per meter
    // Three meters give at most 3 bytes, about 0.003 KB, which rounds to 0.0.
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");
}

TEST(MFNetTraffic, IndexAndBaselineRules)
{
    auto reader = std::make_shared<FakeReader>();
    reader->add("eth0", 100, 1000000000);
    reader->add("eth1", 200);
    MFNetTraffic traffic(reader);
    // The last valid index, not the number of interfaces.
    EXPECT_EQ(traffic.lastInterfaceIndex(), 1);
    // Bandwidth is read in bits and returned in bytes: 1000000000 / 8. An index past the end gives
    // 0.
    EXPECT_EQ(traffic.bandwidthOf(0), 125000000u);
    EXPECT_EQ(traffic.bandwidthOf(2), 0u);

    EXPECT_EQ(traffic.trafficSince(0), 0);
    reader->grow(0, 300);
    EXPECT_EQ(traffic.trafficSince(0), 300);
    reader->grow(0, 10);
    reader->grow(1, 20);
    EXPECT_EQ(traffic.trafficSince(1), 0); // another index: new baseline
    reader->grow(1, 7);
    EXPECT_EQ(traffic.trafficSince(1), 7);
    // Going back to index 0 sets a baseline again, so the 10 bytes added while index 1 was watched
    // are never reported.
    EXPECT_EQ(traffic.trafficSince(0), 0);
    // Totals are the raw counters, whatever the baselines did: 100 + 300 + 10 and 200 + 20 + 7.
    EXPECT_EQ(traffic.totalOf(0), 410u);
    EXPECT_EQ(traffic.totalOf(1), 227u);

    EXPECT_EQ(traffic.trafficSince(2), 0);
    EXPECT_EQ(traffic.trafficSince(-1), 0);

    reader->samples.erase(reader->samples.begin()); // eth0 went away
    // Index 0 now means eth1 with 227 bytes, against 410 last seen for eth0; the two must not be
    // subtracted.
    EXPECT_EQ(traffic.trafficSince(0), 0);

    traffic.setCounterIndex(kNetCounterBytesSent); // not in the reading
    EXPECT_EQ(traffic.trafficSince(0), 1);
}

TEST(MFNetTraffic, CountsTheWhole64BitGrowthAndAResetAsNothing)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> readings; // counter value at each call
        std::vector<double> expected;   // trafficSince at each call
    };
    const uint64_t gib = 1ULL << 30;
    // The first case grows by 0x200 = 512. In the last, treating the drop from 0xFFFFFFF0 to 16 as
    // a 32-bit wrap would report 32 bytes; a falling counter has to count as 0 and become the new
    // baseline.
    const Case cases[] = {
        {"growth across 2^32", {0xFFFFFF00ULL, 0x100000100ULL}, {0, 512}},
        {"more than 4 GiB in one second", {gib, 6 * gib}, {0, 5.0 * gib}},
        // Link down and up: the counter starts again from a small value.
        {"reset, then growth", {10 * gib, 100, 400}, {0, 0, 300}},
        {"reset of a 32-bit sized count", {0xFFFFFFF0ULL, 16, 16}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = std::make_shared<FakeReader>();
        reader->add("eth0", c.readings[0]);
        MFNetTraffic traffic(reader);
        for (size_t k = 0; k < c.readings.size(); ++k) {
            reader->set(0, c.readings[k]);
            EXPECT_EQ(traffic.trafficSince(0), c.expected[k]) << "call " << k;
        }
        EXPECT_EQ(traffic.totalOf(0), c.readings.back());
    }

    // The panel's text after a reset reads 0.0 KB/S rather than about 4 GiB.
    auto reader = std::make_shared<FakeReader>();
    reader->add("eth0", 5000000);
    NetSpeedMeter meter(reader, 1);
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");
    reader->set(0, 2048);
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");
    reader->grow(0, 1024);
    EXPECT_EQ(meter.speedText(), "1.0 KB/S");
}

TEST(SysfsNetCounterReader, ReadsStatisticsAndSkipsLoopback)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString r = root.path();
    writeFile(r + "/lo/type", "772\n");
    writeFile(r + "/lo/statistics/rx_bytes", "999\n");
    writeFile(r + "/lo/statistics/tx_bytes", "999\n");
    writeFile(r + "/eth1/type", "1\n");
    writeFile(r + "/eth1/flags", "0x1003\n");
    writeFile(r + "/eth1/speed", "1000\n");
    writeFile(r + "/eth1/statistics/rx_bytes", "5000000000\n"); // wider than 32 bits
    writeFile(r + "/eth1/statistics/tx_bytes", "7\n");
    writeFile(r + "/eth0/type", "1\n");
    // A negative speed is expected to come out as bandwidth 0, while eth1's 1000 becomes
    // 1000000000.
    writeFile(r + "/eth0/speed", "-1\n");
    writeFile(r + "/eth0/statistics/rx_bytes", "12\n");
    writeFile(r + "/eth0/statistics/tx_bytes", "3\n");
    writeFile(r + "/broken/type", "1\n"); // no statistics: not listed

    SysfsNetCounterReader reader(r);
    std::vector<NetInterfaceSample> samples;
    ASSERT_TRUE(reader.read(samples));
    ASSERT_EQ(samples.size(), 2u);
    // eth0 comes first although eth1 was written first: the list is ordered by name.
    EXPECT_EQ(samples[0].name, "eth0");
    EXPECT_EQ(samples[0].counters.at(kNetCounterBytesReceived), 12u);
    EXPECT_EQ(samples[0].counters.at(kNetCounterBytesSent), 3u);
    EXPECT_EQ(samples[0].counters.at(kNetCounterBandwidth), 0u);
    EXPECT_EQ(samples[1].name, "eth1");
    EXPECT_EQ(samples[1].counters.at(kNetCounterBytesReceived), 5000000000u); // whole
    EXPECT_EQ(samples[1].counters.at(kNetCounterBandwidth), 1000000000u);

    // Selected interfaces: exactly those, loopback too; none selected is
    // the default again.
    struct Case {
        QStringList selected;
        QStringList listed;
    };
    const Case cases[] = {
        {{"lo"}, {"lo"}},
        {{"eth1", "lo", "gone"}, {"eth1", "lo"}},
        {{}, {"eth0", "eth1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(',').toStdString());
        // The same reader serves all the cases, so each selection must replace the previous one;
        // the unknown name "gone" is dropped without failing the read.
        reader.selectInterfaces(c.selected);
        ASSERT_TRUE(reader.read(samples));
        QStringList listed;
        for (const NetInterfaceSample& sample : samples)
            listed << sample.name;
        EXPECT_EQ(listed, c.listed);
    }
    reader.selectInterfaces({"lo"});
    ASSERT_TRUE(reader.read(samples));
    EXPECT_EQ(samples[0].counters.at(kNetCounterBytesReceived), 999u);

    SysfsNetCounterReader missing(r + "/nowhere");
    EXPECT_FALSE(missing.read(samples));
}

TEST(InterfacesReaching, LoopbackAndOwnAddressesGoThroughLoopback)
{
    const QString lo = loopbackName();
    ASSERT_FALSE(lo.isEmpty());
    EXPECT_EQ(interfacesReaching({"127.0.0.1"}), QStringList{lo});
    // Several addresses behind one interface yield its name once.
    EXPECT_EQ(interfacesReaching({"127.0.0.5", "127.0.0.1", "::1"}), QStringList{lo});
    EXPECT_TRUE(interfacesReaching({}).isEmpty());
    // An empty text, a host name and an out-of-range address are not IP addresses and contribute
    // nothing.
    EXPECT_TRUE(interfacesReaching({"", "nvr.example", "300.1.1.1"}).isEmpty());

    // An address of one of this machine's other interfaces is reached
    // through loopback as well; another address of its network through it.
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags() & QNetworkInterface::IsLoopBack)
            continue;
        for (const QNetworkAddressEntry& entry : i.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            SCOPED_TRACE(i.name().toStdString());
            EXPECT_EQ(interfacesReaching({entry.ip().toString()}), QStringList{lo});
            // Shorter than 30 bits leaves at least six host addresses, so both network + 1 and
            // network + 2 are usable below.
            if (entry.prefixLength() > 0 && entry.prefixLength() < 30) {
                const quint32 own = entry.ip().toIPv4Address();
                const quint32 network = own & entry.netmask().toIPv4Address();
                // Picks the first host address that is not our own: host 1 gets neighbour 2, host
                // 37 gets neighbour 1.
                const QHostAddress neighbour(network + 1 == own ? network + 2 : network + 1);
                EXPECT_EQ(interfacesReaching({neighbour.toString()}), QStringList{i.name()});
            }
        }
    }
}

TEST(NetSpeedMeter, CountsTheInterfacesThatReachTheRecorders)
{
    const QString lo = loopbackName();
    ASSERT_FALSE(lo.isEmpty());
    auto reader = std::make_shared<FakeReader>();
    // The real loopback name is needed, because the meter has to match it to the recorder address
    // set below.
    reader->add(lo, 1000);
    reader->add("zz-other", 1000);
    NetSpeedMeter meter(reader, 2);
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");

    // No recorder known: loopback is left out.
    reader->grow(0, 10240);
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");

    // A recorder on loopback: loopback alone is counted, from a new baseline.
    meter.setRecorderAddresses({"127.0.0.1"});
    EXPECT_EQ(reader->selected, QStringList{lo});
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");
    reader->grow(0, 20480);
    reader->grow(1, 4096);
    // 20480 / 1024 = 20.0; counting zz-other's 4096 as well would give 24.0.
    EXPECT_EQ(meter.speedText(), "20.0 KB/S");

    // The same list again keeps the meters and their baselines.
    meter.setRecorderAddresses({"127.0.0.1"});
    reader->grow(0, 1024);
    // A fresh baseline would read 0.0 here.
    EXPECT_EQ(meter.speedText(), "1.0 KB/S");

    // The recorders are gone: back to every interface but loopback.
    meter.setRecorderAddresses({});
    EXPECT_TRUE(reader->selected.isEmpty());
    // The 4096 bytes zz-other gained while unselected do not show up afterwards.
    EXPECT_EQ(meter.speedText(), "0.0 KB/S");
    reader->grow(0, 1024);
    reader->grow(1, 2048);
    // Only zz-other's 2048 bytes count; with loopback it would be 3.0.
    EXPECT_EQ(meter.speedText(), "2.0 KB/S");
}
