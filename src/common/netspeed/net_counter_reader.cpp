/*
 * Reads byte counters and link speeds of network interfaces from a sysfs-style folder tree, and
 * finds which interfaces carry traffic to given addresses. A read walks the interface folders
 * afresh each time, filtered by the stored selection. The address search works apart from that: it
 * asks the system for the source address towards each target and looks up the interface that holds
 * it. Its names have the form selectInterfaces takes.
 */
#include "netspeed/net_counter_reader.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cstring>
#include <limits>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const unsigned kLoopbackType = 772;  // ARPHRD_LOOPBACK
const unsigned kLoopbackFlag = 0x8;  // IFF_LOOPBACK

bool readText(const QString& path, QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The 64 bytes are ample for a single number; trimming removes the trailing newline, which the
    // callers' prefix test and conversion need not deal with.
    text = file.read(64).trimmed();
    return true;
}

bool readNumber(const QString& path, qint64& value)
{
    QByteArray text;
    if (!readText(path, text))
        return false;
    bool ok = false;
    // Handles both notations: "0x9" is read as hexadecimal 9, "772" as decimal. Negative values
    // such as a speed of -1 pass through, hence the signed type.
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

// Tries the type, then the flag bit, and falls back on the name, so an unreadable attribute does
// not end the test. Flags of 0x9 contain the bit 0x8 and match.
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

void NetCounterReader::selectInterfaces(const QStringList&)
{
}

SysfsNetCounterReader::SysfsNetCounterReader(const QString& root) : m_root(root)
{
}

bool SysfsNetCounterReader::read(std::vector<NetInterfaceSample>& out)
{
    out.clear();
    QDir root(m_root);
    if (!root.exists())
        return false;
    // Sorting by name keeps positions steady between readings as long as the set of interfaces
    // stays the same.
    const QStringList names =
        root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString dir = root.filePath(name);
        // An empty selection means every interface but loopback. A selection is taken literally,
        // so a loopback interface named in it is read too.
        if (m_selected.isEmpty() ? isLoopback(dir, name) : !m_selected.contains(name))
            continue;
        uint64_t rx = 0;
        uint64_t tx = 0;
        // An interface can vanish between the listing and this point; it is then left out and the
        // reading as a whole still succeeds.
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
        // The cap lets the value fit the 32 bits that MFNetTraffic stores. 1000 Mbit/s gives
        // 1000000000, while 10000 Mbit/s would exceed the range and becomes 4294967295.
        sample.counters[kNetCounterBandwidth] =
            std::min<uint64_t>(bits, std::numeric_limits<uint32_t>::max());
        out.push_back(std::move(sample));
    }
    return true;
}

void SysfsNetCounterReader::selectInterfaces(const QStringList& names)
{
    m_selected = names;
}

std::shared_ptr<NetCounterReader> defaultNetCounterReader()
{
    return std::make_shared<SysfsNetCounterReader>();
}

namespace {

// The source address the system picks for packets to address (a
// connected datagram socket sends nothing); null when there is no route.
QHostAddress sourceAddressFor(const QHostAddress& address)
{
    // sockaddr_storage has room and alignment for both address families; length later tells
    // connect which size applies.
    sockaddr_storage target;
    std::memset(&target, 0, sizeof target);
    socklen_t length = 0;
    bool ok = false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&target);
        in->sin_family = AF_INET;
        in->sin_port = htons(9);
        // toIPv4Address returns host byte order, so it is swapped here; the IPv6 bytes below are
        // already in network order and are copied as they are.
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
        ok = true;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&target);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(9);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof(sockaddr_in6);
        ok = true;
    }
    if (!ok)
        return QHostAddress();
    const int fd = ::socket(target.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QHostAddress();
    // Connecting makes the system choose a route and bind the local end, which getsockname then
    // reads. If either call fails, source stays null.
    QHostAddress source;
    sockaddr_storage local;
    socklen_t localLength = sizeof local;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), length) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0)
        source.setAddress(reinterpret_cast<sockaddr*>(&local));
    ::close(fd);
    return source;
}

} // namespace

// Returns sorted interface names without duplicates. The list is empty when no address leads to an
// interface, and passed to selectInterfaces that means no selection.
QStringList interfacesReaching(const QStringList& addresses)
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    auto holds = [](const QNetworkInterface& interface, const QHostAddress& address) {
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().isEqual(address, QHostAddress::TolerantConversion))
                return true;
        }
        return false;
    };
    QStringList names;
    for (const QString& text : addresses) {
        // Only literal addresses parse; a host name gives a null address and is skipped, with no
        // lookup.
        const QHostAddress address(text.trimmed());
        if (address.isNull())
            continue;
        // Traffic to one of the machine's own addresses runs over loopback, not over the adapter
        // holding the address, so such targets select the loopback interfaces below.
        bool local = address.isLoopback();
        for (int i = 0; !local && i < interfaces.size(); ++i)
            local = holds(interfaces.at(i), address);
        const QHostAddress source = local ? QHostAddress() : sourceAddressFor(address);
        for (const QNetworkInterface& interface : interfaces) {
            const bool through = local ? bool(interface.flags() & QNetworkInterface::IsLoopBack)
                                       : !source.isNull() && holds(interface, source);
            if (through && !names.contains(interface.name()))
                names.append(interface.name());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
