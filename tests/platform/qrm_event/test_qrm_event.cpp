/*
 * Checks the event calls on one thread, between two threads and on a virtual clock. A
 * parameterised test runs the same sequence on both kinds of event, which differ only in whether a
 * successful wait uses up the signal. The threaded tests block a second thread in an endless wait
 * and end it by a set or by a close. The last test swaps the clock for the whole process, so it
 * has to put the default back before its own clock goes away.
 */
#include "qrm_clock.h"
#include "qrm_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct ResetCase
{
    int manualReset;
    int secondWait;   // result of a second wait after one set
};

class EventResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EventResetTest, SignalIsConsumedOnlyByAutoResetEvents)
{
    const QRM_EVENT ev = QRM_CreateEvent(GetParam().manualReset);
    ASSERT_GT(ev, 0);
    // A time-out of 0 only polls, and a new event starts unset.
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 0), QRM_WAIT_TIMEOUT);
    ASSERT_EQ(QRM_SetEvent(ev), 0);
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 0), QRM_WAIT_OBJECT_0);
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 0), GetParam().secondWait);
    // The auto-reset event is already unset here, and resetting it must still succeed.
    ASSERT_EQ(QRM_ResetEvent(ev), 0);
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 0), QRM_WAIT_TIMEOUT);
    EXPECT_EQ(QRM_CloseEvent(ev), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventResetTest,
                         ::testing::Values(ResetCase{0, QRM_WAIT_TIMEOUT},
                                           ResetCase{1, QRM_WAIT_OBJECT_0}));

TEST(QrmEvent, TimedWaitEndsOnTimeoutAndSetReleasesAWaiter)
{
    const QRM_EVENT ev = QRM_CreateEvent(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 50), QRM_WAIT_TIMEOUT);
    // Five milliseconds less than asked, to allow for coarse timing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    std::atomic<int> result{-2};
    std::thread waiter([&] { result = QRM_WaitForSingleObject(ev, QRM_INFINITE); });
    // Gives the waiter time to block. A set that came first would still count, since the signal
    // stays until a wait takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QRM_SetEvent(ev);
    waiter.join();
    EXPECT_EQ(result.load(), QRM_WAIT_OBJECT_0);
    QRM_CloseEvent(ev);
}

TEST(QrmEvent, StaleAndInvalidHandlesFailCleanly)
{
    EXPECT_EQ(QRM_SetEvent(0), -1);
    EXPECT_EQ(QRM_SetEvent(-5), -1);
    EXPECT_EQ(QRM_WaitForSingleObject(-1, 0), QRM_WAIT_FAILED);

    const QRM_EVENT ev = QRM_CreateEvent(1);
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = QRM_WaitForSingleObject(ev, QRM_INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(QRM_CloseEvent(ev), 0);
    waiter.join();
    EXPECT_EQ(result.load(), QRM_WAIT_FAILED);   // closing wakes the waiter

    EXPECT_EQ(QRM_SetEvent(ev), -1);
    EXPECT_EQ(QRM_ResetEvent(ev), -1);
    EXPECT_EQ(QRM_CloseEvent(ev), -1);
    const QRM_EVENT next = QRM_CreateEvent(0);
    EXPECT_NE(next, ev);   // handles are not reused
    QRM_CloseEvent(next);
}

TEST(QrmEvent, TimedWaitRunsOnAnInstalledTestClock)
{
    qrm::FastClock clock(1000000);
    qrm::setClock(&clock);
    const QRM_EVENT ev = QRM_CreateEvent(0);

    // Ten virtual minutes pass at once.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 600000), QRM_WAIT_TIMEOUT);
    // Real time is bounded loosely: ten minutes must not really pass, but a slow machine may take
    // a while.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_GE(clock.nowMs() - 1000000, 600000);

    // A set event is still seen at once.
    QRM_SetEvent(ev);
    const int64_t before = clock.nowMs();
    EXPECT_EQ(QRM_WaitForSingleObject(ev, 600000), QRM_WAIT_OBJECT_0);
    // A wait that succeeds at once must not move the virtual time.
    EXPECT_EQ(clock.nowMs(), before);

    // The clock is a local object, so it must be uninstalled before the test returns, or the
    // pointer would dangle.
    qrm::setClock(nullptr);
    QRM_CloseEvent(ev);
}

} // namespace
