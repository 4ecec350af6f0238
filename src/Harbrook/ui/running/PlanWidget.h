#pragma once
// PlanWidget: the running-backup panel, the main window's home page.
//
// It decides between scheduled and manual backup, owns the three task
// schedulers that execute plan runs (today's windows, yesterday's windows,
// manual plans), the 32 schedule control threads and the maps of which run
// belongs to which plan, shows the runs as plan cards with a download-speed
// meter and a detail popup, and relays the runs' failures (and storage write
// errors) to the error panel through signalConnectDeviceFail.
//
// Runs: every run is a BackupTaskExecute. A run that leaves its map is
// disconnected from the panel first; a finished one is deleted by the panel,
// one told to quit (state 5) by its scheduler once it has ended. Signals that
// an old run had already sent when it left are ignored: the run slots act
// only for the run that the map holds. Before the storage object is replaced,
// the device SDK restarted or the schedulers deleted, the panel waits
// (bounded) until every run it told to quit has really ended.
//
// Nested event loops: quitting a run and the busy dialog both process events,
// so queued slots may run meanwhile. Maps are never walked while runs are
// quit: each run is taken out of its map first. A reset that arrives while
// another reset waits is queued and carried out when that one is over, so no
// reset ever finds a thread started again that it stopped and waits for.
//
// Store changes: the device page holds the starts (onHoldPlanStarts) while it
// replaces or deletes a device. The resets it sends meanwhile stop the runs
// and control threads of the plans that hold the device at once, but start
// them again only when the hold ends, so that no engine thread reads the
// plans or the device while the store changes them.
//
// Everything runs on the GUI thread.

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

#include <velui_widget.h>

#include "korvex_time.h"
#include "records/group_changed.h"
#include "storage/StorageSetup.h"

class AutoBackupControlThread;
class BackupTaskExecute;
class BaseTask;
class NetSpeedMeter;
class PlanDetailWidget;
class PlanView;
class QTimer;
class ThreadManager;

namespace velui {
class ChaseDialog;
}

namespace Ui {
class PlanWidget;
}

class PlanWidget : public velui::Widget, public StorageErrorSink {
    Q_OBJECT
public:
    // Backup modes (also the values of the BackupMode setting, 2 none).
    enum { ModeScheduled = 0, ModeManual = 1, ModeNone = 2 };
    // Why a run leaves the panel: deleted (its card, a reset), finished
    // (100 %), or stopped at the end of its backup window. A scheduled run's
    // log entry says which; its plan stays in every case.
    enum class RunEnd { Deleted, Finished, WindowOver };

    explicit PlanWidget(QWidget* parent = nullptr);
    ~PlanWidget() override;

    // Starts the backup of the stored plans: the manual plans when there is
    // any, else the scheduled plans. Called once, by the main window.
    void startBackup();

    int backupMode() const { return m_backupMode; }
    PlanView* planView() const { return m_planView; }
    PlanDetailWidget* detailWidget() const { return m_detailWidget; }
    // The run a map holds for a slot (null when none).
    BaseTask* currentRun(int slot) const { return m_currentRuns.value(slot); }
    BaseTask* pastRun(int slot) const { return m_pastRuns.value(slot); }
    BaseTask* manualRun(int slot) const { return m_manualRuns.value(slot); }
    AutoBackupControlThread* controlThread(int slot) const;

signals:
    void signalShowDetails();
    void signalConnectDeviceFail(int, int, int, int, QString);
    void signalUpdateDB();

public slots:
    void onPause();
    void onContinue();
    void onStart();
    void onDetails();
    void onResetPlanBackup(std::vector<GROUP_CHANGED>& changed);
    void onResetManualBackup(std::vector<GROUP_CHANGED>& changed);
    void onResetStorage();

private slots:
    void onStartPlanTask(int iGroupID);
    void onStartPastPlanTask(int iGroupID);
    void onStopPlanTask(int iGroupID);
    void onStopPastPlanTask(int iGroupID);
    void onAddPlan(int iGroudID, int flag, int size);
    void onSetPlanTotalSize(int iGroupID, int flag, int size);
    void onPlanTotalChanged(int iGroupID, int flag, int size);
    void onSetTaskChannelInfo(int iGroupID, int flag, int channelID, int channelTotalSize);
    void onUpdateTaskInfo(int iGroupID, int flag, int totalBackupSize, int totalPercent, int channelBackupSize,
                          int channelPercent);
    void onUpdateVideoTime(int iGroupID, int flag, KVX_TIME videoStartTime, KVX_TIME videoStopTime);
    // A run's channels all wait after failed attempts: its card says which
    // channel is tried next, and when.
    void onWaitingToRetry(int iGroupID, int flag, int channelID, qint64 retryAtMs);
    void onStartChase();
    void onStopChase();
    void onDeletePlan(int iGroupID, int backupType, int flag, RunEnd why = RunEnd::Deleted);
    void onPause(int iGroupID, int backupType, int flag);
    void onContinue(int iGroupID, int backupType, int flag);
    void onUpdateFlow();
    void onUpdateDetail();

public slots:
    // After the private slots: the configuration window's receiver, then the
    // device page's.
    void onResetManualParaNum(int num);
    // From the device page around a store change. True: the resets that
    // follow stop runs but start them again only at false (holds nest).
    void onHoldPlanStarts(bool hold);

protected:
    // Storage write errors go out as signalConnectDeviceFail(-1, -1, -1, -1, text).
    void emitStorageError(const QString& text) override;

private:
    // How a run is wired to the panel.
    enum class Wiring { Scheduled, ManualAtStart, ManualAfterReset };

    // A run that left its map, kept in view until it is gone: one told to
    // quit (with the flag that its scheduler started it), or a finished one
    // that the panel deletes.
    struct EndingRun {
        QPointer<BackupTaskExecute> run;
        std::shared_ptr<std::atomic<bool>> started;
        bool deleting = false;
    };

    // A reset that came while another one was under way.
    struct QueuedReset {
        enum Kind { Plan, Manual, Storage };
        Kind kind;
        std::vector<GROUP_CHANGED> changed;
    };

    void initUi();
    void initConnection();

    void startPlanBackup();
    void startManualBackup();
    void createAutoControlThread();
    void setBackupMode(int mode);
    void stopAllTasks();
    void stopAutoControlThreads();
    void stopManualBackup();

    // Whether a queued manual reset names the slot.
    bool manualResetQueuedFor(int slot) const;
    BackupTaskExecute* createRun(int slot, int isPast, int kind, Wiring wiring);
    // Runs a scheduled plan's window (today's, or yesterday's with isPast 1).
    void startWindowRun(int slot, int isPast);
    // Starts a manual run on the manual scheduler, gives it its card and puts
    // it into the manual runs.
    void startManualRun(int slot, BackupTaskExecute* run);
    ThreadManager* manualScheduler();
    // Disconnects the run and lets it go: a finished run is deleted, any
    // other is told to quit. The run must already be out of its map.
    void releaseRun(BaseTask* run);
    // Takes every run out of the map and lets it go.
    void releaseAll(QMap<int, BaseTask*>& runs);
    // Waits (bounded) until every run told to quit has ended.
    void waitForEndedRuns();
    // Deletes the runs that ended but are still there (at destruction, when
    // no scheduler exists any more).
    void disposeEndedRuns();
    // True when a run slot was not called by the run that the map holds for
    // the slot in the current mode.
    bool isStaleRun(int slot, int flag) const;
    void addCard(int slot, int flag, int size);
    // The count label, the popup's count, and the no-plan page when no card is left.
    void refreshCount(bool showPlanPage);
    void resumeScheduledBackup();
    void emptyManualList(int slot);
    // Restarts the device SDK after the storage changed; every shared login is gone.
    void restartDeviceSdk();
    // True for a control thread and for a run that a map holds.
    bool isSearchSender(const QObject* sender) const;
    // One search less; the last one closes the busy dialog.
    void endSearch();
    // The stored name of a scheduled (kind 0) or manual (kind 1) plan.
    static QString storedPlanName(int kind, int slot);
    void recreateStorage();
    // The three resets proper; the slots queue a reset that comes while
    // another one is under way (deferReset) and run the queue when the
    // outermost one is over (runQueuedResets).
    void resetPlanBackup(const std::vector<GROUP_CHANGED>& changed);
    void resetManualBackup(const std::vector<GROUP_CHANGED>& changed);
    void resetStorage();
    // True when the reset must not run now: queued inside another reset,
    // dropped during shut-down.
    bool deferReset(QueuedReset::Kind kind, const std::vector<GROUP_CHANGED>& changed);
    void runQueuedResets();
    // A manual run as a reset starts it: it searches its recordings afresh.
    void startResetManualRun(int slot);
    // Starts the control threads and manual runs held during a store change.
    void startHeldRuns();

    Ui::PlanWidget* m_ui;
    PlanView* m_planView = nullptr;
    PlanDetailWidget* m_detailWidget = nullptr;
    ThreadManager* m_currentScheduler = nullptr;
    ThreadManager* m_pastScheduler = nullptr;
    ThreadManager* m_manualScheduler = nullptr;
    QMap<int, BaseTask*> m_currentRuns;
    QMap<int, BaseTask*> m_pastRuns;
    QMap<int, BaseTask*> m_manualRuns;
    int m_backupMode = ModeScheduled;
    velui::ChaseDialog* m_chaseDialog = nullptr;
    quint8 m_scheduledStart = 0;
    int m_chaseCount = 0;
    AutoBackupControlThread* m_controlThreads[32] = {};
    QTimer* m_flowTimer = nullptr;
    NetSpeedMeter* m_speedMeter = nullptr;
    QTimer* m_detailTimer = nullptr;

    // Beyond the record: runs told to quit until they have ended, the flag of
    // each mapped run that its scheduler has started it, and the guards of
    // the steps that must not be re-entered or interrupted.
    QList<EndingRun> m_endingRuns;
    QMap<BaseTask*, std::shared_ptr<std::atomic<bool>>> m_runStarted;
    // Slots whose scheduled plan is being reset: their control threads' starts wait.
    QSet<int> m_resettingSlots;
    // Searches under way per sender (control thread or run), so that a run
    // that leaves while it searches takes its share of the busy dialog along.
    QHash<const QObject*, int> m_openSearches;
    // Inside a manual-plan reset: scheduled backup resumes only after every entry.
    int m_manualResetDepth = 0;
    // While runs are being stopped for good (storage reset, destruction): no run starts.
    int m_stopDepth = 0;
    // Inside a reset slot, and the resets that came meanwhile.
    int m_resetDepth = 0;
    QList<QueuedReset> m_queuedResets;
    // While the device page changes the store: control threads and manual
    // runs that resets stopped start again only once the hold ends.
    int m_startHold = 0;
    QSet<int> m_heldThreadStarts;
    QSet<int> m_heldManualStarts;
};
