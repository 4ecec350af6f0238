#pragma once
// BackupTaskExecute of the earlier build: one run over a plan's work list on
// a scheduler thread (ThreadManager).
//
// For each pending item the task shares its device's login, plays back every
// pending file of the item by time through the older playback calls, hands
// the stream to the storage object (BackupStorage.h), polls the position once
// a second, reconnects a broken playback and reports progress and notices by
// its signals. It locks no plan, runs no file search, writes no operation log
// and sends no mail. In the earlier program there is no storage object, so a
// run ends after one pass in which every download fails at once.
//
// A run ends when every item is done, when every item left has failed once
// since the last item that succeeded (failed items go to the end of the list
// and are tried again within the run until then), or on stop. stop asks the
// run to end: every wait, login try, reconnect try and position poll looks at
// the request, and the task gives back its share of the device's login on the
// way out. reset withdraws a request that came while no run was going.
//
// Threads: execute on the scheduler's thread; playDataCallback on the device
// SDK's playback thread; stop and reset on any thread. The byte counters that
// the callback adds to are atomic.
//
// Shared login: all tasks on one device share the record's LoginHandle, and
// LoginShareCount counts the work items using it; both change only under the
// device's lock (deviceLoginMutex). The last share given back logs out. A
// reconnect replaces the device's session for every task on it (a task whose
// session was replaced takes the new one); the other tasks' shares stay
// counted.

#include <atomic>
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "BaseTask.h"
#include "backup/BackupStorage.h"
#include "korvex.h"
#include "records/records.h"
#include "records/task_info.h"

class QMutex;

class BackupTaskExecute : public BaseTask
{
    Q_OBJECT

public:
    // backupType 0 scheduled plan (isPast selects its today or past list),
    // 1 manual plan.
    BackupTaskExecute(int planIndex, int isPast, int backupType);
    ~BackupTaskExecute() override;

    void execute() override;
    // Asks a running execute to end; returns at once.
    void stop() override;
    // Withdraws a stop request.
    void reset() override;

    int planIndex() const { return m_planIndex; }
    int isPast() const { return m_isPast; }
    int backupType() const { return m_backupType; }

    // Whole MiB of a byte count.
    static int megabytes(int64_t bytes);
    // Whole percent of done against total: in MiB from one MiB up, in bytes
    // below; 100 for a total of 0; kept within 0..100.
    static int percent(int64_t done, int64_t total);

    static void playDataCallback(int32_t playHandle, uint32_t dataType, uint8_t *buffer, uint32_t size,
                                 void *user);

signals:
    void signalStartGroupDownLoad(int plan, int isPast, int totalMB);
    void signalStartChannelDownLoad(int plan, int isPast, int channelSlot, int itemTotalMB);
    void signalStartFileDownLoad(int plan, int isPast, KVX_TIME start, KVX_TIME end);
    void signalConnectDeviceFail(int plan, int isPast, int deviceIndex, QString text);
    void signalDiskFull();
    void signalBackupProgress(int plan, int isPast, int groupDoneMB, int groupPercent, int itemDoneMB,
                              int itemPercent);

private:
    TaskInfoList *workList() const;
    bool stopping() const { return m_stop.load(); }
    // Waits ms on the clock seam in short steps; false as soon as a stop is
    // requested.
    bool pause(int ms) const;
    // Takes the device's lock; false (without it) when a stop comes first.
    bool lockDevice(QMutex *lock) const;
    QString channelName(const TASK_INFO *item) const;
    void emitProgress();

    void loadWorkList();
    bool prepareItem(TASK_INFO *item);
    bool connectDevice(DEVICE_INFO *device, int *loginHandle, int deviceIndex, void *loginRecord80);
    void noteLoginResult(bool loggedIn, int deviceIndex, TASK_INFO *item, int *index);
    bool downloadItem(TASK_INFO *item, int *loginHandle, int deviceIndex, int cameraIndex);
    bool reconnect(int *loginHandle, int *playHandle, int cameraIndex, FILE_INFO *file, int deviceIndex);
    void requeueItem(int *index, TASK_INFO *item);
    void releaseDevice(int loginHandle, int deviceIndex);

    // Playback of the current file into the storage.
    void startStream(int playHandle);
    bool openStorageFile();
    void closeStorageFile();
    void takeBackFileBytes();

    std::atomic<bool> m_stop{false};
    bool m_groupStarted = false;
    const int m_planIndex;
    const int m_isPast;
    std::atomic<int64_t> m_groupTotal{0};
    std::atomic<int64_t> m_groupDone{0};
    int64_t m_channelBytes = 0;        // shown in a debug line only
    std::atomic<int64_t> m_fileBytes{0};
    int m_deviceIndex = -1;
    int m_cameraIndex = -1;
    DEVICE_INFO *m_device = nullptr;
    TASK_INFO *m_item = nullptr;
    QString m_baseName;
    int m_fileType = 0;
    int m_itemCount = 0;
    BACKUP_FILE_CONTEXT m_fileContext;
    const int m_backupType;
    QStringList m_skipList;
    bool m_released = false;

    // The current item's total and downloaded bytes as the callback counts
    // them, the storage the current file is open in, and its name in Latin-1.
    std::atomic<int64_t> m_itemTotal{0};
    std::atomic<int64_t> m_itemDone{0};
    std::atomic<BackupStorage *> m_fileStorage{nullptr};
    QByteArray m_baseNameLatin1;
};
