#pragma once
// Runs one batch of device visits (DeviceAddTask) on the page's task pool and
// reports every visited record back on the GUI thread, with 0 or the device
// SDK's error code of a failed login.

#include "records/records.h"

#include <QObject>
#include <QVector>

class DeviceAddTask;
class Task;
class TaskThreadManager;

class DeviceImporter : public QObject
{
    Q_OBJECT
public:
    DeviceImporter();
    // Deletes the pool and every task it still holds. The owner stops the
    // importer first.
    ~DeviceImporter() override;

    // Has the pool create n worker threads (the device page uses 10).
    void setThreadCount(int n);
    // Starts one batch; false when the pool has no threads (nothing runs).
    bool importDevices(const QVector<DEVICE_INFO> &devices);
    // Tasks made and not deleted yet: running or waiting to be reported.
    int taskCount() const { return m_tasks.size(); }

signals:
    // One per visited record, in the order in which the visits end.
    void signalDeviceAdd(const DEVICE_INFO &struDeviceInfo, int iError);
    // The batch is over; may come twice (receivers ignore a repeat).
    void signalFinished();

public slots:
    // Reports one finished task and deletes it.
    void finishTask(Task *pTask);
    // Cancels the batch: waits for the visits that run, drops and deletes
    // the tasks not started yet. The visits that ended are still reported.
    void stop();

private:
    TaskThreadManager *m_pool;
    // Every task made and not yet deleted.
    QVector<DeviceAddTask *> m_tasks;
    int m_pending = 0;
};
