/*
 * Converts between QString and the fixed-width char fields of a record, and tests texts before
 * they are stored. Both setters first cut the encoded text to the width less one byte, then let
 * setBytes clear and fill the field. The readers stop at the terminator or the field's end.
 */
#include "DeviceFields.h"

#include "utils/utils.h"

#include <core/velui_core.h>
#include <velui_views.h>

#include <QStringList>

#include <cstring>

namespace DeviceFields {

QByteArray localBytes(const QString &text, size_t width)
{
    const QByteArray bytes = velui::ConvertFromUnicode(text);
    // Tested first because width - 1 would wrap round to a huge size_t.
    if (width == 0)
        return QByteArray();
    return bytes.left(static_cast<int>(utf8SafeCutLength(bytes.constData(), bytes.size(), width - 1)));
}

QByteArray latin1Bytes(const QString &text, size_t width)
{
    if (width == 0)
        return QByteArray();
    return text.toLatin1().left(static_cast<int>(width - 1));
}

namespace {
void setBytes(char *field, size_t width, const QByteArray &bytes)
{
    if (width == 0)
        return;
    // Clearing the whole field removes the tail of a longer old text and leaves the terminator;
    // the callers have already cut bytes to width - 1.
    std::memset(field, 0, width);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}
} // namespace

void setLocal(char *field, size_t width, const QString &text)
{
    setBytes(field, width, localBytes(text, width));
}

void setLatin1(char *field, size_t width, const QString &text)
{
    setBytes(field, width, latin1Bytes(text, width));
}

QString local(const char *field, size_t width)
{
    return velui::ConvertToUnicode(QByteArray(field, static_cast<int>(strnlen(field, width))));
}

QString latin1(const char *field, size_t width)
{
    return QString::fromLatin1(field, static_cast<int>(strnlen(field, width)));
}

bool fitsLatin1(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

bool isIPv4Address(const QString &text)
{
    return velui::ParseIp4(text);
}

bool isHostName(const QString &text, int maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    // Explicit ASCII ranges, since QChar's own letter test would also take accented and non-Latin
    // letters.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '-' || u == '.';
        if (!ok)
            return false;
    }
    const QStringList labels = text.split(QLatin1Char('.'));
    for (int i = 0; i < labels.size(); ++i) {
        // "nvr.local." splits into "nvr", "local" and "" and passes; "a..b" fails on its middle
        // label and "." on its first.
        const QString &label = labels[i];
        // One trailing dot (a fully qualified name) is allowed.
        if (label.isEmpty() && !(i == labels.size() - 1 && i > 0))
            return false;
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
    }
    return true;
}

} // namespace DeviceFields
