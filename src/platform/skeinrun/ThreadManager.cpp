/*
 * Gives a limited number of places to started tasks and queues the rest. A launched task gets a
 * runner thread, which afterwards carries on with the next waiting task and ends when there is
 * none it may take. The public methods and the runners share the task table, the queue and the
 * place count under one mutex, and they tell each other what to do through taskState. Calls into a
 * task (reset, execute, stop, signals), joins and deletions happen after the mutex is released, so
 * a task may call the scheduler from inside them.
 */
#include "ThreadManager.h"

#include "BaseTask.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the scheduler knows about a held task beyond its taskState. The two can differ on purpose:
// a task paused in mid-run has StatePaused while executing stays true, and it keeps its place
// until execute returns.
struct Entry {
    bool executing = false;   // a thread of the scheduler is inside execute (or about to enter it)
    bool resumeAfter = false; // continued while still executing after a pause: run again
    bool needReset = false;   // call reset before the next execute
};

struct Runner {
    std::thread thread;
    // Set by the runner under the mutex once it has no further task; only then may its thread be
    // collected for joining.
    bool done = false;
};

// Deletes a task told to quit on its own thread.
void disposeLater(BaseTask *task)
{
    task->deleteLater();
}

void disposeNow(BaseTask *task)
{
    if (task->thread() == QThread::currentThread())
        delete task;
    else
        task->deleteLater();
}

// Work done outside the lock after each operation.
struct Aftermath {
    // Each method declares its Aftermath ahead of the lock, so this destructor runs after the
    // mutex has been released.
    std::vector<BaseTask *> toDelete;
    std::vector<std::thread> toJoin;

    ~Aftermath()
    {
        // These runners have already set done, so each join is short. A scheduler call made from
        // inside execute cannot join its own thread, because that runner is not done yet.
        for (std::thread &t : toJoin) {
            if (t.joinable())
                t.join();
        }
        for (BaseTask *task : toDelete)
            disposeLater(task);
    }
};

} // namespace

// Invariant: running equals the number of entries with executing set. takePlace raises both, and
// runnerMain lowers both when a run ends without being repeated.
struct ThreadManager::Impl {
    std::mutex mutex;
    std::map<BaseTask *, Entry> tasks; // every task held
    std::deque<BaseTask *> queue;      // waiting tasks, in start order
    std::list<Runner> runners;
    int maxRunning = 1;
    int running = 0; // places taken: tasks whose execute runs
    bool autoRun = true;
    bool destroying = false;
    int nextId = 0;
    std::vector<BaseTask *> graveyard; // told to quit while the scheduler is being destroyed

    // Everything below runs under mutex.

    void hold(BaseTask *task)
    {
        if (tasks.count(task))
            return;
        tasks.emplace(task, Entry());
        task->taskId = nextId++;
        task->taskHeld = true;
        // A task told to quit before it was added keeps that state, so the sweep that follows
        // drops it instead of starting it. Any other state, such as finished from an earlier
        // round, goes back to idle.
        if (task->taskState.load() != BaseTask::StateQuit)
            task->taskState = BaseTask::StateIdle;
    }

    void forget(BaseTask *task)
    {
        tasks.erase(task);
        queue.erase(std::remove(queue.begin(), queue.end(), task), queue.end());
        task->taskHeld = false;
    }

    void quitTask(BaseTask *task, std::vector<BaseTask *> &toDelete)
    {
        forget(task);
        // While the destructor runs, quit tasks are gathered here and disposed of after all
        // threads are joined.
        if (destroying)
            graveyard.push_back(task);
        else
            toDelete.push_back(task);
    }

    // Drops the tasks told to quit that are not executing.
    void sweep(std::vector<BaseTask *> &toDelete)
    {
        // Collected first, because quitTask erases from the map that the loop is walking.
        std::vector<BaseTask *> quit;
        for (const auto &entry : tasks) {
            if (!entry.second.executing && entry.first->taskState.load() == BaseTask::StateQuit)
                quit.push_back(entry.first);
        }
        for (BaseTask *task : quit)
            quitTask(task, toDelete);
    }

    // After the limit is lowered, running may exceed it. With 4 running and a new limit of 2, this
    // stays false until just 1 is left.
    bool placeFree() const { return running < maxRunning; }

    void takePlace(BaseTask *task)
    {
        Entry &entry = tasks[task];
        entry.executing = true;
        entry.resumeAfter = false;
        // start and continueTask can launch a task that is still queued; left in the queue, it
        // would be launched a second time.
        queue.erase(std::remove(queue.begin(), queue.end(), task), queue.end());
        ++running;
        task->taskState = BaseTask::StateRunning;
    }

    void launch(BaseTask *task)
    {
        // The place is taken before the thread exists, so the count is right for the next
        // placeFree test under the same lock.
        takePlace(task);
        runners.emplace_back();
        const auto self = std::prev(runners.end());
        // The new thread blocks on the mutex in runnerMain until the caller releases it. A list is
        // used because self must stay valid while other runners are added and erased.
        self->thread = std::thread([this, self, task] { runnerMain(self, task); });
    }

    void enqueue(BaseTask *task)
    {
        if (std::find(queue.begin(), queue.end(), task) == queue.end())
            queue.push_back(task);
        task->taskState = BaseTask::StateWaiting;
    }

    // The next waiting task that may run now, or null.
    BaseTask *nextWaiting(std::vector<BaseTask *> &toDelete)
    {
        // Tests automatic start as well as the free place: with it off, queued tasks stay put and
        // a runner that becomes free ends.
        while (!destroying && autoRun && placeFree() && !queue.empty()) {
            BaseTask *task = queue.front();
            queue.pop_front();
            if (task->taskState.load() == BaseTask::StateQuit) {
                quitTask(task, toDelete);
                continue;
            }
            return task;
        }
        return nullptr;
    }

    void fillPlaces(std::vector<BaseTask *> &toDelete)
    {
        while (BaseTask *task = nextWaiting(toDelete))
            launch(task);
    }

    void collectDoneRunners(std::vector<std::thread> &toJoin)
    {
        for (auto it = runners.begin(); it != runners.end();) {
            if (it->done) {
                toJoin.push_back(std::move(it->thread));
                it = runners.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Start or continue a task that is not running: at once when a place is
    // free, else in the queue.
    int runOrQueue(BaseTask *task)
    {
        if (placeFree()) {
            launch(task);
            return BaseTask::StateRunning;
        }
        enqueue(task);
        return BaseTask::StateWaiting;
    }

    // Drops the tasks told to quit and hands finished runner threads to
    // `after`; with `fill`, first starts waiting tasks on the free places.
    void tidy(Aftermath &after, bool fill = false)
    {
        sweep(after.toDelete);
        // Only init and setAutoRunIdleTask fill here. start and continueTask leave the free place
        // alone, so the task they name gets it ahead of the queue.
        if (fill)
            fillPlaces(after.toDelete);
        collectDoneRunners(after.toJoin);
    }

    void runnerMain(std::list<Runner>::iterator self, BaseTask *task);
};


void ThreadManager::Impl::runnerMain(std::list<Runner>::iterator self, BaseTask *task)
{
    // Each pass is one run of execute, either of a new task or of the same one resumed. On entry
    // the task already holds a place and is marked executing.
    while (task) {
        bool doReset;
        {
            std::lock_guard<std::mutex> lock(mutex);
            Entry &entry = tasks[task];
            doReset = entry.needReset;
            // Cleared before the run, so that a pause and continue during it can ask for a fresh
            // reset.
            entry.needReset = false;
        }
        if (doReset)
            task->reset();
        emit task->signalTaskStart();
        task->execute();

        std::vector<BaseTask *> toDelete;
        bool finishedSignalled = false;
        bool runAgain = false;
        // Decides what the return of execute means. It goes round a second time only after
        // signalling the end, since a slot may have changed the state meanwhile: a quit, pause or
        // continue made there is then honoured.
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            Entry &entry = tasks[task];
            const int state = task->taskState.load();
            if (state == BaseTask::StateQuit) {
                --running;
                quitTask(task, toDelete);
            } else if (state == BaseTask::StateRunning && entry.resumeAfter) {
                // Paused and continued before execute returned. The task keeps its place and runs
                // again after a reset, which clears the stop request left by the pause.
                entry.resumeAfter = false;
                entry.needReset = true;
                runAgain = true;
            } else if (state == BaseTask::StateRunning && !finishedSignalled) {
                // Announce the end while the task is still held, so that the
                // owner cannot have deleted it yet.
                lock.unlock();
                emit task->signalTaskFinished(task);
                finishedSignalled = true;
                continue;
            } else if (state == BaseTask::StateRunning) {
                --running;
                forget(task);
                // The last access to the task. Its owner may delete it as soon as this state is
                // visible, so the entry must be gone by then.
                task->taskState = BaseTask::StateFinished;
            } else {
                // Paused while it ran: it keeps its state and waits for continueTask.
                entry.executing = false;
                --running;
            }
            if (!runAgain) {
                // The place just given up is passed on within the same lock, so no other caller
                // can take it in between.
                task = nextWaiting(toDelete);
                if (task)
                    takePlace(task);
                else
                    self->done = true;
            }
            break;
        }
        for (BaseTask *quit : toDelete)
            disposeLater(quit);
    }
}

ThreadManager::ThreadManager() : d(new Impl) {}

ThreadManager::~ThreadManager()
{
    std::vector<QPointer<BaseTask>> executing;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // From here on the public methods return early and nextWaiting gives null, so each runner
        // ends after its current task.
        d->destroying = true;
        d->queue.clear();
        for (const auto &entry : d->tasks) {
            if (entry.second.executing)
                executing.push_back(entry.first);
        }
    }
    // stop may process events, and a task later in the list can be deleted meanwhile; its QPointer
    // is then null and it is skipped.
    for (const QPointer<BaseTask> &task : executing) {
        if (task)
            task->stop();
    }
    for (;;) {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            for (Runner &runner : d->runners) {
                if (runner.thread.joinable()) {
                    // Threads are taken out one at a time and joined without the lock, because a
                    // runner needs the mutex to finish. The list nodes stay, since runners still
                    // hold iterators to them.
                    thread = std::move(runner.thread);
                    break;
                }
            }
        }
        if (!thread.joinable())
            break;
        thread.join();
    }
    std::vector<BaseTask *> toDelete;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        toDelete.swap(d->graveyard);
        for (const auto &entry : d->tasks) {
            entry.first->taskHeld = false;
            if (entry.first->taskState.load() == BaseTask::StateQuit)
                toDelete.push_back(entry.first);
        }
        d->tasks.clear();
    }
    // With all runners joined, a task that lives on this thread is deleted directly and needs no
    // further turn of the event loop; others get deleteLater on their own thread.
    for (BaseTask *task : toDelete)
        disposeNow(task);
}

void ThreadManager::init(int maxRunning)
{
    Aftermath after;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->destroying)
        return;
    // init(0) or a negative number still leaves one place.
    d->maxRunning = std::max(1, maxRunning);
    d->tidy(after, true);
}

void ThreadManager::addTask(BaseTask *task)
{
    if (!task)
        return;
    Aftermath after;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->destroying)
        return;
    d->hold(task);
    d->tidy(after);
}

int ThreadManager::start(BaseTask *task)
{
    if (!task)
        return 0;
    Aftermath after;
    int result;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->destroying)
            return task->taskState.load();
        d->hold(task);
        d->tidy(after);
        // The sweep in tidy may just have dropped this very task because it was told to quit.
        // Indexing the map without this test would add it again.
        if (!d->tasks.count(task))
            return BaseTask::StateQuit;
        Entry &entry = d->tasks[task];
        const int state = task->taskState.load();
        if (state == BaseTask::StateRunning || state == BaseTask::StateQuit) {
            result = state;
        } else if (state == BaseTask::StatePaused && entry.executing) {
            // Its old execute has not returned yet, so no second thread may be launched. The
            // runner sees the flag when execute returns and repeats the run.
            entry.resumeAfter = true;
            task->taskState = BaseTask::StateRunning;
            result = BaseTask::StateRunning;
        } else if (state == BaseTask::StateWaiting) {
            // A task can wait beside a free place when automatic start is off. With 2 places and 1
            // running, naming it here launches it at once.
            result = d->placeFree() ? d->runOrQueue(task) : BaseTask::StateWaiting;
        } else {
            if (state == BaseTask::StatePaused)
                entry.needReset = true;
            result = d->runOrQueue(task);
        }
    }
    if (result == BaseTask::StateWaiting)
        emit task->signalTaskWaiting();
    return result;
}

void ThreadManager::pause(BaseTask *task)
{
    if (!task)
        return;
    Aftermath after;
    bool stopIt = false;
    bool paused = false;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->destroying)
            return;
        d->tidy(after);
        auto it = d->tasks.find(task);
        if (it == d->tasks.end())
            return;
        const int state = task->taskState.load();
        if (state == BaseTask::StateRunning) {
            task->taskState = BaseTask::StatePaused;
            // Cancels an earlier continue: after pause, continue, pause the task must stay paused
            // when execute returns.
            it->second.resumeAfter = false;
            stopIt = it->second.executing;
            paused = true;
        } else if (state == BaseTask::StateWaiting || state == BaseTask::StateIdle) {
            d->queue.erase(std::remove(d->queue.begin(), d->queue.end(), task), d->queue.end());
            task->taskState = BaseTask::StatePaused;
            paused = true;
        }
    }
    // Announced before the stop: stopping may process events, and meanwhile
    // the owner can let the task go and its deleteLater be delivered.
    if (paused)
        emit task->signalTaskSuspend();
    if (stopIt)
        task->stop();
}

int ThreadManager::continueTask(BaseTask *task)
{
    if (!task)
        return 0;
    Aftermath after;
    int result;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->destroying)
            return task->taskState.load();
        d->tidy(after);
        auto it = d->tasks.find(task);
        if (it == d->tasks.end())
            return task->taskState.load();
        Entry &entry = it->second;
        const int state = task->taskState.load();
        if (state == BaseTask::StatePaused && entry.executing) {
            entry.resumeAfter = true;
            task->taskState = BaseTask::StateRunning;
            result = BaseTask::StateRunning;
        } else if (state == BaseTask::StatePaused) {
            entry.needReset = true;
            result = d->runOrQueue(task);
        } else if (state == BaseTask::StateWaiting) {
            result = d->placeFree() ? d->runOrQueue(task) : BaseTask::StateWaiting;
        } else if (state == BaseTask::StateIdle) {
            // An idle task was never run, so it is launched without a reset.
            result = d->runOrQueue(task);
        } else {
            result = state;
        }
    }
    if (result == BaseTask::StateRunning)
        emit task->signalTaskRunning();
    else if (result == BaseTask::StateWaiting)
        emit task->signalTaskWaiting();
    return result;
}

void ThreadManager::setAutoRunIdleTask(bool autoRun)
{
    Aftermath after;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->destroying)
        return;
    d->autoRun = autoRun;
    d->tidy(after, true);
}
