#pragma once
// The schedule control thread of one scheduled plan.
//
// Once a second the thread looks at the plan's weekly window (the task start
// time and duration of the plan's schedule row for the day, or of the
// whole-week row). While a window is open it prepares the plan's two work
// lists, runs a file query when the current list is empty, and signals the
// running-backup panel to start the plan's current run and, when there is
// one, its past run. At the window's end it signals the runs to stop, waits
// for them through the list mutexes, carries unfinished items over to the
// past list and saves both lists.
//
// "Now" and every wait come from the clock seam (qrm_clock.h): waits are
// timed waits of at most one second on a runtime event that stop() sets, so a
// test clock can let a day pass in milliseconds.
//
// Locks: whenever the thread holds both list mutexes of its plan it takes the
// current list's first and the past list's second, the order the panel uses.
// It takes them before any database work and sends mail only after releasing
// them. The window times that the panel reads are guarded by their own mutex.

#include <atomic>
#include <cstdint>
#include <memory>

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThread>

#include "qrm_event.h"

struct GROUP_INFO;
struct WEEKDAY_SCHEDULE;
class BackupTaskQuery;

class AutoBackupControlThread : public QThread
{
    Q_OBJECT

public:
    explicit AutoBackupControlThread(int plan);
    // Stops and waits for a thread that is still running, then closes the
    // event.
    ~AutoBackupControlThread() override;

    // Starting, stopping and starting again: the thread is started with
    // QThread::start (nothing hides it) and may be started again once it has
    // ended, any number of times; the object is kept for later starts.
    //
    // stop() asks the run in progress to end: it sets the stop flag, emits
    // stopTask, stops a running file query at once and wakes the thread's
    // wait. The caller then waits for the thread; it ends within about a
    // second. A run "in progress" is any run that QThread::isRunning()
    // reports, including one whose start() has returned but whose run() has
    // not begun yet, so a stop right after a start is never lost. The request
    // belongs to that run only: it is cleared as the run finishes (when
    // isRunning() already reads false), so the next start, whichever way it
    // is called, runs afresh. A stop while no run is in progress does nothing
    // to a later start.
    void stop();

    // The current window's start and end as "yyyy-MM-dd hh:mm:ss".
    QString windowStartText() const;
    QString windowEndText() const;

    int planIndex() const { return m_planIndex; }

signals:
    void StartWork();
    void StopWork();
    void pastStartWork();
    void pastStopWork();
    void signalConnectDeviceFail(int plan, int kind, int past, int device, QString text);
    void stopTask();
    void StartGetTask();
    void StopGetTask();
    void SignalDelView(int plan);
    void signalPlanStart(int plan);
    void signalPastPlanStart(int plan);
    void signalPlanStop(int plan);
    void signalPastPlanStop(int plan);
    void signalStartQuery();
    void signalStopQuery();

public slots:
    // Relays (a, 0, b, c, text) as signalConnectDeviceFail.
    void SlotConnectDeviceFail(int a, int b, int c, QString text);

protected:
    void run() override;

    // Sends an e-mail notice through the process-wide sender.
    virtual void sendNotice(const QString &text);

private:
    // Now, window start and window end from the clock; the plan's record.
    // False when the plan is missing or not in use.
    bool refresh();
    bool runWindow();
    void endWindow();
    // Runs the file query for the window and waits for it; false when the
    // thread was told to stop before or while it ran.
    bool runQuery();
    void emitStopSignals();

    // Waits ms milliseconds on the event in steps of at most one second;
    // true when the thread was told to stop.
    bool waitFor(int64_t ms);
    // Waits until the given moment in steps of at most one second; true when
    // the thread was told to stop.
    bool waitUntil(const QDateTime &moment);
    bool stopRequested() const { return m_stop.load(); }

    const WEEKDAY_SCHEDULE *rowOf(int weekday) const;
    void setWindow(const QDateTime &start, const QDateTime &end);

    // The stop request of the run in progress; set and cleared under
    // m_stopMutex.
    std::atomic<bool> m_stop{false};
    QMutex m_stopMutex;
    bool m_windowSeen = false;
    bool m_yesterdayTried = false;
    QRM_EVENT m_event = 0;
    const int m_planIndex;
    int m_weekday = -1;
    QDateTime m_now;
    QDateTime m_windowStart;
    QDateTime m_windowEnd;
    // The thread's copy of its plan, taken under the store's plan lock at
    // each look at the schedule; m_plan points at it, null when the slot
    // holds no plan in use.
    std::unique_ptr<GROUP_INFO> m_planCopy;
    GROUP_INFO *m_plan = nullptr;
    bool m_pastRunning = false;

    // Guards m_windowStart and m_windowEnd, which the GUI thread reads.
    mutable QMutex m_windowMutex;
    // Guards m_query, which stop() reaches from another thread.
    QMutex m_queryMutex;
    BackupTaskQuery *m_query = nullptr;
};
