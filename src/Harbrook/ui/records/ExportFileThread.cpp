/*
 * Copies a batch of files on a worker thread: run() takes the source paths in order, derives each
 * target from the last three parts of the source path, makes its folder and copies the file. The
 * list and the target folder are plain members without a lock, so they must be set before start()
 * and left alone while the thread runs. The batch ends at the first failure or interruption, and
 * files copied before that stay in place.
 */
#include "ExportFileThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace {

bool usablePart(const QString& part)
{
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..");
}

} // namespace

ExportFileThread::ExportFileThread(QObject* parent)
    : QThread(parent)
{
}

ExportFileThread::~ExportFileThread()
{
    // The request is polled between files and between blocks of a copy. The wait must end before
    // the members go, since run() reads m_files.
    requestInterruption();
    wait();
}

void ExportFileThread::setParam(const QStringList& files, const QString& targetDir)
{
    m_files = files;
    m_targetDir = targetDir;
}

bool ExportFileThread::targetOf(const QString& source, const QString& targetDir, QString* folder,
                                QString* file)
{
    // "/data/A/B/x" splits into "", "data", "A", "B", "x"; with targetDir "/out/" the folder is
    // "/out/A/B".
    const QStringList parts = source.split(QLatin1Char('/'));
    if (parts.size() < 3)
        return false;
    const QString& name = parts.at(parts.size() - 1);
    const QString& folderB = parts.at(parts.size() - 2);
    const QString& folderA = parts.at(parts.size() - 3);
    // A ".." here would lead out of targetDir. "/B/x" has three parts but is refused, as its first
    // is empty.
    if (!usablePart(name) || !usablePart(folderB) || !usablePart(folderA))
        return false;
    const QString targetFolder = targetDir + folderA + QLatin1Char('/') + folderB;
    if (folder)
        *folder = targetFolder;
    if (file)
        *file = targetFolder + QLatin1Char('/') + name;
    return true;
}

bool ExportFileThread::copyFile(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        return false;
    // The target already is the recording: copying would only risk it.
    const QString sourceCanonical = sourceInfo.canonicalFilePath();
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceCanonical)
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // It sits in the target's own folder because rename() cannot move a file across file systems.
    QTemporaryFile out(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                       + QStringLiteral(".XXXXXX.part"));
    if (!out.open())
        return false;
    QByteArray block;
    while (!in.atEnd()) {
        if (QThread::currentThread()->isInterruptionRequested())
            return false;
        block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(block) != block.size())
            return false;
    }
    // Buffered bytes may reach the disk only at this flush, so a write failure can first show
    // here.
    if (in.error() != QFileDevice::NoError || !out.flush())
        return false;
    out.setPermissions(in.permissions());
    // A rename replaces the target's directory entry (a link or an older
    // copy) in one step and never writes through it.
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    // Until this point each early return leaves the removal of the partial file to the destructor
    // of out.
    out.setAutoRemove(false);
    return true;
}

void ExportFileThread::run()
{
    for (const QString& source : m_files) {
        if (isInterruptionRequested()) {
            emit signalCopyOver(false);
            return;
        }
        QString folder;
        QString target;
        // The order matters: targetOf() fills folder and target for the two calls after it.
        // mkpath() also succeeds when the folder exists.
        if (!targetOf(source, m_targetDir, &folder, &target) || !QDir(m_targetDir).mkpath(folder)
            || !copyFile(source, target)) {
            emit signalCopyOver(false);
            return;
        }
    }
    emit signalCopyOver(true);
}
