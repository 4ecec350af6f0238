#pragma once
// A temporary program folder for tests: a writable copy of the shipped
// "Quayhold.db" (and, when given, a "CipherKeys.ini"), with HARBROOK_APP_DIR
// pointing at it. Set it up before the first database or cipher use of the
// process. Tests that use it depend on the Quayhold.db target.
#include <QFile>
#include <QFileDevice>
#include <QString>

#include <cstdlib>

namespace harbrook_test {

// Key settings for tests: default pair "0123456789abcdef" / "fedcba9876543210",
// key-file pair "another key 16b!" / "another iv 16 b!".
inline const char *testKeySettings()
{
    return "DefaultKey=MDEyMzQ1Njc4OWFiY2RlZg==\nDefaultIV=ZmVkY2JhOTg3NjU0MzIxMA==\n"
           "KeyFileKey=YW5vdGhlciBrZXkgMTZiIQ==\nKeyFileIV=YW5vdGhlciBpdiAxNiBiIQ==\n";
}

// Fills folder and points HARBROOK_APP_DIR at it; keySettings, when not null,
// is written as the folder's key settings file. False when a file cannot be
// made.
inline bool setUpProgramFolder(const QString &folder, const char *keySettings = nullptr)
{
    const QString db = folder + QStringLiteral("/Quayhold.db");
    if (!QFile::copy(QStringLiteral(HARBROOK_SHIPPED_DB), db))
        return false;
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (keySettings) {
        QFile keys(folder + QStringLiteral("/CipherKeys.ini"));
        if (!keys.open(QIODevice::WriteOnly))
            return false;
        keys.write(keySettings);
    }
    ::setenv("HARBROOK_APP_DIR", folder.toUtf8().constData(), 1);
    return true;
}

} // namespace harbrook_test
