/*
 * Builds, copies, moves and frees the work items of the backup engine, and works out how far an
 * item has come. Scalar fields pass through one helper, while the file nodes are either cloned
 * (copying) or handed over by swapping lists (moving), so each node has one owner. A new scalar
 * field must be added to that helper, or copies and moves lose it.
 */
#include "records/task_info.h"

#include <cstring>
#include <utility>

FILE_INFO::FILE_INFO()
{
    // Zeroing also covers the padding bytes and leaves DownloadState at FILE_STATE_NEW, which is
    // 0.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
}

TASK_INFO::TASK_INFO()
    : GroupID(-1),
      CameraIndex(-1),
      DownloadState(TASK_STATE_NEW),
      TotalChannelSize(0),
      DownloadedSize(0),
      CurrentFile(0),
      SearchFailureReported(false)
{
}

namespace {

// Every field but the file list.
void copyFields(TASK_INFO &to, const TASK_INFO &from)
{
    to.TaskTime = from.TaskTime;
    to.GroupID = from.GroupID;
    to.CameraIndex = from.CameraIndex;
    to.DownloadState = from.DownloadState;
    to.TotalChannelSize = from.TotalChannelSize;
    to.DownloadedSize = from.DownloadedSize;
    to.CurrentFile = from.CurrentFile;
    to.SearchFailureReported = from.SearchFailureReported;
}

} // namespace

TASK_INFO::TASK_INFO(const TASK_INFO &other)
    : TASK_INFO()
{
    // A null entry in the source becomes a cleared node rather than being skipped, so list
    // positions, and with them CurrentFile, still match.
    copyFields(*this, other);
    FileList.reserve(other.FileList.size());
    for (const FILE_INFO *file : other.FileList)
        FileList.append(new FILE_INFO(file ? *file : FILE_INFO()));
}

TASK_INFO::TASK_INFO(TASK_INFO &&other) noexcept
    : TASK_INFO()
{
    copyFields(*this, other);
    FileList.swap(other.FileList);
}

TASK_INFO &TASK_INFO::operator=(const TASK_INFO &other)
{
    if (this != &other) {
        // The full copy is built first, so if an allocation throws, this item keeps its old
        // contents.
        TASK_INFO copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TASK_INFO &TASK_INFO::operator=(TASK_INFO &&other) noexcept
{
    if (this != &other) {
        copyFields(*this, other);
        // The old nodes go with other, which frees them.
        FileList.swap(other.FileList);
    }
    return *this;
}

TASK_INFO::~TASK_INFO()
{
    clearFiles();
}

FILE_INFO *TASK_INFO::appendFile(const FILE_INFO &file)
{
    FILE_INFO *node = new FILE_INFO(file);
    FileList.append(node);
    return node;
}

void TASK_INFO::clearFiles()
{
    // The list is emptied before any node is deleted, so FileList never holds a freed pointer.
    QList<FILE_INFO *> nodes;
    nodes.swap(FileList);
    qDeleteAll(nodes);
}

void TASK_INFO::countDoneFiles()
{
    // For files of 100 (done), 50 (new) and 30 (done) bytes, DownloadedSize becomes 130 and
    // CurrentFile 1.
    int64_t done = 0;
    int firstOpen = -1;
    for (int j = 0; j < FileList.size(); ++j) {
        const FILE_INFO *file = FileList.at(j);
        if (file->DownloadState == FILE_STATE_DONE)
            done += file->FileSize;
        else if (firstOpen < 0)
            firstOpen = j;
    }
    DownloadedSize = done;
    if (firstOpen >= 0)
        CurrentFile = firstOpen;
}
