// Task scheduler: places, waiting order, resizing, pause and continue, tasks
// told to quit, and tear-down.
#include "BaseTask.h"
#include "ThreadManager.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Counts the tasks inside execute across all threads; the highest count is kept beside it and
// compared with the number of places.
std::atomic<int> g_inside{0};
std::atomic<int> g_mostInside{0};

// A task whose execute blocks until the test lets it finish or it is stopped.
class GateTask : public BaseTask
{
public:
    // With false the task ignores stop and leaves execute only after finish, which keeps its place
    // occupied after a pause.
    explicit GateTask(bool endsOnStop = true) : m_endsOnStop(endsOnStop) {}
    ~GateTask() override { *deleted = true; }

    void execute() override
    {
        ++executions;
        const int now = ++g_inside;
        int most = g_mostInside.load();
        // A failed exchange reloads most, so the loop ends once this count is stored or another
        // thread has stored one at least as high.
        while (now > most && !g_mostInside.compare_exchange_weak(most, now)) {
        }
        inside = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        // The opening is remembered in m_open, so a finish that comes before this wait is not
        // lost. The limit keeps a broken test from hanging; TearDown reports it.
        if (!m_cv.wait_for(lock, 30s, [this] { return m_open || (m_endsOnStop && m_stopped); }))
            timedOut = true;
        // Without this a second run would pass straight through. The stop flag is left alone on
        // purpose of the pause tests: it is cleared in reset, and a task run again without reset
        // would end at once.
        m_open = false; // one pass per opening
        // Cleared before execute returns, so a test that sees it false cannot yet rely on the
        // scheduler having updated the state.
        inside = false;
        --g_inside;
    }
    void stop() override
    {
        ++stops;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_cv.notify_all();
    }
    void reset() override
    {
        ++resets;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = false;
    }
    void finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

    std::atomic<int> executions{0};
    std::atomic<int> stops{0};
    std::atomic<int> resets{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> timedOut{false};
    // Shared, so that a test holding a copy can still read it after the task itself is gone.
    std::shared_ptr<std::atomic<bool>> deleted = std::make_shared<std::atomic<bool>>(false);

private:
    const bool m_endsOnStop;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_stopped = false;
};

// Polls until pred holds (generous limit for a loaded machine).
bool eventually(const std::function<bool()> &pred)
{
    // Shorter than the 30 seconds a task waits, so a condition that never holds fails here before
    // the tasks give up.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        // The tests run no event loop, so objects released with deleteLater would stay alive
        // unless these events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (pred())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last look, in case the condition came true during the final sleep.
    return pred();
}

// Lets a moment pass for anything that should not happen.
void settle()
{
    // Cannot prove that nothing will happen; it gives a wrong start time to show itself.
    std::this_thread::sleep_for(50ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// As used in these tests: 1 has a place, 2 waits for one, 3 is finished, 4 is paused and 5 is told
// to quit. The results of start and continueTask use the same numbers.
int state(const BaseTask &t)
{
    return t.taskState.load();
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counters are global, so the highest count of an earlier test would spoil this one.
        g_inside = 0;
        g_mostInside = 0;
    }
    // Tasks stay the test's (the scheduler's owner) unless told to quit.
    GateTask *make(bool endsOnStop = true)
    {
        m_tasks.emplace_back(new GateTask(endsOnStop));
        return m_tasks.back().get();
    }
    GateTask *makeQuitting(std::shared_ptr<std::atomic<bool>> &deleted)
    {
        // Kept out of m_tasks because the scheduler will delete it; owning it here too would
        // delete it twice. After that the caller may use only the flag.
        auto *task = new GateTask();
        deleted = task->deleted;
        return task;
    }
    // Tasks that have not started yet are opened too, and pass through without blocking when their
    // turn comes.
    void finishAll()
    {
        for (auto &t : m_tasks)
            t->finish();
    }
    void TearDown() override
    {
        for (auto &t : m_tasks)
            EXPECT_FALSE(t->timedOut);
    }
    // Outlives the manager, which is local to each test body, so the scheduler does not meet a
    // task that its owner has already deleted.
    std::vector<std::unique_ptr<GateTask>> m_tasks;
};

TEST_F(SchedulerTest, RunsNAtOnceAndStartsWaitingTasksInOrderAsPlacesFree)
{
    ThreadManager manager;
    manager.init(2);
    GateTask *t[4] = {make(), make(), make(), make()};
    for (GateTask *task : t)
        manager.addTask(task);
    EXPECT_EQ(manager.start(t[0]), 1);
    EXPECT_EQ(manager.start(t[1]), 1);
    EXPECT_EQ(manager.start(t[2]), 2);
    EXPECT_EQ(manager.start(t[3]), 2);
    EXPECT_EQ(manager.start(t[3]), 2) << "starting a waiting task again changes nothing";
    ASSERT_TRUE(eventually([&] { return t[0]->inside && t[1]->inside; }));
    EXPECT_EQ(state(*t[2]), 2);

    // The second task ends first, so the free place does not depend on the order in which tasks
    // were started.
    t[1]->finish();
    ASSERT_TRUE(eventually([&] { return state(*t[1]) == 3 && t[2]->inside; }));
    settle();
    EXPECT_EQ(t[3]->executions, 0) << "the first waiting task takes the place";

    finishAll();
    ASSERT_TRUE(eventually([&] {
        return state(*t[0]) == 3 && state(*t[2]) == 3 && state(*t[3]) == 3;
    }));
    EXPECT_LE(g_mostInside, 2);
    for (GateTask *task : t)
        EXPECT_EQ(task->executions, 1);
}

TEST_F(SchedulerTest, InitResizesThePlaces)
{
    ThreadManager manager;
    manager.init(1);
    GateTask *t[4] = {make(), make(), make(), make()};
    EXPECT_EQ(manager.start(t[0]), 1) << "start adds a task that was not added";
    EXPECT_EQ(manager.start(t[1]), 2);
    EXPECT_EQ(manager.start(t[2]), 2);

    // Nothing has finished here: raising the number must by itself start both waiting tasks.
    manager.init(3);
    ASSERT_TRUE(eventually([&] { return t[0]->inside && t[1]->inside && t[2]->inside; }));

    // Fewer places: the running go on, nothing new starts until one fewer than
    // the new number runs.
    manager.init(2);
    EXPECT_EQ(manager.start(t[3]), 2);
    // Three tasks run with two places. This finish leaves two, so t[3] keeps waiting; the next
    // leaves one, and t[3] may start.
    t[0]->finish();
    ASSERT_TRUE(eventually([&] { return state(*t[0]) == 3; }));
    settle();
    EXPECT_EQ(t[3]->executions, 0);
    t[1]->finish();
    ASSERT_TRUE(eventually([&] { return t[3]->inside.load(); }));

    manager.init(0); // treated as one place
    finishAll();
    ASSERT_TRUE(eventually([&] { return state(*t[2]) == 3 && state(*t[3]) == 3; }));
}

TEST_F(SchedulerTest, WithoutAutoRunAFreedPlaceStaysEmpty)
{
    ThreadManager manager;
    manager.setAutoRunIdleTask(false);
    manager.init(1);
    GateTask *t[3] = {make(), make(), make()};
    EXPECT_EQ(manager.start(t[0]), 1);
    EXPECT_EQ(manager.start(t[1]), 2);
    EXPECT_EQ(manager.start(t[2]), 2);
    t[0]->finish();
    ASSERT_TRUE(eventually([&] { return state(*t[0]) == 3; }));
    settle();
    EXPECT_EQ(state(*t[1]), 2);
    EXPECT_EQ(t[1]->executions, 0);

    // Naming a task runs it; turning automatic start on runs the rest.
    EXPECT_EQ(manager.continueTask(t[2]), 1);
    ASSERT_TRUE(eventually([&] { return t[2]->inside.load(); }));
    t[2]->finish();
    ASSERT_TRUE(eventually([&] { return state(*t[2]) == 3; }));
    settle();
    EXPECT_EQ(t[1]->executions, 0);
    // No task ends at this point, so the switch itself has to fill the empty place.
    manager.setAutoRunIdleTask(true);
    ASSERT_TRUE(eventually([&] { return t[1]->inside.load(); }));
    t[1]->finish();
    ASSERT_TRUE(eventually([&] { return state(*t[1]) == 3; }));
}

TEST_F(SchedulerTest, PauseAndContinue)
{
    ThreadManager manager;
    manager.init(1);
    GateTask *running = make();
    GateTask *waiting = make();
    EXPECT_EQ(manager.start(running), 1);
    EXPECT_EQ(manager.start(waiting), 2);
    ASSERT_TRUE(eventually([&] { return running->inside.load(); }));

    // Paused first, or it would take the place that the running task gives up next.
    manager.pause(waiting);
    EXPECT_EQ(state(*waiting), 4);
    manager.pause(running);
    EXPECT_EQ(running->stops, 1);
    ASSERT_TRUE(eventually([&] { return !running->inside; }));
    settle();
    EXPECT_EQ(state(*running), 4);
    EXPECT_EQ(waiting->executions, 0) << "a paused task does not take the freed place";

    // The place is empty, so the task gets it back at once. The other paused task then finds it
    // taken and is told 2.
    EXPECT_EQ(manager.continueTask(running), 1);
    ASSERT_TRUE(eventually([&] { return running->executions == 2 && running->inside; }));
    EXPECT_EQ(running->resets, 1) << "reset before it runs again";
    EXPECT_EQ(manager.continueTask(waiting), 2);
    // Continuing a task that already runs reports its state and does not start another pass.
    EXPECT_EQ(manager.continueTask(running), 1);

    running->finish();
    ASSERT_TRUE(eventually([&] { return state(*running) == 3 && waiting->inside; }));
    // A finished task is not revived; the answer is just its state.
    EXPECT_EQ(manager.continueTask(running), 3);
    waiting->finish();
    ASSERT_TRUE(eventually([&] { return state(*waiting) == 3; }));
}

TEST_F(SchedulerTest, ContinuedBeforeItsExecuteReturnedRunsAgainInItsOwnPlace)
{
    ThreadManager manager;
    manager.init(1);
    GateTask *slow = make(/*endsOnStop=*/false);
    GateTask *other = make();
    EXPECT_EQ(manager.start(slow), 1);
    ASSERT_TRUE(eventually([&] { return slow->inside.load(); }));
    manager.pause(slow);
    // The state says paused although execute is still blocked, because this task ignores stop.
    EXPECT_EQ(state(*slow), 4);
    // The first pass still holds the place, so the answer is 1, and the second pass must follow it
    // there ahead of the other task.
    EXPECT_EQ(manager.continueTask(slow), 1);
    EXPECT_EQ(manager.start(other), 2) << "the place is still taken";

    // Ends the first pass only. The opening is used up, so the second pass blocks until the next
    // finish.
    slow->finish();
    ASSERT_TRUE(eventually([&] { return slow->executions == 2 && slow->inside; }));
    EXPECT_EQ(other->executions, 0);
    slow->finish();
    ASSERT_TRUE(eventually([&] { return state(*slow) == 3 && other->inside; }));
    // A mark of 2 would mean that the second pass began before the first had returned, or beside
    // the other task.
    EXPECT_LE(g_mostInside, 1);
    other->finish();
    ASSERT_TRUE(eventually([&] { return state(*other) == 3; }));
}

TEST_F(SchedulerTest, TaskToldToQuitNeverRunsAndIsDeleted)
{
    ThreadManager manager;
    manager.init(1);
    GateTask *first = make();
    std::shared_ptr<std::atomic<bool>> waitingGone, runningGone, pausedGone, notStartedGone;
    GateTask *waiting = makeQuitting(waitingGone);
    GateTask *paused = makeQuitting(pausedGone);
    EXPECT_EQ(manager.start(first), 1);
    EXPECT_EQ(manager.start(waiting), 2);
    EXPECT_EQ(manager.start(paused), 2);
    manager.pause(paused);

    // Written straight into the state, as a task's owner does it. Neither task is running, so the
    // scheduler has to notice this by itself.
    waiting->taskState = 5;
    paused->taskState = 5;
    EXPECT_EQ(manager.continueTask(paused), 5);
    // Both tasks that were told to quit must be gone once this place is free.
    first->finish();
    ASSERT_TRUE(eventually([&] { return waitingGone->load() && pausedGone->load() && state(*first) == 3; }));

    // Told to quit while it runs: deleted once its execute returns.
    GateTask *running = makeQuitting(runningGone);
    EXPECT_EQ(manager.start(running), 1);
    ASSERT_TRUE(eventually([&] { return running->inside.load(); }));
    // Set before stop, so that the state is already 5 when execute returns. From here on only the
    // shared flag may be read, as the task can vanish.
    running->taskState = 5;
    running->stop();
    ASSERT_TRUE(eventually([&] { return runningGone->load(); }));

    // Told to quit before it was started.
    GateTask *notStarted = makeQuitting(notStartedGone);
    notStarted->taskState = 5;
    EXPECT_EQ(manager.start(notStarted), 5);
    ASSERT_TRUE(eventually([&] { return notStartedGone->load(); }));

    // The place is free again.
    GateTask *last = make();
    // None of the deleted tasks may still count as occupying the single place.
    EXPECT_EQ(manager.start(last), 1);
    last->finish();
    ASSERT_TRUE(eventually([&] { return state(*last) == 3; }));
}

// A task whose stop waits as the running-backup panel's runs do, with events
// processed; meanwhile its owner lets it go (state 5) and the scheduler's
// deleteLater is delivered. Once it is gone, stop touches nothing of it.
class ReleasedWhileStopping : public GateTask
{
public:
    void stop() override
    {
        // Must come before the base stop, which lets execute return and the scheduler release the
        // task.
        taskState = BaseTask::StateQuit;
        GateTask::stop();
        // A local copy, because the member disappears with the object. The lambda below holds its
        // own copy as well.
        const std::shared_ptr<std::atomic<bool>> gone = deleted;
        // Polling delivers the deferred delete on this thread, so the object is destroyed while
        // its own stop is still on the stack.
        eventually([gone] { return gone->load(); });
    }
};

TEST_F(SchedulerTest, PauseAnnouncesTheSuspendBeforeAStopThatLetsTheTaskGo)
{
    ThreadManager manager;
    auto *task = new ReleasedWhileStopping;
    const std::shared_ptr<std::atomic<bool>> gone = task->deleted;
    int suspended = 0;
    // Counts in a local variable, which stays readable after the sender is deleted.
    QObject::connect(task, &BaseTask::signalTaskSuspend, [&suspended] { ++suspended; });
    EXPECT_EQ(manager.start(task), 1);
    ASSERT_TRUE(eventually([&] { return task->inside.load(); }));

    // The task is gone by the time its stop returns, so pause has to send the signal before that
    // call and leave the task alone afterwards.
    manager.pause(task);
    EXPECT_TRUE(gone->load());
    EXPECT_EQ(suspended, 1);
}

TEST_F(SchedulerTest, DestructorStopsRunningTasksAndJoins)
{
    std::shared_ptr<std::atomic<bool>> quitGone;
    GateTask *a = make();
    GateTask *b = make();
    GateTask *waiting = make();
    GateTask *quitting = makeQuitting(quitGone);
    {
        // The inner block ends the manager's life while the tasks are still there to be examined.
        ThreadManager manager;
        manager.init(2);
        EXPECT_EQ(manager.start(a), 1);
        EXPECT_EQ(manager.start(b), 1);
        EXPECT_EQ(manager.start(waiting), 2);
        EXPECT_EQ(manager.start(quitting), 2);
        quitting->taskState = 5;
        ASSERT_TRUE(eventually([&] { return a->inside && b->inside; }));
    }
    // Joined: nothing runs any more, and nothing else will start.
    EXPECT_FALSE(a->inside);
    EXPECT_FALSE(b->inside);
    // Exactly one stop each: the destructor has to end the running tasks itself, as finish is not
    // called here.
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->stops, 1);
    EXPECT_EQ(waiting->executions, 0);
    // Read without polling, so the deletion must be complete when the destructor returns.
    EXPECT_TRUE(quitGone->load()) << "a task told to quit is deleted with the scheduler";
    EXPECT_FALSE(*waiting->deleted) << "other tasks stay their owner's";
}

} // namespace

int main(int argc, char **argv)
{
    // Needed before any test posts or delivers Qt events. The tests run on this thread and create
    // their tasks here, so deferred deletes are delivered here too.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
