#pragma once
// The backup drives as the disk pages of both builds list them: the present
// drives of the drive-letter map (qrm_drives.h) with their volume label, type,
// size and free space.

#include <QChar>
#include <QString>
#include <QVector>

// One drive as a disk page lists it.
struct DiskDrive {
    QChar letter;
    QString label;        // volume label; may be empty
    bool fixed = true;    // a local, non-removable volume
    qint64 totalBytes = 0;
    qint64 freeBytes = 0; // available to the user
    QString folder;       // the folder the letter stands for
};

// The readable drives of the drive map, in letter order. A drive whose
// volume cannot be read (absent, or not ready) is left out. Network file
// systems and removable block devices count as not fixed.
QVector<DiskDrive> listDiskDrives();

// The drive letter of a drive text such as "Data(D:)": the one character
// between the last "(" and the ":" after it; a null character when there is
// none.
QChar driveLetterOfText(const QString& driveText);
