/*
 * Turns a batch of records into tasks, runs them on the pool and hands each result on by signal.
 * m_tasks is the ownership list: code that takes a task out of it also deletes it. importDevices
 * fills it, finishTask empties it one report at a time, and stop removes what never started. The
 * worker threads must exist before importDevices is called.
 */
#include "DeviceImporter.h"

#include "DeviceAddTask.h"
#include "taskpool/task_thread_manager.h"

#include <widgets/ConnectReport.h>

#include <memory>

DeviceImporter::DeviceImporter()
    : m_pool(new TaskThreadManager)
{
    qRegisterMetaType<DEVICE_INFO>("DEVICE_INFO");
    HARBROOK_CHECK_CONNECT(connect(m_pool, SIGNAL(finished()), this, SIGNAL(signalFinished())));
    HARBROOK_CHECK_CONNECT(connect(m_pool, SIGNAL(taskFinished(Task*)), this, SLOT(finishTask(Task*))));
}

DeviceImporter::~DeviceImporter()
{
    // The pool goes first, while the tasks it may still point to exist.
    delete m_pool;
    qDeleteAll(m_tasks);
}

void DeviceImporter::setThreadCount(int n)
{
    m_pool->createThreads(n);
}

bool DeviceImporter::importDevices(const QVector<DEVICE_INFO> &devices)
{
    QVector<Task *> batch;
    batch.reserve(devices.size());
    for (const DEVICE_INFO &device : devices) {
        auto *task = new DeviceAddTask;
        task->setDevice(device);
        m_tasks.append(task);
        batch.append(task);
    }
    // Set before startWork, because every report counts it down: three devices give 2, 1, then 0,
    // which ends the batch.
    m_pending = batch.size();
    if (batch.isEmpty())
        return false;
    m_pool->addTasks(batch);
    if (!m_pool->startWork()) {
        // No threads: nothing runs, and nothing of this batch is kept.
        m_pool->clearTasks();
        for (Task *task : qAsConst(batch)) {
            m_tasks.removeOne(static_cast<DeviceAddTask *>(task));
            delete task;
        }
        m_pending = 0;
        return false;
    }
    return true;
}

void DeviceImporter::finishTask(Task *pTask)
{
    auto *task = static_cast<DeviceAddTask *>(pTask);
    // A task no longer in the list was already reported or dropped, so a repeated report is
    // ignored.
    if (!task || !m_tasks.removeOne(task))
        return;
    // The record travels by value; the task is gone before anyone stores it.
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO(task->device()));
    const int error = task->errorCode();
    delete task;
    emit signalDeviceAdd(*record, error);

    if (--m_pending == 0) {
        m_pool->stopAll();
        m_pool->waitAll();
        m_pool->clearTasks();
        emit signalFinished();
    }
}

void DeviceImporter::stop()
{
    m_pool->stopAll();
    m_pool->waitAll();
    m_pool->clearTasks();
    // Every visit that began has ended now; the others never will.
    for (int i = m_tasks.size() - 1; i >= 0; --i) {
        // Started tasks stay listed so that finishTask can still report them. Walking backwards
        // keeps the remaining indexes valid after removeAt.
        if (!m_tasks[i]->hasStarted()) {
            delete m_tasks[i];
            m_tasks.removeAt(i);
        }
    }
}
