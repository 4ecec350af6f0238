#pragma once
// Shared helpers of the Korvex client tests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvex.h"
#include "korvex_wire.h"
#include "recorder_sim_fixture.h"

namespace kvxtest {

// A time today (or days away) in the simulator's civil seconds.
inline KVX_TIME at(int dayOffset, int h, int m = 0, int s = 0) {
    return kvxwire::fromSeconds(recsim::todayStart() + dayOffset * 86400LL + h * 3600 + m * 60 + s);
}

// Every test starts with a fresh SDK and short time-outs.
class KorvexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        ::setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "4000", 1);
        ASSERT_EQ(KVX_Init(), 1);
    }
    void TearDown() override { KVX_Cleanup(); }

    static int32_t login(harbrook_test::RecorderSim& sim, const std::string& dev, const char* user = "admin",
                         const char* password = "pw", KVX_LOGIN_INFO* info = nullptr) {
        KVX_LOGIN_INFO local{};
        return KVX_Login_V30(sim.address(dev).c_str(), sim.port(dev), user, password, info ? info : &local);
    }
};

// A simulator serving `scenario` and a login to its device "nvr".
class LoggedInTest : public KorvexTest {
protected:
    explicit LoggedInTest(const char* scenario) : scenario_(scenario) {}
    void SetUp() override {
        KorvexTest::SetUp();
        sim_ = std::make_unique<harbrook_test::RecorderSim>(scenario_);
        ASSERT_TRUE(sim_->ok()) << sim_->error();
        id_ = login(*sim_, "nvr");
        ASSERT_GE(id_, 0) << KVX_GetLastError();
    }
    std::unique_ptr<harbrook_test::RecorderSim> sim_;
    int32_t id_ = -1;

private:
    const char* scenario_;
};

// Collects what a playback hands to its callback.
struct Collector {
    std::mutex mu;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> types;  // data type of each call
    std::vector<uint32_t> sizes;  // bytes of each call
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<int> sleepMs{0};

    static void callback(int32_t, uint32_t type, uint8_t* buf, uint32_t size, void* user) {
        auto* c = static_cast<Collector*>(user);
        ++c->inside;
        {
            std::lock_guard<std::mutex> lk(c->mu);
            c->bytes.insert(c->bytes.end(), buf, buf + size);
            c->types.push_back(type);
            c->sizes.push_back(size);
        }
        if (c->sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c->sleepMs.load()));
        ++c->calls;
        --c->inside;
    }
};

inline int32_t position(int32_t play) {
    int32_t pos = -1;
    uint32_t len = 0;
    if (!KVX_PlayBackControl_V40(play, KVX_PLAY_GET_POS, nullptr, 0, &pos, &len)) return -2;
    return pos;
}

// Polls the position until it is 100 or 200 (or the limit passes).
inline int32_t waitEnd(int32_t play, int limitMs = 30000) {
    int32_t pos = 0;
    for (int waited = 0; waited < limitMs; waited += 20) {
        pos = position(play);
        if (pos == 100 || pos == 200 || pos < 0) return pos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pos;
}

}  // namespace kvxtest
