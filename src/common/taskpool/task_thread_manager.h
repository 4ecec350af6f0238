#pragma once

#include <QMutex>
#include <QThread>
#include <QVector>

#include <atomic>

class Task;
class TaskThread;

// A fixed set of worker threads fed from three queues by a dispatcher that
// runs on the manager's own thread. Precedence: the queue of "other"
// priorities first, then priority 1, then priority 2; in order within a queue.
class TaskThreadManager : public QThread
{
    Q_OBJECT
public:
    TaskThreadManager();
    // Stops the dispatcher, waits for the workers and deletes them.
    ~TaskThreadManager() override;

    // Creates n workers; their taskFinished is relayed through this object's
    // taskFinished, delivered on the thread this object belongs to.
    void createThreads(int n);
    // How many workers, from the first, the dispatcher may use.
    void setActiveThreadCount(int n);

    // Appends each task to the queue of its priority; null pointers are skipped.
    void addTasks(const QVector<Task*>& tasks);
    void addTask(Task* task);
    // Empties the queues; the tasks are not deleted.
    void clearTasks();
    // Deletes every queued task and empties the queues.
    void deleteAllTasks();

    // Starts the dispatcher: false before createThreads or while it runs.
    bool startWork();
    // Stops dispatching, asks running tasks to stop and waits for the workers.
    void stopAll();
    // Waits for the running workers, then for the dispatcher.
    void waitAll();

signals:
    void taskFinished(Task* pTask);

protected:
    void run() override;

private slots:
    void finishTask(Task* pTask);

private:
    QVector<Task*>& queueFor(Task* task);
    // Starts the first task of the first non-empty queue on an idle worker.
    // False when there was nothing to start (no task or no idle worker).
    bool startNextTask();
    TaskThread* idleWorker() const;

    QVector<TaskThread*> m_threads;
    QVector<Task*> m_queue2;
    QVector<Task*> m_queue1;
    QVector<Task*> m_queue0;
    bool m_created = false;
    std::atomic<bool> m_stop{false};
    int m_activeThreadCount = 0;
    int m_threadCount = 0;

    // Guards the queues and makes "check the stop flag, start a worker" one
    // step, so that no worker starts after stopAll has set the flag.
    mutable QMutex m_lock;
};
