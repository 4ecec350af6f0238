// The running-backup panel: backup modes, the three schedulers, the plan runs
// and their resets, the busy dialog and shut-down.
#include "running/PlanWidget.h"

#include "ui_PlanWidget.h"

#include "BaseTask.h"
#include "ThreadManager.h"
#include "backup/AutoBackupControlThread.h"
#include "backup/BackupTaskExecute.h"
#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "log/OperationLog.h"
#include "netspeed/net_speed_meter.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanView.h"
#include "settings/settings.h"

#include <share_tools.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

const char kTipIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png";
const char kWaitingAnimation[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/waiting.gif";

// How long the panel waits for runs told to quit before it replaces the
// storage, restarts the device SDK or deletes the schedulers. A stop reaches a
// run within a second or so; a device call under way may take up to the SDK's
// receive time-out.
constexpr qint64 kRunEndWaitMs = 20000;

constexpr int kPlanSlots = 32;

bool validSlot(int slot)
{
    return slot >= 0 && slot < kPlanSlots;
}

bool hasNamedManualPlan()
{
    std::vector<MANUAL_PLAN_INFO> plans;
    g_dataCenter->namedManualPlans(plans);
    return !plans.empty();
}

bool hasNamedGroup()
{
    std::vector<GROUP_INFO> plans;
    g_dataCenter->namedGroups(plans);
    return !plans.empty();
}

BackupTaskExecute* asRun(BaseTask* task)
{
    return static_cast<BackupTaskExecute*>(task);
}

// Raises a depth counter for a scope.
class DepthGuard
{
public:
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

} // namespace

PlanWidget::~PlanWidget()
{
    // No storage write error may reach the panel from here on.
    clearStorageErrorSink(this);
    ++m_stopDepth;

    stopManualBackup();
    stopAllTasks();
    stopAutoControlThreads();
    waitForEndedRuns();
    delete m_currentScheduler;
    m_currentScheduler = nullptr;
    delete m_pastScheduler;
    m_pastScheduler = nullptr;
    delete m_manualScheduler;
    m_manualScheduler = nullptr;
    disposeEndedRuns();
    for (AutoBackupControlThread*& thread : m_controlThreads) {
        delete thread;
        thread = nullptr;
    }
    m_flowTimer->stop();
    m_detailTimer->stop();
    delete m_speedMeter;
    delete m_ui;
}

AutoBackupControlThread* PlanWidget::controlThread(int slot) const
{
    return validSlot(slot) ? m_controlThreads[slot] : nullptr;
}

void PlanWidget::emitStorageError(const QString& text)
{
    emit signalConnectDeviceFail(-1, -1, -1, -1, text);
}

// ------------------------------------------------------------------ start and modes

void PlanWidget::startBackup()
{
    if (hasNamedManualPlan()) {
        m_scheduledStart = 0;
        startManualBackup();
        m_detailWidget->setMode(ModeManual);
        writeLog(LOG_TYPE_OPERATION, LOG_SUB_BACKUP_START, tr("Start Manual Backup."));
    } else if (hasNamedGroup()) {
        m_scheduledStart = 1;
        startPlanBackup();
        m_detailWidget->setMode(ModeScheduled);
        writeLog(LOG_TYPE_OPERATION, LOG_SUB_BACKUP_START, tr("Start Scheduled Backup."));
    } else {
        m_scheduledStart = 0;
        ShareTools::debugMessage(QStringLiteral("no backup"));
    }
}

void PlanWidget::createAutoControlThread()
{
    for (int slot = 0; slot < kPlanSlots; ++slot) {
        if (m_controlThreads[slot])
            continue;
        auto* thread = new AutoBackupControlThread(slot);
        m_controlThreads[slot] = thread;
        HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalPlanStart(int)), this, SLOT(onStartPlanTask(int))));
        HARBROOK_CHECK_CONNECT(
            connect(thread, SIGNAL(signalPastPlanStart(int)), this, SLOT(onStartPastPlanTask(int))));
        HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalPlanStop(int)), this, SLOT(onStopPlanTask(int))));
        HARBROOK_CHECK_CONNECT(
            connect(thread, SIGNAL(signalPastPlanStop(int)), this, SLOT(onStopPastPlanTask(int))));
        HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalStartQuery()), this, SLOT(onStartChase())));
        HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalStopQuery()), this, SLOT(onStopChase())));
        // The failures of the window's opening search reach the error panel
        // as the runs' own do.
        HARBROOK_CHECK_CONNECT(connect(thread, SIGNAL(signalConnectDeviceFail(int, int, int, int, QString)), this,
                                       SIGNAL(signalConnectDeviceFail(int, int, int, int, QString))));
    }
}

void PlanWidget::startPlanBackup()
{
    createAutoControlThread();
    if (!hasNamedGroup()) {
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        config.BackupMode = ModeNone;
        g_systemConfig->set(config);
        return;
    }
    setBackupMode(ModeScheduled);
    for (int slot = 0; slot < kPlanSlots; ++slot) {
        // A thread held until a store change is done starts then.
        if (!m_heldThreadStarts.contains(slot))
            m_controlThreads[slot]->start(QThread::InheritPriority);
    }
}

void PlanWidget::setBackupMode(int mode)
{
    if (mode == m_backupMode)
        return;
    m_backupMode = mode;
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    if (mode == ModeScheduled) {
        m_ui->m_stateLabel->setText(tr("Plan Backup.."));
        m_ui->m_remindIconLabel->hide();
        m_ui->label_6->hide();
        config.BackupMode = ModeScheduled;
    } else if (mode == ModeManual) {
        m_ui->m_pauseBtn->setCustomState(false);
        m_ui->m_stateLabel->setText(tr("Immediate Backup.."));
        config.BackupMode = ModeManual;
    }
    g_systemConfig->set(config);
    m_planView->clearPlans();
}

ThreadManager* PlanWidget::manualScheduler()
{
    if (!m_manualScheduler) {
        m_manualScheduler = new ThreadManager;
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        m_manualScheduler->init(config.BackupParallelNumber);
    }
    return m_manualScheduler;
}

void PlanWidget::startManualBackup()
{
    if (m_backupMode != ModeManual)
        setBackupMode(ModeManual);
    for (int slot = 0; slot < kPlanSlots; ++slot) {
        if (g_dataCenter->m_manualPlans[slot].GroupName[0] == '\0')
            continue;
        manualScheduler();
        startManualRun(slot, createRun(slot, 0, 1, Wiring::ManualAtStart));
    }
    m_ui->stackedWidget->setCurrentIndex(1);
}

void PlanWidget::startManualRun(int slot, BackupTaskExecute* run)
{
    ThreadManager* scheduler = manualScheduler();
    scheduler->addTask(run);
    const int state = scheduler->start(run);
    // For a manual run the card's size is its state until the real total comes.
    if (state == BaseTask::StateRunning)
        addCard(slot, 0, 1);
    else if (state == BaseTask::StateWaiting)
        addCard(slot, 0, -1);
    m_manualRuns.insert(slot, run);
}

BackupTaskExecute* PlanWidget::createRun(int slot, int isPast, int kind, Wiring wiring)
{
    auto* run = new BackupTaskExecute(slot, isPast, kind);
    // Whether the scheduler ever entered the run: a run told to quit that
    // never started has nothing to wait for.
    auto started = std::make_shared<std::atomic<bool>>(false);
    connect(run, &BaseTask::signalTaskStart, run, [started] { started->store(true); }, Qt::DirectConnection);
    m_runStarted.insert(run, started);

    if (wiring == Wiring::Scheduled) {
        HARBROOK_CHECK_CONNECT(
            connect(run, SIGNAL(signalStartGroupDownLoad(int, int, int)), this, SLOT(onAddPlan(int, int, int))));
    } else {
        HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalStartGroupDownLoad(int, int, int)), this,
                                       SLOT(onSetPlanTotalSize(int, int, int))));
    }
    HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalPlanTotalChanged(int, int, int)), this,
                                   SLOT(onPlanTotalChanged(int, int, int))));
    HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalStartChannelDownLoad(int, int, int, int)), this,
                                   SLOT(onSetTaskChannelInfo(int, int, int, int))));
    HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalBackupProgress(int, int, int, int, int, int)), this,
                                   SLOT(onUpdateTaskInfo(int, int, int, int, int, int))));
    HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalStartFileDownLoad(int, int, KVX_TIME, KVX_TIME)), this,
                                   SLOT(onUpdateVideoTime(int, int, KVX_TIME, KVX_TIME))));
    HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalConnectDeviceFail(int, int, int, int, QString)), this,
                                   SIGNAL(signalConnectDeviceFail(int, int, int, int, QString))));
    HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalWaitingToRetry(int, int, int, qint64)), this,
                                   SLOT(onWaitingToRetry(int, int, int, qint64))));
    if (wiring == Wiring::ManualAfterReset) {
        HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalStartQuery()), this, SLOT(onStartChase())));
        HARBROOK_CHECK_CONNECT(connect(run, SIGNAL(signalStopQuery()), this, SLOT(onStopChase())));
    }
    return run;
}

// ------------------------------------------------------------ scheduled windows

void PlanWidget::onStartPlanTask(int iGroupID)
{
    startWindowRun(iGroupID, 0);
}

void PlanWidget::onStartPastPlanTask(int iGroupID)
{
    startWindowRun(iGroupID, 1);
}

void PlanWidget::startWindowRun(int slot, int isPast)
{
    QMap<int, BaseTask*>& runs = isPast ? m_pastRuns : m_currentRuns;
    // A start that a control thread sent before the panel left scheduled
    // mode (or while its plan is being reset or the runs stopped) is stale.
    if (m_backupMode != ModeScheduled || m_stopDepth > 0 || !validSlot(slot) || m_resettingSlots.contains(slot)
        || runs.contains(slot))
        return;
    ThreadManager*& scheduler = isPast ? m_pastScheduler : m_currentScheduler;
    if (!scheduler) {
        scheduler = new ThreadManager;
        scheduler->setAutoRunIdleTask(false);
        scheduler->init(32);
    }
    BackupTaskExecute* run = createRun(slot, isPast, 0, Wiring::Scheduled);
    scheduler->addTask(run);
    scheduler->start(run);
    runs.insert(slot, run);
    m_ui->stackedWidget->setCurrentIndex(1);
}

void PlanWidget::onStopPlanTask(int iGroupID)
{
    // In manual mode the slot names a manual plan: a late stop of a
    // scheduled window must not delete it.
    if (m_backupMode != ModeScheduled)
        return;
    if (m_currentRuns.contains(iGroupID))
        onDeletePlan(iGroupID, 0, 0, RunEnd::WindowOver);
}

void PlanWidget::onStopPastPlanTask(int iGroupID)
{
    if (m_backupMode != ModeScheduled)
        return;
    if (m_pastRuns.contains(iGroupID))
        onDeletePlan(iGroupID, 0, 1, RunEnd::WindowOver);
}

// ---------------------------------------------------------------- releasing runs

bool PlanWidget::isStaleRun(int slot, int flag) const
{
    // Only the run that its map holds may act. The sender is compared, never
    // used: an old run may be gone by the time its queued signals arrive (and
    // Qt gives no sender for a call queued by a connection cut since).
    const QObject* run = sender();
    const QMap<int, BaseTask*>& runs =
        m_backupMode == ModeManual ? m_manualRuns : (flag == 1 ? m_pastRuns : m_currentRuns);
    return !run || runs.value(slot) != run;
}

void PlanWidget::releaseRun(BaseTask* task)
{
    if (!task)
        return;
    auto* run = asRun(task);
    // Signals the run still sends (or has sent) no longer reach the panel's
    // slots; those already queued are recognised as stale.
    disconnect(run, nullptr, this, nullptr);
    const std::shared_ptr<std::atomic<bool>> started = m_runStarted.take(run);
    // Its search's end will not reach the panel any more: end it here.
    for (int open = m_openSearches.take(run); open > 0; --open)
        endSearch();

    int state = run->taskState.load();
    for (;;) {
        if (state == BaseTask::StateFinished) {
            // The scheduler let go of it: it is the panel's to delete.
            run->deleteLater();
            m_endingRuns.append(EndingRun{QPointer<BackupTaskExecute>(run), nullptr, true});
            return;
        }
        if (run->taskState.compare_exchange_weak(state, BaseTask::StateQuit))
            break;
    }
    // The scheduler never starts it again and deletes it once it has ended.
    m_endingRuns.append(EndingRun{QPointer<BackupTaskExecute>(run), started, false});
    run->quit(); // processes events; the run may be gone afterwards
}

void PlanWidget::releaseAll(QMap<int, BaseTask*>& runs)
{
    // Each run leaves the map before it is told to quit, so the events
    // processed meanwhile never meet a map that is being walked.
    while (!runs.isEmpty()) {
        auto first = runs.begin();
        BaseTask* run = first.value();
        runs.erase(first);
        releaseRun(run);
    }
}

void PlanWidget::waitForEndedRuns()
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool busy = false;
        for (auto it = m_endingRuns.begin(); it != m_endingRuns.end();) {
            BackupTaskExecute* run = it->run.data();
            if (!run) {
                it = m_endingRuns.erase(it);
                continue;
            }
            if (!it->deleting && run->taskState.load() == BaseTask::StateFinished) {
                // It ended just as it was told to quit and its scheduler let
                // go of it as finished.
                run->deleteLater();
                it->deleting = true;
            }
            if (!it->deleting && it->started && it->started->load() && !run->isFinished())
                busy = true;
            ++it;
        }
        if (!busy)
            return;
        if (timer.elapsed() > kRunEndWaitMs) {
            ShareTools::debugMessage(QStringLiteral("PlanWidget: a run has not ended after %1 ms").arg(kRunEndWaitMs));
            return;
        }
        QThread::msleep(5);
    }
}

void PlanWidget::disposeEndedRuns()
{
    // Only called when no scheduler is left: nothing else will delete them.
    for (const EndingRun& ending : m_endingRuns) {
        if (ending.run)
            delete ending.run.data();
    }
    m_endingRuns.clear();
}

// ---------------------------------------------------------------- deleting runs

void PlanWidget::onDeletePlan(int iGroupID, int backupType, int flag, RunEnd why)
{
    if (m_backupMode == ModeScheduled) {
        if (flag == 0 && m_currentRuns.contains(iGroupID)) {
            releaseRun(m_currentRuns.take(iGroupID));
            // Only the window's run ends: the plan stays and runs again.
            writeLog(LOG_TYPE_OPERATION, LOG_SUB_PLAN_RUN,
                     (why == RunEnd::Finished     ? tr("Scheduled plan %1 finished.")
                      : why == RunEnd::WindowOver ? tr("Stop scheduled plan %1 at the end of its backup time.")
                                                  : tr("Stop scheduled plan %1."))
                         .arg(storedPlanName(ModeScheduled, iGroupID)));
        }
        if (flag == 1 && m_pastRuns.contains(iGroupID))
            releaseRun(m_pastRuns.take(iGroupID));
    } else if (m_backupMode == ModeManual) {
        if (m_manualRuns.contains(iGroupID)) {
            const QString name = storedPlanName(ModeManual, iGroupID);
            {
                // The run's quit processes events: a reset that arrives
                // meanwhile (the plan saved again or deleted on its page)
                // waits until this delete is done.
                DepthGuard resetting(m_resetDepth);
                releaseRun(m_manualRuns.take(iGroupID));
            }
            if (manualResetQueuedFor(iGroupID)) {
                // The plan was changed while its run quit: the queued reset
                // empties its list and runs what the store now holds; the
                // user's plan is not deleted as the finished one.
                m_planView->deletePlan(iGroupID, backupType, flag);
                refreshCount(false);
                runQueuedResets();
                return;
            }
            bool deleted = false;
            {
                QMutexLocker lock(&g_dataCenter->m_manualTaskListMutex[iGroupID]);
                g_dataCenter->m_manualTaskLists[iGroupID].clear();
                g_dataCenter->saveTaskList(iGroupID, 1, 0);
                deleted = g_dataCenter->deleteManualPlan(iGroupID) == DC_OK;
                if (deleted)
                    emit signalUpdateDB();
            }
            if (deleted) {
                writeLog(LOG_TYPE_OPERATION, LOG_SUB_PLAN_RUN, tr("Delete manual plan %1.").arg(name));
            } else {
                // The plan stays stored and runs again at the next start.
                const QString text = tr("The manual plan %1 could not be deleted.").arg(name);
                writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_PLAN_RUN, text);
                emit signalConnectDeviceFail(iGroupID, ModeManual, 0, -1, text);
            }
        }
        // A reset resumes scheduled backup itself once all its entries are
        // handled; runs held until a store change is done still come. The
        // mode is looked at again: the run's quit processed events, and the
        // end of another plan may have resumed scheduled backup meanwhile.
        if (m_backupMode == ModeManual && m_manualRuns.isEmpty() && m_manualResetDepth == 0
            && m_heldManualStarts.isEmpty() && m_queuedResets.isEmpty())
            resumeScheduledBackup();
    }
    m_planView->deletePlan(iGroupID, backupType, flag);
    refreshCount(false);
    // What came in while a run quit is carried out now (inside a reset, once
    // that reset is over).
    runQueuedResets();
}

bool PlanWidget::manualResetQueuedFor(int slot) const
{
    for (const QueuedReset& queued : m_queuedResets) {
        if (queued.kind != QueuedReset::Manual)
            continue;
        for (const GROUP_CHANGED& entry : queued.changed) {
            if (entry.index == slot)
                return true;
        }
    }
    return false;
}

void PlanWidget::resumeScheduledBackup()
{
    // Manual plans take precedence while the store holds one (a finished
    // plan whose delete failed): it runs again at the next start.
    if (m_stopDepth > 0 || hasNamedManualPlan())
        return;
    startPlanBackup();
    // Without a scheduled plan nothing has started.
    if (hasNamedGroup())
        writeLog(LOG_TYPE_OPERATION, LOG_SUB_PLAN_RUN, tr("Start scheduled backup."));
}

// ------------------------------------------------------------- pause and continue

void PlanWidget::onPause()
{
    m_ui->m_continueBtn->setEnabled(false);
    m_ui->m_pauseBtn->setEnabled(false);
    // Pausing a running run waits for it while processing events: each run
    // is looked up again, since the maps may change meanwhile.
    if (m_backupMode == ModeManual) {
        if (m_manualScheduler) {
            m_manualScheduler->setAutoRunIdleTask(false);
            for (int slot : m_manualRuns.keys()) {
                BaseTask* run = m_manualRuns.value(slot);
                if (!run)
                    continue;
                ShareTools::debugMessage(QStringLiteral("pause group ") + QString::number(slot));
                m_manualScheduler->pause(run);
            }
        }
    } else if (m_backupMode == ModeScheduled) {
        m_ui->m_pauseBtn->setCustomState(true);
        for (auto* runs : {&m_currentRuns, &m_pastRuns}) {
            ThreadManager* scheduler = runs == &m_currentRuns ? m_currentScheduler : m_pastScheduler;
            for (int slot : runs->keys()) {
                if (BaseTask* run = runs->value(slot))
                    scheduler->pause(run);
            }
        }
    }
    m_planView->setPaused(true);
    m_ui->m_continueBtn->setEnabled(true);
    m_ui->m_pauseBtn->setEnabled(true);
}

void PlanWidget::onContinue()
{
    if (m_backupMode == ModeManual) {
        if (m_manualScheduler) {
            m_manualScheduler->setAutoRunIdleTask(true);
            ShareTools::debugMessage(QStringLiteral("continue num ") + QString::number(m_manualRuns.size()));
            for (int slot : m_manualRuns.keys()) {
                BaseTask* run = m_manualRuns.value(slot);
                if (!run)
                    continue;
                ShareTools::debugMessage(QStringLiteral("continue group ") + QString::number(slot));
                const int state = m_manualScheduler->continueTask(run);
                m_planView->setPlanState(slot, 1, 0, state);
            }
        }
    } else if (m_backupMode == ModeScheduled) {
        m_ui->m_pauseBtn->setCustomState(false);
        for (auto* runs : {&m_currentRuns, &m_pastRuns}) {
            ThreadManager* scheduler = runs == &m_currentRuns ? m_currentScheduler : m_pastScheduler;
            for (int slot : runs->keys()) {
                if (BaseTask* run = runs->value(slot))
                    scheduler->continueTask(run);
            }
        }
    }
    m_planView->setPaused(false);
}

void PlanWidget::onPause(int iGroupID, int /*backupType*/, int flag)
{
    if (m_backupMode == ModeScheduled) {
        if (flag == 0 && m_currentRuns.contains(iGroupID))
            m_currentScheduler->pause(m_currentRuns.value(iGroupID));
        else if (flag == 1 && m_pastRuns.contains(iGroupID))
            m_pastScheduler->pause(m_pastRuns.value(iGroupID));
    } else if (m_backupMode == ModeManual && m_manualRuns.contains(iGroupID)) {
        m_manualScheduler->pause(m_manualRuns.value(iGroupID));
    }
}

void PlanWidget::onContinue(int iGroupID, int /*backupType*/, int flag)
{
    if (m_backupMode == ModeScheduled) {
        if (flag == 0 && m_currentRuns.contains(iGroupID))
            m_currentScheduler->continueTask(m_currentRuns.value(iGroupID));
        else if (flag == 1 && m_pastRuns.contains(iGroupID))
            m_pastScheduler->continueTask(m_pastRuns.value(iGroupID));
    } else if (m_backupMode == ModeManual && m_manualRuns.contains(iGroupID)) {
        m_manualScheduler->setAutoRunIdleTask(true);
        const int state = m_manualScheduler->continueTask(m_manualRuns.value(iGroupID));
        m_planView->setPlanState(iGroupID, 1, 0, state);
    }
}

// ------------------------------------------------------------------------ resets

void PlanWidget::onResetPlanBackup(std::vector<GROUP_CHANGED>& changed)
{
    if (changed.empty() || deferReset(QueuedReset::Plan, changed))
        return;
    {
        const std::vector<GROUP_CHANGED> entries = changed; // see onResetManualBackup
        DepthGuard resetting(m_resetDepth);
        resetPlanBackup(entries);
    }
    runQueuedResets();
}

void PlanWidget::resetPlanBackup(const std::vector<GROUP_CHANGED>& changed)
{
    // The change takes effect when scheduled backup starts again.
    if (hasNamedManualPlan())
        return;
    setBackupMode(ModeScheduled);
    createAutoControlThread();

    QList<int> planSlots;
    for (const GROUP_CHANGED& entry : changed) {
        if (validSlot(entry.index) && !planSlots.contains(entry.index))
            planSlots.append(entry.index);
    }
    for (int slot : planSlots)
        m_resettingSlots.insert(slot);

    // Quitting a run processes events; a reset that arrives meanwhile waits
    // in the queue, so nothing starts these threads again before the waits
    // below, which are therefore bounded: the threads were told to stop.
    for (int slot : planSlots) {
        m_controlThreads[slot]->stop();
        releaseRun(m_currentRuns.take(slot));
        releaseRun(m_pastRuns.take(slot));
    }
    for (int slot : planSlots)
        m_controlThreads[slot]->wait();
    for (int slot : planSlots) {
        // Today's list before the past one, as the runs and the control thread take them.
        QMutexLocker today(&g_dataCenter->m_taskListMutex[slot][0]);
        QMutexLocker past(&g_dataCenter->m_taskListMutex[slot][1]);
        g_dataCenter->m_taskLists[slot][0].clear();
        g_dataCenter->m_taskLists[slot][1].clear();
        g_dataCenter->saveTaskList(slot, 0, 0);
        g_dataCenter->saveTaskList(slot, 0, 1);
    }
    for (int slot : planSlots) {
        m_planView->deletePlan(slot, 0, 0);
        // The past window's run was stopped too: its card goes with it.
        m_planView->deletePlan(slot, 0, 1);
        g_dataCenter->setGroupState(static_cast<unsigned>(slot), 0);
        m_resettingSlots.remove(slot);
        // While the store is being changed, the thread starts once it is done.
        if (m_startHold > 0)
            m_heldThreadStarts.insert(slot);
        else
            m_controlThreads[slot]->start(QThread::InheritPriority);
    }
    refreshCount(false);
}

void PlanWidget::emptyManualList(int slot)
{
    QMutexLocker lock(&g_dataCenter->m_manualTaskListMutex[slot]);
    g_dataCenter->m_manualTaskLists[slot].clear();
    g_dataCenter->saveTaskList(slot, 1, 0);
}

void PlanWidget::onResetManualBackup(std::vector<GROUP_CHANGED>& changed)
{
    // A device deletion sends an empty list when no manual plan used the
    // device: the scheduled plans go on.
    if (changed.empty() || deferReset(QueuedReset::Manual, changed))
        return;
    {
        // The caller's list may change while the stops below process events
        // (the page's next OK empties it): the reset works on its own copy.
        const std::vector<GROUP_CHANGED> entries = changed;
        DepthGuard resetting(m_resetDepth);
        resetManualBackup(entries);
    }
    runQueuedResets();
}

void PlanWidget::resetManualBackup(const std::vector<GROUP_CHANGED>& entries)
{
    DepthGuard reset(m_manualResetDepth);

    if (m_backupMode == ModeScheduled) {
        DepthGuard stopping(m_stopDepth);
        stopAllTasks();
        stopAutoControlThreads();
        m_planView->clearPlans();
    }
    if (m_backupMode != ModeManual)
        setBackupMode(ModeManual);

    for (const GROUP_CHANGED& entry : entries) {
        const int slot = entry.index;
        if (!validSlot(slot))
            continue;
        manualScheduler();
        if (g_dataCenter->m_manualPlans[slot].GroupName[0] == '\0') {
            // The plan was deleted: its run and card go.
            m_heldManualStarts.remove(slot);
            onDeletePlan(slot, 1, 0);
            continue;
        }
        if (m_manualRuns.contains(slot)) {
            releaseRun(m_manualRuns.take(slot));
            emptyManualList(slot);
        }
        m_planView->deletePlan(slot, 1, 0);
        g_dataCenter->setManualPlanState(static_cast<unsigned>(slot), 0);
        // While the store is being changed, the run starts once it is done.
        if (m_startHold > 0) {
            m_heldManualStarts.insert(slot);
            continue;
        }
        startResetManualRun(slot);
    }

    // Every entry is handled: scheduled backup resumes only when no manual
    // plan is left to run.
    if (m_manualRuns.isEmpty() && m_heldManualStarts.isEmpty())
        resumeScheduledBackup();
    refreshCount(true);
}

void PlanWidget::startResetManualRun(int slot)
{
    BackupTaskExecute* run = createRun(slot, 0, 1, Wiring::ManualAfterReset);
    run->setNeedQuery(true);
    startManualRun(slot, run);
}

bool PlanWidget::deferReset(QueuedReset::Kind kind, const std::vector<GROUP_CHANGED>& changed)
{
    if (m_resetDepth == 0 && m_stopDepth == 0)
        return false;
    // Inside another reset (or its stop): carried out once that one is over.
    // During shut-down (a stop outside any reset) it is dropped.
    if (m_resetDepth > 0)
        m_queuedResets.append(QueuedReset{kind, changed});
    return true;
}

void PlanWidget::runQueuedResets()
{
    if (m_resetDepth > 0 || m_stopDepth > 0)
        return;
    while (!m_queuedResets.isEmpty()) {
        const QueuedReset next = m_queuedResets.takeFirst();
        DepthGuard resetting(m_resetDepth);
        switch (next.kind) {
        case QueuedReset::Plan:
            resetPlanBackup(next.changed);
            break;
        case QueuedReset::Manual:
            resetManualBackup(next.changed);
            break;
        case QueuedReset::Storage:
            resetStorage();
            break;
        }
    }
    if (m_startHold == 0)
        startHeldRuns();
}

void PlanWidget::onHoldPlanStarts(bool hold)
{
    if (hold) {
        ++m_startHold;
        return;
    }
    if (m_startHold > 0)
        --m_startHold;
    // Inside a reset's wait the held starts come once the reset is over.
    if (m_startHold == 0 && m_resetDepth == 0 && m_stopDepth == 0)
        startHeldRuns();
}

void PlanWidget::startHeldRuns()
{
    const QSet<int> threads = m_heldThreadStarts;
    const QSet<int> manual = m_heldManualStarts;
    m_heldThreadStarts.clear();
    m_heldManualStarts.clear();
    if (m_backupMode == ModeScheduled) {
        for (int slot : threads) {
            AutoBackupControlThread* thread = m_controlThreads[slot];
            if (thread && !thread->isRunning())
                thread->start(QThread::InheritPriority);
        }
    }
    if (m_backupMode == ModeManual && !manual.isEmpty()) {
        DepthGuard reset(m_manualResetDepth);
        QList<int> held = manual.values();
        std::sort(held.begin(), held.end());
        for (int slot : held) {
            if (g_dataCenter->m_manualPlans[slot].GroupName[0] != '\0' && !m_manualRuns.contains(slot))
                startResetManualRun(slot);
        }
        if (m_manualRuns.isEmpty())
            resumeScheduledBackup();
        refreshCount(true);
    }
}

void PlanWidget::onResetManualParaNum(int num)
{
    if (!m_manualScheduler)
        return;
    m_manualScheduler->init(num);
    for (auto it = m_manualRuns.cbegin(); it != m_manualRuns.cend(); ++it)
        m_planView->setPlanState(it.key(), 1, 0, it.value()->taskState.load());
}

void PlanWidget::recreateStorage()
{
    if (createStorage(onStorageWriteError) != 0)
        velui::TipDialogWithButtom::showWarnMessageInfo(QLatin1String(kTipIcon), tr("Create Storage Error!"), this);
}

void PlanWidget::restartDeviceSdk()
{
    KVX_Cleanup();
    // Every login of the old SDK session is gone with it.
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        QMutexLocker lock(deviceLoginMutex(slot));
        g_dataCenter->m_devices[slot].LoginHandle = -1;
        g_dataCenter->m_devices[slot].LoginShareCount = 0;
    }
    if (!KVX_Init())
        KVX_GetLastError();
}

void PlanWidget::onResetStorage()
{
    if (deferReset(QueuedReset::Storage, std::vector<GROUP_CHANGED>()))
        return;
    {
        DepthGuard resetting(m_resetDepth);
        resetStorage();
    }
    runQueuedResets();
}

void PlanWidget::resetStorage()
{
    armStorageErrorNotice();
    if (hasNamedManualPlan()) {
        {
            DepthGuard stopping(m_stopDepth);
            stopManualBackup();
            m_planView->clearPlans();
            waitForEndedRuns();
            recreateStorage();
            restartDeviceSdk();
        }
        startManualBackup();
    } else if (hasNamedGroup()) {
        {
            DepthGuard stopping(m_stopDepth);
            stopAllTasks();
            stopAutoControlThreads();
            m_planView->clearPlans();
            waitForEndedRuns();
            recreateStorage();
            restartDeviceSdk();
        }
        startPlanBackup();
    } else {
        ShareTools::debugMessage(QString::asprintf("m_bAuto = %d", m_scheduledStart));
        DepthGuard stopping(m_stopDepth);
        waitForEndedRuns();
        recreateStorage();
        restartDeviceSdk();
    }
    refreshCount(false);
}

// ------------------------------------------------------------------ busy dialog

bool PlanWidget::isSearchSender(const QObject* sender) const
{
    for (AutoBackupControlThread* thread : m_controlThreads) {
        if (thread && thread == sender)
            return true;
    }
    for (const QMap<int, BaseTask*>* runs : {&m_currentRuns, &m_pastRuns, &m_manualRuns}) {
        for (BaseTask* run : *runs) {
            if (run == sender)
                return true;
        }
    }
    return false;
}

void PlanWidget::onStartChase()
{
    // A run that has left its map no longer searches for the panel: its late
    // start would open a dialog that nothing closes. (Qt gives no sender for
    // a call queued by a connection that has been cut since.)
    const QObject* source = sender();
    if (!source || !isSearchSender(source))
        return;
    ++m_openSearches[source];
    ++m_chaseCount;
    if (m_chaseCount != 1 || m_chaseDialog)
        return;
    auto* dialog = new velui::ChaseDialog(this, QLatin1String(kWaitingAnimation), QString(), false, tr("Search..."));
    m_chaseDialog = dialog;
    QPointer<velui::ChaseDialog> guard(dialog);
    // Returns when the last search has ended. The dialog goes only now: its
    // exec must not lose it while still running.
    dialog->exec();
    if (guard)
        guard->deleteLater();
}

void PlanWidget::onStopChase()
{
    auto open = m_openSearches.find(sender());
    if (open == m_openSearches.end())
        return;
    if (--open.value() <= 0)
        m_openSearches.erase(open);
    endSearch();
}

void PlanWidget::endSearch()
{
    if (m_chaseCount > 0)
        --m_chaseCount;
    if (m_chaseCount == 0 && m_chaseDialog) {
        velui::ChaseDialog* dialog = m_chaseDialog;
        m_chaseDialog = nullptr;
        dialog->OnImmediatelyStopChase();
    }
}

// ---------------------------------------------------------------------- stopping

void PlanWidget::stopAllTasks()
{
    releaseAll(m_currentRuns);
    releaseAll(m_pastRuns);
}

void PlanWidget::stopAutoControlThreads()
{
    for (AutoBackupControlThread* thread : m_controlThreads) {
        if (thread)
            thread->stop();
    }
    for (AutoBackupControlThread* thread : m_controlThreads) {
        if (thread)
            thread->wait();
    }
}

void PlanWidget::stopManualBackup()
{
    if (m_manualScheduler)
        m_manualScheduler->setAutoRunIdleTask(false);
    // Logged only when a manual backup was running (not at every exit).
    const bool wasRunning = !m_manualRuns.isEmpty();
    releaseAll(m_manualRuns);
    if (wasRunning) {
        writeLog(LOG_TYPE_OPERATION, LOG_SUB_MANUAL_BACKUP_STOP, tr("Stop Immediate Backup."));
        ShareTools::debugMessage(QStringLiteral("Stop Immediate Backup."));
    }
}
