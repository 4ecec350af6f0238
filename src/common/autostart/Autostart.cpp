#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace autostart {

namespace {

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !hasControlCharacter(name);
}

// Creates the folder and any missing parent with mode 0700, as the XDG base
// directory rules ask for folders a program creates.
bool makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makeFolder(parent))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    return ::mkdir(path.constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(folder).isDir());
}

// A string value of a desktop entry: backslashes doubled (no other control
// character gets here).
QString stringValue(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return out;
}

} // namespace

QString entryFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return QDir::cleanPath(base + QLatin1String("/autostart"));
}

QString entryPath(const QString &name)
{
    return entryFolder() + QLatin1Char('/') + name + QLatin1String(".desktop");
}

QString execValue(const QString &programPath)
{
    // Inside double quotes a quote, backtick, dollar sign and backslash take
    // a backslash; a percent sign is written twice (field codes).
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The string escaping of the whole value comes on top of the quoting.
    return stringValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

bool setAutoStart(const QString &name, const QString &programPath, bool enable)
{
    if (!isPlainName(name))
        return false;
    const QString path = entryPath(name);

    if (!enable) {
        QFileInfo entry(path);
        if (!entry.exists() && !entry.isSymLink())
            return true;
        return QFile::remove(path);
    }

    if (!QDir::isAbsolutePath(programPath) || hasControlCharacter(programPath))
        return false;
    if (!makeFolder(entryFolder()))
        return false;

    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Version=1.0"),
        QStringLiteral("Name=") + stringValue(name),
        QStringLiteral("Exec=") + execValue(programPath),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace autostart
