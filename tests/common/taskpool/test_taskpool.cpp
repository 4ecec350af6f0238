#include "taskpool/task.h"
#include "taskpool/task_thread.h"
#include "taskpool/task_thread_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Polls the event loop until the condition holds or a generous deadline passes.
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

struct RunLog
{
    QMutex mutex;
    QStringList started;
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    void add(const QString& name)
    {
        QMutexLocker lock(&mutex);
        started << name;
    }
    QStringList names()
    {
        QMutexLocker lock(&mutex);
        return started;
    }
};

// Blocks in run() until released, or until stop() is called.
class GateTask : public Task
{
public:
    GateTask(RunLog& log, const QString& name, int priority, bool gated)
        : m_log(log), m_name(name), m_gated(gated)
    {
        m_priority = priority;
        m_once = 1;
    }
    void run() override
    {
        m_log.add(m_name);
        ++m_log.running;
        if (m_gated)
            m_gate.acquire();
        --m_log.running;
        ++m_log.finished;
        m_ran = true;
    }
    void stop() override
    {
        ++m_stopCalls;
        m_gate.release();
    }
    void release() { m_gate.release(); }

    RunLog& m_log;
    QString m_name;
    bool m_gated;
    QSemaphore m_gate;
    std::atomic<int> m_stopCalls{0};
    std::atomic<bool> m_ran{false};
};

struct Pool
{
    RunLog log;
    std::vector<std::unique_ptr<GateTask>> tasks;
    TaskThreadManager manager;
    int reported = 0;

    Pool()
    {
        QObject::connect(&manager, &TaskThreadManager::taskFinished,
                         [this](Task*) { ++reported; });
    }
    ~Pool()
    {
        for (auto& t : tasks)
            t->release();
        manager.stopAll();
        manager.waitAll();
    }
    GateTask* add(const QString& name, int priority, bool gated = false)
    {
        tasks.push_back(std::make_unique<GateTask>(log, name, priority, gated));
        return tasks.back().get();
    }
    QVector<Task*> all() const
    {
        QVector<Task*> out;
        for (const auto& t : tasks)
            out << t.get();
        return out;
    }
};

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

} // namespace

TEST(TaskPool, OneWorkerServesOtherThenPriorityOneThenPriorityTwo)
{
    Pool pool;
    pool.add("p2-a", 2);
    pool.add("p1-a", 1);
    pool.add("p7", 7);
    pool.add("p2-b", 2);
    pool.add("p0", 0);
    pool.add("p1-b", 1);
    QVector<Task*> tasks = pool.all();
    tasks.insert(2, nullptr); // skipped
    pool.manager.addTasks(tasks);
    pool.manager.createThreads(1);
    ASSERT_TRUE(pool.manager.startWork());

    ASSERT_TRUE(waitFor([&] { return pool.reported == 6; }));
    EXPECT_EQ(pool.log.names(),
              QStringList({"p7", "p0", "p1-a", "p1-b", "p2-a", "p2-b"}));
}

TEST(TaskPool, TenWorkersRunTenOfTwelveTasksAtOnce)
{
    Pool pool;
    for (int i = 0; i < 12; ++i)
        pool.add(QString("t%1").arg(i), 1, /*gated=*/true);
    pool.manager.createThreads(10);
    pool.manager.addTasks(pool.all());
    ASSERT_TRUE(pool.manager.startWork());

    ASSERT_TRUE(waitFor([&] { return pool.log.running == 10; }));
    QThread::msleep(50);
    EXPECT_EQ(pool.log.names().size(), 10);
    EXPECT_EQ(pool.log.running, 10);

    // Each freed worker takes the next queued task, in queue order.
    pool.tasks[3]->release();
    ASSERT_TRUE(waitFor([&] { return pool.log.names().size() == 11; }));
    EXPECT_EQ(pool.log.names().last(), "t10");
    pool.tasks[7]->release();
    ASSERT_TRUE(waitFor([&] { return pool.log.names().size() == 12; }));
    EXPECT_EQ(pool.log.names().last(), "t11");

    for (auto& t : pool.tasks)
        t->release();
    ASSERT_TRUE(waitFor([&] { return pool.reported == 12; }));
    EXPECT_EQ(pool.log.finished, 12);
}

TEST(TaskPool, StartWorkNeedsThreadsAndRunsOnce)
{
    Pool pool;
    EXPECT_FALSE(pool.manager.startWork());

    // With zero workers the dispatcher runs but never starts a task.
    pool.add("never", 0);
    pool.manager.addTasks(pool.all());
    pool.manager.createThreads(0);
    ASSERT_TRUE(pool.manager.startWork());
    EXPECT_FALSE(pool.manager.startWork());
    QThread::msleep(50);
    pool.manager.stopAll();
    pool.manager.waitAll();
    EXPECT_FALSE(pool.manager.isRunning());
    EXPECT_TRUE(pool.log.names().isEmpty());
}

TEST(TaskPool, StopAllWhileRunningStopsTheTaskAndWaitsForIt)
{
    Pool pool;
    GateTask* running = pool.add("running", 1, /*gated=*/true);
    pool.add("queued", 1);
    pool.manager.createThreads(1);
    pool.manager.addTasks(pool.all());
    ASSERT_TRUE(pool.manager.startWork());
    ASSERT_TRUE(waitFor([&] { return pool.log.running == 1; }));

    pool.manager.stopAll(); // the gate opens only through Task::stop
    EXPECT_EQ(running->m_stopCalls, 1);
    EXPECT_TRUE(running->m_ran);
    pool.manager.waitAll();
    EXPECT_FALSE(pool.manager.isRunning());
    EXPECT_EQ(pool.log.names(), QStringList({"running"}));

    // Restart after a stop: the queued task now runs.
    pool.manager.clearTasks();
    pool.manager.addTasks({pool.tasks[1].get()});
    ASSERT_TRUE(pool.manager.startWork());
    ASSERT_TRUE(waitFor([&] { return pool.reported == 2; }));
    EXPECT_EQ(pool.log.names(), QStringList({"running", "queued"}));
}

TEST(TaskPool, StopStartedJustAfterStartWorkIsNotLost)
{
    Pool pool;
    pool.manager.createThreads(2);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pool.manager.startWork());
        pool.manager.stopAll();
        pool.manager.waitAll();
        ASSERT_FALSE(pool.manager.isRunning());
    }
}

TEST(TaskThread, FinishedTaskIsOutOfReachOfStop)
{
    RunLog log;
    GateTask task(log, "t", 1, false);
    TaskThread worker;
    worker.setTask(&task);
    worker.setTask(nullptr); // keeps the task

    // The finish report runs on the worker thread while it is still running:
    // at that point the owner may already have deleted the task, so stop()
    // must no longer reach it.
    std::atomic<bool> reported{false};
    Task* reportedTask = nullptr;
    QObject::connect(&worker, &TaskThread::taskFinished, &worker,
                     [&](Task* t) {
                         reportedTask = t;
                         worker.stop();
                         reported = true;
                     },
                     Qt::DirectConnection);
    worker.start();
    ASSERT_TRUE(worker.wait(20000));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reportedTask, &task);
    EXPECT_TRUE(task.m_ran);
    EXPECT_EQ(task.m_stopCalls, 0);
}

// A task whose stop() asks its run() to end and then waits until the worker
// thread itself has ended, as a task that owns more than its run() would.
class WorkerWaitingTask : public Task
{
public:
    void run() override
    {
        m_running.release();
        m_stopRequested.acquire();
    }
    void stop() override
    {
        m_stopRequested.release();
        m_workerEnded = m_worker->wait(20000);
        m_stopReturned = true;
    }

    TaskThread* m_worker = nullptr;
    QSemaphore m_running;
    QSemaphore m_stopRequested;
    std::atomic<bool> m_workerEnded{false};
    std::atomic<bool> m_stopReturned{false};
};

TEST(TaskThread, StopOfATaskThatWaitsForItsWorkerReturnsAndReportsAfterwards)
{
    WorkerWaitingTask task;
    TaskThread worker;
    task.m_worker = &worker;
    worker.setTask(&task);

    // The owner deletes a task once it is reported finished: the report must
    // come after the task's stop() has returned, exactly once.
    std::atomic<int> reports{0};
    std::atomic<bool> reportedAfterStop{false};
    QObject::connect(&worker, &TaskThread::taskFinished, &worker,
                     [&](Task* t) {
                         reportedAfterStop = (t == &task) && task.m_stopReturned;
                         ++reports;
                     },
                     Qt::DirectConnection);
    worker.start();
    ASSERT_TRUE(task.m_running.tryAcquire(1, 20000));

    // Before the fix stop() held the lock that run() needs after the task
    // returns, and the two waited for each other for ever.
    QThread* stopper = QThread::create([&] { worker.stop(); });
    stopper->start();
    const bool stopReturned = stopper->wait(20000);
    if (!stopReturned) {
        ADD_FAILURE() << "TaskThread::stop deadlocked with the worker";
        std::_Exit(1); // the blocked threads cannot be cleaned up
    }
    delete stopper;
    EXPECT_TRUE(task.m_workerEnded);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(reportedAfterStop);
    EXPECT_FALSE(worker.isRunning());
}

TEST(TaskPool, DispatcherDoesNotSpinWhenIdleOrBusy)
{
    struct Case
    {
        const char* name;
        bool busyWorker;
    };
    for (const Case& c : {Case{"queues empty", false}, Case{"no idle worker", true}}) {
        SCOPED_TRACE(c.name);
        Pool pool;
        pool.manager.createThreads(1);
        if (c.busyWorker) {
            pool.add("busy", 0, /*gated=*/true);
            pool.add("waiting", 0);
            pool.manager.addTasks(pool.all());
        }
        ASSERT_TRUE(pool.manager.startWork());
        if (c.busyWorker) {
            ASSERT_TRUE(waitFor([&] { return pool.log.running == 1; }));
        }

        QElapsedTimer wall;
        wall.start();
        const double cpu0 = processCpuSeconds();
        QThread::msleep(600);
        const double cpu = processCpuSeconds() - cpu0;
        const double elapsed = wall.elapsed() / 1000.0;
        // A polling loop without pauses would burn about a whole core here.
        EXPECT_LT(cpu, elapsed * 0.25) << "cpu " << cpu << "s in " << elapsed << "s";
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
