/*
 * Expands a start and an end address into the list of dotted texts between them. Both ends are
 * parsed into 32-bit numbers with the first octet on top, so order, range size and stepping become
 * plain integer arithmetic, and each number is then formatted back.
 */
#include "IPGenerator.h"

#include <QStringList>

namespace {

// Four decimal numbers of one to three digits (leading zeros allowed, as the
// address fields accept them), each at most 255, separated by dots.
bool parseIPv4(const QString &text, quint32 *value)
{
    // Empty parts are kept so that "1.2..3.4" is refused instead of passing as four numbers.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    quint32 result = 0;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        const uint number = part.toUInt();
        if (number > 255)
            return false;
        result = (result << 8) | number;
    }
    *value = result;
    return true;
}

QString dotted(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

} // namespace

void IPGenerator::getIPv4Address(const QString &start, const QString &end, QVector<QString> &addresses)
{
    addresses.clear();
    quint32 first = 0;
    quint32 last = 0;
    if (!parseIPv4(start, &first) || !parseIPv4(end, &last) || last < first)
        return;
    // Tested before adding 1, because the full address range would make the count wrap to 0.
    if (last - first >= kMaxAddresses)
        return;
    const quint32 count = last - first + 1;
    addresses.reserve(int(count));
    for (quint32 i = 0; i < count; ++i)
        addresses.append(dotted(first + i));
}
