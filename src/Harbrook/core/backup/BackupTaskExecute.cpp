#include "backup/BackupTaskExecute.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cstring>

#include "backup/BackupTaskQuery.h"
#include "backup/DeviceLogin.h"
#include "storage/StorageSetup.h"
#include "core/velui_singleton.h"
#include "database/TaskListDao.h"
#include "datacenter/DataCenter.h"
#include "log/OperationLog.h"
#include "mail/EmailSender.h"
#include "qrm_clock.h"
#include "settings/settings.h"
#include "utils/utils.h"
#include "velui_dialogs.h"

std::atomic<int> BackupTaskExecute::s_failedWrites{0};

namespace {

// Waits of stop and quit: 100 steps of 10 ms.
constexpr int kStopWaitSteps = 100;
constexpr int kStopWaitStepMs = 10;

// Pauses before the next attempt at a failing item: the first, and the
// longest.
constexpr int64_t kFirstRetryPauseMs = 60 * 1000;
constexpr int64_t kLongestRetryPauseMs = 15 * 60 * 1000;
// Step of the wait for a retry, in which a stop is noticed.
constexpr int64_t kRetryWaitStepMs = 200;

// An item with a channel entry of the plan. One without (a damaged stored
// list) is never fetched (prepareItem) and has no retry state of its own.
bool hasChannelEntry(const TASK_INFO &item)
{
    return item.CameraIndex >= 0 && item.CameraIndex < MAX_GROUP_CHANNEL_NUM;
}

} // namespace

BackupTaskExecute::BackupTaskExecute(int planIndex, int isPast, int planKind)
    : m_planIndex(planIndex), m_isPast(isPast), m_planKind(planKind)
{
    m_fileContext.dwFileType = 1;
}

BackupTaskExecute::~BackupTaskExecute() = default;

// ---------------------------------------------------------------------------
// Figures

int BackupTaskExecute::megabytes(int64_t bytes)
{
    const int64_t mb = wholeUnits(bytes, kBytesPerMB);
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

int64_t BackupTaskExecute::retryPauseMs(int failures)
{
    int64_t pause = kFirstRetryPauseMs;
    for (int n = 1; n < failures && pause < kLongestRetryPauseMs; ++n)
        pause *= 2;
    return std::min(pause, kLongestRetryPauseMs);
}

int BackupTaskExecute::percent(int64_t done, int64_t total, int limit)
{
    if (total <= 0 || done <= 0)
        return 0;
    const __int128 value = static_cast<__int128>(done) * 100 / total;
    return value > limit ? limit : static_cast<int>(value);
}

// ---------------------------------------------------------------------------
// The plan and its list

TaskInfoList *BackupTaskExecute::workList() const
{
    if (!g_dataCenter || m_planIndex < 0 || m_planIndex >= TASK_LIST_PLAN_NUM)
        return nullptr;
    if (m_planKind == 0) {
        if (m_isPast < 0 || m_isPast >= TASK_LIST_DAY_NUM)
            return nullptr;
        return &g_dataCenter->m_taskLists[m_planIndex][m_isPast];
    }
    if (m_planKind == 1)
        return &g_dataCenter->m_manualTaskLists[m_planIndex];
    return nullptr;
}

QMutex *BackupTaskExecute::workListMutex() const
{
    if (!workList())
        return nullptr;
    if (m_planKind == 0)
        return &g_dataCenter->m_taskListMutex[m_planIndex][m_isPast];
    return &g_dataCenter->m_manualTaskListMutex[m_planIndex];
}

namespace {

// What a run reads of its plan, from a copy taken under the store's plan lock
// (the GUI thread may change the plan meanwhile). False when the slot holds
// no plan.
struct PlanFields {
    int streamType = -1;
    QString name;
    PLAN_CHANNEL channels[MAX_GROUP_CHANNEL_NUM];
};

bool planFields(int plan, int kind, PlanFields &out)
{
    if (!g_dataCenter)
        return false;
    if (kind == 0) {
        GROUP_INFO group;
        if (!g_dataCenter->copyGroup(plan, group))
            return false;
        out.streamType = group.StreamType;
        out.name = fieldQString(group.GroupName);
        std::copy(std::begin(group.Channels), std::end(group.Channels), out.channels);
        return true;
    }
    if (kind == 1) {
        MANUAL_PLAN_INFO manual;
        if (!g_dataCenter->copyManualPlan(plan, manual))
            return false;
        out.streamType = manual.StreamType;
        out.name = fieldQString(manual.GroupName);
        std::copy(std::begin(manual.Channels), std::end(manual.Channels), out.channels);
        return true;
    }
    return false;
}

} // namespace

int BackupTaskExecute::planStreamType() const
{
    PlanFields plan;
    if (!planFields(m_planIndex, m_planKind, plan))
        return -1;
    return plan.streamType;
}

QString BackupTaskExecute::channelDisplayName(const TASK_INFO *item) const
{
    if (!g_dataCenter || !item)
        return QString();
    return g_dataCenter->channelNameOfSlot(m_planIndex, m_planKind, item->CameraIndex);
}

void BackupTaskExecute::setPlanState(int state)
{
    if (!g_dataCenter || m_planIndex < 0 || m_planIndex >= MAX_GROUP_NUM)
        return;
    if (m_planKind == 0)
        g_dataCenter->setGroupState(static_cast<unsigned>(m_planIndex), state);
    else if (m_planKind == 1)
        g_dataCenter->setManualPlanState(static_cast<unsigned>(m_planIndex), state);
}

void BackupTaskExecute::emitProgress(bool itemComplete)
{
    // What was stored, never shown above the total it belongs to; an item
    // shows 100 % only once it is complete.
    const int64_t planTotal = m_planTotal.load();
    const int64_t planDone = std::min(m_planDone.load(), planTotal);
    const int64_t itemTotal = m_itemTotal.load();
    const int64_t itemDone = std::min(m_itemDone.load(), itemTotal);
    emit signalBackupProgress(m_planIndex, m_isPast, megabytes(planDone), percent(planDone, planTotal, 99),
                              megabytes(itemDone), itemComplete ? 100 : percent(itemDone, itemTotal, 99));
}

bool BackupTaskExecute::hasFileToFetch(const TASK_INFO &item)
{
    for (const FILE_INFO *file : item.FileList) {
        if (file && file->DownloadState != FILE_STATE_DONE)
            return true;
    }
    return false;
}

void BackupTaskExecute::correctFileSize(TASK_INFO *item, FILE_INFO *file)
{
    // The listed size can be the device's record size where the clipped
    // span could not be measured: the complete file holds what the span is.
    const int64_t change = m_fileBytes.load() - file->FileSize;
    if (change == 0)
        return;
    file->FileSize += change;
    item->TotalChannelSize += change;
    m_itemTotal = item->TotalChannelSize;
    m_planTotal += change;
    if (!updateFileInfoSize(*file, m_planIndex, item->CameraIndex, m_planKind, m_isPast)
        || !updateTaskInfoTotal(*item, m_planKind, m_isPast))
        qDebug() << "BackupTaskExecute: storing the fetched size failed, plan" << m_planIndex;
    emit signalStartChannelDownLoad(m_planIndex, m_isPast, item->CameraIndex, megabytes(item->TotalChannelSize));
    emit signalPlanTotalChanged(m_planIndex, m_isPast, megabytes(m_planTotal.load()));
}

void BackupTaskExecute::reportFailure(const QString &text, bool mail)
{
    writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_DEVICE_FAILURE, text);
    emit signalConnectDeviceFail(m_planIndex, m_planKind, m_isPast, m_deviceSlot, text);
    if (mail) {
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        if (config.IsEnableEmail && config.EmailWhenBackupException)
            sendMail(text);
    }
}

void BackupTaskExecute::sendMail(const QString &text) const
{
    velui::UiSingleton<Email::EmailSender>::Instance()->send(text);
}

// ---------------------------------------------------------------------------
// BaseTask operations

void BackupTaskExecute::execute()
{
    m_running = true;
    m_finished = false;
    m_diskFullPending = true;
    reset();

    TaskInfoList *list = workList();
    QMutex *mutex = workListMutex();
    if (!list || !mutex || m_quit.load()) {
        m_stopRequest = false;
        m_finished = true;
        m_running = false;
        return;
    }
    // Another thread may hold the list for a moment (the panel emptying it,
    // the window end moving it); a stop or quit ends the wait.
    while (!mutex->tryLock(50)) {
        if (isStopping()) {
            m_stopRequest = false;
            m_finished = true;
            m_running = false;
            return;
        }
    }

    runQuery();
    loadWorkList();

    for (int i = 0; i < m_itemCount && i < list->size(); ++i) {
        if (isStopping())
            break;
        m_released = false;
        TASK_INFO *item = &(*list)[i];
        m_currentItem = item;
        if (item->DownloadState == TASK_STATE_DONE)
            continue;
        // An item whose last attempt failed waits for its turn; the other
        // items go on meanwhile, and when none is left to go on, the run
        // waits for the first that is due.
        if (retryPending(*item)) {
            if (anotherItemReady(*list, i)) {
                moveItemToEnd(i, item);
                continue;
            }
            if (!waitForRetry(*list, i))
                break;
            --i; // the list is looked at again from here
            continue;
        }
        // A channel whose search ended early is searched on before it is fetched.
        if (item->DownloadState == TASK_STATE_SEARCH_INCOMPLETE) {
            const bool loginFailed = resumeSearch(item);
            if (isStopping())
                break;
            if (loginFailed) {
                // The search's logins were this attempt's.
                noteFailedAttempt(*item);
                moveItemToEnd(i, item);
                continue;
            }
        }
        if (!prepareItem(item))
            continue;
        if (item->DownloadState == TASK_STATE_SEARCH_INCOMPLETE && !hasFileToFetch(*item)) {
            // Its search failed again and nothing found waits: it is searched
            // again after the other items, once its pause is over.
            noteFailedAttempt(*item);
            moveItemToEnd(i, item);
            continue;
        }
        // Without storage nothing can be written: wait for it instead of
        // logging in to fail at once.
        if (!waitForStorage())
            break;

        int loginId = -1;
        KVX_LOGIN_INFO record;
        std::memset(&record, 0, sizeof record);
        m_quietLoginFailure = (retryOf(*item).reported & ReportLogin) != 0;
        const bool ok = connectDevice(m_device, &loginId, m_deviceSlot, &record);
        const uint32_t code = ok ? 0 : KVX_GetLastError();
        if (!ok && isStopping())
            break;
        const QString deviceName = m_device ? fieldQString(m_device->DeviceName) : QString();
        const int slot = m_deviceSlot;
        // Reported once in a streak of failed logins (the item is moved below).
        const bool report = !ok && firstReportOf(*item, ReportLogin);
        if (!ok)
            noteFailedAttempt(*item);
        noteLoginResult(ok, slot, report || ok ? item : nullptr, i);
        if (!ok) {
            m_released = true; // no share was taken
            if (report && !deviceName.isEmpty()) {
                const QString reason = loginFailureSuffix(slot, code);
                const QString text = tr("Connect Device %1 Failed.").arg(deviceName) + tr(" Error:")
                                     + QString::number(code) + reason;
                reportFailure(text, false);
            }
            continue;
        }

        {
            // Another task's login may hold the lock for long: a stop does
            // not wait for it.
            QMutex *lock = deviceLoginMutex(m_deviceSlot);
            if (lock && !lockDevice(lock)) {
                releaseDevice(loginId, m_deviceSlot);
                break;
            }
            m_baseName = QString::fromLatin1(m_device->DeviceIP) + QLatin1Char('_')
                         + QString::number(m_device->Port) + QLatin1Char('_') + QString::number(m_cameraIndex);
            if (lock)
                lock->unlock();
        }

        // An item whose search is still incomplete is never done: it goes to
        // the end of the list and is searched on at its next turn.
        m_deviceFailed = false;
        const bool downloaded = downloadItem(item, loginId, m_deviceSlot, m_cameraIndex)
                                && item->DownloadState != TASK_STATE_SEARCH_INCOMPLETE;
        if (downloaded) {
            item->DownloadState = TASK_STATE_DONE;
            endFailureStreak(*item);
            if (!updateTaskInfoState(*item, m_planKind, m_isPast))
                qDebug() << "BackupTaskExecute: storing the item state failed, plan" << m_planIndex;
        } else if (!isStopping()) {
            // A device that refused or never came back is tried again after
            // a pause; anything else (storage) at the next turn.
            if (m_deviceFailed)
                noteFailedAttempt(*item);
            moveItemToEnd(i, item);
        }
        if (isStopping()) {
            if (m_device && !m_released)
                releaseDevice(loginId, m_deviceSlot);
            break;
        }
    }
    m_currentItem = nullptr;

    if (!isStopping()) {
        emit signalBackupProgress(m_planIndex, m_isPast, megabytes(std::min(m_planDone.load(), m_planTotal.load())),
                                  100, -1, -1);
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        if (config.IsEnableEmail && config.EmailWhenFinishBackup) {
            PlanFields plan;
            planFields(m_planIndex, m_planKind, plan);
            sendMail(tr("Plan %1 finished").arg(plan.name));
        }
    }

    m_stopRequest = false;
    mutex->unlock();
    m_finished = true;
    m_running = false;
}

void BackupTaskExecute::stop()
{
    m_stopRequest = true;
    {
        QMutexLocker locker(&m_queryLock);
        if (m_query)
            m_query->stop();
    }
    setPlanState(1);
    QPointer<BackupTaskExecute> self(this);
    for (int step = 0; step < kStopWaitSteps; ++step) {
        if (m_finished.load() || !m_running.load())
            return;
        velui::qWait(kStopWaitStepMs);
        if (!self)
            return;
    }
}

void BackupTaskExecute::reset()
{
    setPlanState(0);
    m_stopRequest = false;
}

void BackupTaskExecute::quit()
{
    m_quit = true;
    m_stopRequest = true;
    {
        // Held so the query cannot be deleted while the signal reaches it.
        QMutexLocker locker(&m_queryLock);
        emit signalStopTask();
    }
    QPointer<BackupTaskExecute> self(this);
    for (int step = 0; step < kStopWaitSteps; ++step) {
        if (m_finished.load() || !m_running.load())
            return;
        velui::qWait(kStopWaitStepMs);
        if (!self)
            return;
    }
}

void BackupTaskExecute::setNeedQuery(bool needQuery)
{
    m_needQuery = needQuery;
}

// ---------------------------------------------------------------------------
// Steps of a run

void BackupTaskExecute::runQuery()
{
    TaskInfoList *list = workList();
    // A manual list that is empty has never been searched (or was emptied
    // when its plan changed): search before reporting anything as finished.
    const bool emptyManual = m_planKind == 1 && list && list->isEmpty();
    if (!m_needQuery.load() && !emptyManual)
        return;
    if (isStopping())
        return;

    BackupTaskQuery *query = attachQuery();
    connect(query, &QThread::started, this, &BackupTaskExecute::signalStartQuery, Qt::DirectConnection);
    connect(query, &QThread::finished, this, &BackupTaskExecute::signalStopQuery, Qt::DirectConnection);
    query->start(QThread::InheritPriority);
    query->wait();
    detachQuery(query);
    m_needQuery = false;
}

BackupTaskQuery *BackupTaskExecute::attachQuery()
{
    auto *query = new BackupTaskQuery(m_planIndex, m_planKind == 0 && m_isPast == 1, m_planKind);
    connect(query, &BackupTaskQuery::signalConnectDeviceFail, this, &BackupTaskExecute::signalConnectDeviceFail,
            Qt::DirectConnection);
    connect(this, &BackupTaskExecute::signalStopTask, query, &BackupTaskQuery::stop, Qt::DirectConnection);
    QMutexLocker locker(&m_queryLock);
    m_query = query;
    if (isStopping())
        query->stop();
    return query;
}

void BackupTaskExecute::detachQuery(BackupTaskQuery *query)
{
    QMutexLocker locker(&m_queryLock);
    m_query = nullptr;
    delete query;
}

bool BackupTaskExecute::resumeSearch(TASK_INFO *item)
{
    BackupTaskQuery *query = attachQuery();
    const int64_t added = query->resumeSearch(*item);
    const bool loginFailed = query->loginFailed();
    detachQuery(query);
    if (added == 0 && item->DownloadState == TASK_STATE_SEARCH_INCOMPLETE)
        return loginFailed;
    if (item->DownloadState != TASK_STATE_SEARCH_INCOMPLETE)
        endFailureStreak(*item);
    m_planTotal += added;
    if (added != 0)
        emit signalPlanTotalChanged(m_planIndex, m_isPast, megabytes(m_planTotal.load()));
    // New files and the item's state reach the database with the list.
    if (!g_dataCenter->saveTaskList(m_planIndex, m_planKind, m_isPast))
        qDebug() << "BackupTaskExecute: storing the searched item failed, plan" << m_planIndex;
    return loginFailed;
}

void BackupTaskExecute::loadWorkList()
{
    TaskInfoList *list = workList();
    m_planTotal = 0;
    m_planDone = 0;
    m_itemTotal = 0;
    m_itemDone = 0;
    m_skippedChannels.clear();
    m_itemCount = list ? list->size() : 0;
    if (!list)
        return;
    int64_t total = 0;
    int64_t done = 0;
    for (TASK_INFO &item : *list) {
        total += item.TotalChannelSize;
        if (item.DownloadState == TASK_STATE_DONE) {
            done += item.TotalChannelSize;
            continue;
        }
        // A channel whose search has just failed (and was reported) with
        // nothing found to fetch: that search was its first attempt.
        RetryState &retry = retryOf(item);
        if (item.DownloadState == TASK_STATE_SEARCH_INCOMPLETE && item.SearchFailureReported
            && retry.failures == 0 && !hasFileToFetch(item))
            noteFailedAttempt(item);
        item.countDoneFiles();
        done += item.DownloadedSize;
    }
    m_planTotal = total;
    m_planDone = done;
}

void BackupTaskExecute::announcePlan()
{
    if (!m_planStarted) {
        emit signalStartGroupDownLoad(m_planIndex, m_isPast, megabytes(m_planTotal.load()));
        m_planStarted = true;
    }
}

bool BackupTaskExecute::prepareItem(TASK_INFO *item)
{
    if (!item || !g_dataCenter || m_planIndex < 0 || m_planIndex >= MAX_GROUP_NUM)
        return false;
    const int slot = item->CameraIndex;
    if (slot < 0 || slot >= MAX_GROUP_CHANNEL_NUM)
        return false;
    PlanFields plan;
    if (!planFields(m_planIndex, m_planKind, plan))
        return false;
    const PLAN_CHANNEL pair = plan.channels[slot];
    if (pair.DeviceID < 0)
        return false;
    DEVICE_INFO *device = g_dataCenter->device(static_cast<unsigned>(pair.DeviceID));
    if (!device)
        return false;
    m_deviceSlot = pair.DeviceID;
    m_cameraIndex = pair.CameraIndex;
    m_device = device;
    m_itemTotal = item->TotalChannelSize;
    m_itemDone = item->DownloadedSize;

    announcePlan();
    emit signalStartChannelDownLoad(m_planIndex, m_isPast, slot, megabytes(m_itemTotal.load()));
    if (item->CurrentFile >= 0 && item->CurrentFile < item->FileList.size()) {
        const FILE_INFO *file = item->FileList.at(item->CurrentFile);
        emit signalStartFileDownLoad(m_planIndex, m_isPast, file->FileStartTime, file->FileStopTime);
    }
    emitProgress();
    return true;
}

void BackupTaskExecute::noteLoginResult(bool ok, int deviceSlot, TASK_INFO *item, int &index)
{
    // A null item: a failure already reported in its streak, so nothing is
    // reported; the current item is moved all the same.
    TASK_INFO *current = item ? item : m_currentItem;
    const QString name = channelDisplayName(current);
    if (ok) {
        m_skippedChannels.removeAll(name);
        return;
    }
    if (item && !name.isEmpty() && !m_skippedChannels.contains(name)) {
        m_skippedChannels.append(name);
        const QString text = tr("Skip Download ") + name;
        writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_DEVICE_FAILURE, text);
        emit signalConnectDeviceFail(m_planIndex, m_planKind, m_isPast, deviceSlot, text);
    }
    moveItemToEnd(index, current);
}

void BackupTaskExecute::moveItemToEnd(int &index, TASK_INFO *item)
{
    TaskInfoList *list = workList();
    // Nothing may point at the node once it is freed.
    m_currentItem = nullptr;
    if (!list || index < 0 || index >= list->size() || &(*list)[index] != item)
        return;
    TASK_INFO copy(*item);
    list->removeAt(index);
    list->append(std::move(copy));
    --index;
}

BackupTaskExecute::RetryState &BackupTaskExecute::retryOf(const TASK_INFO &item)
{
    return m_retries[hasChannelEntry(item) ? item.CameraIndex : 0];
}

bool BackupTaskExecute::retryPending(const TASK_INFO &item)
{
    if (!hasChannelEntry(item))
        return false;
    const RetryState &retry = retryOf(item);
    return retry.failures > 0 && qrm::nowMs() < retry.retryAtMs;
}

void BackupTaskExecute::noteFailedAttempt(const TASK_INFO &item)
{
    RetryState &retry = retryOf(item);
    ++retry.failures;
    retry.retryAtMs = qrm::nowMs() + retryPauseMs(retry.failures);
}

void BackupTaskExecute::endFailureStreak(const TASK_INFO &item)
{
    retryOf(item) = RetryState();
}

bool BackupTaskExecute::firstReportOf(const TASK_INFO &item, ReportKind kind)
{
    RetryState &retry = retryOf(item);
    if (retry.reported & kind)
        return false;
    retry.reported |= kind;
    return true;
}

bool BackupTaskExecute::anotherItemReady(const TaskInfoList &list, int index)
{
    for (int j = index + 1; j < list.size(); ++j) {
        const TASK_INFO &other = list.at(j);
        if (other.DownloadState != TASK_STATE_DONE && !retryPending(other))
            return true;
    }
    return false;
}

bool BackupTaskExecute::waitForRetry(const TaskInfoList &list, int index)
{
    int64_t due = INT64_MAX;
    int channelSlot = -1;
    for (int j = index; j < list.size(); ++j) {
        const TASK_INFO &item = list.at(j);
        if (item.DownloadState == TASK_STATE_DONE || !hasChannelEntry(item))
            continue;
        const RetryState &retry = retryOf(item);
        if (retry.failures > 0 && retry.retryAtMs < due) {
            due = retry.retryAtMs;
            channelSlot = item.CameraIndex;
        }
    }
    if (channelSlot < 0)
        return !isStopping();
    // The card shows the plan as waiting, not as running with nothing happening.
    announcePlan();
    emit signalWaitingToRetry(m_planIndex, m_isPast, channelSlot, due);
    for (;;) {
        if (isStopping())
            return false;
        const int64_t left = due - qrm::nowMs();
        if (left <= 0)
            return true;
        qrm::sleepMs(std::min(left, kRetryWaitStepMs));
    }
}

bool BackupTaskExecute::waitForStorage()
{
    while (!g_storage.get()) {
        if (isStopping())
            return false;
        qrm::sleepMs(1000);
    }
    return !isStopping();
}
