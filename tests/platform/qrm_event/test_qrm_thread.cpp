/*
 * Runs small functions on threads made through handles and checks what join and detach answer. A
 * successful join uses up the handle, while a refused one leaves it usable. The self-join test
 * hands its thread its own handle through a shared struct and a start flag.
 */
#include "qrm_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

int addOne(void *arg)
{
    std::atomic<int> *value = static_cast<std::atomic<int> *>(arg);
    return ++*value;
}

struct SelfJoin
{
    // Known only after the create call returns, so the thread spins on go until it has been
    // stored.
    std::atomic<QRM_THREAD> handle{0};
    std::atomic<bool> go{false};
    // Holds -2 until the attempt is over, which differs from the -1 of a refused join.
    std::atomic<int> result{-2};
};

int joinSelf(void *arg)
{
    SelfJoin *s = static_cast<SelfJoin *>(arg);
    while (!s->go)
        ;
    s->result = QRM_Thread_Join(s->handle, nullptr);
    return 7;
}

TEST(QrmThread, RunsTheFunctionWithItsPointerAndJoinGivesItsResult)
{
    std::atomic<int> value{41};
    const QRM_THREAD t = QRM_Thread_Create(addOne, &value, 0, 0, 0, nullptr);
    ASSERT_GT(t, 0);
    int exitCode = 0;
    ASSERT_EQ(QRM_Thread_Join(t, &exitCode), 0);
    EXPECT_EQ(exitCode, 42);
    EXPECT_EQ(value.load(), 42);

    // The handle is gone after the join, and never handed out again.
    EXPECT_EQ(QRM_Thread_Join(t, nullptr), -1);
    EXPECT_EQ(QRM_Thread_Detach(t), -1);
    static std::atomic<int> detachedValue{0};   // outlives the detached thread
    const QRM_THREAD next = QRM_Thread_Create(addOne, &detachedValue, 64 * 1024, 0, 0, nullptr);
    EXPECT_NE(next, t);
    EXPECT_EQ(QRM_Thread_Detach(next), 0);
}

TEST(QrmThread, RefusesBadArgumentsAndSelfJoin)
{
    EXPECT_EQ(QRM_Thread_Create(nullptr, nullptr, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(QRM_Thread_Join(0, nullptr), -1);
    EXPECT_EQ(QRM_Thread_Join(-3, nullptr), -1);

    // Lives on this stack, so the thread must be joined before the test ends.
    SelfJoin s;
    const QRM_THREAD t = QRM_Thread_Create(joinSelf, &s, 0, 0, 0, nullptr);
    ASSERT_GT(t, 0);
    s.handle = t;
    s.go = true;
    while (s.result == -2)
        ;
    EXPECT_EQ(s.result.load(), -1);
    int exitCode = 0;
    ASSERT_EQ(QRM_Thread_Join(t, &exitCode), 0);   // the handle survived the attempt
    EXPECT_EQ(exitCode, 7);
}

} // namespace
