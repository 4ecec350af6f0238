// Receive deadlines: a device that drips its answers or its stream cannot
// hold the client longer than about one receive time-out.
#include <chrono>
#include <thread>

#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;

namespace {

constexpr int kRecvTimeoutMs = 600;

const char* kScenario = R"(
device nvr port=0 password=pw analog=4 first=1
record nvr ch=1 stream=main start=todayT08:00:00 end=todayT08:10:00 type=0 size=3000000
)";

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

class Deadlines : public LoggedInTest {
protected:
    Deadlines() : LoggedInTest(kScenario) {}
    void SetUp() override {
        LoggedInTest::SetUp();
        // Read again by KVX_Init for the calls that follow.
        ::setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", std::to_string(kRecvTimeoutMs).c_str(), 1);
        ASSERT_EQ(KVX_Init(), 1);
    }
};

}  // namespace

// Every byte of the answer comes well within the time-out, the whole answer
// does not: the request fails with a time-out and the session ends.
TEST_F(Deadlines, DrippedAnswerFailsWithinTheReceiveTimeout) {
    ASSERT_EQ(sim_->command("fault nvr drip_answers=1 drip_ms=100"), "OK");
    KVX_SEARCH_COND cond{};
    cond.channel = 1;
    cond.fileType = 255;
    cond.startTime = at(0, 8);
    cond.stopTime = at(0, 9);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_LT(KVX_FindFile_V40(id_, &cond), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_TIMEOUT));
    EXPECT_LT(secondsSince(t0), 3 * kRecvTimeoutMs / 1000.0);
    EXPECT_LT(KVX_FindFile_V40(id_, &cond), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
}

// Half of the stream comes at full speed, then the device drips: byte by byte
// within frames, or in frames that each come in time but carry next to
// nothing. Either way the stream counts as broken within about two time-outs,
// and what came before is kept.
TEST_F(Deadlines, DrippedStreamIsBroken) {
    const struct {
        const char* fault;
    } cases[] = {
        {"fault nvr drip_at=50 drip_ms=100 drip_bytes=0"},
        {"fault nvr drip_at=50 drip_ms=50 drip_bytes=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(sim_->command(c.fault), "OK");
        KVX_PLAY_COND cond{};
        cond.channel = 1;
        cond.startTime = at(0, 8, 0);
        cond.stopTime = at(0, 8, 2);
        const int32_t play = KVX_PlayBackByTime_V40(id_, &cond);
        ASSERT_GE(play, 0) << KVX_GetLastError();
        uint64_t total = 0;
        ASSERT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_GET_TOTAL, nullptr, 0, &total, nullptr), 1);
        Collector col;
        KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col);
        KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(waitEnd(play, 20000), KVX_POS_BROKEN);
        EXPECT_LT(secondsSince(t0), 4 * kRecvTimeoutMs / 1000.0);
        {
            std::lock_guard<std::mutex> lk(col.mu);
            EXPECT_GE(col.bytes.size(), total / 2);
            EXPECT_LT(col.bytes.size(), total);
            EXPECT_EQ(recsim::firstMismatch(recsim::spanKey("nvr", 1, 0, cond.startTime, cond.stopTime), 0,
                                            col.bytes.data(), col.bytes.size()),
                      -1);
        }
        EXPECT_EQ(KVX_StopPlayBack(play), 1);
    }
}

// The floor is small: a stream limited to a low speed is not taken for a
// stalled one.
TEST_F(Deadlines, SlowButSteadyStreamCompletes) {
    KVX_PLAY_COND cond{};
    cond.channel = 1;
    cond.startTime = at(0, 8, 0);
    cond.stopTime = at(0, 8, 0, 1);   // 5,000 bytes
    const int32_t play = KVX_PlayBackByTime_V40(id_, &cond);
    ASSERT_GE(play, 0) << KVX_GetLastError();
    Collector col;
    KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col);
    const int32_t kbps = 16;   // 2,000 bytes a second
    ASSERT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_SET_SPEED, &kbps, 4, nullptr, nullptr), 1);
    KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(waitEnd(play, 20000), 100);
    EXPECT_EQ(col.bytes.size(), 5000u);
    KVX_StopPlayBack(play);
}

// The stall floor alone, without a device: waiting time counts, time spent
// handing bytes on does not.
TEST(StallGuard, CountsBytesAgainstTheTimeWaited) {
    kvxwire::StallGuard guard(1000);   // floor: 64 bytes per second of waiting
    EXPECT_TRUE(guard.add(10, 600));
    EXPECT_TRUE(guard.add(60, 500));   // 70 bytes in 1.1 s of waiting
    EXPECT_TRUE(guard.add(0, 0));
    EXPECT_TRUE(guard.add(10, 900));
    EXPECT_FALSE(guard.add(10, 200));  // 20 bytes in 1.1 s
    kvxwire::StallGuard off(-1);
    EXPECT_TRUE(off.add(0, 1000000));
}
