#include "watchdog/CWatchDogModel.h"

#include "qrm_clock.h"
#include "wardel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every watchdog call as "open1", "beat0", "beat2", ...
class WatchdogRecorder
{
public:
    WatchdogRecorder()
    {
        ::unsetenv("NOTIFY_SOCKET");
        Wardel_SetObserver(&WatchdogRecorder::record, this);
    }
    ~WatchdogRecorder() { Wardel_SetObserver(nullptr, nullptr); }

    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int count(const std::string &call)
    {
        int n = 0;
        for (const std::string &c : calls())
            n += c == call;
        return n;
    }

private:
    static void record(int event, int value, void *self)
    {
        WatchdogRecorder *r = static_cast<WatchdogRecorder *>(self);
        std::lock_guard<std::mutex> lock(r->m_mutex);
        r->m_calls.push_back((event == WARDEL_EVENT_OPEN ? "open" : "beat") + std::to_string(value));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

TEST(CWatchDogModel, StopWithoutStartReturnsAtOnce)
{
    WatchdogRecorder rec;
    CWatchDogModel model;
    EXPECT_TRUE(model.stop());
    EXPECT_TRUE(rec.calls().empty());
}

TEST(CWatchDogModel, StopRightAfterStartStillOpensAndSendsTheLastBeat)
{
    WatchdogRecorder rec;
    CWatchDogModel model;
    ASSERT_TRUE(model.start());
    EXPECT_TRUE(model.stop());
    // stop() has joined the thread: everything it sent is recorded.
    EXPECT_EQ(rec.calls(), (std::vector<std::string>{"open1", "beat2"}));
}

TEST(CWatchDogModel, BeatsOncePerSecondUntilStopped)
{
    const int64_t start = 5000000;
    qrm::FastClock clock(start);
    qrm::setClock(&clock);
    WatchdogRecorder rec;
    {
        CWatchDogModel model;
        // An earlier stop does not cut the next run short.
        model.stop();
        ASSERT_TRUE(model.start());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (rec.count("beat0") < 10 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(model.stop());
    }
    qrm::setClock(nullptr);

    const std::vector<std::string> calls = rec.calls();
    ASSERT_GE(calls.size(), 12u);
    EXPECT_EQ(calls.front(), "open1");
    EXPECT_EQ(calls.back(), "beat2");
    EXPECT_EQ(rec.count("open1"), 1);
    EXPECT_EQ(rec.count("beat2"), 1);
    // Only the heartbeat thread moved the test clock: one regular beat for
    // every whole second that passed on it (the stop may take the place of
    // the last one when both fall on the same moment).
    const int beats = rec.count("beat0");
    const int64_t seconds = (clock.nowMs() - start) / 1000;
    EXPECT_GE(beats, 10);
    EXPECT_TRUE(beats == seconds || beats == seconds - 1) << beats << " beats in " << seconds << " s";
}

TEST(CWatchDogModel, DestroyingARunningModelStopsItsThread)
{
    WatchdogRecorder rec;
    {
        CWatchDogModel model;
        ASSERT_TRUE(model.start());
    }
    const std::vector<std::string> calls = rec.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "beat2");
}

} // namespace
