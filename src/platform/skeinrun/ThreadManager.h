#pragma once
// ThreadManager: runs BaseTask objects on its own threads, a fixed number at
// once; the others wait in the order they were started.
//
// Task states (BaseTask::taskState): 1 running, 2 waiting, 3 finished,
// 4 paused, 5 told to quit (written by the task's owner), 0 added but not
// started.
//
// Ownership:
// - A task stays its owner's. The scheduler keeps a pointer to it from
//   addTask (or start) until its execute returns with the task finished
//   (state 3); from then on the scheduler no longer touches it and the owner
//   deletes it (deleteLater from the task's thread is the usual way).
// - A task that the scheduler still holds (states 0, 1, 2, 4) must not be
//   deleted by its owner. To get rid of it, the owner writes 5 into its state
//   and asks it to end (for a running task, through the task itself). The
//   scheduler then never starts it again and deletes it, with deleteLater on
//   the task's own thread: a running one once its execute returns, a waiting,
//   paused or idle one at the scheduler's next step. The task's thread must
//   therefore process events; code that waits for a task told to quit while
//   processing events may see it deleted during the wait and must guard
//   itself (QPointer).
// - The destructor calls stop on every task whose execute is running, joins
//   all its threads, and deletes the tasks in state 5 it still holds; tasks
//   in other states stay their owner's.
//
// Threads: tasks run on plain threads with no event loop; a task that needs
// queued signals delivered emits them to objects of other threads. All
// operations may be called from any thread; execute, stop, reset and the
// task's signals are never called under the scheduler's lock.
#include <memory>

class BaseTask;

class ThreadManager
{
public:
    ThreadManager();
    virtual ~ThreadManager();

    ThreadManager(const ThreadManager &) = delete;
    ThreadManager &operator=(const ThreadManager &) = delete;

    // Number of tasks run at once (at least 1; 1 until init is called). May be
    // called again: with more places, waiting tasks start (when automatic
    // start is on); with fewer, running tasks go on and no new one starts
    // until fewer than the new number run.
    void init(int maxRunning);
    // Hands a task to the scheduler without starting it. Null is ignored.
    void addTask(BaseTask *task);
    // Starts a task (adding it when needed): 1 when it runs at once, 2 when it
    // waits for a place, 5 when it was told to quit (it never runs), 0 for
    // null. A running or waiting task keeps its state; a paused one continues.
    int start(BaseTask *task);
    // Pauses a task: a waiting one leaves the queue; a running one is asked to
    // stop (BaseTask::stop, on the calling thread) and keeps its place until
    // its execute returns. signalTaskSuspend goes out before the stop: the
    // task may be gone once stop returns (it may process events, and its
    // owner may release it meanwhile), so pause never touches it after.
    void pause(BaseTask *task);
    // Continues a paused task (BaseTask::reset, then execute again): 1 when it
    // runs, 2 when it waits for a place. A waiting task starts when a place is
    // free. Other tasks keep their state, which is returned.
    int continueTask(BaseTask *task);
    // On (the default): waiting tasks start by themselves whenever a place is
    // free. Off: a freed place stays empty until start or continueTask names a
    // task, or automatic start is turned on again.
    void setAutoRunIdleTask(bool autoRun);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
