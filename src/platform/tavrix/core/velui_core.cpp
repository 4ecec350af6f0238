/*
 * Finds paths in the program folder, converts between 8-bit and Qt text through one shared codec
 * choice, and reads whole files as UTF-8.
 */
#include "core/velui_core.h"

#include "qrm_path.h"

#include <QFile>
#include <QTextCodec>

namespace velui {

namespace {

QTextCodec *codecFor(const char *name)
{
    if (name && *name) {
        if (QTextCodec *c = QTextCodec::codecForName(name))
            return c;
    }
    return QTextCodec::codecForName("UTF-8");
}

} // namespace

QString GetTargetPath()
{
    return QString::fromStdString(qrm::programDir());
}

QString GetTargetPathFile(const QString &name)
{
    return GetTargetPath() + name;
}

QString ConvertToUnicode(const char *text, const char *codec)
{
    if (!text)
        return QString();
    // Reads up to the terminating zero; the QByteArray overload goes by the array's size, so
    // embedded zeros are kept.
    return codecFor(codec)->toUnicode(text);
}

QString ConvertToUnicode(const QByteArray &text, const char *codec)
{
    return codecFor(codec)->toUnicode(text);
}

QByteArray ConvertFromUnicode(const QString &text, const char *codec)
{
    return codecFor(codec)->fromUnicode(text);
}

QString File::ReadAll(const QString &path)
{
    QFile file(path);
    // Opened without the Text flag, so CR LF line ends stay as stored.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace velui
