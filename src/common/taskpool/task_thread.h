#pragma once

#include <QMutex>
#include <QThread>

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
    // Asks the running task, if any, to end.
    void stop();

signals:
    void taskFinished(Task* pTask);

protected:
    void run() override;

private:
    // Guards m_task: the task is dropped under this lock before it is reported
    // finished (after which its owner may delete it), and stop() reads it under
    // the same lock, so stop() never reaches a deleted task.
    QMutex m_taskLock;
    Task* m_task = nullptr;
};
