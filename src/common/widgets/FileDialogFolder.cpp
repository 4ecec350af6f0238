/*
 * Keeps one folder for the program's run, shared by all dialogs; its existence is checked when it
 * is read, not when stored.
 */
#include "FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Dialogs run on the GUI thread only.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

namespace FileDialogFolder {

QString start()
{
    const QString &last = lastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void rememberFile(const QString &filePath)
{
    // "/data/clips/a.mp4" stores "/data/clips"; an empty path, as from a cancelled dialog, keeps
    // the earlier folder.
    if (!filePath.isEmpty())
        rememberFolder(QFileInfo(filePath).absolutePath());
}

void rememberFolder(const QString &folder)
{
    if (!folder.isEmpty())
        lastFolder() = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace FileDialogFolder
