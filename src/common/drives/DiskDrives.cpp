/*
 * Lists the mounted drives of the drive map with their volume data, and picks the drive letter
 * back out of a display text. For each mapped folder, QStorageInfo gives the volume, and the two
 * helpers judge from its file system type and block device whether it counts as fixed.
 */
#include "DiskDrives.h"

#include <qrm_drives.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace {

// Network file systems: their drives count as network disks.
bool isNetworkFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> types = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
        "fuse.glusterfs", "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "fuse.rclone",
        "fuse.s3fs", "lustre", "gfs2", "ocfs2"};
    return types.contains(type);
}

// The block device of the volume reports itself removable (a partition asks
// its disk).
bool isRemovableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return false;
    // Resolves links first, as /sys/class/block knows only kernel names: a link to /dev/sda1
    // yields sda1. A device path that doesn't exist gives an empty name.
    const QString name = QFileInfo(QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    const QString base = QStringLiteral("/sys/class/block/") + name;
    // sda1 has no removable file of its own. The system follows the sda1 link before "..", so the
    // second path reaches the disk sda; tidying the ".." away as text would break that.
    for (const QString& path : {base + QStringLiteral("/removable"), base + QStringLiteral("/../removable")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

QVector<DiskDrive> listDiskDrives()
{
    QVector<DiskDrive> drives;
    for (const qrm::Drive& drive : qrm::listDrives()) {
        const QString folder = QString::fromLocal8Bit(drive.folder.c_str());
        const QStorageInfo storage(folder);
        if (!storage.isValid() || !storage.isReady())
            continue;
        DiskDrive entry;
        entry.letter = QLatin1Char(drive.letter);
        entry.label = storage.name();
        entry.fixed = !isNetworkFileSystem(storage.fileSystemType()) && !isRemovableDevice(storage.device());
        entry.totalBytes = storage.bytesTotal();
        entry.freeBytes = storage.bytesAvailable();
        entry.folder = folder;
        drives.push_back(entry);
    }
    return drives;
}

QChar driveLetterOfText(const QString& driveText)
{
    // For "Old (x)(D:)" the last "(" is at 7 and the colon at 9, which leaves "D".
    const int open = driveText.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return QChar();
    const int colon = driveText.indexOf(QLatin1Char(':'), open + 1);
    if (colon < 0)
        return QChar();
    const QString between = driveText.mid(open + 1, colon - open - 1);
    return between.size() == 1 ? between.at(0) : QChar();
}
