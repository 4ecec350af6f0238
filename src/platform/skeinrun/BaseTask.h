#pragma once
// A task that the scheduler (ThreadManager) runs on one of its threads.
#include <QObject>

#include <atomic>

class BaseTask : public QObject
{
    Q_OBJECT

public:
    // Values of taskState.
    enum State {
        StateIdle = 0,     // not started yet
        StateRunning = 1,  // its execute runs on a scheduler thread
        StateWaiting = 2,  // waits for a free place
        StateFinished = 3, // execute returned; the task is its owner's again
        StatePaused = 4,   // paused; continueTask runs it again
        StateQuit = 5,     // written by the owner before it tells the task to quit
    };

    explicit BaseTask(QObject *parent = nullptr) : QObject(parent) {}
    ~BaseTask() override = default;

    // Runs the task's work to the end or until stopped.
    virtual void execute() = 0;
    // Asks a running task to end and waits briefly for it.
    virtual void stop() = 0;
    // Clears the stop request before the task runs again.
    virtual void reset() = 0;

    // Scheduler bookkeeping: the number the scheduler gave the task when it
    // was added (-1 before), and whether a scheduler holds it.
    int taskId = -1;
    bool taskHeld = false;
    // One of State; changed by the scheduler, and set to StateQuit by the owner.
    std::atomic<int> taskState{StateIdle};

signals:
    void signalTaskStart();
    void signalTaskRunning();
    void signalTaskSuspend();
    void signalTaskWaiting();
    void signalTaskFinished(BaseTask *task);
};
