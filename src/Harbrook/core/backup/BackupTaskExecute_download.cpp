// File download of the download task: playback by time into the storage.
#include "backup/BackupTaskExecute.h"

#include <QDebug>

#include <cstring>

#include "backup/BackupTaskQuery.h"
#include "backup/DeviceLogin.h"
#include "storage/StorageSetup.h"
#include "database/TaskListDao.h"
#include "log/OperationLog.h"
#include "qrm_clock.h"
#include "settings/settings.h"

namespace {

// Converts a device client time to the storage's own time type. The record is zeroed first, so no
// byte that is not assigned below reaches the storage unset. The casts narrow without a check, so
// the fields must already hold a valid date and time.
STORAGE_TIME storageTime(const KVX_TIME &t)
{
    STORAGE_TIME out;
    std::memset(&out, 0, sizeof out);
    out.wYear = static_cast<uint16_t>(t.dwYear);
    out.byMonth = static_cast<uint8_t>(t.dwMonth);
    out.byDay = static_cast<uint8_t>(t.dwDay);
    out.byHour = static_cast<uint8_t>(t.dwHour);
    out.byMinute = static_cast<uint8_t>(t.dwMinute);
    out.bySecond = static_cast<uint8_t>(t.dwSecond);
    return out;
}

// Tells downloadItem whether a position value keeps its polling loop going. Positions 0 to 99 do,
// and so do -1 and KVX_POS_BROKEN, because the loop has replaced the playback by the time it tests
// them again. A position of 100 ends the loop.
bool pollAgain(int position)
{
    return (position >= 0 && position <= 99) || position == -1 || position == KVX_POS_BROKEN;
}

// The playback still streams (neither complete nor broken).
bool playbackOpen(int32_t playHandle)
{
    int32_t position = 0;
    uint32_t length = sizeof position;
    if (!KVX_PlayBackControl_V40(playHandle, KVX_PLAY_GET_POS, nullptr, 0, &position, &length))
        return false;
    return position == -1 || (position >= 0 && position < 100);
}

// Ends the storage file of a download once its playback is stopped (no
// callback writes any more): a complete file is published, anything else is
// discarded and leaves an earlier recording of the span as it was. True when
// the storage did as asked.
bool endStorageFile(std::shared_ptr<CellarixStorage> &storage, std::atomic<CellarixStorage *> &writer,
                    const QByteArray &baseName, STORAGE_FILE_CONTEXT &context, bool complete)
{
    // The callback finds its storage through this pointer, so it is cleared before the file is
    // closed and the owning reference is dropped.
    writer = nullptr;
    context.byFlag = complete ? STORAGE_FILE_COMPLETE : 0;
    const bool ended = storage && storage->closeFile(baseName.constData(), &context);
    // Dropped whether or not the close succeeded. A later call for the same file then finds no
    // storage and returns false without closing twice.
    storage.reset();
    return ended;
}

} // namespace

// Opens a playback for the file's span and returns its handle. Stream type 2 is played by time
// alone, while 0 and 1 name the stream in the condition. Another type gives -1, which callers
// handle like a playback the device refused.
int32_t BackupTaskExecute::startPlayback(int loginId, int channel, const FILE_INFO *file)
{
    const int streamType = planStreamType();
    if (streamType == 2) {
        return KVX_PlayBackByTime(loginId, channel, &file->FileStartTime, &file->FileStopTime, nullptr);
    }
    if (streamType == 0 || streamType == 1) {
        KVX_PLAY_COND cond;
        std::memset(&cond, 0, sizeof cond);
        cond.channel = channel;
        cond.startTime = file->FileStartTime;
        cond.stopTime = file->FileStopTime;
        cond.streamType = static_cast<uint8_t>(streamType);
        return KVX_PlayBackByTime_V40(loginId, &cond);
    }
    return -1;
}

// Prepares the storage file and lets the callback write to it. It blocks, trying again about every
// half second, until the file opens, the task is stopped or the storage reports the span as busy.
// A false result leaves no file open, so the caller still has to stop its playback.
bool BackupTaskExecute::openStorageFile(const FILE_INFO *file)
{
    m_fileStart = storageTime(file->FileStartTime);
    m_fileEnd = storageTime(file->FileStopTime);
    m_fileType = file->FileType;
    std::memset(&m_fileContext, 0, sizeof m_fileContext);
    m_fileContext.struStartTime = m_fileStart;
    m_fileContext.struStopTime = m_fileEnd;
    m_fileContext.dwFileType = static_cast<uint32_t>(m_fileType);
    m_fileContext.byFlag = 0;
    // Kept as a member because the callback passes its raw characters to the storage for as long
    // as the playback streams.
    m_baseNameLatin1 = m_baseName.toLatin1();
    // Counted from the first byte of this file's stream.
    m_fileBytes = 0;
    m_fileFailedWrites = 0;

    for (;;) {
        // Fetched again on each pass, so a storage that is set up or replaced while the task waits
        // is picked up.
        std::shared_ptr<CellarixStorage> storage = g_storage.get();
        if (storage && storage->openFile(m_baseNameLatin1.constData(), 0, &m_fileContext)) {
            // The owning reference is stored before the raw pointer is published, so the callback
            // cannot reach a storage that nobody here keeps alive.
            m_fileStorage = storage;
            m_writeStorage = storage.get();
            return true;
        }
        if (isStopping())
            return false;
        if (storage && storage->lastError() == STORAGE_ERR_BUSY) {
            // Another download is writing this span: the file is tried again
            // on a later pass over the list.
            qrm::sleepMs(500);
            return false;
        }
        onDiskFull();
        qrm::sleepMs(500);
    }
}

void BackupTaskExecute::closeStorageFile()
{
    endStorageFile(m_fileStorage, m_writeStorage, m_baseNameLatin1, m_fileContext, false);
}

// Removes the current file's bytes from the plan and item progress before the file is fetched
// again. With 70 bytes done in the item, 30 of them from this file, the item drops to 40. The
// exchange leaves zero behind, so a second call subtracts nothing.
void BackupTaskExecute::takeBackFileBytes()
{
    const int64_t bytes = m_fileBytes.exchange(0);
    m_planDone -= bytes;
    m_itemDone -= bytes;
    if (m_currentItem)
        m_currentItem->DownloadedSize = m_itemDone.load();
}

// Downloads the item's unfinished files in list order over one device session and returns true
// once they are done. It owns the caller's share of the device: each way out gives it back through
// releaseDevice. loginId is a local copy that reconnect overwrites, so the share is given back on
// the session in use at that time.
bool BackupTaskExecute::downloadItem(TASK_INFO *item, int loginId, int deviceSlot, int channel)
{
    if (!item || !g_storage.get()) {
        releaseDevice(loginId, deviceSlot);
        return false;
    }
    m_currentItem = item;
    const QString name = channelDisplayName(item);
    auto startSpeedAndCallback = [this]() {
        // The callback is registered before the start command, so the first data of the stream,
        // which includes its header, has somewhere to go.
        KVX_SetPlayDataCallBack_V40(m_playHandle, &BackupTaskExecute::playDataCallback, this);
        KVX_PlayBackControl_V40(m_playHandle, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
        // A playback that has already ended (a short span) takes no speed.
        if (m_device && m_device->FlowCtrlValue >= 0 && playbackOpen(m_playHandle)) {
            // A FlowCtrlValue of 512 gives a limit of 4096. A negative value skips this block and
            // leaves the speed unset.
            const int32_t limit = m_device->FlowCtrlValue * 8;
            if (!KVX_PlayBackControl_V40(m_playHandle, KVX_PLAY_SET_SPEED, &limit, sizeof limit, nullptr, nullptr)) {
                // Read at once, because playbackOpen calls the device client again and could
                // replace the error.
                const uint32_t code = KVX_GetLastError();
                // It may have ended meanwhile: only an open one's failure counts.
                if (playbackOpen(m_playHandle))
                    qDebug() << "BackupTaskExecute: setting the playback speed failed, error" << code;
            }
        }
    };
    // Each kind once in a streak of failed attempts at the item.
    auto reportReconnectFailed = [&]() {
        // m_deviceFailed stays false when reconnect gave up because the task was stopped, so a
        // stop is not reported as a device failure.
        if (name.isEmpty() || !m_deviceFailed || !firstReportOf(*item, ReportReconnect))
            return;
        const QString reason = loginFailureSuffix(deviceSlot, m_reconnectError);
        reportFailure(tr("Reconnect ") + name + tr(" Failed. Error:") + QString::number(m_reconnectError) + reason,
                      false);
    };
    auto reportBroken = [&](const QString &text, bool mail) {
        if (!name.isEmpty() && firstReportOf(*item, ReportStream))
            reportFailure(text, mail);
    };

    const int n = item->FileList.size();
    for (int j = 0; j < n; ++j) {
        m_itemTotal = item->TotalChannelSize;
        if (isStopping()) {
            releaseDevice(loginId, deviceSlot);
            return false;
        }
        FILE_INFO *file = item->FileList.at(j);
        // A repeated attempt at the item passes over the files it has already finished and goes on
        // with the first unfinished one.
        if (file->DownloadState == FILE_STATE_DONE)
            continue;
        item->CurrentFile = j;

        m_playHandle = startPlayback(loginId, channel, file);
        if (m_playHandle < 0) {
            reportBroken(tr("Download File Exceptional.Reconnect ") + name + tr(" Error:")
                             + QString::number(KVX_GetLastError()),
                         false);
            // On success this fills in both the login id and the play handle, so the code below
            // runs as if the first playback had opened.
            if (!reconnect(&loginId, &m_playHandle, channel, file, deviceSlot)) {
                reportReconnectFailed();
                releaseDevice(loginId, deviceSlot);
                return false;
            }
        }

        if (!openStorageFile(file)) {
            // The playback is open but not yet started at this point, so it has delivered nothing
            // that would need to be taken back.
            KVX_StopPlayBack(m_playHandle);
            m_playHandle = -1;
            releaseDevice(loginId, deviceSlot);
            return false;
        }
        file->DownloadState = FILE_STATE_RUNNING;
        startSpeedAndCallback();

        // Zero satisfies pollAgain, so the position is asked for at least once.
        int32_t position = 0;
        qrm::sleepMs(1000);
        emit signalStartFileDownLoad(m_planIndex, m_isPast, file->FileStartTime, file->FileStopTime);

        while (pollAgain(position)) {
            if (isStopping()) {
                // The playback is stopped before the storage file is closed. In the other order
                // the callback could still be writing to a file that is being closed.
                KVX_StopPlayBack(m_playHandle);
                m_playHandle = -1;
                file->DownloadState = FILE_STATE_NEW;
                releaseDevice(loginId, deviceSlot);
                closeStorageFile();
                item->DownloadedSize = m_itemDone.load();
                return false;
            }
            uint32_t length = sizeof position;
            const bool called = KVX_PlayBackControl_V40(m_playHandle, KVX_PLAY_GET_POS, nullptr, 0, &position,
                                                        &length) != 0;
            const uint32_t code = called ? 0 : KVX_GetLastError();
            // 201 lies above 100, so the test below takes the broken-stream path. It also fails
            // pollAgain later on.
            if (!called)
                position = 201;
            // A position of 100 passes through here as well: progress is sent once more, the wait
            // is skipped and the loop condition then ends the loop.
            if (called && position <= 100 && position != -1) {
                item->DownloadedSize = m_itemDone.load();
                emitProgress();
                if (position != 100)
                    qrm::sleepMs(1000);
                continue;
            }

            // The stream broke (or its position cannot be read).
            {
                QString text = tr("Download File Exceptional.Reconnect ") + name;
                if (!called)
                    text += tr(" Error:") + QString::number(code);
                reportBroken(text, true);
            }
            // The order matters: once the playback is stopped the callback adds no more bytes, so
            // the file can be discarded and its byte count taken back in full.
            KVX_StopPlayBack(m_playHandle);
            m_playHandle = -1;
            closeStorageFile();
            takeBackFileBytes();
            emitProgress();

            if (!reconnect(&loginId, &m_playHandle, channel, file, deviceSlot)) {
                reportReconnectFailed();
                // The position still holds the broken value, so the code after the loop treats the
                // file as incomplete and gives the device back.
                break;
            }
            if (!openStorageFile(file)) {
                KVX_StopPlayBack(m_playHandle);
                m_playHandle = -1;
                file->DownloadState = FILE_STATE_NEW;
                releaseDevice(loginId, deviceSlot);
                return false;
            }
            startSpeedAndCallback();
            qrm::sleepMs(1000);
            // A playback that ended broken is polled again; any other value
            // (a position call that failed) ends the file.
        }

        // A file with a failed write is incomplete in the storage: it is not
        // done and its bytes do not count. A complete one is done only once
        // the storage has published it.
        const bool complete = position == 100 && m_fileFailedWrites.load() == 0;
        KVX_StopPlayBack(m_playHandle);
        m_playHandle = -1;
        // An incomplete file does not reach endStorageFile here. It is discarded further down by
        // closeStorageFile, which has nothing left to close when publishing was tried and failed.
        if (complete && endStorageFile(m_fileStorage, m_writeStorage, m_baseNameLatin1, m_fileContext, true)) {
            file->DownloadState = FILE_STATE_DONE;
            // Progress: a streak of failed attempts at the item is over.
            endFailureStreak(*item);
            correctFileSize(item, file);
            if (!updateFileInfoDone(file, file->FileStartTime, file->FileStopTime, m_planIndex, item->CameraIndex,
                                    m_planKind, m_isPast))
                qDebug() << "BackupTaskExecute: storing the file state failed, plan" << m_planIndex;
            item->DownloadedSize = m_itemDone.load();
            continue;
        }

        file->DownloadState = FILE_STATE_NEW;
        releaseDevice(loginId, deviceSlot);
        closeStorageFile();
        // Position 100 in this branch means that a write or the publishing failed, so the bytes
        // are still counted. For a broken stream the loop has already taken them back.
        if (position == 100) {
            takeBackFileBytes();
            emitProgress();
        }
        item->DownloadedSize = m_itemDone.load();
        return false;
    }

    // The counters are set to the planned total, so the item ends at exactly its full size even if
    // the streamed byte count differs from the sizes found by the search.
    item->DownloadedSize = item->TotalChannelSize;
    m_itemDone = item->TotalChannelSize;
    // An item whose search goes on later is not complete yet.
    emitProgress(item->DownloadState != TASK_STATE_SEARCH_INCOMPLETE);
    releaseDevice(loginId, deviceSlot);
    return true;
}

// Receives the stream from the device client, with the task as the user pointer. Bytes are counted
// even when their write fails. The failed write keeps the file from being marked done, and
// downloadItem then takes its bytes back.
void BackupTaskExecute::playDataCallback(int32_t playHandle, uint32_t dataType, uint8_t *buffer, uint32_t size,
                                         void *user)
{
    Q_UNUSED(playHandle);
    auto *task = static_cast<BackupTaskExecute *>(user);
    if (!task)
        return;
    // Null while no storage file is open, in which case the data is dropped and not counted.
    CellarixStorage *storage = task->m_writeStorage.load();
    if (!storage || (dataType != KVX_DATA_HEADER && dataType != KVX_DATA_STREAM))
        return;
    const int written = storage->write(task->m_baseNameLatin1.constData(), static_cast<int>(dataType), buffer, size,
                                       &task->m_fileContext);
    task->m_fileBytes += size;
    task->m_itemDone += size;
    task->m_planDone += size;
    if (!written && size != 0) {
        ++task->m_fileFailedWrites;
        // This counter is shared by the tasks and is not cleared by a good write. The eleventh
        // failure resets it and calls onDiskFull, so single failures do not raise the report.
        if (++s_failedWrites > 10) {
            s_failedWrites = 0;
            task->onDiskFull();
        }
    }
}

// Reports a storage that cannot be written. The exchange lets one caller through for each time the
// flag is set, so the retry loop in openStorageFile and the callback do not repeat the message on
// every failure.
void BackupTaskExecute::onDiskFull()
{
    if (!m_diskFullPending.exchange(false))
        return;
    std::shared_ptr<CellarixStorage> storage = g_storage.get();
    qDebug() << "BackupTaskExecute: storage cannot be written, error" << (storage ? storage->lastError() : -1);
    const QString text = tr("Disk cannot be writen.");
    writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_STORAGE_WRITE_ERROR, text);
    emit signalConnectDeviceFail(-1, -1, -1, -1, text);
}
