/*
 * Drives one plan's schedule from a thread of its own, filling the plan's work lists and
 * signalling when their downloads are to start and stop, while the downloading itself happens
 * elsewhere. The loop in run() works on a fresh copy of the plan, computes the window and either
 * waits a moment or hands over to runWindow(), which blocks until the window is over. The work
 * lists in DataCenter are shared with the runs, so both list mutexes are held wherever they are
 * touched here. stop() comes from other threads and must reach the thread in either place it can
 * block: the event wait or the file query.
 */
#include "backup/AutoBackupControlThread.h"

#include "backup/BackupTaskQuery.h"
#include "datacenter/DataCenter.h"
#include "mail/EmailSender.h"
#include "records/records.h"
#include "records/task_info.h"
#include "settings/settings.h"

#include "qrm_clock.h"
#include "share_tools.h"
#include "utils/utils.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

namespace {

// Logged at each exit for want of a plan in use: the first refresh() fails, a later one fails, or
// IsUsed is false.
const char kNoPlanTrace[] = "m_curGroupInfo == NULL || m_curGroupInfo->bUsed == false";

// Longest single wait on the event, in milliseconds.
const int64_t kWaitStepMs = 1000;

QDateTime currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(qrm::nowMs());
}

bool allPairsFree(const GROUP_INFO &plan)
{
    for (const PLAN_CHANNEL &pair : plan.Channels) {
        if (!pair.isFree())
            return false;
    }
    return true;
}

// True for an empty list as well, so endWindow() neither reports an empty past list nor carries
// over an empty current one.
bool allDone(const TaskInfoList &list)
{
    return std::all_of(list.cbegin(), list.cend(),
                       [](const TASK_INFO &item) { return item.DownloadState == TASK_STATE_DONE; });
}

// An out-of-range field gives an invalid QTime, which QDateTime(date, time) treats as midnight.
QTime rowTime(const SCHEDULE_TIME &t)
{
    return QTime(t.Hour, t.Minute, t.Second);
}

QString planName(const GROUP_INFO &plan)
{
    return fieldQString(plan.GroupName);
}

} // namespace

AutoBackupControlThread::AutoBackupControlThread(int plan)
    : QThread(nullptr), m_event(QRM_CreateEvent(1)), m_planIndex(plan)
{
    // finished is emitted on the ending thread once isRunning() reads false,
    // and before a new start() can begin: clearing here ends the request of
    // exactly the run that ends.
    connect(
        this, &QThread::finished, this,
        [this]() {
            QMutexLocker lock(&m_stopMutex);
            m_stop.store(false);
        },
        Qt::DirectConnection);
}

AutoBackupControlThread::~AutoBackupControlThread()
{
    if (isRunning()) {
        stop();
        wait();
    }
    QRM_CloseEvent(m_event);
}

// The order matters: the flag is set before the query and the event are touched, so whichever wait
// is cut short, the thread then finds the request.
void AutoBackupControlThread::stop()
{
    {
        QMutexLocker lock(&m_stopMutex);
        if (isRunning())
            m_stop.store(true);
    }
    emit stopTask();
    {
        // The query's own thread is blocked in its creator's wait, so the
        // request is delivered by a direct call, not through the event loop.
        QMutexLocker lock(&m_queryMutex);
        if (m_query)
            m_query->stop();
    }
    QRM_SetEvent(m_event);
}

// Empty until a first run has set the window, because a default QDateTime is invalid.
QString AutoBackupControlThread::windowStartText() const
{
    QMutexLocker lock(&m_windowMutex);
    return m_windowStart.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString AutoBackupControlThread::windowEndText() const
{
    QMutexLocker lock(&m_windowMutex);
    return m_windowEnd.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void AutoBackupControlThread::SlotConnectDeviceFail(int a, int b, int c, QString text)
{
    emit signalConnectDeviceFail(a, 0, b, c, text);
}

void AutoBackupControlThread::sendNotice(const QString &text)
{
    Email::EmailSender::instance()->send(text);
}

void AutoBackupControlThread::setWindow(const QDateTime &start, const QDateTime &end)
{
    QMutexLocker lock(&m_windowMutex);
    m_windowStart = start;
    m_windowEnd = end;
}

bool AutoBackupControlThread::refresh()
{
    m_now = currentDateTime();
    m_weekday = m_now.date().dayOfWeek();
    // An empty window for the moment; run() replaces it once it has looked at the rows.
    setWindow(m_now, m_now);
    // The GUI thread may change the plan meanwhile: the thread works on a copy.
    if (!m_planCopy)
        m_planCopy.reset(new GROUP_INFO);
    m_plan = g_dataCenter->copyGroup(m_planIndex, *m_planCopy) ? m_planCopy.get() : nullptr;
    return m_plan != nullptr;
}

// Row 0 covers the whole week and wins over rows 1 (Monday) to 7 (Sunday), numbered as in
// QDate::dayOfWeek(). The pointer leads into m_planCopy, so it must not be kept across a
// refresh(), and m_plan must not be null.
const WEEKDAY_SCHEDULE *AutoBackupControlThread::rowOf(int weekday) const
{
    if (m_plan->Schedule[0].IsEanbel)
        return &m_plan->Schedule[0];
    if (weekday >= 1 && weekday <= 7 && m_plan->Schedule[weekday].IsEanbel)
        return &m_plan->Schedule[weekday];
    return nullptr;
}

// Counts down nominal steps instead of reading the clock: 2500 ms becomes waits of 1000, 1000 and
// 500. A wait result other than a timeout counts as a stop.
bool AutoBackupControlThread::waitFor(int64_t ms)
{
    while (!stopRequested()) {
        if (ms <= 0)
            return false;
        const int64_t step = std::min(ms, kWaitStepMs);
        if (QRM_WaitForSingleObject(m_event, static_cast<uint32_t>(step)) != QRM_WAIT_TIMEOUT)
            return true;
        ms -= step;
    }
    return true;
}

// Reads the clock again before each step, so the wait follows the clock if it is changed, and a
// moment already past returns false at once.
bool AutoBackupControlThread::waitUntil(const QDateTime &moment)
{
    const int64_t target = moment.toMSecsSinceEpoch();
    while (!stopRequested()) {
        const int64_t remaining = target - qrm::nowMs();
        if (remaining <= 0)
            return false;
        if (QRM_WaitForSingleObject(m_event, static_cast<uint32_t>(std::min(remaining, kWaitStepMs))) !=
            QRM_WAIT_TIMEOUT)
            return true;
    }
    return true;
}

void AutoBackupControlThread::run()
{
    // The stop flag is not cleared here: a stop that came between start()
    // and this line belongs to this run. A wake-up left from an earlier stop
    // is.
    QRM_ResetEvent(m_event);
    m_weekday = -1;
    m_windowSeen = false;
    m_yesterdayTried = false;
    m_pastRunning = false;

    if (!refresh()) {
        ShareTools::debugMessage(QString::fromLatin1(kNoPlanTrace));
        return;
    }

    for (;;) {
        if (stopRequested())
            return;
        if (!m_plan->IsUsed) {
            ShareTools::debugMessage(QString::fromLatin1(kNoPlanTrace));
            return;
        }
        if (allPairsFree(*m_plan))
            return;

        if (const WEEKDAY_SCHEDULE *row = rowOf(m_weekday)) {
            QDateTime start(m_now.date(), rowTime(row->TaskStartTime));
            // The end may fall on the next day: 22:00 with a duration of 14400 seconds ends at
            // 02:00. The end itself is outside the window.
            QDateTime end = start.addSecs(row->Duration);
            setWindow(start, end);

            if (m_now >= start && m_now < end) {
                m_yesterdayTried = false;
                if (!runWindow())
                    return;
            } else if (m_now < start && !m_yesterdayTried) {
                // Set before the row is examined: this branch does not wait, and the flag sends
                // the next pass to the branch that does. Without it the loop would spin until
                // today's start.
                m_yesterdayTried = true;
                const int yesterday = m_weekday == 1 ? 7 : m_weekday - 1;
                if (const WEEKDAY_SCHEDULE *past = rowOf(yesterday)) {
                    // At 01:00 on Tuesday a Monday row of 22:00 and 14400 seconds gives Monday
                    // 22:00 to Tuesday 02:00, which is still open.
                    start = QDateTime(m_now.date(), rowTime(past->TaskStartTime)).addDays(-1);
                    end = start.addSecs(past->Duration);
                    setWindow(start, end);
                    if (m_now >= start && m_now < end && !runWindow())
                        return;
                }
            } else {
                const QDate day = m_now.date();
                if (waitFor(kWaitStepMs))
                    return;
                m_now = currentDateTime();
                // Once a window has been seen, the first wait here that crosses midnight emits the
                // signal; clearing the flag keeps it to one emission until another window opens.
                if (m_now.date() != day && m_windowSeen) {
                    emit SignalDelView(m_planIndex);
                    m_windowSeen = false;
                }
            }
        } else {
            // No window today; yesterday's is not looked at on such a day.
            QDateTime start = m_now;
            start.setTime(QTime(23, 59, 59));
            // m_windowEnd is read without its mutex because only this thread writes it.
            setWindow(start, m_windowEnd);
            m_now = currentDateTime();
            if (waitFor(kWaitStepMs))
                return;
        }

        if (!refresh()) {
            ShareTools::debugMessage(QString::fromLatin1(kNoPlanTrace));
            return;
        }
    }
}

// Returns false when the thread was told to stop and run() must return, true when the schedule is
// to be looked at again. The window has to be set beforehand; its start date, not today's, is the
// day the lists are matched against.
bool AutoBackupControlThread::runWindow()
{
    const int plan = m_planIndex;
    DataCenter *const dc = g_dataCenter;
    const QDate day = m_windowStart.date();
    m_windowSeen = true;

    bool currentEmpty = false;
    {
        QMutexLocker currentLock(&dc->m_taskListMutex[plan][0]);
        QMutexLocker pastLock(&dc->m_taskListMutex[plan][1]);
        TaskInfoList &current = dc->m_taskLists[plan][0];
        TaskInfoList &past = dc->m_taskLists[plan][1];

        dc->reloadTaskLists(plan, 0);

        // The past list survives only when it holds the previous day's items.
        if (!past.isEmpty() && past.first().TaskTime.addDays(1) != day)
            past.clear();
        // A current list of another day becomes the past list when it is of
        // the previous day and is dropped (with the past list) otherwise.
        if (!current.isEmpty() && current.first().TaskTime != day) {
            // With a window of the 10th, a current list of the 9th replaces the past list, while
            // one of the 8th empties both. Such a leftover arises when a stop skipped endWindow().
            if (current.first().TaskTime.addDays(1) == day) {
                past = current;
                current.clear();
            } else {
                current.clear();
                past.clear();
            }
        }
        dc->saveTaskList(plan, 0, 1);
        // Carried out of the block so that the query runs with neither list mutex held.
        currentEmpty = current.isEmpty();
    }

    if (currentEmpty && !runQuery()) {
        emitStopSignals();
        return false;
    }

    m_now = currentDateTime();
    // The query may have outlasted the window; then no start is signalled and endWindow() is
    // skipped.
    if (m_now.secsTo(m_windowEnd) < 0) {
        emitStopSignals();
        return true;
    }

    bool haveCurrent = false;
    bool havePast = false;
    {
        QMutexLocker currentLock(&dc->m_taskListMutex[plan][0]);
        QMutexLocker pastLock(&dc->m_taskListMutex[plan][1]);
        haveCurrent = !dc->m_taskLists[plan][0].isEmpty();
        havePast = !dc->m_taskLists[plan][1].isEmpty();
    }
    if (haveCurrent)
        emit signalPlanStart(plan);
    if (havePast)
        m_pastRunning = true;
    if (m_pastRunning)
        emit signalPastPlanStart(plan);

    // A stop leaves the lists as they are, so unfinished items stay in the current list for a
    // later start.
    if (waitUntil(m_windowEnd)) {
        emitStopSignals();
        return false;
    }

    endWindow();
    // Let the end pass before the schedule is looked at again.
    return !waitUntil(m_windowEnd.addSecs(1));
}

bool AutoBackupControlThread::runQuery()
{
    // m_yesterdayTried also tells the query which day is meant: run() clears it before today's
    // window and sets it before yesterday's.
    BackupTaskQuery *query = new BackupTaskQuery(m_planIndex, m_yesterdayTried, 0);
    connect(query, &QThread::started, this, &AutoBackupControlThread::signalStartQuery,
            Qt::DirectConnection);
    connect(query, &QThread::finished, this, &AutoBackupControlThread::signalStopQuery,
            Qt::DirectConnection);
    connect(query, &BackupTaskQuery::signalConnectDeviceFail, this,
            &AutoBackupControlThread::signalConnectDeviceFail, Qt::DirectConnection);

    {
        QMutexLocker lock(&m_queryMutex);
        // Checked under the mutex that stop() takes after setting its flag: either the request is
        // seen here, or stop() finds m_query already started and stops it.
        if (stopRequested()) {
            delete query;
            return false;
        }
        m_query = query;
        query->start(QThread::InheritPriority);
    }
    query->wait();
    {
        // The pointer is cleared under the mutex before the delete, so stop() cannot call a
        // deleted query.
        QMutexLocker lock(&m_queryMutex);
        m_query = nullptr;
    }
    delete query;
    return !stopRequested();
}

// Also emitted when the query was stopped or ran too long, so receivers can get a stop without a
// preceding start.
void AutoBackupControlThread::emitStopSignals()
{
    if (m_pastRunning)
        emit signalPastPlanStop(m_planIndex);
    emit signalPlanStop(m_planIndex);
}

void AutoBackupControlThread::endWindow()
{
    const int plan = m_planIndex;
    DataCenter *const dc = g_dataCenter;

    // The runs are told to stop first; the locks below then wait until they
    // have let go of their lists.
    emitStopSignals();

    bool notify = false;
    QString name;
    {
        QMutexLocker currentLock(&dc->m_taskListMutex[plan][0]);
        QMutexLocker pastLock(&dc->m_taskListMutex[plan][1]);
        TaskInfoList &current = dc->m_taskLists[plan][0];
        TaskInfoList &past = dc->m_taskLists[plan][1];

        // The past list had its second chance in this window. Items of Monday left unfinished
        // become the past list at Monday's end and are discarded at Tuesday's, with a mail if the
        // settings ask for it.
        if (m_pastRunning) {
            if (!allDone(past)) {
                SYSTEM_CONFIG config;
                g_systemConfig->get(&config);
                notify = config.IsEnableEmail && config.EmailWhenDiscardPastRecord;
                if (notify)
                    name = planName(*m_plan);
            }
            past.clear();
        }

        // Must follow the clearing above, or the items just carried over would be lost.
        if (!allDone(current))
            past = current;
        current.clear();

        dc->saveTaskList(plan, 0, 1);
        dc->saveTaskList(plan, 0, 0);
    }

    if (notify)
        sendNotice(tr("Expired video of %1 not downloaded").arg(name));
}
