#pragma once
// Text fields of DEVICE_INFO as the device pages fill and read them.
//
// Names are local 8-bit text; the address, domain, user name and password are
// Latin-1, both ways, everywhere. A longer text is cut to the field's width
// less one byte (a name never inside a UTF-8 character), so every field stays
// terminated. Duplicate checks compare these stored forms.

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace DeviceFields {

// Stored bytes of a text in a field of the given width (terminator not
// included).
QByteArray localBytes(const QString &text, size_t width);
QByteArray latin1Bytes(const QString &text, size_t width);

void setLocal(char *field, size_t width, const QString &text);
void setLatin1(char *field, size_t width, const QString &text);
QString local(const char *field, size_t width);
QString latin1(const char *field, size_t width);

template <size_t N>
inline void setLocal(char (&field)[N], const QString &text) { setLocal(field, N, text); }
template <size_t N>
inline void setLatin1(char (&field)[N], const QString &text) { setLatin1(field, N, text); }
template <size_t N>
inline QString local(const char (&field)[N]) { return local(field, N); }
template <size_t N>
inline QString latin1(const char (&field)[N]) { return latin1(field, N); }

// Every character of the text is a Latin-1 one: a Latin-1 field stores it
// as it is (any other character would be stored as '?').
bool fitsLatin1(const QString &text);

// A dotted IPv4 address of four numbers 0..255: the only address form that
// may become part of a file name.
bool isIPv4Address(const QString &text);
// A host name: 1 to maxLength characters of letters, digits, '-' and '.',
// labels not empty and not beginning or ending with '-'.
bool isHostName(const QString &text, int maxLength = 127);

} // namespace DeviceFields
