#pragma once
// Copies recordings into a chosen folder, each under its last two folder
// names: "<dir>/A/B/name" for a recording stored as ".../A/B/name".
//
// A copy never harms the recording it copies: the bytes go into a temporary
// file beside the target, which is then renamed over it, so a target that is
// the recording itself (the same file reached through another path) is left
// as it is, and an older target file is replaced only by a whole copy. A
// source path with fewer than three parts, or whose two folder names or file
// name are empty, "." or "..", is refused.

#include <QString>
#include <QStringList>
#include <QThread>

class ExportFileThread : public QThread {
    Q_OBJECT
public:
    explicit ExportFileThread(QObject* parent = nullptr);
    // Waits for a copy still running (it stops after the file in hand).
    ~ExportFileThread() override;

    // Source paths and the target folder (ends with "/"). Call while idle.
    void setParam(const QStringList& files, const QString& targetDir);

    // The target folder ("<dir>A/B") and file ("<dir>A/B/name") of a source
    // path; false for a path the copy refuses.
    static bool targetOf(const QString& source, const QString& targetDir, QString* folder,
                         QString* file);
    // Copies one file to target (through a temporary file and a rename);
    // true when target then holds the source's bytes. Gives up, leaving the
    // target as it was, when the calling thread is asked to stop.
    static bool copyFile(const QString& source, const QString& target);

signals:
    // After the last file (true; also for an empty list), or at the first
    // file that could not be copied (false; later files are not copied).
    void signalCopyOver(bool ok);

protected:
    void run() override;

private:
    QStringList m_files;
    QString m_targetDir;
};
