#pragma once
// Non-GUI helpers of the toolkit: program-folder paths, local 8-bit text
// conversion and whole-file reading.
//
// The local 8-bit code page is UTF-8 on this platform. A codec name (as Qt
// knows it, such as "GBK") selects another one; an unknown name falls back to
// the local code page.
#include <QByteArray>
#include <QString>

namespace velui {

// The program folder (qrm::programDir(), which honours HARBROOK_APP_DIR),
// with a trailing "/".
QString GetTargetPath();

// The program folder followed by the given relative name.
QString GetTargetPathFile(const QString &name);

// 8-bit text to Qt text. A null text gives an empty one.
QString ConvertToUnicode(const char *text, const char *codec = nullptr);
QString ConvertToUnicode(const QByteArray &text, const char *codec = nullptr);

// Qt text to 8-bit text.
QByteArray ConvertFromUnicode(const QString &text, const char *codec = nullptr);

class File {
public:
    // The whole file as text (UTF-8), also from Qt resource paths (":/...").
    // A missing or unreadable file reads as empty text.
    static QString ReadAll(const QString &path);

    File() = delete;
};

} // namespace velui
