/*
 * Downloads the recordings of one plan's work list by playing each file back from its device and
 * writing the stream to storage. execute walks the list: prepareItem finds the item's device,
 * connectDevice joins or opens the shared login, and downloadItem plays the files and gives the
 * login share back. While the task polls the playback position, playDataCallback writes the data
 * and advances the byte counters that emitProgress reports. Login handles and share counts are
 * shared between tasks and change under the device's login mutex. A playback must be stopped
 * before its storage file is closed and its bytes are taken back.
 */
#include "backup/BackupTaskExecute.h"

#include <QDebug>
#include <QMetaType>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <cstring>

#include "backup/DeviceLogin.h"
#include "database/TaskListDao.h"
#include "datacenter/DataCenter.h"
#include "qrm_clock.h"
#include "settings/settings.h"

std::atomic<BackupStorage *> g_backupStorage{nullptr};

namespace {

constexpr int64_t kMegabyte = 1048576;
// Each try begins with a pause of one second, so giving up takes a minute or more.
constexpr int kReconnectTries = 60;
// Longest single sleep of a wait, so that a stop is seen soon.
constexpr int kWaitStepMs = 100;

// Decides whether the position loop in downloadItem goes round again. 0 to 99 is normal progress;
// -1 and KVX_POS_BROKEN go on because the same pass has already reconnected. 100 ends the loop as
// finished, and other values, such as the 201 set for a failed call, end it as failed.
bool pollAgain(int32_t position)
{
    return (position >= 0 && position <= 99) || position == -1 || position == KVX_POS_BROKEN;
}

BACKUP_FILE_TIME fileTime(const KVX_TIME &t)
{
    BACKUP_FILE_TIME out;
    // Clearing the whole record leaves its reserved byte at 0.
    std::memset(&out, 0, sizeof out);
    out.year = static_cast<uint16_t>(t.dwYear);
    out.month = static_cast<uint8_t>(t.dwMonth);
    out.day = static_cast<uint8_t>(t.dwDay);
    out.hour = static_cast<uint8_t>(t.dwHour);
    out.minute = static_cast<uint8_t>(t.dwMinute);
    out.second = static_cast<uint8_t>(t.dwSecond);
    return out;
}

} // namespace

BackupTaskExecute::BackupTaskExecute(int planIndex, int isPast, int backupType)
    : m_planIndex(planIndex), m_isPast(isPast), m_backupType(backupType)
{
    // Qt needs the type registered by name to deliver signals with KVX_TIME arguments through
    // queued connections to another thread.
    qRegisterMetaType<KVX_TIME>("KVX_TIME");
    std::memset(&m_fileContext, 0, sizeof m_fileContext);
    m_fileContext.fileType = 1;
}

BackupTaskExecute::~BackupTaskExecute() = default;

// ---------------------------------------------------------------------------
// Figures

int BackupTaskExecute::megabytes(int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    // Rounds down, so 1048575 bytes count as 0 MB; sizes beyond the int range are held at INT_MAX.
    const int64_t mb = bytes / kMegabyte;
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

int BackupTaskExecute::percent(int64_t done, int64_t total)
{
    // An empty total counts as finished, which also keeps zero out of the divisions below.
    if (total <= 0)
        return 100;
    if (done <= 0)
        return 0;
    int64_t value;
    // From one megabyte up the share is worked out from whole megabytes, like the figures shown
    // beside it: 1.5 MB of 3 MB gives 1 * 100 / 3 = 33. Smaller totals use bytes, so 300 of 1000
    // gives 30. The result is capped because a stream may deliver more than the listed size.
    if (total >= kMegabyte)
        value = static_cast<int64_t>(megabytes(done)) * 100 / megabytes(total);
    else
        value = done >= total ? 100 : done * 100 / total;
    return value > 100 ? 100 : static_cast<int>(value);
}

// ---------------------------------------------------------------------------
// Helpers

TaskInfoList *BackupTaskExecute::workList() const
{
    // Type 0 has two lists per plan, chosen by m_isPast, and type 1 has one. Other values give
    // null, which callers must check; the pointer leads into the data store and is not owned here.
    if (!g_dataCenter || !isPlanSlot(m_planIndex))
        return nullptr;
    if (m_backupType == 0)
        return m_isPast == 0 || m_isPast == 1 ? &g_dataCenter->m_taskLists[m_planIndex][m_isPast] : nullptr;
    if (m_backupType == 1)
        return &g_dataCenter->m_manualTaskLists[m_planIndex];
    return nullptr;
}

bool BackupTaskExecute::pause(int ms) const
{
    // Sleeps in steps and checks for a stop before each and once at the end: 250 ms becomes 100,
    // 100 and 50. A false result means that the caller should give up, even when the full time has
    // passed.
    while (ms > 0) {
        if (stopping())
            return false;
        const int step = std::min(ms, kWaitStepMs);
        qrm::sleepMs(step);
        ms -= step;
    }
    return !stopping();
}

QString BackupTaskExecute::channelName(const TASK_INFO *item) const
{
    return item ? g_dataCenter->channelNameOfSlot(m_planIndex, m_backupType, item->CameraIndex) : QString();
}

void BackupTaskExecute::emitProgress()
{
    // The counters move on the callback threads, so the figures of one signal may come from
    // slightly different moments.
    emit signalBackupProgress(m_planIndex, m_isPast, megabytes(m_groupDone.load()),
                              percent(m_groupDone.load(), m_groupTotal.load()), megabytes(m_itemDone.load()),
                              percent(m_itemDone.load(), m_itemTotal.load()));
}

// ---------------------------------------------------------------------------
// BaseTask operations

void BackupTaskExecute::execute()
{
    loadWorkList();
    TaskInfoList *list = workList();
    // Items that failed since the last one that succeeded.
    int failures = 0;

    // The item count is fixed at the start, and requeuing keeps the length unchanged. The extra
    // check against size() guards the index should the list be shorter by now.
    for (int i = 0; list && i < m_itemCount && i < list->size(); ++i) {
        if (stopping())
            break;
        // Each item takes a login share of its own, so the mark that it was given back starts
        // afresh.
        m_released = false;
        TASK_INFO *item = &(*list)[i];
        m_item = item;
        if (item->DownloadState == TASK_STATE_DONE || !prepareItem(item))
            continue;
        // The items still to visit in this run, this one included.
        const int pending = m_itemCount - i;

        int loginHandle = -1;
        KVX_LOGIN_INFO record;
        std::memset(&record, 0, sizeof record);
        const bool loggedIn = connectDevice(m_device, &loginHandle, m_deviceIndex, &record);
        if (!loggedIn) {
            m_released = true; // no share was taken
            if (stopping())
                break;
        }
        noteLoginResult(loggedIn, m_deviceIndex, item, &i);
        if (!loggedIn) {
            // The run gives up once the remaining items have failed in a row. With A, B and C
            // left, pending stays 3 because each failure is requeued, and the third failure ends
            // the loop instead of circling for ever.
            if (++failures >= pending)
                break;
            continue;
        }

        {
            // The address and port are read under the login mutex because other tasks work with
            // the same device record.
            QMutexLocker locker(deviceLoginMutex(m_deviceIndex));
            m_baseName = QString::fromLatin1(m_device->DeviceIP) + QLatin1Char('_')
                         + QString::number(m_device->Port) + QLatin1Char('_') + QString::number(m_cameraIndex);
        }
        if (downloadItem(item, &loginHandle, m_deviceIndex, m_cameraIndex)) {
            item->DownloadState = TASK_STATE_DONE;
            updateTaskInfoState(*item, m_backupType, m_isPast);
            failures = 0;
        } else if (!stopping()) {
            // After this call item no longer refers to the failed task, so nothing below may read
            // through it.
            requeueItem(&i, item);
            if (++failures >= pending)
                break;
        }
        if (stopping()) {
            if (!m_released)
                releaseDevice(loginHandle, m_deviceIndex);
            break;
        }
    }
    m_item = nullptr;

    if (!stopping()) {
        // Complete only when every item is done; a run that gave up on
        // items reports how far it got.
        bool complete = true;
        // A missing or empty list counts as complete and reports 100.
        if (list) {
            for (const TASK_INFO &item : *list)
                complete = complete && item.DownloadState == TASK_STATE_DONE;
        }
        // Completion overrides the computed share, since the streamed bytes need not add up to the
        // listed sizes. The two -1 stand in the places of the item's megabytes and percent.
        emit signalBackupProgress(m_planIndex, m_isPast, megabytes(m_groupDone.load()),
                                  complete ? 100 : percent(m_groupDone.load(), m_groupTotal.load()), -1, -1);
    }
    // Cleared at the end and not at the start, so a stop requested before the run begins is still
    // seen by the loop.
    m_stop = false;
}

void BackupTaskExecute::stop()
{
    // Sets the flag and returns without waiting; the run notices it at its next check.
    m_stop = true;
}

void BackupTaskExecute::reset()
{
    m_stop = false;
}

// ---------------------------------------------------------------------------
// Steps of a run

void BackupTaskExecute::loadWorkList()
{
    m_groupTotal = 0;
    m_groupDone = 0;
    m_skipList.clear();
    TaskInfoList *list = workList();
    m_itemCount = list ? list->size() : 0;
    if (!list)
        return;
    int64_t total = 0;
    int64_t done = 0;
    // A finished item counts with its full size, an open one with its finished files. An open item
    // with files of 100 MB (done) and 200 MB (open) adds 300 to the total and 100 to the done
    // figure, and its CurrentFile becomes 1.
    for (TASK_INFO &item : *list) {
        total += item.TotalChannelSize;
        if (item.DownloadState == TASK_STATE_DONE) {
            done += item.TotalChannelSize;
            continue;
        }
        int64_t fetched = 0;
        int firstOpen = -1;
        for (int j = 0; j < item.FileList.size(); ++j) {
            const FILE_INFO *file = item.FileList.at(j);
            if (file->DownloadState == FILE_STATE_DONE)
                fetched += file->FileSize;
            else if (firstOpen < 0)
                firstOpen = j;
        }
        // What is stored already, counted afresh by every run.
        item.DownloadedSize = fetched;
        done += fetched;
        // A CurrentFile other than 0 is kept. It selects the file prepareItem announces;
        // downloadItem finds its own place by skipping finished files.
        if (item.CurrentFile == 0 && firstOpen >= 0)
            item.CurrentFile = firstOpen;
    }
    m_groupTotal = total;
    m_groupDone = done;
}

bool BackupTaskExecute::prepareItem(TASK_INFO *item)
{
    // The item's CameraIndex is a slot of the plan, not a camera number; the device and its camera
    // come from the pair stored in that slot.
    const int slot = item->CameraIndex;
    if (!isPlanSlot(m_planIndex) || slot < 0 || slot >= MAX_GROUP_CHANNEL_NUM)
        return false;
    PLAN_CHANNEL pair;
    if (m_backupType == 0)
        pair = g_dataCenter->m_groups[m_planIndex].Channels[slot];
    else if (m_backupType == 1)
        pair = g_dataCenter->m_manualPlans[m_planIndex].Channels[slot];
    else
        return false;
    // -1 marks a slot without a channel. Such an item is passed over without being requeued or
    // counted as a failure.
    if (pair.DeviceID == -1)
        return false;
    // A device deleted since the plan was made has no record any more.
    DEVICE_INFO *device = g_dataCenter->device(pair.DeviceID);
    if (!device)
        return false;
    m_deviceIndex = pair.DeviceID;
    m_cameraIndex = pair.CameraIndex;
    m_device = device;
    m_itemTotal = item->TotalChannelSize;
    m_itemDone = item->DownloadedSize;

    // The group is announced with the first item that can be prepared, not with each one.
    if (!m_groupStarted) {
        emit signalStartGroupDownLoad(m_planIndex, m_isPast, megabytes(m_groupTotal.load()));
        m_groupStarted = true;
    }
    emit signalStartChannelDownLoad(m_planIndex, m_isPast, slot, megabytes(item->TotalChannelSize));
    if (item->CurrentFile >= 0 && item->CurrentFile < item->FileList.size()) {
        const FILE_INFO *file = item->FileList.at(item->CurrentFile);
        emit signalStartFileDownLoad(m_planIndex, m_isPast, file->FileStartTime, file->FileStopTime);
    }
    emitProgress();
    return true;
}

bool BackupTaskExecute::lockDevice(QMutex *lock) const
{
    // Another task may hold the mutex throughout a slow login, so the wait is cut into 50 ms tries
    // with a stop check between them. On true the caller owns the lock and must unlock it; the
    // pointer must not be null.
    while (!lock->tryLock(50)) {
        if (stopping())
            return false;
    }
    return true;
}

bool BackupTaskExecute::connectDevice(DEVICE_INFO *device, int *loginHandle, int deviceIndex, void *loginRecord80)
{
    QMutex *lock = deviceLoginMutex(deviceIndex);
    if (!device || !loginHandle || !lock)
        return false;
    // Joins the device's shared login; the caller holds the lock.
    auto join = [&]() {
        if (device->LoginHandle < 0)
            return false;
        *loginHandle = device->LoginHandle;
        ++device->LoginShareCount;
        return true;
    };
    if (!lockDevice(lock))
        return false;
    // An existing session is joined at once, without the pause that precedes a login.
    const bool joined = join();
    lock->unlock();
    if (joined)
        return true;

    SYSTEM_CONFIG config;
    g_systemConfig->get(config);
    // ReconnetNum applies when IsEnableEmail is 1, and a value of 0 still gives one try.
    const int attempts = config.IsEnableEmail == 1 ? std::max(1, static_cast<int>(config.ReconnetNum)) : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The pause runs without the lock, which gives another task the chance to log in
        // meanwhile.
        if (!pause(1000) || !lockDevice(lock))
            return false;
        // A task that logged in while this one waited is joined; otherwise
        // this one logs in, by the device's address mode (a resolved address
        // is taken only when it is a plain numeric IPv4 address). A password
        // that could not be read is never sent.
        bool done = join();
        if (!done && !isPasswordUnreadable(deviceIndex)) {
            const int32_t id = loginDeviceOnce(device, loginRecord80, lock);
            if (id >= 0) {
                device->LoginHandle = id;
                // Shares of tasks whose reconnect lost the session stay counted.
                device->LoginShareCount = std::max(0, static_cast<int>(device->LoginShareCount)) + 1;
                *loginHandle = id;
                done = true;
            }
        }
        lock->unlock();
        if (done)
            return true;
    }
    return false;
}

void BackupTaskExecute::noteLoginResult(bool loggedIn, int deviceIndex, TASK_INFO *item, int *index)
{
    const QString name = channelName(item);
    if (loggedIn) {
        // A successful login takes the channel off the skip list, so a later failure is reported
        // again. Until then repeated failures of the same channel are requeued without another
        // message.
        if (!name.isEmpty())
            m_skipList.removeAll(name);
        return;
    }
    if (!name.isEmpty() && !m_skipList.contains(name)) {
        m_skipList.append(name);
        QString text = tr("Skip Download ") + name;
        // Its stored password could not be read: the user must enter it again.
        if (isPasswordUnreadable(deviceIndex))
            text += QStringLiteral(" (") + unreadablePasswordReason() + QLatin1Char(')');
        emit signalConnectDeviceFail(m_planIndex, m_isPast, deviceIndex, text);
    }
    requeueItem(index, item);
}

void BackupTaskExecute::requeueItem(int *index, TASK_INFO *item)
{
    TaskInfoList *list = workList();
    // The move below changes the item's address, so the pointer used by takeBackFileBytes is
    // dropped first.
    m_item = nullptr;
    if (!list || !index || *index < 0 || *index >= list->size() || &(*list)[*index] != item)
        return;
    // The record is moved out first, because removeAt destroys the element in the list.
    TASK_INFO moved(std::move((*list)[*index]));
    list->removeAt(*index);
    list->append(TASK_INFO());
    list->last() = std::move(moved);
    // Stepping back makes up for the caller's ++i: when A fails at index 0 of A, B, C, the list
    // becomes B, C, A, the index goes to -1 and the loop continues with B at 0.
    --*index;
}

void BackupTaskExecute::releaseDevice(int loginHandle, int deviceIndex)
{
    Q_UNUSED(loginHandle);
    // Makes the release happen once per item, however many exits ask for it; a second decrement
    // would take away another task's share.
    if (m_released)
        return;
    m_released = true;
    QMutex *lock = deviceLoginMutex(deviceIndex);
    if (!lock || !g_dataCenter)
        return;
    // The slot's record also when the device was deleted meanwhile, so that
    // its session still ends.
    DEVICE_INFO &device = g_dataCenter->m_devices[deviceIndex];
    int32_t logout = -1;
    {
        QMutexLocker locker(lock);
        // Two tasks on one device make a count of 2: the first release leaves the session open,
        // the second brings the count to 0 and ends it. The handle comes from the record, since a
        // reconnect may have replaced the caller's.
        device.LoginShareCount -= 1;
        if (device.LoginShareCount < 1) {
            logout = device.LoginHandle;
            device.LoginHandle = -1;
            device.LoginShareCount = 0;
        }
    }
    // Logging out happens after the unlock, so the device call does not hold up other tasks. The
    // record is already cleared, so none of them can join the closing session.
    if (logout >= 0)
        KVX_Logout_V30(logout);
}

bool BackupTaskExecute::reconnect(int *loginHandle, int *playHandle, int cameraIndex, FILE_INFO *file,
                                  int deviceIndex)
{
    QMutex *lock = deviceLoginMutex(deviceIndex);
    if (!loginHandle || !playHandle || !file || !lock)
        return false;
    for (int attempt = 0; attempt < kReconnectTries; ++attempt) {
        if (!pause(1000))
            return false;
        DEVICE_INFO *device = g_dataCenter->device(deviceIndex);
        // Nothing is sent with a password that could not be read.
        if (!device || isPasswordUnreadable(deviceIndex) || !lockDevice(lock))
            return false;
        const int32_t old = *loginHandle;
        int32_t id = -1;
        // Suppose two tasks share handle 5 and the first reconnects and gets 7. The second still
        // holds 5, sees 7 in the record and takes it over; logging in again would break the first
        // task's new session.
        if (device->LoginHandle >= 0 && device->LoginHandle != old) {
            // Another task has already replaced the session.
            id = device->LoginHandle;
        } else {
            if (old >= 0)
                KVX_Logout_V30(old);
            device->LoginHandle = -1;
            KVX_LOGIN_INFO record;
            std::memset(&record, 0, sizeof record);
            id = KVX_Login_V30(device->DeviceIP, device->Port, device->Username, device->Password, &record);
            if (id >= 0) {
                device->LoginHandle = id;
                // The shares of the other tasks on the device stay counted.
                if (device->LoginShareCount < 1)
                    device->LoginShareCount = 1;
            }
        }
        lock->unlock();
        *loginHandle = id;
        // After a failed login the caller's handle is -1, so the next try has no old session to
        // log out.
        if (id < 0)
            continue;
        *playHandle = KVX_PlayBackByTime(id, cameraIndex, &file->FileStartTime, &file->FileStopTime, nullptr);
        // If the playback is refused, the next try treats this session as the old one and replaces
        // it, unless another task has done so by then.
        if (*playHandle >= 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Download

bool BackupTaskExecute::openStorageFile()
{
    // Kept in a member because the callback and closeStorageFile use the same bytes as the file's
    // name.
    m_baseNameLatin1 = m_baseName.toLatin1();
    m_fileBytes = 0;
    for (;;) {
        BackupStorage *storage = g_backupStorage.load();
        if (storage && storage->openFile(m_baseNameLatin1.constData(), 0, &m_fileContext)) {
            // Set after the file is open; while it is null the callback drops its data.
            m_fileStorage = storage;
            return true;
        }
        if (!pause(500))
            return false;
    }
}

// The pointer is swapped for null, so a second call does nothing. That happens when a reconnect
// fails after the broken file was already closed.
void BackupTaskExecute::closeStorageFile()
{
    // Called once the playback is stopped: no callback writes any more.
    if (BackupStorage *storage = m_fileStorage.exchange(nullptr))
        storage->closeFile(m_baseNameLatin1.constData(), &m_fileContext);
}

void BackupTaskExecute::takeBackFileBytes()
{
    // Undoes the progress of an unfinished file, which will be fetched again from its beginning.
    // If 30 MB of it had brought the item to 130 MB, the item returns to 100. The counter is
    // emptied in the same step, so a repeated call subtracts nothing.
    const int64_t bytes = m_fileBytes.exchange(0);
    m_groupDone -= bytes;
    m_itemDone -= bytes;
    if (m_item)
        m_item->DownloadedSize = m_itemDone.load();
}

void BackupTaskExecute::startStream(int playHandle)
{
    // The callback is installed before the start command, so that the first data, the header
    // included, reaches it.
    KVX_SetPlayDataCallBack(playHandle, &BackupTaskExecute::playDataCallback, this);
    KVX_PlayBackControl(playHandle, KVX_PLAY_START, 0, nullptr);
    // A negative FlowCtrlValue leaves the speed unset; otherwise eight times the value is passed,
    // so 100 becomes 800. A refused speed is logged and the download goes on.
    if (m_device && m_device->FlowCtrlValue >= 0) {
        const int32_t speed = m_device->FlowCtrlValue * 8;
        if (!KVX_PlayBackControl_V40(playHandle, KVX_PLAY_SET_SPEED, &speed, sizeof speed, nullptr, nullptr))
            qDebug("KVX_PlayBackControl_V40, KVX_SETSPEED, ERROR %u", KVX_GetLastError());
    }
}

bool BackupTaskExecute::downloadItem(TASK_INFO *item, int *loginHandle, int deviceIndex, int cameraIndex)
{
    // Checked up front because openStorageFile would otherwise keep retrying until a stop. The
    // caller has already taken a login share, and each way out of this method gives it back.
    if (!g_backupStorage.load()) {
        releaseDevice(*loginHandle, deviceIndex);
        return false;
    }
    m_item = item;
    const QString name = channelName(item);
    auto notify = [&](const QString &text) {
        if (!name.isEmpty())
            emit signalConnectDeviceFail(m_planIndex, m_isPast, deviceIndex, text);
    };
    auto reconnectFailed = [&]() {
        // reconnect also returns false on a stop, which is not a failure to report.
        if (!stopping())
            notify(tr("Reconnect ") + name + tr(" Failed. Error:") + QString::number(KVX_GetLastError()));
    };

    for (int j = 0; j < item->FileList.size(); ++j) {
        if (stopping()) {
            qDebug("====LogOut_2====");
            releaseDevice(*loginHandle, deviceIndex);
            return false;
        }
        FILE_INFO *file = item->FileList.at(j);
        if (file->DownloadState == FILE_STATE_DONE)
            continue;
        item->CurrentFile = j;

        int playHandle =
            KVX_PlayBackByTime(*loginHandle, cameraIndex, &file->FileStartTime, &file->FileStopTime, nullptr);
        if (playHandle < 0) {
            notify(tr("Download File Exceptional.Reconnect ") + name + tr(" Error:")
                   + QString::number(KVX_GetLastError()));
            if (!reconnect(loginHandle, &playHandle, cameraIndex, file, deviceIndex)) {
                reconnectFailed();
                qDebug("====LogOut_3====");
                releaseDevice(*loginHandle, deviceIndex);
                return false;
            }
        }

        // Filled before the file is opened, because openFile and the callback's writes both
        // receive this record.
        std::memset(&m_fileContext, 0, sizeof m_fileContext);
        m_fileContext.start = fileTime(file->FileStartTime);
        m_fileContext.end = fileTime(file->FileStopTime);
        m_fileContext.fileType = file->FileType;
        m_fileContext.flag = 0;
        m_fileType = file->FileType;
        if (!openStorageFile()) {
            // Stopped while the storage refused the file.
            KVX_StopPlayBack(playHandle);
            releaseDevice(*loginHandle, deviceIndex);
            return false;
        }
        startStream(playHandle);

        pause(1000);
        emit signalStartFileDownLoad(m_planIndex, m_isPast, file->FileStartTime, file->FileStopTime);
        file->DownloadState = FILE_STATE_RUNNING;

        int32_t position = 0;
        while (pollAgain(position)) {
            if (stopping()) {
                // Stopping the playback comes first: data arriving later would be written to a
                // closed file or counted after its bytes were taken back.
                KVX_StopPlayBack(playHandle);
                qDebug("====LogOut_4====");
                file->DownloadState = FILE_STATE_NEW;
                releaseDevice(*loginHandle, deviceIndex);
                closeStorageFile();
                takeBackFileBytes();
                return false;
            }
            uint32_t length = sizeof position;
            const bool called =
                KVX_PlayBackControl_V40(playHandle, KVX_PLAY_GET_POS, nullptr, 0, &position, &length) != 0;
            const uint32_t code = called ? 0 : KVX_GetLastError();
            if (!called)
                position = 201;
            // A position of 42 reports progress and waits a second; 100 skips the wait and lets
            // the loop condition end the file.
            if (called && position <= 100 && position != -1) {
                item->DownloadedSize = m_itemDone.load();
                emitProgress();
                if (position != 100)
                    pause(1000);
                continue;
            }

            // The stream broke, or its position cannot be read.
            QString text = tr("Download File Exceptional.Reconnect ") + name;
            if (!called)
                text += tr(" Error:") + QString::number(code);
            notify(text);
            KVX_StopPlayBack(playHandle);
            // Keeps the stop after the loop from stopping the same playback twice when the
            // reconnect fails.
            playHandle = -1;
            closeStorageFile();
            takeBackFileBytes();
            emitProgress();
            qDebug("==zv==========m_iChannelDownload = %lld", static_cast<long long>(m_channelBytes));
            // A successful reconnect plays the file from its start time again and may change
            // *loginHandle, which the following files then use.
            if (!reconnect(loginHandle, &playHandle, cameraIndex, file, deviceIndex)) {
                reconnectFailed();
                break;
            }
            if (!openStorageFile())
                break;
            startStream(playHandle);
            pause(1000);
            // -1 and 200 poll on; a failed call (201) ends the file.
        }

        qDebug("==zv==========iDownLoadPos = %d", position);
        if (playHandle >= 0)
            KVX_StopPlayBack(playHandle);
        // Position 100 alone marks the file as done. Every other end puts it back to new and fails
        // the whole item; a later visit skips the finished files and fetches this one again.
        if (position == 100) {
            file->DownloadState = FILE_STATE_DONE;
            updateFileInfoDone(file, file->FileStartTime, file->FileStopTime, m_planIndex, item->CameraIndex,
                               m_backupType, m_isPast);
            closeStorageFile();
            item->DownloadedSize = m_itemDone.load();
            continue;
        }
        file->DownloadState = FILE_STATE_NEW;
        qDebug("====LogOut_5====");
        releaseDevice(*loginHandle, deviceIndex);
        closeStorageFile();
        takeBackFileBytes();
        return false;
    }

    // The figures are set to the listed size, so the item shows 100 percent even when the streams
    // brought fewer bytes.
    item->DownloadedSize = item->TotalChannelSize;
    m_itemDone = item->TotalChannelSize;
    emitProgress();
    releaseDevice(*loginHandle, deviceIndex);
    return true;
}

void BackupTaskExecute::playDataCallback(int32_t playHandle, uint32_t dataType, uint8_t *buffer, uint32_t size,
                                         void *user)
{
    Q_UNUSED(playHandle);
    // user is the task that startStream registered, so the task must outlive the playback. Data of
    // other kinds is neither written nor counted.
    auto *task = static_cast<BackupTaskExecute *>(user);
    if (!task || (dataType != BACKUP_DATA_HEADER && dataType != BACKUP_DATA_STREAM))
        return;
    BackupStorage *storage = task->m_fileStorage.load();
    if (!storage)
        return;
    storage->write(task->m_baseNameLatin1.constData(), static_cast<int>(dataType), buffer, size,
                   &task->m_fileContext);
    // The same amount goes to all three counters, which lets takeBackFileBytes subtract the file's
    // part from the other two.
    task->m_fileBytes += size;
    task->m_itemDone += size;
    task->m_groupDone += size;
}
