// Playback by time: stream content, total size, position, speed limits,
// broken and stalled streams, stopping and concurrency.
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;

namespace {

// Plays recordings of a simulated recorder through the client and checks the bytes, the position,
// the error codes and the threads involved. A test opens a playback by time span, installs a
// receiver, sends the start command, waits for the end position and stops the handle. Received
// bytes are compared with content the simulator computes for the same channel, stream and span, so
// no sample files are needed. Receivers are filled on other threads and passed as bare pointers;
// they have to outlive their playback, and their data is read under a lock or once the stream has
// ended.
const char* kScenario = R"(
device nvr port=0 password=pw analog=4 first=1
record nvr ch=1 stream=main start=todayT08:00:00 end=todayT08:10:00 type=0 size=3000000
record nvr ch=1 stream=main start=todayT08:10:00 end=todayT08:20:00 type=0 size=1200000
record nvr ch=1 stream=sub start=todayT08:00:00 end=todayT08:20:00 type=0 size=400000
record nvr ch=2 stream=sub start=todayT09:00:00 end=todayT09:10:00 type=0 kbps=1
)";

// Fields not set here are zero through the empty braces. Stream 0 is the main stream and 1 the
// sub-stream.
KVX_PLAY_COND playCondition(int channel, const KVX_TIME& s, const KVX_TIME& e, uint8_t stream) {
    KVX_PLAY_COND c{};
    c.channel = channel;
    c.startTime = s;
    c.stopTime = e;
    c.streamType = stream;
    return c;
}

uint64_t totalOf(int32_t play) {
    uint64_t total = 0;
    uint32_t len = 0;
    // EXPECT, because the fatal ASSERT form cannot be used in a function that returns a value.
    // After a failed call the caller gets the initial 0.
    EXPECT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_GET_TOTAL, nullptr, 0, &total, &len), 1);
    return total;
}

// Hands the stream to receiver's callback and starts it (results unchecked).
template <class Receiver>
void startInto(int32_t play, Receiver& receiver) {
    // The receiver goes in before the start command, so that the first data, the header, already
    // has somewhere to go.
    KVX_SetPlayDataCallBack_V40(play, &Receiver::callback, &receiver);
    KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
}

class Playback : public LoggedInTest {
protected:
    Playback() : LoggedInTest(kScenario) {}
    // A playback of channel 1's main stream.
    int32_t openMain(const KVX_TIME& s, const KVX_TIME& e) {
        auto cond = playCondition(1, s, e, 0);
        return KVX_PlayBackByTime_V40(id_, &cond);
    }
    // Works out the expected size from the simulator's own recordings, independently of the total
    // the client reports.
    uint64_t spanBytes(int ch, int stream, const KVX_TIME& s, const KVX_TIME& e) {
        return recsim::spanBytes(*sim_->device("nvr"), ch, stream, kvxwire::toSeconds(s), kvxwire::toSeconds(e));
    }
};

}  // namespace

TEST_F(Playback, StreamsTheExpectedBytesHeaderFirst) {
    KVX_TIME s = at(0, 8, 5), e = at(0, 8, 15);
    auto cond = playCondition(1, s, e, 0);
    int32_t play = KVX_PlayBackByTime_V40(id_, &cond);
    ASSERT_GE(play, 0) << KVX_GetLastError();
    uint64_t total = totalOf(play);
    // The span crosses two recordings: 300 s at 3000000 / 600 = 5,000 bytes/s give 1,500,000, and
    // 300 s at 1200000 / 600 = 2,000 bytes/s give 600,000.
    EXPECT_EQ(total, 2100000u);
    EXPECT_EQ(total, spanBytes(1, 0, s, e));
    EXPECT_EQ(position(play), 0) << "nothing streams before the start command";

    Collector col;
    ASSERT_EQ(KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col), 1);
    ASSERT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(waitEnd(play), 100);
    {
        std::lock_guard<std::mutex> lk(col.mu);
        ASSERT_EQ(col.bytes.size(), total) << "position 100 only once every byte was handed over";
        // The key is built from device, channel, stream and both times, so bytes of another span
        // or stream would not match; -1 means no difference was found.
        EXPECT_EQ(recsim::firstMismatch(recsim::spanKey("nvr", 1, 0, s, e), 0, col.bytes.data(), col.bytes.size()),
                  -1);
        ASSERT_FALSE(col.types.empty());
        EXPECT_EQ(col.types.front(), KVX_DATA_HEADER);
        for (size_t i = 1; i < col.types.size(); ++i) ASSERT_EQ(col.types[i], KVX_DATA_STREAM) << i;
        // The collected bytes begin with this header and their number equals the total, so the
        // header counts towards the total.
        EXPECT_EQ(std::memcmp(col.bytes.data(), "QHSV", 4), 0);
    }
    EXPECT_EQ(KVX_StopPlayBack(play), 1);
    EXPECT_EQ(KVX_StopPlayBack(play), 0) << "stopped handle is stale";
    // The recorder may notice the end of the playback a little after the stop returns, so its
    // counter is polled for about 2 s before it is checked.
    for (int i = 0; i < 100 && sim_->counters("nvr").playbacks != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto c = sim_->counters("nvr");
    EXPECT_EQ(c.playbacks, 0);
    EXPECT_EQ(c.bytes, total);
}

// The plain call has no stream argument, so the client has to choose. Channel 1 has both streams
// in the span and must give main; channel 2 has only a sub-stream recording.
TEST_F(Playback, StreamChoiceOfEachCall) {
    struct Case {
        const char* what;
        bool plain;
        int channel;
        uint8_t stream;     // asked for (V40)
        uint8_t expected;   // stream whose bytes arrive
    } cases[] = {
        {"V40 sub-stream", false, 1, 1, 1},
        {"plain call prefers the main stream", true, 1, 0, 0},
        {"plain call falls back to the sub-stream", true, 2, 0, 1},
    };
    for (const auto& c : cases) {
        // Channel 2 is recorded only from 09:00 to 09:10, so its two minutes are taken there
        // instead of at 08:00.
        KVX_TIME s = c.channel == 1 ? at(0, 8, 0) : at(0, 9, 0);
        KVX_TIME e = c.channel == 1 ? at(0, 8, 2) : at(0, 9, 2);
        auto cond = playCondition(c.channel, s, e, c.stream);
        int32_t play = c.plain ? KVX_PlayBackByTime(id_, c.channel, &s, &e, nullptr) : KVX_PlayBackByTime_V40(id_, &cond);
        ASSERT_GE(play, 0) << c.what << " " << KVX_GetLastError();
        Collector col;
        // The calls without V40 are used on both kinds of handle, so a playback opened with V40
        // has to accept them too.
        KVX_SetPlayDataCallBack(play, &Collector::callback, &col);
        uint32_t ignored = 0;
        KVX_PlayBackControl(play, KVX_PLAY_START, 0, &ignored);
        ASSERT_EQ(waitEnd(play), 100) << c.what;
        EXPECT_EQ(col.bytes.size(), spanBytes(c.channel, c.expected, s, e)) << c.what;
        EXPECT_EQ(recsim::firstMismatch(recsim::spanKey("nvr", c.channel, c.expected, s, e), 0, col.bytes.data(),
                                        col.bytes.size()),
                  -1)
            << c.what;
        KVX_StopPlayBack(play);
    }
}

// The first two rows ask for valid spans without a recording: channel 1 ends at 08:20, and channel
// 2 starts only at 09:00. A span whose start equals its stop is a parameter error, not a missing
// file. The row with a fault stands last, so the others run against a recorder without one.
TEST_F(Playback, OpeningFailsWithACode) {
    struct Case {
        const char* what;
        const char* fault;
        KVX_PLAY_COND cond;
        uint32_t code;
    } cases[] = {
        {"nothing recorded", nullptr, playCondition(1, at(0, 12), at(0, 13), 0), KVX_ERR_NO_FILE},
        {"sub-stream missing", nullptr, playCondition(2, at(0, 8), at(0, 8, 30), 1), KVX_ERR_NO_FILE},
        {"no such channel", nullptr, playCondition(7, at(0, 8), at(0, 9), 0), KVX_ERR_CHANNEL},
        {"empty span", nullptr, playCondition(1, at(0, 8), at(0, 8), 0), KVX_ERR_PARAMETER},
        {"stream 3", nullptr, playCondition(1, at(0, 8), at(0, 9), 3), KVX_ERR_PARAMETER},
        {"device refuses", "fault nvr play_error=23", playCondition(1, at(0, 8), at(0, 9), 0),
         KVX_ERR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        if (c.fault) {
            ASSERT_EQ(sim_->command(c.fault), "OK");
        }
        EXPECT_LT(KVX_PlayBackByTime_V40(id_, &c.cond), 0) << c.what;
        EXPECT_EQ(KVX_GetLastError(), c.code) << c.what;
    }
}

TEST_F(Playback, SpeedLimitSlowsTheStream) {
    // 240,000 bytes at 800 kbit/s (100,000 bytes/s) take about 2.4 s.
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 0, 48);
    int32_t play = openMain(s, e);
    ASSERT_GE(play, 0);
    ASSERT_EQ(totalOf(play), 240000u);
    Collector col;
    KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col);
    int32_t kbps = 800;
    ASSERT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_SET_SPEED, &kbps, 4, nullptr, nullptr), 1);
    // A negative limit and a value of length 0 must both be refused. They come after the valid
    // limit and before the start, so the timing below also shows that a refused call did not lift
    // the limit.
    int32_t negative = -5;
    EXPECT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_SET_SPEED, &negative, 4, nullptr, nullptr), 0);
    EXPECT_EQ(KVX_PlayBackControl_V40(play, KVX_PLAY_SET_SPEED, &kbps, 0, nullptr, nullptr), 0);
    auto t0 = std::chrono::steady_clock::now();
    KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(waitEnd(play, 60000), 100);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Half of the calculated 2.4 s is enough to tell a limited stream from an unlimited one and
    // leaves room for bursts and timer error.
    EXPECT_GT(secs, 1.2) << "the limit was not applied";
    EXPECT_EQ(col.bytes.size(), 240000u);
    KVX_StopPlayBack(play);
}

TEST_F(Playback, BrokenStreamGives200AndKeepsTheBytesSoFar) {
    ASSERT_EQ(sim_->command("fault nvr break_at=50"), "OK");
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 10);
    int32_t play = openMain(s, e);
    ASSERT_GE(play, 0);
    Collector col;
    startInto(play, col);
    EXPECT_EQ(waitEnd(play), KVX_POS_BROKEN);
    // Ten minutes at 5,000 bytes/s make 3,000,000 bytes, so a break at 50 percent must leave
    // exactly 1,500,000, with nothing dropped and nothing made up.
    EXPECT_EQ(col.bytes.size(), totalOf(play) / 2);
    EXPECT_EQ(recsim::firstMismatch(recsim::spanKey("nvr", 1, 0, s, e), 0, col.bytes.data(), col.bytes.size()), -1);
    EXPECT_EQ(position(play), KVX_POS_BROKEN) << "a broken stream stays broken";
    EXPECT_EQ(KVX_StopPlayBack(play), 1);
}

TEST_F(Playback, StalledStreamGives200AfterTheReceiveTimeout) {
    ASSERT_EQ(sim_->command("fault nvr stall_at=30"), "OK");
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 1);
    int32_t play = openMain(s, e);
    ASSERT_GE(play, 0);
    Collector col;
    startInto(play, col);
    EXPECT_EQ(waitEnd(play), KVX_POS_BROKEN);
    // One minute is 300,000 bytes, of which 90,000 arrive. Multiplying first matters: in whole
    // numbers 30 / 100 would be 0.
    EXPECT_EQ(col.bytes.size(), totalOf(play) * 30 / 100);
    KVX_StopPlayBack(play);
}

// The playback thread waits for data in a blocking receive: a stop ends that
// wait at once, not at the end of the receive time-out (4 s here).
TEST_F(Playback, StopEndsAWaitForDataAtOnce) {
    ASSERT_EQ(sim_->command("fault nvr stall_at=30"), "OK");
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 1);
    int32_t play = openMain(s, e);
    ASSERT_GE(play, 0);
    const uint64_t stalled = totalOf(play) * 30 / 100;
    Collector col;
    startInto(play, col);
    // Waits up to about 3 s for the 90,000 bytes that come before the stall. The lock is released
    // before each sleep, so that the callback can go on adding bytes.
    for (int waited = 0; waited < 3000; waited += 5) {
        {
            std::lock_guard<std::mutex> lk(col.mu);
            if (col.bytes.size() >= stalled) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Gives the playback thread time to leave the last callback and enter the receive that the
    // stop has to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Below 100 rules out both a finished stream and KVX_POS_BROKEN; in either case the stop would
    // have no wait to end and the timing would prove nothing.
    ASSERT_LT(position(play), 100) << "the stream waits for data";
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(KVX_StopPlayBack(play), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
}

TEST_F(Playback, StopReturnsOnlyAfterTheLastCallback) {
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 20);
    int32_t play = openMain(s, e);
    ASSERT_GE(play, 0);
    Collector col;
    // Slow callbacks make it likely that the stop arrives while one is running, which is the case
    // under test.
    col.sleepMs = 30;
    startInto(play, col);
    while (col.calls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(KVX_StopPlayBack(play), 1);
    EXPECT_EQ(col.inside, 0) << "a callback was still running";
    int after = col.calls;
    // Several times the 30 ms of one callback, so one that still came after the stop would show in
    // the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(col.calls, after) << "a callback came after the stop";
}

namespace {

// Stops its own playback from the second callback. The counter is raised before the comparison, so
// exactly one call sees 2, and any later callback would push it to 3. A stopResult of -1 means the
// stop has not returned yet. Both are atomic because the test reads them while callbacks may run.
struct SelfStop {
    std::atomic<int> calls{0};
    std::atomic<int> stopResult{-1};
    static void callback(int32_t play, uint32_t, uint8_t*, uint32_t, void* user) {
        auto* s = static_cast<SelfStop*>(user);
        if (++s->calls == 2) s->stopResult = KVX_StopPlayBack(play);
    }
};

}  // namespace

// A stop normally waits for the running callback; called from that callback it would wait for
// itself. The test polls up to about 5 s, so a deadlock shows as a stopResult still at -1.
TEST_F(Playback, StopFromInsideTheCallbackDoesNotDeadlock) {
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 20);
    int32_t play = openMain(s, e);
    ASSERT_GE(play, 0);
    SelfStop st;
    startInto(play, st);
    for (int i = 0; i < 500 && st.stopResult < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(st.stopResult, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(st.calls, 2);
    EXPECT_EQ(KVX_StopPlayBack(play), 0) << "already stopped";
}

TEST_F(Playback, ManyThreadsLogInAndPlayAtOnce) {
    constexpr int kThreads = 8;
    // One minute on each side of 08:10, so each thread reads across both recordings: 60 * 5,000 +
    // 60 * 2,000 = 420,000 bytes.
    KVX_TIME s = at(0, 8, 9), e = at(0, 8, 11);
    const auto key = recsim::spanKey("nvr", 1, 0, s, e);
    const uint64_t expected = spanBytes(1, 0, s, e);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            int32_t id = login(*sim_, "nvr");
            // A thread that cannot log in just leaves without raising good; the comparison with
            // kThreads after the join then fails.
            if (id < 0) return;
            auto cond = playCondition(1, s, e, 0);
            int32_t play = KVX_PlayBackByTime_V40(id, &cond);
            Collector col;
            if (play >= 0 && KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col) &&
                KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr) && waitEnd(play) == 100 &&
                col.bytes.size() == expected &&
                recsim::firstMismatch(key, 0, col.bytes.data(), col.bytes.size()) == -1)
                ++good;
            // Runs whatever the condition above gave, and before col goes out of scope, because
            // the playback holds the address of col.
            KVX_StopPlayBack(play);
            KVX_Logout_V30(id);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, kThreads);
    // One session has to remain: the fixture's own login, which also makes the login count 8 + 1 =
    // 9 against 8 logouts.
    for (int i = 0; i < 100 && sim_->counters("nvr").sessions != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto c = sim_->counters("nvr");
    EXPECT_EQ(c.logins, kThreads + 1u);
    EXPECT_EQ(c.logouts, static_cast<uint64_t>(kThreads));
    EXPECT_EQ(c.sessions, 1);
}

namespace {

// Bytes of one playback and the threads (system ids) its callbacks ran on.
// The first callback waits until gate opens, so that playbacks started
// together stream at the same time.
struct ThreadNoter {
    Collector col;
    std::mutex mu;
    std::set<pid_t> threads;
    // When the first callback began and the last one ended.
    std::chrono::steady_clock::time_point first, last;
    // Has to be set before the playback starts, since the callback follows it without a check. It
    // stays open once opened, so only callbacks that come before that wait.
    const std::atomic<bool>* gate = nullptr;
    static void callback(int32_t play, uint32_t type, uint8_t* buf, uint32_t size, void* user) {
        auto* n = static_cast<ThreadNoter*>(user);
        while (!*n->gate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard<std::mutex> lk(n->mu);
            // Taken after the wait at the gate, so the time spent waiting does not count as
            // reading. An empty set marks the first callback, so this must come before the insert.
            if (n->threads.empty()) n->first = std::chrono::steady_clock::now();
            // The kernel's thread id, the same number that names the thread's folder in
            // /proc/self/task, so it can be compared with the result of processThreads.
            n->threads.insert(static_cast<pid_t>(::syscall(SYS_gettid)));
        }
        Collector::callback(play, type, buf, size, &n->col);
        std::lock_guard<std::mutex> lk(n->mu);
        n->last = std::chrono::steady_clock::now();
    }
};

// The threads of this process now.
std::set<pid_t> processThreads() {
    std::set<pid_t> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
        ::closedir(tasks);
    }
    return ids;
}

}  // namespace

// Threads of ended playbacks read the next ones, so that a run of playbacks
// does not make a thread for each; when there are more playbacks than idle
// threads, new ones join in. Every stream arrives whole, each on one thread
// that serves no other playback meanwhile.
TEST_F(Playback, ThreadsOfEndedPlaybacksReadTheNextOnes) {
    KVX_TIME s = at(0, 8, 9), e = at(0, 8, 11);
    const auto key = recsim::spanKey("nvr", 1, 0, s, e);
    const uint64_t expected = spanBytes(1, 0, s, e);
    // The first round leaves at least one reader, the second has to manage with the threads
    // already there, and the third asks for more playbacks than the rounds before.
    const int counts[] = {3, 3, 8};
    for (int round = 0; round < 3; ++round) {
        const int count = counts[round];
        // The readers of the round before have gone back to wait by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::set<pid_t> existing = processThreads();
        // Held by pointer because each playback keeps the address of its noter: a growing vector
        // moves the pointers, not the objects.
        std::vector<std::unique_ptr<ThreadNoter>> noters;
        std::vector<int32_t> plays;
        std::atomic<bool> gate{false};
        for (int i = 0; i < count; ++i) {
            noters.emplace_back(new ThreadNoter);
            noters.back()->gate = &gate;
            int32_t play = openMain(s, e);
            ASSERT_GE(play, 0);
            startInto(play, *noters.back());
            plays.push_back(play);
        }
        // Opened only after all playbacks of the round have started. Until then each one that has
        // data is held in its first callback, so no thread can finish one and take the next.
        gate = true;
        std::set<pid_t> used;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(waitEnd(plays[i]), 100);
            EXPECT_EQ(KVX_StopPlayBack(plays[i]), 1);
            ThreadNoter& n = *noters[i];
            EXPECT_EQ(n.col.bytes.size(), expected);
            EXPECT_EQ(recsim::firstMismatch(key, 0, n.col.bytes.data(), n.col.bytes.size()), -1);
            // Fatal, because the lines below take the first id of the set, which must not be
            // empty.
            ASSERT_EQ(n.threads.size(), 1u) << "one playback's callbacks came from several threads";
            used.insert(*n.threads.begin());
        }
        // A thread may read a later playback of the round once its own has
        // ended (on a busy machine a new reader can start after one is free
        // again), never two at the same time.
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                const ThreadNoter& a = *noters[i];
                const ThreadNoter& b = *noters[j];
                if (*a.threads.begin() != *b.threads.begin()) continue;
                // Two playbacks on one thread are fine if one ended before the other began, in
                // either order. Each pair is compared once, as j starts after i.
                EXPECT_TRUE(a.last <= b.first || b.last <= a.first) << "one thread read two playbacks at once";
            }
        }
        // At least as many readers wait as the round before left.
        if (round == 1) {
            // The snapshot in existing was taken before this round opened a playback, so an id not
            // in it belongs to a thread made during the round.
            for (pid_t id : used) EXPECT_EQ(existing.count(id), 1u) << "a new thread read a playback";
        }
    }
}

TEST_F(Playback, CleanupStopsRunningPlaybacks) {
    KVX_TIME s = at(0, 8, 0), e = at(0, 8, 20);
    auto cond = playCondition(1, s, e, 0);
    // One receiver serves all three playbacks, so the wait for three calls below counts them
    // together and may be met before each has delivered.
    Collector col;
    col.sleepMs = 10;
    std::vector<int32_t> plays;
    for (int i = 0; i < 3; ++i) {
        int32_t play = KVX_PlayBackByTime_V40(id_, &cond);
        ASSERT_GE(play, 0);
        startInto(play, col);
        plays.push_back(play);
    }
    while (col.calls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(KVX_Cleanup(), 1);
    EXPECT_EQ(col.inside, 0);
    // Without an initialised library the position is -2, and the last error names the reason.
    EXPECT_EQ(position(plays[0]), -2);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_NOT_INIT));
    KVX_Init();
    // A new KVX_Init does not bring old handles back: the error changes from not initialised to a
    // bad parameter.
    EXPECT_EQ(KVX_StopPlayBack(plays[1]), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
}
