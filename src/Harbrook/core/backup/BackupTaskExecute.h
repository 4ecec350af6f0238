#pragma once
// BackupTaskExecute: one run of a plan's work list on a scheduler thread.
//
// The task locks the list's mutex for its whole run, lets a file query build
// the list when asked (or when a manual list is empty), then for each item
// shares its device's login, plays the item's files back from the device and
// writes the stream into the storage object, marks files and items done in
// the database and reports progress and failures through its signals, which
// reach the panel queued.
//
// Threads: execute runs on the scheduler's thread; playDataCallback on the
// device SDK's playback threads; stop, quit and reset on the scheduler's or
// the GUI thread. Every value shared between them is atomic.
//
// Shared login: a device's LoginHandle and LoginShareCount change only under
// deviceLoginMutex(slot). A session is logged out only when no task uses it
// any more; a reconnect replaces the shared handle for every task on it.
//
// Retries: in an attempt at an item, its search and its login each make at
// most ReconnetNum logins, a second apart; a reconnect of a broken stream
// makes at most 60, a second apart, and ends at the recorder's refusal of
// the user name, password or account. An item whose attempt failed waits
// before its next one, for retryPauseMs(failures in a row) on the clock
// seam, while the run goes on with its other items; when only waiting items
// are left, the run says so (signalWaitingToRetry) and sleeps until the
// first is due, in short steps that a stop or quit ends at once. A streak of
// failures ends when the item makes progress (a file fetched, its search
// complete); each kind of failure is reported (log, signal, mail when on)
// once per streak.
#include <atomic>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "BaseTask.h"
#include "cellarix.h"
#include "korvex.h"
#include "records/records.h"
#include "records/task_info.h"

class BackupTaskQuery;
class CellarixStorage;

class BackupTaskExecute : public BaseTask
{
    Q_OBJECT

public:
    BackupTaskExecute(int planIndex, int isPast, int planKind);
    ~BackupTaskExecute() override;

    void execute() override;
    void stop() override;
    void reset() override;

    // Ends the task for good: a quit task never downloads again, also when
    // the scheduler runs it once more. Waits up to about one second for a
    // running execute to return. The task may be deleted while this waits
    // (deleteLater from the scheduler); nothing of it is touched afterwards.
    void quit();
    void setNeedQuery(bool needQuery);

    bool isFinished() const { return m_finished.load(); }
    bool isQuit() const { return m_quit.load(); }

    // Shared login of the device (one per device for all tasks).
    bool connectDevice(DEVICE_INFO *device, int *loginId, int deviceSlot, void *loginRecord80);
    // Gives back this work item's share; a second call for the same item
    // does nothing.
    void releaseDevice(int loginId, int deviceSlot);
    // New login and new playback of the file's span after a broken download;
    // up to 60 tries.
    bool reconnect(int *loginId, int *playHandle, int channel, FILE_INFO *file, int deviceSlot);

    // Downloads every file of the item that is not done yet; true when all are.
    bool downloadItem(TASK_INFO *item, int loginId, int deviceSlot, int channel);
    static void playDataCallback(int32_t playHandle, uint32_t dataType, uint8_t *buffer, uint32_t size,
                                 void *user);
    void onDiskFull();

    // Whole megabytes of a byte count, as every size is shown (wholeUnits).
    static int megabytes(int64_t bytes);
    // Whole percent of done against total, computed in 64 bits; at most
    // limit (99 for a run still going on, 100 for an item).
    static int percent(int64_t done, int64_t total, int limit);

    // Process-wide count of failed stream writes since the last disk report.
    static std::atomic<int> s_failedWrites;

    // Pause before the next attempt at an item whose last `failures`
    // attempts in a row failed: 1, 2, 4, 8 minutes, then 15 minutes.
    static int64_t retryPauseMs(int failures);

signals:
    void signalStartGroupDownLoad(int plan, int isPast, int totalMB);
    void signalStartChannelDownLoad(int plan, int isPast, int channelSlot, int itemTotalMB);
    void signalStartFileDownLoad(int plan, int isPast, KVX_TIME start, KVX_TIME end);
    void signalConnectDeviceFail(int plan, int kind, int isPast, int deviceSlot, QString text);
    void signalDiskFull();
    void signalBackupProgress(int plan, int isPast, int planDoneMB, int planPercent, int itemDoneMB,
                              int itemPercent);
    void signalStartQuery();
    void signalStopQuery();
    void signalStopTask();
    // The plan's total changed after its start (files found by a search that
    // went on, a fetched file whose size differed from its listing).
    void signalPlanTotalChanged(int plan, int isPast, int totalMB);
    // Every item left is waiting after a failed attempt: the run sleeps until
    // the channel slot's next attempt at retryAtMs (milliseconds since 1970
    // on the clock seam). The next progress signal ends the wait.
    void signalWaitingToRetry(int plan, int isPast, int channelSlot, qint64 retryAtMs);

private:
    TaskInfoList *workList() const;
    QMutex *workListMutex() const;
    bool isStopping() const { return m_stopRequest.load() || m_quit.load(); }

    // Kinds of failure reported once per streak.
    enum ReportKind : unsigned { ReportLogin = 1, ReportStream = 2, ReportReconnect = 4 };
    // The retry state of an item, by its channel slot.
    struct RetryState {
        int failures = 0;        // failed attempts in a row
        int64_t retryAtMs = 0;   // not before this moment (clock seam)
        unsigned reported = 0;   // ReportKind bits reported in this streak
    };
    RetryState &retryOf(const TASK_INFO &item);
    bool retryPending(const TASK_INFO &item);
    // A failed attempt: the item waits before its next one.
    void noteFailedAttempt(const TASK_INFO &item);
    // The item made progress: its streak of failures is over.
    void endFailureStreak(const TASK_INFO &item);
    // True (and marked) the first time this kind is reported in the item's streak.
    bool firstReportOf(const TASK_INFO &item, ReportKind kind);
    // Whether an item after index is not done and not waiting.
    bool anotherItemReady(const TaskInfoList &list, int index);
    // Sleeps until the first waiting item from index on is due; false when
    // the run was stopped meanwhile.
    bool waitForRetry(const TaskInfoList &list, int index);
    void announcePlan();

    void runQuery();
    // A query of this task's plan, wired to this task's failure signal and
    // reached by its stop and quit; detachQuery deletes it.
    BackupTaskQuery *attachQuery();
    void detachQuery(BackupTaskQuery *query);
    // Searches on for an item whose search gave up and stores what changed;
    // true when the search could not log in.
    bool resumeSearch(TASK_INFO *item);
    void loadWorkList();
    bool prepareItem(TASK_INFO *item);
    void noteLoginResult(bool ok, int deviceSlot, TASK_INFO *item, int &index);
    void moveItemToEnd(int &index, TASK_INFO *item);
    bool waitForStorage();
    void setPlanState(int state);
    void emitProgress(bool itemComplete = false);
    static bool hasFileToFetch(const TASK_INFO &item);
    // Makes a complete file's size (and its item's and the plan's totals)
    // what its stream brought.
    void correctFileSize(TASK_INFO *item, FILE_INFO *file);
    void reportFailure(const QString &text, bool mail);
    QString channelDisplayName(const TASK_INFO *item) const;
    int planStreamType() const;
    int32_t startPlayback(int loginId, int channel, const FILE_INFO *file);
    bool openStorageFile(const FILE_INFO *file);
    void closeStorageFile();
    void takeBackFileBytes();
    bool lockDevice(QMutex *lock) const;
    void sendMail(const QString &text) const;

    // Members in the order of the task's record.
    std::atomic<bool> m_stopRequest{false};
    bool m_planStarted = false;
    std::atomic<bool> m_needQuery{false};
    std::atomic<bool> m_finished{false};
    int m_planIndex;
    int m_isPast;
    std::atomic<int64_t> m_planTotal{0};
    std::atomic<int64_t> m_planDone{0};
    std::atomic<int64_t> m_itemTotal{0};
    std::atomic<int64_t> m_fileBytes{0};
    int m_playHandle = -1;
    int m_deviceSlot = -1;
    int m_cameraIndex = -1;
    DEVICE_INFO *m_device = nullptr;
    TASK_INFO *m_currentItem = nullptr;
    QString m_baseName;
    int m_fileType = 0;
    int m_itemCount = 0;
    STORAGE_TIME m_fileStart{};
    STORAGE_TIME m_fileEnd{};
    STORAGE_FILE_CONTEXT m_fileContext{};
    int m_planKind;
    QStringList m_skippedChannels;
    bool m_released = false;
    std::atomic<bool> m_diskFullPending{true};

    // Beyond the record: a quit that outlives reset, the current item's
    // downloaded bytes as the stream callback counts them, the failed writes
    // of the file being fetched, the storage object held for that file, and
    // the query running for this task, and whether execute is running.
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_running{false};
    std::atomic<int64_t> m_itemDone{0};
    std::atomic<int> m_fileFailedWrites{0};
    std::shared_ptr<CellarixStorage> m_fileStorage;
    std::atomic<CellarixStorage *> m_writeStorage{nullptr};
    QByteArray m_baseNameLatin1;
    QMutex m_queryLock;
    BackupTaskQuery *m_query = nullptr;
    // Retries of the items by channel slot; they outlive a run, so that a
    // run started again (after a pause) does not try a failing item at once.
    RetryState m_retries[MAX_GROUP_CHANNEL_NUM];
    // The current login failure was reported in its streak: no mail again.
    bool m_quietLoginFailure = false;
    // How the last reconnect ended: the code of its last failure, and
    // whether the device failed (refused, or never came back), as opposed
    // to a stop.
    uint32_t m_reconnectError = 0;
    bool m_deviceFailed = false;
};
