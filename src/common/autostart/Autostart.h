#pragma once
// Start with the desktop session: an autostart entry ("<name>.desktop") in
// the folder "autostart" of the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config when that is unset or not absolute).
//
// Switching on writes the entry with the program's path in a quoted Exec
// line (so blanks, quotes, dollar signs, backslashes and percent signs in the
// path survive); switching off removes it. Both builds use it; it knows
// nothing of either build's settings.
#include <QString>

namespace autostart {

// The folder of the entries (not created here).
QString entryFolder();

// The entry file of the given name: entryFolder() + "/" + name + ".desktop".
QString entryPath(const QString &name);

// The Exec value that starts programPath with no arguments: the path in
// double quotes, escaped as desktop entries require.
QString execValue(const QString &programPath);

// Writes (enable true) or removes (false) the entry. The name must be a plain
// file name and the program path absolute and free of control characters.
// True when the entry is in place, or gone (also when there was none); false
// when it could not be written or removed, or for a bad name or path.
bool setAutoStart(const QString &name, const QString &programPath, bool enable);

} // namespace autostart
