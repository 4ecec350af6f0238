/*
 * Feeds queued tasks to a fixed set of workers from a dispatcher loop on this object's own thread.
 * createThreads comes first, then startWork; run() keeps calling startNextTask, which gives the
 * head of the first non-empty queue to a worker that is not running. A task leaves its queue as it
 * starts, so clearTasks and deleteAllTasks work on waiting entries only.
 */
#include "taskpool/task_thread_manager.h"

#include "taskpool/task.h"
#include "taskpool/task_thread.h"

#include <algorithm>

namespace {
// Pause of the dispatcher when there is nothing it can start right now.
const unsigned long kIdlePauseMs = 2;
}

TaskThreadManager::TaskThreadManager() : QThread(nullptr)
{
    qRegisterMetaType<Task*>("Task*");
}

TaskThreadManager::~TaskThreadManager()
{
    // The order matters: the flag set by stopAll ends the dispatcher loop and waitAll waits for
    // that end, so the dispatcher no longer looks at the workers when they are deleted.
    stopAll();
    waitAll();
    qDeleteAll(m_threads);
    m_threads.clear();
}

void TaskThreadManager::createThreads(int n)
{
    for (int i = 0; i < n; ++i) {
        auto* worker = new TaskThread();
        connect(worker, &TaskThread::taskFinished, this, &TaskThreadManager::taskFinished,
                Qt::QueuedConnection);
        m_threads.append(worker);
    }
    m_threadCount = std::max(n, 0);
    m_activeThreadCount = m_threadCount;
    m_created = true;
}

void TaskThreadManager::setActiveThreadCount(int n)
{
    QMutexLocker lock(&m_lock);
    // With n at 0 or below, idleWorker finds no worker and tasks stay queued.
    m_activeThreadCount = std::min(n, m_threadCount);
}

QVector<Task*>& TaskThreadManager::queueFor(Task* task)
{
    if (task->m_priority == 2)
        return m_queue2;
    if (task->m_priority == 1)
        return m_queue1;
    return m_queue0;
}

void TaskThreadManager::addTasks(const QVector<Task*>& tasks)
{
    QMutexLocker lock(&m_lock);
    for (Task* task : tasks) {
        if (task)
            queueFor(task).append(task);
    }
}

void TaskThreadManager::addTask(Task* task)
{
    if (!task)
        return;
    QMutexLocker lock(&m_lock);
    queueFor(task).append(task);
}

void TaskThreadManager::finishTask(Task* pTask)
{
    if (!pTask || pTask->m_once != 0)
        return;
    QMutexLocker lock(&m_lock);
    queueFor(pTask).append(pTask);
}

void TaskThreadManager::clearTasks()
{
    QMutexLocker lock(&m_lock);
    m_queue0.clear();
    m_queue1.clear();
    m_queue2.clear();
}

void TaskThreadManager::deleteAllTasks()
{
    QMutexLocker lock(&m_lock);
    // A task must be queued only once here, or it would be deleted twice.
    qDeleteAll(m_queue0);
    qDeleteAll(m_queue1);
    qDeleteAll(m_queue2);
    m_queue0.clear();
    m_queue1.clear();
    m_queue2.clear();
}

bool TaskThreadManager::startWork()
{
    if (!m_created || isRunning())
        return false;
    // Cleared here rather than inside run(), so a stopAll that follows at once
    // cannot be undone by a dispatcher that had not yet begun.
    {
        QMutexLocker lock(&m_lock);
        m_stop = false;
    }
    start(InheritPriority);
    return true;
}

void TaskThreadManager::stopAll()
{
    {
        QMutexLocker lock(&m_lock);
        m_stop = true;
    }
    // All workers are asked before the first wait, so tasks whose stop() returns at once wind down
    // side by side.
    for (TaskThread* worker : qAsConst(m_threads)) {
        if (worker->isRunning())
            worker->stop();
    }
    for (TaskThread* worker : qAsConst(m_threads)) {
        if (worker->isRunning())
            worker->wait();
    }
}

void TaskThreadManager::waitAll()
{
    for (TaskThread* worker : qAsConst(m_threads)) {
        if (worker->isRunning())
            worker->wait();
    }
    // A thread cannot wait for its own end. A running dispatcher ends only once m_stop is set, so
    // without a stopAll this wait goes on.
    if (QThread::currentThread() != this)
        wait();
}

TaskThread* TaskThreadManager::idleWorker() const
{
    const int count = std::min(m_activeThreadCount, static_cast<int>(m_threads.size()));
    for (int i = 0; i < count; ++i) {
        if (!m_threads[i]->isRunning())
            return m_threads[i];
    }
    return nullptr;
}

bool TaskThreadManager::startNextTask()
{
    QMutexLocker lock(&m_lock);
    if (m_stop)
        return false;
    QVector<Task*>* queue = !m_queue0.isEmpty() ? &m_queue0
                          : !m_queue1.isEmpty() ? &m_queue1
                          : !m_queue2.isEmpty() ? &m_queue2
                                                : nullptr;
    if (!queue)
        return false;
    TaskThread* worker = idleWorker();
    if (!worker)
        return false;
    // The task is set before the start because the worker reads it as its run() begins. The worker
    // is not running, so no task in progress is replaced.
    worker->setTask(queue->first());
    worker->start(InheritPriority);
    queue->removeFirst();
    return true;
}

void TaskThreadManager::run()
{
    while (!m_stop) {
        if (!startNextTask())
            QThread::msleep(kIdlePauseMs);
    }
    for (TaskThread* worker : qAsConst(m_threads)) {
        if (worker->isRunning())
            worker->wait();
    }
}
