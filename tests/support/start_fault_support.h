// Helpers shared by the tests of starts that must stop (current and earlier
// builds): what a program folder holds, and the database's page size, so a
// test can damage one page of it.
#pragma once

#include "file_content.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace harbrook_test {

// Every file below the folder with a digest of its content, sorted.
inline QStringList folderListing(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path + QLatin1Char(' ')
                   + QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
    }
    out.sort();
    return out;
}

// The page size written in the database's header (at least 100 bytes long).
inline int databasePageSize(const QByteArray &db)
{
    const int sizeField = (static_cast<unsigned char>(db[16]) << 8) | static_cast<unsigned char>(db[17]);
    return sizeField == 1 ? 65536 : sizeField;
}

} // namespace harbrook_test
