/*
 * Runs one task per thread start and then reports it with taskFinished. setTask must come before
 * start(), because run() picks the task up as it begins and drops it when the work is done. A
 * start without a task reports a null pointer.
 */
#include "taskpool/task_thread.h"

#include "taskpool/task.h"

TaskThread::TaskThread() : QThread(nullptr)
{
}

TaskThread::~TaskThread()
{
    wait();
}

void TaskThread::setTask(Task* task)
{
    if (!task)
        return;
    QMutexLocker lock(&m_taskLock);
    m_task = task;
}

void TaskThread::stop()
{
    Task* task = nullptr;
    {
        QMutexLocker lock(&m_taskLock);
        if (!isRunning() || !m_task)
            return;
        task = m_task;
        ++m_stopping;
    }
    task->stop();

    // Emitted after the lock is released: a directly connected slot may call setTask(), which
    // takes the same non-recursive mutex.
    QVector<Task*> finished;
    {
        QMutexLocker lock(&m_taskLock);
        if (--m_stopping == 0)
            finished.swap(m_unreported);
    }
    for (Task* done : qAsConst(finished))
        emit taskFinished(done);
}

void TaskThread::run()
{
    Task* task = nullptr;
    {
        QMutexLocker lock(&m_taskLock);
        task = m_task;
    }
    if (task)
        task->run();
    {
        QMutexLocker lock(&m_taskLock);
        m_task = nullptr;
        if (m_stopping > 0 && task) {
            m_unreported.append(task);
            return;
        }
    }
    emit taskFinished(task);
}
