#include "netspeed/net_counter_reader.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

const unsigned kLoopbackType = 772;  // ARPHRD_LOOPBACK
const unsigned kLoopbackFlag = 0x8;  // IFF_LOOPBACK

bool readText(const QString& path, QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = file.read(64).trimmed();
    return true;
}

bool readNumber(const QString& path, qint64& value)
{
    QByteArray text;
    if (!readText(path, text))
        return false;
    bool ok = false;
    value = text.startsWith("0x") ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    return ok;
}

// Byte counters use the whole unsigned 64-bit range.
bool readCounter(const QString& path, uint64_t& value)
{
    QByteArray text;
    if (!readText(path, text))
        return false;
    bool ok = false;
    value = text.toULongLong(&ok, 10);
    return ok;
}

bool isLoopback(const QString& dir, const QString& name)
{
    qint64 value = 0;
    if (readNumber(dir + QStringLiteral("/type"), value) && value == kLoopbackType)
        return true;
    if (readNumber(dir + QStringLiteral("/flags"), value) && (value & kLoopbackFlag))
        return true;
    return name == QLatin1String("lo");
}

} // namespace

NetCounterReader::~NetCounterReader() = default;

SysfsNetCounterReader::SysfsNetCounterReader(const QString& root) : m_root(root)
{
}

bool SysfsNetCounterReader::read(std::vector<NetInterfaceSample>& out)
{
    out.clear();
    QDir root(m_root);
    if (!root.exists())
        return false;
    const QStringList names =
        root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString dir = root.filePath(name);
        if (isLoopback(dir, name))
            continue;
        uint64_t rx = 0;
        uint64_t tx = 0;
        if (!readCounter(dir + QStringLiteral("/statistics/rx_bytes"), rx)
            || !readCounter(dir + QStringLiteral("/statistics/tx_bytes"), tx))
            continue;
        NetInterfaceSample sample;
        sample.name = name;
        sample.counters[kNetCounterBytesReceived] = rx;
        sample.counters[kNetCounterBytesSent] = tx;
        sample.counters[kNetCounterBytesTotal] = rx + tx;
        // Link speed in Mbit/s; unknown (-1, unreadable) counts as 0.
        qint64 mbits = 0;
        quint64 bits = 0;
        if (readNumber(dir + QStringLiteral("/speed"), mbits) && mbits > 0)
            bits = static_cast<quint64>(mbits) * 1000000ULL;
        sample.counters[kNetCounterBandwidth] =
            std::min<uint64_t>(bits, std::numeric_limits<uint32_t>::max());
        out.push_back(std::move(sample));
    }
    return true;
}

std::shared_ptr<NetCounterReader> defaultNetCounterReader()
{
    return std::make_shared<SysfsNetCounterReader>();
}
