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
    QMutexLocker lock(&m_taskLock);
    if (isRunning() && m_task)
        m_task->stop();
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
    }
    emit taskFinished(task);
}
