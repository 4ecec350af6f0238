#pragma once
// Where the program's file dialogs open: in the folder the user last chose
// in one of them (while it still exists), otherwise in the home folder; never
// in the program's working folder.

#include <QString>

namespace FileDialogFolder {

// The folder to open a file dialog in.
QString start();
// Notes the folder of a chosen file.
void rememberFile(const QString &filePath);
// Notes a chosen folder.
void rememberFolder(const QString &folder);

} // namespace FileDialogFolder
