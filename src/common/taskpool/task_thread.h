#pragma once

#include <QMutex>
#include <QThread>
#include <QVector>

class Task;

// One worker of the task pool: runs one task per start.
class TaskThread : public QThread
{
    Q_OBJECT
public:
    TaskThread();
    ~TaskThread() override;

    // Gives the worker its next task; a null pointer keeps the current one.
    void setTask(Task* task);
    // Asks the running task, if any, to end. The task's stop() runs outside
    // the worker's lock, so it may wait for the worker to end.
    void stop();

signals:
    void taskFinished(Task* pTask);

protected:
    void run() override;

private:
    // Guards the members below. The task is dropped under this lock when it
    // has run; stop() takes it under the lock and counts itself in m_stopping
    // before it calls the task's stop() outside the lock. Once the task is
    // reported finished its owner may delete it, so a task whose run ends while
    // a stop() is still in it is reported by the last such stop() instead.
    QMutex m_taskLock;
    Task* m_task = nullptr;
    int m_stopping = 0;
    QVector<Task*> m_unreported;
};
